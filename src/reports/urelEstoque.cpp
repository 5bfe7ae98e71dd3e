/*
 * Builds and runs the stock report form. The constructor lays out the filters, the option groups
 * and the buttons, creates one report per format over the memory table tblEstoque, and sends the
 * buttons through an Execucao run. A run builds the products' statement from the filters and reads
 * every balance, limit and sum in bulk into hashes keyed by product. It then walks the products
 * once, working out each one's balance and minimum and appending the rows the option groups accept
 * to tblEstoque. The title made from the filters reaches the reports through the Configuracao
 * pipeline, and the report of the chosen format is shown.
 */
#include "reports/urelEstoque.h"

#include "core/Format.h"
#include "core/Money.h"
#include "data/SaldosEstoque.h"
#include "data/udtmBresmoltra.h"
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
#include "reports/urelEstoqueLayouts.h"
#include "ui/CheckList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

TrelEstoque *relEstoque = nullptr;

namespace {

// Name under which the reports find the callback pipeline that serves the title.
const QString Configuracao = QStringLiteral("Configuracao");

// A product's limits at a location, as read from DWQ_PRODUTOS_ESTOQUES; a product with no row
// there gets all three at zero, the default-built value QHash::value returns.
struct Limites {
    double minimo = 0, maximo = 0, pedido = 0;
};

// The picked row of a filter alone, whatever its multiple choice: nothing while "Todos" is
// ticked, the picked key bound as a parameter, nothing at all when nothing was picked.
reports::Condicao escolhido(const reports::Filtro &f, const QString &coluna, const QString &parametro, const QString &rotulo)
{
    reports::Condicao c;
    if (f.todosMarcado())
        return c;
    c.titulo = rotulo + f.descricao();
    const QVariant chave = f.chave();
    if (!chave.isValid()) {
        // Keeps the statement valid while matching no product.
        c.sql = QStringLiteral(" AND 1=2");
        return c;
    }
    c.sql = QStringLiteral(" AND %1 = :%2").arg(coluna, parametro);
    c.params.insert(parametro, chave);
    return c;
}

// The checked rows of a filter's multiple choice; nothing when it is off.
reports::Condicao marcados(const reports::Filtro &f, const QString &coluna, const QString &parametro)
{
    if (!f.multisselecao())
        return {};
    // With the multiple choice on, condicao takes the checked-keys path, condicaoEm, so the
    // parameters are named CLASSES1, CLASSES2 ... or, above MaiorListaIn keys, SELECAO_CLASSES
    // with the keys carried in the condition's choices. The title is cleared so checked keys never
    // reach the report's title.
    reports::Condicao c = f.condicao(coluna, parametro, QString());
    c.titulo.clear();
    return c;
}

// Sums per product of a grouped statement (product in the first column, the sum in the
// second); a product without rows is absent.
QHash<int, double> somas(const QString &sql, const QVariantMap &params)
{
    // The statement is grouped by product, so each product is inserted once; only products with
    // rows appear, and value() gives 0 for the rest.
    ds::Query q(dtmSistema->IBODatabase);
    q.setReadOnlyQuery(true);
    q.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QHash<int, double> r;
    const ds::Field *produto = q.fieldByName(QStringLiteral("ID_PRODUTO"));
    const ds::Field *soma = q.fieldByName(QStringLiteral("NR_QUANTIDADE"));
    for (q.first(); !q.eof(); q.next())
        r.insert(produto->asInteger(), soma->asFloat());
    return r;
}

} // namespace

