#include "inventory/umovDocumento.h"

#include "core/Abort.h"
#include "data/CodigoLido.h"
#include "data/Quantidades.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "data/uFuncoes.h"
#include "dataset/DataSource.h"
#include "dataset/Draft.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "frame/Application.h"
#include "frame/Comandos.h"
#include "inventory/ProdutoApagado.h"
#include "inventory/Registros.h"
#include "inventory/ucadHistorico.h"
#include "inventory/ucadProdutos.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "ui/Focus.h"
#include "ui/IncrementalSearch.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

using namespace ui::screen;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

const char *const letras = "ABCDEF";
// What deleting and cancelling do, as the refusal over changed lines says it.
const QString apagado = QStringLiteral("apagado");
const QString cancelado = QStringLiteral("cancelado");

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Gives the data source back to its notifications however the scope ends.
class Suspenso {
public:
    explicit Suspenso(ds::DataSource *source) : m_source(source), m_was(source && source->enabled())
    {
        if (m_was)
            m_source->setEnabled(false);
    }
    ~Suspenso()
    {
        if (m_was)
            m_source->setEnabled(true);
    }
    Suspenso(const Suspenso &) = delete;
    Suspenso &operator=(const Suspenso &) = delete;

private:
    ds::DataSource *m_source;
    bool m_was;
};

QLineEdit *caixa(QWidget *parent, const char *name, int chars)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 2));
    return edit;
}

} // namespace

TmovDocumento::TmovDocumento(const TmovConfig &config, QWidget *owner) : TmstCadastro(owner), m_cfg(config)
{
    montar();
}

TmovDocumento::~TmovDocumento()
{
    try {
        encerrarRascunho();
    } catch (...) {
        // The draft's transaction is rolled back with it whatever happens.
    }
}

void TmovDocumento::montar()
{
    dtsProdutos = new ds::DataSource(m_cfg.linhas, this);
    dtsProdutos->setObjectName(QStringLiteral("dtsProdutos"));
    dtsProdutos->onDataChange = [this](ds::DataSource &, ds::Field *) {
        if (QLabel *p = panel(2))
            p->setText(QStringLiteral("Linhas: %1").arg(linhas().active() ? linhas().recordCount() : 0));
    };
    // The line being saved takes its total; the header's totals follow once it is saved.
    dtsProdutos->onUpdateData = [this](ds::DataSource &) {
        exigirRascunhoVivo();
        if (m_ocupado || !linhas().editing())
            return;
        if (descartarLinhaSemProduto())
            return;
        if (!m_cfg.gravarLinhaJa)
            linhas()[QStringLiteral("VL_TOTAL")].setAsMoney(linhas()[QStringLiteral("VL_UNITARIO")].asMoney()
                                                          * linhas()[QStringLiteral("NR_QUANTIDADE")].asFloat());
    };
    dtsProdutos->onStateChange = [this](ds::DataSource &) { totaisDepoisDaLinha(); };

    // ---- items page
    pcClientes->setTabText(pcClientes->indexOf(TabSheet1), QStringLiteral("P&rodutos"));
    QList<ui::GridColumn> colunas{
        {QStringLiteral("CD_PRODUTO"), QStringLiteral("Código"), 10},
        {QStringLiteral("TX_PRODUTO"), QStringLiteral("Descrição"), 45},
        {QStringLiteral("TX_UNIDADE"), QStringLiteral("Unid."), 6},
        {QStringLiteral("NR_QUANTIDADE"), QStringLiteral("Quant."), 7},
        {QStringLiteral("VL_UNITARIO"), QStringLiteral("Valor Unitário"), 10},
        {QStringLiteral("VL_TOTAL"), QStringLiteral("Valor Total"), 12, true},
        {QStringLiteral("CD_LOTE"), QStringLiteral("Lote"), 7},
    };
    colunas[0].onEditorEnter = [this] { edtProdutosCodigoEnter(); };
    colunas[0].onEditorExit = [this] { edtDescricaoExit(); };
    colunas[1].onEditorEnter = [this] { edtDescricaoEnter(); };
    colunas[1].onEditorExit = [this] { edtDescricaoExit(); };
    // The unit is chosen among the line's product's own.
    colunas[2].rowItems = [this] {
        edtUnidadeEnter();
        return Unidades;
    };
    colunas[3].onEditorEnter = [this] { edtQuantidadeEnter(); };
    colunas[6].onEditorExit = [this] { edtLoteExit(); };
    if (m_cfg.movimento == inventory::Movimento::Transferencia) {
        colunas[2].items = {QStringLiteral("UN"), QStringLiteral("PC")};
        colunas[2].rowItems = {};
        colunas[3].onEditorEnter = {};
        colunas[4].title = QStringLiteral("Vlr.Unitário");
        colunas[4].readOnly = true;
        colunas[5].title = QStringLiteral("Vlr.Total");
        colunas[6].onEditorExit = {};
    }

    build(TabSheet1, dtsProdutos, {
        row({
            custom("edtLeituraCodigo", QStringLiteral("Código do Produto"),
                   [this](QWidget *p) { return edtLeituraCodigo = caixa(p, "edtLeituraCodigo", 20); }),
            custom("edtLeituraQuantidade", QStringLiteral("Quantidade"),
                   [this](QWidget *p) { return edtLeituraQuantidade = caixa(p, "edtLeituraQuantidade", 8); }),
            button("RxSpeedButton1", QStringLiteral("&Produtos")).into(RxSpeedButton1),
            stretch(),
        }),
        grid("grdProdutos", colunas).into(grdProdutos),
        row({
            navigator("navProdutos", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navProdutos),
            stretch(),
            edit("edtItens", QStringLiteral("Ítens"), "NR_ITENS").source(dtsDB).asReadOnly().withWidth(8).into(edtItens),
            edit("edtTotal", QStringLiteral("Valor Total"), "VL_TOTAL").source(dtsDB).asReadOnly().withWidth(12).into(edtTotal),
        }),
    });
    QFont negrito = edtTotal->font();
    negrito.setBold(true);
    edtTotal->setFont(negrito);
    navProdutos->setCaption(Nav::Insert, QStringLiteral("Inserir"));
    navProdutos->onClick = [this](Nav::Button b) {
        if (b == Nav::Delete)
            wwNavButton2Click();
    };
    connect(RxSpeedButton1, &QPushButton::clicked, this, [this] { frame::guarded([this] { RxSpeedButton1Click(); }); });
    ui::focusHooks(TabSheet1).onEnter = [this] { TabSheet1Enter(); };
    ui::focusHooks(TabSheet1).onExit = [this] { TabSheet1Exit(); };
    ui::focusHooks(grdProdutos).onEnter = [this] { grdProdutosEnter(); };
    grdProdutos->onColumnExit = [this](int) { grdProdutosColExit(); };
    ui::focusHooks(edtLeituraQuantidade).onEnter = [this] {
        m_lidoPorTecla = false;
        edtLeituraQuantidade->selectAll();
    };
    ui::focusHooks(edtLeituraQuantidade).onExit = [this] {
        // A read done by Enter is not done again as the focus goes.
        if (std::exchange(m_lidoPorTecla, false))
            return;
        edtLeituraQuantidadeExit();
    };

    // ---- remarks
    tabObservacoes = new QWidget;
    tabObservacoes->setObjectName(QStringLiteral("tabObservacoes"));
    pcClientes->insertTab(1, tabObservacoes, QStringLiteral("Observações"));
    QWidget *observacoes = nullptr;
    build(tabObservacoes, dtsDB, {memo("edtObservacoes", QString(), "TL_OBSERVACOES").into(observacoes)});
    // The memo fills its page: it is named by the page's caption, as its refusals name it.
    ui::screen::nameAfterCaption(observacoes, QStringLiteral("Observações"));

    // ---- selection page
    pcClientes->setTabText(pcClientes->indexOf(TabSheet2), QStringLiteral("&Selecionar"));
    edtProcurar->hide();
    auto *selecao = new QWidget(TabSheet2);
    selecao->setObjectName(QStringLiteral("pnlSelecionar"));
    auto *linha = new QHBoxLayout(selecao);
    linha->setContentsMargins(0, 0, 0, 0);
    // Each box after its caption, named by it.
    const auto rotulo = [&](const QString &texto, QWidget *caixa = nullptr) {
        auto *l = new QLabel(texto, selecao);
        linha->addWidget(l);
        if (!caixa)
            return;
        l->setBuddy(caixa);
        ui::screen::nameAfterCaption(caixa, texto);
        linha->addWidget(caixa);
    };
    const auto data = [&](const char *nome) {
        auto *caixa = new ui::DbDateEdit(selecao);
        caixa->setObjectName(QLatin1String(nome));
        return caixa;
    };
    rotulo(m_cfg.movimento == inventory::Movimento::Entrada ? QStringLiteral("Nº Entrada")
           : m_cfg.movimento == inventory::Movimento::Saida ? QStringLiteral("Nº Documento")
                                                            : QStringLiteral("Nº Transferência"),
           edtSelecionarDocumento = caixa(selecao, "edtSelecionarDocumento", 10));
    rotulo(QStringLiteral("Data Inicial"), edtSelecionarDataInicial = data("edtSelecionarDataInicial"));
    rotulo(QStringLiteral("a"));
    rotulo(QStringLiteral("Data Final"), edtSelecionarDataFinal = data("edtSelecionarDataFinal"));
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), selecao);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnTodos = new QPushButton(QStringLiteral("Todos"), selecao);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    linha->addWidget(btnSelecionar);
    linha->addWidget(btnTodos);
    linha->addStretch();
    static_cast<QVBoxLayout *>(TabSheet2->layout())->insertWidget(0, selecao);
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnSelecionarClick(); }); });
    connect(btnTodos, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnTodosClick(); }); });

    // ---- menus and the printing button
    mnuPrincipal = new QMenuBar(this);
    mnuPrincipal->setObjectName(QStringLiteral("mnuPrincipal"));
    layout()->setMenuBar(mnuPrincipal);
    Operacoes1 = menu(QStringLiteral("Operacoes1"), QStringLiteral("Operações"));
    const QString nomeMenu = m_cfg.movimento == inventory::Movimento::Entrada ? QStringLiteral("Entrada de Produtos")
                             : m_cfg.movimento == inventory::Movimento::Saida ? QStringLiteral("Saída de Produtos")
                                                                              : QStringLiteral("Transferência");
    Cancelada1 = Operacoes1->addAction(QStringLiteral("Cancelar ") + nomeMenu);
    Cancelada1->setObjectName(QStringLiteral("Cancelada1"));
    connect(Cancelada1, &QAction::triggered, this, [this] { frame::guarded([this] { Cancelada1Click(); }); });
    Impressao1 = menu(QStringLiteral("Impressao1"), QStringLiteral("Impressão"));
    btnImpNotaSaida1 = Impressao1->addAction(m_cfg.movimento == inventory::Movimento::Transferencia
                                                 ? QStringLiteral("Transferência de Produtos")
                                                 : nomeMenu);
    btnImpNotaSaida1->setObjectName(QStringLiteral("btnImpNotaSaida1"));
    connect(btnImpNotaSaida1, &QAction::triggered, this, [this] { frame::guarded([this] { btnImpNotaSaidaClick(); }); });
    Impressao1->addSeparator();
    N40Colunas1 = Impressao1->addAction(QStringLiteral("Matricial 40 Colunas"));
    N40Colunas1->setObjectName(QStringLiteral("N40Colunas1"));
    connect(N40Colunas1, &QAction::triggered, this, [this] { frame::guarded([this] { N40Colunas1Click(); }); });

    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), navPrincipal);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    if (auto *barra = qobject_cast<QBoxLayout *>(navPrincipal->layout()))
        barra->addWidget(btnImprimir);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnImprimirClick(); }); });

    resize(820, 600);
}

