#include "inventory/ucadGrupos.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "inventory/Registros.h"

using namespace inventory;

TcadGrupos *cadGrupos = nullptr;

TcadGrupos::TcadGrupos(QWidget *owner) : TmstLista(owner)
{
    ui::GridColumn classe{QStringLiteral("ID_CLASSE"), QStringLiteral("Classe"), 40};
    classe.lookupDataSet = dtmDarvo->tblClasses;
    classe.lookupKeyField = QStringLiteral("ID_CLASSE");
    classe.lookupDisplayField = QStringLiteral("TX_DESCRICAO");
    ui::GridColumn site{QStringLiteral("TP_SITE"), QStringLiteral("Site"), 5};
    site.checkedValue = QStringLiteral("S");
    site.uncheckedValue = QStringLiteral("N");
    // This form edits the groups through its own data source.
    dtsDB->setDataSet(dtmDarvo->tblGrupos);
    declarar(*this, {QStringLiteral("cadGrupos"), QStringLiteral("Grupos"), dtsDB, {
        {QStringLiteral("CD_GRUPO"), QStringLiteral("Código"), 10},
        {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 40},
        classe,
        site,
    }});
}

// The users are not opened here: the "last changed by" panel shows only while another form
// (the login) has them open.
void TcadGrupos::FormCreate()
{
    TmstLista::FormCreate();
    abrir({dtmDarvo->tblClasses, dtmDarvo->tblGrupos});
}