TrelEstoque::TrelEstoque(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("relEstoque"));
    setWindowTitle(QStringLiteral("Relatório de Estoque"));
    // One status panel: panel(0) carries the progress text a run writes and status() reads.
    setPanels({400});

    qryProdutos = new ds::Query(dtmSistema->IBODatabase, this);
    qryProdutos->setObjectName(QStringLiteral("qryProdutos"));
    qryProdutos->setReadOnlyQuery(true);
    qryGrupos = new ds::Query(dtmSistema->IBODatabase, this);
    qryGrupos->setObjectName(QStringLiteral("qryGrupos"));
    qryGrupos->setReadOnlyQuery(true);
    // Bound to -1 until a class is picked; recarregarGrupos binds -1 again whenever no class is
    // picked.
    qryGrupos->setSql(QStringLiteral("SELECT * FROM DWQ_GRUPOS WHERE ID_CLASSE = :ID_CLASSE ORDER BY TX_DESCRICAO"));
    qryGrupos->setParam(QStringLiteral("ID_CLASSE"), -1);

    tblEstoque = new ds::MemTable(this);
    tblEstoque->setObjectName(QStringLiteral("tblEstoque"));
    // The row appended in executar lists its values in the order of these fields, so a change here
    // has to be matched there.
    for (const auto &[nome, tipo, tamanho] : estoque::campos())
        tblEstoque->addField(nome, tipo, tamanho);
    tblEstoque->open();
    pplEstoque = new report::DatasetPipeline(QStringLiteral("pplEstoque"), tblEstoque, report::DatasetPipeline::Range::AllRecords, this);
    // The pipeline has the single field TX_TITULO, answered by pplConfiguracaoGetFieldValue from
    // m_titulo.
    pplConfiguracao = new report::CallbackPipeline(
        Configuracao, {QStringLiteral("TX_TITULO")},
        [this](const QString &campo) { return pplConfiguracaoGetFieldValue(campo); }, 99999999, this);
    // executar picks repEstoque by the checked id of rdgFormato, so the six reports follow
    // nomeFormato's order, the same order in which the Formato group lists its options.
    for (int f = 0; f < 6; ++f) {
        auto *r = new report::Report(nomeFormato(f), this);
        r->setLayout(layout(f));
        r->addPipeline(pplEstoque);
        r->addPipeline(pplConfiguracao);
        r->addPipeline(dtmSistema->pplEmpresa);
        r->addPipeline(dtmSistema->pplSistema);
        repEstoque[f] = r;
    }

    auto *corpo = new QVBoxLayout(client());
    auto *grade = new QGridLayout;
    corpo->addLayout(grade);
    QWidget *c = client();
    // Groups built without multi and lista pointers (Grupo, Consignatário, Estoque) get no
    // setMultisselecao below.
    const auto filtro = [c](const char *titulo, const char *nome, const char *todos, QComboBox *&caixa, QCheckBox *&marca,
                            QCheckBox **multi = nullptr, ui::CheckList **lista = nullptr) {
        return reports::grupoFiltroMultiplo(c, QString::fromUtf8(titulo), QLatin1String(nome), QLatin1String(todos), caixa,
                                            marca, multi, lista);
    };
    grade->addWidget(filtro(" Classe ", "Classe", "Todas", edtClasse, chkClasse, &chkMultiClasse, &lstClasses), 0, 0);
    grade->addWidget(filtro(" Grupo ", "Grupo", "Todos", edtGrupo, chkGrupo), 0, 1);
    grade->addWidget(filtro(" Fabricante ", "Fabricante", "Todos", edtFabricante, chkFabricante, &chkMultiFabricante,
                            &lstFabricantes), 1, 0);
    grade->addWidget(filtro(" Consignatário ", "Consignatario", "Todos", edtConsignatario, chkConsignatario), 1, 1);
    grade->addWidget(filtro(" Produto ", "Produto", "Todos", edtProduto, chkProduto, &chkMultiProduto, &lstProdutos), 2, 0);
    grade->addWidget(filtro(" Estoque ", "Estoque", "Todos", edtEstoque, chkEstoque), 2, 1);
    grade->addWidget(filtro(" Tipo de Produto ", "Tipo", "Todos", edtTipo, chkTipo, &chkMultiTipo, &lstTipos), 3, 0);
    auto *localizacao = new QGroupBox(QStringLiteral(" Localização no Estoque "), c);
    auto *linhaLocal = new QHBoxLayout(localizacao);
    linhaLocal->addWidget(new QLabel(QStringLiteral("Descrição"), localizacao));
    edtLocalizacao = new QLineEdit(localizacao);
    edtLocalizacao->setObjectName(QStringLiteral("edtLocalizacao"));
    linhaLocal->addWidget(edtLocalizacao);
    grade->addWidget(localizacao, 3, 1);

    auto *escolhas = new QGridLayout;
    corpo->addLayout(escolhas);
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgFormato"), QStringLiteral(" Formato "),
                                             {nomeFormato(0), nomeFormato(1), nomeFormato(2), nomeFormato(3), nomeFormato(4),
                                              nomeFormato(5)},
                                             rdgFormato),
                        0, 0);
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgQuantidades"), QStringLiteral(" Quantidades "),
                                             {QStringLiteral("Todas"), QStringLiteral("Com Estoque"), QStringLiteral("Sem Estoque"),
                                              QStringLiteral("Negativas")},
                                             rdgQuantidades),
                        0, 1);
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgEstoque"), QStringLiteral(" Estoque "),
                                             {QStringLiteral("Todos"), QStringLiteral("Ponto de Pedido"),
                                              QStringLiteral("Abaixo do Mínimo"), QStringLiteral("Acima do Máximo")},
                                             rdgEstoque),
                        0, 2);
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgSituacao"), QStringLiteral(" Situação "),
                                             {QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos")},
                                             rdgSituacao),
                        0, 3);
    escolhas->addWidget(reports::grupoOpcoes(c, QStringLiteral("rdgOrdem"), QStringLiteral(" Ordem "),
                                             {QStringLiteral("Código"), QStringLiteral("Descrição")}, rdgOrdem),
                        0, 4);

    auto *opcoesGrupo = new QGroupBox(QStringLiteral(" Opções "), c);
    auto *linhaOpcoes = new QHBoxLayout(opcoesGrupo);
    linhaOpcoes->addWidget(new QLabel(QStringLiteral("Data Limite"), opcoesGrupo));
    edtDataLimite = reports::caixaData(opcoesGrupo, QStringLiteral("edtDataLimite"));
    linhaOpcoes->addWidget(edtDataLimite);
    linhaOpcoes->addWidget(new QLabel(QStringLiteral("Mês Est.Min."), opcoesGrupo));
    edtMeses = new QSpinBox(opcoesGrupo);
    edtMeses->setObjectName(QStringLiteral("edtMeses"));
    // Months of consumption behind the computed minimum; at 0 the minimum is not computed
    // (executar requires at least one month).
    edtMeses->setRange(0, 240);
    edtMeses->setValue(3);
    linhaOpcoes->addWidget(edtMeses);
    linhaOpcoes->addWidget(new QLabel(QStringLiteral("Lote"), opcoesGrupo));
    edtLote = new QLineEdit(opcoesGrupo);
    edtLote->setObjectName(QStringLiteral("edtLote"));
    edtLote->setMaxLength(10);
    linhaOpcoes->addWidget(edtLote);
    corpo->addWidget(opcoesGrupo);

    auto *rodape = new QHBoxLayout;
    // Refers to the computed minimum in executar, used when a product's registered minimum is not
    // above zero.
    rodape->addWidget(new QLabel(QStringLiteral("O estoque mínimo é calculado se a quantidade informada no cadastro for zero."), c));
    rodape->addStretch();
    btnVisualizar = new QPushButton(QStringLiteral("Visualizar"), c);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), c);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    rodape->addWidget(btnVisualizar);
    rodape->addWidget(btnCancelar);
    corpo->addLayout(rodape);

    // The filters come after the layout: their constructor ticks and watches the box and the tick,
    // so those widgets must already exist.
    const QString descricao = QStringLiteral("TX_DESCRICAO");
    filtroClasse = new reports::Filtro(edtClasse, chkClasse, dtmDarvo->tblClasses, QStringLiteral("ID_CLASSE"), descricao, this);
    filtroClasse->setMultisselecao(chkMultiClasse, lstClasses);
    // Over qryGrupos, which recarregarGrupos reopens for the picked class before refilling this
    // filter.
    filtroGrupo = new reports::Filtro(edtGrupo, chkGrupo, qryGrupos, QStringLiteral("ID_GRUPO"), descricao, this);
    filtroFabricante = new reports::Filtro(edtFabricante, chkFabricante, dtmDarvo->tblFabricantes, QStringLiteral("ID_FABRICANTE"),
                                           QStringLiteral("TX_NOME"), this);
    filtroFabricante->setMultisselecao(chkMultiFabricante, lstFabricantes);
    filtroConsignatario = new reports::Filtro(edtConsignatario, chkConsignatario, dtmBresmoltra->tblFornecedores,
                                              QStringLiteral("ID_FORNECEDOR"), QStringLiteral("TX_NOME"), this);
    filtroProduto = new reports::Filtro(edtProduto, chkProduto, dtmDarvo->tblProdutos, QStringLiteral("ID_PRODUTO"), descricao, this);
    ds::Query *produtos = dtmDarvo->tblProdutos;
    // Called by carregar on each row of tblProdutos in turn, so it reads that row's code and
    // description: code 12, description "Parafuso" gives "12 - Parafuso".
    filtroProduto->setTexto([produtos] {
        return QStringLiteral("%1 - %2").arg((*produtos)[QStringLiteral("CD_PRODUTO")].asString(),
                                             (*produtos)[QStringLiteral("TX_DESCRICAO")].asString());
    });
    filtroProduto->setMultisselecao(chkMultiProduto, lstProdutos);
    filtroEstoque = new reports::Filtro(edtEstoque, chkEstoque, dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"), descricao, this);
    filtroTipo = new reports::Filtro(edtTipo, chkTipo, dtmDarvo->tblTipos, QStringLiteral("ID_TIPO"), descricao, this);
    filtroTipo->setMultisselecao(chkMultiTipo, lstTipos);
    connect(edtClasse, &QComboBox::currentIndexChanged, this, [this] { frame::guarded([this] { recarregarGrupos(); }); });

    // Habilitar keeps both buttons shown; btnCancelar is the run's stop button.
    execucao = new reports::Execucao(this, btnVisualizar, btnCancelar, reports::Execucao::Botoes::Habilitar);
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnVisualizarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnCancelarClick(); }); });
}