// The header of a document of one location (entries and exits): number, date, location, price
// table (its items are the named tables, FormShow), status and reason.
void TmovDocumento::cabecalhoDeUmEstoque(const QString &rotuloNumero, QWidget *&estoque)
{
    using namespace ui::screen;
    build(GroupBox1, dtsDB, {
        row({
            edit("edtDocumento", rotuloNumero, m_cfg.campoNumero).withWidth(10).into(edtDocumento),
            date("edtData", QStringLiteral("Data da Emissão"), m_cfg.campoData).into(edtData),
            lookup("edtEstoque", QStringLiteral("Estoque"), "ID_ESTOQUE", dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"),
                   QStringLiteral("TX_DESCRICAO")).into(estoque),
        }),
        row({
            combo("edtTabela", QStringLiteral("Tabela de Preços"), "TP_TABELA", {}).into(edtTabela),
            combo("edtSituacao", QStringLiteral("Situação"), "TP_SITUACAO",
                  {QStringLiteral("Aguardando\tA"), QStringLiteral("Emitida\tE"), QStringLiteral("Cancelada\tX")})
                .asReadOnly().into(edtSituacao),
        }),
        row({
            lookup("edtHistorico", QStringLiteral("Histórico"), "ID_HISTORICO", dtmDarvo->tblHistorico,
                   QStringLiteral("ID_HISTORICO"), QStringLiteral("TX_DESCRICAO")).into(edtHistorico),
            button("SpeedButton2", QStringLiteral("...")).into(SpeedButton2),
        }),
    });
}

void TmovDocumento::concluirCabecalho()
{
    if (SpeedButton2)
        connect(SpeedButton2, &QPushButton::clicked, this, [this] { frame::guarded([this] { SpeedButton2Click(); }); });
    if (edtSituacao)
        edtSituacao->setFocusPolicy(Qt::NoFocus);
}

QMenu *TmovDocumento::menu(const QString &name, const QString &caption)
{
    QMenu *m = mnuPrincipal->addMenu(caption);
    m->setObjectName(name);
    return m;
}

// ================================================================ opening

