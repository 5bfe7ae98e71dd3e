#pragma once
#include "dataset/Field.h"
#include "dataset/RowValues.h"
#include "dataset/Types.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace ds {

class DataSource;
class FilterExpression;

// A set of rows with a current row, the states browse/edit/insert, typed fields and the
// classic order of events. Storage (a query, a table in memory) is supplied by subclasses.
//
// Leaving a row (navigation, a filter change, refresh, starting an insert) first posts a
// modified row in edit or insert state and cancels an unmodified one. An exception thrown
// by a Before event (the silent core::Abort or any other) abandons the operation and leaves
// the state as it was; a failed post or delete runs no After event and keeps the row.
class Dataset : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(Dataset &)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // ---- fields
    const QList<Field *> &fields() const { return m_fields; }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const;  // throws ds::Error when missing
    Field &operator[](const QString &name) const { return *fieldByName(name); }
    // Declares a field before opening: a data field keeps these settings when the result
    // brings a column of that name; the type, when given, overrides the column's.
    Field &declareField(const QString &name, FieldType type = FieldType::Unknown, int size = 0);
    Field &addCalculatedField(const QString &name, FieldType type, int size = 0);
    Field &addLookupField(const QString &name, FieldType type, int size, Dataset *lookupDataSet,
                          const QString &keyFields, const QString &lookupKeyFields,
                          const QString &lookupResultField);
    // Values of several fields ("A;B") of the active row.
    QVariantList fieldValues(const QString &names) const;

    // ---- lifecycle
    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    // Reads the rows again, keeping the current row (by key, else by position).
    void refresh();
    // Reads the current row again from the store, by its key, as a statement of this program
    // or another program left it: nothing is written. False (the row left as it was) when
    // the store no longer has it or cannot find rows by key.
    bool refreshCurrentRow();
    DataSetState state() const { return m_state; }
    bool editing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    // Whether rows may be inserted, edited and deleted at all (a read-only query cannot).
    virtual bool canModify() const { return true; }
    bool modified() const { return m_modified; }

    // ---- navigation (over the rows that pass the filter)
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    // Rows that pass the filter. Without a filter, a store that can count its rows without
    // reading them all (a query) answers before they are fetched.
    int recordCount() const;
    // Rows are read from the store as they are needed; these read the rest now.
    void fetchAll();
    bool allFetched() const { return m_allFetched; }
    int recNo() const;            // 1-based; 0 when empty
    void setRecNo(int recNo);
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});
    // Value(s) of resultFields in the first row whose keyFields equal keyValues, without moving.
    QVariant lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields);
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &bookmark) const;
    void gotoBookmark(const Bookmark &bookmark);

    // ---- editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();  // delete the current row
    void checkBrowseMode();

    // ---- in-memory filter
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);
    std::function<bool(Dataset &)> onFilterRecord;  // extra filter; the active row is the candidate

    // ---- calculated fields
    // Off: calculated fields are computed when a row is read, not after each change of a field.
    void setAutoCalcFields(bool on) { m_autoCalcFields = on; }
    bool autoCalcFields() const { return m_autoCalcFields; }

    // ---- controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    const QList<DataSource *> &dataSources() const { return m_dataSources; }

    // ---- row access for views (grids): the value of a field in any visible row.
    QVariant rowValue(int viewRow, int fieldIndex);
    // Whether the row has been read from the store: asking a value of a row not read yet
    // reads it (with the rows between it and the nearest ones read).
    bool rowRead(int viewRow) const { return viewRow >= 0 && viewRow < m_view.size() && !inGap(viewRow); }
    // Runs fn with the active row switched to viewRow, as for calculated fields.
    void withRow(int viewRow, const std::function<void()> &fn);

    // ---- events
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event beforeRefresh, afterRefresh;
    Event onCalcFields;

