/*
 * Tests change marks. readChangeMark, read inside a read-only snapshot, gives each watched table
 * (and optionally each named column) a count of committed writer transactions. That count moves
 * only when a committed transaction really changes those rows or columns. compactChangeMark folds
 * a table's mark rows into one without changing the sum. Shop seeds a database and opens three
 * connections on it, and write() plays each case from the writer connection. Further tests cover a
 * snapshot that keeps its mark, compaction beside live writers, writers that never wait on each
 * other, readings that cannot be known, and an older database that gains marks by running the
 * schema file.
 */
#include "db/ChangeMarks.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "dataset/ScriptRunner.h"
#include "support/TestDatabase.h"
#include "Version.h"

#include <QtTest>

using db::ChangeMark;
using db::Statement;
using db::Transaction;

namespace {

const QString kProdutos = QStringLiteral("DWQ_PRODUTOS");
const QString kLinhas = QStringLiteral("DWQ_INVENTARIO_PRODUTOS");
// Only used in notKnown, as a second watched table next to the products.
const QString kUnidades = QStringLiteral("DWQ_UNIDADES");

void open(db::Connection &c, const QString &path)
{
    c.setDatabaseName(path);
    c.connect();
}

// The mark as a list reading would take it: in a snapshot of its own, read only.
ChangeMark markNow(db::Connection &c, const QStringList &tables)
{
    // Concurrency isolation gives the reading a fixed snapshot. The false means no wait, so a lock
    // conflict fails instead of blocking. Read-only access means the reading writes nothing
    // itself.
    Transaction snapshot(c, Transaction::Isolation::Concurrency, false, Transaction::Access::ReadOnly);
    snapshot.start();
    // The mark is read through the transaction, not the connection, so it reflects that snapshot.
    ChangeMark mark = db::readChangeMark(snapshot, tables);
    snapshot.commit();
    return mark;
}

// How many committed writers the mark says table had.
int writersOf(const ChangeMark &mark, const QString &table)
{
    // indexOf is an exact, case-sensitive match against the names the mark returned. A table the
    // mark did not list gives -1.
    const qsizetype i = mark.tables.indexOf(table);
    // writers runs parallel to tables, one count per entry.
    return i < 0 ? -1 : int(mark.writers.at(i));
}

int markRows(db::Connection &c, const QString &table)
{
    // Counts a table's rows in the mark table; after a compaction this is expected to be exactly
    // 1.
    return Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM PMQ_MARCAS WHERE TX_TABELA = :T"), {{"T", table}}).toInt();
}

// With no transaction given, each call commits by itself. TwoTransactions and AutoCommitStatements
// expect one writer per call because of this.
void insertProduct(db::Connection &c, int id, Transaction *t = nullptr)
{
    Statement::exec(c, QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (:I, :C, :D)"),
                    {{"I", id}, {"C", QStringLiteral("P%1").arg(id)}, {"D", QStringLiteral("Produto %1").arg(id)}}, t);
}

// Every line belongs to count 1, which seed creates; NR_CONTAGEM is always 1.
void insertLine(db::Connection &c, int id, int product, Transaction *t = nullptr)
{
    Statement::exec(c, QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM)"
                                      " VALUES (:I, 1, :P, 1)"),
                    {{"I", id}, {"P", product}}, t);
}

// What a case does to the database, from a second workstation.
enum class Writes {
    Insert,
    Update,
    Delete,
    // An update whose WHERE matches no row is expected to leave both counts unchanged.
    UpdateNothingMatched,
    TwoStatementsOneTransaction,
    TwoTablesOneTransaction,
    TwoTransactions,
    RolledBack,
    // The failing statement's first row is undone with the statement, so nothing the transaction
    // kept was written and both counts stay at 0.
    FailedAfterFirstRowThenCommitted,
    FailedAfterFirstRowThenWroteAgain,
    ThroughTrigger,
    AutoCommitStatements,
    // Compacts between two single-row commits; both must still be counted, for a total of 2.
    CompactionBetween,
};

