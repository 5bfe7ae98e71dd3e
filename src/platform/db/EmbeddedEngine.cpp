#include "db/EmbeddedEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <dlfcn.h>
#include <firebird/Interface.h>
#include <unistd.h>

namespace db {

namespace {

const QString serverMode = QStringLiteral("ServerMode = SuperClassic");

// Debian's Firebird folder (firebird.msg, plugins/, intl/ ...). It lies beside the
// client library we are linked with; the usual places are tried after that.
QString systemFirebirdFolder()
{
    QStringList candidates;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&Firebird::fb_get_master_interface), &info) && info.dli_fname)
        candidates << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath() + QStringLiteral("/firebird/3.0");
    for (const QString &lib : {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64"), QStringLiteral("/lib")}) {
        const QDir dir(lib);
        for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            candidates << dir.filePath(sub) + QStringLiteral("/firebird/3.0");
        candidates << lib + QStringLiteral("/firebird/3.0");
    }
    for (const QString &c : std::as_const(candidates))
        if (QFileInfo::exists(c + QStringLiteral("/plugins")) && QFileInfo::exists(c + QStringLiteral("/firebird.msg")))
            return c;
    return QString();
}

bool sameSize(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.size() == fb.size();
}

bool complete(const QString &root, const QString &system)
{
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::ReadOnly) || !QString::fromUtf8(conf.readAll()).contains(serverMode))
        return false;
    for (const char *name : {"firebird.msg", "plugins", "lib", "UDF", "plugins.conf", "intl/fbintl.conf"})
        if (!QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(name)))
            return false;
    // The character sets library must be a real file, and the one installed now.
    const QString intl = root + QStringLiteral("/intl/libfbintl.so");
    return !QFileInfo(intl).isSymLink() && sameSize(intl, system + QStringLiteral("/intl/libfbintl.so"));
}

bool build(const QString &folder, const QString &system)
{
    if (!QDir().mkpath(folder + QStringLiteral("/intl")))
        return false;
    bool ok = true;
    for (const char *name : {"firebird.msg", "plugins", "lib", "UDF"})
        ok = ok && QFile::link(system + QLatin1Char('/') + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name));
    // plugins.conf and fbintl.conf are links into /etc on Debian: copying reads through them.
    ok = ok && QFile::copy(system + QStringLiteral("/plugins.conf"), folder + QStringLiteral("/plugins.conf"));
    ok = ok && QFile::copy(system + QStringLiteral("/intl/fbintl.conf"), folder + QStringLiteral("/intl/fbintl.conf"));
    // A link here would make the engine look for the character sets beside the
    // link's target and miss WIN1252: it has to be a copy.
    ok = ok && QFile::copy(system + QStringLiteral("/intl/libfbintl.so"), folder + QStringLiteral("/intl/libfbintl.so"));
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    ok = ok && conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        // SuperClassic lets several programs on this machine open one database file.
        QTextStream(&conf) << serverMode << '\n';
        ok = conf.flush();
    }
    return ok;
}

} // namespace

QString prepareEmbeddedEngine()
{
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return qEnvironmentVariable("FIREBIRD");
    const QString system = systemFirebirdFolder();
    if (system.isEmpty())
        return QString();  // the engine runs with its built-in settings
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/plimo-%1").arg(getuid());
    const QString root = base + QStringLiteral("/plimo/firebird-root");

    if (!complete(root, system)) {
        // Built aside and moved in with one rename, so that a program starting at
        // the same moment never sees half a folder.
        const QString suffix = QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
        const QString fresh = root + QStringLiteral(".new") + suffix;
        QDir(fresh).removeRecursively();
        if (!build(fresh, system)) {
            QDir(fresh).removeRecursively();
            return QString();
        }
        if (QFileInfo::exists(root)) {
            const QString old = root + QStringLiteral(".old") + suffix;
            QDir().rename(root, old);
            QDir(old).removeRecursively();
        }
        if (!QDir().rename(fresh, root))
            QDir(fresh).removeRecursively();  // another program got there first
        if (!complete(root, system))
            return QString();
    }
    qputenv("FIREBIRD", QFile::encodeName(root));
    return root;
}

} // namespace db
