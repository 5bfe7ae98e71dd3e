#include "dataset/Query.h"

#include "core/Money.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "dataset/FilterExpression.h"
#include "dataset/DatasetDetail.h"
#include "dataset/QueryReadingDetail.h"
#include "dataset/SqlClauses.h"
#include "dataset/UnitOfWork.h"

#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <optional>

namespace ds {

using detail::bindable;

namespace {

// The refresh of every open list of a connection under way (commitAndRefresh): its snapshot.
struct RefreshRound {
    db::Connection *connection;
    std::shared_ptr<void> snapshot;
};
RefreshRound *g_round = nullptr;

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

QString rowChangedElsewhere()
{
    return QStringLiteral("Este registro foi alterado em outra estação de trabalho depois de ser lido nesta: nada foi gravado. "
                          "Os dados atuais estão na tela; faça a alteração novamente, se ainda for preciso.");
}

QString rowDeletedElsewhere()
{
    return QStringLiteral("Este registro foi apagado em outra estação de trabalho: nada foi gravado.");
}

// A write that met another program's write to the row: one still under way, or one done
// since this program read the row.
bool metWriteElsewhere(const db::Error &e)
{
    for (const long code : {db::isc::update_conflict, db::isc::lock_conflict, db::isc::lock_timeout, db::isc::deadlock})
        if (e.codes().contains(code))
            return true;
    return e.code() == db::isc::random && e.lines().join(QLatin1Char(' ')).contains(QLatin1String("erased record"));
}

// " AND COLUMN ..." true while the column still holds the value this program read. Floats
// and money match within what reading them rounds off, times within the millisecond they
// are read to; memos and blobs are never compared.
QString stillHolds(const Field *f, const QVariant &read, QVariantMap &params)
{
    const QString column = f->originColumn();
    if (!read.isValid())
        return QStringLiteral(" AND %1 IS NULL").arg(column);
    const QString p = QStringLiteral("W%1").arg(params.size());
    const auto range = [&](const QVariant &low, const QVariant &high, const char *upper) {
        params.insert(p + QLatin1Char('L'), low);
        params.insert(p + QLatin1Char('H'), high);
        return QStringLiteral(" AND %1 >= :%2L AND %1 %3 :%2H").arg(column, p, QLatin1String(upper));
    };
    switch (f->dataType()) {
    case FieldType::Float:
    case FieldType::Money: {
        const double v = bindable(read).toDouble();
        const double slack = f->dataType() == FieldType::Money ? 0.00005 : std::max(std::abs(v) * 1e-12, 1e-300);
        return range(v - slack, v + slack, "<=");
    }
    case FieldType::DateTime:
        if (read.typeId() == QMetaType::QDateTime) {
            const QDateTime at = read.toDateTime();
            return range(at, at.addMSecs(1), "<");
        }
        break;
    default:
        break;
    }
    params.insert(p, bindable(read));
    return QStringLiteral(" AND %1 = :%2").arg(column, p);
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


std::shared_ptr<Query::Snapshot> Query::takeSnapshot()
{
    if (!g_round || g_round->connection != m_connection)
        return std::make_shared<Snapshot>(*m_connection);
    if (!g_round->snapshot)
        g_round->snapshot = std::make_shared<Snapshot>(*m_connection);
    return std::static_pointer_cast<Snapshot>(g_round->snapshot);
}

db::Transaction *Query::snapshotTransaction() const { return m_snapshot ? &m_snapshot->transaction : nullptr; }

namespace {
int g_snapshotIdleTime = 5000;
} // namespace

int snapshotIdleTime() { return g_snapshotIdleTime; }
void setSnapshotIdleTime(int msecs) { g_snapshotIdleTime = qMax(0, msecs); }

void Query::touchSnapshot(int msecs) const
{
    if (!m_snapshot)
        return;
    if (!m_idleTimer) {
        auto *self = const_cast<Query *>(this);
        m_idleTimer = new QTimer(self);
        m_idleTimer->setSingleShot(true);
        QObject::connect(m_idleTimer, &QTimer::timeout, self, &Query::snapshotIdle);
    }
    if (msecs < 0 && allFetched() && m_idleTimer->isActive())
        return;  // (ending at once already)
    m_idleTimer->start(msecs < 0 ? g_snapshotIdleTime : msecs);
}

void Query::readingFinished()
{
    // Every row is here: nothing more is read in the snapshot (the next turn of the event
    // loop, so that the work under way, a refresh placing its row, still has it).
    touchSnapshot(0);
}

void Query::snapshotIdle()
{
    if (!m_snapshot)
        return;
    // Kept while rows may still be read in it for work under way: a unit of work (what the
    // list wrote in it is in no other reading), a refresh of every list. Not for a row left in
    // edit: a form may stay so all day; the rows are read again after its post.
    if (!allFetched() && (UnitOfWork::current(m_connection) || g_round)) {
        touchSnapshot();
        return;
    }
    endSnapshot();
}

QString Query::countedText() const
{
    QString text = effectiveSql();
    const QVariantMap params = paramValues();
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        text += QChar(0x1E) + it.key() + QLatin1Char('=') + detail::canonicalKey(it.value());
    return text;
}

void Query::reuseCounts()
{
    if (m_markRead || !readsSnapshot())
        return;
    m_markRead = true;
    if (!m_tablesRead) {
        const QString text = effectiveSql();
        m_tablesRead = sql::tablesRead(text);
        // The counts depend on the names the text counts by, and on the rows' keys.
        m_columnsCounted = sql::columnsCounted(text);
        if (m_columnsCounted) {
            for (const QString &key : keyFields())
                if (!m_columnsCounted->contains(key.toUpper()))
                    *m_columnsCounted << key.toUpper();
            m_columnsCounted->sort();
        }
    }
    if (m_tablesRead->isEmpty())
        return;
    // One reading of the mark per snapshot, tables and columns serves every list counting in it.
    const QString marked = m_tablesRead->join(QLatin1Char(',')) + QLatin1Char('|')
                           + (m_columnsCounted ? m_columnsCounted->join(QLatin1Char(',')) : QStringLiteral("*"));
    if (const auto it = m_snapshot->marks.constFind(marked); it != m_snapshot->marks.constEnd()) {
        m_mark = *it;
    } else {
        try {
            db::QuietErrors quiet(*m_connection);
            m_mark = db::readChangeMark(m_snapshot->transaction, *m_tablesRead, m_columnsCounted);
        } catch (const std::exception &) {
            m_mark = {};  // (unknown: nothing is taken over)
        }
        m_snapshot->marks.insert(marked, m_mark);
    }
    if (!(m_mark == m_counted.mark) || m_counted.text != countedText())
        return;
    // Nothing written to the tables since those counts: they hold in this snapshot too.
    if (m_lastCount < 0)
        m_lastCount = m_counted.rows;
    if (m_countedPlaces.isEmpty())
        m_countedPlaces = m_counted.places;
    if (!m_valueEnds.read && m_counted.endsRead)
        m_valueEnds = {true, m_counted.low, m_counted.high};
}

void Query::keepCounts()
{
    if (!m_markRead || !m_mark.known() || (m_lastCount < 0 && m_countedPlaces.isEmpty() && !m_valueEnds.read))
        return;
    m_counted = {m_mark, countedText(), m_lastCount, m_countedPlaces, m_valueEnds.read, m_valueEnds.low, m_valueEnds.high};
}

void Query::endSnapshot()
{
    if (!m_snapshot)
        return;
    keepCounts();
    m_markRead = false;
    for (int r = 0; r < ReadingCount; ++r)
        closeReadingOf(Readings(r));
    m_cursorOpen = false;
    m_forward = m_backward = -1;
    // Places and ends counted belong to the snapshot.
    m_countedPlaces.clear();
    m_valueEnds = {};
    m_readingLost = active() && !allFetched();
    releaseSnapshot();
}

bool Query::loseReading()
{
    if (!m_readingLost && readsSnapshot() && !allFetched())
        endSnapshot();
    return m_readingLost;
}

void Query::releaseSnapshot()
{
    if (m_idleTimer)
        m_idleTimer->stop();
    // The snapshot ends with the last list reading in it: it would keep old versions of rows
    // from being cleared.
    if (const std::shared_ptr<Snapshot> was = std::exchange(m_snapshot, nullptr); was && was.use_count() == 1) {
        if (was->transaction.active() && m_connectionAlive && m_connection->connected()) {
            try {
                db::QuietErrors quiet(*m_connection);
                was->transaction.commit();
            } catch (const std::exception &) {
                // (a lost connection ends it all the same)
            }
        }
    }
}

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
        (void)m_endStatement.release();
        for (auto &st : m_aroundStatements)
            (void)st.release();
        for (auto &st : m_findStatements)
            new std::shared_ptr<db::Statement>(st);  // kept alive, never destroyed
        m_findStatements.clear();
        for (auto &st : m_dml)
            new std::shared_ptr<db::Statement>(st);  // kept alive, never destroyed
        m_dml.clear();
        if (m_snapshot)
            new std::shared_ptr<Snapshot>(std::move(m_snapshot));  // kept alive, never destroyed
        m_cursorOpen = false;
        m_forward = m_backward = -1;
        return;
    }
    m_cursorOpen = false;
    m_forward = m_backward = -1;
    for (auto &r : m_readings)
        r.reset();
    m_statement.reset();
    m_countStatement.reset();
    m_countFailed = false;
    m_endStatement.reset();
    m_endFailed = false;
    for (auto &st : m_aroundStatements)
        st.reset();
    m_aroundFailed = false;
    m_canReadAround.reset();
    m_orderField.reset();
    m_countedPlaces.clear();
    m_lastCount = -1;
    m_valueEnds = {};
    m_endsAtIndexEnds.reset();
    m_tablesRead.reset();
    m_columnsCounted.reset();
    m_markRead = false;
    m_counted = {};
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
    m_tablesRead.reset();  // (read again with the columns the counts depend on, keys among them)
    m_columnsCounted.reset();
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

void Query::setWatchedColumns(const QStringList &columns)
{
    m_watchedColumns.clear();
    for (const QString &c : columns)
        m_watchedColumns << c.toUpper();
}

void Query::setStampColumns(const QStringList &columns)
{
    m_stampColumns.clear();
    for (const QString &c : columns)
        m_stampColumns << c.toUpper();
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
    keepCounts();
    m_markRead = false;
    closeData();
    // Every reading of this open sees the database as it is now: counts, readings from the
    // end and around a row meet the first reading exactly (READING.md). A query reading in a
    // transaction of its own, or opened in a unit of work, sees what that transaction sees;
    // one open before the unit that reads its rows again keeps a reading of its own.
    if (m_plainSelect && !m_transaction && (!UnitOfWork::current(m_connection) || resuming()))
        m_snapshot = takeSnapshot();
    touchSnapshot();
    m_countedPlaces.clear();
    m_lastCount = -1;
    m_valueEnds = {};
    if (m_plainSelect || m_transaction)
        st.setTransaction(readingTransaction());
    if (UnitOfWork *unit = unitOfWork(); unit && !m_snapshot)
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
    m_orderField.reset();  // (the fields were bound again)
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


db::Transaction *Query::readingTransaction() const
{
    if (m_transaction)
        return m_transaction;
    // A list opened before a unit of work goes on in its own snapshot: its gaps and counts
    // are of that snapshot, and no reading of it is left open in the unit's transaction.
    if (db::Transaction *snapshot = snapshotTransaction(); snapshot && snapshot->active()) {
        touchSnapshot();
        return snapshot;
    }
    // Inside a unit of work the query reads what the unit has written so far.
    if (UnitOfWork *unit = UnitOfWork::current(m_connection))
        return &unit->transaction();
    return &m_connection->readTransaction();
}

db::Transaction *Query::nowTransaction() const
{
    if (m_transaction)
        return m_transaction;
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
    for (int r = 0; r < ReadingCount; ++r)
        closeReadingOf(Readings(r));
    m_cursorOpen = false;
    m_forward = m_backward = -1;
    m_readingLost = false;
    releaseSnapshot();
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
QString returning(const QList<Field *> &fields)
{
    QStringList columns;
    for (const Field *f : fields)
        columns << f->originColumn();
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
    const QString sql = (columns.isEmpty()
                             ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(updateTable())
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(updateTable(), columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))))
                        + returning(back);
    db::Statement &st = dmlStatement(sql);
    st.clearParams();
    st.setParams(params);
    st.execute();
    for (int i = 0; i < back.size(); ++i) {
        const QVariant v = st.value(i);
        row.values.set(back[i]->index(), v.isValid() ? back[i]->convert(v) : QVariant());
    }
    if (UnitOfWork *unit = unitOfWork())
        unit->onRollback([self = QPointer<Query>(this), id = row.id] {
            if (self)
                self->forgetRow(id);
        });
}

void Query::updateData(const Row &before, Row &row, const QVector<bool> &assigned)
{
    QSet<int> written;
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
        written.insert(f->index());
    }
    if (sets.isEmpty())
        return;
    QVariantMap whereParams;
    QString where = keyCondition(before, whereParams);
    // Nothing another program changed since this one read the row is written over.
    const QStringList keys = keyFields();
    for (Field *f : fields()) {
        if (!ownColumn(f) || f->dataType() == FieldType::Memo || f->dataType() == FieldType::Blob
            || keys.contains(f->originColumn(), Qt::CaseInsensitive))
            continue;
        const QString column = f->originColumn().toUpper();
        if (m_stampColumns.contains(column))
            continue;
        if (written.contains(f->index()) || m_watchedColumns.contains(column))
            where += stillHolds(f, before.values.value(f->index()), whereParams);
    }
    params.insert(whereParams);
    const QList<Field *> back = readBackFields();
    db::Statement &st = dmlStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(updateTable(), sets.join(QStringLiteral(", ")), where)
                                     + returning(back));
    st.clearParams();
    st.setParams(params);
    writeUnlessChanged(st, where, whereParams, before);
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
    writeUnlessChanged(st, where, params, row);
    if (UnitOfWork *unit = unitOfWork())
        unit->onRollback([self = QPointer<Query>(this), row, at = currentViewPos()] {
            if (self)
                self->reinstateRow(row, at);
        });
}

