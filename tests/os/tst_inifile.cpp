/*
 * Exercises IniFile on a file written by a Windows editor. Sections and keys are found regardless
 * of case and blanks, integers and flags fall back to the default when unreadable, and writes
 * change only what they touch while keeping the file's encoding. Files holding a NUL or that are
 * not regular files are refused by both read and write. A missing file reads empty until the first
 * write creates it along with its folders. Each test rewrites its fixture, so no test sees
 * another's changes.
 */
#include "os/IniFile.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <stdexcept>
#include <sys/stat.h>

using os::IniFile;

namespace {

// A sistema.ini as a Windows editor leaves it: Windows-1252, CR LF, a stray LF
// line, a comment with a byte the code page leaves unassigned.
const QByteArray windowsFile =
    "; configura\xE7\xE3o do sistema \x81\r\n"
    "[Atualiza\xE7\xE3o]\r\n"
    "Situa\xE7\xE3o=S\r\n"
    "\r\n"
    "[Dados]\r\n"
    "Dir = servidor:/dados/plimo.fdb  \r\n"
    "Vazio=\n"
    "[Temp]\r\n"
    "\r\n"
    "[Sistema]\r\n"
    "AjustarDataHora=0\r\n"
    "Numero= 12 \r\n"
    "Texto=abc\r\n"
    "Grande=99999999999\r\n"
    "Sinal=-7\r\n"
    "Meio=1.5\r\n"
    "\r\n"
    "[Impressora40]\r\n"
    "Avan\xE7o=12\r\n"
    "Impress\xE3o=p\r\n";

} // namespace

