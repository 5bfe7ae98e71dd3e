#pragma once
#include "data/DataModule.h"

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



    // -- end prices

private:
    void declareRegisters();   // udtmDarvo.cpp
    void declareCommercial();  // udtmDarvoComercial.cpp
};

extern TdtmDarvo *dtmDarvo;
