/*
 * Builds and shows the stock card of one product in one location up to a chosen day. montarCartao
 * reads the location's processed counts to pick where the card starts, lists the count lines, then
 * the rows of every source in fontes from that day to the end of the chosen day, then the pending
 * orders; it sorts the lines by date and works out the running balance and the totals per lot.
 * ConsultasCartao keeps one prepared statement per SQL text, so later cards reuse them. The form
 * picks location, product, day and lot, runs the computation behind a progress bar, and shows the
 * card's three lists through small models that read m_cartao directly.
 */
#include "inventory/ufrmMovimentoEstoque.h"

#include "data/SaldosEstoque.h"
#include "data/udtmBresmoltra.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "core/Format.h"
#include "dataset/DataSource.h"
#include "dataset/Query.h"
#include "db/Statement.h"
#include "frame/Application.h"
#include "frame/Comandos.h"
#include "inventory/Registros.h"
#include "inventory/RelatorioCartao.h"
#include "os/Clock.h"
#include "ui/DbEdit.h"
#include "ui/DbLookupCombo.h"
#include "ui/Focus.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

TfrmMovimentoEstoque *frmMovimentoEstoque = nullptr;

namespace inventory {

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// One source of the card: its rows, each giving the day, the document, the description, the
// lot, the quantity as it adds and the sales order.
struct Fonte {
    // Sequence 1 marks count lines, which the balance loop starts again from; every source uses 2
    // or more.
    int sequencia;
    const char *sql;          // :P product, :L location, :D0 first day, :FIM the day after the last; :LOTE
    // Column compared with the lot parameter when a lot is asked.
    const char *colunaLote;   // empty: no lot condition
    // Whether this source's rows are added into the per-lot totals; purchases and returns are not.
    bool loteNaPagina;
};

// The quantity each row adds is worked out by the statement, so that every source reads the
// same way: DATA, DOC, DESCR, LOTE, QTD, TIPO, PEDIDO.
const Fonte fontes[] = {
    {2,
     "SELECT C.DT_LANCAMENTO, C.CD_DOCUMENTO, F.TX_NOME, CAST(NULL AS VARCHAR(20)), "
     "CASE WHEN PR.NR_FATOR_COMPRA <> 0 AND COALESCE(TRIM(PR.TX_UNIDADE_COMPRA), '') = COALESCE(TRIM(CP.TX_UNIDADE), '') THEN "
     "TRUNC(ROUND(IIF(PR.TP_FATOR_COMPRA = 'X', CP.NR_QUANTIDADE * PR.NR_FATOR_COMPRA, "
     "CP.NR_QUANTIDADE / PR.NR_FATOR_COMPRA) * 100, 6)) / 100.0 ELSE CP.NR_QUANTIDADE END, 'CP', 0 "
     "FROM DWQ_COMPRAS_PRODUTOS CP JOIN DWQ_COMPRAS C ON C.ID_COMPRA = CP.ID_COMPRA "
     "JOIN DWQ_PRODUTOS PR ON PR.ID_PRODUTO = CP.ID_PRODUTO LEFT JOIN BRM_FORNECEDORES F ON F.ID_FORNECEDOR = C.ID_FORNECEDOR "
     "WHERE CP.ID_PRODUTO = :P AND C.ID_ESTOQUE = :L AND C.DT_LANCAMENTO >= :D0 AND C.DT_LANCAMENTO < :FIM "
     "AND C.TP_SITUACAO <> 'X' ORDER BY C.DT_LANCAMENTO",
     "", false},
    // Cancelled returns count nowhere, as every other cancelled document.
    {3,
     "SELECT R.DT_RETORNO, R.CD_RETORNO, F.TX_NOME, CAST(NULL AS VARCHAR(20)), -RP.NR_QUANTIDADE, 'RT', 0 "
     "FROM DWQ_RETORNO_PRODUTOS RP JOIN DWQ_RETORNO R ON R.ID_RETORNO = RP.ID_RETORNO "
     "LEFT JOIN BRM_FORNECEDORES F ON F.ID_FORNECEDOR = R.ID_FORNECEDOR "
     "WHERE RP.ID_PRODUTO = :P AND R.ID_ESTOQUE = :L AND R.DT_RETORNO >= :D0 AND R.DT_RETORNO < :FIM "
     "AND (R.TP_SITUACAO IS NULL OR R.TP_SITUACAO <> 'X') ORDER BY R.DT_RETORNO",
     "", false},
    {4,
     "SELECT O.DT_ENCERRAMENTO, O.CD_ORDEM, T.TX_DESCRICAO, O.CD_LOTE, O.NR_FABRICADA, T.CD_TIPOORDEM, 0 "
     "FROM GRL_ORDENS O JOIN GRL_TIPOSORDENS T ON T.ID_TIPOORDEM = O.ID_TIPOORDEM "
     "WHERE O.ID_PRODUTO = :P AND O.ID_ESTOQUE_ENTRADA = :L AND O.DT_ENCERRAMENTO IS NOT NULL "
     "AND O.DT_ENCERRAMENTO >= :D0 AND O.DT_ENCERRAMENTO < :FIM AND O.TP_SITUACAO = 'E' ORDER BY O.DT_ENCERRAMENTO",
     "O.CD_LOTE", true},
    {4,
     "SELECT OP.DT_FABRICACAO, O.CD_ORDEM, T.TX_DESCRICAO, O.CD_LOTE, OP.NR_QUANTIDADE, T.CD_TIPOORDEM, 0 "
     "FROM GRL_ORDENS_PARCIAIS OP JOIN GRL_ORDENS O ON O.ID_ORDEM = OP.ID_ORDEM "
     "JOIN GRL_TIPOSORDENS T ON T.ID_TIPOORDEM = O.ID_TIPOORDEM "
     "WHERE O.ID_PRODUTO = :P AND O.ID_ESTOQUE_ENTRADA = :L AND OP.DT_FABRICACAO >= :D0 AND OP.DT_FABRICACAO < :FIM "
     "ORDER BY OP.DT_FABRICACAO",
     "O.CD_LOTE", true},
    {5,
     "SELECT O.DT_ENCERRAMENTO, O.CD_ORDEM, T.TX_DESCRICAO, O.CD_LOTE, -OC.NR_TOTAL, T.CD_TIPOORDEM, 0 "
     "FROM GRL_ORDENS_COMPOSICAO OC JOIN GRL_ORDENS O ON O.ID_ORDEM = OC.ID_ORDEM "
     "JOIN GRL_TIPOSORDENS T ON T.ID_TIPOORDEM = O.ID_TIPOORDEM "
     "WHERE OC.ID_COMPONENTE = :P AND O.ID_ESTOQUE_ENTRADA = :L AND O.DT_ENCERRAMENTO IS NOT NULL "
     "AND O.DT_ENCERRAMENTO >= :D0 AND O.DT_ENCERRAMENTO < :FIM AND O.TP_SITUACAO = 'E' ORDER BY O.DT_ENCERRAMENTO",
     "", true},
    // A line of 0 or less is a return; a positive one of a sale whose fiscal code is an entry
    // adds; any other subtracts.
    {6,
     "SELECT V.DT_VENDA, V.CD_VENDA, C.TX_NOME, VP.CD_LOTE, "
     "CASE WHEN VP.NR_QUANTIDADE <= 0 THEN -VP.NR_QUANTIDADE WHEN CF.TP_NF = 'E' THEN VP.NR_QUANTIDADE "
     "ELSE -VP.NR_QUANTIDADE END, "
     "CASE WHEN VP.NR_QUANTIDADE <= 0 THEN 'DV' WHEN CF.TP_NF = 'E' THEN 'EN' ELSE 'VD' END, VP.ID_PEDIDO "
     "FROM DWQ_VENDAS_PRODUTOS VP JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA "
     "LEFT JOIN DWQ_CFOP CF ON CF.ID_CFOP = V.ID_CFOP LEFT JOIN BRM_CLIENTES C ON C.ID_CLIENTE = V.ID_CLIENTE "
     "WHERE VP.ID_PRODUTO = :P AND V.ID_ESTOQUE = :L AND V.DT_VENDA >= :D0 AND V.DT_VENDA < :FIM "
     "AND V.TP_SITUACAO <> 'X' ORDER BY V.DT_VENDA, V.CD_VENDA",
     "VP.CD_LOTE", true},
    {7,
     "SELECT V.DT_VENDA, V.CD_VENDA, C.TX_NOME, VC.CD_LOTE, -(VC.NR_QUANTIDADE * VP.NR_QUANTIDADE), 'VC', VP.ID_PEDIDO "
     "FROM DWQ_VENDAS_COMPONENTES VC JOIN DWQ_VENDAS_PRODUTOS VP ON VP.ID_ITEM = VC.ID_ITEM "
     "JOIN DWQ_VENDAS V ON V.ID_VENDA = VP.ID_VENDA LEFT JOIN BRM_CLIENTES C ON C.ID_CLIENTE = V.ID_CLIENTE "
     "WHERE VC.ID_COMPONENTE = :P AND V.ID_ESTOQUE = :L AND V.DT_VENDA >= :D0 AND V.DT_VENDA < :FIM "
     "AND V.TP_SITUACAO <> 'X' ORDER BY V.DT_VENDA, V.CD_VENDA",
     "VC.CD_LOTE", true},
    {8,
     "SELECT D.DT_DEVOLUCAO, D.CD_DEVOLUCAO, C.TX_NOME, DP.CD_LOTE, DP.NR_QUANTIDADE, 'DV', 0 "
     "FROM DWQ_DEVOLUCOES_PRODUTOS DP JOIN DWQ_DEVOLUCOES D ON D.ID_DEVOLUCAO = DP.ID_DEVOLUCAO "
     "LEFT JOIN BRM_CLIENTES C ON C.ID_CLIENTE = D.ID_CLIENTE "
     "WHERE DP.ID_PRODUTO = :P AND D.ID_ESTOQUE = :L AND D.DT_DEVOLUCAO >= :D0 AND D.DT_DEVOLUCAO < :FIM "
     "AND D.TP_SITUACAO <> 'X' ORDER BY D.DT_DEVOLUCAO, D.CD_DEVOLUCAO",
     "DP.CD_LOTE", true},
    {9,
     "SELECT T.DT_ENTRADA, T.CD_TRANSFERENCIA, H.TX_DESCRICAO, TP.CD_LOTE, TP.NR_QUANTIDADE, 'TE', 0 "
     "FROM DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA "
     "LEFT JOIN DWQ_HISTORICO H ON H.ID_HISTORICO = T.ID_HISTORICO "
     "WHERE TP.ID_PRODUTO = :P AND T.ID_ESTOQUE_ENTRADA = :L AND T.DT_ENTRADA >= :D0 AND T.DT_ENTRADA < :FIM "
     "AND T.TP_SITUACAO <> 'X' ORDER BY T.DT_TRANSFERENCIA, T.CD_TRANSFERENCIA",
     "TP.CD_LOTE", true},
    {10,
     "SELECT T.DT_TRANSFERENCIA, T.CD_TRANSFERENCIA, H.TX_DESCRICAO, TP.CD_LOTE, -TP.NR_QUANTIDADE, 'TS', 0 "
     "FROM DWQ_TRANSFERENCIAS_PRODUTOS TP JOIN DWQ_TRANSFERENCIAS T ON T.ID_TRANSFERENCIA = TP.ID_TRANSFERENCIA "
     "LEFT JOIN DWQ_HISTORICO H ON H.ID_HISTORICO = T.ID_HISTORICO "
     "WHERE TP.ID_PRODUTO = :P AND T.ID_ESTOQUE_SAIDA = :L AND T.DT_TRANSFERENCIA >= :D0 AND T.DT_TRANSFERENCIA < :FIM "
     "AND T.TP_SITUACAO <> 'X' ORDER BY T.DT_TRANSFERENCIA, T.CD_TRANSFERENCIA",
     "TP.CD_LOTE", true},
    {11,
     "SELECT E.DT_ENTRADA, E.CD_ENTRADA, H.TX_DESCRICAO, EP.CD_LOTE, EP.NR_QUANTIDADE, 'EN', 0 "
     "FROM DWQ_ENTRADAS_PRODUTOS EP JOIN DWQ_ENTRADAS E ON E.ID_ENTRADA = EP.ID_ENTRADA "
     "LEFT JOIN DWQ_HISTORICO H ON H.ID_HISTORICO = E.ID_HISTORICO "
     "WHERE EP.ID_PRODUTO = :P AND E.ID_ESTOQUE = :L AND E.DT_ENTRADA >= :D0 AND E.DT_ENTRADA < :FIM "
     "AND E.TP_SITUACAO <> 'X' ORDER BY E.DT_ENTRADA, E.CD_ENTRADA",
     "EP.CD_LOTE", true},
    {12,
     "SELECT S.DT_SAIDA, S.CD_SAIDA, H.TX_DESCRICAO, SP.CD_LOTE, -SP.NR_QUANTIDADE, 'SD', 0 "
     "FROM DWQ_SAIDAS_PRODUTOS SP JOIN DWQ_SAIDAS S ON S.ID_SAIDA = SP.ID_SAIDA "
     "LEFT JOIN DWQ_HISTORICO H ON H.ID_HISTORICO = S.ID_HISTORICO "
     "WHERE SP.ID_PRODUTO = :P AND S.ID_ESTOQUE = :L AND S.DT_SAIDA >= :D0 AND S.DT_SAIDA < :FIM "
     "AND S.TP_SITUACAO <> 'X' ORDER BY S.DT_SAIDA, S.CD_SAIDA",
     "SP.CD_LOTE", true},
};

// Adds " AND <column> = <lot parameter>" just before the last " ORDER BY ", the place every source
// statement has; with no lot asked, or no lot column, the text comes back unchanged.
QString comLote(QString sql, const char *coluna, bool porLote)
{
    if (!porLote || !*coluna)
        return sql;
    const qsizetype ordem = sql.lastIndexOf(QStringLiteral(" ORDER BY "));
    sql.insert(ordem, QStringLiteral(" AND %1 = %2").arg(QLatin1String(coluna), saldos::parametroLote()));
    return sql;
}

QDate dia(const QVariant &v)
{
    // Date columns may come as date-times; the time is dropped so that rows of one day compare
    // equal.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

// Truncated toward zero to three decimals; a whisker keeps 0,57 from becoming 0,569.
double truncar3(double v)
{
    // Truncation, not rounding: 1.2345 gives 1.234 and -1.2345 gives -1.234; the 1e-7 nudges a
    // product that lands just under a whole thousandth back up to it before std::trunc.
    return std::trunc(v * 1000.0 + (v >= 0 ? 1e-7 : -1e-7)) / 1000.0;
}

// Start used when the location has no processed count: movements are then read from this day on,
// which takes in the whole history, and the placeholder line gets this date until it is replaced.
const QDate zero(1899, 12, 30);

} // namespace

ConsultasCartao::ConsultasCartao(db::Connection &conexao) : m_conexao(conexao) {}

ConsultasCartao::~ConsultasCartao() = default;

db::Statement &ConsultasCartao::consulta(const QString &sql)
{
    // One statement per distinct SQL text; operator[] makes the empty slot on the first use, and
    // the lot variant of a source has its own text and so its own statement.
    std::unique_ptr<db::Statement> &st = m_consultas[sql];
    if (!st)
        st = std::make_unique<db::Statement>(m_conexao);
    // A failed preparation leaves it unprepared: tried again next time.
    if (!st->prepared())
        st->prepare(sql);
    return *st;
}

Cartao montarCartao(db::Connection &conexao, int produto, int estoque, const QDate &data, const QString &lote, char modo,
                    const std::function<void()> &passo)
{
    // A cache that lives for this card only, so nothing is reused between calls.
    ConsultasCartao consultas(conexao);
    return montarCartao(consultas, produto, estoque, data, lote, modo, passo);
}

Cartao montarCartao(ConsultasCartao &consultas, int produto, int estoque, const QDate &data, const QString &lote, char modo,
                    const std::function<void()> &passo)
{
    // The progress callback may be empty.
    const auto avancar = [&] {
        if (passo)
            passo();
    };
    Cartao c;
    QMap<QString, QVariant> lotes;
    // The lot-less key is put in first with no value, so that row always exists and, as the
    // smallest key of the QMap, comes first; it gets a number only when a lot-less count or
    // movement adds to it.
    lotes.insert(QString(), QVariant());
    const bool porLote = !lote.isEmpty();
    // Every statement uses "< fim", the day after, so the whole chosen day counts whatever the
    // time of a row.
    const QDate fim = data.addDays(1);

    // The processed counts of the location up to the day, oldest first.
    QList<QDate> contagens;
    {
        db::Statement &st = consultas.consulta(QStringLiteral("SELECT DISTINCT DT_INVENTARIO FROM DWQ_INVENTARIO WHERE TP_SITUACAO = 'P' "
                                                              "AND ID_ESTOQUE = :L AND DT_INVENTARIO < :FIM ORDER BY 1"));
        st.setParam(QStringLiteral("L"), estoque);
        st.setParam(QStringLiteral("FIM"), fim);
        st.execute();
        while (st.fetch()) {
            const QDate d = dia(st.value(0));
            // Rows come ordered by day, so the same day given twice by date-time values is kept
            // once.
            if (contagens.isEmpty() || contagens.last() != d)
                contagens << d;
        }
    }
    // Mode T starts at the oldest count and lists all of them, any other mode at the latest count
    // only. With counts on 1 March and 1 June and a card for 30 June, P starts on 1 June and T on
    // 1 March.
    const QDate inicio = contagens.isEmpty() ? zero : modo == 'T' ? contagens.first() : contagens.last();
    const QList<QDate> usadas = contagens.isEmpty() ? QList<QDate>{} : modo == 'T' ? contagens : QList<QDate>{contagens.last()};

    int item = 1;
    auto adicionar = [&](LinhaCartao l) {
        // The counter starts at 1 and is incremented first, so the first line gets 2.
        l.item = ++item;
        c.linhas << l;
    };

    // Counts: each count day lists the product's lines, or a row of 0 when it has none, so
    // that the product starts again from nothing there, as the balances do.
    {
        // With a lot asked, only that lot's count lines are read.
        const QString sql = QStringLiteral("SELECT I.CD_INVENTARIO, IP.CD_LOTE, IP.NR_CONTAGEM FROM DWQ_INVENTARIO_PRODUTOS IP "
                                     "JOIN DWQ_INVENTARIO I ON I.ID_INVENTARIO = IP.ID_INVENTARIO "
                                     "WHERE IP.ID_PRODUTO = :P AND I.ID_ESTOQUE = :L AND I.TP_SITUACAO = 'P' "
                                     "AND I.DT_INVENTARIO >= :D0 AND I.DT_INVENTARIO < :D1%1 ORDER BY I.DT_INVENTARIO, IP.ID_ITEM")
                          .arg(porLote ? QStringLiteral(" AND IP.CD_LOTE = ") + saldos::parametroLote() : QString());
        db::Statement &st = consultas.consulta(sql);
        for (const QDate &d : usadas) {
            // The statement is reused for each count day, so every parameter is bound again on
            // each pass.
            st.setParam(QStringLiteral("P"), produto);
            st.setParam(QStringLiteral("L"), estoque);
            st.setParam(QStringLiteral("D0"), d);
            st.setParam(QStringLiteral("D1"), d.addDays(1));
            if (porLote)
                st.setParam(QStringLiteral("LOTE"), saldos::loteDasLinhas(lote));
            st.execute();
            bool algum = false;
            while (st.fetch()) {
                algum = true;
                LinhaCartao l;
                l.data = d;
                l.sequencia = 1;
                l.tipo = QStringLiteral("IN");
                l.documento = st.value(0).toString();
                l.lote = st.value(1).toString();
                l.descricao = S("INVENTÁRIO ") + l.lote;
                l.quantidade = st.value(2).toDouble();
                // Only the first count line of a lot sets its starting total; later counts of the
                // same lot, in mode T, leave it and only movements add.
                if (!lotes.contains(l.lote))
                    lotes.insert(l.lote, l.quantidade);
                adicionar(l);
            }
            // A count day without a line for the product still gets a line, so the balance starts
            // again from nothing on that day.
            if (!algum) {
                LinhaCartao l;
                l.data = d;
                l.sequencia = 1;
                l.tipo = QStringLiteral("IN");
                l.descricao = S("ESTOQUE SEM INVENTÁRIO");
                adicionar(l);
            }
        }
        // Never counted: a single placeholder line, dated later from the first movement.
        if (usadas.isEmpty()) {
            LinhaCartao l;
            l.data = zero;
            l.sequencia = 1;
            l.tipo = QStringLiteral("IN");
            l.descricao = S("ESTOQUE SEM INVENTÁRIO");
            adicionar(l);
        }
    }

    avancar();

    // Movements from the starting count's day on, every source alike.
    for (const Fonte &f : fontes) {
        // Each source runs from the starting count's day through the chosen day.
        db::Statement &st = consultas.consulta(comLote(QString::fromUtf8(f.sql), f.colunaLote, porLote));
        st.setParam(QStringLiteral("P"), produto);
        st.setParam(QStringLiteral("L"), estoque);
        st.setParam(QStringLiteral("D0"), inicio);
        st.setParam(QStringLiteral("FIM"), fim);
        // The lot is bound only when comLote put its condition into the statement.
        if (porLote && *f.colunaLote)
            st.setParam(QStringLiteral("LOTE"), saldos::loteDasLinhas(lote));
        st.execute();
        while (st.fetch()) {
            LinhaCartao l;
            l.data = dia(st.value(0));
            l.sequencia = f.sequencia;
            l.documento = st.value(1).toString();
            l.descricao = st.value(2).toString();
            l.lote = st.value(3).toString();
            // The quantity is already signed by the statement. A purchase in the product's
            // purchase unit is converted by its factor: 2 boxes with factor 12 and type X give 24;
            // 10 with factor 3 and another type gives 10/3, times 100 is 333.33, cut to 333, so
            // 3.33.
            l.quantidade = st.value(4).toDouble();
            // Order type codes may be longer; the card shows two letters.
            l.tipo = st.value(5).toString().left(2);
            l.pedido = st.value(6).toInt();
            // A lot met for the first time here starts from 0.
            if (f.loteNaPagina)
                lotes[l.lote] = lotes.value(l.lote).toDouble() + l.quantidade;
            adicionar(l);
        }
        avancar();
    }

    // Orders that hold the product, by its lines and as a component of them.
    {
        // Orders that are not cancelled or closed (X, T) and not yet invoiced, with no date limit,
        // so every pending order counts whatever the chosen day.
        const char *const pedidos[] = {
            "SELECT P.DT_PEDIDO, P.CD_PEDIDO, C.TX_NOME, PP.CD_LOTE, PP.NR_QUANTIDADE FROM DWQ_PEDIDOS_PRODUTOS PP "
            "JOIN DWQ_PEDIDOS P ON P.ID_PEDIDO = PP.ID_PEDIDO LEFT JOIN BRM_CLIENTES C ON C.ID_CLIENTE = P.ID_CLIENTE "
            "WHERE PP.ID_PRODUTO = :P AND P.ID_ESTOQUE = :L AND P.TP_SITUACAO NOT IN ('X', 'T') AND PP.ID_VENDA IS NULL "
            "ORDER BY P.DT_PEDIDO, P.CD_PEDIDO",
            "SELECT P.DT_PEDIDO, P.CD_PEDIDO, C.TX_NOME, PP.CD_LOTE, PP.NR_QUANTIDADE FROM DWQ_PEDIDOS_COMPONENTES PC "
            "JOIN DWQ_PEDIDOS_PRODUTOS PP ON PP.ID_ITEM = PC.ID_ITEM JOIN DWQ_PEDIDOS P ON P.ID_PEDIDO = PP.ID_PEDIDO "
            "LEFT JOIN BRM_CLIENTES C ON C.ID_CLIENTE = P.ID_CLIENTE "
            "WHERE PC.ID_COMPONENTE = :P AND P.ID_ESTOQUE = :L AND P.TP_SITUACAO NOT IN ('X', 'T') AND PP.ID_VENDA IS NULL "
            "ORDER BY P.DT_PEDIDO, P.CD_PEDIDO",
        };
        for (const char *sql : pedidos) {
            db::Statement &st = consultas.consulta(QString::fromUtf8(sql));
            st.setParam(QStringLiteral("P"), produto);
            st.setParam(QStringLiteral("L"), estoque);
            st.execute();
            while (st.fetch()) {
                PedidoCartao p{dia(st.value(0)), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                               st.value(4).toDouble()};
                // The reserved total adds every pending line.
                c.reservado += p.reservado;
                c.pedidos << p;
            }
        }
        // Newest orders first; stable_sort keeps the order the rows came in within a day.
        std::stable_sort(c.pedidos.begin(), c.pedidos.end(), [](const PedidoCartao &a, const PedidoCartao &b) { return a.data > b.data; });
    }

    // Date order, ties in the order the rows were added; the placeholder of a location never
    // counted takes the first movement's date.
    std::stable_sort(c.linhas.begin(), c.linhas.end(), [](const LinhaCartao &a, const LinhaCartao &b) { return a.data < b.data; });
    // Only the placeholder of a never-counted location is dated zero; it takes the date of the
    // line after it, so it sorts and shows as the card's first day.
    if (c.linhas.size() > 1 && c.linhas.first().data == zero)
        c.linhas.first().data = c.linhas.at(1).data;

    double saldo = 0;
    // The first line's count day is taken as already started, so the first count of the card adds
    // up from 0 like the rest.
    QDate ultimaContagem = !c.linhas.isEmpty() && c.linhas.first().tipo == QLatin1String("IN") && c.linhas.first().sequencia == 1
                               ? c.linhas.first().data
                               : inicio;
    for (LinhaCartao &l : c.linhas) {
        // The first line of a count day other than the last one met resets the balance to its own
        // quantity; later lines of the same day add. Counted lots A at 5 and B at 3 on one day
        // give 5, then 8; a later count of 4 gives 4.
        if (l.sequencia == 1 && l.data != ultimaContagem) {
            l.estoque = l.quantidade;
            ultimaContagem = l.data;
        } else {
            l.estoque = truncar3(saldo + l.quantidade);
        }
        saldo = l.estoque;
    }
    // The last running balance is the card's stock.
    c.estoque = saldo;
    // The lots go out in key order, the lot-less row first.
    for (auto it = lotes.cbegin(); it != lotes.cend(); ++it)
        c.lotes.append({it.key(), it.value()});
    return c;
}

} // namespace inventory

