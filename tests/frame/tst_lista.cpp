/*
 * Tests the list form base TmstLista through TcadMarcas, a small brand list over a test table that
 * testsupport::Brands rebuilds before every test. Each test creates the form with
 * TmstMaster::Criar and drives it through its navigator buttons, keys or activation. It then
 * checks the status panels, the dataset state, the rows left in the database and in the list, and
 * the messages caught by ScriptedDialogs. init and cleanup bracket every test: the users dataset
 * is closed and the brand query reset before it, and the form, its deferred deletions and the
 * query are removed after it, so no test sees another's rows or form. The base form alone, as
 * TLista, is checked only for its captions and panels.
 */
#include "frame/umstLista.h"

#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/Brands.h"
#include "support/Commands.h"
#include "support/FormTest.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <memory>

using testsupport::exec;
using testsupport::scalar;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

// A list form over the brands of a test table, wired as the program's list forms are:
// navigator and grid on the dataset's own data source, dtsDB on the dataset.
class TcadMarcas : public TmstLista {
public:
    // largura is the width of the grid's single column, which centrada varies to see the form
    // widen. The two line edits give the form focusable boxes inside GroupBox1, and teclas checks
    // that a key pressed in edtFiltro leaves focus there.
    TcadMarcas(ds::Query *marcas, bool abreUsuarios, int largura = 40) : tblMarcas(marcas), abreUsuarios(abreUsuarios)
    {
        setObjectName(QStringLiteral("cadMarcas"));
        setWindowTitle(QStringLiteral("Marcas"));
        // The data source is parented to the form, so it goes when the form is deleted; the query
        // it points at belongs to the Brands fixture and outlives the form.
        dtsMarcas = new ds::DataSource(marcas, this);
        dtsDB->setDataSet(marcas);
        navPrincipal->setDataSource(dtsMarcas);
        grdLista->setDataSource(dtsMarcas);
        grdLista->setColumns({ui::GridColumn{QStringLiteral("TX_NOME"), QStringLiteral("Nome"), largura}});
        edtFiltro = new QLineEdit(GroupBox1);
        GroupBox1->layout()->addWidget(edtFiltro);
        edtOutro = new QLineEdit(GroupBox1);
        GroupBox1->layout()->addWidget(edtOutro);
    }

    // The base setup runs first. The users dataset is opened only on request: with it closed,
    // ultimaAlteracao expects panel 2 to keep its placeholder text "USUARIO - DATA HORA".
    void FormCreate() override
    {
        TmstLista::FormCreate();
        if (abreUsuarios)
            dtmSistema->tblUsuarios->open();
        tblMarcas->open();
    }

    // Not owned: the query is the one m_brands hands out and drops in cleanup.
    ds::Query *tblMarcas;
    bool abreUsuarios;
    ds::DataSource *dtsMarcas = nullptr;
    QLineEdit *edtFiltro = nullptr;
    QLineEdit *edtOutro = nullptr;
};

// The base form as it comes, before a descendant makes it its own.
class TLista : public TmstLista {};

} // namespace

class TestLista : public QObject {
    Q_OBJECT

private slots:
    // The brand fixture lives for the whole run; each test only resets its rows through init.
    void initTestCase() { m_brands = std::make_unique<testsupport::Brands>(2000); }

    void cleanupTestCase() { m_brands.reset(); }

    // Three brands, the third one in use by a model.
    void init()
    {
        dtmSistema->tblUsuarios->close();
        // m_marcas points into the fixture and stays valid only until dropQuery in cleanup.
        m_marcas = &m_brands->reset();
    }

    void cleanup()
    {
        // m_form is a QPointer, so it is already null when the form freed itself on closing, as in
        // fechar, and the delete does nothing.
        delete m_form;
        // Deferred deletions are flushed before the query is dropped, so nothing scheduled by the
        // form can still reach the query afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_marcas = nullptr;
        m_brands->dropQuery();
    }

