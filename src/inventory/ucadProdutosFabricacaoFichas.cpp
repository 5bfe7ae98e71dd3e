/*
 * Builds and prepares the two printed manufacturing sheets for one product: the composition sheet
 * (its bill of materials) and the process sheet (its production steps). composicao and processos
 * each lay out a page header, column titles, a detail band repeated once per row of the pipeline
 * named Linhas, and a shared footer. The constructor reads the composition rows for the product's
 * ID, wraps the product's current row and the sheet's rows in pipelines, and attaches the chosen
 * layout. The pipeline names below tie the layouts' data fields to the pipelines the constructor
 * registers, so they must match in both places.
 */
#include "inventory/ucadProdutosFabricacaoFichas.h"

#include "data/EmpresaNoRelatorio.h"
#include "data/udtmSistema.h"
#include "dataset/Dataset.h"
#include "dataset/Query.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"

namespace inventory {

using namespace report;

namespace {

// Data fields name their pipeline by these strings; a field with no pipeline given reads from the
// section's own pipeline, Linhas.
const QString Produto = QStringLiteral("Produto");
const QString Linhas = QStringLiteral("Linhas");
const QString Empresa = QStringLiteral("Empresa");

// Returns a bold copy at the given size, 10 unless told otherwise, so calls can nest with direita.
Element negrito(Element e, double size = 10)
{
    e.font.bold = true;
    e.font.size = size;
    return e;
}

Element direita(Element e)
{
    // The alignment is replaced outright, so any earlier alignment of the element is lost.
    e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

// Footer used by both sheets: a rule across the 190-wide page, the print date and time at the
// left, and page N of M right-aligned in the span from 130 to 190.
void rodape(Section &s)
{
    Band &b = s.addBand(BandKind::PageFooter, 7);
    b.add(Element::line({0, 0, 190, 0}));
    Element data = Element::systemValue(SystemKind::DateTime, {0, 1, 60, 5});
    data.font.size = 8;
    b.add(data);
    Element paginas = direita(Element::systemValue(SystemKind::PageNofM, {130, 1, 60, 5}));
    paginas.font.size = 8;
    b.add(paginas);
}

Layout composicao()
{
    Layout l;
    l.documentName = FichaFabricacao::nomeModelo(FichaFabricacao::Tipo::Composicao);
    Section &s = l.report;
    s.pipeline = Linhas;

    // The header's product fields read the Produto pipeline, which only ever exposes its current
    // record, so every page shows the same product.
    Band &cabecalho = s.addBand(BandKind::PageHeader, 30);
    cabecalho.add(negrito(Element::data(QStringLiteral("TX_NOME"), {0, 0, 190, 6}, {}, Empresa), 12));
    cabecalho.add(negrito(Element::label(QStringLiteral("Formulário de Composição de Produto"), {0, 7, 190, 7}), 14));
    cabecalho.add(negrito(Element::data(QStringLiteral("CD_PRODUTO"), {0, 16, 30, 5}, {}, Produto)));
    cabecalho.add(negrito(Element::data(QStringLiteral("TX_DESCRICAO"), {32, 16, 158, 5}, {}, Produto)));
    cabecalho.add(Element::line({0, 23, 190, 0}));
    cabecalho.add(negrito(Element::label(QStringLiteral("Matéria Prima"), {0, 24, 120, 5}), 9));
    cabecalho.add(negrito(direita(Element::label(QStringLiteral("Produto"), {125, 24, 65, 5})), 9));

    Band &titulos = s.addBand(BandKind::ColumnHeader, 7);
    titulos.add(negrito(Element::label(QStringLiteral("Código"), {0, 0, 28, 5}), 9));
    titulos.add(negrito(Element::label(QStringLiteral("Componente"), {30, 0, 80, 5}), 9));
    titulos.add(negrito(Element::label(QStringLiteral("Unidade"), {112, 0, 16, 5}), 9));
    titulos.add(negrito(direita(Element::label(QStringLiteral("Quant. Unitária"), {130, 0, 28, 5})), 9));
    titulos.add(negrito(direita(Element::label(QStringLiteral("Quant.Total"), {160, 0, 30, 5})), 9));
    titulos.add(Element::line({0, 6, 190, 0}));

    // The unit quantity goes in both columns: the sheet is for one unit made.
    Band &linha = s.addBand(BandKind::Detail, 5);
    linha.add(Element::data(QStringLiteral("CD_PRODUTO"), {0, 0, 28, 5}));
    linha.add(Element::data(QStringLiteral("TX_DESCRICAO"), {30, 0, 80, 5}));
    linha.add(Element::data(QStringLiteral("TX_UNIDADE"), {112, 0, 16, 5}));
    linha.add(direita(Element::data(QStringLiteral("NR_QUANTIDADE"), {130, 0, 28, 5}, QStringLiteral("0.000"))));
    linha.add(direita(Element::data(QStringLiteral("NR_QUANTIDADE"), {160, 0, 30, 5}, QStringLiteral("0.000"))));
    // Runs after every detail element has been added, so the whole row prints at size 9, whatever
    // each element had before.
    for (Element &e : linha.elements)
        e.font.size = 9;
    rodape(s);
    return l;
}

Layout processos()
{
    Layout l;
    l.documentName = FichaFabricacao::nomeModelo(FichaFabricacao::Tipo::Processos);
    Section &s = l.report;
    s.pipeline = Linhas;

    Band &cabecalho = s.addBand(BandKind::PageHeader, 30);
    cabecalho.add(negrito(Element::data(QStringLiteral("TX_DESCRICAO"), {0, 0, 150, 6}, {}, Produto), 12));
    cabecalho.add(negrito(direita(Element::data(QStringLiteral("CD_PRODUTO"), {150, 0, 40, 6}, {}, Produto)), 12));
    cabecalho.add(Element::data(QStringLiteral("TX_NOME"), {0, 7, 190, 5}, {}, Empresa));
    cabecalho.add(negrito(Element::label(QStringLiteral("Formulário de Processos de Produto"), {0, 13, 190, 7}), 14));
    cabecalho.add(Element::label(QStringLiteral("Versão do Processo:"), {0, 22, 40, 5}));
    cabecalho.add(Element::data(QStringLiteral("TX_PROCESSO_VERSAO"), {40, 22, 40, 5}, {}, Produto));

    Band &titulos = s.addBand(BandKind::ColumnHeader, 7);
    titulos.add(negrito(Element::label(QStringLiteral("Seq."), {0, 0, 14, 5}), 9));
    titulos.add(negrito(Element::label(QStringLiteral("Operação"), {16, 0, 74, 5}), 9));
    titulos.add(negrito(Element::label(QStringLiteral("Máquina"), {92, 0, 74, 5}), 9));
    titulos.add(negrito(Element::label(QStringLiteral("Tempo"), {168, 0, 22, 5}), 9));
    titulos.add(Element::line({0, 6, 190, 0}));

    // The band is 12 high: one line of fields at y 0, then the step's description at y 6.
    Band &passo = s.addBand(BandKind::Detail, 12);
    passo.add(Element::data(QStringLiteral("NR_SEQUENCIA"), {0, 0, 14, 5}));
    passo.add(Element::data(QStringLiteral("TX_OPERACAO"), {16, 0, 74, 5}));
    passo.add(Element::data(QStringLiteral("TX_MAQUINA"), {92, 0, 74, 5}));
    passo.add(Element::data(QStringLiteral("HR_TEMPO"), {168, 0, 22, 5}));
    Element descricao = Element::memo(QStringLiteral("TL_DESCRICAO"), {16, 6, 174, 5});
    // Lets the memo grow past its 5 units of height when the step's description runs long.
    descricao.stretch = true;
    passo.add(descricao);
    for (Element &e : passo.elements)
        e.font.size = 9;
    rodape(s);
    return l;
}

} // namespace

QString FichaFabricacao::nomeModelo(Tipo tipo)
{
    // Any type other than Composicao gets the process sheet's name.
    return tipo == Tipo::Composicao ? QStringLiteral("Formulário de Composição de Produtos")
                                    : QStringLiteral("Formulário de Processo de Fabricação");
}

Layout FichaFabricacao::layout(Tipo tipo)
{
    return tipo == Tipo::Composicao ? composicao() : processos();
}

// The product dataset must be non-null and positioned on the product to print, since its
// ID_PRODUTO is read right away. The process dataset is used only for the process sheet.
FichaFabricacao::FichaFabricacao(Tipo tipo, ds::Dataset *produto, ds::Dataset *passos)
    : m_report(std::make_unique<Report>(nomeModelo(tipo))),
      m_produto(std::make_unique<DatasetPipeline>(Produto, produto, DatasetPipeline::Range::CurrentRecord))
{
    // Opened for both sheets, as the form always did; the process sheet does not print it.
    m_composicao = std::make_unique<ds::Query>(dtmSistema->IBODatabase);
    m_composicao->setSql(QStringLiteral(
        "SELECT DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, GRL_PRODUTOS_COMPOSICAO.* "
        "FROM GRL_PRODUTOS_COMPOSICAO, DWQ_PRODUTOS "
        "WHERE GRL_PRODUTOS_COMPOSICAO.ID_COMPONENTE = DWQ_PRODUTOS.ID_PRODUTO "
        "AND GRL_PRODUTOS_COMPOSICAO.ID_PRODUTO = :ID_PRODUTO ORDER BY GRL_PRODUTOS_COMPOSICAO.ID_COMPOSICAO"));
    // The query's rows are the product's components, joined to the product table for each
    // component's code and description, in the order they were recorded.
    m_composicao->setParam(QStringLiteral("ID_PRODUTO"), (*produto)[QStringLiteral("ID_PRODUTO")].value());
    m_composicao->open();

    // The cast gives both branches of the conditional the type Dataset pointer.
    m_linhas = std::make_unique<DatasetPipeline>(Linhas, tipo == Tipo::Composicao ? static_cast<ds::Dataset *>(m_composicao.get())
                                                                                   : passos);
    m_report->setLayout(layout(tipo));
    m_report->addPipeline(m_produto.get());
    m_report->addPipeline(m_linhas.get());
    // Built last, once the report has its layout and both pipelines; the layout's TX_NOME fields
    // read from the pipeline named Empresa, which is neither of the two added above.
    m_empresa.emplace(*m_report);
}

FichaFabricacao::~FichaFabricacao() = default;

} // namespace inventory
