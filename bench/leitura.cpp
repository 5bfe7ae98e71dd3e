// Old record versions while programs sit open. A fresh database is made from schema/ with
// 20 000 products and a count of 20 000 lines. Then:
//  1. "Conciliar" of that count on a fresh copy, nothing else open;
//  2. on another fresh copy, programs started as a shop leaves them open: the main window's
//     data modules only, the product form, the lists of the count form on that count (in the middle of its lines),
//     and one of them writing now and then (a product, the window activated again, as a
//     workstation does). While they run, the count's lines are rewritten three
//     times; then "Conciliar" of the count, with the programs still open. The database's oldest
//     snapshot against its next transaction is printed every few seconds.
//  3. "Conciliar" once more with the programs open (did the first pay for a one-time clearing?),
//     then twice on a fresh copy: the fresh runs bracket the hour, the last ones run under
//     the same load of the machine as the open ones, and the second of them tells what a
//     second "Conciliar" of the same lines costs with no program open.
// Record reads (MON$RECORD_STATS of the program that reconciles) are printed beside the times:
// they do not depend on the machine's load. Back-version reads are the versions the engine
// walked past because some transaction might still see them; old versions cleared are the
// purges, expunges and backouts this program did on the way. The process's CPU time (the
// engine runs in it) and its page fetches, reads and writes tell work done from time waited.
//
// Run by hand:
//     build-test/bench_leitura [--seconds 120] [--lines 20000] [--idle 5000]
// --seconds: how long the programs stay open before "Conciliar" (the rewrites spread over it);
// --idle: the programs' snapshot idle time in ms (a very long one shows how it was when lists
// held their snapshots until their next refresh).
#include "Cpu.h"
#include "Programa.h"
#include "Registros.h"

#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "frame/Application.h"
#include "inventory/ucadProdutos.h"
#include "inventory/umovInventarios.h"
#include "Version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

using db::Statement;

namespace {

constexpr int contagem = 1;

void linha(const char *o_que, double valor, const char *unidade = "ms")
{
    std::printf("%-64s %10.2f %s\n", o_que, valor, unidade);
    std::fflush(stdout);
}

int argumento(const QStringList &args, const QString &nome, int otherwise)
{
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : otherwise;
}

// The database: products, a location, one count with a line for each product.
bool encher(const QString &banco, int linhas)
{
    db::prepareEmbeddedEngine(banco);
    db::Connection c;
    c.setDatabaseName(banco);
    c.connect();
    db::Transaction t(c);
    const auto exec = [&](const QString &sql, const QVariantMap &p = {}) { Statement::exec(c, sql, p, &t); };
    exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'LOJA', 'A')"));
    exec(QStringLiteral("EXECUTE BLOCK (N INTEGER = :N) AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= N) DO BEGIN "
                        "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, VL_VENDA_A, TX_UNIDADE_ESTOQUE) "
                        "VALUES (:I, LPAD(:I, 6, '0'), 'PRODUTO ' || :I, 'A', MOD(:I, 97) + 0.5, 'UN'); I = I + 1; END END"),
         {{QStringLiteral("N"), linhas}});
    exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, CD_INVENTARIO, DT_INVENTARIO, TP_SITUACAO, ID_ESTOQUE) "
                        "VALUES (:ID, :ID, CURRENT_TIMESTAMP, 'A', 1)"),
         {{QStringLiteral("ID"), contagem}});
    exec(QStringLiteral("EXECUTE BLOCK (N INTEGER = :N) AS DECLARE I INTEGER = 1; BEGIN "
                        "WHILE (I <= N) DO BEGIN "
                        "INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) "
                        "VALUES (:I, 1, :I, MOD(:I, 13)); I = I + 1; END END"),
         {{QStringLiteral("N"), linhas}});
    for (const auto &[tabela, coluna] : {std::pair{"DWQ_INVENTARIO", "ID_INVENTARIO"}, std::pair{"DWQ_INVENTARIO_PRODUTOS", "ID_ITEM"},
                                         std::pair{"DWQ_PRODUTOS", "ID_PRODUTO"}}) {
        exec(QStringLiteral("DELETE FROM SIS_CODIGOS WHERE TX_TABELA = '%1'").arg(QLatin1String(tabela)));
        exec(QStringLiteral("INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) SELECT '%1', COALESCE(MAX(%2), 0) FROM %1")
                 .arg(QLatin1String(tabela), QLatin1String(coluna)));
    }
    t.commit();
    c.disconnect();
    return true;
}

