// Balances computed by the database against a model of their rules written here from the
// rules themselves, on random shops; and the cases worth naming one by one.
#include "data/SaldosEstoque.h"
#include "dataset/Query.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <optional>
#include <tuple>

namespace {

// A product as the shop registers it; fator converts a purchase line typed in unidadeCompra into
// stock units, multiplied when tipoFator is "X" and divided otherwise, and a fator of 0 leaves
// purchase quantities as typed (see modelo).
struct Produto {
    int id;
    QString unidadeCompra;
    double fator = 0;
    QString tipoFator = QStringLiteral("X");
};

// One line of a document; its lot goes through loteConfere against the lot asked for, and unidade
// only matters on purchases, where Loja::linhas writes it and modelo compares it with the
// product's purchase unit.
struct Linha {
    int produto;
    double quantidade;
    QVariant lote;  // null: no lot
    QString unidade = QStringLiteral("UN");
    QList<std::pair<int, double>> componentes = {};  // of a sale line: component, quantity per unit
};

// lojaAleatoria draws a kind as Tipo(rnd.bounded(8)), so these eight enumerators, in this order,
// are exactly what the random shops pick from.
enum class Tipo { Contagem, Compra, Venda, Transferencia, Entrada, Saida, Devolucao, Ordem };

struct Documento {
    Tipo tipo;
    int estoque;              // the location (the destination of a transfer, the entry of an order)
    int estoqueSaida = 0;     // a transfer's origin
    QDateTime data;           // the date its terms read (the exit date of a transfer, closing of an order)
    QDateTime dataEntrada;    // a transfer's receipt
    // Decides which documents count: modelo leaves out movements in "X", starts only from counts
    // in "P", and for orders takes materials on "E" or "P" but made goods on "E" alone.
    QString situacao;
    QList<Linha> linhas;
    // An order: the product made, its lot, quantity made, materials and partial production.
    int produtoOrdem = 0;
    // The lot of the made product; compared with the asked lot like a line's lot.
    QVariant loteOrdem = {};
    double fabricada = 0;
    // Component and the total quantity the order consumes of it, not a quantity per unit.
    QList<std::pair<int, double>> materiais = {};
    // Date and quantity of each partial production; each counts on its own day.
    QList<std::pair<QDateTime, double>> parciais = {};
};

// Balances go by day: every date test in modelo drops the time of day through this, so an entry at
// 17:45 counts on its own date like one at midnight.
QDate dia(const QDateTime &d) { return d.date(); }

// A null text binds as null: a column never written, unlike an empty one.
QVariant texto(const QString &s) { return s.isNull() ? QVariant() : QVariant(s); }

// Imports and date arithmetic stamp the last ten-thousandth of a second of a day, finer than
// a QDateTime holds: a date at this time of day is written so (Loja::grava).
const QTime ultimaFracao(23, 59, 59, 999);

// Tells whether a line's lot counts toward the lot asked for; the asked lot decides the wildcard,
// so a line with no lot matches only a wildcard request.
bool loteConfere(const QVariant &linha, const QString &lote)
{
    // What a line typed without a lot is saved as, and a blank lot, stand for every lot.
    const QString aparado = lote.trimmed();
    if (aparado.isEmpty() || aparado == QLatin1String("000000"))
        return true;
    // A specific lot never matches a line written with no lot (an invalid QVariant).
    if (!linha.isValid())
        return false;
    // Text compares as the database compares it: trailing blanks do not count.
    auto semFinal = [](QString s) {
        // Only trailing spaces are dropped, and on both sides; leading blanks stay significant.
        while (s.endsWith(u' '))
            s.chop(1);
        return s;
    };
    // Example: asked "000002  " matches lines in "000002" and "000002 ", while asked " 000002"
    // keeps its leading blank and matches neither.
    return semFinal(linha.toString()) == semFinal(lote);
}

// The balance as the rules say, from the documents themselves.
double modelo(const QList<Documento> &docs, const QList<Produto> &produtos, int p, int l, const QDate &t, const QString &lote)
{
    // Finds d0, the latest day not after t of a count in "P" at location l; with no such count d0
    // stays at 30 December 1899, so every movement up to t counts from zero.
    QDate d0(1899, 12, 30);
    bool achou = false;
    for (const Documento &d : docs)
        if (d.tipo == Tipo::Contagem && d.situacao == QLatin1String("P") && d.estoque == l && dia(d.data) <= t
            && (!achou || dia(d.data) > d0)) {
            d0 = dia(d.data);
            achou = true;
        }
    // Both ends are included: a movement on the count's own day counts on top of it whatever its
    // time, so in countsAndDays an exit at 00:00 on 10 May still comes off a count made at 09:00
    // that day (50 - 4 = 46).
    const auto noPeriodo = [&](const QDateTime &x) { return x.isValid() && dia(x) >= d0 && dia(x) <= t; };
    double saldo = 0;
    // Every "P" count of l on day d0 adds its matching lines, so two counts on that day add up; a
    // product missing from them starts at 0 even if an older count listed it.
    if (achou)
        for (const Documento &d : docs)
            if (d.tipo == Tipo::Contagem && d.situacao == QLatin1String("P") && d.estoque == l && dia(d.data) == d0)
                for (const Linha &ln : d.linhas)
                    if (ln.produto == p && loteConfere(ln.lote, lote))
                        saldo += ln.quantidade;
    // p must be one of produtos: the result of find_if is dereferenced as found, and the purchase
    // conversion reads its unit and factor.
    const Produto &prod = *std::find_if(produtos.begin(), produtos.end(), [&](const Produto &x) { return x.id == p; });
    for (const Documento &d : docs) {
        // Only situacao "X" takes a movement out; the order branch further down reads situacao
        // itself and ignores this flag.
        const bool ativo = d.situacao != QLatin1String("X");
        for (const Linha &ln : d.linhas) {
            switch (d.tipo) {
            case Tipo::Compra:
                // Purchases never look at the lot, so every asked lot sees them; purchaseUnits
                // asks for "000009" against a line in "000001".
                if (ln.produto == p && d.estoque == l && ativo && noPeriodo(d.data)) {
                    double q = ln.quantidade;
                    // No unit compares as an empty one.
                    if (prod.fator != 0 && prod.unidadeCompra.trimmed() == ln.unidade.trimmed()) {
                        q = prod.tipoFator == QLatin1String("X") ? q * prod.fator : q / prod.fator;
                        // Rounds to six decimals of hundredths before truncating to hundredths, so
                        // double noise cannot cost a cent: 0.57 * 100 is 56.99999999999999 in
                        // doubles, rounds to 57 and stays 0.57. Example: 10 KG / 3 gives
                        // 333.333333 hundredths, truncated to 3.33; -10 / 3 gives -3.33, toward
                        // zero.
                        q = std::trunc(std::round(q * 100 * 1e6) / 1e6) / 100;
                    }
                    saldo += q;
                }
                break;
            case Tipo::Venda:
                // A sale takes its line's quantity for its own product and porUnidade times that
                // quantity for each component, all under the sale line's lot; 4 units with
                // component 2 at 0.5 take 2 of product 2.
                if (d.estoque == l && ativo && noPeriodo(d.data)) {
                    if (ln.produto == p && loteConfere(ln.lote, lote))
                        saldo -= ln.quantidade;
                    for (const auto &[componente, porUnidade] : ln.componentes)
                        if (componente == p && loteConfere(ln.lote, lote))
                            saldo -= porUnidade * ln.quantidade;
                }
                break;
            case Tipo::Transferencia:
                // Each end of a transfer moves on its own date: goods enter l on the day of
                // dataEntrada and leave estoqueSaida on the day of data, and a null dataEntrada
                // never reaches the destination.
                if (ln.produto == p && ativo && loteConfere(ln.lote, lote)) {
                    // A transfer from a location to itself passes both tests, so 3 in and 3 out
                    // net 0 once both dates are in the period.
                    if (d.estoque == l && noPeriodo(d.dataEntrada))
                        saldo += ln.quantidade;
                    if (d.estoqueSaida == l && noPeriodo(d.data))
                        saldo -= ln.quantidade;
                }
                break;
            case Tipo::Entrada:
            case Tipo::Devolucao:
                // Entries and returns add to the location, exits below take from it, both filtered
                // by lot like transfers.
                if (ln.produto == p && d.estoque == l && ativo && noPeriodo(d.data) && loteConfere(ln.lote, lote))
                    saldo += ln.quantidade;
                break;
            case Tipo::Saida:
                if (ln.produto == p && d.estoque == l && ativo && noPeriodo(d.data) && loteConfere(ln.lote, lote))
                    saldo -= ln.quantidade;
                break;
            default:
                break;
            }
        }
        // Orders count at their entry location only: materials leave it and made goods enter it.
        if (d.tipo == Tipo::Ordem && d.estoque == l) {
            const bool encerrada = d.data.isValid() && noPeriodo(d.data);
            // Materials are taken whatever their lot, only by an order closed inside the period in
            // "E" or "P"; an order with no closing date never takes them.
            if (encerrada && (d.situacao == QLatin1String("E") || d.situacao == QLatin1String("P")))
                for (const auto &[componente, total] : d.materiais)
                    if (componente == p)
                        saldo -= total;
            // Partials count by their own date for any situacao and whether or not the order is
            // closed, but only for the order's product and lot; the full made quantity enters only
            // on a closed order in "E".
            if (d.produtoOrdem == p && loteConfere(d.loteOrdem, lote)) {
                if (encerrada && d.situacao == QLatin1String("E"))
                    saldo += d.fabricada;
                for (const auto &[quando, quantidade] : d.parciais)
                    if (noPeriodo(quando))
                        saldo += quantidade;
            }
        }
    }
    return saldo;
}

// Writes the shop into the database as the screens would.
class Loja {
public:
    // Holds the connection by reference; m_id and m_item number documents and items from 1 in
    // writing order, so a test that writes one document can address it as ID 1.
    explicit Loja(db::Connection &c) : m_c(c) {}

