// The client-relations data module: declarations against the database, the history's day
// and time, masters saved before their first detail, counters and the region lookups.
#include "data/DataModule.h"
#include "data/udtmSistema.h"
#include "data/udtmYorvesta.h"
#include "os/Clock.h"
#include "support/Declarations.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QtTest>
#include <memory>

using data::DataModule;
using testsupport::Installation;
using testsupport::ScriptedDialogs;

namespace {

// Fixed instant the clock returns in every test, so defaulted dates and times compare exactly:
// DT_HISTORICO becomes this day at midnight, and HR_HISTORICO keeps only hour and minute, so
// 09:05:42 reads "09:05".
const QDateTime agora(QDate(2024, 6, 3), QTime(9, 5, 42), Qt::UTC);

// The finance module's client and supplier lists, masters of their histories.
class Financeiro : public DataModule {
public:
    // Registers under "dtmBresmoltra" on the system connection, the module name that the client
    // and supplier histories wait for when they link.
    explicit Financeiro(db::Connection *connection) : DataModule(QStringLiteral("dtmBresmoltra"), connection)
    {
        // Each list's afterInsert is what idFrom builds from its key column and table, so a new
        // client or supplier row already has its key when a history reads it.
        declare({.name = QStringLiteral("tblClientes"), .sql = QStringLiteral("SELECT * FROM BRM_CLIENTES")})->afterInsert =
            idFrom(QStringLiteral("ID_CLIENTE"), QStringLiteral("BRM_CLIENTES"));
        declare({.name = QStringLiteral("tblFornecedores"), .sql = QStringLiteral("SELECT * FROM BRM_FORNECEDORES")})->afterInsert =
            idFrom(QStringLiteral("ID_FORNECEDOR"), QStringLiteral("BRM_FORNECEDORES"));
    }
};

// Turns a UTF-8 literal into a QString for the SQL run below.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

class TestYorvesta : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<TdtmYorvesta> m_ywq;
    std::unique_ptr<Financeiro> m_brm;

    // Builds the client-relations module before the finance one, then links them so the histories
    // whose master lives in dtmBresmoltra find it. Needs init() to have made m_sistema, whose
    // IBODatabase the finance module uses.
    void start()
    {
        m_ywq = std::make_unique<TdtmYorvesta>();
        m_brm = std::make_unique<Financeiro>(m_sistema->IBODatabase);
        DataModule::linkModules();
    }
    // Reads the first column of a query's single row as an integer, for both COUNT(*) and reading
    // one stored value.
    int count(const QString &sql) const { return m_inst->scalar(sql).toInt(); }

private slots:
    // Runs before each test: freezes the clock, then builds the dialogs, a fresh installation and
    // the system module. IdUsuario 7 is the value that the ID_USUARIO checks below expect.
    void init()
    {
        os::Clock::setNow([] { return agora; });
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
        m_sistema->IdUsuario = 7;
    }
    // Tears down in reverse order of construction, so no module outlives the system module or
    // installation it uses, then restores the real clock.
    void cleanup()
    {
        m_brm.reset();
        m_ywq.reset();
        m_sistema.reset();
        m_inst.reset();
        m_dialogs.reset();
        os::Clock::reset();
    }

    void declarationsAgreeWithTheDatabase()
    {
        // Built alone, without start(), so the links can be counted before the finance module
        // exists.
        m_ywq = std::make_unique<TdtmYorvesta>();
        QCOMPARE(testsupport::declarationProblems(*m_ywq), QStringList());
        QCOMPARE(m_ywq->declarations().size(), 21);
        // Made before the finance module: its two histories wait for it.
        DataModule::linkModules();
        // Exactly two of this module's links stay pending while dtmBresmoltra is missing; making
        // the finance module and linking again clears them all.
        QCOMPARE(DataModule::pendingLinks().filter(QStringLiteral("dtmYorvesta.")).size(), 2);
        m_brm = std::make_unique<Financeiro>(m_sistema->IBODatabase);
        DataModule::linkModules();
        QCOMPARE(DataModule::pendingLinks(), QStringList());
        // Linking leaves DataSource1 with no dataset attached.
        QVERIFY(!m_ywq->DataSource1->dataSet());
    }

