#pragma once
#include <QString>

namespace db { class Connection; }

// Quantities read into a count (by bar code, from a spreadsheet) add to what the database
// holds when they are written, never to a copy read earlier: two workstations counting the
// same product of one count both count.
namespace contagens {

// The line of the count a quantity of the product goes to: the product's first line (the
// lowest ID_ITEM); 0 when the count has none.
int linhaDoProduto(db::Connection &conexao, int inventario, int produto);

// Adds the quantity to the count of the product's line above, as the database holds it now,
// in one statement; the line takes the unit and is stamped. Returns the line's ID; 0 when the
// count has no line of the product (nothing written).
int somarNaLinha(db::Connection &conexao, int inventario, int produto, double quantidade, const QString &unidade);

// The same, with a new line of the product made when the count has none.
int somar(db::Connection &conexao, int inventario, int produto, double quantidade, const QString &unidade);

} // namespace contagens