// ================================================================ the form

class TfrmMovimentoEstoque::Modelo : public QAbstractTableModel {
public:
    // Holds no rows of its own: the row count and each cell come from the callbacks, which read
    // the form's current card.
    Modelo(QStringList titulos, std::function<int()> linhas, std::function<QVariant(int, int)> celula, QObject *parent)
        : QAbstractTableModel(parent), m_titulos(std::move(titulos)), m_linhas(std::move(linhas)), m_celula(std::move(celula))
    {
    }
    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_linhas(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_titulos.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display role is answered; every other role gives an empty value.
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return m_celula(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titulos.size())
            return m_titulos.at(section);
        return QAbstractTableModel::headerData(section, o, role);
    }
    // Nothing is changed between begin and end, since the data lives in the card; the reset makes
    // the views ask again for rows and cells, so it must follow every change of the card.
    void recarregar()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QStringList m_titulos;
    std::function<int()> m_linhas;
    std::function<QVariant(int, int)> m_celula;
};

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// General floating-point text: "1234,5", no thousands dots.
QString geral(double v)
{
    return core::formatFloat(QString(), v);
}

QTableView *tabela(QWidget *parent, const char *nome, QAbstractItemModel *modelo)
{
    auto *t = new QTableView(parent);
    t->setObjectName(QLatin1String(nome));
    t->setModel(modelo);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAlternatingRowColors(true);
    t->verticalHeader()->hide();
    return t;
}

} // namespace

