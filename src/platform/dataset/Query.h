#pragma once
#include "dataset/DataSource.h"
#include "dataset/Dataset.h"

#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace db { class Connection; class Statement; class Transaction; struct Column; }

namespace ds {

class UnitOfWork;

// A live SQL query: opening runs the SQL text (a SELECT) and reads rows as they are needed;
// the statement stays prepared until the text changes. Edits are written back
// to the query's own table (the table of its first column, unless set) by its key columns
// (the table's primary key, unless set). Columns of other tables and expressions are
// read-only. Only assigned or changed columns are written.
//
// With a master data source, parameters named like fields of the master take their values
// from it; the query reopens when those values change, and a new row gets them in its
// columns of the same names.
class Query : public Dataset {
    Q_OBJECT
public:
    // A table's rows as one reading gives them: how many, and the newest record version among
    // them (it changes with any row written; the count, with any row deleted).
    struct TableMark {
        int rows = -1;
        QVariant newest;
    };

    explicit Query(db::Connection *connection, QObject *parent = nullptr);
    ~Query() override;

    db::Connection *connection() const { return m_connection; }
    // Reads and writes in this transaction instead of the connection's own.
    void setTransaction(db::Transaction *transaction);

    QString sql() const { return m_sql; }
    void setSql(const QString &sql);  // closes the query when open, then replaces the text
    void setSql(const QStringList &lines) { setSql(lines.join(QLatin1Char('\n'))); }

    // Ordering items: ORDER BY texts the query switches among ("CD_PRODUTO", "TX_DESCRICAO").
    void setOrderingItems(const QStringList &items) { m_orderingItems = items; }
    QStringList orderingItems() const { return m_orderingItems; }
    // 1-based; 0 keeps the SQL text's own order. The item stays in force when the text is
    // replaced. An open query reads its rows again in the new order and keeps its current row,
    // without the close and open events, so its details stay as they are.
    void setOrderingItemNo(int item);
    int orderingItemNo() const { return m_orderingItemNo; }
    // The text run: the SQL text with the ordering item's ORDER BY.
    QString effectiveSql() const;

    QStringList paramNames() const;
    // A name the SQL text does not have is refused (a misspelt name would bind nothing).
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { m_params.clear(); }

    // A statement (taking the text's parameters) whose row changes whenever a row enters or
    // leaves the list, or moves in its order; the same row means neither happened. Places of
    // rows counted under one row hold while it stays, and a row's place is then counted from
    // the nearest of them. Without it (or where the server cannot run it) the list is marked
    // as any other: by its table's trace (see setTableTrace), else through its table where
    // that costs little. A mark of a trace of the list's rows, one per transaction that adds
    // rows to the list (or deletes or moves them), given as their count, newest transaction
    // number and sum of their numbers, also keeps the places past a row the list adds by
    // itself alone in a transaction: the trace's only new row is then that one's.
    void setPlacesMark(const QString &select);
    // Readies the statements a jump far from the rows read runs (the rows before a row
    // counted, the list's ends, the rows around it read), otherwise prepared at the first
    // jump: for an open list the user is about to jump about in, such as a count's lines
    // before a scanner's reads. They stay prepared while the text stays.
    void prepareJumps();

    // A table each transaction writing it leaves a trace of, which the statement reads: its
    // row changes with every such transaction, and only then. The table's mark (the count of
    // its rows and their versions), taken once, then holds while the trace reads the same,
    // instead of being taken again over every row. A database without the trace is marked
    // as before. An empty statement takes the table's trace away.
    static void setTableTrace(const QString &table, const QString &select);

    QString updateTable() const;
    void setUpdateTable(const QString &table) { m_updateTable = table.toUpper(); }
    QStringList keyFields() const;
    void setKeyFields(const QString &fields);  // "A;B"; may name TABLE.COLUMN
    bool readOnlyQuery() const { return m_readOnly; }
    void setReadOnlyQuery(bool on) { m_readOnly = on; }
    // False when read-only or when the result has no table of its own to write to.
    bool canModify() const override { return !m_readOnly && !updateTable().isEmpty(); }

    DataSource *masterSource() const;
    void setMasterSource(DataSource *master);

    // Runs a statement that returns no rows (UPDATE, INSERT, DELETE, EXECUTE PROCEDURE ...)
    // with the parameters set; the query stays closed. Opening such a text is refused.
    void execute();
    int rowsAffected() const { return m_rowsAffected; }

protected:
    void openData(QList<Row> &rows, int firstRows) override;
    void closeData() override;
    bool rowsPending() const override;
    void fetchRows(QList<Row> &rows, int count) override;
    int countRows() override;
    QVariant storeMark() override;
    QVariant rowsMark(int rowsHeld) override;

