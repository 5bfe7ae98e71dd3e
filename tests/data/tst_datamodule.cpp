// The data modules' shared base: datasets made from declarations, linked across modules,
// the record rules they share, work done whole, and the check of declarations against the
// database.
#include "data/DataModule.h"
#include "data/udtmSistema.h"
#include "db/Statement.h"
#include "os/Clock.h"
#include "support/Declarations.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QtTest>
#include <memory>

using namespace data;
using testsupport::Installation;
using testsupport::ScriptedDialogs;

namespace {

// Master declaration over TGRUPOS, sorted by TX_NOME, so 'Ferragens' (ID 2) is read before
// 'Tintas' (ID 1). TX_TITULO is a calculated field that has no column in the table.
Declaration grupos()
{
    return {.name = QStringLiteral("tblGrupos"),
            .sql = QStringLiteral("SELECT * FROM TGRUPOS ORDER BY TX_NOME"),
            .columns = {{QStringLiteral("ID_GRUPO"), ds::FieldType::Integer, 0, {}, {}, true},
                        {QStringLiteral("TX_NOME"), ds::FieldType::String, 20, QStringLiteral("Nome")},
                        {QStringLiteral("ID_USUARIO"), ds::FieldType::Integer},
                        {QStringLiteral("DT_ATUALIZACAO"), ds::FieldType::DateTime, 0, {}, QStringLiteral("dd/mm/yyyy")}},
            .calculated = {{QStringLiteral("TX_TITULO"), ds::FieldType::String, 30}}};
}

// Detail declaration whose :ID_GRUPO comes from the master named as "module.component". Its lookup
// TX_GRUPO finds the row in dtmUm.tblGrupos whose ID_GRUPO matches its own ID_GRUPO and shows that
// row's TX_NOME. Neither name can resolve until linkModules runs and dtmUm exists.
Declaration itens()
{
    return {.name = QStringLiteral("tblItens"),
            .sql = QStringLiteral("SELECT * FROM TITENS WHERE ID_GRUPO = :ID_GRUPO ORDER BY ID_ITEM"),
            .master = QStringLiteral("dtmUm.dtsGrupos"),
            .columns = {{QStringLiteral("ID_ITEM"), ds::FieldType::Integer, 0, {}, {}, true},
                        {QStringLiteral("ID_GRUPO"), ds::FieldType::Integer},
                        {QStringLiteral("VL_PRECO"), ds::FieldType::Money}},
            .lookups = {{QStringLiteral("TX_GRUPO"), ds::FieldType::String, 20, QStringLiteral("dtmUm.tblGrupos"),
                         QStringLiteral("ID_GRUPO"), QStringLiteral("ID_GRUPO"), QStringLiteral("TX_NOME")}}};
}

} // namespace

// Each slot starts from a fresh database, system module and dialog script made in init and dropped
// in cleanup.
class TestDataModule : public QObject {
    Q_OBJECT
private:
    // Supplies the environment and a separate connection, used through exec and scalar, to set up
    // and check data outside the modules' database.
    std::unique_ptr<Installation> m_inst;
    // Owns the IBODatabase that every DataModule in these tests is given. Its IdUsuario is set to
    // 7 and read back by the stamp test.
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it

private slots:
    // Dialogs are scripted first so any box raised during setup fails the test, and the
    // Installation exists before TdtmSistema because the latter is built on its environment. The
    // rows give a known starting state: groups 1 'Tintas' and 2 'Ferragens', items 10 in group 1
    // and 11 and 12 in group 2. SIS_CODIGOS holds 2 as the last code used for TGRUPOS.
    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
        m_sistema->IdUsuario = 7;
        m_inst->exec(QStringLiteral("CREATE TABLE TGRUPOS (ID_GRUPO INTEGER NOT NULL PRIMARY KEY, TX_NOME VARCHAR(20), "
                                    "TP_SITUACAO VARCHAR(1), ID_USUARIO INTEGER, DT_ATUALIZACAO DATE)"));
        m_inst->exec(QStringLiteral("CREATE TABLE TITENS (ID_ITEM INTEGER NOT NULL PRIMARY KEY, "
                                    "ID_GRUPO INTEGER REFERENCES TGRUPOS (ID_GRUPO), VL_PRECO DOUBLE PRECISION)"));
        m_inst->exec(QStringLiteral("INSERT INTO TGRUPOS (ID_GRUPO, TX_NOME) VALUES (1, 'Tintas')"));
        m_inst->exec(QStringLiteral("INSERT INTO TGRUPOS (ID_GRUPO, TX_NOME) VALUES (2, 'Ferragens')"));
        m_inst->exec(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('TGRUPOS', 2)"));
        m_inst->exec(QStringLiteral("INSERT INTO TITENS VALUES (10, 1, 5.5)"));
        m_inst->exec(QStringLiteral("INSERT INTO TITENS VALUES (11, 2, 7)"));
        m_inst->exec(QStringLiteral("INSERT INTO TITENS VALUES (12, 2, 8)"));
    }
    // The clock is reset so a fixed time set by one test does not reach the next. The system
    // module goes before the Installation whose environment it was built on.
    void cleanup()
    {
        os::Clock::reset();
        m_sistema.reset();
        m_inst.reset();
        m_dialogs.reset();
    }