void TmovDocumento::FormCreate()
{
    TmstCadastro::FormCreate();
    inventory::abrir({dtmSistema->tblUsuarios, dtmBresmoltra->tblConfiguracao, dtmBresmoltra->tblCentrosCusto,
                      dtmBresmoltra->tblContasDespesas, dtmDarvo->tblConfiguracao, dtmDarvo->tblEstoques,
                      dtmDarvo->tblHistorico, dtmDarvo->tblProdutos, dtmDarvo->tblProdutosEstoques, m_cfg.cabecalho,
                      m_cfg.linhas});
    editando(false);
}

QStringList TmovDocumento::tabelasPreco() const
{
    const ds::Dataset &configuracao = *dtmDarvo->tblConfiguracao;
    QStringList itens;
    for (const char *letra = letras; *letra; ++letra) {
        const QString nome = configuracao[QStringLiteral("TX_TABELA_%1").arg(QLatin1Char(*letra))].asString();
        if (!nome.isEmpty())
            itens << nome + QLatin1Char('\t') + QLatin1Char(*letra);
    }
    itens << QStringLiteral("CUSTO\tP");
    return itens;
}

void TmovDocumento::FormShow()
{
    TmstCadastro::FormShow();
    edtTabela->setMappedItems(tabelasPreco());
    cabecalho().last();
    edtLeituraQuantidade->setText(QStringLiteral("1"));
}

// Enter in the bar-code quantity box reads the code there and then, so that a scanner typing
// fast never has its next code land in another box.
void TmovDocumento::FormKeyDown(QKeyEvent *event)
{
    if (isEnter(event->key()) && focusWidget() == edtLeituraQuantidade) {
        event->accept();
        m_lidoPorTecla = true;
        edtLeituraQuantidadeExit();
        return;
    }
    TmstCadastro::FormKeyDown(event);
}

// ================================================================ states

// A draft still open counts as editing even should its header have left the edit (an
// Adicionar whose new row failed): its queries write into the draft, so nothing that must be
// saved on its own - a deletion, a cancellation, a status - may run through them meanwhile.
bool TmovDocumento::editandoDocumento() const
{
    return m_rascunho || cabecalho().editing();
}

QString TmovDocumento::situacao() const
{
    return cabecalho()[QStringLiteral("TP_SITUACAO")].asString();
}

QString TmovDocumento::tabelaAtual() const
{
    return cabecalho()[QStringLiteral("TP_TABELA")].asString();
}

void TmovDocumento::editando(bool sim)
{
    GroupBox1->setEnabled(sim);
    TabSheet1->setEnabled(sim);
    tabObservacoes->setEnabled(sim);
}

void TmovDocumento::btnNovoClick()
{
    TmstCadastro::btnNovoClick();
    iniciarRascunho(true);
    editando(true);
    edtData->setFocus();
}

void TmovDocumento::btnModificarClick()
{
    TmstCadastro::btnModificarClick();
    const auto recusarSituacao = [this] {
        const QString s = situacao();
        if (s != QLatin1String("X") && s != QLatin1String("E"))
            return;
        encerrarRascunho();
        ui::dialogs().showMessage(QStringLiteral("Esta %1 foi %2 e não pode ser MODIFICADA")
                                      .arg(m_cfg.nome, s == QLatin1String("X") ? QStringLiteral("CANCELADA")
                                                                                : QStringLiteral("EMITIDA")));
        core::abort();
    };
    recusarSituacao();
    // Modifying where there is nothing adds a document.
    const bool novo = cabecalho().isEmpty();
    iniciarRascunho(novo);
    if (!novo) {
        // The document is this workstation's until "Confirmar" or "Cancelar", and is modified
        // as the database holds it now, not as the screen showed it.
        const ds::Draft::Row documento = m_rascunho->hold(m_cfg.tabela, m_cfg.campoId, cabecalho()[m_cfg.campoId].value());
        if (documento != ds::Draft::Row::Free) {
            encerrarRascunho();
            recusarOcupado(documento);
        }
        cabecalho().refresh();
        linhas().refresh();
        recusarSituacao();
    }
    editando(true);
    edtData->setFocus();
}

namespace {

// How the header row answered when this workstation held it.
enum class Retencao { Livre, Apagada, Ocupada, Mudou };

// Holds the row in `transacao` (the unit of work under way when null) until it ends, and
// reads `colunas` of it as the database holds them now. A row another workstation holds
// longer than the transaction waits is Ocupada; one it wrote while this one waited is Mudou,
// to be looked at again in a new transaction.
Retencao reter(db::Connection &conexao, db::Transaction *transacao, const QString &tabela, const QString &colunaChave,
               const QVariant &chave, const QStringList &colunas, QVariantMap &gravado)
{
    std::optional<db::Error> falha;
    {
        const db::QuietErrors quieto(conexao);
        try {
            db::Statement st(conexao, transacao);
            st.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = :CHAVE WITH LOCK")
                           .arg(colunaChave, colunas.join(QStringLiteral(", ")), tabela));
            st.setParam(QStringLiteral("CHAVE"), chave);
            st.execute();
            if (!st.fetch())
                return Retencao::Apagada;
            for (int i = 0; i < colunas.size(); ++i)
                gravado.insert(colunas.at(i), st.value(i + 1));
            st.close();
            return Retencao::Livre;
        } catch (const db::Error &e) {
            const QList<long> codigos = e.codes();
            if (codigos.contains(db::isc::lock_timeout) || codigos.contains(db::isc::lock_conflict))
                return Retencao::Ocupada;
            if (codigos.contains(db::isc::update_conflict) || codigos.contains(db::isc::deadlock))
                return Retencao::Mudou;
            falha = e;
        }
    }
    conexao.fail(*falha);
}

} // namespace

// Deleting, cancelling or dating a document another workstation is modifying would undo its
// work or be undone by it; one deleted there, or whose state `recusa` refuses, is not worth
// the user's question: the user is told at once, and nothing is written.
void TmovDocumento::exigirLivre(const QStringList &colunas, const std::function<QString(const QVariantMap &)> &recusa,
                                const QString &linhasComoLidas)
{
    escreverSegurando(colunas, recusa, {}, linhasComoLidas);
}

void TmovDocumento::lerCabecalhoDeNovo()
{
    if (cabecalho().active() && !cabecalho().editing())
        cabecalho().refresh();
}

QString TmovDocumento::mudouEmOutraEstacao(const QString &situacao, const QString &depois) const
{
    const QString como = situacao == QLatin1String("X")   ? QStringLiteral("CANCELADA")
                         : situacao == QLatin1String("E") ? QStringLiteral("EMITIDA")
                                                          : QString();
    if (como.isEmpty())
        return {};
    return QStringLiteral("Esta %1 foi %2 em outra estação de trabalho%3.").arg(m_cfg.nome, como, depois);
}

namespace {

// What a line is, as the screen and the database hold it: its key and what it moves.
const char *const colunasDaLinha[] = {"ID_ITEM", "ID_PRODUTO", "TX_UNIDADE", "NR_QUANTIDADE", "VL_UNITARIO", "VL_TOTAL", "CD_LOTE"};

// A value of the column as text, the same whether the screen or the database gave it.
QString valorDaLinha(const char *coluna, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("-");
    if (qstrncmp(coluna, "NR_", 3) == 0)
        return QString::number(v.toDouble(), 'g', 17);
    if (qstrncmp(coluna, "VL_", 3) == 0)
        return QString::number(core::moneyFromVariant(v).scaled());
    return v.toString();
}

} // namespace

