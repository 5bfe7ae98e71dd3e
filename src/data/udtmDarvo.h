#pragma once
#include "core/Money.h"
#include "data/DataModule.h"

#include <QHash>
#include <QSet>

// The inventory data module: the datasets over the inventory tables that the whole program
// edits and reads, their record rules, the prices and the balances.
class TdtmDarvo : public data::DataModule {
    Q_OBJECT
public:
    explicit TdtmDarvo(QObject *parent = nullptr);
    ~TdtmDarvo() override;

    // ================================================================ registers, products,
    // movement documents (udtmDarvo.cpp)
    // -- begin registers
    // The configuration row and the registers.
    ds::Query *tblConfiguracao = nullptr;
    ds::DataSource *dtsConfiguracao = nullptr;
    ds::Query *tblEstoques = nullptr;
    ds::DataSource *dtsEstoques = nullptr;
    ds::Query *tblFabricantes = nullptr;
    ds::DataSource *dtsFabricantes = nullptr;
    ds::Query *tblClasses = nullptr;
    ds::DataSource *dtsClasses = nullptr;
    ds::Query *tblGrupos = nullptr;
    ds::DataSource *dtsGrupos = nullptr;
    ds::Query *tblClassesGrupos = nullptr;  // the groups of the current class
    ds::DataSource *dtsClassesGrupos = nullptr;
    ds::Query *tblHistorico = nullptr;
    ds::DataSource *dtsHistorico = nullptr;
    ds::Query *tblTipos = nullptr;
    ds::DataSource *dtsTipos = nullptr;
    ds::Query *tblTamanhos = nullptr;
    ds::DataSource *dtsTamanhos = nullptr;
    ds::Query *tblUnidades = nullptr;
    ds::DataSource *dtsUnidades = nullptr;

    // The shared product list (ordering items 1 code, 2 description, 3 EAN, 4 maker's code)
    // and the product's own rows.
    ds::Query *tblProdutos = nullptr;
    ds::DataSource *dtsProdutos = nullptr;
    ds::Query *tblProdutosEstoques = nullptr;
    ds::DataSource *dtsProdutosEstoques = nullptr;
    ds::Query *tblProdutosLotes = nullptr;
    ds::DataSource *dtsProdutosLotes = nullptr;
    ds::Query *tblProdutosSeries = nullptr;  // the serial numbers of the current lot
    ds::DataSource *dtsProdutosSeries = nullptr;
    ds::Query *tblProdutosFotos = nullptr;
    ds::DataSource *dtsProdutosFotos = nullptr;
    ds::Query *tblProdutosFornecedores = nullptr;
    ds::DataSource *dtsProdutosFornecedores = nullptr;
    ds::Query *tblProdutosComponentes = nullptr;
    ds::DataSource *dtsProdutosComponentes = nullptr;
    ds::Query *tblProdutosPrecos = nullptr;
    ds::DataSource *dtsProdutosPrecos = nullptr;
    ds::Query *tblProdutosFormatos = nullptr;
    ds::DataSource *dtsProdutosFormatos = nullptr;
    ds::Query *tblProdutosAplicacoes = nullptr;
    ds::DataSource *dtsProdutosAplicacoes = nullptr;
    ds::Query *tblProdutosEan = nullptr;
    ds::DataSource *dtsProdutosEan = nullptr;
    // Every product, narrow, for the component rows' lookups (ordering items 1 code,
    // 2 description); it has no data source.
    ds::Query *tblListagemProdutos = nullptr;

    // Movement documents: headers and their lines.
    ds::Query *tblEntradas = nullptr;
    ds::DataSource *dtsEntradas = nullptr;
    ds::Query *tblEntradasProdutos = nullptr;
    ds::DataSource *dtsEntradasProdutos = nullptr;
    ds::Query *tblSaidas = nullptr;
    ds::DataSource *dtsSaidas = nullptr;
    ds::Query *tblSaidasProdutos = nullptr;
    ds::DataSource *dtsSaidasProdutos = nullptr;
    ds::Query *tblTransferencias = nullptr;
    ds::DataSource *dtsTransferencias = nullptr;
    ds::Query *tblTransferenciasProdutos = nullptr;
    ds::DataSource *dtsTransferenciasProdutos = nullptr;
    ds::Query *tblInventario = nullptr;
    ds::DataSource *dtsInventario = nullptr;
    ds::Query *tblInventarioProdutos = nullptr;
    ds::DataSource *dtsInventarioProdutos = nullptr;
    // -- end registers



