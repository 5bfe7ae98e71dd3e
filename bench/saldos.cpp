// The balances on a real shop's database (20 000 products, 5 locations, 2 000 000 movement
// lines over 3 years, quarterly counts): one balance, the balance over every location, the same
// balance computed term by term with the values written into the SQL text and the purchase lines
// read one by one (the way the routine was first described), and every balance of every product
// and location at a past date in one pass, with the process's memory around it.
// Run by hand: bench_saldos [movement lines]. With SALDOS_FDB naming a file, the shop is filled
// there once and read back by later runs (same movement lines, or the figures mean nothing).
#include "ShopGenerator.h"

#include "data/SaldosEstoque.h"
#include "dataset/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

namespace {

// Resident memory of this process in megabytes, from the VmRSS line of /proc/self/status; 0 when
// that file cannot be opened or holds no such line, as on a system without /proc.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // VmRSS is given in kB: "VmRSS:   204800 kB" loses its label, trims to "204800 kB", keeps the
    // first word 204800, and / 1024 gives 200 MB.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The list is taken by value, so sorting leaves the caller's samples as they were; an even count
// gives the upper of the two middle values (1000 samples give the one at index 500), and an empty
// list gives 0.
double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// A date as a quoted month/day/year literal for SQL text, e.g. 20 November 2025 becomes
// '11/20/2025'.
QString dataSql(const QDate &d) { return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\''); }

// Runs a query that returns a single row and reads its NR_QUANTIDADE as a double; a query that
// returns no row gives 0.
double abrirLer(ds::Query &q, const QString &sql)
{
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? 0.0 : q.fieldByName(QStringLiteral("NR_QUANTIDADE"))->asFloat();
}

