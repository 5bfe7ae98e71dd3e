#include "data/ErrorLog.h"

#include "core/Cp1252.h"
#include "core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QByteArray formatEntry(const ErrorLogEntry &e)
{
    QString text = kCrLf;
    text += e.when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(" - Módulo: ") + e.module
            + QStringLiteral(" - Formulário: ") + e.form + QStringLiteral(" - Versão: ") + e.version
            + QStringLiteral(" - Computador: ") + e.computer + QStringLiteral(" - Usuário: ") + e.user + kCrLf;
    text += kCrLf;
    // A line of the server's may itself hold line breaks; every one becomes CR LF.
    for (const QString &line : e.message)
        text += core::withLineFeeds(line).replace(QLatin1Char('\n'), kCrLf) + kCrLf;
    text += kCrLf;
    text += QString(82, QLatin1Char('=')) + kCrLf;
    return cp1252::encode(text);
}

[[noreturn]] void failWriting(const QString &path, const QString &reason)
{
    throw ErrorLogWriteError(
        QStringLiteral("Erro de entrada/saída ao gravar o registro de erros \"%1\": %2").arg(path, reason));
}

[[noreturn]] void failWriting(const QString &path, int error)
{
    failWriting(path, QString::fromStdString(std::generic_category().message(error)));
}

// Closes the descriptor when it goes.
struct Descriptor {
    int fd;
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
};

} // namespace

QString errorLogPath(const QString &programFolder, const QDate &day)
{
    return QDir(programFolder).filePath(QStringLiteral("log/log_") + day.toString(QStringLiteral("yyyyMMdd"))
                                        + QStringLiteral(".txt"));
}

void appendErrorLog(const QString &programFolder, const ErrorLogEntry &entry)
{
    const QString path = errorLogPath(programFolder, entry.when.date());
    const QByteArray bytes = formatEntry(entry);

    // The program folder may be shared: a link or a FIFO put in place of the folder or
    // of the day's file must not take the entry elsewhere, nor block the program. The
    // folder is opened once and everything below is reached through it, without
    // following links.
    const QByteArray folder = QFile::encodeName(programFolder.isEmpty() ? QStringLiteral(".") : programFolder);
    const Descriptor base(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (base.fd < 0)
        failWriting(path, errno);
    // A folder that cannot be made shows up as the folder that cannot be opened.
    ::mkdirat(base.fd, "log", 0750);
    const Descriptor log(::openat(base.fd, "log", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (log.fd < 0)
        failWriting(path, errno);

    // Other programs of the same folder append to this file at the same time: the whole
    // entry goes in one write to a file opened for appending, so entries never mix.
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    Descriptor file(::openat(log.fd, name.constData(),
                                   O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0640));
    if (file.fd < 0)
        failWriting(path, errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        failWriting(path, errno);
    if (!S_ISREG(info.st_mode))
        failWriting(path, QStringLiteral("não é um arquivo comum"));

    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failWriting(path, n < 0 ? errno : ENOSPC);
        done += n;
    }
    // A file on a network folder may report a lost write only when it is closed.
    if (::close(std::exchange(file.fd, -1)) != 0)
        failWriting(path, errno);
}
