// Fields of a live query: types from the result metadata, typed reads (null as "" / 0),
// assignments written back to the database, declarations, calculated and lookup fields.
#include "DatasetFixture.h"

#include "core/CalendarTime.h"
#include "core/Money.h"
#include "dataset/Query.h"
#include "support/SkippedMidnights.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace ds;
using core::Money;

namespace {

// Applies a value to a field by the accessor named.
void assign(Field &f, const QString &how, const QVariant &v)
{
    // Matches `how` against a fixed set of names so each data row picks its setter; any other
    // name, such as "value" in the tables, falls through to setValue with the raw variant, which
    // is how rows feed a QDate or a QByteArray with no typed accessor.
    if (how == QLatin1String("text"))
        f.setAsString(v.toString());
    else if (how == QLatin1String("float"))
        f.setAsFloat(v.toDouble());
    else if (how == QLatin1String("integer"))
        f.setAsInteger(v.toInt());
    else if (how == QLatin1String("money"))
        f.setAsMoney(v.value<Money>());
    else if (how == QLatin1String("date-time"))
        f.setAsDateTime(v.toDateTime());
    else
        f.setValue(v);
}

} // namespace

// init builds a fresh database before every test slot and cleanup drops it afterwards, so whatever
// one data row posts never reaches the next; every row starts from the two TIPOS rows written in
// init.
class TestFields : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<dstest::Database> m_db;

    // Orders by ID so the open query starts on row 1, the filled row; row 2 holds only its key and
    // is reached with last(). The query comes back already open, so callers can read fields at
    // once.
    std::unique_ptr<Query> kinds()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM TIPOS ORDER BY ID"));
        q->open();
        return q;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<dstest::Database>();
        // NR_NUM and VL_NUM share the SQL type NUMERIC(15,2), yet typedReads expects Float for one
        // and Money for the other, so the field type is not decided by the column type alone.
        m_db->exec(QStringLiteral(
            "CREATE TABLE TIPOS (ID INTEGER NOT NULL PRIMARY KEY, NR_INT INTEGER, NR_SMALL SMALLINT, "
            "NR_DBL DOUBLE PRECISION, NR_NUM NUMERIC(15,2), VL_NUM NUMERIC(15,2), VL_NUM9 NUMERIC(9,2), "
            "TX VARCHAR(5), DT DATE, TX_MEMO BLOB SUB_TYPE 1, TX_BLOB BLOB SUB_TYPE 0)"));
        // Row 1 fills every column except TX_BLOB; the DT literal carries 14:30, and typedReads
        // expects that time back from the field.
        m_db->exec(QStringLiteral("INSERT INTO TIPOS VALUES (1, 42, -7, 2.5, 3.5, 1234.5, 10.25, '12', "
                                  "'2026-03-05 14:30:00', 'um texto longo de memorando', NULL)"));
        // Row 2 sets only ID, so every other column reads as NULL; nullReads depends on this.
        m_db->exec(QStringLiteral("INSERT INTO TIPOS (ID) VALUES (2)"));
        m_db->createItems();
    }
    // Resetting here destroys the database before the next init creates a new one.
    void cleanup() { m_db.reset(); }

    void typedReads_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<int>("asInteger");
        QTest::addColumn<double>("asFloat");
        QTest::addColumn<QString>("displayText");

        QTest::newRow("integer") << "NR_INT" << FieldType::Integer << "42" << 42 << 42.0 << "42";
        QTest::newRow("smallint") << "NR_SMALL" << FieldType::Integer << "-7" << -7 << -7.0 << "-7";
        // Integer reads round halves to even: 2.5 gives 2 here and 3.5 gives 4 in the next row,
        // where rounding half up would give 3 and 4.
        QTest::newRow("double, half to even") << "NR_DBL" << FieldType::Float << "2,5" << 2 << 2.5 << "2,5";
        QTest::newRow("numeric, half to even") << "NR_NUM" << FieldType::Float << "3,5" << 4 << 3.5 << "3,5";
        // asString drops trailing zeros ("1234,5"), while displayText groups thousands with '.'
        // and always shows two decimals ("1.234,50"); 1234.5 rounds to the even 1234.
        QTest::newRow("money column") << "VL_NUM" << FieldType::Money << "1234,5" << 1234 << 1234.5 << "1.234,50";
        QTest::newRow("scaled money column") << "VL_NUM9" << FieldType::Money << "10,25" << 10 << 10.25 << "10,25";
        // A String field still converts on read: the text "12" gives 12 and 12.0.
        QTest::newRow("text") << "TX" << FieldType::String << "12" << 12 << 12.0 << "12";
        // A DateTime's text is dd/MM/yyyy hh:mm:ss, and the display text has the same form.
        QTest::newRow("date-time")
            << "DT" << FieldType::DateTime << "05/03/2026 14:30:00" << 0 << 0.0 << "05/03/2026 14:30:00";
    }

    void typedReads()
    {
        QFETCH(QString, field);
        QFETCH(FieldType, type);
        QFETCH(QString, asString);
        QFETCH(int, asInteger);
        QFETCH(double, asFloat);
        QFETCH(QString, displayText);
        auto q = kinds();
        Field &f = (*q)[field];
        QCOMPARE(f.dataType(), type);
        QVERIFY(!f.isNull());
        QCOMPARE(f.asString(), asString);
        QCOMPARE(f.displayText(), displayText);
        // Integer and float reads are compared only for non-DateTime fields, so the zeros in the
        // date-time row are never checked.
        if (type != FieldType::DateTime) {
            QCOMPARE(f.asInteger(), asInteger);
            QCOMPARE(f.asFloat(), asFloat);
        }
    }

    // The scaled integers carry four decimal places: 1234.5 × 10000 = 12345000 and 10.25 × 10000 =
    // 102500, so Money holds the exact NUMERIC value as an integer.
    void moneyIsFixedPoint()
    {
        auto q = kinds();
        QCOMPARE((*q)[QStringLiteral("VL_NUM")].asMoney(), Money::fromScaled(12345000));
        QCOMPARE((*q)[QStringLiteral("VL_NUM9")].asMoney(), Money::fromScaled(102500));
        QVERIFY((*q)[QStringLiteral("VL_NUM")].value().canConvert<Money>());
        // DT is compared with the calendarDateTime form, the same form that convert produces in
        // dateConversions.
        QCOMPARE((*q)[QStringLiteral("DT")].asDateTime(), core::calendarDateTime(QDate(2026, 3, 5), QTime(14, 30)));
        QCOMPARE((*q)[QStringLiteral("TX_MEMO")].dataType(), FieldType::Memo);
        QCOMPARE((*q)[QStringLiteral("TX_MEMO")].asString(), QStringLiteral("um texto longo de memorando"));
        // size() reports the VARCHAR(5) length, which the assignments test relies on when it cuts
        // text.
        QCOMPARE((*q)[QStringLiteral("TX")].size(), 5);
    }

    void nullReads_data()
    {
        QTest::addColumn<QString>("field");
        // Covers each column kind, including both blob sub-types; every value is read from row 2.
        for (const char *name : {"NR_INT", "NR_DBL", "VL_NUM", "TX", "DT", "TX_MEMO", "TX_BLOB"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // A NULL of any column type reads as empty text, 0, 0.0, a default Money and an invalid
    // date-time, and none of these reads throws.
    void nullReads()
    {
        QFETCH(QString, field);
        auto q = kinds();
        q->last();
        Field &f = (*q)[field];
        QVERIFY(f.isNull());
        QCOMPARE(f.asString(), QString());
        QCOMPARE(f.displayText(), QString());
        QCOMPARE(f.asInteger(), 0);
        QCOMPARE(f.asFloat(), 0.0);
        QCOMPARE(f.asMoney(), Money());
        QVERIFY(!f.asDateTime().isValid());
    }

    // Every row edits record 1. An invalid `stored` means the column must end up NULL.
    void assignments_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");  // as the database gives it back

        // TX is VARCHAR(5), so "abcdefgh" is kept as its first five characters.
        QTest::newRow("text cut to its size") << "TX" << "text" << QVariant("abcdefgh") << QVariant("abcde");
        // Accented text must survive the round trip through the column's character set unchanged.
        QTest::newRow("text in Windows-1252") << "TX" << "text" << QVariant("Ação") << QVariant("Ação");
        // Text assigned to an integer field is trimmed before parsing, so " 12 " stores 12.
        QTest::newRow("integer from text") << "NR_INT" << "text" << QVariant(" 12 ") << QVariant(12);
        // setAsFloat into an integer field rounds half to even: 2.5 stores 2 and 3.5 stores 4.
        QTest::newRow("integer from a half, even below") << "NR_INT" << "float" << QVariant(2.5) << QVariant(2);
        QTest::newRow("integer from a half, even above") << "NR_INT" << "float" << QVariant(3.5) << QVariant(4);
        // Empty text stores NULL rather than 0; the refresh check at the end of assignments
        // confirms the field reads as null.
        QTest::newRow("empty text is null") << "NR_INT" << "text" << QVariant("") << QVariant();
        // Typed numbers use '.' for thousands and ',' for decimals: "1.234,56" is 1234.56.
        QTest::newRow("float from text") << "NR_DBL" << "text" << QVariant("1.234,56") << QVariant(1234.56);
        QTest::newRow("money from text") << "VL_NUM" << "text" << QVariant("1.234,56") << QVariant(1234.56);
        // The scaled value 102500 is 10.25, which scalar returns as a plain number.
        QTest::newRow("money from Money")
            << "VL_NUM9" << "money" << QVariant::fromValue(Money::fromScaled(102500)) << QVariant(10.25);
        QTest::newRow("money from float") << "VL_NUM" << "float" << QVariant(0.1) << QVariant(0.1);
        using core::calendarDateTime;
        // Text with only a date stores midnight of that day; text with a time keeps its hours and
        // minutes.
        QTest::newRow("date from text")
            << "DT" << "text" << QVariant("05/03/2026") << QVariant(calendarDateTime(QDate(2026, 3, 5)));
        QTest::newRow("date-time from text")
            << "DT" << "text" << QVariant("05/03/2026 08:15") << QVariant(calendarDateTime(QDate(2026, 3, 5), QTime(8, 15)));
        QTest::newRow("date from QDate")
            << "DT" << "value" << QVariant(QDate(2026, 12, 31)) << QVariant(calendarDateTime(QDate(2026, 12, 31)));
        // A text blob has no size limit, unlike TX: all 300 characters come back.
        QTest::newRow("memo is not cut") << "TX_MEMO" << "text" << QVariant(QString(300, QLatin1Char('x')))
                                         << QVariant(QString(300, QLatin1Char('x')));
        // The explicit length 3 keeps the leading zero byte inside the QByteArray; the bytes must
        // come back as they went in.
        QTest::newRow("binary blob") << "TX_BLOB" << "value" << QVariant(QByteArray("\x00\x01\xff", 3))
                                     << QVariant(QByteArray("\x00\x01\xff", 3));
        // Text assigned to a binary blob is stored as Windows-1252 bytes, so scalar returns a
        // QByteArray rather than a string.
        QTest::newRow("text into a binary blob in Windows-1252")
            << "TX_BLOB" << "text" << QVariant(QStringLiteral("“Ação” €")) << QVariant(QByteArray("\x93" "A\xe7\xe3o\x94 \x80"));
    }

    // Writes through edit and post, then reads the column with a separate scalar query, so the
    // check covers what reached the database and not just the field's buffer.
    void assignments()
    {
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        auto q = kinds();
        q->edit();
        assign((*q)[field], how, input);
        q->post();
        const QVariant written = m_db->scalar(QStringLiteral("SELECT %1 FROM TIPOS WHERE ID = 1").arg(field));
        if (stored.typeId() == QMetaType::QDateTime)  // compared as the day and time kept
            QCOMPARE(core::calendarDateTime(written.toDateTime()), stored.toDateTime());
        else
            QCOMPARE(written, stored);
        // refresh re-reads the record from the database, and its null state must match whether a
        // value was expected.
        q->refresh();
        QCOMPARE((*q)[field].isNull(), !stored.isValid());
    }

    // Whatever a date comes as, the field holds a calendar value of the same day and time:
    // valid even where the zone skipped that midnight, and never a null in disguise.
    void dateConversions_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QDateTime>("held");  // invalid: null
        // For each day in skippedMidnights, six ways of giving the same wall-clock value must all
        // convert to the calendarDateTime form of that day.
        for (const QDate &day : testsupport::skippedMidnights()) {
            const QByteArray name = day.toString(Qt::ISODate).toLatin1();
            const QDateTime midnight = core::calendarDateTime(day);
            const QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
            QTest::newRow(name + " typed") << QVariant(text) << midnight;
            QTest::newRow(name + " typed with time") << QVariant(text + QStringLiteral(" 00:00")) << midnight;
            QTest::newRow(name + " QDate") << QVariant(day) << midnight;
            QTest::newRow(name + " local midnight") << QVariant(QDateTime(day, QTime(0, 0))) << midnight;
            QTest::newRow(name + " calendar value") << QVariant(midnight) << midnight;
            // The offset is −3 × 3600 = −10800 seconds; the field keeps the wall-clock 23:30
            // instead of moving to 02:30 UTC of the next day.
            QTest::newRow(name + " other offset")
                << QVariant(QDateTime(day, QTime(23, 30), Qt::OffsetFromUTC, -3 * 3600))
                << core::calendarDateTime(day, QTime(23, 30));
        }
        // An invalid QDateTime, an invalid QDate and blank text all convert to an invalid
        // QVariant, so no default date ever stands for null.
        QTest::newRow("invalid date-time is null") << QVariant(QDateTime()) << QDateTime();
        QTest::newRow("invalid date is null") << QVariant(QDate()) << QDateTime();
        QTest::newRow("blank text is null") << QVariant(QStringLiteral("  ")) << QDateTime();
    }
    void dateConversions()
    {
        QFETCH(QVariant, input);
        QFETCH(QDateTime, held);
        // The Field is built with a null dataset, so only its name and type drive convert here; no
        // query is involved.
        const Field f(nullptr, QStringLiteral("DT"), FieldType::DateTime);
        const QVariant converted = f.convert(input);
        if (!held.isValid()) {
            QVERIFY(!converted.isValid());
            return;
        }
        QCOMPARE(converted.typeId(), QMetaType::QDateTime);
        const QDateTime value = converted.toDateTime();
        QVERIFY(value.isValid());
        // Whatever spec the input had, the result carries Qt::UTC, and its date and time fields
        // must equal the day and time given.
        QCOMPARE(value.timeSpec(), Qt::UTC);
        QCOMPARE(value, held);
    }

    // A date typed or assigned on such a day is written, read back and shown as that day.
    void skippedMidnightRoundTrip_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QDate>("day");
        for (const QDate &day : testsupport::skippedMidnights()) {
            const QByteArray name = day.toString(Qt::ISODate).toLatin1();
            QTest::newRow(name + " typed") << "text" << QVariant(day.toString(QStringLiteral("dd/MM/yyyy"))) << day;
            QTest::newRow(name + " QDate") << "value" << QVariant(day) << day;
            QTest::newRow(name + " local midnight") << "date-time" << QVariant(QDateTime(day, QTime(0, 0))) << day;
        }
    }
    void skippedMidnightRoundTrip()
    {
        QFETCH(QString, how);
        QFETCH(QVariant, input);
        QFETCH(QDate, day);
        const QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
        auto q = m_db->query(QStringLiteral("SELECT ID, DT FROM TIPOS ORDER BY ID"));
        // In this format "nn" is minutes, so after refresh the display text ends in " 00:00",
        // while asString shows only the date, as it does at midnight.
        q->declareField(QStringLiteral("DT")).setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
        q->open();
        Field &f = (*q)[QStringLiteral("DT")];
        q->edit();
        assign(f, how, input);
        // Checked before post: the buffer must already hold the calendar midnight, not a null or a
        // shifted hour.
        QVERIFY(!f.isNull());
        QCOMPARE(f.asDateTime(), core::calendarDateTime(day));
        q->post();

        const QVariant written = m_db->scalar(QStringLiteral("SELECT DT FROM TIPOS WHERE ID = 1"));
        QVERIFY2(written.isValid() && !written.isNull(), "written as NULL");
        QCOMPARE(written.toDateTime().date(), day);
        // The stored time must be exactly midnight, not moved to a later hour on a day whose local
        // midnight was skipped.
        QCOMPARE(written.toDateTime().time(), QTime(0, 0));

        q->refresh();
        QVERIFY(!f.isNull());
        QCOMPARE(f.asDateTime(), core::calendarDateTime(day));
        QCOMPARE(f.asString(), text);
        QCOMPARE(f.displayText(), text + QStringLiteral(" 00:00"));
    }

    void refusedAssignments_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Each text fails to convert to its field's type; "99999999999" is beyond the int maximum
        // of 2147483647.
        QTest::newRow("integer") << "NR_INT" << "abc";
        QTest::newRow("integer out of range") << "NR_INT" << "99999999999";
        QTest::newRow("float") << "NR_DBL" << "1,2,3";
        QTest::newRow("money") << "VL_NUM" << "R$";
        QTest::newRow("date") << "DT" << "32/13/2026";
    }

    // A refused assignment throws, leaves the previous value in the buffer and does not mark the
    // record as modified, so a later post has nothing to write from it.
    void refusedAssignments()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        auto q = kinds();
        q->edit();
        const QVariant before = (*q)[field].value();
        QVERIFY_THROWS_EXCEPTION(std::exception, (*q)[field].setAsString(text));
        QCOMPARE((*q)[field].value(), before);
        QVERIFY(!q->modified());
    }

    void assigningOutsideEditIsAnError()
    {
        auto q = kinds();
        // Assigning while the dataset is only browsing, before edit, throws ds::Error.
        QVERIFY_THROWS_EXCEPTION(ds::Error, (*q)[QStringLiteral("TX")].setAsString(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(ds::Error, q->fieldByName(QStringLiteral("NAO_EXISTE")));
        // findField returns null for an unknown name where fieldByName throws, and it matches
        // names regardless of case, returning the same Field that fieldByName gives.
        QCOMPARE(q->findField(QStringLiteral("nao_existe")), nullptr);
        QCOMPARE(q->findField(QStringLiteral("nr_int")), q->fieldByName(QStringLiteral("NR_INT")));
    }

    void oldValue()
    {
        auto q = kinds();
        q->edit();
        (*q)[QStringLiteral("NR_INT")].setAsInteger(43);
        // oldValue keeps the value read before edit, while asInteger already shows the new one.
        QCOMPARE((*q)[QStringLiteral("NR_INT")].oldValue().toInt(), 42);
        QCOMPARE((*q)[QStringLiteral("NR_INT")].asInteger(), 43);
        q->cancel();
        // cancel drops the edit buffer, so the stored 42 reads again.
        QCOMPARE((*q)[QStringLiteral("NR_INT")].asInteger(), 42);
    }

    void declarations()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM TIPOS ORDER BY ID"));
        // Declarations made before open attach to result columns by name; a declared type or size
        // overrides the metadata, so TX becomes size 3 instead of 5.
        q->declareField(QStringLiteral("TX"), FieldType::String, 3)
            .setDisplayLabel(QStringLiteral("Código"))
            .setEditMask(QStringLiteral("999"))
            .setDisplayWidth(7)
            .setRequired();
        // Applied to 2.5, "#,##0.00" shows "2,50": the format's ',' and '.' come out as the
        // dot-grouping and comma-decimal separators.
        q->declareField(QStringLiteral("NR_DBL")).setDisplayFormat(QStringLiteral("#,##0.00"));
        q->declareField(QStringLiteral("NR_NUM"), FieldType::Money);
        q->declareField(QStringLiteral("NR_SMALL")).setReadOnly().setVisible(false);
        // This format has no time part, so the 14:30 of row 1 is not shown.
        q->declareField(QStringLiteral("DT")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        q->open();

        Field &code = (*q)[QStringLiteral("TX")];
        QCOMPARE(code.displayLabel(), QStringLiteral("Código"));
        QCOMPARE(code.editMask(), QStringLiteral("999"));
        QCOMPARE(code.displayWidth(), 7);
        QCOMPARE(code.size(), 3);
        // An undeclared field's label is its column name.
        QCOMPARE((*q)[QStringLiteral("NR_INT")].displayLabel(), QStringLiteral("NR_INT"));
        QCOMPARE((*q)[QStringLiteral("NR_DBL")].displayText(), QStringLiteral("2,50"));
        QCOMPARE((*q)[QStringLiteral("DT")].displayText(), QStringLiteral("05/03/2026"));
        QCOMPARE((*q)[QStringLiteral("NR_NUM")].dataType(), FieldType::Money);
        // Declared as Money, 3.5 becomes 3.5 × 10000 = 35000 scaled.
        QCOMPARE((*q)[QStringLiteral("NR_NUM")].asMoney(), Money::fromScaled(35000));
        QVERIFY(!(*q)[QStringLiteral("NR_SMALL")].visible());
        QVERIFY((*q)[QStringLiteral("NR_INT")].visible());
        // Declared fields keep the result's order.
        QCOMPARE(q->fields().at(1)->fieldName(), QStringLiteral("NR_INT"));

        q->edit();
        // The declared size of 3 cuts "98765" to "987" in the buffer, and that is what post
        // writes.
        code.setAsString(QStringLiteral("98765"));
        QCOMPARE(code.asString(), QStringLiteral("987"));
        // NR_SMALL was declared read-only, so the assignment throws ds::Error.
        QVERIFY_THROWS_EXCEPTION(ds::Error, (*q)[QStringLiteral("NR_SMALL")].setAsInteger(1));
        q->post();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT TX FROM TIPOS WHERE ID = 1")).toString(), QStringLiteral("987"));
    }

    // The first post fails because TX is required and empty; the error names the field by its
    // display label, the dataset stays in Insert with the ID it was given, and no row is added.
    // The second post succeeds only because beforePost fills TX, so the required check runs after
    // that hook.
    void requiredFieldIsCheckedAfterBeforePost()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM TIPOS ORDER BY ID"));
        q->declareField(QStringLiteral("TX")).setRequired().setDisplayLabel(QStringLiteral("Código"));
        q->open();
        q->append();
        (*q)[QStringLiteral("ID")].setAsInteger(3);
        try {
            q->post();
            QFAIL("a required field left empty was posted");
        } catch (const ds::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Código")), qPrintable(e.message()));
        }
        QCOMPARE(q->state(), DataSetState::Insert);
        QCOMPARE((*q)[QStringLiteral("ID")].asInteger(), 3);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TIPOS")).toInt(), 2);

        q->beforePost = [](Dataset &d) { d[QStringLiteral("TX")].setAsString(QStringLiteral("AUTO")); };
        q->post();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT TX FROM TIPOS WHERE ID = 3")).toString(), QStringLiteral("AUTO"));
    }

    // onCalcFields runs for each record reached and again when a field changes during an edit, and
    // the calculated fields' declared sizes cut their values.
    void calculatedFields()
    {
        auto q = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        q->addCalculatedField(QStringLiteral("VL_TOTAL"), FieldType::Money);
        q->addCalculatedField(QStringLiteral("TX_ROTULO"), FieldType::String, 6);
        q->onCalcFields = [](Dataset &d) {
            // The total is price × quantity as Money; on row 1 it is 2.5, held as 25000 scaled.
            d[QStringLiteral("VL_TOTAL")].setAsMoney(d[QStringLiteral("VL_PRECO")].asMoney() * d[QStringLiteral("NR_QTD")].asFloat());
            d[QStringLiteral("TX_ROTULO")].setAsString(QStringLiteral("#") + d[QStringLiteral("TX_NOME")].asString());
        };
        q->open();
        QCOMPARE((*q)[QStringLiteral("VL_TOTAL")].kind(), FieldKind::Calculated);
        QCOMPARE((*q)[QStringLiteral("VL_TOTAL")].asMoney(), Money::fromScaled(25000));
        QCOMPARE((*q)[QStringLiteral("TX_ROTULO")].asString(), QStringLiteral("#Ana"));
        q->setRecNo(4);
        QCOMPARE((*q)[QStringLiteral("VL_TOTAL")].asMoney(), Money::fromInt(4938));
        // TX_ROTULO has size 6, so "#" plus the name keeps only six characters.
        QCOMPARE((*q)[QStringLiteral("TX_ROTULO")].asString(), QStringLiteral("#Álvar"));  // cut to its size

        q->edit();
        QCOMPARE((*q)[QStringLiteral("VL_TOTAL")].asMoney(), Money::fromInt(4938));
        (*q)[QStringLiteral("NR_QTD")].setAsFloat(2);
        // The quantity 2 halves the total from 4938 to 2469, so the row's quantity was 4 and its
        // price 1234.5.
        QCOMPARE((*q)[QStringLiteral("VL_TOTAL")].asMoney(), Money::fromInt(2469));
        q->cancel();
        // After cancel the old quantity is back, and the total is recalculated from it.
        QCOMPARE((*q)[QStringLiteral("VL_TOTAL")].asMoney(), Money::fromInt(4938));

        // Calculated values can be searched and filtered on.
        QVERIFY(q->locate(QStringLiteral("TX_ROTULO"), QStringLiteral("#Carla")));
        QCOMPARE((*q)[QStringLiteral("ID")].asInteger(), 3);
        // The filter reads the calculated money value; three records have a total of 20 or more.
        q->setFilter(QStringLiteral("VL_TOTAL >= 20"));
        q->setFiltered(true);
        QCOMPARE(q->recordCount(), 3);
    }

    void lookupFields()
    {
        auto groups = m_db->query(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        groups->open();
        auto items = m_db->query(QStringLiteral("SELECT * FROM ITENS ORDER BY ID"));
        // The lookup takes the item's ID_GRUPO, finds the row with the same ID_GRUPO in groups and
        // shows that row's TX_GRUPO, cut to 20 characters.
        items->addLookupField(QStringLiteral("TX_GRUPO"), FieldType::String, 20, groups.get(), QStringLiteral("ID_GRUPO"),
                              QStringLiteral("ID_GRUPO"), QStringLiteral("TX_GRUPO"));
        items->open();
        Field &group = (*items)[QStringLiteral("TX_GRUPO")];
        QCOMPARE(group.kind(), FieldKind::Lookup);
        QCOMPARE(group.asString(), QStringLiteral("Ferragens"));
        items->last();
        QVERIFY(group.isNull());  // no group
        items->first();

        // Follows a change of the key ...
        items->edit();
        (*items)[QStringLiteral("ID_GRUPO")].setAsInteger(20);
        // The lookup follows the key in the edit buffer before anything is posted.
        QCOMPARE(group.asString(), QStringLiteral("Tintas"));
        items->cancel();
        QCOMPARE(group.asString(), QStringLiteral("Ferragens"));

        // ... and the lookup dataset: its edits, its filter, its closing.
        groups->first();
        groups->edit();
        (*groups)[QStringLiteral("TX_GRUPO")].setAsString(QStringLiteral("Metais"));
        groups->post();
        QCOMPARE(group.asString(), QStringLiteral("Metais"));
        groups->setFilter(QStringLiteral("ID_GRUPO <> 10"));
        groups->setFiltered(true);
        // The filter hides group 10, which the first item's key points to, so the lookup finds no
        // row and reads null.
        QVERIFY(group.isNull());
        groups->setFiltered(false);
        QCOMPARE(group.asString(), QStringLiteral("Metais"));
        // Several result fields are joined with ';' and come back as a QVariantList in that order;
        // record 2 has the name "Bruno" and group 20.
        QCOMPARE(items->lookup(QStringLiteral("ID"), {2}, QStringLiteral("TX_NOME;ID_GRUPO")),
                 QVariant(QVariantList{QStringLiteral("Bruno"), 20}));
        groups->close();
        // Closing the lookup dataset leaves nothing to look up, so the field reads null.
        QVERIFY(group.isNull());
    }

    // A lookup with a fallback shows the row's own column whenever the lookup list does not
    // give the value: narrowed by its filter, without the row, or closed.
    void lookupFallsBackToTheRowsOwnColumn()
    {
        auto groups = m_db->query(QStringLiteral("SELECT * FROM GRUPOS ORDER BY ID_GRUPO"));
        groups->open();
        auto items = m_db->query(QStringLiteral("SELECT ITENS.*, GRUPOS.TX_GRUPO AS TX_GRUPO_LINHA FROM ITENS "
                                                "LEFT JOIN GRUPOS ON GRUPOS.ID_GRUPO = ITENS.ID_GRUPO ORDER BY ID"));
        Field &group = items->addLookupField(QStringLiteral("TX_GRUPO"), FieldType::String, 5, groups.get(),
                                             QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO"),
                                             QStringLiteral("TX_GRUPO"));
        // Set before open, so the fallback column is known when rows are fetched.
        group.lookupFallbackField = QStringLiteral("TX_GRUPO_LINHA");
        items->open();
        groups->first();
        groups->edit();
        (*groups)[QStringLiteral("TX_GRUPO")].setAsString(QStringLiteral("Metais"));
        groups->post();
        QCOMPARE(group.asString(), QStringLiteral("Metai"));  // the list's value, cut to the field's size

        groups->setFilter(QStringLiteral("ID_GRUPO <> 10"));
        groups->setFiltered(true);
        // The filter hides group 10, so the value comes from the joined column, "Ferragens", cut
        // to 5 characters.
        QCOMPARE(group.asString(), QStringLiteral("Ferra"));  // the row's own, cut likewise
        groups->setFiltered(false);
        // The new SQL returns only group 20, so the first item, in group 10, still falls back to
        // its joined column.
        groups->setSql(QStringLiteral("SELECT * FROM GRUPOS WHERE ID_GRUPO = 20"));
        groups->open();
        QCOMPARE(group.asString(), QStringLiteral("Ferra"));
        items->next();
        QCOMPARE(group.asString(), QStringLiteral("Tinta"));
        groups->close();
        // With groups closed, the second item shows its own joined column, which happens to hold
        // the same text.
        QCOMPARE(group.asString(), QStringLiteral("Tinta"));
        items->last();
        // The last item has no group, so its joined column is NULL as well and the field reads
        // null.
        QVERIFY(group.isNull());  // no group at all: nothing to show

        // The fallback follows the row's edits like the lookup itself.
        items->first();
        items->edit();
        (*items)[QStringLiteral("ID_GRUPO")].setAsInteger(20);
        // The joined column holds what was fetched for the row, and changing the key does not
        // alter it; only reopening groups lets the list answer for key 20.
        QCOMPARE(group.asString(), QStringLiteral("Ferra"));  // the joined column is the row's, unchanged
        groups->open();
        QCOMPARE(group.asString(), QStringLiteral("Tinta"));
        items->cancel();
    }
};

PLIMO_TEST_GUILESS_MAIN(TestFields)
#include "tst_fields.moc"
