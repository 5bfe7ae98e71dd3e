/*
 * Builds the printed stock count report. The header dataset's current record supplies the stock,
 * the count number and the date. Every record of the lines dataset prints one detail row with
 * code, description, unit and six figures, and a summary band totals each figure. The layout is a
 * static built-in template; the constructor attaches it together with three pipelines:
 * "Inventario" for the header, "Itens" for the lines and "Configuracao" as a callback.
 */
#include "inventory/RelatorioInventario.h"

#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"

namespace inventory {

using namespace report;

namespace {

const QString Cab = QStringLiteral("Inventario");
const QString Itens = QStringLiteral("Itens");
// Quant and Valor are two-section formats: positive, then negative. Valor shows two decimals and
// Quant none.
const QString Quant = QStringLiteral("#,0;-#,0");
const QString Valor = QStringLiteral("#,0.00;-#,0.00");

Element direita(Element e)
{
    e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

Element centro(Element e)
{
    e.alignment = Qt::AlignHCenter | Qt::AlignTop;
    return e;
}

// Sets both bold and size, with size 8 by default.
Element negrito(Element e, double size = 8)
{
    e.font.bold = true;
    e.font.size = size;
    return e;
}

// The six figures: count, balance and difference, each a quantity and its value.
struct Numero {
    const char *campo;
    bool valor;
};
const Numero numeros[] = {{"NR_CONTAGEM", false}, {"VL_CONTAGEM", true}, {"NR_ESTOQUE", false},
                          {"VL_ESTOQUE", true},   {"NR_DIFERENCA", false}, {"VL_DIFERENCA", true}};
// The six figure columns start at 94 and are 16 wide each, so they end at 94 + 6*16 = 190, the
// length of the rules.
constexpr double X0 = 94, Largura = 16;

} // namespace

const QString RelatorioInventario::NomeModelo = QStringLiteral("Inventário de Produtos");

// A 10 margin on every side. The page header holds the title, the stock, the number and date, a
// rule, the group headings, the column headings and a second rule at 33.
Layout RelatorioInventario::layout()
{
    Layout l;
    l.documentName = NomeModelo;
    l.page.left = l.page.right = 10;
    l.page.top = l.page.bottom = 10;
    Section &s = l.report;
    s.pipeline = Itens;

    Band &topo = s.addBand(BandKind::PageHeader, 34);
    topo.add(negrito(Element::label(NomeModelo.toUpper(), {0, 0, 190, 8}), 14));
    topo.add(negrito(Element::label(QStringLiteral("Estoque:"), {0, 10, 22, 5}), 9));
    topo.add(Element::data(QStringLiteral("TX_ESTOQUE"), {22, 10, 90, 5}, {}, Cab));
    topo.add(negrito(Element::label(QStringLiteral("Nº Inventário:"), {0, 16, 28, 5}), 9));
    topo.add(Element::data(QStringLiteral("CD_INVENTARIO"), {28, 16, 30, 5}, {}, Cab));
    topo.add(negrito(Element::label(QStringLiteral("Data Inventário:"), {70, 16, 30, 5}), 9));
    topo.add(Element::data(QStringLiteral("DT_INVENTARIO"), {100, 16, 30, 5}, QStringLiteral("dd/mm/yyyy"), Cab));
    topo.add(Element::line({0, 22, 190, 0}));
    const char *grupos[] = {"CONTAGEM", "ESTOQUE", "DIFERENÇA"};
    for (int g = 0; g < 3; ++g)
        topo.add(negrito(centro(Element::label(QString::fromUtf8(grupos[g]), {X0 + 2 * g * Largura, 23, 2 * Largura, 4}))));
    topo.add(negrito(Element::label(QStringLiteral("CÓDIGO"), {0, 28, 22, 4})));
    topo.add(negrito(Element::label(QStringLiteral("DESCRIÇÃO "), {23, 28, 60, 4})));
    topo.add(negrito(Element::label(QStringLiteral("UNID"), {84, 28, 10, 4})));
    for (int i = 0; i < 6; ++i)
        topo.add(negrito(direita(Element::label(numeros[i].valor ? QStringLiteral("VALOR") : QStringLiteral("QUANT."),
                                                {X0 + i * Largura, 28, Largura, 4}))));
    topo.add(Element::line({0, 33, 190, 0}));

    Band &item = s.addBand(BandKind::Detail, 4.5);
    item.add(Element::data(QStringLiteral("CD_PRODUTO"), {0, 0, 22, 4.5}));
    item.add(Element::data(QStringLiteral("TX_PRODUTO"), {23, 0, 60, 4.5}));
    item.add(Element::data(QStringLiteral("TX_UNIDADE"), {84, 0, 10, 4.5}));
    for (int i = 0; i < 6; ++i)
        item.add(direita(Element::data(QLatin1String(numeros[i].campo), {X0 + i * Largura, 0, Largura, 4.5},
                                       numeros[i].valor ? Valor : Quant)));
    // Every detail element, the figures included, is set to 8 points after the loop adds them.
    for (Element &e : item.elements)
        e.font.size = 8;

    // The summary prints once, after the last line. It sums each figure's field with the same
    // format as the figure's column.
    Band &soma = s.addBand(BandKind::Summary, 8);
    soma.add(Element::line({0, 1, 190, 0}));
    soma.add(negrito(Element::label(QStringLiteral("TOTAL"), {23, 2, 40, 5}), 9));
    for (int i = 0; i < 6; ++i)
        soma.add(negrito(direita(Element::calculated(CalcKind::Sum, QLatin1String(numeros[i].campo),
                                                     {X0 + i * Largura, 2, Largura, 5}, numeros[i].valor ? Valor : Quant))));

    Band &rodape = s.addBand(BandKind::PageFooter, 7);
    rodape.add(Element::line({0, 0, 190, 0}));
    Element data = Element::systemValue(SystemKind::DateTime, {0, 1, 60, 5});
    data.font.size = 8;
    rodape.add(data);
    Element paginas = direita(Element::systemValue(SystemKind::PageNofM, {130, 1, 60, 5}));
    paginas.font.size = 8;
    rodape.add(paginas);
    return l;
}

// The header pipeline reads only the current record of cabecalho, while the lines pipeline reads
// every record of linhas.
RelatorioInventario::RelatorioInventario(ds::Dataset *cabecalho, ds::Dataset *linhas, QObject *parent)
    : m_report(std::make_unique<Report>(NomeModelo, parent)),
      m_cabecalho(std::make_unique<DatasetPipeline>(Cab, cabecalho, DatasetPipeline::Range::CurrentRecord)),
      m_linhas(std::make_unique<DatasetPipeline>(Itens, linhas, DatasetPipeline::Range::AllRecords)),
      m_configuracao(std::make_unique<CallbackPipeline>(
          QStringLiteral("Configuracao"), QStringList{QStringLiteral("TX_EMPRESA"), QStringLiteral("TX_TITULO")},
          [](const QString &campo) { return campo == QLatin1String("TX_TITULO") ? QVariant(QString()) : QVariant(); }))
{
    m_report->setLayout(layout());
    m_report->addPipeline(m_cabecalho.get());
    m_report->addPipeline(m_linhas.get());
    m_report->addPipeline(m_configuracao.get());
}

// Defined here, where the report and pipeline types are complete, so the unique_ptr members can
// destroy them.
RelatorioInventario::~RelatorioInventario() = default;

} // namespace inventory
