#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// A small web endpoint of the test's own on 127.0.0.1: answers GET requests by their path
// (query left aside) with the replies set for it, and records every request. A path with
// no reply set answers 404. With tls it speaks https with a self-signed certificate that
// no client trusts unless told to (certificate()).
class LoopbackHttp : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool answer = true;  // false: take the request and never answer
        // The body goes out in this many pieces, one every pauseMs (the head at once).
        int pieces = 1;
        int pauseMs = 0;
        // The Content-Length announced: kOwnLength the body's, kNoLength none (the body
        // then ends with the connection).
        qint64 length = kOwnLength;
    };
    static constexpr qint64 kOwnLength = -1;
    static constexpr qint64 kNoLength = -2;

    explicit LoopbackHttp(bool tls = false);
    ~LoopbackHttp() override;

    // "http://127.0.0.1:<port>" (https with tls).
    QString address() const;
    void setReply(const QString &path, const Reply &reply) { m_replies.insert(path, reply); }
    void setJson(const QString &path, const QByteArray &json) { setReply(path, {200, json, true}); }

    struct Request {
        QString path;
        QString query;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        qsizetype bodySize = 0;  // of the reply set for it
        qsizetype bodySent = 0;  // handed to the connection so far
    };
    const QList<Request> &requests() const { return m_requests; }
    QStringList paths() const;
    // Whether the client went its way before the last reply to path had all gone out: a
    // body that trickles stops once the client has closed. Load slows both sides alike, so
    // this tells "gave up before the end" without timing anything.
    bool leftEarly(const QString &path) const;

    static QSslCertificate certificate();

private:
    void take(QTcpSocket *socket);
    void read(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QHash<QString, Reply> m_replies;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace testsupport
