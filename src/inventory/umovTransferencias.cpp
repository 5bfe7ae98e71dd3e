/*
 * Implements the transfer screen on top of the shared movement-document form, which receives the
 * transfer tables and field names from configuracao. The constructor declares the list columns and
 * builds the header fields. It then adds the two location combos and the "Sem Entrada" button used
 * for selecting transfers, and the "Lançar Data de Entrada" action. The product query is filtered
 * to active products from form creation and whenever editing starts, and unfiltered after a
 * confirm or cancel that completes. The receipt date is written apart from editing: it is checked
 * before the user is asked, and checked again around the write, with the header row re-read first.
 */
#include "inventory/umovTransferencias.h"

#include "core/Abort.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "frame/Application.h"
#include "inventory/Registros.h"
#include "os/Clock.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "ui/Screen.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

using namespace ui::screen;
using Dlg = ui::Dialogs;

TmovTransferencias *movTransferencias = nullptr;

namespace {

// Runs when the constructor calls the base, so dtmDarvo and its tables must already exist before a
// transfer screen is built.
TmovConfig configuracao()
{
    TmovConfig c;
    c.movimento = inventory::Movimento::Transferencia;
    c.cabecalho = dtmDarvo->tblTransferencias;
    c.linhas = dtmDarvo->tblTransferenciasProdutos;
    c.tabela = QStringLiteral("DWQ_TRANSFERENCIAS");
    c.campoId = QStringLiteral("ID_TRANSFERENCIA");
    c.campoNumero = QStringLiteral("CD_TRANSFERENCIA");
    c.campoData = QStringLiteral("DT_TRANSFERENCIA");
    c.nome = QStringLiteral("TRANSFERÊNCIA DE PRODUTOS");
    c.nomeImpressao = QStringLiteral("TRANSFERÊNCIA");
    c.artigo = QStringLiteral("A");
    c.apagarCancelada = QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS foi CANCELADA e não pode ser APAGADA.");
    c.apagarEmitida = QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS foi EMITIDA e não pode ser APAGADA, somente CANCELADA.");
    c.apagarSemNumero = QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS não pode mais ser apagada, somente CANCELADA");
    c.apagarFalhou = QStringLiteral("Não foi possível APAGAR completamente esta TRANSFERÊNCIA DE PRODUTOS.");
    c.codigoPelaTabela = false;
    c.codigoAtualizaExistente = false;
    c.gravarLinhaJa = true;
    return c;
}

// The same lookup over tblEstoques, keyed by ID_ESTOQUE and showing TX_DESCRICAO, serves both the
// origin and the destination field.
Item estoque(const QString &name, const QString &caption, const QString &field)
{
    return lookup(name, caption, field, dtmDarvo->tblEstoques, QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
}

// A date typed as the locale writes it, with or without the time.
QDateTime lerData(const QString &texto)
{
    // Formats are tried in this order and the first one that reads gives the result: "dd/MM/yyyy"
    // needs two-digit day and month, "d/M/yyyy" takes one digit too, and the rest add a time of
    // day.
    const QString t = texto.trimmed();
    for (const char *formato : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss", "d/M/yyyy H:mm"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(formato));
        // Rebuilt from its fields as UTC, so the value is a calendar date and time and not an
        // instant of the local zone.
        if (d.isValid())
            return QDateTime(d.date(), d.time(), Qt::UTC);
        // When the text gives no valid date-time under this format, the same format is tried as a
        // plain day taken at 00:00.
        const QDate dia = QDate::fromString(t, QLatin1String(formato));
        if (dia.isValid())
            return QDateTime(dia, QTime(0, 0), Qt::UTC);
    }
    // The only caller reads the text before anything is written, so this throw leaves the transfer
    // unchanged.
    throw ds::Error(QStringLiteral("'%1' não é uma data válida").arg(t));
}

// The receipt date is recorded once: one recorded at another workstation since the screen read
// the transfer stays.
QString recusaDataEntrada(const QVariantMap &gravado)
{
    // Receives the row as stored now: an empty string lets the write go ahead, a message refuses
    // it; exigirLivre and escreverSegurando both use it.
    if (gravado.value(QStringLiteral("DT_ENTRADA")).isNull())
        return {};
    return QStringLiteral("A DATA DE ENTRADA desta TRANSFERÊNCIA DE PRODUTOS já foi lançada em outra estação de trabalho.");
}

} // namespace

TmovTransferencias::TmovTransferencias(QWidget *owner) : TmovDocumento(configuracao(), owner)
{
    // Each item pairs a caption with the TP_SITUACAO code after the tab.
    ui::GridColumn situacao{QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), 12};
    situacao.items = {QStringLiteral("Aguardando\tA"), QStringLiteral("Finalizada\tF"), QStringLiteral("Emitida\tE"),
                      QStringLiteral("Cancelada\tX")};
    inventory::declarar(*this, {QStringLiteral("movTransferencias"), QStringLiteral("Transferências"),
                                dtmDarvo->tblTransferencias, QStringLiteral("CD_TRANSFERENCIA"), {
        {QStringLiteral("CD_TRANSFERENCIA"), QStringLiteral("Nº Transferência "), 10},
        {QStringLiteral("DT_TRANSFERENCIA"), QStringLiteral("Data Transferência"), 12},
        {QStringLiteral("TX_ESTOQUE_SAIDA"), QStringLiteral("Estoque de Saída"), 25},
        {QStringLiteral("TX_ESTOQUE_ENTRADA"), QStringLiteral("Estoque de Entrada"), 25},
        {QStringLiteral("DT_ENTRADA"), QStringLiteral("Data Entrada"), 12},
        situacao,
    }});

