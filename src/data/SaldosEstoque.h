#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

namespace db { class Connection; }
namespace ds { class Query; }

// The balances of the inventory: nothing is stored, every figure is computed from the latest
// processed count of the location on or before the date and the movements since. Each routine
// runs one statement, with its values bound, through the shared ad-hoc query it is given;
// the statement stays prepared while that query keeps the same text, so a report asking for
// one balance per product pays the preparation once.
//
// Dates are whole days: a movement or a count dated on a day with a time of day counts as
// that day. Quantities count to the millionth of a unit and are added exactly, whatever the
// order the rows are read in; the balance is that exact sum as the nearest double.
namespace saldos {

// A lot that stands for every lot: blank, or "000000", once trimmed.
bool todosOsLotes(const QString &lote);

// A lot as it is compared with the lots kept in the lines, for binding: the text passed, but
// for its trailing blanks; null (no line's lot) when it is longer than any lot column holds.
QVariant loteDasLinhas(const QString &lote);

// The parameter :LOTE as SQL compares it with a lot column: as wide as the widest of them, not
// as the column it meets, so that a lot longer than a column differs from its lots instead of
// overflowing the column's type.
QString parametroLote();

// The quantity of the product in the location at the end of the day, of one lot or all.
double saldoEstoque(ds::Query &consulta, int produto, int estoque, const QDate &data, const QString &lote);

struct ProdutoEstoque {
    int produto = 0;
    int estoque = 0;
    friend bool operator==(const ProdutoEstoque &, const ProdutoEstoque &) = default;
};
inline size_t qHash(const ProdutoEstoque &p, size_t seed = 0) { return qHashMulti(seed, p.produto, p.estoque); }

// Balances by product and location; a pair with no row moved or counted since the start is
// absent, and its balance is 0 (value() gives it).
using Saldos = QHash<ProdutoEstoque, double>;

// Every balance of one location (0: of every location in the register) at the end of the day,
// of one lot or all, in one pass: the server sums each term per product and location, so the
// memory taken grows with the pairs, not with the movement lines. Each figure equals
// saldoEstoque's to the last digit. Reads in a snapshot of its own.
Saldos saldosEm(db::Connection &conexao, const QDate &data, int estoque, const QString &lote);

// Average monthly consumption (sales, components sold, exits) over the last months before
// today, in whole units; fewer than one month gives 0.
double consumoMedio(ds::Query &consulta, int produto, int estoque, int meses, const QDate &hoje);

// Quantity held by open sales orders not yet invoiced; location 0: every location.
double quantidadeReservada(ds::Query &consulta, int produto, int estoque);

// Quantity expected from open purchase orders not yet received; location 0: every location.
double quantidadeEncomendada(ds::Query &consulta, int produto, int estoque);

} // namespace saldos
