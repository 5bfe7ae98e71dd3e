// How a query reads its rows: the statements that read from the start, from the end and
// around a value of the column the rows are ordered by, and those that count them, all in
// the snapshot of the current open (READING.md).
#include "dataset/Query.h"

#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "dataset/DatasetDetail.h"
#include "dataset/QueryReadingDetail.h"
#include "dataset/Interpolation.h"
#include "dataset/SqlClauses.h"
#include "dataset/UnitOfWork.h"

#include <QRegularExpression>

namespace ds {

using detail::bindable;

namespace {

// The rows before a value of the column (%2) the rows (%1) are ordered by: those below it and
// those without one, which come first.
const QString aroundCountText = QStringLiteral(
    "SELECT (SELECT COUNT(*) %1D.%2 < :PROCURADO_0) + (SELECT COUNT(*) %1D.%2 IS NULL) FROM RDB$DATABASE");
// The rows from one value (:PROCURADO_0) up to another, less those from the other up to the
// one: the rows between them, counted up or down as the server orders the two values.
const QString countBetweenText = QStringLiteral(
    "SELECT (SELECT COUNT(*) %1D.%2 >= :PROCURADO_0 AND D.%2 < :PROCURADO_1) "
    "- (SELECT COUNT(*) %1D.%2 >= :PROCURADO_1 AND D.%2 < :PROCURADO_0) FROM RDB$DATABASE");
// The rows from a value on (those without one come first).
const QString countFromText = QStringLiteral("SELECT (SELECT COUNT(*) %1D.%2 >= :PROCURADO_0) FROM RDB$DATABASE");
// The lowest value and the highest, each at an end of the column's index.
const QString valueEndsText = QStringLiteral(
    "SELECT (SELECT MIN(D.%2) %1D.%2 IS NOT NULL), (SELECT MAX(D.%2) %1D.%2 IS NOT NULL) FROM RDB$DATABASE");

// Runs a statement (its transaction and parameters set): the values of its first row, none
// when it gave no row.
QVariantList firstRowValues(db::Statement &st)
{
    st.close();
    st.execute();
    QVariantList values;
    if (st.fetch())
        for (int i = 0; i < st.columns().size(); ++i)
            values << st.value(i);
    st.close();
    return values;
}

// A column of the order with a row's value in it, for conditions over the text's rows ("D.").
struct ValueInOrder {
    QString column;
    bool descending;
    bool nullsFirst;
    QVariant value;
};

bool noValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A column's name as a condition over "D." can name it without quotes.
bool plainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return plain.match(name).hasMatch();
}

QString parameterFor(const QVariant &value, QVariantMap &params)
{
    const QString name = QStringLiteral("ORDEM_%1").arg(params.size());
    params.insert(name, bindable(value));
    return QLatin1Char(':') + name;
}

// The rows with the same value in the column (none: those without one).
QString sameValue(const ValueInOrder &c, QVariantMap &params)
{
    if (noValue(c.value))
        return QStringLiteral("D.%1 IS NULL").arg(c.column);
    return QStringLiteral("D.%1 = %2").arg(c.column, parameterFor(c.value, params));
}

// The rows that come after the value in the column's order; empty where none can.
QString comesAfter(const ValueInOrder &c, QVariantMap &params)
{
    if (noValue(c.value))
        return c.nullsFirst ? QStringLiteral("D.%1 IS NOT NULL").arg(c.column) : QString();
    const QString beyond = QStringLiteral("D.%1 %2 %3").arg(c.column, c.descending ? QStringLiteral("<") : QStringLiteral(">"),
                                                             parameterFor(c.value, params));
    return c.nullsFirst ? beyond : QStringLiteral("(%1 OR D.%2 IS NULL)").arg(beyond, c.column);
}

// The rows after the values in the order of the columns, each breaking the ties of those
// before it; empty where none can.
QString comesAfterAll(const QList<ValueInOrder> &columns, QVariantMap &params)
{
    QStringList after, same;
    for (const ValueInOrder &c : columns) {
        const QString beyond = comesAfter(c, params);
        if (!beyond.isEmpty())
            after << (same.isEmpty() ? beyond : QStringLiteral("(%1 AND %2)").arg(same.join(QStringLiteral(" AND ")), beyond));
        same << sameValue(c, params);
    }
    return after.isEmpty() ? QString() : QStringLiteral("(%1)").arg(after.join(QStringLiteral(" OR ")));
}

// Whether a text names the table by the qualifier: the table itself, or an alias given it.
bool namesTable(const QString &text, const QString &qualifier, const QString &table)
{
    if (table.isEmpty())
        return false;
    if (qualifier.compare(table, Qt::CaseInsensitive) == 0)
        return true;
    const QRegularExpression alias(QStringLiteral("\\b%1\\s+(AS\\s+)?%2\\b")
                                       .arg(QRegularExpression::escape(table), QRegularExpression::escape(qualifier)),
                                   QRegularExpression::CaseInsensitiveOption);
    return alias.match(text).hasMatch();
}

} // namespace

