#pragma once
#include "ui/Dialogs.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

// Other programs of a test: the test binary run again as child processes, each told by
// its arguments what to do. Each says when it is ready, and they all begin together when
// the test says go, so that they meet where the test wants them to. None outlives the
// object: one still running then is killed.
class Workers {
public:
    explicit Workers(int timeoutMs = 20000) : m_timeoutMs(timeoutMs) {}
    ~Workers();
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    // Starts one more; in it, waitForGo(arguments) answers once the test says go. Its
    // environment is this process's, with `environment` added.
    void start(const QStringList &arguments, const QProcessEnvironment &environment = {});
    // Waits until all of them are ready; else says why not (empty when they are).
    QString waitUntilReady();
    // Sets them all going at once.
    void go();
    // Waits until all of them have ended with exit code 0; else says why not.
    QString waitUntilDone();

    QProcess &process(int i) { return *m_processes.at(std::size_t(i)); }
    int count() const { return int(m_processes.size()); }

private:
    QString readyFile(int i) const;
    QString goFile() const;

    int m_timeoutMs;
    QTemporaryDir m_barrier;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// In a worker: the arguments the test gave it after its role (the first one); none when
// this process is not a worker of that role.
std::optional<QStringList> workerArguments(const QString &role, int argc, char **argv);
// In a worker: says it is ready and waits for go; false when go does not come in time.
bool waitForGo(int argc, char **argv, int timeoutMs = 20000);

// The dialogs of a worker: nobody is there to answer, so the first box ends it (exit
// code 3), its text written to the standard error for the test to read.
class WorkerDialogs : public ui::Dialogs {
public:
    WorkerDialogs() { install(this); }
    ~WorkerDialogs() override { uninstall(this); }
    Button message(const QString &text, Kind, Buttons, Button) override { end(text); }
    bool inputQuery(const QString &, const QString &prompt, QString &, bool) override { end(prompt); }

private:
    [[noreturn]] static void end(const QString &text);
};

// Waits until the file is there; false when it is not there within timeoutMs.
bool waitForFile(const QString &path, int timeoutMs);

// The boxes of another workstation of a two-workstation test, none of them waiting for a
// user: each text kept in `texts`, and each one that asks nothing written to `output` as
// "caixa: <text>" for the test to read; a question answered Yes; an input box answered with
// `answer` (cancelled while there is none). With `signal` set, the next answer waits until
// that file is there (a minute at most), as a user's finger would: two workstations answer
// at one instant.
class StationDialogs : public ui::Dialogs {
public:
    explicit StationDialogs(std::FILE *output = stdout) : m_output(output) { install(this); }
    ~StationDialogs() override { uninstall(this); }
    Button message(const QString &text, Kind, Buttons buttons, Button) override;
    bool inputQuery(const QString &, const QString &, QString &value, bool) override;

    QStringList texts;
    QString answer;
    QString signal;

private:
    void waitForSignal();

    std::FILE *m_output;
};

} // namespace testsupport
