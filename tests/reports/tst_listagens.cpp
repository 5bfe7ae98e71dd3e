// The listings of entries, exits and transfers: the lines and totals they print for a period
// and its filters, read back from the PDF, the titles, the templates saved on the first
// preview, the filters' kept keys, and the commands of the reports menu.
#include "core/CalendarTime.h"
#include "core/Money.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "frame/Comandos.h"
#include "frame/ufrmPlimo.h"
#include "os/Clock.h"
#include "report/Document.h"
#include "report/Report.h"
#include "support/Larguras.h"
#include "support/ReportFixture.h"
#include "reports/Comandos.h"
#include "reports/Filtros.h"
#include "reports/urelEntradas.h"
#include "reports/urelSaidas.h"
#include "reports/urelTransferencias.h"
#include "support/Commands.h"
#include "support/FormTest.h"
#include "support/Inventory.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFocusEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using testsupport::Inventory;
using testsupport::ScriptedDialogs;
using testsupport::entrar;
using testsupport::escolher;

namespace {

double numero(const QVariant &v)
{
    return v.canConvert<core::Money>() && v.metaType() == QMetaType::fromType<core::Money>() ? v.value<core::Money>().toDouble()
                                                                                           : v.toDouble();
}

// Builds a listing form through TmstMaster::Criar with the period 01/03/2024 to 31/03/2024 and
// shows it; the unique_ptr deletes the form when the test ends.
template <typename Form>
std::unique_ptr<Form> criar()
{
    std::unique_ptr<Form> form(TmstMaster::Criar<Form>());
    // March 2024 keeps the entries of 31/03 (even at 15:30) and leaves out those of 29/02 and
    // 01/04 set up in init.
    form->edtDataInicial->setDate(QDate(2024, 3, 1));
    form->edtDataFinal->setDate(QDate(2024, 3, 31));
    form->show();
    return form;
}

} // namespace

