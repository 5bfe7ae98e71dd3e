/*
 * Holds an open query result in memory and walks it as a current row. m_rows keeps every row read,
 * m_view holds the indexes into m_rows that pass the filter, in sort order, and m_current is a
 * place in m_view. Editing works on a copy, m_buffer, with m_before as the row before the edit.
 * post hands the change to the store calls (insertData, updateData, deleteData) and only then
 * writes it into m_rows and m_view. Calculated and lookup fields are filled per row on demand and
 * stamped with g_generation, which bumpGeneration advances after changes so that stale rows are
 * computed again. Every change is told to the attached data sources unless controls are disabled.
 */
#include "dataset/Dataset.h"

#include "core/Money.h"
#include "dataset/DataSource.h"
#include "dataset/FilterExpression.h"

#include "dataset/DatasetDetail.h"

#include <QDateTime>
#include <algorithm>

namespace ds {

using namespace detail;

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset()
{
    // Sources keep only a pointer to the dataset; it is cleared so they stop reaching it. The
    // fields belong to the dataset and are deleted with it.
    for (DataSource *source : std::as_const(m_dataSources))
        source->m_dataset = nullptr;
    qDeleteAll(m_fields);
}

// ---------------------------------------------------------------- fields

Field *Dataset::findField(const QString &name) const
{
    // The name is trimmed and upper-cased before it is compared with each field's m_name. The
    // first match in field order wins, and null means none.
    const QString upper = name.trimmed().toUpper();
    for (Field *f : m_fields)
        if (f->m_name == upper)
            return f;
    return nullptr;
}

Field *Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw Error(QStringLiteral("%1: Campo '%2' não encontrado.").arg(objectName(), name));
}

QList<Field *> Dataset::fieldList(const QString &names) const
{
    QList<Field *> list;
    // Names are separated by ";", with empty parts skipped, as in "ID;NAME". One unknown name
    // throws, so no partial list comes back.
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << fieldByName(n);
    return list;
}

Field &Dataset::declareField(const QString &name, FieldType type, int size)
{
    // A data field is created when missing and marked declared, so endBinding keeps it even when
    // no result column binds it. Type and size change only when given, that is, not Unknown and
    // above zero.
    Field *f = findField(name);
    if (!f) {
        f = new Field(this, name, type, FieldKind::Data);
        f->m_index = int(m_fields.size());
        m_fields << f;
    }
    f->m_declared = true;
    if (type != FieldType::Unknown)
        f->setType(type);
    if (size > 0)
        f->setSize(size);
    return *f;
}

Field &Dataset::addCalculatedField(const QString &name, FieldType type, int size)
{
    // Rows already read hold one value per field, so new fields are refused while open.
    if (active())
        throw Error(QStringLiteral("%1: campos não podem ser criados com o conjunto de dados aberto.").arg(objectName()));
    auto *f = new Field(this, name, type, FieldKind::Calculated);
    f->m_size = size;
    f->m_declared = true;
    f->m_index = int(m_fields.size());
    m_fields << f;
    return *f;
}

Field &Dataset::addLookupField(const QString &name, FieldType type, int size, Dataset *lookupDataSet,
                               const QString &keyFields, const QString &lookupKeyFields,
                               const QString &lookupResultField)
{
    Field &f = addCalculatedField(name, type, size);
    // A lookup is a calculated field of another kind. The values of this dataset's keyFields are
    // sought in lookupKeyFields of lookupDataSet, and lookupResultField is read from the row found
    // (see computeLookups).
    f.m_kind = FieldKind::Lookup;
    f.lookupDataSet = lookupDataSet;
    f.keyFields = keyFields;
    f.lookupKeyFields = lookupKeyFields;
    f.lookupResultField = lookupResultField;
    return f;
}

QVariantList Dataset::fieldValues(const QString &names) const
{
    QVariantList values;
    for (Field *f : fieldList(names))
        values << f->value();
    return values;
}

// Opens a rebinding: data fields lose their bound mark, and each bindDataField call for a result
// column sets it again; endBinding then removes the rest.
void Dataset::beginBinding()
{
    for (Field *f : std::as_const(m_fields))
        if (f->isData())
            f->m_bound = false;
}

Field *Dataset::bindDataField(const QString &name, FieldType type, int size, const QString &relation,
                              const QString &column, bool readOnly)
{
    Field *f = findField(name);
    if (!f) {
        f = new Field(this, name, type, FieldKind::Data);
        m_fields << f;
    }
    // What the code declared holds; the rest follows this result's column.
    f->m_type = f->m_declaredType != FieldType::Unknown ? f->m_declaredType : type;
    f->m_size = f->m_declaredSize > 0 ? f->m_declaredSize : size;
    f->m_relation = relation;
    f->m_column = column;
    f->m_originReadOnly = readOnly;
    f->m_bound = true;
    // Keep the fields in result order: move it behind the other bound fields.
    m_fields.removeOne(f);
    int pos = 0;
    while (pos < m_fields.size() && m_fields[pos]->isData() && m_fields[pos]->m_bound)
        ++pos;
    m_fields.insert(pos, f);
    return f;
}

void Dataset::endBinding()
{
    QList<Field *> kept, dropped;
    for (Field *f : std::as_const(m_fields)) {
        // Data fields neither bound by this result nor declared in code are dropped; calculated
        // and lookup fields always stay.
        if (f->isData() && !f->m_bound && !f->m_declared)
            dropped << f;
        else
            kept << f;
    }
    // Calculated and lookup fields after the data fields.
    std::stable_partition(kept.begin(), kept.end(), [](Field *f) { return f->isData(); });
    m_fields = kept;
    // Indexes are renumbered after the reorder. Fields created by bindDataField got none until
    // here.
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = i;
    qDeleteAll(dropped);
}

Dataset::Row Dataset::newRow() const
{
    Row row;
    // Ids only grow, so a bookmark never names a different row; const_cast lets the const method
    // take the next id.
    row.id = const_cast<Dataset *>(this)->m_nextRowId++;
    row.values = RowValues(int(m_fields.size()));
    return row;
}

// ---------------------------------------------------------------- values

const Dataset::Row *Dataset::activeRow() const { return const_cast<Dataset *>(this)->activeRow(); }

Dataset::Row *Dataset::activeRow()
{
    // The override row, set during calculation, filtering and withRow, comes first, then the edit
    // buffer, then the current visible row. Null when there is none.
    if (m_overrideRow)
        return m_overrideRow;
    if (editing())
        return &m_buffer;
    if (m_current >= 0 && m_current < m_view.size())
        return &m_rows[m_view[m_current]];
    return nullptr;
}

