/*
 * Checks the day-by-day error log and how the data module answers database errors. appendErrorLog
 * adds an ErrorLogEntry to a file chosen by the entry's date under the folder's log subfolder, and
 * entryOf rebuilds the exact bytes expected from a TdtmSistema's current form and user. Handler
 * tests build a TdtmSistema on a testsupport::Installation and wrap IBODatabase->onError to keep
 * the error's lines before passing them on to IBODatabaseError. They then compare the dialog, the
 * outcome that outcomeOf reports, and the day's log. init fixes the clock and cleanup restores it,
 * so timestamps and file names match.
 */
#include "core/Abort.h"
#include "core/Cp1252.h"
#include "data/ErrorLog.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "dataset/ScriptRunner.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "os/Clock.h"
#include "os/Process.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"
#include "support/TestThread.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

using testsupport::ScriptedDialogs;

namespace {

// The moment the fixed clock returns; its date picks the log file that todaysLog and errorLogPath
// name.
const QDateTime kAgora(QDate(2026, 1, 15), QTime(9, 5, 7));
// The program's file version, as its version information gives it.
const QByteArray kVersao("0.1.0.0");
// Eighty-two equals signs and a CRLF end every entry; the tests split files on this separator and
// count it.
const QByteArray kSeparator = QByteArray(82, '=') + "\r\n";

// A missing file reads as the marker text rather than as empty bytes, so comparing it with an
// expected entry fails visibly.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// An installation whose error log of the day is looked at.
struct Installation : testsupport::Installation {
    // The file name follows log/log_<yyyyMMdd>.txt for the day of kAgora, which init makes the
    // current day.
    QString todaysLog() const { return folder.filePath(QStringLiteral("log/log_20260115.txt")); }
};

// The entry the data module should write for these server lines, as the day's file
// holds it.
QByteArray entryOf(const TdtmSistema &sistema, const QStringList &lines)
{
    // The header holds the timestamp to the second, the fixed module Plimo, the form, kVersao, the
    // host name and the user, with the variable parts passed through cp1252::encode as the file
    // holds them. Form and user are read from sistema at call time, so this must be called with
    // the values the handler saw.
    QByteArray b = "\r\n15/01/2026 09:05:07 - M\xf3" "dulo: Plimo - Formul\xe1rio: " + cp1252::encode(sistema.FormularioAtual)
                   + " - Vers\xe3o: " + kVersao
                   + " - Computador: " + cp1252::encode(QSysInfo::machineHostName())
                   + " - Usu\xe1rio: " + cp1252::encode(sistema.NomeUsuario) + "\r\n\r\n";
    // Each server line ends with CRLF; a blank line and the separator close the entry.
    for (const QString &line : lines)
        b += cp1252::encode(line) + "\r\n";
    return b + "\r\n" + kSeparator;
}

// Delivers the error as the connection delivers every one, and tells how it ended. An end
// after an error reports failure to whoever started the program (a zero status counts as
// something else).
enum class Outcome { Abandoned, ProcessEnded, Completed, EndedReportingSuccess };

template <typename Operation>
Outcome outcomeOf(Operation operation)
{
    // The trap is held across the call so that an end of the process can be caught below as
    // os::ProcessEnded.
    os::ProcessEndTrap trap;
    try {
        operation();
    } catch (const core::Abort &) {
        return Outcome::Abandoned;
    } catch (const os::ProcessEnded &ended) {
        // A status of 0 yields EndedReportingSuccess, which no row expects, so a handler that ends
        // as a success fails the comparison.
        return ended.exitCode != 0 ? Outcome::ProcessEnded : Outcome::EndedReportingSuccess;
    }
    return Outcome::Completed;
}

// The answer to any error that has no answer of its own; carriage returns break the lines in the
// dialog.
const QString kInconsistencia = QStringLiteral(
    "Ocorreu uma inconsistência ao realizar esta operação.\r\rA execução do sistema será interrompida neste momento.\r\r"
    "Por favor, comunique esta ocorrência ao administrador do sistema.");

} // namespace

// Lets Outcome serve as a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(Outcome)

class TestErroLog : public QObject {
    Q_OBJECT
private slots:
    // Every test sees kAgora as now, so entries carry its timestamp and go to its file.
    void init() { os::Clock::setNow([] { return kAgora; }); }
    // Restores the real clock for whatever runs next.
    void cleanup() { os::Clock::reset(); }

    void entryLayout_data();
    void entryLayout();
    void entriesAppendToTheFileOfTheirDay();
    void concurrentWritersNeverInterleave();
    void unwritableFolderThrows();

