// The maintenance forms over the product list: the purchase-price readjustment and the
// products without balance.
#include "data/SaldosEstoque.h"
#include "inventory/ufrmProdutosSemEstoque.h"
#include "inventory/ufrmReajustePrecoCompra.h"
#include "dataset/MemTable.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "dataset/Query.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Larguras.h"
#include "support/ScriptedDialogs.h"
#include "ui/DbLookupCombo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;

class TestManutencao : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test slot; on top of startScreens it inserts one class,
    // groups 1 and 2 and locations 1 and 2, the IDs that produto() and the movements in semEstoque
    // refer to.
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        exec("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'Geral')");
        exec("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (1, 1, 'Ferragens')");
        exec("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (2, 1, 'Tintas')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Depósito')");
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Every product of the chosen group gets its cost moved by the percentage, kept to four
    // decimals, and its sale prices recomputed; the others stay as they were.
    void reajuste()
    {
        // All three share cost 12.35 and margin 50: 1 and 2 sit in group 1 but differ in
        // TP_CALCULO, and 3 sits in group 2, so one run covers both the group choice and the price
        // flag.
        produto(1, "A", 1, 12.35, "S", 50);
        produto(2, "B", 1, 12.35, "N", 50);
        produto(3, "C", 2, 12.35, "S", 50);
        std::unique_ptr<TfrmReajustePrecoCompra> form(TmstMaster::Criar<TfrmReajustePrecoCompra>());
        form->show();
        testsupport::caixasMostramValores(form.get());

        // Confirmar without a percentage only warns; this is the one box of the whole test, as the
        // count of one at its end shows.
        form->btnConfirmar->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Informe o Percentual para Reajuste")});

        form->edtGrupo->setKeyValue(1);
        // The group is set by key and activated is emitted by hand, as picking it in the list
        // would emit it; after the choice chkGrupo (every group) is unchecked.
        emit form->edtGrupo->activated(form->edtGrupo->currentIndex());
        QVERIFY(!form->chkGrupo->isChecked());
        form->edtPorcentagem->setText(QStringLiteral("10"));
        form->btnConfirmar->click();
        // 12.35 × 1.10 = 13.585, exact at four decimals; product 3, in group 2, keeps 12.35.
        QCOMPARE(custo(1), 13.585);
        QCOMPARE(custo(2), 13.585);
        QCOMPARE(custo(3), 12.35);
        // Only the product that computes its prices has them recomputed (50% over the cost).
        QCOMPARE(scalar("SELECT VL_VENDA_A FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1").toDouble(), 20.38);
        // Product 2 has TP_CALCULO 'N', so it keeps the 18.53 produto() inserted; product 1's
        // 20.38 comes from 13.585 × 1.5 = 20.3775 rounded to two places.
        QCOMPARE(scalar("SELECT VL_VENDA_A FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 2").toDouble(), 18.53);
        QVERIFY(form->memSaida->toPlainText().endsWith(QStringLiteral("\n\nFim do Reajuste")));
        QVERIFY(!dtmDarvo->tblProdutos->filtered());

        form->chkGrupo->click();  // every group again
        form->edtPorcentagem->setText(QStringLiteral("-10"));
        form->btnConfirmar->click();
        // With every group and -10%, product 3 goes 12.35 × 0.9 = 11.115.
        QCOMPARE(custo(3), 11.115);
        QCOMPARE(m_dialogs->calls().size(), 1);
    }

    // A product that cannot be saved (another user holds it) undoes the whole readjustment.
    void reajusteTodoOuNada()
    {
        produto(1, "A", 1, 10, "N", 0);
        produto(2, "B", 1, 20, "N", 0);
        db::Connection outro;
        outro.setDatabaseName(m_inventory->installation.database.path());
        outro.connect();
        db::Transaction edicao(outro);
        edicao.start();
        db::Statement trava(outro, &edicao);
        trava.prepare(QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_CONTEUDO = 'x' WHERE ID_PRODUTO = 2"));
        // The uncommitted UPDATE holds product 2's row until edicao ends, so the form's write of
        // product 2 meets another user's lock.
        trava.execute();

        std::unique_ptr<TfrmReajustePrecoCompra> form(TmstMaster::Criar<TfrmReajustePrecoCompra>());
        form->show();
        form->edtPorcentagem->setText(QStringLiteral("10"));
        form->btnConfirmar->click();  // A is readjusted, then B is found locked
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Este registro está em uso por outro usuário. Clique OK para continuar")});
        edicao.rollback();
        // Product 1 was readjusted before the lock was met, yet it reads back 10: the form's
        // writes are undone together.
        QCOMPARE(custo(1), 10.0);
        QCOMPARE(custo(2), 20.0);
        QVERIFY(dtmDarvo->tblProdutos->locate(QStringLiteral("ID_PRODUTO"), 1));
        // The in-memory table holds 10 as well, not the 11 (10 × 1.10) the form had set.
        QCOMPARE((*dtmDarvo->tblProdutos)[QStringLiteral("VL_CUSTO")].asFloat(), 10.0);
        QVERIFY(!form->memSaida->toPlainText().contains(QStringLiteral("Fim do Reajuste")));
        QVERIFY(!dtmDarvo->tblProdutos->filtered());
    }

    // The products listed are the active ones whose total balance is not positive (or zero),
    // with SaldoTotal's figure; marking them inactive and applying saves that.
    void semEstoque()
    {
        // The balances built below: 1 ends at -3, 2 at 0, 3 at +0.5, 4 at -1 but inactive, 5 has
        // no movement at all.
        produto(1, "Negativo", 1, 1, "N", 0);
        produto(2, "Zerado", 1, 1, "N", 0);
        produto(3, "Meio", 1, 1, "N", 0);
        produto(4, "Inativo", 1, 1, "N", 0);
        produto(5, "Vazio", 1, 1, "N", 0);
        exec("UPDATE DWQ_PRODUTOS SET TP_SITUACAO = 'I' WHERE ID_PRODUTO = 4");
        exec("INSERT INTO DWQ_SAIDAS (ID_SAIDA, ID_ESTOQUE, DT_SAIDA, TP_SITUACAO) VALUES (1, 1, '01/10/2026', 'A')");
        exec("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, ID_ESTOQUE, DT_ENTRADA, TP_SITUACAO) VALUES (1, 2, '01/11/2026', 'A')");
        // Both lambdas pre-increment the same captured item, so entry and exit lines take IDs 1,
        // 2, 3… from one sequence, never repeating.
        int item = 0;
        const auto saida = [&](int p, double q) {
            exec("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, NR_QUANTIDADE) VALUES (:I, 1, :P, :Q)",
                 {{"I", ++item}, {"P", p}, {"Q", q}});
        };
        const auto entrada = [&](int p, double q) {
            exec("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (:I, 1, :P, :Q)",
                 {{"I", ++item}, {"P", p}, {"Q", q}});
        };
        saida(1, 3.3);
        entrada(1, 0.3);       // -3 in all
        saida(2, 0.1);
        saida(2, 0.2);
        entrada(2, 0.3);       // 0, added in decimals
        entrada(3, 0.5);
        saida(4, 1);

        std::unique_ptr<TfrmProdutosSemEstoque> form(TmstMaster::Criar<TfrmProdutosSemEstoque>());
        form->show();
        // A map keyed by product ID gives its keys sorted, whatever the order of the listing.
        const auto listados = [&] {
            QMap<int, double> out;
            ds::MemTable &lista = *form->tblListagem;
            for (lista.first(); !lista.eof(); lista.next())
                out.insert(lista[QStringLiteral("ID_PRODUTO")].asInteger(), lista[QStringLiteral("NR_ESTOQUE")].asFloat());
            return out;
        };
        form->Button1->click();
        // Product 3 (positive) and 4 (inactive) are left out; 5 is listed with zero although it
        // never moved.
        QCOMPARE(listados().keys(), (QList<int>{1, 2, 5}));
        const QDateTime agora = dtmSistema->DataHoraServidor();
        for (auto [id, saldo] : listados().asKeyValueRange())
            QCOMPARE(saldo, dtmDarvo->SaldoTotal(id, agora));
        QCOMPARE(listados().value(1), -3.0);

        form->rdbZerados->click();
        form->Button1->click();
        // Only exact zeros now: product 1's -3 drops out.
        QCOMPARE(listados().keys(), (QList<int>{2, 5}));

        form->Button3->click();
        form->Button2->click();
        // With 2 and 5 listed, marking and applying leaves 2, 4 and 5 inactive, 4 having been
        // inactive from the start.
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO) FROM (SELECT ID_PRODUTO FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'I' ORDER BY ID_PRODUTO)").toString(),
                 QStringLiteral("2,4,5"));
        QCOMPARE(scalar("SELECT ID_USUARIO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 2").toInt(), Inventory::userId);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