    // The into() calls store the built widgets in the fields this class and its base read later,
    // such as edtData, edtHistorico and edtEstoqueSaida.
    build(GroupBox1, dtsDB, {
        row({
            edit("edtCodigo", QStringLiteral("Nº Transfência"), "CD_TRANSFERENCIA").withWidth(10).into(edtDocumento),
            date("edtData", QStringLiteral("Data Emissão  "), "DT_TRANSFERENCIA").into(edtData),
            lookup("edtHistorico", QStringLiteral("Histórico"), "ID_HISTORICO", dtmDarvo->tblHistorico,
                   QStringLiteral("ID_HISTORICO"), QStringLiteral("TX_DESCRICAO")).into(edtHistorico),
            combo("edtSituacao", QStringLiteral("Situação"), "TP_SITUACAO",
                  {QStringLiteral("Aguardando\tA"), QStringLiteral("Cancelada\tX"), QStringLiteral("Emitida\tE")})
                .asReadOnly().into(edtSituacao),
        }),
        row({
            estoque("edtEstoqueSaida", QStringLiteral("Estoque de Saída"), "ID_ESTOQUE_SAIDA").into(edtEstoqueSaida),
            estoque("edtEstoqueEntrada", QStringLiteral("Estoque de Entrada"), "ID_ESTOQUE_ENTRADA").into(edtEstoqueEntrada),
            date("edtDataEntrada", QStringLiteral("Data Entrada"), "DT_ENTRADA").into(edtDataEntrada),
            combo("edtTabela", QStringLiteral("Tabela de Preços"), "TP_TABELA", {}).into(edtTabela),
        }),
    });
    concluirCabecalho();
    pcClientes->setTabText(pcClientes->indexOf(tabObservacoes), QStringLiteral("&Observações"));
    navProdutos->setConfirmDelete(true);

