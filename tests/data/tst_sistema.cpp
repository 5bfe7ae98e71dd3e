/*
 * Tests the TdtmSistema data module against a throwaway Installation: seeding a new database,
 * refusing to start on a bad INI file or database version, choosing the database from a
 * command-line selector, reading the counter-printer settings, and handing out record IDs and
 * document numbers, alone and inside a ds::UnitOfWork. Each test builds its own Installation and
 * ScriptedDialogs, so every dialog the module opens is captured and checked instead of shown. Fake
 * clocks set through os::Clock are undone by cleanup after each test. The same binary also runs as
 * a worker process: main checks for the worker arguments and either takes values as one of several
 * concurrent programs or runs the Qt test object. The concurrency test starts these workers, waits
 * until all are ready, releases them together and parses their standard output.
 */
#include "core/CalendarTime.h"
#include "dataset/UnitOfWork.h"
#include "core/Format.h"
#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "os/Clock.h"
#include "os/IniFile.h"
#include "os/Process.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"
#include "support/Workers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using testsupport::ScriptedDialogs;

namespace {

using testsupport::Installation;

// Builds the data module and reports whether it ended the process.
bool endsTheProcess(const TdtmSistema::Environment &env)
{
    // The trap stays alive for the whole construction, so a process end raised there arrives as
    // os::ProcessEnded in the catch below and does not leave the test run.
    os::ProcessEndTrap trap;
    try {
        // The module is destroyed at once. Only whether building it ended the process matters
        // here.
        TdtmSistema sistema(env);
    } catch (const os::ProcessEnded &) {
        return true;
    }
    return false;
}

} // namespace

// Qt Test object: each private slot is a test function, a slot ending in _data supplies the rows
// for the test of the same name, and Qt calls cleanup after every test function.
class TestSistema : public QObject {
    Q_OBJECT
private slots:
    // A fake clock of a test goes with it, whether the test passed or not.
    void cleanup() { os::Clock::reset(); }

    void seedsANewDatabaseOnce();
    void seedingKeepsExistingGroupsAndUsers();
    void refusesToStart_data();
    void refusesToStart();
    void databaseSelector_data();
    void databaseSelector();
    void temporaryDatabase_data();
    void temporaryDatabase();
    void counterPrinterSettings();
    void recordIds();
    void numbering();
    void numberingLimit_data();
    void numberingLimit();
    void countersFollowAUnitOfWork();
    void idsTakenApartFromAUnitOfWork_data();
    void idsTakenApartFromAUnitOfWork();
    void numberingRecordRule_data();
    void numberingRecordRule();
    void concurrentProgramsNeverShareAValue_data();
    void concurrentProgramsNeverShareAValue();
    void unreachableDatabaseEndsTheProcess();
    void recordRules_data();
    void recordRules();
    void clockFromTheServer_data();
    void clockFromTheServer();
};

