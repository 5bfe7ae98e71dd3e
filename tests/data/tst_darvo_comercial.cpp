// The inventory module's datasets over the suite's commercial documents and registers:
// declared as the tables are, linked to their masters and lookups, open on an empty
// database and on one with a few documents.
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

// What each dataset must carry: its data source, its own columns, lookups and calculated
// fields, its master and the key a post cannot go without.
struct Expected {
    const char *name;
    // Pointer to the module's query member for this dataset; `dataset()` applies it to the live
    // module with `->*`, so each test reads the member the module itself set.
    ds::Query *TdtmDarvo::*dataset;
    // Pointer to the data source member; the field test checks that its `dataSet()` is the query
    // named at the member above.
    ds::DataSource *TdtmDarvo::*source;
    // Counts only data fields whose names appear among the columns declared under the dataset's
    // `tbl` name, so columns the query returns without a declaration do not change this number.
    int columns;
    // Compared with `countOf(..., Lookup)` over all of the query's fields.
    int lookups;
    // Compared with `countOf(..., Calculated)` over all of the query's fields.
    int calculated;
    // Empty means the query must have no master source. A name with a dot is "module.source",
    // found through `DataModule::module`; a name without a dot is looked up in `TdtmDarvo`.
    const char *master;
    // Must name an existing field, since `fieldByName` is dereferenced unchecked. An empty string,
    // as for `ComprasOrdens`, skips the required check.
    const char *requiredKey;
    // Compared exactly with `recordCount()` after `fewDocuments` are loaded and every declared
    // dataset is opened.
    int rows;  // on the few documents below, masters on their first row
};

// For example, `DATASET(Compras, 43, 6, 0, "", "ID_COMPRA", 1)` becomes `{"Compras",
// &TdtmDarvo::tblCompras, &TdtmDarvo::dtsCompras, 43, 6, 0, "", "ID_COMPRA", 1}`. A name without
// both matching members fails to compile, and the remaining arguments fill `columns` through
// `rows` in order.
#define DATASET(name, ...) {#name, &TdtmDarvo::tbl##name, &TdtmDarvo::dts##name, __VA_ARGS__}

