/*
 * Lets one instance of the program run per user and display, talking over a local socket in a
 * folder only that user can reach. A new start calls allowStart first: it connects, and if an
 * instance of the same user answers and the user declines a second copy, it sends one activation
 * line and the start ends. Once the main window exists, listen takes over the socket name and
 * serves each client. A client whose user id matches may send that line, which raises the window.
 * Connecting and writing wait at most two seconds each.
 */
#include "frame/SingleInstance.h"

#include "ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QWidget>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frame {
namespace {

// The newline is part of the request: readLine returns the line with it, and the server compares
// the whole line.
const QByteArray activateRequest = QByteArrayLiteral("activate\n");
constexpr int waitMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

namespace {

bool privateFolder(const QByteArray &path)
{
    // lstat does not follow a symlink, so a link to a folder is refused. The folder must be owned
    // by this user with no group or other bits.
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// A folder only this user can reach: a socket there cannot be taken by anybody else.
QString runtimeFolder()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && privateFolder(xdg))
        return QFile::decodeName(xdg);
    // With euid 1000 this is "<temp>/plimo-1000". A mkdir failing because the folder exists is
    // harmless, since privateFolder decides.
    const QByteArray own = QFile::encodeName(QDir::tempPath() + QStringLiteral("/plimo-%1").arg(::geteuid()));
    ::mkdir(own.constData(), 0700);
    return privateFolder(own) ? QFile::decodeName(own) : QString();
}

} // namespace

QString SingleInstance::defaultName()
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return QString();
    // One program per desktop: the same user on another display runs an instance of
    // their own.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    // DISPLAY ":0" becomes "_0", giving a name such as "/run/user/1000/plimo-_0".
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return folder + QStringLiteral("/plimo-") + display;
}

long SingleInstance::peerUserId(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A short answer from getsockopt counts as unknown as well.
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return -1;
    return long(credentials.uid);
}

bool SingleInstance::reachRunning(QLocalSocket &socket) const
{
    if (m_name.isEmpty())
        return false;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(waitMs))
        return false;
    // Whoever else answers here is not our program and hears nothing from us.
    if (peerUserId(socket.socketDescriptor()) != long(::geteuid())) {
        socket.abort();
        return false;
    }
    return true;
}

bool SingleInstance::allowStart()
{
    QLocalSocket running;
    if (!reachRunning(running))
        return true;
    if (ui::dialogs().ask(QStringLiteral("O PLIMO já está aberto, deseja abrir novamente?")))
        return true;
    // The connection stayed open while the user was asked, so the request goes to the instance
    // that answered.
    running.write(activateRequest);
    running.waitForBytesWritten(waitMs);
    running.disconnectFromServer();
    return false;
}

bool SingleInstance::listen(QWidget *window)
{
    m_window = window;
    if (m_name.isEmpty())
        return false;
    {
        QLocalSocket running;
        if (reachRunning(running))
            return false;
    }
    // This is reached only when no process of this user answered, so only a leftover socket file
    // is removed.
    QLocalServer::removeServer(m_name);
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            // One signal may stand for several queued connections, so all of them are taken.
            while (QLocalSocket *client = m_server->nextPendingConnection())
                serve(client);
        });
    }
    return m_server->listen(m_name);
}

void SingleInstance::serve(QLocalSocket *client)
{
    if (peerUserId(client->socketDescriptor()) != long(::geteuid())) {
        client->abort();
        client->deleteLater();
        return;
    }
    const auto read = [this, client] {
        // readyRead may bring part of a line, so nothing is done until the whole line is there.
        // Any other line only closes the connection.
        if (!client->canReadLine())
            return;
        if (client->readLine() == activateRequest)
            activate();
        client->disconnectFromServer();
    };
    connect(client, &QLocalSocket::readyRead, this, read);
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    // A start that asked and left at once may have its request waiting already.
    read();
}

void SingleInstance::activate()
{
    if (!m_window)
        return;
    // A visible window keeps its state, maximized included, and is only raised.
    if (!m_window->isVisible())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace frame
