#pragma once
#include "core/Money.h"
#include "os/Clock.h"
#include "os/Shell.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

// General routines of the program: padding and cleaning of text for fixed-width
// printing and codes, rounding of money, the PC clock and the computer's name.
//
// The three one-liners over the platform are kept in this header: the data modules
// call them, and those link below this folder.

// Sets the PC clock to the given local time, to the second. Without the right to do
// it nothing happens and nothing is reported.
inline void AcertarRelogio(const QDateTime &dataHora)
{
    os::Clock::setSystemClock(dataHora.addMSecs(-dataHora.time().msec()));
}

// Half a cent goes away from zero: 2.345 -> 2.35, -1.235 -> -1.24.
inline core::Money Arredondar(core::Money valor)
{
    return valor.rounded2();
}

// The computer's name; empty when it cannot be read.
inline QString NomeComputador()
{
    return os::computerName();
}

// A left-aligned column: the trimmed text, cut or filled with blanks to exactly tamanho.
QString PreencherDireita(const QString &texto, int tamanho);
// A right-aligned column: the trimmed text with blanks in front up to tamanho; a
// longer text is returned whole.
QString PreencherEsquerda(const QString &texto, int tamanho);
// The text, untrimmed, with "0" in front, keeping its last tamanho characters.
QString PreencherZeros(const QString &texto, int tamanho);
// Accented vowels and the cedilla without their marks (Á -> A, ç -> c); other letters
// (Ñ, Å, Æ, Ý, ÿ ...) are kept. The length never changes.
QString RemoverAcentos(const QString &texto);
// The digits 0 to 9 of the text, in their order.
QString SomenteNumeros(const QString &texto);
// Every antigo becomes novo.
QString TrocarCaractere(const QString &texto, QChar antigo, QChar novo);
// The first occurrence of antigo (case-sensitive) replaced by novo; the text unchanged
// when there is none, or when antigo is empty.
QString SubstituirTexto(const QString &texto, const QString &antigo, const QString &novo);

// Hands a message to the mail client (os::sendMail). Attachments whose file does not
// exist are left out. True when the client took the message; false when the user gave
// up or there is no mail client, silently; any other failure is shown with its code. An
// address that is not one plain address is refused with MensagemEnderecoInvalido and
// nothing is sent. EnviarDireto cannot be honoured: the desktop client always shows the
// message first.
bool EnviarEmailMAPI(const QString &Endereco, const QString &Assunto, const QString &Mensagem, bool EnviarDireto,
                     const QStringList &Anexos = {});
// The refusal of an address that is not one plain address.
QString MensagemEnderecoInvalido(const QString &Endereco);
