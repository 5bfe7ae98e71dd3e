/*
 * Register of product makers through the shared list form, with name, code, representative
 * commission and a status column. Opening it loads the users and makers tables.
 */
#include "inventory/ucadFabricantes.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "inventory/Registros.h"

using namespace inventory;

TcadFabricantes *cadFabricantes = nullptr;

TcadFabricantes::TcadFabricantes(QWidget *owner) : TmstLista(owner)
{
    declarar(*this, {QStringLiteral("cadFabricantes"), QStringLiteral("Fabricantes"), dtmDarvo->dtsFabricantes, {
        {QStringLiteral("TX_NOME"), QStringLiteral("Nome"), 67},
        {QStringLiteral("CD_FABRICANTE"), QStringLiteral("Código"), 10},
        {QStringLiteral("PR_REPRESENTANTE"), QStringLiteral("Comissão(%)"), 10},
        colunaSituacao(7),
    }});
}

void TcadFabricantes::FormCreate()
{
    TmstLista::FormCreate();
    // The inherited FormCreate runs before the two tables are opened.
    abrir({dtmSistema->tblUsuarios, dtmDarvo->tblFabricantes});
}
