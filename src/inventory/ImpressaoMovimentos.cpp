/*
 * Prints the current entry, exit or transfer, either as a previewed report or as a receipt. The
 * receipt is built from the current header row and all line rows of the shared datasets that
 * tabelas picks. Names of locations and products are read by ID from the database. Entry and exit
 * receipts go straight to the printer named by dtmSistema->Impressora40. A transfer's output
 * depends on the point of sale row: a preview of the counter print, or raw bytes with or without a
 * cut.
 */
#include "inventory/ImpressaoMovimentos.h"

#include "core/Format.h"
#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "dataset/Dataset.h"
#include "db/Statement.h"
#include "inventory/Recibo.h"
#include "inventory/RelatorioMovimentos.h"
#include "os/Clock.h"
#include "os/RawPrinter.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QHash>
#include <QWidget>

namespace inventory {

namespace {

struct Tabelas {
    ds::Dataset *cabecalho;
    ds::Dataset *linhas;
    QString numero;
};

// Transferencia leaves the switch and reaches the final return. Any value not listed in the switch
// also gets the transfer tables.
Tabelas tabelas(Movimento movimento)
{
    switch (movimento) {
    case Movimento::Entrada:
        return {dtmDarvo->tblEntradas, dtmDarvo->tblEntradasProdutos, QStringLiteral("CD_ENTRADA")};
    case Movimento::Saida:
        return {dtmDarvo->tblSaidas, dtmDarvo->tblSaidasProdutos, QStringLiteral("CD_SAIDA")};
    case Movimento::Transferencia:
        break;
    }
    return {dtmDarvo->tblTransferencias, dtmDarvo->tblTransferenciasProdutos, QStringLiteral("CD_TRANSFERENCIA")};
}

// Names by ID from the tables themselves: the shared lists may be narrowed by a form, and a
// line must still print its own product.
QString nomeEstoque(const QVariant &id)
{
    // A missing ID gives an empty name without querying.
    if (id.isNull() || !id.isValid())
        return {};
    return db::Statement::scalar(*dtmSistema->IBODatabase,
                                 QStringLiteral("SELECT TX_DESCRICAO FROM DWQ_ESTOQUES WHERE ID_ESTOQUE = :ID"),
                                 {{QStringLiteral("ID"), id}})
        .toString();
}

struct Produto {
    QString codigo, descricao;
};

// Lookups are cached per document in lidos, so each product ID is queried once. An ID with no row
// is cached as an empty code and description.
Produto produto(int id, QHash<int, Produto> &lidos)
{
    if (auto it = lidos.constFind(id); it != lidos.constEnd())
        return *it;
    db::Statement s(*dtmSistema->IBODatabase);
    s.prepare(QStringLiteral("SELECT CD_PRODUTO, TX_DESCRICAO FROM DWQ_PRODUTOS WHERE ID_PRODUTO = :ID"));
    s.setParam(QStringLiteral("ID"), id);
    s.execute();
    Produto p;
    if (s.fetch()) {
        p = {s.value(0).toString(), s.value(1).toString()};
        s.close();
    }
    return lidos[id] = p;
}

QString situacao(const QString &letra)
{
    if (letra == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (letra == QLatin1String("E"))
        return QStringLiteral("Emitida");
    if (letra == QLatin1String("X"))
        return QStringLiteral("Cancelada");
    return {};
}

recibo::Documento documento(Movimento movimento)
{
    const Tabelas t = tabelas(movimento);
    ds::Dataset &c = *t.cabecalho;
    recibo::Documento d;
    d.numero = c[t.numero].asString();
    d.itens = c[QStringLiteral("NR_ITENS")].asInteger();
    d.total = c[QStringLiteral("VL_TOTAL")].asMoney();
    // A transfer names both its locations and its status. The other movements have one location,
    // and only an entry carries a date.
    if (movimento == Movimento::Transferencia) {
        d.estoqueSaida = nomeEstoque(c[QStringLiteral("ID_ESTOQUE_SAIDA")].value());
        d.estoqueEntrada = nomeEstoque(c[QStringLiteral("ID_ESTOQUE_ENTRADA")].value());
        d.situacao = situacao(c[QStringLiteral("TP_SITUACAO")].asString());
    } else {
        const QVariant estoque = c[QStringLiteral("ID_ESTOQUE")].value();
        // The shared location list follows the document, as the forms expect.
        if (dtmDarvo->tblEstoques->active() && estoque.isValid())
            dtmDarvo->tblEstoques->locate(QStringLiteral("ID_ESTOQUE"), estoque);
        d.estoque = nomeEstoque(estoque);
        if (movimento == Movimento::Entrada)
            d.data = c[QStringLiteral("DT_ENTRADA")].asDateTime();
    }

    ds::Dataset &l = *t.linhas;
    if (!l.active())
        return d;
    // The lines' controls are frozen while the loop moves the cursor. The saved bookmark is
    // restored afterwards, if still valid, so the user's current line stays selected.
    ds::ControlsDisabled suspensas(l);
    const ds::Bookmark onde = l.bookmark();
    QHash<int, Produto> lidos;
    // Each line becomes one receipt item, in dataset order.
    for (l.first(); !l.eof(); l.next()) {
        const Produto p = produto(l[QStringLiteral("ID_PRODUTO")].asInteger(), lidos);
        d.linhas << recibo::Item{l[QStringLiteral("NR_QUANTIDADE")].asFloat(), p.codigo, p.descricao,
                                 l[QStringLiteral("VL_UNITARIO")].asMoney(), l[QStringLiteral("VL_TOTAL")].asMoney()};
    }
    if (l.bookmarkValid(onde))
        l.gotoBookmark(onde);
    return d;
}

// The configuration's blank lines after an exit receipt; none when it has no row.
int linhasCorte()
{
    // The open configuration list's row is preferred; otherwise the first table row is read. toInt
    // yields 0 when nothing comes back.
    ds::Dataset *conf = dtmDarvo->tblConfiguracao;
    if (conf->active() && !conf->isEmpty())
        return conf->fieldByName(QStringLiteral("NR_LINHAS_CORTE"))->asInteger();
    return db::Statement::scalar(*dtmSistema->IBODatabase,
                                 QStringLiteral("SELECT FIRST 1 NR_LINHAS_CORTE FROM DWQ_CONFIGURACAO"))
        .toInt();
}

// The point of sale's settings from the row the shared list holds; without one, the
// receipt goes to the counter printer without a cut.
QString pontoVenda(const QString &campo)
{
    ds::Dataset *pdv = dtmDarvo->tblPontosVenda;
    if (!pdv->active() || pdv->isEmpty())
        return {};
    // Trimmed and upper-cased, so a stored " s" still compares equal to "S".
    return pdv->fieldByName(campo)->asString().trimmed().toUpper();
}

} // namespace

void imprimirRelatorio(Movimento movimento, QWidget *owner)
{
    const Tabelas t = tabelas(movimento);
    // The report and its frozen lines live until the preview returns.
    RelatorioMovimento relatorio(movimento, t.cabecalho, t.linhas, owner);
    // The lines' controls stay still while the preview walks them.
    ds::ControlsDisabled suspensas(*t.linhas);
    dtmSistema->VisualizarRelatorio(relatorio.report());
}

void imprimirRecibo(Movimento movimento)
{
    const recibo::Documento d = documento(movimento);
    const QDateTime agora = os::Clock::now();
    switch (movimento) {
    case Movimento::Entrada:
        // Entry and exit receipts are sent without a cut, unlike a transfer, which takes its cut
        // from the point of sale.
        os::imprimirDireto(dtmSistema->Impressora40.Nome, recibo::bytes(recibo::entrada(d, agora), false));
        return;
    case Movimento::Saida:
        os::imprimirDireto(dtmSistema->Impressora40.Nome, recibo::bytes(recibo::saida(d, agora, linhasCorte()), false));
        return;
    case Movimento::Transferencia:
        break;
    }
    const QStringList linhas = recibo::transferencia(d, agora);
    const bool cortar = pontoVenda(QStringLiteral("TP_CORTE_BALCAO")) == QLatin1String("S");
    // A port of "W" shows the counter text as a report preview instead of sending raw bytes. In
    // that case the cut setting is not used.
    if (pontoVenda(QStringLiteral("TP_PORTA_BALCAO")) == QLatin1String("W")) {
        ImpressaoBalcao impressao(recibo::texto(linhas));
        dtmSistema->VisualizarRelatorio(impressao.report());
        return;
    }
    os::imprimirDireto(dtmSistema->Impressora40.Nome, recibo::bytes(linhas, cortar));
}

} // namespace inventory
