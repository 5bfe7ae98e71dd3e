/*
 * Tests ds::ScriptRunner. split cuts script text into statements while honouring quotes, comments
 * and SET TERM, and run executes them on a db::Connection. The run tests check that a failing
 * statement goes, with its text, to the runner's onError hook while the connection's own onError
 * stays silent until the script ends. They also check that run reports false yet carries on with
 * the statements after the failure. Inside a ds::UnitOfWork, the script's statements must commit
 * or roll back with the unit.
 */
#include "dataset/ScriptRunner.h"
#include "dataset/UnitOfWork.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QtTest>

using db::Statement;

class TestScript : public QObject {
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << "CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);"
                               << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"};
        QTest::newRow("last without terminator") << "DELETE FROM A;\n  DELETE FROM B  \n"
                                                 << QStringList{"DELETE FROM A", "DELETE FROM B"};
        // Empty statements and statements that are only comments are dropped, so this script
        // yields just one statement.
        QTest::newRow("blank and comment-only skipped") << " ;\n;DELETE FROM A;;\n/* end */;\n-- done\n"
                                                        << QStringList{"DELETE FROM A"};
        QTest::newRow("terminator in quotes") << "INSERT INTO A VALUES ('x;y', 'it''s;');SELECT \"A;B\" FROM C;"
                                              << QStringList{"INSERT INTO A VALUES ('x;y', 'it''s;')",
                                                             "SELECT \"A;B\" FROM C"};
        QTest::newRow("terminator in comments") << "DELETE /* ; */ FROM A -- ;\n WHERE X = 1;"
                                                << QStringList{"DELETE /* ; */ FROM A -- ;\n WHERE X = 1"};
        // The SET TERM lines themselves are not returned. While ^ is the terminator, the ; inside
        // the body does not split.
        QTest::newRow("set term around a body")
            << "SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  DELETE FROM A;\nEND^\nSET TERM ; ^\nDELETE FROM B;"
            << QStringList{"CREATE PROCEDURE P AS\nBEGIN\n  DELETE FROM A;\nEND", "DELETE FROM B"};
        // SET TERM is recognised in lower case too, and the terminator may be longer than one
        // character.
        QTest::newRow("longer terminator, lower case") << "set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ; !!\nX;"
                                                       << QStringList{"EXECUTE BLOCK AS BEGIN END", "X"};
    }

    void split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(ds::ScriptRunner::split(script), statements);
    }

    void failingStatementReachesOnlyTheScriptHook()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        c.setDatabaseName(db.path());
        c.connect();
        QList<long> connectionErrors;
        // Records every error the connection itself reports. It must stay empty while the script
        // runs.
        c.onError = [&](const db::Error &e, bool &) { connectionErrors << e.code(); };

        ds::ScriptRunner script(c);
        QList<QPair<long, QString>> scriptErrors;
        script.onError = [&](const db::Error &e, const QString &statement) { scriptErrors << qMakePair(e.code(), statement); };
        script.setSql(QStringLiteral(
            "CREATE TABLE MIGRADA (ID INTEGER NOT NULL PRIMARY KEY, TX VARCHAR(20));\n"
            "INSERT INTO MIGRADA VALUES (1, 'um; dois');\n"
            "INSERT INTO MIGRADA VALUES (1, 'repetido');\n"
            "COMMIT;\n"
            "SET TERM ^ ;\n"
            "CREATE PROCEDURE DOBRO (X INTEGER) RETURNS (Y INTEGER) AS\n"
            "DECLARE V INTEGER;\n"
            "BEGIN\n"
            "  SELECT COUNT(*) FROM MIGRADA WHERE ID = :X INTO :V;\n"
            "  Y = (X + V) * 2;\n"
            "  SUSPEND;\n"
            "END^\n"
            "SET TERM ; ^\n"
            "INSERT INTO MIGRADA VALUES (2, 'dois');\n"));
        // run returns false because one statement failed, but the statements after it still ran:
        // the procedure exists and row 2 is in, so the count is 2.
        QVERIFY(!script.run());

        QCOMPARE(scriptErrors.size(), 1);
        QCOMPARE(scriptErrors.first().first, db::isc::unique_key_violation);
        QCOMPARE(scriptErrors.first().second, QStringLiteral("INSERT INTO MIGRADA VALUES (1, 'repetido')"));
        QVERIFY(connectionErrors.isEmpty());
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM MIGRADA")), QVariant(2));
        // DOBRO(1) finds one row with ID 1, so V = 1 and Y = (1 + 1) × 2 = 4.
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT Y FROM DOBRO(1)")), QVariant(4));

        // The connection's own handler is back once the script is over.
        QVERIFY_THROWS_EXCEPTION(db::Error, Statement::exec(c, QStringLiteral("INSERT INTO MIGRADA VALUES (2, 'x')")));
        // Once the run is over, a duplicate goes to the connection's handler and throws.
        QCOMPARE(connectionErrors, QList<long>{db::isc::unique_key_violation});

        script.setSql(QStringLiteral("INSERT INTO MIGRADA VALUES (3, 'três');"));
        // The same runner takes new text through setSql, and a script whose statements all succeed
        // returns true.
        QVERIFY(script.run());
    }

    // Inside a unit of work a script's statements are the unit's: they stay or go with it,
    // and one that fails is undone alone.
    void scriptInsideAUnitOfWork()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        c.setDatabaseName(db.path());
        c.connect();
        Statement::exec(c, QStringLiteral("CREATE TABLE FIXA (ID INTEGER NOT NULL PRIMARY KEY)"));
        ds::ScriptRunner script(c);
        script.setSql(QStringLiteral("INSERT INTO FIXA VALUES (1); INSERT INTO FIXA VALUES (1); INSERT INTO FIXA VALUES (2);"));
        {
            ds::UnitOfWork unit(c);
            // Within the unit, the first and last INSERT stay and only the duplicate is undone, so
            // the count is 2.
            QVERIFY(!script.run());
            QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM FIXA")), QVariant(2));
            unit.rollback();
        }
        // Rolling back the unit also removes the two rows the script had written.
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM FIXA")), QVariant(0));
        {
            ds::UnitOfWork unit(c);
            QVERIFY(!script.run());
            // Committing keeps rows 1 and 2 even though one statement failed.
            unit.commit();
        }
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM FIXA")), QVariant(2));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestScript)
#include "tst_script.moc"