    void duplicateKeyLetsTheUserCorrectTheRow();
    void unknownErrorEndsTheProcess();
    void databaseRuleLetsTheUserCorrectTheRow_data();
    void databaseRuleLetsTheUserCorrectTheRow();
    void valueBeyondItsColumnLetsTheUserGoOn_data();
    void valueBeyondItsColumnLetsTheUserGoOn();
    void answerByCode_data();
    void answerByCode();
    void recordErasedElsewhere_data();
    void recordErasedElsewhere();
    void lostConnection_data();
    void lostConnection();
    void unwritableLogStillAnswers_data();
    void unwritableLogStillAnswers();
    void scriptErrorsShowAndLogNothing();
};

void TestErroLog::entryLayout_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("message");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray ruler = kSeparator;
    // All six header fields are filled in; the user's accented letter is written in the same
    // single-byte encoding as the labels.
    QTest::newRow("full") << QStringLiteral("cadProdutos") << QStringLiteral("JOÃO")
                          << QStringList{QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK\" on table \"DWQ_PRODUTOS\""),
                                         QStringLiteral("Problematic key value is (\"ID_PRODUTO\" = 7)")}
                          << QByteArray("\r\n"
                                        "05/03/2026 14:07:09 - M\xf3" "dulo: Plimo - Formul\xe1rio: cadProdutos - Vers\xe3o: 1.2.3.4"
                                        " - Computador: CAIXA1 - Usu\xe1rio: JO\xc3O\r\n"
                                        "\r\n"
                                        "violation of PRIMARY or UNIQUE KEY constraint \"PK\" on table \"DWQ_PRODUTOS\"\r\n"
                                        "Problematic key value is (\"ID_PRODUTO\" = 7)\r\n"
                                        "\r\n")
                                 + ruler;
    // Before the first login and before any form: the labels stay.
    QTest::newRow("no user, no form") << QString() << QString() << QStringList{QStringLiteral("I/O error")}
                                      << QByteArray("\r\n05/03/2026 14:07:09 - M\xf3" "dulo: Plimo - Formul\xe1rio:  - Vers\xe3o: 1.2.3.4"
                                                    " - Computador: CAIXA1 - Usu\xe1rio: \r\n\r\nI/O error\r\n\r\n")
                                             + ruler;
    // An empty message leaves the header and its blank line followed directly by the closing blank
    // line: three CRLFs before the separator.
    QTest::newRow("no message") << QStringLiteral("f") << QStringLiteral("u") << QStringList()
                                << QByteArray("\r\n05/03/2026 14:07:09 - M\xf3" "dulo: Plimo - Formul\xe1rio: f - Vers\xe3o: 1.2.3.4"
                                              " - Computador: CAIXA1 - Usu\xe1rio: u\r\n\r\n\r\n")
                                       + ruler;
    // A bare LF and a CRLF inside a line both become CRLF line ends, so four file lines come from
    // two message lines.
    QTest::newRow("line breaks inside a line") << QStringLiteral("f") << QStringLiteral("u")
                                               << QStringList{QStringLiteral("exception 1\nDEU ERRADO"), QStringLiteral("a\r\nb")}
                                               << QByteArray("\r\n05/03/2026 14:07:09 - M\xf3" "dulo: Plimo - Formul\xe1rio: f - Vers\xe3o: 1.2.3.4"
                                                             " - Computador: CAIXA1 - Usu\xe1rio: u\r\n\r\n"
                                                             "exception 1\r\nDEU ERRADO\r\na\r\nb\r\n\r\n")
                                                      + ruler;
}

void TestErroLog::entryLayout()
{
    QFETCH(QString, form);
    QFETCH(QString, user);
    QFETCH(QStringList, message);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The 450 milliseconds are dropped, because the header shows whole seconds only.
    const QDateTime when(QDate(2026, 3, 5), QTime(14, 7, 9, 450));
    // Fields in order are time, module, form, version, computer, user and lines; the entry goes
    // under log in the given folder.
    appendErrorLog(dir.path() + QLatin1Char('/'),
                   {when, QStringLiteral("Plimo"), form, QStringLiteral("1.2.3.4"), QStringLiteral("CAIXA1"), user, message});
    QCOMPARE(readAll(dir.filePath(QStringLiteral("log/log_20260305.txt"))), bytes);
}

