#include "core/Cp1252.h"
#include "inventory/umovInventarios.h"

#include "core/Abort.h"
#include "core/Format.h"
#include "data/CodigoLido.h"
#include "data/Contagens.h"
#include "data/Quantidades.h"
#include "data/SaldosEstoque.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "data/uFuncoes.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "dataset/Types.h"
#include "dataset/UnitOfWork.h"
#include "db/BlockWriter.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "frame/Application.h"
#include "frame/Comandos.h"
#include "inventory/ProdutoApagado.h"
#include "inventory/Registros.h"
#include "inventory/ucadProdutos.h"
#include "inventory/RelatorioInventario.h"
#include "os/Clock.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DatasetModel.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "ui/Focus.h"
#include "ui/Screen.h"
#include "inventory/Importacao.h"
#include "xls/Planilha.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QSet>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QMap>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>
#include <cmath>
#include <optional>

using namespace ui::screen;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

TmovInventarios *movInventarios = nullptr;

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QLineEdit *caixa(QWidget *parent, const char *name, int chars)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (chars + 2));
    return edit;
}

// Whole rows coloured by a field of theirs, the grid's own editors kept.
void colorir(ui::DbGrid *grade, const QString &campo, std::function<QColor(const QVariant &)> cor)
{
    ui::DatasetModel *modelo = grade->datasetModel();
    modelo->rowBackground = [modelo, campo, cor](int row) -> QColor {
        const ds::Dataset *dados = modelo->dataSet();
        const ds::Field *f = dados ? dados->findField(campo) : nullptr;
        return f ? cor(modelo->value(row, f)) : QColor();
    };
    modelo->rowForeground = [grade](int) { return grade->palette().color(QPalette::ButtonText); };
}

// Currency amounts: four decimals, halves to the even neighbour.
double moeda(double valor)
{
    return std::nearbyint(valor * 10000.0) / 10000.0;
}

} // namespace

TmovInventarios::TmovInventarios(QWidget *owner) : TmstCadastro(owner)
{
    ui::GridColumn situacaoProcura{QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 12};
    situacaoProcura.items = {S("Aberto\tA"), S("Processado\tP"), S("Cancelado\tX")};
    inventory::declarar(*this, {QStringLiteral("movInventarios"), S("Inventários"), dtmDarvo->tblInventario,
                                QStringLiteral("CD_INVENTARIO"), {
        {QStringLiteral("CD_INVENTARIO"), S("Nº Inventário"), 10},
        {QStringLiteral("DT_INVENTARIO"), S("Data Inventário"), 12},
        {QStringLiteral("TX_ESTOQUE"), S("Estoque"), 30},
        {QStringLiteral("DT_PROCESSAMENTO"), S("Processamento"), 12},
        situacaoProcura,
    }});

    build(GroupBox1, dtsDB, {
        row({
            edit("edtCodigo", S("Nº Inventário"), "CD_INVENTARIO").withWidth(10).asReadOnly().into(edtCodigo),
            date("edtData", S("Data Inventário"), "DT_INVENTARIO").into(edtData),
            lookup("edtEstoque", S("Estoque"), "ID_ESTOQUE", dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"),
                   QStringLiteral("TX_DESCRICAO")).into(edtEstoque),
        }),
        row({
            date("edtLancamento", S("Lançamento"), "DT_LANCAMENTO").asReadOnly(),
            date("edtProcessamento", S("Processamento"), "DT_PROCESSAMENTO").asReadOnly(),
            combo("edtSituacao", S("Situação"), "TP_SITUACAO", {S("Aberto\tA"), S("Processado\tP"), S("Cancelado\tX")})
                .asReadOnly().into(edtSituacao),
        }),
    });
    edtSituacao->setFocusPolicy(Qt::NoFocus);

    dtsProdutos = new ds::DataSource(dtmDarvo->tblInventarioProdutos, this);
    dtsProdutos->setObjectName(QStringLiteral("dtsProdutos"));
    QList<ui::GridColumn> colunas{
        {QStringLiteral("CD_PRODUTO"), S("Código"), 10},
        {QStringLiteral("TX_PRODUTO"), S("Descrição"), 40},
        {QStringLiteral("TX_UNIDADE"), S("Un."), 4},
        {QStringLiteral("NR_CONTAGEM"), S("Contagem"), 9},
        {QStringLiteral("NR_ESTOQUE"), S("Estoque"), 9, true},
        {QStringLiteral("NR_DIFERENCA"), S("Diferença"), 9, true},
        {QStringLiteral("CD_LOTE"), S("Lote"), 8},
    };
    colunas[0].onEditorEnter = [this] { edtProdutosCodigoEnter(); };
    colunas[0].onEditorExit = [this] { edtDescricaoExit(); };
    colunas[1].onEditorEnter = [this] { edtDescricaoEnter(); };
    colunas[1].onEditorExit = [this] { edtDescricaoExit(); };
    colunas[6].onEditorExit = [this] { edtLoteExit(); };
    build(TabSheet1, dtsProdutos, {
        row({
            custom("edtLeituraCodigo", S("Código do Produto"),
                   [this](QWidget *p) { return edtLeituraCodigo = caixa(p, "edtLeituraCodigo", 20); }),
            custom("edtLeituraQuantidade", S("Quantidade"),
                   [this](QWidget *p) { return edtLeituraQuantidade = caixa(p, "edtLeituraQuantidade", 8); }),
            button("RxSpeedButton1", S("&Produtos")).into(RxSpeedButton1),
            stretch(),
        }),
        grid("grdProdutos", colunas).into(grdProdutos),
        row({navigator("navProdutos", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navProdutos), stretch()}),
    });
    // Lines whose count differs from the balance stand out in red.
    colorir(grdProdutos, QStringLiteral("NR_DIFERENCA"),
            [](const QVariant &v) { return QColor(!v.isNull() && v.toDouble() != 0 ? Qt::red : Qt::white); });
    // Counts by state: open on white, processed on yellow, cancelled on red.
    colorir(grdProcurar, QStringLiteral("TP_SITUACAO"), [](const QVariant &v) {
        const QString s = v.toString();
        return QColor(s == QLatin1String("P") ? Qt::yellow : s == QLatin1String("X") ? Qt::red : Qt::white);
    });
    navProdutos->setCaption(Nav::Insert, S("Inserir"));
    navProdutos->setConfirmDelete(true);
    // A line of a count another workstation processed, cancelled or deleted is neither
    // deleted nor saved: refused before the question, the screen then shows the count as it
    // is. The lines' own rule checks again with the count held, as each is written.
    navProdutos->onClick = [this](Nav::Button botao) {
        if (botao == Nav::Delete || botao == Nav::Post)
            exigirAbertoNoBanco();
    };
    connect(RxSpeedButton1, &QPushButton::clicked, this, [this] { frame::guarded([this] { RxSpeedButton1Click(); }); });
    ui::focusHooks(TabSheet1).onEnter = [this] { TabSheet1Enter(); };
    ui::focusHooks(TabSheet1).onExit = [this] { TabSheet1Exit(); };
    ui::focusHooks(edtLeituraQuantidade).onEnter = [this] {
        m_lidoPorTecla = false;
        edtLeituraQuantidade->selectAll();
    };
    ui::focusHooks(edtLeituraQuantidade).onExit = [this] {
        if (std::exchange(m_lidoPorTecla, false))
            return;
        edtLeituraQuantidadeExit();
    };

    mnuPrincipal = new QMenuBar(this);
    mnuPrincipal->setObjectName(QStringLiteral("mnuPrincipal"));
    layout()->setMenuBar(mnuPrincipal);
    const auto acao = [this](QMenu *menu, QAction *&membro, const char *nome, const char *texto, void (TmovInventarios::*h)()) {
        membro = menu->addAction(S(texto));
        membro->setObjectName(QLatin1String(nome));
        connect(membro, &QAction::triggered, this, [this, h] { frame::guarded([this, h] { (this->*h)(); }); });
    };
    QMenu *opcoes = mnuPrincipal->addMenu(S("Opções"));
    opcoes->setObjectName(QStringLiteral("Opcoes1"));
    acao(opcoes, RegistrarEstoqueAtual1, "RegistrarEstoqueAtual1", "Registrar Estoque Atual", &TmovInventarios::RegistrarEstoqueAtual1Click);
    acao(opcoes, ConciliarInventario1, "ConciliarInventario1", "Conciliar Inventário com Estoque", &TmovInventarios::ConciliarInventario1Click);
    acao(opcoes, ProcessarInventario1, "ProcessarInventario1", "Processar Inventário", &TmovInventarios::ProcessarInventario1Click);
    opcoes->addSeparator();
    acao(opcoes, ImprimirDiferencas1, "ImprimirDiferencas1", "Imprimir Diferenças", &TmovInventarios::ImprimirDiferencas1Click);
    acao(opcoes, ImprimirContado1, "ImprimirContado1", "Imprimir Inventário Contado", &TmovInventarios::ImprimirContado1Click);
    acao(opcoes, ImprimirCompleto1, "ImprimirCompleto1", "Imprimir Inventário Completo", &TmovInventarios::ImprimirCompleto1Click);
    opcoes->addSeparator();
    acao(opcoes, CancelarInventario1, "CancelarInventario1", "Cancelar Inventário", &TmovInventarios::CancelarInventario1Click);
    QMenu *ferramentas = mnuPrincipal->addMenu(S("Ferramentas"));
    ferramentas->setObjectName(QStringLiteral("Ferramentas1"));
    acao(ferramentas, VerEstoqueLote1, "VerEstoqueLote1", "Ver estoque com lote", &TmovInventarios::VerEstoqueLote1Click);
    ferramentas->addSeparator();
    acao(ferramentas, MarcarLocalizacao1, "MarcarLocalizacao1", "Marcar Localização no Estoque", &TmovInventarios::MarcarLocalizacao1Click);
    QMenu *importacao = mnuPrincipal->addMenu(S("Importação"));
    importacao->setObjectName(QStringLiteral("Importacao1"));
    acao(importacao, PlanilhaInventario1, "PlanilhaInventario1", "Planilha de Inventário", &TmovInventarios::PlanilhaInventario1Click);

    btnImprimir = new QPushButton(S("&Imprimir"), navPrincipal);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    if (auto *barra = qobject_cast<QBoxLayout *>(navPrincipal->layout()))
        barra->addWidget(btnImprimir);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnImprimirClick(); }); });

    // The window that shows how far a spreadsheet import has gone.
    stsImportacao = new QDialog(this);
    stsImportacao->setObjectName(QStringLiteral("stsImportacao"));
    stsImportacao->setWindowTitle(S("Importando Inventário - Produtos..."));
    stsImportacao->setWindowModality(Qt::WindowModal);
    prbImportacao = new QProgressBar(stsImportacao);
    prbImportacao->setObjectName(QStringLiteral("prbImportacao"));
    auto *caixaImportacao = new QVBoxLayout(stsImportacao);
    caixaImportacao->addWidget(prbImportacao);
    stsImportacao->resize(360, stsImportacao->sizeHint().height());
    m_leituras = std::make_unique<contagens::LeiturasPendentes>(*dtmDarvo->tblInventarioProdutos);
    resize(820, 600);
}

