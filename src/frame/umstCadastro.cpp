/*
 * Implements the record form base. The constructor builds a navigator that routes every click to a
 * virtual handler, a fields box, a tabbed pane with a record page and an incremental-search page,
 * and a data source whose changes update the "last changed by" panel. The move and insert handlers
 * share one guard: pending() reads the navigator's data source state, and guardPending() shows the
 * pending-changes message and raises core::abort, which stops the navigator's action and any
 * descendant steps after the base handler. Activation commits, refreshes and looks up the quality
 * identification by window title. Closing cancels an edit, drops the filter and commits.
 */
#include "frame/umstCadastro.h"

#include "core/Abort.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"
#include "ui/IncrementalSearch.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Shared by guardPending, FormCloseQuery and btnApagarClick, so all three refusals show the same
// text.
const QString alteracoesPendentes = QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.");

} // namespace

TmstCadastro::TmstCadastro(QWidget *parent) : TmstMaster(parent)
{
    setObjectName(QStringLiteral("mstCadastro"));
    setWindowTitle(QStringLiteral("Cadastro"));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // A record form grows with its window.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    stbStatus->setSizeGripEnabled(true);

    using Nav = ui::DbNavigator;
    navPrincipal = new Nav(client());
    navPrincipal->setObjectName(QStringLiteral("navPrincipal"));
    // Ten buttons in this order; each nameButton lookup below names one of exactly these, so every
    // button member is set.
    navPrincipal->setButtons({Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Insert, Nav::Edit, Nav::Post,
                              Nav::Cancel, Nav::Delete, Nav::Refresh});
    const auto name = [this](Nav::Button button, const char *objectName) {
        return navPrincipal->nameButton(button, QLatin1String(objectName));
    };
    btnPrimeiro = name(Nav::First, "btnPrimeiro");
    btnAnterior = name(Nav::Prior, "btnAnterior");
    btnProximo = name(Nav::Next, "btnProximo");
    btnUltimo = name(Nav::Last, "btnUltimo");
    btnNovo = name(Nav::Insert, "btnNovo");
    btnModificar = name(Nav::Edit, "btnModificar");
    btnConfirmar = name(Nav::Post, "btnConfirmar");
    btnCancelar = name(Nav::Cancel, "btnCancelar");
    btnApagar = name(Nav::Delete, "btnApagar");
    btnAtualizar = name(Nav::Refresh, "btnAtualizar");
    // Each click reaches its virtual handler before the navigator acts; a handler that raises
    // core::abort refuses the action, so a descendant override must call the base handler first to
    // keep the guard.
    navPrincipal->onClick = [this](Nav::Button button) {
        switch (button) {
        case Nav::First: btnPrimeiroClick(); break;
        case Nav::Prior: btnAnteriorClick(); break;
        case Nav::Next: btnProximoClick(); break;
        case Nav::Last: btnUltimoClick(); break;
        case Nav::Insert: btnNovoClick(); break;
        case Nav::Edit: btnModificarClick(); break;
        case Nav::Post: btnConfirmarClick(); break;
        case Nav::Cancel: btnCancelarClick(); break;
        case Nav::Delete: btnApagarClick(); break;
        case Nav::Refresh: btnAtualizarClick(); break;
        }
    };

    GroupBox1 = new QGroupBox(client());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    GroupBox2 = new QGroupBox(client());
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    pcClientes = new QTabWidget(GroupBox2);
    pcClientes->setObjectName(QStringLiteral("pcClientes"));
    pcClientes->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 130px; }"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    pcClientes->addTab(TabSheet1, QStringLiteral("&Cadastro"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pcClientes->addTab(TabSheet2, QStringLiteral("&Procurar"));
    // Only a switch to the search page runs TabSheet2Show; returning to the record page runs
    // nothing.
    connect(pcClientes, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcClientes->widget(index) == TabSheet2)
            frame::guarded([this] { TabSheet2Show(); });
    });
    auto *pages = new QVBoxLayout(GroupBox2);
    pages->addWidget(pcClientes);

    edtProcurar = new ui::IncrementalSearch(TabSheet2);
    edtProcurar->setObjectName(QStringLiteral("edtProcurar"));
    // TX_NOME is the column the search grid shows, so typed text and the listed names match; a
    // descendant may set another field.
    edtProcurar->setSearchField(QStringLiteral("TX_NOME"));
    grdProcurar = new ui::DbGrid(TabSheet2);
    grdProcurar->setObjectName(QStringLiteral("grdProcurar"));
    grdProcurar->setReadOnly(true);
    grdProcurar->setColumns({ui::GridColumn{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 98}});
    auto *search = new QVBoxLayout(TabSheet2);
    search->addWidget(edtProcurar);
    search->addWidget(grdProcurar, 1);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(navPrincipal);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2, 1);

    // Five panels: panel 1 receives the last-change text and panel 4 the quality identification;
    // the widths are in the order of the panels.
    setPanels({200, 200, 100, 100, 100});

    dtsDB = new ds::DataSource(this);
    dtsDB->setObjectName(QStringLiteral("dtsDB"));
    // Every data change goes through the virtual dtsDBDataChange, so a descendant can replace the
    // status text.
    dtsDB->onDataChange = [this](ds::DataSource &, ds::Field *field) { dtsDBDataChange(field); };

    resize(720, 520);
}

