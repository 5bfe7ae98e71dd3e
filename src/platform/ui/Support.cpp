/*
 * Helpers for the data-aware controls. They decide which events would change a control's value and
 * turn a field's value into its edit text. They widen line boxes and drop-downs so the longest
 * value of their field fits, find the field a lookup writes, split "caption\tvalue" items, and
 * switch a widget between its own look and a grey read-only one. The width helpers work together:
 * wideEnough asks longestText for a sample text, then measures it with lineBoxWidth or the style,
 * and only ever grows the hint.
 */
#include "ui/Support_p.h"

#include "core/Format.h"
#include "core/Money.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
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
        // Only the focus and form keys listed here pass. Every other key, arrows included, counts
        // as a change.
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
    // The field's own text hook wins over any format. editFormat is used only for numeric and
    // DateTime fields; the rest fall through to asString.
    if (field.onGetText)
        return field.onGetText(field);
    const QVariant value = field.value();
    // An invalid (null) value is edited as empty text.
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

QString longestText(const ds::Field &field)
{
    // Texts up to this many characters are codes and short words, shown whole.
    constexpr int curto = 14;
    const QString formato = field.displayFormat();
    switch (field.dataType()) {
    case ds::FieldType::Money:
        // Each number sample has seven whole digits. Money with no display format falls back to
        // "#,##0.00".
        return core::formatMoney(core::Money::fromDouble(9999999.99), formato.isEmpty() ? QStringLiteral("#,##0.00") : formato);
    case ds::FieldType::Float:
        return core::formatFloat(formato, 9999999.999);
    case ds::FieldType::SmallInt:
    case ds::FieldType::Integer:
    case ds::FieldType::LargeInt:
        return core::formatFloat(formato, 9999999);
    case ds::FieldType::DateTime: {
        // Day, month, hour, minute and second all have two digits, so no part of the sample is
        // shorter than it can be.
        const QDateTime longo(QDate(2000, 12, 28), QTime(23, 58, 58));
        return formato.isEmpty() ? core::dateTimeToStr(longo) : core::formatDateTime(formato, longo);
    }
    case ds::FieldType::String:
        // A string of size 1 to 14 samples as that many zeros (size 3 gives "000"). Longer or
        // unsized strings give empty text, so the hint is left as it is.
        return field.size() > 0 && field.size() <= curto ? QString(field.size(), u'0') : QString();
    default:
        return {};
    }
}

int lineBoxWidth(const QLineEdit &box, const QString &text)
{
    // As the box lays its text out: the frame, the contents and text margins, and the two
    // pixels of space it keeps on each side of the text and the cursor.
    QStyleOptionFrame option;
    option.initFrom(&box);
    // The frame width counts only when the box draws a frame.
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    const QMargins texto = box.textMargins();
    const QMargins conteudo = box.contentsMargins();
    const int largura = box.fontMetrics().horizontalAdvance(text) + 1 + 4 + texto.left() + texto.right() + conteudo.left()
                        + conteudo.right();
    return box.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(largura, box.fontMetrics().height()), &box)
        .width();
}

QSize wideEnough(const QLineEdit &box, QSize hint, const ds::Field *field)
{
    const QString texto = field ? longestText(*field) : QString();
    // The hint only ever widens: a wider hint from the box itself is kept.
    if (!texto.isEmpty())
        hint.setWidth(qMax(hint.width(), lineBoxWidth(box, texto)));
    return hint;
}

QSize wideEnough(const QComboBox &box, QSize hint, const ds::Field *field)
{
    const QString texto = field ? longestText(*field) : QString();
    if (texto.isEmpty())
        return hint;
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    // The text with the pixels around it: the label is drawn one pixel in from each side of the
    // edit field, an editable box's line keeps two on each side and room for the cursor.
    const int largura = box.fontMetrics().horizontalAdvance(texto) + 1 + 4;
    const QSize precisa =
        box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(largura, box.fontMetrics().height()), &box);
    hint.setWidth(qMax(hint.width(), precisa.width()));
    return hint;
}

ds::Field *writtenField(ds::Field *field)
{
    // A lookup writes the first name in keyFields, up to any ';'. For "COD_A; COD_B" that is
    // COD_A. A null field comes back as null.
    if (field && field->kind() == ds::FieldKind::Lookup)
        return field->dataset()->findField(field->keyFields.section(u';', 0, 0).trimmed());
    return field;
}

MappedItem mappedItem(const QString &item)
{
    const qsizetype tab = item.indexOf(u'\t');
    // Only the first tab splits the item. "Ativo\tA" gives caption "Ativo" and value "A".
    if (tab < 0)
        return {item, item};
    return {item.left(tab), item.mid(tab + 1)};
}

void ReadOnlyLook::apply(QWidget *widget, bool readOnly)
{
    // A call with the state already applied does nothing, so m_before is taken only on the switch
    // to read-only.
    if (readOnly == m_applied)
        return;
    if (readOnly) {
        m_hadPalette = widget->testAttribute(Qt::WA_SetPalette);
        m_before = widget->palette();
        // A background the form chose (a coloured status box) stays as it is.
        if (m_hadPalette && m_before.isBrushSet(QPalette::Active, QPalette::Base))
            return;
        QPalette grey = m_before;
        // The edit area takes the window colour, so it blends with the background around it.
        grey.setColor(QPalette::Base, m_before.color(QPalette::Window));
        widget->setPalette(grey);
        m_applied = true;
    } else {
        // Only a palette the widget had set itself is put back. Any other widget gets a default
        // QPalette.
        widget->setPalette(m_hadPalette ? m_before : QPalette());
        m_applied = false;
    }
}

} // namespace ui::detail
