#pragma once
#include "data/DataModule.h"
#include "core/Money.h"
#include "data/uExtenso.h"

#include <QDate>
#include <QPointer>
#include <QString>

// The finance data module: the finance tables of the shared database as live datasets
// (clients, suppliers, chart of accounts, cost centres, forms and terms, payables and
// receivables, bank and cash accounts ...) and the rules every module of the suite applies
// when it writes them. This program reads its lists; the rules keep the module whole for
// the rows the suite's other modules write through it.
class TdtmBresmoltra : public data::DataModule {
    Q_OBJECT
public:
    explicit TdtmBresmoltra(QObject *parent = nullptr);
    ~TdtmBresmoltra() override;

    // ---- public fields (kept while the module lives, never saved)
    QString CodigoCadastro;      // code drawn for the client or supplier being inserted
    int ContaExcluir = 0;        // account of the record being deleted
    QString OrigemPlanoContas;   // "C": records mirror their account; "P": accounts mirror records
    QString CadastroTipoF;       // "S": new clients are registered as "F"
    QString Inicial;
    QString PagamentoParcial;    // "S" while a partial payment waits for its remainder entry
    core::Money ValorRestante;   // that remainder
    double TaxaJuros = 0;        // daily interest and fine percent of the client receivables
    double TaxaMulta = 0;
    QDate DataCalculo;
    QString NacionalidadePadrao;
    QString NaturalidadePadrao;

    TExtenso Extenso;  // "real"/"reais"

    // ---- datasets and their data sources
    ds::Query *tblConfiguracao = nullptr;
    ds::Query *tblClientes = nullptr;
    ds::Query *tblClientesRecebimentos = nullptr;
    ds::Query *tblClientesContatos = nullptr;
    ds::Query *tblClientesComerciais = nullptr;
    ds::Query *tblClientesBancos = nullptr;
    ds::Query *tblClientesCheques = nullptr;
    ds::Query *tblClientesSpc = nullptr;
    ds::Query *tblClientesRelacoes = nullptr;
    ds::Query *tblFornecedores = nullptr;
    ds::Query *tblFornecedoresContatos = nullptr;
    ds::Query *tblFornecedoresPagamentos = nullptr;
    ds::Query *tblFornecedoresComerciais = nullptr;
    ds::Query *tblFornecedoresBancos = nullptr;
    ds::Query *tblFornecedoresProdutos = nullptr;
    ds::Query *tblPlanoContas = nullptr;
    ds::Query *tblContasDebito = nullptr;
    ds::Query *tblContasCredito = nullptr;
    ds::Query *tblContasReceitas = nullptr;
    ds::Query *tblContasDespesas = nullptr;
    ds::Query *tblContasCorrente = nullptr;
    ds::Query *tblReceitasSinteticas = nullptr;
    ds::Query *tblCentrosCusto = nullptr;
    ds::Query *tblCentrosCustoPai = nullptr;
    ds::Query *tblFormasPagamento = nullptr;
    ds::Query *tblFormasRecebimento = nullptr;
    ds::Query *tblFormasRecebimentoPrazos = nullptr;
    ds::Query *tblFormasRecebimentoTaxas = nullptr;
    ds::Query *tblPrazosPagamento = nullptr;
    ds::Query *tblPrazosPagamentoParc = nullptr;
    ds::Query *tblPrazosPagamentoFixo = nullptr;
    ds::Query *tblPrazosRecebimento = nullptr;
    ds::Query *tblPrazosRecebimentoParc = nullptr;
    ds::Query *tblPrazosRecebimentoFixo = nullptr;
    ds::Query *tblTiposDocumentos = nullptr;
    ds::Query *tblTiposPagamento = nullptr;
    ds::Query *tblTiposRecebimento = nullptr;
    ds::Query *tblMensagens = nullptr;
    ds::Query *tblAlineas = nullptr;
    ds::Query *tblIndices = nullptr;
    ds::Query *tblIndicesPercentuais = nullptr;
    ds::Query *tblFinanciamentos = nullptr;
    ds::Query *tblCarteiras = nullptr;
    ds::Query *tblPatrimonio = nullptr;
    ds::Query *tblPatrimonioHistorico = nullptr;
    ds::Query *tblPatrimonioManutencao = nullptr;
    ds::Query *tblPagamentos = nullptr;
    ds::Query *tblPagamentosCustos = nullptr;
    ds::Query *tblPagamentosCheques = nullptr;
    ds::Query *tblRecebimentos = nullptr;
    ds::Query *tblRecebimentosCustos = nullptr;
    ds::Query *tblContratosClientes = nullptr;
    ds::Query *tblContratosRecebimentos = nullptr;
    ds::Query *tblContratosFornecedores = nullptr;
    ds::Query *tblContratosPagamentos = nullptr;
    ds::Query *tblContasBancarias = nullptr;
    ds::Query *tblBancario = nullptr;
    ds::Query *tblBancarioPagamentos = nullptr;
    ds::Query *tblBancarioRecebimentos = nullptr;
    ds::Query *tblBancarioTransferencias = nullptr;
    ds::Query *tblBancarioEmitidos = nullptr;
    ds::Query *tblBancarioCompensados = nullptr;
    ds::Query *tblCheques = nullptr;
    ds::Query *tblChequesPagamentos = nullptr;
    ds::Query *tblChequesTransferencias = nullptr;
    ds::Query *tblRemessas = nullptr;
    ds::Query *tblContasCaixa = nullptr;
    ds::Query *tblCaixa = nullptr;
    ds::Query *tblCaixaPagamentos = nullptr;
    ds::Query *tblCaixaRecebimentos = nullptr;
    ds::Query *tblCaixaTransferencias = nullptr;
    ds::Query *tblTransferencias = nullptr;

