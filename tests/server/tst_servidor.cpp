// Several programs on one real Firebird server (and on the embedded default where it
// matters): numbers drawn at once, entries typed at once, a server that goes away and comes
// back, failures at start-up, a program killed while it types an entry, the password's way,
// and backups taken while programs hold the database open.
#include "core/Abort.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmGrelmon.h"
#include "data/udtmTemp.h"
#include "data/udtmYorvesta.h"
#include "inventory/umovEntradas.h"
#include "inventory/umovInventarios.h"
#include "inventory/umovSaidas.h"
#include "ui/Guard.h"
#include "ui/DbEdit.h"
#include "ui/DbNavigator.h"
#include "data/DataModule.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "os/Process.h"
#include "support/Environment.h"
#include "support/Firebird.h"
#include "support/FirebirdServer.h"
#include "support/FormTest.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "os/IniFile.h"
#include "Version.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

using testsupport::FirebirdServer;
using testsupport::ScriptedDialogs;
using testsupport::TestDatabase;

namespace {

constexpr int kHelperWaitMs = 120000;
constexpr int kDrawsPerProgram = 2500;  // IDs and as many numbers: 10,000 draws from two programs
constexpr int kCountReadings = 20;      // readings of one product by each of two programs at once

// Without the server binary the tests that need it are skipped; in CI it must be there.
#define REQUIRE_SERVER() TESTSUPPORT_REQUIRE(FirebirdServer::unavailable())

// A program folder: sistema.ini naming the database (and its password), the PC clock left alone.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder(const QString &database, const QString &password)
    {
        os::IniFile ini(this->ini());
        ini.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), database);
        if (!password.isNull())
            ini.writeString(QStringLiteral("Dados"), QStringLiteral("Senha"), password);
        ini.writeString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), QStringLiteral("0"));
    }
    QString path() const { return dir.path(); }
    QString ini() const { return dir.filePath(QStringLiteral("sistema.ini")); }
    TdtmSistema::Environment environment() const { return {dir.path(), {}, dir.filePath(QStringLiteral("impressora.ini"))}; }
    // Everything the error log holds, every day's file.
    QString log() const
    {
        QString all;
        QDirIterator it(dir.filePath(QStringLiteral("log")), {QStringLiteral("*.txt")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += QString::fromLatin1(f.readAll());
        }
        return all;
    }
};

// A connection of the test's own, as another program would have: no data module involved.
std::unique_ptr<db::Connection> connectTo(const QString &database, const QString &password)
{
    auto conn = std::make_unique<db::Connection>();
    conn->setDatabaseName(database);
    if (!password.isNull())
        conn->setPassword(password);
    conn->connect();
    return conn;
}

QVariant scalar(const QString &database, const QString &password, const QString &sql)
{
    return db::Statement::scalar(*connectTo(database, password), sql);
}