void TestSistema::seedsANewDatabaseOnce()
{
    Installation inst;
    ScriptedDialogs dialogs;
    {
        TdtmSistema sistema(inst.environment());
        QCOMPARE(sistema.CaminhoBanco, inst.database.path());
        QVERIFY(sistema.IBODatabase->connected());
        QCOMPARE(sistema.regOcultarNotas.path(), QStringLiteral("Software\\Quelvora\\Plimo"));
    }
    // Run 0 checks the state left by the first start. Run 1 starts the module again first, so the
    // same single rows prove that a second start seeds nothing more.
    for (int run = 0; run < 2; ++run) {
        if (run == 1)
            TdtmSistema again(inst.environment());
        QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_GRUPOS").toInt(), 1);
        QCOMPARE(inst.scalar("SELECT TX_DESCRICAO FROM SIS_GRUPOS").toString(), QStringLiteral("ADMINISTRADOR DO SISTEMA"));
        QCOMPARE(inst.scalar("SELECT ID_USUARIO FROM SIS_GRUPOS").toInt(), 0);
        QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_USUARIOS").toInt(), 1);
        QCOMPARE(inst.scalar("SELECT TX_USUARIO || '/' || TX_SENHA || '/' || TX_SENHA2 || '/' || TX_NOME FROM SIS_USUARIOS").toString(),
                 QStringLiteral("BREDUX/BREDUX/BREDUX/BREDUX"));
        QCOMPARE(inst.scalar("SELECT U.ID_GRUPO - G.ID_GRUPO FROM SIS_USUARIOS U, SIS_GRUPOS G").toInt(), 0);
        // A null column reads back as an invalid QVariant, so the seeded user is left with no
        // block flag at all.
        QVERIFY(!inst.scalar("SELECT TP_BLOQUEADA FROM SIS_USUARIOS").isValid());
        QCOMPARE(inst.scalar("SELECT TX_NOME FROM SIS_EMPRESA WHERE ID_EMPRESA = 1").toString(), QStringLiteral("NOME DA EMPRESA"));
        QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_VERSAO").toInt(), 1);
        QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_INTERNET WHERE ID_INTERNET = 1").toInt(), 1);
        QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_BACKUP WHERE ID_BACKUP = 1").toInt(), 1);
        // The users' counter stands at 1, matching the one seeded user.
        QCOMPARE(inst.scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'SIS_USUARIOS'").toInt(), 1);
    }
    // Neither start opened a dialog.
    QVERIFY(dialogs.calls().isEmpty());
}

void TestSistema::seedingKeepsExistingGroupsAndUsers()
{
    Installation inst;
    ScriptedDialogs dialogs;
    // Group 7 is inserted before group 8, but 8 sorts first by description. The administrator
    // ending in 8 therefore shows that the pick goes by description, not by ID or insertion order.
    inst.exec("INSERT INTO SIS_GRUPOS (ID_GRUPO, TX_DESCRICAO, ID_USUARIO) VALUES (7, 'VENDAS', 0)");
    inst.exec("INSERT INTO SIS_GRUPOS (ID_GRUPO, TX_DESCRICAO, ID_USUARIO) VALUES (8, 'ALMOXARIFADO', 0)");
    inst.exec("UPDATE SIS_EMPRESA SET TX_NOME = 'X'");  // no company row yet: nothing changes
    {
        TdtmSistema sistema(inst.environment());
    }
    // Both groups exist before the start, so no administrator group is added.
    QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_GRUPOS").toInt(), 2);
    // The administrator goes into the first group by description.
    QCOMPARE(inst.scalar("SELECT ID_GRUPO FROM SIS_USUARIOS WHERE TX_USUARIO = 'BREDUX'").toInt(), 8);
}

void TestSistema::refusesToStart_data()
{
    QTest::addColumn<QString>("iniText");
    QTest::addColumn<QString>("versao");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ends");
    // Base INI text: %1 becomes the database path at the write below, and AjustarDataHora=0 keeps
    // the start from setting the clock (see clockFromTheServer).
    const QString dir = QStringLiteral("[Dados]\r\nDir=%1\r\n[Sistema]\r\nAjustarDataHora=0\r\n");
    QTest::newRow("updating") << dir + QStringLiteral("[Atualização]\r\nSituação=S\r\n") << QString()
                              << QStringLiteral("O Quelvora está sendo atualizado no momento.\r\rPor favor, aguarde alguns instantes para tentar novamente.") << true;
    // An empty Dir value gives the same message as a missing INI file.
    QTest::newRow("no path") << QStringLiteral("[Dados]\r\nDir=\r\n") << QString()
                             << QStringLiteral("Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o diretório do executável ou as propriedades do atalho.") << true;
    QTest::newRow("no file") << QString() << QString()
                             << QStringLiteral("Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o diretório do executável ou as propriedades do atalho.") << true;
    // The program's version, as shown in these messages, is 0.1.0.0. A different database version
    // is refused, and so is a longer one that begins with it.
    QTest::newRow("other version") << dir << QStringLiteral("0.2")
                                   << QStringLiteral("A versão do banco de dados (0.2) é diferente da versão do programa (0.1.0.0). Por favor atualize o seu sistema.") << true;
    QTest::newRow("longer version") << dir << QStringLiteral("0.1.0.0.1")
                                    << QStringLiteral("A versão do banco de dados (0.1.0.0.1) é diferente da versão do programa (0.1.0.0). Por favor atualize o seu sistema.") << true;
    QTest::newRow("version prefix") << dir << QStringLiteral("0.1") << QString() << false;
    QTest::newRow("character prefix") << dir << QStringLiteral("0.1.0.") << QString() << false;
}

void TestSistema::refusesToStart()
{
    QFETCH(QString, iniText);
    QFETCH(QString, versao);
    QFETCH(QString, message);
    QFETCH(bool, ends);
    Installation inst;
    // The Installation's INI file is removed, so the "no file" row really starts with none. The
    // other rows write their own.
    QFile::remove(inst.ini());
    if (!iniText.isEmpty()) {
        QFile f(inst.ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text is written as Latin-1, so accented section and key names take one byte per
        // character.
        f.write(QString(iniText).replace(QLatin1String("%1"), inst.database.path()).toLatin1());
    }
    // The version row is inserted before the start, so the module finds it already there when it
    // checks.
    if (!versao.isEmpty())
        inst.exec(QStringLiteral("INSERT INTO SIS_VERSAO (CD_VERSAO) VALUES ('%1')").arg(versao));
    ScriptedDialogs dialogs;
    // ends tells whether building the module stopped the process, and message is the only dialog
    // text expected (none when empty).
    QCOMPARE(endsTheProcess(inst.environment()), ends);
    QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (ends)  // nothing written
        QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_GRUPOS").toInt(), 0);
}

void TestSistema::databaseSelector_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("selector");
    // Without an argument the selector stays empty and the [Dados] Dir key is used.
    QTest::newRow("none") << QStringList() << QStringLiteral("main") << QString();
    // BD= selects the [Bancos] key named Dir plus the selector. The selector keeps at most three
    // characters: "BD=ABCD" uses DirABC and reports "ABC", while "BD=AB" uses DirAB. The prefix
    // must be upper case.
    QTest::newRow("BD=ABC") << QStringList{"BD=ABC"} << QStringLiteral("abc") << QStringLiteral("ABC");
    QTest::newRow("BD=AB") << QStringList{"BD=AB"} << QStringLiteral("ab") << QStringLiteral("AB");
    QTest::newRow("BD=ABCD") << QStringList{"BD=ABCD"} << QStringLiteral("abc") << QStringLiteral("ABC");
    QTest::newRow("lower case") << QStringList{"bd=ABC"} << QStringLiteral("main") << QString();
}

void TestSistema::databaseSelector()
{
    QFETCH(QStringList, args);
    QFETCH(QString, chosen);
    QFETCH(QString, selector);
    Installation inst;
    os::IniFile ini(inst.ini());
    // Only the chosen key points at the real database; the others at files that do not exist.
    const QString missing = inst.folder.filePath(QStringLiteral("nao-existe.fdb"));
    // Only the key named by chosen points at the real database. A start that read any other key
    // would meet a missing file, which ends the process (see unreachableDatabaseEndsTheProcess).
    ini.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), chosen == QLatin1String("main") ? inst.database.path() : missing);
    ini.writeString(QStringLiteral("Bancos"), QStringLiteral("DirABC"), chosen == QLatin1String("abc") ? inst.database.path() : missing);
    ini.writeString(QStringLiteral("Bancos"), QStringLiteral("DirAB"), chosen == QLatin1String("ab") ? inst.database.path() : missing);
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment(args));
    // The real path in every row proves that the chosen key was the one read.
    QCOMPARE(sistema.CaminhoBanco, inst.database.path());
    QCOMPARE(sistema.SeletorBanco, selector);
}

