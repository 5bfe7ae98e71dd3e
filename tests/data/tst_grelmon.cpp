// The production data module: declarations against the database, the configuration row
// seeded once, a product's bill of materials and process steps, order numbers and costs,
// and the text of returned lines.
#include "core/Money.h"
#include "data/DataModule.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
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

// Fixed moment the clock returns in every test; order emission dates, configuration stamps and
// packaging dates are compared against it, some with their time part and some without.
const QDateTime agora(QDate(2024, 6, 3), QTime(9, 5, 30), Qt::UTC);

// The inventory module's lists this module links to, as that module declares them.
class Inventario : public DataModule {
public:
    // Product list that the bill of materials and the process steps use as their master; its
    // afterInsert gives each appended row a key.
    ds::Query *tblProdutos;
    ds::Query *tblListagemProdutos;
    ds::Query *tblCFOP;
    // Registers under the name "dtmDarvo", the module name the production module's links point at
    // (for example "dtmDarvo.dtsProdutos"), so linkModules can resolve them against this class.
    explicit Inventario(db::Connection *connection) : DataModule(QStringLiteral("dtmDarvo"), connection)
    {
        tblProdutos = declare({.name = QStringLiteral("tblProdutos"), .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS"),
                               .key = QStringLiteral("ID_PRODUTO")});
        // New product rows take their ID_PRODUTO from idFrom on DWQ_PRODUTOS as soon as they are
        // appended, which is why a test can read the key before the product is posted.
        tblProdutos->afterInsert = idFrom(QStringLiteral("ID_PRODUTO"), QStringLiteral("DWQ_PRODUTOS"));
        tblListagemProdutos = declare({.name = QStringLiteral("tblListagemProdutos"),
                                       .sql = QStringLiteral("SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO")});
        tblCFOP = declare({.name = QStringLiteral("tblCFOP"), .sql = QStringLiteral("SELECT * FROM DWQ_CFOP")});
    }
};

// Converts the test's SQL and expected texts from UTF-8 so accented literals arrive intact.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

