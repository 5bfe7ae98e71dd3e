/*
 * Binds a widget to one field of a data source through a DataLink. Dataset notifications call
 * refresh() or updateEditable(), and the link's updateData calls commit(). Typing calls
 * typedChange(), which puts the dataset into edit mode and marks a pending change. commit() writes
 * that change through a BoxWrite, so the column checks apply and refusals name the box. Entering
 * the control shows the field's text again, and leaving it commits.
 */
#include "ui/DataControl.h"

#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "ui/ColumnCheck.h"
#include "ui/Guard.h"

#include <QApplication>
#include <QWidget>

namespace ui {

class DataControl::Link : public ds::DataLink {
public:
    explicit Link(DataControl *owner) : m_owner(owner) {}
    void activeChanged() override { m_owner->refresh(); }
    void dataSetChanged() override { m_owner->refresh(); }
    void recordChanged(ds::Field *field) override
    {
        // A null field means the whole record changed; otherwise only changes to this control's
        // fields matter.
        if (!field || field == m_owner->field() || field == m_owner->targetField())
            m_owner->refresh();
    }
    void stateChanged() override { m_owner->updateEditable(); }
    void updateData() override { m_owner->commit(); }

private:
    DataControl *m_owner;
};

DataControl::DataControl(QWidget *widget) : m_link(std::make_unique<Link>(this)), m_widget(widget)
{
    detail::trackFocus();
}

DataControl::~DataControl() = default;

ds::DataSource *DataControl::dataSource() const { return m_link->dataSource(); }

void DataControl::setDataSource(ds::DataSource *source)
{
    m_link->setDataSource(source);
    m_widget->updateGeometry();
}

void DataControl::setDataField(const QString &name)
{
    m_fieldName = name;
    // A box is as wide as its field's values need.
    m_widget->updateGeometry();
    refresh();
}

ds::Field *DataControl::declaredField() const
{
    ds::DataSource *source = m_link->dataSource();
    if (!source || m_fieldName.isEmpty() || !source->dataSet())
        return nullptr;
    return source->dataSet()->findField(m_fieldName);
}

ds::Field *DataControl::field() const
{
    ds::DataSource *source = m_link->dataSource();
    // Unlike declaredField(), this gives no field while the source is inactive.
    if (!source || m_fieldName.isEmpty() || source->state() == ds::DataSetState::Inactive)
        return nullptr;
    return source->dataSet()->findField(m_fieldName);
}

ds::Field *DataControl::targetField() const { return field(); }

bool DataControl::bound() const { return m_link->dataSource() && !m_fieldName.isEmpty(); }

void DataControl::setReadOnly(bool on)
{
    m_readOnly = on;
    updateEditable();
}

bool DataControl::editable() const
{
    if (m_readOnly)
        return false;
    // An unbound widget can be edited unless it is read-only.
    if (!bound())
        return true;
    const ds::Field *target = targetField();
    return target && !target->readOnly() && target->dataset()->canModify();
}

void DataControl::updateEditable()
{
    const bool now = editable();
    if (now != m_editable) {
        m_editable = now;
        editableChanged(now);
    }
}

bool DataControl::beginChange()
{
    // Unbound: allowed unless read-only, with no beep.
    if (!bound())
        return !m_readOnly;
    bool ok = false;
    if (editable()) {
        ds::Dataset *dataset = targetField()->dataset();
        if (dataset->editing())
            return true;
        // Holds off refresh() while edit() raises notifications, so the field is not shown again
        // over what the user just typed.
        m_changing = true;
        // ok stays false unless edit() returns true.
        guarded([&] { ok = m_link->dataSource()->edit(); });
        m_changing = false;
        updateEditable();
    }
    if (!ok)
        QApplication::beep();
    return ok;
}

void DataControl::typedChange()
{
    if (beginChange())
        m_pending = true;
    else
        refresh();
}

void DataControl::commit()
{
    if (!m_pending || !bound())
        return;
    ds::Field *target = targetField();
    if (!target)
        return;
    // If the dataset left edit mode since the typing, editing is started again; if that fails, the
    // box shows the stored value.
    if (!target->dataset()->editing() && !beginChange()) {
        refresh();
        return;
    }
    // Named as the user reads it beside the box (build() gives each box its caption's name).
    const QString box = m_widget->accessibleName();
    // The BoxWrite lives until commit() returns, so its checks apply to this write only. If
    // writeField throws, m_pending stays set.
    BoxWrite check(*target, box.isEmpty() ? target->displayLabel() : box);
    writeField();
    m_pending = false;
}

void DataControl::commitNow()
{
    if (!guarded([&] { commit(); }))
        refresh();
}

void DataControl::refresh()
{
    // Skipped during beginChange()'s edit() call.
    if (m_changing)
        return;
    m_pending = false;
    if (bound())
        showField();
    updateEditable();
}

void DataControl::focusEntered()
{
    m_focused = true;
    // Pending typed text is not overwritten.
    if (!m_pending && bound())
        showField();  // the edit text instead of the display text
}

std::function<bool()> DataControl::focusLeft()
{
    // A throw from commit() keeps the focus in the control; no follow-up action is returned.
    commit();
    m_focused = false;
    if (!m_pending && bound())
        showField();
    return {};
}

} // namespace ui
