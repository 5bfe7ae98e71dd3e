/*
 * Binds a QComboBox to a field through DataControl, showing item captions while reading and
 * writing their mapped values. setMappedItems splits the items into parallel caption and value
 * lists; setValue and showField select by value, and an editable box falls back to free text.
 * Choices go through chosen and typing through typedChange, while m_showing silences both whenever
 * the code itself changes the box.
 */
#include "ui/DbComboBox.h"

#include "dataset/Field.h"
#include "ui/Support_p.h"

#include <QLineEdit>

namespace ui {

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent), DataControl(this)
{
    setInsertPolicy(QComboBox::NoInsert);
    installEventFilter(this);
    connect(this, &QComboBox::activated, this, &DbComboBox::chosen);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // Only user edits of the line edit count, never text set by the code.
        if (!m_showing && lineEdit() && lineEdit()->isModified())
            typedChange();
    });
}

// Qt measures the captions; an editable box also shows values no item holds.
QSize DbComboBox::minimumSizeHint() const
{
    return detail::wideEnough(*this, QComboBox::minimumSizeHint(), isEditable() ? declaredField() : nullptr);
}

QSize DbComboBox::sizeHint() const
{
    return detail::wideEnough(*this, QComboBox::sizeHint(), isEditable() ? declaredField() : nullptr);
}

void DbComboBox::setMappedItems(const QStringList &items)
{
    // Taken before the list is replaced, so an unbound box keeps its selection.
    const QString current = value();
    m_items = items;
    m_values.clear();
    QStringList captions;
    for (const QString &item : items) {
        const detail::MappedItem mapped = detail::mappedItem(item);
        captions << mapped.caption;
        m_values << mapped.value;
    }
    m_showing = true;
    clear();
    addItems(captions);
    m_showing = false;
    if (bound())
        refresh();
    else
        setValue(current);
}

int DbComboBox::indexOfValue(const QString &value) const
{
    // Exact match first, then one ignoring case; -1 selects nothing.
    qsizetype i = m_values.indexOf(value);
    if (i < 0)
        for (qsizetype j = 0; j < m_values.size() && i < 0; ++j)
            if (m_values[j].compare(value, Qt::CaseInsensitive) == 0)
                i = j;
    return int(i);
}

QString DbComboBox::value() const
{
    if (isEditable()) {
        const QString text = currentText();
        // Typed text matching a caption, ignoring case, gives that caption's value; otherwise the
        // text itself is the value.
        const int i = findText(text, Qt::MatchFixedString);
        return i >= 0 && i < m_values.size() ? m_values[i] : text;
    }
    const int i = currentIndex();
    return i >= 0 && i < m_values.size() ? m_values[i] : QString();
}

void DbComboBox::setValue(const QString &value)
{
    const int i = indexOfValue(value);
    m_showing = true;
    setCurrentIndex(i);
    // An editable box shows a value no item holds as its text.
    if (isEditable() && i < 0)
        setEditText(value);
    m_showing = false;
}

void DbComboBox::showPopup()
{
    if (editable())
        QComboBox::showPopup();
}

bool DbComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // A read-only box shows its value and takes no choice.
    if (watched == this && !editable() && detail::changesValue(event))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void DbComboBox::showField()
{
    const ds::Field *f = field();
    setValue(f ? f->asString() : QString());
}

void DbComboBox::writeField() { targetField()->setAsString(value()); }

void DbComboBox::editableChanged(bool editable)
{
    if (lineEdit())
        lineEdit()->setReadOnly(!editable);
}

void DbComboBox::chosen(int)
{
    if (m_showing)
        return;
    if (!beginChange()) {
        // A refused choice puts the field's value back in the box.
        refresh();
        return;
    }
    if (bound()) {
        setPending(true);
        commitNow();
    }
}

} // namespace ui
