/*
 * Exposes a data source's dataset to Qt item views as a table whose cells are read from the
 * dataset on demand. The nested Link receives the source's notifications and routes them to
 * resetAll, sync or rowChanged. These compare the Shape last told to views (active, record count,
 * insert row, seen) with liveShape() and emit the matching insert, remove, reset or dataChanged
 * signals. recordOf maps view rows onto dataset records around the extra insert row. setData
 * starts the edit and writes the field inside guarded, announcing the row only when that succeeds.
 */
#include "ui/DatasetModel.h"

#include "core/Abort.h"
#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "ui/ColumnCheck.h"
#include "ui/Guard.h"
#include "ui/Support_p.h"

#include <QEvent>
#include <QWidget>
#include <optional>

namespace ui {

namespace {

// Maps a stored value to its item's caption by exact, case-sensitive comparison with each item's
// value part; with items {"Ativo\tA"}, "A" gives "Ativo", while a value no item holds, or an empty
// list, returns the value itself.
QString captionOf(const QStringList &items, const QString &value)
{
    for (const QString &item : items) {
        const detail::MappedItem mapped = detail::mappedItem(item);
        if (mapped.value == value)
            return mapped.caption;
    }
    return value;
}

// Marks of the row indicator: browsing, editing, inserting.
const QString browseMark = QStringLiteral("\u25B6");
const QString editMark = QStringLiteral("I");
const QString insertMark = QStringLiteral("*");

} // namespace

// The model hears the dataset through the source like any control. The dataset tells what
// happened only afterwards, so the model keeps the shape it last told its views (rows, row
// being inserted) and works out from it which rows came or went.
class DatasetModel::Link : public ds::DataLink {
public:
    explicit Link(DatasetModel *model) : m_model(model) {}
    // Activating or deactivating the source can change the field list, so columns are rebuilt
    // along with the rows.
    void activeChanged() override { m_model->resetAll(); }
    void dataSetChanged() override { m_model->sync(); }
    void stateChanged() override { m_model->sync(); }
    // A field value change repaints only the current row unless the shape changed with it.
    void recordChanged(ds::Field *) override { m_model->rowChanged(); }
    // Re-emitted so views write pending editor input before the dataset posts or leaves its row.
    void updateData() override { emit m_model->updateDataRequested(); }

private:
    DatasetModel *m_model;
};

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent), m_link(std::make_unique<Link>(this)) {}

DatasetModel::~DatasetModel() = default;

ds::DataSource *DatasetModel::dataSource() const { return m_link->dataSource(); }

void DatasetModel::setDataSource(ds::DataSource *source)
{
    // The same source again would only cause a needless reset.
    if (source == m_link->dataSource())
        return;
    m_link->setDataSource(source);  // tells activeChanged: the model resets
}

ds::Dataset *DatasetModel::dataSet() const
{
    ds::DataSource *source = m_link->dataSource();
    // An inactive source yields null, so every caller treats a closed dataset like no dataset at
    // all.
    return source && source->state() != ds::DataSetState::Inactive ? source->dataSet() : nullptr;
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    // New columns change the column count and the fields behind them, which views can only learn
    // through a reset.
    resetAll();
}

const GridColumn &DatasetModel::column(int column) const
{
    // An out-of-range index returns a default column instead of failing, so callers may ask for
    // any section.
    static const GridColumn none;
    return column >= 0 && column < m_effective.size() ? m_effective[column] : none;
}

// QVector::value gives null for an out-of-range column, just as m_fields holds null for a column
// whose field the dataset lacks.
ds::Field *DatasetModel::field(int column) const { return m_fields.value(column); }

ds::Field *DatasetModel::targetField(int column) const { return detail::writtenField(field(column)); }

void DatasetModel::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    // Every cell's editability changes, so the whole grid is announced; an empty grid has no valid
    // range to announce.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DatasetModel::setView(QWidget *view)
{
    if (m_view == view)
        return;
    // The filter watches for Show, so a view that was hidden can be counted once it appears.
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (view)
        view->installEventFilter(this);
    // The new view may be hidden or shown, which changes seen and so makes sync reset.
    sync();
}

// A window being built (or checked before it is shown) has all its views' rows; once it is
// shown, a view on a page not shown has none.
bool DatasetModel::viewShown() const { return !m_view || m_view->isVisible() || !m_view->window()->isVisible(); }