// One entry per dataset under test. It drives the data rows of the field test and the loops of
// both open tests, so a new dataset needs one line here with its counts and the rows it shows on
// `fewDocuments`.
const Expected expected[] = {
    DATASET(Compras, 43, 6, 0, "", "ID_COMPRA", 1),
    DATASET(ComprasProdutos, 23, 6, 0, "dtsCompras", "ID_ITEM", 2),
    DATASET(Vendas, 108, 13, 0, "", "ID_VENDA", 1),
    DATASET(VendasProdutos, 78, 4, 5, "dtsVendas", "ID_ITEM", 2),
    DATASET(VendasComponentes, 9, 2, 0, "dtsVendasProdutos", "ID_ITEM_COMPONENTE", 1),
    DATASET(Pedidos, 46, 12, 1, "", "ID_PEDIDO", 1),
    DATASET(PedidosProdutos, 32, 2, 1, "dtsPedidos", "ID_ITEM", 2),
    DATASET(PedidosComponentes, 9, 2, 0, "dtsPedidosProdutos", "ID_ITEM_COMPONENTE", 1),
    DATASET(OrdensCompra, 33, 7, 1, "", "ID_ORDEMCOMPRA", 1),
    DATASET(OrdensCompraProdutos, 18, 5, 0, "dtsOrdensCompra", "ID_ITEM", 1),
    DATASET(Devolucoes, 21, 5, 0, "", "ID_DEVOLUCAO", 1),
    DATASET(DevolucoesProdutos, 15, 2, 0, "dtsDevolucoes", "ID_ITEM", 1),
    DATASET(Retorno, 17, 3, 0, "", "ID_RETORNO", 1),
    DATASET(RetornoProdutos, 10, 2, 0, "dtsRetorno", "ID_ITEM", 1),
    DATASET(VendasPedidos, 4, 0, 1, "dtsVendas", "ID_PEDIDO", 1),
    DATASET(ComprasOrdens, 3, 0, 1, "dtsCompras", "", 1),
    DATASET(PedidosVendas, 4, 0, 1, "dtsPedidos", "ID_VENDA", 1),
    DATASET(PedidosHistorico, 4, 0, 1, "dtsPedidos", "ID_VENDA", 1),
    DATASET(VendasOrdens, 4, 0, 1, "dtsVendas", "ID_ORDEMSERVICO", 1),
    DATASET(VendasFabricacao, 4, 0, 1, "dtsVendas", "ID_ORDEMSERVICO", 1),
    DATASET(ComprasPagamentos, 11, 0, 0, "dtsCompras", "ID_PAGAMENTO", 1),
    DATASET(OrdensCompraPagamentos, 15, 0, 0, "dtsOrdensCompra", "ID_PAGAMENTO", 1),
    DATASET(VendasRecebimentos, 17, 0, 0, "dtsVendas", "ID_RECEBIMENTO", 1),
    DATASET(PedidosRecebimentos, 12, 0, 0, "dtsPedidos", "ID_RECEBIMENTO", 1),
    DATASET(Orcamentos, 7, 0, 1, "", "ID_ORCAMENTO", 1),
    DATASET(OrcamentosProdutos, 5, 0, 0, "dtsOrcamentos", "ID_ITEM", 1),
    DATASET(OrcamentosComponentes, 5, 0, 0, "dtsOrcamentosProdutos", "ID_ITEM_COMPONENTE", 1),
    DATASET(Cotacoes, 6, 0, 1, "", "ID_COTACAO", 1),
    DATASET(CotacoesProdutos, 5, 0, 0, "dtsCotacoes", "ID_ITEM", 1),
    DATASET(Requisicoes, 6, 0, 0, "", "ID_REQUISICAO", 1),
    DATASET(RequisicoesProdutos, 5, 0, 0, "dtsRequisicoes", "ID_ITEM", 1),
    DATASET(Consultas, 6, 0, 1, "", "ID_CONSULTA", 1),
    DATASET(ConsultasProdutos, 5, 0, 0, "dtsConsultas", "ID_ITEM", 1),
    DATASET(CFOP, 8, 0, 0, "", "ID_CFOP", 1),
    DATASET(Aliquotas, 3, 0, 0, "", "ID_ALIQUOTA", 1),
    DATASET(AliquotasCfop, 4, 0, 0, "dtsAliquotas", "ID_ITEM", 1),
    DATASET(Icms, 3, 0, 0, "", "ID_ICMS", 1),
    DATASET(Series, 5, 0, 0, "", "ID_SERIE", 1),
    DATASET(Comissoes, 3, 0, 0, "", "ID_COMISSAO", 1),
    DATASET(Vendedores, 6, 0, 0, "", "ID_VENDEDOR", 1),
    DATASET(VendedoresPdv, 2, 0, 0, "dtsVendedores", "ID_ITEM", 1),
    DATASET(VendedoresFabricantes, 3, 0, 0, "dtsVendedores", "ID_ITEM", 1),
    DATASET(PontosVenda, 10, 0, 0, "", "ID_PONTOVENDA", 1),
    DATASET(Indicacoes, 4, 0, 0, "", "ID_INDICACAO", 1),
    DATASET(ClientesMovimento, 2, 0, 0, "dtmBresmoltra.dtsClientes", "ID_ITEM", 1),
    DATASET(ClientesProdutos, 5, 0, 0, "", "ID_ITEM", 0),  // its client is set by its form
    DATASET(Transportadoras, 3, 0, 0, "", "ID_TRANSPORTADORA", 1),
    DATASET(TransportadorasContatos, 4, 0, 0, "dtsTransportadoras", "ID_CONTATO", 1),
    DATASET(Motoristas, 3, 0, 0, "", "ID_MOTORISTA", 1),
    DATASET(Rotas, 3, 0, 0, "", "ID_ROTA", 1),
    DATASET(Aplicacoes, 4, 0, 0, "", "ID_APLICACAO", 1),
    DATASET(Acabamentos, 3, 0, 0, "", "ID_ACABAMENTO", 1),
};

#undef DATASET

// The finance module's datasets these look into, and the registers of this module that
// another part of it declares: stand-ins over the same tables where they are not there.
const std::pair<const char *, const char *> financeStandIns[] = {
    {"tblCentrosCusto", "BRM_CENTROSCUSTO"},         {"tblClientes", "BRM_CLIENTES"},
    {"tblContasDespesas", "BRM_PLANOCONTAS"},        {"tblFormasPagamento", "BRM_FORMASPAGAMENTO"},
    {"tblFormasRecebimento", "BRM_FORMASRECEBIMENTO"}, {"tblFornecedores", "BRM_FORNECEDORES"},
    {"tblPlanoContas", "BRM_PLANOCONTAS"},           {"tblPrazosPagamento", "BRM_PRAZOSPAGAMENTO"},
    {"tblPrazosRecebimento", "BRM_PRAZOSRECEBIMENTO"}, {"tblTiposDocumentos", "BRM_TIPOSDOCUMENTOS"},
};
// Each entry is declared with its SQL as given, only when `TdtmDarvo` has no declaration of that
// name yet, so a declaration the module already makes always takes precedence.
const std::pair<const char *, const char *> registerStandIns[] = {
    {"tblProdutos", "SELECT * FROM DWQ_PRODUTOS ORDER BY TX_DESCRICAO"},
    {"tblEstoques", "SELECT * FROM DWQ_ESTOQUES ORDER BY TX_DESCRICAO"},
    {"tblFabricantes", "SELECT * FROM DWQ_FABRICANTES ORDER BY TX_NOME"},
    {"tblListagemProdutos", "SELECT ID_PRODUTO, CD_PRODUTO, CD_PRODUTO_FABRICANTE, TX_DESCRICAO, TX_NORMA_TECNICA "
                            "FROM DWQ_PRODUTOS"},
};

