// The dataset layer over a product table of the real width (134 columns) and 50 000 rows (or
// the count given): what a list screen costs to open, to refresh at each window activation, to
// walk, search and filter, with the process's memory; and one balance-style aggregate run
// again and again with new parameters.
// Run by hand: bench_dataset [rows]
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Returns the milliseconds since the timer was last started or restarted, then restarts it, so
// each call times one phase. Calls whose result is thrown away (after q.last(), before the
// ordering loop, before the balance loop) only move the start of the next phase.
double elapsedMs(QElapsedTimer &timer)
{
    // Nanoseconds over 1e6 keep sub-millisecond precision: 2 500 000 ns gives 2.5 ms.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

void report(const char *what, double ms)
{
    // The label is left-justified in 52 columns and the time right-aligned in 10 with two
    // decimals, so every report line up as one table.
    std::printf("%-52s %10.2f ms\n", what, ms);
}

// A figure of this process's memory from /proc (VmRSS now, VmHWM the peak), in megabytes.
double memoryMb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Without /proc (off Linux) the memory figures read as 0 instead of failing the run.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A status line reads like "VmRSS:    123456 kB". Matching the key with its colon avoids
    // prefix clashes. The first token after it is in kilobytes, and /1024 makes megabytes: 123456
    // kB gives about 120.6 MB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    // A key that is not present also gives 0.
    return 0;
}

double residentMb() { return memoryMb("VmRSS"); }
double peakMb() { return memoryMb("VmHWM"); }

// The columns of the product register: the ones the inventory screens use, and the many that
// belong to the suite's other modules (fiscal codes, production costs ...), which the table
// carries and a "SELECT *" reads all the same.
struct Column {
    QString name;
    // The full DDL text of the type, which sampleValue tests by prefix to pick a value.
    QString type;
};

QList<Column> productColumns()
{
    // This fixed list holds 39 columns, and the six price tiers below add 12, for 51.
    QList<Column> c = {
        {"ID_PRODUTO", "INTEGER NOT NULL PRIMARY KEY"}, {"CD_PRODUTO", "VARCHAR(20)"}, {"CD_EAN", "VARCHAR(14)"},
        {"CD_PRODUTO_FABRICANTE", "VARCHAR(20)"}, {"TX_DESCRICAO", "VARCHAR(60)"}, {"TX_DESCRICAO_REDUZIDA", "VARCHAR(30)"},
        {"ID_CLASSE", "INTEGER"}, {"ID_GRUPO", "INTEGER"}, {"ID_FABRICANTE", "INTEGER"}, {"ID_TIPO", "INTEGER"},
        {"TP_PRODUTO", "VARCHAR(1)"}, {"VL_CUSTO", "DOUBLE PRECISION"}, {"VL_COMPRA", "DOUBLE PRECISION"},
        {"TP_CALCULO", "VARCHAR(2)"}, {"TX_UNIDADE_ESTOQUE", "VARCHAR(6)"}, {"TX_UNIDADE_COMPRA", "VARCHAR(6)"},
        {"NR_FATOR_COMPRA", "DOUBLE PRECISION"}, {"TP_FATOR_COMPRA", "VARCHAR(1)"}, {"TX_UNIDADE_EMBALAGEM", "VARCHAR(6)"},
        {"TX_UNIDADE_FABRICACAO", "VARCHAR(6)"}, {"NR_FATOR_FABRICACAO", "DOUBLE PRECISION"},
        {"TP_FATOR_FABRICACAO", "VARCHAR(1)"}, {"TP_COMPRAS", "VARCHAR(1)"}, {"TP_VENDAS", "VARCHAR(1)"},
        {"TP_FABRICACAO", "VARCHAR(1)"}, {"TP_COMPONENTES", "VARCHAR(1)"}, {"TP_LOTE", "VARCHAR(1)"},
        {"TP_SERIE", "VARCHAR(1)"}, {"TP_ESTOQUE", "VARCHAR(1)"}, {"TP_IMPRIMIR", "VARCHAR(1)"},
        {"NR_ETIQUETAS", "INTEGER"}, {"TP_SITUACAO", "VARCHAR(1)"}, {"CD_SITUACAO_TRIBUTARIA", "VARCHAR(3)"},
        {"TP_ICMS_VENDA", "VARCHAR(1)"}, {"TX_NORMA_TECNICA", "VARCHAR(40)"}, {"TX_OBSERVACAO", "BLOB SUB_TYPE TEXT"},
        {"ID_USUARIO", "INTEGER"}, {"DT_ATUALIZACAO", "TIMESTAMP"}, {"DT_CADASTRO", "DATE"},
    };
    for (const char *t : {"A", "B", "C", "D", "E", "F"}) {
        // VL_VENDA_A, made here, is the column the walk sums and the filter tests.
        c << Column{QStringLiteral("PR_MARGEM_%1").arg(QLatin1String(t)), QStringLiteral("NUMERIC(9,2)")};
        c << Column{QStringLiteral("VL_VENDA_%1").arg(QLatin1String(t)), QStringLiteral("DOUBLE PRECISION")};
    }
    // The other modules' columns, to the register's real width.
    for (int i = 0; c.size() < 134; ++i) {
        switch (i % 4) {
        case 0: c << Column{QStringLiteral("TX_EXTRA_%1").arg(i), QStringLiteral("VARCHAR(20)")}; break;
        case 1: c << Column{QStringLiteral("VL_EXTRA_%1").arg(i), QStringLiteral("NUMERIC(15,4)")}; break;
        case 2: c << Column{QStringLiteral("NR_EXTRA_%1").arg(i), QStringLiteral("INTEGER")}; break;
        default: c << Column{QStringLiteral("TP_EXTRA_%1").arg(i), QStringLiteral("VARCHAR(1)")}; break;
        }
    }
    return c;
}

