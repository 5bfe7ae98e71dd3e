/*
 * Runs a body on its own thread and keeps what it throws: join() rethrows it on the caller's
 * thread, and the destructor fails the running test with any exception left uncollected.
 */
#include "support/TestThread.h"

#include <QTest>
#include <stdexcept>

namespace testsupport {

TestThread::TestThread(std::function<void()> body)
    : m_thread([this, body = std::move(body)] {
          try {
              body();
          } catch (...) {
              m_error = std::current_exception();
          }
      })
{
}

TestThread::~TestThread()
{
    if (m_thread.joinable())
        m_thread.join();
    if (!m_error)
        return;
    QString what = QStringLiteral("a thread of the test threw");
    try {
        std::rethrow_exception(std::exchange(m_error, nullptr));
    } catch (const std::exception &e) {
        what += QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

void TestThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
}

} // namespace testsupport
