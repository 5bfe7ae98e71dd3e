#pragma once
#include <QVariant>

#include <optional>

namespace ds {

// Where a value falls between two others: 0 at the low one, 1 at the high one, a value
// outside them at the nearer. Numbers, dates and times by their distance; texts by their
// first characters after those the two share, each read as a digit of the characters the three
// use there (so codes of digits fall as their numbers). None for values of other kinds, of
// different kinds, or between ends that do not differ. A guess at where a row falls in a list
// ordered by the value, from its first and last values: never a place to trust.
std::optional<double> shareBetween(const QVariant &low, const QVariant &high, const QVariant &value);

} // namespace ds