// ---------------------------------------------------------------- the first reading

bool Query::rowsPending() const { return m_cursorOpen && m_statement; }

void Query::fetchRows(QList<Row> &rows, int count)
{
    touchSnapshot();
    if (rowsPending())
        m_cursorOpen = reading(MainReading, *m_statement).read(rows, count);
}

bool Query::restartRows()
{
    if (!m_statement || !m_plainSelect)
        return false;
    m_statement->setTransaction(readingTransaction());
    reading(MainReading, *m_statement).start([this](db::Statement &s) { bindParams(s); });
    m_cursorOpen = true;
    return true;
}

bool Query::opensSnapshot() const
{
    return m_plainSelect && !m_transaction && (!UnitOfWork::current(m_connection) || resuming());
}

bool Query::readsSnapshot() const
{
    db::Transaction *snapshot = snapshotTransaction();
    return snapshot && snapshot->active() && readingTransaction() == snapshot;
}

int Query::countRows()
{
    if (m_countFailed || !m_statement)
        return -1;
    reuseCounts();
    if (m_lastCount >= 0)
        return m_lastCount;  // (counted in this snapshot, or proven to hold in it)
    try {
        db::QuietErrors quiet(*m_connection);
        if (!m_countStatement)
            m_countStatement = prepareCount();
        m_countStatement->setTransaction(readingTransaction());
        bindParams(*m_countStatement);
        // The same rows counted in the same snapshot by another list: the same count.
        QHash<QString, int> *counted = readsSnapshot() ? &m_snapshot->counts : nullptr;
        QString key;
        if (counted) {
            key = m_countStatement->sql();
            const QVariantMap params = paramValues();
            for (const QString &p : m_countStatement->paramNames())
                key += QChar(0x1E) + p + QLatin1Char('=') + detail::canonicalKey(params.value(p.toUpper()));
            if (const auto it = counted->constFind(key); it != counted->constEnd())
                return m_lastCount = *it;
        }
        m_countStatement->execute();
        const int n = m_countStatement->fetch() ? m_countStatement->value(0).toInt() : -1;
        m_countStatement->close();
        m_lastCount = n;
        if (counted && n >= 0)
            counted->insert(key, n);
        return n;
    } catch (const std::exception &) {
        // A text the server cannot count as a derived table (repeated column names ...):
        // the rows are then counted by reading them.
        m_countFailed = true;
        m_countStatement.reset();
        return -1;
    }
}

// ---------------------------------------------------------------- from the end and around a value