    void looks()
    {
        // The bare base form, owned here rather than by m_form, so cleanup has nothing to delete.
        std::unique_ptr<TLista> form(TmstMaster::Criar<TLista>());
        QCOMPARE(form->windowTitle(), QStringLiteral("Lista"));
        QStringList captions, hints;
        // The navigator reports its buttons in display order, so the captions and tooltips are
        // compared as ordered lists against the same eight words.
        for (Nav::Button b : form->navPrincipal->buttons()) {
            captions << form->navPrincipal->button(b)->text();
            hints << form->navPrincipal->button(b)->toolTip();
        }
        const QStringList expected{"Primeiro", "Último", "Adicionar", "Modificar", "Confirmar", "Cancelar", "Apagar", "Atualizar"};
        QCOMPARE(captions, expected);
        QCOMPARE(hints, expected);
        QCOMPARE(form->btnApagar, form->navPrincipal->button(Nav::Delete));
        // Panels 0 and 1 are capped at 150 and 200 pixels, panel 2 starts with its placeholder
        // text, and no fourth panel exists.
        QCOMPARE(form->panel(0)->maximumWidth(), 150);
        QCOMPARE(form->panel(1)->maximumWidth(), 200);
        QCOMPARE(form->panel(2)->text(), QStringLiteral("USUARIO - DATA HORA"));
        QVERIFY(!form->panel(3));
        QVERIFY(form->grdLista->alternatingRowColors());
        QVERIFY(!form->grdLista->isReadOnly());
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        form->show();
        // Only after show does the size reflect the final layout; a fixed-size form would have
        // equal minimum and maximum sizes.
        QVERIFY(form->minimumSize() != form->maximumSize());  // resizable, unlike a dialog
    }

    // Each row gives the record to stand on and the expected panel 2 text. Row 1 shows a whole
    // user name with date and time, row 2 the date alone, row 3 date and time without a name, and
    // a new row an empty panel.
    void ultimaAlteracao_data()
    {
        QTest::addColumn<bool>("usuarios");  // the users dataset open
        QTest::addColumn<int>("recNo");      // 0: a new row
        QTest::addColumn<QString>("panel");
        QTest::newRow("whole name") << true << 1 << "ADMINISTRADOR DO SISTEMA - 10/01/2026 09:30:00";
        QTest::newRow("no user, date alone") << true << 2 << "11/01/2026";
        QTest::newRow("unknown user") << true << 3 << "12/01/2026 08:00:00";
        QTest::newRow("new row") << true << 0 << "";
        QTest::newRow("users closed") << false << 1 << "USUARIO - DATA HORA";
    }