QVariant Dataset::readValue(const Field &field) const
{
    // While onValidate runs, the field being validated reads the proposed, converted value, not
    // the stored one.
    if (m_validating.first == &field)
        return m_validating.second;
    auto *self = const_cast<Dataset *>(this);
    Row *row = self->activeRow();
    if (!row || field.m_index < 0 || field.m_index >= row->values.size())
        return {};
    // Calculated values are brought up to date on read, except in CalcFields, where they are being
    // filled and reading must not start another calculation.
    if (!field.isData() && m_state != DataSetState::CalcFields)
        self->ensureCalculated(*row);
    return resolved(row->values.value(field.m_index));
}

QVariant Dataset::resolved(const QVariant &value) const
{
    // Values of types registered above QMetaType::User go through deferredValue; built-in types
    // come back as stored.
    return value.typeId() >= QMetaType::User ? deferredValue(value) : value;
}

QVariant Dataset::oldValue(const Field &field) const
{
    // In Edit, the old value is the one snapshotted by edit(); an inserted row has none; in
    // Browse, it is the current value.
    if (m_state == DataSetState::Edit)
        return resolved(m_before.values.value(field.m_index));
    if (m_state == DataSetState::Insert)
        return {};
    return readValue(field);
}

void Dataset::storeValue(Field &field, const QVariant &value)
{
    requireActive();
    // During calculation only calculated and lookup fields may be set, straight into the row being
    // calculated, with no validation, events or modified mark.
    if (m_state == DataSetState::CalcFields) {
        if (field.isData())
            throw Error(QStringLiteral("O campo '%1' não pode ser modificado.").arg(field.displayLabel()));
        m_overrideRow->values.set(field.m_index, field.convert(value));
        return;
    }
    if (field.readOnly())
        throw Error(QStringLiteral("O campo '%1' não pode ser modificado.").arg(field.displayLabel()));
    if (!editing())
        throw Error(QStringLiteral("%1: o conjunto de dados não está em modo de edição ou inserção.").arg(objectName()));
    // convert may throw, and then nothing is stored.
    const QVariant converted = field.convert(value);
    if (field.onValidate) {
        m_validating = {&field, converted};
        try {
            field.onValidate(field);
        } catch (...) {
            // The validated value is withdrawn on both paths, so later reads see the buffer again.
            m_validating = {nullptr, {}};
            throw;
        }
        m_validating = {nullptr, {}};
    }
    m_buffer.values.set(field.m_index, converted);
    if (field.isData()) {
        // Fields created after the edit began have no assigned mark yet.
        if (field.m_index >= m_assigned.size())
            m_assigned.resize(m_fields.size());
        // The assigned marks go to insertData and updateData with the buffer. m_modified is what
        // makes leaveEditing post rather than cancel.
        m_assigned[field.m_index] = true;
        m_modified = true;
        if (m_autoCalcFields)
            calculateRow(m_buffer);
    }
    if (field.onChange)
        field.onChange(field);
    notifyRecordChanged(&field);
}

// ---------------------------------------------------------------- calculated and lookup fields

void Dataset::ensureCalculated(Row &row)
{
    // A row is computed again when its stamp differs from g_generation.
    if (row.calculated != g_generation)
        calculateRow(row);
}

void Dataset::calculateRow(Row &row)
{
    bool any = false;
    for (Field *f : std::as_const(m_fields))
        if (!f->isData()) {
            any = true;
            break;
        }
    // With no calculated or lookup field, the row is just stamped, without entering CalcFields.
    if (!any) {
        row.calculated = g_generation;
        return;
    }
    // Rows read before fields were added are shorter than m_fields.
    if (row.values.size() < m_fields.size())
        row.values.resize(m_fields.size());
    // The Restore guards put back the previous override row and state on return or throw, so a
    // calculation started inside another one leaves the outer one intact.
    Restore<Row *> restoreRow(m_overrideRow);
    Restore<DataSetState> restoreState(m_state);
    m_overrideRow = &row;
    m_state = DataSetState::CalcFields;
    // Values are cleared first, so a field that neither the lookups nor onCalcFields set reads
    // null, not a stale value.
    for (Field *f : std::as_const(m_fields))
        if (!f->isData())
            row.values.set(f->m_index, QVariant());
    // Lookups are filled before onCalcFields, so the handler can read them.
    computeLookups(row);
    run(onCalcFields);
    row.calculated = g_generation;
}

void Dataset::computeLookups(Row &row)
{
    for (Field *f : std::as_const(m_fields)) {
        if (f->m_kind != FieldKind::Lookup)
            continue;
        QVariant value;
        // No lookup is tried when the other dataset is closed.
        if (f->lookupDataSet && f->lookupDataSet->active()) {
            QVariantList keys;
            bool anyNull = false;
            for (Field *k : fieldList(f->keyFields)) {
                keys << row.values.value(k->m_index);
                anyNull = anyNull || !keys.last().isValid();
            }
            // A null key value means no lookup at all: the field then gets the fallback or stays
            // null.
            if (!anyNull)
                value = f->lookupDataSet->lookup(f->lookupKeyFields, keys, f->lookupResultField);
        }
        if (!value.isValid() && !f->lookupFallbackField.isEmpty()) {
            // Only a data field can serve as fallback; the value is read from this row, not the
            // active one.
            if (Field *fallback = findField(f->lookupFallbackField); fallback && fallback->isData())
                value = resolved(row.values.value(fallback->m_index));
        }
        if (value.isValid())
            row.values.set(f->m_index, f->convert(value));
    }
}

void Dataset::withRow(int viewRow, const std::function<void()> &fn)
{
    // viewHas(i) answers whether view position i exists, reading further rows when needed, as
    // locate's loop uses it. A row not yet read is skipped when resumeLater answers true.
    if (viewRow < 0 || (!rowRead(viewRow) && resumeLater()) || !viewHas(viewRow))
        return;
    Row &row = m_rows[m_view[viewRow]];
    ensureCalculated(row);
    Restore<Row *> restore(m_overrideRow);
    m_overrideRow = &row;
    // While fn runs, every field read sees this row. The guard puts back the former override row
    // even when fn throws.
    fn();
}

