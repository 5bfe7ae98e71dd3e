/*
 * Puts test users straight into SIS_USUARIOS and scripts the answer to the login dialog, using the
 * Sql and ModalScript helpers; addUser has to run before the login that reads the user.
 */
#include "support/Login.h"

#include "data/udtmSistema.h"
#include "frame/ufrmLogin.h"
#include "support/Modal.h"
#include "support/Sql.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace testsupport {

void addUser(int id, const QString &login, const QString &senha, const QVariantMap &more)
{
    QVariantMap values{{QStringLiteral("ID_USUARIO"), id},
                       {QStringLiteral("TX_NOME"), QStringLiteral("NOME DE ") + login},
                       {QStringLiteral("TX_USUARIO"), login},
                       {QStringLiteral("TX_SENHA"), senha},
                       {QStringLiteral("TX_SENHA2"), senha}};
    // Columns given in more replace the defaults of the same name, e.g. a TX_SENHA2 there
    // overrides the copy of senha.
    values.insert(more);
    QStringList params;
    for (const QString &column : values.keys())
        params << QLatin1Char(':') + column;
    exec(QStringLiteral("INSERT INTO SIS_USUARIOS (%1) VALUES (%2)").arg(values.keys().join(u','), params.join(u',')), values);
    dtmSistema->tblUsuarios->close();
}

void logInWhenAsked(ModalScript &modals, const QString &name, const QString &senha)
{
    // Captured by value: the act runs later, from the script's poll, after this function has
    // returned.
    modals.expect<TfrmLogin>([name, senha](TfrmLogin &login) {
        if (name.isEmpty()) {
            login.btnCancelar->click();
            return;
        }
        login.edtNome->setText(name);
        login.edtSenha->setText(senha);
        login.btnOK->click();
    });
}

} // namespace testsupport
