#pragma once
// Helpers shared by the controls of this folder; not for use outside it.
#include "ui/ControlBase_p.h"

#include <QString>
#include <QVariant>

class QEvent;

namespace ds { class Field; }

namespace ui::detail {

// Whether an event would change a control's value (a click, the wheel, a key other than the
// ones that move the focus or that the form handles); a read-only box swallows these.
bool changesValue(const QEvent *event);

// The text a field is edited in: its own text hook, its edit format, or its plain text.
QString editText(const ds::Field &field);

// The field a change made through a control on field is written to: the key field of a
// lookup field, else the field itself.
ds::Field *writtenField(ds::Field *field);

// A key as text, to find rows by it; null is the empty text.
inline QString keyText(const QVariant &key) { return key.isValid() ? key.toString() : QString(); }

// An item of a drop-down that maps a caption to the value stored: "Ativo\tA" shows "Ativo"
// and stands for "A"; an item without a tab is its own value.
struct MappedItem {
    QString caption;
    QString value;
};
MappedItem mappedItem(const QString &item);

} // namespace ui::detail