QString TmovDocumento::linhasMudaram(db::Transaction *transacao, const QString &acao) const
{
    // A screen that shows no lines at all has read none to compare.
    if (!linhas().active())
        return {};
    QStringList naTela;
    {
        ds::ControlsDisabled parado(linhas());
        const ds::Bookmark marca = linhas().bookmark();
        for (linhas().first(); !linhas().eof(); linhas().next()) {
            QStringList linha;
            for (const char *coluna : colunasDaLinha)
                linha << valorDaLinha(coluna, linhas()[QLatin1String(coluna)].value());
            naTela << linha.join(QLatin1Char('|'));
        }
        if (linhas().bookmarkValid(marca))
            linhas().gotoBookmark(marca);
    }
    QStringList noBanco;
    QStringList colunas;
    for (const char *c : colunasDaLinha)
        colunas << QLatin1String(c);
    db::Statement st(*dtmSistema->IBODatabase, transacao);
    st.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :DOCUMENTO")
                   .arg(colunas.join(QStringLiteral(", ")), linhas().updateTable(), m_cfg.campoId));
    st.setParam(QStringLiteral("DOCUMENTO"), cabecalho()[m_cfg.campoId].value());
    st.execute();
    while (st.fetch()) {
        QStringList linha;
        for (int c = 0; c < colunas.size(); ++c)
            linha << valorDaLinha(colunasDaLinha[c], st.value(c));
        noBanco << linha.join(QLatin1Char('|'));
    }
    st.close();
    naTela.sort();
    noBanco.sort();
    if (naTela == noBanco)
        return {};
    return QStringLiteral("Os produtos desta %1 foram alterados em outra estação de trabalho depois de serem lidos nesta: "
                          "nada foi %2. Os produtos atuais estão na tela; confira-os e repita o comando, se ainda for preciso.")
        .arg(m_cfg.nome, acao);
}

void TmovDocumento::escreverSegurando(const QStringList &colunas, const std::function<QString(const QVariantMap &)> &recusa,
                                      const std::function<void(ds::UnitOfWork &)> &escrever, const QString &linhasComoLidas)
{
    // A workstation that wrote the document while this one waited for it has let go of it
    // by the next look.
    constexpr int kOlhadas = 3;
    db::Connection &conexao = *dtmSistema->IBODatabase;
    const QVariant chave = cabecalho()[m_cfg.campoId].value();
    ds::Draft::Row linha = ds::Draft::Row::Busy;
    QString motivo;
    for (int olhada = 1; olhada <= kOlhadas; ++olhada) {
        // The write holds the row until its unit ends. A look only (before a question is
        // asked) lets go of it at once and waits a moment at most: a document being modified
        // elsewhere is held for minutes, one being written there for an instant.
        std::optional<ds::UnitOfWork> unidade;
        std::optional<db::Transaction> olhar;
        if (escrever) {
            unidade.emplace(conexao);
        } else {
            olhar.emplace(conexao, db::Transaction::Isolation::ReadCommitted, true);
            olhar->setLockTimeout(1);
            olhar->start();
        }
        QVariantMap gravado;
        const Retencao retida = reter(conexao, olhar ? &*olhar : nullptr, m_cfg.tabela, m_cfg.campoId, chave, colunas, gravado);
        if (retida == Retencao::Mudou)
            continue;
        if (retida != Retencao::Livre) {
            linha = retida == Retencao::Apagada ? ds::Draft::Row::Gone : ds::Draft::Row::Busy;
            break;
        }
        linha = ds::Draft::Row::Free;
        if (recusa)
            motivo = recusa(gravado);
        if (motivo.isEmpty() && !linhasComoLidas.isEmpty())
            motivo = linhasMudaram(olhar ? &*olhar : nullptr, linhasComoLidas);
        if (!motivo.isEmpty())
            break;
        if (!escrever)
            return;
        try {
            escrever(*unidade);
        } catch (...) {
            // Nothing was written: the screen leaves the edit it began.
            if (cabecalho().editing())
                cabecalho().cancel();
            if (linhas().active() && linhas().editing())
                linhas().cancel();
            throw;
        }
        return;
    }
    // Nothing is held any more while the user reads why.
    if (linha != ds::Draft::Row::Free)
        recusarOcupado(linha);
    lerCabecalhoDeNovo();
    if (!linhasComoLidas.isEmpty() && linhas().active() && !linhas().editing())
        linhas().refresh();
    ui::dialogs().message(motivo, Dlg::Warning, Dlg::Ok);
    core::abort();
}

void TmovDocumento::recusarOcupado(ds::Draft::Row documento)
{
    if (documento == ds::Draft::Row::Gone) {
        ui::dialogs().message(QStringLiteral("Esta %1 não existe mais: foi apagada em outra estação de trabalho.").arg(m_cfg.nome),
                              Dlg::Warning, Dlg::Ok);
        // The list shows what the database holds.
        lerCabecalhoDeNovo();
    } else {
        ui::dialogs().message(QStringLiteral("Esta %1 está sendo MODIFICADA em outra estação de trabalho. Tente novamente quando "
                                             "ela for confirmada ou cancelada.")
                                  .arg(m_cfg.nome),
                              Dlg::Warning, Dlg::Ok);
    }
    core::abort();
}

// ================================================================ drafts

void TmovDocumento::iniciarRascunho(bool novo)
{
    encerrarRascunho();
    m_rascunho = std::make_unique<ds::Draft>(*dtmSistema->IBODatabase, QList<ds::Query *>{&cabecalho(), &linhas()});
    m_rascunhoNovo = novo;
    dtmDarvo->AdiarNumeracao(cabecalho(), true);
}

void TmovDocumento::encerrarRascunho()
{
    if (!m_rascunho)
        return;
    dtmDarvo->AdiarNumeracao(cabecalho(), false);
    const std::unique_ptr<ds::Draft> rascunho = std::move(m_rascunho);
    rascunho->discard();
}

void TmovDocumento::descartarRascunho()
{
    if (linhas().active() && linhas().editing())
        linhas().cancel();
    encerrarRascunho();
}

// A line saved after the draft was lost with its connection would go nowhere: the user is
// told to start the document again instead.
void TmovDocumento::exigirRascunhoVivo()
{
    if (!m_rascunho || !m_rascunho->lost())
        return;
    ui::dialogs().message(QStringLiteral("%1 %2 não pode mais ser gravada: a conexão com o banco de dados foi perdida enquanto "
                                         "era digitada. Clique em CANCELAR e digite-a novamente.")
                              .arg(m_cfg.artigo, m_cfg.nome),
                          Dlg::Warning, Dlg::Ok);
    core::abort();
}

