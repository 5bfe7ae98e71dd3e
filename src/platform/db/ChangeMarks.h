#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {

class Transaction;

// What a snapshot knows of the writes to some tables: for each, how many transactions that
// wrote it had committed when the snapshot began (the table's rows in PMQ_MARCAS, kept by
// its trigger <TABLE>_MC; see schema/150-pmq-marcas.sql). Two marks of the same tables read
// in two snapshots are equal exactly when no transaction writing any of them committed
// between the two: what was counted in the first still holds in the second.
//
// A mark may also be of some columns of a table (schema/160-pmq-marcas-colunas.sql): then it
// counts the transactions that added or deleted the table's rows ("TABLE.*") and, apart, those
// that changed each column ("TABLE.COLUMN"), so that writes to other columns leave it equal.
struct ChangeMark {
    QStringList tables;       // what it is of: "TABLE", "TABLE.*", "TABLE.COLUMN"; upper case, sorted, each once
    QList<double> writers;    // beside each: its committed writers (exact integers)
    bool valid = false;

    // Read in a snapshot, of tables that all carry the mark.
    bool known() const { return valid; }
    // Both known, of the same tables, and no writer between them. A mark not known equals
    // none, not even itself: nothing is ever proven unchanged by it.
    bool operator==(const ChangeMark &other) const
    {
        return valid && other.valid && tables == other.tables && writers == other.writers;
    }
};

// Reads the mark of tables in transaction, in one statement. Not known when tables is empty,
// when any of them carries no mark (a view, a table of another program, a database the
// program's schema files did not reach yet; which tables carry it is asked once per
// connection and database), or when transaction is not a snapshot (read committed: each
// statement sees other commits, so a mark proves nothing of the counts beside it).
// Where a table has gathered more than kMarkRowsKept rows, they are compacted to one in a
// short transaction of its own that no writer waits on (one that clashes with another
// compaction gives up quietly). Database errors of the reading go through the connection.
//
// With columns (the names a reading's counts depend on, of any of the tables: see
// ds::sql::columnsCounted), a table whose column marks cover each of those names that is one
// of its columns is marked by its rows and those columns only; any other table (its trigger
// <TABLE>_MK missing, or leaving out one of them: a blob, a computed column, a column added
// after it was made) by its whole mark, as without columns.
ChangeMark readChangeMark(Transaction &transaction, const QStringList &tables,
                          const std::optional<QStringList> &columns = std::nullopt);

// How many mark rows a table may gather before a reading of its mark compacts them.
inline constexpr int kMarkRowsKept = 64;

// Compacts the mark rows of table now: the rows its snapshot sees become one row with their
// summed weight, in a short no-wait transaction of its own; false when it gave up on a clash
// or any other failure. For the readings above and for tests.
bool compactChangeMark(class Connection &connection, const QString &table);
// The same for the weights of one column of table ("*" for its rows coming and going).
bool compactColumnMark(class Connection &connection, const QString &table, const QString &column);
// Moves the rows of table's columns' marks, one per transaction, into weights per column, in
// the same way (schema/160-pmq-marcas-colunas.sql).
bool compactColumnWrites(class Connection &connection, const QString &table);

} // namespace db
