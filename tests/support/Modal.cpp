/*
 * Answers expected modal windows from a 5 ms timer. Each poll looks at the active modal widget,
 * checks it against the first queued step, and posts that step's act to run later. m_actedOn
 * remembers the window acted on last, so a poll that still finds it active fails the test.
 * m_waitingOn and m_waitingSince time a window that is not ready yet, and m_acting keeps polls
 * idle between posting an act and running it. Every failure closes the window, so the code waiting
 * in its loop returns.
 */
#include "support/Modal.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QTest>

namespace testsupport {
namespace {

QString describe(QWidget *window)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
}

} // namespace

ModalScript::ModalScript()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
    m_timer.start();
}

ModalScript::~ModalScript()
{
    m_timer.stop();
    if (!m_steps.isEmpty() && !QTest::currentTestFailed())
        fail(QStringLiteral("the modal window %1 never showed").arg(m_steps.first().what));
}

ModalScript &ModalScript::expectWindow(const QString &what, Check is, Check ready, Act act, bool closeAfter)
{
    m_steps.append({what, std::move(is), std::move(ready), std::move(act), closeAfter});
    return *this;
}

void ModalScript::fail(const QString &problem)
{
    const QByteArray text = ("ModalScript: " + problem).toUtf8();
    // Outside a test function there is no test to fail, so the problem only goes to the log.
    if (QTest::currentTestFunction())
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    else
        qWarning("%s", text.constData());
}

// Closes it as its close box would; one that refuses is put away all the same.
void ModalScript::closeWindow(QWidget *window)
{
    // The guard catches a window that deletes itself when it closes.
    QPointer<QWidget> guard(window);
    window->close();
    if (!guard || !guard->isVisible())
        return;
    if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
        dialog->done(QDialog::Rejected);
    else
        guard->hide();
}

void ModalScript::poll()
{
    if (m_acting)
        return;
    QWidget *window = QApplication::activeModalWidget();
    // A different active modal window, or none, means the last act did close its window.
    if (window != m_actedOn)
        m_actedOn.clear();
    if (!window)
        return;
    if (window == m_actedOn) {
        fail(QStringLiteral("the modal window %1 is still open after its act").arg(describe(window)));
        m_actedOn.clear();
        closeWindow(window);
        return;
    }
    if (m_steps.isEmpty() || !m_steps.first().is(window)) {
        fail(QStringLiteral("unexpected modal window %1%2")
                 .arg(describe(window),
                      m_steps.isEmpty() ? QString() : QStringLiteral(" (expected %1)").arg(m_steps.first().what)));
        closeWindow(window);
        return;
    }
    if (!m_steps.first().ready(window)) {
        if (window != m_waitingOn) {
            m_waitingOn = window;
            m_waitingSince = QDateTime::currentMSecsSinceEpoch();
        } else if (QDateTime::currentMSecsSinceEpoch() - m_waitingSince > readyTimeoutMs) {
            fail(QStringLiteral("the modal window %1 was not ready in time").arg(describe(window)));
            m_steps.removeFirst();
            closeWindow(window);
        }
        return;
    }
    const Step step = m_steps.takeFirst();
    m_waitingOn.clear();
    m_actedOn = window;
    m_acting = true;
    // Acted on from a posted call, not from the timer's own event: the act may open the
    // next window and wait in its loop, and a timer never fires inside its own event.
    QMetaObject::invokeMethod(
        this,
        [this, step, target = QPointer<QWidget>(window)] {
            // Cleared before the act, so that polls resume and can answer a window the act opens
            // and waits in.
            m_acting = false;
            if (!target)
                return;
            step.act(target);
            if (step.closeAfter && target && target->isVisible())
                closeWindow(target);
        },
        Qt::QueuedConnection);
}

} // namespace testsupport
