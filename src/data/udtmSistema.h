#pragma once
#include <functional>
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "os/AppVerInfo.h"
#include "os/RegistrySetting.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db { class Connection; class Error; }
namespace ds { class ScriptRunner; }
namespace report { class Report; class DatasetPipeline; class CallbackPipeline; }

// Counter-printer settings, read at start-up from the counter-printer file.
struct TImpressora40 {
    QString Nome = QStringLiteral("LPT1");
    int Avanco = 9;
    QString Cortar = QStringLiteral("N");
    int Vias = 1;
    QString Tipo = QStringLiteral("M");
    QString Impressao = QStringLiteral("P");
};

// The system data module: configuration, the one database connection, the datasets over
// the SIS_ tables with their record rules, record IDs and document numbering, and the
// values of the logged-in user.
class TdtmSistema : public QObject {
    Q_OBJECT
public:
    // Where the program looks for its files; the defaults are the running program's.
    struct Environment {
        QString programFolder;           // folder of the program file (sistema.ini lies there)
        QStringList arguments;           // command-line parameters, without the program name
        QString counterPrinterSettings;  // the counter-printer file; empty = the system's
    };

    explicit TdtmSistema(QObject *parent = nullptr);
    TdtmSistema(const Environment &environment, QObject *parent = nullptr);
    ~TdtmSistema() override;

    // ---- public fields
    int IdUsuario = 0;
    QString NomeUsuario;
    QString CentrosCusto;
    QVariant IdFuncionario;
    int IdGrupo = 0;
    QString AvisoBackup;
    QString CaminhoBanco;
    QString PastaSistema;
    QString PastaProdutos;
    QString PastaFuncionarios;
    QString PastaCandidatos;
    QString PastaAlunos;
    QString PastaPonto;
    QString BancoTemp;
    TImpressora40 Impressora40;
    QString Modulo;
    QString EmailNome;
    QString EmailEndereco;
    QString FormularioAtual;
    QString TipoInstalacao;
    QString SeletorBanco;
    QString VersaoPrograma;
    QStringList NotasVersao;
    bool AjustarDataHora = true;

    // ---- components
    db::Connection *IBODatabase = nullptr;
    ds::Query *qryConsulta = nullptr;
    ds::ScriptRunner *IB_Script = nullptr;
    os::TAppVerInfo AppVerInfo;
    os::TRegistrySetting regOcultarNotas;

    ds::Query *tblEmpresa = nullptr;
    ds::Query *tblCodigos = nullptr;
    ds::Query *tblUsuarios = nullptr;
    ds::Query *tblAcessos = nullptr;
    ds::Query *tblGrupos = nullptr;
    ds::Query *tblGruposAcessos = nullptr;
    ds::Query *tblGruposUsuarios = nullptr;
    ds::Query *tblIdentificacaoISO = nullptr;
    ds::Query *tblVersao = nullptr;
    ds::Query *tblServerDateTime = nullptr;
    ds::Query *tblNumeracao = nullptr;
    ds::Query *tblRelatorios = nullptr;
    ds::Query *tblBackup = nullptr;
    ds::Query *tblInternet = nullptr;
    ds::Query *tblImpressoras = nullptr;
    ds::Query *tblMigracoes = nullptr;

    ds::DataSource *dtsEmpresa = nullptr;
    ds::DataSource *dtsCodigos = nullptr;
    ds::DataSource *dtsUsuarios = nullptr;
    ds::DataSource *dtsAcessos = nullptr;
    ds::DataSource *dtsGrupos = nullptr;
    ds::DataSource *dtsGruposAcessos = nullptr;
    ds::DataSource *dtsGruposUsuarios = nullptr;
    ds::DataSource *dtsIdentificacaoISO = nullptr;
    ds::DataSource *dtsVersao = nullptr;
    ds::DataSource *dtsServerDateTime = nullptr;
    ds::DataSource *dtsNumeracao = nullptr;
    ds::DataSource *dtsRelatorios = nullptr;
    ds::DataSource *dtsBackup = nullptr;
    ds::DataSource *dtsInternet = nullptr;
    ds::DataSource *dtsImpressoras = nullptr;
    ds::DataSource *dtsMigracoes = nullptr;

    // Report pipelines: the templates, the company header of every report, and the
    // program's version texts (answered by pplSistemaGetFieldValue).
    report::DatasetPipeline *pplRelatorios = nullptr;
    report::DatasetPipeline *pplEmpresa = nullptr;
    report::CallbackPipeline *pplSistema = nullptr;

    // ---- operations
    void DataModuleCreate();
    void tmrConexaoTimer();
    void IBODatabaseAfterConnect();
    void IBODatabaseError(const db::Error &error, bool &raise);
    void IB_ScriptError(const db::Error &error, const QString &statement);
    QDateTime DataHoraServidor();

    // Record IDs and document numbers.
    int ProximoCodigo(const QString &tabela);
    // quantidade consecutive record IDs in one step, as many calls of ProximoCodigo would give
    // them: the first is returned and the counter stands at the last.
    int ReservarCodigos(const QString &tabela, int quantidade);
    QString ProximaNumeracao(const QString &tabela);
    bool NumeracaoConfere(const QString &tabela, const QString &numero);
    bool DevolverNumeracao(const QString &tabela, const QString &numero);
    bool NumeracaoAutomatica(const QString &tabela);

    // Start of every run of the start-up sequence (update check and release notes): runs
    // what the frame hands in at start-up as iniciarSistema; nothing without it.
    void IniciarSistema();
    std::function<void()> iniciarSistema;

    // Whether the logged-in user's group may use the access code ("PMQ.02.15"): only a
    // row of the group's rights that is not "S" refuses it.
    bool TemAcesso(const QString &codigo);

    // Shows the report's preview modally and returns once it is closed. The report's data
    // must be ready before the call. The preview is a screen of the frame, which hands it in
    // at start-up.
    void VisualizarRelatorio(report::Report *relatorio);
    using Visualizador = std::function<void(report::Report *)>;
    static void setVisualizador(Visualizador visualizador);
    // "CD_VERSAO", "TX_MODULO", "TX_SISTEMA" (exactly so): the program's version, file name
    // and company; any other name has no value.
    QVariant pplSistemaGetFieldValue(const QString &fieldName) const;

    // ---- record rules
    void Carimbar(ds::Dataset &dataset);          // ID_USUARIO and DT_ATUALIZACAO
    void CarimbarData(ds::Dataset &dataset);      // DT_ATUALIZACAO only
    void tblNumeracaoBeforePost(ds::Dataset &dataset);
    void tblGruposAcessosCalcFields(ds::Dataset &dataset);  // NR_IMAGEM for the rights screens

private:
    ds::Query *makeQuery(const QString &name, const QString &sql, ds::DataSource **source);
    void declareFields();
    void bindRecordRules();
    void readCounterPrinter();
    // Whether a first row the program seeds is missing; seeds the missing ones.
    bool faltamLinhasIniciais();
    void semear();
    void createReportPipelines();

    Environment m_env;
    int m_closeAtProcessEnd = 0;  // the clean-up that closes the connection when the process ends
};

// "00000": at least five digits, zero-padded, a leading minus for negatives.
QString FormatarNumeracao(qint64 numero);

extern TdtmSistema *dtmSistema;
