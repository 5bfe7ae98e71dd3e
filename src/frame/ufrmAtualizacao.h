#pragma once
#include "db/Error.h"
#include "frame/umstMaster.h"

#include <QJsonObject>
#include <QUrlQuery>
#include <chrono>
#include <functional>

class QLabel;
class QNetworkAccessManager;
class QPushButton;

// The update check of each start: asks the suite's web endpoint ([Remoto] Api of
// sistema.ini) for the latest version, the latest database migration and the release
// notes. A newer version is offered (or, in mode "A", applied at once) by starting the
// suite's updater; otherwise the notes are kept for TfrmNotas and the migrations the
// database lacks are applied one by one, each recorded in SIS_MIGRACOES. The check closes
// the dialog by itself; an endpoint that is refused, fails, stops answering or takes too
// long lets the start go on with nothing changed. A migration that cannot be had or
// recorded stops the later ones and is tried again on the next start, the dialog staying
// open with it on its status bar; one whose statements failed in part is recorded, and its
// failures logged. Nothing of the check or the migrations can be cancelled: the dialog
// refuses to close while they run (a close would skip the suite's migrations at every
// start), and the limits of each request bound the wait instead.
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
    // False when a migration could not be had or recorded: the later ones wait for the
    // next start.
    bool AplicarMigracoes();

    // The endpoint configured in the program folder's sistema.ini, empty when none.
    static QString EnderecoConfigurado();
    // The pause that lets each step be read on the screen.
    static inline std::chrono::milliseconds Pausa{1000};
    // How long a request may go without receiving anything before it counts as unanswered.
    static inline std::chrono::milliseconds TempoLimite{30000};
    // The longest a request may take in all, however steadily its reply keeps coming.
    static inline std::chrono::milliseconds PrazoMaximo{120000};
    // The largest reply taken: room for any script or notes, none to exhaust the memory.
    static constexpr qint64 TamanhoMaximo = 16 * 1024 * 1024;

private:
    struct RespostaHttp {
        int status = 0;       // HTTP status; 0 when there was no answer
        QByteArray corpo;
        QString erro;         // why the answer is not usable; empty when it is
    };
    RespostaHttp obter(const QString &caminho, const QUrlQuery &parametros = {});
    void aguardar(std::chrono::milliseconds tempo);
    void terminar(int resultado);
    // Runs the script, logging each statement that failed; how many did.
    int executarScript(int id, const QString &descricao, const QString &script);
    // Throws db::Error.
    void registrarMigracao(int id, const QString &descricao);
    void falhaMigracao(const QString &texto);
    void registrarNoLog(const QStringList &linhas);

    // The check or the migrations are under way: the dialog stays open.
    bool m_ocupado = false;
};

namespace ds { class ScriptRunner; }

namespace frame {

// What each run of the start-up sequence begins with: the update check (when an endpoint
// is configured), then the release notes unless the user hid them.
void IniciarSistema();

// A statement of a script that failed, with the server's answer.
struct ComandoComErro {
    db::Error erro;
    QString comando;
};

// Runs a script the way the suite writes its scripts: statement by statement, each one
// committed (its own COMMITs as well), so that what one adds the next can use. A
// statement that fails does not stop the rest; the ones that failed are returned, in
// order, for the caller to judge and log. One that resolvida settles as it fails (before the
// next statement runs) is left out; it may put the failure that stands in its place.
QList<ComandoComErro> ExecutarScript(ds::ScriptRunner &runner, const QString &script,
                                     const std::function<bool(ComandoComErro &)> &resolvida = {});

// An entry of the program folder's error log, under the given form's name; a log that
// cannot be written is left alone (the caller tells the user by other means).
void RegistrarNoLog(const QString &formulario, const QStringList &linhas);

} // namespace frame
