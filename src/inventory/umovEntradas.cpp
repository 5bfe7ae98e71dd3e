/*
 * Builds the entries form: TmovDocumento gets the entries header and lines queries, numbering
 * table, field names and refusal texts from configuracao(), registers the search columns, then
 * lays out a one-location header whose location box lands in edtEstoque.
 */
#include "inventory/umovEntradas.h"

#include "data/udtmDarvo.h"
#include "inventory/Registros.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/Screen.h"

#include <QGroupBox>
#include <QPushButton>

using namespace ui::screen;

TmovEntradas *movEntradas = nullptr;

namespace {

// apagarEmitida stays empty, so a printed entry is deleted as a waiting one; the bar-code and
// line-saving flags keep their defaults.
TmovConfig configuracao()
{
    TmovConfig c;
    c.movimento = inventory::Movimento::Entrada;
    c.cabecalho = dtmDarvo->tblEntradas;
    c.linhas = dtmDarvo->tblEntradasProdutos;
    c.tabela = QStringLiteral("DWQ_ENTRADAS");
    c.campoId = QStringLiteral("ID_ENTRADA");
    c.campoNumero = QStringLiteral("CD_ENTRADA");
    c.campoData = QStringLiteral("DT_ENTRADA");
    c.nome = QStringLiteral("ENTRADA DE PRODUTOS");
    c.nomeImpressao = QStringLiteral("ENTRADA");
    c.artigo = QStringLiteral("A");
    c.apagarCancelada = QStringLiteral("Esta ENTRADA DE PRODUTOS foi CANCELADA e não pode ser APAGADA");
    c.apagarSemNumero = QStringLiteral("Esta ENTRADA DE PRODUTOS não pode ser apagada, somente CANCELADA.");
    c.apagarFalhou = QStringLiteral("Não foi possível APAGAR completamente esta ENTRADA DE PRODUTOS.");
    c.cancelarPergunta = QStringLiteral("Deseja CANCELAR essa ENTRADA DE PRODUTOS?");
    return c;
}

} // namespace

// configuracao() reads dtmDarvo before the base is built, so the data module must already exist.
TmovEntradas::TmovEntradas(QWidget *owner) : TmovDocumento(configuracao(), owner)
{
    inventory::declarar(*this, {QStringLiteral("movEntradas"), QStringLiteral("Entradas de Produtos"), dtmDarvo->tblEntradas,
                                QStringLiteral("CD_ENTRADA"), {
        {QStringLiteral("CD_ENTRADA"), QStringLiteral("Nº Entrada"), 10},
        {QStringLiteral("DT_ENTRADA"), QString(), 12},
        {QStringLiteral("TX_ESTOQUE"), QStringLiteral("Estoque"), 30},
        {QStringLiteral("TX_HISTORICO"), QStringLiteral("Histórico"), 30},
    }});

    // The header must be laid out before concluirCabecalho runs.
    cabecalhoDeUmEstoque(QStringLiteral("Nº Entrada"), edtEstoque);
    concluirCabecalho();
}
