/*
 * Reports product movement over a period in one of three formats: by price table, with
 * profitability, or as a summary. The constructor creates the in-memory table memMovimento, three
 * Report objects built from layout(), the filter widgets with their Filtro helpers, and an
 * Execucao that runs executar and handles the stop button. executar turns the chosen points of
 * sale into stock locations, loads the products into a vector of Linha indexed by product id,
 * merges the result of one grouped SQL statement per kind of movement into those lines, then
 * writes them to memMovimento and shows the report. The title and period texts reach the printed
 * header through the Configuracao callback pipeline. situacao updates the status panel and calls
 * Execucao between and within steps, which is where a stop request is noticed.
 */
#include "reports/urelMovimentacaoProdutos.h"

#include "core/Format.h"
#include "core/Money.h"
#include "data/SaldosEstoque.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Field.h"
#include "dataset/MemTable.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "os/Clock.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "reports/Execucao.h"
#include "reports/Controles.h"
#include "reports/Filtros.h"
#include "ui/CheckList.h"
#include "ui/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

using namespace report;

TrelMovimentacaoProdutos *relMovimentacaoProdutos = nullptr;

namespace {

// Quantity and money masks; the part after ';' is used for negative values.
const QString Quantidade = QStringLiteral("#,0;-#,0");
const QString Valor = QStringLiteral("#,0.00;-#,0.00");

// The figures of one row of the in-memory table, gathered before the table is written.
struct Linha {
    // Kept as a QVariant so a product with no class, which the left outer join allows, keeps a
    // null class id.
    QVariant idClasse;
    QString classe;
    int produto = 0;
    QString codigo, descricao, unidade;
    double unitario = 0, custo = 0;
    double nrVendas = 0, vlVendas = 0, vlLiquido = 0;
    // Index 0 to 2 holds the quantities and amounts sold through price tables A, B and C.
    double nrTabela[3] = {}, vlTabela[3] = {};
    double nrEntradas = 0, vlEntradas = 0, nrCompras = 0, vlCompras = 0, nrSaidas = 0, vlSaidas = 0;
    double nrDevolucoes = 0, vlDevolucoes = 0, nrEstoque = 0, vlEstoque = 0;
    double nrTransfEntradas = 0, vlTransfEntradas = 0, nrTransfSaidas = 0, vlTransfSaidas = 0;
    double vlTotalCusto = 0, vlTotalLucro = 0;
    bool liquido = false;  // sales less returns filled
};

// Returns a restyled copy; its alignment changes only when direita is set.
Element ajustar(Element e, double pontos, bool negrito, bool direita)
{
    e.font.size = pontos;
    e.font.bold = negrito;
    if (direita)
        e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

struct Coluna {
    QString titulo, campo;
    double x, largura;
    QString formato;
    // Only the unit price column is marked false, so totals lines never add up unit prices.
    bool somar;
};

} // namespace

// Landscape A4 layout. The columns from 148 to 184 are cost and profit when lucratividade is set,
// otherwise the quantities sold through tables A, B and C; both variants fill the same span, so
// the later columns keep their places.
Layout TrelMovimentacaoProdutos::layout(const QString &titulo, bool lucratividade)
{
    Layout l;
    l.documentName = QStringLiteral("Movimentação de Produtos");
    l.page.paper = Paper::A4;
    l.page.landscape = true;
    l.page.left = l.page.right = l.page.top = l.page.bottom = 5;
    // The landscape A4 width of 297 less the two margins of 5.
    const double largura = 287;
    Section &s = l.report;
    // Must match the name the constructor gives the dataset pipeline.
    s.pipeline = QStringLiteral("pplMovimento");

    QList<Coluna> colunas{
        {QStringLiteral("Quant."), QStringLiteral("NR_ESTOQUE"), 74, 12, Quantidade, true},
        {QStringLiteral("Vl.Unit."), QStringLiteral("VL_UNITARIO"), 87, 14, Valor, false},
        {QStringLiteral("Valor Total"), QStringLiteral("VL_ESTOQUE"), 102, 16, Valor, true},
        {QStringLiteral("Quant."), QStringLiteral("NR_VENDAS"), 119, 11, Quantidade, true},
        {QStringLiteral("Valor Total"), QStringLiteral("VL_VENDAS"), 131, 16, Valor, true},
    };
    if (lucratividade)
        colunas << Coluna{QStringLiteral("Valor Custo"), QStringLiteral("VL_TOTAL_CUSTO"), 148, 18, Valor, true}
                << Coluna{QStringLiteral("Valor Lucro"), QStringLiteral("VL_TOTAL_LUCRO"), 167, 17, Valor, true};
    else
        colunas << Coluna{QStringLiteral("Varejo"), QStringLiteral("NR_VENDA_A"), 148, 11, Quantidade, true}
                << Coluna{QStringLiteral("Atac 1"), QStringLiteral("NR_VENDA_B"), 160, 11, Quantidade, true}
                << Coluna{QStringLiteral("Atac 2"), QStringLiteral("NR_VENDA_C"), 172, 12, Quantidade, true};
    colunas << Coluna{QStringLiteral("Quant."), QStringLiteral("NR_DEVOLUCOES"), 185, 11, Quantidade, true}
            << Coluna{QStringLiteral("Valor Total"), QStringLiteral("VL_DEVOLUCOES"), 197, 15, Valor, true}
            << Coluna{QStringLiteral("Quant."), QStringLiteral("NR_ENTRADAS"), 213, 11, Quantidade, true}
            << Coluna{QStringLiteral("Valor Total"), QStringLiteral("VL_ENTRADAS"), 225, 15, Valor, true}
            << Coluna{QStringLiteral("Quant."), QStringLiteral("NR_SAIDAS"), 241, 11, Quantidade, true}
            << Coluna{QStringLiteral("Valor Total"), QStringLiteral("VL_SAIDAS"), 253, 15, Valor, true}
            << Coluna{QStringLiteral("Entradas"), QStringLiteral("NR_TRANSF_ENTRADAS"), 269, 9, Quantidade, true}
            << Coluna{QStringLiteral("Saídas"), QStringLiteral("NR_TRANSF_SAIDAS"), 279, 8, Quantidade, true};

    // Header of 36: company and system at 0, title at 7, TX_TITULO at 13, TX_PERIODO at 18, a rule
    // at 23.5, block captions at 24, column titles at 29 and a closing rule at 34.
    Band &cab = s.addBand(BandKind::PageHeader, 36);
    cab.add(ajustar(Element::data(QStringLiteral("TX_NOME"), {0, 0, 180, 6}, {}, QStringLiteral("Empresa")), 11, true, false));
    cab.add(ajustar(Element::label(QStringLiteral("Sistema"), {200, 0, 40, 5}), 9, false, true));
    cab.add(ajustar(Element::data(QStringLiteral("TX_SISTEMA"), {241, 0, 46, 5}, {}, QStringLiteral("Sistema")), 9, false, false));
    cab.add(ajustar(Element::label(titulo, {0, 7, largura, 5}), 10, true, false));
    cab.add(ajustar(Element::data(QStringLiteral("TX_TITULO"), {0, 13, largura, 5}, {}, QStringLiteral("Configuracao")), 8, false, false));
    cab.add(ajustar(Element::data(QStringLiteral("TX_PERIODO"), {0, 18, largura, 5}, {}, QStringLiteral("Configuracao")), 8, false, false));
    cab.add(Element::line({0, 23.5, largura, 0}));
    // Writes a caption centred over a block of columns; ESTOQUE, for example, spans 74 to 118,
    // above the quantity, unit price and total value columns.
    const auto titulo2 = [&](const QString &t, double x, double w) {
        Element e = ajustar(Element::label(t, {x, 24, w, 4}), 7, true, false);
        e.alignment = Qt::AlignHCenter | Qt::AlignTop;
        cab.add(e);
    };
    titulo2(QStringLiteral("CÓDIGO"), 0, 20);
    titulo2(QStringLiteral("DESCRIÇÃO DO PRODUTO"), 21, 52);
    titulo2(QStringLiteral("ESTOQUE"), 74, 44);
    titulo2(QStringLiteral("VENDAS"), 119, 28);
    titulo2(lucratividade ? QStringLiteral("Lucratividade") : QStringLiteral("TABELAS"), 148, 36);
    titulo2(QStringLiteral("DEVOL/TROCAS"), 185, 27);
    titulo2(QStringLiteral("ENTRADAS"), 213, 27);
    titulo2(QStringLiteral("SAÍDAS"), 241, 27);
    titulo2(QStringLiteral("TRANSFERÊNCIAS"), 269, 18);
    for (const Coluna &c : std::as_const(colunas))
        cab.add(ajustar(Element::label(c.titulo, {c.x, 29, c.largura, 4}), 6, true, true));
    cab.add(Element::line({0, 34, largura, 0}));

    // The break is on the class text, not the id. This works because executar's query always sorts
    // by class description first, which keeps each class's rows together.
    const int classe = s.addGroup({QStringLiteral("TX_CLASSE"), false, false}, 6, 6);
    s.band(BandKind::GroupHeader, classe)->add(ajustar(Element::data(QStringLiteral("TX_CLASSE"), {0, 1, 150, 5}), 8, true, false));
    // A totals line: a rule from x 74 to the right edge, the caption under the description column,
    // then a sum for every column marked somar.
    const auto totais = [&](Band &b, const QString &rotulo) {
        b.add(Element::line({74, 0.5, largura - 74, 0}));
        b.add(ajustar(Element::label(rotulo, {21, 1, 52, 4}), 7, true, false));
        for (const Coluna &c : std::as_const(colunas))
            if (c.somar)
                b.add(ajustar(Element::calculated(CalcKind::Sum, c.campo, {c.x, 1, c.largura, 4}, c.formato), 6, true, true));
    };
    totais(*s.band(BandKind::GroupFooter, classe), QStringLiteral("Total"));
    // The product line: code and description, then every column right-aligned in 6 point.
    Band &linha = s.addBand(BandKind::Detail, 4);
    linha.add(ajustar(Element::data(QStringLiteral("CD_PRODUTO"), {0, 0, 20, 4}), 6, false, false));
    linha.add(ajustar(Element::data(QStringLiteral("TX_PRODUTO"), {21, 0, 52, 4}), 6, false, false));
    for (const Coluna &c : std::as_const(colunas))
        linha.add(ajustar(Element::data(c.campo, {c.x, 0, c.largura, 4}, c.formato), 6, false, true));
    // The grand total also covers the two summary rows appended last, so their amounts are
    // included in the returns total.
    totais(s.addBand(BandKind::Summary, 6), QStringLiteral("Total Geral"));
    Band &rodape = s.addBand(BandKind::PageFooter, 6);
    rodape.add(ajustar(Element::systemValue(SystemKind::DateTime, {0, 1, 80, 4}), 8, false, false));
    // The page count box runs from 207 to 287 and so ends at the right margin.
    rodape.add(ajustar(Element::systemValue(SystemKind::PageNofM, {207, 1, 80, 4}), 8, false, true));
    return l;
}

TrelMovimentacaoProdutos::TrelMovimentacaoProdutos(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("relMovimentacaoProdutos"));
    setWindowTitle(QStringLiteral("Relatório de Movimentação de Produtos"));
    // The form has a single status panel; panel(0) is the one situacao and status use.
    setPanels({500});

