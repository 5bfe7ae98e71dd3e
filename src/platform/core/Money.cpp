/*
 * Keeps money amounts as 64-bit counts of ten-thousandths, and builds them from whole units,
 * doubles, typed text and QVariant field values, throwing std::out_of_range whenever a result
 * leaves the 64-bit range. Doubles and text share one digit-level routine. fromDouble prints the
 * double's shortest scientific text, and parse takes the plain C text that plainNumberText makes
 * of Brazilian input. Both hand that text to scaledFromDecimalText, so for both the rounding at
 * the fifth decimal works on decimal digits. Arithmetic goes through checked, which turns an
 * overflow builtin's report into the exception.
 */
#include "core/Money.h"
#include "core/Format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace core {

namespace {

// The largest scaled value. It bounds text magnitudes, double products and unsigned variants
// alike, so a magnitude that passes can also be negated.
constexpr std::int64_t maxScaled = std::numeric_limits<std::int64_t>::max();

[[noreturn]] void outOfRange()
{
    throw std::out_of_range("Valor fora do intervalo permitido para moeda");
}

// The operation writes its result through the pointer and returns true on overflow, as the
// __builtin_*_overflow calls do; that report becomes std::out_of_range.
template <typename Op>
std::int64_t checked(Op op)
{
    std::int64_t result;
    if (op(&result))
        outOfRange();
    return result;
}

// Plain decimal text ("-1234.56", "2.67505e+00") to ten-thousandths, the digit
// after the fourth decimal deciding the rounding, halves away from zero. Done
// on the digits so that a typed "0,00005" or a double's "5e-05" is an exact half.
std::optional<std::int64_t> scaledFromDecimalText(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    // Example "-0.00005": the zero before the point is skipped, and each of the four zeros after
    // it lowers pointPos, so digits is "5" with pointPos -4.
    std::string digits;     // significant digits, leading zeros dropped
    int pointPos = 0;       // digits of `digits` that stand before the point
    bool seenPoint = false, seenDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (digits.empty() && c == '0') {
                if (seenPoint)
                    --pointPos;
                continue;
            }
            digits += c;
            if (!seenPoint)
                ++pointPos;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    // std::from_chars does not take a leading "+", so it is stripped first, and the exponent must
    // use up the rest of the text.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        int exponent = 0;
        std::string_view rest = text.substr(i + 1);
        if (!rest.empty() && rest.front() == '+')
            rest.remove_prefix(1);
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
        if (ec != std::errc() || end != rest.data() + rest.size())
            return std::nullopt;
        pointPos += exponent;
    } else if (i != text.size()) {
        return std::nullopt;
    }
    // Only zeros were seen, as in "0.000" or "-0e+00": the result is a plain 0, never a negative
    // zero.
    if (digits.empty())
        return 0;

    // Example "2.67505e+00": digits is "267505" and pointPos is 1, so five digits make 26750. The
    // sixth digit, '5', then rounds this up to 26751, which is 2,6751. With 20 or more digits the
    // value can no longer fit in the signed 64-bit range.
    const int wholeDigits = pointPos + 4; // digits of the result before rounding
    if (wholeDigits > 19)
        return std::nullopt;
    unsigned long long magnitude = 0;
    for (int k = 0; k < wholeDigits; ++k) {
        // Digits past the end of `digits` count as zeros: "12" has pointPos 2 and becomes 120000.
        const int digit = k < int(digits.size()) ? digits[k] - '0' : 0;
        if (__builtin_mul_overflow(magnitude, 10ULL, &magnitude)
            || __builtin_add_overflow(magnitude, (unsigned long long)digit, &magnitude))
            return std::nullopt;
    }
    // A negative wholeDigits means the value is below 0,00001 and stays 0. With "3e-06", pointPos
    // is -5, so wholeDigits is -1.
    if (wholeDigits >= 0 && wholeDigits < int(digits.size()) && digits[wholeDigits] >= '5')
        ++magnitude;
    if (magnitude > (unsigned long long)maxScaled)
        return std::nullopt;
    return negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
}

} // namespace

