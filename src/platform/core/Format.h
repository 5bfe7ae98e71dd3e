#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>
#include <stdexcept>
#include <string>

// Numbers and dates as text, the way the program has always shown and read
// them: decimal ",", thousands ".", dates "dd/mm/yyyy".
namespace core {

class Money;

// A text that is not the number or date it should be.
struct ConversionError : std::runtime_error {
    explicit ConversionError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Picture formats: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal comma, "," anywhere turns on thousands dots,
// text in "..." or '...' and any other character copied. Up to three
// sections "positive;negative;zero"; an empty or missing section falls back
// to the first (a negative value then gets a leading "-"). A value that
// rounds to zero takes the zero section, never shows "-0". Halves round away
// from zero on the decimal digits of the value: for a double, its text to
// 15 significant digits (0.125 -> "0,13", 2.675 -> "2,68"). An empty pattern
// gives the general format ("1234,5"; very large or very small values as
// "1,5E-6"). No exponent pictures.
QString formatFloat(const QString &pattern, double value);
QString formatMoney(const Money &value, const QString &pattern = {});

// "d" "dd" day, "ddd" "dddd" day name, "m" "mm" month ("mm" right after an
// hour means minutes), "mmm" "mmmm" month name, "yy" "yyyy", "h" "hh",
// "n" "nn", "s" "ss", "z" "zzz" milliseconds, case-insensitive; text in
// quotes and anything else copied. Names in Portuguese. A null date-time
// gives the empty text. The value's own day and time are shown, whatever its
// time zone: no zone conversion.
QString formatDateTime(const QString &pattern, const QDateTime &value);
// "dd/mm/yyyy hh:mm:ss", without the time when it is midnight.
QString dateTimeToStr(const QDateTime &value);
QString dateToStr(const QDate &value);

// Blanks in front and a sign allowed, then decimal digits only.
// Throws ConversionError "'ABC' não é um valor inteiro válido".
int strToInt(const QString &text);
int strToIntDef(const QString &text, int defaultValue);
// "1.234,56", "1234,56", "-0,5": throws ConversionError when not a number.
double strToFloat(const QString &text);
// "dd/mm/yyyy" or "dd/mm/yy" (00-49 -> 2000-2049, 50-99 -> 1950-1999);
// throws ConversionError when not a valid date.
QDate strToDate(const QString &text);
// A date as above, optionally followed by "hh:mm" or "hh:mm:ss"; a calendar
// value (core::calendarDateTime), valid on every day of every zone.
QDateTime strToDateTime(const QString &text);

// The number grammar shared by strToFloat and Money::parse: blanks around, a
// sign, digits with "." between groups of three, a "," and decimals. Gives
// the same number as plain C text ("-1234.56"), or nothing.
std::optional<std::string> plainNumberText(QStringView text);

} // namespace core
