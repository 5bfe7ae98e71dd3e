/*
 * The product register form. The constructor declares the list and search over tblProdutos, adds a
 * menu and a bar of letter buttons, lays out the pages in a fixed order and then wires every
 * handler. FormCreate opens the tables, labels the price tables and hooks a balance calculation
 * into the product-location rows; FormClose and the destructor put that hook back. dtsDBDataChange
 * shows or hides pages from the flags of the current product. The navigator handlers post or
 * delete the product themselves and end with core::abort.
 */
#include "inventory/ucadProdutos.h"

#include "core/Abort.h"
#include "data/SaldosEstoque.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "frame/Application.h"
#include "inventory/Registros.h"
#include "os/Clock.h"
#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbImage.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "ui/Focus.h"
#include "ui/IncrementalSearch.h"
#include "ui/Screen.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace ui::screen;
using Nav = ui::DbNavigator;

TcadProdutos *cadProdutos = nullptr;

namespace {

// Wraps a Latin-1 field name into a grid column; a width of 0 is passed on as given.
ui::GridColumn coluna(const char *campo, const QString &titulo, int largura = 0)
{
    return ui::GridColumn{QString::fromLatin1(campo), titulo, largura};
}

// Used for both the search grid given to declarar and the "Selecionar" grid, so the two lists show
// the same six columns.
QList<ui::GridColumn> colunasProdutos()
{
    return {coluna("CD_PRODUTO", QStringLiteral("Código"), 14), coluna("TX_DESCRICAO", QStringLiteral("Descrição"), 50),
            coluna("VL_CUSTO", QStringLiteral("Vl.Custo"), 10), coluna("VL_VENDA_A", QStringLiteral("Vlr.Venda"), 10),
            coluna("CD_EAN", QStringLiteral("Código EAN"), 14),
            coluna("CD_PRODUTO_FABRICANTE", QStringLiteral("Código Fabricante"), 14)};
}

// The six price table letters. Index n in the txtTabela, edtPercentual and edtValor arrays belongs
// to letter kTabelas[n], so 2 is C, with fields PR_MARGEM_C and VL_VENDA_C.
const char *const kTabelas = "ABCDEF";

// Fixed help text for the "Legislação" page, shown read-only in a plain text box.
const QString kLegislacao = QStringLiteral(
    "Classificação Fiscal (NCM/SH): atacadistas e varejistas informam os 2 primeiros dígitos; "
    "indústrias informam os 8 dígitos.\n\n"
    "Situação Tributária (CST): 3 dígitos, o primeiro para a origem da mercadoria e os dois seguintes "
    "para a tributação do ICMS.\n\n"
    "Código de Regime Tributário (CRT):\n"
    "1 - Simples Nacional\n"
    "2 - Simples Nacional - excesso de sublimite de receita bruta\n"
    "3 - Regime Normal\n\n"
    "Código de Situação da Operação no Simples Nacional (CSOSN):\n"
    "101 - Tributada pelo Simples Nacional com permissão de crédito\n"
    "102 - Tributada pelo Simples Nacional sem permissão de crédito\n"
    "103 - Isenção do ICMS no Simples Nacional para faixa de receita bruta\n"
    "201 - Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária\n"
    "202 - Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária\n"
    "203 - Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição "
    "tributária\n"
    "300 - Imune\n"
    "400 - Não tributada pelo Simples Nacional\n"
    "500 - ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação\n"
    "900 - Outros");

} // namespace

TcadProdutos::TcadProdutos(QWidget *owner) : TmstCadastro(owner)
{
    // The base list and search run over tblProdutos and search by TX_DESCRICAO.
    inventory::declarar(*this, {QStringLiteral("cadProdutos"), QStringLiteral("Produtos"), dtmDarvo->tblProdutos,
                                QStringLiteral("TX_DESCRICAO"), colunasProdutos()});
    resize(980, 720);

    // Menu.
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Set as the menu bar of the form's layout, so it sits above everything that layout holds.
    layout()->setMenuBar(MainMenu);
    QMenu *situacao = MainMenu->addMenu(QStringLiteral("Selecionar Situação"));
    // QActionGroup is exclusive by default, so checking "Ativos" or "Inativos" unchecks the other.
    m_situacao = new QActionGroup(this);
    mnuSelecionarAtivos = situacao->addAction(QStringLiteral("Ativos"));
    mnuSelecionarInativos = situacao->addAction(QStringLiteral("Inativos"));
    for (QAction *a : {mnuSelecionarAtivos, mnuSelecionarInativos}) {
        a->setCheckable(true);
        m_situacao->addAction(a);
    }
    // The form starts with "Ativos" as the chosen situation.
    mnuSelecionarAtivos->setChecked(true);
    QMenu *selecionar = MainMenu->addMenu(QStringLiteral("Selecionar Produtos"));
    Queusemesteprodutonacomposio1 = selecionar->addAction(QStringLiteral("Que usem este produto na composição"));
    QMenu *opcoes = MainMenu->addMenu(QStringLiteral("Opções"));
    mnuPrecoCompra = opcoes->addAction(QStringLiteral("Reajustar Preços de Compra"));
    AtualizarPreosdeFabricao2 = opcoes->addAction(QStringLiteral("Atualizar Preços de Fabricação"));
    GerarGrade1 = opcoes->addAction(QStringLiteral("Gerar Grade"));
    AesemLote1 = opcoes->addAction(QStringLiteral("Ações em Lote"));
    mnuSelecionarAtivos->setObjectName(QStringLiteral("mnuSelecionarAtivos"));
    mnuSelecionarInativos->setObjectName(QStringLiteral("mnuSelecionarInativos"));
    Queusemesteprodutonacomposio1->setObjectName(QStringLiteral("Queusemesteprodutonacomposio1"));
    mnuPrecoCompra->setObjectName(QStringLiteral("mnuPrecoCompra"));
    AtualizarPreosdeFabricao2->setObjectName(QStringLiteral("AtualizarPreosdeFabricao2"));
    GerarGrade1->setObjectName(QStringLiteral("GerarGrade1"));
    AesemLote1->setObjectName(QStringLiteral("AesemLote1"));

    // The letters, above the pages.
    auto *barra = new QWidget(client());
    auto *letrasLayout = new QHBoxLayout(barra);
    letrasLayout->setContentsMargins(0, 0, 0, 0);
    letrasLayout->setSpacing(1);
    // Twenty-six buttons, A to Z, named "SpeedButton3" plus the letter. NoFocus keeps a click from
    // taking focus away from the field the user was in.
    for (char c = 'A'; c <= 'Z'; ++c) {
        auto *b = new QToolButton(barra);
        b->setText(QString(QLatin1Char(c)));
        b->setAutoRaise(true);
        b->setObjectName(QStringLiteral("SpeedButton3") + QLatin1Char(c));
        b->setFocusPolicy(Qt::NoFocus);
        letrasLayout->addWidget(b);
        letras << b;
        // c is captured by value, so each button passes its own letter to SpeedButton3Click under
        // frame::guarded.
        connect(b, &QToolButton::clicked, this, [this, c] { frame::guarded([&] { SpeedButton3Click(QLatin1Char(c)); }); });
    }
    letrasLayout->addStretch(1);
    // The client's layout is taken to be a box layout; index 1 puts the letter bar right after its
    // first item.
    static_cast<QBoxLayout *>(client()->layout())->insertWidget(1, barra);

    // Description and situation sit on GroupBox1, bound to dtsDB; the combo's items come from
    // inventory::situacoes.
    build(GroupBox1, dtsDB, {
        row({
            edit("edtDescricao", QStringLiteral("Descrição"), "TX_DESCRICAO").into(edtDescricao),
            combo("cmbSituacao", QStringLiteral("Situação"), "TP_SITUACAO", inventory::situacoes).withWidth(10).into(cmbSituacao),
        }),
    });

    // The page builders append to pcClientes in this order, and each fills the widget pointers
    // that ligarHandlers then connects, so wiring has to come last.
    layoutCadastro();
    layoutInformacoes();
    layoutPrecos();
    layoutOutras();
    layoutProcura();
    ligarHandlers();

    // Page order: "&Cadastro", "&Procurar", then the rest as laid out; the form opens on
    // "&Procurar".
    pcClientes->setCurrentWidget(TabSheet2);
    // Everything editable is disabled first. Prices and formats are then enabled again, so those
    // two pages stay open to view while no record is being edited.
    editando(false);
    tabPrecos->setEnabled(true);
    tabFormatos->setEnabled(true);
}