private:
    // The UTF-8 conversion keeps accented literals such as 'Depósito' intact; params bind the
    // :NAME placeholders.
    void exec(const char *sql, const QVariantMap &params = {}) { m_inventory->exec(QString::fromUtf8(sql), params); }
    QVariant scalar(const char *sql) { return m_inventory->scalar(QString::fromUtf8(sql)); }
    double custo(int id) { return scalar(qPrintable(QStringLiteral("SELECT VL_CUSTO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(id))).toDouble(); }

    // Every product starts active, with its ID as CD_PRODUTO and VL_VENDA_A at 18.53, so a sale
    // price left unrecomputed is recognisable; calculo goes to TP_CALCULO and margem to
    // PR_MARGEM_A.
    void produto(int id, const char *descricao, int grupo, double custo, const char *calculo, double margem)
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, ID_GRUPO, VL_CUSTO, TP_CALCULO, PR_MARGEM_A, "
             "VL_VENDA_A, TP_SITUACAO) VALUES (:ID, :CD, :TX, :G, :C, :CALC, :M, 18.53, 'A')",
             {{"ID", id}, {"CD", QString::number(id)}, {"TX", QString::fromUtf8(descricao)}, {"G", grupo}, {"C", custo},
              {"CALC", QString::fromUtf8(calculo)}, {"M", margem}});
    }

    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

int main(int argc, char *argv[])
{
    return testsupport::runFormTest<TestManutencao>(argc, argv);
}

#include "tst_manutencao.moc"
