/*
 * Tests how the system data module judges access rights and how the main window hides its menu and
 * toolbar commands from them. Each test empties the rights tables, registers access codes and
 * grants rights rows to a group through SQL, then closes the cached queries so the database is
 * read afresh. TemAcesso is checked directly against a table of cases. The start-up tests fire
 * TfrmPlimo's login timer with a scripted login and compare the hidden commands with an expected
 * list. initTestCase builds the installation and the data module once, with two groups and three
 * users; init and cleanup give every test its own process-end trap and clean rights tables.
 */
#include "frame/ufrmLogin.h"
#include "frame/ufrmPlimo.h"

#include "data/udtmSistema.h"
#include "db/Statement.h"
#include "os/Process.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/Login.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using testsupport::addUser;
using testsupport::exec;
using testsupport::ModalScript;
using testsupport::ScriptedDialogs;

namespace {

// Both ids match the SIS_GRUPOS rows inserted in initTestCase; ANA belongs to kVendas and BETO to
// kEstoque.
constexpr int kVendas = 201;    // a group with rights rows
constexpr int kEstoque = 202;   // a group without any

// Every access code the main window asks for, and the module's own.
const QStringList kCodes{"PMQ",       "PMQ.01",    "PMQ.01.04", "PMQ.01.05", "PMQ.01.06", "PMQ.01.07",
                         "PMQ.01.14", "01.01.50",  "PMQ.02",    "PMQ.02.01", "PMQ.02.02", "PMQ.02.15",
                         "PMQ.02.24", "PMQ.05",    "PMQ.05.02", "PMQ.05.03"};

// The commands whose visibility the rights decide, menus and toolbar.
const QStringList kCommands{"mnuCadastro",      "mnuCadFabricantes", "mnuCadEstoques",      "mnuCadClasses",
                            "mnuCadProdutos",   "mnuCadHistorico",   "mnuCadConfiguracao",  "mnuMovimento",
                            "mnuMovInventarios", "mnuMovTransferencias", "mnuMovEntradas",  "mnuMovSaidas",
                            "mnuRelatorios",    "mnuRelProdutos",    "mnuRelEstoque",       "ToolbarButton971",
                            "ToolbarButton972", "btnCadProdutos",    "ToolbarButton974",    "btnMovInventarios",
                            "ToolbarButton976"};

// Ids come from a counter that is never reset, although init deletes SIS_ACESSOS, so every call in
// the run gets a new id: the first call returns 1, the second 2, and so on.
int registerCode(const QString &code)
{
    static int next = 1;
    const int id = next++;
    exec(QStringLiteral("INSERT INTO SIS_ACESSOS (ID_ACESSO, CD_ACESSO) VALUES (:ID, :CD)"),
         {{QStringLiteral("ID"), id}, {QStringLiteral("CD"), code}});
    return id;
}

// tipo is a QVariant so that an invalid one stores a NULL TP_ACESSO, which the "null" row of
// temAcesso relies on; ID_USUARIO is always 0.
void grant(int grupo, int acesso, const QVariant &tipo)
{
    exec(QStringLiteral("INSERT INTO SIS_GRUPOS_ACESSOS (ID_GRUPO, ID_ACESSO, TP_ACESSO, ID_USUARIO) VALUES (:G, :A, :T, 0)"),
         {{QStringLiteral("G"), grupo}, {QStringLiteral("A"), acesso}, {QStringLiteral("T"), tipo}});
}

// Registers every code and gives the group the rights "CODE=V" listed.
void setRights(int grupo, const QStringList &rights)
{
    // Every code in kCodes is registered on each call, whether or not it is named in rights, so a
    // test calls this at most once.
    QHash<QString, int> ids;
    for (const QString &code : kCodes)
        ids.insert(code, registerCode(code));
    for (const QString &right : rights) {
        const QStringList parts = right.split(u'=');
        // "PMQ.01=N" splits into code "PMQ.01" and tipo "N"; a code outside kCodes gets id 0 from
        // QHash::value.
        grant(grupo, ids.value(parts[0]), parts[1]);
    }
}

// The rights and users as they are now in the database: as after a start of the program.
void reread()
{
    // This only closes the four queries; rightsImage reopens the ones it reads with open().
    for (ds::Query *q : {dtmSistema->tblGruposAcessos, dtmSistema->tblAcessos, dtmSistema->tblGrupos, dtmSistema->tblUsuarios})
        q->close();
}

// The start-up sequence of the main window, logging in as that user (an empty name gives up).
void runStartup(TfrmPlimo &form, const QString &name)
{
    // The script must exist before the timer fires, so the login dialog raised inside
    // tmrLoginTimer finds its answer; it lives until this function returns.
    ModalScript modals;
    testsupport::logInWhenAsked(modals, name, QStringLiteral("x"));
    form.tmrLoginTimer();
}

// The result follows kCommands order, not the order in which commands were hidden, so every
// expected list must be written in that order for QCOMPARE to match. findChild is assumed to find
// every name.
QStringList hiddenCommands(const TfrmPlimo &form)
{
    QStringList hidden;
    for (const QString &name : kCommands)
        if (!form.findChild<QAction *>(name)->isVisible())
            hidden << name;
    return hidden;
}

} // namespace

