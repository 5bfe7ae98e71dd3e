#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class QUrl;

// Web client prepared for the suite's web endpoint. Nothing in this program sends a
// request through it; it is created first at start-up and lives for the whole run.
class TdtmRemoto : public QObject {
    Q_OBJECT
public:
    explicit TdtmRemoto(QObject *parent = nullptr);
    // The endpoint configured in programFolder's sistema.ini.
    TdtmRemoto(const QString &programFolder, QObject *parent);

    // The endpoint's base address when it may be trusted (see EnderecoAceito); empty
    // otherwise.
    QString EnderecoApi;
    // The headers sent with every request, in order.
    QList<QPair<QByteArray, QByteArray>> Cabecalhos;
    QStringList Parametros;
    QByteArray Resposta;

    // What every request to the suite's endpoint identifies itself with.
    static const QByteArray Accept;
    static const QByteArray UserAgent;

    // [Remoto] Api of programFolder's sistema.ini as written there; empty when missing.
    static QString EnderecoConfigurado(const QString &programFolder);
    // Whether what comes from the address may be believed: what the endpoint sends is run
    // against the database with every right. Only https (whose certificate the network
    // layer verifies), or plain http to this very computer.
    static bool EnderecoAceito(const QUrl &endereco);
};

extern TdtmRemoto *dtmRemoto;