// m_dir lasts as long as the test object; fixture() truncates the same sistema.ini in it on every
// call.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // qFatal stops the run, since every comparison would be meaningless without a complete
    // fixture.
    QString fixture()
    {
        const QString path = m_dir.filePath(QStringLiteral("sistema.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(windowsFile) != windowsFile.size())
            qFatal("cannot write the fixture");
        return path;
    }

    // Returns an empty array when the file cannot be opened. A comparison then fails instead of
    // throwing.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // "<default>" marks rows where the lookup must fall back. Matching ignores case, including
    // accented letters, and blanks around name and value. The value itself keeps its case.
    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accented names, other case") << u"ATUALIZAÇÃO"_qs << u"situação"_qs << u"S"_qs;
        QTest::newRow("blanks around name and value") << u"dados"_qs << u"DIR"_qs << u"servidor:/dados/plimo.fdb"_qs;
        QTest::newRow("present but empty, LF line") << u"Dados"_qs << u"Vazio"_qs << u""_qs;
        QTest::newRow("missing key") << u"Dados"_qs << u"Falta"_qs << u"<default>"_qs;
        QTest::newRow("section without keys") << u"Temp"_qs << u"Dir"_qs << u"<default>"_qs;
        QTest::newRow("missing section") << u"Bancos"_qs << u"Dir"_qs << u"<default>"_qs;
        QTest::newRow("key of another section") << u"Sistema"_qs << u"Dir"_qs << u"<default>"_qs;
        // A comment line's text is never taken as a key, even when given as one.
        QTest::newRow("comment is no key") << u"Atualização"_qs << u"; configuração do sistema"_qs << u"<default>"_qs;
        QTest::newRow("accented key") << u"impressora40"_qs << u"AVANÇO"_qs << u"12"_qs;
        QTest::newRow("value case kept") << u"Impressora40"_qs << u"Impressão"_qs << u"p"_qs;
    }

    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile ini(fixture());
        QCOMPARE(ini.readString(section, key, u"<default>"_qs), expected);
        // valueExists must agree with readString. A key present with an empty value counts as
        // existing, while every fallback row counts as absent.
        QCOMPARE(ini.valueExists(section, key), expected != u"<default>"_qs);
    }

    // 99 is returned for text, fractions, values beyond the int range and empty values. The flag
    // column shows readBool as true for nonzero integers such as 12 and -7, and false for 0 and
    // for anything unreadable, which falls back to false.
    void readInteger_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("flag");  // read as a flag whose default is false
        QTest::newRow("zero") << u"SISTEMA"_qs << u"AjustarDataHora"_qs << 0 << false;
        QTest::newRow("blanks trimmed") << u"Sistema"_qs << u"Numero"_qs << 12 << true;
        QTest::newRow("negative") << u"Sistema"_qs << u"Sinal"_qs << -7 << true;
        QTest::newRow("text") << u"Sistema"_qs << u"Texto"_qs << 99 << false;
        QTest::newRow("too large") << u"Sistema"_qs << u"Grande"_qs << 99 << false;
        QTest::newRow("fraction") << u"Sistema"_qs << u"Meio"_qs << 99 << false;
        QTest::newRow("present but empty") << u"Dados"_qs << u"Vazio"_qs << 99 << false;
        QTest::newRow("missing") << u"Sistema"_qs << u"Falta"_qs << 99 << false;
    }

    void readInteger()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, expected);
        QFETCH(bool, flag);
        const IniFile ini(fixture());
        QCOMPARE(ini.readInteger(section, key, 99), expected);
        QCOMPARE(ini.readBool(section, key, false), flag);
    }

    // The replaced key keeps its own spelling. The new key of Dados goes after Vazio with no blank
    // line added, the empty Temp gets its key right after its header, and the new section is
    // appended after a blank line. The LF-only Vazio line comes back ending in CR LF.
    void writesKeepEverythingElse()
    {
        IniFile ini(fixture());
        ini.writeString(u"ATUALIZAÇÃO"_qs, u"SITUAÇÃO"_qs, u"N"_qs);  // replaced, spelling of the file kept
        ini.writeString(u"Temp"_qs, u"Dir"_qs, u"c:\\temp.gdb"_qs);    // into an empty section
        ini.writeString(u"Dados"_qs, u"Nova"_qs, u"ação"_qs);            // after the section's last key
        ini.writeInteger(u"Seção Nova"_qs, u"Vias"_qs, -2);               // a new section at the end

        const QByteArray expected =
            "; configura\xE7\xE3o do sistema \x81\r\n"
            "[Atualiza\xE7\xE3o]\r\n"
            "Situa\xE7\xE3o=N\r\n"
            "\r\n"
            "[Dados]\r\n"
            "Dir = servidor:/dados/plimo.fdb  \r\n"
            "Vazio=\r\n"
            "Nova=a\xE7\xE3o\r\n"
            "[Temp]\r\n"
            "Dir=c:\\temp.gdb\r\n"
            "\r\n"
            "[Sistema]\r\n"
            "AjustarDataHora=0\r\n"
            "Numero= 12 \r\n"
            "Texto=abc\r\n"
            "Grande=99999999999\r\n"
            "Sinal=-7\r\n"
            "Meio=1.5\r\n"
            "\r\n"
            "[Impressora40]\r\n"
            "Avan\xE7o=12\r\n"
            "Impress\xE3o=p\r\n"
            "\r\n"
            "[Se\xE7\xE3o Nova]\r\n"
            "Vias=-2\r\n";
        QCOMPARE(contents(ini.fileName()), expected);
        // The written values read back under other casing, in the same encoding as the rest of the
        // file.
        QCOMPARE(ini.readString(u"dados"_qs, u"nova"_qs, {}), u"ação"_qs);
        QCOMPARE(ini.readInteger(u"seção nova"_qs, u"vias"_qs, 0), -2);
    }

    // A section with no keys does not count as existing. deleteKey removes only its own line, and
    // eraseSection removes the header and its keys, leaving the following section readable.
    void eraseAndDelete()
    {
        IniFile ini(fixture());
        QVERIFY(ini.sectionExists(u"dados"_qs));
        QVERIFY(!ini.sectionExists(u"Temp"_qs));  // no keys

        ini.deleteKey(u"Dados"_qs, u"VAZIO"_qs);
        QVERIFY(!ini.valueExists(u"Dados"_qs, u"Vazio"_qs));
        QVERIFY(ini.valueExists(u"Dados"_qs, u"Dir"_qs));

        ini.eraseSection(u"SISTEMA"_qs);
        QVERIFY(!ini.sectionExists(u"Sistema"_qs));
        QCOMPARE(ini.readInteger(u"Sistema"_qs, u"AjustarDataHora"_qs, 1), 1);
        QCOMPARE(ini.readString(u"Impressora40"_qs, u"Avanço"_qs, {}), u"12"_qs);
        // Both removals are already on disk after each call, not only in memory.
        QVERIFY(!contents(ini.fileName()).contains("Vazio"));
        QVERIFY(!contents(ini.fileName()).contains("Numero"));
    }

    // Files as other editors and accidents leave them. Lines: "value" is what [Dados] Dir
    // reads; a refused file names itself and what is wrong with it.
    void unusualFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal");  // empty: read

        // The UTF-8 mark is skipped, so the first section is still found and its accented value is
        // read as UTF-8.
        QTest::newRow("UTF-8 mark before the first section")
            << QByteArray("\xEF\xBB\xBF[Dados]\r\nDir=/dados/a\xC3\xA7\xC3\xA3o.fdb\r\n") << u"/dados/ação.fdb"_qs << QString();
        QTest::newRow("CR only") << QByteArray("[Sistema]\rX=1\r[Dados]\rDir=/d.fdb\rOutro=2\r") << u"/d.fdb"_qs
                                 << QString();
        QTest::newRow("CR, CR LF and LF mixed")
            << QByteArray("[Sistema]\r\nX=1\n[Dados]\rDir=/d.fdb\r\nOutro=2") << u"/d.fdb"_qs << QString();
        QTest::newRow("blank CR lines") << QByteArray("\r\r[Dados]\r\rDir=/d.fdb\r\r") << u"/d.fdb"_qs << QString();
        QTest::newRow("NUL inside a value")
            << QByteArrayLiteral("[Dados]\r\nDir=/dados/\0plimo.fdb\r\n") << QString() << u"caractere nulo na linha 2"_qs;
        QTest::newRow("NUL in a comment") << QByteArrayLiteral("; \0\r\n[Dados]\r\nDir=/d.fdb\r\n") << QString()
                                          << u"caractere nulo na linha 1"_qs;
        // The two placeholders are never written to disk; they make the test create a FIFO or a
        // folder at the path instead.
        QTest::newRow("FIFO") << QByteArray("<fifo>") << QString() << u"não é um arquivo comum"_qs;
        QTest::newRow("folder") << QByteArray("<folder>") << QString() << u"não é um arquivo comum"_qs;
    }

    void unusualFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sistema.ini"));
        if (bytes == "<fifo>") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (bytes == "<folder>") {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }

        // Aside, so that a read stuck on the FIFO fails the test instead of hanging it.
        auto reading = std::async(std::launch::async, [path]() -> std::pair<QString, QString> {
            try {
                return {IniFile(path).readString(u"Dados"_qs, u"Dir"_qs, u"<default>"_qs), QString()};
            } catch (const std::runtime_error &e) {
                return {QString(), QString::fromUtf8(e.what())};
            }
        });
        // If the read has not ended in 10 seconds, opening the FIFO for writing releases a reader
        // blocked on opening it. The wait makes sure the thread has finished before QFAIL returns
        // from the test.
        if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            QFile writer(path);  // lets the stuck reader go
            writer.open(QIODevice::WriteOnly);
            writer.close();
            reading.wait();
            QFAIL("reading the file blocked");
        }
        const auto [read, error] = reading.get();
        if (refusal.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(read, value);
            return;
        }
        // The error must give both the reason and the file's path.
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        // Nor may a write go on from what could not be read.
        IniFile ini(path);
        // A write on an unreadable file must throw as well. For regular files, their bytes must be
        // left untouched.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ini.writeString(u"Dados"_qs, u"Dir"_qs, u"/outro.fdb"_qs));
        if (bytes != "<fifo>" && bytes != "<folder>")
            QCOMPARE(contents(path), bytes);
    }

    // A UTF-8 file with its mark stays UTF-8 after writes. The mark is kept, the key is replaced
    // in place, and the new section is appended after a blank line.
    void utf8FileStaysUtf8()
    {
        const QString path = m_dir.filePath(QStringLiteral("utf8.ini"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("\xEF\xBB\xBF[Atualiza\xC3\xA7\xC3\xA3o]\r\nSitua\xC3\xA7\xC3\xA3o=N\r\n");
        }
        IniFile ini(path);
        QCOMPARE(ini.readString(u"ATUALIZAÇÃO"_qs, u"situação"_qs, {}), u"N"_qs);
        ini.writeString(u"Atualização"_qs, u"Situação"_qs, u"S"_qs);
        ini.writeString(u"Dados"_qs, u"Dir"_qs, u"/dados/ação.fdb"_qs);
        QCOMPARE(contents(path), QByteArray("\xEF\xBB\xBF[Atualiza\xC3\xA7\xC3\xA3o]\r\nSitua\xC3\xA7\xC3\xA3o=S\r\n\r\n"
                                            "[Dados]\r\nDir=/dados/a\xC3\xA7\xC3\xA3o.fdb\r\n"));
    }

    // The path's folders do not exist yet. Reading falls back to the default, and deleting or
    // erasing must not create anything. The first write creates the folders and a file with one
    // section in CR LF lines.
    void missingFileReadsEmptyAndFirstWriteCreatesIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("nova/pasta/sistema.ini"));
        IniFile ini(path);
        QCOMPARE(ini.readString(u"Dados"_qs, u"Dir"_qs, u"x"_qs), u"x"_qs);
        QVERIFY(!ini.sectionExists(u"Dados"_qs));
        ini.deleteKey(u"Dados"_qs, u"Dir"_qs);
        ini.eraseSection(u"Dados"_qs);
        QVERIFY(!QFile::exists(path));

        ini.writeString(u"Dados"_qs, u"Dir"_qs, u"/dados/plimo.fdb"_qs);
        QCOMPARE(contents(path), QByteArray("[Dados]\r\nDir=/dados/plimo.fdb\r\n"));
    }
};

PLIMO_TEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
