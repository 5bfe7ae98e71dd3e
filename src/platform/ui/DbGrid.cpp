/*
 * Shows a dataset as an editable table: DbGrid is a QTableView over a DatasetModel, and
 * GridDelegate builds the cell editors. The grid keeps its current cell and the dataset's current
 * row in step in both directions. followDataset moves the view after the dataset, and
 * currentChanged moves the dataset after the user; m_following marks the moves the grid makes
 * itself, so they are not sent back. The delegate writes only values that changed, starts the
 * dataset's edit on the first key typed in a line editor, and lets the grid write or drop the open
 * editor through finishEditor before the row changes. Tab, Enter and Down walk the cells and
 * append a row past the last one, and Escape cancels the dataset's edit.
 */
#include "ui/DbGrid.h"

#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "dataset/Field.h"
#include "ui/DbLookupCombo.h"
#include "ui/Focus.h"
#include "ui/Guard.h"
#include "ui/Support_p.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// This dynamic property is set on a line editor at its first typed key. It makes the dataset's
// edit start only once, and it stops setEditorData from overwriting the typed text.
const char *const dirtyProperty = "plimoEditorChanged";

} // namespace

// The cell editors: a line edit, a drop-down of mapped items or a lookup drop-down. The first
// key typed starts the dataset's edit, as in a data-aware box; Enter ends the cell like Tab.
class GridDelegate : public QStyledItemDelegate {
public:
    // The delegate is owned by the grid and reads the column settings and fields from the shared
    // model.
    GridDelegate(DbGrid *grid, DatasetModel *model) : QStyledItemDelegate(grid), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridColumn &c = m_model->column(index.column());
        QWidget *editor = nullptr;
        // The editor is chosen in order: a lookup drop-down when the column has a lookup dataset,
        // then a drop-down of mapped items, then the default editor.
        if (c.lookupDataSet) {
            auto *combo = new DbLookupCombo(parent);
            combo->setLookup(c.lookupDataSet, c.lookupKeyField, c.lookupDisplayField);
            combo->setListOnly(c.lookupListOnly);
            editor = combo;
        } else if (const QStringList items = c.rowItems ? c.rowItems() : c.items; !items.isEmpty()) {
            auto *combo = new QComboBox(parent);
            for (const QString &item : items) {
                const detail::MappedItem mapped = detail::mappedItem(item);
                // The caption is shown, and the value to store is kept as the item's data.
                combo->addItem(mapped.caption, mapped.value);
            }
            editor = combo;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
            if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
                const ds::Field *f = m_model->field(index.column());
                // A line editor on a sized string field refuses text longer than the field holds.
                if (f && f->dataType() == ds::FieldType::String && f->size() > 0)
                    edit->setMaxLength(f->size());
                // The editor may be destroyed, and the row may go, before a later keystroke
                // arrives. The QPointer and the persistent index make the handler do nothing in
                // those cases.
                QPointer<QLineEdit> guard(edit);
                const QPersistentModelIndex cell(index);
                QObject::connect(edit, &QLineEdit::textEdited, edit, [this, guard, cell] {
                    if (!guard || guard->property(dirtyProperty).toBool() || !cell.isValid())
                        return;
                    guard->setProperty(dirtyProperty, true);
                    bool editing = false;
                    // When the row cannot enter edit, the editor is closed with its cache
                    // reverted, and the typed text is thrown away. The const_cast is needed
                    // because createEditor is const but emitting a signal is not.
                    guarded([&] { editing = m_model->edit(cell.row()); });
                    if (!editing && guard)
                        emit const_cast<GridDelegate *>(this)->closeEditor(guard, RevertModelCache);
                });
            }
        }
        // The column's enter and exit handlers are attached to the editor's focus hooks.
        if (editor && (c.onEditorEnter || c.onEditorExit)) {
            FocusHooks &hooks = focusHooks(editor);
            hooks.onEnter = c.onEditorEnter;
            hooks.onExit = c.onEditorExit;
        }
        // The open editor is remembered so that finishEditor can write or close it from outside
        // the view.
        m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A value being typed is not overwritten when the row changes state meanwhile.
        if (editor->property(dirtyProperty).toBool())
            return;
        if (auto *lookup = qobject_cast<DbLookupCombo *>(editor)) {
            // A lookup editor is set from the key role, not from the shown text.
            lookup->setKeyValue(index.data(DatasetModel::KeyRole));
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString value = index.data(Qt::EditRole).toString();
            // An exact match on the stored value is tried first, then a case-insensitive one. For
            // example, a stored "a" finds an item whose data is "A". When neither matches, the
            // index is -1 and no item is chosen.
            int i = combo->findData(value);
            for (int j = 0; i < 0 && j < combo->count(); ++j)
                if (combo->itemData(j).toString().compare(value, Qt::CaseInsensitive) == 0)
                    i = j;
            combo->setCurrentIndex(i);
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Only a change is written: opening a cell and leaving it leaves the row untouched.
        if (auto *lookup = qobject_cast<DbLookupCombo *>(editor)) {
            const QVariant key = lookup->keyValue();
            // The keys are compared as text, so a key of another variant type but the same value
            // is not written again.
            if (detail::keyText(key) != detail::keyText(index.data(DatasetModel::KeyRole)))
                model->setData(index, key, DatasetModel::KeyRole);
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // A drop-down with no item chosen writes nothing.
            if (combo->currentIndex() < 0)
                return;
            const QString value = combo->currentData().toString();
            if (value != index.data(Qt::EditRole).toString())
                model->setData(index, value, Qt::EditRole);
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // isModified is set only by user edits and is reset by setText, so an editor that was
            // opened but not typed in writes nothing.
            if (edit->isModified())
                model->setData(index, edit->text(), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor is forgotten as it goes, so finishEditor never reaches a destroyed widget.
        if (m_editor == editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Writes the open editor's value (when asked to) and closes it.
    void finishEditor(bool write)
    {
        // The editor is copied first, and m_editor is checked again after commitData, because
        // writing may already have closed the editor.
        QWidget *editor = m_editor;
        if (!editor)
            return;
        if (write)
            emit commitData(editor);
        if (m_editor == editor)
            emit closeEditor(editor, write ? NoHint : RevertModelCache);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter writes the cell and closes it as Tab would. DbGrid::closeEditor turns
            // EditNextItem into moveNext, and returning true keeps the key from the base filter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *editor = qobject_cast<QWidget *>(object);
                emit commitData(editor);
                emit closeEditor(editor, EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DatasetModel *m_model;
    mutable QPointer<QWidget> m_editor;
};

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent), m_model(new DatasetModel(this)), m_delegate(new GridDelegate(this, m_model))
{
    detail::trackFocus();
    // While rows come and go the view moves its current cell by itself: that is no move of
    // the user's, and the dataset must not follow it (the grid follows the dataset after).
    // Connected before the view connects its own handlers, so that these run first.
    const auto hold = [this] { m_following = true; };
    const auto release = [this] { m_following = false; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, release);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, release);
    connect(m_model, &QAbstractItemModel::modelReset, this, release);
    setModel(m_model);
    // The model is told which view it serves.
    m_model->setView(this);  // a grid on a page not shown counts no rows
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    QPalette colours = palette();
    colours.setColor(QPalette::AlternateBase, QColor(0xFF, 0xFF, 0xE1));
    setPalette(colours);

    const QFontMetrics metrics(font());
    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's height plus 6 px; the row header is wide enough for
    // the current-row marker plus 12 px.
    rows->setDefaultSectionSize(metrics.height() + 6);
    rows->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("\u25B6")) + 12);
    QHeaderView *titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(true);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        // Title clicks reach onTitleClick through guarded.
        if (onTitleClick)
            guarded([&] { onTitleClick(column); });
    });

    connect(m_model, &DatasetModel::currentRowChanged, this, &DbGrid::followDataset);
    // When the model asks for pending data, the open editor is written and closed.
    connect(m_model, &DatasetModel::updateDataRequested, this, [this] { m_delegate->finishEditor(true); });
    // Column widths are applied again after every model reset, when the fields may have changed.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::applyWidths);
    // The grid starts editable, which sets the selection and edit triggers below.
    setReadOnly(false);
}

