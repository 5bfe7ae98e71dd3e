/*
 * Tests the behaviour that every program dialog inherits from TmstMaster: what Criar records, how
 * Enter, Escape and Tab move, what happens when a handler throws, how closing frees a form, the
 * wait cursor, the window's look, the status panels and MarcadosParaTexto. TfrmTeste is a probe
 * dialog whose overrides count calls and throw on request. makeControl builds the control placed
 * in it, and within tells whether focus stayed inside that control. TlstNomes and TcadNomes wire a
 * list form and a record form to a query over a table the test creates. The static
 * TfrmTeste::herda flag is shared across slots, and forms free themselves with deferred deletes,
 * so cleanup() resets the flag and flushes those deletes after every slot.
 */
#include "frame/umstMaster.h"

#include "db/Statement.h"
#include "dataset/Query.h"
#include "frame/umstCadastro.h"
#include "frame/umstLista.h"

#include "data/udtmSistema.h"
#include "dataset/MemTable.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"
#include "ui/CheckList.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbNavigator.h"
#include "ui/IncrementalSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

using testsupport::ScriptedDialogs;

namespace {

// A dialog of the program: a box, the control under test, another box and a button.
class TfrmTeste : public TmstMaster {
public:
    // The layout order is edtPrimeiro, the optional control, edtUltimo and then btnBotao, and that
    // is also the focus order. Enter from the control should therefore land on edtUltimo.
    // Reparenting passes ownership of the control to the form.
    explicit TfrmTeste(QWidget *control = nullptr)
    {
        setObjectName(QStringLiteral("frmTeste"));
        setWindowTitle(QStringLiteral("Teste"));
        auto *layout = new QVBoxLayout(client());
        edtPrimeiro = new QLineEdit(client());
        layout->addWidget(edtPrimeiro);
        if (control) {
            control->setParent(client());
            layout->addWidget(control);
        }
        edtUltimo = new QLineEdit(client());
        layout->addWidget(edtUltimo);
        btnBotao = new QPushButton(QStringLiteral("&Botão"), client());
        layout->addWidget(btnBotao);
        // Counts clicks, so the tests can tell whether a key pressed the button.
        connect(btnBotao, &QPushButton::clicked, this, [this] { ++cliques; });
    }

    void FormCreate() override
    {
        // With herda false the inherited step is skipped. Reading FormularioAtual afterwards
        // records what the inherited step left there.
        if (herda)
            TmstMaster::FormCreate();
        criadoComo = dtmSistema->FormularioAtual;
    }
    bool FormCloseQuery() override { return podeFechar; }
    void FormClose(TCloseAction &action) override
    {
        // The inherited close runs first and the counter is bumped before the throw, so a failing
        // close is still counted.
        TmstMaster::FormClose(action);
        ++fechamentos;
        if (falhaAoFechar)
            throw std::runtime_error("Não foi possível fechar");
    }

    void FormShow() override
    {
        if (falhaEm == QLatin1String("show"))
            throw std::runtime_error("Falha ao mostrar");
    }
    void FormActivate() override
    {
        TmstMaster::FormActivate();
        if (falhaEm == QLatin1String("activate"))
            throw std::runtime_error("Falha ao ativar");
    }
    void FormKeyDown(QKeyEvent *event) override
    {
        if (falhaEm == QLatin1String("key"))
            throw std::runtime_error("Falha na tecla");
        TmstMaster::FormKeyDown(event);
    }