TmovInventarios::~TmovInventarios() = default;

ds::Query &TmovInventarios::cabecalho() const
{
    return *dtmDarvo->tblInventario;
}

ds::Query &TmovInventarios::linhas() const
{
    return *dtmDarvo->tblInventarioProdutos;
}

QString TmovInventarios::situacao() const
{
    return cabecalho()[QStringLiteral("TP_SITUACAO")].asString();
}

int TmovInventarios::estoque() const
{
    return cabecalho()[QStringLiteral("ID_ESTOQUE")].asInteger();
}

void TmovInventarios::FormCreate()
{
    TmstCadastro::FormCreate();
    inventory::abrir({dtmSistema->tblUsuarios, dtmSistema->tblRelatorios, dtmDarvo->tblProdutos,
                      dtmDarvo->tblProdutosEstoques, dtmDarvo->tblProdutosLotes, dtmDarvo->tblInventario,
                      dtmDarvo->tblInventarioProdutos, dtmDarvo->tblEstoques, dtmDarvo->tblConfiguracao});
    editando(false);
}

// Enter in the bar-code quantity box reads the code there and then.
void TmovInventarios::FormKeyDown(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == edtLeituraQuantidade) {
        event->accept();
        m_lidoPorTecla = true;
        frame::guarded([this] { edtLeituraQuantidadeExit(); });
        return;
    }
    TmstCadastro::FormKeyDown(event);
}

void TmovInventarios::editando(bool sim)
{
    GroupBox1->setEnabled(sim);
    TabSheet1->setEnabled(sim);
}

void TmovInventarios::recusar(const QString &texto)
{
    ui::dialogs().message(texto, Dlg::Warning, Dlg::Ok);
    core::abort();
}

void TmovInventarios::status(const QString &texto)
{
    if (QLabel *p = panel(0))
        p->setText(texto);
    else
        stbStatus->showMessage(texto);
    repaint();
}

QString TmovInventarios::textoStatus() const
{
    if (QLabel *p = panel(0))
        return p->text();
    return stbStatus->currentMessage();
}

// ================================================================ navigator

void TmovInventarios::btnNovoClick()
{
    TmstCadastro::btnNovoClick();
    editando(true);
    edtData->setFocus();
}

void TmovInventarios::btnModificarClick()
{
    if (!cabecalho().isEmpty()) {
        if (situacao() == QLatin1String("P"))
            recusar(S("Este inventário foi PROCESSADO e não pode ser MODIFICADO."));
        if (situacao() == QLatin1String("X"))
            recusar(S("Este inventário foi CANCELADO e não pode ser MODIFICADO."));
        if (cabecalho().state() == ds::DataSetState::Browse) {
            try {
                contagens::exigir(contagens::agora(*dtmSistema->IBODatabase, idInventario()), contagens::Exige::Aberto);
            } catch (const contagens::Recusada &recusa) {
                recusarMudanca(recusa);
            }
            // Edited as the database holds it now.
            cabecalho().refreshCurrentRow();
        }
    }
    TmstCadastro::btnModificarClick();
    editando(true);
    edtData->setFocus();
}

