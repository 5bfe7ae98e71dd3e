/*
 * Builds the serial-number window over dtsProdutosSeries: one grid with a column for the number
 * and a navigator limited to saving and cancelling, stored in the members through into().
 */
#include "inventory/ucadProdutosSeries.h"

#include "data/udtmDarvo.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Screen.h"

using namespace ui::screen;
using Nav = ui::DbNavigator;

TcadProdutosSeries *cadProdutosSeries = nullptr;

TcadProdutosSeries::TcadProdutosSeries(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("cadProdutosSeries"));
    setWindowTitle(QStringLiteral("Números de Séries"));

    build(client(), dtmDarvo->dtsProdutosSeries, {
        grid("grdSeries", {{QStringLiteral("CD_SERIE"), QStringLiteral("Número de Série"), 30}}).into(grdSeries),
        navigator("navSeries", {Nav::Post, Nav::Cancel}).into(navSeries),
    });
}
