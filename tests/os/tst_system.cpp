/*
 * Tests the process-end machinery, the replaceable clock and the launching of programs and
 * documents. Under a ProcessEndTrap, os::processEnd throws ProcessEnded instead of exiting, and
 * os::programEnd stops running event loops and raises a flag; both are undone when the trap is
 * destroyed. One test forks so that the real exit path and its registered cleanups can run in a
 * child. The launch tests put scripts first on PATH, restore PATH before checking, and poll for
 * the marker files those scripts leave.
 */
#include "core/CalendarTime.h"
#include "os/Clock.h"
#include "os/Process.h"
#include "os/Shell.h"
#include "support/TestMain.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so a replaced clock or handler never leaks into the next
    // test, even when a check fails midway.
    void cleanup() { os::Clock::reset(); }

    void trappedProcessEndStopsTheCaller()
    {
        // While the trap lives, processEnd throws ProcessEnded carrying the code, so nothing after
        // the call runs and the test process survives.
        os::ProcessEndTrap trap;
        bool after = false;
        try {
            os::processEnd(3);
            after = true;
        } catch (const os::ProcessEnded &ended) {
            QCOMPARE(ended.exitCode, 3);
        }
        QVERIFY(!after);
    }

    void realProcessEndRunsCleanupsLatestFirstAndExits()
    {
        QTemporaryDir dir;
        const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("log")));
        // A child process is needed because the real end exits; the parent only waits for it and
        // reads the log.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // The real end, not the harness's trap: this process must end here, whatever happens.
            os::setProcessEndHandler({});
            const auto note = [log](const char *what) {
                // The log is opened in append mode and closed on every note, so each cleanup's
                // mark is on disk before the next one runs.
                if (FILE *f = std::fopen(log.constData(), "a")) {
                    std::fputs(what, f);
                    std::fclose(f);
                }
            };
            // Registered in the order a, throw, x, b. Cleanups run latest first, and x is
            // cancelled by the id it returned. The throwing one must not stop the rest, so the log
            // reads "ba" and the exit code is still 5.
            os::atProcessEnd([note] { note("a"); });
            os::atProcessEnd([] { throw std::runtime_error("detach failed"); });
            const int cancelled = os::atProcessEnd([note] { note("x"); });
            os::atProcessEnd([note] { note("b"); });
            os::cancelAtProcessEnd(cancelled);
            os::processEnd(5);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 5);
        QFile file(QFile::decodeName(log));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("ba"));
    }

    void programEndLeavesNestedLoops()
    {
        {
            os::ProcessEndTrap trap;
            QEventLoop outer;
            int innerResult = -2;
            // programEnd is called from inside a nested loop: both the inner and the outer loop
            // must return 0.
            QTimer::singleShot(0, [&] {
                QEventLoop inner;
                QTimer::singleShot(0, [] { os::programEnd(); });
                innerResult = inner.exec();
            });
            QCOMPARE(outer.exec(), 0);
            QCOMPARE(innerResult, 0);
            QVERIFY(os::programEnding());
        }
        // Gone with the trap: the flag, and whatever would stop the next loop.
        QVERIFY(!os::programEnding());
        // After the trap is gone, a new loop is not ended early and returns its own code of 7.
        QEventLoop next;
        QTimer::singleShot(0, [&] { next.exit(7); });
        QCOMPARE(next.exec(), 7);
    }

    void programEndBeforeAnyLoopOnlyRaisesTheFlag()
    {
        os::ProcessEndTrap trap;
        // No loop is running yet: only the flag is raised, and a loop started afterwards still
        // ends on its own terms.
        os::programEnd();
        QVERIFY(os::programEnding());
        QEventLoop loop;
        QTimer::singleShot(0, [&] { loop.exit(7); });
        QCOMPARE(loop.exec(), 7);
    }

    void clockIsReplaceable()
    {
        const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 59));
        // 2024-02-29 23:59:59 is a leap day one second before midnight, so today() must keep that
        // date.
        os::Clock::setNow([fixed] { return fixed; });
        QDateTime asked;
        const auto reset = qScopeGuard([] { os::Clock::reset(); });  // also when a check fails
        // With this handler set, setSystemClock hands the value to the handler instead of the
        // computer's clock.
        os::Clock::setSystemClockHandler([&](const QDateTime &value) { asked = value; });
        QCOMPARE(os::Clock::now(), core::calendarDateTime(fixed));
        QCOMPARE(os::Clock::today(), QDate(2024, 2, 29));
        os::Clock::setSystemClock(fixed.addDays(1));
        QCOMPARE(asked, fixed.addDays(1));
        // A midnight the zone skips is still that day's start.
        const QDateTime skipped(QDate(2018, 11, 4), QTime(0, 0));
        os::Clock::setNow([skipped] { return skipped; });
        QVERIFY(os::Clock::now().isValid());
        QCOMPARE(os::Clock::now(), core::calendarDateTime(QDate(2018, 11, 4)));
        os::Clock::reset();
        // The real clock: what the computer's clock shows, as a calendar value.
        QVERIFY(qAbs(os::Clock::now().secsTo(core::calendarDateTime(QDateTime::currentDateTime()))) < 60);
    }

    void startProgramFindsBareNamesOnPath()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("plimo-teste-marca"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch \"$1\"\n");
        file.close();
        // Copied before the execute bit is added below, so this copy stays non-executable.
        QFile::copy(script, dir.filePath(QStringLiteral("plimo-teste-sem-permissao")));
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));

        const QByteArray oldPath = qgetenv("PATH");
        // The script's folder goes first on PATH so that bare names resolve to it; PATH is
        // restored before any check, so a failing check cannot leave it changed.
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
        const QString marker = dir.filePath(QStringLiteral("marca"));
        const bool started = os::startProgram(QStringLiteral("plimo-teste-marca"), {marker});
        // A name found nowhere on PATH yields false.
        const bool missing = os::startProgram(QStringLiteral("plimo-teste-inexistente"));
        // Found on PATH but not executable also yields false.
        const bool notExecutable = os::startProgram(QStringLiteral("plimo-teste-sem-permissao"));
        qputenv("PATH", oldPath);

        QVERIFY(started);
        QVERIFY(!missing);
        QVERIFY(!notExecutable);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);  // a program started: load may slow it, never stop it
    }

    // A document with the execute bit (a copy from a shared folder, or a program planted
    // under a document's name) goes to the desktop's opener and is never started.
    void shellOpenHandsDocumentsToTheOpener_data()
    {
        QTest::addColumn<bool>("asUrl");
        QTest::newRow("path") << false;
        QTest::newRow("file URL") << true;
    }

    void shellOpenHandsDocumentsToTheOpener()
    {
        QFETCH(bool, asUrl);
        QTemporaryDir dir;
        const QString opened = dir.filePath(QStringLiteral("aberto"));
        const QString ran = dir.filePath(QStringLiteral("executado"));
        const auto script = [](const QString &path, const QByteArray &body) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write("#!/bin/sh\n" + body);
            file.close();
            return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        };
        QVERIFY(script(dir.filePath(QStringLiteral("xdg-open")), "printf '%s\\n' \"$@\" > '" + QFile::encodeName(opened) + "'\n"));
        const QString document = dir.filePath(QStringLiteral("manual do usuário.chm"));
        // The document is itself an executable script; if it were ever run, it would create the
        // "executado" file.
        QVERIFY(script(document, "touch '" + QFile::encodeName(ran) + "'\n"));

        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
        const bool ok = os::shellOpen(asUrl ? QUrl::fromLocalFile(document).toString() : document);
        qputenv("PATH", oldPath);

        QVERIFY(ok);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(opened).size() > 0, 60000);  // a program started: load may slow it, never stop it
        QFile file(opened);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // For both the path and the file URL form, the opener gets exactly one argument: the local
        // path, with its spaces and accent intact.
        QCOMPARE(QString::fromUtf8(file.readAll()), document + u'\n');
        QVERIFY(!QFile::exists(ran));
    }

    void shellOpenOfNothingFails()
    {
        QTemporaryDir dir;
        // An empty name and a file that does not exist both return false.
        QVERIFY(!os::shellOpen(QString()));
        QVERIFY(!os::shellOpen(dir.filePath(QStringLiteral("nao-existe.chm"))));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