QVariant Dataset::rowValue(int viewRow, int fieldIndex)
{
    if (viewRow < 0 || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    if (!rowRead(viewRow) && resumeLater())
        return {};
    if (!viewHas(viewRow))
        return {};
    Row &row = m_rows[m_view[viewRow]];
    // Only calculated and lookup fields need the row computed; data values are read as stored.
    if (!m_fields[fieldIndex]->isData())
        ensureCalculated(row);
    return resolved(row.values.value(fieldIndex));
}

// ---------------------------------------------------------------- lifecycle

void Dataset::run(const Event &event)
{
    // Each event is optional; an unset one does nothing.
    if (event)
        event(*this);
}

void Dataset::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // The dataset's own signal goes first, then the attached sources, unless controls are
    // disabled.
    stateChanged();
    notifyStateChanged();
}

void Dataset::requireActive() const
{
    if (!active())
        throw Error(QStringLiteral("%1: operação não permitida com o conjunto de dados fechado.").arg(objectName()));
}

void Dataset::requireModifiable() const
{
    requireActive();
    if (!canModify())
        throw Error(QStringLiteral("%1: não é possível modificar um conjunto de dados somente leitura.").arg(objectName()));
}

void Dataset::open()
{
    if (active())
        return;
    // Reading state is reset and the filter is offered to the store before openData, so the first
    // batch can already be filtered there.
    run(beforeOpen);
    QList<Row> rows;
    resetReading();
    m_touchedKeys.clear();
    m_pendingIds.clear();
    m_countTold = false;
    m_fetchBatch = 0;
    offerFilterToStore();
    openData(rows, firstBatch);
    m_allFetched = !rowsPending();
    m_snapshotPlaced = int(rows.size());
    // takeRows gives ids and sizes to the rows before the view is built over them.
    takeRows(std::move(rows));
    try {
        rebuildView();
    } catch (...) {
        // A filter that throws while the view is built leaves the dataset closed, with the store
        // closed too, and the exception goes on.
        m_rows.clear();
        m_view.clear();
        m_allFetched = true;
        closeData();
        throw;
    }
    m_modified = false;
    // Browse is set directly, so sources hear activeChanged, not a state change.
    m_state = DataSetState::Browse;
    stateChanged();
    notifyActiveChanged();
    run(afterOpen);
    // afterScroll runs only when there is a first row to stand on.
    if (!isEmpty())
        run(afterScroll);
}

void Dataset::takeRows(QList<Row> &&rows)
{
    m_rows = std::move(rows);
    for (Row &r : m_rows) {
        // A row the store gave without an id gets the next one.
        if (r.id == 0)
            r.id = m_nextRowId++;
        // Each row gets one value per field, and its calculation stamp is cleared.
        r.values.resize(int(m_fields.size()));
        r.values.pack();
        r.calculated = 0;
    }
}

QString Dataset::rowKey(const Row &row, const QList<Field *> &fields) const
{
    QVariantList values;
    for (const Field *f : fields)
        values << row.values.value(f->m_index);
    // The same field values give the same text, so the key indexes can compare rows by it.
    return keyText(values);
}

QList<Field *> Dataset::keyFieldList() const
{
    QList<Field *> list;
    for (const QString &name : keyFieldNames()) {
        Field *f = findField(name);
        // If any key name is not a field, the list is empty, and readCurrentRowAgain gives up.
        if (!f)
            return {};
        list << f;
    }
    return list;
}

void Dataset::close()
{
    if (!active())
        return;
    run(beforeClose);
    // Inactive is set directly. An edit in progress is discarded with the buffer, not posted.
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_view.clear();
    m_allFetched = true;
    resetReading();
    m_touchedKeys.clear();
    m_pendingIds.clear();
    m_current = -1;
    m_buffer = Row();
    m_before = Row();
    m_modified = false;
    m_bof = m_eof = true;
    invalidateIndexes();
    // The generation is bumped, so lookups into this dataset computed elsewhere are recomputed
    // against it closed.
    bumpGeneration();
    closeData();
    stateChanged();
    notifyActiveChanged();
    run(afterClose);
}

void Dataset::refresh()
{
    requireActive();
    leaveEditing();  // (the rows are read again below, lost or not)
    run(beforeRefresh);
    // When refreshOnlyCurrentRow answers true, the full reload is skipped.
    if (!refreshOnlyCurrentRow())
        reload(true);
    run(afterRefresh);
}

bool Dataset::refreshCurrentRow()
{
    requireActive();
    checkBrowseMode();
    return readCurrentRowAgain();
}

bool Dataset::readCurrentRowAgain()
{
    const QList<Field *> keys = keyFieldList();
    // This needs key fields and a current row that has been read; a place in a gap of unread rows
    // gives false.
    if (keys.isEmpty() || m_current < 0 || m_current >= m_view.size() || inGap(m_current))
        return false;
    Row &held = m_rows[m_view[m_current]];
    QVariantList keyValues;
    for (const Field *k : keys)
        keyValues << held.values.value(k->m_index);
    QList<Row> found;
    // The row is sought again by its key values in the store; false when the store no longer holds
    // it.
    if (!findRows(keys, keyValues, found, true) || found.isEmpty())
        return false;
    const Row before = held;
    held = std::move(found.first());
    // The new values keep the old id and own mark, so bookmarks and the place in the view stay
    // valid.
    held.id = before.id;
    held.own = before.own;
    held.calculated = 0;
    rowChanged(before, held);
    // As a post does: the row keeps its place; indexes of the rows follow its new values.
    if (m_sortFields.isEmpty())
        indexRowWritten(before, held, m_current, false);
    else
        invalidateIndexes();
    bumpGeneration();
    notifyDataSetChanged();
    return true;
}

// ---------------------------------------------------------------- filter and view

void Dataset::invalidateIndexes()
{
    // Both caches, key indexes by field list and the id-to-position map, are rebuilt on their next
    // use.
    m_keyIndexes.clear();
    m_positions.clear();
    m_positionsValid = false;
}

int Dataset::viewPositionOf(quint64 rowId)
{
    // The map covers the whole view once; an id not in the view gives -1.
    if (!m_positionsValid) {
        m_positions.clear();
        m_positions.reserve(m_view.size());
        for (int i = 0; i < m_view.size(); ++i)
            m_positions.insert(m_rows[m_view[i]].id, i);
        m_positionsValid = true;
    }
    return m_positions.value(rowId, -1);
}

