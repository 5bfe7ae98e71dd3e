/*
 * Turns column and lookup declarations written as text into field lists, builds each declared
 * dataset and its data source on the module's connection, and keeps every module in a process-wide
 * registry by name so that masters and lookups written "module.object" can be found across
 * modules. A module declares its datasets first; linking comes later, through linkModules or
 * pendingLinks, once the other modules exist. A link already made is skipped, so repeated calls
 * add only what was still waiting. The record-rule factories return events that capture only their
 * arguments and read the system module when they fire.
 */
#include "data/DataModule.h"

#include "data/udtmSistema.h"
#include "dataset/UnitOfWork.h"
#include "os/Clock.h"

#include <QPointer>
#include <QRegularExpression>
#include <stdexcept>

namespace data {

namespace {

QHash<QString, QPointer<DataModule>> &registry()
{
    // A function-local static, so the registry exists before the first module's constructor
    // registers in it; QPointer entries turn null if a module is destroyed while still registered.
    static QHash<QString, QPointer<DataModule>> modules;
    return modules;
}

QString defaultSourceName(const QString &datasetName)
{
    // "tblClientes" gives "dtsClientes"; a name without the prefix is kept whole, so "Itens" gives
    // "dtsItens".
    return QStringLiteral("dts") + (datasetName.startsWith(QLatin1String("tbl")) ? datasetName.mid(3) : datasetName);
}

// A type as the declarations write it: int, text(n), float, money, dec(p,s), date-time,
// memo, blob.
ds::FieldType typeOf(const QString &word, const QString &where)
{
    // The word is the type token alone, without its parentheses; where is used only in the error
    // message. Both "float" and "dec" map to Float, and any other word throws.
    if (word == QLatin1String("int"))
        return ds::FieldType::Integer;
    if (word == QLatin1String("text"))
        return ds::FieldType::String;
    if (word == QLatin1String("float") || word == QLatin1String("dec"))
        return ds::FieldType::Float;
    if (word == QLatin1String("money"))
        return ds::FieldType::Money;
    if (word == QLatin1String("date-time"))
        return ds::FieldType::DateTime;
    if (word == QLatin1String("memo"))
        return ds::FieldType::Memo;
    if (word == QLatin1String("blob"))
        return ds::FieldType::Blob;
    throw std::logic_error(QStringLiteral("tipo desconhecido em '%1'").arg(where).toStdString());
}

} // namespace

// Columns written as the table of a dataset lists them, in their order: "ID_PRODUTO int
// required; CD_PRODUTO text(20); VL_CUSTO money; PR_DESCONTO dec(9,2) ...". What stands in
// the parentheses of a decimal (its digits, "8 places") only tells the reader.
QList<Column> columns(const QString &list)
{
    // Groups: 1 the name, 2 the type word, 3 what stands in the parentheses, 4 " required". For
    // "PR_DESCONTO dec(9,2)" the name is PR_DESCONTO, the type is dec, and "9,2" is never read
    // because the type is not text.
    static const QRegularExpression item(
        QStringLiteral(R"(^\s*(\w+)\s+([a-z-]+)(?:\(([^)]*)\))?(\s+required)?\s*$)"));
    QList<Column> out;
    // SkipEmptyParts lets a trailing ";" pass, and the regex's \s* absorbs blanks around each
    // item.
    for (const QString &text : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = item.match(text);
        if (!m.hasMatch())
            throw std::logic_error(QStringLiteral("coluna mal escrita: '%1'").arg(text).toStdString());
        Column c{m.captured(1), typeOf(m.captured(2), text)};
        // Only text needs a size: "CD_X text" without parentheses leaves group 3 empty, toInt
        // fails, and it throws.
        if (c.type == ds::FieldType::String) {
            bool ok = false;
            c.size = m.captured(3).toInt(&ok);
            if (!ok)
                throw std::logic_error(QStringLiteral("tamanho mal escrito: '%1'").arg(text).toStdString());
        }
        c.required = m.capturedLength(4) > 0;
        out << c;
    }
    return out;
}

QList<Calculated> calculated(const QString &list)
{
    QList<Calculated> out;
    // Calculated fields reuse the column grammar; a "required" written there is dropped.
    for (const Column &c : columns(list))
        out << Calculated{c.name, c.type, c.size};
    return out;
}

// "TX_ESTOQUE text(60) = TX_DESCRICAO of tblEstoques by ID_ESTOQUE = ID_ESTOQUE", and
// optionally "else CD_PRODUTO_1": the row's own column shown when the lookup finds nothing.
Lookup lookup(const QString &text)
{
    // Groups: 1 name, 2 type, 3 size, 4 result field, 5 dataset (a dot is allowed, for
    // "dtmOutro.tblX"), 6 own keys, 7 keys looked up, 8 fallback; the Lookup is built in its
    // member order, hence 5, 6, 7, 4, 8. Without a size, toInt of an empty capture gives 0.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\w+)\s+([a-z-]+)(?:\((\d+)\))?\s*=\s*(\w+)\s+of\s+([\w.]+)\s+by\s+([\w;]+)\s*=\s*([\w;]+)(?:\s+else\s+(\w+))?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        throw std::logic_error(QStringLiteral("pesquisa mal escrita: '%1'").arg(text).toStdString());
    return Lookup{m.captured(1), typeOf(m.captured(2), text), m.captured(3).toInt(), m.captured(5), m.captured(6),
                  m.captured(7), m.captured(4), m.captured(8)};
}

QList<Lookup> lookups(const QString &list)
{
    QList<Lookup> out;
    // Items end with "; "; a key of several columns is written "A;B", without a blank.
    static const QRegularExpression separator(QStringLiteral(R"(;\s+|;$)"));
    for (const QString &text : list.split(separator, Qt::SkipEmptyParts))
        out << lookup(text.simplified());
    return out;
}

DataModule::DataModule(const QString &name, db::Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(name);
    // A second module under the same name replaces the first in the registry.
    registry().insert(name, this);
}

DataModule::~DataModule()
{
    // Removes the entry only while it still points here, so a later module registered under this
    // name keeps its entry.
    if (registry().value(objectName()) == this)
        registry().remove(objectName());
}

DataModule *DataModule::module(const QString &name)
{
    return registry().value(name);
}

ds::Query *DataModule::declare(const Declaration &d)
{
    // Parented to the module, so the query lives as long as the module.
    auto *q = new ds::Query(m_connection, this);
    q->setObjectName(d.name);
    q->setSql(d.sql);
    if (!d.key.isEmpty())
        q->setKeyFields(d.key);
    if (!d.updateTable.isEmpty())
        q->setUpdateTable(d.updateTable);
    q->setReadOnlyQuery(d.readOnly);
    // Every save stamps who saved the row and when (stamp()): the last one is kept.
    q->setStampColumns({QStringLiteral("ID_USUARIO"), QStringLiteral("DT_ATUALIZACAO")});
    q->setOrderingItems(d.orderingItems);
    for (const Column &c : d.columns) {
        ds::Field &f = q->declareField(c.name, c.type, c.size);
        if (!c.label.isEmpty())
            f.setDisplayLabel(c.label);
        if (!c.displayFormat.isEmpty())
            f.setDisplayFormat(c.displayFormat);
        if (!c.editMask.isEmpty())
            f.setEditMask(c.editMask);
        f.setRequired(c.required);
        f.setReadOnly(c.readOnly);
    }
    for (const Calculated &c : d.calculated)
        q->addCalculatedField(c.name, c.type, c.size);
    m_datasets.insert(d.name, q);
    // "-" means no data source; an empty name falls back to the derived one.
    if (d.source != QLatin1String("-")) {
        auto *source = new ds::DataSource(q, this);
        source->setObjectName(d.source.isEmpty() ? defaultSourceName(d.name) : d.source);
        m_sources.insert(source->objectName(), source);
    }
    m_declarations << d;
    return q;
}

ds::Query *DataModule::dataset(const QString &name) const
{
    if (ds::Query *q = m_datasets.value(name))
        return q;
    throw ds::Error(QStringLiteral("%1: o conjunto de dados '%2' não existe.").arg(objectName(), name));
}

ds::DataSource *DataModule::dataSource(const QString &name) const
{
    // Unlike dataset(), a missing name gives null here instead of throwing.
    return m_sources.value(name);
}

QObject *DataModule::find(const QString &name) const
{
    // "dtmOutro.dtsX" looks up dtsX in module dtmOutro; a name without a dot looks here. Datasets
    // are searched before sources, so a name held by both returns the dataset.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const DataModule *owner = dot < 0 ? this : module(name.left(dot));
    const QString object = dot < 0 ? name : name.mid(dot + 1);
    if (!owner)
        return nullptr;
    if (ds::Query *q = owner->m_datasets.value(object))
        return q;
    return owner->m_sources.value(object);
}

bool DataModule::moduleMissing(const QString &name) const
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Only a dotted name can be missing; an undotted name never waits, so a bad one fails at once
    // in link.
    return dot >= 0 && !module(name.left(dot));
}

