#pragma once
// What the controls' headers need of this folder's internals; not for use outside it.
#include <QPalette>
#include <functional>

class QWidget;

namespace ui::detail {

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