bool Query::prepareEnd()
{
    if (m_endStatement)
        return true;
    if (m_endFailed || !m_statement || !m_plainSelect)
        return false;
    try {
        db::QuietErrors quiet(*m_connection);
        const QString reversed = sql::reversedOrder(effectiveSql());
        if (reversed.isEmpty()) {
            m_endFailed = true;
            return false;
        }
        auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
        st->prepare(reversed);
        st->setDeferBlobs(true);
        m_endStatement = std::move(st);
        return true;
    } catch (const std::exception &) {
        // A text the server cannot read the other way: its rows come from the start only.
        m_endFailed = true;
        return false;
    }
}

Field *Query::orderField() const
{
    if (!m_orderField.has_value()) {
        const QString column = sql::ascendingColumn(effectiveSql());
        Field *f = column.isEmpty() ? nullptr : findField(column);
        if (f && (!m_columnFields.contains(f) || f->fieldName() != column))
            f = nullptr;
        m_orderField = f;
    }
    return *m_orderField;
}

bool Query::canReadAround()
{
    if (!m_canReadAround.has_value()) {
        bool all = orderField() != nullptr;
        for (const Around which : {AroundCount, AroundFrom, AroundAfter, AroundNotNull, AroundBefore, AroundNull})
            all = all && aroundStatement(which);
        if (!m_statement)
            return false;  // (asked before the text was prepared: asked again later)
        m_canReadAround = all;
    }
    return *m_canReadAround;
}

QVariant Query::orderValue(const Row &row) const
{
    if (m_canReadAround != true)
        if (!const_cast<Query *>(this)->canReadAround())
            return {};
    // A row without a value has one all the same, null: it sorts before every other.
    const QVariant v = row.values.value(orderField()->index());
    return v.isValid() ? v : QVariant::fromValue(nullptr);
}

bool Query::sameOrderValue(const QVariant &a, const QVariant &b) const
{
    const bool noA = !a.isValid() || a.isNull(), noB = !b.isValid() || b.isNull();
    if (noA || noB)
        return noA == noB;
    // The server compares texts as if padded with spaces.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const auto trimmed = [](QString s) {
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            return s;
        };
        return trimmed(a.toString()) == trimmed(b.toString());
    }
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent || a == b;
}

db::Statement *Query::aroundStatement(Around which)
{
    if (m_aroundFailed || !m_statement || !m_plainSelect)
        return nullptr;
    if (m_aroundStatements[which])
        return m_aroundStatements[which].get();
    const QString text = effectiveSql();
    Field *f = orderField();
    if (!f) {
        m_aroundFailed = true;
        return nullptr;
    }
    const QString column = f->fieldName();
    // The text without its order, as a derived table narrowed by the value; the server
    // follows the column's index both ways from the value.
    const QString from = QStringLiteral("FROM (%1\n) D WHERE ").arg(sql::forCounting(text));
    QString statement;
    switch (which) {
    case AroundCount:
    case AroundCountBetween:
    case AroundCountFrom:
    case AroundEnds: {
        // Counts, each a range of the column's index (the ends, its two ends). Where the
        // column is not a lookup's, the rows are counted without reading their lookups, which
        // neither add nor remove one.
        const QString &pattern = which == AroundCount          ? aroundCountText
                                 : which == AroundCountBetween ? countBetweenText
                                 : which == AroundCountFrom    ? countFromText
                                                               : valueEndsText;
        if (auto st = prepareAroundCount(pattern, aroundCountFrom(*f, text), column)) {
            m_aroundStatements[which] = std::move(st);
            return m_aroundStatements[which].get();
        }
        statement = pattern;
        break;
    }
    case AroundFrom:
        statement = QStringLiteral("SELECT D.* %1D.%2 >= :PROCURADO_0\nORDER BY D.%2");
        break;
    case AroundAfter:
        statement = QStringLiteral("SELECT D.* %1D.%2 > :PROCURADO_0\nORDER BY D.%2");
        break;
    case AroundNotNull:
        statement = QStringLiteral("SELECT D.* %1D.%2 IS NOT NULL\nORDER BY D.%2");
        break;
    case AroundBefore:
        statement = QStringLiteral("SELECT D.* %1D.%2 < :PROCURADO_0\nORDER BY D.%2 DESC");
        break;
    default:
        statement = QStringLiteral("SELECT D.* %1D.%2 IS NULL");
        break;
    }
    try {
        db::QuietErrors quiet(*m_connection);
        auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
        st->prepare(statement.arg(from, column));
        st->setDeferBlobs(true);
        if (which >= AroundFrom && st->columns().size() != m_columnFields.size())
            throw Error(QStringLiteral("columns"));
        m_aroundStatements[which] = std::move(st);
        return m_aroundStatements[which].get();
    } catch (const std::exception &) {
        // The ends only guess which way to count: without them the rows are still counted.
        if (which == AroundEnds)
            return nullptr;
        // A text the server cannot take as a derived table: it is read from its start.
        m_aroundFailed = true;
        m_canReadAround = false;
        for (Readings r : {AtReading, AfterReading, NotNullReading, BeforeReading, NullReading})
            m_readings[r].reset();
        for (auto &st : m_aroundStatements)
            st.reset();
        return nullptr;
    }
}