// Every row of the table, each as one line of text.
QStringList rowsOf(db::Connection &conn, const QString &table)
{
    db::Statement st(conn);
    st.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    st.execute();
    QStringList rows;
    while (st.fetch()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << st.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// A helper program: this test executable in one of its helper modes (see main), with the
// program folder it runs from. The engine's settings are the program's own, not the test's.
std::unique_ptr<QProcess> startHelper(const QString &mode, const QString &folder, const QStringList &extra = {})
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.insert(QStringLiteral("PLIMO_SERVIDOR_AJUDANTE"), mode);
    env.insert(QStringLiteral("PLIMO_SERVIDOR_PASTA"), folder);
    for (const QString &e : extra)
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// The next line the helper writes; empty when it ended or took too long.
QString readLine(QProcess &p)
{
    QElapsedTimer waited;
    waited.start();
    while (!p.canReadLine()) {
        if (p.state() == QProcess::NotRunning || waited.elapsed() > kHelperWaitMs)
            return QString();
        p.waitForReadyRead(100);
    }
    return QString::fromUtf8(p.readLine()).trimmed();
}

// Runs a command to its end; its exit code (-1 when it crashed or hung) and its output.
int run(const QString &program, const QStringList &args, const QProcessEnvironment &env, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool done = p.waitForFinished(kHelperWaitMs);
    if (output)
        *output = p.readAll();
    return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Starts the helpers, waits until each has connected, then lets them all go at once. Empty
// when they are running; else why not.
// Each program may be given settings of its own (eachOne, by index) besides the common ones.
QString startTogether(std::vector<std::unique_ptr<QProcess>> &programs, int count, const QString &mode,
                      const QString &folder, const QTemporaryDir &barrier, const QStringList &extra = {},
                      const QList<QStringList> &eachOne = {})
{
    const QString go = barrier.filePath(QStringLiteral("go"));
    for (int i = 0; i < count; ++i)
        programs.push_back(startHelper(mode, folder,
                                       QStringList{QStringLiteral("PLIMO_SERVIDOR_PRONTO=") + barrier.filePath(QStringLiteral("ready%1").arg(i)),
                                                   QStringLiteral("PLIMO_SERVIDOR_VAI=") + go}
                                           + extra + eachOne.value(i)));
    for (int i = 0; i < count; ++i) {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(barrier.filePath(QStringLiteral("ready%1").arg(i)))) {
            if (programs[i]->state() == QProcess::NotRunning)
                return QString::fromUtf8(programs[i]->readAllStandardError());
            if (waited.elapsed() > kHelperWaitMs)
                return QStringLiteral("a program did not get ready");
            programs[i]->waitForFinished(5);
        }
    }
    QFile start(go);
    if (!start.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + go;
    return {};
}

// The rows of a test run both on the server and on the local database.
void serverOrLocalRows()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("servidor") << true;
    QTest::newRow("banco local") << false;
}

// A throwaway database, opened through a server of its own or directly, as a row of
// serverOrLocalRows says: the address and password the programs are given.
struct OnServerOrLocal {
    TestDatabase database;
    FirebirdServer server;
    QString address;
    QString password;
    bool open(bool onServer)
    {
        address = database.path();
        if (!onServer)
            return true;
        if (!server.start())
            return false;
        address = server.address(database.path());
        password = server.password();
        return true;
    }
};

// Opens `base` as the test's data row says (onServer), skipping where no server can run.
#define OPEN_SERVER_OR_LOCAL(base)                                                                               \
    QFETCH(bool, onServer);                                                                                      \
    if (onServer)                                                                                                \
        REQUIRE_SERVER();                                                                                        \
    OnServerOrLocal base;                                                                                        \
    QVERIFY2(base.open(onServer), qPrintable(base.server.error()))

// Builds the data module and reports whether it ended the process.
bool endsTheProcess(const TdtmSistema::Environment &env)
{
    os::ProcessEndTrap trap;
    try {
        TdtmSistema sistema(env);
    } catch (const os::ProcessEnded &) {
        return true;
    }
    return false;
}

} // namespace

class TestServidor : public QObject {
    Q_OBJECT
private slots:
    void twoProgramsDrawIdsAndNumbersAtOnce();
    void lostConnection_data();
    void lostConnection();
    void failuresAtStartUp_data();
    void failuresAtStartUp();
    void killedWhileSavingAnEntry_data();
    void killedWhileSavingAnEntry();
    void twoProgramsTypeEntriesAtOnce();
    void twoProgramsCountOneProduct();
    void twoProgramsOnOneExit_data();
    void twoProgramsOnOneExit();
    void passwordOnlyFromTheIni();
    void backupWhileTheProgramRuns_data();
    void backupWhileTheProgramRuns();
};

void TestServidor::twoProgramsDrawIdsAndNumbersAtOnce()
{
    REQUIRE_SERVER();
    TestDatabase database;
    FirebirdServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    ProgramFolder folder(server.address(database.path()), server.password());
    {
        // The first start seeds the new database; the two programs start on a seeded one.
        ScriptedDialogs dialogs;
        TdtmSistema seeded(folder.environment());
    }
    QTemporaryDir barrier;
    std::vector<std::unique_ptr<QProcess>> programs;
    const QString why = startTogether(programs, 2, QStringLiteral("sorteios"), folder.path(), barrier);
    QVERIFY2(why.isEmpty(), qPrintable(why));

    QList<int> ids;
    QStringList numbers;
    for (auto &p : programs) {
        QVERIFY2(p->waitForFinished(kHelperWaitMs), "a program did not finish");
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
        const QStringList lines = QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), kDrawsPerProgram);
        for (const QString &line : lines) {
            ids << line.section(QLatin1Char(' '), 0, 0).toInt();
            numbers << line.section(QLatin1Char(' '), 1, 1);
        }
    }
    // No value twice and none skipped: exactly 1 to the number of draws.
    const int total = 2 * kDrawsPerProgram;
    std::sort(ids.begin(), ids.end());
    numbers.sort();
    for (int i = 0; i < total; ++i) {
        QVERIFY2(ids[i] == i + 1, qPrintable(QStringLiteral("IDs: %1 where %2 was due").arg(ids[i]).arg(i + 1)));
        QVERIFY2(numbers[i] == FormatarNumeracao(i + 1),
                 qPrintable(QStringLiteral("números: %1 where %2 was due").arg(numbers[i], FormatarNumeracao(i + 1))));
    }
    const QString address = server.address(database.path());
    QCOMPARE(scalar(address, server.password(), QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_CORRIDA'")).toInt(),
             total);
    QCOMPARE(scalar(address, server.password(), QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_CORRIDA'")).toString(),
             FormatarNumeracao(total));
}

void TestServidor::lostConnection_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("Sim, com o servidor de volta") << true;
    QTest::newRow("Não") << false;
}

