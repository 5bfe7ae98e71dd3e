#pragma once
// Helpers shared by the controls of this folder; not for use outside it.
#include "ui/ControlBase_p.h"

#include <QSize>
#include <QString>
#include <QVariant>

class QComboBox;
class QEvent;
class QLineEdit;

namespace ds { class Field; }

namespace ui::detail {

// Whether an event would change a control's value (a click, the wheel, a key other than the
// ones that move the focus or that the form handles); a read-only box swallows these.
bool changesValue(const QEvent *event);

// The text a field is edited in: its own text hook, its edit format, or its plain text.
QString editText(const ds::Field &field);

// The text of the longest value a box shows of the field: numbers at seven whole digits with
// their decimals in the field's format, dates and times as the field shows them, short texts
// (codes, units, letters) in full. Empty where the box may be as narrow as its layout makes
// it: long texts scroll inside it.
QString longestText(const ds::Field &field);
// The width a line box needs to show text whole in its font, with its frame and margins.
int lineBoxWidth(const QLineEdit &box, const QString &text);

// A line box's size hint made wide enough for the longest value of its field.
QSize wideEnough(const QLineEdit &box, QSize hint, const ds::Field *field);
// A drop-down's size hint made wide enough to show the longest value of field whole.
QSize wideEnough(const QComboBox &box, QSize hint, const ds::Field *field);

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
