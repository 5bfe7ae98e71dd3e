#include "data/SaldosEstoque.h"

#include "dataset/Query.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QStringList>
#include <cmath>

namespace saldos {

namespace {

// The day of a date-time, as a date-time at midnight (dialect 1 has no date-only type): the
// whole days since the zero date, counted on the calendar, whatever the time of day, down to
// its last fraction of a second.
QString diaDe(const QString &coluna)
{
    return QStringLiteral("DATEADD(DATEDIFF(DAY FROM CAST('12/30/1899' AS TIMESTAMP) TO %1) DAY TO CAST('12/30/1899' AS TIMESTAMP))")
        .arg(coluna);
}

// Rows of one lot, or of every lot when :TODOS is 1.
QString doLote(const QString &coluna)
{
    return QStringLiteral("(:TODOS = 1 OR %1 = %2)").arg(coluna, parametroLote());
}

// Sums of doubles depend on the order they are added in, and neither the server nor two
// statements read rows in one order. So every row counts in whole millionths of a unit, an
// integer held in a double: integers below 2^53 add exactly in any order, and the balance is
// the exact sum, divided once at the end. A quantity typed with up to six decimals counts as
// it was typed; finer digits (a third from a division) count to the nearest millionth. Exact
// while the sums stay below 2^53 millionths, some nine thousand million units.
constexpr double kMilionesimos = 1000000;

QString emMilionesimos(const QString &quantidade)
{
    return QStringLiteral("ROUND((%1) * 1000000, 0)").arg(quantidade);
}

double deMilionesimos(double soma)
{
    return soma / kMilionesimos;
}

// One term of the balance: the rows it sums, each with the quantity it adds, the product,
// location and date it counts for. A movement line carries its document's location and date
// (copies kept by the database, see schema/060-dwq-movimentos.sql), indexed with its product:
// one product's balance reads only the product's lines of the location from the start day on,
// joining the document for its status alone. Every balance of a location reads instead the
// location's documents from that day on, through their own index, and their lines.
struct Termo {
    char sinal;
    QString quantidade;  // what one row adds, in millionths
    QString tabelas;     // lines joined to their header
    QString produto;
    QString estoque;     // the document's
    QString data;
    QString estoqueLinha;  // the copies on the line; empty: the rows are the documents'
    QString dataLinha;
    QString condicao;    // status and the like
    QString lote;        // empty: counts for every lot
    bool contagem = false;  // the start: only the day D0 itself
};

// The start quantity and the movements since, each row's quantity in millionths of a unit
// (see emMilionesimos). The purchases are converted line by line from the purchase unit with
// the product's own factor, truncated to two decimals of their decimal value (rounding first
// to six places keeps a 0,57 that the binary arithmetic would make 0,5699...): whole
// hundredths, so 10 000 millionths each.
const QList<Termo> &termos()
{
    static const QList<Termo> lista = [] {
        const QString ativo = QStringLiteral("TP_SITUACAO <> 'X'");
        return QList<Termo>{
            {'+', emMilionesimos(QStringLiteral("IP.NR_CONTAGEM")),
             QStringLiteral("DWQ_INVENTARIO_PRODUTOS IP JOIN DWQ_INVENTARIO I ON I.ID_INVENTARIO = IP.ID_INVENTARIO"),
             QStringLiteral("IP.ID_PRODUTO"), QStringLiteral("I.ID_ESTOQUE"), QStringLiteral("I.DT_INVENTARIO"), {}, {},
             QStringLiteral("I.TP_SITUACAO = 'P'"), QStringLiteral("IP.CD_LOTE"), true},
            {'+',
             QStringLiteral("CASE WHEN PR.NR_FATOR_COMPRA <> 0 AND COALESCE(TRIM(PR.TX_UNIDADE_COMPRA), '') = COALESCE(TRIM(CP.TX_UNIDADE), '') THEN "
                            "TRUNC(ROUND(IIF(PR.TP_FATOR_COMPRA = 'X', CP.NR_QUANTIDADE * PR.NR_FATOR_COMPRA, "
                            "CP.NR_QUANTIDADE / PR.NR_FATOR_COMPRA) * 100, 6)) * 10000 ELSE %1 END")
                 .arg(emMilionesimos(QStringLiteral("CP.NR_QUANTIDADE"))),
             QStringLiteral("DWQ_COMPRAS_PRODUTOS CP JOIN DWQ_COMPRAS C ON C.ID_COMPRA = CP.ID_COMPRA "
                            "JOIN DWQ_PRODUTOS PR ON PR.ID_PRODUTO = CP.ID_PRODUTO"),
             QStringLiteral("CP.ID_PRODUTO"), QStringLiteral("C.ID_ESTOQUE"), QStringLiteral("C.DT_LANCAMENTO"),
             QStringLiteral("CP.ID_ESTOQUE_MOV"), QStringLiteral("CP.DT_MOV"),
             QStringLiteral("C.") + ativo, QString()},
            {'-', emMilionesimos(QStringLiteral("VP.NR_QUANTIDADE")),
             QStringLiteral("DWQ_VENDAS_PRODUTOS VP JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA"),
             QStringLiteral("VP.ID_PRODUTO"), QStringLiteral("V.ID_ESTOQUE"), QStringLiteral("V.DT_VENDA"),
             QStringLiteral("VP.ID_ESTOQUE_MOV"), QStringLiteral("VP.DT_MOV"),
             QStringLiteral("V.") + ativo, QStringLiteral("VP.CD_LOTE")},
            {'-', emMilionesimos(QStringLiteral("VC.NR_QUANTIDADE * VP.NR_QUANTIDADE")),
             QStringLiteral("DWQ_VENDAS_COMPONENTES VC JOIN DWQ_VENDAS_PRODUTOS VP ON VP.ID_ITEM = VC.ID_ITEM "
                            "JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA"),
             QStringLiteral("VC.ID_COMPONENTE"), QStringLiteral("V.ID_ESTOQUE"), QStringLiteral("V.DT_VENDA"),
             QStringLiteral("VC.ID_ESTOQUE_MOV"), QStringLiteral("VC.DT_MOV"),
             QStringLiteral("V.") + ativo, QStringLiteral("VC.CD_LOTE")},
            {'+', emMilionesimos(QStringLiteral("TP.NR_QUANTIDADE")),
             QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA"),
             QStringLiteral("TP.ID_PRODUTO"), QStringLiteral("T.ID_ESTOQUE_ENTRADA"), QStringLiteral("T.DT_ENTRADA"),
             QStringLiteral("TP.ID_ESTOQUE_MOV_ENTRADA"), QStringLiteral("TP.DT_MOV_ENTRADA"),
             QStringLiteral("T.") + ativo, QStringLiteral("TP.CD_LOTE")},
            {'-', emMilionesimos(QStringLiteral("TP.NR_QUANTIDADE")),
             QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA"),
             QStringLiteral("TP.ID_PRODUTO"), QStringLiteral("T.ID_ESTOQUE_SAIDA"), QStringLiteral("T.DT_TRANSFERENCIA"),
             QStringLiteral("TP.ID_ESTOQUE_MOV_SAIDA"), QStringLiteral("TP.DT_MOV_SAIDA"),
             QStringLiteral("T.") + ativo, QStringLiteral("TP.CD_LOTE")},
            {'+', emMilionesimos(QStringLiteral("EP.NR_QUANTIDADE")),
             QStringLiteral("DWQ_ENTRADAS_PRODUTOS EP JOIN DWQ_ENTRADAS E ON E.ID_ENTRADA = EP.ID_ENTRADA"),
             QStringLiteral("EP.ID_PRODUTO"), QStringLiteral("E.ID_ESTOQUE"), QStringLiteral("E.DT_ENTRADA"),
             QStringLiteral("EP.ID_ESTOQUE_MOV"), QStringLiteral("EP.DT_MOV"),
             QStringLiteral("E.") + ativo, QStringLiteral("EP.CD_LOTE")},
            {'-', emMilionesimos(QStringLiteral("SP.NR_QUANTIDADE")),
             QStringLiteral("DWQ_SAIDAS_PRODUTOS SP JOIN DWQ_SAIDAS S ON S.ID_SAIDA = SP.ID_SAIDA"),
             QStringLiteral("SP.ID_PRODUTO"), QStringLiteral("S.ID_ESTOQUE"), QStringLiteral("S.DT_SAIDA"),
             QStringLiteral("SP.ID_ESTOQUE_MOV"), QStringLiteral("SP.DT_MOV"),
             QStringLiteral("S.") + ativo, QStringLiteral("SP.CD_LOTE")},
            {'+', emMilionesimos(QStringLiteral("DP.NR_QUANTIDADE")),
             QStringLiteral("DWQ_DEVOLUCOES_PRODUTOS DP JOIN DWQ_DEVOLUCOES D ON D.ID_DEVOLUCAO = DP.ID_DEVOLUCAO"),
             QStringLiteral("DP.ID_PRODUTO"), QStringLiteral("D.ID_ESTOQUE"), QStringLiteral("D.DT_DEVOLUCAO"),
             QStringLiteral("DP.ID_ESTOQUE_MOV"), QStringLiteral("DP.DT_MOV"),
             QStringLiteral("D.") + ativo, QStringLiteral("DP.CD_LOTE")},
            // The materials' copies are null until the order is closed.
            {'-', emMilionesimos(QStringLiteral("OC.NR_TOTAL")),
             QStringLiteral("GRL_ORDENS_COMPOSICAO OC JOIN GRL_ORDENS O ON O.ID_ORDEM = OC.ID_ORDEM"),
             QStringLiteral("OC.ID_COMPONENTE"), QStringLiteral("O.ID_ESTOQUE_ENTRADA"), QStringLiteral("O.DT_ENCERRAMENTO"),
             QStringLiteral("OC.ID_ESTOQUE_MOV"), QStringLiteral("OC.DT_MOV"),
             QStringLiteral("O.TP_SITUACAO IN ('E', 'P')"), QString()},
            {'+', emMilionesimos(QStringLiteral("O.NR_FABRICADA")), QStringLiteral("GRL_ORDENS O"), QStringLiteral("O.ID_PRODUTO"),
             QStringLiteral("O.ID_ESTOQUE_ENTRADA"), QStringLiteral("O.DT_ENCERRAMENTO"),
             {}, {}, QStringLiteral("O.TP_SITUACAO = 'E'"), QStringLiteral("O.CD_LOTE")},
            // Partial productions are the order's product and lot at its location: the product's
            // orders there are found by their index, their partials by order and date.
            {'+', emMilionesimos(QStringLiteral("OP.NR_QUANTIDADE")),
             QStringLiteral("GRL_ORDENS O JOIN GRL_ORDENS_PARCIAIS OP ON OP.ID_ORDEM = O.ID_ORDEM"),
             QStringLiteral("O.ID_PRODUTO"), QStringLiteral("O.ID_ESTOQUE_ENTRADA"), QStringLiteral("OP.DT_FABRICACAO"), {}, {},
             QString(), QStringLiteral("O.CD_LOTE")},
        };
    }();
    return lista;
}

// Where and when a term's rows count: on the lines' copies (one product's balance) or on
// their documents (every balance of a location).
struct Onde {
    QString estoque, data;
};

Onde onde(const Termo &t, bool daLinha)
{
    if (daLinha && !t.estoqueLinha.isEmpty())
        return {t.estoqueLinha, t.dataLinha};
    return {t.estoque, t.data};
}

// The rows of a term from the start day B.D0 to the end of the balance's day (the counts: of
// the day D0 itself), of one lot or every lot. Dates are compared with whole-day bounds, so a
// time of day counts as its day and the date stays usable by the indexes.
QString condicoes(const Termo &t, bool daLinha)
{
    const Onde o = onde(t, daLinha);
    QStringList c;
    if (!t.condicao.isEmpty())
        c << t.condicao;
    c << (t.contagem ? QStringLiteral("%1 >= B.D0 AND %1 < B.D0 + 1").arg(o.data)
                     : QStringLiteral("%1 >= B.D0 AND %1 < :DIA_SEGUINTE").arg(o.data));
    if (!t.lote.isEmpty())
        c << doLote(t.lote);
    return c.join(QStringLiteral(" AND "));
}

// The start day of a location (B.L0) at the balance's day: that of its latest processed count
// on or before the day, or the zero date when there is none. `locais` lists the locations as L0.
QString inicios(const QString &locais)
{
    return QStringLiteral("(SELECT M.L0, COALESCE(%1, CAST('12/30/1899' AS DATE)) AS D0 FROM (\n"
                          "  SELECT X.L0, (SELECT MAX(I.DT_INVENTARIO) FROM DWQ_INVENTARIO I\n"
                          "   WHERE I.TP_SITUACAO = 'P' AND I.ID_ESTOQUE = X.L0 AND I.DT_INVENTARIO < :DIA_SEGUINTE) AS ULTIMO\n"
                          "  FROM (%2) X) M) B")
        .arg(diaDe(QStringLiteral("M.ULTIMO")), locais);
}

// The balance of one product in millionths: the server adds the terms' exact sums, each read
// through the index on product, location and date.
QString textoSaldo()
{
    QString soma;
    for (const Termo &t : termos()) {
        if (!soma.isEmpty())
            soma += QStringLiteral("\n %1 ").arg(QLatin1Char(t.sinal));
        soma += QStringLiteral("COALESCE((SELECT SUM(%1) FROM %2 WHERE %3 = :PRODUTO AND %4 = B.L0 AND %5), 0)")
                    .arg(t.quantidade, t.tabelas, t.produto, onde(t, true).estoque, condicoes(t, true));
    }
    return QStringLiteral("SELECT %1 AS NR_QUANTIDADE FROM %2")
        .arg(soma, inicios(QStringLiteral("SELECT CAST(:ESTOQUE AS INTEGER) AS L0 FROM RDB$DATABASE")));
}

// One term's sums in millionths for every product and location: the documents of each
// location from its start day, through their index on location and date, and their lines.
QString textoTermo(const Termo &t, bool umLocal)
{
    const QString locais = umLocal ? QStringLiteral("SELECT CAST(:ESTOQUE AS INTEGER) AS L0 FROM RDB$DATABASE")
                                   : QStringLiteral("SELECT ID_ESTOQUE AS L0 FROM DWQ_ESTOQUES");
    return QStringLiteral(
               "SELECT %1 AS P, B.L0 AS L, SUM(%2) AS S\n"
               "FROM %3 JOIN %4 ON %5 = B.L0\n"
               "WHERE %1 IS NOT NULL AND %6\n"
               "GROUP BY 1, 2")
        .arg(t.produto, t.quantidade, t.tabelas, inicios(locais), onde(t, false).estoque, condicoes(t, false));
}

double lerQuantidade(ds::Query &consulta)
{
    consulta.open();
    return consulta.isEmpty() ? 0.0 : consulta.fieldByName(QStringLiteral("NR_QUANTIDADE"))->asFloat();
}

} // namespace

bool todosOsLotes(const QString &lote)
{
    const QString t = lote.trimmed();
    return t.isEmpty() || t == QLatin1String("000000");
}

namespace {

// The widest lot column (a sale line's); the others hold 10 characters.
constexpr int kLoteMaisLongo = 20;

} // namespace

QString parametroLote()
{
    return QStringLiteral("CAST(:LOTE AS VARCHAR(%1))").arg(kLoteMaisLongo);
}

QVariant loteDasLinhas(const QString &lote)
{
    // The database does not count the blanks at the end of a text it compares.
    qsizetype fim = lote.size();
    while (fim > 0 && lote.at(fim - 1) == u' ')
        --fim;
    if (fim > kLoteMaisLongo)
        return QVariant();
    return lote.left(fim);
}

double saldoEstoque(ds::Query &consulta, int produto, int estoque, const QDate &data, const QString &lote)
{
    static const QString texto = textoSaldo();
    consulta.setSql(texto);
    const bool todos = todosOsLotes(lote);
    consulta.setParam(QStringLiteral("PRODUTO"), produto);
    consulta.setParam(QStringLiteral("ESTOQUE"), estoque);
    consulta.setParam(QStringLiteral("DIA_SEGUINTE"), data.addDays(1));
    consulta.setParam(QStringLiteral("TODOS"), todos ? 1 : 0);
    consulta.setParam(QStringLiteral("LOTE"), todos ? QVariant() : loteDasLinhas(lote));
    return deMilionesimos(lerQuantidade(consulta));
}

Saldos saldosEm(db::Connection &conexao, const QDate &data, int estoque, const QString &lote)
{
    const bool todos = todosOsLotes(lote);
    // One snapshot for every term, so that a document posted meanwhile counts in all or none.
    db::Transaction leitura(conexao, db::Transaction::Isolation::Concurrency, false, db::Transaction::Access::ReadOnly);
    leitura.start();
    Saldos saldos;
    for (const Termo &t : termos()) {
        db::Statement termo(conexao, &leitura);
        termo.prepare(textoTermo(t, estoque != 0));
        if (estoque != 0)
            termo.setParam(QStringLiteral("ESTOQUE"), estoque);
        termo.setParam(QStringLiteral("DIA_SEGUINTE"), data.addDays(1));
        if (termo.hasParam(QStringLiteral("TODOS"))) {
            termo.setParam(QStringLiteral("TODOS"), todos ? 1 : 0);
            termo.setParam(QStringLiteral("LOTE"), todos ? QVariant() : loteDasLinhas(lote));
        }
        termo.execute();
        // Whole millionths until every term is in: these additions are exact too.
        while (termo.fetch()) {
            double &saldo = saldos[ProdutoEstoque{termo.value(0).toInt(), termo.value(1).toInt()}];
            const double s = termo.value(2).toDouble();
            saldo = t.sinal == '+' ? saldo + s : saldo - s;
        }
    }
    leitura.commit();
    for (double &saldo : saldos)
        saldo = deMilionesimos(saldo);
    return saldos;
}

double consumoMedio(ds::Query &consulta, int produto, int estoque, int meses, const QDate &hoje)
{
    if (meses < 1)
        return 0;
    static const QString texto = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(VP.NR_QUANTIDADE) FROM DWQ_VENDAS_PRODUTOS VP JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA "
        "WHERE VP.ID_PRODUTO = :PRODUTO AND V.ID_ESTOQUE = :ESTOQUE AND V.DT_VENDA >= :INICIO AND V.TP_SITUACAO <> 'X'), 0)\n"
        " + COALESCE((SELECT SUM(VC.NR_QUANTIDADE * VP.NR_QUANTIDADE) FROM DWQ_VENDAS_COMPONENTES VC "
        "JOIN DWQ_VENDAS_PRODUTOS VP ON VP.ID_ITEM = VC.ID_ITEM JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA "
        "WHERE VC.ID_COMPONENTE = :PRODUTO AND V.ID_ESTOQUE = :ESTOQUE AND V.DT_VENDA >= :INICIO AND V.TP_SITUACAO <> 'X'), 0)\n"
        " + COALESCE((SELECT SUM(SP.NR_QUANTIDADE) FROM DWQ_SAIDAS_PRODUTOS SP JOIN DWQ_SAIDAS S ON S.ID_SAIDA = SP.ID_SAIDA "
        "WHERE SP.ID_PRODUTO = :PRODUTO AND S.ID_ESTOQUE = :ESTOQUE AND S.DT_SAIDA >= :INICIO AND S.TP_SITUACAO <> 'X'), 0)"
        " AS NR_QUANTIDADE FROM RDB$DATABASE");
    consulta.setSql(texto);
    consulta.setParam(QStringLiteral("PRODUTO"), produto);
    consulta.setParam(QStringLiteral("ESTOQUE"), estoque);
    consulta.setParam(QStringLiteral("INICIO"), hoje.addDays(-30 * meses));
    return std::trunc(lerQuantidade(consulta) / meses);
}

