// The movement and profitability report: the figures of each kind of movement per product for
// a period and points of sale, the balance, the profit, the summary rows, which products stay,
// the titles, the refusal of a period without dates, stopping a run, the menu command.
#include "core/CalendarTime.h"
#include "core/Money.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "frame/Comandos.h"
#include "frame/ufrmPlimo.h"
#include "os/Clock.h"
#include "report/Document.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "support/Larguras.h"
#include "support/ReportFixture.h"
#include "reports/Comandos.h"
#include "reports/Execucao.h"
#include "reports/Filtros.h"
#include "reports/urelMovimentacaoProdutos.h"
#include "support/Commands.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "ui/CheckList.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;

class TestMovimentacao : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_modelos;
    QList<QVariantMap> m_linhas;
    QString m_texto, m_titulo, m_periodo;

    void exec(const QString &sql, const QVariantMap &p = {}) { m_inventory->exec(sql, p); }

    void visualizar(report::Report *relatorio)
    {
        m_modelos << relatorio->templateName();
        report::Pipeline *p = relatorio->pipeline(QStringLiteral("pplMovimento"));
        QVERIFY(p);
        m_linhas.clear();
        for (int r = 0; r < p->recordCount(); ++r) {
            QVariantMap linha;
            for (const QString &c : p->fieldNames())
                linha.insert(c, fixture::valueText(p->value(r, c)));
            m_linhas << linha;
        }
        m_titulo = relatorio->pipeline("Configuracao")->value(0, "TX_TITULO").toString();
        m_periodo = relatorio->pipeline("Configuracao")->value(0, "TX_PERIODO").toString();
        report::Document documento;
        fixture::printToPdf(*relatorio, m_dir->filePath("relatorio.pdf"), m_texto, documento);
    }

    // One product's figures: "field=value" of the fields asked, in order.
    QString linha(const QString &codigo, const QStringList &campos) const
    {
        for (const QVariantMap &l : m_linhas)
            if (l.value("CD_PRODUTO") == codigo || l.value("TX_PRODUTO") == codigo) {
                QStringList r;
                for (const QString &c : campos)
                    r << c + "=" + l.value(c).toString();
                return r.join(' ');
            }
        return QStringLiteral("ausente");
    }

    std::unique_ptr<TrelMovimentacaoProdutos> criar()
    {
        std::unique_ptr<TrelMovimentacaoProdutos> form(TmstMaster::Criar<TrelMovimentacaoProdutos>());
        form->edtDataInicial->setDate(QDate(2024, 3, 1));
        form->edtDataFinal->setDate(QDate(2024, 3, 31));
        form->edtDataEstoque->setDate(QDate(2024, 3, 31));
        form->show();
        return form;
    }

    void venda(int id, QDate dia, const QString &sit, int estoque, const QString &tabela, double vale = 0, double desconto = 0)
    {
        exec("INSERT INTO DWQ_VENDAS (ID_VENDA, DT_VENDA, TP_SITUACAO, ID_ESTOQUE, TP_TABELA, VL_VALE, VL_DESCONTO) "
             "VALUES (:I, :D, :S, :E, :T, :V, :DE)",
             {{"I", id}, {"D", dia}, {"S", sit}, {"E", estoque}, {"T", tabela}, {"V", vale}, {"DE", desconto}});
    }
    void itemVenda(int item, int venda, int produto, double qtd, double total, double liquido)
    {
        exec("INSERT INTO DWQ_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, NR_QUANTIDADE, VL_TOTAL, VL_VENDA) "
             "VALUES (:IT, :V, :P, :Q, :T, :L)",
             {{"IT", item}, {"V", venda}, {"P", produto}, {"Q", qtd}, {"T", total}, {"L", liquido}});
    }