// The line goes to the count with the header held, so that no command of another
// workstation on the count slips in between. A line whose product another workstation
// deleted meanwhile could never be saved: it is dropped, and the user told.
void TmovInventarios::gravarLinhaPendente()
{
    ds::Query &itens = linhas();
    if (!itens.active() || !itens.editing())
        return;
    if (itens[QStringLiteral("ID_PRODUTO")].isNull()) {
        itens.cancel();
        return;
    }
    db::Connection &conexao = *dtmSistema->IBODatabase;
    const int produto = itens[QStringLiteral("ID_PRODUTO")].asInteger();
    const ds::Field &campoProduto = itens[QStringLiteral("ID_PRODUTO")];
    const bool produtoEscolhido = itens.state() == ds::DataSetState::Insert || campoProduto.value() != campoProduto.oldValue();
    const bool unidadePropria = !conexao.workTransaction();
    try {
        std::optional<ds::UnitOfWork> unidade;
        if (unidadePropria)
            unidade.emplace(conexao);
        if (produtoEscolhido && !inventory::produtoExiste(produto)) {
            const QString codigo = itens[QStringLiteral("CD_PRODUTO")].asString();
            itens.cancel();
            ui::dialogs().message(inventory::produtoNaoExisteMais(codigo.isEmpty() ? QString::number(produto) : codigo)
                                      + S(" A contagem dele que ainda não estava gravada foi descartada."),
                                  Dlg::Warning, Dlg::Ok);
            return;
        }
        itens.post();
        if (unidade)
            unidade->commit();
    } catch (const contagens::Recusada &recusa) {
        recusarMudanca(recusa);
    } catch (const ds::RowChanged &mudou) {
        if (unidadePropria)
            mostrarOBanco(mudou);
        throw;
    }
}

void TmovInventarios::btnConfirmarClick()
{
    TmstCadastro::btnConfirmarClick();
    // A count the database holds is saved while it is held there, and only while it is open:
    // the navigator then has nothing left to save.
    if (cabecalho().state() == ds::DataSetState::Edit) {
        naContagem(contagens::Exige::Aberto, [this](const contagens::Cabecalho &) {
            cabecalho().post();
            gravarLinhaPendente();
        });
    } else {
        gravarLinhaPendente();
    }
    editando(false);
}

void TmovInventarios::btnCancelarClick()
{
    TmstCadastro::btnCancelarClick();
    if (linhas().active() && linhas().editing())
        linhas().cancel();
    editando(false);
}

// The lines and the header go together or not at all; the number is not handed back. A
// count still being added is only discarded: the one shown before it is left alone.
void TmovInventarios::btnApagarClick()
{
    if (cabecalho().state() == ds::DataSetState::Insert) {
        if (ui::dialogs().ask(S("Deseja apagar este inventário?"))) {
            if (linhas().active() && linhas().editing())
                linhas().cancel();
            cabecalho().cancel();
            editando(false);
        }
        core::abort();
    }
    if (cabecalho().isEmpty())
        core::abort();
    if (!ui::dialogs().ask(S("Deseja apagar este inventário?")))
        core::abort();
    if (linhas().active() && linhas().editing())
        linhas().cancel();
    if (cabecalho().editing())
        cabecalho().cancel();
    {
        frame::Ampulheta ampulheta;
        const QScopedValueRollback ocupado(m_ocupado, true);
        // Every line the database holds, those other workstations added included. An import
        // into the count still writing its lines is waited for first: they would keep the
        // count from going.
        db::Connection &conexao = *dtmSistema->IBODatabase;
        naContagem(
            contagens::Exige::Existir,
            [&](const contagens::Cabecalho &) {
                ds::ControlsDisabled parado(linhas());
                db::Statement::exec(conexao, QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID"),
                                    {{QStringLiteral("ID"), idInventario()}});
                cabecalho().remove();
            },
            [&] { contagens::segurarParaImportar(conexao, *conexao.workTransaction(), idInventario()); });
    }
    if (linhas().active())
        linhas().refresh();
    editando(false);
    core::abort();
}

void TmovInventarios::dtsDBDataChange(ds::Field *field)
{
    TmstCadastro::dtsDBDataChange(field);
    if (!edtSituacao || !cabecalho().active())
        return;
    const QString s = situacao();
    const QColor cor = s == QLatin1String("P") ? QColor(Qt::yellow) : s == QLatin1String("X") ? QColor(Qt::red) : QColor(Qt::white);
    QPalette paleta = edtSituacao->palette();
    paleta.setColor(QPalette::Base, cor);
    paleta.setColor(QPalette::Button, cor);
    edtSituacao->setPalette(paleta);
    edtSituacao->setAutoFillBackground(true);
}

// ================================================================ product list and lines

void TmovInventarios::listarProdutos()
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    produtos.setFiltered(false);
    if (estoque() != 0)
        produtos.setSql(QStringLiteral(
            " SELECT * FROM DWQ_PRODUTOS  WHERE  (DWQ_PRODUTOS.TP_SITUACAO = 'A') AND (  (DWQ_PRODUTOS.TP_ESTOQUE <> 'S') OR  "
            "(DWQ_PRODUTOS.TP_ESTOQUE IS NULL) OR  (DWQ_PRODUTOS.TP_ESTOQUE = 'S' AND    DWQ_PRODUTOS.ID_PRODUTO IN     "
            "(SELECT ID_PRODUTO FROM DWQ_PRODUTOS_ESTOQUES WHERE DWQ_PRODUTOS_ESTOQUES.ID_ESTOQUE = %1)))")
                            .arg(estoque()));
    else
        produtos.setSql(QStringLiteral(" SELECT * FROM DWQ_PRODUTOS "));
    produtos.open();
}

void TmovInventarios::TabSheet1Enter()
{
    listarProdutos();
    // The scanner's first read jumps to its line: ready before it comes.
    dtmDarvo->tblInventarioProdutos->prepareJumps();
}

void TmovInventarios::TabSheet1Exit()
{
    dtmDarvo->tblProdutos->setSql(QStringLiteral(" SELECT * FROM DWQ_PRODUTOS order by TX_DESCRICAO "));
    dtmDarvo->tblProdutos->open();
}

void TmovInventarios::RxSpeedButton1Click()
{
    frame::mostrarModal(cadProdutos, this);
}

void TmovInventarios::edtProdutosCodigoEnter()
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
    produtos.setFiltered(true);
    produtos.setOrderingItemNo(1);
}

void TmovInventarios::edtDescricaoEnter()
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
    produtos.setFiltered(true);
    produtos.setOrderingItemNo(2);
}

// The line takes the chosen product's stock unit, read by its ID.
void TmovInventarios::edtDescricaoExit()
{
    const int produto = linhas().active() ? linhas()[QStringLiteral("ID_PRODUTO")].asInteger() : 0;
    if (produto != 0) {
        const QVariant unidade = db::Statement::scalar(
            *dtmSistema->IBODatabase, QStringLiteral("SELECT TX_UNIDADE_ESTOQUE FROM DWQ_PRODUTOS WHERE ID_PRODUTO = :ID"),
            {{QStringLiteral("ID"), produto}});
        if (!linhas().editing())
            linhas().edit();
        linhas()[QStringLiteral("TX_UNIDADE")].setAsString(unidade.toString());
    }
    dtmDarvo->tblProdutos->setFiltered(false);
}

// Lots are six digits, or none at all (never "000000").
void TmovInventarios::edtLoteExit()
{
    if (!linhas().active() || !linhas().editing())
        return;
    ds::Field &lote = linhas()[QStringLiteral("CD_LOTE")];
    const QString valor = PreencherZeros(lote.asString().trimmed(), 6);
    if (valor == QLatin1String("000000"))
        lote.clear();
    else
        lote.setAsString(valor);
}

