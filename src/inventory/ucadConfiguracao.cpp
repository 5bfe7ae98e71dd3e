/*
 * Builds the inventory settings form on the single configuration row, through dtsConfiguracao. It
 * has nested pages for product, order, sale and purchase defaults, and a page that names the six
 * price tables. FormActivate puts the row into edit; Confirmar posts and closes, Cancelar cancels
 * and closes, and FormClose cancels whatever is still in edit. The "Tabela Padrão" combo is filled
 * by preencherTabelas from the row's TX_TABELA_ fields, at FormCreate and again each time the
 * combo gets focus.
 */
#include "inventory/ucadConfiguracao.h"

#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "frame/Application.h"
#include "inventory/Registros.h"
#include "ui/DbComboBox.h"
#include "ui/Focus.h"
#include "ui/Screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ui::screen;

TcadConfiguracao *cadConfiguracao = nullptr;

namespace {

// The price table letters. The loops stop at the string's terminator, so each letter gives one
// name edit and at most one combo item.
const char *const letras = "ABCDEF";

// A look-up into the storage locations that stores ID_ESTOQUE and shows TX_DESCRICAO; the four
// default-location fields use it.
Item estoque(const QString &name, const QString &caption, const QString &field)
{
    return lookup(name, caption, field, dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
}

} // namespace

TcadConfiguracao::TcadConfiguracao(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("cadConfiguracao"));
    setWindowTitle(QStringLiteral("Configuração do Darvo"));

    QList<Item> tabelas;
    // For the letter C this builds "edtTabelaC", captioned "Tabela C" and bound to TX_TABELA_C, 40
    // wide.
    for (const char *letra = letras; *letra; ++letra)
        tabelas << edit(QStringLiteral("edtTabela%1").arg(QLatin1Char(*letra)), QStringLiteral("Tabela %1").arg(QLatin1Char(*letra)),
                        QStringLiteral("TX_TABELA_%1").arg(QLatin1Char(*letra)))
                       .withWidth(40);

    // The pages are built into this widget, which then sits above the button row in the client's
    // vertical layout.
    auto *conteudo = new QWidget(client());
    build(conteudo, dtmDarvo->dtsConfiguracao, {
        pages("pcConfiguracao", {
            page("tabPadroes", QStringLiteral("Padrões"), {
                pages("pcPadroes", {
                    page("tabProdutos", QStringLiteral("Produtos"), {
                        combo("edtOrdem", QStringLiteral("Ordem dos Produtos"), "TP_ORDEM_PRODUTOS",
                              {QStringLiteral("Código\tC"), QStringLiteral("Descrição\tD")}),
                        combo("edtArrredontamento", QStringLiteral("Arredondamento nos Preços"), "TP_ARREDONDAMENTO",
                              {QStringLiteral("Nenhum\t0"), QStringLiteral("0,05\t1"), QStringLiteral("0,10\t2"),
                               QStringLiteral("1,00\t3"), QStringLiteral("10,00\t4")}).into(edtArrredontamento),
                    }),
                    page("tabPedidos", QStringLiteral("Pedidos"), {
                        edit("edtLinhasPedido", QStringLiteral("Nº Máximo de Linhas"), "NR_LINHAS_PEDIDO"),
                        estoque("edtEstoquePedido", QStringLiteral("Estoque Padrão"), "ID_ESTOQUE_PEDIDO"),
                    }),
                    page("tabVendas", QStringLiteral("Vendas"), {
                        lookup("edtComissao", QStringLiteral("Comissão Padrão"), "ID_COMISSAO", dtmDarvo->tblComissoes,
                               QStringLiteral("ID_COMISSAO"), QStringLiteral("TX_DESCRICAO")),
                        // Its items are the names of the price tables (preencherTabelas).
                        combo("edtTabela", QStringLiteral("Tabela Padrão"), "TP_TABELA", {}).into(edtTabela),
                        estoque("edtEstoqueVenda", QStringLiteral("Estoque Padrão"), "ID_ESTOQUE_VENDA"),
                        edit("edtLinhasVenda", QStringLiteral("Nº Máximo de Linhas"), "NR_LINHAS_VENDA"),
                        lookup("edtContaReceita", QStringLiteral("Conta de Receita Padrão"), "ID_CONTA_RECEITA",
                               dtmBresmoltra->tblContasReceitas, QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO")),
                        lookup("edtContaCredito", QStringLiteral("Conta de Recebimento Padrão"), "ID_CONTA_CREDITO",
                               dtmBresmoltra->tblContasCorrente, QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO")),
                        check("chkVendasLote", QStringLiteral("Avisar produtos sem LOTE"), "TP_VENDAS_LOTE"),
                    }),
                    page("tabCompras", QStringLiteral("Compras"), {
                        estoque("edtEstoqueCompra", QStringLiteral("Estoque de Compra"), "ID_ESTOQUE_COMPRA"),
                    }),
                }),
            }),
            page("tabTabelas", QStringLiteral("Tabela de Preços"), {
                group("grpTabelas", QStringLiteral(" Descrição das Tabelas "), tabelas),
            }),
        }).into(pcConfiguracao),
    });

    btnConfirmar = new QPushButton(QStringLiteral("Con&firmar"), client());
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), client());
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Both buttons run through frame::guarded, so an exception in post or cancel is handled there
    // and does not escape the slot.
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnConfirmarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnCancelarClick(); }); });
    // Each time the combo gets focus, its item list is rebuilt from the names as they now stand.
    ui::focusHooks(edtTabela).onEnter = [this] { edtTabelaEnter(); };

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(conteudo);
    layout->addLayout(botoes);
}

