/*
 * Data-driven QTest cases for core's conversions between values and text in the comma-decimal,
 * dot-thousands convention. They cover formatFloat over patterns with sections, quoted text and
 * optional digits, formatMoney over scaled integers, and formatDateTime and dateTimeToStr. They
 * also cover the strTo parsers, which must throw ConversionError with a fixed Portuguese message
 * that quotes the input. QTest runs each slot once per row of the table its _data slot fills. The
 * last pair checks days whose local midnight the zone skips, taken from
 * testsupport::skippedMidnights.
 */
#include "core/CalendarTime.h"
#include "core/Format.h"
#include "core/Money.h"
#include "support/SkippedMidnights.h"
#include "support/TestMain.h"

#include <QTest>
#include <cmath>
#include <limits>

using core::Money;

class TestFormat : public QObject {
    Q_OBJECT

private slots:
    void formatFloat_data()
    {
        // QFETCH in formatFloat reads these columns by name and type, so a change here must be
        // matched there.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // Halves round away from zero on the decimal digits, not on the binary value.
        QTest::newRow("half 0.125") << "0.00" << 0.125 << "0,13";
        // 2.675 is stored just below the half in binary, yet it must give 2,68: rounding follows
        // the decimal digits.
        QTest::newRow("half 2.675") << "0.00" << 2.675 << "2,68";
        QTest::newRow("half 1.005") << "0.00" << 1.005 << "1,01";
        QTest::newRow("half negative") << "0.00" << -2.675 << "-2,68";
        // 3 * 1.005 cannot be exactly 3.015 in binary, but the expected 3,02 treats it as the
        // half.
        QTest::newRow("half of a product") << "0.00" << 3 * 1.005 << "3,02";
        QTest::newRow("below half") << "0.00" << 2.67499 << "2,67";
        QTest::newRow("integer half") << "0" << 2.5 << "3";
        QTest::newRow("integer half negative") << "0" << -0.5 << "-1";
        QTest::newRow("three decimals") << "0.000" << 1.0005 << "1,001";
        // -0.001 rounds to zero and loses its sign, so the result is never "-0,00".
        QTest::newRow("tiny negative is zero") << "0.00" << -0.001 << "0,00";

        // Output always uses a dot for groups and a comma for decimals, while the pattern writes
        // ',' for grouping and '.' for the decimal point.
        QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("thousands zero") << "#,##0.00" << 0.0 << "0,00";
        QTest::newRow("thousands negative") << "#,##0.00" << -1234.5 << "-1.234,50";
        // 999.995 rounds up to 1000.00, which gains a fourth integer digit and so a group
        // separator.
        QTest::newRow("carry into a new group") << "#,##0.00" << 999.995 << "1.000,00";
        QTest::newRow("small with thousands") << "#,##0.00" << 0.5 << "0,50";
        // A ',' before the decimal point turns on grouping even as the pattern's first character.
        QTest::newRow("comma first") << ",0.00" << 1234.5 << "1.234,50";
        QTest::newRow("integer thousands") << "#,##0" << 1234567.0 << "1.234.567";
        QTest::newRow("integer thousands rounding") << "#,##0" << 999.5 << "1.000";
        QTest::newRow("integer thousands small") << "#,##0" << 0.4 << "0";

        QTest::newRow("#0.00") << "#0.00" << 5.0 << "5,00";
        // With only '#' integer digits, a zero integer part prints nothing and the text starts at
        // the decimal comma.
        QTest::newRow("##.00 below one") << "##.00" << 0.5 << ",50";
        QTest::newRow("##.00 more digits than places") << "##.00" << 123.456 << "123,46";
        QTest::newRow("000") << "000" << 1.0 << "001";
        // Zero padding sets a minimum width only; integer digits beyond it are kept.
        QTest::newRow("000 longer") << "000" << 1234.0 << "1234";
        QTest::newRow("00000") << "00000" << 42.0 << "00042";
        // The minus sign goes before the padding zeros.
        QTest::newRow("00000 negative") << "00000" << -42.0 << "-00042";

        QTest::newRow("optional decimals none") << "0.##" << 1.0 << "1";
        QTest::newRow("optional decimals some") << "0.0#" << 1.5 << "1,5";
        QTest::newRow("optional decimals rounded") << "0.0#" << 1.256 << "1,26";
        // '#' decimals drop trailing zeros; with no required digit anywhere, zero prints as an
        // empty string.
        QTest::newRow("all optional, zero") << "#.##" << 0.0 << "";
        QTest::newRow("all optional, half") << "#.##" << 0.5 << ",5";

        // Semicolons split the pattern into positive, negative and zero sections. The negative
        // section writes its own sign, so the value's sign is not added again.
        QTest::newRow("sections positive") << "#,0;-#,0" << 1234.0 << "1.234";
        QTest::newRow("sections negative") << "#,0;-#,0" << -1234.0 << "-1.234";
        // The section is chosen after rounding: -0.004 becomes 0,00 under the positive section.
        QTest::newRow("sections rounding to zero") << "#,0.00;-#,0.00" << -0.004 << "0,00";
        QTest::newRow("parentheses") << "#,##0.00;(#,##0.00)" << -1234.5 << "(1.234,50)";
        QTest::newRow("zero section") << "#,##0.00;;Zero" << 0.0 << "Zero";
        // -0.001 rounds to zero, so the third section's literal text is printed.
        QTest::newRow("zero section after rounding") << "#,##0.00;;Zero" << -0.001 << "Zero";
        // An empty negative section falls back to the positive one, with a minus sign in front.
        QTest::newRow("empty negative section") << "#,##0.00;;Zero" << -5.0 << "-5,00";

        // '%' is copied as text and does not multiply by 100: 12.3456 gives 12,35%.
        QTest::newRow("percent is text") << "0.00%" << 12.3456 << "12,35%";
        QTest::newRow("double-quoted text") << "\"R$ \"#,##0.00" << 1234.5 << "R$ 1.234,50";
        QTest::newRow("single-quoted text") << "'Total: '0" << 7.0 << "Total: 7";
        // A semicolon inside quotes is text, not a section break. The quoted text sits between the
        // two '0' digits, so 12 prints as 1, the text, then 2.
        QTest::newRow("semicolon in quotes") << "0' ; '0" << 12.0 << "1 ; 2";

        // An empty pattern selects the general form: the shortest decimals, with no grouping.
        QTest::newRow("general") << "" << 1234.5 << "1234,5";
        QTest::newRow("general zero") << "" << 0.0 << "0";
        QTest::newRow("general negative") << "" << -0.1 << "-0,1";
        // 0.1 + 0.2 is not exactly 0.3 in binary, but the general form prints 0,3.
        QTest::newRow("general binary noise") << "" << 0.1 + 0.2 << "0,3";
        QTest::newRow("general small") << "" << 0.00001 << "0,00001";
        // 0.00001 still prints in full, while 1.5e-6 switches to exponent form with an upper-case
        // E.
        QTest::newRow("general smaller") << "" << 1.5e-6 << "1,5E-6";
        QTest::newRow("general large") << "" << 1e20 << "1E20";
        // The general form keeps 15 significant digits: 123456789012345678 becomes
        // 1,23456789012346E17.
        QTest::newRow("general 15 digits") << "" << 123456789012345678.0 << "1,23456789012346E17";
        // NaN and infinities ignore the pattern and print as upper-case words.
        QTest::newRow("nan") << "0.00" << std::nan("") << "NAN";
        QTest::newRow("-inf") << "0.00" << -std::numeric_limits<double>::infinity() << "-INF";
    }
    void formatFloat()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, expected);
        // formatFloat takes the pattern first and the value second; formatMoney below takes them
        // the other way round.
        QCOMPARE(core::formatFloat(pattern, value), expected);
    }

    void formatMoney_data()
    {
        // Money is built from an integer of ten-thousandths, so 12349 stands for 1.2349 and prints
        // 1,23 at two places.
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below half") << qint64(12349) << "0.00" << "1,23";
        // Exactly half a cent rounds away from zero: 12350 gives 1,24 and -12350 gives -1,24.
        QTest::newRow("half") << qint64(12350) << "0.00" << "1,24";
        QTest::newRow("half negative") << qint64(-12350) << "0.00" << "-1,24";
        QTest::newRow("thousands") << qint64(12345678900) << "#,##0.00" << "1.234.567,89";
        // Beyond what a double holds: the digits come from the integer.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "#,##0.0000" << "922.337.203.685.477,5807";
        // The lowest qint64 is one further from zero than the highest, so this row covers a value
        // whose negation does not fit in qint64.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "0.0000" << "-922337203685477,5808";
        // The general form shows only the significant decimals: 123450 prints 12,345 and -5 prints
        // -0,0005.
        QTest::newRow("general") << qint64(123450) << "" << "12,345";
        QTest::newRow("general zero") << qint64(0) << "" << "0";
        QTest::newRow("general tiny") << qint64(-5) << "" << "-0,0005";
    }
    void formatMoney()
    {
        QFETCH(qint64, scaled);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(core::formatMoney(Money::fromScaled(scaled), pattern), expected);
    }

    void formatDateTime_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        // A Thursday with non-zero milliseconds, so every field, including the day name, has
        // something to check.
        const QDateTime thursday(QDate(2026, 3, 5), QTime(14, 7, 9, 45));
        QTest::newRow("date") << thursday << "dd/mm/yyyy" << "05/03/2026";
        QTest::newRow("date and time") << thursday << "dd/mm/yyyy hh:nn:ss" << "05/03/2026 14:07:09";
        QTest::newRow("hh:nn") << thursday << "hh:nn" << "14:07";
        // Right after an hour field, 'mm' means minutes.
        QTest::newRow("mm after hh is minutes") << thursday << "hh:mm" << "14:07";
        QTest::newRow("log stamp") << thursday << "yyyy-mm-dd hh:mm:ss" << "2026-03-05 14:07:09";
        // Only the field just before 'mm' decides its meaning: here a day sits between the hour
        // and 'mm', so 'mm' is the month.
        QTest::newRow("mm after a day is month") << thursday << "hh dd mm" << "14 05 03";
        QTest::newRow("file name date") << thursday << "yyyymmdd" << "20260305";
        // Month and day names come out in Portuguese and in lower case.
        QTest::newRow("month name") << thursday << "mmmm" << "março";
        QTest::newRow("short month name") << thursday << "mmm" << "mar";
        QTest::newRow("day name") << thursday << "dddd" << "quinta-feira";
        QTest::newRow("short day name") << thursday << "ddd" << "qui";
        QTest::newRow("sunday") << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << "dddd" << "domingo";
        QTest::newRow("saturday") << QDateTime(QDate(2026, 3, 7), QTime(0, 0)) << "ddd" << "sáb";
        // Single-letter fields print without padding.
        QTest::newRow("short forms") << thursday << "d/m/yy h:n:s" << "5/3/26 14:7:9";
        // Pattern letters match in either case.
        QTest::newRow("upper case") << thursday << "DD/MM/YYYY" << "05/03/2026";
        // Single- and double-quoted text are both copied without the quotes.
        QTest::newRow("quoted text") << thursday << "'Data:' dd \"de\" mmmm" << "Data: 05 de março";
        QTest::newRow("milliseconds") << thursday << "ss.zzz" << "09.045";
        // An invalid QDateTime formats as an empty string.
        QTest::newRow("null") << QDateTime() << "dd/mm/yyyy" << "";
    }
    void formatDateTime()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(core::formatDateTime(pattern, value), expected);
    }

    void dateTimeToStr()
    {
        // Midnight drops the time part; any other time adds hh:nn:ss.
        QCOMPARE(core::dateTimeToStr(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), QStringLiteral("05/03/2026"));
        QCOMPARE(core::dateTimeToStr(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))), QStringLiteral("05/03/2026 14:07:09"));
        QCOMPARE(core::dateTimeToStr(QDateTime()), QString());
        QCOMPARE(core::dateToStr(QDate(2026, 12, 31)), QStringLiteral("31/12/2026"));
        QCOMPARE(core::dateToStr(QDate()), QString());
    }

    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << true << 12;
        QTest::newRow("leading zeros") << "00042" << true << 42;
        QTest::newRow("negative") << "-5" << true << -5;
        QTest::newRow("plus") << "+7" << true << 7;
        // Leading blanks are accepted, but trailing ones are not ("12 "), and none may follow the
        // sign ("- 1").
        QTest::newRow("leading blanks") << "  9" << true << 9;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // The literal is built as long long and then narrowed, because 2147483648 does not fit an
        // int.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("letters") << "ABC" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("trailing blank") << "12 " << false << 0;
        QTest::newRow("decimal") << "1,0" << false << 0;
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("too small") << "-2147483649" << false << 0;
        // A digit string far beyond 64 bits must fail as well, not wrap.
        QTest::newRow("far too large") << "99999999999999999999" << false << 0;
        QTest::newRow("blank after sign") << "- 1" << false << 0;
    }
    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        // Valid rows check both the throwing and the defaulting parser. No valid row has the value
        // -99, so a wrongly returned default fails the compare.
        if (valid) {
            QCOMPARE(core::strToInt(text), value);
            QCOMPARE(core::strToIntDef(text, -99), value);
            return;
        }
        try {
            core::strToInt(text);
            // Reached only if strToInt returns instead of throwing.
            QFAIL("no error");
        } catch (const core::ConversionError &e) {
            // The message quotes the input exactly as given, blanks included.
            QCOMPARE(e.message(), QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
        }
        QCOMPARE(core::strToIntDef(text, -99), -99);
    }

    void strToFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        // A dot is accepted only as a thousands separator before the comma. So "1.5" is invalid,
        // "1,234.5" fails, and blanks on both sides are trimmed.
        QTest::newRow("thousands") << "1.234,56" << true << 1234.56;
        QTest::newRow("plain") << "1234,56" << true << 1234.56;
        QTest::newRow("negative") << "-0,5" << true << -0.5;
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("blanks") << " 3,5 " << true << 3.5;
        QTest::newRow("no integer part") << ",25" << true << 0.25;
        QTest::newRow("dot decimal") << "1.5" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("two commas") << "1,2,3" << false << 0.0;
        QTest::newRow("dot after comma") << "1,234.5" << false << 0.0;
    }
    void strToFloat()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        if (valid) {
            // QCOMPARE on doubles compares fuzzily, so the parsed 1234.56 need not match bit for
            // bit.
            QCOMPARE(core::strToFloat(text), value);
            return;
        }
        try {
            core::strToFloat(text);
            QFAIL("no error");
        } catch (const core::ConversionError &e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
        }
    }

    void strToDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // Day and month need two digits and the year two or four, separated by slashes.
        // Surrounding blanks are trimmed, but a time part is rejected.
        QTest::newRow("full") << "05/03/2026" << QDate(2026, 3, 5);
        QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("blanks around") << " 05/03/2026 " << QDate(2026, 3, 5);
        QTest::newRow("two-digit year") << "05/03/26" << QDate(2026, 3, 5);
        // Two-digit years up to 49 map to 20xx and from 50 to 19xx.
        QTest::newRow("last of 20xx") << "05/03/49" << QDate(2049, 3, 5);
        QTest::newRow("first of 19xx") << "05/03/50" << QDate(1950, 3, 5);
        QTest::newRow("99") << "31/12/99" << QDate(1999, 12, 31);
        // Impossible calendar days fail; they do not roll over into the next month.
        QTest::newRow("no such day") << "31/02/2026" << QDate();
        QTest::newRow("not a leap year") << "29/02/2026" << QDate();
        QTest::newRow("month 13") << "05/13/2026" << QDate();
        QTest::newRow("one-digit day") << "5/03/2026" << QDate();
        QTest::newRow("dashes") << "05-03-2026" << QDate();
        QTest::newRow("three-digit year") << "05/03/026" << QDate();
        QTest::newRow("letters") << "aa/bb/cccc" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("with time") << "05/03/2026 10:00" << QDate();
    }
    void strToDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // An invalid expected date marks a row that must throw.
        if (date.isValid()) {
            QCOMPARE(core::strToDate(text), date);
            return;
        }
        try {
            core::strToDate(text);
            QFAIL("no error");
        } catch (const core::ConversionError &e) {
            QCOMPARE(e.message(), QStringLiteral("'%1' não é uma data válida").arg(text));
        }
    }

    void strToDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value");
        using core::calendarDateTime;
        // The time is optional; when present it needs hours and minutes, allows seconds and takes
        // at most three parts.
        QTest::newRow("date only") << "05/03/2026" << calendarDateTime(QDate(2026, 3, 5));
        QTest::newRow("hours and minutes") << "05/03/2026 14:30" << calendarDateTime(QDate(2026, 3, 5), QTime(14, 30));
        QTest::newRow("seconds") << "05/03/2026 14:30:15" << calendarDateTime(QDate(2026, 3, 5), QTime(14, 30, 15));
        QTest::newRow("hour 25") << "05/03/2026 25:00" << QDateTime();
        QTest::newRow("hour alone") << "05/03/2026 14" << QDateTime();
        QTest::newRow("too many parts") << "05/03/2026 14:30:15:00" << QDateTime();
        QTest::newRow("bad date") << "32/03/2026 14:30" << QDateTime();
    }
    void strToDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        if (value.isValid()) {
            const QDateTime parsed = core::strToDateTime(text);
            QCOMPARE(parsed, value);
            // The parsed value must use UTC as its time spec, so its wall-clock fields come back
            // unchanged whatever the local zone.
            QCOMPARE(parsed.timeSpec(), Qt::UTC);
        } else
            QVERIFY_THROWS_EXCEPTION(core::ConversionError, core::strToDateTime(text));
    }

    // On a day whose midnight the zone skips, a date still parses, formats and reads back as
    // that day at 00:00; so does a local value of that midnight handed in from elsewhere.
    void skippedMidnight_data()
    {
        QTest::addColumn<QDate>("day");
        // One row per listed day, named by its ISO date.
        for (const QDate &day : testsupport::skippedMidnights())
            QTest::newRow(qPrintable(day.toString(Qt::ISODate))) << day;
    }
    void skippedMidnight()
    {
        QFETCH(QDate, day);
        const QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
        // The gap can only be confirmed in the zone inSaoPauloZone detects: there a local
        // QDateTime at 00:00 on that day is invalid. In any other zone the remaining checks still
        // run.
        if (testsupport::inSaoPauloZone())
            QVERIFY2(!QDateTime(day, QTime(0, 0)).isValid(), "the zone no longer skips this midnight");

        QCOMPARE(core::strToDate(text), day);
        // The bare date and the date with a zero time, in both lengths, must all parse to 00:00 on
        // that day and print back as the bare date.
        for (const QString &typed : {text, text + QStringLiteral(" 00:00"), text + QStringLiteral(" 00:00:00")}) {
            const QDateTime parsed = core::strToDateTime(typed);
            QVERIFY2(parsed.isValid(), qPrintable(typed));
            QCOMPARE(parsed.date(), day);
            QCOMPARE(parsed.time(), QTime(0, 0));
            QCOMPARE(core::dateTimeToStr(parsed), text);
        }
        // A time inside the first hour keeps its wall-clock value, 00:30, rather than being
        // shifted by the zone.
        const QDateTime halfPast = core::strToDateTime(text + QStringLiteral(" 00:30"));
        QCOMPARE(halfPast.time(), QTime(0, 30));
        QCOMPARE(core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), halfPast), text + QStringLiteral(" 00:30"));

        QCOMPARE(core::dateToStr(day), text);
        // A date-only calendarDateTime still shows 00:00 when the pattern asks for the time.
        QCOMPARE(core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), core::calendarDateTime(day)),
                 text + QStringLiteral(" 00:00"));
        // In that zone this local value is invalid (checked above), yet dateTimeToStr and
        // calendarDateTime must still treat it as that day at midnight.
        const QDateTime localMidnight(day, QTime(0, 0));
        QCOMPARE(core::dateTimeToStr(localMidnight), text);
        QCOMPARE(core::calendarDateTime(localMidnight), core::calendarDateTime(day));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