// A purchase of two lines against one purchase order, a sale of two lines invoicing one
// order and one work order, with a component each, their instalments among rows of other
// kinds, a return of each side, and one row in every register.
const char *const fewDocuments[] = {
    "INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (1, 'Loja')",
    "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, CD_CLASSIFICACAO_FISCAL) "
    "VALUES (1, '0001', 'Parafuso sextavado', '7318')",
    "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO) VALUES (2, '0002', 'Porca')",
    "INSERT INTO BRM_CLIENTES (ID_CLIENTE, TX_NOME) VALUES (1, 'Ana Souza')",
    "INSERT INTO DWQ_TRANSPORTADORAS (ID_TRANSPORTADORA, TX_NOME) VALUES (1, 'Rápido Norte')",
    "INSERT INTO DWQ_TRANSPORTADORAS_CONTATOS (ID_CONTATO, ID_TRANSPORTADORA, TX_NOME) VALUES (1, 1, 'Rui')",
    "INSERT INTO DWQ_CFOP (ID_CFOP, CD_CFOP, TX_TITULO) VALUES (1, '5102', 'Venda de mercadoria')",
    "INSERT INTO DWQ_VENDEDORES (ID_VENDEDOR, TX_NOME) VALUES (1, 'Carlos')",
    "INSERT INTO DWQ_VENDEDORES_KXJ (ID_ITEM, ID_VENDEDOR) VALUES (1, 1)",
    "INSERT INTO DWQ_VENDEDORES_FABRICANTES (ID_ITEM, ID_VENDEDOR) VALUES (1, 1)",
    "INSERT INTO DWQ_APLICACOES (ID_APLICACAO, TX_DESCRICAO) VALUES (1, 'Pintura')",
    "INSERT INTO DWQ_ACABAMENTOS (ID_ACABAMENTO, TX_DESCRICAO) VALUES (1, 'Fosco')",
    "INSERT INTO DWQ_ALIQUOTAS (ID_ALIQUOTA, TX_DESCRICAO) VALUES (1, '18%')",
    "INSERT INTO DWQ_ALIQUOTAS_CFOP (ID_ITEM, ID_ALIQUOTA) VALUES (1, 1)",
    "INSERT INTO DWQ_ICMS (ID_ICMS, TX_ESTADO) VALUES (1, 'SP')",
    "INSERT INTO DWQ_SERIES (ID_SERIE, CD_SERIE, TP_SITUACAO) VALUES (1, 'A-1', 'A')",
    "INSERT INTO DWQ_COMISSOES (ID_COMISSAO, TX_DESCRICAO) VALUES (1, 'Padrão')",
    "INSERT INTO DWQ_PONTOSVENDA (ID_PONTOVENDA, TX_NOME, ID_ESTOQUE) VALUES (1, 'Caixa 1', 1)",
    "INSERT INTO DWQ_INDICACOES (ID_INDICACAO, TX_NOME) VALUES (1, 'Rádio')",
    "INSERT INTO DWQ_CLIENTES_MOVIMENTO (ID_ITEM, ID_CLIENTE) VALUES (1, 1)",
    "INSERT INTO DWQ_CLIENTES_PRODUTOS (ID_ITEM, ID_CLIENTE, ID_PRODUTO) VALUES (1, 1, 1)",
    "INSERT INTO DWQ_MOTORISTAS (ID_MOTORISTA, TX_NOME) VALUES (1, 'Jorge')",
    "INSERT INTO DWQ_ROTAS (ID_ROTA, TX_DESCRICAO) VALUES (1, 'Centro')",

    "INSERT INTO DWQ_ORDENSCOMPRA (ID_ORDEMCOMPRA, CD_ORDEMCOMPRA, TP_SITUACAO) VALUES (1, 'OC1', 'T')",
    "INSERT INTO DWQ_ORDENSCOMPRA_PRODUTOS (ID_ITEM, ID_ORDEMCOMPRA, ID_COMPRA, ID_PRODUTO) VALUES (1, 1, 1, 1)",
    "INSERT INTO DWQ_COMPRAS (ID_COMPRA, CD_COMPRA, ID_ESTOQUE, ID_TRANSPORTADORA, ID_ORDEMCOMPRA) "
    "VALUES (1, 'C1', 1, 1, 1)",
    "INSERT INTO DWQ_COMPRAS_PRODUTOS (ID_ITEM, ID_COMPRA, ID_PRODUTO, ID_ORDEMCOMPRA, ID_APLICACAO) "
    "VALUES (1, 1, 1, 1, 1)",
    "INSERT INTO DWQ_COMPRAS_PRODUTOS (ID_ITEM, ID_COMPRA, ID_PRODUTO, ID_ORDEMCOMPRA) VALUES (2, 1, 2, 1)",

    "INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, CD_PEDIDO, ID_CLIENTE, TP_SITUACAO) VALUES (1, 'P1', 1, 'T')",
    "INSERT INTO DWQ_VENDAS (ID_VENDA, CD_VENDA, ID_CLIENTE, ID_ESTOQUE, ID_TRANSPORTADORA, ID_CFOP, "
    "ID_VENDEDOR, ID_PEDIDO, ID_SERIE) VALUES (1, 'V1', 1, 1, 1, 1, 1, 1, 1)",
    "INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, ID_VENDA) VALUES (1, 1, 1, 1)",
    "INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, ID_VENDA) VALUES (2, 1, 2, 1)",
    "INSERT INTO DWQ_PEDIDOS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE) VALUES (1, 1, 2)",
    "INSERT INTO DWQ_PEDIDOS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE) VALUES (2, 2, 2)",
    "INSERT INTO VQX_ORDENS (ID_ORDEMSERVICO, CD_ORDEMSERVICO) VALUES (5, 'OS5')",
    "INSERT INTO GRL_ORDENS (ID_ORDEM, CD_ORDEM) VALUES (7, 'OF7')",
    "INSERT INTO DWQ_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, TX_DESCRICAO, ID_PEDIDO, ID_PEDIDO_ITEM, "
    "ID_ORDEMSERVICO, ID_ORDEMFABRICACAO) VALUES (1, 1, 1, 'Parafuso 3/8 zincado', 1, 1, 5, 7)",
    "INSERT INTO DWQ_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, TX_DESCRICAO, ID_PEDIDO, ID_PEDIDO_ITEM, "
    "ID_ORDEMSERVICO) VALUES (2, 1, 2, 'Porca 3/8', 1, 2, 5)",
    "INSERT INTO DWQ_VENDAS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE) VALUES (1, 1, 2)",
    "INSERT INTO DWQ_VENDAS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE) VALUES (2, 2, 2)",

    "INSERT INTO DWQ_DEVOLUCOES (ID_DEVOLUCAO, CD_DEVOLUCAO, ID_VENDA, ID_ESTOQUE) VALUES (1, 'D1', 1, 1)",
    "INSERT INTO DWQ_DEVOLUCOES_PRODUTOS (ID_ITEM, ID_DEVOLUCAO, ID_PRODUTO) VALUES (1, 1, 1)",
    "INSERT INTO DWQ_RETORNO (ID_RETORNO, CD_RETORNO, ID_COMPRA, ID_ESTOQUE) VALUES (1, 'R1', 1, 1)",
    "INSERT INTO DWQ_RETORNO_PRODUTOS (ID_ITEM, ID_RETORNO, ID_PRODUTO) VALUES (1, 1, 1)",

    // instalments: one of each kind for document 1, and one that no dataset lists
    "INSERT INTO BRM_PAGAMENTOS (ID_PAGAMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_PAGAMENTO) VALUES (1, 1, 'SCP', 'R')",
    "INSERT INTO BRM_PAGAMENTOS (ID_PAGAMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_PAGAMENTO) VALUES (2, 1, 'SOC', 'P')",
    "INSERT INTO BRM_PAGAMENTOS (ID_PAGAMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_PAGAMENTO) VALUES (3, 1, 'SCP', 'P')",
    "INSERT INTO BRM_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_RECEBIMENTO) "
    "VALUES (1, 1, 'DWQ', 'R')",
    "INSERT INTO BRM_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_RECEBIMENTO) "
    "VALUES (2, 1, 'SPD', 'P')",
    "INSERT INTO BRM_RECEBIMENTOS (ID_RECEBIMENTO, ID_LANCAMENTO, TP_LANCAMENTO, TP_RECEBIMENTO) "
    "VALUES (3, 1, 'DWQ', 'P')",

    "INSERT INTO DWQ_ORCAMENTOS (ID_ORCAMENTO, CD_ORCAMENTO) VALUES (1, 'O1')",
    "INSERT INTO DWQ_ORCAMENTOS_PRODUTOS (ID_ITEM, ID_ORCAMENTO, ID_PRODUTO) VALUES (1, 1, 1)",
    "INSERT INTO DWQ_ORCAMENTOS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE) VALUES (1, 1, 2)",
    "INSERT INTO DWQ_COTACOES (ID_COTACAO, CD_COTACAO) VALUES (1, 'CT1')",
    "INSERT INTO DWQ_COTACOES_PRODUTOS (ID_ITEM, ID_COTACAO, ID_PRODUTO) VALUES (1, 1, 1)",
    "INSERT INTO DWQ_REQUISICOES (ID_REQUISICAO, CD_REQUISICAO) VALUES (1, 'RQ1')",
    "INSERT INTO DWQ_REQUISICOES_PRODUTOS (ID_ITEM, ID_REQUISICAO, ID_PRODUTO) VALUES (1, 1, 1)",
    "INSERT INTO KWQ_CONSULTAS (ID_CONSULTA, CD_CONSULTA) VALUES (1, 'CS1')",
    "INSERT INTO KWQ_CONSULTAS_PRODUTOS (ID_ITEM, ID_CONSULTA, ID_PRODUTO) VALUES (1, 1, 1)",
};