void TmovInventarios::edtLeituraQuantidadeExit()
{
    const QString codigo = edtLeituraCodigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    if (!produtos.active())
        listarProdutos();
    // The list is looked into, never moved: a read neither reads it up to the product nor
    // changes the product shown by whoever follows it.
    const int produto = codigos::produtoLido(produtos, codigo);
    if (produto == 0) {
        QApplication::beep();
        ui::dialogs().message(S("CÓDIGO NÃO CADASTRADO"), Dlg::Warning, Dlg::Ok);
        edtLeituraCodigo->clear();
        edtLeituraCodigo->setFocus();
        return;
    }
    // The count and the product as the database holds them now, read without waiting for
    // anybody: what another workstation did to them is told before the reading is taken.
    exigirAbertoNoBanco();
    if (!inventory::produtoExiste(produto)) {
        QApplication::beep();
        ui::dialogs().message(inventory::produtoNaoExisteMais(codigo),
                              Dlg::Warning, Dlg::Ok);
        edtLeituraCodigo->clear();
        edtLeituraCodigo->setFocus();
        return;
    }
    const QString unidade =
        produtos.lookup(QStringLiteral("ID_PRODUTO"), {produto}, QStringLiteral("TX_UNIDADE_ESTOQUE")).toString();
    bool numero = false;
    double quantidade = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(edtLeituraQuantidade->text().trimmed(), &numero);
    // "nan", "inf" or a figure beyond any stock count are no quantity either.
    if (!numero || !quantidades::quantidadeAceita(quantidade))
        quantidade = 0;

    // The reading waits on screen in the line's edit: the next reading that moves to another
    // line saves it, or the user does; "Cancelar" takes it back.
    ds::Query &itens = linhas();
    const bool linhaNovaDoProduto =
        itens.state() == ds::DataSetState::Insert && itens[QStringLiteral("ID_PRODUTO")].asInteger() == produto;
    if (!linhaNovaDoProduto && !editarLinhaGravada(produto)) {
        gravarLinhaPendente();
        itens.append();
        itens[QStringLiteral("ID_PRODUTO")].setAsInteger(produto);
    }
    itens[QStringLiteral("TX_UNIDADE")].setAsString(unidade);
    itens[QStringLiteral("NR_CONTAGEM")].setAsFloat(itens[QStringLiteral("NR_CONTAGEM")].asFloat() + quantidade);
    m_leituras->marcar();
    edtLeituraCodigo->clear();
    edtLeituraQuantidade->setText(QStringLiteral("1"));
    edtLeituraCodigo->setFocus();
}

// The line is sought in the database, where another workstation may have made it meanwhile.
// A count of a whole location has tens of thousands of lines: reading them all again for one
// line would cost far more than the reading, so only a line not on screen has them read
// again, and a line on screen is read again alone.
bool TmovInventarios::editarLinhaGravada(int produto)
{
    ds::Query &itens = linhas();
    const int inventario = cabecalho()[QStringLiteral("ID_INVENTARIO")].asInteger();
    const int linha = contagens::linhaDoProduto(*dtmSistema->IBODatabase, inventario, produto);
    if (linha == 0)
        return false;
    if (itens.state() == ds::DataSetState::Edit && itens[QStringLiteral("ID_ITEM")].asInteger() == linha)
        return true;
    gravarLinhaPendente();
    if (!itens.locate(QStringLiteral("ID_ITEM"), linha) || !itens.refreshCurrentRow()) {
        itens.refresh();
        if (!itens.locate(QStringLiteral("ID_ITEM"), linha))
            return false;
    }
    itens.edit();
    return true;
}

void TmovInventarios::exigirAbertoNoBanco()
{
    if (cabecalho().state() == ds::DataSetState::Insert || cabecalho().isEmpty())
        return;
    try {
        contagens::exigir(contagens::ler(*dtmSistema->IBODatabase, idInventario()), contagens::Exige::Aberto);
    } catch (const contagens::Recusada &recusa) {
        recusarMudanca(recusa);
    }
}

void TmovInventarios::garantirCabecalho()
{
    gravarLinhaPendente();
    if (cabecalho().state() == ds::DataSetState::Insert) {
        cabecalho().post();
        cabecalho().edit();
    }
}

int TmovInventarios::idInventario() const
{
    return cabecalho()[QStringLiteral("ID_INVENTARIO")].asInteger();
}

void TmovInventarios::naContagem(contagens::Exige exige, const std::function<void(const contagens::Cabecalho &)> &trabalho,
                                 const std::function<void()> &antes)
{
    try {
        db::Connection &conexao = *dtmSistema->IBODatabase;
        ds::UnitOfWork unidade(conexao);
        if (antes)
            antes();
        trabalho(contagens::segurarExigindo(conexao, *conexao.workTransaction(), idInventario(), exige));
        unidade.commit();
    } catch (const contagens::Recusada &recusa) {
        // Undone whole by now.
        recusarMudanca(recusa);
    } catch (const ds::RowChanged &mudou) {
        mostrarOBanco(mudou);
        throw;
    }
}

// Another workstation's change came first, and what this one wrote with it is undone: the
// screen shows what the database holds.
void TmovInventarios::mostrarOBanco(const ds::RowChanged &mudou)
{
    for (ds::Query *dados : {&cabecalho(), &linhas()}) {
        if (!dados->active() || dados->editing())
            continue;
        if (mudou.gone() || !dados->refreshCurrentRow())
            dados->refresh();
    }
    editando(cabecalho().editing());
}

void TmovInventarios::exigirMesmoCabecalho(const contagens::Cabecalho &agora) const
{
    // What the screen read: while the header is edited here, its values before the edit.
    const auto lido = [this](const char *coluna) {
        const ds::Field &f = cabecalho()[QLatin1String(coluna)];
        return cabecalho().state() == ds::DataSetState::Edit ? f.oldValue() : f.value();
    };
    const QDateTime data = lido("DT_INVENTARIO").toDateTime();
    if (lido("ID_ESTOQUE").toInt() != agora.estoque || data.date() != agora.data.date() || data.time() != agora.data.time())
        throw contagens::Recusada(S("Este inventário foi MODIFICADO em outra estação de trabalho: o estoque ou a data "
                                    "não são mais os da tela. O comando não foi feito."),
                                  contagens::Recusada::Motivo::Mudou);
}

void TmovInventarios::recusarMudanca(const contagens::Recusada &recusa)
{
    const bool mostra = recusa.motivo() != contagens::Recusada::Motivo::Ocupado;
    const bool descarta = mostra && linhas().active() && linhas().editing();
    ui::dialogs().message(recusa.message() + (descarta ? S(" A contagem que ainda estava na tela, sem gravar, foi descartada.") : QString()),
                          Dlg::Warning, Dlg::Ok);
    if (mostra) {
        // The screen shows the count as the database holds it, or no more when it is gone.
        if (linhas().active() && linhas().editing())
            linhas().cancel();
        if (cabecalho().editing())
            cabecalho().cancel();
        if (cabecalho().active())
            cabecalho().refresh();
        if (linhas().active())
            linhas().refresh();
        editando(false);
    }
    core::abort();
}

// ================================================================ commands

