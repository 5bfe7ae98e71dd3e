/*
 * Sets up the web client's fixed request headers and keeps the endpoint address only when
 * EnderecoAceito accepts it. The address is the trimmed [Remoto] Api entry of sistema.ini; a
 * refused or missing one leaves EnderecoApi empty.
 */
#include "data/udtmRemoto.h"

#include "os/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QUrl>

TdtmRemoto *dtmRemoto = nullptr;

const QByteArray TdtmRemoto::Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QByteArray TdtmRemoto::UserAgent =
    "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/56.0.2924.87 Safari/537.36";

// Uses the executable's folder as the place to find sistema.ini.
TdtmRemoto::TdtmRemoto(QObject *parent) : TdtmRemoto(QCoreApplication::applicationDirPath(), parent)
{
}

TdtmRemoto::TdtmRemoto(const QString &programFolder, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dtmRemoto"));
    Cabecalhos = {{"X-Requested-With", "XMLHttpRequest"}, {"AuthToken", "7ca31d64985e96217a508782af85e7e2"}};
    const QString endereco = EnderecoConfigurado(programFolder);
    // An empty entry makes a URL that is invalid or has no host, so it is refused here as well.
    if (EnderecoAceito(QUrl(endereco)))
        EnderecoApi = endereco;
}

QString TdtmRemoto::EnderecoConfigurado(const QString &programFolder)
{
    const os::IniFile ini(QDir(programFolder).filePath(QStringLiteral("sistema.ini")));
    return ini.readString(QStringLiteral("Remoto"), QStringLiteral("Api"), QString()).trimmed();
}

bool TdtmRemoto::EnderecoAceito(const QUrl &endereco)
{
    if (!endereco.isValid() || endereco.host().isEmpty())
        return false;
    const QString esquema = endereco.scheme().toLower();
    if (esquema == QLatin1String("https"))
        return true;
    if (esquema != QLatin1String("http"))
        return false;
    // Only a loopback address written as such: a name could be made to resolve anywhere.
    return QHostAddress(endereco.host()).isLoopback();
}
