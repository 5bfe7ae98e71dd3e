/*
 * Lists products in six formats: a plain list, by class, by class and group, by supplier, a price
 * table and a counting sheet. The constructor builds a products query and a groups query, the
 * pipelines, the filter groups on the left, the options on the right and one report per format
 * from the static layout. FormCreate opens the tables and loads the filters, then the groups for
 * the chosen class, which reload whenever the class changes. btnVisualizarClick builds the SQL
 * through comando and the title through montarTitulo, kept for the configuration pipeline. It
 * opens the products query, previews the report the format radio picks, then closes the query and
 * enables the button again.
 */
#include "reports/urelProdutos.h"

#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "reports/Controles.h"
#include "reports/Filtros.h"
#include "ui/CheckList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace report;

TrelProdutos *relProdutos = nullptr;

namespace {

// Pipeline names that the layout elements refer to; they must equal the names given to the
// pipelines in the constructor.
const QString Configuracao = QStringLiteral("Configuracao");
const QString Produtos = QStringLiteral("Produtos");
// Two decimals with a separate negative section.
const QString Preco = QStringLiteral("#,0.00;-#,0.00");

// nome is both the layout's document name and the name the Report is created with; titulo is what
// the header prints.
struct Modelo {
    QString nome;     // template name
    QString titulo;   // caption printed in the header
};

// The two strings differ only for the counting sheet, e.g. model "Formulário para Inventário"
// printed as "Formulário para Contagem de Estoque".
Modelo modelo(TrelProdutos::Formato formato)
{
    switch (formato) {
    case TrelProdutos::PorClasse:
        return {QStringLiteral("Relação de Produtos por Classe"), QStringLiteral("Relação de Produtos por Classe")};
    case TrelProdutos::PorClasseGrupo:
        return {QStringLiteral("Relação de Produtos por Classe e Grupo"),
                QStringLiteral("Relação de Produtos por Classe e Grupo")};
    case TrelProdutos::TabelaPrecos:
        return {QStringLiteral("Tabela de Preços"), QStringLiteral("Tabela de Preços")};
    case TrelProdutos::FormularioInventario:
        return {QStringLiteral("Formulário para Inventário"), QStringLiteral("Formulário para Contagem de Estoque")};
    case TrelProdutos::Relacao:
    case TrelProdutos::PorFornecedor:
        break;
    }
    // The supplier list shares the plain list's template.
    return {QStringLiteral("Relação de Produtos"), QStringLiteral("Relação de Produtos")};
}

// Returns the changed copy so it can wrap another helper's result.
Element direita(Element e)
{
    e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

// Also sets boldness, which defaults to false.
Element tamanho(Element e, double pontos, bool negrito = false)
{
    e.font.size = pontos;
    e.font.bold = negrito;
    return e;
}

// One printed column: its title, the field of its values (empty for none), x and width on the
// 198-wide page, right alignment for numbers and an optional display format.
struct Coluna {
    QString titulo;
    QString campo;
    double x, largura;
    bool aDireita = false;
    QString formato = {};
};

// The page header every format shares: company, system, caption and title, then the column
// titles when they are printed at the top of each page.
void cabecalho(Layout &l, const QString &titulo, bool inventario, const QList<Coluna> &colunas, double pontos)
{
    // Without column titles the band ends after the rule at 20; with them it needs the title row
    // at 21 and the rule at 27, hence 28.
    const double altura = colunas.isEmpty() ? 21 : 28;
    Band &b = l.report.addBand(BandKind::PageHeader, altura);
    b.add(tamanho(Element::data(QStringLiteral("TX_NOME"), {0, 0, 120, 6}, {}, QStringLiteral("Empresa")), 11, true));
    // The counting sheet prints one wide label instead of the label and the system's name, and its
    // title line below is not bold.
    if (inventario) {
        b.add(direita(tamanho(Element::label(QStringLiteral("Sistema Kalmiret"), {120, 0, 78, 5}), 9)));
    } else {
        b.add(direita(tamanho(Element::label(QStringLiteral("Sistema"), {120, 0, 38, 5}), 9)));
        b.add(tamanho(Element::data(QStringLiteral("TX_SISTEMA"), {159, 0, 39, 5}, {}, QStringLiteral("Sistema")), 9));
    }
    b.add(tamanho(Element::label(titulo, {0, 7, 198, 6}), 12, true));
    b.add(tamanho(Element::data(QStringLiteral("TX_TITULO"), {0, 14, 198, 5}, {}, Configuracao), 9, !inventario));
    b.add(Element::line({0, 20, 198, 0}));
    for (const Coluna &c : colunas) {
        // A title starting with TX_TABELA_ is a field name, not text. It is printed from the
        // Configuracao pipeline, so the price columns show the table names that
        // pplConfiguracaoGetFieldValue reads from the configuration table.
        Element e = c.titulo.startsWith(QLatin1String("TX_TABELA_"))
                        ? Element::data(c.titulo, {c.x, 21, c.largura, 5}, {}, Configuracao)
                        : Element::label(c.titulo, {c.x, 21, c.largura, 5});
        e = tamanho(e, pontos, true);
        b.add(c.aDireita ? direita(e) : e);
    }
    if (!colunas.isEmpty())
        b.add(Element::line({0, 27, 198, 0}));
}

// For the grouped formats, whose column titles repeat under each group header instead of the page
// header. These are plain labels, with no TX_TABELA_ lookup, and the rule sits 5.5 below their
// row.
void titulosColunas(Band &b, double y, const QList<Coluna> &colunas, double pontos)
{
    for (const Coluna &c : colunas) {
        Element e = tamanho(Element::label(c.titulo, {c.x, y, c.largura, 5}), pontos, true);
        b.add(c.aDireita ? direita(e) : e);
    }
    b.add(Element::line({0, y + 5.5, 198, 0}));
}

void linha(Section &s, const QList<Coluna> &colunas, double pontos, double altura = 5)
{
    Band &b = s.addBand(BandKind::Detail, altura);
    for (const Coluna &c : colunas) {
        // A column with no field gets a title but no value, which leaves the counting sheet's
        // quantity blank on every line.
        if (c.campo.isEmpty())
            continue;
        Element e = tamanho(Element::data(c.campo, {c.x, 0, c.largura, altura}, c.formato), pontos);
        b.add(c.aDireita ? direita(e) : e);
    }
}

void rodape(Section &s)
{
    Band &b = s.addBand(BandKind::PageFooter, 6);
    b.add(tamanho(Element::systemValue(SystemKind::DateTime, {0, 1, 80, 4}), 8));
    b.add(tamanho(direita(Element::systemValue(SystemKind::PageNofM, {118, 1, 80, 4})), 8));
}

QComboBox *disponibilidade(QWidget *parent, QHBoxLayout *onde, const QString &nome, const QString &rotulo)
{
    auto *coluna = new QVBoxLayout;
    coluna->addWidget(new QLabel(rotulo, parent));
    auto *caixa = new QComboBox(parent);
    caixa->setObjectName(nome);
    caixa->addItems({QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
    caixa->setCurrentIndex(0);
    coluna->addWidget(caixa);
    onde->addLayout(coluna);
    return caixa;
}

} // namespace

Layout TrelProdutos::layout(Formato formato)
{
    const Modelo m = modelo(formato);
    Layout l;
    l.documentName = m.nome;
    l.page.paper = Paper::A4;
    l.page.left = l.page.right = l.page.top = l.page.bottom = 6;
    Section &s = l.report;
    // Matches the name of pplProdutos, whose rows feed every format.
    s.pipeline = Produtos;

    // Code, EAN and description spread over the 198 width: 0 to 35, 36 to 71 and 72 to 198.
    const QList<Coluna> simples{{QStringLiteral("Código"), QStringLiteral("CD_PRODUTO"), 0, 35},
                                {QStringLiteral("Código EAN"), QStringLiteral("CD_EAN"), 36, 35},
                                {QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO"), 72, 126}};
    switch (formato) {
    case Relacao:
    case PorFornecedor:
        cabecalho(l, m.titulo, false, simples, 9);
        linha(s, simples, 9);
        break;
    case PorClasse: {
        // The column titles are left out of the page header because they print under each class
        // header instead. Class name at 1, titles at 8, their rule at 13.5, within the header
        // height of 15.
        cabecalho(l, m.titulo, false, {}, 9);
        const int g = s.addGroup({QStringLiteral("ID_CLASSE"), false, true}, 15, 2);
        Band &classe = *s.band(BandKind::GroupHeader, g);
        classe.add(tamanho(Element::data(QStringLiteral("TX_CLASSE"), {0, 1, 198, 6}), 12, true));
        titulosColunas(classe, 8, simples, 9);
        linha(s, simples, 9);
        break;
    }
    case PorClasseGrupo: {
        const QList<Coluna> colunas{{QStringLiteral("Código"), QStringLiteral("CD_PRODUTO"), 0, 35},
                                    {QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO"), 36, 100},
                                    {QStringLiteral("Data da Compra"), QStringLiteral("DT_COMPRA"), 137, 28, false,
                                     QStringLiteral("dd/mm/yyyy")},
                                    {QStringLiteral("Vlr da Compra"), QStringLiteral("VL_CUSTO"), 166, 32, true,
                                     QStringLiteral("0.00")}};
        cabecalho(l, m.titulo, false, {}, 9);
        // Classes, then groups inside them. comando orders by ID_CLASSE and then ID_GRUPO for this
        // format, which keeps each group's rows together for these breaks.
        const int classe = s.addGroup({QStringLiteral("ID_CLASSE"), false, false}, 9, 2);
        s.band(BandKind::GroupHeader, classe)
            ->add(tamanho(Element::data(QStringLiteral("TX_CLASSE"), {0, 1, 198, 7}), 14, true));
        const int grupo = s.addGroup({QStringLiteral("ID_GRUPO"), false, false}, 14, 1);
        Band &cabGrupo = *s.band(BandKind::GroupHeader, grupo);
        cabGrupo.add(tamanho(Element::data(QStringLiteral("TX_GRUPO"), {0, 1, 198, 6}), 12, true));
        // The group header carries the group's name and the column titles, with their rule at 13
        // inside its height of 14.
        titulosColunas(cabGrupo, 7.5, colunas, 9);
        linha(s, colunas, 9);
        break;
    }
    case TabelaPrecos: {
        const QList<Coluna> colunas{{QStringLiteral("Código"), QStringLiteral("CD_PRODUTO"), 0, 30},
                                    {QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO"), 31, 107},
                                    {QStringLiteral("TX_TABELA_A"), QStringLiteral("VL_VENDA_A"), 139, 29, true, Preco},
                                    {QStringLiteral("TX_TABELA_B"), QStringLiteral("VL_VENDA_B"), 169, 29, true, Preco}};
        cabecalho(l, m.titulo, false, colunas, 8);
        linha(s, colunas, 8, 4.5);
        break;
    }
    case FormularioInventario: {
        // Paper of its own, A4-sized, as the counting sheets were printed on.
        l.page.paper = Paper::Custom;
        l.page.width = 210;
        l.page.height = 297;
        const QList<Coluna> colunas{{QStringLiteral("Código"), QStringLiteral("CD_PRODUTO"), 0, 35},
                                    {QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO"), 36, 122},
                                    // Left empty: the counted quantity is written in by hand.
                                    {QStringLiteral("Quantidade"), QString(), 159, 39, true}};
        cabecalho(l, m.titulo, true, colunas, 9);
        linha(s, colunas, 9, 6);
        break;
    }
    }
    rodape(s);
    return l;
}

TrelProdutos::TrelProdutos(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("relProdutos"));
    setWindowTitle(QStringLiteral("Relatório de Produtos"));

    // Its statement is replaced on each run by the one comando builds.
    qryProdutos = new ds::Query(dtmSistema->IBODatabase, this);
    qryProdutos->setObjectName(QStringLiteral("qryProdutos"));
    qryProdutos->setReadOnlyQuery(true);
    qryProdutos->setSql(QStringLiteral("SELECT DWQ_PRODUTOS.* FROM DWQ_PRODUTOS"));
    // Lists every group by description until carregarGrupos narrows it to the class picked.
    qryGrupos = new ds::Query(dtmSistema->IBODatabase, this);
    qryGrupos->setObjectName(QStringLiteral("qryGrupos"));
    qryGrupos->setReadOnlyQuery(true);
    qryGrupos->setSql(QStringLiteral("SELECT * FROM DWQ_GRUPOS ORDER BY TX_DESCRICAO"));
    pplProdutos = new DatasetPipeline(Produtos, qryProdutos, DatasetPipeline::Range::AllRecords, this);
    // Answers the run's title and the TX_TABELA_ names by pplConfiguracaoGetFieldValue.
    pplConfiguracao = new CallbackPipeline(
        Configuracao,
        {QStringLiteral("TX_TITULO"), QStringLiteral("TX_TABELA_A"), QStringLiteral("TX_TABELA_B"),
         QStringLiteral("TX_TABELA_C"), QStringLiteral("TX_TABELA_D"), QStringLiteral("TX_TABELA_E"),
         QStringLiteral("TX_TABELA_F")},
        [this](const QString &fieldName) { return pplConfiguracaoGetFieldValue(fieldName); }, 99999999, this);

    // Filters fill the left column and options the right one; the button row goes below both.
    auto *corpo = new QVBoxLayout(client());
    auto *colunas = new QHBoxLayout;
    auto *esquerda = new QVBoxLayout;
    auto *direitaCol = new QVBoxLayout;
    colunas->addLayout(esquerda);
    colunas->addLayout(direitaCol);
    corpo->addLayout(colunas);

    // Returns the group box with the filter. The class filter keeps the box to add its multiselect
    // check; the others keep only the filter. textoTodos lets the class say "Todas".
    const auto filtro = [&](const QString &titulo, const QString &nomeCaixa, const QString &nomeTodos, ds::Dataset *lista,
                            const QString &chave, const QString &texto, QComboBox *&caixa, QCheckBox *&todos,
                            const QString &textoTodos = QStringLiteral("Todos")) {
        QGroupBox *grupo = reports::grupoFiltro(client(), titulo, nomeCaixa, nomeTodos, caixa, todos, textoTodos);
        esquerda->addWidget(grupo);
        return std::pair{grupo, new reports::Filtro(caixa, todos, lista, chave, texto, this)};
    };
    const QString descricao = QStringLiteral("TX_DESCRICAO"), nome = QStringLiteral("TX_NOME");
    filtroEstoque = filtro(QStringLiteral(" Estoque "), QStringLiteral("edtEstoque"), QStringLiteral("chkEstoque"),
                           dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"), descricao, edtEstoque, chkEstoque)
                        .second;
    auto [grpClasse, fClasse] = filtro(QStringLiteral(" Classe "), QStringLiteral("edtClasse"), QStringLiteral("chkClasse"),
                                       dtmDarvo->tblClasses, QStringLiteral("ID_CLASSE"), descricao, edtClasse, chkClasse,
                                       QStringLiteral("Todas"));
    filtroClasse = fClasse;
    // The multiselect check goes into the class group and the check list under it, at most 110
    // high. setMultisselecao ties both to the class filter, whose marked rows feed
    // condicaoMarcados in comando.
    chkMultiClasses = new QCheckBox(QStringLiteral("Multiseleção"), grpClasse);
    chkMultiClasses->setObjectName(QStringLiteral("chkMultiClasses"));
    grpClasse->layout()->addWidget(chkMultiClasses);
    chkClasses = new ui::CheckList(client());
    chkClasses->setObjectName(QStringLiteral("chkClasses"));
    chkClasses->setMaximumHeight(110);
    esquerda->addWidget(chkClasses);
    filtroClasse->setMultisselecao(chkMultiClasses, chkClasses);
    // Lists qryGrupos, so its rows are whatever carregarGrupos last selected.
    filtroGrupo = filtro(QStringLiteral(" Grupo "), QStringLiteral("edtGrupo"), QStringLiteral("chkGrupo"), qryGrupos,
                         QStringLiteral("ID_GRUPO"), descricao, edtGrupo, chkGrupo)
                      .second;
    // Supplier and consignee both list tblFornecedores by TX_NOME; comando applies them to
    // different columns.
    filtroFornecedor = filtro(QStringLiteral(" Fornecedor "), QStringLiteral("edtFornecedor"), QStringLiteral("chkFornecedor"),
                              dtmBresmoltra->tblFornecedores, QStringLiteral("ID_FORNECEDOR"), nome, edtFornecedor,
                              chkFornecedor)
                           .second;
    filtroConsignatario = filtro(QStringLiteral(" Consignatário "), QStringLiteral("edtConsignatario"),
                                 QStringLiteral("chkConsignatario"), dtmBresmoltra->tblFornecedores,
                                 QStringLiteral("ID_FORNECEDOR"), nome, edtConsignatario, chkConsignatario)
                              .second;
    filtroFabricante = filtro(QStringLiteral(" Fabricante "), QStringLiteral("edtFabricante"), QStringLiteral("chkFabricante"),
                              dtmDarvo->tblFabricantes, QStringLiteral("ID_FABRICANTE"), nome, edtFabricante,
                              chkFabricante)
                           .second;
    filtroTipo = filtro(QStringLiteral(" Tipo de Produto "), QStringLiteral("edtTipoProduto"),
                        QStringLiteral("chkTipoProduto"), dtmDarvo->tblTipos, QStringLiteral("ID_TIPO"), descricao,
                        edtTipoProduto, chkTipoProduto)
                     .second;
    // The groups offered follow the class picked.
    connect(edtClasse, &QComboBox::currentIndexChanged, this, [this] { carregarGrupos(); });

    auto *grpOpcoes = new QGroupBox(QStringLiteral(" Opções "), client());
    grpOpcoes->setObjectName(QStringLiteral("grpOpcoes"));
    auto *linhaOpcoes = new QVBoxLayout(grpOpcoes);
    chkEAN = new QCheckBox(QStringLiteral("Produtos sem EAN"), grpOpcoes);
    chkEAN->setObjectName(QStringLiteral("chkEAN"));
    chkPreco = new QCheckBox(QStringLiteral("Produtos sem preço"), grpOpcoes);
    chkPreco->setObjectName(QStringLiteral("chkPreco"));
    linhaOpcoes->addWidget(chkEAN);
    linhaOpcoes->addWidget(chkPreco);
    direitaCol->addWidget(grpOpcoes);

    grpDisponibilidade = new QGroupBox(QStringLiteral(" Disponibilidade "), client());
    grpDisponibilidade->setObjectName(QStringLiteral("grpDisponibilidade"));
    auto *linhaDisp = new QHBoxLayout(grpDisponibilidade);
    edtVendas = disponibilidade(grpDisponibilidade, linhaDisp, QStringLiteral("edtVendas"), QStringLiteral("Vendas"));
    edtCompras = disponibilidade(grpDisponibilidade, linhaDisp, QStringLiteral("edtCompras"), QStringLiteral("Compras"));
    edtFabricacao =
        disponibilidade(grpDisponibilidade, linhaDisp, QStringLiteral("edtFabricacao"), QStringLiteral("Fabricação"));
    // Created disabled; comando still reads the three boxes whatever the group's state.
    grpDisponibilidade->setEnabled(false);
    direitaCol->addWidget(grpDisponibilidade);

    using reports::Disposicao;
    direitaCol->addWidget(reports::grupoOpcoes(client(), QStringLiteral("rdgSituacao"), QStringLiteral(" Situação "),
                                               {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")},
                                               rdgSituacao, Disposicao::Linha));
    // checkedId is read as a Formato in comando and relatorio, so this order must follow those
    // values.
    direitaCol->addWidget(reports::grupoOpcoes(client(), QStringLiteral("rdgFormato"), QStringLiteral(" Formato "),
                                               {QStringLiteral("Relação de Produtos"), QStringLiteral("Relação de Produtos por Classe"),
                                                QStringLiteral("Relação de Produtos por Classe e Grupo"),
                                                QStringLiteral("Relação de Produtos por Fornecedor"),
                                                QStringLiteral("Tabela de Preços"), QStringLiteral("Formulário para Inventário")},
                                               rdgFormato));
    direitaCol->addWidget(reports::grupoOpcoes(client(), QStringLiteral("rdgOrdem"), QStringLiteral(" Ordem "),
                                               {QStringLiteral("Código"), QStringLiteral("Descrição")}, rdgOrdem,
                                               Disposicao::Linha));
    direitaCol->addStretch();

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), client());
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    botoes->addWidget(btnVisualizar);
    corpo->addLayout(botoes);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnVisualizarClick(); }); });

    // One report per format, each over the products, the configuration and the shared company and
    // system pipelines that the header reads.
    const auto criar = [this](Formato formato, const QString &nomeObjeto) {
        auto *r = new Report(modelo(formato).nome, this);
        r->setObjectName(nomeObjeto);
        r->setLayout(layout(formato));
        r->addPipeline(pplProdutos);
        r->addPipeline(pplConfiguracao);
        r->addPipeline(dtmSistema->pplEmpresa);
        r->addPipeline(dtmSistema->pplSistema);
        return r;
    };
    repProdutos = criar(Relacao, QStringLiteral("repProdutos"));
    repProdutosClasse = criar(PorClasse, QStringLiteral("repProdutosClasse"));
    repProdutosClasseGrupo = criar(PorClasseGrupo, QStringLiteral("repProdutosClasseGrupo"));
    repProdutosFornecedor = criar(PorFornecedor, QStringLiteral("repProdutosFornecedor"));
    repTabelaPrecos = criar(TabelaPrecos, QStringLiteral("repTabelaPrecos"));
    repFormularioInventario = criar(FormularioInventario, QStringLiteral("repFormularioInventario"));
}

void TrelProdutos::FormCreate()
{
    // Not the inherited one: a report form is not recorded as the current form.
    dtmSistema->tblEmpresa->open();
    dtmSistema->tblRelatorios->open();
    dtmBresmoltra->tblFornecedores->open();
    dtmDarvo->tblConfiguracao->open();
    // The group filter is left out because carregarGrupos loads it after the class filter, so the
    // groups follow the class just loaded.
    for (reports::Filtro *f : {filtroEstoque, filtroClasse, filtroFornecedor, filtroConsignatario, filtroFabricante,
                               filtroTipo})
        f->carregar();
    carregarGrupos();
}

void TrelProdutos::carregarGrupos()
{
    // Returns early while either filter is unset, e.g. when the class box signals before the group
    // filter exists.
    if (!filtroGrupo || !filtroClasse)
        return;
    const QVariant classe = filtroClasse->chave();
    // A valid key lists only that class's groups. An invalid one lists every group, and then the
    // group filter can pick a group of any class.
    if (classe.isValid()) {
        qryGrupos->setSql(QStringLiteral("SELECT * FROM DWQ_GRUPOS WHERE ID_CLASSE = :ID_CLASSE ORDER BY TX_DESCRICAO"));
        qryGrupos->setParam(QStringLiteral("ID_CLASSE"), classe);
    } else {
        qryGrupos->setSql(QStringLiteral("SELECT * FROM DWQ_GRUPOS ORDER BY TX_DESCRICAO"));
    }
    filtroGrupo->carregar();
}

QVariant TrelProdutos::pplConfiguracaoGetFieldValue(const QString &fieldName) const
{
    if (fieldName == QLatin1String("TX_TITULO"))
        return m_titulo;
    // Reads the configuration column of the same name, e.g. TX_TABELA_B, from the table's current
    // row. A closed or empty table gives an empty value, so the column title stays blank.
    if (fieldName.startsWith(QLatin1String("TX_TABELA_"))) {
        ds::Dataset *c = dtmDarvo->tblConfiguracao;
        if (!c->active() || c->isEmpty())
            return QVariant();
        return (*c)[fieldName].asString();
    }
    return QVariant();
}

reports::Comando TrelProdutos::comando() const
{
    // The aliases TX_CLASSE and TX_GRUPO are what the group headers of the layouts print.
    const QString lookups = QStringLiteral(
        ", DWQ_CLASSES.TX_DESCRICAO AS TX_CLASSE, DWQ_GRUPOS.TX_DESCRICAO AS TX_GRUPO, "
        "DWQ_FABRICANTES.TX_NOME AS TX_FABRICANTE, CONSIGNATARIOS.TX_NOME AS TX_CONSIGNATARIO\n");
    // Names shown on the reports come from every class, group and supplier, whatever rows the
    // shared lists hold.
    const QString juncoes = QStringLiteral(
        "LEFT JOIN DWQ_CLASSES ON DWQ_CLASSES.ID_CLASSE = DWQ_PRODUTOS.ID_CLASSE\n"
        "LEFT JOIN DWQ_GRUPOS ON DWQ_GRUPOS.ID_GRUPO = DWQ_PRODUTOS.ID_GRUPO\n"
        "LEFT JOIN DWQ_FABRICANTES ON DWQ_FABRICANTES.ID_FABRICANTE = DWQ_PRODUTOS.ID_FABRICANTE\n"
        "LEFT JOIN BRM_FORNECEDORES CONSIGNATARIOS ON CONSIGNATARIOS.ID_FORNECEDOR = DWQ_PRODUTOS.ID_CONSIGNATARIO\n");

    reports::Comando c;
    // With all suppliers marked there is no join to the supplier links. The supplier condition
    // below names DWQ_PRODUTOS_FORNECEDORES, so it must come out empty in that case. Otherwise the
    // inner join drops products with no supplier link.
    if (filtroFornecedor->todosMarcado()) {
        c << QStringLiteral("SELECT DWQ_PRODUTOS.*") + lookups << QStringLiteral("FROM DWQ_PRODUTOS\n") << juncoes;
    } else {
        // The supplier's price first, as the supplier list has always carried it; the other
        // filters still apply below.
        c << QStringLiteral("SELECT DWQ_PRODUTOS_FORNECEDORES.VL_COMPRA, DWQ_PRODUTOS.*") + lookups
          << QStringLiteral("FROM DWQ_PRODUTOS\n"
                            "JOIN DWQ_PRODUTOS_FORNECEDORES ON DWQ_PRODUTOS.ID_PRODUTO = DWQ_PRODUTOS_FORNECEDORES.ID_PRODUTO\n")
          << juncoes;
    }
    // An always-true start, so every condition that follows can begin with AND.
    c << QStringLiteral("WHERE 1=1\n");
    // Filters with nothing to restrict give empty SQL and are skipped; each kept condition ends
    // its own line.
    const auto linha = [&c](const reports::Condicao &condicao) {
        if (!condicao.sql.isEmpty())
            c << condicao << QStringLiteral("\n");
    };

    // Products that keep no balance per location, or linked to the location picked.
    if (!filtroEstoque->todosMarcado()) {
        const QVariant estoque = filtroEstoque->chave();
        if (estoque.isValid()) {
            reports::Condicao local;
            local.sql = QStringLiteral(
                "AND (DWQ_PRODUTOS.TP_ESTOQUE = 'N' OR DWQ_PRODUTOS.TP_ESTOQUE IS NULL"
                " OR DWQ_PRODUTOS.ID_PRODUTO IN (SELECT ID_PRODUTO FROM DWQ_PRODUTOS_ESTOQUES"
                " WHERE DWQ_PRODUTOS_ESTOQUES.ID_ESTOQUE = :ESTOQUE))");
            local.params.insert(QStringLiteral("ESTOQUE"), estoque);
            linha(local);
        } else {
            // A location filter with nothing picked yields no products at all.
            linha({QStringLiteral("AND 1=2"), {}, {}, {}});
        }
    }
    // Both the class's marked rows and its single choice are asked for; whichever comes out empty
    // is skipped.
    linha(filtroClasse->condicaoMarcados(QStringLiteral("DWQ_PRODUTOS.ID_CLASSE"), QStringLiteral("CLASSES")));
    linha(filtroFornecedor->condicao(QStringLiteral("DWQ_PRODUTOS_FORNECEDORES.ID_FORNECEDOR"), QStringLiteral("FORNECEDOR"), {}));
    linha(filtroClasse->condicaoEscolha(QStringLiteral("DWQ_PRODUTOS.ID_CLASSE"), QStringLiteral("CLASSE"), {}));
    linha(filtroGrupo->condicao(QStringLiteral("DWQ_PRODUTOS.ID_GRUPO"), QStringLiteral("GRUPO"), {}));
    linha(filtroConsignatario->condicao(QStringLiteral("DWQ_PRODUTOS.ID_CONSIGNATARIO"), QStringLiteral("CONSIGNATARIO"), {}));
    linha(filtroFabricante->condicao(QStringLiteral("DWQ_PRODUTOS.ID_FABRICANTE"), QStringLiteral("FABRICANTE"), {}));
    linha(filtroTipo->condicao(QStringLiteral("DWQ_PRODUTOS.ID_TIPO"), QStringLiteral("TIPO"), {}));
    // A product counts as having no EAN when the code is null or empty.
    if (chkEAN->isChecked())
        c << QStringLiteral("AND ((DWQ_PRODUTOS.CD_EAN IS NULL) OR (DWQ_PRODUTOS.CD_EAN = ''))\n");
    // Only price A is checked: null or zero.
    if (chkPreco->isChecked())
        c << QStringLiteral("AND (DWQ_PRODUTOS.VL_VENDA_A IS NULL OR DWQ_PRODUTOS.VL_VENDA_A = 0)\n");
    const auto disponivel = [&c](const QComboBox *caixa, const QString &coluna) {
        if (caixa->currentText() == QLatin1String("Sim"))
            c << QStringLiteral("AND DWQ_PRODUTOS.%1 = 'S'\n").arg(coluna);
        else if (caixa->currentText() == QLatin1String("Não"))
            c << QStringLiteral("AND DWQ_PRODUTOS.%1 = 'N'\n").arg(coluna);
    };
    disponivel(edtVendas, QStringLiteral("TP_VENDAS"));
    disponivel(edtCompras, QStringLiteral("TP_COMPRAS"));
    disponivel(edtFabricacao, QStringLiteral("TP_FABRICACAO"));
    switch (rdgSituacao->checkedId()) {
    case Ativos:
        c << QStringLiteral("AND DWQ_PRODUTOS.TP_SITUACAO = 'A'\n");
        break;
    case Inativos:
        c << QStringLiteral("AND DWQ_PRODUTOS.TP_SITUACAO = 'I'\n");
        break;
    default:
        break;
    }

    // Description when that button is checked, code otherwise, including when none is checked.
    const QString fim = rdgOrdem->checkedId() == Descricao ? QStringLiteral("DWQ_PRODUTOS.TX_DESCRICAO")
                                                           : QStringLiteral("DWQ_PRODUTOS.CD_PRODUTO");
    // The grouped formats sort by the group keys first, e.g. class 3 before class 5, then group
    // within class, so each band sees its rows together. The other formats sort by the chosen key
    // alone.
    switch (rdgFormato->checkedId()) {
    case PorClasse:
        c << QStringLiteral("ORDER BY DWQ_PRODUTOS.ID_CLASSE, ") + fim;
        break;
    case PorClasseGrupo:
        c << QStringLiteral("ORDER BY DWQ_PRODUTOS.ID_CLASSE, DWQ_PRODUTOS.ID_GRUPO, ") + fim;
        break;
    default:
        c << QStringLiteral("ORDER BY ") + fim;
        break;
    }
    return c;
}

QString TrelProdutos::montarTitulo() const
{
    const auto parte = [](const reports::Filtro *f, const QString &rotulo) {
        // An "all" filter contributes an empty part, which still takes its separators.
        return f->todosMarcado() ? QString() : rotulo + f->descricao();
    };
    QString situacao;
    if (rdgSituacao->checkedId() == Ativos)
        situacao = QStringLiteral("Situação: Ativos");
    else if (rdgSituacao->checkedId() == Inativos)
        situacao = QStringLiteral("Situação: Inativos");
    const QStringList partes{situacao,
                             parte(filtroTipo, QStringLiteral("Tipo: ")),
                             parte(filtroClasse, QStringLiteral("Classe: ")),
                             parte(filtroGrupo, QStringLiteral("Grupo: ")),
                             parte(filtroFabricante, QStringLiteral("Fabricante: ")),
                             parte(filtroConsignatario, QStringLiteral("Consignatário: ")),
                             parte(filtroFornecedor, QStringLiteral("Fornecedor: ")),
                             parte(filtroEstoque, QStringLiteral(" Estoque: "))};
    // Empty parts leave runs of spaces between filled ones: with Ativos and a manufacturer only,
    // the two are 12 spaces apart. trimmed removes only the ends, so a lone "Classe: X" prints
    // without padding.
    return partes.join(QStringLiteral("   ")).trimmed();
}

report::Report *TrelProdutos::relatorio() const
{
    switch (rdgFormato->checkedId()) {
    case PorClasse:
        return repProdutosClasse;
    case PorClasseGrupo:
        return repProdutosClasseGrupo;
    case PorFornecedor:
        return repProdutosFornecedor;
    case TabelaPrecos:
        return repTabelaPrecos;
    case FormularioInventario:
        return repFormularioInventario;
    default:
        // Covers the plain list and a group with no button checked.
        return repProdutos;
    }
}

void TrelProdutos::btnVisualizarClick()
{
    // Built before the button is disabled, so a failure here leaves the form unchanged.
    const reports::Comando c = comando();
    m_titulo = montarTitulo();

    // Whatever happens in between, the button is ready for the next run and the products are
    // let go once the preview is closed.
    QPointer<QPushButton> botao = btnVisualizar;
    // The query is closed after the preview, so the products are not held between runs; the
    // QPointer skips the close if the query is gone.
    QPointer<ds::Query> consulta = qryProdutos;
    botao->setEnabled(false);
    // The destructor runs when the method leaves, also by an exception, closing the query first
    // and then enabling the button.
    struct Pronto {
        QPointer<QPushButton> &botao;
        QPointer<ds::Query> &consulta;
        ~Pronto()
        {
            if (consulta)
                consulta->close();
            if (botao)
                botao->setEnabled(true);
        }
    } pronto{botao, consulta};

    // The format's report prints the rows read through pplProdutos, so the query must be open
    // before the preview.
    c.aplicar(*qryProdutos);
    qryProdutos->open();
    dtmSistema->VisualizarRelatorio(relatorio());
}
