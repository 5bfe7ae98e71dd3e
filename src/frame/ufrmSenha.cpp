/*
 * Builds the password-change dialog: two masked boxes, each limited to the size of its column in
 * dtmSistema->tblUsuarios, and OK and Cancel buttons whose clicks run inside frame::guarded. OK
 * first compares the first box with TX_SENHA of the current row of tblUsuarios, then with the
 * second box. On either failure it shows a message and puts the focus back on the first box. Only
 * when both checks pass does the dialog accept; Cancel rejects.
 */
#include "frame/ufrmSenha.h"

#include "data/udtmSistema.h"
#include "frame/Application.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The size of the user's column: a longer password could never be stored as typed.
int tamanhoDaColuna(const char *coluna)
{
    // When there is no data module, no such column, or a size of zero or less, 32767 is returned;
    // that is QLineEdit's own default limit, so the box behaves as if unlimited.
    const ds::Field *field = dtmSistema ? dtmSistema->tblUsuarios->findField(QLatin1String(coluna)) : nullptr;
    return field && field->size() > 0 ? field->size() : 32767;
}

} // namespace

void MascararSenha(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the code of '*', so every style masks with that character instead of its own bullet.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

TfrmSenha::TfrmSenha(QWidget *parent) : TmstMaster(parent)
{
    setObjectName(QStringLiteral("frmSenha"));
    setWindowTitle(QStringLiteral("Mudança de Senha"));

    lblTitulo = new QLabel(QStringLiteral("Digite abaixo a sua nova senha:"), client());
    lblTitulo->setTextFormat(Qt::PlainText);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setAlignment(Qt::AlignCenter);
    QFont negrito = lblTitulo->font();
    negrito.setBold(true);
    lblTitulo->setFont(negrito);

    edtSenha = new QLineEdit(client());
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    MascararSenha(edtSenha);
    edtSenha->setMaxLength(tamanhoDaColuna("TX_SENHA"));
    edtSenha2 = new QLineEdit(client());
    edtSenha2->setObjectName(QStringLiteral("edtSenha2"));
    MascararSenha(edtSenha2);
    // The confirmation box is capped by its own column, TX_SENHA2, not by TX_SENHA.
    edtSenha2->setMaxLength(tamanhoDaColuna("TX_SENHA2"));

    btnOK = new QPushButton(QStringLiteral("&OK"), client());
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), client());
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnOK, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnOKClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnCancelarClick(); }); });

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Senha"), edtSenha);
    campos->addRow(QStringLiteral("Confirmação da Senha"), edtSenha2);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(lblTitulo);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    edtSenha->setMinimumWidth(160);
}

void TfrmSenha::btnOKClick()
{
    // The table must be on the logged user's row, because whatever row is current is the one
    // compared against.
    const QString anterior = (*dtmSistema->tblUsuarios)[QStringLiteral("TX_SENHA")].asString();
    // Reuse is checked before agreement. If the old password is "abc" and both boxes hold "abc",
    // the reuse message is shown, not acceptance.
    if (edtSenha->text() == anterior) {
        ui::dialogs().showMessage(QStringLiteral("A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR."));
        edtSenha->setFocus();
    } else if (edtSenha->text() != edtSenha2->text()) {
        ui::dialogs().showMessage(QStringLiteral("AS SENHAS DIGITADAS NÃO COINCIDEM."));
        edtSenha->setFocus();
    } else {
        accept();
    }
}

void TfrmSenha::btnCancelarClick()
{
    reject();
}
