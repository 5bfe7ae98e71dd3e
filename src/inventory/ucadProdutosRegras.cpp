// The product form's checks on leaving its boxes, the prices, the classification buttons, the
// detail rows, the photos and the side forms.
#include "inventory/ucadProdutos.h"

#include "core/Abort.h"
#include "data/SaldosEstoque.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "frame/Comandos.h"
#include "inventory/Fotos.h"
#include "inventory/ucadClasses.h"
#include "inventory/ucadFabricantes.h"
#include "inventory/ucadGrupos.h"
#include "inventory/ucadProdutosGaleria.h"
#include "inventory/ucadProdutosGrades.h"
#include "inventory/ucadProdutosSeries.h"
#include "inventory/ufrmAcoesEmLote.h"
#include "inventory/uimpEtiquetasProdutos.h"
#include "inventory/ufrmReajustePrecoCompra.h"
#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/Dialogs.h"
#include "ui/IncrementalSearch.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Turns the UTF-8 literals of the messages into QString, so accented letters come through as
// written.
QString S(const char *text) { return QString::fromUtf8(text); }

ds::Query &produtos() { return *dtmDarvo->tblProdutos; }

// The first row of an ad-hoc query on the shared qryConsulta, values bound.
ds::Query &consulta(const QString &sql, const QVariantMap &params)
{
    // The query is shared: each call closes it and drops the old parameters, so rows a caller read
    // before are gone, and every caller takes what it needs before calling again.
    ds::Query &q = *dtmSistema->qryConsulta;
    q.close();
    q.clearParams();
    q.setSql(sql);
    // Only values are bound; anything else in the statement, such as a column name, must already
    // be in the text.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q;
}

// Shows the wait cursor for as long as it lives; the destructor restores the cursor on every way
// out of the scope, an exception included.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---------------------------------------------------------------- checks on leaving a box

void TcadProdutos::duplicado(const QString &coluna, const QString &valor, const QString &inicio)
{
    // The column name goes into the text and the typed value is bound; the code shown is that of
    // the first matching product.
    ds::Query &q = consulta(QStringLiteral("SELECT CD_PRODUTO FROM DWQ_PRODUTOS WHERE %1 = :VALOR").arg(coluna),
                            {{QStringLiteral("VALOR"), valor}});
    // No product has that value, so nothing is asked.
    if (q.isEmpty())
        return;
    const QString codigo = q[QStringLiteral("CD_PRODUTO")].asString();
    // Yes keeps the new product in insertion; no cancels the record and then runs the cancel
    // button's handler.
    if (ui::dialogs().ask(inicio + codigo + S(". Deseja continuar cadastrando?")))
        return;
    produtos().cancel();
    btnCancelarClick();
}

void TcadProdutos::edtDescricaoExit()
{
    // Descriptions are checked for duplicates only while a new product is inserted, never on
    // changes to an existing one.
    if (inserindo())
        duplicado(QStringLiteral("TX_DESCRICAO"), edtDescricao->text(), S("Descrição JÁ CADASTRADA para o código "));
}

void TcadProdutos::edtCodigoFabricanteExit()
{
    const QString codigo = edtCodigoFabricante->text();
    // An empty manufacturer code is never looked up, so any number of products may leave it blank.
    if (!codigo.isEmpty() && inserindo())
        duplicado(QStringLiteral("CD_PRODUTO_FABRICANTE"), codigo, S("CÓDIGO DE FABRICANTE JÁ CADASTRADO para o código "));
}