void TestErroLog::entriesAppendToTheFileOfTheirDay()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    auto entry = [](const QDateTime &when, const QString &line) {
        return ErrorLogEntry{when, QStringLiteral("Plimo"), QString(), QStringLiteral("1"), QStringLiteral("PC"), QString(), {line}};
    };
    // The last second of one year and the first second of the next, so the entries fall into two
    // files named by different dates.
    const QDateTime day1(QDate(2026, 12, 31), QTime(23, 59, 59));
    const QDateTime day2(QDate(2027, 1, 1), QTime(0, 0, 0));
    appendErrorLog(folder, entry(day1, QStringLiteral("primeiro")));
    const QByteArray first = readAll(dir.filePath(QStringLiteral("log/log_20261231.txt")));
    appendErrorLog(folder, entry(day2, QStringLiteral("outro dia")));
    // Returns to the first day after writing the second: the entry must be appended to that day's
    // file, not to the last file written.
    appendErrorLog(folder, entry(day1, QStringLiteral("segundo")));

    QCOMPARE(errorLogPath(folder, day1.date()), dir.filePath(QStringLiteral("log/log_20261231.txt")));
    const QByteArray both = readAll(errorLogPath(folder, day1.date()));
    // Appending leaves the earlier entry's bytes unchanged, and the new entry starts right after
    // them with its own CRLF and timestamp.
    QVERIFY(both.startsWith(first));
    QVERIFY(both.mid(first.size()).startsWith("\r\n31/12/2026 23:59:59 - M\xf3" "dulo: "));
    QVERIFY(both.endsWith("\r\n\r\nsegundo\r\n\r\n" + kSeparator));
    // Two separators mean two entries and nothing else in that day's file.
    QCOMPARE(both.count(kSeparator), 2);
    QVERIFY(readAll(errorLogPath(folder, day2.date())).contains("\r\noutro dia\r\n"));
    // Exactly one file per day is in the log folder.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("log"))).entryList(QDir::Files).size(), 2);
}

void TestErroLog::concurrentWritersNeverInterleave()
{
    // Programs of one folder append to one file; every entry must come out whole.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // Eight threads of 150 entries each, 1200 entries in all.
    constexpr int writers = 8;
    constexpr int entriesEach = 150;
    auto entry = [](int writer, int n) {
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("programa %1 erro %2 linha %3 ").arg(writer).arg(n).arg(i).repeated(3);
        return ErrorLogEntry{kAgora, QStringLiteral("Plimo"), QStringLiteral("f%1").arg(writer), QStringLiteral("1"),
                             QStringLiteral("PC"), QStringLiteral("u"), lines};
    };
    std::vector<std::unique_ptr<testsupport::TestThread>> threads;
    for (int w = 0; w < writers; ++w) {
        // w is copied into each thread; folder and entry are captured by reference and stay alive
        // because every thread is joined below.
        threads.push_back(std::make_unique<testsupport::TestThread>([&, w] {
            for (int n = 0; n < entriesEach; ++n)
                appendErrorLog(folder, entry(w, n));
        }));
    }
    for (auto &t : threads)
        t->join();

    // The one entry of each writer and number, written alone, is what the shared file must hold.
    QTemporaryDir alone;
    QSet<QByteArray> expected;
    qsizetype total = 0;
    for (int w = 0; w < writers; ++w) {
        for (int n = 0; n < entriesEach; ++n) {
            // Removing the file before each write leaves exactly one entry in it, so readAll gives
            // that entry's exact bytes.
            QFile::remove(errorLogPath(alone.path(), kAgora.date()));
            appendErrorLog(alone.path(), entry(w, n));
            const QByteArray one = readAll(errorLogPath(alone.path(), kAgora.date()));
            expected.insert(one);
            total += one.size();
        }
    }
    const QByteArray shared = readAll(errorLogPath(folder, kAgora.date()));
    // An equal total size means no bytes were lost or added across all writers.
    QCOMPARE(shared.size(), total);
    QSet<QByteArray> found;
    qsizetype at = 0;
    while (at < shared.size()) {
        // Each chunk runs from the current position through the next separator; indexOf gives -1
        // when none is left, which fails the check below.
        const qsizetype end = shared.indexOf(kSeparator, at);
        QVERIFY(end > 0);
        const QByteArray one = shared.mid(at, end + kSeparator.size() - at);
        // A chunk that is not some writer's whole entry means two appends were interleaved.
        QVERIFY2(expected.contains(one), "an entry was mixed with another");
        found.insert(one);
        at = end + kSeparator.size();
    }
    // Having 1200 distinct whole entries, together with the equal size, shows each entry appears
    // exactly once.
    QCOMPARE(found.size(), writers * entriesEach);
}

