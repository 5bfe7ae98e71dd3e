// The inventory position: balances, minimums, limits, reserved and ordered quantities against
// the one-product routines, the filters (quantities, limits, shelf location with an apostrophe,
// empty multiple choices), the title, the layouts read back from the PDF, and the run's
// controls: cancelling, closing during a run, a failing preview, the menu command.
#include "core/CalendarTime.h"
#include "core/Money.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/MemTable.h"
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
#include "reports/urelEstoque.h"
#include "support/Commands.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using testsupport::entrar;
using testsupport::escolher;

class TestEstoque : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_modelos;
    QStringList m_linhas;  // "code balance minimum reorder reserved ordered" of each row
    QList<QVariantMap> m_registros;
    QString m_texto;
    bool m_falhar = false;

    void exec(const QString &sql, const QVariantMap &p = {}) { m_inventory->exec(sql, p); }

    void visualizar(report::Report *relatorio)
    {
        if (m_falhar)
            throw std::runtime_error("sem impressora");
        m_modelos << relatorio->templateName();
        report::Pipeline *p = relatorio->pipeline(QStringLiteral("pplEstoque"));
        QVERIFY(p);
        m_linhas.clear();
        m_registros.clear();
        for (int r = 0; r < p->recordCount(); ++r) {
            m_linhas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(fixture::valueText(p->value(r, "CD_PRODUTO")), fixture::valueText(p->value(r, "NR_ESTOQUE_ATUAL")),
                                 fixture::valueText(p->value(r, "NR_ESTOQUE_MINIMO")), fixture::valueText(p->value(r, "NR_ESTOQUE_PEDIDO")),
                                 fixture::valueText(p->value(r, "NR_ESTOQUE_RESERVADO")), fixture::valueText(p->value(r, "NR_ESTOQUE_COMPRADO")));
            QVariantMap registro;
            for (const QString &campo : p->fieldNames())
                registro.insert(campo, p->value(r, campo));
            m_registros << registro;
        }
        report::Document documento;
        fixture::printToPdf(*relatorio, m_dir->filePath("relatorio.pdf"), m_texto, documento);
    }

    std::unique_ptr<TrelEstoque> criar()
    {
        std::unique_ptr<TrelEstoque> form(TmstMaster::Criar<TrelEstoque>());
        form->show();
        return form;
    }

    void documento(const QString &tipo, int id, QDate dia, int estoque, const QString &situacao = "A")
    {
        const QString tabela = "DWQ_" + tipo;
        const QString sufixo = tipo.chopped(1);  // ENTRADA, SAIDA
        exec(QStringLiteral("INSERT INTO %1 (ID_%2, DT_%2, TP_SITUACAO, ID_ESTOQUE) VALUES (:I, :D, :S, :E)").arg(tabela, sufixo),
             {{"I", id}, {"D", core::calendarDateTime(dia)}, {"S", situacao}, {"E", estoque}});
    }
    void linha(const QString &tipo, int item, int doc, int produto, double qtd, const QString &lote = {})
    {
        const QString sufixo = tipo.chopped(1);
        exec(QStringLiteral("INSERT INTO DWQ_%1_PRODUTOS (ID_ITEM, ID_%2, ID_PRODUTO, NR_QUANTIDADE, CD_LOTE) "
                            "VALUES (:IT, :D, :P, :Q, :L)").arg(tipo, sufixo),
             {{"IT", item}, {"D", doc}, {"P", produto}, {"Q", qtd}, {"L", lote.isEmpty() ? QVariant() : QVariant(lote)}});
    }

