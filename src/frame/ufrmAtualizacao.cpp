#include "frame/ufrmAtualizacao.h"

#include "data/ErrorLog.h"
#include "data/udtmRemoto.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "dataset/ScriptRunner.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "frame/Application.h"
#include "frame/Programs.h"
#include "data/uFuncoes.h"
#include "frame/ufrmNotas.h"
#include "os/Clock.h"
#include "os/Process.h"
#include "os/Shell.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kTamanhoDescricao = 40;  // SIS_MIGRACOES.TX_DESCRICAO

// A number sent as a JSON number or as numeric text; nullopt for anything else.
std::optional<qint64> inteiro(const QJsonValue &valor)
{
    if (valor.isDouble()) {
        const double d = valor.toDouble();
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 n = valor.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Dotted versions compared number by number ("1.10" after "1.9"), missing parts as 0.
// A version that is not all numbers is never newer.
bool versaoMaisNova(const QString &oferecida, const QString &atual)
{
    const QStringList a = oferecida.trimmed().split(QLatin1Char('.'));
    const QStringList b = atual.trimmed().split(QLatin1Char('.'));
    if (oferecida.trimmed().isEmpty())
        return false;
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        bool okA = true;
        bool okB = true;
        const qint64 x = i < a.size() ? a[i].toLongLong(&okA) : 0;
        const qint64 y = i < b.size() ? b[i].toLongLong(&okB) : 0;
        if (!okA || !okB)
            return false;
        if (x != y)
            return x > y;
    }
    return false;
}

// The notes, one per line; a final line break ends the last note, it adds none.
QStringList linhas(const QString &texto)
{
    if (texto.isEmpty())
        return {};
    QStringList lista = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lista.size() > 1 && lista.last().isEmpty())
        lista.removeLast();
    return lista;
}

// The migration's number as the status bar shows it: its first two characters, the way
// the suite's other programs show it ("12" for migration 123).
QString idNaBarra(const QJsonValue &id)
{
    const std::optional<qint64> n = inteiro(id);
    const QString texto = id.isString() ? id.toString() : n ? QString::number(*n) : QString();
    return texto.left(2);
}

} // namespace

TfrmAtualizacao::TfrmAtualizacao(QWidget *parent) : TmstMaster(parent)
{
    setObjectName(QStringLiteral("frmAtualizacao"));
    setWindowTitle(QStringLiteral("Atualização"));

    txtMensagem = new QLabel(QStringLiteral("Verificando atualizações"), client());
    txtMensagem->setObjectName(QStringLiteral("txtMensagem"));
    txtMensagem->setTextFormat(Qt::PlainText);
    txtMensagem->setAlignment(Qt::AlignCenter);
    txtMensagem->setWordWrap(true);
    QFont grande = txtMensagem->font();
    grande.setPointSize(14);
    grande.setBold(true);
    txtMensagem->setFont(grande);
    txtMensagem->setMinimumSize(420, 90);

    lblAtualizar = new QLabel(client());
    lblAtualizar->setObjectName(QStringLiteral("lblAtualizar"));
    lblAtualizar->setTextFormat(Qt::PlainText);
    lblAtualizar->setAlignment(Qt::AlignCenter);
    lblAtualizar->hide();

    btnAtualizar = new QPushButton(QStringLiteral("Sim"), client());
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnAtualizar->hide();
    btnNaoAtualizar = new QPushButton(QStringLiteral("Não"), client());
    btnNaoAtualizar->setObjectName(QStringLiteral("btnNaoAtualizar"));
    btnNaoAtualizar->hide();
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { frame::guarded([this] { btnAtualizarClick(); }); });
    connect(btnNaoAtualizar, &QPushButton::clicked, this, [this] { done(QDialogButtonBox::Ignore); });

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAtualizar);
    botoes->addWidget(btnNaoAtualizar);
    botoes->addStretch();
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(txtMensagem);
    layout->addWidget(lblAtualizar);
    layout->addLayout(botoes);

    IdHTTP = new QNetworkAccessManager(this);
    EnderecoApi = EnderecoConfigurado();
}

QString TfrmAtualizacao::EnderecoConfigurado()
{
    if (!dtmSistema)
        return {};
    return TdtmRemoto::EnderecoConfigurado(dtmSistema->PastaSistema);
}

void TfrmAtualizacao::FormShow()
{
    // Once the dialog's own loop runs, so that the check may close it.
    QMetaObject::invokeMethod(this, [this] { frame::guarded([this] { VerificarAtualizacao(); }); }, Qt::QueuedConnection);
}

// Nothing under way can be cancelled: a close (the close box, Escape) while the check or
// the migrations run is refused. A stalled endpoint holds the dialog no longer than the
// limits of its requests; once the work is over (a failure shown, a version offered) the
// dialog closes as any other.
bool TfrmAtualizacao::FormCloseQuery()
{
    return !m_ocupado;
}

