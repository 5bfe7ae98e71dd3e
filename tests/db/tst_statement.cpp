/*
 * Exercises db::Statement against a scratch database: the SQL text's named parameters, values sent
 * and read back for each column type, errors from the server, refusals raised before anything is
 * sent, RETURNING, repeated runs of one prepared statement, plans, deferred blobs and column
 * descriptions. initTestCase connects m_conn to the TestDatabase path and creates TIPOS. Later
 * tests share that table, so they keep their IDs apart: a rising counter in roundTrip, and fixed
 * negative or hundreds values elsewhere. Several tests count the errors the connection reports
 * through m_conn.onError and clear it afterwards. Many check that the default transaction is no
 * longer active once a statement ends.
 */
#include "db/Columns.h"
#include "db/Connection.h"
#include "db/Fb.h"
#include "db/SqlText.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"

#include "core/CalendarTime.h"
#include "core/Money.h"
#include "support/TestMain.h"

#include <ibase.h>

#include <QDateTime>
#include <QtTest>

using db::Statement;

// One connection is opened once in initTestCase and used by every slot, so rows and tables created
// by one test stay visible to the tests after it.
class TestStatement : public QObject {
    Q_OBJECT

    testsupport::TestDatabase m_db;
    // Declared after m_db, so it is constructed after it and destroyed before it.
    db::Connection m_conn;

private slots:
    // TIPOS has one column per kind of value under test. BB and BT are a binary and a text blob,
    // told apart by their SUB_TYPE.
    void initTestCase()
    {
        m_conn.setDatabaseName(m_db.path());
        m_conn.connect();
        Statement::exec(m_conn, QStringLiteral(
            "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, I INTEGER, S SMALLINT, N92 NUMERIC(9,2),"
            " N41 NUMERIC(4,1), N152 NUMERIC(15,2), D DOUBLE PRECISION, V VARCHAR(40), C CHAR(10),"
            " TS DATE, BB BLOB SUB_TYPE 0, BT BLOB SUB_TYPE 1, L BOOLEAN)"));
    }