// Each test gets a fresh database, scripted dialogs and a temporary directory, and every preview
// is routed to visualizar, which records what the report would show in the fields below.
class TestListagens : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Inventory> m_inventory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Appended on each preview, so two previews in one test leave two names.
    QStringList m_modelos;   // the template of each preview
    QStringList m_linhas;    // the listing's rows at each preview: "document product quantity total"
    QString m_texto;         // the PDF of the last preview as text
    // When set, visualizar throws before recording anything.
    bool m_falhar = false;

    void exec(const QString &sql, const QVariantMap &p = {}) { m_inventory->exec(sql, p); }

    // Inserts one document header. prefixo names both the code and date columns, e.g. "ENTRADA"
    // gives CD_ENTRADA and DT_ENTRADA. The code is the id zero-padded to five digits (2 gives
    // "00002"), the first word of each row in m_linhas.
    void documento(const QString &tabela, const QString &chave, const QString &prefixo, int id, QDate dia,
                   const QString &situacao, int estoque, int historico, QTime hora = QTime(0, 0))
    {
        // arg fills %1 with the table, %2 with the key column and both %3 with the prefix.
        exec(QStringLiteral("INSERT INTO %1 (%2, CD_%3, DT_%3, TP_SITUACAO, ID_ESTOQUE, ID_HISTORICO) "
                            "VALUES (:I, :C, :D, :S, :E, :H)").arg(tabela, chave, prefixo),
             {{"I", id}, {"C", QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'))},
              {"D", core::calendarDateTime(dia, hora)}, {"S", situacao}, {"E", estoque}, {"H", historico}});
    }

    // The history is always 1; recebida left empty stands for a transfer still waiting for its
    // receipt.
    void transferencia(int id, QDate dia, const QString &situacao, int saida, int entrada, QDate recebida = {})
    {
        exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, CD_TRANSFERENCIA, DT_TRANSFERENCIA, DT_ENTRADA, "
             "TP_SITUACAO, ID_ESTOQUE_SAIDA, ID_ESTOQUE_ENTRADA, ID_HISTORICO) VALUES (:I, :C, :D, :R, :S, :O, :E, 1)",
             {{"I", id}, {"C", QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'))},
              {"D", core::calendarDateTime(dia)}, {"R", core::calendarDateTime(recebida)}, {"S", situacao},
              {"O", saida}, {"E", entrada}});
    }

    // VL_TOTAL is stored as quantity times unit price, e.g. 2 × 1.5 = 3.
    void linha(const QString &tabela, const QString &chave, int item, int doc, int produto, double qtd, double unit)
    {
        exec(QStringLiteral("INSERT INTO %1 (ID_ITEM, %2, ID_PRODUTO, NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL) "
                            "VALUES (:IT, :D, :P, :Q, :U, :T)").arg(tabela, chave),
             {{"IT", item}, {"D", doc}, {"P", produto}, {"Q", qtd}, {"U", unit}, {"T", qtd * unit}});
    }

    // The preview as a test sees it: the rows listed, the pages written as PDF and read back.
    void visualizar(report::Report *relatorio)
    {
        // Throwing here is how falhaDevolveOBotao makes a preview fail; the message is expected to
        // reach the user as a dialog.
        if (m_falhar)
            throw std::runtime_error("sem impressora");
        m_modelos << relatorio->templateName();
        // Only the first pipeline is read.
        auto *pipeline = relatorio->pipelines().first();
        QStringList rows;
        for (int r = 0; r < pipeline->recordCount(); ++r) {
            // The second field of the pipeline is read as the document's code.
            const QStringList campos = pipeline->fieldNames();
            // Quantity and total go through arg(double), so 6.0 prints as "6" and 1.5 as "1.5",
            // which is how the expected rows are written.
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(pipeline->value(r, campos.at(1)).toString(), pipeline->value(r, "CD_PRODUTO").toString())
                        .arg(pipeline->value(r, "NR_QUANTIDADE").toDouble())
                        .arg(numero(pipeline->value(r, "VL_TOTAL")));
        }
        // Replaced, not appended: only the last preview's rows remain.
        m_linhas = rows;
        report::Document documento;
        // Writes the pages to a PDF in the temporary directory and reads its text back into
        // m_texto.
        fixture::printToPdf(*relatorio, m_dir->filePath("relatorio.pdf"), m_texto, documento);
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
        // A fixed "now" of 02/04/2024 09:15 keeps whatever the report prints from the clock the
        // same on every run.
        os::Clock::setNow([] { return core::calendarDateTime(QDate(2024, 4, 2), QTime(9, 15)); });
        TdtmSistema::setVisualizador([this](report::Report *r) { visualizar(r); });
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'DEPOSITO', 'A')");
        // The doubled apostrophe stores "LOJA D'ÁGUA", which the "apostrofo" row uses to check a
        // quote inside a picked value.
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'LOJA D''ÁGUA', 'A')");
        exec("INSERT INTO DWQ_HISTORICO (ID_HISTORICO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'COMPRA', 'A')");
        exec("INSERT INTO DWQ_HISTORICO (ID_HISTORICO, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'AJUSTE', 'A')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
             "VALUES (1, 'A1', 'PARAFUSO', 'A', 'UN')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TX_UNIDADE_ESTOQUE) "
             "VALUES (2, 'B2', 'ARRUELA', 'A', 'UN')");

        // Entries: the first and last days of March (the last with a time of day), one of
        // April, one of February and a cancelled one whose lines were kept.
        const auto entrada = [&](int id, QDate dia, const QString &sit, int est, int hist, QTime hora = QTime(0, 0)) {
            documento("DWQ_ENTRADAS", "ID_ENTRADA", "ENTRADA", id, dia, sit, est, hist, hora);
        };
        // Entry 1 has two lines: product 2, 2 × 1.5 = 3, and product 1, 3 × 2 = 6.
        entrada(1, QDate(2024, 3, 1), "A", 1, 1);
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 1, 1, 2, 2, 1.5);
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 2, 1, 1, 3, 2);
        // Listed although its time is 15:30 on the period's last day.
        entrada(2, QDate(2024, 3, 31), "A", 2, 2, QTime(15, 30));
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 3, 2, 1, 1, 2);
        entrada(3, QDate(2024, 4, 1), "A", 1, 1);
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 4, 3, 1, 10, 2);
        entrada(4, QDate(2024, 2, 29), "A", 1, 1);
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 5, 4, 1, 20, 2);
        // Cancelled ("X"): its line of 7 ARRUELA must never be listed or printed.
        entrada(5, QDate(2024, 3, 15), "X", 1, 1);
        linha("DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", 6, 5, 2, 7, 1);
    }

    void cleanup()
    {
        testsupport::endScreens(m_inventory, m_dialogs);
    }

    // Every box and drop-down of the listings shows its longest value whole, on a 1280-pixel screen.
    void larguras()
    {
        testsupport::caixasMostramValores(criar<TrelEntradas>().get());
        testsupport::caixasMostramValores(criar<TrelSaidas>().get());
        testsupport::caixasMostramValores(criar<TrelTransferencias>().get());
    }

    // What each way of setting the filters lists, and the title it gives. A filter whose
    // "Todos" was unticked and whose box was then emptied (Enter through the form does it)
    // lists nothing, whatever row the shared list has current.
    void entradas_data()
    {
        QTest::addColumn<QString>("estoque");    // picked; "-" entered and emptied; "" left at "Todos"
        QTest::addColumn<QString>("historico");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("titulo");
        const QString periodo = QStringLiteral("Emissão: 01/03/2024 a 31/03/2024");
        QTest::newRow("todos") << "" << "" << QStringList{"00001 A1 3 6", "00002 A1 1 2", "00001 B2 2 3"}
                               << periodo + "    ";
        QTest::newRow("estoque") << "DEPOSITO" << "" << QStringList{"00001 A1 3 6", "00001 B2 2 3"}
                                 << periodo + "  Estoque: DEPOSITO  ";
        QTest::newRow("apostrofo") << "LOJA D'ÁGUA" << "" << QStringList{"00002 A1 1 2"}
                                   << periodo + "  Estoque: LOJA D'ÁGUA  ";
        QTest::newRow("historico") << "" << "AJUSTE" << QStringList{"00002 A1 1 2"}
                                   << periodo + "    Histórico: AJUSTE";
        // DEPOSITO only has entry 1, under COMPRA, and AJUSTE only entry 2, at the shop, so
        // together they match nothing.
        QTest::newRow("os dois") << "DEPOSITO" << "AJUSTE" << QStringList{}
                                 << periodo + "  Estoque: DEPOSITO  Histórico: AJUSTE";
        // The emptied box keeps its label with no description and lists nothing.
        QTest::newRow("nada escolhido") << "-" << "" << QStringList{} << periodo + "  Estoque:   ";
    }

    void entradas()
    {
        QFETCH(QString, estoque);
        QFETCH(QString, historico);
        QFETCH(QStringList, linhas);
        QFETCH(QString, titulo);
        auto form = criar<TrelEntradas>();
        const auto ajustar = [](QComboBox *caixa, QCheckBox *todos, const QString &valor) {
            if (valor == "-") {
                entrar(caixa);
                entrar(todos);
                QVERIFY(!todos->isChecked());
                QCOMPARE(caixa->currentIndex(), -1);
            } else if (!valor.isEmpty()) {
                escolher(caixa, valor);
                QVERIFY(!todos->isChecked());
            }
        };
        ajustar(form->edtEstoque, form->chkEstoque, estoque);
        ajustar(form->edtHistorico, form->chkHistorico, historico);
        // The shared list's current row is not what the user picked.
        QVERIFY(dtmDarvo->tblEstoques->locate("ID_ESTOQUE", estoque == "DEPOSITO" ? 2 : 1));
        form->btnVisualizar->click();
        QCOMPARE(m_modelos, QStringList{"Relatório de Entradas de Produtos"});
        QCOMPARE(m_linhas, linhas);
        QCOMPARE(form->titulo(), titulo);
        // The button is enabled again once the run is over.
        QVERIFY(form->btnVisualizar->isEnabled());
        QVERIFY2(m_texto.contains("Emissão: 01/03/2024 a 31/03/2024"), qPrintable(m_texto));
        QVERIFY(m_dialogs->calls().isEmpty());
    }

    // The printed entries: each line, the totals and the header.
    void entradasImpressas()
    {
        auto form = criar<TrelEntradas>();
        form->btnVisualizar->click();
        QVERIFY2(m_texto.contains("Relatório de Entradas de Produtos"), qPrintable(m_texto));
        // Printed values have a comma and two decimals; the quantity prints without decimals.
        QVERIFY(m_texto.contains(QRegularExpression("01/03/2024 +A1 +PARAFUSO +3 +2,00 +6,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("31/03/2024 +A1 +PARAFUSO +1 +2,00 +2,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("01/03/2024 +B2 +ARRUELA +2 +1,50 +3,00\n")));
        // 3 + 1 + 2 = 6 units and 6,00 + 2,00 + 3,00 = 11,00.
        QVERIFY(m_texto.contains(QRegularExpression("Total +6 +11,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("Emissão +Código Produto +Descrição do Produto +Quant\\. +Valor Unitário +Valor Total")));
        QVERIFY(!m_texto.contains("ARRUELA +7"));
    }

    // Exits in detail and summed per product; a cancelled exit counts nowhere. Each format
    // previews its own template, the summary's name with its trailing blank.
    void saidas()
    {
        const auto saida = [&](int id, QDate dia, const QString &sit) {
            documento("DWQ_SAIDAS", "ID_SAIDA", "SAIDA", id, dia, sit, 1, 1);
        };
        // Exits "A" and "E" count; exit 3, "X", counts nowhere.
        saida(1, QDate(2024, 3, 10), "A");
        linha("DWQ_SAIDAS_PRODUTOS", "ID_SAIDA", 1, 1, 1, 2, 5);
        linha("DWQ_SAIDAS_PRODUTOS", "ID_SAIDA", 2, 1, 2, 1, 4);
        saida(2, QDate(2024, 3, 11), "E");
        linha("DWQ_SAIDAS_PRODUTOS", "ID_SAIDA", 3, 2, 1, 3, 5);
        saida(3, QDate(2024, 3, 12), "X");
        linha("DWQ_SAIDAS_PRODUTOS", "ID_SAIDA", 4, 3, 1, 7, 5);

        auto form = criar<TrelSaidas>();
        form->btnVisualizar->click();
        QCOMPARE(m_linhas, (QStringList{"00001 A1 2 10", "00002 A1 3 15", "00001 B2 1 4"}));
        QVERIFY2(m_texto.contains("Relatório de Saídas de Produtos - Detalhado"), qPrintable(m_texto));
        // 2 + 3 + 1 = 6 units and 10 + 15 + 4 = 29,00.
        QVERIFY(m_texto.contains(QRegularExpression("Total +6 +29,00\n")));

        // Button 1 of the format group is the summary.
        form->rdgFormato->button(1)->click();
        form->btnVisualizar->click();
        // The summary's template name ends in a blank; the printed headers differ from both names,
        // with " - " before the format.
        QCOMPARE(m_modelos, (QStringList{"Relatório de Saídas de Produtos Detalhado",
                                         "Relatório de Saídas de Produtos Resumido "}));
        QVERIFY2(m_texto.contains("Relatório de Saídas de Produtos - Resumido"), qPrintable(m_texto));
        // A1 summed over exits 1 and 2: 2 + 3 = 5 units, 10 + 15 = 25,00.
        QVERIFY(m_texto.contains(QRegularExpression("A1 +PARAFUSO +5 +25,00\n")));
        QVERIFY(m_texto.contains(QRegularExpression("B2 +ARRUELA +1 +4,00\n")));
        QVERIFY(!m_texto.contains("10/03/2024"));
        // The summary's total line carries no figures.
        QVERIFY(m_texto.contains(QRegularExpression("Total *\n")));
        QVERIFY(!m_texto.contains(QRegularExpression("Total +\\d")));
    }

    // Transfers: a cancelled one is left out, one waiting for its receipt is listed; the
    // origin and destination boxes each filter by their own pick; "Descrição" orders by it.
    void transferencias()
    {
        transferencia(1, QDate(2024, 3, 5), "A", 1, 2);
        linha("DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", 1, 1, 1, 4, 2);
        linha("DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", 2, 1, 2, 1, 1.5);
        transferencia(2, QDate(2024, 3, 6), "X", 1, 2);
        linha("DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", 3, 2, 1, 9, 2);
        // Received on 08/03 and still listed.
        transferencia(3, QDate(2024, 3, 7), "E", 2, 1, QDate(2024, 3, 8));
        linha("DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", 4, 3, 1, 2, 2);

        auto form = criar<TrelTransferencias>();
        form->btnVisualizar->click();
        // Compared as the template is named, which differs from the printed header checked below.
        QCOMPARE(m_modelos, QStringList{"Relatório de Transfências de Produtos"});
        QCOMPARE(m_linhas, (QStringList{"00001 A1 4 8", "00003 A1 2 4", "00001 B2 1 1.5"}));
        QCOMPARE(form->titulo(), QStringLiteral("Emissão: 01/03/2024 a 31/03/2024      "));
        QVERIFY2(m_texto.contains("Relatório de Transferências de Produtos"), qPrintable(m_texto));
        // 4 + 2 + 1 = 7 units and 8 + 4 + 1,50 = 13,50.
        QVERIFY(m_texto.contains(QRegularExpression("Total +7 +13,50\n")));

        escolher(form->edtEstoqueSaida, "DEPOSITO");
        escolher(form->edtEstoqueEntrada, "DEPOSITO");
        form->btnVisualizar->click();
        // No transfer goes from the depot to the depot.
        QCOMPARE(m_linhas, QStringList{});
        QCOMPARE(form->titulo(),
                 QStringLiteral("Emissão: 01/03/2024 a 31/03/2024  Estoque Saída: DEPOSITO  Estoque Entrada: DEPOSITO  "));

        // Only transfer 1 goes from DEPOSITO to the shop; ordering by description puts ARRUELA
        // (B2) before PARAFUSO (A1).
        escolher(form->edtEstoqueEntrada, "LOJA D'ÁGUA");
        form->rdgOrdem->button(1)->click();
        form->btnVisualizar->click();
        QCOMPARE(m_linhas, (QStringList{"00001 B2 1 1.5", "00001 A1 4 8"}));
    }

    // A run whose preview fails leaves the button ready for the next one.
    void falhaDevolveOBotao()
    {
        auto form = criar<TrelEntradas>();
        m_falhar = true;
        form->btnVisualizar->click();
        // The exception's text reaches the user as a dialog.
        QCOMPARE(m_dialogs->texts(), QStringList{"sem impressora"});
        QVERIFY(form->btnVisualizar->isEnabled());
        m_falhar = false;
        form->btnVisualizar->click();
        // The retry lists the three March entries.
        QCOMPARE(m_linhas.size(), 3);
    }

    // Each command of the reports menu opens its listing modally, owned by the main window,
    // kept in its variable while open.
    void comandosDoMenu()
    {
        // The menu commands are registered before the main window whose actions are clicked.
        reports::RegistrarComandos();
        TfrmPlimo janela;
        // Each call clicks the action and checks that the listing opens modally, owned by the main
        // window, with this caption, kept in the given variable while open.
        testsupport::opensForm(&janela, janela.EntradasdeProdutos1, relEntradas, QStringLiteral("Relatório de Entradas de Produtos"));
        testsupport::opensForm(&janela, janela.SadasdeProdutos1, relSaidas, QStringLiteral("Relatório de Saídas de Produtos"));
        testsupport::opensForm(&janela, janela.ransferncias1, relTransferencias, QStringLiteral("Relatório de Transferências de Produtos"));
        QVERIFY(m_dialogs->calls().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Runs TestListagens through the shared form-test runner.
    return testsupport::runFormTest<TestListagens>(argc, argv);
}

#include "tst_listagens.moc"
