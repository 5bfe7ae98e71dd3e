#include "frame/uFuncoes.h"

#include "ui/Dialogs.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

// Blanks and control characters only, at both ends: a no-break space or another
// Unicode blank is part of the text on a receipt.
QString aparar(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= u' ')
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= u' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// The Windows-1252 letters from 0xC0 to 0xFF are the same code points in Unicode;
// '\0' marks a character that keeps its place.
constexpr char16_t kSemAcento[64 + 1] =
    u"AAAAA\0\0CEEEEIIII\0\0OOOOO\0\0UUUU\0\0\0"
    u"aaaaa\0\0ceeeeiiii\0\0ooooo\0\0uuuu\0\0\0";

} // namespace

QString PreencherDireita(const QString &texto, int tamanho)
{
    if (tamanho <= 0)
        return QString();
    return aparar(texto).leftJustified(tamanho, QLatin1Char(' '), true);
}

QString PreencherEsquerda(const QString &texto, int tamanho)
{
    return aparar(texto).rightJustified(qMax(tamanho, 0), QLatin1Char(' '));
}

QString PreencherZeros(const QString &texto, int tamanho)
{
    if (tamanho <= 0)
        return QString();
    return texto.rightJustified(tamanho, QLatin1Char('0')).right(tamanho);
}

QString RemoverAcentos(const QString &texto)
{
    QString resultado = texto;
    for (QChar &c : resultado) {
        const char16_t u = c.unicode();
        if (u >= 0xC0 && u <= 0xFF && kSemAcento[u - 0xC0] != u'\0')
            c = QChar(kSemAcento[u - 0xC0]);
    }
    return resultado;
}

QString SomenteNumeros(const QString &texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            digitos.append(c);
    }
    return digitos;
}

QString TrocarCaractere(const QString &texto, QChar antigo, QChar novo)
{
    QString resultado = texto;
    return resultado.replace(antigo, novo);
}

QString SubstituirTexto(const QString &texto, const QString &antigo, const QString &novo)
{
    const qsizetype em = antigo.isEmpty() ? -1 : texto.indexOf(antigo);
    if (em < 0)
        return texto;
    QString resultado = texto;
    return resultado.replace(em, antigo.size(), novo);
}

namespace {

// xdg-email's answer when the desktop has no way to compose a message.
constexpr int kSemClienteEmail = 3;
// How long the mail command may take to hand the message over. A mail client that was
// not running yet is started by it in the foreground and keeps it running while the
// user writes: by then the message is in the client's hands.
constexpr int kEsperaEmailMs = 15000;

QString comandoEmail()
{
    const QString comando = qEnvironmentVariable("PLIMO_MAIL_COMMAND");
    return comando.isEmpty() ? QStringLiteral("xdg-email") : comando;
}

} // namespace

bool EnviarEmailMAPI(const QString &Endereco, const QString &Assunto, const QString &Mensagem, bool EnviarDireto,
                     const QStringList &Anexos)
{
    Q_UNUSED(EnviarDireto);
    // xdg-email refuses an option with an empty text, so empty ones are not given.
    QStringList argumentos{QStringLiteral("--utf8")};
    if (!Assunto.isEmpty())
        argumentos << QStringLiteral("--subject") << Assunto;
    if (!Mensagem.isEmpty())
        argumentos << QStringLiteral("--body") << Mensagem;
    for (const QString &anexo : Anexos) {
        const QFileInfo arquivo(anexo);
        if (arquivo.isFile())
            argumentos << QStringLiteral("--attach") << arquivo.absoluteFilePath();
    }
    if (!Endereco.trimmed().isEmpty())
        argumentos << Endereco.trimmed();

    auto *processo = new QProcess;
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo->start(comandoEmail(), argumentos);
    if (!processo->waitForStarted()) {
        delete processo;
        return false;
    }
    // The window is painted meanwhile, but takes no clicks or keys.
    QEventLoop espera;
    QObject::connect(processo, &QProcess::finished, &espera, &QEventLoop::quit);
    QTimer::singleShot(kEsperaEmailMs, &espera, &QEventLoop::quit);
    if (processo->state() != QProcess::NotRunning)
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    if (processo->state() != QProcess::NotRunning) {
        // The client is showing the message. It is left running (deleting the process
        // would end it) and cleaned up whenever it ends.
        QObject::connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
        return true;
    }
    const int codigo = processo->exitStatus() == QProcess::NormalExit ? processo->exitCode() : -1;
    delete processo;
    if (codigo == 0)
        return true;
    if (codigo != kSemClienteEmail)
        ui::dialogs().message(QStringLiteral("Ocorreu um erro inesperado!") + QChar(13) + QStringLiteral("Código: ")
                                  + QString::number(codigo),
                              ui::Dialogs::Error, ui::Dialogs::Ok);
    return false;
}
