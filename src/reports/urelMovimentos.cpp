/*
 * Builds the shared form of the movement listings and runs them. The constructor makes a read-only
 * query over the configured documents table and a dataset pipeline over it. It also makes a
 * callback pipeline that answers the header title, then lays out a period box and a "Visualizar"
 * row. Subclasses insert their filter and option groups above that row and build their reports
 * with criarRelatorio, which uses the static layout. FormCreate opens the header's tables and
 * loads each declared filter. btnVisualizarClick composes the SQL from the configuration, the
 * period and each filter in declaration order, stores the title the callback pipeline answers,
 * opens the query and previews the report relatorio() picks.
 */
#include "reports/urelMovimentos.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "os/Clock.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "reports/Controles.h"
#include "reports/Filtros.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace report;

namespace {

// Two-section patterns, positive then negative, with thousands grouping: quantities show no
// decimals, values show two.
const QString Quantidade = QStringLiteral("#,0;-#,0");
const QString Valor = QStringLiteral("#,0.00;-#,0.00");
// Name of the callback pipeline; the header's TX_TITULO element looks it up by this name, so both
// must stay equal.
const QString Configuracao = QStringLiteral("Configuracao");

// Takes the element by value and returns the changed copy, so it can wrap another helper's result.
Element direita(Element e)
{
    e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

// Also sets boldness, which defaults to false, so wrapping an element clears any bold set before.
Element tamanho(Element e, double pontos, bool negrito = false)
{
    e.font.size = pontos;
    e.font.bold = negrito;
    return e;
}

} // namespace

// The content width of 198 used throughout is the A4 width of 210 less the two margins of 6; every
// x and width below fits inside it.
Layout TrelMovimentos::layout(const QString &titulo, const QString &pipeline, const QString &colunaData, bool resumido)
{
    Layout l;
    l.documentName = titulo;
    l.page.paper = Paper::A4;
    l.page.left = l.page.right = l.page.top = l.page.bottom = 6;
    Section &s = l.report;
    s.pipeline = pipeline;

    // Header rows: company and system at 0, caption at 7, the run's title at 13, a rule at 19,
    // column titles at 20 and a rule at 26, all within the band height of 28.
    Band &cabecalho = s.addBand(BandKind::PageHeader, 28);
    cabecalho.add(tamanho(Element::data(QStringLiteral("TX_NOME"), {0, 0, 120, 6}, {}, QStringLiteral("Empresa")), 11, true));
    cabecalho.add(direita(tamanho(Element::label(QStringLiteral("Sistema"), {120, 0, 38, 5}), 9)));
    cabecalho.add(tamanho(Element::data(QStringLiteral("TX_SISTEMA"), {159, 0, 39, 5}, {}, QStringLiteral("Sistema")), 9));
    cabecalho.add(tamanho(Element::label(titulo, {0, 7, 198, 5}), 10, true));
    cabecalho.add(tamanho(Element::data(QStringLiteral("TX_TITULO"), {0, 13, 198, 5}, {}, Configuracao), 9));
    cabecalho.add(Element::line({0, 19, 198, 0}));
    // Column titles are bold at size 8; numeric columns are right-aligned to match their values
    // below.
    const auto coluna = [&](const QString &texto, const QRectF &r, bool aDireita) {
        Element e = tamanho(Element::label(texto, r), 8, true);
        cabecalho.add(aDireita ? direita(e) : e);
    };
    // The summed form drops the date and unit price. Its description starts at 31 and is 107 wide
    // instead of 51 and 87, so it ends at 138, just before the quantity at 139.
    if (resumido) {
        coluna(QStringLiteral("Código Produto"), {0, 20, 30, 5}, false);
        coluna(QStringLiteral("Descrição do Produto"), {31, 20, 107, 5}, false);
    } else {
        coluna(QStringLiteral("Emissão"), {0, 20, 18, 5}, false);
        coluna(QStringLiteral("Código Produto"), {20, 20, 30, 5}, false);
        coluna(QStringLiteral("Descrição do Produto"), {51, 20, 87, 5}, false);
        coluna(QStringLiteral("Valor Unitário"), {157, 20, 20, 5}, true);
    }
    coluna(QStringLiteral("Quant."), {139, 20, 17, 5}, true);
    coluna(QStringLiteral("Valor Total"), {178, 20, 20, 5}, true);
    cabecalho.add(Element::line({0, 26, 198, 0}));

    // Shared rectangles, so the header title, each line and each total of quantity and value sit
    // in the same columns.
    const QRectF quantidade(139, 0, 17, 5), total(178, 0, 20, 5);
    if (resumido) {
        // One line per product: its group's sums, no line of its own.
        const int g = s.addGroup({QStringLiteral("CD_PRODUTO"), false, true}, 0, 5);
        // The group header is hidden, so a product prints only in its footer band.
        s.band(BandKind::GroupHeader, g)->visible = false;
        Band &produto = *s.band(BandKind::GroupFooter, g);
        produto.add(tamanho(Element::data(QStringLiteral("CD_PRODUTO"), {0, 0, 30, 5}), 8));
        produto.add(tamanho(Element::data(QStringLiteral("TX_DESCRICAO"), {31, 0, 107, 5}), 8));
        // These sums are placed in the product's footer, so they add the quantity and value of
        // that product's lines.
        produto.add(tamanho(direita(Element::calculated(CalcKind::Sum, QStringLiteral("NR_QUANTIDADE"), quantidade, Quantidade)), 8));
        produto.add(tamanho(direita(Element::calculated(CalcKind::Sum, QStringLiteral("VL_TOTAL"), total, Valor)), 8));
        // The detail band exists but is hidden, so the lines are not printed one by one.
        s.addBand(BandKind::Detail, 5).visible = false;
        // This summary carries only the "Total" label between two rules; it holds no calculated
        // elements.
        Band &fim = s.addBand(BandKind::Summary, 9);
        fim.add(Element::line({0, 1, 198, 0}));
        fim.add(tamanho(Element::label(QStringLiteral("Total"), {0, 2, 30, 5}), 8, true));
        fim.add(Element::line({0, 8, 198, 0}));
    } else {
        Band &linha = s.addBand(BandKind::Detail, 5);
        // The date comes from the configured column, for example DT_ENTRADA, printed as day, month
        // and year.
        linha.add(tamanho(Element::data(colunaData, {0, 0, 18, 5}, QStringLiteral("dd/mm/yyyy")), 8));
        linha.add(tamanho(Element::data(QStringLiteral("CD_PRODUTO"), {20, 0, 30, 5}), 8));
        linha.add(tamanho(Element::data(QStringLiteral("TX_DESCRICAO"), {51, 0, 87, 5}), 8));
        linha.add(tamanho(direita(Element::data(QStringLiteral("NR_QUANTIDADE"), quantidade, Quantidade)), 8));
        linha.add(tamanho(direita(Element::data(QStringLiteral("VL_UNITARIO"), {157, 0, 20, 5}, Valor)), 8));
        linha.add(tamanho(direita(Element::data(QStringLiteral("VL_TOTAL"), total, Valor)), 8));
        Band &fim = s.addBand(BandKind::Summary, 8);
        fim.add(Element::line({0, 1, 198, 0}));
        fim.add(tamanho(Element::label(QStringLiteral("Total"), {0, 2, 30, 5}), 8, true));
        // Totals move down by 2, off the rule at 1 and onto the row of the "Total" label at 2.
        fim.add(tamanho(direita(Element::calculated(CalcKind::Sum, QStringLiteral("NR_QUANTIDADE"), quantidade.translated(0, 2), Quantidade)), 8, true));
        fim.add(tamanho(direita(Element::calculated(CalcKind::Sum, QStringLiteral("VL_TOTAL"), total.translated(0, 2), Valor)), 8, true));
    }

    // Date and time at the left; page number of count right-aligned in the box from 118 to 198.
    Band &rodape = s.addBand(BandKind::PageFooter, 6);
    rodape.add(tamanho(Element::systemValue(SystemKind::DateTime, {0, 1, 80, 4}), 8));
    rodape.add(tamanho(direita(Element::systemValue(SystemKind::PageNofM, {118, 1, 80, 4})), 8));
    return l;
}

// The initial statement returns no rows; each run replaces it through the command's aplicar.
TrelMovimentos::TrelMovimentos(const TrelMovimentosConfig &config, QWidget *owner) : TmstMaster(owner), m_config(config)
{
    setObjectName(config.nome);
    setWindowTitle(config.titulo);

    qryListagem = new ds::Query(dtmSistema->IBODatabase, this);
    qryListagem->setObjectName(config.consulta);
    qryListagem->setReadOnlyQuery(true);
    qryListagem->setSql(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(config.documentos));
    // The pipeline takes the configured name, which layout also writes into the section, so the
    // report finds its lines by that name.
    pplListagem = new DatasetPipeline(config.pipeline, qryListagem, DatasetPipeline::Range::AllRecords, this);
    // Offers the single field TX_TITULO, answered by pplConfiguracaoGetFieldValue from the title
    // of the last run.
    pplConfiguracao = new CallbackPipeline(
        Configuracao, {QStringLiteral("TX_TITULO")},
        [this](const QString &fieldName) { return pplConfiguracaoGetFieldValue(fieldName); }, 99999999, this);

    // Kept in a member so adicionarFiltro and adicionarOpcoes can insert above the button row
    // added at the end of this constructor.
    m_corpo = new QVBoxLayout(client());
    auto *periodo = new QGroupBox(QStringLiteral(" Período "), client());
    periodo->setObjectName(QStringLiteral("grpPeriodo"));
    auto *linha = new QHBoxLayout(periodo);
    edtDataInicial = reports::caixaData(periodo, QStringLiteral("edtDataInicial"));
    edtDataFinal = reports::caixaData(periodo, QStringLiteral("edtDataFinal"));
    linha->addWidget(edtDataInicial);
    linha->addWidget(new QLabel(QStringLiteral("até"), periodo));
    linha->addWidget(edtDataFinal);
    linha->addStretch();
    m_corpo->addWidget(periodo);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), client());
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    botoes->addWidget(btnVisualizar);
    m_corpo->addLayout(botoes);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnVisualizarClick(); }); });
}