    void everyDatasetOpens_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::newRow("empty database") << false;
        QTest::newRow("a few rows") << true;
    }
    // Every declared dataset must open on an empty database. With rows present, each dataset
    // without a master must also return some; detail datasets are exempt because their master's
    // current row decides what they hold.
    void everyDatasetOpens()
    {
        QFETCH(bool, filled);
        // One row per lookup table, all keyed 1 and pointing at each other by key 1, so every join
        // column resolves. Function 5 is both the configured attendant function and Ana's, which
        // is what places her in tblAtendentes.
        if (filled) {
            m_inst->exec(s("INSERT INTO YWQ_REGIOES (ID_REGIAO, TX_NOME) VALUES (1, 'Sul')"));
            m_inst->exec(s("INSERT INTO YWQ_PAISES (ID_PAIS, TX_NOME, ID_REGIAO) VALUES (1, 'Brasil', 1)"));
            m_inst->exec(s("INSERT INTO YWQ_ESTADOS (ID_ESTADO, TX_NOME, ID_PAIS, ID_REGIAO) VALUES (1, 'RS', 1, 1)"));
            m_inst->exec(s("INSERT INTO YWQ_CIDADES (ID_CIDADE, TX_NOME, ID_ESTADO, ID_REGIAO) VALUES (1, 'Canoas', 1, 1)"));
            m_inst->exec(s("INSERT INTO YWQ_BAIRROS (ID_BAIRRO, TX_NOME, ID_CIDADE, ID_REGIAO) VALUES (1, 'Centro', 1, 1)"));
            // Each entry is the opening of an INSERT, a table and its key column; arg completes it
            // with TX_DESCRICAO 'Um' for key 1.
            for (const char *t : {"YWQ_ORIGENS (ID_ORIGEM", "YWQ_SEGMENTOS (ID_SEGMENTO", "YWQ_ATIVIDADES (ID_ATIVIDADE",
                                  "YWQ_ACOES (ID_ACAO", "YWQ_SITUACOES (ID_SITUACAO", "YWQ_PERFISCLIENTES (ID_PERFIL",
                                  "YWQ_PERFISFORNECEDORES (ID_PERFIL", "YWQ_PERFISPOTENCIAIS (ID_PERFIL"})
                m_inst->exec(QStringLiteral("INSERT INTO %1, TX_DESCRICAO) VALUES (1, 'Um')").arg(QString::fromLatin1(t)));
            m_inst->exec(s("INSERT INTO YWQ_CONFIGURACAO (ID_CONFIGURACAO, ID_FUNCAO_ATENDENTE) VALUES (1, 5)"));
            m_inst->exec(s("INSERT INTO JQW_FUNCIONARIOS (ID_FUNCIONARIO, TX_NOME, ID_FUNCAO) VALUES (1, 'Ana', 5)"));
            m_inst->exec(s("INSERT INTO YWQ_POTENCIAIS (ID_POTENCIAL, TX_NOME, ID_SEGMENTO) VALUES (1, 'Acme', 1)"));
            m_inst->exec(s("INSERT INTO YWQ_POTENCIAIS_CONTATOS (ID_CONTATO, ID_POTENCIAL, TX_NOME) VALUES (1, 1, 'Rui')"));
            m_inst->exec(s("INSERT INTO YWQ_POTENCIAIS_HISTORICO (ID_HISTORICO, ID_POTENCIAL, ID_ACAO, ID_FUNCIONARIO, ID_SITUACAO) "
                           "VALUES (1, 1, 1, 1, 1)"));
        }
        // Called after the inserts so the datasets open over the filled tables.
        start();
        for (const data::Declaration &d : m_ywq->declarations()) {
            ds::Query *q = m_ywq->dataset(d.name);
            q->open();
            QVERIFY2(q->active(), qPrintable(d.name));
            if (filled && d.master.isEmpty())
                QVERIFY2(q->recordCount() > 0, qPrintable(d.name));
        }
        if (!filled)
            return;
        // Ana is the single attendant because her function 5 matches the configured attendant
        // function.
        QCOMPARE(m_ywq->tblAtendentes->recordCount(), 1);
        QCOMPARE(m_ywq->tblPotenciaisContatos->recordCount(), 1);
        // Lookup texts arrive through joins: segment 1, action 1 and situation 1 all read 'Um',
        // and attendant 1 reads 'Ana'.
        QCOMPARE((*m_ywq->tblPotenciais)[QStringLiteral("TX_SEGMENTO")].asString(), QStringLiteral("Um"));
        QCOMPARE((*m_ywq->tblPotenciaisHistorico)[QStringLiteral("TX_ACAO")].asString(), QStringLiteral("Um"));
        QCOMPARE((*m_ywq->tblPotenciaisHistorico)[QStringLiteral("TX_ATENDENTE")].asString(), QStringLiteral("Ana"));
        QCOMPARE((*m_ywq->tblPotenciaisHistorico)[QStringLiteral("TX_SITUACAO")].asString(), QStringLiteral("Um"));
        // A district shows its region's name as a city does.
        QCOMPARE((*m_ywq->tblCidades)[QStringLiteral("TX_REGIAO")].asString(), QStringLiteral("Sul"));
        QCOMPARE((*m_ywq->tblBairros)[QStringLiteral("TX_REGIAO")].asString(), QStringLiteral("Sul"));
        // IBOQuery1, the second list of districts, shows the region's name the same way.
        QCOMPARE((*m_ywq->IBOQuery1)[QStringLiteral("TX_REGIAO")].asString(), QStringLiteral("Sul"));
    }

    void historyOfAnUnsavedOwner_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("table");
        QTest::newRow("prospect") << "dtmYorvesta" << "tblPotenciais" << "tblPotenciaisHistorico" << "ID_POTENCIAL"
                                  << "YWQ_POTENCIAIS_HISTORICO";
        QTest::newRow("prospect contact") << "dtmYorvesta" << "tblPotenciais" << "tblPotenciaisContatos" << "ID_POTENCIAL"
                                          << "YWQ_POTENCIAIS_CONTATOS";
        QTest::newRow("client") << "dtmBresmoltra" << "tblClientes" << "tblClientesHistorico" << "ID_CLIENTE"
                                << "YWQ_CLIENTES_HISTORICO";
        QTest::newRow("supplier") << "dtmBresmoltra" << "tblFornecedores" << "tblFornecedoresHistorico" << "ID_FORNECEDOR"
                                  << "YWQ_FORNECEDORES_HISTORICO";
    }
    // Appends a detail while its master is still an unsaved insert. The master must be posted and
    // left in Edit with its key, and the detail must take that key; the four rows cover masters in
    // both modules.
    void historyOfAnUnsavedOwner()
    {
        QFETCH(QString, module);
        QFETCH(QString, master);
        QFETCH(QString, detail);
        QFETCH(QString, owner);
        QFETCH(QString, table);
        start();
        ds::Query *mestre = DataModule::module(module)->dataset(master);
        ds::Query *linhas = m_ywq->dataset(detail);
        mestre->open();
        linhas->open();
        mestre->append();
        (*mestre)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Acme"));
        // Read after append and after a name is set, so the key comes from the master's own
        // afterInsert, not from the test.
        const int id = (*mestre)[owner].asInteger();

        // This append makes the master post first; the Edit state and the row found in its update
        // table show that it happened.
        linhas->append();
        QCOMPARE(mestre->state(), ds::DataSetState::Edit);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(mestre->updateTable(), owner).arg(id)), 1);
        QCOMPARE((*linhas)[owner].asInteger(), id);
        // Datasets without HR_HISTORICO skip the date and time checks.
        if (linhas->findField(QStringLiteral("HR_HISTORICO"))) {
            QCOMPARE((*linhas)[QStringLiteral("DT_HISTORICO")].asDateTime(), QDateTime(agora.date(), QTime(0, 0), Qt::UTC));
            QCOMPARE((*linhas)[QStringLiteral("HR_HISTORICO")].asString(), QStringLiteral("09:05"));
        }
        linhas->post();
        // The table holds one row, so each scalar reads it: user 7, the master's key, and one
        // counter row in SIS_CODIGOS filed under the table's name.
        QCOMPARE(count(QStringLiteral("SELECT ID_USUARIO FROM %1").arg(table)), 7);
        QCOMPARE(count(QStringLiteral("SELECT %1 FROM %2").arg(owner, table)), id);
        QCOMPARE(count(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = '%1'").arg(table)), 1);
    }

    // A counter is filed under its own name, not always the table's: YWQ_ACOES counts under
    // 'YWQ_ACAO', and no counter row carries the table's name.
    void countersOfTheirOwn()
    {
        start();
        m_ywq->tblAcoes->open();
        m_ywq->tblAcoes->append();
        (*m_ywq->tblAcoes)[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("Visita"));
        m_ywq->tblAcoes->post();
        QCOMPARE(count(s("SELECT ID_ACAO FROM YWQ_ACOES")), 1);
        QCOMPARE(count(s("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'YWQ_ACAO'")), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM SIS_CODIGOS WHERE TX_TABELA = 'YWQ_ACOES'")), 0);

        // The second list of districts adds its own row, with the districts' counter.
        m_ywq->tblBairros->open();
        m_ywq->IBOQuery1->open();
        // tblBairros is appended first and takes 1, so IBOQuery1, drawing on the districts'
        // counter, gets 2.
        m_ywq->tblBairros->append();
        m_ywq->IBOQuery1->append();
        QCOMPARE((*m_ywq->IBOQuery1)[QStringLiteral("ID_BAIRRO")].asInteger(), 2);
        m_ywq->IBOQuery1->post();
        // Posting IBOQuery1 leaves tblBairros in its own insert; cancelling it means only district
        // 2 is saved, stamped with user 7.
        QCOMPARE(m_ywq->tblBairros->state(), ds::DataSetState::Insert);
        QCOMPARE((*m_ywq->tblBairros)[QStringLiteral("ID_BAIRRO")].asInteger(), 1);
        m_ywq->tblBairros->cancel();
        QCOMPARE(count(s("SELECT ID_USUARIO FROM YWQ_BAIRROS WHERE ID_BAIRRO = 2")), 7);
    }

    void newAttendantAndProspect()
    {
        // The configuration row with attendant function 5 must exist before start(), since a new
        // attendant's ID_FUNCAO comes out as 5.
        m_inst->exec(s("INSERT INTO YWQ_CONFIGURACAO (ID_CONFIGURACAO, ID_FUNCAO_ATENDENTE) VALUES (1, 5)"));
        start();
        // Opened before the append so the configured function has a row to come from.
        m_ywq->tblConfiguracao->open();
        m_ywq->tblAtendentes->open();
        m_ywq->tblAtendentes->append();
        QCOMPARE((*m_ywq->tblAtendentes)[QStringLiteral("ID_FUNCAO")].asInteger(), 5);
        QCOMPARE((*m_ywq->tblAtendentes)[QStringLiteral("TP_SITUACAO")].asString(), QStringLiteral("A"));
        (*m_ywq->tblAtendentes)[QStringLiteral("TX_NOME")].setAsString(QStringLiteral("Bia"));
        m_ywq->tblAtendentes->post();
        QCOMPARE(count(s("SELECT ID_FUNCAO FROM JQW_FUNCIONARIOS WHERE TX_NOME = 'Bia'")), 5);

        m_ywq->tblPotenciais->open();
        m_ywq->tblPotenciais->append();
        // A new prospect defaults to situation 'A' and to the frozen instant, seconds included, as
        // its registration time.
        QCOMPARE((*m_ywq->tblPotenciais)[QStringLiteral("TP_SITUACAO")].asString(), QStringLiteral("A"));
        QCOMPARE((*m_ywq->tblPotenciais)[QStringLiteral("DT_CADASTRO")].asDateTime(), agora);
        // Cancelled so the prospect is never saved.
        m_ywq->tblPotenciais->cancel();
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestYorvesta test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_yorvesta.moc"
