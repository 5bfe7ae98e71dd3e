// What the data modules add to the start of the program: the system module alone (connect,
// check, seed) against the system module followed by every other data module made and linked,
// as the start-up makes them, on a fresh database. Median of several runs of each.
// Run by hand: bench_startup [runs]
#include "data/DataModule.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "data/udtmYorvesta.h"
#include "db/EmbeddedEngine.h"
#include "Version.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados/plimo.fdb"));
    QProcess create;
    create.start(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), {path});
    if (!create.waitForFinished(120000) || create.exitCode() != 0) {
        std::fprintf(stderr, "create-database failed\n");
        return 1;
    }
    QFile ini(dir.filePath(QStringLiteral("sistema.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Dados]\r\nDir=%1\r\n\r\n[Sistema]\r\nAjustarDataHora=0\r\n").arg(path).toLocal8Bit());
    ini.close();
    const TdtmSistema::Environment environment{dir.path(), {}, dir.filePath(QStringLiteral("impressora.ini"))};

    std::vector<double> alone, all;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            TdtmSistema sistema(environment);
            alone.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        t.restart();
        {
            TdtmSistema sistema(environment);
            TdtmYorvesta yorvesta;
            TdtmBresmoltra bresmoltra;
            TdtmDarvo darvo;
            TdtmGrelmon grelmon;
            data::DataModule::linkModules();
            all.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    const double a = median(alone), b = median(all);
    std::printf("%-48s %8.2f ms\n", "system data module alone (median)", a);
    std::printf("%-48s %8.2f ms\n", "with every data module made and linked (median)", b);
    std::printf("%-48s %8.2f ms\n", "what the modules add", b - a);
    return 0;
}