    ds::DataSource *dtsConfiguracao = nullptr;
    ds::DataSource *dtsClientes = nullptr;
    ds::DataSource *dtsClientesRecebimentos = nullptr;
    ds::DataSource *dtsClientesContatos = nullptr;
    ds::DataSource *dtsClientesComerciais = nullptr;
    ds::DataSource *dtsClientesBancos = nullptr;
    ds::DataSource *dtsClientesCheques = nullptr;
    ds::DataSource *dtsClientesSpc = nullptr;
    ds::DataSource *dtsClientesRelacoes = nullptr;
    ds::DataSource *dtsFornecedores = nullptr;
    ds::DataSource *dtsFornecedoresContatos = nullptr;
    ds::DataSource *dtsFornecedoresPagamentos = nullptr;
    ds::DataSource *dtsFornecedoresComerciais = nullptr;
    ds::DataSource *dtsFornecedoresBancos = nullptr;
    ds::DataSource *dtsFornecedoresProdutos = nullptr;
    ds::DataSource *dtsPlanoContas = nullptr;
    ds::DataSource *dtsContasDebito = nullptr;
    ds::DataSource *dtsContasCredito = nullptr;
    ds::DataSource *dtsContasReceitas = nullptr;
    ds::DataSource *dtsContasDespesas = nullptr;
    ds::DataSource *dtsContasCorrente = nullptr;
    ds::DataSource *dtsReceitasSinteticas = nullptr;
    ds::DataSource *dtsCentrosCusto = nullptr;
    ds::DataSource *dtsCentrosCustoPai = nullptr;
    ds::DataSource *dtsFormasPagamento = nullptr;
    ds::DataSource *dtsFormasRecebimento = nullptr;
    ds::DataSource *dtsFormasRecebimentoPrazos = nullptr;
    ds::DataSource *dtsFormasRecebimentosTaxas = nullptr;
    ds::DataSource *dtsPrazosPagamento = nullptr;
    ds::DataSource *dtsPrazosPagamentoParc = nullptr;
    ds::DataSource *dtsPrazosPagamentoFixo = nullptr;
    ds::DataSource *dtsPrazosRecebimento = nullptr;
    ds::DataSource *dtsPrazosRecebimentoParc = nullptr;
    ds::DataSource *dtsPrazosRecebimentoFixo = nullptr;
    ds::DataSource *dtsTiposDocumentos = nullptr;
    ds::DataSource *dtsTiposPagamento = nullptr;
    ds::DataSource *dtsTiposRecebimento = nullptr;
    ds::DataSource *dtsMensagens = nullptr;
    ds::DataSource *dtsAlineas = nullptr;
    ds::DataSource *dtsIndices = nullptr;
    ds::DataSource *dtsIndicesPercentuais = nullptr;
    ds::DataSource *dtsFinanciamentos = nullptr;
    ds::DataSource *dtsPatrimonio = nullptr;
    ds::DataSource *dtsPatrimonioHistorico = nullptr;
    ds::DataSource *dtsPatrimonioManutencao = nullptr;
    ds::DataSource *dtsPagamentos = nullptr;
    ds::DataSource *dtsPagamentosCustos = nullptr;
    ds::DataSource *dtsPagamentosCheques = nullptr;
    ds::DataSource *dtsRecebimentos = nullptr;
    ds::DataSource *dtsRecebimentosCustos = nullptr;
    ds::DataSource *dtsContratosClientes = nullptr;
    ds::DataSource *dtsContratosRecebimentos = nullptr;
    ds::DataSource *dtsContratosFornecedores = nullptr;
    ds::DataSource *dtsContratosPagamentos = nullptr;
    ds::DataSource *dtsContasBancarias = nullptr;
    ds::DataSource *dtsBancario = nullptr;
    ds::DataSource *dtsBancarioPagamentos = nullptr;
    ds::DataSource *dtsBancarioRecebimentos = nullptr;
    ds::DataSource *dtsBancarioTransferencias = nullptr;
    ds::DataSource *dtsBancarioEmitidos = nullptr;
    ds::DataSource *dtsBancarioCompensados = nullptr;
    ds::DataSource *dtsCheques = nullptr;
    ds::DataSource *dtsChequesPagamentos = nullptr;
    ds::DataSource *dtsChequesTransferencias = nullptr;
    ds::DataSource *dtsRemessas = nullptr;
    ds::DataSource *dtsContasCaixa = nullptr;
    ds::DataSource *dtsCaixa = nullptr;
    ds::DataSource *dtsCaixaPagamentos = nullptr;
    ds::DataSource *dtsCaixaRecebimentos = nullptr;
    ds::DataSource *dtsCaixaTransferencias = nullptr;
    ds::DataSource *dtsTransferencias = nullptr;