void TestErroLog::unwritableFolderThrows()
{
    QTemporaryDir dir;
    // A plain file named log stands where the folder must be created, so the write cannot succeed.
    QFile blocker(dir.filePath(QStringLiteral("log")));  // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ErrorLogEntry entry{kAgora, QStringLiteral("Plimo"), {}, {}, {}, {}, {QStringLiteral("x")}};
    try {
        appendErrorLog(dir.path(), entry);
        // Reached only when appendErrorLog returns instead of throwing ErrorLogWriteError.
        QFAIL("no error");
    } catch (const ErrorLogWriteError &e) {
        // The error's message names the day's file that could not be written.
        QVERIFY2(e.message().contains(QStringLiteral("log_20260115.txt")), qPrintable(e.message()));
    }
}

void TestErroLog::duplicateKeyLetsTheUserCorrectTheRow()
{
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // Form and user go into the entry header, so entryOf reads them back from sistema.
    sistema.FormularioAtual = QStringLiteral("cadEmpresa");
    sistema.NomeUsuario = QStringLiteral("JOSÉ");
    QStringList lines;
    // Keeps the error's lines for the expected log entry, then hands the error and the same raise
    // flag to the module's own handler.
    sistema.IBODatabase->onError = [&](const db::Error &e, bool &raise) {
        lines = e.lines();
        sistema.IBODatabaseError(e, raise);
    };

    ds::Query &empresa = *sistema.tblEmpresa;
    empresa.open();
    empresa.append();
    empresa[QStringLiteral("ID_EMPRESA")].setAsInteger(1);  // the seeded row has it
    empresa[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("FILIAL"));
    // The post ends as an abandon: the user is warned and the program keeps running.
    QCOMPARE(outcomeOf([&] { empresa.post(); }), Outcome::Abandoned);

    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls().first().text, QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar"));
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Warning);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().contains(QStringLiteral("PRIMARY or UNIQUE KEY")), qPrintable(lines.first()));
    // The day's log holds exactly one entry, containing the server's lines.
    QCOMPARE(readAll(inst.todaysLog()), entryOf(sistema, lines));

    // The row is still there to correct.
    QCOMPARE(empresa.state(), ds::DataSetState::Insert);
    QCOMPARE(empresa[QStringLiteral("TX_NOME")].asString(), QStringLiteral("FILIAL"));
    empresa[QStringLiteral("ID_EMPRESA")].setAsInteger(2);
    empresa.post();
    QCOMPARE(db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT TX_NOME FROM SIS_EMPRESA WHERE ID_EMPRESA = 2")).toString(),
             QStringLiteral("FILIAL"));
    // The successful post shows no further dialog.
    QCOMPARE(dialogs.calls().size(), 1);
}

void TestErroLog::unknownErrorEndsTheProcess()
{
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    QStringList lines;
    long code = 0;
    sistema.IBODatabase->onError = [&](const db::Error &e, bool &raise) {
        lines = e.lines();
        code = e.code();
        sistema.IBODatabaseError(e, raise);
    };
    // A query on a table that does not exist.
    sistema.qryConsulta->setSql(QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE"));
    // The process ends with a nonzero status rather than an abandon.
    QCOMPARE(outcomeOf([&] { sistema.qryConsulta->open(); }), Outcome::ProcessEnded);
    // The code the engine gives for this query, kept from the error seen by onError.
    QCOMPARE(code, 335544569L);
    QCOMPARE(dialogs.texts(), QStringList{kInconsistencia});
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Error);
    QCOMPARE(readAll(inst.todaysLog()), entryOf(sistema, lines));
}

