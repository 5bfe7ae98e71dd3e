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
    // Runs each post and each delete of a row whole, its events included, when set: a dataset
    // whose writes must share one transaction with other statements (a record held until the
    // write is in) says here how they run. Unset, they just run.
    std::function<void(const std::function<void()> &write)> aroundWrite;

protected:
    struct Row {
        quint64 id = 0;
        RowValues values;        // one per field, by index
        quint64 calculated = 0;  // generation of the calculated values; 0 = never
        bool placeholder = false; // a row of the store not read yet (in a gap, see READING.md)
        bool own = false;        // added by this list since it was opened: not among the store's rows
    };

    // Storage; how a store is read is told in READING.md. openData replaces the data fields'
    // binding, starts a new reading of the store (what a store that reads as it goes gives
    // from then until the next openData is what it held at that moment, where readsSnapshot
    // says so) and gives its first rows, up to firstRows of them (the rest through fetchRows);
    // the others write a row's change to the store and may update the row (e.g. values the
    // store assigned).
    virtual void openData(QList<Row> &rows, int firstRows) = 0;
    virtual void closeData() {}
    // Whether rows of the first reading not yet handed over may follow.
    virtual bool rowsPending() const { return false; }
    // Appends up to count further rows of the first reading; none when the store has no more.
    virtual void fetchRows(QList<Row> &rows, int count) { Q_UNUSED(rows); Q_UNUSED(count); }
    // The first reading again from the first row, in the same reading of the store; false
    // when it cannot.
    virtual bool restartRows() { return false; }
    // The number of rows of the current reading of the store, when it can tell without
    // reading them; -1 otherwise.
    virtual int countRows() { return -1; }
    // Whether every reading since openData sees the store as it was then (a snapshot):
    // counts and readings from elsewhere in the order then meet exactly.
    virtual bool readsSnapshot() const { return false; }
    // Whether openData, run now, would read in a snapshot (readsSnapshot right after it).
    virtual bool opensSnapshot() const { return readsSnapshot(); }
    // The store's reading ended before every row of it was read (its snapshot is not kept
    // while the list sits idle, READING.md): the rows are read again, as a refresh reads
    // them, before any more is asked of the store.
    virtual bool readingLost() const { return false; }
    // Ends the store's reading before every row of it was read, as its idle end does
    // (readingLost() is then true); false where the store cannot.
    virtual bool loseReading() { return false; }
    // Every row of the store is here: its reading is needed no more.
    virtual void readingFinished() {}
    // openData runs to read again a reading that was lost (not an open or a refresh).
    bool resuming() const { return m_resuming; }
    // Readings from elsewhere in the store's order, one forward and one backward at a time:
    // backwards from the last row; forwards from the first row with a value, or from the
    // first row after those with a value (after those without one: every row with one);
    // backwards from the last row before a value, the rows without one last (before those
    // without one: none). False when the store cannot read so.
    enum class ReadingStart { FromEnd, AtValue, AfterValue, BeforeValue };
    // Whether the store can read so at all (from the end, or around values).
    virtual bool readsElsewhere() { return false; }
    virtual bool openReading(ReadingStart start, const QVariant &value)
    {
        Q_UNUSED(start); Q_UNUSED(value);
        return false;
    }
    // Up to count rows more of the forward or the backward reading; false once it ended.
    virtual bool readRows(bool forward, QList<Row> &rows, int count)
    {
        Q_UNUSED(forward); Q_UNUSED(rows); Q_UNUSED(count);
        return false;
    }
    virtual void closeReading(bool forward) { Q_UNUSED(forward); }
    // The value of the column the store orders its rows by, ascending (invalid: none the
    // store can read around), and whether two such values sort as one there.
    virtual QVariant orderValue(const Row &row) const { Q_UNUSED(row); return {}; }
    virtual bool sameOrderValue(const QVariant &a, const QVariant &b) const { return a == b; }
    // The rows of the current reading before the first with a value (-1: it cannot tell).
    virtual int countBefore(const QVariant &value) { Q_UNUSED(value); return -1; }
    // The first row of the current reading after a row, in the store's order with the rows
    // of equal order values taken by their keys, going up (found: whether any row comes after
    // it). False when the store cannot tell: no order of columns, no key.
    virtual bool rowAfter(const Row &row, Row &after, bool &found)
    {
        Q_UNUSED(row); Q_UNUSED(after);
        found = false;
        return false;
    }
    // The dataset's filter (none: null) offered to the store for its own reading: true when
    // the store now gives only the rows that pass it, so that it still counts, orders and
    // reads around them; false leaves the filter to the dataset.
    virtual bool filterInStore(const FilterExpression *filter, bool caseInsensitive)
    {
        Q_UNUSED(filter);
        Q_UNUSED(caseInsensitive);
        return false;
    }
    // The rows of the current reading whose fields hold the values (null: no value), in the
    // store's order, found by the store itself; with now, as the store holds them now
    // instead. False when it cannot search them so.
    virtual bool findRows(const QList<Field *> &fields, const QVariantList &values, QList<Row> &rows, bool now = false)
    {
        Q_UNUSED(fields); Q_UNUSED(values); Q_UNUSED(rows); Q_UNUSED(now);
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
    // After a write that found its row changed or deleted elsewhere: whether the row (the
    // rows, when it is gone) are read again at once to show what the store holds now.
    virtual bool rereadsAfterConflict() const { return false; }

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
    void postEdit();
    void removeCurrent();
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
    void showStoredRow(bool gone);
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
    // ---- reading the store (DatasetReading.cpp; READING.md tells the rules)
    // The first reading's rows appended (no gap), or the view reaching the position.
    void fetchMore(int count);
    bool viewHas(int viewIndex);
    void fetchFinished();
    // A row read enters the rows (with the identity given, else a new one).
    void storeRow(Row &&row, quint64 id = 0);
    // Written by this list: what the readings must know of it from now on.
    void rowAdded(int viewPos);
    void rowChanged(const Row &before, const Row &now);
    void rowDeleted(const Row &row, int viewPos);
    // The rows read again from the store, those read before keeping their identity by key;
    // the rows the store holds now.
    void reopenKeepingIds(int firstRows);
    // Reads the rows again where the store's reading was lost, keeping the current row;
    // true when it did.
    bool resumeReading();
    // A refresh of a row far into rows not all read: only that row read again, the rest left
    // to the next operation that reckons places; false where the refresh must read them now.
    bool refreshOnlyCurrentRow();
    // The current row as the store holds it now, by its key; false where it has none.
    bool readCurrentRowAgain();
    // The current row is read and far enough from the start that placing it again would
    // count the rows before it.
    bool farIntoRows() const;
    // A row asked for by a control (a grid's cell) whose reading was lost: read again once
    // the control's own work is over, and the controls told.
    bool resumeLater();
    // Posts or cancels a row in edit or insert (checkBrowseMode without reading again).
    void leaveEditing();
    // Rows not read yet are in the view in the store's own order: no filter or sort of
    // the view's own decides where they go, so the store can be asked for them.
    bool storeOrdersUnread() const;
    bool storeOrdersRows() const;
    // Whether unread rows may be held as gaps: the store counts and reads in one snapshot,
    // and rows have keys.
    bool canLeaveGaps();
    // The rows not read by the first reading become a gap of the rows the store counts (its
    // first filler the first reading): false when it cannot, or fewer than beyond are left.
    bool leaveGap(int beyond = 0);
    // The last rows read, from the end: false when the store cannot (the caller reads on).
    bool reachEnd(int count);
    // The rows from the first with the order value on, read into the gap where they fall,
    // the rows before them left unread. With a key, the view position of the row with it; else
    // that of the first row read (the first with the value, or after it). -1 when the store
    // cannot read so; runStart gets the position of the first row read.
    int jumpTo(const QVariant &value, const QString &key = QString(), int *runStart = nullptr);
    // Where a row with the order value would be in a list just opened: the first row from the
    // value on, or the last one; -1 where the store cannot tell.
    int wherePlaced(const QVariant &value);
    // Where a row gone from the store leaves the list: at the row that followed it in the
    // store's order (rowAfter), the last row where none did; -1 where that cannot be told.
    // fromEnd: the row is looked for from the end first.
    int placeAfterGone(const Row &gone, bool fromEnd);
    // Gaps: placeholders for rows the store counted and no reading gave yet.
    struct Gap {
        quint64 id = 0;
        int at = 0;             // view position of its first placeholder
        int size = 0;
        int snapshotStart = 0;  // the store's rows before it
    };
    // The first reading, the forward reading and the backward one (from the end or before a
    // value) of the store.
    enum Filler { MainFiller, ForwardFiller, BackwardFiller, FillerCount };
    struct FillerState {
        quint64 gap = 0;       // the gap it fills (0: none)
        bool delivered = false;
        QVariant lastValue;    // order value of the last row it gave
    };
    int gapAt(int viewIndex) const;  // index into m_gaps; -1 when the position is no placeholder
    bool inGap(int viewIndex) const { return gapAt(viewIndex) >= 0; }
    int gapIndexOf(quint64 id) const;
    // Rows into a gap from its front or its back, count at most; the filler opened when none
    // fills that side.
    void fillGap(int gapIndex, bool front, int count);
    bool openFiller(int gapIndex, bool front);
    // Places a row a filler gave (false: one held already, skipped).
    bool placeRow(int gapIndex, bool front, Row &&row, const QList<Field *> &keys);
    // A filler given up: with completeRun, it first gives the rest of the rows of the value it
    // was on, so that the gap it leaves begins or ends between two values.
    void releaseFiller(Filler filler, bool completeRun);
    void gapFilled(int gapIndex);
    // The filler that fills a side of a gap; FillerCount when none.
    Filler fillerOf(quint64 gapId, bool front) const;
    // Gaps, fillers and keys of the readings, as at an open.
    void resetReading();
    // The row as the store gave it (before this list changed it).
    const Row &readVersion(const Row &row) const;
    QString heldKey(const Row &row, const QList<Field *> &keys) const;
    // The rows' positions move past a row entering (delta 1) or leaving (-1) the view at viewPos.
    void shiftGaps(int viewPos, int delta);
    void fillPlaceholder(int viewPos, Row &&row, quint64 id);
    void appendPlaceholders(int count);
    void dropViewRows(int at, int count);
    // The first row matching, read from the store where it is far: its view position, -1 none.
    int locateThroughStore(const QList<Field *> &fields, const QVariantList &wanted, bool &answered);
    int snapshotCount();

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
    bool m_countTold = false;    // a count was given to the controls before all rows were here
    bool m_resuming = false;     // a lost reading is being read again
    bool m_resumeQueued = false;
    // Rows written here since the open, by key: a store reading outside a snapshot may hand
    // them over again.
    QSet<QString> m_touchedKeys;
    // Identities of rows by key from before a refresh, for rows fetched after it.
    QHash<QString, quint64> m_pendingIds;
    // The reading's state since the open (READING.md).
    QList<Gap> m_gaps;
    quint64 m_nextGapId = 1;
    FillerState m_fillers[FillerCount];
    int m_snapshotCount = -1;     // the store's rows at the open, once counted
    int m_snapshotPlaced = 0;     // of them, those the first reading placed while no gap was held
    int m_ownDelta = 0;           // rows this list added less those it deleted
    QSet<QString> m_heldKeys;     // keys (as read) of the store's rows placed, while gaps are held
    QSet<QString> m_deletedKeys;  // keys (as read) of the rows this list deleted
    QHash<quint64, Row> m_readVersions;  // rows this list changed, as they were read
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