namespace {

// A count line's column, as the type of a value written in blocks.
QString colunaDasLinhas(const char *nome)
{
    return QStringLiteral("TYPE OF COLUMN DWQ_INVENTARIO_PRODUTOS.") + QLatin1String(nome);
}

// The stamp of lines written in blocks (and the count of the new ones), shared by every row.
QList<db::BlockWriter::Param> carimbo(bool comInventario = false)
{
    QList<db::BlockWriter::Param> comuns{{QStringLiteral("U"), colunaDasLinhas("ID_USUARIO")},
                                         {QStringLiteral("T"), colunaDasLinhas("DT_ATUALIZACAO")}};
    if (comInventario)
        comuns.append({QStringLiteral("INV"), colunaDasLinhas("ID_INVENTARIO")});
    return comuns;
}

QVariantMap carimboAgora(int inventario)
{
    return {{QStringLiteral("U"), dtmSistema->IdUsuario}, {QStringLiteral("T"), os::Clock::now()},
            {QStringLiteral("INV"), inventario}};
}

// A product's quantity, with the unit its line takes.
struct QuantidadeDoProduto {
    int produto;
    QString unidade;
    double quantidade;
};

// The first line (the lowest key) of each product of the count, as the unit of work sees it,
// leaving out the lines given.
QHash<int, int> primeirasLinhas(db::Connection &conexao, int inventario, const QSet<int> &fora = {})
{
    QHash<int, int> primeira;
    db::Statement linhas(conexao);
    linhas.prepare(QStringLiteral("SELECT ID_ITEM, ID_PRODUTO FROM DWQ_INVENTARIO_PRODUTOS "
                                  "WHERE ID_INVENTARIO = :ID ORDER BY ID_ITEM"));
    linhas.setParam(QStringLiteral("ID"), inventario);
    linhas.execute();
    while (linhas.fetch()) {
        const int item = linhas.value(0).toInt();
        const int produto = linhas.value(1).toInt();
        if (!fora.contains(item) && !primeira.contains(produto))
            primeira.insert(produto, item);
    }
    return primeira;
}

int reservarLinhas(qsizetype quantas)
{
    return dtmSistema->ReservarCodigos(QStringLiteral("DWQ_INVENTARIO_PRODUTOS"), int(quantas));
}

// A line for each product, its quantity in the column given (the count, or the balance),
// many at a time, from the key given on (when there is one, else keys taken here): the
// product's line by product.
QHash<int, int> incluirLinhas(db::Connection &conexao, int inventario, const char *colunaDaQuantidade,
                              const QList<const QuantidadeDoProduto *> &novas, int primeiraChave = 0)
{
    QHash<int, int> linhaDoProduto;
    if (novas.isEmpty())
        return linhaDoProduto;
    db::BlockWriter incluir(conexao, nullptr,
                            QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, TX_UNIDADE, "
                                           "%1, ID_USUARIO, DT_ATUALIZACAO) VALUES (:ID, :INV, :P, :UN, :Q, :U, :T)")
                                .arg(QLatin1String(colunaDaQuantidade)),
                            {{QStringLiteral("ID"), colunaDasLinhas("ID_ITEM")}, {QStringLiteral("P"), colunaDasLinhas("ID_PRODUTO")},
                             {QStringLiteral("UN"), colunaDasLinhas("TX_UNIDADE")}, {QStringLiteral("Q"), colunaDasLinhas(colunaDaQuantidade)}},
                            carimbo(true));
    incluir.setShared(carimboAgora(inventario));
    int proximo = primeiraChave ? primeiraChave : reservarLinhas(novas.size());
    for (const QuantidadeDoProduto *l : novas) {
        linhaDoProduto.insert(l->produto, proximo);
        incluir.add({{QStringLiteral("ID"), proximo++}, {QStringLiteral("P"), l->produto},
                     {QStringLiteral("UN"), l->unidade.left(6)}, {QStringLiteral("Q"), l->quantidade}});
    }
    incluir.flush();
    return linhaDoProduto;
}

} // namespace

// Every balance of the location at the count date (that day's movements included) in one
// pass; the lines are written in one transaction.
void TmovInventarios::RegistrarEstoqueAtual1Click()
{
    gravarLinhaPendente();
    if (cabecalho().isEmpty() && cabecalho().state() != ds::DataSetState::Insert)
        core::abort();
    if (estoque() == 0)
        recusar(S("Não é possível registrar o estoque atual de um inventário sem a seleção do ESTOQUE."));
    garantirCabecalho();
    frame::Ampulheta ampulheta;
    const int inventario = cabecalho()[QStringLiteral("ID_INVENTARIO")].asInteger();
    const int local = estoque();
    const QDate dia = cabecalho()[QStringLiteral("DT_INVENTARIO")].asDateTime().date();
    db::Connection &conexao = *dtmSistema->IBODatabase;

    listarProdutos();
    const saldos::Saldos saldo = saldos::saldosEm(conexao, dia, local, QString());

    QList<std::pair<int, QString>> produtos;
    {
        db::Statement lista(conexao);
        lista.prepare(dtmDarvo->tblProdutos->sql() + QStringLiteral(" ORDER BY CD_PRODUTO"));
        lista.execute();
        while (lista.fetch())
            produtos.append({lista.value(QStringLiteral("ID_PRODUTO")).toInt(),
                             lista.value(QStringLiteral("TX_UNIDADE_ESTOQUE")).toString()});
    }

    const QScopedValueRollback ocupado(m_ocupado, true);
    // The lines are read and written with the count held: its location and date are those
    // the balances were taken for.
    naContagem(contagens::Exige::Existir, [&](const contagens::Cabecalho &agora) {
        exigirMesmoCabecalho(agora);
        const QHash<int, int> linhaDoProduto = primeirasLinhas(conexao, inventario);
        // The lines are sent many at a time: over a network, one round trip per line would
        // cost more than all the rest.
        db::BlockWriter atualizar(conexao, nullptr,
                                  QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_ESTOQUE = :Q, ID_USUARIO = :U, "
                                                 "DT_ATUALIZACAO = :T WHERE ID_ITEM = :ID"),
                                  {{QStringLiteral("ID"), colunaDasLinhas("ID_ITEM")}, {QStringLiteral("Q"), colunaDasLinhas("NR_ESTOQUE")}},
                                  carimbo());
        atualizar.setShared(carimboAgora(inventario));
        QList<QuantidadeDoProduto> semLinha;
        for (const auto &[produto, un] : produtos) {
            const double q = saldo.value({produto, local}, 0.0);
            if (const auto it = linhaDoProduto.constFind(produto); it != linhaDoProduto.constEnd())
                atualizar.add({{QStringLiteral("Q"), q}, {QStringLiteral("ID"), *it}});
            else
                semLinha.append({produto, un, q});
        }
        atualizar.flush();
        QList<const QuantidadeDoProduto *> novas;
        for (const QuantidadeDoProduto &l : std::as_const(semLinha))
            novas.append(&l);
        incluirLinhas(conexao, inventario, "NR_ESTOQUE", novas);
    });
    linhas().refresh();
}

