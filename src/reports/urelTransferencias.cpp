/*
 * Sets up the transfers listing on the shared movement form, with filters on the location left,
 * the location reached and the reason. Each of the two location filters gets its own read-only
 * query over the same DWQ_ESTOQUES list, built by locais, so neither filter shares its dataset
 * with the other. FormCreate opens those two queries before handing over to the base form's
 * FormCreate. ordem turns the on-screen order choice into the sorting columns.
 */
#include "reports/urelTransferencias.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"

#include <QButtonGroup>

TrelTransferencias *relTransferencias = nullptr;

namespace {

// Builds a read-only query over every location, sorted by description and parented to the form. It
// does not open the query; FormCreate does that.
ds::Query *locais(QObject *parent, const QString &nome)
{
    // Dereferences dtmSistema, so the system data module must exist before this form is
    // constructed.
    auto *q = new ds::Query(dtmSistema->IBODatabase, parent);
    q->setObjectName(nome);
    q->setReadOnlyQuery(true);
    q->setSql(QStringLiteral("SELECT * FROM DWQ_ESTOQUES ORDER BY TX_DESCRICAO"));
    return q;
}

} // namespace

TrelTransferencias::TrelTransferencias(QWidget *owner)
    : TrelMovimentos({.nome = QStringLiteral("relTransferencias"),
                      .titulo = QStringLiteral("Relatório de Transferências de Produtos"),
                      .consulta = QStringLiteral("qryTransferencias"),
                      .pipeline = QStringLiteral("Transferencias"),
                      .documentos = QStringLiteral("DWQ_TRANSFERENCIAS"),
                      .itens = QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS"),
                      .chave = QStringLiteral("ID_TRANSFERENCIA"),
                      .colunaData = QStringLiteral("DT_TRANSFERENCIA"),
                      .colunaCodigo = QStringLiteral("CD_TRANSFERENCIA")},
                     owner)
{
    // One query per location box: the leaving and reaching filters never read through the same
    // dataset.
    qryEstoqueSaida = locais(this, QStringLiteral("qryEstoqueSaida"));
    qryEstoqueEntrada = locais(this, QStringLiteral("qryEstoqueEntrada"));
    // Unlike the reason filter, the two location filters pass different names for the list's
    // column and the one they match. The list's column is ID_ESTOQUE; the matched column is
    // ID_ESTOQUE_SAIDA here and ID_ESTOQUE_ENTRADA below.
    filtroEstoqueSaida = adicionarFiltro(QStringLiteral(" Estoque de Saída "), QStringLiteral("edtEstoqueSaida"),
                                         QStringLiteral("chkEstoqueSaida"), qryEstoqueSaida, QStringLiteral("ID_ESTOQUE"),
                                         QStringLiteral("ID_ESTOQUE_SAIDA"), QStringLiteral("ESTOQUE_SAIDA"),
                                         QStringLiteral("Estoque Saída: "), edtEstoqueSaida, chkEstoqueSaida);
    filtroEstoqueEntrada = adicionarFiltro(QStringLiteral(" Estoque de Entrada "), QStringLiteral("edtEstoqueEntrada"),
                                           QStringLiteral("chkEstoqueEntrada"), qryEstoqueEntrada,
                                           QStringLiteral("ID_ESTOQUE"), QStringLiteral("ID_ESTOQUE_ENTRADA"),
                                           QStringLiteral("ESTOQUE_ENTRADA"), QStringLiteral("Estoque Entrada: "),
                                           edtEstoqueEntrada, chkEstoqueEntrada);
    filtroHistorico = adicionarFiltro(QStringLiteral(" Histórico "), QStringLiteral("edtHistorico"),
                                      QStringLiteral("chkHistorico"), dtmDarvo->tblHistorico, QStringLiteral("ID_HISTORICO"),
                                      QStringLiteral("ID_HISTORICO"), QStringLiteral("HISTORICO"),
                                      QStringLiteral("Histórico: "), edtHistorico, chkHistorico);
    // The buttons take ids 0 and 1 in label order, and ordem reads those ids.
    rdgOrdem = adicionarOpcoes(QStringLiteral("rdgOrdem"), QStringLiteral(" Ordem "),
                               {QStringLiteral("Código"), QStringLiteral("Descrição")});
    // The template's name is spelt as its saved row has it.
    repTransferencias = criarRelatorio(QStringLiteral("repTransferencias"), QStringLiteral("Relatório de Transfências de Produtos"),
                                       QStringLiteral("Relatório de Transferências de Produtos"), false);
}

void TrelTransferencias::FormCreate()
{
    // Both location lists are opened first, so they are already open when the base form's setup
    // runs on the next lines.
    qryEstoqueSaida->open();
    qryEstoqueEntrada->open();
    TrelMovimentos::FormCreate();
}

// The order chosen on screen is honoured; the product code keeps one product's lines together.
QString TrelTransferencias::ordem() const
{
    // Id 1 sorts by description, with the product code breaking ties. Any other id, -1 included,
    // sorts by code alone. The result is a comma-separated list of column names.
    return rdgOrdem->checkedId() == 1 ? QStringLiteral("DWQ_PRODUTOS.TX_DESCRICAO, DWQ_PRODUTOS.CD_PRODUTO")
                                      : QStringLiteral("DWQ_PRODUTOS.CD_PRODUTO");
}
