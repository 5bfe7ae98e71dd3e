#include "db/ChangeMarks.h"

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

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
    // What the trigger <TABLE>_MK of a table marks, as its text says.
    struct Columns {
        QSet<QString> all;       // the table's columns
        QSet<QString> compared;  // those the trigger marks when an update changes them
        bool rows = false;       // it marks the rows added and deleted
    };
    QHash<QString, Columns> columns;
};

WatchedTables &watchedOf(Connection &connection)
{
    auto *cache = connection.findChild<WatchedTables *>(WatchedTables::name(), Qt::FindDirectChildrenOnly);
    if (!cache)
        cache = new WatchedTables(connection);
    if (cache->database != connection.databaseName()) {
        cache->database = connection.databaseName();
        cache->watched.clear();
        cache->columns.clear();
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

// Runs text, whose %1 takes the list of tables, for tables; returns the statement to fetch from.
Statement &runForTables(Statement &statement, const QString &text, const QStringList &tables)
{
    statement.prepare(text.arg(inList(int(tables.size()))));
    for (int i = 0; i < tables.size(); ++i)
        statement.setParam(QStringLiteral("T%1").arg(i), tables[i]);
    statement.execute();
    return statement;
}

// Those of tables not asked of the database yet.
template <typename Answers>
QStringList unaskedOf(const Answers &answers, const QStringList &tables)
{
    QStringList unasked;
    for (const QString &table : tables)
        if (!answers.contains(table))
            unasked << table;
    return unasked;
}

// The tables' mark triggers of a suffix (%1) that are active, after insert, update and delete
// (type 114), with their text; %2 takes the list of tables.
QString markTriggers()
{
    return QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS"
                          " WHERE RDB$RELATION_NAME IN (%2)"
                          " AND RDB$TRIGGER_NAME = TRIM(RDB$RELATION_NAME) || '%1'"
                          " AND RDB$TRIGGER_TYPE = 114 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0");
}

// Asks the database which of tables carry the mark trigger (active, after insert, update
// and delete: type 114), and keeps the answers.
void askWatched(Transaction &transaction, WatchedTables &cache, const QStringList &tables)
{
    const QStringList unasked = unaskedOf(cache.watched, tables);
    if (unasked.isEmpty())
        return;
    Statement statement(transaction.connection(), &transaction);
    runForTables(statement, markTriggers().arg(QStringLiteral("_MC"), QStringLiteral("%1")), unasked);
    for (const QString &table : unasked)
        cache.watched.insert(table, false);
    while (statement.fetch())
        cache.watched.insert(statement.value(0).toString(), true);
}

// Asks the database the columns of tables and what their triggers <TABLE>_MK mark, and keeps
// the answers. A column counts as marked only where the trigger's text holds the very line
// that marks it, as schema/160-pmq-marcas-colunas.sql makes it.
void askColumns(Transaction &transaction, WatchedTables &cache, const QStringList &tables)
{
    const QStringList unasked = unaskedOf(cache.columns, tables);
    if (unasked.isEmpty())
        return;
    Connection &connection = transaction.connection();
    for (const QString &table : unasked)
        cache.columns.insert(table, {});
    {
        Statement statement(connection, &transaction);
        runForTables(statement,
                     QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS"
                                    " WHERE RDB$RELATION_NAME IN (%1)"),
                     unasked);
        while (statement.fetch())
            cache.columns[statement.value(0).toString()].all.insert(statement.value(1).toString());
    }
    Statement statement(connection, &transaction);
    runForTables(statement, markTriggers().arg(QStringLiteral("_MK"), QStringLiteral("%1")), unasked);
    while (statement.fetch()) {
        const QString table = statement.value(0).toString();
        const QString source = statement.value(1).toString();
        WatchedTables::Columns &marked = cache.columns[table];
        // The list is kept for the table, and holds '*' for rows added and deleted.
        const bool kept = source.contains(QStringLiteral("WHERE TX_TABELA = '%1' AND ID_TRANSACAO = CURRENT_TRANSACTION INTO :FEITAS;").arg(table))
                          && source.contains(QStringLiteral("EXECUTE PROCEDURE PMQ_MARCAR_COLUNAS('%1', L);").arg(table));
        marked.rows = kept && source.contains(QStringLiteral("IF (NOT UPDATING) THEN L = ',*,';"));
        for (const QString &column : std::as_const(marked.all))
            if (kept && source.contains(QStringLiteral("IF (OLD.%1 IS DISTINCT FROM NEW.%1) THEN L = L || '%1,';").arg(column)))
                marked.compared.insert(column);
    }
}

// What a mark of table is made of for a reading whose counts depend on columns: its rows and
// those of columns that are its own, where its trigger marks them all; else the whole table.
QStringList markItems(const WatchedTables::Columns &marked, const QString &table, const std::optional<QStringList> &columns)
{
    if (!columns || !marked.rows)
        return {table};
    QStringList items{table + QStringLiteral(".*")};
    for (const QString &column : *columns) {
        if (!marked.all.contains(column))
            continue;
        if (!marked.compared.contains(column))
            return {table};
        items << table + QLatin1Char('.') + column;
    }
    return items;
}

} // namespace

