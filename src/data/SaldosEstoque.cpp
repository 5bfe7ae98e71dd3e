#include "data/SaldosEstoque.h"

#include "dataset/Query.h"

#include <QStringList>
#include <cmath>

namespace saldos {

namespace {

// The day of a date-time, as a date-time at midnight (dialect 1 has no date-only type).
QString diaDe(const QString &coluna)
{
    return QStringLiteral("DATEADD(-(EXTRACT(HOUR FROM %1) * 3600000 + EXTRACT(MINUTE FROM %1) * 60000"
                          " + CAST(EXTRACT(SECOND FROM %1) * 1000 AS INTEGER)) MILLISECOND TO %1)")
        .arg(coluna);
}

// Rows of one lot, or of every lot when :TODOS is 1.
QString doLote(const QString &coluna)
{
    return QStringLiteral("(:TODOS = 1 OR %1 = :LOTE)").arg(coluna);
}

// A movement dated from the start day D0 to the end of the balance's day.
QString noPeriodo(const QString &coluna)
{
    return QStringLiteral("%1 >= B.D0 AND %1 < :DIA_SEGUINTE").arg(coluna);
}

struct Termo {
    char sinal;
    QString soma;     // what is summed
    QString tabelas;  // lines joined to their header
    QString condicao;
};

// The balance as one statement: the start day of the latest processed count on or before the
// day, the quantity counted then, and every movement since, each term a sum of its own. The
// purchases are converted line by line from the purchase unit with the product's own factor,
// truncated to two decimals of their decimal value (rounding first to six places keeps a
// 0,57 that the binary arithmetic would make 0,5699...).
QString textoSaldo()
{
    const QString ativo = QStringLiteral("TP_SITUACAO <> 'X'");
    const QList<Termo> termos = {
        {'+',
         QStringLiteral("CASE WHEN PR.NR_FATOR_COMPRA <> 0 AND TRIM(PR.TX_UNIDADE_COMPRA) = TRIM(CP.TX_UNIDADE) THEN "
                        "TRUNC(ROUND(IIF(PR.TP_FATOR_COMPRA = 'X', CP.NR_QUANTIDADE * PR.NR_FATOR_COMPRA, "
                        "CP.NR_QUANTIDADE / PR.NR_FATOR_COMPRA) * 100, 6)) / 100 ELSE CP.NR_QUANTIDADE END"),
         QStringLiteral("DWQ_COMPRAS_PRODUTOS CP JOIN DWQ_COMPRAS C ON C.ID_COMPRA = CP.ID_COMPRA "
                        "JOIN DWQ_PRODUTOS PR ON PR.ID_PRODUTO = CP.ID_PRODUTO"),
         QStringLiteral("CP.ID_PRODUTO = :PRODUTO AND C.ID_ESTOQUE = :ESTOQUE AND C.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("C.DT_LANCAMENTO"))},
        {'-', QStringLiteral("VP.NR_QUANTIDADE"),
         QStringLiteral("DWQ_VENDAS_PRODUTOS VP JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA"),
         QStringLiteral("VP.ID_PRODUTO = :PRODUTO AND V.ID_ESTOQUE = :ESTOQUE AND V.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("V.DT_VENDA")) + QStringLiteral(" AND ") + doLote(QStringLiteral("VP.CD_LOTE"))},
        {'-', QStringLiteral("VC.NR_QUANTIDADE * VP.NR_QUANTIDADE"),
         QStringLiteral("DWQ_VENDAS_COMPONENTES VC JOIN DWQ_VENDAS_PRODUTOS VP ON VP.ID_ITEM = VC.ID_ITEM "
                        "JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA"),
         QStringLiteral("VC.ID_COMPONENTE = :PRODUTO AND V.ID_ESTOQUE = :ESTOQUE AND V.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("V.DT_VENDA")) + QStringLiteral(" AND ") + doLote(QStringLiteral("VC.CD_LOTE"))},
        {'+', QStringLiteral("TP.NR_QUANTIDADE"),
         QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA"),
         QStringLiteral("TP.ID_PRODUTO = :PRODUTO AND T.ID_ESTOQUE_ENTRADA = :ESTOQUE AND T.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("T.DT_ENTRADA")) + QStringLiteral(" AND ") + doLote(QStringLiteral("TP.CD_LOTE"))},
        {'-', QStringLiteral("TP.NR_QUANTIDADE"),
         QStringLiteral("DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA"),
         QStringLiteral("TP.ID_PRODUTO = :PRODUTO AND T.ID_ESTOQUE_SAIDA = :ESTOQUE AND T.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("T.DT_TRANSFERENCIA")) + QStringLiteral(" AND ") + doLote(QStringLiteral("TP.CD_LOTE"))},
        {'+', QStringLiteral("EP.NR_QUANTIDADE"),
         QStringLiteral("DWQ_ENTRADAS_PRODUTOS EP JOIN DWQ_ENTRADAS E ON E.ID_ENTRADA = EP.ID_ENTRADA"),
         QStringLiteral("EP.ID_PRODUTO = :PRODUTO AND E.ID_ESTOQUE = :ESTOQUE AND E.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("E.DT_ENTRADA")) + QStringLiteral(" AND ") + doLote(QStringLiteral("EP.CD_LOTE"))},
        {'-', QStringLiteral("SP.NR_QUANTIDADE"),
         QStringLiteral("DWQ_SAIDAS_PRODUTOS SP JOIN DWQ_SAIDAS S ON S.ID_SAIDA = SP.ID_SAIDA"),
         QStringLiteral("SP.ID_PRODUTO = :PRODUTO AND S.ID_ESTOQUE = :ESTOQUE AND S.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("S.DT_SAIDA")) + QStringLiteral(" AND ") + doLote(QStringLiteral("SP.CD_LOTE"))},
        {'+', QStringLiteral("DP.NR_QUANTIDADE"),
         QStringLiteral("DWQ_DEVOLUCOES_PRODUTOS DP JOIN DWQ_DEVOLUCOES D ON D.ID_DEVOLUCAO = DP.ID_DEVOLUCAO"),
         QStringLiteral("DP.ID_PRODUTO = :PRODUTO AND D.ID_ESTOQUE = :ESTOQUE AND D.") + ativo + QStringLiteral(" AND ")
             + noPeriodo(QStringLiteral("D.DT_DEVOLUCAO")) + QStringLiteral(" AND ") + doLote(QStringLiteral("DP.CD_LOTE"))},
        {'-', QStringLiteral("OC.NR_TOTAL"),
         QStringLiteral("GRL_ORDENS_COMPOSICAO OC JOIN GRL_ORDENS O ON O.ID_ORDEM = OC.ID_ORDEM"),
         QStringLiteral("OC.ID_COMPONENTE = :PRODUTO AND O.ID_ESTOQUE_ENTRADA = :ESTOQUE AND O.TP_SITUACAO IN ('E', 'P') "
                        "AND O.DT_ENCERRAMENTO IS NOT NULL AND ")
             + noPeriodo(QStringLiteral("O.DT_ENCERRAMENTO"))},
        {'+', QStringLiteral("O.NR_FABRICADA"), QStringLiteral("GRL_ORDENS O"),
         QStringLiteral("O.ID_PRODUTO = :PRODUTO AND O.ID_ESTOQUE_ENTRADA = :ESTOQUE AND O.TP_SITUACAO = 'E' "
                        "AND O.DT_ENCERRAMENTO IS NOT NULL AND ")
             + noPeriodo(QStringLiteral("O.DT_ENCERRAMENTO")) + QStringLiteral(" AND ") + doLote(QStringLiteral("O.CD_LOTE"))},
        {'+', QStringLiteral("OP.NR_QUANTIDADE"),
         QStringLiteral("GRL_ORDENS_PARCIAIS OP JOIN GRL_ORDENS O ON O.ID_ORDEM = OP.ID_ORDEM"),
         QStringLiteral("O.ID_PRODUTO = :PRODUTO AND O.ID_ESTOQUE_ENTRADA = :ESTOQUE AND ")
             + noPeriodo(QStringLiteral("OP.DT_FABRICACAO")) + QStringLiteral(" AND ") + doLote(QStringLiteral("O.CD_LOTE"))},
    };
    QString soma = QStringLiteral(
        "COALESCE((SELECT SUM(IP.NR_CONTAGEM) FROM DWQ_INVENTARIO_PRODUTOS IP "
        "JOIN DWQ_INVENTARIO I ON I.ID_INVENTARIO = IP.ID_INVENTARIO "
        "WHERE IP.ID_PRODUTO = :PRODUTO AND I.ID_ESTOQUE = :ESTOQUE AND I.TP_SITUACAO = 'P' "
        "AND I.DT_INVENTARIO >= B.D0 AND I.DT_INVENTARIO < B.D0 + 1 AND ")
        + doLote(QStringLiteral("IP.CD_LOTE")) + QStringLiteral("), 0)");
    for (const Termo &t : termos)
        soma += QStringLiteral("\n %1 COALESCE((SELECT SUM(%2) FROM %3 WHERE %4), 0)")
                    .arg(QString(QLatin1Char(t.sinal)), t.soma, t.tabelas, t.condicao);
    return QStringLiteral("SELECT %1 AS NR_QUANTIDADE FROM (\n"
                          " SELECT COALESCE(%2, CAST('12/30/1899' AS DATE)) AS D0 FROM (\n"
                          "  SELECT MAX(I.DT_INVENTARIO) AS ULTIMO FROM DWQ_INVENTARIO I\n"
                          "  WHERE I.TP_SITUACAO = 'P' AND I.ID_ESTOQUE = :ESTOQUE AND I.DT_INVENTARIO < :DIA_SEGUINTE) M\n"
                          ") B")
        .arg(soma, diaDe(QStringLiteral("M.ULTIMO")));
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

double saldoEstoque(ds::Query &consulta, int produto, int estoque, const QDate &data, const QString &lote)
{
    static const QString texto = textoSaldo();
    consulta.setSql(texto);
    const bool todos = todosOsLotes(lote);
    consulta.setParam(QStringLiteral("PRODUTO"), produto);
    consulta.setParam(QStringLiteral("ESTOQUE"), estoque);
    consulta.setParam(QStringLiteral("DIA_SEGUINTE"), data.addDays(1));
    consulta.setParam(QStringLiteral("TODOS"), todos ? 1 : 0);
    consulta.setParam(QStringLiteral("LOTE"), todos ? QString() : lote);
    return lerQuantidade(consulta);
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
