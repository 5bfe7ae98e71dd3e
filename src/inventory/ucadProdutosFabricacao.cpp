// The "&Fabricação" page of the product form: the bill of materials and the process steps of
// a product made in-house, its production cost, and the two sheets.
#include "inventory/ucadProdutos.h"

#include "core/Abort.h"
#include "core/Money.h"
#include "data/uFuncoes.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "dataset/ScriptRunner.h"
#include "frame/Application.h"
#include "inventory/ucadProdutosFabricacaoFichas.h"
#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "ui/Focus.h"
#include "ui/Screen.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>

using namespace ui::screen;
using Nav = ui::DbNavigator;
using core::Money;

namespace {

// Each accessor dereferences a shared data module table, so these are only usable once dtmDarvo
// and dtmGrelmon exist.
ds::Query &produtos() { return *dtmDarvo->tblProdutos; }
ds::Query &composicao() { return *dtmGrelmon->tblProdutosComposicao; }
ds::Query &processos() { return *dtmGrelmon->tblProdutosProcessos; }

// Columns are editable unless somenteLeitura is passed. The unit and total value columns pass it
// because custoFabricacao fills them.
ui::GridColumn coluna(const char *campo, const QString &titulo, int largura, bool somenteLeitura = false)
{
    ui::GridColumn c{QString::fromLatin1(campo), titulo, largura};
    c.readOnly = somenteLeitura;
    return c;
}

// A name typed in a step's operation or machine box that is not in its list becomes a new row
// of that list, and the step takes it.
bool cadastrarDigitado(ds::Query &lista, const QString &chave, const QString &texto)
{
    // A blank text adds no row and still answers true.
    if (texto.trimmed().isEmpty())
        return true;
    if (!lista.active())
        lista.open();
    // The key is read from the appended row before the post, so the step receives whatever value
    // the append gave the key column.
    lista.append();
    lista[QStringLiteral("TX_DESCRICAO")].setAsString(texto);
    const QVariant id = lista[chave].value();
    lista.post();
    ds::Query &passos = processos();
    // The step row is put in edit only when it is not already editing, so a step being typed keeps
    // its other changes.
    if (!passos.editing())
        passos.edit();
    passos[chave].setValue(id);
    return true;
}

} // namespace

