/*
 * Estimates where a value lies between two ends, as a fraction from 0 to 1. kindOf sorts the three
 * values into one kind. Numbers, dates, date-times and times become plain doubles through numberOf
 * and go to share. Texts go to textShare, which reads the few characters after the ends' common
 * prefix as numbers in a base built from those characters, then hands them to share as well.
 */
#include "dataset/Interpolation.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace ds {

namespace {

enum class Kind { Number, Date, DateTime, Time, Text, Other };

// Null or invalid values count as Other, so any one of them makes shareBetween give none.
Kind kindOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Kind::Other;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QTime:
        return Kind::Time;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

double numberOf(const QVariant &v, Kind kind)
{
    switch (kind) {
    case Kind::Date:
        return double(v.toDate().toJulianDay());
    case Kind::DateTime:
        return double(v.toDateTime().toMSecsSinceEpoch());
    case Kind::Time:
        return double(v.toTime().msecsSinceStartOfDay());
    default:
        return v.toDouble();
    }
}

std::optional<double> share(double low, double high, double value)
{
    // This also gives none when either end is NaN, since the comparison is then false. Example:
    // ends 2 and 6 with value 5 give 0.75; value 9 clamps to 1.
    if (!(high > low))
        return std::nullopt;
    return std::clamp((value - low) / (high - low), 0.0, 1.0);
}

std::optional<double> textShare(const QString &lowText, const QString &highText, const QString &valueText)
{
    const QString low = lowText.toCaseFolded(), high = highText.toCaseFolded(), value = valueText.toCaseFolded();
    // What the ends share says nothing of where between them a value falls.
    qsizetype shared = 0;
    while (shared < low.size() && shared < high.size() && low.at(shared) == high.at(shared))
        ++shared;
    const QStringView prefix = QStringView(low).left(shared);
    // A value off the shared prefix lies wholly before or after both ends: with low "ab" and high
    // "ac", value "b" compares above "a" and gives 1.
    if (!value.startsWith(prefix))
        return QStringView(value).compare(prefix) < 0 ? 0.0 : 1.0;
    // The next characters of each, as digits of a number in the base of the characters the
    // three use there (a shorter text as if it went on with the least of them).
    constexpr qsizetype width = 4;
    const QStringView windows[] = {QStringView(low).mid(shared, width), QStringView(high).mid(shared, width),
                                   QStringView(value).mid(shared, width)};
    char16_t least = 0xFFFF, most = 0;
    for (const QStringView w : windows)
        for (const QChar c : w) {
            least = std::min(least, c.unicode());
            most = std::max(most, c.unicode());
        }
    // This happens only when all three windows are empty, that is, when none of the texts goes
    // past the prefix.
    if (most < least)
        return std::nullopt;
    const double base = double(most - least) + 1;
    const auto number = [&](QStringView w) {
        double n = 0;
        for (qsizetype i = 0; i < width; ++i)
            n = n * base + (i < w.size() ? double(w.at(i).unicode() - least) : 0);
        return n;
    };
    return share(number(windows[0]), number(windows[1]), number(windows[2]));
}

} // namespace

std::optional<double> shareBetween(const QVariant &low, const QVariant &high, const QVariant &value)
{
    const Kind kind = kindOf(low);
    // All three must have the low end's kind; an int and a double already count as the same kind
    // (Number).
    if (kind == Kind::Other || kindOf(high) != kind || kindOf(value) != kind)
        return std::nullopt;
    if (kind == Kind::Text)
        return textShare(low.toString(), high.toString(), value.toString());
    return share(numberOf(low, kind), numberOf(high, kind), numberOf(value, kind));
}

} // namespace ds
