// The in-memory table: the dataset interface without a database, and the in-memory filter
// over its rows.
#include "core/Money.h"
#include "dataset/MemTable.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace ds;
using core::Money;

// Tests MemTable through the Dataset interface: navigation and editing, required and calculated
// fields, text filters, index order, and keyed searches over many rows.
class TestMemTable : public QObject {
    Q_OBJECT
private:
    // Builds the shared four-row fixture. TX_NOME holds at most 5 characters, row 3 has a null
    // VL_TOTAL, row 4 has a null DT_MOVIMENTO, and row 2 has a 09:30 time that the date-range
    // filter relies on.
    std::unique_ptr<MemTable> table()
    {
        auto t = std::make_unique<MemTable>();
        t->setObjectName(QStringLiteral("memTeste"));
        t->addField(QStringLiteral("ID"), FieldType::Integer);
        t->addField(QStringLiteral("TX_NOME"), FieldType::String, 5);
        t->addField(QStringLiteral("VL_TOTAL"), FieldType::Money);
        t->addField(QStringLiteral("DT_MOVIMENTO"), FieldType::DateTime);
        t->open();
        t->appendRecord({1, QStringLiteral("Ana"), 10.5, QDate(2026, 3, 5)});
        t->appendRecord({2, QStringLiteral("Bruno"), 100, QDateTime(QDate(2026, 3, 6), QTime(9, 30))});
        t->appendRecord({3, QStringLiteral("bia"), QVariant(), QDate(2026, 3, 7)});
        t->appendRecord({4, QStringLiteral("Carla"), 0.25, QVariant()});
        return t;
    }
    // Walks from first() to eof() and collects every visible ID, so the result follows the active
    // filter and index order; it leaves the cursor at eof.
    static QList<int> ids(Dataset &d)
    {
        QList<int> list;
        d.first();
        while (!d.eof()) {
            list << d[QStringLiteral("ID")].asInteger();
            d.next();
        }
        return list;
    }

private slots:
    void sameInterfaceAsAQuery()
    {
        auto t = table();
        QCOMPARE(t->recordCount(), 4);
        QCOMPARE(ids(*t), (QList<int>{1, 2, 3, 4}));
        t->first();
        // The test expects 10.5 to equal the scaled value 105000, which means Money keeps four
        // implied decimals (10.5 × 10000).
        QCOMPARE((*t)[QStringLiteral("VL_TOTAL")].asMoney(), Money::fromScaled(105000));
        QCOMPARE((*t)[QStringLiteral("DT_MOVIMENTO")].asString(), QStringLiteral("05/03/2026"));

        t->edit();
        (*t)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Ana Maria"));
        t->post();
        // "Ana Maria" has 9 characters, and the 5-character size of TX_NOME cuts it to "Ana M" on
        // assignment.
        QCOMPARE((*t)[QStringLiteral("TX_NOME")].asString(), QStringLiteral("Ana M"));

        QVERIFY(t->locate(QStringLiteral("TX_NOME"), QStringLiteral("BIA"), LocateOption::CaseInsensitive));
        // recNo is 1-based, so "bia", the third appended row, is 3.
        QCOMPARE(t->recNo(), 3);
        const Bookmark mark = t->bookmark();
        t->remove();
        QCOMPARE(t->recordCount(), 3);
        // After remove the cursor lands on the row that followed the removed one, and the removed
        // row's bookmark becomes invalid.
        QCOMPARE((*t)[QStringLiteral("ID")].asInteger(), 4);
        QVERIFY(!t->bookmarkValid(mark));

        // insert places the new row at the cursor, before ID 4; the fields not set stay null.
        t->insert();
        (*t)[QStringLiteral("ID")].setAsInteger(9);
        t->post();
        QCOMPARE(ids(*t), (QList<int>{1, 2, 9, 4}));

        t->setRecNo(2);
        const Bookmark second = t->bookmark();
        t->refresh();  // nothing to read again: rows, position and bookmarks stay
        QCOMPARE(t->recNo(), 2);
        QCOMPARE(t->recordCount(), 4);
        t->last();
        // Jumps back from the last row to the row marked before refresh, which shows the bookmark
        // survived it.
        t->gotoBookmark(second);
        QCOMPARE((*t)[QStringLiteral("ID")].asInteger(), 2);

        // Clears the rows but keeps the table open and its four field definitions.
        t->emptyTable();
        QVERIFY(t->active());
        QVERIFY(t->isEmpty());
        QCOMPARE(t->fields().size(), 4);
        // Gives only two of four values; the missing trailing fields become null.
        t->appendRecord({5, QStringLiteral("Eva")});
        QCOMPARE(t->recordCount(), 1);
        QVERIFY((*t)[QStringLiteral("VL_TOTAL")].isNull());
        t->close();
        // Reopening does not bring the rows back; only fields can be defined while the table is
        // closed, so addField on an open table throws.
        t->open();
        QVERIFY(t->isEmpty());
        QVERIFY_THROWS_EXCEPTION(ds::Error, t->addField(QStringLiteral("NOVO"), FieldType::Integer));
    }

