// The finance data module: its declarations against the database, the lists this program
// reads from it, and the record rules of the finance tables.
#include "core/Abort.h"
#include "core/Money.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmSistema.h"
#include "os/Clock.h"
#include "support/Declarations.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QtTest>
#include <memory>

using core::Money;
using testsupport::Installation;
using testsupport::ScriptedDialogs;

namespace {

// Reads the literal as UTF-8, since table texts and expected strings hold accented letters such as
// 'Fábrica'.
QString S(const char *text) { return QString::fromUtf8(text); }

// Each amount goes through Money::fromDouble, so it is rounded to ten-thousandths before it
// reaches a field.
Money reais(double value) { return Money::fromDouble(value); }

// Every row of a dataset's field, in order.
QStringList valores(ds::Dataset &d, const char *field)
{
    QStringList list;
    // The walk ends with the dataset at eof. A caller that needs a current row afterwards must
    // position it again, as the cost centre test does with first().
    for (d.first(); !d.eof(); d.next())
        list << d[S(field)].asString();
    return list;
}

} // namespace

// Each slot runs on its own database, system module and finance module. init builds them before
// every slot and cleanup tears them down after it, so rows written by one test are not seen by the
// next.
class TestBresmoltra : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it
    // Raw SQL through exec and scalar goes around the finance module, both to lay down rows the
    // module did not write and to read back what it saved.
    std::unique_ptr<Installation> m_inst;
    // Its IdUsuario of 7 is the value the tests later expect in each ID_USUARIO column the module
    // fills.
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<TdtmBresmoltra> m_brm;

    TdtmBresmoltra &brm() { return *m_brm; }
    // Reads a single count; a null or non-numeric scalar converts to 0.
    int contar(const QString &sql) const { return m_inst->scalar(sql).toInt(); }

    // Ten accounts spread over the columns the chart views filter on. They include analytic 'A'
    // and synthetic 'S' kinds, groups A, P, R and D, active and inactive accounts, and accounts
    // with and without a current account.
    void contas()
    {
        // id, title, classification, kind, group, status, current account
        const char *const linhas[] = {
            "1, 'Caixa', '1.1.01', 'A', 'A', 'A', 'S'",      "2, 'Ativo', '1', 'S', 'A', 'A', 'N'",
            "3, 'Bancos antigos', '1.1.09', 'A', 'A', 'I', 'S'", "4, 'Fornecedores', '2.1.01', 'A', 'P', 'A', 'N'",
            "5, 'Vendas', '3.1.01', 'A', 'R', 'A', 'N'",     "6, 'Receitas', '3', 'S', 'R', 'A', 'N'",
            "7, 'Material', '4.1.02', 'A', 'D', 'A', 'N'",   "8, 'Aluguel', '4.1.01', 'A', 'D', 'A', 'N'",
            "9, 'Luz', '4.1.03', 'A', 'D', 'I', 'N'",        "10, 'Serviços', '3.1.02', 'A', 'R', 'I', 'N'"};
        // Each row is a fixed literal spliced into VALUES through arg, in the column order listed
        // above.
        for (const char *l : linhas)
            m_inst->exec(S("INSERT INTO BRM_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, TP_GRUPO, "
                           "TP_SITUACAO, TP_CONTACORRENTE) VALUES (%1)").arg(S(l)));
    }
    // Two active centres and one inactive one, 'Fábrica'. The classifications 1.00, 1.01 and 1.02
    // fix the order the lists show them in.
    void centrosCusto()
    {
        m_inst->exec(S("INSERT INTO BRM_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, CD_CLASSIFICACAO, TP_SITUACAO) VALUES (1, 'Loja', '1.01', 'A')"));
        m_inst->exec(S("INSERT INTO BRM_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, CD_CLASSIFICACAO, TP_SITUACAO) VALUES (2, 'Fábrica', '1.02', 'I')"));
        m_inst->exec(S("INSERT INTO BRM_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, CD_CLASSIFICACAO, TP_SITUACAO) VALUES (3, 'Administração', '1.00', 'A')"));
    }
    // Writes the single configuration row. The asset and client codes are bound so tests can vary
    // them, while the interest of 0.33 and fine of 2 feed the overdue receivable figures.
    void configuracao(const QString &ativo = S("1"), const QString &clientes = S("1.1.2"))
    {
        m_inst->exec(S("INSERT INTO BRM_CONFIGURACAO (ID_CONFIGURACAO, CD_CONTA_ATIVO, CD_CONTA_PASSIVO, CD_CONTA_RECEITAS, "
                       "CD_CONTA_DESPESAS, CD_CONTA_CLIENTES, PR_JUROS, PR_MULTA) VALUES (1, :A, '2', '3', '4', :C, 0.33, 2)"),
                     {{"A", ativo}, {"C", clientes}});
    }
    // Lays down a small linked data set on top of the configuration, accounts and centres. It is
    // enough for every dataset to open on a row and for the detail lists to have rows to follow.
    void preencher()
    {
        configuracao();
        contas();
        centrosCusto();
        m_inst->exec(S("INSERT INTO BRM_CLIENTES (ID_CLIENTE, TX_NOME, ID_PLANOCONTA) VALUES (5, 'JOSÉ DA SILVA', 1)"));
        // This contact keeps client 5 from being deleted until the contact is removed.
        m_inst->exec(S("INSERT INTO BRM_CLIENTES_CONTATOS (ID_CONTATO, ID_CLIENTE) VALUES (1, 5)"));
        m_inst->exec(S("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME, ID_PLANOCONTA) VALUES (1, 'Tintas Sul', 4)"));
        // This supplier has a null account. Payable 2 below also has none, and the supplier test
        // shows the two nulls do not match.
        m_inst->exec(S("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (2, 'Sem Conta')"));
        m_inst->exec(S("INSERT INTO BRM_FORNECEDORES_CONTATOS (ID_CONTATO, ID_FORNECEDOR, TX_NOME, TP_PRINCIPAL) VALUES (1, 1, 'Ana', 'S')"));
        m_inst->exec(S("INSERT INTO BRM_PAGAMENTOS (ID_PAGAMENTO, TP_PAGAMENTO, ID_CONTA_CREDITO, VL_DOCUMENTO) VALUES (1, 'R', 4, 10)"));
        m_inst->exec(S("INSERT INTO BRM_PAGAMENTOS (ID_PAGAMENTO, TP_PAGAMENTO, VL_DOCUMENTO) VALUES (2, 'R', 20)"));
        // Debit account 1 is client 5's account, which is how the client's receivables list finds
        // this row.
        m_inst->exec(S("INSERT INTO BRM_RECEBIMENTOS (ID_RECEBIMENTO, TP_RECEBIMENTO, ID_CONTA_DEBITO, VL_DOCUMENTO) VALUES (1, 'R', 1, 30)"));
        // The bank account also uses account 1, so that account outlives the deletion of client 5.
        m_inst->exec(S("INSERT INTO BRM_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA) VALUES (1, 'Banco', 1)"));
        m_inst->exec(S("INSERT INTO BRM_BANCARIO (ID_MOVIMENTO, ID_CONTABANCARIA, DT_MOVIMENTO) VALUES (1, 1, :D)"),
                     {{"D", QDateTime(QDate(2024, 6, 3), QTime(0, 0))}});
        // 12.5 is the amount the cheque list must spell out in words.
        m_inst->exec(S("INSERT INTO BRM_CHEQUES (ID_CHEQUE, ID_CONTABANCARIA, CD_CHEQUE, VL_CHEQUE) VALUES (1, 1, '000001', 12.5)"));
        // Each of these tables gets a SIS_CODIGOS entry of 20, above every ID inserted here.
        for (const char *tabela : {"BRM_CLIENTES", "BRM_FORNECEDORES", "BRM_PAGAMENTOS", "BRM_RECEBIMENTOS", "BRM_CHEQUES",
                                   "BRM_PLANOCONTAS", "BRM_CENTROSCUSTO", "BRM_CONTASBANCARIAS", "BRM_BANCARIO"})
            m_inst->exec(S("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (:T, 20)"), {{"T", S(tabela)}});
        m_inst->exec(S("INSERT INTO BRM_CONTASCAIXA (ID_CONTACAIXA, TX_DESCRICAO, ID_PLANOCONTA) VALUES (1, 'Caixa', 1)"));
        m_inst->exec(S("INSERT INTO BRM_CAIXA (ID_MOVIMENTO, ID_CONTACAIXA, DT_MOVIMENTO) VALUES (1, 1, :D)"),
                     {{"D", QDateTime(QDate(2024, 6, 3), QTime(0, 0))}});
    }
    // A new payable of this document value, paid this much, through the module.
    void pagamento(double documento, double pago, double desconto = 0, const QString &descricao = S("NF 123"))
    {
        ds::Dataset &p = *brm().tblPagamentos;
        if (!p.active())
            p.open();
        p.append();
        p[S("VL_DOCUMENTO")].setAsMoney(reais(documento));
        p[S("VL_PAGAMENTO")].setAsMoney(reais(pago));
        p[S("VL_DESCONTO")].setAsMoney(reais(desconto));
        p[S("TX_DESCRICAO")].setAsString(descricao);
        p[S("ID_CONTA_CREDITO")].setAsInteger(4);
        p[S("ID_CENTROCUSTO")].setAsInteger(1);
        p[S("DT_EMISSAO")].setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        p[S("DT_PAGAMENTO")].setAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    }

