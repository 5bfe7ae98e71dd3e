#include "inventory/Comandos.h"

#include "frame/Comandos.h"
#include "inventory/ucadClasses.h"
#include "inventory/ucadConfiguracao.h"
#include "inventory/ucadEstoques.h"
#include "inventory/ucadFabricantes.h"
#include "inventory/ucadGrupos.h"
#include "inventory/ucadHistorico.h"
#include "inventory/ufrmProdutosSemEstoque.h"
#include "inventory/uimpEtiquetasProdutos.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovSaidas.h"
#include "inventory/umovTransferencias.h"
#include "ui/Dialogs.h"

namespace inventory {

namespace {

// The usual command: hourglass, the form made with the main window as owner, shown modally.
template <typename Form>
void registrar(const char *handler, Form *&global)
{
    frame::registrarComando(QLatin1String(handler), [&global](QWidget *owner) {
        frame::Ampulheta ampulheta;
        frame::mostrarModal(global, owner);
    });
}

} // namespace

void RegistrarComandos()
{
    registrar("mnuCadFabricantesClick", cadFabricantes);
    registrar("mnuCadEstoquesClick", cadEstoques);
    registrar("mnuCadClassesClick", cadClasses);
    registrar("mnuCadHistoricoClick", cadHistorico);
    registrar("mnuCadConfiguracaoClick", cadConfiguracao);
    registrar("ManutenodeProdutossemEstoque1Click", frmProdutosSemEstoque);
    registrar("mnuMovEntradasClick", movEntradas);
    registrar("mnuMovSaidasClick", movSaidas);
    registrar("mnuMovTransferenciasClick", movTransferencias);
    registrar("mnuImpEtiquetasProdutosClick", impEtiquetasProdutos);
    // The toolbar reminds of the receipt date before it opens the transfers.
    frame::registrarComando(QStringLiteral("RxSpeedButton6Click"), [](QWidget *owner) {
        frame::Ampulheta ampulheta;
        ui::dialogs().showMessage(QStringLiteral("ATENÇÃO - PREENCHA A DATA DE ENTRADA DA TRANSFERÊNCIA"));
        frame::mostrarModal(movTransferencias, owner);
    });
}

} // namespace inventory