    // The selection's locations and "Sem Entrada".
    auto *linha = new QHBoxLayout;
    // Each combo gets a label whose buddy it is and a name taken from the caption; its items are
    // filled on every FormShow.
    const auto caixaEstoque = [&](const char *name, const QString &rotulo) {
        auto *legenda = new QLabel(rotulo, TabSheet2);
        linha->addWidget(legenda);
        auto *box = new QComboBox(TabSheet2);
        box->setObjectName(QLatin1String(name));
        legenda->setBuddy(box);
        ui::screen::nameAfterCaption(box, rotulo);
        linha->addWidget(box);
        return box;
    };
    edtSelecionarSaida = caixaEstoque("edtSelecionarSaida", QStringLiteral("Estoque de Saída"));
    edtSelecionarEntrada = caixaEstoque("edtSelecionarEntrada", QStringLiteral("Estoque de Entrada"));
    btnSemEntrada = new QPushButton(QStringLiteral("Sem Entrada"), TabSheet2);
    btnSemEntrada->setObjectName(QStringLiteral("SpeedButton2"));
    linha->addWidget(btnSemEntrada);
    linha->addStretch();
    // The static_cast requires TabSheet2's layout to be a box layout; the row goes in at position
    // 1, after its first item.
    static_cast<QBoxLayout *>(TabSheet2->layout())->insertLayout(1, linha);
    connect(btnSemEntrada, &QPushButton::clicked, this, [this] { frame::guarded([this] { SpeedButton2Click(); }); });

    Operacoes1->addSeparator();
    // Appended after a separator at the end of the Operacoes1 menu.
    DatadeEntrada1 = Operacoes1->addAction(QStringLiteral("Lançar Data de Entrada"));
    DatadeEntrada1->setObjectName(QStringLiteral("DatadeEntrada1"));
    connect(DatadeEntrada1, &QAction::triggered, this, [this] { frame::guarded([this] { DatadeEntrada1Click(); }); });
    N40Colunas1->setObjectName(QStringLiteral("Matricial40Colunas1"));
}

bool TmovTransferencias::pontoDeVenda()
{
    // Read on every call, so the check follows dtmSistema->Modulo as it stands at that moment.
    return dtmSistema->Modulo == QLatin1String("KXJ");
}

void TmovTransferencias::filtroAtivos(bool ligado)
{
    // tblProdutos is the shared product query, so the filter also applies wherever else that query
    // is read.
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    if (ligado)
        produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
    // Switching off only stops filtering; the active-products filter text stays set on the query.
    produtos.setFiltered(ligado);
}

void TmovTransferencias::FormCreate()
{
    TmovDocumento::FormCreate();
    // The product list is filtered to active products from the moment the form is created, before
    // any editing.
    filtroAtivos(true);
}

void TmovTransferencias::FormShow()
{
    // Refreshed before the base runs, so the base's FormShow works on the rows as currently
    // stored.
    cabecalho().refresh();
    TmovDocumento::FormShow();
    // Both combos are rebuilt on every show, starting with a blank item whose data is an invalid
    // QVariant, which filtroSelecao reads as "any location".
    for (QComboBox *box : {edtSelecionarSaida, edtSelecionarEntrada}) {
        box->clear();
        box->addItem(QString(), QVariant());
        ds::Query &estoques = *dtmDarvo->tblEstoques;
        // Walking the query leaves tblEstoques positioned at its end.
        for (estoques.first(); !estoques.eof(); estoques.next())
            box->addItem(estoques[QStringLiteral("TX_DESCRICAO")].asString(), estoques[QStringLiteral("ID_ESTOQUE")].asInteger());
    }
    // In the point of sale the user cannot change the date or the origin; btnNovoClick fills the
    // date.
    if (pontoDeVenda()) {
        edtData->setEnabled(false);
        edtEstoqueSaida->setEnabled(false);
    }
}

// The remarks stay open whatever the state.
void TmovTransferencias::editando(bool sim)
{
    TmovDocumento::editando(sim);
    // Runs after the base, so the remarks tab is enabled whatever the base set.
    tabObservacoes->setEnabled(true);
}

int TmovTransferencias::estoqueDaLista() const
{
    // The origin of the current header row serves as the list's stock location.
    return cabecalho()[QStringLiteral("ID_ESTOQUE_SAIDA")].asInteger();
}

