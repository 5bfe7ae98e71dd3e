#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testsupport {

// Answers the modal windows a test expects, in the order it expects them, while it lives.
// Whoever shows a modal window waits in its loop meanwhile; each expected window is acted
// on once it is the active modal window (and ready, where the test says when that is).
//
// A test never waits for the suite's timeout on a window: a modal window nobody expects,
// one still open after its act, or one not ready in time fails the test at once and is
// closed, so that the code that showed it goes on. Owned by the test function: it stops
// watching when it goes, and an expected window that never showed fails the test then.
class ModalScript : public QObject {
public:
    using Check = std::function<bool(QWidget *)>;
    using Act = std::function<void(QWidget *)>;

    ModalScript();
    ~ModalScript() override;
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // The next modal window is a T; act on it.
    template <typename T, typename F>
    ModalScript &expect(F act)
    {
        return expectWindow(
            QString::fromLatin1(T::staticMetaObject.className()),
            [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; }, [](QWidget *) { return true; },
            [act](QWidget *w) { act(*qobject_cast<T *>(w)); });
    }

    // The next modal window is one that `is` accepts; act on it once `ready` says so, and
    // close it after the act when closeAfter says so.
    ModalScript &expectWindow(const QString &what, Check is, Check ready, Act act, bool closeAfter = false);

    // Expected windows not shown yet.
    qsizetype pending() const { return m_steps.size(); }

    // How long an expected window may stay not ready.
    static constexpr int readyTimeoutMs = 30000;

private:
    struct Step {
        QString what;
        Check is;
        Check ready;
        Act act;
        bool closeAfter;
    };

    void poll();
    void fail(const QString &problem);
    static void closeWindow(QWidget *window);

    QTimer m_timer;
    QList<Step> m_steps;
    QPointer<QWidget> m_actedOn;   // the window acted on last
    QPointer<QWidget> m_waitingOn; // the expected window shown but not ready yet
    qint64 m_waitingSince = 0;
    bool m_acting = false;     // an act is posted and has not started yet
};

} // namespace testsupport
