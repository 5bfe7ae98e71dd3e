#include "os/RawPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <stdexcept>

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

void gravar(const QString &impressora, const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    const bool device = !QFileInfo(path).isFile() && QFileInfo::exists(path);
    const QIODevice::OpenMode mode = device ? QIODevice::WriteOnly | QIODevice::Unbuffered : QIODevice::WriteOnly;
    if (!file.open(mode) || file.write(bytes) != bytes.size() || !file.flush())
        falha(QStringLiteral("Não foi possível imprimir em %1: %2").arg(impressora, file.errorString()));
    file.close();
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
