// The start of the program. First what the data modules add to it: the system module alone
// (connect, check, seed) against the system module followed by every other data module made
// and linked, as the start-up makes them, on a fresh database. Then, with a shop (the file
// named on the command line or by SALDOS_FDB, filled there when it does not exist yet), the
// program itself started on it, from the process start to its login window (its release notes
// closed as soon as they show), and the modules
// on it. Medians of several runs.
// Run by hand: bench_startup [runs] [shop.fdb]
#include "ShopGenerator.h"

#include "data/DataModule.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmGrelmon.h"
#include "data/udtmSistema.h"
#include "data/udtmYorvesta.h"
#include "db/EmbeddedEngine.h"
#include "frame/Startup.h"
#include "inventory/Comandos.h"
#include "reports/Comandos.h"
#include "Version.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void writeIni(const QString &folder, const QString &database)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("sistema.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Dados]\r\nDir=%1\r\n\r\n[Sistema]\r\nAjustarDataHora=0\r\n").arg(database).toLocal8Bit());
}

// The data modules alone, on the database the folder's sistema.ini names.
std::pair<double, double> modules(const QString &folder, int runs)
{
    const TdtmSistema::Environment environment{folder, {}, QDir(folder).filePath(QStringLiteral("impressora.ini"))};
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
    return {median(alone), median(all)};
}

// The child: the program's own start-up, ended as soon as its login window shows.
void endAtLogin()
{
    auto *watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            // The release notes come first unless the user hid them: read at once.
            if (auto *notas = qobject_cast<QDialog *>(w); notas && w->objectName() == QLatin1String("frmNotas"))
                notas->reject();
            if (w->objectName() == QLatin1String("frmLogin")) {
                std::printf("login\n");
                std::fflush(stdout);
                _exit(0);
            }
        }
    });
    watch->start(1);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--programa") {
        qAddPreRoutine(endAtLogin);
        inventory::RegistrarComandos();
        reports::RegistrarComandos();
        return runPlimo(argc, argv);
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15;
    const QString shopPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("SALDOS_FDB");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dados/plimo.fdb"));
    if (!benchshop::createDatabase(path))
        return 1;
    writeIni(dir.path(), path);
    const auto [a, b] = modules(dir.path(), runs);
    std::printf("%-56s %8.2f ms\n", "fresh database: system data module alone (median)", a);
    std::printf("%-56s %8.2f ms\n", "fresh database: every data module made and linked", b);
    std::printf("%-56s %8.2f ms\n", "fresh database: what the modules add", b - a);
    if (shopPath.isEmpty())
        return 0;

    {
        db::prepareEmbeddedEngine();
        db::Connection c;
        QElapsedTimer t;
        t.start();
        const auto shop = benchshop::openShop(c, shopPath);
        if (!shop)
            return 1;
        std::printf("shop: %lld documents, %lld movement lines (%.1f s to open or fill)\n", shop->documentos, shop->linhas,
                    double(t.elapsed()) / 1000);
    }

    // The program in a folder of its own, whose sistema.ini names the shop; the first start
    // gives the shop's old sales their series once, and is not counted.
    QTemporaryDir programa;
    const QString copia = QDir(programa.path()).filePath(QStringLiteral("plimo"));
    QFile::copy(QCoreApplication::applicationFilePath(), copia);
    QFile::setPermissions(copia, QFile::permissions(copia) | QFileDevice::ExeOwner);
    writeIni(programa.path(), shopPath);
    QTemporaryDir runtime;  // its own single-instance socket, whatever else runs here
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    std::vector<double> starts;
    for (int i = 0; i <= runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(copia, {QStringLiteral("--programa")});
        bool login = false;
        while (!login && p.waitForReadyRead(60000))
            login = p.readAllStandardOutput().contains("login");
        const double ms = double(t.nsecsElapsed()) / 1e6;
        p.waitForFinished(10000);
        if (!login) {
            std::fprintf(stderr, "the program did not reach its login window: %s\n", p.readAllStandardError().constData());
            return 2;
        }
        if (i > 0)
            starts.push_back(ms);
    }
    std::printf("%-56s %8.2f ms\n", "shop: the program, from its start to the login window", median(starts));
    const auto [c, d] = modules(programa.path(), runs);
    std::printf("%-56s %8.2f ms\n", "shop: system data module alone (median)", c);
    std::printf("%-56s %8.2f ms\n", "shop: every data module made and linked", d);
    std::printf("%-56s %8.2f ms\n", "shop: what the modules add", d - c);
    return 0;
}
