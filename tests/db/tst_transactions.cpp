#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QtTest>

using db::Statement;

namespace {

void open(db::Connection &c, const QString &path)
{
    c.setDatabaseName(path);
    c.connect();
}

int count(db::Connection &c, const QString &table)
{
    return Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

void insertCode(db::Connection &c, int id, db::Transaction *t = nullptr)
{
    Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, :I)"),
                    {{"T", QStringLiteral("T%1").arg(id)}, {"I", id}}, t);
}

} // namespace

class TestTransactions : public QObject {
    Q_OBJECT

private slots:
    // A grid reads its rows a few at a time while the user posts: the cursor lives in
    // the read transaction, which no commit of the default one ends.
    void readCursorOutlivesDefaultCommits()
    {
        testsupport::TestDatabase db;
        db::Connection a, b;
        open(a, db.path());
        open(b, db.path());
        db::Transaction &read = a.readTransaction();
        QCOMPARE(read.access(), db::Transaction::Access::ReadOnly);
        QVERIFY(!read.autoCommit());
        read.start();  // a read transaction older than the rows below

        for (int i = 1; i <= 5; ++i)
            insertCode(b, i);  // committed by another program before the cursor opens

        Statement cursor(a, &read);
        cursor.prepare(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS ORDER BY ID_CODIGO"));
        QVERIFY(cursor.isPlainSelect());
        cursor.execute();
        QVERIFY(cursor.fetch());
        QCOMPARE(cursor.value(0), QVariant(1));

        insertCode(a, 10);  // the default transaction commits, hard: no cursor is open in it
        QVERIFY(!a.defaultTransaction().active());
        a.defaultTransaction().start();
        a.defaultTransaction().commit();
        QCOMPARE(count(b, QStringLiteral("SIS_CODIGOS")), 6);

        QVERIFY(read.active());
        QList<int> rest;
        while (cursor.fetch())
            rest << cursor.value(0).toInt();
        QCOMPARE(rest.mid(0, 4), (QList<int>{2, 3, 4, 5}));
        QVERIFY(read.active());  // the end of the rows commits nothing here
        QVERIFY(!a.defaultTransaction().active());

        a.disconnect();
        QVERIFY(!read.active());  // rolled back with the attachment
        open(a, db.path());
        QCOMPARE(Statement::scalar(a, QStringLiteral("SELECT COUNT(*) FROM SIS_CODIGOS"), {}, &read), QVariant(6));
        QVERIFY(read.active());  // started again on demand
    }

    void readTransactionWritesNothing()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        int heard = 0;
        c.onError = [&](const db::Error &, bool &) { ++heard; };
        QVERIFY_THROWS_EXCEPTION(db::Error, insertCode(c, 1, &c.readTransaction()));
        QCOMPARE(heard, 1);
        c.onError = nullptr;
        QCOMPARE(count(c, QStringLiteral("SIS_CODIGOS")), 0);
        insertCode(c, 1);  // the default transaction is not hurt by it
        QCOMPARE(count(c, QStringLiteral("SIS_CODIGOS")), 1);
    }

    void preparingRunsNoTransactionOfTheStatement()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        db::Transaction work(c);
        Statement inWork(c, &work);
        inWork.prepare(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('A', 1)"));
        Statement inDefault(c);
        inDefault.prepare(QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = 2"));
        QVERIFY(!work.active());
        QVERIFY(!c.defaultTransaction().active());
        QVERIFY(c.readTransaction().active());
        inWork.execute();
        work.commit();
        inDefault.execute();
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS")), QVariant(2));
    }

    // After its commit or rollback a unit of work is over: a statement that still
    // names it must not open a new one that nobody will commit.
    void endedTransactionRefusesWork_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("after commit") << true;
        QTest::newRow("after rollback") << false;
    }