void TestServidor::lostConnection()
{
    QFETCH(bool, reconnect);
    REQUIRE_SERVER();
    TestDatabase database;
    FirebirdServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    ProgramFolder folder(server.address(database.path()), server.password());
    ScriptedDialogs dialogs;
    TdtmSistema sistema(folder.environment());
    QCOMPARE(sistema.ProximoCodigo(QStringLiteral("DWQ_TESTE")), 1);

    // The server goes away under the running program; when the user answers, it is back.
    server.stop();
    if (reconnect)
        QVERIFY2(server.start(), qPrintable(server.error()));
    dialogs.answer(reconnect ? ui::Dialogs::Yes : ui::Dialogs::No);
    os::ProcessEndTrap trap;
    bool ended = false;
    try {
        sistema.ProximoCodigo(QStringLiteral("DWQ_TESTE"));
        QFAIL("the lost connection passed for success");
    } catch (const core::Abort &) {
    } catch (const os::ProcessEnded &) {
        ended = true;
    }
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?")});
    QCOMPARE(ended, !reconnect);
    // Whatever the answer, the error is in the log first.
    QVERIFY2(folder.log().contains(QStringLiteral(" - Módulo: Plimo")), qPrintable(folder.log()));
    QVERIFY(!folder.log().contains(server.password()));
    if (!reconnect)
        return;
    // Work goes on on the new connection: the failed draw gave nothing away.
    QVERIFY(sistema.IBODatabase->connected());
    QCOMPARE(sistema.ProximoCodigo(QStringLiteral("DWQ_TESTE")), 2);
    sistema.qryConsulta->setSql(QStringLiteral("SELECT COUNT(*) FROM SIS_USUARIOS"));
    sistema.qryConsulta->open();
    QCOMPARE(sistema.qryConsulta->fieldByName(QStringLiteral("COUNT"))->asInteger(), 1);
    sistema.qryConsulta->close();
    QCOMPARE(dialogs.calls().size(), 1);
}

void TestServidor::failuresAtStartUp_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("servidor parado") << "parado"
                                     << "Não foi possível conectar ao banco:%1\r\rPor favor, contacte o administrador da rede.";
    QTest::newRow("host desconhecido")
        << "host" << "O endereço IP do servidor especificado no arquivo INI não foi encontrado.\r\rPor favor, contacte o administrador da rede.";
    QTest::newRow("senha errada")
        << "senha" << "Ocorreu uma inconsistência ao realizar esta operação.\r\rA execução do sistema será interrompida neste momento.\r\rPor favor, comunique esta ocorrência ao administrador do sistema.";
}

void TestServidor::failuresAtStartUp()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    REQUIRE_SERVER();
    TestDatabase database;
    FirebirdServer server;
    QString address;
    QString password = server.password();
    if (situation == QLatin1String("host")) {
        address = QStringLiteral("servidor-que-nao-existe.invalid:") + database.path();
    } else {
        QVERIFY2(server.start(), qPrintable(server.error()));
        address = server.address(database.path());
        if (situation == QLatin1String("parado"))
            server.stop();
        else
            password = QStringLiteral("Errada") + password.right(6);
    }
    ProgramFolder folder(address, password);
    ScriptedDialogs dialogs;
    QVERIFY(endsTheProcess(folder.environment()));
    QCOMPARE(dialogs.texts(), QStringList{message.contains(QLatin1String("%1")) ? message.arg(address) : message});
    QCOMPARE(dialogs.calls().first().kind, ui::Dialogs::Error);
    // Logged, and the password neither logged nor shown.
    QVERIFY(!folder.log().isEmpty());
    QVERIFY(!folder.log().contains(password));
    QVERIFY(!dialogs.texts().join(QString()).contains(password));
}

void TestServidor::killedWhileSavingAnEntry_data()
{
    serverOrLocalRows();
}

// The products every entry of these tests is typed with, read by their codes.
void addProducts(const QString &address, const QString &password)
{
    auto conn = connectTo(address, password);
    for (int i = 1; i <= 3; ++i)
        db::Statement::exec(*conn, QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                                  "TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (%1, 'P%1', 'Produto %1', 'A', 'UN', %1)")
                                .arg(i));
}

