#pragma once
#include <QString>
#include <QVariantMap>

namespace testsupport {

class ModalScript;

// A user of the test (IDs from 100 on), read by the next login: name "NOME DE " + login,
// the password in both password columns, and any other columns given.
void addUser(int id, const QString &login, const QString &senha, const QVariantMap &more = {});

// Logs in with that name and password once the login dialog shows (the start-up sequence
// waits in it meanwhile); an empty name gives up with "Cancelar" instead. A login that
// leaves the dialog open fails the test and closes the dialog.
void logInWhenAsked(ModalScript &modals, const QString &name, const QString &senha);

} // namespace testsupport