// The balance term by term, each a query of its own with the values in its text, the purchases
// read row by row and converted here.
double saldoLiteral(ds::Query &q, int p, int l, const QDate &t, const QString &lote)
{
    // When the lot stands for every lot, doLote adds nothing; otherwise it limits a term to that
    // lot, with the lot quoted into the text.
    const bool todos = saldos::todosOsLotes(lote);
    auto doLote = [&](const QString &col) { return todos ? QString() : QStringLiteral(" AND %1 = %2").arg(col, db::quoted(lote)); };
    // The latest processed count of the location up to t: "< t + 1 day" keeps a count made at any
    // time of day t itself.
    q.setSql(QStringLiteral("SELECT MAX(DT_INVENTARIO) AS DT_INVENTARIO FROM DWQ_INVENTARIO WHERE TP_SITUACAO = 'P' AND ID_ESTOQUE = %1 "
                            "AND DT_INVENTARIO < %2").arg(l).arg(dataSql(t.addDays(1))));
    q.open();
    const QVariant ultimo = q.fieldByName(QStringLiteral("DT_INVENTARIO"))->value();
    // With no processed count at the location, the window starts at 1899-12-30.
    const QDate d0 = ultimo.isValid() && !ultimo.isNull() ? ultimo.toDateTime().date() : QDate(1899, 12, 30);
    const QString de = dataSql(d0), ate = dataSql(t.addDays(1));
    const QString ativo = QStringLiteral(" <> 'X'");
    // The quantities counted for the product in that count: the window [d0, d0 + 1 day) takes the
    // count made on d0.
    double saldo = abrirLer(q, QStringLiteral("SELECT SUM(IP.NR_CONTAGEM) AS NR_QUANTIDADE FROM DWQ_INVENTARIO_PRODUTOS IP JOIN DWQ_INVENTARIO I "
                                              "ON I.ID_INVENTARIO = IP.ID_INVENTARIO WHERE IP.ID_PRODUTO = %1 AND I.ID_ESTOQUE = %2 AND "
                                              "I.TP_SITUACAO = 'P' AND I.DT_INVENTARIO >= %3 AND I.DT_INVENTARIO < %4")
                                   .arg(p).arg(l).arg(de, dataSql(d0.addDays(1))) + doLote(QStringLiteral("IP.CD_LOTE")));
    // The product's purchase unit and factor: TP_FATOR_COMPRA 'X' multiplies by the factor, any
    // other value divides by it.
    q.setSql(QStringLiteral("SELECT TX_UNIDADE_COMPRA, NR_FATOR_COMPRA, TP_FATOR_COMPRA FROM DWQ_PRODUTOS WHERE ID_PRODUTO = %1").arg(p));
    q.open();
    const QString unidade = q.fieldByName(QStringLiteral("TX_UNIDADE_COMPRA"))->asString().trimmed();
    const double fator = q.fieldByName(QStringLiteral("NR_FATOR_COMPRA"))->asFloat();
    const bool multiplica = q.fieldByName(QStringLiteral("TP_FATOR_COMPRA"))->asString() == QLatin1String("X");
    // The purchase lines are fetched one by one instead of summed by the server, so that each can
    // be converted below; only purchases whose situation is not 'X', posted from d0 up to the end
    // of t.
    q.setSql(QStringLiteral("SELECT CP.NR_QUANTIDADE, CP.TX_UNIDADE FROM DWQ_COMPRAS_PRODUTOS CP JOIN DWQ_COMPRAS C ON C.ID_COMPRA = CP.ID_COMPRA "
                            "WHERE CP.ID_PRODUTO = %1 AND C.ID_ESTOQUE = %2 AND C.TP_SITUACAO%3 AND C.DT_LANCAMENTO >= %4 AND "
                            "C.DT_LANCAMENTO < %5").arg(p).arg(l).arg(ativo, de, ate));
    q.open();
    double compras = 0;
    for (q.first(); !q.eof(); q.next()) {
        double x = q.fieldByName(QStringLiteral("NR_QUANTIDADE"))->asFloat();
        // A line in the product's purchase unit is converted to stock units; a zero factor, or a
        // line in another unit, leaves its quantity as read.
        if (fator != 0 && q.fieldByName(QStringLiteral("TX_UNIDADE"))->asString().trimmed() == unidade) {
            x = multiplica ? x * fator : x / fator;
            // Rounded to millionths, then cut to two decimals: 0.29 * 100 evaluates to
            // 28.999999999999996, which a bare truncation would cut to 0.28; rounded first it is
            // 29, so 0.29 stays 0.29.
            x = std::trunc(std::round(x * 100 * 1e6) / 1e6) / 100;
        }
        compras += x;
    }
    saldo += compras;
    // Each remaining term: the sign it enters the balance with, its SQL (%1 product, %2 location,
    // %3 and %4 the date window), and the lot column its lot condition applies to, or nullptr for
    // a term that takes no lot condition.
    struct T { char sinal; const char *sql; const char *lote; };
    // Sales and sold components subtract, transfers into the location add and transfers out
    // subtract, entries add, exits subtract, returns add; production orders subtract the
    // components they used, add what they made and add their partial productions.
    const T termos[] = {
        {'-', "SELECT SUM(VP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_VENDAS_PRODUTOS VP JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA "
              "WHERE VP.ID_PRODUTO = %1 AND V.ID_ESTOQUE = %2 AND V.TP_SITUACAO <> 'X' AND V.DT_VENDA >= %3 AND V.DT_VENDA < %4", "VP.CD_LOTE"},
        {'-', "SELECT SUM(VC.NR_QUANTIDADE * VP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_VENDAS_COMPONENTES VC JOIN DWQ_VENDAS_PRODUTOS VP "
              "ON VP.ID_ITEM = VC.ID_ITEM JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA WHERE VC.ID_COMPONENTE = %1 AND V.ID_ESTOQUE = %2 "
              "AND V.TP_SITUACAO <> 'X' AND V.DT_VENDA >= %3 AND V.DT_VENDA < %4", "VC.CD_LOTE"},
        {'+', "SELECT SUM(TP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON "
              "T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA WHERE TP.ID_PRODUTO = %1 AND T.ID_ESTOQUE_ENTRADA = %2 AND T.TP_SITUACAO <> 'X' "
              "AND T.DT_ENTRADA >= %3 AND T.DT_ENTRADA < %4", "TP.CD_LOTE"},
        {'-', "SELECT SUM(TP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON "
              "T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA WHERE TP.ID_PRODUTO = %1 AND T.ID_ESTOQUE_SAIDA = %2 AND T.TP_SITUACAO <> 'X' "
              "AND T.DT_TRANSFERENCIA >= %3 AND T.DT_TRANSFERENCIA < %4", "TP.CD_LOTE"},
        {'+', "SELECT SUM(EP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_ENTRADAS_PRODUTOS EP JOIN DWQ_ENTRADAS E ON E.ID_ENTRADA = EP.ID_ENTRADA "
              "WHERE EP.ID_PRODUTO = %1 AND E.ID_ESTOQUE = %2 AND E.TP_SITUACAO <> 'X' AND E.DT_ENTRADA >= %3 AND E.DT_ENTRADA < %4", "EP.CD_LOTE"},
        {'-', "SELECT SUM(SP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_SAIDAS_PRODUTOS SP JOIN DWQ_SAIDAS S ON S.ID_SAIDA = SP.ID_SAIDA "
              "WHERE SP.ID_PRODUTO = %1 AND S.ID_ESTOQUE = %2 AND S.TP_SITUACAO <> 'X' AND S.DT_SAIDA >= %3 AND S.DT_SAIDA < %4", "SP.CD_LOTE"},
        {'+', "SELECT SUM(DP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM DWQ_DEVOLUCOES_PRODUTOS DP JOIN DWQ_DEVOLUCOES D ON D.ID_DEVOLUCAO = "
              "DP.ID_DEVOLUCAO WHERE DP.ID_PRODUTO = %1 AND D.ID_ESTOQUE = %2 AND D.TP_SITUACAO <> 'X' AND D.DT_DEVOLUCAO >= %3 AND "
              "D.DT_DEVOLUCAO < %4", "DP.CD_LOTE"},
        {'-', "SELECT SUM(OC.NR_TOTAL) AS NR_QUANTIDADE FROM GRL_ORDENS_COMPOSICAO OC JOIN GRL_ORDENS O ON O.ID_ORDEM = OC.ID_ORDEM "
              "WHERE OC.ID_COMPONENTE = %1 AND O.ID_ESTOQUE_ENTRADA = %2 AND O.TP_SITUACAO IN ('E', 'P') AND O.DT_ENCERRAMENTO IS NOT NULL "
              "AND O.DT_ENCERRAMENTO >= %3 AND O.DT_ENCERRAMENTO < %4", nullptr},
        {'+', "SELECT SUM(O.NR_FABRICADA) AS NR_QUANTIDADE FROM GRL_ORDENS O WHERE O.ID_PRODUTO = %1 AND O.ID_ESTOQUE_ENTRADA = %2 AND "
              "O.TP_SITUACAO = 'E' AND O.DT_ENCERRAMENTO IS NOT NULL AND O.DT_ENCERRAMENTO >= %3 AND O.DT_ENCERRAMENTO < %4", "O.CD_LOTE"},
        {'+', "SELECT SUM(OP.NR_QUANTIDADE) AS NR_QUANTIDADE FROM GRL_ORDENS_PARCIAIS OP JOIN GRL_ORDENS O ON O.ID_ORDEM = OP.ID_ORDEM "
              "WHERE O.ID_PRODUTO = %1 AND O.ID_ESTOQUE_ENTRADA = %2 AND OP.DT_FABRICACAO >= %3 AND OP.DT_FABRICACAO < %4", "O.CD_LOTE"},
    };
    for (const T &t : termos) {
        // arg(de, ate) fills %3 and %4 in one call, after product and location fill %1 and %2.
        QString sql = QString::fromLatin1(t.sql).arg(p).arg(l).arg(de, ate);
        if (t.lote)
            sql += doLote(QString::fromLatin1(t.lote));
        const double x = abrirLer(q, sql);
        // The terms are applied in the order of the table, each by its own sign.
        saldo = t.sinal == '+' ? saldo + x : saldo - x;
    }
    return saldo;
}

