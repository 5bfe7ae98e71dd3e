// Prices: the configured rounding of a price, the sale prices from the cost and margins,
// and the margins back from the prices.
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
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

// Parses a Latin-1 literal with Money::parse and dereferences the result, so every literal passed
// in must parse.
Money m(const char *text) { return *Money::parse(QString::fromLatin1(text)); }

// Suffixes of the six price tables; each one names a PR_MARGEM_ and a VL_VENDA_ column.
const QStringList kTables = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};

} // namespace

class TestPrecos : public QObject {
    Q_OBJECT
private:
    // One database for the whole run: each test sets the mode and the product row it needs
    // in the datasets and cancels them afterwards, so nothing carries over.
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<TdtmDarvo> m_darvo;

    // Accessors for the two inventory datasets every test edits.
    ds::Query &configuracao() const { return *m_darvo->tblConfiguracao; }
    ds::Query &produtos() const { return *m_darvo->tblProdutos; }

    // Leaves the configuration row in edit with the new mode unposted; the price routines read it
    // from there, and cleanup cancels it.
    void setMode(const QString &mode)
    {
        configuracao().open();
        configuracao().edit();
        configuracao()[QStringLiteral("TP_ARREDONDAMENTO")].setAsString(mode);
    }

    // The product in edit, with its cost, one margin or price for every table and the flag.
    void editProduct(const char *custo, const QString &column, const char *value, const QString &calculo = QStringLiteral("S"))
    {
        produtos().open();
        produtos().edit();
        produtos()[QStringLiteral("TP_CALCULO")].setAsString(calculo);
        produtos()[QStringLiteral("VL_CUSTO")].setAsMoney(m(custo));
        // Every table gets the same value, so one expected result is checked against all six.
        for (const QString &t : kTables)
            produtos()[column + t].setAsMoney(m(value));
    }