int Dataset::indexedPosition(const QList<Field *> &fields, const QVariantList &wanted)
{
    // Each index is named by its field indexes, as in "0;3;" for fields 0 and 3.
    QString name;
    for (const Field *f : fields)
        name += QString::number(f->m_index) + QLatin1Char(';');
    auto it = m_keyIndexes.find(name);
    if (it == m_keyIndexes.end()) {
        // All rows are read before an index is built, so its answer covers the whole result.
        fetchAll();
        QHash<QString, quint64> index;
        index.reserve(m_view.size());
        for (int i = int(m_view.size()) - 1; i >= 0; --i) {  // backwards: the first row of a key wins
            Row &row = m_rows[m_view[i]];
            index.insert(rowKey(row, fields), row.id);
        }
        it = m_keyIndexes.insert(name, index);
    }
    // The index holds row ids, not positions, and positions come from viewPositionOf. A key not
    // found gives -1.
    const auto found = it->constFind(keyText(wanted));
    return found == it->constEnd() ? -1 : viewPositionOf(*found);
}

void Dataset::indexRowWritten(const Row &before, const Row &row, int viewPos, bool inserted)
{
    // Nothing has been built yet, so there is nothing to keep current.
    if (m_keyIndexes.isEmpty() && !m_positionsValid)
        return;
    const bool atEnd = viewPos == int(m_view.size()) - 1;
    if (inserted && !atEnd) {
        invalidateIndexes();  // the rows after it moved
        return;
    }
    // A row written at the end moves no other row, so the caches are extended, not dropped.
    if (inserted && m_positionsValid)
        m_positions.insert(row.id, viewPos);
    for (auto it = m_keyIndexes.begin(); it != m_keyIndexes.end();) {
        QList<Field *> fields;
        for (const QString &n : it.key().split(QLatin1Char(';'), Qt::SkipEmptyParts))
            fields << m_fields.value(n.toInt());
        const QString key = rowKey(row, fields);
        if (inserted) {
            // An existing key keeps its earlier row, as when the index was built.
            if (!it->contains(key))
                it->insert(key, row.id);
            ++it;
        } else if (rowKey(before, fields) == key) {
            ++it;
        } else {
            it = m_keyIndexes.erase(it);  // another row may hold the old key: built again when asked
        }
    }
}

bool Dataset::filteredInMemory() const
{
    // Rows are tested in memory when filtering is on and either the expression was not taken by
    // the store or an onFilterRecord handler is set.
    return m_filtered && ((m_filterExpr && !m_filterInStore) || onFilterRecord);
}

void Dataset::offerFilterToStore()
{
    // The store sees the expression only while filtering is on, and it answers whether it applies
    // it itself.
    m_filterInStore = filterInStore(m_filtered && m_filterExpr ? m_filterExpr.get() : nullptr, m_filterCaseInsensitive);
}

bool Dataset::passesFilter(int rowIndex)
{
    if (!filteredInMemory())
        return true;
    Row &row = m_rows[rowIndex];
    Restore<Row *> restore(m_overrideRow);
    // The tested row becomes the active row, so onFilterRecord reads its fields through the usual
    // calls.
    m_overrideRow = &row;
    if (m_filterExpr && !m_filterInStore) {
        const bool ok = m_filterExpr->evaluate(
            [&](const QString &name) -> QVariant {
                // An unknown name reads as null. Calculated fields are computed for this row only
                // when the expression names them.
                Field *f = findField(name);
                if (!f)
                    return {};
                if (!f->isData())
                    ensureCalculated(row);
                return resolved(row.values.value(f->m_index));
            },
            m_filterCaseInsensitive);
        if (!ok)
            return false;
    }
    // Both the expression and the handler must pass.
    return !onFilterRecord || onFilterRecord(*this);
}

void Dataset::rebuildView(bool readFirstRows)
{
    if (!m_gaps.isEmpty() && filteredInMemory())
        fetchAll();  // a placeholder cannot be filtered
    QVector<int> view;
    view.reserve(m_rows.size());
    // The view lists the indexes of m_rows that pass, in their read order, before sorting.
    for (int i = 0; i < m_rows.size(); ++i)
        if (passesFilter(i))
            view << i;
    m_view = std::move(view);
    sortView();
    if (readFirstRows)
        viewHas(0);  // a filter may pass none of the rows read so far
    // The walk starts again at the first visible row, or at -1 when none passes.
    m_current = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    invalidateIndexes();
    bumpGeneration();  // lookups into this dataset see its visible rows only
}

void Dataset::setFilter(const QString &expression)
{
    // The same text changes nothing, not even the parsed expression.
    if (expression == m_filterText)
        return;
    std::shared_ptr<FilterExpression> parsed;
    // Blank text leaves no expression, so filtering then passes every row unless onFilterRecord is
    // set.
    if (!expression.trimmed().isEmpty()) {
        parsed = std::make_shared<FilterExpression>(FilterExpression::parse(expression));
        for (const QString &name : parsed->fieldNames())
            fieldByName(name);  // refuse unknown fields now, not at every row
    }
    // The filter's on flag and case setting stay as they were.
    applyFilter(expression, parsed, m_filtered, m_filterCaseInsensitive);
}

void Dataset::setFiltered(bool on)
{
    if (on != m_filtered)
        applyFilter(m_filterText, m_filterExpr, on, m_filterCaseInsensitive);
}

void Dataset::setFilterCaseInsensitive(bool on)
{
    if (on != m_filterCaseInsensitive)
        applyFilter(m_filterText, m_filterExpr, m_filtered, on);
}

void Dataset::applyFilter(const QString &text, const std::shared_ptr<FilterExpression> &expr, bool filtered,
                          bool caseInsensitive)
{
    // Only a filter in force, before or after the change, moves the rows: then the row
    // being edited is settled first and the walk starts again at the first visible row.
    const bool moves = active() && (m_filtered || filtered);
    if (moves) {
        checkBrowseMode();
        run(beforeScroll);
    }
    const QString oldText = m_filterText;
    const auto oldExpr = m_filterExpr;
    const bool oldFiltered = m_filtered;
    const bool oldCaseInsensitive = m_filterCaseInsensitive;
    m_filterText = text;
    m_filterExpr = expr;
    m_filtered = filtered;
    m_filterCaseInsensitive = caseInsensitive;
    // When nothing moves, only the settings are stored, and no event runs.
    if (!moves)
        return;
    const bool inStoreBefore = m_filterInStore;
    // A filter the store reads, before or now, gives other rows: they are read again.
    const auto applyToStore = [&] {
        offerFilterToStore();
        if (m_filterInStore || inStoreBefore) {
            reopenKeepingIds(firstBatch);
            return true;
        }
        return false;
    };
    try {
        if (!applyToStore())
            rebuildView();
    } catch (...) {
        // On failure the old settings come back and are offered to the store again before the
        // exception goes on.
        m_filterText = oldText;
        m_filterExpr = oldExpr;
        m_filtered = oldFiltered;
        m_filterCaseInsensitive = oldCaseInsensitive;
        applyToStore();
        throw;
    }
    notifyDataSetChanged();
    // Sources hear of the new view. afterScroll runs only when a row is visible.
    if (!isEmpty())
        run(afterScroll);
}

