#pragma once
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QString>
#include <QThread>

#include <utility>

namespace data {

// Rows every instance of every program of the suite writes to (counters, a count's line
// that two workstations count into): a clash with another instance is tried again.
constexpr int kTentativasEmConflito = 50;

inline bool emConflito(const db::Error &e)
{
    return e.code() == db::isc::deadlock || e.code() == db::isc::lock_conflict
           || e.code() == db::isc::update_conflict || e.code() == db::isc::unique_key_violation
           || e.code() == db::isc::no_dup;
}

// Holds the counter row of a table for the unit of work in progress (made when missing): a
// program that seeds the same rows at the same moment waits for this one's unit to end,
// meets a conflict, and then finds what this one seeded.
inline void segurarContador(db::Connection &conn, const QString &tabela)
{
    db::Statement up(conn);
    up.prepare(QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = ID_CODIGO WHERE TX_TABELA = :TABELA"));
    up.setParam(QStringLiteral("TABELA"), tabela);
    up.execute();
    if (up.rowsAffected() == 0)
        db::Statement::exec(conn, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:TABELA, 0)"),
                            {{QStringLiteral("TABELA"), tabela}});
}

// Runs one step of work in a short transaction of its own, committed before it returns,
// whatever unit of work is in progress on the connection: what the step writes is never
// undone with the unit, and holds nothing of it until the unit ends. Conflicts with other
// instances are retried quietly, as semConflito does.
template <typename Work>
auto semConflitoAParte(db::Connection &conn, Work work) -> decltype(work(std::declval<db::Transaction &>()))
{
    for (int attempt = 1;; ++attempt) {
        try {
            // The handler is back in place before any failure reaches it.
            const db::QuietErrors quiet(conn);
            db::Transaction tr(conn, db::Transaction::Isolation::ReadCommitted, true);
            tr.start();
            auto result = work(tr);
            tr.commit();
            return result;
        } catch (const db::Error &e) {
            if (!emConflito(e) || attempt >= kTentativasEmConflito)
                conn.fail(e);
            QThread::msleep(5 * attempt);
        }
    }
}

// Runs one step of work in a transaction of its own, committed before it returns; inside a
// unit of work the step is part of the unit instead (it commits or rolls back with it), and a
// conflict undoes only the step, back to the savepoint of that name, before it is tried
// again. Conflicts with other instances are retried quietly; any other failure, or a conflict
// that outlasts the attempts, reaches the connection's error handler as every database error
// does.
template <typename Work>
auto semConflito(db::Connection &conn, const QString &savepoint, Work work) -> decltype(work(std::declval<db::Transaction &>()))
{
    if (db::Transaction *unit = conn.workTransaction()) {
        for (int attempt = 1;; ++attempt) {
            db::Statement::exec(conn, QStringLiteral("SAVEPOINT ") + savepoint, {}, unit);
            try {
                const db::QuietErrors quiet(conn);
                auto result = work(*unit);
                db::Statement::exec(conn, QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY"), {}, unit);
                return result;
            } catch (const db::Error &e) {
                // Any other failure fails the unit, which is undone whole.
                if (!emConflito(e) || attempt >= kTentativasEmConflito)
                    conn.fail(e);
                db::Statement::exec(conn, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint, {}, unit);
                QThread::msleep(5 * attempt);
            }
        }
    }
    return semConflitoAParte(conn, work);
}
} // namespace data
