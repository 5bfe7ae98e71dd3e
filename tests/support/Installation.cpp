#include "support/Installation.h"

#include "os/IniFile.h"

namespace testsupport {

Installation::Installation()
{
    os::IniFile file(ini());
    file.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), database.path());
    file.writeString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), QStringLiteral("0"));
}

QString Installation::ini() const
{
    return folder.filePath(QStringLiteral("sistema.ini"));
}

TdtmSistema::Environment Installation::environment(const QStringList &arguments) const
{
    return {folder.path(), arguments, folder.filePath(QStringLiteral("impressora.ini"))};
}

} // namespace testsupport
