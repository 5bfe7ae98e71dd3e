// The production page of the product form: the production cost from the bill of materials,
// for one product and for the whole list, the composition rows, the process steps with
// operations and machines typed in, and the two sheets.
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "frame/Comandos.h"
#include "inventory/ucadProdutos.h"
#include "os/Clock.h"
#include "report/Document.h"
#include "report/Report.h"
#include "support/Inventory.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "support/UserInput.h"
#include "ui/DbComboBox.h"
#include "ui/DbGrid.h"
#include "ui/DbLookupCombo.h"
#include "ui/DbNavigator.h"
#include "ui/Guard.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using Nav = ui::DbNavigator;

namespace {

const QString Fim = QStringLiteral("Fim da Atualização dos Preços de Fabricação");

std::unique_ptr<TcadProdutos> criar()
{
    std::unique_ptr<TcadProdutos> form(TmstMaster::Criar<TcadProdutos>());
    form->show();
    return form;
}

ds::Query &produtos() { return *dtmDarvo->tblProdutos; }
ds::Query &composicao() { return *dtmGrelmon->tblProdutosComposicao; }
ds::Query &processos() { return *dtmGrelmon->tblProdutosProcessos; }

} // namespace

class TestFabricacao : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    void exec(const QString &sql, const QVariantMap &p = {}) { m_inventory->exec(sql, p); }
    QVariant scalar(const QString &sql, const QVariantMap &p = {}) { return m_inventory->scalar(sql, p); }

    void produto(int id, const QString &codigo, const QString &descricao, double custo, const QVariant &quantidade = {},
                 const QString &calculo = QStringLiteral("S"))
    {
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TP_FABRICACAO, TP_CALCULO, "
             "VL_CUSTO, PR_MARGEM_A, VL_VENDA_A, VL_VENDA_B, NR_FABRICACAO_QUANTIDADE, TX_UNIDADE_ESTOQUE) "
             "VALUES (:I, :C, :D, 'A', 'S', :K, :V, 35, 99, 98, :Q, 'UN')",
             {{"I", id}, {"C", codigo}, {"D", descricao}, {"K", calculo}, {"V", custo}, {"Q", quantidade}});
    }

    void linha(int id, int produto, const QVariant &componente, double quantidade, double perda = 0)
    {
        exec("INSERT INTO GRL_PRODUTOS_COMPOSICAO (ID_COMPOSICAO, ID_PRODUTO, ID_COMPONENTE, NR_QUANTIDADE, NR_PERDA) "
             "VALUES (:I, :P, :C, :Q, :L)",
             {{"I", id + 900}, {"P", produto}, {"C", componente}, {"Q", quantidade}, {"L", perda}});
    }

    // Rows typed in take their IDs from the counters: those written here keep clear of them.
    // A table made of two components, one with a cost of more than two decimals, and a
    // draft row without a component; the losses count for nothing.
    void mesa(const QVariant &quantidade, const QString &calculo = QStringLiteral("S"))
    {
        produto(1, "001", "MESA", 7, quantidade, calculo);
        produto(2, "002", "TAMPO", 2.346);
        produto(3, "003", "PERNA", 10);
        exec("UPDATE DWQ_PRODUTOS SET TX_UNIDADE_ESTOQUE = 'PC' WHERE ID_PRODUTO = 2");
        linha(1, 1, 2, 2, 0.5);
        linha(2, 1, 3, 0.5, 3);
        linha(3, 1, QVariant(), 4);
    }

    QVariant valor(const char *coluna, int produto = 1)
    {
        return scalar(QStringLiteral("SELECT %1 FROM DWQ_PRODUTOS WHERE ID_PRODUTO = :I").arg(QLatin1String(coluna)),
                      {{"I", produto}});
    }

    QVariant valorLinha(const char *coluna, int id)
    {
        return scalar(QStringLiteral("SELECT %1 FROM GRL_PRODUTOS_COMPOSICAO WHERE ID_COMPOSICAO = :I").arg(QLatin1String(coluna)),
                      {{"I", id + 900}});
    }