private slots:
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        m_dir = std::make_unique<QTemporaryDir>();
        m_modelos.clear();
        m_linhas.clear();
        os::Clock::setNow([] { return core::calendarDateTime(QDate(2024, 4, 2), QTime(9, 15)); });
        TdtmSistema::setVisualizador([this](report::Report *r) { visualizar(r); });
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'DEPOSITO', 'A')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'LOJA', 'A')");
        exec("INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE) VALUES (1, 'BALCAO', 1)");
        exec("INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE) VALUES (2, 'CAIXA', 1)");
        exec("INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE) VALUES (3, 'LOJA', 2)");
        exec("INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE) VALUES (4, 'SEM LOCAL', NULL)");
        exec("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'FERRAGENS')");
        const auto produto = [&](int id, const QString &cd, const QString &desc, double custo, double venda) {
            exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, ID_CLASSE, VL_CUSTO, VL_VENDA_A, VL_VENDA_B, "
                 "TP_SITUACAO, TX_UNIDADE_ESTOQUE) VALUES (:I, :C, :D, 1, :CU, :V, :VB, 'A', 'UN')",
                 {{"I", id}, {"C", cd}, {"D", desc}, {"CU", custo}, {"V", venda}, {"VB", venda + 1}});
        };
        produto(1, "A1", "PARAFUSO", 4, 10);
        produto(2, "B2", "PREGO", 1, 2);
        produto(3, "C3", "LIXA", 1, 2);

        // A1: 3 sold for 30,00 (net 27,00) at the depot under table A; 1 returned for 10,00;
        // 2 sold in the shop under table B; a cancelled sale; an open sale of 1 under table A.
        venda(1, QDate(2024, 3, 5), "E", 1, "A", 50, 0);
        itemVenda(1, 1, 1, 3, 30, 27);
        itemVenda(2, 1, 1, -1, -10, -10);
        venda(2, QDate(2024, 3, 6), "E", 2, "B", 0, 5);
        itemVenda(3, 2, 1, 2, 20, 20);
        venda(3, QDate(2024, 3, 7), "X", 1, "A");
        itemVenda(4, 3, 1, 9, 90, 90);
        venda(4, QDate(2024, 3, 8), "A", 1, "A");
        itemVenda(5, 4, 1, 1, 10, 10);
        venda(5, QDate(2024, 4, 8), "E", 1, "A");
        itemVenda(6, 5, 1, 7, 70, 70);
        // B2: only a purchase in the period. C3: nothing.
        exec("INSERT INTO DWQ_COMPRAS (ID_COMPRA, DT_LANCAMENTO, TP_SITUACAO, ID_ESTOQUE) VALUES (1, '2024-03-10', 'A', 1)");
        exec("INSERT INTO DWQ_COMPRAS_PRODUTOS (ID_ITEM, ID_COMPRA, ID_PRODUTO, NR_QUANTIDADE, VL_TOTAL) VALUES (1, 1, 2, 5, 5)");
        // A1: 20 in at the depot, 4 moved from the depot to the shop.
        exec("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, DT_ENTRADA, TP_SITUACAO, ID_ESTOQUE) VALUES (1, '2024-03-01', 'A', 1)");
        exec("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE, VL_TOTAL) VALUES (1, 1, 1, 20, 80)");
        exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, DT_TRANSFERENCIA, DT_ENTRADA, TP_SITUACAO, ID_ESTOQUE_SAIDA, "
             "ID_ESTOQUE_ENTRADA) VALUES (1, '2024-03-02', '2024-03-03', 'A', 1, 2)");
        exec("INSERT INTO DWQ_TRANSFERENCIAS_PRODUTOS (ID_ITEM, ID_TRANSFERENCIA, ID_PRODUTO, NR_QUANTIDADE, VL_TOTAL) "
             "VALUES (1, 1, 1, 4, 16)");
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Every box and drop-down of the screen shows its longest value whole, on a 1280-pixel screen.
    void larguras() { testsupport::caixasMostramValores(criar().get()); }

    // Every point of sale: sales leave the return line out, the table steps take it in, the
    // open sale counts in sales but not in returns; the balance is the total over locations.
    void todosOsPontos()
    {
        auto form = criar();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos, QStringList{"Movimentação de Produtos"});
        // A1: 20 in, 3 - (-1) + 2 + 1 sold = 5 out: 15 at the end of March.
        QCOMPARE(linha("A1", {"NR_ESTOQUE", "VL_UNITARIO", "VL_ESTOQUE", "NR_VENDAS", "VL_VENDAS", "VL_LIQUIDO"}),
                 QStringLiteral("NR_ESTOQUE=15 VL_UNITARIO=10 VL_ESTOQUE=150 NR_VENDAS=6 VL_VENDAS=60 VL_LIQUIDO=57"));
        QCOMPARE(linha("A1", {"NR_VENDA_A", "VL_VENDA_A", "NR_VENDA_B", "VL_VENDA_B", "NR_DEVOLUCOES", "VL_DEVOLUCOES"}),
                 QStringLiteral("NR_VENDA_A=3 VL_VENDA_A=27 NR_VENDA_B=2 VL_VENDA_B=20 NR_DEVOLUCOES=1 VL_DEVOLUCOES=10"));
        QCOMPARE(linha("A1", {"NR_ENTRADAS", "NR_TRANSF_ENTRADAS", "NR_TRANSF_SAIDAS", "VL_VENDAS_LIQUIDO", "NR_VENDAS_LIQUIDO"}),
                 QStringLiteral("NR_ENTRADAS=20 NR_TRANSF_ENTRADAS=4 NR_TRANSF_SAIDAS=4 VL_VENDAS_LIQUIDO=50 NR_VENDAS_LIQUIDO=5"));
        // B2 stays for its balance (what it bought); C3 has nothing: dropped; the vouchers and
        // discounts come last.
        QCOMPARE(linha("B2", {"NR_ESTOQUE", "NR_COMPRAS"}), QStringLiteral("NR_ESTOQUE=5 NR_COMPRAS=5"));
        QCOMPARE(linha("C3", {"NR_ESTOQUE"}), QStringLiteral("ausente"));
        QCOMPARE(m_linhas.size(), 4);
        QCOMPARE(linha("VALES RECEBIDOS", {"ID_PRODUTO", "VL_DEVOLUCOES", "TX_CLASSE"}),
                 QStringLiteral("ID_PRODUTO=0 VL_DEVOLUCOES=50 TX_CLASSE=-"));
        QCOMPARE(m_linhas.at(3).value("TX_PRODUTO"), QStringLiteral("DESCONTOS CONCEDIDOS"));
        QCOMPARE(m_titulo, QStringLiteral("Ponto de Venda: Todos"));
        QCOMPARE(m_periodo, QStringLiteral("Período: 01/03/2024 a 31/03/2024 - Estoque: 31/03/2024"));
        QVERIFY2(m_texto.contains(QRegularExpression("A1 +PARAFUSO +15 +10,00 +150,00 +6 +60,00 +3 +2 +0 +1 +10,00 +20 +80,00")),
                 qPrintable(m_texto));
        QVERIFY2(m_texto.contains(QRegularExpression("Total Geral +20 +160,00 +6 +60,00 +3 +2 +0 +1 +65,00")), qPrintable(m_texto));
        QVERIFY(form->btnVisualizar->isVisible());
        QVERIFY(!form->btnParar->isVisible());

        // Without the balance, a purchase alone does not keep a product.
        form->chkCalcularEstoque->setChecked(false);
        form->btnVisualizar->click();
        QCOMPARE(linha("B2", {"NR_COMPRAS"}), QStringLiteral("ausente"));
        QCOMPARE(linha("A1", {"NR_ESTOQUE", "VL_ESTOQUE"}), QStringLiteral("NR_ESTOQUE=0 VL_ESTOQUE=0"));

        // Keeping every product, and the empty price table.
        form->chkVendidos->setChecked(false);
        form->cbxTabela->setCurrentIndex(6);
        form->btnVisualizar->click();
        QCOMPARE(linha("B2", {"NR_ESTOQUE", "NR_COMPRAS", "VL_COMPRAS", "VL_VENDAS_LIQUIDO"}),
                 QStringLiteral("NR_ESTOQUE=0 NR_COMPRAS=5 VL_COMPRAS=5 VL_VENDAS_LIQUIDO=-"));
        QCOMPARE(linha("A1", {"NR_ESTOQUE", "VL_UNITARIO", "VL_ESTOQUE"}), QStringLiteral("NR_ESTOQUE=0 VL_UNITARIO=0 VL_ESTOQUE=0"));
        QCOMPARE(m_linhas.size(), 5);
    }

    // Profitability: the cost of what was sold and the gross sales less it.
    void lucratividade()
    {
        auto form = criar();
        form->rdgFormato->button(TrelMovimentacaoProdutos::Lucratividade)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos, QStringList{"Lucratividade de Produtos"});
        QCOMPARE(linha("A1", {"VL_TOTAL_CUSTO", "VL_TOTAL_LUCRO"}), QStringLiteral("VL_TOTAL_CUSTO=24 VL_TOTAL_LUCRO=36"));
        QVERIFY2(m_texto.contains("Relatório de Movimentação e Lucratividade de Produtos"), qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("A1 +PARAFUSO +15 +10,00 +150,00 +6 +60,00 +24,00 +36,00")));
    }

    // Points of sale: two sharing the depot count its balance once; one without a location
    // matches nothing; an empty choice matches nothing.
    void pontosDeVenda_data()
    {
        QTest::addColumn<QList<int>>("marcados");  // items of the list (name order: BALCAO, CAIXA, LOJA, SEM LOCAL)
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("dois do deposito") << QList<int>{0, 1} << "NR_ESTOQUE=13 NR_VENDAS=4 NR_VENDA_A=3 NR_VENDA_B=0 NR_DEVOLUCOES=1"
                                          << "Ponto de Venda: BALCAO CAIXA ";
        QTest::newRow("deposito e loja") << QList<int>{1, 2} << "NR_ESTOQUE=15 NR_VENDAS=6 NR_VENDA_A=3 NR_VENDA_B=2 NR_DEVOLUCOES=1"
                                         << "Ponto de Venda: CAIXA LOJA ";
        QTest::newRow("sem local") << QList<int>{3} << "ausente" << "Ponto de Venda: SEM LOCAL ";
        QTest::newRow("nenhum") << QList<int>{} << "ausente" << "Ponto de Venda: ";
    }

    void pontosDeVenda()
    {
        QFETCH(QList<int>, marcados);
        QFETCH(QString, a1);
        QFETCH(QString, titulo);
        auto form = criar();
        form->chkMultiPontoVenda->click();
        QVERIFY(form->chkPontoVenda->isChecked());
        for (int i : marcados)
            form->lstPontosVenda->setChecked(i, true);
        form->btnVisualizar->click();
        QCOMPARE(linha("A1", {"NR_ESTOQUE", "NR_VENDAS", "NR_VENDA_A", "NR_VENDA_B", "NR_DEVOLUCOES"}), a1);
        QCOMPARE(m_titulo, titulo);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // More points of sale ticked than the database takes in one list of values, each with a
    // location of its own: the figures are those of the ticked locations, as with a short
    // choice of the depot alone; the shop left unticked counts nowhere.
    void muitosPontosDeVenda()
    {
        // In one statement: a commit each would write the disk 3 208 times.
        exec("EXECUTE BLOCK AS DECLARE VARIABLE I INTEGER = 100; BEGIN WHILE (I < 1704) DO BEGIN "
             "INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (:I, 'LOCAL ' || :I, 'A'); "
             "INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE) VALUES (:I, 'PDV ' || :I, :I); "
             "I = I + 1; END END");
        auto form = criar();
        form->chkMultiPontoVenda->click();
        QCOMPARE(form->lstPontosVenda->count(), 1608);
        for (int i = 0; i < form->lstPontosVenda->count(); ++i)
            form->lstPontosVenda->setChecked(i, form->lstPontosVenda->item(i)->text() != QLatin1String("LOJA"));
        form->btnVisualizar->click();
        QVERIFY2(m_dialogs->calls().isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        QCOMPARE(linha("A1", {"NR_ESTOQUE", "NR_VENDAS", "NR_VENDA_A", "NR_VENDA_B", "NR_DEVOLUCOES"}),
                 QStringLiteral("NR_ESTOQUE=13 NR_VENDAS=4 NR_VENDA_A=3 NR_VENDA_B=0 NR_DEVOLUCOES=1"));
        QVERIFY(m_titulo.startsWith(QStringLiteral("Ponto de Venda: BALCAO CAIXA PDV 100 PDV 1000 ")));
        QVERIFY(!m_titulo.contains(QStringLiteral("LOJA")));

        // A short choice after it: the shop alone.
        for (int i = 0; i < form->lstPontosVenda->count(); ++i)
            form->lstPontosVenda->setChecked(i, form->lstPontosVenda->item(i)->text() == QLatin1String("LOJA"));
        form->btnVisualizar->click();
        QCOMPARE(linha("A1", {"NR_VENDAS", "NR_VENDA_A", "NR_VENDA_B", "NR_DEVOLUCOES"}),
                 QStringLiteral("NR_VENDAS=2 NR_VENDA_A=0 NR_VENDA_B=2 NR_DEVOLUCOES=0"));
    }

    // A sale on the period's last day counts, whatever its time of day; one on the next day
    // does not.
    void vendaNoUltimoDia_data()
    {
        QTest::addColumn<QDateTime>("quando");
        QTest::addColumn<QString>("c3");
        const QString conta = QStringLiteral("NR_VENDAS=2 VL_VENDAS=4 NR_ESTOQUE=-2");
        QTest::newRow("midnight") << core::calendarDateTime(QDate(2024, 3, 31), QTime(0, 0)) << conta;
        QTest::newRow("evening") << core::calendarDateTime(QDate(2024, 3, 31), QTime(18, 30)) << conta;
        QTest::newRow("last second") << core::calendarDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999)) << conta;
        QTest::newRow("next day") << core::calendarDateTime(QDate(2024, 4, 1), QTime(0, 0)) << "ausente";
    }

    void vendaNoUltimoDia()
    {
        QFETCH(QDateTime, quando);
        QFETCH(QString, c3);
        exec("INSERT INTO DWQ_VENDAS (ID_VENDA, DT_VENDA, TP_SITUACAO, ID_ESTOQUE, TP_TABELA) VALUES (6, :D, 'E', 1, 'A')",
             {{"D", quando}});
        itemVenda(7, 6, 3, 2, 4, 4);
        auto form = criar();
        form->btnVisualizar->click();
        QCOMPARE(linha("C3", {"NR_VENDAS", "VL_VENDAS", "NR_ESTOQUE"}), c3);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // A period without both dates is refused.
    void periodoIncompleto()
    {
        auto form = criar();
        form->edtDataFinal->setDate(form->edtDataFinal->minimumDate());
        QVERIFY(!TrelMovimentacaoProdutos::data(form->edtDataFinal).isValid());
        form->btnVisualizar->click();
        QCOMPARE(m_dialogs->texts(), QStringList{"Informe as datas inicial e final do período."});
        QCOMPARE(m_modelos, QStringList{});
    }

    // "Parar": asked, then the run stops with no preview; "Visualizar" comes back only once it
    // has unwound, and cannot start a second run meanwhile.
    void parar()
    {
        auto form = criar();
        m_dialogs->answer(ui::Dialogs::Yes);
        bool ocupado = false;
        QTimer::singleShot(0, form.get(), [&] {
            ocupado = form->btnParar->isVisible() && !form->btnVisualizar->isVisible();
            form->btnParar->click();
            form->btnVisualizar->click();
        });
        form->btnVisualizar->click();
        QVERIFY(ocupado);
        QCOMPARE(m_dialogs->texts(), QStringList{"Deseja interromper o processamento?"});
        QCOMPARE(m_modelos, QStringList{});
        QCOMPARE(form->status(), QStringLiteral("Interrompido"));
        QVERIFY(form->btnVisualizar->isVisible());
        QVERIFY(!form->btnParar->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        form->btnVisualizar->click();
        QCOMPARE(m_modelos, QStringList{"Movimentação de Produtos"});
    }

    void comandoDoMenu()
    {
        reports::RegistrarComandos();
        TfrmPlimo janela;
        testsupport::opensForm<TrelMovimentacaoProdutos>(&janela, janela.MovimentaodeProdutos1, relMovimentacaoProdutos,
                                                         QStringLiteral("Relatório de Movimentação de Produtos"),
                                                         [](TrelMovimentacaoProdutos &) { QVERIFY(!QApplication::overrideCursor()); });
    }
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestMovimentacao>(argc, argv);
}

#include "tst_movimentacao.moc"
