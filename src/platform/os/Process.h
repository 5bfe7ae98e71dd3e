#pragma once
#include <functional>

namespace os {

// "The process ends": at once, with no window close handler and nothing pending
// run. The registered clean-ups run first (latest first), output is flushed,
// then the process exits with exitCode.
[[noreturn]] void processEnd(int exitCode = 0);

// SIGTERM, SIGINT and SIGHUP (a session logging out, Ctrl+C) end the process through
// processEnd, read on the main thread's event loop. Either call must run first thing in
// main, before any thread exists: every thread then inherits the blocked mask, so the
// database engine's threads are never interrupted by them (a signal landing in one of
// them while the engine works leaves it unable to detach). endOnTerminationSignals may
// run before the application object exists: the signals are read from its creation on.
void blockTerminationSignals();
void endOnTerminationSignals();

// Registers a clean-up for processEnd (e.g. detaching the database); the id
// cancels it when its owner goes away.
int atProcessEnd(std::function<void()> cleanup);
void cancelAtProcessEnd(int id);

// Replaces the end itself (for tests). The handler must not return: it throws.
// An empty handler restores the real end.
void setProcessEndHandler(std::function<void(int exitCode)> handler);

// What a test sees instead of the process ending. Not a std::exception, so that
// the handlers' guards, which show std::exceptions as errors, let it through.
struct ProcessEnded {
    int exitCode;
};

// "The program ends": leaves the event loops, nested modal ones included, without
// the close events that quit() would send. Start-up code checks programEnding()
// after each modal step, and before entering the main loop.
void programEnd();
bool programEnding();

// For a test: while it lives, processEnd throws ProcessEnded instead of ending the
// process; programEnding() is false when it starts and again when it goes.
class ProcessEndTrap {
public:
    ProcessEndTrap();
    ~ProcessEndTrap();
    ProcessEndTrap(const ProcessEndTrap &) = delete;
    ProcessEndTrap &operator=(const ProcessEndTrap &) = delete;

private:
    std::function<void(int)> m_previous;
};

} // namespace os
