#pragma once
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace db {

class Connection;
class Transaction;

enum class ColumnType { Unknown, SmallInt, Integer, BigInt, Float, Double, Text, Timestamp, Date, Time, Blob, TextBlob, Boolean };

// What the server says of one result column.
struct Column {
    QString name;      // the name in the result (alias)
    QString field;     // the column of the table it comes from; empty for expressions
    QString relation;  // the table it comes from; empty for expressions
    ColumnType type = ColumnType::Unknown;
    int length = 0;    // characters for text, bytes otherwise
    int scale = 0;     // negative for scaled numbers (NUMERIC(9,2): -2)
    int charSet = 0;   // 53 = WIN1252
    bool nullable = true;
};

// A blob column's value left on the server (Statement::setDeferBlobs): the blob id
// as the server gave it, read with Connection::readBlob while its row is there.
struct BlobRef {
    qint32 high = 0;
    quint32 low = 0;
    bool text = false;  // read back as QString (WIN1252), otherwise as QByteArray
    friend bool operator==(const BlobRef &, const BlobRef &) = default;
};

// A prepared SQL statement with :NAME parameters. A name may appear several
// times; names inside quotes and comments are not parameters. Values:
// an invalid QVariant (or an invalid date) is NULL; integers, doubles (also
// core::Money, exactly), strings, QDate/QDateTime/QTime, QByteArray (blobs) are
// converted to what the server expects. A date or time parameter takes only
// QDate/QDateTime/QTime (their date and time fields, whatever their time zone).
// Scaled numbers are rounded half away from zero; a text is never cut (one too
// long for its column is the server's to refuse). Values that cannot be sent
// (text for a date, a text over 65 535 bytes, a text with characters WIN1252 has
// no place for: db::UnencodableText, never stored as '?') throw std::invalid_argument
// before anything reaches the server, and the connection's onError hears nothing of
// them. An SQL text with such characters is refused as well, when it is prepared.
// Result values: qint32/qint64, double (scaled numbers too), QString, QDateTime
// marked as UTC, holding the calendar value for TIMESTAMP (core::calendarDateTime),
// QDate for DATE, QTime for TIME, QByteArray for binary blobs, QString for text
// blobs (BlobRef with deferred blobs); NULL is an invalid QVariant.
// Statements are prepared under the connection's read transaction; a prepared one
// runs again with new values without being prepared again.
class Statement {
public:
    // With no transaction the connection's default (auto-commit) transaction is used.
    explicit Statement(Connection &connection, Transaction *transaction = nullptr);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void prepare(const QString &sql);
    QString sql() const;
    bool prepared() const;
    bool isSelect() const;
    // A SELECT that locks nothing (no FOR UPDATE, no WITH LOCK) and is not an
    // EXECUTE BLOCK or procedure call: the only kind the read transaction may run.
    bool isPlainSelect() const;
    // How the server reads the rows of the prepared statement ("PLAN SORT (...)"); empty
    // when it does not say.
    QString plan() const;

    // Blob columns come back as BlobRef instead of their contents.
    void setDeferBlobs(bool on);
    bool deferBlobs() const;

    QStringList paramNames() const;            // distinct names, in order of first appearance
    bool hasParam(const QString &name) const;  // case-insensitive
    void setParam(const QString &name, const QVariant &value);
    void setParams(const QVariantMap &values);  // each one by its name
    void clearParams();

    // Runs the statement; for a select, opens the cursor. With RETURNING, the
    // returned row is the current row.
    void execute();
    // Next row of an open cursor; false at the end (the cursor is then closed).
    // A failed fetch closes the cursor.
    bool fetch();
    void close();
    // A cursor is open, in a transaction still going on.
    bool cursorOpen() const;
    // Runs the next executions in another transaction (none: the connection's own); an
    // open cursor is closed first. The statement stays prepared.
    void setTransaction(Transaction *transaction);
    Transaction *transaction() const;

    int columnCount() const;
    const Column &column(int index) const;
    QList<Column> columns() const;
    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    int rowsAffected() const;  // of the last execute; -1 for a select

    // Binds params, runs the prepared statement and gives the first column of its first row
    // (of what it returns, for one that does not select), closing it after: null for no row.
    QVariant firstValue(const QVariantMap &params);

    // Shorthands: prepare + bind + execute; the first column of the first row.
    static void exec(Connection &connection, const QString &sql, const QVariantMap &params = {},
                     Transaction *transaction = nullptr);
    static QVariant scalar(Connection &connection, const QString &sql, const QVariantMap &params = {},
                           Transaction *transaction = nullptr);

private:
    friend class Connection;
    friend class Transaction;
    // Lets go of the server handles (the attachment is going away); the SQL is
    // kept and prepared again on the next execute.
    void dropHandles();
    // The transaction ended: a cursor open in it is closed on the server.
    void transactionEnded(const Transaction *transaction);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db

Q_DECLARE_METATYPE(db::BlobRef)

namespace db {

// Quotes a text for SQL built as text: single quotes, inner quotes doubled.
QString quoted(const QString &text);

} // namespace db