// Walks every field of `d` and adds one per field of the given kind; a dataset without such fields
// gives 0.
int countOf(const ds::Dataset &d, ds::FieldKind kind)
{
    // Starts at zero so a dataset with no fields of the kind yields 0.
    int n = 0;
    // Covers all fields, including data fields, so the count depends only on each field's kind.
    for (const ds::Field *f : d.fields())
        n += f->kind() == kind;
    // The comparison above adds as 0 or 1, so the result is the exact count.
    return n;
}

} // namespace

// Each test slot gets a fresh installation, system module and dialog script from `init`; the two
// modules are made inside the slot by `makeModules`, after any rows the slot inserts.
class TestDarvoComercial : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;  // any box the test does not expect fails it
    // Owns the database the modules read; `exec` and `scalar` run SQL directly against it, behind
    // the datasets.
    std::unique_ptr<Installation> m_inst;
    // Its `IBODatabase` is handed to the finance module; `init` makes it with user id 3.
    std::unique_ptr<TdtmSistema> m_sistema;
    // Registered as "dtmBresmoltra", the prefix the `ClientesMovimento` master name uses to find
    // it.
    std::unique_ptr<data::DataModule> m_finance;
    // Made after the finance module and reset before it in `cleanup`.
    std::unique_ptr<TdtmDarvo> m_darvo;

    // The modules over the database as it stands, linked as at start-up.
    void makeModules()
    {
        // The module name must match the part before the dot in `expected` master names, or
        // `DataModule::module` finds no owner.
        m_finance = std::make_unique<data::DataModule>(QStringLiteral("dtmBresmoltra"), m_sistema->IBODatabase);
        // Each name gets a plain `SELECT *` over its table; two names read the same table.
        for (const auto &[name, table] : financeStandIns)
            m_finance->declare({.name = QLatin1String(name), .sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table))});
        // Constructing the module runs its own start-up code before the extra declarations below
        // are added.
        m_darvo = std::make_unique<TdtmDarvo>();
        for (const auto &[name, sql] : registerStandIns) {
            // Reset for each entry, so every name is checked on its own.
            bool declared = false;
            // Linear scan over every declaration; once a match is found, `||` skips further
            // comparisons.
            for (const data::Declaration &d : m_darvo->declarations())
                declared = declared || d.name == QLatin1String(name);
            // Declaring only absent names keeps a module declaration from being replaced or
            // duplicated.
            if (!declared)
                m_darvo->declare({.name = QLatin1String(name), .sql = QLatin1String(sql)});
        }
        // Runs after both modules and all declarations exist, so links across modules, such as a
        // master in "dtmBresmoltra", can resolve; `pendingLinks()` reports any that did not.
        data::DataModule::linkModules();
    }

    // Applies the pointer-to-member from the entry to the live module; a member the module never
    // set gives null, which the field test checks.
    ds::Query *dataset(const Expected &e) const { return m_darvo.get()->*e.dataset; }

    // Opens every dataset the module declares, not only those in `expected`. Declaration order is
    // the open order, so masters must be declared before their details to be on their first row.
    void openAll()
    {
        // Iterates the module's declarations so that datasets added by `makeModules` are opened
        // too.
        for (const data::Declaration &d : m_darvo->declarations()) {
            // Looks up each query by its declaration name; the loop then calls `q->open()` on the
            // result without a null check.
            ds::Query *q = m_darvo->dataset(d.name);
            // An exception from one dataset is turned into a test failure naming it, instead of
            // ending the run.
            try {
                q->open();
            } catch (const std::exception &error) {
                // `QFAIL` returns from `openAll` only; the calling slot still goes on to its own
                // checks.
                QFAIL(qPrintable(d.name + QStringLiteral(": ") + QString::fromUtf8(error.what())));
            }
            // Catches an open that returned without throwing but left the query inactive.
            QVERIFY2(q->active(), qPrintable(d.name));
        }
    }

