// A product table of 50 000 rows (or the count given) read through the dataset layer: how long
// the database takes to fill, a live query to open, a full walk, a locate of the last row, a
// lookup by key, an in-memory filter, and an edit posted back.
// Run by hand: bench_dataset [rows]
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "Version.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void report(const char *what, QElapsedTimer &timer)
{
    std::printf("%-34s %8lld ms\n", what, static_cast<long long>(timer.restart()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    db::prepareEmbeddedEngine();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    QProcess create;
    create.start(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), {path});
    if (!create.waitForFinished(120000) || create.exitCode() != 0) {
        std::fprintf(stderr, "create-database failed\n");
        return 1;
    }

    db::Connection conn;
    conn.setDatabaseName(path);
    conn.connect();
    db::Statement::exec(conn, QStringLiteral(
        "CREATE TABLE PRODUTOS (ID_PRODUTO INTEGER NOT NULL PRIMARY KEY, CD_PRODUTO VARCHAR(20), "
        "TX_DESCRICAO VARCHAR(100), ID_GRUPO INTEGER, VL_CUSTO NUMERIC(15,4), VL_VENDA_A NUMERIC(15,4), "
        "DT_CADASTRO DATE, TP_SITUACAO VARCHAR(1))"));

    QElapsedTimer timer;
    timer.start();
    {
        db::Transaction tr(conn);
        tr.start();
        db::Statement ins(conn, &tr);
        ins.prepare(QStringLiteral("INSERT INTO PRODUTOS VALUES (:ID, :CD, :TX, :GRUPO, :CUSTO, :VENDA, :DT, :SIT)"));
        for (int i = 1; i <= rows; ++i) {
            ins.setParams({{QStringLiteral("ID"), i},
                           {QStringLiteral("CD"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                           {QStringLiteral("TX"), QStringLiteral("PRODUTO DE TESTE NÚMERO %1").arg(i)},
                           {QStringLiteral("GRUPO"), i % 40},
                           {QStringLiteral("CUSTO"), i * 0.37},
                           {QStringLiteral("VENDA"), i * 0.52},
                           {QStringLiteral("DT"), QDate(2026, 1, 1).addDays(i % 365)},
                           {QStringLiteral("SIT"), i % 10 ? QStringLiteral("A") : QStringLiteral("I")}});
            ins.execute();
        }
        tr.commit();
    }
    std::printf("rows: %d\n", rows);
    report("insert (one transaction)", timer);

    ds::Query q(&conn);
    q.setObjectName(QStringLiteral("tblProdutos"));
    q.setSql(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY TX_DESCRICAO"));
    q.open();
    report("open live query (full fetch)", timer);

    double total = 0;
    for (q.first(); !q.eof(); q.next())
        total += q[QStringLiteral("VL_VENDA_A")].asFloat();
    report("walk every row", timer);

    q.locate(QStringLiteral("CD_PRODUTO"), QStringLiteral("%1").arg(rows, 6, 10, QLatin1Char('0')));
    report("locate the last code", timer);

    for (int i = 0; i < 1000; ++i)
        q.lookup(QStringLiteral("ID_PRODUTO"), {1 + (i * 37) % rows}, QStringLiteral("TX_DESCRICAO"));
    report("1000 lookups by key", timer);

    q.setFilter(QStringLiteral("TP_SITUACAO = 'A' AND VL_VENDA_A > 100"));
    q.setFiltered(true);
    const int filtered = q.recordCount();
    report("in-memory filter", timer);
    q.setFiltered(false);

    q.first();
    q.edit();
    q[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("ALTERADO"));
    q.post();
    report("edit and post one row", timer);

    q.refresh();
    report("refresh keeping the row", timer);

    std::printf("filtered rows: %d, sum: %.2f\n", filtered, total);
    return 0;
}