void TestServidor::killedWhileSavingAnEntry()
{
    OPEN_SERVER_OR_LOCAL(base);
    const QString &address = base.address;
    const QString &password = base.password;
    addProducts(address, password);
    db::Statement::exec(*connectTo(address, password), QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                                                                      "VALUES ('DWQ_ENTRADAS', '00041', 'S')"));
    ProgramFolder folder(address, password);
    const auto count = [&](const char *table) {
        return scalar(address, password, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    };

    // Typed on the entry form; killed after its second line, before the third. Nobody saw
    // any of it meanwhile.
    auto program = startHelper(QStringLiteral("entrada"), folder.path());
    QCOMPARE(readLine(*program), QStringLiteral("linha 1"));
    program->write("\n");
    QCOMPARE(readLine(*program), QStringLiteral("linha 2"));
    QCOMPARE(count("DWQ_ENTRADAS") + count("DWQ_ENTRADAS_PRODUTOS"), 0);
    program->kill();
    QVERIFY(program->waitForFinished(kHelperWaitMs));
    QCOMPARE(program->exitStatus(), QProcess::CrashExit);

    // Nothing of the entry stayed, and its number is the next document's.
    QCOMPARE(count("DWQ_ENTRADAS"), 0);
    QCOMPARE(count("DWQ_ENTRADAS_PRODUTOS"), 0);
    program = startHelper(QStringLiteral("entrada"), folder.path());
    for (int line = 1; line <= 3; ++line) {
        QCOMPARE(readLine(*program), QStringLiteral("linha %1").arg(line));
        program->write("\n");
    }
    QCOMPARE(readLine(*program), QStringLiteral("gravada 00042"));
    QVERIFY(program->waitForFinished(kHelperWaitMs));
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(scalar(address, password,
                    QStringLiteral("SELECT e.CD_ENTRADA || '|' || e.NR_ITENS || '|' || COUNT(p.ID_ITEM) FROM DWQ_ENTRADAS e "
                                   "JOIN DWQ_ENTRADAS_PRODUTOS p ON p.ID_ENTRADA = e.ID_ENTRADA GROUP BY e.CD_ENTRADA, e.NR_ITENS"))
                 .toString(),
             QStringLiteral("00042|6|3"));
    QCOMPARE(count("DWQ_ENTRADAS"), 1);
}

// Two programs type entries on their forms at the same time: every entry is saved whole,
// with its own number, and the numbers run without a gap.
void TestServidor::twoProgramsTypeEntriesAtOnce()
{
    REQUIRE_SERVER();
    TestDatabase database;
    FirebirdServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QString address = server.address(database.path());
    addProducts(address, server.password());
    ProgramFolder folder(address, server.password());
    {
        ScriptedDialogs dialogs;
        TdtmSistema seeded(folder.environment());
    }
    constexpr int kEntries = 15;
    QTemporaryDir barrier;
    std::vector<std::unique_ptr<QProcess>> programs;
    const QString why = startTogether(programs, 2, QStringLiteral("entradas"), folder.path(), barrier,
                                      {QStringLiteral("PLIMO_SERVIDOR_QUANTAS=%1").arg(kEntries)});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    for (auto &p : programs) {
        QVERIFY2(p->waitForFinished(kHelperWaitMs), "a program did not finish");
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
    }

    auto conn = connectTo(address, server.password());
    db::Statement st(*conn);
    st.prepare(QStringLiteral("SELECT e.CD_ENTRADA, e.NR_ITENS, COUNT(p.ID_ITEM), SUM(p.NR_QUANTIDADE) FROM DWQ_ENTRADAS e "
                              "LEFT JOIN DWQ_ENTRADAS_PRODUTOS p ON p.ID_ENTRADA = e.ID_ENTRADA "
                              "GROUP BY e.CD_ENTRADA, e.NR_ITENS ORDER BY e.CD_ENTRADA"));
    st.execute();
    int n = 0;
    while (st.fetch()) {
        ++n;
        QCOMPARE(st.value(0).toString(), FormatarNumeracao(n));
        QCOMPARE(st.value(2).toInt(), 3);
        QCOMPARE(st.value(1).toInt(), 6);
        QCOMPARE(st.value(3).toDouble(), 6.0);
    }
    QCOMPARE(n, 2 * kEntries);
    QCOMPARE(scalar(address, server.password(), QStringLiteral("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS")).toInt(), 2 * 3 * kEntries);
}