// formato indexes the table directly; every caller in this file passes 0 to 5.
QString TrelEstoque::nomeFormato(int formato)
{
    static const char *const nomes[] = {"Estoque Físico", "Estoque Financeiro", "Estoque por Classe", "Estoque por Classe e Grupo",
                                        "Estoque Total por Classe", "Estoque Total por Classe e Grupo"};
    return QString::fromUtf8(nomes[formato]);
}

report::Layout TrelEstoque::layout(int formato)
{
    return estoque::layout(formato, nomeFormato(formato));
}

void TrelEstoque::FormCreate()
{
    // Not the inherited one: a report form is not recorded as the current form.
    dtmSistema->tblEmpresa->open();
    dtmSistema->tblRelatorios->open();
    // The groups come last: recarregarGrupos reads the class filter's key, which must be loaded
    // first; right after loading nothing is picked, so the groups open with -1.
    filtroClasse->carregar();
    filtroFabricante->carregar();
    filtroConsignatario->carregar();
    filtroProduto->carregar();
    filtroEstoque->carregar();
    filtroTipo->carregar();
    recarregarGrupos();
}

void TrelEstoque::FormShow()
{
    // The limit date is reset to today every time the form is shown.
    edtDataLimite->setDate(os::Clock::today());
    // Not a filter's box: entering one unticks its "Todos".
    btnVisualizar->setFocus();
}

