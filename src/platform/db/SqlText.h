#pragma once
#include <QString>
#include <QStringList>

// Reading SQL text the way the server does, for the parts we handle ourselves
// (named parameters, splitting scripts into statements).
namespace db::sqltext {

// When a quoted text ('...', "...") or a comment (-- to the line end, /* */)
// starts at pos, the position just after it (the text's end when unclosed);
// otherwise pos itself.
qsizetype skipQuotedOrComment(const QString &sql, qsizetype pos);

// The text with its comments removed (quoted texts kept as they are).
QString withoutComments(const QString &sql);

// True for a statement that defines or runs a PSQL body (procedures, triggers,
// functions, packages, EXECUTE BLOCK): its :NAME are variables of the body,
// not parameters of ours.
bool isPsqlBody(const QString &sql);

// The text with each :NAME (letters, digits, _ and $; any case) replaced by '?',
// and in names the upper-cased name of each '?' in order. Left alone: names in
// quotes or comments, a run of colons ("::") and the variables of a PSQL body;
// an EXECUTE BLOCK's own parameter list ("EXECUTE BLOCK (X INTEGER = :X) AS ...")
// takes parameters of ours.
QString replaceNamedParams(const QString &sql, QStringList *names);

} // namespace db::sqltext
