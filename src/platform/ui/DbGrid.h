#pragma once
#include "ui/DatasetModel.h"
#include "ui/ControlBase_p.h"

#include <QTableView>
#include <functional>

namespace ui {

class GridDelegate;

// A grid over a data source's dataset. The grid's current row is the dataset's current row, both
// ways. Cells are edited in place through the data source (auto-edit); leaving a row posts it
// when changed and cancels it when untouched, and so does the focus leaving the grid while an
// untouched new row is current. Enter and Tab go to the next cell and on to the next row;
// moving down from the last row (Down, or Tab and Enter from its last cell) appends a row;
// Escape cancels the row being edited. The indicator beside each row marks the current one
// (browsing, editing, inserting); rows alternate in colour.
//
// Read-only, the grid selects whole rows and edits nothing (search grids).
class DbGrid : public QTableView, public detail::FocusTarget {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbGrid(QWidget *parent = nullptr);
    ~DbGrid() override;

    ds::DataSource *dataSource() const;
    void setDataSource(ds::DataSource *source);
    // The columns shown (titles, widths in characters, editors); none: every visible field.
    void setColumns(const QList<GridColumn> &columns);
    DatasetModel *datasetModel() const { return m_model; }

    // The width that shows every visible column whole: the columns, the row marker, the frame
    // and room for the vertical scroll bar.
    int widthForColumns() const;

    bool isReadOnly() const { return m_model->isReadOnly(); }
    void setReadOnly(bool on);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // A click on a column's title.
    std::function<void(int column)> onTitleClick;
    // The current cell left this column (for another column).
    std::function<void(int column)> onColumnExit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    std::function<bool()> focusLeft() override;

private:
    void followDataset();
    void applyWidths();
    void moveNext();
    void movePrevious();
    void appendBelow(int column);
    int firstColumn() const;
    int lastColumn() const;
    int nextColumn(int column, int step) const;

    DatasetModel *m_model;
    GridDelegate *m_delegate;
    bool m_following = false;
    int m_tag = 0;
};

} // namespace ui
