#pragma once
#include "db/Error.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace Firebird { class IAttachment; }

namespace db {

class Statement;
class Transaction;
struct BlobRef;

// One attachment to a Firebird database in SQL dialect 1, character set WIN1252.
// A local path opens the file in-process through the embedded engine; "host:path"
// goes to a server. Every statement that names no transaction runs in the default
// transaction: read committed, committed after each statement (auto-commit).
// The read transaction (read only, read committed, no wait) is where cursors that
// are read a little at a time stay open, whatever the default transaction commits,
// and where statements are prepared.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString databaseName() const { return m_databaseName; }
    void setUserName(const QString &user) { m_user = user; }
    QString userName() const { return m_user; }
    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }

    // Attaches; runs afterConnect on success. A failure goes through fail().
    void connect();
    // Detaches; an active default transaction is committed first, explicit ones
    // still active are rolled back. Ends disconnected even when the server fails
    // (then reported through fail()); a lost connection is no failure here.
    void disconnect();
    bool connected() const { return m_attachment != nullptr; }

    Transaction &defaultTransaction();
    // A unit of work in progress: while set, statements that name no transaction run in it
    // instead of the default one (and are committed or rolled back with it).
    void setWorkTransaction(Transaction *transaction) { m_work = transaction; }
    Transaction *workTransaction() const { return m_work; }
    // Started on demand; no statement ever commits it. It sees what other
    // transactions committed before each statement opened in it.
    Transaction &readTransaction();

    // The contents of a blob left on the server by a statement with deferred blobs,
    // read in transaction (the read transaction when none): QString for a text blob,
    // QByteArray otherwise. Errors go through fail().
    QVariant readBlob(const BlobRef &blob, Transaction *transaction = nullptr);

    // Whether the rows come over a network from a server, not from the engine in this
    // process: asked of the server once per attachment. False when not connected.
    bool overNetwork();

    // OnError: sees every database error of this connection before it is thrown.
    // Leaving raise true throws the db::Error; setting it false throws core::Abort,
    // so the failed operation is abandoned silently. A failure never passes as success.
    std::function<void(const Error &error, bool &raise)> onError;
    std::function<void()> afterConnect;

    // Routes a database error through onError, then throws (never returns).
    [[noreturn]] void fail(const Error &error);

    // The statement of this text, prepared on its first run and kept by the connection for
    // the next ones, set to run in transaction (the default one when none): for work run
    // again and again, which then pays no preparing (a round trip and the server's
    // compiling, over a network). Each run ends (its rows read or closed) before the next
    // takes it. Prepared again by itself after a reconnection.
    Statement &kept(const QString &sql, Transaction *transaction = nullptr);

private:
    friend class Transaction;  // keeps m_transactions
    friend class Statement;    // keeps m_statements
    Firebird::IAttachment *attachment() const { return m_attachment; }
    // Ends whatever is open on the attachment and detaches; always ends
    // disconnected. Returns the first failure that was not a lost connection.
    std::optional<Error> closeAttachment();

    QString m_databaseName;
    Firebird::IAttachment *m_networkAsked = nullptr;  // the attachment overNetwork() asked of
    bool m_overNetwork = false;
    QString m_user = QStringLiteral("SYSDBA");
    QString m_password;  // none: the local engine asks for none
    Firebird::IAttachment *m_attachment = nullptr;
    // Everything open on the attachment, let go of before the attachment itself.
    QList<Statement *> m_statements;
    QList<Transaction *> m_transactions;
    std::map<QString, std::unique_ptr<Statement>> m_kept;
    std::unique_ptr<Transaction> m_default;
    std::unique_ptr<Transaction> m_read;
    Transaction *m_work = nullptr;
};

// While it lives, the connection's errors are thrown as they are and its onError hears
// none of them: for work whose failures are its own business (a script, a retried unit).
class QuietErrors {
public:
    explicit QuietErrors(Connection &connection)
        : m_connection(connection), m_saved(std::exchange(connection.onError, nullptr)) {}
    ~QuietErrors() { m_connection.onError = std::move(m_saved); }
    QuietErrors(const QuietErrors &) = delete;
    QuietErrors &operator=(const QuietErrors &) = delete;

private:
    Connection &m_connection;
    decltype(Connection::onError) m_saved;
};

} // namespace db
