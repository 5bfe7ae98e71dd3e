#include "dataset/Query.h"

#include "core/Money.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "dataset/FilterExpression.h"
#include "dataset/Interpolation.h"
#include "dataset/SqlClauses.h"
#include "dataset/UnitOfWork.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSet>

namespace ds {

namespace {

// What marks the rows of a table: their number, and the newest and the sum of their record
// versions. A row written gets the version of the transaction that wrote it, which differs
// from the one it had: the sum then changes, even where that transaction began before the
// newest version counted (and left the newest as it was).
const QString tableMarkColumns =
    QStringLiteral("COUNT(*) AS N, MAX(RDB$RECORD_VERSION) AS V, SUM(RDB$RECORD_VERSION) AS S");
constexpr int tableMarkColumnCount = 3;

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

Query::TableMark tableMarkOf(const QVariantList &values, int first)
{
    return {values.value(first).toInt(), QVariantList{values.value(first + 1), values.value(first + 2)}};
}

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

// Every open query, for "commit and refresh".
QList<Query *> &openRegistry()
{
    static QList<Query *> list;
    return list;
}

FieldType naturalType(const db::Column &c)
{
    const bool money = c.name.startsWith(QLatin1String("VL_"), Qt::CaseInsensitive);
    switch (c.type) {
    case db::ColumnType::SmallInt:
    case db::ColumnType::Integer:
        if (c.scale < 0)
            return money ? FieldType::Money : FieldType::Float;
        return FieldType::Integer;
    case db::ColumnType::BigInt:
        if (c.scale < 0)
            return money ? FieldType::Money : FieldType::Float;
        return FieldType::LargeInt;
    case db::ColumnType::Float:
    case db::ColumnType::Double:
        return money ? FieldType::Money : FieldType::Float;
    case db::ColumnType::Text:
        return FieldType::String;
    case db::ColumnType::Timestamp:
    case db::ColumnType::Date:
    case db::ColumnType::Time:
        return FieldType::DateTime;
    case db::ColumnType::Blob:
        return FieldType::Blob;
    case db::ColumnType::TextBlob:
        return FieldType::Memo;
    case db::ColumnType::Boolean:
        return FieldType::Boolean;
    case db::ColumnType::Unknown:
        break;
    }
    return FieldType::Unknown;
}

// The value as the database layer wants it bound.
QVariant bindable(const QVariant &v)
{
    if (v.isValid() && v.metaType().id() == qMetaTypeId<core::Money>())
        return v.value<core::Money>().toDouble();
    return v;
}

// An update or delete that found no row by its key: nothing was written.
QString rowNotFound()
{
    return QStringLiteral("O registro não foi encontrado: pode ter sido apagado por outro usuário.");
}

bool sameStored(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (a.metaType().id() == qMetaTypeId<core::Money>() && b.metaType().id() == qMetaTypeId<core::Money>())
        return a.value<core::Money>() == b.value<core::Money>();
    return a == b;
}

} // namespace

class Query::MasterLink : public DataLink {
public:
    explicit MasterLink(Query *q) : m_query(q) {}
    void activeChanged() override { m_query->masterChanged(); }
    void dataSetChanged() override { m_query->masterChanged(); }
    void recordChanged(Field *field) override
    {
        if (field)
            m_query->masterChanged();
    }

private:
    Query *m_query;
};

// The rows of one of the query's statements, read a batch at a time.
//
// Towards a server, a cursor that has given a batch of rows has the next batch on its way
// at once, and the connection's next statement waits until that batch has come, wanted or
// not: 12-20 ms for wide rows on a loopback server, more than the rows read. A list shows
// its first rows and is mostly left there, so a reading that starts by asking for a few
// rows runs its statement limited to them and one more. Only a reading that goes on past
// them runs the whole statement, passing over the rows already given by their keys: a row
// written meanwhile is neither given twice nor lost (one added among the rows given comes
// after them).
//
// The statement runs when its first rows are asked for. A reading whose transaction ended
// before it ran, or before it went on past its first rows, has no more rows, as a cursor
// closed with its transaction has none.
class Query::Reading {
public:
    Reading(Query &query, db::Statement &whole) : m_query(query), m_whole(whole) {}

    db::Statement &whole() const { return m_whole; }

    // A new reading of the statement, bound by bind; it runs when rows are first asked for.
    void start(const std::function<void(db::Statement &)> &bind)
    {
        close();
        bind(m_whole);
        if (db::Statement *limited = limitedStatement()) {
            limited->setTransaction(m_whole.transaction());
            bind(*limited);
        }
        m_phase = Unread;
        // A statement that may do more than read (a procedure's rows) runs when it is opened.
        if (!m_whole.isPlainSelect())
            run(m_whole, Whole);
    }

    // Up to count rows more; false when the rows ended.
    bool read(QList<Row> &rows, int count)
    {
        for (int n = 0; n < count;) {
            switch (m_phase) {
            case Unread:
                if (m_limited && count <= largestWindow && !(m_keys = m_query.keyFieldList()).isEmpty()) {
                    m_limited->setParam(QString::fromLatin1(limitName), count + 1);
                    m_window = count + 1;
                    m_limitedRows = 0;
                    run(*m_limited, Limited);
                } else {
                    run(m_whole, Whole);
                }
                break;
            case Limited:
                if (Row row; take(*m_limited, row)) {
                    ++m_limitedRows;
                    ++m_given[m_query.rowKey(row, m_keys)];
                    rows << std::move(row);
                    ++n;
                } else if (m_limitedRows < m_window) {
                    m_phase = Ended;  // every row came
                } else {
                    run(m_whole, Whole);
                }
                break;
            case Whole:
                if (Row row; take(m_whole, row)) {
                    if (!m_given.isEmpty() && passedOver(m_query.rowKey(row, m_keys)))
                        break;
                    rows << std::move(row);
                    ++n;
                } else {
                    m_phase = Ended;
                }
                break;
            case Ended:
                return false;
            }
        }
        return true;
    }

    void close()
    {
        if (m_query.m_connectionAlive) {
            m_whole.close();
            if (m_limited)
                m_limited->close();
        }
        m_phase = Ended;
        m_given.clear();
    }

    // The connection went first: the limited statement's handles went with it.
    void abandon() { (void)m_limited.release(); }

    // Readies the statement limited to the first rows, where there is one.
    void prepare() { limitedStatement(); }

    // Whether the rows still to come would come later as they would now: none are left, or
    // they come through the connection's own reading, which outlives commits (a cursor
    // still open in it, or a statement still to run in it).
    bool goesOn() const
    {
        const db::Transaction *reading = &m_query.m_connection->readTransaction();
        switch (m_phase) {
        case Ended:
            return true;
        case Unread:
            return m_whole.transaction() == reading;
        case Limited:
            return m_limited->transaction() == reading && m_limited->cursorOpen();
        case Whole:
            return m_whole.transaction() == reading && m_whole.cursorOpen();
        }
        return false;
    }

private:
    enum Phase { Ended, Unread, Limited, Whole };
    static constexpr int largestWindow = 256;
    static constexpr const char *limitName = "LINHAS_DA_LEITURA";

