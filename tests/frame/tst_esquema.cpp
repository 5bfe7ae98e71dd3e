#include "frame/EsquemaProprio.h"

#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "os/Process.h"
#include "os/IniFile.h"
#include "support/Environment.h"
#include "support/FirebirdServer.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"
#include "support/TestThread.h"
#include "support/TestDatabase.h"
#include "support/Workers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

using testsupport::Installation;
using testsupport::ScriptedDialogs;

namespace {

// The role of this binary run again as a whole program starting: its one argument is the
// program folder.
const char kPrograma[] = "programa";

// A program's start, from its connection to its last data module, as the program makes
// them: the first rows of a new database, its own schema files between the system module
// and the others, then the others. Any box ends it (WorkerDialogs).
int programaEmOutroProcesso(const QString &pasta, int argc, char **argv)
{
    testsupport::WorkerDialogs dialogs;
    if (!testsupport::waitForGo(argc, argv))
        return 5;
    const testsupport::DataModules modulos(TdtmSistema::Environment{pasta, {}, pasta + QStringLiteral("/impressora.ini")}, [] {
        const frame::ResultadoEsquema esquema = frame::AtualizarEsquemaNaPartida();
        if (!esquema.ok())
            frame::RecusarPartida(esquema);
    });
    return 0;
}

// The refusal of a start whose schema could not be applied: whether it ended the program.
bool partidaRecusada(const frame::ResultadoEsquema &resultado)
{
    const os::ProcessEndTrap trap;
    try {
        frame::RecusarPartida(resultado);
    } catch (const os::ProcessEnded &) {
        return true;
    }
    return false;
}

// The files a database of the first version was made of.
const QStringList kPrimeiros = {QStringLiteral("010-sis.sql"), QStringLiteral("020-brm.sql"), QStringLiteral("030-ywq.sql"),
                                QStringLiteral("040-grl.sql"), QStringLiteral("050-dwq.sql"),
                                QStringLiteral("060-dwq-movimentos.sql"), QStringLiteral("900-zdw.sql"),
                                QStringLiteral("910-vqx.sql")};

QString pastaEsquema()
{
    return qEnvironmentVariable("PLIMO_SOURCE_DIR") + QStringLiteral("/schema");
}

// The program's own files in the source tree: 070 onward, short of the other programs' 9xx.
QStringList arquivosDoPrograma()
{
    QStringList nomes;
    static const QRegularExpression numero(QStringLiteral("^(\\d+)-"));
    for (const QString &nome : QDir(pastaEsquema()).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const int n = numero.match(nome).captured(1).toInt();
        if (n >= 70 && n < 900)
            nomes << nome;
    }
    return nomes;
}

QStringList registrados(const Installation &instalacao)
{
    db::Connection conn;
    conn.setDatabaseName(instalacao.database.path());
    conn.connect();
    db::Statement consulta(conn);
    consulta.prepare(QStringLiteral("SELECT TX_ARQUIVO FROM PMQ_ESQUEMA WHERE TX_ARQUIVO <> '(trava)' ORDER BY TX_ARQUIVO"));
    consulta.execute();
    QStringList nomes;
    while (consulta.fetch())
        nomes << consulta.value(0).toString();
    return nomes;
}

// Runs the start's step once, as a program of its own would, and lets the connection go.
frame::ResultadoEsquema partida(const Installation &instalacao, const QList<frame::ArquivoEsquema> &arquivos = frame::ArquivosEsquema())
{
    TdtmSistema sistema(instalacao.environment());
    return frame::AtualizarEsquemaNaPartida(arquivos);
}

// A second program starting, in a process of its own (the test program itself, told so by
// its environment): connects, says it is ready, waits for the go file, applies and reports.
int partidaEmOutroProcesso()
{
    const QString pasta = qEnvironmentVariable("PLIMO_ESQUEMA_PASTA");
    const QString sinal = qEnvironmentVariable("PLIMO_ESQUEMA_SINAL");
    ScriptedDialogs dialogs;
    std::unique_ptr<TdtmSistema> sistema;
    try {
        sistema = std::make_unique<TdtmSistema>(TdtmSistema::Environment{pasta, {}, pasta + QStringLiteral("/impressora.ini")});
    } catch (...) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        return 3;
    }
    std::printf("pronto\n");
    std::fflush(stdout);
    for (int i = 0; i < 30000 && !QFile::exists(sinal); ++i)
        QThread::msleep(1);
    const frame::ResultadoEsquema resultado = frame::AtualizarEsquemaNaPartida();
    std::printf("aplicados=%s\nmotivo=%s\n", qPrintable(resultado.aplicados.join(QLatin1Char(','))), qPrintable(resultado.motivo));
    std::fflush(stdout);
    return dialogs.calls().isEmpty() && resultado.ok() ? 0 : 2;
}

} // namespace

