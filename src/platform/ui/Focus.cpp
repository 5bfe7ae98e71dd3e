#include "ui/Focus.h"

#include "ui/Guard.h"
#include "ui/ControlBase_p.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <exception>

namespace ui {

// Follows the focus of every window: tells the focus targets at once and queues the enter and
// exit handlers, which run when the focus change is over (see FocusHooks).
//
// Qt reports a window losing the focus to a message box like any other change; the tracker
// keeps the last focus of each window instead, so that only changes inside one window count.
class FocusTracker : public QObject {
public:
    static FocusTracker *instance()
    {
        static QPointer<FocusTracker> tracker;
        if (!tracker && qApp)
            tracker = new FocusTracker(qApp);
        return tracker;
    }

    static FocusHooks *hooksOf(QWidget *widget)
    {
        return widget->findChild<FocusHooks *>(QString(), Qt::FindDirectChildrenOnly);
    }

private:
    enum class Kind { Enter, Exit, Call };
    struct Item {
        QPointer<QWidget> window;
        Kind kind;
        std::function<void()> call;        // the handler (a copy: the hooks may go first)
        quint64 change = 0;                 // the focus change it belongs to
        QPointer<QWidget> widget = {};      // entered or exited
        std::shared_ptr<bool> entered = {}; // of the widget's hooks
    };

    static Item notification(QWidget *window, Kind kind, QWidget *widget, FocusHooks *hooks, quint64 change)
    {
        return {window, kind, kind == Kind::Enter ? hooks->onEnter : hooks->onExit, change, widget, hooks->m_entered};
    }

    explicit FocusTracker(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &FocusTracker::focusChanged);
    }

    void focusChanged(QWidget *, QWidget *now)
    {
        if (!now)
            return;
        QWidget *window = now->window();
        if (window->windowType() == Qt::Popup)
            return;  // a drop-down list or a calendar: the control keeps its focus
        if (!m_last.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] { m_last.remove(window); });
        QWidget *from = m_last.value(window);
        if (from == now)
            return;

        QList<QWidget *> exits;
        for (QWidget *w = from; w && w != window && !(w == now || w->isAncestorOf(now)); w = w->parentWidget())
            exits << w;
        QList<QWidget *> enters;
        for (QWidget *w = now; w && w != window && !(w == from || (from && w->isAncestorOf(from)));
             w = w->parentWidget())
            enters.prepend(w);

        const quint64 change = ++m_changes;
        QList<std::function<bool()>> followUps;
        QList<QPointer<QWidget>> followUpOwners;
        for (QWidget *w : std::as_const(exits)) {
            auto *target = dynamic_cast<detail::FocusTarget *>(w);
            if (!target)
                continue;
            try {
                if (auto followUp = target->focusLeft()) {
                    followUps << followUp;
                    followUpOwners << QPointer<QWidget>(w);
                }
            } catch (...) {
                // The control refused to let the focus go: nothing was left or entered.
                QPointer<QWidget> back(w);
                const std::exception_ptr error = std::current_exception();
                queue({window, Kind::Call,
                       [back, error] {
                           guarded([&] { std::rethrow_exception(error); });
                           if (back)
                               back->setFocus(Qt::OtherFocusReason);
                       },
                       change});
                return;
            }
        }
        m_last[window] = now;
        QList<QPointer<QWidget>> entered;
        for (QWidget *w : std::as_const(enters))
            if (auto *target = dynamic_cast<detail::FocusTarget *>(w)) {
                entered << QPointer<QWidget>(w);
                guarded([&] { target->focusEntered(); });
            }

        for (qsizetype i = 0; i < followUps.size(); ++i) {
            QPointer<QWidget> owner = followUpOwners[i];
            QPointer<QWidget> win(window);
            auto followUp = followUps[i];
            queue({window, Kind::Call,
                   [this, owner, win, followUp, entered, change] {
                       bool keep = true;
                       guarded([&] { keep = followUp(); });
                       if (keep || !owner || !win)
                           return;
                       // Sent back: the rest of this change never happened.
                       m_items.removeIf([change](const Item &item) { return item.change == change; });
                       for (const QPointer<QWidget> &w : entered)
                           if (auto *target = w ? dynamic_cast<detail::FocusTarget *>(w.data()) : nullptr)
                               guarded([&] { target->focusLeft(); });
                       m_last[win] = owner;
                       owner->setFocus(Qt::OtherFocusReason);
                   },
                   change});
        }
        for (QWidget *w : std::as_const(exits))
            if (FocusHooks *hooks = hooksOf(w))
                queue(notification(window, Kind::Exit, w, hooks, change));
        for (QWidget *w : std::as_const(enters))
            if (FocusHooks *hooks = hooksOf(w))
                queue(notification(window, Kind::Enter, w, hooks, change));
    }

    void queue(Item item)
    {
        m_items.append(std::move(item));
        if (!m_scheduled) {
            m_scheduled = true;
            QMetaObject::invokeMethod(this, &FocusTracker::flush, Qt::QueuedConnection);
        }
    }

    // Runs the queued handlers in order; a window whose handler is still running (showing a
    // message, say) waits, while another window — a dialog that handler opened — goes on.
    void flush()
    {
        m_scheduled = false;
        for (;;) {
            qsizetype next = -1;
            for (qsizetype i = 0; i < m_items.size(); ++i) {
                if (!m_items[i].window) {
                    m_items.removeAt(i--);
                    continue;
                }
                if (!m_busy.contains(m_items[i].window)) {
                    next = i;
                    break;
                }
            }
            if (next < 0)
                return;
            Item item = m_items.takeAt(next);
            QWidget *window = item.window;
            m_busy.insert(window);
            run(item);
            m_busy.remove(window);
        }
    }

    static void run(const Item &item)
    {
        switch (item.kind) {
        case Kind::Call:
            item.call();
            return;
        case Kind::Enter: {
            QWidget *widget = item.widget;
            if (!widget || *item.entered)
                return;
            QWidget *focus = item.window->focusWidget();
            if (!focus || !(focus == widget || widget->isAncestorOf(focus)))
                return;  // the focus was sent elsewhere before its turn
            *item.entered = true;
            if (item.call)
                guarded(item.call);
            return;
        }
        case Kind::Exit:
            if (!*item.entered)
                return;
            *item.entered = false;
            if (item.call)
                guarded(item.call);
            return;
        }
    }

    QHash<QWidget *, QPointer<QWidget>> m_last;
    QList<Item> m_items;
    quint64 m_changes = 0;
    QSet<QWidget *> m_busy;
    bool m_scheduled = false;
};

FocusHooks::FocusHooks(QWidget *widget) : QObject(widget) {}

FocusHooks &focusHooks(QWidget *widget)
{
    detail::trackFocus();
    if (FocusHooks *hooks = FocusTracker::hooksOf(widget))
        return *hooks;
    return *new FocusHooks(widget);
}

namespace detail {
void trackFocus() { FocusTracker::instance(); }
} // namespace detail

} // namespace ui
