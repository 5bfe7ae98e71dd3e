/*
 * Binds a QCheckBox to a field through DataControl: a click is first vetted by beginChange, then
 * toggles and is written at once through commitNow, and showField checks the box when the field's
 * text matches the checked value.
 */
#include "ui/DbCheckBox.h"

#include "dataset/Field.h"

namespace ui {

DbCheckBox::DbCheckBox(QWidget *parent) : QCheckBox(parent), DataControl(this) {}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent), DataControl(this) {}

void DbCheckBox::setValueChecked(const QString &value)
{
    m_checked = value;
    refresh();
}

void DbCheckBox::setValueUnchecked(const QString &value)
{
    m_unchecked = value;
    refresh();
}

void DbCheckBox::nextCheckState()
{
    // A refused click returns before the toggle, so the box keeps its state.
    if (!beginChange())
        return;
    QCheckBox::nextCheckState();
    if (bound()) {
        setPending(true);
        commitNow();
    }
}

void DbCheckBox::showField()
{
    const ds::Field *f = field();
    setChecked(f && f->asString().compare(m_checked, Qt::CaseInsensitive) == 0);
}

void DbCheckBox::writeField() { targetField()->setAsString(isChecked() ? m_checked : m_unchecked); }

} // namespace ui
