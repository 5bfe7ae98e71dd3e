#pragma once
#include "ui/DataControl.h"

#include "core/Money.h"

#include <QLineEdit>
#include <optional>

namespace ui {

// An amount box on a numeric field, right-aligned: the amount in its display format ("#,##0.00"
// unless the field or the form gives another) while the box is not focused, the plain number
// ("1234,5") while it is. An empty box is a null field (zero for value()); a text that is no
// amount is refused when the box is left.
class DbCurrencyEdit : public QLineEdit, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbCurrencyEdit(QWidget *parent = nullptr);
    using DataControl::isReadOnly;
    using DataControl::setReadOnly;
    // Wide enough to show the field's longest value whole.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format);
    // The amount typed or shown; throws core::ConversionError when the text is no amount.
    core::Money value() const;
    void setValue(const core::Money &value);

protected:
    void showField() override;
    void writeField() override;
    void editableChanged(bool editable) override;
    void focusEntered() override;
    std::function<bool()> focusLeft() override;

private:
    std::optional<core::Money> typed() const;  // nothing for an empty box
    void show(const std::optional<core::Money> &amount);
    QString m_format = QStringLiteral("#,##0.00");
    std::optional<core::Money> m_amount;  // of a plain box
    detail::ReadOnlyLook m_look;
};

} // namespace ui