    memMovimento = new ds::MemTable(this);
    memMovimento->setObjectName(QStringLiteral("memMovimento"));
    using ds::FieldType;
    // Fields are added in order, and executar's appendRecord supplies its values by position, so
    // both lists must change together.
    const auto campo = [this](const char *nome, FieldType tipo, int tamanho = 0) { memMovimento->addField(QLatin1String(nome), tipo, tamanho); };
    campo("ID_CLASSE", FieldType::Integer);
    campo("TX_CLASSE", FieldType::String, 60);
    campo("DT_MOVIMENTO", FieldType::DateTime);
    campo("ID_PRODUTO", FieldType::Integer);
    campo("CD_PRODUTO", FieldType::String, 20);
    campo("TX_PRODUTO", FieldType::String, 100);
    campo("TX_UNIDADE", FieldType::String, 5);
    campo("VL_UNITARIO", FieldType::Money);
    campo("VL_MEDIO", FieldType::Money);
    campo("NR_VENDAS", FieldType::Float);
    campo("VL_VENDAS", FieldType::Money);
    campo("VL_LIQUIDO", FieldType::Money);
    campo("NR_VENDA_A", FieldType::Float);
    campo("VL_VENDA_A", FieldType::Money);
    campo("NR_VENDA_B", FieldType::Float);
    campo("VL_VENDA_B", FieldType::Money);
    campo("NR_VENDA_C", FieldType::Float);
    campo("VL_VENDA_C", FieldType::Money);
    campo("NR_ENTRADAS", FieldType::Float);
    campo("VL_ENTRADAS", FieldType::Money);
    campo("NR_COMPRAS", FieldType::Float);
    campo("VL_COMPRAS", FieldType::Money);
    campo("NR_SAIDAS", FieldType::Float);
    campo("VL_SAIDAS", FieldType::Money);
    campo("NR_DEVOLUCOES", FieldType::Float);
    campo("VL_DEVOLUCOES", FieldType::Money);
    campo("NR_ESTOQUE", FieldType::Float);
    campo("VL_ESTOQUE", FieldType::Money);
    campo("NR_TRANSF_ENTRADAS", FieldType::Float);
    campo("VL_TRANSF_ENTRADAS", FieldType::Money);
    campo("NR_TRANSF_SAIDAS", FieldType::Float);
    campo("VL_TRANSF_SAIDAS", FieldType::Money);
    campo("VL_CUSTO", FieldType::Money);
    campo("VL_TOTAL_CUSTO", FieldType::Money);
    campo("VL_TOTAL_LUCRO", FieldType::Money);
    campo("NR_MINIMO", FieldType::Float);
    campo("NR_MAXIMO", FieldType::Float);
    campo("VL_VENDAS_LIQUIDO", FieldType::Money);
    campo("NR_VENDAS_LIQUIDO", FieldType::Float);
    memMovimento->open();
    // The report reads every record of memMovimento through this pipeline, under the name the
    // layout refers to.
    pplMovimento = new DatasetPipeline(QStringLiteral("pplMovimento"), memMovimento, DatasetPipeline::Range::AllRecords, this);
    // Serves TX_TITULO and TX_PERIODO by calling pplConfiguracaoGetFieldValue for each field.
    pplConfiguracao = new CallbackPipeline(
        QStringLiteral("Configuracao"), {QStringLiteral("TX_TITULO"), QStringLiteral("TX_PERIODO")},
        [this](const QString &c) { return pplConfiguracaoGetFieldValue(c); }, 99999999, this);
    // Builds one report: the named template, the layout from layout(titulo, lucro), and the four
    // pipelines its elements read.
    const auto relatorio = [this](const QString &nome, const QString &modelo, const QString &titulo, bool lucro) {
        auto *r = new Report(modelo, this);
        r->setObjectName(nome);
        r->setLayout(layout(titulo, lucro));
        r->addPipeline(pplMovimento);
        r->addPipeline(pplConfiguracao);
        r->addPipeline(dtmSistema->pplEmpresa);
        r->addPipeline(dtmSistema->pplSistema);
        return r;
    };
    repMovimento = relatorio(QStringLiteral("repMovimento"), QStringLiteral("Movimentação de Produtos"),
                             QStringLiteral("Relatório de Movimentação de Produtos"), false);
    // The profitability and summary reports both use the profitability layout; they differ only in
    // template name and title.
    repLucratividade = relatorio(QStringLiteral("repLucratividade"), QStringLiteral("Lucratividade de Produtos"),
                                 QStringLiteral("Relatório de Movimentação e Lucratividade de Produtos"), true);
    repResumo = relatorio(QStringLiteral("repResumo"), QStringLiteral("Resumo de movimentação"),
                          QStringLiteral("Relatório de Resumo de Movimentação"), true);

