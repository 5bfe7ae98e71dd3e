/*
 * Runs a private Firebird server for tests. prepare() builds a root in the temporary folder from
 * links and copies of the installed Firebird folder, plus a firebird.conf with a free loopback
 * port and its own security database. isql-fb then creates that database and SYSDBA. start() calls
 * prepare(), launches the binary with the same environment and polls the port. stop() kills the
 * process, and the destructor calls stop().
 */
#include "support/FirebirdServer.h"
#include "support/Firebird.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

namespace testsupport {

namespace {

// start() may spend up to kStartMs in waitForStarted and again up to kStartMs polling the port.
// stop() waits up to kStopMs for the killed process.
constexpr int kStartMs = 30000;
constexpr int kStopMs = 15000;

// Binding port 0 lets the system pick an unused port, and the probe releases it when it goes out
// of scope. 0 means no listener could be made, which prepare() counts as failure.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contents) == contents.size() && f.flush();
}

} // namespace

// The 64-bit random value goes in as 16 zero-padded hex digits, e.g. 255 gives
// "Pw00000000000000ff", so the password is always 18 characters.
FirebirdServer::FirebirdServer()
{
    // Only letters and digits: it goes into SQL text once, when SYSDBA is made.
    m_password = QStringLiteral("Pw%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

// Returns the first executable among the fixed paths, in order; PATH is not searched.
QString FirebirdServer::binary()
{
    for (const QString &candidate : {QStringLiteral("/usr/sbin/firebird"), QStringLiteral("/usr/lib/firebird/3.0/bin/firebird"),
                                     QStringLiteral("/opt/firebird/bin/firebird")})
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    return QString();
}

QString FirebirdServer::unavailable()
{
    if (binary().isEmpty())
        return QStringLiteral("the Firebird server binary is not installed (Debian's firebird3.0-server, scripts/install-deps)");
    if (firebirdTool(QStringLiteral("isql-fb")).isEmpty())
        return QString::fromUtf8(missingFirebirdTool(QStringLiteral("isql-fb")));
    if (firebirdSystemFolder().isEmpty())
        return QStringLiteral("Firebird's folder (plugins, intl) was not found (firebird3.0-server-core)");
    return QString();
}

QString FirebirdServer::address(const QString &databasePath) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(databasePath);
}

bool FirebirdServer::prepare()
{
    // m_prepared is set only at the very end, so a failure anywhere below leaves it false and a
    // later call tries again.
    if (m_prepared)
        return true;
    const QString why = unavailable();
    if (!why.isEmpty()) {
        m_error = why;
        return false;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the server");
        return false;
    }
    const QString system = firebirdSystemFolder();
    m_root = m_dir.filePath(QStringLiteral("root"));
    QDir().mkpath(m_root + QStringLiteral("/intl"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("lock")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
    bool ok = true;
    // Each step runs only while ok holds, so the first failing link or copy skips the rest.
    for (const char *name : {"firebird.msg", "plugins", "lib", "UDF"})
        ok = ok && QFile::link(system + QLatin1Char('/') + QLatin1String(name), m_root + QLatin1Char('/') + QLatin1String(name));
    // The character sets library must be a real copy: through a link the engine looks for
    // its character sets beside the link's target.
    for (const char *name : {"plugins.conf", "intl/fbintl.conf", "intl/libfbintl.so"})
        ok = ok && QFile::copy(system + QLatin1Char('/') + QLatin1String(name), m_root + QLatin1Char('/') + QLatin1String(name));
    m_port = freePort();
    const QString security = m_root + QStringLiteral("/security3.fdb");
    const QByteArray conf = QStringLiteral("ServerMode = Super\n"
                                           "RemoteServicePort = %1\n"
                                           "RemoteBindAddress = 127.0.0.1\n"
                                           "SecurityDatabase = %2\n"
                                           "AuthServer = Srp256, Srp\n"
                                           "UserManager = Srp\n"
                                           "WireCrypt = Enabled\n"
                                           "UdfAccess = None\n")
                                .arg(m_port)
                                .arg(security)
                                .toUtf8();
    // A port of 0 counts as a failed build, like a failed link, copy or write.
    ok = ok && m_port != 0 && writeFile(m_root + QStringLiteral("/firebird.conf"), conf);
    if (!ok) {
        m_error = QStringLiteral("could not build the server's folder in ") + m_dir.path();
        return false;
    }

    // Its own security database, SYSDBA's password set through the embedded engine. The
    // password goes in on isql's input, never on a command line.
    QProcess isql;
    // FIREBIRD points the embedded engine at this root, so it reads the firebird.conf just
    // written. ISC_USER and ISC_PASSWORD are dropped so the caller's own values do not reach isql.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_dir.filePath(QStringLiteral("tmp")));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // -bail makes isql stop at the first failing statement, which shows in the exit code checked
    // below.
    isql.start(firebirdTool(QStringLiteral("isql-fb")), {QStringLiteral("-q"), QStringLiteral("-bail")});
    isql.write(QStringLiteral("create database '%1';\n"
                              "create user SYSDBA password '%2' using plugin Srp;\n"
                              "commit;\n"
                              "exit;\n")
                   .arg(security, m_password)
                   .toUtf8());
    isql.closeWriteChannel();
    // Success needs a normal exit with code 0 within 60 seconds and the security database present
    // on disk.
    if (!isql.waitForFinished(60000) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0
        || !QFileInfo::exists(security)) {
        m_error = QStringLiteral("could not make the server's security database: ") + QString::fromLocal8Bit(isql.readAll());
        return false;
    }
    m_prepared = true;
    return true;
}

bool FirebirdServer::start()
{
    if (running())
        return true;
    if (!prepare())
        return false;
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_dir.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_dir.filePath(QStringLiteral("tmp")));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_dir.path());
    // A test that ends without its cleanup (a watchdog, a crash, a kill) takes its server
    // with it, instead of leaving it running for the next tests.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start(binary(), {});
    // This only covers launching the binary; whether it takes connections is checked by the loop
    // below.
    if (!m_process->waitForStarted(kStartMs)) {
        m_error = QStringLiteral("the server did not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls about every 250 ms (a 200 ms connect wait plus a 50 ms sleep) until a loopback
    // connection succeeds. It stops early if the process exits, and then its merged output becomes
    // the error.
    while (waited.elapsed() < kStartMs) {
        if (m_process->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the server ended at start: ") + QString::fromLocal8Bit(m_process->readAll());
            m_process.reset();
            return false;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("the server did not take connections on port %1").arg(m_port);
    // Every failed start() ends with m_process empty, so running() reads false afterwards.
    stop();
    return false;
}

// Does nothing without a process. Otherwise it kills it if still running, waits up to kStopMs and
// drops it, so start() can launch a fresh one over the same root and port.
void FirebirdServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(kStopMs);
    }
    m_process.reset();
}

bool FirebirdServer::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

} // namespace testsupport