    // ================================================================ commercial documents
    // and the suite's tables (udtmDarvoComercial.cpp)
    // -- begin commercial
    // commercial documents
    ds::Query *tblCompras = nullptr;
    ds::DataSource *dtsCompras = nullptr;
    ds::Query *tblComprasProdutos = nullptr;
    ds::DataSource *dtsComprasProdutos = nullptr;
    ds::Query *tblVendas = nullptr;
    ds::DataSource *dtsVendas = nullptr;
    ds::Query *tblVendasProdutos = nullptr;
    ds::DataSource *dtsVendasProdutos = nullptr;
    ds::Query *tblVendasComponentes = nullptr;
    ds::DataSource *dtsVendasComponentes = nullptr;
    ds::Query *tblPedidos = nullptr;
    ds::DataSource *dtsPedidos = nullptr;
    ds::Query *tblPedidosProdutos = nullptr;
    ds::DataSource *dtsPedidosProdutos = nullptr;
    ds::Query *tblPedidosComponentes = nullptr;
    ds::DataSource *dtsPedidosComponentes = nullptr;
    ds::Query *tblOrdensCompra = nullptr;
    ds::DataSource *dtsOrdensCompra = nullptr;
    ds::Query *tblOrdensCompraProdutos = nullptr;
    ds::DataSource *dtsOrdensCompraProdutos = nullptr;
    ds::Query *tblDevolucoes = nullptr;
    ds::DataSource *dtsDevolucoes = nullptr;
    ds::Query *tblDevolucoesProdutos = nullptr;
    ds::DataSource *dtsDevolucoesProdutos = nullptr;
    ds::Query *tblRetorno = nullptr;
    ds::DataSource *dtsRetorno = nullptr;
    ds::Query *tblRetornoProdutos = nullptr;
    ds::DataSource *dtsRetornoProdutos = nullptr;
    // lists of linked documents (read only)
    ds::Query *tblVendasPedidos = nullptr;
    ds::DataSource *dtsVendasPedidos = nullptr;
    ds::Query *tblComprasOrdens = nullptr;
    ds::DataSource *dtsComprasOrdens = nullptr;
    ds::Query *tblPedidosVendas = nullptr;
    ds::DataSource *dtsPedidosVendas = nullptr;
    ds::Query *tblPedidosHistorico = nullptr;
    ds::DataSource *dtsPedidosHistorico = nullptr;
    ds::Query *tblVendasOrdens = nullptr;
    ds::DataSource *dtsVendasOrdens = nullptr;
    ds::Query *tblVendasFabricacao = nullptr;
    ds::DataSource *dtsVendasFabricacao = nullptr;
    // finance instalments
    ds::Query *tblComprasPagamentos = nullptr;
    ds::DataSource *dtsComprasPagamentos = nullptr;
    ds::Query *tblOrdensCompraPagamentos = nullptr;
    ds::DataSource *dtsOrdensCompraPagamentos = nullptr;
    ds::Query *tblVendasRecebimentos = nullptr;
    ds::DataSource *dtsVendasRecebimentos = nullptr;
    ds::Query *tblPedidosRecebimentos = nullptr;
    ds::DataSource *dtsPedidosRecebimentos = nullptr;
    // quotations, requisitions, consultations
    ds::Query *tblOrcamentos = nullptr;
    ds::DataSource *dtsOrcamentos = nullptr;
    ds::Query *tblOrcamentosProdutos = nullptr;
    ds::DataSource *dtsOrcamentosProdutos = nullptr;
    ds::Query *tblOrcamentosComponentes = nullptr;
    ds::DataSource *dtsOrcamentosComponentes = nullptr;
    ds::Query *tblCotacoes = nullptr;
    ds::DataSource *dtsCotacoes = nullptr;
    ds::Query *tblCotacoesProdutos = nullptr;
    ds::DataSource *dtsCotacoesProdutos = nullptr;
    ds::Query *tblRequisicoes = nullptr;
    ds::DataSource *dtsRequisicoes = nullptr;
    ds::Query *tblRequisicoesProdutos = nullptr;
    ds::DataSource *dtsRequisicoesProdutos = nullptr;
    ds::Query *tblConsultas = nullptr;
    ds::DataSource *dtsConsultas = nullptr;
    ds::Query *tblConsultasProdutos = nullptr;
    ds::DataSource *dtsConsultasProdutos = nullptr;
    // fiscal and sales registers
    ds::Query *tblCFOP = nullptr;
    ds::DataSource *dtsCFOP = nullptr;
    ds::Query *tblAliquotas = nullptr;
    ds::DataSource *dtsAliquotas = nullptr;
    ds::Query *tblAliquotasCfop = nullptr;
    ds::DataSource *dtsAliquotasCfop = nullptr;
    ds::Query *tblIcms = nullptr;
    ds::DataSource *dtsIcms = nullptr;
    ds::Query *tblSeries = nullptr;
    ds::DataSource *dtsSeries = nullptr;
    ds::Query *tblComissoes = nullptr;
    ds::DataSource *dtsComissoes = nullptr;
    ds::Query *tblVendedores = nullptr;
    ds::DataSource *dtsVendedores = nullptr;
    ds::Query *tblVendedoresPdv = nullptr;
    ds::DataSource *dtsVendedoresPdv = nullptr;
    ds::Query *tblVendedoresFabricantes = nullptr;
    ds::DataSource *dtsVendedoresFabricantes = nullptr;
    ds::Query *tblPontosVenda = nullptr;
    ds::DataSource *dtsPontosVenda = nullptr;
    ds::Query *tblIndicacoes = nullptr;
    ds::DataSource *dtsIndicacoes = nullptr;
    ds::Query *tblClientesMovimento = nullptr;
    ds::DataSource *dtsClientesMovimento = nullptr;
    ds::Query *tblClientesProdutos = nullptr;
    ds::DataSource *dtsClientesProdutos = nullptr;
    // other registers
    ds::Query *tblTransportadoras = nullptr;
    ds::DataSource *dtsTransportadoras = nullptr;
    ds::Query *tblTransportadorasContatos = nullptr;
    ds::DataSource *dtsTransportadorasContatos = nullptr;
    ds::Query *tblMotoristas = nullptr;
    ds::DataSource *dtsMotoristas = nullptr;
    ds::Query *tblRotas = nullptr;
    ds::DataSource *dtsRotas = nullptr;
    ds::Query *tblAplicacoes = nullptr;
    ds::DataSource *dtsAplicacoes = nullptr;
    ds::Query *tblAcabamentos = nullptr;
    ds::DataSource *dtsAcabamentos = nullptr;
    // -- end commercial