void TfrmAtualizacao::terminar(int resultado)
{
    m_ocupado = false;
    done(resultado);
}

TfrmAtualizacao::RespostaHttp TfrmAtualizacao::obter(const QString &caminho, const QUrlQuery &parametros)
{
    QString base = EnderecoApi;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + caminho);
    if (!parametros.isEmpty())
        url.setQuery(parametros);

    RespostaHttp resposta;
    QNetworkRequest pedido(url);
    pedido.setRawHeader("X-Requested-With", "XMLHttpRequest");
    pedido.setRawHeader("Accept", TdtmRemoto::Accept);
    pedido.setRawHeader("Accept-Charset", "UTF-8,UTF-16,ISO-8859-1");
    pedido.setRawHeader("Accept-Language", "pt-BR,pt;q=0.8,en-US;q=0.6,en;q=0.4");
    pedido.setRawHeader("User-Agent", TdtmRemoto::UserAgent);
    // Accept-Encoding is left to the network layer, which then inflates gzip itself.
    // Certificates are verified: what comes from here runs against the database.
    // A slow line may take its time; only one that stops sending gives up.
    pedido.setTransferTimeout(int(TempoLimite.count()));

    QPointer<QNetworkReply> reply = IdHTTP->get(pedido);
    QEventLoop espera;
    bool grandeDemais = false;
    bool demorada = false;
    const auto recusar = [&] {
        grandeDemais = true;
        espera.quit();
    };
    // The reply is taken as it comes, and refused as soon as it says or proves itself
    // larger than any the endpoint has reason to send.
    connect(reply, &QNetworkReply::metaDataChanged, &espera, [&] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > TamanhoMaximo)
            recusar();
    });
    connect(reply, &QNetworkReply::readyRead, &espera, [&] {
        if (grandeDemais)
            return;
        resposta.corpo += reply->read(TamanhoMaximo + 1 - resposta.corpo.size());
        if (resposta.corpo.size() > TamanhoMaximo)
            recusar();
    });
    connect(reply, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    // The transfer timeout gives up on a reply that stops coming; this one on a reply
    // that keeps coming a byte at a time and would hold the start for ever.
    QTimer prazo;
    prazo.setSingleShot(true);
    connect(&prazo, &QTimer::timeout, &espera, [&] {
        demorada = true;
        espera.quit();
    });
    prazo.start(PrazoMaximo);
    if (!reply->isFinished())
        espera.exec();
    prazo.stop();
    reply->disconnect(&espera);
    if (!reply->isFinished())
        reply->abort();

    resposta.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!grandeDemais && reply->isOpen()) {
        resposta.corpo += reply->read(TamanhoMaximo + 1 - resposta.corpo.size());
        grandeDemais = resposta.corpo.size() > TamanhoMaximo;
    }
    if (grandeDemais)
        resposta.erro = QStringLiteral("resposta maior que %1 bytes").arg(TamanhoMaximo);
    else if (demorada)
        resposta.erro = QStringLiteral("resposta de %1 não concluída em %2 s")
                            .arg(url.toDisplayString())
                            .arg(std::chrono::duration_cast<std::chrono::seconds>(PrazoMaximo).count());
    else if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        resposta.erro = QStringLiteral("sem resposta de %1").arg(url.toDisplayString());
    else if (reply->error() != QNetworkReply::NoError)
        resposta.erro = reply->errorString();
    else if (resposta.status < 200 || resposta.status > 299)
        resposta.erro = QStringLiteral("HTTP %1").arg(resposta.status);
    if (!resposta.erro.isEmpty())
        resposta.corpo.clear();
    reply->deleteLater();
    return resposta;
}

void TfrmAtualizacao::aguardar(std::chrono::milliseconds tempo)
{
    if (tempo.count() <= 0)
        return;
    QEventLoop espera;
    QTimer::singleShot(tempo, &espera, &QEventLoop::quit);
    espera.exec();
}

