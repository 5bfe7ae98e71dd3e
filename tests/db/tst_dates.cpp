/*
 * Checks that dates and timestamps come back as the same calendar day and time while the process
 * runs in a zone where the tested days have no local midnight. initTestCase switches TZ to São
 * Paulo, connects to the test database and creates the DIAS table, and cleanupTestCase disconnects
 * and puts the caller's TZ back. skippedMidnights_data combines target (column or bare parameter),
 * day, binding kind and time of day. skippedMidnights binds each value, reads it back and requires
 * a UTC QDateTime with the same day and time. A separate test builds a dialect 3 database through
 * isql-fb and reads its DATE, TIME and TIMESTAMP columns.
 */
#include "db/Connection.h"
#include "db/Statement.h"
#include "support/TestDatabase.h"

#include "core/CalendarTime.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QtTest>
#include <ctime>

using db::Statement;

// Dates are calendar values: the days below have no local midnight in São Paulo
// (daylight saving began at 00:00), and must come back as the days they are.
class TestDates : public QObject {
    Q_OBJECT

    testsupport::TestDatabase m_db;
    db::Connection m_conn;
    // Together with m_zone this records whether TZ was set before the tests and to what, so
    // cleanupTestCase can leave an unset TZ unset rather than set it to an empty value.
    bool m_hadZone = false;
    QByteArray m_zone;

    // How skippedMidnights builds the value it binds: a calendar QDateTime from
    // core::calendarDateTime, a plain local QDateTime, or a bare QDate. It travels through the
    // data table as an int.
    enum class Bound { Calendar, Local, Date };

private slots:
    void initTestCase()
    {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        // tzset makes the C library reread TZ. Without it, local-time conversions in this process
        // could keep using the previous zone.
        tzset();
        // The zone is really in force: Qt finds no such local time.
        QVERIFY(!QDateTime(QDate(2018, 11, 4), QTime(0, 0)).isValid());

        m_conn.setDatabaseName(m_db.path());
        m_conn.connect();
        // In dialect 1 DATE is a date with a time of day, as TIMESTAMP is.
        Statement::exec(m_conn, QStringLiteral("CREATE TABLE DIAS (ID INTEGER, TS TIMESTAMP, D DATE)"));
    }

    void cleanupTestCase()
    {
        m_conn.disconnect();
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        // Rereads the restored TZ so that code running later in this process sees the original
        // zone again.
        tzset();
    }

