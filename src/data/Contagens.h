#pragma once
#include "dataset/Dataset.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <utility>

namespace db { class Connection; }
namespace ds { class Query; }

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

// Adds the quantity to the count of the line (by its ID) as the database holds it now and
// writes the other columns given as they are, in one statement. False when the database
// no longer has the line (nothing written).
bool acrescentarNaLinha(db::Connection &conexao, int item, double quantidade,
                        const QList<std::pair<QString, QVariant>> &colunas);

// Readings onto a line the database already holds wait on screen, in the line's edit, until
// the line is saved (by the reading that moves to another line, or by the user): until then
// a wrong one is taken back by cancelling the edit. Saving such a line adds to its count in
// the database what this workstation added to it since it was read, on top of what other
// workstations counted meanwhile, instead of writing the screen's total over theirs; its
// other changes are written as they are, and the line then shows what the database holds.
// While it lives it takes part in the lines' events, after the record rules.
class LeiturasPendentes {
public:
    explicit LeiturasPendentes(ds::Query &linhas);
    ~LeiturasPendentes();
    LeiturasPendentes(const LeiturasPendentes &) = delete;
    LeiturasPendentes &operator=(const LeiturasPendentes &) = delete;

    // The current line, in edit, took a reading.
    void marcar();

private:
    void antesDeGravar(ds::Dataset &linhas);

    QPointer<ds::Query> m_linhas;
    ds::Dataset::Event m_antesDeEditar, m_antesDeGravar;
    QVariant m_item;  // the line in edit that took readings
};

} // namespace contagens