// Products 1..3, a count (1) with lines 1..3 of them; all committed.
void seed(db::Connection &c)
{
    // All of the seed is one transaction, so it counts as one writer of each table:
    // compactionMovesNothing expects 11 after ten more products.
    Transaction t(c);
    t.start();
    for (int i = 1; i <= 3; ++i)
        insertProduct(c, i, &t);
    // Creates count 1, which every line refers to through ID_INVENTARIO.
    Statement::exec(c, QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO) VALUES (1)"), {}, &t);
    for (int i = 1; i <= 3; ++i)
        insertLine(c, i, i, &t);
    t.commit();
}

// A seeded database with three workstations on it.
struct Shop {
    testsupport::TestDatabase database;
    // The reader only takes readings. The writer seeds and plays the cases. other is a second
    // workstation, used for concurrent writes and compactions.
    db::Connection reader, writer, other;
    Shop()
    {
        // All three connect before seeding, and the seed goes through the writer.
        for (db::Connection *c : {&reader, &writer, &other})
            open(*c, database.path());
        seed(writer);
    }
};

} // namespace

Q_DECLARE_METATYPE(Writes)

class TestChangeMarks : public QObject {
    Q_OBJECT

private:
    // Plays one Writes case on connection c; the _data rows give the counts each case is expected
    // to move.
    void write(db::Connection &c, Writes writes)
    {
        switch (writes) {
        case Writes::Insert:
            insertProduct(c, 10);
            break;
        case Writes::Update:
            Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'outra' WHERE ID_PRODUTO = 2"));
            break;
        case Writes::Delete:
            // Product 3's lines go first in a separate auto-committed statement, so the lines and
            // the products each get one writer.
            Statement::exec(c, QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 3"));
            Statement::exec(c, QStringLiteral("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 3"));
            break;
        case Writes::UpdateNothingMatched:
            Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'x' WHERE ID_PRODUTO = 999"));
            break;
        case Writes::TwoStatementsOneTransaction: {
            Transaction t(c);
            t.start();
            insertProduct(c, 10, &t);
            insertProduct(c, 11, &t);
            // Updates every product inside the same transaction as the two inserts; it still
            // counts as a single writer.
            Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'y'"), {}, &t);
            t.commit();
            break;
        }
        case Writes::TwoTablesOneTransaction: {
            Transaction t(c);
            t.start();
            insertProduct(c, 10, &t);
            insertLine(c, 10, 10, &t);
            t.commit();
            break;
        }
        case Writes::TwoTransactions:
            // Two auto-committed inserts are two writer transactions.
            insertProduct(c, 10);
            insertProduct(c, 11);
            break;
        case Writes::RolledBack: {
            Transaction t(c);
            t.start();
            insertProduct(c, 10, &t);
            insertLine(c, 10, 10, &t);
            // Both writes are undone, so neither table's count may move.
            t.rollback();
            break;
        }
        case Writes::FailedAfterFirstRowThenCommitted:
        case Writes::FailedAfterFirstRowThenWroteAgain: {
            Transaction t(c);
            t.start();
            // Its first row goes in (the trigger marks it), its second clashes with product
            // 1: the statement is undone, mark row and all, and the transaction goes on.
            const db::QuietErrors quiet(c);
            bool failed = false;
            try {
                // The first SELECT yields ID 20 from product 1's row (20 + 1 * 0). The second
                // yields ID 1 from the one-row system table, and that row clashes with the
                // existing product 1.
                Statement::exec(c, QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO)"
                                                  " SELECT 20 + ID_PRODUTO * 0, 'novo' FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1"
                                                  " UNION ALL SELECT 1, 'repetido' FROM RDB$DATABASE"),
                                {}, &t);
            } catch (const db::Error &) {
                failed = true;
            }
            // A failing QVERIFY only returns from write(); the test checks currentTestFailed
            // afterwards to stop.
            QVERIFY(failed);
            // Only this case writes again after the failure, giving a count of 1 where the other
            // case gives 0.
            if (writes == Writes::FailedAfterFirstRowThenWroteAgain)
                insertProduct(c, 10, &t);
            t.commit();
            break;
        }
        case Writes::ThroughTrigger:
            // A product's new code reaches its count lines through the product's trigger.
            Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = 'Q1' WHERE ID_PRODUTO = 1"));
            break;
        case Writes::AutoCommitStatements:
            for (int i = 10; i < 15; ++i)
                insertProduct(c, i);
            break;
        case Writes::CompactionBetween:
            insertProduct(c, 10);
            // After compacting, product 10's writer must live on inside the single remaining row.
            QVERIFY(db::compactChangeMark(c, kProdutos));
            QCOMPARE(markRows(c, kProdutos), 1);
            insertProduct(c, 11);
            break;
        }
    }