void Query::startAround(Readings which, Around statement, const QVariant &value)
{
    db::Statement &st = *m_aroundStatements[statement];
    st.setTransaction(readingTransaction());
    const QVariantMap given = value.isValid() ? QVariantMap{{QStringLiteral("PROCURADO_0"), bindable(value)}} : QVariantMap();
    reading(which, st).start([&](db::Statement &s) { bindWith(s, given); });
}

bool Query::openReading(ReadingStart start, const QVariant &value)
{
    const bool forward = start == ReadingStart::AtValue || start == ReadingStart::AfterValue;
    closeReading(forward);
    const bool noValue = !value.isValid() || value.isNull();
    switch (start) {
    case ReadingStart::FromEnd:
        if (!prepareEnd())
            return false;
        m_endStatement->setTransaction(readingTransaction());
        reading(EndReading, *m_endStatement).start([this](db::Statement &s) { bindParams(s); });
        m_backward = EndReading;
        return true;
    case ReadingStart::AtValue:
        if (noValue || !canReadAround())
            return false;
        startAround(AtReading, AroundFrom, value);
        m_forward = AtReading;
        return true;
    case ReadingStart::AfterValue:
        if (!canReadAround())
            return false;
        if (noValue) {
            startAround(NotNullReading, AroundNotNull, {});
            m_forward = NotNullReading;
        } else {
            startAround(AfterReading, AroundAfter, value);
            m_forward = AfterReading;
        }
        return true;
    case ReadingStart::BeforeValue:
        if (!canReadAround())
            return false;
        // (before a row without a value: the others without one, in any order)
        if (!noValue)
            startAround(BeforeReading, AroundBefore, value);
        startAround(NullReading, AroundNull, {});
        m_backward = noValue ? NullReading : BeforeReading;
        return true;
    }
    return false;
}

bool Query::readRows(bool forward, QList<Row> &rows, int count)
{
    touchSnapshot();
    if (forward)
        return m_forward >= 0 && m_readings[m_forward] && m_readings[m_forward]->read(rows, count);
    // Before a value: the rows with a lower one, last first, then those without one.
    while (m_backward >= 0) {
        Reading *r = m_readings[m_backward].get();
        if (r && r->read(rows, count - int(rows.size())))
            return true;
        if (m_backward != BeforeReading)
            break;
        m_backward = NullReading;  // (asked for no more rows, it tells that it goes on)
    }
    m_backward = -1;
    return false;
}

void Query::closeReading(bool forward)
{
    if (forward) {
        for (Readings r : {AtReading, AfterReading, NotNullReading})
            closeReadingOf(r);
        m_forward = -1;
    } else {
        for (Readings r : {EndReading, BeforeReading, NullReading})
            closeReadingOf(r);
        m_backward = -1;
    }
}

