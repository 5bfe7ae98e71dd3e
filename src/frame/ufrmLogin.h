#pragma once
#include "frame/umstMaster.h"
#include "os/RegistrySetting.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login: finds the user by name, checks the password and the account, copies the
// user's values into dtmSistema and, when the account asks for it, has the user choose a
// new password. Whatever way it closes without a login ends the program (Cancel, Escape,
// the third failure, a blocked or disabled account, a refused password change): the
// caller checks os::programEnding() once exec() returns. It frees itself once closed.
class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    QLineEdit *edtNome = nullptr;
    QLineEdit *edtSenha = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;
    os::TRegistrySetting regUsuario;  // the last name typed

    void FormShow();
    void btnOKClick();
    void btnCancelarClick();
    void FormClose(TCloseAction &action);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void contarFalha();
    void encerrar();
};

// The last showing ended in a successful login.
extern bool LoginEfetuado;
// Failed attempts of the current showing; the third ends the program.
extern int TentativasLogin;
