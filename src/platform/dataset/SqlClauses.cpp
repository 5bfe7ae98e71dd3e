#include "dataset/SqlClauses.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace ds::sql {

namespace {

struct Word {
    qsizetype start;
    qsizetype end;
    QString upper;
};

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The position after the comment that starts at i ("--" to the end of its line, or "/* */");
// i itself when no comment starts there.
qsizetype afterComment(const QString &t, qsizetype i)
{
    const qsizetype n = t.size();
    if (i + 1 >= n)
        return i;
    if (t.at(i) == u'-' && t.at(i + 1) == u'-') {
        const qsizetype end = t.indexOf(u'\n', i);
        return end < 0 ? n : end;
    }
    if (t.at(i) == u'/' && t.at(i + 1) == u'*') {
        const qsizetype close = t.indexOf(QStringLiteral("*/"), i + 2);
        return close < 0 ? n : close + 2;
    }
    return i;
}

// The position after the quoted text that starts at i (a doubled quote inside stays inside).
qsizetype afterQuoted(const QString &t, qsizetype i)
{
    const QChar quote = t.at(i);
    const qsizetype n = t.size();
    for (++i; i < n; ++i)
        if (t.at(i) == quote) {
            if (i + 1 < n && t.at(i + 1) == quote)
                ++i;
            else
                return i + 1;
        }
    return n;
}

// The words of the outer query, in order.
QList<Word> outerWords(const QString &t)
{
    QList<Word> words;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
        const QChar c = t.at(i);
        if (c == u'\'' || c == u'"') {
            i = afterQuoted(t, i);
        } else if (const qsizetype after = afterComment(t, i); after != i) {
            i = after;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < n && wordChar(t.at(i)))
                ++i;
            if (depth == 0)
                words << Word{start, i, t.mid(start, i - start).toUpper()};
        } else {
            ++i;
        }
    }
    return words;
}

struct Clause {
    qsizetype orderStart = -1;  // "ORDER" of the outer ORDER BY
    qsizetype tailStart = -1;   // ROWS / FOR UPDATE / WITH LOCK after it
    bool limited = false;       // FIRST, SKIP or ROWS pick rows by the order
};

Clause readClauses(const QString &text)
{
    const QList<Word> words = outerWords(text);
    Clause c;
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words[i].upper;
        // (NULLS FIRST places rows in the order, it picks none)
        const bool nullsPlaced = i > 0 && words[i - 1].upper == QLatin1String("NULLS");
        if ((w == QLatin1String("FIRST") && !nullsPlaced) || w == QLatin1String("SKIP") || w == QLatin1String("ROWS")
            || w == QLatin1String("FETCH") || w == QLatin1String("OFFSET"))
            c.limited = true;
        if (w == QLatin1String("ORDER") && i + 1 < words.size() && words[i + 1].upper == QLatin1String("BY")) {
            c.orderStart = words[i].start;
            c.tailStart = -1;
        }
        const bool tail = w == QLatin1String("ROWS") || w == QLatin1String("OFFSET") || w == QLatin1String("FETCH")
                          || (w == QLatin1String("FOR") && i + 1 < words.size() && words[i + 1].upper == QLatin1String("UPDATE"))
                          || (w == QLatin1String("WITH") && i + 1 < words.size() && words[i + 1].upper == QLatin1String("LOCK"));
        if (tail && c.tailStart < 0)
            c.tailStart = words[i].start;
    }
    return c;
}

// The end of the statement proper: trailing blanks and a closing ";" are not part of it.
qsizetype bodyEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == u';'))
        --end;
    return end;
}

} // namespace

QString withOrderBy(const QString &text, const QString &order)
{
    const Clause c = readClauses(text);
    const qsizetype end = bodyEnd(text);
    const qsizetype tail = c.tailStart >= 0 && (c.orderStart < 0 || c.tailStart > c.orderStart) ? c.tailStart : end;
    const qsizetype cut = c.orderStart >= 0 ? c.orderStart : tail;
    QString head = text.left(cut);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    QString out = head;
    if (!order.trimmed().isEmpty())
        out += QStringLiteral("\nORDER BY ") + order.trimmed();
    if (tail < end)
        out += QLatin1Char('\n') + text.mid(tail, end - tail);
    return out;
}