    // The statement limited to its first rows, prepared once. None where nothing is gained:
    // rows read in this process come one at a time, and a server that sorts the rows reads
    // them all before the first, and would read them all again for the rest. None either
    // for a text that takes no limit (one of its own, a lock).
    db::Statement *limitedStatement()
    {
        if (m_limited || m_limitFailed)
            return m_limited.get();
        m_limitFailed = !m_whole.isPlainSelect() || !m_query.m_connection->overNetwork()
                        || m_whole.plan().contains(QLatin1String("SORT"), Qt::CaseInsensitive);
        if (m_limitFailed)
            return nullptr;
        try {
            db::QuietErrors quiet(*m_query.m_connection);
            auto st = std::make_unique<db::Statement>(*m_query.m_connection, m_whole.transaction());
            st->prepare(m_whole.sql() + QStringLiteral("\nROWS :") + QString::fromLatin1(limitName));
            st->setDeferBlobs(m_whole.deferBlobs());
            if (st->columns().size() != m_whole.columns().size())
                throw Error(QStringLiteral("columns"));
            m_limited = std::move(st);
        } catch (const std::exception &) {
            m_limitFailed = true;
        }
        return m_limited.get();
    }

    void run(db::Statement &st, Phase phase)
    {
        try {
            st.execute();
            m_phase = phase;
        } catch (const std::invalid_argument &) {
            throw;  // a value the server cannot be sent
        } catch (const std::logic_error &) {
            const db::Transaction *transaction = st.transaction();
            if (!transaction || transaction->active())
                throw;
            m_phase = Ended;  // its transaction ended
        }
    }

    // Whether a row of the whole statement is one the limited statement gave. A key given
    // several times (a join that repeats its table's rows) is passed over as many times.
    bool passedOver(const QString &key)
    {
        const auto it = m_given.find(key);
        if (it == m_given.end())
            return false;
        if (--*it == 0)
            m_given.erase(it);
        return true;
    }

    bool take(db::Statement &st, Row &row)
    {
        if (!st.fetch())
            return false;
        m_query.readRow(st, row);
        row.values.pack();
        return true;
    }

