// The inventory data module's registers, products and movement documents: declarations
// that agree with the database, datasets that open empty and with rows, the product list's
// ordering items, and the lines' product code and description whatever the product list holds.
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "support/Declarations.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QtTest>
#include <memory>

using testsupport::Installation;
using testsupport::ScriptedDialogs;

namespace {

// In the order they are opened: a master before its details.
const QStringList kDatasets = {
    QStringLiteral("tblConfiguracao"), QStringLiteral("tblEstoques"), QStringLiteral("tblFabricantes"),
    QStringLiteral("tblClasses"), QStringLiteral("tblGrupos"), QStringLiteral("tblClassesGrupos"),
    QStringLiteral("tblHistorico"), QStringLiteral("tblTipos"), QStringLiteral("tblTamanhos"),
    QStringLiteral("tblUnidades"), QStringLiteral("tblListagemProdutos"), QStringLiteral("tblProdutos"),
    QStringLiteral("tblProdutosEstoques"), QStringLiteral("tblProdutosLotes"), QStringLiteral("tblProdutosSeries"),
    QStringLiteral("tblProdutosFotos"), QStringLiteral("tblProdutosFornecedores"),
    QStringLiteral("tblProdutosComponentes"), QStringLiteral("tblProdutosPrecos"),
    QStringLiteral("tblProdutosFormatos"), QStringLiteral("tblProdutosAplicacoes"), QStringLiteral("tblProdutosEan"),
    QStringLiteral("tblEntradas"), QStringLiteral("tblEntradasProdutos"), QStringLiteral("tblSaidas"),
    QStringLiteral("tblSaidasProdutos"), QStringLiteral("tblTransferencias"),
    QStringLiteral("tblTransferenciasProdutos"), QStringLiteral("tblInventario"),
    QStringLiteral("tblInventarioProdutos")};

// Walks the module's declarations in order and returns the address of the first one whose name
// matches exactly, or nullptr when none does; datasetsAndSources checks the result with QVERIFY2
// before reading through it.
const data::Declaration *declarationOf(const data::DataModule &module, const QString &name)
{
    for (const data::Declaration &d : module.declarations())
        if (d.name == name)
            return &d;
    return nullptr;
}

// Collects one field's integer value for each row, from first to eof, in whatever order the
// dataset currently presents; with products ordered by code ('001', '002', '003') it gives {2, 3,
// 1}. It leaves the cursor at eof, so a caller that reads the current row afterwards must move it
// first.
QList<int> ids(ds::Dataset &d, const QString &field)
{
    QList<int> out;
    for (d.first(); !d.eof(); d.next())
        out << d[field].asInteger();
    return out;
}

} // namespace

