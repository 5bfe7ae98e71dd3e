#include "db/EmbeddedEngine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <firebird/Interface.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

// Locks shared by the programs on one database file that outlive a killed program.
//
// The engine keeps each database's lock table (and its event and monitoring areas) in memory
// that every program on the file maps, guarded by process-shared mutexes. The engine built
// for this system makes them plain mutexes: a program killed while it holds one (the lock
// table's is taken at every page or record lock, so a long unit of work holds it a good part of
// its time) leaves it taken for good, and every other program on the file stops at its next
// lock, for ever. The engine knows how to finish the work of a program that died holding the
// lock table (it marks the holder in the table), but it only gets there when the mutex is a
// robust one, which the system hands to the next taker with EOWNERDEAD once its holder is
// gone. So every process-shared mutex of this process is made robust, and the calls that take
// one accept EOWNERDEAD as taken, once the mutex is marked consistent again; the engine's calls
// reach these because the executable exports them (see CMakeLists.txt). Private mutexes are
// untouched: they never answer EOWNERDEAD.
namespace {

template <typename F>
F systemFunction(std::atomic<F> &cache, const char *name)
{
    F f = cache.load(std::memory_order_acquire);
    if (!f) {
        f = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
        cache.store(f, std::memory_order_release);
    }
    return f;
}

int taken(pthread_mutex_t *mutex, int result)
{
    if (result != EOWNERDEAD)
        return result;
    ::pthread_mutex_consistent(mutex);
    return 0;
}

using SetShared = int (*)(pthread_mutexattr_t *, int);
using Lock = int (*)(pthread_mutex_t *);
using Wait = int (*)(pthread_cond_t *, pthread_mutex_t *);
using TimedWait = int (*)(pthread_cond_t *, pthread_mutex_t *, const struct timespec *);
std::atomic<SetShared> systemSetShared{nullptr};
std::atomic<Lock> systemLock{nullptr};
std::atomic<Lock> systemTryLock{nullptr};
std::atomic<Wait> systemWait{nullptr};
std::atomic<TimedWait> systemTimedWait{nullptr};

} // namespace
} // namespace db

extern "C" {

int pthread_mutexattr_setpshared(pthread_mutexattr_t *attributes, int shared)
{
    const int result = db::systemFunction(db::systemSetShared, "pthread_mutexattr_setpshared")(attributes, shared);
    if (result == 0 && shared == PTHREAD_PROCESS_SHARED)
        ::pthread_mutexattr_setrobust(attributes, PTHREAD_MUTEX_ROBUST);
    return result;
}

int pthread_mutex_lock(pthread_mutex_t *mutex)
{
    return db::taken(mutex, db::systemFunction(db::systemLock, "pthread_mutex_lock")(mutex));
}

int pthread_mutex_trylock(pthread_mutex_t *mutex)
{
    return db::taken(mutex, db::systemFunction(db::systemTryLock, "pthread_mutex_trylock")(mutex));
}

// Waiting on a condition takes its mutex again on waking: that may find its holder gone too.
// The waiter wakes as from a spurious wake-up, the mutex taken.
int pthread_cond_wait(pthread_cond_t *condition, pthread_mutex_t *mutex)
{
    return db::taken(mutex, db::systemFunction(db::systemWait, "pthread_cond_wait")(condition, mutex));
}

int pthread_cond_timedwait(pthread_cond_t *condition, pthread_mutex_t *mutex, const struct timespec *until)
{
    return db::taken(mutex, db::systemFunction(db::systemTimedWait, "pthread_cond_timedwait")(condition, mutex, until));
}

} // extern "C"