private slots:
    // Order matters here. The scripted dialogs exist before anything can show a box, and the
    // installation exists before the system module that takes its environment. The clock is fixed
    // at 20 March 2024 09:30 UTC before the finance module is built, and linkModules runs last so
    // the new module is among those it links.
    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
        m_sistema->IdUsuario = 7;
        m_sistema->Modulo = S("PLIMO");
        os::Clock::setNow([] { return QDateTime(QDate(2024, 3, 20), QTime(9, 30), Qt::UTC); });
        m_brm = std::make_unique<TdtmBresmoltra>();
        data::DataModule::linkModules();
    }
    // Destroys everything in the reverse order of init and restores the clock, so the next slot
    // starts without this one's modules, database or fixed time.
    void cleanup()
    {
        m_brm.reset();
        m_sistema.reset();
        m_inst.reset();
        os::Clock::reset();
        m_dialogs.reset();
    }

    // Checks every declaration against the database and pins their count at 72. It also checks
    // that the module starts with Inicial at "N" and no dataset open.
    void declarationsAgreeWithTheDatabase()
    {
        const QStringList problems = testsupport::declarationProblems(brm());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(brm().declarations().size(), 72);
        QVERIFY(brm().dataSource(S("dtsFormasRecebimentosTaxas")));
        QVERIFY(!brm().dataSource(S("dtsCarteiras")));
        QCOMPARE(brm().Inicial, S("N"));
        QVERIFY(!brm().tblClientes->active());  // nothing is opened at creation
        // The client lists' two lookups wait for the client-relations module.
        QCOMPARE(data::DataModule::pendingLinks(),
                 (QStringList{S("dtmBresmoltra.tblClientes -> dtmYorvesta.tblSegmentos"),
                              S("dtmBresmoltra.tblClientes -> dtmYorvesta.tblAtividades")}));
    }

    // Each declared query is opened twice, once on an empty database and once over the linked data
    // set.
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
            preencher();
        // Masters are declared before their details, so each detail opens on its master's row.
        for (const data::Declaration &d : brm().declarations()) {
            ds::Query *q = brm().dataset(d.name);
            // A detail may already have been opened along with its master, so only inactive
            // datasets are opened here.
            if (!q->active())
                q->open();
            QVERIFY2(q->active(), qPrintable(d.name));
        }
        if (!filled)
            return;
        // The filled run checks what joins and lookups bring in: client 5's contact and
        // receivable, the bank account's chart account, the cheque's bank name, and its 12.5
        // spelled out in words.
        QCOMPARE(brm().tblClientesContatos->recordCount(), 1);
        QCOMPARE(brm().tblClientesRecebimentos->recordCount(), 1);
        QCOMPARE(brm().tblBancario->fieldByName(S("ID_PLANOCONTA"))->asInteger(), 1);
        QCOMPARE(brm().tblCheques->fieldByName(S("TX_CONTABANCARIA"))->asString(), S("Banco"));
        QCOMPARE(brm().tblCheques->fieldByName(S("TX_EXTENSO"))->asString(), S("(doze reais e cinqüenta centavos)"));
        QVERIFY(brm().tblPatrimonio->findField(S("TX_DESCRICAO")));  // no declarations: every column
    }

    void costCentreListOffersOnlyActiveOnesAndTheParentListTheOthers()
    {
        centrosCusto();
        brm().tblCentrosCusto->open();
        // Only active centres appear, ordered by classification: Administração (1.00) before Loja
        // (1.01), with the inactive Fábrica left out.
        QCOMPARE(valores(*brm().tblCentrosCusto, "TX_TITULO"), (QStringList{S("Administração"), S("Loja")}));
        // A row pointing to an inactive cost centre finds no title.
        QCOMPARE(brm().tblCentrosCusto->lookup(S("ID_CENTROCUSTO"), {2}, S("TX_TITULO")), QVariant());
        // The parent list opened with it: every cost centre but the current one, active or not.
        QVERIFY(brm().tblCentrosCustoPai->active());
        // valores left the list at eof. On its first row, Administração, the parent list shows the
        // other two, the inactive Fábrica included.
        brm().tblCentrosCusto->first();
        QCOMPARE(valores(*brm().tblCentrosCustoPai, "TX_TITULO"), (QStringList{S("Loja"), S("Fábrica")}));
        // With Loja current, the parent list shows the other two centres, still in classification
        // order.
        brm().tblCentrosCusto->locate(S("ID_CENTROCUSTO"), 1);
        QCOMPARE(valores(*brm().tblCentrosCustoPai, "TX_TITULO"), (QStringList{S("Administração"), S("Fábrica")}));
    }

    // Lists which seeded accounts each view keeps. Debit keeps only Caixa, since Ativo is
    // synthetic and Bancos antigos inactive. Expense lists Aluguel before Material by
    // classification, without the inactive Luz. The whole chart lists all ten in classification
    // order, inactive ones included.
    void chartOfAccountsViews_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("debit") << S("tblContasDebito") << QStringList{S("Caixa")};
        QTest::newRow("credit") << S("tblContasCredito") << QStringList{S("Fornecedores")};
        QTest::newRow("revenue") << S("tblContasReceitas") << QStringList{S("Vendas")};
        QTest::newRow("expense") << S("tblContasDespesas") << QStringList{S("Aluguel"), S("Material")};
        QTest::newRow("current account") << S("tblContasCorrente") << QStringList{S("Caixa")};
        QTest::newRow("synthetic revenue") << S("tblReceitasSinteticas") << QStringList{S("Receitas")};
        QTest::newRow("whole chart") << S("tblPlanoContas")
                                     << QStringList{S("Ativo"), S("Caixa"), S("Bancos antigos"), S("Fornecedores"),
                                                    S("Receitas"), S("Vendas"), S("Serviços"), S("Aluguel"),
                                                    S("Material"), S("Luz")};
    }
    void chartOfAccountsViews()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, titles);
        contas();
        ds::Query *q = brm().dataset(view);
        q->open();
        QCOMPARE(valores(*q, "TX_TITULO"), titles);
    }

    void accountTitlesWithTheirClassification()
    {
        contas();
        brm().tblContasDespesas->open();
        brm().tblContasReceitas->open();
        brm().tblReceitasSinteticas->open();
        // The computed titles join the title and the classification, as in 'Material (4.1.02)'.
        QVERIFY(brm().tblContasDespesas->locate(S("ID_PLANOCONTA"), 7));
        QCOMPARE((*brm().tblContasDespesas)[S("TX_TITULO_DESPESA")].asString(), S("Material (4.1.02)"));
        // There is no locate here: the revenue list opens on Vendas, the only revenue account it
        // keeps.
        QCOMPARE((*brm().tblContasReceitas)[S("TX_TITULO_RECEITA")].asString(), S("Vendas (3.1.01)"));
        QCOMPARE((*brm().tblReceitasSinteticas)[S("TX_TITULO_RECEITA")].asString(), QString());  // no handler there

        // An account made inactive leaves the list once it is read again; rows keep its ID.
        m_inst->exec(S("UPDATE BRM_PLANOCONTAS SET TP_SITUACAO = 'I' WHERE ID_PLANOCONTA = 7"));
        brm().tblContasDespesas->refresh();
        // After the refresh only Aluguel (4.1.01) is left, while the rows that point to account 7
        // are untouched.
        QCOMPARE(valores(*brm().tblContasDespesas, "TX_TITULO_DESPESA"), QStringList{S("Aluguel (4.1.01)")});
    }

    void supplierDetailsFollowTheSupplier()
    {
        preencher();
        brm().tblFornecedores->open();
        brm().tblFornecedoresContatos->open();
        brm().tblFornecedoresPagamentos->open();
        // Suppliers come out by name, so 'Sem Conta' precedes 'Tintas Sul' despite its higher ID.
        QCOMPARE(valores(*brm().tblFornecedores, "TX_NOME"), (QStringList{S("Sem Conta"), S("Tintas Sul")}));
        QVERIFY(brm().tblFornecedores->locate(S("ID_FORNECEDOR"), 1));
        // With supplier 1 current, the details show its contact Ana and payable 1, whose credit
        // account 4 is the supplier's account.
        QCOMPARE(valores(*brm().tblFornecedoresContatos, "TX_NOME"), QStringList{S("Ana")});
        QCOMPARE(valores(*brm().tblFornecedoresPagamentos, "ID_PAGAMENTO"), QStringList{S("1")});
        // A supplier with no account has no payables, not those of every null account.
        QVERIFY(brm().tblFornecedores->locate(S("ID_FORNECEDOR"), 2));
        // Payable 2 also has a null credit account, yet it is not listed for supplier 2.
        QCOMPARE(brm().tblFornecedoresPagamentos->recordCount(), 0);
        QCOMPARE(brm().tblFornecedoresContatos->recordCount(), 0);
    }

    void aClientWhoseDeleteFailsLeavesEveryRowAsItWas()
    {
        preencher();
        brm().tblPlanoContas->open();
        brm().tblClientes->open();
        QVERIFY(brm().tblClientes->locate(S("ID_CLIENTE"), 5));
        // The client still has a contact: the database refuses the delete.
        try {
            // remove throws core::Abort once the database refuses. The one dialog call and the
            // counts below show that neither the client nor any account was removed.
            brm().tblClientes->remove();
            QFAIL("the delete should have been refused");
        } catch (const core::Abort &) {
        }
        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_CLIENTES WHERE ID_CLIENTE = 5")), 1);
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PLANOCONTAS")), 10);
        // The chart list itself still holds account 1 after the failed delete.
        QVERIFY(brm().tblPlanoContas->locate(S("ID_PLANOCONTA"), 1));

        // Once it can go, its account goes with it, unless another record still uses it.
        m_inst->exec(S("DELETE FROM BRM_CLIENTES_CONTATOS"));
        brm().tblClientes->remove();
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_CLIENTES")), 0);
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PLANOCONTAS WHERE ID_PLANOCONTA = 1")), 1);  // the bank's too
        // Client 6 is the only record on account 8, so removing it removes that account. The
        // refresh is needed because this row was inserted past the module.
        m_inst->exec(S("INSERT INTO BRM_CLIENTES (ID_CLIENTE, TX_NOME, ID_PLANOCONTA) VALUES (6, 'Só', 8)"));
        brm().tblClientes->refresh();
        QVERIFY(brm().tblClientes->locate(S("ID_CLIENTE"), 6));
        brm().tblClientes->remove();
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PLANOCONTAS WHERE ID_PLANOCONTA = 8")), 0);
    }

    void newClientInThisProgramMakesNoAccount()
    {
        configuracao();
        brm().tblClientes->open();
        brm().tblClientes->append();
        (*brm().tblClientes)[S("TX_NOME")].setAsString(S("ACME LTDA "));
        (*brm().tblClientes)[S("TX_FANTASIA")].setAsString(S("Acme"));
        (*brm().tblClientes)[S("CD_CLIENTE")].setAsString(S("X1"));
        (*brm().tblClientes)[S("TX_ENDERECO")].setAsString(S("Rua A"));
        (*brm().tblClientes)[S("NR_NUMERO")].setAsInteger(10);
        (*brm().tblClientes)[S("TX_COMPLEMENTO")].setAsString(S("ap 2"));
        (*brm().tblClientes)[S("TP_ESTADOCIVIL")].setAsString(S("V"));
        brm().tblClientes->post();
        // With the default account origin, posting a client creates no chart account.
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PLANOCONTAS")), 0);
        ds::Dataset &c = *brm().tblClientes;
        // On post, the address and number are copied into the billing and delivery columns, and
        // the combined texts are built. The name's trailing blank is dropped before the trade name
        // in brackets, address parts are joined by single spaces, and the marital code V reads as
        // Viúvo(a).
        QCOMPARE(c[S("CD_CLIENTE")].asString(), S("X1"));
        QCOMPARE(c[S("TX_COB_ENDERECO")].asString(), S("Rua A"));
        QCOMPARE(c[S("NR_ENT_NUMERO")].asInteger(), 10);
        QCOMPARE(c[S("TX_NOME_COMPLETO")].asString(), S("ACME LTDA (Acme)"));
        QCOMPARE(c[S("TX_ENDERECO_COMPLETO")].asString(), S("Rua A 10 ap 2"));
        QCOMPARE(c[S("TX_ESTADOCIVIL")].asString(), S("Viúvo(a)"));
        // A new client starts active and carries the user ID 7 from the system module.
        QCOMPARE(c[S("TP_SITUACAO")].asString(), S("A"));
        QCOMPARE(m_inst->scalar(S("SELECT ID_USUARIO FROM BRM_CLIENTES")).toInt(), 7);
    }

    void mirroredClientAccount()
    {
        configuracao(S("1"), S("1.1.2"));
        // Origin "C" makes posting a client create a chart account for it.
        brm().OrigemPlanoContas = S("C");
        brm().tblClientes->open();
        brm().tblClientes->append();
        (*brm().tblClientes)[S("TX_NOME")].setAsString(S("Maria"));
        brm().tblClientes->post();
        const int conta = (*brm().tblClientes)[S("ID_PLANOCONTA")].asInteger();
        QVERIFY(conta > 0);
        // The new account takes the client code 1.1.2 as classification, group A from asset code
        // 1, the client's name as title and kind A. That is why the debit list then shows it
        // alone.
        QCOMPARE(m_inst->scalar(S("SELECT CD_CLASSIFICACAO || '|' || TP_GRUPO || '|' || TX_TITULO || '|' || TP_CONTA "
                                  "FROM BRM_PLANOCONTAS WHERE ID_PLANOCONTA = :ID"), {{"ID", conta}}).toString(),
                 S("1.1.2|A|Maria|A"));
        brm().tblContasDebito->open();
        QCOMPARE(valores(*brm().tblContasDebito, "TX_TITULO"), QStringList{S("Maria")});
    }

    // Each row gives the asset code, a classification, and the group the posted account must get.
    // TP_SITUACAO becomes A in every case.
    void accountGroupFromTheClassification_data()
    {
        QTest::addColumn<QString>("ativo");
        QTest::addColumn<QString>("classificacao");
        QTest::addColumn<QString>("grupo");
        // 3.1.01 gets the revenue group R from code 3, and 1.1 gets A from asset code 1.
        QTest::newRow("revenue") << S("1") << S("3.1.01") << S("R");
        QTest::newRow("asset") << S("1") << S("1.1") << S("A");
        // With asset code 1.1, an account classified exactly 1.1 gets no group.
        QTest::newRow("a longer code never matches") << S("1.1") << S("1.1") << QString();
        // A configuration row with no codes at all, together with an empty classification, gives
        // group D.
        QTest::newRow("empty classification, empty codes") << QString() << QString() << S("D");
    }
    void accountGroupFromTheClassification()
    {
        QFETCH(QString, ativo);
        QFETCH(QString, classificacao);
        QFETCH(QString, grupo);
        // The empty case needs a bare configuration row, so every code stays null instead of
        // taking configuracao's defaults.
        if (classificacao.isEmpty())
            m_inst->exec(S("INSERT INTO BRM_CONFIGURACAO (ID_CONFIGURACAO) VALUES (1)"));
        else
            configuracao(ativo);
        ds::Dataset &p = *brm().tblPlanoContas;
        p.open();
        p.append();
        p[S("TX_TITULO")].setAsString(S("Conta"));
        p[S("CD_CLASSIFICACAO")].setAsString(classificacao);
        p.post();
        QCOMPARE(p[S("TP_GRUPO")].asString(), grupo);
        QCOMPARE(p[S("TP_SITUACAO")].asString(), S("A"));
    }

    // Paying 60 of a 100 document splits it on post. The saved row is cut to the 60 paid and
    // settled as B. A new open row, A, carries the 40 left with the same credit account and cost
    // centre, issued 1 March and due on the payment date of 15 March. Both descriptions get the
    // 'Pgtº.Parc. - ' prefix.
    void partialPaymentLeavesAnOpenRemainder()
    {
        pagamento(100, 60);
        brm().tblPagamentos->post();
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS")), 2);
        // The CAST to NUMERIC(9,2) fixes the text form of the amount, so the string compare does
        // not depend on the column's own scale.
        const QString pago = m_inst->scalar(S("SELECT CAST(VL_DOCUMENTO AS NUMERIC(9,2)) || '|' || TP_SITUACAO || '|' || TX_DESCRICAO "
                                               "FROM BRM_PAGAMENTOS WHERE VL_PAGAMENTO > 0")).toString();
        QCOMPARE(pago, S("60.00|B|Pgtº.Parc. - NF 123"));
        const QString resto = m_inst->scalar(
            S("SELECT CAST(VL_DOCUMENTO AS NUMERIC(9,2)) || '|' || TP_SITUACAO || '|' || TX_DESCRICAO || '|' || ID_CONTA_CREDITO "
              "|| '|' || ID_CENTROCUSTO || '|' || TP_LANCAMENTO FROM BRM_PAGAMENTOS WHERE VL_PAGAMENTO IS NULL")).toString();
        QCOMPARE(resto, S("40.00|A|Pgtº.Parc. - NF 123|4|1|BRM"));
        QCOMPARE(m_inst->scalar(S("SELECT DT_VENCIMENTO FROM BRM_PAGAMENTOS WHERE VL_PAGAMENTO IS NULL")).toDateTime().date(),
                 QDate(2024, 3, 15));
        QCOMPARE(m_inst->scalar(S("SELECT DT_EMISSAO FROM BRM_PAGAMENTOS WHERE VL_PAGAMENTO IS NULL")).toDateTime().date(),
                 QDate(2024, 3, 1));
        // The split flag is back at N once the post has finished.
        QCOMPARE(brm().PagamentoParcial, S("N"));
    }

    void paymentStatus_data()
    {
        QTest::addColumn<double>("pago");
        QTest::addColumn<double>("desconto");
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        // Paid plus discount, 60 + 40, covers the 100 document, so no remainder is made and A
        // becomes B.
        QTest::newRow("paid with discount: no split") << 60.0 << 40.0 << S("A") << S("B");
        // With nothing paid, a row typed as B goes back to open A.
        QTest::newRow("nothing paid") << 0.0 << 0.0 << S("B") << S("A");
        // Only A and B are switched; any other letter stays as typed, even when the document is
        // fully paid.
        QTest::newRow("another letter is kept") << 100.0 << 0.0 << S("X") << S("X");
    }
    void paymentStatus()
    {
        QFETCH(double, pago);
        QFETCH(double, desconto);
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        pagamento(100, pago, desconto);
        (*brm().tblPagamentos)[S("TP_SITUACAO")].setAsString(antes);
        brm().tblPagamentos->post();
        // One row in every case shows that no remainder was split off.
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS")), 1);
        QCOMPARE(m_inst->scalar(S("SELECT TP_SITUACAO FROM BRM_PAGAMENTOS")).toString(), depois);
    }

    void aFailedOrCancelledPartialPaymentLeavesNoRemainderBehind()
    {
        // The save fails after the split was worked out: a required key is missing.
        pagamento(100, 60);
        (*brm().tblPagamentos)[S("ID_PAGAMENTO")].clear();
        // With the key cleared, the post fails with ds::Error after the split was worked out. The
        // cancel and the flag back at N show that split was dropped.
        QVERIFY_THROWS_EXCEPTION(ds::Error, brm().tblPagamentos->post());
        brm().tblPagamentos->cancel();
        QCOMPARE(brm().PagamentoParcial, S("N"));

        // Nothing that is saved next lays down a remainder nobody owes.
        pagamento(50, 50);
        brm().tblPagamentos->post();
        brm().tblRecebimentos->open();
        brm().tblRecebimentos->append();
        (*brm().tblRecebimentos)[S("VL_DOCUMENTO")].setAsMoney(reais(30));
        brm().tblRecebimentos->post();
        // Neither the full payment nor the receipt picks up the 40 from the failed split: each
        // table holds one row.
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS")), 1);
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_RECEBIMENTOS")), 1);

        // A failed save of a split row tried again keeps its remainder, once.
        pagamento(100, 70);
        // The key is kept so it can be restored after the failed post.
        const QVariant id = (*brm().tblPagamentos)[S("ID_PAGAMENTO")].value();
        (*brm().tblPagamentos)[S("ID_PAGAMENTO")].clear();
        QVERIFY_THROWS_EXCEPTION(ds::Error, brm().tblPagamentos->post());
        (*brm().tblPagamentos)[S("ID_PAGAMENTO")].setValue(id);
        brm().tblPagamentos->post();
        // Two posts of the same 100 with 70 paid still leave just one remainder. The table holds
        // the earlier 50 payment, the paid 70 and a single open 30.
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS")), 3);
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS WHERE VL_DOCUMENTO = 30 AND TP_SITUACAO = 'A'")), 1);
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS WHERE VL_DOCUMENTO = 70 AND TP_SITUACAO = 'B'")), 1);
    }

    void aLongDescriptionIsCutToItsColumn()
    {
        const QString longa(95, QLatin1Char('x'));
        pagamento(100, 60, 0, longa);
        brm().tblPagamentos->post();
        // The 13-character prefix plus 95 characters makes 108, so both the paid row and the
        // remainder keep the first 100 characters.
        const QString esperada = (S("Pgtº.Parc. - ") + longa).left(100);
        QCOMPARE(contar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS")), 2);
        QCOMPARE(m_inst->scalar(S("SELECT COUNT(*) FROM BRM_PAGAMENTOS WHERE TX_DESCRICAO = :T"), {{"T", esperada}}).toInt(), 2);
    }

    void amountsInWords_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("extenso");
        // With no cents the words end in a blank, a negative amount gets ' negativo' after a
        // double blank, and zero gives just the brackets.
        QTest::newRow("whole") << 101.0 << S("(cento e um reais )");
        QTest::newRow("cents") << 2.5 << S("(dois reais e cinqüenta centavos)");
        QTest::newRow("negative") << -5.0 << S("(cinco reais  negativo)");
        QTest::newRow("zero") << 0.0 << S("()");
    }
    void amountsInWords()
    {
        QFETCH(double, valor);
        QFETCH(QString, extenso);
        // Document and payment get the same amount, and the words are read before any post.
        pagamento(valor, valor);
        QCOMPARE((*brm().tblPagamentos)[S("TX_EXTENSO")].asString(), extenso);
        brm().tblRecebimentos->open();
        brm().tblRecebimentos->append();
        (*brm().tblRecebimentos)[S("VL_RECEBIMENTO")].setAsMoney(reais(valor));
        QCOMPARE((*brm().tblRecebimentos)[S("TX_EXTENSO")].asString(), extenso);
    }

    void receiptStatus_data()
    {
        QTest::addColumn<QString>("prioridade");
        QTest::addColumn<double>("recebido");
        QTest::addColumn<QString>("situacao");
        // With priority S, a receipt at most 0.05 under the 100 document counts as settled. 99.95
        // is 999500 units, exactly 500 short, so it still settles, while 99.94 stays open.
        QTest::newRow("within five cents") << S("S") << 99.96 << S("B");
        QTest::newRow("exactly five cents") << S("S") << 99.95 << S("B");
        QTest::newRow("beyond five cents") << S("S") << 99.94 << S("A");
        // With priority N, only the exact amount settles the receivable.
        QTest::newRow("exact only") << S("N") << 99.96 << S("A");
        QTest::newRow("exact") << S("N") << 100.0 << S("B");
    }
    void receiptStatus()
    {
        QFETCH(QString, prioridade);
        QFETCH(double, recebido);
        QFETCH(QString, situacao);
        ds::Dataset &r = *brm().tblRecebimentos;
        r.open();
        r.append();
        r[S("VL_DOCUMENTO")].setAsMoney(reais(100));
        r[S("VL_RECEBIMENTO")].setAsMoney(reais(recebido));
        r[S("TP_PRIORIDADE")].setAsString(prioridade);
        r[S("DT_RECEBIMENTO")].setAsDateTime(QDateTime(QDate(2024, 3, 18), QTime(0, 0)));
        r.post();
        QCOMPARE(r[S("TP_SITUACAO")].asString(), situacao);
        // The credit date defaults to the receipt date, and the entry ID repeats the receivable's
        // own ID.
        QCOMPARE(r[S("DT_CREDITO")].asDateTime().date(), QDate(2024, 3, 18));
        QCOMPARE(r[S("ID_LANCAMENTO")].asInteger(), r[S("ID_RECEBIMENTO")].asInteger());
    }

    void overdueReceivables_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<bool>("semVencimento");
        QTest::addColumn<int>("dias");
        QTest::addColumn<double>("devido");
        // The due date, 1 June 2024, is a Saturday. On Monday nothing counts as late, so the fixed
        // discount of 5 still applies and 95 is owed.
        QTest::newRow("Saturday due, Monday") << QDate(2024, 6, 3) << false << 0 << 95.0;
        // On Tuesday one day is late, so the discount is lost. The 100 then gains the fine of 2
        // and one day's interest of 0.33: 100 + 2 + 0.33 = 102.33.
        QTest::newRow("Saturday due, Tuesday") << QDate(2024, 6, 4) << false << 1 << 102.33;
        // Without a due date no day is counted as late, even on Tuesday.
        QTest::newRow("no due date") << QDate(2024, 6, 4) << true << 0 << 95.0;
    }
    void overdueReceivables()
    {
        QFETCH(QDate, hoje);
        QFETCH(bool, semVencimento);
        QFETCH(int, dias);
        QFETCH(double, devido);
        configuracao();
        // Each row moves the clock to its own day at 15:00 UTC, replacing the time set in init.
        os::Clock::setNow([hoje] { return QDateTime(hoje, QTime(15, 0), Qt::UTC); });
        brm().tblConfiguracao->open();
        ds::Dataset &r = *brm().tblRecebimentos;
        r.open();
        r.append();
        r[S("VL_DOCUMENTO")].setAsMoney(reais(100));
        r[S("VL_BOLETO_DESCONTO_FIXO")].setAsMoney(reais(5));
        if (!semVencimento)
            r[S("DT_VENCIMENTO")].setAsDateTime(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
        // These figures are computed while the row is still being edited, without any post.
        QCOMPARE(r[S("NR_DIAS_ATRASO")].asInteger(), dias);
        QCOMPARE(r[S("VL_DEVIDO")].asMoney(), reais(devido));
        QCOMPARE(r[S("VL_IMPOSTO")].asMoney(), reais(2));
        QCOMPARE(r[S("VL_DESCONTO_ATUAL")].asMoney(), dias > 0 ? Money() : reais(5));
        QCOMPARE(r[S("PR_BOLETO_JUROS")].asMoney(), reais(0.33));
    }

    void termsAreKeptInRange_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("saved");
        // Payment instalments are kept between 1 and 12, and a negative first term becomes 0.
        QTest::newRow("instalment payment, none") << S("tblPrazosPagamentoParc") << S("NR_PARCELAS") << 0 << 1;
        QTest::newRow("instalment payment, 13") << S("tblPrazosPagamentoParc") << S("NR_PARCELAS") << 13 << 12;
        QTest::newRow("instalment payment, first term") << S("tblPrazosPagamentoParc") << S("NR_PRAZO_1") << -5 << 0;
        QTest::newRow("combined payment list, its own row") << S("tblPrazosPagamento") << S("NR_PARCELAS") << 0 << 1;
        // Receipt instalments keep 0 but still cap 13 at 12.
        QTest::newRow("instalment receipt, none kept") << S("tblPrazosRecebimentoParc") << S("NR_PARCELAS") << 0 << 0;
        QTest::newRow("instalment receipt, 13") << S("tblPrazosRecebimentoParc") << S("NR_PARCELAS") << 13 << 12;
        // Fixed days are kept between 1 and 31 for both payments and receipts.
        QTest::newRow("fixed payment day 40") << S("tblPrazosPagamentoFixo") << S("NR_DIA") << 40 << 31;
        QTest::newRow("fixed receipt day 0") << S("tblPrazosRecebimentoFixo") << S("NR_DIA") << 0 << 1;
    }
    void termsAreKeptInRange()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, field);
        QFETCH(int, typed);
        QFETCH(int, saved);
        // The combined list is positioned on its own row while the instalment list is elsewhere.
        brm().tblPrazosPagamentoParc->open();
        ds::Query *q = brm().dataset(dataset);
        q->open();
        q->append();
        // The combined list's row gets its own key, 50, and the term kind P.
        if (dataset == S("tblPrazosPagamento")) {
            (*q)[S("ID_PRAZOPAGAMENTO")].setAsInteger(50);
            (*q)[S("TP_PRAZO")].setAsString(S("P"));
        }
        (*q)[field].setAsInteger(typed);
        q->post();
        QCOMPARE((*q)[field].asInteger(), saved);
        // Posting also stamps the user ID 7 on the term row.
        QCOMPARE((*q)[S("ID_USUARIO")].asInteger(), 7);
    }

    void chequeNumberComesFromTheDatabase()
    {
        preencher();
        // Turns on numbering type A with 000041 as the number the bank account holds.
        m_inst->exec(S("UPDATE BRM_CONTASBANCARIAS SET TP_CHEQUE = 'A', CD_CHEQUE = '000041'"));
        brm().tblContasBancarias->open();
        brm().tblCheques->open();
        // Another user issued cheques meanwhile: the list still shows the old number.
        m_inst->exec(S("UPDATE BRM_CONTASBANCARIAS SET CD_CHEQUE = '000050'"));
        // The open list still shows 000041 because it was not read again.
        QCOMPARE((*brm().tblContasBancarias)[S("CD_CHEQUE")].asString(), S("000041"));
        brm().tblCheques->append();
        (*brm().tblCheques)[S("VL_CHEQUE")].setAsMoney(reais(10));
        try {
            // The new number comes from the database's 000050, not from the list's 000041. It is
            // written back to both the bank account table and the open list.
            brm().tblCheques->post();
        } catch (const core::Abort &) {
            // An abort comes with a dialog, so the dialog texts become the failure message.
            QFAIL(qPrintable(m_dialogs->texts().join(QLatin1Char('|'))));
        }
        QCOMPARE((*brm().tblCheques)[S("CD_CHEQUE")].asString(), S("000051"));
        QCOMPARE(m_inst->scalar(S("SELECT CD_CHEQUE FROM BRM_CONTASBANCARIAS")).toString(), S("000051"));
        QCOMPARE((*brm().tblContasBancarias)[S("CD_CHEQUE")].asString(), S("000051"));
    }
};

int main(int argc, char *argv[])
{
    // The QApplication is created before the test object and stays alive for the whole run.
    QApplication app(argc, argv);
    TestBresmoltra test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_bresmoltra.moc"
