#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace frame {

// Keeps a careless second start from opening the program twice. The running instance
// answers on a local socket in the user's private runtime folder, named after the
// display; a new start that reaches it asks whether to open the program again, and when
// not, tells the running one to bring its main window to the front. Only a process of
// the same user counts, on either end: anything else answering is ignored.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name = defaultName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // "<runtime folder>/plimo-<display>": $XDG_RUNTIME_DIR when it is the user's own and
    // closed to others, else a private folder of the user in /tmp. Empty when neither
    // can be had (then every start is a first one).
    static QString defaultName();

    // The user id of the process at the other end of a connected local socket, -1 when
    // it cannot be told.
    static long peerUserId(qintptr socketDescriptor);

    // Before anything else of a start: false when another instance answers and the user
    // chose not to open a second one; that instance was asked to come to the front.
    bool allowStart();

    // From now on answers the starts that follow by bringing window to the front. A
    // socket nobody of this user answers on is a leftover and is removed first; while
    // another instance answers, it is left alone and this one does not listen (false).
    bool listen(QWidget *window);

private:
    bool reachRunning(QLocalSocket &socket) const;
    void serve(QLocalSocket *client);
    void activate();

    QString m_name;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
};

} // namespace frame