// Each test slot gets a fresh installation and fresh modules from init(), and cleanup() destroys
// them. No rows or cursor positions carry over from one slot to the next.
class TestDarvo : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it
    // The database that fewRows() fills and that the scalar() checks read back from. Its
    // environment is what the system module is built on.
    std::unique_ptr<Installation> m_inst;
    std::unique_ptr<TdtmSistema> m_sistema;
    std::unique_ptr<TdtmDarvo> m_darvo;

    // The literals are read as UTF-8 so that accented values such as 'Depósito' reach the database
    // as the lookups later compare them.
    void exec(const char *sql) { m_inst->exec(QString::fromUtf8(sql)); }

    // A few rows in every table: two locations, three products (the second inactive), the
    // first product's own rows, and one document of each kind with lines.
    void fewRows()
    {
        // Exactly one configuration row, which is the count that everyDatasetOpensWithAFewRows
        // expects for tblConfiguracao.
        exec("INSERT INTO DWQ_CONFIGURACAO (ID_CONFIGURACAO, TP_ARREDONDAMENTO) VALUES (1, '0')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'Loja', 'A')");
        exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'Depósito', 'A')");
        exec("INSERT INTO DWQ_FABRICANTES (ID_FABRICANTE, TX_NOME, PR_REPRESENTANTE) VALUES (1, 'Acme', 2.5)");
        exec("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (1, 'Ferragens')");
        exec("INSERT INTO DWQ_CLASSES (ID_CLASSE, TX_DESCRICAO) VALUES (2, 'Tintas')");
        exec("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (1, 1, 'Parafusos')");
        exec("INSERT INTO DWQ_GRUPOS (ID_GRUPO, ID_CLASSE, TX_DESCRICAO) VALUES (2, 2, 'Esmaltes')");
        exec("INSERT INTO DWQ_HISTORICO (ID_HISTORICO, TX_DESCRICAO) VALUES (1, 'Ajuste')");
        // The type 1, "Revenda", is seeded when the module is made.
        exec("INSERT INTO DWQ_TAMANHOS (ID_TAMANHO, TX_DESCRICAO, CD_TAMANHO_01) VALUES (1, 'Roupas', 'P')");
        // No product types are inserted here, so every row that tblTipos holds comes from the
        // module's own seeding.
        exec("INSERT INTO DWQ_UNIDADES (ID_UNIDADE, TX_UNIDADE, NR_DECIMAIS) VALUES (1, 'UN', 0)");
        // Code, description, EAN and maker's code each order the three differently.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, CD_EAN, CD_PRODUTO_FABRICANTE, "
             "TP_SITUACAO, ID_FABRICANTE, ID_CLASSE, ID_GRUPO, ID_TIPO, VL_CUSTO, PR_MARGEM_A) "
             "VALUES (1, '003', 'Bucha', '789001', 'X-1', 'A', 1, 1, 1, 1, 2.5, 35)");
        // Product 2 is the only inactive one ('I'). The filter on TP_SITUACAO = 'A' in
        // lineProductsNeverBlank hides it for that reason.
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, CD_EAN, CD_PRODUTO_FABRICANTE, "
             "TP_SITUACAO) VALUES (2, '001', 'Parafuso', '789002', 'Z-9', 'I')");
        exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, CD_EAN, CD_PRODUTO_FABRICANTE, "
             "TP_SITUACAO) VALUES (3, '002', 'Arruela', '789003', 'Y-5', 'A')");
        // All of the per-product detail rows belong to product 1, and the tests locate that
        // product before counting them.
        exec("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE, TX_ENDERECAMENTO) "
             "VALUES (1, 1, 1, 'A-01')");
        // Two lots, each with one serial number below. Moving tblProdutosLotes from lot 1 to lot 2
        // switches the serial shown from 'S-1' to 'S-2'.
        exec("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE) VALUES (1, 1, '000001')");
        exec("INSERT INTO DWQ_PRODUTOS_LOTES (ID_LOTE, ID_PRODUTO, CD_LOTE) VALUES (2, 1, '000002')");
        exec("INSERT INTO DWQ_PRODUTOS_SERIES (ID_SERIE, ID_PRODUTO, ID_LOTE, CD_SERIE) VALUES (1, 1, 1, 'S-1')");
        exec("INSERT INTO DWQ_PRODUTOS_SERIES (ID_SERIE, ID_PRODUTO, ID_LOTE, CD_SERIE) VALUES (2, 1, 2, 'S-2')");
        exec("INSERT INTO DWQ_PRODUTOS_FOTOS (ID_FOTO, ID_PRODUTO, TX_IMAGEM) VALUES (1, 1, 'bucha.jpg')");
        exec("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR, CD_PRODUTO_FORNECEDOR) "
             "VALUES (1, 5, 'F-77')");
        // Product 3 is a component of product 1, so the component lookups read code '002' and
        // description 'Arruela'.
        exec("INSERT INTO DWQ_PRODUTOS_COMPONENTES (ID_ITEM, ID_PRODUTO, ID_COMPONENTE, NR_ITEM, NR_QUANTIDADE) "
             "VALUES (1, 1, 3, 1, 4)");
        exec("INSERT INTO DWQ_PRODUTOS_PRECOS (ID_PRECO, ID_PRODUTO, NR_MINIMO, NR_MAXIMO) VALUES (1, 1, 10, 99)");
        exec("INSERT INTO DWQ_PRODUTOS_FORMATOS (ID_FORMATO, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 6)");
        exec("INSERT INTO DWQ_PRODUTOS_APLICACOES (ID_APLICACAO, ID_PRODUTO, TX_DESCRICAO) VALUES (1, 1, 'Parede')");
        exec("INSERT INTO DWQ_PRODUTOS_EAN (ID_ITEM, ID_PRODUTO, CD_EAN) VALUES (1, 1, '789999')");

        // NR_ITENS is stored as 3 even though only two lines follow. The test reads back the
        // stored number, not a count of the lines.
        exec("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, CD_ENTRADA, ID_ESTOQUE, ID_HISTORICO, NR_ITENS) "
             "VALUES (1, '00001', 1, 1, 3)");
        // In each of the four lines tables, the line for product 2 has ID_ITEM 1.
        // linesWriteTheirOwnTable relies on this when it queries WHERE ID_ITEM = 1.
        exec("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 2, 2)");
        exec("INSERT INTO DWQ_ENTRADAS_PRODUTOS (ID_ITEM, ID_ENTRADA, ID_PRODUTO, NR_QUANTIDADE) VALUES (2, 1, 1, 1)");
        // The exit draws from location 2, so its TX_ESTOQUE lookup reads 'Depósito' rather than
        // 'Loja'.
        exec("INSERT INTO DWQ_SAIDAS (ID_SAIDA, CD_SAIDA, ID_ESTOQUE) VALUES (1, '00001', 2)");
        exec("INSERT INTO DWQ_SAIDAS_PRODUTOS (ID_ITEM, ID_SAIDA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 2, 1)");
        // Transfer from location 1 to location 2. This gives two lookups on the same register that
        // read different names.
        exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, CD_TRANSFERENCIA, ID_ESTOQUE_SAIDA, "
             "ID_ESTOQUE_ENTRADA, ID_HISTORICO) VALUES (1, '00001', 1, 2, 1)");
        exec("INSERT INTO DWQ_TRANSFERENCIAS_PRODUTOS (ID_ITEM, ID_TRANSFERENCIA, ID_PRODUTO, NR_QUANTIDADE) "
             "VALUES (1, 1, 2, 1)");
        exec("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, ID_ESTOQUE) VALUES (1, '00001', 1)");
        exec("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) "
             "VALUES (1, 1, 2, 7)");
    }

    // Fetches a dataset by its object name and dereferences it at once. The name must be one that
    // the module's dataset() resolves.
    ds::Query &q(const QString &name) const { return *m_darvo->dataset(name); }

    // Opens the datasets in kDatasets order, so each master is already active when its details
    // open and read their parameters from it.
    void openAll()
    {
        // The order matters here: a detail opened before its master would ask with the master's
        // parameters unset.
        for (const QString &name : kDatasets)
            q(name).open();
    }