namespace db {

namespace {

const QString lockFolderName = QStringLiteral("firebird-lock");

// Chosen once per process: the engine reads FIREBIRD_LOCK at its first attach and
// never again.
bool lockChosen = false;

[[noreturn]] void refuse(const QString &message)
{
    throw EngineSetupError(message.toStdString());
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool lstatOf(const QString &path, struct stat &st) { return ::lstat(native(path).constData(), &st) == 0; }

// Empty when path is a real folder (not a link) of this user, or of root when
// rootToo, that nobody else may write to.
QString privateFolderProblem(const QString &path, bool rootToo)
{
    struct stat st {};
    if (!lstatOf(path, st))
        return QStringLiteral("não existe");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("é um link, não uma pasta");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("não é uma pasta");
    if (st.st_uid != ::geteuid() && !(rootToo && st.st_uid == 0))
        return QStringLiteral("pertence a outro usuário");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("outros usuários podem gravar nela");
    return QString();
}

// A regular file of this user that nobody else may write to.
bool privateFile(const QString &path)
{
    struct stat st {};
    return lstatOf(path, st) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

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

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The system's configuration (Debian links it to /etc) with the settings this program
// depends on put last, and the system's own lines for them turned into comments.
QByteArray engineConfiguration(const QString &system)
{
    static const QRegularExpression ours(QStringLiteral("^\\s*(ServerMode|UdfAccess|AuthClient|WireCrypt|DefaultDbCachePages)\\s*="),
                                         QRegularExpression::CaseInsensitiveOption);
    QFile file(system + QStringLiteral("/firebird.conf"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (ours.match(QString::fromUtf8(line)).hasMatch())
            out += "# (replaced below) ";
        out += line + '\n';
    }
    out += "\n# Plimo's own settings.\n"
           // Several programs on this machine open one database file.
           "ServerMode = SuperClassic\n"
           // A database file must never make the program load native code.
           "UdfAccess = None\n"
           // Each connection has a cache of its own in this mode: room for what a balance or a
           // report reads (16 MB at the usual page size) rather than the default 256 pages.
           "DefaultDbCachePages = 2048\n"
           // Towards a server: no legacy passwords, nothing readable on the wire.
           "AuthClient = Srp256, Srp\n"
           "WireCrypt = Required\n";
    return out;
}

const char *const linkedNames[] = {"firebird.msg", "plugins", "lib", "UDF"};
const char *const copiedNames[] = {"plugins.conf", "intl/fbintl.conf"};

bool complete(const QString &root, const QString &system, const QByteArray &configuration)
{
    if (!privateFolderProblem(root, false).isEmpty() || !privateFolderProblem(root + QStringLiteral("/intl"), false).isEmpty())
        return false;
    const QString conf = root + QStringLiteral("/firebird.conf");
    if (!privateFile(conf) || readAll(conf) != configuration)
        return false;  // also a root built before these settings
    for (const char *name : linkedNames) {
        const QFileInfo link(root + QLatin1Char('/') + QLatin1String(name));
        if (!link.isSymLink() || link.symLinkTarget() != system + QLatin1Char('/') + QLatin1String(name))
            return false;
    }
    for (const char *name : copiedNames) {
        const QString copy = root + QLatin1Char('/') + QLatin1String(name);
        if (!privateFile(copy) || readAll(copy) != readAll(system + QLatin1Char('/') + QLatin1String(name)))
            return false;
    }
    // The character sets library is native code the engine loads: ours, and the one
    // installed now.
    const QString intl = root + QStringLiteral("/intl/libfbintl.so");
    return privateFile(intl) && QFileInfo(intl).size() == QFileInfo(system + QStringLiteral("/intl/libfbintl.so")).size();
}

bool build(const QString &folder, const QString &system, const QByteArray &configuration)
{
    if (::mkdir(native(folder).constData(), 0700) != 0 || ::mkdir(native(folder + QStringLiteral("/intl")).constData(), 0700) != 0)
        return false;
    bool ok = true;
    for (const char *name : linkedNames)
        ok = ok && QFile::link(system + QLatin1Char('/') + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name));
    // plugins.conf and fbintl.conf are links into /etc on Debian: copying reads through them.
    for (const char *name : copiedNames)
        ok = ok && QFile::copy(system + QLatin1Char('/') + QLatin1String(name), folder + QLatin1Char('/') + QLatin1String(name));
    // A link here would make the engine look for the character sets beside the
    // link's target and miss WIN1252: it has to be a copy.
    ok = ok && QFile::copy(system + QStringLiteral("/intl/libfbintl.so"), folder + QStringLiteral("/intl/libfbintl.so"));
    QFile conf(folder + QStringLiteral("/firebird.conf"));
    ok = ok && conf.open(QIODevice::WriteOnly | QIODevice::Truncate) && conf.write(configuration) == configuration.size()
         && conf.flush();
    return ok;
}

// This user's folder for the engine's files: in the user's cache, else a private one in
// /tmp. Made 0700 on first use; one another user made or can write to is refused.
QString userFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QString folder;
    if (!base.isEmpty() && QDir().mkpath(base)) {
        folder = base + QStringLiteral("/plimo");
    } else {
        folder = QDir::tempPath() + QStringLiteral("/plimo-%1").arg(::geteuid());
    }
    ::mkdir(native(folder).constData(), 0700);
    const QString problem = privateFolderProblem(folder, false);
    if (!problem.isEmpty())
        refuse(QStringLiteral("A pasta \"%1\", onde o programa guarda a configuração do banco de dados, %2.\n"
                              "Ela deve ser uma pasta do próprio usuário, sem permissão de gravação para outros; "
                              "apague-a ou corrija-a e abra o programa de novo.")
                   .arg(folder, problem));
    return folder;
}

struct EngineRoot {
    QString system;
    QByteArray configuration;
    QString folder;
};

// The engine's folder for the system's Firebird and the configuration built from it. Each
// configuration has a folder of its own (named by its digest), so that programs of another
// version, or started after the system's settings changed, never replace the folder a running
// program reads.
EngineRoot engineRoot()
{
    EngineRoot r;
    r.system = systemFirebirdFolder();
    if (r.system.isEmpty())
        refuse(QStringLiteral("O Firebird 3 não foi encontrado neste computador (pacote firebird3.0-server-core)."));
    r.configuration = engineConfiguration(r.system);
    if (r.configuration.isEmpty())
        refuse(QStringLiteral("Não foi possível ler a configuração do Firebird em \"%1/firebird.conf\".").arg(r.system));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QFile::encodeName(r.system));
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(r.configuration);
    r.folder = userFolder() + QStringLiteral("/firebird-root-") + QString::fromLatin1(digest.result().toHex().left(16));
    return r;
}

QString prepareRoot()
{
    if (!sharedLocksSurviveKilledPrograms())
        refuse(QStringLiteral("Este executável foi montado sem as travas que protegem o banco de dados quando um programa "
                              "é encerrado à força; monte-o de novo com o CMakeLists.txt do projeto."));
    if (qEnvironmentVariableIsSet("FIREBIRD")) {
        const QString given = qEnvironmentVariable("FIREBIRD");
        // Given from outside it may be a link (to the system's folder, say); what it
        // points at must still be beyond other users' reach.
        const QString problem = privateFolderProblem(QFileInfo(given).canonicalFilePath().isEmpty()
                                                         ? given : QFileInfo(given).canonicalFilePath(), true);
        if (!problem.isEmpty())
            refuse(QStringLiteral("A pasta do Firebird \"%1\" (variável FIREBIRD) %2.").arg(given, problem));
        return given;
    }
    const EngineRoot engine = engineRoot();
    const QString &system = engine.system;
    const QByteArray &configuration = engine.configuration;
    const QString &root = engine.folder;

    // Programs of this user starting at the same moment (the tests start many) build the
    // folder one at a time: none may replace the folder another has just put in place.
    const QByteArray lockPath = native(userFolder() + QStringLiteral("/firebird-root.lock"));
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    struct Unlock {
        int fd;
        ~Unlock()
        {
            if (fd >= 0)
                ::close(fd);  // releases the lock
        }
    } unlock{lockFd};
    if (!complete(root, system, configuration)) {
        // Built aside and moved in with one rename, so that a program starting at
        // the same moment never sees half a folder.
        const QString suffix = QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
        const QString fresh = root + QStringLiteral(".new") + suffix;
        QDir(fresh).removeRecursively();
        if (!build(fresh, system, configuration)) {
            QDir(fresh).removeRecursively();
            refuse(QStringLiteral("Não foi possível preparar a pasta do Firebird \"%1\".").arg(root));
        }
        struct stat st {};
        if (complete(root, system, configuration)) {
            QDir(fresh).removeRecursively();  // another program finished it meanwhile; it may be using it
        } else if (lstatOf(root, st)) {
            const QString old = root + QStringLiteral(".old") + suffix;
            QDir().rename(root, old);
            if (S_ISDIR(st.st_mode))
                QDir(old).removeRecursively();
            else
                QFile::remove(old);
        }
        if (::rename(native(fresh).constData(), native(root).constData()) != 0)
            QDir(fresh).removeRecursively();  // another program got there first
        if (!complete(root, system, configuration))
            refuse(QStringLiteral("Não foi possível preparar a pasta do Firebird \"%1\".").arg(root));
    }
    qputenv("FIREBIRD", native(root));
    return root;
}

void useLockFolder(const QString &folder)
{
    qputenv("FIREBIRD_LOCK", native(folder));
    lockChosen = true;
}

// FIREBIRD_LOCK given from outside (a program that started this one, say): used as
// it is, once checked. False when none is given.
bool useGivenLockFolder(const QString &databasePath)
{
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return false;
    const QString given = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!QFileInfo::exists(given))
        ::mkdir(native(given).constData(), 0700);
    const QString problem = lockFolderProblem(given, databasePath);
    if (!problem.isEmpty())
        refuse(QStringLiteral("A pasta de travas do Firebird \"%1\" (variável FIREBIRD_LOCK) %2.").arg(given, problem));
    useLockFolder(given);
    return true;
}

void usePrivateLockFolder()
{
    const QString folder = userFolder() + QStringLiteral("/firebird-lock");
    ::mkdir(native(folder).constData(), 0700);
    const QString problem = privateFolderProblem(folder, false);
    if (!problem.isEmpty())
        refuse(QStringLiteral("A pasta de travas do Firebird \"%1\" %2.").arg(folder, problem));
    useLockFolder(folder);
}

} // namespace