void TestSistema::temporaryDatabase_data()
{
    QTest::addColumn<bool>("keyPresent");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");  // %1 = folder of the database, with "/"
    // With no [Temp] Dir key the temporary database is temp.gdb in the database's folder. An empty
    // key stays empty, and a given value is used unchanged.
    QTest::newRow("missing key") << false << QString() << QStringLiteral("%1temp.gdb");
    QTest::newRow("empty key") << true << QString() << QString();
    QTest::newRow("given") << true << QStringLiteral("srv:/dados/t.gdb") << QStringLiteral("srv:/dados/t.gdb");
}

void TestSistema::temporaryDatabase()
{
    QFETCH(bool, keyPresent);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Installation inst;
    if (keyPresent)
        os::IniFile(inst.ini()).writeString(QStringLiteral("Temp"), QStringLiteral("Dir"), value);
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // The folder is kept with its trailing slash: for "/tmp/x/db.fdb", lastIndexOf gives the last
    // '/', and left of that index plus one is "/tmp/x/".
    const QString folder = inst.database.path().left(inst.database.path().lastIndexOf(QLatin1Char('/')) + 1);
    QCOMPARE(sistema.BancoTemp, expected.contains(QLatin1String("%1")) ? expected.arg(folder) : expected);
}

void TestSistema::counterPrinterSettings()
{
    Installation inst;
    ScriptedDialogs dialogs;
    {
        // With no settings file written yet, the defaults apply: port LPT1, advance 9, one copy,
        // print mode "P".
        TdtmSistema sistema(inst.environment());
        QCOMPARE(sistema.Impressora40.Nome, QStringLiteral("LPT1"));
        QCOMPARE(sistema.Impressora40.Avanco, 9);
        QCOMPARE(sistema.Impressora40.Vias, 1);
        QCOMPARE(sistema.Impressora40.Impressao, QStringLiteral("P"));
    }
    // The printer settings live in their own INI file, whose path the environment gives. The key
    // names carry accents.
    os::IniFile printer(inst.environment().counterPrinterSettings);
    printer.writeString(QStringLiteral("Impressora40"), QStringLiteral("Nome"), QStringLiteral("/dev/usb/lp0x"));
    printer.writeString(QStringLiteral("Impressora40"), QStringLiteral("Avanço"), QStringLiteral("4"));
    printer.writeString(QStringLiteral("Impressora40"), QStringLiteral("Impressão"), QStringLiteral("w"));
    // A second module reads the file anew. The name keeps its case, the advance is read as an
    // integer, and the print mode is upper-cased ("w" becomes "W").
    TdtmSistema sistema(inst.environment());
    QCOMPARE(sistema.Impressora40.Nome, QStringLiteral("/dev/usb/lp0x"));  // a path keeps its case
    QCOMPARE(sistema.Impressora40.Avanco, 4);
    QCOMPARE(sistema.Impressora40.Impressao, QStringLiteral("W"));
}

