// The product form: its checks, prices, detail rows, delete, searches, and the command that
// opens it after the product-type chooser.
#include "data/SaldosEstoque.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "frame/Comandos.h"
#include "frame/ufrmPlimo.h"
#include "inventory/Comandos.h"
#include "inventory/ucadProdutos.h"
#include "inventory/ufrmReajustePrecoCompra.h"
#include "inventory/uimpEtiquetasProdutos.h"
#include "inventory/ufrmSelecionarTipo.h"
#include "os/Clock.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Larguras.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "ui/DbCheckBox.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbImage.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"
#include "ui/IncrementalSearch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

std::unique_ptr<TcadProdutos> criar()
{
    std::unique_ptr<TcadProdutos> form(TmstMaster::Criar<TcadProdutos>());
    form->show();
    return form;
}

ds::Query &produtos() { return *dtmDarvo->tblProdutos; }
ds::Field &campo(const char *nome) { return produtos()[QString::fromLatin1(nome)]; }

bool visivel(QTabWidget *tabs, QWidget *page) { return tabs->isTabVisible(tabs->indexOf(page)); }

QStringList descricoes()
{
    QStringList out;
    ds::Query &p = produtos();
    for (p.first(); !p.eof(); p.next())
        out << p[QStringLiteral("TX_DESCRICAO")].asString();
    return out;
}

} // namespace