class TestGrelmon : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it
    // The database each test writes to directly with exec and reads with scalar, outside the
    // datasets.
    std::unique_ptr<Installation> m_inst;
    // System module; its IBODatabase connection and its IdUsuario are used by the other modules.
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<Inventario> m_darvo;
    std::unique_ptr<TdtmGrelmon> m_grl;

    // Builds the inventory module before the production module and links only once both exist, so
    // no link is left waiting; tests insert their own rows before calling it.
    void start()
    {
        m_darvo = std::make_unique<Inventario>(m_sistema->IBODatabase);
        m_grl = std::make_unique<TdtmGrelmon>();
        DataModule::linkModules();
    }
    // Reads the first column of the query's result as an integer; a NULL reads as 0 through toInt.
    int count(const QString &sql) const { return m_inst->scalar(sql).toInt(); }
    // One row in each table a production dataset reads, tied together: product 10 is made from
    // product 11, order 1 of type 1 is for product 10, and entry 1 returns product 10 partially,
    // so the master-less datasets have a row and the lookups have a target.
    void fill()
    {
        m_inst->exec(s("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, VL_COMPRA) VALUES (10, 'P10', 'Mesa', 100)"));
        m_inst->exec(s("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, VL_COMPRA) VALUES (11, 'P11', 'Tampo', 40.5)"));
        m_inst->exec(s("INSERT INTO GRL_MAQUINAS (ID_MAQUINA, TX_DESCRICAO) VALUES (1, 'Serra')"));
        m_inst->exec(s("INSERT INTO GRL_OPERACOES (ID_OPERACAO, TX_DESCRICAO) VALUES (1, 'Corte')"));
        m_inst->exec(s("INSERT INTO GRL_PRODUTOS_COMPOSICAO (ID_COMPOSICAO, ID_PRODUTO, ID_COMPONENTE, NR_QUANTIDADE) VALUES (1, 10, 11, 1)"));
        m_inst->exec(s("INSERT INTO GRL_PRODUTOS_PROCESSOS (ID_PROCESSO, ID_PRODUTO, NR_SEQUENCIA, ID_OPERACAO, ID_MAQUINA, HR_TEMPO) "
                       "VALUES (1, 10, 1, 1, 1, '00:10:00')"));
        // Two order types: 'A' numbers its orders from its last number, 'M' keeps the numbers
        // typed in (see orderNumbers).
        m_inst->exec(s("INSERT INTO GRL_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, TP_ORDEM, CD_ORDEM) VALUES (1, 'Normal', 'A', '00041')"));
        m_inst->exec(s("INSERT INTO GRL_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, TP_ORDEM, CD_ORDEM) VALUES (2, 'Manual', 'M', '00007')"));
        m_inst->exec(s("INSERT INTO GRL_ORDENS (ID_ORDEM, ID_TIPOORDEM, CD_ORDEM, ID_PRODUTO, NR_PEDIDA) VALUES (1, 1, '00041', 10, 3)"));
        m_inst->exec(s("INSERT INTO GRL_ORDENS_COMPOSICAO (ID_ITEM, ID_ORDEM, ID_COMPONENTE, VL_TOTAL) VALUES (1, 1, 11, 10)"));
        m_inst->exec(s("INSERT INTO GRL_ORDENS_PARCIAIS (ID_ITEM, ID_ORDEM, NR_QUANTIDADE) VALUES (1, 1, 2)"));
        m_inst->exec(s("INSERT INTO GRL_ORDENS_PARTES (ID_PARTE, ID_ORDEM, TX_DESCRICAO) VALUES (1, 1, 'Perna')"));
        m_inst->exec(s("INSERT INTO GRL_ORDENS_PROCESSOS (ID_PROCESSO, ID_ORDEM, ID_OPERACAO) VALUES (1, 1, 1)"));
        m_inst->exec(s("INSERT INTO JQW_FUNCIONARIOS (ID_FUNCIONARIO, TX_NOME, ID_FUNCAO) VALUES (1, 'Ana', 5)"));
        m_inst->exec(s("INSERT INTO GRL_ENTRADAS (ID_ENTRADA, CD_ENTRADA) VALUES (1, '123')"));
        m_inst->exec(s("INSERT INTO GRL_RETORNOS (ID_RETORNO, CD_RETORNO) VALUES (1, '9')"));
        // TP_RETORNO 'P' with product code 'P10' and entry code '123' gives the return text
        // checked in everyDatasetOpens.
        m_inst->exec(s("INSERT INTO GRL_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, ID_RETORNO, TP_RETORNO, CD_ENTRADA) "
                       "VALUES (1, 1, 10, 1, 'P', '123')"));
        m_inst->exec(s("INSERT INTO GRL_EMBALAGENS (ID_EMBALAGEM, NR_QUANTIDADE) VALUES (1, 4)"));
    }

