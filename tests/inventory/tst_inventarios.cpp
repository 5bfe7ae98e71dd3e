// Inventory counts: typed and read by bar code, imported from a spreadsheet, made from the
// current balances, reconciled, processed, cancelled and deleted; and the product's movement
// card read against the balances.
#include "data/ErrorLog.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "dataset/UnitOfWork.h"
#include "inventory/ucadProdutos.h"
#include "inventory/ufrmMovimentoEstoque.h"
#include "inventory/umovInventarios.h"
#include "os/Clock.h"
#include "report/Document.h"
#include "report/Report.h"
#include "support/Larguras.h"
#include "support/ReportFixture.h"
#include "support/Inventory.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "support/UserInput.h"
#include "ui/DbGrid.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"
#include "xls/Planilha.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QRegularExpression>
#include <QGroupBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;
using Dlg = ui::Dialogs;

namespace {

const QDateTime hoje(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// The card previews maximised at page width, proposing a PDF when printed to a file.
const report::PreviewOptions pdfNaLarguraDaPagina{true, report::PreviewOptions::Zoom::PageWidth,
                                                  report::PreviewOptions::FileType::Pdf};

void ler(TmovInventarios &form, const QString &codigo, const QString &quantidade)
{
    form.edtLeituraCodigo->setText(codigo);
    form.edtLeituraQuantidade->setText(quantidade);
    form.edtLeituraQuantidadeExit();
}

} // namespace

class TestInventarios : public QObject {
    Q_OBJECT

    QVariant scalar(const QString &sql) const { return m_inventory->scalar(sql); }
    void exec(const QString &sql) const { m_inventory->exec(sql); }

    std::unique_ptr<TmovInventarios> criar()
    {
        std::unique_ptr<TmovInventarios> form(TmstMaster::Criar<TmovInventarios>());
        form->show();
        return form;
    }

    // A new count of location 1 dated dia, saved with its number.
    void novaContagem(TmovInventarios &form, const QDate &dia, int estoque = 1)
    {
        QVERIFY(form.navPrincipal->click(Nav::Insert));
        ds::Query &cab = *dtmDarvo->tblInventario;
        cab[QStringLiteral("DT_INVENTARIO")].setAsDateTime(QDateTime(dia, QTime(0, 0), Qt::UTC));
        if (estoque)
            cab[QStringLiteral("ID_ESTOQUE")].setAsInteger(estoque);
        form.TabSheet1Enter();
    }

    int m_doc = 100;
    void entrada(const QDate &dia, int produto, double q, const char *situacao = "A", int estoque = 1)
    {
        const int id = ++m_doc;
        exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, DT_ENTRADA, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (%1, '%1', '%2', %3, '%4')")
                 .arg(id).arg(dia.toString(QStringLiteral("MM/dd/yyyy"))).arg(estoque).arg(QLatin1String(situacao)));
        exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (%1, %1, %2, %3)")
                 .arg(id).arg(produto).arg(q));
    }
    void venda(const QDate &dia, int produto, double q)
    {
        const int id = ++m_doc;
        exec(QStringLiteral("INSERT INTO DWQ_VENDAS (ID_VENDA, CD_VENDA, DT_VENDA, ID_ESTOQUE, TP_SITUACAO) VALUES (%1, '%1', '%2', 1, 'A')")
                 .arg(id).arg(dia.toString(QStringLiteral("MM/dd/yyyy"))));
        exec(QStringLiteral("INSERT INTO DWQ_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, NR_QUANTIDADE) VALUES (%1, %1, %2, %3)")
                 .arg(id).arg(produto).arg(q));
    }
    double saldo(int produto, const QDate &dia, const QString &lote = {})
    {
        return dtmDarvo->SaldoEstoque(produto, 1, QDateTime(dia, QTime(0, 0), Qt::UTC), lote);
    }

