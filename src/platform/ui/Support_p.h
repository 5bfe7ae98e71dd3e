#pragma once
// Helpers shared by the controls of this folder; not for use outside it.
#include <QPalette>
#include <QString>
#include <functional>

class QEvent;
class QWidget;

namespace ds { class Field; }

namespace ui::detail {

// Runs a handler the way the program runs every handler: core::Abort ends it silently, any
// other exception shows its message in an error box. True when it ran to its end.
bool runHandler(const std::function<void()> &handler);

// A control that acts when the focus comes to it and leaves it (within its window).
class FocusTarget {
public:
    virtual ~FocusTarget() = default;
    virtual void focusEntered() {}
    // Writes what the control holds, and so on. Throwing keeps the focus in the control: the
    // error is shown and the focus sent back once the focus change has finished. What it
    // returns runs once the focus change is over (it may ask the user something); false from
    // it sends the focus back, and the change enters and exits nothing.
    virtual std::function<bool()> focusLeft() { return {}; }
};

// Ensures the focus tracker runs (the enter/exit notifications and the focus targets).
void trackFocus();

// Whether an event would change a control's value (a click, the wheel, a key other than the
// ones that move the focus or that the form handles); a read-only box swallows these.
bool changesValue(const QEvent *event);

// The text a field is edited in: its own text hook, its edit format, or its plain text.
QString editText(const ds::Field &field);

// The grey background of a box that cannot be changed. A palette the form gave the box
// itself is kept and comes back when it can be changed again.
class ReadOnlyLook {
public:
    void apply(QWidget *widget, bool readOnly);

private:
    bool m_applied = false;
    bool m_hadPalette = false;
    QPalette m_before;
};

} // namespace ui::detail
