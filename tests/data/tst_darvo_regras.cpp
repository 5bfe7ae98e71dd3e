// The inventory module's record rules on a real database: what the module seeds and mends
// when it is made, the document numbers, masters saved with their first detail, the
// defaults and stamps of new rows, and the refusals that keep data whole.
#include "core/Abort.h"
#include "db/EmbeddedEngine.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "os/Clock.h"
#include "support/Declarations.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"
#include "support/Workers.h"

#include <QApplication>
#include <QtTest>
#include <memory>

using testsupport::Installation;
using testsupport::ScriptedDialogs;

namespace {

const QDateTime kAgora(QDate(2024, 3, 15), QTime(10, 30, 0));

// The role of this binary run again as another program starting on the same database.
const char kSemeador[] = "seeder";

// That other program: it connects as the program does, and once told to go, makes the
// inventory module, which seeds an empty database. Its only argument is the program folder.
int semeador(const QString &pasta, int argc, char **argv)
{
    testsupport::WorkerDialogs dialogs;
    db::prepareEmbeddedEngine();
    TdtmSistema sistema(TdtmSistema::Environment{pasta, {}, pasta + QStringLiteral("/impressora.ini")});
    if (!testsupport::waitForGo(argc, argv))
        return 5;
    TdtmDarvo darvo;
    data::DataModule::linkModules();
    return 0;
}

} // namespace