TcadProdutos::~TcadProdutos()
{
    // Puts the location-row hook back if the form is destroyed without FormClose having done it.
    desligarSaldos();
}

// The location rows go back to what they were without this form.
void TcadProdutos::desligarSaldos()
{
    // m_calcLigado makes the restore run once when both FormClose and the destructor call it. It
    // is also skipped once the data module pointer is null.
    if (!m_calcLigado || !dtmDarvo)
        return;
    ds::Query &linhas = *dtmDarvo->tblProdutosEstoques;
    // Restores the handler and the auto-calc setting saved in FormCreate, so the location rows
    // behave as they did before this form opened.
    linhas.onCalcFields = m_calcAntes;
    linhas.setAutoCalcFields(m_autoCalcAntes);
    m_calcLigado = false;
}

void TcadProdutos::layoutCadastro()
{
    ds::Query *classes = dtmDarvo->tblClasses;
    // The "Cadastro" page, bound to dtsDB except for the photo widgets. The class look-up is
    // editable, so text not in its list reaches edtClasseNotInList.
    build(TabSheet1, dtsDB, {
        row({
            column({
                row({lookup("edtClasse", QStringLiteral("Classe"), "ID_CLASSE", classes, "ID_CLASSE", "TX_DESCRICAO")
                         .asEditable().into(edtClasse),
                     button("btnClasse", QStringLiteral("...")).into(btnClasse)}),
                row({lookup("edtFabricanteProduto", QStringLiteral("Fabricante"), "ID_FABRICANTE", dtmDarvo->tblFabricantes,
                            "ID_FABRICANTE", "TX_NOME").into(edtFabricanteProduto),
                     button("btnFabricante", QStringLiteral("...")).into(btnFabricante)}),
                row({lookup("edtGrupo", QStringLiteral("Grupo"), "ID_GRUPO", dtmDarvo->tblGrupos, "ID_GRUPO", "TX_DESCRICAO")
                         .into(edtGrupo),
                     button("SpeedButton2", QStringLiteral("...")).into(SpeedButton2)}),
                lookup("edtTipo", QStringLiteral("Tipo de Produto"), "ID_TIPO", dtmDarvo->tblTipos, "ID_TIPO", "TX_DESCRICAO")
                    .into(edtTipo),
                row({edit("edtCodigoEan", QStringLiteral("Código EAN"), "CD_EAN").into(edtCodigoEan),
                     edit("edtCodigoEstoque", QStringLiteral("Código do Produto no Estoque"), "CD_PRODUTO").into(edtCodigoEstoque)}),
                edit("edtCodigoFabricante", QStringLiteral("Código do Produto no Fabricante"), "CD_PRODUTO_FABRICANTE")
                    .into(edtCodigoFabricante),
                row({edit("edtPesoBruto", QStringLiteral("Peso Bruto"), "NR_PESO_BRUTO"),
                     edit("edtPesoLiquido", QStringLiteral("Peso Líquido"), "NR_PESO_LIQUIDO")}),
                edit("edtLocalizacao", QStringLiteral("Localização no Estoque"), "TX_LOCALIZACAO"),
                row({edit("edtLargura", QStringLiteral("Largura"), "NR_LARGURA"),
                     edit("edtAltura", QStringLiteral("Altura / Bitola"), "NR_ALTURA"),
                     edit("edtComprimento", QStringLiteral("Comprimento"), "NR_COMPRIMENTO")}),
                row({edit("edtCustoCadastro", QStringLiteral("Valor de Custo"), "VL_CUSTO").into(edtCustoCadastro),
                     edit("edtVendaCadastro", QStringLiteral("Valor de Venda"), "VL_VENDA_A").into(edtVendaCadastro),
                     edit("edtMargemCadastro", QStringLiteral("Margem"), "PR_MARGEM_A").into(edtMargemCadastro),
                     edit("edtUnidadeCadastro", QStringLiteral("Un. de Estoque"), "TX_UNIDADE_ESTOQUE").into(edtUnidadeCadastro)}),
                row({lookup("edtConsignatario", QStringLiteral("Consignatário"), "ID_CONSIGNATARIO",
                            dtmBresmoltra->tblFornecedores, "ID_FORNECEDOR", "TX_NOME").into(edtConsignatario),
                     check("chkConsignado", QStringLiteral("Produto Consignado"), "TP_CONSIGNADO", QStringLiteral("P"),
                           QStringLiteral("A")).into(chkConsignado)}),
                group("grpUtilizacao", QStringLiteral(" Utilização "), {
                    row({check("chkVendas", QStringLiteral("Vendas"), "TP_VENDAS").into(chkVendas),
                         check("chkCompras", QStringLiteral("Compras"), "TP_COMPRAS").into(chkCompras),
                         check("chkFabricacao", QStringLiteral("Fabricação"), "TP_FABRICACAO").into(chkFabricacao)}),
                }),
            }),
            group("grpFoto", QStringLiteral(" Produto (220 x 220 pixels)"), {
                image("imgFoto", "TX_IMAGEM").source(dtmDarvo->dtsProdutosFotos).into(imgFoto),
                edit("edtFoto", QString(), "TX_IMAGEM").source(dtmDarvo->dtsProdutosFotos).asReadOnly().into(edtFoto),
                row({button("btnInserirCamera", QStringLiteral("Inserir da Câmera")).into(btnInserirCamera),
                     button("RxSpeedButton1", QStringLiteral("Inserir Imagem")).into(RxSpeedButton1),
                     button("RxSpeedButton2", QStringLiteral("Limpar")).into(RxSpeedButton2),
                     button("RxSpeedButton5", QStringLiteral("Galeria")).into(RxSpeedButton5)}),
            }),
        }),
        stretch(),
    });
    // The photo box is fixed at the 220 x 220 the group caption names.
    imgFoto->setFixedSize(220, 220);
    // The camera button is built but hidden.
    btnInserirCamera->hide();
}

