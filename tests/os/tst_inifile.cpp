#include "os/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString fixture()
    {
        const QString path = m_dir.filePath(QStringLiteral("sistema.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(windowsFile) != windowsFile.size())
            qFatal("cannot write the fixture");
        return path;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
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
        QCOMPARE(ini.valueExists(section, key), expected != u"<default>"_qs);
    }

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
        QCOMPARE(ini.readString(u"dados"_qs, u"nova"_qs, {}), u"ação"_qs);
        QCOMPARE(ini.readInteger(u"seção nova"_qs, u"vias"_qs, 0), -2);
    }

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
        QVERIFY(!contents(ini.fileName()).contains("Vazio"));
        QVERIFY(!contents(ini.fileName()).contains("Numero"));
    }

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

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