    // Each product is described "P<id>"; texto keeps a null purchase unit null in the database,
    // apart from an empty one.
    void produtos(const QList<Produto> &list)
    {
        for (const Produto &p : list)
            exec("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, TX_UNIDADE_COMPRA, NR_FATOR_COMPRA, TP_FATOR_COMPRA) "
                 "VALUES (:ID, :TX, :UN, :F, :T)",
                 {{"ID", p.id}, {"TX", QStringLiteral("P%1").arg(p.id)}, {"UN", texto(p.unidadeCompra)}, {"F", p.fator}, {"T", p.tipoFator}});
    }
    // Locations are numbered 1 to n, the numbers documents refer to.
    void estoques(int n)
    {
        for (int i = 1; i <= n; ++i)
            exec("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (:ID, :TX)", {{"ID", i}, {"TX", QStringLiteral("E%1").arg(i)}});
    }

    // With corrigeDepois the document is written at another location and date (a transfer not
    // yet received, an order not yet closed), its lines after it, and only then moved where it
    // belongs, as a user correcting it would: its lines must follow.
    void grava(const Documento &real, bool corrigeDepois = false)
    {
        // Counts are always written where they belong; the flag only takes effect for the other
        // kinds.
        corrigeDepois = corrigeDepois && real.tipo != Tipo::Contagem;
        Documento d = real;
        if (corrigeDepois) {
            // The temporary location is the next in the cycle 1 → 2 → 3 → 1, so it differs from
            // the real one when that lies in 1..3; a transfer's origin is moved the same way.
            d.estoque = real.estoque % 3 + 1;
            d.estoqueSaida = real.estoqueSaida % 3 + 1;
            // Orders and undated documents start with no date (an order not yet closed), the
            // others 20 days early; the receipt date starts null, so the later move gives it its
            // first value.
            d.data = real.tipo == Tipo::Ordem || !real.data.isValid() ? QDateTime() : real.data.addDays(-20);
            d.dataEntrada = QDateTime();
        }
        // Ids start at 1 and rise by one per document of any kind, so each table's ids have gaps
        // when kinds are mixed.
        const int id = ++m_id;
        // Shared parameters of the one-location headers; transfers and orders bind their own.
        const QVariantMap h{{"ID", id}, {"L", d.estoque}, {"D", d.data}, {"S", d.situacao}};
        switch (d.tipo) {
        case Tipo::Contagem:
            // Count lines keep their quantity in NR_CONTAGEM, the other kinds in NR_QUANTIDADE.
            exec("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, ID_ESTOQUE, DT_INVENTARIO, TP_SITUACAO) VALUES (:ID, :L, :D, :S)", h);
            linhas(d, "DWQ_INVENTARIO_PRODUTOS", "ID_INVENTARIO", "NR_CONTAGEM", id);
            break;
        case Tipo::Compra:
            exec("INSERT INTO DWQ_COMPRAS (ID_COMPRA, ID_ESTOQUE, DT_LANCAMENTO, TP_SITUACAO) VALUES (:ID, :L, :D, :S)", h);
            linhas(d, "DWQ_COMPRAS_PRODUTOS", "ID_COMPRA", "NR_QUANTIDADE", id);
            break;
        case Tipo::Venda:
            exec("INSERT INTO DWQ_VENDAS (ID_VENDA, ID_ESTOQUE, DT_VENDA, TP_SITUACAO) VALUES (:ID, :L, :D, :S)", h);
            linhas(d, "DWQ_VENDAS_PRODUTOS", "ID_VENDA", "NR_QUANTIDADE", id);
            break;
        case Tipo::Transferencia:
            exec("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, ID_ESTOQUE_ENTRADA, ID_ESTOQUE_SAIDA, DT_TRANSFERENCIA, "
                 "DT_ENTRADA, TP_SITUACAO) VALUES (:ID, :L, :O, :D, :E, :S)",
                 {{"ID", id}, {"L", d.estoque}, {"O", d.estoqueSaida}, {"D", d.data}, {"E", d.dataEntrada}, {"S", d.situacao}});
            linhas(d, "DWQ_TRANSFERENCIAS_PRODUTOS", "ID_TRANSFERENCIA", "NR_QUANTIDADE", id);
            break;
        case Tipo::Entrada:
            exec("INSERT INTO DWQ_ENTRADAS (ID_ENTRADA, ID_ESTOQUE, DT_ENTRADA, TP_SITUACAO) VALUES (:ID, :L, :D, :S)", h);
            linhas(d, "DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA", "NR_QUANTIDADE", id);
            break;
        case Tipo::Saida:
            exec("INSERT INTO DWQ_SAIDAS (ID_SAIDA, ID_ESTOQUE, DT_SAIDA, TP_SITUACAO) VALUES (:ID, :L, :D, :S)", h);
            linhas(d, "DWQ_SAIDAS_PRODUTOS", "ID_SAIDA", "NR_QUANTIDADE", id);
            break;
        case Tipo::Devolucao:
            exec("INSERT INTO DWQ_DEVOLUCOES (ID_DEVOLUCAO, ID_ESTOQUE, DT_DEVOLUCAO, TP_SITUACAO) VALUES (:ID, :L, :D, :S)", h);
            linhas(d, "DWQ_DEVOLUCOES_PRODUTOS", "ID_DEVOLUCAO", "NR_QUANTIDADE", id);
            break;
        case Tipo::Ordem:
            // Orders have no lines; their materials and partials are written here and take their
            // item numbers from the same counter as lines.
            exec("INSERT INTO GRL_ORDENS (ID_ORDEM, ID_PRODUTO, ID_ESTOQUE_ENTRADA, DT_ENCERRAMENTO, TP_SITUACAO, CD_LOTE, "
                 "NR_FABRICADA) VALUES (:ID, :P, :L, :D, :S, :LOTE, :Q)",
                 {{"ID", id}, {"P", d.produtoOrdem}, {"L", d.estoque}, {"D", d.data}, {"S", d.situacao}, {"LOTE", d.loteOrdem},
                  {"Q", d.fabricada}});
            for (const auto &[componente, total] : d.materiais)
                exec("INSERT INTO GRL_ORDENS_COMPOSICAO (ID_ITEM, ID_ORDEM, ID_COMPONENTE, NR_TOTAL) VALUES (:I, :O, :C, :Q)",
                     {{"I", ++m_item}, {"O", id}, {"C", componente}, {"Q", total}});
            for (const auto &[quando, quantidade] : d.parciais)
                exec("INSERT INTO GRL_ORDENS_PARCIAIS (ID_ITEM, ID_ORDEM, DT_FABRICACAO, NR_QUANTIDADE) VALUES (:I, :O, :D, :Q)",
                     {{"I", ++m_item}, {"O", id}, {"D", quando}, {"Q", quantidade}});
            break;
        }
        // Runs only after every line, component, material and partial is in, which is the case the
        // database must follow.
        if (corrigeDepois)
            move(real, id);
        // Reads real, so the dates it looks for are those now in the row after any move; a date at
        // the last millisecond is matched and then rewritten with its ten-thousandth.
        ultimasFracoes(real, id);
    }