class TestProdutos : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Depósito')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Loja')");
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Leaving the EAN box: the length rules of the form. A 13-character code passes whatever its
    // last digit: a shop's in-house codes need not carry a valid check digit, and Confirmar saves
    // every code.
    void ean_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("focoVolta");
        QTest::newRow("4") << "1234" << "NÃO SÃO PERMITIDOS CÓDIGOS EAN COM MENOS DE 5 DÍGITOS" << true;
        QTest::newRow("5") << "12345" << "" << false;
        QTest::newRow("8") << "12345678" << "ESTE CÓDIGO EAN NÃO SEGUE O PADRÃO DE 13 DÍGITOS" << false;
        QTest::newRow("13 certo") << "4006381333931" << "" << false;
        QTest::newRow("13 interno") << "2000000000012" << "" << false;
        QTest::newRow("14") << "40063813339310" << "ESTE CÓDIGO EAN TEM MAIS DE 13 DÍGITOS - POR FAVOR VERIFIQUE" << false;
    }

    void ean()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        QFETCH(bool, focoVolta);
        auto form = criar();
        // The return value is ignored, so calling the form's Insert through the navigator this way
        // still leaves the product query in Insert, which the next line checks.
        QVERIFY(!form->navPrincipal->click(Nav::Insert));  // the form appends the row itself
        QCOMPARE(produtos().state(), ds::DataSetState::Insert);
        campo("TX_DESCRICAO").setAsString(QStringLiteral("Parafuso"));
        // Both the field and the box get the code, so the exit check sees it whichever it reads,
        // and the Post that follows saves it as typed.
        campo("CD_EAN").setAsString(codigo);
        form->edtCodigoEan->setText(codigo);
        // Focus is moved away before the exit handler is called directly, so the handler's taking
        // focus back shows as a difference.
        form->edtCodigoFabricante->setFocus();
        form->edtCodigoEanExit();
        // texts() holds every message shown so far in the test, so an empty mensagem means no
        // message at all.
        QCOMPARE(m_dialogs->texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        // focusWidget is accepted because this window may not be active, and then hasFocus is
        // false even when the form's focus widget is the EAN box.
        QCOMPARE(form->edtCodigoEan->hasFocus() || form->focusWidget() == form->edtCodigoEan, focoVolta);
        QCOMPARE(form->edtCodigoEan->text(), codigo);  // the code is kept

        form->navPrincipal->click(Nav::Post);
        QCOMPARE(m_dialogs->texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});  // none of its own
        // Every row of the data saves exactly one product with the code as typed, the 8- and
        // 14-character codes included.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt(), 1);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT CD_EAN FROM DWQ_PRODUTOS")).toString(), codigo);
    }

    // The boxes are wired: typing a short EAN and moving on shows the message, and the focus
    // comes back.
    void eanAoSairDaCaixa()
    {
        auto form = criar();
        // The window is made active and the test waits for it, so setFocus below delivers real
        // focus-out events and the form's own wiring runs the check.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QVERIFY(!form->navPrincipal->click(Nav::Insert));
        campo("TX_DESCRICAO").setAsString(QStringLiteral("Parafuso"));
        form->edtCodigoEan->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // keyClicks types the code key by key into the box, as a user would, rather than setting
        // the text.
        QTest::keyClicks(form->edtCodigoEan, QStringLiteral("1234"));
        form->edtCodigoFabricante->setFocus(Qt::MouseFocusReason);
        // QTRY_COMPARE keeps processing events until the message is recorded, because it comes
        // from the focus change and not from a direct call.
        QTRY_COMPARE(m_dialogs->texts(), QStringList{QStringLiteral("NÃO SÃO PERMITIDOS CÓDIGOS EAN COM MENOS DE 5 DÍGITOS")});
        QTRY_COMPARE(QApplication::focusWidget(), form->edtCodigoEan);
        // The typed code is already in the field while the row is still being inserted, before any
        // Post.
        QCOMPARE(campo("CD_EAN").asString(), QStringLiteral("1234"));
        // The queued Yes answers the question Cancelar asks, so no insert is left open for the
        // next test.
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Cancel);
    }

    // Confirmar: no description, nothing saved; no unit with a location row, the "&Estoque"
    // page; no unit without location rows, saved with its code from the numbering.
    void confirmar()
    {
        auto form = criar();
        // GroupBox1 is disabled while browsing and enabled in Insert and Edit, as the checks after
        // Post and Edit show.
        QVERIFY(!form->GroupBox1->isEnabled());
        QVERIFY(form->tabPrecos->isEnabled());
        QVERIFY(!form->navPrincipal->click(Nav::Insert));
        QVERIFY(form->GroupBox1->isEnabled());
        QCOMPARE(form->pcClientes->currentWidget(), form->TabSheet1);
        QCOMPARE(campo("TP_VENDAS").asString(), QStringLiteral("S"));  // as the data module left them
        // Post without a description returns false, shows one message and writes no row.
        QVERIFY(!form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Não é possível cadastrar um produto sem a DESCRIÇÃO")});
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt(), 0);

        campo("TX_DESCRICAO").setAsString(QStringLiteral("Parafuso"));
        form->navPrincipal->click(Nav::Post);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt(), 1);
        QVERIFY(!form->GroupBox1->isEnabled());
        // The saved row carries the id of the user Inventory logs in with.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_USUARIO FROM DWQ_PRODUTOS")).toInt(), Inventory::userId);

        form->navPrincipal->click(Nav::Edit);
        QVERIFY(form->GroupBox1->isEnabled());
        // A location row is appended and posted straight on the detail query, so the product has a
        // location row but still no unit.
        ds::Query &linhas = *dtmDarvo->tblProdutosEstoques;
        linhas.append();
        linhas[QStringLiteral("ID_ESTOQUE")].setAsInteger(1);
        linhas.post();
        form->navPrincipal->click(Nav::Post);
        // last() is used because the description message from earlier stays in the list.
        QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Informe a UNIDADE DE ESTOQUE"));
        QCOMPARE(form->pcClientes->currentWidget(), form->tabEstoque);
        // The product stays in Edit on the "&Estoque" page, so the unit can be typed and Post
        // tried again.
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);
        campo("TX_UNIDADE_ESTOQUE").setAsString(QStringLiteral("UN"));
        form->navPrincipal->click(Nav::Post);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_UNIDADE_ESTOQUE FROM DWQ_PRODUTOS")).toString(), QStringLiteral("UN"));
    }

    // A description already used, answered No: the new product goes, then Cancelar asks.
    void descricaoRepetida()
    {
        // The existing product's code 00077 is the one the duplicate question names.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '00077', 'Martelo', 'A')");
        auto form = criar();
        form->navPrincipal->click(Nav::Insert);
        form->edtDescricao->setText(QStringLiteral("Martelo"));
        // Answers are taken in the order queued: No for the duplicate question, then Yes for the
        // cancel question it leads to.
        m_dialogs->answer(Dlg::No);
        m_dialogs->answer(Dlg::Yes);
        form->edtDescricaoExit();
        QCOMPARE(m_dialogs->texts(),
                 (QStringList{QStringLiteral("Descrição JÁ CADASTRADA para o código 00077. Deseja continuar cadastrando?"),
                              QStringLiteral("Deseja cancelar as modificações?")}));
        QCOMPARE(produtos().state(), ds::DataSetState::Browse);
        QVERIFY(!form->GroupBox1->isEnabled());
        // Only the seeded product remains, since the new one was cancelled before any Post.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt(), 1);
    }

    // A product code another product holds: its description and situation; the product's own
    // code never matches itself; a quote in the code is a quote.
    void codigoRepetido()
    {
        // 'A''1' is SQL quoting for the stored code A'1; situation 'I' shows in the message as
        // "Inativo".
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'A''1', 'Martelo', 'I')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'B2', 'Prego', 'A')");
        auto form = criar();
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 2));
        form->navPrincipal->click(Nav::Edit);
        // The product being edited already holds B2, so typing its own code brings no message.
        form->edtCodigoEstoque->setText(QStringLiteral("B2"));
        form->edtCodigoEstoqueExit();
        QVERIFY(m_dialogs->texts().isEmpty());
        // A'1 has to reach the lookup with its quote as a character for product 1 to be found; the
        // message's lines are separated by \r.
        form->edtCodigoEstoque->setText(QStringLiteral("A'1"));
        form->edtCodigoEstoqueExit();
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("Este código já está cadastrado para o produto: \r\rMartelo\r\rSituação: Inativo")});
    }

    // Prices from the cost and the margins in two rounding modes; a zero cost leaves the
    // margins as they were and says why.
    void precos_data()
    {
        // modo is written to TP_ARREDONDAMENTO; venda is the VL_VENDA_A expected as text after
        // Post.
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("venda");
        // Worked: a cost of 10 with margin A of 35 gives 10 × 1.35 = 13.5, kept as 13.5 in this
        // row and expected as 14 in the next.
        QTest::newRow("centavos") << "0" << "13.5";
        QTest::newRow("inteiro") << "4" << "14";
    }

    void precos()
    {
        QFETCH(QString, modo);
        QFETCH(QString, venda);
        // The configuration row is created only when none exists, so the UPDATE below always finds
        // one row to set the rounding mode on.
        if (m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_CONFIGURACAO")).toInt() == 0)
            exec("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO) VALUES (1)");
        m_inventory->exec(QStringLiteral("UPDATE DWQ_CONFIGURACAO SET TP_ARREDONDAMENTO = :M"), {{"M", modo}});
        // The product is seeded with TP_CALCULO 'S' for the calculation to run.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TP_CALCULO) "
             "VALUES (1, '1', 'Martelo', 'A', 'S')");
        auto form = criar();
        form->navPrincipal->click(Nav::Edit);
        campo("VL_CUSTO").setAsFloat(10);
        campo("PR_MARGEM_A").setAsFloat(35);
        // The price is worked out by calling the exit handler of the margin box directly after
        // setting both fields.
        form->edtPercentualAExit();
        form->navPrincipal->click(Nav::Post);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT VL_VENDA_A FROM DWQ_PRODUTOS")).toString(), venda);

        form->navPrincipal->click(Nav::Edit);
        // With the cost at zero and a new price of 20, the price exit leaves margin A at 35 and
        // shows the message; Post then saves 35.
        campo("VL_CUSTO").setAsFloat(0);
        campo("VL_VENDA_A").setAsFloat(20);
        form->edtValorAExit();
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("O produto não tem preço de custo: as margens não foram calculadas.")});
        QCOMPARE(campo("PR_MARGEM_A").asFloat(), 35.0);
        form->navPrincipal->click(Nav::Post);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT PR_MARGEM_A FROM DWQ_PRODUTOS")).toDouble(), 35.0);
    }

    // Entering a detail grid with a new product: without a description nothing is saved;
    // with one, the product is saved and stays in edit for its rows.
    void gradeDeDetalhe()
    {
        auto form = criar();
        form->navPrincipal->click(Nav::Insert);
        // detailEnter is run inside ui::guarded, and false is expected here: the description
        // message appears, nothing is saved and the product stays in Insert.
        QVERIFY(!ui::guarded([&] { form->detalheEnter(); }));
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Não é possível cadastrar um produto sem a DESCRIÇÃO")});
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt(), 0);
        QCOMPARE(produtos().state(), ds::DataSetState::Insert);
        // The navigator of a detail refuses the same way.
        QVERIFY(!form->navFornecedores->click(Nav::Insert));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS")).toInt(), 0);

        campo("TX_DESCRICAO").setAsString(QStringLiteral("Serrote"));
        // The supplier is written by SQL, so the supplier table is refreshed for the name "Forte"
        // to be found when the grid row is left.
        exec("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (5, 'Forte')");
        dtmBresmoltraRefresh();
        // With a description, the detail navigator's Insert succeeds and the product comes back in
        // Edit, ready for its rows.
        QVERIFY(form->navFornecedores->click(Nav::Insert));
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);
        ds::Query &fornecedores = *dtmDarvo->tblProdutosFornecedores;
        fornecedores[QStringLiteral("ID_FORNECEDOR")].setAsInteger(5);
        fornecedores[QStringLiteral("CD_PRODUTO_FORNECEDOR")].setAsString(QStringLiteral("FX 10"));
        // Leaving the grid saves the supplier row; its TX_FORNECEDOR is then filled from the
        // supplier table.
        form->grdFornecedoresExit();
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS_FORNECEDORES WHERE ID_FORNECEDOR = 5")).toInt(), 1);
        QCOMPARE(fornecedores[QStringLiteral("TX_FORNECEDOR")].asString(), QStringLiteral("Forte"));
    }

    // "Automático" of the lot and "Produto com Lote" write the same "S" and "N".
    void loteAutomatico()
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TP_FABRICACAO) "
             "VALUES (1, '1', 'Tinta', 'A', 'S')");
        auto form = criar();
        form->navPrincipal->click(Nav::Edit);
        // Each click flips the lot flag: the first writes "S", ticks chkLote and shows the lot
        // page; the second writes "N" and hides it.
        form->chkLoteAutomatico->click();
        QCOMPARE(campo("TP_LOTE").asString(), QStringLiteral("S"));
        QVERIFY(form->chkLote->isChecked());
        QVERIFY(visivel(form->pcClientes, form->tabLotes));
        form->chkLoteAutomatico->click();
        QCOMPARE(campo("TP_LOTE").asString(), QStringLiteral("N"));
        QVERIFY(!visivel(form->pcClientes, form->tabLotes));
        form->navPrincipal->click(Nav::Post);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TP_LOTE FROM DWQ_PRODUTOS")).toString(), QStringLiteral("N"));
    }

    // Pages by the product: production only with the right (or an unregistered code),
    // formats never in this program, components as soon as the box is ticked.
    void paginas()
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TP_FABRICACAO, TP_COMPRAS) "
             "VALUES (1, '1', 'Tinta', 'A', 'S', 'N')");
        auto form = criar();
        // An existing product opens on TabSheet2, while a product being inserted goes to
        // TabSheet1, as confirmar checks.
        QCOMPARE(form->pcClientes->currentWidget(), form->TabSheet2);
        // The seed has TP_FABRICACAO 'S' and TP_COMPRAS 'N', so production is shown and purchases
        // are not.
        QVERIFY(visivel(form->pcClientes, form->tabFabricacao));
        QVERIFY(!visivel(form->pcClientes, form->tabCompras));
        QVERIFY(!visivel(form->pcInformacoes, form->tabFormatos));
        QVERIFY(!visivel(form->pcInformacoes, form->tabComponentes));
        QVERIFY(!visivel(form->pcClientes, form->tabTamanhos));
        // "Tributárias" keeps the rate list and its ICMS out of sight, captions too.
        for (const char *nome : {"edtAliquota", "edtIcmsVendaTributarias"}) {
            // The boxes are looked up by object name: they exist on the page but must not be
            // visible to it.
            auto *caixa = form->tabTributarias->findChild<QWidget *>(QLatin1String(nome));
            QVERIFY(caixa && !caixa->isVisibleTo(form->tabTributarias));
        }
        // No label visible on the page may carry either caption; QVERIFY2 names the label that
        // fails.
        for (QLabel *rotulo : form->tabTributarias->findChildren<QLabel *>())
            QVERIFY2(!rotulo->isVisibleTo(form->tabTributarias) || (rotulo->text() != QLatin1String("Alíquota ICMS") && rotulo->text() != QLatin1String("ICMS")),
                     qPrintable(rotulo->text()));
        QVERIFY(form->tabTributarias->findChild<QWidget *>(QStringLiteral("edtCsosn"))->isVisibleTo(form->tabTributarias));
        // The boxes of "Selecionar" are found by their captions.
        for (const char *nome : {"Fornecedor", "Fabricante"}) {
            // Each box's accessible name must equal its caption, so the box can be found by what
            // the user reads.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(
                form->tabSelecionar->findChild<QWidget *>(QStringLiteral("edt") + QLatin1String(nome)));
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), QLatin1String(nome));
        }
        QVERIFY(form->mnuPrecoCompra->isEnabled());
        QVERIFY(form->AtualizarPreosdeFabricao2->isEnabled());
        // Button7 is not force-disabled, so its enabled state is left to its page.
        QVERIFY(!form->Button7->testAttribute(Qt::WA_ForceDisabled));  // its page follows the editing
        form->navPrincipal->click(Nav::Edit);
        // Ticking the components box shows the tab at once, before any Post.
        form->edtComponentes->click();
        QVERIFY(visivel(form->pcInformacoes, form->tabComponentes));
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Cancel);
        // The form is destroyed and deferred deletes are flushed, so the old window is gone before
        // a form is built with the group's new rights.
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A group refused the code loses the page.
        dtmSistema->IdGrupo = m_inventory->scalar(QStringLiteral("SELECT MIN(ID_GRUPO) FROM SIS_GRUPOS")).toInt();
        exec("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO, TX_DESCRICAO) VALUES (9001, 'DWQ.01.07.10', 'Fabricação')");
        // TP_ACESSO 'N' refuses access 9001, the access row written just above, to that group.
        m_inventory->exec(QStringLiteral("INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO, ID_USUARIO) "
                                         "VALUES (:G, 9001, 'N', 100)"),
                          {{"G", dtmSistema->IdGrupo}});
        // Only queries already open are refreshed; they must see the new rows before the next form
        // reads the rights.
        for (ds::Query *q : {dtmSistema->tblAcessos, dtmSistema->tblGruposAcessos})
            if (q->active())
                q->refresh();
        form = criar();
        QVERIFY(!visivel(form->pcClientes, form->tabFabricacao));
    }

    // Every money and quantity box shows its longest value whole ("12,50", not "2,50"), on
    // every page.
    void larguras()
    {
        auto form = criar();
        // The width check over the form's pages is done in the support library.
        testsupport::caixasMostramValores(form.get());
    }

    // Deleting takes the product with its suppliers, lots and locations, and leaves photos,
    // components and formats; a product with movements is refused whole.
    void apagar()
    {
        exec("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (5, 'Forte')");
        // Both products get the same children: a supplier, a lot, a location, a photo and a
        // format.
        for (int id : {1, 2}) {
            const QVariantMap p{{"P", id}};
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
                                             "VALUES (:P, :P, 'Produto ' || :P, 'A')"), p);
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR) VALUES (:P, 5)"), p);
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE) VALUES (:P, :P, 'L1')"), p);
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE) VALUES (:P, :P, 1)"), p);
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_FOTOS (ID_FOTO, ID_PRODUTO, TX_IMAGEM) VALUES (:P, :P, 'a.jpg')"), p);
            m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_FORMATOS (ID_FORMATO, ID_PRODUTO, NR_QUANTIDADE) VALUES (:P, :P, 2)"), p);
        }
        // Product 2 has moved: an entry of 5.
        exec("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, ID_ESTOQUE, DT_ENTRADA, TP_SITUACAO) VALUES (1, 1, '2024-01-10', 'A')");
        exec("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 2, 5)");
        // conta counts a table's rows for one product; the table name comes from this test's own
        // literals.
        const auto conta = [this](const char *tabela, int produto) {
            return m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_PRODUTO = %2").arg(QLatin1String(tabela)).arg(produto)).toInt();
        };
        auto form = criar();

        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 2));
        m_dialogs->answer(Dlg::Yes);
        // Delete returns false even though Yes confirms it.
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        QCOMPARE(m_dialogs->texts(),
                 (QStringList{QStringLiteral("Este PRODUTO será apagado. Confirma?"),
                              QStringLiteral("Houve uma violação de integridade no sistema. Não é possível realizar esta operação."),
                              QStringLiteral("Não foi possível apagar completamente este PRODUTO.")}));
        // Each table still holds product 2's row, so nothing was taken part way.
        for (const char *tabela : {"DWQ_PRODUTOS", "DWQ_PRODUTOS_FORNECEDORES", "DWQ_PRODUTOS_LOTES", "DWQ_PRODUTOS_ESTOQUES"})
            QVERIFY2(conta(tabela, 2) == 1, tabela);
        QCOMPARE(produtos()[QStringLiteral("ID_PRODUTO")].asInteger(), 2);
        // After the refusal the supplier grid still shows its one row for product 2.
        QCOMPARE(dtmDarvo->tblProdutosFornecedores->recordCount(), 1);

        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 1));
        m_dialogs->answer(Dlg::Yes);
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        // Worked: the three messages of the first delete plus this confirmation make 4, so
        // deleting product 1 shows no error.
        QCOMPARE(m_dialogs->texts().size(), 4);
        for (const char *tabela : {"DWQ_PRODUTOS", "DWQ_PRODUTOS_FORNECEDORES", "DWQ_PRODUTOS_LOTES", "DWQ_PRODUTOS_ESTOQUES"})
            QVERIFY2(conta(tabela, 1) == 0, tabela);
        // Photos and formats of the deleted product stay in their tables.
        for (const char *tabela : {"DWQ_PRODUTOS_FOTOS", "DWQ_PRODUTOS_FORMATOS"})
            QVERIFY2(conta(tabela, 1) == 1, tabela);
        // The list no longer holds the deleted product, only "Produto 2".
        QCOMPARE(descricoes(), QStringList{QStringLiteral("Produto 2")});
    }

    // Any movement of the product keeps it: the delete is refused whole, with both messages.
    void apagarComMovimento_data()
    {
        // Each row is the SQL that seeds one kind of movement; "contagem" needs its count header
        // first, and "material de produção" an order that uses product 1 as a component.
        QTest::addColumn<QStringList>("movimento");
        QTest::newRow("venda") << QStringList{"INSERT INTO DWQ_VENDAS_PRODUTOS (ID_ITEM, ID_PRODUTO) VALUES (1, 1)"};
        QTest::newRow("compra") << QStringList{"INSERT INTO DWQ_COMPRAS_PRODUTOS (ID_ITEM, ID_PRODUTO) VALUES (1, 1)"};
        QTest::newRow("pedido") << QStringList{"INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PRODUTO) VALUES (1, 1)"};
        QTest::newRow("contagem") << QStringList{"INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, ID_ESTOQUE) VALUES (1, 1)",
                                                 "INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO) VALUES (1, 1, 1)"};
        QTest::newRow("ordem de produção") << QStringList{"INSERT INTO GRL_ORDENS (ID_ORDEM, ID_PRODUTO) VALUES (1, 1)"};
        QTest::newRow("material de produção")
            << QStringList{"INSERT INTO GRL_ORDENS (ID_ORDEM) VALUES (1)",
                           "INSERT INTO GRL_ORDENS_COMPOSICAO (ID_ITEM, ID_ORDEM, ID_COMPONENTE) VALUES (1, 1, 1)"};
    }

    void apagarComMovimento()
    {
        QFETCH(QStringList, movimento);
        exec("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (5, 'Forte')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '1', 'Tinta', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR) VALUES (1, 5)");
        exec("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE) VALUES (1, 1, 'L1')");
        exec("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE) VALUES (1, 1, 1)");
        // The statements run in the given order, headers before their items.
        for (const QString &sql : movimento)
            m_inventory->exec(sql);
        auto form = criar();
        m_dialogs->answer(Dlg::Yes);
        QVERIFY(!form->navPrincipal->click(Nav::Delete));
        // last() is used because the confirmation question comes first.
        QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Não foi possível apagar completamente este PRODUTO."));
        // All four tables still hold their one row: the delete is refused whole.
        for (const char *tabela : {"DWQ_PRODUTOS", "DWQ_PRODUTOS_FORNECEDORES", "DWQ_PRODUTOS_LOTES", "DWQ_PRODUTOS_ESTOQUES"})
            QVERIFY2(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabela))).toInt() == 1, tabela);
    }

    // Photographs are files of the products folder, JPEG and PNG alike; "Limpar" takes the
    // photo from the product and leaves the file.
    void fotos()
    {
        // The images go into a temporary folder that is removed when the test ends.
        QTemporaryDir pasta;
        QImage imagem(40, 30, QImage::Format_RGB32);
        imagem.fill(Qt::red);
        QVERIFY(imagem.save(pasta.filePath(QStringLiteral("martelo.jpg")), "JPEG"));
        QVERIFY(imagem.save(pasta.filePath(QStringLiteral("prego.png")), "PNG"));
        // The folder is given with a trailing separator; the expected image path is that folder
        // followed by TX_IMAGEM.
        dtmSistema->PastaProdutos = pasta.path() + QLatin1Char('/');
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '1', 'Martelo', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (2, '2', 'Prego', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS_FOTOS (ID_FOTO, ID_PRODUTO, TX_IMAGEM) VALUES (1, 1, 'martelo.jpg')");
        exec("INSERT INTO DWQ_PRODUTOS_FOTOS (ID_FOTO, ID_PRODUTO, TX_IMAGEM) VALUES (2, 2, 'prego.png')");
        auto form = criar();
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 1));
        QCOMPARE(form->imgFoto->imagePath(), pasta.filePath(QStringLiteral("martelo.jpg")));
        QCOMPARE(form->edtFoto->text(), QStringLiteral("martelo.jpg"));
        // Moving to another product changes the shown image, PNG as well as JPEG.
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 2));
        QCOMPARE(form->imgFoto->imagePath(), pasta.filePath(QStringLiteral("prego.png")));

        form->navPrincipal->click(Nav::Edit);
        // Yes is queued before the click, since the question is asked while it runs.
        m_dialogs->answer(Dlg::Yes);
        form->RxSpeedButton2->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Deseja retirar essa foto da galeria?")});
        QCOMPARE(form->imgFoto->imagePath(), QString());
        // Only product 2's photo row goes; prego.png stays in the folder.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS_FOTOS WHERE ID_PRODUTO = 2")).toInt(), 0);
        QVERIFY(QFile::exists(pasta.filePath(QStringLiteral("prego.png"))));
        // This Yes answers the cancel question.
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Cancel);
    }

    // "Atualizar Estoques" adds a row for a location with a balance (negative too), none for a
    // location with none; the rows show the balance the balance routine gives.
    void atualizarEstoques()
    {
        // tintaComSaida fixes the clock and seeds product 1 with an exit of 2 from location 2
        // only.
        tintaComSaida();
        auto form = criar();
        // The button is off while browsing and works in Edit.
        QVERIFY(!form->SpeedButton29->isEnabled());  // while browsing
        form->navPrincipal->click(Nav::Edit);
        form->SpeedButton29->click();
        // Worked: location 2 has an exit of 2 and gets one row with balance -2; location 1 has no
        // movement and gets none.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS_ESTOQUES")).toInt(), 1);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_ESTOQUE FROM DWQ_PRODUTOS_ESTOQUES")).toInt(), 2);
        ds::Query &linhas = *dtmDarvo->tblProdutosEstoques;
        QCOMPARE(linhas.recordCount(), 1);
        // The balance routine is called with the ids used here and the moment the clock was fixed
        // to, so the row's value can be compared with it.
        const double saldo = dtmDarvo->SaldoEstoque(1, 2, QDateTime(QDate(2024, 3, 15), QTime(10, 0)), QString());
        QCOMPARE(saldo, -2.0);
        QCOMPARE(linhas[QStringLiteral("NR_ESTOQUE_ATUAL")].asFloat(), saldo);
        // A second click adds no row and shows no message.
        form->SpeedButton29->click();  // existing rows stay as they are
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS_ESTOQUES")).toInt(), 1);
        QVERIFY(m_dialogs->texts().isEmpty());
    }

    // "Atualizar Estoques" on a product being modified saves only the location rows: what was
    // typed in the product stays open, and "Cancelar" leaves the product as it was.
    void atualizarEstoquesAoModificar()
    {
        tintaComSaida();
        auto form = criar();
        form->navPrincipal->click(Nav::Edit);
        // The description is changed in the record but not posted.
        campo("TX_DESCRICAO").setAsString(QStringLiteral("Tinta azul"));
        form->SpeedButton29->click();
        // The location row is saved, but the product stays in Edit with Post and Cancel still
        // enabled.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_ESTOQUE FROM DWQ_PRODUTOS_ESTOQUES")).toInt(), 2);
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);
        QVERIFY(form->navPrincipal->button(Nav::Post)->isEnabled());
        QVERIFY(form->navPrincipal->button(Nav::Cancel)->isEnabled());
        // The database still has the old description, so the product itself was not posted.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_DESCRICAO FROM DWQ_PRODUTOS")).toString(), QStringLiteral("Tinta"));
        // Yes answers the cancel question; afterwards both the database and the field read
        // "Tinta".
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Cancel);
        QCOMPARE(produtos().state(), ds::DataSetState::Browse);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_DESCRICAO FROM DWQ_PRODUTOS")).toString(), QStringLiteral("Tinta"));
        QCOMPARE(campo("TX_DESCRICAO").asString(), QStringLiteral("Tinta"));
    }

    // The description search: the words in their order, whatever their case and accents;
    // a quote or a percent sign is searched for as typed; the supplier's code as typed.
    void procurar_data()
    {
        // por goes to setProcurarPor: rows with 4 search the supplier's code, the others the
        // description.
        QTest::addColumn<int>("por");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("achados");
        // Worked: "acao azul" finds "Ação de Graças Azul", with accents and case ignored.
        QTest::newRow("duas palavras") << 0 << "acao azul" << QStringList{"Ação de Graças Azul"};
        QTest::newRow("ordem trocada") << 0 << "azul acao" << QStringList{};
        QTest::newRow("maiusculas") << 0 << "GRAÇAS" << QStringList{"Ação de Graças Azul"};
        QTest::newRow("aspas") << 0 << "d'agua" << QStringList{"Copo d'agua"};
        // "50%" finds only "Tinta 50% off", not "Tinta 500 off", which a wildcard % would also
        // match.
        QTest::newRow("porcento") << 0 << "50%" << QStringList{"Tinta 50% off"};
        QTest::newRow("sublinhado") << 0 << "a_b" << QStringList{};
        QTest::newRow("fornecedor") << 4 << "FX 10" << QStringList{"Copo d'agua"};
        QTest::newRow("fornecedor aspas") << 4 << "X'1" << QStringList{"Tinta 50% off"};
    }

    void procurar()
    {
        QFETCH(int, por);
        QFETCH(QString, texto);
        QFETCH(QStringList, achados);
        exec("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (5, 'Forte')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '1', 'Ação de Graças Azul', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (2, '2', 'Copo d''agua', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (3, '3', 'Tinta 50% off', 'A')");
        // Product 4 has situation 'I'; the full list after Button3 holds four of the five
        // products.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (4, '4', 'Azul ação 50 off', 'I')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (5, '5', 'Tinta 500 off', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR, CD_PRODUTO_FORNECEDOR) VALUES (2, 5, 'FX 10')");
        // 'X''1' is SQL quoting for the stored supplier code X'1.
        exec("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR, CD_PRODUTO_FORNECEDOR) VALUES (3, 5, 'X''1')");
        auto form = criar();
        form->setProcurarPor(por);
        form->edtProcurar->setText(texto);
        // Button2 runs the search on the box's text; no message is expected for any row.
        form->Button2->click();
        QCOMPARE(descricoes(), achados);
        QVERIFY(m_dialogs->texts().isEmpty());
        if (!achados.isEmpty()) {  // a product found is edited as any other
            // descricoes leaves the cursor past the end, so the first row is made current before
            // editing.
            produtos().first();
            form->navPrincipal->click(Nav::Edit);
            campo("TX_CONTEUDO").setAsString(QStringLiteral("achado"));
            form->navPrincipal->click(Nav::Post);
            QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_DESCRICAO FROM DWQ_PRODUTOS WHERE TX_CONTEUDO = 'achado'")).toString(),
                     achados.first());
        }
        // Button3 lists all products again.
        form->Button3->click();
        QCOMPARE(descricoes().size(), 4);
    }

    // A search text that no column value could hold is refused with a message, the list kept
    // as it was; blanks in a description search ask for no character of their own.
    void procurarTextoLongo_data()
    {
        QTest::addColumn<int>("por");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QStringList>("achados");
        const QStringList todos{"Ação de Graças Azul", "Copo d'agua", "Tinta 50% off"};
        // 101 characters are refused against a limit of 100.
        QTest::newRow("descrição de 101") << 0 << QString(101, u'a') << "\"Descrição\" aceita no máximo 100 caracteres." << todos;
        // 200 percent signs are refused as well: the limit counts the characters typed.
        QTest::newRow("200 por cento") << 0 << QString(200, u'%') << "\"Descrição\" aceita no máximo 100 caracteres." << todos;
        // 400 blanks between two words pass, and the search still finds the product.
        QTest::newRow("muitos brancos") << 0 << QStringLiteral("acao") + QString(400, u' ') + QStringLiteral("azul") << ""
                                        << QStringList{"Ação de Graças Azul"};
        // 100 percent signs are accepted and find nothing, since they are searched for as typed.
        QTest::newRow("descrição de 100") << 0 << QString(100, u'%') << "" << QStringList{};
        // The supplier code search has a limit of 20 characters.
        QTest::newRow("fornecedor de 21") << 4 << QString(21, u'X') << "\"Código no Fornecedor\" aceita no máximo 20 caracteres."
                                          << todos;
        // "FX 10" with 15 blanks makes 20 characters, is accepted and finds "Copo d'agua".
        QTest::newRow("fornecedor de 20") << 4 << QStringLiteral("FX 10") + QString(15, u' ') << ""
                                          << QStringList{"Copo d'agua"};
    }

    void procurarTextoLongo()
    {
        QFETCH(int, por);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        QFETCH(QStringList, achados);
        exec("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (5, 'Forte')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '1', 'Ação de Graças Azul', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (2, '2', 'Copo d''agua', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (3, '3', 'Tinta 50% off', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR, CD_PRODUTO_FORNECEDOR) VALUES (2, 5, 'FX 10')");
        auto form = criar();
        // Button3 first, so the list starts with all three products.
        form->Button3->click();
        form->setProcurarPor(por);
        form->edtProcurar->setText(texto);
        form->Button2->click();
        QCOMPARE(m_dialogs->texts(), mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        // A refusal is shown as a Warning, not as a question.
        if (!mensagem.isEmpty())
            QCOMPARE(m_dialogs->calls().first().kind, Dlg::Warning);
        // When refused, the list is the same three products as before.
        QCOMPARE(descricoes(), achados);
        // The form goes on.
        form->Button3->click();
        QCOMPARE(descricoes(), (QStringList{"Ação de Graças Azul", "Copo d'agua", "Tinta 50% off"}));
    }

    // Searching by the code orders the list by it and the search box looks in it; the letter
    // buttons go to the first description with that letter.
    void ordemEletras()
    {
        // Codes and descriptions are in different orders, so the list shows which key it is sorted
        // by.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '30', 'alicate', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (2, '10', 'Martelo', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (3, '20', 'martelete', 'A')");
        auto form = criar();
        // "Descrição" chosen from the start: "Todos" and "Selecionar", whose texts carry no
        // order of their own, list by description all the same.
        form->Button3->click();
        // Worked: "Martelo", with a capital, comes before "alicate" and "martelete".
        QCOMPARE(descricoes(), (QStringList{"Martelo", "alicate", "martelete"}));
        form->Button5->click();
        QCOMPARE(descricoes(), (QStringList{"Martelo", "alicate", "martelete"}));
        // letras is indexed from 'A', so index 0 is the A button and index 12 the M button.
        form->letras.at('A' - 'A')->click();
        QCOMPARE(campo("ID_PRODUTO").asInteger(), 1);  // whatever the case
        form->letras.at('M' - 'A')->click();
        QCOMPARE(campo("ID_PRODUTO").asInteger(), 2);  // the first in the list's order
        // Searching by code sorts by CD_PRODUTO: 10 Martelo, 20 martelete, 30 alicate.
        form->setProcurarPor(1);
        QCOMPARE(form->edtProcurar->searchField(), QStringLiteral("CD_PRODUTO"));
        QCOMPARE(descricoes(), (QStringList{"Martelo", "martelete", "alicate"}));
        form->setProcurarPor(0);
        QCOMPARE(descricoes(), (QStringList{"Martelo", "alicate", "martelete"}));
        // All three products are active, so the list of inactive ones is empty and panel 2 reads
        // "Inativos".
        form->mnuSelecionarInativos->trigger();
        QCOMPARE(form->panel(2)->text(), QStringLiteral("Inativos"));
        QVERIFY(descricoes().isEmpty());
    }

    // "Último" on a long list shows its last product without reading the list; coming back
    // to the window shows what the database holds now and keeps that product current.
    void ultimoEvoltaAJanela()
    {
        // One block writes 400 products with descriptions P0001 to P0400, zero-padded to four
        // digits, so they sort in id order.
        exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 400) DO BEGIN "
             "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
             "VALUES (:I, :I, 'P' || LPAD(:I, 4, '0'), 'A'); I = I + 1; END END");
        auto form = criar();
        // The record count is 400 while not every row has been read, so the count does not come
        // from the rows read.
        form->btnUltimo->click();
        QCOMPARE(campo("ID_PRODUTO").asInteger(), 400);
        QCOMPARE(produtos().recNo(), 400);
        QCOMPARE(produtos().recordCount(), 400);
        QVERIFY(!produtos().allFetched());

        // P0399A sorts between P0399 and P0400; removing ids 7 and 398 takes out rows before
        // product 400.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (401, '401', 'P0399A', 'A')");
        exec("DELETE FROM DWQ_PRODUTOS WHERE ID_PRODUTO IN (7, 398)");
        exec("UPDATE DWQ_PRODUTOS SET TX_CONTEUDO = 'mudado' WHERE ID_PRODUTO = 400");
        // FormActivate is called directly, as the window gaining focus would.
        form->FormActivate();
        QCOMPARE(campo("ID_PRODUTO").asInteger(), 400);
        QCOMPARE(campo("TX_CONTEUDO").asString(), QStringLiteral("mudado"));
        // Worked: P0001–P0006 (6), P0008–P0397 (390), P0399 and P0399A put P0400 at 399, and the
        // count is 400 + 1 − 2 = 399.
        QCOMPARE(produtos().recNo(), 399);
        QCOMPARE(produtos().recordCount(), 399);
        QVERIFY(!produtos().allFetched());
        // Back from 400 comes 401 (P0399A), then 399 at position 397.
        form->btnAnterior->click();
        QCOMPARE(campo("ID_PRODUTO").asInteger(), 401);
        form->btnAnterior->click();
        QCOMPARE(campo("ID_PRODUTO").asInteger(), 399);
        QCOMPARE(produtos().recNo(), 397);
    }

    // A class typed that does not exist: Yes registers it and the product takes it.
    void classeNova()
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '1', 'Tinta', 'A')");
        auto form = criar();
        form->navPrincipal->click(Nav::Edit);
        m_dialogs->answer(Dlg::Yes);
        // Yes registers the class and the call returns true; the message's lines are separated by
        // \r.
        QVERIFY(form->edtClasseNotInList(QStringLiteral("Pintura")));
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("A classe \"Pintura\" não está cadastrada.\rDeseja cadastrá-la automaticamente?")});
        form->navPrincipal->click(Nav::Post);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT C.TX_DESCRICAO FROM DWQ_PRODUTOS P JOIN DWQ_CLASSES C "
                                                    "ON C.ID_CLASSE = P.ID_CLASSE")).toString(),
                 QStringLiteral("Pintura"));
        // With No the call returns false and no second class is written.
        m_dialogs->answer(Dlg::No);
        QVERIFY(!form->edtClasseNotInList(QStringLiteral("Outra")));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_CLASSES")).toInt(), 1);
    }

    // The command: the chooser first (there are several types); Cancelar opens nothing;
    // Confirmar lists the active products of the type chosen.
    void comando()
    {
        // The two products get the lowest and the highest type id, which the next check proves to
        // be different.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, ID_TIPO) "
             "VALUES (1, '1', 'Tinta', 'A', (SELECT MIN(ID_TIPO) FROM DWQ_TIPOS))");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, ID_TIPO) "
             "VALUES (2, '2', 'Pincel', 'A', (SELECT MAX(ID_TIPO) FROM DWQ_TIPOS))");
        QVERIFY(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_TIPOS")).toInt() > 1);
        // The commands are registered before the main window is built, and its products menu is
        // then enabled.
        inventory::RegistrarComandos();
        TfrmPlimo janela;
        QVERIFY(janela.mnuCadProdutos->isEnabled());
        {
            // ModalScript answers the modal windows in the order expected while it is in scope.
            testsupport::ModalScript modals;
            modals.expect<TfrmSelecionarTipo>([](TfrmSelecionarTipo &f) {
                QCOMPARE(f.windowTitle(), QStringLiteral("Selecionar Tipo"));
                // Closing the chooser leaves the global cadProdutos null: no product form was
                // opened.
                f.btnFechar->click();
            });
            janela.mnuCadProdutos->trigger();
        }
        QCOMPARE(cadProdutos, nullptr);
        // Deferred deletes are flushed so the first chooser is gone before the menu is used again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const int tipo = m_inventory->scalar(QStringLiteral("SELECT MIN(ID_TIPO) FROM DWQ_TIPOS")).toInt();
        QStringList vistos;
        {
            testsupport::ModalScript modals;
            modals.expect<TfrmSelecionarTipo>([tipo](TfrmSelecionarTipo &f) {
                // The chooser's type list is set to the lowest type before confirming.
                QVERIFY(dtmDarvo->tblTipos->locate(QStringLiteral("ID_TIPO"), tipo));
                f.btnConfirmar->click();
            });
            modals.expect<TcadProdutos>([&](TcadProdutos &f) {
                // The form opened is the one the global cadProdutos points to.
                QCOMPARE(cadProdutos, &f);
                vistos = descricoes();
                f.close();
            });
            janela.mnuCadProdutos->trigger();
        }
        // Only "Tinta", the product of the lowest type, is listed.
        QCOMPARE(vistos, QStringList{QStringLiteral("Tinta")});
        QVERIFY(m_dialogs->texts().isEmpty());
    }

    // "Etiquetas" confirms the changes under way through the form's checks, marks the product with
    // its lot's quantity while the labels form is shown, then takes the mark off and leaves the
    // product in edit.
    void etiquetas()
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '1', 'Tinta', 'A')");
        // The lot's NR_TOTAL_FABRICADO of 11.6 is the quantity the labels get.
        exec("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE, NR_TOTAL_FABRICADO) VALUES (1, 1, '000001', 11.6)");
        auto form = criar();
        ds::Query &p = *dtmDarvo->tblProdutos;
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        // The description is cleared so the form's check stops the labels and keeps the product in
        // edit.
        p[QStringLiteral("TX_DESCRICAO")].setAsString(QString());
        form->Button7->click();
        QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Não é possível cadastrar um produto sem a DESCRIÇÃO"));
        QVERIFY(p.editing());
        p[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("Tinta branca"));
        // The message count is kept, so the check after the labels proves no new message.
        const qsizetype caixas = m_dialogs->texts().size();
        {
            testsupport::ModalScript modals;
            modals.expect<TimpEtiquetasProdutos>([&](TimpEtiquetasProdutos &f) {
                // While the labels form is open, the database holds the new description,
                // TP_IMPRIMIR "S" and NR_ETIQUETAS 12, with the lot's 11.6 showing as 12.
                QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TX_DESCRICAO || '/' || TP_IMPRIMIR || '/' || NR_ETIQUETAS "
                                                            "FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1")).toString(),
                         QStringLiteral("Tinta branca/S/12"));
                f.close();
            });
            form->Button7->click();
        }
        // After the labels form closes, the product is still in edit, the mark is back to "N" and
        // the quantity is empty.
        QVERIFY(p.editing());
        QCOMPARE(p[QStringLiteral("TP_IMPRIMIR")].asString(), QStringLiteral("N"));
        QVERIFY(p[QStringLiteral("NR_ETIQUETAS")].isNull());
        QVERIFY(form->Button7->isEnabled());
        QCOMPARE(m_dialogs->texts().size(), caixas);
        // Yes answers the cancel question.
        m_dialogs->answer(Dlg::Yes);
        QVERIFY(form->navPrincipal->click(Nav::Cancel));
    }

    // The readjustment opens over the product form and leaves it on the product it was on.
    void reajusteVoltaAoProduto()
    {
        for (int id : {1, 2, 3})
            exec(qPrintable(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
                                           "VALUES (%1, '%1', 'Produto %1', 'A')").arg(id)));
        auto form = criar();
        QVERIFY(dtmDarvo->tblProdutos->locate(QStringLiteral("ID_PRODUTO"), 2));
        {
            testsupport::ModalScript modals;
            QWidget *dono = form.get();
            // The owner is captured so the modal can check that its parent is the product form.
            modals.expect<TfrmReajustePrecoCompra>([dono](TfrmReajustePrecoCompra &f) {
                QCOMPARE(f.parentWidget(), dono);
                // The product list is moved inside the readjustment; the check after it closes
                // shows product 2 current again.
                dtmDarvo->tblProdutos->last();
                f.close();
            });
            form->mnuPrecoCompra->trigger();
        }
        QCOMPARE((*dtmDarvo->tblProdutos)[QStringLiteral("ID_PRODUTO")].asInteger(), 2);
    }

    void padraoProcura()
    {
        // Worked: each blank becomes %, and the text is wrapped in %, so "a b" gives "%a%b%".
        QCOMPARE(TcadProdutos::padraoProcura(QStringLiteral("a b")), QStringLiteral("%a%b%"));
        // %, _ and the backslash each get a backslash before them, so they are matched as typed.
        QCOMPARE(TcadProdutos::padraoProcura(QStringLiteral("5%_\\")), QStringLiteral("%5\\%\\_\\\\%"));
    }