    void requiredAndCalculated()
    {
        MemTable t;
        t.addField(QStringLiteral("NR_QTD"), FieldType::Float).setRequired();
        t.addCalculatedField(QStringLiteral("NR_DOBRO"), FieldType::Float);
        t.onCalcFields = [](Dataset &d) {
            d[QStringLiteral("NR_DOBRO")].setAsFloat(d[QStringLiteral("NR_QTD")].asFloat() * 2);
        };
        t.open();
        t.append();
        // A required field left null makes post throw, and the row stays in Insert state so it can
        // still be completed.
        QVERIFY_THROWS_EXCEPTION(ds::Error, t.post());
        QCOMPARE(t.state(), DataSetState::Insert);
        // The comma is read as the decimal separator, so "1,5" is 1.5. onCalcFields already gives
        // 3.0 before post.
        t[QStringLiteral("NR_QTD")].setAsString(QStringLiteral("1,5"));
        QCOMPARE(t[QStringLiteral("NR_DOBRO")].asFloat(), 3.0);
        t.post();
        QCOMPARE(t[QStringLiteral("NR_DOBRO")].asFloat(), 3.0);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QList<int>>("ids");

        // 10.5 and 100 pass, 0.25 fails, and the null in row 3 is not matched by a comparison.
        QTest::newRow("number") << "VL_TOTAL >= 10" << false << QList<int>{1, 2};
        QTest::newRow("text") << "TX_NOME = 'bia'" << false << QList<int>{3};
        QTest::newRow("text case-insensitive") << "TX_NOME = 'BIA'" << true << QList<int>{3};
        // LIKE here matches case-sensitively, so "bia" is left out and only "Bruno" starts with
        // 'B'.
        QTest::newRow("like") << "TX_NOME LIKE 'B%'" << false << QList<int>{2};
        QTest::newRow("date") << "DT_MOVIMENTO = '05/03/2026'" << false << QList<int>{1};
        // Row 2 at 06/03 09:30 falls in [06/03, 07/03) and row 3 at exactly 07/03 does not, so the
        // comparison keeps the time part.
        QTest::newRow("date range") << "DT_MOVIMENTO >= '06/03/2026' AND DT_MOVIMENTO < '07/03/2026'" << false
                                    << QList<int>{2};
        QTest::newRow("null") << "VL_TOTAL IS NULL OR DT_MOVIMENTO IS NULL" << false << QList<int>{3, 4};
        // A condition with no field keeps all four rows.
        QTest::newRow("always") << "1=1" << false << QList<int>{1, 2, 3, 4};
        QTest::newRow("none") << "ID > 10" << false << QList<int>{};
    }

    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(QList<int>, ids);
        auto t = table();
        t->setFilterCaseInsensitive(caseInsensitive);
        t->setFilter(filter);
        t->setFiltered(true);
        QCOMPARE(t->recordCount(), ids.size());
        QCOMPARE(t->isEmpty(), ids.isEmpty());
        QCOMPARE(TestMemTable::ids(*t), ids);
        if (!ids.isEmpty()) {
            // Inside a filtered view recNo counts only visible rows, so the last visible row's
            // recNo equals the filtered count.
            t->last();
            QCOMPARE((*t)[QStringLiteral("ID")].asInteger(), ids.last());
            QCOMPARE(t->recNo(), ids.size());
        }
        // Turning the filter off brings back all four rows without reloading.
        t->setFiltered(false);
        QCOMPARE(t->recordCount(), 4);
    }

    void filterInForce()
    {
        auto t = table();
        t->setFilter(QStringLiteral("VL_TOTAL > 1"));
        t->setFiltered(true);
        t->onFilterRecord = [](Dataset &d) { return d[QStringLiteral("ID")].asInteger() != 1; };
        t->setFiltered(false);
        // The text keeps IDs 1 and 2 (10.5 and 100 exceed 1; 0.25 and null do not), and the
        // handler then drops ID 1.
        t->setFiltered(true);  // both the text and the handler hold
        QCOMPARE(ids(*t), QList<int>{2});

        t->onFilterRecord = nullptr;
        // Changing the text while filtered applies it at once.
        t->setFilter(QStringLiteral("ID >= 2"));
        QCOMPARE(ids(*t), (QList<int>{2, 3, 4}));
        // locate searches only visible rows, so ID 1 is not found.
        QVERIFY(!t->locate(QStringLiteral("ID"), 1));
        // An unknown field makes setFilter throw, and the text and visible rows stay as they were.
        QVERIFY_THROWS_EXCEPTION(ds::Error, t->setFilter(QStringLiteral("NAO_EXISTE = 1")));
        QCOMPARE(t->filter(), QStringLiteral("ID >= 2"));
        QCOMPARE(t->recordCount(), 3);

        // A value the filter cannot compare leaves the filter as it was.
        QVERIFY_THROWS_EXCEPTION(std::exception, t->setFilter(QStringLiteral("DT_MOVIMENTO = 'abc'")));
        QCOMPARE(t->filter(), QStringLiteral("ID >= 2"));
        QCOMPARE(ids(*t), (QList<int>{2, 3, 4}));
    }

    void keptInOrder()
    {
        auto t = table();
        t->appendRecord({5, QStringLiteral("Ana"), 100, QVariant()});
        // Descending VL_TOTAL gives 100, 100, 10.5, 0.25, null. The two 100s are ordered by
        // TX_NOME, "Ana" (5) before "Bruno" (2).
        t->setIndexFieldNames(QStringLiteral("VL_TOTAL DESC;TX_NOME"));
        // Nulls last when descending; equal keys keep the order they were written in.
        QCOMPARE(ids(*t), (QList<int>{5, 2, 1, 4, 3}));
        // Row 6 ties row 5 on both keys, so it goes right after row 5. The cursor follows the new
        // row to recNo 2.
        t->appendRecord({6, QStringLiteral("Ana"), 100, QVariant()});
        QCOMPARE((*t)[QStringLiteral("ID")].asInteger(), 6);
        QCOMPARE(t->recNo(), 2);
        QCOMPARE(ids(*t), (QList<int>{5, 6, 2, 1, 4, 3}));
        // A changed key moves its row.
        QVERIFY(t->locate(QStringLiteral("ID"), 3));
        t->edit();
        (*t)[QStringLiteral("VL_TOTAL")].setValue(1000);
        t->post();
        QCOMPARE(t->recNo(), 1);
        t->setIndexFieldNames(QStringLiteral("ID"));
        QCOMPARE(ids(*t), (QList<int>{1, 2, 3, 4, 5, 6}));
        // An empty string clears the index and keeps written order. An unknown field or an unknown
        // direction word throws.
        t->setIndexFieldNames(QString());
        QVERIFY_THROWS_EXCEPTION(ds::Error, t->setIndexFieldNames(QStringLiteral("NADA")));
        QVERIFY_THROWS_EXCEPTION(ds::Error, t->setIndexFieldNames(QStringLiteral("ID DESCENDENTE")));
    }

    void exactSearchesFollowTheRowsWritten()
    {
        // Filled as the reports fill theirs: find the row of a key, add to it or append it.
        MemTable t;
        t.addField(QStringLiteral("ID_PRODUTO"), FieldType::Integer);
        t.addField(QStringLiteral("CD_LOTE"), FieldType::String, 10);
        t.addField(QStringLiteral("NR_QUANTIDADE"), FieldType::Float);
        t.open();
        // 7 and 500 share no factor, so the product repeats every 500 steps and the lot every 3.
        // Each (product, lot) pair repeats every 1500 steps, giving 1500 rows with quantity 2
        // each.
        for (int i = 0; i < 3000; ++i) {
            const int product = (i * 7) % 500;
            const QString lot = QStringLiteral("L%1").arg(i % 3);
            if (t.locate(QStringLiteral("ID_PRODUTO;CD_LOTE"), {product, lot})) {
                t.edit();
                t[QStringLiteral("NR_QUANTIDADE")].setValue(t[QStringLiteral("NR_QUANTIDADE")].asFloat() + 1);
                t.post();
            } else {
                t.appendRecord({product, lot, 1});
            }
        }
        QCOMPARE(t.recordCount(), 1500);
        // Product 7 needs i ≡ 1 mod 500 and L1 needs i ≡ 1 mod 3, so i = 1 and 1501 both add to
        // it.
        QVERIFY(t.locate(QStringLiteral("ID_PRODUTO;CD_LOTE"), {7, QStringLiteral("L1")}));
        QCOMPARE(t[QStringLiteral("NR_QUANTIDADE")].asFloat(), 2.0);
        // Product 14 with L2 comes from i = 2 and 1502. The edit that follows still acts on the
        // (7, L1) row, so lookup leaves the cursor where it was.
        QCOMPARE(t.lookup(QStringLiteral("ID_PRODUTO;CD_LOTE"), {14, QStringLiteral("L2")}, QStringLiteral("NR_QUANTIDADE")), QVariant(2.0));
        // A key changed in place is found under its new value only.
        t.edit();
        t[QStringLiteral("CD_LOTE")].setValue(QStringLiteral("X"));
        t.post();
        QVERIFY(!t.locate(QStringLiteral("ID_PRODUTO;CD_LOTE"), {7, QStringLiteral("L1")}));
        QVERIFY(t.locate(QStringLiteral("ID_PRODUTO;CD_LOTE"), {7, QStringLiteral("X")}));
        QCOMPARE(t.recNo(), t.lookup(QStringLiteral("ID_PRODUTO;CD_LOTE"), {7, QStringLiteral("X")}, QStringLiteral("ID_PRODUTO")).toInt() == 7 ? t.recNo() : -1);
        // Removing a row, then searching: positions are right again.
        t.first();
        // Removes the (0, L0) row from i = 0. The later searches check that the keyed search still
        // finds the edited row at its shifted position.
        t.remove();
        QVERIFY(t.locate(QStringLiteral("ID_PRODUTO;CD_LOTE"), {7, QStringLiteral("X")}));
        QCOMPARE(t[QStringLiteral("CD_LOTE")].asString(), QStringLiteral("X"));
        // Products are always below 500, so 501 is never found.
        QVERIFY(!t.locate(QStringLiteral("ID_PRODUTO"), 501));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
