/*
 * Formats and parses numbers and dates in the Brazilian convention, with a decimal comma and
 * thousands dots. Numbers, whether doubles or Money, first become a Decimal of digits and a point
 * position; rounding works on those digits. A pattern then selects its positive, negative or zero
 * section, which analyze turns into a Picture and render lays out. Dates are formatted through
 * calendarDateTime, and formatDateTime's letters follow the old d/m/y/h/n/s/z style. The parsers
 * take fixed digit counts and throw ConversionError on anything else.
 */
#include "core/Format.h"
#include "core/CalendarTime.h"
#include "core/Money.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace core {

namespace {

const QChar decimalSeparator = u',';
const QChar thousandSeparator = u'.';

// ---------------------------------------------------------------------------
// A number as decimal digits, so that rounding works on what the user sees
// and not on the binary approximation of a double.
struct Decimal {
    // The digits hold no sign; negative carries it and is cleared for zero. For example, 12.34 is
    // digits "1234" with pointPos 2.
    bool negative = false;
    std::string digits; // significant digits, no leading or trailing zero; empty for zero
    int pointPos = 0;   // value = 0.digits x 10^pointPos

    bool isZero() const { return digits.empty(); }

    // Leading zeros shift the point so the value stays the same; trailing zeros change nothing.
    void normalize()
    {
        std::size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        digits.erase(0, lead);
        pointPos -= int(lead);
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        if (digits.empty()) {
            pointPos = 0;
            negative = false;
        }
    }

    // Half away from zero, on the digits.
    void roundTo(int decimals)
    {
        // keep is the number of digits that stay. For example, digits "1235" with pointPos 2
        // (12.35) to 1 decimal gives keep 3; the '5' rounds up to "124", which is 12.4.
        const int keep = pointPos + decimals;
        if (keep >= int(digits.size()))
            return;
        // Every digit lies beyond the decimals kept and the first one is at least one place
        // further out, so the value rounds to zero: 0.0004 to 2 decimals gives keep -1.
        if (keep < 0) {
            digits.clear();
            normalize();
            return;
        }
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            // The carry ran through every digit: 9.996 to 2 decimals becomes "000", then "1000"
            // with pointPos 2, and normalize leaves "1", which is 10.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++pointPos;
            } else {
                ++digits[i];
            }
        }
        normalize();
    }

    QString integerDigits() const
    {
        QString text;
        // Positions past the stored digits are zeros, so digits "12" with pointPos 4 gives "1200";
        // pointPos 0 or less gives an empty string.
        for (int i = 0; i < pointPos; ++i)
            text += QChar(i < int(digits.size()) ? digits[i] : '0');
        return text;
    }

    QString fractionDigits(int count) const
    {
        QString text;
        for (int j = 0; j < count; ++j) {
            const int i = pointPos + j;
            // Positions before the first digit and after the last one read as '0'; 0.05 gives "05"
            // for two places.
            text += QChar(i >= 0 && i < int(digits.size()) ? digits[i] : '0');
        }
        return text;
    }
};