// ---------------------------------------------------------------- writes undone

void Dataset::forgetRow(quint64 rowId)
{
    // Only visible rows are sought, and only the first with that id is removed; an unknown id
    // changes nothing.
    for (int v = 0; v < m_view.size(); ++v) {
        const int index = m_view[v];
        if (m_rows[index].id != rowId)
            continue;
        const Row row = m_rows[index];
        m_rows.removeAt(index);
        m_view.removeAt(v);
        // The view's indexes above the removed row shift down by one, to keep pointing at the same
        // rows.
        for (int &i : m_view)
            if (i > index)
                --i;
        rowDeleted(row, v);
        // While editing, the place is left alone. Otherwise it moves back when it stood after the
        // removed row or past the new end.
        if (!editing() && (m_current > v || m_current >= m_view.size()))
            --m_current;
        m_bof = m_current <= 0;
        m_eof = m_view.isEmpty();
        invalidateIndexes();
        bumpGeneration();
        notifyDataSetChanged();
        return;
    }
}

void Dataset::restoreRow(const Row &before)
{
    // All rows are searched, not just the visible ones. The row takes back its earlier values, and
    // its calculated fields are computed anew.
    for (Row &row : m_rows)
        if (row.id == before.id) {
            row = before;
            row.calculated = 0;
            invalidateIndexes();
            bumpGeneration();
            notifyDataSetChanged();
            return;
        }
}

void Dataset::reinstateRow(const Row &row, int viewPos)
{
    // A closed dataset has no rows to take it back.
    if (!active())
        return;
    m_rows.append(row);
    m_rows.last().calculated = 0;
    // The requested place is clamped into the view, so a place past the end appends.
    const int at = qBound(0, viewPos, int(m_view.size()));
    m_view.insert(at, int(m_rows.size()) - 1);
    rowAdded(at);
    // The current row keeps pointing at the same row when the reinstated one goes at or before it;
    // with no current row, the reinstated one becomes current.
    if (!editing() && m_current >= at)
        ++m_current;
    if (m_current < 0)
        m_current = at;
    m_bof = m_current <= 0;
    m_eof = false;
    invalidateIndexes();
    bumpGeneration();
    notifyDataSetChanged();
}

// ---------------------------------------------------------------- order in memory

namespace {

// Null first; numbers by value; texts by their characters; dates by time.
int compareValues(const QVariant &a, const QVariant &b)
{
    // Null sorts first: one null gives -1 or 1, and two nulls are equal.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    // The type of the first value decides, and the second is read as that type.
    const int ta = a.typeId();
    if (ta == QMetaType::QString)
        return QString::compare(a.toString(), b.toString());
    // Dates compare by calendar day and time of day, so the time zone is ignored.
    if (ta == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        const qint64 dx = x.date().toJulianDay(), dy = y.date().toJulianDay();
        if (dx != dy)
            return dx < dy ? -1 : 1;
        const int tx = x.time().msecsSinceStartOfDay(), ty = y.time().msecsSinceStartOfDay();
        return tx < ty ? -1 : (ty < tx ? 1 : 0);
    }
    if (ta == qMetaTypeId<core::Money>()) {
        const qint64 x = a.value<core::Money>().scaled(), y = b.value<core::Money>().scaled();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ta == QMetaType::Int || ta == QMetaType::LongLong || ta == QMetaType::Bool) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Other types compare as numbers when both read as numbers, otherwise as text.
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return x < y ? -1 : (y < x ? 1 : 0);
    return QString::compare(a.toString(), b.toString());
}

} // namespace

bool Dataset::sortsBefore(const Row &a, const Row &b) const
{
    // The first field that differs decides; descending reverses it. Equal rows give false, so a
    // stable sort keeps them in read order.
    for (const auto &[index, descending] : m_sortFields) {
        const int c = compareValues(a.values.value(index), b.values.value(index));
        if (c != 0)
            return descending ? c > 0 : c < 0;
    }
    return false;
}

void Dataset::sortView()
{
    // Field positions may change with each open: the order is read from its text.
    m_sortFields = parseSortOrder(m_sortText);
    if (m_sortFields.isEmpty())
        return;
    // An order covers every row, so all rows are read before sorting.
    fetchAll();
    std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return sortsBefore(m_rows[a], m_rows[b]); });
}

int Dataset::sortedPosition(const Row &row) const
{
    // After the rows of an equal key: a new row goes behind those already there.
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), row,
                                     [this](const Row &r, int index) { return sortsBefore(r, m_rows[index]); });
    return int(it - m_view.begin());
}

QList<std::pair<int, bool>> Dataset::parseSortOrder(const QString &text) const
{
    QList<std::pair<int, bool>> order;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        // Each part is a field name, optionally followed by ASC or DESC in any case. "NAME; DATE
        // DESC" gives NAME ascending, then DATE descending.
        const bool descending = words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        // A third word, or a second word that is neither ASC nor DESC, is refused.
        if (words.size() > 2 || (words.size() == 2 && !descending
                                 && words.at(1).compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0))
            throw Error(QStringLiteral("%1: ordem '%2' inválida.").arg(objectName(), part));
        order << std::pair{fieldByName(words.at(0))->m_index, descending};
    }
    return order;
}

void Dataset::setSortOrder(const QString &order)
{
    // A bad text throws before anything changes.
    parseSortOrder(order);  // refuses a bad text now
    if (active()) {
        checkBrowseMode();
        fetchAll();
    }
    m_sortText = order;
    if (!active())
        return;
    // The current row is remembered by id and found again after the rebuild. If it is not found,
    // the first row stays current.
    const quint64 currentId = m_current >= 0 && m_current < m_view.size() ? m_rows[m_view[m_current]].id : 0;
    rebuildView();
    for (int i = 0; i < m_view.size(); ++i)
        if (m_rows[m_view[i]].id == currentId)
            m_current = i;
    m_bof = m_current <= 0;
    notifyDataSetChanged();
}

