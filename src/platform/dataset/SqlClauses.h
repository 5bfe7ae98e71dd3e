#pragma once
#include <optional>
#include <QString>
#include <QStringList>

#include <functional>

namespace ds::sql {

// Reading the outer ORDER BY of a SELECT text: words inside quotes, comments and parentheses
// (subqueries, derived tables) are not the outer query's.

// The text with its outer ORDER BY replaced by "ORDER BY <order>" (added when it has none;
// an empty order removes it). A ROWS, FOR UPDATE or WITH LOCK tail stays after it.
QString withOrderBy(const QString &text, const QString &order);

// The text without its outer ORDER BY, for counting its rows; the text as it is when the
// order decides which rows come (FIRST, SKIP, ROWS).
QString forCounting(const QString &text);

// The text with every item of its outer ORDER BY read the other way (ASC and DESC swapped,
// which puts nulls at the other end as well), so that its first rows are the last ones of the
// text itself. Empty when that cannot be said from the text: no outer ORDER BY, a NULLS
// clause, or FIRST, SKIP or ROWS picking rows by the order.
QString reversedOrder(const QString &text);

// "SELECT COUNT(*) FROM ..." counting the text's rows without reading what a count does not
// need: its outer ORDER BY, and each LEFT JOIN of a table matched on its whole primary key
// (every row of the text stays, with one match or none) that nothing else in the text names
// but its select list. primaryKey gives a table's key columns in upper case (none for a view).
// Empty when no such join can be left out, or when the text is not a plain SELECT of joined
// tables (DISTINCT, aggregates, GROUP BY, UNION, FIRST, comments, quoted names ...).
// The tables of the joins left out are added to lookupTables, when given.
QString countWithoutLookups(const QString &text, const std::function<QStringList(const QString &)> &primaryKey,
                            QStringList *lookupTables = nullptr);

// The text's rows as "SELECT * FROM ..." without its order and the lookups countWithoutLookups
// leaves out (their tables added to lookupTables, when given): as many rows as the text has,
// each with the columns of the tables kept. Empty where countWithoutLookups is.
QString rowsWithoutLookups(const QString &text, const std::function<QStringList(const QString &)> &primaryKey,
                           QStringList *lookupTables = nullptr);

// The table of a text "SELECT * FROM TABLE [WHERE ...] [ORDER BY ...]" (the condition may
// hold subqueries), in upper case; empty for any other text.
QString starTable(const QString &text);
// Such a text with a condition of its rows added to its own (both must hold).
QString withCondition(const QString &text, const QString &condition);

// The column the text's rows are ordered by, in upper case, when its outer ORDER BY is that
// one column by name, ascending; empty otherwise.
QString ascendingColumn(const QString &text);

// Every table a SELECT text reads, in upper case, sorted, each once: those of its FROM lists and
// JOINs, of its derived tables and of the subqueries in its columns, conditions and orders.
// Empty when that cannot be told from the text: not a SELECT, a common table expression, a
// selectable procedure, a function the server does not have built in (it may read tables of
// its own), a quoted name. A view is listed as a table: its reader tells it by it carrying no
// change mark.
QStringList tablesRead(const QString &selectSql);

// The names a SELECT text's counts may depend on (its rows, the rows before a value of its
// order, its lowest and highest values), in upper case, sorted, each once: every name of the
// text but the columns it only shows (an item of its outer column list that is a column by
// name, with no alias or its own name as alias, or a star). Keywords and aliases come with
// them: a reader takes only the names that are columns of its tables. None when the rows may
// depend on what is shown or on how many there are (DISTINCT, GROUP BY, HAVING, UNION, FIRST,
// SKIP, ROWS, FETCH, OFFSET, window functions; an order by the item's number) or the text
// cannot be read (a quoted name, not a SELECT).
std::optional<QStringList> columnsCounted(const QString &selectSql);

// One item of a text's outer ORDER BY that is a column by name.
struct OrderColumn {
    QString qualifier;  // the table or alias named before it, in upper case; empty when none
    QString column;     // in upper case
    bool descending = false;
    bool nullsFirst = true;  // where the rows without a value come
};
// The items of the text's outer ORDER BY, when every one is a column by name, with its
// direction and where the rows without a value come: the server puts them first going up and
// last going down unless a NULLS FIRST or NULLS LAST says otherwise. Empty when there is no
// such order, when an item is anything else (an expression, a place, a collation), or when
// rows are picked by the order (FIRST, SKIP, ROWS).
QList<OrderColumn> orderColumns(const QString &text);

} // namespace ds::sql
