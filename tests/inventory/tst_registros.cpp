// The short lists the inventory chooses from (makers, locations, groups, reasons, classes) and
// the configuration form, opened from the main window's commands.
#include "frame/Comandos.h"
#include "frame/ufrmPlimo.h"
#include "inventory/Comandos.h"
#include "inventory/ucadClasses.h"
#include "inventory/ucadConfiguracao.h"
#include "inventory/ucadEstoques.h"
#include "inventory/ucadFabricantes.h"
#include "inventory/ucadGrupos.h"
#include "inventory/ucadHistorico.h"
#include "support/Commands.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Larguras.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"
#include "ui/DbComboBox.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using testsupport::entrar;
using testsupport::escolher;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

// Builds the form through TmstMaster::Criar, shows it and gives it to a unique_ptr, so the form is
// deleted when the test's variable is reset or leaves scope. Cases that need to see a form delete
// itself use a QPointer instead.
template <typename Form>
std::unique_ptr<Form> criar()
{
    std::unique_ptr<Form> form(TmstMaster::Criar<Form>());
    form->show();
    return form;
}

// Collects the horizontal header text of every model column, left to right, so the grid's visible
// titles can be compared with an expected list in one QCOMPARE, order included.
QStringList titulos(const ui::DbGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Returns the cell's display text as the grid's model formats it, so checks see "2,50%" or a cost
// centre's title rather than the stored value or key.
QString celula(const ui::DbGrid *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

// Each private slot is a Qt Test case. Qt Test calls init before every test function and cleanup
// after it, so all cases work on the two members that the support code prepares.
class TestRegistros : public QObject {
    Q_OBJECT

private slots:
    // Hands both members to the support code before each test function; later cases use
    // m_inventory for SQL and m_dialogs for queued answers and recorded messages.
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
    }

    // Hands the same members back to the support code after each test function.
    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Each register command of the main window opens its form modally, owned by the window,
    // kept in the form's variable while it is open; the commands of forms not built stay off.
    void comandosDoMenu()
    {
        // Runs before TfrmPlimo is constructed, so the window is built with the inventory's
        // commands already registered.
        inventory::RegistrarComandos();
        TfrmPlimo janela;
        janela.mnuCadConfiguracao->setVisible(true);  // as the rights of a manager show it
        // Each action is checked on its own, with its object name as the failure text, so a
        // failure names the command that is off.
        for (QAction *comando : {janela.mnuCadFabricantes, janela.mnuCadEstoques, janela.mnuCadClasses,
                                 janela.mnuCadHistorico, janela.mnuCadConfiguracao})
            QVERIFY2(comando->isEnabled(), qPrintable(comando->objectName()));
        // Inventory movements are reachable from both the menu and the button, and both must be
        // on.
        QVERIFY(janela.mnuMovInventarios->isEnabled());
        QVERIFY(janela.btnMovInventarios->isEnabled());

        // Each call passes the window, the action, the form's variable and the expected title.
        // Titles are compared as written, accents included.
        testsupport::opensForm(&janela, janela.mnuCadFabricantes, cadFabricantes, QStringLiteral("Fabricantes"));
        testsupport::opensForm(&janela, janela.mnuCadEstoques, cadEstoques, QStringLiteral("Estoques"));
        testsupport::opensForm(&janela, janela.mnuCadClasses, cadClasses, QStringLiteral("Classes"));
        testsupport::opensForm(&janela, janela.mnuCadHistorico, cadHistorico, QStringLiteral("Histórico"));
        testsupport::opensForm(&janela, janela.mnuCadConfiguracao, cadConfiguracao, QStringLiteral("Configuração do Darvo"));
        // m_dialogs records every message, so any dialog raised while the five forms opened and
        // closed fails here.
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A row added in a list gets its ID from the counter, the defaults of its table and who
    // saved it; the grid shows the columns of the form, all of them without scrolling sideways.
    void listas_data()
    {
        // Each newRow below runs listas once with these values, fetched by the same names.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("colunas");
        QTest::addColumn<QString>("situacao");  // shown in the new row, empty: no such column
        // Only the fabricantes and historico rows expect "Ativo" in a new row; the empty string
        // for estoques and grupos skips that check.
        QTest::newRow("fabricantes") << "Fabricantes" << "DWQ_FABRICANTES" << "ID_FABRICANTE" << "TX_NOME"
                                     << QStringList{"Nome", "Código", "Comissão(%)", "Situação"} << "Ativo";
        QTest::newRow("estoques") << "Estoques" << "DWQ_ESTOQUES" << "ID_ESTOQUE" << "TX_DESCRICAO"
                                  << QStringList{"Descrição", "Centro de Custo"} << "";
        QTest::newRow("grupos") << "Grupos" << "DWQ_GRUPOS" << "ID_GRUPO" << "TX_DESCRICAO"
                                << QStringList{"Código", "Descrição", "Classe", "Site"} << "";
        QTest::newRow("historico") << "Historico" << "DWQ_HISTORICO" << "ID_HISTORICO" << "TX_DESCRICAO"
                                   << QStringList{"Descrição", "Situação"} << "Ativo";
    }

    void listas()
    {
        QFETCH(QString, form);
        QFETCH(QString, tabela);
        QFETCH(QString, chave);
        QFETCH(QString, texto);
        QFETCH(QStringList, colunas);
        QFETCH(QString, situacao);
        // Sets this table's counter in SIS_CODIGOS to 41, inserting the counter row if the table
        // has none. The next ID handed out is therefore expected to be 42, as checked below.
        m_inventory->exec(QStringLiteral("UPDATE OR INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, 41) MATCHING (TX_TABELA)"),
                          {{"T", tabela}});
        // Any form name other than the first three opens TcadHistorico.
        std::unique_ptr<TmstLista> lista;
        if (form == QLatin1String("Fabricantes"))
            lista = criar<TcadFabricantes>();
        else if (form == QLatin1String("Estoques"))
            lista = criar<TcadEstoques>();
        else if (form == QLatin1String("Grupos"))
            lista = criar<TcadGrupos>();
        else
            lista = criar<TcadHistorico>();
        // The titles must match in order, not only as a set.
        QCOMPARE(titulos(lista->grdLista), colunas);
        testsupport::colunasCabem(lista.get(), lista->grdLista);

        // Insert starts a new record. The grid row is recNo() - 1 because the grid's rows start at
        // zero and the dataset's record number does not.
        QVERIFY(lista->navPrincipal->click(Nav::Insert));
        ds::Dataset &linhas = *lista->navPrincipal->dataSource()->dataSet();
        if (!situacao.isEmpty())
            QCOMPARE(celula(lista->grdLista, linhas.recNo() - 1, colunas.indexOf(QStringLiteral("Situação"))), situacao);
        // Only the text field is set by the test. The ID and the user must be filled in by the
        // code under test.
        linhas[texto].setValue(QStringLiteral("Novo"));
        QVERIFY(lista->navPrincipal->click(Nav::Post));
        // Counter 41 plus one gives 42. The row is found by its text 'Novo', so no other row may
        // carry it.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'Novo'").arg(chave, tabela, texto)).toInt(), 42);
        // ID_USUARIO must equal Inventory::userId even though the test never sets it.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_USUARIO FROM %1 WHERE %2 = 42").arg(tabela, chave)).toInt(),
                 Inventory::userId);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // The maker's commission is a percentage; choosing a cost centre for a location shows its
    // title at once; the "Site" box of a group writes "S" and "N".
    void colunas()
    {
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_FABRICANTES (ID_FABRICANTE, TX_NOME, PR_REPRESENTANTE) VALUES (1, 'ACME', 2.5)"));
        m_inventory->exec(QStringLiteral("INSERT INTO BRM_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, TP_SITUACAO) VALUES (7, 'Loja', 'A')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Depósito')"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'Roupas')"));
        // TP_SITE 'N' is the stored value behind the unchecked box read below.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO, TP_SITE) VALUES (1, 1, 'Camisas', 'N')"));

        auto fabricantes = criar<TcadFabricantes>();
        // Column 2 is Comissão(%). The stored 2.5 shows with a decimal comma, two places and a
        // percent sign.
        QCOMPARE(celula(fabricantes->grdLista, 0, 2), QStringLiteral("2,50%"));
        // Each form is destroyed before the next one is built.
        fabricantes.reset();

        auto estoques = criar<TcadEstoques>();
        // The location has no cost centre yet, so the title column shows empty.
        QCOMPARE(celula(estoques->grdLista, 0, 1), QString());
        QAbstractItemModel *modelo = estoques->grdLista->model();
        // Setting key 7 through KeyRole stores the ID. The display text then reads 'Loja' from
        // BRM_CENTROSCUSTO before any Post.
        QVERIFY(modelo->setData(modelo->index(0, 1), 7, ui::DatasetModel::KeyRole));
        QCOMPARE(celula(estoques->grdLista, 0, 1), QStringLiteral("Loja"));
        QVERIFY(estoques->navPrincipal->click(Nav::Post));
        // The key is saved, not the title shown in the grid.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_CENTROCUSTO FROM DWQ_ESTOQUES WHERE ID_ESTOQUE = 1")).toInt(), 7);
        estoques.reset();

        auto grupos = criar<TcadGrupos>();
        // Column 2 shows class 1's description, not its ID.
        QCOMPARE(celula(grupos->grdLista, 0, 2), QStringLiteral("Roupas"));
        modelo = grupos->grdLista->model();
        // Column 3 is the Site check box.
        const QModelIndex site = modelo->index(0, 3);
        QCOMPARE(site.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Checked saves 'S' and Unchecked saves 'N', each after its own Post.
        QVERIFY(modelo->setData(site, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(grupos->navPrincipal->click(Nav::Post));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TP_SITE FROM DWQ_GRUPOS WHERE ID_GRUPO = 1")).toString(), QStringLiteral("S"));
        QVERIFY(modelo->setData(site, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(grupos->navPrincipal->click(Nav::Post));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TP_SITE FROM DWQ_GRUPOS WHERE ID_GRUPO = 1")).toString(), QStringLiteral("N"));
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A maker that a product names cannot go: the database refuses, both messages show and
    // the row stays.
    void apagarEmUso()
    {
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_FABRICANTES (ID_FABRICANTE, TX_NOME) VALUES (1, 'ACME')"));
        // Product 1 names maker 1, so the database refuses to delete the maker.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, ID_FABRICANTE) VALUES (1, 'Martelo', 1)"));
        auto lista = criar<TcadFabricantes>();
        // Yes is queued before the click so the confirmation question gets an answer and the
        // delete reaches the database.
        m_dialogs->answer(Dlg::Yes);
        // click returns false when the delete is refused.
        QVERIFY(!lista->navPrincipal->click(Nav::Delete));
        // The texts come in order: the question, the integrity message and the in-use message.
        QCOMPARE(m_dialogs->texts(),
                 (QStringList{QStringLiteral("Deseja apagar este registro?"),
                              QStringLiteral("Houve uma violação de integridade no sistema. Não é possível realizar esta operação."),
                              QStringLiteral("Este registro está sendo utilizado pelo sistema e não pode ser apagado")}));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_FABRICANTES")).toInt(), 1);
    }

    // The classes form is read-only until Adicionar; a group added to a new class saves the
    // class first and belongs to it; Cancelar closes the fields again; a group is deleted only
    // after its own question.
    void classes()
    {
        auto form = criar<TcadClasses>();
        // The tab text keeps the '&' that marks its shortcut letter.
        QCOMPARE(form->pcClientes->tabText(0), QStringLiteral("&Grupos"));
        testsupport::caixasMostramValores(form.get());
        QVERIFY(!form->GroupBox1->isEnabled());
        QVERIFY(!form->TabSheet1->isEnabled());
        // 40 is the column size the edit must not exceed.
        QCOMPARE(form->edtDescricao->maxLength(), 40);  // never more than the column holds

        // Insert on the main navigator is what enables the group box and the tab.
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        QVERIFY(form->GroupBox1->isEnabled());
        QVERIFY(form->TabSheet1->isEnabled());
        QTest::keyClicks(form->edtDescricao, QStringLiteral("Ferramentas"));
        // "Sim" in edtSite is saved as 'S', as read back below.
        escolher(form->edtSite, QStringLiteral("Sim"));
        // Inserting a group while the class is new saves the class first. That is why the class
        // can be read from the database here, before any Post on the main navigator.
        QVERIFY(form->navProdutos->click(Nav::Insert));
        const int classe = m_inventory->scalar(QStringLiteral("SELECT ID_CLASSE FROM DWQ_CLASSES WHERE TX_DESCRICAO = 'Ferramentas'")).toInt();
        QVERIFY(classe > 0);
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TP_SITE FROM DWQ_CLASSES")).toString(), QStringLiteral("S"));
        (*dtmDarvo->tblClassesGrupos)[QStringLiteral("TX_DESCRICAO")].setValue(QStringLiteral("Chaves"));
        QVERIFY(form->navProdutos->click(Nav::Post));
        // The group carries the ID of the class saved a moment ago.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_CLASSE FROM DWQ_GRUPOS WHERE TX_DESCRICAO = 'Chaves'")).toInt(), classe);

        // Yes is queued ahead of Cancel so any question the cancel raises is answered without
        // blocking the test.
        m_dialogs->answer(Dlg::Yes);
        QVERIFY(form->navPrincipal->click(Nav::Cancel));
        QVERIFY(!form->GroupBox1->isEnabled());
        QVERIFY(!form->TabSheet1->isEnabled());

        // Edit reopens the class so its group navigator can act.
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        // Cancel answers the group's own delete question, so nothing is deleted and the count
        // stays 1.
        m_dialogs->answer(Dlg::Cancel);
        QVERIFY(!form->navProdutos->click(Nav::Delete));
        // The group question says "esse", unlike the list forms' "este".
        QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Deseja apagar esse registro?"));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_GRUPOS")).toInt(), 1);
        // Posting the class closes its fields, as Cancelar did.
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QVERIFY(!form->GroupBox1->isEnabled());
    }

    // A class the database refuses to save keeps its fields open, so that it can be put right.
    void classeRecusada()
    {
        // The unique index exists only for this case, so a second 'Ferramentas' is refused.
        m_inventory->exec(QStringLiteral("CREATE UNIQUE INDEX UK_TST_CLASSES ON DWQ_CLASSES (TX_DESCRICAO)"));
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'Ferramentas')"));
        auto form = criar<TcadClasses>();
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        QTest::keyClicks(form->edtDescricao, QStringLiteral("Ferramentas"));
        // Post returns false, and the duplicate message is the only dialog.
        QVERIFY(!form->navPrincipal->click(Nav::Post));
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar")});
        QVERIFY(dtmDarvo->tblClasses->editing());
        QVERIFY(form->GroupBox1->isEnabled());
        QVERIFY(form->TabSheet1->isEnabled());
        // Yes is queued for the Cancel that leaves the refused insert, so the next case starts
        // clean.
        m_dialogs->answer(Dlg::Yes);
        QVERIFY(form->navPrincipal->click(Nav::Cancel));
    }

    // The default price table offers the named tables only, names typed a moment ago
    // included; the choices write their letters; Cancelar and Escape leave the row as it was.
    void configuracao()
    {
        // Clears the table so the row inserted next is the only configuration row.
        m_inventory->exec(QStringLiteral("DELETE FROM DWQ_CONFIGURACAO"));
        // TP_TABELA 'A' selects table A, 'Varejo'. Rounding starts at '0', and table C has no
        // name.
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, TX_TABELA_A, TX_TABELA_B, TP_TABELA, "
                                         "TP_ARREDONDAMENTO) VALUES (1, 'Varejo', 'Atacado', 'A', '0')"));
        // The data module's table is closed so that, when it opens again, it holds the row just
        // inserted.
        dtmDarvo->tblConfiguracao->close();
        auto form = criar<TcadConfiguracao>();
        // QTRY_VERIFY runs the event loop until the table is in edit mode, which may only happen
        // after events posted by show.
        QTRY_VERIFY(dtmDarvo->tblConfiguracao->editing());
        testsupport::caixasMostramValores(form.get());
        // Each item is "name\tletter". Only named tables are offered, so C is absent for now.
        QCOMPARE(form->edtTabela->mappedItems(), (QStringList{"Varejo\tA", "Atacado\tB"}));
        QCOMPARE(form->edtTabela->currentText(), QStringLiteral("Varejo"));

        auto *tabelaC = form->findChild<ui::DbEdit *>(QStringLiteral("edtTabelaC"));
        QVERIFY(tabelaC);
        tabelaC->setFocus();
        QTest::keyClicks(tabelaC, QStringLiteral("Oferta"));
        form->edtTabela->setFocus();
        // The typed name appears in the list only after focus leaves edtTabelaC; QTRY polls until
        // the list updates.
        QTRY_COMPARE(form->edtTabela->mappedItems(), (QStringList{"Varejo\tA", "Atacado\tB", "Oferta\tC"}));
        escolher(form->edtTabela, QStringLiteral("Oferta"));
        escolher(form->edtArrredontamento, QStringLiteral("0,10"));
        form->btnConfirmar->click();
        // The concatenation reads "C2Oferta": table C was chosen, the "0,10" rounding is stored as
        // '2', and the new name was saved.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TP_TABELA || TP_ARREDONDAMENTO || TX_TABELA_C FROM DWQ_CONFIGURACAO")).toString(),
                 QStringLiteral("C2Oferta"));
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT ID_USUARIO FROM DWQ_CONFIGURACAO")).toInt(), Inventory::userId);
        // release gives up ownership without deleting. The deferred deletions run on the next
        // line, and the pointer is never deleted by the test.
        form.release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Two passes, each on a new form: first the Cancelar button, then the Escape key.
        for (bool escape : {false, true}) {
            // A QPointer lets the test see the form delete itself; it reads null once the form is
            // gone.
            QPointer<TcadConfiguracao> outro = TmstMaster::Criar<TcadConfiguracao>();
            outro->show();
            QTRY_VERIFY(dtmDarvo->tblConfiguracao->editing());
            // "10,00" would change the stored rounding. After the cancel, the table must still
            // hold the '2' saved above.
            escolher(outro->edtArrredontamento, QStringLiteral("10,00"));
            if (escape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                outro->btnCancelar->click();
            QVERIFY2(!dtmDarvo->tblConfiguracao->editing(), escape ? "Escape" : "Cancelar");
            QCOMPARE((*dtmDarvo->tblConfiguracao)[QStringLiteral("TP_ARREDONDAMENTO")].asString(), QStringLiteral("2"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Proves that cancelling scheduled the form's own deletion.
            QVERIFY(!outro);
        }
        // The database also keeps '2', so neither pass wrote anything.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TP_ARREDONDAMENTO FROM DWQ_CONFIGURACAO")).toString(), QStringLiteral("2"));
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // Without a configuration row, confirming the form makes one with the data module's ID and
    // defaults.
    void configuracaoNova()
    {
        m_inventory->exec(QStringLiteral("DELETE FROM DWQ_CONFIGURACAO"));
        dtmDarvo->tblConfiguracao->close();
        QPointer<TcadConfiguracao> form = TmstMaster::Criar<TcadConfiguracao>();
        form->show();
        QTRY_VERIFY(dtmDarvo->tblConfiguracao->editing());
        // With no row, no table has a name, so nothing is offered.
        QVERIFY(form->edtTabela->mappedItems().isEmpty());
        form->btnConfirmar->click();
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_CONFIGURACAO")).toInt(), 1);
        // Confirming creates exactly one row, and TP_APLICACAO holds 'C' without the test setting
        // it.
        QCOMPARE(m_inventory->scalar(QStringLiteral("SELECT TP_APLICACAO FROM DWQ_CONFIGURACAO")).toString(), QStringLiteral("C"));
        // Deletes the confirmed form before cleanup runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    // The inventory database behind exec and scalar.
    std::unique_ptr<Inventory> m_inventory;
    // Answers are queued with answer(); every shown dialog is recorded in calls() and texts().
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

int main(int argc, char *argv[])
{
    // Hands the command-line arguments and the test class to the support runner.
    return testsupport::runFormTest<TestRegistros>(argc, argv);
}

#include "tst_registros.moc"