// True only while the navigator's data source is in Edit or Insert; with no data source bound
// nothing is pending and every guard passes.
bool TmstCadastro::pending() const
{
    const ds::DataSource *source = navPrincipal->dataSource();
    return source && (source->state() == ds::DataSetState::Edit || source->state() == ds::DataSetState::Insert);
}

// The message offers only OK, so the user cannot choose to leave; the abort that follows means the
// caller's next step, such as setting UltimaAcao, never runs.
void TmstCadastro::guardPending() const
{
    if (!pending())
        return;
    ui::dialogs().message(alteracoesPendentes, ui::Dialogs::Confirmation, ui::Dialogs::Ok);
    core::abort();
}

void TmstCadastro::FormCreate()
{
    TmstMaster::FormCreate();
    // Cleared after the base creation, so a descendant sees an empty UltimaAcao until some action
    // passes the guard.
    UltimaAcao.clear();
}

void TmstCadastro::FormShow()
{
    // Every show opens on the record page, whichever page was current before.
    pcClientes->setCurrentIndex(0);
}

// Shows what other users committed meanwhile, and the form's quality identification.
void TmstCadastro::FormActivate()
{
    TmstMaster::FormActivate();
    // Runs on every activation, so rows other users committed appear when the user returns to this
    // window.
    commitAndRefresh();
    // Without the system data module the identification panel keeps its text.
    if (!dtmSistema)
        return;
    ds::Query &identificacoes = *dtmSistema->tblIdentificacaoISO;
    identificacoes.open();
    // Matched on TX_FORMULARIO equal to the window title, so a descendant's title must equal the
    // stored name; no match leaves panel 4 unchanged.
    if (identificacoes.locate(QStringLiteral("TX_FORMULARIO"), windowTitle()))
        panel(4)->setText(identificacoes[QStringLiteral("TX_IDENTIFICACAO")].asString());
    // Closed right after the lookup, so the table is open only for the duration of this call.
    identificacoes.close();
}

// Refuses to close while the record is in Edit or Insert, and tells the user to confirm or cancel
// first.
bool TmstCadastro::FormCloseQuery()
{
    if (!pending())
        return true;
    ui::dialogs().message(alteracoesPendentes, ui::Dialogs::Confirmation, ui::Dialogs::Ok);
    return false;
}

void TmstCadastro::FormClose(TCloseAction &action)
{
    // With no dataset bound, no cancel and no filter change happen; the commit below still runs.
    if (ds::Dataset *dataset = dtsDB->dataSet()) {
        // Cancelled before the filter goes: switching the filter off would post the row.
        if (dataset->editing())
            dataset->cancel();
        dataset->setFiltered(false);
    }
    // Runs after the cancel, so a row that was being edited is not committed.
    commitTransaction();
    TmstMaster::FormClose(action);
}