void TcadProdutos::edtCodigoEanExit()
{
    const QString codigo = edtCodigoEan->text();
    if (codigo.isEmpty())
        return;
    // Traced by length: 4 characters or fewer warns and puts the focus back, 6 to 12 and 14 or
    // more only warn, and 5 or 13 raise no message; every character counts, digit or not.
    const qsizetype tamanho = codigo.size();
    if (tamanho <= 4) {
        ui::dialogs().showMessage(S("NÃO SÃO PERMITIDOS CÓDIGOS EAN COM MENOS DE 5 DÍGITOS"));
        edtCodigoEan->setFocus();
    } else if (tamanho >= 6 && tamanho <= 12) {
        ui::dialogs().showMessage(S("ESTE CÓDIGO EAN NÃO SEGUE O PADRÃO DE 13 DÍGITOS"));
    } else if (tamanho >= 14) {
        ui::dialogs().showMessage(S("ESTE CÓDIGO EAN TEM MAIS DE 13 DÍGITOS - POR FAVOR VERIFIQUE"));
    }
    // The duplicate check runs after the length message whatever the length, so even a code that
    // was warned about is looked up.
    if (inserindo())
        duplicado(QStringLiteral("CD_EAN"), codigo, S("Código EAN JÁ CADASTRADO para o código "));
}

void TcadProdutos::edtCodigoEstoqueExit()
{
    const QString codigo = edtCodigoEstoque->text();
    // Only while an existing product is changed; the query leaves the product itself out by its
    // ID, so keeping its own code raises nothing.
    if (codigo.isEmpty() || !alterando())
        return;
    ds::Query &q = consulta(
        QStringLiteral("SELECT TX_DESCRICAO, TP_SITUACAO FROM DWQ_PRODUTOS WHERE ID_PRODUTO <> :ID_PRODUTO AND CD_PRODUTO = :CODIGO"),
        {{QStringLiteral("ID_PRODUTO"), produtos()[QStringLiteral("ID_PRODUTO")].asInteger()},
         {QStringLiteral("CODIGO"), codigo}});
    if (q.isEmpty())
        return;
    const QString situacao = q[QStringLiteral("TP_SITUACAO")].asString();
    ui::dialogs().showMessage(S("Este código já está cadastrado para o produto: ") + QStringLiteral("\r\r")
                              + q[QStringLiteral("TX_DESCRICAO")].asString() + QStringLiteral("\r\r") + S("Situação: ")
                              + (situacao == QLatin1String("A")   ? S("Ativo")
                                 : situacao == QLatin1String("I") ? S("Inativo")
                                                                  : QString()));
    // The focus returns to the code box, but the typed value is kept.
    edtCodigoEstoque->setFocus();
}

// ---------------------------------------------------------------- prices

void TcadProdutos::precos(bool vendas, bool margens)
{
    // Both routines work on the data module's current product; a ds::Error from either is caught
    // here and shown as a warning instead of reaching the caller.
    try {
        if (vendas)
            dtmDarvo->CalcularPrecosVenda();
        if (margens)
            dtmDarvo->CalcularMargens();
    } catch (const ds::Error &e) {
        // Nothing was changed; the user is told why.
        ui::dialogs().message(e.message(), ui::Dialogs::Warning, ui::Dialogs::Ok);
    }
}

// The percentage box recomputes the sale prices, the value box the margins, and the third box
// both, prices first.
void TcadProdutos::edtPercentualAExit() { precos(true, false); }
void TcadProdutos::edtValorAExit() { precos(false, true); }
void TcadProdutos::DBEdit13Exit() { precos(true, true); }

// ---------------------------------------------------------------- classification

void TcadProdutos::btnClasseClick()
{
    // When the modal classes form closes, its current row becomes the product's class; an empty
    // class list clears it.
    frame::mostrarModal(cadClasses, this);
    ds::Query &p = produtos();
    p.edit();
    p[QStringLiteral("ID_CLASSE")].setValue(dtmDarvo->tblClasses->isEmpty()
                                                ? QVariant()
                                                : (*dtmDarvo->tblClasses)[QStringLiteral("ID_CLASSE")].value());
    ds::Query &grupos = *dtmDarvo->tblClassesGrupos;
    // The group comes from the class's groups when that list is open and has a row, and is cleared
    // otherwise, so a group of the former class is not kept.
    p[QStringLiteral("ID_GRUPO")].setValue(grupos.active() && !grupos.isEmpty() ? grupos[QStringLiteral("ID_GRUPO")].value()
                                                                                  : QVariant());
}