ChangeMark readChangeMark(Transaction &transaction, const QStringList &tables, const std::optional<QStringList> &columns)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    QStringList names;
    for (const QString &table : tables) {
        const QString name = table.trimmed().toUpper();
        if (!plainName.match(name).hasMatch() || name.size() > 31)
            return {};
        if (!names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return {};

    Connection &connection = transaction.connection();
    WatchedTables &cache = watchedOf(connection);
    askWatched(transaction, cache, names);
    for (const QString &table : names)
        if (!cache.watched.value(table))
            return {};
    if (columns)
        askColumns(transaction, cache, names);

    // What each table is marked by: the whole table, or its rows and some columns.
    QStringList wholeTables;
    QList<std::pair<QString, QStringList>> byColumns;  // a table, its items' columns
    ChangeMark mark;
    for (const QString &table : names) {
        const QStringList items = columns ? markItems(cache.columns.value(table), table, columns) : QStringList{table};
        mark.tables << items;
        if (items.size() == 1 && items.first() == table) {
            wholeTables << table;
        } else {
            QStringList itemColumns;
            for (const QString &item : items)
                itemColumns << item.mid(table.size() + 1);
            byColumns.append({table, itemColumns});
        }
    }
    std::sort(mark.tables.begin(), mark.tables.end());

    // One statement: the transaction's isolation (a row of its own, there even when no table
    // has a mark row yet), the sums with the number of rows behind each, and the columns'
    // rows of each transaction not compacted yet, with their lists.
    const QString noList = QStringLiteral("CAST(NULL AS VARCHAR(16000))");
    QString text = QStringLiteral("SELECT CAST(NULL AS VARCHAR(63)), CAST(0 AS DOUBLE PRECISION), 0,"
                                  " CAST(RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') AS VARCHAR(20)), %1 FROM RDB$DATABASE")
                       .arg(noList);
    if (!wholeTables.isEmpty())
        text += QStringLiteral(" UNION ALL"
                               " SELECT TX_TABELA, SUM(NR_PESO), COUNT(*), CAST(NULL AS VARCHAR(20)), %2 FROM PMQ_MARCAS"
                               " WHERE TX_TABELA IN (%1) GROUP BY TX_TABELA")
                    .arg(inList(int(wholeTables.size())), noList);
    QVariantMap params;
    for (int i = 0; i < wholeTables.size(); ++i)
        params.insert(QStringLiteral("T%1").arg(i), wholeTables[i]);
    QHash<QString, QStringList> columnsOf;  // of each table marked by columns
    if (!byColumns.isEmpty()) {
        QStringList conditions, tableNames;
        for (int i = 0; i < byColumns.size(); ++i) {
            QStringList names;
            for (int j = 0; j < byColumns[i].second.size(); ++j) {
                names << QStringLiteral(":U%1C%2").arg(i).arg(j);
                params.insert(QStringLiteral("U%1C%2").arg(i).arg(j), byColumns[i].second[j]);
            }
            conditions << QStringLiteral("(TX_TABELA = :U%1 AND TX_COLUNA IN (%2))").arg(i).arg(names.join(QStringLiteral(", ")));
            tableNames << QStringLiteral(":U%1").arg(i);
            params.insert(QStringLiteral("U%1").arg(i), byColumns[i].first);
            columnsOf.insert(byColumns[i].first, byColumns[i].second);
        }
        text += QStringLiteral(" UNION ALL"
                               " SELECT TX_TABELA || '.' || TX_COLUNA, SUM(NR_PESO), COUNT(*), CAST(NULL AS VARCHAR(20)), %2"
                               " FROM PMQ_MARCAS_COLUNAS WHERE %1 GROUP BY TX_TABELA, TX_COLUNA"
                               " UNION ALL"
                               " SELECT TX_TABELA, CAST(0 AS DOUBLE PRECISION), 0, CAST(NULL AS VARCHAR(20)), TX_COLUNAS"
                               " FROM PMQ_MARCAS_ESCRITAS WHERE TX_TABELA IN (%3)")
                    .arg(conditions.join(QStringLiteral(" OR ")), noList, tableNames.join(QStringLiteral(", ")));
    }
    Statement &statement = connection.kept(text, &transaction);
    // The kept statement must not go on naming the caller's transaction once this returns.
    struct Release {
        Statement &statement;
        ~Release() { statement.setTransaction(nullptr); }
    } release{statement};
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        statement.setParam(it.key(), it.value());
    statement.execute();
    QString isolation;
    QHash<QString, double> writers;
    QHash<QString, int> writes;  // a table's rows of transactions not compacted yet
    QStringList crowded;
    while (statement.fetch()) {
        if (statement.value(0).isNull()) {
            isolation = statement.value(3).toString().trimmed();
            continue;
        }
        const QString item = statement.value(0).toString();
        if (!statement.value(4).isNull()) {
            // One transaction's marks of the table: one writer more of each column it holds.
            const QString list = statement.value(4).toString();
            for (const QString &column : columnsOf.value(item))
                if (list.contains(QLatin1Char(',') + column + QLatin1Char(',')))
                    writers[item + QLatin1Char('.') + column] += 1;
            if (++writes[item] == kMarkRowsKept + 1)
                crowded << item + QStringLiteral(".,");
            continue;
        }
        writers[item] += statement.value(1).toDouble();
        if (statement.value(2).toInt() > kMarkRowsKept)
            crowded << item;
    }
    if (isolation != QLatin1String("SNAPSHOT") && isolation != QLatin1String("CONSISTENCY"))
        return {};
    for (const QString &item : std::as_const(mark.tables))
        mark.writers << writers.value(item, 0.0);
    mark.valid = true;

    for (const QString &item : crowded) {
        const qsizetype dot = item.indexOf(QLatin1Char('.'));
        if (dot < 0)
            compactChangeMark(connection, item);
        else if (item.mid(dot + 1) == QLatin1String(","))
            compactColumnWrites(connection, item.left(dot));
        else
            compactColumnMark(connection, item.left(dot), item.mid(dot + 1));
    }
    return mark;
}

namespace {

// Runs the compaction block with its parameters in a short no-wait transaction of its own.
bool compactRows(Connection &connection, const QString &block, const QVariantMap &params)
{
    // A clash here is no one's business but this reading's: the next one compacts again.
    const QuietErrors quiet(connection);
    try {
        // No wait: a compaction that meets another one's deletions gives up at once. Its
        // snapshot sees only the rows of writers that committed before it began, the rows it
        // deletes, so it never meets a writer's row that is still being written.
        Transaction work(connection, Transaction::Isolation::Concurrency, false);
        work.start();
        Statement::exec(connection, block, params, &work);
        work.commit();
        return true;
    } catch (const Error &) {
        return false;
    }
}

} // namespace

bool compactChangeMark(Connection &connection, const QString &table)
{
    // One pass: each row seen is summed and deleted; their sum goes back as one row of this
    // transaction's own.
    return compactRows(connection,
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
                       {{QStringLiteral("T"), table.toUpper()}});
}

bool compactColumnMark(Connection &connection, const QString &table, const QString &column)
{
    return compactRows(connection,
                       QStringLiteral("EXECUTE BLOCK (T VARCHAR(31) = :T, K VARCHAR(31) = :K) AS"
                                      " DECLARE S DOUBLE PRECISION = 0; DECLARE N INTEGER = 0; DECLARE P DOUBLE PRECISION;"
                                      " BEGIN"
                                      "  FOR SELECT NR_PESO FROM PMQ_MARCAS_COLUNAS WHERE TX_TABELA = :T AND TX_COLUNA = :K"
                                      "   INTO :P AS CURSOR C DO"
                                      "  BEGIN"
                                      "   S = S + P; N = N + 1;"
                                      "   DELETE FROM PMQ_MARCAS_COLUNAS WHERE CURRENT OF C;"
                                      "  END"
                                      "  IF (N > 0) THEN"
                                      "   INSERT INTO PMQ_MARCAS_COLUNAS (TX_TABELA, TX_COLUNA, ID_TRANSACAO, NR_PESO)"
                                      "   VALUES (:T, :K, CURRENT_TRANSACTION, :S);"
                                      " END"),
                       {{QStringLiteral("T"), table.toUpper()}, {QStringLiteral("K"), column.toUpper()}});
}

bool compactColumnWrites(Connection &connection, const QString &table)
{
    // Each row seen is deleted, and each column of its list counts one writer more in a row
    // of this transaction's own.
    return compactRows(connection,
                       QStringLiteral("EXECUTE BLOCK (T VARCHAR(31) = :T) AS"
                                      " DECLARE L VARCHAR(16000); DECLARE C VARCHAR(40); DECLARE I INTEGER; DECLARE J INTEGER;"
                                      " BEGIN"
                                      "  FOR SELECT TX_COLUNAS FROM PMQ_MARCAS_ESCRITAS WHERE TX_TABELA = :T INTO :L AS CURSOR R DO"
                                      "  BEGIN"
                                      "   I = 1;"
                                      "   WHILE (I < CHAR_LENGTH(L)) DO"
                                      "   BEGIN"
                                      "    J = POSITION(',', L, I + 1);"
                                      "    C = SUBSTRING(L FROM I + 1 FOR J - I - 1);"
                                      "    UPDATE OR INSERT INTO PMQ_MARCAS_COLUNAS (TX_TABELA, TX_COLUNA, ID_TRANSACAO, NR_PESO)"
                                      "    VALUES (:T, :C, CURRENT_TRANSACTION, 1 + COALESCE((SELECT NR_PESO FROM PMQ_MARCAS_COLUNAS"
                                      "     WHERE TX_TABELA = :T AND TX_COLUNA = :C AND ID_TRANSACAO = CURRENT_TRANSACTION), 0))"
                                      "    MATCHING (TX_TABELA, TX_COLUNA, ID_TRANSACAO);"
                                      "    I = J;"
                                      "   END"
                                      "   DELETE FROM PMQ_MARCAS_ESCRITAS WHERE CURRENT OF R;"
                                      "  END"
                                      " END"),
                       {{QStringLiteral("T"), table.toUpper()}});
}

} // namespace db