void DataModule::link(QStringList *pending)
{
    for (const Declaration &d : std::as_const(m_declarations)) {
        ds::Query *q = m_datasets.value(d.name);
        const QString where = objectName() + QLatin1Char('.') + d.name;
        // A master already set means an earlier call linked it.
        if (!d.master.isEmpty() && !q->masterSource()) {
            if (moduleMissing(d.master)) {
                if (pending)
                    *pending << where + QStringLiteral(" -> ") + d.master;
            } else {
                // The master must be a data source: a dataset's name casts to null and throws.
                auto *master = qobject_cast<ds::DataSource *>(find(d.master));
                if (!master)
                    throw ds::Error(QStringLiteral("%1: o mestre '%2' não existe.").arg(where, d.master));
                q->setMasterSource(master);
            }
        }
        for (const Lookup &l : d.lookups) {
            // The lookup field's presence is what marks it linked.
            if (q->findField(l.name))
                continue;  // linked before
            if (moduleMissing(l.dataset)) {
                if (pending)
                    *pending << where + QStringLiteral(" -> ") + l.dataset;
                continue;
            }
            // The target must be a dataset: a data source's name casts to null and throws.
            auto *target = qobject_cast<ds::Dataset *>(find(l.dataset));
            if (!target)
                throw ds::Error(QStringLiteral("%1: a pesquisa '%2' não existe.").arg(where, l.dataset));
            q->addLookupField(l.name, l.type, l.size, target, l.keyFields, l.lookupKeys, l.resultField)
                .lookupFallbackField = l.fallbackField;
        }
    }
}