bool isServerPath(const QString &databasePath)
{
    // "host:path" and "host/port:path"; an absolute local path may hold a colon too.
    return !databasePath.startsWith(QLatin1Char('/')) && databasePath.indexOf(QLatin1Char(':')) > 0;
}

QString lockFolderFor(const QString &databasePath)
{
    if (databasePath.isEmpty() || isServerPath(databasePath))
        return QString();
    // The real file's folder, so that programs reaching it through different links
    // still share one lock folder.
    const QFileInfo file(databasePath);
    const QString real = file.canonicalFilePath();
    return (real.isEmpty() ? file.absolutePath() : QFileInfo(real).absolutePath()) + QLatin1Char('/') + lockFolderName;
}

QString lockFolderProblem(const QString &folder, const QString &databasePath)
{
    struct stat st {};
    if (!lstatOf(folder, st))
        return QStringLiteral("não existe");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("é um link, não uma pasta");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("não é uma pasta");
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("pertence a outro usuário");
    if (st.st_mode & S_IWOTH)
        return QStringLiteral("qualquer usuário pode gravar nela");
    if (st.st_mode & S_IWGRP) {
        // The users of the database share its lock folder through the file's group.
        struct stat database {};
        if (databasePath.isEmpty() || ::stat(native(databasePath).constData(), &database) != 0 || database.st_gid != st.st_gid)
            return QStringLiteral("usuários de outro grupo que o do banco de dados podem gravar nela");
    }
    return QString();
}