// ---------------------------------------------------------------- navigation

int Dataset::recNo() const
{
    // While inserting, the place is the insertion point; otherwise it counts from 1, and 0 means
    // no row.
    if (m_state == DataSetState::Insert)
        return m_insertAt + 1;
    const_cast<Dataset *>(this)->resumeReading();  // (a place is reckoned in the rows as read now)
    return m_current < 0 ? 0 : m_current + 1;
}

void Dataset::moveTo(int viewIndex, bool bofFlag, bool eofFlag)
{
    // Rows are read up to the wanted place, which is then clamped into the view, or -1 when the
    // view is empty.
    if (viewIndex >= 0)
        viewHas(viewIndex);
    m_current = m_view.isEmpty() ? -1 : qBound(0, viewIndex, int(m_view.size()) - 1);
    m_bof = bofFlag;
    m_eof = eofFlag;
}

void Dataset::first()
{
    requireActive();
    checkBrowseMode();
    run(beforeScroll);
    // Reaching the first row sets the begin flag; the end flag is set only when there is no row.
    moveTo(0, true, m_view.isEmpty());
    notifyDataSetChanged();
    run(afterScroll);
}

void Dataset::last()
{
    requireActive();
    checkBrowseMode();
    run(beforeScroll);
    // The last rows are read from the end, when the store can: not every row before them.
    if (!reachEnd(firstBatch))
        fetchAll();
    moveTo(int(m_view.size()) - 1, m_view.isEmpty(), true);
    notifyDataSetChanged();
    run(afterScroll);
}

// Returns how far the current row really moved, signed. Example: with 5 rows at place 3 (0-based),
// moveBy(4) moves 1 to the last row and sets the end flag.
int Dataset::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (distance == 0)
        return 0;
    run(beforeScroll);
    int moved = 0;
    // At the end going forward, or at the start going back, nothing moves and 0 comes back, with
    // no afterScroll, although beforeScroll has run.
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        const int target = m_current + distance;
        viewHas(qMax(target, 0));
        if (target >= m_view.size() && !m_view.isEmpty())
            viewHas(int(m_view.size()) - 1);  // (the last row may not be read yet)
        if (m_view.isEmpty()) {
            m_bof = m_eof = true;
        } else if (target >= m_view.size()) {
            moved = int(m_view.size()) - 1 - m_current;
            m_current = int(m_view.size()) - 1;
            m_eof = true;
        } else if (target < 0) {
            moved = -m_current;
            m_current = 0;
            m_bof = true;
        } else {
            moved = distance;
            m_current = target;
        }
        // Sources hear of it only when the place changed; afterScroll runs anyway.
        if (moved != 0)
            notifyDataSetChanged();
        run(afterScroll);
    }
    return moved;
}

void Dataset::next() { moveBy(1); }
void Dataset::prior() { moveBy(-1); }

void Dataset::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    // Numbers count from 1. A number of 0 or less goes to the first row, and one beyond the end
    // goes to the last row.
    if (recNo > 0)
        viewHas(recNo - 1);
    // The row already current gives no events.
    if (m_view.isEmpty() || recNo - 1 == m_current)
        return;
    run(beforeScroll);
    moveTo(recNo - 1, false, false);
    notifyDataSetChanged();
    run(afterScroll);
}

void Dataset::scrollTo(int viewIndex)
{
    // No checkBrowseMode here; every caller has already left editing.
    run(beforeScroll);
    moveTo(viewIndex, false, false);
    notifyDataSetChanged();
    run(afterScroll);
}

bool Dataset::searchValues(const QList<Field *> &fields, const QVariantList &values, QVariantList &wanted) const
{
    wanted.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant v = values.value(i);
        // Nulls and texts are kept as given; other values are converted to the field's type, so
        // they compare with stored values of the same type.
        if (!v.isValid() || isText(fields[i])) {
            wanted << v;  // text is compared as given, never cut to the field's size
            continue;
        }
        try {
            wanted << fields[i]->convert(v);
        } catch (const std::exception &) {
            return false;  // no row can hold a value its field cannot take
        }
    }
    return true;
}

// A null matches only a null. Texts follow PartialKey, a prefix match, and CaseInsensitive; other
// values use sameValue.
bool Dataset::rowMatches(const Row &row, const QList<Field *> &fields, const QVariantList &wanted,
                         LocateOptions options) const
{
    const Qt::CaseSensitivity cs =
        options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = fields[i];
        const QVariant have = resolved(row.values.value(f->m_index));
        const QVariant &want = wanted[i];
        if (!want.isValid() || !have.isValid()) {
            if (want.isValid() != have.isValid())
                return false;
            continue;
        }
        if (isText(f)) {
            const QString h = have.toString();
            const QString w = want.toString();
            if (!(options.testFlag(LocateOption::PartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0))
                return false;
        } else if (!sameValue(have, want)) {
            return false;
        }
    }
    return true;
}

bool Dataset::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    requireActive();
    checkBrowseMode();
    const QList<Field *> fields = fieldList(fieldNames);
    QVariantList wanted;
    if (!searchValues(fields, values, wanted))
        return false;
    // A calculated field rules out both the index and the store, which know data fields only.
    const bool calculated = std::any_of(fields.begin(), fields.end(), [](Field *f) { return !f->isData(); });
    // An exact search of data fields in rows all at hand goes through an index.
    if (!calculated && !options && m_allFetched) {
        const int found = indexedPosition(fields, wanted);
        if (found >= 0)
            scrollTo(found);
        return found >= 0;
    }
    // A row far from those read is reached through the store, not by reading every row
    // before it.
    if (!calculated && !options && storeOrdersUnread()) {
        bool answered = false;
        const int at = locateThroughStore(fields, wanted, answered);
        // When the store cannot answer, the search goes on in memory.
        if (answered) {
            if (at >= 0)
                scrollTo(at);
            return at >= 0;
        }
    }
    // Rows are read as the scan goes and tested in view order; the first match becomes current.
    for (int i = 0;; ++i) {
        if (!viewHas(i))
            break;
        Row &row = m_rows[m_view[i]];
        if (calculated)
            ensureCalculated(row);
        if (rowMatches(row, fields, wanted, options)) {
            scrollTo(i);
            return true;
        }
    }
    return false;
}

bool Dataset::locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    return locate(fieldName, QVariantList{value}, options);
}