// Builds the "&Fabricação" page as a tree of screen items and stores the widgets through into().
// The "Composição" page is bound to dtsProdutosComposicao and the "Processo" page to
// dtsProdutosProcessos. Boxes marked with source(dtsDB) edit the product row itself, so the
// quantity made, the two costs and the process version belong to the product rather than to a
// detail row.
Item TcadProdutos::paginaFabricacao()
{
    ui::GridColumn codigo = coluna("CD_PRODUTO", QStringLiteral("Código"), 14);
    // The code cell and the description cell both leave through edtProdutoCodigoExit, so the unit
    // is filled whichever of the two the user picked the component with.
    codigo.onEditorEnter = [this] { edtProdutoCodigoEnter(); };
    codigo.onEditorExit = [this] { edtProdutoCodigoExit(); };
    ui::GridColumn descricao = coluna("TX_PRODUTO", QStringLiteral("Descrição Componentes / Matéria Prima"), 40);
    descricao.onEditorEnter = [this] { edtProdutoDescricaoEnter(); };
    descricao.onEditorExit = [this] { edtProdutoCodigoExit(); };
    // The unit cell edits through the unit list: the units of the product being made.
    ui::GridColumn unidade = coluna("TX_UNIDADE", QStringLiteral("Unid."), 6);
    // The unit list is rebuilt from the product's units every time a cell asks for its items, so
    // it follows whichever product is current.
    unidade.rowItems = [this] {
        edtUnidadeEnter();
        return edtUnidade->mappedItems();
    };
    // This is the same listing whose ordering the code and description boxes change when they gain
    // focus.
    ds::Query *listagem = dtmDarvo->tblListagemProdutos;

    return page("tabFabricacao", QStringLiteral("&Fabricação"), {
        pages("pcFabricacao", {
            page("tabFabricacaoInformacoes", QStringLiteral(" Informações "), {
                group("grpLote", QStringLiteral(" Lote "), {
                    edit("edtLoteFabricacao", QStringLiteral("Lote"), "CD_LOTE"),
                    // The same column as "Produto com Lote", with the same values.
                    check("chkLoteAutomatico", QStringLiteral("Automático"), "TP_LOTE", QStringLiteral("S"),
                          QStringLiteral("N")).into(chkLoteAutomatico),
                }),
                stretch(),
            }),
            page("tabComposicao", QStringLiteral("Composição"), {
                group("grpComposicao", QString(), {
                    grid("wwDBGrid2", {codigo, descricao, unidade,
                                       coluna("NR_QUANTIDADE", QStringLiteral("Quantidade"), 10),
                                       coluna("NR_PERDA", QStringLiteral("Perda"), 10),
                                       coluna("VL_UNITARIO", QStringLiteral("Vl.Unitário"), 10, true),
                                       coluna("VL_TOTAL", QStringLiteral("Vl.Total"), 10, true)})
                        .into(wwDBGrid2),
                    row({lookup("edtProdutoCodigo", QStringLiteral("Código"), "ID_COMPONENTE", listagem, "ID_PRODUTO",
                                "CD_PRODUTO").into(edtProdutoCodigo),
                         lookup("edtProdutoDescricao", QStringLiteral("Descrição"), "ID_COMPONENTE", listagem, "ID_PRODUTO",
                                "TX_DESCRICAO").into(edtProdutoDescricao),
                         combo("edtUnidade", QStringLiteral("Unid."), "TX_UNIDADE", {}).asEditable().withWidth(8)
                             .into(edtUnidade),
                         navigator("navComposicao", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel})
                             .into(navComposicao)}),
                }).into(grpComposicao),
                row({edit("edtQuantidadeFabricada", QStringLiteral("Quantidade Fabricada"), "NR_FABRICACAO_QUANTIDADE")
                         .source(dtsDB).into(edtQuantidadeFabricada),
                     edit("edtCustoTotal", QStringLiteral("Valor de Custo Total"), "VL_FABRICACAO_CUSTO").source(dtsDB)
                         .asReadOnly(),
                     edit("edtCustoUnitario", QStringLiteral("Valor de Custo Unitário"), "VL_FABRICACAO_UNITARIO")
                         .source(dtsDB).asReadOnly(),
                     button("Button6", QStringLiteral("Atualizar Preço de Custo")).into(Button6),
                     button("btnImprimirComposicao", QStringLiteral("Imprimir")).into(btnImprimirComposicao)}),
            }).source(dtmGrelmon->dtsProdutosComposicao),
            page("tabProcesso", QStringLiteral("Processo"), {
                grid("wwDBGrid3", {coluna("NR_SEQUENCIA", QStringLiteral("Seq."), 5),
                                   coluna("TX_OPERACAO", QStringLiteral("Operação"), 30, true),
                                   coluna("TX_MAQUINA", QStringLiteral("Máquina"), 30, true),
                                   coluna("HR_TEMPO", QStringLiteral("Tempo"), 8)})
                    .into(wwDBGrid3),
                row({navigator("navProcessos", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel, Nav::Refresh})
                         .into(navProcessos),
                     lookup("edtOperacao", QStringLiteral("Operação"), "ID_OPERACAO", dtmGrelmon->tblOperacoes,
                            "ID_OPERACAO", "TX_DESCRICAO").asEditable().into(edtOperacao),
                     lookup("edtMaquina", QStringLiteral("Máquina"), "ID_MAQUINA", dtmGrelmon->tblMaquinas, "ID_MAQUINA",
                            "TX_DESCRICAO").asEditable().into(edtMaquina)}),
                memo("edtDescricaoOperacao", QStringLiteral("Descrição da Operação"), "TL_DESCRICAO"),
                row({edit("edtVersao", QStringLiteral("Versão"), "TX_PROCESSO_VERSAO").source(dtsDB).withWidth(12),
                     stretch(),
                     button("btnImprimirProcesso", QStringLiteral("Imprimir")).into(btnImprimirProcesso)}),
            }).source(dtmGrelmon->dtsProdutosProcessos),
        }),
    }).into(tabFabricacao);
}