void TmovInventarios::ConciliarInventario1Click()
{
    gravarLinhaPendente();
    if (cabecalho().isEmpty() && cabecalho().state() != ds::DataSetState::Insert)
        core::abort();
    if (estoque() == 0)
        recusar(S("Não é possível conciliar um inventário sem a seleção do ESTOQUE."));
    if (situacao() == QLatin1String("P"))
        recusar(S("Não é possível conciliar um inventário PROCESSADO"));
    if (situacao() == QLatin1String("X"))
        recusar(S("Não é possível conciliar um inventário CANCELADO."));
    garantirCabecalho();
    frame::Ampulheta ampulheta;
    const int inventario = cabecalho()[QStringLiteral("ID_INVENTARIO")].asInteger();
    const int local = estoque();
    const QDate vespera = cabecalho()[QStringLiteral("DT_INVENTARIO")].asDateTime().date().addDays(-1);
    db::Connection &conexao = *dtmSistema->IBODatabase;

    struct Linha {
        int item;
        int produto;
        QString lote;
        double contagem;
        double preco;
    };
    // The price is the product's own, read by its ID whatever list is on screen.
    const auto lerLinhas = [&] {
        QList<Linha> lista;
        db::Statement ler(conexao);
        ler.prepare(QStringLiteral("SELECT IP.ID_ITEM, IP.ID_PRODUTO, IP.CD_LOTE, IP.NR_CONTAGEM, P.VL_VENDA_A "
                                   "FROM DWQ_INVENTARIO_PRODUTOS IP LEFT JOIN DWQ_PRODUTOS P ON P.ID_PRODUTO = IP.ID_PRODUTO "
                                   "WHERE IP.ID_INVENTARIO = :ID ORDER BY P.CD_PRODUTO, IP.ID_ITEM"));
        ler.setParam(QStringLiteral("ID"), inventario);
        ler.execute();
        while (ler.fetch())
            lista.append({ler.value(0).toInt(), ler.value(1).toInt(), ler.value(2).toString(), ler.value(3).toDouble(),
                          ler.value(4).toDouble()});
        return lista;
    };
    // One pass per lot asked (all lots for the lines without one), before the count is held.
    QHash<QString, saldos::Saldos> porLote;
    const auto saldosDasLinhas = [&](const QList<Linha> &lista) {
        for (const Linha &l : lista) {
            const QString chave = saldos::todosOsLotes(l.lote) ? QString() : l.lote;
            if (!porLote.contains(chave))
                porLote.insert(chave, saldos::saldosEm(conexao, vespera, local, chave));
        }
    };
    saldosDasLinhas(lerLinhas());

    const QScopedValueRollback ocupado(m_ocupado, true);
    // The lines as they are once the count is held: a line another workstation counted into
    // meanwhile is reconciled with its count of now.
    naContagem(contagens::Exige::Aberto, [&](const contagens::Cabecalho &agora) {
        exigirMesmoCabecalho(agora);
        const QList<Linha> lista = lerLinhas();
        saldosDasLinhas(lista);
        db::BlockWriter gravar(conexao, nullptr,
                               QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_ESTOQUE = :E, NR_DIFERENCA = :D, VL_UNITARIO = :VU, "
                                              "VL_CONTAGEM = :VC, VL_ESTOQUE = :VE, VL_DIFERENCA = :VD, ID_USUARIO = :U, "
                                              "DT_ATUALIZACAO = :T WHERE ID_ITEM = :ID"),
                               {{QStringLiteral("E"), colunaDasLinhas("NR_ESTOQUE")}, {QStringLiteral("D"), colunaDasLinhas("NR_DIFERENCA")},
                                {QStringLiteral("VU"), colunaDasLinhas("VL_UNITARIO")}, {QStringLiteral("VC"), colunaDasLinhas("VL_CONTAGEM")},
                                {QStringLiteral("VE"), colunaDasLinhas("VL_ESTOQUE")}, {QStringLiteral("VD"), colunaDasLinhas("VL_DIFERENCA")},
                                {QStringLiteral("ID"), colunaDasLinhas("ID_ITEM")}},
                               {{QStringLiteral("U"), colunaDasLinhas("ID_USUARIO")}, {QStringLiteral("T"), colunaDasLinhas("DT_ATUALIZACAO")}});
        gravar.setShared({{QStringLiteral("U"), dtmSistema->IdUsuario}, {QStringLiteral("T"), os::Clock::now()}});
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        // The progress is painted a few times a second: painting the form after every one
        // of thousands of lines took far longer than the lines themselves.
        QElapsedTimer pintado;
        pintado.start();
        for (qsizetype i = 0; i < lista.size(); ++i) {
            const Linha &l = lista.at(i);
            if (i == 0 || i + 1 == lista.size() || pintado.elapsed() >= 100) {
                status(S("Armazenando o estoque atual: ")
                       + br.toString(double(i + 1) / double(lista.size()) * 100.0, 'f', 2) + QLatin1Char('%'));
                pintado.restart();
            }
            const double saldoLinha =
                porLote.value(saldos::todosOsLotes(l.lote) ? QString() : l.lote).value({l.produto, local}, 0.0);
            const double diferenca = l.contagem - saldoLinha;
            const double preco = moeda(l.preco);
            gravar.add({{QStringLiteral("E"), saldoLinha}, {QStringLiteral("D"), diferenca},
                        {QStringLiteral("VU"), preco}, {QStringLiteral("VC"), moeda(l.contagem * preco)},
                        {QStringLiteral("VE"), moeda(saldoLinha * preco)}, {QStringLiteral("VD"), moeda(diferenca * preco)},
                        {QStringLiteral("ID"), l.item}});
        }
        gravar.flush();
    });
    linhas().refresh();
    status(S("Fim da conciliação do inventário"));
}

// A new count is only saved; one the database holds changes state only while it is open there.
void TmovInventarios::mudarSituacao(const QString &nova)
{
    const auto mudar = [this, &nova] {
        if (!cabecalho().editing())
            cabecalho().edit();
        cabecalho()[QStringLiteral("TP_SITUACAO")].setAsString(nova);
        cabecalho().post();
    };
    if (cabecalho().state() == ds::DataSetState::Insert)
        mudar();
    else
        naContagem(contagens::Exige::Aberto, [&](const contagens::Cabecalho &) { mudar(); });
}

void TmovInventarios::ProcessarInventario1Click()
{
    gravarLinhaPendente();
    if (cabecalho().isEmpty() && cabecalho().state() != ds::DataSetState::Insert)
        core::abort();
    if (situacao() == QLatin1String("P"))
        recusar(S("Este inventário já foi PROCESSADO"));
    if (situacao() == QLatin1String("X"))
        recusar(S("Este inventário foi CANCELADO e não pode ser PROCESSADO"));
    if (!ui::dialogs().ask(S("Este inventário será PROCESSADO e não poderá mais ser MODIFICADO. Deseja prosseguir?")))
        core::abort();
    mudarSituacao(QStringLiteral("P"));
    editando(false);
}

void TmovInventarios::CancelarInventario1Click()
{
    gravarLinhaPendente();
    if (cabecalho().isEmpty() && cabecalho().state() != ds::DataSetState::Insert)
        core::abort();
    if (situacao() == QLatin1String("P"))
        recusar(S("Este inventário foi PROCESSADO e não pode ser CANCELADO."));
    if (situacao() == QLatin1String("X"))
        recusar(S("Este inventário já está CANCELADO."));
    if (!ui::dialogs().ask(S("Deseja cancelar este inventário?")))
        return;
    mudarSituacao(QStringLiteral("X"));
    editando(false);
}

// ================================================================ printing