    // Trace: the first group by name is Ferragens (ID 2), so the detail shows items 11 and 12
    // (count 2) and its lookup gives 'Ferragens'. After next() the master is on Tintas (ID 1),
    // leaving only item 10.
    void declarationsMakeLinkedDatasets()
    {
        // The detail's module is made first: links wait until every module exists.
        DataModule dois(QStringLiteral("dtmDois"), m_sistema->IBODatabase);
        ds::Query *lines = dois.declare(itens());
        DataModule um(QStringLiteral("dtmUm"), m_sistema->IBODatabase);
        ds::Query *groups = um.declare(grupos());
        DataModule::linkModules();
        DataModule::linkModules();  // again, as when a module comes later: nothing doubles

        // Declaring tblGrupos also gives the module dtsGrupos, the name the detail's master points
        // at.
        QVERIFY(um.dataSource(QStringLiteral("dtsGrupos")));
        QCOMPARE(groups->fieldByName(QStringLiteral("TX_NOME"))->displayLabel(), QStringLiteral("Nome"));
        groups->open();
        lines->open();
        QCOMPARE(groups->fieldByName(QStringLiteral("TX_NOME"))->asString(), QStringLiteral("Ferragens"));
        QCOMPARE(lines->recordCount(), 2);
        QCOMPARE(lines->fieldByName(QStringLiteral("TX_GRUPO"))->asString(), QStringLiteral("Ferragens"));
        QCOMPARE(lines->fieldByName(QStringLiteral("VL_PRECO"))->dataType(), ds::FieldType::Money);
        groups->next();
        QCOMPARE(lines->recordCount(), 1);
        QCOMPARE(lines->fieldByName(QStringLiteral("ID_ITEM"))->asInteger(), 10);
        // Lookup by name returns the same object declare gave; an unknown name throws ds::Error
        // rather than returning null.
        QCOMPARE(um.dataset(QStringLiteral("tblGrupos")), groups);
        QVERIFY_THROWS_EXCEPTION(ds::Error, um.dataset(QStringLiteral("tblNada")));
    }

    // A link to a module that does not exist yet is kept pending, listed as "dataset -> target". A
    // link to a module that exists but lacks the component throws, and the message names both
    // ends.
    void linksWaitForTheirModuleButNotForAMissingName()
    {
        DataModule um(QStringLiteral("dtmUm"), m_sistema->IBODatabase);
        Declaration d = itens();
        d.master = QStringLiteral("dtmNenhum.dtsGrupos");
        d.lookups[0].dataset = QStringLiteral("dtmNenhum.tblGrupos");
        um.declare(d);
        DataModule::linkModules();  // dtmNenhum may come later
        QCOMPARE(DataModule::pendingLinks(), (QStringList{QStringLiteral("dtmUm.tblItens -> dtmNenhum.dtsGrupos"),
                                                          QStringLiteral("dtmUm.tblItens -> dtmNenhum.tblGrupos")}));

        DataModule outro(QStringLiteral("dtmOutro"), m_sistema->IBODatabase);
        Declaration e = itens();
        e.master = QStringLiteral("dtmOutro.dtsNada");
        e.lookups.clear();
        outro.declare(e);
        try {
            DataModule::linkModules();
            QFAIL("a master its module does not have must be refused");
        } catch (const ds::Error &error) {
            QVERIFY(error.message().contains(QStringLiteral("dtmOutro.tblItens")));
            QVERIFY(error.message().contains(QStringLiteral("dtmOutro.dtsNada")));
        }
    }

