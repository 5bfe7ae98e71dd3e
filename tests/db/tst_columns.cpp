// What is judged of a value before it reaches the server: whether a number fits its column,
// at the very edges of what the column holds, and whether a text has characters the code page
// of the database has no place for.
#include "core/Cp1252.h"
#include "core/Money.h"
#include "db/Columns.h"
#include "support/TestMain.h"

#include <QTest>
#include <limits>

using core::Money;
using db::ColumnType;

namespace {

constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();

db::ColumnDomain domain(ColumnType type, int scale)
{
    db::ColumnDomain d;
    d.type = type;
    d.scale = scale;
    return d;
}

} // namespace

class TestColumns : public QObject {
    Q_OBJECT

private slots:
    // A NUMERIC(9,2) is kept in 32 bits of cents: 21.474.836,47 at most, 21.474.836,48 below
    // zero. A money value has four decimals and reaches the column rounded to cents, halves
    // away from zero: half a cent beyond the edge is beyond the column. BIGINT holds its
    // lowest value, which has no positive twin.
    void fitsColumn_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("fits");
        const auto money = [](qint64 tenThousandths) { return QVariant::fromValue(Money::fromScaled(tenThousandths)); };
        const int integer = int(ColumnType::Integer), bigint = int(ColumnType::BigInt), smallint = int(ColumnType::SmallInt);
        QTest::newRow("money at the top") << integer << -2 << money(214748364700) << true;
        QTest::newRow("money less than half a cent over") << integer << -2 << money(214748364749) << true;
        QTest::newRow("money half a cent over") << integer << -2 << money(214748364750) << false;
        QTest::newRow("money at the bottom") << integer << -2 << money(-214748364800) << true;
        QTest::newRow("money less than half a cent under") << integer << -2 << money(-214748364849) << true;
        QTest::newRow("money half a cent under") << integer << -2 << money(-214748364850) << false;
        QTest::newRow("double half a cent over") << integer << -2 << QVariant(21474836.475) << false;
        QTest::newRow("BIGINT lowest") << bigint << 0 << QVariant(kLowest) << true;
        QTest::newRow("BIGINT highest") << bigint << 0 << QVariant(kHighest) << true;
        QTest::newRow("NUMERIC(18,2) lowest money") << bigint << -2 << money(kLowest) << true;
        QTest::newRow("NUMERIC(18,2) lowest whole number") << bigint << -2 << QVariant(kLowest) << false;
        QTest::newRow("INTEGER and the lowest BIGINT") << integer << 0 << QVariant(kLowest) << false;
        QTest::newRow("SMALLINT and the lowest BIGINT") << smallint << 0 << QVariant(kLowest) << false;
        QTest::newRow("INTEGER and the lowest INTEGER") << integer << 0 << QVariant(qint64(std::numeric_limits<qint32>::min()))
                                                        << true;
        QTest::newRow("INTEGER and one below it") << integer << 0 << QVariant(qint64(std::numeric_limits<qint32>::min()) - 1)
                                                  << false;
    }

    void fitsColumn()
    {
        QFETCH(int, type);
        QFETCH(int, scale);
        QFETCH(QVariant, value);
        QFETCH(bool, fits);
        QCOMPARE(db::fitsColumn(domain(ColumnType(type), scale), value), fits);
    }

    // What the refusal tells the user the column takes, to the last digit.
    void rangeText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("BIGINT") << int(ColumnType::BigInt) << 0
                                << QStringLiteral("de -9.223.372.036.854.775.808 a 9.223.372.036.854.775.807");
        QTest::newRow("NUMERIC(18,2)") << int(ColumnType::BigInt) << -2
                                       << QStringLiteral("de -92.233.720.368.547.758,08 a 92.233.720.368.547.758,07");
        QTest::newRow("NUMERIC(18,4)") << int(ColumnType::BigInt) << -4
                                       << QStringLiteral("de -922.337.203.685.477,5808 a 922.337.203.685.477,5807");
        QTest::newRow("NUMERIC(9,2)") << int(ColumnType::Integer) << -2 << QStringLiteral("de -21.474.836,48 a 21.474.836,47");
    }

    void rangeText()
    {
        QFETCH(int, type);
        QFETCH(int, scale);
        QFETCH(QString, text);
        const auto range = db::numberRange(domain(ColumnType(type), scale));
        QVERIFY(range);
        QCOMPARE(range->text(), text);
    }

    void lowestBigintAsItIs()
    {
        QCOMPARE(db::scaledNumber(QVariant(kLowest), 0), std::optional<qint64>(kLowest));
        QCOMPARE(db::scaledNumber(QVariant::fromValue(Money::fromScaled(kLowest)), -4), std::optional<qint64>(kLowest));
        // One decimal more is beyond 64 bits.
        QCOMPARE(db::scaledNumber(QVariant(kLowest), -1), std::optional<qint64>());
    }

    // U+0080..U+009F are control characters of no place in Windows-1252: its bytes 0x80..0x9F
    // stand for other characters (€, ‚, ƒ ...). Taken as Latin-1, such a character would be
    // stored as one of those, and read back as another text.
    void c1ControlsHaveNoPlace_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 0x80; code <= 0x9F; ++code)
            QTest::addRow("U+%04X", code) << code;
    }

    void c1ControlsHaveNoPlace()
    {
        QFETCH(int, code);
        const QString c{QChar(char16_t(code))};
        QCOMPARE(cp1252::unencodable(QStringLiteral("a") + c + QStringLiteral("b")), QStringList{c});
        QVERIFY_THROWS_EXCEPTION(db::UnencodableText, db::requireEncodable(QStringLiteral("Ação ") + c));
        QCOMPARE(cp1252::encode(c), QByteArray("?"));
    }

    // The characters the code page has in those bytes are its own, and come back as they went.
    void highCharactersOfTheCodePage()
    {
        const QString text = QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
        QCOMPARE(cp1252::unencodable(text), QStringList());
        const QByteArray bytes = cp1252::encode(text);
        QCOMPARE(bytes.size(), text.size());
        for (const char b : bytes)
            QVERIFY(uchar(b) >= 0x80 && uchar(b) <= 0x9F);
        QCOMPARE(cp1252::decode(bytes), text);
    }
};

PLIMO_TEST_GUILESS_MAIN(TestColumns)
#include "tst_columns.moc"