bool TrelEstoque::FormCloseQuery()
{
    // During a run this asks it to stop and closes the form once the run has unwound.
    return execucao->podeFechar();
}

void TrelEstoque::recarregarGrupos()
{
    // The query is closed before the new key is bound, and carregar keeps the group picked before
    // only if its key is in the new class's list.
    const QVariant classe = filtroClasse->chave();
    qryGrupos->close();
    qryGrupos->setParam(QStringLiteral("ID_CLASSE"), classe.isValid() ? classe : QVariant(-1));
    qryGrupos->open();
    filtroGrupo->carregar();
}

QVariant TrelEstoque::pplConfiguracaoGetFieldValue(const QString &fieldName) const
{
    // TX_TITULO is the only field the pipeline declares; anything else gets an invalid value.
    if (fieldName == QLatin1String("TX_TITULO"))
        return m_titulo;
    return QVariant();
}

QString TrelEstoque::status() const
{
    // panel(0) is guarded here, unlike in the run and in btnCancelarClick.
    return panel(0) ? panel(0)->text() : QString();
}

void TrelEstoque::btnVisualizarClick()
{
    // The shelf location is compared with the products' column: a longer text is no location.
    if (!cabeNaColuna(edtLocalizacao, QStringLiteral("Localização no Estoque"), edtLocalizacao->text().size(),
                      dtmDarvo->tblProdutos->fieldByName(QStringLiteral("TX_LOCALIZACAO"))->size()))
        return;
    // Refused while a run is going on; a failure other than a stop reaches frame::guarded after
    // the buttons are back to idle.
    execucao->executar([this] { executar(); });
}

void TrelEstoque::btnCancelarClick()
{
    // The click comes in while continuar lets window messages run; that same continuar then ends
    // the run, so the progress line does not overwrite this text.
    if (!execucao->executando())
        return;
    execucao->parar();
    panel(0)->setText(QStringLiteral("Cancelado..."));
}