// This dereferences the widget members, so it must run after paginaFabricacao has stored them with
// into(); before that they are null.
void TcadProdutos::ligarFabricacao()
{
    const auto clique = [this](QAbstractButton *b, void (TcadProdutos::*h)()) {
        // Each click runs its handler inside frame::guarded rather than calling it directly.
        connect(b, &QAbstractButton::clicked, this, [this, h] { frame::guarded([&] { (this->*h)(); }); });
    };
    const auto saida = [this](QWidget *w, void (TcadProdutos::*h)()) { ui::focusHooks(w).onExit = [this, h] { (this->*h)(); }; };
    const auto entrada = [this](QWidget *w, void (TcadProdutos::*h)()) { ui::focusHooks(w).onEnter = [this, h] { (this->*h)(); }; };

    // The grid, its in-cell editors and the boxes below it are one place to the user.
    entrada(grpComposicao, &TcadProdutos::detalheEnter);
    // The exit hook sits on the group rather than on the grid, so moving between the grid and its
    // boxes does not trigger the cleanup.
    saida(grpComposicao, &TcadProdutos::wwDBGrid2Exit);
    entrada(edtProdutoCodigo, &TcadProdutos::edtProdutoCodigoEnter);
    entrada(edtProdutoDescricao, &TcadProdutos::edtProdutoDescricaoEnter);
    saida(edtProdutoCodigo, &TcadProdutos::edtProdutoCodigoExit);
    saida(edtProdutoDescricao, &TcadProdutos::edtProdutoCodigoExit);
    entrada(edtUnidade, &TcadProdutos::edtUnidadeEnter);
    // The process grid gets only the enter hook; it has no exit cleanup like the composition grid.
    entrada(wwDBGrid3, &TcadProdutos::detalheEnter);
    // Inserting through either navigator calls detalheEnter, the same as entering the grid, so a
    // row added without first focusing the grid gets the same preparation.
    for (Nav *nav : {navComposicao, navProcessos})
        nav->onClick = [this](Nav::Button b) {
            if (b == Nav::Insert)
                detalheEnter();
        };
    // Both editable lookups turn unknown text into a new operation or machine instead of refusing
    // it.
    edtOperacao->onNotInList = [this](const QString &texto) { return edtOperacaoNotInList(texto); };
    edtMaquina->onNotInList = [this](const QString &texto) { return edtMaquinaNotInList(texto); };

    clique(Button6, &TcadProdutos::Button6Click);
    clique(btnImprimirComposicao, &TcadProdutos::btnImprimirComposicaoClick);
    clique(btnImprimirProcesso, &TcadProdutos::btnImprimirProcessoClick);
}

// ---------------------------------------------------------------- composition rows

void TcadProdutos::edtProdutoCodigoEnter()
{
    // While the code box has focus the listing uses ordering item 1; the description box uses item
    // 2.
    dtmDarvo->tblListagemProdutos->setOrderingItemNo(1);
}

void TcadProdutos::edtProdutoDescricaoEnter()
{
    dtmDarvo->tblListagemProdutos->setOrderingItemNo(2);
}

// The row takes the stock unit of the component it names (read by its ID: the listing's
// current row may be another one when the box was only passed through).
void TcadProdutos::edtProdutoCodigoExit()
{
    ds::Query &c = composicao();
    // With no composition rows there is nothing to fill.
    if (!c.active() || c.isEmpty())
        return;
    const QVariant id = c[QStringLiteral("ID_COMPONENTE")].value();
    // A row that names no component keeps its unit as it is.
    if (id.isNull())
        return;
    const QString unidade = dtmDarvo->tblListagemProdutos->lookup(QStringLiteral("ID_PRODUTO"), {id},
                                                                  QStringLiteral("TX_UNIDADE_ESTOQUE")).toString();
    // The row is put in edit only if needed, so an insert in progress stays an insert.
    if (!c.editing())
        c.edit();
    c[QStringLiteral("TX_UNIDADE")].setAsString(unidade);
}

// The units of the product being made, in this order, those given.
void TcadProdutos::edtUnidadeEnter()
{
    ds::Query &p = produtos();
    QStringList unidades;
    for (const char *campo : {"TX_UNIDADE_COMPRA", "TX_UNIDADE_ESTOQUE", "TX_UNIDADE_EMBALAGEM", "TX_UNIDADE_FABRICACAO"}) {
        // With no product row every unit reads as empty and the list ends up empty. Duplicates are
        // not removed: if both the purchase and stock units are "UN", "UN\tUN" appears twice.
        const QString u = p.active() && !p.isEmpty() ? p[QString::fromLatin1(campo)].asString() : QString();
        if (!u.trimmed().isEmpty())
            unidades << u + QLatin1Char('\t') + u;
    }
    edtUnidade->setMappedItems(unidades);
}