// The lines the filter lets through are printed; the grid stays still meanwhile, and every
// line shows again afterwards.
void TmovInventarios::imprimir(const QString &filtro)
{
    gravarLinhaPendente();
    if (cabecalho().isEmpty() && cabecalho().state() != ds::DataSetState::Insert)
        core::abort();
    garantirCabecalho();
    ds::Query &itens = linhas();
    itens.setFiltered(false);
    if (!filtro.isEmpty()) {
        itens.setFilter(filtro);
        itens.setFiltered(true);
    }
    struct Desfiltrar {
        ds::Query &q;
        ~Desfiltrar() { q.setFiltered(false); }
    } desfiltrar{itens};
    ds::ControlsDisabled parado(itens);
    inventory::RelatorioInventario relatorio(&cabecalho(), &itens, this);
    dtmSistema->VisualizarRelatorio(relatorio.report());
}

void TmovInventarios::btnImprimirClick()
{
    imprimir(QStringLiteral("NR_CONTAGEM <> 0"));
}

void TmovInventarios::ImprimirContado1Click()
{
    imprimir(QStringLiteral("NR_CONTAGEM <> 0"));
}

void TmovInventarios::ImprimirDiferencas1Click()
{
    imprimir(QStringLiteral("NR_DIFERENCA <> 0"));
}

void TmovInventarios::ImprimirCompleto1Click()
{
    imprimir(QString());
}

// ================================================================ tools

void TmovInventarios::VerEstoqueLote1Click()
{
    gravarLinhaPendente();
    if (!linhas().active() || linhas().isEmpty())
        core::abort();
    const double saldo = dtmDarvo->SaldoEstoque(linhas()[QStringLiteral("ID_PRODUTO")].asInteger(), estoque(),
                                                cabecalho()[QStringLiteral("DT_INVENTARIO")].asDateTime(),
                                                linhas()[QStringLiteral("CD_LOTE")].asString());
    ui::dialogs().message(core::formatFloat(QString(), saldo), Dlg::Information, Dlg::Ok);
}

// Cancel changes nothing; the answer is cut to the column's 60 characters and bound, and
// the end is told only when the update went through (a failure is answered by the
// connection's error handler and ends the command).
void TmovInventarios::MarcarLocalizacao1Click()
{
    gravarLinhaPendente();
    if (cabecalho().isEmpty() || cabecalho().state() == ds::DataSetState::Insert)
        core::abort();
    QString resposta;
    if (!ui::dialogs().inputQuery(S("Localização no Estoque"), S("Digite a descrição da localização no estoque:"), resposta))
        return;
    {
        frame::Ampulheta ampulheta;
        ds::Query atualizar(dtmSistema->IBODatabase);
        atualizar.setSql(QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_LOCALIZACAO = :LOCAL WHERE ID_PRODUTO IN "
                                        "(SELECT ID_PRODUTO FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_INVENTARIO = :ID)"));
        atualizar.setParam(QStringLiteral("LOCAL"), resposta.trimmed().left(60));
        atualizar.setParam(QStringLiteral("ID"), cabecalho()[QStringLiteral("ID_INVENTARIO")].asInteger());
        atualizar.execute();
    }
    ui::dialogs().message(S("Fim da Atualização"), Dlg::Information, Dlg::Ok);
}

// ================================================================ spreadsheet

void TmovInventarios::PlanilhaInventario1Click()
{
    gravarLinhaPendente();
    if (cabecalho().isEmpty() && cabecalho().state() != ds::DataSetState::Insert)
        core::abort();
    // A processed count is the base of every later balance: its quantities stay as they were
    // when it was processed. A cancelled one counts in no balance, and its sheet may still go in.
    if (situacao() == QLatin1String("P"))
        recusar(S("Este inventário foi PROCESSADO e não pode ser MODIFICADO."));
    dtmDarvo->tblProdutos->setFiltered(false);
    const QString arquivo = ui::dialogs().openFileName(QString(), QString(), QStringLiteral("Excel (*.xls)"));
    if (arquivo.isEmpty())
        return;
    importarPlanilha(arquivo);
}

namespace {

// A cell as the sheet shows it: numbers without a needless fraction.
QString textoDaCelula(const QVariant &celula)
{
    if (celula.typeId() == QMetaType::Double)
        return QString::number(celula.toDouble(), 'g', 15);
    return celula.toString();
}

// Each quantity added to what its line (by key) holds now, many at a time.
void somarNasLinhas(db::Connection &conexao, int inventario, const QMap<int, const QuantidadeDoProduto *> &somarNaLinha)
{
    if (somarNaLinha.isEmpty())
        return;
    db::BlockWriter somar(conexao, nullptr,
                          QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = COALESCE(NR_CONTAGEM, 0) + :Q, "
                                         "TX_UNIDADE = :UN, ID_USUARIO = :U, DT_ATUALIZACAO = :T WHERE ID_ITEM = :ID"),
                          {{QStringLiteral("ID"), colunaDasLinhas("ID_ITEM")}, {QStringLiteral("Q"), colunaDasLinhas("NR_CONTAGEM")},
                           {QStringLiteral("UN"), colunaDasLinhas("TX_UNIDADE")}},
                          carimbo());
    somar.setShared(carimboAgora(inventario));
    for (auto it = somarNaLinha.constBegin(); it != somarNaLinha.constEnd(); ++it)
        somar.add({{QStringLiteral("ID"), it.key()}, {QStringLiteral("Q"), it.value()->quantidade},
                   {QStringLiteral("UN"), it.value()->unidade.left(6)}});
    somar.flush();
}

void apagarLinhas(db::Connection &conexao, const QList<int> &itens)
{
    if (itens.isEmpty())
        return;
    db::BlockWriter apagar(conexao, nullptr, QStringLiteral("DELETE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_ITEM = :ID"),
                           {{QStringLiteral("ID"), colunaDasLinhas("ID_ITEM")}});
    for (const int item : itens)
        apagar.add({{QStringLiteral("ID"), item}});
    apagar.flush();
}

} // namespace

void TmovInventarios::importarPlanilha(const QString &arquivo)
{
    // Only the code and the quantity are read, whatever else the sheet holds. A file that
    // cannot be read, or too large for a sheet, stops here, before any line changes.
    importarLinhas(inventory::lerPlanilhaImportada(arquivo), arquivo);
}

