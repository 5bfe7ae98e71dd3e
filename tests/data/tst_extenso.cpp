/*
 * Pins how TExtenso turns an amount text such as "2,50" into Portuguese words. setNumero checks
 * and normalises the text, then recomputes Extenso. The currency and fraction word setters
 * recompute it at once. setExtenso stores any text until a later setter recomputes it. A fresh
 * instance starts with capitalised currency words, while most checks first apply the finance
 * module's lowercase words. Bad amounts throw core::ConversionError and leave the previous amount
 * and words in place.
 */
#include "core/Format.h"
#include "data/uExtenso.h"
#include "support/TestMain.h"

#include <QtTest>

namespace {

// The words of the finance module's instance.
void palavrasDoFinanceiro(TExtenso &e)
{
    // These lowercase words replace the capitalised defaults that newInstance checks, so every
    // expected text in the rows below uses lowercase currency words.
    e.setMoeda(QStringLiteral("real"));
    e.setPluralMoeda(QStringLiteral("reais"));
    e.setFracao(QStringLiteral("centavo"));
    e.setPluralFracao(QStringLiteral("centavos"));
}

} // namespace

class TestExtenso : public QObject {
    Q_OBJECT
private slots:
    void newInstance();
    void words_data();
    void words();
    void wordsChangeAtOnce();
    void directWriteIsKept();
    void badAmounts_data();
    void badAmounts();
};

// Checks the defaults a new instance starts with, and that those capitalised words are the ones
// used in the computed text.
void TestExtenso::newInstance()
{
    TExtenso e;
    QCOMPARE(e.Moeda(), QStringLiteral("Real"));
    QCOMPARE(e.PluralMoeda(), QStringLiteral("Reais"));
    QCOMPARE(e.Fracao(), QStringLiteral("centavo"));
    QCOMPARE(e.PluralFracao(), QStringLiteral("centavos"));
    // A fresh instance holds "0,00" with empty words, which matches the zero rows in words_data.
    QCOMPARE(e.Numero(), QStringLiteral("0,00"));
    QCOMPARE(e.Extenso(), QString());
    e.setNumero(QStringLiteral("1,00"));
    // With no cents the text ends with a space after the currency word; 1 takes the singular Moeda
    // and 3 takes PluralMoeda.
    QCOMPARE(e.Extenso(), QStringLiteral("um Real "));
    e.setNumero(QStringLiteral("3,00"));
    QCOMPARE(e.Extenso(), QStringLiteral("três Reais "));
}

void TestExtenso::words_data()
{
    // Each row gives the input text, what Numero() returns after normalising it, and the words
    // expected from Extenso().
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("normalizado");
    QTest::addColumn<QString>("extenso");
    // The test row is named after the input text itself, so a failing row shows the amount that
    // failed.
    auto row = [](const char *numero, const char *normalizado, const QString &extenso) {
        QTest::newRow(numero) << QString::fromLatin1(numero) << QString::fromLatin1(normalizado) << extenso;
    };
    row("1,00", "1,00", QStringLiteral("um real "));
    row("2,00", "2,00", QStringLiteral("dois reais "));
    // When there are cents, the whole part and the cents are joined with " e " and the text ends
    // without the trailing space.
    row("2,50", "2,50", QStringLiteral("dois reais e cinqüenta centavos"));
    row("1,01", "1,01", QStringLiteral("um real e um centavo"));
    // With no whole part only the cents are written, with no currency word at all.
    row("0,01", "0,01", QStringLiteral("um centavo"));
    row("0,75", "0,75", QStringLiteral("setenta e cinco centavos"));
    row("0,10", "0,10", QStringLiteral("dez centavos"));
    row("0,15", "0,15", QStringLiteral("quinze centavos"));
    row("3,05", "3,05", QStringLiteral("três reais e cinco centavos"));
    row("0,00", "0,00", QString());
    // "0" is normalised to "0,00" and, like any zero amount, gives an empty text.
    row("0", "0,00", QString());
    row("10,00", "10,00", QStringLiteral("dez reais "));
    row("17,00", "17,00", QStringLiteral("dezessete reais "));
    row("40,00", "40,00", QStringLiteral("quarenta reais "));
    // 100 on its own is "cem", while 101 to 199 begin with "cento e".
    row("100,00", "100,00", QStringLiteral("cem reais "));
    row("101,00", "101,00", QStringLiteral("cento e um reais "));
    row("114,00", "114,00", QStringLiteral("cento e quatorze reais "));
    row("250,00", "250,00", QStringLiteral("duzentos e cinqüenta reais "));
    row("999,00", "999,00", QStringLiteral("novecentos e noventa e nove reais "));
    row("1000,00", "1000,00", QStringLiteral("um mil reais "));
    // 1001 joins the last group to "mil" with "e", while 1100 and 2345 put the hundreds straight
    // after "mil".
    row("1001,00", "1001,00", QStringLiteral("um mil e um reais "));
    row("1100,00", "1100,00", QStringLiteral("um mil cem reais "));
    row("2345,00", "2345,00", QStringLiteral("dois mil trezentos e quarenta e cinco reais "));
    row("21000,00", "21000,00", QStringLiteral("vinte e um mil reais "));
    row("100000,00", "100000,00", QStringLiteral("cem mil reais "));
    // This is the largest amount in the rows that is still written wholly in words.
    row("999999,99", "999999,99",
        QStringLiteral("novecentos e noventa e nove mil novecentos e noventa e nove reais e noventa e nove centavos"));
    // A million or more is written in digits, followed at once by the currency word.
    row("1234567,89", "1234567,89", QStringLiteral("1234567,89reais e oitenta e nove centavos"));
    row("1000000,01", "1000000,01", QStringLiteral("1000000,01reais e um centavo"));
    row("99999999999,00", "99999999999,00", QStringLiteral("99999999999,00reais "));
    // Zero-padded whole parts follow the same rules.
    row("0001,00", "0001,00", QStringLiteral("e um real "));
    // Normalisation of the text.
    row("5", "5,00", QStringLiteral("cinco reais "));
    // Decimals past the second are cut, not rounded: "5,999" keeps "5,99", so the words say
    // ninety-nine cents.
    row("5,999", "5,99", QStringLiteral("cinco reais e noventa e nove centavos"));
    // A single decimal digit is padded, so "5,3" reads as thirty cents and comes back as "5,30".
    row("5,3", "5,30", QStringLiteral("cinco reais e trinta centavos"));
    // A trailing comma with no digits after it counts as ",00".
    row("5,", "5,00", QStringLiteral("cinco reais "));
}

