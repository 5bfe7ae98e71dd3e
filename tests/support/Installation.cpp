/*
 * Sets up a throwaway program folder whose sistema.ini points Dados/Dir at the test database and
 * sets AjustarDataHora to 0. exec and scalar reach that database directly.
 */
#include "support/Installation.h"

#include "db/Connection.h"
#include "db/Statement.h"
#include "os/IniFile.h"

namespace testsupport {

Installation::Installation() : Installation(QStringList{})
{
}

Installation::Installation(const QStringList &schemaFiles) : database(schemaFiles)
{
    os::IniFile file(ini());
    file.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), database.path());
    file.writeString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), QStringLiteral("0"));
}

QString Installation::ini() const
{
    return folder.filePath(QStringLiteral("sistema.ini"));
}

// The third element names impressora.ini inside the folder; the file is not created here.
TdtmSistema::Environment Installation::environment(const QStringList &arguments) const
{
    return {folder.path(), arguments, folder.filePath(QStringLiteral("impressora.ini"))};
}

// Each call opens its own connection on the database path, apart from any data module's.
void Installation::exec(const QString &sql, const QVariantMap &params) const
{
    db::Connection conn;
    conn.setDatabaseName(database.path());
    conn.connect();
    db::Statement::exec(conn, sql, params);
}

QVariant Installation::scalar(const QString &sql, const QVariantMap &params) const
{
    db::Connection conn;
    conn.setDatabaseName(database.path());
    conn.connect();
    return db::Statement::scalar(conn, sql, params);
}

} // namespace testsupport