QString forCounting(const QString &text)
{
    const Clause c = readClauses(text);
    if (c.limited || c.orderStart < 0)
        return text;
    return withOrderBy(text, QString());
}

namespace {

// Where the outer WHERE of a "SELECT * FROM TABLE" text starts and where its condition ends
// (the outer ORDER BY or the end); -1 for a text of another shape.
struct StarText {
    QString table;
    qsizetype where = -1;
    qsizetype conditionEnd = -1;
};

StarText readStarText(const QString &text)
{
    static const QRegularExpression head(QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z][A-Za-z0-9_$]*)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch() || text.contains(QLatin1String("--")) || text.contains(QLatin1String("/*")))
        return {};
    const QList<Word> words = outerWords(text);
    // SELECT, FROM, the table; then nothing but WHERE and the ORDER BY.
    if (words.size() < 3)
        return {};
    StarText star;
    star.table = m.captured(1).toUpper();
    star.conditionEnd = bodyEnd(text);
    const Clause c = readClauses(text);
    if (c.limited || (c.tailStart >= 0 && (c.orderStart < 0 || c.tailStart > c.orderStart)))
        return {};
    if (c.orderStart >= 0)
        star.conditionEnd = c.orderStart;
    for (int i = 3; i < words.size() && words[i].start < star.conditionEnd; ++i) {
        if (i == 3 && words[i].upper == QLatin1String("WHERE")) {
            star.where = words[i].start;
            continue;
        }
        if (star.where < 0)
            return {};  // an alias, a join ...
        static const QStringList notCondition{QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
                                              QStringLiteral("PLAN"), QStringLiteral("JOIN")};
        if (notCondition.contains(words[i].upper))
            return {};
    }
    // A comma after the table (another table) shows as text between it and WHERE.
    const qsizetype afterTable = m.capturedEnd(1);
    const qsizetype next = star.where >= 0 ? star.where : star.conditionEnd;
    if (!text.mid(afterTable, next - afterTable).trimmed().isEmpty())
        return {};
    return star;
}

} // namespace

QString starTable(const QString &text) { return readStarText(text).table; }

QString withCondition(const QString &text, const QString &condition)
{
    const StarText star = readStarText(text);
    if (star.table.isEmpty())
        return {};
    const qsizetype end = bodyEnd(text);
    const QString rest = star.conditionEnd < end ? QLatin1Char('\n') + text.mid(star.conditionEnd, end - star.conditionEnd) : QString();
    if (star.where < 0)
        return text.left(star.conditionEnd).trimmed() + QStringLiteral("\nWHERE ") + condition + rest;
    const QString own = text.mid(star.where + 5, star.conditionEnd - star.where - 5).trimmed();
    return text.left(star.where).trimmed() + QStringLiteral("\nWHERE ") + condition + QStringLiteral(" AND (") + own
           + QLatin1Char(')') + rest;
}

namespace {

// The items of the text's outer ORDER BY, split at the commas of the outer level; false when
// there is none, or when rows are picked by the order (FIRST, SKIP, ROWS) or locked.
bool orderItems(const QString &text, QStringList &items)
{
    const Clause c = readClauses(text);
    if (c.limited || c.orderStart < 0)
        return false;
    if (c.tailStart > c.orderStart)
        return false;  // FOR UPDATE, WITH LOCK: not a list to read from its end
    const qsizetype stop = bodyEnd(text);
    const QList<Word> words = outerWords(text);
    qsizetype from = -1;
    for (int i = 0; i + 1 < words.size(); ++i)
        if (words[i].start == c.orderStart) {
            from = words[i + 1].end;
            break;
        }
    if (from < 0)
        return false;
    int depth = 0;
    qsizetype itemStart = from;
    for (qsizetype i = from; i < stop; ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\'' || ch == u'"') {
            for (++i; i < stop && text.at(i) != ch; ++i) {
            }
        } else if (ch == u'(') {
            ++depth;
        } else if (ch == u')') {
            --depth;
        } else if (ch == u',' && depth == 0) {
            items << text.mid(itemStart, i - itemStart).trimmed();
            itemStart = i + 1;
        }
    }
    items << text.mid(itemStart, stop - itemStart).trimmed();
    return true;
}

} // namespace

