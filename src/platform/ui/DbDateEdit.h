#pragma once
#include "ui/DataControl.h"

#include <QDate>
#include <QLineEdit>

class QToolButton;

namespace ui {

// A date box ("dd/mm/yyyy") on a date-time field that may be empty: an empty box is a null
// field, a date is written at midnight. The button beside it (or Alt+Down, F4) opens a calendar.
// A text that is no date is refused when the box is left.
class DbDateEdit : public QLineEdit, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    using DataControl::isReadOnly;
    using DataControl::setReadOnly;
    // Wide enough to show a whole date beside the calendar button.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The date typed or shown; null when the box is empty. Throws core::ConversionError when
    // the text is no date.
    QDate date() const;
    void setDate(const QDate &date);
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showField() override;
    void writeField() override;
    void editableChanged(bool editable) override;
    std::function<bool()> focusLeft() override;

private:
    void picked(const QDate &date);
    QToolButton *m_button;
    detail::ReadOnlyLook m_look;
};

} // namespace ui