private slots:
    void movesForCommittedWritersOnly_data()
    {
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<int>("products");  // committed writers of the products
        QTest::addColumn<int>("lines");     // and of the count lines

        QTest::newRow("insert") << Writes::Insert << 1 << 0;
        QTest::newRow("update") << Writes::Update << 1 << 0;
        // The two deletes commit separately, one per table, giving one writer of each.
        QTest::newRow("delete, two statements committed apart") << Writes::Delete << 1 << 1;
        QTest::newRow("an update of no row writes nothing") << Writes::UpdateNothingMatched << 0 << 0;
        QTest::newRow("several statements, one transaction") << Writes::TwoStatementsOneTransaction << 1 << 0;
        QTest::newRow("two tables, one transaction") << Writes::TwoTablesOneTransaction << 1 << 1;
        QTest::newRow("two transactions") << Writes::TwoTransactions << 2 << 0;
        QTest::newRow("rolled back") << Writes::RolledBack << 0 << 0;
        QTest::newRow("a statement failed after its first row") << Writes::FailedAfterFirstRowThenCommitted << 0 << 0;
        QTest::newRow("a statement failed after its first row, then a write") << Writes::FailedAfterFirstRowThenWroteAgain << 1 << 0;
        QTest::newRow("a trigger's write") << Writes::ThroughTrigger << 1 << 1;
        // Each auto-committed insert is its own writer.
        QTest::newRow("auto-commit statements") << Writes::AutoCommitStatements << 5 << 0;
        QTest::newRow("compaction between") << Writes::CompactionBetween << 2 << 0;
    }

    void movesForCommittedWritersOnly()
    {
        QFETCH(Writes, writes);
        QFETCH(int, products);
        QFETCH(int, lines);
        Shop shop;
        db::Connection &reader = shop.reader, &writer = shop.writer;

        const QStringList tables{kLinhas, kProdutos};
        const ChangeMark before = markNow(reader, tables);
        QVERIFY(before.known());
        QCOMPARE(before.tables, (QStringList{kLinhas, kProdutos}));
        // Two readings with no writes in between must be equal, so a reading itself never moves
        // the mark.
        QCOMPARE(before, markNow(reader, tables));

        write(writer, writes);
        // Stops here when a QVERIFY inside write() failed, because that check only left write().
        if (QTest::currentTestFailed())
            return;

        const ChangeMark after = markNow(reader, tables);
        QVERIFY(after.known());
        // Compares differences, not absolute counts, since the seed has already given each table
        // writers.
        QCOMPARE(writersOf(after, kProdutos) - writersOf(before, kProdutos), products);
        QCOMPARE(writersOf(after, kLinhas) - writersOf(before, kLinhas), lines);
        // The marks are equal exactly when neither count moved.
        QCOMPARE(after == before, products == 0 && lines == 0);
    }

    // Marks of what a list counts by: the rows of its tables and the columns it names. Two
    // readings as lists make them: the products by description, and a count's lines with
    // their products' codes and descriptions shown, in the order of the lines' own column.
    void columnMarks_data()
    {
        QTest::addColumn<QStringList>("writes");  // one transaction
        QTest::addColumn<bool>("rollBack");
        QTest::addColumn<bool>("productsMove");
        QTest::addColumn<bool>("linesMove");

        const QString location = QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_LOCALIZACAO = 'X' WHERE ID_PRODUTO = 2");
        const QString description = QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'outra' WHERE ID_PRODUTO = 2");
        // TX_LOCALIZACAO is in neither column list, so neither reading moves.
        QTest::newRow("a column no list names") << QStringList{location} << false << false << false;
        QTest::newRow("the products' order, shown beside the lines") << QStringList{description} << false << true << false;
        // The product itself does not move, because CD_PRODUTO is not named. The lines move
        // because the product's trigger rewrites their CD_PRODUTO_ORDEM.
        QTest::newRow("a code: the lines' order through their trigger")
            << QStringList{QStringLiteral("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = 'Q1' WHERE ID_PRODUTO = 1")} << false << false << true;
        // Values rewritten unchanged move nothing, so the marks depend on old and new values
        // differing.
        QTest::newRow("values written as they were")
            << QStringList{QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = TX_DESCRICAO, CD_PRODUTO = CD_PRODUTO")} << false
            << false << false;
        // NULL over a value counts as a change.
        QTest::newRow("a NULL written over a value") << QStringList{QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = NULL WHERE ID_PRODUTO = 3")}
                                                     << false << true << false;
        // A new row moves the products' "*" entry, which both readings include.
        QTest::newRow("a product added") << QStringList{QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO) VALUES (10)")} << false
                                         << true << true;
        // Only the lines move; the deletion leaves the products untouched.
        QTest::newRow("a line deleted") << QStringList{QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_ITEM = 2")} << false
                                        << false << true;
        // NR_CONTAGEM is not in lineColumns, so updating it moves nothing.
        QTest::newRow("a line's count") << QStringList{QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = 5")} << false
                                        << false << false;
        QTest::newRow("a key changed")
            << QStringList{QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET ID_ITEM = 9 WHERE ID_ITEM = 3")} << false << false << true;
        // Both writes roll back, so neither reading may move, whichever columns were touched.
        QTest::newRow("rolled back") << QStringList{description, QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS")} << true << false
                                     << false;
        // Unlike the first row, the description in the same transaction makes the products move.
        QTest::newRow("a column no list names, then the order") << QStringList{location, description} << false << true << false;
    }

    void columnMarks()
    {
        QFETCH(QStringList, writes);
        QFETCH(bool, rollBack);
        QFETCH(bool, productsMove);
        QFETCH(bool, linesMove);
        Shop shop;
        const QStringList productColumns{QStringLiteral("ID_PRODUTO"), QStringLiteral("TX_DESCRICAO"), QStringLiteral("ORDER")};
        // lineColumns is also used for the products in the second reading, and only ID_PRODUTO of
        // those appears in its entries.
        const QStringList lineColumns{QStringLiteral("CD_PRODUTO_ORDEM"), QStringLiteral("ID_INVENTARIO"), QStringLiteral("ID_ITEM"),
                                      QStringLiteral("ID_PRODUTO")};
        const auto marks = [&] {
            Transaction snapshot(shop.reader, Transaction::Isolation::Concurrency, false, Transaction::Access::ReadOnly);
            snapshot.start();
            const std::pair<ChangeMark, ChangeMark> both{db::readChangeMark(snapshot, {kProdutos}, productColumns),
                                                         db::readChangeMark(snapshot, {kLinhas, kProdutos}, lineColumns)};
            snapshot.commit();
            return both;
        };
        const auto before = marks();
        // A reading with columns lists the table's "*" entry and then the table's named columns,
        // sorted by name.
        QCOMPARE(before.first.tables, (QStringList{"DWQ_PRODUTOS.*", "DWQ_PRODUTOS.ID_PRODUTO", "DWQ_PRODUTOS.TX_DESCRICAO"}));
        QCOMPARE(before.second.tables, (QStringList{"DWQ_INVENTARIO_PRODUTOS.*", "DWQ_INVENTARIO_PRODUTOS.CD_PRODUTO_ORDEM",
                                                    "DWQ_INVENTARIO_PRODUTOS.ID_INVENTARIO", "DWQ_INVENTARIO_PRODUTOS.ID_ITEM",
                                                    "DWQ_INVENTARIO_PRODUTOS.ID_PRODUTO", "DWQ_PRODUTOS.*", "DWQ_PRODUTOS.ID_PRODUTO"}));

        Transaction t(shop.writer);
        t.start();
        for (const QString &sql : writes)
            Statement::exec(shop.writer, sql, {}, &t);
        // One transaction for all statements of a row; rollBack decides whether any of it remains.
        rollBack ? t.rollback() : t.commit();

        const auto after = marks();
        QVERIFY(after.first.known() && after.second.known());
        // Compares whole marks, so any entry that moves counts.
        QCOMPARE(after.first != before.first, productsMove);
        QCOMPARE(after.second != before.second, linesMove);
    }

    // A column the table's trigger does not compare (a blob; one added after the trigger was
    // made) makes the reading naming it fall back on the table's whole mark.
    void columnsNotMarked()
    {
        Shop shop;
        const auto markOf = [&](db::Connection &c, const QStringList &columns) {
            Transaction snapshot(c, Transaction::Isolation::Concurrency, false, Transaction::Access::ReadOnly);
            snapshot.start();
            const ChangeMark mark = db::readChangeMark(snapshot, {kProdutos}, columns);
            snapshot.commit();
            return mark;
        };
        // TL_DESCRICAO_COMPLETA is not compared by the trigger, so the reading holds only the bare
        // table entry, the same as a reading with no columns.
        QCOMPARE(markOf(shop.reader, {QStringLiteral("TL_DESCRICAO_COMPLETA")}).tables, QStringList{kProdutos});
        QCOMPARE(markNow(shop.reader, {kProdutos}).tables, QStringList{kProdutos});

        // The column is added after the trigger was made, so the trigger does not compare it yet.
        Statement::exec(shop.writer, QStringLiteral("ALTER TABLE DWQ_PRODUTOS ADD TX_NOVA VARCHAR(10)"));
        // Readings after the ALTER go through a connection opened after it.
        db::Connection later;
        open(later, shop.database.path());
        const ChangeMark naming = markOf(later, {QStringLiteral("TX_NOVA")});
        QCOMPARE(naming.tables, QStringList{kProdutos});
        QCOMPARE(markOf(later, {QStringLiteral("TX_DESCRICAO")}).tables, (QStringList{"DWQ_PRODUTOS.*", "DWQ_PRODUTOS.TX_DESCRICAO"}));
        // The whole-table fallback moves on any committed write to the products, this one
        // included.
        Statement::exec(shop.writer, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_NOVA = 'x'"));
        // The reading of the new column moves, even though that column has no mark of its own yet.
        QVERIFY(markOf(later, {QStringLiteral("TX_NOVA")}) != naming);

        // Made again for the table, the trigger marks the new column too.
        Statement::exec(shop.writer, QStringLiteral("EXECUTE PROCEDURE PMQ_GERAR_MARCAS_COLUNAS('DWQ_PRODUTOS')"));
        // Readings are taken on a connection opened after the trigger was made again.
        db::Connection again;
        open(again, shop.database.path());
        const ChangeMark marked = markOf(again, {QStringLiteral("TX_NOVA")});
        QCOMPARE(marked.tables, (QStringList{"DWQ_PRODUTOS.*", "DWQ_PRODUTOS.TX_NOVA"}));
        Statement::exec(shop.writer, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_LOCALIZACAO = 'y'"));
        // Now that TX_NOVA has a column mark, writing another column leaves its reading unchanged.
        QCOMPARE(markOf(again, {QStringLiteral("TX_NOVA")}), marked);
        Statement::exec(shop.writer, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_NOVA = 'z'"));
        QVERIFY(markOf(again, {QStringLiteral("TX_NOVA")}) != marked);
    }

    // However many transactions wrote a column, a reading of its mark leaves few rows behind,
    // and the column's count holds across each compaction.
    void columnMarksStaySmall()
    {
        Shop shop;
        const QStringList columns{QStringLiteral("TX_DESCRICAO")};
        const auto marked = [&] {
            Transaction snapshot(shop.reader, Transaction::Isolation::Concurrency, false, Transaction::Access::ReadOnly);
            snapshot.start();
            const ChangeMark mark = db::readChangeMark(snapshot, {kProdutos}, columns);
            snapshot.commit();
            // Returns the pair (writers of TX_DESCRICAO, writers of the "*" entry).
            return std::pair{int(mark.writers.at(mark.tables.indexOf(QStringLiteral("DWQ_PRODUTOS.TX_DESCRICAO")))),
                             int(mark.writers.at(mark.tables.indexOf(QStringLiteral("DWQ_PRODUTOS.*"))))};
        };
        const auto rows = [&](const QString &table) {
            return Statement::scalar(shop.writer, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TX_TABELA = 'DWQ_PRODUTOS'").arg(table)).toInt();
        };
        // Baseline counts taken before any rounds, as a structured binding of the pair.
        const auto [descriptions, rowsAdded] = marked();
        for (int round = 1; round <= 3; ++round) {
            for (int i = 0; i < 100; ++i) {
                // Every other transaction a product added too; each one a location written.
                Transaction t(shop.writer);
                t.start();
                Statement::exec(shop.writer, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'd%1%2', TX_LOCALIZACAO = 'l' WHERE ID_PRODUTO = 1")
                                                 .arg(round).arg(i), {}, &t);
                // Inserts in half of the transactions. The "*" count rises by 50 per round while
                // the description rises by 100, so the update of product 1 never counts under "*".
                if (i % 2 == 0)
                    insertProduct(shop.writer, 1000 * round + i, &t);
                t.commit();
            }
            // Before the reading, a round of 100 transactions has left more rows than
            // kMarkRowsKept.
            QVERIFY(rows(QStringLiteral("PMQ_MARCAS_ESCRITAS")) > db::kMarkRowsKept);
            QCOMPARE(marked(), (std::pair{descriptions + 100 * round, rowsAdded + 50 * round}));
            // Checked after the reading at 631, so taking a reading is what trims the rows; the
            // message prints the row count on failure.
            QVERIFY2(rows(QStringLiteral("PMQ_MARCAS_ESCRITAS")) <= db::kMarkRowsKept + 1,
                     qPrintable(QString::number(rows(QStringLiteral("PMQ_MARCAS_ESCRITAS")))));
            // A second reading after the trim must give the same sums.
            QCOMPARE(marked(), (std::pair{descriptions + 100 * round, rowsAdded + 50 * round}));
        }
        // A row per column a compaction met, three at most here (description, location, rows).
        QVERIFY2(rows(QStringLiteral("PMQ_MARCAS_COLUNAS")) <= 3 * 3, qPrintable(QString::number(rows(QStringLiteral("PMQ_MARCAS_COLUNAS")))));
    }

    // A snapshot keeps its mark while others write and compact; a new one sees them.
    void stableInItsSnapshot()
    {
        Shop shop;
        db::Connection &reader = shop.reader, &writer = shop.writer;
        for (int i = 10; i < 20; ++i)
            insertProduct(writer, i);

        Transaction snapshot(reader, Transaction::Isolation::Concurrency, false, Transaction::Access::ReadOnly);
        snapshot.start();
        // First reading of this snapshot, taken after ten committed inserts.
        const ChangeMark first = db::readChangeMark(snapshot, {kProdutos});
        QVERIFY(first.known());

        insertProduct(writer, 30);
        QVERIFY(db::compactChangeMark(writer, kProdutos));
        insertProduct(writer, 31);

        // Products 30 and 31 commit and a compaction runs, yet the snapshot still reads the same
        // mark. The lowercase name also shows that table names match in any case.
        QCOMPARE(db::readChangeMark(snapshot, {QStringLiteral("dwq_produtos")}), first);
        snapshot.commit();
        // A fresh snapshot sees both later inserts, 30 and 31, as two more writers.
        QCOMPARE(writersOf(markNow(reader, {kProdutos}), kProdutos), writersOf(first, kProdutos) + 2);
    }

    // A compaction changes no snapshot's sum, the ones begun before it included, and
    // neither waits on a writer still at work nor makes it wait.
    void compactionMovesNothing()
    {
        Shop shop;
        db::Connection &reader = shop.reader, &writer = shop.writer, &other = shop.other;
        for (int i = 10; i < 20; ++i)
            insertProduct(writer, i);
        const int committed = writersOf(markNow(reader, {kProdutos}), kProdutos);
        // Eleven writers: the seed transaction plus ten auto-committed inserts.
        QCOMPARE(committed, 11);  // the seed and ten products

        Transaction older(reader, Transaction::Isolation::Concurrency, false, Transaction::Access::ReadOnly);
        older.start();
        QCOMPARE(writersOf(db::readChangeMark(older, {kProdutos}), kProdutos), committed);

        // The false means no wait, so if the compaction needed a lock this transaction holds, a
        // statement would fail instead of blocking.
        Transaction pending(other, Transaction::Isolation::ReadCommitted, false);  // no wait: a wait fails
        pending.start();
        // Product 40 stays uncommitted while the compaction runs.
        insertProduct(other, 40, &pending);

        QVERIFY(db::compactChangeMark(writer, kProdutos));
        QCOMPARE(markRows(writer, kProdutos), 1);
        QCOMPARE(writersOf(db::readChangeMark(older, {kProdutos}), kProdutos), committed);
        // The uncommitted insert is not counted, and the compaction added nothing.
        QCOMPARE(writersOf(markNow(reader, {kProdutos}), kProdutos), committed);

        // A second write after the compaction also succeeds, showing the writer was not blocked.
        insertProduct(other, 41, &pending);
        pending.commit();
        // Products 40 and 41 come from one transaction, so they count as a single writer.
        QCOMPARE(writersOf(markNow(reader, {kProdutos}), kProdutos), committed + 1);
        // older began before the compaction and the commit, and keeps its original sum.
        QCOMPARE(writersOf(db::readChangeMark(older, {kProdutos}), kProdutos), committed);
        older.commit();
    }

    // However many transactions wrote, a reading leaves few rows behind it.
    void staysSmall()
    {
        Shop shop;
        db::Connection &reader = shop.reader, &writer = shop.writer;
        const int start = writersOf(markNow(reader, {kProdutos}), kProdutos);
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 100; ++i)
                insertProduct(writer, 1000 * (round + 1) + i);
            // 100 auto-committed inserts leave more rows than kMarkRowsKept until a reading runs.
            QVERIFY(markRows(writer, kProdutos) > db::kMarkRowsKept);
            QCOMPARE(writersOf(markNow(reader, {kProdutos}), kProdutos), start + 100 * (round + 1));
            // Checked after a reading, which has trimmed the rows to at most kMarkRowsKept + 1.
            QVERIFY2(markRows(writer, kProdutos) <= db::kMarkRowsKept + 1, qPrintable(QString::number(markRows(writer, kProdutos))));
            // The sum must not change across the trim.
            QCOMPARE(writersOf(markNow(reader, {kProdutos}), kProdutos), start + 100 * (round + 1));
        }
    }

    // A second compaction meeting the first one's work gives up at once, and the mark holds.
    void compactionsClashQuietly()
    {
        Shop shop;
        db::Connection &a = shop.writer, &b = shop.other;
        for (int i = 10; i < 15; ++i)
            insertProduct(a, i);
        const int committed = writersOf(markNow(a, {kProdutos}), kProdutos);

        // A no-wait concurrency transaction on connection a.
        Transaction first(a, Transaction::Isolation::Concurrency, false);
        first.start();
        // Deletes the product mark rows without committing, holding them for the duration.
        Statement::exec(a, QStringLiteral("DELETE FROM PMQ_MARCAS WHERE TX_TABELA = 'DWQ_PRODUTOS'"), {}, &first);
        // b's compaction meets those held rows and returns false instead of waiting.
        QVERIFY(!db::compactChangeMark(b, kProdutos));
        first.rollback();
        // After the rollback the count is as before; the failed compaction changed nothing.
        QCOMPARE(writersOf(markNow(b, {kProdutos}), kProdutos), committed);
    }

    // Two workstations writing products and count lines at once: neither waits on the
    // other (no-wait transactions: a wait would fail at once).
    void writersDoNotWaitOnEachOther()
    {
        Shop shop;
        db::Connection &a = shop.writer, &b = shop.other, &reader = shop.reader;
        const ChangeMark before = markNow(reader, {kProdutos, kLinhas});
        // Both transactions are no-wait, so any lock wait between them would throw at once.
        Transaction ta(a, Transaction::Isolation::ReadCommitted, false);
        Transaction tb(b, Transaction::Isolation::ReadCommitted, false);
        ta.start();
        tb.start();
        for (int i = 0; i < 5; ++i) {
            insertProduct(a, 100 + i, &ta);
            insertProduct(b, 200 + i, &tb);
            insertLine(a, 100 + i, 100 + i, &ta);
            insertLine(b, 200 + i, 200 + i, &tb);
            // Each workstation updates a different product, so their row writes never overlap.
            Statement::exec(a, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'a' WHERE ID_PRODUTO = 1"), {}, &ta);
            Statement::exec(b, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'b' WHERE ID_PRODUTO = 2"), {}, &tb);
        }
        // A reading meanwhile waits on neither and sees neither.
        QCOMPARE(markNow(reader, {kProdutos, kLinhas}), before);
        tb.commit();
        ta.commit();
        const ChangeMark after = markNow(reader, {kProdutos, kLinhas});
        // Each table counts two writers, one per committed transaction, however many statements
        // each one ran.
        QCOMPARE(writersOf(after, kProdutos) - writersOf(before, kProdutos), 2);
        QCOMPARE(writersOf(after, kLinhas) - writersOf(before, kLinhas), 2);
    }

    void notKnown_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("known");

        QTest::newRow("watched tables") << QStringList{kProdutos, kUnidades} << true << true;
        QTest::newRow("the same table twice, any case") << QStringList{kProdutos, QStringLiteral("dwq_produtos")} << true << true;
        // A reading of no table is not known.
        QTest::newRow("no table") << QStringList{} << true << false;
        QTest::newRow("another program's table") << QStringList{kProdutos, QStringLiteral("ZDW_IDENTIFICACOES")} << true << false;
        // The mark table itself cannot be watched.
        QTest::newRow("the mark's own table") << QStringList{QStringLiteral("PMQ_MARCAS")} << true << false;
        QTest::newRow("a system table") << QStringList{QStringLiteral("RDB$DATABASE")} << true << false;
        QTest::newRow("no such table") << QStringList{QStringLiteral("NADA")} << true << false;
        // A quoted name is not matched to the table.
        QTest::newRow("a quoted name") << QStringList{QStringLiteral("\"DWQ_PRODUTOS\"")} << true << false;
        // Without a snapshot the reading is not known.
        QTest::newRow("read committed") << QStringList{kProdutos} << false << false;
    }

    void notKnown()
    {
        QFETCH(QStringList, tables);
        QFETCH(bool, snapshot);
        QFETCH(bool, known);
        // A fresh database with no seed; known here depends only on the table names and the
        // isolation.
        testsupport::TestDatabase database;
        db::Connection c;
        open(c, database.path());
        Transaction t(c, snapshot ? Transaction::Isolation::Concurrency : Transaction::Isolation::ReadCommitted, false,
                      Transaction::Access::ReadOnly);
        t.start();
        const ChangeMark mark = db::readChangeMark(t, tables);
        // Checks that known() matches the expected value for this row.
        QCOMPARE(mark.known(), known);
        // What is not known proves nothing, not even against itself.
        QCOMPARE(mark == db::readChangeMark(t, tables), known);
    }

    // A database the program's file did not reach yet: no mark, and no failure either.
    void olderDatabase()
    {
        // Built only from the schema files up to 050, without the marks file.
        testsupport::TestDatabase database({QStringLiteral("010-sis.sql"), QStringLiteral("020-brm.sql"),
                                            QStringLiteral("030-ywq.sql"), QStringLiteral("040-grl.sql"),
                                            QStringLiteral("050-dwq.sql")});
        {
            db::Connection c;
            open(c, database.path());
            QVERIFY(!markNow(c, {kProdutos}).known());
            // Writing still works on that database without marks.
            insertProduct(c, 1);
        }

        // Such a database gets the marks by running the file once; a connection made after
        // that reads them, and they move.
        db::Connection c;
        open(c, database.path());
        // Runs the marks schema from the source tree on the existing database.
        QFile file(QString::fromUtf8(version::SourceDir) + QStringLiteral("/schema/150-pmq-marcas.sql"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        ds::ScriptRunner runner(c);
        runner.setSql(QString::fromUtf8(file.readAll()));
        QStringList failed;
        // Collects each failing statement's first 60 characters and its error, shown if the run
        // fails.
        runner.onError = [&](const db::Error &error, const QString &statement) { failed << statement.left(60) + error.lines().join(' '); };
        QVERIFY2(runner.run(), qPrintable(failed.join('\n')));
        // Reconnects so that the readings use a connection made after the file ran.
        c.disconnect();
        open(c, database.path());
        const ChangeMark before = markNow(c, {kProdutos, kLinhas});
        QVERIFY(before.known());
        // The earlier insert of product 1 came before the marks, so the count starts at 0.
        QCOMPARE(writersOf(before, kProdutos), 0);  // the writers before the file left no mark
        insertProduct(c, 2);
        // One committed insert afterwards moves the count to 1.
        QCOMPARE(writersOf(markNow(c, {kProdutos, kLinhas}), kProdutos), 1);
    }
};

QTEST_GUILESS_MAIN(TestChangeMarks)
#include "tst_changemarks.moc"