QVariant Dataset::lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields)
{
    // A closed dataset answers null. lookup never moves the current row.
    if (!active())
        return {};
    const QList<Field *> keys = fieldList(keyFields);
    QVariantList wanted;
    if (!searchValues(keys, keyValues, wanted))
        return {};
    const QList<Field *> results = fieldList(resultFields);
    const auto dataOnly = [](const QList<Field *> &list) {
        return std::all_of(list.begin(), list.end(), [](Field *f) { return f->isData(); });
    };
    // Rows not read yet are sought by the store, not read all to find one: as the database
    // holds them now, what this list wrote included.
    if (storeOrdersUnread() && dataOnly(keys) && dataOnly(results)) {
        // Cached store answers last only for one generation; any change bumped since empties the
        // cache.
        if (m_storeLookupsGeneration != g_generation) {
            m_storeLookups.clear();
            m_storeLookupsGeneration = g_generation;
        }
        // The key joins the upper-cased key and result field lists with the wanted key text.
        const QString cacheKey = keyFields.toUpper() + QChar(0x1E) + resultFields.toUpper() + QChar(0x1E) + keyText(wanted);
        auto cached = m_storeLookups.constFind(cacheKey);
        if (cached == m_storeLookups.constEnd()) {
            QList<Row> rows;
            if (findRows(keys, wanted, rows, true)) {
                QVariantList out;
                for (const Row &row : std::as_const(rows))
                    if (rowMatches(row, keys, wanted, {})) {
                        for (Field *r : results)
                            out << resolved(row.values.value(r->m_index));
                        break;
                    }
                // An empty list is cached as well, and it means no row has that key. When findRows
                // fails, nothing is cached and the in-memory index answers.
                cached = m_storeLookups.insert(cacheKey, out);
            }
        }
        if (cached != m_storeLookups.constEnd()) {
            if (cached->isEmpty())
                return {};
            // One result field gives its value; several give a list of values.
            return results.size() == 1 ? cached->first() : QVariant(*cached);
        }
    }
    const int found = indexedPosition(keys, wanted);
    if (found < 0)
        return {};
    QVariantList out;
    for (Field *r : results)
        out << rowValue(found, r->m_index);
    return results.size() == 1 ? out.first() : QVariant(out);
}

Bookmark Dataset::bookmark() const
{
    if (m_current < 0 || m_current >= m_view.size())
        return {};
    // A bookmark is the current row's id; with no current row it is empty.
    return Bookmark{m_rows[m_view[m_current]].id};
}

bool Dataset::bookmarkValid(const Bookmark &bookmark) const
{
    if (!bookmark.valid())
        return false;
    // The row must still be visible; a row deleted or filtered out gives false.
    for (int index : m_view)
        if (m_rows[index].id == bookmark.id)
            return true;
    return false;
}

void Dataset::gotoBookmark(const Bookmark &bookmark)
{
    requireActive();
    checkBrowseMode();
    for (int i = 0; i < m_view.size(); ++i)
        if (m_rows[m_view[i]].id == bookmark.id) {
            scrollTo(i);
            return;
        }
    // Throws when the row is no longer visible.
    throw Error(QStringLiteral("%1: registro não encontrado.").arg(objectName()));
}

// ---------------------------------------------------------------- editing

void Dataset::checkBrowseMode()
{
    leaveEditing();
    // Every move, search and write starts here: a reading lost meanwhile is read again
    // before the list's places are reckoned.
    resumeReading();
}

