// The grid over a dataset: its model under the model tester while the dataset changes in
// every way, editing in place, new rows below the last one, cell editors, read-only grids.
#include "UiFixture.h"

#include "dataset/Field.h"
#include "db/Statement.h"
#include "support/TestMain.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbNavigator.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>

using testsupport::ScriptedDialogs;
using uitest::focusOn;
using uitest::settle;

namespace {

// An index out of range gives an invalid QVariant, so this returns an empty string.
QString cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

// The cell editor open in the grid (a closed one is hidden until it is deleted).
template <typename Editor>
Editor *openEditor(ui::DbGrid *grid)
{
    // Closed editors stay children of the viewport until they are deleted, so only a visible one
    // counts as open. nullptr means no editor is open.
    for (Editor *editor : grid->viewport()->findChildren<Editor *>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// A list that tells how often it counted its rows.
class CountingQuery : public ds::Query {
public:
    using ds::Query::Query;
    // Counts every countRows call; the tests reset it to zero before the steps they measure.
    int counts = 0;

protected:
    int countRows() override
    {
        ++counts;
        // Counting only wraps the base query, so the rows and the total stay those of ds::Query.
        return ds::Query::countRows();
    }
};

} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<uitest::Fixture> f;
    std::unique_ptr<ScriptedDialogs> dialogs;
    ui::DbGrid *grid = nullptr;
    // Declared last and reset first in cleanup, so it stops watching the model before the grid and
    // fixture go away.
    std::unique_ptr<QAbstractItemModelTester> tester;  // watches the grid's model in every test

    ds::Field &item(const char *name) { return f->items[QString::fromLatin1(name)]; }

    // Name, quantity, price, situation (a drop-down), group (a lookup drop-down).
    void makeGrid()
    {
        grid = f->add<ui::DbGrid>();
        grid->setDataSource(&f->itemsSource);
        // The third value is a width in characters. showsTheRows checks that 20 gives 20 widths of
        // '0' plus 10 pixels.
        ui::GridColumn situation{QStringLiteral("TP_SIT"), QStringLiteral("Situação"), 7};
        // Each item is the shown text, a tab, then the stored value. Choosing "Inativo" writes "I"
        // into TP_SIT, and a stored "A" shows as "Ativo".
        situation.items = QStringList{QStringLiteral("Ativo\tA"), QStringLiteral("Inativo\tI")};
        ui::GridColumn group{QStringLiteral("ID_GRUPO"), QStringLiteral("Grupo"), 20};
        // The column shows the groups' TX_GRUPO for the row's ID_GRUPO. A row with no matching
        // group shows an empty cell.
        group.lookupDataSet = &f->groups;
        group.lookupKeyField = QStringLiteral("ID_GRUPO");
        group.lookupDisplayField = QStringLiteral("TX_GRUPO");
        // NR_QTD has no title here, so the header falls back to the field's display label that
        // init sets.
        grid->setColumns({{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 20},
                          {QStringLiteral("NR_QTD")},
                          {QStringLiteral("VL_PRECO"), QStringLiteral("Preço")},
                          situation,
                          group});
    }

    // 2,900 groups besides the fixture's three: a list longer than its first reading.
    void addManyGroups()
    {
        f->db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 3000) DO BEGIN "
                                  "INSERT INTO GRUPOS VALUES (:I, 'G' || :I); I = I + 1; END END"));
    }

    // A window's two pages, the first shown: a view laid on the second is on a page not shown.
    std::unique_ptr<QTabWidget> twoPages(const QString &backTitle)
    {
        // The returned pointer is what callers hold, and they declare it after their list so the
        // pages go before the list.
        std::unique_ptr<QTabWidget> pages(f->add<QTabWidget>());
        pages->addTab(new QWidget, QStringLiteral("Principal"));
        auto *back = new QWidget;
        new QVBoxLayout(back);
        pages->addTab(back, backTitle);
        return pages;
    }