    bool openFromEnd() override;
    void fetchRowsFromEnd(QList<Row> &rows, int count) override;
    void closeFromEnd() override;
    bool findRows(const QList<Field *> &fields, const QVariantList &values, QList<Row> &rows) override;
    int countBefore(const Row &row) override;
    bool openAround(const Row &row) override;
    void fetchRowsFromStart(QList<Row> &rows, int count) override;
    void closeFromStart() override;
    bool leaveAround() override;
    bool filterInStore(const FilterExpression *filter, bool caseInsensitive) override;
    QVariant deferredValue(const QVariant &stored) const override;
    void insertData(Row &row, const QVector<bool> &assigned) override;
    void updateData(const Row &before, Row &row, const QVector<bool> &assigned) override;
    void deleteData(const Row &row) override;
    QStringList keyFieldNames() const override;
    void initNewRow() override;
    void stateChanged() override;

private:
    class MasterLink;
    friend class MasterLink;
    void masterChanged();
    QVariantMap masterValues() const;
    bool ownColumn(const Field *field) const;
    // The field that holds a key column of the update table (the column may be aliased).
    Field *keyField(const QString &column) const;
    // "COLUMN = :Kn AND ..." over the key columns, with the row's values in params.
    QString keyCondition(const Row &row, QVariantMap &params) const;
    QVariantMap paramValues() const;
    QStringList primaryKey(const QString &table) const;
    QStringList tableColumns(const QString &table) const;  // in upper case
    // Names the database's catalogue gives for a table (the statement takes :TABELA), read
    // once per database, table and statement.
    QStringList catalogue(const QString &table, const QString &statement) const;
    // The statement of the SQL text, prepared once; its parameters bound for a run.
    db::Statement &statement();
    void bindParams(db::Statement &st);
    // A statement of generated SQL, prepared once and kept.
    db::Statement &dmlStatement(const QString &sql);
    void readRow(db::Statement &st, Row &row);
    // The rows of the statements read a batch at a time: the text's own, those around a row
    // (from its value on, before it, without a value) and those from the end.
    class Reading;
    enum Readings { MainReading, FromReading, BeforeReading, NullReading, EndReading, ReadingCount };
    // The reading of a statement, made at its first use; readings go with their statements.
    Reading &reading(Readings which, db::Statement &st);
    void closeReading(Readings which);
    // The text's own parameters and those given (by upper-case name), bound to a statement.
    void bindWith(db::Statement &st, const QVariantMap &given);
    // The statements of the reading around a row; null when the text cannot be read so.
    enum Around {
        AroundCount,         // rows before a value
        AroundCountBetween,  // rows from one value up to another, less those from the other up to the one
        AroundCountFrom,     // rows from a value on
        AroundEnds,          // the lowest value and the highest
        AroundCountFromMarked,
        AroundFrom,
        AroundBefore,
        AroundNull,
        AroundStatements
    };
    db::Statement *aroundStatement(Around which);
    // The reading of one of the three statements that read around a row (prepared), in the
    // reading transaction.
    Reading &aroundReading(Around which);
    // The count of the rows before a value of the column f, over the text's rows without the
    // lookups it joins ("FROM (...) D WHERE "); empty, or no statement, where the count
    // needs them.
    QString aroundCountFrom(const Field &f, const QString &text) const;
    std::unique_ptr<db::Statement> prepareAroundCount(const QString &pattern, const QString &from, const QString &column);
    // The mark of the list's places, read now (with the list's parameters and text): the
    // declared one, else the trace of its table for a list its own values choose; invalid
    // without either.
    QVariant placesMark();
    // A mark's first row, read now with the text's parameters; the statement is prepared into
    // kept at its first use. Throws where the server cannot run it.
    QVariantList markRow(std::unique_ptr<db::Statement> &kept, const QString &text);
    // The places counted with the value itself, and the nearest below and above it, as this
    // side orders values; null where there is none.
    struct NearestPlaces {
        const std::pair<QVariant, int> *same = nullptr, *below = nullptr, *above = nullptr;
    };
    NearestPlaces nearestPlaces(const QVariant &value) const;
    // The rows before a value, counted from where the fewest rows are likely counted: the
    // nearest place counted before (under the current mark), or the end of a list counted
    // under it; -1 where that is the start.
    int countFromPlaces(const QVariant &value);
    // The places' mark, read now; the places counted under another are dropped, or shifted
    // past the row this list added (the list's rows counted too). Invalid without a mark.
    QVariant markPlaces();
    // The rows from a value on; none when the count cannot run.
    std::optional<int> countFrom(const QVariant &value);
    // A count of the rows around values (bound as :PROCURADO_0, :PROCURADO_1 ...), run now;
    // none when the count cannot run.
    std::optional<int> countAround(Around which, const QVariantList &values);
    // The lowest and the highest value of the column the text is ordered by, read once for
    // its parameters and text, again after it is counted: where a value falls between them
    // guesses where its row falls.
    struct ValueEnds {
        QVariant under, low, high;
    };
    const ValueEnds &valueEnds();
    ValueEnds m_valueEnds;
    // The statement of the list's ends, where the server finds each at an end of an index
    // (its plan tells): without both it would read every row for them. Null otherwise.
    db::Statement *endsStatement();
    std::optional<bool> m_endsAtIndexEnds;  // unknown until the statement is prepared
    // The rows likely before a value: as far between the nearest places counted around it
    // (near) as its value falls between theirs; the list's ends stand for a side without one
    // (its lowest value at its start, its highest at total rows).
    int likelyBefore(const QVariant &value, const NearestPlaces &near, int total);
    // The rows from one value up to another, less those from the other up to the one, as the
    // server orders them; none when the count cannot run.
    std::optional<int> countBetween(const QVariant &from, const QVariant &to);
    // The mark moved from the one the places were counted under by the trace of the row this
    // list added alone, and nothing else: the places are shifted past the row (true).
    bool placesFollowOwnAdd(const QVariant &mark);
    void closeAround();
    // The row's value of the column the text is ordered by; invalid when it has none.
    QVariant aroundValue(const Row &row) const;
    void dropStatements();
    // Where the query reads: its own transaction, else the connection's read transaction.
    db::Transaction *readingTransaction() const;
    UnitOfWork *unitOfWork() const;
    // Own columns that can be read back after a write (blobs are not).
    QList<Field *> readBackFields() const;