void TcadProdutos::layoutInformacoes()
{
    // A factory for custom(): it builds the read-only help box as a child of the parent the page
    // supplies.
    const auto legislacao = [](QWidget *parent) {
        auto *texto = new QPlainTextEdit(kLegislacao, parent);
        texto->setReadOnly(true);
        return texto;
    };
    // Appends "Informações" after "Cadastro", with sub-pages for description, tax data,
    // legislation, components, formats and site. The components and formats pages take their own
    // data sources.
    addPages(pcClientes, dtsDB, {
        page("tabInformacoes", QStringLiteral("Informações"), {
            pages("pcInformacoes", {
                page("tabDescricao", QStringLiteral("Descrição"), {
                    edit("edtDescricaoReduzida", QStringLiteral("Descrição Reduzida  (30 caracteres)"), "TX_DESCRICAO_REDUZIDA")
                        .into(edtDescricaoReduzida),
                    memo("edtDescricaoCompleta", QStringLiteral("Descrição Completa"), "TL_DESCRICAO_COMPLETA"),
                    edit("edtConteudo", QStringLiteral("Conteúdo"), "TX_CONTEUDO"),
                    lookup("edtContaDespesa", QStringLiteral("Conta de Despesa"), "ID_CONTA_DESPESA",
                           dtmBresmoltra->tblContasDespesas, "ID_PLANOCONTA", "TX_TITULO_DESPESA"),
                    check("chkSerie", QStringLiteral("Produto com Número de Série"), "TP_SERIE"),
                    row({check("chkGarantia", QStringLiteral("Produto com Garantia de"), "TP_GARANTIA"),
                         edit("edtGarantia", QString(), "NR_GARANTIA").withWidth(6), label("lblDias", QStringLiteral("dias")),
                         stretch()}),
                    check("edtComponentes", QStringLiteral("Produto Formado por Componentes"), "TP_COMPONENTES")
                        .into(edtComponentes),
                    edit("edtNormaTecnica", QStringLiteral("Norma Técnica"), "TX_NORMA_TECNICA"),
                    check("chkLote", QStringLiteral("Produto com Lote"), "TP_LOTE").into(chkLote),
                    check("chkBalanca", QStringLiteral("Produto Calculado na Balança"), "TP_BALANCA"),
                    edit("edtAtalho", QStringLiteral("Tecla de Atalho"), "CD_ATALHO"),
                    edit("edtDescricaoIngles", QStringLiteral("Descrição em Inglês"), "TX_DESCRICAO_INGLES"),
                    edit("edtDescricaoEspanhol", QStringLiteral("Descrição em Espanhol"), "TX_DESCRICAO_ESPANHOL"),
                }).into(tabDescricao),
                page("tabTributarias", QStringLiteral("Tributárias"), {
                    edit("edtClassificacaoFiscal", QStringLiteral("(NCM/SH) - Classificação Fiscal "), "CD_CLASSIFICACAO_FISCAL"),
                    edit("edtClassificacaoExportacao", QStringLiteral("(NCM/SH) - Class Fiscal Exportação"),
                         "CD_CLASSIFICACAO_EXPORTACAO"),
                    edit("edtSituacaoTributaria", QStringLiteral("(CST) Sit.Tributária"), "CD_SITUACAO_TRIBUTARIA"),
                    edit("edtMinisterioSaude", QStringLiteral("Registro Ministério da Saúde"), "CD_MINISTERIO_SAUDE"),
                    edit("edtIpiVenda", QStringLiteral("IPI"), "PR_IPI_VENDA"),
                    check("chkIcmsVenda", QStringLiteral("Produto com incidência de ICMS na venda"), "TP_ICMS_VENDA"),
                    edit("edtCsosn", QStringLiteral("CSOSN"), "CD_CSOSN"),
                    lookup("edtAliquota", QStringLiteral("Alíquota ICMS"), "ID_ALIQUOTA", dtmDarvo->tblAliquotas,
                           "ID_ALIQUOTA", "TX_DESCRICAO"),
                    edit("edtIcmsVendaTributarias", QStringLiteral("ICMS"), "PR_ICMS_VENDA"),
                }).into(tabTributarias),
                page("tabLegislacao", QStringLiteral("Legislação"), {
                    custom("memInstrucoes", QStringLiteral("Instruções Tributárias"), legislacao),
                }).into(tabLegislacao),
                page("tabComponentes", QStringLiteral("Componentes"), {
                    grid("grdComponentes", {coluna("NR_ITEM", QStringLiteral("Nº Ítem"), 6),
                                            coluna("CD_PRODUTO", QStringLiteral("Código"), 14),
                                            coluna("TX_PRODUTO", QStringLiteral("Descrição Produto"), 40),
                                            coluna("TX_UNIDADE", QStringLiteral("Unid."), 6),
                                            coluna("NR_QUANTIDADE", QStringLiteral("Quantidade"), 10)})
                        .into(grdComponentes),
                    row({lookup("edtComponentesCodigo", QStringLiteral("Código"), "ID_COMPONENTE", dtmDarvo->tblListagemProdutos,
                                "ID_PRODUTO", "CD_PRODUTO").into(edtComponentesCodigo),
                         lookup("edtComponentesDescricao", QStringLiteral("Descrição"), "ID_COMPONENTE",
                                dtmDarvo->tblListagemProdutos, "ID_PRODUTO", "TX_DESCRICAO").into(edtComponentesDescricao),
                         combo("edtComponentesUnidade", QStringLiteral("Unidade"), "TX_UNIDADE",
                               {QStringLiteral("UN\tUN"), QStringLiteral("PC\tPC")}).asEditable().into(edtComponentesUnidade),
                         edit("edtComponentesQuantidade", QStringLiteral("Quantidade"), "NR_QUANTIDADE")
                             .into(edtComponentesQuantidade)}),
                    navigator("navComponentes", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navComponentes),
                }).source(dtmDarvo->dtsProdutosComponentes).into(tabComponentes),
                page("tabFormatos", QStringLiteral("Formatos"), {
                    grid("grdFormatos", {coluna("NR_QUANTIDADE", QStringLiteral("Quantidade"), 10),
                                         coluna("NR_LARGURA", QStringLiteral("Largura"), 10),
                                         coluna("NR_COMPRIMENTO", QStringLiteral("Comprimento"), 10)})
                        .into(grdFormatos),
                    row({navigator("navFormatos", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navFormatos),
                         label("lblCortePapel", QStringLiteral(" Corte do Papel ")),
                         button("Button1", QStringLiteral("Copiar Formatos")).into(Button1)}),
                }).source(dtmDarvo->dtsProdutosFormatos).into(tabFormatos),
                page("tabSite", QStringLiteral("Site"), {
                    check("chkSite", QStringLiteral("Publicar Produto"), "TP_SITE"),
                    check("chkVitrine", QStringLiteral("Vitrine"), "TP_VITRINE"),
                }).into(tabSite),
            }).into(pcInformacoes),
        }).into(tabInformacoes),
    });
    // The short description and the English and Spanish descriptions are capped at 29 characters.
    // The last two have no pointer field and are found by object name, with the null check
    // covering a name not found.
    edtDescricaoReduzida->setMaxLength(29);
    for (const char *nome : {"edtDescricaoIngles", "edtDescricaoEspanhol"})
        if (auto *e = tabDescricao->findChild<ui::DbEdit *>(QLatin1String(nome)))
            e->setMaxLength(29);
    navComponentes->nameButton(Nav::Delete, QStringLiteral("wwNavButton20"));
    // The components grid only shows rows; a row is edited through the code, description, unit and
    // quantity boxes below it.
    grdComponentes->setReadOnly(true);
}

