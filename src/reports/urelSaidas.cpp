/*
 * Sets up the exits listing on the shared movement form. The constructor hands TrelMovimentos the
 * exit tables, their key and their date and code columns. It then adds the location and reason
 * filters, the two-button format choice and one report per format. relatorio picks between the two
 * reports from that choice.
 */
#include "reports/urelSaidas.h"

#include "data/udtmDarvo.h"

#include <QButtonGroup>

// Starts null; nothing in this file assigns it.
TrelSaidas *relSaidas = nullptr;

TrelSaidas::TrelSaidas(QWidget *owner)
    : TrelMovimentos({.nome = QStringLiteral("relSaidas"),
                      .titulo = QStringLiteral("Relatório de Saídas de Produtos"),
                      .consulta = QStringLiteral("qrySaidas"),
                      .pipeline = QStringLiteral("Saidas"),
                      .documentos = QStringLiteral("DWQ_SAIDAS"),
                      .itens = QStringLiteral("DWQ_SAIDAS_PRODUTOS"),
                      .chave = QStringLiteral("ID_SAIDA"),
                      .colunaData = QStringLiteral("DT_SAIDA"),
                      .colunaCodigo = QStringLiteral("CD_SAIDA"),
                      .unidade = true},
                     owner)
{
    // Both filters read their rows from tables on dtmDarvo, so that data module must already exist
    // when this constructor runs.
    filtroEstoque = adicionarFiltro(QStringLiteral(" Estoque "), QStringLiteral("edtEstoque"), QStringLiteral("chkEstoque"),
                                    dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"), QStringLiteral("ID_ESTOQUE"),
                                    QStringLiteral("ESTOQUE"), QStringLiteral("Estoque: "), edtEstoque, chkEstoque);
    filtroHistorico = adicionarFiltro(QStringLiteral(" Histórico "), QStringLiteral("edtHistorico"),
                                      QStringLiteral("chkHistorico"), dtmDarvo->tblHistorico, QStringLiteral("ID_HISTORICO"),
                                      QStringLiteral("ID_HISTORICO"), QStringLiteral("HISTORICO"),
                                      QStringLiteral("Histórico: "), edtHistorico, chkHistorico);
    // The buttons take ids 0 and 1 in the order of these labels, and relatorio relies on that
    // order.
    rdgFormato = adicionarOpcoes(QStringLiteral("rdgFormato"), QStringLiteral(" Formato "),
                                 {QStringLiteral("Detalhado"), QStringLiteral("Resumido")});
    repDetalhado = criarRelatorio(QStringLiteral("repDetalhado"), QStringLiteral("Relatório de Saídas de Produtos Detalhado"),
                                  QStringLiteral("Relatório de Saídas de Produtos - Detalhado"), false);
    // The template's name ends with a blank, as its saved row does.
    repResumido = criarRelatorio(QStringLiteral("repResumido"), QStringLiteral("Relatório de Saídas de Produtos Resumido "),
                                 QStringLiteral("Relatório de Saídas de Produtos - Resumido"), true);
}

report::Report *TrelSaidas::relatorio() const
{
    // Any id other than 1 falls back to the detailed report, including -1 when no button is
    // checked.
    return rdgFormato->checkedId() == 1 ? repResumido : repDetalhado;
}