// The double's text to 15 significant digits: what it was meant to hold,
// without the noise of its last binary digits.
Decimal decimalOf(double value)
{
    char buffer[64];
    // Scientific with 14 decimals yields 15 significant digits; for example 0.1 gives
    // "1.00000000000000e-01", which becomes digits "1" with pointPos 0.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, result.ptr - buffer); // "-d.ddddddddddddde+XX"
    Decimal d;
    std::size_t i = 0;
    if (text[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    int exponent = 0;
    std::string_view rest = text.substr(i + 1);
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
    d.pointPos = exponent + 1;
    d.normalize();
    return d;
}

Decimal decimalOf(const Money &value)
{
    const std::int64_t scaled = value.scaled();
    // The magnitude is taken in unsigned arithmetic, so even the most negative scaled value has
    // one.
    const unsigned long long magnitude = scaled < 0 ? 0ULL - (unsigned long long)scaled : (unsigned long long)scaled;
    Decimal d;
    d.negative = scaled < 0;
    d.digits = std::to_string(magnitude);
    // The scaled integer carries four decimals: 12345 becomes 1.2345.
    d.pointPos = int(d.digits.size()) - 4;
    d.normalize();
    return d;
}

// "1234,5", or "1,5E-6" when the digits would not show the value in 15 places.
QString generalFormat(const Decimal &value)
{
    if (value.isZero())
        return QStringLiteral("0");
    QString text = value.negative ? QStringLiteral("-") : QString();
    const int count = int(value.digits.size());
    // Beyond 15 integer digits, or 0.00001 and smaller, the exponent form is used: digits "15"
    // with pointPos -5 give "1,5E-6".
    if (value.pointPos > 15 || value.pointPos < -4) {
        text += QChar(value.digits[0]);
        if (count > 1)
            text += decimalSeparator + QString::fromLatin1(value.digits.data() + 1, count - 1);
        const int exponent = value.pointPos - 1;
        return text + u'E' + QString::number(exponent);
    }
    const QString whole = value.integerDigits();
    text += whole.isEmpty() ? QStringLiteral("0") : whole;
    // Only the significant decimals are shown: 1234.5 is digits "12345" with pointPos 4, giving
    // one decimal and "1234,5".
    const int decimals = count - value.pointPos;
    if (decimals > 0)
        text += decimalSeparator + value.fractionDigits(decimals);
    return text;
}

// ---------------------------------------------------------------------------
// Picture formats.

struct Picture {
    enum Kind { Literal, IntDigit, Point, FracDigit };
    struct Token {
        Kind kind;
        QString text;
    };
    std::vector<Token> tokens;
    int intPlaces = 0;   // "0" and "#" before the point
    int minInt = 0;      // integer digits always shown (from the first "0" on)
    int fracPlaces = 0;  // "0" and "#" after the point
    int minFrac = 0;     // decimals always shown (up to the last "0")
    bool grouping = false;
};

// For "#,##0.00": four IntDigit tokens, a Point and two FracDigit tokens, with grouping on. The
// first '0' is the fourth placeholder, so minInt is 1; fracPlaces and minFrac are both 2.
Picture analyze(const QString &section)
{
    Picture p;
    bool seenPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        // A quote without its closing mate takes the rest of the section as literal text.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = section.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? section.size() : close;
            p.tokens.push_back({Picture::Literal, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'0' || c == u'#') {
            if (seenPoint) {
                p.tokens.push_back({Picture::FracDigit, {}});
                ++p.fracPlaces;
                if (c == u'0')
                    p.minFrac = p.fracPlaces;
            } else {
                p.tokens.push_back({Picture::IntDigit, {}});
                if (c == u'0' && firstZero < 0)
                    firstZero = p.intPlaces;
                ++p.intPlaces;
            }
        } else if (c == u'.') {
            // Only the first point counts; later ones are dropped.
            if (!seenPoint)
                p.tokens.push_back({Picture::Point, {}});
            seenPoint = true;
        } else if (c == u',') {
            // A comma anywhere in the section only switches grouping on; it emits no token.
            p.grouping = true;
        } else {
            p.tokens.push_back({Picture::Literal, QString(c)});
        }
    }
    p.minInt = firstZero < 0 ? 0 : p.intPlaces - firstZero;
    return p;
}

// The value is already rounded to the picture's decimals; its sign is shown
// only through `minus` (the negative section carries its own).
QString render(const Picture &p, const Decimal &value, bool minus)
{
    QString whole = value.integerDigits();
    // Zeros are padded up to minInt, so 0.5 under "#,##0.00" gets "0" as its integer part.
    if (whole.size() < p.minInt)
        whole = QString(p.minInt - whole.size(), u'0') + whole;
    QString fraction = value.fractionDigits(p.fracPlaces);
    // Decimals after the last '0' placeholder are dropped when zero; with "0.##", 2.50 shows as
    // "2,5".
    while (fraction.size() > p.minFrac && fraction.endsWith(u'0'))
        fraction.chop(1);

    const int length = int(whole.size());
    QString out = minus ? QStringLiteral("-") : QString();
    auto emitDigit = [&](int j) {
        out += whole[j];
        const int below = length - 1 - j;
        // A dot goes after every digit that has a multiple of three digits still to its right,
        // giving "1.234.567".
        if (p.grouping && below > 0 && below % 3 == 0)
            out += thousandSeparator;
    };
    int intIndex = 0, fracIndex = 0;
    for (const auto &token : p.tokens) {
        switch (token.kind) {
        case Picture::Literal:
            out += token.text;
            break;
        case Picture::IntDigit: {
            // Placeholders are right-aligned on the digits; the first one also
            // takes every digit the picture has no room for.
            const int i = intIndex++;
            // j aligns placeholders with digits from the right. For 1234567 under "#,##0.00",
            // placeholder 0 has j 3 and writes the digits up to index 3, and the other three write
            // 5, 6 and 7, giving "1.234.567,80".
            const int j = i - (p.intPlaces - length);
            if (i == 0)
                for (int k = 0; k <= j; ++k)
                    emitDigit(k);
            else if (j >= 0)
                emitDigit(j);
            break;
        }
        case Picture::Point:
            // With no integer placeholders, the integer digits are written just before the
            // separator so that none are lost.
            if (p.intPlaces == 0)
                for (int k = 0; k < length; ++k)
                    emitDigit(k);
            // The separator is written only when some decimal remains, so "#.##" shows 5 as "5".
            if (!fraction.isEmpty())
                out += decimalSeparator;
            break;
        case Picture::FracDigit:
            if (fracIndex < fraction.size())
                out += fraction[fracIndex];
            ++fracIndex;
            break;
        }
    }
    return out;
}

QStringList splitSections(const QString &pattern)
{
    QStringList sections(QString{});
    QChar quote;
    for (const QChar c : pattern) {
        // A semicolon inside quotes belongs to the section; quote characters are kept so that
        // analyze can read the literals.
        if (quote.isNull() && c == u';') {
            sections.append(QString());
            continue;
        }
        if (quote.isNull() && (c == u'"' || c == u'\''))
            quote = c;
        else if (c == quote)
            quote = QChar();
        sections.last() += c;
    }
    return sections;
}

QString formatDecimal(const QString &pattern, Decimal value)
{
    if (pattern.isEmpty())
        return generalFormat(value);
    const QStringList sections = splitSections(pattern);
    const QString positive = sections[0];
    const QString negative = sections.size() > 1 ? sections[1] : QString();
    const QString zero = sections.size() > 2 ? sections[2] : QString();

    // The section for a value, and whether it needs a "-" of ours.
    const auto pick = [&](const Decimal &v) -> std::pair<QString, bool> {
        // A value of zero uses the third section when there is one, else the first; a negative
        // value with no second section uses the first with our own "-".
        if (v.isZero())
            return {zero.isEmpty() ? positive : zero, false};
        if (v.negative)
            return {negative.isEmpty() ? positive : negative, negative.isEmpty()};
        return {positive, false};
    };
    auto [section, minus] = pick(value);
    if (section.isEmpty())
        return generalFormat(value);
    Picture picture = analyze(section);
    // Rounding happens once, to the chosen section's decimals; render only lays out the digits.
    value.roundTo(picture.fracPlaces);
    if (value.isZero()) {
        // Rounded away to nothing: shown as zero, never as "-0,00".
        std::tie(section, minus) = pick(value);
        picture = analyze(section);
    }
    return render(picture, value, minus);
}

// ---------------------------------------------------------------------------
// Dates.

const char *const longMonthNames[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                      "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
const char *const shortMonthNames[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                       "jul", "ago", "set", "out", "nov", "dez"};
// Sunday first.
const char *const longDayNames[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                    "quinta-feira", "sexta-feira", "sábado"};
const char *const shortDayNames[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Exactly `count` decimal digits.
std::optional<int> digitsValue(QStringView text, qsizetype count)
{
    if (text.size() != count)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

std::optional<QDate> parseDate(QStringView text)
{
    const auto parts = text.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    const auto day = digitsValue(parts[0], 2);
    const auto month = digitsValue(parts[1], 2);
    auto year = digitsValue(parts[2], 4);
    if (!year) {
        // Two-digit years: a fixed window, so that the same text means the same
        // date whatever today is.
        year = digitsValue(parts[2], 2);
        if (year)
            *year += *year < 50 ? 2000 : 1900;
    }
    if (!day || !month || !year)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseTime(QStringView text)
{
    const auto parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const auto hour = digitsValue(parts[0], 2);
    const auto minute = digitsValue(parts[1], 2);
    const auto second = parts.size() == 3 ? digitsValue(parts[2], 2) : std::optional<int>(0);
    if (!hour || !minute || !second)
        return std::nullopt;
    const QTime time(*hour, *minute, *second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

// ---------------------------------------------------------------------------

QString formatFloat(const QString &pattern, double value)
{
    // NaN and infinities have no digits to round, so they get fixed words before any Decimal is
    // built.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return formatDecimal(pattern, decimalOf(value));
}

QString formatMoney(const Money &value, const QString &pattern)
{
    return formatDecimal(pattern, decimalOf(value));
}

QString formatDateTime(const QString &pattern, const QDateTime &value)
{
    // Read as a calendar value: the fields it holds, never shifted by a zone.
    const QDateTime calendar = calendarDateTime(value);
    if (!calendar.isValid())
        return {};
    const QDate date = calendar.date();
    const QTime time = calendar.time();
    QString out;
    // Only letter runs set lastLetter, so in "hh:mm" the ':' does not break the link and "mm"
    // gives minutes.
    QChar lastLetter; // "mm" after an hour means minutes
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Non-letters and letters outside ASCII are copied as they stand.
        if (!c.isLetter() || c.unicode() > 0x7f) {
            out += c;
            ++i;
            continue;
        }
        QChar letter = c.toLower();
        qsizetype run = 1;
        // Runs are matched case-insensitively: "DD" and "dd" are the same run.
        while (i + run < pattern.size() && pattern[i + run].toLower() == letter)
            ++run;
        if (letter == u'm' && lastLetter == u'h')
            letter = u'n';
        switch (letter.unicode()) {
        case 'd':
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += twoDigits(date.day());
            else if (run == 3)
                out += QString::fromUtf8(shortDayNames[date.dayOfWeek() % 7]);
            else
                out += QString::fromUtf8(longDayNames[date.dayOfWeek() % 7]);
            break;
        case 'm':
            if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += twoDigits(date.month());
            else if (run == 3)
                out += QString::fromUtf8(shortMonthNames[date.month() - 1]);
            else
                out += QString::fromUtf8(longMonthNames[date.month() - 1]);
            break;
        case 'y':
            // One or two letters give the last two digits of the year; three or more give the year
            // padded to four.
            out += run <= 2 ? twoDigits(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'));
            break;
        case 'h':
            out += run == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
            break;
        case 'n':
            out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        case 'z':
            out += run == 1 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QChar(u'0'));
            break;
        default:
            // A letter with no meaning, such as 'a', is copied unchanged with its whole run.
            out += pattern.mid(i, run);
            break;
        }
        lastLetter = letter;
        i += run;
    }
    return out;
}

QString dateTimeToStr(const QDateTime &value)
{
    // Only an exact 00:00:00.000 drops the time; one millisecond later the full time is shown.
    if (value.date().isValid() && value.time() == QTime(0, 0))
        return formatDateTime(QStringLiteral("dd/mm/yyyy"), value);
    return formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

QString dateToStr(const QDate &value)
{
    return formatDateTime(QStringLiteral("dd/mm/yyyy"), calendarDateTime(value));
}

int strToInt(const QString &text)
{
    QStringView rest(text);
    // Only leading spaces are skipped; a trailing space counts as a non-digit and fails.
    while (rest.startsWith(u' '))
        rest = rest.mid(1);
    bool negative = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    long long value = 0;
    bool ok = !rest.isEmpty();
    for (const QChar c : rest) {
        // Accumulation stops once the value passes 2147483648, so a long string of digits cannot
        // overflow the long long; "-2147483648" is still accepted.
        if (c < u'0' || c > u'9' || value > std::numeric_limits<int>::max() + 1LL) {
            ok = false;
            break;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    if (negative)
        value = -value;
    // Empty text or a lone sign also fails here, since ok started false.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return int(value);
}

int strToIntDef(const QString &text, int defaultValue)
{
    try {
        return strToInt(text);
    } catch (const ConversionError &) {
        return defaultValue;
    }
}

std::optional<std::string> plainNumberText(QStringView text)
{
    text = trimmedBlanks(text);
    std::string plain;
    // The sign is read off before the separators; a '+' is dropped, since from_chars does not
    // accept one.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        if (text.front() == u'-')
            plain += '-';
        text = text.mid(1);
    }
    const qsizetype comma = text.indexOf(decimalSeparator);
    const QStringView whole = comma < 0 ? text : text.left(comma);
    const QStringView decimals = comma < 0 ? QStringView() : text.mid(comma + 1);

    const auto groups = whole.split(thousandSeparator);
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringView group = groups[g];
        // With thousands dots, the first group has one to three digits and
        // every later one exactly three.
        if (groups.size() > 1 && (g == 0 ? group.isEmpty() || group.size() > 3 : group.size() != 3))
            return std::nullopt;
        for (const QChar c : group) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            plain += char(c.unicode());
        }
    }
    // ",5" has no integer part and is read as "0.5"; "5," keeps no decimals and is read as "5".
    if (whole.isEmpty())
        plain += '0';
    if (!decimals.isEmpty()) {
        plain += '.';
        for (const QChar c : decimals) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            plain += char(c.unicode());
        }
    }
    // A bare sign or an empty text leaves nothing to read.
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;
    return plain;
}

double strToFloat(const QString &text)
{
    if (const auto plain = plainNumberText(text)) {
        double value = 0;
        const auto [end, ec] = std::from_chars(plain->data(), plain->data() + plain->size(), value);
        // The whole text must be consumed; a value out of double's range returns an error code and
        // ends in the throw.
        if (ec == std::errc() && end == plain->data() + plain->size())
            return value;
    }
    throw ConversionError(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(text));
}

QDate strToDate(const QString &text)
{
    // Day and month need two digits each: "1/2/2020" is refused, while "01/02/20" is read with the
    // year window.
    if (const auto date = parseDate(trimmedBlanks(text)))
        return *date;
    throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(text));
}

QDateTime strToDateTime(const QString &text)
{
    const QStringView trimmed = trimmedBlanks(text);
    const qsizetype blank = trimmed.indexOf(u' ');
    const auto date = parseDate(blank < 0 ? trimmed : trimmed.left(blank));
    // Text without a blank is a date at 00:00; otherwise the part after the first blank must be
    // "hh:nn" or "hh:nn:ss" with two-digit fields.
    const auto time = blank < 0 ? std::optional<QTime>(QTime(0, 0)) : parseTime(trimmedBlanks(trimmed.mid(blank)));
    if (!date || !time)
        throw ConversionError(QStringLiteral("'%1' não é uma data e hora válida").arg(text));
    return calendarDateTime(*date, *time);
}

} // namespace core