DbGrid::~DbGrid() = default;

ds::DataSource *DbGrid::dataSource() const { return m_model->dataSource(); }

void DbGrid::setDataSource(ds::DataSource *source) { m_model->setDataSource(source); }

void DbGrid::setColumns(const QList<GridColumn> &columns) { m_model->setColumns(columns); }

void DbGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    // A read-only grid selects whole rows; an editable grid selects single cells and opens an
    // editor on a double click or on any key.
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab moves between cells of an editable grid and leaves a read-only one.
    setTabKeyNavigation(!on);
}

void DbGrid::applyWidths()
{
    const QFontMetrics metrics(font());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const GridColumn &c = m_model->column(column);
        const ds::Field *f = m_model->field(column);
        // A width set on the column wins. Otherwise the field's display width is used, then the
        // string size kept between 4 and 40, 18 for a date-time and 12 for anything else. Example:
        // a string of size 60 gives 40 characters, and with a 7 px digit and a shorter title the
        // width is 40*7+10 = 290 px.
        int chars = c.width;
        if (chars <= 0 && f)
            chars = f->displayWidth() > 0 ? f->displayWidth()
                    : f->dataType() == ds::FieldType::String ? qBound(4, f->size(), 40)
                    : f->dataType() == ds::FieldType::DateTime ? 18
                                                               : 12;
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        // A character is as wide as a digit, as the program always measured its columns.
        setColumnWidth(column,
                       qMax(qMax(chars, 1) * metrics.horizontalAdvance(u'0'), metrics.horizontalAdvance(title)) + 10);
    }
}