// A rule the database holds (a CHECK constraint, a trigger raising an exception, as other
// programs of the suite may add) refuses a row: the user is told what refused it, by its
// name or its own text, and the row stays on screen to correct.
void TestErroLog::databaseRuleLetsTheUserCorrectTheRow_data()
{
    QTest::addColumn<QStringList>("rule");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QString>("text");
    // A CHECK constraint that refuses the name PROIBIDO.
    const QString check = QStringLiteral("ALTER TABLE SIS_EMPRESA ADD CONSTRAINT CK_EMPRESA_NOME CHECK (TX_NOME <> 'PROIBIDO')");
    const QString exception = QStringLiteral("CREATE EXCEPTION E_EMPRESA_BLOQUEADA 'Empresa bloqueada: pendência no financeiro'");
    // Builds a trigger for the given event that raises the exception when the new name is
    // PROIBIDO. The raise argument is pasted after EXCEPTION, so it may carry a text of its own.
    const auto trigger = [](const char *when, const char *raise) {
        return QStringLiteral("CREATE TRIGGER SIS_EMPRESA_REGRA FOR SIS_EMPRESA %1 AS BEGIN "
                              "IF (NEW.TX_NOME = 'PROIBIDO') THEN EXCEPTION %2; END")
            .arg(QString::fromLatin1(when), QString::fromLatin1(raise));
    };
    // A refusal by a constraint names the constraint and its table.
    const QString porRegra = QStringLiteral("O banco de dados recusou esta operação pela regra CK_EMPRESA_NOME da tabela SIS_EMPRESA.\r\r"
                                            "Corrija os dados e confirme novamente, ou cancele a alteração.");
    // For an exception, %1 is filled with its text: either its own from CREATE EXCEPTION, or the
    // text the trigger gives after the name, which takes precedence.
    const QString porExcecao = QStringLiteral("O banco de dados recusou esta operação: %1.\r\r"
                                              "Corrija os dados e confirme novamente, ou cancele a alteração.");
    QTest::newRow("check, new row") << QStringList{check} << true << porRegra;
    QTest::newRow("check, changed row") << QStringList{check} << false << porRegra;
    QTest::newRow("exception with its own text, new row")
        << QStringList{exception, trigger("BEFORE INSERT", "E_EMPRESA_BLOQUEADA")} << true
        << porExcecao.arg(QStringLiteral("Empresa bloqueada: pendência no financeiro"));
    QTest::newRow("exception with the trigger's text, changed row")
        << QStringList{exception, trigger("BEFORE UPDATE", "E_EMPRESA_BLOQUEADA 'Nome não permitido'")} << false
        << porExcecao.arg(QStringLiteral("Nome não permitido"));
}

void TestErroLog::databaseRuleLetsTheUserCorrectTheRow()
{
    QFETCH(QStringList, rule);
    QFETCH(bool, inserting);
    QFETCH(QString, text);
    Installation inst;
    // The rule is created before TdtmSistema is built, so the module meets it on its first post.
    for (const QString &sql : rule)
        inst.exec(sql);
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    QStringList lines;
    sistema.IBODatabase->onError = [&](const db::Error &e, bool &raise) {
        lines = e.lines();
        sistema.IBODatabaseError(e, raise);
    };

    ds::Query &empresa = *sistema.tblEmpresa;
    empresa.open();
    // A new row takes key 2; otherwise the seeded row, key 1, is edited.
    if (inserting) {
        empresa.append();
        empresa[QStringLiteral("ID_EMPRESA")].setAsInteger(2);
    } else {
        empresa.edit();
    }
    empresa[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("PROIBIDO"));
    // Either way the post is abandoned with a warning, not the end of the process.
    QCOMPARE(outcomeOf([&] { empresa.post(); }), Outcome::Abandoned);
    QCOMPARE(dialogs.texts(), QStringList{text});
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Warning);
    QCOMPARE(readAll(inst.todaysLog()), entryOf(sistema, lines));

    // The row is still there to correct.
    QCOMPARE(empresa.state(), inserting ? ds::DataSetState::Insert : ds::DataSetState::Edit);
    QCOMPARE(empresa[QStringLiteral("TX_NOME")].asString(), QStringLiteral("PROIBIDO"));
    empresa[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("PERMITIDO"));
    empresa.post();
    // The corrected row is in the database under its key.
    QCOMPARE(db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT TX_NOME FROM SIS_EMPRESA WHERE ID_EMPRESA = %1")
                                                            .arg(inserting ? 2 : 1))
                 .toString(),
             QStringLiteral("PERMITIDO"));
    QCOMPARE(dialogs.calls().size(), 1);
}