protected:
    // The store's count of rows the controls were given, and the mark it was counted under
    // (invalid: none).
    int countHeld() const { return m_countHint; }
    const QVariant &countHeldMark() const { return m_countMark; }
    struct Row {
        quint64 id = 0;
        RowValues values;        // one per field, by index
        quint64 calculated = 0;  // generation of the calculated values; 0 = never
        bool placeholder = false; // a row of the store not read yet (between the first and the last rows read)
    };

    // Storage. openData replaces the data fields' binding and gives the first rows, up to
    // firstRows of them for a store that reads as it goes (it gives the rest through
    // fetchRows; none while a refresh finds its row far from the first ones); the others
    // write a row's change to the store and may update the row (e.g. values the store assigned).
    virtual void openData(QList<Row> &rows, int firstRows) = 0;
    virtual void closeData() {}
    // Whether rows not yet handed over may follow.
    virtual bool rowsPending() const { return false; }
    // Appends up to count further rows; none when the store has no more.
    virtual void fetchRows(QList<Row> &rows, int count) { Q_UNUSED(rows); Q_UNUSED(count); }
    // The number of rows the store holds for the current open, when it can tell without
    // reading them; -1 otherwise.
    virtual int countRows() { return -1; }
    // A mark of the rows the store holds for the current open, taken now and cheaper than
    // counting them: the same mark again means no row was added or removed in between, and
    // none moved in the order (invalid when the store cannot tell).
    virtual QVariant storeMark() { return {}; }
    // A mark of every value the store's rows show for the current open (their own rows, and
    // whatever they show of other tables), for a list holding rowsHeld rows: the same mark
    // again means that rows read after the first one are what the store holds. Invalid when
    // the store cannot tell, or when telling would cost about as much as reading again.
    virtual QVariant rowsMark(int rowsHeld) { Q_UNUSED(rowsHeld); return {}; }
    // Reading from the end: the store starts handing over its rows last first (false when it
    // cannot), gives up to count more of them, and stops. The rows read from each end meet
    // by key.
    virtual bool openFromEnd() { return false; }
    virtual void fetchRowsFromEnd(QList<Row> &rows, int count) { Q_UNUSED(rows); Q_UNUSED(count); }
    virtual void closeFromEnd() {}
    // Reading around a row not read yet, where the store can follow its order from a value:
    // the number of rows before the row's place (-1: it cannot tell); then, once opened around
    // it, fetchRows gives the rows from that place on, fetchRowsFromEnd the rows before it,
    // last first, and fetchRowsFromStart the rows of the first reading not handed over yet.
    virtual int countBefore(const Row &row) { Q_UNUSED(row); return -1; }
    // The dataset's filter (none: null) offered to the store for its own reading: true when
    // the store now gives only the rows that pass it, so that it still counts, orders and
    // reads around them; false leaves the filter to the dataset.
    virtual bool filterInStore(const FilterExpression *filter, bool caseInsensitive)
    {
        Q_UNUSED(filter);
        Q_UNUSED(caseInsensitive);
        return false;
    }
    virtual bool openAround(const Row &row) { Q_UNUSED(row); return false; }
    virtual void fetchRowsFromStart(QList<Row> &rows, int count) { Q_UNUSED(rows); Q_UNUSED(count); }
    virtual void closeFromStart() {}
    // The reading around a row given up: fetchRows goes on with the first reading, where it
    // stopped (false when it cannot).
    virtual bool leaveAround() { return false; }
    // The rows of the current open whose fields hold the values (null: no value), in the
    // store's order, found by the store itself; false when it cannot search them so.
    virtual bool findRows(const QList<Field *> &fields, const QVariantList &values, QList<Row> &rows)
    {
        Q_UNUSED(fields); Q_UNUSED(values); Q_UNUSED(rows);
        return false;
    }
    // A value kept in a row in place of the real one (a blob left on the server): the real
    // one. Asked only for values of types the program itself registers.
    virtual QVariant deferredValue(const QVariant &stored) const { return stored; }
    virtual void insertData(Row &row, const QVector<bool> &assigned) = 0;
    virtual void updateData(const Row &before, Row &row, const QVector<bool> &assigned) = 0;
    virtual void deleteData(const Row &row) = 0;
    // Fields identifying a row for refresh (empty: keep the position).
    virtual QStringList keyFieldNames() const { return {}; }
    // Hooks for subclasses: a new row was started (link columns of a detail ...).
    virtual void initNewRow() {}
    virtual void stateChanged() {}

    // Reads the rows again without the open/close events: keeping the current row (by key,
    // else by position), or at the first row with AfterScroll.
    void reload(bool keepPosition);
    // Keeps the rows in order of these fields ("A;B DESC"), stable for equal keys; an empty
    // text keeps them in the order they came. For tables in memory.
    void setSortOrder(const QString &order);
    // A write undone in the store (a unit of work rolled back): the rows held follow. Rows no
    // longer held (the dataset was opened again since) are left alone.
    void forgetRow(quint64 rowId);
    void restoreRow(const Row &before);
    void reinstateRow(const Row &row, int viewPos);
    // The row being written (for the store's bookkeeping).
    const Row &rowAt(int viewPos) const { return m_rows[m_view[viewPos]]; }
    int currentViewPos() const { return m_current; }
    QString sortOrder() const { return m_sortText; }
    // For subclasses: bind a data field from the store (creating it when undeclared).
    Field *bindDataField(const QString &name, FieldType type, int size, const QString &relation,
                         const QString &column, bool readOnly);
    void beginBinding();  // marks every data field unbound before a new binding
    void endBinding();    // drops undeclared data fields that did not come back
    Row newRow() const;
    const Row *activeRow() const;
    Row *activeRow();
    void storeValue(Field &field, const QVariant &value);  // writes into the active row
    QVariant readValue(const Field &field) const;
    QVariant oldValue(const Field &field) const;
    QVariant resolved(const QVariant &value) const;

    // Notifications to data sources.
    void notifyDataSetChanged();
    void notifyRecordChanged(Field *field);
    void notifyStateChanged();
    void notifyUpdateData();
    void notifyActiveChanged();

    QList<Field *> keyFieldList() const;  // empty when a key field is missing
    // The values of the fields of a row as one text (a row's key among keys).
    QString rowKey(const Row &row, const QList<Field *> &fields) const;