int DbGrid::widthForColumns() const
{
    // Both frame edges and a vertical scroll bar are always counted, plus the row header when it
    // is shown and each visible column.
    int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (!verticalHeader()->isHidden())
        width += verticalHeader()->width();
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (!isColumnHidden(column))
            width += columnWidth(column);
    return width;
}

int DbGrid::nextColumn(int column, int step) const
{
    const QHeaderView *titles = horizontalHeader();
    // Columns are walked in visual order, so columns the user moved are visited as they are shown,
    // and hidden ones are skipped. The result is -1 past either end.
    for (int visual = titles->visualIndex(column) + step; visual >= 0 && visual < titles->count(); visual += step) {
        const int logical = titles->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    return -1;
}

int DbGrid::firstColumn() const
{
    const QHeaderView *titles = horizontalHeader();
    if (!titles->count())
        return -1;
    const int first = titles->logicalIndex(0);
    // When the first or last column shown is hidden, the nearest visible column inward is used.
    return isColumnHidden(first) ? nextColumn(first, 1) : first;
}

int DbGrid::lastColumn() const
{
    const QHeaderView *titles = horizontalHeader();
    if (!titles->count())
        return -1;
    const int last = titles->logicalIndex(titles->count() - 1);
    return isColumnHidden(last) ? nextColumn(last, -1) : last;
}

void DbGrid::followDataset()
{
    const int row = m_model->currentRow();
    const QModelIndex current = currentIndex();
    // Nothing is done when the dataset has no current row or the view is already on it.
    if (row < 0 || (current.isValid() && current.row() == row))
        return;
    // An editor still open belongs to another row: it must not write there.
    m_delegate->finishEditor(false);
    // The current column is kept; with no current cell, the first visible column is used.
    const int column = current.isValid() ? current.column() : firstColumn();
    if (column < 0)
        return;
    // m_following keeps currentChanged from pushing this move back to the dataset.
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
    scrollTo(currentIndex());
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);  // writes an open editor to its row first
    if (m_following)
        return;
    // onColumnExit runs only when the user moves between two valid cells of different columns.
    if (onColumnExit && previous.isValid() && current.isValid() && previous.column() != current.column()) {
        const int column = previous.column();
        guarded([&] { onColumnExit(column); });
    }
    // A move to another row asks the dataset to follow it.
    if (current.isValid() && current.row() != m_model->currentRow()) {
        const int row = current.row();
        guarded([&] { m_model->setCurrentRow(row); });
        followDataset();  // back to the dataset's row when it could not move
    }
}

void DbGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only next and previous hints are rerouted; any other hint closes the editor as usual.
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // The editor is closed with NoHint, so the view makes no move of its own; the grid moves
    // itself so that it can append a row past the last cell.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hint == QAbstractItemDelegate::EditNextItem)
        moveNext();
    else
        movePrevious();
}

void DbGrid::moveNext()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        // With no current cell, the walk starts at the first row, or appends one when the grid is
        // empty.
        if (m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0, firstColumn()));
        else
            appendBelow(firstColumn());
        return;
    }
    const int column = nextColumn(current.column(), 1);
    // The next visible column comes first, then the first column of the next row; past the last
    // row a row is appended.
    if (column >= 0)
        setCurrentIndex(m_model->index(current.row(), column));
    else if (current.row() + 1 < m_model->rowCount())
        setCurrentIndex(m_model->index(current.row() + 1, firstColumn()));
    else
        appendBelow(firstColumn());
}

void DbGrid::movePrevious()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int column = nextColumn(current.column(), -1);
    // At the first column the walk goes back to the last column of the row above; at the first
    // cell nothing happens.
    if (column >= 0)
        setCurrentIndex(m_model->index(current.row(), column));
    else if (current.row() > 0)
        setCurrentIndex(m_model->index(current.row() - 1, lastColumn()));
}

void DbGrid::appendBelow(int column)
{
    ds::Dataset *d = m_model->dataSet();
    // Nothing is appended without a dataset, in a read-only grid, or when the dataset cannot be
    // modified.
    if (!d || isReadOnly() || !d->canModify())
        return;
    if (d->state() == ds::DataSetState::Insert && !d->modified())
        return;  // an untouched new row stays the last one
    // The open editor belongs to the current row, so it is written before the new row is made.
    m_delegate->finishEditor(true);
    // The append runs through guarded; when it fails the grid stays where it was.
    if (!guarded([&] { d->append(); }))
        return;
    const int row = m_model->currentRow();
    if (row >= 0 && column >= 0) {
        // The view is moved to the new row without sending that move back to the dataset.
        m_following = true;
        setCurrentIndex(m_model->index(row, column));
        m_following = false;
        scrollTo(currentIndex());
    }
}

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    // A read-only grid keeps the view's own key handling.
    if (isReadOnly()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Plain means no Ctrl or Alt; Shift still counts as plain.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (plain) {
            // A plain Enter or Tab walks to the next cell, appending at the end.
            moveNext();
            return;
        }
        break;
    case Qt::Key_Backtab:
        // Shift+Tab walks back, whatever the other modifiers.
        movePrevious();
        return;
    case Qt::Key_Down:
        // Down on the last row, or in an empty grid, appends a row instead of stopping.
        if (plain && (m_model->rowCount() == 0 || (current.isValid() && current.row() == m_model->rowCount() - 1))) {
            appendBelow(current.isValid() ? current.column() : firstColumn());
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape cancels the dataset's edit when it is editing; otherwise the view handles it.
        if (ds::Dataset *d = m_model->dataSet(); d && d->editing()) {
            guarded([&] { d->cancel(); });
            return;
        }
        break;
    default:
        // Typing into an empty grid starts its first row.
        if (m_model->rowCount() == 0 && plain && !event->text().isEmpty() && event->text().at(0).isPrint())
            appendBelow(firstColumn());
        break;
    }
    // Keys not taken above go on to the view; a printable key typed into the new first row then
    // opens its editor through the AnyKeyPressed trigger.
    QTableView::keyPressEvent(event);
}

std::function<bool()> DbGrid::focusLeft()
{
    // Leaving the grid drops a new row nothing was typed into.
    ds::Dataset *d = m_model->dataSet();
    // An inserted row that was never changed is cancelled, so leaving the grid leaves no blank
    // record behind.
    if (d && d->state() == ds::DataSetState::Insert && !d->modified())
        d->cancel();
    return {};
}

} // namespace ui