// A new document takes its number here, in the draft's transaction: another workstation
// confirming at the same moment waits for it, and a number is never taken by a document that
// is not saved. A save the database refuses takes the number back and leaves the document
// open for the user to put right.
void TmovDocumento::confirmarRascunho()
{
    if (!m_rascunho) {
        cabecalho().post();
        return;
    }
    if (m_rascunho->lost()) {
        encerrarRascunho();
        editando(false);
        ui::dialogs().message(QStringLiteral("%1 %2 não foi gravada: a conexão com o banco de dados foi perdida enquanto era "
                                             "digitada. Por favor, digite-a novamente.")
                                  .arg(m_cfg.artigo, m_cfg.nome),
                              Dlg::Warning, Dlg::Ok);
        core::abort();
    }
    ds::Field &numero = cabecalho()[m_cfg.campoNumero];
    const QVariant numeroAntes = numero.value();
    try {
        m_rascunho->commit([&] {
            if (!cabecalho().editing())
                cabecalho().edit();
            if (m_rascunhoNovo)
                dtmDarvo->Numerar(cabecalho());
            totaisGravados();
            cabecalho().post();
        });
    } catch (...) {
        if (m_rascunho->open()) {
            if (cabecalho().editing() && numero.value() != numeroAntes)
                numero.setValue(numeroAntes);
        } else {
            // The commit itself failed: nothing is known to be saved, and the form shows
            // what the database holds.
            encerrarRascunho();
            editando(false);
        }
        throw;
    }
    dtmDarvo->AdiarNumeracao(cabecalho(), false);
    m_rascunho.reset();
}

// The header's totals are those of the lines the database holds, whatever the screen
// counted: the lines are read in the draft, just before it is saved.
void TmovDocumento::totaisGravados()
{
    db::Statement st(*dtmSistema->IBODatabase);
    st.prepare(QStringLiteral("SELECT NR_QUANTIDADE, VL_TOTAL FROM %1 WHERE %2 = :DOCUMENTO").arg(linhas().updateTable(), m_cfg.campoId));
    st.setParam(QStringLiteral("DOCUMENTO"), cabecalho()[m_cfg.campoId].value());
    st.execute();
    qint64 itens = 0;
    core::Money total;
    while (st.fetch()) {
        itens += arredondarPar(st.value(0).toDouble());
        if (!st.value(1).isNull())
            total += core::moneyFromVariant(st.value(1));
    }
    st.close();
    cabecalho()[QStringLiteral("NR_ITENS")].setValue(itens);
    cabecalho()[QStringLiteral("VL_TOTAL")].setAsMoney(total);
}

bool TmovDocumento::descartarLinhaSemProduto()
{
    if (!linhas().active() || !linhas().editing())
        return false;
    const ds::Field &produto = linhas()[QStringLiteral("ID_PRODUTO")];
    if (produto.isNull()) {
        linhas().cancel();
        return true;
    }
    // Only a product chosen since the line was read is looked for.
    if (linhas().state() != ds::DataSetState::Insert && produto.value() == produto.oldValue())
        return false;
    if (inventory::produtoExiste(produto.asInteger()))
        return false;
    const QString codigo = linhas()[QStringLiteral("CD_PRODUTO")].asString();
    const QString nome = codigo.isEmpty() ? QString::number(produto.asInteger()) : codigo;
    linhas().cancel();
    QApplication::beep();
    ui::dialogs().message(inventory::produtoNaoExisteMais(nome) + QStringLiteral(" A linha dele que ainda não estava gravada foi descartada."),
                          Dlg::Warning, Dlg::Ok);
    return true;
}

// The header is saved here rather than by the navigator after this handler, so that a save
// the database refuses leaves the document open for the user to put right.
void TmovDocumento::btnConfirmarClick()
{
    TmstCadastro::btnConfirmarClick();
    descartarLinhaSemProduto();
    if (linhas().editing())
        CalcularItem();
    confirmarRascunho();
    editando(false);
}

void TmovDocumento::btnCancelarClick()
{
    TmstCadastro::btnCancelarClick();
    descartarRascunho();
    editando(false);
}

// ================================================================ deletion and cancellation

void TmovDocumento::btnApagarClick()
{
    if (editandoDocumento()) {
        ui::dialogs().message(QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR."),
                              Dlg::Confirmation, Dlg::Ok);
        core::abort();
    }
    if (cabecalho().isEmpty())
        core::abort();
    const QString s = situacao();
    if (s == QLatin1String("X")) {
        ui::dialogs().showMessage(m_cfg.apagarCancelada);
        core::abort();
    }
    if (s == QLatin1String("E") && !m_cfg.apagarEmitida.isEmpty()) {
        ui::dialogs().showMessage(m_cfg.apagarEmitida);
        core::abort();
    }
    const auto recusa = [this](const QVariantMap &gravado) { return recusaApagar(gravado); };
    // The user is asked about the lines the database holds, not about older ones on screen.
    exigirLivre({QStringLiteral("TP_SITUACAO")}, recusa, apagado);
    const QString numero = cabecalho()[m_cfg.campoNumero].asString();
    if (!dtmSistema->NumeracaoConfere(m_cfg.tabela, numero)) {
        // The number may have gone back a moment ago with the document, deleted elsewhere.
        exigirLivre({QStringLiteral("TP_SITUACAO")}, recusa, apagado);
        ui::dialogs().showMessage(m_cfg.apagarSemNumero);
        core::abort();
    }
    if (!ui::dialogs().ask(QStringLiteral("Todos os produtos lançados serão apagados. Confirma?")))
        core::abort();
    apagarDocumento();
    core::abort();
}

// A document cancelled at another workstation (a transfer printed there) since the screen
// read it is not deleted; the screen's own status was refused before.
QString TmovDocumento::recusaApagar(const QVariantMap &gravado) const
{
    const QString s = gravado.value(QStringLiteral("TP_SITUACAO")).toString();
    if (s == situacao())
        return {};
    if (s == QLatin1String("X"))
        return mudouEmOutraEstacao(s);
    if (s == QLatin1String("E") && !m_cfg.apagarEmitida.isEmpty())
        return mudouEmOutraEstacao(s, QStringLiteral(" e não pode ser APAGADA, somente CANCELADA"));
    return {};
}

// A document cancelled at another workstation since the screen read it is neither cancelled
// again nor printed.
QString TmovDocumento::recusaCancelada(const QVariantMap &gravado) const
{
    const QString s = gravado.value(QStringLiteral("TP_SITUACAO")).toString();
    return s == QLatin1String("X") && situacao() != s ? mudouEmOutraEstacao(s) : QString();
}

// Lines, header and number go together: a failure at any step leaves the document whole,
// with its number, and nothing handed back. The document is held first and deleted as the
// database holds it: one cancelled, printed or deleted at another workstation meanwhile is
// refused with what happened to it.
void TmovDocumento::apagarDocumento()
{
    const QString numero = cabecalho()[m_cfg.campoNumero].asString();
    struct NumeroNaoDevolvido {};
    struct NaoApagado {};
    const QScopedValueRollback ocupado(m_ocupado, true);
    const auto recusa = [this](const QVariantMap &gravado) { return recusaApagar(gravado); };
    try {
        escreverSegurando({QStringLiteral("TP_SITUACAO")}, recusa, [&](ds::UnitOfWork &unidade) {
            try {
                apagarLinhasDoBanco();
                cabecalho().remove();
            } catch (const std::exception &) {
                // The database's refusal was answered by its error handler already.
                throw NaoApagado{};
            }
            if (!dtmSistema->DevolverNumeracao(m_cfg.tabela, numero))
                throw NumeroNaoDevolvido{};
            unidade.commit();
        }, apagado);
    } catch (const NumeroNaoDevolvido &) {
        ui::dialogs().showMessage(QStringLiteral("Ocorreu um ERRO no CANCELAMENTO da numeração"));
    } catch (const NaoApagado &) {
        ui::dialogs().showMessage(m_cfg.apagarFalhou);
    }
}

