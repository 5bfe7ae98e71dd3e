#include "frame/SingleInstance.h"

#include "ui/Dialogs.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QWidget>
#include <unistd.h>

namespace frame {
namespace {

const QByteArray activateRequest = QByteArrayLiteral("activate\n");
constexpr int waitMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    // One program per desktop: another user, or the same user on another display,
    // runs an instance of their own.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QStringLiteral("plimo-%1-%2").arg(::getuid()).arg(display);
}

bool SingleInstance::reachRunning(QLocalSocket &socket) const
{
    socket.connectToServer(m_name);
    return socket.waitForConnected(waitMs);
}

bool SingleInstance::allowStart()
{
    QLocalSocket running;
    if (!reachRunning(running))
        return true;
    if (ui::dialogs().ask(QStringLiteral("O PLIMO já está aberto, deseja abrir novamente?")))
        return true;
    running.write(activateRequest);
    running.waitForBytesWritten(waitMs);
    running.disconnectFromServer();
    return false;
}

bool SingleInstance::listen(QWidget *window)
{
    m_window = window;
    {
        QLocalSocket running;
        if (reachRunning(running))
            return false;
    }
    QLocalServer::removeServer(m_name);
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *client = m_server->nextPendingConnection())
                serve(client);
        });
    }
    return m_server->listen(m_name);
}

void SingleInstance::serve(QLocalSocket *client)
{
    const auto read = [this, client] {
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
    if (!m_window->isVisible())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace frame
