#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "os/Process.h"
#include "support/FormTest.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>

namespace {

// Whether the process has taken SIGTERM over from its default (the program blocks it and
// reads it from a descriptor): sent before that, it would simply kill the process.
bool termTaken(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigBlk:") || line.startsWith("SigCgt:"))
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1)))
                return true;
    return false;
}

} // namespace

// A session logging out sends SIGTERM: the program must end, detached from its database,
// also while the embedded engine has threads of its own running.
class TestSignals : public QObject {
    Q_OBJECT
private slots:
    void terminationEndsTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationEndsTheProgram()
    {
        QFETCH(int, signal);
        testsupport::TestDatabase database;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PLIMO_SIGNAL_WORKER"), database.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForReadyRead(60000));  // attached and waiting
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        ::kill(pid_t(child.processId()), signal);
        QVERIFY2(child.waitForFinished(20000), "the program did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("detached"));
    }

    // The program itself, stopped at a start-up message (here: no sistema.ini beside
    // it), still ends when the session does.
    void terminationEndsTheProgramDuringAStartUpMessage()
    {
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../plimo");
        QVERIFY2(QFileInfo::exists(built), "the program is not built");
        QTemporaryDir folder, runtime;
        const QString program = folder.filePath(QStringLiteral("plimo"));
        QVERIFY(QFile::copy(built, program));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        child.setProcessEnvironment(env);
        child.start(program, {});
        QVERIFY(child.waitForStarted(20000));
        QTest::qWait(500);  // on its way to the message, or showing it
        // However slow the machine, the signal goes only once the program takes it.
        QTRY_VERIFY_WITH_TIMEOUT(termTaken(child.processId()), 20000);
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGTERM);
        const bool ended = child.waitForFinished(20000);
        if (!ended)
            child.kill();
        QVERIFY2(ended, "the program did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

static int worker(const QString &path, int argc, char **argv)
{
    os::blockTerminationSignals();
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine();
    auto *conn = new db::Connection;
    conn->setDatabaseName(path);
    conn->connect();
    db::Statement::scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
    os::atProcessEnd([conn] {
        conn->disconnect();
        fputs("detached\n", stdout);
    });
    os::endOnTerminationSignals();
    fputs("ready\n", stdout);
    fflush(stdout);
    return app.exec();
}

int main(int argc, char *argv[])
{
    const QString path = qEnvironmentVariable("PLIMO_SIGNAL_WORKER");
    if (!path.isEmpty())
        return worker(path, argc, argv);
    QCoreApplication app(argc, argv);
    TestSignals test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_signals.moc"
