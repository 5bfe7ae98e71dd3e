// Product labels: the label table filled from the marked products (start position, lot in use,
// serial numbers, prices and the composed codes), the marks kept in the database, the shared
// product list given back as found, and a sheet of labels written as PDF whose bar codes an
// independent reader decodes back to the product codes.
#include "core/CalendarTime.h"
#include "core/Money.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/MemTable.h"
#include "dataset/Query.h"
#include "inventory/RelatorioEtiquetas.h"
#include "inventory/uimpEtiquetasProdutos.h"
#include "report/Document.h"
#include "report/Layout.h"
#include "report/Report.h"
#include "support/Inventory.h"
#include "support/Larguras.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "ui/DbGrid.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using core::Money;
using testsupport::Inventory;
using testsupport::ScriptedDialogs;

namespace {

// One label record as the test reads it: null and empty both read as "".
QString texto(const ds::Dataset &t, const char *campo) { return t[QLatin1String(campo)].asString(); }

} // namespace

// Each slot runs against a fresh inventory and scripted dialogs that init builds and cleanup ends.
// The preview is replaced so that every report the form shows is paginated and written as a PDF in
// a temporary directory, where the page count and the bar-code test can read it.
class TestEtiquetas : public QObject {
    Q_OBJECT

private:
    // Database of the test, reached only through exec and scalar below.
    std::unique_ptr<Inventory> m_inventory;
    // Answers the position question in advance and records every dialog shown, so that tests can
    // check captions, texts and kinds afterwards.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Holds the PDF and the PNG cut from each label; resetting it in cleanup removes them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A QPointer, so it reads null once the form is destroyed, and cleanup closes only a form that
    // still exists.
    QPointer<TimpEtiquetasProdutos> m_form;
    // Counts calls of the preview in this slot; zero shows that the form refused or found nothing
    // before laying out a report.
    int m_vistos = 0;
    int m_paginas = 0;
    QString m_pdf;

    void exec(const QString &sql, const QVariantMap &p = {}) { m_inventory->exec(sql, p); }
    QVariant scalar(const QString &sql, const QVariantMap &p = {}) { return m_inventory->scalar(sql, p); }