void TcadProdutos::layoutPrecos()
{
    // A heading row, then one row per table. Each row has a caption held in txtTabela[n], a margin
    // edit bound to PR_MARGEM_x and a value edit bound to VL_VENDA_x; for n = 0 these are
    // PR_MARGEM_A and VL_VENDA_A.
    QList<Item> linhas{row({label("lblTabela", QString()).withWidth(14), label("lblMargem", QStringLiteral("Margem(%)")),
                            label("lblValor", QStringLiteral("Valor de Venda"))})};
    for (int n = 0; n < 6; ++n) {
        const QString t = QString(QLatin1Char(kTabelas[n]));
        linhas << row({label(QStringLiteral("txtTabela") + t, QStringLiteral("Tabela ") + t).withWidth(14).into(txtTabela[n]),
                       edit(QStringLiteral("edtPercentual") + t, QString(), QStringLiteral("PR_MARGEM_") + t).into(edtPercentual[n]),
                       edit(QStringLiteral("edtValor") + t, QString(), QStringLiteral("VL_VENDA_") + t).into(edtValor[n])});
    }
    // The variable price grid: minimum and maximum, then a margin and a value column per table, 14
    // columns in all.
    QList<ui::GridColumn> variaveis{coluna("NR_MINIMO", QStringLiteral("Mínima"), 8), coluna("NR_MAXIMO", QStringLiteral("Máxima"), 8)};
    for (int n = 0; n < 6; ++n) {
        const QString t = QString(QLatin1Char(kTabelas[n]));
        variaveis << ui::GridColumn{QStringLiteral("PR_MARGEM_") + t, QStringLiteral("Margem ") + t, 8}
                  << ui::GridColumn{QStringLiteral("VL_VENDA_") + t, QStringLiteral("Valor ") + t, 10};
    }
    // Appends "Preços". "Fixo" is bound to the product through dtsDB; "Variável" and "Aplicações"
    // use their own detail sources; "Histórico" shows the cost history read-only where marked.
    addPages(pcClientes, dtsDB, {
        page("tabPrecos", QStringLiteral("Preços"), {
            pages("pcPrecos", {
                page("tabFixo", QStringLiteral("Fixo"), {
                    row({
                        column({
                            group("grpPromocao", QStringLiteral(" Venda Promocional "), {
                                edit("edtPromocao", QStringLiteral("Valor com Desconto"), "VL_PROMOCAO"),
                                date("edtDataPromocao", QStringLiteral("Validade Desconto"), "DT_PROMOCAO"),
                                edit("edtComissao", QStringLiteral("Comissão"), "PR_COMISSAO"),
                            }),
                            group("grpFormacao", QStringLiteral(" Formação dos Preços de Venda "), linhas),
                        }),
                        column({
                            edit("DBEdit13", QStringLiteral("Valor Custo"), "VL_CUSTO").into(DBEdit13),
                            row({edit("edtDescontoCusto", QStringLiteral("Desconto"), "PR_DESCONTO_CUSTO"),
                                 edit("edtDescontoCustoValor", QString(), "VL_DESCONTO_CUSTO")}),
                            row({edit("edtFinanceiroCusto", QStringLiteral("Custo Financeiro"), "PR_FINANCEIRO_CUSTO"),
                                 edit("edtFinanceiroCustoValor", QString(), "VL_FINANCEIRO_CUSTO")}),
                            row({edit("edtIcmsCompra", QStringLiteral("ICMS Compra"), "PR_ICMS_COMPRA"),
                                 edit("edtIcmsCompraValor", QString(), "VL_ICMS_COMPRA").into(edtIcmsCompraValor)}),
                            check("chkCalculo", QStringLiteral("Automático"), "TP_CALCULO").into(chkCalculo),
                            group("grpCustoCompra", QStringLiteral(" Cálculo do Custo de Compra "), {
                                edit("edtValorCompra", QStringLiteral("Valor Compra"), "VL_COMPRA"),
                                edit("edtValorFrete", QStringLiteral("Valor Frete"), "VL_FRETE"),
                                edit("edtSubstituicao", QStringLiteral("Subst. Tributária"), "VL_SUBSTITUICAO_TRIBUTARIA"),
                                edit("edtDiferencaIcms", QStringLiteral("Diferença ICMS"), "VL_DIFERENCA_ICMS"),
                                edit("edtValorOutros", QStringLiteral("Valor Outros"), "VL_OUTROS"),
                                edit("edtValorIpi", QStringLiteral("Valor IPI"), "VL_IPI"),
                            }),
                            group("grpCustoFabricacao", QStringLiteral(" Cálculo do Custo de Fabricação"), {
                                edit("edtMateriaPrima", QStringLiteral("Valor Matéria-Prima"), "VL_FABRICACAO_PRODUTOS"),
                                edit("edtMaoDeObra", QStringLiteral("Valor Mão-de-Obra"), "VL_FABRICACAO_SERVICOS"),
                            }),
                            group("grpIcmsVenda", QStringLiteral("ICMS de Venda"), {
                                edit("edtIcmsVenda", QStringLiteral("Taxa (%)"), "PR_ICMS_VENDA"),
                                // Bound to no column.
                                combo("cmbTipoIcms", QStringLiteral("Tipo de ICMS"), QString(),
                                      {QStringLiteral("Tributado\tT"), QStringLiteral("Isento\tI"),
                                       QStringLiteral("Não Incidente\tN"), QStringLiteral("Substituição Tributária\tF")}),
                            }),
                        }),
                    }),
                    stretch(),
                }),
                page("tabVariavel", QStringLiteral("Variável"), {
                    grid("grdPrecos", variaveis).into(grdPrecos),
                    navigator("navPrecos", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navPrecos),
                }).source(dtmDarvo->dtsProdutosPrecos),
                page("tabAplicacoes", QStringLiteral("Aplicações"), {
                    grid("grdAplicacoes", {coluna("TX_DESCRICAO", QStringLiteral("Descrição"), 40),
                                           coluna("PR_CALCULO", QStringLiteral("Percentual"), 10)}).into(grdAplicacoes),
                    navigator("navAplicacoes", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navAplicacoes),
                }).source(dtmDarvo->dtsProdutosAplicacoes),
                page("tabHistorico", QStringLiteral("Histórico"), {
                    group("grpHistoricoCusto", QStringLiteral(" Valor de Custo "), {
                        row({edit("edtHistCusto", QStringLiteral("Valor de Custo"), "VL_CUSTO").asReadOnly(),
                             date("edtDataCompra", QStringLiteral("Registrado Em"), "DT_COMPRA")}),
                        row({edit("edtIpiCompra", QStringLiteral("IPI (%)"), "PR_IPI_COMPRA"),
                             edit("edtIcmsCompraHist", QStringLiteral("ICMS (%)"), "PR_ICMS_COMPRA")}),
                        row({edit("edtMenorCusto", QStringLiteral("Menor Custo"), "VL_MENOR_CUSTO"),
                             date("edtDataMenorCusto", QString(), "DT_MENOR_CUSTO")}),
                        row({edit("edtMaiorCusto", QStringLiteral("Maior Custo"), "VL_MAIOR_CUSTO"),
                             date("edtDataMaiorCusto", QString(), "DT_MAIOR_CUSTO")}),
                    }),
                    group("grpPerda", QStringLiteral(" Perda "), {
                        edit("edtPerdaLargura", QStringLiteral("Perda Largura (cm)"), "NR_PERDA_LARGURA"),
                        edit("edtPerdaComprimento", QStringLiteral("Perda Comprimento (%)"), "PR_PERDA_COMPRIMENTO"),
                    }),
                    stretch(),
                }),
            }).into(pcPrecos),
        }).into(tabPrecos),
    });
    navPrecos->nameButton(Nav::Delete, QStringLiteral("wwNavButton2Precos"));
    navAplicacoes->nameButton(Nav::Delete, QStringLiteral("wwNavButton2Aplicacoes"));
}