struct Medida {
    double segundos = 0, cpu = 0;
};

Medida conciliar(const char *quando, TdtmDarvo &darvo, db::Connection &c)
{
    std::unique_ptr<TmovInventarios> form(TmstMaster::Criar<TmovInventarios>());
    form->show();
    QCoreApplication::processEvents();
    darvo.tblInventario->locate(QStringLiteral("ID_INVENTARIO"), contagem);
    QCoreApplication::processEvents();
    const benchshop::Registros antes = benchshop::registrosDaConexao(c);
    const double cpu = benchshop::cpuDoProcessoMs();
    QElapsedTimer t;
    t.start();
    form->ConciliarInventario1Click();
    QCoreApplication::processEvents();
    const Medida m{double(t.nsecsElapsed()) / 1e9, (benchshop::cpuDoProcessoMs() - cpu) / 1e3};
    const benchshop::Registros r = benchshop::registrosDaConexao(c) - antes;
    std::printf("\"Conciliar\" %s: %.2f s, CPU %.2f s; record reads %lld sequential, %lld indexed, %lld back versions; "
                "%lld old versions cleared; pages %lld fetched, %lld read, %lld written (%s)\n",
                quando, m.segundos, m.cpu, r.sequenciais, r.indexados, r.versoesAntigas, r.limpos, r.paginasBuscadas,
                r.paginasLidas, r.paginasGravadas, qPrintable(form->textoStatus()));
    std::fflush(stdout);
    form->close();
    return m;
}

void razao(const char *o_que, const Medida &aberto, const Medida &novo)
{
    std::printf("open / fresh, %s: wall time %.2fx, CPU %.2fx\n", o_que, aberto.segundos / novo.segundos, aberto.cpu / novo.cpu);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- a program left open

int programa(const QString &papel, const QString &pasta, const QString &banco, const QString &parar, int idle)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // ends with the benchmark, however it ends
    if (::getppid() == 1)
        return 2;
    ds::setSnapshotIdleTime(idle);
    benchshop::Modulos modulos(pasta, banco);
    TdtmDarvo &darvo = modulos.darvo;
    db::Connection &c = *modulos.sistema.IBODatabase;
    std::unique_ptr<TcadProdutos> produtos;
    TmstMaster *form = nullptr;
    if (papel == QLatin1String("produtos") || papel == QLatin1String("escreve")) {
        produtos.reset(TmstMaster::Criar<TcadProdutos>());
        form = produtos.get();
        form->show();
        QCoreApplication::processEvents();
        darvo.tblProdutos->locate(QStringLiteral("ID_PRODUTO"), 7777);  // (a jump to the middle)
    } else if (papel == QLatin1String("contagem")) {
        // The count's lists as its form holds them: the counts, and the lines of the count, in
        // the middle of them.
        darvo.tblInventario->open();
        darvo.tblInventario->locate(QStringLiteral("ID_INVENTARIO"), contagem);
        if (!darvo.tblInventarioProdutos->active())
            darvo.tblInventarioProdutos->open();
        darvo.tblInventarioProdutos->locate(QStringLiteral("ID_ITEM"), 9999);
    }
    QCoreApplication::processEvents();
    std::printf("ready\n");
    std::fflush(stdout);
    int vez = 0;
    QTimer passo;
    QObject::connect(&passo, &QTimer::timeout, [&] {
        if (QFile::exists(parar)) {
            QCoreApplication::quit();
            return;
        }
        if (papel != QLatin1String("escreve") || ++vez % 10 != 0)
            return;
        // Now and then: a product's description, then the window activated. (Not a line of the
        // count: the rewrites of all its lines would refuse it, and the refusal waits on a
        // message box nobody answers here.)
        Statement::exec(c, QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = 'PRODUTO ' || ID_PRODUTO || ' ' || :V "
                                          "WHERE ID_PRODUTO = :P"),
                        {{QStringLiteral("V"), vez}, {QStringLiteral("P"), 1 + vez % 500}});
        form->FormActivate();
    });
    passo.start(200);
    QCoreApplication::exec();
    return 0;
}

