#pragma once
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

namespace db { class Connection; class Transaction; }

namespace ds {

class Query;

// Work that must happen whole or not at all (a document deleted with its lines and its
// number handed back, a count processed): while it lives, every statement of the
// connection that names no transaction of its own - the queries' writes and reads, the
// counters, ad-hoc SQL - runs in one transaction. Commit makes all of it stay; rollback
// (or leaving the scope without commit, as an exception does) undoes all of it in the
// database and in the rows the queries hold.
//
//     ds::UnitOfWork unit(connection);
//     ... delete the lines, the header, hand the number back ...
//     unit.commit();
class UnitOfWork {
public:
    explicit UnitOfWork(db::Connection &connection);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    void commit();
    void rollback();
    bool active() const { return m_active; }

    // The unit in progress on the connection, if any.
    static UnitOfWork *current(const db::Connection *connection);

private:
    friend class Query;
    // How to put a query's rows back as they were, should the unit be rolled back.
    void onRollback(std::function<void()> undo) { m_undo << std::move(undo); }
    // A query that read its rows in the unit's transaction: they are all read before the
    // unit ends, and read again after a rollback.
    void readIn(Query *query);
    db::Transaction &transaction() const { return *m_transaction; }
    void fetchWhatWasReadIn();
    void finish();

    db::Connection &m_connection;
    std::unique_ptr<db::Transaction> m_transaction;
    QList<std::function<void()>> m_undo;
    QList<QPointer<Query>> m_readIn;
    bool m_active = false;
};

} // namespace ds
