#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// A real Firebird server run as a plain process of the test, touching nothing of the
// machine: a private root (its own firebird.conf, security database and lock folder)
// in a temporary folder, listening on 127.0.0.1 only, on a free port, with SYSDBA's
// password known to the test. Stopped (and its folder removed) when it goes.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Debian's server binary; empty when it is not installed.
    static QString binary();
    // Why the server cannot run here (empty when it can): for a test's QSKIP, or its
    // failure where the server must run (CI).
    static QString unavailable();

    // Builds the root on the first call, then starts the server and waits until it takes
    // connections. False (with error()) when it did not come up.
    bool start();
    // Ends the server at once, as a crash or a switched-off machine would, and waits for it.
    void stop();
    bool running() const;

    quint16 port() const { return m_port; }
    QString password() const { return m_password; }
    // "127.0.0.1/port:path": how a program names a database of this server.
    QString address(const QString &databasePath) const;
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }

private:
    bool prepare();

    QTemporaryDir m_dir;
    QString m_root;
    QString m_password;
    quint16 m_port = 0;
    bool m_prepared = false;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

} // namespace testsupport