int Query::countBefore(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || !canReadAround())
        return -1;
    reuseCounts();
    db::Statement *st = aroundStatement(AroundCount);
    int n = countFromPlaces(value);
    if (n < 0) {
        st->setTransaction(readingTransaction());
        bindWith(*st, {{QStringLiteral("PROCURADO_0"), bindable(value)}});
        n = firstRowValues(*st).value(0, -1).toInt();
    }
    if (n >= 0) {
        if (m_countedPlaces.size() >= maxCountedPlaces)
            m_countedPlaces.removeFirst();
        m_countedPlaces.append({value, n});
    }
    return n;
}

const Query::ValueEnds &Query::valueEnds()
{
    reuseCounts();
    if (m_valueEnds.read)
        return m_valueEnds;
    m_valueEnds = {true, {}, {}};
    if (db::Statement *ends = endsStatement()) {
        try {
            db::QuietErrors quiet(*m_connection);
            ends->setTransaction(readingTransaction());
            bindWith(*ends, {});
            const QVariantList values = firstRowValues(*ends);
            m_valueEnds.low = values.value(0);
            m_valueEnds.high = values.value(1);
        } catch (const std::exception &) {
            // (only a guess is lost: rows are counted from the start or a place)
        }
    }
    return m_valueEnds;
}

void Query::prepareJumps()
{
    if (!active() || !canReadAround())
        return;
    for (const Around which : {AroundCountBetween, AroundCountFrom})
        if (!aroundStatement(which))
            return;
    endsStatement();
    for (const auto &[which, statement] : {std::pair{AtReading, AroundFrom}, std::pair{AfterReading, AroundAfter},
                                          std::pair{BeforeReading, AroundBefore}, std::pair{NullReading, AroundNull}})
        reading(which, *m_aroundStatements[statement]).prepare();
}

Query::Reading &Query::reading(Readings which, db::Statement &st)
{
    std::unique_ptr<Reading> &r = m_readings[which];
    if (!r)
        r = std::make_unique<Reading>(*this, st);
    return *r;
}

void Query::closeReadingOf(Readings which)
{
    if (m_readings[which])
        m_readings[which]->close();
}

void Query::bindWith(db::Statement &st, const QVariantMap &given)
{
    const QVariantMap own = paramValues();
    for (const QString &p : st.paramNames())
        st.setParam(p, given.contains(p.toUpper()) ? given.value(p.toUpper()) : bindable(own.value(p.toUpper())));
}

QString Query::aroundCountFrom(const Field &f, const QString &text) const
{
    QStringList lookupTables;
    const QString rows = sql::rowsWithoutLookups(text, [this](const QString &table) { return primaryKey(table); }, &lookupTables);
    if (rows.isEmpty() || f.originRelation().isEmpty() || f.originColumn() != f.fieldName()
        || lookupTables.contains(f.originRelation(), Qt::CaseInsensitive))
        return {};
    return QStringLiteral("FROM (%1\n) D WHERE ").arg(rows);
}

std::unique_ptr<db::Statement> Query::prepareAroundCount(const QString &pattern, const QString &from, const QString &column)
{
    if (from.isEmpty())
        return nullptr;
    try {
        db::QuietErrors quiet(*m_connection);
        auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
        st->prepare(pattern.arg(from, column));
        return st;
    } catch (const std::exception &) {
        return nullptr;  // (a condition naming a lookup's column: counted with the lookups)
    }
}

db::Statement *Query::endsStatement()
{
    if (m_endsAtIndexEnds == false)
        return nullptr;
    db::Statement *ends = aroundStatement(AroundEnds);
    if (!m_endsAtIndexEnds.has_value() || !ends)
        m_endsAtIndexEnds = ends && ends->plan().count(QLatin1String(" ORDER ")) >= 2;
    return *m_endsAtIndexEnds ? ends : nullptr;
}

