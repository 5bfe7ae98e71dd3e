/*
 * Runs the test binary again as worker processes and lines them up through empty files in a
 * temporary folder. Each worker's waitForGo() creates its ready file and polls for the go file,
 * and go() creates the go file once waitUntilReady() has seen every ready file. Both waits measure
 * one time limit across all workers and return an empty string on success, else the reason.
 */
#include "support/Workers.h"

#include "os/Process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace testsupport {

namespace {

// A worker's command line: the marker, its role, its ready and go files, then the test's
// own arguments for it.
const char kMarker[] = "--worker";
// Own arguments start at argv[5]: argv[1] is the marker, argv[2] the role, argv[3] the ready file
// and argv[4] the go file.
constexpr int kFirstOwn = 5;

bool touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    return true;
}

} // namespace

Workers::~Workers()
{
    for (auto &p : m_processes) {
        // A worker still running is killed and given up to five seconds to end before its QProcess
        // is destroyed.
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QString Workers::readyFile(int i) const
{
    return m_barrier.filePath(QStringLiteral("ready%1").arg(i));
}

QString Workers::goFile() const
{
    return m_barrier.filePath(QStringLiteral("go"));
}

void Workers::start(const QStringList &arguments, const QProcessEnvironment &environment)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(environment);
    p->setProcessEnvironment(env);
    // The ready file is named by count() before the push, which is the index this worker gets; an
    // empty arguments list gives an empty role.
    QStringList all{QString::fromLatin1(kMarker), arguments.value(0), readyFile(count()), goFile()};
    all += arguments.mid(1);
    p->start(QCoreApplication::applicationFilePath(), all);
    m_processes.push_back(std::move(p));
}

QString Workers::waitUntilReady()
{
    QElapsedTimer waited;
    waited.start();
    for (int i = 0; i < count(); ++i) {
        QProcess &p = process(i);
        while (!QFile::exists(readyFile(i))) {
            if (p.state() == QProcess::NotRunning)
                return QStringLiteral("worker %1 ended before it was ready: %2").arg(i).arg(QString::fromLocal8Bit(p.readAllStandardError()));
            if (waited.elapsed() > m_timeoutMs)
                return QStringLiteral("worker %1 did not get ready").arg(i);
            // Each round waits at most 5 ms and ends early when the worker exits, which the next
            // round then reports with its standard error.
            p.waitForFinished(5);
        }
    }
    return {};
}

void Workers::go()
{
    touch(goFile());
}

QString Workers::waitUntilDone()
{
    QElapsedTimer waited;
    waited.start();
    for (int i = 0; i < count(); ++i) {
        QProcess &p = process(i);
        // Each worker gets what remains of the one limit, at least 1 ms: with 20000 ms and 19990
        // used, it gets 10 ms; a negative wait would have no end.
        if (!p.waitForFinished(int(qMax<qint64>(1, m_timeoutMs - waited.elapsed()))))
            return QStringLiteral("worker %1 did not finish").arg(i);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("worker %1 failed (%2): %3").arg(i).arg(p.exitCode()).arg(QString::fromLocal8Bit(p.readAllStandardError()));
    }
    return {};
}

std::optional<QStringList> workerArguments(const QString &role, int argc, char **argv)
{
    // argc below 5 gives nullopt before anything else is read, so argv[1] and argv[2] are read
    // only when they exist.
    if (argc < kFirstOwn || qstrcmp(argv[1], kMarker) != 0 || QString::fromLocal8Bit(argv[2]) != role)
        return std::nullopt;
    QStringList own;
    for (int i = kFirstOwn; i < argc; ++i)
        own << QString::fromLocal8Bit(argv[i]);
    return own;
}

bool waitForFile(const QString &path, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(path)) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QThread::usleep(100);
    }
    return true;
}

bool waitForGo(int argc, char **argv, int timeoutMs)
{
    if (argc < kFirstOwn || !touch(QString::fromLocal8Bit(argv[3])))
        return false;
    if (waitForFile(QString::fromLocal8Bit(argv[4]), timeoutMs))
        return true;
    std::fputs("worker: the test never said go\n", stderr);
    return false;
}

void WorkerDialogs::end(const QString &text)
{
    std::fprintf(stderr, "worker: unexpected box: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    os::processEnd(3);
}

ui::Dialogs::Button StationDialogs::message(const QString &text, Kind, Buttons buttons, Button)
{
    texts << text;
    if (buttons.testFlag(Yes)) {
        waitForSignal();
        return Yes;
    }
    std::fprintf(m_output, "caixa: %s\n", text.toUtf8().constData());
    std::fflush(m_output);
    return Ok;
}

bool StationDialogs::inputQuery(const QString &, const QString &, QString &value, bool)
{
    waitForSignal();
    if (answer.isNull())
        return false;
    value = answer;
    return true;
}

void StationDialogs::waitForSignal()
{
    // exchange clears signal first, so only the next answer waits; when the file never comes, the
    // answer is given anyway after a minute.
    if (!signal.isEmpty())
        waitForFile(std::exchange(signal, QString()), 60000);
}

} // namespace testsupport