    void ultimaAlteracao()
    {
        QFETCH(bool, usuarios);
        QFETCH(int, recNo);
        QFETCH(QString, panel);
        ScriptedDialogs dialogs;
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas, usuarios);
        // recNo 0 stands for an insert started with btnNovo instead of a move.
        if (recNo)
            m_marcas->setRecNo(recNo);
        else
            m_form->btnNovo->click();
        QCOMPARE(m_form->panel(2)->text(), panel);
        // The count stays at 3 even in the insert case, since the new row has not been posted.
        QCOMPARE(m_form->panel(0)->text(), QStringLiteral("Registros: 3"));
    }

    void registros()
    {
        db::Transaction transaction(*dtmSistema->IBODatabase);
        db::Statement insert(*dtmSistema->IBODatabase, &transaction);
        insert.prepare(QStringLiteral("INSERT INTO TST_MARCAS (ID_MARCA, TX_NOME) VALUES (:ID, 'M')"));
        // Ids 4 to 1234 add 1231 rows to the three already there, so the list holds 1234 rows,
        // which the panel shows with a dot as the thousands separator.
        for (int id = 4; id <= 1234; ++id) {
            insert.setParam(QStringLiteral("ID"), id);
            insert.execute();
        }
        // Committed before the form is created, so the query the form opens sees every row.
        transaction.commit();
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas, true);
        QCOMPARE(m_form->panel(0)->text(), QStringLiteral("Registros: 1.234"));
    }

    // noBanco is the row count left in the table and naLista the count left in the list. A Yes on
    // row 2 takes both from 3 to 2, a No keeps 3, and a new row is discarded without touching the
    // table. Row 3 in use brings the confirmation, the integrity message and the in-use message,
    // and both counts stay at 3.
    void apagar_data()
    {
        QTest::addColumn<int>("recNo");  // 0: a new row
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("noBanco");
        QTest::addColumn<int>("naLista");
        const QString pergunta = QStringLiteral("Deseja apagar este registro?");
        QTest::newRow("Yes deletes once") << 2 << int(Dlg::Yes) << QStringList{pergunta} << 2 << 2;
        QTest::newRow("No keeps it") << 2 << int(Dlg::No) << QStringList{pergunta} << 3 << 3;
        QTest::newRow("new row is dropped") << 0 << int(Dlg::Yes) << QStringList{pergunta} << 3 << 3;
        QTest::newRow("in use")
            << 3 << int(Dlg::Yes)
            << QStringList{pergunta, QStringLiteral("Houve uma violação de integridade no sistema. Não é possível realizar esta operação."),
                           QStringLiteral("Este registro está sendo utilizado pelo sistema e não pode ser apagado")}
            << 3 << 3;
    }

    // The form deletes exactly once, or says why it did not; a refused delete keeps the row
    // in the database and in the list.
    void apagar()
    {
        QFETCH(int, recNo);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(int, noBanco);
        QFETCH(int, naLista);
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas, true);
        ScriptedDialogs dialogs;
        if (recNo) {
            m_marcas->setRecNo(recNo);
        } else {
            m_form->btnNovo->click();
            (*m_marcas)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("NOVA"));
        }
        // The id is read before deleting so a kept row can be checked to still be the current one.
        const int id = (*m_marcas)[QStringLiteral("ID_MARCA")].asInteger();
        // The answer is scripted before the click because the confirmation is shown during it.
        dialogs.answer(Dlg::Button(answer));
        m_form->btnApagar->click();

        QCOMPARE(dialogs.texts(), texts);
        QCOMPARE(dialogs.calls().first().kind, Dlg::Confirmation);
        QCOMPARE(dialogs.calls().first().buttons, Dlg::Buttons(Dlg::Yes) | Dlg::No);
        // With three messages the last one is the plain in-use notice; otherwise the confirmation
        // is the only call and so also the last.
        QCOMPARE(dialogs.calls().last().kind, texts.size() == 3 ? Dlg::Plain : Dlg::Confirmation);
        QCOMPARE(m_brands->rowsInDatabase(), noBanco);
        QCOMPARE(m_marcas->recordCount(), naLista);
        // Every case, including the discarded insert, returns the dataset to Browse.
        QCOMPARE(m_marcas->state(), ds::DataSetState::Browse);
        QCOMPARE(m_form->panel(0)->text(), QStringLiteral("Registros: %1").arg(naLista));
        // Only a kept existing row is compared; a deleted row or a dropped insert leaves no row
        // with that id to stand on.
        if (recNo && noBanco == 3)
            QCOMPARE((*m_marcas)[QStringLiteral("ID_MARCA")].asInteger(), id);
    }

    void atualizar_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("viaBotao");
        QTest::newRow("activation") << false << false;
        QTest::newRow("activation while editing") << true << false;
        QTest::newRow("Atualizar") << false << true;
        QTest::newRow("Atualizar while editing") << true << true;
    }

    // What others committed shows on activation and on "Atualizar". Activation leaves a row
    // being edited alone, neither posted nor re-read; "Atualizar" then reads the list again,
    // which settles the row first, as leaving it in the grid does.
    void atualizar()
    {
        QFETCH(bool, editing);
        QFETCH(bool, viaBotao);
        ScriptedDialogs dialogs;
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas, true);
        m_marcas->setRecNo(2);
        if (editing) {
            m_marcas->edit();
            (*m_marcas)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("EDITADA"));
        }
        // Both statements run outside the form's query, as another workstation's changes would,
        // adding row 4 and renaming row 2 to BETA2.
        exec(QStringLiteral("INSERT INTO TST_MARCAS VALUES (4, 'OUTRA', 7, '01/13/2026')"));
        exec(QStringLiteral("UPDATE TST_MARCAS SET TX_NOME = 'BETA2' WHERE ID_MARCA = 2"));
        if (viaBotao)
            m_form->btnAtualizar->click();
        else
            m_form->FormActivate();

        // Worked cases: activation without editing gives Browse, BETA2 and 4 rows. Activation
        // while editing gives Edit, EDITADA and 3 rows. The button without editing gives Browse,
        // BETA2 and 4 rows, and the button while editing gives the conflict message, BETA2 and 3
        // rows.
        const bool untouched = editing && !viaBotao;
        // Settling the row meets the name another workstation gave it meanwhile: nothing is
        // written over it, the user is told, and the row shows it.
        const bool told = editing && viaBotao;
        QCOMPARE(dialogs.texts(), told ? QStringList{QStringLiteral("Este registro foi alterado em outra estação de trabalho depois de ser "
                                                                    "lido nesta: nada foi gravado. Os dados atuais estão na tela; faça a "
                                                                    "alteração novamente, se ainda for preciso.")}
                                       : QStringList{});
        QCOMPARE(m_marcas->state(), untouched ? ds::DataSetState::Edit : ds::DataSetState::Browse);
        QCOMPARE(m_marcas->recNo(), 2);
        QCOMPARE((*m_marcas)[QStringLiteral("TX_NOME")].asString(), untouched ? QStringLiteral("EDITADA") : QStringLiteral("BETA2"));
        QCOMPARE(m_marcas->recordCount(), untouched || told ? 3 : 4);
        // In all four cases the table keeps the other workstation's name; the local edit never
        // reaches it.
        QCOMPARE(scalar(QStringLiteral("SELECT TX_NOME FROM TST_MARCAS WHERE ID_MARCA = 2")).toString(), QStringLiteral("BETA2"));
    }

    void fechar_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("while inserting") << true;
        QTest::newRow("while editing") << false;
    }

    // Closing is refused while a row is being typed, new or changed, with the list form's
    // own message.
    void fechar()
    {
        QFETCH(bool, inserting);
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas, true);
        // A second QPointer observes the form's own deletion after a successful close.
        QPointer<TcadMarcas> form = m_form;
        ScriptedDialogs dialogs;
        form->show();
        if (inserting)
            form->btnNovo->click();
        else
            form->btnModificar->click();
        // close returns false when refused, and the form stays shown with the row still unposted.
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Existem alterações pendendes, clique em CONFIRMAR ou CANCELAR")});
        QCOMPARE(dialogs.calls().first().kind, Dlg::Plain);
        QCOMPARE(m_marcas->state(), inserting ? ds::DataSetState::Insert : ds::DataSetState::Edit);

        // Cancelling returns the dataset to Browse, after which the close is accepted and the
        // form's deletion arrives as a deferred event, which the flush delivers.
        form->btnCancelar->click();
        QVERIFY(form->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        // Neither the cancelled insert nor the cancelled edit wrote anything, so the table still
        // holds its three rows.
        QCOMPARE(m_brands->rowsInDatabase(), 3);
    }

    void centrada_data()
    {
        QTest::addColumn<int>("caracteres");  // the width of the list's one column
        QTest::addColumn<bool>("alargada");   // wider than it was made for its columns
        QTest::newRow("coluna estreita") << 20 << false;
        QTest::newRow("coluna larga") << 120 << true;
    }

    // A list opens with its frame in the middle of the screen's free area, at the width its
    // columns took.
    void centrada()
    {
        QFETCH(int, caracteres);
        QFETCH(bool, alargada);
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas, true, caracteres);
        // The width the form was built with, before showing can widen it for a wide column.
        const int feita = m_form->width();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        QCOMPARE(m_form->width() > feita, alargada);
        const QRect livre = m_form->screen()->availableGeometry();
        // The check depends on a known free screen area of 1280 by 1024, so the centring is
        // measured against fixed numbers.
        QCOMPARE(livre, QRect(0, 0, 1280, 1024));
        // offCentre returns an empty string when the frame is centred, otherwise a description
        // that becomes the failure message.
        const QString centro = testsupport::offCentre(*m_form);
        QVERIFY2(centro.isEmpty(), qPrintable(centro));
    }

    void teclas_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    // The list form leaves every key to its controls: Enter moves nowhere, Escape closes nothing.
    void teclas()
    {
        QFETCH(int, key);
        ScriptedDialogs dialogs;
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas, true);
        m_form->show();
        m_form->edtFiltro->setFocus();
        // The key goes to the box that holds focus, so the form would only see it if the box
        // passes it on.
        QTest::keyClick(m_form->edtFiltro, Qt::Key(key));
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->focusWidget(), m_form->edtFiltro);
    }

private:
    std::unique_ptr<testsupport::Brands> m_brands;
    ds::Query *m_marcas = nullptr;
    QPointer<TcadMarcas> m_form;
};

int main(int argc, char **argv)
{
    // runFormTest runs the TestLista slots with the setup form tests need.
    return testsupport::runFormTest<TestLista>(argc, argv);
}

#include "tst_lista.moc"
