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

} // namespace ds::sql