private:
    friend class Field;
    friend class DataSource;

    void setState(DataSetState state);
    void run(const Event &event);
    // Makes rows the dataset's rows; a row without an identity gets a new one.
    void takeRows(QList<Row> &&rows);
    // Applies the filter to every row; the first visible row becomes the current one. The
    // first rows are read when none passes, unless they are to stay unread.
    void rebuildView(bool readFirstRows = true);
    void applyFilter(const QString &text, const std::shared_ptr<FilterExpression> &expr, bool filtered,
                     bool caseInsensitive);
    bool passesFilter(int rowIndex);
    // Whether rows are filtered here, the store giving rows that may not pass.
    bool filteredInMemory() const;
    void offerFilterToStore();
    void calculateRow(Row &row);
    void computeLookups(Row &row);
    void beginInsertAppend(bool append);
    void scrollTo(int viewIndex);
    void moveTo(int viewIndex, bool bofFlag, bool eofFlag);
    void requireActive() const;
    void requireModifiable() const;
    QList<Field *> fieldList(const QString &names) const;
    // The values to search for in the fields' types; false when no row can hold them.
    bool searchValues(const QList<Field *> &fields, const QVariantList &values, QVariantList &wanted) const;
    bool rowMatches(const Row &row, const QList<Field *> &fields, const QVariantList &wanted,
                    LocateOptions options) const;
    void invalidateIndexes();
    // The view position of the first row whose fields hold the key, through an index; -1 none.
    int indexedPosition(const QList<Field *> &fields, const QVariantList &wanted);
    int viewPositionOf(quint64 rowId);
    // Keeps the indexes right after a row was written at a view position.
    void indexRowWritten(const Row &before, const Row &row, int viewPos, bool inserted);
    bool sortsBefore(const Row &a, const Row &b) const;
    void sortView();
    QList<std::pair<int, bool>> parseSortOrder(const QString &text) const;
    int sortedPosition(const Row &row) const;
    void ensureCalculated(Row &row);
    // Fetching: one more batch from the store (rows already here by key are skipped);
    // the view reaching the position, or the store's end.
    void fetchMore(int count);
    bool viewHas(int viewIndex);
    void fetchFinished();
    // A row read enters the rows (with the identity given, else a new one).
    void storeRow(Row &&row, quint64 id = 0);
    void rememberTouched(const Row &row);
    // Rows read from the end while those between are not read yet: the view holds
    // placeholders for them, so that record numbers and the count stay right.
    bool reachEnd(int count);
    void fetchMoreFromEnd(int count);
    // A placeholder takes a row read (with the identity given, else its own).
    void fillPlaceholder(int viewPos, Row &&row, quint64 id);
    void appendPlaceholders(int count);
    // A row read from the start: the first placeholder takes it; with none left (rows added
    // meanwhile) it goes where the placeholders were.
    void placeAtGapStart(Row &&row, quint64 id);
    void endGap();
    // The rows around a row of the store (read from it by key), the rows before them left
    // unread: the view position of the row, -1 when the store cannot read so. The rows
    // before it are counted unless their number is known.
    int readAround(const Row &row, int knownBefore = -1);
    void fetchMoreFromStart(int count);
    // Every row of the unread places before the rows around a row, by the first reading.
    void finishBefore();
    // The rows read again from the store, those read before keeping their identity by key;
    // the rows the store holds now.
    void reopenKeepingIds(int firstRows);
    // From the rows read around a row back to the rows read from the start alone, the first
    // reading going on after them; false when it cannot.
    bool backToTheFirstRows();
    void dropViewRows(int at, int count);
    int gapStart() const { return int(m_view.size()) - m_tailRows - m_gap; }
    bool inGap(int viewIndex) const { return m_gap > 0 && viewIndex >= gapStart() && viewIndex < gapStart() + m_gap; }
    // Rows not read yet are in the view in the store's own order: no filter or sort of
    // the view's own decides where they go, so the store can be asked for them.
    bool storeOrdersUnread() const;
    bool storeOrdersRows() const;
    bool canReachEnd() const;
    // A row entered the view at a position, or left it: rows read from the end follow.
    void viewRowInserted(int viewPos, const Row &row);
    void viewRowRemoved(int viewPos);

    QList<Field *> m_fields;
    QList<Row> m_rows;
    QVector<int> m_view;         // indices into m_rows of the rows that pass the filter
    int m_current = -1;          // index into m_view
    Row m_buffer;                // the row being edited or inserted
    Row m_before;                // the row as it was when the edit started
    QVector<bool> m_assigned;    // fields assigned in the buffer
    int m_insertAt = -1;         // view position of a row being inserted
    bool m_appending = false;    // the row being inserted goes after the last one
    Row *m_overrideRow = nullptr; // row read instead of the current one (calculation, filter, views)
    std::pair<const Field *, QVariant> m_validating{nullptr, {}};  // value being validated
    DataSetState m_state = DataSetState::Inactive;
    DataSetState m_stateAtDisable = DataSetState::Inactive;
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;
    quint64 m_nextRowId = 1;
    QString m_filterText;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;
    std::shared_ptr<FilterExpression> m_filterExpr;
    bool m_filterInStore = false;  // the store gives only the rows the expression passes
    int m_disableCount = 0;
    bool m_activeChangedWhileDisabled = false;
    QList<DataSource *> m_dataSources;
    // Key indexes for exact searches, by field list: the row (id) of each key, the first in
    // view order; and the view position of each row. Built when asked for, kept while rows
    // are appended or changed outside their keys.
    QHash<QString, QHash<QString, quint64>> m_keyIndexes;
    QHash<quint64, int> m_positions;
    bool m_positionsValid = false;
    // Order kept in memory: field index and descending, by priority.
    QString m_sortText;
    QList<std::pair<int, bool>> m_sortFields;
    bool m_autoCalcFields = true;
    bool m_allFetched = true;    // the store has handed over every row of this open
    int m_fetchBatch = 0;        // rows asked of the store at a time (grows while walking)
    int m_countHint = -1;        // the store's count of rows, while not all are fetched
    bool m_countTold = false;    // a count was given to the controls before all rows were here
    // Rows written here since the open, by key: the store may hand them over again.
    QSet<QString> m_touchedKeys;
    // Identities of rows by key from before a refresh, for rows fetched after it.
    QHash<QString, quint64> m_pendingIds;
    // Reading from both ends: placeholders in the view, rows read from the end after them,
    // and the keys of every row read, so that each end skips what the other gave.
    int m_gap = 0;
    int m_tailRows = 0;
    bool m_fromEndOpen = false;
    // Read around a row: the placeholders come before the rows read from it, and are filled
    // by the first reading, which goes on up to them, and backwards from the row while no row
    // read otherwise is met; the rows after come through fetchRows.
    bool m_middle = false;
    bool m_fromStartOpen = false;
    QSet<QString> m_aroundKeys;  // keys of the rows read from the row on
    // Marks of the store's rows (see storeMark): the one taken at the last refresh, before
    // anything counted since; the one before the count of rows was taken; the one before
    // the places of the rows in the view were counted. While the store still gives a mark,
    // what was counted under it holds.
    QVariant m_freshMark, m_countMark, m_placesMark;
    // The rows mark (see rowsMark) taken before the rows held were last read from the store.
    QVariant m_rowsMark;
    // The store's count of rows, marked with the fresh mark.
    int countMarked();
    QSet<QString> m_heldKeys;
    // Answers of the store to lookups, while no row of any dataset changed.
    QHash<QString, QVariantList> m_storeLookups;
    quint64 m_storeLookupsGeneration = 0;
};

// Disables a dataset's controls for a scope: they are enabled again however the scope ends.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Dataset &dataset) : m_dataset(dataset) { m_dataset.disableControls(); }
    ~ControlsDisabled() { m_dataset.enableControls(); }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    Dataset &m_dataset;
};

} // namespace ds