void TfrmAtualizacao::VerificarAtualizacao()
{
    // What the endpoint sends runs against the database with every right: an address
    // that could hand it someone else's is never asked.
    if (!TdtmRemoto::EnderecoAceito(QUrl(EnderecoApi))) {
        registrarNoLog({QStringLiteral("Endereço de atualização recusado (use https): %1").arg(EnderecoApi)});
        terminar(QDialog::Rejected);
        return;
    }
    m_ocupado = true;
    // Whatever stops the check, the user can close the dialog afterwards.
    const auto livre = qScopeGuard([this] { m_ocupado = false; });
    QUrlQuery parametros;
    parametros.addQueryItem(QStringLiteral("programa"), dtmSistema->AppVerInfo.originalFilename());
    parametros.addQueryItem(QStringLiteral("versao"), dtmSistema->AppVerInfo.fileVersion());
    const RespostaHttp resposta = obter(QStringLiteral("/api/atualizacao/"), parametros);

    // 404 and 500, and just as well an endpoint that is down, slow or answers what no
    // one can read: the start goes on with no new notes and no migrations.
    const QJsonDocument documento = QJsonDocument::fromJson(resposta.corpo);
    if (!resposta.erro.isEmpty() || !documento.isObject() || !documento.object().value(QStringLiteral("data")).isObject()) {
        terminar(QDialog::Rejected);
        return;
    }
    Resposta = documento.object();
    const QJsonObject dados = Resposta.value(QStringLiteral("data")).toObject();

    if (versaoMaisNova(dados.value(QStringLiteral("version")).toString(), dtmSistema->AppVerInfo.fileVersion())) {
        OferecerAtualizacao();
        return;
    }

    dtmSistema->NotasVersao = linhas(dados.value(QStringLiteral("notes")).toString());
    // A failure stays on the status bar until the user closes the dialog.
    if (AplicarMigracoes())
        terminar(QDialog::Accepted);
}

void TfrmAtualizacao::OferecerAtualizacao()
{
    const QJsonObject dados = Resposta.value(QStringLiteral("data")).toObject();
    if (dados.value(QStringLiteral("update_mode")).toString() == QLatin1String("A")) {
        btnAtualizarClick();
        return;
    }
    txtMensagem->hide();
    btnAtualizar->show();
    btnNaoAtualizar->show();
    lblAtualizar->setText(QStringLiteral("Versão em execução atualmente: %1\n").arg(dtmSistema->AppVerInfo.fileVersion())
                          + QStringLiteral("Versão disponível para atualização: %1\n").arg(dados.value(QStringLiteral("version")).toString())
                          + QStringLiteral("\n") + QStringLiteral("Deseja atualizar a versão?\n"));
    lblAtualizar->show();
}

void TfrmAtualizacao::btnAtualizarClick()
{
    // The notes of the new version are shown at its first start.
    GravarOcultarNotas(false);
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (!os::startProgram(QString::fromLatin1(programs::Atualizador), {programa})) {
        ui::dialogs().message(QStringLiteral("Não foi possível iniciar o programa de atualização \"%1\".\r\r"
                                             "Verifique se ele está instalado na pasta do sistema ou no caminho de "
                                             "programas.\r\rO sistema continuará na versão atual.")
                                  .arg(QString::fromLatin1(programs::Atualizador)),
                              ui::Dialogs::Error, ui::Dialogs::Ok);
        terminar(QDialogButtonBox::Ignore);
        return;
    }
    os::processEnd();
}

int TfrmAtualizacao::UltimaMigracao()
{
    ds::Query &consulta = *dtmSistema->qryConsulta;
    consulta.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$FLAGS=1 and RDB$RELATION_NAME='SIS_MIGRACOES'"));
    consulta.open();
    const int existe = consulta[QStringLiteral("COUNT")].asInteger();
    consulta.close();
    if (existe == 0)
        return 0;
    // The highest number recorded: rows come back in no particular order.
    consulta.setSql(QStringLiteral("SELECT COALESCE(MAX(ID_MIGRACAO), 0) AS ULTIMA FROM SIS_MIGRACOES"));
    consulta.open();
    const int ultima = consulta[QStringLiteral("ULTIMA")].asInteger();
    consulta.close();
    return ultima;
}

