/*
 * Pins the behaviour of the helper functions for cent rounding of core::Money, fixed-width
 * padding, accent removal, digit extraction, character and text replacement, and setting the
 * system clock. It also covers the file scrambler pair CriptografarArquivo and
 * DescriptografarArquivo. The clock test sends os::Clock to a recording handler, and cleanup()
 * resets it after every test function. Scrambler tests write bytes into a temporary folder and
 * pass them through files in both directions. They compare what comes back: round trips, one fixed
 * expected output, how damage spreads, in-place use and the error cases.
 */
#include "core/Money.h"
#include "data/EncryptIt.h"
#include "data/uFuncoes.h"
#include "os/Clock.h"
#include "support/TestMain.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns a row's decimal-comma text into core::Money; each text passed in by the rows is a valid
// amount.
core::Money money(const char *text)
{
    return *core::Money::parse(QString::fromLatin1(text));
}

// Returns the marker "<missing>" rather than empty bytes, so an unreadable file never equals an
// empty source.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Checks that the whole byte array was written, not just opened.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Seeded, so each run produces the same bytes; bounded(256) draws from 0 to 255, covering every
// byte value.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(gen.bounded(256));
    return bytes;
}

} // namespace

class TestFuncoes : public QObject {
    Q_OBJECT
private slots:
    // The clock test's handler captures a local list by reference, so it must not stay installed
    // after that test returns.
    void cleanup() { os::Clock::reset(); }

    void arredondar_data();
    void arredondar();
    void preencher_data();
    void preencher();
    void removerAcentos_data();
    void removerAcentos();
    void somenteNumeros_data();
    void somenteNumeros();
    void trocarCaractere();
    void substituirTexto_data();
    void substituirTexto();
    void acertarRelogioSetsTheClockToTheSecond();

    void scramblerRoundTrip_data();
    void scramblerRoundTrip();
    void scramblerKeepsItsKeySchedule();
    void damagedByteDisturbsOnlyWhatFollows();
    void scramblerInPlace();
    void scramblerErrors();
};

void TestFuncoes::arredondar_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("esperado");
    // A third decimal of 5 rounds the cents up: 2,345 becomes 2,35, while 2,344 stays 2,34.
    QTest::newRow("half up") << "2,345" << "2,35";
    QTest::newRow("below half") << "2,344" << "2,34";
    QTest::newRow("zero") << "0" << "0";
    QTest::newRow("four decimals") << "12,3456" << "12,35";
    // The expected "7,1" equals 7,10 because the test compares scaled values, not texts.
    QTest::newRow("already cents") << "7,10" << "7,1";
    // Negative amounts round to the nearest cent too, halves away from zero.
    QTest::newRow("negative below half") << "-1,234" << "-1,23";
    QTest::newRow("negative half") << "-1,235" << "-1,24";
    QTest::newRow("negative above half") << "-1,236" << "-1,24";
    // -0,0049 is under half a cent, so it rounds to zero and is expected as plain "0".
    QTest::newRow("negative tiny") << "-0,0049" << "0";
    QTest::newRow("large") << "92233720368,5450" << "92233720368,55";
}

void TestFuncoes::arredondar()
{
    QFETCH(QString, valor);
    QFETCH(QString, esperado);
    // Both sides go through scaled(), so equal amounts written with different numbers of decimals
    // compare equal.
    QCOMPARE(Arredondar(money(valor.toLatin1())).scaled(), money(esperado.toLatin1()).scaled());
}