void TcadConfiguracao::FormCreate()
{
    // The tables are opened before preencherTabelas, which reads tblConfiguracao. The inherited
    // FormCreate is not called.
    inventory::abrir({dtmBresmoltra->tblClientes, dtmBresmoltra->tblFormasPagamento, dtmBresmoltra->tblFormasRecebimento,
                      dtmBresmoltra->tblContasReceitas, dtmBresmoltra->tblContasDespesas, dtmBresmoltra->tblContasCredito,
                      dtmBresmoltra->tblContasDebito, dtmBresmoltra->tblContasCorrente, dtmDarvo->tblConfiguracao,
                      dtmDarvo->tblEstoques, dtmDarvo->tblComissoes});
    preencherTabelas();
}

void TcadConfiguracao::preencherTabelas()
{
    // Reads the row as currently edited, so names typed on "Tabela de Preços" and not yet posted
    // are included.
    const ds::Dataset &configuracao = *dtmDarvo->tblConfiguracao;
    QStringList itens;
    for (const char *letra = letras; *letra; ++letra) {
        // Tables without a name are skipped. If only A and C are named, say "Varejo" and
        // "Atacado", the items are "Varejo\tA" and "Atacado\tC", so the combo stores the letter.
        const QString nome = configuracao[QStringLiteral("TX_TABELA_%1").arg(QLatin1Char(*letra))].asString();
        if (!nome.isEmpty())
            itens << nome + QLatin1Char('\t') + QLatin1Char(*letra);
    }
    edtTabela->setMappedItems(itens);
}

// A new configuration row (none stored yet) gets its ID and defaults from the data module.
void TcadConfiguracao::FormActivate()
{
    // The row is put into edit at every activation and stays in edit until Confirmar, Cancelar or
    // FormClose ends it.
    dtmDarvo->tblConfiguracao->edit();
    // Pops override cursors until none is left, so no stacked busy cursor set before activation
    // outlives it.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void TcadConfiguracao::btnConfirmarClick()
{
    // Posted before close: by the time FormClose runs, the row is no longer in edit, so nothing is
    // cancelled. If post throws, close is not reached and the row stays in edit.
    dtmDarvo->tblConfiguracao->post();
    close();
}

void TcadConfiguracao::btnCancelarClick()
{
    // Cancelled before close, so FormClose finds nothing in edit.
    dtmDarvo->tblConfiguracao->cancel();
    close();
}

// Leaving by Escape or the close box drops what was typed: the rest of the program reads this
// row as it stands (prices, default locations), so settings nobody confirmed must not stay.
void TcadConfiguracao::FormClose(TCloseAction &action)
{
    // Cancels only while the row is still in edit, which after Confirmar or Cancelar it is not.
    if (dtmDarvo->tblConfiguracao->editing())
        dtmDarvo->tblConfiguracao->cancel();
    TmstMaster::FormClose(action);
}

// The names typed on the other page and not yet confirmed are offered at once.
void TcadConfiguracao::edtTabelaEnter()
{
    // Runs the whole FormCreate: the tables are passed to inventory::abrir again before the item
    // list is rebuilt.
    FormCreate();
}