private slots:
    // Made before each slot in dependency order: the dialog script first, so any box shown during
    // setup is caught, then the installation whose environment the system module needs.
    void init()
    {
        // Made first so that a box shown by any later construction is already checked.
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_inst = std::make_unique<Installation>();
        // Needs the installation's environment, so it comes after `m_inst`.
        m_sistema = std::make_unique<TdtmSistema>(m_inst->environment());
        // The user id the modules see while each test runs.
        m_sistema->IdUsuario = 3;
    }
    // Releases in the reverse order of construction.
    void cleanup()
    {
        m_darvo.reset();  // its lookups point into the finance datasets
        // Finance goes after Darvo, because Darvo's lookups point into its datasets.
        m_finance.reset();
        // The system module holds the database, so it goes after both modules that use it.
        m_sistema.reset();
        m_inst.reset();
        // Reset last, so that a box shown while the modules are torn down is still checked.
        m_dialogs.reset();
    }

    // Checked after `makeModules`, so the added declarations are also compared with the database,
    // and no link may remain unresolved.
    void declarationsAgreeWithTheDatabase()
    {
        makeModules();
        // An empty list means no problem was found between the declarations and the database.
        QCOMPARE(testsupport::declarationProblems(*m_darvo), QStringList());
        // Any name left here is a link `linkModules` could not resolve.
        QCOMPARE(data::DataModule::pendingLinks(), QStringList());
    }

    // One data row per entry, tagged with the dataset's name and carrying its index into
    // `expected`.
    void eachDatasetCarriesItsFieldsAndLinks_data()
    {
        // The index is passed instead of the entry, since only plain values go into the data
        // table.
        QTest::addColumn<int>("index");
        // The cast gives `int` for the loop bound, matching the `int` index column.
        for (int i = 0; i < int(std::size(expected)); ++i)
            QTest::newRow(expected[i].name) << i;
    }

    // Runs once per `expected` row on an empty database with freshly made modules; nothing is
    // opened, so only declarations, fields and links are checked.
    void eachDatasetCarriesItsFieldsAndLinks()
    {
        QFETCH(int, index);
        // Refers into `expected` by the fetched index; the entry lives for the whole run.
        const Expected &e = expected[index];
        makeModules();
        ds::Query *q = dataset(e);
        QVERIFY(q);
        // The member's object name must be `tbl` plus the entry name, so lookups by name reach the
        // same query.
        QCOMPARE(q->objectName(), QStringLiteral("tbl") + QLatin1String(e.name));
        // Lookup by name must return the very object held in the member.
        QCOMPARE(m_darvo->dataset(q->objectName()), q);
        ds::DataSource *source = m_darvo.get()->*e.source;
        QVERIFY(source);
        QCOMPARE(source->objectName(), QStringLiteral("dts") + QLatin1String(e.name));
        // The source must wrap the query from the same entry.
        QCOMPARE(source->dataSet(), q);

        // Columns the dataset was opened on without declaring them (the module opens the
        // series when it is made) are not among the declared ones.
        QStringList declared;
        // Collects the column names declared under this query's object name; other datasets'
        // declarations are skipped.
        for (const data::Declaration &d : m_darvo->declarations())
            if (d.name == q->objectName())
                for (const data::Column &c : d.columns)
                    declared << c.name;
        // `isData()` leaves out lookup and calculated fields, which are counted separately below.
        int dataFields = 0;
        // Counts over the query's own field list, not over the declaration.
        for (const ds::Field *f : q->fields())
            dataFields += f->isData() && declared.contains(f->fieldName());
        QCOMPARE(dataFields, e.columns);
        QCOMPARE(countOf(*q, ds::FieldKind::Lookup), e.lookups);
        QCOMPARE(countOf(*q, ds::FieldKind::Calculated), e.calculated);

        // Converted so that an empty master string can be tested with `isEmpty`.
        const QString master = QLatin1String(e.master);
        // An empty master name means a top-level dataset.
        if (master.isEmpty()) {
            // A top-level dataset must have no master at all.
            QVERIFY(!q->masterSource());
        } else {
            // For "dtmBresmoltra.dtsClientes", `dot` is 13, so the module is "dtmBresmoltra" and
            // the source `mid(14)` is "dtsClientes". For "dtsVendas", `dot` is -1 and `mid(0)` is
            // the whole name.
            const qsizetype dot = master.indexOf(QLatin1Char('.'));
            // No dot: the master is in `TdtmDarvo`; with a dot, the owner module is found by name.
            const data::DataModule *owner = dot < 0 ? m_darvo.get() : data::DataModule::module(master.left(dot));
            // Fails if the module named before the dot is not registered.
            QVERIFY(owner);
            // The master is matched by object identity, not only by name.
            QCOMPARE(q->masterSource(), owner->dataSource(master.mid(dot + 1)));
        }
        // Indexes the first character, so an empty key string skips the check.
        if (*e.requiredKey)
            QVERIFY(q->fieldByName(QLatin1String(e.requiredKey))->required());
    }

    // Opens all datasets over tables with no rows and expects each in `expected` to show none.
    void everyDatasetOpensOnAnEmptyDatabase()
    {
        // Built on the empty database, before anything is opened.
        makeModules();
        // Everything the module declares is opened before the empty check.
        openAll();
        // Each dataset in `expected` except `Series` must show no rows.
        for (const Expected &e : expected)
            if (QLatin1String(e.name) != QLatin1String("Series"))  // the module may seed the first series
                QVERIFY2(dataset(e)->isEmpty(), e.name);
    }

    // Rows go in before the modules are made, so everything the modules read at creation and open
    // already sees them.
    void everyDatasetShowsTheRowsOfItsMaster()
    {
        // Inserted directly through the installation before any module exists.
        for (const char *sql : fewDocuments)
            m_inst->exec(QString::fromUtf8(sql));
        // Made after the inserts, over a database that already holds the documents.
        makeModules();
        // Opened ahead of `openAll`, since `ClientesMovimento`'s master and the sale's client
        // lookup live in the finance module, which `openAll` does not open.
        m_finance->dataset(QStringLiteral("tblClientes"))->open();
        // Every declared dataset is opened in declaration order.
        openAll();
        // On failure, the message gives the dataset name and its actual row count.
        for (const Expected &e : expected)
            QVERIFY2(dataset(e)->recordCount() == e.rows,
                     qPrintable(QStringLiteral("%1: %2 rows").arg(QLatin1String(e.name)).arg(dataset(e)->recordCount())));

        // Lookups into this module, into the sale's registers and into the finance module.
        const ds::Query &venda = *m_darvo->tblVendas;
        // Read from the sale's first row: carrier 1 inserted above.
        QCOMPARE(venda[QStringLiteral("TX_TRANSPORTADORA")].asString(), QStringLiteral("Rápido Norte"));
        // Code and title both come from CFOP row 1.
        QCOMPARE(venda[QStringLiteral("CD_CFOP")].asString(), QStringLiteral("5102"));
        QCOMPARE(venda[QStringLiteral("TX_CFOP")].asString(), QStringLiteral("Venda de mercadoria"));
        // Seller 1 from the module's own register.
        QCOMPARE(venda[QStringLiteral("TX_VENDEDOR")].asString(), QStringLiteral("Carlos"));
        // Stock 1 from the inventory register.
        QCOMPARE(venda[QStringLiteral("TX_ESTOQUE")].asString(), QStringLiteral("Loja"));
        // Resolved through the finance `tblClientes` opened above.
        QCOMPARE(venda[QStringLiteral("TX_CLIENTE")].asString(), QStringLiteral("Ana Souza"));
        // The order's code, from the sale's `ID_PEDIDO` 1.
        QCOMPARE(venda[QStringLiteral("CD_PEDIDO")].asString(), QStringLiteral("P1"));
        // The purchase has two lines, and only item 1 carries product 1, its classification and
        // application 1.
        QVERIFY(m_darvo->tblComprasProdutos->locate(QStringLiteral("ID_ITEM"), 1));
        // Product 1's description, read from the located line.
        QCOMPARE((*m_darvo->tblComprasProdutos)[QStringLiteral("TX_PRODUTO")].asString(), QStringLiteral("Parafuso sextavado"));
        QCOMPARE((*m_darvo->tblComprasProdutos)[QStringLiteral("CD_CLASSIFICACAO_PRODUTO")].asString(), QStringLiteral("7318"));
        QCOMPARE((*m_darvo->tblComprasProdutos)[QStringLiteral("TX_APLICACAO")].asString(), QStringLiteral("Pintura"));
        // Read with the sale line master on item 1, whose component is product 2.
        QCOMPARE((*m_darvo->tblVendasComponentes)[QStringLiteral("TX_PRODUTO")].asString(), QStringLiteral("Porca"));
        // Purchase order 1 from the purchase's `ID_ORDEMCOMPRA`.
        QCOMPARE((*m_darvo->tblCompras)[QStringLiteral("TX_ORDEMCOMPRA")].asString(), QStringLiteral("OC1"));
        QCOMPARE((*m_darvo->tblComprasOrdens)[QStringLiteral("CD_ORDEMCOMPRA")].asString(), QStringLiteral("OC1"));
        // Work order 5 is read from `VQX_ORDENS`.
        QCOMPARE((*m_darvo->tblVendasOrdens)[QStringLiteral("CD_ORDEMSERVICO")].asString(), QStringLiteral("OS5"));
        // This dataset shows order 7 from `GRL_ORDENS` under the column `CD_ORDEMSERVICO`.
        QCOMPARE((*m_darvo->tblVendasFabricacao)[QStringLiteral("CD_ORDEMSERVICO")].asString(), QStringLiteral("OF7"));

        // A detail follows its master to another row.
        m_inst->exec(QStringLiteral("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, CD_PEDIDO) VALUES (2, 'P2')"));
        // A line of order 2, inserted behind the open datasets.
        m_inst->exec(QStringLiteral("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO) VALUES (3, 2, 2)"));
        // Refreshing the master rereads its table, so order 2 becomes visible.
        m_darvo->tblPedidos->refresh();
        // Moving the master makes its details reselect for order 2.
        QVERIFY(m_darvo->tblPedidos->locate(QStringLiteral("ID_PEDIDO"), 2));
        // Only item 3 belongs to order 2.
        QCOMPARE(m_darvo->tblPedidosProdutos->recordCount(), 1);
        // The line has no description of its own, so product 2's text is shown.
        QCOMPARE((*m_darvo->tblPedidosProdutos)[QStringLiteral("TX_DESCRICAO")].asString(), QStringLiteral("Porca"));
        // Order 2 was never invoiced, so this detail shows no rows.
        QVERIFY(m_darvo->tblPedidosVendas->isEmpty());
        // Order 2 has no receipts, so this detail shows no rows.
        QVERIFY(m_darvo->tblPedidosRecebimentos->isEmpty());
    }

    // A line joined with its product shows both descriptions and writes only its own table.
    void saleLineKeepsItsOwnDescription()
    {
        // Loads the same documents as the previous test before the modules exist.
        for (const char *sql : fewDocuments)
            m_inst->exec(QString::fromUtf8(sql));
        makeModules();
        // The sale is opened first so the lines are those of sale 1.
        m_darvo->tblVendas->open();
        // The sale's lines, filtered by the sale now on its first row.
        ds::Query &linhas = *m_darvo->tblVendasProdutos;
        linhas.open();
        // Item 1 is the line whose own text differs from its product's.
        QVERIFY(linhas.locate(QStringLiteral("ID_ITEM"), 1));
        // The product's description.
        QCOMPARE(linhas[QStringLiteral("TX_DESCRICAO")].asString(), QStringLiteral("Parafuso sextavado"));
        // The line's own description from `DWQ_VENDAS_PRODUTOS.TX_DESCRICAO`.
        QCOMPARE(linhas[QStringLiteral("TX_DESCRICAO_1")].asString(), QStringLiteral("Parafuso 3/8 zincado"));
        // The size of that field in the query.
        QCOMPARE(linhas[QStringLiteral("TX_DESCRICAO_1")].size(), 60);

        // Editing the line alone; the product row is not put in edit.
        linhas.edit();
        // Written through the line's own description field.
        linhas[QStringLiteral("TX_DESCRICAO_1")].setValue(QStringLiteral("Parafuso 3/8 galvanizado"));
        // Posting must write only the sale line.
        linhas.post();
        // The line's own column holds the new text.
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT TX_DESCRICAO FROM DWQ_VENDAS_PRODUTOS WHERE ID_ITEM = 1")).toString(),
                 QStringLiteral("Parafuso 3/8 galvanizado"));
        // The product's description is unchanged by the post.
        QCOMPARE(m_inst->scalar(QStringLiteral("SELECT TX_DESCRICAO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = 1")).toString(),
                 QStringLiteral("Parafuso sextavado"));
    }
};

// Builds the application the modules and dialogs need, then hands the test object and the
// command-line arguments to the suite's runner.
int main(int argc, char *argv[])
{
    // Constructed before any widget or dialog the tests may create.
    QApplication app(argc, argv);
    // The test object whose private slots are run.
    TestDarvoComercial test;
    // The runner's exit status is the program's.
    return testsupport::execTest(test, argc, argv);
}

#include "tst_darvo_comercial.moc"
