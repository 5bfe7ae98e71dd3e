/*
 * Tests the record-form base TmstCadastro through a small descendant over a three-row brands
 * table, with every dialog answered by a script instead of a user. init gives each test a freshly
 * reset table and a new form on record 2, and cleanup deletes both in that order. The tests press
 * navigator buttons, activate, close, type keys and switch pages. They then check UltimaAcao, the
 * dataset's state and record number, the dialog texts and buttons, the status panels and the rows
 * actually stored in the database.
 */
#include "frame/umstCadastro.h"

#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "db/Statement.h"
#include "support/Brands.h"
#include "support/FormTest.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/IncrementalSearch.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using testsupport::exec;
using testsupport::scalar;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

// The text expected whenever an action is refused because the current record is being edited or
// inserted; guard, apagar, atualizar and fechar compare dialog texts against it.
const QString pendentes = QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.");

// A record form over the brands of a test table, as the program's record forms are made:
// a field box in GroupBox1, the search page over the name, a handler that adds its step
// after the inherited one.
class TcadMarcas : public TmstCadastro {
public:
    // One data source, dtsDB, feeds the navigator, the search box, the grid and the name box, so
    // they all follow the same current record. edtCodigo is bound to nothing; it is created after
    // edtNome so that it is the next widget in the focus chain, which confirmar and teclas expect.
    explicit TcadMarcas(ds::Query *marcas) : tblMarcas(marcas)
    {
        setObjectName(QStringLiteral("cadMarcas"));
        setWindowTitle(QStringLiteral("Marcas"));
        edtNome = new ui::DbEdit(GroupBox1);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        edtCodigo = new QLineEdit(GroupBox1);
        auto *campos = new QVBoxLayout(GroupBox1);
        campos->addWidget(edtNome);
        campos->addWidget(edtCodigo);
        dtsDB->setDataSet(tblMarcas);
        navPrincipal->setDataSource(dtsDB);
        edtProcurar->setDataSource(dtsDB);
        grdProcurar->setDataSource(dtsDB);
        edtNome->setDataSource(dtsDB);
        edtNome->setDataField(QStringLiteral("TX_NOME"));
    }

    // The inherited step runs first, then both tables open. The users table was closed in
    // initTestCase after user 8 was added, so opening it here reads that row.
    void FormCreate() override
    {
        TmstCadastro::FormCreate();
        dtmSistema->tblUsuarios->open();
        tblMarcas->open();
    }

    // "novo" is appended only after the inherited handler returns. guard expects passos to stay
    // empty when an insert is refused, so a refusal must keep control from reaching the append.
    void btnNovoClick() override
    {
        TmstCadastro::btnNovoClick();
        passos << QStringLiteral("novo");
    }

    ds::Query *tblMarcas;
    ui::DbEdit *edtNome = nullptr;
    QLineEdit *edtCodigo = nullptr;
    // Steps the descendant's handlers finished; each test starts with an empty list because init
    // builds a new form.
    QStringList passos;
};

} // namespace

