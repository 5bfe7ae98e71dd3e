#include "os/RawPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace os {

namespace {

[[noreturn]] void falha(const QString &mensagem)
{
    throw std::runtime_error(mensagem.toStdString());
}

bool existe(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// The entry of folder named name, as written or else ignoring case; empty when none.
QString entrada(const QString &folder, const QString &name)
{
    const QString direct = folder.endsWith('/') ? folder + name : folder + '/' + name;
    if (existe(direct))
        return direct;
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    for (const QString &candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return folder.endsWith('/') ? folder + candidate : folder + '/' + candidate;
    return {};
}

// The path on disk the name stands for; a missing last part keeps its name as written.
QString resolver(const QString &impressora)
{
    if (existe(impressora))
        return impressora;
    const QStringList parts = impressora.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QString folder = impressora.startsWith('/') ? QStringLiteral("/") : QStringLiteral(".");
    for (int i = 0; i < parts.size() - 1; ++i) {
        const QString found = entrada(folder, parts[i]);
        if (found.isEmpty() || !QFileInfo(found).isDir())
            return {};
        folder = found;
    }
    const QString found = entrada(folder, parts.last());
    return !found.isEmpty() ? found : (folder.endsWith('/') ? folder : folder + '/') + parts.last();
}

// A port name of the settings as the device that stands for it here.
QString porta(const QString &impressora)
{
    static const QRegularExpression port(QStringLiteral("^(LPT|COM)([1-9]):?$"), QRegularExpression::CaseInsensitiveOption);
    QString name = impressora.trimmed();
    if (name.compare(QLatin1String("PRN"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("LPT1");
    const auto match = port.match(name);
    if (!match.hasMatch())
        return {};
    const int n = match.captured(2).toInt() - 1;
    const QStringList devices = match.captured(1).compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0
                                    ? QStringList{QStringLiteral("/dev/lp%1"), QStringLiteral("/dev/usb/lp%1")}
                                    : QStringList{QStringLiteral("/dev/ttyS%1"), QStringLiteral("/dev/ttyUSB%1")};
    for (const QString &device : devices)
        if (existe(device.arg(n)))
            return device.arg(n);
    return QStringLiteral("-");  // a port, but none here
}

// A reader that goes away in the middle of a receipt (a FIFO's) must end the printing with an
// error, not the program with SIGPIPE: the signal is held on this thread while writing, and
// one it raised is taken back before it is let through again.
class SemSigpipe {
public:
    SemSigpipe()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pendentes;
        sigpending(&pendentes);
        m_jaPendente = sigismember(&pendentes, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_antes);
    }
    ~SemSigpipe()
    {
        sigset_t pendentes;
        sigpending(&pendentes);
        if (!m_jaPendente && sigismember(&pendentes, SIGPIPE) == 1) {
            const timespec agora{0, 0};
            sigtimedwait(&m_pipe, nullptr, &agora);
        }
        pthread_sigmask(SIG_SETMASK, &m_antes, nullptr);
    }
    SemSigpipe(const SemSigpipe &) = delete;
    SemSigpipe &operator=(const SemSigpipe &) = delete;

private:
    sigset_t m_pipe, m_antes;
    bool m_jaPendente = false;
};

// How long a printer may take no byte before the printing is given up: a FIFO nobody reads,
// a serial port held by its flow control, a port without carrier never take any.
constexpr std::chrono::milliseconds Espera(3000);

// Writes the bytes to the device or file without ever blocking: opened without waiting (a
// FIFO without a reader, a serial port without carrier), each byte written as the device takes
// it, and given up when it takes none for a while. A terminal (a serial port) is also waited on
// until it has sent what it holds, so that closing it cannot hang.
void gravar(const QString &impressora, const QString &path, const QByteArray &bytes)
{
    const QByteArray nome = QFile::encodeName(path);
    const auto desistir = [&](const QString &motivo) {
        falha(QStringLiteral("Não foi possível imprimir em %1: %2").arg(impressora, motivo));
    };
    const auto erro = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    using Relogio = std::chrono::steady_clock;
    auto limite = Relogio::now() + Espera;
    int fd = -1;
    bool terminal = false;
    // What a serial port still holds is dropped first, so that closing it cannot hang.
    const auto semResposta = [&] {
        if (terminal)
            ::tcflush(fd, TCOFLUSH);
        desistir(QStringLiteral("a impressora não respondeu."));
    };
    const auto esperar = [&] {
        if (Relogio::now() >= limite)
            semResposta();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };

    for (;;) {
        fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != ENXIO)  // a FIFO nobody reads yet: its reader may come
            desistir(erro());
        esperar();
    }
    const auto fechar = qScopeGuard([fd] { ::close(fd); });
    terminal = ::isatty(fd);
    const SemSigpipe semSigpipe;

    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n > 0) {
            feito += n;
            limite = Relogio::now() + Espera;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            desistir(erro());
        } else {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) < 0 && errno != EINTR)
                desistir(erro());
            if (Relogio::now() >= limite)
                semResposta();
        }
    }
    if (terminal) {
        int antes = -1;
        for (;;) {
            int resta = 0;
            if (::ioctl(fd, TIOCOUTQ, &resta) != 0 || resta <= 0)
                break;
            if (resta != antes) {
                antes = resta;
                limite = Relogio::now() + Espera;
            }
            esperar();
        }
    }
}

bool executar(const QString &program, const QStringList &args, const QByteArray &input, QString *erro = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        if (erro)
            *erro = QStringLiteral("a fila não respondeu");
        return false;
    }
    if (erro)
        *erro = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

void imprimirDireto(const QString &impressora, const QByteArray &bytes)
{
    const QString nome = impressora.trimmed();
    if (nome.isEmpty())
        falha(QStringLiteral("Nenhuma impressora de balcão foi configurada."));

    if (nome.contains('/')) {
        const QString path = resolver(nome);
        if (path.isEmpty())
            falha(QStringLiteral("Não foi possível imprimir em %1: a pasta não existe.").arg(nome));
        gravar(nome, path, bytes);
        return;
    }

    const QString device = porta(nome);
    if (device == QLatin1String("-"))
        falha(QStringLiteral("Não foi possível imprimir em %1: a porta não existe neste computador.").arg(nome));
    if (!device.isEmpty()) {
        gravar(nome, device, bytes);
        return;
    }

    // A queue is named to the printing commands among their options: a name that reads as
    // one would change what they do.
    if (nome.startsWith(QLatin1Char('-')))
        falha(QStringLiteral("Não foi possível imprimir em %1: o nome não é o de uma fila de impressão.").arg(nome));
    const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lpstat.isEmpty() || lp.isEmpty() || !executar(lpstat, {QStringLiteral("-p"), nome}, {}))
        falha(QStringLiteral("A impressora %1 não foi encontrada: não é um arquivo, uma porta nem uma fila de "
                             "impressão deste computador.").arg(nome));
    QString erro;
    if (!executar(lp, {QStringLiteral("-d"), nome, QStringLiteral("-o"), QStringLiteral("raw")}, bytes, &erro))
        falha(QStringLiteral("Não foi possível imprimir em %1: %2").arg(nome, erro));
}

} // namespace os
