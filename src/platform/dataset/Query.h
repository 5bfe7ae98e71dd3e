#pragma once
#include "dataset/DataSource.h"
#include "dataset/Dataset.h"

#include <QPointer>
#include <QTimer>

#include "db/ChangeMarks.h"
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
    explicit Query(db::Connection *connection, QObject *parent = nullptr);
    ~Query() override;

    db::Connection *connection() const { return m_connection; }
    // Reads and writes in this transaction instead of the connection's own.
    void setTransaction(db::Transaction *transaction);
    // The transaction set by setTransaction; null for none.
    db::Transaction *transaction() const { return m_transaction; }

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

    // Readies the statements a jump far from the rows read runs (the rows before a value
    // counted, the list's ends, the readings from a value), otherwise prepared at the first
    // jump: for an open list the user is about to jump about in, such as a count's lines
    // before a scanner's reads. They stay prepared while the text stays.
    void prepareJumps();

    QString updateTable() const;
    void setUpdateTable(const QString &table) { m_updateTable = table.toUpper(); }
    QStringList keyFields() const;
    void setKeyFields(const QString &fields);  // "A;B"; may name TABLE.COLUMN
    // Columns that must still hold what this list read for any update of its row to go
    // through, besides the columns the update writes (a record's state, say). An update finds
    // the row by its key and by the values read of those columns: where another program
    // changed one of them meanwhile, or deleted the row, nothing is written and the post
    // throws RowChanged.
    void setWatchedColumns(const QStringList &columns);
    QStringList watchedColumns() const { return m_watchedColumns; }
    // Columns every write sets afresh (who wrote the row, and when): written as they are,
    // never compared.
    void setStampColumns(const QStringList &columns);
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

    // The rows not read yet are read again, as a refresh reads them, before anything reckons
    // places: the snapshot they would have come from ended (READING.md).
    bool readingLost() const override { return m_readingLost; }

