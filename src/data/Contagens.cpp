#include "data/Contagens.h"

#include "data/Conflitos.h"
#include "data/udtmSistema.h"
#include "db/Statement.h"
#include "os/Clock.h"

namespace contagens {

namespace {

// The ID of the product's first line in the count. Ordered by "ID_ITEM + 0": the product's
// few lines are found by their index and sorted, instead of the key's index being walked from
// the lines of every earlier count up to this one's.
const QString primeiraLinha = QStringLiteral("SELECT FIRST 1 ID_ITEM FROM DWQ_INVENTARIO_PRODUTOS "
                                             "WHERE ID_INVENTARIO = :INV AND ID_PRODUTO = :P ORDER BY ID_ITEM + 0");

// Each read of a scanner runs these: prepared once.
const QString somarNaPrimeiraLinha = QStringLiteral(
    "UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = COALESCE(NR_CONTAGEM, 0) + :Q, TX_UNIDADE = :UN, ID_USUARIO = :U, "
    "DT_ATUALIZACAO = :T WHERE ID_ITEM = (%1) RETURNING ID_ITEM").arg(primeiraLinha);

} // namespace

int linhaDoProduto(db::Connection &conexao, int inventario, int produto)
{
    return conexao.kept(primeiraLinha).firstValue({{QStringLiteral("INV"), inventario}, {QStringLiteral("P"), produto}}).toInt();
}

int somarNaLinha(db::Connection &conexao, int inventario, int produto, double quantidade, const QString &unidade)
{
    // Another workstation adding to the same line at the same moment is waited for, and
    // a clash with it is tried again: neither quantity is lost.
    return data::semConflito(conexao, QStringLiteral("CONTAGEM"), [&](db::Transaction &tr) {
        db::Statement &somar = conexao.kept(somarNaPrimeiraLinha, &tr);
        somar.setParams({{QStringLiteral("Q"), quantidade}, {QStringLiteral("UN"), unidade.left(6)},
                         {QStringLiteral("U"), dtmSistema->IdUsuario}, {QStringLiteral("T"), os::Clock::now()},
                         {QStringLiteral("INV"), inventario}, {QStringLiteral("P"), produto}});
        somar.execute();
        return somar.rowsAffected() > 0 ? somar.value(0).toInt() : 0;
    });
}

int somar(db::Connection &conexao, int inventario, int produto, double quantidade, const QString &unidade)
{
    if (const int item = somarNaLinha(conexao, inventario, produto, quantidade, unidade))
        return item;
    const int item = dtmSistema->ProximoCodigo(QStringLiteral("DWQ_INVENTARIO_PRODUTOS"));
    db::Statement::exec(conexao,
                        QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, TX_UNIDADE, "
                                       "NR_CONTAGEM, ID_USUARIO, DT_ATUALIZACAO) VALUES (:ID, :INV, :P, :UN, :Q, :U, :T)"),
                        {{QStringLiteral("ID"), item}, {QStringLiteral("INV"), inventario}, {QStringLiteral("P"), produto},
                         {QStringLiteral("UN"), unidade.left(6)}, {QStringLiteral("Q"), quantidade},
                         {QStringLiteral("U"), dtmSistema->IdUsuario}, {QStringLiteral("T"), os::Clock::now()}});
    return item;
}

} // namespace contagens