struct Filho {
    std::unique_ptr<QProcess> processo = std::make_unique<QProcess>();
    QString papel;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QByteArray("offscreen")
                                                                                : qgetenv("QT_QPA_PLATFORM"));
    frame::Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 7 && args.at(1) == QLatin1String("--programa"))
        return programa(args.at(2), args.at(3), args.at(4), args.at(5), args.at(6).toInt());

    if (args.size() >= 4 && args.at(1) == QLatin1String("--fill"))
        return encher(args.at(2), args.at(3).toInt()) ? 0 : 1;
    const int segundos = argumento(args, QStringLiteral("--seconds"), 120);
    const int linhas = argumento(args, QStringLiteral("--lines"), 20000);
    const int idle = argumento(args, QStringLiteral("--idle"), ds::snapshotIdleTime());
    std::printf("programs open %d s, a count of %d lines, snapshot idle time %d ms\n", segundos, linhas, idle);

    QTemporaryDir dir;
    const QString limpo = dir.filePath(QStringLiteral("limpo.fdb"));
    {
        QProcess criar;
        criar.setProcessChannelMode(QProcess::MergedChannels);
        criar.start(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), {limpo});
        if (!criar.waitForFinished(300000) || criar.exitCode() != 0) {
            std::fprintf(stderr, "create-database failed: %s\n", criar.readAll().constData());
            return 1;
        }
        encher(limpo, linhas);
    }
    // Each run on a copy of its own, in a program folder of its own.
    const auto copia = [&](const QString &nome) {
        const QString pasta = dir.filePath(nome);
        QDir().mkpath(pasta + QStringLiteral("/dados"));
        const QString banco = pasta + QStringLiteral("/dados/plimo.fdb");
        QFile::copy(limpo, banco);
        QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
        return std::pair{pasta, banco};
    };

    // "Conciliar" on a fresh copy, and when told, once more there.
    const auto numaCopiaNova = [&](const QString &nome, const char *quando, const char *deNovo = nullptr) {
        const auto [pastaNova, bancoNovo] = copia(nome);
        benchshop::Modulos modulos(pastaNova, bancoNovo);
        const Medida primeira = conciliar(quando, modulos.darvo, *modulos.sistema.IBODatabase);
        return std::pair{primeira, deNovo ? conciliar(deNovo, modulos.darvo, *modulos.sistema.IBODatabase) : Medida{}};
    };

    // ---- 1. fresh, nothing else open
    const Medida novoNoInicio = numaCopiaNova(QStringLiteral("novo"), "on a fresh database").first;

    // ---- 2. programs open, the lines rewritten three times, then "Conciliar"
    const auto [pasta, banco] = copia(QStringLiteral("aberto"));
    const QString parar = dir.filePath(QStringLiteral("parar"));
    std::vector<Filho> filhos;
    for (const QString &papel : {QStringLiteral("principal"), QStringLiteral("produtos"), QStringLiteral("contagem"), QStringLiteral("escreve")}) {
        Filho f;
        f.papel = papel;
        const QString pastaFilho = dir.filePath(QStringLiteral("programa_") + papel);
        QDir().mkpath(pastaFilho);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD"));  // each prepares its engine as the program does
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        f.processo->setProcessEnvironment(env);
        f.processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        f.processo->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--programa"), papel, pastaFilho, banco, parar, QString::number(idle)});
        // One at a time, as a shop's stations start: each ready before the next starts.
        QElapsedTimer espera;
        espera.start();
        f.processo->waitForStarted(30000);
        bool pronto = false;
        while (!pronto && espera.elapsed() < 300000 && f.processo->state() == QProcess::Running) {
            f.processo->waitForReadyRead(500);
            while (f.processo->canReadLine())
                pronto = pronto || f.processo->readLine().startsWith("ready");
        }
        if (!pronto) {
            std::fprintf(stderr, "the program %s did not start\n", qPrintable(f.papel));
            return 1;
        }
        std::printf("  %s ready after %.1f s\n", qPrintable(f.papel), espera.elapsed() / 1000.0);
        filhos.push_back(std::move(f));
    }
    std::printf("programs open: %d\n", int(filhos.size()));

    auto modulos = std::make_unique<benchshop::Modulos>(pasta, banco);
    db::Connection &c = *modulos->sistema.IBODatabase;
    const auto numeros = [&] {
        const QVariantList v = [&] {
            db::Statement st(c);
            st.prepare(QStringLiteral("SELECT MON$OLDEST_SNAPSHOT, MON$NEXT_TRANSACTION, "
                                      "(SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ISOLATION_MODE = 1) FROM MON$DATABASE"));
            st.execute();
            QVariantList r;
            if (st.fetch())
                r = {st.value(0), st.value(1), st.value(2)};
            st.close();
            return r;
        }();
        return std::tuple{v.value(0).toLongLong(), v.value(1).toLongLong(), v.value(2).toInt()};
    };
    QElapsedTimer relogio;
    relogio.start();
    int reescritas = 0;
    qint64 maiorAtraso = 0, atrasoNoFim = 0;
    std::printf("%8s %12s %12s %8s %10s\n", "s", "oldest snap", "next tr", "behind", "snapshots");
    while (relogio.elapsed() < qint64(segundos) * 1000) {
        // The rewrites spread over the time, the last one a little before its end.
        if (reescritas < 3 && relogio.elapsed() >= qint64(segundos) * 1000 * (reescritas + 1) / 4) {
            Statement::exec(c, QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = NR_CONTAGEM + 1 WHERE ID_INVENTARIO = :I"),
                            {{QStringLiteral("I"), contagem}});
            ++reescritas;
            std::printf("   (the count's lines rewritten, %d)\n", reescritas);
        }
        const auto [oldest, next, snapshots] = numeros();
        std::printf("%8.0f %12lld %12lld %8lld %10d\n", relogio.elapsed() / 1000.0, oldest, next, next - oldest, snapshots);
        std::fflush(stdout);
        maiorAtraso = qMax(maiorAtraso, next - oldest);
        atrasoNoFim = next - oldest;
        // This program too sits idle meanwhile, its own lists open: its event loop runs.
        QEventLoop espera;
        QTimer::singleShot(int(qMin<qint64>(5000, qMax<qint64>(500, segundos * 1000 / 24))), &espera, &QEventLoop::quit);
        espera.exec();
    }
    linha("oldest snapshot behind the next transaction, at most", double(maiorAtraso), "transactions");
    linha("oldest snapshot behind the next transaction, at the end", double(atrasoNoFim), "transactions");
    const Medida aberto = conciliar("with the programs open, after three rewrites", modulos->darvo, c);
    const Medida abertoDeNovo = conciliar("with the programs open, again", modulos->darvo, c);

    // The programs closed while this one is still attached to their database: let go first,
    // the one closing its product form waited out the 30 s below on a lock of the engine.
    QFile stop(parar);
    stop.open(QIODevice::WriteOnly);
    stop.close();
    for (Filho &f : filhos)
        if (!f.processo->waitForFinished(30000))
            f.processo->kill();
    modulos.reset();

    // ---- 3. fresh again, at once, under the machine's load of now, twice: what a second
    // "Conciliar" of the same lines costs with no program open
    const auto [novoNoFim, novoDeNovo] =
        numaCopiaNova(QStringLiteral("novo_no_fim"), "on a fresh database, at the end", "on that database, again");
    razao("first open run against the fresh run at the start", aberto, novoNoInicio);
    razao("first open run against the fresh run at the end", aberto, novoNoFim);
    razao("second open run against the second fresh run at the end", abertoDeNovo, novoDeNovo);
    return 0;
}
