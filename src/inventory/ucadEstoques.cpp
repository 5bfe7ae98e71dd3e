#include "inventory/ucadEstoques.h"

#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "inventory/Registros.h"

using namespace inventory;

TcadEstoques *cadEstoques = nullptr;

TcadEstoques::TcadEstoques(QWidget *owner) : TmstLista(owner)
{
    declarar(*this, {QStringLiteral("cadEstoques"), QStringLiteral("Estoques"), dtmDarvo->dtsEstoques, {
        {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 68},
        // A lookup field: its editor offers the active cost centres and writes ID_CENTROCUSTO.
        {QStringLiteral("TX_CENTROCUSTO"), QStringLiteral("Centro de Custo"), 28},
    }});
}

// The cost centres are opened as well: the "Centro de Custo" column reads its titles there.
void TcadEstoques::FormCreate()
{
    TmstLista::FormCreate();
    abrir({dtmSistema->tblUsuarios, dtmBresmoltra->tblCentrosCusto, dtmDarvo->tblEstoques});
}
