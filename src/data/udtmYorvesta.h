#pragma once
#include "data/DataModule.h"

// The client-relations data module: prospects with their contacts and history, the
// contact history of clients and suppliers, profiles, attendants and the address
// registers. This program only creates it; the suite's client-relations program edits it,
// so its rules are kept here for the rows anyone adds through it.
class TdtmYorvesta : public data::DataModule {
    Q_OBJECT
public:
    explicit TdtmYorvesta(QObject *parent = nullptr);
    ~TdtmYorvesta() override;

    ds::Query *tblPotenciais = nullptr;
    ds::Query *tblPotenciaisContatos = nullptr;
    ds::Query *tblPotenciaisHistorico = nullptr;
    ds::Query *tblPerfisClientes = nullptr;
    ds::Query *tblPerfisFornecedores = nullptr;
    ds::Query *tblPerfisPotenciais = nullptr;
    ds::Query *tblClientesHistorico = nullptr;
    ds::Query *tblFornecedoresHistorico = nullptr;
    ds::Query *tblOrigens = nullptr;
    ds::Query *tblSegmentos = nullptr;
    ds::Query *tblAtividades = nullptr;
    ds::Query *tblAcoes = nullptr;
    ds::Query *tblSituacoes = nullptr;
    ds::Query *tblConfiguracao = nullptr;
    ds::Query *tblAtendentes = nullptr;
    ds::Query *tblRegioes = nullptr;
    ds::Query *tblPaises = nullptr;
    ds::Query *tblEstados = nullptr;
    ds::Query *tblCidades = nullptr;
    ds::Query *tblBairros = nullptr;
    ds::Query *IBOQuery1 = nullptr;  // a second list of the districts, with their rules

    ds::DataSource *dtsPotenciais = nullptr;
    ds::DataSource *dtsPotenciaisContatos = nullptr;
    ds::DataSource *dtsPotenciaisHistorico = nullptr;
    ds::DataSource *dtsPerfisClientes = nullptr;
    ds::DataSource *dtsPerfisFornecedores = nullptr;
    ds::DataSource *dtsPerfisPotenciais = nullptr;
    ds::DataSource *dtsClientesHistorico = nullptr;
    ds::DataSource *dtsFornecedoresHistorico = nullptr;
    ds::DataSource *dtsOrigens = nullptr;
    ds::DataSource *dtsSegmentos = nullptr;
    ds::DataSource *dtsAtividades = nullptr;
    ds::DataSource *dtsAcoes = nullptr;
    ds::DataSource *dtsSituacoes = nullptr;
    ds::DataSource *dtsConfiguracao = nullptr;
    ds::DataSource *dtsAtendentes = nullptr;
    ds::DataSource *dtsRegioes = nullptr;
    ds::DataSource *dtsPaises = nullptr;
    ds::DataSource *dtsEstados = nullptr;
    ds::DataSource *dtsCidades = nullptr;
    ds::DataSource *dtsBairros = nullptr;
    ds::DataSource *DataSource1 = nullptr;  // bound to no dataset

    // ---- record rules; each acts on the dataset that raised it
    void tblPotenciaisAfterInsert(ds::Dataset &dataSet);
    void HistoricoAfterInsert(ds::Dataset &dataSet);
    void tblAtendentesAfterInsert(ds::Dataset &dataSet);
    // A detail's first row saves a master still being inserted and leaves it in edit.
    void MestrePrimeiro(ds::Dataset &dataSet);

private:
    void declareRegisters();
    void declareProspects();
    void bindRecordRules();
};

extern TdtmYorvesta *dtmYorvesta;
