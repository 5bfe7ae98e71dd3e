#pragma once
#include <QtGlobal>

#include "db/Error.h"

#include <optional>

namespace Firebird { class ITransaction; }

namespace db {

class Connection;

// A Firebird transaction of one connection. An explicit one starts with its first
// statement (or start()); once committed or rolled back it stays ended until start()
// is called again: a statement run in it then throws std::logic_error instead of
// quietly opening a new unit of work. Destroying it while active rolls it back.
// The connection's default transaction is in auto-commit mode: it starts on demand
// and commits after every statement (keeping open cursors alive with a retaining
// commit); a statement that fails in it rolls it back (retaining, while cursors are
// open). The connection's read transaction starts on demand and is never ended by
// statements.
class Transaction {
public:
    enum class Isolation { ReadCommitted, Concurrency };
    enum class Access { ReadWrite, ReadOnly };

    explicit Transaction(Connection &connection, Isolation isolation = Isolation::ReadCommitted,
                         bool wait = false, Access access = Access::ReadWrite);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool active() const { return m_handle != nullptr; }
    Access access() const { return m_access; }

    // How long a waiting transaction waits for a locked row, in seconds; takes effect at
    // the next start.
    void setLockTimeout(int seconds) { m_lockTimeout = seconds; }

    bool autoCommit() const { return m_autoCommit; }
    void setAutoCommit(bool on) { m_autoCommit = on; }

    Connection &connection() const { return m_connection; }

private:
    friend class Connection;
    friend class Statement;
    // Starts the transaction when it may start on demand and returns its handle;
    // throws std::logic_error for an explicit one that was ended.
    Firebird::ITransaction *handle();
    // Starts again on every use, whatever ended it (the read transaction).
    void setStartsOnDemand(bool on) { m_startsOnDemand = on; }

    // Bookkeeping of the statements that run in it (for auto-commit).
    void cursorOpened() { ++m_openCursors; }
    void cursorClosed() { if (m_openCursors > 0) --m_openCursors; }
    void statementDone();
    // A statement failed in it: in auto-commit mode nothing of it may linger.
    void statementFailed(const Error &error);

    // Forgets the handle without touching the server (the attachment went away).
    void detach();
    // Ends the transaction routing nothing; returns the failure, if any. A failure
    // on a lost attachment forgets the handle; any other leaves it active.
    std::optional<Error> tryEnd(bool commit);
    // The handle is gone: so are the cursors that were open in it.
    void ended();

    Connection &m_connection;
    Isolation m_isolation;
    bool m_wait;
    int m_lockTimeout;
    Access m_access;
    bool m_autoCommit = false;
    bool m_startsOnDemand = false;
    bool m_ended = false;  // was started, then committed or rolled back
    int m_openCursors = 0;
    Firebird::ITransaction *m_handle = nullptr;
};

} // namespace db