    // The clock is pinned so the stamped time can be compared exactly. The next ID is taken from
    // SIS_CODIGOS: 2 + 1 = 3, and 3 is written back as the last code. TP_SITUACAO reaches the
    // table through defaults even though grupos() declares no such column. stamp fills ID_USUARIO
    // with IdUsuario (7) and DT_ATUALIZACAO with the pinned time.
    void sharedRecordRules()
    {
        const QDateTime agora(QDate(2026, 12, 12), QTime(10, 30), Qt::UTC);
        os::Clock::setNow([agora] { return agora; });
        DataModule um(QStringLiteral("dtmUm"), m_sistema->IBODatabase);
        ds::Query *groups = um.declare(grupos());
        groups->afterInsert = DataModule::chain({DataModule::idFrom(QStringLiteral("ID_GRUPO"), QStringLiteral("TGRUPOS")),
                                                 DataModule::defaults({{QStringLiteral("TP_SITUACAO"), QStringLiteral("A")}})});
        groups->beforePost = DataModule::stamp();
        groups->open();
        groups->append();
        (*groups)[QStringLiteral("TX_NOME")].setValue(QStringLiteral("Novo"));
        groups->post();
        const int id = (*groups)[QStringLiteral("ID_GRUPO")].asInteger();
        QCOMPARE(id, 3);
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'TGRUPOS'")).toInt(), id);
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT TP_SITUACAO FROM TGRUPOS WHERE ID_GRUPO = :ID"), {{"ID", id}}).toString(),
                 QStringLiteral("A"));
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT ID_USUARIO FROM TGRUPOS WHERE ID_GRUPO = :ID"), {{"ID", id}}).toInt(), 7);
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT DT_ATUALIZACAO FROM TGRUPOS WHERE ID_GRUPO = :ID"), {{"ID", id}}).toDateTime(),
                 agora);
    }

    // Work on the modules' database rolls back when the function throws, and the exception still
    // reaches the caller. The exec on the Installation's own connection is not part of the unit.
    // After the failure, group 2 keeps its two items, both groups remain, and the open dataset
    // again shows 2 records.
    void workDoneWholeOrNotAtAll()
    {
        DataModule um(QStringLiteral("dtmUm"), m_sistema->IBODatabase);
        ds::Query *groups = um.declare(grupos());
        groups->open();
        try {
            um.runAsUnit([&] {
                m_inst->exec(QStringLiteral("DELETE FROM TITENS WHERE ID_GRUPO = 1"));  // another connection: not in it
                db::Statement::exec(*m_sistema->IBODatabase, QStringLiteral("DELETE FROM TITENS WHERE ID_GRUPO = 2"));
                QVERIFY(groups->locate(QStringLiteral("ID_GRUPO"), 2));
                groups->remove();
                throw std::runtime_error("falhou no meio");
            });
            QFAIL("the work should have failed");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT COUNT(*) FROM TITENS WHERE ID_GRUPO = 2")).toInt(), 2);
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT COUNT(*) FROM TGRUPOS")).toInt(), 2);
        QCOMPARE(groups->recordCount(), 2);

        // With no throw the work is committed. Group 2's items are deleted before the group itself
        // because TITENS references TGRUPOS.
        um.runAsUnit([&] {
            db::Statement::exec(*m_sistema->IBODatabase, QStringLiteral("DELETE FROM TITENS WHERE ID_GRUPO = 2"));
            QVERIFY(groups->locate(QStringLiteral("ID_GRUPO"), 2));
            groups->remove();
        });
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT COUNT(*) FROM TGRUPOS")).toInt(), 1);
    }

    // Each mismatched column gives one problem tagged "dataset.column". The correct grupos() gives
    // none: its calculated TX_TITULO and the table's undeclared TP_SITUACAO are not reported. The
    // wrong copy gives exactly three: a size of 40 against VARCHAR(20), a column absent from
    // TGRUPOS, and DateTime against INTEGER.
    void declarationsAreCheckedAgainstTheDatabase()
    {
        DataModule um(QStringLiteral("dtmUm"), m_sistema->IBODatabase);
        um.declare(grupos());
        QCOMPARE(testsupport::declarationProblems(um), QStringList());
        Declaration wrong = grupos();
        wrong.name = QStringLiteral("tblErrado");
        wrong.columns[1].size = 40;                                          // not the column's size
        wrong.columns << Column{QStringLiteral("TX_SOBRA"), ds::FieldType::String, 10};  // not in the table
        wrong.columns[0].type = ds::FieldType::DateTime;                     // not the column's kind
        um.declare(wrong);
        const QStringList problems = testsupport::declarationProblems(um);
        QCOMPARE(problems.size(), 3);
        QVERIFY(problems.filter(QStringLiteral("tblErrado.TX_NOME")).size() == 1);
        QVERIFY(problems.filter(QStringLiteral("tblErrado.TX_SOBRA")).size() == 1);
        QVERIFY(problems.filter(QStringLiteral("tblErrado.ID_GRUPO")).size() == 1);
    }
};

// A QApplication is created before the test object, and execTest runs the slots with the
// command-line arguments.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestDataModule test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_datamodule.moc"