// Runs an update or delete of the row found by `where`. Where it touched nothing, or met
// another program's write, the row as the database holds it now decides: still as this
// program read it, another program holds it (in use, answered as any database error);
// else it was changed, or deleted, elsewhere.
void Query::writeUnlessChanged(db::Statement &st, const QString &where, const QVariantMap &params, const Row &row)
{
    std::optional<db::Error> met;
    try {
        const db::QuietErrors quiet(*m_connection);
        st.execute();
        if (st.rowsAffected() > 0)
            return;
    } catch (const db::Error &e) {
        if (!metWriteElsewhere(e))
            m_connection->fail(e);
        met = e;
    }
    const auto found = [this](const QString &condition, const QVariantMap &values) {
        db::Statement &select = dmlStatement(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(updateTable(), condition));
        select.clearParams();
        select.setParams(values);
        select.execute();
        const bool any = select.fetch();
        select.close();
        return any;
    };
    if (met && found(where, params))
        m_connection->fail(*met);
    QVariantMap keyParams;
    const bool gone = !found(keyCondition(row, keyParams), keyParams);
    throw RowChanged(gone ? rowDeletedElsewhere() : rowChangedElsewhere(), gone);
}

bool Query::rereadsAfterConflict() const
{
    // Within a unit of work the rows go back with the unit.
    return unitOfWork() == nullptr;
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
    // Every list read again in one snapshot: they show one moment, and a count taken for one
    // serves another counting the same rows.
    RefreshRound round{connection, nullptr};
    RefreshRound *const outer = std::exchange(g_round, &round);
    const auto restore = qScopeGuard([&] { g_round = outer; });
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