    // The twelve price and margin values of the current product row.
    QList<Money> priceColumns() const
    {
        // Margin, then price, for each table in kTables order, so two lists compare equal only if
        // every column is unchanged.
        QList<Money> values;
        for (const QString &t : kTables)
            values << produtos()[QStringLiteral("PR_MARGEM_") + t].asMoney()
                   << produtos()[QStringLiteral("VL_VENDA_") + t].asMoney();
        return values;
    }

private slots:
    // Runs once: seeds one configuration row in mode '0' and product 1 with cost 4, margin 25 and
    // price 5 in table A, then builds and links the modules.
    void initTestCase()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        m_inst->exec(QStringLiteral("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, TP_ARREDONDAMENTO) VALUES (1, '0')"));
        m_inst->exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_CALCULO, VL_CUSTO, "
                                    "PR_MARGEM_A, VL_VENDA_A) VALUES (1, '001', 'Bucha', 'S', 4, 25, 5)"));
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
        m_darvo = std::make_unique<TdtmDarvo>();
        data::DataModule::linkModules();
    }
    // Cancels whatever a test left in edit, so the next test starts from the stored rows.
    void cleanup()
    {
        if (configuracao().editing())
            configuracao().cancel();
        if (produtos().editing())
            produtos().cancel();
    }
    void cleanupTestCase()
    {
        m_darvo.reset();
        m_sistema.reset();
        m_inst.reset();
        m_dialogs.reset();
    }

    void arredondarPreco_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // "0": nothing beyond cents, halves up.
        QTest::newRow("0: 12,3456") << "0" << "12,3456" << "12,35";
        QTest::newRow("0: 8,063") << "0" << "8,063" << "8,06";
        QTest::newRow("0: -12,345") << "0" << "-12,345" << "-12,35";
        // "1": up to the next five cents, also from a value on a step.
        QTest::newRow("1: 12,30") << "1" << "12,30" << "12,35";
        QTest::newRow("1: 12,34") << "1" << "12,34" << "12,35";
        QTest::newRow("1: 12,35") << "1" << "12,35" << "12,40";
        QTest::newRow("1: 12,39") << "1" << "12,39" << "12,40";
        QTest::newRow("1: 12,95") << "1" << "12,95" << "13,00";
        QTest::newRow("1: 8,063") << "1" << "8,063" << "8,10";
        QTest::newRow("1: 0") << "1" << "0" << "0,05";
        // "2": up to the next ten cents; a value on a tenth stays.
        QTest::newRow("2: 12,30") << "2" << "12,30" << "12,30";
        QTest::newRow("2: 12,31") << "2" << "12,31" << "12,40";
        QTest::newRow("2: 12,99") << "2" << "12,99" << "13,00";
        QTest::newRow("2: 8,063") << "2" << "8,063" << "8,10";
        // "3": up to the next half unit, also from a value on a step.
        QTest::newRow("3: 10,00") << "3" << "10,00" << "10,50";
        QTest::newRow("3: 10,49") << "3" << "10,49" << "10,50";
        QTest::newRow("3: 10,50") << "3" << "10,50" << "11,00";
        QTest::newRow("3: 10,99") << "3" << "10,99" << "11,00";
        QTest::newRow("3: 8,063") << "3" << "8,063" << "8,50";
        QTest::newRow("3: 13,50") << "3" << "13,50" << "14,00";
        QTest::newRow("3: -10,30, whole part toward zero") << "3" << "-10,30" << "-9,50";
        // "4": up to the next whole unit; a whole value stays.
        QTest::newRow("4: 10,00") << "4" << "10,00" << "10,00";
        QTest::newRow("4: 10,01") << "4" << "10,01" << "11,00";
        QTest::newRow("4: 8,063") << "4" << "8,063" << "9,00";
        QTest::newRow("4: 35,27") << "4" << "35,27" << "36,00";
        // Any other mode, none included: cents only.
        QTest::newRow("empty: 12,3456") << "" << "12,3456" << "12,35";
        QTest::newRow("unknown: 10,01") << "9" << "10,01" << "10,01";
        QTest::newRow("unknown: 10,005") << "X" << "10,005" << "10,01";
    }
    void arredondarPreco()
    {
        QFETCH(QString, mode);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        setMode(mode);
        // The data rows are written with comma decimals, which Money::parse reads.
        QCOMPARE(m_darvo->ArredondarPreco(*Money::parse(value)), *Money::parse(expected));
    }

    void calcularPrecosVenda_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("margem");
        QTest::addColumn<QString>("venda");
        // The price is cost × (1 + margin / 100), then rounded by the mode: 10 × 1,35 = 13,50, and
        // mode 3 makes it 14,00; 7,33 × 1,10 = 8,063, which each mode rounds as in
        // arredondarPreco.
        QTest::newRow("0: 10 + 35%") << "0" << "10" << "35" << "13,50";
        QTest::newRow("3: 10 + 35%") << "3" << "10" << "35" << "14,00";
        QTest::newRow("0: 7,33 + 10%") << "0" << "7,33" << "10" << "8,06";
        QTest::newRow("1: 7,33 + 10%") << "1" << "7,33" << "10" << "8,10";
        QTest::newRow("2: 7,33 + 10%") << "2" << "7,33" << "10" << "8,10";
        QTest::newRow("3: 7,33 + 10%") << "3" << "7,33" << "10" << "8,50";
        QTest::newRow("4: 7,33 + 10%") << "4" << "7,33" << "10" << "9,00";
        QTest::newRow("empty: 7,33 + 10%") << "" << "7,33" << "10" << "8,06";
        // With no cost, the price 0 still rounds up to 0,50 in mode 3; a cost of 10 with -10,3%
        // gives 8,97.
        QTest::newRow("3: no cost still rounds up") << "3" << "0" << "35" << "0,50";
        QTest::newRow("0: a negative margin") << "0" << "10" << "-10,3" << "8,97";
    }
    void calcularPrecosVenda()
    {
        QFETCH(QString, mode);
        QFETCH(QString, custo);
        QFETCH(QString, margem);
        QFETCH(QString, venda);
        setMode(mode);
        editProduct(custo.toLatin1().constData(), QStringLiteral("PR_MARGEM_"), margem.toLatin1().constData());
        m_darvo->CalcularPrecosVenda();
        for (const QString &t : kTables)
            QCOMPARE(produtos()[QStringLiteral("VL_VENDA_") + t].asMoney(), *Money::parse(venda));
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);  // not posted
    }

    void calcularMargens_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("venda");
        QTest::addColumn<QString>("margem");
        // The margin is (price / cost − 1) × 100, rounded by the mode: 13,527 / 10 gives 35,27,
        // which mode 4 makes 36,00; 8,97 gives -10,30, which mode 3 makes -9,50.
        QTest::newRow("0: 10 to 13,50") << "0" << "10" << "13,50" << "35,00";
        QTest::newRow("0: 10 to 13,527") << "0" << "10" << "13,527" << "35,27";
        QTest::newRow("4: 10 to 13,527") << "4" << "10" << "13,527" << "36,00";
        QTest::newRow("3: below cost") << "3" << "10" << "8,97" << "-9,50";
        QTest::newRow("0: below cost") << "0" << "10" << "8,97" << "-10,30";
        // 8,06 / 7,33 is about 9,96%, which mode 1 lifts to 10,00; 4 / 3 gives 33,33, and no price
        // gives -100,00.
        QTest::newRow("1: 7,33 to 8,06") << "1" << "7,33" << "8,06" << "10,00";
        QTest::newRow("empty: 3 to 4") << "" << "3" << "4" << "33,33";
        QTest::newRow("0: no price") << "0" << "10" << "0" << "-100,00";
    }
    void calcularMargens()
    {
        QFETCH(QString, mode);
        QFETCH(QString, custo);
        QFETCH(QString, venda);
        QFETCH(QString, margem);
        setMode(mode);
        editProduct(custo.toLatin1().constData(), QStringLiteral("VL_VENDA_"), venda.toLatin1().constData());
        m_darvo->CalcularMargens();
        for (const QString &t : kTables)
            QCOMPARE(produtos()[QStringLiteral("PR_MARGEM_") + t].asMoney(), *Money::parse(margem));
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);
    }

    // Neither routine touches a product that is not calculated, or one that is not being edited.
    void nothingChangesUnlessCalculatedAndEditing_data()
    {
        QTest::addColumn<QString>("calculo");
        QTest::addColumn<bool>("browse");
        QTest::newRow("not calculated") << "N" << false;
        QTest::newRow("no flag") << "" << false;
        QTest::newRow("browsing") << "S" << true;
    }
    void nothingChangesUnlessCalculatedAndEditing()
    {
        QFETCH(QString, calculo);
        QFETCH(bool, browse);
        // Mode 3 is set so that any calculation that did run would visibly change the values.
        setMode(QStringLiteral("3"));
        produtos().open();
        if (browse) {
            // cleanup has cancelled earlier edits, so the product is already browsing and no edit
            // is started.
            QCOMPARE(produtos().state(), ds::DataSetState::Browse);
        } else {
            produtos().edit();
            produtos()[QStringLiteral("TP_CALCULO")].setAsString(calculo);
        }
        const QList<Money> before = priceColumns();
        m_darvo->CalcularPrecosVenda();
        m_darvo->CalcularMargens();
        QCOMPARE(priceColumns(), before);
    }

    // Without a cost there is no margin: none changes, the row stays in edit and the
    // caller hears why. A margin too large for its column is refused the same way.
    void marginsThatCannotBeComputedChangeNothing_data()
    {
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("venda");
        // A cost of 0 leaves nothing to divide by; 100000 over 0,01 gives a margin far beyond the
        // column's range.
        QTest::newRow("no cost") << "0" << "13,50";
        QTest::newRow("margin beyond its column") << "0,01" << "100000";
    }
    void marginsThatCannotBeComputedChangeNothing()
    {
        QFETCH(QString, custo);
        QFETCH(QString, venda);
        setMode(QStringLiteral("0"));
        produtos().open();
        produtos().edit();
        produtos()[QStringLiteral("TP_CALCULO")].setAsString(QStringLiteral("S"));
        produtos()[QStringLiteral("VL_CUSTO")].setAsMoney(*Money::parse(custo));
        for (const QString &t : kTables)
            produtos()[QStringLiteral("VL_VENDA_") + t].setAsMoney(*Money::parse(venda));
        // A known margin in table A shows that none is overwritten when the calculation is
        // refused.
        produtos()[QStringLiteral("PR_MARGEM_A")].setAsMoney(m("25"));
        const QList<Money> before = priceColumns();
        // The refusal is a ds::Error, thrown before any column changes.
        QVERIFY_THROWS_EXCEPTION(ds::Error, m_darvo->CalcularMargens());
        QCOMPARE(priceColumns(), before);
        QCOMPARE(produtos().state(), ds::DataSetState::Edit);
    }
};

int main(int argc, char *argv[])
{
    // A QApplication is made before the tests run; execTest runs the slots with the command-line
    // arguments.
    QApplication app(argc, argv);
    TestPrecos test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_precos.moc"