    // ================================================================ prices (udtmDarvoPrecos.cpp)
    // -- begin prices
    // A price rounded by the configuration's rounding mode (TP_ARREDONDAMENTO of the current
    // tblConfiguracao row), then to cents.
    core::Money ArredondarPreco(core::Money Valor);
    // On the current tblProdutos row, when it is in edit or insert and TP_CALCULO is "S":
    // the six sale prices from the cost and the margins ...
    void CalcularPrecosVenda();
    // ... and the six margins from the cost and the sale prices. Without a cost there is
    // no margin: nothing changes and a ds::Error says why; likewise when a margin would
    // not fit its column.
    void CalcularMargens();
    // -- end prices



    // ================================================================ balances (udtmDarvoSaldos.cpp)
    // -- begin balances
    // The quantity of a product in a location at the end of a day, of one lot ("000000" or
    // blank: every lot). Leaves dtmSistema's qryConsulta open on its query and tblProdutos on
    // the product.
    double SaldoEstoque(int produto, int estoque, const QDateTime &data, const QString &lote);
    // SaldoEstoque summed over every location of tblEstoques, every lot; leaves tblEstoques
    // past its last row.
    double SaldoTotal(int produto, const QDateTime &data);
    double ConsumoMedio(int produto, int estoque, int meses);
    double QuantidadeReservada(int produto, int estoque);
    double QuantidadeEncomendada(int produto, int estoque);
    // -- end balances



    // ================================================================ record rules (udtmDarvoRegras.cpp)
    // -- begin rules
    // The creation handler, run by the constructor: the first series and the five product
    // types on empty tables, and the fix-ups of older databases at every start.
    void DataModuleCreate();
    // The first series and the product types of an empty database, in the unit of work in
    // progress.
    void semear(bool series, bool tipos);
    // One line of the sales audit log of the point-of-sale module; nothing in any other.
    void RegistrarAuditoria(const QString &Acao);
    // The document number most recently taken by a post rule (empty in manual numbering).
    QString UltimaNumeracao() const { return m_ultimaNumeracao; }
    // A document typed as a draft takes its number when it is confirmed, not at its first
    // save: one abandoned on the way leaves no gap. While deferred, the post rule numbers
    // nothing, and Numerar gives the row its number (in edit or insert) as the rule would.
    void AdiarNumeracao(const ds::Dataset &documento, bool adiar);
    void Numerar(ds::Dataset &documento);