// Hidden, the view keeps the shape it had until the list changes (then it drops its rows
// without counting them); shown, it counts once and shows the rows again.
bool DatasetModel::eventFilter(QObject *watched, QEvent *event)
{
    // Only a Show while rows are not counted matters; with seen already true the rows are current.
    if (watched == m_view && event->type() == QEvent::Show && !m_shape.seen)
        sync();
    return QAbstractTableModel::eventFilter(watched, event);
}

DatasetModel::Shape DatasetModel::liveShape() const
{
    ds::Dataset *d = dataSet();
    // No active dataset: the default shape, inactive with no rows.
    if (!d)
        return {};
    Shape shape;
    shape.active = true;
    // Counting a long list costs a reading of all its rows: a view nobody sees does not ask.
    if (!viewShown()) {
        shape.seen = false;
        return shape;
    }
    // sync expects this count to leave out the record being inserted; the insert row sits at
    // recNo-1, so inserting at recNo 3 gives insertAt 2.
    shape.records = d->recordCount();
    if (d->state() == ds::DataSetState::Insert)
        shape.insertAt = d->recNo() - 1;
    return shape;
}

void DatasetModel::resolveColumns()
{
    // Rebuilt from scratch; m_fields stays parallel to m_effective, one entry per column, null for
    // names the dataset lacks.
    m_effective.clear();
    m_fields.clear();
    ds::Dataset *d = dataSet();
    // No columns given: one per visible field in dataset order, and none while inactive.
    if (m_columns.isEmpty()) {
        if (d)
            for (ds::Field *f : d->fields())
                if (f->visible())
                    m_effective << GridColumn{f->fieldName()};
    } else {
        m_effective = m_columns;
    }
    for (GridColumn &c : m_effective) {
        ds::Field *f = d ? d->findField(c.fieldName) : nullptr;
        m_fields << f;
        // A lookup field fills in its own lookup settings only when the column names no lookup
        // dataset, so explicit settings win.
        if (f && f->kind() == ds::FieldKind::Lookup && !c.lookupDataSet) {
            c.lookupDataSet = f->lookupDataSet;
            c.lookupKeyField = f->lookupKeyFields;
            c.lookupDisplayField = f->lookupResultField;
        }
    }
}

void DatasetModel::resetAll()
{
    // Columns and shape are recomputed inside the reset, so views read the new layout only after
    // endResetModel.
    beginResetModel();
    resolveColumns();
    m_shape = liveShape();
    // Taken after the shape is set, so currentRow sees the new insert row.
    m_indicatorRow = currentRow();
    endResetModel();
    emit currentRowChanged();
}

void DatasetModel::sync()
{
    const Shape now = liveShape();
    // A change of activity or visibility cannot be told as rows coming or going, so the model
    // resets.
    if (now.active != m_shape.active || now.seen != m_shape.seen) {
        resetAll();
        return;
    }
    const Shape before = m_shape;
    if (now == before) {
        // nothing came or went: a move, or values changed
    } else if (before.insertAt < 0 && now.insertAt >= 0 && now.records == before.records) {
        // Insert began with the record count unchanged: one extra view row appears at insertAt.
        beginInsertRows({}, now.insertAt, now.insertAt);
        m_shape = now;
        endInsertRows();
    } else if (before.insertAt >= 0 && now.insertAt < 0 && now.records == before.records) {
        // Insert cancelled: the extra row disappears and the rows below move back up.
        beginRemoveRows({}, before.insertAt, before.insertAt);
        m_shape = now;
        endRemoveRows();
    } else if (before.insertAt >= 0 && now.insertAt < 0 && now.records == before.records + 1) {
        // With 10 records and insertAt 4 becoming 11 records and none, view row 4 is now record 4
        // and the row count stays 11, so no structural signal is needed.
        m_shape = now;  // the row inserted was posted where it stood
    } else {
        // Any other difference gives no detail of which rows came or went; the indicator is
        // cleared so updateIndicator does not notify a row that may no longer exist.
        beginResetModel();
        m_shape = now;
        m_indicatorRow = -1;
        endResetModel();
    }
    const int rows = rowCount();
    const int columns = columnCount();
    // Values may have changed anywhere, so every cell is repainted, even after a plain move.
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    updateIndicator();
    emit currentRowChanged();
}

