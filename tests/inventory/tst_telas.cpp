/*
 * Opens every command of the main window against a database built from the earlier list of scripts
 * and brought up to date by the start's schema update. For each command, ModalScript waits for a
 * dialog, records that it opened and closes it, while ScriptedDialogs records any message shown.
 * Commands are registered before the main window is created and forgotten at the end.
 */
#include "frame/EsquemaProprio.h"
#include "frame/Comandos.h"
#include "frame/ufrmPlimo.h"
#include "inventory/Comandos.h"
#include "reports/Comandos.h"

#include "os/Process.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QDialog>
#include <QTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;

// Every screen of the main window opens on a database made by the first version, once the
// start has brought it up to date.
class TestTelas : public QObject {
    Q_OBJECT

private slots:
    void everyCommandOnAnEarlierDatabase()
    {
        // The scripts the Inventory builds the database from. The lambda runs the start's schema
        // update on it, which must report success.
        const QStringList primeiros = {QStringLiteral("010-sis.sql"), QStringLiteral("020-brm.sql"),
                                       QStringLiteral("030-ywq.sql"), QStringLiteral("040-grl.sql"),
                                       QStringLiteral("050-dwq.sql"), QStringLiteral("060-dwq-movimentos.sql"),
                                       QStringLiteral("900-zdw.sql"), QStringLiteral("910-vqx.sql")};
        const os::ProcessEndTrap trap;
        ScriptedDialogs dialogs;
        Inventory inventory(primeiros, [] { QVERIFY(frame::AtualizarEsquemaNaPartida().ok()); });
        // A count with a line, as the count's screen lists it.
        inventory.exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TX_UNIDADE_ESTOQUE, TP_SITUACAO) "
                                      "VALUES (1, '0001', 'CAIXA DE PAPEL', 'CAIXA', 'A')"));
        // One count with one product line, so the count's screen has something to list when it
        // opens.
        inventory.exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, DT_INVENTARIO) VALUES (1, '2026-03-09')"));
        inventory.exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO) VALUES (1, 1, 1)"));

        inventory::RegistrarComandos();
        reports::RegistrarComandos();
        TfrmPlimo janela;
        // Made visible so its action is tested like the others. The loop also requires every
        // action to be enabled.
        janela.mnuCadConfiguracao->setVisible(true);
        const QList<QAction *> comandos = {
            janela.mnuCadProdutos, janela.mnuCadFabricantes, janela.mnuCadEstoques, janela.mnuCadClasses,
            janela.mnuCadHistorico, janela.mnuCadConfiguracao, janela.mnuMovInventarios, janela.mnuMovEntradas,
            janela.mnuMovSaidas, janela.mnuMovTransferencias, janela.mnuConMovimentoEstoque, janela.mnuRelProdutos,
            janela.mnuRelEstoque, janela.EntradasdeProdutos1, janela.SadasdeProdutos1, janela.ransferncias1,
            janela.MovimentaodeProdutos1, janela.mnuImpEtiquetasProdutos, janela.ManutenodeProdutossemEstoque1};
        for (QAction *comando : comandos) {
            QVERIFY2(comando->isEnabled(), qPrintable(comando->objectName()));
            bool aberta = false;
            {
                // The expectation lives only for this block. It matches any QDialog, accepts it,
                // marks the command as opened and closes the window, so trigger returns.
                testsupport::ModalScript modals;
                modals.expectWindow(
                    comando->objectName(), [](QWidget *w) { return qobject_cast<QDialog *>(w) != nullptr; },
                    [](QWidget *) { return true; },
                    [&](QWidget *w) {
                        aberta = true;
                        w->close();
                    });
                comando->trigger();
            }
            QVERIFY2(aberta, qPrintable(comando->objectName()));
            // No message of any kind may appear. On failure, the command's name and every text
            // joined with | are reported.
            QVERIFY2(dialogs.calls().isEmpty(), qPrintable(comando->objectName() + QStringLiteral(": ") + dialogs.texts().join(QLatin1Char('|'))));
            // Delivers the deferred deletes, so the closed dialog is destroyed before the next
            // command runs.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        frame::esquecerComandos();
    }
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestTelas>(argc, argv);
}

#include "tst_telas.moc"
