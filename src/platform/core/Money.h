#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace core {

// Money: a whole number of ten-thousandths in 64 bits, so amounts add and
// compare exactly. Every result that does not fit throws std::out_of_range.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromScaled(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static Money fromInt(std::int64_t units);
    // Nearest ten-thousandth of the number the double stands for (its shortest
    // decimal text), halves away from zero. NaN, infinities and amounts beyond
    // the range throw std::out_of_range.
    static Money fromDouble(double value);
    // Brazilian text as typed: "1.234,56", "-0,5", "12", blanks around allowed.
    // More than four decimals round half away from zero. Anything else, the
    // empty text included, gives nothing.
    static std::optional<Money> parse(const QString &text);

    constexpr std::int64_t scaled() const { return value_; }
    double toDouble() const { return double(value_) / Scale; }

    // Half a cent goes away from zero: 2.345 -> 2.35, -1.235 -> -1.24.
    Money rounded2() const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money operator*(std::int64_t factor) const;
    // Rounded to the nearest ten-thousandth, halves away from zero.
    Money operator*(double factor) const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }

    friend constexpr bool operator==(Money, Money) = default;
    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t v) : value_(v) {}
    std::int64_t value_ = 0;
};

// Field values travel as QVariant. Reading: Money as it is; integers and
// doubles converted; text parsed as above (text that is no amount throws
// core::ConversionError); null and invalid read as zero.
Money moneyFromVariant(const QVariant &value);
QVariant moneyToVariant(Money value);

} // namespace core

Q_DECLARE_METATYPE(core::Money)
