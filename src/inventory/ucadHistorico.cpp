#include "inventory/ucadHistorico.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "inventory/Registros.h"

using namespace inventory;

TcadHistorico *cadHistorico = nullptr;

TcadHistorico::TcadHistorico(QWidget *owner) : TmstLista(owner)
{
    declarar(*this, {QStringLiteral("cadHistorico"), QStringLiteral("Histórico"), dtmDarvo->dtsHistorico, {
        {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 86},
        colunaSituacao(10),
    }});
}

// The configuration row is opened too, as the entry and exit forms that call this one expect.
void TcadHistorico::FormCreate()
{
    TmstLista::FormCreate();
    abrir({dtmSistema->tblUsuarios, dtmDarvo->tblConfiguracao, dtmDarvo->tblHistorico});
}