private slots:
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        m_dir = std::make_unique<QTemporaryDir>();
        m_modelos.clear();
        m_linhas.clear();
        m_texto.clear();
        m_falhar = false;
        os::Clock::setNow([] { return core::calendarDateTime(QDate(2024, 4, 2), QTime(9, 15)); });
        TdtmSistema::setVisualizador([this](report::Report *r) { visualizar(r); });
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'DEPOSITO', 'A')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'LOJA', 'A')");
        exec("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'FERRAGENS')");
        exec("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (2, 'ABRASIVOS')");
        exec("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (1, 1, 'PARAFUSOS')");
        exec("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (2, 1, 'PREGOS')");
        exec("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (3, 2, 'LIXAS')");
        const auto produto = [&](int id, const QString &cd, const QString &desc, int classe, int grupo, double custo,
                                 double venda, const QString &sit, const QString &local) {
            exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, ID_CLASSE, ID_GRUPO, VL_CUSTO, VL_VENDA_A, "
                 "VL_VENDA_B, TP_SITUACAO, TX_UNIDADE_ESTOQUE, TX_LOCALIZACAO) VALUES (:I, :C, :D, :CL, :G, :CU, :V, :VB, :S, 'UN', :L)",
                 {{"I", id}, {"C", cd}, {"D", desc}, {"CL", classe}, {"G", grupo}, {"CU", custo}, {"V", venda},
                  {"VB", venda * 2}, {"S", sit}, {"L", local}});
        };
        produto(1, "A1", "PARAFUSO", 1, 1, 2, 3, "A", "PRATELEIRA D'ÁGUA");
        produto(2, "B2", "PREGO", 1, 2, 0, 1, "A", "GAVETA");
        produto(3, "C3", "LIXA", 2, 3, 1, 2, "A", "GAVETA");
        produto(4, "D4", "VELHO", 2, 3, 1, 1, "I", "GAVETA");

        // A1: 5 of lot 000001 in the depot, 2 of lot 000002 in the shop, 100 after the date.
        // C3: 1 in, 3 out and 10 sold in the depot.
        documento("ENTRADAS", 1, QDate(2024, 3, 1), 1);
        linha("ENTRADAS", 1, 1, 1, 5, "000001");
        linha("ENTRADAS", 2, 1, 3, 1);
        documento("ENTRADAS", 2, QDate(2024, 3, 2), 2);
        linha("ENTRADAS", 3, 2, 1, 2, "000002");
        documento("ENTRADAS", 3, QDate(2024, 4, 10), 1);
        linha("ENTRADAS", 4, 3, 1, 100);
        documento("SAIDAS", 1, QDate(2024, 3, 5), 1);
        linha("SAIDAS", 1, 1, 3, 3);
        exec("INSERT INTO DWQ_VENDAS (ID_VENDA, DT_VENDA, TP_SITUACAO, ID_ESTOQUE) VALUES (1, '2024-03-10', 'E', 1)");
        exec("INSERT INTO DWQ_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 3, 10)");

        exec("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE, NR_ESTOQUE_MINIMO, NR_ESTOQUE_MAXIMO, NR_ESTOQUE_PEDIDO) "
             "VALUES (1, 1, 1, 10, 20, 4)");
        exec("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE, NR_ESTOQUE_MINIMO, NR_ESTOQUE_MAXIMO, NR_ESTOQUE_PEDIDO) "
             "VALUES (2, 1, 2, 1, 2, 1)");
        exec("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE, NR_ESTOQUE_MINIMO, NR_ESTOQUE_MAXIMO, NR_ESTOQUE_PEDIDO) "
             "VALUES (3, 3, 1, 0, 0, 0)");

        // Reserved: 4 of A1 in the depot (an invoiced order does not count), and 3 more as a
        // component of an order line of 3 D4 there (the line's quantity, not the component's
        // per unit); ordered: 6 in the shop.
        exec("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, TP_SITUACAO, ID_ESTOQUE) VALUES (1, 'A', 1)");
        exec("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 1, 4)");
        exec("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, TP_SITUACAO, ID_ESTOQUE) VALUES (2, 'T', 2)");
        exec("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, NR_QUANTIDADE) VALUES (2, 2, 1, 9)");
        exec("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, TP_SITUACAO, ID_ESTOQUE) VALUES (3, 'A', 1)");
        exec("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, NR_QUANTIDADE) VALUES (3, 3, 4, 3)");
        exec("INSERT INTO DWQ_PEDIDOS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE, NR_QUANTIDADE) VALUES (1, 3, 1, 2)");
        exec("INSERT INTO DWQ_ORDENSCOMPRA (ID_ORDEMCOMPRA, TP_SITUACAO, ID_ESTOQUE) VALUES (1, 'A', 2)");
        exec("INSERT INTO DWQ_ORDENSCOMPRA_PRODUTOS (ID_ITEM, ID_ORDEMCOMPRA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 1, 6)");
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Every box and drop-down of the screen shows its longest value whole, on a 1280-pixel screen.
    void larguras() { testsupport::caixasMostramValores(criar().get()); }

    // Each figure of a row, with every location and with one: balances at the date (what came
    // after it left out), the limits of the location's row (with every location the lowest
    // location's, and no reorder point), the minimum computed from the consumption where none is
    // registered (only for one location; 0 months gives 0), reserved and ordered quantities.
    void figuras_data()
    {
        QTest::addColumn<QString>("estoque");
        QTest::addColumn<int>("meses");
        QTest::addColumn<QStringList>("linhas");
        QTest::newRow("todos") << "" << 3 << QStringList{"A1 7 10 - 7 6", "B2 0 0 - 0 0", "C3 -12 0 - 0 0"};
        QTest::newRow("deposito") << "DEPOSITO" << 3 << QStringList{"A1 5 10 4 7 0", "B2 0 0 0 0 0", "C3 -12 4 0 0 0"};
        QTest::newRow("loja") << "LOJA" << 3 << QStringList{"A1 2 1 1 0 6", "B2 0 0 0 0 0", "C3 0 0 0 0 0"};
        QTest::newRow("zero meses") << "DEPOSITO" << 0 << QStringList{"A1 5 10 4 7 0", "B2 0 0 0 0 0", "C3 -12 0 0 0 0"};
    }

    void figuras()
    {
        QFETCH(QString, estoque);
        QFETCH(int, meses);
        QFETCH(QStringList, linhas);
        auto form = criar();
        QCOMPARE(form->edtDataLimite->date(), QDate(2024, 4, 2));
        if (!estoque.isEmpty())
            escolher(form->edtEstoque, estoque);
        form->edtMeses->setValue(meses);
        form->btnVisualizar->click();
        QCOMPARE(m_modelos, QStringList{"Estoque Físico"});
        QCOMPARE(m_linhas, linhas);
        // Each balance is the one-product routine's, to the last digit.
        const int local = estoque.isEmpty() ? 0 : form->filtroEstoque->chave().toInt();
        for (const QVariantMap &r : std::as_const(m_registros)) {
            const int id = r.value("ID_PRODUTO").toInt();
            const QDateTime dia = core::calendarDateTime(QDate(2024, 4, 2));
            const double esperado = local ? dtmDarvo->SaldoEstoque(id, local, dia, QString()) : dtmDarvo->SaldoTotal(id, dia);
            QCOMPARE(r.value("NR_ESTOQUE_ATUAL").toDouble(), esperado);
            QCOMPARE(r.value("NR_ESTOQUE_RESERVADO").toDouble(), dtmDarvo->QuantidadeReservada(id, local));
            QCOMPARE(r.value("NR_ESTOQUE_COMPRADO").toDouble(), dtmDarvo->QuantidadeEncomendada(id, local));
        }
        QVERIFY(form->btnVisualizar->isEnabled());
        QVERIFY(!form->btnCancelar->isEnabled());
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // The quantity and limit filters, the situation, the shelf location typed with an
    // apostrophe (bound, so it is just a character) and a lot at one location.
    void filtros_data()
    {
        QTest::addColumn<QString>("estoque");
        QTest::addColumn<int>("quantidades");
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QString>("localizacao");
        QTest::addColumn<QString>("lote");
        QTest::addColumn<QStringList>("codigos");
        QTest::newRow("com estoque") << "" << 1 << 0 << 0 << "" << "" << QStringList{"A1 7"};
        QTest::newRow("sem estoque") << "" << 2 << 0 << 0 << "" << "" << QStringList{"B2 0", "C3 -12"};
        QTest::newRow("negativas") << "" << 3 << 0 << 0 << "" << "" << QStringList{"C3 -12"};
        QTest::newRow("ponto de pedido") << "DEPOSITO" << 0 << 1 << 0 << "" << "" << QStringList{"B2 0", "C3 -12"};
        QTest::newRow("abaixo do minimo") << "DEPOSITO" << 0 << 2 << 0 << "" << "" << QStringList{"A1 5", "B2 0", "C3 -12"};
        QTest::newRow("acima do maximo") << "DEPOSITO" << 0 << 3 << 0 << "" << "" << QStringList{"B2 0"};
        QTest::newRow("inativos") << "" << 0 << 0 << 1 << "" << "" << QStringList{"D4 0"};
        QTest::newRow("todos") << "" << 0 << 0 << 2 << "" << "" << QStringList{"A1 7", "B2 0", "C3 -12", "D4 0"};
        QTest::newRow("apostrofo") << "" << 0 << 0 << 0 << "PRATELEIRA D'ÁGUA" << "" << QStringList{"A1 7"};
        QTest::newRow("lote") << "LOJA" << 0 << 0 << 0 << "" << "000002" << QStringList{"A1 2", "B2 0", "C3 0"};
        QTest::newRow("outro lote") << "LOJA" << 1 << 0 << 0 << "" << "000001" << QStringList{};
        QTest::newRow("lote sem estoque") << "" << 1 << 0 << 0 << "" << "000002" << QStringList{"A1 7"};
    }

    void filtros()
    {
        QFETCH(QString, estoque);
        QFETCH(int, quantidades);
        QFETCH(int, limite);
        QFETCH(int, situacao);
        QFETCH(QString, localizacao);
        QFETCH(QString, lote);
        QFETCH(QStringList, codigos);
        auto form = criar();
        if (!estoque.isEmpty())
            escolher(form->edtEstoque, estoque);
        form->rdgQuantidades->button(quantidades)->click();
        form->rdgEstoque->button(limite)->click();
        form->rdgSituacao->button(situacao)->click();
        form->edtLocalizacao->setText(localizacao);
        form->edtLote->setText(lote);
        form->btnVisualizar->click();
        QStringList obtidos;
        for (const QString &l : std::as_const(m_linhas))
            obtidos << l.section(' ', 0, 1);
        QCOMPARE(obtidos, codigos);
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // Multiple choices: one class checked and one class picked both apply; an empty choice lists
    // nothing (never a broken statement); "Todos" unticked with nothing picked lists nothing.
    void multisselecao()
    {
        auto form = criar();
        form->chkMultiClasse->click();
        QVERIFY(form->lstClasses->isVisible());
        form->btnVisualizar->click();
        QCOMPARE(m_linhas, QStringList{});

        form->lstClasses->setChecked(1, true);  // FERRAGENS (description order)
        form->btnVisualizar->click();
        QCOMPARE(m_linhas.size(), 2);
        escolher(form->edtClasse, "ABRASIVOS");
        form->btnVisualizar->click();
        QCOMPARE(m_linhas, QStringList{});

        form->chkMultiClasse->click();
        form->btnVisualizar->click();
        QCOMPARE(m_linhas, QStringList{"C3 -12 0 - 0 0"});
        // The group list follows the class picked.
        QCOMPARE(form->edtGrupo->count(), 1);
        QCOMPARE(form->edtGrupo->itemText(0), QStringLiteral("LIXAS"));

        form->chkMultiProduto->click();
        // The product list in the products' order (by description).
        QCOMPARE(form->lstProdutos->item(0)->text(), QStringLiteral("C3 - LIXA"));
        QCOMPARE(form->lstProdutos->item(1)->text(), QStringLiteral("A1 - PARAFUSO"));
        // The drop-down shows the same code and description.
        QCOMPARE(form->edtProduto->itemText(0), QStringLiteral("C3 - LIXA"));
        QCOMPARE(form->edtProduto->itemText(1), QStringLiteral("A1 - PARAFUSO"));
        form->lstProdutos->setChecked(0, true);
        form->lstProdutos->setChecked(1, true);
        form->chkClasse->click();
        form->btnVisualizar->click();
        QCOMPARE(m_linhas, (QStringList{"A1 7 10 - 7 6", "C3 -12 0 - 0 0"}));

        QFocusEvent entrar(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(form->edtFabricante, &entrar);
        QVERIFY(!form->chkFabricante->isChecked());
        form->btnVisualizar->click();
        QCOMPARE(m_linhas, QStringList{});
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // More products ticked than the database takes in one list of values: every one ticked is
    // reported, the one left unticked is not, and the progress runs over the ticked ones.
    void muitosProdutosMarcados()
    {
        for (int i = 0; i < 1604; ++i)
            exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
                 "VALUES (:I, :C, 'MASSA', 'A', 'UN')",
                 {{"I", 1000 + i}, {"C", QStringLiteral("M%1").arg(1000 + i)}});
        auto form = criar();
        form->chkMultiProduto->click();
        QCOMPARE(form->lstProdutos->count(), 1608);
        for (int i = 0; i < form->lstProdutos->count(); ++i)
            form->lstProdutos->setChecked(i, form->lstProdutos->item(i)->text() != QLatin1String("A1 - PARAFUSO"));
        form->rdgOrdem->button(0)->click();
        form->btnVisualizar->click();
        QVERIFY(m_dialogs->calls().isEmpty());
        QCOMPARE(m_linhas.size(), 1606);
        QCOMPARE(m_linhas[0], QStringLiteral("B2 0 0 - 0 0"));
        QCOMPARE(m_linhas[1], QStringLiteral("C3 -12 0 - 0 0"));
        QCOMPARE(m_linhas[2], QStringLiteral("M1000 0 0 - 0 0"));
        QCOMPARE(m_linhas.last(), QStringLiteral("M2603 0 0 - 0 0"));
        QCOMPARE(form->status(), QStringLiteral("Calculando Estoque: 100,00% - M2603"));
    }

    // A shelf location longer than the products' column is refused with a message before any
    // run; one of the column's full length is compared as any other.
    void localizacaoLonga()
    {
        auto form = criar();
        form->edtLocalizacao->setText(QString(61, u'G'));
        form->btnVisualizar->click();
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("\"Localização no Estoque\" aceita no máximo 60 caracteres.")});
        QCOMPARE(m_dialogs->calls().first().kind, ui::Dialogs::Warning);
        QVERIFY(m_modelos.isEmpty());
        QVERIFY(form->btnVisualizar->isEnabled());

        form->edtLocalizacao->setText(QStringLiteral("GAVETA") + QString(54, u' '));
        form->btnVisualizar->click();
        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(m_linhas, (QStringList{"B2 0 0 - 0 0", "C3 -12 0 - 0 0"}));
    }

    // The title's parts in their order, three blanks between each, absent ones empty.
    void titulo()
    {
        auto form = criar();
        escolher(form->edtClasse, "FERRAGENS");
        form->btnVisualizar->click();
        QCOMPARE(form->titulo(), QStringLiteral("Situação: Ativos") + QString(9, ' ') + QStringLiteral("Classe: FERRAGENS"));
        QVERIFY2(m_texto.contains("Situação: Ativos"), qPrintable(m_texto));

        form->chkClasse->click();
        form->rdgSituacao->button(2)->click();
        escolher(form->edtEstoque, "LOJA");
        form->edtLote->setText("000002");
        form->btnVisualizar->click();
        QCOMPARE(form->titulo(), QStringLiteral("Estoque: LOJA") + QString(18, ' ') + QStringLiteral("Lote: 000002"));
    }

    // The financial layout: totals at cost and at sale price, margins, and the totals line.
    void financeiro()
    {
        auto form = criar();
        form->rdgFormato->button(TrelEstoque::Financeiro)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos, QStringList{"Estoque Financeiro"});
        QCOMPARE(m_registros.size(), 3);
        const auto valor = [](const QVariant &v) { return v.value<core::Money>().toDouble(); };
        QCOMPARE(valor(m_registros[0]["VL_CUSTO_TOTAL"]), 14.0);
        QCOMPARE(valor(m_registros[0]["VL_VENDA_TOTAL"]), 21.0);
        QCOMPARE(valor(m_registros[0]["VL_VENDA_TOTAL_B"]), 42.0);
        QCOMPARE(m_registros[0]["PR_MARGEM"].toDouble(), 50.0);
        QCOMPARE(m_registros[1]["PR_MARGEM"].toDouble(), 0.0);
        QCOMPARE(m_registros[2]["PR_MARGEM"].toDouble(), 0.0);
        QVERIFY2(m_texto.contains(QRegularExpression("A1 +PARAFUSO +7 +2,00 +14,00 +3,00 +21,00 +50,00\n")), qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("C3 +LIXA +-12 +1,00 +-12,00 +2,00 +-24,00 +0,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("Valor Total +-5 +2,00 +-3,00 +16,67\n")));
    }

    // The class layouts: rows ordered by class description, groups kept together, the totals
    // of each group, class and of the whole.
    void porClasse()
    {
        auto form = criar();
        form->rdgFormato->button(TrelEstoque::PorClasseGrupo)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_linhas.size(), 3);
        QVERIFY(m_linhas[0].startsWith("C3"));
        QCOMPARE(m_registros[0]["TX_CLASSE"].toString(), QStringLiteral("ABRASIVOS"));
        QCOMPARE(m_registros[1]["TX_GRUPO"].toString(), QStringLiteral("PARAFUSOS"));
        QVERIFY2(m_texto.contains(QRegularExpression("Total do Grupo +-12 +-24,00\n")), qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("Total da Classe +21,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("Valor Total do Estoque +-3,00\n")));

        form->rdgFormato->button(TrelEstoque::TotalPorClasse)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_modelos.last(), QStringLiteral("Estoque Total por Classe"));
        QVERIFY2(m_texto.contains(QRegularExpression("ABRASIVOS +-12,00 +-24,00 +0,00\n")), qPrintable(m_texto));
        QVERIFY(m_texto.contains(QRegularExpression("FERRAGENS +14,00 +21,00 +25,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("Valor Total do Estoque +2,00 +-3,00 +16,67\n")));
        QVERIFY(!m_texto.contains("PARAFUSO "));
    }

    // "Cancelar" stops the run: no report, the status says so, the form is idle and runs again.
    void cancelar()
    {
        auto form = criar();
        QVERIFY(!form->btnCancelar->isEnabled());
        bool ativo = false;
        QTimer::singleShot(0, form.get(), [&] {
            ativo = form->btnCancelar->isEnabled() && !form->btnVisualizar->isEnabled();
            form->btnVisualizar->click();  // no second run
            form->btnCancelar->click();
        });
        form->btnVisualizar->click();
        QVERIFY(ativo);
        QCOMPARE(m_modelos, QStringList{});
        QCOMPARE(form->status(), QStringLiteral("Cancelado..."));
        QVERIFY(form->btnVisualizar->isEnabled());
        QVERIFY(!form->btnCancelar->isEnabled());
        form->btnVisualizar->click();
        QCOMPARE(m_modelos, QStringList{"Estoque Físico"});
        QCOMPARE(form->status(), QStringLiteral("Calculando Estoque: 100,00% - C3"));
    }

    // Closing the form or pressing Escape during a run stops it and closes the form once it
    // has unwound.
    void fecharDuranteExecucao_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("fechar") << false;
        QTest::newRow("escape") << true;
    }

    void fecharDuranteExecucao()
    {
        QFETCH(bool, escape);
        QPointer<TrelEstoque> form = TmstMaster::Criar<TrelEstoque>();
        form->show();
        QTimer::singleShot(0, form, [&] {
            if (escape)
                QTest::keyClick(form->btnCancelar, Qt::Key_Escape);
            else
                form->close();
            QVERIFY(form->isVisible());
        });
        form->btnVisualizar->click();
        QVERIFY(form);
        QCOMPARE(m_modelos, QStringList{});
        QTRY_VERIFY(!form || !form->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
    }

    // A preview that fails leaves the form idle, ready for the next run.
    void falhaDevolveOsBotoes()
    {
        auto form = criar();
        m_falhar = true;
        form->btnVisualizar->click();
        QCOMPARE(m_dialogs->texts(), QStringList{"sem impressora"});
        QVERIFY(form->btnVisualizar->isEnabled());
        QVERIFY(!form->btnCancelar->isEnabled());
        m_falhar = false;
        form->btnVisualizar->click();
        QCOMPARE(m_linhas.size(), 3);
    }

    void comandoDoMenu()
    {
        reports::RegistrarComandos();
        TfrmPlimo janela;
        testsupport::opensForm(&janela, janela.mnuRelEstoque, relEstoque, QStringLiteral("Relatório de Estoque"));
    }
};

int main(int argc, char **argv)
{
    return testsupport::runFormTest<TestEstoque>(argc, argv);
}

#include "tst_estoque.moc"