void TcadProdutos::btnFabricanteClick()
{
    // The manufacturer is the side form's current row once it closes, or none when that list is
    // empty.
    frame::mostrarModal(cadFabricantes, this);
    ds::Query &p = produtos();
    p.edit();
    ds::Query &f = *dtmDarvo->tblFabricantes;
    p[QStringLiteral("ID_FABRICANTE")].setValue(f.isEmpty() ? QVariant() : f[QStringLiteral("ID_FABRICANTE")].value());
}

void TcadProdutos::SpeedButton2Click()
{
    frame::mostrarModal(cadGrupos, this);
    ds::Query &p = produtos();
    p.edit();
    ds::Query &g = *dtmDarvo->tblGrupos;
    // The groups list is opened if the side form left it closed, before its current row is read.
    if (!g.active())
        g.open();
    p[QStringLiteral("ID_GRUPO")].setValue(g.isEmpty() ? QVariant() : g[QStringLiteral("ID_GRUPO")].value());
}

void TcadProdutos::edtGrupoEnter()
{
    // The lookup is pointed at the class's groups only when it is not already, so entering the box
    // again leaves it alone.
    if (edtGrupo->lookupDataSet() != dtmDarvo->tblClassesGrupos)
        edtGrupo->setLookup(dtmDarvo->tblClassesGrupos, QStringLiteral("ID_GRUPO"), QStringLiteral("TX_DESCRICAO"));
}

bool TcadProdutos::edtClasseNotInList(const QString &texto)
{
    // An empty text returns false without asking.
    if (texto.isEmpty())
        return false;
    if (!ui::dialogs().ask(S("A classe \"") + texto + S("\" não está cadastrada.") + QStringLiteral("\r")
                           + S("Deseja cadastrá-la automaticamente?"))) {
        edtClasse->setFocus();
        return false;
    }
    // The wait cursor stays from here to the end of the method, while the class is saved.
    CursorEspera espera;
    ds::Query &classes = *dtmDarvo->tblClasses;
    classes.append();
    classes[QStringLiteral("TX_DESCRICAO")].setAsString(texto);
    classes.post();
    ds::Query &p = produtos();
    if (!p.editing())
        p.edit();
    // The new class's ID is read from its row after the post.
    p[QStringLiteral("ID_CLASSE")].setValue(classes[QStringLiteral("ID_CLASSE")].value());
    // True tells the caller that the text now names a listed class.
    return true;
}

void TcadProdutos::chkConsignadoClick()
{
    // Unchecking while an existing product is changed clears its consignee; checking, or any
    // change during insertion, touches nothing.
    if (alterando() && !chkConsignado->isChecked())
        produtos()[QStringLiteral("ID_CONSIGNATARIO")].clear();
}

void TcadProdutos::edtComponentesClick()
{
    definirVisivel(tabComponentes, edtComponentes->isChecked());
}

// ---------------------------------------------------------------- detail rows

void TcadProdutos::exigirDescricao()
{
    // A description of only spaces counts as missing.
    if (!produtos()[QStringLiteral("TX_DESCRICAO")].asString().trimmed().isEmpty())
        return;
    ui::dialogs().showMessage(S("Não é possível cadastrar um produto sem a DESCRIÇÃO"));
    pcClientes->setCurrentWidget(TabSheet1);
    edtDescricao->setFocus();
    // core::abort unwinds out of the caller as well, so detalheEnter never reaches its post
    // without a description.
    core::abort();
}

