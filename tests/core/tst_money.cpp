/*
 * Tests core::Money, an amount held as a signed 64-bit count of ten-thousandths. The tests cover
 * conversion from doubles and QVariants, parsing of text with dot thousand groups and a comma
 * before the decimals, rounding to two decimals, and arithmetic that throws std::out_of_range
 * instead of wrapping. Each data-driven slot has a `_data` companion that QTest runs first to
 * build named rows. The slot then reads those rows back with QFETCH, so every column name and type
 * in addColumn must match its QFETCH exactly. The two range limits below are shared by the parse
 * and overflow checks.
 */
#include "core/Format.h"
#include "core/Money.h"
#include "support/TestMain.h"

#include <QTest>
#include <cmath>
#include <limits>

using core::Money;

namespace {
// These are the extreme scaled values. maxScaled is 922.337.203.685.477,5807 in text, which the
// "largest" parse row must reach exactly, and both limits are the starting points for the overflow
// checks.
constexpr qint64 maxScaled = std::numeric_limits<qint64>::max();
constexpr qint64 minScaled = std::numeric_limits<qint64>::min();
}

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a double and the scaled integer it must become. As 12.5 → 125000 shows, one
    // unit is a ten-thousandth, and leftover fractions round to the nearest unit.
    void fromDouble_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("scaled");
        QTest::newRow("exact") << 12.5 << qint64(125000);
        // 1.23456789 × 10000 = 12345.6789, which rounds up to 12346.
        QTest::newRow("nearest") << 1.23456789 << qint64(12346);
        // 2.67505 is stored a hair below; the amount meant is a half.
        QTest::newRow("half of the decimal text") << 2.67505 << qint64(26751);
        // -26750.5 goes to -26751, so halves move away from zero on both sides rather than always
        // upward.
        QTest::newRow("negative half away from zero") << -2.67505 << qint64(-26751);
        // 0.00005 is exactly half a unit and rounds to 1, while 0.00004999 stays below the half
        // and gives 0.
        QTest::newRow("tiny half") << 0.00005 << qint64(1);
        QTest::newRow("below the half") << 0.00004999 << qint64(0);
        // The double product is not exactly 8.063, yet it must still land on 80630, the same unit
        // the timesDouble row for 7.33 x 1.1 expects.
        QTest::newRow("product noise") << 7.33 * 1.1 << qint64(80630);
        // × 10000 gives 9223372036854775000, which is 807 below the qint64 maximum, so amounts
        // this large still convert without throwing.
        QTest::newRow("large") << 922337203685477.5 << qint64(9223372036854775000);
        QTest::newRow("zero") << 0.0 << qint64(0);
    }
    void fromDouble()
    {
        QFETCH(double, value);
        QFETCH(qint64, scaled);
        // Comparing scaled() keeps the check exact, with no floating tolerance involved.
        QCOMPARE(Money::fromDouble(value).scaled(), scaled);
    }

    // None of these values has a finite result in the qint64 range. 1e15 × 10000 = 1e19 exceeds
    // about 9.22e18, and NaN and the infinities are refused the same way, with std::out_of_range.
    void fromDoubleRejects_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::nan("");
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
        QTest::newRow("too large") << 1e15;
        QTest::newRow("too small") << -1e300;
    }
    void fromDoubleRejects()
    {
        QFETCH(double, value);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, Money::fromDouble(value));
    }

    // Dots group thousands in threes and a comma comes before the decimals. Blanks at the ends are
    // dropped, and a fifth decimal rounds half up into the fourth. Anything else, such as a dot
    // used as decimal point, a short or long group, an inner blank or an exponent, gives no value.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("scaled");
        QTest::newRow("thousands and decimals") << "1.234,56" << true << qint64(12345600);
        QTest::newRow("negative fraction") << "-0,5" << true << qint64(-5000);
        QTest::newRow("whole") << "12" << true << qint64(120000);
        QTest::newRow("blanks around") << " 7,25 " << true << qint64(72500);
        QTest::newRow("no integer part") << ",5" << true << qint64(5000);
        QTest::newRow("plus sign") << "+3" << true << qint64(30000);
        QTest::newRow("fifth decimal half") << "0,00005" << true << qint64(1);
        QTest::newRow("fifth decimal below half") << "0,00004" << true << qint64(0);
        // The top of the range parses exactly, while one whole unit more, as in the "beyond the
        // range" row, is refused rather than wrapped.
        QTest::newRow("largest") << "922.337.203.685.477,5807" << true << maxScaled;
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("two commas") << "1,2,3" << false << qint64(0);
        QTest::newRow("dot as decimal") << "1.5" << false << qint64(0);
        QTest::newRow("short group") << "12.34" << false << qint64(0);
        QTest::newRow("long group") << "1.2345,6" << false << qint64(0);
        QTest::newRow("blank inside") << "1 234" << false << qint64(0);
        QTest::newRow("double sign") << "--1" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("beyond the range") << "922.337.203.685.478" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, scaled);
        const auto parsed = Money::parse(text);
        // Rejected text gives an empty optional, so scaled() is only read on rows marked valid.
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(parsed->scaled(), scaled);
    }

    // Rounding to two decimals means rounding to a multiple of 100 units, with halves away from
    // zero. 23450 goes to 23500, 23449 drops to 23400, -50 goes to -100 and 999950 carries to
    // 1000000.
    void rounded2_data()
    {
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("2.345") << qint64(23450) << qint64(23500);
        QTest::newRow("2.344") << qint64(23440) << qint64(23400);
        QTest::newRow("2.3449") << qint64(23449) << qint64(23400);
        QTest::newRow("0") << qint64(0) << qint64(0);
        QTest::newRow("0.005") << qint64(50) << qint64(100);
        QTest::newRow("-0.005") << qint64(-50) << qint64(-100);
        QTest::newRow("-0.0049") << qint64(-49) << qint64(0);
        QTest::newRow("-1.234") << qint64(-12340) << qint64(-12300);
        QTest::newRow("-1.235") << qint64(-12350) << qint64(-12400);
        QTest::newRow("-1.236") << qint64(-12360) << qint64(-12400);
        QTest::newRow("99.995") << qint64(999950) << qint64(1000000);
    }
    void rounded2()
    {
        QFETCH(qint64, scaled);
        QFETCH(qint64, expected);
        QCOMPARE(Money::fromScaled(scaled).rounded2().scaled(), expected);
    }

    void arithmetic()
    {
        // 10,10 is 101000 and 0,35 is 3500 scaled; every expected value below is built from these
        // two.
        const Money a = *Money::parse("10,10"), b = *Money::parse("0,35");
        QCOMPARE((a + b).scaled(), 104500);
        QCOMPARE((a - b).scaled(), 97500);
        QCOMPARE((b - a).scaled(), -97500);
        QCOMPARE((-a).scaled(), -101000);
        QCOMPARE((a * std::int64_t(3)).scaled(), 303000);
        // A default Money starts at zero: 101000 + 101000 - 3500 = 198500.
        Money sum;
        sum += a;
        sum += a;
        sum -= b;
        QCOMPARE(sum.scaled(), 198500);
        QCOMPARE(Money::fromInt(-7).scaled(), -70000);
        QVERIFY(b < a);
        QVERIFY(a > b && a >= a && b <= a && a != b);
        // 0.1 has no exact double form, yet converting it lands on the same 1000 units that
        // parsing "0,1" gives.
        QCOMPARE(Money::fromDouble(0.1), *Money::parse("0,1"));
        QCOMPARE(Money::fromScaled(12345).toDouble(), 1.2345);
    }

    // Multiplying by a double rounds the product to the nearest unit with halves away from zero,
    // as fromDouble does. For example, 100000 × 0.35 = 35000, while 1 × 0.4999 gives 0.
    void timesDouble_data()
    {
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<double>("factor");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("10.00 x 0.35") << qint64(100000) << 0.35 << qint64(35000);
        QTest::newRow("7.33 x 1.1") << qint64(73300) << 1.1 << qint64(80630);
        QTest::newRow("half up") << qint64(1) << 0.5 << qint64(1);
        QTest::newRow("half away from zero") << qint64(-1) << 0.5 << qint64(-1);
        QTest::newRow("below half") << qint64(1) << 0.4999 << qint64(0);
        // 2^62 - 1 needs more significant bits than a double holds, yet the product must be exact
        // to the unit, one below the qint64 maximum.
        QTest::newRow("large exact") << qint64(4611686018427387903) << 2.0 << qint64(9223372036854775806);
    }
    void timesDouble()
    {
        QFETCH(qint64, scaled);
        QFETCH(double, factor);
        QFETCH(qint64, expected);
        QCOMPARE((Money::fromScaled(scaled) * factor).scaled(), expected);
    }

    // Every result outside the qint64 range throws. -min has no positive counterpart, a NaN factor
    // has no value, and fromInt(2^60) would need 2^60 × 10000 units.
    void overflowThrows()
    {
        const Money max = Money::fromScaled(maxScaled);
        const Money min = Money::fromScaled(minScaled);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, max + Money::fromScaled(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, min - Money::fromScaled(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, -min);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, max * std::int64_t(2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, max * 2.0);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, max * std::nan(""));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, Money::fromInt(std::int64_t(1) << 60));
    }

    // Integer variants of either signedness read as whole units, and doubles round as in
    // fromDouble. A stored Money passes through unchanged, text follows parse's rules, and an
    // invalid or null variant reads as zero.
    void fromVariant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("scaled");
        QTest::newRow("int") << QVariant(5) << qint64(50000);
        QTest::newRow("long long") << QVariant(qlonglong(-3)) << qint64(-30000);
        QTest::newRow("unsigned") << QVariant(7u) << qint64(70000);
        QTest::newRow("double") << QVariant(2.675) << qint64(26750);
        QTest::newRow("money") << QVariant::fromValue(Money::fromScaled(12345)) << qint64(12345);
        QTest::newRow("text") << QVariant(QStringLiteral("1.234,5")) << qint64(12345000);
        QTest::newRow("invalid reads as zero") << QVariant() << qint64(0);
        QTest::newRow("null reads as zero") << QVariant::fromValue(nullptr) << qint64(0);
    }
    void fromVariant()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, scaled);
        QCOMPARE(core::moneyFromVariant(value).scaled(), scaled);
    }

    // Text that parse rejects throws core::ConversionError, whose message quotes the text. QFAIL
    // is reached only if nothing is thrown.
    void fromVariantRejectsText()
    {
        try {
            core::moneyFromVariant(QStringLiteral("abc"));
            QFAIL("no error");
        } catch (const core::ConversionError &e) {
            QCOMPARE(e.message(), QStringLiteral("'abc' não é um valor monetário válido"));
        }
    }

    // moneyToVariant stores the Money type itself rather than a number or text. Such variants
    // compare by their Money value, so flipping the sign makes them unequal.
    void variantRoundTrip()
    {
        const Money m = Money::fromScaled(-98765);
        const QVariant v = core::moneyToVariant(m);
        QCOMPARE(v.typeId(), qMetaTypeId<Money>());
        QCOMPARE(v.value<Money>(), m);
        QCOMPARE(v, QVariant::fromValue(Money::fromScaled(-98765)));
        QVERIFY(v != QVariant::fromValue(Money::fromScaled(98765)));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
