/*
 * Manages one Firebird attachment with the transactions and prepared statements that live on it.
 * The constructor builds an auto-commit default transaction and a read-only one that starts on
 * demand. connect fills a parameter block and attaches. closeAttachment ends statements and
 * transactions before detaching. Client-library exceptions become Error and go through fail, which
 * calls onError and then always throws. kept caches prepared statements by SQL text in m_kept.
 */
#include "db/Connection.h"
#include "db/Fb.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include "core/Abort.h"
#include "core/Cp1252.h"

#include <QFile>
#include <ibase.h>

namespace db {

Connection::Connection(QObject *parent)
    : QObject(parent)
{
    m_default = std::make_unique<Transaction>(*this, Transaction::Isolation::ReadCommitted, false);
    m_default->setAutoCommit(true);
    // Read only and read committed: the server counts it as committed from the
    // start, so keeping it open for as long as a grid shows rows holds nothing back.
    m_read = std::make_unique<Transaction>(*this, Transaction::Isolation::ReadCommitted, false,
                                           Transaction::Access::ReadOnly);
    m_read->setStartsOnDemand(true);
}

Connection::~Connection()
{
    m_kept.clear();
    closeAttachment();  // nobody is left to hear about a failure now
    // m_default has to outlive closeAttachment, which commits it, so it and m_read are reset only
    // afterwards.
    m_read.reset();
    m_default.reset();
}

Transaction &Connection::defaultTransaction()
{
    return *m_default;
}

Transaction &Connection::readTransaction()
{
    return *m_read;
}

Statement &Connection::kept(const QString &sql, Transaction *transaction)
{
    auto it = m_kept.find(sql);
    if (it == m_kept.end()) {
        auto statement = std::make_unique<Statement>(*this, transaction);
        statement->prepare(sql);  // (a text the server refuses is not kept)
        it = m_kept.emplace(sql, std::move(statement)).first;
    }
    Statement &statement = *it->second;
    // Closing ends whatever run the previous caller left open, and the transaction is rebound on
    // every call. So one prepared statement serves its text across different transactions.
    statement.close();
    statement.setTransaction(transaction);
    return statement;
}

QVariant Connection::readBlob(const BlobRef &blob, Transaction *transaction)
{
    if (!m_attachment)
        throw std::logic_error("database not connected");
    Transaction &t = transaction ? *transaction : *m_read;
    // A handle from another attachment's transaction cannot be used with m_attachment.
    if (&t.connection() != this)
        throw std::invalid_argument("a transação é de outra conexão");
    Firebird::ITransaction *tra = t.handle();
    ISC_QUAD id;
    id.gds_quad_high = blob.high;
    id.gds_quad_low = blob.low;
    QByteArray bytes;
    try {
        bytes = fb::readBlob(m_attachment, tra, id);
    } catch (const Firebird::FbException &e) {
        const Error error = fb::toError(e);
        // The transaction hears of the failure before fail, because fail never returns;
        // statementDone below is reached only on success.
        t.statementFailed(error);
        fail(error);
    }
    t.statementDone();
    // The attachment uses the WIN1252 character set (see connect), so text blob bytes are decoded
    // as cp1252.
    if (blob.text)
        return cp1252::decode(bytes);
    return bytes;
}

void Connection::connect()
{
    // An existing attachment is kept and afterConnect is not run a second time.
    if (m_attachment)
        return;
    try {
        fb::Status st;
        Firebird::IXpbBuilder *dpb = fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        struct Dispose {
            Firebird::IXpbBuilder *b;
            ~Dispose() { b->dispose(); }
        } disposeDpb{dpb};
        dpb->insertString(&st, isc_dpb_user_name, cp1252::encode(m_user).constData());
        if (!m_password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, cp1252::encode(m_password).constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        Firebird::IProvider *provider = fb::master()->getDispatcher();
        struct Release {
            Firebird::IProvider *p;
            ~Release() { p->release(); }
        } releaseProvider{provider};
        const QByteArray name = QFile::encodeName(m_databaseName);
        m_attachment = provider->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st),
                                                dpb->getBuffer(&st));
    } catch (const Firebird::FbException &e) {
        // fail always throws, so afterConnect runs only after a successful attach.
        fail(fb::toError(e));
    }
    if (afterConnect)
        afterConnect();
}

bool Connection::overNetwork()
{
    if (!m_attachment)
        return false;
    // The answer is cached per attachment pointer. A later attachment has a different pointer, or
    // closeAttachment cleared m_networkAsked, so the server is asked again.
    if (m_networkAsked != m_attachment) {
        m_networkAsked = m_attachment;
        try {
            // onError must not hear this probe; any failure is handled below.
            QuietErrors quiet(*this);
            m_overNetwork = !Statement::scalar(*this, QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') "
                                                                     "FROM RDB$DATABASE"),
                                               {}, m_read.get())
                                 .isNull();
        } catch (const std::exception &) {
            m_overNetwork = false;  // a server that does not say is taken as near
        }
    }
    return m_overNetwork;
}

void Connection::disconnect()
{
    if (auto failure = closeAttachment())
        fail(*failure);
}

std::optional<Error> Connection::closeAttachment()
{
    if (!m_attachment)
        return std::nullopt;
    m_networkAsked = nullptr;  // the next attachment may be to another place
    std::optional<Error> failure;
    const auto keep = [&](std::optional<Error> e) {
        // Only the first failure is reported, and lost-connection errors are never reported, so a
        // dropped server still ends disconnected quietly.
        if (e && !failure && !fb::isLostConnection(e->code()))
            failure = std::move(e);
    };
    // Statement handles go first, before the transactions they ran in are ended.
    for (Statement *s : std::as_const(m_statements))
        s->dropHandles();
    // Units of work their owners left open are not half-committed by going away.
    for (Transaction *t : std::as_const(m_transactions))
        if (t != m_default.get())
            keep(t->tryEnd(false));
    // The default transaction is committed (true), while explicit ones above are rolled back
    // (false).
    keep(m_default->tryEnd(true));
    try {
        fb::Status st;
        m_attachment->detach(&st);
        m_attachment = nullptr;  // a successful detach releases the interface
    } catch (const Firebird::FbException &e) {
        keep(fb::toError(e));
    }
    // Whatever the server said, this connection is closed now: let go of the rest.
    for (Transaction *t : std::as_const(m_transactions))
        t->detach();
    // A failed detach leaves the interface held, so it is released here.
    if (m_attachment)
        m_attachment->release();
    m_attachment = nullptr;
    return failure;
}

void Connection::fail(const Error &error)
{
    // onError may clear raise; then core::Abort is thrown instead of the error.
    bool raise = true;
    if (onError)
        onError(error, raise);
    if (raise)
        throw error;
    throw core::Abort();
}

} // namespace db