// Detail rows refer to a saved product: a new one is saved first, once it has a description.
void TcadProdutos::detalheEnter()
{
    // Only a product being inserted; an existing one already has its ID.
    if (!inserindo())
        return;
    exigirDescricao();
    ds::Query &p = produtos();
    // The post saves the product so its detail rows have an ID to refer to; the edit right after
    // keeps the form in edit so the user can still change it.
    p.post();
    p.edit();
}

void TcadProdutos::wwDBGTiposOcupacoesExit()
{
    // Leaving a grid saves a row left in edit; the lots and suppliers grids below do the same.
    if (dtmDarvo->tblProdutosEstoques->editing())
        dtmDarvo->tblProdutosEstoques->post();
}

void TcadProdutos::grdLotesExit()
{
    if (dtmDarvo->tblProdutosLotes->editing())
        dtmDarvo->tblProdutosLotes->post();
}

void TcadProdutos::grdFornecedoresExit()
{
    if (dtmDarvo->tblProdutosFornecedores->editing())
        dtmDarvo->tblProdutosFornecedores->post();
}

void TcadProdutos::wwNavButton2Click()
{
    // On no, core::abort unwinds out of the handler, so whatever called it goes no further.
    if (!ui::dialogs().ask(S("Deseja apagar este registro?")))
        core::abort();
}

void TcadProdutos::wwNavButton20Click()
{
    ds::Query &componentes = *dtmDarvo->tblProdutosComponentes;
    // The row is removed here, and the abort that follows in every case stops whatever called the
    // handler; on no, nothing is removed.
    if (ui::dialogs().ask(S("Deseja apagar este registro?")) && !componentes.isEmpty())
        componentes.remove();
    core::abort();
}

void TcadProdutos::edtComponentesCodigoEnter()
{
    // While a code is typed the product list takes its first ordering; the description box below
    // sets the second.
    dtmDarvo->tblListagemProdutos->setOrderingItemNo(1);
}

void TcadProdutos::edtComponentesDescricaoEnter()
{
    dtmDarvo->tblListagemProdutos->setOrderingItemNo(2);
}

void TcadProdutos::edtComponentesCodigoExit()
{
    ds::Query &componentes = *dtmDarvo->tblProdutosComponentes;
    QStringList unidades;
    // With no component row the unit list is set empty.
    if (componentes.active() && !componentes.isEmpty()) {
        const QVariant id = componentes[QStringLiteral("ID_COMPONENTE")].value();
        ds::Query &lista = *dtmDarvo->tblListagemProdutos;
        const QString estoque = lista.lookup(QStringLiteral("ID_PRODUTO"), {id}, QStringLiteral("TX_UNIDADE_ESTOQUE")).toString();
        const QString embalagem = lista.lookup(QStringLiteral("ID_PRODUTO"), {id}, QStringLiteral("TX_UNIDADE_EMBALAGEM")).toString();
        // Only a row in edit gets the stock unit written; a row merely browsed keeps its own.
        if (componentes.editing())
            componentes[QStringLiteral("TX_UNIDADE")].setAsString(estoque);
        // Each unit becomes an item with the same text on both sides of the tab; an empty unit is
        // left out, and equal units appear twice.
        for (const QString &u : {estoque, embalagem})
            if (!u.isEmpty())
                unidades << u + QLatin1Char('\t') + u;
    }
    edtComponentesUnidade->setMappedItems(unidades);
}

void TcadProdutos::edtComponentesQuantidadeExit()
{
    ds::Query &componentes = *dtmDarvo->tblProdutosComponentes;
    if (!componentes.active() || componentes.isEmpty())
        return;
    // Zero or a negative quantity warns and returns the focus to the box; the value itself is left
    // as typed.
    if (componentes[QStringLiteral("NR_QUANTIDADE")].asFloat() <= 0) {
        ui::dialogs().showMessage(S("A quantidade deve ser maior que 1"));
        edtComponentesQuantidade->setFocus();
    }
}

// ---------------------------------------------------------------- formats and locations