void TmovDocumento::apagarLinhasDoBanco()
{
    ds::ControlsDisabled parado(linhas());
    // Every line the database holds, whatever the screen read.
    linhas().refresh();
    linhas().first();
    while (!linhas().isEmpty())
        linhas().remove();
}

void TmovDocumento::Cancelada1Click()
{
    if (editandoDocumento()) {
        ui::dialogs().showMessage(QStringLiteral("%1 %2 deve ser confirmada antes do CANCELAMENTO").arg(m_cfg.artigo, m_cfg.nome));
        core::abort();
    }
    if (cabecalho().isEmpty())
        core::abort();
    const auto recusa = [this](const QVariantMap &gravado) { return recusaCancelada(gravado); };
    exigirLivre({QStringLiteral("TP_SITUACAO")}, recusa, cancelado);
    const bool apagaLinhas = !m_cfg.cancelarPergunta.isEmpty();
    if (apagaLinhas && !ui::dialogs().ask(m_cfg.cancelarPergunta))
        core::abort();
    // The lines go and the status changes together, or neither does; a document cancelled
    // or deleted at another workstation meanwhile is not cancelled again.
    const QScopedValueRollback ocupado(m_ocupado, true);
    escreverSegurando({QStringLiteral("TP_SITUACAO")}, recusa, [&](ds::UnitOfWork &unidade) {
        lerCabecalhoDeNovo();
        if (apagaLinhas)
            apagarLinhasDoBanco();
        cabecalho().edit();
        cabecalho()[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("X"));
        cabecalho().post();
        unidade.commit();
    }, cancelado);
}

// ================================================================ printing

TmovDocumento::Impressao &TmovDocumento::impressao()
{
    static Impressao atual{inventory::imprimirRelatorio, inventory::imprimirRecibo};
    return atual;
}

void TmovDocumento::exigirConfirmado(const QString &mensagem)
{
    if (editandoDocumento()) {
        ui::dialogs().showMessage(mensagem);
        core::abort();
    }
    if (cabecalho().isEmpty())
        core::abort();
}

// Printing never brings a cancelled document back into the balances: neither one cancelled
// on this screen nor one cancelled at another workstation since the screen read it.
void TmovDocumento::marcarEmitido()
{
    if (situacao() == QLatin1String("X") || situacao() == QLatin1String("E"))
        return;
    const auto recusa = [this](const QVariantMap &gravado) { return recusaCancelada(gravado); };
    // A document being modified elsewhere is answered at once, not after a wait for it.
    exigirLivre({QStringLiteral("TP_SITUACAO")}, recusa);
    escreverSegurando({QStringLiteral("TP_SITUACAO")}, recusa, [this](ds::UnitOfWork &unidade) {
        lerCabecalhoDeNovo();
        if (situacao() != QLatin1String("E")) {
            cabecalho().edit();
            cabecalho()[QStringLiteral("TP_SITUACAO")].setAsString(QStringLiteral("E"));
            cabecalho().post();
        }
        unidade.commit();
    });
}

void TmovDocumento::btnImpNotaSaidaClick()
{
    exigirConfirmado(QStringLiteral("%1 %2 deve ser confirmada antes da impressão").arg(m_cfg.artigo, m_cfg.nomeImpressao));
    {
        ds::ControlsDisabled parado(linhas());
        impressao().relatorio(m_cfg.movimento, this);
    }
    marcarEmitido();
}

void TmovDocumento::btnImprimirClick()
{
    btnImpNotaSaidaClick();
}

// A receipt that could not be written leaves the document as it was.
void TmovDocumento::N40Colunas1Click()
{
    exigirConfirmado(QStringLiteral("%1 %2 deve ser confirmada antes da impressão").arg(m_cfg.artigo, m_cfg.nomeImpressao));
    impressao().recibo(m_cfg.movimento);
    marcarEmitido();
}

// ================================================================ selection

QString TmovDocumento::literal(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString TmovDocumento::filtroSelecao() const
{
    QString filtro = QStringLiteral("1=1");
    const QString numero = edtSelecionarDocumento->text();
    if (!numero.isEmpty())
        filtro += QStringLiteral(" AND %1 = %2").arg(m_cfg.campoNumero, literal(numero));
    // The dates as the filter reads them, however they were typed; a text that is no date is
    // refused by its box.
    const auto data = [&](const ui::DbDateEdit *caixa, const char *comparacao) {
        const QDate dia = caixa->date();
        if (dia.isValid())
            filtro += QStringLiteral(" AND %1 %2 %3")
                          .arg(m_cfg.campoData, QLatin1String(comparacao), literal(dia.toString(QStringLiteral("dd/MM/yyyy"))));
    };
    data(edtSelecionarDataInicial, ">=");
    data(edtSelecionarDataFinal, "<=");
    return filtro;
}

void TmovDocumento::btnSelecionarClick()
{
    // A date refused by its box leaves the documents shown as they were.
    const QString filtro = filtroSelecao();
    cabecalho().setFiltered(false);
    cabecalho().setFilter(filtro);
    cabecalho().setFiltered(true);
    cabecalho().refresh();
    if (cabecalho().isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"));
        cabecalho().setFiltered(false);
    }
}

void TmovDocumento::btnTodosClick()
{
    cabecalho().setFiltered(false);
}

// ================================================================ status colour

void TmovDocumento::dtsDBDataChange(ds::Field *field)
{
    TmstCadastro::dtsDBDataChange(field);
    if (!edtSituacao || !cabecalho().active())
        return;
    const QString s = situacao();
    QColor cor;
    if (s == QLatin1String("A"))
        cor = QApplication::palette().color(QPalette::Button);
    else if (s == QLatin1String("E"))
        cor = Qt::yellow;
    else if (s == QLatin1String("X"))
        cor = Qt::red;
    else
        return;
    QPalette paleta = edtSituacao->palette();
    paleta.setColor(QPalette::Base, cor);
    paleta.setColor(QPalette::Button, cor);
    edtSituacao->setPalette(paleta);
    edtSituacao->setAutoFillBackground(true);
}

// ================================================================ product lists

int TmovDocumento::estoqueDaLista() const
{
    return cabecalho()[QStringLiteral("ID_ESTOQUE")].asInteger();
}

void TmovDocumento::listarProdutosDoEstoque(int estoque)
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    if (estoque != 0)
        produtos.setSql(QStringLiteral(
            " SELECT * FROM DWQ_PRODUTOS  WHERE  (DWQ_PRODUTOS.TP_SITUACAO = 'A') AND (  (DWQ_PRODUTOS.TP_ESTOQUE <> 'S') OR  "
            "(DWQ_PRODUTOS.TP_ESTOQUE IS NULL) OR  (DWQ_PRODUTOS.TP_ESTOQUE = 'S' AND    DWQ_PRODUTOS.ID_PRODUTO IN     "
            "(SELECT ID_PRODUTO FROM DWQ_PRODUTOS_ESTOQUES WHERE DWQ_PRODUTOS_ESTOQUES.ID_ESTOQUE = %1)))")
                            .arg(estoque));
    else
        produtos.setSql(QStringLiteral(" SELECT * FROM DWQ_PRODUTOS "));
    produtos.open();
}