TfrmMovimentoEstoque::TfrmMovimentoEstoque(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("frmMovimentoEstoque"));
    setWindowTitle(S("Movimento de Estoque"));
    auto *raiz = new QVBoxLayout(client());
    auto *grade = new QGridLayout;
    raiz->addLayout(grade);
    const auto rotulo = [&](const QString &t, int r, int c) { grade->addWidget(new QLabel(t, client()), r, c); };
    // Each lookup box takes the key from one column and shows another.
    const auto lista = [&](const char *nome, ds::Dataset *dados, const char *chave, const char *mostrado) {
        auto *combo = new ui::DbLookupCombo(client());
        combo->setObjectName(QLatin1String(nome));
        combo->setLookup(dados, QLatin1String(chave), QLatin1String(mostrado));
        return combo;
    };
    edtSelecionarEstoque = lista("edtSelecionarEstoque", dtmDarvo->tblEstoques, "ID_ESTOQUE", "TX_DESCRICAO");
    // The code box and the description box are both over tblProdutos and keyed on ID_PRODUTO, so
    // choosing in either moves the same list.
    edtSelecionarCodigo = lista("edtSelecionarCodigo", dtmDarvo->tblProdutos, "ID_PRODUTO", "CD_PRODUTO");
    edtSelecionarProduto = lista("edtSelecionarProduto", dtmDarvo->tblProdutos, "ID_PRODUTO", "TX_DESCRICAO");
    dtsProdutos = new ds::DataSource(dtmDarvo->tblProdutos, this);
    dtsProdutos->setObjectName(QStringLiteral("dtsProdutos"));
    dtsProdutos->setAutoEdit(false);
    // Every row change of the product list keeps the two product boxes in step.
    dtsProdutos->onDataChange = [this](ds::DataSource &, ds::Field *) { dtsProdutosDataChange(); };
    wwDBEdit24 = new ui::DbEdit(client());
    wwDBEdit24->setObjectName(QStringLiteral("wwDBEdit24"));
    wwDBEdit24->setDataSource(dtsProdutos);
    wwDBEdit24->setDataField(QStringLiteral("TX_UNIDADE_ESTOQUE"));
    wwDBEdit24->ui::DataControl::setReadOnly(true);
    // Room for eight digits.
    wwDBEdit24->setMaximumWidth(wwDBEdit24->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    edtData = new QDateEdit(client());
    edtData->setObjectName(QStringLiteral("edtData"));
    edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtData->setCalendarPopup(true);
    edtLote = new QLineEdit(client());
    edtLote->setObjectName(QStringLiteral("edtLote"));
    rotulo(S("Estoque"), 0, 0);
    grade->addWidget(edtSelecionarEstoque, 1, 0);
    rotulo(S("Código do Produto"), 0, 1);
    grade->addWidget(edtSelecionarCodigo, 1, 1);
    rotulo(S("Descrição do Produto"), 0, 2);
    grade->addWidget(edtSelecionarProduto, 1, 2);
    rotulo(S("Un"), 0, 3);
    grade->addWidget(wwDBEdit24, 1, 3);
    rotulo(S("Data do Estoque"), 2, 0);
    grade->addWidget(edtData, 3, 0);
    rotulo(S("Lote"), 2, 1);
    grade->addWidget(edtLote, 3, 1);
    grade->setColumnStretch(2, 1);
    ui::focusHooks(edtSelecionarEstoque).onExit = [this] { edtSelecionarEstoqueExit(); };
    ui::focusHooks(edtSelecionarCodigo).onEnter = [this] { edtSelecionarCodigoEnter(); };
    ui::focusHooks(edtSelecionarProduto).onEnter = [this] { edtSelecionarProdutoEnter(); };

    auto *botoes = new QHBoxLayout;
    raiz->addLayout(botoes);
    // With an empty handler the button is added but connected to nothing, as Button2 is.
    const auto botao = [&](QPushButton *&b, const char *nome, const char *texto, std::function<void()> h) {
        b = new QPushButton(S(texto), client());
        b->setObjectName(QLatin1String(nome));
        botoes->addWidget(b);
        if (h)
            connect(b, &QPushButton::clicked, this, [h] { frame::guarded(h); });
    };
    botao(btnVisualizar, "btnVisualizar", "Visualizar", [this] { btnVisualizarClick(); });
    botao(Button1, "Button1", "Ver Último Movimento", [this] { Button1Click(); });
    botao(btnVerTodo, "btnVerTodo", "Ver Todo Movimento", [this] { btnVerTodoClick(); });
    botao(btnImprimir, "btnImprimir", "Imprimir Movimento", [this] { btnImprimirClick(); });
    botao(Button2, "Button2", "Visualizar Histórico", {});

    // Quantity and balance follow the product's decimals through quantidade().
    m_movimento = new Modelo({S("Tipo"), S("Data"), S("Documento"), S("Descrição"), S("Lote"), S("Quantidade"), S("Estoque")},
                             [this] { return int(m_cartao.linhas.size()); },
                             [this](int r, int c) -> QVariant {
                                 const auto &l = m_cartao.linhas.at(r);
                                 switch (c) {
                                 case 0: return l.tipo;
                                 case 1: return l.data.toString(QStringLiteral("dd/MM/yyyy"));
                                 case 2: return l.documento;
                                 case 3: return l.descricao;
                                 case 4: return l.lote;
                                 case 5: return quantidade(l.quantidade);
                                 default: return quantidade(l.estoque);
                                 }
                             },
                             this);
    m_pedidos = new Modelo({S("Data"), S("Pedido"), S("Descrição"), S("Reservado")}, [this] { return int(m_cartao.pedidos.size()); },
                           [this](int r, int c) -> QVariant {
                               const auto &p = m_cartao.pedidos.at(r);
                               switch (c) {
                               case 0: return p.data.toString(QStringLiteral("dd/MM/yyyy"));
                               case 1: return p.documento;
                               case 2: return p.descricao;
                               default: return geral(p.reservado);
                               }
                           },
                           this);
    m_lotes = new Modelo({S("Lote"), S("Quantidade")}, [this] { return int(m_cartao.lotes.size()); },
                         [this](int r, int c) -> QVariant {
                             const auto &l = m_cartao.lotes.at(r);
                             if (c == 0)
                                 return l.first;
                             // An invalid quantity, the lot-less row with nothing added, shows an
                             // empty cell.
                             return l.second.isValid() ? QVariant(geral(l.second.toDouble())) : QVariant();
                         },
                         this);
    PageControl1 = new QTabWidget(client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1, 1);
    PageControl1->addTab(grdProcurar = tabela(PageControl1, "grdProcurar", m_movimento), S("Estoque"));
    PageControl1->addTab(wwDBGrid1 = tabela(PageControl1, "wwDBGrid1", m_pedidos), S("Pedidos Pendentes"));
    PageControl1->addTab(wwDBGrid2 = tabela(PageControl1, "wwDBGrid2", m_lotes), S("Estoque por Lote"));
    // Column widths in characters, as the grids were laid out.
    const auto larguras = [](QTableView *t, std::initializer_list<int> chars) {
        // Widths in digit widths plus two: a 56-character column gets 58 zeros' worth.
        const int w = t->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        int i = 0;
        for (int c : chars)
            t->setColumnWidth(i++, (c + 2) * w);
    };
    larguras(grdProcurar, {2, 12, 10, 56, 10, 10, 10});
    larguras(wwDBGrid1, {10, 8, 85, 10});
    larguras(wwDBGrid2, {10, 10});
    // Rows of one height and no resizing to the contents: a card of thousands of rows shows at once.
    for (QTableView *t : {grdProcurar, wwDBGrid1, wwDBGrid2}) {
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    }

    auto *rodape = new QHBoxLayout;
    raiz->addLayout(rodape);
    ProgressBar = new QProgressBar(client());
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    rodape->addWidget(ProgressBar, 1);
    rodape->addStretch();
    rodape->addWidget(new QLabel(S("Estoque"), client()));
    edtEstoque = new QLineEdit(client());
    edtEstoque->setObjectName(QStringLiteral("edtEstoque"));
    edtEstoque->setReadOnly(true);
    rodape->addWidget(edtEstoque);
    rodape->addWidget(new QLabel(S("Reservado"), client()));
    edtReservado = new QLineEdit(client());
    edtReservado->setObjectName(QStringLiteral("edtReservado"));
    edtReservado->setReadOnly(true);
    rodape->addWidget(edtReservado);
    resize(900, 600);
}

