// Rows read as they are needed, kept packed, counted by the server, refreshed in place; ordering
// items; what a write reads back; the statements a query refuses.
#include "DatasetFixture.h"

#include "core/Money.h"
#include "dataset/DataSource.h"
#include "dataset/FilterExpression.h"
#include "dataset/Query.h"
#include "dataset/RowValues.h"
#include "dataset/SqlClauses.h"
#include "db/Transaction.h"
#include "support/TestMain.h"

#include <QtTest>

#include <numeric>

using namespace ds;

class TestFetching : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<dstest::Database> m_db;
    static int id(Dataset &d) { return d[QStringLiteral("ID")].asInteger(); }

    // NUMEROS: ids 1..count, names "N0001" ... and a group of ten.
    void createNumbers(int count)
    {
        m_db->exec(QStringLiteral("CREATE TABLE NUMEROS (ID INTEGER NOT NULL PRIMARY KEY, TX_NOME VARCHAR(20), "
                                  "ID_GRUPO INTEGER, NR_VALOR NUMERIC(15,2), TP_SIT VARCHAR(1) DEFAULT 'A')"));
        m_db->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                  "WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO NUMEROS (ID, TX_NOME, ID_GRUPO, NR_VALOR) "
                                  "VALUES (:I, 'N' || LPAD(:I, 4, '0'), MOD(:I, 10), :I * 1.5); "
                                  "I = I + 1; END END")
                       .arg(count));
    }

    // The ids of NUMEROS in an order, as the database gives them.
    QList<int> idsInOrder(const QString &order)
    {
        db::Statement st(m_db->connection);
        st.prepare(QStringLiteral("SELECT ID FROM NUMEROS ORDER BY ") + order);
        st.execute();
        QList<int> ids;
        while (st.fetch())
            ids << st.value(0).toInt();
        return ids;
    }

    // The ids of the rows walked from the first to the last; a row whose record number is not
    // its place comes as minus that number.
    static QList<int> walk(Dataset &q)
    {
        QList<int> ids;
        for (q.first(); !q.eof(); q.next())
            ids << (q.recNo() == ids.size() + 1 ? id(q) : -q.recNo());
        return ids;
    }

    std::unique_ptr<db::Connection> otherConnection() { return m_db->otherConnection(); }

    // FAIXAS: bands first..last named "F1" ..., a lookup of NUMEROS by its group.
    void createBands(int first, int last)
    {
        m_db->exec(QStringLiteral("CREATE TABLE FAIXAS (ID_FAIXA INTEGER NOT NULL PRIMARY KEY, TX_FAIXA VARCHAR(20))"));
        for (int f = first; f <= last; ++f)
            m_db->exec(QStringLiteral("INSERT INTO FAIXAS VALUES (%1, 'F%1')").arg(f));
    }
    static inline const QString numbersWithBands =
        QStringLiteral("SELECT N.*, F.TX_FAIXA FROM NUMEROS N LEFT JOIN FAIXAS F ON F.ID_FAIXA = N.ID_GRUPO ");

    // A transaction of another user on `other`, started before a third user writes: the
    // newest row version read after this is newer than anything it will write.
    std::unique_ptr<db::Transaction> olderThan(db::Connection &other, const QStringList &newerWrites)
    {
        auto older = std::make_unique<db::Transaction>(other, db::Transaction::Isolation::ReadCommitted, true);
        older->start();
        auto newer = otherConnection();
        for (const QString &sql : newerWrites)
            db::Statement::exec(*newer, sql);
        return older;
    }

    // The primary keys of the fixture's ITENS and GRUPOS, as the catalogue would give them.
    static QStringList itemsAndGroupsKey(const QString &table)
    {
        return table == QLatin1String("GRUPOS") ? QStringList{QStringLiteral("ID_GRUPO")}
               : table == QLatin1String("ITENS") ? QStringList{QStringLiteral("ID")}
                                                 : QStringList();
    }

    // Each row walked from the first to the last as "name:id"; a row whose record number is not
    // its place comes as its number.
    static QStringList walkNamed(Dataset &q)
    {
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << (q.recNo() == rows.size() + 1 ? q[QStringLiteral("TX_NOME")].asString() + QLatin1Char(':') + QString::number(id(q))
                                                   : QString::number(q.recNo()));
        return rows;
    }

    // NUMEROS as the database orders them by name, as "name:id". Rows of the same name may come
    // in any order among themselves: those are sorted by id, here and in what is compared.
    QStringList namedInOrder(const QString &condition = {})
    {
        db::Statement st(m_db->connection);
        st.prepare(QStringLiteral("SELECT TX_NOME, ID FROM NUMEROS %1 ORDER BY TX_NOME, ID").arg(condition));
        st.execute();
        QStringList rows;
        while (st.fetch())
            rows << st.value(0).toString() + QLatin1Char(':') + st.value(1).toString();
        return rows;
    }
    static QStringList tiesById(QStringList rows)
    {
        for (int i = 0; i < rows.size();) {
            int j = i + 1;
            const QString name = rows[i].section(QLatin1Char(':'), 0, 0);
            while (j < rows.size() && rows[j].section(QLatin1Char(':'), 0, 0) == name)
                ++j;
            std::sort(rows.begin() + i, rows.begin() + j, [](const QString &a, const QString &b) {
                return a.section(QLatin1Char(':'), 1).toInt() < b.section(QLatin1Char(':'), 1).toInt();
            });
            i = j;
        }
        return rows;
    }

    // Names with ties and rows without a name, read through indexes both ways (a sorted result
    // would be the rows of the moment it was opened).
    void createNamesWithTies()
    {
        createNumbers(1000);
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'N0500' WHERE ID BETWEEN 490 AND 510"));
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'N0300' WHERE ID BETWEEN 295 AND 305"));
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TX_NOME = NULL WHERE ID IN (7, 650, 651)"));
        m_db->exec(QStringLiteral("CREATE INDEX IX_NUMEROS_NOME ON NUMEROS (TX_NOME)"));
        m_db->exec(QStringLiteral("CREATE DESCENDING INDEX IX_NUMEROS_NOME_D ON NUMEROS (TX_NOME)"));
    }

    // A trace of NUMEROS in table: a row of its own for each transaction that writes NUMEROS
    // (where the write meets the condition, when there is one).
    void traceNumbers(const QString &table, const QString &onlyWhen = {})
    {
        m_db->exec(QStringLiteral("CREATE TABLE %1 (ID_TRANSACAO DOUBLE PRECISION NOT NULL PRIMARY KEY)").arg(table));
        m_db->exec(QStringLiteral("CREATE TRIGGER %1 FOR NUMEROS AFTER INSERT OR UPDATE OR DELETE AS BEGIN %2"
                                  "IF (NOT EXISTS (SELECT 1 FROM %1 WHERE ID_TRANSACAO = CURRENT_TRANSACTION)) THEN "
                                  "INSERT INTO %1 VALUES (CURRENT_TRANSACTION); END")
                       .arg(table, onlyWhen.isEmpty() ? QString() : QStringLiteral("IF (NOT (%1)) THEN EXIT; ").arg(onlyWhen)));
    }

