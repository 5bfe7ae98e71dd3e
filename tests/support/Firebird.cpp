/*
 * Finds the Firebird pieces tests need: command-line tools by name, a fixed message for a missing
 * tool, and the folder holding the client library's messages, plugins and character sets.
 */
#include "support/Firebird.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <dlfcn.h>
#include <firebird/Interface.h>

namespace testsupport {

QString firebirdTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    // The fixed install folders are searched only when PATH has no match, in the order listed.
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"),
                                                 QStringLiteral("/usr/lib/firebird/3.0/bin"),
                                                 QStringLiteral("/opt/firebird/bin")});
}

QByteArray missingFirebirdTool(const QString &name)
{
    return (name + QStringLiteral(" was found neither on PATH nor in /usr/bin: install Debian's firebird3.0-utils "
                                  "(scripts/install-deps)"))
        .toUtf8();
}

QString firebirdSystemFolder()
{
    QStringList candidates;
    Dl_info info{};
    // dladdr gives the file of the loaded library defining fb_get_master_interface; e.g.
    // /usr/lib/x86_64-linux-gnu/libfbclient.so.2 yields /usr/lib/x86_64-linux-gnu/firebird/3.0,
    // with links resolved.
    if (dladdr(reinterpret_cast<void *>(&Firebird::fb_get_master_interface), &info) && info.dli_fname)
        candidates << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath() + QStringLiteral("/firebird/3.0");
    for (const QString &lib : {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64")}) {
        const QDir dir(lib);
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            candidates << dir.filePath(sub) + QStringLiteral("/firebird/3.0");
        candidates << lib + QStringLiteral("/firebird/3.0");
    }
    // The first candidate holding intl/libfbintl.so wins, so the loaded library's own folder beats
    // the scanned lib folders.
    for (const QString &c : std::as_const(candidates))
        if (QFileInfo::exists(c + QStringLiteral("/intl/libfbintl.so")))
            return c;
    return QString();
}

} // namespace testsupport