TfrmMovimentoEstoque::~TfrmMovimentoEstoque() = default;

QString &TfrmMovimentoEstoque::tituloRelatorio()
{
    // Static, so one title is shared by every instance and kept between prints; btnImprimirClick
    // sets it before each report.
    static QString titulo;
    return titulo;
}

// Not the base one: the card is not recorded as the current form.
void TfrmMovimentoEstoque::FormCreate()
{
    inventory::abrir({dtmSistema->tblEmpresa, dtmSistema->tblRelatorios, dtmBresmoltra->tblClientes,
                      dtmBresmoltra->tblFornecedores, dtmDarvo->tblProdutos, dtmDarvo->tblEstoques});
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    // Only active products are offered.
    produtos.setFilter(QStringLiteral("TP_SITUACAO = 'A'"));
    produtos.setFiltered(true);
    stbStatus->showMessage(S("IN=INVENTÁRIO EN=ENTRADA SD=SAÍDA TE=TR.ENTRADA TS=TR.SAÍDA CP=COMPRA RT=RETORNO "
                             "VD=VENDA VC=COMPONENTE DV=DEVOLUÇÃO"));
}

void TfrmMovimentoEstoque::FormShow()
{
    ds::Query &estoques = *dtmDarvo->tblEstoques;
    estoques.first();
    // The first location is chosen, or none when the list is empty, and the product list is loaded
    // for it.
    edtSelecionarEstoque->setKeyValue(estoques.isEmpty() ? QVariant() : estoques[QStringLiteral("ID_ESTOQUE")].value());
    edtSelecionarEstoqueExit();
    // P starts the card at the latest count.
    Modo = 'P';
    edtSelecionarEstoque->setFocus();
    edtData->setDate(os::Clock::now().date());
    PageControl1->setCurrentIndex(0);
}