void prepareLockFolder(const QString &folder, const QString &databasePath)
{
    struct stat database {};
    const bool knowGroup = ::stat(native(databasePath).constData(), &database) == 0;
    const QByteArray path = native(folder);
    if (::mkdir(path.constData(), 0700) == 0) {
        // Shared with the users of the database through its group; the setgid bit
        // gives the engine's files that group as well.
        if (knowGroup && ::chown(path.constData(), uid_t(-1), database.st_gid) == 0)
            ::chmod(path.constData(), 02770);
    }
    const QString problem = lockFolderProblem(folder, databasePath);
    if (!problem.isEmpty())
        refuse(QStringLiteral("A pasta de travas \"%1\" do banco de dados \"%2\" %3.\n"
                              "Ela deve ser uma pasta (não um link) do usuário que abre o banco ou do root, "
                              "sem permissão de gravação para outros usuários além do grupo do banco de dados; "
                              "o scripts/create-database a cria assim.")
                   .arg(folder, databasePath, problem));
}

QString engineRootFolder()
{
    return engineRoot().folder;
}

bool sharedLocksSurviveKilledPrograms()
{
    // The engine, a library of its own, finds the functions above only when the executable
    // exports them; otherwise it gets the system's.
    return ::dlsym(RTLD_DEFAULT, "pthread_mutexattr_setpshared") == reinterpret_cast<void *>(&::pthread_mutexattr_setpshared)
           && ::dlsym(RTLD_DEFAULT, "pthread_mutex_lock") == reinterpret_cast<void *>(&::pthread_mutex_lock)
           && ::dlsym(RTLD_DEFAULT, "pthread_mutex_trylock") == reinterpret_cast<void *>(&::pthread_mutex_trylock)
           && ::dlsym(RTLD_DEFAULT, "pthread_cond_wait") == reinterpret_cast<void *>(&::pthread_cond_wait)
           && ::dlsym(RTLD_DEFAULT, "pthread_cond_timedwait") == reinterpret_cast<void *>(&::pthread_cond_timedwait);
}

QString prepareEmbeddedEngine()
{
    const QString root = prepareRoot();
    if (!lockChosen && !useGivenLockFolder(QString()))
        usePrivateLockFolder();
    return root;
}

QString prepareEmbeddedEngine(const QString &databasePath)
{
    const QString root = prepareRoot();
    if (lockChosen || useGivenLockFolder(databasePath))
        return root;
    const QString folder = lockFolderFor(databasePath);
    // A server database needs no lock folder of ours; a missing file fails to open anyway.
    if (folder.isEmpty() || !QFileInfo::exists(databasePath)) {
        usePrivateLockFolder();
        return root;
    }
    prepareLockFolder(folder, databasePath);
    useLockFolder(folder);
    return root;
}

} // namespace db
