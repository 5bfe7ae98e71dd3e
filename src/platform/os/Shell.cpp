#include "os/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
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
    QString target;
    if (url.scheme().size() > 1 && !url.isLocalFile()) {
        target = url.toString(QUrl::FullyEncoded);
    } else {
        target = resolve(url.isLocalFile() ? url.toLocalFile() : fileOrUrl, false);
        if (target.isEmpty())
            return false;
    }
    // Files on shared folders often carry the execute bit: handing them to the opener,
    // never starting them, keeps a planted program from running as a "manual".
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && QProcess::startDetached(opener, {target});
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    const QString file = resolve(program, true);
    return !file.isEmpty() && QProcess::startDetached(file, arguments);
}

// ------------------------------------------------------------------ mail

namespace {

bool isAddressLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    return c.isLetterOrNumber();
}

// Names separated by single separators, neither first nor last.
bool wellJoined(const QString &part, const QString &separators)
{
    if (part.isEmpty() || separators.contains(part.front()) || separators.contains(part.back()))
        return false;
    for (qsizetype i = 1; i < part.size(); ++i)
        if (part.at(i) == u'.' && part.at(i - 1) == u'.')
            return false;
    return true;
}

MailClient &installedClient()
{
    static MailClient client;
    return client;
}

QString mailCommand()
{
    const QString command = qEnvironmentVariable("PLIMO_MAIL_COMMAND");
    return command.isEmpty() ? QStringLiteral("xdg-email") : command;
}

// How long the mail command may take to hand the message over. A mail client that was
// not running yet is started by it in the foreground and keeps it running while the
// user writes: by then the message is in the client's hands.
constexpr int kHandOverMs = 15000;

int sendThroughDesktop(const MailMessage &message)
{
    // xdg-email refuses an option with an empty text, so empty ones are not given. The
    // address comes last, alone, and only once it is known to be a plain one.
    QStringList arguments{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        arguments << QStringLiteral("--body") << message.body;
    for (const QString &file : message.attachments)
        arguments << QStringLiteral("--attach") << file;
    if (!message.recipient.isEmpty())
        arguments << message.recipient;

    auto *process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(mailCommand(), arguments);
    if (!process->waitForStarted()) {
        delete process;
        return mapi::UserAbort;  // no mail tool at all
    }
    // The window is painted meanwhile, but takes no clicks or keys.
    QEventLoop wait;
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(kHandOverMs, &wait, &QEventLoop::quit);
    if (process->state() != QProcess::NotRunning)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        // The client is showing the message. It is left running (deleting the process
        // would end it) and cleaned up whenever it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return mapi::Success;
    }
    const bool exited = process->exitStatus() == QProcess::NormalExit;
    const int code = process->exitCode();
    delete process;
    if (!exited)
        return mapi::Failure;
    // A mail command of the site's own stands for the mail client and answers in the mail
    // interface's numbers; the desktop's tool has numbers of its own.
    return qEnvironmentVariableIsEmpty("PLIMO_MAIL_COMMAND") ? mapiResultOfXdgEmail(code) : code;
}

} // namespace

bool isPlainMailAddress(const QString &address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at != address.lastIndexOf(u'@'))
        return false;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    for (const QChar c : local)
        if (!isAddressLetter(c) && c != u'.' && c != u'_' && c != u'+' && c != u'-')
            return false;
    for (const QChar c : domain)
        if (!isAddressLetter(c) && c != u'.' && c != u'-')
            return false;
    // A leading "-" would read as an option of the mail tool.
    if (!wellJoined(local, QStringLiteral(".-")) || !wellJoined(domain, QStringLiteral(".-")))
        return false;
    for (const QString &label : domain.split(u'.'))
        if (label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
    return true;
}

int mapiResultOfXdgEmail(int exitCode)
{
    switch (exitCode) {
    case 0:
        return mapi::Success;
    case 2:  // an attached file does not exist
        return mapi::AttachmentNotFound;
    case 3:  // no tool to compose a message: no mail client here
        return mapi::UserAbort;
    case 5:  // an attached file cannot be read
        return mapi::AttachmentOpenFailure;
    default:  // 1, arguments refused; 4, the client failed; anything else
        return mapi::Failure;
    }
}

int sendMail(const MailMessage &message)
{
    if (!message.recipient.isEmpty() && !isPlainMailAddress(message.recipient))
        return mapi::InvalidRecips;
    const MailClient &client = installedClient();
    return client ? client(message) : sendThroughDesktop(message);
}

void setMailClient(MailClient client)
{
    installedClient() = std::move(client);
}

} // namespace os