Money Money::fromInt(std::int64_t units)
{
    // Whole units times Scale; 5 becomes 50000, and an overflowing product throws.
    return Money(checked([&](std::int64_t *r) { return __builtin_mul_overflow(units, Scale, r); }));
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        outOfRange();
    // The shortest text that reads back as the same double is the number the
    // double was meant to hold (2.67505 rounds up here, not down as its binary
    // value would).
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        outOfRange();
    // The text of a double too large for the range gives nothing here, which becomes
    // std::out_of_range.
    const auto scaled = scaledFromDecimalText(std::string_view(buffer, end - buffer));
    if (!scaled)
        outOfRange();
    return Money(*scaled);
}

std::optional<Money> Money::parse(const QString &text)
{
    // "1.234,56" arrives here as "1234.56". Text that plainNumberText refuses, and a magnitude
    // beyond the range, both give nothing instead of throwing.
    const auto plain = plainNumberText(text);
    if (!plain)
        return std::nullopt;
    const auto scaled = scaledFromDecimalText(*plain);
    if (!scaled)
        return std::nullopt;
    return Money(*scaled);
}

Money Money::rounded2() const
{
    // One cent is 100 scaled units. Example: 2,345 is 23450, rest 50 and truncated 23400, so it
    // becomes 23500. For -1,235, that is -12350, rest -50 and truncated -12300, so it becomes
    // -12400.
    constexpr std::int64_t cent = Scale / 100;
    const std::int64_t rest = value_ % cent; // same sign as value_
    const std::int64_t truncated = value_ - rest;
    if (rest >= cent / 2)
        return Money(checked([&](std::int64_t *r) { return __builtin_add_overflow(truncated, cent, r); }));
    if (rest <= -cent / 2)
        return Money(checked([&](std::int64_t *r) { return __builtin_sub_overflow(truncated, cent, r); }));
    return Money(truncated);
}

Money Money::operator+(Money other) const
{
    return Money(checked([&](std::int64_t *r) { return __builtin_add_overflow(value_, other.value_, r); }));
}

Money Money::operator-(Money other) const
{
    return Money(checked([&](std::int64_t *r) { return __builtin_sub_overflow(value_, other.value_, r); }));
}

Money Money::operator-() const
{
    // Written as zero minus the value so that negating the lowest int64 goes through the checked
    // subtraction and throws.
    return Money() - *this;
}

Money Money::operator*(std::int64_t factor) const
{
    return Money(checked([&](std::int64_t *r) { return __builtin_mul_overflow(value_, factor, r); }));
}

Money Money::operator*(double factor) const
{
    // long double carries the 64-bit scaled value whole on this platform.
    const long double product = (long double)value_ * factor;
    // The bound is tested on the long double before llroundl converts it. llroundl rounds halves
    // away from zero, so 0,00005 times 1.0 in scaled units, 0.5, becomes 1.
    if (!std::isfinite(product) || std::fabs(product) > (long double)maxScaled)
        outOfRange();
    return Money(std::llroundl(product));
}

Money moneyFromVariant(const QVariant &value)
{
    // Null and invalid variants read as a zero amount, not as an error.
    if (!value.isValid() || value.isNull())
        return Money();
    const int type = value.typeId();
    // A variant holding Money itself, as moneyToVariant makes it, comes back unchanged before any
    // numeric conversion.
    if (type == qMetaTypeId<Money>())
        return value.value<Money>();
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return Money::fromInt(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
    case QMetaType::ULongLong: {
        // An unsigned value above the signed range is refused before the cast, which could
        // otherwise turn it negative; fromInt then checks the multiplication by Scale.
        const qulonglong units = value.toULongLong();
        if (units > qulonglong(maxScaled))
            outOfRange();
        return Money::fromInt(std::int64_t(units));
    }
    case QMetaType::QString:
        if (const auto parsed = Money::parse(value.toString()))
            return *parsed;
        break;
    default:
        break;
    }
    // Text that is no amount, and every type not listed (bool and dates among them), end here with
    // the variant's text in the message.
    throw ConversionError(QStringLiteral("'%1' não é um valor monetário válido").arg(value.toString()));
}

QVariant moneyToVariant(Money value)
{
    return QVariant::fromValue(value);
}

} // namespace core