    // Each row gives the SQL as written, the text expected to go to the server, and the parameter
    // names found, upper-cased and in order of appearance.
    void namedParams_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("names");
        // A name used twice yields two '?' and two entries, "ID" and "ID", even with different
        // case. Statement::paramNames later reduces these to one.
        QTest::newRow("repeated, any case") << "A = :id OR B = :Id" << "A = ? OR B = ?" << QStringList{"ID", "ID"};
        // Letters, digits, '_' and '$' continue a name and '+' ends it, so ":a_1$b+1" becomes
        // "?+1" with the name "A_1$B".
        QTest::newRow("name characters") << "X = :a_1$b+1" << "X = ?+1" << QStringList{"A_1$B"};
        // Text inside single quotes is skipped, including a doubled quote that stays inside the
        // string, so only ":c" counts.
        QTest::newRow("in quotes") << "X = ':a' AND Y = 'it''s :b' AND Z = :c" << "X = ':a' AND Y = 'it''s :b' AND Z = ?"
                                   << QStringList{"C"};
        QTest::newRow("in a quoted name") << "SELECT \"A:B\" FROM T WHERE K=:k" << "SELECT \"A:B\" FROM T WHERE K=?"
                                          << QStringList{"K"};
        QTest::newRow("in comments") << "X = 1 -- :a\nAND /* :b */ Y = :c" << "X = 1 -- :a\nAND /* :b */ Y = ?"
                                     << QStringList{"C"};
        QTest::newRow("colon in a string") << "H = '10:30' AND K = :k" << "H = '10:30' AND K = ?" << QStringList{"K"};
        // A colon followed by another colon or by a space is not a parameter and is left as it
        // stands.
        QTest::newRow("double colon") << "X::Y = :k" << "X::Y = ?" << QStringList{"K"};
        QTest::newRow("lone colon") << "X = : Y" << "X = : Y" << QStringList{};
        // In a procedure or block body, ":V" names a local variable, so the whole text is sent
        // unchanged and no names are reported.
        QTest::newRow("procedure body") << "CREATE PROCEDURE P AS DECLARE V INT; BEGIN SELECT 1 FROM T INTO :V; END"
                                        << "CREATE PROCEDURE P AS DECLARE V INT; BEGIN SELECT 1 FROM T INTO :V; END"
                                        << QStringList{};
        QTest::newRow("execute block after a comment") << "/* x */ execute block as declare v int; begin v = :v; end"
                                                       << "/* x */ execute block as declare v int; begin v = :v; end"
                                                       << QStringList{};
        // An EXECUTE BLOCK's own parameter list does take named values. ":a" and ":B" there become
        // '?', while ":A" and ":B" in the body stay variables.
        QTest::newRow("execute block's parameters")
            << "EXECUTE BLOCK (A INTEGER = :a, /* :c */ B VARCHAR(5) = :B) AS DECLARE V INT; BEGIN V = :A + :B; END"
            << "EXECUTE BLOCK (A INTEGER = ?, /* :c */ B VARCHAR(5) = ?) AS DECLARE V INT; BEGIN V = :A + :B; END"
            << QStringList{"A", "B"};
        QTest::newRow("execute block returning, no parameters")
            << "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = :N; SUSPEND; END"
            << "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = :N; SUSPEND; END" << QStringList{};
    }

    void namedParams()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sent);
        QFETCH(QStringList, names);
        QStringList found;
        // replaceNamedParams fills the list through its pointer argument and returns the rewritten
        // SQL.
        QCOMPARE(db::sqltext::replaceNamedParams(sql, &found), sent);
        QCOMPARE(found, names);
    }

    void repeatedParamTakesOneValue()
    {
        Statement s(m_conn);
        // ":n" and ":N" are one parameter. The quoted ':n' and the commented ":other" are not
        // parameters at all.
        s.prepare(QStringLiteral("SELECT CAST(:n AS INTEGER) + CAST(:N AS INTEGER) AS TOTAL, ':n' AS LITERAL"
                                 " FROM RDB$DATABASE /* :other */"));
        // Unlike replaceNamedParams, the statement lists a repeated name once. One setParam
        // therefore feeds both places: 21 + 21 gives the 42 checked below.
        QCOMPARE(s.paramNames(), QStringList{"N"});
        // hasParam and value accept names in any case.
        QVERIFY(s.hasParam(QStringLiteral("n")));
        s.setParam(QStringLiteral("n"), 21);
        s.execute();
        QVERIFY(s.fetch());
        QCOMPARE(s.value(QStringLiteral("total")), QVariant(42));
        QCOMPARE(s.value(QStringLiteral("LITERAL")), QVariant(QStringLiteral(":n")));
        QVERIFY(!s.fetch());
    }

    // Each row names a TIPOS column, the value sent and the value expected back. The two QVariants
    // are compared both by type and by value.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("out");

        const QString accents = QStringLiteral("Avanço ãéíõúç €");
        QByteArray binary;
        // 7 is odd, so i * 7 cycles through all 256 byte values every 256 steps. Over 70000 bytes,
        // each value occurs many times.
        for (int i = 0; i < 70000; ++i)  // more than one segment, every byte value
            binary += char(i * 7);
        QString longText;
        for (int i = 0; i < 3000; ++i)
            longText += accents + QString::number(i);

        QTest::newRow("integer") << "I" << QVariant(123456) << QVariant(123456);
        QTest::newRow("integer from text") << "I" << QVariant(QStringLiteral("-42")) << QVariant(-42);
        QTest::newRow("smallint") << "S" << QVariant(-7) << QVariant(-7);
        // At scale 2, 1.005 rounds half up to 1.01. -2.345 becomes -2.35, so a negative half goes
        // away from zero.
        QTest::newRow("numeric(9,2) half up") << "N92" << QVariant(1.005) << QVariant(1.01);
        QTest::newRow("numeric(9,2) negative half") << "N92" << QVariant(-2.345) << QVariant(-2.35);
        // An integer sent to a NUMERIC column comes back as a double, 7.0, so the typeId check in
        // roundTrip sees a double.
        QTest::newRow("numeric(9,2) from integer") << "N92" << QVariant(7) << QVariant(7.0);
        QTest::newRow("numeric(9,2) from money") << "N92" << QVariant::fromValue(core::Money::fromScaled(12345))
                                                 << QVariant(1.23);
        // NUMERIC(4,1) keeps one decimal: 12.34 is stored as 12.3.
        QTest::newRow("numeric(4,1)") << "N41" << QVariant(12.34) << QVariant(12.3);
        QTest::newRow("numeric(15,2)") << "N152" << QVariant(1234567.25) << QVariant(1234567.25);
        QTest::newRow("double") << "D" << QVariant(3.14159) << QVariant(3.14159);
        QTest::newRow("varchar WIN1252") << "V" << QVariant(accents) << QVariant(accents);
        // An empty string must come back as an empty string, not as NULL.
        QTest::newRow("varchar empty is not null") << "V" << QVariant(QString(u""_qs)) << QVariant(QString(u""_qs));
        // The leading space of a CHAR value survives. Only the padding up to CHAR(10) is trimmed
        // on reading.
        QTest::newRow("char trimmed") << "C" << QVariant(QStringLiteral(" ab")) << QVariant(QStringLiteral(" ab"));
        const QDateTime leapNoon = core::calendarDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 120));
        QTest::newRow("timestamp") << "TS" << QVariant(leapNoon) << QVariant(leapNoon);
        // A plain QDateTime with the same date and time reads back equal to the calendarDateTime
        // value, so the stored value follows the wall-clock fields.
        QTest::newRow("timestamp from a local value") << "TS"
                                                      << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 120)))
                                                      << QVariant(leapNoon);
        // A QDate sent to the DATE column returns as a calendarDateTime of that day, not as a
        // QDate.
        QTest::newRow("date") << "TS" << QVariant(QDate(2024, 1, 2)) << QVariant(core::calendarDateTime(QDate(2024, 1, 2)));
        QTest::newRow("blob binary") << "BB" << QVariant(binary) << QVariant(binary);
        QTest::newRow("blob text") << "BT" << QVariant(longText) << QVariant(longText);
        QTest::newRow("boolean") << "L" << QVariant(true) << QVariant(true);
        QTest::newRow("null integer") << "I" << QVariant() << QVariant();
        QTest::newRow("null text") << "V" << QVariant() << QVariant();
        QTest::newRow("null blob") << "BB" << QVariant() << QVariant();
        // An invalid QDate is sent as NULL and reads back as an invalid QVariant.
        QTest::newRow("invalid date is null") << "TS" << QVariant(QDate()) << QVariant();
    }

    void roundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, in);
        QFETCH(QVariant, out);
        // Static, so it keeps counting across data rows. Each row inserts a fresh primary key (1,
        // 2, 3 …) into the shared TIPOS.
        static int id = 0;
        ++id;
        Statement::exec(m_conn, QStringLiteral("INSERT INTO TIPOS (ID, %1) VALUES (:ID, :VALOR)").arg(column),
                        {{"ID", id}, {"VALOR", in}});
        const QVariant read = Statement::scalar(m_conn, QStringLiteral("SELECT %1 FROM TIPOS WHERE ID = :ID").arg(column),
                                                {{"ID", id}});
        // Compared apart from the value so that, for example, 7 read back as an int instead of 7.0
        // fails here.
        QCOMPARE(read.typeId(), out.typeId());
        QCOMPARE(read, out);
    }

    // Nothing is cut or guessed on our side: the server refuses, in its words.
    // The server itself must see the characters, not bytes it would carry blindly.
    void textIsWin1252OnTheServer()
    {
        Statement s(m_conn);
        // UPPER and the UTF8 cast run on the server. The results show that the server received the
        // characters themselves.
        s.prepare(QStringLiteral("SELECT UPPER(CAST(:T AS VARCHAR(20))) AS UP,"
                                 " OCTET_LENGTH(CAST(CAST(:T AS VARCHAR(20)) AS VARCHAR(20) CHARACTER SET UTF8)) AS BYTES"
                                 " FROM RDB$DATABASE"));
        s.setParam(QStringLiteral("T"), QStringLiteral("ação €"));
        s.execute();
        QVERIFY(s.fetch());
        QCOMPARE(s.value(QStringLiteral("UP")), QVariant(QStringLiteral("AÇÃO €")));
        // Six characters take 10 bytes in UTF8: a, o and the space take 1 each, ç and ã take 2
        // each, and € takes 3.
        QCOMPARE(s.value(QStringLiteral("BYTES")), QVariant(10));
    }

    void badValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QString>("line");
        // 41 characters for VARCHAR(40) must fail on the server, not be cut to fit before sending.
        QTest::newRow("text longer than the column") << "V" << QVariant(QString(41, u'x')) << "string right truncation";
        QTest::newRow("not a number") << "I" << QVariant(QStringLiteral("12abc"))
                                      << "conversion error from string \"12abc\"";
        QTest::newRow("numeric overflow") << "N92" << QVariant(1e10) << "numeric value is out of range";
    }

    void badValues()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, in);
        QFETCH(QString, line);
        QList<long> seen;
        // The handler gets every error the connection reports, before the exception reaches the
        // caller. The bool reference is left untouched here.
        m_conn.onError = [&](const db::Error &e, bool &) { seen << e.code(); };
        try {
            Statement::exec(m_conn, QStringLiteral("INSERT INTO TIPOS (ID, %1) VALUES (-1, :VALOR)").arg(column),
                            {{"VALOR", in}});
            QFAIL("no error");
        } catch (const db::Error &e) {
            QCOMPARE(e.code(), 335544569L);  // Dynamic SQL Error
            QCOMPARE(e.sqlCode(), -303);
            // The server's own message lines must include the expected phrase. On failure, the
            // full message is printed.
            QVERIFY2(e.lines().contains(line), qPrintable(e.message()));
        }
        m_conn.onError = nullptr;
        // The handler heard exactly one error, and the failed INSERT left no row with ID -1.
        QCOMPARE(seen, QList<long>{335544569L});
        QCOMPARE(Statement::scalar(m_conn, QStringLiteral("SELECT COUNT(*) FROM TIPOS WHERE ID = -1")), QVariant(0));
    }

    // Values we cannot send faithfully stop before the server sees anything: no
    // database error, no row, and no transaction left open behind them.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("words");
        const QString insertTs = QStringLiteral("INSERT INTO TIPOS (ID, TS) VALUES (-2, :VALOR)");
        // Each row gives SQL with :VALOR, the value, and a word the refusal's message must
        // contain. Day-first and month-first texts alike are refused rather than interpreted.
        QTest::newRow("date typed day first") << insertTs << QVariant(QStringLiteral("03/04/2024")) << "VALOR";
        QTest::newRow("date typed month first") << insertTs << QVariant(QStringLiteral("04/03/2024")) << "VALOR";
        QTest::newRow("date word for the server") << insertTs << QVariant(QStringLiteral("NOW")) << "VALOR";
        // A QTime alone and a bare number are not accepted for a date column either.
        QTest::newRow("a time alone for a timestamp") << insertTs << QVariant(QTime(10, 30)) << "VALOR";
        QTest::newRow("number for a date") << insertTs << QVariant(45000) << "VALOR";
        // A 16-bit length would have sent 70 000 % 65 536 bytes, and the column takes that.
        QTest::newRow("text over the message limit")
            << QStringLiteral("INSERT INTO TIPOS (ID, BT) VALUES (-2, CAST(:VALOR AS VARCHAR(32765)))")
            << QVariant(QString(70000, u'x')) << "65535";
        // Here a 1000-byte blob is bound to :B and written before the oversize text is refused. No
        // row may appear even so.
        QTest::newRow("text over the limit, blob written first")
            << QStringLiteral("INSERT INTO TIPOS (ID, BB, V) VALUES (-2, :B, :VALOR)")
            << QVariant(QString(65536, u'x')) << "65536";
        // Converted, they would be stored as '?'.
        QTest::newRow("CJK into a text column") << QStringLiteral("INSERT INTO TIPOS (ID, V) VALUES (-2, :VALOR)")
                                                << QVariant(QStringLiteral("P中")) << "中";
        QTest::newRow("emoji into a text blob") << QStringLiteral("INSERT INTO TIPOS (ID, BT) VALUES (-2, :VALOR)")
                                                << QVariant(QStringLiteral("ok 😀")) << "😀";
        QTest::newRow("right-to-left mark, blob written first")
            << QStringLiteral("INSERT INTO TIPOS (ID, BB, V) VALUES (-2, :B, :VALOR)")
            << QVariant(QStringLiteral("a\u200Fb")) << "\u200F";
    }

    // A look-up by a text with characters the database has no place for is refused: converted,
    // it would find the record that has '?' where they stand. So is such a text written into
    // the SQL itself.
    void unencodableTextFindsNothingElse()
    {
        // The row holds 'P?'. A search for "P中" with 中 replaced by '?' would find it, which is
        // exactly what the refusal below must prevent.
        Statement::exec(m_conn, QStringLiteral("INSERT INTO TIPOS (ID, V) VALUES (-3, 'P?')"));
        Statement s(m_conn);
        s.prepare(QStringLiteral("SELECT ID FROM TIPOS WHERE V = :CODIGO"));
        s.setParam(QStringLiteral("CODIGO"), QStringLiteral("P中"));
        try {
            s.execute();
            QFAIL("sent");
        } catch (const db::UnencodableText &e) {
            QCOMPARE(e.text(), QStringLiteral("P中"));
            QCOMPARE(e.characters(), QStringList{QStringLiteral("中")});
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("O texto \"P中\" tem caracteres que o banco de dados não aceita: 中."));
        }
        s.setParam(QStringLiteral("CODIGO"), QStringLiteral("P?"));
        // With the text set to 'P?', the same prepared statement now finds row -3.
        QCOMPARE(s.firstValue({}), QVariant(-3));
        // A literal with such a character inside the SQL text is refused at prepare time.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, s.prepare(QStringLiteral("SELECT ID FROM TIPOS WHERE V = 'P中'")));
        // Removed so that later counts over TIPOS do not see it.
        Statement::exec(m_conn, QStringLiteral("DELETE FROM TIPOS WHERE ID = -3"));
    }

    void refusedBeforeSending()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(QString, words);
        int heard = 0;
        // Any error the connection reports would show up here. It must stay 0, since nothing
        // reached the server.
        m_conn.onError = [&](const db::Error &, bool &) { ++heard; };
        Statement s(m_conn);
        s.prepare(sql);
        s.setParam(QStringLiteral("VALOR"), value);
        // Only the rows whose SQL names :B get a blob, so the refusal comes after a blob has
        // already been written.
        if (s.hasParam(QStringLiteral("B")))
            s.setParam(QStringLiteral("B"), QByteArray(1000, 'b'));
        try {
            s.execute();
            QFAIL("sent");
        } catch (const std::invalid_argument &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(words), e.what());
        }
        m_conn.onError = nullptr;
        QCOMPARE(heard, 0);
        // The refusal must not leave the default transaction started, whether or not a blob was
        // written first.
        QVERIFY(!m_conn.defaultTransaction().active());
        QCOMPARE(Statement::scalar(m_conn, QStringLiteral("SELECT COUNT(*) FROM TIPOS WHERE ID = -2")), QVariant(0));
        // Setting a name the SQL does not contain is refused too.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, s.setParam(QStringLiteral("OUTRO"), 1));
    }

    // The length word of a VARCHAR is the server's word; the field's size is ours.
    void textFieldOfAMessage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("charSet");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QVariant>("value");
        // Builds a VARYING field: a 2-byte length in host byte order, then the bytes. The length
        // may claim more than the bytes that follow.
        const auto varying = [](quint16 length, const QByteArray &bytes) {
            return QByteArray(reinterpret_cast<const char *>(&length), 2) + bytes;
        };
        QTest::newRow("varchar") << int(SQL_VARYING) << 53 << varying(3, "a\xe7\xe3zz")
                                 << QVariant(QStringLiteral("açã"));
        // A length word of 60000 against a declared size of 5 yields only the 5 bytes of the
        // field, "abcde".
        QTest::newRow("varchar length past the column") << int(SQL_VARYING) << 53 << varying(60000, "abcde")
                                                        << QVariant(QStringLiteral("abcde"));
        QTest::newRow("octets past the column") << int(SQL_VARYING) << 1 << varying(0xFFFF, "\x01\x02\x03\x04\x05")
                                                << QVariant(QByteArray("\x01\x02\x03\x04\x05"));
        // SQL_TEXT of 5 bytes loses its trailing spaces and keeps the leading one.
        QTest::newRow("char padding trimmed") << int(SQL_TEXT) << 53 << QByteArray(" ab  ") << QVariant(QStringLiteral(" ab"));
    }

    void textFieldOfAMessage()
    {
        QFETCH(int, type);
        QFETCH(int, charSet);
        QFETCH(QByteArray, field);
        QFETCH(QVariant, value);
        // The field size the decoder must hold to, whatever the length word says.
        const unsigned declared = 5;
        // Bytes the server never meant for this field lie after it.
        const QByteArray message = field + QByteArray(70000, 'Z');
        QCOMPARE(db::fb::decodeText(message.constData(), unsigned(type), declared, unsigned(charSet)), value);
    }

    // What the database stored, as RETURNING hands it back, not what was sent.
    void returningGivesTheStoredRow()
    {
        Statement s(m_conn);
        s.prepare(QStringLiteral("INSERT INTO TIPOS (ID, N92, V) VALUES (:ID, :N, :V) RETURNING ID, N92, UPPER(V)"));
        // setParams sets several names at once. 12.345 becomes 12.35 at scale 2.
        s.setParams({{"ID", 900}, {"N", 12.345}, {"V", QStringLiteral("preço")}});
        s.execute();
        // A statement with RETURNING gives its row right after execute, with no fetch. The row is
        // read by index or by name.
        QCOMPARE(s.value(0), QVariant(900));
        QCOMPARE(s.value(QStringLiteral("N92")), QVariant(12.35));
        QCOMPARE(s.value(2), QVariant(QStringLiteral("PREÇO")));
        QCOMPARE(s.rowsAffected(), 1);
        QVERIFY(!m_conn.defaultTransaction().active());  // committed with the statement
        QCOMPARE(Statement::scalar(m_conn, QStringLiteral("SELECT N92 FROM TIPOS WHERE ID = 900")), QVariant(12.35));
    }

    void preparedOnceRunsWithNewValues()
    {
        Statement::exec(m_conn, QStringLiteral("CREATE TABLE SOMA (GRUPO INTEGER, VALOR NUMERIC(9,2))"));
        // i % 2 puts 1, 3, 5 in group 1 (sum 9) and 2, 4, 6 in group 0 (sum 12), three rows each.
        for (int i = 1; i <= 6; ++i)
            Statement::exec(m_conn, QStringLiteral("INSERT INTO SOMA VALUES (:G, :V)"), {{"G", i % 2}, {"V", i}});
        Statement s(m_conn);
        s.prepare(QStringLiteral("SELECT COUNT(*), SUM(VALOR) FROM SOMA WHERE GRUPO = :G"));
        QVERIFY(!m_conn.defaultTransaction().active());  // preparing committed nothing of its own
        const QList<std::pair<int, double>> expected{{1, 9.0}, {0, 12.0}, {1, 9.0}};
        for (int round = 0; round < expected.size(); ++round) {
            // Rounds 0, 1 and 2 ask for groups 1, 0 and 1, matching the expected list.
            s.setParam(QStringLiteral("G"), round % 2 == 0 ? 1 : 0);
            s.execute();
            QVERIFY(s.fetch());
            QCOMPARE(s.value(0), QVariant(3));
            QCOMPARE(s.value(1), QVariant(expected.at(round).second));
            QVERIFY(!s.fetch());
        }
        // A row added between runs is seen by the next run of the same prepared statement.
        Statement::exec(m_conn, QStringLiteral("INSERT INTO SOMA VALUES (1, 0.5)"));
        s.setParam(QStringLiteral("G"), 1);
        s.execute();
        QVERIFY(s.fetch());
        // Group 1 now holds 1 + 3 + 5 + 0.5 = 9.5.
        QCOMPARE(s.value(1), QVariant(9.5));
        s.close();
    }

    void plainSelect_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("plain");
        // Only reads that lock nothing and are a SELECT or WITH query count as plain. FOR UPDATE,
        // WITH LOCK, a selectable block and DML, even with RETURNING, do not.
        QTest::newRow("select") << "SELECT ID FROM TIPOS WHERE ID = :ID" << true;
        QTest::newRow("select after a comment") << "/* lista */ select ID from TIPOS" << true;
        QTest::newRow("common table expression") << "WITH X AS (SELECT ID FROM TIPOS) SELECT ID FROM X" << true;
        QTest::newRow("for update") << "SELECT ID FROM TIPOS FOR UPDATE" << false;
        QTest::newRow("with lock") << "SELECT ID FROM TIPOS WHERE ID = 1 WITH LOCK" << false;
        QTest::newRow("selectable block") << "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END" << false;
        QTest::newRow("insert") << "INSERT INTO TIPOS (ID) VALUES (:ID)" << false;
        QTest::newRow("update returning") << "UPDATE TIPOS SET I = 1 WHERE ID = 0 RETURNING I" << false;
    }

    void plainSelect()
    {
        QFETCH(QString, sql);
        QFETCH(bool, plain);
        Statement s(m_conn);
        s.prepare(sql);
        QCOMPARE(s.isPlainSelect(), plain);
    }

    // How the server reads a statement's rows: a sort of them all, or an index followed in
    // order. A database opened in this process sends no rows over a network.
    void planAndWhereRowsComeFrom()
    {
        Statement sorted(m_conn);
        sorted.prepare(QStringLiteral("SELECT ID FROM TIPOS ORDER BY V"));
        // V has no index, so ordering by it needs a sort of all the rows.
        QVERIFY2(sorted.plan().contains(QLatin1String("SORT")), qPrintable(sorted.plan()));
        Statement byKey(m_conn);
        byKey.prepare(QStringLiteral("SELECT ID FROM TIPOS ORDER BY ID"));
        // ID is the primary key, so its index gives the order and the plan has no SORT.
        QVERIFY2(byKey.plan().startsWith(QLatin1String("PLAN")), qPrintable(byKey.plan()));
        QVERIFY2(!byKey.plan().contains(QLatin1String("SORT")), qPrintable(byKey.plan()));
        QVERIFY(!m_conn.overNetwork());
    }

    // A grid row shows a blob only when asked: the id travels, the bytes stay on the
    // server until read, in the read transaction, after other work went on.
    void deferredBlobsAreReadWhenAsked()
    {
        QByteArray photo(1024 * 1024, '\0');
        // Mixing i with i >> 9 gives a 1 MiB pattern that does not repeat every 256 bytes, so a
        // misplaced chunk would show.
        for (int i = 0; i < photo.size(); ++i)
            photo[i] = char((i * 31) ^ (i >> 9));
        const QString memo = QStringLiteral("Observação € ").repeated(5000);
        Statement::exec(m_conn, QStringLiteral("INSERT INTO TIPOS (ID, BB, BT) VALUES (800, :BB, :BT)"),
                        {{"BB", photo}, {"BT", memo}});
        Statement::exec(m_conn, QStringLiteral("INSERT INTO TIPOS (ID) VALUES (801)"));

        // The cursor runs in the connection's read transaction, and setDeferBlobs is set before
        // prepare.
        Statement s(m_conn, &m_conn.readTransaction());
        s.setDeferBlobs(true);
        s.prepare(QStringLiteral("SELECT ID, BB, BT FROM TIPOS WHERE ID IN (800, 801) ORDER BY ID"));
        s.execute();
        QVERIFY(s.fetch());
        const QVariant binary = s.value(1);
        const QVariant text = s.value(2);
        // Blob columns come back as a db::BlobRef. Its text flag tells the binary BB (false) from
        // the text BT (true).
        QCOMPARE(binary.metaType(), QMetaType::fromType<db::BlobRef>());
        QVERIFY(!binary.value<db::BlobRef>().text);
        QVERIFY(text.value<db::BlobRef>().text);
        QVERIFY(s.fetch());
        QVERIFY(!s.value(1).isValid());  // NULL stays NULL
        QVERIFY(!s.fetch());

        // Other work commits in between.
        Statement::exec(m_conn, QStringLiteral("UPDATE TIPOS SET I = 1 WHERE ID = 801"));
        // The UPDATE committed in the default transaction while the read transaction stayed open
        // with the references.
        QCOMPARE(Statement::scalar(m_conn, QStringLiteral("SELECT I FROM TIPOS WHERE ID = 801")), QVariant(1));

        // readBlob with no transaction argument reads the bytes from the ref. The binary blob
        // comes back as a QByteArray equal to what was written.
        const QVariant bytes = m_conn.readBlob(binary.value<db::BlobRef>());
        QCOMPARE(bytes.typeId(), int(QMetaType::QByteArray));
        QVERIFY(bytes.toByteArray() == photo);
        QCOMPARE(m_conn.readBlob(text.value<db::BlobRef>()), QVariant(memo));
        // In a transaction of the caller's as well; the default one commits after it.
        QCOMPARE(m_conn.readBlob(text.value<db::BlobRef>(), &m_conn.defaultTransaction()), QVariant(memo));
        QVERIFY(!m_conn.defaultTransaction().active());
    }

    void columnsOfAJoin()
    {
        Statement::exec(m_conn, QStringLiteral("CREATE TABLE PRECOS (TX_TABELA VARCHAR(60), VL_PRECO NUMERIC(9,2))"));
        Statement::exec(m_conn, QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('Avanço', 1)"));
        Statement::exec(m_conn, QStringLiteral("INSERT INTO PRECOS VALUES ('Avanço', 9.99)"));
        Statement s(m_conn);
        s.prepare(QStringLiteral("SELECT C.TX_TABELA, C.ID_CODIGO AS CODIGO, P.VL_PRECO, C.ID_CODIGO + 1 AS PROXIMO"
                                 " FROM SIS_CODIGOS C JOIN PRECOS P ON P.TX_TABELA = C.TX_TABELA"));
        // Descriptions are available after prepare, before execute.
        QVERIFY(s.isSelect());
        QCOMPARE(s.columnCount(), 4);
        const auto check = [&](int i, const char *name, const char *field, const char *relation, db::ColumnType type) {
            // name is the alias if one is given, and field is the source column. relation is the
            // table; for the computed column 3 it is empty.
            QCOMPARE(s.column(i).name, QString::fromLatin1(name));
            QCOMPARE(s.column(i).field, QString::fromLatin1(field));
            QCOMPARE(s.column(i).relation, QString::fromLatin1(relation));
            QCOMPARE(s.column(i).type, type);
        };
        check(0, "TX_TABELA", "TX_TABELA", "SIS_CODIGOS", db::ColumnType::Text);
        check(1, "CODIGO", "ID_CODIGO", "SIS_CODIGOS", db::ColumnType::Integer);
        // VL_PRECO is NUMERIC(9,2), yet its type is Integer, with scale -2 carrying the decimals.
        // It still reads back as 9.99.
        check(2, "VL_PRECO", "VL_PRECO", "PRECOS", db::ColumnType::Integer);
        QCOMPARE(s.column(3).name, QStringLiteral("PROXIMO"));
        QCOMPARE(s.column(3).relation, QString());
        QCOMPARE(s.column(0).length, 60);
        QCOMPARE(s.column(0).charSet, 53);
        QCOMPARE(s.column(2).scale, -2);
        s.execute();
        QVERIFY(s.fetch());
        QCOMPARE(s.value(0), QVariant(QStringLiteral("Avanço")));
        QCOMPARE(s.value(QStringLiteral("vl_preco")), QVariant(9.99));
        // ID_CODIGO is 1 in the inserted row, so PROXIMO is 1 + 1 = 2.
        QCOMPARE(s.value(3), QVariant(2));
        QVERIFY(!s.fetch());
    }

    void rowsAffectedAndReturning()
    {
        Statement::exec(m_conn, QStringLiteral("CREATE TABLE CONTA (ID INTEGER, X INTEGER)"));
        Statement::exec(m_conn, QStringLiteral("INSERT INTO CONTA VALUES (1, 0)"));
        Statement::exec(m_conn, QStringLiteral("INSERT INTO CONTA VALUES (2, 0)"));
        Statement s(m_conn);
        s.prepare(QStringLiteral("UPDATE CONTA SET X = X + 1"));
        s.execute();
        // No WHERE clause, so both rows of CONTA count.
        QCOMPARE(s.rowsAffected(), 2);
        // The same Statement is prepared again with new SQL. For ID 2, X becomes 10 and RETURNING
        // gives 10 - 1 = 9.
        s.prepare(QStringLiteral("UPDATE CONTA SET X = 10 WHERE ID = :ID RETURNING X - 1"));
        s.setParam(QStringLiteral("ID"), 2);
        s.execute();
        QCOMPARE(s.value(0), QVariant(9));
    }

    void quoting()
    {
        // A single quote inside the text is doubled, and the whole text is wrapped in single
        // quotes.
        QCOMPARE(db::quoted(QStringLiteral("D'Ávila")), QStringLiteral("'D''Ávila'"));
        // Sending the quoted literal through the server and reading it back shows that the quoting
        // keeps both the apostrophe and the accent.
        const QString back = Statement::scalar(m_conn, QStringLiteral("SELECT CAST(%1 AS VARCHAR(20)) FROM RDB$DATABASE")
                                                           .arg(db::quoted(QStringLiteral("D'Ávila")))).toString();
        QCOMPARE(back, QStringLiteral("D'Ávila"));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
