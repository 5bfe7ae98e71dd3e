/*
 * Builds the printed report for an entry, exit or transfer document, and the counter receipt for
 * transfers. layout() turns a Movimento into a Layout: a main section over the current header row
 * ("Cabecalho") whose detail band holds the document fields and a subreport over the lines
 * ("Itens"), with the totals placed by movement kind. RelatorioMovimento's constructor gives that
 * layout and the two dataset pipelines to a Report it owns, then ties in the company.
 * ImpressaoBalcao instead feeds one text through a callback pipeline into a single memo.
 */
#include "inventory/RelatorioMovimentos.h"

#include "data/EmpresaNoRelatorio.h"
#include "data/udtmSistema.h"
#include "dataset/Dataset.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"

namespace inventory {

using namespace report;

namespace {

// Pipeline names shared by layout() and the constructor: the sections and elements name the same
// pipelines that the constructor registers with the report.
const QString Cab = QStringLiteral("Cabecalho");
const QString Itens = QStringLiteral("Itens");
// Display format for unit prices and every money total in the layout.
const QString Money = QStringLiteral("#,##0.00");

// Takes the element by value and returns the changed copy, so it nests with negrito() around any
// Element factory call.
Element direita(Element e)
{
    e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

// Bold at size 9 unless a size is passed; the title passes 14 and the column headings pass 8.
Element negrito(Element e, double size = 9)
{
    e.font.bold = true;
    e.font.size = size;
    return e;
}

// Per-movement texts: the title, the caption before the document number, and the names of the
// header fields that hold that number and the issue date.
struct Textos {
    QString titulo, numeroRotulo, numero, data;
};

// Entrada and Saida return their own texts; any other value, Transferencia included, leaves the
// switch and gets the transfer texts below.
Textos textos(Movimento m)
{
    switch (m) {
    case Movimento::Entrada:
        return {QStringLiteral("ENTRADA DE PRODUTOS"), QStringLiteral("ENTRADA Nº"), QStringLiteral("CD_ENTRADA"),
                QStringLiteral("DT_ENTRADA")};
    case Movimento::Saida:
        return {QStringLiteral("SAIDA DE PRODUTOS"), QStringLiteral("SAIDA Nº"), QStringLiteral("CD_SAIDA"),
                QStringLiteral("DT_SAIDA")};
    case Movimento::Transferencia:
        break;
    }
    return {QStringLiteral("TRANFERÊNCIA DE PRODUTOS"), QStringLiteral("TRANSFRÊNCIA Nº"),
            QStringLiteral("CD_TRANSFERENCIA"), QStringLiteral("DT_TRANSFERENCIA")};
}

} // namespace

// Same fall-through as textos(): only Entrada and Saida have their own names. The result is used
// as both the layout's document name and the Report's name.
QString RelatorioMovimento::nomeModelo(Movimento m)
{
    switch (m) {
    case Movimento::Entrada:
        return QStringLiteral("Entradas de Produtos");
    case Movimento::Saida:
        return QStringLiteral("Saídas de Produtos");
    case Movimento::Transferencia:
        break;
    }
    return QStringLiteral("Transferências de Produtos");
}

Layout RelatorioMovimento::layout(Movimento m)
{
    const Textos t = textos(m);
    Layout l;
    l.documentName = nomeModelo(m);
    // Margins of 10 on every side. The rules drawn across the bands are 190 wide, which is also
    // where the last column ends (166 + 24).
    l.page.left = l.page.right = 10;
    l.page.top = l.page.bottom = 10;
    Section &s = l.report;
    // The main section walks the header pipeline, which the constructor sets to the current record
    // only, so one document is printed each time.
    s.pipeline = Cab;

    // The header of the document, then its lines.
    Band &detail = s.addBand(BandKind::Detail, 62);
    // The logo is read from the "Empresa" pipeline rather than the section's, so it needs the
    // company pipeline that RelatorioMovimento ties in through m_empresa.
    Element logo = Element::image({0, 0, 40, 20});
    logo.pipeline = QStringLiteral("Empresa");
    logo.field = QStringLiteral("BL_LOGOMARCA");
    detail.add(logo);
    detail.add(negrito(Element::label(t.titulo, {45, 4, 95, 8}), 14));
    detail.add(negrito(Element::label(t.numeroRotulo, {140, 2, 25, 5})));
    detail.add(negrito(direita(Element::data(t.numero, {165, 2, 25, 5}))));
    detail.add(Element::label(QStringLiteral("EMISSÃO:"), {140, 8, 25, 5}));
    detail.add(direita(Element::data(t.data, {165, 8, 25, 5}, QStringLiteral("dd/mm/yyyy"))));
    detail.add(Element::line({0, 22, 190, 0}));
    // Running top of the next field row below the rule at 22. Each campo() call adds 6, so the
    // order of the calls below decides where each row lands.
    double y = 24;
    // Captures y by reference: every call places a caption in 0..32 and the field in 32..190 at
    // the current y, then moves y down by 6.
    const auto campo = [&](const QString &rotulo, const QString &field) {
        detail.add(Element::label(rotulo, {0, y, 32, 5}));
        detail.add(Element::data(field, {32, y, 158, 5}));
        y += 6;
    };
    // Trace of y: a transfer puts Estoque Saída at 24 and Estoque Entrada at 30; the other kinds
    // put Estoque at 24.
    if (m == Movimento::Transferencia) {
        campo(QStringLiteral("Estoque Saída:"), QStringLiteral("TX_ESTOQUE_SAIDA"));
        campo(QStringLiteral("Estoque Entrada:"), QStringLiteral("TX_ESTOQUE_ENTRADA"));
    } else {
        campo(QStringLiteral("Estoque:"), QStringLiteral("TX_ESTOQUE"));
    }
    // Only entries have a cost centre row. Histórico then lands at 36 for entries and transfers
    // and at 30 for exits.
    if (m == Movimento::Entrada)
        campo(QStringLiteral("Centro de Custo:"), QStringLiteral("TX_CENTROCUSTO"));
    campo(QStringLiteral("Histórico:"), QStringLiteral("TX_HISTORICO"));
    // The observations memo goes at the current y: 42 for entries and transfers, 36 for exits. y
    // then moves 7, to 49 or 43, where the lines subreport starts.
    detail.add(Element::memo(QStringLiteral("TL_OBSERVACOES"), {0, y, 190, 5}));
    y += 7;

    // The lines are a separate section over the "Itens" pipeline, which the constructor opens with
    // all records. This gives one column-header band and one detail band per line.
    Section linhas;
    linhas.pipeline = Itens;
    Band &titulos = linhas.addBand(BandKind::ColumnHeader, 7);
    titulos.add(negrito(Element::label(QStringLiteral("CÓDIGO"), {0, 0, 24, 5}), 8));
    titulos.add(negrito(Element::label(QStringLiteral("DESCRIÇÃO DOS PRODUTOS E/OU SERVIÇOS"), {25, 0, 85, 5}), 8));
    titulos.add(negrito(Element::label(QStringLiteral("UNID"), {111, 0, 12, 5}), 8));
    titulos.add(negrito(direita(Element::label(QStringLiteral("QUANT"), {124, 0, 18, 5})), 8));
    titulos.add(negrito(direita(Element::label(QStringLiteral("VALOR UNIT"), {143, 0, 22, 5})), 8));
    titulos.add(negrito(direita(Element::label(QStringLiteral("VALOR TOTAL"), {166, 0, 24, 5})), 8));
    titulos.add(Element::line({0, 6, 190, 0}));
    Band &item = linhas.addBand(BandKind::Detail, 5);
    item.add(Element::data(QStringLiteral("CD_PRODUTO"), {0, 0, 24, 5}));
    item.add(Element::data(QStringLiteral("TX_PRODUTO"), {25, 0, 85, 5}));
    item.add(Element::data(QStringLiteral("TX_UNIDADE"), {111, 0, 12, 5}));
    item.add(direita(Element::data(QStringLiteral("NR_QUANTIDADE"), {124, 0, 18, 5})));
    item.add(direita(Element::data(QStringLiteral("VL_UNITARIO"), {143, 0, 22, 5}, Money)));
    item.add(direita(Element::data(QStringLiteral("VL_TOTAL"), {166, 0, 24, 5}, Money)));
    // Sets the size on all six item fields at once, after they are added, so each line prints at 9
    // whatever the factories set.
    for (Element &e : item.elements)
        e.font.size = 9;
    // Entries and transfers close the lines with their own total band. Exits get their total in
    // the main section below instead.
    if (m != Movimento::Saida) {
        Band &soma = linhas.addBand(BandKind::Summary, 9);
        soma.add(Element::line({0, 1, 190, 0}));
        soma.add(negrito(Element::label(QStringLiteral("TOTAL:"), {100, 2, 20, 5})));
        // The quantity total is summed over the lines. Transfers format it with the "#,0;-#,0"
        // pattern; entries pass an empty format.
        soma.add(negrito(direita(Element::calculated(CalcKind::Sum, QStringLiteral("NR_QUANTIDADE"), {124, 2, 18, 5},
                                                     m == Movimento::Transferencia ? QStringLiteral("#,0;-#,0")
                                                                                   : QString()))));
        // Transfers sum VL_TOTAL over the lines. Entries print the header's VL_TOTAL, naming the
        // Cab pipeline explicitly because this band belongs to the "Itens" section.
        if (m == Movimento::Transferencia)
            soma.add(negrito(direita(Element::calculated(CalcKind::Sum, QStringLiteral("VL_TOTAL"), {166, 2, 24, 5}, Money))));
        else
            soma.add(negrito(direita(Element::data(QStringLiteral("VL_TOTAL"), {166, 2, 24, 5}, Money, Cab))));
    }
    // The subreport starts at the y left by the field rows and memo: 49 for entries and transfers,
    // 43 for exits.
    detail.add(Element::subReport({0, y, 190, 5}, linhas));

    // For exits the total is a main-section summary after the detail band. It reads VL_TOTAL in
    // the section whose pipeline is Cab.
    if (m == Movimento::Saida) {
        Band &resumo = s.addBand(BandKind::Summary, 9);
        resumo.add(Element::line({0, 1, 190, 0}));
        resumo.add(negrito(Element::label(QStringLiteral("VALOR TOTAL:"), {120, 2, 40, 5})));
        resumo.add(negrito(direita(Element::data(QStringLiteral("VL_TOTAL"), {160, 2, 30, 5}, Money))));
    }

    // Footer on every page: a rule, the print date and time on the left and the page count on the
    // right, both at size 8.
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

// The report gets nomeModelo() as its name and the Qt parent. The header pipeline serves only the
// current record; the lines pipeline serves all records of its dataset.
RelatorioMovimento::RelatorioMovimento(Movimento movimento, ds::Dataset *cabecalho, ds::Dataset *linhas, QObject *parent)
    : m_report(std::make_unique<Report>(nomeModelo(movimento), parent)),
      m_cabecalho(std::make_unique<DatasetPipeline>(Cab, cabecalho, DatasetPipeline::Range::CurrentRecord)),
      m_linhas(std::make_unique<DatasetPipeline>(Itens, linhas, DatasetPipeline::Range::AllRecords))
{
    m_report->setLayout(layout(movimento));
    m_report->addPipeline(m_cabecalho.get());
    m_report->addPipeline(m_linhas.get());
    // Tied in last, after both pipelines are registered on the report it is given.
    m_empresa.emplace(*m_report);
}

RelatorioMovimento::~RelatorioMovimento() = default;

// Used as the Report name and as the layout's document name.
const QString ImpressaoBalcao::NomeModelo = QStringLiteral("Transferências de Produtos - Balcão");

// m_texto is declared before m_pipeline, so it is set before the callback exists. The callback
// reads m_texto at each call and returns a null QVariant for any field other than TX_TEXTO.
ImpressaoBalcao::ImpressaoBalcao(const QString &texto)
    : m_texto(texto),
      m_pipeline(std::make_unique<CallbackPipeline>(
          QStringLiteral("Impressao"), QStringList{QStringLiteral("TX_TEXTO")},
          [this](const QString &field) { return field == QLatin1String("TX_TEXTO") ? QVariant(m_texto) : QVariant(); },
          1)),
      m_report(std::make_unique<Report>(NomeModelo))
{
    Layout l;
    l.documentName = NomeModelo;
    // No margins, so the 210-wide memo spans the whole page. The Courier New font is fixed-pitch,
    // which keeps text laid out in columns aligned.
    l.page.left = l.page.right = l.page.top = l.page.bottom = 0;
    l.report.pipeline = QStringLiteral("Impressao");
    Element memo = Element::memo(QStringLiteral("TX_TEXTO"), {0, 0, 210, 5});
    memo.font = FontSpec{QStringLiteral("Courier New"), 10};
    l.report.addBand(BandKind::Detail, 5).add(memo);
    // m_pipeline is declared before m_report, so it is destroyed after the report that holds its
    // pointer.
    m_report->setLayout(l);
    m_report->addPipeline(m_pipeline.get());
}

ImpressaoBalcao::~ImpressaoBalcao() = default;

} // namespace inventory