void TestFuncoes::preencher_data()
{
    QTest::addColumn<QString>("rotina");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<QString>("esperado");
    // PreencherDireita trims first and then pads on the right: "  abc " becomes "abc" and then
    // "abc  " for width 5.
    QTest::newRow("direita pads") << "direita" << "  abc " << 5 << "abc  ";
    QTest::newRow("direita cuts") << "direita" << "abcdefgh" << 5 << "abcde";
    // Tab, CR and LF are trimmed, but the no-break space in the next row is kept and counts toward
    // the width.
    QTest::newRow("direita trims control chars") << "direita" << "\tab\r\n" << 3 << "ab ";
    QTest::newRow("direita keeps no-break space") << "direita" << QStringLiteral("\u00a0ab") << 4 << QStringLiteral("\u00a0ab ");
    // A width of zero or less gives an empty result for PreencherDireita.
    QTest::newRow("direita width 0") << "direita" << "abc" << 0 << "";
    QTest::newRow("direita negative width") << "direita" << "abc" << -2 << "";
    // PreencherEsquerda never cuts a longer text; it only trims and pads on the left.
    QTest::newRow("esquerda no cut") << "esquerda" << "abcdefgh" << 5 << "abcdefgh";
    QTest::newRow("esquerda trims and pads") << "esquerda" << " 7 " << 3 << "  7";
    QTest::newRow("esquerda accented") << "esquerda" << QStringLiteral("Ação") << 6 << QStringLiteral("  Ação");
    // With a negative width PreencherEsquerda still trims but adds no padding.
    QTest::newRow("esquerda negative width") << "esquerda" << " ab " << -1 << "ab";
    QTest::newRow("zeros pads") << "zeros" << "12" << 6 << "000012";
    // PreencherZeros keeps the last characters when the text is too long: "1234567" at width 6
    // gives "234567".
    QTest::newRow("zeros keeps the last") << "zeros" << "1234567" << 6 << "234567";
    QTest::newRow("zeros width 0") << "zeros" << "12" << 0 << "";
    // PreencherZeros does not trim, so " 12" keeps its blank and receives a single zero to reach
    // width 4.
    QTest::newRow("zeros not trimmed") << "zeros" << " 12" << 4 << "0 12";
    QTest::newRow("zeros exact") << "zeros" << "123456" << 6 << "123456";
}

void TestFuncoes::preencher()
{
    QFETCH(QString, rotina);
    QFETCH(QString, texto);
    QFETCH(int, tamanho);
    QFETCH(QString, esperado);
    // Any rotina other than "direita" or "esquerda" selects PreencherZeros.
    const QString resultado = rotina == QLatin1String("direita")    ? PreencherDireita(texto, tamanho)
                              : rotina == QLatin1String("esquerda") ? PreencherEsquerda(texto, tamanho)
                                                                    : PreencherZeros(texto, tamanho);
    QCOMPARE(resultado, esperado);
}

void TestFuncoes::removerAcentos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    // Each accented vowel and Ç, in both cases, maps to its plain letter, one character for one.
    QTest::newRow("upper case") << QStringLiteral("ÀÁÂÃÄÇÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜ") << QStringLiteral("AAAAACEEEEIIIIOOOOOUUUU");
    QTest::newRow("lower case") << QStringLiteral("àáâãäçèéêëìíîïòóôõöùúûü") << QStringLiteral("aaaaaceeeeiiiiooooouuuu");
    // Letters outside that set, including Ñ, Ý and ß, come back unchanged.
    QTest::newRow("kept letters") << QStringLiteral("ÅÆÑÝåæñýÿÐØßð×÷") << QStringLiteral("ÅÆÑÝåæñýÿÐØßð×÷");
    QTest::newRow("code page extras") << QStringLiteral("ŠšŽžŒœŸ€") << QStringLiteral("ŠšŽžŒœŸ€");
    // Digits, punctuation and the currency sign pass through untouched; only the accented letters
    // change.
    QTest::newRow("receipt line") << QStringLiteral("CAFÉ COM AÇÚCAR - R$ 3,50") << QStringLiteral("CAFE COM ACUCAR - R$ 3,50");
    QTest::newRow("empty") << QString() << QString();
}

void TestFuncoes::removerAcentos()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(RemoverAcentos(texto), esperado);
}