    // The dates of document id that are at the last fraction of their day get their last
    // ten-thousandth of a second, as the database keeps it.
    void ultimasFracoes(const Documento &d, int id)
    {
        // One date column of the document: its table, key and column names and the value the row
        // now holds there.
        struct Data {
            const char *tabela, *chave, *coluna;
            QDateTime valor;
        };
        QList<Data> datas;
        switch (d.tipo) {
        case Tipo::Contagem: datas = {{"DWQ_INVENTARIO", "ID_INVENTARIO", "DT_INVENTARIO", d.data}}; break;
        case Tipo::Compra: datas = {{"DWQ_COMPRAS", "ID_COMPRA", "DT_LANCAMENTO", d.data}}; break;
        case Tipo::Venda: datas = {{"DWQ_VENDAS", "ID_VENDA", "DT_VENDA", d.data}}; break;
        case Tipo::Transferencia:
            datas = {{"DWQ_TRANSFERENCIAS", "ID_TRANSFERENCIA", "DT_TRANSFERENCIA", d.data},
                     {"DWQ_TRANSFERENCIAS", "ID_TRANSFERENCIA", "DT_ENTRADA", d.dataEntrada}};
            break;
        case Tipo::Entrada: datas = {{"DWQ_ENTRADAS", "ID_ENTRADA", "DT_ENTRADA", d.data}}; break;
        case Tipo::Saida: datas = {{"DWQ_SAIDAS", "ID_SAIDA", "DT_SAIDA", d.data}}; break;
        case Tipo::Devolucao: datas = {{"DWQ_DEVOLUCOES", "ID_DEVOLUCAO", "DT_DEVOLUCAO", d.data}}; break;
        case Tipo::Ordem:
            datas = {{"GRL_ORDENS", "ID_ORDEM", "DT_ENCERRAMENTO", d.data}};
            // Partials are keyed by their order, so each rewrite is narrowed to the partial rows
            // of that order holding that date.
            for (const auto &parcial : d.parciais)
                datas.append({"GRL_ORDENS_PARCIAIS", "ID_ORDEM", "DT_FABRICACAO", parcial.first});
            break;
        }
        // Only dates at 23:59:59.999 are rewritten; the value goes in as text "yyyy-mm-dd
        // 23:59:59.9999" cast to TIMESTAMP, and matching the old value in the WHERE touches just
        // that column, e.g. DT_ENTRADA but not a DT_TRANSFERENCIA at another time.
        for (const Data &x : datas)
            if (x.valor.isValid() && x.valor.time() == ultimaFracao)
                db::Statement::exec(m_c,
                                    QStringLiteral("UPDATE %1 SET %3 = CAST(CAST(:T AS VARCHAR(30)) AS TIMESTAMP) WHERE %2 = :ID AND %3 = :D")
                                        .arg(QLatin1String(x.tabela), QLatin1String(x.chave), QLatin1String(x.coluna)),
                                    {{QStringLiteral("T"), x.valor.date().toString(Qt::ISODate) + QStringLiteral(" 23:59:59.9999")},
                                     {QStringLiteral("ID"), id},
                                     {QStringLiteral("D"), x.valor}});
    }

    // Puts document id where d says: its location(s) and date(s).
    void move(const Documento &d, int id)
    {
        // Counts are left where they were written; every other kind gets its real location and
        // date, a transfer both ends and both dates.
        const QVariantMap h{{"ID", id}, {"L", d.estoque}, {"D", d.data}};
        switch (d.tipo) {
        case Tipo::Contagem:
            break;
        case Tipo::Compra:
            exec("UPDATE DWQ_COMPRAS SET ID_ESTOQUE = :L, DT_LANCAMENTO = :D WHERE ID_COMPRA = :ID", h);
            break;
        case Tipo::Venda:
            exec("UPDATE DWQ_VENDAS SET ID_ESTOQUE = :L, DT_VENDA = :D WHERE ID_VENDA = :ID", h);
            break;
        case Tipo::Transferencia:
            exec("UPDATE DWQ_TRANSFERENCIAS SET ID_ESTOQUE_ENTRADA = :L, ID_ESTOQUE_SAIDA = :O, DT_TRANSFERENCIA = :D, "
                 "DT_ENTRADA = :E WHERE ID_TRANSFERENCIA = :ID",
                 {{"ID", id}, {"L", d.estoque}, {"O", d.estoqueSaida}, {"D", d.data}, {"E", d.dataEntrada}});
            break;
        case Tipo::Entrada:
            exec("UPDATE DWQ_ENTRADAS SET ID_ESTOQUE = :L, DT_ENTRADA = :D WHERE ID_ENTRADA = :ID", h);
            break;
        case Tipo::Saida:
            exec("UPDATE DWQ_SAIDAS SET ID_ESTOQUE = :L, DT_SAIDA = :D WHERE ID_SAIDA = :ID", h);
            break;
        case Tipo::Devolucao:
            exec("UPDATE DWQ_DEVOLUCOES SET ID_ESTOQUE = :L, DT_DEVOLUCAO = :D WHERE ID_DEVOLUCAO = :ID", h);
            break;
        case Tipo::Ordem:
            exec("UPDATE GRL_ORDENS SET ID_ESTOQUE_ENTRADA = :L, DT_ENCERRAMENTO = :D WHERE ID_ORDEM = :ID", h);
            break;
        }
    }

private:
    // Runs Latin-1 SQL with named parameters on the shop's connection.
    void exec(const char *sql, const QVariantMap &params = {}) { db::Statement::exec(m_c, QString::fromLatin1(sql), params); }
    // Writes each line of document id into tabela under the header column cabecalho, its quantity
    // in the column named by quantidade, and any components after it.
    void linhas(const Documento &d, const char *tabela, const char *cabecalho, const char *quantidade, int id)
    {
        for (const Linha &l : d.linhas) {
            // The line's item number is taken before its components take theirs, so they can point
            // back to it.
            const int item = ++m_item;
            // %4 and %5 add the unit column and its parameter for purchases only; for other kinds
            // both are empty.
            QString sql = QStringLiteral("INSERT INTO %1 (ID_ITEM, %2, ID_PRODUTO, %3, CD_LOTE%4) VALUES (:I, :H, :P, :Q, :LOTE%5)")
                              .arg(QLatin1String(tabela), QLatin1String(cabecalho), QLatin1String(quantidade),
                                   d.tipo == Tipo::Compra ? QStringLiteral(", TX_UNIDADE") : QString(),
                                   d.tipo == Tipo::Compra ? QStringLiteral(", :UN") : QString());
            QVariantMap p{{"I", item}, {"H", id}, {"P", l.produto}, {"Q", l.quantidade}, {"LOTE", l.lote}};
            if (d.tipo == Tipo::Compra)
                p.insert("UN", texto(l.unidade));
            db::Statement::exec(m_c, sql, p);
            // Components are written for any line that has them; only sale lines carry them here,
            // and they take their line's lot.
            for (const auto &[componente, porUnidade] : l.componentes)
                exec("INSERT INTO DWQ_VENDAS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE, NR_QUANTIDADE, CD_LOTE) "
                     "VALUES (:C, :I, :P, :Q, :LOTE)",
                     {{"C", ++m_item}, {"I", item}, {"P", componente}, {"Q", porUnidade}, {"LOTE", l.lote}});
        }
    }

