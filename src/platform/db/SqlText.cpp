#include "db/SqlText.h"

#include <QRegularExpression>

namespace db::sqltext {

qsizetype skipQuotedOrComment(const QString &sql, qsizetype pos)
{
    const qsizetype n = sql.size();
    if (pos >= n)
        return pos;
    const QChar c = sql.at(pos);
    if (c == u'\'' || c == u'"') {
        // A doubled quote inside reads as the end of one text and the start of
        // the next, which is just as good for skipping.
        const qsizetype end = sql.indexOf(c, pos + 1);
        return end < 0 ? n : end + 1;
    }
    if (c == u'-' && pos + 1 < n && sql.at(pos + 1) == u'-') {
        const qsizetype end = sql.indexOf(u'\n', pos + 2);
        return end < 0 ? n : end + 1;
    }
    if (c == u'/' && pos + 1 < n && sql.at(pos + 1) == u'*') {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), pos + 2);
        return end < 0 ? n : end + 2;
    }
    return pos;
}

QString withoutComments(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype next = skipQuotedOrComment(sql, i);
        if (next == i) {
            out += sql.at(i++);
        } else {
            const QChar c = sql.at(i);
            out += (c == u'\'' || c == u'"') ? sql.mid(i, next - i) : QStringLiteral(" ");
            i = next;
        }
    }
    return out;
}

bool isPsqlBody(const QString &sql)
{
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*(?:(?:CREATE\s+OR\s+ALTER|RECREATE|CREATE|ALTER)\s+)"
                       R"((?:PROCEDURE|TRIGGER|FUNCTION|PACKAGE)\b|EXECUTE\s+BLOCK\b))"),
        QRegularExpression::CaseInsensitiveOption);
    return head.match(withoutComments(sql)).hasMatch();
}

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The parameter list of an EXECUTE BLOCK ("EXECUTE BLOCK (X INTEGER = :X, ...)"): where its
// parenthesis opens and closes; {-1, -1} for a text with none.
std::pair<qsizetype, qsizetype> executeBlockParams(const QString &sql)
{
    static const QRegularExpression head(QStringLiteral(R"(^\s*EXECUTE\s+BLOCK\s*\()"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Comments are blanked, not removed, so that positions stay those of the text.
    QString blanked = sql;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype next = skipQuotedOrComment(sql, i);
        if (next == i) {
            ++i;
            continue;
        }
        if (sql.at(i) != u'\'' && sql.at(i) != u'"')
            for (qsizetype j = i; j < next; ++j)
                blanked[j] = u' ';
        i = next;
    }
    const QRegularExpressionMatch m = head.match(blanked);
    if (!m.hasMatch())
        return {-1, -1};
    const qsizetype open = m.capturedEnd() - 1;
    int depth = 0;
    for (qsizetype i = open; i < sql.size();) {
        const qsizetype next = skipQuotedOrComment(sql, i);
        if (next != i) {
            i = next;
            continue;
        }
        if (sql.at(i) == u'(')
            ++depth;
        else if (sql.at(i) == u')' && --depth == 0)
            return {open, i};
        ++i;
    }
    return {-1, -1};
}

// The :NAME of sql[from, to) replaced by '?' (see replaceNamedParams), appended to out.
void replaceIn(const QString &sql, qsizetype from, qsizetype to, QString &out, QStringList *names)
{
    for (qsizetype i = from; i < to;) {
        const qsizetype skipped = qMin(skipQuotedOrComment(sql, i), to);
        if (skipped != i) {
            out += QStringView(sql).mid(i, skipped - i);
            i = skipped;
            continue;
        }
        if (sql.at(i) != u':') {
            out += sql.at(i++);
            continue;
        }
        qsizetype j = i + 1;
        if (j < to && sql.at(j) == u':') {
            while (j < to && sql.at(j) == u':')
                ++j;
        } else {
            while (j < to && isNameChar(sql.at(j)))
                ++j;
            if (j > i + 1) {
                *names << sql.mid(i + 1, j - i - 1).toUpper();
                out += u'?';
                i = j;
                continue;
            }
        }
        out += QStringView(sql).mid(i, j - i);
        i = j;
    }
}

} // namespace

QString replaceNamedParams(const QString &sql, QStringList *names)
{
    names->clear();
    QString out;
    out.reserve(sql.size());
    if (isPsqlBody(sql)) {
        // Only the parameters an EXECUTE BLOCK takes are ours; the body's are its variables.
        const auto [open, close] = executeBlockParams(sql);
        if (open < 0)
            return sql;
        out += QStringView(sql).left(open);
        replaceIn(sql, open, close, out, names);
        out += QStringView(sql).mid(close);
        return out;
    }
    replaceIn(sql, 0, sql.size(), out, names);
    return out;
}

} // namespace db::sqltext
