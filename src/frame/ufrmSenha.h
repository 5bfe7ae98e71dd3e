#pragma once
#include "frame/umstMaster.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The new password of a user who must change it at this login. Ends with OK once both
// boxes agree and differ from the current password of the user's row of
// dtmSistema->tblUsuarios; the caller writes it.
class TfrmSenha : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmSenha(QWidget *parent = nullptr);

    QLabel *lblTitulo = nullptr;
    QLineEdit *edtSenha = nullptr;
    QLineEdit *edtSenha2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancelar = nullptr;

    void btnOKClick();
    void btnCancelarClick();
};

// A password box: shows "*" for each character typed.
void MascararSenha(QLineEdit *edit);