    QWidget *c = client();
    auto *corpo = new QVBoxLayout(c);
    auto *periodo = new QGroupBox(QStringLiteral(" Período "), c);
    auto *linhaPeriodo = new QHBoxLayout(periodo);
    edtDataInicial = reports::caixaData(periodo, QStringLiteral("edtDataInicial"), true);
    edtDataFinal = reports::caixaData(periodo, QStringLiteral("edtDataFinal"), true);
    linhaPeriodo->addWidget(edtDataInicial);
    linhaPeriodo->addWidget(new QLabel(QStringLiteral("até"), periodo));
    linhaPeriodo->addWidget(edtDataFinal);
    linhaPeriodo->addStretch();
    corpo->addWidget(periodo);
    corpo->addWidget(reports::grupoFiltroMultiplo(c, QStringLiteral(" Ponto de Venda "), QStringLiteral("PontoVenda"),
                                                  QStringLiteral("Todos"), edtPontoVenda, chkPontoVenda, &chkMultiPontoVenda,
                                                  &lstPontosVenda));
    corpo->addWidget(reports::grupoFiltroMultiplo(c, QStringLiteral(" Classe "), QStringLiteral("Classe"), QStringLiteral("Todas"),
                                                  edtClasse, chkClasse, &chkMultiClasse, &lstClasses));
    corpo->addWidget(reports::grupoFiltroMultiplo(c, QStringLiteral(" Grupo "), QStringLiteral("Grupo"), QStringLiteral("Todos"),
                                                  edtGrupo, chkGrupo, &chkMultiGrupo, &lstGrupos));

