#pragma once
#include <QString>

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

// The column the text's rows are ordered by, in upper case, when its outer ORDER BY is that
// one column by name, ascending; empty otherwise.
QString ascendingColumn(const QString &text);

// The table a text reads its rows from, when it reads one table alone: "SELECT *" or plain
// column names "FROM" one table, with at most a condition on the row's own values after it
// (no subquery, no value of the moment such as CURRENT_DATE) and an ORDER BY; empty for any
// other text (a join, DISTINCT, FIRST ...). In upper case.
QString singleTable(const QString &text);
// The same, where the text reads every row of the table, once each (no condition).
QString wholeTable(const QString &text);

} // namespace ds::sql