    // Static, so it applies to every TfrmTeste built until cleanup() sets it back to true.
    static inline bool herda = true;
    QString falhaEm;  // "show", "activate" or "key": the handler that fails
    QLineEdit *edtPrimeiro = nullptr;
    QLineEdit *edtUltimo = nullptr;
    QPushButton *btnBotao = nullptr;
    QString criadoComo;
    int cliques = 0;
    int fechamentos = 0;
    bool podeFechar = true;
    bool falhaAoFechar = false;
};

QWidget *makeControl(const QString &kind)
{
    QWidget *control = nullptr;
    // The first word of the kind picks the class; a trailing "tag 1" sets the widget's "tag"
    // property to 1.
    const QString type = kind.section(u' ', 0, 0);
    if (type == QLatin1String("QLineEdit"))
        control = new QLineEdit;
    else if (type == QLatin1String("QPlainTextEdit"))
        control = new QPlainTextEdit;
    else if (type == QLatin1String("QTextEdit"))
        control = new QTextEdit;
    else if (type == QLatin1String("QTableWidget"))
        control = new QTableWidget(2, 2);
    else if (type == QLatin1String("CheckList")) {
        auto *lista = new ui::CheckList;
        lista->addItems({QStringLiteral("Loja"), QStringLiteral("Depósito")});
        for (int i = 0; i < lista->count(); ++i)
            lista->item(i)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        lista->setCurrentRow(0);
        control = lista;
    }
    else if (type == QLatin1String("DbGrid"))
        control = new ui::DbGrid;
    else if (type == QLatin1String("DbEdit"))
        control = new ui::DbEdit;
    else if (type == QLatin1String("DbMemo"))
        control = new ui::DbMemo;
    else if (type == QLatin1String("DbComboBox"))
        control = new ui::DbComboBox;
    else if (type == QLatin1String("DbLookupCombo"))
        control = new ui::DbLookupCombo;
    else if (type == QLatin1String("DbDateEdit"))
        control = new ui::DbDateEdit;
    if (kind.endsWith(QLatin1String("tag 1")))
        control->setProperty("tag", 1);
    return control;
}

// True when the widget is the control itself or lies anywhere inside it. This matters because
// composite controls hand the focus to an inner child.
bool within(const QWidget *widget, const QWidget *control)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == control)
            return true;
    return false;
}

// A list form and a record form over one test table, as the program's are wired.
class TlstNomes : public TmstLista {
public:
    explicit TlstNomes(ds::Query *nomes) : tblNomes(nomes)
    {
        setObjectName(QStringLiteral("lstNomes"));
        // The form's data source, navigator and grid all follow the given query.
        dtsDB->setDataSet(nomes);
        navPrincipal->setDataSource(dtsDB);
        grdLista->setDataSource(dtsDB);
    }
    void FormCreate() override
    {
        TmstLista::FormCreate();
        // The users table is opened along with the data.
        dtmSistema->tblUsuarios->open();
        tblNomes->open();
    }
    ds::Query *tblNomes;
};

class TcadNomes : public TmstCadastro {
public:
    explicit TcadNomes(ds::Query *nomes) : tblNomes(nomes)
    {
        setObjectName(QStringLiteral("cadNomes"));
        setWindowTitle(QStringLiteral("Nomes"));
        dtsDB->setDataSet(nomes);
        navPrincipal->setDataSource(dtsDB);
        // The search edit and the search grid follow the same data source as the navigator.
        edtProcurar->setDataSource(dtsDB);
        grdProcurar->setDataSource(dtsDB);
    }
    void FormCreate() override
    {
        TmstCadastro::FormCreate();
        dtmSistema->tblUsuarios->open();
        tblNomes->open();
    }
    ds::Query *tblNomes;
};

// Runs one SQL statement on the program's own connection.
void exec(const QString &sql) { db::Statement::exec(*dtmSistema->IBODatabase, sql); }

// Every label of the window shows its text as it is: no markup is read from it.
void verifyPlainLabels(QWidget *window)
{
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    // A window with no labels would make the loop below check nothing.
    QVERIFY(!labels.isEmpty());
    for (const QLabel *label : labels)
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName() + ": " + label->text()));
}

} // namespace