    Query &m_query;
    db::Statement &m_whole;
    std::unique_ptr<db::Statement> m_limited;
    bool m_limitFailed = false;
    Phase m_phase = Ended;
    QList<Field *> m_keys;
    QHash<QString, int> m_given;  // keys of the rows the limited statement gave, with their times
    int m_window = 0;
    int m_limitedRows = 0;
};

Query::Query(db::Connection *connection, QObject *parent)
    : Dataset(parent), m_connection(connection), m_connectionAlive(connection)
{
}

Query::~Query()
{
    openRegistry().removeOne(this);
    dropStatements();
}

void Query::dropStatements()
{
    if (!m_connectionAlive) {
        // The connection went first and took the server handles with it; what is left
        // of the statements points at it and cannot be destroyed safely.
        for (auto &r : m_readings)
            if (r) {
                r->abandon();
                r.reset();
            }
        (void)m_statement.release();
        (void)m_countStatement.release();
        for (auto &st : m_markStatements)
            if (st)
                new std::shared_ptr<db::Statement>(st);  // kept alive, never destroyed
        m_markStatements.clear();
        for (auto &st : m_traceStatements)
            if (st)
                new std::shared_ptr<db::Statement>(st);  // kept alive, never destroyed
        m_traceStatements.clear();
        (void)m_rowsMarkStatement.release();
        (void)m_placesMarkStatement.release();
        (void)m_endStatement.release();
        for (auto &st : m_aroundStatements)
            (void)st.release();
        m_around = m_aroundOpen = m_endBefore = false;
        for (auto &st : m_findStatements)
            new std::shared_ptr<db::Statement>(st);  // kept alive, never destroyed
        m_findStatements.clear();
        for (auto &st : m_dml)
            new std::shared_ptr<db::Statement>(st);  // kept alive, never destroyed
        m_dml.clear();
        return;
    }
    m_cursorOpen = false;
    for (auto &r : m_readings)
        r.reset();
    m_statement.reset();
    m_countStatement.reset();
    m_countFailed = false;
    m_markStatements.clear();
    m_traceStatements.clear();
    m_rowsMarkStatement.reset();
    m_rowsMarkText.reset();
    m_endStatement.reset();
    m_endFailed = false;
    for (auto &st : m_aroundStatements)
        st.reset();
    m_aroundFailed = false;
    m_around = m_aroundOpen = m_endBefore = false;
    m_countedPlaces.clear();
    m_ownAdds.clear();
    m_lastCount = -1;
    m_placesMarkStatement.reset();
    m_placesMarkFailed = false;
    m_placesCountedUnder = QVariant();
    m_placesTotal = -1;
    m_valueEnds = {};
    m_endsAtIndexEnds.reset();
    m_findStatements.clear();
    m_findFailed = false;
    m_dml.clear();
}

void Query::setTransaction(db::Transaction *transaction)
{
    if (transaction == m_transaction)
        return;
    // The open cursor belongs to the transaction being left: its rows are read first. Should
    // that fail (a transaction lost with its connection) the query moves all the same.
    struct Move {
        Query *q;
        db::Transaction *to;
        ~Move()
        {
            q->dropStatements();
            q->m_transaction = to;
        }
    } move{this, transaction};
    if (active())
        fetchAll();
}

void Query::setSql(const QString &sql)
{
    if (active()) {
        checkBrowseMode();
        close();
    }
    if (sql == m_sql)
        return;  // the same text again: the statement stays prepared
    m_sql = sql;
    m_paramsParsed = false;
    m_resolvedTable.clear();
    m_storeCondition.clear();  // offered again at the next open, for the new text
    dropStatements();
}

QString Query::effectiveSql() const
{
    const QString filtered = m_storeCondition.isEmpty() ? QString() : sql::withCondition(m_sql, m_storeCondition);
    const QString text = filtered.isEmpty() ? m_sql : filtered;
    if (m_orderingItemNo <= 0 || m_orderingItemNo > m_orderingItems.size())
        return text;
    return sql::withOrderBy(text, m_orderingItems.at(m_orderingItemNo - 1));
}

// The filter is read by the server when it can say it exactly over the columns of the one
// table the text reads: the rows that do not pass are then neither read nor counted.
bool Query::filterInStore(const FilterExpression *filter, bool caseInsensitive)
{
    QString condition;
    const QString table = sql::starTable(m_sql);
    if (filter && !caseInsensitive && !table.isEmpty()) {
        condition = filter->sqlCondition([&](const QString &name) -> FilterExpression::SqlColumn {
            const Field *f = findField(name);
            if (!f || !f->isData() || !tableColumns(table).contains(f->fieldName().toUpper()))
                return {};
            return {f->fieldName().toUpper(), f->dataType() == FieldType::String};
        });
    }
    if (condition != m_storeCondition) {
        if (active())
            closeData();
        m_storeCondition = condition;
        dropStatements();
    }
    return !condition.isEmpty();
}

void Query::setOrderingItemNo(int item)
{
    if (item < 0 || item > m_orderingItems.size())
        throw Error(QStringLiteral("%1: a ordem %2 não existe.").arg(objectName()).arg(item));
    if (item == m_orderingItemNo)
        return;
    if (active())
        checkBrowseMode();
    const int previous = m_orderingItemNo;
    m_orderingItemNo = item;
    if (!active()) {
        dropStatements();
        return;
    }
    closeData();
    dropStatements();
    try {
        reload(true);
    } catch (...) {
        m_orderingItemNo = previous;
        dropStatements();
        throw;
    }
}

db::Statement &Query::statement()
{
    if (m_sql.trimmed().isEmpty())
        throw Error(QStringLiteral("%1: o texto SQL está vazio.").arg(objectName()));
    if (!m_statement) {
        // A plain SELECT reads in the connection's read-only transaction, where its cursor
        // stays open while rows are fetched as needed, whatever the default transaction
        // commits meanwhile; any other text runs in the default (or the query's own).
        const QString text = effectiveSql();
        auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
        st->prepare(text);
        m_plainSelect = st->isPlainSelect();
        if (!m_transaction && !m_plainSelect) {
            st = std::make_unique<db::Statement>(*m_connection, nullptr);
            st->prepare(text);
        }
        st->setDeferBlobs(true);
        m_paramNames = st->paramNames();
        m_paramsParsed = true;
        m_statement = std::move(st);
    }
    return *m_statement;
}

QStringList Query::paramNames() const
{
    if (!m_paramsParsed)
        const_cast<Query *>(this)->statement();
    return m_paramNames;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    const QString upper = name.trimmed().toUpper();
    if (!paramNames().contains(upper))
        throw Error(QStringLiteral("%1: o parâmetro '%2' não existe no texto SQL.").arg(objectName(), name));
    m_params.insert(upper, value);
}

void Query::bindParams(db::Statement &st)
{
    const QVariantMap values = paramValues();
    if (masterSource())
        m_lastMasterValues = masterValues();
    for (const QString &name : st.paramNames())
        st.setParam(name, bindable(values.value(name.toUpper())));
}

void Query::execute()
{
    if (active())
        close();
    db::Statement &st = statement();
    if (st.isSelect())
        throw Error(QStringLiteral("%1: uma consulta que devolve registros deve ser aberta, não executada.").arg(objectName()));
    bindParams(st);
    st.execute();
    m_rowsAffected = st.rowsAffected();
}

QVariant Query::param(const QString &name) const { return m_params.value(name.toUpper()); }

void Query::setKeyFields(const QString &fields)
{
    m_keyFields.clear();
    for (const QString &f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_keyFields << f.trimmed().toUpper();
}

QString Query::updateTable() const
{
    return m_updateTable.isEmpty() ? m_resolvedTable : m_updateTable;
}

QStringList Query::primaryKey(const QString &table) const
{
    return catalogue(table, QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                                           "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                           "WHERE C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                           "ORDER BY S.RDB$FIELD_POSITION"));
}

QStringList Query::tableColumns(const QString &table) const
{
    return catalogue(table, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA"));
}

QStringList Query::catalogue(const QString &table, const QString &statement) const
{
    static QHash<QString, QStringList> cache;
    const QString cacheKey = QString::number(quintptr(m_connection)) + QLatin1Char('/') + m_connection->databaseName()
                             + QLatin1Char('/') + table + QLatin1Char('/') + statement;
    auto it = cache.constFind(cacheKey);
    if (it != cache.constEnd())
        return *it;
    db::Statement st(*m_connection, m_transaction);
    st.prepare(statement);
    st.setParam(QStringLiteral("TABELA"), table);
    st.execute();
    QStringList names;
    while (st.fetch())
        names << st.value(0).toString().trimmed();
    cache.insert(cacheKey, names);
    return names;
}

QStringList Query::keyFields() const
{
    QStringList keys;
    const QStringList declared = m_keyFields.isEmpty() && !updateTable().isEmpty() ? primaryKey(updateTable()) : m_keyFields;
    for (const QString &k : declared)
        keys << k.section(QLatin1Char('.'), -1);
    return keys;
}

QStringList Query::keyFieldNames() const
{
    QStringList names;
    for (const QString &k : keyFields()) {
        Field *f = keyField(k);
        if (!f)
            return {};
        names << f->fieldName();
    }
    return names;
}

Field *Query::keyField(const QString &column) const
{
    for (Field *f : fields())
        if (ownColumn(f) && f->originColumn().compare(column, Qt::CaseInsensitive) == 0)
            return f;
    // A field of that name, unless it holds another table's column: that one would
    // pick the wrong row.
    Field *f = findField(column);
    return f && (f->originRelation().isEmpty() || ownColumn(f)) ? f : nullptr;
}

QString Query::keyCondition(const Row &row, QVariantMap &params) const
{
    const QStringList keys = keyFields();
    if (keys.isEmpty())
        throw Error(QStringLiteral("%1: a tabela %2 não tem chave; o registro não pode ser gravado.").arg(objectName(), updateTable()));
    QStringList where;
    for (const QString &k : keys) {
        Field *f = keyField(k);
        if (!f)
            throw Error(QStringLiteral("%1: a chave %2 não está entre os campos.").arg(objectName(), k));
        const QString p = QStringLiteral("K%1").arg(where.size());
        where << QStringLiteral("%1 = :%2").arg(k, p);
        params.insert(p, bindable(row.values.value(f->index())));
    }
    return where.join(QStringLiteral(" AND "));
}

bool Query::ownColumn(const Field *field) const
{
    return field->isData() && field->bound() && !field->originColumn().isEmpty()
           && field->originRelation().compare(updateTable(), Qt::CaseInsensitive) == 0;
}

QVariantMap Query::masterValues() const
{
    QVariantMap values;
    DataSource *master = masterSource();
    if (!master)
        return values;
    Dataset *md = master->dataSet();
    const QStringList names = paramNames();
    for (const QString &name : names) {
        if (!md) {
            values.insert(name.toUpper(), QVariant());
            continue;
        }
        if (Field *f = md->findField(name))
            values.insert(name.toUpper(), md->active() ? f->value() : QVariant());
    }
    return values;
}

QVariantMap Query::paramValues() const
{
    QVariantMap values = m_params;
    const QVariantMap fromMaster = masterValues();
    for (auto it = fromMaster.constBegin(); it != fromMaster.constEnd(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

DataSource *Query::masterSource() const { return m_masterLink ? m_masterLink->dataSource() : nullptr; }

void Query::setMasterSource(DataSource *master)
{
    if (!master) {
        m_masterLink.reset();
        return;
    }
    if (!m_masterLink)
        m_masterLink = std::make_unique<MasterLink>(this);
    m_masterLink->setDataSource(master);
}

void Query::masterChanged()
{
    if (!active())
        return;
    const QVariantMap values = masterValues();
    bool same = values.size() == m_lastMasterValues.size();
    for (auto it = values.constBegin(); same && it != values.constEnd(); ++it)
        same = sameStored(it.value(), m_lastMasterValues.value(it.key()));
    if (same)
        return;
    checkBrowseMode();
    reload(false);
}

void Query::openData(QList<Row> &rows, int firstRows)
{
    db::Statement &st = statement();
    if (!st.isSelect())
        throw Error(QStringLiteral("%1: só uma consulta SELECT pode ser aberta; este texto deve ser executado.").arg(objectName()));
    closeReading(MainReading);
    m_cursorOpen = false;
    closeAround();
    if (m_plainSelect || m_transaction)
        st.setTransaction(readingTransaction());
    if (UnitOfWork *unit = unitOfWork())
        unit->readIn(this);
    reading(MainReading, st).start([this](db::Statement &s) { bindParams(s); });
    m_cursorOpen = true;

    const QList<db::Column> columns = st.columns();
    m_resolvedTable.clear();
    for (const db::Column &c : columns)
        if (!c.relation.isEmpty()) {
            m_resolvedTable = c.relation;
            break;
        }
    const QString table = updateTable();

    beginBinding();
    // A column never lands on a calculated or lookup field: one of the same name makes it
    // take a name of its own, as a repeated column does.
    QSet<QString> used;
    for (Field *f : fields())
        if (!f->isData())
            used.insert(f->fieldName());
    m_columnFields.clear();
    for (const db::Column &c : columns) {
        QString name = c.name.toUpper();
        if (used.contains(name)) {
            int n = 1;
            while (used.contains(name + QLatin1Char('_') + QString::number(n)))
                ++n;
            name += QLatin1Char('_') + QString::number(n);
        }
        used.insert(name);
        const bool own = !c.relation.isEmpty() && !c.field.isEmpty()
                         && c.relation.compare(table, Qt::CaseInsensitive) == 0;
        m_columnFields << bindDataField(name, naturalType(c), c.type == db::ColumnType::Text ? c.length : 0,
                                        c.relation, c.field, !own);
    }
    endBinding();

    // Values the server gives in the field's own form are taken as they are; the others
    // (money, a declared type, text declared shorter than its column) are converted.
    m_natural = QVector<bool>(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const Field *f = m_columnFields[i];
        m_natural[i] = f->dataType() == naturalType(columns[i]) && f->dataType() != FieldType::Money
                       && (f->dataType() != FieldType::String || f->size() == 0 || f->size() >= columns[i].length);
    }
    rows.clear();
    fetchRows(rows, firstRows);
}

void Query::readRow(db::Statement &st, Row &row)
{
    row.values = RowValues(int(fields().size()));
    for (int i = 0; i < m_columnFields.size(); ++i) {
        const QVariant v = st.value(i);
        row.values.set(m_columnFields[i]->index(), m_natural[i] || !v.isValid() ? v : m_columnFields[i]->convert(v));
    }
}

bool Query::rowsPending() const { return m_around ? m_aroundOpen : m_cursorOpen && m_statement; }

Query::Reading &Query::reading(Readings which, db::Statement &st)
{
    std::unique_ptr<Reading> &r = m_readings[which];
    if (!r)
        r = std::make_unique<Reading>(*this, st);
    return *r;
}

void Query::closeReading(Readings which)
{
    if (m_readings[which])
        m_readings[which]->close();
}

void Query::fetchRows(QList<Row> &rows, int count)
{
    if (!rowsPending())
        return;
    if (m_around) {
        m_aroundOpen = reading(FromReading, *m_aroundStatements[AroundFrom]).read(rows, count);
        return;
    }
    m_cursorOpen = reading(MainReading, *m_statement).read(rows, count);
}

void Query::fetchRowsFromStart(QList<Row> &rows, int count)
{
    if (m_around && m_cursorOpen && m_statement)
        m_cursorOpen = reading(MainReading, *m_statement).read(rows, count);
}

void Query::closeFromStart()
{
    closeReading(MainReading);
    m_cursorOpen = false;
}

void Query::bindWith(db::Statement &st, const QVariantMap &given)
{
    const QVariantMap own = paramValues();
    for (const QString &p : st.paramNames())
        st.setParam(p, given.contains(p.toUpper()) ? given.value(p.toUpper()) : bindable(own.value(p.toUpper())));
}

db::Statement *Query::aroundStatement(Around which)
{
    if (m_aroundFailed || !m_statement || !m_plainSelect)
        return nullptr;
    if (m_aroundStatements[which])
        return m_aroundStatements[which].get();
    const QString text = effectiveSql();
    const QString column = sql::ascendingColumn(text);
    Field *f = column.isEmpty() ? nullptr : findField(column);
    if (!f || !m_columnFields.contains(f) || f->fieldName() != column) {
        m_aroundFailed = true;
        return nullptr;
    }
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
    case AroundCountFromMarked: {
        // The mark of the list's table (its rows counted without reading their values) and
        // the rows from the value on (a range of the column's index), in one reading.
        const QString table = sql::singleTable(text);
        if (table.isEmpty())
            return nullptr;
        statement = QStringLiteral("SELECT M.*, (SELECT COUNT(*) %1D.%2 >= :PROCURADO_0) FROM (SELECT ")
                    + tableMarkColumns + QStringLiteral(" FROM ") + table + QStringLiteral(") M");
        break;
    }
    case AroundFrom:
        statement = QStringLiteral("SELECT D.* %1D.%2 >= :PROCURADO_0\nORDER BY D.%2");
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
        if (which > AroundCountFromMarked && st->columns().size() != m_columnFields.size())
            throw Error(QStringLiteral("columns"));
        m_aroundStatements[which] = std::move(st);
        return m_aroundStatements[which].get();
    } catch (const std::exception &) {
        // The ends only guess which way to count: without them the rows are still counted.
        if (which == AroundEnds)
            return nullptr;
        // A text the server cannot take as a derived table: it is read from its start.
        m_aroundFailed = true;
        for (Readings r : {FromReading, BeforeReading, NullReading})
            m_readings[r].reset();
        for (auto &st : m_aroundStatements)
            st.reset();
        return nullptr;
    }
}

// The rows counted before a value: those of the text without the lookups it joins, when the
// column is read from a table kept there; empty otherwise.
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

QVariant Query::aroundValue(const Row &row) const
{
    const QString column = sql::ascendingColumn(effectiveSql());
    const Field *f = column.isEmpty() ? nullptr : findField(column);
    return f ? row.values.value(f->index()) : QVariant();
}

const Query::ValueEnds &Query::valueEnds()
{
    const QVariant under = QVariantList{paramValues(), effectiveSql()};
    if (m_valueEnds.under == under)
        return m_valueEnds;
    m_valueEnds = {under, {}, {}};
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

bool Query::nearerTheEnd(const QVariant &value)
{
    // Where the value falls among the places counted before, or between the list's ends. A
    // wrong guess (places counted before others changed the list) only costs the longer count.
    if (m_lastCount <= 0)
        return false;
    // The end is counted with every row of the table (a fifth of the cost, their values are
    // not read) and the rows from the value on; the start, with the rows before it.
    const int likely = likelyBefore(value, nearestPlaces(value), m_lastCount);
    return likely > m_lastCount - likely + m_lastCount / 5;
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
    const int total = m_placesTotal;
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
        // The rows counted under the mark, less those from the value on.
        const std::optional<int> n = countFrom(value);
        return n ? qMax(0, total - *n) : -1;
    }
    case Start:
        break;
    }
    return -1;
}

QVariant Query::markPlaces()
{
    const QVariant mark = placesMark();
    if (!mark.isValid()) {
        m_ownAdds.clear();
        return mark;
    }
    if (mark != m_placesCountedUnder) {
        if (placesFollowOwnAdd(mark)) {
            if (m_placesTotal >= 0)
                ++m_placesTotal;
        } else {
            m_countedPlaces.clear();
            m_placesTotal = -1;
        }
        m_placesCountedUnder = mark;
    }
    // The mark read after the own rows were committed shows them, or never will.
    m_ownAdds.clear();
    return mark;
}

bool Query::placesFollowOwnAdd(const QVariant &mark)
{
    // Only a mark of the list's own says that a row entered the list: a table's trace moves
    // for a row the list does not show as well.
    if (m_placesMarkText.isEmpty() || m_ownAdds.size() != 1 || (m_countedPlaces.isEmpty() && m_placesTotal < 0))
        return false;
    // The same list (its parameters and text), its trace one row longer by the own
    // transaction's: the newest, and the rows' sum grown by its number (a trace pruned
    // meanwhile while others wrote would not add up).
    const QVariantList was = m_placesCountedUnder.toList(), now = mark.toList();
    if (was.isEmpty() || was.size() != now.size() || was.mid(1) != now.mid(1))
        return false;
    const QVariantList traceWas = was.first().toList(), traceNow = now.first().toList();
    const OwnAdd own = m_ownAdds.first();
    if (traceWas.size() != 3 || traceNow.size() != 3 || !own.transaction.isValid() || own.transaction.isNull())
        return false;
    const double transaction = own.transaction.toDouble();
    const bool newestWas = traceWas.at(1).isNull() || traceWas.at(1).toDouble() < transaction;
    if (traceNow.at(0).toLongLong() != traceWas.at(0).toLongLong() + 1 || traceNow.at(1).toDouble() != transaction
        || !newestWas || traceNow.at(2).toDouble() != traceWas.at(2).toDouble() + transaction)
        return false;
    if (!own.value.isValid() || own.value.isNull()) {
        // Rows without a value come before every value.
        for (auto &place : m_countedPlaces)
            ++place.second;
        return true;
    }
    // Where the new row falls among the places is told by the server, whose order may not be
    // this side's: the rows counted from the nearest place up to the row, less those from the
    // row up to the place, as the database holds them now. The place is a row's value, and
    // the new row is the only row added: more than none up means the row comes after the
    // place; down, the new row is among those counted; none, the row has the place's value.
    if (m_countedPlaces.isEmpty())
        return true;  // only the rows counted
    const NearestPlaces near = nearestPlaces(own.value);
    const std::pair<QVariant, int> *nearest = near.same ? near.same : near.below ? near.below : near.above;
    if (!nearest)
        return false;
    const std::optional<int> between = countBetween(nearest->first, own.value);
    if (!between)
        return false;
    const int rowsBefore = nearest->second + *between + (*between < 0 ? 1 : 0);
    // A place with more rows before it than the new row lies after it, one with fewer before
    // it. Those with as many are all of the first value from the new row's on: after the row
    // unless it has their value, which the count from one of them to the row tells.
    std::optional<bool> tiesAfter;
    if (*between == 0 || *between == -1)
        tiesAfter = *between == -1;
    for (const auto &place : m_countedPlaces) {
        if (place.second != rowsBefore || tiesAfter.has_value())
            continue;
        const std::optional<int> fromTie = countBetween(place.first, own.value);
        if (!fromTie || (*fromTie != 0 && *fromTie != -1))
            return false;
        tiesAfter = *fromTie == -1;
    }
    for (auto &place : m_countedPlaces)
        if (place.second > rowsBefore || (place.second == rowsBefore && tiesAfter.value_or(false)))
            ++place.second;
    if (m_countedPlaces.size() >= maxCountedPlaces)
        m_countedPlaces.removeFirst();
    m_countedPlaces.append({own.value, rowsBefore});
    return true;
}

int Query::countBefore(const Row &row)
{
    const QVariant value = aroundValue(row);
    db::Statement *st = value.isValid() && !value.isNull() ? aroundStatement(AroundCount) : nullptr;
    if (!st || !aroundStatement(AroundFrom) || !aroundStatement(AroundBefore) || !aroundStatement(AroundNull))
        return -1;
    const auto run = [&](db::Statement &counting) {
        counting.setTransaction(readingTransaction());
        bindWith(counting, {{QStringLiteral("PROCURADO_0"), bindable(value)}});
        return firstRowValues(counting);
    };
    int n = -1;
    // The list's places marked before anything is counted: a change landing meanwhile changes
    // the next mark, and what is counted now is not trusted then.
    if (markPlaces().isValid()) {
        n = countFromPlaces(value);
    } else {
        // A row nearer the end is counted from there: the rows of a whole table, or of a list
        // counted under the mark its table still has (read in the same statement), less those
        // from the row's value on.
        const bool whole = !sql::wholeTable(effectiveSql()).isEmpty();
        const bool counted = countHeld() >= 0 && countHeldMark().isValid();
        if (nearerTheEnd(value) && (whole || counted))
            if (db::Statement *marked = aroundStatement(AroundCountFromMarked)) {
                const QVariantList row = run(*marked);
                if (row.size() == tableMarkColumnCount + 1) {
                    const TableMark mark = tableMarkOf(row, 0);
                    const int fromValue = row.at(tableMarkColumnCount).toInt();
                    if (whole)
                        n = qMax(0, mark.rows - fromValue);
                    else if (markOf(mark.rows, mark.newest) == countHeldMark())
                        n = qMax(0, countHeld() - fromValue);
                }
            }
    }
    if (n < 0)
        n = run(*st).value(0, -1).toInt();
    if (n >= 0) {
        if (m_countedPlaces.size() >= maxCountedPlaces)
            m_countedPlaces.removeFirst();
        m_countedPlaces.append({value, n});
    }
    return n;
}

QVariantList Query::markRow(std::unique_ptr<db::Statement> &kept, const QString &text)
{
    if (!kept) {
        auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
        st->prepare(text);
        kept = std::move(st);
    }
    kept->setTransaction(readingTransaction());
    bindWith(*kept, {});
    return firstRowValues(*kept);
}

QVariant Query::placesMark()
{
    if (!m_statement)
        return {};
    // A list of the rows of a traced table that only its own values choose: any row added,
    // deleted or moved writes the table, and moves its trace.
    if (m_placesMarkText.isEmpty()) {
        const QString table = sql::singleTable(effectiveSql());
        const QVariantList trace = table.isEmpty() ? QVariantList() : tableTrace(table);
        return trace.isEmpty() ? QVariant() : QVariantList{trace, table, paramValues(), effectiveSql()};
    }
    if (m_placesMarkFailed)
        return {};
    try {
        db::QuietErrors quiet(*m_connection);
        const QVariantList values = markRow(m_placesMarkStatement, m_placesMarkText);
        if (values.isEmpty())
            return {};
        return QVariantList{values, paramValues(), effectiveSql()};
    } catch (const std::exception &) {
        // A database without what marks the places: the list is marked as any other.
        m_placesMarkFailed = true;
        m_placesMarkStatement.reset();
        return {};
    }
}

void Query::setPlacesMark(const QString &select)
{
    m_placesMarkText = select;
    m_placesMarkStatement.reset();
    m_placesMarkFailed = false;
    m_placesCountedUnder = QVariant();
    m_countedPlaces.clear();
    m_placesTotal = -1;
    m_ownAdds.clear();
}

bool Query::openAround(const Row &row)
{
    const QVariant value = aroundValue(row);
    if (!value.isValid() || value.isNull() || !aroundStatement(AroundFrom))
        return false;
    closeAround();
    for (const Around which : {AroundFrom, AroundBefore, AroundNull}) {
        const QVariantMap given = which == AroundNull ? QVariantMap() : QVariantMap{{QStringLiteral("PROCURADO_0"), bindable(value)}};
        aroundReading(which).start([&](db::Statement &s) { bindWith(s, given); });
    }
    m_around = true;
    m_aroundOpen = true;
    m_beforePhase = 0;
    m_endBefore = true;
    return true;
}

void Query::prepareJumps()
{
    if (!active())
        return;
    for (const Around which : {AroundCount, AroundCountBetween, AroundCountFrom})
        if (!aroundStatement(which))
            return;
    endsStatement();
    for (const Around which : {AroundFrom, AroundBefore, AroundNull}) {
        if (!aroundStatement(which))
            return;
        aroundReading(which).prepare();
    }
}

Query::Reading &Query::aroundReading(Around which)
{
    db::Statement &st = *m_aroundStatements[which];
    st.setTransaction(readingTransaction());
    return reading(which == AroundFrom ? FromReading : which == AroundBefore ? BeforeReading : NullReading, st);
}

bool Query::leaveAround()
{
    if (!m_around || !m_cursorOpen || !m_statement)
        return false;
    closeAround();
    return true;
}

void Query::closeAround()
{
    for (Readings r : {FromReading, BeforeReading, NullReading})
        closeReading(r);
    m_around = false;
    m_aroundOpen = false;
    m_beforePhase = 2;
    m_endBefore = false;
}

namespace {

// While one refresh goes over the open queries, the mark of a table serves every list of it:
// it was taken before any of those lists read its rows again.
struct MarkRound {
    db::Connection *connection;
    QHash<std::pair<db::Transaction *, QString>, Query::TableMark> marks;
};
MarkRound *markRound = nullptr;

// The rows of each table when it was last marked, by connection and table: whether marking
// a table costs little beside counting a list of part of it.
QHash<QString, int> &rowsMarked()
{
    static QHash<QString, int> rows;
    return rows;
}

// The statement reading each traced table's trace, by table (upper case).
QHash<QString, QString> &tableTraces()
{
    static QHash<QString, QString> traces;
    return traces;
}

// The mark of each traced table as last taken, by connection and table, with the trace read
// before it was taken: while the trace reads the same, the table holds what it held then.
struct TracedMark {
    QVariantList trace;
    Query::TableMark mark;
};
QHash<QString, TracedMark> &tracedMarks()
{
    static QHash<QString, TracedMark> marks;
    return marks;
}

} // namespace

void Query::setTableTrace(const QString &table, const QString &select)
{
    if (select.isEmpty())
        tableTraces().remove(table.toUpper());
    else
        tableTraces().insert(table.toUpper(), select);
    tracedMarks().clear();
}

QVariantList Query::tableTrace(const QString &table)
{
    const QString text = tableTraces().value(table.toUpper());
    if (text.isEmpty())
        return {};
    auto known = m_traceStatements.find(table);
    if (known != m_traceStatements.end() && !*known)
        return {};  // a database without the trace
    try {
        db::QuietErrors quiet(*m_connection);
        if (known == m_traceStatements.end()) {
            auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
            st->prepare(text);
            known = m_traceStatements.insert(table, std::move(st));
        }
        db::Statement &st = **known;
        st.setTransaction(readingTransaction());
        return firstRowValues(st);
    } catch (const std::exception &) {
        m_traceStatements.insert(table, nullptr);
        return {};
    }
}

QString Query::markedTableKey(const QString &table) const
{
    return QString::number(quintptr(m_connection)) + QLatin1Char('/') + m_connection->databaseName() + QLatin1Char('/')
           + table;
}

Query::TableMark Query::markTable(const QString &table)
{
    const std::pair<db::Transaction *, QString> roundKey{readingTransaction(), table};
    if (markRound && markRound->connection == m_connection)
        if (const auto it = markRound->marks.constFind(roundKey); it != markRound->marks.constEnd())
            return *it;
    auto known = m_markStatements.find(table);
    if (known != m_markStatements.end() && !*known)
        return {};  // a table the server would not mark
    // A traced table is counted again only once its trace moved: read first, so that a write
    // landing while the table is counted moves the next one.
    const QVariantList trace = tableTrace(table);
    const QString key = markedTableKey(table);
    TableMark mark;
    if (!trace.isEmpty())
        if (const auto it = tracedMarks().constFind(key); it != tracedMarks().constEnd() && it->trace == trace)
            mark = it->mark;
    if (mark.rows < 0) {
        try {
            db::QuietErrors quiet(*m_connection);
            if (known == m_markStatements.end()) {
                auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
                st->prepare(QStringLiteral("SELECT %1 FROM %2").arg(tableMarkColumns, table));
                known = m_markStatements.insert(table, std::move(st));
            }
            db::Statement &st = **known;
            st.setTransaction(readingTransaction());
            if (const QVariantList values = firstRowValues(st); !values.isEmpty())
                mark = tableMarkOf(values, 0);
        } catch (const std::exception &) {
            // A table the server will not mark: its lists are counted as any other list.
            m_markStatements.insert(table, nullptr);
            return {};
        }
    }
    if (!trace.isEmpty() && mark.rows >= 0)
        tracedMarks().insert(key, {trace, mark});
    rowsMarked().insert(key, mark.rows);
    if (markRound && markRound->connection == m_connection)
        markRound->marks.insert(roundKey, mark);
    return mark;
}

QVariant Query::markOf(int tableRows, const QVariant &newest) const
{
    // The list's own parameters too: other values, other rows.
    return QVariantList{tableRows, newest, paramValues()};
}

QVariant Query::storeMark()
{
    if (!m_statement)
        return {};
    if (const QVariant places = placesMark(); places.isValid())
        return places;
    const QString text = effectiveSql();
    QString table = sql::wholeTable(text);
    if (table.isEmpty()) {
        // A list of part of a table is marked through the whole table only where that costs
        // little beside counting the list itself: a table not much larger than the list.
        table = sql::singleTable(text);
        const int tableRows = table.isEmpty() ? -1 : rowsMarked().value(markedTableKey(table), -1);
        if (tableRows < 0 || m_lastCount < 0 || tableRows > 4 * qMax(m_lastCount, 1000))
            return {};
    }
    const TableMark mark = markTable(table);
    return mark.rows < 0 ? QVariant() : markOf(mark.rows, mark.newest);
}

QVariant Query::rowsMark(int rowsHeld)
{
    if (!m_statement || !m_plainSelect)
        return {};
    if (!m_rowsMarkText) {
        m_rowsMarkText = std::make_unique<RowsMarkText>();
        m_rowsMarkText->from = sql::rowsMarkFrom(effectiveSql(), [this](const QString &table) { return primaryKey(table); },
                                                 m_rowsMarkText->lookups);
    }
    if (m_rowsMarkText->from.isEmpty())
        return {};
    // A list kept goes on reading where it was: only where its readings can.
    for (const auto &r : m_readings)
        if (r && !r->goesOn())
            return {};
    // A list of a whole table has the table's mark, which the other lists of the table share.
    if (m_rowsMarkText->lookups.isEmpty())
        if (const QString table = sql::wholeTable(effectiveSql());
            !table.isEmpty() && m_rowsMarkText->from.compare(QStringLiteral("FROM ") + table, Qt::CaseInsensitive) == 0) {
            const TableMark mark = markTable(table);
            return mark.rows < 0 ? QVariant() : QVariantList{markOf(mark.rows, mark.newest), effectiveSql()};
        }
    // Any other list is marked only where reading it again costs more than marking it: where
    // it cannot be read around its current row, and is read again from its start up to it.
    if (aroundStatement(AroundFrom))
        return {};
    // A lookup's table is marked whole only where that costs little beside reading the list
    // again: a table not much larger than the list (as its last mark found it, or this one).
    const int affordable = 4 * qMax(rowsHeld, 1000);
    QVariantList marks;
    for (const QString &table : std::as_const(m_rowsMarkText->lookups)) {
        if (rowsMarked().value(markedTableKey(table), -1) > affordable)
            return {};
        const TableMark mark = markTable(table);
        if (mark.rows < 0 || mark.rows > affordable)
            return {};
        marks << mark.rows << mark.newest;
    }
    try {
        db::QuietErrors quiet(*m_connection);
        const QVariantList own = markRow(m_rowsMarkStatement, QStringLiteral("SELECT %1 %2").arg(tableMarkColumns, m_rowsMarkText->from));
        if (own.isEmpty())
            return {};
        marks << own;
    } catch (const std::exception &) {
        // A text the server will not mark so: its rows are read again at every refresh.
        m_rowsMarkText->from.clear();
        m_rowsMarkStatement.reset();
        return {};
    }
    return QVariantList{marks, paramValues(), effectiveSql()};
}

int Query::countRows()
{
    if (m_countFailed || !m_statement)
        return -1;
    // Counted again: the list's ends are read again at the next guess.
    m_valueEnds = {};
    // A list whose places are marked: its rows counted under the mark read before (a change
    // landing meanwhile moves the next one) hold while the mark does, and count the rows
    // before a row from the end (countFromPlaces).
    const QVariant places = markPlaces();
    // A list of a whole table is counted with the table's mark, in the same reading.
    if (const QString table = sql::wholeTable(effectiveSql()); !table.isEmpty())
        if (const TableMark mark = markTable(table); mark.rows >= 0) {
            m_lastCount = mark.rows;
            if (places.isValid())
                m_placesTotal = mark.rows;
            return mark.rows;
        }
    try {
        db::QuietErrors quiet(*m_connection);
        if (!m_countStatement)
            m_countStatement = prepareCount();
        m_countStatement->setTransaction(readingTransaction());
        bindParams(*m_countStatement);
        m_countStatement->execute();
        const int n = m_countStatement->fetch() ? m_countStatement->value(0).toInt() : -1;
        m_countStatement->close();
        m_lastCount = n;
        if (places.isValid() && n >= 0)
            m_placesTotal = n;
        return n;
    } catch (const std::exception &) {
        // A text the server cannot count as a derived table (repeated column names ...):
        // the rows are then counted by reading them.
        m_countFailed = true;
        m_countStatement.reset();
        return -1;
    }
}

// The count of the text's rows. A lookup joined to the rows (a LEFT JOIN on the key of its
// table) neither adds nor removes a row: the count leaves it out, and does not read it for
// every row, unless the server cannot count the text so.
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

bool Query::openFromEnd()
{
    if (m_endFailed || !m_statement || !m_plainSelect || m_endBefore)
        return false;
    try {
        db::QuietErrors quiet(*m_connection);
        if (!m_endStatement) {
            const QString reversed = sql::reversedOrder(effectiveSql());
            if (reversed.isEmpty()) {
                m_endFailed = true;
                return false;
            }
            auto st = std::make_unique<db::Statement>(*m_connection, readingTransaction());
            st->prepare(reversed);
            st->setDeferBlobs(true);
            m_endStatement = std::move(st);
        }
        closeReading(EndReading);
        m_endStatement->setTransaction(readingTransaction());
        reading(EndReading, *m_endStatement).start([this](db::Statement &s) { bindParams(s); });
        return true;
    } catch (const std::exception &) {
        // A text the server cannot read the other way: its rows come from the start only.
        m_endFailed = true;
        m_readings[EndReading].reset();
        m_endStatement.reset();
        return false;
    }
}

void Query::fetchRowsFromEnd(QList<Row> &rows, int count)
{
    if (m_endBefore) {
        // The rows before the value, last first; then those without a value, which come first.
        while (m_beforePhase < 2 && rows.size() < count) {
            const Around which = m_beforePhase == 0 ? AroundBefore : AroundNull;
            Reading &r = reading(m_beforePhase == 0 ? BeforeReading : NullReading, *m_aroundStatements[which]);
            if (!r.read(rows, count - int(rows.size()))) {
                r.close();
                ++m_beforePhase;
            }
        }
        return;
    }
    if (m_endStatement)
        reading(EndReading, *m_endStatement).read(rows, count);
}

bool Query::findRows(const QList<Field *> &fields, const QVariantList &values, QList<Row> &rows)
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
            st->prepare(QStringLiteral("SELECT D.* FROM (%1\n) D WHERE %2").arg(text, where.join(QStringLiteral(" AND "))));
            st->setDeferBlobs(true);
            if (st->columns().size() != m_columnFields.size())
                throw Error(QStringLiteral("columns"));
            it = m_findStatements.insert(name, st);
        }
        db::Statement &st = **it;
        st.close();
        st.setTransaction(readingTransaction());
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

void Query::closeFromEnd()
{
    if (m_endBefore) {
        closeReading(BeforeReading);
        closeReading(NullReading);
        m_beforePhase = 2;
        m_endBefore = false;
        return;
    }
    closeReading(EndReading);
}

db::Transaction *Query::readingTransaction() const
{
    if (m_transaction)
        return m_transaction;
    // Inside a unit of work the query reads what the unit has written so far.
    if (UnitOfWork *unit = UnitOfWork::current(m_connection))
        return &unit->transaction();
    return &m_connection->readTransaction();
}

QVariant Query::deferredValue(const QVariant &stored) const
{
    if (stored.typeId() != qMetaTypeId<db::BlobRef>())
        return stored;
    // Blobs are read when asked for; the last few are kept, since a grid or a report asks
    // for the same one again and again.
    const auto ref = stored.value<db::BlobRef>();
    const QString key = QString::number(ref.high) + QLatin1Char(':') + QString::number(ref.low);
    for (const auto &[k, v] : m_blobCache)
        if (k == key)
            return v;
    const QVariant value = m_connection->readBlob(ref, readingTransaction());
    if (m_blobCache.size() >= 16)
        m_blobCache.removeFirst();
    m_blobCache.append({key, value});
    return value;
}

void Query::closeData()
{
    m_blobCache.clear();
    closeAround();
    closeReading(MainReading);
    m_cursorOpen = false;
}

void Query::initNewRow()
{
    if (!masterSource())
        return;
    const QVariantMap values = masterValues();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (Field *f = findField(it.key()); f && ownColumn(f) && it.value().isValid())
            f->setValue(it.value());
}

QList<Field *> Query::readBackFields() const
{
    QList<Field *> own;
    for (Field *f : fields())
        if (ownColumn(f) && f->dataType() != FieldType::Blob && f->dataType() != FieldType::Memo)
            own << f;
    return own;
}

db::Statement &Query::dmlStatement(const QString &sql)
{
    auto it = m_dml.find(sql);
    if (it == m_dml.end()) {
        if (m_dml.size() >= 32)  // edits of ever other columns: keep the cache small
            m_dml.clear();
        auto st = std::make_shared<db::Statement>(*m_connection, m_transaction);
        st->prepare(sql);
        it = m_dml.insert(sql, st);
    }
    return **it;
}

namespace {

// " RETURNING A, B": what the database stored (defaults, triggers, rounding to the column's
// scale) comes back with the write itself.
QString returning(const QList<Field *> &fields, const QString &also = {})
{
    QStringList columns;
    for (const Field *f : fields)
        columns << f->originColumn();
    if (!also.isEmpty())
        columns << also;
    return columns.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + columns.join(QStringLiteral(", "));
}

} // namespace

void Query::insertData(Row &row, const QVector<bool> &assigned)
{
    QStringList columns, placeholders;
    QVariantMap params;
    for (Field *f : fields()) {
        if (!ownColumn(f) || !assigned.value(f->index()))
            continue;
        const QString p = QStringLiteral("P%1").arg(params.size());
        columns << f->originColumn();
        placeholders << QLatin1Char(':') + p;
        params.insert(p, bindable(row.values.value(f->index())));
    }
    const QList<Field *> back = readBackFields();
    // A row added while places are counted, alone in a transaction committed with it: the
    // transaction's number comes back, to tell its trace from others' (placesFollowOwnAdd).
    const bool alone = !m_transaction && !m_connection->workTransaction() && m_connection->defaultTransaction().autoCommit();
    const bool ownAdd = alone && !m_placesMarkText.isEmpty() && (!m_countedPlaces.isEmpty() || m_placesTotal >= 0)
                        && m_placesCountedUnder.isValid();
    const QString sql = (columns.isEmpty()
                             ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(updateTable())
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(updateTable(), columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))))
                        + returning(back, ownAdd ? QStringLiteral("CAST(CURRENT_TRANSACTION AS DOUBLE PRECISION)") : QString());
    db::Statement &st = dmlStatement(sql);
    st.clearParams();
    st.setParams(params);
    st.execute();
    for (int i = 0; i < back.size(); ++i) {
        const QVariant v = st.value(i);
        row.values.set(back[i]->index(), v.isValid() ? back[i]->convert(v) : QVariant());
    }
    if (ownAdd)
        m_ownAdds.append({st.value(int(back.size())), aroundValue(row)});
    if (UnitOfWork *unit = unitOfWork())
        unit->onRollback([self = QPointer<Query>(this), id = row.id] {
            if (self)
                self->forgetRow(id);
        });
}

