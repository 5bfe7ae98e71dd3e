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

#include <QDir>
#include <QFile>

namespace benchshop {

// A program folder whose sistema.ini names the database and leaves the computer's clock alone.
inline TdtmSistema::Environment instalacao(const QString &pasta, const QString &banco)
{
    QFile ini(QDir(pasta).filePath(QStringLiteral("sistema.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Dados]\r\nDir=%1\r\n\r\n[Sistema]\r\nAjustarDataHora=0\r\n").arg(banco).toLocal8Bit());
    ini.close();
    return {pasta, {}, QDir(pasta).filePath(QStringLiteral("impressora.ini"))};
}

struct Modulos {
    Modulos(const QString &pasta, const QString &banco) : sistema(instalacao(pasta, banco))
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