// The active products of the chosen location (those kept only in some locations, there).
void TfrmMovimentoEstoque::edtSelecionarEstoqueExit()
{
    ds::Query &produtos = *dtmDarvo->tblProdutos;
    // The location comes from the current row of tblEstoques; 0, with no location, leaves out
    // every product kept only in some locations.
    produtos.setSql(QStringLiteral(
        "SELECT * FROM DWQ_PRODUTOS WHERE TP_SITUACAO = 'A' AND (TP_ESTOQUE <> 'S' OR TP_ESTOQUE IS NULL OR "
        "(TP_ESTOQUE = 'S' AND ID_PRODUTO IN (SELECT ID_PRODUTO FROM DWQ_PRODUTOS_ESTOQUES WHERE ID_ESTOQUE = %1)))")
                        .arg(estoqueAtual()));
    produtos.open();
    // The product boxes are brought in step with the reloaded list.
    dtsProdutosDataChange();
}

void TfrmMovimentoEstoque::edtSelecionarCodigoEnter()
{
    // The ordering is set only when it differs, so entering the box again does not reorder the
    // list.
    if (dtmDarvo->tblProdutos->orderingItemNo() != 1)
        dtmDarvo->tblProdutos->setOrderingItemNo(1);
}

void TfrmMovimentoEstoque::edtSelecionarProdutoEnter()
{
    if (dtmDarvo->tblProdutos->orderingItemNo() != 2)
        dtmDarvo->tblProdutos->setOrderingItemNo(2);
}

