#pragma once
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "dataset/Types.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace db { class Connection; }

namespace data {

// What a data module says of one dataset, written as data: its SQL, key, master, columns,
// lookups and calculated fields. A name of another module's dataset or data source is
// written "dtmModulo.tblNome"; links are made once every module exists (linkModules).

struct Column {
    QString name;
    ds::FieldType type = ds::FieldType::Unknown;  // Unknown: as the database gives it
    int size = 0;                                 // characters of a text
    QString label = {};
    QString displayFormat = {};
    bool required = false;
    bool readOnly = false;
    QString editMask = {};
};

struct Lookup {
    QString name;
    ds::FieldType type;
    int size;
    QString dataset;      // the dataset looked into
    QString keyFields;    // of this dataset ("A;B")
    QString lookupKeys;   // of the dataset looked into
    QString resultField;  // what is shown
    QString fallbackField = {};  // this dataset's own column shown when the lookup finds nothing
};

struct Calculated {
    QString name;
    ds::FieldType type;
    int size = 0;
};

struct Declaration {
    QString name;            // "tblClientes"
    QString sql;
    QString key = {};        // "ID_CLIENTE"; empty: the table's primary key
    QString master = {};     // the master's data source, "dtsClientes" or "dtmOutro.dtsClientes"
    QString source = {};     // the data source's name; empty: "dts" + the name without "tbl"; "-": none
    QString updateTable = {};
    bool readOnly = false;
    QList<Column> columns = {};
    QList<Lookup> lookups = {};
    QList<Calculated> calculated = {};
    QStringList orderingItems = {};
};

// Declarations written as text, one item after another:
//   columns:   "ID_PRODUTO int required; CD_PRODUTO text(20); VL_CUSTO money; PR_MARGEM dec(9,2)"
//              (int, text(n), float, dec(p,s), money, date-time, memo, blob)
//   lookups:   "TX_ESTOQUE text(60) = TX_DESCRICAO of tblEstoques by ID_ESTOQUE = ID_ESTOQUE", and
//              optionally "else CD_PRODUTO_1": the row's own column shown when the lookup finds nothing
// A text that does not read so throws at once (the module cannot be made).
QList<Column> columns(const QString &list);
QList<Calculated> calculated(const QString &list);
Lookup lookup(const QString &text);
QList<Lookup> lookups(const QString &list);

// The base of the data modules: datasets made from their declarations on the system
// connection, found by name, linked across modules; and the record rules they all share.
class DataModule : public QObject {
    Q_OBJECT
public:
    DataModule(const QString &name, db::Connection *connection, QObject *parent = nullptr);
    ~DataModule() override;

    db::Connection *connection() const { return m_connection; }

    // Makes the dataset (and its data source) of a declaration; links come later.
    ds::Query *declare(const Declaration &declaration);
    const QList<Declaration> &declarations() const { return m_declarations; }
    ds::Query *dataset(const QString &name) const;       // throws when missing
    ds::DataSource *dataSource(const QString &name) const;

    // Masters and lookups of every module's declarations, each found in its own module or
    // in the one its name gives. A name whose module does not exist yet waits (call again
    // once it does); one its module does not have is an error naming it.
    static void linkModules();
    // The links still waiting for their module, "dtmUm.tblItens -> dtmDois.dtsGrupos".
    static QStringList pendingLinks();
    static DataModule *module(const QString &name);

    // ---- the record rules every module applies
    // After an insert: the key from the table's counter. A counter that fails cancels the
    // insert, so no row is left waiting without its key.
    static ds::Dataset::Event idFrom(const QString &keyField, const QString &counter);
    // Before a post: ID_USUARIO and DT_ATUALIZACAO; the second alone for the user tables.
    static ds::Dataset::Event stamp();
    static ds::Dataset::Event stampDate();
    // After an insert: these values in these fields.
    static ds::Dataset::Event defaults(const QVariantMap &values);
    // The handlers one after the other.
    static ds::Dataset::Event chain(std::initializer_list<ds::Dataset::Event> events);

    // Work that must happen whole (a document deleted with its lines): one unit of work,
    // committed at the end, rolled back when anything in it fails (then rethrown).
    void runAsUnit(const std::function<void()> &work);

protected:
    // A member function of the module as a dataset's (or a field's) event.
    template <typename Module, typename Arg>
    std::function<void(Arg &)> handler(void (Module::*method)(Arg &))
    {
        auto *module = static_cast<Module *>(this);
        return [module, method](Arg &arg) { (module->*method)(arg); };
    }

private:
    void link(QStringList *pending);
    bool moduleMissing(const QString &name) const;
    QObject *find(const QString &name) const;  // own or "dtmOutro.nome"

    db::Connection *m_connection;
    QList<Declaration> m_declarations;
    QHash<QString, ds::Query *> m_datasets;
    QHash<QString, ds::DataSource *> m_sources;
};

} // namespace data