// Two programs count the same product of one open count at the same time, each having read
// the line before the other wrote: every reading of both (3 and 10 at a time) adds on top
// of what was there.
void TestServidor::twoProgramsCountOneProduct()
{
    REQUIRE_SERVER();
    TestDatabase database;
    FirebirdServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QString address = server.address(database.path());
    addProducts(address, server.password());
    {
        auto conn = connectTo(address, server.password());
        db::Statement::exec(*conn, QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')"));
        db::Statement::exec(*conn, QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, "
                                                  "ID_ESTOQUE, TP_SITUACAO) VALUES (1, '00001', '03/10/2026', 1, 'A')"));
        db::Statement::exec(*conn, QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, "
                                                  "TX_UNIDADE, NR_CONTAGEM) VALUES (1, 1, 2, 'UN', 2)"));
    }
    ProgramFolder folder(address, server.password());
    {
        ScriptedDialogs dialogs;
        TdtmSistema seeded(folder.environment());
    }
    QTemporaryDir barrier;
    std::vector<std::unique_ptr<QProcess>> programs;
    const QString why = startTogether(programs, 2, QStringLiteral("contagem"), folder.path(), barrier, {},
                                      {{QStringLiteral("PLIMO_SERVIDOR_QUANTIDADE=3")}, {QStringLiteral("PLIMO_SERVIDOR_QUANTIDADE=10")}});
    QVERIFY2(why.isEmpty(), qPrintable(why));
    for (auto &p : programs)
        QVERIFY2(readLine(*p) == QLatin1String("lido"), p->readAllStandardError().constData());
    // Both confirm the count, one after the other: two posts of its header at the same instant
    // are a different matter (the second is told the record is in use), not what this counts.
    for (auto &p : programs) {
        p->write("\n");
        QVERIFY2(p->waitForFinished(kHelperWaitMs), "a program did not finish");
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
    }
    auto conn = connectTo(address, server.password());
    QCOMPARE(rowsOf(*conn, QStringLiteral("DWQ_INVENTARIO_PRODUTOS")).size(), 1);
    QCOMPARE(db::Statement::scalar(*conn, QStringLiteral("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS")).toDouble(),
             2.0 + kCountReadings * (3 + 10));
}

void TestServidor::twoProgramsOnOneExit_data()
{
    serverOrLocalRows();
}

// Two workstations on one exit, each a program of its own on its exits form: the one that
// modifies the exit holds it (the other's Modificar and Apagar are told so and write
// nothing), a program killed while modifying lets go of it, a workstation whose screen still
// shows an exit deleted elsewhere is told once, and every header keeps the totals of its lines.
void TestServidor::twoProgramsOnOneExit()
{
    OPEN_SERVER_OR_LOCAL(base);
    const QString &address = base.address;
    const QString &password = base.password;
    addProducts(address, password);
    {
        auto conn = connectTo(address, password);
        db::Statement::exec(*conn, QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                                                  "VALUES ('DWQ_SAIDAS', '00001', 'S')"));
        db::Statement::exec(*conn, QStringLiteral("INSERT INTO DWQ_SAIDAS (ID_SAIDA, CD_SAIDA, DT_SAIDA, TP_SITUACAO, TP_TABELA, "
                                                  "NR_ITENS, VL_TOTAL) VALUES (500, '00001', '03/10/2026', 'A', 'A', 2, 2)"));
        db::Statement::exec(*conn, QStringLiteral("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, TX_UNIDADE, "
                                                  "NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) VALUES (600, 500, 1, 'UN', 2, 1, 2)"));
    }
    ProgramFolder folder(address, password);
    {
        ScriptedDialogs dialogs;
        TdtmSistema seeded(folder.environment());
    }
    // The exit as saved: its lines (product:quantity), then its header's count and total
    // next to the sums of those lines.
    const auto saida = [&] {
        return scalar(address, password,
                      QStringLiteral("SELECT COALESCE(MAX((SELECT LIST(ID_PRODUTO || ':' || CAST(NR_QUANTIDADE AS INTEGER), ' ') FROM "
                                     "(SELECT * FROM DWQ_SAIDAS_PRODUTOS P WHERE P.ID_SAIDA = S.ID_SAIDA ORDER BY ID_PRODUTO)) || '|' || "
                                     "S.NR_ITENS || ':' || CAST(S.VL_TOTAL AS NUMERIC(9,2)) || '|' || "
                                     "(SELECT CAST(SUM(NR_QUANTIDADE) AS INTEGER) || ':' || CAST(SUM(VL_TOTAL) AS NUMERIC(9,2)) "
                                     "FROM DWQ_SAIDAS_PRODUTOS P WHERE P.ID_SAIDA = S.ID_SAIDA)), 'nenhuma') FROM DWQ_SAIDAS S"))
            .toString();
    };
    const QString ocupada = QStringLiteral("recusado: Esta SAÍDA DE PRODUTOS está sendo MODIFICADA em outra estação de trabalho. "
                                           "Tente novamente quando ela for confirmada ou cancelada.");
    const auto estacao = [&] { return startHelper(QStringLiteral("saida"), folder.path()); };
    const auto pedir = [](QProcess &p, const QString &comando) {
        p.write((comando + QLatin1Char('\n')).toUtf8());
        return readLine(p);
    };

    auto a = estacao();
    auto b = estacao();
    QCOMPARE(readLine(*a), QStringLiteral("pronta"));
    QCOMPARE(readLine(*b), QStringLiteral("pronta"));
    QCOMPARE(pedir(*a, QStringLiteral("modificar")), QStringLiteral("ok"));
    QCOMPARE(pedir(*b, QStringLiteral("modificar")), ocupada);
    QCOMPARE(pedir(*b, QStringLiteral("apagar")), ocupada);
    QCOMPARE(pedir(*a, QStringLiteral("ler P1 1")), QStringLiteral("ok"));
    QCOMPARE(pedir(*a, QStringLiteral("confirmar")), QStringLiteral("ok"));
    QCOMPARE(saida(), QStringLiteral("1:3|3:3.00|3:3.00"));

    // B modifies the exit as it is now, whatever its screen showed, and is killed halfway.
    QCOMPARE(pedir(*b, QStringLiteral("modificar")), QStringLiteral("ok"));
    QCOMPARE(pedir(*b, QStringLiteral("ler P2 4")), QStringLiteral("ok"));
    QCOMPARE(pedir(*a, QStringLiteral("modificar")), ocupada);
    b->kill();
    QVERIFY(b->waitForFinished(kHelperWaitMs));
    // Its lock went with it: at once on the server, in a moment on the local engine.
    QString resposta;
    QElapsedTimer esperando;
    esperando.start();
    do {
        resposta = pedir(*a, QStringLiteral("modificar"));
    } while (resposta == ocupada && esperando.elapsed() < 60000 && (QThread::msleep(200), true));
    QCOMPARE(resposta, QStringLiteral("ok"));
    QCOMPARE(pedir(*a, QStringLiteral("ler P3 1")), QStringLiteral("ok"));
    QCOMPARE(pedir(*a, QStringLiteral("confirmar")), QStringLiteral("ok"));
    QCOMPARE(saida(), QStringLiteral("1:3 3:1|4:6.00|4:6.00"));

    // C still shows the exit that A deletes.
    auto c = estacao();
    QCOMPARE(readLine(*c), QStringLiteral("pronta"));
    QCOMPARE(pedir(*a, QStringLiteral("apagar")), QStringLiteral("recusado: Todos os produtos lançados serão apagados. Confirma?"));
    QCOMPARE(saida(), QStringLiteral("nenhuma"));
    QCOMPARE(pedir(*c, QStringLiteral("modificar")),
             QStringLiteral("recusado: Esta SAÍDA DE PRODUTOS não existe mais: foi apagada em outra estação de trabalho."));
    QCOMPARE(pedir(*c, QStringLiteral("ler P1 1")), QStringLiteral("recusado"));
    QCOMPARE(scalar(address, password, QStringLiteral("SELECT COUNT(*) FROM DWQ_SAIDAS_PRODUTOS")).toInt(), 0);
    QCOMPARE(scalar(address, password, QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_SAIDAS'")).toString(),
             QStringLiteral("00000"));
    for (auto *p : {a.get(), c.get()}) {
        p->write("sair\n");
        QVERIFY(p->waitForFinished(kHelperWaitMs));
        QCOMPARE(p->exitCode(), 0);
    }
}