void TcadProdutos::Button1Click()
{
    // Every product, by description, into the shared query that the dialog lists.
    ds::Query &q = consulta(QStringLiteral("SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO"), {});
    QDialog escolha(this);
    escolha.setObjectName(QStringLiteral("dlgSelecionarProduto"));
    escolha.setWindowTitle(S("Selecione o Produto"));
    ds::DataSource fonte;
    fonte.setDataSet(&q);
    auto *layout = new QVBoxLayout(&escolha);
    auto *procura = new ui::IncrementalSearch(&escolha);
    procura->setDataSource(&fonte);
    procura->setSearchField(QStringLiteral("TX_DESCRICAO"));
    auto *grade = new ui::DbGrid(&escolha);
    grade->setDataSource(&fonte);
    grade->setReadOnly(true);
    grade->setColumns({ui::GridColumn{QStringLiteral("TX_DESCRICAO"), S("Descrição"), 60}});
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &escolha);
    connect(botoes, &QDialogButtonBox::accepted, &escolha, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &escolha, &QDialog::reject);
    // A double click accepts the current row just as the OK button does.
    connect(grade, &QAbstractItemView::doubleClicked, &escolha, &QDialog::accept);
    layout->addWidget(procura);
    layout->addWidget(grade, 1);
    layout->addWidget(botoes);
    // Cancel, or an empty product list, leaves the formats as they are.
    if (escolha.exec() != QDialog::Accepted || q.isEmpty())
        return;
    // The chosen product's ID is read now, while the shared query still holds the dialog's rows.
    const int origem = q[QStringLiteral("ID_PRODUTO")].asInteger();
    // Detached before consulta reuses the query, so the dialog's grid and search no longer follow
    // it.
    fonte.setDataSet(nullptr);
    ds::Query &f = consulta(QStringLiteral("SELECT * FROM DWQ_PRODUTOS_FORMATOS WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY NR_QUANTIDADE"),
                            {{QStringLiteral("ID_PRODUTO"), origem}});
    f.fetchAll();
    ds::Query &formatos = *dtmDarvo->tblProdutosFormatos;
    // Each format of the chosen product is appended to this product's formats in quantity order;
    // formats already there stay, so picking the same product twice copies its formats twice.
    for (f.first(); !f.eof(); f.next()) {
        formatos.append();
        // The quantity is rounded to a whole number with qRound: 2.5 gives 3 and 2.4 gives 2.
        formatos[QStringLiteral("NR_QUANTIDADE")].setAsInteger(qRound(f[QStringLiteral("NR_QUANTIDADE")].asFloat()));
        formatos[QStringLiteral("NR_LARGURA")].setValue(f[QStringLiteral("NR_LARGURA")].value());
        formatos[QStringLiteral("NR_COMPRIMENTO")].setValue(f[QStringLiteral("NR_COMPRIMENTO")].value());
        formatos.post();
    }
}

void TcadProdutos::SpeedButton29Click()
{
    ds::Query &p = produtos();
    // No product, nothing to add.
    if (p.isEmpty())
        return;
    // A new product is saved first so its ID exists for the rows.
    if (inserindo())
        detalheEnter();
    const int produto = p[QStringLiteral("ID_PRODUTO")].asInteger();
    // The balance is read at the server's date, not the workstation's.
    const QDateTime agora = dtmSistema->DataHoraServidor();
    ds::Query &estoques = *dtmDarvo->tblEstoques;
    ds::Query &linhas = *dtmDarvo->tblProdutosEstoques;
    if (!estoques.active())
        estoques.open();
    // The locations first: the balance routine moves the shared queries.
    QList<int> locais;
    for (estoques.first(); !estoques.eof(); estoques.next())
        locais << estoques[QStringLiteral("ID_ESTOQUE")].asInteger();
    for (int local : locais) {
        // A location that already has a row for the product is skipped.
        if (!linhas.lookup(QStringLiteral("ID_ESTOQUE"), {local}, QStringLiteral("ID_ESTOQUE")).isNull())
            continue;
        // Read without moving the product list: a move would save the product being modified,
        // which its "Cancelar" must still be able to drop.
        if (saldos::saldoEstoque(*dtmSistema->qryConsulta, produto, local, agora.date(), QString()) == 0)
            continue;
        linhas.append();
        linhas[QStringLiteral("ID_PRODUTO")].setAsInteger(produto);
        linhas[QStringLiteral("ID_ESTOQUE")].setAsInteger(local);
        linhas.post();
    }
    linhas.refresh();
}