    db::Connection &m_c;
    // Last document id handed out; the next document gets m_id + 1.
    int m_id = 0;
    // Last item number, shared by lines, components, materials and partials.
    int m_item = 0;
};

// The products of the random shops: purchase units multiplied, divided, with no factor,
// with a trailing blank, none, and none or an empty one with a factor.
const QList<Produto> &produtosAleatorios()
{
    // Example against a purchase of 10: product 1 in CX gives 120, product 2 in KG gives 3.33,
    // product 3 keeps 10 (no factor), product 6 gives 20 for a line with a null or empty unit, and
    // product 7 gives 2.5 for one.
    static const QList<Produto> lista{{1, QStringLiteral("CX"), 12, QStringLiteral("X")},
                                      {2, QStringLiteral("KG"), 3, QStringLiteral("/")},
                                      {3, QStringLiteral("UN"), 0, QStringLiteral("X")},
                                      {4, QStringLiteral("PC "), 1, QStringLiteral("X")},
                                      {5, QString(), 0, QString()},
                                      {6, QString(), 2, QStringLiteral("X")},
                                      {7, QStringLiteral(""), 4, QStringLiteral("/")}};
    return lista;
}

// A product id from 1 to the list's size; bounded excludes its upper bound, hence the + 1.
int produtoQualquer(QRandomGenerator &rnd) { return int(rnd.bounded(1, int(produtosAleatorios().size()) + 1)); }

// A random shop of three locations over 60 days from 1 January 2026: every term, lots,
// purchase units, same-day counts, cancelled documents, times of day down to a day's last
// fraction of a second, products missing from the latest count; written into the database
// and returned.
QList<Documento> lojaAleatoria(QRandomGenerator &rnd, db::Connection &c)
{
    // The shop has the seven listed products and three locations; the returned documents carry
    // their real places, not the temporary ones grava may use first.
    Loja loja(c);
    loja.produtos(produtosAleatorios());
    loja.estoques(3);
    const QDate inicio(2026, 1, 1);
    // A random day among the 60 from inicio at midnight UTC; a quarter of draws get a random
    // second of the day, an eighth the last fraction, the rest stay at midnight.
    auto quando = [&] {
        QDateTime d(inicio.addDays(int(rnd.bounded(60))), QTime(0, 0), Qt::UTC);
        const int hora = int(rnd.bounded(8));
        if (hora < 2)
            d = d.addSecs(rnd.bounded(86400));  // a time of day
        else if (hora == 2)
            d.setTime(ultimaFracao);
        return d;
    };
    // No lot, two lots, and "000002 " with a trailing blank, which loteConfere takes as "000002".
    const QVariantList lotes{QVariant(), QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000002 ")};
    // Decimals whose sums depend on the order they are added in.
    const QList<double> fracoes{0.0, 0.0, 0.57, 0.1, 0.7, 0.3};
    // Quantities run from -2 to 19 plus a fraction; 0.0 appears twice, so a third of quantities
    // are whole numbers, and negative ones appear in every kind.
    auto linhaQualquer = [&](bool compra) {
        Linha l{produtoQualquer(rnd), double(rnd.bounded(-2, 20)) + fracoes.at(int(rnd.bounded(fracoes.size()))),
                lotes.at(int(rnd.bounded(lotes.size())))};
        if (compra) {
            // "PC" without the blank meets product 4's "PC "; a null and an empty unit both meet
            // products 5 to 7.
            const QStringList unidades{"CX", "KG", "UN", "PC", QString(), QStringLiteral("")};
            l.unidade = unidades.at(int(rnd.bounded(unidades.size())));
        }
        return l;
    };
    QList<Documento> docs;
    // 160 documents; the same seed always gives the same documents and the same database.
    for (int i = 0; i < 160; ++i) {
        Documento d;
        d.tipo = Tipo(rnd.bounded(8));
        d.estoque = int(rnd.bounded(1, 4));
        d.data = quando();
        // One document in six is in "X"; counts and orders then pick their own situacao below.
        d.situacao = rnd.bounded(6) == 0 ? QStringLiteral("X") : QStringLiteral("A");
        if (d.tipo == Tipo::Contagem)
            d.situacao = rnd.bounded(3) == 0 ? QStringLiteral("A") : QStringLiteral("P");
        if (d.tipo == Tipo::Transferencia) {
            // The origin may equal the destination; a fifth of transfers have no receipt, the
            // others are received 0 to 3 days after leaving.
            d.estoqueSaida = int(rnd.bounded(1, 4));
            d.dataEntrada = rnd.bounded(5) == 0 ? QDateTime() : d.data.addDays(rnd.bounded(4));
        }
        if (d.tipo == Tipo::Ordem) {
            // An order in any of four situacoes, a fifth of them never closed, with one material
            // and one partial at random dates.
            d.situacao = QStringList{"A", "E", "P", "X"}.at(int(rnd.bounded(4)));
            if (rnd.bounded(5) == 0)
                d.data = QDateTime();
            d.produtoOrdem = produtoQualquer(rnd);
            d.loteOrdem = lotes.at(int(rnd.bounded(lotes.size())));
            d.fabricada = rnd.bounded(10);
            d.materiais = {{produtoQualquer(rnd), double(rnd.bounded(5))}};
            d.parciais = {{quando(), double(rnd.bounded(4))}};
        } else {
            for (int n = int(rnd.bounded(1, 4)); n > 0; --n) {
                Linha l = linhaQualquer(d.tipo == Tipo::Compra);
                // A third of sale lines get one component at 0.5, 1 or 1.5 per unit.
                if (d.tipo == Tipo::Venda && rnd.bounded(3) == 0)
                    l.componentes = {{produtoQualquer(rnd), 0.5 * rnd.bounded(1, 4)}};
                d.linhas << l;
            }
        }
        docs << d;
        // Every third document is first written elsewhere and then moved to its place.
        loja.grava(d, i % 3 == 1);
    }
    return docs;
}

} // namespace

// Each test gets a new database file, connection and shared query from init, and cleanup releases
// them.
class TestSaldos : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<testsupport::TestDatabase> m_file;
    std::unique_ptr<db::Connection> m_c;
    // The query every single-product function is given; countsAndDays and
    // consumptionReservedOnOrder check the state it is left in.
    std::unique_ptr<ds::Query> m_consulta;

private slots:
    void init()
    {
        m_file = std::make_unique<testsupport::TestDatabase>();
        m_c = std::make_unique<db::Connection>();
        m_c->setDatabaseName(m_file->path());
        m_c->connect();
        m_consulta = std::make_unique<ds::Query>(m_c.get());
        m_consulta->setObjectName(QStringLiteral("qryConsulta"));
    }
    void cleanup()
    {
        // Released in the reverse order of creation: the query before the connection it uses, the
        // connection before its file.
        m_consulta.reset();
        m_c.reset();
        m_file.reset();
    }

