#pragma once
// The snapshot and the reading of one statement of a query (internal to the query's own files).
#include "dataset/Query.h"

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QHash>
#include <functional>

namespace ds {

// A snapshot lists read in (see READING.md), and the counts taken in it.
struct Query::Snapshot {
    explicit Snapshot(db::Connection &connection)
        : transaction(connection, db::Transaction::Isolation::Concurrency, false, db::Transaction::Access::ReadOnly)
    {
        transaction.start();
    }
    db::Transaction transaction;
    QHash<QString, int> counts;  // by statement and parameters
    QHash<QString, db::ChangeMark> marks;  // by the tables they are of
};

// The rows of one of the query's statements, read a batch at a time.
//
// Towards a server, a cursor that has given a batch of rows has the next batch on its way
// at once, and the connection's next statement waits until that batch has come, wanted or
// not: 12-20 ms for wide rows on a loopback server, more than the rows read. A list shows
// its first rows and is mostly left there, so a reading that starts by asking for a few
// rows runs its statement limited to them and one more. Only a reading that goes on past
// them runs the whole statement, passing over the rows already given by their keys (both
// see the same snapshot, so the rows given are the first rows of the whole statement but
// for the order of rows of one value).
//
// The statement runs when its first rows are asked for. A reading whose transaction ended
// before it ran, or before it went on past its first rows, has no more rows, as a cursor
// closed with its transaction has none.
class Query::Reading {
public:
    Reading(Query &query, db::Statement &whole) : m_query(query), m_whole(whole) {}

    db::Statement &whole() const { return m_whole; }

    // A new reading of the statement, bound by bind; it runs when rows are first asked for.
    void start(const std::function<void(db::Statement &)> &bind)
    {
        close();
        bind(m_whole);
        if (db::Statement *limited = limitedStatement()) {
            limited->setTransaction(m_whole.transaction());
            bind(*limited);
        }
        m_phase = Unread;
        // A statement that may do more than read (a procedure's rows) runs when it is opened.
        if (!m_whole.isPlainSelect())
            run(m_whole, Whole);
    }

    // Up to count rows more; false when the rows ended.
    bool read(QList<Row> &rows, int count)
    {
        for (int n = 0; n < count;) {
            switch (m_phase) {
            case Unread:
                if (m_limited && count <= largestWindow && !(m_keys = m_query.keyFieldList()).isEmpty()) {
                    m_limited->setParam(QString::fromLatin1(limitName), count + 1);
                    m_window = count + 1;
                    m_limitedRows = 0;
                    run(*m_limited, Limited);
                } else {
                    run(m_whole, Whole);
                }
                break;
            case Limited:
                if (Row row; take(*m_limited, row)) {
                    ++m_limitedRows;
                    ++m_given[m_query.rowKey(row, m_keys)];
                    rows << std::move(row);
                    ++n;
                } else if (m_limitedRows < m_window) {
                    m_phase = Ended;  // every row came
                } else {
                    run(m_whole, Whole);
                }
                break;
            case Whole:
                if (Row row; take(m_whole, row)) {
                    if (!m_given.isEmpty() && passedOver(m_query.rowKey(row, m_keys)))
                        break;
                    rows << std::move(row);
                    ++n;
                } else {
                    m_phase = Ended;
                }
                break;
            case Ended:
                return false;
            }
        }
        return true;
    }

    void close()
    {
        if (m_query.m_connectionAlive) {
            m_whole.close();
            if (m_limited)
                m_limited->close();
        }
        m_phase = Ended;
        m_given.clear();
    }

    // The connection went first: the limited statement's handles went with it.
    void abandon() { (void)m_limited.release(); }

    // Readies the statement limited to the first rows, where there is one.
    void prepare() { limitedStatement(); }

private:
    enum Phase { Ended, Unread, Limited, Whole };
    static constexpr int largestWindow = 256;
    static constexpr const char *limitName = "LINHAS_DA_LEITURA";

    // The statement limited to its first rows, prepared once. None where nothing is gained:
    // rows read in this process come one at a time, and a server that sorts the rows reads
    // them all before the first, and would read them all again for the rest. None either
    // for a text that takes no limit (one of its own, a lock).
    db::Statement *limitedStatement()
    {
        if (m_limited || m_limitFailed)
            return m_limited.get();
        m_limitFailed = !m_whole.isPlainSelect() || !m_query.m_connection->overNetwork()
                        || m_whole.plan().contains(QLatin1String("SORT"), Qt::CaseInsensitive);
        if (m_limitFailed)
            return nullptr;
        try {
            db::QuietErrors quiet(*m_query.m_connection);
            auto st = std::make_unique<db::Statement>(*m_query.m_connection, m_whole.transaction());
            st->prepare(m_whole.sql() + QStringLiteral("\nROWS :") + QString::fromLatin1(limitName));
            st->setDeferBlobs(m_whole.deferBlobs());
            if (st->columns().size() != m_whole.columns().size())
                throw Error(QStringLiteral("columns"));
            m_limited = std::move(st);
        } catch (const std::exception &) {
            m_limitFailed = true;
        }
        return m_limited.get();
    }

    void run(db::Statement &st, Phase phase)
    {
        try {
            st.execute();
            m_phase = phase;
        } catch (const std::invalid_argument &) {
            throw;  // a value the server cannot be sent
        } catch (const std::logic_error &) {
            const db::Transaction *transaction = st.transaction();
            if (!transaction || transaction->active())
                throw;
            m_phase = Ended;  // its transaction ended
        }
    }

    // Whether a row of the whole statement is one the limited statement gave. A key given
    // several times (a join that repeats its table's rows) is passed over as many times.
    bool passedOver(const QString &key)
    {
        const auto it = m_given.find(key);
        if (it == m_given.end())
            return false;
        if (--*it == 0)
            m_given.erase(it);
        return true;
    }

    bool take(db::Statement &st, Row &row)
    {
        if (!st.fetch())
            return false;
        m_query.readRow(st, row);
        row.values.pack();
        return true;
    }

    Query &m_query;
    db::Statement &m_whole;
    std::unique_ptr<db::Statement> m_limited;
    bool m_limitFailed = false;
    Phase m_phase = Ended;
    QList<Field *> m_keys;
    QHash<QString, int> m_given;  // keys of the rows the limited statement gave, with their times
    int m_window = 0;
    int m_limitedRows = 0;
};

} // namespace ds
