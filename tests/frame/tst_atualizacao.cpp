#include "frame/ufrmAtualizacao.h"
#include "data/udtmRemoto.h"
#include "frame/ufrmNotas.h"
#include "frame/ufrmLogin.h"
#include "frame/ufrmPlimo.h"

#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "os/Clock.h"
#include "os/IniFile.h"
#include "os/Process.h"
#include "support/Environment.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/Login.h"
#include "support/LoopbackHttp.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

Q_DECLARE_METATYPE(testsupport::LoopbackHttp::Reply)

using testsupport::LoopbackHttp;
using testsupport::ScriptedDialogs;

namespace {

const QDateTime kAgora(QDate(2026, 3, 9), QTime(8, 30, 15));
const QString kVerificacao = QStringLiteral("/api/atualizacao/");

QString migracao(int n)
{
    return QStringLiteral("/api/migracao/%1/").arg(n);
}

QByteArray verificacao(int migration, const QString &version = QStringLiteral("0.1.0.0"), const QString &mode = QString(),
                       const QString &notes = QString())
{
    const QJsonObject data{{QStringLiteral("migration"), migration}, {QStringLiteral("version"), version},
                           {QStringLiteral("update_mode"), mode}, {QStringLiteral("notes"), notes}};
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

QByteArray script(const QJsonValue &id, const QString &descricao, const QString &sql)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("descricao"), descricao}, {QStringLiteral("script"), sql}})
        .toJson(QJsonDocument::Compact);
}

// A reply that comes a byte at a time, one every 100 ms: always something on the way, so
// that only a limit on the whole request ends it.
LoopbackHttp::Reply gotejando(const QByteArray &corpo)
{
    LoopbackHttp::Reply reply{200, corpo};
    reply.pieces = int(corpo.size());
    reply.pauseMs = 100;
    return reply;
}

int tabelas(const QString &nome)
{
    return testsupport::scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"), {{QStringLiteral("N"), nome}})
        .toInt();
}

// The recorded migrations as "id descrição", in number order.
QStringList registradas()
{
    QStringList linhas;
    db::Connection &conn = *dtmSistema->IBODatabase;
    db::Statement st(conn);
    st.prepare(QStringLiteral("SELECT ID_MIGRACAO, TX_DESCRICAO, DT_MIGRACAO FROM SIS_MIGRACOES ORDER BY ID_MIGRACAO"));
    st.execute();
    while (st.fetch()) {
        linhas << QStringLiteral("%1 %2").arg(st.value(0).toInt()).arg(st.value(1).toString());
        const QDateTime quando = st.value(2).toDateTime();
        if (quando.date() != kAgora.date() || quando.time() != kAgora.time())
            linhas << QStringLiteral("wrong date: %1").arg(st.value(2).toDateTime().toString());
    }
    st.close();
    return linhas;
}

// An update dialog whose check the test runs itself, step by step, without its modal loop.
struct Atualizacao {
    QPointer<TfrmAtualizacao> form = TmstMaster::Criar<TfrmAtualizacao>();
    ~Atualizacao() { delete form; }
    TfrmAtualizacao *operator->() const { return form; }
};

} // namespace

