#pragma once
#include <QList>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

namespace db { class Connection; class Transaction; }

namespace ds {

class Query;

// A document typed over minutes (a header and its lines): its queries write in a
// transaction of its own, so nobody else sees any of it until it is committed, and a
// document abandoned - cancelled, its program killed, its connection lost - leaves nothing
// behind. Everything else the program does meanwhile (other forms, look-ups, the counters
// that hand out IDs) goes on in the connection's own transactions, so a draft holds no row
// another workstation needs while it is typed.
//
//     ds::Draft draft(connection, {header, lines});
//     ... the user types; posts go into the draft ...
//     draft.commit([&] { number the header; header->post(); });
//
// The queries must outlive the draft, or it must end first.
class Draft {
public:
    Draft(db::Connection &connection, const QList<Query *> &queries);
    ~Draft();  // discards what is still open
    Draft(const Draft &) = delete;
    Draft &operator=(const Draft &) = delete;

    // Runs the last steps with every statement of the connection that names no transaction
    // of its own (the counters, the numbering) inside the draft, then commits it all. Should
    // a step fail, what the last steps did is undone and the draft stays open as it was, for
    // the user to put right; the failure goes on to the caller.
    void commit(const std::function<void()> &lastSteps = {});
    // Undoes everything: the queries leave their edits and read the database again.
    void discard();

    // A row of the database for one workstation: free to be written, held by another
    // workstation's draft (or being written by it), or not there any more.
    enum class Row { Free, Busy, Gone };
    // Holds the row (a document being modified) for this draft until it ends: another
    // workstation's write to it waits, and its probe says Busy. Answers at once, without
    // waiting, when another holds it already. A program that ends abruptly lets go of it
    // with its transaction.
    Row hold(const QString &table, const QString &keyColumn, const QVariant &key);
    // Whether the row could be written now, without waiting and without holding it.
    static Row probe(db::Connection &connection, const QString &table, const QString &keyColumn, const QVariant &key);

    bool open() const { return m_open; }
    // The connection lost the transaction (the server went away): nothing of it can be saved.
    bool lost() const;

private:
    void release();

    db::Connection &m_connection;
    std::unique_ptr<db::Transaction> m_transaction;
    QList<QPointer<Query>> m_queries;
    bool m_open = false;
};

} // namespace ds