// The password is the installation's: none in sistema.ini means none sent, never a default.
void TestServidor::passwordOnlyFromTheIni()
{
    TestDatabase database;
    for (const QString &password : {QString(), QStringLiteral("Segredo-1")}) {
        ProgramFolder folder(database.path(), password);
        ScriptedDialogs dialogs;
        TdtmSistema sistema(folder.environment());
        QVERIFY(sistema.IBODatabase->connected());
        QCOMPARE(sistema.IBODatabase->password(), password.isNull() ? QString() : password);
    }
}

void TestServidor::backupWhileTheProgramRuns_data()
{
    serverOrLocalRows();
}

void TestServidor::backupWhileTheProgramRuns()
{
    OPEN_SERVER_OR_LOCAL(base);
    const QString gbak = testsupport::firebirdTool(QStringLiteral("gbak"));
    QVERIFY2(!gbak.isEmpty(), testsupport::missingFirebirdTool(QStringLiteral("gbak")).constData());
    const TestDatabase &database = base.database;
    const QString &address = base.address;
    const QString &password = base.password;
    ProgramFolder folder(address, password);
    QTemporaryDir work;

    // A running program holds the database open.
    auto program = startHelper(QStringLiteral("segurar"), folder.path());
    QCOMPARE(readLine(*program), QStringLiteral("pronto"));

    // Every gbak the script starts leaves its arguments where the test reads them.
    const QString bin = work.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    {
        QFile wrapper(bin + QStringLiteral("/gbak"));
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\nexec '%2' \"$@\"\n")
                          .arg(work.filePath(QStringLiteral("args")), gbak)
                          .toUtf8());
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    if (!onServer) {
        // The system's own settings cannot read the database the program holds: the
        // case the script is there for.
        QByteArray out;
        QVERIFY(run(gbak, {QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), database.path(),
                           work.filePath(QStringLiteral("plain.fbk"))},
                    env, &out)
                != 0);
    }
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    const QString backup = work.filePath(QStringLiteral("copia.fbk"));
    QByteArray out;
    QCOMPARE(run(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/backup"), {folder.ini(), backup}, env, &out), 0);
    QVERIFY2(QFileInfo(backup).size() > 0, out.constData());
    QFile args(work.filePath(QStringLiteral("args")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QByteArray commandLine = args.readAll();
    QVERIFY(commandLine.contains("-b"));
    if (onServer)
        QVERIFY2(!commandLine.contains(password.toUtf8()), commandLine.constData());

    program->write("\n");
    QVERIFY(program->waitForFinished(kHelperWaitMs));
    QCOMPARE(program->exitCode(), 0);

    // Restored into a new file, it holds what the database holds.
    const QString restored = work.filePath(QStringLiteral("restaurado.fdb"));
    QCOMPARE(run(gbak, {QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), backup, restored},
                 QProcessEnvironment::systemEnvironment(), &out),
             0);
    auto original = connectTo(address, password);
    auto copy = connectTo(restored, QString());
    for (const QString &table : {QStringLiteral("SIS_CODIGOS"), QStringLiteral("SIS_NUMERACAO"), QStringLiteral("SIS_USUARIOS"),
                                 QStringLiteral("SIS_GRUPOS"), QStringLiteral("SIS_EMPRESA"), QStringLiteral("SIS_VERSAO")})
        QCOMPARE(rowsOf(*copy, table), rowsOf(*original, table));
    QCOMPARE(db::Statement::scalar(*copy, QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_COPIA'")).toInt(), 3);
}

namespace {

// The dialogs of a helper: nobody is there to answer, so the first box ends it, and the
// test reads why.
class HelperDialogs : public ui::Dialogs {
public:
    HelperDialogs() { install(this); }
    ~HelperDialogs() override { uninstall(this); }
    Button message(const QString &text, Kind, Buttons, Button) override { end(text); }
    bool inputQuery(const QString &, const QString &prompt, QString &, bool) override { end(prompt); }

private:
    [[noreturn]] static void end(const QString &text)
    {
        std::fprintf(stderr, "helper: unexpected box: %s\n", text.toUtf8().constData());
        os::processEnd(3);
    }
};

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void awaitTheTest()
{
    char buffer[64];
    if (!std::fgets(buffer, sizeof buffer, stdin))
        os::processEnd(6);
}

// Tells the test this helper is connected, then waits for the word to go.
bool readyAndAwaitGo()
{
    QFile ready(qEnvironmentVariable("PLIMO_SERVIDOR_PRONTO"));
    if (!ready.open(QIODevice::WriteOnly))
        return false;
    ready.close();
    const QString go = qEnvironmentVariable("PLIMO_SERVIDOR_VAI");
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(go)) {
        if (waited.elapsed() > kHelperWaitMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}

// The program's other data modules, made and linked as the start-up makes them, a user logged in.
struct ProgramModules {
    TdtmTemp temp;
    TdtmYorvesta yorvesta;
    TdtmBresmoltra bresmoltra;
    TdtmDarvo darvo;
    TdtmGrelmon grelmon;
    explicit ProgramModules(TdtmSistema &sistema)
    {
        data::DataModule::linkModules();
        sistema.IdUsuario = 1;
    }
};

// The boxes of a workstation the test drives: each one recorded, a question answered Yes.
class WorkstationDialogs : public ui::Dialogs {
public:
    WorkstationDialogs() { install(this); }
    ~WorkstationDialogs() override { uninstall(this); }
    Button message(const QString &text, Kind, Buttons buttons, Button) override
    {
        texts << text;
        return buttons.testFlag(Yes) ? Yes : Ok;
    }
    bool inputQuery(const QString &, const QString &prompt, QString &, bool) override
    {
        texts << prompt;
        return false;
    }
    QStringList texts;
};

// One workstation on the exits form, driven by the test one command a line ("modificar",
// "ler CODE QUANTITY", "confirmar", "apagar", "sair"): each answered "ok" when it ran to its
// end, else "recusado", followed by the boxes it showed.
int workstation(const QString &folder)
{
    WorkstationDialogs dialogs;
    TdtmSistema sistema(TdtmSistema::Environment{folder, {}, folder + QStringLiteral("/impressora.ini")});
    const ProgramModules modulos(sistema);
    std::unique_ptr<TmovSaidas> form(TmstMaster::Criar<TmovSaidas>());
    form->show();
    say(QStringLiteral("pronta"));
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        const QStringList comando = QString::fromUtf8(buffer).trimmed().split(QLatin1Char(' '));
        dialogs.texts.clear();
        bool ok = false;
        if (comando[0] == QLatin1String("modificar"))
            ok = form->navPrincipal->click(ui::DbNavigator::Edit);
        else if (comando[0] == QLatin1String("confirmar"))
            ok = form->navPrincipal->click(ui::DbNavigator::Post);
        else if (comando[0] == QLatin1String("apagar"))
            ok = form->navPrincipal->click(ui::DbNavigator::Delete);
        else if (comando[0] == QLatin1String("ler") && comando.size() == 3)
            ok = ui::guarded([&] {
                if (!form->TabSheet1->isEnabled())
                    core::abort();  // the items page takes nothing outside an edit
                form->edtLeituraCodigo->setText(comando[1]);
                form->edtLeituraQuantidade->setText(comando[2]);
                form->edtLeituraQuantidadeExit();
            });
        else if (comando[0] == QLatin1String("sair"))
            return 0;
        QCoreApplication::processEvents();
        say((ok ? QStringLiteral("ok") : QStringLiteral("recusado"))
            + (dialogs.texts.isEmpty() ? QString() : QStringLiteral(": ") + dialogs.texts.join(QStringLiteral(" / "))));
    }
    return 6;
}

int helper(const QString &mode, const QString &folder)
{
    if (mode == QLatin1String("saida"))
        return workstation(folder);
    HelperDialogs dialogs;
    TdtmSistema sistema(TdtmSistema::Environment{folder, {}, folder + QStringLiteral("/impressora.ini")});
    if (mode == QLatin1String("sorteios")) {
        if (!readyAndAwaitGo())
            return 5;
        QTextStream out(stdout);
        for (int i = 0; i < kDrawsPerProgram; ++i)
            out << sistema.ProximoCodigo(QStringLiteral("DWQ_CORRIDA")) << ' ' << sistema.ProximaNumeracao(QStringLiteral("DWQ_CORRIDA")) << '\n';
        out.flush();
        return 0;
    }
    if (mode == QLatin1String("entrada") || mode == QLatin1String("entradas")) {
        // Entries typed on the program's own entry form: products read by their codes, one
        // of each with quantities 1, 2 and 3, then "Confirmar".
        const ProgramModules modules(sistema);
        std::unique_ptr<TmovEntradas> form(TmstMaster::Criar<TmovEntradas>());
        form->show();
        const auto ler = [&](int produto) {
            form->edtLeituraCodigo->setText(QStringLiteral("P%1").arg(produto));
            form->edtLeituraQuantidade->setText(QString::number(produto));
            form->edtLeituraQuantidadeExit();
        };
        if (mode == QLatin1String("entradas")) {
            if (!readyAndAwaitGo())
                return 5;
            const int quantas = qEnvironmentVariableIntValue("PLIMO_SERVIDOR_QUANTAS");
            for (int i = 0; i < quantas; ++i) {
                if (!form->navPrincipal->click(ui::DbNavigator::Insert))
                    return 7;
                for (int line = 1; line <= 3; ++line) {
                    ler(line);
                    QCoreApplication::processEvents();
                }
                if (!form->navPrincipal->click(ui::DbNavigator::Post))
                    return 8;
            }
            return 0;
        }
        if (!form->navPrincipal->click(ui::DbNavigator::Insert))
            return 7;
        for (int line = 1; line <= 3; ++line) {
            ler(line);
            say(QStringLiteral("linha %1").arg(line));
            awaitTheTest();
        }
        if (!form->navPrincipal->click(ui::DbNavigator::Post))
            return 8;
        say(QStringLiteral("gravada ") + form->edtDocumento->text());
        return 0;
    }
    if (mode == QLatin1String("contagem")) {
        // The program's count form on the only count, being modified, its line read; then,
        // on the word to go, the product read again and again, and "Confirmar" when the test says.
        const ProgramModules modules(sistema);
        std::unique_ptr<TmovInventarios> form(TmstMaster::Criar<TmovInventarios>());
        form->show();
        if (!form->navPrincipal->click(ui::DbNavigator::Edit))
            return 7;
        form->TabSheet1Enter();
        if (modules.darvo.tblInventarioProdutos->recordCount() != 1)
            return 9;
        if (!readyAndAwaitGo())
            return 5;
        for (int i = 0; i < kCountReadings; ++i) {
            form->edtLeituraCodigo->setText(QStringLiteral("P2"));
            form->edtLeituraQuantidade->setText(qEnvironmentVariable("PLIMO_SERVIDOR_QUANTIDADE"));
            form->edtLeituraQuantidadeExit();
            QCoreApplication::processEvents();
        }
        say(QStringLiteral("lido"));
        awaitTheTest();
        if (!form->navPrincipal->click(ui::DbNavigator::Post))
            return 8;
        return 0;
    }
    if (mode == QLatin1String("segurar")) {
        for (int i = 0; i < 3; ++i)
            sistema.ProximoCodigo(QStringLiteral("DWQ_COPIA"));
        say(QStringLiteral("pronto"));
        awaitTheTest();
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString mode = qEnvironmentVariable("PLIMO_SERVIDOR_AJUDANTE");
    if (!mode.isEmpty())
        return helper(mode, qEnvironmentVariable("PLIMO_SERVIDOR_PASTA"));
    TestServidor test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_servidor.moc"
