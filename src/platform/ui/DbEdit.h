#pragma once
#include "ui/DataControl.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

// A text box on a field: the field's display text, its edit text while focused; at most as
// many characters as a text field holds.
class DbEdit : public QLineEdit, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbEdit(QWidget *parent = nullptr);
    using DataControl::isReadOnly;
    using DataControl::setReadOnly;
    // Wide enough to show the field's longest value whole.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void showField() override;
    void writeField() override;
    void editableChanged(bool editable) override;

private:
    detail::ReadOnlyLook m_look;
};

// A memo on a field; Tab leaves it, Enter starts a new line. Line breaks are kept as CR LF.
class DbMemo : public QPlainTextEdit, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbMemo(QWidget *parent = nullptr);
    using DataControl::isReadOnly;
    using DataControl::setReadOnly;

protected:
    void showField() override;
    void writeField() override;
    void editableChanged(bool editable) override;

private:
    void changed();
    detail::ReadOnlyLook m_look;
    bool m_showing = false;
};

} // namespace ui
