// Every data module made as the start-up makes them: linked to one another with nothing left
// waiting, in agreement with the database, and every dataset opening.
#include "data/DataModule.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "data/udtmYorvesta.h"
#include "support/Declarations.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <memory>

class TestModulos : public QObject {
    Q_OBJECT
private slots:
    // Builds every data module in one installation, times their construction and linking, then
    // opens every declared dataset and checks the stock balance routines on a few rows.
    void everyModuleTogether()
    {
        testsupport::ScriptedDialogs dialogs;  // any box fails the test
        testsupport::Installation inst;
        TdtmSistema sistema(inst.environment());
        QElapsedTimer timer;
        timer.start();
        // The start-up's order: the links are made once every module exists.
        TdtmYorvesta yorvesta;
        TdtmBresmoltra bresmoltra;
        TdtmDarvo darvo;
        TdtmGrelmon grelmon;
        // linkModules is called once, after all four modules exist, so no link may be left
        // pending.
        data::DataModule::linkModules();
        qInfo("data modules made and linked in %lld ms", static_cast<long long>(timer.elapsed()));
        QCOMPARE(data::DataModule::pendingLinks(), QStringList());

        for (data::DataModule *m : std::initializer_list<data::DataModule *>{&yorvesta, &bresmoltra, &darvo, &grelmon}) {
            QCOMPARE(testsupport::declarationProblems(*m), QStringList());
            for (const data::Declaration &d : m->declarations()) {
                ds::Query *q = m->dataset(d.name);
                // An open that throws is reported as module name, dataset name and error text,
                // rather than escaping the test.
                try {
                    q->open();
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(QStringLiteral("%1.%2: %3").arg(m->objectName(), d.name, QString::fromUtf8(e.what()))));
                }
                QVERIFY2(q->active(), qPrintable(d.name));
            }
        }
        // No dialog was raised at any point above.
        QVERIFY(dialogs.calls().isEmpty());

        // The balances of the inventory module leave behind what their callers read.
        inst.exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')"));
        inst.exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Depósito')"));
        for (int id : {7, 8})
            inst.exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (:ID, :CD, :TX)"),
                      {{"ID", id}, {"CD", QString::number(id)}, {"TX", QStringLiteral("Produto %1").arg(id)}});
        // Two entries into different stocks, for 5 and 2.5 units of product 7; the totals below
        // only hold if the dates read as March 1 and March 2.
        inst.exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, ID_ESTOQUE, DT_ENTRADA, TP_SITUACAO) VALUES (1, 1, '03/01/2026', 'A')"));
        inst.exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, ID_ESTOQUE, DT_ENTRADA, TP_SITUACAO) VALUES (2, 2, '03/02/2026', 'A')"));
        inst.exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 7, 5)"));
        inst.exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (2, 2, 7, 2.5)"));
        // Refreshed so the datasets see the rows inserted directly.
        darvo.tblProdutos->refresh();
        darvo.tblEstoques->refresh();
        const QDateTime dia(QDate(2026, 3, 2), QTime(15, 0), Qt::UTC);
        // Stock 1 alone holds 5 units up to the given day; the call leaves tblProdutos on product
        // 7 and the system module's qryConsulta open.
        QCOMPARE(darvo.SaldoEstoque(7, 1, dia, QString()), 5.0);
        QCOMPARE((*darvo.tblProdutos)[QStringLiteral("ID_PRODUTO")].asInteger(), 7);
        QVERIFY(sistema.qryConsulta->active());
        // Across both stocks 5 + 2.5 = 7.5, after which tblEstoques is left at its end; at the
        // start of March 1 only the first entry counts.
        QCOMPARE(darvo.SaldoTotal(7, dia), 7.5);
        QVERIFY(darvo.tblEstoques->eof());
        QCOMPARE(darvo.SaldoTotal(7, QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC)), 5.0);
    }
};

int main(int argc, char *argv[])
{
    // A QApplication is made before the test runs; execTest runs the slot with the command-line
    // arguments.
    QApplication app(argc, argv);
    TestModulos test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_modulos.moc"