class TestCadastro : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The brands fixture lives for the whole run; init resets it before every test.
        m_brands = std::make_unique<testsupport::Brands>(100);
        // User 8, ANA, is the name the stamp shows after a post in ultimaAlteracaoAposGravar.
        exec(QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_NOME, TX_USUARIO) VALUES (8, 'ANA', 'ANA')"));
        // Closed so the next open, in FormCreate, reads the row just inserted.
        dtmSistema->tblUsuarios->close();
        // Posts made by the form are stamped with this user.
        dtmSistema->IdUsuario = 8;
    }

    void cleanupTestCase() { m_brands.reset(); }

    // Three brands, the third one in use by a model; the second one current.
    void init()
    {
        // With no identification rows left, panel 4 stays empty unless identificacao inserts one.
        exec(QStringLiteral("DELETE FROM ZDW_IDENTIFICACOES"));
        m_marcas = &m_brands->reset();
        // Criar builds the form and runs FormCreate, which opens the query.
        m_form = TmstMaster::Criar<TcadMarcas>(m_marcas);
        // Record 2 is BETA, the value cancelar and fecharCancela expect back after a cancel.
        m_marcas->setRecNo(2);
    }

    void cleanup()
    {
        // m_form is a QPointer, so it becomes null once the form is gone.
        delete m_form;
        // Flushes objects scheduled with deleteLater so nothing outlives the query dropped below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_marcas = nullptr;
        // Dropped only after the form is deleted, because the form's data source points at this
        // query.
        m_brands->dropQuery();
    }

    void looks()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Marcas"));
        QStringList captions, hints;
        // The buttons come in navigator order, so the order of expected is checked as well as the
        // texts.
        for (Nav::Button b : m_form->navPrincipal->buttons()) {
            captions << m_form->navPrincipal->button(b)->text();
            hints << m_form->navPrincipal->button(b)->toolTip();
        }
        const QStringList expected{"Primeiro", "Anterior", "Próximo", "Último", "Adicionar",
                                   "Modificar", "Confirmar", "Cancelar", "Apagar", "Atualizar"};
        QCOMPARE(captions, expected);
        QCOMPARE(hints, expected);
        // The form's named buttons are the navigator's own, so clicking btnProximo and similar
        // goes through the navigator's handlers.
        QCOMPARE(m_form->btnProximo, m_form->navPrincipal->button(Nav::Next));
        QCOMPARE(m_form->pcClientes->tabText(0), QStringLiteral("&Cadastro"));
        QCOMPARE(m_form->pcClientes->tabText(1), QStringLiteral("&Procurar"));
        QCOMPARE(m_form->grdProcurar->datasetModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QVERIFY(m_form->grdProcurar->isReadOnly());
        // Index 4 is the last status panel; panel 5 does not exist.
        QVERIFY(m_form->panel(4) && !m_form->panel(5));
        QCOMPARE(m_form->panel(0)->maximumWidth(), 200);
        // Creating the form records its object name as the current form.
        QCOMPARE(dtmSistema->FormularioAtual, QStringLiteral("cadMarcas"));
        // Empty until a navigator action succeeds.
        QCOMPARE(m_form->UltimaAcao, QString());
    }

    void guard_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("pending");  // "edit", "insert" or none
        QTest::addColumn<QString>("acao");     // UltimaAcao afterwards; empty: refused
        QTest::addColumn<int>("recNo");        // after the action; 0: inserting
        // Starting on record 2 of 3, First and Prior both land on 1, and Next and Last both land
        // on 3.
        QTest::newRow("Primeiro") << int(Nav::First) << "" << "PrimeiroRegistro" << 1;
        QTest::newRow("Anterior") << int(Nav::Prior) << "" << "RegistroAnterior" << 1;
        QTest::newRow("Próximo") << int(Nav::Next) << "" << "ProximoRegistro" << 3;
        QTest::newRow("Último") << int(Nav::Last) << "" << "UltimoRegistro" << 3;
        QTest::newRow("Adicionar") << int(Nav::Insert) << "" << "AdicionarRegistro" << 0;
        QTest::newRow("Modificar") << int(Nav::Edit) << "" << "ModificarRegistro" << 2;
        // Each button is pressed again with pending changes. Only Modificar records an action.
        // stays is 2 while editing (the record does not move) and 0 while inserting (the dataset
        // stays in Insert).
        for (const QString &pending : {QStringLiteral("edit"), QStringLiteral("insert")}) {
            const QByteArray while_ = (pending == QLatin1String("edit") ? " while editing" : " while inserting");
            const int stays = pending == QLatin1String("edit") ? 2 : 0;
            // The row name is the button's name plus the suffix, such as "Próximo while editing";
            // a pointer is returned so that the row can be streamed into.
            const auto row = [&](const char *button) { return &QTest::newRow((button + while_).constData()); };
            *row("Primeiro") << int(Nav::First) << pending << "" << stays;
            *row("Anterior") << int(Nav::Prior) << pending << "" << stays;
            *row("Próximo") << int(Nav::Next) << pending << "" << stays;
            *row("Último") << int(Nav::Last) << pending << "" << stays;
            *row("Adicionar") << int(Nav::Insert) << pending << "" << stays;
            *row("Modificar") << int(Nav::Edit) << pending << "ModificarRegistro" << stays;
        }
    }

    // Leaving or replacing a record with pending changes, edited or new, is refused with the
    // message; the record stays as it was, and so does UltimaAcao. "Modificar" is never
    // refused.
    void guard()
    {
        QFETCH(int, button);
        QFETCH(QString, pending);
        QFETCH(QString, acao);
        QFETCH(int, recNo);
        ScriptedDialogs dialogs;
        // A sentinel: a refused action must leave it untouched, while an accepted one replaces it.
        m_form->UltimaAcao = QStringLiteral("antes");
        const QString typed = pending == QLatin1String("edit") ? QStringLiteral("EDITADA") : QStringLiteral("NOVA");
        if (pending == QLatin1String("edit"))
            m_marcas->edit();
        else if (pending == QLatin1String("insert"))
            m_marcas->append();
        // The typed value must still be in the field afterwards, which proves a refusal neither
        // cancels nor posts.
        if (!pending.isEmpty())
            (*m_marcas)[QStringLiteral("TX_NOME")].setAsString(typed);
        const auto b = Nav::Button(button);
        QAbstractButton *botao = m_form->navPrincipal->button(b);
        // A disabled button ignores click(), so the navigator's own click is called instead; its
        // return value tells whether the action ran.
        if (botao->isEnabled())
            botao->click();
        else  // greyed ("Modificar" while editing, "Último" on a new row): its handler still runs from the navigator
            QCOMPARE(m_form->navPrincipal->click(b), !acao.isEmpty());

        const bool refused = acao.isEmpty();
        QCOMPARE(m_form->UltimaAcao, refused ? QStringLiteral("antes") : acao);
        QCOMPARE(dialogs.texts(), refused ? QStringList{pendentes} : QStringList{});
        if (refused) {
            // The refusal is shown as a confirmation with only an OK button.
            QCOMPARE(dialogs.calls().first().kind, Dlg::Confirmation);
            QCOMPARE(dialogs.calls().first().buttons, Dlg::Buttons(Dlg::Ok));
        }
        // recNo 0 means an insert is in progress, either started by Adicionar or pending from the
        // start.
        if (recNo == 0) {
            QCOMPARE(m_marcas->state(), ds::DataSetState::Insert);
            // A refusal of the inherited handler stops the descendant's steps as well.
            QCOMPARE(m_form->passos, pending.isEmpty() ? QStringList{QStringLiteral("novo")} : QStringList{});
        } else {
            QCOMPARE(m_marcas->recNo(), recNo);
            // Modificar from browsing enters Edit; a pending edit or insert keeps the state it
            // already had.
            QCOMPARE(m_marcas->state(), !pending.isEmpty() || b == Nav::Edit ? ds::DataSetState::Edit : ds::DataSetState::Browse);
            QCOMPARE(m_form->passos, QStringList{});
        }
        if (!pending.isEmpty())
            QCOMPARE((*m_marcas)[QStringLiteral("TX_NOME")].asString(), typed);
        // Three rows as seeded, so no refused action posted the typed name.
        QCOMPARE(m_brands->rowsInDatabase(), 3);  // nothing posted
    }

    // "Confirmar" takes what is being typed in the box and posts it.
    void confirmar()
    {
        ScriptedDialogs dialogs;
        m_form->show();
        // Edit mode is entered through the button before typing, so the box accepts the keys.
        m_form->btnModificar->click();
        m_form->edtNome->setFocus();
        // Selecting all makes the typed text replace BETA rather than append to it.
        m_form->edtNome->selectAll();
        QTest::keyClicks(m_form->edtNome, QStringLiteral("DELTA"));
        // The typed text is posted straight from the box, as the database check below shows.
        m_form->btnConfirmar->click();
        QCOMPARE(m_marcas->state(), ds::DataSetState::Browse);
        QCOMPARE(scalar(QStringLiteral("SELECT TX_NOME FROM TST_MARCAS WHERE ID_MARCA = 2")).toString(), QStringLiteral("DELTA"));
        // After confirming, focus moves on to the next widget, edtCodigo.
        QCOMPARE(m_form->focusWidget(), m_form->edtCodigo);
        QCOMPARE(dialogs.texts(), QStringList{});
    }

    void cancelar_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("Yes") << int(Dlg::Yes) << true;
        QTest::newRow("No") << int(Dlg::No) << false;
    }

    void cancelar()
    {
        QFETCH(int, answer);
        QFETCH(bool, cancelled);
        ScriptedDialogs dialogs;
        m_marcas->edit();
        (*m_marcas)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("EDITADA"));
        // The answer is queued before the click so that the question is met by the script.
        dialogs.answer(Dlg::Button(answer));
        m_form->btnCancelar->click();
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Deseja cancelar as modificações?")});
        QCOMPARE(dialogs.calls().first().kind, Dlg::Confirmation);
        QCOMPARE(dialogs.calls().first().buttons, Dlg::Buttons(Dlg::Yes) | Dlg::No);
        QCOMPARE(m_marcas->state(), cancelled ? ds::DataSetState::Browse : ds::DataSetState::Edit);
        // Yes restores the stored BETA; No keeps the edit and stays in Edit.
        QCOMPARE((*m_marcas)[QStringLiteral("TX_NOME")].asString(), cancelled ? QStringLiteral("BETA") : QStringLiteral("EDITADA"));
    }

    void apagar_data()
    {
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QString>("pending");  // "edit", "insert" or none
        QTest::addColumn<int>("answer");       // NoButton: not asked
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        const QString pergunta = QStringLiteral("Deseja apagar este registro?");
        QTest::newRow("Yes deletes once") << 2 << "" << int(Dlg::Yes) << QStringList{pergunta} << true;
        QTest::newRow("No keeps it") << 2 << "" << int(Dlg::No) << QStringList{pergunta} << false;
        QTest::newRow("while editing") << 2 << "edit" << int(Dlg::NoButton) << QStringList{pendentes} << false;
        QTest::newRow("while inserting") << 2 << "insert" << int(Dlg::NoButton) << QStringList{pendentes} << false;
        // Record 3 is referenced by a model, so after Yes the delete fails: an integrity message
        // follows, then a warning saying why.
        QTest::newRow("in use")
            << 3 << "" << int(Dlg::Yes)
            << QStringList{pergunta, QStringLiteral("Houve uma violação de integridade no sistema. Não é possível realizar esta operação."),
                           QStringLiteral("Este registro está sendo utilizado pelo sistema ou contém dependências e não pode ser apagado")}
            << false;
    }

    // The form deletes exactly once, or says why it did not; a refused delete keeps the row
    // in the database and on the form, and a record being typed stays as it is.
    void apagar()
    {
        QFETCH(int, recNo);
        QFETCH(QString, pending);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        ScriptedDialogs dialogs;
        m_marcas->setRecNo(recNo);
        if (pending == QLatin1String("edit"))
            m_marcas->edit();
        else if (pending == QLatin1String("insert"))
            m_marcas->append();
        // Read before the click. While inserting, this is the new row's ID, checked below to be
        // absent from the table.
        const int id = (*m_marcas)[QStringLiteral("ID_MARCA")].asInteger();
        if (answer != Dlg::NoButton)
            dialogs.answer(Dlg::Button(answer));
        m_form->btnApagar->click();

        QCOMPARE(dialogs.texts(), texts);
        // Only the in-use row has three texts; its last dialog must be a warning.
        if (texts.size() == 3)
            QCOMPARE(dialogs.calls().last().kind, Dlg::Warning);
        QCOMPARE(m_brands->rowsInDatabase(), deleted ? 2 : 3);
        // Skipped while inserting; the other cases compare the dataset's count with the
        // database's.
        if (pending != QLatin1String("insert"))
            QCOMPARE(m_marcas->recordCount(), deleted ? 2 : 3);
        // The row is gone when it was deleted; a pending insert was never posted, so its ID was
        // never stored.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TST_MARCAS WHERE ID_MARCA = %1").arg(id)).toInt(),
                 deleted || pending == QLatin1String("insert") ? 0 : 1);
        if (!deleted)
            QCOMPARE((*m_marcas)[QStringLiteral("ID_MARCA")].asInteger(), id);
        QCOMPARE(m_marcas->state(), pending == QLatin1String("edit")     ? ds::DataSetState::Edit
                                    : pending == QLatin1String("insert") ? ds::DataSetState::Insert
                                                                         : ds::DataSetState::Browse);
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

    // What others committed shows on activation and on "Atualizar"; a record being edited
    // keeps its changes and is neither posted nor re-read.
    void atualizar()
    {
        QFETCH(bool, editing);
        QFETCH(bool, viaBotao);
        ScriptedDialogs dialogs;
        if (editing) {
            m_marcas->edit();
            (*m_marcas)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("EDITADA"));
        }
        // Both changes are made behind the form's back, through a separate statement.
        exec(QStringLiteral("INSERT INTO TST_MARCAS VALUES (4, 'OUTRA', 7, '01/13/2026')"));
        exec(QStringLiteral("UPDATE TST_MARCAS SET TX_NOME = 'BETA2' WHERE ID_MARCA = 2"));
        // The same refresh is tried through the button and through activation.
        if (viaBotao)
            m_form->btnAtualizar->click();
        else
            m_form->FormActivate();

        // Only the button warns about pending changes; activation skips the refresh silently.
        QCOMPARE(dialogs.texts(), editing && viaBotao ? QStringList{pendentes} : QStringList{});
        QCOMPARE(m_marcas->state(), editing ? ds::DataSetState::Edit : ds::DataSetState::Browse);
        QCOMPARE(m_marcas->recNo(), 2);
        QCOMPARE((*m_marcas)[QStringLiteral("TX_NOME")].asString(), editing ? QStringLiteral("EDITADA") : QStringLiteral("BETA2"));
        // While editing nothing is re-read, so the fourth row is not seen yet.
        QCOMPARE(m_marcas->recordCount(), editing ? 3 : 4);
        QCOMPARE(scalar(QStringLiteral("SELECT TX_NOME FROM TST_MARCAS WHERE ID_MARCA = 2")).toString(), QStringLiteral("BETA2"));
    }

    void identificacao_data()
    {
        QTest::addColumn<QString>("formulario");
        QTest::addColumn<QString>("panel");
        QTest::newRow("the form's caption") << "Marcas" << "FQ-07 Rev. 2";
        // TX_FORMULARIO must match the window title exactly, letter case included, or panel 4
        // stays empty.
        QTest::newRow("other letter case") << "MARCAS" << "";
        QTest::newRow("other form") << "Classes" << "";
    }

    void identificacao()
    {
        QFETCH(QString, formulario);
        QFETCH(QString, panel);
        exec(QStringLiteral("INSERT INTO ZDW_IDENTIFICACOES (ID_IDENTIFICACAO, TX_FORMULARIO, TX_IDENTIFICACAO) "
                            "VALUES (1, '%1', 'FQ-07 Rev. 2')").arg(formulario));
        m_form->FormActivate();
        QCOMPARE(m_form->panel(4)->text(), panel);
        // The lookup table is closed again after it is read.
        QVERIFY(!dtmSistema->tblIdentificacaoISO->active());
    }

    void ultimaAlteracao_data()
    {
        QTest::addColumn<int>("recNo");  // 0: a new record
        QTest::addColumn<QString>("panel");
        // A long user name is cut to its first 12 characters, followed by " - " and the stamp; a
        // record with no user shows the date alone, and an unknown user shows the date and time
        // without a name.
        QTest::newRow("long name cut to 12") << 1 << "ADMINISTRADO - 10/01/2026 09:30:00";
        QTest::newRow("no user, date alone") << 2 << "11/01/2026";
        QTest::newRow("unknown user") << 3 << "12/01/2026 08:00:00";
        QTest::newRow("new record") << 0 << "";
    }

    void ultimaAlteracao()
    {
        QFETCH(int, recNo);
        QFETCH(QString, panel);
        ScriptedDialogs dialogs;
        // 0 starts a new record through btnNovo, whose panel must be empty.
        if (recNo)
            m_marcas->setRecNo(recNo);
        else
            m_form->btnNovo->click();
        QCOMPARE(m_form->panel(1)->text(), panel);
    }

    // The user and time stamp of a post shows at once.
    void ultimaAlteracaoAposGravar()
    {
        ScriptedDialogs dialogs;
        m_form->btnModificar->click();
        (*m_marcas)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("BETA3"));
        m_form->btnConfirmar->click();
        // The name is user 8's, set in initTestCase, and the panel is refreshed right after the
        // post.
        QCOMPARE(m_form->panel(1)->text(), QStringLiteral("ANA - 15/01/2026 14:03:07"));
    }

    void fechar_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("while editing") << false;
        QTest::newRow("while inserting") << true;
    }

    // Closing is refused while a record has pending changes, edited or new; otherwise the
    // form goes, with the dataset's filter off.
    void fechar()
    {
        QFETCH(bool, inserting);
        ScriptedDialogs dialogs;
        // Tracks the form so that its deletion after close can be checked.
        QPointer<TcadMarcas> form = m_form;
        // The filter is turned on so the test can show that a successful close turns it off.
        m_marcas->setFilter(QStringLiteral("ID_MARCA >= 2"));
        m_marcas->setFiltered(true);
        m_marcas->last();
        form->show();
        if (inserting)
            m_marcas->append();
        else
            m_marcas->edit();
        // close() returns false while a record has pending changes, and the form stays up.
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(dialogs.texts(), QStringList{pendentes});
        QCOMPARE(m_marcas->state(), inserting ? ds::DataSetState::Insert : ds::DataSetState::Edit);

        // Once the pending changes are cancelled, close succeeds.
        m_marcas->cancel();
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QVERIFY(!m_marcas->filtered());
        // All three rows are counted again because the filter was switched off.
        QCOMPARE(m_marcas->recordCount(), 3);
        QCOMPARE(m_brands->rowsInDatabase(), 3);
        // A close frees the form, which is deleted once deferred deletes run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
    }

    // A record still being edited when the form goes (its navigator on another source) is
    // cancelled, never posted.
    void fecharCancela()
    {
        m_marcas->setFilter(QStringLiteral("ID_MARCA >= 2"));
        m_marcas->setFiltered(true);
        m_marcas->edit();
        (*m_marcas)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("EDITADA"));
        // FormClose is called directly, without showing the form; it must set the action to
        // caFree.
        TCloseAction action = caNone;
        m_form->FormClose(action);
        QCOMPARE(action, caFree);
        // The edit was cancelled, not posted, as the stored BETA confirms.
        QCOMPARE(m_marcas->state(), ds::DataSetState::Browse);
        QVERIFY(!m_marcas->filtered());
        QCOMPARE(scalar(QStringLiteral("SELECT TX_NOME FROM TST_MARCAS WHERE ID_MARCA = 2")).toString(), QStringLiteral("BETA"));
    }

    void teclas_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("next");
        QTest::newRow("Enter moves on") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape does nothing") << int(Qt::Key_Escape) << false;
    }

    void teclas()
    {
        QFETCH(int, key);
        QFETCH(bool, next);
        m_form->show();
        m_form->edtNome->setFocus();
        // Return moves focus to edtCodigo; Escape neither closes the form nor moves the focus.
        QTest::keyClick(m_form->edtNome, Qt::Key(key));
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->focusWidget(), next ? static_cast<QWidget *>(m_form->edtCodigo) : m_form->edtNome);
    }

    // The first page comes up with the form; the search page gives its box the focus, and
    // typing there finds the record.
    void procurar()
    {
        m_form->show();
        QCOMPARE(m_form->pcClientes->currentIndex(), 0);
        // Switching to the search page moves focus into its box.
        m_form->pcClientes->setCurrentIndex(1);
        QCOMPARE(m_form->focusWidget(), m_form->edtProcurar);
        // Typing "ga" in lower case finds GAMA through the incremental search.
        QTest::keyClicks(m_form->edtProcurar, QStringLiteral("ga"));
        QCOMPARE((*m_marcas)[QStringLiteral("TX_NOME")].asString(), QStringLiteral("GAMA"));
        m_form->hide();
        // Showing the form again brings back the first page.
        m_form->show();
        QCOMPARE(m_form->pcClientes->currentIndex(), 0);

        // A descendant that hides the search box keeps the focus where it was.
        m_form->edtProcurar->hide();
        m_form->edtCodigo->setFocus();
        m_form->pcClientes->setCurrentIndex(1);
        QCOMPARE(m_form->focusWidget(), m_form->edtCodigo);
    }

private:
    // Owns the test table for the whole run; each test's query comes from reset in init.
    std::unique_ptr<testsupport::Brands> m_brands;
    ds::Query *m_marcas = nullptr;
    // A guarded pointer, so the form's deletion by close or by cleanup can be observed.
    QPointer<TcadMarcas> m_form;
};

// runFormTest runs the TestCadastro slots with the given arguments.
int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestCadastro>(argc, argv);
}

#include "tst_cadastro.moc"