protected:
    void openData(QList<Row> &rows, int firstRows) override;
    void closeData() override;
    bool rowsPending() const override;
    void fetchRows(QList<Row> &rows, int count) override;
    bool restartRows() override;
    int countRows() override;
    bool readsSnapshot() const override;
    bool opensSnapshot() const override;
    bool loseReading() override;
    void readingFinished() override;
    bool readsElsewhere() override { return canReadAround() || prepareEnd(); }
    bool openReading(ReadingStart start, const QVariant &value) override;
    bool readRows(bool forward, QList<Row> &rows, int count) override;
    void closeReading(bool forward) override;
    QVariant orderValue(const Row &row) const override;
    bool sameOrderValue(const QVariant &a, const QVariant &b) const override;
    int countBefore(const QVariant &value) override;
    bool findRows(const QList<Field *> &fields, const QVariantList &values, QList<Row> &rows, bool now) override;
    bool rowAfter(const Row &row, Row &after, bool &found) override;
    bool filterInStore(const FilterExpression *filter, bool caseInsensitive) override;
    QVariant deferredValue(const QVariant &stored) const override;
    void insertData(Row &row, const QVector<bool> &assigned) override;
    void updateData(const Row &before, Row &row, const QVector<bool> &assigned) override;
    void deleteData(const Row &row) override;
    QStringList keyFieldNames() const override;
    void initNewRow() override;
    void stateChanged() override;
    bool rereadsAfterConflict() const override;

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
    void dropStatements();
    // Where the query reads: its own transaction, a unit of work in progress, else the
    // snapshot of its current open (see READING.md), else the connection's read transaction.
    db::Transaction *readingTransaction() const;
    // Where the database is read as it is now, one row at a time: the query's own transaction,
    // a unit of work in progress (what it wrote so far), else the connection's read transaction.
    db::Transaction *nowTransaction() const;
    UnitOfWork *unitOfWork() const;
    void writeUnlessChanged(db::Statement &st, const QString &where, const QVariantMap &params, const Row &row);
    // Own columns that can be read back after a write (blobs are not).
    QList<Field *> readBackFields() const;

    // ---- readings (QueryReading.cpp)
    // The rows of one statement, read a batch at a time.
    class Reading;
    enum Readings {
        MainReading,     // the text's own
        EndReading,      // the text's rows from the last one
        AtReading,       // from a value on
        AfterReading,    // after a value
        NotNullReading,  // every row with a value
        BeforeReading,   // before a value, last first
        NullReading,     // without a value
        ReadingCount
    };
    // The reading of a statement, made at its first use; readings go with their statements.
    Reading &reading(Readings which, db::Statement &st);
    void closeReadingOf(Readings which);
    // The text's own parameters and those given (by upper-case name), bound to a statement.
    void bindWith(db::Statement &st, const QVariantMap &given);
    // The statements that read and count around a value of the column the text is ordered
    // by; null when the text cannot be read so.
    enum Around {
        AroundCount,         // rows before a value
        AroundCountBetween,  // rows from one value up to another, less those from the other up to the one
        AroundCountFrom,     // rows from a value on
        AroundEnds,          // the lowest value and the highest
        AroundFrom,
        AroundAfter,
        AroundNotNull,
        AroundBefore,
        AroundNull,
        AroundStatements
    };
    db::Statement *aroundStatement(Around which);
    // Whether every statement reading around a value can be prepared for the text.
    bool canReadAround();
    // Starts the reading of a statement around a value, in the reading transaction.
    void startAround(Readings which, Around statement, const QVariant &value);
    // The count of the rows before a value of the column f, over the text's rows without the
    // lookups it joins ("FROM (...) D WHERE "); empty, or no statement, where the count
    // needs them.
    QString aroundCountFrom(const Field &f, const QString &text) const;
    std::unique_ptr<db::Statement> prepareAroundCount(const QString &pattern, const QString &from, const QString &column);
    // The field of the column the text is ordered by, ascending; null when none.
    Field *orderField() const;
    // Every column the text is ordered by, with its direction and where the rows without a
    // value come; empty when an item of the order is not a column of the rows by name.
    struct OrderedField {
        Field *field;
        bool descending;
        bool nullsFirst;
    };
    QList<OrderedField> orderedFields() const;
    // The first row of the text's rows, in the reading transaction, that the condition (over
    // "D.") takes in the order given (false when none, or when it cannot be asked).
    bool firstRowWhere(const QString &condition, const QVariantMap &params, const QString &order, Row &row, bool &asked);
    // The places counted with the value itself, and the nearest below and above it, as this
    // side orders values; null where there is none.
    struct NearestPlaces {
        const std::pair<QVariant, int> *same = nullptr, *below = nullptr, *above = nullptr;
    };
    NearestPlaces nearestPlaces(const QVariant &value) const;
    // The rows before a value, counted from where the fewest rows are likely counted: the
    // nearest place counted before in this reading, or the end; -1 where that is the start.
    int countFromPlaces(const QVariant &value);
    // The rows from a value on; none when the count cannot run.
    std::optional<int> countFrom(const QVariant &value);
    // A count of the rows around values (bound as :PROCURADO_0, :PROCURADO_1 ...), run now;
    // none when the count cannot run.
    std::optional<int> countAround(Around which, const QVariantList &values);
    // The lowest and the highest value of the column the text is ordered by, read once per
    // reading: where a value falls between them guesses where its row falls.
    struct ValueEnds {
        bool read = false;
        QVariant low, high;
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
    std::unique_ptr<db::Statement> prepareCount();
    bool prepareEnd();

    db::Connection *m_connection;
    db::Transaction *m_transaction = nullptr;
    QString m_sql;
    QString m_storeCondition;  // the dataset's filter, read by the server
    mutable QStringList m_paramNames;
    mutable bool m_paramsParsed = false;
    QVariantMap m_params;  // by upper-case name
    QString m_updateTable;
    QStringList m_watchedColumns;
    QStringList m_stampColumns;
    QString m_resolvedTable;
    QStringList m_keyFields;
    bool m_readOnly = false;
    std::unique_ptr<MasterLink> m_masterLink;
    QVariantMap m_lastMasterValues;

    QPointer<db::Connection> m_connectionAlive;
    // The snapshot every reading of the current open reads in (read only, concurrency), with
    // the counts taken in it; one refresh of every open list (commitAndRefresh) gives them all
    // one. Declared before the statements, so that it goes after them.
    struct Snapshot;
    std::shared_ptr<Snapshot> m_snapshot;
    std::shared_ptr<Snapshot> takeSnapshot();
    db::Transaction *snapshotTransaction() const;
    // The snapshot is kept while the list reads in it, and ends after snapshotIdleTime() of
    // no reading, at once when every row is here (READING.md).
    void touchSnapshot(int msecs = -1) const;
    void snapshotIdle();
    // Ends this list's part in its snapshot; what was not read yet is read again when needed.
    void endSnapshot();
    void releaseSnapshot();
    mutable QTimer *m_idleTimer = nullptr;
    bool m_readingLost = false;

    // Counts kept from one snapshot to the next where the change mark of the tables the text
    // reads, read in each snapshot, proves that no transaction writing them committed between
    // the two (READING.md).
    struct Counted {
        db::ChangeMark mark;  // of the snapshot the counts were taken in
        QString text;         // the text and parameters counted
        int rows = -1;
        QList<std::pair<QVariant, int>> places;
        bool endsRead = false;
        QVariant low, high;
    };
    Counted m_counted;           // of the last snapshot that counted anything
    bool m_markRead = false;     // the mark of this open's snapshot is read
    db::ChangeMark m_mark;       // it
    QString countedText() const;
    // Reads this open's mark (once) and takes the counts of the last snapshot when it equals
    // theirs.
    void reuseCounts();
    // The counts of this open, kept for the next snapshot's (with its mark).
    void keepCounts();
    std::optional<QStringList> m_tablesRead;
    std::optional<QStringList> m_columnsCounted;  // with the tables: what the counts depend on
    std::unique_ptr<db::Statement> m_statement;       // the SQL text
    std::unique_ptr<db::Statement> m_countStatement;  // its count of rows
    bool m_countFailed = false;
    std::unique_ptr<db::Statement> m_endStatement;    // its rows from the last one
    bool m_endFailed = false;
    QHash<QString, std::shared_ptr<db::Statement>> m_findStatements;  // rows sought by fields
    bool m_findFailed = false;
    std::unique_ptr<db::Statement> m_aroundStatements[AroundStatements];
    bool m_aroundFailed = false;
    std::optional<bool> m_canReadAround;
    mutable std::optional<Field *> m_orderField;
    std::unique_ptr<Reading> m_readings[ReadingCount];  // declared after their statements: gone first
    bool m_cursorOpen = false;           // the main reading has rows to give
    int m_forward = -1;                  // the forward reading in use (Readings), -1: none
    int m_backward = -1;                 // the backward one; BeforeReading goes on with NullReading
    int m_lastCount = -1;                // the rows of the current reading, once counted
    // Places counted in the current reading (the order value of a row, the rows before it),
    // newest last: the rows before another value are counted from the nearest of them.
    QList<std::pair<QVariant, int>> m_countedPlaces;
    static constexpr int maxCountedPlaces = 256;
    QHash<QString, std::shared_ptr<db::Statement>> m_dml;
    QVector<Field *> m_columnFields;  // the field of each result column
    QVector<bool> m_natural;          // the column's value needs no conversion
    bool m_plainSelect = false;
    mutable QList<std::pair<QString, QVariant>> m_blobCache;
    QStringList m_orderingItems;
    int m_orderingItemNo = 0;
    int m_rowsAffected = -1;
};

// How long a list's snapshot outlives its last reading, in milliseconds (a few seconds:
// long enough for a user's walk through a list, short enough that an idle program holds no
// old row versions). For tests, which need not wait so long.
int snapshotIdleTime();
void setSnapshotIdleTime(int msecs);

// Commits the connection's default transaction and refreshes its open queries that are
// browsing; a query in edit or insert is left untouched.
void commitAndRefresh(db::Connection *connection);

} // namespace ds