bool TfrmAtualizacao::AplicarMigracoes()
{
    const QJsonObject dados = Resposta.value(QStringLiteral("data")).toObject();
    const qint64 ultima = UltimaMigracao();
    const qint64 oferecida = inteiro(dados.value(QStringLiteral("migration"))).value_or(0);
    if (ultima >= oferecida)
        return true;

    txtMensagem->setText(QStringLiteral("Atualizando banco de dados"));
    aguardar(Pausa);

    QStringList comErros;
    for (qint64 n = ultima + 1; n <= oferecida; ++n) {
        const RespostaHttp resposta = obter(QStringLiteral("/api/migracao/%1/").arg(n));
        if (!resposta.erro.isEmpty()) {
            falhaMigracao(QStringLiteral("Falha ao obter a migração %1: %2").arg(n).arg(resposta.erro));
            return false;
        }
        const QJsonDocument documento = QJsonDocument::fromJson(resposta.corpo);
        Resposta = documento.object();
        QCoreApplication::processEvents();

        // A reply for another number, or without a script, is never recorded as this one.
        const std::optional<qint64> id = inteiro(Resposta.value(QStringLiteral("id")));
        const QJsonValue script = Resposta.value(QStringLiteral("script"));
        if (!documento.isObject() || id != n || !script.isString()) {
            falhaMigracao(QStringLiteral("Falha na migração %1: resposta inválida do servidor").arg(n));
            return false;
        }
        const QString descricao = Resposta.value(QStringLiteral("descricao")).toString();
        stbStatus->showMessage(QStringLiteral("Aplicando migração %1 - %2").arg(idNaBarra(Resposta.value(QStringLiteral("id"))), descricao));
        aguardar(Pausa);

        const int erros = executarScript(int(n), descricao, script.toString());
        try {
            registrarMigracao(int(n), descricao);
        } catch (const db::Error &e) {
            falhaMigracao(QStringLiteral("Falha ao registrar a migração %1 - %2: %3").arg(n).arg(descricao, e.lines().join(QLatin1Char(' '))));
            return false;
        }
        if (erros > 0)
            comErros << QString::number(n);
    }
    // Told once all went their way, long enough to be read; the details are in the log.
    if (comErros.size() == 1)
        stbStatus->showMessage(QStringLiteral("Migração %1 aplicada com erros: veja o registro de erros").arg(comErros.first()));
    else if (comErros.size() > 1)
        stbStatus->showMessage(QStringLiteral("Migrações %1 aplicadas com erros: veja o registro de erros").arg(comErros.join(QStringLiteral(", "))));
    if (!comErros.isEmpty())
        aguardar(Pausa);
    return true;
}

int TfrmAtualizacao::executarScript(int id, const QString &descricao, const QString &script)
{
    const QList<frame::ComandoComErro> falhas = frame::ExecutarScript(*dtmSistema->IB_Script, script);
    for (const frame::ComandoComErro &falha : falhas)
        registrarNoLog(QStringList{QStringLiteral("Migração %1 - %2: comando com erro:").arg(id).arg(descricao), falha.comando}
                       + falha.erro.lines());
    return int(falhas.size());
}

void TfrmAtualizacao::registrarMigracao(int id, const QString &descricao)
{
    db::Connection &conn = *dtmSistema->IBODatabase;
    // The failure is this migration's own: shown here and tried again on the next start,
    // never answered by the connection's handler (which may end the program).
    const db::QuietErrors quiet(conn);
    db::Transaction transacao(conn);
    transacao.start();
    db::Statement::exec(conn,
                        QStringLiteral("INSERT INTO SIS_MIGRACOES (ID_MIGRACAO, TX_DESCRICAO, DT_MIGRACAO) VALUES (:ID, :DESCRICAO, :DATA)"),
                        {{QStringLiteral("ID"), id},
                         {QStringLiteral("DESCRICAO"), descricao.left(kTamanhoDescricao)},
                         {QStringLiteral("DATA"), os::Clock::now()}},
                        &transacao);
    transacao.commit();
}

void TfrmAtualizacao::falhaMigracao(const QString &texto)
{
    stbStatus->showMessage(texto);
    // Kept for the administrator as well, the status bar goes with the dialog.
    registrarNoLog({texto});
}

void TfrmAtualizacao::registrarNoLog(const QStringList &linhas)
{
    frame::RegistrarNoLog(objectName(), linhas);
}

namespace frame {

QList<ComandoComErro> ExecutarScript(ds::ScriptRunner &runner, const QString &script,
                                     const std::function<bool(ComandoComErro &)> &resolvida)
{
    QList<ComandoComErro> falhas;
    const auto handler = std::exchange(runner.onError, [&](const db::Error &e, const QString &instrucao) {
        ComandoComErro falha{e, instrucao};
        if (!resolvida || !resolvida(falha))
            falhas.append(falha);
    });
    const auto restaura = qScopeGuard([&] { runner.onError = handler; });
    runner.setSql(script);
    runner.run();
    return falhas;
}

void RegistrarNoLog(const QString &formulario, const QStringList &linhas)
{
    try {
        appendErrorLog(dtmSistema->PastaSistema, ErrorLogEntry{os::Clock::now(), dtmSistema->AppVerInfo.originalFilename(),
                                                               formulario, dtmSistema->AppVerInfo.fileVersion(),
                                                               NomeComputador(), dtmSistema->NomeUsuario, linhas});
    } catch (const ErrorLogWriteError &) {
        // The caller still tells.
    }
}

void IniciarSistema()
{
    if (!TfrmAtualizacao::EnderecoConfigurado().isEmpty()) {
        QPointer<TfrmAtualizacao> atualizacao = TmstMaster::Criar<TfrmAtualizacao>();
        atualizacao->exec();
        delete atualizacao;
        if (os::programEnding())
            return;
    }
    if (!LerOcultarNotas()) {
        QPointer<TfrmNotas> notas = TmstMaster::Criar<TfrmNotas>();
        notas->exec();
        delete notas;
    }
}

} // namespace frame