    // Tables B and C always get 7.3 and 0.29, so their cents texts are "730" and "29" in every
    // test; only table A's price varies.
    void produto(int id, const QString &codigo, const QString &descricao, const QVariant &etiquetas,
                 const QString &marca = QStringLiteral("S"), const QString &situacao = QStringLiteral("A"),
                 double precoA = 12.5)
    {
        // The label count is a QVariant so that a null count can be stored, as product 44 needs.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, TP_IMPRIMIR, NR_ETIQUETAS, "
             "VL_VENDA_A, VL_VENDA_B, VL_VENDA_C) VALUES (:I, :C, :D, :S, :M, :N, :A, 7.3, 0.29)",
             {{"I", id}, {"C", codigo}, {"D", descricao}, {"S", situacao}, {"M", marca}, {"N", etiquetas}, {"A", precoA}});
    }
    // The manufacture date defaults to an empty QVariant, stored as null.
    void lote(int id, int produto, const QString &codigo, const QString &marca, const QVariant &fabricacao = {},
              const QString &validade = {})
    {
        exec("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE, TP_IMPRIMIR, DT_FABRICACAO, TX_VALIDADE) "
             "VALUES (:I, :P, :C, :M, :F, :V)",
             {{"I", id}, {"P", produto}, {"C", codigo}, {"M", marca}, {"F", fabricacao}, {"V", validade}});
    }
    void serie(int id, int produto, int lote, const QString &codigo)
    {
        exec("INSERT INTO DWQ_PRODUTOS_SERIES (ID_SERIE, ID_PRODUTO, ID_LOTE, CD_SERIE) VALUES (:I, :P, :L, :C)",
             {{"I", id}, {"P", produto}, {"L", lote}, {"C", codigo}});
    }

    // Closing the shared product query first keeps it from staying open with rows read before this
    // test's inserts.
    TimpEtiquetasProdutos *abrir()
    {
        dtmDarvo->tblProdutos->close();
        m_form = TmstMaster::Criar<TimpEtiquetasProdutos>();
        m_form->show();
        return m_form;
    }
    // Visualizar with this answer to the start position (Cancel when null).
    void visualizar(const QString &posicao = QStringLiteral("1"))
    {
        // Only a null string cancels; an empty string would be typed in as the answer.
        if (posicao.isNull())
            m_dialogs->cancelInput();
        else
            m_dialogs->answerInput(posicao);
        // Runs the whole path in one call: the question, the checks, the filling of tblEtiquetas
        // and the preview.
        m_form->btnVisualizarClick();
    }
    // Counts the blank labels before the start position: it walks from the first record and stops
    // at the first one with a product code, so blank records further on are not counted.
    int brancos()
    {
        ds::MemTable &t = *m_form->tblEtiquetas;
        int n = 0;
        for (t.first(); !t.eof() && texto(t, "CD_PRODUTO").isEmpty(); t.next())
            ++n;
        return n;
    }
    // Leaves the label table's cursor past its last record.
    QStringList coluna(const char *campo)
    {
        QStringList valores;
        ds::MemTable &t = *m_form->tblEtiquetas;
        for (t.first(); !t.eof(); t.next())
            valores << texto(t, campo);
        return valores;
    }
    int marcadosNoBanco()
    {
        return scalar("SELECT COUNT(*) FROM DWQ_PRODUTOS WHERE TP_IMPRIMIR = 'S'").toInt();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no slot sees another's
    // rows, PDF or counters.
    void init()
    {
        testsupport::startScreens(m_inventory, m_dialogs);
        m_dir = std::make_unique<QTemporaryDir>();
        m_pdf = m_dir->filePath("etiquetas.pdf");
        m_vistos = 0;
        m_paginas = 0;
        // The preview as a test sees it: the sheets laid out and written as PDF.
        TdtmSistema::setVisualizador([this](report::Report *relatorio) {
            // A QVERIFY failing inside this lambda records the failure and returns from the lambda
            // only.
            ++m_vistos;
            report::Document documento;
            QVERIFY(report::paginate(*relatorio, documento));
            m_paginas = int(documento.pages.size());
            QVERIFY(report::writePdf(documento, m_pdf));
        });
    }

    // Runs after each test function, so a failed check still gets its form closed and the
    // inventory ended.
    void cleanup()
    {
        if (m_form)
            m_form->close();
        testsupport::endScreens(m_inventory, m_dialogs);
        m_dir.reset();
    }

    // Every box of the form shows its longest value whole.
    void larguras() { testsupport::caixasMostramValores(abrir()); }


    // The values are computed while the rows are built, so each row compares a finished result
    // with the text expected.
    void precosECodigos_data()
    {
        QTest::addColumn<QString>("obtido");
        QTest::addColumn<QString>("esperado");
        using namespace inventory::etiquetas;
        const auto m = [](double v) { return Money::fromDouble(v); };
        QTest::newRow("centavos 12,50") << centavos(m(12.5)) << "1250";
        // Cents are cut, not rounded: 0.999 gives 99 cents, while codigo05 below rounds the same
        // amount to "100".
        QTest::newRow("centavos cortados 0,999") << centavos(m(0.999)) << "99";
        QTest::newRow("centavos 0,29 sem perda") << centavos(m(0.29)) << "29";
        // Zero gives "0", neither empty nor padded.
        QTest::newRow("centavos zero") << centavos(m(0)) << "0";
        QTest::newRow("codigo05 arredonda") << codigo05("AB-12", m(0.999)) << "AB-12-100";
        QTest::newRow("codigo05 12,50") << codigo05("AB-12", m(12.5)) << "AB-12-1250";
        // codigo05 rounds to cents and pads to at least three digits: 0.05 gives "005", and
        // 1234.565 rounds up to "123457".
        QTest::newRow("codigo05 centavos") << codigo05("X", m(0.05)) << "X-005";
        QTest::newRow("codigo05 milhares") << codigo05("X", m(1234.565)) << "X-123457";
        // codigo03 is "98" followed by the last five digits of the id, padded with zeros: 42 gives
        // "00042", and 123456 keeps "23456".
        QTest::newRow("codigo03") << codigo03(42) << "9800042";
        QTest::newRow("codigo03 ultimos cinco") << codigo03(123456) << "9823456";
        // codigo04 is "99", the id padded to five digits and the lot padded to five: 42 and "123"
        // give 99, 00042 and 00123; an empty lot gives "00000".
        QTest::newRow("codigo04") << codigo04(42, "123") << "990004200123";
        QTest::newRow("codigo04 sem lote") << codigo04(42, "") << "990004200000";
        // The lot is padded with zeros to six characters or cut to its last six: "123" becomes
        // "000123" and "ABC1234567" becomes "234567", each after the "12" taken from "AB-12".
        QTest::newRow("codigo06") << codigo06("AB-12", "123") << "12000123";
        QTest::newRow("codigo06 lote longo") << codigo06("AB-12", "ABC1234567") << "12234567";
    }
    void precosECodigos()
    {
        QFETCH(QString, obtido);
        QFETCH(QString, esperado);
        QCOMPARE(obtido, esperado);
    }

    // The marked lot of a product with two, its serial numbers taken one per label until
    // they run out, the composed codes, and identifiers longer than the old widths kept whole.
    void etiquetasDeUmProdutoComLote()
    {
        // Both lengths exceed the widths the label fields had, and the comparisons below check
        // that both values come back whole.
        const QString codigo = QStringLiteral("ABCDEFGHIJ-123456789");  // 20 characters
        const QString ean = QStringLiteral("07891234567895");            // 14 digits
        // Five labels priced at 1234.56 in table A, whose cents text is "123456".
        produto(42, codigo, "PARAFUSO", 5, "S", "A", 1234.56);
        exec("UPDATE DWQ_PRODUTOS SET CD_EAN = :E, TX_DESCRICAO_REDUZIDA = 'PARAF' WHERE ID_PRODUTO = 42", {{"E", ean}});
        exec("INSERT INTO DWQ_FABRICANTES (ID_FABRICANTE, CD_FABRICANTE, TX_NOME) VALUES (7, 'F7', 'ACME')");
        exec("UPDATE DWQ_PRODUTOS SET ID_FABRICANTE = 7 WHERE ID_PRODUTO = 42");
        // Lot 001 is unmarked and 002 is marked, so every label takes 002.
        lote(1, 42, "001", "N");
        lote(2, 42, "002", "S", core::calendarDateTime(QDate(2026, 1, 15), QTime(10, 30)), "12/2027");
        // This serial number belongs to lot 001 and never appears. The three of lot 002 are handed
        // out in code order, one per label, so the last two of the five labels get none.
        serie(1, 42, 1, "LOTE1-SERIE");
        serie(2, 42, 2, "SN-0000000000000003");
        serie(3, 42, 2, "SN-0000000000000001");
        serie(4, 42, 2, "SN-0000000000000002");
        // Products 43 to 46 have a zero count, a null count, an inactive status and no mark, and
        // none of them adds a label: 2 blanks plus 5 labels make 7.
        produto(43, "Z1", "ZERO ETIQUETAS", 0);
        produto(44, "Z2", "SEM CONTAGEM", QVariant());
        produto(45, "IN", "INATIVO", 3, "S", "I");
        produto(46, "NM", "NAO MARCADO", 3, "N");
        abrir();
        visualizar(QStringLiteral("3"));
        QCOMPARE(m_vistos, 1);
        ds::MemTable &t = *m_form->tblEtiquetas;
        QCOMPARE(t.recordCount(), 7);
        QCOMPARE(brancos(), 2);
        QCOMPARE(coluna("CD_SERIE"), (QStringList{"", "", "SN-0000000000000001", "SN-0000000000000002",
                                                 "SN-0000000000000003", "", ""}));
        // Record 3 is the first label of the product, after the two blanks.
        t.setRecNo(3);
        QCOMPARE(texto(t, "CD_PRODUTO"), codigo);
        QCOMPARE(texto(t, "CD_BARRAS"), codigo);
        QCOMPARE(texto(t, "CD_EAN"), ean);
        QCOMPARE(texto(t, "TX_DESCRICAO_REDUZIDA"), QStringLiteral("PARAF"));
        QCOMPARE(texto(t, "CD_FABRICANTE"), QStringLiteral("F7"));
        QCOMPARE(texto(t, "TX_FABRICANTE"), QStringLiteral("ACME"));
        QCOMPARE(texto(t, "CD_LOTE"), QStringLiteral("002"));
        // The expected value has no time of day, so the 10:30 stored with the lot is not carried
        // to the label.
        QCOMPARE(t["DT_FABRICACAO"].asDateTime(), core::calendarDateTime(QDate(2026, 1, 15)));
        QCOMPARE(texto(t, "TX_VALIDADE"), QStringLiteral("12/2027"));
        QCOMPARE(t["VL_VENDA"].asMoney(), Money::fromDouble(1234.56));
        QCOMPARE(texto(t, "TX_VENDA"), QStringLiteral("123456"));
        QCOMPARE(texto(t, "TX_VENDA_B"), QStringLiteral("730"));
        QCOMPARE(texto(t, "TX_VENDA_C"), QStringLiteral("29"));
        QCOMPARE(texto(t, "TX_CODIGO_01"), codigo);
        QCOMPARE(texto(t, "TX_CODIGO_02"), ean);
        QCOMPARE(texto(t, "TX_CODIGO_03"), QStringLiteral("9800042"));
        // "99", id 42 padded to "00042", and lot "002" padded to "00002".
        QCOMPARE(texto(t, "TX_CODIGO_04"), QStringLiteral("990004200002"));
        QCOMPARE(texto(t, "TX_CODIGO_05"), codigo + "-123456");
        // "123456789" from the product code, followed by lot "002" padded to six characters.
        QCOMPARE(texto(t, "TX_CODIGO_06"), QStringLiteral("123456789000002"));
        // Every label of the product carries the same lot.
        QCOMPARE(coluna("CD_LOTE").mid(2), QStringList(5, "002"));
        QCOMPARE(coluna("TX_CODIGO_06").mid(2), QStringList(5, "123456789000002"));
        // Seven labels, three across on each sheet.
        QCOMPARE(m_paginas, 3);
        // The list shows the active products again.
        QCOMPARE(dtmDarvo->tblProdutos->filter(), QStringLiteral("TP_SITUACAO = 'A'"));
    }

    // With no lot marked the lot's own columns stay empty, yet the codes and serial numbers
    // come from the first lot in lot-code order.
    void semLoteMarcadoUsaOPrimeiro()
    {
        produto(42, "AB-12", "PRODUTO", 2);
        // Lot "200" has the lower id, yet lot "123" is the first in code order, and it is the one
        // whose code and serial numbers are used.
        lote(1, 42, "200", "N", core::calendarDateTime(QDate(2026, 1, 1)), "X");
        lote(2, 42, "123", "N", core::calendarDateTime(QDate(2026, 1, 1)), "Y");
        serie(1, 42, 2, "S-A");
        // S-B belongs to lot 200, so only S-A is handed out, and the second label has no serial
        // number.
        serie(2, 42, 1, "S-B");
        abrir();
        visualizar();
        QCOMPARE(coluna("CD_LOTE"), QStringList(2, ""));
        QCOMPARE(coluna("TX_VALIDADE"), QStringList(2, ""));
        QVERIFY(m_form->tblEtiquetas->fieldByName("DT_FABRICACAO")->isNull());
        QCOMPARE(coluna("TX_CODIGO_04"), QStringList(2, "990004200123"));
        QCOMPARE(coluna("TX_CODIGO_06"), QStringList(2, "12000123"));
        QCOMPARE(coluna("CD_SERIE"), (QStringList{"S-A", ""}));
    }

    // Zero, negative, non-numeric and cancelled answers all start at the first label; cancelling
    // still fills and shows the labels.
    void posicaoInicial_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<int>("brancos");
        QTest::newRow("3") << "3" << 2;
        QTest::newRow("1") << "1" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("negativa") << "-1" << 0;
        QTest::newRow("texto") << "abc" << 0;
        QTest::newRow("cancelada") << QString() << 0;
    }
    void posicaoInicial()
    {
        QFETCH(QString, resposta);
        QFETCH(int, brancos);
        produto(1, "P1", "UM", 2);
        abrir();
        visualizar(resposta);
        // The first dialog is always the question, offered with "1" filled in.
        QCOMPARE(m_dialogs->calls().first().caption, QStringLiteral("Impressão de Etiquetas"));
        QCOMPARE(m_dialogs->calls().first().text, QStringLiteral("Posição de Impressão"));
        QCOMPARE(m_dialogs->calls().first().value, QStringLiteral("1"));
        QCOMPARE(m_form->tblEtiquetas->recordCount(), brancos + 2);
        QCOMPARE(this->brancos(), brancos);
    }

    // The position is a label of the first sheet of the layout in use (the built-in sheet of
    // three, or a template stored for the report): the last one is taken, one beyond the sheet
    // is refused saying how many a sheet holds, and nothing is filled or shown.
    void posicaoDentroDaFolha_data()
    {
        QTest::addColumn<bool>("folhaA4");  // a stored template of 3 x 10 labels on A4
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<int>("brancos");   // -1: refused
        const QString folhaDe3 =
            QStringLiteral("A Posição de Impressão deve ser de 1 a 3: cada folha tem 3 etiquetas. Nada foi impresso.");
        QTest::newRow("modelo próprio, última") << false << "3" << 2;
        QTest::newRow("modelo próprio, além") << false << "4" << -1;
        QTest::newRow("modelo próprio, muito além") << false << "400000" << -1;
        QTest::newRow("A4, última") << true << "30" << 29;
        QTest::newRow("A4, além") << true << "31" << -1;
    }
    void posicaoDentroDaFolha()
    {
        QFETCH(bool, folhaA4);
        QFETCH(QString, resposta);
        QFETCH(int, brancos);
        if (folhaA4) {
            // The built-in layout moved to A4 with 8.5 mm margins at top and bottom: 297 − 17
            // leaves 280 mm, ten detail rows of 28 mm, and three across that makes 30 labels.
            report::Layout a4 = inventory::etiquetas::layout();
            a4.page.paper = report::Paper::A4;
            a4.page.top = a4.page.bottom = 8.5;
            a4.report.band(report::BandKind::Detail)->height = 28;  // ten rows in 280 mm
            // Stored under the report's template name, so the form lays the sheet out from this
            // row instead of from the built-in layout.
            exec("INSERT INTO SIS_RELATORIOS (ID_RELATORIO, TX_RELATORIO, TL_RELATORIO) VALUES (900, :N, :T)",
                 {{"N", inventory::etiquetas::NomeModelo}, {"T", report::toJson(a4)}});
        }
        produto(1, "P1", "UM", 2);
        abrir();
        visualizar(resposta);
        if (brancos < 0) {
            const QString porFolha = folhaA4 ? QStringLiteral("30") : QStringLiteral("3");
            // The first text is the question; the only other one is the refusal, which names the
            // labels per sheet: 3 for the built-in layout and 30 for A4.
            QCOMPARE(m_dialogs->texts().mid(1),
                     QStringList{QStringLiteral("A Posição de Impressão deve ser de 1 a %1: cada folha tem %1 etiquetas. "
                                                "Nada foi impresso.").arg(porFolha)});
            QCOMPARE(m_vistos, 0);
            // The label table may never have been opened on a refusal, so its count is read only
            // when it is active.
            QCOMPARE(m_form->tblEtiquetas->active() ? m_form->tblEtiquetas->recordCount() : 0, 0);
            return;
        }
        QCOMPARE(m_dialogs->texts().size(), 1);  // the question only
        QCOMPARE(m_vistos, 1);
        QCOMPARE(m_form->tblEtiquetas->recordCount(), brancos + 2);
        QCOMPARE(this->brancos(), brancos);
    }

    // "Sem Preço" leaves the chosen table's price empty (not zero); every table's own
    // price and cents are still there. Otherwise the chosen table gives the price.
    void tabelaESemPreco()
    {
        produto(1, "P1", "UM", 1);
        abrir();
        // Index 2 selects the table priced at 0.29, so VL_VENDA and TX_VENDA follow table C.
        m_form->edtTabela->setCurrentIndex(2);
        visualizar();
        ds::MemTable &t = *m_form->tblEtiquetas;
        t.first();
        QCOMPARE(t["VL_VENDA"].asMoney(), Money::fromDouble(0.29));
        QCOMPARE(texto(t, "TX_VENDA"), QStringLiteral("29"));

        // Ticking "Sem Preço" disables the table choice; clicking again at the end turns it off
        // and enables the choice again.
        m_form->chkSemPreco->click();
        QVERIFY(!m_form->edtTabela->isEnabled());
        visualizar();
        t.first();
        QVERIFY(t["VL_VENDA"].isNull());
        QVERIFY(t["TX_VENDA"].isNull());
        QCOMPARE(t["VL_VENDA_A"].asMoney(), Money::fromDouble(12.5));
        QCOMPARE(texto(t, "TX_VENDA_A"), QStringLiteral("1250"));
        QCOMPARE(texto(t, "TX_VENDA_B"), QStringLiteral("730"));
        m_form->chkSemPreco->click();
        QVERIFY(m_form->edtTabela->isEnabled());
    }

    void nadaMarcado()
    {
        produto(1, "P1", "UM", 2, "N");
        produto(2, "P2", "INATIVO MARCADO", 2, "S", "I");
        abrir();
        // The question is asked before the check for marked products, so two dialogs are shown:
        // the question, then the warning.
        visualizar();
        QCOMPARE(m_dialogs->calls().size(), 2);
        QCOMPARE(m_dialogs->calls().last().text, QStringLiteral("Não existem produtos selecionados para impressão."));
        QCOMPARE(m_dialogs->calls().last().kind, ui::Dialogs::Warning);
        QCOMPARE(m_vistos, 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM SIS_RELATORIOS").toInt(), 0);
        // Only the active product is listed; the inactive one is left out even though it is
        // marked.
        QCOMPARE(dtmDarvo->tblProdutos->recordCount(), 1);
    }

    // A count typed in the grid and not yet posted is saved before the labels are made.
    void contagemDigitadaESalva()
    {
        produto(1, "P1", "UM", 1);
        abrir();
        ds::Query &p = *dtmDarvo->tblProdutos;
        // The count is left in edit mode without a post; the labels use 4, so visualizar posts the
        // count before reading it.
        p.edit();
        p["NR_ETIQUETAS"].setValue(4);
        visualizar();
        QCOMPARE(m_form->tblEtiquetas->recordCount(), 4);
        QCOMPARE(scalar("SELECT NR_ETIQUETAS FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1").toInt(), 4);
    }

    void duploCliqueAlternaAMarca()
    {
        produto(1, "P1", "UM", 1, "N");
        // A null mark is read as unmarked, so the first double-click sets "S".
        exec("UPDATE DWQ_PRODUTOS SET TP_IMPRIMIR = NULL WHERE ID_PRODUTO = 1");
        abrir();
        // Checks that the grid's model signals stay consistent while the mark is toggled and the
        // row colour changes.
        QAbstractItemModelTester tester(m_form->grdProcurar->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_form->grdProcurarDblClick();
        QCOMPARE(scalar("SELECT TP_IMPRIMIR FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1").toString(), QStringLiteral("S"));
        QCOMPARE(m_form->grdProcurar->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
        m_form->grdProcurarDblClick();
        QCOMPARE(scalar("SELECT TP_IMPRIMIR FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1").toString(), QStringLiteral("N"));
        QCOMPARE(m_form->grdProcurar->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    }

    // Neighbouring marked products all end unmarked (walking the filter on the mark while
    // unmarking would skip every other one), with their lots; the list is left unfiltered.
    void desmarcarTodos()
    {
        // Six active, adjacent products all marked with three labels each; the inactive seventh is
        // unmarked.
        for (int i = 1; i <= 6; ++i)
            produto(i, QStringLiteral("P%1").arg(i), QStringLiteral("PRODUTO %1").arg(i), 3);
        produto(7, "IN", "INATIVO", 2, "N", "I");
        // Marked lots of products 2 and 5, which must also end as "N".
        lote(1, 2, "01", "S");
        lote(2, 2, "02", "S");
        lote(3, 5, "01", "S");
        abrir();
        // Shows only the marked products, so the unmarking starts from the filter on the mark.
        m_form->ToolbarButton971Click();
        QCOMPARE(dtmDarvo->tblProdutos->recordCount(), 6);
        m_form->btnDesmarcarClick();
        QCOMPARE(marcadosNoBanco(), 0);
        // Unmarking also clears each active product's label count to null.
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'A' AND NR_ETIQUETAS IS NOT NULL").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_PRODUTOS_LOTES WHERE TP_IMPRIMIR <> 'N'").toInt(), 0);
        // Each of the six changed rows is stamped with the test user's id.
        QCOMPARE(scalar("SELECT COUNT(*) FROM DWQ_PRODUTOS WHERE ID_USUARIO = :U", {{"U", Inventory::userId}}).toInt(), 6);
        QVERIFY(!dtmDarvo->tblProdutos->filtered());
        // The filter is removed entirely, so the inactive product is listed too, and the cursor is
        // back on the first row.
        QCOMPARE(dtmDarvo->tblProdutos->recordCount(), 7);
        QCOMPARE(dtmDarvo->tblProdutos->recNo(), 1);
    }

    void verSelecionadasEVerTodos()
    {
        produto(1, "P1", "A UM", 1, "N");
        produto(2, "P2", "B DOIS", 1, "S");
        produto(3, "P3", "C INATIVO", 1, "S", "I");
        abrir();
        ds::Query &p = *dtmDarvo->tblProdutos;
        // At opening only the two active products are listed; 971 keeps the marked ones and 972
        // brings back every active one.
        QCOMPARE(p.recordCount(), 2);
        m_form->ToolbarButton971Click();
        QCOMPARE(p.recordCount(), 1);
        QCOMPARE(p["ID_PRODUTO"].asInteger(), 2);
        m_form->ToolbarButton972Click();
        QCOMPARE(p.recordCount(), 2);
    }

    void procurarPor()
    {
        produto(1, "B", "A PRIMEIRA", 1);
        produto(2, "A", "B SEGUNDA", 1);
        abrir();
        ds::Query &p = *dtmDarvo->tblProdutos;
        m_form->rdbCodigo->click();
        // Each choice sets its own ordering item: code 1, description 2, EAN 3, manufacturer 4.
        // Under code order "A" comes first, though its description sorts second.
        QCOMPARE(p.orderingItemNo(), 1);
        p.first();
        QCOMPARE(p["CD_PRODUTO"].asString(), QStringLiteral("A"));
        m_form->rdbFabricante->click();
        QCOMPARE(p.orderingItemNo(), 4);
        m_form->rdbEan->click();
        QCOMPARE(p.orderingItemNo(), 3);
        m_form->rdbDescricao->click();
        QCOMPARE(p.orderingItemNo(), 2);
    }

    // Closing gives the shared product list back the filter and order it had.
    void fecharDevolveALista()
    {
        produto(1, "P1", "UM", 1, "N");
        produto(2, "P2", "DOIS", 1, "N", "I");
        ds::Query &p = *dtmDarvo->tblProdutos;
        // Opened before the form with no filter and order 0, the state that closing must give
        // back.
        p.open();
        QVERIFY(!p.filtered());
        // The form is created directly, not through abrir, which would close the query and lose
        // the state under test.
        m_form = TmstMaster::Criar<TimpEtiquetasProdutos>();
        m_form->show();
        m_form->rdbCodigo->click();
        // Nothing is marked, so this filter leaves no rows, and closing must undo it along with
        // the code order.
        m_form->ToolbarButton971Click();
        QCOMPARE(p.recordCount(), 0);
        m_form->close();
        QCOMPARE(p.orderingItemNo(), 0);
        QVERIFY(!p.filtered());
        QCOMPARE(p.recordCount(), 2);
    }

    void legendas()
    {
        abrir();
        m_form->Legendas1->trigger();
        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(m_dialogs->calls().first().kind, ui::Dialogs::Information);
        // Lines are separated by a bare carriage return.
        QCOMPARE(m_dialogs->calls().first().text,
                 QStringLiteral("FORMATAÇÃO DOS CÓDIGOS\r\rTX_CODIGO_01 = Código do Produto\rTX_CODIGO_02 = Código EAN\r"
                                "TX_CODIGO_05 = Código do Produto + Tabela A (ccccc-vvvv)"));
    }

    // The sheet as printed: every label's Code 39 read back by an independent reader from
    // the PDF drawn at printer resolution gives the product codes, as many as labels.
    void barrasLidasDoPdf()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (pdftoppm.isEmpty() || zbarimg.isEmpty())
            QFAIL("pdftoppm and zbarimg are needed (scripts/install-deps installs them)");
        // Two, three and one labels after one blank make seven, laid out on three sheets of three
        // with the last two places empty. "X/Y.9 $" uses the slash, dot, space and dollar sign of
        // the Code 39 set.
        produto(1, "AB-12", "PARAFUSO SEXTAVADO", 2);
        produto(2, "7891000", "CAFE MOIDO", 3);
        produto(3, "X/Y.9 $", "FITA", 1);
        abrir();
        visualizar(QStringLiteral("2"));
        QCOMPARE(m_paginas, 3);
        // Each label cut from its sheet and read alone, so that equal symbols side by side
        // count once each and their order shows.
        QStringList lidos;
        // 600 dots per inch is about 23.62 pixels per millimetre.
        const double pontosPorMm = 600 / 25.4;
        for (int pagina = 1; pagina <= 3; ++pagina) {
            // Labels sit 35 mm apart in a single row. The cut is 34.9 mm wide so that it stays
            // inside one label, and 60 mm tall from the top of the sheet: column 2 starts at 70
            // mm, pixel 1654, and is 824 by 1417 pixels.
            for (int coluna = 0; coluna < 3; ++coluna) {
                const QString nome = m_dir->filePath(QStringLiteral("etiqueta-%1-%2").arg(pagina).arg(coluna));
                QProcess render;
                // -singlefile writes the image as the given name plus ".png", with no page suffix,
                // which is the file the reader opens.
                render.start(pdftoppm, {"-r", "600", "-gray", "-png", "-singlefile", "-f", QString::number(pagina), "-l",
                                        QString::number(pagina), "-x", QString::number(qRound(coluna * 35 * pontosPorMm)),
                                        "-y", "0", "-W", QString::number(qRound(34.9 * pontosPorMm)), "-H",
                                        QString::number(qRound(60 * pontosPorMm)), m_pdf, nome});
                QVERIFY(render.waitForFinished(60000));
                QCOMPARE(render.exitCode(), 0);
                QProcess leitor;
                // -Sdisable turns every symbology off before Code 39 alone is turned back on, and
                // --raw prints only the decoded data.
                leitor.start(zbarimg, {"-q", "--raw", "-Sdisable", "-Scode39.enable", nome + ".png"});
                QVERIFY(leitor.waitForFinished(60000));
                // 4: nothing found (the blank label)
                QVERIFY2(leitor.exitCode() == 0 || leitor.exitCode() == 4, leitor.readAllStandardError().constData());
                // Trimming drops the newline after the data; a blank label gives "".
                lidos << QString::fromLatin1(leitor.readAllStandardOutput()).trimmed();
            }
        }
        // After one blank, in description order: CAFE MOIDO three times, FITA, PARAFUSO twice.
        QCOMPARE(lidos, (QStringList{"", "7891000", "7891000", "7891000", "X/Y.9 $", "AB-12", "AB-12", "", ""}));
    }
};

PLIMO_TEST_MAIN(TestEtiquetas)
#include "tst_etiquetas.moc"
