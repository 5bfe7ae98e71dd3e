/*
 * Prints product labels. The user marks products in the shared product list (TP_IMPRIMIR 'S') and
 * gives each a label count (NR_ETIQUETAS); the list switches between the active products and the
 * marked ones. FormCreate saves the list's filter and order, and FormClose puts them back.
 * btnVisualizarClick checks the starting position against the labels per sheet of the layout in
 * use, then preencherEtiquetas writes one row per label into the in-memory tblEtiquetas, after
 * blank rows for the skipped positions. The report then previews those rows through its pipeline,
 * and the list shows the active products again.
 */
#include "inventory/uimpEtiquetasProdutos.h"

#include "core/CalendarTime.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/MemTable.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "frame/Comandos.h"
#include "inventory/RelatorioEtiquetas.h"
#include "inventory/Registros.h"
#include "db/Statement.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/IncrementalSearch.h"
#include "ui/Screen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <QVector>

TimpEtiquetasProdutos *impEtiquetasProdutos = nullptr;

namespace {

// Ativos is the list's normal filter. Marcados is the same filter limited to marked products, used
// for previews and "Ver Selecionadas".
const QString Ativos = QStringLiteral("TP_SITUACAO = 'A'");
const QString Marcados = QStringLiteral("TP_SITUACAO = 'A' AND TP_IMPRIMIR = 'S'");
const QString Marca = QStringLiteral("TP_IMPRIMIR");

// Resolved on each call, so every handler works on whatever list dtmDarvo holds at that moment.
ds::Query &produtos() { return *dtmDarvo->tblProdutos; }

} // namespace

