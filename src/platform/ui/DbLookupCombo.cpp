#include "ui/DbLookupCombo.h"

#include "core/Abort.h"
#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "ui/DatasetModel.h"
#include "ui/Guard.h"
#include "ui/Support_p.h"

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStyleOptionComboBox>

namespace ui {

DbLookupCombo::DbLookupCombo(QWidget *parent)
    : QComboBox(parent), DataControl(this), m_source(new ds::DataSource(this)), m_model(new DatasetModel(this))
{
    m_model->setDataSource(m_source);
    m_model->setView(this);  // a box on a page not shown counts no rows of its list
    setModel(m_model);
    setInsertPolicy(QComboBox::NoInsert);
    // Long lists (every product) must not be measured item by item.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    installEventFilter(this);
    connect(this, &QComboBox::activated, this, &DbLookupCombo::chosen);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { modelChanged(true); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { modelChanged(true); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { modelChanged(true); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { modelChanged(false); });
}

DbLookupCombo::~DbLookupCombo() = default;

void DbLookupCombo::setLookup(ds::Dataset *dataSet, const QString &keyField, const QString &displayField)
{
    m_dataSet = dataSet;
    m_keyField = keyField;
    m_displayField = displayField;
    applyLookup();
    if (bound())
        refresh();
    else
        showKey(m_key);
}

// The list is not measured row by row: the box asks for the width of the longest value of the
// field it shows (codes and numbers whole; long descriptions are cut).
QSize DbLookupCombo::minimumSizeHint() const { return detail::wideEnough(*this, QComboBox::minimumSizeHint(), shownField()); }

QSize DbLookupCombo::sizeHint() const { return detail::wideEnough(*this, QComboBox::sizeHint(), shownField()); }

ds::Field *DbLookupCombo::shownField() const
{
    ds::Dataset *dataSet = m_model->dataSet();
    return dataSet && m_model->columnCount() == 1 ? dataSet->findField(m_model->column(0).fieldName) : nullptr;
}

ds::Dataset *DbLookupCombo::lookupDataSet() const { return m_source->dataSet(); }

void DbLookupCombo::setListOnly(bool on)
{
    m_listOnly = on;
    setEditable(!on);
    if (QLineEdit *edit = lineEdit())
        connect(edit, &QLineEdit::textEdited, this, &DbLookupCombo::typed);
    m_typed = false;
    showKey(m_key);
    editableChanged(editable());
}

// Settles which dataset and fields the list shows: the ones set, else the lookup field's.
void DbLookupCombo::applyLookup()
{
    ds::Dataset *dataSet = m_dataSet;
    QString display = m_displayField;
    if (!dataSet) {
        if (const ds::Field *f = field(); f && f->kind() == ds::FieldKind::Lookup) {
            dataSet = f->lookupDataSet;
            display = f->lookupResultField;
        }
    }
    const bool otherList = m_source->dataSet() != dataSet;
    const bool otherColumn = m_model->columnCount() != 1 || m_model->column(0).fieldName != display;
    if (otherList)
        m_source->setDataSet(dataSet);
    if (otherColumn)
        m_model->setColumns({GridColumn{display}});
    // The width asked for follows the field shown.
    if (otherList || otherColumn)
        updateGeometry();
}

ds::Field *DbLookupCombo::keyField() const
{
    ds::Dataset *dataSet = m_model->dataSet();
    if (!dataSet)
        return nullptr;
    QString name = m_keyField;
    if (!m_dataSet)
        if (const ds::Field *f = field(); f && f->kind() == ds::FieldKind::Lookup)
            name = f->lookupKeyFields;
    return dataSet->findField(name.section(u';', 0, 0).trimmed());
}

ds::Field *DbLookupCombo::targetField() const { return detail::writtenField(field()); }

QVariant DbLookupCombo::keyOfRow(int row) const
{
    return row >= 0 ? m_model->value(row, keyField()) : QVariant();
}

int DbLookupCombo::rowOfKey(const QVariant &key) const
{
    if (!key.isValid())
        return -1;
    if (!m_rowsValid) {
        m_rows.clear();
        const ds::Field *k = keyField();
        // Only the rows read so far: a list of every product is not read whole to show one.
        const int rows = m_model->rowCount();
        for (int row = rows - 1; row >= 0 && k; --row)  // backwards: the first row of a key wins
            if (m_model->rowRead(row))
                m_rows.insert(detail::keyText(m_model->value(row, k)), row);
        m_rowsValid = true;
    }
    return m_rows.value(detail::keyText(key), -1);
}

int DbLookupCombo::rowOfText(const QString &text) const { return findText(text, Qt::MatchFixedString); }

QString DbLookupCombo::textOfKey(const QVariant &key) const
{
    if (const ds::Field *f = field(); f && f->kind() == ds::FieldKind::Lookup)
        return f->displayText();
    ds::Dataset *list = m_model->dataSet();
    const ds::Field *k = keyField();
    const ds::Field *shown = shownField();
    if (!list || !k || !shown || !key.isValid() || key.isNull())
        return {};
    return list->lookup(k->fieldName(), {key}, shown->fieldName()).toString();
}

void DbLookupCombo::showKey(const QVariant &key)
{
    const int row = rowOfKey(key);
    m_showing = true;
    setCurrentIndex(row);
    m_keyText = row >= 0 || !key.isValid() || key.isNull() ? QString() : textOfKey(key);
    if (isEditable())
        setEditText(row >= 0 ? itemText(row) : m_keyText);
    update();
    m_showing = false;
}

void DbLookupCombo::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    if (currentIndex() < 0 && !isEditable() && !m_keyText.isEmpty())
        option->currentText = m_keyText;
}

void DbLookupCombo::showAgain()
{
    if (!m_typed)
        showKey(m_key);
}

void DbLookupCombo::modelChanged(bool rowsMayHaveMoved)
{
    m_rowsValid = false;
    // Values changed in place (a refresh, say) only matter when the row shown is no longer
    // the row of the key.
    if (rowsMayHaveMoved || detail::keyText(keyOfRow(currentIndex())) != detail::keyText(m_key))
        showAgain();
}

QVariant DbLookupCombo::keyValue() const
{
    if (!m_typed)
        return m_key;
    const QString text = currentText().trimmed();
    if (text.isEmpty())
        return {};
    const int row = rowOfText(text);
    return row >= 0 ? keyOfRow(row) : m_key;
}

void DbLookupCombo::setKeyValue(const QVariant &key)
{
    m_key = key;
    m_typed = false;
    showKey(key);
}

void DbLookupCombo::showPopup()
{
    if (editable())
        QComboBox::showPopup();
}

bool DbLookupCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && !editable() && detail::changesValue(event))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void DbLookupCombo::showField()
{
    applyLookup();
    const ds::Field *target = targetField();
    m_key = target ? target->value() : QVariant();
    m_typed = false;
    showKey(m_key);
}

void DbLookupCombo::moveLookupTo(int row)
{
    ds::Dataset *dataSet = m_model->dataSet();
    const int record = m_model->recordOf(row);
    if (dataSet && record >= 0)
        dataSet->setRecNo(record + 1);
}

// The typed text names a row (or nothing): it becomes the choice. False when it names none.
bool DbLookupCombo::resolveTyped()
{
    const QString text = currentText().trimmed();
    if (text.isEmpty()) {
        m_key = QVariant();
    } else {
        const int row = rowOfText(text);
        if (row < 0)
            return false;
        m_key = keyOfRow(row);
        moveLookupTo(row);
    }
    m_typed = false;
    return true;
}

void DbLookupCombo::writeField()
{
    if (m_typed && !resolveTyped()) {
        const QString text = currentText().trimmed();
        if (onNotInList && onNotInList(text)) {
            m_typed = false;
            return;  // the handler gave the field its value
        }
        if (!onNotInList) {
            m_typed = false;
            refresh();
            return;
        }
        core::abort();
    }
    targetField()->setValue(m_key);
}

std::function<bool()> DbLookupCombo::focusLeft()
{
    if (!m_typed)
        return DataControl::focusLeft();
    if (resolveTyped()) {
        if (bound())
            return DataControl::focusLeft();
        showKey(m_key);
        return {};
    }
    if (!onNotInList) {
        // Text that names nothing is dropped.
        m_typed = false;
        if (bound())
            refresh();
        else
            showKey(m_key);
        return {};
    }
    // The handler may ask the user: it runs once the focus has settled.
    QPointer<DbLookupCombo> self(this);
    const QString text = currentText().trimmed();
    return [self, text] {
        if (!self)
            return true;
        if (!self->onNotInList(text))
            return false;
        self->m_typed = false;
        self->setPending(false);
        if (self->bound())
            self->refresh();
        return true;
    };
}

void DbLookupCombo::editableChanged(bool editable)
{
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(!editable);
}

void DbLookupCombo::chosen(int row)
{
    if (m_showing)
        return;
    if (!beginChange()) {
        if (bound())
            refresh();
        else
            showKey(m_key);
        return;
    }
    // The key is taken before the other dataset moves (its list is told of the move).
    const QVariant key = keyOfRow(row);
    m_key = key;
    m_typed = false;
    guarded([&] { moveLookupTo(row); });
    m_key = key;
    if (bound()) {
        setPending(true);
        commitNow();
    }
}

void DbLookupCombo::typed()
{
    if (!beginChange()) {
        if (bound())
            refresh();
        return;
    }
    m_typed = true;
    setPending(true);
}

} // namespace ui