    // ---- record rules (udtmBresmoltraRegras.cpp), bound in bindRecordRules()
    void DataModuleCreate();
    void DataSetMasterFirst(ds::Dataset &DataSet);
    void tblClientesAfterInsert(ds::Dataset &DataSet);
    void tblClientesBeforePost(ds::Dataset &DataSet);
    void tblClientesCalcFields(ds::Dataset &DataSet);
    void tblClientesBeforeDelete(ds::Dataset &DataSet);  // also suppliers, bank and cash accounts
    void tblClientesAfterDelete(ds::Dataset &DataSet);
    void tblFornecedoresAfterInsert(ds::Dataset &DataSet);
    void tblFornecedoresBeforePost(ds::Dataset &DataSet);
    void tblFornecedoresProdutosAfterInsert(ds::Dataset &DataSet);
    void tblContasBancariasBeforePost(ds::Dataset &DataSet);
    void tblContasCaixaBeforePost(ds::Dataset &DataSet);
    void tblPlanoContasBeforePost(ds::Dataset &DataSet);
    void tblPlanoContasAfterPost(ds::Dataset &DataSet);
    void tblCentrosCustoAfterOpen(ds::Dataset &DataSet);
    void tblCentrosCustoAfterPost(ds::Dataset &DataSet);
    void tblBancarioAfterPost(ds::Dataset &DataSet);
    void tblBancarioCalcFields(ds::Dataset &DataSet);
    void tblCaixaAfterPost(ds::Dataset &DataSet);
    void tblCaixaCalcFields(ds::Dataset &DataSet);
    void tblContasReceitasCalcFields(ds::Dataset &DataSet);
    void tblContasDespesasCalcFields(ds::Dataset &DataSet);
    void tblPagamentosCalcFields(ds::Dataset &DataSet);
    void tblPagamentosBeforePost(ds::Dataset &DataSet);
    void tblPagamentosAfterPost(ds::Dataset &DataSet);
    void tblPagamentosAfterCancel(ds::Dataset &DataSet);
    void tblChequesCalcFields(ds::Dataset &DataSet);
    void tblChequesBeforePost(ds::Dataset &DataSet);
    void tblChequesTransferenciasAfterInsert(ds::Dataset &DataSet);
    void tblRemessasAfterInsert(ds::Dataset &DataSet);
    void tblContratosRecebimentosAfterInsert(ds::Dataset &DataSet);
    void tblContratosRecebimentosBeforePost(ds::Dataset &DataSet);
    void tblRecebimentosAfterInsert(ds::Dataset &DataSet);
    void tblRecebimentosBeforePost(ds::Dataset &DataSet);
    void tblRecebimentosAfterPost(ds::Dataset &DataSet);
    void tblRecebimentosCalcFields(ds::Dataset &DataSet);
    void tblClientesRecebimentosCalcFields(ds::Dataset &DataSet);
    void tblPrazosPagamentoBeforePost(ds::Dataset &DataSet);
    void tblPrazosRecebimentoParcBeforePost(ds::Dataset &DataSet);
    void tblPrazosPagamentoFixoBeforePost(ds::Dataset &DataSet);  // also the receipt terms

private:
    void declareDatasets();  // udtmBresmoltra.cpp
    void bindRecordRules();  // udtmBresmoltraRegras.cpp

    // "(" + the amount in words + ")", " negativo)" closing a negative amount.
    QString PorExtenso(const core::Money &valor);
    // An analytic account appended to the chart for a mirrored record; its ID.
    int NovaConta(const QString &classificacao, const QString &origem, const QString &contaCorrente);
    // The mirrored account's title and status, when it is in the chart.
    void AtualizarConta(const QVariant &idPlanoConta, const QString &titulo, const QString &situacao);
    void AbrirPlanoContas();
    void AbrirConfiguracao();
    // A remainder entry after a partial payment: the values kept from the saved row copied
    // into a new row of the same dataset, the payment date becoming its due date.
    void LancarRestante(ds::Dataset &DataSet, const QStringList &colunas, const QString &dataPagamento);

    // The payables dataset whose post split off a partial payment, until its after-post lays
    // down the remainder: a cancelled or abandoned post drops it, so no other post does, and
    // the same row's post tried again after a failure keeps it.
    struct Restante {
        QPointer<ds::Dataset> dataset;
    } m_restante;
    bool restantePendente(ds::Dataset &DataSet) const;
    void descartarRestante();
};

extern TdtmBresmoltra *dtmBresmoltra;