TimpEtiquetasProdutos::TimpEtiquetasProdutos(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("impEtiquetasProdutos"));
    setWindowTitle(QStringLiteral("Impressão de Etiquetas"));

    tblEtiquetas = new ds::MemTable(this);
    tblEtiquetas->setObjectName(QStringLiteral("tblEtiquetas"));
    inventory::etiquetas::definirCampos(*tblEtiquetas);
    dtsEtiquetas = new ds::DataSource(tblEtiquetas, this);
    // The pipeline feeds every record of tblEtiquetas to the report, in the order
    // preencherEtiquetas appended them.
    pplProdutos = new report::DatasetPipeline(QStringLiteral("Etiquetas"), tblEtiquetas,
                                              report::DatasetPipeline::Range::AllRecords, this);
    // The report's template name is what layoutEmUso looks up among the stored templates.
    repEtiquetas = new report::Report(inventory::etiquetas::NomeModelo, this);
    repEtiquetas->setLayout(inventory::etiquetas::layout());
    repEtiquetas->addPipeline(pplProdutos);

    using namespace ui::screen;
    const auto radio = [](const QString &texto) {
        return [texto](QWidget *parent) { return new QRadioButton(texto, parent); };
    };
    auto *conteudo = new QWidget(client());
    build(conteudo, dtmDarvo->dtsProdutos, {
        row({
            button("btnDesmarcar", QStringLiteral("Desmarcar Todos")).into(btnDesmarcar),
            button("ToolbarButton971", QStringLiteral("Ver Selecionadas")).into(ToolbarButton971),
            button("ToolbarButton972", QStringLiteral("Ver Todos")).into(ToolbarButton972),
            stretch(),
        }),
        search("edtProcurar", QStringLiteral("Procurar"), QStringLiteral("TX_DESCRICAO")).into(edtProcurar),
        custom("rdgProcurar", {}, [](QWidget *parent) { return new QGroupBox(QStringLiteral(" Procurar por: "), parent); })
            .into(rdgProcurar),
        grid("grdProcurar", {{QStringLiteral("CD_PRODUTO"), QStringLiteral("Código"), 10, true},
                             {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 40, true},
                             {QStringLiteral("CD_EAN"), QStringLiteral("Código EAN"), 14, true},
                             {QStringLiteral("CD_PRODUTO_FABRICANTE"), QStringLiteral("Código Fabricante"), 14},
                             {QStringLiteral("NR_ETIQUETAS"), QStringLiteral("Etiquetas"), 8}})
            .into(grdProcurar),
        row({
            button("btnVisualizar", QStringLiteral("Visualizar")).into(btnVisualizar),
            custom("edtTabela", QStringLiteral("Tabela"), [](QWidget *parent) { return new QComboBox(parent); }).into(edtTabela),
            custom("chkSemPreco", {}, [](QWidget *parent) { return new QCheckBox(QStringLiteral("Sem Preço"), parent); })
                .into(chkSemPreco),
            stretch(),
        }),
    });
    // " Procurar por: " in two columns.
    auto *opcoes = new QGridLayout(rdgProcurar);
    // The four search options sit in a two-by-two grid inside the group box built above.
    rdbDescricao = radio(QStringLiteral("Descrição"))(rdgProcurar);
    rdbCodigo = radio(QStringLiteral("Código"))(rdgProcurar);
    rdbEan = radio(QStringLiteral("Código EAN"))(rdgProcurar);
    rdbFabricante = radio(QStringLiteral("Código no Fabricante"))(rdgProcurar);
    opcoes->addWidget(rdbDescricao, 0, 0);
    opcoes->addWidget(rdbCodigo, 0, 1);
    opcoes->addWidget(rdbEan, 1, 0);
    opcoes->addWidget(rdbFabricante, 1, 1);
    rdbDescricao->setChecked(true);
    // The letters are price tables: the chosen one selects the VL_VENDA_ column whose price is
    // printed as the label's price.
    edtTabela->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                         QStringLiteral("E"), QStringLiteral("F")});
    edtTabela->setCurrentIndex(0);

    mnuPrincipal = new QMenuBar(this);
    QMenu *ajuda = mnuPrincipal->addMenu(QStringLiteral("Ajuda"));
    Legendas1 = ajuda->addAction(QStringLiteral("Legendas"));
    Legendas1->setObjectName(QStringLiteral("Legendas1"));
    // The menu bar is attached only when the form already has a layout.
    if (layout())
        layout()->setMenuBar(mnuPrincipal);

    // Marked rows on aqua, the others on white, in the buttons' text colour.
    ui::DatasetModel *modelo = grdProcurar->datasetModel();
    // The mark column is looked up on each paint; when the list has no such field the row keeps
    // the default background.
    modelo->rowBackground = [modelo](int row) -> QColor {
        const ds::Field *marca = produtos().findField(Marca);
        if (!marca)
            return {};
        return modelo->value(row, marca).toString() == QLatin1String("S") ? QColor(Qt::cyan) : QColor(Qt::white);
    };
    modelo->rowForeground = [](int) { return QApplication::palette().color(QPalette::ButtonText); };

    auto *layoutCliente = new QVBoxLayout(client());
    layoutCliente->addWidget(conteudo);
    resize(720, 520);

    const auto liga = [this](QAbstractButton *botao, void (TimpEtiquetasProdutos::*handler)()) {
        connect(botao, &QAbstractButton::clicked, this, [this, handler] { frame::guarded([this, handler] { (this->*handler)(); }); });
    };
    liga(btnDesmarcar, &TimpEtiquetasProdutos::btnDesmarcarClick);
    liga(ToolbarButton971, &TimpEtiquetasProdutos::ToolbarButton971Click);
    liga(ToolbarButton972, &TimpEtiquetasProdutos::ToolbarButton972Click);
    liga(btnVisualizar, &TimpEtiquetasProdutos::btnVisualizarClick);
    liga(chkSemPreco, &TimpEtiquetasProdutos::chkSemPrecoClick);
    // All four options share one handler, which works out which of them is checked.
    for (QRadioButton *r : {rdbDescricao, rdbCodigo, rdbEan, rdbFabricante})
        liga(r, &TimpEtiquetasProdutos::rdgProcurarClick);
    connect(grdProcurar, &QAbstractItemView::doubleClicked, this,
            [this] { frame::guarded([this] { grdProcurarDblClick(); }); });
    connect(Legendas1, &QAction::triggered, this, [this] { frame::guarded([this] { Legendas1Click(); }); });
}

