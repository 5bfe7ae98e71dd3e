#include "inventory/Registros.h"

#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "frame/umstLista.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"

namespace inventory {

void abrir(std::initializer_list<ds::Dataset *> datasets)
{
    for (ds::Dataset *dataset : datasets)
        if (!dataset->active())
            dataset->open();
}

void declarar(TmstLista &form, const Lista &lista)
{
    form.setObjectName(lista.nome);
    form.setWindowTitle(lista.titulo);
    if (lista.fonte != form.dtsDB)
        form.dtsDB->setDataSet(lista.fonte->dataSet());
    form.navPrincipal->setDataSource(lista.fonte);
    form.grdLista->setDataSource(lista.fonte);
    form.grdLista->setColumns(lista.colunas);
}

ui::GridColumn colunaSituacao(int largura)
{
    ui::GridColumn coluna{QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), largura};
    coluna.items = situacoes;
    return coluna;
}

} // namespace inventory