class TestRights : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_installation = std::make_unique<testsupport::Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_installation->environment());
        exec(QStringLiteral("INSERT INTO SIS_GRUPOS (ID_GRUPO, ID_USUARIO, TX_DESCRICAO) VALUES (201, 0, 'VENDAS')"));
        exec(QStringLiteral("INSERT INTO SIS_GRUPOS (ID_GRUPO, ID_USUARIO, TX_DESCRICAO) VALUES (202, 0, 'ESTOQUE')"));
        addUser(100, QStringLiteral("ANA"), QStringLiteral("x"), {{QStringLiteral("ID_GRUPO"), kVendas}});
        addUser(101, QStringLiteral("BETO"), QStringLiteral("x"), {{QStringLiteral("ID_GRUPO"), kEstoque}});
        // Added without an ID_GRUPO value.
        addUser(102, QStringLiteral("CAIO"), QStringLiteral("x"));  // his group is gone
    }

    void cleanupTestCase() { m_sistema.reset(); }

    void init()
    {
        // moduleRefused expects os::ProcessEnded from the login timer and loginEndsTheProgram
        // checks os::programEnding(), so each test starts with a fresh trap.
        m_trap = std::make_unique<os::ProcessEndTrap>();
        // Rights rows are deleted before the codes they refer to by ID_ACESSO.
        exec(QStringLiteral("DELETE FROM SIS_GRUPOS_ACESSOS"));
        exec(QStringLiteral("DELETE FROM SIS_ACESSOS"));
    }

    void cleanup()
    {
        m_trap.reset();
        // Objects scheduled with deleteLater during the test are destroyed here, before the next
        // test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void temAcesso_data()
    {
        QTest::addColumn<QString>("registered");  // empty: no code registered
        QTest::addColumn<int>("grupo");           // the group holding the right; 0: none
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("allowed");
        // An invalid QVariant, kept apart from QVariant("") so that NULL and empty TP_ACESSO are
        // tested separately.
        const QVariant null;
        // Allowed unless the asking group has its own row for the code; in that row only an exact
        // "S" allows.
        QTest::newRow("code not registered") << "" << 0 << null << "PMQ.09" << true;
        QTest::newRow("no row for the group") << "PMQ.09" << 0 << null << "PMQ.09" << true;
        QTest::newRow("only another group's row") << "PMQ.09" << kEstoque << QVariant("N") << "PMQ.09" << true;
        QTest::newRow("S") << "PMQ.09" << kVendas << QVariant("S") << "PMQ.09" << true;
        QTest::newRow("N") << "PMQ.09" << kVendas << QVariant("N") << "PMQ.09" << false;
        QTest::newRow("C") << "PMQ.09" << kVendas << QVariant("C") << "PMQ.09" << false;
        QTest::newRow("empty") << "PMQ.09" << kVendas << QVariant("") << "PMQ.09" << false;
        QTest::newRow("null") << "PMQ.09" << kVendas << null << "PMQ.09" << false;
        QTest::newRow("other letter") << "PMQ.09" << kVendas << QVariant("X") << "PMQ.09" << false;
        QTest::newRow("s in lower case") << "PMQ.09" << kVendas << QVariant("s") << "PMQ.09" << false;
        // Codes match case-sensitively and with no prefix rule: "pmq.09" and "PMQ.09.01" find no
        // row, so a "N" on "PMQ.09" does not refuse them.
        QTest::newRow("code in another case") << "PMQ.09" << kVendas << QVariant("N") << "pmq.09" << true;
        QTest::newRow("a longer code") << "PMQ.09" << kVendas << QVariant("N") << "PMQ.09.01" << true;
    }

    void temAcesso()
    {
        QFETCH(QString, registered);
        QFETCH(int, grupo);
        QFETCH(QVariant, tipo);
        QFETCH(QString, asked);
        QFETCH(bool, allowed);
        if (!registered.isEmpty()) {
            const int id = registerCode(registered);
            if (grupo)
                grant(grupo, id, tipo);
        }
        reread();
        // The group is set directly rather than through a login.
        dtmSistema->IdGrupo = kVendas;
        QCOMPARE(dtmSistema->TemAcesso(asked), allowed);
    }

    // A user whose group is gone never borrows the rights of the group row that happens
    // to be current: he is judged as a group without rights rows, every time.
    void userWithoutGroup()
    {
        setRights(kVendas, {"PMQ.05=N"});
        reread();
        dtmSistema->IdGrupo = kVendas;
        QVERIFY(!dtmSistema->TemAcesso(QStringLiteral("PMQ.05")));
        dtmSistema->IdGrupo = 0;
        QVERIFY(dtmSistema->TemAcesso(QStringLiteral("PMQ.05")));
        // The current row of tblGrupos is moved to VENDAS, yet with IdGrupo 0 the answer stays
        // true, so the verdict does not come from the current group row.
        QVERIFY(dtmSistema->tblGrupos->locate(QStringLiteral("ID_GRUPO"), kVendas));
        QVERIFY(dtmSistema->TemAcesso(QStringLiteral("PMQ.05")));
    }

    void rightsImage_data()
    {
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QVariant>("imagem");
        // NR_IMAGEM is 1, 2 and 3 for N, S and C, and NULL for any other or NULL type.
        QTest::newRow("N") << QVariant("N") << QVariant(1);
        QTest::newRow("S") << QVariant("S") << QVariant(2);
        QTest::newRow("C") << QVariant("C") << QVariant(3);
        QTest::newRow("other") << QVariant("X") << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
    }

    void rightsImage()
    {
        QFETCH(QVariant, tipo);
        QFETCH(QVariant, imagem);
        grant(kVendas, registerCode(QStringLiteral("PMQ.09")), tipo);
        reread();
        // tblGrupos is opened and placed on VENDAS before the rights query is opened; the test
        // then expects exactly that group's one row, with CD_ACESSO alongside it.
        dtmSistema->tblGrupos->open();
        QVERIFY(dtmSistema->tblGrupos->locate(QStringLiteral("ID_GRUPO"), kVendas));
        ds::Query &direitos = *dtmSistema->tblGruposAcessos;
        direitos.open();
        QCOMPARE(direitos.recordCount(), 1);
        const ds::Field &nrImagem = direitos[QStringLiteral("NR_IMAGEM")];
        QCOMPARE(nrImagem.isNull(), !imagem.isValid());
        if (imagem.isValid())
            QCOMPARE(nrImagem.asInteger(), imagem.toInt());
        QCOMPARE(direitos[QStringLiteral("CD_ACESSO")].asString(), QStringLiteral("PMQ.09"));
    }

    void commandsFollowTheRights_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("hidden");
        // With no rows, or with only "S" rows, nothing is hidden; "C" hides just as "N" does.
        QTest::newRow("no rights rows") << QStringList{} << QStringList{};
        QTest::newRow("all allowed") << QStringList{"PMQ=S", "PMQ.01=S", "01.01.50=S", "PMQ.02=S", "PMQ.02.15=S"}
                                     << QStringList{};
        // A refused parent hides only its own menu and the toolbar buttons tied to it; the child
        // menus under it stay in the visible list.
        QTest::newRow("Cadastro") << QStringList{"PMQ.01=N"} << QStringList{"mnuCadastro", "btnCadProdutos"};
        QTest::newRow("Produtos") << QStringList{"PMQ.01.07=C"} << QStringList{"mnuCadProdutos", "btnCadProdutos"};
        QTest::newRow("other registrations")
            << QStringList{"PMQ.01.04=N", "PMQ.01.05=N", "PMQ.01.06=N", "PMQ.01.14=N"}
            << QStringList{"mnuCadFabricantes", "mnuCadEstoques", "mnuCadClasses", "mnuCadHistorico"};
        QTest::newRow("Configuração") << QStringList{"01.01.50=N"} << QStringList{"mnuCadConfiguracao"};
        QTest::newRow("Movimento")
            << QStringList{"PMQ.02=N"}
            << QStringList{"mnuMovimento", "ToolbarButton972", "ToolbarButton974", "btnMovInventarios", "ToolbarButton976"};
        QTest::newRow("Inventários") << QStringList{"PMQ.02.01=N"} << QStringList{"mnuMovInventarios", "btnMovInventarios"};
        QTest::newRow("Transferências") << QStringList{"PMQ.02.02=N"} << QStringList{"mnuMovTransferencias", "ToolbarButton976"};
        QTest::newRow("Entradas") << QStringList{"PMQ.02.15=N"} << QStringList{"mnuMovEntradas", "ToolbarButton974"};
        QTest::newRow("Saídas") << QStringList{"PMQ.02.24=C"} << QStringList{"mnuMovSaidas", "ToolbarButton972"};
        QTest::newRow("Relatórios") << QStringList{"PMQ.05=N"} << QStringList{"mnuRelatorios"};
        QTest::newRow("reports") << QStringList{"PMQ.05.02=N", "PMQ.05.03=N"} << QStringList{"mnuRelProdutos", "mnuRelEstoque"};
    }

    void commandsFollowTheRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, hidden);
        setRights(kVendas, rights);
        reread();
        ScriptedDialogs dialogs;
        TfrmPlimo form;
        // The name is typed in lower case, while the status bar shows the stored name of user ANA.
        runStartup(form, QStringLiteral("ana"));
        QCOMPARE(form.StatusBarPanels[0]->text(), QStringLiteral("Usuário: NOME DE ANA"));
        QCOMPARE(hiddenCommands(form), hidden);
        QVERIFY(dialogs.calls().isEmpty());
    }

    // With no code registered every command shows, the one hidden by design included.
    void codesNotRegistered()
    {
        reread();
        ScriptedDialogs dialogs;
        TfrmPlimo form;
        // mnuCadConfiguracao is hidden before start-up; with no codes registered, start-up shows
        // it.
        QVERIFY(!form.mnuCadConfiguracao->isVisible());
        runStartup(form, QStringLiteral("ana"));
        QCOMPARE(hiddenCommands(form), QStringList{});
    }

    // Each login shows that user's commands, whoever logged in before.
    void theNextLoginShowsItsOwnCommands()
    {
        setRights(kVendas, {"PMQ.02=N", "01.01.50=N"});
        reread();
        ScriptedDialogs dialogs;
        TfrmPlimo form;
        const QStringList vendas{"mnuCadConfiguracao", "mnuMovimento", "ToolbarButton972", "ToolbarButton974",
                                 "btnMovInventarios", "ToolbarButton976"};
        runStartup(form, QStringLiteral("ana"));
        QCOMPARE(hiddenCommands(form), vendas);
        // BETO's group has no rights rows, so after ANA's hidden commands nothing stays hidden.
        runStartup(form, QStringLiteral("beto"));
        QCOMPARE(form.StatusBarPanels[0]->text(), QStringLiteral("Usuário: NOME DE BETO"));
        QCOMPARE(hiddenCommands(form), QStringList{});
        runStartup(form, QStringLiteral("ana"));
        QCOMPARE(hiddenCommands(form), vendas);
        // Right after a user of another group: his group is gone, so no rights rows.
        runStartup(form, QStringLiteral("caio"));
        QCOMPARE(hiddenCommands(form), QStringList{});
        QVERIFY(dialogs.calls().isEmpty());
    }

    void moduleRefused()
    {
        setRights(kVendas, {"PMQ=N"});
        reread();
        ScriptedDialogs dialogs;
        TfrmPlimo form;
        ModalScript modals;
        testsupport::logInWhenAsked(modals, QStringLiteral("ana"), QStringLiteral("x"));
        // "PMQ=N" refuses the whole module: the timer shows the message and ends the process, and
        // the command hiding never runs, so mnuCadConfiguracao stays hidden.
        QVERIFY_THROWS_EXCEPTION(os::ProcessEnded, form.tmrLoginTimer());
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Este usuário não tem acesso a este módulo")});
        QVERIFY(!form.mnuCadConfiguracao->isVisible());
    }

    // Giving up at the login ends the program: nothing of the sequence runs after it.
    void loginEndsTheProgram()
    {
        setRights(kVendas, {"PMQ=N"});
        reread();
        ScriptedDialogs dialogs;
        TfrmPlimo form;
        // An empty name gives up at the login, before any rights are read.
        runStartup(form, QString());
        QVERIFY(os::programEnding());
        QVERIFY(form.StatusBarPanels[0]->text().isEmpty());
        QVERIFY(dialogs.calls().isEmpty());
        // Only the command hidden when the form is built remains hidden.
        QCOMPARE(hiddenCommands(form), QStringList{"mnuCadConfiguracao"});
    }

private:
    // Members are destroyed in reverse order, so the data module goes before the installation it
    // was built from; cleanupTestCase resets it earlier, while the test object still exists.
    std::unique_ptr<os::ProcessEndTrap> m_trap;
    std::unique_ptr<testsupport::Installation> m_installation;
    std::unique_ptr<TdtmSistema> m_sistema;
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestRights>(argc, argv);
}

#include "tst_rights.moc"