QString ascendingColumn(const QString &text)
{
    QStringList items;
    if (!orderItems(text, items) || items.size() != 1)
        return {};
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z][A-Za-z0-9_$]*)(\\s+(ASC|ASCENDING))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = plain.match(items.first());
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QList<OrderColumn> orderColumns(const QString &text)
{
    QStringList items;
    if (!orderItems(text, items))
        return {};
    static const QRegularExpression named(QStringLiteral("^(?:([A-Za-z][A-Za-z0-9_$]*)\\s*\\.\\s*)?([A-Za-z][A-Za-z0-9_$]*)"
                                                         "(?:\\s+(ASC|ASCENDING|DESC|DESCENDING))?(?:\\s+NULLS\\s+(FIRST|LAST))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<OrderColumn> columns;
    for (const QString &item : std::as_const(items)) {
        const QRegularExpressionMatch m = named.match(item);
        if (!m.hasMatch())
            return {};
        OrderColumn c;
        c.qualifier = m.captured(1).toUpper();
        c.column = m.captured(2).toUpper();
        c.descending = m.captured(3).toUpper().startsWith(QLatin1String("DESC"));
        const QString nulls = m.captured(4).toUpper();
        c.nullsFirst = nulls.isEmpty() ? !c.descending : nulls == QLatin1String("FIRST");
        columns << c;
    }
    return columns;
}

QString reversedOrder(const QString &text)
{
    QStringList items;
    if (!orderItems(text, items))
        return {};
    QStringList reversed;
    for (const QString &item : std::as_const(items)) {
        if (item.isEmpty() || item.contains(QLatin1String("--")) || item.contains(QLatin1String("/*")))
            return {};
        const QList<Word> own = outerWords(item);
        if (own.isEmpty())
            return {};
        for (const Word &w : own)
            if (w.upper == QLatin1String("NULLS"))
                return {};
        const Word &last = own.last();
        const bool descending = last.upper == QLatin1String("DESC") || last.upper == QLatin1String("DESCENDING");
        const bool ascending = last.upper == QLatin1String("ASC") || last.upper == QLatin1String("ASCENDING");
        const QString expression = descending || ascending ? item.left(last.start).trimmed() : item;
        if (expression.isEmpty())
            return {};
        reversed << expression + (descending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    return withOrderBy(text, reversed.join(QStringLiteral(", ")));
}

namespace {

struct Token {
    qsizetype start;
    qsizetype end;
    QString upper;  // a word in upper case; else the character ("'" for a whole literal)
    int depth;
    bool word;
};

// Every token of a text, at every depth of parentheses; false for a text with comments or
// quoted names, which are not read here.
bool readTokens(const QString &t, QList<Token> &tokens)
{
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
        const QChar c = t.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'"' || (c == u'-' && i + 1 < n && t.at(i + 1) == u'-') || (c == u'/' && i + 1 < n && t.at(i + 1) == u'*')) {
            return false;
        } else if (c == u'\'') {
            const qsizetype start = i;
            i = afterQuoted(t, i);
            tokens << Token{start, i, QStringLiteral("'"), depth, false};
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < n && wordChar(t.at(i)))
                ++i;
            tokens << Token{start, i, t.mid(start, i - start).toUpper(), depth, true};
        } else {
            if (c == u')')
                --depth;
            tokens << Token{i, i + 1, QString(c), depth, false};
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return depth == 0;
}

// A join of the outer FROM: its tokens [begin, end), its JOIN word, and, for a LEFT JOIN of
// a table matched on its whole key, the name its columns are read by (its alias, else its table).
struct Join {
    int begin = 0;
    int end = 0;
    int joinWord = 0;
    QString lookupName;
    QString lookupTable;
};

bool isWord(const QList<Token> &tk, int i, const char *word)
{
    return i >= 0 && i < tk.size() && tk[i].word && tk[i].upper == QLatin1String(word);
}

bool isSymbol(const QList<Token> &tk, int i, char symbol)
{
    return i >= 0 && i < tk.size() && !tk[i].word && tk[i].upper == QLatin1Char(symbol);
}

// Whether the ON condition [on, end) is a conjunction holding "name.KEY = other.COLUMN" for
// every column of the key: at most one row of the table then matches each row joined to it.
bool matchesWholeKey(const QList<Token> &tk, int on, int end, const QString &name, const QStringList &key)
{
    if (key.isEmpty())
        return false;
    for (int i = on; i < end; ++i)
        if (tk[i].depth != 0 || isWord(tk, i, "OR") || isWord(tk, i, "NOT"))
            return false;
    QStringList covered;
    for (int i = on + 1; i + 7 <= end; ++i) {
        const bool conjunct = (isWord(tk, i - 1, "ON") || isWord(tk, i - 1, "AND")) && (i + 7 == end || isWord(tk, i + 7, "AND"));
        if (!conjunct || !tk[i].word || !isSymbol(tk, i + 1, '.') || !tk[i + 2].word || !isSymbol(tk, i + 3, '=')
            || !tk[i + 4].word || !isSymbol(tk, i + 5, '.') || !tk[i + 6].word)
            continue;
        const bool ownOnLeft = tk[i].upper == name, ownOnRight = tk[i + 4].upper == name;
        if (ownOnLeft != ownOnRight)
            covered << (ownOnLeft ? tk[i + 2].upper : tk[i + 6].upper);
    }
    for (const QString &column : key)
        if (!covered.contains(column))
            return false;
    return true;
}

// "FROM ..." of the text without its order and the lookups countWithoutLookups leaves out
// (their tables added to lookupTables, when given); empty where it leaves none out.
QString fromWithoutLookups(const QString &text, const std::function<QStringList(const QString &)> &primaryKey,
                           QStringList *lookupTables)
{
    QList<Token> tk;
    if (!readTokens(text, tk) || !isWord(tk, 0, "SELECT"))
        return {};
    static const QStringList notPlain{QStringLiteral("DISTINCT"), QStringLiteral("FIRST"), QStringLiteral("SKIP"),
                                      QStringLiteral("OVER"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
                                      QStringLiteral("PLAN"), QStringLiteral("UNION"), QStringLiteral("ROWS"),
                                      QStringLiteral("OFFSET"), QStringLiteral("FETCH"), QStringLiteral("FOR"),
                                      QStringLiteral("WITH")};
    static const QStringList aggregates{QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("LIST")};
    // The outer FROM runs to WHERE or ORDER BY; what follows ORDER BY is left out.
    int from = -1, fromEnd = -1, order = -1;
    for (int i = 1; i < tk.size() && order < 0; ++i) {
        if (tk[i].depth != 0)
            continue;
        if (tk[i].word && (notPlain.contains(tk[i].upper) || (from < 0 && aggregates.contains(tk[i].upper) && isSymbol(tk, i + 1, '('))))
            return {};
        if (from < 0) {
            if (isWord(tk, i, "FROM"))
                from = i;
        } else if (fromEnd < 0 && isSymbol(tk, i, ',')) {
            return {};  // tables joined by commas
        } else if (fromEnd < 0 && isWord(tk, i, "WHERE")) {
            fromEnd = i;
        } else if (isWord(tk, i, "ORDER") && isWord(tk, i + 1, "BY")) {
            order = i;
        }
    }
    for (int i = order + 1; order >= 0 && i < tk.size(); ++i)
        if (tk[i].depth == 0 && tk[i].word && notPlain.contains(tk[i].upper))
            return {};
    int bodyStop = order >= 0 ? order : int(tk.size());
    while (bodyStop > 0 && isSymbol(tk, bodyStop - 1, ';'))
        --bodyStop;
    if (from < 0 || from + 1 >= bodyStop)
        return {};
    if (fromEnd < 0)
        fromEnd = bodyStop;

    static const QStringList joinKinds{QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"),
                                       QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("CROSS"),
                                       QStringLiteral("NATURAL")};
    QList<Join> joins;
    for (int i = from + 1; i < fromEnd; ++i) {
        if (tk[i].depth != 0 || !isWord(tk, i, "JOIN"))
            continue;
        Join j;
        j.begin = j.joinWord = i;
        while (j.begin - 1 > from && tk[j.begin - 1].word && joinKinds.contains(tk[j.begin - 1].upper))
            --j.begin;
        if (!joins.isEmpty())
            joins.last().end = j.begin;
        j.end = fromEnd;
        joins << j;
    }
    for (Join &j : joins) {
        if (!isWord(tk, j.begin, "LEFT"))
            continue;
        // LEFT [OUTER] JOIN TABLE [[AS] ALIAS] ON ...
        const int table = j.joinWord + 1;
        if (table >= j.end || !tk[table].word || isSymbol(tk, table + 1, '(') || isSymbol(tk, table + 1, '.'))
            continue;
        int on = table + 1;
        if (isWord(tk, on, "AS"))
            ++on;
        QString name = tk[table].upper;
        if (on < j.end && tk[on].word && !isWord(tk, on, "ON"))
            name = tk[on++].upper;
        if (isWord(tk, on, "ON") && matchesWholeKey(tk, on, j.end, name, primaryKey(tk[table].upper))) {
            j.lookupName = name;
            j.lookupTable = tk[table].upper;
        }
    }

    // A lookup is left out while nothing but the select list and the joins left out name it;
    // leaving one out may free another that only it named.
    QVector<bool> out(joins.size(), false);
    const auto namedElsewhere = [&](int k) {
        for (int i = from; i < bodyStop; ++i) {
            if (!tk[i].word || tk[i].upper != joins[k].lookupName)
                continue;
            bool inLeftOut = false;
            for (int m = 0; m < joins.size() && !inLeftOut; ++m)
                inLeftOut = (m == k || out[m]) && i >= joins[m].begin && i < joins[m].end;
            if (!inLeftOut)
                return true;
        }
        return false;
    };
    bool leftOut = false;
    for (bool changed = true; changed;) {
        changed = false;
        for (int k = int(joins.size()) - 1; k >= 0; --k)
            if (!out[k] && !joins[k].lookupName.isEmpty() && !namedElsewhere(k))
                out[k] = changed = leftOut = true;
    }
    if (!leftOut)
        return {};

    QString kept = QStringLiteral("FROM");
    qsizetype copied = tk[from].end;
    for (int k = 0; k < joins.size(); ++k) {
        if (!out[k])
            continue;
        if (lookupTables && !lookupTables->contains(joins[k].lookupTable))
            *lookupTables << joins[k].lookupTable;
        kept += text.mid(copied, tk[joins[k].begin].start - copied);
        copied = joins[k].end < tk.size() ? tk[joins[k].end].start : text.size();
    }
    const qsizetype stop = bodyStop < tk.size() ? tk[bodyStop].start : tk.last().end;
    if (stop > copied)
        kept += text.mid(copied, stop - copied);
    return kept.trimmed();
}

} // namespace

QString countWithoutLookups(const QString &text, const std::function<QStringList(const QString &)> &primaryKey,
                            QStringList *lookupTables)
{
    const QString from = fromWithoutLookups(text, primaryKey, lookupTables);
    return from.isEmpty() ? QString() : QStringLiteral("SELECT COUNT(*) ") + from;
}

QString rowsWithoutLookups(const QString &text, const std::function<QStringList(const QString &)> &primaryKey,
                           QStringList *lookupTables)
{
    const QString from = fromWithoutLookups(text, primaryKey, lookupTables);
    return from.isEmpty() ? QString() : QStringLiteral("SELECT * ") + from;
}

} // namespace ds::sql

namespace ds::sql {

namespace {

// One piece of a statement's text for tablesRead: a word (name or keyword, upper case), a
// parenthesis, a comma, or anything else (literals, parameters, operators, dots).
struct ReadToken {
    enum Kind { Word, Open, Close, Comma, Other } kind;
    QString text;
};

// The tokens of text; false when it holds what tablesRead does not read (a quoted name).
bool tokens(const QString &t, QList<ReadToken> &out)
{
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'"') {
            return false;
        } else if (c == u'\'') {
            i = afterQuoted(t, i);
            out << ReadToken{ReadToken::Other, QString()};
        } else if (const qsizetype after = afterComment(t, i); after != i) {
            i = after;
        } else if (c == u':' && i + 1 < n && wordChar(t.at(i + 1))) {
            for (++i; i < n && wordChar(t.at(i));)
                ++i;
            out << ReadToken{ReadToken::Other, QString()};  // a parameter: a value
        } else if (wordChar(c)) {
            const qsizetype start = i;
            while (i < n && wordChar(t.at(i)))
                ++i;
            // A number is a value, not a name.
            out << ReadToken{c.isDigit() ? ReadToken::Other : ReadToken::Word, t.mid(start, i - start).toUpper()};
        } else {
            out << ReadToken{c == u'(' ? ReadToken::Open : c == u')' ? ReadToken::Close : c == u',' ? ReadToken::Comma : ReadToken::Other, QString(c)};
            ++i;
        }
    }
    return true;
}

// Words a parenthesis may follow without naming a routine of the database: keywords, the
// server's own functions, type names of CAST. Anything else before a parenthesis may be a
// selectable procedure or a function of the database, which reads tables of its own.
const QSet<QString> &beforeParenthesis()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w :
             {"SELECT", "FROM", "JOIN", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "SINGULAR", "ANY", "SOME", "ALL", "ON",
              "AS", "USING", "HAVING", "BY", "THEN", "ELSE", "WHEN", "CASE", "BETWEEN", "LIKE", "CONTAINING", "STARTING", "WITH",
              "IS", "DISTINCT", "UNION", "FIRST", "SKIP", "ROWS", "TO", "ESCAPE", "SIMILAR", "OVER", "PARTITION", "ORDER",
              "FILTER", "PLAN",
              // functions of the server
              "ABS", "ACOS", "ASCII_CHAR", "ASCII_VAL", "ASIN", "ATAN", "ATAN2", "AVG", "BIN_AND", "BIN_NOT", "BIN_OR",
              "BIN_SHL", "BIN_SHR", "BIN_XOR", "BIT_LENGTH", "CAST", "CEIL", "CEILING", "CHAR_LENGTH", "CHARACTER_LENGTH",
              "CHAR_TO_UUID", "COALESCE", "COS", "COSH", "COT", "COUNT", "DATEADD", "DATEDIFF", "DECODE", "DENSE_RANK", "EXP",
              "EXTRACT", "FIRST_VALUE", "FLOOR", "GEN_ID", "GEN_UUID", "HASH", "IIF", "LAG", "LAST_VALUE", "LEAD", "LEFT", "LIST",
              "LN", "LOG", "LOG10", "LOWER", "LPAD", "MAX", "MAXVALUE", "MIN", "MINVALUE", "MOD", "NTH_VALUE", "NULLIF",
              "OCTET_LENGTH", "OVERLAY", "PI", "POSITION", "POWER", "RAND", "RANK", "RDB$GET_CONTEXT", "REPLACE", "REVERSE",
              "RIGHT", "ROUND", "ROW_NUMBER", "RPAD", "SIGN", "SIN", "SINH", "SQRT", "SUBSTRING", "SUM", "TAN", "TANH", "TRIM",
              "TRUNC", "UPPER", "UUID_TO_CHAR",
              // types
              "CHAR", "CHARACTER", "VARCHAR", "VARYING", "NUMERIC", "DECIMAL", "FLOAT", "NCHAR"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Words that end the table list of a FROM, or are never a table's name.
const QSet<QString> &notTable()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w : {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "PLAN", "ROWS", "FOR", "WITH", "FETCH", "OFFSET",
                              "SELECT", "FROM", "JOIN", "LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL", "ON",
                              "USING", "AS", "LATERAL", "WINDOW"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

} // namespace

QStringList tablesRead(const QString &selectSql)
{
    QList<ReadToken> ts;
    if (!tokens(selectSql, ts))
        return {};
    while (!ts.isEmpty() && ts.back().kind == ReadToken::Other && ts.back().text == QLatin1String(";"))
        ts.removeLast();
    if (ts.isEmpty() || ts.first().kind != ReadToken::Word || ts.first().text != QLatin1String("SELECT"))
        return {};

    // One level per parenthesis: whether it is a query of its own (a subquery, a derived
    // table), and where its FROM list stands. A FROM inside any other parenthesis is a
    // function's (EXTRACT, SUBSTRING, TRIM ...).
    struct Level {
        bool query = false;
        bool inFrom = false;       // between FROM and the end of its tables
        bool expectTable = false;  // a table (or a derived table) comes next
    };
    QList<Level> levels{Level{true}};
    QSet<QString> tables;
    for (qsizetype i = 0; i < ts.size(); ++i) {
        const ReadToken &tk = ts[i];
        Level &level = levels.last();
        const bool parenthesisNext = i + 1 < ts.size() && ts[i + 1].kind == ReadToken::Open;
        switch (tk.kind) {
        case ReadToken::Open: {
            const bool query = i + 1 < ts.size() && ts[i + 1].kind == ReadToken::Word && ts[i + 1].text == QLatin1String("SELECT");
            if (level.expectTable && !query)
                return {};  // a parenthesis of joins: not read here
            level.expectTable = false;
            levels << Level{query};
            break;
        }
        case ReadToken::Close:
            levels.removeLast();
            if (levels.isEmpty())
                return {};
            break;
        case ReadToken::Comma:
            if (level.query && level.inFrom)
                level.expectTable = true;
            break;
        case ReadToken::Other:
            if (level.expectTable)
                return {};
            break;
        case ReadToken::Word: {
            const QString &w = tk.text;
            if (parenthesisNext && !beforeParenthesis().contains(w))
                return {};  // a procedure or a function of the database
            if (!level.query)
                break;
            if (level.expectTable) {
                if (notTable().contains(w) || parenthesisNext)
                    return {};
                tables.insert(w);
                level.expectTable = false;
                break;
            }
            const bool distinctFrom = i > 0 && ts[i - 1].kind == ReadToken::Word && ts[i - 1].text == QLatin1String("DISTINCT");
            if (w == QLatin1String("FROM") && !distinctFrom) {
                level.inFrom = true;
                level.expectTable = true;
            } else if (w == QLatin1String("JOIN")) {
                level.inFrom = true;
                level.expectTable = true;
            } else if (w == QLatin1String("SELECT")) {
                level.inFrom = false;
            } else if (w == QLatin1String("PLAN")) {
                // The plan names tables already read, in parentheses of its own: passed over.
                level.inFrom = false;
                qsizetype j = i + 1;
                while (j < ts.size() && ts[j].kind == ReadToken::Word)
                    ++j;
                if (j >= ts.size() || ts[j].kind != ReadToken::Open)
                    return {};
                int depth = 0;
                for (; j < ts.size(); ++j) {
                    depth += ts[j].kind == ReadToken::Open ? 1 : ts[j].kind == ReadToken::Close ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                if (j >= ts.size())
                    return {};
                i = j;
            } else if (notTable().contains(w) && w != QLatin1String("AS") && w != QLatin1String("ON")
                       && w != QLatin1String("USING") && w != QLatin1String("LEFT") && w != QLatin1String("RIGHT")
                       && w != QLatin1String("FULL") && w != QLatin1String("INNER") && w != QLatin1String("OUTER")
                       && w != QLatin1String("CROSS") && w != QLatin1String("NATURAL")) {
                level.inFrom = false;
            }
            break;
        }
        }
    }
    if (levels.size() != 1 || levels.last().expectTable || tables.isEmpty())
        return {};
    QStringList out(tables.begin(), tables.end());
    out.sort();
    return out;
}

std::optional<QStringList> columnsCounted(const QString &selectSql)
{
    QList<ReadToken> ts;
    if (!tokens(selectSql, ts))
        return std::nullopt;
    while (!ts.isEmpty() && ts.back().kind == ReadToken::Other && ts.back().text == QLatin1String(";"))
        ts.removeLast();
    if (ts.isEmpty() || ts.first().kind != ReadToken::Word || ts.first().text != QLatin1String("SELECT"))
        return std::nullopt;
    static const QSet<QString> shapeWords{QStringLiteral("GROUP"), QStringLiteral("HAVING"), QStringLiteral("UNION"),
                                          QStringLiteral("FIRST"), QStringLiteral("SKIP"),   QStringLiteral("ROWS"),
                                          QStringLiteral("FETCH"), QStringLiteral("OFFSET"), QStringLiteral("OVER"),
                                          QStringLiteral("WINDOW")};
    const auto isWord = [&](qsizetype i, const char *w) {
        return i >= 0 && i < ts.size() && ts[i].kind == ReadToken::Word && ts[i].text == QLatin1String(w);
    };
    for (qsizetype i = 0; i < ts.size(); ++i) {
        if (ts[i].kind != ReadToken::Word)
            continue;
        if (shapeWords.contains(ts[i].text))
            return std::nullopt;
        if (ts[i].text == QLatin1String("DISTINCT") && !isWord(i - 1, "IS"))
            return std::nullopt;
        // ORDER BY 2: an item by its number.
        if (ts[i].text == QLatin1String("BY") && isWord(i - 1, "ORDER")) {
            int depth = 0;
            for (qsizetype j = i + 1; j < ts.size(); ++j) {
                const bool itemStart = depth == 0 && (j == i + 1 || ts[j - 1].kind == ReadToken::Comma);
                if (itemStart && ts[j].kind == ReadToken::Other && !ts[j].text.isEmpty() && ts[j].text.at(0).isDigit())
                    return std::nullopt;
                depth += ts[j].kind == ReadToken::Open ? 1 : ts[j].kind == ReadToken::Close ? -1 : 0;
            }
        }
    }

    // The outer column list: from the SELECT to its FROM, split at its own commas.
    qsizetype from = -1;
    int depth = 0;
    QList<QList<ReadToken>> items{{}};
    for (qsizetype i = 1; i < ts.size(); ++i) {
        const ReadToken &tk = ts[i];
        if (depth == 0 && tk.kind == ReadToken::Word && tk.text == QLatin1String("FROM") && !isWord(i - 1, "DISTINCT")) {
            from = i;
            break;
        }
        depth += tk.kind == ReadToken::Open ? 1 : tk.kind == ReadToken::Close ? -1 : 0;
        if (depth == 0 && tk.kind == ReadToken::Comma)
            items.append(QList<ReadToken>());
        else
            items.last() << tk;
    }
    if (from < 0)
        return std::nullopt;

    const auto isDot = [](const ReadToken &t) { return t.kind == ReadToken::Other && t.text == QLatin1String("."); };
    const auto isStar = [](const ReadToken &t) { return t.kind == ReadToken::Other && t.text == QLatin1String("*"); };
    QSet<QString> names;
    for (const QList<ReadToken> &item : std::as_const(items)) {
        // A star, a table's star, or a column by name, maybe qualified, maybe named as itself.
        QList<ReadToken> rest = item;
        if (rest.size() == 1 && isStar(rest[0]))
            continue;
        if (rest.size() == 3 && rest[0].kind == ReadToken::Word && isDot(rest[1]) && isStar(rest[2]))
            continue;
        if (rest.size() >= 3 && rest[0].kind == ReadToken::Word && isDot(rest[1]))
            rest = rest.mid(2);
        QString alias;
        if (rest.size() == 3 && rest[1].kind == ReadToken::Word && rest[1].text == QLatin1String("AS") && rest[2].kind == ReadToken::Word)
            alias = rest[2].text;
        else if (rest.size() == 2 && rest[1].kind == ReadToken::Word)
            alias = rest[1].text;
        const bool plain = !rest.isEmpty() && rest[0].kind == ReadToken::Word
                           && (rest.size() == 1 || (!alias.isEmpty() && alias == rest[0].text));
        if (plain)
            continue;
        for (const ReadToken &t : item)
            if (t.kind == ReadToken::Word)
                names.insert(t.text);
    }
    for (qsizetype i = from; i < ts.size(); ++i)
        if (ts[i].kind == ReadToken::Word)
            names.insert(ts[i].text);
    QStringList out(names.begin(), names.end());
    out.sort();
    return out;
}

} // namespace ds::sql
