/*
 * Turns an amount held as text into Portuguese words using fixed word tables. setNumero normalises
 * the text to two decimals, checks that both parts are digits, then builds the words from grupo
 * (up to three digits), milhares (four to six digits) and doisDigitos, and adds the singular or
 * plural currency and fraction words. Each currency setter stores its word and calls escrever,
 * which runs setNumero again on the stored amount. Every non-empty word in the tables ends in a
 * blank, so pieces are joined by plain concatenation.
 */
#include "data/uExtenso.h"

#include "core/Format.h"

#include <QStringView>

namespace {

// Each word is followed by one blank, so that words are simply put together.
const QString kUnidades[10] = {QString(),           QStringLiteral("um "),   QStringLiteral("dois "),
                               QStringLiteral("três "), QStringLiteral("quatro "), QStringLiteral("cinco "),
                               QStringLiteral("seis "), QStringLiteral("sete "),   QStringLiteral("oito "),
                               QStringLiteral("nove ")};
const QString kDezenas[10] = {QString(),                QStringLiteral("dez "),      QStringLiteral("vinte "),
                              QStringLiteral("trinta "),    QStringLiteral("quarenta "), QStringLiteral("cinqüenta "),
                              QStringLiteral("sessenta "),  QStringLiteral("setenta "),  QStringLiteral("oitenta "),
                              QStringLiteral("noventa ")};
const QString kCentenas[10] = {QString(),                    QStringLiteral("cem "),         QStringLiteral("duzentos "),
                               QStringLiteral("trezentos "),    QStringLiteral("quatrocentos "), QStringLiteral("quinhentos "),
                               QStringLiteral("seiscentos "),   QStringLiteral("setecentos "),   QStringLiteral("oitocentos "),
                               QStringLiteral("novecentos ")};
const QString kDezADezenove[10] = {QStringLiteral("dez "),      QStringLiteral("onze "),      QStringLiteral("doze "),
                                   QStringLiteral("treze "),    QStringLiteral("quatorze "),  QStringLiteral("quinze "),
                                   QStringLiteral("dezesseis "), QStringLiteral("dezessete "), QStringLiteral("dezoito "),
                                   QStringLiteral("dezenove ")};
const QString kCentoE = QStringLiteral("cento e ");
const QString kMil = QStringLiteral("mil ");
const QString kE = QStringLiteral("e ");

// Expects an ASCII digit; it is only reached on text that setNumero has already checked with
// soDigitos.
int digito(QChar c) { return c.unicode() - u'0'; }

bool soDigitos(QStringView texto)
{
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool soZeros(QStringView texto)
{
    for (const QChar c : texto) {
        if (c != u'0')
            return false;
    }
    return true;
}

// "17" gives "dezessete ", "40" gives "quarenta ", "00" gives an empty string, "07" gives "sete "
// and "58" gives "cinqüenta e oito ".
QString doisDigitos(QStringView xy)
{
    const int x = digito(xy[0]);
    const int y = digito(xy[1]);
    if (x == 1)
        return kDezADezenove[y];
    if (y == 0)
        return kDezenas[x];
    if (x == 0)
        return kUnidades[y];
    return kDezenas[x] + kE + kUnidades[y];
}

// One to three digits. "100" is "cem " alone, "1xx" is "cento e ..."; a zero
// hundreds digit still brings its "e " ("001" gives "e um ").
QString grupo(QStringView g)
{
    // A single digit indexes kUnidades directly, so "0" gives an empty string and only the
    // currency word follows.
    if (g.size() == 1)
        return kUnidades[digito(g[0])];
    if (g.size() == 2)
        return doisDigitos(g);
    const int x = digito(g[0]);
    const QStringView yz = g.mid(1);
    // A round hundred: "300" gives "trezentos " and "000" gives an empty string, which is how
    // "5000" comes out as "cinco mil ".
    if (yz == u"00")
        return kCentenas[x];
    // "115" gives "cento e quinze " and "250" gives "duzentos e cinqüenta ".
    if (x == 1)
        return kCentoE + doisDigitos(yz);
    return kCentenas[x] + kE + doisDigitos(yz);
}

// Four to six digits: the thousands, then the last three.
QString milhares(QStringView inteiro)
{
    // The thousands are whatever precedes the last three digits, one to three of them: "12345"
    // splits into "12" and "345". With all-zero thousands, as in "000123", only the last group is
    // written.
    const QStringView mil = inteiro.left(inteiro.size() - 3);
    const QStringView resto = inteiro.right(3);
    if (soZeros(mil))
        return grupo(resto);
    return grupo(mil) + kMil + grupo(resto);
}

// Whether the whole part is zero or one: the currency word is then singular. Read
// digit by digit, so that no amount is too large for it.
bool zeroOuUm(QStringView inteiro)
{
    // Leading zeros are skipped, so "001" reads as one. An all-zero part leaves nothing, which
    // also counts as singular.
    qsizetype i = 0;
    while (i < inteiro.size() && inteiro[i] == u'0')
        ++i;
    const QStringView significativo = inteiro.mid(i);
    return significativo.isEmpty() || significativo == u"1";
}

} // namespace

// Each setter runs setNumero again on the stored amount. That amount was already accepted and
// normalised, so the second run cannot throw; it only rewrites Extenso with the new word.
void TExtenso::setMoeda(const QString &moeda)
{
    m_moeda = moeda;
    escrever();
}

void TExtenso::setPluralMoeda(const QString &pluralMoeda)
{
    m_pluralMoeda = pluralMoeda;
    escrever();
}

void TExtenso::setFracao(const QString &fracao)
{
    m_fracao = fracao;
    escrever();
}

void TExtenso::setPluralFracao(const QString &pluralFracao)
{
    m_pluralFracao = pluralFracao;
    escrever();
}

void TExtenso::setNumero(const QString &numero)
{
    // Works on a copy, so a throw below leaves m_numero untouched. Traced: "5" becomes "5,00",
    // "5,3" becomes "5,30", and "5,999" is cut to "5,99". Only the first comma counts: "1,2,3"
    // becomes "1,2,", whose cents then fail the digit check.
    QString t = numero;
    qsizetype virgula = t.indexOf(QLatin1Char(','));
    if (virgula < 0) {
        t += QStringLiteral(",00");
        virgula = t.indexOf(QLatin1Char(','));
    }
    if (t.size() - virgula - 1 > 2)
        t.truncate(virgula + 3);
    while (t.size() - virgula - 1 < 2)
        t += QLatin1Char('0');

    // After normalisation "0", "0,0" and "0,00" all match here and give empty words; "00,00" does
    // not match and goes through the tables.
    if (t == QLatin1String("0,00")) {
        m_extenso.clear();
        m_numero = t;
        return;
    }

    const QStringView inteiro = QStringView(t).left(virgula);
    const QStringView centavos = QStringView(t).mid(virgula + 1);
    // Digits only: a sign or a blank would otherwise reach the word tables.
    for (const QStringView parte : {inteiro, centavos}) {
        if (parte.isEmpty() || !soDigitos(parte))
            throw core::ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(parte));
    }

    // Seven or more whole digits are not put into words: the normalised text itself is kept, so
    // "1234567,89" starts with "1234567,89 " followed by the plural currency word.
    QString w;
    if (inteiro.size() <= 3)
        w = grupo(inteiro);
    else if (inteiro.size() <= 6)
        w = milhares(inteiro);
    else
        w = t;

    w += (zeroOuUm(inteiro) ? m_moeda : m_pluralMoeda) + QLatin1Char(' ');

    // Cents alone drop the currency word: "um centavo", not "real e um centavo".
    if (centavos != u"00") {
        // Only "01" takes the singular fraction word. Any other pair goes through grupo as two
        // digits: "05" gives "cinco centavos" and "10" gives "dez centavos".
        const QString fracao = centavos == u"01" ? kUnidades[1] + m_fracao : grupo(centavos) + m_pluralFracao;
        w = soZeros(inteiro) ? fracao : w + kE + fracao;
    }

    // Both members are set together and only after every check has passed, so a throw keeps the
    // previous amount and words paired.
    m_extenso = w;
    m_numero = t;
}