void TcadProdutos::layoutOutras()
{
    // The location grid columns. Current, ordered and reserved quantities are filled per row by
    // calcularEstoques while the form is open.
    const auto estoques = [] {
        return QList<ui::GridColumn>{coluna("TX_ESTOQUE", QStringLiteral("Estoque"), 24),
                                 coluna("TX_ENDERECAMENTO", QStringLiteral("Endereçamento"), 14),
                                 coluna("NR_ESTOQUE_ATUAL", QStringLiteral("Qtd.Atual"), 9),
                                 coluna("NR_ESTOQUE_MAXIMO", QStringLiteral("Qtd.Máxima"), 9),
                                 coluna("NR_ESTOQUE_PEDIDO", QStringLiteral("Qtd.Pedido"), 9),
                                 coluna("NR_ESTOQUE_MINIMO", QStringLiteral("Qtd.Mínima"), 9),
                                 coluna("NR_ESTOQUE_COMPRADO", QStringLiteral("Qtd.Comprada"), 9),
                                 coluna("NR_ESTOQUE_RESERVADO", QStringLiteral("Qtd.Reservada"), 9),
                                 coluna("TP_REGULADOR", QStringLiteral("Regul."), 5)};
    };
    // The lots grid's print column maps its checked state to S and its unchecked state to N.
    ui::GridColumn imprimir = coluna("TP_IMPRIMIR", QStringLiteral("Impr"), 4);
    imprimir.checkedValue = QStringLiteral("S");
    imprimir.uncheckedValue = QStringLiteral("N");
    // The two conversion operations, X and /, offered by both the purchase and the manufacturing
    // factor combos.
    const QStringList fatores{QStringLiteral("X\tX"), QStringLiteral("/\t/")};
    // Appends the manufacturing, lots, stock, purchases and sizes pages after "Preços". The lots,
    // stock and purchases parts use their own detail sources.
    addPages(pcClientes, dtsDB, {
        paginaFabricacao(),
        page("tabLotes", QStringLiteral("&Lotes"), {
            grid("grdLotes", {coluna("CD_LOTE", QStringLiteral("Lote"), 10),
                              coluna("DT_FABRICACAO", QStringLiteral("Data Fabricação"), 10),
                              coluna("DT_ENTRADA", QStringLiteral("Data Entrada"), 10),
                              coluna("TX_VALIDADE", QStringLiteral("Validade"), 12),
                              coluna("NR_TOTAL_FABRICADO", QStringLiteral("Quantidade Lote"), 10), imprimir})
                .source(dtmDarvo->dtsProdutosLotes).into(grdLotes),
            row({navigator("navLotes", {Nav::Post, Nav::Cancel}).source(dtmDarvo->dtsProdutosLotes).into(navLotes),
                 edit("edtPrazoValidade", QStringLiteral("Prazo de Validade"), "NR_VALIDADE"),
                 combo("cmbPeriodoValidade", QStringLiteral("Período de Validade"), "TP_VALIDADE",
                       {QStringLiteral("Dias\tD"), QStringLiteral("Meses\tM"), QStringLiteral("Anos\tA"),
                        QStringLiteral("Indeterminado\tI")}),
                 button("Button7", QStringLiteral("Etiquetas")).into(Button7),
                 button("Button8", QStringLiteral("Números de Série")).into(Button8)}),
        }).into(tabLotes),
        page("tabEstoque", QStringLiteral("&Estoque"), {
            grid("wwDBGTiposOcupacoes", estoques()).source(dtmDarvo->dtsProdutosEstoques).into(wwDBGTiposOcupacoes),
            row({lookup("edtEstoque", QStringLiteral("Estoque"), "ID_ESTOQUE", dtmDarvo->tblEstoques, "ID_ESTOQUE",
                        "TX_DESCRICAO").source(dtmDarvo->dtsProdutosEstoques).into(edtEstoque),
                 navigator("navEstoques", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel})
                     .source(dtmDarvo->dtsProdutosEstoques).into(navEstoques),
                 button("SpeedButton29", QStringLiteral("Atualizar Estoques")).into(SpeedButton29),
                 button("btnApagarEstoque", QStringLiteral("Apagar Estoque")).into(btnApagarEstoque)}),
            row({
                group("grpEstoque", QStringLiteral(" Estoque "), {
                    edit("edtUnidadeVenda", QStringLiteral("Unidade"), "TX_UNIDADE_ESTOQUE").into(edtUnidadeVenda),
                    edit("edtDecimais", QStringLiteral("Decimais"), "NR_DECIMAIS").withWidth(3),
                }),
                group("grpEmbalagem", QStringLiteral(" Estoque de Embalagem "), {
                    edit("edtUnidadeEmbalagem", QStringLiteral("Unidade"), "TX_UNIDADE_EMBALAGEM"),
                    edit("edtQuantidadeEmbalagem", QStringLiteral("Quantidade"), "NR_QUANTIDADE_EMBALAGEM"),
                }),
                group("grpFatorCompra", QStringLiteral(" Fator de Conversão de Compra "), {
                    edit("edtUnidadeCompra", QStringLiteral("Unidade"), "TX_UNIDADE_COMPRA"),
                    edit("edtFatorCompra", QStringLiteral("Fator"), "NR_FATOR_COMPRA"),
                    combo("cmbTipoFatorCompra", QStringLiteral("Operação"), "TP_FATOR_COMPRA", fatores),
                }),
                group("grpFatorFabricacao", QStringLiteral(" Fator de Conversão de Fabricação "), {
                    edit("edtUnidadeFabricacao", QStringLiteral("Unidade"), "TX_UNIDADE_FABRICACAO"),
                    edit("edtFatorFabricacao", QStringLiteral("Fator"), "NR_FATOR_FABRICACAO"),
                    combo("cmbTipoFatorFabricacao", QStringLiteral("Operação"), "TP_FATOR_FABRICACAO", fatores),
                }),
            }),
            check("chkEstoqueEspecifico", QStringLiteral("Produto Específico por Estoque"), "TP_ESTOQUE"),
        }).into(tabEstoque),
        page("tabCompras", QStringLiteral("&Compras"), {
            grid("grdFornecedores", {coluna("DT_COMPRA", QStringLiteral("Dt.Ult.Compra"), 10),
                                     coluna("VL_COMPRA", QStringLiteral("Vlr.Ult.Compra"), 10),
                                     coluna("TX_FORNECEDOR", QStringLiteral("Nome do Fornecedor"), 36),
                                     coluna("TX_TELEFONE", QStringLiteral("Telefone"), 14),
                                     coluna("CD_PRODUTO_FORNECEDOR", QStringLiteral("Código do Produto"), 14)})
                .into(grdFornecedores),
            row({lookup("lupFornecedor", QStringLiteral("Fornecedor"), "ID_FORNECEDOR", dtmBresmoltra->tblFornecedores,
                        "ID_FORNECEDOR", "TX_NOME").into(lupFornecedor),
                 navigator("navFornecedores", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navFornecedores)}),
        }).source(dtmDarvo->dtsProdutosFornecedores).into(tabCompras),
        page("tabTamanhos", QStringLiteral("Tamanhos"), {}).into(tabTamanhos),
    });
    // The packaging group and the location delete button are built but kept hidden.
    tabEstoque->findChild<QGroupBox *>(QStringLiteral("grpEmbalagem"))->hide();
    btnApagarEstoque->hide();
    // The sale ICMS is kept on "Preços"; the rate list and its copy here stay out of sight.
    auto *tributarias = qobject_cast<QFormLayout *>(tabTributarias->layout());
    // setRowVisible hides each field together with its label in the tax page's form layout.
    for (const char *nome : {"edtAliquota", "edtIcmsVendaTributarias"})
        tributarias->setRowVisible(tabTributarias->findChild<QWidget *>(QLatin1String(nome)), false);
    navFornecedores->nameButton(Nav::Delete, QStringLiteral("wwNavButton2"));
}

