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

} // namespace

QString replaceNamedParams(const QString &sql, QStringList *names)
{
    names->clear();
    if (isPsqlBody(sql))
        return sql;
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype skipped = skipQuotedOrComment(sql, i);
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
        if (j < sql.size() && sql.at(j) == u':') {
            while (j < sql.size() && sql.at(j) == u':')
                ++j;
        } else {
            while (j < sql.size() && isNameChar(sql.at(j)))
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
    return out;
}

} // namespace db::sqltext