class TestEsquema : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_espera = frame::EsperaEsquema;
    }

    void cleanup()
    {
        frame::EsperaEsquema = m_espera;
        // Nothing is ever asked at this step.
        if (m_dialogs)
            QCOMPARE(m_dialogs->texts(), QStringList{});
        m_dialogs.reset();
    }

    // The program carries its own files, whatever folder it runs from.
    void filesAreBuiltIn()
    {
        const QList<frame::ArquivoEsquema> arquivos = frame::ArquivosEsquema();
        QStringList nomes;
        for (const frame::ArquivoEsquema &arquivo : arquivos) {
            nomes << arquivo.nome;
            QFile fonte(pastaEsquema() + QLatin1Char('/') + arquivo.nome);
            QVERIFY(fonte.open(QIODevice::ReadOnly));
            QCOMPARE(arquivo.sql, QString::fromUtf8(fonte.readAll()));
        }
        QCOMPARE(nomes, arquivosDoPrograma());
        QVERIFY(nomes.contains(QStringLiteral("070-dwq-unidades.sql")));
        QVERIFY(nomes.contains(QStringLiteral("120-dwq-produtos-rastro.sql")));
    }

    // An earlier version's database, or one where some files were run by hand, gets the
    // rest at its first start and every file recorded; the next start applies nothing.
    void startBringsTheDatabaseUpToDate_data()
    {
        QTest::addColumn<QStringList>("feitos");
        QTest::newRow("first version") << QStringList{};
        QTest::newRow("all run by hand") << arquivosDoPrograma();
        QTest::newRow("080 and 100 by hand") << QStringList{QStringLiteral("080-dwq-selecoes.sql"), QStringLiteral("100-dwq-contagem-ordem.sql")};
    }

    void startBringsTheDatabaseUpToDate()
    {
        QFETCH(QStringList, feitos);
        const Installation instalacao(kPrimeiros + feitos);
        const frame::ResultadoEsquema primeira = partida(instalacao);
        QVERIFY2(primeira.ok(), qPrintable(primeira.motivo));
        QCOMPARE(primeira.aplicados, arquivosDoPrograma());
        QCOMPARE(registrados(instalacao), arquivosDoPrograma());

        // What the screens failed for on such a database is there now.
        QCOMPARE(instalacao.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                                  "'DWQ_INVENTARIO_PRODUTOS' AND RDB$FIELD_NAME = 'CD_PRODUTO_ORDEM'"))
                     .toInt(),
                 1);
        instalacao.exec(QStringLiteral("INSERT INTO DWQ_SELECOES (TX_SELECAO, ID_CHAVE) VALUES ('teste', 1)"));
        QCOMPARE(instalacao.scalar(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                                                  "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = "
                                                  "'DWQ_ENTRADAS_PRODUTOS' AND R.RDB$FIELD_NAME = 'TX_UNIDADE'"))
                     .toInt(),
                 6);
        QCOMPARE(instalacao.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN "
                                                  "('DWQ_INVENTARIO_PRODUTOS_ORDEM', 'DWQ_PRODUTOS_ORDEM_CONTAGEM')"))
                     .toInt(),
                 2);
        // The traces a later file takes out again are gone, triggers and tables.
        QCOMPARE(instalacao.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN "
                                                  "('DWQ_INVENTARIO_PRODUTOS_LUGARES', 'DWQ_PRODUTOS_RASTRO')) + "
                                                  "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                                                  "('DWQ_INVENTARIO_LUGARES', 'DWQ_PRODUTOS_RASTRO')) FROM RDB$DATABASE"))
                     .toInt(),
                 0);

        const QVariant quando = instalacao.scalar(QStringLiteral("SELECT MAX(DT_APLICACAO) FROM PMQ_ESQUEMA WHERE TX_ARQUIVO <> '(trava)'"));
        const frame::ResultadoEsquema segunda = partida(instalacao);
        QVERIFY2(segunda.ok(), qPrintable(segunda.motivo));
        QCOMPARE(segunda.aplicados, QStringList{});
        QCOMPARE(registrados(instalacao), arquivosDoPrograma());
        QCOMPARE(instalacao.scalar(QStringLiteral("SELECT MAX(DT_APLICACAO) FROM PMQ_ESQUEMA WHERE TX_ARQUIVO <> '(trava)'")), quando);
    }

    // A change the database already holds, as it is or in a wider form (a column widened by
    // hand, columns added by hand), counts as done and is never narrowed back; an ALTER TABLE
    // that finds part of it there gets the rest, in time for the statements after it.
    void heldInAWiderOrEqualForm_data()
    {
        QTest::addColumn<QStringList>("antes");   // made by hand before the start
        QTest::addColumn<QString>("arquivo");     // a file of the program after its own; empty: none
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("esperado");
        const QString tamanho = QStringLiteral(
            "SELECT LIST(TRIM(R.RDB$FIELD_NAME) || '=' || F.RDB$CHARACTER_LENGTH, ' ') FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
            "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '%1' AND R.RDB$FIELD_NAME IN (%2)");
        const QString colunas = QStringLiteral(
            "SELECT LIST(TRIM(RDB$FIELD_NAME), ' ') FROM (SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE "
            "RDB$RELATION_NAME = 'DWQ_INVENTARIO_PRODUTOS' AND RDB$FIELD_NAME STARTING WITH 'TX_T' ORDER BY RDB$FIELD_NAME)");
        QTest::newRow("070 over a wider unit")
            << QStringList{QStringLiteral("ALTER TABLE DWQ_ENTRADAS_PRODUTOS ALTER COLUMN TX_UNIDADE TYPE VARCHAR(10)")} << QString()
            << tamanho.arg(QStringLiteral("DWQ_ENTRADAS_PRODUTOS"), QStringLiteral("'TX_UNIDADE'")) << "TX_UNIDADE=10";
        QTest::newRow("a whole number already wider")
            << QStringList{QStringLiteral("ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD NR_TESTE INTEGER")}
            << "ALTER TABLE DWQ_INVENTARIO_PRODUTOS ALTER NR_TESTE TYPE SMALLINT;\n"
            << "SELECT F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
               "WHERE R.RDB$RELATION_NAME = 'DWQ_INVENTARIO_PRODUTOS' AND R.RDB$FIELD_NAME = 'NR_TESTE'"
            << "8";
        QTest::newRow("two columns added, one there")
            << QStringList{QStringLiteral("ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD TX_TESTE_A VARCHAR(5)")}
            << "ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD TX_TESTE_A VARCHAR(5), ADD TX_TESTE_B VARCHAR(7);\n"
               "UPDATE DWQ_INVENTARIO_PRODUTOS SET TX_TESTE_B = 'x';\n"
            << colunas << "TX_TESTE_A TX_TESTE_B";
        QTest::newRow("a column there, narrower")
            << QStringList{QStringLiteral("ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD TX_TESTE_A VARCHAR(3)")}
            << "ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD TX_TESTE_A VARCHAR(8), ADD TX_TESTE_B VARCHAR(7);\n"
            << tamanho.arg(QStringLiteral("DWQ_INVENTARIO_PRODUTOS"), QStringLiteral("'TX_TESTE_A', 'TX_TESTE_B'"))
            << "TX_TESTE_A=8 TX_TESTE_B=7";
        QTest::newRow("a column there, wider")
            << QStringList{QStringLiteral("ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD TX_TESTE_A VARCHAR(12)")}
            << "ALTER TABLE DWQ_INVENTARIO_PRODUTOS ADD TX_TESTE_A VARCHAR(8);\n"
            << tamanho.arg(QStringLiteral("DWQ_INVENTARIO_PRODUTOS"), QStringLiteral("'TX_TESTE_A'")) << "TX_TESTE_A=12";
    }

    void heldInAWiderOrEqualForm()
    {
        QFETCH(QStringList, antes);
        QFETCH(QString, arquivo);
        QFETCH(QString, consulta);
        QFETCH(QString, esperado);
        const Installation instalacao(kPrimeiros);
        for (const QString &sql : antes)
            instalacao.exec(sql);
        QList<frame::ArquivoEsquema> arquivos = frame::ArquivosEsquema();
        QStringList esperados = arquivosDoPrograma();
        if (!arquivo.isEmpty()) {
            arquivos << frame::ArquivoEsquema{QStringLiteral("899-teste.sql"), arquivo};
            esperados << QStringLiteral("899-teste.sql");
        }
        const frame::ResultadoEsquema resultado = partida(instalacao, arquivos);
        QVERIFY2(resultado.ok(), qPrintable(resultado.motivo + QLatin1Char(' ') + resultado.detalhes));
        QCOMPARE(registrados(instalacao), esperados);
        QCOMPARE(instalacao.scalar(consulta).toString().simplified(), esperado);
    }

    // A file that fails stops the start at it, by name and reason, unrecorded with the ones
    // after it; once mended it is applied at the next start, what it made before counting
    // as done.
    void failingFileIsToldAndTriedAgain()
    {
        const Installation instalacao(kPrimeiros);
        QList<frame::ArquivoEsquema> arquivos = frame::ArquivosEsquema();
        arquivos << frame::ArquivoEsquema{QStringLiteral("125-teste.sql"),
                                          QStringLiteral("CREATE TABLE DWQ_TESTE (ID INTEGER);\n"
                                                         "ALTER TABLE DWQ_NAO_EXISTE ADD TX_NOVO VARCHAR(5);\n")}
                 << frame::ArquivoEsquema{QStringLiteral("126-teste.sql"), QStringLiteral("CREATE TABLE DWQ_OUTRO (ID INTEGER);\n")};

        const frame::ResultadoEsquema resultado = partida(instalacao, arquivos);
        QVERIFY(!resultado.ok());
        QCOMPARE(resultado.arquivoComFalha, QStringLiteral("125-teste.sql"));
        QCOMPARE(resultado.motivo,
                 QStringLiteral("o banco de dados recusou o comando \"ALTER TABLE DWQ_NAO_EXISTE ADD TX_NOVO VARCHAR(5)\"."));
        // The server's own words, for whoever mends the database.
        QVERIFY2(resultado.detalhes.contains(QStringLiteral("does not exist")) && resultado.detalhes.contains(QStringLiteral("DWQ_NAO_EXISTE")),
                 qPrintable(resultado.detalhes));
        QCOMPARE(resultado.naoAplicados, (QStringList{QStringLiteral("125-teste.sql"), QStringLiteral("126-teste.sql")}));
        QCOMPARE(resultado.aplicados, arquivosDoPrograma());
        QCOMPARE(registrados(instalacao), arquivosDoPrograma());
        QCOMPARE(instalacao.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DWQ_OUTRO'")).toInt(), 0);

        // The administrator finds it in the error log.
        const QStringList logs = QDir(instalacao.folder.filePath(QStringLiteral("log"))).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(instalacao.folder.filePath(QStringLiteral("log/") + logs.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLatin1(log.readAll());
        QVERIFY2(texto.contains(QStringLiteral("125-teste.sql: ")) && texto.contains(resultado.detalhes), qPrintable(texto));

        // The user is told which and why, and the program ends before any screen.
        QVERIFY(partidaRecusada(resultado));
        QCOMPARE(m_dialogs->calls().size(), 1);
        const ScriptedDialogs::Call aviso = m_dialogs->calls().first();
        QCOMPARE(aviso.kind, ui::Dialogs::Error);
        QCOMPARE(aviso.text,
                 QStringLiteral("Não foi possível atualizar o banco de dados para esta versão do programa.\r\r"
                                "Arquivo: 125-teste.sql\rMotivo: o banco de dados recusou o comando \"ALTER TABLE DWQ_NAO_EXISTE ADD TX_NOVO VARCHAR(5)\".\r\r"
                                "Também ficaram por aplicar: 126-teste.sql\r\r"
                                "O sistema será encerrado agora. Mostre esta mensagem ao administrador do sistema: o banco de dados precisa "
                                "ser corrigido para que este arquivo possa ser aplicado. Feito isso, abra o sistema novamente e a atualização será concluída.\r\r"
                                "Detalhes (também no registro de erros): ")
                     + resultado.detalhes);
        m_dialogs = std::make_unique<ScriptedDialogs>();

        instalacao.exec(QStringLiteral("CREATE TABLE DWQ_NAO_EXISTE (ID INTEGER)"));
        const frame::ResultadoEsquema depois = partida(instalacao, arquivos);
        QVERIFY2(depois.ok(), qPrintable(depois.motivo));
        QCOMPARE(depois.aplicados, (QStringList{QStringLiteral("125-teste.sql"), QStringLiteral("126-teste.sql")}));
    }

    // A file whose ALTER TABLE adds two columns, one of them there already (added by hand):
    // the file is done only once both are there. The start adds the other one, or stops at the
    // file unrecorded; it never records the file with the column missing.
    void alterAddingTwoColumnsOneThere()
    {
        const Installation instalacao(kPrimeiros);
        instalacao.exec(QStringLiteral("ALTER TABLE DWQ_ESTOQUES ADD TX_UM VARCHAR(5)"));
        const QString nome = QStringLiteral("127-teste.sql");
        QList<frame::ArquivoEsquema> arquivos = frame::ArquivosEsquema();
        arquivos << frame::ArquivoEsquema{nome, QStringLiteral("ALTER TABLE DWQ_ESTOQUES ADD TX_UM VARCHAR(5), ADD TX_DOIS VARCHAR(5);\n")};
        const frame::ResultadoEsquema resultado = partida(instalacao, arquivos);
        const bool feito = instalacao.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                                            "'DWQ_ESTOQUES' AND RDB$FIELD_NAME = 'TX_DOIS'"))
                               .toInt()
                           == 1;
        QCOMPARE(registrados(instalacao).contains(nome), feito);
        QCOMPARE(resultado.ok(), feito);
        if (feito) {
            QVERIFY(resultado.aplicados.contains(nome));
            return;
        }
        QCOMPARE(resultado.arquivoComFalha, nome);
        QCOMPARE(resultado.naoAplicados, QStringList{nome});
    }

    // The last file failing: the user's message names it and its reason, and no other file as
    // left to apply.
    void refusalWithOneFileLeft()
    {
        const Installation instalacao(kPrimeiros);
        const QString nome = QStringLiteral("127-teste.sql");
        QList<frame::ArquivoEsquema> arquivos = frame::ArquivosEsquema();
        arquivos << frame::ArquivoEsquema{nome, QStringLiteral("ALTER TABLE DWQ_NAO_EXISTE ADD TX_NOVO VARCHAR(5);\n")};
        const frame::ResultadoEsquema resultado = partida(instalacao, arquivos);
        QVERIFY(!resultado.ok());
        QCOMPARE(resultado.naoAplicados, QStringList{nome});
        QVERIFY(partidaRecusada(resultado));
        QCOMPARE(m_dialogs->calls().size(), 1);
        const QString texto = m_dialogs->calls().first().text;
        m_dialogs = std::make_unique<ScriptedDialogs>();
        QVERIFY2(texto.startsWith(QStringLiteral("Não foi possível atualizar o banco de dados para esta versão do programa.\r\r"
                                                 "Arquivo: 127-teste.sql\rMotivo: ")
                                  + resultado.motivo + QStringLiteral("\r\r")),
                 qPrintable(texto));
        QVERIFY2(!texto.contains(QStringLiteral("ficaram por aplicar")), qPrintable(texto));
    }

    // While another start holds the database for its files, this one waits for it and then
    // finds what is left to do; one that holds it too long stops this start with the reason,
    // nothing applied.
    void anotherStartHoldingTheDatabase_data()
    {
        QTest::addColumn<bool>("solta");
        QTest::newRow("let go after a second") << true;
        QTest::newRow("held") << false;
    }

    void anotherStartHoldingTheDatabase()
    {
        QFETCH(bool, solta);
        const Installation instalacao(kPrimeiros);
        // The record made by an earlier start.
        const frame::ArquivoEsquema vazio{QStringLiteral("001-vazio.sql"), QString()};
        QVERIFY(partida(instalacao, {vazio}).ok());
        db::Connection outra;
        outra.setDatabaseName(instalacao.database.path());
        outra.connect();
        db::Transaction trava(outra);
        db::Statement::exec(outra, QStringLiteral("UPDATE PMQ_ESQUEMA SET DT_APLICACAO = CURRENT_TIMESTAMP WHERE TX_ARQUIVO = '(trava)'"),
                            {}, &trava);
        // The other program, done after a second: it recorded a file meanwhile.
        std::optional<testsupport::TestThread> outroPrograma;
        if (solta)
            outroPrograma.emplace([&] {
                QThread::msleep(1000);
                db::Statement::exec(outra, QStringLiteral("INSERT INTO PMQ_ESQUEMA (TX_ARQUIVO) VALUES ('070-dwq-unidades.sql')"));
                trava.rollback();
            });

        // The one that lets go does so well within this start's patience, however busy the
        // machine; the one that holds on is given up on after a few seconds.
        frame::EsperaEsquema = std::chrono::seconds(solta ? 60 : 4);
        const frame::ResultadoEsquema resultado = partida(instalacao);
        if (solta) {
            QVERIFY2(resultado.ok(), qPrintable(resultado.motivo));
            QCOMPARE(resultado.aplicados, arquivosDoPrograma().mid(1));
            QCOMPARE(registrados(instalacao), QStringList{vazio.nome} + arquivosDoPrograma());
            return;
        }
        QVERIFY(!resultado.ok());
        QCOMPARE(resultado.motivo, QStringLiteral("outra estação está atualizando o banco de dados há mais de 4 segundos."));
        QCOMPARE(resultado.arquivoComFalha, QString());
        QCOMPARE(resultado.naoAplicados, arquivosDoPrograma());
        trava.rollback();
        QCOMPARE(registrados(instalacao), QStringList{vazio.nome});
    }

    // Two programs starting at the same moment: one applies each file, the other finds it
    // done, and neither reports a failure.
    void twoStartsAtOnce_data()
    {
        // A few times over: how far the two overlap is the system's to decide.
        QTest::addColumn<int>("vez");
        for (int vez = 1; vez <= 3; ++vez)
            QTest::newRow(qPrintable(QString::number(vez))) << vez;
    }

    void twoStartsAtOnce()
    {
        const Installation instalacao(kPrimeiros);
        // Its first rows are seeded once (by a start that has no files to apply): two
        // programs seeding a new database at once is another matter.
        QVERIFY(partida(instalacao, {}).ok());
        QTemporaryDir sinais;
        const QString sinal = sinais.filePath(QStringLiteral("vai"));
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("PLIMO_ESQUEMA_PASTA"), instalacao.folder.path());
        ambiente.insert(QStringLiteral("PLIMO_ESQUEMA_SINAL"), sinal);
        std::unique_ptr<QProcess> programas[2];
        for (auto &programa : programas) {
            programa = std::make_unique<QProcess>();
            programa->setProcessEnvironment(ambiente);
            programa->start(QCoreApplication::applicationFilePath(), {});
        }
        for (auto &programa : programas) {
            QVERIFY2(programa->waitForReadyRead(60000), programa->readAllStandardError().constData());
            QCOMPARE(programa->readLine().trimmed(), QByteArray("pronto"));
        }
        QFile(sinal).open(QIODevice::WriteOnly);
        QStringList aplicados;
        for (auto &programa : programas) {
            QVERIFY(programa->waitForFinished(120000));
            const QString saida = QString::fromUtf8(programa->readAllStandardOutput());
            QVERIFY2(programa->exitStatus() == QProcess::NormalExit && programa->exitCode() == 0,
                     qPrintable(saida + QString::fromUtf8(programa->readAllStandardError())));
            const QString lista = QRegularExpression(QStringLiteral("aplicados=(.*)\n")).match(saida).captured(1);
            if (!lista.isEmpty())
                aplicados += lista.split(QLatin1Char(','));
        }
        aplicados.sort();
        QCOMPARE(aplicados, arquivosDoPrograma());
        QCOMPARE(registrados(instalacao), arquivosDoPrograma());
    }

    // Two programs making their first start at the same moment on a new database, never
    // opened before: both start, neither shows a box, and the database holds one of each
    // first row and every file recorded once. Locally and through a server, over several
    // rounds (how far the two overlap is the system's to decide).
    void twoFirstStartsOnANewDatabase_data()
    {
        QTest::addColumn<bool>("servidor");
        QTest::newRow("local file") << false;
        QTest::newRow("server") << true;
    }

    void twoFirstStartsOnANewDatabase()
    {
        QFETCH(bool, servidor);
        std::unique_ptr<testsupport::FirebirdServer> servidorFb;
        if (servidor) {
            TESTSUPPORT_REQUIRE(testsupport::FirebirdServer::unavailable());
            servidorFb = std::make_unique<testsupport::FirebirdServer>();
            QVERIFY2(servidorFb->start(), qPrintable(servidorFb->error()));
        }
        const int pedidas = qEnvironmentVariableIntValue("PLIMO_RODADAS");
        const int rodadas = pedidas > 0 ? pedidas : 3;
        for (int rodada = 1; rodada <= rodadas; ++rodada) {
            const QString onde = QStringLiteral("round %1: ").arg(rodada);
            const testsupport::TestDatabase banco;
            QTemporaryDir pasta;
            db::Connection conexao;
            {
                os::IniFile ini(pasta.filePath(QStringLiteral("sistema.ini")));
                const QString endereco = servidorFb ? servidorFb->address(banco.path()) : banco.path();
                ini.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), endereco);
                conexao.setDatabaseName(endereco);
                if (servidorFb) {
                    ini.writeString(QStringLiteral("Dados"), QStringLiteral("Senha"), servidorFb->password());
                    conexao.setPassword(servidorFb->password());
                }
                ini.writeString(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), QStringLiteral("0"));
            }
            testsupport::Workers programas(120000);
            for (int i = 0; i < 2; ++i)
                programas.start({QString::fromLatin1(kPrograma), pasta.path()});
            const QString prontos = programas.waitUntilReady();
            QVERIFY2(prontos.isEmpty(), qPrintable(onde + prontos));
            programas.go();
            const QString feitos = programas.waitUntilDone();
            QVERIFY2(feitos.isEmpty(), qPrintable(onde + feitos));

            conexao.connect();
            const auto conta = [&](const char *sql) { return db::Statement::scalar(conexao, QString::fromLatin1(sql)).toInt(); };
            QCOMPARE(conta("SELECT COUNT(*) FROM SIS_GRUPOS"), 1);
            QCOMPARE(conta("SELECT COUNT(*) FROM SIS_USUARIOS"), 1);
            QCOMPARE(conta("SELECT COUNT(*) FROM SIS_EMPRESA"), 1);
            QCOMPARE(conta("SELECT COUNT(*) FROM SIS_VERSAO"), 1);
            QCOMPARE(conta("SELECT COUNT(*) FROM SIS_INTERNET"), 1);
            QCOMPARE(conta("SELECT COUNT(*) FROM SIS_BACKUP"), 1);
            QCOMPARE(conta("SELECT COUNT(*) FROM PMQ_ESQUEMA WHERE TX_ARQUIVO <> '(trava)'"), int(arquivosDoPrograma().size()));
            conexao.disconnect();
        }
    }

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::chrono::seconds m_espera{};
};

int main(int argc, char **argv)
{
    if (const auto argumentos = testsupport::workerArguments(QString::fromLatin1(kPrograma), argc, argv)) {
        QApplication app(argc, argv);
        return programaEmOutroProcesso(argumentos->value(0), argc, argv);
    }
    if (qEnvironmentVariableIsSet("PLIMO_ESQUEMA_PASTA")) {
        QApplication app(argc, argv);
        return partidaEmOutroProcesso();
    }
    return testsupport::runFormTest<TestEsquema>(argc, argv);
}

#include "tst_esquema.moc"