void TrelEstoque::executar()
{
    const int formato = rdgFormato->checkedId();
    // porClasse covers PorClasse and every format after it in nomeFormato's order.
    const bool porClasse = formato >= PorClasse;

    reports::Comando comando;
    // "WHERE 1=1" lets every condition that follows start with " AND".
    comando << QStringLiteral("SELECT DWQ_PRODUTOS.ID_PRODUTO, DWQ_PRODUTOS.CD_PRODUTO, DWQ_PRODUTOS.TX_DESCRICAO, "
                              "DWQ_PRODUTOS.TX_UNIDADE_ESTOQUE, DWQ_PRODUTOS.ID_CLASSE, DWQ_PRODUTOS.ID_GRUPO, "
                              "DWQ_PRODUTOS.VL_CUSTO, DWQ_PRODUTOS.VL_VENDA_A, DWQ_PRODUTOS.VL_VENDA_B, "
                              "DWQ_PRODUTOS.VL_VENDA_C, DWQ_PRODUTOS.VL_VENDA_D, DWQ_PRODUTOS.VL_VENDA_E, "
                              "DWQ_PRODUTOS.VL_VENDA_F, DWQ_PRODUTOS.VL_PROMOCAO FROM DWQ_PRODUTOS WHERE 1=1");
    // The typed shelf location is a value like any other: an apostrophe is just a character.
    if (!edtLocalizacao->text().isEmpty()) {
        comando << QStringLiteral(" AND TX_LOCALIZACAO = :LOCALIZACAO");
        comando.params.insert(QStringLiteral("LOCALIZACAO"), edtLocalizacao->text());
    }
    // The checked keys and the picked row of one filter both apply, under different parameter
    // names (CLASSES1... against CLASSE), so a pick narrows the checked keys further.
    comando << marcados(*filtroClasse, QStringLiteral("DWQ_PRODUTOS.ID_CLASSE"), QStringLiteral("CLASSES"))
            << marcados(*filtroFabricante, QStringLiteral("DWQ_PRODUTOS.ID_FABRICANTE"), QStringLiteral("FABRICANTES"))
            << marcados(*filtroTipo, QStringLiteral("DWQ_PRODUTOS.ID_TIPO"), QStringLiteral("TIPOS"));
    // For products it is one or the other, and the picked product adds nothing to the title.
    if (filtroProduto->multisselecao())
        comando << marcados(*filtroProduto, QStringLiteral("DWQ_PRODUTOS.ID_PRODUTO"), QStringLiteral("PRODUTOS"));
    else
        comando << escolhido(*filtroProduto, QStringLiteral("DWQ_PRODUTOS.ID_PRODUTO"), QStringLiteral("PRODUTO"), QString());

    const reports::Condicao classe = escolhido(*filtroClasse, QStringLiteral("DWQ_PRODUTOS.ID_CLASSE"), QStringLiteral("CLASSE"), QStringLiteral("Classe: "));
    const reports::Condicao grupo = escolhido(*filtroGrupo, QStringLiteral("DWQ_PRODUTOS.ID_GRUPO"), QStringLiteral("GRUPO"), QStringLiteral("Grupo: "));
    const reports::Condicao fabricante = escolhido(*filtroFabricante, QStringLiteral("DWQ_PRODUTOS.ID_FABRICANTE"),
                                                   QStringLiteral("FABRICANTE"), QStringLiteral("Fabricante: "));
    const reports::Condicao consignatario = escolhido(*filtroConsignatario, QStringLiteral("DWQ_PRODUTOS.ID_CONSIGNATARIO"),
                                                      QStringLiteral("CONSIGNATARIO"), QStringLiteral("Consignatário: "));
    const reports::Condicao tipo = escolhido(*filtroTipo, QStringLiteral("DWQ_PRODUTOS.ID_TIPO"), QStringLiteral("TIPO"), QStringLiteral("Tipo: "));
    // Only these five titles, with the ones made below, go into the report's title.
    comando << classe << grupo << fabricante << consignatario << tipo;

    const QString lote = edtLote->text();
    const QString tituloLote = lote.isEmpty() ? QString() : QStringLiteral("Lote: ") + lote;
    // 0 stands for every location: the balances, limits and reserved sums below then cover all
    // locations, and the consumption sums are skipped.
    int estoque = 0;
    QString tituloEstoque;
    if (!filtroEstoque->todosMarcado()) {
        tituloEstoque = QStringLiteral("Estoque: ") + filtroEstoque->descricao();
        if (filtroEstoque->chave().isValid())
            estoque = filtroEstoque->chave().toInt();
        else
            comando << QStringLiteral(" AND 1=2");  // a location asked for, none picked: nothing to list
    }
    QString tituloSituacao;
    if (rdgSituacao->checkedId() == 0) {
        comando << QStringLiteral(" AND DWQ_PRODUTOS.TP_SITUACAO = 'A'");
        tituloSituacao = QStringLiteral("Situação: Ativos");
    } else if (rdgSituacao->checkedId() == 1) {
        comando << QStringLiteral(" AND DWQ_PRODUTOS.TP_SITUACAO = 'I'");
        tituloSituacao = QStringLiteral("Situação: Inativos");
    }
    const QString chave = rdgOrdem->checkedId() == 0 ? QStringLiteral("CD_PRODUTO") : QStringLiteral("TX_DESCRICAO");
    // The class formats sort by class first and the others by grouping, so the stable sort at the
    // end keeps each group's rows together.
    if (formato == PorClasse || formato == TotalPorClasse)
        comando << QStringLiteral(" ORDER BY ID_CLASSE, TX_UNIDADE_ESTOQUE, ") + chave;
    else if (porClasse)
        comando << QStringLiteral(" ORDER BY ID_CLASSE, ID_GRUPO, TX_UNIDADE_ESTOQUE, ") + chave;
    else
        comando << QStringLiteral(" ORDER BY ") + chave;
    // Two products alike on every key keep one order from run to run.
    comando << QStringLiteral(", ID_PRODUTO");

    // Read before the statement runs, since window messages run at each continuar.
    const QDate data = edtDataLimite->date();
    const int meses = edtMeses->value();

    // Any checked list above MaiorListaIn keys is written to DWQ_SELECOES on the query's
    // connection before the statement's text and parameters are set.
    comando.aplicar(*qryProdutos);
    qryProdutos->open();
    // Drops the class index a previous run may have left, so rows go in and stay in the
    // statement's order until the sort at the end.
    tblEstoque->setIndexFieldNames(QString());
    tblEstoque->emptyTable();
    // The first of the stop checks; from here on every continuar may end the run by leaving
    // through it.
    execucao->continuar();

    // Every balance at once; with every location, a product's total adds its locations in the
    // order of the locations' register, as the one-product total does.
    const saldos::Saldos saldos = saldos::saldosEm(*dtmSistema->IBODatabase, data, estoque, estoque ? lote : QString());
    execucao->continuar();
    QList<int> locais;
    // The locations' list is reopened so that its rows are the ones in the table now, in the order
    // of its register.
    if (estoque == 0) {
        ds::Query &estoques = *dtmDarvo->tblEstoques;
        estoques.close();
        estoques.open();
        for (estoques.first(); !estoques.eof(); estoques.next())
            locais << estoques[QStringLiteral("ID_ESTOQUE")].asInteger();
    }

    // The limits by product and location, never from a list that follows another's cursor:
    // with every location, the product's row of the lowest location.
    QHash<int, Limites> limites;
    {
        // The ORDER BY and the contains test keep each product's first row: a product with rows at
        // locations 2 and 5 takes location 2's limits when every location is asked for.
        ds::Query q(dtmSistema->IBODatabase);
        q.setReadOnlyQuery(true);
        q.setSql(QStringLiteral("SELECT ID_PRODUTO, NR_ESTOQUE_MINIMO, NR_ESTOQUE_MAXIMO, NR_ESTOQUE_PEDIDO "
                                "FROM DWQ_PRODUTOS_ESTOQUES WHERE (:ESTOQUE = 0 OR ID_ESTOQUE = :ESTOQUE) "
                                "ORDER BY ID_PRODUTO, ID_ESTOQUE, ID_ITEM"));
        q.setParam(QStringLiteral("ESTOQUE"), estoque);
        q.open();
        const ds::Field *p = q.fieldByName(QStringLiteral("ID_PRODUTO"));
        const ds::Field *mi = q.fieldByName(QStringLiteral("NR_ESTOQUE_MINIMO"));
        const ds::Field *ma = q.fieldByName(QStringLiteral("NR_ESTOQUE_MAXIMO"));
        const ds::Field *pe = q.fieldByName(QStringLiteral("NR_ESTOQUE_PEDIDO"));
        for (q.first(); !q.eof(); q.next())
            if (!limites.contains(p->asInteger()))
                limites.insert(p->asInteger(), {mi->asFloat(), ma->asFloat(), pe->asFloat()});
    }

    // Average consumption, reserved and ordered quantities of every product at once: the same
    // sums the one-product routines take, grouped by product.
    QHash<int, double> vendas, componentes, saidas;
    // From 30 days per month before today, not before the limit date: 3 months reach back 90 days.
    // Only with a single location.
    if (estoque != 0 && meses >= 1) {
        const QVariantMap p{{QStringLiteral("ESTOQUE"), estoque}, {QStringLiteral("INICIO"), os::Clock::today().addDays(-30 * meses)}};
        vendas = somas(QStringLiteral(
                           "SELECT VP.ID_PRODUTO, SUM(VP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_VENDAS_PRODUTOS VP "
                           "JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA WHERE V.ID_ESTOQUE = :ESTOQUE AND V.DT_VENDA >= :INICIO "
                           "AND V.TP_SITUACAO <> 'X' GROUP BY VP.ID_PRODUTO"), p);
        componentes = somas(QStringLiteral(
                                "SELECT VC.ID_COMPONENTE AS ID_PRODUTO, SUM(VC.NR_QUANTIDADE * VP.NR_QUANTIDADE) AS NR_QUANTIDADE "
                                "FROM DWQ_VENDAS_COMPONENTES VC JOIN DWQ_VENDAS_PRODUTOS VP ON VP.ID_ITEM = VC.ID_ITEM "
                                "JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA WHERE V.ID_ESTOQUE = :ESTOQUE AND V.DT_VENDA >= :INICIO "
                                "AND V.TP_SITUACAO <> 'X' GROUP BY VC.ID_COMPONENTE"), p);
        saidas = somas(QStringLiteral(
                           "SELECT SP.ID_PRODUTO, SUM(SP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_SAIDAS_PRODUTOS SP "
                           "JOIN DWQ_SAIDAS S ON S.ID_SAIDA = SP.ID_SAIDA WHERE S.ID_ESTOQUE = :ESTOQUE AND S.DT_SAIDA >= :INICIO "
                           "AND S.TP_SITUACAO <> 'X' GROUP BY SP.ID_PRODUTO"), p);
    }
    const QVariantMap local{{QStringLiteral("ESTOQUE"), estoque}};
    // Open orders, neither 'X' nor 'T', whose line has no sale yet; with estoque at 0 every
    // location counts.
    const QHash<int, double> reservados = somas(QStringLiteral(
        "SELECT PP.ID_PRODUTO, SUM(PP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_PEDIDOS_PRODUTOS PP "
        "JOIN DWQ_PEDIDOS P ON P.ID_PEDIDO = PP.ID_PEDIDO WHERE P.TP_SITUACAO <> 'X' AND P.TP_SITUACAO <> 'T' "
        "AND PP.ID_VENDA IS NULL AND (:ESTOQUE = 0 OR P.ID_ESTOQUE = :ESTOQUE) GROUP BY PP.ID_PRODUTO"), local);
    const QHash<int, double> reservadosComponentes = somas(QStringLiteral(
        "SELECT PC.ID_COMPONENTE AS ID_PRODUTO, SUM(PP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_PEDIDOS_COMPONENTES PC "
        "JOIN DWQ_PEDIDOS_PRODUTOS PP ON PP.ID_ITEM = PC.ID_ITEM JOIN DWQ_PEDIDOS P ON P.ID_PEDIDO = PP.ID_PEDIDO "
        "WHERE P.TP_SITUACAO <> 'X' AND P.TP_SITUACAO <> 'T' AND PP.ID_VENDA IS NULL "
        "AND (:ESTOQUE = 0 OR P.ID_ESTOQUE = :ESTOQUE) GROUP BY PC.ID_COMPONENTE"), local);
    const QHash<int, double> encomendados = somas(QStringLiteral(
        "SELECT OP.ID_PRODUTO, SUM(OP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_ORDENSCOMPRA_PRODUTOS OP "
        "JOIN DWQ_ORDENSCOMPRA O ON O.ID_ORDEMCOMPRA = OP.ID_ORDEMCOMPRA WHERE O.TP_SITUACAO <> 'X' AND O.TP_SITUACAO <> 'T' "
        "AND OP.ID_COMPRA IS NULL AND (:ESTOQUE = 0 OR O.ID_ESTOQUE = :ESTOQUE) GROUP BY OP.ID_PRODUTO"), local);
    execucao->continuar();

    QHash<int, QString> classes, grupos;
    // Names of classes and groups are read only for the formats that show them.
    if (porClasse) {
        ds::Query q(dtmSistema->IBODatabase);
        q.setReadOnlyQuery(true);
        q.setSql(QStringLiteral("SELECT ID_CLASSE, TX_DESCRICAO FROM DWQ_CLASSES"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            classes.insert(q[QStringLiteral("ID_CLASSE")].asInteger(), q[QStringLiteral("TX_DESCRICAO")].asString());
        q.setSql(QStringLiteral("SELECT ID_GRUPO, TX_DESCRICAO FROM DWQ_GRUPOS"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            grupos.insert(q[QStringLiteral("ID_GRUPO")].asInteger(), q[QStringLiteral("TX_DESCRICAO")].asString());
    }

    const int filtroLimite = rdgEstoque->checkedId();
    const int filtroQuantidade = rdgQuantidades->checkedId();
    const auto dinheiro = [](double v) { return QVariant::fromValue(core::Money::fromDouble(v)); };
    const auto campo = [this](const char *nome) { return qryProdutos->fieldByName(QLatin1String(nome)); };
    const ds::Field *fId = campo("ID_PRODUTO"), *fCodigo = campo("CD_PRODUTO"), *fDescricao = campo("TX_DESCRICAO"),
                    *fUnidade = campo("TX_UNIDADE_ESTOQUE"), *fClasse = campo("ID_CLASSE"), *fGrupo = campo("ID_GRUPO"),
                    *fCusto = campo("VL_CUSTO"), *fPromocao = campo("VL_PROMOCAO");
    const ds::Field *fVenda[6] = {campo("VL_VENDA_A"), campo("VL_VENDA_B"), campo("VL_VENDA_C"),
                                  campo("VL_VENDA_D"), campo("VL_VENDA_E"), campo("VL_VENDA_F")};

    // With no products the loop never runs, so the progress division below never divides by zero.
    const int total = qryProdutos->recordCount();
    int numero = 0;
    QLabel *situacao = panel(0);
    for (qryProdutos->first(); !qryProdutos->eof(); qryProdutos->next()) {
        ++numero;
        const int id = fId->asInteger();
        double b = 0;
        // With every location the balance adds the product's balance at each location of locais,
        // in the register's order.
        if (estoque != 0)
            b = saldos.value({id, estoque});
        else
            for (int l : std::as_const(locais))
                b += saldos.value({id, l});
        const Limites lim = limites.value(id);
        double minimo = lim.minimo;
        // Also taken when the registered minimum is zero or negative: with sales 95, components 0
        // and outputs 10 over 3 months the minimum is trunc(105 / 3) = 35. Without a single
        // location or months it stays 0.
        if (!(minimo > 0))
            minimo = (estoque != 0 && meses >= 1)
                         ? std::trunc((vendas.value(id) + componentes.value(id) + saidas.value(id)) / meses)
                         : 0.0;
        bool passa = true;
        // Ids follow the options' order; the limits compared are the registered ones, and the
        // computed minimum only shows in the row.
        switch (filtroLimite) {
        case 1: passa = b <= lim.pedido; break;
        case 2: passa = b <= lim.minimo; break;
        case 3: passa = b >= lim.maximo; break;
        default: break;
        }
        // Combined with the limit test: "Com Estoque" with "Ponto de Pedido" keeps balances above
        // zero and at most the order point.
        switch (filtroQuantidade) {
        case 1: passa = passa && b > 0; break;
        case 2: passa = passa && b <= 0; break;
        case 3: passa = passa && b < 0; break;
        default: break;
        }
        if (passa) {
            const core::Money custo = core::Money::fromDouble(fCusto->asFloat());
            const core::Money custoTotal = core::Money::fromDouble(b * fCusto->asFloat());
            const core::Money vendaTotal = core::Money::fromDouble(b * fVenda[0]->asFloat());
            // Sale over cost as a percentage: cost total 100 and sale total 150 give 50; a cost
            // total of zero or less gives 0.
            const double margem = custoTotal > core::Money() ? (vendaTotal.toDouble() / custoTotal.toDouble() - 1) * 100 : 0.0;
            QVariantList linha;
            // The two empty values after the id take the fields of those positions in
            // estoque::campos.
            linha << id << QVariant() << QVariant() << fCodigo->asString() << fDescricao->asString();
            // Outside the class formats the class and group columns stay empty, and a class or
            // group unknown to the names read above gets no name.
            if (porClasse) {
                const QVariant idClasse = fClasse->isNull() ? QVariant() : QVariant(fClasse->asInteger());
                const QVariant idGrupo = fGrupo->isNull() ? QVariant() : QVariant(fGrupo->asInteger());
                linha << idClasse << idGrupo
                      << (idClasse.isValid() && classes.contains(idClasse.toInt()) ? QVariant(classes.value(idClasse.toInt())) : QVariant())
                      << (idGrupo.isValid() && grupos.contains(idGrupo.toInt()) ? QVariant(grupos.value(idGrupo.toInt())) : QVariant());
            } else {
                linha << QVariant() << QVariant() << QVariant() << QVariant();
            }
            // The order point is shown only for a single location, where the limits come from that
            // location's row.
            linha << fUnidade->asString() << b << minimo << (estoque != 0 ? QVariant(lim.pedido) : QVariant())
                  << reservados.value(id) + reservadosComponentes.value(id) << encomendados.value(id)
                  << QVariant::fromValue(custo) << QVariant::fromValue(custoTotal) << dinheiro(fVenda[0]->asFloat())
                  << QVariant::fromValue(vendaTotal) << margem;
            // Six unit prices, A to F, then below the six totals at the balance.
            for (const ds::Field *v : fVenda)
                linha << dinheiro(v->asFloat());
            for (const ds::Field *v : fVenda)
                linha << dinheiro(b * v->asFloat());
            linha << QVariant() << dinheiro(fPromocao->asFloat()) << dinheiro(b * fPromocao->asFloat());
            tblEstoque->appendRecord(linha);
        }
        // The share of products read so far: 50 of 200 gives 25.
        situacao->setText(QStringLiteral("Calculando Estoque: ") +
                          core::formatFloat(QStringLiteral("0.00%"), double(numero) / total * 100) + QStringLiteral(" - ") +
                          fCodigo->asString());
        // Lets the stop button and the rest of the window answer between products.
        execucao->continuar();
    }

    if (porClasse)
        // Stable: within a class the rows keep the query's order, so a group's rows stay
        // together; two classes of one description stay apart.
        tblEstoque->setIndexFieldNames(QStringLiteral("TX_CLASSE;ID_CLASSE"));
    // The report reads the table from its first row.
    tblEstoque->first();

    // Empty parts still add their separator between others; trimmed only drops the spaces at
    // either end.
    const QStringList partes{tituloSituacao, tituloEstoque, tipo.titulo, classe.titulo, grupo.titulo,
                             fabricante.titulo, consignatario.titulo, tituloLote};
    // Kept for the Configuracao pipeline, which serves it as TX_TITULO while the report runs.
    m_titulo = partes.join(QStringLiteral("   ")).trimmed();
    // The report reads tblEstoque, so the products' query is no longer needed.
    qryProdutos->close();
    dtmSistema->VisualizarRelatorio(repEstoque[formato]);
}