private slots:
    void init()
    {
        os::Clock::setNow([] { return hoje; });
        testsupport::startScreens(m_inventory, m_dialogs);
        exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')"));
        exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (2, 'Depósito')"));
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, CD_EAN, CD_PRODUTO_FABRICANTE, TX_DESCRICAO, "
                            "TP_SITUACAO, TX_UNIDADE_ESTOQUE, VL_VENDA_A) VALUES (10, 'ABC', '789001', 'FAB-10', 'Parafuso', 'A', 'UN', 2.5)"));
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, VL_VENDA_A) "
                            "VALUES (11, 'P11', 'Porca', 'A', 'CX', 4)"));
        // Kept only in the warehouse: not listed for the shop.
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE, TP_ESTOQUE) "
                            "VALUES (12, 'P12', 'Só depósito', 'A', 'PC', 'S')"));
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE) VALUES (1, 12, 2)"));
        dtmDarvo->tblProdutos->close();
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Every box of the count shows its longest value whole, on a 1280-pixel screen.
    void larguras()
    {
        const auto form = criar();
        testsupport::caixasMostramValores(form.get());
    }

    // Readings add on one line; the first one, with the quantity box still empty, counts 0;
    // the manufacturer's code finds the product; an unknown code warns and changes nothing;
    // the pending line is saved by "Confirmar"; lots are six digits or none.
    void leituraELote()
    {
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("P11"), QString());
        ler(*form, QStringLiteral("789001"), QStringLiteral("2"));
        ler(*form, QStringLiteral("FAB-10"), QStringLiteral("3,5"));
        ler(*form, QStringLiteral("NADA"), QStringLiteral("1"));
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("CÓDIGO NÃO CADASTRADO")});
        QCOMPARE(form->edtLeituraQuantidade->text(), QStringLiteral("1"));
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        linhas[QStringLiteral("CD_LOTE")].setAsString(QStringLiteral("12"));
        form->edtLoteExit();
        QCOMPARE(linhas[QStringLiteral("CD_LOTE")].asString(), QStringLiteral("000012"));
        QVERIFY(linhas.editing());
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QVERIFY(!linhas.editing());
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 5.5);
        QCOMPARE(scalar("SELECT CD_LOTE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toString(), QStringLiteral("000012"));
        QCOMPARE(scalar("SELECT TX_UNIDADE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toString(), QStringLiteral("UN"));
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 11").toDouble(), 0.0);
        QCOMPARE(scalar("SELECT CD_INVENTARIO FROM DWQ_INVENTARIO").toString().isEmpty(), false);

        QVERIFY(form->navPrincipal->click(Nav::Edit));
        linhas.locate(QStringLiteral("ID_PRODUTO"), 10);
        linhas.edit();
        linhas[QStringLiteral("CD_LOTE")].setAsString(QStringLiteral(" 0 "));
        form->edtLoteExit();
        QVERIFY(linhas[QStringLiteral("CD_LOTE")].isNull());
        // Cancel drops the pending line's change.
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Cancel);
        QVERIFY(!linhas.editing());
        QCOMPARE(scalar("SELECT CD_LOTE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toString(), QStringLiteral("000012"));
    }

    // A count without a location: the product list is every product (no broken SQL) and
    // "Registrar" refuses.
    void semEstoque()
    {
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10), 0);
        QVERIFY(dtmDarvo->tblProdutos->active());
        form->RegistrarEstoqueAtual1->trigger();
        form->ConciliarInventario1->trigger();
        QCOMPARE(m_dialogs->texts(),
                 (QStringList{QStringLiteral("Não é possível registrar o estoque atual de um inventário sem a seleção do ESTOQUE."),
                              QStringLiteral("Não é possível conciliar um inventário sem a seleção do ESTOQUE.")}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 0);
    }

    // Registrar: one line per product of the location, with the balance at the count date
    // (that day included); Conciliar compares with the day before and values at price A.
    void registrarEConciliar()
    {
        entrada(QDate(2026, 3, 9), 10, 7);
        entrada(QDate(2026, 3, 10), 10, 4);
        entrada(QDate(2026, 3, 9), 11, 2);
        entrada(QDate(2026, 3, 9), 12, 9);  // cancelled elsewhere: not in the shop's list anyway
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        form->RegistrarEstoqueAtual1->trigger();
        QCOMPARE(m_dialogs->texts(), QStringList());
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 2);
        QCOMPARE(scalar("SELECT NR_ESTOQUE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 11.0);
        QCOMPARE(scalar("SELECT NR_ESTOQUE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), saldo(10, QDate(2026, 3, 10)));
        QVERIFY(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").isNull());
        QCOMPARE(dtmDarvo->tblInventarioProdutos->recordCount(), 2);
        // Again: the same lines, not new ones.
        form->RegistrarEstoqueAtual1->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 2);

        ler(*form, QStringLiteral("ABC"), QStringLiteral("10"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        form->ConciliarInventario1->trigger();
        QCOMPARE(form->textoStatus(), QStringLiteral("Fim da conciliação do inventário"));
        const auto col = [&](const char *c) {
            return scalar(QStringLiteral("SELECT %1 FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").arg(QLatin1String(c))).toDouble();
        };
        QCOMPARE(col("NR_ESTOQUE"), 7.0);
        QCOMPARE(col("NR_DIFERENCA"), 3.0);
        QCOMPARE(col("VL_UNITARIO"), 2.5);
        QCOMPARE(col("VL_CONTAGEM"), 25.0);
        QCOMPARE(col("VL_ESTOQUE"), 17.5);
        QCOMPARE(col("VL_DIFERENCA"), 7.5);
        QCOMPARE(scalar("SELECT NR_DIFERENCA FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 11").toDouble(), -2.0);
    }

    // A line of one lot is reconciled with that lot's balance the day before the count, not
    // with every lot's; "Ver estoque com lote" shows the lot's balance on the count's day as
    // general floating-point text, with no thousands dots.
    void conciliarPorLote()
    {
        const auto entradaDoLote = [&](const QDate &dia, const char *lote, double q) {
            const int id = ++m_doc;
            exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, DT_ENTRADA, ID_ESTOQUE, TP_SITUACAO) "
                                "VALUES (%1, '%1', '%2', 1, 'A')")
                     .arg(id).arg(dia.toString(QStringLiteral("MM/dd/yyyy"))));
            exec(QStringLiteral("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE, CD_LOTE) "
                                "VALUES (%1, %1, 10, %2, '%3')")
                     .arg(id).arg(q).arg(QLatin1String(lote)));
        };
        entradaDoLote(QDate(2026, 3, 9), "000001", 5);
        entradaDoLote(QDate(2026, 3, 9), "000002", 3);
        entradaDoLote(QDate(2026, 3, 10), "000001", 1229.5);  // the count's day: not reconciled
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("4"));
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        linhas[QStringLiteral("CD_LOTE")].setAsString(QStringLiteral("1"));
        form->edtLoteExit();
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT CD_LOTE FROM DWQ_INVENTARIO_PRODUTOS").toString(), QStringLiteral("000001"));
        form->ConciliarInventario1->trigger();
        QCOMPARE(scalar("SELECT NR_ESTOQUE FROM DWQ_INVENTARIO_PRODUTOS").toDouble(), 5.0);
        QCOMPARE(scalar("SELECT NR_DIFERENCA FROM DWQ_INVENTARIO_PRODUTOS").toDouble(), -1.0);

        form->VerEstoqueLote1->trigger();
        QCOMPARE(m_dialogs->texts().last(), QStringLiteral("1234,5"));
    }

    // Processing makes the count the start of every later balance: counted products from their
    // count, same-day movements on top, a product absent from it from 0. Deleting it (lines
    // and header together) brings the earlier balances back.
    void processarEApagar()
    {
        entrada(QDate(2026, 3, 1), 10, 7);
        entrada(QDate(2026, 3, 1), 11, 5);
        entrada(QDate(2026, 3, 10), 10, 1);
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("20"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(saldo(10, QDate(2026, 3, 11)), 8.0);

        m_dialogs->answer(Dlg::Yes);
        form->ProcessarInventario1->trigger();
        QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Este inventário será PROCESSADO e não poderá mais ser MODIFICADO. Deseja prosseguir?"));
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_INVENTARIO").toString(), QStringLiteral("P"));
        QCOMPARE(saldo(10, QDate(2026, 3, 11)), 21.0);
        QCOMPARE(saldo(11, QDate(2026, 3, 11)), 0.0);
        QCOMPARE(saldo(11, QDate(2026, 3, 9)), 5.0);

        // The card agrees at the count's date and at the end.
        const auto cartao = inventory::montarCartao(*dtmSistema->IBODatabase, 10, 1, QDate(2026, 3, 11), QString(), 'P');
        QCOMPARE(cartao.estoque, 21.0);
        QCOMPARE(cartao.linhas.first().tipo, QStringLiteral("IN"));
        QCOMPARE(cartao.linhas.first().estoque, 20.0);
        const auto ausente = inventory::montarCartao(*dtmSistema->IBODatabase, 11, 1, QDate(2026, 3, 11), QString(), 'T');
        QCOMPARE(ausente.estoque, saldo(11, QDate(2026, 3, 11)));

        // Processed: modifying and importing are refused with the same words.
        QVERIFY(!form->navPrincipal->click(Nav::Edit));
        form->PlanilhaInventario1->trigger();
        form->ProcessarInventario1->trigger();
        form->ConciliarInventario1->trigger();
        form->CancelarInventario1->trigger();
        QCOMPARE(m_dialogs->texts().mid(1), (QStringList{
            QStringLiteral("Este inventário foi PROCESSADO e não pode ser MODIFICADO."),
            QStringLiteral("Este inventário foi PROCESSADO e não pode ser MODIFICADO."),
            QStringLiteral("Este inventário já foi PROCESSADO"),
            QStringLiteral("Não é possível conciliar um inventário PROCESSADO"),
            QStringLiteral("Este inventário foi PROCESSADO e não pode ser CANCELADO."),
        }));

        // A deletion the database refuses halfway leaves the count whole.
        exec(QStringLiteral("CREATE TABLE TST_VINCULO (ID_INVENTARIO INTEGER REFERENCES DWQ_INVENTARIO (ID_INVENTARIO))"));
        exec(QStringLiteral("INSERT INTO TST_VINCULO SELECT ID_INVENTARIO FROM DWQ_INVENTARIO"));
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Delete);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO").toInt(), 1);
        exec(QStringLiteral("DELETE FROM TST_VINCULO"));
        dtmDarvo->tblInventario->refresh();
        const qsizetype antes = m_dialogs->texts().size();
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Delete);
        QCOMPARE(m_dialogs->texts().mid(antes).first(), QStringLiteral("Deseja apagar este inventário?"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 0);
        QCOMPARE(saldo(10, QDate(2026, 3, 11)), 8.0);
    }

    void cancelar()
    {
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        m_dialogs->answer(Dlg::No);
        form->CancelarInventario1->trigger();
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_INVENTARIO").toString(), QStringLiteral("A"));
        m_dialogs->answer(Dlg::Yes);
        form->CancelarInventario1->trigger();
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_INVENTARIO").toString(), QStringLiteral("X"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 1);
        form->CancelarInventario1->trigger();
        form->ProcessarInventario1->trigger();
        QVERIFY(!form->navPrincipal->click(Nav::Edit));
        QCOMPARE(m_dialogs->texts().mid(2), (QStringList{
            QStringLiteral("Este inventário já está CANCELADO."),
            QStringLiteral("Este inventário foi CANCELADO e não pode ser PROCESSADO"),
            QStringLiteral("Este inventário foi CANCELADO e não pode ser MODIFICADO."),
        }));
    }

    // The sheet: a code with blanks and in lower case finds its product; an unknown code is
    // warned and skipped; quantities add to the exact count, and repeated rows add up.
    void planilha()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("contagem.xls"));
        xls::gravar(arquivo, {{QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")},
                              {QStringLiteral(" abc "), 1.0},
                              {QStringLiteral("ZZZ"), 4.0},
                              {QVariant(), 9.0},
                              {QStringLiteral("p11"), 2.0},
                              {QStringLiteral("P11"), 3.0}});
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2,5"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        m_dialogs->answerFile(arquivo);
        form->PlanilhaInventario1->trigger();
        QCOMPARE(m_dialogs->texts().mid(1), QStringList{QStringLiteral("Produto \"ZZZ\" não encontrado.")});
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 3.5);
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 11").toDouble(), 5.0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 2);
    }

    // A sheet goes into an open count and into a cancelled one (which counts in no balance);
    // a processed count refuses it, unchanged: its quantities are the base of later balances.
    void planilhaPorSituacao_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("aberto") << "A" << QString();
        QTest::newRow("cancelado") << "X" << QString();
        QTest::newRow("processado") << "P" << QStringLiteral("Este inventário foi PROCESSADO e não pode ser MODIFICADO.");
    }

    void planilhaPorSituacao()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, recusa);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("contagem.xls"));
        xls::gravar(arquivo, {{QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")},
                              {QStringLiteral("ABC"), 1.0},
                              {QStringLiteral("P11"), 3.0}});
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        exec(QStringLiteral("UPDATE DWQ_INVENTARIO SET TP_SITUACAO = '%1'").arg(situacao));
        dtmDarvo->tblInventario->refresh();
        const qsizetype antes = m_dialogs->texts().size();
        if (recusa.isEmpty())
            m_dialogs->answerFile(arquivo);
        form->PlanilhaInventario1->trigger();
        // Allowed: the file is asked for, and nothing else is said.
        QCOMPARE(m_dialogs->texts().mid(antes), recusa.isEmpty() ? QStringList{QString()} : QStringList{recusa});
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || ':' || CAST(NR_CONTAGEM AS INTEGER), ' ') "
                        "FROM (SELECT * FROM DWQ_INVENTARIO_PRODUTOS ORDER BY ID_PRODUTO)").toString(),
                 recusa.isEmpty() ? QStringLiteral("10:3 11:3") : QStringLiteral("10:2"));
        QCOMPARE(scalar("SELECT TP_SITUACAO FROM DWQ_INVENTARIO").toString(), situacao);
    }

    // "Apagar" on a count still being added discards only it: the processed count shown
    // before it keeps its lines, and the balances that start from it stay.
    void apagarContagemNova()
    {
        entrada(QDate(2026, 3, 1), 10, 7);
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("20"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        m_dialogs->answer(Dlg::Yes);
        form->ProcessarInventario1->trigger();
        QCOMPARE(saldo(10, QDate(2026, 3, 11)), 20.0);
        const qsizetype antes = m_dialogs->texts().size();

        ds::Query &cab = *dtmDarvo->tblInventario;
        QVERIFY(form->navPrincipal->click(Nav::Insert));
        m_dialogs->answer(Dlg::No);
        form->navPrincipal->click(Nav::Delete);
        QCOMPARE(cab.state(), ds::DataSetState::Insert);
        m_dialogs->answer(Dlg::Yes);
        form->navPrincipal->click(Nav::Delete);
        QCOMPARE(m_dialogs->texts().mid(antes), QStringList(2, QStringLiteral("Deseja apagar este inventário?")));
        QCOMPARE(cab.state(), ds::DataSetState::Browse);
        QVERIFY(!form->GroupBox1->isEnabled());
        QCOMPARE(cab[QStringLiteral("TP_SITUACAO")].asString(), QStringLiteral("P"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 1);
        QCOMPARE(saldo(10, QDate(2026, 3, 11)), 20.0);
    }

    // A row that cannot be taken is warned about with its row and value and skipped; every
    // other row is imported. The status window follows the rows.
    void planilhaRuim_data()
    {
        QTest::addColumn<QVariant>("codigo");
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<QString>("mensagem");
        const QString pulada = QStringLiteral(" A linha não foi importada.");
        QTest::newRow("texto") << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("dois"))
                               << QStringLiteral("Linha 3 da planilha: a quantidade \"dois\" do produto \"abc\" não é um número.") + pulada;
        QTest::newRow("NaN") << QVariant(QStringLiteral("ABC")) << QVariant(std::nan(""))
                             << QStringLiteral("Linha 3 da planilha: a quantidade \"nan\" do produto \"ABC\" não é um número.") + pulada;
        QTest::newRow("1e308") << QVariant(QStringLiteral("ABC")) << QVariant(1e308)
                               << QStringLiteral("Linha 3 da planilha: a quantidade \"1e+308\" do produto \"ABC\" está fora do limite aceito.") + pulada;
        QTest::newRow("infinito") << QVariant(QStringLiteral("ABC")) << QVariant(-std::numeric_limits<double>::infinity())
                                  << QStringLiteral("Linha 3 da planilha: a quantidade \"-inf\" do produto \"ABC\" está fora do limite aceito.") + pulada;
        QTest::newRow("2^31") << QVariant(QStringLiteral("ABC")) << QVariant(2147483648.0)
                              << QStringLiteral("Linha 3 da planilha: a quantidade \"2147483648\" do produto \"ABC\" está fora do limite aceito.") + pulada;
        QTest::newRow("código de 21") << QVariant(QStringLiteral("ABC") + QString(18, QLatin1Char('X'))) << QVariant(1.0)
                                      << QStringLiteral("Linha 3 da planilha: o código \"ABCXXXXXXXXXXXXXXXXXX\" tem mais de 20 caracteres.") + pulada;
        // Another product's code with '?' in place of what the database cannot hold.
        QTest::newRow("código fora da página") << QVariant(QStringLiteral("P1中")) << QVariant(1.0)
                                               << QStringLiteral("Linha 3 da planilha: o código \"P1中\" tem caracteres que o banco de dados não aceita: 中.") + pulada;
    }

    void planilhaRuim()
    {
        QFETCH(QVariant, codigo);
        QFETCH(QVariant, quantidade);
        QFETCH(QString, mensagem);
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QVERIFY(form->findChild<QDialog *>(QStringLiteral("stsImportacao")));
        QCOMPARE(form->stsImportacao->windowTitle(), QStringLiteral("Importando Inventário - Produtos..."));
        QList<int> passos;
        connect(form->prbImportacao, &QProgressBar::valueChanged, this, [&](int v) {
            if (v > 0)
                passos << v;
            QVERIFY(form->stsImportacao->isVisible());
            QCOMPARE(form->prbImportacao->maximum(), 4);
        });

        const QVariant titulo[] = {QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")};
        const xls::Linhas planilha{{titulo[0], titulo[1]}, {QStringLiteral("P11"), 4.0}, {codigo, quantidade},
                                   {QStringLiteral("ABC"), 1.0}, {QStringLiteral("P11"), 1.0}};
        QVERIFY(ui::guarded([&] { form->importarLinhas(planilha); }));
        QCOMPARE(m_dialogs->texts(), QStringList{mensagem});
        QCOMPARE(m_dialogs->calls().constLast().kind, Dlg::Warning);
        QCOMPARE(passos, (QList<int>{1, 2, 3, 4}));
        QVERIFY(!form->stsImportacao->isVisible());
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 3.0);
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 11").toDouble(), 5.0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 2);
        QCOMPARE(dtmDarvo->tblInventarioProdutos->recordCount(), 2);
    }

    // Several rows skipped are told in one box, whatever their number: the first rows, then how
    // many more and where the whole list is; the rows that can be taken are imported.
    void planilhaComMuitasPuladas_data()
    {
        QTest::addColumn<int>("desconhecidos");
        QTest::addColumn<QString>("final");
        QTest::newRow("duas") << 1 << QString();
        QTest::newRow("mil") << 1000
                             << QStringLiteral("\re mais 981 linhas. A lista completa foi gravada no log de erros do sistema (pasta log).");
    }

    void planilhaComMuitasPuladas()
    {
        QFETCH(int, desconhecidos);
        QFETCH(QString, final);
        xls::Linhas planilha{{QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")}, {QStringLiteral("ABC"), 2.0},
                             {QStringLiteral("P11"), QStringLiteral("dois")}};
        QStringList todas{QStringLiteral("Linha 3 da planilha: a quantidade \"dois\" do produto \"P11\" não é um número. "
                                         "A linha não foi importada.")};
        for (int i = 0; i < desconhecidos; ++i) {
            planilha.append({QStringLiteral("X%1").arg(i), 1.0});
            todas << QStringLiteral("Linha %1 da planilha: produto \"X%2\" não encontrado.").arg(i + 4).arg(i);
        }
        const QString log = errorLogPath(dtmSistema->PastaSistema, hoje.date());
        QFile::remove(log);
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        QVERIFY(ui::guarded([&] { form->importarLinhas(planilha, QStringLiteral("/tmp/Desconhecidos.xls")); }));
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("Linhas da planilha não importadas:\r") + todas.mid(0, 20).join(QLatin1Char('\r')) + final});
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 2.0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 1);
        QFile arquivo(log);
        QCOMPARE(arquivo.exists(), !final.isEmpty());
        if (arquivo.exists()) {
            QVERIFY(arquivo.open(QIODevice::ReadOnly));
            const QString texto = QString::fromLatin1(arquivo.readAll());
            QVERIFY(texto.contains(QStringLiteral("/tmp/Desconhecidos.xls")));
            QVERIFY(texto.contains(QStringLiteral("\r\n") + todas.constLast() + QStringLiteral("\r\n")));
        }
    }

    // Codes in a real file: one of 20 characters (the sheet column's width) is a product's
    // like any other; one longer is warned about at its row and skipped, the rest imported.
    void planilhaCodigosLongosEmArquivo()
    {
        const QString codigo20 = QStringLiteral("PRODUTO-COM-20-CARAC");
        QCOMPARE(codigo20.size(), 20);
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
                            "VALUES (13, '%1', 'Código longo', 'A', 'UN')").arg(codigo20));
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("contagem.xls"));
        const QString longo = QString(25, QLatin1Char('Z'));
        xls::gravar(arquivo, {{QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")},
                              {QStringLiteral("ABC"), 3.0},
                              {longo, 1.0},
                              {QStringLiteral(" ") + codigo20.toLower() + QStringLiteral(" "), 6.0},
                              {QStringLiteral("P11"), 2.0}});
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        m_dialogs->answerFile(arquivo);
        form->PlanilhaInventario1->trigger();
        QCOMPARE(m_dialogs->texts().mid(1),
                 QStringList{QStringLiteral("Linha 3 da planilha: o código \"%1\" tem mais de 20 caracteres. A linha não foi importada.")
                                 .arg(longo)});
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 3.0);
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 11").toDouble(), 2.0);
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 13").toDouble(), 6.0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 3);
    }

    // A file larger than any count sheet is refused before it is read, saying so; one at
    // the limit is read (here it is no spreadsheet). Nothing is imported either way.
    void planilhaGrandeDemais_data()
    {
        QTest::addColumn<qint64>("megabytes");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no limite") << qint64(64)
                                   << QStringLiteral("Não foi possível ler a planilha %1: não é uma planilha do Excel (.xls) que o programa leia.");
        QTest::newRow("acima") << qint64(65)
                               << QStringLiteral("A planilha %1 tem 65 MB, mais do que os 64 MB que esta importação aceita. Nada foi importado."
                                                  " Divida as linhas em planilhas menores e importe uma de cada vez.");
    }

    void planilhaGrandeDemais()
    {
        QFETCH(qint64, megabytes);
        QFETCH(QString, mensagem);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("contagem.xls"));
        {
            QFile grande(arquivo);  // sparse: it takes no room on the disk
            QVERIFY(grande.open(QIODevice::WriteOnly));
            QVERIFY(grande.resize(megabytes * 1024 * 1024));
        }
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        m_dialogs->answerFile(arquivo);
        form->PlanilhaInventario1->trigger();
        QCOMPARE(m_dialogs->texts().mid(1), QStringList{mensagem.arg(arquivo)});
        QCOMPARE(m_dialogs->calls().constLast().kind, Dlg::Error);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 0);
    }

    // Two workstations count the same product of one count: this one holds 2 on screen while
    // the other adds 10 to the database; a reading of 3 here and a sheet's 1 both add to
    // what the database holds then, never to the copy on screen.
    void duasEstacoes()
    {
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        const auto outraEstacao = [&](double q) {
            exec(QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = NR_CONTAGEM + %1 WHERE ID_PRODUTO = 10").arg(q));
        };
        const auto contagem = [&] { return scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(); };
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        outraEstacao(10);
        ler(*form, QStringLiteral("ABC"), QStringLiteral("3"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(contagem(), 15.0);
        QCOMPARE((*dtmDarvo->tblInventarioProdutos)[QStringLiteral("NR_CONTAGEM")].asFloat(), 15.0);

        outraEstacao(100);
        form->importarLinhas({{QStringLiteral("PRODUTO"), QStringLiteral("QUANTIDADE")}, {QStringLiteral("ABC"), 1.0}});
        QCOMPARE(contagem(), 116.0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 1);
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // A count saved with the lines ABC 2 and P11 1, being modified again.
    void contagemComDuasLinhas(TmovInventarios &form)
    {
        novaContagem(form, QDate(2026, 3, 10));
        ler(form, QStringLiteral("ABC"), QStringLiteral("2"));
        ler(form, QStringLiteral("P11"), QStringLiteral("1"));
        QVERIFY(form.navPrincipal->click(Nav::Post));
        QVERIFY(form.navPrincipal->click(Nav::Edit));
    }
    double contagemGravada(int produto) const
    {
        return scalar(QStringLiteral("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = %1").arg(produto)).toDouble();
    }

    // A wrong reading onto a saved line (300 instead of 3) waits on screen: the lines'
    // "Cancelar" and the form's both take it back, and the database never had it.
    void leituraDesfeita_data()
    {
        QTest::addColumn<bool>("doFormulario");
        QTest::newRow("Cancelar das linhas") << false;
        QTest::newRow("Cancelar do formulário") << true;
    }

    void leituraDesfeita()
    {
        QFETCH(bool, doFormulario);
        auto form = criar();
        contagemComDuasLinhas(*form);
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        ler(*form, QStringLiteral("ABC"), QStringLiteral("300"));
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 302.0);
        QCOMPARE(contagemGravada(10), 2.0);
        if (doFormulario) {
            m_dialogs->answer(Dlg::Yes);
            QVERIFY(form->navPrincipal->click(Nav::Cancel));
        } else {
            QVERIFY(form->navProdutos->click(Nav::Cancel));
        }
        QVERIFY(!linhas.editing());
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 2.0);
        QCOMPARE(contagemGravada(10), 2.0);
        QCOMPARE(contagemGravada(11), 1.0);
        // The right reading then counts alone.
        if (doFormulario)
            QVERIFY(form->navPrincipal->click(Nav::Edit));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("3"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(contagemGravada(10), 5.0);
    }

    // Readings onto a saved line wait on screen until the line is saved: by the reading of
    // another product, by either "Confirmar" or by moving to another line. Another workstation
    // counts the same line meanwhile: the line then holds what the database held at the save
    // plus what this workstation read, neither count lost.
    void leituraGravada_data()
    {
        QTest::addColumn<QString>("comoGrava");
        QTest::newRow("outro produto lido") << "ler";
        QTest::newRow("Confirmar das linhas") << "linhas";
        QTest::newRow("Confirmar do formulário") << "formulario";
        QTest::newRow("outra linha na grade") << "grade";
    }

    void leituraGravada()
    {
        QFETCH(QString, comoGrava);
        auto form = criar();
        contagemComDuasLinhas(*form);
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        const auto outraEstacao = [&](double q) {
            exec(QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = NR_CONTAGEM + %1 WHERE ID_PRODUTO = 10").arg(q));
        };
        outraEstacao(20);
        ler(*form, QStringLiteral("ABC"), QStringLiteral("3"));
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 25.0);
        outraEstacao(10);
        ler(*form, QStringLiteral("789001"), QStringLiteral("1"));
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 26.0);
        QCOMPARE(contagemGravada(10), 32.0);
        // A lot typed on the line meanwhile is saved with it.
        linhas[QStringLiteral("CD_LOTE")].setAsString(QStringLiteral("7"));
        form->edtLoteExit();
        if (comoGrava == QLatin1String("ler")) {
            ler(*form, QStringLiteral("P11"), QStringLiteral("4"));
            QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 5.0);
            QCOMPARE(contagemGravada(11), 1.0);
        } else if (comoGrava == QLatin1String("linhas")) {
            QVERIFY(form->navProdutos->click(Nav::Post));
        } else if (comoGrava == QLatin1String("formulario")) {
            QVERIFY(form->navPrincipal->click(Nav::Post));
        } else {
            QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 11));
        }
        QCOMPARE(contagemGravada(10), 36.0);
        QCOMPARE(scalar("SELECT TX_UNIDADE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toString(), QStringLiteral("UN"));
        QCOMPARE(scalar("SELECT CD_LOTE FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toString(), QStringLiteral("000007"));
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 10));
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 36.0);
        // The count confirmed: nothing of the line is written twice.
        if (form->GroupBox1->isEnabled())
            QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(contagemGravada(10), 36.0);
        QCOMPARE(contagemGravada(11), comoGrava == QLatin1String("ler") ? 5.0 : 1.0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 2);
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // A line the list itself gave another product shows that product's code once saved, in
    // the line and in the grid: also a product the location's list does not hold (kept only
    // in the warehouse), whose code comes from the line as the database holds it.
    void linhaMostraOCodigoDoProdutoNovo_data()
    {
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("comoGrava");
        QTest::newRow("listado, Confirmar das linhas") << 11 << "P11" << "linhas";
        QTest::newRow("só no depósito, Confirmar das linhas") << 12 << "P12" << "linhas";
        QTest::newRow("só no depósito, Confirmar do formulário") << 12 << "P12" << "formulario";
        QTest::newRow("só no depósito, outra linha na grade") << 12 << "P12" << "grade";
    }

    void linhaMostraOCodigoDoProdutoNovo()
    {
        QFETCH(int, produto);
        QFETCH(QString, codigo);
        QFETCH(QString, comoGrava);
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        ler(*form, QStringLiteral("P11"), QStringLiteral("1"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 10));
        const int item = linhas[QStringLiteral("ID_ITEM")].asInteger();
        if (produto == 11) {  // a product has one line: the other one goes first
            linhas.locate(QStringLiteral("ID_PRODUTO"), 11);
            linhas.remove();
            QVERIFY(linhas.locate(QStringLiteral("ID_ITEM"), item));
        }
        QCOMPARE(linhas[QStringLiteral("CD_PRODUTO")].asString(), QStringLiteral("ABC"));
        linhas.edit();
        linhas[QStringLiteral("ID_PRODUTO")].setAsInteger(produto);
        if (comoGrava == QLatin1String("linhas"))
            QVERIFY(form->navProdutos->click(Nav::Post));
        else if (comoGrava == QLatin1String("formulario"))
            QVERIFY(form->navPrincipal->click(Nav::Post));
        else
            QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 11));  // leaving the line saves it
        QCOMPARE(scalar(QStringLiteral("SELECT ID_PRODUTO FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_ITEM = %1").arg(item)).toInt(), produto);
        QVERIFY(linhas.locate(QStringLiteral("ID_ITEM"), item));
        QCOMPARE(linhas[QStringLiteral("CD_PRODUTO")].asString(), codigo);
        const QAbstractItemModel *grade = form->grdProdutos->model();
        QCOMPARE(grade->index(linhas.recNo() - 1, 0).data().toString(), codigo);
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // A read only looks into the product list: the product shown there stays, the line takes
    // the unit of the product read, and a code that is one product's code and another's
    // maker's code is the first one's. The grid goes to the line read, which shows what the
    // database holds after the reading.
    void leituraNaoMoveALista()
    {
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, CD_PRODUTO_FABRICANTE, TX_DESCRICAO, TP_SITUACAO, "
                            "TX_UNIDADE_ESTOQUE) VALUES (13, 'P13', 'P11', 'Arruela', 'A', 'KG')"));
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ds::Query &produtos = *dtmDarvo->tblProdutos;
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        QVERIFY(produtos.locate(QStringLiteral("ID_PRODUTO"), 13));
        ler(*form, QStringLiteral("P11"), QStringLiteral("2"));
        ler(*form, QStringLiteral("789001"), QStringLiteral("1"));
        QCOMPARE(produtos[QStringLiteral("ID_PRODUTO")].asInteger(), 13);
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT LIST(ID_PRODUTO || ':' || TX_UNIDADE || ':' || CAST(NR_CONTAGEM AS NUMERIC(9,2)), ' ') "
                        "FROM (SELECT * FROM DWQ_INVENTARIO_PRODUTOS ORDER BY ID_PRODUTO)").toString(),
                 QStringLiteral("10:UN:1.00 11:CX:2.00"));

        // Both lines saved, the grid on the second; another workstation counts the first.
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        QVERIFY(linhas.locate(QStringLiteral("ID_PRODUTO"), 11));
        exec(QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = NR_CONTAGEM + 10 WHERE ID_PRODUTO = 10"));
        ler(*form, QStringLiteral("FAB-10"), QStringLiteral("3"));
        QCOMPARE(linhas[QStringLiteral("ID_PRODUTO")].asInteger(), 10);
        QCOMPARE(linhas[QStringLiteral("NR_CONTAGEM")].asFloat(), 14.0);
        QCOMPARE(produtos[QStringLiteral("ID_PRODUTO")].asInteger(), 13);
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 14.0);
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 11").toDouble(), 2.0);
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // A count's lines come in their products' code order: whatever copy of the code the
    // program that saved them sent, and after a product's code changes on another
    // workstation. A read of a line far down a long count shows it in its place without
    // reading the lines before it.
    void linhasNaOrdemDosCodigos()
    {
        // 3,000 more products, their codes in another order than their IDs.
        exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
                            "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
                            "VALUES (1000 + :I, 'C' || LPAD(CAST(MOD(:I * 37, 3000) AS VARCHAR(4)), 4, '0'), 'Item', 'A', 'UN'); "
                            "I = I + 1; END END"));
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        const QVariantMap contagem{{QStringLiteral("INV"), (*dtmDarvo->tblInventario)[QStringLiteral("ID_INVENTARIO")].asInteger()}};
        m_inventory->exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, CD_PRODUTO_ORDEM) "
                                         "SELECT 5000 + ID_PRODUTO, :INV, ID_PRODUTO, 'ZZZ' FROM DWQ_PRODUTOS"),
                          contagem);
        // The order the lines are listed in: their products' codes, read from the products.
        const auto ordemDosCodigos = [&] {
            return m_inventory->scalar(QStringLiteral("SELECT LIST(ID_ITEM, ' ') FROM (SELECT IP.ID_ITEM FROM DWQ_INVENTARIO_PRODUTOS IP "
                                                      "JOIN DWQ_PRODUTOS P ON P.ID_PRODUTO = IP.ID_PRODUTO "
                                                      "WHERE IP.ID_INVENTARIO = :INV ORDER BY P.CD_PRODUTO)"),
                                       contagem).toString();
        };
        const auto lugarDoCodigo = [&](const char *codigo) {
            QVariantMap p = contagem;
            p.insert(QStringLiteral("C"), QLatin1String(codigo));
            return 1 + m_inventory->scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS IP JOIN DWQ_PRODUTOS P "
                                                          "ON P.ID_PRODUTO = IP.ID_PRODUTO WHERE IP.ID_INVENTARIO = :INV "
                                                          "AND P.CD_PRODUTO < :C"),
                                           p).toInt();
        };
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        const auto ordemNaTela = [&] {
            QStringList itens;
            for (linhas.first(); !linhas.eof(); linhas.next())
                itens << linhas[QStringLiteral("ID_ITEM")].asString();
            return itens.join(QLatin1Char(' '));
        };
        linhas.refresh();
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        ler(*form, QStringLiteral("C2900"), QStringLiteral("1"));
        QCOMPARE(linhas[QStringLiteral("CD_PRODUTO")].asString(), QStringLiteral("C2900"));
        QCOMPARE(linhas.recNo(), lugarDoCodigo("C2900"));
        const int lida = linhas[QStringLiteral("ID_ITEM")].asInteger();
        QVERIFY(!linhas.rowRead(1500));  // (the lines between the first screen and the one read)
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(ordemNaTela(), ordemDosCodigos());

        // Another workstation gives the product of that line the first code of all, while this
        // one holds the line with the old code and saves a note on it.
        exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET CD_PRODUTO = 'A000' WHERE CD_PRODUTO = 'C2900'"));
        QVERIFY(form->navPrincipal->click(Nav::Edit));
        QVERIFY(linhas.locate(QStringLiteral("ID_ITEM"), lida));
        QCOMPARE(linhas[QStringLiteral("CD_PRODUTO_ORDEM")].asString(), QStringLiteral("C2900"));
        linhas.edit();
        linhas[QStringLiteral("TX_OBSERVACAO")].setAsString(QStringLiteral("recontar"));
        linhas.post();
        QVERIFY(form->navPrincipal->click(Nav::Post));
        linhas.refresh();
        QCOMPARE(ordemNaTela(), ordemDosCodigos());
        QVERIFY(linhas.locate(QStringLiteral("CD_PRODUTO"), QStringLiteral("A000")));
        QCOMPARE(linhas.recNo(), 1);
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // A reading's quantity that is no finite figure of a sensible size counts as none.
    void leituraSemNumero()
    {
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("2"));
        for (const char *texto : {"nan", "inf", "1e308", "3000000000"})
            ler(*form, QStringLiteral("ABC"), QLatin1String(texto));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        QCOMPARE(scalar("SELECT NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS WHERE ID_PRODUTO = 10").toDouble(), 2.0);
    }

    // Cancel changes nothing; an answer is cut to the column; the end is told on success.
    void marcarLocalizacao()
    {
        exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_LOCALIZACAO = 'VELHA'"));
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("1"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        m_dialogs->cancelInput();
        form->MarcarLocalizacao1->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_PRODUTOS WHERE TX_LOCALIZACAO = 'VELHA'").toInt(), 3);
        m_dialogs->answerInput(QStringLiteral(" A-01'") + QString(70, QLatin1Char('x')));
        form->MarcarLocalizacao1->trigger();
        QCOMPARE(m_dialogs->texts().last(), QStringLiteral("Fim da Atualização"));
        const QString gravado = scalar("SELECT TX_LOCALIZACAO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 10").toString();
        QCOMPARE(gravado.size(), 60);
        QVERIFY(gravado.startsWith(QStringLiteral("A-01'x")));
        QCOMPARE(scalar("SELECT TX_LOCALIZACAO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 11").toString(), QStringLiteral("VELHA"));
    }

    // Each print: the count's header, the lines its filter lets through with the six
    // figures and their totals, the grid held still meanwhile, every line back afterwards.
    void impressao_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QStringList>("ausentes");
        // Parafuso: counted 3, balance 0, price 2,50; Porca: counted 0, balance 2, price 4,00.
        QTest::newRow("contado") << "ImprimirContado1" << 1
                                 << QStringList{"Parafuso", "7,50", "TOTAL"} << QStringList{"Porca"};
        QTest::newRow("botao") << "btnImprimir" << 1 << QStringList{"Parafuso"} << QStringList{"Porca"};
        QTest::newRow("diferencas") << "ImprimirDiferencas1" << 2
                                    << QStringList{"Parafuso", "Porca", "-8,00", "-0,50"} << QStringList{};
        QTest::newRow("completo") << "ImprimirCompleto1" << 2 << QStringList{"Porca", "-0,50"} << QStringList{};
    }

    void impressao()
    {
        QFETCH(QString, comando);
        QFETCH(int, linhas);
        QFETCH(QStringList, textos);
        QFETCH(QStringList, ausentes);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("inventario.pdf"));
        QList<int> vistas;
        report::Document documento;
        TdtmSistema::setVisualizador([&](report::Report *relatorio) {
            QVERIFY(dtmDarvo->tblInventarioProdutos->controlsDisabled());
            vistas << dtmDarvo->tblInventarioProdutos->recordCount();
            QCOMPARE(relatorio->templateName(), QStringLiteral("Inventário de Produtos"));
            // Maximised at page width, no file type of its own.
            QCOMPARE(relatorio->previewOptions(), report::PreviewOptions());
            QVERIFY(report::paginate(*relatorio, documento));
            QVERIFY(report::writePdf(documento, pdf));
        });
        entrada(QDate(2026, 3, 1), 11, 2);
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("3"));
        ler(*form, QStringLiteral("P11"), QStringLiteral("0"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        form->ConciliarInventario1->trigger();
        if (auto *acao = form->findChild<QAction *>(comando))
            acao->trigger();
        else
            form->btnImprimir->click();
        QCOMPARE(vistas, QList<int>{linhas});
        QVERIFY(!dtmDarvo->tblInventarioProdutos->controlsDisabled());
        QCOMPARE(dtmDarvo->tblInventarioProdutos->recordCount(), 2);
        const QString texto = fixture::pdfText(pdf);
        const QString numero = scalar("SELECT CD_INVENTARIO FROM DWQ_INVENTARIO").toString();
        for (const QString &t : QStringList{"INVENTÁRIO DE PRODUTOS", "Estoque:", "Loja", "Nº Inventário:", numero,
                                            "Data Inventário:", "10/03/2026", "CONTAGEM", "DIFERENÇA", "QUANT.", "VALOR"} + textos)
            QVERIFY2(texto.contains(t), qPrintable(t + " not in:\n" + texto));
        for (const QString &t : ausentes)
            QVERIFY2(!texto.contains(t), qPrintable(t + " in:\n" + texto));
        // The totals row: count, its value, balance, its value, difference, its value.
        if (linhas == 2) {
            static const QRegularExpression total(QStringLiteral("TOTAL\\s+3\\s+7,50\\s+2\\s+8,00\\s+1\\s+-0,50"));
            QVERIFY2(total.match(texto).hasMatch(), qPrintable(texto));
        }
    }

    // The card: counts restart the balance (a later count without the product at 0), the
    // movements of every source from the starting count, cancelled returns left out, the
    // balance agreeing with SaldoEstoque at each count date and at the end.
    void cartao()
    {
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (1, '1', '03/01/2026', 1, 'P')"));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM, CD_LOTE) VALUES (1, 1, 10, 5, '000001')"));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM, CD_LOTE) VALUES (2, 1, 10, 3, '000002')"));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (2, '2', '03/05/2026', 1, 'P')"));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) VALUES (3, 2, 11, 1)"));
        venda(QDate(2026, 2, 20), 10, 4);   // before the first count: not on the card
        venda(QDate(2026, 3, 1), 10, 2);    // on the count's day: after its rows
        entrada(QDate(2026, 3, 3), 10, 1.23456);
        entrada(QDate(2026, 3, 6), 10, 2);
        exec(QStringLiteral("INSERT INTO DWQ_RETORNO (ID_RETORNO, CD_RETORNO, DT_RETORNO, ID_ESTOQUE, TP_SITUACAO) VALUES (1, 'R1', '03/06/2026', 1, 'X')"));
        exec(QStringLiteral("INSERT INTO DWQ_RETORNO_PRODUTOS (ID_ITEM, ID_RETORNO, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 10, 1)"));

        db::Connection &c = *dtmSistema->IBODatabase;
        const auto todo = inventory::montarCartao(c, 10, 1, QDate(2026, 3, 10), QString(), 'T');
        QStringList tipos;
        QList<double> saldos;
        for (const auto &l : todo.linhas) {
            tipos << l.tipo;
            saldos << l.estoque;
        }
        QCOMPARE(tipos, (QStringList{"IN", "IN", "VD", "EN", "IN", "EN"}));
        QCOMPARE(saldos, (QList<double>{5, 8, 6, 7.234, 0, 2}));
        QCOMPARE(todo.estoque, saldo(10, QDate(2026, 3, 10)));
        const auto ate3 = inventory::montarCartao(c, 10, 1, QDate(2026, 3, 3), QString(), 'P');
        QCOMPARE(ate3.estoque, 7.234);
        QCOMPARE(ate3.estoque, std::trunc(saldo(10, QDate(2026, 3, 3)) * 1000) / 1000);
        const auto ultimo = inventory::montarCartao(c, 10, 1, QDate(2026, 3, 10), QString(), 'P');
        QCOMPARE(ultimo.linhas.first().descricao, QStringLiteral("ESTOQUE SEM INVENTÁRIO"));
        QCOMPARE(ultimo.estoque, 2.0);
        // By lot: the count's lot and what moved in it.
        const auto lote = inventory::montarCartao(c, 10, 1, QDate(2026, 3, 4), QStringLiteral("000001"), 'P');
        QCOMPARE(lote.linhas.first().quantidade, 5.0);
        QCOMPARE(lote.lotes.size(), 2);
        QCOMPARE(lote.lotes.at(1).first, QStringLiteral("000001"));

        // The form computes the chosen product and location.
        std::unique_ptr<TfrmMovimentoEstoque> form(TmstMaster::Criar<TfrmMovimentoEstoque>());
        form->show();
        form->edtData->setDate(QDate(2026, 3, 10));
        form->escolher(1, 10);
        form->btnVerTodo->click();
        QCOMPARE(form->cartao().linhas.size(), 6);
        QCOMPARE(form->edtEstoque->text(), QStringLiteral("2"));
        // Its statements are kept from one card to the next: a movement saved meanwhile shows.
        entrada(QDate(2026, 3, 7), 10, 4);
        form->btnVerTodo->click();
        QCOMPARE(form->cartao().linhas.size(), 7);
        QCOMPARE(form->edtEstoque->text(), QStringLiteral("6"));
    }

    // The card's closing balance is the balance of its location on its day, day after day and
    // in both locations: exits subtract, a cancelled one counts nowhere, a transfer leaves on
    // its date and arrives on its receipt, one not received yet arrives nowhere; a purchase
    // with no unit, of a product with a factor and no purchase unit, is converted.
    void cartaoConfereComOSaldo()
    {
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (1, '1', '03/02/2026', 1, 'P')"));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) VALUES (1, 1, 10, 20)"));
        entrada(QDate(2026, 3, 1), 10, 10);     // before the count
        entrada(QDate(2026, 3, 4), 10, 1, "A", 2);
        const auto saida = [&](int dia, double q, const char *situacao) {
            const int id = ++m_doc;
            exec(QStringLiteral("INSERT INTO DWQ_SAIDAS (ID_SAIDA, CD_SAIDA, DT_SAIDA, ID_ESTOQUE, TP_SITUACAO) "
                                "VALUES (%1, '%1', '03/%2/2026', 1, '%3')")
                     .arg(id).arg(dia).arg(QLatin1String(situacao)));
            exec(QStringLiteral("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, NR_QUANTIDADE) VALUES (%1, %1, 10, %2)")
                     .arg(id).arg(q));
        };
        saida(3, 4, "A");
        saida(3, 100, "X");
        const auto transferencia = [&](int dia, const QString &recebida, double q) {
            const int id = ++m_doc;
            exec(QStringLiteral("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, CD_TRANSFERENCIA, ID_ESTOQUE_SAIDA, "
                                "ID_ESTOQUE_ENTRADA, DT_TRANSFERENCIA, DT_ENTRADA, TP_SITUACAO) VALUES (%1, '%1', 1, 2, '03/%2/2026', %3, 'A')")
                     .arg(id).arg(dia).arg(recebida));
            exec(QStringLiteral("INSERT INTO DWQ_TRANSFERENCIAS_PRODUTOS (ID_ITEM, ID_TRANSFERENCIA, ID_PRODUTO, NR_QUANTIDADE) "
                                "VALUES (%1, %1, 10, %2)")
                     .arg(id).arg(q));
        };
        transferencia(4, QStringLiteral("'03/06/2026'"), 5);
        transferencia(5, QStringLiteral("NULL"), 2);
        exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET NR_FATOR_COMPRA = 2, TP_FATOR_COMPRA = 'X' WHERE ID_PRODUTO = 10"));
        exec(QStringLiteral("INSERT INTO DWQ_COMPRAS (ID_COMPRA, CD_DOCUMENTO, DT_LANCAMENTO, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (1, 'NF1', '03/07/2026', 1, 'A')"));
        exec(QStringLiteral("INSERT INTO DWQ_COMPRAS_PRODUTOS (ID_ITEM, ID_COMPRA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 10, 3)"));

        db::Connection &c = *dtmSistema->IBODatabase;
        for (int dia = 1; dia <= 8; ++dia)
            for (int local : {1, 2}) {
                const QDate d(2026, 3, dia);
                const auto cartao = inventory::montarCartao(c, 10, local, d, QString(), 'P');
                QVERIFY2(cartao.estoque == dtmDarvo->SaldoEstoque(10, local, QDateTime(d, QTime(0, 0), Qt::UTC), QString()),
                         qPrintable(QStringLiteral("location %1, %2: %3").arg(local).arg(d.toString(Qt::ISODate)).arg(cartao.estoque)));
            }
        QCOMPARE(inventory::montarCartao(c, 10, 1, QDate(2026, 3, 8), QString(), 'P').estoque, 15.0);  // 20 - 4 - 5 - 2 + 3 x 2
        QCOMPARE(inventory::montarCartao(c, 10, 2, QDate(2026, 3, 5), QString(), 'P').estoque, 1.0);
        QCOMPARE(inventory::montarCartao(c, 10, 2, QDate(2026, 3, 8), QString(), 'P').estoque, 6.0);
    }

    // The card's closing balance, reserved total and lot balances are general floating-point
    // text: no thousands dots.
    void cartaoSemPontoDeMilhar()
    {
        entrada(QDate(2026, 3, 1), 11, 1234.5);
        exec(QStringLiteral("UPDATE DWQ_ENTRADAS_PRODUTOS SET CD_LOTE = '000001'"));
        exec(QStringLiteral("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, CD_PEDIDO, ID_ESTOQUE, TP_SITUACAO, DT_PEDIDO) VALUES (1, '1', 1, 'A', '03/02/2026')"));
        exec(QStringLiteral("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 11, 2345.25)"));
        std::unique_ptr<TfrmMovimentoEstoque> form(TmstMaster::Criar<TfrmMovimentoEstoque>());
        form->show();
        form->escolher(1, 11);
        form->btnVisualizar->click();
        QCOMPARE(form->edtEstoque->text(), QStringLiteral("1234,5"));
        QCOMPARE(form->edtReservado->text(), QStringLiteral("2345,25"));
        QAbstractItemModel *lotes = form->wwDBGrid2->model();
        QCOMPARE(lotes->rowCount(), 2);
        QCOMPARE(lotes->index(1, 0).data().toString(), QStringLiteral("000001"));
        QCOMPARE(lotes->index(1, 1).data().toString(), QStringLiteral("1234,5"));
        QCOMPARE(form->wwDBGrid1->model()->index(0, 3).data().toString(), QStringLiteral("2345,25"));
    }

    // A block of IDs: the first returned and the counter at the last, so that the next single
    // ID follows the block; a table never numbered starts at 1; a block drawn inside a unit of
    // work that does not commit stays drawn: IDs are never handed back.
    void reservarCodigos()
    {
        exec(QStringLiteral("DELETE FROM SIS_CODIGOS WHERE TX_TABELA IN ('TESTE_A', 'TESTE_B')"));
        exec(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES ('TESTE_A', 7)"));
        QCOMPARE(dtmSistema->ReservarCodigos(QStringLiteral("TESTE_A"), 3), 8);
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'TESTE_A'").toInt(), 10);
        QCOMPARE(dtmSistema->ProximoCodigo(QStringLiteral("TESTE_A")), 11);
        QCOMPARE(dtmSistema->ReservarCodigos(QStringLiteral("TESTE_B"), 5), 1);
        QCOMPARE(dtmSistema->ProximoCodigo(QStringLiteral("TESTE_B")), 6);
        {
            ds::UnitOfWork unidade(*dtmSistema->IBODatabase);
            QCOMPARE(dtmSistema->ReservarCodigos(QStringLiteral("TESTE_A"), 100), 12);
        }
        QCOMPARE(dtmSistema->ReservarCodigos(QStringLiteral("TESTE_A"), 1), 112);
    }

    // "Registrar Estoque Atual" numbers its new lines in one block: distinct IDs, the counter
    // after the last, a line typed afterwards numbered after them.
    void registrarNumeraEmBloco()
    {
        exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
                            "VALUES (13, 'P13', 'Arruela', 'A', 'UN')"));
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("P11"), QStringLiteral("4"));
        form->RegistrarEstoqueAtual1->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 3);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT ID_ITEM) FROM DWQ_INVENTARIO_PRODUTOS").toInt(), 3);
        QCOMPARE(scalar("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'DWQ_INVENTARIO_PRODUTOS'").toInt(),
                 scalar("SELECT MAX(ID_ITEM) FROM DWQ_INVENTARIO_PRODUTOS").toInt());
        const int ultimo = scalar("SELECT MAX(ID_ITEM) FROM DWQ_INVENTARIO_PRODUTOS").toInt();
        ds::Query &linhas = *dtmDarvo->tblInventarioProdutos;
        linhas.append();
        linhas[QStringLiteral("ID_PRODUTO")].setAsInteger(10);
        linhas[QStringLiteral("CD_LOTE")].setAsString(QStringLiteral("000003"));
        linhas.post();
        QCOMPARE(scalar("SELECT ID_ITEM FROM DWQ_INVENTARIO_PRODUTOS WHERE CD_LOTE = '000003'").toInt(), ultimo + 1);
    }

    // "&Produtos" opens the product form over the count.
    void abreProdutos()
    {
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        QVERIFY(form->RxSpeedButton1->isEnabled());
        testsupport::ModalScript modals;
        QWidget *dono = form.get();
        modals.expect<TcadProdutos>([dono](TcadProdutos &f) {
            QCOMPARE(f.parentWidget(), dono);
            f.close();
        });
        form->RxSpeedButton1->click();
    }

    // Whole rows coloured: the search grid by the count's state, the lines by their
    // difference.
    void cores()
    {
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (501, '901', '03/01/2026', 1, 'P')"));
        exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, ID_ESTOQUE, TP_SITUACAO) "
                            "VALUES (502, '902', '03/02/2026', 1, 'X')"));
        entrada(QDate(2026, 3, 3), 11, 2);
        auto form = criar();
        novaContagem(*form, QDate(2026, 3, 10));
        ler(*form, QStringLiteral("ABC"), QStringLiteral("3"));
        ler(*form, QStringLiteral("P11"), QStringLiteral("2"));
        QVERIFY(form->navPrincipal->click(Nav::Post));
        form->ConciliarInventario1->trigger();

        const auto fundo = [](ui::DbGrid *g, int row) {
            return g->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
        };
        ui::DbGrid *procura = form->grdProcurar;
        testsupport::mostrarPaginas(procura);
        QMap<QString, QColor> porNumero;
        for (int r = 0; r < procura->model()->rowCount(); ++r)
            porNumero.insert(procura->model()->index(r, 0).data().toString(), fundo(procura, r));
        QCOMPARE(porNumero.size(), 3);
        QCOMPARE(porNumero.value("901"), QColor(Qt::yellow));
        QCOMPARE(porNumero.value("902"), QColor(Qt::red));
        QCOMPARE(porNumero.value(scalar("SELECT CD_INVENTARIO FROM DWQ_INVENTARIO WHERE ID_INVENTARIO < 500").toString()),
                 QColor(Qt::white));

        ui::DbGrid *linhas = form->grdProdutos;
        testsupport::mostrarPaginas(linhas);
        QMap<QString, QColor> porProduto;
        for (int r = 0; r < linhas->model()->rowCount(); ++r)
            porProduto.insert(linhas->model()->index(r, 0).data().toString(), fundo(linhas, r));
        QCOMPARE(porProduto.value("ABC"), QColor(Qt::red));    // counted 3, balance 0
        QCOMPARE(porProduto.value("P11"), QColor(Qt::white));  // counted 2, balance 2
    }

    // The card on screen: the location chosen lists its products (one kept only elsewhere
    // left out) and moves the shared location list; the product chosen by code moves the shared
    // product list, shows its description and unit; quantities take the product's decimals;
    // the bar moves once per source while it computes, then hides.
    void cartaoNaTela_data()
    {
        QTest::addColumn<int>("decimais");
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("saldo");
        QTest::newRow("sem casas") << 0 << "1,5" << "-1,25";
        QTest::newRow("uma") << 1 << "1,5" << "-1,3";
        QTest::newRow("duas") << 2 << "1,50" << "-1,25";
        QTest::newRow("tres") << 3 << "1,500" << "-1,250";
        QTest::newRow("outra") << 4 << "1,5" << "-1,25";
    }

    void cartaoNaTela()
    {
        QFETCH(int, decimais);
        QFETCH(QString, quantidade);
        QFETCH(QString, saldo);
        exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET NR_DECIMAIS = %1 WHERE ID_PRODUTO = 11").arg(decimais));
        entrada(QDate(2026, 3, 1), 11, 1.5);
        venda(QDate(2026, 3, 2), 11, 2.75);
        std::unique_ptr<TfrmMovimentoEstoque> form(TmstMaster::Criar<TfrmMovimentoEstoque>());
        form->show();
        QCOMPARE(form->edtData->date(), hoje.date());

        form->escolher(1, 10);
        QCOMPARE(dtmDarvo->tblEstoques->fieldByName("ID_ESTOQUE")->asInteger(), 1);
        QCOMPARE(form->edtSelecionarEstoque->currentText(), QStringLiteral("Loja"));
        QCOMPARE(form->edtSelecionarCodigo->count(), 2);  // P12 belongs to the warehouse only
        QCOMPARE(form->edtSelecionarProduto->currentText(), QStringLiteral("Parafuso"));
        QCOMPARE(form->wwDBEdit24->text(), QStringLiteral("UN"));
        const int p11 = form->edtSelecionarCodigo->findText(QStringLiteral("P11"));
        QVERIFY(p11 >= 0);
        form->edtSelecionarCodigo->setCurrentIndex(p11);
        emit form->edtSelecionarCodigo->activated(p11);
        QCOMPARE(dtmDarvo->tblProdutos->fieldByName("ID_PRODUTO")->asInteger(), 11);
        QCOMPARE(form->edtSelecionarProduto->currentText(), QStringLiteral("Porca"));
        QCOMPARE(form->wwDBEdit24->text(), QStringLiteral("CX"));

        QList<int> passos;
        bool semprevisivel = true;
        connect(form->ProgressBar, &QProgressBar::valueChanged, form.get(), [&](int v) {
            passos << v;
            semprevisivel = semprevisivel && form->ProgressBar->isVisible();
        });
        form->btnVisualizar->click();
        QVERIFY(!form->ProgressBar->isVisible());
        QVERIFY(semprevisivel);
        QVERIFY2(passos.size() >= 14, qPrintable(QString::number(passos.size())));
        QVERIFY(std::is_sorted(passos.begin(), passos.end()));
        QCOMPARE(passos.last(), 15);

        QAbstractItemModel *m = form->grdProcurar->model();
        QCOMPARE(m->rowCount(), 3);  // no count, the entry, the sale
        QCOMPARE(m->index(1, 5).data().toString(), quantidade);
        QCOMPARE(m->index(2, 6).data().toString(), saldo);
        QCOMPARE(form->edtEstoque->text(), QStringLiteral("-1,25"));
    }

    // A lot longer than a lot can be is refused with a message and the card is not computed;
    // one of the lots' full length is looked for.
    void cartaoLoteLongo()
    {
        entrada(QDate(2026, 3, 1), 10, 4);
        exec(QStringLiteral("UPDATE DWQ_ENTRADAS_PRODUTOS SET CD_LOTE = 'L234567890' WHERE ID_ITEM = %1").arg(m_doc));
        entrada(QDate(2026, 3, 2), 10, 1);
        std::unique_ptr<TfrmMovimentoEstoque> form(TmstMaster::Criar<TfrmMovimentoEstoque>());
        form->show();
        form->escolher(1, 10);
        form->edtLote->setText(QStringLiteral("L2345678901"));
        form->btnVerTodo->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("\"Lote\" aceita no máximo 10 caracteres.")});
        QCOMPARE(form->grdProcurar->model()->rowCount(), 0);
        QVERIFY(form->btnVisualizar->isEnabled());

        form->edtLote->setText(QStringLiteral("L234567890"));
        form->btnVerTodo->click();
        QCOMPARE(m_dialogs->texts().size(), 1);
        QCOMPARE(form->edtEstoque->text(), QStringLiteral("4"));
    }

    // A location without products leaves the card empty; nothing is asked of the database.
    void cartaoSemProduto()
    {
        exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (3, 'Vazio')"));
        exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET TP_ESTOQUE = 'S'"));
        std::unique_ptr<TfrmMovimentoEstoque> form(TmstMaster::Criar<TfrmMovimentoEstoque>());
        form->show();
        form->escolher(3, 10);
        QCOMPARE(form->produtoAtual(), 0);
        form->btnVerTodo->click();
        QCOMPARE(form->grdProcurar->model()->rowCount(), 0);
        QCOMPARE(form->edtEstoque->text(), QStringLiteral("0"));
        QVERIFY(!form->ProgressBar->isVisible());
        QVERIFY(form->btnVisualizar->isEnabled());
    }

    // The printed card: title with the date and the product, the company and the system,
    // the rows in the card's order with quantities rounded to whole numbers; the title stays
    // for the next use of the card.
    void cartaoImpresso()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cartao.pdf"));
        report::Document documento;
        QStringList modelos;
        TdtmSistema::setVisualizador([&](report::Report *relatorio) {
            modelos << relatorio->templateName();
            QCOMPARE(relatorio->previewOptions(), pdfNaLarguraDaPagina);
            QVERIFY(report::paginate(*relatorio, documento));
            QVERIFY(report::writePdf(documento, pdf));
        });
        exec(QStringLiteral("UPDATE SIS_EMPRESA SET TX_NOME = 'COMERCIAL TESTE LTDA'"));
        exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET NR_DECIMAIS = 2"));
        exec(QStringLiteral("INSERT INTO DWQ_HISTORICO (ID_HISTORICO, TX_DESCRICAO) VALUES (1, 'COMPRA BALCAO')"));
        entrada(QDate(2026, 3, 1), 10, 1.5);
        exec(QStringLiteral("UPDATE DWQ_ENTRADAS SET ID_HISTORICO = 1"));
        venda(QDate(2026, 3, 2), 10, 4);
        {
            std::unique_ptr<TfrmMovimentoEstoque> form(TmstMaster::Criar<TfrmMovimentoEstoque>());
            form->show();
            form->edtData->setDate(QDate(2026, 3, 9));
            form->escolher(1, 10);
            form->btnVisualizar->click();
            QCOMPARE(form->grdProcurar->model()->index(1, 5).data().toString(), QStringLiteral("1,50"));
            QVERIFY(form->btnImprimir->isEnabled());
            form->btnImprimir->click();
        }
        QCOMPARE(modelos, QStringList{QStringLiteral("Movimento de Estoque")});
        QCOMPARE(TfrmMovimentoEstoque::tituloRelatorio(), QStringLiteral("Data: 09/03/2026 - ABC - Parafuso"));
        const QString texto = fixture::pdfText(pdf);
        for (const char *t : {"COMERCIAL TESTE LTDA", "Movimento de Estoque", "Data: 09/03/2026 - ABC - Parafuso", "Sistema",
                                 "Quelvora", "Tipo", "Documento", "Quantidade", "ESTOQUE SEM INVENTÁRIO", "COMPRA BALCAO",
                                 "01/03/2026", "02/03/2026"})
            QVERIFY2(texto.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + " not in:\n" + texto));
        // The entry of 1,5 prints 2 and the balance after the sale of 4, -2,5, prints -3.
        static const QRegularExpression entrada(QStringLiteral("EN\\s+01/03/2026.*COMPRA BALCAO\\s+2\\s+2[ ]*\\n"));
        static const QRegularExpression saida(QStringLiteral("VD\\s+02/03/2026.*\\s-4\\s+-3[ ]*\\n"));
        QVERIFY2(entrada.match(texto).hasMatch(), qPrintable(texto));
        QVERIFY2(saida.match(texto).hasMatch(), qPrintable(texto));
        QCOMPARE(documento.pageCount(), 1);
    }

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

PLIMO_TEST_MAIN(TestInventarios)
#include "tst_inventarios.moc"