// A stopwatch that starts when it is made; ms() gives the time since then in milliseconds, with
// nanosecond resolution.
struct Relogio {
    QElapsedTimer t;
    Relogio() { t.start(); }
    double ms() const { return double(t.nsecsElapsed()) / 1e6; }
};

// One result line: the label left-aligned in 58 columns, then the value with three decimals, then
// its unit (ms when none is given).
void linha(const char *o, double v, const char *un = "ms") { std::printf("%-58s %12.3f %s\n", o, v, un); }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The embedded engine is prepared before any connection is made.
    db::prepareEmbeddedEngine();
    benchshop::Config cfg;
    // The optional first argument sets the number of movement lines; an argument that is not a
    // number gives 0.
    if (argc > 1)
        cfg.linhas = QString::fromLocal8Bit(argv[1]).toInt();

    QTemporaryDir dir;
    // Without SALDOS_FDB the database lives in a temporary directory that is removed when main
    // returns, so every such run fills a new shop.
    const QString path = qEnvironmentVariableIsSet("SALDOS_FDB") ? qEnvironmentVariable("SALDOS_FDB") : dir.filePath(QStringLiteral("saldos.fdb"));
    // Checked before openShop, which fills a file that is missing, so the timing line below can
    // say whether it filled or only opened the shop.
    const bool existia = QFileInfo::exists(path);
    db::Connection conn;
    Relogio enchendo;
    const std::optional<benchshop::Shop> aberta = benchshop::openShop(conn, path, cfg);
    // A shop that cannot be opened or filled ends the run with exit code 1.
    if (!aberta)
        return 1;
    const benchshop::Shop &shop = *aberta;
    std::printf("shop: %d products, %d locations, %lld movement lines, %lld count lines, %lld documents, %s to %s\n",
                cfg.produtos, cfg.estoques, shop.linhas, shop.contagens, shop.documentos,
                qPrintable(cfg.inicio.toString(Qt::ISODate)), qPrintable(shop.fim.toString(Qt::ISODate)));
    linha(existia ? "open the shop filled by an earlier run" : "fill the database (one transaction) and statistics",
          enchendo.ms() / 1000, "s");

    ds::Query consulta(&conn);
    consulta.setObjectName(QStringLiteral("qryConsulta"));
    // A fixed seed: every run asks the same sequence of products, locations and dates, so runs on
    // the same shop can be compared.
    QRandomGenerator rnd(7);
    // Days from the start to the shop's last day, both included: bounded(dias) gives 0 to dias -
    // 1, so every date falls between cfg.inicio and shop.fim; products run from 1 to cfg.produtos
    // and locations from 1 to cfg.estoques.
    const int dias = int(cfg.inicio.daysTo(shop.fim)) + 1;
    struct Pedido { int p, l; QDate t; };
    auto pedido = [&] { return Pedido{1 + int(rnd.bounded(cfg.produtos)), 1 + int(rnd.bounded(cfg.estoques)),
                                      cfg.inicio.addDays(int(rnd.bounded(dias)))}; };

    // Warm the cache and the prepared statement.
    for (int i = 0; i < 50; ++i) {
        const Pedido x = pedido();
        saldos::saldoEstoque(consulta, x.p, x.l, x.t, QString());
    }
    QList<double> um;
    // Every balance computed is added here and printed at the end as a checksum, so each call's
    // result is used.
    double soma = 0;
    for (int i = 0; i < 1000; ++i) {
        const Pedido x = pedido();
        Relogio r;
        soma += saldos::saldoEstoque(consulta, x.p, x.l, x.t, QString());
        um << r.ms();
    }
    const double medianaUm = mediana(um);
    linha("one balance (median of 1000 random calls)", medianaUm);

    QList<double> total;
    for (int i = 0; i < 200; ++i) {
        const Pedido x = pedido();
        Relogio r;
        // One sample is one product and date across every location, 1 to cfg.estoques.
        for (int l = 1; l <= cfg.estoques; ++l)
            soma += saldos::saldoEstoque(consulta, x.p, l, x.t, QString());
        total << r.ms();
    }
    linha("balance over every location (median of 200)", mediana(total));

    // The literal version adds doubles as the server reads them; the routine adds exact
    // millionths: they may part in the last bits, never by more than rounding.
    QList<double> literal;
    // How many of the 200 balances differ by more than 1e-9, and the largest difference seen.
    int diferentes = 0;
    double maior = 0;
    for (int i = 0; i < 200; ++i) {
        const Pedido x = pedido();
        Relogio r;
        // Only the term-by-term call is timed; the routine's call that follows is outside the
        // sample.
        const double v = saldoLiteral(consulta, x.p, x.l, x.t, QString());
        literal << r.ms();
        const double d = std::abs(v - saldos::saldoEstoque(consulta, x.p, x.l, x.t, QString()));
        maior = std::max(maior, d);
        if (d > 1e-9)
            ++diferentes;
    }
    const double medianaLiteral = mediana(literal);
    linha("term by term, values in the text (median of 200)", medianaLiteral);
    linha("  ratio term by term / one balance", medianaLiteral / medianaUm, "x");
    std::printf("  balances that differ beyond 1e-9 between the two: %d (largest difference %.3g)\n", diferentes, maior);

    // A fixed past date, so the full pass covers the same movements on every run against the same
    // shop.
    const QDate passado(2025, 11, 20);
    // Resident memory taken on both sides of the one pass shows how much the pass leaves the
    // process holding.
    const double antes = residentMb();
    Relogio r;
    const saldos::Saldos todos = saldos::saldosEm(conn, passado, 0, QString());
    const double msTodos = r.ms();
    const double depois = residentMb();
    // The pairs the result holds, against every product and location pair the shop could have.
    std::printf("every balance at %s: %lld pairs with movement of %d product-location pairs\n",
                qPrintable(passado.toString(Qt::ISODate)), qint64(todos.size()), cfg.produtos * cfg.estoques);
    linha("every balance of every product and location, one pass", msTodos);
    linha("  resident memory before", antes, "MB");
    linha("  resident memory after", depois, "MB");

    int iguais = 0;
    for (int i = 0; i < 500; ++i) {
        const int p = 1 + int(rnd.bounded(cfg.produtos)), l = 1 + int(rnd.bounded(cfg.estoques));
        // Compared with ==, with no tolerance: a pair counts only when both figures match exactly,
        // and the bool adds 1 or 0.
        iguais += saldos::saldoEstoque(consulta, p, l, passado, QString()) == todos.value({p, l});
    }
    std::printf("  of 500 random pairs, equal to the one-balance figure to the last digit: %d\n", iguais);
    std::printf("(checksum %.3f)\n", soma);
    return 0;
}
