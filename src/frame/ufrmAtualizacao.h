#pragma once
#include "frame/umstMaster.h"

#include <QJsonObject>
#include <QUrlQuery>
#include <chrono>

class QLabel;
class QNetworkAccessManager;
class QPushButton;

// The update check of each start: asks the suite's web endpoint ([Remoto] Api of
// sistema.ini) for the latest version, the latest database migration and the release
// notes. A newer version is offered (or, in mode "A", applied at once) by starting the
// suite's updater; otherwise the notes are kept for TfrmNotas and the migrations the
// database lacks are applied one by one, each script with its SIS_MIGRACOES row in one
// transaction. The check closes the dialog by itself; an endpoint that fails or does
// not answer in time lets the start go on with nothing changed. A migration that fails
// is rolled back whole, shown on the status bar, and tried again on the next start.
class TfrmAtualizacao : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmAtualizacao(QWidget *parent = nullptr);

    QLabel *txtMensagem = nullptr;
    QLabel *lblAtualizar = nullptr;
    QPushButton *btnAtualizar = nullptr;
    QPushButton *btnNaoAtualizar = nullptr;
    QNetworkAccessManager *IdHTTP = nullptr;

    // Base address of the endpoint; without one there is nothing to check.
    QString EnderecoApi;
    // The last JSON reply: the update check's, then each migration's.
    QJsonObject Resposta;

    void FormShow() override;
    bool FormCloseQuery() override;

    void VerificarAtualizacao();
    void OferecerAtualizacao();
    void btnAtualizarClick();
    int UltimaMigracao();
    // False when a migration could not be had or applied: the later ones wait for the
    // next start.
    bool AplicarMigracoes();

    // The endpoint configured in the program folder's sistema.ini, empty when none.
    static QString EnderecoConfigurado();
    // The pause that lets each step be read on the screen.
    static inline std::chrono::milliseconds Pausa{1000};
    // How long a request may take, answer included, before it counts as unanswered.
    static constexpr std::chrono::milliseconds TempoLimite{5000};

private:
    struct RespostaHttp {
        int status = 0;       // HTTP status; 0 when there was no answer
        QByteArray corpo;
        QString erro;         // why the answer is not usable; empty when it is
    };
    RespostaHttp obter(const QString &caminho, const QUrlQuery &parametros = {});
    void aguardar(std::chrono::milliseconds tempo);
    void terminar(int resultado);
    // Runs the script and records the migration in one transaction; throws db::Error.
    void aplicarMigracao(int id, const QString &descricao, const QString &script);
    void falhaMigracao(const QString &texto);

    bool m_ocupado = false;
};

// What each run of the start-up sequence begins with: the update check (when an endpoint
// is configured), then the release notes unless the user hid them.
namespace frame {
void IniciarSistema();
}
