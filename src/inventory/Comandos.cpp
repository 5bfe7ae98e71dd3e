#include "inventory/Comandos.h"

#include "data/udtmDarvo.h"
#include "dataset/Query.h"
#include "frame/Comandos.h"
#include "inventory/ucadClasses.h"
#include "inventory/ucadConfiguracao.h"
#include "inventory/ucadEstoques.h"
#include "inventory/ucadFabricantes.h"
#include "inventory/ucadGrupos.h"
#include "inventory/ucadHistorico.h"
#include "inventory/ucadProdutos.h"
#include "inventory/ufrmMovimentoEstoque.h"
#include "inventory/ufrmProdutosSemEstoque.h"
#include "inventory/ufrmSelecionarTipo.h"
#include "inventory/uimpEtiquetasProdutos.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovInventarios.h"
#include "inventory/umovSaidas.h"
#include "inventory/umovTransferencias.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <optional>

namespace inventory {

namespace {

// The usual command: hourglass (unless the form shows its own progress), the form made with
// the main window as owner, shown modally.
template <typename Form>
void registrar(const char *handler, Form *&global, bool ampulheta = true)
{
    frame::registrarComando(QLatin1String(handler), [&global, ampulheta](QWidget *owner) {
        std::optional<frame::Ampulheta> cursor;
        if (ampulheta)
            cursor.emplace();
        frame::mostrarModal(global, owner);
    });
}

// The product form, after the choice of the product type when there is more than one: the
// shared product list then holds the active products of that type. The form resets the
// cursor itself; this command leaves it alone.
void mnuCadProdutosClick(QWidget *owner)
{
    ds::Query &tipos = *dtmDarvo->tblTipos;
    if (!tipos.active())
        tipos.open();
    if (tipos.recordCount() > 1) {
        int resposta = QDialog::Rejected;
        {
            frmSelecionarTipo = TmstMaster::Criar<TfrmSelecionarTipo>(owner);
            struct Limpa {
                ~Limpa() { frmSelecionarTipo = nullptr; }
            } limpa;
            resposta = frmSelecionarTipo->exec();
        }
        if (resposta != QDialog::Accepted)
            return;
        ds::Query &produtos = *dtmDarvo->tblProdutos;
        produtos.setSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE ID_TIPO=:ID_TIPO AND TP_SITUACAO='A' "));
        produtos.clearParams();
        produtos.setParam(QStringLiteral("ID_TIPO"), tipos[QStringLiteral("ID_TIPO")].value());
    }
    frame::mostrarModal(cadProdutos, owner);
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
    registrar("mnuMovInventariosClick", movInventarios);
    registrar("mnuConMovimentoEstoqueClick", frmMovimentoEstoque, false);
    registrar("mnuImpEtiquetasProdutosClick", impEtiquetasProdutos);
    // The toolbar reminds of the receipt date before it opens the transfers.
    frame::registrarComando(QStringLiteral("RxSpeedButton6Click"), [](QWidget *owner) {
        frame::Ampulheta ampulheta;
        ui::dialogs().showMessage(QStringLiteral("ATENÇÃO - PREENCHA A DATA DE ENTRADA DA TRANSFERÊNCIA"));
        frame::mostrarModal(movTransferencias, owner);
    });
    frame::registrarComando(QStringLiteral("mnuCadProdutosClick"), mnuCadProdutosClick);
}

} // namespace inventory
