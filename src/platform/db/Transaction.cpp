#include "db/Transaction.h"
#include "db/Connection.h"
#include "db/Fb.h"
#include "db/Statement.h"

#include <ibase.h>

namespace db {

namespace {

// How long a waiting transaction waits for a locked row before it reports the
// conflict, in seconds: long enough for another user's quick post to finish.
constexpr int lockTimeoutSeconds = 5;

} // namespace

Transaction::Transaction(Connection &connection, Isolation isolation, bool wait, Access access)
    : m_connection(connection), m_isolation(isolation), m_wait(wait), m_lockTimeout(lockTimeoutSeconds), m_access(access)
{
    m_connection.m_transactions.append(this);
}

Transaction::~Transaction()
{
    if (m_handle)
        tryEnd(false);
    if (m_handle)  // the server would not roll it back: let go of it anyway
        detach();
    if (m_connection.m_work == this)
        m_connection.m_work = nullptr;
    m_connection.m_transactions.removeOne(this);
}

Firebird::ITransaction *Transaction::handle()
{
    // A unit of work that was ended must not grow again behind its owner's back:
    // what ran after its commit would be committed by nobody, or by the wrong call.
    if (!m_handle && m_ended && !m_autoCommit && !m_startsOnDemand)
        throw std::logic_error("transação já encerrada (confirmada ou desfeita): inicie-a de novo antes de usá-la");
    start();
    return m_handle;
}

void Transaction::start()
{
    if (m_handle)
        return;
    if (!m_connection.attachment())
        throw std::logic_error("database not connected");
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(m_access == Access::ReadOnly ? isc_tpb_read : isc_tpb_write);
    if (m_isolation == Isolation::ReadCommitted) {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    } else {
        tpb += char(isc_tpb_concurrency);
    }
    if (m_wait) {
        tpb += char(isc_tpb_wait);
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(4);
        for (int i = 0; i < 4; ++i)  // little-endian, as the server reads clumplet numbers
            tpb += char((m_lockTimeout >> (8 * i)) & 0xFF);
    } else {
        tpb += char(isc_tpb_nowait);
    }
    m_handle = fb::call(m_connection, [&](fb::Status *st) {
        return m_connection.attachment()->startTransaction(
            st, unsigned(tpb.size()), reinterpret_cast<const unsigned char *>(tpb.constData()));
    });
    m_openCursors = 0;
    m_ended = false;
}

std::optional<Error> Transaction::tryEnd(bool commit)
{
    if (!m_handle)
        return std::nullopt;
    try {
        fb::Status st;
        if (commit)
            m_handle->commit(&st);
        else
            m_handle->rollback(&st);
        m_handle = nullptr;  // a successful end releases the interface
        m_ended = true;
        ended();
        return std::nullopt;
    } catch (const Firebird::FbException &e) {
        Error error = fb::toError(e);
        if (fb::isLostConnection(error.code()))
            detach();
        return error;
    }
}

void Transaction::commit()
{
    if (auto failure = tryEnd(true)) {
        // Work of an auto-committed statement whose commit failed must not slip
        // into the database with the next statement's commit.
        if (m_autoCommit && m_handle) {
            tryEnd(false);
            if (m_handle)
                detach();
        }
        m_connection.fail(*failure);
    }
}

void Transaction::rollback()
{
    if (auto failure = tryEnd(false))
        m_connection.fail(*failure);
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        return;
    try {
        fb::Status st;
        m_handle->commitRetaining(&st);
    } catch (const Firebird::FbException &e) {
        Error error = fb::toError(e);
        if (fb::isLostConnection(error.code()))
            detach();
        m_connection.fail(error);
    }
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        return;
    try {
        fb::Status st;
        m_handle->rollbackRetaining(&st);
    } catch (const Firebird::FbException &e) {
        Error error = fb::toError(e);
        if (fb::isLostConnection(error.code()))
            detach();
        m_connection.fail(error);
    }
}

void Transaction::statementFailed(const Error &error)
{
    if (!m_autoCommit || !m_handle)
        return;
    if (fb::isLostConnection(error.code())) {
        detach();
        return;
    }
    if (m_openCursors == 0) {
        // Whatever the server kept of the failed statement must not be committed
        // by the next one; a handle the server will not end is let go of.
        if (tryEnd(false) && m_handle)
            detach();
        return;
    }
    // Open cursors keep reading; only the failed work goes. The statement's own
    // error is the one to report, not a second one of this clean-up.
    try {
        fb::Status st;
        m_handle->rollbackRetaining(&st);
    } catch (const Firebird::FbException &e) {
        if (fb::isLostConnection(fb::toError(e).code()))
            detach();
    }
}

void Transaction::statementDone()
{
    if (!m_autoCommit || !m_handle)
        return;
    if (m_openCursors == 0)
        commit();
    else
        commitRetaining();
}

void Transaction::detach()
{
    if (m_handle) {
        m_handle->release();
        m_ended = true;
    }
    m_handle = nullptr;
    ended();
}

void Transaction::ended()
{
    m_openCursors = 0;
    for (Statement *s : std::as_const(m_connection.m_statements))
        s->transactionEnded(this);
}

} // namespace db