// ---------------------------------------------------------------- photos and side forms

void TcadProdutos::RxSpeedButton1Click()
{
    // A new product is saved first so the photo has a product to belong to.
    if (inserindo())
        detalheEnter();
    inventory::inserirFoto(this, *dtmDarvo->tblProdutosFotos, dtmSistema->PastaProdutos);
}

void TcadProdutos::RxSpeedButton2Click()
{
    ds::Query &fotos = *dtmDarvo->tblProdutosFotos;
    // The question comes first; a yes with no photo row removes nothing.
    if (!ui::dialogs().ask(S("Deseja retirar essa foto da galeria?")))
        return;
    if (fotos.active() && !fotos.isEmpty())
        fotos.remove();  // the file stays in the folder
}

void TcadProdutos::RxSpeedButton5Click()
{
    frame::mostrarModal(cadProdutosGaleria, this);
}

void TcadProdutos::GerarGrade1Click()
{
    frame::mostrarModal(cadProdutosGrades, this);
}

// Labels of this product: it is marked for printing with as many labels as its current lot
// made, the labels form shown, and the mark taken off again; the product is left in edit for
// the user to confirm or cancel. Changes under way are confirmed first, through this form's
// checks: the labels form saves the marked product as it stands.
void TcadProdutos::Button7Click()
{
    ds::Query &p = *dtmDarvo->tblProdutos;
    if (p.editing()) {
        try {
            // A refusing check ends in core::Abort, caught here so that the edit state below can
            // tell whether the confirmation went through.
            btnConfirmarClick();
        } catch (const core::Abort &) {
        }
        if (p.editing())
            return;  // a check refused: its message has been shown
    }
    if (p.isEmpty())
        return;
    {
        frame::Ampulheta ampulheta;
        p.edit();
        p[QStringLiteral("TP_IMPRIMIR")].setAsString(QStringLiteral("S"));
        const ds::Query &lotes = *dtmDarvo->tblProdutosLotes;
        // No lot, or a lots list that is closed or empty, gives 0 labels.
        const double fabricado = lotes.active() && !lotes.isEmpty() ? lotes[QStringLiteral("NR_TOTAL_FABRICADO")].asFloat() : 0;
        // std::lround rounds halves away from zero: 12.5 made gives 13 labels.
        p[QStringLiteral("NR_ETIQUETAS")].setAsInteger(int(std::lround(fabricado)));
    }
    frame::mostrarModal(impEtiquetasProdutos, this);
    // After the labels form closes, the mark is taken off in a fresh edit.
    p.edit();
    p[QStringLiteral("TP_IMPRIMIR")].setAsString(QStringLiteral("N"));
    p[QStringLiteral("NR_ETIQUETAS")].clear();
    editando(true);
}

// The readjustment walks the product list; the form comes back to the product it was on.
void TcadProdutos::mnuPrecoCompraClick()
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    const int registro = produtos.recNo();
    frame::mostrarModal(frmReajustePrecoCompra, this);
    // Only a positive row number is restored, and only while the list is still open.
    if (registro > 0 && produtos.active())
        produtos.setRecNo(registro);
}

void TcadProdutos::AesemLote1Click()
{
    frame::mostrarModal(frmAcoesEmLote, this);
}

void TcadProdutos::Button8Click()
{
    frame::mostrarModal(cadProdutosSeries, this);
}