class TestAtualizacao : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_trap = std::make_unique<os::ProcessEndTrap>();
        os::Clock::setNow([] { return kAgora; });
        TfrmAtualizacao::Pausa = std::chrono::milliseconds(0);
    }

    void cleanupTestCase()
    {
        TfrmAtualizacao::Pausa = std::chrono::milliseconds(1000);
        os::Clock::reset();
        m_trap.reset();
    }

    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_installation = std::make_unique<testsupport::Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_installation->environment());
        m_http = std::make_unique<LoopbackHttp>();
        configurar(m_http->address());
        // The notes hidden unless a test is about them: the update dialog alone is modal.
        GravarOcultarNotas(true);
        // Should a dialog be left waiting by a fault, the test fails instead of hanging.
        m_vigia.setSingleShot(true);
        m_vigia.setInterval(20000);
        connect(&m_vigia, &QTimer::timeout, this, [] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                qWarning("a modal window was left open: %s", w->metaObject()->className());
                w->close();
            }
        });
    }

    void cleanup()
    {
        m_vigia.stop();
        QSslConfiguration::setDefaultConfiguration(m_sslPadrao);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        TfrmAtualizacao::TempoLimite = std::chrono::milliseconds(30000);
        TfrmAtualizacao::PrazoMaximo = m_prazoPadrao;
        TfrmAtualizacao::Pausa = std::chrono::milliseconds(0);
        m_http.reset();
        m_sistema.reset();
        m_installation.reset();
        m_dialogs.reset();
    }

    // The migrations the database lacks are applied in order, each recorded with its
    // reply's description and the time of the run; the next start asks for none again.
    void migracoesPendentesAplicadasUmaVez()
    {
        m_http->setJson(kVerificacao, verificacao(2, QStringLiteral("0.1.0.0"), QString(), QStringLiteral("Nota um\nNota dois")));
        m_http->setJson(migracao(1), script(1, QStringLiteral("Tabela de migrações"),
                                            QStringLiteral("CREATE TABLE SIS_MIGRACOES (ID_MIGRACAO INTEGER NOT NULL,\n"
                                                           "  TX_DESCRICAO VARCHAR(40), DT_MIGRACAO TIMESTAMP);")));
        m_http->setJson(migracao(2), script(QStringLiteral("2"), QStringLiteral("Teste"),
                                            QStringLiteral("/* dois passos */\nCREATE TABLE TESTE_MIG (ID INTEGER);\n"
                                                           "COMMIT;\nUPDATE SIS_EMPRESA SET TX_NOME = 'EMPRESA; MIGRADA';\n")));

        iniciar();
        QCOMPARE(m_http->paths(), (QStringList{kVerificacao, migracao(1), migracao(2)}));
        QCOMPARE(registradas(), (QStringList{QStringLiteral("1 Tabela de migrações"), QStringLiteral("2 Teste")}));
        QCOMPARE(tabelas(QStringLiteral("TESTE_MIG")), 1);
        QCOMPARE(testsupport::scalar(QStringLiteral("SELECT TX_NOME FROM SIS_EMPRESA")).toString(), QStringLiteral("EMPRESA; MIGRADA"));
        QCOMPARE(dtmSistema->NotasVersao, (QStringList{QStringLiteral("Nota um"), QStringLiteral("Nota dois")}));
        for (const LoopbackHttp::Request &r : m_http->requests())
            QCOMPARE(r.headers.value("x-requested-with"), QByteArray("XMLHttpRequest"));
        QVERIFY(m_http->requests().first().query.contains(QStringLiteral("versao=0.1.0.0")));

        iniciar();
        QCOMPARE(m_http->paths(), (QStringList{kVerificacao, migracao(1), migracao(2), kVerificacao}));
        QCOMPARE(registradas().size(), 2);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A database that never had the migrations' table gets it from the first migration,
    // and that migration is recorded in it.
    void tabelaDeMigracoesCriadaPelaPrimeira()
    {
        testsupport::exec(QStringLiteral("DROP TABLE SIS_MIGRACOES"));
        QCOMPARE(tabelas(QStringLiteral("SIS_MIGRACOES")), 0);
        m_http->setJson(kVerificacao, verificacao(2));
        m_http->setJson(migracao(1), script(1, QStringLiteral("Migrações"),
                                            QStringLiteral("CREATE TABLE SIS_MIGRACOES (ID_MIGRACAO INTEGER NOT NULL, "
                                                           "TX_DESCRICAO VARCHAR(40), DT_MIGRACAO TIMESTAMP);\n"
                                                           "CREATE TABLE OUTRA_MIG (ID INTEGER);")));
        m_http->setJson(migracao(2), script(2, QStringLiteral("Uma descrição bem mais longa que quarenta letras"),
                                            QStringLiteral("CREATE TABLE TESTE_MIG (ID INTEGER);")));
        iniciar();
        QCOMPARE(registradas(), (QStringList{QStringLiteral("1 Migrações"), QStringLiteral("2 Uma descrição bem mais longa que quarent")}));
        QCOMPARE(tabelas(QStringLiteral("OUTRA_MIG")), 1);
        QCOMPARE(tabelas(QStringLiteral("TESTE_MIG")), 1);
    }

    void migracaoQueFalha_data()
    {
        QTest::addColumn<LoopbackHttp::Reply>("resposta");
        QTest::addColumn<QString>("status");

        QTest::newRow("reply is no JSON") << LoopbackHttp::Reply{200, "<html>erro</html>", true}
                                          << QStringLiteral("Falha na migração 5: resposta inválida do servidor");
        QTest::newRow("reply for another number")
            << LoopbackHttp::Reply{200, script(6, QStringLiteral("Outra"), QStringLiteral("CREATE TABLE A_MIG (ID INTEGER);")), true}
            << QStringLiteral("Falha na migração 5: resposta inválida do servidor");
        QTest::newRow("reply without script") << LoopbackHttp::Reply{200, R"({"id":5,"descricao":"x"})", true}
                                              << QStringLiteral("Falha na migração 5: resposta inválida do servidor");
        QTest::newRow("server error") << LoopbackHttp::Reply{500, "{}", true}
                                      << QStringLiteral("Falha ao obter a migração 5: ");
    }

    // A migration that cannot be had leaves nothing behind, stops the later ones, says so
    // on the status bar and is tried again on the next start.
    void migracaoQueFalha()
    {
        QFETCH(LoopbackHttp::Reply, resposta);
        QFETCH(QString, status);
        testsupport::exec(QStringLiteral("INSERT INTO SIS_MIGRACOES (ID_MIGRACAO, TX_DESCRICAO, DT_MIGRACAO) VALUES (4, 'Anterior', :D)"),
                          {{QStringLiteral("D"), kAgora}});
        m_http->setJson(kVerificacao, verificacao(6));
        m_http->setReply(migracao(5), resposta);
        m_http->setJson(migracao(6), script(6, QStringLiteral("Seis"), QStringLiteral("CREATE TABLE SEIS_MIG (ID INTEGER);")));

        {
            Atualizacao atualizacao;
            atualizacao->VerificarAtualizacao();
            QVERIFY2(atualizacao.form && atualizacao->isVisible() == false && atualizacao->result() == 0,
                     "the dialog stays for the user to read the failure");
            QVERIFY2(atualizacao->stbStatus->currentMessage().startsWith(status), qPrintable(atualizacao->stbStatus->currentMessage()));
            QVERIFY(atualizacao->FormCloseQuery());
        }
        QCOMPARE(m_http->paths(), (QStringList{kVerificacao, migracao(5)}));
        QCOMPARE(tabelas(QStringLiteral("A_MIG")), 0);
        QCOMPARE(tabelas(QStringLiteral("SEIS_MIG")), 0);
        QCOMPARE(testsupport::scalar(QStringLiteral("SELECT MAX(ID_MIGRACAO) FROM SIS_MIGRACOES")).toInt(), 4);
        QVERIFY(m_dialogs->calls().isEmpty());

        // Mended on the server: the next start applies it and the one after it.
        m_http->setJson(migracao(5), script(5, QStringLiteral("Cinco"), QStringLiteral("CREATE TABLE A_MIG (ID INTEGER);")));
        iniciar();
        QCOMPARE(m_http->paths().mid(2), (QStringList{kVerificacao, migracao(5), migracao(6)}));
        QCOMPARE(registradas().mid(1), (QStringList{QStringLiteral("5 Cinco"), QStringLiteral("6 Seis")}));
        QCOMPARE(tabelas(QStringLiteral("A_MIG")), 1);
    }

    // The failure is kept in the day's log as well.
    void falhaRegistradaNoLog()
    {
        m_http->setJson(kVerificacao, verificacao(1));
        m_http->setReply(migracao(1), {200, "<html>erro</html>", true});
        Atualizacao atualizacao;
        atualizacao->VerificarAtualizacao();
        QVERIFY(hojeNoLog().contains("Falha na migra\xe7\xe3o 1: resposta inv\xe1lida do servidor"));  // Windows-1252
    }

    // Migrations run the way the suite writes them: statement by statement, each of them
    // committed, so that what one adds the next can fill. A statement that fails (a column
    // a database made with the newest schema already has) is logged with its migration, and
    // the rest of the script and the later migrations go on; all are recorded.
    void migracoesComoASuiteEscreve()
    {
        m_http->setJson(kVerificacao, verificacao(3));
        const QString adiciona = QStringLiteral("ALTER TABLE SIS_EMPRESA ADD TX_MIG_NOVA VARCHAR(20)");
        m_http->setJson(migracao(1), script(1, QStringLiteral("Nova coluna"),
                                            adiciona + QStringLiteral(";\nCOMMIT;\nUPDATE SIS_EMPRESA SET TX_MIG_NOVA = 'PREENCHIDA';\n")));
        m_http->setJson(migracao(2), script(2, QStringLiteral("De novo"),
                                            adiciona + QStringLiteral(";\nUPDATE SIS_EMPRESA SET TX_FANTASIA = 'SEGUIU';\n")));
        m_http->setJson(migracao(3), script(3, QStringLiteral("Terceira"), QStringLiteral("CREATE TABLE TRES_MIG (ID INTEGER);")));

        {
            Atualizacao atualizacao;
            atualizacao->VerificarAtualizacao();
            QCOMPARE(atualizacao->stbStatus->currentMessage(), QStringLiteral("Migração 2 aplicada com erros: veja o registro de erros"));
            QCOMPARE(atualizacao->result(), int(QDialog::Accepted));
        }
        QCOMPARE(registradas(), (QStringList{QStringLiteral("1 Nova coluna"), QStringLiteral("2 De novo"), QStringLiteral("3 Terceira")}));
        QCOMPARE(testsupport::scalar(QStringLiteral("SELECT TX_MIG_NOVA FROM SIS_EMPRESA")).toString(), QStringLiteral("PREENCHIDA"));
        QCOMPARE(testsupport::scalar(QStringLiteral("SELECT TX_FANTASIA FROM SIS_EMPRESA")).toString(), QStringLiteral("SEGUIU"));
        QCOMPARE(tabelas(QStringLiteral("TRES_MIG")), 1);
        const QByteArray log = hojeNoLog();
        QVERIFY2(log.contains("Migra\xe7\xe3o 2 - De novo: comando com erro:\r\n" + adiciona.toLatin1() + "\r\n"), log.constData());
        QCOMPARE(log.count("comando com erro"), 1);
        QVERIFY(m_dialogs->calls().isEmpty());
        QVERIFY(!os::programEnding());
    }

    void idNaBarraDeStatus_data()
    {
        QTest::addColumn<int>("anterior");
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("status");
        QTest::newRow("one digit") << 4 << QJsonValue(5) << QStringLiteral("Aplicando migração 5 - Migração");
        QTest::newRow("three digits") << 122 << QJsonValue(123) << QStringLiteral("Aplicando migração 12 - Migração");
        QTest::newRow("as text") << 9 << QJsonValue(QStringLiteral("10")) << QStringLiteral("Aplicando migração 10 - Migração");
    }

    // The migration under way on the status bar: its number's first two characters.
    void idNaBarraDeStatus()
    {
        QFETCH(int, anterior);
        QFETCH(QJsonValue, id);
        QFETCH(QString, status);
        testsupport::exec(QStringLiteral("INSERT INTO SIS_MIGRACOES (ID_MIGRACAO, TX_DESCRICAO, DT_MIGRACAO) VALUES (:N, 'Anterior', :D)"),
                          {{QStringLiteral("N"), anterior}, {QStringLiteral("D"), kAgora}});
        m_http->setJson(kVerificacao, verificacao(anterior + 1));
        m_http->setJson(migracao(anterior + 1), script(id, QStringLiteral("Migração"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")));
        Atualizacao atualizacao;
        atualizacao->VerificarAtualizacao();
        QCOMPARE(atualizacao->result(), int(QDialog::Accepted));
        QCOMPARE(atualizacao->stbStatus->currentMessage(), status);
        QCOMPARE(registradas().last(), QStringLiteral("%1 Migração").arg(anterior + 1));
    }

    // A reply may take its time as long as it keeps coming: only a pause longer than the
    // limit gives up.
    void respostaLentaMasContinua()
    {
        // Each pause an eighth of the limit, so that a busy machine cannot stretch one past it.
        TfrmAtualizacao::TempoLimite = std::chrono::milliseconds(2000);
        LoopbackHttp::Reply lenta{200, verificacao(0, QStringLiteral("0.1.0.0"), QString(), QStringLiteral("Nota lenta"))};
        lenta.pieces = 10;
        lenta.pauseMs = 250;  // 2.5 s in all
        m_http->setReply(kVerificacao, lenta);
        iniciar();
        QCOMPARE(dtmSistema->NotasVersao, QStringList{QStringLiteral("Nota lenta")});
    }

    // An update check that trickles in for ever does not hold the start: past the limit
    // of the whole request the start goes on with no new notes and no migrations.
    void verificacaoSemFim()
    {
        TfrmAtualizacao::TempoLimite = std::chrono::milliseconds(1000);
        TfrmAtualizacao::PrazoMaximo = std::chrono::milliseconds(1000);
        m_http->setReply(kVerificacao, gotejando(verificacao(1, QStringLiteral("0.1.0.0"), QString(), QStringLiteral("nova"))));
        m_http->setJson(migracao(1), script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")));
        dtmSistema->NotasVersao = QStringList{QStringLiteral("notas de antes")};

        iniciar();
        QVERIFY2(m_http->leftEarly(kVerificacao), "the start waited for the whole reply");
        QCOMPARE(m_http->paths(), QStringList{kVerificacao});
        QCOMPARE(dtmSistema->NotasVersao, QStringList{QStringLiteral("notas de antes")});
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 0);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A migration that trickles in for ever fails as one that cannot be had: past the
    // limit the later ones wait for the next start, the earlier stay recorded, and the
    // dialog tells so until the user closes it.
    void migracaoSemFim()
    {
        TfrmAtualizacao::TempoLimite = std::chrono::milliseconds(1000);
        TfrmAtualizacao::PrazoMaximo = std::chrono::milliseconds(1000);
        m_http->setJson(kVerificacao, verificacao(3));
        m_http->setJson(migracao(1), script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")));
        m_http->setReply(migracao(2), gotejando(script(2, QStringLiteral("Dois"), QStringLiteral("CREATE TABLE DOIS_MIG (ID INTEGER);"))));
        m_http->setJson(migracao(3), script(3, QStringLiteral("Tres"), QStringLiteral("CREATE TABLE TRES_MIG (ID INTEGER);")));

        Atualizacao atualizacao;
        atualizacao->VerificarAtualizacao();
        QVERIFY2(m_http->leftEarly(migracao(2)), "the update waited for the whole reply");
        QCOMPARE(atualizacao->stbStatus->currentMessage(),
                 QStringLiteral("Falha ao obter a migração 2: resposta de %1%2 não concluída em 1 s").arg(m_http->address(), migracao(2)));
        QCOMPARE(atualizacao->result(), 0);
        QVERIFY(atualizacao->FormCloseQuery());
        QCOMPARE(m_http->paths(), (QStringList{kVerificacao, migracao(1), migracao(2)}));
        QCOMPARE(registradas(), QStringList{QStringLiteral("1 Um")});
        QCOMPARE(tabelas(QStringLiteral("DOIS_MIG")), 0);
    }

    void fechamentoRecusadoDuranteOTrabalho_data()
    {
        QTest::addColumn<QString>("caminho");  // the request during which the user tries to close
        QTest::addColumn<bool>("esc");         // Escape rather than the close box
        QTest::addColumn<int>("pausa");        // ms of each pause that lets a step be read
        QTest::newRow("check, close box") << kVerificacao << false << 0;
        QTest::newRow("check, Escape") << kVerificacao << true << 0;
        QTest::newRow("second migration") << migracao(2) << false << 0;
        // While the step is being shown, before its script ran.
        QTest::newRow("pause before a script") << migracao(1) << true << 300;
    }

    // Nothing there can be cancelled: closing the dialog while the check or the migrations
    // run is refused, and every migration is applied and recorded; the dialog then closes by
    // itself and the start goes on.
    void fechamentoRecusadoDuranteOTrabalho()
    {
        QFETCH(QString, caminho);
        QFETCH(bool, esc);
        QFETCH(int, pausa);
        TfrmAtualizacao::Pausa = std::chrono::milliseconds(pausa);
        const QByteArray um = script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);"));
        const QByteArray dois = script(2, QStringLiteral("Dois"), QStringLiteral("CREATE TABLE DOIS_MIG (ID INTEGER);"));
        const QByteArray check = verificacao(2, QStringLiteral("0.1.0.0"), QString(), QStringLiteral("nova"));
        // The request the user meets comes slowly, in a few pieces.
        const auto devagar = [](const QByteArray &corpo) {
            LoopbackHttp::Reply reply{200, corpo};
            reply.pieces = 5;
            reply.pauseMs = 100;
            return reply;
        };
        m_http->setReply(kVerificacao, caminho == kVerificacao ? devagar(check) : LoopbackHttp::Reply{200, check});
        m_http->setReply(migracao(1), LoopbackHttp::Reply{200, um});
        m_http->setReply(migracao(2), caminho == migracao(2) ? devagar(dois) : LoopbackHttp::Reply{200, dois});

        // The user tries to close the dialog as soon as the request is on its way.
        bool tentou = false;
        bool ficouAberto = false;
        QTimer usuario;
        connect(&usuario, &QTimer::timeout, this, [&] {
            auto *dialogo = qobject_cast<TfrmAtualizacao *>(QApplication::activeModalWidget());
            if (!dialogo || !m_http->paths().contains(caminho))
                return;
            usuario.stop();
            tentou = true;
            if (esc)
                QTest::keyClick(dialogo->focusWidget() ? dialogo->focusWidget() : dialogo, Qt::Key_Escape);
            else
                dialogo->close();
            ficouAberto = QApplication::activeModalWidget() == dialogo && dialogo->isVisible();
        });
        usuario.start(10);
        iniciar();
        QVERIFY(tentou);
        QVERIFY2(ficouAberto, "the dialog closed while it worked");
        QCOMPARE(m_http->paths(), (QStringList{kVerificacao, migracao(1), migracao(2)}));
        QCOMPARE(registradas(), (QStringList{QStringLiteral("1 Um"), QStringLiteral("2 Dois")}));
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 1);
        QCOMPARE(tabelas(QStringLiteral("DOIS_MIG")), 1);
        QCOMPARE(dtmSistema->NotasVersao, QStringList{QStringLiteral("nova")});
        QVERIFY(m_dialogs->calls().isEmpty());
        QVERIFY(!os::programEnding());
    }

    void respostaGrandeDemais_data()
    {
        QTest::addColumn<LoopbackHttp::Reply>("resposta");
        const QByteArray pequena = script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);"));
        LoopbackHttp::Reply anunciada{200, pequena};
        anunciada.length = 8'000'000'000;
        QTest::newRow("announced") << anunciada;
        // A script padded past the limit with blanks: valid, were it taken.
        const QByteArray enorme = script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")
                                                                     + QString(17 * 1024 * 1024, QLatin1Char(' ')));
        LoopbackHttp::Reply semTamanho{200, enorme};
        semTamanho.length = LoopbackHttp::kNoLength;
        QTest::newRow("unannounced") << semTamanho;
        QTest::newRow("announced honestly") << LoopbackHttp::Reply{200, enorme};
    }

    // A reply larger than any script is refused, whatever it says of its size, without
    // waiting for the rest of it.
    void respostaGrandeDemais()
    {
        QFETCH(LoopbackHttp::Reply, resposta);
        // Waiting for the transfer limit would take twice as long as the bound.
        TfrmAtualizacao::TempoLimite = std::chrono::milliseconds(60000);
        m_http->setJson(kVerificacao, verificacao(1));
        m_http->setReply(migracao(1), resposta);
        Atualizacao atualizacao;
        QElapsedTimer relogio;
        relogio.start();
        atualizacao->VerificarAtualizacao();
        QVERIFY2(relogio.elapsed() < 30000, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(atualizacao->stbStatus->currentMessage(), QStringLiteral("Falha ao obter a migração 1: resposta maior que 16777216 bytes"));
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 0);
    }

    void endpointQueFalha_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<LoopbackHttp::Reply>("resposta");
        QTest::newRow("404") << 0 << LoopbackHttp::Reply{404, "{}", true};
        QTest::newRow("500") << 0 << LoopbackHttp::Reply{500, verificacao(3), true};
        QTest::newRow("garbage") << 0 << LoopbackHttp::Reply{200, "\x01\x02 nada disso", true};
        QTest::newRow("JSON without data") << 0 << LoopbackHttp::Reply{200, R"({"migration":3})", true};
        QTest::newRow("data not an object") << 0 << LoopbackHttp::Reply{200, R"({"data":[3]})", true};
        QTest::newRow("endpoint down") << 1 << LoopbackHttp::Reply{};
        QTest::newRow("no answer") << 0 << LoopbackHttp::Reply{200, {}, false};
    }

    // Whatever goes wrong with the check, the start goes on with no new notes and no
    // migrations (an endpoint that stops answering once the limit has passed).
    void endpointQueFalha()
    {
        QFETCH(int, modo);
        QFETCH(LoopbackHttp::Reply, resposta);
        m_http->setReply(kVerificacao, resposta);
        m_http->setJson(migracao(1), script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")));
        if (modo == 1) {
            // A port nobody listens on.
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost));
            configurar(QStringLiteral("http://127.0.0.1:%1").arg(livre.serverPort()));
        }
        dtmSistema->NotasVersao = QStringList{QStringLiteral("notas de antes")};

        TfrmAtualizacao::TempoLimite = std::chrono::milliseconds(1000);
        QElapsedTimer relogio;
        relogio.start();
        iniciar();
        // Thirty times the transfer limit, a quarter of the whole request's.
        QVERIFY2(relogio.elapsed() < 30000, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(!m_http->paths().contains(migracao(1)));
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 0);
        QCOMPARE(dtmSistema->NotasVersao, QStringList{QStringLiteral("notas de antes")});
        QVERIFY(m_dialogs->calls().isEmpty());
        QVERIFY(!os::programEnding());
    }

    // An https endpoint whose certificate nobody vouches for is not believed: what it
    // sends would run against the database. The same endpoint, trusted, is.
    void certificadoVerificado()
    {
        LoopbackHttp https(true);
        https.setJson(kVerificacao, verificacao(1));
        https.setJson(migracao(1), script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")));
        configurar(https.address());

        iniciar();
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 0);

        QSslConfiguration confia = QSslConfiguration::defaultConfiguration();
        confia.addCaCertificate(LoopbackHttp::certificate());
        QSslConfiguration::setDefaultConfiguration(confia);
        iniciar();
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 1);
        QCOMPARE(https.paths().count(kVerificacao), 1);  // the refused one never got as far as a request
    }

    // Scripts run with every right: an address that anyone on the way could answer for is
    // never asked. Were it asked, the proxy would bring the request to this endpoint.
    void enderecoHttpRecusado()
    {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(QUrl(m_http->address()).port())));
        m_http->setJson(kVerificacao, verificacao(1));
        m_http->setJson(migracao(1), script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")));
        configurar(QStringLiteral("http://atualizacao.plimo.example"));

        iniciar();
        QVERIFY(m_http->requests().isEmpty());
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 0);
        QVERIFY(hojeNoLog().contains("Endere\xe7o de atualiza\xe7\xe3o recusado (use https): http://atualizacao.plimo.example"));
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    void dtmRemoto_data()
    {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("https") << QStringLiteral("https://atualizacao.plimo.example/") << true;
        QTest::newRow("http to this computer") << QStringLiteral("http://127.0.0.1:8080") << true;
        QTest::newRow("http to this computer, IPv6") << QStringLiteral("http://[::1]:8080") << true;
        QTest::newRow("http") << QStringLiteral("http://atualizacao.plimo.example") << false;
        QTest::newRow("http, a name that looks local") << QStringLiteral("http://127.0.0.1.plimo.example") << false;
        QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1") << false;
        QTest::newRow("no scheme") << QStringLiteral("atualizacao.plimo.example") << false;
        QTest::newRow("none") << QString() << false;
    }

    // The web client of the suite's endpoint: the configured address when it may be
    // trusted, and the headers every request of the suite carries.
    void dtmRemoto()
    {
        QFETCH(QString, endereco);
        QFETCH(bool, aceito);
        configurar(endereco);
        const TdtmRemoto remoto(m_installation->folder.path(), nullptr);
        QCOMPARE(remoto.EnderecoApi, aceito ? endereco : QString());
        QCOMPARE(remoto.Cabecalhos, (QList<QPair<QByteArray, QByteArray>>{{"X-Requested-With", "XMLHttpRequest"},
                                                                            {"AuthToken", "7c3a9e04b1f7d2a58e6c0b93f4a17d2e"}}));
        QVERIFY(remoto.Parametros.isEmpty());
        QVERIFY(remoto.Resposta.isEmpty());
    }

    void versaoOferecida_data()
    {
        QTest::addColumn<QString>("versao");
        QTest::addColumn<bool>("oferecida");
        QTest::newRow("same") << QStringLiteral("0.1.0.0") << false;
        QTest::newRow("same, shorter") << QStringLiteral("0.1") << false;
        QTest::newRow("older") << QStringLiteral("0.0.9.9") << false;
        QTest::newRow("last part") << QStringLiteral("0.1.0.1") << true;
        QTest::newRow("numbers, not text") << QStringLiteral("0.10") << true;
        QTest::newRow("major") << QStringLiteral("1") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("not a version") << QStringLiteral("nova") << false;
    }

    // A newer version is offered with the two versions, and then neither notes nor
    // migrations are taken; "Não" goes on without them.
    void versaoOferecida()
    {
        QFETCH(QString, versao);
        QFETCH(bool, oferecida);
        m_http->setJson(kVerificacao, verificacao(1, versao, QStringLiteral("N"), QStringLiteral("nova nota")));
        m_http->setJson(migracao(1), script(1, QStringLiteral("Um"), QStringLiteral("CREATE TABLE UM_MIG (ID INTEGER);")));

        Atualizacao atualizacao;
        atualizacao->show();  // the check runs once the dialog shows
        QTRY_VERIFY(m_http->paths().size() >= 1);
        if (!oferecida) {
            QTRY_VERIFY(!atualizacao.form || !atualizacao->isVisible());
            QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 1);
            return;
        }
        QTRY_VERIFY(atualizacao->btnAtualizar->isVisible());
        QVERIFY(atualizacao->btnNaoAtualizar->isVisible());
        QVERIFY(atualizacao->lblAtualizar->isVisible());
        QVERIFY(!atualizacao->txtMensagem->isVisible());
        QCOMPARE(atualizacao->lblAtualizar->text(), QStringLiteral("Versão em execução atualmente: 0.1.0.0\n"
                                                                   "Versão disponível para atualização: %1\n\n"
                                                                   "Deseja atualizar a versão?\n")
                                                        .arg(versao));
        QVERIFY(dtmSistema->NotasVersao.isEmpty());
        atualizacao->btnNaoAtualizar->click();
        QVERIFY(!atualizacao->isVisible());
        QCOMPARE(atualizacao->result(), int(QDialogButtonBox::Ignore));
        QCOMPARE(m_http->paths(), QStringList{kVerificacao});
        QCOMPARE(tabelas(QStringLiteral("UM_MIG")), 0);
    }

    void atualizacaoAplicada_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::newRow("without asking") << QStringLiteral("A");
        QTest::newRow("accepted") << QStringLiteral("");
    }

    // Accepting (or mode "A") starts the updater with the program's file name, makes the
    // next version's notes show, and ends the process.
    void atualizacaoAplicada()
    {
        QFETCH(QString, modo);
        QTemporaryDir ferramentas;
        const QString registro = ferramentas.filePath(QStringLiteral("argumentos"));
        QFile atualizador(ferramentas.filePath(QStringLiteral("atualizador")));
        QVERIFY(atualizador.open(QIODevice::WriteOnly));
        atualizador.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + QFile::encodeName(registro) + ".tmp'\nmv '"
                          + QFile::encodeName(registro) + ".tmp' '" + QFile::encodeName(registro) + "'\n");
        atualizador.close();
        atualizador.setPermissions(atualizador.permissions() | QFile::ExeOwner);
        testsupport::EnvironmentVariable path("PATH", QFile::encodeName(ferramentas.path()) + ':' + qgetenv("PATH"));
        m_http->setJson(kVerificacao, verificacao(0, QStringLiteral("0.2.0.0"), modo));

        Atualizacao atualizacao;
        bool terminou = false;
        try {
            atualizacao->VerificarAtualizacao();
            QVERIFY(modo.isEmpty());
            QVERIFY(atualizacao->btnAtualizar->isVisibleTo(atualizacao.form));
            atualizacao->btnAtualizarClick();
        } catch (const os::ProcessEnded &) {
            terminou = true;
        }
        QVERIFY(terminou);
        QVERIFY(!LerOcultarNotas());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(registro), 60000);  // a program started: load may slow it, never stop it
        QFile lido(registro);
        QVERIFY(lido.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(lido.readAll()),
                 QStringLiteral("1|%1|").arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // Without the updater the user is told so and the start goes on in this version.
    void atualizadorAusente()
    {
        testsupport::EnvironmentVariable path("PATH", "/nonexistent");
        m_http->setJson(kVerificacao, verificacao(1, QStringLiteral("0.2.0.0"), QStringLiteral("A")));
        Atualizacao atualizacao;
        atualizacao->VerificarAtualizacao();
        QCOMPARE(m_dialogs->calls().size(), 1);
        QVERIFY(m_dialogs->calls().first().text.startsWith(QStringLiteral("Não foi possível iniciar o programa de atualização \"atualizador\".")));
        QCOMPARE(m_dialogs->calls().first().kind, ui::Dialogs::Error);
        QCOMPARE(atualizacao->result(), int(QDialogButtonBox::Ignore));
        QVERIFY(!os::programEnding());
        QCOMPARE(m_http->paths(), QStringList{kVerificacao});
    }

    void notas_data()
    {
        QTest::addColumn<QString>("notas");
        QTest::addColumn<QStringList>("linhas");
        QTest::newRow("none") << QString() << QStringList{QStringLiteral("* Notas não informada para esta versão")};
        QTest::newRow("two lines") << QStringLiteral("A\r\nB\n") << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("empty line inside") << QStringLiteral("A\n\nB") << QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")};
    }

    // The notes the check brought, under the program's name and version.
    void notas()
    {
        QFETCH(QString, notas);
        QFETCH(QStringList, linhas);
        m_http->setJson(kVerificacao, verificacao(0, QStringLiteral("0.1.0.0"), QString(), notas));
        {
            Atualizacao atualizacao;
            atualizacao->VerificarAtualizacao();
            QCOMPARE(atualizacao->result(), int(QDialog::Accepted));
        }
        QPointer<TfrmNotas> form = TmstMaster::Criar<TfrmNotas>();
        QCOMPARE(form->windowTitle(), QStringLiteral("Notas da Versão"));
        QCOMPARE(form->memNotas->toPlainText().split(QLatin1Char('\n')),
                 QStringList({QStringLiteral("Quelvora Plimo"), QString(), QStringLiteral("Versão 0.1.0.0"), QString()}) + linhas);
        QVERIFY(form->memNotas->isReadOnly());
        delete form;
    }

    // "Não mostrar novamente" hides the notes from the next start on; unticked they show.
    void ocultarNotas()
    {
        configurar(QString());  // nothing to check: the notes alone
        GravarOcultarNotas(false);
        {
            testsupport::ModalScript modals;
            modals.expect<TfrmNotas>([](TfrmNotas &n) { n.btnFechar->click(); });
            frame::IniciarSistema();
        }
        QVERIFY(!LerOcultarNotas());
        {
            testsupport::ModalScript modals;
            modals.expect<TfrmNotas>([](TfrmNotas &n) {
                n.chkOcultarNotas->setChecked(true);
                n.btnFechar->click();
            });
            frame::IniciarSistema();
        }
        QVERIFY(LerOcultarNotas());
        {
            testsupport::ModalScript modals;  // no window at all
            frame::IniciarSistema();
        }
    }

    // "Fechar" is the default button: Enter closes the notes as Escape does, wherever the
    // focus is, and the choice is kept.
    void notasFechamComEnter_data()
    {
        QTest::addColumn<QString>("foco");
        QTest::newRow("on the box") << QStringLiteral("chkOcultarNotas");
        QTest::newRow("on the notes") << QStringLiteral("memNotas");
    }

    void notasFechamComEnter()
    {
        QFETCH(QString, foco);
        configurar(QString());
        GravarOcultarNotas(false);
        {
            testsupport::ModalScript modals;
            modals.expect<TfrmNotas>([foco](TfrmNotas &n) {
                QVERIFY(n.btnFechar->isDefault());
                n.chkOcultarNotas->setChecked(true);
                QWidget *w = n.findChild<QWidget *>(foco);
                w->setFocus();
                QTest::keyClick(w, Qt::Key_Return);
            });
            frame::IniciarSistema();
            QCOMPARE(modals.pending(), 0);
        }
        QVERIFY(LerOcultarNotas());
    }

    // The start-up sequence of the main window begins with it: the notes come before the
    // login.
    void antesDoLogin()
    {
        configurar(QString());
        GravarOcultarNotas(false);
        dtmSistema->iniciarSistema = frame::IniciarSistema;
        TfrmPlimo form;
        testsupport::ModalScript modals;
        modals.expect<TfrmNotas>([](TfrmNotas &n) { n.btnFechar->click(); });
        testsupport::logInWhenAsked(modals, QStringLiteral("bredux"), QStringLiteral("bredux"));
        QSignalSpy fired(form.tmrLogin, &QTimer::timeout);
        form.show();
        QVERIFY(fired.wait());
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(form.StatusBarPanels[0]->text(), QStringLiteral("Usuário: BREDUX"));
    }

private:
    void configurar(const QString &endereco)
    {
        os::IniFile(m_installation->ini()).writeString(QStringLiteral("Remoto"), QStringLiteral("Api"), endereco);
    }

    QByteArray hojeNoLog() const
    {
        QFile log(QDir(m_installation->folder.path()).filePath(QStringLiteral("log/log_20260309.txt")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    // One start: the update dialog shown modally by the start-up's own routine.
    void iniciar()
    {
        m_vigia.start();
        frame::IniciarSistema();
        m_vigia.stop();
        QVERIFY(!QApplication::activeModalWidget());
    }

    std::unique_ptr<os::ProcessEndTrap> m_trap;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<testsupport::Installation> m_installation;
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<LoopbackHttp> m_http;
    QTimer m_vigia;
    QSslConfiguration m_sslPadrao = QSslConfiguration::defaultConfiguration();
    const std::chrono::milliseconds m_prazoPadrao = TfrmAtualizacao::PrazoMaximo;
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestAtualizacao>(argc, argv);
}

#include "tst_atualizacao.moc"
