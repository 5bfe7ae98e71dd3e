#include "ui/Support_p.h"

#include "core/Abort.h"
#include "core/Format.h"
#include "dataset/Field.h"
#include "ui/Dialogs.h"

#include <QKeyEvent>
#include <QWidget>
#include <exception>

namespace ui::detail {

bool runHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const core::Abort &) {
    } catch (const std::exception &error) {
        dialogs().message(QString::fromUtf8(error.what()), Dialogs::Error);
    }
    return false;
}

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
        switch (field.dataType()) {
        case ds::FieldType::SmallInt:
        case ds::FieldType::Integer:
        case ds::FieldType::LargeInt:
        case ds::FieldType::Float:
        case ds::FieldType::Money:
            return core::formatFloat(field.editFormat(), field.asFloat());
        case ds::FieldType::DateTime:
            return core::formatDateTime(field.editFormat(), field.asDateTime());
        default:
            break;
        }
    }
    return field.asString();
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