void TestSistema::recordIds()
{
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // A table without a counter row starts at 1. Each call adds one and stores the value it
    // returns.
    QCOMPARE(sistema.ProximoCodigo("DWQ_TESTE"), 1);
    QCOMPARE(sistema.ProximoCodigo("DWQ_TESTE"), 2);
    QCOMPARE(sistema.ProximoCodigo("dwq_teste"), 1);  // names are exact
    // A counter row whose value is null counts as zero, so the next ID is 1.
    inst.exec("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('NULO', NULL)");
    QCOMPARE(sistema.ProximoCodigo("NULO"), 1);
    // The row holds the last ID given (2), not the next one.
    QCOMPARE(inst.scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_TESTE'").toInt(), 2);
}

void TestSistema::numbering()
{
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // The current user is stamped on the numbering row, as the concatenation below shows.
    sistema.IdUsuario = 5;
    const QDateTime fixed(QDate(2026, 3, 5), QTime(10, 0));
    os::Clock::setNow([=] { return fixed; });

    // A table met for the first time starts automatic.
    QCOMPARE(sistema.ProximaNumeracao("DWQ_ENTRADAS"), QStringLiteral("00001"));
    QCOMPARE(sistema.ProximaNumeracao("DWQ_ENTRADAS"), QStringLiteral("00002"));
    // "S000025" is automatic flag 'S', number "00002" and user 5, joined.
    QCOMPARE(inst.scalar("SELECT TP_AUTOMATICO || CD_NUMERACAO || ID_USUARIO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(),
             QStringLiteral("S000025"));
    QVERIFY(!inst.scalar("SELECT TX_DESCRICAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").isValid());
    QVERIFY(sistema.NumeracaoAutomatica("DWQ_ENTRADAS"));

    // Hand-back of the last number only.
    inst.exec("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = '00042' WHERE TX_TABELA = 'DWQ_ENTRADAS'");
    // The check compares the stored text exactly: "42" fails against "00042" even though it is the
    // same value.
    QVERIFY(sistema.NumeracaoConfere("DWQ_ENTRADAS", "00042"));
    QVERIFY(!sistema.NumeracaoConfere("DWQ_ENTRADAS", "00041"));
    QVERIFY(!sistema.NumeracaoConfere("DWQ_ENTRADAS", "42"));
    // Only the last number given can be handed back. That steps the stored number down by one, so
    // the next call gives "00042" again.
    QVERIFY(!sistema.DevolverNumeracao("DWQ_ENTRADAS", "00041"));
    QVERIFY(sistema.DevolverNumeracao("DWQ_ENTRADAS", "00042"));
    QCOMPARE(inst.scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(), QStringLiteral("00041"));
    QCOMPARE(sistema.ProximaNumeracao("DWQ_ENTRADAS"), QStringLiteral("00042"));

    // Past five digits.
    inst.exec("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = '99999' WHERE TX_TABELA = 'DWQ_ENTRADAS'");
    // Five digits is a minimum width, not a limit: one past 99999 is "100000".
    QCOMPARE(sistema.ProximaNumeracao("DWQ_ENTRADAS"), QStringLiteral("100000"));

    // Manual numbering.
    inst.exec("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES ('DWQ_SAIDAS', '00007', 'N')");
    // A manual numbering gives no number. Any number passes the check and the hand-back, and the
    // stored value is left as it was.
    QCOMPARE(sistema.ProximaNumeracao("DWQ_SAIDAS"), QString());
    QVERIFY(sistema.NumeracaoConfere("DWQ_SAIDAS", "123"));
    QVERIFY(sistema.DevolverNumeracao("DWQ_SAIDAS", "123"));
    QVERIFY(!sistema.NumeracaoAutomatica("DWQ_SAIDAS"));
    QCOMPARE(inst.scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_SAIDAS'").toString(), QStringLiteral("00007"));

    // No row: nothing is created by the questions.
    QVERIFY(!sistema.NumeracaoConfere("DWQ_NADA", "00001"));
    QVERIFY(!sistema.DevolverNumeracao("DWQ_NADA", "00001"));
    QVERIFY(!sistema.NumeracaoAutomatica("DWQ_NADA"));
    QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_NADA'").toInt(), 0);

    // A number that is not a number fails before anything is written.
    inst.exec("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = 'ABC' WHERE TX_TABELA = 'DWQ_ENTRADAS'");
    // The stored text cannot be read as a number, so the call throws and the row keeps "ABC".
    QVERIFY_THROWS_EXCEPTION(core::ConversionError, sistema.ProximaNumeracao("DWQ_ENTRADAS"));
    QCOMPARE(inst.scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(), QStringLiteral("ABC"));
}

void TestSistema::numberingLimit_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("next");  // empty: the numbering has reached its limit
    // One past the largest nine-digit number gives ten digits, which still fit. One past the
    // largest ten-digit number would need eleven characters and is refused.
    QTest::newRow("nine digits to ten") << "999999999" << "1000000000";
    QTest::newRow("the last ten-digit number") << "9999999998" << "9999999999";
    QTest::newRow("past ten digits") << "9999999999" << "";
}

// The column holds ten characters: the last number that fits is issued, the one after it
// is refused before anything is written.
void TestSistema::numberingLimit()
{
    QFETCH(QString, last);
    QFETCH(QString, next);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // The last number is bound as the N parameter, so it is stored exactly as given.
    inst.exec(QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES ('DWQ_LIMITE', :N, 'S')"),
              {{QStringLiteral("N"), last}});
    if (next.isEmpty())
        QVERIFY_THROWS_EXCEPTION(core::ConversionError, sistema.ProximaNumeracao("DWQ_LIMITE"));
    else
        QCOMPARE(sistema.ProximaNumeracao("DWQ_LIMITE"), next);
    // The row holds the number just issued, or is left at the old number when the call was
    // refused.
    QCOMPARE(inst.scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_LIMITE'").toString(),
             next.isEmpty() ? last : next);
    QVERIFY(dialogs.calls().isEmpty());
}

// Inside a unit of work the numbering is part of it: a number handed back is undone with the
// document when the unit is rolled back, and stays when it commits. An ID taken in it stays
// taken: IDs are never handed back.
void TestSistema::countersFollowAUnitOfWork()
{
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    inst.exec(QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES ('DWQ_ENTRADAS', '00042', 'S')"));
    // Taken outside any unit, so this ID is committed before the units below begin.
    const int firstId = sistema.ProximoCodigo(QStringLiteral("DWQ_ENTRADAS"));
    const auto numero = [&] {
        return inst.scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString();
    };
    {
        ds::UnitOfWork unit(*sistema.IBODatabase);
        QVERIFY(sistema.DevolverNumeracao("DWQ_ENTRADAS", "00042"));
        // IDs keep counting inside the unit: this one is firstId + 1.
        QCOMPARE(sistema.ProximoCodigo(QStringLiteral("DWQ_ENTRADAS")), firstId + 1);
        QCOMPARE(numero(), QStringLiteral("00042"));  // others see nothing yet
        unit.rollback();
    }
    // Rolling back undid the hand-back, so the number is still 00042.
    QCOMPARE(numero(), QStringLiteral("00042"));
    // The ID taken in the rolled-back unit is not given again: the next is firstId + 2.
    QCOMPARE(sistema.ProximoCodigo(QStringLiteral("DWQ_ENTRADAS")), firstId + 2);
    {
        ds::UnitOfWork unit(*sistema.IBODatabase);
        QVERIFY(sistema.DevolverNumeracao("DWQ_ENTRADAS", "00042"));
        unit.commit();
    }
    // Committed, the hand-back stays: the stored number drops to 00041.
    QCOMPARE(numero(), QStringLiteral("00041"));
    QVERIFY(dialogs.calls().isEmpty());
}

// A unit of work that takes IDs holds no table's counter until it ends: another program
// takes the next ID of the same table meanwhile in a transaction that never waits (it would
// be refused at once were the counter held), and the unit undone hands back none of its IDs,
// so the rows both write never share one. A counter row the unit itself has written (as the
// first start holds the counters of what it seeds) gives its IDs inside the unit instead,
// undone with it.
void TestSistema::idsTakenApartFromAUnitOfWork_data()
{
    QTest::addColumn<bool>("heldByTheUnit");
    QTest::newRow("counter free") << false;
    QTest::newRow("counter written by the unit") << true;
}

void TestSistema::idsTakenApartFromAUnitOfWork()
{
    QFETCH(bool, heldByTheUnit);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    const QString tabela = QStringLiteral("DWQ_HISTORICO");
    // The counter starts at 40, so the first ID taken below is 41.
    inst.exec(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('DWQ_HISTORICO', 40)"));
    const auto inserir = [](db::Connection &conn, int id, db::Transaction *tr) {
        db::Statement::exec(conn, QStringLiteral("INSERT INTO DWQ_HISTORICO (ID_HISTORICO, TX_DESCRICAO, TP_SITUACAO) VALUES (:ID, 'H', 'A')"),
                            {{QStringLiteral("ID"), id}}, tr);
    };
    db::Connection outro;
    outro.setDatabaseName(inst.database.path());
    outro.connect();
    QVariant doOutro;  // the other program's ID; null while the counter was held
    {
        ds::UnitOfWork unit(*sistema.IBODatabase);
        // This no-op update is the unit's own write to the counter row: the case where the counter
        // is held until the unit ends.
        if (heldByTheUnit)
            db::Statement::exec(*sistema.IBODatabase,
                                QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = ID_CODIGO WHERE TX_TABELA = 'DWQ_HISTORICO'"));
        const int id = sistema.ProximoCodigo(tabela);
        QCOMPARE(id, 41);
        // Ten IDs are reserved from 42, the value returned, through 51. The counter now stands at
        // 51.
        QCOMPARE(sistema.ReservarCodigos(tabela, 10), 42);
        // Row 41 is written inside the unit and vanishes with the rollback below.
        inserir(*sistema.IBODatabase, id, nullptr);

        // The second connection runs read-committed in a transaction that does not wait. A held
        // counter row makes its update fail at once with db::Error instead of blocking the test.
        db::Transaction semEspera(outro, db::Transaction::Isolation::ReadCommitted, false);
        semEspera.start();
        try {
            // The other program takes its ID as the counter plus one: 52 when the counter is free.
            db::Statement::exec(outro, QStringLiteral("UPDATE SIS_CODIGOS SET ID_CODIGO = ID_CODIGO + 1 WHERE TX_TABELA = 'DWQ_HISTORICO'"),
                                {}, &semEspera);
            doOutro = db::Statement::scalar(outro, QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_HISTORICO'"),
                                            {}, &semEspera);
            inserir(outro, doOutro.toInt(), &semEspera);
            semEspera.commit();
        } catch (const db::Error &e) {
            // A failure is accepted only when the unit itself holds the counter row.
            QVERIFY2(heldByTheUnit, qPrintable(QStringLiteral("the other program waited for the unit: %1").arg(e.code())));
            semEspera.rollback();
        }
        // The rollback removes row 41 and, when the unit held the counter, undoes its IDs as well.
        unit.rollback();
    }
    if (heldByTheUnit) {
        QVERIFY(!doOutro.isValid());
        // The other program got nothing, and the counter is back at 40.
        QCOMPARE(sistema.ProximoCodigo(tabela), 41);  // undone with the unit
    } else {
        // The counter was free: 41 to 51 stay taken although the unit was undone, the other
        // program got 52, and this program goes on at 53.
        QCOMPARE(doOutro.toInt(), 52);
        const int seguinte = sistema.ProximoCodigo(tabela);
        QCOMPARE(seguinte, 53);
        inserir(*sistema.IBODatabase, seguinte, nullptr);
        // Only rows 52 and 53 remain, since row 41 went with the rollback. No two rows share an
        // ID.
        QCOMPARE(inst.scalar(QStringLiteral("SELECT LIST(ID_HISTORICO) FROM (SELECT ID_HISTORICO FROM DWQ_HISTORICO ORDER BY 1)")).toString(),
                 QStringLiteral("52,53"));
    }
    QVERIFY(dialogs.calls().isEmpty());
}

void TestSistema::numberingRecordRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // A typed number is zero-padded to five digits. Text that is not a number, or empty text,
    // saves "00000". Longer numbers stay as typed, and the minus sign goes before the padding
    // ("-3" becomes "-00003").
    QTest::newRow("short") << "7" << "00007";
    QTest::newRow("not a number") << "ABC" << "00000";
    QTest::newRow("empty") << "" << "00000";
    QTest::newRow("long") << "1234567" << "1234567";
    QTest::newRow("negative") << "-3" << "-00003";
}

void TestSistema::numberingRecordRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // Posting through the dataset applies its record rules, which stamp this user and the update
    // time.
    sistema.IdUsuario = 9;
    // The row is added through tblNumeracao, not by SQL, so that those rules run on post.
    sistema.tblNumeracao->open();
    sistema.tblNumeracao->append();
    (*sistema.tblNumeracao)["TX_TABELA"].setAsString("DWQ_X");
    (*sistema.tblNumeracao)["CD_NUMERACAO"].setAsString(typed);
    sistema.tblNumeracao->post();
    sistema.tblNumeracao->close();
    QCOMPARE(inst.scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_X'").toString(), saved);
    QCOMPARE(inst.scalar("SELECT ID_USUARIO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_X'").toInt(), 9);
    QVERIFY(inst.scalar("SELECT DT_ATUALIZACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_X'").isValid());
}

namespace {

// One limit, 60 seconds, covers both the test waiting on its workers and each worker waiting for
// the go signal.
constexpr int kWorkerWaitMs = 60000;
// The role of this binary run again as one of the programs taking values.
const char kContador[] = "contador";

} // namespace

void TestSistema::concurrentProgramsNeverShareAValue_data()
{
    QTest::addColumn<bool>("inUnit");
    QTest::newRow("each on its own") << false;
    // As every Confirmar and deletion takes them: a clash goes back to a savepoint.
    QTest::newRow("each round in a unit of work") << true;
}

// Programs on one machine take IDs and numbers of the same tables at the same moment:
// of one old counter, and of counters that none of them has met yet, so that they create
// the same row together.
void TestSistema::concurrentProgramsNeverShareAValue()
{
    QFETCH(bool, inUnit);
    Installation inst;
    ScriptedDialogs dialogs;
    { TdtmSistema seeded(inst.environment()); }
    const int workerCount = 3;
    const int rounds = 60;
    testsupport::Workers workers(kWorkerWaitMs);
    for (int i = 0; i < workerCount; ++i)
        workers.start({QString::fromLatin1(kContador), inst.folder.path(), QString::number(rounds), QString::number(inUnit)});
    // All connected, then all started at once.
    const QString ready = workers.waitUntilReady();
    QVERIFY2(ready.isEmpty(), qPrintable(ready));
    // Every worker is connected before this, so all of them begin taking values at the same
    // moment.
    workers.go();

    QSet<int> ids;
    QSet<QString> numbers;
    QHash<QString, QList<QString>> fresh;  // values given out of each new counter
    const QString done = workers.waitUntilDone();
    QVERIFY2(done.isEmpty(), qPrintable(done));
    // Each worker prints one line per round: the shared table's ID and number, then the ID and
    // number of that round's new table.
    for (int w = 0; w < workers.count(); ++w) {
        const QStringList lines =
            QString::fromLatin1(workers.process(w).readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), rounds);
        for (int round = 0; round < rounds; ++round) {
            const QStringList parts = lines[round].split(QLatin1Char(' '));
            QCOMPARE(parts.size(), 4);
            // An ID or number of the shared table seen twice, in any worker, fails the test at
            // once.
            QVERIFY2(!ids.contains(parts[0].toInt()), qPrintable(QStringLiteral("ID repetido: ") + parts[0]));
            QVERIFY2(!numbers.contains(parts[1]), qPrintable(QStringLiteral("número repetido: ") + parts[1]));
            ids.insert(parts[0].toInt());
            numbers.insert(parts[1]);
            fresh[QStringLiteral("id %1").arg(round)] << parts[2];
            fresh[QStringLiteral("number %1").arg(round)] << parts[3];
        }
    }
    // Three workers times 60 rounds gives 180 distinct IDs.
    QCOMPARE(ids.size(), workerCount * rounds);
    // The counter ends exactly at 180, so no ID was skipped either.
    QCOMPARE(inst.scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_CORRIDA'").toInt(), workerCount * rounds);
    // The stored number is 180, formatted the way numbers are stored.
    QCOMPARE(inst.scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_CORRIDA'").toString(),
             FormatarNumeracao(workerCount * rounds));
    // Each new counter gave every worker a value of its own, from the first one up.
    const QStringList firstIds{"1", "2", "3"};
    const QStringList firstNumbers{"00001", "00002", "00003"};
    // For each round, the three values from its new table, sorted, must be the first three. No
    // worker got a repeat, and none was skipped.
    for (auto it = fresh.begin(); it != fresh.end(); ++it) {
        QStringList values = it.value();
        values.sort();
        QVERIFY2(values == (it.key().startsWith(QLatin1String("id")) ? firstIds : firstNumbers),
                 qPrintable(it.key() + QStringLiteral(": ") + it.value().join(u',')));
    }
    // Every one of the 60 new counter rows ended at 3. The rows the workers raced to create were
    // created only once.
    QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_CODIGOS WHERE TX_TABELA STARTING WITH 'DWQ_NOVA_' AND ID_CODIGO = 3").toInt(), rounds);
    QCOMPARE(inst.scalar("SELECT COUNT(*) FROM SIS_NUMERACAO WHERE TX_TABELA STARTING WITH 'DWQ_NOVA_' AND CD_NUMERACAO = '00003'").toInt(),
             rounds);
}

void TestSistema::unreachableDatabaseEndsTheProcess()
{
    Installation inst;
    // Dir points at a file that does not exist in the installation folder.
    os::IniFile(inst.ini()).writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), inst.folder.filePath("nao-existe.fdb"));
    ScriptedDialogs dialogs;
    QVERIFY(endsTheProcess(inst.environment()));
    // Exactly one dialog, an error, comes before the process ends.
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Error);
}

void TestSistema::recordRules_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("key");      // filled from the counter, or empty
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("text");     // a text column to fill
    QTest::addColumn<bool>("stampsUser");
    // The "grupos usuarios" dataset fills its key from the users' counter, not from a counter of
    // its own.
    QTest::newRow("grupos") << "tblGrupos" << "ID_GRUPO" << "SIS_GRUPOS" << "TX_DESCRICAO" << true;
    QTest::newRow("acessos") << "tblAcessos" << "ID_ACESSO" << "SIS_ACESSOS" << "CD_ACESSO" << false;
    QTest::newRow("usuarios") << "tblUsuarios" << "ID_USUARIO" << "SIS_USUARIOS" << "TX_NOME" << false;
    QTest::newRow("grupos usuarios") << "tblGruposUsuarios" << "ID_USUARIO" << "SIS_USUARIOS" << "TX_NOME" << false;
    QTest::newRow("identificacao") << "tblIdentificacaoISO" << "ID_IDENTIFICACAO" << "SIS_IDENTIFICACAO" << "TX_FORMULARIO" << true;
    QTest::newRow("relatorios") << "tblRelatorios" << "ID_RELATORIO" << "SIS_RELATORIOS" << "TX_RELATORIO" << true;
    QTest::newRow("impressoras") << "tblImpressoras" << "ID_IMPRESSORA" << "SIS_IMPRESSORAS" << "TX_DESCRICAO" << true;
}

