// What the change marks cost the writers: two workstations posting products and count lines at
// once (each post its own transaction, as the program commits them), with the mark triggers
// off, on, and on with a third station reading the marks as window activations do (and so
// compacting them). For each: the time, the record reads and writes and page work of each
// writer (MON$RECORD_STATS, MON$IO_STATS), the record waits and conflicts, and the writes that
// failed on a lock (every transaction is no-wait: a writer that would wait fails instead).
// Then what one reading of a mark costs, with few rows and with many.
// Run by hand: bench_marcas [products] [rounds] [servidor]
// (servidor: through a Firebird server of the bench's own instead of the local engine)
#include "Registros.h"

#include "db/ChangeMarks.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/FirebirdServer.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using db::Statement;

struct Place {
    QString database;
    QString password;
};

void open(db::Connection &c, const Place &place)
{
    c.setDatabaseName(place.database);
    if (!place.password.isEmpty())
        c.setPassword(place.password);
    c.connect();
}

void seed(const Place &place, int products)
{
    db::Connection c;
    open(c, place);
    db::Transaction t(c);
    t.start();
    Statement::exec(c, QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO) VALUES (1)"), {}, &t);
    Statement product(c, &t), line(c, &t);
    product.prepare(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (:I, :C, :D, 'A')"));
    line.prepare(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) VALUES (:I, 1, :I, 0)"));
    for (int i = 1; i <= products; ++i) {
        product.setParams({{QStringLiteral("I"), i}, {QStringLiteral("C"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                           {QStringLiteral("D"), QStringLiteral("PRODUTO %1").arg(i)}});
        product.execute();
        line.setParams({{QStringLiteral("I"), i}});
        line.execute();
    }
    t.commit();
}

enum class Mode { TriggersOff, TriggersOn, TriggersOnWithReader };

const char *name(Mode m)
{
    switch (m) {
    case Mode::TriggersOff: return "mark triggers off";
    case Mode::TriggersOn: return "mark triggers on";
    case Mode::TriggersOnWithReader: return "mark triggers on, marks read every 20 ms";
    }
    return "";
}

void setTriggers(const Place &place, bool on)
{
    db::Connection c;
    open(c, place);
    // The table's mark and its columns' marks.
    for (const char *table : {"DWQ_PRODUTOS", "DWQ_INVENTARIO_PRODUTOS"})
        for (const char *suffix : {"_MC", "_MK"}) {
            db::Transaction t(c);
            t.start();
            Statement::exec(c, QStringLiteral("ALTER TRIGGER %1%2 %3").arg(QLatin1String(table), QLatin1String(suffix), on ? "ACTIVE" : "INACTIVE"),
                            {}, &t);
            t.commit();
        }
}

struct Result {
    double ms = 0;
    benchshop::Registros stats;
    int failed = 0;
};

// One workstation: per round, a new product, a change of one of its own products, a new count
// line and a change of one of its own lines; each post committed at once.
void workstation(const Place &place, int station, int products, int rounds, Result &result)
{
    db::Connection c;
    open(c, place);
    const db::QuietErrors quiet(c);
    Statement &newProduct = c.kept(QStringLiteral(
        "INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) VALUES (:I, :C, 'NOVO', 'A')"));
    Statement &changeProduct = c.kept(QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = :D WHERE ID_PRODUTO = :I"));
    Statement &newLine = c.kept(QStringLiteral(
        "INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM) VALUES (:I, 1, :P, 1)"));
    Statement &changeLine = c.kept(QStringLiteral("UPDATE DWQ_INVENTARIO_PRODUTOS SET NR_CONTAGEM = NR_CONTAGEM + 1 WHERE ID_ITEM = :I"));
    const benchshop::Registros before = benchshop::registrosDaConexao(c);
    QElapsedTimer timer;
    timer.start();
    const auto run = [&](Statement &s, const QVariantMap &params) {
        try {
            s.setParams(params);
            s.execute();
        } catch (const db::Error &) {
            ++result.failed;
        }
    };
    for (int r = 0; r < rounds; ++r) {
        const int id = 1000000 * (station + 1) + r;
        const int own = 1 + 2 * ((r * 7919) % (products / 2)) + station;  // odd ids for one, even for the other
        run(newProduct, {{QStringLiteral("I"), id}, {QStringLiteral("C"), QStringLiteral("N%1").arg(id)}});
        run(changeProduct, {{QStringLiteral("I"), own}, {QStringLiteral("D"), QStringLiteral("MUDADO %1").arg(r)}});
        run(newLine, {{QStringLiteral("I"), id}, {QStringLiteral("P"), id}});
        run(changeLine, {{QStringLiteral("I"), own}});
    }
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.stats = benchshop::registrosDaConexao(c) - before;
}

void print(const char *who, const Result &r, int operations)
{
    std::printf("  %-10s %9.0f ms %7.3f ms/post | reads %8lld (%5.2f/post) ins %6lld upd %6lld del %5lld gc %5lld"
                " | waits %lld conflicts %lld failed %d | pages fetched %8lld read %6lld written %6lld\n",
                who, r.ms, r.ms / operations, r.stats.lidos(), double(r.stats.lidos()) / operations, r.stats.incluidos, r.stats.alterados,
                r.stats.apagados, r.stats.limpos, r.stats.esperas, r.stats.conflitos, r.failed, r.stats.paginasBuscadas, r.stats.paginasLidas,
                r.stats.paginasGravadas);
}

int markRows(db::Connection &c)
{
    return Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM PMQ_MARCAS")).toInt();
}

// Readings of the marks of products and count lines, as a list's refresh takes them, on a
// connection of their own: the first one asks which tables carry the mark and, over many rows,
// compacts them; the next ones read what is left.
void readingCosts(const Place &place)
{
    db::Connection c;
    open(c, place);
    const QStringList tables{QStringLiteral("DWQ_PRODUTOS"), QStringLiteral("DWQ_INVENTARIO_PRODUTOS")};
    for (const char *what : {"first reading (asks the triggers, compacts)", "second reading", "third reading"}) {
        const int rows = markRows(c);
        const benchshop::Registros before = benchshop::registrosDaConexao(c);
        QElapsedTimer timer;
        timer.start();
        db::Transaction t(c, db::Transaction::Isolation::Concurrency, false, db::Transaction::Access::ReadOnly);
        t.start();
        const db::ChangeMark mark = db::readChangeMark(t, tables);
        t.commit();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const benchshop::Registros cost = benchshop::registrosDaConexao(c) - before;
        std::printf("  %-46s %7.2f ms, %5lld record reads, %6lld page fetches (%d mark rows before; known %d)\n", what, ms,
                    cost.lidos(), cost.paginasBuscadas, rows, int(mark.known()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int products = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    const bool server = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("servidor");
    std::unique_ptr<testsupport::FirebirdServer> firebird;
    if (server) {
        firebird = std::make_unique<testsupport::FirebirdServer>();
        if (!firebird->start()) {
            std::fprintf(stderr, "server: %s\n", qPrintable(firebird->error()));
            return 1;
        }
    }
    std::printf("two workstations, %d rounds each (4 posts a round, each its own transaction), %d products and count "
                "lines, %s\n",
                rounds, products, server ? "through a Firebird server" : "local engine");

    for (Mode mode : {Mode::TriggersOff, Mode::TriggersOn, Mode::TriggersOnWithReader}) {
        testsupport::TestDatabase database;
        const Place place{server ? firebird->address(database.path()) : database.path(), server ? firebird->password() : QString()};
        seed(place, products);
        setTriggers(place, mode != Mode::TriggersOff);

        Result a, b;
        std::atomic<bool> writing{true};
        std::atomic<int> markReadings{0};
        std::thread reader;
        if (mode == Mode::TriggersOnWithReader)
            reader = std::thread([&] {
                db::Connection c;
                open(c, place);
                while (writing) {
                    db::Transaction t(c, db::Transaction::Isolation::Concurrency, false, db::Transaction::Access::ReadOnly);
                    t.start();
                    db::readChangeMark(t, {QStringLiteral("DWQ_PRODUTOS"), QStringLiteral("DWQ_INVENTARIO_PRODUTOS")});
                    // As the count form's lines list reads them.
                    db::readChangeMark(t, {QStringLiteral("DWQ_PRODUTOS"), QStringLiteral("DWQ_INVENTARIO_PRODUTOS")},
                                       QStringList{QStringLiteral("CD_PRODUTO_ORDEM"), QStringLiteral("ID_INVENTARIO"),
                                                   QStringLiteral("ID_ITEM"), QStringLiteral("ID_PRODUTO")});
                    t.commit();
                    ++markReadings;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        QElapsedTimer wall;
        wall.start();
        std::thread first([&] { workstation(place, 0, products, rounds, a); });
        std::thread second([&] { workstation(place, 1, products, rounds, b); });
        first.join();
        second.join();
        const double total = double(wall.nsecsElapsed()) / 1e6;
        writing = false;
        if (reader.joinable())
            reader.join();

        db::Connection c;
        open(c, place);
        std::printf("%s: %.0f ms for both", name(mode), total);
        if (mode == Mode::TriggersOnWithReader)
            std::printf(", %d mark readings", int(markReadings));
        std::printf(", %d mark rows left\n", markRows(c));
        print("station 1", a, 4 * rounds);
        print("station 2", b, 4 * rounds);
        if (mode == Mode::TriggersOn) {
            readingCosts(place);
        }
    }
    return 0;
}