    auto *opcoesGrupo = new QGroupBox(QStringLiteral(" Opções "), c);
    auto *linhaOpcoes = new QHBoxLayout(opcoesGrupo);
    chkCalcularEstoque = new QCheckBox(QStringLiteral("Calcular Estoque"), opcoesGrupo);
    chkCalcularEstoque->setObjectName(QStringLiteral("chkCalcularEstoque"));
    // Both options start checked.
    chkCalcularEstoque->setChecked(true);
    chkVendidos = new QCheckBox(QStringLiteral("Produtos Vendidos no Período"), opcoesGrupo);
    chkVendidos->setObjectName(QStringLiteral("chkVendidos"));
    chkVendidos->setChecked(true);
    edtDataEstoque = reports::caixaData(opcoesGrupo, QStringLiteral("edtDataEstoque"), false);
    cbxTabela = new QComboBox(opcoesGrupo);
    cbxTabela->setObjectName(QStringLiteral("cbxTabela"));
    // The empty last entry means no price table: unit price and stock value then stay 0 for every
    // product.
    cbxTabela->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
                         QStringLiteral("F"), QString()});
    linhaOpcoes->addWidget(chkCalcularEstoque);
    linhaOpcoes->addWidget(chkVendidos);
    linhaOpcoes->addWidget(new QLabel(QStringLiteral("Data Estoque"), opcoesGrupo));
    linhaOpcoes->addWidget(edtDataEstoque);
    linhaOpcoes->addWidget(new QLabel(QStringLiteral("Tabela"), opcoesGrupo));
    linhaOpcoes->addWidget(cbxTabela);
    corpo->addWidget(opcoesGrupo);

    auto *escolhas = new QHBoxLayout;
    // executar compares the checked id with Tabelas and Lucratividade; any other id prints the
    // summary report.
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgFormato"), QStringLiteral(" Formato "),
                                             {QStringLiteral("Movimentação e Tabelas"), QStringLiteral("Movimentação e Lucratividade"),
                                              QStringLiteral("Resumo de Movimentação")},
                                             rdgFormato));
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgOrdem"), QStringLiteral(" Ordem "),
                                             {QStringLiteral("Código"), QStringLiteral("Descrição")}, rdgOrdem));
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgProdutos"), QStringLiteral(" Produtos "),
                                             {QStringLiteral("Todos"), QStringLiteral("Somente Ativos")}, rdgProdutos));
    corpo->addLayout(escolhas);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), c);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnParar = new QPushButton(QStringLiteral("Parar"), c);
    btnParar->setObjectName(QStringLiteral("btnParar"));
    botoes->addWidget(btnVisualizar);
    botoes->addWidget(btnParar);
    corpo->addLayout(botoes);

    // Each Filtro ties a combo and its check box to a table, its key column and the column it
    // displays, and supplies the SQL conditions used in executar.
    filtroPontoVenda = new reports::Filtro(edtPontoVenda, chkPontoVenda, dtmDarvo->tblPontosVenda, QStringLiteral("ID_PONTOVENDA"),
                                           QStringLiteral("TX_NOME"), this);
    filtroPontoVenda->setMultisselecao(chkMultiPontoVenda, lstPontosVenda);
    // Choosing several points of sale stands for "every point but those not checked".
    connect(chkMultiPontoVenda, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkPontoVenda->setChecked(true);
    });
    filtroClasse = new reports::Filtro(edtClasse, chkClasse, dtmDarvo->tblClasses, QStringLiteral("ID_CLASSE"),
                                       QStringLiteral("TX_DESCRICAO"), this);
    filtroClasse->setMultisselecao(chkMultiClasse, lstClasses);
    filtroGrupo = new reports::Filtro(edtGrupo, chkGrupo, dtmDarvo->tblGrupos, QStringLiteral("ID_GRUPO"),
                                      QStringLiteral("TX_DESCRICAO"), this);
    filtroGrupo->setMultisselecao(chkMultiGrupo, lstGrupos);

    // Execucao keeps track of whether a run is going; FormCloseQuery and btnPararClick ask it.
    execucao = new reports::Execucao(this, btnVisualizar, btnParar, reports::Execucao::Botoes::Alternar, true);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnVisualizarClick(); }); });
    connect(btnParar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnPararClick(); }); });
}

void TrelMovimentacaoProdutos::FormCreate()
{
    // Not the inherited one: a report form is not recorded as the current form.
    dtmSistema->tblEmpresa->open();
    dtmSistema->tblRelatorios->open();
    // The stock date starts at today.
    edtDataEstoque->setDate(os::Clock::today());
    // Loads the choices of each filter from its table.
    filtroPontoVenda->carregar();
    filtroClasse->carregar();
    filtroGrupo->carregar();
}

bool TrelMovimentacaoProdutos::FormCloseQuery()
{
    // Whether the form may close is left entirely to Execucao.
    return execucao->podeFechar();
}

QVariant TrelMovimentacaoProdutos::pplConfiguracaoGetFieldValue(const QString &fieldName) const
{
    // Only the two configuration fields are served; any other name yields an invalid QVariant.
    if (fieldName == QLatin1String("TX_TITULO"))
        return m_titulo;
    if (fieldName == QLatin1String("TX_PERIODO"))
        return m_periodo;
    return QVariant();
}

QString TrelMovimentacaoProdutos::status() const
{
    // Gives an empty text when the panel is missing.
    return panel(0) ? panel(0)->text() : QString();
}

QDate TrelMovimentacaoProdutos::data(const QDateEdit *caixa)
{
    // A box showing its special text reads as an empty date: when its date equals the minimum and
    // special text is set, the result is an invalid QDate, which btnVisualizarClick rejects.
    return caixa->date() == caixa->minimumDate() && !caixa->specialValueText().isEmpty() ? QDate() : caixa->date();
}

void TrelMovimentacaoProdutos::situacao(const QString &texto)
{
    // Each status change also calls Execucao, so a stop request is noticed between steps.
    panel(0)->setText(texto);
    execucao->continuar();
}

void TrelMovimentacaoProdutos::btnVisualizarClick()
{
    // The format is read before the run starts and captured by value, so changing the choice
    // during the run has no effect on it.
    const int formato = rdgFormato->checkedId();
    // A period without both ends would count from or to nowhere.
    if (!data(edtDataInicial).isValid() || !data(edtDataFinal).isValid()) {
        ui::dialogs().message(QStringLiteral("Informe as datas inicial e final do período."), ui::Dialogs::Warning);
        return;
    }
    execucao->executar([this, formato] { executar(formato); });
}