void TestSistema::recordRules()
{
    QFETCH(QString, dataset);
    QFETCH(QString, key);
    QFETCH(QString, counter);
    QFETCH(QString, text);
    QFETCH(bool, stampsUser);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    sistema.IdUsuario = 3;
    const QDateTime fixed(QDate(2026, 4, 1), QTime(8, 30));
    os::Clock::setNow([=] { return fixed; });
    // The dataset is found among the module's children by its object name.
    auto *q = sistema.findChild<ds::Query *>(dataset);
    QVERIFY(q);
    // The first group is made current, because a new user is expected to join the current group
    // (checked at the end).
    sistema.tblGrupos->open();
    sistema.tblGrupos->first();
    // COALESCE gives 0 when the table has no counter row yet, so the expected key is 1.
    const int firstCounter = inst.scalar(QStringLiteral("SELECT COALESCE(MAX(ID_CODIGO), 0) FROM SIS_CODIGOS WHERE TX_TABELA = '%1'").arg(counter)).toInt();
    q->open();
    q->append();
    // Appending fills the key with the counter's next value.
    QCOMPARE((*q)[key].asInteger(), firstCounter + 1);
    (*q)[text].setAsString(QStringLiteral("R%1").arg(firstCounter));
    q->post();
    // The WHERE clause reaches the new row. With a counter of 1, for example, it reads " FROM
    // <update table> WHERE <key> = 2".
    const QString where = QStringLiteral(" FROM %1 WHERE %2 = %3").arg(q->updateTable(), key).arg(firstCounter + 1);
    QCOMPARE(inst.scalar(QStringLiteral("SELECT %1").arg(text) + where).toString(), QStringLiteral("R%1").arg(firstCounter));
    // The update time is checked only for datasets that have the field, and compared as calendar
    // values against the fake clock.
    if (q->findField(QStringLiteral("DT_ATUALIZACAO")))
        QCOMPARE(core::calendarDateTime(inst.scalar(QStringLiteral("SELECT DT_ATUALIZACAO") + where).toDateTime()),
                 core::calendarDateTime(fixed));
    if (stampsUser)
        QCOMPARE(inst.scalar(QStringLiteral("SELECT ID_USUARIO") + where).toInt(), 3);
    if (dataset.contains(QLatin1String("Usuarios")))  // a new user joins the current group
        QCOMPARE(inst.scalar(QStringLiteral("SELECT ID_GRUPO") + where).toInt(), (*sistema.tblGrupos)["ID_GRUPO"].asInteger());
}

