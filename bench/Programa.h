#pragma once
// The program's data modules over a benchmark's database, made and linked as the start-up
// makes them, with a user logged in: what the screens measured by the benchmarks expect.
#include "data/DataModule.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "data/udtmTemp.h"
#include "data/udtmYorvesta.h"

#include "support/FirebirdServer.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace benchshop {

// A program folder whose sistema.ini names the database (and the server's password) and
// leaves the computer's clock alone.
inline TdtmSistema::Environment instalacao(const QString &pasta, const QString &banco, const QString &senha = {})
{
    QFile ini(QDir(pasta).filePath(QStringLiteral("sistema.ini")));
    ini.open(QIODevice::WriteOnly);
    const QString dados = senha.isEmpty() ? QStringLiteral("Dir=%1\r\n").arg(banco)
                                          : QStringLiteral("Dir=%1\r\nSenha=%2\r\n").arg(banco, senha);
    ini.write((QStringLiteral("[Dados]\r\n") + dados + QStringLiteral("\r\n[Sistema]\r\nAjustarDataHora=0\r\n")).toLocal8Bit());
    ini.close();
    return {pasta, {}, QDir(pasta).filePath(QStringLiteral("impressora.ini"))};
}

// Where the program reads the benchmark's database: the file itself, or with BENCH_SERVIDOR
// set, the loopback Firebird server of the tests (a network round trip for every fetch).
struct Banco {
    explicit Banco(const QString &arquivo) : caminho(arquivo)
    {
        if (!qEnvironmentVariableIsSet("BENCH_SERVIDOR"))
            return;
        servidor = std::make_unique<testsupport::FirebirdServer>();
        if (!servidor->start()) {
            std::fprintf(stderr, "the server did not start: %s\n", qPrintable(servidor->error()));
            std::exit(3);
        }
        caminho = servidor->address(arquivo);
        senha = servidor->password();
        std::printf("database on the loopback server: %s\n", qPrintable(caminho));
    }
    std::unique_ptr<testsupport::FirebirdServer> servidor;
    QString caminho;
    QString senha;
};

struct Modulos {
    Modulos(const QString &pasta, const QString &arquivo) : Modulos(instalacao(pasta, arquivo)) {}
    Modulos(const QString &pasta, const Banco &banco) : Modulos(instalacao(pasta, banco.caminho, banco.senha)) {}
    explicit Modulos(const TdtmSistema::Environment &ambiente) : sistema(ambiente)
    {
        data::DataModule::linkModules();
        sistema.IdUsuario = 1;
    }

    TdtmSistema sistema;
    TdtmTemp temp;
    TdtmYorvesta yorvesta;
    TdtmBresmoltra bresmoltra;
    TdtmDarvo darvo;
    TdtmGrelmon grelmon;
};

} // namespace benchshop