// Every row is checked before the count changes. A row that cannot be taken (a code too long
// for the sheet's column, a quantity that is not a number or is out of range) is warned
// about with its row and value and skipped, as an unknown product is; the other rows are
// then added in one unit of work, each to what the database holds at that moment. One row
// skipped is told in its own box; several in one box of bounded size, the whole list in the
// error log: a box per row would hold the user at a sheet of thousands of unknown codes.
void TmovInventarios::importarLinhas(const xls::Linhas &planilha, const QString &arquivo)
{
    db::Connection &conexao = *dtmSistema->IBODatabase;
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QList<QuantidadeDoProduto> leituras;
    QStringList puladas;       // each row skipped, as its own box tells it
    QStringList puladasLista;  // the same, each naming its row, for a list of them
    {
        const QScopedValueRollback ocupado(m_ocupado, true);
        stsImportacao->show();
        prbImportacao->setRange(0, int(std::max<qsizetype>(planilha.size() - 1, 0)));
        prbImportacao->setValue(0);
        struct Esconder {
            QWidget *janela;
            ~Esconder() { janela->hide(); }
        } esconder{stsImportacao};
        for (qsizetype r = 1; r < planilha.size(); ++r) {
            prbImportacao->setValue(int(r));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const QList<QVariant> &linha = planilha.at(r);
            const QString texto = textoDaCelula(linha.value(0));
            const QString codigo = texto.trimmed().toUpper();
            if (codigo.isEmpty())
                continue;
            const auto pularLinha = [&](const QString &motivo) {
                puladas << S("Linha %1 da planilha: ").arg(r + 1) + motivo + S(" A linha não foi importada.");
                puladasLista << puladas.constLast();
            };
            if (const QStringList fora = cp1252::unencodable(codigo); !fora.isEmpty()) {
                // Never matched to the product whose code has '?' in their place.
                pularLinha(S("o código \"%1\" tem caracteres que o banco de dados não aceita: %2.").arg(texto, fora.join(QString())));
                continue;
            }
            if (codigo.size() > 20) {
                pularLinha(S("o código \"%1\" tem mais de 20 caracteres.").arg(texto));
                continue;
            }
            db::Statement &achar =
                conexao.kept(QStringLiteral("SELECT ID_PRODUTO, TX_UNIDADE_ESTOQUE FROM DWQ_PRODUTOS WHERE CD_PRODUTO = :C"));
            achar.setParam(QStringLiteral("C"), codigo);
            achar.execute();
            const bool achado = achar.fetch();
            const int produto = achado ? achar.value(0).toInt() : 0;
            const QString unidade = achado ? achar.value(1).toString() : QString();
            achar.close();
            if (!achado) {
                puladas << S("Produto \"%1\" não encontrado.").arg(texto);
                puladasLista << S("Linha %1 da planilha: produto \"%2\" não encontrado.").arg(r + 1).arg(texto);
                continue;
            }
            const QVariant celula = linha.value(1);
            bool numero = true;
            double quantidade = 0;
            if (celula.typeId() == QMetaType::Double)
                quantidade = celula.toDouble();
            else if (celula.isValid() && !celula.toString().trimmed().isEmpty())
                quantidade = br.toDouble(celula.toString().trimmed(), &numero);
            if (!numero || std::isnan(quantidade)) {
                pularLinha(S("a quantidade \"%1\" do produto \"%2\" não é um número.").arg(textoDaCelula(celula), texto.trimmed()));
                continue;
            }
            if (!quantidades::quantidadeAceita(quantidade)) {
                pularLinha(S("a quantidade \"%1\" do produto \"%2\" está fora do limite aceito.")
                               .arg(textoDaCelula(celula), texto.trimmed()));
                continue;
            }
            // The sheet's quantities are whole units.
            leituras.append({produto, unidade, std::nearbyint(quantidade)});
        }
    }
    if (puladas.size() == 1)
        ui::dialogs().message(puladas.constFirst(), Dlg::Warning, Dlg::Ok);
    else
        inventory::avisarNaoImportadas(objectName(), arquivo, S("Linhas da planilha não importadas:"), puladasLista);
    if (leituras.isEmpty())
        return;
    garantirCabecalho();
    const int inventario = idInventario();
    // One quantity per product, in the order the sheet first names it.
    QList<QuantidadeDoProduto> porProduto;
    QHash<int, qsizetype> posicao;
    for (const QuantidadeDoProduto &l : leituras) {
        if (const auto it = posicao.constFind(l.produto); it != posicao.constEnd()) {
            porProduto[*it].quantidade += l.quantidade;
        } else {
            posicao.insert(l.produto, porProduto.size());
            porProduto.append(l);
        }
    }
    const QScopedValueRollback ocupado(m_ocupado, true);
    // The sheet goes in whole, in one unit of work, but the count's header is held only at its
    // end: other workstations' readings go on while the lines of the products new to the count
    // are written, which on a sheet of a whole location is almost all of the work. Another
    // import into the count waits for this one from its beginning (segurarParaImportar). Once
    // the header is held, the count's lines are read again, so that what other workstations
    // wrote meanwhile counts: each quantity adds to the product's first line as the database
    // holds it then, and a line written here whose product got a line elsewhere meanwhile is
    // folded into that one, so that a product never has two.
    //
    // A count processed meanwhile is refused before anything is written; it is checked again
    // once held. The keys of the new lines are taken before the unit of work, in a short
    // transaction of their own: taken in the unit, the lines' counter would stay held until
    // the import ends, and every workstation adding a line to any count would wait for it. An
    // import undone, or a product that got its line meanwhile, leaves a key unused: a gap,
    // nothing more.
    contagens::exigir(contagens::ler(conexao, inventario), contagens::Exige::NaoProcessado);
    const auto semLinhaNaContagem = [&](const QList<const QuantidadeDoProduto *> &leituras) {
        const QHash<int, int> primeira = primeirasLinhas(conexao, inventario);
        QList<const QuantidadeDoProduto *> sem;
        for (const QuantidadeDoProduto *l : leituras)
            if (!primeira.contains(l->produto))
                sem.append(l);
        return sem;
    };
    QList<const QuantidadeDoProduto *> todas;
    for (const QuantidadeDoProduto &l : std::as_const(porProduto))
        todas.append(&l);
    const QList<const QuantidadeDoProduto *> novasAntes = semLinhaNaContagem(todas);
    const int primeiraChave = novasAntes.isEmpty() ? 0 : reservarLinhas(novasAntes.size());
    QHash<int, int> escritaAqui;  // the product's line written here, before the header was held
    naContagem(
        contagens::Exige::NaoProcessado,
        [&](const contagens::Cabecalho &) {
            QSet<int> linhasDaqui;
            for (const int item : std::as_const(escritaAqui))
                linhasDaqui.insert(item);
            const QHash<int, int> primeira = primeirasLinhas(conexao, inventario, linhasDaqui);
            QMap<int, const QuantidadeDoProduto *> somarNaLinha;  // in the order of the keys
            QList<int> dobradas;
            QList<const QuantidadeDoProduto *> semLinha;
            for (const QuantidadeDoProduto *l : std::as_const(todas)) {
                const auto outra = primeira.constFind(l->produto);
                const auto daqui = escritaAqui.constFind(l->produto);
                if (outra != primeira.constEnd()) {
                    somarNaLinha.insert(*outra, l);
                    if (daqui != escritaAqui.constEnd())
                        dobradas.append(*daqui);
                } else if (daqui == escritaAqui.constEnd()) {
                    // Its line went meanwhile.
                    semLinha.append(l);
                }
            }
            apagarLinhas(conexao, dobradas);
            somarNasLinhas(conexao, inventario, somarNaLinha);
            incluirLinhas(conexao, inventario, "NR_CONTAGEM", semLinha);
        },
        [&] {
            contagens::segurarParaImportar(conexao, *conexao.workTransaction(), inventario);
            // Deleted meanwhile by a workstation this one waited for: no line could refer to it.
            contagens::exigir(contagens::ler(conexao, inventario), contagens::Exige::NaoProcessado);
            // An import this one waited for made lines meanwhile.
            const QList<const QuantidadeDoProduto *> novas = novasAntes.isEmpty() ? novasAntes : semLinhaNaContagem(novasAntes);
            escritaAqui = incluirLinhas(conexao, inventario, "NR_CONTAGEM", novas, primeiraChave);
        });
    linhas().refresh();
}
