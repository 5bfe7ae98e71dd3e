#include "dataset/UnitOfWork.h"

#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Transaction.h"

#include <QHash>
#include <stdexcept>

namespace ds {

namespace {

QHash<const db::Connection *, UnitOfWork *> &units()
{
    static QHash<const db::Connection *, UnitOfWork *> map;
    return map;
}

} // namespace

UnitOfWork::UnitOfWork(db::Connection &connection) : m_connection(connection)
{
    if (units().contains(&connection) || connection.workTransaction())
        throw std::logic_error("a unit of work is already in progress on this connection");
    // Waits a little for a row another program is writing, as the counters do.
    m_transaction = std::make_unique<db::Transaction>(connection, db::Transaction::Isolation::ReadCommitted, true);
    m_transaction->start();
    connection.setWorkTransaction(m_transaction.get());
    units().insert(&connection, this);
    m_active = true;
}

UnitOfWork::~UnitOfWork()
{
    if (!m_active)
        return;
    try {
        rollback();
    } catch (...) {
        // Already reported through the connection's error handler; the unit is over anyway.
    }
    finish();
}

UnitOfWork *UnitOfWork::current(const db::Connection *connection)
{
    return units().value(connection, nullptr);
}

void UnitOfWork::readIn(Query *query)
{
    if (!m_readIn.contains(query))
        m_readIn << query;
}

void UnitOfWork::fetchWhatWasReadIn()
{
    // A cursor does not outlive its transaction.
    for (const QPointer<Query> &q : std::as_const(m_readIn))
        if (q && q->active())
            q->fetchAll();
}

void UnitOfWork::finish()
{
    if (m_connection.workTransaction() == m_transaction.get())
        m_connection.setWorkTransaction(nullptr);
    units().remove(&m_connection);
    m_active = false;
}

void UnitOfWork::commit()
{
    if (!m_active)
        throw std::logic_error("the unit of work has ended");
    try {
        fetchWhatWasReadIn();
        m_transaction->commit();
    } catch (...) {
        rollback();
        throw;
    }
    finish();
    m_undo.clear();
    m_readIn.clear();
}

void UnitOfWork::rollback()
{
    if (!m_active)
        return;
    const auto undo = std::exchange(m_undo, {});
    const auto readIn = std::exchange(m_readIn, {});
    struct Finish {
        UnitOfWork *u;
        ~Finish() { u->finish(); }
    };
    {
        Finish finishing{this};
        try {
            for (const QPointer<Query> &q : readIn)
                if (q && q->active())
                    q->fetchAll();
        } catch (...) {
            // Rows that could not be read now are read again below.
        }
        if (m_transaction->active())
            m_transaction->rollback();
    }
    // The rows held in memory as they were before the unit, newest change first.
    for (auto it = undo.crbegin(); it != undo.crend(); ++it)
        (*it)();
    for (const QPointer<Query> &q : readIn)
        if (q && q->active() && q->state() == DataSetState::Browse)
            q->refresh();
}

} // namespace ds
