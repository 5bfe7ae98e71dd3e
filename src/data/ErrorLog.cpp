#include "data/ErrorLog.h"

#include "core/Cp1252.h"
#include "core/Text.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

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

[[noreturn]] void failWriting(const QString &path, int error)
{
    throw ErrorLogWriteError(QStringLiteral("Erro de entrada/saída ao gravar o registro de erros \"%1\": %2")
                                 .arg(path, QString::fromStdString(std::generic_category().message(error))));
}

} // namespace

QString errorLogPath(const QString &programFolder, const QDate &day)
{
    return QDir(programFolder).filePath(QStringLiteral("log/log_") + day.toString(QStringLiteral("yyyyMMdd"))
                                        + QStringLiteral(".txt"));
}

void appendErrorLog(const QString &programFolder, const ErrorLogEntry &entry)
{
    // A folder that cannot be made shows up as the file that cannot be opened.
    QDir(programFolder).mkdir(QStringLiteral("log"));

    const QString path = errorLogPath(programFolder, entry.when.date());
    const QByteArray bytes = formatEntry(entry);

    // Other programs of the same folder append to this file at the same time: the whole
    // entry goes in one write to a file opened for appending, so entries never mix.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        failWriting(path, errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            failWriting(path, error);
        }
        done += n;
    }
    if (::close(fd) != 0)
        failWriting(path, errno);
}