TimpEtiquetasProdutos::~TimpEtiquetasProdutos() = default;

// Replaces the base creation: this form is not recorded as the current one.
void TimpEtiquetasProdutos::FormCreate()
{
    inventory::abrir({dtmSistema->tblEmpresa, dtmSistema->tblRelatorios, dtmDarvo->tblFabricantes, dtmDarvo->tblProdutos,
                      dtmDarvo->tblProdutosLotes, dtmDarvo->tblProdutosSeries});
    ds::Query &p = produtos();
    // The list's filter, filtered flag and order are kept here so FormClose can restore them;
    // m_guardado records that they were kept.
    m_filtro = p.filter();
    m_filtrado = p.filtered();
    m_ordem = p.orderingItemNo();
    m_guardado = true;
    filtrar(Ativos);
}

// The shared product list goes back to the filter and order it had: other forms (and the
// balance routines that read it) would otherwise see only the marked products.
void TimpEtiquetasProdutos::FormClose(TCloseAction &action)
{
    TmstMaster::FormClose(action);
    // When FormCreate never saved anything, the list is left untouched.
    if (!m_guardado)
        return;
    ds::Query &p = produtos();
    if (p.active()) {
        p.setFilter(m_filtro);
        p.setFiltered(m_filtrado);
        // The order is set only when it differs from the saved one.
        if (p.orderingItemNo() != m_ordem)
            p.setOrderingItemNo(m_ordem);
    }
    m_guardado = false;
}

void TimpEtiquetasProdutos::filtrar(const QString &filtro)
{
    ds::Query &p = produtos();
    p.setFilter(filtro);
    p.setFiltered(!filtro.isEmpty());
}

void TimpEtiquetasProdutos::rdgProcurarClick()
{
    struct Opcao {
        QRadioButton *botao;
        int ordem;
        const char *campo;
    };
    // Each option pairs an ordering item of the product list with the column the search box
    // matches. Only the checked option is applied, and focus returns to the search box either way.
    for (const Opcao &o : {Opcao{rdbDescricao, 2, "TX_DESCRICAO"}, Opcao{rdbCodigo, 1, "CD_PRODUTO"},
                           Opcao{rdbEan, 3, "CD_EAN"}, Opcao{rdbFabricante, 4, "CD_PRODUTO_FABRICANTE"}}) {
        if (!o.botao->isChecked())
            continue;
        produtos().setOrderingItemNo(o.ordem);
        edtProcurar->setSearchField(QLatin1String(o.campo));
    }
    edtProcurar->setFocus();
}

// Double-clicking a row toggles its mark: 'S' becomes 'N' and any other value becomes 'S'. The
// change is posted at once, so under the Marcados filter an unmarked row leaves the grid.
void TimpEtiquetasProdutos::grdProcurarDblClick()
{
    ds::Query &p = produtos();
    if (!p.active() || p.isEmpty())
        return;
    if (!p.editing())
        p.edit();
    p[Marca].setValue(p[Marca].asString() == QLatin1String("S") ? QStringLiteral("N") : QStringLiteral("S"));
    p.post();
}

