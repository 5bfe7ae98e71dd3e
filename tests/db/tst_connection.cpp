/*
 * Runs db::Connection, db::Statement and db::Transaction against a real test database: attaching
 * and detaching, errors passed to onError (whose raise flag decides between db::Error and
 * core::Abort), auto-commit seen by a second connection, explicit transactions, lock conflicts,
 * statements kept per text, and a database shut down from outside. Most tests open two connections
 * to one file to show what another attachment can see. The same executable also serves as the
 * child program of anotherProgramSharesTheFile: main checks PLIMO_TEST_CHILD_DB before any test
 * runs and, when it is set, runs childMain instead.
 */
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/Environment.h"
#include "support/Firebird.h"
#include "support/FormTest.h"
#include "support/TestDatabase.h"

#include "core/Abort.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <iostream>

using db::Statement;

namespace {

void open(db::Connection &c, const QString &path)
{
    // The name has to be set before connect, which attaches whatever file is named at that moment.
    c.setDatabaseName(path);
    c.connect();
}

int count(db::Connection &c, const QString &table)
{
    // The table name is pasted into the SQL text, so only fixed names from these tests are passed
    // in; no transaction is given.
    return Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// Another program on the same machine: sets up its own engine root (from an
// empty cache folder), attaches the file the test holds open and adds a row.
int childMain(const QString &path)
{
    // Any std::exception becomes exit code 1 with its message on stderr, which the parent shows in
    // its failure text.
    try {
        // The root returned here is printed on stdout, so the parent can compare it with the
        // folder it computed from the same XDG_CACHE_HOME.
        const QString root = db::prepareEmbeddedEngine();
        db::Connection c;
        open(c, path);
        // The parent later reads this row, 'FILHO' with 7, over its own attachment.
        Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('FILHO', 7)"));
        c.disconnect();
        std::cout << root.toStdString() << std::flush;
        return 0;
    } catch (const std::exception &e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private slots:
    // Checks that afterConnect runs once per connect, and that disconnect ends open transactions
    // and cursors instead of leaving them behind.
    void connectRunsAfterConnectAndDisconnectEndsWork()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        int afterConnect = 0;
        c.afterConnect = [&] { ++afterConnect; };
        open(c, db.path());
        QVERIFY(c.connected());
        QCOMPARE(afterConnect, 1);

        Statement::exec(c, QStringLiteral("CREATE TABLE T (ID INTEGER)"));
        Statement::exec(c, QStringLiteral("INSERT INTO T VALUES (1)"));
        // Row 2 goes in only through this transaction and is never committed, so after the
        // disconnect only row 1 exists.
        db::Transaction pending(c);
        Statement::exec(c, QStringLiteral("INSERT INTO T VALUES (2)"), {}, &pending);
        Statement reader(c);
        reader.prepare(QStringLiteral("SELECT ID FROM T"));
        reader.execute();  // a cursor left open
        c.disconnect();
        QVERIFY(!c.connected());
        QVERIFY(!pending.active());  // left open by its owner: rolled back, not committed
        // A cursor whose attachment is gone reports no rows instead of throwing.
        QVERIFY(!reader.fetch());

        // A throwing afterConnect makes connect throw, yet the attachment made just before it is
        // kept.
        c.afterConnect = [] { throw std::runtime_error("version check"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.connect());
        QVERIFY(c.connected());  // the attachment stays; its owner decides
        // Row 2 was rolled back with pending, so the new run yields exactly one row, ID 1, and
        // then ends.
        reader.execute();          // prepared again on the new attachment
        QVERIFY(reader.fetch());
        QCOMPARE(reader.value(0), QVariant(1));
        QVERIFY(!reader.fetch());
    }

    // A missing file fails the attach: onError sees it exactly once, with the same code that is
    // then thrown.
    void attachFailureGoesThroughOnError()
    {
        QTemporaryDir dir;
        db::Connection c;
        QList<long> seen;
        c.onError = [&](const db::Error &e, bool &) { seen << e.code(); };
        c.setDatabaseName(dir.filePath(QStringLiteral("missing.fdb")));
        try {
            c.connect();
            QFAIL("attached a missing file");
        } catch (const db::Error &e) {
            QCOMPARE(seen, QList<long>{e.code()});
            QCOMPARE(e.code(), db::isc::io_error);
            QVERIFY(!e.lines().isEmpty());
        }
        QVERIFY(!c.connected());
    }

    // The second insert repeats the key; the error carries SQLCODE -803 and at least two lines of
    // text that name the constraint and the value.
    void duplicateKeyCarriesCodeAndLines()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        const QString insert = QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, 1)");
        Statement::exec(c, insert, {{"T", QStringLiteral("Avanço")}});
        try {
            Statement::exec(c, insert, {{"T", QStringLiteral("Avanço")}});
            QFAIL("duplicate accepted");
        } catch (const db::Error &e) {
            QCOMPARE(e.code(), db::isc::unique_key_violation);
            QCOMPARE(e.sqlCode(), -803);
            QVERIFY2(e.lines().size() >= 2, qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("PK_SIS_CODIGOS")), qPrintable(e.message()));
            // The value comes back in the message with its accented letter intact.
            QVERIFY2(e.message().contains(QStringLiteral("'Avanço'")), qPrintable(e.message()));
            QCOMPARE(QString::fromStdString(e.what()), e.message());
        }
    }

