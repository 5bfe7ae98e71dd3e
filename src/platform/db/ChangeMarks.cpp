#include "db/ChangeMarks.h"

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace db {
namespace {

// Which tables of the connection's database carry the mark, as asked of it: the triggers
// change only with the schema files, which the program applies at its start.
class WatchedTables : public QObject {
public:
    explicit WatchedTables(Connection &connection) : QObject(&connection) { setObjectName(name()); }
    static QString name() { return QStringLiteral("db::WatchedTables"); }

    QString database;
    QHash<QString, bool> watched;
};

WatchedTables &watchedOf(Connection &connection)
{
    auto *cache = connection.findChild<WatchedTables *>(WatchedTables::name(), Qt::FindDirectChildrenOnly);
    if (!cache)
        cache = new WatchedTables(connection);
    if (cache->database != connection.databaseName()) {
        cache->database = connection.databaseName();
        cache->watched.clear();
    }
    return *cache;
}

QString inList(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral(":T%1").arg(i);
    return names.join(QStringLiteral(", "));
}

void bindTables(Statement &statement, const QStringList &tables)
{
    for (int i = 0; i < tables.size(); ++i)
        statement.setParam(QStringLiteral("T%1").arg(i), tables[i]);
}

// Asks the database which of tables carry the mark trigger (active, after insert, update
// and delete: type 114), and keeps the answers.
void askWatched(Transaction &transaction, WatchedTables &cache, const QStringList &tables)
{
    QStringList unasked;
    for (const QString &table : tables)
        if (!cache.watched.contains(table))
            unasked << table;
    if (unasked.isEmpty())
        return;
    Connection &connection = transaction.connection();
    Statement statement(connection, &transaction);
    statement.prepare(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS"
                                     " WHERE RDB$RELATION_NAME IN (%1)"
                                     " AND RDB$TRIGGER_NAME = TRIM(RDB$RELATION_NAME) || '_MC'"
                                     " AND RDB$TRIGGER_TYPE = 114 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0")
                          .arg(inList(int(unasked.size()))));
    bindTables(statement, unasked);
    statement.execute();
    for (const QString &table : unasked)
        cache.watched.insert(table, false);
    while (statement.fetch())
        cache.watched.insert(statement.value(0).toString(), true);
}

} // namespace

ChangeMark readChangeMark(Transaction &transaction, const QStringList &tables)
{
    ChangeMark mark;
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    for (const QString &table : tables) {
        const QString name = table.trimmed().toUpper();
        if (!plainName.match(name).hasMatch() || name.size() > 31)
            return {};
        if (!mark.tables.contains(name))
            mark.tables << name;
    }
    if (mark.tables.isEmpty())
        return {};
    std::sort(mark.tables.begin(), mark.tables.end());

    Connection &connection = transaction.connection();
    WatchedTables &cache = watchedOf(connection);
    askWatched(transaction, cache, mark.tables);
    for (const QString &table : mark.tables)
        if (!cache.watched.value(table))
            return {};

    // One statement: the transaction's isolation (a row of its own, there even when no table
    // has a mark row yet) and the tables' sums with the number of rows behind each.
    Statement &statement = connection.kept(
        QStringLiteral("SELECT CAST(NULL AS VARCHAR(31)), CAST(0 AS DOUBLE PRECISION), 0,"
                       " CAST(RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') AS VARCHAR(20)) FROM RDB$DATABASE"
                       " UNION ALL"
                       " SELECT TX_TABELA, SUM(NR_PESO), COUNT(*), CAST(NULL AS VARCHAR(20)) FROM PMQ_MARCAS"
                       " WHERE TX_TABELA IN (%1) GROUP BY TX_TABELA")
            .arg(inList(int(mark.tables.size()))),
        &transaction);
    // The kept statement must not go on naming the caller's transaction once this returns.
    struct Release {
        Statement &statement;
        ~Release() { statement.setTransaction(nullptr); }
    } release{statement};
    bindTables(statement, mark.tables);
    statement.execute();
    QString isolation;
    QHash<QString, double> writers;
    QStringList crowded;
    while (statement.fetch()) {
        if (statement.value(0).isNull()) {
            isolation = statement.value(3).toString().trimmed();
            continue;
        }
        const QString table = statement.value(0).toString();
        writers.insert(table, statement.value(1).toDouble());
        if (statement.value(2).toInt() > kMarkRowsKept)
            crowded << table;
    }
    if (isolation != QLatin1String("SNAPSHOT") && isolation != QLatin1String("CONSISTENCY"))
        return {};
    for (const QString &table : mark.tables)
        mark.writers << writers.value(table, 0.0);
    mark.valid = true;

    for (const QString &table : crowded)
        compactChangeMark(connection, table);
    return mark;
}

bool compactChangeMark(Connection &connection, const QString &table)
{
    // A clash here is no one's business but this reading's: the next one compacts again.
    const QuietErrors quiet(connection);
    try {
        // No wait: a compaction that meets another one's deletions gives up at once. Its
        // snapshot sees only the rows of writers that committed before it began, the rows it
        // deletes, so it never meets a writer's row that is still being written.
        Transaction work(connection, Transaction::Isolation::Concurrency, false);
        work.start();
        Statement::exec(connection,
                        // One pass: each row seen is summed and deleted; their sum goes back
                        // as one row of this transaction's own.
                        QStringLiteral("EXECUTE BLOCK (T VARCHAR(31) = :T) AS"
                                       " DECLARE S DOUBLE PRECISION = 0; DECLARE N INTEGER = 0; DECLARE P DOUBLE PRECISION;"
                                       " BEGIN"
                                       "  FOR SELECT NR_PESO FROM PMQ_MARCAS WHERE TX_TABELA = :T INTO :P AS CURSOR C DO"
                                       "  BEGIN"
                                       "   S = S + P; N = N + 1;"
                                       "   DELETE FROM PMQ_MARCAS WHERE CURRENT OF C;"
                                       "  END"
                                       "  IF (N > 0) THEN"
                                       "   INSERT INTO PMQ_MARCAS (TX_TABELA, ID_TRANSACAO, NR_PESO) VALUES (:T, CURRENT_TRANSACTION, :S);"
                                       " END"),
                        {{QStringLiteral("T"), table.toUpper()}}, &work);
        work.commit();
        return true;
    } catch (const Error &) {
        return false;
    }
}

} // namespace db