// The marked products are collected first and unmarked afterwards: unmarking a row while
// walking a filter on the mark would drop it from under the walk and skip its neighbour.
void TimpEtiquetasProdutos::btnDesmarcarClick()
{
    ds::Query &p = produtos();
    ds::Query &lotes = *dtmDarvo->tblProdutosLotes;
    if (p.editing())
        p.post();
    QVector<int> marcados;
    // Collects the ids of every active marked product under the Marcados filter.
    filtrar(Marcados);
    {
        ds::ControlsDisabled parado(p);
        for (p.first(); !p.eof(); p.next())
            marcados << p[QStringLiteral("ID_PRODUTO")].asInteger();
    }
    // The filter is cleared so each collected id can still be located once it is no longer marked;
    // the list is left unfiltered afterwards.
    filtrar({});
    for (int id : marcados) {
        if (!p.locate(QStringLiteral("ID_PRODUTO"), id))
            continue;
        // Each row the lot list holds once the product is located is unmarked as well.
        if (lotes.active()) {
            for (lotes.first(); !lotes.eof(); lotes.next()) {
                lotes.edit();
                lotes[Marca].setValue(QStringLiteral("N"));
                lotes.post();
            }
        }
        p.edit();
        p[Marca].setValue(QStringLiteral("N"));
        // Besides losing its mark, the product's label count is cleared.
        p[QStringLiteral("NR_ETIQUETAS")].clear();
        p.post();
    }
    p.first();
}

void TimpEtiquetasProdutos::ToolbarButton971Click() { filtrar(Marcados); }

void TimpEtiquetasProdutos::ToolbarButton972Click() { filtrar(Ativos); }

void TimpEtiquetasProdutos::chkSemPrecoClick() { edtTabela->setEnabled(!chkSemPreco->isChecked()); }

namespace {

// The layout the preview prints with: the template stored under the report's name when it is
// one of ours, else the report's own.
report::Layout layoutEmUso(const report::Report &relatorio)
{
    // The stored template is looked up by the report's template name.
    const QVariant gravado = db::Statement::scalar(*dtmSistema->IBODatabase,
                                                   QStringLiteral("SELECT TL_RELATORIO FROM SIS_RELATORIOS WHERE TX_RELATORIO = :N"),
                                                   {{QStringLiteral("N"), relatorio.templateName()}});
    // The stored column may come back as bytes or as text; both are turned into bytes for parsing.
    const QByteArray bytes = gravado.typeId() == QMetaType::QByteArray ? gravado.toByteArray() : gravado.toString().toUtf8();
    // When layoutFromJson gives no layout, the report's own layout is used.
    if (const std::optional<report::Layout> layout = report::layoutFromJson(bytes))
        return *layout;
    return relatorio.layout();
}

} // namespace