void TmovDocumento::TabSheet1Enter()
{
    listarProdutosDoEstoque(estoqueDaLista());
}

void TmovDocumento::TabSheet1Exit()
{
    dtmDarvo->tblProdutos->setSql(QStringLiteral(" SELECT * FROM DWQ_PRODUTOS order by TX_DESCRICAO "));
    dtmDarvo->tblProdutos->open();
}

void TmovDocumento::grdProdutosEnter()
{
    dtmDarvo->tblProdutos->setSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO ='A' order by TX_DESCRICAO "));
    dtmDarvo->tblProdutos->open();
}

// ================================================================ lines

QString TmovDocumento::campoPreco(const QString &tabela)
{
    if (tabela == QLatin1String("P"))
        return QStringLiteral("VL_CUSTO");
    if (tabela.size() == 1 && tabela[0] >= QLatin1Char('A') && tabela[0] <= QLatin1Char('F'))
        return QStringLiteral("VL_VENDA_") + tabela;
    return {};
}

bool TmovDocumento::lerProduto(int produto) const
{
    if (!m_produto) {
        m_produto = std::make_unique<ds::Query>(dtmSistema->IBODatabase);
        m_produto->setSql(QStringLiteral("SELECT ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TX_UNIDADE_ESTOQUE, "
                                         "TX_UNIDADE_EMBALAGEM, VL_VENDA_A, VL_VENDA_B, VL_VENDA_C, VL_VENDA_D, "
                                         "VL_VENDA_E, VL_VENDA_F, VL_CUSTO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = :ID"));
        m_produto->setReadOnlyQuery(true);
    }
    m_produto->close();
    m_produto->setParam(QStringLiteral("ID"), produto);
    m_produto->open();
    return !m_produto->isEmpty();
}

std::optional<core::Money> TmovDocumento::precoProduto(int produto, const QString &tabela) const
{
    if (!lerProduto(produto))
        return std::nullopt;
    const QString campo = campoPreco(tabela);
    // A document without a price table prices nothing.
    if (campo.isEmpty())
        return core::Money();
    return core::Money::fromDouble((*m_produto)[campo].asFloat());
}

QString TmovDocumento::unidadeProduto() const
{
    return m_produto && m_produto->active() ? (*m_produto)[QStringLiteral("TX_UNIDADE_ESTOQUE")].asString() : QString();
}

core::Money TmovDocumento::precoLeitura(int produto) const
{
    const QString tabela = m_cfg.codigoPelaTabela ? tabelaAtual() : QStringLiteral("A");
    return precoProduto(produto, tabela).value_or(core::Money());
}

void TmovDocumento::edtProdutosCodigoEnter()
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
    produtos.setFiltered(true);
    produtos.setOrderingItemNo(1);
    ProdutoAnterior = linhas()[QStringLiteral("ID_PRODUTO")].asInteger();
}

void TmovDocumento::edtDescricaoEnter()
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
    produtos.setFiltered(true);
    produtos.setOrderingItemNo(2);
    ProdutoAnterior = linhas()[QStringLiteral("ID_PRODUTO")].asInteger();
}

// The line takes the product chosen: its price in the document's table, its unit, and a
// quantity of one when it had none. Read by the product's ID from its own row.
void TmovDocumento::edtDescricaoExit()
{
    const int produto = linhas().active() ? linhas()[QStringLiteral("ID_PRODUTO")].asInteger() : 0;
    if (produto != 0 && produto != ProdutoAnterior) {
        if (lerProduto(produto)) {
            const ds::Query &l = *m_produto;
            dtmDarvo->tblProdutos->locate(QStringLiteral("ID_PRODUTO"), produto);
            if (!linhas().editing())
                linhas().edit();
            const QString campo = campoPreco(tabelaAtual());
            if (campo.isEmpty())
                throw ds::Error(QStringLiteral("Campo 'VL_VENDA_' não encontrado."));
            linhas()[QStringLiteral("VL_UNITARIO")].setAsMoney(core::Money::fromDouble(l[campo].asFloat()));
            linhas()[QStringLiteral("TX_UNIDADE")].setAsString(l[QStringLiteral("TX_UNIDADE_ESTOQUE")].asString());
            if (linhas()[QStringLiteral("NR_QUANTIDADE")].asFloat() == 0)
                linhas()[QStringLiteral("NR_QUANTIDADE")].setAsFloat(1);
        }
        ProdutoAnterior = produto;
    }
    if (m_cfg.movimento != inventory::Movimento::Transferencia)
        dtmDarvo->tblProdutos->setFiltered(false);
}

void TmovDocumento::edtUnidadeEnter()
{
    // The units offered are those of the line's product.
    QStringList unidades;
    const int produto = linhas()[QStringLiteral("ID_PRODUTO")].asInteger();
    if (produto != 0 && lerProduto(produto))
        for (const char *campo : {"TX_UNIDADE_ESTOQUE", "TX_UNIDADE_EMBALAGEM"}) {
            const QString u = (*m_produto)[QLatin1String(campo)].asString();
            if (!u.isEmpty())
                unidades << u;
        }
    Unidades = unidades;
}

void TmovDocumento::edtQuantidadeEnter()
{
    const int produto = linhas()[QStringLiteral("ID_PRODUTO")].asInteger();
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    if (produto == 0 || !produtos.locate(QStringLiteral("ID_PRODUTO"), produto))
        return;
    ds::Query &estoques = *dtmDarvo->tblProdutosEstoques;
    if (!estoques.active())
        estoques.open();
    estoques.refresh();
    // The location row has no balance of its own to show.
    if (estoques.locate(QStringLiteral("ID_ESTOQUE"), estoqueDaLista()))
        panel(1)->setText(QStringLiteral("Estoque: "));
    else
        panel(1)->setText(QStringLiteral("Sem Estoque"));
}

void TmovDocumento::edtLoteExit()
{
    if (!linhas().active() || !linhas().editing())
        return;
    ds::Field &lote = linhas()[QStringLiteral("CD_LOTE")];
    lote.setAsString(PreencherZeros(lote.asString().trimmed(), 6));
}

void TmovDocumento::grdProdutosColExit()
{
    if (linhas().active() && linhas().editing())
        CalcularItem();
}