    // Clearing raise in onError turns the error into core::Abort, which is still thrown but not as
    // db::Error.
    void clearedRaiseFlagAbortsSilently()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        QList<long> seen;
        c.onError = [&](const db::Error &e, bool &raise) {
            seen << e.code();
            raise = false;
        };
        Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA) VALUES ('A')"));
        QVERIFY_THROWS_EXCEPTION(core::Abort,
                                 Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA) VALUES ('A')")));
        QCOMPARE(seen, QList<long>{db::isc::unique_key_violation});
        // One row shows that the refused insert left nothing behind.
        QCOMPARE(count(c, QStringLiteral("SIS_CODIGOS")), 1);
    }

    // Statements with no transaction commit at once, yet a cursor open on the same default
    // transaction keeps running.
    void autoCommitIsSeenAtOnceAndKeepsCursorsOpen()
    {
        testsupport::TestDatabase db;
        db::Connection a, b;
        open(a, db.path());
        open(b, db.path());
        for (int i = 1; i <= 3; ++i)
            Statement::exec(a, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, :I)"),
                            {{"T", QStringLiteral("T%1").arg(i)}, {"I", i}});
        QCOMPARE(count(b, QStringLiteral("SIS_CODIGOS")), 3);

        Statement cursor(a);
        cursor.prepare(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS ORDER BY ID_CODIGO"));
        cursor.execute();
        QVERIFY(cursor.fetch());
        QCOMPARE(cursor.value(0), QVariant(1));
        // Committed while the cursor is open: retained, so the cursor goes on.
        Statement::exec(a, QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = 30 WHERE ID_CODIGO = 3"));
        QCOMPARE(Statement::scalar(b, QStringLiteral("SELECT MAX(ID_CODIGO) FROM SIS_CODIGOS")), QVariant(30));
        // The default transaction is still active after the update, because the open cursor holds
        // it.
        QVERIFY(a.defaultTransaction().active());
        // Rows 2 and 30 remain for the cursor, then it ends.
        QVERIFY(cursor.fetch());
        QVERIFY(cursor.fetch());
        QVERIFY(!cursor.fetch());
        QVERIFY(!a.defaultTransaction().active());  // last cursor done: a hard commit
    }

    // Work inside an explicit transaction stays unseen by other attachments until commit, and is
    // undone by rollback or by destruction.
    void explicitTransactionRollsBack()
    {
        testsupport::TestDatabase db;
        db::Connection a, b;
        open(a, db.path());
        open(b, db.path());
        const QString insert = QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA) VALUES (:T)");
        {
            db::Transaction t(a);
            Statement::exec(a, insert, {{"T", QStringLiteral("X")}}, &t);
            Statement::exec(a, insert, {{"T", QStringLiteral("Y")}}, &t);
            // The other connection sees 0 rows while this transaction itself sees 2.
            QCOMPARE(count(b, QStringLiteral("SIS_CODIGOS")), 0);
            QCOMPARE(Statement::scalar(a, QStringLiteral("SELECT COUNT(*) FROM SIS_CODIGOS"), {}, &t), QVariant(2));
            t.rollback();
            QVERIFY(!t.active());
        }
        {
            db::Transaction t(a);
            Statement::exec(a, insert, {{"T", QStringLiteral("Z")}}, &t);
        }  // never committed: the destructor rolls back
        QCOMPARE(count(a, QStringLiteral("SIS_CODIGOS")), 0);
        QCOMPARE(count(b, QStringLiteral("SIS_CODIGOS")), 0);
    }

    // A cursor tied to an explicit transaction cannot outlive its commit.
    void cursorEndsWithItsTransaction()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        QList<long> seen;
        c.onError = [&](const db::Error &e, bool &) { seen << e.code(); };
        auto t = std::make_unique<db::Transaction>(c);
        Statement cursor(c, t.get());
        cursor.prepare(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"));
        cursor.execute();
        QVERIFY(cursor.fetch());
        t->commit();
        // Rows were left: that is an error, never the quiet end of the rows.
        QVERIFY_THROWS_EXCEPTION(db::Error, cursor.fetch());
        // The failed fetch reached onError exactly once.
        QCOMPARE(seen.size(), 1);
        t.reset();
        // Closing after the transaction is gone reports nothing more.
        cursor.close();  // nothing more to say
        QCOMPARE(seen.size(), 1);
    }

    // Two ways to reach the same deadlock code: a row held by an uncommitted transaction, or a row
    // committed after a snapshot was taken.
    void lockConflict_data()
    {
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("row held by an open transaction") << false;
        QTest::newRow("row changed after the snapshot") << true;
    }

    void lockConflict()
    {
        QFETCH(bool, snapshot);
        testsupport::TestDatabase db;
        db::Connection a, b;
        open(a, db.path());
        open(b, db.path());
        Statement::exec(a, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('A', 1)"));
        const QString update = QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = :I WHERE TX_TABELA = 'A'");

        db::Transaction mine(b, snapshot ? db::Transaction::Isolation::Concurrency
                                         : db::Transaction::Isolation::ReadCommitted);
        // Started before the other update, so with Concurrency the snapshot comes before theirs
        // commits and the later change conflicts with it.
        mine.start();
        db::Transaction theirs(a);
        Statement::exec(a, update, {{"I", 2}}, &theirs);
        if (snapshot)
            theirs.commit();
        try {
            Statement::exec(b, update, {{"I", 3}}, &mine);
            QFAIL("no conflict");
        } catch (const db::Error &e) {
            QCOMPARE(e.code(), db::isc::deadlock);
            QVERIFY2(!e.lines().isEmpty(), qPrintable(e.message()));
        }
    }

    // kept returns one Statement per SQL text and prepares it again when its transaction or
    // attachment changes.
    void keptStatementIsPreparedOnceForEveryTransaction()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        const QString insert = QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, 1)");
        Statement &first = c.kept(insert);
        QCOMPARE(&c.kept(insert), &first);

        {
            db::Transaction undone(c);
            // The same object is bound to another transaction for this run only.
            Statement &st = c.kept(insert, &undone);
            st.setParams({{QStringLiteral("T"), QStringLiteral("DESFEITA")}});
            st.execute();
            undone.rollback();
        }
        // The transaction it ran in is gone: the next run is in the default one.
        Statement &st = c.kept(insert);
        QCOMPARE(&st, &first);
        st.setParams({{QStringLiteral("T"), QStringLiteral("FEITA")}});
        st.execute();
        // LIST returns just FEITA, because DESFEITA was rolled back with undone.
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT LIST(TX_TABELA) FROM SIS_CODIGOS")).toString(), QStringLiteral("FEITA"));

        // A new attachment: prepared on it again.
        c.disconnect();
        c.connect();
        Statement &again = c.kept(insert);
        again.setParams({{QStringLiteral("T"), QStringLiteral("DEPOIS")}});
        again.execute();
        // Two rows: FEITA from before the reconnect and DEPOIS after it.
        QCOMPARE(count(c, QStringLiteral("SIS_CODIGOS")), 2);

        // A text the server refuses is refused each time, never kept half made.
        c.onError = [](const db::Error &, bool &) {};
        // Two tries: the second must also fail, which shows that the failed prepare was not stored
        // as a kept statement.
        for (int i = 0; i < 2; ++i)
            QVERIFY_THROWS_EXCEPTION(db::Error, c.kept(QStringLiteral("SELECT NADA FROM SIS_CODIGOS")));
    }

    // The database is shut down from outside while a cursor, an explicit transaction and a
    // read-transaction cursor are open; what follows must fail in an orderly way, not crash.
    void lostConnectionDoesNotCrash()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA) VALUES ('A')"));
        Statement cursor(c);
        cursor.prepare(QStringLiteral("SELECT TX_TABELA FROM SIS_CODIGOS"));
        cursor.execute();
        db::Transaction pending(c);
        pending.start();
        Statement reading(c, &c.readTransaction());
        reading.prepare(QStringLiteral("SELECT TX_TABELA FROM SIS_CODIGOS"));
        reading.execute();

        const QString gfixPath = testsupport::firebirdTool(QStringLiteral("gfix"));
        QVERIFY2(!gfixPath.isEmpty(), testsupport::missingFirebirdTool(QStringLiteral("gfix")).constData());
        QProcess gfix;  // another program shuts the database down under us
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start(gfixPath, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                            QStringLiteral("0"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                            db.path()});
        // Waits up to 60 seconds for gfix to finish.
        QVERIFY(gfix.waitForFinished(60000));
        QVERIFY2(gfix.exitCode() == 0, gfix.readAll().constData());

        QList<long> seen;
        c.onError = [&](const db::Error &e, bool &) { seen << e.code(); };
        // The first query after the shutdown fails and is reported once through onError.
        QVERIFY_THROWS_EXCEPTION(db::Error, Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM SIS_CODIGOS")));
        QCOMPARE(seen.size(), 1);
        // Disconnect still succeeds on a dead attachment and ends every open transaction and
        // cursor.
        c.disconnect();
        QVERIFY(!c.connected());
        QVERIFY(!pending.active());
        QVERIFY(!c.readTransaction().active());
        QVERIFY(!reading.fetch());
    }

    void anotherProgramSharesTheFile()
    {
        testsupport::TestDatabase db;
        db::Connection c;
        open(c, db.path());
        // The open cursor keeps this attachment busy while the child attaches the same file.
        Statement held(c);  // keep the file busy with an open cursor
        held.prepare(QStringLiteral("SELECT * FROM RDB$RELATIONS"));
        held.execute();
        QVERIFY(held.fetch());

        // The child builds its engine root in a cache folder of its own, where a
        // broken one (linked character sets, no SuperClassic) must be replaced.
        QTemporaryDir cache;
        QString root;
        {
            // Set only inside this block, so engineRootFolder returns the root the child will
            // derive from the same cache folder.
            testsupport::EnvironmentVariable xdg("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
            root = db::engineRootFolder();
        }
        // A broken root is planted first: a conf file without ServerMode, and the intl library as
        // a symlink.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/intl")));
        QFile conf(root + QStringLiteral("/firebird.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("# nothing\n");
        conf.close();
        const QString system = testsupport::firebirdSystemFolder();
        QVERIFY2(!system.isEmpty(), "the Firebird folder of the client library was not found");
        QVERIFY(QFile::link(system + QStringLiteral("/intl/libfbintl.so"), root + QStringLiteral("/intl/libfbintl.so")));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // FIREBIRD is removed from the child's environment, so only XDG_CACHE_HOME is left to
        // locate its root.
        env.remove(QStringLiteral("FIREBIRD"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        env.insert(QStringLiteral("PLIMO_TEST_CHILD_DB"), db.path());
        child.setProcessEnvironment(env);
        // Runs this same executable again; main sees PLIMO_TEST_CHILD_DB and goes to childMain.
        child.start(QCoreApplication::applicationFilePath(), {});
        // Waits up to 120 seconds for the child.
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), root);

        // The child must have replaced the symlink with a real file and written SuperClassic into
        // the conf.
        QVERIFY(!QFileInfo(root + QStringLiteral("/intl/libfbintl.so")).isSymLink());
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(conf.readAll().contains("ServerMode = SuperClassic"));
        // The row the child committed is visible to this still-open attachment.
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'FILHO'")),
                 QVariant(7));
    }
};

int main(int argc, char **argv)
{
    // The QCoreApplication is created before the child check, so both paths have an application
    // object.
    QCoreApplication app(argc, argv);
    // A set variable marks this process as the child, which then runs childMain with that path and
    // skips the tests.
    if (qEnvironmentVariableIsSet("PLIMO_TEST_CHILD_DB"))
        return childMain(qEnvironmentVariable("PLIMO_TEST_CHILD_DB"));
    TestConnection test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_connection.moc"
