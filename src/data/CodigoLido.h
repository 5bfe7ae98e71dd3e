#pragma once
#include <QString>

namespace ds { class Dataset; }

// A code read by the bar-code reader (or typed in its box) names a product of a product list
// by its EAN, else by its code, else by its maker's code: a code that is one product's EAN
// and another's code or maker's code is the first one's.
namespace codigos {

// The ID of the product the code names among the list's rows; 0 when none. The list is only
// looked into: its current row stays where it is, and rows it has not read yet are sought by
// the database, not read all to find one.
int produtoLido(ds::Dataset &produtos, const QString &codigo);

} // namespace codigos
