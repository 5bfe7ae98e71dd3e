/*
 * Builds the printed movement card. The report's built-in layout has a page header with the
 * company, the system name, the title and the column headings, one detail row per card line, and a
 * page footer with the date and page count. PipelineCartao serves the Cartao's rows by field name
 * under "Movimento", and a callback pipeline "Configuracao" answers TX_TITULO with the title
 * given. The constructor sets the layout, adds both pipelines, then the company data and, when
 * there is one, the system pipeline.
 */
#include "inventory/RelatorioCartao.h"

#include "data/EmpresaNoRelatorio.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "inventory/ufrmMovimentoEstoque.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"

namespace inventory {

using namespace report;

namespace {

// The name that binds the layout's section and its data elements to PipelineCartao.
const QString Mov = QStringLiteral("Movimento");
const QString Config = QStringLiteral("Configuracao");

// The card's rows as the report reads them.
class PipelineCartao : public Pipeline {
public:
    // Keeps a reference to the card, not a copy, so the Cartao must outlive the report that reads
    // it.
    explicit PipelineCartao(const Cartao &cartao) : Pipeline(Mov), m_cartao(cartao) {}

    QStringList fieldNames() const override
    {
        return {QStringLiteral("TP_MOVIMENTO"), QStringLiteral("DT_MOVIMENTO"), QStringLiteral("CD_DOCUMENTO"),
                QStringLiteral("TX_DESCRICAO"), QStringLiteral("CD_LOTE"), QStringLiteral("NR_QUANTIDADE"),
                QStringLiteral("NR_ESTOQUE")};
    }
    int recordCount() const override { return int(m_cartao.linhas.size()); }
    // A record outside the card's lines, or a field name not listed in fieldNames, gives an
    // invalid QVariant. Names must match exactly.
    QVariant value(int record, const QString &field) const override
    {
        if (record < 0 || record >= m_cartao.linhas.size())
            return {};
        const LinhaCartao &l = m_cartao.linhas.at(record);
        if (field == QLatin1String("TP_MOVIMENTO"))
            return l.tipo;
        if (field == QLatin1String("DT_MOVIMENTO"))
            return l.data;
        if (field == QLatin1String("CD_DOCUMENTO"))
            return l.documento;
        if (field == QLatin1String("TX_DESCRICAO"))
            return l.descricao;
        if (field == QLatin1String("CD_LOTE"))
            return l.lote;
        if (field == QLatin1String("NR_QUANTIDADE"))
            return l.quantidade;
        if (field == QLatin1String("NR_ESTOQUE"))
            return l.estoque;
        return {};
    }

private:
    const Cartao &m_cartao;
};

Element direita(Element e)
{
    e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

// Sets the size and the bold flag together, so a call without bold clears any bold the element
// already had.
Element tamanho(Element e, double size, bool bold = false)
{
    e.font.size = size;
    e.font.bold = bold;
    return e;
}

// One entry gives both a column's heading on the page header and its field on the detail band, at
// the same x and width. When numero is set, both are right-aligned.
struct Coluna {
    const char *titulo, *campo;
    double x, largura;
    const char *formato;
    bool numero;
};
// Columns run from 0 to 178+20 = 198, the length of the rules, with one unit between neighbours
// (Tipo ends at 10 and Data starts at 11).
const Coluna colunas[] = {
    {"Tipo", "TP_MOVIMENTO", 0, 10, "", false},        {"Data", "DT_MOVIMENTO", 11, 20, "dd/mm/yyyy", false},
    {"Documento", "CD_DOCUMENTO", 32, 25, "", false},  {"Descrição", "TX_DESCRICAO", 58, 80, "", false},
    {"Lote", "CD_LOTE", 139, 18, "", false},           {"Quantidade", "NR_QUANTIDADE", 158, 19, "#,0;-#,0", true},
    {"Estoque", "NR_ESTOQUE", 178, 20, "#,0;-#,0", true},
};

} // namespace

const QString RelatorioCartao::NomeModelo = QStringLiteral("Movimento de Estoque");

// The layout is static, so the template can be built without any card. The page header is 27 high:
// company and system on the first row, the template name at 7, the title at 14, a rule at 20,
// headings at 21 and a rule at 26.5.
Layout RelatorioCartao::layout()
{
    Layout l;
    l.documentName = NomeModelo;
    l.page.left = l.page.right = l.page.top = l.page.bottom = 6;
    Section &s = l.report;
    s.pipeline = Mov;

    Band &topo = s.addBand(BandKind::PageHeader, 27);
    // The company name and the system name come from pipelines named "Empresa" and "Sistema". The
    // layout only names them; it does not add them.
    topo.add(tamanho(Element::data(QStringLiteral("TX_NOME"), {0, 0, 140, 6}, {}, QStringLiteral("Empresa")), 11, true));
    Element sistema = Element::label(QStringLiteral("Sistema"), {140, 0, 18, 5});
    topo.add(tamanho(sistema, 8));
    topo.add(tamanho(Element::data(QStringLiteral("TX_SISTEMA"), {158, 0, 40, 5}, {}, QStringLiteral("Sistema")), 8));
    topo.add(tamanho(Element::label(NomeModelo, {0, 7, 198, 7}), 13, true));
    topo.add(tamanho(Element::data(QStringLiteral("TX_TITULO"), {0, 14, 198, 5}, {}, Config), 9));
    topo.add(Element::line({0, 20, 198, 0}));
    // The detail band is 4.5 high, the same as each data element placed on it.
    Band &item = s.addBand(BandKind::Detail, 4.5);
    for (const Coluna &c : colunas) {
        Element t = tamanho(Element::label(QString::fromUtf8(c.titulo), {c.x, 21, c.largura, 5}), 8, true);
        Element d = tamanho(Element::data(QLatin1String(c.campo), {c.x, 0, c.largura, 4.5}, QLatin1String(c.formato)), 8);
        topo.add(c.numero ? direita(t) : t);
        item.add(c.numero ? direita(d) : d);
    }
    topo.add(Element::line({0, 26.5, 198, 0}));

    Band &rodape = s.addBand(BandKind::PageFooter, 7);
    rodape.add(Element::line({0, 0, 198, 0}));
    rodape.add(tamanho(Element::systemValue(SystemKind::DateTime, {0, 1, 60, 5}), 8));
    rodape.add(tamanho(direita(Element::systemValue(SystemKind::PageNofM, {138, 1, 60, 5})), 8));
    return l;
}

// The lambda captures this and reads m_titulo only when the report asks for the field. So m_titulo
// being initialised after m_configuracao does no harm.
RelatorioCartao::RelatorioCartao(const Cartao &cartao, const QString &titulo, QObject *parent)
    : m_report(std::make_unique<Report>(NomeModelo, parent)),
      m_movimento(std::make_unique<PipelineCartao>(cartao)),
      m_configuracao(std::make_unique<CallbackPipeline>(
          Config, QStringList{QStringLiteral("TX_TITULO")},
          [this](const QString &campo) { return campo == QLatin1String("TX_TITULO") ? QVariant(m_titulo) : QVariant(); })),
      m_titulo(titulo)
{
    // The preview opens at page width and offers PDF as the file type.
    m_report->setPreviewOptions({true, PreviewOptions::Zoom::PageWidth, PreviewOptions::FileType::Pdf});
    m_report->setLayout(layout());
    m_report->addPipeline(m_movimento.get());
    m_report->addPipeline(m_configuracao.get());
    // Built once the report and its pipelines exist. Being declared last, it is destroyed before
    // them.
    m_empresa.emplace(*m_report);
    // Without a system pipeline on dtmSistema, no "Sistema" pipeline is added from here.
    if (dtmSistema->pplSistema)
        m_report->addPipeline(dtmSistema->pplSistema);
}

// Defined here, where the report and pipeline types are complete, so the unique_ptr members can
// destroy them.
RelatorioCartao::~RelatorioCartao() = default;

} // namespace inventory