void TmovDocumento::CalcularItem()
{
    exigirRascunhoVivo();
    if (!linhas().active() || (linhas().isEmpty() && !linhas().editing()))
        return;
    const bool semProduto = linhas()[QStringLiteral("ID_PRODUTO")].isNull();
    if (!linhas().editing()) {
        if (semProduto)
            return;
        linhas().edit();
    }
    linhas()[QStringLiteral("VL_TOTAL")].setAsMoney(linhas()[QStringLiteral("VL_UNITARIO")].asMoney()
                                                  * linhas()[QStringLiteral("NR_QUANTIDADE")].asFloat());
    // A line is never saved without its product.
    if (semProduto)
        return;
    if (m_cfg.gravarLinhaJa) {
        const QScopedValueRollback ocupado(m_ocupado, true);
        if (!descartarLinhaSemProduto())
            linhas().post();
    }
    CalcularTotais();
}

qint64 TmovDocumento::arredondarPar(double quantidade)
{
    return qint64(std::nearbyint(quantidade));
}

void TmovDocumento::CalcularTotais()
{
    exigirRascunhoVivo();
    if (!linhas().active())
        return;
    const QScopedValueRollback ocupado(m_ocupado, true);
    qint64 itens = 0;
    core::Money total;
    {
        ds::ControlsDisabled parado(linhas());
        descartarLinhaSemProduto();
        if (linhas().editing()) {
            if (linhas().modified())
                linhas().post();
            else
                linhas().cancel();
        }
        const ds::Bookmark marca = linhas().bookmark();
        for (linhas().first(); !linhas().eof(); linhas().next()) {
            itens += arredondarPar(linhas()[QStringLiteral("NR_QUANTIDADE")].asFloat());
            total += linhas()[QStringLiteral("VL_TOTAL")].asMoney();
        }
        if (linhas().bookmarkValid(marca))
            linhas().gotoBookmark(marca);
    }
    const bool estavaEditando = cabecalho().editing();
    if (!estavaEditando)
        cabecalho().edit();
    cabecalho()[QStringLiteral("NR_ITENS")].setValue(itens);
    cabecalho()[QStringLiteral("VL_TOTAL")].setAsMoney(total);
    cabecalho().post();
    if (estavaEditando)
        cabecalho().edit();
}

// A line saved (or dropped) by the grid: the header's totals follow once the save is over.
void TmovDocumento::totaisDepoisDaLinha()
{
    const ds::DataSetState antes = std::exchange(m_estadoLinhas, linhas().state());
    if (m_ocupado || !editandoDocumento())
        return;
    if ((antes == ds::DataSetState::Edit || antes == ds::DataSetState::Insert) && linhas().state() == ds::DataSetState::Browse)
        QTimer::singleShot(0, this, [this] {
            if (!m_ocupado && editandoDocumento() && !linhas().editing())
                frame::guarded([this] { CalcularTotais(); });
        });
}

void TmovDocumento::wwNavButton2Click()
{
    if (ui::dialogs().message(QStringLiteral("Deseja apagar este registro?"), Dlg::Confirmation,
                              Dlg::Buttons(Dlg::Yes) | Dlg::No)
        != Dlg::No) {
        {
            const QScopedValueRollback ocupado(m_ocupado, true);
            linhas().remove();
        }
        CalcularTotais();
    }
    core::abort();
}

// Exits and transfers take back the product last shown in the product form: its code goes
// into the bar-code box and the quantity box takes the focus, so that leaving it reads the
// product into the document.
void TmovDocumento::RxSpeedButton1Click()
{
    frame::mostrarModal(cadProdutos, this);
    if (m_cfg.movimento == inventory::Movimento::Entrada)
        return;
    // A document not being edited goes through Modificar, with its refusals and its draft.
    if (!editandoDocumento() && !navPrincipal->click(Nav::Edit))
        return;
    if (!cabecalho().editing())
        cabecalho().edit();
    const ds::Query &produtos = *dtmDarvo->tblProdutos;
    edtLeituraCodigo->setText(produtos.active() && !produtos.isEmpty() ? produtos[QStringLiteral("CD_PRODUTO")].asString()
                                                                      : QString());
    edtLeituraQuantidade->setFocus();
}

void TmovDocumento::SpeedButton2Click()
{
    frame::mostrarModal(cadHistorico, this);
}

// ================================================================ bar codes

void TmovDocumento::edtLeituraQuantidadeExit()
{
    lerCodigo();
}

void TmovDocumento::lerCodigo()
{
    exigirRascunhoVivo();
    // Neither the lines nor the product's own rows follow each search.
    const Suspenso linhasParadas(dtsProdutos);
    const Suspenso produtoParado(dtmDarvo->dtsProdutos);
    const QScopedValueRollback ocupado(m_ocupado, true);

    const QString codigo = edtLeituraCodigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    if (!produtos.active())
        produtos.open();
    const int produto = codigos::produtoLido(produtos, codigo);
    if (produto == 0) {
        QApplication::beep();
        ui::dialogs().showMessage(QStringLiteral("CÓDIGO NÃO CADASTRADO"));
        edtLeituraCodigo->clear();
        edtLeituraCodigo->setFocus();
        return;
    }
    bool numero = false;
    double quantidade = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(edtLeituraQuantidade->text().trimmed(), &numero);
    // "inf", "nan" or a figure beyond any stock are no quantity either.
    if (!numero || !quantidades::quantidadeAceita(quantidade))
        quantidade = 0;

    // The product as the database holds it now: one deleted at another workstation since the
    // list was read is told, and the reading not taken.
    if (!lerProduto(produto)) {
        QApplication::beep();
        ui::dialogs().message(inventory::produtoNaoExisteMais(codigo), Dlg::Warning, Dlg::Ok);
        edtLeituraCodigo->clear();
        edtLeituraCodigo->setFocus();
        return;
    }
    const QString unidade = (*m_produto)[QStringLiteral("TX_UNIDADE_ESTOQUE")].asString();
    ds::Query &itens = linhas();
    if (itens.editing() && !descartarLinhaSemProduto())
        itens.post();
    if (itens.locate(QStringLiteral("ID_PRODUTO"), produto)) {
        itens.edit();
        if (m_cfg.codigoAtualizaExistente) {
            itens[QStringLiteral("VL_UNITARIO")].setAsMoney(precoLeitura(produto));
            itens[QStringLiteral("TX_UNIDADE")].setAsString(unidade);
        }
        itens[QStringLiteral("NR_QUANTIDADE")].setAsFloat(itens[QStringLiteral("NR_QUANTIDADE")].asFloat() + quantidade);
    } else {
        itens.append();
        itens[QStringLiteral("ID_PRODUTO")].setAsInteger(produto);
        itens[QStringLiteral("TX_UNIDADE")].setAsString(unidade);
        itens[QStringLiteral("NR_QUANTIDADE")].setAsFloat(quantidade);
        itens[QStringLiteral("VL_UNITARIO")].setAsMoney(precoLeitura(produto));
    }
    if (m_cfg.movimento != inventory::Movimento::Transferencia && itens[QStringLiteral("VL_UNITARIO")].asMoney() == core::Money()) {
        QApplication::beep();
        ui::dialogs().showMessage(QStringLiteral("Produto sem valor de compra cadastrado"));
    }
    edtLeituraQuantidade->setText(QStringLiteral("1"));
    edtLeituraCodigo->clear();
    edtLeituraCodigo->setFocus();
    CalcularItem();
}