void Query::updateData(const Row &before, Row &row, const QVector<bool> &assigned)
{
    QStringList sets;
    QVariantMap params;
    for (Field *f : fields()) {
        if (!ownColumn(f) || !assigned.value(f->index()))
            continue;
        const QVariant now = row.values.value(f->index());
        if (sameStored(now, before.values.value(f->index())))
            continue;
        const QString p = QStringLiteral("P%1").arg(params.size());
        sets << QStringLiteral("%1 = :%2").arg(f->originColumn(), p);
        params.insert(p, bindable(now));
    }
    if (sets.isEmpty())
        return;
    const QString where = keyCondition(before, params);
    const QList<Field *> back = readBackFields();
    db::Statement &st = dmlStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(updateTable(), sets.join(QStringLiteral(", ")), where)
                                     + returning(back));
    st.clearParams();
    st.setParams(params);
    st.execute();
    if (st.rowsAffected() == 0)
        throw Error(rowNotFound());
    for (int i = 0; i < back.size(); ++i) {
        const QVariant v = st.value(i);
        row.values.set(back[i]->index(), v.isValid() ? back[i]->convert(v) : QVariant());
    }
    if (UnitOfWork *unit = unitOfWork())
        unit->onRollback([self = QPointer<Query>(this), before] {
            if (self)
                self->restoreRow(before);
        });
}

