#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "os/Process.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <csignal>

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
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signals.moc"
