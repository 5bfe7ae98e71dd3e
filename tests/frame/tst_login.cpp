/*
 * Tests the login dialog TfrmLogin and the password-change dialog TfrmSenha against the
 * SIS_USUARIOS table of a test installation. initTestCase builds the installation and the system
 * data module over its environment, and pins os::Clock to kAgora so stored update times can be
 * compared. init removes users from id 100 up, closes the users dataset, and resets the logged-in
 * user to sentinel values. A ProcessEndTrap lives through each test, so a program end the dialogs
 * ask for is read back with os::programEnding while the test goes on. Tests add users with
 * addUser, type through the Login wrapper, and check the messages caught by ScriptedDialogs,
 * LoginEfetuado, the values copied into dtmSistema and the stored columns. A password box shown
 * modally is driven from inside by a ModalScript callback.
 */
#include "frame/ufrmLogin.h"
#include "frame/ufrmSenha.h"

#include "data/udtmSistema.h"
#include "db/Statement.h"
#include "os/Clock.h"
#include "os/Process.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/Login.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

using testsupport::addUser;
using testsupport::exec;
using testsupport::ModalScript;
using testsupport::scalar;
using testsupport::ScriptedDialogs;

namespace {

const QString kInexistente = QStringLiteral("USUÁRIO INEXISTENTE");
const QString kIncorreta = QStringLiteral("SENHA INCORRETA");
const QString kIgual = QStringLiteral("A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR.");
const QString kDiferentes = QStringLiteral("AS SENHAS DIGITADAS NÃO COINCIDEM.");
// The fixed moment the clock returns; changingThePassword expects its date in DT_ATUALIZACAO.
const QDateTime kAgora(QDate(2026, 1, 15), QTime(14, 3, 7));

// The column name is spliced into the text and only the id is bound as a parameter, so column must
// be a plain column name.
QVariant userColumn(int id, const QString &column)
{
    return scalar(QStringLiteral("SELECT %1 FROM SIS_USUARIOS WHERE ID_USUARIO = :ID").arg(column), {{QStringLiteral("ID"), id}});
}

// A login dialog as the start-up sequence shows it; it frees itself once closed.
class Login {
public:
    // The dialog is shown at once, as at start-up, so focus and visibility checks work from the
    // first attempt.
    Login() : m_dialog(new TfrmLogin)
    {
        m_dialog->show();
    }
    // Because m_dialog is a QPointer, it is null once the dialog freed itself, and this delete
    // then does nothing.
    ~Login() { delete m_dialog; }
    TfrmLogin *operator->() const { return m_dialog; }
    // False both when the dialog is hidden and when it has already been freed.
    bool open() const { return m_dialog && m_dialog->isVisible(); }

    // setText replaces whatever the boxes held, so each attempt is independent of the previous
    // one's text.
    void attempt(const QString &name, const QString &password)
    {
        m_dialog->edtNome->setText(name);
        m_dialog->edtSenha->setText(password);
        m_dialog->btnOK->click();
    }

private:
    QPointer<TfrmLogin> m_dialog;
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    // The installation must exist before the data module, which is built from its environment.
    void initTestCase()
    {
        m_installation = std::make_unique<testsupport::Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_installation->environment());
        os::Clock::setNow([] { return kAgora; });
    }

    // The clock goes back to real time and the data module is released before the installation it
    // was built on.
    void cleanupTestCase()
    {
        os::Clock::reset();
        m_sistema.reset();
    }

    void init()
    {
        m_trap = std::make_unique<os::ProcessEndTrap>();
        // Users below 100 belong to the installation and stay, among them the one enterMovesOn
        // logs in with, which no test adds.
        exec(QStringLiteral("DELETE FROM SIS_USUARIOS WHERE ID_USUARIO >= 100"));
        dtmSistema->tblUsuarios->close();
        // Sentinels no login would produce, so the checks can tell whether a login copied its
        // values.
        dtmSistema->IdUsuario = -1;
        dtmSistema->NomeUsuario = QStringLiteral("ninguém");
    }

