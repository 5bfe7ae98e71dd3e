/*
 * A modal dialog that shows the product types from dtmDarvo->dtsTipos in a read-only grid. A
 * double-click on the grid or Confirmar accepts it, leaving the chosen type as the current row of
 * that list; Cancelar rejects it.
 */
#include "inventory/ufrmSelecionarTipo.h"

#include "data/udtmDarvo.h"
#include "ui/DbGrid.h"
#include "ui/Screen.h"

#include <QAbstractItemView>
#include <QPushButton>

using namespace ui::screen;

TfrmSelecionarTipo *frmSelecionarTipo = nullptr;

TfrmSelecionarTipo::TfrmSelecionarTipo(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("frmSelecionarTipo"));
    setWindowTitle(QStringLiteral("Selecionar Tipo"));
    build(client(), dtmDarvo->dtsTipos, {
        grid("grdSeries", {{QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 58}}).asReadOnly().into(grdSeries),
        row({stretch(), button("btnConfirmar", QStringLiteral("Con&firmar")).into(btnConfirmar),
             button("btnFechar", QStringLiteral("&Cancelar")).into(btnFechar)}),
    });
    // Whole rows are selected, so the highlighted row is the type that will be current on accept.
    grdSeries->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid alone takes the focus.
    for (QPushButton *b : {btnConfirmar, btnFechar}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }
    // A double-click accepts at once, just as Confirmar does.
    connect(grdSeries, &QAbstractItemView::doubleClicked, this, [this] { grdSeriesDblClick(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
}

void TfrmSelecionarTipo::grdSeriesDblClick() { accept(); }
void TfrmSelecionarTipo::btnConfirmarClick() { accept(); }
// Rejecting leaves the types' current row wherever the user last moved it.
void TfrmSelecionarTipo::btnFecharClick() { reject(); }
