/*
 * Sets up the entries listing as a TrelMovimentos form. The settings passed to the base name the
 * query, the pipeline, the documents' and lines' tables, their key, and the date and code columns.
 * The constructor body then adds two filters, location and history, each over a shared list of
 * dtmDarvo, and builds the report.
 */
#include "reports/urelEntradas.h"

#include "data/udtmDarvo.h"

TrelEntradas *relEntradas = nullptr;

TrelEntradas::TrelEntradas(QWidget *owner)
    : TrelMovimentos({.nome = QStringLiteral("relEntradas"),
                      .titulo = QStringLiteral("Relatório de Entradas de Produtos"),
                      .consulta = QStringLiteral("qryEntradas"),
                      .pipeline = QStringLiteral("Entradas"),
                      .documentos = QStringLiteral("DWQ_ENTRADAS"),
                      .itens = QStringLiteral("DWQ_ENTRADAS_PRODUTOS"),
                      .chave = QStringLiteral("ID_ENTRADA"),
                      .colunaData = QStringLiteral("DT_ENTRADA"),
                      .colunaCodigo = QStringLiteral("CD_ENTRADA")},
                     owner)
{
    // Both filters give their list's ID column for two of their settings and pass their own box
    // and tick members along with their names.
    filtroEstoque = adicionarFiltro(QStringLiteral(" Estoque "), QStringLiteral("edtEstoque"), QStringLiteral("chkEstoque"),
                                    dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"), QStringLiteral("ID_ESTOQUE"),
                                    QStringLiteral("ESTOQUE"), QStringLiteral("Estoque: "), edtEstoque, chkEstoque);
    filtroHistorico = adicionarFiltro(QStringLiteral(" Histórico "), QStringLiteral("edtHistorico"),
                                      QStringLiteral("chkHistorico"), dtmDarvo->tblHistorico, QStringLiteral("ID_HISTORICO"),
                                      QStringLiteral("ID_HISTORICO"), QStringLiteral("HISTORICO"),
                                      QStringLiteral("Histórico: "), edtHistorico, chkHistorico);
    // Assigned last: relatorio() returns this member, so it is still null while the filters above
    // are being added.
    repEntradas = criarRelatorio(QStringLiteral("repEntradas"), QStringLiteral("Relatório de Entradas de Produtos"),
                                 QStringLiteral("Relatório de Entradas de Produtos"), false);
}