class TestDarvoRegras : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<TdtmDarvo> m_darvo;
    QDateTime m_agora = kAgora;

    void exec(const char *sql) { m_inst->exec(QString::fromUtf8(sql)); }
    QVariant scalar(const char *sql) { return m_inst->scalar(QString::fromUtf8(sql)); }

    // The module made as at start-up: its creation handler runs.
    void start()
    {
        m_darvo.reset();
        m_darvo = std::make_unique<TdtmDarvo>();
        data::DataModule::linkModules();
    }

    // Dates are calendar values: compared by their day and time of day, whatever the zone.
    static QString calendar(const QDateTime &d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

    static ds::Field &f(ds::Dataset *d, const char *name) { return *d->fieldByName(QString::fromUtf8(name)); }

private slots:
    void init()
    {
        m_agora = kAgora;
        os::Clock::setNow([this] { return m_agora; });
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
    }
    void cleanup()
    {
        m_darvo.reset();
        m_sistema.reset();
        m_inst.reset();
        if (m_dialogs)
            QCOMPARE(m_dialogs->pending(), 0);
        m_dialogs.reset();
        os::Clock::reset();
    }

    void declarationsAgreeWithTheDatabase()
    {
        start();
        QCOMPARE(testsupport::declarationProblems(*m_darvo), QStringList());
    }

    // An empty database gets the first series and the five types, and the products take
    // the type of their older kind letter; a second start changes nothing.
    void seedingOnAnEmptyDatabaseOnce()
    {
        const char *produtos[] = {"1, 'R'", "2, NULL", "3, 'F'", "4, 'M'", "5, 'C'", "6, 'S'", "7, 'X'"};
        for (const char *p : produtos)
            m_inst->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TP_PRODUTO) VALUES (%1)").arg(QLatin1String(p)));
        start();

        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SERIES").toInt(), 1);
        QCOMPARE(scalar("SELECT ID_SERIE || '|' || CD_SERIE || '|' || TP_SITUACAO || '|' || ID_USUARIO FROM DWQ_SERIES").toString(),
                 QStringLiteral("1|A-1|A|0"));
        QCOMPARE(scalar("SELECT LIST(ID_TIPO || ':' || TX_DESCRICAO || ':' || TP_SITUACAO || ':' || ID_USUARIO, ',') FROM "
                        "(SELECT * FROM DWQ_TIPOS ORDER BY ID_TIPO)")
                     .toString(),
                 QString::fromUtf8("1:Revenda:A:0,2:Fabricado:A:0,3:Matéria-Prima:A:0,4:Componente:A:0,5:Consumo:A:0"));
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || '=' || COALESCE(ID_TIPO, 'null'), ',') FROM "
                        "(SELECT * FROM DWQ_PRODUTOS ORDER BY ID_PRODUTO)")
                     .toString(),
                 QStringLiteral("1=1,2=1,3=2,4=3,5=4,6=5,7=null"));
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_SERIES'").toInt(), 1);
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_TIPOS'").toInt(), 5);
        QVERIFY(!m_darvo->tblSeries->active());
        QVERIFY(!m_darvo->tblTipos->active());

        exec("UPDATE DWQ_PRODUTOS SET ID_TIPO = 3 WHERE ID_PRODUTO = 1");
        start();
        QCOMPARE(scalar("SELECT ID_TIPO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1").toInt(), 3);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SERIES").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_TIPOS").toInt(), 5);
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_TIPOS'").toInt(), 5);
    }

    // Two programs start at the same moment on an empty database: one seeds, the other
    // waits for it and finds its rows; neither shows a box. Over several rounds, so that
    // both find the database empty in most of them.
    void twoProgramsSeedingAtTheSameMoment()
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TP_PRODUTO) VALUES (1, 'R')");
        constexpr int rounds = 5;
        for (int round = 1; round <= rounds; ++round) {
            if (round > 1) {  // empty again
                exec("UPDATE DWQ_PRODUTOS SET ID_TIPO = NULL");
                exec("DELETE FROM DWQ_SERIES");
                exec("DELETE FROM DWQ_TIPOS");
                exec("DELETE FROM SIS_CODIGOS WHERE TX_TABELA IN ('DWQ_SERIES', 'DWQ_TIPOS')");
            }
            testsupport::Workers programs;
            for (int i = 0; i < 2; ++i)
                programs.start({QString::fromLatin1(kSemeador), m_inst->folder.path()});
            const QString ready = programs.waitUntilReady();
            QVERIFY2(ready.isEmpty(), qPrintable(ready));
            programs.go();
            const QString done = programs.waitUntilDone();
            QVERIFY2(done.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + done));

            const QString where = QStringLiteral("round %1").arg(round);
            QVERIFY2(scalar("SELECT COUNT(*) FROM DWQ_SERIES").toInt() == 1,
                     qPrintable(where + QStringLiteral(": series ") + scalar("SELECT LIST(ID_SERIE) FROM DWQ_SERIES").toString()));
            QVERIFY2(scalar("SELECT COUNT(*) FROM DWQ_TIPOS").toInt() == 5,
                     qPrintable(where + QStringLiteral(": types ") + scalar("SELECT LIST(ID_TIPO) FROM DWQ_TIPOS").toString()));
            QCOMPARE(scalar("SELECT LIST(TX_DESCRICAO, ',') FROM (SELECT * FROM DWQ_TIPOS ORDER BY ID_TIPO)").toString(),
                     QString::fromUtf8("Revenda,Fabricado,Matéria-Prima,Componente,Consumo"));
            QCOMPARE(scalar("SELECT T.TX_DESCRICAO FROM DWQ_PRODUTOS P JOIN DWQ_TIPOS T ON T.ID_TIPO = P.ID_TIPO").toString(),
                     QStringLiteral("Revenda"));
        }
    }

    // Older databases are mended at every start; the renamed counter goes on from where
    // it was.
    void fixUpsAtEveryStart()
    {
        exec("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO) VALUES (1)");
        exec("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('DWQ_ORCAMENTO', 12)");
        exec("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('DWQ_ESTOQUE', 4)");
        exec("INSERT INTO DWQ_VENDAS (ID_VENDA) VALUES (1)");
        exec("INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA) VALUES (1)");
        start();

        QCOMPARE(scalar("SELECT TP_APLICACAO FROM DWQ_CONFIGURACAO").toString(), QStringLiteral("C"));
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_ORCAMENTOS'").toInt(), 12);
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_ESTOQUES'").toInt(), 4);
        QCOMPARE(scalar("SELECT COUNT(*) FROM SIS_CODIGOS WHERE TX_TABELA IN ('DWQ_ORCAMENTO', 'DWQ_ESTOQUE')").toInt(), 0);
        QCOMPARE(scalar("SELECT ID_SERIE FROM DWQ_VENDAS").toInt(), 1);
        QCOMPARE(scalar("SELECT TP_VENDA_INICIO FROM DWQ_PONTOSVENDA").toString(), QStringLiteral("B"));

        ds::Query *estoques = m_darvo->tblEstoques;
        estoques->open();
        estoques->append();
        f(estoques, "TX_DESCRICAO").setAsString(QStringLiteral("Loja"));
        estoques->post();
        QCOMPARE(scalar("SELECT ID_ESTOQUE FROM DWQ_ESTOQUES").toInt(), 5);
        QVERIFY(scalar("SELECT TP_SITUACAO FROM DWQ_ESTOQUES").isNull());

        // Nothing left to mend: a second start changes nothing and shows nothing.
        start();
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_ESTOQUES'").toInt(), 5);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_SERIES").toInt(), 1);
    }

    // A new entry with its first line: the header is numbered and saved before the line
    // takes its key.
    void newEntryWithItsFirstLine()
    {
        exec("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, ID_ESTOQUE_VENDA) VALUES (1, 2)");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Loja')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, VL_VENDA_A) VALUES (1, 'Bucha', 3)");
        start();
        m_sistema->IdUsuario = 5;
        m_darvo->tblConfiguracao->open();
        ds::Query *entradas = m_darvo->tblEntradas, *itens = m_darvo->tblEntradasProdutos;
        entradas->open();
        itens->open();

        entradas->append();
        QCOMPARE(f(entradas, "ID_ESTOQUE").asInteger(), 2);
        QCOMPARE(calendar(f(entradas, "DT_ENTRADA").asDateTime()), QStringLiteral("2024-03-15 00:00:00"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt(), 0);

        itens->append();
        QCOMPARE(entradas->state(), ds::DataSetState::Edit);
        QCOMPARE(scalar("SELECT CD_ENTRADA FROM DWQ_ENTRADAS").toString(), QStringLiteral("00001"));
        QCOMPARE(m_darvo->UltimaNumeracao(), QStringLiteral("00001"));
        f(itens, "ID_PRODUTO").setAsInteger(1);
        f(itens, "NR_QUANTIDADE").setAsFloat(1);
        itens->post();
        f(entradas, "NR_ITENS").setAsInteger(1);
        entradas->post();

        QCOMPARE(scalar("SELECT CD_ENTRADA || '|' || DT_ENTRADA || '|' || ID_ESTOQUE || '|' || TP_TABELA || '|' || "
                        "TP_SITUACAO || '|' || NR_ITENS || '|' || ID_USUARIO FROM DWQ_ENTRADAS")
                     .toString(),
                 QStringLiteral("00001|15-MAR-2024|2|A|A|1|5"));
        QCOMPARE(scalar("SELECT CD_NUMERACAO || TP_AUTOMATICO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_ENTRADAS'").toString(),
                 QStringLiteral("00001S"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS p JOIN DWQ_ENTRADAS e ON e.ID_ENTRADA = p.ID_ENTRADA "
                        "WHERE p.ID_ITEM = (SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_ENTRADAS_PRODUTOS')")
                     .toInt(),
                 1);
    }

    // Giving up the header after its first line was saved leaves both in the database.
    void headerStaysWithItsFirstLine()
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO) VALUES (1, 'Bucha')");
        start();
        ds::Query *entradas = m_darvo->tblEntradas, *itens = m_darvo->tblEntradasProdutos;
        entradas->open();
        itens->open();
        entradas->append();
        itens->append();
        f(itens, "ID_PRODUTO").setAsInteger(1);
        itens->post();
        f(entradas, "NR_ITENS").setAsInteger(1);
        entradas->post();
        entradas->edit();
        f(entradas, "NR_ITENS").setAsInteger(9);
        entradas->cancel();
        QCOMPARE(scalar("SELECT CD_ENTRADA || '|' || NR_ITENS FROM DWQ_ENTRADAS").toString(), QStringLiteral("00001|1"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 1);
    }

    void numberingModes_data()
    {
        QTest::addColumn<QString>("numeracao");  // SIS_NUMERACAO row for the exits: "number|mode"; empty: none
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("depois");  // the counter afterwards
        QTest::newRow("manual keeps the typed number") << "00007|N" << "ABC12" << "ABC12" << "00007";
        QTest::newRow("automatic replaces the typed number") << "00041|S" << "999" << "00042" << "00042";
        QTest::newRow("no counter yet starts at one") << "" << "" << "00001" << "00001";
        // The last number handed back (a document given up) is issued again.
        QTest::newRow("a number handed back is issued again") << "00041|S" << "" << "00042" << "00042";
    }

    // The number is taken on the first post only: a later post keeps it and takes none.
    void numberingModes()
    {
        QFETCH(QString, numeracao);
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        QFETCH(QString, depois);
        if (!numeracao.isEmpty())
            m_inst->exec(QStringLiteral("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES "
                                        "('DWQ_SAIDAS', :N, :M)"),
                         {{QStringLiteral("N"), numeracao.section(QLatin1Char('|'), 0, 0)},
                          {QStringLiteral("M"), numeracao.section(QLatin1Char('|'), 1, 1)}});
        start();
        if (QByteArray(QTest::currentDataTag()).startsWith("a number handed back")) {
            QCOMPARE(m_sistema->ProximaNumeracao(QStringLiteral("DWQ_SAIDAS")), QStringLiteral("00042"));
            QVERIFY(m_sistema->DevolverNumeracao(QStringLiteral("DWQ_SAIDAS"), QStringLiteral("00042")));
        }
        ds::Query *saidas = m_darvo->tblSaidas;
        saidas->open();
        saidas->append();
        f(saidas, "CD_SAIDA").setAsString(digitado);
        saidas->post();
        QCOMPARE(scalar("SELECT CD_SAIDA FROM DWQ_SAIDAS").toString(), gravado);

        saidas->edit();
        f(saidas, "NR_ITENS").setAsInteger(2);
        saidas->post();
        QCOMPARE(scalar("SELECT CD_SAIDA FROM DWQ_SAIDAS").toString(), gravado);
        QCOMPARE(scalar("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = 'DWQ_SAIDAS'").toString(), depois);
    }

    // A number that cannot be taken stops the post: no row without its number, and the
    // row is still there to be posted again.
    void aNumberThatFailsStopsThePost()
    {
        exec("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES ('DWQ_ENTRADAS', 'ABC', 'S')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO) VALUES (1, 'Bucha')");
        start();
        ds::Query *entradas = m_darvo->tblEntradas, *itens = m_darvo->tblEntradasProdutos;
        entradas->open();
        itens->open();
        entradas->append();
        QVERIFY_THROWS_EXCEPTION(std::exception, entradas->post());
        QCOMPARE(entradas->state(), ds::DataSetState::Insert);
        // Nor does a first line save the header without its number.
        QVERIFY_THROWS_EXCEPTION(std::exception, itens->append());
        QCOMPARE(itens->state(), ds::DataSetState::Browse);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_ENTRADAS_PRODUTOS").toInt(), 0);

        exec("UPDATE SIS_NUMERACAO SET CD_NUMERACAO = '00010' WHERE TX_TABELA = 'DWQ_ENTRADAS'");
        entradas->post();
        QCOMPARE(scalar("SELECT CD_ENTRADA FROM DWQ_ENTRADAS").toString(), QStringLiteral("00011"));
    }

    // A new product: its defaults, the selected type, its number and the user.
    void newProduct()
    {
        exec("INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES ('DWQ_PRODUTOS', '00009', 'S')");
        start();
        m_sistema->IdUsuario = 3;
        ds::Query *tipos = m_darvo->tblTipos, *produtos = m_darvo->tblProdutos;
        tipos->open();
        QVERIFY(tipos->locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Fabricado")));
        produtos->open();
        produtos->append();
        f(produtos, "TX_DESCRICAO").setAsString(QStringLiteral("TESTE"));
        produtos->post();
        QCOMPARE(scalar("SELECT CD_PRODUTO || '|' || TP_SITUACAO || '|' || TP_VENDAS || '|' || TP_COMPRAS || '|' || "
                        "TP_ESTOQUE || '|' || TP_CALCULO || '|' || TP_ICMS_VENDA || '|' || CD_SITUACAO_TRIBUTARIA || "
                        "'|' || ID_TIPO || '|' || ID_USUARIO FROM DWQ_PRODUTOS")
                     .toString(),
                 QStringLiteral("00010|A|S|S|N|N|N|000|2|3"));
    }

    // A location row with only an address is dropped on post, without a word.
    void locationRowWithoutALocationIsDropped()
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO) VALUES (1, 'Bucha')");
        start();
        ds::Query *produtos = m_darvo->tblProdutos, *estoques = m_darvo->tblProdutosEstoques;
        produtos->open();
        estoques->open();
        estoques->append();
        f(estoques, "TX_ENDERECAMENTO").setAsString(QStringLiteral("A-01"));
        // The silent abort: the action that posted ends there, with nothing shown.
        QVERIFY_THROWS_EXCEPTION(core::Abort, estoques->post());
        QCOMPARE(estoques->state(), ds::DataSetState::Browse);
        QVERIFY(estoques->isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_PRODUTOS_ESTOQUES").toInt(), 0);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A class and its first group are saved together; the two group lists share one counter.
    void classAndGroupTogether()
    {
        start();
        ds::Query *classes = m_darvo->tblClasses, *grupos = m_darvo->tblClassesGrupos;
        classes->open();
        grupos->open();
        classes->append();
        f(classes, "TX_DESCRICAO").setAsString(QStringLiteral("CL1"));
        grupos->append();
        QCOMPARE(scalar("SELECT TX_DESCRICAO FROM DWQ_CLASSES").toString(), QStringLiteral("CL1"));
        const int classe = scalar("SELECT ID_CLASSE FROM DWQ_CLASSES").toInt();
        QCOMPARE(classe, scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_CLASSES'").toInt());
        f(grupos, "TX_DESCRICAO").setAsString(QStringLiteral("G1"));
        grupos->post();
        classes->post();
        QCOMPARE(scalar("SELECT ID_CLASSE FROM DWQ_GRUPOS WHERE TX_DESCRICAO = 'G1'").toInt(), classe);

        ds::Query *todos = m_darvo->tblGrupos;
        todos->open();
        todos->append();
        f(todos, "TX_DESCRICAO").setAsString(QStringLiteral("G2"));
        todos->post();
        QCOMPARE(scalar("SELECT ID_GRUPO FROM DWQ_GRUPOS WHERE TX_DESCRICAO = 'G2'").toInt(),
                 scalar("SELECT ID_GRUPO FROM DWQ_GRUPOS WHERE TX_DESCRICAO = 'G1'").toInt() + 1);
    }

    // A register takes its status and the stamp, again on every post; text longer than
    // its column is cut, never refused by the database.
    void registerDefaultsAndStamp()
    {
        start();
        m_sistema->IdUsuario = 7;
        ds::Query *fabricantes = m_darvo->tblFabricantes;
        fabricantes->open();
        fabricantes->append();
        f(fabricantes, "TX_NOME").setAsString(QStringLiteral("FAB ") + QString(60, QLatin1Char('x')));
        fabricantes->post();
        QCOMPARE(scalar("SELECT TP_SITUACAO || '|' || ID_USUARIO FROM DWQ_FABRICANTES").toString(), QStringLiteral("A|7"));
        QCOMPARE(calendar(scalar("SELECT DT_ATUALIZACAO FROM DWQ_FABRICANTES").toDateTime()), calendar(kAgora));
        QCOMPARE(scalar("SELECT CHAR_LENGTH(TX_NOME) FROM DWQ_FABRICANTES").toInt(), 40);

        m_agora = kAgora.addSecs(3600);
        m_sistema->IdUsuario = 8;
        fabricantes->edit();
        f(fabricantes, "CD_FABRICANTE").setAsString(QStringLiteral("F1"));
        fabricantes->post();
        QCOMPARE(calendar(scalar("SELECT DT_ATUALIZACAO FROM DWQ_FABRICANTES").toDateTime()), calendar(m_agora));
        QCOMPARE(scalar("SELECT ID_USUARIO FROM DWQ_FABRICANTES").toInt(), 8);
    }

    // A class a product uses cannot be deleted: the database refuses, the user is told,
    // and nothing changes.
    void deletingAClassInUseIsRefused()
    {
        exec("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'Ferragens')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, ID_CLASSE) VALUES (1, 'Bucha', 1)");
        start();
        ds::Query *classes = m_darvo->tblClasses;
        classes->open();
        QVERIFY_THROWS_EXCEPTION(std::exception, classes->remove());
        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_CLASSES").toInt(), 1);
        QCOMPARE(scalar("SELECT ID_CLASSE FROM DWQ_PRODUTOS").toInt(), 1);
        QCOMPARE(classes->recordCount(), 1);
    }

    void statusTexts_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("texto");
        QTest::newRow("order partly invoiced") << "tblPedidos" << "P" << "Faturado Parcial";
        QTest::newRow("order cancelled") << "tblPedidos" << "X" << "Cancelado";
        QTest::newRow("letter not of orders") << "tblPedidos" << "E" << "";
        QTest::newRow("purchase order delivered") << "tblOrdensCompra" << "T" << "Entregue Total";
        QTest::newRow("purchase order cancelled") << "tblOrdensCompra" << "X" << "Cancelada";
        QTest::newRow("price quotation approved") << "tblCotacoes" << "V" << "Aprovada";
        QTest::newRow("quotation refused") << "tblOrcamentos" << "R" << "Reprovado";
        QTest::newRow("consultation waiting") << "tblConsultas" << "A" << "Aguardando";
    }

    void statusTexts()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, letra);
        QFETCH(QString, texto);
        start();
        ds::Query *q = m_darvo->dataset(dataset);
        q->open();
        q->append();
        f(q, "TP_SITUACAO").setAsString(letra);
        q->post();
        q->refresh();
        QCOMPARE(f(q, "TX_SITUACAO").asString(), texto);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (const auto argumentos = testsupport::workerArguments(QString::fromLatin1(kSemeador), argc, argv))
        return semeador(argumentos->value(0), argc, argv);
    TestDarvoRegras test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_darvo_regras.moc"
