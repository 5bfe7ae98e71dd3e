#pragma once
#include <QString>

#include <exception>
#include <functional>
#include <thread>

namespace testsupport {

// A thread a test starts beside its own. It is joined when the object goes, however the
// test function ends (a failed check returns early, an exception unwinds): a std::thread
// left joinable ends the whole test program. What its body throws is kept, not let loose
// on the thread (that too would end the program): join() throws it again on the test's
// own thread, where the harness fails that function alone; one never collected fails the
// function when the object goes.
class TestThread {
public:
    explicit TestThread(std::function<void()> body);
    ~TestThread();
    TestThread(const TestThread &) = delete;
    TestThread &operator=(const TestThread &) = delete;

    // Waits for the body to end; throws again what it threw.
    void join();

private:
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace testsupport