void TestExtenso::words()
{
    QFETCH(QString, numero);
    QFETCH(QString, normalizado);
    QFETCH(QString, extenso);
    TExtenso e;
    palavrasDoFinanceiro(e);
    // Starting from a non-zero amount shows that each setNumero replaces both the stored number
    // and the whole text.
    e.setNumero(QStringLiteral("7,00"));  // a previous amount leaves nothing behind
    e.setNumero(numero);
    QCOMPARE(e.Extenso(), extenso);
    // Both the words and the normalised amount are checked, because setNumero changes both.
    QCOMPARE(e.Numero(), normalizado);
}

void TestExtenso::wordsChangeAtOnce()
{
    // As the finance module sets its instance up.
    TExtenso e;
    palavrasDoFinanceiro(e);
    e.setNumero(QStringLiteral("1,00"));
    // The stored text matches what would be computed, so the next step shows a word change
    // recomputing it, not merely keeping it.
    e.setExtenso(QStringLiteral("um real "));
    QCOMPARE(e.Extenso(), QStringLiteral("um real "));

    // Changing the singular currency word alone gives "um dólar " at once, without another
    // setNumero.
    e.setMoeda(QStringLiteral("dólar"));
    QCOMPARE(e.Extenso(), QStringLiteral("um dólar "));
    // The amount is set while the plural word is still "reais"; setPluralMoeda then recomputes the
    // text with "dólares".
    e.setNumero(QStringLiteral("2,02"));
    e.setPluralMoeda(QStringLiteral("dólares"));
    QCOMPARE(e.Extenso(), QStringLiteral("dois dólares e dois centavos"));
    e.setPluralFracao(QStringLiteral("cents"));
    QCOMPARE(e.Extenso(), QStringLiteral("dois dólares e dois cents"));
    e.setNumero(QStringLiteral("0,01"));
    // The singular fraction word applies to exactly one cent: with "0,01" only Fracao appears, and
    // with no whole part there is no currency word.
    e.setFracao(QStringLiteral("cent"));
    QCOMPARE(e.Extenso(), QStringLiteral("um cent"));
}

// setExtenso stores any text as given and leaves Numero as it was.
void TestExtenso::directWriteIsKept()
{
    TExtenso e;
    e.setNumero(QStringLiteral("2,00"));
    e.setExtenso(QStringLiteral("qualquer texto"));
    QCOMPARE(e.Extenso(), QStringLiteral("qualquer texto"));
    QCOMPARE(e.Numero(), QStringLiteral("2,00"));
}

// Each row is rejected: a text with no leading digit, a sign, a leading blank, letters, an empty
// text, or a dot used as thousands separator.
void TestExtenso::badAmounts_data()
{
    QTest::addColumn<QString>("numero");
    QTest::newRow("no whole part") << ",50";
    QTest::newRow("letter") << "1a,00";
    QTest::newRow("negative") << "-5,00";
    QTest::newRow("plus sign") << "+5,00";
    QTest::newRow("blank in front") << " 5,00";
    QTest::newRow("letters in the cents") << "5,ab";
    QTest::newRow("empty") << "";
    QTest::newRow("thousands dot") << "1.234,00";
}

void TestExtenso::badAmounts()
{
    QFETCH(QString, numero);
    TExtenso e;
    palavrasDoFinanceiro(e);
    // Setting a valid amount first lets the test confirm that, after the throw, both the number
    // and its words still hold that amount.
    e.setNumero(QStringLiteral("12,00"));
    QVERIFY_THROWS_EXCEPTION(core::ConversionError, e.setNumero(numero));
    QCOMPARE(e.Numero(), QStringLiteral("12,00"));
    QCOMPARE(e.Extenso(), QStringLiteral("doze reais "));
}

PLIMO_TEST_GUILESS_MAIN(TestExtenso)
#include "tst_extenso.moc"
