/*
 * Maps the main window's report command names to callbacks that show a report form modally over
 * the calling window. All but the product-movement command keep a frame::Ampulheta object alive
 * while the form is shown.
 */
#include "reports/Comandos.h"

#include "frame/Comandos.h"
#include "reports/urelEntradas.h"
#include "reports/urelEstoque.h"
#include "reports/urelMovimentacaoProdutos.h"
#include "reports/urelProdutos.h"
#include "reports/urelSaidas.h"
#include "reports/urelTransferencias.h"

namespace reports {

namespace {

template <typename Form>
void registrar(const char *handler, Form *&global)
{
    // The lambda captures the global pointer by reference, so each run hands mostrarModal the
    // pointer as it stands then, not as it was at registration.
    frame::registrarComando(QLatin1String(handler), [&global](QWidget *owner) {
        frame::Ampulheta ampulheta;
        frame::mostrarModal(global, owner);
    });
}

} // namespace

void RegistrarComandos()
{
    registrar("EntradasdeProdutos1Click", relEntradas);
    registrar("SadasdeProdutos1Click", relSaidas);
    registrar("ransferncias1Click", relTransferencias);
    registrar("mnuRelProdutosClick", relProdutos);
    registrar("mnuRelEstoqueClick", relEstoque);
    // This one leaves the cursor alone.
    frame::registrarComando(QStringLiteral("MovimentaodeProdutos1Click"),
                            [](QWidget *owner) { frame::mostrarModal(relMovimentacaoProdutos, owner); });
}

} // namespace reports