// The box the user is not choosing in follows the current product.
void TfrmMovimentoEstoque::dtsProdutosDataChange()
{
    const int produto = produtoAtual();
    // No product gives an empty key, so the boxes show nothing.
    const QVariant chave = produto ? QVariant(produto) : QVariant();
    // The box with the focus is left alone so what is being typed there is not overwritten.
    if (!edtSelecionarCodigo->hasFocus())
        edtSelecionarCodigo->setKeyValue(chave);
    if (!edtSelecionarProduto->hasFocus())
        edtSelecionarProduto->setKeyValue(chave);
}

int TfrmMovimentoEstoque::produtoAtual() const
{
    const ds::Query &p = *dtmDarvo->tblProdutos;
    // 0 stands for none, for a closed list as for an empty one; MontarMovimento computes nothing
    // with 0.
    return p.active() && !p.isEmpty() ? p[QStringLiteral("ID_PRODUTO")].asInteger() : 0;
}

int TfrmMovimentoEstoque::estoqueAtual() const
{
    const ds::Query &e = *dtmDarvo->tblEstoques;
    return e.active() && !e.isEmpty() ? e[QStringLiteral("ID_ESTOQUE")].asInteger() : 0;
}

void TfrmMovimentoEstoque::escolher(int estoque, int produto)
{
    // The location box is set only when that location is found; the product list is reloaded in
    // either case, then the product is looked for in it.
    if (dtmDarvo->tblEstoques->locate(QStringLiteral("ID_ESTOQUE"), estoque))
        edtSelecionarEstoque->setKeyValue(estoque);
    edtSelecionarEstoqueExit();
    dtmDarvo->tblProdutos->locate(QStringLiteral("ID_PRODUTO"), produto);
}

