#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

namespace ds {
class DataSource;
class Dataset;
class Field;
} // namespace ds

class QWidget;

namespace ui {

// A column of a grid: the field shown and how its cells are edited.
struct GridColumn {
    QString fieldName = {};
    QString title = {};  // empty: the field's display label
    int width = 0;  // in characters; 0: the field's display width (else its size)
    bool readOnly = false;
    // A drop-down of "caption\tvalue" items ("Ativo\tA"): the cell shows the caption of its value.
    QStringList items = {};
    // Items that depend on the row, asked for each time the cell's editor opens (then in place of
    // items); none given: the cell is typed.
    std::function<QStringList()> rowItems = {};
    // A check box writing these two values ("S" and "N"); both must be set.
    QString checkedValue = {};
    QString uncheckedValue = {};
    // A drop-down over another dataset: shows the display field of the row whose key field holds
    // the cell's value and writes the key of the row chosen. A lookup field gets one by itself
    // (over its lookup dataset, writing its key field); these settings then replace its own.
    ds::Dataset *lookupDataSet = nullptr;
    QString lookupKeyField = {};
    QString lookupDisplayField = {};
    bool lookupListOnly = true;
    // The cell editor's enter and exit handlers (see FocusHooks).
    std::function<void()> onEditorEnter = {};
    std::function<void()> onEditorExit = {};

    bool isCheck() const { return !checkedValue.isEmpty() && !uncheckedValue.isEmpty(); }
};

// The rows of a data source's dataset as a table, without copying them: each cell is read from
// the dataset when it is shown. The row being edited or inserted shows its new values; a row
// being inserted is a row of its own until it is posted or cancelled.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The value written and read by a lookup column: the key, not the text shown.
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit DatasetModel(QObject *parent = nullptr);
    ~DatasetModel() override;

    ds::DataSource *dataSource() const;
    void setDataSource(ds::DataSource *source);
    // The source's dataset while the source is active.
    ds::Dataset *dataSet() const;
    // The columns shown; none: every visible field, in the dataset's order.
    void setColumns(const QList<GridColumn> &columns);
    const GridColumn &column(int column) const;
    ds::Field *field(int column) const;
    // The field a change of the column is written to (a lookup field's key field).
    ds::Field *targetField(int column) const;
    // The widget showing the rows. While it is hidden in a window that is shown (on a page not
    // shown) the model neither counts nor reads the list: it has no rows, and it asks for them
    // again when the widget is shown. A model without a widget always has its rows.
    void setView(QWidget *view);
    // Whether the rows are asked of the dataset now.
    bool seen() const { return m_shape.seen; }
    // No cell can be edited.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // The row of the dataset's current record (or of the record being inserted); -1 if none.
    int currentRow() const;
    // Makes the row's record the current one; leaving a row being edited posts or cancels it.
    void setCurrentRow(int row);
    // Moves to the row and puts the dataset in edit mode when the source allows it (auto-edit);
    // whether the row can be changed now.
    bool edit(int row);
    // The value of a field in a row.
    QVariant value(int row, const ds::Field *field) const;
    // Whether the row's values are at hand, without reading the store for them.
    bool rowRead(int row) const;
    // Colours of a whole row (marked rows of a list); an invalid colour: the grid's own.
    std::function<QColor(int row)> rowBackground;
    std::function<QColor(int row)> rowForeground;
    // The view position of a row's record in the dataset (0-based); -1 for a row being inserted.
    int recordOf(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The dataset's current row may have moved (after every change the model was told).
    void currentRowChanged();
    // The dataset is about to post or leave its row: pending input must be written now.
    void updateDataRequested();

private:
    class Link;
    struct Shape {
        bool active = false;
        int records = 0;
        int insertAt = -1;
        bool seen = true;  // false: a hidden view's, with no rows whatever the list holds
        bool operator==(const Shape &) const = default;
    };
    Shape liveShape() const;
    bool viewShown() const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resetAll();
    void sync();
    void rowChanged();
    void resolveColumns();
    bool cellEditable(int column) const;
    QString displayText(int row, int column) const;
    QString readInRow(int row, const std::function<QString()> &read) const;
    void updateIndicator();

    std::unique_ptr<Link> m_link;
    QPointer<QWidget> m_view;
    QList<GridColumn> m_columns;    // as given
    QList<GridColumn> m_effective;  // as shown
    QVector<ds::Field *> m_fields;
    Shape m_shape;
    bool m_readOnly = false;
    int m_indicatorRow = -1;
};

} // namespace ui