void TestFuncoes::somenteNumeros_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("code") << "12.345-6/X" << "123456";
    QTest::newRow("none") << "abc" << "";
    // Superscript digits and fractions are dropped; only the plain digits 1 and 3 survive.
    QTest::newRow("superscripts are no digits") << QStringLiteral("1²3½") << "13";
    // Long texts are examined to their last character.
    QTest::newRow("256 chars") << QString(255, QLatin1Char('x')) + QLatin1Char('9') << "9";
    // The two digits sit at the very start and the very end of a 300-character text, and both must
    // be found.
    QTest::newRow("300 chars") << QLatin1Char('1') + QString(298, QLatin1Char('-')) + QLatin1Char('2') << "12";
}

void TestFuncoes::somenteNumeros()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(SomenteNumeros(texto), esperado);
}

void TestFuncoes::trocarCaractere()
{
    // Every occurrence is replaced, including both blanks of a doubled space.
    QCOMPARE(TrocarCaractere(QStringLiteral("CANETA AZUL  BIC"), QLatin1Char(' '), QLatin1Char('%')), QStringLiteral("CANETA%AZUL%%BIC"));
    QCOMPARE(TrocarCaractere(QStringLiteral("abc"), QLatin1Char('x'), QLatin1Char('y')), QStringLiteral("abc"));
}

void TestFuncoes::substituirTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("antigo");
    QTest::addColumn<QString>("novo");
    QTest::addColumn<QString>("esperado");
    // Only the first occurrence is replaced, so "modelo.xls.xls" keeps its second ".xls".
    QTest::newRow("first only") << "modelo.xls.xls" << ".xls" << "" << "modelo.xls";
    QTest::newRow("case-sensitive") << "modelo.XLS" << ".xls" << "" << "modelo.XLS";
    // The replacement is not scanned again: "a-b-c" gains one hyphen at the first match only.
    QTest::newRow("longer replacement") << "a-b-c" << "-" << "--" << "a--b-c";
    QTest::newRow("not found") << "abc" << "d" << "x" << "abc";
    // An empty old text leaves the text unchanged rather than inserting anything.
    QTest::newRow("empty old text") << "abc" << "" << "x" << "abc";
}

void TestFuncoes::substituirTexto()
{
    QFETCH(QString, texto);
    QFETCH(QString, antigo);
    QFETCH(QString, novo);
    QFETCH(QString, esperado);
    QCOMPARE(SubstituirTexto(texto, antigo, novo), esperado);
}

void TestFuncoes::acertarRelogioSetsTheClockToTheSecond()
{
    QList<QDateTime> set;
    os::Clock::setSystemClockHandler([&](const QDateTime &dt) { set.append(dt); });
    // The 987 ms are dropped, not rounded up to the next second, and the handler is called exactly
    // once.
    AcertarRelogio(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 58, 987)));
    QCOMPARE(set.size(), 1);
    QCOMPARE(set.first(), QDateTime(QDate(2026, 1, 15), QTime(23, 59, 58)));
}

void TestFuncoes::scramblerRoundTrip_data()
{
    QTest::addColumn<QByteArray>("source");
    // Keys are stored as int and cast to quint16 on use; 0xFFFF is the largest key a row uses.
    QTest::addColumn<int>("key");
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    QTest::newRow("empty") << QByteArray() << 1234;
    QTest::newRow("one byte") << QByteArray("A") << 0;
    QTest::newRow("every byte value") << everyByte << 0xFFFF;
    QTest::newRow("random 10k") << randomBytes(10000, 7) << 40000;
    // A long run of identical bytes must still scramble and come back exactly.
    QTest::newRow("zeros") << QByteArray(5000, '\0') << 1;
}