reports::Filtro *TrelMovimentos::adicionarFiltro(const QString &titulo, const QString &nomeCaixa, const QString &nomeTodos,
                                                 ds::Dataset *lista, const QString &chave, const QString &coluna,
                                                 const QString &parametro,
                                                 const QString &rotulo, QComboBox *&caixa, QCheckBox *&todos)
{
    // Inserts just before the last item, the button row. After the constructor the layout holds 2
    // items, so the first group goes to index 1 and the next to 2; groups therefore appear below
    // the period in call order.
    m_corpo->insertWidget(m_corpo->count() - 1, reports::grupoFiltro(client(), titulo, nomeCaixa, nomeTodos, caixa, todos));
    // The filter lists TX_DESCRICAO from lista, keyed by chave.
    auto *filtro = new reports::Filtro(caixa, todos, lista, chave, QStringLiteral("TX_DESCRICAO"), this);
    // Declaration order here is the order of the conditions in the SQL and of the parts of the
    // title.
    m_filtros.append({filtro, coluna, parametro, rotulo});
    return filtro;
}

QButtonGroup *TrelMovimentos::adicionarOpcoes(const QString &nome, const QString &titulo, const QStringList &opcoes)
{
    QButtonGroup *botoes = nullptr;
    // grupoOpcoes sets botoes through its reference parameter; the group is laid out in one row.
    m_corpo->insertWidget(m_corpo->count() - 1,
                          reports::grupoOpcoes(client(), nome, titulo, opcoes, botoes, reports::Disposicao::Linha));
    return botoes;
}