private:
    // The SQL is read as UTF-8, so accented literals such as 'Depósito' reach the database
    // unchanged.
    void exec(const char *sql) { m_inventory->exec(QString::fromUtf8(sql)); }
    // Product 1 ("Tinta") with 2 gone out of location 2 in January; today is 15 March 2024.
    void tintaComSaida()
    {
        // The clock is fixed so the balance asked for in atualizarEstoques uses the same moment as
        // the form.
        os::Clock::setNow([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, '1', 'Tinta', 'A')");
        exec("INSERT INTO DWQ_SAIDAS (ID_SAIDA, ID_ESTOQUE, DT_SAIDA, TP_SITUACAO) VALUES (1, 2, '2024-01-10', 'A')");
        exec("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 1, 2)");
    }
    // Defined after udtmBresmoltra.h is included.
    static void dtmBresmoltraRefresh();

    // Both members are filled by startScreens and ended by endScreens around each test.
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

#include "data/udtmBresmoltra.h"

// Supplier rows written by SQL become visible to the supplier table after this refresh.
void TestProdutos::dtmBresmoltraRefresh()
{
    dtmBresmoltra->tblFornecedores->refresh();
}

int main(int argc, char *argv[])
{
    // runFormTest runs every slot of TestProdutos with the program's arguments and returns its
    // result.
    return testsupport::runFormTest<TestProdutos>(argc, argv);
}

#include "tst_produtos.moc"