void Query::deleteData(const Row &row)
{
    QVariantMap params;
    const QString where = keyCondition(row, params);
    db::Statement &st = dmlStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(updateTable(), where));
    st.clearParams();
    st.setParams(params);
    st.execute();
    if (st.rowsAffected() == 0)
        throw Error(rowNotFound());
    if (UnitOfWork *unit = unitOfWork())
        unit->onRollback([self = QPointer<Query>(this), row, at = currentViewPos()] {
            if (self)
                self->reinstateRow(row, at);
        });
}

UnitOfWork *Query::unitOfWork() const
{
    // Writes in a transaction of the query's own are its owner's business.
    return m_transaction ? nullptr : UnitOfWork::current(m_connection);
}

void Query::stateChanged()
{
    auto &registry = openRegistry();
    if (active()) {
        if (!registry.contains(this))
            registry << this;
    } else {
        registry.removeOne(this);
    }
}

void commitAndRefresh(db::Connection *connection)
{
    if (connection->defaultTransaction().active())
        connection->defaultTransaction().commit();
    MarkRound round{connection, {}};
    const QScopedValueRollback roundOn(markRound, &round);
    // A refresh may reopen details or close other queries through their handlers:
    // hold each one by a guarded pointer taken before any of them runs.
    QList<QPointer<Query>> queries;
    for (Query *q : std::as_const(openRegistry()))
        if (q->connection() == connection && q->active())
            queries << q;
    for (const QPointer<Query> &q : std::as_const(queries)) {
        if (q && q->state() == DataSetState::Browse)
            q->refresh();
    }
}

} // namespace ds
