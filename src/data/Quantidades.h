#pragma once
#include <cmath>

// What one reading of a quantity (a bar-code read, a row of a sheet) may bring into a
// document or a count.
namespace quantidades {

// The largest quantity one reading may bring, either way: a whole number of the usual 32-bit
// range, so that sums and their money totals stay far from anything a double or the money
// type cannot hold.
constexpr double maiorQuantidade = 2147483647.0;

// A quantity of one reading: finite and within the range above.
inline bool quantidadeAceita(double quantidade)
{
    return std::isfinite(quantidade) && std::fabs(quantidade) <= maiorQuantidade;
}

} // namespace quantidades