int Query::likelyBefore(const QVariant &value, const NearestPlaces &near, int total)
{
    const auto [same, below, above] = near;
    if (same)
        return same->second;
    const int low = below ? below->second : 0;
    const int high = qMax(low, above ? above->second : total);
    if (high <= low)
        return low;
    const QVariant lowValue = below ? below->first : valueEnds().low;
    const QVariant highValue = above ? above->first : valueEnds().high;
    return low + int(shareBetween(lowValue, highValue, value).value_or(0.5) * (high - low));
}

std::optional<int> Query::countAround(Around which, const QVariantList &values)
{
    db::Statement *counting = aroundStatement(which);
    if (!counting)
        return std::nullopt;
    counting->setTransaction(readingTransaction());
    QVariantMap given;
    for (int i = 0; i < values.size(); ++i)
        given.insert(QStringLiteral("PROCURADO_%1").arg(i), bindable(values.at(i)));
    bindWith(*counting, given);
    const QVariant n = firstRowValues(*counting).value(0);
    if (!n.isValid() || n.isNull())
        return std::nullopt;
    return n.toInt();
}

std::optional<int> Query::countBetween(const QVariant &from, const QVariant &to)
{
    return countAround(AroundCountBetween, {from, to});
}

std::optional<int> Query::countFrom(const QVariant &value)
{
    return countAround(AroundCountFrom, {value});
}

Query::NearestPlaces Query::nearestPlaces(const QVariant &value) const
{
    NearestPlaces nearest;
    for (const auto &place : m_countedPlaces) {
        const QPartialOrdering order = QVariant::compare(place.first, value);
        if (order == QPartialOrdering::Equivalent)
            nearest.same = &place;
        else if (order == QPartialOrdering::Less && (!nearest.below || QVariant::compare(place.first, nearest.below->first) == QPartialOrdering::Greater))
            nearest.below = &place;
        else if (order == QPartialOrdering::Greater && (!nearest.above || QVariant::compare(place.first, nearest.above->first) == QPartialOrdering::Less))
            nearest.above = &place;
    }
    return nearest;
}

int Query::countFromPlaces(const QVariant &value)
{
    // The nearest places below and above the value, as this side orders values; the count
    // between two values follows the server's order whatever it is.
    const NearestPlaces near = nearestPlaces(value);
    const auto [same, below, above] = near;
    if (same)
        return same->second;
    const int total = m_lastCount;
    if (!below && !above && total < 0)
        return -1;  // only the start known
    // Counted from where the fewest rows are likely counted: a guess, the count is exact
    // from anywhere (ties go to the start, then to a place below).
    const int likely = likelyBefore(value, near, total);
    enum { Start, Below, Above, End } from = Start;
    int fewest = likely;
    const auto consider = [&](bool known, int rows, decltype(from) way) {
        if (known && rows < fewest) {
            fewest = rows;
            from = way;
        }
    };
    consider(below, likely - (below ? below->second : 0), Below);
    consider(above, (above ? above->second : 0) - likely, Above);
    consider(total >= 0, total - likely, End);
    switch (from) {
    case Below: {
        const std::optional<int> n = countBetween(below->first, value);
        return n ? qMax(0, below->second + *n) : -1;
    }
    case Above: {
        const std::optional<int> n = countBetween(value, above->first);
        return n ? qMax(0, above->second - *n) : -1;
    }
    case End: {
        // The rows of this reading, less those from the value on.
        const std::optional<int> n = countFrom(value);
        return n ? qMax(0, total - *n) : -1;
    }
    case Start:
        break;
    }
    return -1;
}

std::unique_ptr<db::Statement> Query::prepareCount()
{
    const QString text = effectiveSql();
    const QString withoutLookups = sql::countWithoutLookups(text, [this](const QString &table) { return primaryKey(table); });
    if (!withoutLookups.isEmpty()) {
        try {
            auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
            st->prepare(withoutLookups);
            return st;
        } catch (const std::exception &) {
            // A condition on a column of the lookup, named without its table: counted whole.
        }
    }
    auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
    st->prepare(QStringLiteral("SELECT COUNT(*) FROM (%1\n)").arg(sql::forCounting(text)));
    return st;
}