    db::Connection *m_connection;
    db::Transaction *m_transaction = nullptr;
    QString m_sql;
    QString m_storeCondition;  // the dataset's filter, read by the server
    mutable QStringList m_paramNames;
    mutable bool m_paramsParsed = false;
    QVariantMap m_params;  // by upper-case name
    QString m_updateTable;
    QString m_resolvedTable;
    QStringList m_keyFields;
    bool m_readOnly = false;
    std::unique_ptr<MasterLink> m_masterLink;
    QVariantMap m_lastMasterValues;

    QPointer<db::Connection> m_connectionAlive;
    std::unique_ptr<db::Statement> m_statement;       // the SQL text
    std::unique_ptr<db::Statement> m_countStatement;  // its count of rows
    std::unique_ptr<db::Statement> prepareCount();
    std::unique_ptr<db::Statement> m_endStatement;    // its rows from the last one
    bool m_endFailed = false;
    QHash<QString, std::shared_ptr<db::Statement>> m_findStatements;  // rows sought by fields
    bool m_findFailed = false;
    // Reading around a row: the rows from its value on through fetchRows, those before it
    // backwards (then those without a value), the first reading's rows through the start.
    std::unique_ptr<db::Statement> m_aroundStatements[AroundStatements];
    bool m_aroundFailed = false;
    std::unique_ptr<Reading> m_readings[ReadingCount];  // declared after their statements: gone first
    bool m_around = false;
    bool m_aroundOpen = false;    // rows from the value pending
    int m_beforePhase = 0;        // 0: rows before the value, 1: rows without a value, 2: none left
    bool m_endBefore = false;     // reading backwards from the value, not from the end
    bool m_countFailed = false;
    int m_lastCount = -1;  // the rows the last count counted
    // Tables' marks by table; null for a table the server would not mark.
    QHash<QString, std::shared_ptr<db::Statement>> m_markStatements;
    QHash<QString, std::shared_ptr<db::Statement>> m_traceStatements;  // null: the database has no trace
    QVariantList tableTrace(const QString &table);  // empty for a table without one
    TableMark markTable(const QString &table);
    // The mark of the rows the text gives (see rowsMark): what marks them, once per text.
    struct RowsMarkText {
        QString from;         // the rows of its own table
        QStringList lookups;  // tables marked whole
    };
    std::unique_ptr<RowsMarkText> m_rowsMarkText;
    std::unique_ptr<db::Statement> m_rowsMarkStatement;
    // The mark of the list's rows, from its table's.
    QVariant markOf(int tableRows, const QVariant &newest) const;
    QString markedTableKey(const QString &table) const;
    // Places counted so far (the order value of a row, the rows before it), newest last: where
    // a row falls among them tells which end of the list it is nearer; under a mark of the
    // places, the rows before another value are counted from the nearest of them.
    QList<std::pair<QVariant, int>> m_countedPlaces;
    QString m_placesMarkText;
    std::unique_ptr<db::Statement> m_placesMarkStatement;
    bool m_placesMarkFailed = false;
    QVariant m_placesCountedUnder;  // the places' mark when m_countedPlaces were counted
    int m_placesTotal = -1;         // the list's rows, counted under that mark
    // Rows this list added since, each alone in a transaction committed with it: the
    // transaction's number and the row's order value.
    struct OwnAdd {
        QVariant transaction;
        QVariant value;
    };
    QList<OwnAdd> m_ownAdds;
    bool nearerTheEnd(const QVariant &value);
    static constexpr int maxCountedPlaces = 256;
    QHash<QString, std::shared_ptr<db::Statement>> m_dml;
    QVector<Field *> m_columnFields;  // the field of each result column
    QVector<bool> m_natural;          // the column's value needs no conversion
    bool m_cursorOpen = false;
    bool m_plainSelect = false;
    mutable QList<std::pair<QString, QVariant>> m_blobCache;
    QStringList m_orderingItems;
    int m_orderingItemNo = 0;
    int m_rowsAffected = -1;
};

// Commits the connection's default transaction and refreshes its open queries that are
// browsing; a query in edit or insert is left untouched.
void commitAndRefresh(db::Connection *connection);

} // namespace ds