void TestSistema::clockFromTheServer_data()
{
    QTest::addColumn<QString>("value");  // "-" = key missing
    QTest::addColumn<bool>("sets");
    // Only "0" turns the setting off. A missing key, any other number and text that is not a
    // number all set the clock.
    QTest::newRow("off") << "0" << false;
    QTest::newRow("missing") << "-" << true;
    QTest::newRow("on") << "1" << true;
    QTest::newRow("other number") << "7" << true;
    QTest::newRow("not a number") << "sim" << true;
}

void TestSistema::clockFromTheServer()
{
    QFETCH(QString, value);
    QFETCH(bool, sets);
    Installation inst;
    os::IniFile ini(inst.ini());
    if (value == QLatin1String("-"))
        ini.deleteKey(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"));
    else
        ini.writeString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), value);
    // The PC's clock is far from the server's: whatever is set must come from the server.
    const QDateTime pc(QDate(2001, 2, 3), QTime(4, 5, 6, 789));
    // The fake PC time is years away from the real one, so a set time taken from the PC would fail
    // the checks below.
    os::Clock::setNow([pc] { return pc; });
    QList<QDateTime> asked;
    // Each request to set the system clock is recorded here instead of being carried out.
    os::Clock::setSystemClockHandler([&asked](const QDateTime &dt) { asked << dt; });
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    const QDateTime server = sistema.DataHoraServidor();
    QVERIFY(server.isValid());
    // The server's wall-clock time against this computer's, both as calendar values.
    QVERIFY(qAbs(core::calendarDateTime(server).secsTo(core::calendarDateTime(QDateTime::currentDateTime()))) < 120);
    // At most one request is made, and only when the setting is on.
    QCOMPARE(asked.size(), sets ? 1 : 0);
    if (sets) {
        // The server's time of the start, to the second: at most a few seconds before the
        // server's time read now.
        const QDateTime set = asked.first();
        // The time is set to the whole second, with milliseconds dropped.
        QCOMPARE(set.time().msec(), 0);
        QVERIFY2(set <= server && set.secsTo(server) < 10,
                 qPrintable(set.toString(Qt::ISODateWithMs) + QStringLiteral(" set, server at ") + server.toString(Qt::ISODateWithMs)));
    }
}

