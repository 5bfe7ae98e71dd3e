// Where a value falls between two others: the guess that tells which end of a long list a row
// is nearer.
#include "dataset/Interpolation.h"
#include "support/TestMain.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

// Table-driven check of ds::shareBetween: each row gives two ends, a value and the share expected
// between them, with -1 standing for "no share may come back".
class TestInterpolation : public QObject {
    Q_OBJECT
private slots:
    // The rows cover numbers of mixed types, values outside the ends, dates, UTC timestamps and
    // texts with and without case, then every input that must give nothing: equal or reversed
    // ends, an invalid end or value, kinds that differ, a date between timestamps, and byte
    // arrays.
    void shareBetweenTwoValues_data()
    {
        QTest::addColumn<QVariant>("low");
        QTest::addColumn<QVariant>("high");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("share");  // -1: none
        const auto text = [](const char *t) { return QVariant(QString::fromUtf8(t)); };
        // (35 - 10) / (110 - 10) = 25 / 100 = 0.25.
        QTest::newRow("numbers") << QVariant(10) << QVariant(110) << QVariant(35) << 0.25;
        QTest::newRow("numbers of two types") << QVariant(0) << QVariant(qlonglong(1000)) << QVariant(900.0) << 0.9;
        // A value below the low end gives 0, not a negative share; one above the high end gives 1.
        QTest::newRow("below the low one") << QVariant(10) << QVariant(110) << QVariant(-5) << 0.0;
        QTest::newRow("above the high one") << QVariant(10) << QVariant(110) << QVariant(500) << 1.0;
        // From Jan 1 to Jan 11 is 10 days, and Jan 9 is 8 days in, so the share is 8 / 10 = 0.8.
        QTest::newRow("dates") << QVariant(QDate(2026, 1, 1)) << QVariant(QDate(2026, 1, 11)) << QVariant(QDate(2026, 1, 9)) << 0.8;
        QTest::newRow("timestamps")
            << QVariant(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)) << QVariant(QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC))
            << QVariant(QDateTime(QDate(2026, 1, 1), QTime(5, 0), Qt::UTC)) << 0.5;
        // Codes of digits fall as their numbers: 44239 of 1..49998 is at 0.885.
        QTest::newRow("codes of digits") << text("000001") << text("049998") << text("044239") << 0.885;
        QTest::newRow("a code near the start") << text("000001") << text("049998") << text("002500") << 0.05;
        QTest::newRow("names") << text("Abacate") << text("Zimbro") << text("Mamão") << 0.48;
        QTest::newRow("case does not count") << text("abacate") << text("ZIMBRO") << text("mamão") << 0.48;
        QTest::newRow("before the part the ends share") << text("N0001") << text("N0999") << text("A") << 0.0;
        QTest::newRow("after the part the ends share") << text("N0001") << text("N0999") << text("Z") << 1.0;
        // "N" is a prefix of both ends, so it sorts before the low end and gives 0.
        QTest::newRow("a shorter text comes first") << text("N0001") << text("N0999") << text("N") << 0.0;
        QTest::newRow("equal ends") << text("N0500") << text("N0500") << text("N0500") << -1.0;
        QTest::newRow("ends the wrong way round") << QVariant(110) << QVariant(10) << QVariant(35) << -1.0;
        QTest::newRow("a value without one") << QVariant(10) << QVariant(110) << QVariant() << -1.0;
        QTest::newRow("an end without one") << QVariant() << QVariant(110) << QVariant(35) << -1.0;
        QTest::newRow("kinds that differ") << QVariant(10) << QVariant(110) << text("35") << -1.0;
        QTest::newRow("a date between timestamps")
            << QVariant(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)) << QVariant(QDateTime(QDate(2026, 1, 11), QTime(0, 0), Qt::UTC))
            << QVariant(QDate(2026, 1, 5)) << -1.0;
        QTest::newRow("bytes") << QVariant(QByteArray("a")) << QVariant(QByteArray("z")) << QVariant(QByteArray("m")) << -1.0;
    }

    void shareBetweenTwoValues()
    {
        QFETCH(QVariant, low);
        QFETCH(QVariant, high);
        QFETCH(QVariant, value);
        QFETCH(double, share);
        const std::optional<double> got = ds::shareBetween(low, high, value);
        if (share < 0) {
            // The message shows the share that did come back, so a failing row tells what was
            // computed.
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(-1))));
            return;
        }
        QVERIFY(got);
        // Rows for text are estimates, so any result within 0.02 of the table passes: 0.885
        // accepts 0.865 to 0.905.
        QVERIFY2(qAbs(*got - share) <= 0.02, qPrintable(QStringLiteral("%1, not %2").arg(*got).arg(share)));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestInterpolation)
#include "tst_interpolation.moc"