// A value the column it goes to cannot hold (a text longer than it, a number beyond its range)
// is the user's to correct: a warning, and the program goes on; the same statement with a value
// that fits runs.
void TestErroLog::valueBeyondItsColumnLetsTheUserGoOn_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("fits");
    QTest::addColumn<QString>("text");
    const QString texto = QStringLiteral("O texto informado é maior do que o campo aceita. Não é possível realizar esta operação.");
    const QString numero =
        QStringLiteral("O número informado está fora do intervalo que o campo aceita. Não é possível realizar esta operação.");
    // A 300-character text compared with TX_NOME is refused as too long.
    QTest::newRow("text") << "SELECT * FROM SIS_EMPRESA WHERE TX_NOME = :V" << QVariant(QString(300, u'A'))
                          << QVariant(QStringLiteral("NOME DA EMPRESA")) << texto;
    // The inner cast accepts the 300 characters, and the outer cast to VARCHAR(60) overflows while
    // the statement runs.
    QTest::newRow("text at run time") << "SELECT * FROM SIS_EMPRESA WHERE TX_NOME = CAST(CAST(:V AS VARCHAR(300)) AS VARCHAR(60))"
                                      << QVariant(QString(300, u'A')) << QVariant(QStringLiteral("NOME DA EMPRESA")) << texto;
    // NUMERIC(4,0) holds at most 9999, so 123456 is refused and 1 fits.
    QTest::newRow("number compared") << "SELECT * FROM SIS_EMPRESA WHERE ID_EMPRESA = CAST(:V AS NUMERIC(4,0))"
                                     << QVariant(123456) << QVariant(1) << numero;
    // One cent past 21474836.47, the value that fits, is refused.
    QTest::newRow("NUMERIC(9,2) written") << "UPDATE DWQ_PRODUTOS SET PR_COMISSAO = :V" << QVariant(21474836.48)
                                          << QVariant(21474836.47) << numero;
    QTest::newRow("NUMERIC(9,2) written, negative") << "UPDATE DWQ_PRODUTOS SET PR_COMISSAO = :V" << QVariant(-21474836.49)
                                                    << QVariant(-21474836.47) << numero;
    // 2147483648 is one past the largest 32-bit integer, and it is passed as qint64 because it
    // does not fit an int.
    QTest::newRow("INTEGER written") << "UPDATE DWQ_PRODUTOS SET NR_ETIQUETAS = :V" << QVariant(qint64(2147483648))
                                     << QVariant(2147483647) << numero;
}

void TestErroLog::valueBeyondItsColumnLetsTheUserGoOn()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(QVariant, fits);
    QFETCH(QString, text);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    QStringList lines;
    sistema.IBODatabase->onError = [&](const db::Error &e, bool &raise) {
        lines = e.lines();
        sistema.IBODatabaseError(e, raise);
    };
    // UPDATE rows change data; the other rows are SELECTs opened as queries.
    const bool writes = sql.startsWith(QLatin1String("UPDATE"));
    // A product row gives the UPDATE something to change and gives the check below a value to
    // read.
    if (writes)
        db::Statement::exec(*sistema.IBODatabase, QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) "
                                                                 "VALUES (1, '1', 'PARAFUSO')"));
    ds::Query &q = *sistema.qryConsulta;
    // A SELECT with the fitting value must find exactly one row, the seeded one.
    const auto run = [&] {
        if (writes) {
            q.execute();
        } else {
            q.open();
            QCOMPARE(q.recordCount(), 1);
        }
    };
    q.setSql(sql);
    q.setParam(QStringLiteral("V"), value);
    // The overflowing value abandons the operation with a warning.
    QCOMPARE(outcomeOf(run), Outcome::Abandoned);
    QCOMPARE(dialogs.texts(), QStringList{text});
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Warning);
    QCOMPARE(readAll(inst.todaysLog()), entryOf(sistema, lines));
    // Closed before the parameter is set again and the statement rerun.
    q.close();
    q.setParam(QStringLiteral("V"), fits);
    run();
    // The fitting value runs without a second dialog.
    QCOMPARE(dialogs.texts().size(), 1);
    if (writes) {
        // The column is word 3 of the statement: for UPDATE DWQ_PRODUTOS SET PR_COMISSAO = :V,
        // words 0 to 3 are UPDATE, DWQ_PRODUTOS, SET and PR_COMISSAO.
        const QString column = sql.section(QLatin1Char(' '), 3, 3);
        QCOMPARE(db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT %1 FROM DWQ_PRODUTOS").arg(column)).toDouble(),
                 fits.toDouble());
    }
}