    void endedTransactionRefusesWork()
    {
        QFETCH(bool, committed);
        testsupport::TestDatabase db;
        db::Connection a, b;
        open(a, db.path());
        open(b, db.path());
        db::Transaction t(a);
        insertCode(a, 1, &t);  // the first statement starts it
        committed ? t.commit() : t.rollback();
        QVERIFY(!t.active());

        int heard = 0;
        a.onError = [&](const db::Error &, bool &) { ++heard; };
        QVERIFY_THROWS_EXCEPTION(std::logic_error, insertCode(a, 2, &t));
        Statement s(a, &t);
        s.prepare(QStringLiteral("SELECT COUNT(*) FROM SIS_CODIGOS"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, s.execute());
        QCOMPARE(heard, 0);
        QVERIFY(!t.active());
        a.disconnect();  // nothing half-done waits to be committed at the end
        QCOMPARE(count(b, QStringLiteral("SIS_CODIGOS")), committed ? 1 : 0);

        open(a, db.path());
        t.start();  // started again by its owner: a new unit of work
        insertCode(a, 3, &t);
        t.commit();
        QCOMPARE(count(b, QStringLiteral("SIS_CODIGOS")), committed ? 2 : 1);
        // The default transaction still starts on demand after each of its commits.
        insertCode(a, 4);
        insertCode(a, 5);
        QCOMPARE(count(b, QStringLiteral("SIS_CODIGOS")), committed ? 4 : 3);
    }

    // A failed statement in auto-commit mode leaves nothing open to be committed by
    // the next one; open cursors of the default transaction go on reading.
    void failedStatementEndsAutoCommitWork_data()
    {
        QTest::addColumn<bool>("cursorOpen");
        QTest::addColumn<QString>("failing");
        const QString duplicate = QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('T1', 9)");
        const QString badSql = QStringLiteral("UPDATE SEM_TABELA SET X = 1");
        QTest::newRow("execute fails, no cursor") << false << duplicate;
        QTest::newRow("execute fails, cursor open") << true << duplicate;
        QTest::newRow("prepare fails, no cursor") << false << badSql;
        QTest::newRow("prepare fails, cursor open") << true << badSql;
    }

    void failedStatementEndsAutoCommitWork()
    {
        QFETCH(bool, cursorOpen);
        QFETCH(QString, failing);
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        for (int i = 1; i <= 3; ++i)
            insertCode(c, i);
        Statement cursor(c);
        if (cursorOpen) {
            cursor.prepare(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS ORDER BY ID_CODIGO"));
            cursor.execute();
            QVERIFY(cursor.fetch());
        }
        // Started by hand, as a caller may: the failure must not leave it so.
        c.defaultTransaction().start();
        QVERIFY_THROWS_EXCEPTION(db::Error, Statement::exec(c, failing));
        QCOMPARE(c.defaultTransaction().active(), cursorOpen);
        if (cursorOpen) {
            QVERIFY(cursor.fetch());
            QCOMPARE(cursor.value(0), QVariant(2));
            QVERIFY(cursor.fetch());
            QVERIFY(!cursor.fetch());
            QVERIFY(!c.defaultTransaction().active());
        }
        QCOMPARE(count(c, QStringLiteral("SIS_CODIGOS")), 3);
    }

    void rollbackRetainingUndoesWorkAndKeepsCursors()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        for (int i = 1; i <= 2; ++i)
            insertCode(c, i);
        db::Transaction t(c);
        Statement cursor(c, &t);
        cursor.prepare(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS ORDER BY ID_CODIGO"));
        cursor.execute();
        QVERIFY(cursor.fetch());
        Statement::exec(c, QStringLiteral("DELETE FROM SIS_CODIGOS"), {}, &t);
        t.rollbackRetaining();
        QVERIFY(t.active());
        QVERIFY(cursor.fetch());
        QCOMPARE(cursor.value(0), QVariant(2));
        t.commit();
        QCOMPARE(count(c, QStringLiteral("SIS_CODIGOS")), 2);
    }

    void failedFetchClosesTheCursor()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        Statement::exec(c, QStringLiteral("CREATE TABLE NUMEROS (N INTEGER)"));
        Statement::exec(c, QStringLiteral("INSERT INTO NUMEROS VALUES (1)"));
        Statement::exec(c, QStringLiteral("INSERT INTO NUMEROS VALUES (0)"));
        Statement s(c);
        s.prepare(QStringLiteral("SELECT 10 / N FROM NUMEROS ORDER BY N DESC"));
        s.execute();
        QVERIFY(s.fetch());
        QVERIFY_THROWS_EXCEPTION(db::Error, s.fetch());  // division by zero
        QVERIFY(!c.defaultTransaction().active());
        QVERIFY(!s.fetch());
        s.execute();  // runs again from the start
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0).toInt(), 10);
        s.close();
    }
};

PLIMO_TEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