    // Insert rules that are more than an ID and fixed values.
    void tblProdutosAfterInsert(ds::Dataset &DataSet);
    void tblProdutosSeriesAfterInsert(ds::Dataset &DataSet);
    void tblEntradasAfterInsert(ds::Dataset &DataSet);
    void tblSaidasAfterInsert(ds::Dataset &DataSet);
    void tblSaidasProdutosAfterInsert(ds::Dataset &DataSet);
    void tblTranferenciasAfterInsert(ds::Dataset &DataSet);
    void tblInventarioAfterInsert(ds::Dataset &DataSet);
    void tblComprasAfterInsert(ds::Dataset &DataSet);
    void tblComprasProdutosAfterInsert(ds::Dataset &DataSet);
    void tblOrdensCompraAfterInsert(ds::Dataset &DataSet);
    void tblPedidosAfterInsert(ds::Dataset &DataSet);
    void tblDevolucoesAfterInsert(ds::Dataset &DataSet);
    void tblRetornoAfterInsert(ds::Dataset &DataSet);
    void tblOrcamentosAfterInsert(ds::Dataset &DataSet);
    void tblCotacoesAfterInsert(ds::Dataset &DataSet);
    void tblRequisicoesAfterInsert(ds::Dataset &DataSet);
    void tblConsultasAfterInsert(ds::Dataset &DataSet);
    void tblIndicacoesAfterInsert(ds::Dataset &DataSet);
    void tblComprasPagamentosAfterInsert(ds::Dataset &DataSet);
    void tblOrdensCompraPagamentosAfterInsert(ds::Dataset &DataSet);
    void tblPedidosRecebimentosAfterInsert(ds::Dataset &DataSet);
    void tblVendasAfterInsert(ds::Dataset &DataSet);
    void tblVendasRecebimentosAfterInsert(ds::Dataset &DataSet);
    void tblVendasProdutosAfterInsert(ds::Dataset &DataSet);

    // Post rules beyond the number and the stamp.
    void tblVendasBeforePost(ds::Dataset &DataSet);
    void tblVendasProdutosBeforePost(ds::Dataset &DataSet);
    void tblComprasPagamentosBeforePost(ds::Dataset &DataSet);
    void tblPedidosRecebimentosBeforePost(ds::Dataset &DataSet);
    void tblProdutosEstoquesBeforePost(ds::Dataset &DataSet);

    // A detail row of a master still being inserted saves the master first (shared by
    // every detail).
    void tblEntradasProdutosBeforeInsert(ds::Dataset &DataSet);

    // Calculated fields.
    void tblPedidosCalcFields(ds::Dataset &DataSet);        // orders, sale orders
    void tblOrdensCompraCalcFields(ds::Dataset &DataSet);   // purchase orders
    void tblCotacoesCalcFields(ds::Dataset &DataSet);
    void tblOrcamentosCalcFields(ds::Dataset &DataSet);     // quotations, consultations
    void tblPedidosVendasCalcFields(ds::Dataset &DataSet);  // sales of an order, its history
    void tblPedidosProdutosCalcFields(ds::Dataset &DataSet);
    void tblProdutosFormatosCalcFields(ds::Dataset &DataSet);
    void tblVendasProdutosCalcFields(ds::Dataset &DataSet);

    // The sale lines' taxes.
    void tblVendasProdutosTP_IPI_CALCULOChange(ds::Field &Sender);
    void tblVendasProdutosTP_PIS_CALCULOChange(ds::Field &Sender);
    void tblVendasProdutosTP_COFINS_CALCULOChange(ds::Field &Sender);
    void tblVendasProdutosPR_ICMSChange(ds::Field &Sender);
    void tblVendasProdutosPR_ICMS_STChange(ds::Field &Sender);
    // -- end rules



private:
    void declareRegisters();   // udtmDarvo.cpp
    void declareCommercial();  // udtmDarvoComercial.cpp
    void bindRecordRules();    // udtmDarvoRegras.cpp
    QString m_ultimaNumeracao;
    struct Numerado {
        QString tabela, campo;
    };
    QHash<const ds::Dataset *, Numerado> m_numerados;  // the numbered documents
    QSet<const ds::Dataset *> m_numeracaoAdiada;
    QChar m_prefixoRecebimento;  // of sale receivable descriptions; nothing sets it
};

extern TdtmDarvo *dtmDarvo;