void TimpEtiquetasProdutos::btnVisualizarClick()
{
    // The position defaults to 1; a cancelled prompt or an answer that is not a whole number also
    // leaves it at 1.
    QString resposta = QStringLiteral("1");
    int posicao = 1;
    if (ui::dialogs().inputQuery(QStringLiteral("Impressão de Etiquetas"), QStringLiteral("Posição de Impressão"), resposta)) {
        bool numero = false;
        const int n = resposta.trimmed().toInt(&numero);
        if (numero)
            posicao = n;
    }
    // The position is a label of the first sheet: one further on would only print blank sheets.
    const int porFolha = inventory::etiquetas::etiquetasPorFolha(layoutEmUso(*repEtiquetas));
    // Example: with 24 labels per sheet, position 25 is refused and nothing is printed, while 24
    // prints on the sheet's last label.
    if (posicao > porFolha) {
        ui::dialogs().message(porFolha == 1 ? QStringLiteral("A Posição de Impressão deve ser 1: cada folha tem 1 etiqueta. "
                                                             "Nada foi impresso.")
                                            : QStringLiteral("A Posição de Impressão deve ser de 1 a %1: cada folha tem %1 "
                                                             "etiquetas. Nada foi impresso.")
                                                  .arg(porFolha),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
        return;
    }
    ds::Query &p = produtos();
    if (p.editing())
        p.post();
    filtrar(Marcados);
    // No active product is marked, so the list goes back to the active products and nothing is
    // printed.
    if (p.isEmpty()) {
        ui::dialogs().message(QStringLiteral("Não existem produtos selecionados para impressão."), ui::Dialogs::Warning,
                              ui::Dialogs::Ok);
        filtrar(Ativos);
        return;
    }
    // Whatever happens below, the list shows the active products again.
    struct Volta {
        TimpEtiquetasProdutos *form;
        ~Volta() { form->filtrar(Ativos); }
    } volta{this};
    // The labels are built while the list still shows only the marked products, which is the set
    // preencherEtiquetas walks.
    preencherEtiquetas(posicao);
    dtmSistema->VisualizarRelatorio(repEtiquetas);
}

void TimpEtiquetasProdutos::preencherEtiquetas(int posicao)
{
    using namespace inventory::etiquetas;
    ds::Query &p = produtos();
    ds::Query &lotes = *dtmDarvo->tblProdutosLotes;
    ds::Query &series = *dtmDarvo->tblProdutosSeries;
    ds::Query &fabricantes = *dtmDarvo->tblFabricantes;
    ds::MemTable &t = *tblEtiquetas;
    // Both choices are read once, before any row is written, so every label of this preview uses
    // the same price table.
    const bool semPreco = chkSemPreco->isChecked();
    const QString tabela = edtTabela->currentText();

    t.close();
    t.open();
    ds::ControlsDisabled parado(t);
    // Position 3 appends two empty rows, so the first real label lands in the third slot. Position
    // 1, or a value below 1, appends none.
    for (int i = 1; i < posicao; ++i) {
        t.append();
        t.post();
    }
    const auto copiar = [&](const char *campo) { t[QLatin1String(campo)].setValue(p[QLatin1String(campo)].value()); };
    for (p.first(); !p.eof(); p.next()) {
        // A marked product with a count of zero or less gets no label.
        const int quantas = p[QStringLiteral("NR_ETIQUETAS")].asInteger();
        if (quantas <= 0)
            continue;

        // The lot in use: the first marked one in lot-code order, else the first lot.
        bool loteMarcado = false;
        bool temLote = false;
        // Searches from the first lot. When no lot is marked, the list goes back to the first lot:
        // its code still feeds codes 04 and 06, but loteMarcado stays false, so CD_LOTE, the date
        // and the validity are left off the label.
        if (lotes.active() && !lotes.isEmpty()) {
            temLote = true;
            lotes.first();
            if (lotes.locate(Marca, QStringLiteral("S")))
                loteMarcado = true;
            else
                lotes.first();
        }
        const QString lote = temLote ? lotes[QStringLiteral("CD_LOTE")].asString() : QString();
        QStringList numerosSerie;
        // Serial numbers are collected only when the product has a lot. The nth label gets the nth
        // serial, and labels past the last serial get none.
        if (temLote && series.active())
            for (series.first(); !series.eof(); series.next())
                numerosSerie << series[QStringLiteral("CD_SERIE")].asString();

        const QString codigo = p[QStringLiteral("CD_PRODUTO")].asString();
        const int id = p[QStringLiteral("ID_PRODUTO")].asInteger();
        const QVariant fabricante = p[QStringLiteral("ID_FABRICANTE")].value();
        QVariant cdFabricante, nomeFabricante;
        // The maker's code and name are copied only when the product has a maker value and that
        // maker is found in the makers list.
        const bool achouFabricante = fabricante.isValid()
                                     && fabricantes.locate(QStringLiteral("ID_FABRICANTE"), fabricante);
        if (achouFabricante) {
            cdFabricante = fabricantes[QStringLiteral("CD_FABRICANTE")].value();
            nomeFabricante = fabricantes[QStringLiteral("TX_NOME")].value();
        }
        // Table A's price is read once per product for code 05, whatever table is chosen for the
        // printed price.
        const core::Money precoA = p[QStringLiteral("VL_VENDA_A")].asMoney();

        for (int n = 0; n < quantas; ++n) {
            t.append();
            copiar("CD_PRODUTO");
            copiar("TX_DESCRICAO");
            const QString reduzida = p[QStringLiteral("TX_DESCRICAO_REDUZIDA")].asString();
            // A blank short description falls back to the full description.
            t[QStringLiteral("TX_DESCRICAO_REDUZIDA")].setValue(
                reduzida.trimmed().isEmpty() ? p[QStringLiteral("TX_DESCRICAO")].value() : QVariant(reduzida));
            copiar("CD_MINISTERIO_SAUDE");
            copiar("TX_CONTEUDO");
            copiar("CD_PRODUTO_FABRICANTE");
            copiar("TX_LOCALIZACAO");
            if (achouFabricante) {
                t[QStringLiteral("CD_FABRICANTE")].setValue(cdFabricante);
                t[QStringLiteral("TX_FABRICANTE")].setValue(nomeFabricante);
            }
            // With "Sem Preço" ticked the chosen-table price fields stay unset, but the six
            // per-table prices below are still copied.
            if (!semPreco) {
                const core::Money preco = p[QStringLiteral("VL_VENDA_") + tabela].asMoney();
                t[QStringLiteral("VL_VENDA")].setAsMoney(preco);
                t[QStringLiteral("TX_VENDA")].setValue(centavos(preco));
            }
            // All six tables' prices are copied, each as a value and as the text centavos produces
            // from it.
            for (QChar letra : QStringLiteral("ABCDEF")) {
                const ds::Field &preco = p[QStringLiteral("VL_VENDA_") + letra];
                t[QStringLiteral("VL_VENDA_") + letra].setValue(preco.value());
                t[QStringLiteral("TX_VENDA_") + letra].setValue(centavos(preco.asMoney()));
            }
            copiar("CD_EAN");
            // The barcode field carries the product's own code, not its EAN.
            t[QStringLiteral("CD_BARRAS")].setValue(codigo);
            if (loteMarcado) {
                t[QStringLiteral("CD_LOTE")].setValue(lote);
                const ds::Field &fabricacao = lotes[QStringLiteral("DT_FABRICACAO")];
                // The manufacturing date is copied only when the lot has one, reduced to its date.
                if (!fabricacao.isNull())
                    t[QStringLiteral("DT_FABRICACAO")].setValue(core::calendarDateTime(fabricacao.asDateTime().date()));
                t[QStringLiteral("TX_VALIDADE")].setValue(lotes[QStringLiteral("TX_VALIDADE")].value());
            }
            t[QStringLiteral("TX_CODIGO_01")].setValue(codigo);
            t[QStringLiteral("TX_CODIGO_02")].setValue(p[QStringLiteral("CD_EAN")].value());
            t[QStringLiteral("TX_CODIGO_03")].setValue(codigo03(id));
            t[QStringLiteral("TX_CODIGO_04")].setValue(codigo04(id, lote));
            t[QStringLiteral("TX_CODIGO_05")].setValue(codigo05(codigo, precoA));
            t[QStringLiteral("TX_CODIGO_06")].setValue(codigo06(codigo, lote));
            if (n < numerosSerie.size())
                t[QStringLiteral("CD_SERIE")].setValue(numerosSerie[n]);
            t.post();
        }
    }
    // The table is left on its first row, ready for the report to read.
    t.first();
}

void TimpEtiquetasProdutos::Legendas1Click()
{
    // The legend explains codes 01, 02 and 05, the last as the product code followed by table A's
    // price.
    ui::dialogs().message(QStringLiteral("FORMATAÇÃO DOS CÓDIGOS\r\r"
                                         "TX_CODIGO_01 = Código do Produto\r"
                                         "TX_CODIGO_02 = Código EAN\r"
                                         "TX_CODIGO_05 = Código do Produto + Tabela A (ccccc-vvvv)"),
                          ui::Dialogs::Information, ui::Dialogs::Ok);
}