void DataModule::linkModules()
{
    // With no list, links still waiting for their module are skipped silently; names a present
    // module lacks still throw.
    for (const QPointer<DataModule> &m : std::as_const(registry()))
        if (m)
            m->link(nullptr);
}

QStringList DataModule::pendingLinks()
{
    QStringList pending;
    // Collecting also makes every link that can now be made.
    for (const QPointer<DataModule> &m : std::as_const(registry()))
        if (m)
            m->link(&pending);
    return pending;
}

ds::Dataset::Event DataModule::idFrom(const QString &keyField, const QString &counter)
{
    return [keyField, counter](ds::Dataset &d) {
        try {
            // Cancelling before rethrowing keeps a row without its key from staying in insert.
            d[keyField].setAsInteger(dtmSistema->ProximoCodigo(counter));
        } catch (...) {
            d.cancel();
            throw;
        }
    };
}

ds::Dataset::Event DataModule::stamp()
{
    return [](ds::Dataset &d) {
        // dtmSistema is read when the event fires, so the user stamped is the one current at that
        // post.
        d[QStringLiteral("ID_USUARIO")].setAsInteger(dtmSistema->IdUsuario);
        d[QStringLiteral("DT_ATUALIZACAO")].setAsDateTime(os::Clock::now());
    };
}

ds::Dataset::Event DataModule::stampDate()
{
    return [](ds::Dataset &d) { d[QStringLiteral("DT_ATUALIZACAO")].setAsDateTime(os::Clock::now()); };
}

ds::Dataset::Event DataModule::defaults(const QVariantMap &values)
{
    return [values](ds::Dataset &d) {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            d[it.key()].setValue(it.value());
    };
}

ds::Dataset::Event DataModule::chain(std::initializer_list<ds::Dataset::Event> events)
{
    // Copied because the storage behind an initializer_list ends with this call, while the event
    // outlives it; empty handlers are skipped.
    QList<ds::Dataset::Event> list(events);
    return [list](ds::Dataset &d) {
        for (const ds::Dataset::Event &e : list)
            if (e)
                e(d);
    };
}

void DataModule::runAsUnit(const std::function<void()> &work)
{
    // The unit starts before the work, and commit is reached only when work returns without
    // throwing.
    ds::UnitOfWork unit(*m_connection);
    work();
    unit.commit();
}

} // namespace data