class TestMaster : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_installation = std::make_unique<testsupport::Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_installation->environment());
    }

    void cleanupTestCase() { m_sistema.reset(); }

    void cleanup()
    {
        // Reset even after a slot that failed midway with herda false.
        TfrmTeste::herda = true;
        // Deletes any form that scheduled its own deletion on close, so it is gone before the next
        // slot.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void currentForm()
    {
        dtmSistema->FormularioAtual = QStringLiteral("frmAnterior");
        // Criar runs FormCreate, which sets FormularioAtual to the new form's objectName.
        std::unique_ptr<TfrmTeste> form(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(dtmSistema->FormularioAtual, QStringLiteral("frmTeste"));
        // The descendant's own steps come after the inherited ones.
        QCOMPARE(form->criadoComo, QStringLiteral("frmTeste"));

        // A descendant that does not call the inherited handler leaves it as it was.
        dtmSistema->FormularioAtual = QStringLiteral("frmAnterior");
        TfrmTeste::herda = false;
        // With herda false, FormularioAtual keeps the value set just above.
        std::unique_ptr<TfrmTeste> other(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(dtmSistema->FormularioAtual, QStringLiteral("frmAnterior"));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");  // next, stays, closes, clicks
        const int enter = Qt::Key_Return, escape = Qt::Key_Escape;
        // Both Return and the keypad's Enter move focus on.
        QTest::newRow("edit, Enter") << "QLineEdit" << enter << "next";
        QTest::newRow("edit, keypad Enter") << "QLineEdit" << int(Qt::Key_Enter) << "next";
        QTest::newRow("edit, Escape") << "QLineEdit" << escape << "closes";
        // The tag matters only on data-aware boxes, so a plain edit with tag 1 still moves on.
        QTest::newRow("edit with tag 1 is no data-aware box") << "QLineEdit tag 1" << enter << "next";
        QTest::newRow("plain text box, Enter") << "QPlainTextEdit" << enter << "next";
        QTest::newRow("plain text box, Escape") << "QPlainTextEdit" << escape << "closes";
        // The rich editor keeps both keys for itself, while the plain-text editor above does not.
        QTest::newRow("rich edit, Enter") << "QTextEdit" << enter << "stays";
        QTest::newRow("rich edit, Escape") << "QTextEdit" << escape << "stays";
        QTest::newRow("plain table, Enter") << "QTableWidget" << enter << "next";
        QTest::newRow("check list, Enter") << "CheckList" << enter << "next";
        QTest::newRow("check list, Escape") << "CheckList" << escape << "closes";
        QTest::newRow("check list tag 1, Enter") << "CheckList tag 1" << enter << "next";
        // The data-aware grid and memo keep both keys.
        QTest::newRow("data-aware grid, Enter") << "DbGrid" << enter << "stays";
        QTest::newRow("data-aware grid, Escape") << "DbGrid" << escape << "stays";
        QTest::newRow("data-aware memo, Enter") << "DbMemo" << enter << "stays";
        QTest::newRow("data-aware memo, Escape") << "DbMemo" << escape << "stays";
        QTest::newRow("data-aware edit, Enter") << "DbEdit" << enter << "next";
        QTest::newRow("data-aware edit, Escape") << "DbEdit" << escape << "closes";
        // Tag 1 makes a data-aware edit, combo, lookup or date box keep the keys.
        QTest::newRow("data-aware edit tag 1, Enter") << "DbEdit tag 1" << enter << "stays";
        QTest::newRow("data-aware edit tag 1, Escape") << "DbEdit tag 1" << escape << "stays";
        QTest::newRow("combo, Enter") << "DbComboBox" << enter << "next";
        QTest::newRow("combo tag 1, Enter") << "DbComboBox tag 1" << enter << "stays";
        QTest::newRow("lookup, Enter") << "DbLookupCombo" << enter << "next";
        QTest::newRow("lookup tag 1, Enter") << "DbLookupCombo tag 1" << enter << "stays";
        QTest::newRow("lookup tag 1, Escape") << "DbLookupCombo tag 1" << escape << "stays";
        QTest::newRow("date, Enter") << "DbDateEdit" << enter << "next";
        QTest::newRow("date tag 1, Enter") << "DbDateEdit tag 1" << enter << "stays";
        // With no control, focus starts on the button: Enter clicks it exactly once and Escape
        // closes the form.
        QTest::newRow("button, Enter") << "" << enter << "clicks";
        QTest::newRow("button, Escape") << "" << escape << "closes";
    }

    // Enter moves on and Escape closes, except in the controls that use those keys
    // themselves; no key presses the dialog's default button.
    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        QWidget *widget = control.isEmpty() ? nullptr : makeControl(control);
        // A QPointer is used because a closed form may delete itself; if it did, the release guard
        // deletes a null pointer.
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>(widget);
        const auto release = qScopeGuard([&] { delete form; });
        form->show();
        QWidget *start = widget ? widget : form->btnBotao;
        start->setFocus();
        // Confirms the key goes to the intended start widget.
        QCOMPARE(form->focusWidget() == start, true);
        QTest::keyClick(form->focusWidget(), Qt::Key(key));

        // Only "closes" hides the form; every other outcome leaves it visible.
        QCOMPARE(form->isVisible(), outcome != QLatin1String("closes"));
        QCOMPARE(form->cliques, outcome == QLatin1String("clicks") ? 1 : 0);
        if (outcome == QLatin1String("next"))
            QCOMPARE(form->focusWidget(), form->edtUltimo);
        else if (outcome == QLatin1String("stays"))
            QVERIFY(within(form->focusWidget(), start));
        else if (outcome == QLatin1String("closes"))
            QCOMPARE(form->result(), int(QDialog::Rejected));
    }

    // Tab goes through the controls one by one, and the key typed next lands in the control
    // that has the focus.
    void tabMovesOneControlAtATime()
    {
        auto *meio = new QLineEdit;
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>(meio);
        const auto release = qScopeGuard([&] { delete form; });
        form->show();
        form->activateWindow();
        // Keyboard focus moves only in an active window, so the test waits for activation.
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->edtPrimeiro->setFocus();
        const QList<QWidget *> order{meio, form->edtUltimo, form->btnBotao};
        for (QWidget *expected : order) {
            QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
            QCOMPARE(form->focusWidget(), expected);
        }
        QTest::keyClick(form->focusWidget(), Qt::Key_Backtab);
        // Two Backtab presses from the button go back through edtUltimo to the middle edit.
        QTest::keyClick(form->focusWidget(), Qt::Key_Backtab);
        QCOMPARE(form->focusWidget(), meio);
        QTest::keyClicks(form->focusWidget(), QStringLiteral("ab"));
        // The typed characters land only in the edit that has focus, one press each.
        QCOMPARE(meio->text(), QStringLiteral("ab"));
    }

    // A handler of a form that fails shows its message and the program goes on: nothing
    // unwinds through the window system.
    void failingHandlers_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("message");
        QTest::newRow("show") << "show" << "Falha ao mostrar";
        QTest::newRow("activate") << "activate" << "Falha ao ativar";
        QTest::newRow("key") << "key" << "Falha na tecla";
    }

    void failingHandlers()
    {
        QFETCH(QString, handler);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>();
        const auto release = qScopeGuard([&] { delete form; });
        form->falhaEm = handler;
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // The show and activate failures happen while the form appears; the key failure needs a
        // key press.
        if (handler == QLatin1String("key")) {
            form->edtPrimeiro->setFocus();
            QTest::keyClick(form->edtPrimeiro, Qt::Key_Escape);
            // Escape would normally close the form; still being visible shows the throw came
            // before the inherited close ran.
            QVERIFY(form->isVisible());  // the failed handler closed nothing
        }
        QVERIFY(!dialogs.texts().isEmpty());
        // The exception's message is the first text shown.
        QCOMPARE(dialogs.texts().first(), message);
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("podeFechar");
        QTest::addColumn<bool>("falha");
        QTest::addColumn<bool>("closes");
        QTest::newRow("accept") << "accept" << true << false << true;
        QTest::newRow("reject") << "reject" << true << false << true;
        QTest::newRow("close box") << "close" << true << false << true;
        // A refused close keeps the form open whichever way the close was asked for.
        QTest::newRow("refused, accept") << "accept" << false << false << false;
        QTest::newRow("refused, close box") << "close" << false << false << false;
        // A close handler that throws keeps the form open, but it still counts as one close.
        QTest::newRow("close handler fails") << "close" << true << true << false;
    }

    // A form frees itself once closed, but not before whoever showed it has read it; a
    // refusal or a failure keeps it open.
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, podeFechar);
        QFETCH(bool, falha);
        QFETCH(bool, closes);
        ScriptedDialogs dialogs;
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>();
        const auto release = qScopeGuard([&] { delete form; });
        form->podeFechar = podeFechar;
        form->falhaAoFechar = falha;
        form->show();
        // Set before closing and read after it, to prove the form is still alive until its
        // deferred deletion is processed.
        form->edtPrimeiro->setText(QStringLiteral("lido depois"));
        if (how == QLatin1String("accept"))
            form->accept();
        else if (how == QLatin1String("reject"))
            form->reject();
        else
            form->close();
        QCOMPARE(form->isVisible(), !closes);
        // FormClose runs only when FormCloseQuery allowed the close.
        QCOMPARE(form->fechamentos, podeFechar ? 1 : 0);
        QCOMPARE(dialogs.texts(), falha ? QStringList{QStringLiteral("Não foi possível fechar")} : QStringList{});
        QCOMPARE(form->edtPrimeiro->text(), QStringLiteral("lido depois"));
        // Processes the deferred deletion now; only forms that actually closed are freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(form.isNull(), closes);
    }

    // The main window shows the hourglass while it creates a form; the form puts the
    // arrow back when it is activated and when it closes.
    void screenCursor()
    {
        QPointer<TfrmTeste> form = TmstMaster::Criar<TfrmTeste>();
        const auto release = qScopeGuard([&] { delete form; });
        // Two override levels are stacked, so the check below proves that activation removes every
        // level, not just one.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(!QGuiApplication::overrideCursor());
        // One more level is added, to prove that closing clears it as well.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        form->close();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void looks()
    {
        std::unique_ptr<TfrmTeste> form(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(form->stbStatus->objectName(), QStringLiteral("stbStatus"));
        QVERIFY(!form->stbStatus->isSizeGripEnabled());
        QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        form->show();
        // Equal minimum and maximum sizes leave the user nothing to resize.
        QCOMPARE(form->minimumSize(), form->maximumSize());  // a single border: not resizable
    }

    // A user's name is data: one that looks like markup is shown as the characters it is
    // (taken for markup, a picture named in it would be read from any file or device).
    void statusPanelsShowNamesAsTheyAre()
    {
        const QString nome = QStringLiteral("<b>ANA</b><img src=\"nada.png\">");
        exec(QStringLiteral("CREATE TABLE TST_NOMES (ID_NOME INTEGER NOT NULL PRIMARY KEY, TX_NOME VARCHAR(40), "
                            "ID_USUARIO INTEGER, DT_ATUALIZACAO DATE)"));
        // The markup-like name is stored as a user's name, and the new record points to that user.
        exec(QStringLiteral("INSERT INTO SIS_USUARIOS (ID_USUARIO, TX_NOME, TX_USUARIO) VALUES (41, '%1', 'MARCA')").arg(nome));
        exec(QStringLiteral("INSERT INTO TST_NOMES VALUES (1, 'UM', 41, '01/10/2026 09:30:00')"));
        // Closed so the form opens the users table again and sees the new row.
        dtmSistema->tblUsuarios->close();
        ds::Query nomes(dtmSistema->IBODatabase);
        nomes.setSql(QStringLiteral("SELECT * FROM TST_NOMES ORDER BY ID_NOME"));
        ScriptedDialogs dialogs;

        QPointer<TlstNomes> lista = TmstMaster::Criar<TlstNomes>(&nomes);
        const auto releaseLista = qScopeGuard([&] { delete lista; });
        lista->show();
        nomes.first();
        // Panel 2 of the list form shows the whole user name, then " - " and the record's update
        // time.
        QCOMPARE(lista->panel(2)->text(), nome + QStringLiteral(" - 10/01/2026 09:30:00"));
        verifyPlainLabels(lista);
        // A label failure inside the helper returns only from the helper, so this slot stops here.
        if (QTest::currentTestFailed())
            return;
        // Paints the whole window once, to show that drawing the name reads no picture.
        lista->grab();  // drawn without reading the picture

        QPointer<TcadNomes> cadastro = TmstMaster::Criar<TcadNomes>(&nomes);
        const auto releaseCadastro = qScopeGuard([&] { delete cadastro; });
        cadastro->show();
        nomes.first();
        // The record form uses panel 1 and shows only the first 12 characters of the name before
        // the update time.
        QCOMPARE(cadastro->panel(1)->text(), nome.left(12) + QStringLiteral(" - 10/01/2026 09:30:00"));
        verifyPlainLabels(cadastro);
        if (QTest::currentTestFailed())
            return;
        cadastro->grab();
        QVERIFY(dialogs.calls().isEmpty());
    }

    void marcadosParaTexto_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("text");
        const QVariantList ids{3, 5, 8};
        // The text joins the checked values with commas, in table order. With ids 3, 5 and 8 and
        // rows 0 and 2 checked, the result is "3,8".
        QTest::newRow("nothing checked") << ids << QList<int>{} << "";
        QTest::newRow("IDs") << ids << QList<int>{0, 2} << "3,8";
        QTest::newRow("all") << ids << QList<int>{0, 1, 2} << "3,5,8";
        QTest::newRow("empty dataset") << QVariantList{} << QList<int>{} << "";
        // A value containing a blank, comma, quote or control character is wrapped in quotes, and
        // inner quotes are doubled: for example, a"b becomes "a""b".
        QTest::newRow("blank") << QVariantList{"A B", "C"} << QList<int>{0, 1} << "\"A B\",C";
        QTest::newRow("quote") << QVariantList{"a\"b"} << QList<int>{0} << "\"a\"\"b\"";
        QTest::newRow("comma") << QVariantList{"1,5"} << QList<int>{0} << "\"1,5\"";
        QTest::newRow("control character") << QVariantList{"a\tb"} << QList<int>{0} << "\"a\tb\"";
        QTest::newRow("accents are plain") << QVariantList{"SÃO"} << QList<int>{0} << "SÃO";
        // An empty value alone becomes a pair of quotes, so the text is not empty; among other
        // values it becomes an empty field before the comma.
        QTest::newRow("only value empty") << QVariantList{"", "x"} << QList<int>{0} << "\"\"";
        QTest::newRow("empty among others") << QVariantList{"", "x"} << QList<int>{0, 1} << ",x";
    }

    void marcadosParaTexto()
    {
        QFETCH(QVariantList, values);
        QFETCH(QList<int>, checked);
        QFETCH(QString, text);
        ds::MemTable table;
        // The column is an integer field when the first value is an int; an empty list gives a
        // string field.
        const bool ids = !values.isEmpty() && values.first().typeId() == QMetaType::Int;
        table.addField(QStringLiteral("VALOR"), ids ? ds::FieldType::Integer : ds::FieldType::String, 20);
        table.open();
        for (const QVariant &value : values)
            table.appendRecord({value});
        ui::CheckList lista;
        lista.fill(table, QStringLiteral("VALOR"));
        for (int index : checked)
            lista.setChecked(index, true);
        // The cursor starts on the first record.
        table.first();
        std::unique_ptr<TfrmTeste> form(TmstMaster::Criar<TfrmTeste>());
        QCOMPARE(form->MarcadosParaTexto(&lista, table, QStringLiteral("VALOR")), text);
        // The method walks the dataset to its end and leaves it there.
        QVERIFY(table.eof());
    }

private:
    std::unique_ptr<testsupport::Installation> m_installation;
    std::unique_ptr<TdtmSistema> m_sistema;
};

int main(int argc, char **argv)
{
    // Runs the TestMaster slots through the suite's form-test runner.
    return testsupport::runFormTest<TestMaster>(argc, argv);
}

#include "tst_master.moc"
