/*
 * Shows and edits an amount in a right-aligned line edit, either through a bound field (showField,
 * writeField) or as a plain box that keeps its own amount in m_amount. typed() reads the current
 * text: an empty box gives nothing, and a text that is no amount throws core::ConversionError.
 * value(), writeField and focusLeft all read the text through typed(). While the box is focused it
 * shows the plain number; otherwise it shows m_format, or the field's own display text when the
 * field has a display format or an onGetText handler.
 */
#include "ui/DbCurrencyEdit.h"

#include "core/Format.h"
#include "dataset/Field.h"
#include "ui/Support_p.h"

namespace ui {

QSize DbCurrencyEdit::minimumSizeHint() const
{
    return detail::wideEnough(*this, QLineEdit::minimumSizeHint(), declaredField());
}

QSize DbCurrencyEdit::sizeHint() const { return detail::wideEnough(*this, QLineEdit::sizeHint(), declaredField()); }

namespace {

// The plain number a user edits: no thousands dots, up to four decimals.
const QString plainFormat = QStringLiteral("0.00##");

} // namespace

DbCurrencyEdit::DbCurrencyEdit(QWidget *parent) : QLineEdit(parent), DataControl(this)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only typing is reported as a change: QLineEdit emits textEdited for user edits, not for
    // setText, so the box's own reshowing never starts an edit.
    connect(this, &QLineEdit::textEdited, this, [this] { typedChange(); });
}

void DbCurrencyEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    // A bound box reshows from its field; a plain box reformats its kept amount, so the new format
    // shows at once either way.
    if (bound())
        refresh();
    else
        show(m_amount);
}

std::optional<core::Money> DbCurrencyEdit::typed() const
{
    const QString shown = text().trimmed();
    if (shown.isEmpty())
        return std::nullopt;
    if (auto amount = core::Money::parse(shown))
        return amount;
    throw core::ConversionError(QStringLiteral("'%1' não é um valor válido").arg(shown));
}

core::Money DbCurrencyEdit::value() const
{
    // While a change is pending or the box has focus, the text is what counts, so it is parsed
    // (and may throw); an empty box gives zero.
    if (pending() || focused())
        return typed().value_or(core::Money());
    if (bound()) {
        const ds::Field *f = field();
        // A bound box with no field yet gives zero.
        return f ? f->asMoney() : core::Money();
    }
    return m_amount.value_or(core::Money());
}

void DbCurrencyEdit::setValue(const core::Money &value)
{
    // The amount is kept so that focus changes can reshow it in the plain or the display form.
    m_amount = value;
    show(m_amount);
}

void DbCurrencyEdit::show(const std::optional<core::Money> &amount)
{
    // A null amount clears the box. The plain format "0.00##" shows at least two and at most four
    // decimals and no thousands separators, so the user edits bare digits.
    if (!amount)
        setText(QString());
    else if (focused())
        setText(core::formatMoney(*amount, plainFormat));
    else
        setText(core::formatMoney(*amount, m_format));
}

void DbCurrencyEdit::showField()
{
    const ds::Field *f = field();
    if (!f || f->isNull()) {
        setText(QString());
        return;
    }
    // Only a focused box that can be edited gets the plain number; a read-only one keeps the
    // display form even while focused.
    if (focused() && editable())
        setText(core::formatMoney(f->asMoney(), plainFormat));
    else if (!f->displayFormat().isEmpty() || f->onGetText)
        setText(f->displayText());
    else
        setText(core::formatMoney(f->asMoney(), m_format));
}

void DbCurrencyEdit::writeField()
{
    // typed() throws on a wrong amount before anything is written; an empty box writes a null.
    const auto amount = typed();
    targetField()->setValue(amount ? QVariant::fromValue(*amount) : QVariant());
}

void DbCurrencyEdit::editableChanged(bool editable)
{
    QLineEdit::setReadOnly(!editable);
    m_look.apply(this, !editable);
}

void DbCurrencyEdit::focusEntered()
{
    DataControl::focusEntered();
    // A plain box reshows its kept amount for editing.
    if (!bound())
        show(m_amount);
}

std::function<bool()> DbCurrencyEdit::focusLeft()
{
    if (!bound()) {
        m_amount = typed();  // refuses a wrong amount as a bound box does
        auto result = DataControl::focusLeft();
        // After the base focus handling, the box goes back to the display form of the amount it
        // just read.
        show(m_amount);
        return result;
    }
    return DataControl::focusLeft();
}

} // namespace ui