void TfrmMovimentoEstoque::btnVisualizarClick()
{
    Modo = 'P';
    MontarMovimento();
}

void TfrmMovimentoEstoque::Button1Click()
{
    // Same as Visualizar: the card from the latest count.
    Modo = 'P';
    MontarMovimento();
}

void TfrmMovimentoEstoque::btnVerTodoClick()
{
    Modo = 'T';
    MontarMovimento();
}

void TfrmMovimentoEstoque::btnImprimirClick()
{
    const ds::Query &p = *dtmDarvo->tblProdutos;
    const bool ha = p.active() && !p.isEmpty();
    // The title holds the typed date and the current product's code and description, both empty
    // when there is no product.
    tituloRelatorio() = S("Data: ") + edtData->text() + QStringLiteral(" - ")
                        + (ha ? p[QStringLiteral("CD_PRODUTO")].asString() : QString()) + QStringLiteral(" - ")
                        + (ha ? p[QStringLiteral("TX_DESCRICAO")].asString() : QString());
    inventory::RelatorioCartao relatorio(m_cartao, tituloRelatorio(), this);
    dtmSistema->VisualizarRelatorio(relatorio.report());
}

QString TfrmMovimentoEstoque::quantidade(double v) const
{
    // No decimals set for the product: general format.
    return m_formato.isEmpty() ? geral(v) : core::formatFloat(m_formato, v);
}