private slots:
    void init()
    {
        // The script is installed before the fixture and grid exist, so any dialog they raise goes
        // to it.
        dialogs = std::make_unique<ScriptedDialogs>();
        f = std::make_unique<uitest::Fixture>();
        item("NR_QTD").setDisplayLabel(QStringLiteral("Quantidade"));
        makeGrid();
        // The tester is attached after makeGrid, so it sees the model from its first change in
        // every test.
        tester = std::make_unique<QAbstractItemModelTester>(grid->datasetModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        // Teardown runs in the reverse of init's order.
        tester.reset();
        grid = nullptr;
        f.reset();
        dialogs.reset();
    }

    void modelStaysConsistent()
    {
        // This model is built on its own, with its own tester, apart from the grid's model.
        ui::DatasetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ds::DataSource source(&f->items);
        model.setDataSource(&source);
        QCOMPARE(model.rowCount(), 5);
        f->items.next();
        f->items.edit();
        item("TX_NOME").setAsString(QStringLiteral("Beto"));
        f->items.post();
        // Insert after moving to record 2 puts the new row at that place: row 1 of 6, not at the
        // end.
        f->items.insert();
        QCOMPARE(model.rowCount(), 6);
        // The current row is 0-based while the record number is 1-based, so row 1 is record 2.
        QCOMPARE(model.currentRow(), 1);
        f->items.cancel();
        QCOMPARE(model.rowCount(), 5);
        f->items.append();
        item("ID").setValue(6);
        f->items.post();
        QCOMPARE(model.rowCount(), 6);
        // Append puts the posted row at the end: row 5, showing its ID 6 in column 0.
        QCOMPARE(cell(model, 5, 0), QStringLiteral("6"));
        f->items.remove();
        f->items.setFilter(QStringLiteral("TX_NOME = 'Bruno'"));
        f->items.setFiltered(true);
        // Only the one row named Bruno passes the filter.
        QCOMPARE(model.rowCount(), 1);
        f->items.setFiltered(false);
        f->items.refresh();
        // Moving while controls are disabled is reported only when they are enabled again, and
        // then the current row is the last, 4.
        f->items.disableControls();
        f->items.last();
        f->items.enableControls();
        QCOMPARE(model.currentRow(), 4);
        f->items.close();
        QCOMPARE(model.rowCount(), 0);
        f->items.open();
        QCOMPARE(model.rowCount(), 5);
        // A disabled data source shows no rows even though the dataset stays open.
        source.setEnabled(false);
        QCOMPARE(model.rowCount(), 0);
    }

    void showsTheRows()
    {
        const ui::DatasetModel &model = *grid->datasetModel();
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Quantidade"));  // its label
        QCOMPARE(cell(model, 3, 2), QStringLiteral("1.234,50"));
        QCOMPARE(cell(model, 0, 3), QStringLiteral("Ativo"));
        QCOMPARE(cell(model, 0, 4), QStringLiteral("Ferragens"));
        // Row 4's group has no match among the groups, so the cell is empty.
        QCOMPARE(cell(model, 4, 4), QString());
        QCOMPARE(model.data(model.index(3, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("\u25B6"));  // the indicator
        QVERIFY(model.headerData(1, Qt::Vertical).toString().isEmpty());
        QVERIFY(grid->alternatingRowColors());
        const int charWidth = grid->fontMetrics().horizontalAdvance(u'0');
        QCOMPARE(grid->columnWidth(0), 20 * charWidth + 10);
    }

    void followsTheDatasetBothWays()
    {
        QVERIFY(f->show());
        // Record 3 is row 2, because records count from 1 and rows from 0.
        f->items.setRecNo(3);
        QCOMPARE(grid->currentIndex().row(), 2);
        grid->setCurrentIndex(grid->model()->index(4, 1));
        QCOMPARE(f->items.recNo(), 5);
        QCOMPARE(grid->datasetModel()->headerData(4, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    }

    void editsInPlace()
    {
        QList<int> columnsLeft;
        // Leaving a cell by Return or Tab reports the column left, which gives 0 and then 1 below.
        grid->onColumnExit = [&](int column) { columnsLeft << column; };
        QVERIFY(f->show());
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QTest::keyClick(grid, 'B');
        auto *editor = openEditor<QLineEdit>(grid);
        QVERIFY(editor);
        QCOMPARE(f->items.state(), ds::DataSetState::Edit);  // the first key starts the edit
        // During an edit, the current row's header changes from the arrow to "I".
        QCOMPARE(grid->datasetModel()->headerData(1, Qt::Vertical).toString(), QStringLiteral("I"));
        QTest::keyClicks(editor, QStringLiteral("eto"));
        QTest::keyClick(editor, Qt::Key_Return);  // to the next cell
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
        QCOMPARE(item("TX_NOME").asString(), QStringLiteral("Beto"));
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 2));
        QCOMPARE(columnsLeft, (QList<int>{0, 1}));
        QTest::keyClick(grid, Qt::Key_Up);  // leaving the row posts it
        QCOMPARE(f->items.state(), ds::DataSetState::Browse);
        QCOMPARE(f->items.recNo(), 1);
        // Row 1 is the item with ID 2, so the posted name is read back from the database under ID
        // 2.
        QCOMPARE(f->db.itemValue(2, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Beto"));
    }

    void postTakesTheOpenCell()
    {
        // "Confirmar" takes no focus: the cell still being typed is written by the post.
        auto *nav = f->add<ui::DbNavigator>();
        nav->setButtons({ui::DbNavigator::Post});
        nav->setDataSource(&f->itemsSource);
        QVERIFY(f->show());
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClick(grid, 'C');
        QTest::keyClicks(openEditor<QLineEdit>(grid), QStringLiteral("ida"));
        nav->button(ui::DbNavigator::Post)->click();
        QCOMPARE(f->db.itemValue(3, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Cida"));
        // The post also closes the cell editor and returns the dataset to Browse.
        QVERIFY(!openEditor<QLineEdit>(grid));
        QCOMPARE(f->items.state(), ds::DataSetState::Browse);
    }

    void openingACellChangesNothing()
    {
        QVERIFY(f->show());
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(openEditor<QLineEdit>(grid));
        QTest::keyClick(openEditor<QLineEdit>(grid), Qt::Key_Return);
        // Opening a cell with F2 and confirming it unchanged starts no edit.
        QCOMPARE(f->items.state(), ds::DataSetState::Browse);
    }

    void newRowBelowTheLast()
    {
        QVERIFY(f->show());
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(4, 0));
        // Down from the last row (index 4) appends a new row in Insert state, marked "*" in its
        // header.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(f->items.state(), ds::DataSetState::Insert);
        QCOMPARE(grid->model()->rowCount(), 6);
        QCOMPARE(grid->currentIndex().row(), 5);
        QCOMPARE(grid->datasetModel()->headerData(5, Qt::Vertical).toString(), QStringLiteral("*"));
        QTest::keyClick(grid, Qt::Key_Down);  // an untouched new row stays the last one
        QCOMPARE(grid->model()->rowCount(), 6);
        QTest::keyClick(grid, Qt::Key_Up);  // and goes when left
        QCOMPARE(f->items.state(), ds::DataSetState::Browse);
        QCOMPARE(grid->model()->rowCount(), 5);
        QCOMPARE(grid->currentIndex().row(), 4);
        // Dropping the untouched row leaves the database with the same five items.
        QCOMPARE(f->db.itemCount(), 5);
    }

    void enterFromTheLastCellAddsARowAndPosts()
    {
        QVERIFY(f->show());
        focusOn(grid);
        // Return from the last cell of the last row (column 4) appends a row and moves to its
        // first cell.
        grid->setCurrentIndex(grid->model()->index(4, 4));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f->items.state(), ds::DataSetState::Insert);
        QCOMPARE(grid->currentIndex(), grid->model()->index(5, 0));
        // ID is not a grid column, so the test sets it directly; otherwise the post below would
        // lack a key.
        item("ID").setValue(6);
        QTest::keyClick(grid, 'D');  // opens the cell's editor
        QTest::keyClicks(openEditor<QLineEdit>(grid), QStringLiteral("ora"));
        QTest::keyClick(openEditor<QLineEdit>(grid), Qt::Key_Tab);
        QCOMPARE(item("TX_NOME").asString(), QStringLiteral("Dora"));
        QTest::keyClick(grid, Qt::Key_Up);
        // Up from the new row posts it, and it is read back from the database under ID 6.
        QCOMPARE(f->db.itemValue(6, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Dora"));
        QCOMPARE(grid->currentIndex().row(), 4);
    }

    void leavingTheGridDropsAnUntouchedNewRow_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("untouched") << false;
        QTest::newRow("typed into") << true;
    }
    void leavingTheGridDropsAnUntouchedNewRow()
    {
        QFETCH(bool, typed);
        auto *other = f->add<ui::DbEdit>();
        QVERIFY(f->show());
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(4, 0));
        QTest::keyClick(grid, Qt::Key_Down);
        if (typed) {
            item("ID").setValue(6);
            QTest::keyClick(grid, 'E');
            QTest::keyClicks(openEditor<QLineEdit>(grid), QStringLiteral("va"));
        }
        focusOn(other);
        // A typed new row stays in Insert when focus leaves. An untouched one is cancelled, and
        // the current record returns to the last item, Bruno.
        QCOMPARE(f->items.state(), typed ? ds::DataSetState::Insert : ds::DataSetState::Browse);
        QCOMPARE(item("TX_NOME").asString(), typed ? QStringLiteral("Eva") : QStringLiteral("Bruno"));
    }

    void escapeCancelsTheRow()
    {
        QVERIFY(f->show());
        focusOn(grid);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClicks(grid, QStringLiteral("X"));
        // The first Escape only discards the editor's text.
        QTest::keyClick(openEditor<QLineEdit>(grid), Qt::Key_Escape);  // drops the cell's text
        QCOMPARE(f->items.state(), ds::DataSetState::Edit);
        QTest::keyClick(grid, Qt::Key_Escape);  // and then the row's edit
        QCOMPARE(f->items.state(), ds::DataSetState::Browse);
        // The cancelled edit restores row 0's name as stored.
        QCOMPARE(item("TX_NOME").asString(), QStringLiteral("Ana"));
    }

    void cellEditorsWriteValuesAndKeys()
    {
        QVERIFY(f->show());
        focusOn(grid);
        const QModelIndex situation = grid->model()->index(0, 3);
        grid->setCurrentIndex(situation);
        // The situation column opens a QComboBox with the items' shown texts, starting at the
        // current value's text.
        grid->edit(situation);
        auto *combo = openEditor<QComboBox>(grid);
        QVERIFY(combo);
        QCOMPARE(combo->currentText(), QStringLiteral("Ativo"));
        combo->setCurrentIndex(1);
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(item("TP_SIT").asString(), QStringLiteral("I"));
        QCOMPARE(cell(*grid->model(), 0, 3), QStringLiteral("Inativo"));

        const QModelIndex group = grid->model()->index(0, 4);
        grid->setCurrentIndex(group);
        grid->edit(group);
        auto *lookup = openEditor<ui::DbLookupCombo>(grid);
        QVERIFY(lookup);
        QCOMPARE(lookup->currentText(), QStringLiteral("Ferragens"));
        // Moving in the lookup combo moves the groups dataset itself, here from Ferragens to
        // Tintas.
        QTest::keyClick(lookup, Qt::Key_Down);  // a choice moves the groups
        QCOMPARE(f->groups["TX_GRUPO"].asString(), QStringLiteral("Tintas"));
        QTest::keyClick(lookup, Qt::Key_Return);
        // Return writes the chosen group's key, 20, into the item's ID_GRUPO, and the cell then
        // shows the group's name.
        QCOMPARE(item("ID_GRUPO").asInteger(), 20);
        QCOMPARE(cell(*grid->model(), 0, 4), QStringLiteral("Tintas"));
    }

    void lookupFieldAndCheckColumns()
    {
        // The dataset is closed before the lookup field is added and opened again after it.
        f->items.close();
        f->items.addLookupField(QStringLiteral("TX_GRUPO"), ds::FieldType::String, 20, &f->groups,
                                QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
        f->items.open();
        ui::GridColumn active{QStringLiteral("TP_SIT"), QStringLiteral("Ativo"), 5};
        // A check column shows Checked when the field holds "A"; Space toggles the field between
        // the checked and unchecked values.
        active.checkedValue = QStringLiteral("A");
        active.uncheckedValue = QStringLiteral("I");
        grid->setColumns({{QStringLiteral("TX_GRUPO")}, active});
        QVERIFY(f->show());
        const QAbstractItemModel &model = *grid->model();
        QCOMPARE(cell(model, 1, 0), QStringLiteral("Tintas"));
        QCOMPARE(model.data(model.index(0, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);

        focusOn(grid);
        grid->setCurrentIndex(model.index(0, 1));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(item("TP_SIT").asString(), QStringLiteral("I"));

        grid->setCurrentIndex(model.index(0, 0));
        grid->edit(model.index(0, 0));
        auto *lookup = openEditor<ui::DbLookupCombo>(grid);
        QVERIFY(lookup);
        QTest::keyClick(lookup, Qt::Key_End);
        // End picks the last group. For a lookup field, Return writes its key field, so ID_GRUPO
        // becomes 30 and TX_GRUPO then reads that group's name.
        QTest::keyClick(lookup, Qt::Key_Return);  // writes the key of the lookup field
        QCOMPARE(item("ID_GRUPO").asInteger(), 30);
        QCOMPARE(item("TX_GRUPO").asString(), QStringLiteral("Vazio"));
    }

    void readOnlyGrid()
    {
        // Read-only makes the grid select whole rows and marks no cell editable.
        grid->setReadOnly(true);
        QList<int> clicked;
        grid->onTitleClick = [&](int column) { clicked << column; };
        QVERIFY(f->show());
        focusOn(grid);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClicks(grid, QStringLiteral("x"));
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(f->items.state(), ds::DataSetState::Browse);
        // Typing opened no edit, so Down only moved from record 3 to record 4.
        QCOMPARE(f->items.recNo(), 4);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);  // nothing below the last row
        // In a read-only grid, Down at the last row appends nothing.
        QCOMPARE(grid->model()->rowCount(), 5);

        QHeaderView *titles = grid->horizontalHeader();
        // The click lands 5 pixels into the second title, halfway down the header.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
        QCOMPARE(clicked, QList<int>{1});
        QCOMPARE(f->items.recNo(), 5);  // a title click moves no row
    }

    // A view on a page not shown asks nothing of its list when the list changes (a refresh at
    // each activation of the window): not its count, not its rows. Shown, it counts once and
    // has every row; hidden again, it stops asking.
    void hiddenViewCountsWhenShown_data()
    {
        QTest::addColumn<bool>("combo");
        QTest::newRow("grid") << false;
        QTest::newRow("lookup combo") << true;
    }
    void hiddenViewCountsWhenShown()
    {
        QFETCH(bool, combo);
        // 2903 groups are more than the list reads at first, so allFetched() is still false after
        // open.
        addManyGroups();
        CountingQuery list(&f->db.connection);
        list.setSql(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        list.open();
        QVERIFY(!list.allFetched());
        ds::DataSource source(&list);

        // The list is declared before the pages and so is destroyed after them.
        const std::unique_ptr<QTabWidget> pages = twoPages(QStringLiteral("Componentes"));  // gone before the list
        QWidget *back = pages->widget(1);
        QAbstractItemModel *model = nullptr;
        if (combo) {
            auto *box = new ui::DbLookupCombo(back);
            box->setLookup(&list, QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
            box->setDataSource(&f->itemsSource);
            box->setDataField(QStringLiteral("ID_GRUPO"));
            back->layout()->addWidget(box);
            model = box->model();
        } else {
            auto *view = new ui::DbGrid(back);
            view->setDataSource(&source);
            back->layout()->addWidget(view);
            model = view->model();
        }
        QAbstractItemModelTester watch(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f->show());
        QVERIFY(!back->isVisible());
        // The view read its rows while it was built, so only what happens after show is measured.
        list.counts = 0;  // made before the window was shown, the view had its rows
        for (int activation = 0; activation < 3; ++activation) {
            // Each pass stands for one window activation: commitAndRefresh refreshes the list, and
            // the item moves.
            ds::commitAndRefresh(&f->db.connection);
            f->items.next();
        }
        QCOMPARE(list.counts, 0);
        QCOMPARE(model->rowCount(), 0);

        pages->setCurrentWidget(back);
        QCOMPARE(list.counts, 1);
        // 3 fixture groups plus the 2900 added; the last row, index 2902, is "G2999".
        QCOMPARE(model->rowCount(), 2903);  // three groups and 2900 more
        QCOMPARE(model->index(2902, model->columnCount() - 1).data().toString(), QStringLiteral("G2999"));
        if (combo)
            QCOMPARE(qobject_cast<QComboBox *>(model->parent())->currentText(), QStringLiteral("Tintas"));

        pages->setCurrentIndex(0);
        ds::commitAndRefresh(&f->db.connection);
        // Counts made while switching back and refreshing are set aside, so only the later refresh
        // is measured, and it must add none.
        const int counted = list.counts;
        ds::commitAndRefresh(&f->db.connection);
        f->items.next();
        QCOMPARE(list.counts, counted);
    }

    // A window activated again on a list far from its start, after another workstation deleted
    // rows before its current row and changed that row. The row shows as the database holds it
    // now; a grid shown has the database's rows and its place at once; a grid on a page not
    // shown has the list count nothing until the list is asked for a place.
    void refreshFarIntoTheRows_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("grid shown") << true;
        QTest::newRow("grid on a page not shown") << false;
    }
    void refreshFarIntoTheRows()
    {
        QFETCH(bool, shown);
        addManyGroups();
        CountingQuery list(&f->db.connection);
        list.setSql(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        list.open();
        ds::DataSource source(&list);
        const std::unique_ptr<QTabWidget> pages = twoPages(QStringLiteral("Grupos"));  // gone before the list
        QWidget *back = pages->widget(1);
        auto *view = new ui::DbGrid(back);
        view->setDataSource(&source);
        back->layout()->addWidget(view);
        QAbstractItemModelTester watch(view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f->show());
        if (shown)
            pages->setCurrentWidget(back);
        // Before group 2000 come the 3 fixture groups and groups 100 to 1999, 1903 rows in all, so
        // it is record 1904.
        QVERIFY(list.locate(QStringLiteral("ID_GRUPO"), 2000));
        QCOMPARE(list.recNo(), 1904);  // three groups, then 100 to 1999

        const std::unique_ptr<db::Connection> other = f->db.otherConnection();
        // The ten deleted groups all lie before group 2000.
        db::Statement::exec(*other, QStringLiteral("DELETE FROM GRUPOS WHERE ID_GRUPO BETWEEN 500 AND 509"));
        db::Statement::exec(*other, QStringLiteral("UPDATE GRUPOS SET TX_GRUPO = 'Outro' WHERE ID_GRUPO = 2000"));
        list.counts = 0;
        ds::commitAndRefresh(&f->db.connection);
        QCOMPARE(list[QStringLiteral("TX_GRUPO")].asString(), QStringLiteral("Outro"));
        if (shown) {
            QVERIFY(list.counts > 0);
            // 2903 minus the 10 deleted gives 2893 rows. The current row is 1893, the 0-based row
            // of record 1894.
            QCOMPARE(view->model()->rowCount(), 2893);
            QCOMPARE(view->currentIndex().row(), 1893);
            QCOMPARE(cell(*view->model(), 1893, 1), QStringLiteral("Outro"));
            QCOMPARE(cell(*view->model(), 1892, 1), QStringLiteral("G1999"));
        } else {
            QCOMPARE(list.counts, 0);
            // Hidden, the view has asked the list for nothing, neither a count nor rows.
            QCOMPARE(view->model()->rowCount(), 0);
        }
        // The current record moves back by the ten deleted rows, from 1904 to 1894, and still
        // holds group 2000.
        QCOMPARE(list.recNo(), 1894);
        QCOMPARE(list.recordCount(), 2893);
        list.prior();
        // The record before group 2000 is group 1999, whose name the other connection left as it
        // was.
        QCOMPARE(list[QStringLiteral("TX_GRUPO")].asString(), QStringLiteral("G1999"));
    }

    void manyRows()
    {
        // The model reads the rows where they are: twenty thousand rows cost nothing to show.
        f->db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN "
                                  "WHILE (I < 20100) DO BEGIN "
                                  "INSERT INTO ITENS (ID, TX_NOME) VALUES (:I, 'N' || :I); I = I + 1; END END"));
        // The loop inserted items 100 to 20099, 20000 rows, which a refresh adds to the five
        // already there.
        f->items.refresh();
        QVERIFY(f->show());
        // 20005 rows; the last one, at index 20004, is item 20099.
        QCOMPARE(grid->model()->rowCount(), 20005);
        f->items.last();
        QCOMPARE(grid->currentIndex().row(), 20004);
        QCOMPARE(cell(*grid->model(), 20004, 0), QStringLiteral("N20099"));
        QVERIFY(grid->rowViewportPosition(20004) >= 0);  // scrolled to it
    }
};

PLIMO_TEST_MAIN(TestGrid)
#include "tst_grid.moc"