void TcadProdutos::layoutProcura()
{
    // Appends "Selecionar": a read-only copy of the product list and two supplier and maker
    // look-ups with no field to write, used as filters by the two buttons.
    addPages(pcClientes, dtsDB, {
        page("tabSelecionar", QStringLiteral("Selecionar"), {
            grid("wwDBGrid1", colunasProdutos()).asReadOnly().into(wwDBGrid1),
            row({lookup("edtFornecedor", QStringLiteral("Fornecedor"), QString(), dtmBresmoltra->tblFornecedores,
                        "ID_FORNECEDOR", "TX_NOME").source(nullptr).into(edtFornecedor),
                 lookup("edtFabricante", QStringLiteral("Fabricante"), QString(), dtmDarvo->tblFabricantes, "ID_FABRICANTE",
                        "TX_NOME").source(nullptr).into(edtFabricante),
                 button("Button5", QStringLiteral("Selecionar")).into(Button5),
                 button("Button4", QStringLiteral("Todos")).into(Button4)}),
        }).into(tabSelecionar),
    });
    // The unbound look-ups choose only.
    edtFornecedor->setDataSource(nullptr);
    edtFabricante->setDataSource(nullptr);

    // " Procurar por: " and the buttons, below the search grid of the base.
    auto *procurar = new QGroupBox(QStringLiteral(" Procurar por: "), TabSheet2);
    procurar->setObjectName(QStringLiteral("grpProcurar"));
    auto *grade = new QGridLayout(procurar);
    rdgProcurar = new QButtonGroup(this);
    rdgProcurar->setObjectName(QStringLiteral("rdgProcurar"));
    const QStringList opcoes{QStringLiteral("Descrição"), QStringLiteral("Código no Estoque"), QStringLiteral("Código EAN"),
                             QStringLiteral("Código no Fabricante"), QStringLiteral("Código no Fornecedor")};
    // Button ids equal the index in opcoes. i % 3 gives the row and i / 3 the column, so the first
    // three fill column 0 and "Código no Fabricante" and "Código no Fornecedor" sit in rows 0 and
    // 1 of column 1.
    for (int i = 0; i < opcoes.size(); ++i) {
        auto *r = new QRadioButton(opcoes[i], procurar);
        rdgProcurar->addButton(r, i);
        grade->addWidget(r, i % 3, i / 3);
    }
    // "Descrição" is the starting search order.
    rdgProcurar->button(0)->setChecked(true);
    connect(rdgProcurar, &QButtonGroup::idClicked, this, [this] { frame::guarded([this] { rdgProcurarClick(); }); });
    Button2 = new QPushButton(QStringLiteral("Selecionar"), TabSheet2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Todos"), TabSheet2);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto *linha = new QHBoxLayout;
    linha->addWidget(procurar, 1);
    linha->addWidget(Button2);
    linha->addWidget(Button3);
    static_cast<QBoxLayout *>(TabSheet2->layout())->addLayout(linha);
}

// Every handler runs guarded: a refusal ends it silently, an error is shown.
void TcadProdutos::ligarHandlers()
{
    // Clicks and menu actions run under frame::guarded. The focus hooks built by saida and entrada
    // call their handler directly, without that wrapper.
    const auto clique = [this](QAbstractButton *b, void (TcadProdutos::*h)()) {
        connect(b, &QAbstractButton::clicked, this, [this, h] { frame::guarded([&] { (this->*h)(); }); });
    };
    const auto acao = [this](QAction *a, void (TcadProdutos::*h)()) {
        connect(a, &QAction::triggered, this, [this, h] { frame::guarded([&] { (this->*h)(); }); });
    };
    const auto saida = [this](QWidget *w, void (TcadProdutos::*h)()) { ui::focusHooks(w).onExit = [this, h] { (this->*h)(); }; };
    const auto entrada = [this](QWidget *w, void (TcadProdutos::*h)()) { ui::focusHooks(w).onEnter = [this, h] { (this->*h)(); }; };

    saida(edtDescricao, &TcadProdutos::edtDescricaoExit);
    saida(edtCodigoEan, &TcadProdutos::edtCodigoEanExit);
    saida(edtCodigoFabricante, &TcadProdutos::edtCodigoFabricanteExit);
    saida(edtCodigoEstoque, &TcadProdutos::edtCodigoEstoqueExit);
    // All six margin edits share edtPercentualAExit and all six value edits share edtValorAExit;
    // the "Valor de Venda" edit on "Cadastro", bound to VL_VENDA_A, uses the latter too.
    for (int n = 0; n < 6; ++n) {
        saida(edtPercentual[n], &TcadProdutos::edtPercentualAExit);
        saida(edtValor[n], &TcadProdutos::edtValorAExit);
    }
    saida(edtVendaCadastro, &TcadProdutos::edtValorAExit);
    // The cost edit and the purchase ICMS value edit run the same exit handler.
    saida(DBEdit13, &TcadProdutos::DBEdit13Exit);
    saida(edtIcmsCompraValor, &TcadProdutos::DBEdit13Exit);

    clique(btnClasse, &TcadProdutos::btnClasseClick);
    clique(btnFabricante, &TcadProdutos::btnFabricanteClick);
    clique(SpeedButton2, &TcadProdutos::SpeedButton2Click);
    entrada(edtGrupo, &TcadProdutos::edtGrupoEnter);
    // Text typed into the class look-up that matches no class goes to edtClasseNotInList, and its
    // result is returned to the look-up.
    edtClasse->onNotInList = [this](const QString &texto) { return edtClasseNotInList(texto); };
    clique(chkConsignado, &TcadProdutos::chkConsignadoClick);
    clique(edtComponentes, &TcadProdutos::edtComponentesClick);

    // Entering any detail grid runs detalheEnter.
    for (QWidget *grade : {static_cast<QWidget *>(wwDBGTiposOcupacoes), static_cast<QWidget *>(grdLotes),
                           static_cast<QWidget *>(grdFornecedores), static_cast<QWidget *>(grdPrecos),
                           static_cast<QWidget *>(grdAplicacoes), static_cast<QWidget *>(grdComponentes)})
        entrada(grade, &TcadProdutos::detalheEnter);
    // The component row is edited through the boxes below its grid: entering them counts as
    // entering the grid.
    for (QWidget *box : {static_cast<QWidget *>(edtEstoque), static_cast<QWidget *>(lupFornecedor)})
        entrada(box, &TcadProdutos::detalheEnter);
    // Leaving the location grid and the lots grid has its own handler; the supplier, variable
    // price and application grids share grdFornecedoresExit.
    saida(wwDBGTiposOcupacoes, &TcadProdutos::wwDBGTiposOcupacoesExit);
    saida(grdLotes, &TcadProdutos::grdLotesExit);
    for (QWidget *grade : {static_cast<QWidget *>(grdFornecedores), static_cast<QWidget *>(grdPrecos),
                           static_cast<QWidget *>(grdAplicacoes)})
        saida(grade, &TcadProdutos::grdFornecedoresExit);

    // For these three navigators, Delete goes to wwNavButton2Click and Insert to detalheEnter. The
    // other buttons run no extra code here.
    for (Nav *nav : {navFornecedores, navPrecos, navAplicacoes})
        nav->onClick = [this](Nav::Button b) {
            if (b == Nav::Delete)
                wwNavButton2Click();
            else if (b == Nav::Insert)
                detalheEnter();
        };
    // The components navigator deletes through wwNavButton20Click and treats Insert like entering
    // a detail grid.
    navComponentes->onClick = [this](Nav::Button b) {
        if (b == Nav::Delete)
            wwNavButton20Click();
        else if (b == Nav::Insert)
            detalheEnter();
    };
    // Locations and formats only hook Insert; their Delete gets no extra handler here.
    for (Nav *nav : {navEstoques, navFormatos})
        nav->onClick = [this](Nav::Button b) {
            if (b == Nav::Insert)
                detalheEnter();
        };

    // Code and description pick the same component field; entering each has its own handler, while
    // leaving either runs edtComponentesCodigoExit.
    entrada(edtComponentesCodigo, &TcadProdutos::edtComponentesCodigoEnter);
    entrada(edtComponentesDescricao, &TcadProdutos::edtComponentesDescricaoEnter);
    saida(edtComponentesCodigo, &TcadProdutos::edtComponentesCodigoExit);
    saida(edtComponentesDescricao, &TcadProdutos::edtComponentesCodigoExit);
    saida(edtComponentesQuantidade, &TcadProdutos::edtComponentesQuantidadeExit);

    clique(Button1, &TcadProdutos::Button1Click);
    clique(SpeedButton29, &TcadProdutos::SpeedButton29Click);
    clique(RxSpeedButton1, &TcadProdutos::RxSpeedButton1Click);
    clique(RxSpeedButton2, &TcadProdutos::RxSpeedButton2Click);
    clique(RxSpeedButton5, &TcadProdutos::RxSpeedButton5Click);
    acao(mnuPrecoCompra, &TcadProdutos::mnuPrecoCompraClick);
    acao(GerarGrade1, &TcadProdutos::GerarGrade1Click);
    acao(AesemLote1, &TcadProdutos::AesemLote1Click);
    clique(Button7, &TcadProdutos::Button7Click);
    clique(Button8, &TcadProdutos::Button8Click);

    clique(Button2, &TcadProdutos::Button2Click);
    clique(Button3, &TcadProdutos::Button3Click);
    clique(Button4, &TcadProdutos::Button4Click);
    clique(Button5, &TcadProdutos::Button5Click);
    // A double click on the base's search grid or on the "Selecionar" grid runs the same handler.
    for (ui::DbGrid *g : {grdProcurar, wwDBGrid1})
        connect(g, &QAbstractItemView::doubleClicked, this, [this] { frame::guarded([this] { grdProcurarDblClick(); }); });
    acao(mnuSelecionarAtivos, &TcadProdutos::mnuSelecionarAtivosClick);
    acao(mnuSelecionarInativos, &TcadProdutos::mnuSelecionarInativosClick);
    acao(Queusemesteprodutonacomposio1, &TcadProdutos::Queusemesteprodutonacomposio1Click);
    acao(AtualizarPreosdeFabricao2, &TcadProdutos::AtualizarPreosdeFabricao2Click);
    ligarFabricacao();
}

// ---------------------------------------------------------------- form life

void TcadProdutos::FormCreate()
{
    // The inherited FormCreate runs first, then every table the pages and look-ups read is opened,
    // before the location rows are hooked.
    TmstCadastro::FormCreate();
    inventory::abrir({dtmSistema->tblEmpresa, dtmSistema->tblRelatorios, dtmSistema->tblUsuarios,
                      dtmBresmoltra->tblConfiguracao, dtmBresmoltra->tblPlanoContas, dtmBresmoltra->tblContasDespesas,
                      dtmBresmoltra->tblFornecedores, dtmBresmoltra->tblFornecedoresContatos,
                      dtmBresmoltra->tblFornecedoresPagamentos, dtmDarvo->tblTipos, dtmDarvo->tblProdutos,
                      dtmDarvo->tblProdutosFotos, dtmDarvo->tblProdutosEstoques, dtmDarvo->tblProdutosLotes,
                      dtmDarvo->tblProdutosSeries, dtmDarvo->tblProdutosComponentes, dtmDarvo->tblProdutosFornecedores,
                      dtmDarvo->tblProdutosFormatos, dtmDarvo->tblProdutosPrecos, dtmDarvo->tblProdutosAplicacoes,
                      dtmDarvo->tblListagemProdutos, dtmDarvo->tblFabricantes, dtmDarvo->tblClasses,
                      dtmDarvo->tblClassesGrupos, dtmDarvo->tblGrupos, dtmDarvo->tblEstoques, dtmDarvo->tblAliquotas,
                      dtmDarvo->tblConfiguracao, dtmGrelmon->tblOperacoes, dtmGrelmon->tblMaquinas,
                      dtmGrelmon->tblProdutosComposicao, dtmGrelmon->tblProdutosProcessos});

    // The location rows show their balances while this form is open.
    ds::Query &linhas = *dtmDarvo->tblProdutosEstoques;
    // A query of its own, used by the balance functions, so filling the location rows does not
    // disturb other queries.
    m_saldos = std::make_unique<ds::Query>(dtmSistema->IBODatabase);
    // The previous handler and auto-calc setting are saved before being replaced; desligarSaldos
    // puts them back and calcularEstoques still calls the saved handler first.
    m_calcAntes = linhas.onCalcFields;
    m_autoCalcAntes = linhas.autoCalcFields();
    linhas.onCalcFields = [this](ds::Dataset &d) { calcularEstoques(d); };
    // Auto-calc is switched off while this form's handler is hooked; the saved value comes back
    // with desligarSaldos.
    linhas.setAutoCalcFields(false);
    // Set only after the swap is done, so desligarSaldos restores only what was really replaced.
    m_calcLigado = true;
    // Refreshed so rows already loaded get their balances from the new handler.
    linhas.refresh();

    ds::Query &configuracao = *dtmDarvo->tblConfiguracao;
    // A table caption becomes its configured name with a space on each side. Where the
    // configuration has no such field, the caption stays "Tabela A", "Tabela B" and so on.
    for (int n = 0; n < 6; ++n) {
        const QString nome = QStringLiteral("TX_TABELA_") + QLatin1Char(kTabelas[n]);
        if (configuracao.findField(nome))
            txtTabela[n]->setText(QLatin1Char(' ') + configuracao[nome].asString() + QLatin1Char(' '));
    }
    // The list comes in the order the chosen "Procurar por" says, whatever text selects its
    // products. It may have been open before the form: its pages follow the current product now.
    ordenarPelaProcura();
    // Called with no field so the pages match the current product at once, before any data change
    // comes in.
    dtsDBDataChange(nullptr);
}

void TcadProdutos::calcularEstoques(ds::Dataset &linha)
{
    // The saved handler runs first, so its calculated fields are still filled.
    if (m_calcAntes)
        m_calcAntes(linha);
    const int produto = linha[QStringLiteral("ID_PRODUTO")].asInteger();
    const int estoque = linha[QStringLiteral("ID_ESTOQUE")].asInteger();
    // A row with a zero product or location ID, or no balance query, keeps whatever the saved
    // handler gave it.
    if (!produto || !estoque || !m_saldos)
        return;
    // Today's balance for this product at this location; the reserved and ordered quantities below
    // come from the same query.
    linha[QStringLiteral("NR_ESTOQUE_ATUAL")].setAsFloat(
        saldos::saldoEstoque(*m_saldos, produto, estoque, os::Clock::today(), QString()));
    linha[QStringLiteral("NR_ESTOQUE_RESERVADO")].setAsFloat(saldos::quantidadeReservada(*m_saldos, produto, estoque));
    linha[QStringLiteral("NR_ESTOQUE_COMPRADO")].setAsFloat(saldos::quantidadeEncomendada(*m_saldos, produto, estoque));
}

void TcadProdutos::FormShow()
{
    // The base's return to the first page is not wanted: the form opens on "&Procurar".
    const bool automatica = dtmSistema->NumeracaoAutomatica(QStringLiteral("DWQ_PRODUTOS"));
    // With automatic numbering the stock code cannot be typed or focused, and it is painted with
    // the button background. Without it, the field is editable and auto-fill is off.
    edtCodigoEstoque->setReadOnly(automatica);
    edtCodigoEstoque->setFocusPolicy(automatica ? Qt::NoFocus : Qt::StrongFocus);
    edtCodigoEstoque->setBackgroundRole(automatica ? QPalette::Button : QPalette::Base);
    edtCodigoEstoque->setAutoFillBackground(automatica);
    // The formats page shows only when the module is "TANDREL".
    definirVisivel(tabFormatos, dtmSistema->Modulo == QLatin1String("TANDREL"));
    imgFoto->setFolder(dtmSistema->PastaProdutos);
}

void TcadProdutos::FormClose(TCloseAction &action)
{
    // The product last shown stays current once the filter is off: the movement forms take it
    // back into their bar-code box.
    ds::Query &p = *dtmDarvo->tblProdutos;
    // The current ID is read before the inherited close handler runs. A closed or empty list gives
    // an invalid QVariant and nothing is located afterwards.
    const QVariant atual = p.active() && !p.isEmpty() ? p[QStringLiteral("ID_PRODUTO")].value() : QVariant();
    TmstCadastro::FormClose(action);
    // The filter is lifted and the same product found again, so it stays current in the unfiltered
    // list.
    p.setFiltered(false);
    if (atual.isValid() && p.active())
        p.locate(QStringLiteral("ID_PRODUTO"), atual);
    // The location-row hook is put back at close; the destructor's call then finds nothing left to
    // restore.
    desligarSaldos();
}

void TcadProdutos::definirVisivel(QWidget *page, bool visivel)
{
    // A page may live in the outer tab widget or in either inner one; only the widget that holds
    // it changes its tab's visibility.
    for (QTabWidget *tabs : {pcClientes, pcInformacoes, pcPrecos}) {
        const int i = tabs->indexOf(page);
        if (i >= 0)
            tabs->setTabVisible(i, visivel);
    }
}

// Selects the page inside its inner tab widget if it has one, then selects the outer page holding
// that widget. mostrar(tabComponentes) sets pcInformacoes to tabComponentes and then pcClientes to
// tabInformacoes.
void TcadProdutos::mostrar(QWidget *page)
{
    for (QTabWidget *tabs : {pcInformacoes, pcPrecos})
        if (tabs->indexOf(page) >= 0) {
            tabs->setCurrentWidget(page);
            page = tabs == pcInformacoes ? tabInformacoes : tabPrecos;
        }
    pcClientes->setCurrentWidget(page);
}

void TcadProdutos::dtsDBDataChange(ds::Field *field)
{
    // The inherited handler runs first, then page visibility follows the current product.
    TmstCadastro::dtsDBDataChange(field);
    ds::Query &p = *dtmDarvo->tblProdutos;
    // The list may be open already while the pages are still being laid out.
    if (!p.active() || !tabTamanhos)
        return;
    // Only an exact "S" counts as set; empty, "N" or any other text hides the page.
    const auto sim = [&p](const char *campo) { return p[QString::fromLatin1(campo)].asString() == QLatin1String("S"); };
    definirVisivel(tabCompras, sim("TP_COMPRAS"));
    // Manufacturing also needs the DWQ.01.07.10 access right.
    definirVisivel(tabFabricacao, sim("TP_FABRICACAO") && dtmSistema->TemAcesso(QStringLiteral("DWQ.01.07.10")));
    definirVisivel(tabComponentes, sim("TP_COMPONENTES"));
    definirVisivel(tabLotes, sim("TP_LOTE"));
    // The sizes page shows only for products with an ID_TAMANHO.
    definirVisivel(tabTamanhos, !p[QStringLiteral("ID_TAMANHO")].isNull());
}

// ---------------------------------------------------------------- navigator

bool TcadProdutos::inserindo() const
{
    return dtsDB->state() == ds::DataSetState::Insert;
}

bool TcadProdutos::alterando() const
{
    // Counts an insert as a change as well as an edit.
    return dtsDB->state() == ds::DataSetState::Edit || inserindo();
}

void TcadProdutos::editando(bool sim)
{
    // Enables or disables the description group and every page that edits the product or its
    // detail rows.
    for (QWidget *w : {static_cast<QWidget *>(GroupBox1), TabSheet1, tabDescricao, tabComponentes, tabFormatos, tabPrecos,
                       tabFabricacao, tabLotes, tabEstoque, tabCompras})
        w->setEnabled(sim);
}

// After the inherited handler, the pages are enabled and a new product row is appended before the
// module defaults are written.
void TcadProdutos::btnNovoClick()
{
    TmstCadastro::btnNovoClick();
    editando(true);
    ds::Query &p = *dtmDarvo->tblProdutos;
    p.append();
    struct Uso {
        const char *modulo, *compras, *vendas, *fabricacao;
    };
    static const Uso usos[] = {{"DARVO", "S", "S", "N"}, {"GRELMON", "S", "N", "S"}, {"PRAVEST", "S", "S", "N"},
                               {"MULVO", "S", "N", "N"}};
    // Fills the three use flags by module: under GRELMON a new product is bought and manufactured
    // but not sold. Under a module not in the table the flags keep what the new row already had.
    for (const Uso &u : usos)
        if (dtmSistema->Modulo == QLatin1String(u.modulo)) {
            p[QStringLiteral("TP_COMPRAS")].setAsString(QString::fromLatin1(u.compras));
            p[QStringLiteral("TP_VENDAS")].setAsString(QString::fromLatin1(u.vendas));
            p[QStringLiteral("TP_FABRICACAO")].setAsString(QString::fromLatin1(u.fabricacao));
        }
    pcClientes->setCurrentWidget(TabSheet1);
    edtDescricao->setFocus();
    // The new record is ready; core::abort ends the click silently under frame::guarded, so
    // nothing the caller would do after this handler runs.
    core::abort();
}

void TcadProdutos::btnModificarClick()
{
    TmstCadastro::btnModificarClick();
    editando(true);
}

void TcadProdutos::btnConfirmarClick()
{
    // The inherited handler runs first; if the product is then not in edit, there is nothing to
    // check or post.
    TmstCadastro::btnConfirmarClick();
    ds::Query &p = *dtmDarvo->tblProdutos;
    if (!p.editing())
        return;
    // A description of only spaces counts as empty: the message shows, focus goes back to the
    // field and the click is refused.
    if (p[QStringLiteral("TX_DESCRICAO")].asString().trimmed().isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("Não é possível cadastrar um produto sem a DESCRIÇÃO"));
        edtDescricao->setFocus();
        core::abort();
    }
    // The unit is required only when the product has location rows: "  " with one location row is
    // refused, and with none it is accepted.
    if (p[QStringLiteral("TX_UNIDADE_ESTOQUE")].asString().trimmed().isEmpty() && !dtmDarvo->tblProdutosEstoques->isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("Informe a UNIDADE DE ESTOQUE"));
        pcClientes->setCurrentWidget(tabEstoque);
        edtUnidadeVenda->setFocus();
        core::abort();
    }
    // Posted here, not by the navigator after this handler: a post the database refuses
    // keeps the editing set open for the user to put right.
    p.post();
    // The pages are disabled only once post has returned. core::abort then ends the click so
    // nothing after this handler runs.
    editando(false);
    core::abort();
}

