#include "os/Process.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/signalfd.h>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace os {
namespace {

struct State {
    QVector<std::pair<int, std::function<void()>>> cleanups;
    int lastId = 0;
    std::function<void(int)> handler;
    bool programEnding = false;
    bool leftLoops = false;  // exit() reached a running loop
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void processEnd(int exitCode)
{
    if (const auto handler = state().handler) {
        handler(exitCode);
        // A handler that returns would let the caller go on as if nothing happened.
        std::fputs("os::processEnd: the replacement handler returned\n", stderr);
        std::abort();
    }
    const auto cleanups = std::exchange(state().cleanups, {});
    for (auto it = cleanups.crbegin(); it != cleanups.crend(); ++it) {
        try {
            it->second();
        } catch (...) {
            // Ending anyway: a clean-up that fails must not keep the process alive.
        }
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(exitCode);
}

int atProcessEnd(std::function<void()> cleanup)
{
    const int id = ++state().lastId;
    state().cleanups.append({id, std::move(cleanup)});
    return id;
}

void cancelAtProcessEnd(int id)
{
    state().cleanups.removeIf([id](const auto &entry) { return entry.first == id; });
}

void setProcessEndHandler(std::function<void(int)> handler)
{
    state().handler = std::move(handler);
}

namespace {
sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}
} // namespace

void blockTerminationSignals()
{
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

namespace {
int terminationFd = -1;

void readTerminationSignals()
{
    auto *notifier = new QSocketNotifier(terminationFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        signalfd_siginfo info;
        [[maybe_unused]] auto n = ::read(terminationFd, &info, sizeof info);
        processEnd(0);
    });
}
} // namespace

void endOnTerminationSignals()
{
    if (terminationFd >= 0)
        return;
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    terminationFd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (terminationFd < 0)
        return;
    // A signal that comes before the application exists waits in the descriptor and
    // is read as soon as the application's event loop runs (a start-up message box
    // included).
    if (QCoreApplication::instance())
        readTerminationSignals();
    else
        qAddPreRoutine(readTerminationSignals);
}

void programEnd()
{
    state().programEnding = true;
    // With no loop running, exit() would only make the next modal loop return at
    // once; the flag is what stops start-up code before it enters one.
    auto *app = QCoreApplication::instance();
    if (app && app->thread()->loopLevel() > 0) {
        state().leftLoops = true;
        QCoreApplication::exit(0);
    }
}

bool programEnding() { return state().programEnding; }

ProcessEndTrap::ProcessEndTrap()
    : m_previous(std::exchange(state().handler, [](int exitCode) { throw ProcessEnded{exitCode}; }))
{
    state().programEnding = false;
}

ProcessEndTrap::~ProcessEndTrap()
{
    state().handler = std::move(m_previous);
    state().programEnding = false;
    // After exit() every new loop of this thread returns at once until the
    // application's own loop has run; run it once, empty, so the next test can
    // open dialogs again (its aboutToQuit is emitted on the way).
    auto *app = QCoreApplication::instance();
    if (std::exchange(state().leftLoops, false) && app && app->thread()->loopLevel() == 0) {
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

} // namespace os
