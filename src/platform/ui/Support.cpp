#include "ui/Support_p.h"

#include "core/Format.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"

#include <QKeyEvent>
#include <QWidget>

namespace ui::detail {

bool changesValue(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
        switch (static_cast<const QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return false;
        default:
            return true;
        }
    default:
        return false;
    }
}

QString editText(const ds::Field &field)
{
    if (field.onGetText)
        return field.onGetText(field);
    const QVariant value = field.value();
    if (!value.isValid())
        return {};
    if (!field.editFormat().isEmpty()) {
        if (ds::isNumeric(field.dataType()))
            return core::formatFloat(field.editFormat(), field.asFloat());
        if (field.dataType() == ds::FieldType::DateTime)
            return core::formatDateTime(field.editFormat(), field.asDateTime());
    }
    return field.asString();
}

ds::Field *writtenField(ds::Field *field)
{
    if (field && field->kind() == ds::FieldKind::Lookup)
        return field->dataset()->findField(field->keyFields.section(u';', 0, 0).trimmed());
    return field;
}

MappedItem mappedItem(const QString &item)
{
    const qsizetype tab = item.indexOf(u'\t');
    if (tab < 0)
        return {item, item};
    return {item.left(tab), item.mid(tab + 1)};
}

void ReadOnlyLook::apply(QWidget *widget, bool readOnly)
{
    if (readOnly == m_applied)
        return;
    if (readOnly) {
        m_hadPalette = widget->testAttribute(Qt::WA_SetPalette);
        m_before = widget->palette();
        // A background the form chose (a coloured status box) stays as it is.
        if (m_hadPalette && m_before.isBrushSet(QPalette::Active, QPalette::Base))
            return;
        QPalette grey = m_before;
        grey.setColor(QPalette::Base, m_before.color(QPalette::Window));
        widget->setPalette(grey);
        m_applied = true;
    } else {
        widget->setPalette(m_hadPalette ? m_before : QPalette());
        m_applied = false;
    }
}

} // namespace ui::detail