// The form appends the transfer itself; the navigator adds nothing after it.
void TmovTransferencias::btnNovoClick()
{
    TmovDocumento::btnNovoClick();
    filtroAtivos(true);
    cabecalho().append();
    if (pontoDeVenda()) {
        // Since the date field is disabled in the point of sale, today at 00:00 is stamped as a
        // calendar value.
        cabecalho()[QStringLiteral("DT_TRANSFERENCIA")].setAsDateTime(QDateTime(os::Clock::today(), QTime(0, 0), Qt::UTC));
        edtHistorico->setFocus();
    }
    // Everything above has already run and stays; the silent abort only ends the click here.
    core::abort();
}

void TmovTransferencias::btnModificarClick()
{
    TmovDocumento::btnModificarClick();
    filtroAtivos(true);
    if (pontoDeVenda())
        edtHistorico->setFocus();
}

void TmovTransferencias::btnConfirmarClick()
{
    // Both locations are required; each failure focuses its field and aborts before the base
    // confirms anything.
    if (cabecalho()[QStringLiteral("ID_ESTOQUE_SAIDA")].isNull()) {
        ui::dialogs().message(QStringLiteral("Selecione o estoque de SAÍDA"), Dlg::Information, Dlg::Ok);
        edtEstoqueSaida->setFocus();
        core::abort();
    }
    if (cabecalho()[QStringLiteral("ID_ESTOQUE_ENTRADA")].isNull()) {
        ui::dialogs().showMessage(QStringLiteral("Selecione o estoque de ENTRADA"));
        edtEstoqueEntrada->setFocus();
        core::abort();
    }
    TmovDocumento::btnConfirmarClick();
    // Reached only when the base confirm returns normally; if the base aborts, the active-products
    // filter stays on while editing goes on.
    filtroAtivos(false);
}

void TmovTransferencias::btnCancelarClick()
{
    TmovDocumento::btnCancelarClick();
    filtroAtivos(false);
}

void TmovTransferencias::TabSheet1Exit()
{
    // Replaces the product query's SQL with the whole product table and reopens it.
    dtmDarvo->tblProdutos->setSql(QStringLiteral(" SELECT * FROM DWQ_PRODUTOS "));
    dtmDarvo->tblProdutos->open();
}

// An empty override, so entering the product grid runs none of the base's handling.
void TmovTransferencias::grdProdutosEnter()
{
}

void TmovTransferencias::edtProdutosCodigoEnter()
{
    // ProdutoAnterior keeps the line's product as it was on entering the field.
    dtmDarvo->tblProdutos->setOrderingItemNo(1);
    ProdutoAnterior = linhas()[QStringLiteral("ID_PRODUTO")].asInteger();
}

void TmovTransferencias::edtDescricaoEnter()
{
    dtmDarvo->tblProdutos->setOrderingItemNo(2);
    ProdutoAnterior = linhas()[QStringLiteral("ID_PRODUTO")].asInteger();
}

// The line navigator's own delete, with its confirmation; the totals of the remaining lines.
void TmovTransferencias::wwNavButton2Click()
{
    // The line is removed only on Ok, and the totals are then recomputed from the lines left.
    if (ui::dialogs().message(QStringLiteral("Deseja apagar esse registro?"), Dlg::Confirmation,
                              Dlg::Buttons(Dlg::Ok) | Dlg::Cancel)
        == Dlg::Ok) {
        linhas().remove();
        CalcularTotais();
    }
    // Aborting on both answers keeps the navigator's default handling of the click from running as
    // well.
    core::abort();
}

// The product form switches the product filter off as it closes; the transfer being edited
// reads active products only.
void TmovTransferencias::RxSpeedButton1Click()
{
    TmovDocumento::RxSpeedButton1Click();
    if (editandoDocumento())
        filtroAtivos(true);
}

