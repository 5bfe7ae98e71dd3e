#pragma once
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

// A FIFO nobody reads or writes, made at path, for code that must never wait on one. Should
// the code wait anyway, a watchdog opens the FIFO itself after patience, which lets any open
// or read waiting on it go on, so that the test fails instead of hanging; rescued() tells.
// Removed with the object.
class Fifo {
public:
    explicit Fifo(const QString &path, std::chrono::milliseconds patience = std::chrono::seconds(15));
    ~Fifo();
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    bool made() const { return m_made; }
    bool rescued() const { return m_rescued; }

private:
    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_rescued{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watchdog;
};

} // namespace testsupport