bool Query::findRows(const QList<Field *> &fields, const QVariantList &values, QList<Row> &rows, bool now)
{
    if (m_findFailed || !m_statement || !m_plainSelect)
        return false;
    // The text itself as a derived table, its order kept, narrowed by the fields' columns.
    QStringList where;
    QVariantMap params;
    QString name;
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = fields[i];
        const int column = m_columnFields.indexOf(const_cast<Field *>(f));
        static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
        if (column < 0 || !plainName.match(f->fieldName()).hasMatch())
            return false;
        const QString &quotedColumn = f->fieldName();
        if (!values.value(i).isValid()) {
            where << QStringLiteral("D.%1 IS NULL").arg(quotedColumn);
            name += QLatin1Char('N');
        } else {
            const QString p = QStringLiteral("PROCURADO_%1").arg(i);
            where << QStringLiteral("D.%1 = :%2").arg(quotedColumn, p);
            params.insert(p, bindable(values.value(i)));
            name += QLatin1Char('V');
        }
        name += f->fieldName() + QLatin1Char(';');
    }
    // Other rows than by the whole key come in the list's order, ties aside: the order's
    // column sorts them here too, whatever the server does with the order of a derived table.
    const Field *order = orderField();
    // By the whole key at most one row answers: its order is left out, so that the server
    // reaches the row through the key's index instead of walking the order's index to it.
    const QList<Field *> keys = keyFieldList();
    const bool byKey = !keys.isEmpty() && std::all_of(keys.begin(), keys.end(), [&](Field *k) { return fields.contains(k); });
    if (byKey)
        name.prepend(QLatin1Char('K'));
    try {
        db::QuietErrors quiet(*m_connection);
        auto it = m_findStatements.find(name);
        if (it == m_findStatements.end()) {
            auto st = std::make_shared<db::Statement>(*m_connection, readingTransaction());
            const QString text = byKey ? sql::forCounting(effectiveSql()) : effectiveSql();
            const QString sorted = byKey || !order ? QString() : QStringLiteral("\nORDER BY D.") + order->fieldName();
            st->prepare(QStringLiteral("SELECT D.* FROM (%1\n) D WHERE %2").arg(text, where.join(QStringLiteral(" AND "))) + sorted);
            st->setDeferBlobs(true);
            if (st->columns().size() != m_columnFields.size())
                throw Error(QStringLiteral("columns"));
            it = m_findStatements.insert(name, st);
        }
        db::Statement &st = **it;
        st.close();
        // Now: as the database holds the rows now, outside this open's snapshot (inside a unit
        // of work, with what the unit wrote).
        st.setTransaction(now ? nowTransaction() : readingTransaction());
        bindWith(st, params);
        st.execute();
        while (st.fetch()) {
            Row row;
            readRow(st, row);
            rows << std::move(row);
        }
        st.close();
        return true;
    } catch (const std::exception &) {
        // A text the server cannot take as a derived table: its rows are searched by reading them.
        m_findFailed = true;
        m_findStatements.clear();
        return false;
    }
}

// ---------------------------------------------------------------- the row after a row

QList<Query::OrderedField> Query::orderedFields() const
{
    const QString text = effectiveSql();
    QList<OrderedField> fields;
    for (const sql::OrderColumn &c : sql::orderColumns(text)) {
        Field *f = nullptr;
        if (c.qualifier.isEmpty()) {
            // By its name in the rows (a column's alias names it so too).
            f = findField(c.column);
            if (f && (!m_columnFields.contains(f) || f->fieldName() != c.column))
                f = nullptr;
        } else {
            // A table's column, named in the rows by its own name or another.
            for (Field *candidate : m_columnFields)
                if (candidate && candidate->originColumn().compare(c.column, Qt::CaseInsensitive) == 0
                    && namesTable(text, c.qualifier, candidate->originRelation())) {
                    if (f)
                        return {};  // (which of them the server orders by is not known here)
                    f = candidate;
                }
        }
        if (!f || !plainName(f->fieldName()))
            return {};
        fields << OrderedField{f, c.descending, c.nullsFirst};
    }
    return fields;
}