void TcadProdutos::btnCancelarClick()
{
    TmstCadastro::btnCancelarClick();
    // The inherited handler runs before the pages are disabled.
    editando(false);
}

// The product goes with its suppliers, lots and locations, all or nothing: a product that
// movements, components of other products or anything else the database protects still
// refer to stays whole.
void TcadProdutos::btnApagarClick()
{
    ds::Query &p = *dtmDarvo->tblProdutos;
    // Pending edits block the delete: the user is asked to confirm or cancel first, and the click
    // ends.
    if (p.editing()) {
        ui::dialogs().message(QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR."),
                              ui::Dialogs::Confirmation, ui::Dialogs::Ok);
        core::abort();
    }
    // An empty list ends the click with no message; a refusal to the question ends it the same
    // way.
    if (p.isEmpty())
        core::abort();
    if (!ui::dialogs().ask(QStringLiteral("Este PRODUTO será apagado. Confirma?")))
        core::abort();
    // The ID is read before anything is deleted; it is bound to the statements for each detail
    // table.
    const QVariant id = p[QStringLiteral("ID_PRODUTO")].value();
    try {
        // The detail rows and the product are deleted inside one unit of work; only commit makes
        // them final.
        ds::UnitOfWork unidade(*dtmSistema->IBODatabase);
        ds::Query &q = *dtmSistema->qryConsulta;
        for (const char *tabela : {"DWQ_PRODUTOS_FORNECEDORES", "DWQ_PRODUTOS_LOTES", "DWQ_PRODUTOS_ESTOQUES"}) {
            // The shared query is closed and its parameters cleared before each statement, so
            // nothing from its last use is carried over.
            q.close();
            q.clearParams();
            q.setSql(QStringLiteral("DELETE FROM %1 WHERE ID_PRODUTO = :ID_PRODUTO").arg(QLatin1String(tabela)));
            q.setParam(QStringLiteral("ID_PRODUTO"), id);
            q.execute();
        }
        // The product row goes last, after its supplier, lot and location rows, and commit follows
        // only if every step succeeded.
        p.remove();
        unidade.commit();
    } catch (const std::exception &) {
        // Rolled back: the product and its rows are as they were.
        ui::dialogs().showMessage(QStringLiteral("Não foi possível apagar completamente este PRODUTO."));
    }
    // Every path ends the click here or at an earlier core::abort, whether the delete succeeded or
    // not.
    core::abort();
}
