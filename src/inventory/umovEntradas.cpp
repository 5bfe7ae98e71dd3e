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

TmovEntradas::TmovEntradas(QWidget *owner) : TmovDocumento(configuracao(), owner)
{
    inventory::declarar(*this, {QStringLiteral("movEntradas"), QStringLiteral("Entradas de Produtos"), dtmDarvo->tblEntradas,
                                QStringLiteral("CD_ENTRADA"), {
        {QStringLiteral("CD_ENTRADA"), QStringLiteral("Nº Entrada"), 10},
        {QStringLiteral("DT_ENTRADA"), QString(), 12},
        {QStringLiteral("TX_ESTOQUE"), QStringLiteral("Estoque"), 30},
        {QStringLiteral("TX_HISTORICO"), QStringLiteral("Histórico"), 30},
    }});

    build(GroupBox1, dtsDB, {
        row({
            edit("edtDocumento", QStringLiteral("Nº Entrada"), "CD_ENTRADA").withWidth(10).into(edtDocumento),
            date("edtData", QStringLiteral("Data da Emissão"), "DT_ENTRADA").into(edtData),
            lookup("edtEstoque", QStringLiteral("Estoque"), "ID_ESTOQUE", dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"),
                   QStringLiteral("TX_DESCRICAO")).into(edtEstoque),
        }),
        row({
            // Its items are the named price tables (FormShow).
            combo("edtTabela", QStringLiteral("Tabela de Preços"), "TP_TABELA", {}).into(edtTabela),
            combo("edtSituacao", QStringLiteral("Situação"), "TP_SITUACAO",
                  {QStringLiteral("Aguardando\tA"), QStringLiteral("Emitida\tE"), QStringLiteral("Cancelada\tX")})
                .asReadOnly().into(edtSituacao),
        }),
        row({
            lookup("edtHistorico", QStringLiteral("Histórico"), "ID_HISTORICO", dtmDarvo->tblHistorico,
                   QStringLiteral("ID_HISTORICO"), QStringLiteral("TX_DESCRICAO")).into(edtHistorico),
            button("SpeedButton2", QStringLiteral("...")).into(SpeedButton2),
        }),
    });
    concluirCabecalho();
}