    void cleanup()
    {
        // The trap is released first, then deferred deletions are flushed so dialogs that freed
        // themselves on closing are gone before the next test.
        m_trap.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A stored name is found whatever case is typed only when it is all upper or all lower case:
    // "Maria" is found only as typed, not as MARIA or maria. The password is compared ignoring
    // case, and an empty name is never found.
    void findsTheUser_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("message");  // empty: logged in
        QTest::newRow("lower case finds upper") << "ANA" << "ana" << "Segredo" << "";
        QTest::newRow("upper case finds lower") << "jose" << "JOSE" << "Segredo" << "";
        QTest::newRow("mixed case typed as held") << "Maria" << "Maria" << "Segredo" << "";
        QTest::newRow("mixed case typed in upper") << "Maria" << "MARIA" << "Segredo" << kInexistente;
        QTest::newRow("mixed case typed in lower") << "Maria" << "maria" << "Segredo" << kInexistente;
        QTest::newRow("password in another case") << "ANA" << "ANA" << "sEGREDO" << "";
        QTest::newRow("wrong password") << "ANA" << "ANA" << "Segred" << kIncorreta;
        QTest::newRow("empty name") << "ANA" << "" << "Segredo" << kInexistente;
    }

    void findsTheUser()
    {
        QFETCH(QString, held);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        QFETCH(QString, message);
        addUser(100, held, QStringLiteral("Segredo"));
        ScriptedDialogs dialogs;
        Login login;
        login.attempt(typedName, typedPassword);
        QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(LoginEfetuado, message.isEmpty());
        QCOMPARE(login.open(), !message.isEmpty());
        QCOMPARE(dtmSistema->IdUsuario, message.isEmpty() ? 100 : -1);
        QVERIFY(!os::programEnding());
        if (!message.isEmpty()) {
            QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Warning);
            // An unknown name puts focus back in the name box, and a wrong password in the
            // password box.
            QCOMPARE(login->focusWidget(), message == kInexistente ? login->edtNome : login->edtSenha);
        }
    }

    void copiesTheUsersValues_data()
    {
        QTest::addColumn<QVariant>("funcionario");
        QTest::newRow("with an employee") << QVariant(7);
        QTest::newRow("without") << QVariant();
    }

    void copiesTheUsersValues()
    {
        QFETCH(QVariant, funcionario);
        exec(QStringLiteral("INSERT INTO SIS_GRUPOS (ID_GRUPO, ID_USUARIO, TX_DESCRICAO) VALUES (77, 0, 'VENDAS')"));
        // QCOMPARE returns from the test on failure, so the guard still deletes the group and the
        // users when a check fails.
        const auto dropGroup = qScopeGuard([] {
            exec(QStringLiteral("DELETE FROM SIS_USUARIOS WHERE ID_USUARIO >= 100"));
            exec(QStringLiteral("DELETE FROM SIS_GRUPOS WHERE ID_GRUPO = 77"));
        });
        // A second user makes the lookup pick among rows; IdUsuario 101 then shows the right one
        // was copied.
        addUser(100, QStringLiteral("OUTRO"), QStringLiteral("x"));
        addUser(101, QStringLiteral("ANA"), QStringLiteral("y"),
                {{QStringLiteral("ID_GRUPO"), 77},
                 {QStringLiteral("TP_CENTROSCUSTO"), QStringLiteral("S")},
                 {QStringLiteral("TP_AVISO_BACKUP"), QStringLiteral("S")},
                 {QStringLiteral("ID_FUNCIONARIO"), funcionario}});
        ScriptedDialogs dialogs;
        Login login;
        // Both the name and the password are typed in a case different from the stored one.
        login.attempt(QStringLiteral("ana"), QStringLiteral("Y"));
        QVERIFY(LoginEfetuado);
        QCOMPARE(dtmSistema->IdUsuario, 101);
        QCOMPARE(dtmSistema->IdGrupo, 77);
        QCOMPARE(dtmSistema->NomeUsuario, QStringLiteral("NOME DE ANA"));
        QCOMPARE(dtmSistema->CentrosCusto, QStringLiteral("S"));
        QCOMPARE(dtmSistema->AvisoBackup, QStringLiteral("S"));
        // A null ID_FUNCIONARIO leaves IdFuncionario an invalid QVariant, not zero.
        QCOMPARE(dtmSistema->IdFuncionario.isValid(), funcionario.isValid());
        if (funcionario.isValid())
            QCOMPARE(dtmSistema->IdFuncionario.toInt(), 7);
        // The main window reads the user from the current row.
        QCOMPARE((*dtmSistema->tblUsuarios)[QStringLiteral("ID_USUARIO")].asInteger(), 101);
        QVERIFY(!login.open());
        QVERIFY(!os::programEnding());
    }

    // Names not found and wrong passwords count together; the limit is per showing.
    void theThirdFailureEndsTheProgram()
    {
        addUser(100, QStringLiteral("ANA"), QStringLiteral("certa"));
        ScriptedDialogs dialogs;
        {
            // The first showing takes two failures and is then destroyed, so its count is not
            // carried over.
            Login login;
            login.attempt(QStringLiteral("x"), QString());
            login.attempt(QStringLiteral("ANA"), QStringLiteral("errada"));
        }
        Login login;
        // The second showing starts again from zero: two failures leave it open, and the third one
        // ends the program, five warnings in all.
        login.attempt(QStringLiteral("x"), QString());
        login.attempt(QStringLiteral("y"), QString());
        QVERIFY(!os::programEnding());
        QVERIFY(login.open());
        login.attempt(QStringLiteral("ana"), QStringLiteral("errada"));
        QCOMPARE(dialogs.texts(), (QStringList{kInexistente, kIncorreta, kInexistente, kInexistente, kIncorreta}));
        QVERIFY(os::programEnding());
        QVERIFY(!login.open());
        QVERIFY(!LoginEfetuado);
    }

    void remembersTheNameTyped()
    {
        ScriptedDialogs dialogs;
        {
            // A failed attempt whose name the next showing is expected to offer again.
            Login login;
            login.attempt(QStringLiteral("fulano"), QStringLiteral("x"));
        }
        Login next;
        QCOMPARE(next->edtNome->text(), QStringLiteral("fulano"));
        // Focus lands on the name box even when it is already filled.
        QCOMPARE(next->focusWidget(), next->edtNome);
    }

    void closedAccounts_data()
    {
        QTest::addColumn<QString>("bloqueada");
        QTest::addColumn<QString>("desativada");
        QTest::addColumn<QString>("message");
        // A blocked account wins over a disabled one, as the "both" row shows. A disabled flag
        // counts even when the blocked flag is empty.
        QTest::newRow("blocked") << "S" << "N" << "Conta de usuário bloqueada";
        QTest::newRow("disabled") << "" << "S" << "Conta de usuário desativada";
        QTest::newRow("both") << "S" << "S" << "Conta de usuário bloqueada";
    }

    void closedAccounts()
    {
        QFETCH(QString, bloqueada);
        QFETCH(QString, desativada);
        QFETCH(QString, message);
        addUser(100, QStringLiteral("ANA"), QStringLiteral("certa"),
                {{QStringLiteral("TP_BLOQUEADA"), bloqueada}, {QStringLiteral("TP_DESATIVADA"), desativada}});
        ScriptedDialogs dialogs;
        Login login;
        // The right password is typed, so the refusal comes from the account flags alone, and it
        // ends the program.
        login.attempt(QStringLiteral("ANA"), QStringLiteral("certa"));
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Warning);
        QVERIFY(os::programEnding());
        QVERIFY(!login.open());
        QVERIFY(!LoginEfetuado);
        QCOMPARE(dtmSistema->IdUsuario, -1);
    }

    void givingUp_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancelar") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    void givingUp()
    {
        QFETCH(QString, how);
        ScriptedDialogs dialogs;
        Login login;
        // These would log in, as enterMovesOn shows, so the test proves that giving up does not
        // attempt a login.
        login->edtNome->setText(QStringLiteral("BREDUX"));
        login->edtSenha->setText(QStringLiteral("BREDUX"));
        if (how == QLatin1String("cancel"))
            login->btnCancelar->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(login->edtSenha, Qt::Key_Escape);
        else
            login->close();
        QVERIFY(os::programEnding());
        QVERIFY(!login.open());
        QVERIFY(dialogs.calls().isEmpty());
        QCOMPARE(dtmSistema->IdUsuario, -1);
    }

    // Enter moves from box to box and logs in only from the button.
    void enterMovesOn()
    {
        ScriptedDialogs dialogs;
        Login login;
        login->edtNome->setText(QStringLiteral("bredux"));
        QTest::keyClick(login->edtNome, Qt::Key_Return);
        QCOMPARE(login->focusWidget(), login->edtSenha);
        QTest::keyClicks(login->edtSenha, QStringLiteral("bredux"));
        // Key_Return and the keypad's Key_Enter both move focus on from a box.
        QTest::keyClick(login->edtSenha, Qt::Key_Enter);
        QCOMPARE(login->focusWidget(), login->btnOK);
        QVERIFY(login.open());
        // Only Return on the OK button logs in.
        QTest::keyClick(login->btnOK, Qt::Key_Return);
        QVERIFY(!login.open());
        QVERIFY(LoginEfetuado);
        QCOMPARE(dtmSistema->NomeUsuario, QStringLiteral("BREDUX"));
        QVERIFY(dialogs.calls().isEmpty());
    }

    // The check against the old password is case sensitive, so VELHA is accepted over velha, and
    // two empty boxes are accepted as well.
    void changingThePassword_data()
    {
        QTest::addColumn<QString>("nova");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("equal to the old one") << "velha" << "velha" << kIgual;
        QTest::newRow("boxes differ") << "nova1" << "nova2" << kDiferentes;
        QTest::newRow("accepted") << "nova1" << "nova1" << "";
        QTest::newRow("old one in another case") << "VELHA" << "VELHA" << "";
        QTest::newRow("empty") << "" << "" << "";
    }

    // A refusal keeps the box open on the new password; the user then gives up, which
    // ends the program and keeps the old password.
    void changingThePassword()
    {
        QFETCH(QString, nova);
        QFETCH(QString, confirmacao);
        QFETCH(QString, message);
        addUser(100, QStringLiteral("ANA"), QStringLiteral("velha"), {{QStringLiteral("TP_ALTERAR_LOGON"), QStringLiteral("S")}});
        ScriptedDialogs dialogs;
        QString caption;
        bool refusedOnFirstBox = false;
        ModalScript modals;
        // The callback runs while the box is shown modally inside the login attempt below.
        modals.expect<TfrmSenha>([&](TfrmSenha &senha) {
            caption = senha.windowTitle();
            senha.edtSenha->setText(nova);
            senha.edtSenha2->setText(confirmacao);
            senha.btnOK->click();
            // A box still shown after OK means the change was refused; focus is recorded before
            // cancelling, which then ends the program.
            if (senha.isVisible()) {
                refusedOnFirstBox = senha.focusWidget() == senha.edtSenha;
                senha.btnCancelar->click();
            }
        });
        Login login;
        // The stored password is velha, so this also shows login ignoring case before the change
        // box appears.
        login.attempt(QStringLiteral("ana"), QStringLiteral("VELHA"));
        QCOMPARE(caption, QStringLiteral("Mudança de Senha"));
        QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        QVERIFY(!login.open());
        if (message.isEmpty()) {
            QVERIFY(!os::programEnding());
            QVERIFY(LoginEfetuado);
            QCOMPARE(userColumn(100, QStringLiteral("TX_SENHA")).toString(), nova);
            QCOMPARE(userColumn(100, QStringLiteral("TX_SENHA2")).toString(), confirmacao);
            QCOMPARE(userColumn(100, QStringLiteral("TP_ALTERAR_LOGON")).toString(), QStringLiteral("N"));
            QCOMPARE(userColumn(100, QStringLiteral("DT_ATUALIZACAO")).toDateTime().date(), kAgora.date());
            // The new password is in force at once, in any letter case.
            LoginEfetuado = false;
            Login next;
            // nova.toUpper leaves the empty case empty, so that row logs in with an empty
            // password.
            next.attempt(QStringLiteral("ANA"), nova.toUpper());
            QVERIFY(LoginEfetuado);
            QVERIFY(!next.open());
        } else {
            QVERIFY(refusedOnFirstBox);
            QVERIFY(os::programEnding());
            QCOMPARE(userColumn(100, QStringLiteral("TX_SENHA")).toString(), QStringLiteral("velha"));
            QCOMPARE(userColumn(100, QStringLiteral("TP_ALTERAR_LOGON")).toString(), QStringLiteral("S"));
        }
    }

    void refusingThePasswordChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancelar") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    void refusingThePasswordChange()
    {
        QFETCH(QString, how);
        addUser(100, QStringLiteral("ANA"), QStringLiteral("velha"), {{QStringLiteral("TP_ALTERAR_LOGON"), QStringLiteral("S")}});
        ScriptedDialogs dialogs;
        ModalScript modals;
        modals.expect<TfrmSenha>([how](TfrmSenha &senha) {
            senha.edtSenha->setText(QStringLiteral("nova"));
            senha.edtSenha2->setText(QStringLiteral("nova"));
            // Both boxes match, so only the way of leaving decides the outcome, and all three keep
            // the old password and end the program.
            if (how == QLatin1String("cancel"))
                senha.btnCancelar->click();
            else if (how == QLatin1String("escape")) {
                senha.edtSenha2->setFocus();
                QTest::keyClick(senha.edtSenha2, Qt::Key_Escape);
            }
            else
                senha.close();
        });
        Login login;
        login.attempt(QStringLiteral("ANA"), QStringLiteral("velha"));
        QVERIFY(os::programEnding());
        QVERIFY(!login.open());
        QVERIFY(dialogs.calls().isEmpty());
        QCOMPARE(userColumn(100, QStringLiteral("TX_SENHA")).toString(), QStringLiteral("velha"));
        QCOMPARE(userColumn(100, QStringLiteral("TP_ALTERAR_LOGON")).toString(), QStringLiteral("S"));
    }

    // A password longer than its column cannot be typed, so what is stored is what the
    // user typed and sees, and the user can log in with it.
    void passwordBoxesHoldTheColumn()
    {
        addUser(100, QStringLiteral("ANA"), QStringLiteral("velha"), {{QStringLiteral("TP_ALTERAR_LOGON"), QStringLiteral("S")}});
        ScriptedDialogs dialogs;
        // Twenty-five characters, of which the box takes only the first twenty.
        const QString longa = QStringLiteral("abcdefghij0123456789XYZWV");
        QString typed;
        ModalScript modals;
        modals.expect<TfrmSenha>([&](TfrmSenha &senha) {
            QTest::keyClicks(senha.edtSenha, longa);
            QTest::keyClicks(senha.edtSenha2, longa);
            typed = senha.edtSenha->text();
            senha.btnOK->click();
        });
        Login login;
        login.attempt(QStringLiteral("ANA"), QStringLiteral("velha"));
        QCOMPARE(typed, longa.left(20));
        QVERIFY(!os::programEnding());
        QCOMPARE(userColumn(100, QStringLiteral("TX_SENHA")).toString(), typed);
        QCOMPARE(userColumn(100, QStringLiteral("TX_SENHA2")).toString(), typed);
        LoginEfetuado = false;
        Login next;
        next.attempt(QStringLiteral("ANA"), typed);
        QVERIFY(LoginEfetuado);
        QVERIFY(dialogs.calls().isEmpty());
    }

    void looks()
    {
        Login login;
        QCOMPARE(login->windowTitle(), QStringLiteral("Acesso ao Sistema"));
        QCOMPARE(login->btnOK->text(), QStringLiteral("&OK"));
        QCOMPARE(login->btnCancelar->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(login->edtSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(login->edtNome->echoMode(), QLineEdit::Normal);
        // Created through Criar and owned here; the test expects this creation to record
        // "frmSenha" as dtmSistema->FormularioAtual.
        std::unique_ptr<TfrmSenha> senha(TmstMaster::Criar<TfrmSenha>());
        QCOMPARE(senha->lblTitulo->text(), QStringLiteral("Digite abaixo a sua nova senha:"));
        QVERIFY(senha->lblTitulo->font().bold());
        QCOMPARE(senha->edtSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(senha->edtSenha2->echoMode(), QLineEdit::Password);
        QCOMPARE(senha->btnOK->text(), QStringLiteral("&OK"));
        QCOMPARE(senha->btnCancelar->text(), QStringLiteral("&Cancelar"));
        QCOMPARE(dtmSistema->FormularioAtual, QStringLiteral("frmSenha"));
    }

private:
    std::unique_ptr<os::ProcessEndTrap> m_trap;
    std::unique_ptr<testsupport::Installation> m_installation;
    std::unique_ptr<TdtmSistema> m_sistema;
};

int main(int argc, char **argv)
{
    // runFormTest runs the TestLogin slots with the setup form tests need.
    return testsupport::runFormTest<TestLogin>(argc, argv);
}

#include "tst_login.moc"
