#pragma once
#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace ui {

// Enter and exit notifications of a widget, as the forms' handlers expect them: a widget is
// entered when the focus comes onto it or into one of its children from elsewhere in the same
// window, and exited when the focus goes elsewhere in that window. A message box or a popup
// list taking the focus for a while enters and exits nothing.
//
// The handlers run after the focus change has finished, in the order the changes happened and
// one at a time per window, so a handler may show a modal message or move the focus back. An
// enter that is no longer true when its turn comes (the focus was sent back meanwhile) is
// dropped together with its exit. core::Abort ends a handler silently; any other exception
// shows its message in an error box.
class FocusHooks : public QObject {
    Q_OBJECT
public:
    std::function<void()> onEnter;
    std::function<void()> onExit;

private:
    friend class FocusTracker;
    friend FocusHooks &focusHooks(QWidget *widget);
    explicit FocusHooks(QWidget *widget);
    // Shared with the queued notifications, which may outlive a cell editor's hooks.
    std::shared_ptr<bool> m_entered = std::make_shared<bool>(false);
};

// The hooks of a widget, created on first use; they live as long as the widget.
FocusHooks &focusHooks(QWidget *widget);

} // namespace ui