void TestErroLog::answerByCode_data()
{
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Outcome>("outcome");
    // Kinds are kept as int because the column is int; the test converts the shown kind to int
    // before comparing.
    const int error = ui::Dialogs::Error;
    const int warning = ui::Dialogs::Warning;
    QTest::newRow("inconsistent") << 335544333L << "O banco de dados parece estar inconsistente.\r\rPor favor, contacte o administrador do sistema." << error << Outcome::ProcessEnded;
    QTest::newRow("corrupt") << 335544335L << "O banco de dados parece estar corrompido.\r\rPor favor, contacte o administrador do sistema." << error << Outcome::ProcessEnded;
    QTest::newRow("record in use") << 335544336L << QStringLiteral("Este registro está em uso por outro usuário. Clique OK para continuar") << warning << Outcome::Abandoned;
    QTest::newRow("simultaneous update") << 335544345L << QStringLiteral("Ocorreu uma atualização simultânea de registro.") << warning << Outcome::Abandoned;
    QTest::newRow("no server") << 335544375L << QStringLiteral("Servidor de banco de dados Firebird não disponível.\rPor favor, contacte o administrador do sistema.") << error << Outcome::ProcessEnded;
    QTest::newRow("corrupted") << 335544404L << QStringLiteral("O banco de dados está corrompido.\r\rPor favor, contacte o administrador do sistema.") << error << Outcome::ProcessEnded;
    QTest::newRow("integrity") << 335544466L << QStringLiteral("Houve uma violação de integridade no sistema. Não é possível realizar esta operação.") << warning << Outcome::Abandoned;
    QTest::newRow("duplicate") << 335544665L << QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar") << warning << Outcome::Abandoned;
    QTest::newRow("host not found") << 335544704L << QStringLiteral("O endereço IP do servidor especificado no arquivo INI não foi encontrado.\r\rPor favor, contacte o administrador da rede.") << error << Outcome::ProcessEnded;
    // %DB% stands for the database path, which the test fills in before comparing.
    QTest::newRow("cannot connect") << 335544721L << QStringLiteral("Não foi possível conectar ao banco:%DB%\r\rPor favor, contacte o administrador da rede.") << error << Outcome::ProcessEnded;
    // A code without an answer of its own and a code of zero both get kInconsistencia and end the
    // process.
    QTest::newRow("any other") << 335544344L << kInconsistencia << error << Outcome::ProcessEnded;
    QTest::newRow("no code") << 0L << kInconsistencia << error << Outcome::ProcessEnded;
}

void TestErroLog::answerByCode()
{
    QFETCH(long, code);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(Outcome, outcome);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    const QStringList lines{QStringLiteral("linha um"), QStringLiteral("linha dois")};
    // fail delivers a made-up error with the row's code straight to the connection's error path.
    QCOMPARE(outcomeOf([&] { sistema.IBODatabase->fail(db::Error(code, -901, lines)); }), outcome);
    QCOMPARE(dialogs.calls().size(), 1);
    // replace changes the fetched copy of text, putting the installation's database path in place
    // of %DB%.
    QCOMPARE(dialogs.calls().first().text, text.replace(QStringLiteral("%DB%"), inst.database.path()));
    QCOMPARE(int(dialogs.calls().first().kind), kind);
    // Every answer offers only an OK button.
    QCOMPARE(dialogs.calls().first().buttons, ui::Dialogs::Buttons(ui::Dialogs::Ok));
    // Each code, whatever its answer, is logged with the error's lines.
    QCOMPARE(readAll(inst.todaysLog()), entryOf(sistema, lines));
}

// The engine names a record deleted by another workstation meanwhile with a text of its own
// under a code shared by many: that one is told and the user goes on.
void TestErroLog::recordErasedElsewhere_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("erased") << QStringLiteral("cannot update erased record")
                            << QStringLiteral("Este registro foi apagado em outra estação de trabalho. Não é possível realizar esta operação.")
                            << Outcome::Abandoned;
    // The same code with another text gets the generic answer and ends the process.
    QTest::newRow("any other text") << QStringLiteral("some other failure") << kInconsistencia << Outcome::ProcessEnded;
}

void TestErroLog::recordErasedElsewhere()
{
    QFETCH(QString, line);
    QFETCH(QString, text);
    QFETCH(Outcome, outcome);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // Both rows use one code, so only the line's text tells the erased record apart.
    QCOMPARE(outcomeOf([&] { sistema.IBODatabase->fail(db::Error(335544382, -901, {line})); }), outcome);
    QCOMPARE(dialogs.calls().size(), 1);
    QCOMPARE(dialogs.calls().first().text, text);
}

void TestErroLog::lostConnection_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<bool>("sameVersion");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("No ends the process") << false << true << Outcome::ProcessEnded;
    QTest::newRow("Yes reconnects") << true << true << Outcome::Abandoned;
    QTest::newRow("Yes meets another version") << true << false << Outcome::ProcessEnded;
}