void TmovTransferencias::SpeedButton2Click()
{
    // Any earlier filter on the header is replaced: filtering is switched off before the text
    // changes, then back on and refreshed, listing transfers whose goods have not yet arrived.
    ds::Query &transferencias = cabecalho();
    transferencias.setFiltered(false);
    transferencias.setFilter(QStringLiteral("DT_ENTRADA IS NULL "));
    transferencias.setFiltered(true);
    transferencias.refresh();
    // With nothing to show, the filter is dropped so the list is no longer restricted to transfers
    // without a receipt date.
    if (transferencias.isEmpty()) {
        ui::dialogs().showMessage(QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO"));
        transferencias.setFiltered(false);
    }
}

QString TmovTransferencias::filtroSelecao() const
{
    // The base filter is narrowed with AND clauses; for example, an origin combo item with data 3
    // appends " AND ID_ESTOQUE_SAIDA = 3", and the blank item appends nothing.
    QString filtro = TmovDocumento::filtroSelecao();
    if (const QVariant saida = edtSelecionarSaida->currentData(); saida.isValid())
        filtro += QStringLiteral(" AND ID_ESTOQUE_SAIDA = %1").arg(saida.toInt());
    if (const QVariant entrada = edtSelecionarEntrada->currentData(); entrada.isValid())
        filtro += QStringLiteral(" AND ID_ESTOQUE_ENTRADA = %1").arg(entrada.toInt());
    return filtro;
}

// The goods arrive on the date given; a dismissed box gives the date it proposed, today's.
// Nothing is recorded for a text that is no date, nor while the transfer is still being edited
// (its checks come at "Confirmar").
void TmovTransferencias::DatadeEntrada1Click()
{
    if (editandoDocumento()) {
        ui::dialogs().showMessage(QStringLiteral("A TRANSFERÊNCIA DE PRODUTOS deve ser confirmada antes da DATA DE ENTRADA"));
        core::abort();
    }
    // With no transfer, or with a receipt date already on the row read, nothing happens and
    // nothing is shown.
    if (cabecalho().isEmpty() || !cabecalho()[QStringLiteral("DT_ENTRADA")].isNull())
        return;
    // A date recorded at another workstation is refused here, before the user is asked for one.
    exigirLivre({QStringLiteral("DT_ENTRADA")}, recusaDataEntrada);
    // Written as dd/MM/yyyy, which is the first format lerData tries.
    const QString proposta = os::Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
    QString resposta = proposta;
    if (!ui::dialogs().inputQuery(QStringLiteral("Transferências"), QStringLiteral("Digite a Data de Entrada"), resposta))
        resposta = proposta;
    // The day counts: a time typed would move the arrival to the next day's balances.
    const QDateTime data(lerData(resposta).date(), QTime(0, 0), Qt::UTC);
    // The same refusal is checked again around the write. The header is re-read first, so the edit
    // starts from the row as stored now; the write is committed through the unit of work.
    escreverSegurando(
        {QStringLiteral("DT_ENTRADA")}, recusaDataEntrada,
        [&](ds::UnitOfWork &unidade) {
            lerCabecalhoDeNovo();
            cabecalho().edit();
            cabecalho()[QStringLiteral("DT_ENTRADA")].setAsDateTime(data);
            cabecalho().post();
            unidade.commit();
        });
}

// The toolbar marks the transfer printed first, then shows the report (the receipt in the
// point of sale).
void TmovTransferencias::btnImprimirClick()
{
    // An unconfirmed transfer is refused before marcarEmitido runs, so it is never marked printed.
    exigirConfirmado(QStringLiteral("A TRANSFERÊNCIA deve ser confirmada antes da impressão"));
    marcarEmitido();
    if (pontoDeVenda()) {
        impressao().recibo(config().movimento);
    } else {
        // Held only for the report, the ControlsDisabled guard wraps the lines query while the
        // report walks it.
        ds::ControlsDisabled parado(linhas());
        impressao().relatorio(config().movimento, this);
    }
}