private slots:
    void init()
    {
        DSTEST_REQUIRE_DATABASE();
        m_db = std::make_unique<dstest::Database>();
        m_db->createItems();
    }
    void cleanup()
    {
        m_db.reset();
    }

    void rowValuesKeepEveryType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("int") << QVariant(-42);
        QTest::newRow("bigint") << QVariant(qlonglong(1) << 40);
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("money") << QVariant::fromValue(core::Money::fromScaled(-123456789));
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("latin-1 text") << QVariant(QStringLiteral("Pão de açúcar"));
        QTest::newRow("text beyond latin-1") << QVariant(QStringLiteral("Preço € 10 — “novo”"));
        QTest::newRow("long text") << QVariant(QString(70000, QLatin1Char('x')));
        QTest::newRow("calendar timestamp") << QVariant(QDateTime(QDate(2018, 11, 4), QTime(0, 0), Qt::UTC));
        QTest::newRow("local timestamp") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(13, 45, 1, 250)));
        QTest::newRow("date") << QVariant(QDate(1899, 12, 30));
        QTest::newRow("time") << QVariant(QTime(23, 59, 59, 999));
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff", 3));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("kept loose") << QVariant(QStringList{QStringLiteral("a")});
    }

    void rowValuesKeepEveryType()
    {
        QFETCH(QVariant, value);
        // The value among others, in every position of a group, so that walking to it is tried.
        for (int at : {0, 7, 15, 16, 40}) {
            RowValues row(41);
            for (int i = 0; i < 41; ++i)
                row.set(i, i == at ? value : QVariant(QStringLiteral("v%1").arg(i)));
            row.pack();
            QVERIFY(row.isPacked());
            const QVariant back = row.value(at);
            QCOMPARE(back.typeId(), value.typeId());
            QCOMPARE(back, value);
            QCOMPARE(row.value(at + (at == 40 ? -1 : 1)).toString(), QStringLiteral("v%1").arg(at + (at == 40 ? -1 : 1)));
            if (value.typeId() == QMetaType::QDateTime)
                QCOMPARE(back.toDateTime().timeSpec(), value.toDateTime().timeSpec());
            // A value set on a packed row (a calculated field) reads back, the rest unchanged.
            row.set(at, 7);
            QCOMPARE(row.value(at), QVariant(7));
            QCOMPARE(row.unpacked().value(at), QVariant(7));
        }
    }

    void rowsAreReadAsNeeded()
    {
        createNumbers(1000);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID"));
        q->open();
        QVERIFY(!q->allFetched());
        QCOMPARE(q->recordCount(), 1000);  // counted by the server
        QVERIFY(!q->allFetched());
        QCOMPARE(q->rowValue(700, q->fieldByName(QStringLiteral("ID"))->index()), QVariant(701));

        QVERIFY(q->locate(QStringLiteral("TX_NOME"), QStringLiteral("N0900")));
        QCOMPARE(id(*q), 900);
        QCOMPARE(q->recNo(), 900);

        int walked = 0, previous = 0;
        for (q->first(); !q->eof(); q->next()) {
            QCOMPARE(id(*q), previous + 1);
            previous = id(*q);
            ++walked;
        }
        QCOMPARE(walked, 1000);
        QVERIFY(q->allFetched());

        q->close();
        q->open();
        q->last();
        QCOMPARE(id(*q), 1000);
        QVERIFY(q->eof());

        // A filter counts what passes, whatever had been read.
        q->close();
        q->open();
        q->setFilter(QStringLiteral("ID_GRUPO = 3"));
        q->setFiltered(true);
        QCOMPARE(id(*q), 3);
        QCOMPARE(q->recordCount(), 100);
        QVERIFY(!q->locate(QStringLiteral("ID"), 4));
        QVERIFY(q->locate(QStringLiteral("ID"), 993));
    }

    // Lists of about as many rows as are read first, then the rest: every row comes once and in
    // its place (over a server the first rows are read by a statement of their own).
    // A join that gives each row of the list's table twice repeats its keys: each of those rows
    // comes as often as the database gives it.
    void firstRowsThenTheRest_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("times");
        for (int count : {1, 63, 64, 65, 66, 200})
            QTest::addRow("%d rows", count) << count << 1;
        for (int count : {32, 33, 100})
            QTest::addRow("%d rows, each twice", count) << count << 2;
    }

    void firstRowsThenTheRest()
    {
        QFETCH(int, count);
        QFETCH(int, times);
        createNumbers(count);
        m_db->exec(QStringLiteral("CREATE TABLE VEZES (K INTEGER NOT NULL PRIMARY KEY)"));
        for (int k = 1; k <= times; ++k)
            m_db->exec(QStringLiteral("INSERT INTO VEZES VALUES (%1)").arg(k));
        auto q = m_db->query(QStringLiteral("SELECT NUMEROS.*, VEZES.K FROM NUMEROS LEFT JOIN VEZES ON VEZES.K > 0 ORDER BY NUMEROS.ID"));
        q->setUpdateTable(QStringLiteral("NUMEROS"));
        q->open();
        QList<int> expected;
        for (int i = 1; i <= count; ++i)
            for (int k = 0; k < times; ++k)
                expected << i;
        QList<int> ids;
        for (q->first(); !q->eof(); q->next())
            ids << id(*q);
        QCOMPARE(ids, expected);
        QVERIFY(q->allFetched());
        // Read again after the first rows only, from the end this time.
        q->close();
        q->open();
        q->last();
        QCOMPARE(id(*q), count);
        QCOMPARE(q->recordCount(), count * times);
    }

    // The rest of a list read after another user wrote: the list is the rows as they were
    // when it was opened, each once, whichever reading gives them; the refresh shows the rest.
    void restReadAfterOthersWrote()
    {
        createNumbers(300);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID"));
        q->open();
        QVERIFY(!q->allFetched());
        auto other = otherConnection();
        db::Statement::exec(*other, QStringLiteral("DELETE FROM NUMEROS WHERE ID IN (10, 200)"));
        db::Statement::exec(*other, QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'OUTRO' WHERE ID IN (20, 201)"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (0, 'ANTES')"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (1000, 'DEPOIS')"));

        const auto shown = [&] {
            QStringList rows;
            for (q->first(); !q->eof(); q->next())
                rows << QString::number(id(*q)) + QLatin1Char(':') + (*q)[QStringLiteral("TX_NOME")].asString();
            return rows;
        };
        QStringList expected;
        for (int i = 1; i <= 300; ++i)
            expected << QStringLiteral("%1:N%2").arg(i).arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(shown(), expected);
        QCOMPARE(q->recordCount(), 300);
        q->refresh();
        expected.removeAll(QStringLiteral("10:N0010"));
        expected.removeAll(QStringLiteral("200:N0200"));
        expected.replaceInStrings(QStringLiteral("20:N0020"), QStringLiteral("20:OUTRO"));
        expected.replaceInStrings(QStringLiteral("201:N0201"), QStringLiteral("201:OUTRO"));
        expected.prepend(QStringLiteral("0:ANTES"));
        expected << QStringLiteral("1000:DEPOIS");
        QCOMPARE(shown(), expected);
    }

    void refreshKeepsTheRowAndSeesOthersWork()
    {
        createNumbers(600);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("ID"), 500));
        const Bookmark mark = q->bookmark();

        auto other = otherConnection();
        db::Statement::exec(*other, QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'OUTRO' WHERE ID = 500"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (0, 'PRIMEIRO')"));

        int opened = 0, scrolled = 0;
        q->afterOpen = [&](Dataset &) { ++opened; };
        q->afterScroll = [&](Dataset &) { ++scrolled; };
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), 500);
        QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), QStringLiteral("OUTRO"));
        QCOMPARE(q->recNo(), 501);
        QCOMPARE(q->recordCount(), 601);
        QCOMPARE(opened, 0);
        QCOMPARE(scrolled, 0);
        QVERIFY(q->bookmarkValid(mark));
    }

    void cursorsOutliveCommitsAndBlobsAreReadWhenAsked()
    {
        createNumbers(500);
        m_db->exec(QStringLiteral("ALTER TABLE NUMEROS ADD TX_OBS BLOB SUB_TYPE TEXT"));
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TX_OBS = 'Observação ' || ID"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID"));
        q->open();
        QCOMPARE(q->fieldByName(QStringLiteral("TX_OBS"))->dataType(), FieldType::Memo);
        q->edit();  // a row being edited is left alone by the refresh below
        commitAndRefresh(&m_db->connection);
        m_db->exec(QStringLiteral("UPDATE ITENS SET TP_SIT = 'I' WHERE ID = 1"));
        q->cancel();
        int rows = 0;
        for (q->first(); !q->eof(); q->next()) {
            ++rows;
            if (id(*q) == 450)
                QCOMPARE((*q)[QStringLiteral("TX_OBS")].asString(), QStringLiteral("Observação 450"));
        }
        QCOMPARE(rows, 500);
        q->edit();
        (*q)[QStringLiteral("TX_OBS")].setValue(QStringLiteral("Nova"));
        q->post();
        QCOMPARE((*q)[QStringLiteral("TX_OBS")].asString(), QStringLiteral("Nova"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT TX_OBS FROM NUMEROS WHERE ID = 500")).toString(), QStringLiteral("Nova"));
    }

    void rowsWrittenHereComeOnce()
    {
        createNumbers(300);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID"));
        q->open();
        QCOMPARE(q->recordCount(), 300);
        q->append();
        (*q)[QStringLiteral("ID")].setValue(9000);
        (*q)[QStringLiteral("TX_NOME")].setValue(QStringLiteral("NOVO"));
        q->post();
        QCOMPARE(q->recordCount(), 301);
        q->first();
        q->remove();
        QCOMPARE(q->recordCount(), 300);

        QMap<int, int> seen;
        for (q->first(); !q->eof(); q->next())
            ++seen[id(*q)];
        QCOMPARE(seen.size(), 300);
        QCOMPARE(seen.value(9000), 1);
        QVERIFY(!seen.contains(1));
        QCOMPARE(q->recordCount(), 300);
    }

    void aTextTheServerCannotCountIsCountedByReading()
    {
        int errors = 0;
        m_db->connection.onError = [&](const db::Error &, bool &) { ++errors; };
        auto q = m_db->query(QStringLiteral("SELECT I.ID, G.ID_GRUPO AS ID, I.TX_NOME FROM ITENS I "
                                            "JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO ORDER BY I.ID"));
        q->open();
        QCOMPARE(q->recordCount(), 4);
        QCOMPARE(errors, 0);
        QVERIFY(q->findField(QStringLiteral("ID_1")));
    }

    // A lookup joined to the rows is not read to count them: the count is the same whether or
    // not a row has its match, and a condition on the lookup still counts through it.
    void countsLeaveOutLookupsOnTheirKey()
    {
        createNumbers(300);
        createBands(1, 5);
        int errors = 0;
        m_db->connection.onError = [&](const db::Error &, bool &) { ++errors; };
        const QString &lookup = numbersWithBands;
        const struct {
            QString where;
            int rows;
        } cases[] = {
            {QString(), 300},
            {QStringLiteral("WHERE N.ID <= 95"), 95},
            {QStringLiteral("WHERE F.TX_FAIXA = 'F2'"), 30},
            {QStringLiteral("WHERE TX_FAIXA IS NULL"), 150},  // the lookup's column named alone
        };
        for (const auto &c : cases) {
            auto q = m_db->query(lookup + c.where + QStringLiteral(" ORDER BY F.TX_FAIXA"));
            q->open();
            QCOMPARE(q->recordCount(), c.rows);
            QVERIFY(c.rows < 64 || !q->allFetched());
        }
        QCOMPARE(errors, 0);
    }

    // A filter the server can say exactly is read by it: the rows that pass are counted,
    // reached from the end and read around a row without reading the others, in the list's
    // order, the same rows as the filter passes here.
    void filterReadByTheServer()
    {
        createNamesWithTies();
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TP_SIT = 'I' WHERE MOD(ID, 3) = 0"));
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TP_SIT = NULL WHERE MOD(ID, 7) = 0"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        const QStringList active = tiesById(namedInOrder(QStringLiteral("WHERE TP_SIT = 'A'")));
        const QStringList others = tiesById(namedInOrder(QStringLiteral("WHERE TP_SIT <> 'A' OR TP_SIT IS NULL")));
        q->setFilter(QStringLiteral("TP_SIT = 'A'"));
        q->setFiltered(true);
        QCOMPARE(q->recordCount(), int(active.size()));
        q->last();
        QCOMPARE((*q)[QStringLiteral("TP_SIT")].asString(), QStringLiteral("A"));
        QCOMPARE(q->recNo(), int(active.size()));
        const QString middle = active.at(active.size() / 2);
        QVERIFY(q->locate(QStringLiteral("ID"), middle.section(QLatin1Char(':'), 1).toInt()));
        QCOMPARE(q->recNo(), int(active.size() / 2 + 1));
        q->refresh();
        QCOMPARE(q->recNo(), int(active.size() / 2 + 1));
        QVERIFY(!q->allFetched());
        QCOMPARE(tiesById(walkNamed(*q)), active);

        // The other way round, unknown rows left out; then no filter: every row again.
        q->setFilter(QStringLiteral("NOT (TP_SIT = 'A') OR TP_SIT IS NULL"));
        QCOMPARE(q->recordCount(), int(others.size()));
        QCOMPARE(tiesById(walkNamed(*q)), others);
        q->setFiltered(false);
        QCOMPARE(q->recordCount(), 1000);
        // A filter the server cannot say is applied here, as before.
        q->setFilter(QStringLiteral("TX_NOME LIKE 'N00%'"));
        q->setFiltered(true);
        QCOMPARE(q->recordCount(), int(namedInOrder(QStringLiteral("WHERE TX_NOME LIKE 'N00%'")).size()));
    }

    void filterAsCondition_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("condition");
        QTest::newRow("equal") << "TP_SIT = 'A'" << "TP_SIT = 'A'";
        QTest::newRow("literal first, quote inside") << "'O''K' <> tx_nome" << "TX_NOME <> 'O''K'";
        QTest::newRow("logic") << "NOT (TP_SIT = 'A') OR TX_NOME IS NOT NULL AND TRUE"
                               << "((NOT TP_SIT = 'A') OR (TX_NOME IS NOT NULL AND 1 = 1))";
        QTest::newRow("number column") << "ID_GRUPO = 3" << "";
        QTest::newRow("text column against a number") << "TP_SIT = 1" << "";
        QTest::newRow("order") << "TX_NOME > 'N'" << "";
        QTest::newRow("like") << "TX_NOME LIKE 'N%'" << "";
        QTest::newRow("not plain text") << "TX_NOME = 'Ção'" << "";
        QTest::newRow("not a column") << "CALCULADO = 'A'" << "";
        QTest::newRow("one term not said") << "TP_SIT = 'A' AND ID_GRUPO = 3" << "";
    }

    void filterAsCondition()
    {
        QFETCH(QString, filter);
        QFETCH(QString, condition);
        const auto column = [](const QString &field) -> FilterExpression::SqlColumn {
            const QString name = field.toUpper();
            if (name == QLatin1String("TP_SIT") || name == QLatin1String("TX_NOME"))
                return {name, true};
            if (name == QLatin1String("ID_GRUPO"))
                return {name, false};
            return {};
        };
        QCOMPARE(FilterExpression::parse(filter).sqlCondition(column), condition);
    }

    void conditionAdded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("no condition") << "SELECT * FROM T ORDER BY A;" << "SELECT * FROM T\nWHERE X = 'a'\nORDER BY A";
        QTest::newRow("its own") << "select * from T where B = 1 or C in (select C from U) order by A"
                                 << "select * from T\nWHERE X = 'a' AND (B = 1 or C in (select C from U))\norder by A";
        QTest::newRow("no order") << " SELECT * FROM T " << "SELECT * FROM T\nWHERE X = 'a'";
        QTest::newRow("columns named") << "SELECT A FROM T" << "";
        QTest::newRow("alias") << "SELECT * FROM T X WHERE X.B = 1" << "";
        QTest::newRow("two tables") << "SELECT * FROM T, U" << "";
        QTest::newRow("join") << "SELECT * FROM T JOIN U ON U.A = T.A" << "";
        QTest::newRow("rows") << "SELECT * FROM T ORDER BY A ROWS 3" << "";
        QTest::newRow("grouped") << "SELECT * FROM T WHERE A = 1 GROUP BY A" << "";
        QTest::newRow("comment") << "SELECT * FROM T -- x\n" << "";
    }

    void conditionAdded()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(sql::withCondition(text, QStringLiteral("X = 'a'")), result);
        QCOMPARE(sql::starTable(text), result.isEmpty() ? QString() : QStringLiteral("T"));
    }

    void countWithoutLookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counted");
        const QString select = QStringLiteral("SELECT I.*, G.TX_GRUPO FROM ITENS I ");
        const QString onKey = QStringLiteral("LEFT JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO ");
        QTest::newRow("left out") << select + onKey + "WHERE I.TP_SIT = 'A  B' ORDER BY G.TX_GRUPO;"
                                  << "SELECT COUNT(*) FROM ITENS I WHERE I.TP_SIT = 'A  B'";
        QTest::newRow("by table names") << "SELECT ITENS.*, GRUPOS.TX_GRUPO FROM ITENS LEFT OUTER JOIN GRUPOS "
                                           "ON ITENS.ID_GRUPO = GRUPOS.ID_GRUPO ORDER BY GRUPOS.TX_GRUPO"
                                        << "SELECT COUNT(*) FROM ITENS";
        QTest::newRow("one match still") << select + "LEFT JOIN GRUPOS AS G ON I.ID_GRUPO = G.ID_GRUPO AND G.TX_GRUPO <> 'x'"
                                         << "SELECT COUNT(*) FROM ITENS I";
        QTest::newRow("one freed by another")
            << select + onKey + "LEFT JOIN ITENS J ON J.ID = G.ID_GRUPO WHERE I.ID > 1" << "SELECT COUNT(*) FROM ITENS I WHERE I.ID > 1";
        QTest::newRow("kept with what it frees") << select + onKey + "LEFT JOIN ITENS J ON J.ID = G.ID_GRUPO WHERE J.ID > 1"
                                                 << "";
        QTest::newRow("inner join kept") << select + "JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO" << "";
        QTest::newRow("inner join kept, lookup left out")
            << select + "JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO LEFT JOIN GRUPOS H ON H.ID_GRUPO = I.ID_GRUPO"
            << "SELECT COUNT(*) FROM ITENS I JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO";
        QTest::newRow("condition on it") << select + onKey + "WHERE G.TX_GRUPO = 'x'" << "";
        QTest::newRow("named in a subquery") << select + onKey + "WHERE EXISTS (SELECT 1 FROM ITENS X WHERE X.ID = G.ID_GRUPO)" << "";
        QTest::newRow("not its key") << select + "LEFT JOIN GRUPOS G ON G.TX_GRUPO = I.TX_NOME" << "";
        QTest::newRow("either") << select + "LEFT JOIN GRUPOS G ON G.ID_GRUPO = I.ID_GRUPO OR G.ID_GRUPO = I.ID" << "";
        QTest::newRow("no key (a view)") << select + "LEFT JOIN VISTA G ON G.ID_GRUPO = I.ID_GRUPO" << "";
        QTest::newRow("distinct") << "SELECT DISTINCT I.ID FROM ITENS I " + onKey << "";
        QTest::newRow("aggregate") << "SELECT MAX(G.TX_GRUPO) FROM ITENS I " + onKey << "";
        QTest::newRow("first rows") << "SELECT FIRST 3 I.* FROM ITENS I " + onKey + "ORDER BY G.TX_GRUPO" << "";
        QTest::newRow("commas") << "SELECT I.* FROM ITENS I " + onKey + ", GRUPOS K" << "";
        QTest::newRow("comment") << select + onKey + "-- x\n" << "";
    }

    void countWithoutLookups()
    {
        QFETCH(QString, text);
        QFETCH(QString, counted);
        QCOMPARE(sql::countWithoutLookups(text, itemsAndGroupsKey), counted);
    }

    void longListShowsEveryChange_data()
    {
        QTest::addColumn<bool>("readWhole");
        QTest::addColumn<QStringList>("change");
        const QList<std::pair<const char *, QStringList>> changes{
            {"nothing", {}},
            {"a value of a row", {QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'OUTRO' WHERE ID = 150")}},
            {"a value of a lookup", {QStringLiteral("UPDATE FAIXAS SET TX_FAIXA = 'F9' WHERE ID_FAIXA = 2")}},
            {"a row gone", {QStringLiteral("DELETE FROM NUMEROS WHERE ID = 20")}},
            {"a row gone, another added",
             {QStringLiteral("DELETE FROM NUMEROS WHERE ID = 20"),
              QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME, ID_GRUPO) VALUES (5000, 'NOVO', 3)")}},
            {"a row out of the condition", {QStringLiteral("UPDATE NUMEROS SET TP_SIT = 'X' WHERE ID = 30")}},
            {"a row into the condition", {QStringLiteral("UPDATE NUMEROS SET TP_SIT = 'A' WHERE ID = 40")}},
        };
        for (const bool whole : {true, false})
            for (const auto &[name, change] : changes)
                QTest::addRow("%s, %s", whole ? "read whole" : "read in part", name) << whole << change;
    }

    void longListShowsEveryChange()
    {
        QFETCH(bool, readWhole);
        QFETCH(QStringList, change);
        createNumbers(2000);
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TP_SIT = 'X' WHERE ID = 40"));
        createBands(0, 9);
        // Ordered through the lookup: the list is walked to a row, never read around it.
        const QString text = numbersWithBands + QStringLiteral("WHERE N.TP_SIT = :SIT ORDER BY F.TX_FAIXA, N.ID");
        const auto shown = [](Dataset &q) {
            QStringList rows;
            for (q.first(); !q.eof(); q.next())
                rows << q[QStringLiteral("ID")].asString() + QLatin1Char(':') + q[QStringLiteral("TX_NOME")].asString()
                            + QLatin1Char(':') + q[QStringLiteral("TX_FAIXA")].asString();
            return rows;
        };
        const auto held = [&] {
            db::Statement st(m_db->connection);
            st.prepare(QString(text).replace(QLatin1String(":SIT"), QLatin1String("'A'")));
            st.execute();
            QStringList rows;
            while (st.fetch())
                rows << st.value(QStringLiteral("ID")).toString() + QLatin1Char(':') + st.value(QStringLiteral("TX_NOME")).toString()
                            + QLatin1Char(':') + st.value(QStringLiteral("TX_FAIXA")).toString();
            return rows;
        };

        auto q = m_db->query(text);
        q->setParam(QStringLiteral("SIT"), QStringLiteral("A"));
        q->open();
        if (readWhole)
            q->fetchAll();
        QVERIFY(q->locate(QStringLiteral("ID"), 1234));
        QCOMPARE(q->allFetched(), readWhole);
        auto other = otherConnection();
        const auto older = olderThan(*other, {QStringLiteral("UPDATE NUMEROS SET NR_VALOR = 0 WHERE ID = 1"),
                                              QStringLiteral("UPDATE FAIXAS SET TX_FAIXA = 'F0' WHERE ID_FAIXA = 0")});
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), 1234);
        for (const QString &sql : change)
            db::Statement::exec(*other, sql, {}, older.get());
        older->commit();
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), 1234);
        QCOMPARE(shown(*q), held());
        QVERIFY(q->locate(QStringLiteral("ID"), 1234));
        commitAndRefresh(&m_db->connection);  // and once more, unchanged since
        QCOMPARE(id(*q), 1234);
        QCOMPARE(shown(*q), held());
    }

    // A write by an older transaction shows at the next refresh, and the list walked then is
    // the table's.
    void wholeTableListShowsEveryChange()
    {
        createNumbers(600);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("ID"), 500));
        auto other = otherConnection();
        const auto older = olderThan(*other, {QStringLiteral("UPDATE NUMEROS SET NR_VALOR = 0 WHERE ID = 1")});
        commitAndRefresh(&m_db->connection);
        commitAndRefresh(&m_db->connection);  // unchanged: kept
        QCOMPARE(id(*q), 500);
        db::Statement::exec(*other, QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'OUTRO' WHERE ID = 502"), {}, older.get());
        older->commit();
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), 500);
        QVERIFY(q->locate(QStringLiteral("ID"), 502));
        QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), QStringLiteral("OUTRO"));
        QList<int> ids(600);
        std::iota(ids.begin(), ids.end(), 1);
        QCOMPARE(walk(*q), ids);
    }

    // A list read in part is read again, not kept, once the connection's reading has ended
    // (as a reconnection ends it): its cursors would give no more rows.
    void listReadInPartAfterTheReadingEnded()
    {
        createNumbers(2000);
        createBands(0, 9);
        auto q = m_db->query(numbersWithBands + QStringLiteral("ORDER BY F.TX_FAIXA, N.ID"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("ID"), 1234));
        QVERIFY(!q->allFetched());
        commitAndRefresh(&m_db->connection);
        m_db->connection.readTransaction().commit();
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), 1234);
        QCOMPARE(walk(*q).size(), 2000);
    }

    void orderingItems()
    {
        auto master = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        master->setOrderingItems({QStringLiteral("ID"), QStringLiteral("TX_NOME DESC, ID")});
        DataSource source;
        source.setDataSet(master.get());
        auto detail = m_db->query(QStringLiteral("SELECT * FROM GRUPOS WHERE ID_GRUPO = :ID_GRUPO"));
        detail->setMasterSource(&source);

        master->setOrderingItemNo(1);
        master->open();
        detail->open();
        QVERIFY(master->locate(QStringLiteral("ID"), 4));
        QCOMPARE(detail->recordCount(), 1);

        int events = 0, detailOpens = 0;
        for (auto *event : {&master->beforeOpen, &master->afterOpen, &master->beforeClose, &master->afterClose})
            *event = [&](Dataset &) { ++events; };
        detail->beforeOpen = [&](Dataset &) { ++detailOpens; };
        detail->afterClose = [&](Dataset &) { ++detailOpens; };

        master->setOrderingItemNo(2);
        QCOMPARE(id(*master), 4);
        QCOMPARE(events, 0);
        QCOMPARE(detailOpens, 0);
        QCOMPARE(detail->recordCount(), 1);
        QVERIFY(master->effectiveSql().endsWith(QStringLiteral("ORDER BY TX_NOME DESC, ID")));

        QList<int> order;
        for (master->first(); !master->eof(); master->next())
            order << id(*master);
        QCOMPARE(order, (QList<int>{4, 3, 2, 5, 1}));  // by the characters' codes: Álvaro, Carla, Bruno, Ana

        // The item stays in force over a new text.
        master->setSql(QStringLiteral("SELECT * FROM ITENS WHERE ID > 1"));
        master->open();
        QCOMPARE(id(*master), 4);
        QCOMPARE(master->recordCount(), 4);
        QVERIFY_THROWS_EXCEPTION(ds::Error, master->setOrderingItemNo(3));
        QCOMPARE(master->orderingItemNo(), 2);
    }

    void sqlClauses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ordered");
        QTest::addColumn<QString>("counted");
        QTest::newRow("none") << "SELECT * FROM T" << "SELECT * FROM T\nORDER BY X" << "SELECT * FROM T";
        QTest::newRow("replaced") << "SELECT * FROM T ORDER BY A" << "SELECT * FROM T\nORDER BY X" << "SELECT * FROM T";
        QTest::newRow("inner order kept")
            << "SELECT * FROM (SELECT FIRST 1 * FROM T ORDER BY B) D ORDER BY A"
            << "SELECT * FROM (SELECT FIRST 1 * FROM T ORDER BY B) D\nORDER BY X"
            << "SELECT * FROM (SELECT FIRST 1 * FROM T ORDER BY B) D";
        QTest::newRow("quoted words") << "SELECT 'ORDER BY' AS \"order by\" FROM T -- ORDER BY Z\n"
                                      << "SELECT 'ORDER BY' AS \"order by\" FROM T -- ORDER BY Z\nORDER BY X"
                                      << "SELECT 'ORDER BY' AS \"order by\" FROM T -- ORDER BY Z\n";
        QTest::newRow("lock tail") << "SELECT * FROM T ORDER BY A WITH LOCK"
                                   << "SELECT * FROM T\nORDER BY X\nWITH LOCK" << "SELECT * FROM T\nWITH LOCK";
        QTest::newRow("rows pick by the order") << "SELECT * FROM T ORDER BY A ROWS 5"
                                                << "SELECT * FROM T\nORDER BY X\nROWS 5" << "SELECT * FROM T ORDER BY A ROWS 5";
        QTest::newRow("semicolon") << "SELECT * FROM T ORDER BY A;" << "SELECT * FROM T\nORDER BY X" << "SELECT * FROM T";
    }

    void readingFromTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reversed");
        QTest::newRow("one column") << "SELECT * FROM T ORDER BY A" << "SELECT * FROM T\nORDER BY A DESC";
        QTest::newRow("directions swapped")
            << "SELECT * FROM T WHERE X = 1 ORDER BY T.A DESC, B ASC, UPPER(C), 2 descending"
            << "SELECT * FROM T WHERE X = 1\nORDER BY T.A ASC, B DESC, UPPER(C) DESC, 2 ASC";
        QTest::newRow("commas inside") << "SELECT * FROM T ORDER BY COALESCE(A, B), C"
                                       << "SELECT * FROM T\nORDER BY COALESCE(A, B) DESC, C DESC";
        QTest::newRow("no order") << "SELECT * FROM T" << "";
        QTest::newRow("inner order only") << "SELECT * FROM (SELECT * FROM T ORDER BY A) D" << "";
        QTest::newRow("nulls placed") << "SELECT * FROM T ORDER BY A NULLS LAST" << "";
        QTest::newRow("rows picked by the order") << "SELECT FIRST 10 * FROM T ORDER BY A" << "";
        QTest::newRow("lock tail") << "SELECT * FROM T ORDER BY A WITH LOCK" << "";
    }

    void readingFromTheEnd()
    {
        QFETCH(QString, text);
        QFETCH(QString, reversed);
        QCOMPARE(sql::reversedOrder(text), reversed);
    }

    // The lists read around a row by the value of their order: one column by name, ascending.
    void orderFollowedByValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::newRow("one column") << "SELECT * FROM T WHERE X = 1 ORDER BY tx_nome" << "TX_NOME";
        QTest::newRow("ascending") << "SELECT * FROM T ORDER BY A ASC" << "A";
        QTest::newRow("descending") << "SELECT * FROM T ORDER BY A DESC" << "";
        QTest::newRow("two columns") << "SELECT * FROM T ORDER BY A, B" << "";
        QTest::newRow("qualified") << "SELECT * FROM T ORDER BY T.A" << "";
        QTest::newRow("expression") << "SELECT * FROM T ORDER BY UPPER(A)" << "";
        QTest::newRow("by place") << "SELECT * FROM T ORDER BY 2" << "";
        QTest::newRow("nulls placed") << "SELECT * FROM T ORDER BY A NULLS LAST" << "";
        QTest::newRow("rows picked by the order") << "SELECT FIRST 10 * FROM T ORDER BY A" << "";
        QTest::newRow("no order") << "SELECT * FROM T" << "";
    }

    void orderFollowedByValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, column);
        QCOMPARE(sql::ascendingColumn(text), column);
    }

    // Every column a list is ordered by, with its direction and where its rows without a value
    // come (the server's own: first going up, last going down), written "column:A|D:F|L".
    void orderColumnsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("columns");
        QTest::newRow("one column") << "SELECT * FROM T ORDER BY tx_nome" << "TX_NOME:A:F";
        QTest::newRow("descending") << "SELECT * FROM T ORDER BY TX_NOME DESC" << "TX_NOME:D:L";
        QTest::newRow("two columns, qualified") << "SELECT * FROM PEDIDOS P ORDER BY P.DT_PEDIDO descending, P.CD_PEDIDO"
                                                << "P.DT_PEDIDO:D:L P.CD_PEDIDO:A:F";
        QTest::newRow("nulls placed") << "SELECT * FROM T ORDER BY A NULLS LAST, B DESC NULLS FIRST, C ASC" << "A:A:L B:D:F C:A:F";
        QTest::newRow("expression") << "SELECT * FROM T ORDER BY A, UPPER(B)" << "";
        QTest::newRow("by place") << "SELECT * FROM T ORDER BY 2" << "";
        QTest::newRow("collation") << "SELECT * FROM T ORDER BY A COLLATE PT_BR" << "";
        QTest::newRow("rows picked by the order") << "SELECT FIRST 10 * FROM T ORDER BY A" << "";
        QTest::newRow("no order") << "SELECT * FROM T" << "";
    }

    void orderColumnsRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, columns);
        QStringList read;
        for (const sql::OrderColumn &c : sql::orderColumns(text))
            read << (c.qualifier.isEmpty() ? QString() : c.qualifier + QLatin1Char('.')) + c.column + (c.descending ? QStringLiteral(":D") : QStringLiteral(":A"))
                        + (c.nullsFirst ? QStringLiteral(":F") : QStringLiteral(":L"));
        QCOMPARE(read.join(QLatin1Char(' ')), columns);
    }

    // "Último" and rows far from the start: the last rows come from the end of the result,
    // the ones between are read only when asked for, and the walk over all of them is the
    // database's order, whichever end each row came from.
    void lastRowsComeWithoutReadingTheRest_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("text") << "TX_NOME";
        QTest::newRow("descending") << "ID DESC";
        QTest::newRow("two columns") << "ID_GRUPO, ID";
    }

    void lastRowsComeWithoutReadingTheRest()
    {
        QFETCH(QString, order);
        createNumbers(1000);
        const QList<int> expected = idsInOrder(order);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ") + order);
        q->open();
        int scrolled = 0;
        q->afterScroll = [&](Dataset &) { ++scrolled; };
        q->last();
        QCOMPARE(scrolled, 1);
        QCOMPARE(id(*q), expected.last());
        QVERIFY(q->eof());
        QVERIFY(!q->bof());
        QCOMPARE(q->recNo(), 1000);
        QCOMPARE(q->recordCount(), 1000);
        QVERIFY(!q->allFetched());

        // Backwards from the end, then a row in the middle, then all of them in order.
        for (int i = 999; i >= 900; --i) {
            q->prior();
            QCOMPARE(id(*q), expected.at(i - 1));
            QCOMPARE(q->recNo(), i);
        }
        const int idIndex = q->fieldByName(QStringLiteral("ID"))->index();
        QCOMPARE(q->rowValue(500, idIndex).toInt(), expected.at(500));
        q->setRecNo(700);
        QCOMPARE(id(*q), expected.at(699));
        QCOMPARE(walk(*q), expected);
        QVERIFY(q->allFetched());
        QCOMPARE(q->recordCount(), 1000);
        QCOMPARE(q->recNo(), 1000);
    }

    // Rows read from both ends while another user deletes and inserts rows between them: each
    // row the list held at its open once, in its order, until the refresh shows the others' work.
    void rowsChangedByOthersWhileTheMiddleIsUnread()
    {
        createNumbers(1000);
        // Read through an index, the rows not read yet are those the database holds when
        // they are read (a sorted result would be the rows of the moment it was opened).
        m_db->exec(QStringLiteral("CREATE INDEX IX_NUMEROS_NOME ON NUMEROS (TX_NOME)"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        q->last();
        QCOMPARE(id(*q), 1000);
        auto other = otherConnection();
        db::Statement::exec(*other, QStringLiteral("DELETE FROM NUMEROS WHERE ID BETWEEN 400 AND 419"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0500A')"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5001, 'N0600A')"));

        QList<int> all(1000);
        std::iota(all.begin(), all.end(), 1);
        QCOMPARE(walk(*q), all);
        QCOMPARE(q->recordCount(), 1000);
        q->refresh();
        QCOMPARE(walk(*q), idsInOrder(QStringLiteral("TX_NOME")));
        QCOMPARE(q->recordCount(), 982);
    }

    // A row written here while the middle is unread comes once, where it was put.
    void writingWhileTheMiddleIsUnread()
    {
        createNumbers(1000);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        q->last();
        q->append();
        (*q)[QStringLiteral("ID")].setValue(9000);
        (*q)[QStringLiteral("TX_NOME")].setValue(QStringLiteral("ZZZ"));
        q->post();
        QCOMPARE(q->recNo(), 1001);
        QCOMPARE(q->recordCount(), 1001);
        q->prior();
        QCOMPARE(id(*q), 1000);
        q->remove();
        QCOMPARE(id(*q), 9000);
        QCOMPARE(q->recNo(), 1000);
        q->setRecNo(990);
        q->edit();
        (*q)[QStringLiteral("ID_GRUPO")].setValue(77);
        q->post();
        QCOMPARE(id(*q), 990);

        const QList<int> ids = walk(*q);
        QList<int> expected = idsInOrder(QStringLiteral("TX_NOME"));
        QCOMPARE(ids, expected);
        QCOMPARE(q->recordCount(), 1000);
        QVERIFY(q->locate(QStringLiteral("ID_GRUPO"), 77));
        QCOMPARE(id(*q), 990);
    }

    // The refresh of each activation of a window: the current row found again by its key from
    // the end when it lies nearer the end, with what others wrote meanwhile, and without
    // reading the rows before it.
    void refreshNearTheEndKeepsTheRowByKey()
    {
        createNumbers(1000);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        q->last();
        q->moveBy(-5);
        QCOMPARE(id(*q), 995);
        const Bookmark mark = q->bookmark();

        auto other = otherConnection();
        db::Statement::exec(*other, QStringLiteral("DELETE FROM NUMEROS WHERE ID IN (10, 500, 998)"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0996A')"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5001, 'A')"));
        db::Statement::exec(*other, QStringLiteral("UPDATE NUMEROS SET ID_GRUPO = 42 WHERE ID = 995"));

        int opened = 0, scrolled = 0;
        q->afterOpen = [&](Dataset &) { ++opened; };
        q->afterScroll = [&](Dataset &) { ++scrolled; };
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), 995);
        QCOMPARE((*q)[QStringLiteral("ID_GRUPO")].asInteger(), 42);
        QCOMPARE(q->recordCount(), 999);
        QCOMPARE(q->recNo(), 999 - 5);
        QVERIFY(!q->allFetched());
        QCOMPARE(opened, 0);
        QCOMPARE(scrolled, 0);
        QVERIFY(q->bookmarkValid(mark));
        q->next();
        QCOMPARE(id(*q), 996);
        q->next();
        QCOMPARE(id(*q), 5000);

        // The row gone meanwhile: the row now at its place, the next one.
        q->moveBy(-1);
        QCOMPARE(id(*q), 996);
        db::Statement::exec(*other, QStringLiteral("DELETE FROM NUMEROS WHERE ID = 996"));
        commitAndRefresh(&m_db->connection);
        QCOMPARE(q->recordCount(), 998);
        QCOMPARE(id(*q), 5000);
        QCOMPARE(q->recNo(), 998 - 3);
        QCOMPARE(walk(*q), idsInOrder(QStringLiteral("TX_NOME")));
    }

    // A jump to a row far from both ends of a list just opened: the rows around it are read,
    // the rows before it only when walked to, from either side; what another user changes
    // before and after it meanwhile is what the walk shows; rows of the same name come once.
    void locateIntoTheMiddle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("one of its name") << "N0600";
        QTest::newRow("one of many of its name") << "N0500";
    }

    void locateIntoTheMiddle()
    {
        QFETCH(QString, name);
        createNamesWithTies();
        const QStringList before = namedInOrder();
        const QList<int> ids = idsInOrder(QStringLiteral("TX_NOME"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        int scrolled = 0;
        q->afterScroll = [&](Dataset &) { ++scrolled; };
        QVERIFY(q->locate(QStringLiteral("TX_NOME"), name));
        QCOMPARE(scrolled, 1);
        // Of rows of one name, the first the database gives.
        const int place = int(before.indexOf(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(":\\d+"))));
        QCOMPARE(q->recNo(), place + 1);
        QCOMPARE(id(*q), ids.at(place));
        QVERIFY(!q->bof());
        QVERIFY(!q->eof());
        QCOMPARE(q->recordCount(), 1000);
        // Sought again where it is held: the rows before it are not read to pass them.
        QVERIFY(q->locate(QStringLiteral("TX_NOME"), name));
        QCOMPARE(q->recNo(), place + 1);
        QVERIFY(!q->rowRead(place / 2));

        // Walked both ways from it, names in the database's order, record numbers their places.
        for (int i = 0; i < 150 && !q->eof(); ++i, q->next()) {
            QCOMPARE(q->recNo(), place + 1 + i);
            QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), before.at(place + i).section(QLatin1Char(':'), 0, 0));
        }
        q->setRecNo(place + 1);
        for (int i = 0; i < 150; ++i) {
            q->prior();
            QCOMPARE(q->recNo(), place - i);
            QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), before.at(place - 1 - i).section(QLatin1Char(':'), 0, 0));
        }
        QVERIFY(!q->allFetched());

        // Rows not read yet, changed by another user: the walk is the list as it was opened,
        // and the refresh shows the change.
        auto other = otherConnection();
        db::Statement::exec(*other, QStringLiteral("DELETE FROM NUMEROS WHERE ID IN (100, 200, 900)"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0150A')"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5002, 'N0950A')"));
        QCOMPARE(tiesById(walkNamed(*q)), tiesById(before));
        QVERIFY(q->allFetched());
        QCOMPARE(q->recordCount(), 1000);
        q->refresh();
        QCOMPARE(tiesById(walkNamed(*q)), tiesById(namedInOrder()));
        QCOMPARE(q->recordCount(), 999);
    }

    // A jump into a list joined with a lookup, ordered by a column of its own or by the
    // lookup's column of the same name as one of its own: the row's place is its place in
    // the list, the rows before it unread.
    void locateIntoTheMiddleOfAJoinedList_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("orderedBy");
        QTest::newRow("its own column") << "N.*, R.TX_ROTULO" << "N.TX_NOME";
        QTest::newRow("the lookup's") << "N.ID, R.TX_NOME" << "R.TX_NOME";
    }

    void locateIntoTheMiddleOfAJoinedList()
    {
        QFETCH(QString, columns);
        QFETCH(QString, orderedBy);
        createNumbers(1000);
        m_db->exec(QStringLiteral("CREATE INDEX IX_NUMEROS_NOME ON NUMEROS (TX_NOME)"));
        m_db->exec(QStringLiteral("CREATE TABLE ROTULOS (ID_ROTULO INTEGER NOT NULL PRIMARY KEY, TX_NOME VARCHAR(20), "
                                  "TX_ROTULO VARCHAR(20))"));
        // Names the other way round; one number has none, one no row here at all.
        m_db->exec(QStringLiteral("INSERT INTO ROTULOS SELECT ID, IIF(ID = 450, NULL, 'R' || LPAD(1000 - ID, 4, '0')), 'X' "
                                  "FROM NUMEROS WHERE ID <> 400"));
        const QString from = QStringLiteral(" FROM NUMEROS N LEFT JOIN ROTULOS R ON R.ID_ROTULO = N.ID");
        auto q = m_db->query(QStringLiteral("SELECT ") + columns + from + QStringLiteral(" ORDER BY TX_NOME"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("ID"), 300));
        const int place = m_db->scalar(QStringLiteral("SELECT COUNT(*)%1 WHERE %2 < (SELECT %2%1 WHERE N.ID = 300) OR %2 IS NULL")
                                           .arg(from, orderedBy))
                              .toInt();
        QCOMPARE(q->recNo(), place + 1);
        QCOMPARE(id(*q), 300);
        QVERIFY(!q->rowRead(200));
        QVERIFY(!q->allFetched());
    }

    // Jumps from row to row across the list, each to a row not read yet: its place is the
    // database's, counted from whichever end the earlier jumps show it nearer, also after
    // another user deleted or added rows on either side meanwhile (the places counted before
    // no longer exact).
    // Jumps far into a list find their rows at their places in the list as it was read, while
    // another workstation adds, deletes and moves rows: those show at the next refresh.
    void jumpsAcrossTheListFindTheirPlaces_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("readied");  // its jumps' statements prepared before the others write
        QTest::newRow("a whole table") << QString() << false;
        QTest::newRow("part of a table") << QStringLiteral("WHERE TP_SIT = 'A'") << false;
        QTest::newRow("part of a table, jumps readied") << QStringLiteral("WHERE TP_SIT = 'A'") << true;
    }

    void jumpsAcrossTheListFindTheirPlaces()
    {
        QFETCH(QString, condition);
        QFETCH(bool, readied);
        createNamesWithTies();
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TP_SIT = 'X' WHERE MOD(ID, 7) = 0 AND ID NOT IN (120, 400, 505, 600, 720, 760, 830, 900)"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS %1 ORDER BY TX_NOME").arg(condition));
        q->open();
        if (readied)
            q->prepareJumps();
        QCOMPARE(q->recordCount(), int(namedInOrder(condition).size()));
        commitAndRefresh(&m_db->connection);  // as each activation of the window does
        const QStringList order = tiesById(namedInOrder(condition));
        QCOMPARE(q->recordCount(), int(order.size()));
        auto other = otherConnection();
        const QList<std::pair<int, QString>> jumps{
            {600, {}},
            {900, {}},
            {120, {}},
            {830, QStringLiteral("DELETE FROM NUMEROS WHERE ID IN (10, 700, 999)")},
            {760, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0860A')")},
            {505, {}},
            {720, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5001, 'N0100A')")},
            {400, QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'N0001A' WHERE ID = 800")},
        };
        for (const auto &[target, change] : jumps) {
            if (!change.isEmpty())
                db::Statement::exec(*other, change);
            QVERIFY(q->locate(QStringLiteral("ID"), target));
            QCOMPARE(id(*q), target);
            // Rows of one name come in any order among themselves.
            const QRegularExpression ofItsName(QRegularExpression::escape((*q)[QStringLiteral("TX_NOME")].asString())
                                               + QStringLiteral(":\\d+"));
            const int first = int(order.indexOf(ofItsName)), last = int(order.lastIndexOf(ofItsName));
            QVERIFY2(q->recNo() >= first + 1 && q->recNo() <= last + 1,
                     qPrintable(QStringLiteral("%1 at %2").arg(target).arg(q->recNo())));
            QCOMPARE(q->recordCount(), int(order.size()));
        }
        QCOMPARE(tiesById(walkNamed(*q)), order);
        // Refreshed, the list is what the database holds now.
        commitAndRefresh(&m_db->connection);
        QCOMPARE(tiesById(walkNamed(*q)), tiesById(namedInOrder(condition)));
    }

    // The same jump, then the first rows, "Último", and a jump to another row in the middle.
    void jumpsBetweenTheMiddleAndTheEnds()
    {
        createNamesWithTies();
        const QStringList order = tiesById(namedInOrder());
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("TX_NOME"), QStringLiteral("N0700")));
        QCOMPARE(q->recNo(), order.indexOf(QStringLiteral("N0700:700")) + 1);
        q->first();
        QVERIFY(q->bof());
        QVERIFY((*q)[QStringLiteral("TX_NOME")].isNull());
        q->setRecNo(5);
        QCOMPARE(q->recNo(), 5);
        QCOMPARE(QString::number(id(*q)), order.at(4).section(QLatin1Char(':'), 1));
        q->last();
        QVERIFY(q->eof());
        QCOMPARE(id(*q), 1000);
        QCOMPARE(q->recNo(), 1000);
        QVERIFY(q->locate(QStringLiteral("TX_NOME"), QStringLiteral("N0400")));
        QCOMPARE(id(*q), 400);
        QCOMPARE(q->recNo(), order.indexOf(QStringLiteral("N0400:400")) + 1);
        QVERIFY(q->locate(QStringLiteral("TX_NOME"), QStringLiteral("N0800")));
        QCOMPARE(id(*q), 800);
        QCOMPARE(q->recNo(), order.indexOf(QStringLiteral("N0800:800")) + 1);
        // A row written here, then a jump elsewhere and back: its new values, once.
        const Bookmark mark = q->bookmark();
        q->edit();
        (*q)[QStringLiteral("ID_GRUPO")].setValue(77);
        q->post();
        QVERIFY(q->locate(QStringLiteral("TX_NOME"), QStringLiteral("N0200")));
        QCOMPARE(id(*q), 200);
        QVERIFY(q->locate(QStringLiteral("TX_NOME"), QStringLiteral("N0800")));
        QCOMPARE((*q)[QStringLiteral("ID_GRUPO")].asInteger(), 77);
        QVERIFY(q->bookmarkValid(mark));
        QCOMPARE(tiesById(walkNamed(*q)), order);
        QVERIFY(q->locate(QStringLiteral("ID_GRUPO"), 77));
        QCOMPARE(id(*q), 800);
    }

    // The refresh of each activation with the current row far from both ends: the row found
    // again by its key with the rows around it, whatever another user inserted, deleted or
    // changed before and after it, its own values as they are now; a row of a name many rows
    // share found among them.
    void refreshInTheMiddleKeepsTheRowByKey_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("alone") << 600 << "";
        QTest::newRow("among rows of its name") << 505 << "";
        QTest::newRow("renamed by the other user") << 600 << "N0200B";
    }

    void refreshInTheMiddleKeepsTheRowByKey()
    {
        QFETCH(int, current);
        QFETCH(QString, renamed);
        createNamesWithTies();
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("ID"), current));
        const Bookmark mark = q->bookmark();

        auto other = otherConnection();
        db::Statement::exec(*other, QStringLiteral("DELETE FROM NUMEROS WHERE ID IN (10, 400, 506, 800)"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0100A')"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5001, 'N0500')"));
        db::Statement::exec(*other, QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5002, 'N0900A')"));
        db::Statement::exec(*other, QStringLiteral("UPDATE NUMEROS SET ID_GRUPO = 42 WHERE ID = %1").arg(current));
        if (!renamed.isEmpty())
            db::Statement::exec(*other, QStringLiteral("UPDATE NUMEROS SET TX_NOME = '%1' WHERE ID = %2").arg(renamed).arg(current));

        int opened = 0, scrolled = 0;
        q->afterOpen = [&](Dataset &) { ++opened; };
        q->afterScroll = [&](Dataset &) { ++scrolled; };
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), current);
        QCOMPARE((*q)[QStringLiteral("ID_GRUPO")].asInteger(), 42);
        QCOMPARE(opened, 0);
        QCOMPARE(scrolled, 0);
        QVERIFY(q->bookmarkValid(mark));
        QCOMPARE(q->recordCount(), 999);
        QVERIFY(!q->allFetched());

        // Its place and its neighbours are the database's (rows of one name in any order).
        const QString name = (*q)[QStringLiteral("TX_NOME")].asString();
        const QStringList order = tiesById(namedInOrder());
        const int first = int(order.indexOf(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(":\\d+"))));
        const int last = int(order.lastIndexOf(QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(":\\d+"))));
        QVERIFY2(q->recNo() >= first + 1 && q->recNo() <= last + 1, qPrintable(QString::number(q->recNo())));
        const int at = q->recNo();
        q->moveBy(-(at - first));
        QCOMPARE(q->recNo(), first);
        QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), order.at(first - 1).section(QLatin1Char(':'), 0, 0));
        q->moveBy(last - first + 2);
        QCOMPARE(q->recNo(), last + 2);
        QCOMPARE((*q)[QStringLiteral("TX_NOME")].asString(), order.at(last + 1).section(QLatin1Char(':'), 0, 0));

        // Others' work after the refresh among the rows not read yet: the walk is the list as
        // the refresh read it, until the next one.
        db::Statement::exec(*other, QStringLiteral("DELETE FROM NUMEROS WHERE ID IN (100, 950)"));
        QCOMPARE(tiesById(walkNamed(*q)), order);
        QCOMPARE(q->recordCount(), 999);
        q->refresh();
        QCOMPARE(tiesById(walkNamed(*q)), tiesById(namedInOrder()));
        QCOMPARE(q->recordCount(), 997);
    }

    // Refreshed again and again with the row far from both ends, in a list of a whole table
    // and of part of one: after each refresh its place and the count are the database's,
    // whether others changed nothing, moved a row across it, traded a row before it for one
    // after it (the count alike) or took a row before it out of the list.
    void refreshAgainKeepsThePlace_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("changes");
        const QList<std::pair<const char *, QStringList>> changes{
            {"nothing", {}},
            {"a row before it moved after it", {QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'N0900X' WHERE ID = 100")}},
            {"a row after it moved before it", {QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'N0100X' WHERE ID = 900")}},
            {"one gone before it, one come after it",
             {QStringLiteral("DELETE FROM NUMEROS WHERE ID = 200"),
              QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0800X')")}},
            {"one come before it, one gone after it",
             {QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0200X')"),
              QStringLiteral("DELETE FROM NUMEROS WHERE ID = 800")}},
            {"a row before it out of the list", {QStringLiteral("UPDATE NUMEROS SET TP_SIT = 'X' WHERE ID = 100")}},
        };
        for (const QString &condition : {QString(), QStringLiteral("WHERE TP_SIT = 'A'")})
            for (const auto &[name, sql] : changes)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(condition.isEmpty() ? "whole" : "part").arg(name)))
                    << condition << sql;
    }

    void refreshAgainKeepsThePlace()
    {
        QFETCH(QString, condition);
        QFETCH(QStringList, changes);
        createNamesWithTies();
        // The whole table counted by another list of the same connection, as a window's lists are.
        auto whole = m_db->query(QStringLiteral("SELECT * FROM NUMEROS"));
        whole->open();
        QCOMPARE(whole->recordCount(), 1000);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS %1 ORDER BY TX_NOME").arg(condition));
        q->open();
        QCOMPARE(q->recordCount(), 1000);  // as a grid over it asks
        QVERIFY(q->locate(QStringLiteral("ID"), 600));
        commitAndRefresh(&m_db->connection);
        QCOMPARE(id(*q), 600);
        auto other = otherConnection();
        for (const QString &change : changes)
            db::Statement::exec(*other, change);
        for (int round = 0; round < 2; ++round) {
            commitAndRefresh(&m_db->connection);
            QCOMPARE(id(*q), 600);
            const QStringList order = tiesById(namedInOrder(condition));
            QCOMPARE(q->recNo(), int(order.indexOf(QStringLiteral("N0600:600"))) + 1);
            QCOMPARE(q->recordCount(), int(order.size()));
            QVERIFY(!q->allFetched());
        }
        QCOMPARE(tiesById(walkNamed(*q)), tiesById(namedInOrder(condition)));
    }

    // After a refresh far down the list, the rows before the current one come back when the
    // list is walked back to its start, in order, with what others changed meanwhile; a list
    // emptied meanwhile has no current row.
    void refreshFarDownThenWalkBack_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("rows come and gone before it")
            << QStringList{QStringLiteral("DELETE FROM NUMEROS WHERE ID IN (3, 250)"),
                           QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5000, 'N0001X')"),
                           QStringLiteral("INSERT INTO NUMEROS (ID, TX_NOME) VALUES (5001, 'N0400X')")};
        QTest::newRow("every row gone") << QStringList{QStringLiteral("DELETE FROM NUMEROS")};
    }

    void refreshFarDownThenWalkBack()
    {
        QFETCH(QStringList, changes);
        createNamesWithTies();
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY TX_NOME"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("ID"), 600));
        auto other = otherConnection();
        for (const QString &change : changes)
            db::Statement::exec(*other, change);
        commitAndRefresh(&m_db->connection);
        const QStringList order = tiesById(namedInOrder());
        if (order.isEmpty()) {
            QVERIFY(q->isEmpty());
            QVERIFY(q->eof());
            QVERIFY(q->bof());
            QCOMPARE(q->recordCount(), 0);
            return;
        }
        QCOMPARE(id(*q), 600);
        QCOMPARE(q->recNo(), int(order.indexOf(QStringLiteral("N0600:600"))) + 1);
        QStringList back;
        for (; !q->bof(); q->prior())
            back.prepend((*q)[QStringLiteral("TX_NOME")].asString() + QLatin1Char(':') + QString::number(id(*q)));
        QCOMPARE(tiesById(back), order.mid(0, order.indexOf(QStringLiteral("N0600:600")) + 1));
        QCOMPARE(q->recNo(), 1);
        QCOMPARE(tiesById(walkNamed(*q)), order);
    }

    // A lookup among rows not read yet asks the database for the row, with the same exact
    // match as among the rows read (case, trailing blanks, nulls), the first in the list's order.
    void lookupAmongRowsNotRead_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("found");
        QTest::newRow("text") << "TX_NOME" << QVariant(QStringLiteral("N0900")) << QVariant(900);
        QTest::newRow("other case") << "TX_NOME" << QVariant(QStringLiteral("n0900")) << QVariant();
        QTest::newRow("trailing blank") << "TX_NOME" << QVariant(QStringLiteral("N0900 ")) << QVariant();
        QTest::newRow("missing") << "TX_NOME" << QVariant(QStringLiteral("N9999")) << QVariant();
        QTest::newRow("first of two in the order") << "TX_NOME" << QVariant(QStringLiteral("DUPLO")) << QVariant(800);
        QTest::newRow("number") << "NR_VALOR" << QVariant(1050.0) << QVariant(700);
        QTest::newRow("number as text") << "NR_VALOR" << QVariant(QStringLiteral("1050")) << QVariant(700);
        QTest::newRow("null") << "ID_GRUPO" << QVariant() << QVariant(650);
    }

    void lookupAmongRowsNotRead()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, found);
        createNumbers(1000);
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET TX_NOME = 'DUPLO' WHERE ID IN (300, 800)"));
        m_db->exec(QStringLiteral("UPDATE NUMEROS SET ID_GRUPO = NULL WHERE ID = 650"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID DESC"));
        q->open();
        QCOMPARE(q->lookup(field, {value}, QStringLiteral("ID")), found);
        QVERIFY(!q->allFetched());
        QCOMPARE(id(*q), 1000);  // the current row stays
        if (!found.isValid()) {  // nor is any read to tell that no row holds the value
            QVERIFY(!q->locate(field, value));
            QVERIFY(!q->allFetched());
            QCOMPARE(id(*q), 1000);
        }
        // The same answer once every row is read.
        q->fetchAll();
        QCOMPARE(q->lookup(field, {value}, QStringLiteral("ID")), found);
    }

    // What was written here is what a later lookup finds.
    void lookupSeesWhatWasWritten()
    {
        createNumbers(1000);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS ORDER BY ID"));
        q->open();
        QCOMPARE(q->lookup(QStringLiteral("TX_NOME"), {QStringLiteral("N0010")}, QStringLiteral("ID;ID_GRUPO")),
                 QVariant(QVariantList{10, 0}));
        q->setRecNo(10);
        q->edit();
        (*q)[QStringLiteral("TX_NOME")].setValue(QStringLiteral("DEZ"));
        q->post();
        QVERIFY(q->lookup(QStringLiteral("TX_NOME"), {QStringLiteral("N0010")}, QStringLiteral("ID")).isNull());
        QCOMPARE(q->lookup(QStringLiteral("TX_NOME"), {QStringLiteral("DEZ")}, QStringLiteral("ID")), QVariant(10));
        QVERIFY(!q->allFetched());
    }

    // A text that cannot be read from its end still reaches its last row, by reading them all.
    void lastRowOfATextWithoutOrder()
    {
        createNumbers(300);
        auto q = m_db->query(QStringLiteral("SELECT * FROM NUMEROS"));
        q->open();
        q->last();
        QVERIFY(q->allFetched());
        QCOMPARE(q->recNo(), 300);
        QCOMPARE(q->recordCount(), 300);
    }

    void sqlClauses()
    {
        QFETCH(QString, text);
        QFETCH(QString, ordered);
        QFETCH(QString, counted);
        QCOMPARE(sql::withOrderBy(text, QStringLiteral("X")), ordered);
        QCOMPARE(sql::forCounting(text), counted);
    }

    void writesReadBackWhatWasStored()
    {
        m_db->exec(QStringLiteral("CREATE TABLE PRECOS (ID INTEGER NOT NULL PRIMARY KEY, NR_QTD NUMERIC(9,2), "
                                  "TP_SIT VARCHAR(1) DEFAULT 'A')"));
        auto q = m_db->query(QStringLiteral("SELECT * FROM PRECOS ORDER BY ID"));
        q->open();
        q->append();
        (*q)[QStringLiteral("ID")].setValue(6);
        (*q)[QStringLiteral("NR_QTD")].setValue(12.345);
        q->post();
        QCOMPARE((*q)[QStringLiteral("NR_QTD")].asFloat(), 12.35);                 // the column's scale
        QCOMPARE((*q)[QStringLiteral("TP_SIT")].asString(), QStringLiteral("A"));  // the column's default
        q->edit();
        (*q)[QStringLiteral("NR_QTD")].setValue(0.004);
        q->post();
        QCOMPARE((*q)[QStringLiteral("NR_QTD")].asFloat(), 0.0);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT NR_QTD FROM PRECOS")).toDouble(), 0.0);
    }

    void onlyRowReturningTextsOpen()
    {
        auto up = m_db->query(QStringLiteral("UPDATE ITENS SET TP_SIT = 'I' WHERE ID_GRUPO = :ID_GRUPO"));
        up->setParam(QStringLiteral("ID_GRUPO"), 10);
        QVERIFY_THROWS_EXCEPTION(ds::Error, up->open());
        QVERIFY(!up->active());
        up->execute();
        QCOMPARE(up->rowsAffected(), 2);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TP_SIT")).toString(), QStringLiteral("I"));
        // It never joins the queries refreshed at each activation.
        commitAndRefresh(&m_db->connection);
        QCOMPARE(m_db->itemValue(2, QStringLiteral("TP_SIT")).toString(), QStringLiteral("A"));

        auto sel = m_db->query(QStringLiteral("SELECT * FROM ITENS"));
        QVERIFY_THROWS_EXCEPTION(ds::Error, sel->execute());
    }

    void aMisspeltParameterIsRefused()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS WHERE ID_GRUPO = :ID_GRUPO"));
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->setParam(QStringLiteral("ID_GRUOP"), 10));
        q->setParam(QStringLiteral("id_grupo"), 10);
        q->open();
        QCOMPARE(q->recordCount(), 2);
    }

    void resultColumnsNeverLandOnLookupFields()
    {
        auto groups = m_db->query(QStringLiteral("SELECT * FROM GRUPOS"));
        groups->open();
        auto q = m_db->query(QStringLiteral("SELECT ITENS.*, GRUPOS.TX_GRUPO FROM ITENS "
                                            "JOIN GRUPOS ON GRUPOS.ID_GRUPO = ITENS.ID_GRUPO ORDER BY ITENS.ID"));
        q->setUpdateTable(QStringLiteral("ITENS"));
        Field &lookup = q->addLookupField(QStringLiteral("TX_GRUPO"), FieldType::String, 20, groups.get(),
                                          QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
        q->open();
        QCOMPARE(lookup.kind(), FieldKind::Lookup);
        QVERIFY(q->findField(QStringLiteral("TX_GRUPO_1")));
        QCOMPARE(lookup.asString(), QStringLiteral("Ferragens"));
        // The lookup follows an edit of the key; the joined column is another table's.
        q->edit();
        (*q)[QStringLiteral("ID_GRUPO")].setValue(20);
        QCOMPARE(lookup.asString(), QStringLiteral("Tintas"));
        QVERIFY((*q)[QStringLiteral("TX_GRUPO_1")].readOnly());
        q->post();
        QCOMPARE(m_db->itemValue(1, QStringLiteral("ID_GRUPO")).toInt(), 20);
    }

    void controlsComeBackWhateverEndsTheScope()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS"));
        q->open();
        try {
            ControlsDisabled off(*q);
            QVERIFY(q->controlsDisabled());
            throw std::runtime_error("falha");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!q->controlsDisabled());
    }

    void automaticCalculationCanBeSwitchedOff()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        Field &total = q->addCalculatedField(QStringLiteral("VL_TOTAL"), FieldType::Float);
        int runs = 0;
        q->onCalcFields = [&](Dataset &d) {
            ++runs;
            d[QStringLiteral("VL_TOTAL")].setValue(d[QStringLiteral("NR_QTD")].asFloat() * d[QStringLiteral("VL_PRECO")].asFloat());
        };
        q->open();
        QCOMPARE(total.asFloat(), 2.5);
        q->setAutoCalcFields(false);
        q->edit();
        const int before = runs;
        (*q)[QStringLiteral("NR_QTD")].setValue(2);
        QCOMPARE(runs, before);
        QCOMPARE(total.asFloat(), 2.5);
        q->post();
        QCOMPARE(total.asFloat(), 5.0);  // computed again when the row is read
        q->setAutoCalcFields(true);
        q->edit();
        (*q)[QStringLiteral("NR_QTD")].setValue(3);
        QCOMPARE(total.asFloat(), 7.5);
        q->cancel();
    }
};

PLIMO_TEST_GUILESS_MAIN(TestFetching)
#include "tst_fetching.moc"
