// Work across several queries and ad-hoc statements done whole or not at all: the database
// and the rows the queries hold follow the outcome.
#include "DatasetFixture.h"

#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace ds;

class TestUnitOfWork : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<dstest::Database> m_db;
    static int id(Dataset &d) { return d[QStringLiteral("ID")].asInteger(); }
    static QList<int> ids(Dataset &d, const QString &key = QStringLiteral("ID"))
    {
        QList<int> list;
        for (d.first(); !d.eof(); d.next())
            list << d[key].asInteger();
        return list;
    }

    // The same work each time: delete item 1, rename item 2, add item 9, mark group 20.
    void work(Query &items)
    {
        QVERIFY(items.locate(QStringLiteral("ID"), 1));
        items.remove();
        QVERIFY(items.locate(QStringLiteral("ID"), 2));
        items.edit();
        items[QStringLiteral("TX_NOME")].setValue(QStringLiteral("Mudado"));
        items.post();
        items.append();
        items[QStringLiteral("ID")].setValue(9);
        items[QStringLiteral("TX_NOME")].setValue(QStringLiteral("Novo"));
        items.post();
        m_db->exec(QStringLiteral("UPDATE GRUPOS SET TX_GRUPO = 'Marcado' WHERE ID_GRUPO = 20"));
    }

private slots:
    void init()
    {
        m_db = std::make_unique<dstest::Database>();
        m_db->createItems();
    }
    void cleanup() { m_db.reset(); }

    void committedWorkStays()
    {
        auto items = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        items->open();
        {
            UnitOfWork unit(m_db->connection);
            work(*items);
            // Nothing is visible to others before the commit.
            db::Connection other;
            other.setDatabaseName(m_db->file.path());
            other.connect();
            QCOMPARE(db::Statement::scalar(other, QStringLiteral("SELECT COUNT(*) FROM ITENS")).toInt(), 5);
            unit.commit();
            QVERIFY(!unit.active());
        }
        QCOMPARE(m_db->itemCount(), 5);
        QVERIFY(!m_db->itemValue(1, QStringLiteral("ID")).isValid());
        QCOMPARE(m_db->itemValue(2, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Mudado"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT TX_GRUPO FROM GRUPOS WHERE ID_GRUPO = 20")).toString(), QStringLiteral("Marcado"));
        QCOMPARE(ids(*items), (QList<int>{2, 3, 4, 5, 9}));
        QVERIFY(!m_db->connection.workTransaction());
    }

    void aFailureUndoesEverythingHereAndInTheDatabase()
    {
        auto items = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        items->open();
        try {
            UnitOfWork unit(m_db->connection);
            work(*items);
            // Group 10 still has items: the database refuses, and the unit ends unfinished.
            m_db->exec(QStringLiteral("DELETE FROM GRUPOS WHERE ID_GRUPO = 10"));
            unit.commit();
            QFAIL("the delete should have failed");
        } catch (const db::Error &) {
        }
        QCOMPARE(m_db->itemCount(), 5);
        QCOMPARE(m_db->itemValue(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Ana"));
        QCOMPARE(m_db->itemValue(2, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Bruno"));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT TX_GRUPO FROM GRUPOS WHERE ID_GRUPO = 20")).toString(), QStringLiteral("Tintas"));
        // The rows held: the deleted one back in its place, the changed one as it was, the new one gone.
        QCOMPARE(ids(*items), (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(items->locate(QStringLiteral("ID"), 2));
        QCOMPARE((*items)[QStringLiteral("TX_NOME")].asString(), QStringLiteral("Bruno"));
        QCOMPARE(items->recordCount(), 5);
        QVERIFY(!m_db->connection.workTransaction());
        // The connection works as before.
        m_db->exec(QStringLiteral("UPDATE ITENS SET TX_NOME = 'Depois' WHERE ID = 3"));
        QCOMPARE(m_db->itemValue(3, QStringLiteral("TX_NOME")).toString(), QStringLiteral("Depois"));
    }

    void readsInsideSeeTheUnitsWork()
    {
        auto groups = m_db->query(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        DataSource source;
        source.setDataSet(groups.get());
        auto lines = m_db->query(QStringLiteral("SELECT * FROM ITENS WHERE ID_GRUPO = :ID_GRUPO ORDER BY ID"));
        lines->setMasterSource(&source);
        groups->open();
        lines->open();
        QCOMPARE(ids(*lines), (QList<int>{1, 3}));
        try {
            UnitOfWork unit(m_db->connection);
            // A document deleted with its lines, as the movement forms do.
            while (!lines->isEmpty())
                lines->remove();
            groups->remove();  // the next group's lines are read inside the unit
            QCOMPARE((*groups)[QStringLiteral("ID_GRUPO")].asInteger(), 20);
            QCOMPARE(ids(*lines), (QList<int>{2, 4}));
            QCOMPARE(db::Statement::scalar(m_db->connection, QStringLiteral("SELECT COUNT(*) FROM ITENS")).toInt(), 3);
            unit.rollback();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QCOMPARE(m_db->itemCount(), 5);
        QCOMPARE(ids(*groups, QStringLiteral("ID_GRUPO")), (QList<int>{10, 20, 30}));
        groups->first();
        QCOMPARE(ids(*lines), (QList<int>{1, 3}));
    }

    void oneUnitAtATime()
    {
        UnitOfWork unit(m_db->connection);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, UnitOfWork(m_db->connection));
        unit.commit();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, unit.commit());
        UnitOfWork next(m_db->connection);  // the first one is over
        QVERIFY(next.active());
    }
};

PLIMO_TEST_GUILESS_MAIN(TestUnitOfWork)
#include "tst_unitofwork.moc"
