#include "os/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

namespace os {
namespace {

// A name with a folder in it is taken as it is; a bare one is looked for in the
// program's folder, then in each folder of PATH.
QString resolve(const QString &name, bool executable)
{
    const auto usable = [executable](const QFileInfo &info) {
        return info.isFile() && (!executable || info.isExecutable());
    };
    if (name.contains(u'/'))
        return usable(QFileInfo(name)) ? QFileInfo(name).absoluteFilePath() : QString();
    QStringList folders{programFolder()};
    folders += QString::fromLocal8Bit(qgetenv("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfo info(QDir(folder), name);
        if (usable(info))
            return info.absoluteFilePath();
    }
    return QString();
}

} // namespace

QString programFolder()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

QString computerName()
{
    return QSysInfo::machineHostName();
}

bool shellOpen(const QString &fileOrUrl)
{
    if (fileOrUrl.isEmpty())
        return false;
    const QUrl url(fileOrUrl);
    if (url.scheme().size() > 1 && !url.isLocalFile())
        return QDesktopServices::openUrl(url);
    const QString local = url.isLocalFile() ? url.toLocalFile() : fileOrUrl;
    const QString file = resolve(local, false);
    if (file.isEmpty())
        return false;
    // Files on shared folders often carry the execute bit: a document that will
    // not start is opened instead.
    if (QFileInfo(file).isExecutable() && QProcess::startDetached(file, {}))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    const QString file = resolve(program, true);
    return !file.isEmpty() && QProcess::startDetached(file, arguments);
}

} // namespace os
