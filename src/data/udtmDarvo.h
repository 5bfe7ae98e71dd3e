#pragma once
#include "core/Money.h"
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

private:
    void declareRegisters();   // udtmDarvo.cpp
    void declareCommercial();  // udtmDarvoComercial.cpp
};

extern TdtmDarvo *dtmDarvo;
