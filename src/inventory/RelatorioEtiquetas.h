#pragma once
#include "core/Money.h"

#include <QString>

namespace ds { class MemTable; }
namespace report { struct Layout; }

namespace inventory::etiquetas {

// The key of the label report's template.
inline const QString NomeModelo = QStringLiteral("Etiquetas de Produtos");

// The columns of the in-memory label table, in order. The identifiers printed as bar codes
// or read by people (EAN, serial number, the composed codes) are wide enough for what they
// hold: a label never carries a cut code.
void definirCampos(ds::MemTable &etiquetas);

// The built-in design: 105 x 60 mm sheets of three labels across, price, a Code 39 of the
// product's code and its description on each.
report::Layout layout();

// How many labels one sheet of the layout holds: those across, times the rows of labels
// that fit on the sheet between its margins, below its title and headers and above its page
// footer; one at least.
int etiquetasPorFolha(const report::Layout &layout);

// The price in cents as digits, the fraction of a cent cut off (12.50 "1250", 0.999 "99").
QString centavos(core::Money preco);
// The price rounded to two decimals, written without its decimal separator (0.999 "100",
// 12.5 "1250", 0.05 "005").
QString precoSemSeparador(core::Money preco);

// The composed codes: "98" + the product's ID in 5 digits; "99" + the ID in 5 + the lot in 5;
// the code, "-" and the price of table A; the code's digits + the lot in 6.
QString codigo03(int idProduto);
QString codigo04(int idProduto, const QString &lote);
QString codigo05(const QString &codigo, core::Money precoA);
QString codigo06(const QString &codigo, const QString &lote);

} // namespace inventory::etiquetas
