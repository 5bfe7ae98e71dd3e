#include "dataset/Draft.h"

#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <optional>
#include <stdexcept>

namespace ds {

namespace {

const QString kSavepoint = QStringLiteral("RASCUNHO_CONFIRMACAO");

bool heldElsewhere(const db::Error &e)
{
    // (the codes hold the first one as well)
    for (long code : e.codes())
        if (code == db::isc::lock_conflict || code == db::isc::deadlock || code == db::isc::update_conflict
            || code == db::isc::lock_timeout)
            return true;
    return false;
}

// Locks the row in the transaction: the lock lasts as long as the transaction does.
Draft::Row lockRow(db::Connection &connection, db::Transaction &transaction, const QString &table,
                   const QString &keyColumn, const QVariant &key)
{
    std::optional<db::Error> failure;
    {
        // Another workstation's lock is an answer, not an error; anything else goes to the
        // connection's handler as every database error does.
        const db::QuietErrors quiet(connection);
        try {
            db::Statement st(connection, &transaction);
            st.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :CHAVE WITH LOCK").arg(keyColumn, table));
            st.setParam(QStringLiteral("CHAVE"), key);
            st.execute();
            const bool found = st.fetch();
            st.close();
            return found ? Draft::Row::Free : Draft::Row::Gone;
        } catch (const db::Error &e) {
            if (heldElsewhere(e))
                return Draft::Row::Busy;
            failure = e;
        }
    }
    connection.fail(*failure);
}

} // namespace

Draft::Row Draft::probe(db::Connection &connection, const QString &table, const QString &keyColumn, const QVariant &key)
{
    db::Transaction noWait(connection, db::Transaction::Isolation::ReadCommitted, false);
    noWait.start();
    const Row row = lockRow(connection, noWait, table, keyColumn, key);
    noWait.rollback();
    if (row != Row::Busy)
        return row;
    // The holder may be a program that ended abruptly on this machine: the local engine
    // finds out only when somebody waits for what it held, so this waits a moment once.
    db::Transaction briefly(connection, db::Transaction::Isolation::ReadCommitted, true);
    briefly.setLockTimeout(1);
    briefly.start();
    const Row again = lockRow(connection, briefly, table, keyColumn, key);
    briefly.rollback();
    return again;
}

Draft::Row Draft::hold(const QString &table, const QString &keyColumn, const QVariant &key)
{
    if (!m_open)
        throw std::logic_error("the draft has ended");
    // The probe answers at once; the draft's own lock, should another workstation take the
    // row in between, waits no longer than any row does.
    const Row now = probe(m_connection, table, keyColumn, key);
    if (now != Row::Free)
        return now;
    return lockRow(m_connection, *m_transaction, table, keyColumn, key);
}

Draft::Draft(db::Connection &connection, const QList<Query *> &queries) : m_connection(connection)
{
    // Waits a little for a row another workstation is writing, then gives up with the
    // database's answer rather than freezing the screen.
    m_transaction = std::make_unique<db::Transaction>(connection, db::Transaction::Isolation::ReadCommitted, true);
    m_transaction->start();
    for (Query *q : queries) {
        m_queries << q;
        q->setTransaction(m_transaction.get());
    }
    m_open = true;
}

Draft::~Draft()
{
    try {
        discard();
    } catch (...) {
        // Whatever the server says, the transaction is rolled back when it is destroyed.
    }
}

bool Draft::lost() const
{
    return m_open && !m_transaction->active();
}

void Draft::commit(const std::function<void()> &lastSteps)
{
    if (!m_open)
        throw std::logic_error("the draft has ended");
    if (lastSteps) {
        if (m_connection.workTransaction())
            throw std::logic_error("a unit of work is in progress on this connection");
        db::Statement::exec(m_connection, QStringLiteral("SAVEPOINT ") + kSavepoint, {}, m_transaction.get());
        m_connection.setWorkTransaction(m_transaction.get());
        try {
            lastSteps();
        } catch (...) {
            m_connection.setWorkTransaction(nullptr);
            try {
                db::Statement::exec(m_connection, QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint, {}, m_transaction.get());
            } catch (...) {
                // A transaction that cannot go back to its savepoint is lost: lost() says so.
            }
            throw;
        }
        m_connection.setWorkTransaction(nullptr);
    }
    // A cursor does not outlive its transaction: the queries read the rest of their rows now.
    release();
    try {
        m_transaction->commit();
    } catch (...) {
        // Nothing is known to be saved: the queries show what the database holds.
        for (const QPointer<Query> &q : std::as_const(m_queries))
            if (q && q->active() && !q->editing())
                q->refresh();
        throw;
    }
}

void Draft::discard()
{
    if (!m_open)
        return;
    for (auto it = m_queries.crbegin(); it != m_queries.crend(); ++it)
        if (*it && (*it)->editing())
            (*it)->cancel();
    release();
    if (m_transaction->active())
        m_transaction->rollback();
    for (const QPointer<Query> &q : std::as_const(m_queries))
        if (q && q->active())
            q->refresh();
}

void Draft::release()
{
    m_open = false;
    for (const QPointer<Query> &q : std::as_const(m_queries)) {
        if (!q)
            continue;
        try {
            q->setTransaction(nullptr);
        } catch (...) {
            // The rows not read are read again by the refresh that follows a loss.
        }
    }
}

} // namespace ds