namespace {

// Worker mode: one of the "programs" of the concurrency test. It connects, says it is
// ready, and starts when the test says go; it gives up when go never comes.
int counterWorker(const QStringList &arguments, int argc, char **argv)
{
    testsupport::WorkerDialogs dialogs;
    const QString folder = arguments.value(0);
    const int calls = arguments.value(1).toInt();
    const bool inUnit = arguments.value(2).toInt() != 0;
    // The worker builds its own module on the installation folder, with no arguments and a printer
    // settings file in the same folder.
    TdtmSistema sistema(TdtmSistema::Environment{folder, {}, folder + QStringLiteral("/impressora.ini")});
    // Exit code 5 means the go signal never came within the wait limit.
    if (!testsupport::waitForGo(argc, argv, kWorkerWaitMs))
        return 5;
    QTextStream out(stdout);
    for (int i = 0; i < calls; ++i) {
        // Round i uses the same new table name in every worker, so all three race to create the
        // same counter rows.
        const QString novo = QStringLiteral("DWQ_NOVA_%1").arg(i);
        std::optional<ds::UnitOfWork> unit;
        // In unit mode each round's four values are taken inside one unit of work, which is
        // committed before the line is printed.
        if (inUnit)
            unit.emplace(*sistema.IBODatabase);
        const int id = sistema.ProximoCodigo(QStringLiteral("DWQ_CORRIDA"));
        const QString number = sistema.ProximaNumeracao(QStringLiteral("DWQ_CORRIDA"));
        const int newId = sistema.ProximoCodigo(novo);
        const QString newNumber = sistema.ProximaNumeracao(novo);
        if (unit)
            unit->commit();
        // One line per round, in the order the test parses: ID, number, new ID, new number.
        out << id << ' ' << number << ' ' << newId << ' ' << newNumber << '\n';
    }
    out.flush();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Started with the worker arguments, the binary runs one worker and exits. Otherwise it runs
    // the tests.
    if (const auto arguments = testsupport::workerArguments(QString::fromLatin1(kContador), argc, argv)) {
        // The embedded database engine is prepared before the worker's module connects.
        db::prepareEmbeddedEngine();
        return counterWorker(*arguments, argc, argv);
    }
    TestSistema test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_sistema.moc"
