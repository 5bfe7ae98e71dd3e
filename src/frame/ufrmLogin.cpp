/*
 * Builds the login dialog and runs it. On each show it clears the attempt count, closes at once
 * when tblUsuarios has no rows, and fills the name with the one kept in the registry. btnOKClick
 * finds the user, checks the password and the account flags, and copies the user's columns into
 * dtmSistema before closing. Each close goes through done, which runs FormClose. Without a login
 * FormClose calls os::programEnd. With one whose account asks for it, FormClose has TfrmSenha
 * collect a new password, and the dialog stays open when that password cannot be saved.
 */
#include "frame/ufrmLogin.h"

#include "data/udtmSistema.h"
#include "frame/Application.h"
#include "frame/ufrmSenha.h"
#include "os/Process.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

bool LoginEfetuado = false;
int TentativasLogin = 0;

namespace {

// contarFalha compares the count to this after each failure: the first and second failures let the
// user try again, and the third calls encerrar.
constexpr int kTentativas = 3;

// Reads a column of tblUsuarios' current row, so its values belong to the user only after
// btnOKClick's locate has placed the row.
ds::Field &usuario(const char *coluna)
{
    return (*dtmSistema->tblUsuarios)[QLatin1String(coluna)];
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    // CustomizeWindowHint shows only the hints listed: a title, a system menu and a close button,
    // with no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    edtNome = new QLineEdit(this);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    MascararSenha(edtSenha);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnOK, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnOKClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnCancelarClick(); }); });

    auto *campos = new QFormLayout;
    for (const auto &[rotulo, campo] : {std::pair<const char *, QLineEdit *>{"Nome do Usuário", edtNome},
                                        std::pair<const char *, QLineEdit *>{"Senha de Acesso", edtSenha}}) {
        auto *label = new QLabel(QString::fromUtf8(rotulo), this);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(campo);
        campos->addRow(label, campo);
    }
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    // The dialog takes the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtNome->setMinimumWidth(180);

    // This is where the last name typed is kept: FormShow reads it, and btnOKClick writes it.
    regUsuario.setRootKey(os::rHKEY_CURRENT_USER);
    regUsuario.setPath(QStringLiteral("Software\\Quelvora"));
    regUsuario.setValueName(QStringLiteral("Usuario"));
    regUsuario.setValueType(os::vtString);
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show from the window system, such as a restore after minimizing, neither recentres the
    // dialog nor resets the attempts.
    if (event->spontaneous())
        return;
    // The dialog is centred on the free area of its own screen. Without a screen, it stays where
    // it was put.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    frame::guarded([this] { FormShow(); });
}

void TfrmLogin::FormShow()
{
    LoginEfetuado = false;
    TentativasLogin = 0;
    dtmSistema->tblUsuarios->open();
    // With no users there is no login, and FormClose turns that close into the end of the program.
    if (dtmSistema->tblUsuarios->isEmpty()) {
        // Not while it is still being shown: the modal loop has not started yet.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    regUsuario.setActive(true);
    edtNome->setText(regUsuario.asString());
    edtNome->setFocus();
}

// The form sees Enter and Escape before the boxes: Enter moves on, Escape gives up.
// A focused button takes Enter itself and is pressed.
void TfrmLogin::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    case Qt::Key_Escape:
        encerrar();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmLogin::btnOKClick()
{
    // Kept even when the login fails: the next start offers the name again.
    regUsuario.setAsString(edtNome->text());

    ds::Query &usuarios = *dtmSistema->tblUsuarios;
    const QString nome = edtNome->text();
    const QString campo = QStringLiteral("TX_USUARIO");
    // The first locate that matches positions the row. For example, "Ana" is tried as "ANA", then
    // "ana", then as typed.
    if (!usuarios.locate(campo, nome.toUpper()) && !usuarios.locate(campo, nome.toLower())
        && !usuarios.locate(campo, nome)) {
        ui::dialogs().message(QStringLiteral("USUÁRIO INEXISTENTE"), ui::Dialogs::Warning, ui::Dialogs::Ok);
        edtNome->setFocus();
        contarFalha();
        return;
    }
    // Both sides are upper-cased, so "abc" is accepted for a stored "ABC".
    if (edtSenha->text().toUpper() != usuario("TX_SENHA").asString().toUpper()) {
        ui::dialogs().message(QStringLiteral("SENHA INCORRETA"), ui::Dialogs::Warning, ui::Dialogs::Ok);
        edtSenha->setFocus();
        contarFalha();
        return;
    }
    // A blocked or disabled account ends the program at once, without counting as a failed
    // attempt.
    if (usuario("TP_BLOQUEADA").asString() == QLatin1String("S")) {
        ui::dialogs().message(QStringLiteral("Conta de usuário bloqueada"), ui::Dialogs::Warning, ui::Dialogs::Ok);
        encerrar();
        return;
    }
    if (usuario("TP_DESATIVADA").asString() == QLatin1String("S")) {
        ui::dialogs().message(QStringLiteral("Conta de usuário desativada"), ui::Dialogs::Warning, ui::Dialogs::Ok);
        encerrar();
        return;
    }
    dtmSistema->IdGrupo = usuario("ID_GRUPO").asInteger();
    dtmSistema->IdUsuario = usuario("ID_USUARIO").asInteger();
    dtmSistema->CentrosCusto = usuario("TP_CENTROSCUSTO").asString();
    dtmSistema->NomeUsuario = usuario("TX_NOME").asString();
    dtmSistema->AvisoBackup = usuario("TP_AVISO_BACKUP").asString();
    dtmSistema->IdFuncionario = usuario("ID_FUNCIONARIO").value();
    // This is set before close, so FormClose, reached through done, sees the success.
    LoginEfetuado = true;
    close();
}

void TfrmLogin::contarFalha()
{
    // The count is raised before the test: the third failure makes it 3, which reaches
    // kTentativas.
    if (++TentativasLogin >= kTentativas)
        encerrar();
}

void TfrmLogin::btnCancelarClick()
{
    close();
}

void TfrmLogin::encerrar()
{
    // The program is marked as ending before the close. FormClose then finds no login and calls
    // programEnd again.
    os::programEnd();
    close();
}

void TfrmLogin::done(int result)
{
    TCloseAction action = caFree;
    // caFree is what FormClose leaves unless it refuses. caNone returns before QDialog::done, so
    // exec keeps running and the dialog stays shown.
    FormClose(action);
    if (action == caNone)
        return;
    QDialog::done(result);
    // The dialog deletes itself only once control is back in the event loop, after exec has
    // returned to the caller.
    deleteLater();
}

void TfrmLogin::FormClose(TCloseAction &action)
{
    // This covers every close without a login: Cancel, Escape, the third failure, a blocked
    // account and an empty users table.
    if (!LoginEfetuado) {
        os::programEnd();
        return;
    }
    ds::Query &usuarios = *dtmSistema->tblUsuarios;
    if (usuario("TP_ALTERAR_LOGON").asString() != QLatin1String("S"))
        return;
    // The QPointer is tested after exec and before edtSenha is read, in case the form is gone by
    // then.
    QPointer<TfrmSenha> senha = TmstMaster::Criar<TfrmSenha>(this);
    if (senha->exec() != QDialog::Accepted || !senha || os::programEnding()) {
        os::programEnd();
        return;
    }
    const bool gravada = frame::guarded([&] {
        usuarios.edit();
        usuario("TX_SENHA").setAsString(senha->edtSenha->text());
        usuario("TX_SENHA2").setAsString(senha->edtSenha2->text());
        usuario("TP_ALTERAR_LOGON").setAsString(QStringLiteral("N"));
        usuarios.post();
    });
    if (!gravada) {
        // The database refused the new password and said why: the dialog stays, and the
        // user logs in again (closing it now ends the program).
        if (usuarios.editing())
            usuarios.cancel();
        LoginEfetuado = false;
        action = caNone;
    }
}
