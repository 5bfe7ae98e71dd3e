// The live SQL query against a real database: reading, navigation, Locate, bookmarks,
// refresh, replaceable SQL text and the statements generated for its edits.
#include "DatasetFixture.h"

#include "core/Money.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "support/TestMain.h"
#include "support/TestThread.h"

#include <QtTest>
#include <thread>

using namespace ds;

// Each slot runs against a fresh fixture database built in init and dropped in cleanup, so no test
// sees rows another test wrote; the assertions rely on the five items, IDs 1 to 5, that the
// fixture creates.
class TestQuery : public QObject {
    Q_OBJECT
private:
    // Owned per test: destroyed in cleanup, so the next init starts from a newly built database;
    // every query below is made through it.
    std::unique_ptr<dstest::Database> m_db;
    // Reads the ID column of the current row through the dataset's field lookup; the tests use it
    // to tell which row the cursor is on after each move.
    static int id(Dataset &d) { return d[QStringLiteral("ID")].asInteger(); }

private slots:
    void init()
    {
        DSTEST_REQUIRE_DATABASE();
        m_db = std::make_unique<dstest::Database>();
        // Fills the items table that every slot reads; the counts asserted below, 5 rows with IDs
        // 1 to 5, come from it.
        m_db->createItems();
    }
    void cleanup() { m_db.reset(); }

    void navigation()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        QCOMPARE(q->state(), DataSetState::Browse);
        QCOMPARE(q->recordCount(), 5);
        QCOMPARE(q->recNo(), 1);
        // Right after open the cursor is on row 1 and bof is already true: bof marks the first row
        // itself, not a position before it.
        QVERIFY(q->bof());
        QVERIFY(!q->eof());

        QList<int> walked;
        while (!q->eof()) {
            walked << id(*q);
            q->next();
        }
        QCOMPARE(walked, (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(q->recNo(), 5);  // next past the last row stays on it

        q->prior();
        QCOMPARE(id(*q), 4);
        QVERIFY(!q->eof() && !q->bof());
        q->first();
        QVERIFY(q->bof());
        // prior on the first row keeps that row and bof, just as next on the last row kept the
        // last row.
        q->prior();
        QVERIFY(q->bof());
        QCOMPARE(id(*q), 1);
        q->last();
        // last sets eof while the cursor stays on a real row, recNo 5.
        QVERIFY(q->eof());
        QCOMPARE(q->recNo(), 5);
        q->setRecNo(3);
        QCOMPARE(id(*q), 3);
        q->first();
        // moveBy clamps at the ends: from row 1 a move of 10 can go only 4 rows, to row 5, and it
        // returns the 4 rows actually moved.
        QCOMPARE(q->moveBy(10), 4);
        QVERIFY(q->eof());

        q->close();
        QCOMPARE(q->state(), DataSetState::Inactive);
        // Moving a closed dataset throws ds::Error rather than doing nothing.
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->next());
    }

