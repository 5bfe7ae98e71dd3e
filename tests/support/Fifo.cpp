#include "support/Fifo.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

Fifo::Fifo(const QString &path, std::chrono::milliseconds patience) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    m_made = ::mkfifo(name.constData(), 0600) == 0;
    if (!m_made)
        return;
    m_watchdog = std::thread([this, name, patience] {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, patience, [this] { return m_finished; }))
            return;
        // Opened for reading and writing, a FIFO never waits, and whoever waits to open it
        // goes on; what is written meanwhile is drained, and closing it a moment later ends a
        // read that waits on it.
        m_rescued = true;
        const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        char sink[4096];
        for (int i = 0; i < 20 && !m_finished; ++i) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (fd >= 0)
                while (::read(fd, sink, sizeof sink) > 0) {
                }
            lock.lock();
        }
        if (fd >= 0)
            ::close(fd);
    });
}

Fifo::~Fifo()
{
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_done.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (m_made)
        QFile::remove(m_path);
}

} // namespace testsupport
