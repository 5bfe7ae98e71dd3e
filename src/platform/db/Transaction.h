#pragma once
#include <QtGlobal>

#include "db/Error.h"

#include <optional>

namespace Firebird { class ITransaction; }

namespace db {

class Connection;

// A Firebird transaction of one connection. An explicit one is started and ended
// by its owner; destroying it while active rolls it back. The connection's default
// transaction is in auto-commit mode: it starts on demand and commits after every
// statement (keeping open cursors alive with a retaining commit).
class Transaction {
public:
    enum class Isolation { ReadCommitted, Concurrency };

    explicit Transaction(Connection &connection, Isolation isolation = Isolation::ReadCommitted,
                         bool wait = false);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    bool active() const { return m_handle != nullptr; }

    bool autoCommit() const { return m_autoCommit; }
    void setAutoCommit(bool on) { m_autoCommit = on; }

    Connection &connection() const { return m_connection; }

private:
    friend class Connection;
    friend class Statement;
    // Starts the transaction when needed and returns its handle.
    Firebird::ITransaction *handle();

    // Bookkeeping of the statements that run in it (for auto-commit).
    void cursorOpened() { ++m_openCursors; }
    void cursorClosed() { if (m_openCursors > 0) --m_openCursors; }
    void statementDone();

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
    bool m_autoCommit = false;
    int m_openCursors = 0;
    Firebird::ITransaction *m_handle = nullptr;
};

} // namespace db