private slots:
    // The system module is built on the installation's environment before the inventory module
    // exists. linkModules() runs after both are made, so that cross-module lookups can be
    // resolved.
    void init()
    {
        // The scripted dialogs come first, so any box shown while the modules are being built is
        // already caught.
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
        m_darvo = std::make_unique<TdtmDarvo>();
        data::DataModule::linkModules();
    }
    // Tears down in the reverse order of init(). The modules go before the installation they use,
    // and the dialog script is released last.
    void cleanup()
    {
        m_darvo.reset();
        m_sistema.reset();
        m_inst.reset();
        m_dialogs.reset();
    }

    // declarationProblems gives one entry for each mismatch between the declarations and the
    // database, so an empty list means they agree.
    void declarationsAgreeWithTheDatabase()
    {
        QCOMPARE(testsupport::declarationProblems(*m_darvo), QStringList());
        // The global dtmDarvo must point to the instance made in init(), not to some earlier one.
        QCOMPARE(dtmDarvo, m_darvo.get());
    }

    // Every dataset with its data source under the names forms use, and its declared
    // columns, lookups and calculated fields, counted.
    void datasetsAndSources()
    {
        // One expected row for each dataset. source is nullptr for the product listing, which has
        // no data source of its own.
        const struct {
            const char *name;
            ds::Query *member;
            ds::DataSource *source;
            int columns, lookups, calculated;
        } rows[] = {
            {"tblConfiguracao", m_darvo->tblConfiguracao, m_darvo->dtsConfiguracao, 70, 0, 0},
            {"tblEstoques", m_darvo->tblEstoques, m_darvo->dtsEstoques, 7, 1, 0},
            {"tblFabricantes", m_darvo->tblFabricantes, m_darvo->dtsFabricantes, 7, 0, 0},
            {"tblClasses", m_darvo->tblClasses, m_darvo->dtsClasses, 6, 0, 0},
            {"tblGrupos", m_darvo->tblGrupos, m_darvo->dtsGrupos, 7, 0, 0},
            {"tblClassesGrupos", m_darvo->tblClassesGrupos, m_darvo->dtsClassesGrupos, 7, 0, 0},
            {"tblHistorico", m_darvo->tblHistorico, m_darvo->dtsHistorico, 5, 0, 0},
            {"tblTipos", m_darvo->tblTipos, m_darvo->dtsTipos, 11, 0, 0},
            {"tblTamanhos", m_darvo->tblTamanhos, m_darvo->dtsTamanhos, 14, 0, 0},
            {"tblUnidades", m_darvo->tblUnidades, m_darvo->dtsUnidades, 6, 0, 0},
            {"tblProdutos", m_darvo->tblProdutos, m_darvo->dtsProdutos, 134, 1, 0},
            {"tblProdutosEstoques", m_darvo->tblProdutosEstoques, m_darvo->dtsProdutosEstoques, 10, 1, 3},
            {"tblProdutosLotes", m_darvo->tblProdutosLotes, m_darvo->dtsProdutosLotes, 12, 0, 0},
            {"tblProdutosSeries", m_darvo->tblProdutosSeries, m_darvo->dtsProdutosSeries, 8, 0, 0},
            {"tblProdutosFotos", m_darvo->tblProdutosFotos, m_darvo->dtsProdutosFotos, 9, 0, 0},
            {"tblProdutosFornecedores", m_darvo->tblProdutosFornecedores, m_darvo->dtsProdutosFornecedores, 7, 2, 0},
            {"tblProdutosComponentes", m_darvo->tblProdutosComponentes, m_darvo->dtsProdutosComponentes, 8, 2, 0},
            {"tblProdutosPrecos", m_darvo->tblProdutosPrecos, m_darvo->dtsProdutosPrecos, 18, 0, 0},
            {"tblProdutosFormatos", m_darvo->tblProdutosFormatos, m_darvo->dtsProdutosFormatos, 7, 0, 1},
            {"tblProdutosAplicacoes", m_darvo->tblProdutosAplicacoes, m_darvo->dtsProdutosAplicacoes, 6, 0, 0},
            {"tblProdutosEan", m_darvo->tblProdutosEan, m_darvo->dtsProdutosEan, 5, 0, 0},
            {"tblListagemProdutos", m_darvo->tblListagemProdutos, nullptr, 9, 0, 0},
            {"tblEntradas", m_darvo->tblEntradas, m_darvo->dtsEntradas, 14, 4, 0},
            {"tblEntradasProdutos", m_darvo->tblEntradasProdutos, m_darvo->dtsEntradasProdutos, 15, 2, 0},
            {"tblSaidas", m_darvo->tblSaidas, m_darvo->dtsSaidas, 15, 4, 0},
            {"tblSaidasProdutos", m_darvo->tblSaidasProdutos, m_darvo->dtsSaidasProdutos, 15, 2, 0},
            {"tblTransferencias", m_darvo->tblTransferencias, m_darvo->dtsTransferencias, 16, 3, 0},
            {"tblTransferenciasProdutos", m_darvo->tblTransferenciasProdutos, m_darvo->dtsTransferenciasProdutos, 12, 2, 0},
            {"tblInventario", m_darvo->tblInventario, m_darvo->dtsInventario, 18, 1, 0},
            {"tblInventarioProdutos", m_darvo->tblInventarioProdutos, m_darvo->dtsInventarioProdutos, 17, 2, 0},
        };
        // A dataset added to kDatasets without a row here fails this count.
        QCOMPARE(int(std::size(rows)), kDatasets.size());
        for (const auto &r : rows) {
            const QString name = QString::fromLatin1(r.name);
            const data::Declaration *d = declarationOf(*m_darvo, name);
            QVERIFY2(d, r.name);
            // The named member and the module's lookup by name must be the same non-null query.
            QVERIFY2(r.member && r.member == m_darvo->dataset(name), r.name);
            QCOMPARE(r.member->objectName(), name);
            QVERIFY2(kDatasets.contains(name), r.name);
            if (r.source) {
                QCOMPARE(r.source->dataSet(), static_cast<ds::Dataset *>(r.member));
                // mid(3) drops the "tbl" prefix, so "tblEstoques" expects a data source named
                // "dtsEstoques".
                QCOMPARE(r.source->objectName(), QStringLiteral("dts") + name.mid(3));
            } else {
                // For the listing, the source that such a name would resolve to must not exist.
                QVERIFY2(!m_darvo->dataSource(QStringLiteral("dts") + name.mid(3)), r.name);
            }
            // The message carries the actual column count, so a changed declaration shows the
            // number to put in the table.
            QVERIFY2(d->columns.size() == r.columns, qPrintable(name + QStringLiteral(" columns: %1").arg(d->columns.size())));
            QVERIFY2(d->lookups.size() == r.lookups, r.name);
            QVERIFY2(d->calculated.size() == r.calculated, r.name);
            // Every dataset has a required key of its own.
            bool requiredId = false;
            // At least one column must be both required and named with the "ID_" prefix.
            for (const data::Column &c : d->columns)
                requiredId = requiredId || (c.required && c.name.startsWith(QLatin1String("ID_")));
            QVERIFY2(requiredId, r.name);
        }
        // The finance module's lookups wait for it; nothing of this module's own does.
        for (const QString &link : data::DataModule::pendingLinks())
            if (link.startsWith(QLatin1String("dtmDarvo.")) && kDatasets.contains(link.section(QLatin1Char('.'), 1, 1).section(QLatin1Char(' '), 0, 0)))
                QVERIFY2(link.contains(QLatin1String("-> dtmBresmoltra.")), qPrintable(link));
    }

    void everyDatasetOpensOnAnEmptyDatabase()
    {
        // No rows have been inserted, so every dataset opens against empty tables, except for the
        // types that the module seeds.
        openAll();
        for (const QString &name : kDatasets) {
            QVERIFY2(q(name).active(), qPrintable(name));
            // The module seeds the product types when it is made.
            QVERIFY2(q(name).isEmpty() == (name != QLatin1String("tblTipos")), qPrintable(name));
        }
        // The details of an empty master ask with null parameters.
        QVERIFY(!q(QStringLiteral("tblEntradasProdutos")).param(QStringLiteral("ID_ENTRADA")).isValid());
        // Likewise, the serial numbers of an empty lot list get a null lot parameter.
        QVERIFY(!q(QStringLiteral("tblProdutosSeries")).param(QStringLiteral("ID_LOTE")).isValid());
    }

    void everyDatasetOpensWithAFewRows()
    {
        // Rows go in before anything opens, so the first open of each dataset already sees them.
        fewRows();
        openAll();
        ds::Query &produtos = *m_darvo->tblProdutos;
        // Product 1 becomes current, so its detail datasets show the rows that fewRows() gave it.
        // Without this, the detail counts below would not match.
        QVERIFY(produtos.locate(QStringLiteral("ID_PRODUTO"), 1));
        // The details are counted under their current master. tblClassesGrupos has 1 row for class
        // 1 out of the 2 groups, tblProdutosSeries has 1 row for lot 1 out of 2 serials, and the 5
        // types all come from seeding.
        const QHash<QString, int> counts = {
            {QStringLiteral("tblConfiguracao"), 1}, {QStringLiteral("tblEstoques"), 2},
            {QStringLiteral("tblFabricantes"), 1}, {QStringLiteral("tblClasses"), 2},
            {QStringLiteral("tblGrupos"), 2}, {QStringLiteral("tblClassesGrupos"), 1},
            {QStringLiteral("tblHistorico"), 1}, {QStringLiteral("tblTipos"), 5},
            {QStringLiteral("tblTamanhos"), 1}, {QStringLiteral("tblUnidades"), 1},
            {QStringLiteral("tblListagemProdutos"), 3}, {QStringLiteral("tblProdutos"), 3},
            {QStringLiteral("tblProdutosEstoques"), 1}, {QStringLiteral("tblProdutosLotes"), 2},
            {QStringLiteral("tblProdutosSeries"), 1}, {QStringLiteral("tblProdutosFotos"), 1},
            {QStringLiteral("tblProdutosFornecedores"), 1}, {QStringLiteral("tblProdutosComponentes"), 1},
            {QStringLiteral("tblProdutosPrecos"), 1}, {QStringLiteral("tblProdutosFormatos"), 1},
            {QStringLiteral("tblProdutosAplicacoes"), 1}, {QStringLiteral("tblProdutosEan"), 1},
            {QStringLiteral("tblEntradas"), 1}, {QStringLiteral("tblEntradasProdutos"), 2},
            {QStringLiteral("tblSaidas"), 1}, {QStringLiteral("tblSaidasProdutos"), 1},
            {QStringLiteral("tblTransferencias"), 1}, {QStringLiteral("tblTransferenciasProdutos"), 1},
            {QStringLiteral("tblInventario"), 1}, {QStringLiteral("tblInventarioProdutos"), 1}};
        // counts.value() returns 0 for any name missing from the hash, so a forgotten entry
        // expects an empty dataset.
        for (const QString &name : kDatasets)
            QVERIFY2(q(name).recordCount() == counts.value(name), qPrintable(name));

        // Details follow their masters: the groups their class, the serial numbers their lot.
        QCOMPARE(q(QStringLiteral("tblClassesGrupos"))[QStringLiteral("TX_DESCRICAO")].asString(), QStringLiteral("Parafusos"));
        // Moving to class 2 ('Tintas') must refresh the detail to its group, 'Esmaltes'.
        m_darvo->tblClasses->next();
        QCOMPARE(q(QStringLiteral("tblClassesGrupos"))[QStringLiteral("TX_DESCRICAO")].asString(), QStringLiteral("Esmaltes"));
        QCOMPARE((*m_darvo->tblProdutosSeries)[QStringLiteral("CD_SERIE")].asString(), QStringLiteral("S-1"));
        // Moving to lot 2 switches the serial detail to 'S-2'.
        m_darvo->tblProdutosLotes->next();
        QCOMPARE((*m_darvo->tblProdutosSeries)[QStringLiteral("CD_SERIE")].asString(), QStringLiteral("S-2"));

        // Lookups into this module's registers.
        QCOMPARE(produtos[QStringLiteral("TX_FABRICANTE")].asString(), QStringLiteral("Acme"));
        // This is product 1's only stock row, which is at location 1, 'Loja'.
        ds::Query &locais = *m_darvo->tblProdutosEstoques;
        QCOMPARE(locais[QStringLiteral("TX_ESTOQUE")].asString(), QStringLiteral("Loja"));
        // The three calculated stock fields read null here.
        for (const char *calc : {"NR_ESTOQUE_ATUAL", "NR_ESTOQUE_RESERVADO", "NR_ESTOQUE_COMPRADO"})
            QVERIFY2(locais[QString::fromLatin1(calc)].isNull(), calc);
        // The component lookups go through ID_COMPONENTE = 3 to the product register.
        QCOMPARE((*m_darvo->tblProdutosComponentes)[QStringLiteral("CD_PRODUTO")].asString(), QStringLiteral("002"));
        QCOMPARE((*m_darvo->tblProdutosComponentes)[QStringLiteral("TX_PRODUTO")].asString(), QStringLiteral("Arruela"));
        QCOMPARE((*m_darvo->tblEntradas)[QStringLiteral("TX_ESTOQUE")].asString(), QStringLiteral("Loja"));
        QCOMPARE((*m_darvo->tblEntradas)[QStringLiteral("TX_HISTORICO")].asString(), QStringLiteral("Ajuste"));
        // The displayed text of the stored item count, 3.
        QCOMPARE((*m_darvo->tblEntradas)[QStringLiteral("NR_ITENS")].displayText(), QStringLiteral("3"));
        QCOMPARE((*m_darvo->tblSaidas)[QStringLiteral("TX_ESTOQUE")].asString(), QStringLiteral("Depósito"));
        QCOMPARE((*m_darvo->tblTransferencias)[QStringLiteral("TX_ESTOQUE_SAIDA")].asString(), QStringLiteral("Loja"));
        QCOMPARE((*m_darvo->tblTransferencias)[QStringLiteral("TX_ESTOQUE_ENTRADA")].asString(), QStringLiteral("Depósito"));
        QCOMPARE((*m_darvo->tblInventario)[QStringLiteral("TX_ESTOQUE")].asString(), QStringLiteral("Loja"));
        // The first entry line is item 1, which is product 2, 'Parafuso'.
        QCOMPARE((*m_darvo->tblEntradasProdutos)[QStringLiteral("TX_PRODUTO")].asString(), QStringLiteral("Parafuso"));
        // On the count lines, the product's description is named TX_DESCRICAO rather than
        // TX_PRODUTO.
        QCOMPARE((*m_darvo->tblInventarioProdutos)[QStringLiteral("TX_DESCRICAO")].asString(), QStringLiteral("Parafuso"));

        // A lookup with no match, or into a closed list, reads empty.
        m_darvo->tblFabricantes->close();
        // Closing the makers' register turns the product's maker lookup null. It does not keep
        // showing 'Acme'.
        QVERIFY(produtos[QStringLiteral("TX_FABRICANTE")].isNull());
    }

    // Each row gives the ordering item and the ID_PRODUTO order it must produce over the three
    // products. For example, maker's codes X-1, Z-9 and Y-5 sort to IDs {1, 3, 2}.
    void orderingItemsSwitch_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<int>("item");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("products as the text orders them") << "tblProdutos" << 0 << QList<int>{3, 1, 2};
        QTest::newRow("products by code") << "tblProdutos" << 1 << QList<int>{2, 3, 1};
        QTest::newRow("products by description") << "tblProdutos" << 2 << QList<int>{3, 1, 2};
        QTest::newRow("products by EAN") << "tblProdutos" << 3 << QList<int>{1, 2, 3};
        QTest::newRow("products by maker's code") << "tblProdutos" << 4 << QList<int>{1, 3, 2};
        QTest::newRow("product listing by code") << "tblListagemProdutos" << 1 << QList<int>{2, 3, 1};
        QTest::newRow("product listing by description") << "tblListagemProdutos" << 2 << QList<int>{3, 1, 2};
    }
    // Switching the ordering item must reorder the rows without moving off the current one. It
    // must also survive a replacement of the SQL text.
    void orderingItemsSwitch()
    {
        QFETCH(QString, dataset);
        QFETCH(int, item);
        QFETCH(QList<int>, order);
        fewRows();
        ds::Query &d = q(dataset);
        d.open();
        // Product 1 is made current first, so the check after the switch shows the cursor stayed
        // on it and not on the new first row.
        QVERIFY(d.locate(QStringLiteral("ID_PRODUTO"), 1));
        d.setOrderingItemNo(item);
        QCOMPARE(d[QStringLiteral("ID_PRODUTO")].asInteger(), 1);  // the current row stays
        // ids() moves the cursor to eof, so this comparison has to come after the current-row
        // check above.
        QCOMPARE(ids(d, QStringLiteral("ID_PRODUTO")), order);
        // The item stays in force when the list's text is replaced (as the forms narrow it).
        if (item > 0) {
            // This text alone would give {3, 2, 1}. Getting the item's order instead shows that
            // the item overrides the text's ORDER BY. Item 0 is skipped because it has no order of
            // its own.
            d.setSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS ORDER BY ID_PRODUTO DESC"));
            d.open();
            QCOMPARE(ids(d, QStringLiteral("ID_PRODUTO")), order);
        }
    }

    // The lines show their product's code and description from the product list, and from
    // their own query when the list is narrowed to other products or closed.
    void lineProductsNeverBlank_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("header");
        QTest::newRow("entry") << "tblEntradasProdutos" << "tblEntradas";
        QTest::newRow("exit") << "tblSaidasProdutos" << "tblSaidas";
        QTest::newRow("transfer") << "tblTransferenciasProdutos" << "tblTransferencias";
        QTest::newRow("count") << "tblInventarioProdutos" << "tblInventario";
    }
    // Runs once for each kind of movement line, against its header.
    void lineProductsNeverBlank()
    {
        QFETCH(QString, lines);
        QFETCH(QString, header);
        // The product list and the header are open before the lines, so the lines' lookups can
        // read from the list.
        fewRows();
        ds::Query &produtos = *m_darvo->tblProdutos;
        produtos.open();
        q(header).open();
        ds::Query &l = q(lines);
        l.open();
        QVERIFY(l.locate(QStringLiteral("ID_PRODUTO"), 2));  // the inactive product
        ds::Field &codigo = l[QStringLiteral("CD_PRODUTO")];
        ds::Field &descricao = l[QStringLiteral("TX_PRODUTO")];
        // Both fields are lookups, not plain columns, which is what lets them follow the line's
        // product below.
        QCOMPARE(codigo.kind(), ds::FieldKind::Lookup);
        QCOMPARE(descricao.kind(), ds::FieldKind::Lookup);
        QCOMPARE(codigo.asString(), QStringLiteral("001"));
        QCOMPARE(descricao.asString(), QStringLiteral("Parafuso"));

        // While the list holds the product, the lookup is what shows, following the line.
        l.edit();
        // Changing the line's product to 3 while editing must move both lookups to '002' and
        // 'Arruela' at once.
        l[QStringLiteral("ID_PRODUTO")].setAsInteger(3);
        QCOMPARE(codigo.asString(), QStringLiteral("002"));
        QCOMPARE(descricao.asString(), QStringLiteral("Arruela"));
        // Cancelling restores product 2, and the checks that follow rely on it.
        l.cancel();

        // The filter hides inactive product 2 from the list, yet the line must still show its code
        // and description.
        produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
        produtos.setFiltered(true);
        QCOMPARE(codigo.asString(), QStringLiteral("001"));
        QCOMPARE(descricao.asString(), QStringLiteral("Parafuso"));
        produtos.setFiltered(false);

        // The list is narrowed to product 3 alone, as the forms narrow it. The line for product 2
        // must still read '001' and 'Parafuso'.
        produtos.setSql(QStringLiteral("SELECT * FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 3"));
        produtos.open();
        QCOMPARE(codigo.asString(), QStringLiteral("001"));
        QCOMPARE(descricao.asString(), QStringLiteral("Parafuso"));
        // Even with the list closed, the values still show.
        produtos.close();
        QCOMPARE(codigo.asString(), QStringLiteral("001"));
        QCOMPARE(descricao.asString(), QStringLiteral("Parafuso"));
    }

    // A line's edits go to its own table only; a new line takes its header's ID; a line
    // whose product is missing still shows.
    void linesWriteTheirOwnTable_data()
    {
        // The quantity column name differs for the count lines (NR_CONTAGEM), so each row of data
        // names its own.
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("headerKey");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("entry") << "tblEntradasProdutos" << "tblEntradas" << "DWQ_ENTRADAS_PRODUTOS" << "ID_ENTRADA"
                               << "NR_QUANTIDADE";
        QTest::newRow("exit") << "tblSaidasProdutos" << "tblSaidas" << "DWQ_SAIDAS_PRODUTOS" << "ID_SAIDA"
                              << "NR_QUANTIDADE";
        QTest::newRow("transfer") << "tblTransferenciasProdutos" << "tblTransferencias"
                                  << "DWQ_TRANSFERENCIAS_PRODUTOS" << "ID_TRANSFERENCIA" << "NR_QUANTIDADE";
        QTest::newRow("count") << "tblInventarioProdutos" << "tblInventario" << "DWQ_INVENTARIO_PRODUTOS"
                               << "ID_INVENTARIO" << "NR_CONTAGEM";
    }
    void linesWriteTheirOwnTable()
    {
        QFETCH(QString, lines);
        QFETCH(QString, header);
        QFETCH(QString, table);
        QFETCH(QString, headerKey);
        QFETCH(QString, quantity);
        fewRows();
        // The header is open before the lines, so a new line has a current header to take its key
        // from.
        q(header).open();
        ds::Query &l = q(lines);
        l.open();
        // Product 2's line is ID_ITEM 1 in every lines table, which is the key that the scalar
        // queries below use.
        QVERIFY(l.locate(QStringLiteral("ID_PRODUTO"), 2));
        const int before = l.recordCount();
        l.edit();
        // The quantity set here must be the value read back from the lines table, 5.0.
        l[quantity].setAsFloat(5);
        // "CAIXAS" may be longer than the unit column. The stored value only has to be a non-empty
        // prefix of it.
        l[QStringLiteral("TX_UNIDADE")].setAsString(QStringLiteral("CAIXAS"));
        l.post();
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID_ITEM = 1").arg(quantity, table)).toDouble(), 5.0);
        const QString unidade = m_inst->scalar(QStringLiteral("SELECT TX_UNIDADE FROM %1 WHERE ID_ITEM = 1").arg(table)).toString();
        QVERIFY(QStringLiteral("CAIXAS").startsWith(unidade) && !unidade.isEmpty());  // cut to the column
        // The product's own description must be left as it was, because edits to a line must not
        // reach the product register.
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT TX_DESCRICAO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 2")).toString(),
                 QStringLiteral("Parafuso"));

        // The new line sets no header key. The only header, ID 1, must be filled in when it is
        // posted.
        l.append();
        l[QStringLiteral("ID_ITEM")].setAsInteger(10);
        l[QStringLiteral("ID_PRODUTO")].setAsInteger(3);
        l.post();
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID_ITEM = 10").arg(headerKey, table)).toInt(), 1);

        // This row is written directly with no product, to check that a line whose product is
        // missing still loads.
        m_inst->exec(QStringLiteral("INSERT INTO %1 (ID_ITEM, %2) VALUES (11, 1)").arg(table, headerKey));
        l.refresh();
        // The count is before + 2, which covers items 10 and 11.
        QCOMPARE(l.recordCount(), before + 2);
        QVERIFY(l.locate(QStringLiteral("ID_ITEM"), 11));
        // With no product, the code lookup reads null instead of failing.
        QVERIFY(l[QStringLiteral("CD_PRODUTO")].isNull());
    }
};

int main(int argc, char *argv[])
{
    // The QApplication exists before the test object and stays alive while execTest runs the
    // slots.
    QApplication app(argc, argv);
    TestDarvo test;
    return testsupport::execTest(test, argc, argv);
}

#include "tst_darvo.moc"