    void skippedMidnights_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("bound");
        const QList<QDate> days{QDate(2018, 11, 4), QDate(2012, 10, 21)};
        const QList<std::pair<const char *, Bound>> kinds{
            {"calendar value", Bound::Calendar}, {"local value", Bound::Local}, {"QDate", Bound::Date}};
        for (const char *target : {"TS", "D", "parameter"})
            for (const QDate &day : days)
                for (const auto &[name, kind] : kinds)
                    for (const QTime time : {QTime(0, 0), QTime(0, 30, 15)}) {
                        // A QDate has no time of day, so it gets only the midnight row. Each
                        // target then has 2 days × (2 + 2 + 1) = 10 rows, 30 rows in all.
                        if (kind == Bound::Date && time != QTime(0, 0))
                            continue;
                        QTest::addRow("%s %s %s %s", target, qPrintable(day.toString(Qt::ISODate)), name,
                                      qPrintable(time.toString()))
                            << QString::fromLatin1(target) << day << time << int(kind);
                    }
    }

    void skippedMidnights()
    {
        QFETCH(QString, target);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(int, bound);
        QVariant value;
        switch (Bound(bound)) {
        case Bound::Calendar:
            value = core::calendarDateTime(day, time);
            break;
        case Bound::Local:
            // For 2018-11-04 at 00:00 this is the invalid QDateTime checked in initTestCase, so
            // this row tests how binding treats a local time that does not exist.
            value = QDateTime(day, time);
            break;
        case Bound::Date:
            value = day;
            break;
        }
        // Every row inserts into the one DIAS table, so a static counter gives each data row its
        // own ID and the SELECT finds only that row's value.
        static int id = 0;
        ++id;
        QVariant read;
        // The parameter case writes to no column. It tests only the trip through binding and CAST.
        if (target == u"parameter") {
            read = Statement::scalar(m_conn, QStringLiteral("SELECT CAST(:V AS TIMESTAMP) FROM RDB$DATABASE"),
                                     {{"V", value}});
        } else {
            Statement::exec(m_conn, QStringLiteral("INSERT INTO DIAS (ID, %1) VALUES (:ID, :V)").arg(target),
                            {{"ID", id}, {"V", value}});
            // Reads back through the driver. The EXTRACT query below asks the server instead:
            // 2018-11-04 at 00:30:15 must give 4 × 100 + 0 = 400, while a shift to 23:00 of the
            // day before would give 3 × 100 + 23 = 323.
            read = Statement::scalar(m_conn, QStringLiteral("SELECT %1 FROM DIAS WHERE ID = :ID").arg(target),
                                     {{"ID", id}});
            // The server holds the day itself, not a neighbour of it.
            QCOMPARE(Statement::scalar(m_conn,
                                       QStringLiteral("SELECT EXTRACT(DAY FROM %1) * 100 + EXTRACT(HOUR FROM %1)"
                                                      " FROM DIAS WHERE ID = :ID").arg(target),
                                       {{"ID", id}}).toInt(),
                     day.day() * 100 + time.hour());
        }
        QCOMPARE(read.typeId(), int(QMetaType::QDateTime));
        const QDateTime dt = read.toDateTime();
        QVERIFY(dt.isValid());
        // Whatever the binding kind, the result must be a UTC QDateTime holding the wall time that
        // was written, so no zone can move it into or out of a gap.
        QCOMPARE(dt.timeSpec(), Qt::UTC);
        QCOMPARE(dt.date(), day);
        QCOMPARE(dt.time(), time);
    }

    // A database of SQL dialect 3 (a server's, say) has true DATE and TIME columns:
    // they read as QDate and QTime, still without a zone.
    void dateAndTimeColumnsOfDialect3()
    {
        // The dialect 3 database goes in the same folder as the shared test database, under its
        // own file name.
        const QString path = QDir(m_db.folder()).filePath(QStringLiteral("dialeto3.fdb"));
        QProcess isql;
        isql.setProcessChannelMode(QProcess::MergedChannels);
        // With -bail, isql stops at the first failing command. A failed CREATE therefore shows as
        // a non-zero exit code, and QVERIFY2 prints the merged output.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")});
        QVERIFY(isql.waitForStarted(30000));
        isql.write(QStringLiteral("SET SQL DIALECT 3;\n"
                                  "CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1252;\n"
                                  "CREATE TABLE T (ID INTEGER, D DATE, H TIME, TS TIMESTAMP);\n"
                                  "COMMIT;\n").arg(path).toUtf8());
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(60000));
        QVERIFY2(isql.exitCode() == 0, isql.readAll().constData());

        db::Connection c;
        c.setDatabaseName(path);
        c.connect();
        // D gets a local QDateTime inside the 2018 gap and TS a local time inside the 2012 gap.
        // The reads below expect D as a QDate and TS as the calendar value with the same wall
        // time.
        Statement::exec(c, QStringLiteral("INSERT INTO T (ID, D, H, TS) VALUES (1, :D, :H, :TS)"),
                        {{"D", QDateTime(QDate(2018, 11, 4), QTime(0, 0))},  // local, in the gap
                         {"H", QTime(0, 0, 1)},
                         {"TS", QDateTime(QDate(2012, 10, 21), QTime(0, 15))}});
        Statement s(c);
        s.prepare(QStringLiteral("SELECT D, H, TS FROM T WHERE D = :D"));
        // Filtering on a QDate parameter must match the stored DATE, so exactly one row is
        // fetched.
        s.setParam(QStringLiteral("D"), QDate(2018, 11, 4));
        s.execute();
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0), QVariant(QDate(2018, 11, 4)));
        QCOMPARE(s.value(1), QVariant(QTime(0, 0, 1)));
        QCOMPARE(s.value(2), QVariant(core::calendarDateTime(QDate(2012, 10, 21), QTime(0, 15))));
        QVERIFY(!s.fetch());
        c.disconnect();
    }
};

PLIMO_TEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
