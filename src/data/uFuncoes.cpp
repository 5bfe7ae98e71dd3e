/*
 * Text helpers for fixed-width columns and codes, plus the hand-off of a message to the mail
 * client. Each text function works on a copy of its input and returns the result. EnviarEmailMAPI
 * checks the address, collects the attachments that exist and reports failures through
 * ui::dialogs().
 */
#include "data/uFuncoes.h"

#include "os/Shell.h"
#include "ui/Dialogs.h"

#include <QFileInfo>

namespace {

// Blanks and control characters only, at both ends: a no-break space or another
// Unicode blank is part of the text on a receipt.
QString aparar(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Drops code points up to 0x20 (the space, tab, CR, LF and the other control characters) from
    // both ends; an all-blank text gives an empty string.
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
    // With truncation on, leftJustified both pads and cuts: "ab" at width 4 gives "ab  ", and
    // "abcdef" at width 4 gives "abcd".
    return aparar(texto).leftJustified(tamanho, QLatin1Char(' '), true);
}

QString PreencherEsquerda(const QString &texto, int tamanho)
{
    // Without truncation, " x " at width 3 gives "  x" and "abcd" at width 2 stays "abcd"; a
    // negative width counts as 0.
    return aparar(texto).rightJustified(qMax(tamanho, 0), QLatin1Char(' '));
}

QString PreencherZeros(const QString &texto, int tamanho)
{
    if (tamanho <= 0)
        return QString();
    // Pads first, then keeps the tail: "7" at width 3 gives "007", and "12345" at width 3 gives
    // "345", losing the leading digits.
    return texto.rightJustified(tamanho, QLatin1Char('0')).right(tamanho);
}

QString RemoverAcentos(const QString &texto)
{
    QString resultado = texto;
    for (QChar &c : resultado) {
        const char16_t u = c.unicode();
        // Only U+00C0 to U+00FF are looked up, at index u - 0xC0 among the 64 entries. A '\0'
        // entry, or any character outside that range, is left as it is.
        if (u >= 0xC0 && u <= 0xFF && kSemAcento[u - 0xC0] != u'\0')
            c = QChar(kSemAcento[u - 0xC0]);
    }
    return resultado;
}

QString SomenteNumeros(const QString &texto)
{
    QString digitos;
    for (const QChar c : texto) {
        // Keeps only ASCII digits; other Unicode digits, signs and separators are dropped, so
        // "12.345-6" gives "123456".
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
    // An empty antigo is never searched for. Otherwise exactly antigo.size() characters at the
    // first match are replaced, so later occurrences stay.
    const qsizetype em = antigo.isEmpty() ? -1 : texto.indexOf(antigo);
    if (em < 0)
        return texto;
    QString resultado = texto;
    return resultado.replace(em, antigo.size(), novo);
}

QString MensagemEnderecoInvalido(const QString &Endereco)
{
    return QStringLiteral("O e-mail do destinatário \"%1\" não é válido.\rInforme um único endereço, como nome@empresa.com.br.")
        .arg(Endereco.trimmed());
}

bool EnviarEmailMAPI(const QString &Endereco, const QString &Assunto, const QString &Mensagem, bool EnviarDireto,
                     const QStringList &Anexos)
{
    Q_UNUSED(EnviarDireto);
    // The address is trimmed before it is checked and sent. An empty address skips the check and
    // the message still goes to the mail client.
    os::MailMessage mensagem{Endereco.trimmed(), Assunto, Mensagem, {}};
    // Only an address the mail client cannot take for anything else goes to it.
    if (!mensagem.recipient.isEmpty() && !os::isPlainMailAddress(mensagem.recipient)) {
        ui::dialogs().message(MensagemEnderecoInvalido(Endereco), ui::Dialogs::Error, ui::Dialogs::Ok);
        return false;
    }
    for (const QString &anexo : Anexos) {
        const QFileInfo arquivo(anexo);
        // Only paths naming an existing regular file are attached, and they are passed as absolute
        // paths; directories and missing files are skipped without notice.
        if (arquivo.isFile())
            mensagem.attachments << arquivo.absoluteFilePath();
    }
    const int codigo = os::sendMail(mensagem);
    if (codigo == os::mapi::Success)
        return true;
    // A user abort ends quietly. Any other code that is not success is shown in a dialog, using CR
    // (QChar 13) as the line break.
    if (codigo != os::mapi::UserAbort)
        ui::dialogs().message(QStringLiteral("Ocorreu um erro inesperado!") + QChar(13) + QStringLiteral("Código: ")
                                  + QString::number(codigo),
                              ui::Dialogs::Error, ui::Dialogs::Ok);
    return false;
}