void Dataset::leaveEditing()
{
    requireActive();
    if (!editing())
        return;
    // Controls first hand their pending input to the fields. Then a change to a data field is
    // posted, while an untouched row, or one with only calculated fields set, is cancelled.
    notifyUpdateData();
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::beginInsertAppend(bool append)
{
    requireModifiable();
    checkBrowseMode();
    run(beforeInsert);
    run(beforeScroll);
    // A fresh row with its own id is started, and no field is marked assigned.
    m_buffer = newRow();
    m_before = Row();
    m_assigned = QVector<bool>(m_fields.size(), false);
    m_appending = append;
    // A row appended goes after the last one: the end of the rows is read first.
    if (append && !m_allFetched && !reachEnd(firstBatch))
        fetchAll();
    // An appended row goes after the last visible row; an inserted one goes at the current place,
    // or 0 with none.
    m_insertAt = append ? int(m_view.size()) : qMax(m_current, 0);
    m_state = DataSetState::Insert;
    stateChanged();
    try {
        initNewRow();
        run(onNewRecord);
    } catch (...) {
        // If initNewRow or onNewRecord throws, the insert is abandoned and the dataset is back in
        // Browse.
        m_buffer = Row();
        m_state = DataSetState::Browse;
        stateChanged();
        throw;
    }
    // Defaults set by the handlers do not count as changes, so leaveEditing cancels a row the user
    // left untouched.
    m_modified = false;
    calculateRow(m_buffer);
    m_eof = append;
    m_bof = !append && m_insertAt == 0;
    notifyStateChanged();
    notifyDataSetChanged();
    run(afterInsert);
    run(afterScroll);
}

void Dataset::append() { beginInsertAppend(true); }
void Dataset::insert() { beginInsertAppend(false); }

void Dataset::edit()
{
    requireActive();
    if (editing())
        return;
    // Editing an empty dataset starts an append instead.
    if (isEmpty()) {
        append();
        return;
    }
    requireModifiable();
    resumeReading();  // the row edited is the one the list will show after the next move
    run(beforeEdit);
    Row &row = m_rows[m_view[m_current]];
    ensureCalculated(row);
    // m_before keeps the row as it was, for oldValue and for updateData to compare against. The
    // buffer gets an unpacked copy of the values to write into.
    m_before = row;
    m_buffer = row;
    m_buffer.values = row.values.unpacked();
    m_assigned = QVector<bool>(m_fields.size(), false);
    m_modified = false;
    setState(DataSetState::Edit);
    run(afterEdit);
}

void Dataset::post()
{
    requireActive();
    if (!editing())
        return;
    // When set, aroundWrite gets the write as a callable and decides how to run it.
    if (aroundWrite)
        aroundWrite([this] { postEdit(); });
    else
        postEdit();
}

void Dataset::postEdit()
{
    if (!editing())
        return;
    notifyUpdateData();
    run(beforePost);
    if (!editing())  // the handler may have cancelled
        return;
    for (Field *f : std::as_const(m_fields)) {
        // A required bound data field left null stops the post with an error, and the row stays in
        // editing.
        if (f->isData() && f->m_bound && f->m_required && !m_buffer.values.value(f->m_index).isValid())
            throw Error(QStringLiteral("O campo '%1' deve ser preenchido.").arg(f->displayLabel()));
    }
    m_assigned.resize(m_fields.size());
    if (m_state == DataSetState::Insert) {
        insertData(m_buffer, m_assigned);
        m_buffer.calculated = 0;
        m_buffer.values.pack();
        m_buffer.own = true;
        m_rows.append(m_buffer);
        // The place is the end for an append and the insertion point clamped into the view
        // otherwise; a sort order overrides both.
        int at = m_appending ? int(m_view.size()) : qBound(0, m_insertAt, int(m_view.size()));
        if (!m_sortFields.isEmpty())
            at = sortedPosition(m_rows.last());
        m_view.insert(at, int(m_rows.size()) - 1);
        rowAdded(at);
        m_current = at;
        indexRowWritten(Row(), m_rows.last(), at, true);
    } else {
        try {
            updateData(m_before, m_buffer, m_assigned);
        } catch (const RowChanged &changed) {
            showStoredRow(changed.gone());
            throw;
        }
        m_buffer.calculated = 0;
        m_buffer.values.pack();
        rowChanged(m_before, m_buffer);
        const int rowIndex = m_view[m_current];
        m_rows[rowIndex] = m_buffer;
        if (!m_sortFields.isEmpty()) {
            // The row takes its place in the order again.
            m_view.removeAt(m_current);
            m_current = sortedPosition(m_rows[rowIndex]);
            m_view.insert(m_current, rowIndex);
            invalidateIndexes();
        } else {
            indexRowWritten(m_before, m_rows[rowIndex], m_current, false);
        }
    }
    m_buffer = Row();
    m_before = Row();
    m_modified = false;
    m_bof = m_eof = false;
    bumpGeneration();
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    run(afterPost);
}

// Another program changed or deleted the row this one was writing: the edit is dropped, and
// the row, or the list where the row is gone, shows what the store holds now.
void Dataset::showStoredRow(bool gone)
{
    m_buffer = Row();
    m_before = Row();
    m_modified = false;
    setState(DataSetState::Browse);
    // Only when rereadsAfterConflict answers true: a row that is gone rereads the whole list, and
    // a changed row rereads just that row.
    if (rereadsAfterConflict()) {
        if (gone)
            refresh();
        else
            refreshCurrentRow();
    }
    notifyDataSetChanged();
}

void Dataset::cancel()
{
    requireActive();
    if (!editing())
        return;
    run(beforeCancel);
    const bool wasInsert = m_state == DataSetState::Insert;
    m_buffer = Row();
    m_before = Row();
    m_modified = false;
    // The place of the abandoned insert is left, and the flags are reckoned again from the current
    // row.
    if (wasInsert) {
        m_bof = m_current <= 0;
        m_eof = m_view.isEmpty();
    }
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    run(afterCancel);
}

void Dataset::remove()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        // Removing during an insert just cancels the new row.
        cancel();
        return;
    }
    resumeReading();
    if (m_view.isEmpty())
        throw Error(QStringLiteral("Não é possível executar esta operação em um conjunto de dados vazio."));
    requireModifiable();
    if (aroundWrite)
        aroundWrite([this] { removeCurrent(); });
    else
        removeCurrent();
}

void Dataset::removeCurrent()
{
    run(beforeDelete);
    run(beforeScroll);
    const int rowIndex = m_view[m_current];
    try {
        // The store deletes first; only after it succeeds does the row leave memory.
        deleteData(m_rows[rowIndex]);
    } catch (const RowChanged &changed) {
        showStoredRow(changed.gone());
        throw;
    }
    const Row deleted = m_rows.takeAt(rowIndex);
    m_view.removeAt(m_current);
    // View indexes above the removed row shift down by one.
    for (int &v : m_view)
        if (v > rowIndex)
            --v;
    rowDeleted(deleted, m_current);
    m_buffer = Row();
    m_before = Row();
    m_modified = false;
    // The same place now shows the next row, which is read if needed. After the last row it falls
    // back to the new last, or -1 when empty.
    viewHas(m_current);
    if (m_current >= m_view.size())
        m_current = int(m_view.size()) - 1;
    m_bof = m_current <= 0;
    m_eof = m_view.isEmpty();
    bumpGeneration();
    invalidateIndexes();
    setState(DataSetState::Browse);
    notifyDataSetChanged();
    run(afterDelete);
    run(afterScroll);
}

// ---------------------------------------------------------------- controls and notifications

void Dataset::disableControls()
{
    // Calls nest. The outermost one remembers the state, so enableControls can tell whether it
    // changed.
    if (m_disableCount++ == 0) {
        m_stateAtDisable = m_state;
        m_activeChangedWhileDisabled = false;
    }
}

void Dataset::enableControls()
{
    // Only the call that closes the outermost disable notifies; a call without a matching disable
    // does nothing.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // Closed or opened meanwhile (perhaps with other fields): the controls take the
    // dataset afresh; otherwise a state left changed is told.
    if (m_activeChangedWhileDisabled)
        notifyActiveChanged();
    else if (m_state != m_stateAtDisable)
        notifyStateChanged();
    // Sources always hear a data change at the end, which covers the data and row events dropped
    // while disabled.
    notifyDataSetChanged();
}

void Dataset::notifyActiveChanged()
{
    if (controlsDisabled()) {
        // An open or close while disabled is remembered and told by enableControls; the other
        // notifications are simply dropped.
        m_activeChangedWhileDisabled = true;
        return;
    }
    // A copy is walked because a handler may attach or detach sources meanwhile.
    const auto sources = m_dataSources;
    for (DataSource *s : sources)
        s->activeChanged();
}

void Dataset::notifyDataSetChanged()
{
    if (controlsDisabled())
        return;
    const auto sources = m_dataSources;
    for (DataSource *s : sources)
        s->dataSetChanged();
}

void Dataset::notifyRecordChanged(Field *field)
{
    if (controlsDisabled())
        return;
    const auto sources = m_dataSources;
    for (DataSource *s : sources)
        s->recordChanged(field);
}

void Dataset::notifyStateChanged()
{
    if (controlsDisabled())
        return;
    const auto sources = m_dataSources;
    for (DataSource *s : sources)
        s->stateChangedEvent();
}

void Dataset::notifyUpdateData()
{
    if (controlsDisabled())
        return;
    const auto sources = m_dataSources;
    for (DataSource *s : sources)
        s->updateData();
}

} // namespace ds
