/*
 * Implements the list form base. The constructor builds a navigator with eight buttons, a grid
 * inside GroupBox1, and a data source whose changes update the row count and last-change panels.
 * Only delete and refresh clicks reach form handlers: delete confirms and removes the row itself,
 * then aborts so the navigator does nothing more, and refresh commits and rereads. Closing is
 * refused while a row is in Edit or Insert, and a closed form is freed. fitToContents widens the
 * window to fit the grid's columns, capped by the screen.
 */
#include "frame/umstLista.h"

#include "core/Abort.h"
#include "core/Format.h"
#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

TmstLista::TmstLista(QWidget *parent) : TmstMaster(parent)
{
    setObjectName(QStringLiteral("mstLista"));
    setWindowTitle(QStringLiteral("Lista"));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // A list grows with its window.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    stbStatus->setSizeGripEnabled(true);

    using Nav = ui::DbNavigator;
    navPrincipal = new Nav(client());
    navPrincipal->setObjectName(QStringLiteral("navPrincipal"));
    // Unlike the record form there are no Prior and Next buttons, so this form has no btnAnterior
    // or btnProximo.
    navPrincipal->setButtons({Nav::First, Nav::Last, Nav::Insert, Nav::Edit, Nav::Post, Nav::Cancel, Nav::Delete, Nav::Refresh});
    const auto name = [this](Nav::Button button, const char *objectName) {
        return navPrincipal->nameButton(button, QLatin1String(objectName));
    };
    btnPrimeiro = name(Nav::First, "btnPrimeiro");
    btnUltimo = name(Nav::Last, "btnUltimo");
    btnNovo = name(Nav::Insert, "btnNovo");
    btnModificar = name(Nav::Edit, "btnModificar");
    btnConfirmar = name(Nav::Post, "btnConfirmar");
    btnCancelar = name(Nav::Cancel, "btnCancelar");
    btnApagar = name(Nav::Delete, "btnApagar");
    btnAtualizar = name(Nav::Refresh, "btnAtualizar");
    // Only these two buttons have handlers; the others act on the dataset at once.
    navPrincipal->onClick = [this](Nav::Button button) {
        if (button == Nav::Delete)
            btnApagarClick();
        else if (button == Nav::Refresh)
            btnAtualizarClick();
    };

    GroupBox1 = new QGroupBox(client());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    grdLista = new ui::DbGrid(GroupBox1);
    grdLista->setObjectName(QStringLiteral("grdLista"));
    auto *box = new QVBoxLayout(GroupBox1);
    box->addWidget(grdLista);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(navPrincipal);
    layout->addWidget(GroupBox1, 1);

    // Three panels: 0 receives the row count, 2 starts with this placeholder until the first data
    // change writes the last-change text.
    setPanels({150, 200, 60});
    panel(2)->setText(QStringLiteral("USUARIO - DATA HORA"));

    dtsDB = new ds::DataSource(this);
    dtsDB->setObjectName(QStringLiteral("dtsDB"));
    dtsDB->onDataChange = [this](ds::DataSource &, ds::Field *field) { dtsDBDataChange(field); };

    resize(640, 420);
}

// The window opens wide enough to show every column of its list, as far as the screen allows.
void TmstLista::fitToContents()
{
    // Activates the layout first, so the grid's width is its laid-out size before it is
    // subtracted.
    layout()->activate();
    // Example: window 640, grid 600, columns needing 900 give 640 + 900 − 600 = 940.
    int largura = width() + grdLista->widthForColumns() - grdLista->width();
    if (const QScreen *tela = screen())
        largura = qMin(largura, tela->availableGeometry().width() - (frameGeometry().width() - width()));
    // Only ever grows; a list whose columns already fit keeps its size.
    if (largura > width())
        resize(largura, height());
}

bool TmstLista::pending() const
{
    const ds::DataSource *source = navPrincipal->dataSource();
    return source && (source->state() == ds::DataSetState::Edit || source->state() == ds::DataSetState::Insert);
}

// Shows what other users committed since the list was last read.
void TmstLista::FormActivate()
{
    TmstMaster::FormActivate();
    commitAndRefresh();
}

bool TmstLista::FormCloseQuery()
{
    if (!pending())
        return true;
    // A plain message with no choice; the close is then refused.
    ui::dialogs().showMessage(QStringLiteral("Existem alterações pendendes, clique em CONFIRMAR ou CANCELAR"));
    return false;
}

void TmstLista::FormClose(TCloseAction &action)
{
    // The form is freed whenever it closes.
    action = caFree;
    // The transaction is committed here only when a row is still in Edit or Insert.
    if (pending())
        commitTransaction();
}

// Empty on purpose: no key reaches the base handler, so Escape does not close the list.
void TmstLista::FormKeyDown(QKeyEvent *) {}

// The form deletes, not the navigator: a refusal of the database is answered here, and the
// navigator's own delete never runs after it.
void TmstLista::btnApagarClick()
{
    // Any answer other than No goes on to delete.
    if (ui::dialogs().message(QStringLiteral("Deseja apagar este registro?"), ui::Dialogs::Confirmation,
                              ui::Dialogs::Buttons(ui::Dialogs::Yes) | ui::Dialogs::No)
        != ui::Dialogs::No) {
        try {
            ds::Dataset *dataset = dtsDB->dataSet();
            if (!dataset)
                core::abort();
            dataset->remove();
        } catch (const std::exception &) {
            // The database's refusal was answered by its error handler already; the row stays.
            ui::dialogs().showMessage(QStringLiteral("Este registro está sendo utilizado pelo sistema e não pode ser apagado"));
        }
    }
    // Reached on every path, so the navigator's own delete never runs.
    core::abort();
}

void TmstLista::btnAtualizarClick()
{
    // No pending-changes guard here, unlike the record form's refresh.
    commitAndRefresh();
}

void TmstLista::dtsDBDataChange(ds::Field *)
{
    // Dereferenced without a check, so dtsDB must have a dataset before any data change arrives.
    const ds::Dataset &dataset = *dtsDB->dataSet();
    // When lastChange yields no value, panel 2 keeps its previous text.
    if (const auto quem = lastChange(dataset))
        panel(2)->setText(*quem);
    // Recounted on every data change, so inserts and deletes show in the count at once.
    panel(0)->setText(QStringLiteral("Registros: ") + core::formatFloat(QStringLiteral("#,##0"), dataset.recordCount()));
}