// Rows left without a component go whenever the user leaves the composition.
void TcadProdutos::wwDBGrid2Exit()
{
    ds::Query &c = composicao();
    if (!c.active())
        return;
    // Any pending row edit is settled before the delete, so the refresh does not meet an unsaved
    // row.
    c.checkBrowseMode();
    ds::Query &p = produtos();
    // A product with no ID yet, such as a new one not yet posted, deletes nothing.
    if (!p.active() || p.isEmpty() || p[QStringLiteral("ID_PRODUTO")].isNull())
        return;
    // The ID is embedded as an integer built by QString::number, not as text.
    dtmSistema->IB_Script->setSql(QStringLiteral("DELETE FROM GRL_PRODUTOS_COMPOSICAO WHERE ID_COMPONENTE IS NULL AND ID_PRODUTO = ")
                                  + QString::number(p[QStringLiteral("ID_PRODUTO")].asInteger()));
    dtmSistema->IB_Script->run();
    // The refresh drops the deleted rows from the grid.
    c.refresh();
}

// ---------------------------------------------------------------- production cost

QString TcadProdutos::nomeProduto() const
{
    ds::Query &p = produtos();
    return p[QStringLiteral("CD_PRODUTO")].asString().trimmed() + QStringLiteral(" - ")
           + p[QStringLiteral("TX_DESCRICAO")].asString().trimmed();
}

void TcadProdutos::Button6Click()
{
    CalcularPrecoFabricacao();
}

