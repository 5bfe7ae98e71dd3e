/*
 * Wires the shared list and record forms to their data from plain descriptions, and opens the
 * datasets a form needs. For a list form, the navigator and grid use the given data source, and
 * dtsDB is pointed at that source's dataset. For a record form, everything is attached to dtsDB
 * once it is set to the described dataset.
 */
#include "inventory/Registros.h"

#include "dataset/DataSource.h"
#include "dataset/Dataset.h"
#include "frame/umstCadastro.h"
#include "frame/umstLista.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/IncrementalSearch.h"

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
    // dtsDB is retargeted only when the list uses some other source; after that, both sources
    // follow the same dataset.
    if (lista.fonte != form.dtsDB)
        form.dtsDB->setDataSet(lista.fonte->dataSet());
    form.navPrincipal->setDataSource(lista.fonte);
    form.grdLista->setDataSource(lista.fonte);
    form.grdLista->setColumns(lista.colunas);
}

void declarar(TmstCadastro &form, const Cadastro &cadastro)
{
    form.setObjectName(cadastro.nome);
    form.setWindowTitle(cadastro.titulo);
    form.dtsDB->setDataSet(cadastro.dados);
    form.navPrincipal->setDataSource(form.dtsDB);
    form.edtProcurar->setDataSource(form.dtsDB);
    form.edtProcurar->setSearchField(cadastro.campoProcura);
    form.grdProcurar->setDataSource(form.dtsDB);
    form.grdProcurar->setColumns(cadastro.colunasProcura);
}

ui::GridColumn colunaSituacao(int largura)
{
    ui::GridColumn coluna{QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação"), largura};
    // The items pair each caption with its stored code, separated by a tab, as in situacoes.
    coluna.items = situacoes;
    return coluna;
}

} // namespace inventory