double quantidadeReservada(ds::Query &consulta, int produto, int estoque)
{
    static const QString texto = QStringLiteral(
        "SELECT COALESCE((SELECT SUM(PP.NR_QUANTIDADE) FROM DWQ_PEDIDOS_PRODUTOS PP JOIN DWQ_PEDIDOS P ON P.ID_PEDIDO = PP.ID_PEDIDO "
        "WHERE PP.ID_PRODUTO = :PRODUTO AND P.TP_SITUACAO <> 'X' AND P.TP_SITUACAO <> 'T' AND PP.ID_VENDA IS NULL "
        "AND (:ESTOQUE = 0 OR P.ID_ESTOQUE = :ESTOQUE)), 0)\n"
        " + COALESCE((SELECT SUM(PP.NR_QUANTIDADE) FROM DWQ_PEDIDOS_COMPONENTES PC "
        "JOIN DWQ_PEDIDOS_PRODUTOS PP ON PP.ID_ITEM = PC.ID_ITEM JOIN DWQ_PEDIDOS P ON P.ID_PEDIDO = PP.ID_PEDIDO "
        "WHERE PC.ID_COMPONENTE = :PRODUTO AND P.TP_SITUACAO <> 'X' AND P.TP_SITUACAO <> 'T' AND PP.ID_VENDA IS NULL "
        "AND (:ESTOQUE = 0 OR P.ID_ESTOQUE = :ESTOQUE)), 0) AS NR_QUANTIDADE FROM RDB$DATABASE");
    consulta.setSql(texto);
    consulta.setParam(QStringLiteral("PRODUTO"), produto);
    consulta.setParam(QStringLiteral("ESTOQUE"), estoque);
    const double quantidade = lerQuantidade(consulta);
    consulta.close();  // this one leaves the shared query closed
    return quantidade;
}

double quantidadeEncomendada(ds::Query &consulta, int produto, int estoque)
{
    static const QString texto = QStringLiteral(
        "SELECT COALESCE(SUM(OP.NR_QUANTIDADE), 0) AS NR_QUANTIDADE FROM DWQ_ORDENSCOMPRA_PRODUTOS OP "
        "JOIN DWQ_ORDENSCOMPRA O ON O.ID_ORDEMCOMPRA = OP.ID_ORDEMCOMPRA "
        "WHERE OP.ID_PRODUTO = :PRODUTO AND O.TP_SITUACAO <> 'X' AND O.TP_SITUACAO <> 'T' AND OP.ID_COMPRA IS NULL "
        "AND (:ESTOQUE = 0 OR O.ID_ESTOQUE = :ESTOQUE)");
    consulta.setSql(texto);
    consulta.setParam(QStringLiteral("PRODUTO"), produto);
    consulta.setParam(QStringLiteral("ESTOQUE"), estoque);
    return lerQuantidade(consulta);
}

} // namespace saldos
