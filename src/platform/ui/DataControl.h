#pragma once
#include "ui/ControlBase_p.h"

#include <QString>
#include <memory>

class QWidget;

namespace ds {
class DataSource;
class Dataset;
class Field;
} // namespace ds

namespace ui {

// What every data-aware control has: the data source and field it shows, the tag the forms
// read (Q_PROPERTY "tag" of each control), and the rules of editing through a data source:
// - the first change a user makes puts the dataset in edit mode when the source allows it
//   (auto-edit) and is refused otherwise;
// - what was typed is written to the field when the focus leaves the control or when the
//   dataset posts; a value that is refused keeps the focus in the control after its message;
// - any change of the row or of the field shows the field again.
// Without a data source or field name a control is a plain one, read and set by the form.
// Enter and exit handlers are set through focusHooks(control). The base forms recognise the
// controls by their class (QObject::inherits) and their tag.
class DataControl : public detail::FocusTarget {
public:
    ~DataControl() override;

    ds::DataSource *dataSource() const;
    void setDataSource(ds::DataSource *source);
    QString dataField() const { return m_fieldName; }
    void setDataField(const QString &name);
    // The field shown: null while unbound or while the dataset is closed or lacks it.
    ds::Field *field() const;
    // The field as the dataset declares it, open or not: its type, size and formats.
    ds::Field *declaredField() const;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Read-only by the form's choice. A field or dataset that cannot be changed makes the
    // control read-only as well.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);

protected:
    explicit DataControl(QWidget *widget);

    // Shows the field's value (only called while bound).
    virtual void showField() = 0;
    // Writes the pending input (only called while bound, in edit mode, with input pending).
    virtual void writeField() = 0;
    // The control became changeable or unchangeable.
    virtual void editableChanged(bool editable) = 0;
    // The field a change is written to (a lookup combo writes the key of a lookup field).
    virtual ds::Field *targetField() const;

    bool bound() const;
    // Whether the control may be changed at all now.
    bool editable() const;
    // For the first change the user makes: starts the edit through the data source (beeps and
    // answers false when the change must be refused). Always true for a plain control that is
    // not read-only.
    bool beginChange();
    // A change the user typed: input pending once the edit could start, the field shown
    // again when it could not.
    void typedChange();
    bool pending() const { return m_pending; }
    void setPending(bool on) { m_pending = on; }
    bool focused() const { return m_focused; }
    // Writes the pending input now; throws when the field refuses it.
    void commit();
    // Writes the pending input at once, as a click does: a refusal is shown and the field's
    // value comes back.
    void commitNow();
    // Shows the field again (dropping pending input) and updates the read-only state.
    void refresh();
    void updateEditable();

    void focusEntered() override;
    std::function<bool()> focusLeft() override;

private:
    class Link;
    std::unique_ptr<Link> m_link;
    QWidget *m_widget;
    QString m_fieldName;
    int m_tag = 0;
    bool m_readOnly = false;
    bool m_pending = false;
    bool m_focused = false;
    bool m_changing = false;  // starting an edit: the notifications it causes show nothing
    bool m_editable = true;
};

} // namespace ui