    // Random shops: every term, lots, purchase units (none among them), same-day counts,
    // cancelled documents, times of day (a day's last fraction of a second among them),
    // products missing from the latest count; lots asked for every lot, of one lot, with
    // blanks, and longer than the lot columns. One product's balance and every balance of a
    // location, or of every location, at once.
    void agreesWithTheRulesOnRandomShops_data()
    {
        // Three seeds, each a different random shop.
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u})
            QTest::newRow(qPrintable(QStringLiteral("shop %1").arg(seed))) << seed;
    }

    void agreesWithTheRulesOnRandomShops()
    {
        QFETCH(quint32, seed);
        // The same generator draws the shop and then the questions, so a failing row repeats
        // exactly from its seed.
        QRandomGenerator rnd(seed);
        const QList<Documento> docs = lojaAleatoria(rnd, *m_c);
        const QDate inicio(2026, 1, 1);
        const QList<Produto> &produtos = produtosAleatorios();
        // Null, "000000" and " 000000 " match every lot; "  " is blank and matches too; "000002  "
        // matches "000002" lines, " 000002" none, and the longer texts match no line.
        const QStringList pedidos{QString(),
                                  QStringLiteral("000000"),
                                  QStringLiteral("  "),
                                  QStringLiteral(" 000000 "),
                                  QStringLiteral("000001"),
                                  QStringLiteral("000002"),
                                  QStringLiteral("000002  "),
                                  QStringLiteral(" 000002"),
                                  QStringLiteral("00000200000"),
                                  QStringLiteral("000002000002000002000002"),
                                  QStringLiteral("000002") + QString(30, u' ')};
        const int nProdutos = int(produtos.size());
        // 150 single balances at dates from 3 days before inicio to day 64, so some fall before
        // every document and some after the last receipt.
        for (int i = 0; i < 150; ++i) {
            const int p = produtoQualquer(rnd);
            const int l = int(rnd.bounded(1, 4));
            const QDate t = inicio.addDays(int(rnd.bounded(-3, 65)));
            const QString lote = pedidos.at(int(rnd.bounded(pedidos.size())));
            const double esperado = modelo(docs, produtos, p, l, t, lote);
            const double obtido = saldos::saldoEstoque(*m_consulta, p, l, t, lote);
            // A tolerance, since modelo adds doubles in its own order; setFormAgreesToTheLastDigit
            // holds the two forms to exact equality instead.
            QVERIFY2(std::abs(esperado - obtido) < 1e-6,
                     qPrintable(QStringLiteral("product %1, location %2, %3, lot '%4': %5, expected %6")
                                    .arg(p).arg(l).arg(t.toString(Qt::ISODate), lote).arg(obtido).arg(esperado)));
        }
        // A random day and one after everything, each with every lot request, for every location
        // (0) and for one drawn location.
        for (const QDate &t : {inicio.addDays(int(rnd.bounded(60))), inicio.addDays(64)})
            for (const QString &lote : pedidos)
                for (int estoque : {0, int(rnd.bounded(1, 4))}) {
                    const saldos::Saldos todos = saldos::saldosEm(*m_c, t, estoque, lote);
                    for (int l = 1; l <= 3; ++l)
                        for (int p = 1; p <= nProdutos; ++p) {
                            // When one location is asked, the others are expected to come back as
                            // 0.
                            const double esperado = estoque == 0 || estoque == l ? modelo(docs, produtos, p, l, t, lote) : 0.0;
                            const double obtido = todos.value({p, l});
                            QVERIFY2(std::abs(esperado - obtido) < 1e-6,
                                     qPrintable(QStringLiteral("all at once (location %1): product %2, location %3, %4, lot '%5': "
                                                               "%6, expected %7")
                                                    .arg(estoque).arg(p).arg(l).arg(t.toString(Qt::ISODate), lote).arg(obtido)
                                                    .arg(esperado)));
                        }
                }
    }

    // Every balance of a location, or of every location, in one pass: the same figures as the
    // balance of one product, to the last digit, whatever the order the server reads rows in.
    void setFormAgreesToTheLastDigit_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {11u, 12u, 13u})
            QTest::newRow(qPrintable(QStringLiteral("shop %1").arg(seed))) << seed;
    }

    void setFormAgreesToTheLastDigit()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rnd(seed);
        // Only the database is needed here: the two forms are compared with each other, not with
        // modelo.
        lojaAleatoria(rnd, *m_c);
        const QDate inicio(2026, 1, 1);
        const QStringList lotes{QString(), QStringLiteral("000000"), QStringLiteral(" 000000 "), QStringLiteral("000002"),
                                QStringLiteral("000002 "), QStringLiteral("000002000002000002000002")};
        // The day before the first document, a random day, and a day after all of them.
        for (const QDate &t : {inicio.addDays(-1), inicio.addDays(int(rnd.bounded(60))), inicio.addDays(64)}) {
            for (const QString &lote : lotes) {
                for (int estoque = 0; estoque <= 3; ++estoque) {
                    const saldos::Saldos conjunto = saldos::saldosEm(*m_c, t, estoque, lote);
                    const QList<int> locais = estoque ? QList<int>{estoque} : QList<int>{1, 2, 3};
                    // Every pair returned must belong to a location asked for; with estoque 0 that
                    // is 1 to 3.
                    for (auto it = conjunto.cbegin(); it != conjunto.cend(); ++it)
                        QVERIFY2(locais.contains(it.key().estoque), "a location not asked for");
                    for (int l : locais)
                        for (int p = 1; p <= int(produtosAleatorios().size()); ++p) {
                            const double um = saldos::saldoEstoque(*m_consulta, p, l, t, lote);
                            const double todos = conjunto.value({p, l});
                            // Exact ==, printed with 17 significant digits so a difference in the
                            // last place shows.
                            QVERIFY2(um == todos,
                                     qPrintable(QStringLiteral("product %1, location %2 (asked %3), %4, lot '%5': %6 one by one, %7 "
                                                               "all at once")
                                                    .arg(p).arg(l).arg(estoque).arg(t.toString(Qt::ISODate), lote)
                                                    .arg(um, 0, 'g', 17).arg(todos, 0, 'g', 17)));
                        }
                }
            }
        }
    }

    // One location gives its pairs only; every location, those of each location in the register.
    void setFormLocations()
    {
        // Product 1 enters 5 at location 1 and 2 at location 2 on 1 May.
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}});
        loja.estoques(2);
        const auto em = [](int d) { return QDateTime(QDate(2026, 5, d), QTime(0, 0), Qt::UTC); };
        loja.grava({Tipo::Entrada, 1, 0, em(1), {}, QStringLiteral("A"), {Linha{1, 5, {}}}});
        loja.grava({Tipo::Entrada, 2, 0, em(1), {}, QStringLiteral("A"), {Linha{1, 2, {}}}});
        // Location 2 returns only its own pair, not a zero for location 1.
        QCOMPARE(saldos::saldosEm(*m_c, QDate(2026, 5, 1), 2, {}), (saldos::Saldos{{{1, 2}, 2.0}}));
        QCOMPARE(saldos::saldosEm(*m_c, QDate(2026, 5, 1), 0, {}), (saldos::Saldos{{{1, 1}, 5.0}, {{1, 2}, 2.0}}));
        // The day before the entries the result is empty rather than pairs at 0.
        QCOMPARE(saldos::saldosEm(*m_c, QDate(2026, 4, 30), 0, {}), saldos::Saldos());
    }

    void purchaseUnits_data()
    {
        // Quantity of the purchase line, factor, tipoFator, the two units, and the balance
        // expected.
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("fator");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("unidade");  // the line's; null: none
        QTest::addColumn<QString>("unidadeCompra");  // the product's; null: none
        QTest::addColumn<double>("saldo");
        const QString cx = QStringLiteral("CX");
        const QString vazia = QStringLiteral("");  // not null
        QTest::newRow("multiplied") << 10.0 << 3.0 << "X" << cx << cx << 30.0;
        // 10 / 3 = 3.333…, truncated to 3.33; the negative case truncates toward zero to -3.33.
        QTest::newRow("divided, truncated") << 10.0 << 3.0 << "/" << cx << cx << 3.33;
        QTest::newRow("negative, toward zero") << -10.0 << 3.0 << "/" << cx << cx << -3.33;
        QTest::newRow("decimal value kept") << 0.57 << 1.0 << "X" << cx << cx << 0.57;
        // The line is in "UN", not the product's "CX", so no conversion.
        QTest::newRow("inventory unit: as it is") << 10.0 << 3.0 << "X" << "UN" << cx << 10.0;
        // With no factor, 10.005 is neither converted nor cut to hundredths.
        QTest::newRow("no factor: as it is") << 10.005 << 0.0 << "X" << cx << cx << 10.005;
        // No unit reads as an empty text.
        QTest::newRow("no unit on either") << 10.0 << 3.0 << "X" << QString() << QString() << 30.0;
        QTest::newRow("no purchase unit, empty line unit") << 10.0 << 3.0 << "X" << vazia << QString() << 30.0;
        QTest::newRow("empty purchase unit, no line unit") << 10.0 << 3.0 << "/" << QString() << vazia << 3.33;
        // A null unit and "CX" do not compare equal, either way round, so the quantity stays as
        // typed.
        QTest::newRow("no purchase unit, line in a unit") << 10.0 << 3.0 << "X" << cx << QString() << 10.0;
        QTest::newRow("no line unit, product's in a unit") << 10.0 << 3.0 << "X" << QString() << cx << 10.0;
    }

    void purchaseUnits()
    {
        QFETCH(double, quantidade);
        QFETCH(double, fator);
        QFETCH(QString, tipo);
        QFETCH(QString, unidade);
        QFETCH(QString, unidadeCompra);
        QFETCH(double, saldo);
        Loja loja(*m_c);
        loja.produtos({{1, unidadeCompra, fator, tipo}});
        loja.estoques(1);
        // One purchase at location 1 on 1 March, in lot "000001".
        Documento compra{Tipo::Compra, 1, 0, QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC), {}, QStringLiteral("A"),
                         {Linha{1, quantidade, QStringLiteral("000001"), unidade}}};
        loja.grava(compra);
        // Purchases count for every lot.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 3, 1), QStringLiteral("000009")), saldo);
    }

    // Quantities count as they were typed, whatever the order the server reads them in: the
    // figure is the exact sum, the nearest double to it, where adding doubles one by one would
    // leave a few units in the last place (0,1 + 0,2 - 0,3 is not 0 in doubles). The same
    // lines written in the opposite order give the same figure, in both forms.
    void sumsAreExactWhateverTheOrder_data()
    {
        // Quantities as typed; each becomes one entry or exit line.
        QTest::addColumn<QList<double>>("quantidades");  // entries; negative: exits
        QTest::addColumn<double>("saldo");
        QTest::newRow("tenths") << QList<double>{0.1, 0.2, 0.3} << 0.6;
        QTest::newRow("exits leave nothing") << QList<double>{0.1, 0.2, -0.3} << 0.0;
        QTest::newRow("many small lines") << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, -1} << 0.0;
        // In doubles 1e9 + 0.07 - 1e9 loses the 0.07's low digits; the exact sum is 0.08.
        QTest::newRow("large and small") << QList<double>{1e9, 0.07, -1e9, 0.01} << 0.08;
        QTest::newRow("six decimals kept") << QList<double>{0.000001, 2.123456} << 2.123457;
        // Digits below the millionth: the expected figure is the exact sum, 3.000001.
        QTest::newRow("finer digits to the millionth") << QList<double>{1.0000004, 2.0000006} << 3.000001;
    }

    void sumsAreExactWhateverTheOrder()
    {
        QFETCH(QList<double>, quantidades);
        QFETCH(double, saldo);
        Loja loja(*m_c);
        // Two products with no purchase units, so only the order of the lines differs between
        // them.
        loja.produtos({{1, {}, 0, {}}, {2, {}, 0, {}}});
        loja.estoques(1);
        const QDateTime dia(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
        auto grava = [&](int produto, double q) {
            // The sign picks an entry or an exit; the line keeps the absolute quantity.
            loja.grava({q < 0 ? Tipo::Saida : Tipo::Entrada, 1, 0, dia, {}, QStringLiteral("A"), {Linha{produto, std::abs(q), {}}}});
        };
        for (double q : quantidades)
            grava(1, q);
        // Product 2 gets the same lines in reverse order.
        for (auto it = quantidades.crbegin(); it != quantidades.crend(); ++it)
            grava(2, *it);
        // The set form over every location, read once for both products.
        const saldos::Saldos todos = saldos::saldosEm(*m_c, dia.date(), 0, {});
        // Exact ==: QCOMPARE on doubles would let the last places go.
        for (int produto : {1, 2}) {
            const double um = saldos::saldoEstoque(*m_consulta, produto, 1, dia.date(), {});
            QVERIFY2(um == saldo, qPrintable(QStringLiteral("product %1: %2").arg(produto).arg(um, 0, 'g', 17)));
            QVERIFY2(todos.value({produto, 1}) == saldo,
                     qPrintable(QStringLiteral("product %1, all at once: %2").arg(produto).arg(todos.value({produto, 1}), 0, 'g', 17)));
        }
    }

    void countsAndDays()
    {
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}, {2, {}, 0, {}}});
        loja.estoques(2);
        const auto em = [](int d, QTime t = QTime(0, 0)) { return QDateTime(QDate(2026, 5, d), t, Qt::UTC); };
        // Count on 1 May: 100 of product 1, 7 of product 2.
        loja.grava({Tipo::Contagem, 1, 0, em(1), {}, QStringLiteral("P"), {Linha{1, 100, {}}, Linha{2, 7, {}}}});
        // 105 from 5 May on, since only the day of the entry counts.
        loja.grava({Tipo::Entrada, 1, 0, em(5, QTime(17, 45)), {}, QStringLiteral("A"), {Linha{1, 5, {}}}});
        // A later count with a time of day that lists only product 1, and a movement of the same day.
        loja.grava({Tipo::Contagem, 1, 0, em(10, QTime(9, 0)), {}, QStringLiteral("P"), {Linha{1, 50, {}}}});
        loja.grava({Tipo::Saida, 1, 0, em(10), {}, QStringLiteral("A"), {Linha{1, 4, {}}}});
        // The cancelled exit of 1000 never counts.
        loja.grava({Tipo::Saida, 1, 0, em(11), {}, QStringLiteral("X"), {Linha{1, 1000, {}}}});
        // A transfer from a location to itself: in and out.
        loja.grava({Tipo::Transferencia, 1, 1, em(12), em(12), QStringLiteral("A"), {Linha{1, 3, {}}}});
        // Before the first count and every movement the balance is 0.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 4, 30), {}), 0.0);
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, 5), {}), 105.0);  // the entry's day, time and all
        // The count of 50 replaces everything before it, and the exit of 4 on its day comes off:
        // 46.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, 10), {}), 46.0);
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, 12), {}), 46.0);
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 2, 1, QDate(2026, 5, 10), {}), 0.0);  // not in the latest count
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 2, 1, QDate(2026, 5, 9), {}), 7.0);
        // Location 2 has no documents.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 2, QDate(2026, 5, 12), {}), 0.0);
        // The shared query keeps the last text, open.
        QVERIFY(m_consulta->active());
        QVERIFY(m_consulta->sql().contains(QStringLiteral("DWQ_INVENTARIO")));
    }

    // A count stamped in the last fraction of a second of its day (by an import, by date
    // arithmetic) is that day's count: the start of the balances from that day on, in both forms.
    void aCountOfTheLastFractionOfItsDay()
    {
        // Entry of 100 on 1 May, a count of 40 stamped at 10 May's last fraction, and an exit of 3
        // at 00:00 that day.
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}});
        loja.estoques(1);
        const auto em = [](int d, QTime t = QTime(0, 0)) { return QDateTime(QDate(2026, 5, d), t, Qt::UTC); };
        loja.grava({Tipo::Entrada, 1, 0, em(1), {}, QStringLiteral("A"), {Linha{1, 100, {}}}});
        loja.grava({Tipo::Contagem, 1, 0, em(10, ultimaFracao), {}, QStringLiteral("P"), {Linha{1, 40, {}}}});
        loja.grava({Tipo::Saida, 1, 0, em(10), {}, QStringLiteral("A"), {Linha{1, 3, {}}}});
        db::Statement stamp(*m_c);
        // Seconds times 10000 must read 599999, proving the count was stored at 59.9999 s and not
        // at the millisecond a QDateTime holds.
        stamp.prepare(QStringLiteral("SELECT CAST(EXTRACT(SECOND FROM DT_INVENTARIO) * 10000 AS INTEGER) FROM DWQ_INVENTARIO"));
        stamp.execute();
        QVERIFY(stamp.fetch());
        QCOMPARE(stamp.value(0).toInt(), 599999);
        // 9 May still reads the entry's 100; from 10 May the count starts over at 40 and the same
        // day's exit takes 3, giving 37 on 10 and 11 May.
        for (const auto &[d, esperado] : {std::pair{9, 100.0}, std::pair{10, 37.0}, std::pair{11, 37.0}}) {
            QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, d), {}), esperado);
            QCOMPARE(saldos::saldosEm(*m_c, QDate(2026, 5, d), 1, {}).value({1, 1}), esperado);
        }
    }

    // A document moved to another location and day after its lines were written, or only to
    // another day: its lines (and a sale's components) leave the old place and day and count at
    // the new ones from that day, in both forms.
    void aMovedDocumentMovesItsLines_data()
    {
        // The Tipo of the document, as an int.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mudanca");  // the header's new date :D, and location :L when it moves
        QTest::addColumn<int>("produto");
        QTest::addColumn<double>("efeito");     // at the new place
        QTest::addColumn<double>("resto");      // left at the old place
        QTest::addColumn<bool>("aberta");       // an order written still open, which the change closes
        // Defaults aberta to false, so only the last row writes an order still open.
        const auto caso = [](const char *nome, Tipo tipo, const char *mudanca, int produto, double efeito, double resto,
                             bool aberta = false) {
            QTest::newRow(nome) << int(tipo) << QString::fromLatin1(mudanca) << produto << efeito << resto << aberta;
        };
        // Each row's SQL addresses ID 1, the only document its test writes.
        caso("purchase", Tipo::Compra, "UPDATE DWQ_COMPRAS SET ID_ESTOQUE = :L, DT_LANCAMENTO = :D WHERE ID_COMPRA = 1", 1, 4, 0);
        caso("sale", Tipo::Venda, "UPDATE DWQ_VENDAS SET ID_ESTOQUE = :L, DT_VENDA = :D WHERE ID_VENDA = 1", 1, -4, 0);
        // The sale line of 4 with component 2 at 0.5 per unit takes 2 of product 2.
        caso("sale's component", Tipo::Venda, "UPDATE DWQ_VENDAS SET ID_ESTOQUE = :L, DT_VENDA = :D WHERE ID_VENDA = 1", 2, -2, 0);
        caso("entry", Tipo::Entrada, "UPDATE DWQ_ENTRADAS SET ID_ESTOQUE = :L, DT_ENTRADA = :D WHERE ID_ENTRADA = 1", 1, 4, 0);
        caso("exit", Tipo::Saida, "UPDATE DWQ_SAIDAS SET ID_ESTOQUE = :L, DT_SAIDA = :D WHERE ID_SAIDA = 1", 1, -4, 0);
        caso("return", Tipo::Devolucao, "UPDATE DWQ_DEVOLUCOES SET ID_ESTOQUE = :L, DT_DEVOLUCAO = :D WHERE ID_DEVOLUCAO = 1", 1, 4,
             0);
        // The transfer goes from location 1 to itself: moving one end leaves the other.
        caso("transfer's departure", Tipo::Transferencia,
             "UPDATE DWQ_TRANSFERENCIAS SET ID_ESTOQUE_SAIDA = :L, DT_TRANSFERENCIA = :D WHERE ID_TRANSFERENCIA = 1", 1, -4, 4);
        caso("transfer's arrival", Tipo::Transferencia,
             "UPDATE DWQ_TRANSFERENCIAS SET ID_ESTOQUE_ENTRADA = :L, DT_ENTRADA = :D WHERE ID_TRANSFERENCIA = 1", 1, 4, -4);
        caso("order's materials", Tipo::Ordem,
             "UPDATE GRL_ORDENS SET ID_ESTOQUE_ENTRADA = :L, DT_ENCERRAMENTO = :D WHERE ID_ORDEM = 1", 2, -4, 0);
        // Re-dated only.
        caso("purchase re-dated", Tipo::Compra, "UPDATE DWQ_COMPRAS SET DT_LANCAMENTO = :D WHERE ID_COMPRA = 1", 1, 4, 0);
        caso("sale re-dated", Tipo::Venda, "UPDATE DWQ_VENDAS SET DT_VENDA = :D WHERE ID_VENDA = 1", 1, -4, 0);
        caso("sale's component re-dated", Tipo::Venda, "UPDATE DWQ_VENDAS SET DT_VENDA = :D WHERE ID_VENDA = 1", 2, -2, 0);
        caso("entry re-dated", Tipo::Entrada, "UPDATE DWQ_ENTRADAS SET DT_ENTRADA = :D WHERE ID_ENTRADA = 1", 1, 4, 0);
        caso("exit re-dated", Tipo::Saida, "UPDATE DWQ_SAIDAS SET DT_SAIDA = :D WHERE ID_SAIDA = 1", 1, -4, 0);
        caso("return re-dated", Tipo::Devolucao, "UPDATE DWQ_DEVOLUCOES SET DT_DEVOLUCAO = :D WHERE ID_DEVOLUCAO = 1", 1, 4, 0);
        caso("transfer's departure re-dated", Tipo::Transferencia,
             "UPDATE DWQ_TRANSFERENCIAS SET DT_TRANSFERENCIA = :D WHERE ID_TRANSFERENCIA = 1", 1, -4, 4);
        caso("transfer's arrival re-dated", Tipo::Transferencia,
             "UPDATE DWQ_TRANSFERENCIAS SET DT_ENTRADA = :D WHERE ID_TRANSFERENCIA = 1", 1, 4, -4);
        caso("order's materials re-dated", Tipo::Ordem, "UPDATE GRL_ORDENS SET DT_ENCERRAMENTO = :D WHERE ID_ORDEM = 1", 2, -4, 0);
        // The order is written with no closing date, so nothing counts until this update closes it
        // on the new day.
        caso("order closed", Tipo::Ordem, "UPDATE GRL_ORDENS SET DT_ENCERRAMENTO = :D WHERE ID_ORDEM = 1", 2, -4, 0, true);
    }

    void aMovedDocumentMovesItsLines()
    {
        QFETCH(int, tipo);
        QFETCH(QString, mudanca);
        QFETCH(int, produto);
        QFETCH(double, efeito);
        QFETCH(double, resto);
        QFETCH(bool, aberta);
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}, {2, {}, 0, {}}});
        loja.estoques(2);
        const QDateTime antes(QDate(2026, 5, 5), QTime(0, 0), Qt::UTC);
        // Location 1, origin 1, both dates 5 May, and one line of 4 of product 1 with component 2
        // at 0.5.
        Documento d{Tipo(tipo), 1, 1, antes, antes, QStringLiteral("A"), {Linha{1, 4, {}, QStringLiteral("UN"), {{2, 0.5}}}}};
        // Only sales keep the component.
        if (d.tipo != Tipo::Venda)
            d.linhas[0].componentes.clear();
        // An order in "E" making product 1 and consuming 4 of product 2, with no lines; an open
        // one also loses its closing date.
        if (d.tipo == Tipo::Ordem) {
            d.situacao = QStringLiteral("E");
            d.linhas.clear();
            d.produtoOrdem = 1;
            d.materiais = {{2, 4.0}};
            if (aberta)
                d.data = QDateTime();
        }
        loja.grava(d);
        // Before the change everything sits at location 1: efeito plus resto, except that an open
        // order has no effect yet. A self-transfer reads 4 - 4 = 0 here.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, produto, 1, antes.date(), {}), (aberta ? 0 : efeito) + resto);

        // Later that day's afternoon: the time of day counts as its day.
        const QDateTime depois(QDate(2026, 5, 8), QTime(14, 30), Qt::UTC);
        // The SQL itself says whether the location changes as well as the date.
        const bool muda = mudanca.contains(QStringLiteral(":L"));
        QVariantMap valores{{QStringLiteral("D"), depois}};
        if (muda)
            valores.insert(QStringLiteral("L"), 2);
        db::Statement::exec(*m_c, mudanca, valores);
        const int destino = muda ? 2 : 1;
        // With a move both locations are checked, otherwise location 1 alone.
        for (int l : muda ? QList<int>{1, 2} : QList<int>{1})
            for (const QDate &t : {antes.date(), depois.date().addDays(-1), depois.date(), QDate(2026, 5, 20)}) {
                // Location 1 keeps resto throughout; the destination gets efeito from 8 May on.
                // Example: sale moved to 2 reads 0 at location 1 every day, 0 at 2 on 7 May and -4
                // there from 8 May.
                const double esperado = (l == 1 ? resto : 0.0) + (l == destino && t >= depois.date() ? efeito : 0.0);
                const QString onde = QStringLiteral("location %1, %2").arg(l).arg(t.toString(Qt::ISODate));
                QVERIFY2(saldos::saldoEstoque(*m_consulta, produto, l, t, {}) == esperado, qPrintable(onde));
                QVERIFY2(saldos::saldosEm(*m_c, t, 0, {}).value({produto, l}) == esperado,
                         qPrintable(onde + QStringLiteral(", all at once")));
            }
    }

    // The goods of a transfer reach the destination on the day the receipt is entered, and
    // leave it again when the receipt is undone.
    void aTransferCountsAtItsDestinationFromItsReceipt()
    {
        // A transfer of 3 from location 1 to location 2, leaving on 5 May at 09:00, not yet
        // received.
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}});
        loja.estoques(2);
        const QDateTime saida(QDate(2026, 5, 5), QTime(9, 0), Qt::UTC);
        loja.grava({Tipo::Transferencia, 2, 1, saida, QDateTime(), QStringLiteral("A"), {Linha{1, 3, {}}}});
        // The origin loses the goods on the day they leave, receipt or not.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, 5), {}), -3.0);
        // Without a receipt the destination never gets them.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 2, QDate(2026, 5, 30), {}), 0.0);

        const auto recebe = [&](const QVariant &quando) {
            db::Statement::exec(*m_c, QStringLiteral("UPDATE DWQ_TRANSFERENCIAS SET DT_ENTRADA = :D WHERE ID_TRANSFERENCIA = 1"),
                                {{QStringLiteral("D"), quando}});
        };
        // A receipt on 7 May late in the day counts from that whole day.
        recebe(QDateTime(QDate(2026, 5, 7), QTime(17, 45), Qt::UTC));
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 2, QDate(2026, 5, 6), {}), 0.0);
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 2, QDate(2026, 5, 7), {}), 3.0);
        QCOMPARE(saldos::saldosEm(*m_c, QDate(2026, 5, 7), 2, {}).value({1, 2}), 3.0);
        // Receiving does not touch the origin.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, 7), {}), -3.0);

        // Setting the receipt back to null takes the goods off the destination again.
        recebe(QVariant());
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 2, QDate(2026, 5, 30), {}), 0.0);
        QCOMPARE(saldos::saldosEm(*m_c, QDate(2026, 5, 30), 2, {}).value({1, 2}), 0.0);
    }

    // A sale line moved to another sale counts at that sale's location and day, its components too.
    void aSaleLineMovedToAnotherSaleTakesItsComponents()
    {
        // Sale 1 at location 1 on 5 May with 4 of product 1 and component 2 at 0.5; sale 2 at
        // location 2 on 9 May with no lines.
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}, {2, {}, 0, {}}});
        loja.estoques(2);
        loja.grava({Tipo::Venda, 1, 0, QDateTime(QDate(2026, 5, 5), QTime(0, 0), Qt::UTC), {}, QStringLiteral("A"),
                    {Linha{1, 4, {}, QStringLiteral("UN"), {{2, 0.5}}}}});
        loja.grava({Tipo::Venda, 2, 0, QDateTime(QDate(2026, 5, 9), QTime(0, 0), Qt::UTC), {}, QStringLiteral("A"), {}});
        // Only the line's header reference changes; the component row stays tied to the line's
        // item.
        db::Statement::exec(*m_c, QStringLiteral("UPDATE DWQ_VENDAS_PRODUTOS SET ID_VENDA = 2 WHERE ID_VENDA = 1"));
        // Product 1 moves 4, its component product 2 moves 2 (4 × 0.5).
        for (const auto &[produto, quantidade] : {std::pair{1, 4.0}, std::pair{2, 2.0}}) {
            // Nothing stays at the old sale's location, even after both days.
            QCOMPARE(saldos::saldoEstoque(*m_consulta, produto, 1, QDate(2026, 5, 20), {}), 0.0);
            QCOMPARE(saldos::saldoEstoque(*m_consulta, produto, 2, QDate(2026, 5, 8), {}), 0.0);
            QCOMPARE(saldos::saldoEstoque(*m_consulta, produto, 2, QDate(2026, 5, 9), {}), -quantidade);
        }
    }

    // A screen's dataset over the lines (SELECT *) posts the copies back as it read them, or
    // whatever was typed into them: the line still counts where and when its document says.
    void linesPostedThroughADatasetCountWhereTheirDocumentIs()
    {
        // Exit 1 at location 1 on 5 May, written with no lines so the dataset adds the only one.
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}});
        loja.estoques(3);
        const QDateTime dia(QDate(2026, 5, 5), QTime(0, 0), Qt::UTC);
        loja.grava({Tipo::Saida, 1, 0, dia, {}, QStringLiteral("A"), {}});
        ds::Query linhas(m_c.get());
        linhas.setSql(QStringLiteral("SELECT * FROM DWQ_SAIDAS_PRODUTOS WHERE ID_SAIDA = :ID_SAIDA"));
        linhas.setParam(QStringLiteral("ID_SAIDA"), 1);
        linhas.open();
        linhas.append();
        linhas[QStringLiteral("ID_ITEM")].setAsInteger(10);
        linhas[QStringLiteral("ID_SAIDA")].setAsInteger(1);
        linhas[QStringLiteral("ID_PRODUTO")].setAsInteger(1);
        linhas[QStringLiteral("NR_QUANTIDADE")].setAsFloat(2);
        // The line's own ID_ESTOQUE_MOV and DT_MOV are posted pointing at location 3 and 30 days
        // earlier; the balances below read the header's location and day instead.
        linhas[QStringLiteral("ID_ESTOQUE_MOV")].setAsInteger(3);
        linhas[QStringLiteral("DT_MOV")].setAsDateTime(dia.addDays(-30));
        linhas.post();
        // The line counts at its header's location 1 on 5 May and nowhere else.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, 5), {}), -2.0);
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 3, QDate(2026, 5, 30), {}), 0.0);

        // The document moves while the screen holds the line as it was; the screen then posts
        // a new quantity with the old copies.
        db::Statement::exec(*m_c, QStringLiteral("UPDATE DWQ_SAIDAS SET ID_ESTOQUE = 2, DT_SAIDA = '05/09/2026' WHERE ID_SAIDA = 1"));
        linhas.edit();
        linhas[QStringLiteral("NR_QUANTIDADE")].setAsFloat(5);
        linhas[QStringLiteral("ID_ESTOQUE_MOV")].setAsInteger(1);
        linhas[QStringLiteral("DT_MOV")].setAsDateTime(dia);
        // The new quantity 5 is posted along with copies that point back at location 1 and 5 May.
        linhas.post();
        // The line follows its moved header: nothing at location 1, -5 at location 2 from 9 May
        // on.
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 1, QDate(2026, 5, 30), {}), 0.0);
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 2, QDate(2026, 5, 8), {}), 0.0);
        QCOMPARE(saldos::saldoEstoque(*m_consulta, 1, 2, QDate(2026, 5, 9), {}), -5.0);
    }

    void consumptionReservedOnOrder()
    {
        Loja loja(*m_c);
        loja.produtos({{1, {}, 0, {}}});
        loja.estoques(2);
        const auto em = [](int m, int d) { return QDateTime(QDate(2026, m, d), QTime(0, 0), Qt::UTC); };
        // Sales at location 1: 100 on 10 September and 6 on 11 September.
        loja.grava({Tipo::Venda, 1, 0, em(9, 10), {}, QStringLiteral("A"), {Linha{1, 100, {}}}});   // before the window
        loja.grava({Tipo::Venda, 1, 0, em(9, 11), {}, QStringLiteral("A"), {Linha{1, 6, {}}}});
        loja.grava({Tipo::Saida, 1, 0, em(12, 20), {}, QStringLiteral("A"), {Linha{1, 4, {}}}});   // after today: counts
        // The cancelled exit of 50 never counts.
        loja.grava({Tipo::Saida, 1, 0, em(12, 1), {}, QStringLiteral("X"), {Linha{1, 50, {}}}});
        // The 6 and the 4 are counted, the 100 and the cancelled 50 are not: 10 / 3 is 3.33…,
        // truncated to 3.
        QCOMPARE(saldos::consumoMedio(*m_consulta, 1, 1, 3, QDate(2026, 12, 10)), 3.0);  // 10 / 3, truncated
        // Location 0 gives 0 for consumption, unlike the reserved and ordered quantities below,
        // where 0 takes every location.
        QCOMPARE(saldos::consumoMedio(*m_consulta, 1, 0, 3, QDate(2026, 12, 10)), 0.0);
        // A period of 0 gives 0.
        QCOMPARE(saldos::consumoMedio(*m_consulta, 1, 1, 0, QDate(2026, 12, 10)), 0.0);

        const auto exec = [&](const char *sql) { db::Statement::exec(*m_c, QString::fromLatin1(sql)); };
        exec("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, ID_ESTOQUE, TP_SITUACAO) VALUES (1, 1, 'A')");
        exec("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, ID_ESTOQUE, TP_SITUACAO) VALUES (2, 2, 'A')");
        // Order 3 is in "T"; its 100 is never reserved.
        exec("INSERT INTO DWQ_PEDIDOS (ID_PEDIDO, ID_ESTOQUE, TP_SITUACAO) VALUES (3, 1, 'T')");
        exec("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 1, 2)");
        exec("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, NR_QUANTIDADE) VALUES (2, 2, 1, 3)");
        exec("INSERT INTO DWQ_PEDIDOS_PRODUTOS (ID_ITEM, ID_PEDIDO, ID_PRODUTO, NR_QUANTIDADE) VALUES (3, 3, 1, 100)");
        // Location 1 counts order 1 only: 2; location 0 adds order 2's 3 for 5.
        QCOMPARE(saldos::quantidadeReservada(*m_consulta, 1, 1), 2.0);
        QCOMPARE(saldos::quantidadeReservada(*m_consulta, 1, 0), 5.0);
        // Unlike after saldoEstoque in countsAndDays, the shared query is not left active after
        // these calls.
        QVERIFY(!m_consulta->active());

        exec("INSERT INTO DWQ_ORDENSCOMPRA (ID_ORDEMCOMPRA, ID_ESTOQUE, TP_SITUACAO) VALUES (1, 1, 'A')");
        exec("INSERT INTO DWQ_ORDENSCOMPRA_PRODUTOS (ID_ITEM, ID_ORDEMCOMPRA, ID_PRODUTO, NR_QUANTIDADE) VALUES (1, 1, 1, 8)");
        // The second line carries an ID_COMPRA and is left out of the ordered quantity.
        exec("INSERT INTO DWQ_ORDENSCOMPRA_PRODUTOS (ID_ITEM, ID_ORDEMCOMPRA, ID_PRODUTO, NR_QUANTIDADE, ID_COMPRA) "
             "VALUES (2, 1, 1, 9, 77)");
        // Every location: only the 8 of the line without ID_COMPRA; location 2 has no purchase
        // orders.
        QCOMPARE(saldos::quantidadeEncomendada(*m_consulta, 1, 0), 8.0);
        QCOMPARE(saldos::quantidadeEncomendada(*m_consulta, 1, 2), 0.0);
    }
};

PLIMO_TEST_GUILESS_MAIN(TestSaldos)
#include "tst_saldos.moc"