private slots:
    // Runs before each test: the clock is fixed first, and the dialogs are scripted before the
    // installation and system module exist, so any box they raise is caught.
    void init()
    {
        os::Clock::setNow([] { return agora; });
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
    }
    // Tears down in reverse order of creation: the modules go before the system module whose
    // connection they use and before the installation, and the clock is restored last.
    void cleanup()
    {
        m_grl.reset();
        m_darvo.reset();
        m_sistema.reset();
        m_inst.reset();
        m_dialogs.reset();
        os::Clock::reset();
    }

    // Builds the production module alone, checks its declarations against the schema, and shows
    // that linking before the inventory module exists leaves the link pending instead of failing;
    // a second linkModules call then resolves it.
    void declarationsAgreeWithTheDatabase()
    {
        m_grl = std::make_unique<TdtmGrelmon>();
        QCOMPARE(testsupport::declarationProblems(*m_grl), QStringList());
        // Made before the inventory module, its links wait for it.
        DataModule::linkModules();
        QVERIFY(DataModule::pendingLinks().contains(QStringLiteral("dtmGrelmon.tblProdutosComposicao -> dtmDarvo.dtsProdutos")));
        m_darvo = std::make_unique<Inventario>(m_sistema->IBODatabase);
        DataModule::linkModules();
        QCOMPARE(DataModule::pendingLinks(), QStringList());
        // The bill of materials follows the inventory module's dtsProdutos as its master.
        QCOMPARE(m_grl->tblProdutosComposicao->masterSource(), m_darvo->dataSource(QStringLiteral("dtsProdutos")));
        // Process time is entered as hours, minutes and seconds through this mask.
        QCOMPARE(m_grl->tblProdutosProcessos->fieldByName(QStringLiteral("HR_TEMPO"))->editMask(), QStringLiteral("##:##:##"));
        QVERIFY(m_grl->tblOrdens->fieldByName(QStringLiteral("ID_ORDEM"))->required());
    }

    // Runs once on an empty database and once after fill.
    void everyDatasetOpens_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::newRow("empty database") << false;
        QTest::newRow("a few rows") << true;
    }
    void everyDatasetOpens()
    {
        QFETCH(bool, filled);
        if (filled)
            fill();
        start();
        // Every declared dataset must open; with rows present, each one without a master must also
        // show at least one, while detail datasets may stay empty until their master is
        // positioned.
        for (const data::Declaration &d : m_grl->declarations()) {
            ds::Query *q = m_grl->dataset(d.name);
            q->open();
            QVERIFY2(q->active(), qPrintable(d.name));
            if (filled && d.master.isEmpty())
                QVERIFY2(q->recordCount() > 0, qPrintable(d.name));
        }
        if (!filled)
            return;
        // Details follow their masters; lookups show the other lists' rows.
        m_darvo->tblListagemProdutos->open();
        // Opening the product list and moving to product 10 drives the details: one component line
        // whose lookups read component 11's description and purchase price.
        m_darvo->tblProdutos->open();
        QVERIFY(m_darvo->tblProdutos->locate(QStringLiteral("ID_PRODUTO"), 10));
        QCOMPARE(m_grl->tblProdutosComposicao->recordCount(), 1);
        QCOMPARE((*m_grl->tblProdutosComposicao)[QStringLiteral("TX_PRODUTO")].asString(), QStringLiteral("Tampo"));
        // The 40.5 stored as VL_COMPRA compares equal to fromScaled(405000), so Money keeps four
        // decimals.
        QCOMPARE((*m_grl->tblProdutosComposicao)[QStringLiteral("VL_COMPRA")].asMoney(), core::Money::fromScaled(405000));
        QCOMPARE((*m_grl->tblProdutosProcessos)[QStringLiteral("TX_OPERACAO")].asString(), QStringLiteral("Corte"));
        QCOMPARE((*m_grl->tblProdutosProcessos)[QStringLiteral("TX_MAQUINA")].asString(), QStringLiteral("Serra"));
        // Locating order type 1 shows order 1 as its only order, with the product code looked up
        // from product 10, and that order's one part.
        QVERIFY(m_grl->tblTiposOrdens->locate(QStringLiteral("ID_TIPOORDEM"), 1));
        QCOMPARE(m_grl->tblOrdens->recordCount(), 1);
        QCOMPARE((*m_grl->tblOrdens)[QStringLiteral("CD_PRODUTO")].asString(), QStringLiteral("P10"));
        QCOMPARE(m_grl->tblOrdensPartes->recordCount(), 1);
        QCOMPARE((*m_grl->tblRetornosProdutos)[QStringLiteral("TX_RETORNO")].asString(),
                 s("P10 retorno parcial da nota fiscal 123"));
    }

    // Constructing the module in start seeds exactly one GRL_CONFIGURACAO row and leaves
    // tblConfiguracao closed.
    void configurationSeededOnceAndNeverTwice()
    {
        start();
        QVERIFY(!m_grl->tblConfiguracao->active());
        QCOMPARE(count(s("SELECT COUNT(*) FROM GRL_CONFIGURACAO")), 1);
        // The seeded row takes key 1.
        QCOMPARE(count(s("SELECT ID_CONFIGURACAO FROM GRL_CONFIGURACAO")), 1);
        QCOMPARE(count(s("SELECT ID_USUARIO FROM GRL_CONFIGURACAO")), 0);  // nobody has logged in yet
        // DT_ATUALIZACAO is stamped from os::Clock, so it equals the fixed moment.
        QCOMPARE(m_inst->scalar(s("SELECT DT_ATUALIZACAO FROM GRL_CONFIGURACAO")).toDateTime(), agora);

        // A later start changes nothing.
        os::Clock::setNow([] { return agora.addDays(1); });
        // Rebuilding the module a day later must find the row and neither add a second one nor
        // stamp it again.
        m_grl.reset();
        m_grl = std::make_unique<TdtmGrelmon>();
        QCOMPARE(count(s("SELECT COUNT(*) FROM GRL_CONFIGURACAO")), 1);
        QCOMPARE(m_inst->scalar(s("SELECT DT_ATUALIZACAO FROM GRL_CONFIGURACAO")).toDateTime(), agora);
    }

    // Simulates another program seeding the configuration between this module's check for the row
    // and its post.
    void anotherStartSeedingFirstIsNoFault()
    {
        start();
        // Empties the table so that the next DataModuleCreate seeds again.
        m_inst->exec(s("DELETE FROM GRL_CONFIGURACAO"));
        // The other program's row lands between our look at the table and our post.
        const ds::Dataset::Event stamp = m_grl->tblConfiguracao->beforePost;
        m_grl->tblConfiguracao->beforePost = [&](ds::Dataset &d) {
            m_inst->exec(s("INSERT INTO GRL_CONFIGURACAO (ID_CONFIGURACAO, ID_USUARIO) VALUES (1, 99)"));
            stamp(d);
        };
        m_grl->DataModuleCreate();  // no box: the scripted dialogs would fail the test
        // The competing row wins: there is still one row, its ID_USUARIO 99 is kept, and the
        // dataset is closed again.
        QCOMPARE(count(s("SELECT COUNT(*) FROM GRL_CONFIGURACAO")), 1);
        QCOMPARE(count(s("SELECT ID_USUARIO FROM GRL_CONFIGURACAO")), 99);
        QVERIFY(!m_grl->tblConfiguracao->active());
    }

    // Runs for both detail lists of a product; each has its own key column and table.
    void firstComponentOfAnUnsavedProductSavesTheProduct_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("table");
        QTest::newRow("bill of materials") << "tblProdutosComposicao" << "ID_COMPOSICAO" << "GRL_PRODUTOS_COMPOSICAO";
        QTest::newRow("process steps") << "tblProdutosProcessos" << "ID_PROCESSO" << "GRL_PRODUTOS_PROCESSOS";
    }
    // Appending the first line of a product that is still being inserted must post the product, so
    // that the line has a saved master.
    void firstComponentOfAnUnsavedProductSavesTheProduct()
    {
        QFETCH(QString, detail);
        QFETCH(QString, key);
        QFETCH(QString, table);
        // This user id is expected in ID_USUARIO of the posted line.
        m_sistema->IdUsuario = 7;
        start();
        ds::Query *produtos = m_darvo->tblProdutos;
        ds::Query *linhas = m_grl->dataset(detail);
        produtos->open();
        linhas->open();
        produtos->append();
        (*produtos)[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("Mesa"));
        // Read before any post; afterInsert has already assigned it.
        const int produto = (*produtos)[QStringLiteral("ID_PRODUTO")].asInteger();

        linhas->append();
        // After the first append the product is in the database and back in edit, not in browse.
        QCOMPARE(produtos->state(), ds::DataSetState::Edit);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(produto)), 1);
        QCOMPARE((*linhas)[key].asInteger(), 1);  // a fresh counter of the table's own name
        QCOMPARE((*linhas)[QStringLiteral("ID_PRODUTO")].asInteger(), produto);
        linhas->post();
        // Posting writes the product's key and user 7, and the SIS_CODIGOS counter for this table
        // now stands at 1.
        QCOMPARE(count(QStringLiteral("SELECT ID_PRODUTO FROM %1 WHERE %2 = 1").arg(table, key)), produto);
        QCOMPARE(count(QStringLiteral("SELECT ID_USUARIO FROM %1 WHERE %2 = 1").arg(table, key)), 7);
        QCOMPARE(count(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = '%1'").arg(table)), 1);

        // A second line leaves the product (now in edit) alone.
        linhas->append();
        // With the product already in edit, a second line does not post it again and takes counter
        // value 2; the line is cancelled so nothing more is written.
        QCOMPARE(produtos->state(), ds::DataSetState::Edit);
        QCOMPARE((*linhas)[key].asInteger(), 2);
        linhas->cancel();
    }

    // Rows typed into the machine and operation lists take their key from the SIS_CODIGOS counter
    // named after their own table.
    void machineAndOperationTypedIn()
    {
        start();
        for (ds::Query *q : {m_grl->tblMaquinas, m_grl->tblOperacoes}) {
            q->open();
            q->append();
            (*q)[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("Torno CNC"));
            q->post();
        }
        QCOMPARE(count(s("SELECT ID_MAQUINA FROM GRL_MAQUINAS WHERE TX_DESCRICAO = 'Torno CNC'")),
                 count(s("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'GRL_MAQUINAS'")));
        QCOMPARE(count(s("SELECT ID_OPERACAO FROM GRL_OPERACOES WHERE TX_DESCRICAO = 'Torno CNC'")),
                 count(s("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'GRL_OPERACOES'")));
    }

    // Columns: the type's TP_ORDEM letter, its last number, the number the new order ends up with,
    // and the type's stored last number afterwards.
    void orderNumbers_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("ultima");
        QTest::addColumn<QString>("ordem");      // the new order's number
        QTest::addColumn<QString>("guardada");   // the type's last number afterwards
        // Automatic: 00041 plus one keeps five digits as 00042; at 99999 the number grows to six
        // digits instead of wrapping.
        QTest::newRow("automatic") << "A" << "00041" << "00042" << "00042";
        QTest::newRow("past five digits") << "A" << "99999" << "100000" << "100000";
        // A typed type, and a TP_ORDEM of 'A' padded with spaces, keep the number typed in ("T-1")
        // and leave the type's last number alone.
        QTest::newRow("typed") << "M" << "00041" << "T-1" << "00041";
        QTest::newRow("padded letter is not automatic") << "A  " << "00041" << "T-1" << "00041";
    }
    void orderNumbers()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, ultima);
        QFETCH(QString, ordem);
        QFETCH(QString, guardada);
        // exec binds :TP and :CD from the map.
        m_inst->exec(s("INSERT INTO GRL_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, TP_ORDEM, CD_ORDEM) VALUES (1, 'T', :TP, :CD)"),
                     {{"TP", tipo}, {"CD", ultima}});
        start();
        m_grl->tblTiposOrdens->open();
        m_grl->tblOrdens->open();
        m_grl->tblOrdens->append();
        // New orders default to situation 'A', today's date at midnight, quantity 1 and order type
        // 1.
        QCOMPARE((*m_grl->tblOrdens)[QStringLiteral("TP_SITUACAO")].asString(), QStringLiteral("A"));
        QCOMPARE((*m_grl->tblOrdens)[QStringLiteral("DT_EMISSAO")].asDateTime(), QDateTime(agora.date(), QTime(0, 0), Qt::UTC));
        QCOMPARE((*m_grl->tblOrdens)[QStringLiteral("NR_PEDIDA")].asFloat(), 1.0);
        QCOMPARE((*m_grl->tblOrdens)[QStringLiteral("ID_TIPOORDEM")].asInteger(), 1);
        (*m_grl->tblOrdens)[QStringLiteral("CD_ORDEM")].setAsString(QStringLiteral("T-1"));
        m_grl->tblOrdens->post();
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_ORDENS")).toString(), ordem);
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_TIPOSORDENS")).toString(), guardada);
        // The order type row held by the dataset is updated too, not just the database.
        QCOMPARE((*m_grl->tblTiposOrdens)[QStringLiteral("CD_ORDEM")].asString(), guardada);

        // Editing the order never renumbers it.
        m_grl->tblOrdens->edit();
        (*m_grl->tblOrdens)[QStringLiteral("CD_LOTE")].setAsString(QStringLiteral("L1"));
        m_grl->tblOrdens->post();
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_ORDENS")).toString(), ordem);
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_TIPOSORDENS")).toString(), guardada);
    }

    // The next number is read from the database at post time, not from the order type row read
    // when the list was opened.
    void orderNumberTakenByAnotherUserIsNotGivenTwice()
    {
        m_inst->exec(s("INSERT INTO GRL_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, TP_ORDEM, CD_ORDEM) VALUES (1, 'T', 'A', '00041')"));
        start();
        m_grl->tblTiposOrdens->open();
        m_grl->tblOrdens->open();
        // Another user issues 00042 after this list was read.
        m_inst->exec(s("UPDATE GRL_TIPOSORDENS SET CD_ORDEM = '00042'"));
        m_grl->tblOrdens->append();
        m_grl->tblOrdens->post();
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_ORDENS")).toString(), QStringLiteral("00043"));
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_TIPOSORDENS")).toString(), QStringLiteral("00043"));
    }

    // A last number that is not numeric makes the post throw; the order stays in insert, nothing
    // is written and the type keeps its value.
    void orderTypeNumberThatIsNoNumberRefusesTheOrder()
    {
        m_inst->exec(s("INSERT INTO GRL_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, TP_ORDEM, CD_ORDEM) VALUES (1, 'T', 'A', 'X1')"));
        start();
        m_grl->tblTiposOrdens->open();
        m_grl->tblOrdens->open();
        m_grl->tblOrdens->append();
        QVERIFY_THROWS_EXCEPTION(std::exception, m_grl->tblOrdens->post());
        QCOMPARE(m_grl->tblOrdens->state(), ds::DataSetState::Insert);
        m_grl->tblOrdens->cancel();
        QCOMPARE(count(s("SELECT COUNT(*) FROM GRL_ORDENS")), 0);
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_TIPOSORDENS")).toString(), QStringLiteral("X1"));
    }

    // Runs with the order still being inserted and with the order already posted when its
    // materials are added.
    void orderCostFromItsMaterials_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("order being inserted") << false;
        QTest::newRow("saved order") << true;
    }
    void orderCostFromItsMaterials()
    {
        QFETCH(bool, saved);
        // Last number 00000, so the order's number after posting is 00001.
        m_inst->exec(s("INSERT INTO GRL_TIPOSORDENS (ID_TIPOORDEM, TX_DESCRICAO, TP_ORDEM, CD_ORDEM) VALUES (1, 'T', 'A', '00000')"));
        start();
        m_grl->tblTiposOrdens->open();
        m_grl->tblOrdens->open();
        m_grl->tblOrdensComposicao->open();
        m_grl->tblOrdens->append();
        (*m_grl->tblOrdens)[QStringLiteral("NR_PEDIDA")].setAsFloat(3);
        if (saved)
            m_grl->tblOrdens->post();
        // Two materials, 10 and 5.5; the first is recognised by its leading '1'.
        for (const char *valor : {"10", "5.5"}) {
            m_grl->tblOrdensComposicao->append();
            // An order still being inserted is saved first; a saved one is put in edit by its cost.
            QCOMPARE(m_grl->tblOrdens->state(), saved && *valor == '1' ? ds::DataSetState::Browse : ds::DataSetState::Edit);
            (*m_grl->tblOrdensComposicao)[QStringLiteral("VL_TOTAL")].setAsMoney(*core::Money::parse(QString::fromLatin1(valor).replace('.', ',')));
            m_grl->tblOrdensComposicao->post();
        }
        // The unit cost is the sum of the material totals, 10 + 5.5 = 15.5 (155000 at four
        // decimals), and the total is 15.5 × 3 = 46.5.
        QCOMPARE((*m_grl->tblOrdens)[QStringLiteral("VL_UNITARIO")].asMoney(), core::Money::fromScaled(155000));
        QCOMPARE((*m_grl->tblOrdens)[QStringLiteral("VL_TOTAL")].asMoney(), core::Money::fromScaled(465000));
        QCOMPARE(m_grl->tblOrdens->state(), ds::DataSetState::Edit);  // the rule does not post the order
        // The material cursor stays on the second line after the cost rule runs.
        QCOMPARE(m_grl->tblOrdensComposicao->recNo(), 2);
        m_grl->tblOrdens->post();
        // Posting the order writes the total 46.5 and assigns its number.
        QCOMPARE(m_inst->scalar(s("SELECT VL_TOTAL FROM GRL_ORDENS")).toDouble(), 46.5);
        QCOMPARE(m_inst->scalar(s("SELECT CD_ORDEM FROM GRL_ORDENS")).toString(), QStringLiteral("00001"));
    }

    // 'P' and 'T' give the partial and total texts, built from the product code and the entry
    // code; any other letter gives an empty text.
    void returnText_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("partial") << "P" << "P10 retorno parcial da nota fiscal 123";
        QTest::newRow("total") << "T" << "P10 retorno total da nota fiscal 123";
        QTest::newRow("other letter") << "X" << "";
    }
    void returnText()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, texto);
        m_inst->exec(s("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (10, 'P10', 'Mesa')"));
        m_inst->exec(s("INSERT INTO GRL_RETORNOS (ID_RETORNO) VALUES (1)"));
        m_inst->exec(s("INSERT INTO GRL_ENTRADAS_PRODUTOS (ID_ITEM, ID_PRODUTO, ID_RETORNO, TP_RETORNO, CD_ENTRADA) "
                       "VALUES (1, 10, 1, :TP, '123')"),
                     {{"TP", tipo}});
        start();
        // The product list must be open for the product code lookup that starts the text.
        m_darvo->tblProdutos->open();
        m_grl->tblRetornos->open();
        m_grl->tblRetornosProdutos->open();
        QCOMPARE((*m_grl->tblRetornosProdutos)[QStringLiteral("TX_RETORNO")].asString(), texto);
    }

    // Defaults and keys of the lists the tests above do not cover.
    void newRowsOfTheOtherLists()
    {
        start();
        ds::Query *paradas = m_grl->tblParadas;  // a second list of order types: its own row
        paradas->open();
        paradas->append();
        // New rows of this list start as automatic with last number 00000 and key 1, taken from
        // the counter named GRL_TIPOORDEM.
        QCOMPARE((*paradas)[QStringLiteral("TP_ORDEM")].asString(), QStringLiteral("A"));
        QCOMPARE((*paradas)[QStringLiteral("CD_ORDEM")].asString(), QStringLiteral("00000"));
        QCOMPARE((*paradas)[QStringLiteral("ID_TIPOORDEM")].asInteger(), 1);
        paradas->post();
        QCOMPARE(count(s("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'GRL_TIPOORDEM'")), 1);

        m_grl->tblEmbalagens->open();
        m_grl->tblEmbalagens->append();
        // Packaging rows take the full current date and time, unlike an order's emission date,
        // which drops the time.
        QCOMPARE((*m_grl->tblEmbalagens)[QStringLiteral("DT_LANCAMENTO")].asDateTime(), agora);
        m_grl->tblEmbalagens->cancel();

        // Parts of an order take their own key, never a partial production row's.
        m_grl->tblOrdensPartes->open();
        m_grl->tblOrdensPartes->append();
        // The part's key 1 comes from the GRL_ORDENS_PARTES counter; the check below makes sure no
        // GRL_ORDENS_PARCIAIS counter was created.
        QCOMPARE((*m_grl->tblOrdensPartes)[QStringLiteral("ID_PARTE")].asInteger(), 1);
        m_grl->tblOrdensPartes->post();
        QCOMPARE(count(s("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'GRL_ORDENS_PARTES'")), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM SIS_CODIGOS WHERE TX_TABELA = 'GRL_ORDENS_PARCIAIS'")), 0);
    }
};

int main(int argc, char *argv[])
{
    // A QApplication is made before the tests run; execTest then runs the test object's slots with
    // the command-line arguments.
    QApplication app(argc, argv);
    TestGrelmon test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_grelmon.moc"