    void emptyResult()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS WHERE ID < 0"));
        q->open();
        QVERIFY(q->isEmpty());
        // An empty result is at bof and eof at once, and recNo is 0 because there is no current
        // row.
        QVERIFY(q->bof() && q->eof());
        QCOMPARE(q->recordCount(), 0);
        QCOMPARE(q->recNo(), 0);
        QVERIFY(q->findField(QStringLiteral("TX_NOME")));  // fields come from the metadata, rows or not
        // With no row, the field exists but reads as null.
        QVERIFY(q->fieldByName(QStringLiteral("TX_NOME"))->isNull());
        // remove with no current row throws instead of silently doing nothing.
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->remove());
    }

    void parameters()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS WHERE ID_GRUPO = :ID_GRUPO OR ID = :ID_GRUPO ORDER BY ID"));
        // A parameter used twice in the text is listed once.
        QCOMPARE(q->paramNames(), QStringList{QStringLiteral("ID_GRUPO")});
        // Parameter names are matched without regard to case: the lower-case name sets the
        // upper-case parameter.
        q->setParam(QStringLiteral("id_grupo"), 20);
        q->open();
        QCOMPARE(q->recordCount(), 2);
        q->close();
        // A null parameter makes both comparisons unknown in SQL, never true, so no row matches.
        q->setParam(QStringLiteral("ID_GRUPO"), QVariant());
        q->open();
        QVERIFY(q->isEmpty());
    }

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("found");  // ID of the row found; 0 = not found

        // Options pass through the data table as plain ints and are cast back to LocateOptions in
        // locate.
        const int ci = int(LocateOption::CaseInsensitive);
        const int partial = int(LocateOption::PartialKey);
        QTest::newRow("integer") << "ID" << QVariantList{3} << 0 << 3;
        // The text value is converted to the field's integer type, and the field name is matched
        // without regard to case.
        QTest::newRow("integer given as text") << "id" << QVariantList{QStringLiteral("4")} << 0 << 4;
        QTest::newRow("text exact") << "TX_NOME" << QVariantList{QStringLiteral("Carla")} << 0 << 3;
        QTest::newRow("text is case-sensitive") << "TX_NOME" << QVariantList{QStringLiteral("carla")} << 0 << 0;
        QTest::newRow("text case-insensitive") << "TX_NOME" << QVariantList{QStringLiteral("carla")} << ci << 3;
        // The upper-case accented text finds row 4 only with CaseInsensitive, so case folding
        // covers accented letters as well.
        QTest::newRow("accents case-insensitive") << "TX_NOME" << QVariantList{QStringLiteral("ÁLVARO")} << ci << 4;
        QTest::newRow("exact needs the whole text") << "TX_NOME" << QVariantList{QStringLiteral("Car")} << 0 << 0;
        // PartialKey lets part of the text match; without it, as in the row above, the whole value
        // must equal the field.
        QTest::newRow("partial") << "TX_NOME" << QVariantList{QStringLiteral("Car")} << partial << 3;
        QTest::newRow("partial case-insensitive") << "TX_NOME" << QVariantList{QStringLiteral("br")} << (ci | partial) << 2;
        QTest::newRow("partial is case-sensitive") << "TX_NOME" << QVariantList{QStringLiteral("br")} << partial << 0;
        // Several fields are separated by ';', with one value each; the null value matches only a
        // null field, so of the two rows that share this name (2 and 5, see filterOverQueryRows)
        // only row 5 is found.
        QTest::newRow("two fields") << "TX_NOME;ID_GRUPO" << QVariantList{QStringLiteral("Bruno"), QVariant()} << 0 << 5;
        QTest::newRow("two fields, no row") << "TX_NOME;ID_GRUPO" << QVariantList{QStringLiteral("Bruno"), 10} << 0 << 0;
        QTest::newRow("null") << "ID_GRUPO" << QVariantList{QVariant()} << 0 << 5;
        QTest::newRow("date") << "DT_DATA" << QVariantList{QDate(2026, 3, 7)} << 0 << 3;
        QTest::newRow("money") << "VL_PRECO" << QVariantList{1234.5} << 0 << 4;
        // A Money value is compared with the money field as it stands, without a conversion
        // through double.
        QTest::newRow("money given as Money")
            << "VL_PRECO" << QVariantList{QVariant::fromValue(core::Money::fromScaled(1000))} << 0 << 3;
        // An integer value matches a float column.
        QTest::newRow("float") << "NR_QTD" << QVariantList{2} << 0 << 2;
    }

    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, found);
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->next();  // from the second row, so that a miss shows it stays put
        int scrolls = 0;
        // afterScroll counts moves: a hit must fire it exactly once, and a miss not at all.
        q->afterScroll = [&](Dataset &) { ++scrolls; };
        QCOMPARE(q->locate(fields, values, LocateOptions(options)), found != 0);
        // On a miss the cursor stays on row 2, where next put it.
        QCOMPARE(id(*q), found ? found : 2);
        QCOMPARE(scrolls, found ? 1 : 0);
    }

    void bookmarks()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->setRecNo(3);
        const Bookmark mark = q->bookmark();
        // A bookmark is valid while its row is still in the list.
        QVERIFY(q->bookmarkValid(mark));
        q->last();
        q->gotoBookmark(mark);
        QCOMPARE(id(*q), 3);

        // A row read again by a refresh is the same row for its bookmark.
        m_db->addItem(0, QStringLiteral("Zero"), 0, 0, QDate(2026, 1, 1), 10);
        // After the refresh the new row with ID 0 sorts first, so the bookmarked row moves from
        // recNo 3 to 4, yet the bookmark still reaches it.
        q->last();
        q->refresh();
        q->gotoBookmark(mark);
        QCOMPARE(id(*q), 3);
        QCOMPARE(q->recNo(), 4);
        // Deleting the bookmarked row invalidates the bookmark, and going to it throws.
        q->remove();
        QVERIFY(!q->bookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->gotoBookmark(mark));
    }

    void refreshKeepsCurrentRowByKey()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->setRecNo(3);
        m_db->addItem(0, QStringLiteral("Zero"), 0, 0, QDate(2026, 1, 1), 10);  // sorts first
        m_db->exec(QStringLiteral("UPDATE ITENS SET TX_NOME = 'Carolina' WHERE ID = 3"));
        // refresh reads every row again and finds the current row by its key: ID 3 is now fourth
        // because ID 0 sorts ahead of it, and it shows the name changed in the database.
        q->refresh();
        QCOMPARE(q->recordCount(), 6);
        QCOMPARE(id(*q), 3);
        QCOMPARE(q->recNo(), 4);
        QCOMPARE(q->fieldByName(QStringLiteral("TX_NOME"))->asString(), QStringLiteral("Carolina"));

        // The row gone: the position is kept.
        m_db->exec(QStringLiteral("DELETE FROM ITENS WHERE ID = 3"));
        // With ID 3 gone, the position number 4 is kept, and that position now holds ID 4.
        q->refresh();
        QCOMPARE(q->recordCount(), 5);
        QCOMPARE(q->recNo(), 4);
        QCOMPARE(id(*q), 4);
    }

    // Only the current row is read again: what another program wrote to it shows, the rows
    // around it stay as read, nothing is written, and a row gone leaves it as it was.
    void refreshCurrentRowReadsOnlyThatRow()
    {
        auto q = m_db->query(QStringLiteral("SELECT ITENS.*, GRUPOS.TX_GRUPO FROM ITENS "
                                            "LEFT JOIN GRUPOS ON GRUPOS.ID_GRUPO = ITENS.ID_GRUPO ORDER BY ID"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("NR_QTD"), 3));  // (rows found by a field's value from here on)
        QCOMPARE(q->recNo(), 3);
        m_db->exec(QStringLiteral("UPDATE ITENS SET NR_QTD = 30, ID_GRUPO = 20 WHERE ID = 3"));
        m_db->exec(QStringLiteral("UPDATE ITENS SET NR_QTD = 40 WHERE ID = 4"));
        // true means the row still exists; the joined column is read again too, so the group name
        // follows the new group 20.
        QVERIFY(q->refreshCurrentRow());
        QCOMPARE(q->state(), DataSetState::Browse);
        QCOMPARE(q->recNo(), 3);
        QCOMPARE(id(*q), 3);
        QCOMPARE((*q)[QStringLiteral("NR_QTD")].asFloat(), 30.0);
        QCOMPARE((*q)[QStringLiteral("TX_GRUPO")].asString(), QStringLiteral("Tintas"));
        // Row 4 was set to 40 in the database, but the list still shows 4: only row 3 was read
        // again.
        q->next();
        QCOMPARE((*q)[QStringLiteral("NR_QTD")].asFloat(), 4.0);
        // locate searches the values as read again: 30 is found, and the old 3 no longer is.
        QVERIFY(q->locate(QStringLiteral("NR_QTD"), 30));
        QCOMPARE(id(*q), 3);
        QVERIFY(!q->locate(QStringLiteral("NR_QTD"), 3));
        // Another write after the reading is the database's, not overwritten from here.
        m_db->exec(QStringLiteral("UPDATE ITENS SET NR_QTD = 31 WHERE ID = 3"));
        // Leaving a refreshed row posts nothing, so the 31 written meanwhile stays in the
        // database.
        q->next();
        QCOMPARE(m_db->itemValue(3, QStringLiteral("NR_QTD")).toDouble(), 31.0);
        m_db->exec(QStringLiteral("DELETE FROM ITENS WHERE ID = 4"));
        // With the row deleted, refreshCurrentRow returns false and leaves the values already read
        // in place.
        QVERIFY(!q->refreshCurrentRow());
        QCOMPARE(id(*q), 4);
        QCOMPARE((*q)[QStringLiteral("NR_QTD")].asFloat(), 4.0);
    }

    void refreshPostsPendingEdit()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->edit();
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Anita"));
        // refresh posts the pending edit first, so the state is back to Browse and row 1 holds the
        // new name.
        q->refresh();
        QCOMPARE(q->state(), DataSetState::Browse);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Anita"));
    }

    void newSqlTextKeepsDeclarations()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        // Declarations are made before open and attach to the column by name when the fields are
        // built.
        q->declareField(QStringLiteral("TX_NOME")).setDisplayLabel(QStringLiteral("Nome")).setRequired();
        q->open();
        QVERIFY(q->findField(QStringLiteral("NR_QTD")));
        q->edit();
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Ana Maria"));

        // setSql closes the query, and posts the pending edit before it does.
        q->setSql(QStringLiteral("SELECT ID, TX_NOME FROM ITENS WHERE ID > 2 ORDER BY ID"));
        QVERIFY(!q->active());
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Ana Maria"));  // posted first
        q->open();
        QCOMPARE(q->recordCount(), 3);
        Field *name = q->fieldByName(QStringLiteral("TX_NOME"));
        QCOMPARE(name->displayLabel(), QStringLiteral("Nome"));
        QVERIFY(name->required());
        QCOMPARE(q->findField(QStringLiteral("NR_QTD")), nullptr);  // undeclared column of the old text
        // Only the new text's two columns exist, in the new text's order; the declared TX_NOME
        // keeps its label and required flag.
        QCOMPARE(q->fields().size(), 2);
        QCOMPARE(q->fields().at(0)->fieldName(), QStringLiteral("ID"));
    }

    void newSqlTextTakesTheNewColumns()
    {
        // A field the code never declared follows each text's column: size, type, writability.
        auto q = m_db->query(QStringLiteral("SELECT I.TX_NOME AS X, G.TX_GRUPO FROM ITENS I JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO"));
        q->open();
        // X is a text column here, and its size of 10 comes from the column metadata.
        QCOMPARE(q->fieldByName(QStringLiteral("X"))->size(), 10);
        q->setSql(QStringLiteral("SELECT G.TX_GRUPO, G.ID_GRUPO AS X FROM GRUPOS G"));
        q->open();
        Field *x = q->fieldByName(QStringLiteral("X"));
        // Under the new text the undeclared X is built again as an integer with size 0, not kept
        // from the first open.
        QCOMPARE(x->dataType(), FieldType::Integer);
        QCOMPARE(x->size(), 0);
        QVERIFY(!q->fieldByName(QStringLiteral("TX_GRUPO"))->readOnly());  // joined before, own table now
        // The table written to follows the new text, whose columns all come from GRUPOS.
        QCOMPARE(q->updateTable(), QStringLiteral("GRUPOS"));
    }

    void joinedColumnsAreReadOnlyAndDuplicatesSuffixed()
    {
        auto q = m_db->query(QStringLiteral(
            "SELECT I.*, G.* FROM ITENS I LEFT JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO ORDER BY I.ID"));
        q->open();
        // ITENS, the table behind I.*, is the table written to; columns from the joined table are
        // read-only.
        QCOMPARE(q->updateTable(), QStringLiteral("ITENS"));
        QVERIFY(q->findField(QStringLiteral("ID_GRUPO")));
        // A second column with an existing name gets the suffix _1 and keeps its source table in
        // originRelation.
        Field *linked = q->fieldByName(QStringLiteral("ID_GRUPO_1"));
        QCOMPARE(linked->originRelation(), QStringLiteral("GRUPOS"));
        QCOMPARE(linked->asInteger(), 10);
        QVERIFY(linked->readOnly());
        QVERIFY(q->fieldByName(QStringLiteral("TX_GRUPO"))->readOnly());

        q->edit();
        // Assigning to a read-only field throws at once during edit, instead of being dropped
        // later at post.
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->fieldByName(QStringLiteral("TX_GRUPO"))->setAsString(QStringLiteral("X")));
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Ana Paula"));
        q->fieldByName(QStringLiteral("ID_GRUPO"))->setAsInteger(20);
        // Post writes only to ITENS; the joined table's row keeps its name, as the last check
        // shows.
        q->post();
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Ana Paula"));
        QCOMPARE(m_db->itemValue(1, QStringLiteral("ID_GRUPO")).toInt(), 20);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT TX_GRUPO FROM GRUPOS WHERE ID_GRUPO = 10")).toString(),
                 QStringLiteral("Ferragens"));
    }

    void insertWritesOnlyAssignedColumns()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->append();
        q->fieldByName(QStringLiteral("ID"))->setAsInteger(9);
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Novo"));
        // Only ID and TX_NOME were assigned, so the INSERT names only those two columns.
        q->post();
        // TP_SIT was not assigned: the column default applies, and the row shows it.
        QCOMPARE(m_db->itemValue(9, QStringLiteral("TP_SIT")).toString(), QStringLiteral("A"));
        // After post the row is read back, so the column default shows in the list as well.
        QCOMPARE(q->fieldByName(QStringLiteral("TP_SIT"))->asString(), QStringLiteral("A"));
        QCOMPARE(q->recordCount(), 6);
        // The appended row stays last in the list, at recNo 6.
        QCOMPARE(q->recNo(), 6);
        QCOMPARE(id(*q), 9);

        // Assigned null is written as null.
        q->append();
        q->fieldByName(QStringLiteral("ID"))->setAsInteger(10);
        // clear counts as an assignment of null, so TP_SIT is written and the default is not
        // applied.
        q->fieldByName(QStringLiteral("TP_SIT"))->clear();
        q->post();
        // An invalid QVariant from itemValue stands for a null column.
        QVERIFY(!m_db->itemValue(10, QStringLiteral("TP_SIT")).isValid());
    }

    void insertGoesBeforeTheCurrentRow()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->setRecNo(2);
        // insert places the new row at the current position and pushes the old row 2 down one
        // place.
        q->insert();
        QCOMPARE(q->recNo(), 2);
        q->fieldByName(QStringLiteral("ID"))->setAsInteger(7);
        q->post();
        QCOMPARE(q->recNo(), 2);
        q->next();
        // The list is not sorted again after post: ID 7 stays at position 2, ahead of the row that
        // was there.
        QCOMPARE(id(*q), 2);
    }

    void updateWritesOnlyChangedColumns()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->edit();
        // Another user changes two columns meanwhile.
        m_db->exec(QStringLiteral("UPDATE ITENS SET NR_QTD = 99, TX_NOME = 'Outro' WHERE ID = 1"));
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Ana"));  // assigned, unchanged
        q->fieldByName(QStringLiteral("ID_GRUPO"))->setAsInteger(20);
        // The UPDATE carries only ID_GRUPO: TX_NOME was assigned the value it already had, so it
        // counts as unchanged, and neither the other user's name nor quantity is written over.
        q->post();
        QCOMPARE(m_db->itemValue(1, QStringLiteral("ID_GRUPO")).toInt(), 20);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("NR_QTD")).toDouble(), 99.0);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Outro"));
    }

    void updateFindsTheRowByItsOldKey()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->setRecNo(2);
        q->edit();
        // The key itself changes: the UPDATE finds the row by the key as read, 2, and writes 20.
        q->fieldByName(QStringLiteral("ID"))->setAsInteger(20);
        q->post();
        QVERIFY(!m_db->itemValue(2, QStringLiteral("ID")).isValid());
        QCOMPARE(m_db->itemValue(20, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Bruno"));
    }

    // Another workstation writes to the row this list is editing: what it wrote is never
    // written over. Columns this list writes, and the columns it watches, must still hold
    // what it read; others may change freely.
    void writeAfterAnotherStationsWrite_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // refused: the post must throw RowChanged and write nothing.
        QTest::addColumn<bool>("refused");
        // gone: the other write deleted the row rather than changing it.
        QTest::addColumn<bool>("gone");
        const QString nome = QStringLiteral("TX_NOME"), grupo = QStringLiteral("ID_GRUPO");
        QTest::newRow("the column it writes") << QStringLiteral("UPDATE ITENS SET TX_NOME = 'Outro' WHERE ID = 1") << nome
                                              << QVariant(QStringLiteral("Ana Luiza")) << true << false;
        // TP_SIT is watched, so a change to it elsewhere refuses a post that writes only ID_GRUPO.
        QTest::newRow("a watched column") << QStringLiteral("UPDATE ITENS SET TP_SIT = 'P' WHERE ID = 1") << grupo << QVariant(20)
                                          << true << false;
        // NR_QTD is neither written nor watched, so a change to it elsewhere lets the post go
        // through.
        QTest::newRow("another column") << QStringLiteral("UPDATE ITENS SET NR_QTD = 99 WHERE ID = 1") << grupo << QVariant(20)
                                        << false << false;
        // Money is kept to the ten-thousandth: a change of less than a cent is a change.
        QTest::newRow("money less than a cent") << QStringLiteral("UPDATE ITENS SET VL_PRECO = 2.504 WHERE ID = 1")
                                                << QStringLiteral("VL_PRECO") << QVariant(5.0) << true << false;
        // A difference of one ten-thousandth is still seen as a change.
        QTest::newRow("money a ten-thousandth") << QStringLiteral("UPDATE ITENS SET VL_PRECO = 2.4999 WHERE ID = 1")
                                                << QStringLiteral("VL_PRECO") << QVariant(5.0) << true << false;
        QTest::newRow("the row deleted") << QStringLiteral("DELETE FROM ITENS WHERE ID = 1") << nome
                                         << QVariant(QStringLiteral("Ana Luiza")) << true << true;
        // What reading rounds off is no change: money kept as a double, a float, a time
        // finer than a millisecond, a text with trailing blanks.
        QTest::newRow("money read rounded") << QStringLiteral("UPDATE ITENS SET VL_PRECO = 0.1 + 0.2 WHERE ID = 1")
                                            << QStringLiteral("VL_PRECO") << QVariant(5.0) << false << false;
        QTest::newRow("float") << QStringLiteral("UPDATE ITENS SET NR_QTD = 1.0 / 3 WHERE ID = 1") << QStringLiteral("NR_QTD")
                               << QVariant(2.0) << false << false;
        QTest::newRow("time finer than a millisecond")
            << QStringLiteral("UPDATE ITENS SET DT_DATA = CAST('2026-03-05 10:11:12.3456' AS TIMESTAMP) WHERE ID = 1")
            << QStringLiteral("DT_DATA") << QVariant(QDateTime(QDate(2026, 4, 1), QTime(8, 0), Qt::UTC)) << false << false;
        QTest::newRow("trailing blanks") << QStringLiteral("UPDATE ITENS SET TX_NOME = 'Ana   ' WHERE ID = 1") << nome
                                         << QVariant(QStringLiteral("Ana Maria")) << false << false;
    }

    void writeAfterAnotherStationsWrite()
    {
        QFETCH(QString, elsewhere);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, refused);
        QFETCH(bool, gone);
        // A value rounded off on reading is read before the edit, as a screen reads it.
        if (!refused)
            m_db->exec(elsewhere);
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        // Given in lower case, the watched column still matches TP_SIT.
        q->setWatchedColumns({QStringLiteral("tp_sit")});
        q->open();
        q->edit();
        // setValue converts the QVariant to the field's type, so a double, a date-time and a
        // string all go through one path.
        q->fieldByName(column)->setValue(value);
        if (refused)
            m_db->exec(elsewhere);
        // before holds the value after the other station's write; it shows that a refused post
        // left the column untouched.
        const QVariant before = m_db->itemValue(1, column);
        if (!refused) {
            q->post();
            // Compared as text so that one check serves doubles, date-times and strings.
            QCOMPARE(m_db->itemValue(1, column).toString(), value.toString());
            return;
        }
        try {
            q->post();
            QFAIL("the post went through");
        } catch (const RowChanged &e) {
            QCOMPARE(e.gone(), gone);
            QVERIFY(e.message().contains(gone ? QStringLiteral("apagado em outra estação") : QStringLiteral("alterado em outra estação")));
        }
        // Nothing written; the list shows what the database holds, out of the edit.
        QCOMPARE(m_db->itemValue(1, column), before);
        // After the refusal the edit is dropped and the dataset is back in Browse.
        QCOMPARE(q->state(), DataSetState::Browse);
        if (gone) {
            // The deleted row is taken out of the list, and the cursor moves on to the next row,
            // ID 2.
            QCOMPARE(q->recordCount(), 4);
            QCOMPARE(id(*q), 2);
        } else {
            QCOMPARE(id(*q), 1);
            // The row is read again, so both TX_NOME and the watched TP_SIT show what the database
            // holds now.
            QCOMPARE(q->fieldByName(QStringLiteral("TX_NOME"))->value(), m_db->itemValue(1, QStringLiteral("TX_NOME")));
            QCOMPARE(q->fieldByName(QStringLiteral("TP_SIT"))->value(), m_db->itemValue(1, QStringLiteral("TP_SIT")));
        }
    }

    void deleteOfARowDeletedElsewhere()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->next();
        // Rows 2 and 3 are deleted elsewhere while the cursor is on row 2.
        m_db->exec(QStringLiteral("DELETE FROM ITENS WHERE ID IN (2, 3)"));
        QVERIFY_THROWS_EXCEPTION(RowChanged, q->remove());
        // A count of 3 means row 3, also gone, left the list as well, so the list was read again
        // and not just stripped of row 2.
        QCOMPARE(q->recordCount(), 3);
        QCOMPARE(id(*q), 4);
    }

    // A write that waits for another workstation's, which then commits its change or delete
    // of the row: told as the same, never as a failure of the database.
    void writeThatWaitedForAnotherStation_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("gone");
        QTest::newRow("changed") << QStringLiteral("UPDATE ITENS SET TX_NOME = 'Outro' WHERE ID = 1") << false;
        QTest::newRow("deleted") << QStringLiteral("DELETE FROM ITENS WHERE ID = 1") << true;
    }

    void writeThatWaitedForAnotherStation()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, gone);
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->edit();
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Ana Luiza"));
        // A second connection stands for the other workstation; its write stays uncommitted, so
        // this connection's UPDATE on row 1 has to wait for it.
        const std::unique_ptr<db::Connection> other = m_db->otherConnection();
        db::Transaction theirs(*other);
        theirs.start();
        db::Statement::exec(*other, elsewhere, {}, &theirs);
        // The database's errors reach no handler here: one that did would fail the test.
        bool handled = false;
        // The handler only sets a flag: had the conflict reached the database error handler,
        // handled would be true.
        m_db->connection.onError = [&](const db::Error &, bool &) { handled = true; };
        // Commits after 300 ms on another thread, while the post below is blocked waiting for the
        // row.
        testsupport::TestThread committer([&] {
            QThread::msleep(300);
            theirs.commit();
        });
        // The post runs inside this unit on the test connection, and the unit is rolled back at
        // the end.
        ds::UnitOfWork unit(m_db->connection);
        bool refused = false;
        try {
            q->post();
        } catch (const RowChanged &e) {
            refused = true;
            QCOMPARE(e.gone(), gone);
        }
        // Joined before the rollback, so the other transaction has finished before this one is
        // undone.
        committer.join();
        unit.rollback();
        QVERIFY(refused);
        QVERIFY(!handled);
    }

    void textDeclaredShorterThanItsColumn()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        // Declared with size 3, the field cuts the longer text of the column to three characters.
        q->declareField(QStringLiteral("TX_NOME"), FieldType::String, 3);
        q->open();
        q->next();
        QCOMPARE(q->fieldByName(QStringLiteral("TX_NOME"))->asString(), QStringLiteral("Bru"));
    }

    void keyOfAnAliasedColumn()
    {
        // The key column is read under the alias CODIGO; update and delete must still find the row
        // by ID.
        auto q = m_db->query(QStringLiteral("SELECT ID AS CODIGO, TX_NOME FROM ITENS ORDER BY ID"));
        q->open();
        q->setRecNo(3);
        q->edit();
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Carlota"));
        q->post();
        QCOMPARE(m_db->itemValue(3, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Carlota"));
        q->remove();
        QCOMPARE(m_db->itemCount(), 4);
        QVERIFY(!m_db->itemValue(3, QStringLiteral("ID")).isValid());
    }

    void deleteRemovesTheRowByKey()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->setRecNo(2);
        // After the delete the cursor moves to the following row, ID 3.
        q->remove();
        QCOMPARE(m_db->itemCount(), 4);
        QVERIFY(!m_db->itemValue(2, QStringLiteral("ID")).isValid());
        QCOMPARE(q->recordCount(), 4);
        QCOMPARE(id(*q), 3);
        q->last();
        q->remove();
        QCOMPARE(id(*q), 4);  // the last row gone: the new last one
    }

    void editOnAnEmptyDatasetInserts()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS WHERE ID < 0"));
        q->open();
        // edit on an empty dataset becomes an insert instead of failing.
        q->edit();
        QCOMPARE(q->state(), DataSetState::Insert);
        q->fieldByName(QStringLiteral("ID"))->setAsInteger(50);
        q->post();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(m_db->itemCount(), 6);
    }

    void leavingARowPostsOrCancels()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->edit();
        q->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Aninha"));
        // Moving away from the row posts the edit implicitly.
        q->next();
        QCOMPARE(q->state(), DataSetState::Browse);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Aninha"));

        q->append();  // nothing typed: leaving drops it
        q->first();
        QCOMPARE(q->recordCount(), 5);
        QCOMPARE(m_db->itemCount(), 5);
    }

    void readOnlyQueryRefusesEdits()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->setReadOnlyQuery(true);
        q->open();
        QVERIFY(!q->canModify());
        // All three ways into editing throw and leave the state at Browse.
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->edit());
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->append());
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->remove());
        QCOMPARE(q->state(), DataSetState::Browse);
        QCOMPARE(m_db->itemCount(), 5);
    }

    void expressionOnlyQueryCannotBeEdited()
    {
        auto q = m_db->query(QStringLiteral("SELECT COUNT(*) AS N FROM ITENS"));
        q->open();
        QCOMPARE(q->fieldByName(QStringLiteral("N"))->asInteger(), 5);
        // An aggregate has no source column, so the field is read-only and the query cannot enter
        // edit.
        QVERIFY(q->fieldByName(QStringLiteral("N"))->readOnly());
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->edit());
    }

    void thousandsOfRows()
    {
        // Adds 12000 rows with IDs 100 to 12099, for 12005 rows in all.
        m_db->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN "
                                  "WHILE (I < 12100) DO BEGIN INSERT INTO ITENS (ID, TX_NOME) VALUES (:I, 'Lote'); "
                                  "I = I + 1; END END"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        QCOMPARE(q->recordCount(), 12005);
        q->last();
        QCOMPARE(id(*q), 12099);
        QVERIFY(q->locate(QStringLiteral("ID"), 6000));
        // ID 6000 comes after the 5 fixture rows and is the 5901st row of the block (6000 - 100 +
        // 1), so its recNo is 5 + 5901 = 5906.
        QCOMPARE(q->recNo(), 5906);
    }

    void commitAndRefreshLeavesEditingQueriesAlone()
    {
        auto browsing = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        auto editing = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        browsing->open();
        browsing->setRecNo(4);
        editing->open();
        editing->edit();
        editing->fieldByName(QStringLiteral("TX_NOME"))->setAsString(QStringLiteral("Pendente"));
        auto closed = m_db->query(QStringLiteral("SELECT * FROM ITENS"));

        m_db->addItem(0, QStringLiteral("Zero"), 0, 0, QDate(2026, 1, 1), 10);
        // commitAndRefresh reads the browsing query again, which now counts 6 rows and keeps ID 4
        // current; the query in Edit keeps its pending change and old rows, and the closed one
        // stays closed.
        commitAndRefresh(&m_db->connection);

        QCOMPARE(browsing->recordCount(), 6);
        QCOMPARE(id(*browsing), 4);
        QCOMPARE(editing->state(), DataSetState::Edit);
        QCOMPARE(editing->recordCount(), 5);
        QCOMPARE(editing->fieldByName(QStringLiteral("TX_NOME"))->asString(), QStringLiteral("Pendente"));
        QVERIFY(!closed->active());
        // The pending edit was neither posted nor discarded, so row 1 still holds its stored name.
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Ana"));
    }

    void filterOverQueryRows()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->open();
        q->setFilter(QStringLiteral("TX_NOME = 'Bruno'"));
        QCOMPARE(q->recordCount(), 5);  // set but not on
        q->setFiltered(true);
        QCOMPARE(q->recordCount(), 2);
        // Turning the filter on moves the cursor to the first row it lets through.
        QCOMPARE(id(*q), 2);
        q->next();
        QCOMPARE(id(*q), 5);
        q->next();
        QVERIFY(q->eof());
        QVERIFY(!q->locate(QStringLiteral("ID"), 3));  // hidden rows are not found
        // A new filter applies at once while filtering is on; the date text is read as
        // day/month/year, since row 3, dated 7 March 2026, comes first.
        q->setFilter(QStringLiteral("DT_DATA >= '07/03/2026' AND ID_GRUPO IS NOT NULL"));
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(id(*q), 3);
        // refresh keeps the filter applied to the rows read again.
        q->refresh();
        QCOMPARE(q->recordCount(), 2);
        q->setFiltered(false);
        QCOMPARE(q->recordCount(), 5);
    }
};

PLIMO_TEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