void TestFuncoes::scramblerRoundTrip()
{
    QFETCH(QByteArray, source);
    QFETCH(int, key);
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("vendas.txt"));
    const QString scrambled = dir.filePath(QStringLiteral("sys86.dll"));
    const QString back = dir.filePath(QStringLiteral("de volta.txt"));
    writeAll(plain, source);

    CriptografarArquivo(plain, scrambled, quint16(key));
    const QByteArray s = readAll(scrambled);
    // Scrambling never changes the length, so both files have the same size.
    QCOMPARE(s.size(), source.size());
    if (source.size() > 16)
        QVERIFY(s != source);

    DescriptografarArquivo(scrambled, back, quint16(key));
    QCOMPARE(readAll(back), source);

    // Another key gives other bytes of the same length.
    DescriptografarArquivo(scrambled, back, quint16(key ^ 0x5A5A));
    QCOMPARE(readAll(back).size(), source.size());
    // Decoding with the wrong key must alter any non-empty source; an empty one stays empty under
    // every key.
    if (!source.isEmpty())
        QVERIFY(readAll(back) != source);
}

void TestFuncoes::scramblerKeepsItsKeySchedule()
{
    // Files scrambled by earlier runs must still read back: the schedule never changes.
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("a"));
    const QString scrambled = dir.filePath(QStringLiteral("b"));
    // The explicit length 7 keeps the embedded NUL and the final 0xff, which a C-string
    // constructor would cut off at the NUL.
    writeAll(plain, QByteArray("Plimo\x00\xff", 7));
    CriptografarArquivo(plain, scrambled, 0x1234);
    QCOMPARE(readAll(scrambled).toHex(), QByteArray("428e32c19302ba"));
}

// Flipping one bit of scrambled byte 100 leaves bytes 0 to 99 intact. Byte 100 comes back with
// exactly that bit flipped. Every later byte then differs, so the state carried from byte to byte
// depends on the scrambled bytes already read.
void TestFuncoes::damagedByteDisturbsOnlyWhatFollows()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("a"));
    const QString scrambled = dir.filePath(QStringLiteral("b"));
    const QString back = dir.filePath(QStringLiteral("c"));
    const QByteArray source = randomBytes(200, 11);
    writeAll(plain, source);
    CriptografarArquivo(plain, scrambled, 777);
    QByteArray damaged = readAll(scrambled);
    damaged[100] = char(damaged[100] ^ 0x01);
    writeAll(scrambled, damaged);

    DescriptografarArquivo(scrambled, back, 777);
    const QByteArray result = readAll(back);
    QCOMPARE(result.size(), source.size());
    QCOMPARE(result.left(100), source.left(100));
    QCOMPARE(char(result[100] ^ 0x01), source[100]);
    QVERIFY(result.mid(101) != source.mid(101));
}

void TestFuncoes::scramblerInPlace()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a"));
    const QByteArray source = randomBytes(3000, 5);
    writeAll(file, source);
    // Source and target are the same path, so the whole file must be read before it is
    // overwritten.
    CriptografarArquivo(file, file, 99);
    QVERIFY(readAll(file) != source);
    DescriptografarArquivo(file, file, 99);
    QCOMPARE(readAll(file), source);
}

void TestFuncoes::scramblerErrors()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nao-existe"));
    const QString target = dir.filePath(QStringLiteral("alvo"));
    // A source that cannot be read throws FileError and creates no target file.
    QVERIFY_THROWS_EXCEPTION(FileError, CriptografarArquivo(missing, target, 1));
    QVERIFY(!QFile::exists(target));

    const QString plain = dir.filePath(QStringLiteral("a"));
    writeAll(plain, "abc");
    // A target inside a folder that does not exist throws FileError too.
    QVERIFY_THROWS_EXCEPTION(FileError, DescriptografarArquivo(plain, dir.filePath(QStringLiteral("sem pasta/alvo")), 1));
    // A folder where the target should be is left alone.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    // A folder at the target path throws FileError, and the next check confirms the folder is
    // still a folder.
    QVERIFY_THROWS_EXCEPTION(FileError, CriptografarArquivo(plain, dir.filePath(QStringLiteral("pasta")), 1));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("pasta"))).isDir());
}

PLIMO_TEST_GUILESS_MAIN(TestFuncoes)
#include "tst_funcoes.moc"