bool Query::firstRowWhere(const QString &condition, const QVariantMap &params, const QString &order, Row &row, bool &asked)
{
    asked = false;
    try {
        db::QuietErrors quiet(*m_connection);
        db::Statement st(*m_connection, readingTransaction());
        st.prepare(QStringLiteral("SELECT FIRST 1 D.* FROM (%1\n) D WHERE %2\nORDER BY %3").arg(sql::forCounting(effectiveSql()), condition, order));
        st.setDeferBlobs(true);
        if (st.columns().size() != m_columnFields.size())
            return false;
        bindWith(st, params);
        st.execute();
        const bool found = st.fetch();
        if (found)
            readRow(st, row);
        st.close();
        asked = true;
        return found;
    } catch (const std::exception &) {
        return false;  // a text the server cannot take as a derived table
    }
}

bool Query::rowAfter(const Row &row, Row &after, bool &found)
{
    found = false;
    if (!m_statement || !m_plainSelect)
        return false;
    const QList<OrderedField> order = orderedFields();
    const QList<Field *> keys = keyFieldList();
    if (order.isEmpty() || keys.isEmpty() || !std::all_of(keys.begin(), keys.end(), [](const Field *k) { return plainName(k->fieldName()); }))
        return false;
    const auto orderValues = [&](const Row &r) {
        QList<ValueInOrder> values;
        for (const OrderedField &o : order)
            values << ValueInOrder{o.field->fieldName(), o.descending, o.nullsFirst, r.values.value(o.field->index())};
        return values;
    };
    // Rows of one order value are taken by their keys, going up.
    QStringList byKey;
    QList<ValueInOrder> keyValues;
    for (const Field *k : keys) {
        byKey << QStringLiteral("D.") + k->fieldName();
        keyValues << ValueInOrder{k->fieldName(), false, true, row.values.value(k->index())};
    }
    const auto sameRun = [&](const Row &r, QVariantMap &params) {
        QStringList same;
        for (const ValueInOrder &c : orderValues(r))
            same << sameValue(c, params);
        return same.join(QStringLiteral(" AND "));
    };
    bool asked = false;
    // The next row of its own run, by key.
    {
        QVariantMap params;
        QString condition = sameRun(row, params);
        const QString afterKey = comesAfterAll(keyValues, params);
        if (!afterKey.isEmpty())
            condition += QStringLiteral(" AND ") + afterKey;
        if (firstRowWhere(condition, params, byKey.join(QStringLiteral(", ")), after, asked)) {
            found = true;
            return true;
        }
        if (!asked)
            return false;
    }
    // Else the first row of the next run (the order as the text's, so that the server follows
    // its index where it has one), then that run's first row by key.
    QVariantMap params;
    const QString beyond = comesAfterAll(orderValues(row), params);
    if (beyond.isEmpty())
        return true;  // (the last value there can be: nothing comes after it)
    QStringList sorted;
    for (const OrderedField &o : order) {
        QString item = QStringLiteral("D.") + o.field->fieldName();
        if (o.descending)
            item += QStringLiteral(" DESC");
        if (o.nullsFirst == o.descending)  // (the server's own placement is left unsaid)
            item += o.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        sorted << item;
    }
    Row next;
    if (!firstRowWhere(beyond, params, sorted.join(QStringLiteral(", ")), next, asked))
        return asked;
    params.clear();
    if (!firstRowWhere(sameRun(next, params), params, byKey.join(QStringLiteral(", ")), after, asked))
        return false;  // (the run was there a moment ago, in the same transaction)
    found = true;
    return true;
}

} // namespace ds
