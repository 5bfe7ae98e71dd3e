#pragma once
#include "data/DataModule.h"

// The production data module: a product's bill of materials and process steps (edited on
// the product form), the machines and operations they choose from, the module's
// configuration row, and the production orders, entries, returns and packaging that the
// suite's production program writes and this one only reads.
class TdtmGrelmon : public data::DataModule {
    Q_OBJECT
public:
    explicit TdtmGrelmon(QObject *parent = nullptr);
    ~TdtmGrelmon() override;

    // Seeds the configuration row when the table has none; run at every creation.
    void DataModuleCreate();

    ds::Query *tblProdutosComposicao = nullptr;
    ds::Query *tblProdutosProcessos = nullptr;
    ds::Query *tblMaquinas = nullptr;
    ds::Query *tblOperacoes = nullptr;
    ds::Query *tblConfiguracao = nullptr;
    ds::Query *tblTiposOrdens = nullptr;
    ds::Query *tblOrdens = nullptr;
    ds::Query *tblOrdensComposicao = nullptr;
    ds::Query *tblOrdensParciais = nullptr;
    ds::Query *tblOrdensProcessos = nullptr;
    ds::Query *tblOrdensPartes = nullptr;
    ds::Query *IBOQuery1 = nullptr;
    ds::Query *tblOperadores = nullptr;
    ds::Query *tblEntradas = nullptr;
    ds::Query *tblEntradasProdutos = nullptr;
    ds::Query *tblRetornos = nullptr;
    ds::Query *tblRetornosProdutos = nullptr;
    ds::Query *tblEmbalagens = nullptr;
    ds::Query *tblParadas = nullptr;

    ds::DataSource *dtsProdutosComposicao = nullptr;
    ds::DataSource *dtsProdutosProcessos = nullptr;
    ds::DataSource *dtsMaquinas = nullptr;
    ds::DataSource *dtsOperacoes = nullptr;
    ds::DataSource *dtsConfiguracao = nullptr;
    ds::DataSource *dtsTiposOrdens = nullptr;
    ds::DataSource *dtsOrdens = nullptr;
    ds::DataSource *dtsOrdensComposicao = nullptr;
    ds::DataSource *dtsOrdensParciais = nullptr;
    ds::DataSource *dtsOrdensProcessos = nullptr;
    ds::DataSource *dtsOrdensPartes = nullptr;
    ds::DataSource *wwDataSource1 = nullptr;
    ds::DataSource *dtsOperadores = nullptr;
    ds::DataSource *dtsEntradas = nullptr;
    ds::DataSource *dtsEntradasProdutos = nullptr;
    ds::DataSource *dtsRetornos = nullptr;
    ds::DataSource *dtsRetornosProdutos = nullptr;
    ds::DataSource *dtsEmbalagens = nullptr;
    ds::DataSource *dtsParadas = nullptr;

    // ---- record rules; each acts on the dataset that raised it (the twins share them)
    void tblProdutosComposicaoAfterInsert(ds::Dataset &dataSet);
    void tblProdutosProcessosAfterInsert(ds::Dataset &dataSet);
    void tblMaquinasAfterInsert(ds::Dataset &dataSet);
    void tblOperacoesAfterInsert(ds::Dataset &dataSet);
    void tblOperadoresAfterInsert(ds::Dataset &dataSet);
    void tblTiposOrdensAfterInsert(ds::Dataset &dataSet);
    void tblOrdensAfterInsert(ds::Dataset &dataSet);
    void tblOrdensComposicaoAfterInsert(ds::Dataset &dataSet);
    void tblOrdensParciaisAfterInsert(ds::Dataset &dataSet);
    void tblOrdensPartesAfterInsert(ds::Dataset &dataSet);
    void tblEntradasAfterInsert(ds::Dataset &dataSet);
    void tblEntradasProdutosAfterInsert(ds::Dataset &dataSet);
    void tblRetornosAfterInsert(ds::Dataset &dataSet);
    void tblRetornosProdutosAfterInsert(ds::Dataset &dataSet);
    void tblEmbalagensAfterInsert(ds::Dataset &dataSet);
    // A detail's first row saves a master still being inserted and leaves it in edit.
    void MestrePrimeiro(ds::Dataset &dataSet);
    void tblOrdensBeforePost(ds::Dataset &dataSet);
    void tblOrdensComposicaoAfterPost(ds::Dataset &dataSet);
    void tblRetornosProdutosCalcFields(ds::Dataset &dataSet);

private:
    void declareProducts();
    void declareOrders();
    void declareOthers();
    void bindRecordRules();
    // The next number of the current order type, taken in the database.
    QString ProximaOrdem();
};

extern TdtmGrelmon *dtmGrelmon;