void TcadProdutos::CalcularPrecoFabricacao()
{
    // The message appears only for the case with components, a nonzero total and no quantity made.
    // Every other early return counts as success.
    if (!custoFabricacao())
        ui::dialogs().message(QStringLiteral("O produto %1 não tem Quantidade Fabricada: o custo e os preços de venda "
                                             "não foram alterados.").arg(nomeProduto()),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
}

// Each row with a component is priced at its component's cost and the product's total cost
// follows them; its cost becomes the total over the quantity made. Without that quantity the
// cost and the sale prices are left alone (a cost of zero would also zero the six prices) and
// false is returned; the rows and the total are brought up to date all the same.
bool TcadProdutos::custoFabricacao()
{
    ds::Query &p = produtos();
    ds::Query &c = composicao();
    // With no product or no composition open there is nothing to price, and the result is true.
    if (!p.active() || p.isEmpty() || !c.active())
        return true;
    // The scan stops at the first row that has a component, then the composition returns to its
    // first row.
    c.checkBrowseMode();
    bool temComponente = false;
    for (c.first(); !c.eof() && !temComponente; c.next())
        temComponente = !c[QStringLiteral("ID_COMPONENTE")].isNull();
    c.first();
    // A product whose rows all lack a component keeps its costs and is not reported as missing a
    // quantity.
    if (!temComponente)
        return true;
    const double quantidade = p[QStringLiteral("NR_FABRICACAO_QUANTIDADE")].asFloat();
    const bool temQuantidade = quantidade > 0;
    // The post further down would save a new product, so a missing description is refused before
    // any row is changed.
    if (inserindo())
        exigirDescricao();

    Money total;
    {
        // The suspension is held only for this block, so it ends before the product row is
        // touched.
        ds::ControlsDisabled suspensas(c);
        ds::Query &q = *dtmSistema->qryConsulta;
        for (c.first(); !c.eof(); c.next()) {
            const QVariant componente = c[QStringLiteral("ID_COMPONENTE")].value();
            if (componente.isNull())
                continue;
            q.close();
            q.clearParams();
            q.setSql(QStringLiteral("SELECT VL_CUSTO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = :ID_PRODUTO"));
            q.setParam(QStringLiteral("ID_PRODUTO"), componente);
            q.open();
            // A component with no row in DWQ_PRODUTOS is priced at zero.
            const Money custo = q.isEmpty() ? Money() : q[QStringLiteral("VL_CUSTO")].asMoney();
            q.close();
            c.edit();
            c[QStringLiteral("VL_UNITARIO")].setAsMoney(Arredondar(custo));
            // The unit value and the total are each rounded. For example, a cost of 2.50 and a
            // quantity of 3 give 2.50 and 7.50.
            c[QStringLiteral("VL_TOTAL")].setAsMoney(Arredondar(custo * c[QStringLiteral("NR_QUANTIDADE")].asFloat()));
            c.post();
            // The total adds up the stored, rounded row totals, not the raw products.
            total += c[QStringLiteral("VL_TOTAL")].asMoney();
        }
        c.first();
    }
    // A zero total leaves the product untouched and also counts as success, even when no quantity
    // made is set.
    if (total == Money())
        return true;

    // A product being edited is saved with its new cost and stays in edit for the user.
    const bool editando = p.editing();
    if (!editando)
        p.edit();
    // The total cost is written whether or not a quantity exists; only the unit cost and the sale
    // prices depend on it.
    p[QStringLiteral("VL_FABRICACAO_CUSTO")].setAsMoney(Arredondar(total));
    if (temQuantidade) {
        // Example: a total of 150.00 over a quantity of 40 gives 3.75, which becomes both the unit
        // production cost and VL_CUSTO.
        const Money unitario = Arredondar(Money::fromDouble(total.toDouble() / quantidade));
        p[QStringLiteral("VL_FABRICACAO_UNITARIO")].setAsMoney(unitario);
        p[QStringLiteral("VL_CUSTO")].setAsMoney(unitario);
        // The price routine runs after VL_CUSTO is set, so it works from the new cost. Sales
        // prices are recalculated and margins are not.
        precos(true, false);
    }
    p.post();
    // The product is put back into edit only when it was in edit before the call.
    if (editando)
        p.edit();
    // False here means the total was saved but the unit cost and sale prices were not.
    return temQuantidade;
}

// Every product of the list as the form shows it, in its order. The form stays still
// meanwhile: closing it or moving through the list would pull the rows from under the loop.
void TcadProdutos::AtualizarPreosdeFabricao2Click()
{
    // The batch posts each product, so a product already in edit must first be confirmed or
    // cancelled; otherwise the handler stops.
    ds::Query &p = produtos();
    if (p.editing()) {
        ui::dialogs().message(QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR."),
                              ui::Dialogs::Confirmation, ui::Dialogs::Ok);
        core::abort();
    }
    // FormCloseQuery reads this flag while the loop runs.
    m_fabricando = true;
    client()->setEnabled(false);
    MainMenu->setEnabled(false);
    // The scope guard restores the flag, the client area and the menu on every exit from the
    // handler, including an exception raised by custoFabricacao.
    const auto fim = qScopeGuard([this] {
        m_fabricando = false;
        client()->setEnabled(true);
        MainMenu->setEnabled(true);
    });
    QStringList semQuantidade;
    // The products are walked in the list's current order, one call to custoFabricacao each.
    for (p.first(); !p.eof(); p.next()) {
        if (!custoFabricacao())
            semQuantidade << nomeProduto();
        // processEvents lets the screen repaint between products; the disabled client area and
        // menu keep the user from acting on the list meanwhile.
        QCoreApplication::processEvents();
    }
    if (!semQuantidade.isEmpty())
        ui::dialogs().message(QStringLiteral("Produtos sem Quantidade Fabricada: o custo e os preços de venda não foram "
                                             "alterados.\n")
                                  + semQuantidade.join(QLatin1Char('\n')),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
    // This closing message is shown whether or not any product was listed as missing a quantity.
    ui::dialogs().message(QStringLiteral("Fim da Atualização dos Preços de Fabricação"), ui::Dialogs::Information,
                          ui::Dialogs::Ok);
}

bool TcadProdutos::FormCloseQuery()
{
    // Refusing the close here keeps the form open until the batch has finished.
    if (m_fabricando)
        return false;
    return TmstCadastro::FormCloseQuery();
}

// ---------------------------------------------------------------- process steps

bool TcadProdutos::edtOperacaoNotInList(const QString &texto)
{
    // The new operation's ID goes into the current process step.
    return cadastrarDigitado(*dtmGrelmon->tblOperacoes, QStringLiteral("ID_OPERACAO"), texto);
}

bool TcadProdutos::edtMaquinaNotInList(const QString &texto)
{
    // The new machine's ID goes into the current process step.
    return cadastrarDigitado(*dtmGrelmon->tblMaquinas, QStringLiteral("ID_MAQUINA"), texto);
}

// ---------------------------------------------------------------- sheets

void TcadProdutos::btnImprimirComposicaoClick()
{
    ds::Query &p = produtos();
    // Without a current product, no sheet is built.
    if (!p.active() || p.isEmpty())
        core::abort();
    // The composition sheet receives the product and the process step query.
    inventory::FichaFabricacao ficha(inventory::FichaFabricacao::Tipo::Composicao, &p, &processos());
    dtmSistema->VisualizarRelatorio(ficha.report());
}

void TcadProdutos::btnImprimirProcessoClick()
{
    ds::Query &p = produtos();
    if (!p.active() || p.isEmpty())
        core::abort();
    // Controls bound to the process steps are suspended while the sheet is built and shown, and
    // restored when this handler returns.
    ds::ControlsDisabled suspensas(processos());
    inventory::FichaFabricacao ficha(inventory::FichaFabricacao::Tipo::Processos, &p, &processos());
    dtmSistema->VisualizarRelatorio(ficha.report());
}