void TestErroLog::lostConnection()
{
    QFETCH(bool, reconnect);
    QFETCH(bool, sameVersion);
    QFETCH(Outcome, outcome);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // Changing the stored version makes the reconnection meet a database of another version.
    if (!sameVersion)
        db::Statement::exec(*sistema.IBODatabase, QStringLiteral("UPDATE SIS_VERSAO SET CD_VERSAO = '9.9'"));
    // The scripted answer to the reconnect question.
    dialogs.answer(reconnect ? ui::Dialogs::Yes : ui::Dialogs::No);
    QCOMPARE(outcomeOf([&] { sistema.IBODatabase->fail(db::Error(335544741, -902, {QStringLiteral("connection lost to database")})); }),
             outcome);

    QStringList expected{QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?")};
    // In every row the first dialog is the Yes/No confirmation.
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Confirmation);
    QCOMPARE(dialogs.calls().first().buttons, ui::Dialogs::Buttons(ui::Dialogs::Yes | ui::Dialogs::No));
    // After a Yes, a different version shows a second dialog giving the database's version and
    // kVersao, and the process ends.
    if (reconnect && !sameVersion)
        expected << QStringLiteral("A versão do banco de dados (9.9) é diferente da versão do programa (0.1.0.0). Por favor atualize o seu sistema.");
    QCOMPARE(dialogs.texts(), expected);
    if (outcome == Outcome::Abandoned) {
        // After reconnecting, the connection answers queries again: the single seeded company row
        // is read.
        QVERIFY(sistema.IBODatabase->connected());
        QCOMPARE(db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT COUNT(*) FROM SIS_EMPRESA")).toInt(), 1);
    }
    // Every row logs the lost connection, whatever the user answers.
    QCOMPARE(readAll(inst.todaysLog()), entryOf(sistema, {QStringLiteral("connection lost to database")}));
}

void TestErroLog::unwritableLogStillAnswers_data()
{
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("goes on") << 335544665L << QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar")
                             << Outcome::Abandoned;
    QTest::newRow("ends") << 335544569L << kInconsistencia << Outcome::ProcessEnded;
}

void TestErroLog::unwritableLogStillAnswers()
{
    QFETCH(long, code);
    QFETCH(QString, answer);
    QFETCH(Outcome, outcome);
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // A plain file named log keeps the log folder from being created.
    QFile blocker(inst.folder.filePath(QStringLiteral("log")));  // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QCOMPARE(outcomeOf([&] { sistema.IBODatabase->fail(db::Error(code, -1, {QStringLiteral("x")})); }), outcome);
    // Two dialogs appear: first an error naming the day's file that could not be written, then the
    // usual answer to the code.
    QCOMPARE(dialogs.calls().size(), 2);
    QCOMPARE(dialogs.calls().at(0).kind, ui::Dialogs::Error);
    QVERIFY2(dialogs.calls().at(0).text.contains(QStringLiteral("log_20260115.txt")), qPrintable(dialogs.calls().at(0).text));
    // Failing to log changes neither the answer nor how the error ends.
    QCOMPARE(dialogs.calls().at(1).text, answer);
}

void TestErroLog::scriptErrorsShowAndLogNothing()
{
    Installation inst;
    ScriptedDialogs dialogs;
    TdtmSistema sistema(inst.environment());
    // The first statement fails on a missing table; the second must still run.
    sistema.IB_Script->setSql(QStringLiteral("INSERT INTO TABELA_QUE_NAO_EXISTE (A) VALUES (1);\n"
                                             "UPDATE SIS_EMPRESA SET TX_FANTASIA = 'SEGUIU';\n"));
    bool allWent = true;
    // The script's error neither abandons the operation nor ends the process.
    QCOMPARE(outcomeOf([&] { allWent = sistema.IB_Script->run(); }), Outcome::Completed);
    // run reports false because a statement failed.
    QVERIFY(!allWent);
    QVERIFY(dialogs.calls().isEmpty());
    // No dialog was shown and nothing was logged.
    QVERIFY(!QFile::exists(inst.todaysLog()));
    // The later UPDATE ran after the failure.
    QCOMPARE(db::Statement::scalar(*sistema.IBODatabase, QStringLiteral("SELECT TX_FANTASIA FROM SIS_EMPRESA")).toString(),
             QStringLiteral("SEGUIU"));
}

int main(int argc, char *argv[])
{
    // A QApplication is created before the test object, and the run is handed to
    // testsupport::execTest.
    QApplication app(argc, argv);
    TestErroLog test;
    return testsupport::execTest(test, argc, argv);
}
#include "tst_errolog.moc"
