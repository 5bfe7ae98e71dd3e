/*
 * Tests how the embedded Firebird engine is set up. It covers where the lock folder beside a
 * database goes and with what permissions, when a lock folder or engine root is refused, how a
 * spoilt engine root is rebuilt, and that external functions cannot run. The same executable also
 * serves as a child program: main runs childMain instead of the tests when PLIMO_ENGINE_CHILD is
 * set. startProgram launches that child with a trimmed environment and a cache folder of its own.
 * The multi-process tests coordinate with the child through its standard output (the lock folder
 * path, or "held") and through a newline on its input that lets it go on.
 */
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "support/Environment.h"
#include "support/FormTest.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <iostream>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using db::Statement;

namespace {

// The ids that the root-only rows hand a folder to with chown, as a user and a group other than
// the test's own.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// Paths reach the POSIX calls below in the file system's encoding through QFile::encodeName.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so a comparison against it fails instead of the
    // helper throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // lstat does not follow links, so a linked folder reports the link's own mode. A failed lstat
    // gives 0, which none of the directory or mode checks here accept.
    return ::lstat(native(path).constData(), &st) == 0 ? st.st_mode : 0;
}

gid_t groupOf(const QString &path)
{
    struct stat st {};
    // gid_t(-1) stands for a failed lstat, so it never equals the group of a file that exists.
    return ::lstat(native(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// A program of its own: prepares the engine for the database it is given, as the
// program does, writes a row and tells which lock folder it used. With
// PLIMO_ENGINE_HOLD it stays attached until a line comes on its input.
int childMain(const QString &path)
{
    // The exit code tells the parent what happened: 3 for a refused engine set-up, 4 when the lock
    // table cannot be found or mapped, 1 for any other exception, 0 on success.
    try {
        // The engine is prepared for this database before connecting, so the FIREBIRD_LOCK printed
        // below is the folder it chose.
        db::prepareEmbeddedEngine(path);
        db::Connection c;
        c.setDatabaseName(path);
        c.connect();
        Statement::exec(c, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, 1)"),
                        {{"T", qEnvironmentVariable("PLIMO_ENGINE_ROW")}});
        // The parent reads this first line to learn which lock folder was used. endl flushes it so
        // the parent's waitForReadyRead wakes.
        std::cout << qgetenv("FIREBIRD_LOCK").toStdString() << std::endl;
        if (qEnvironmentVariableIsSet("PLIMO_ENGINE_TAKE_LOCK_TABLE")) {
            // As a program caught while its engine holds the lock table: the mutex that opens
            // the table (after the header's type, versions and time stamp) taken, and kept.
            const QDir lock(qEnvironmentVariable("FIREBIRD_LOCK"));
            // Exactly one lock table file must be in the folder. None or several makes the child
            // exit with 4.
            const QStringList tables = lock.entryList({QStringLiteral("fb_lock_*")}, QDir::Files);
            if (tables.size() != 1)
                return 4;
            const int fd = ::open(native(lock.filePath(tables.first())).constData(), O_RDWR);
            // MAP_SHARED ties the mapping to the file itself, so the mutex taken through it lives
            // in the table that other processes open.
            void *table = fd < 0 ? MAP_FAILED : ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (table == MAP_FAILED)
                return 4;
            ::pthread_mutex_lock(reinterpret_cast<pthread_mutex_t *>(static_cast<char *>(table) + 16));
            // Tells the parent the mutex is taken. The child then blocks on its input while still
            // holding it, and the test kills it there.
            std::cout << "held" << std::endl;
            std::string line;
            std::getline(std::cin, line);
            return 0;
        }
        // Hold mode keeps the attachment open until the parent writes a line, so another program
        // can attach while this one is still in.
        if (qEnvironmentVariableIsSet("PLIMO_ENGINE_HOLD")) {
            std::string line;
            std::getline(std::cin, line);
        }
        c.disconnect();
        return 0;
    } catch (const db::EngineSetupError &e) {
        std::cerr << e.what() << std::endl;
        return 3;
    } catch (const std::exception &e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}

// A fresh program as another user of the machine would start it: nothing of this
// process's engine set-up, an engine root of its own.
void startProgram(QProcess &child, const QString &database, const QString &cache, const QString &row, bool hold = false,
                  bool takeLockTable = false)
{
    // Starts from the system environment but drops FIREBIRD and FIREBIRD_LOCK, so the child
    // chooses its own engine root and lock folder. XDG_CACHE_HOME moves its cache, and with it the
    // engine root, to the given folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    env.insert(QStringLiteral("PLIMO_ENGINE_CHILD"), database);
    env.insert(QStringLiteral("PLIMO_ENGINE_ROW"), row);
    if (hold)
        env.insert(QStringLiteral("PLIMO_ENGINE_HOLD"), QStringLiteral("1"));
    if (takeLockTable)
        env.insert(QStringLiteral("PLIMO_ENGINE_TAKE_LOCK_TABLE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Runs this same test executable with no arguments. PLIMO_ENGINE_CHILD in the environment
    // makes main pass it to childMain.
    child.start(QCoreApplication::applicationFilePath(), {});
}


} // namespace

class TestEmbeddedEngine : public QObject {
    Q_OBJECT

private slots:
    void lockFolderLiesBesideTheDatabase_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("folder");
        QTest::newRow("local") << "/srv/dados/plimo.fdb" << "/srv/dados/firebird-lock";
        // A colon that comes after a slash stays part of a local path. A host before the colon,
        // with or without /port, marks a server database, which gets no lock folder.
        QTest::newRow("colon after a slash") << "/srv/a:b/plimo.fdb" << "/srv/a:b/firebird-lock";
        QTest::newRow("server") << "servidor:/srv/dados/plimo.fdb" << "";
        QTest::newRow("server and port") << "servidor/3051:/srv/dados/plimo.fdb" << "";
    }
    void lockFolderLiesBesideTheDatabase()
    {
        QFETCH(QString, database);
        QFETCH(QString, folder);
        QCOMPARE(db::lockFolderFor(database), folder);
    }

    // Programs reaching one file through a link share the real file's lock folder.
    void lockFolderOfALinkedDatabase()
    {
        QTemporaryDir real, other;
        QFile file(real.filePath(QStringLiteral("plimo.fdb")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The link sits in another folder, so the expected result is the real file's folder. It is
        // canonicalised because the temporary folder itself may lie behind a link.
        QVERIFY(QFile::link(file.fileName(), other.filePath(QStringLiteral("plimo.fdb"))));
        QCOMPARE(db::lockFolderFor(other.filePath(QStringLiteral("plimo.fdb"))),
                 QFileInfo(real.path()).canonicalFilePath() + QStringLiteral("/firebird-lock"));
    }

    void unsafeLockFolderIsRefused_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<bool>("needsRoot");
        // safe is whether lockFolderProblem must accept the folder: only the 0700, 2770 and 0755
        // folders owned by the test's user pass. needsRoot rows are skipped unless running as
        // root.
        QTest::newRow("private") << "0700" << true << false;
        QTest::newRow("shared with the database's group") << "2770" << true << false;
        QTest::newRow("readable by all") << "0755" << true << false;
        QTest::newRow("writable by all") << "0777" << false << false;
        QTest::newRow("writable by all, sticky") << "1777" << false << false;
        QTest::newRow("link to a private folder") << "link" << false << false;
        QTest::newRow("a file") << "file" << false << false;
        QTest::newRow("writable by another group") << "other group" << false << true;
        QTest::newRow("another user's") << "other user" << false << true;
    }
    void unsafeLockFolderIsRefused()
    {
        QFETCH(QString, make);
        QFETCH(bool, safe);
        QFETCH(bool, needsRoot);
        if (needsRoot && ::geteuid() != 0)
            QSKIP("giving a folder to another user or group needs root");
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("plimo.fdb"));
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString folder = dir.filePath(QStringLiteral("firebird-lock"));
        const QByteArray path = native(folder);
        if (make == QLatin1String("link")) {
            QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), folder));
        } else if (make == QLatin1String("file")) {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // Each remaining case starts from a private folder. It is then given to another group
            // with setgid and group write, given to another user, or set to the mode written in
            // make.
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
            if (make == QLatin1String("other group")) {
                QCOMPARE(::chown(path.constData(), uid_t(-1), nogroup), 0);
                QCOMPARE(::chmod(path.constData(), 02770), 0);
            } else if (make == QLatin1String("other user")) {
                QCOMPARE(::chown(path.constData(), nobody, uid_t(-1)), 0);
            } else {
                // make is read in base 8: for example, "1777" becomes 01777, sticky and writable
                // by all.
                QCOMPARE(::chmod(path.constData(), mode_t(make.toUInt(nullptr, 8))), 0);
            }
        }
        const QString problem = db::lockFolderProblem(folder, database);
        // An empty problem text means the folder is accepted. If the check fails, the text is
        // shown.
        QVERIFY2(problem.isEmpty() == safe, qPrintable(problem));
        if (safe) {
            db::prepareLockFolder(folder, database);
            return;
        }
        // A refused folder must make prepareLockFolder throw EngineSetupError. Its message must
        // carry both the fixed lead text and the same problem text that lockFolderProblem gave.
        try {
            db::prepareLockFolder(folder, database);
            QFAIL("an unsafe lock folder was taken");
        } catch (const db::EngineSetupError &e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(QStringLiteral("A pasta de travas")) && message.contains(problem), e.what());
        }
    }

    // Made on first use, shared with the users of the database through its group.
    void lockFolderIsMadeForTheDatabasesGroup()
    {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("plimo.fdb"));
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // As root, the database is given to nogroup, so the folder's group is checked against a
        // group other than the creator's own. Otherwise both simply carry the user's group.
        if (::geteuid() == 0)
            QCOMPARE(::chown(native(database).constData(), uid_t(-1), nogroup), 0);
        const QString folder = db::lockFolderFor(database);
        db::prepareLockFolder(folder, database);
        QVERIFY(S_ISDIR(modeOf(folder)));
        // 02770 is setgid (02000) plus read, write and search for owner and group (0770), with
        // nothing for others.
        QCOMPARE(modeOf(folder) & 07777, mode_t(02770));
        QCOMPARE(groupOf(folder), groupOf(database));
    }

    // Two programs, each with an engine root of its own as two users have, share one
    // database: both use the lock folder beside it, made by the first.
    void programsShareTheLockFolderBesideTheDatabase()
    {
        testsupport::TestDatabase database;
        QTemporaryDir cacheA, cacheB;
        const QString expected = database.folder() + QStringLiteral("/firebird-lock");

        QProcess a;
        startProgram(a, database.path(), cacheA.path(), QStringLiteral("A"), true);
        // A's first line means it is attached and holding, since hold is true. B then runs to the
        // end while A is still in.
        QVERIFY(a.waitForReadyRead(60000));
        QCOMPARE(QString::fromLocal8Bit(a.readLine()).trimmed(), expected);

        QProcess b;
        startProgram(b, database.path(), cacheB.path(), QStringLiteral("B"));
        QVERIFY(b.waitForFinished(60000));
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        QCOMPARE(QString::fromLocal8Bit(b.readAllStandardOutput()).trimmed(), expected);

        a.write("\n");
        QVERIFY(a.waitForFinished(60000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        // The folder that A made keeps mode 02770 after both programs have finished.
        QCOMPARE(modeOf(expected) & 07777, mode_t(02770));

        db::Connection c;
        c.setDatabaseName(database.path());
        c.connect();
        // Both rows, A and B, must be present afterwards.
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM SIS_CODIGOS WHERE TX_TABELA IN ('A', 'B')")),
                 QVariant(2));
    }

    // A program killed while its engine holds the database's lock table (the mutex every
    // lock on the database goes through) does not stop the others: the one attached all along
    // and one starting afterwards both get through, their rows saved.
    void programKilledHoldingTheLockTable()
    {
        // Fails at once, before any child starts, if db::sharedLocksSurviveKilledPrograms reports
        // false.
        QVERIFY(db::sharedLocksSurviveKilledPrograms());
        testsupport::TestDatabase database;
        QTemporaryDir cacheA, cacheB, cacheC;

        QProcess attached;
        startProgram(attached, database.path(), cacheA.path(), QStringLiteral("A"), true);
        QVERIFY(attached.waitForReadyRead(60000));
        // Discards the lock folder line. attached stays in until it gets a line on its input.
        attached.readLine();

        QProcess killed;
        startProgram(killed, database.path(), cacheB.path(), QStringLiteral("B"), false, true);
        QVERIFY(killed.waitForStarted(60000));
        QString said;
        // Output may arrive in pieces, so it is gathered until "held" appears or a read times out.
        // The lock folder line comes first.
        while (!said.contains(QStringLiteral("held")) && killed.waitForReadyRead(60000))
            said += QString::fromLocal8Bit(killed.readAllStandardOutput());
        QVERIFY2(said.contains(QStringLiteral("held")), qPrintable(said + QString::fromLocal8Bit(killed.readAllStandardError())));
        ::kill(pid_t(killed.processId()), SIGKILL);
        QVERIFY(killed.waitForFinished(10000));

        QProcess later;
        startProgram(later, database.path(), cacheC.path(), QStringLiteral("C"));
        // later is started without hold, so it must finish on its own within 30 seconds once it
        // gets past the lock table.
        QVERIFY2(later.waitForFinished(30000), "a program starting after the kill did not get through");
        QVERIFY2(later.exitCode() == 0, later.readAllStandardError().constData());
        attached.write("\n");
        QVERIFY2(attached.waitForFinished(30000), "the program attached all along did not get through");
        QVERIFY2(attached.exitCode() == 0, attached.readAllStandardError().constData());

        db::Connection c;
        c.setDatabaseName(database.path());
        c.connect();
        QCOMPARE(Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM SIS_CODIGOS WHERE TX_TABELA IN ('A', 'B', 'C')")),
                 QVariant(3));
    }

    // Another user's lock folder beside the database stops the program before it opens
    // anything, with a message that says what is wrong.
    void programRefusesAnUnsafeLockFolder()
    {
        testsupport::TestDatabase database;
        QTemporaryDir cache;
        const QByteArray lock = native(database.folder() + QStringLiteral("/firebird-lock"));
        // mkdir applies the umask, so chmod is needed to set 0777 outright.
        QCOMPARE(::mkdir(lock.constData(), 0777), 0);
        QCOMPARE(::chmod(lock.constData(), 0777), 0);
        QProcess child;
        startProgram(child, database.path(), cache.path(), QStringLiteral("X"));
        QVERIFY(child.waitForFinished(60000));
        // 3 is childMain's code for an EngineSetupError. The message checked says that any user
        // can write to the folder.
        QCOMPARE(child.exitCode(), 3);
        QVERIFY(QString::fromUtf8(child.readAllStandardError()).contains(QStringLiteral("qualquer usuário pode gravar nela")));
    }

    // A root spoilt since it was built (a configuration of SuperClassic only) is rebuilt from
    // the system's configuration with the settings that keep a database from running native
    // code and a server connection from falling back to legacy logins or plain text. The
    // root of another configuration (another version of the program) is left alone: a
    // program may be running on it.
    void brokenRootIsRebuiltFromTheSystemConfiguration()
    {
        QTemporaryDir cache;
        // FIREBIRD is set empty and XDG_CACHE_HOME is pointed at the temporary cache before
        // engineRootFolder is asked, so the root it names lies under that cache.
        testsupport::EnvironmentVariable firebird("FIREBIRD", QByteArray());
        testsupport::EnvironmentVariable xdg("XDG_CACHE_HOME", native(cache.path()));
        const QString root = db::engineRootFolder();
        QVERIFY(root.startsWith(cache.filePath(QStringLiteral("plimo/firebird-root-"))));
        // A root of another configuration: the same parent folder, but a different name after
        // firebird-root-.
        const QString another = cache.filePath(QStringLiteral("plimo/firebird-root-0123456789abcdef"));
        for (const QString &folder : {root, another}) {
            // Both roots are spoilt the same way: an intl folder and a firebird.conf holding only
            // the SuperClassic line.
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/intl")));
            QFile old(folder + QStringLiteral("/firebird.conf"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("ServerMode = SuperClassic\n");
        }

        // prepareEmbeddedEngine must return the rebuilt root and export it as FIREBIRD. The other
        // root's firebird.conf must stay byte for byte as written.
        QCOMPARE(db::prepareEmbeddedEngine(), root);
        QCOMPARE(readAll(another + QStringLiteral("/firebird.conf")), QByteArray("ServerMode = SuperClassic\n"));
        QCOMPARE(qEnvironmentVariable("FIREBIRD"), root);

        QFile conf(root + QStringLiteral("/firebird.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        const QByteArray text = conf.readAll();
        QFile system(QStringLiteral("/etc/firebird/3.0/firebird.conf"));
        QVERIFY(system.open(QIODevice::ReadOnly));
        // The rebuilt file must begin with the first 200 bytes of the system file, so its text was
        // copied in. It must also not be a link to that file.
        QVERIFY(text.startsWith(system.readAll().left(200)));  // the system's, read
        QVERIFY(!QFileInfo(root + QStringLiteral("/firebird.conf")).isSymLink());
        QStringList active;
        // Active settings are the lines that are not comments and contain '='. Each required
        // setting must be the only active line for its key, so neither a missing line nor a second
        // line for the same key passes.
        for (const QByteArray &line : text.split('\n'))
            if (!line.trimmed().startsWith('#') && line.contains('='))
                active << QString::fromUtf8(line.simplified());
        for (const char *setting : {"ServerMode = SuperClassic", "UdfAccess = None", "AuthClient = Srp256, Srp", "WireCrypt = Required"}) {
            // For example, "UdfAccess = None" gives the key UdfAccess, which is matched as
            // ^UdfAccess followed by a space.
            const QString key = QString::fromLatin1(setting).section(QLatin1Char(' '), 0, 0);
            QCOMPARE(active.filter(QRegularExpression(QStringLiteral("^%1 ").arg(key))), QStringList{QString::fromLatin1(setting)});
        }
        // The rebuilt root must be private to its owner, and its intl library a real file, not a
        // link.
        QCOMPARE(modeOf(root) & 0777, mode_t(0700));
        QVERIFY(!QFileInfo(root + QStringLiteral("/intl/libfbintl.so")).isSymLink());
    }

    void unsafeRootFolderIsRefused_data()
    {
        QTest::addColumn<QString>("make");
        QTest::newRow("writable by all") << "0777";
        QTest::newRow("another user's") << "other user";
    }
    void unsafeRootFolderIsRefused()
    {
        QFETCH(QString, make);
        if (make == QLatin1String("other user") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir cache;
        const QByteArray folder = native(cache.filePath(QStringLiteral("plimo")));
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        if (make == QLatin1String("other user"))
            QCOMPARE(::chown(folder.constData(), nobody, uid_t(-1)), 0);
        else
            QCOMPARE(::chmod(folder.constData(), 0777), 0);
        testsupport::EnvironmentVariable firebird("FIREBIRD", QByteArray());
        testsupport::EnvironmentVariable xdg("XDG_CACHE_HOME", native(cache.path()));
        // The refused set-up must leave no firebird-root folder inside the unsafe plimo folder.
        QVERIFY_THROWS_EXCEPTION(db::EngineSetupError, db::prepareEmbeddedEngine());
        QVERIFY(QDir(cache.filePath(QStringLiteral("plimo"))).entryList({QStringLiteral("firebird-root*")}).isEmpty());

        // Named from outside, the same rule holds.
        testsupport::EnvironmentVariable given("FIREBIRD", folder);
        QVERIFY_THROWS_EXCEPTION(db::EngineSetupError, db::prepareEmbeddedEngine());
    }

    // A database file declaring a function from a native library cannot call it: the
    // engine refuses, and the library is never loaded into the program.
    void externalFunctionsAreRefused()
    {
        testsupport::TestDatabase database;
        const QString library = QStringLiteral("ib_udf");
        db::Connection c;
        c.setDatabaseName(database.path());
        c.connect();
        Statement::exec(c, QStringLiteral("DECLARE EXTERNAL FUNCTION XABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                                          "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME '%1'").arg(library));
        c.disconnect();
        c.connect();
        try {
            // Calling the function must throw db::Error carrying the engine's message that the
            // module or entry point was not found.
            Statement::scalar(c, QStringLiteral("SELECT XABS(-2) FROM RDB$DATABASE"));
            QFAIL("the external function ran");
        } catch (const db::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("module name or entrypoint could not be found")), qPrintable(e.message()));
        }
        // /proc/self/maps lists the files mapped into this process, so the library's name must not
        // appear in it.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains(library.toUtf8()));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only a process started by startProgram has PLIMO_ENGINE_CHILD set. It runs childMain for
    // that database and exits with childMain's code.
    if (qEnvironmentVariableIsSet("PLIMO_ENGINE_CHILD"))
        return childMain(qEnvironmentVariable("PLIMO_ENGINE_CHILD"));
    TestEmbeddedEngine test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_embeddedengine.moc"