// The header reads TX_NOME from the "Empresa" pipeline and TX_SISTEMA from "Sistema", so both
// shared pipelines must be added next to the listing and the configuration.
Report *TrelMovimentos::criarRelatorio(const QString &nome, const QString &modelo, const QString &titulo, bool resumido)
{
    auto *r = new Report(modelo, this);
    r->setObjectName(nome);
    r->setLayout(layout(titulo, m_config.pipeline, m_config.colunaData, resumido));
    r->addPipeline(pplListagem);
    r->addPipeline(pplConfiguracao);
    r->addPipeline(dtmSistema->pplEmpresa);
    r->addPipeline(dtmSistema->pplSistema);
    return r;
}

void TrelMovimentos::FormCreate()
{
    // Not the inherited one: a report form is not recorded as the current form.
    dtmSistema->tblEmpresa->open();
    dtmSistema->tblRelatorios->open();
    // Only filters declared before FormCreate runs get loaded here.
    for (const FiltroDeclarado &f : std::as_const(m_filtros))
        f.filtro->carregar();
}

QVariant TrelMovimentos::pplConfiguracaoGetFieldValue(const QString &fieldName) const
{
    if (fieldName == QLatin1String("TX_TITULO"))
        return m_titulo;
    // Any other field gets an empty value. The title stays empty until the first run.
    return QVariant();
}