// One computation at a time: the buttons wait while it runs. The bar moves after each source.
void TfrmMovimentoEstoque::MontarMovimento()
{
    // passo calls processEvents, so a timer or queued call could get here in the middle of a
    // computation; this flag shuts it out.
    if (m_calculando)
        return;
    // A lot longer than the lots' column is no lot at all.
    if (!cabeNaColuna(edtLote, QStringLiteral("Lote"), edtLote->text().size(),
                      dtmDarvo->tblProdutosLotes->fieldByName(QStringLiteral("CD_LOTE"))->size()))
        return;
    // The flag is set back on any way out of the method.
    const QScopedValueRollback calculando(m_calculando, true);
    frame::Ampulheta ampulheta;
    for (QPushButton *b : {btnVisualizar, Button1, btnVerTodo})
        b->setEnabled(false);
    // Fifteen steps, traced: 1 here, 2 after the first passo, 3 after the counts, one per source
    // for the twelve sources up to 15; the closing value is set again after the computation.
    ProgressBar->setRange(0, 15);
    ProgressBar->show();
    ProgressBar->setValue(1);
    struct Fim {
        TfrmMovimentoEstoque *f;
        // Hides the bar and re-enables the buttons on every way out, an exception included.
        ~Fim()
        {
            f->ProgressBar->hide();
            for (QPushButton *b : {f->btnVisualizar, f->Button1, f->btnVerTodo})
                b->setEnabled(true);
        }
    } fim{this};
    const auto passo = [this] {
        // The bar is what changed: painting the whole form at every step cost more than the step.
        ProgressBar->setValue(ProgressBar->value() + 1);
        ProgressBar->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    passo();

    // The card is emptied first, so with no product or no location an empty card is shown.
    m_cartao = {};
    const int produto = produtoAtual();
    const int estoque = estoqueAtual();
    // 1 to 3 decimals give a matching format with thousands separators; any other number, or no
    // product, clears it so geral is used.
    switch (produto ? dtmDarvo->tblProdutos->fieldByName(QStringLiteral("NR_DECIMAIS"))->asInteger() : 0) {
    case 1: m_formato = QStringLiteral("#,##0.0;-#,##0.0"); break;
    case 2: m_formato = QStringLiteral("#,##0.00;-#,##0.00"); break;
    case 3: m_formato = QStringLiteral("#,##0.000;-#,##0.000"); break;
    default: m_formato.clear();
    }
    // No location, or no product in the list: nothing to compute.
    if (produto != 0 && estoque != 0) {
        db::Connection &conexao = *dtmSistema->IBODatabase;
        // Statements prepared for an earlier card are reused while the connection stays the same;
        // a new connection gets a new cache.
        if (!m_consultas || &m_consultas->conexao() != &conexao)
            m_consultas = std::make_unique<inventory::ConsultasCartao>(conexao);
        m_cartao = inventory::montarCartao(*m_consultas, produto, estoque, edtData->date(), edtLote->text(), Modo, passo);
    }
    ProgressBar->setValue(15);
    mostrar();
}

void TfrmMovimentoEstoque::mostrar()
{
    // All three views re-read the new card, then the two totals are written.
    m_movimento->recarregar();
    m_pedidos->recarregar();
    m_lotes->recarregar();
    edtEstoque->setText(geral(m_cartao.estoque));
    edtReservado->setText(geral(m_cartao.reservado));
}