void TrelMovimentacaoProdutos::btnPararClick()
{
    if (!execucao->executando())
        return;
    if (!ui::dialogs().ask(QStringLiteral("Deseja interromper o processamento?")))
        return;
    // "Visualizar" comes back once the run has actually stopped, not before.
    execucao->parar();
    panel(0)->setText(QStringLiteral("Interrompido"));
}

void TrelMovimentacaoProdutos::executar(int formato)
{
    // Both dates are valid here, since btnVisualizarClick checks them before starting the run.
    const QDate inicio = data(edtDataInicial), fim = data(edtDataFinal);

    // The points of sale chosen, as the locations they stand for: a point without a location
    // stands for none; two points of one location count it once.
    QHash<int, QVariant> localDoPonto;
    {
        // Maps every point of sale to its stock location; that location may be null.
        ds::Query q(dtmSistema->IBODatabase);
        q.setReadOnlyQuery(true);
        q.setSql(QStringLiteral("SELECT ID_PONTOVENDA, ID_ESTOQUE FROM DWQ_PONTOSVENDA"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            localDoPonto.insert(q[QStringLiteral("ID_PONTOVENDA")].asInteger(), q[QStringLiteral("ID_ESTOQUE")].value());
    }
    // Gives 0 when the point is unknown or has no location; a point with a null ID_ESTOQUE, for
    // example, maps to 0.
    const auto local = [&](const QVariant &ponto) -> int {
        const QVariant l = localDoPonto.value(ponto.toInt());
        return l.isValid() && !l.isNull() ? l.toInt() : 0;
    };
    bool todos = true;
    QList<int> locaisMulti;
    int localUnico = -1;  // -1: no single choice
    QString pontos;
    // In multiple mode each checked point adds its location once, points without a location are
    // dropped, and the title lists every checked item followed by a space.
    if (filtroPontoVenda->multisselecao()) {
        todos = false;
        for (const QVariant &p : filtroPontoVenda->marcados())
            if (int l = local(p); l && !locaisMulti.contains(l))
                locaisMulti << l;
        for (int i = 0; i < lstPontosVenda->count(); ++i)
            if (lstPontosVenda->isChecked(i))
                pontos += lstPontosVenda->item(i)->text() + QLatin1Char(' ');
    } else if (filtroPontoVenda->todosMarcado()) {
        pontos = QStringLiteral("Todos");
    } else {
        pontos = filtroPontoVenda->descricao();
    }
    // Whenever the all box is not marked, localUnico becomes the chosen key's location, or 0 when
    // there is no key.
    if (!filtroPontoVenda->todosMarcado()) {
        todos = false;
        localUnico = filtroPontoVenda->chave().isValid() ? local(filtroPontoVenda->chave()) : 0;
    }
    // Builds the location condition for a given column. A single choice without a location becomes
    // AND 1=2, which matches nothing, so the report comes out empty rather than unfiltered;
    // multiple mode adds an IN condition over locaisMulti.
    const auto filtroLocal = [&](const QString &coluna) {
        reports::Condicao c;
        if (localUnico >= 0) {
            if (localUnico == 0) {
                c.sql = QStringLiteral(" AND 1=2");
                return c;
            }
            c.sql = QStringLiteral(" AND %1 = :PDV").arg(coluna);
            c.params.insert(QStringLiteral("PDV"), localUnico);
        }
        if (filtroPontoVenda->multisselecao()) {
            QVariantList chaves;
            for (int l : std::as_const(locaisMulti))
                chaves << l;
            const reports::Condicao em = filtroPontoVenda->condicaoEm(coluna, QStringLiteral("PDV"), chaves);
            c.sql += em.sql;
            c.params.insert(em.params);
            c.selecoes.insert(em.selecoes);
        }
        return c;
    };

    // The left outer join keeps products without a class, and WHERE 1=1 lets every added condition
    // begin with AND.
    reports::Comando produtos;
    produtos << QStringLiteral("SELECT DWQ_PRODUTOS.ID_PRODUTO, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, "
                               "DWQ_PRODUTOS.TX_UNIDADE_ESTOQUE, DWQ_PRODUTOS.VL_CUSTO, DWQ_PRODUTOS.VL_VENDA_A, "
                               "DWQ_PRODUTOS.VL_VENDA_B, DWQ_PRODUTOS.VL_VENDA_C, DWQ_PRODUTOS.VL_VENDA_D, "
                               "DWQ_PRODUTOS.VL_VENDA_E, DWQ_PRODUTOS.VL_VENDA_F, DWQ_CLASSES.ID_CLASSE, "
                               "DWQ_CLASSES.TX_DESCRICAO AS TX_CLASSE FROM DWQ_PRODUTOS LEFT OUTER JOIN DWQ_CLASSES "
                               "ON (DWQ_PRODUTOS.ID_CLASSE = DWQ_CLASSES.ID_CLASSE) WHERE 1=1");
    // Id 1 is Somente Ativos and keeps only products whose situation is 'A'.
    if (rdgProdutos->checkedId() == 1)
        produtos << QStringLiteral(" AND DWQ_PRODUTOS.TP_SITUACAO = 'A'");
    produtos << filtroClasse->condicao(QStringLiteral("DWQ_PRODUTOS.ID_CLASSE"), QStringLiteral("CLASSE"), QString())
             << filtroGrupo->condicao(QStringLiteral("DWQ_PRODUTOS.ID_GRUPO"), QStringLiteral("GRUPO"), QString());
    // The class description always sorts first, because the layout breaks on the class text.
    // ID_PRODUTO comes last so that ties in code or description still get a fixed order.
    produtos << (rdgOrdem->checkedId() == 0 ? QStringLiteral(" ORDER BY DWQ_CLASSES.TX_DESCRICAO, DWQ_PRODUTOS.CD_PRODUTO")
                                            : QStringLiteral(" ORDER BY DWQ_CLASSES.TX_DESCRICAO, DWQ_PRODUTOS.TX_DESCRICAO"))
             << QStringLiteral(", DWQ_PRODUTOS.ID_PRODUTO");

    // Each run starts from an empty table.
    memMovimento->emptyTable();
    // linhas keeps the report's row order; indice maps a product id to its position in linhas, so
    // the movement steps can find each product's line.
    std::vector<Linha> linhas;
    QHash<int, int> indice;

    // The balances: one pass over every location, each product's total added location by
    // location (the register's order for every location).
    saldos::Saldos saldos;
    // Balances are summed over these locations. When stock is not calculated, or a single point
    // has no location, the list stays empty and every balance is 0.
    QList<int> locais;
    if (chkCalcularEstoque->isChecked()) {
        // Balances come from one pass at the stock date and are looked up by product and location.
        saldos = saldos::saldosEm(*dtmSistema->IBODatabase, edtDataEstoque->date(), 0, QString());
        execucao->continuar();
        if (todos) {
            ds::Query &estoques = *dtmDarvo->tblEstoques;
            estoques.close();
            estoques.open();
            for (estoques.first(); !estoques.eof(); estoques.next())
                locais << estoques[QStringLiteral("ID_ESTOQUE")].asInteger();
        } else if (filtroPontoVenda->multisselecao()) {
            locais = locaisMulti;
        } else if (localUnico > 0) {
            locais << localUnico;
        }
    }

    {
        ds::Query q(dtmSistema->IBODatabase);
        q.setReadOnlyQuery(true);
        produtos.aplicar(q);
        q.open();
        const QString tabela = cbxTabela->currentText();
        // The chosen table letter selects the matching VL_VENDA_ column; with the empty entry
        // there is no field and the unit price is 0.
        const ds::Field *fVenda = tabela.isEmpty() ? nullptr : q.fieldByName(QStringLiteral("VL_VENDA_") + tabela);
        const ds::Field *fId = q.fieldByName(QStringLiteral("ID_PRODUTO"));
        // At least 1, so the progress division never divides by zero when the query returns no
        // rows.
        const int total = std::max(1, q.recordCount());
        linhas.reserve(q.recordCount());
        for (q.first(); !q.eof(); q.next()) {
            Linha l;
            l.produto = fId->asInteger();
            l.codigo = q[QStringLiteral("CD_PRODUTO")].asString();
            l.descricao = q[QStringLiteral("TX_DESCRICAO")].asString();
            l.unidade = q[QStringLiteral("TX_UNIDADE_ESTOQUE")].asString();
            l.custo = q[QStringLiteral("VL_CUSTO")].asFloat();
            l.idClasse = q[QStringLiteral("ID_CLASSE")].value();
            l.classe = q[QStringLiteral("TX_CLASSE")].asString();
            for (int loc : std::as_const(locais))
                l.nrEstoque += saldos.value({l.produto, loc});
            l.unitario = fVenda ? fVenda->asFloat() : 0.0;
            // Stock value is the balance times the unit price; 4 units at 2.50, for example, give
            // 10.00.
            l.vlEstoque = core::Money::fromDouble(l.nrEstoque * l.unitario).toDouble();
            // The index is taken before push_back, so it equals the new line's position.
            indice.insert(l.produto, int(linhas.size()));
            linhas.push_back(l);
            // Progress is the share of products loaded; 50 of 200 shows 25.00%.
            situacao(QStringLiteral("Calculando Movimentação: ") +
                     core::formatFloat(QStringLiteral("0.00%"), double(linhas.size()) / total * 100));
        }
    }

    // A half-open period: APOS is the day after the end date, so movements at any time on the last
    // day are included. From the 1st to the 31st, for example, the test is below the 1st of the
    // next month.
    const QVariantMap periodo{{QStringLiteral("INICIO"), inicio}, {QStringLiteral("APOS"), fim.addDays(1)}};
    // One grouped statement; each row's figures go to its product's line (products not listed
    // are skipped). The stop request is looked at after every row.
    const auto passo = [&](const QString &status, const QString &sql, const QString &coluna,
                           const std::function<void(Linha &, ds::Query &)> &mesclar) {
        situacao(status);
        reports::Comando c;
        c.params = periodo;
        // GROUP BY 1 groups by the first column selected, the product id, giving one row per
        // product.
        c << sql << filtroLocal(coluna) << QStringLiteral(" GROUP BY 1");
        ds::Query q(dtmSistema->IBODatabase);
        q.setReadOnlyQuery(true);
        c.aplicar(q);
        q.open();
        situacao(QStringLiteral("Montando o relatório na memória..."));
        const ds::Field *fId = q.fieldByName(QStringLiteral("ID_PRODUTO"));
        for (q.first(); !q.eof(); q.next()) {
            const auto it = indice.constFind(fId->asInteger());
            if (it != indice.constEnd())
                mesclar(linhas[*it], q);
            execucao->continuar();
        }
    };
    // Runs one total over the period with the location filter on DWQ_VENDAS.ID_ESTOQUE and no
    // grouping; it gives 0 when the query returns no row.
    const auto soma = [&](const QString &status, const QString &sql, const QString &coluna) {
        situacao(status);
        reports::Comando c;
        c.params = periodo;
        c << sql << filtroLocal(QStringLiteral("DWQ_VENDAS.ID_ESTOQUE"));
        ds::Query q(dtmSistema->IBODatabase);
        q.setReadOnlyQuery(true);
        c.aplicar(q);
        q.open();
        return q.isEmpty() ? 0.0 : q.fieldByName(coluna)->asFloat();
    };
    const auto f = [](ds::Query &q, const char *nome) { return q.fieldByName(QLatin1String(nome))->asFloat(); };
    // The shared FROM and WHERE part of every sales step; each step then adds its own conditions.
    const QString vendas = QStringLiteral(" FROM DWQ_VENDAS, DWQ_VENDAS_PRODUTOS WHERE DWQ_VENDAS.ID_VENDA = DWQ_VENDAS_PRODUTOS.ID_VENDA "
                                          " AND DWQ_VENDAS.DT_VENDA >= :INICIO AND DWQ_VENDAS.DT_VENDA < :APOS ");

    // Sales: only items with a positive total, from sales not in situation 'X'. VL_VENDA summed
    // gives the net amount and VL_TOTAL the gross amount.
    passo(QStringLiteral("Pesquisando os produtos vendidos no período..."),
          QStringLiteral("SELECT DWQ_VENDAS_PRODUTOS.ID_PRODUTO, SUM(DWQ_VENDAS_PRODUTOS.VL_VENDA) AS VL_LIQUIDO, "
                         "SUM(DWQ_VENDAS_PRODUTOS.VL_TOTAL) AS VL_TOTAL, SUM(DWQ_VENDAS_PRODUTOS.NR_QUANTIDADE) AS NR_QUANTIDADE") +
              vendas + QStringLiteral(" AND DWQ_VENDAS_PRODUTOS.VL_TOTAL > 0 AND DWQ_VENDAS.TP_SITUACAO <> 'X'"),
          QStringLiteral("DWQ_VENDAS.ID_ESTOQUE"), [&](Linha &l, ds::Query &q) {
              l.vlLiquido = f(q, "VL_LIQUIDO");
              l.vlVendas = f(q, "VL_TOTAL");
              l.nrVendas = f(q, "NR_QUANTIDADE");
          });
    // The three table steps run only for the tables format. The callback reads t by reference,
    // which is correct because passo calls it before the loop moves on.
    if (formato == Tabelas) {
        for (int t = 0; t < 3; ++t) {
            const QChar letra = QLatin1Char(char('A' + t));
            passo(QStringLiteral("Pesquisando os produtos vendidos pela tabela %1 no período...").arg(letra),
                  QStringLiteral("SELECT DWQ_VENDAS_PRODUTOS.ID_PRODUTO, SUM(DWQ_VENDAS_PRODUTOS.VL_VENDA) AS VL_TOTAL, "
                                 "SUM(DWQ_VENDAS_PRODUTOS.NR_QUANTIDADE) AS NR_QUANTIDADE") +
                      vendas + QStringLiteral(" AND DWQ_VENDAS.TP_TABELA = '%1' AND DWQ_VENDAS.TP_SITUACAO <> 'X'").arg(letra),
                  QStringLiteral("DWQ_VENDAS.ID_ESTOQUE"), [&](Linha &l, ds::Query &q) {
                      l.vlTabela[t] = f(q, "VL_TOTAL");
                      l.nrTabela[t] = f(q, "NR_QUANTIDADE");
                  });
        }
    } else {
        // Profit needs no query: it uses the sales already merged into each line.
        situacao(QStringLiteral("Calculando a lucratividade das vendas no período..."));
        situacao(QStringLiteral("Montando o relatório na memória..."));
        // Gross sales less their cost; returns are not deducted.
        for (Linha &l : linhas) {
            // Cost of the units sold at the product's cost; 10 sold at 4.50 give 45.00, and gross
            // sales of 60.00 then leave a profit of 15.00.
            l.vlTotalCusto = core::Money::fromDouble(l.nrVendas * l.custo).toDouble();
            l.vlTotalLucro = (core::Money::fromDouble(l.vlVendas) - core::Money::fromDouble(l.vlTotalCusto)).toDouble();
        }
    }
    // Returns are negative quantities on sales in situation 'E'; the signs are flipped, so a
    // return of -2 shows as 2.
    passo(QStringLiteral("Pesquisando os produtos devolvidos no período..."),
          QStringLiteral("SELECT DWQ_VENDAS_PRODUTOS.ID_PRODUTO, SUM(DWQ_VENDAS_PRODUTOS.VL_TOTAL) AS VL_TOTAL, "
                         "SUM(DWQ_VENDAS_PRODUTOS.NR_QUANTIDADE) AS NR_QUANTIDADE") +
              vendas + QStringLiteral(" AND DWQ_VENDAS_PRODUTOS.NR_QUANTIDADE < 0 AND DWQ_VENDAS.TP_SITUACAO = 'E'"),
          QStringLiteral("DWQ_VENDAS.ID_ESTOQUE"), [&](Linha &l, ds::Query &q) {
              l.vlDevolucoes = -f(q, "VL_TOTAL");
              l.nrDevolucoes = -f(q, "NR_QUANTIDADE");
          });
    // The vales and discounts are totals over sales in situation 'E' in the period, not per
    // product.
    const QString emitidas = QStringLiteral(" FROM DWQ_VENDAS WHERE DWQ_VENDAS.TP_SITUACAO = 'E' "
                                            "AND DWQ_VENDAS.DT_VENDA >= :INICIO AND DWQ_VENDAS.DT_VENDA < :APOS");
    const double vales = soma(QStringLiteral("Pesquisando os descontos em vales no período..."),
                              QStringLiteral("SELECT SUM(DWQ_VENDAS.VL_VALE) AS VL_VALES") + emitidas, QStringLiteral("VL_VALES"));
    const double descontos = soma(QStringLiteral("Pesquisando os descontos concedidos no período..."),
                                  QStringLiteral("SELECT SUM(DWQ_VENDAS.VL_DESCONTO) AS VL_DESCONTOS") + emitidas,
                                  QStringLiteral("VL_DESCONTOS"));
    // One step for a document with a header and items: %1 is the header table, %2 the items table,
    // %3 the key that joins them and %4 the date column. The location column is on the header, and
    // the two member pointers choose the fields of Linha that receive the quantity and the value.
    const auto documentos = [&](const QString &status, const QString &cab, const QString &itens, const QString &chave,
                                const QString &colData, const QString &colLocal, double Linha::*nr, double Linha::*vl) {
        passo(status,
              QStringLiteral("SELECT %2.ID_PRODUTO, SUM(%2.VL_TOTAL) AS VL_TOTAL, SUM(%2.NR_QUANTIDADE) AS NR_QUANTIDADE "
                             "FROM %1, %2 WHERE %1.%3 = %2.%3 AND %1.%4 >= :INICIO AND %1.%4 < :APOS AND %1.TP_SITUACAO <> 'X'")
                  .arg(cab, itens, chave, colData),
              cab + QLatin1Char('.') + colLocal, [&](Linha &l, ds::Query &q) {
                  l.*vl = f(q, "VL_TOTAL");
                  l.*nr = f(q, "NR_QUANTIDADE");
              });
    };
    documentos(QStringLiteral("Pesquisando as entradas de produtos no período..."), QStringLiteral("DWQ_ENTRADAS"),
               QStringLiteral("DWQ_ENTRADAS_PRODUTOS"), QStringLiteral("ID_ENTRADA"), QStringLiteral("DT_ENTRADA"),
               QStringLiteral("ID_ESTOQUE"), &Linha::nrEntradas, &Linha::vlEntradas);
    documentos(QStringLiteral("Pesquisando as compras de produtos no período..."), QStringLiteral("DWQ_COMPRAS"),
               QStringLiteral("DWQ_COMPRAS_PRODUTOS"), QStringLiteral("ID_COMPRA"), QStringLiteral("DT_LANCAMENTO"),
               QStringLiteral("ID_ESTOQUE"), &Linha::nrCompras, &Linha::vlCompras);
    documentos(QStringLiteral("Pesquisando as saídas de produtos no período..."), QStringLiteral("DWQ_SAIDAS"),
               QStringLiteral("DWQ_SAIDAS_PRODUTOS"), QStringLiteral("ID_SAIDA"), QStringLiteral("DT_SAIDA"),
               QStringLiteral("ID_ESTOQUE"), &Linha::nrSaidas, &Linha::vlSaidas);
    // Transfers are read twice from the same tables: outgoing by transfer date and the source
    // location, incoming by entry date and the destination location.
    documentos(QStringLiteral("Pesquisando as transferências de saída de produtos no período..."), QStringLiteral("DWQ_TRANSFERENCIAS"),
               QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS"), QStringLiteral("ID_TRANSFERENCIA"), QStringLiteral("DT_TRANSFERENCIA"),
               QStringLiteral("ID_ESTOQUE_SAIDA"), &Linha::nrTransfSaidas, &Linha::vlTransfSaidas);
    documentos(QStringLiteral("Pesquisando as transferências de entrada de produtos no período..."), QStringLiteral("DWQ_TRANSFERENCIAS"),
               QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS"), QStringLiteral("ID_TRANSFERENCIA"), QStringLiteral("DT_ENTRADA"),
               QStringLiteral("ID_ESTOQUE_ENTRADA"), &Linha::nrTransfEntradas, &Linha::vlTransfEntradas);

    // The two summary rows come last, without a class.
    const auto resumo = [&](const QString &texto, double valor) {
        // Only a positive amount adds a line. The line has no product and no class and holds its
        // amount as a return, so it prints under DEVOL/TROCAS; it is appended after every step, so
        // no step changes it.
        if (valor > 0) {
            Linha l;
            l.descricao = texto;
            l.vlDevolucoes = valor;
            linhas.push_back(l);
        }
    };
    resumo(QStringLiteral("VALES RECEBIDOS"), vales);
    resumo(QStringLiteral("DESCONTOS CONCEDIDOS"), descontos);

    // With this option, lines where every quantity is zero and there is no return amount are left
    // out; the summary rows carry a return amount and so are kept.
    if (chkVendidos->isChecked())
        situacao(QStringLiteral("Verificando os produtos sem movimentação..."));
    const auto dinheiro = [](double v) { return QVariant::fromValue(core::Money::fromDouble(v)); };
    for (Linha &l : linhas) {
        if (chkVendidos->isChecked()) {
            if (l.nrEstoque == 0 && l.nrVendas == 0 && l.nrEntradas == 0 && l.nrSaidas == 0 && l.nrDevolucoes == 0 &&
                l.nrTransfEntradas == 0 && l.nrTransfSaidas == 0 && l.vlDevolucoes == 0)
                continue;
            // Only lines kept by this option get the net sales fields filled.
            l.liquido = true;
        }
        // Only the summary rows have product 0, and their class is written as null.
        const bool resumoSemProduto = l.produto == 0;
        // The values follow the field order declared in the constructor. DT_MOVIMENTO and VL_MEDIO
        // stay null, NR_MINIMO and NR_MAXIMO are written as 0, and the net values are sales less
        // returns.
        memMovimento->appendRecord({
            resumoSemProduto ? QVariant() : l.idClasse, resumoSemProduto ? QVariant() : QVariant(l.classe), QVariant(),
            l.produto, l.codigo, l.descricao, l.unidade, dinheiro(l.unitario), QVariant(),
            l.nrVendas, dinheiro(l.vlVendas), dinheiro(l.vlLiquido),
            l.nrTabela[0], dinheiro(l.vlTabela[0]), l.nrTabela[1], dinheiro(l.vlTabela[1]), l.nrTabela[2], dinheiro(l.vlTabela[2]),
            l.nrEntradas, dinheiro(l.vlEntradas), l.nrCompras, dinheiro(l.vlCompras), l.nrSaidas, dinheiro(l.vlSaidas),
            l.nrDevolucoes, dinheiro(l.vlDevolucoes), l.nrEstoque, dinheiro(l.vlEstoque),
            l.nrTransfEntradas, dinheiro(l.vlTransfEntradas), l.nrTransfSaidas, dinheiro(l.vlTransfSaidas),
            dinheiro(l.custo), dinheiro(l.vlTotalCusto), dinheiro(l.vlTotalLucro), 0.0, 0.0,
            l.liquido ? dinheiro(l.vlVendas - l.vlDevolucoes) : QVariant(), l.liquido ? QVariant(l.nrVendas - l.nrDevolucoes) : QVariant(),
        });
    }
    // The cursor goes back to the first record before the report reads the table.
    memMovimento->first();

    panel(0)->clear();
    // The title and period texts are set once the data is built; the Configuracao pipeline reads
    // them while the report prints.
    m_titulo = QStringLiteral("Ponto de Venda: ") + pontos;
    m_periodo = QStringLiteral("Período: ") + edtDataInicial->text() + QStringLiteral(" a ") + edtDataFinal->text() +
                QStringLiteral(" - Estoque: ") + edtDataEstoque->text();
    execucao->verificar();
    // Tabelas prints repMovimento and Lucratividade prints repLucratividade; any other format
    // prints repResumo.
    dtmSistema->VisualizarRelatorio(formato == Tabelas ? repMovimento : formato == Lucratividade ? repLucratividade : repResumo);
}