// Product code by default; a subclass can override it. It is the leading key of the ORDER BY,
// ahead of the document's date and code.
QString TrelMovimentos::ordem() const
{
    return QStringLiteral("DWQ_PRODUTOS.CD_PRODUTO");
}

void TrelMovimentos::btnVisualizarClick()
{
    const TrelMovimentosConfig &c = m_config;
    const QString doc = c.documentos, item = c.itens;
    reports::Comando comando;
    // With the entries configuration this selects DWQ_ENTRADAS.DT_ENTRADA and
    // DWQ_ENTRADAS.CD_ENTRADA, followed by the product's code and description.
    comando << QStringLiteral(" SELECT  %1.%2,  %1.%3,  DWQ_PRODUTOS.CD_PRODUTO,  DWQ_PRODUTOS.TX_DESCRICAO, ")
                   .arg(doc, c.colunaData, c.colunaCodigo);
    // Puts the stock unit between the description and the item columns when the configuration asks
    // for it.
    if (c.unidade)
        comando << QStringLiteral(" DWQ_PRODUTOS.TX_UNIDADE_ESTOQUE, ");
    // The join takes one row per document item, e.g. DWQ_ENTRADAS.ID_ENTRADA =
    // DWQ_ENTRADAS_PRODUTOS.ID_ENTRADA, plus the product row of each item.
    comando << QStringLiteral(" %1.NR_QUANTIDADE,  %1.VL_UNITARIO,  %1.VL_TOTAL ").arg(item)
            << QStringLiteral(" FROM %1, %2, DWQ_PRODUTOS ").arg(doc, item)
            << QStringLiteral(" WHERE  %1.%3 = %2.%3 ").arg(doc, item, c.chave)
            // A cancelled document is left out even where its lines were kept.
            << QStringLiteral(" AND COALESCE(%1.TP_SITUACAO, '') <> 'X' ").arg(doc)
            << QStringLiteral(" AND %1.ID_PRODUTO = DWQ_PRODUTOS.ID_PRODUTO ").arg(item)
            // The end day is included whatever time of day a document carries.
            << QStringLiteral(" AND %1.%2 >= :DATA_INICIAL AND %1.%2 < :DIA_SEGUINTE").arg(doc, c.colunaData);
    comando.params.insert(QStringLiteral("DATA_INICIAL"), edtDataInicial->date());
    // For an end date of the 31st the bound is the 1st of the next month, and "< bound" keeps a
    // document issued late on the 31st.
    comando.params.insert(QStringLiteral("DIA_SEGUINTE"), edtDataFinal->date().addDays(1));

    // The title uses the boxes' displayed text, not the dates bound as parameters.
    QString titulo = QStringLiteral("Emissão: ") + edtDataInicial->text() + QStringLiteral(" a ") + edtDataFinal->text();
    for (const FiltroDeclarado &f : std::as_const(m_filtros)) {
        // Each filter's condition is on the documents' table column, and its title part is joined
        // with two spaces, giving "Emissão: <start> a <end>  <part>  <part>".
        const reports::Condicao condicao = f.filtro->condicao(doc + QLatin1Char('.') + f.coluna, f.parametro, f.rotulo);
        comando << condicao;
        titulo += QStringLiteral("  ") + condicao.titulo;
    }
    // Lines of one product in a fixed order, so that two runs print alike.
    comando << QStringLiteral(" ORDER BY %1, %2.%3, %2.%4").arg(ordem(), doc, c.colunaData, c.colunaCodigo);
    // Stored before the query opens, so the callback pipeline answers the new title during the
    // preview.
    m_titulo = titulo;

    // Whatever happens in between, the button is ready for the next run afterwards.
    QPointer<QPushButton> botao = btnVisualizar;
    // Disabled so a second click can't start a run while this one is open.
    botao->setEnabled(false);
    // The destructor runs when the method leaves, also by an exception from open or the preview.
    // The QPointer is null if the button has been destroyed in the meantime, and then nothing is
    // touched.
    struct Pronto {
        QPointer<QPushButton> &botao;
        ~Pronto()
        {
            if (botao)
                botao->setEnabled(true);
        }
    } pronto{botao};

    // aplicar hands the composed SQL and its parameters to the query before it opens; the preview
    // then reads it through the listing pipeline.
    comando.aplicar(*qryListagem);
    qryListagem->open();
    dtmSistema->VisualizarRelatorio(relatorio());
}