// Values depend only on the column and the row number, so every run fills the same data. The order
// of the checks matters. Named columns come first, then the extra columns by prefix (TP_EXTRA
// falls through to the VARCHAR(1) case), then the type, with "VARCHAR(1)" tested before the
// general VARCHAR.
QVariant sampleValue(const Column &c, int row)
{
    const QString &n = c.name;
    if (n == QLatin1String("ID_PRODUTO"))
        return row;
    if (n == QLatin1String("CD_PRODUTO"))
        return QStringLiteral("%1").arg(row, 6, 10, QLatin1Char('0'));
    if (n == QLatin1String("TX_DESCRICAO"))
        return QStringLiteral("PRODUTO DE TESTE NÚMERO %1 LINHA %2").arg(row).arg(row % 97);
    if (n == QLatin1String("TX_OBSERVACAO"))
        return row % 10 == 0 ? QVariant(QStringLiteral("Observação do produto %1").arg(row)) : QVariant();
    if (n.startsWith(QLatin1String("TX_EXTRA")) || n.startsWith(QLatin1String("VL_EXTRA"))
        || n.startsWith(QLatin1String("NR_EXTRA")))
        return row % 3 == 0 ? QVariant(row % 50) : QVariant();  // mostly empty, as in a real register
    if (c.type.startsWith(QLatin1String("VARCHAR(1)")))
        return row % 10 ? QStringLiteral("S") : QStringLiteral("N");
    if (c.type.startsWith(QLatin1String("VARCHAR"))) {
        // mid(8) skips "VARCHAR(" and the section up to ')' is the length: "VARCHAR(14)" gives 14.
        const int size = c.type.mid(8).section(QLatin1Char(')'), 0, 0).toInt();
        // The text is cut to the column's length: for VARCHAR(2), "T123" becomes "T1".
        return QStringLiteral("T%1").arg(row % 1000).left(size);
    }
    if (c.type.startsWith(QLatin1String("INTEGER")))
        return row % 40;
    if (c.type.startsWith(QLatin1String("TIMESTAMP")))
        return QDateTime(QDate(2026, 1, 1).addDays(row % 365), QTime(10, 30), Qt::UTC);
    if (c.type.startsWith(QLatin1String("DATE")))
        return QDate(2025, 1, 1).addDays(row % 700);
    // Only DOUBLE PRECISION and NUMERIC columns reach here. VL_VENDA_A is row × 0.37, so it passes
    // "> 100" from row 271 (270 × 0.37 = 99.9, 271 × 0.37 = 100.27).
    return row * 0.37;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Defaults to 50 000 rows when no argument is given.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    // Done before the database is created or connected.
    db::prepareEmbeddedEngine();

    // The directory and the database in it are removed when main returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    QProcess create;
    // The source tree's create-database script makes the empty database file at the given path.
    create.start(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), {path});
    // A timeout after 120 s or a nonzero exit status stops the run with status 1.
    if (!create.waitForFinished(120000) || create.exitCode() != 0) {
        std::fprintf(stderr, "create-database failed\n");
        return 1;
    }

    db::Connection conn;
    conn.setDatabaseName(path);
    conn.connect();
    const QList<Column> columns = productColumns();
    QStringList ddl, names, params;
    // Three lists in the same column order, so the INSERT's column names and its ":NAME"
    // placeholders line up one to one.
    for (const Column &c : columns) {
        ddl << c.name + QLatin1Char(' ') + c.type;
        names << c.name;
        params << QLatin1Char(':') + c.name;
    }
    db::Statement::exec(conn, QStringLiteral("CREATE TABLE PRODUTOS (%1)").arg(ddl.join(QStringLiteral(", "))));
    // Indexes on description and code back the ORDER BY, the locate and the two orderings.
    db::Statement::exec(conn, QStringLiteral("CREATE INDEX IX_PRODUTOS_DESCRICAO ON PRODUTOS (TX_DESCRICAO)"));
    db::Statement::exec(conn, QStringLiteral("CREATE INDEX IX_PRODUTOS_CODIGO ON PRODUTOS (CD_PRODUTO)"));
    db::Statement::exec(conn, QStringLiteral(
        "CREATE TABLE MOVIMENTOS (ID_ITEM INTEGER NOT NULL PRIMARY KEY, ID_PRODUTO INTEGER, ID_ESTOQUE INTEGER, "
        "DT_MOVIMENTO DATE, NR_QUANTIDADE DOUBLE PRECISION)"));
    // The index covers both columns of the balance query's WHERE.
    db::Statement::exec(conn, QStringLiteral("CREATE INDEX IX_MOVIMENTOS_PRODUTO ON MOVIMENTOS (ID_PRODUTO, DT_MOVIMENTO)"));

    QElapsedTimer timer;
    timer.start();
    {
        // Both tables are filled in one transaction, committed at the end of the block, and the
        // fill is timed as a whole.
        db::Transaction tr(conn);
        tr.start();
        db::Statement ins(conn, &tr);
        ins.prepare(QStringLiteral("INSERT INTO PRODUTOS (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        for (int i = 1; i <= rows; ++i) {
            // Each of the 134 parameters is set by name for every row before execute.
            for (const Column &c : columns)
                ins.setParam(c.name, sampleValue(c, i));
            ins.execute();
        }
        db::Statement mov(conn, &tr);
        mov.prepare(QStringLiteral("INSERT INTO MOVIMENTOS VALUES (:ID, :PRODUTO, :ESTOQUE, :DT, :QT)"));
        // Four movement lines per product. 1 + i % rows covers 1..rows: with 50 000 rows, i = 49
        // 999 gives 50 000 and i = 50 000 gives 1. Dates run over 300 days from 2026-01-01, past
        // the balance date, so the date test drops some lines.
        for (int i = 1; i <= rows * 4; ++i) {
            mov.setParams({{QStringLiteral("ID"), i},
                           {QStringLiteral("PRODUTO"), 1 + i % rows},
                           {QStringLiteral("ESTOQUE"), 1 + i % 3},
                           {QStringLiteral("DT"), QDate(2026, 1, 1).addDays(i % 300)},
                           {QStringLiteral("QT"), double(i % 7)}});
            mov.execute();
        }
        tr.commit();
    }
    std::printf("rows: %d of %d columns; %d movement lines\n", rows, int(columns.size()), rows * 4);
    report("fill the database (one transaction)", elapsedMs(timer));

    // The resident size before the list opens, the base the after-walk figure is measured from.
    const double baseMb = residentMb();
    // A list screen: open, show the count and the first screen of rows (30 rows, 8 columns).
    const QStringList shown = {"CD_PRODUTO", "TX_DESCRICAO", "TX_UNIDADE_ESTOQUE", "VL_CUSTO",
                               "VL_VENDA_A", "ID_GRUPO", "TP_SITUACAO", "DT_ATUALIZACAO"};
    // Takes the count, then reads up to 30 rows of the 8 shown columns by field index, looking
    // each field up by name. It returns the count.
    auto showFirstScreen = [&](ds::Query &q) {
        int count = q.recordCount();
        for (int r = 0; r < 30 && r < count; ++r)
            for (const QString &name : shown)
                q.rowValue(r, q.fieldByName(name)->index());
        return count;
    };
    ds::Query q(&conn);
    q.setObjectName(QStringLiteral("tblProdutos"));
    q.setSql(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY TX_DESCRICAO"));
    timer.restart();
    q.open();
    const int count = showFirstScreen(q);
    report("open to the first screen, with the count", elapsedMs(timer));

    // Each window activation commits and refreshes every open query.
    for (int i = 0; i < 3; ++i)
        ds::commitAndRefresh(&conn);
    showFirstScreen(q);
    report("activation refresh, row on the first screen (x3)", elapsedMs(timer) / 3);

    double total = 0;
    // The sum is printed at the end so that every row's value is really read.
    for (q.first(); !q.eof(); q.next())
        total += q[QStringLiteral("VL_VENDA_A")].asFloat();
    report("walk every row", elapsedMs(timer));
    const double walkMb = residentMb();

    // Moving to the last row happens before the timer is reset, so only the refresh with the
    // current row at the end is timed.
    q.last();
    elapsedMs(timer);
    ds::commitAndRefresh(&conn);
    report("activation refresh, row at the end", elapsedMs(timer));

    // The last row's code, padded as in sampleValue: 50 000 rows give "050000".
    q.locate(QStringLiteral("CD_PRODUTO"), QStringLiteral("%1").arg(rows, 6, 10, QLatin1Char('0')));
    report("locate the last code", elapsedMs(timer));

    // Keys stay within 1..rows: with 50 000 rows, i = 999 gives 1 + 36963 = 36964.
    for (int i = 0; i < 1000; ++i)
        q.lookup(QStringLiteral("ID_PRODUTO"), {1 + (i * 37) % rows}, QStringLiteral("TX_DESCRICAO"));
    report("1000 lookups by key", elapsedMs(timer));

    // The count taken with the filter on is the filtered count. The filter is switched off again
    // so the later steps see every row.
    q.setFilter(QStringLiteral("TP_SITUACAO = 'S' AND VL_VENDA_A > 100"));
    q.setFiltered(true);
    const int filtered = q.recordCount();
    report("in-memory filter", elapsedMs(timer));
    q.setFiltered(false);

    q.first();
    q.edit();
    q[QStringLiteral("TX_DESCRICAO")].setAsString(QStringLiteral("ALTERADO"));
    q.post();
    report("edit and post one row", elapsedMs(timer));

    // The product list's searches switch between its orderings (code, description).
    q.setOrderingItems({QStringLiteral("CD_PRODUTO"), QStringLiteral("TX_DESCRICAO")});
    q.setRecNo(20);
    elapsedMs(timer);
    for (int i = 0; i < 3; ++i) {
        q.setOrderingItemNo(1);
        showFirstScreen(q);
        q.setOrderingItemNo(2);
        showFirstScreen(q);
    }
    report("switch ordering, keeping the row, first screen", elapsedMs(timer) / 6);
    // The new text has no ORDER BY, so any order comes from the ordering item chosen last.
    q.setSql(QStringLiteral("SELECT * FROM PRODUTOS WHERE TP_SITUACAO = 'S'"));
    q.open();
    showFirstScreen(q);
    report("another text, ordered by the item, first screen", elapsedMs(timer));

    // A balance: the movements of one product up to a date, summed; run for many products.
    ds::Query saldo(&conn);
    saldo.setSql(QStringLiteral("SELECT SUM(NR_QUANTIDADE) AS NR_SALDO FROM MOVIMENTOS "
                                "WHERE ID_PRODUTO = :ID_PRODUTO AND DT_MOVIMENTO <= :DT_SALDO"));
    double balance = 0;
    const int runs = 2000;
    elapsedMs(timer);
    for (int i = 0; i < runs; ++i) {
        // Each run closes the query, binds new parameters and reopens the same text.
        saldo.close();
        // The stride 7919 spreads the products: with 50 000 rows, i = 7 gives 1 + 55433 % 50000 =
        // 5434.
        saldo.setParam(QStringLiteral("ID_PRODUTO"), 1 + (i * 7919) % rows);
        saldo.setParam(QStringLiteral("DT_SALDO"), QDate(2026, 6, 30));
        saldo.open();
        balance += saldo[QStringLiteral("NR_SALDO")].asFloat();
    }
    report("balance-style aggregate, one run", elapsedMs(timer) / runs);

    std::printf("%-52s %10.1f MB\n", "memory before opening", baseMb);
    std::printf("%-52s %10.1f MB\n", "memory after the full walk (above the start)", walkMb - baseMb);
    std::printf("%-52s %10.1f MB\n", "peak memory of the process", peakMb());
    // Printing the count, the sums and the balances keeps every computed value in use.
    std::printf("count %d, filtered rows %d, sum %.2f, balances %.0f\n", count, filtered, total, balance);
    return 0;
}