private slots:
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM DWQ_CONFIGURACAO")).toInt() == 0)
            exec("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO) VALUES (1)");
        exec("UPDATE DWQ_CONFIGURACAO SET TP_ARREDONDAMENTO = '0'");
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // "Atualizar Preço de Custo" while the product is being modified: the rows priced at
    // their components' costs, the product's costs from the total over the quantity made,
    // and the sale prices from the new cost when they follow it. Without a quantity made the
    // cost and sale prices are left as they were (the prices would fall to nothing) and the user
    // is told; the rows and the total cost are brought up to date all the same.
    void custo_data()
    {
        QTest::addColumn<QString>("calculo");
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<double>("custo");
        QTest::addColumn<double>("vendaA");
        QTest::addColumn<bool>("calculado");
        QTest::newRow("preços seguem o custo") << "S" << QVariant(3.0) << 3.23 << 4.36 << true;
        QTest::newRow("preços fixos") << "N" << QVariant(3.0) << 3.23 << 99.0 << true;
        QTest::newRow("quantidade zero") << "S" << QVariant(0.0) << 7.0 << 99.0 << false;
        QTest::newRow("quantidade vazia") << "S" << QVariant() << 7.0 << 99.0 << false;
    }

    void custo()
    {
        QFETCH(QString, calculo);
        QFETCH(QVariant, quantidade);
        QFETCH(double, custo);
        QFETCH(double, vendaA);
        QFETCH(bool, calculado);
        mesa(quantidade, calculo);
        auto form = criar();
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 1));
        form->navPrincipal->click(Nav::Edit);
        QVERIFY(form->Button6->isEnabled());
        form->Button6->click();

        QCOMPARE(valor("VL_CUSTO").toDouble(), custo);
        QCOMPARE(valor("VL_VENDA_A").toDouble(), vendaA);
        QCOMPARE(valorLinha("VL_UNITARIO", 1).toDouble(), 2.35);
        QCOMPARE(valorLinha("VL_TOTAL", 1).toDouble(), 4.69);
        QCOMPARE(valorLinha("VL_UNITARIO", 2).toDouble(), 10.0);
        QCOMPARE(valorLinha("VL_TOTAL", 2).toDouble(), 5.0);
        QVERIFY(valorLinha("VL_TOTAL", 3).isNull());
        QCOMPARE(valor("VL_FABRICACAO_CUSTO").toDouble(), 9.69);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("edtCustoTotal"))->text(), QStringLiteral("9,69"));
        // Saved, and still being modified by the user.
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);
        if (calculado) {
            QCOMPARE(m_dialogs->texts(), QStringList());
            QCOMPARE(valor("VL_FABRICACAO_UNITARIO").toDouble(), 3.23);
        } else {
            QCOMPARE(m_dialogs->texts(),
                     QStringList{QStringLiteral("O produto 001 - MESA não tem Quantidade Fabricada: o custo e os preços "
                                                "de venda não foram alterados.")});
            QVERIFY(valor("VL_FABRICACAO_UNITARIO").isNull());
            QCOMPARE(valor("VL_VENDA_B").toDouble(), 98.0);
        }
        form->navPrincipal->click(Nav::Post);
        QCOMPARE(valor("VL_CUSTO").toDouble(), custo);
    }

    // A product without a bill, or whose components cost nothing, is not touched.
    void semCusto()
    {
        produto(1, "001", "MESA", 7, 2.0);
        produto(2, "002", "BRINDE", 0);
        produto(3, "003", "CADEIRA", 5, 2.0);
        linha(1, 3, 2, 4);
        auto form = criar();
        for (int id : {1, 3}) {
            QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), id));
            form->navPrincipal->click(Nav::Edit);
            form->Button6->click();
            form->navPrincipal->click(Nav::Post);
            QCOMPARE(valor("VL_CUSTO", id).toDouble(), id == 1 ? 7.0 : 5.0);
            QCOMPARE(valor("VL_VENDA_A", id).toDouble(), 99.0);
            QVERIFY(valor("VL_FABRICACAO_CUSTO", id).isNull());
        }
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // The whole list: each product's cost follows its components, those without a quantity
    // made are named and left alone, and the form can neither be closed nor used meanwhile.
    void lote()
    {
        mesa(3.0);
        produto(4, "004", "BANCO", 8, 0.0);
        linha(4, 4, 3, 1);
        auto form = criar();
        QVERIFY(form->AtualizarPreosdeFabricao2->isEnabled());
        bool travado = false;
        QTimer::singleShot(0, form.get(), [&] {
            travado = !form->TabSheet1->isEnabled() && !form->MainMenu->isEnabled();
            form->close();
        });
        form->AtualizarPreosdeFabricao2->trigger();
        QVERIFY(travado);
        QVERIFY(form->isVisible());
        QVERIFY(form->TabSheet2->isEnabled());
        QCOMPARE(m_dialogs->texts(),
                 (QStringList{QStringLiteral("Produtos sem Quantidade Fabricada: o custo e os preços de venda não foram "
                                             "alterados.\n004 - BANCO"),
                              Fim}));
        QCOMPARE(valor("VL_CUSTO").toDouble(), 3.23);
        QCOMPARE(valor("VL_CUSTO", 4).toDouble(), 8.0);
        QCOMPARE(valor("VL_CUSTO", 2).toDouble(), 2.346);

        // A component that costs more makes the product cost more.
        exec("UPDATE DWQ_PRODUTOS SET VL_CUSTO = 4 WHERE ID_PRODUTO = 2");
        form->AtualizarPreosdeFabricao2->trigger();
        QCOMPARE(valorLinha("VL_TOTAL", 1).toDouble(), 8.0);
        QCOMPARE(valor("VL_FABRICACAO_CUSTO").toDouble(), 13.0);
        QCOMPARE(valor("VL_CUSTO").toDouble(), 4.33);
        QCOMPARE(valor("VL_VENDA_A").toDouble(), 5.85);
    }

    // The batch does not save what the user is typing on the current product.
    void loteComAlteracoesPendentes()
    {
        mesa(3.0);
        auto form = criar();
        form->navPrincipal->click(Nav::Edit);
        form->AtualizarPreosdeFabricao2->trigger();
        QCOMPARE(m_dialogs->texts(),
                 QStringList{QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.")});
        QCOMPARE(valor("VL_CUSTO").toDouble(), 7.0);
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);
    }

    // Leaving the composition deletes the rows without a component, a half-typed one too;
    // the units offered are those of the product made, the row takes its component's.
    void linhasDaComposicao()
    {
        mesa(3.0);
        exec("UPDATE DWQ_PRODUTOS SET TX_UNIDADE_COMPRA = 'CX', TX_UNIDADE_EMBALAGEM = ' ', "
             "TX_UNIDADE_FABRICACAO = 'KG' WHERE ID_PRODUTO = 1");
        auto form = criar();
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 1));
        form->navPrincipal->click(Nav::Edit);
        QCOMPARE(composicao().recordCount(), 3);

        form->edtUnidadeEnter();
        const QStringList unidades{QStringLiteral("CX\tCX"), QStringLiteral("UN\tUN"), QStringLiteral("KG\tKG")};
        QCOMPARE(form->edtUnidade->mappedItems(), unidades);
        // The grid's unit cell offers the same list, and what is chosen there is the row's unit.
        testsupport::mostrarPaginas(form->wwDBGrid2);
        ui::DatasetModel *modelo = form->wwDBGrid2->datasetModel();
        const ui::GridColumn &celula = modelo->column(2);
        QCOMPARE(celula.fieldName, QStringLiteral("TX_UNIDADE"));
        QVERIFY(!celula.readOnly);
        QVERIFY(celula.rowItems);
        QCOMPARE(celula.rowItems(), unidades);
        QVERIFY(composicao().locate(QStringLiteral("ID_COMPOSICAO"), 901));
        QVERIFY(modelo->flags(modelo->index(0, 2)) & Qt::ItemIsEditable);
        QVERIFY(ui::guarded([&] { QVERIFY(modelo->setData(modelo->index(0, 2), QStringLiteral("KG"), Qt::EditRole)); }));
        QCOMPARE(composicao()[QStringLiteral("TX_UNIDADE")].asString(), QStringLiteral("KG"));
        QVERIFY(ui::guarded([] { composicao().post(); }));
        QCOMPARE(valorLinha("TX_UNIDADE", 1).toString(), QStringLiteral("KG"));

        QVERIFY(composicao().locate(QStringLiteral("ID_COMPOSICAO"), 903));
        QVERIFY(ui::guarded([] { composicao().edit(); }));
        QVERIFY(ui::guarded([] { composicao()[QStringLiteral("ID_COMPONENTE")].setAsInteger(2); }));
        QVERIFY(ui::guarded([&] { form->edtProdutoCodigoExit(); }));
        QCOMPARE(composicao()[QStringLiteral("TX_UNIDADE")].asString(), QStringLiteral("PC"));
        QVERIFY(ui::guarded([] { composicao().cancel(); }));

        QVERIFY(form->navComposicao->click(Nav::Insert));
        QVERIFY(ui::guarded([] { composicao()[QStringLiteral("NR_QUANTIDADE")].setAsFloat(1); }));
        QVERIFY(ui::guarded([&] { form->wwDBGrid2Exit(); }));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM GRL_PRODUTOS_COMPOSICAO")).toInt(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM GRL_PRODUTOS_COMPOSICAO WHERE ID_COMPONENTE IS NULL")).toInt(), 0);
        QCOMPARE(composicao().recordCount(), 2);
        form->navPrincipal->click(Nav::Post);
    }

    // A machine or operation typed that is not registered becomes one, and the step takes
    // it; the lists are open with the form, so the step shows its names.
    void passoComNomesDigitados()
    {
        produto(1, "001", "MESA", 7, 1.0);
        auto form = criar();
        QVERIFY(dtmGrelmon->tblOperacoes->active());
        QVERIFY(dtmGrelmon->tblMaquinas->active());
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 1));
        form->navPrincipal->click(Nav::Edit);
        QVERIFY(form->navProcessos->click(Nav::Insert));
        processos()[QStringLiteral("NR_SEQUENCIA")].setAsInteger(1);
        QVERIFY(form->edtOperacaoNotInList(QString()));
        QVERIFY(form->edtMaquinaNotInList(QStringLiteral("PRENSA 2")));
        QVERIFY(form->edtOperacaoNotInList(QStringLiteral("CORTE")));
        processos().post();
        form->navPrincipal->click(Nav::Post);

        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM GRL_MAQUINAS")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM GRL_OPERACOES")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT P.ID_MAQUINA - M.ID_MAQUINA FROM GRL_PRODUTOS_PROCESSOS P, GRL_MAQUINAS M "
                                       "WHERE M.TX_DESCRICAO = 'PRENSA 2'")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT P.ID_OPERACAO - O.ID_OPERACAO FROM GRL_PRODUTOS_PROCESSOS P, GRL_OPERACOES O "
                                       "WHERE O.TX_DESCRICAO = 'CORTE'")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT ID_USUARIO FROM GRL_MAQUINAS")).toInt(), Inventory::userId);
        QCOMPARE(processos()[QStringLiteral("TX_MAQUINA")].asString(), QStringLiteral("PRENSA 2"));
        QCOMPARE(processos()[QStringLiteral("TX_OPERACAO")].asString(), QStringLiteral("CORTE"));
        QCOMPARE(m_dialogs->texts(), QStringList());
    }

    // The machine box itself: a name typed there and the step saved.
    void maquinaDigitadaNaCaixa()
    {
        produto(1, "001", "MESA", 7, 1.0);
        exec("INSERT INTO GRL_MAQUINAS (ID_MAQUINA, TX_DESCRICAO) VALUES (900, 'TORNO')");
        auto form = criar();
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 1));
        form->navPrincipal->click(Nav::Edit);
        QVERIFY(form->navProcessos->click(Nav::Insert));
        form->edtMaquina->setFocus();
        QTest::keyClicks(form->edtMaquina->lineEdit(), QStringLiteral("PRENSA 2"));
        QVERIFY(ui::guarded([] { processos().post(); }));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM GRL_MAQUINAS")).toInt(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT M.TX_DESCRICAO FROM GRL_PRODUTOS_PROCESSOS P JOIN GRL_MAQUINAS M "
                                       "ON M.ID_MAQUINA = P.ID_MAQUINA")).toString(),
                 QStringLiteral("PRENSA 2"));
        form->navPrincipal->click(Nav::Post);
    }

    // The two sheets: their titles, the company, the product, and their lines (the
    // composition without its draft row; a step with its description).
    void fichas()
    {
        mesa(3.0);
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_EMPRESA")).toInt() == 0)
            exec("INSERT INTO SIS_EMPRESA (ID_EMPRESA) VALUES (1)");
        exec("UPDATE SIS_EMPRESA SET TX_NOME = 'MARCENARIA BOA'");
        exec("UPDATE DWQ_PRODUTOS SET TX_PROCESSO_VERSAO = 'V2' WHERE ID_PRODUTO = 1");
        exec("INSERT INTO GRL_MAQUINAS (ID_MAQUINA, TX_DESCRICAO) VALUES (1, 'SERRA FITA')");
        exec("INSERT INTO GRL_PRODUTOS_PROCESSOS (ID_PROCESSO, ID_PRODUTO, NR_SEQUENCIA, ID_MAQUINA, HR_TEMPO, TL_DESCRICAO) "
             "VALUES (1, 1, 10, 1, '00:15:00', 'Cortar o tampo no esquadro')");
        dtmSistema->tblEmpresa->close();
        QStringList textos;
        QStringList titulos;
        TdtmSistema::setVisualizador([&](report::Report *relatorio) {
            report::Document documento;
            QVERIFY(report::paginate(*relatorio, documento));
            titulos << relatorio->layout().documentName;
            for (const report::Page &pagina : documento.pages)
                for (const report::PageItem &item : pagina.items)
                    if (!item.text.isEmpty())
                        textos << item.text;
        });
        auto form = criar();
        QVERIFY(produtos().locate(QStringLiteral("ID_PRODUTO"), 1));
        form->navPrincipal->click(Nav::Edit);

        form->btnImprimirComposicao->click();
        QCOMPARE(titulos, QStringList{QStringLiteral("Formulário de Composição de Produtos")});
        for (const char *t : {"MARCENARIA BOA", "Formulário de Composição de Produto", "001", "MESA", "Matéria Prima",
                              "Quant. Unitária", "Quant.Total", "002", "TAMPO", "003", "PERNA"})
            QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
        QCOMPARE(textos.count(QStringLiteral("2,000")), 2);
        QCOMPARE(textos.count(QStringLiteral("0,500")), 2);
        QVERIFY(!textos.contains(QStringLiteral("4,000")));  // the row without a component

        textos.clear();
        titulos.clear();
        form->btnImprimirProcesso->click();
        QCOMPARE(titulos, QStringList{QStringLiteral("Formulário de Processo de Fabricação")});
        for (const char *t : {"MARCENARIA BOA", "Formulário de Processos de Produto", "Versão do Processo:", "V2", "MESA",
                              "10", "SERRA FITA", "00:15:00", "Cortar o tampo no esquadro"})
            QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
        m_dialogs->answer(ui::Dialogs::Yes);
        form->navPrincipal->click(Nav::Cancel);
    }
};

PLIMO_TEST_MAIN(TestFabricacao)
#include "tst_fabricacao.moc"