void DatasetModel::rowChanged()
{
    // A record change that came with a shape change needs the full sync rather than a row repaint.
    if (liveShape() != m_shape) {
        sync();
        return;
    }
    const int row = currentRow();
    if (row >= 0 && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::updateIndicator()
{
    const int before = m_indicatorRow;
    m_indicatorRow = currentRow();
    // The old row is notified only while still in range and different, so its mark is cleared.
    if (before >= 0 && before < rowCount() && before != m_indicatorRow)
        emit headerDataChanged(Qt::Vertical, before, before);
    if (m_indicatorRow >= 0)
        emit headerDataChanged(Qt::Vertical, m_indicatorRow, m_indicatorRow);
}

int DatasetModel::recordOf(int row) const
{
    // Rows above the insert row map straight through; with insertAt 2, row 1 is record 1, row 2 is
    // -1 and row 5 is record 4.
    if (m_shape.insertAt < 0 || row < m_shape.insertAt)
        return row;
    return row == m_shape.insertAt ? -1 : row - 1;
}

int DatasetModel::currentRow() const
{
    ds::Dataset *d = dataSet();
    if (!d || !m_shape.active || !m_shape.seen)
        return -1;  // (a hidden view has no rows: its list is not asked for places)
    if (m_shape.insertAt >= 0)
        return m_shape.insertAt;
    // A record position outside the rows told to views yields -1 instead of an invalid row.
    const int row = d->recNo() - 1;
    return row < rowCount() ? row : -1;
}

void DatasetModel::setCurrentRow(int row)
{
    ds::Dataset *d = dataSet();
    int record = recordOf(row);
    // Also refuses rows out of range and any call while no dataset is active.
    if (!d || record < 0 || record >= m_shape.records)
        return;  // the row being inserted is the current one already
    if (d->editing()) {
        // Already editing this very record, so there is nothing to leave or post.
        if (record == d->recNo() - 1 && d->state() == ds::DataSetState::Edit)
            return;
        const bool inserting = d->state() == ds::DataSetState::Insert;
        const int insertAt = m_shape.insertAt;
        const int before = d->recordCount();
        // The dataset leaves its edit before the move; comparing the record count around it tells
        // whether an insert was posted.
        d->checkBrowseMode();
        // A row posted where it was inserted pushes the rows below it down by one.
        if (inserting && d->recordCount() == before + 1 && insertAt >= 0 && record >= insertAt)
            ++record;
    }
    // Inserting at insertAt 3 and choosing row 5 (record 4): the post adds a record, so record
    // becomes 5 and setRecNo gets 6.
    d->setRecNo(record + 1);
}

bool DatasetModel::edit(int row)
{
    if (!dataSet())
        return false;
    setCurrentRow(row);
    // The source decides whether editing may start (auto-edit), and its answer is returned.
    return m_link->dataSource()->edit();
}

QVariant DatasetModel::value(int row, const ds::Field *field) const
{
    ds::Dataset *d = dataSet();
    // A field of another dataset, or a null field, gives an invalid value.
    if (!d || !field || field->dataset() != d)
        return {};
    const int record = recordOf(row);
    // The insert row and the record in edit mode read the field buffer so unposted input shows;
    // other rows read the stored row.
    if (record < 0 || (d->state() == ds::DataSetState::Edit && record == d->recNo() - 1))
        return field->value();
    return d->rowValue(record, field->index());
}

bool DatasetModel::rowRead(int row) const
{
    ds::Dataset *d = dataSet();
    const int record = recordOf(row);
    // The insert row counts as read, since its values live in the field buffer.
    return d && (record < 0 || d->rowRead(record));
}

QString DatasetModel::readInRow(int row, const std::function<QString()> &read) const
{
    ds::Dataset *d = dataSet();
    const int record = recordOf(row);
    if (record < 0 || (d->state() == ds::DataSetState::Edit && record == d->recNo() - 1))
        return read();
    QString text;
    // The read runs inside withRow for this record, so the field accessors it calls are evaluated
    // for that row.
    d->withRow(record, [&] { text = read(); });
    return text;
}

QString DatasetModel::displayText(int row, int column) const
{
    const ds::Field *f = m_fields[column];
    const GridColumn &c = m_effective[column];
    return readInRow(row, [&]() -> QString {
        // Item columns show the caption of the stored text; lookup columns look up the display
        // field by key, and an empty key shows nothing.
        if (!c.items.isEmpty())
            return captionOf(c.items, f->asString());
        if (f->isData() && c.lookupDataSet) {
            const QVariant key = f->value();
            if (!key.isValid())
                return {};
            return c.lookupDataSet->lookup(c.lookupKeyField, {key}, c.lookupDisplayField).toString();
        }
        return f->displayText();
    });
}

bool DatasetModel::cellEditable(int column) const
{
    // Editable only when the model, the column, the target field and its dataset all allow
    // changes.
    if (m_readOnly || column < 0 || column >= m_effective.size() || m_effective[column].readOnly)
        return false;
    const ds::Field *target = targetField(column);
    return target && !target->readOnly() && target->dataset()->canModify();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_shape.active)
        return 0;
    // With 10 records while inserting there are 11 rows; an inactive shape has none.
    return m_shape.records + (m_shape.insertAt >= 0 ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_effective.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_shape.active || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    const ds::Field *f = m_fields[column];
    // A column naming a field the dataset lacks shows empty cells.
    if (!f)
        return {};
    const GridColumn &c = m_effective[column];
    // Painting never shows an error box: a value that cannot be read shows nothing.
    try {
        switch (role) {
        case Qt::DisplayRole:
            // Check columns draw only their box, with no text.
            return c.isCheck() ? QVariant() : QVariant(displayText(row, column));
        case Qt::EditRole:
            if (c.isCheck())
                return {};
            // Lookup editors work on the key, not on the text shown.
            if (c.lookupDataSet)
                return value(row, targetField(column));
            if (!c.items.isEmpty())
                return readInRow(row, [&] { return f->asString(); });
            return readInRow(row, [&] { return detail::editText(*f); });
        case KeyRole:
            return value(row, targetField(column));
        case Qt::CheckStateRole:
            if (!c.isCheck())
                return {};
            // Checked when the stored text equals checkedValue ignoring case; anything else, empty
            // included, is unchecked.
            return readInRow(row, [&] { return f->asString(); }).compare(c.checkedValue, Qt::CaseInsensitive) == 0
                       ? Qt::Checked
                       : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            // Numbers are right-aligned unless shown through captions or a lookup.
            if (ds::isNumeric(f->dataType()) && c.items.isEmpty() && !c.lookupDataSet)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole: {
            const auto &cor = role == Qt::BackgroundRole ? rowBackground : rowForeground;
            if (!cor)
                return {};
            const QColor c = cor(row);
            return c.isValid() ? QVariant(c) : QVariant();
        }
        default:
            return {};
        }
    } catch (const std::exception &) {
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refused for invalid or out-of-range indexes and for cells that cannot be edited.
    if (!index.isValid() || index.row() >= rowCount() || !cellEditable(index.column()))
        return false;
    const int column = index.column();
    const GridColumn &c = m_effective[column];
    // The write runs under guarded, whose result is returned; core::abort leaves it when the edit
    // cannot start or the role is not one the column takes.
    const bool done = guarded([&] {
        if (!edit(index.row()))
            core::abort();
        ds::Field *f = m_fields[column];
        std::optional<BoxWrite> check;
        if (ds::Field *target = targetField(column))
            check.emplace(*target, c.title.isEmpty() ? f->displayLabel() : c.title);
        // Check columns write checkedValue or uncheckedValue; KeyRole and lookup edits write the
        // key to the target field; other edits write the text.
        if (role == Qt::CheckStateRole && c.isCheck())
            f->setAsString(value.toInt() == Qt::Checked ? c.checkedValue : c.uncheckedValue);
        else if (role == KeyRole || (role == Qt::EditRole && c.lookupDataSet))
            targetField(column)->setValue(value);
        else if (role == Qt::EditRole && !c.isCheck())
            f->setAsString(value.toString());
        else
            core::abort();
    });
    if (done) {
        // Starting the edit may have moved the record, so the current row is repainted rather than
        // index.row().
        const int row = currentRow();
        if (row >= 0)
            emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    }
    return done;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (cellEditable(index.column()))
        flags |= m_effective[index.column()].isCheck() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole) {
            const GridColumn &c = m_effective[section];
            if (!c.title.isEmpty())
                return c.title;
            // No title: the field's label, or the bare name when the dataset lacks the field.
            return m_fields[section] ? m_fields[section]->displayLabel() : c.fieldName;
        }
        return {};
    }
    if (section < 0 || section >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // Only the indicator row carries a mark, chosen by the dataset's state.
    if (role != Qt::DisplayRole || section != m_indicatorRow)
        return {};
    switch (dataSet() ? dataSet()->state() : ds::DataSetState::Inactive) {
    case ds::DataSetState::Edit: return editMark;
    case ds::DataSetState::Insert: return insertMark;
    default: return browseMark;
    }
}

} // namespace ui