void TmstCadastro::FormKeyDown(QKeyEvent *event)
{
    // Escape never reaches the base handler, so it cannot close the form; every other key goes on
    // to it.
    if (event->key() != Qt::Key_Escape)
        TmstMaster::FormKeyDown(event);
}

void TmstCadastro::btnPrimeiroClick()
{
    guardPending();
    UltimaAcao = QStringLiteral("PrimeiroRegistro");
}

void TmstCadastro::btnAnteriorClick()
{
    guardPending();
    UltimaAcao = QStringLiteral("RegistroAnterior");
}

void TmstCadastro::btnProximoClick()
{
    guardPending();
    UltimaAcao = QStringLiteral("ProximoRegistro");
}

void TmstCadastro::btnUltimoClick()
{
    guardPending();
    UltimaAcao = QStringLiteral("UltimoRegistro");
}

void TmstCadastro::btnNovoClick()
{
    guardPending();
    UltimaAcao = QStringLiteral("AdicionarRegistro");
}

void TmstCadastro::btnModificarClick()
{
    // No guard here, unlike the move and insert handlers, so it is recorded even while changes are
    // pending.
    UltimaAcao = QStringLiteral("ModificarRegistro");
}

// The control being typed in hands its text to its field as the focus leaves it.
void TmstCadastro::btnConfirmarClick()
{
    // Runs before the navigator's post, so the field already holds the typed text when the row is
    // posted.
    focusNextControl();
}

void TmstCadastro::btnCancelarClick()
{
    // Only an explicit No refuses; Yes lets the navigator cancel the changes.
    if (ui::dialogs().message(QStringLiteral("Deseja cancelar as modificações?"), ui::Dialogs::Confirmation,
                              ui::Dialogs::Buttons(ui::Dialogs::Yes) | ui::Dialogs::No)
        == ui::Dialogs::No)
        core::abort();
}

// The form deletes, not the navigator: a refusal of the database is answered here, and the
// navigator's own delete never runs after it.
void TmstCadastro::btnApagarClick()
{
    // With changes pending nothing is deleted; the user is told to confirm or cancel first.
    if (pending()) {
        ui::dialogs().message(alteracoesPendentes, ui::Dialogs::Confirmation, ui::Dialogs::Ok);
    } else if (ui::dialogs().message(QStringLiteral("Deseja apagar este registro?"), ui::Dialogs::Confirmation,
                                     ui::Dialogs::Buttons(ui::Dialogs::Yes) | ui::Dialogs::No)
               != ui::Dialogs::No) {
        try {
            ds::Dataset *dataset = dtsDB->dataSet();
            if (!dataset)
                core::abort();
            dataset->remove();
        } catch (const std::exception &) {
            // The database's refusal was answered by its error handler already; the row stays.
            ui::dialogs().message(
                QStringLiteral("Este registro está sendo utilizado pelo sistema ou contém dependências e não pode ser apagado"),
                ui::Dialogs::Warning, ui::Dialogs::Ok);
        }
    }
    // Reached on every path, after a delete, a declined question or a refusal.
    core::abort();
}

// The refresh leaves a record being edited alone; then the navigator refreshes only when
// nothing is pending.
void TmstCadastro::btnAtualizarClick()
{
    commitAndRefresh();
    // Runs after the refresh, so the navigator's own refresh is refused only when a record is
    // still in Edit or Insert afterwards.
    guardPending();
}

void TmstCadastro::TabSheet2Show()
{
    // Focus moves to the search box only when it is visible within the page; otherwise it stays
    // where it was.
    if (edtProcurar->isVisibleTo(TabSheet2))
        edtProcurar->setFocus();
}

void TmstCadastro::dtsDBDataChange(ds::Field *)
{
    // The panel is a courtesy: a row without the stamp columns keeps the panel as it was.
    try {
        // When lastChange yields no value, panel 1 keeps its previous text.
        if (const auto quem = lastChange(*dtsDB->dataSet(), 12))
            panel(1)->setText(*quem);
    } catch (const std::exception &) {
    }
}
