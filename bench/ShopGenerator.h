// A synthetic shop for the benchmark programs: products, locations, years of movement documents
// of every kind the balances read (purchases in purchase units, sales with components, transfers,
// entries, exits, returns, production orders with materials and partial production), processed
// counts every quarter, lots, cancelled documents and times of day. Deterministic for a seed.
// Header-only: each bench/<name>.cpp is a program of its own.
#pragma once

#include "db/Connection.h"
#include "db/EmbeddedEngine.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "Version.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <optional>

namespace benchshop {

struct Config {
    int produtos = 20000;
    int estoques = 5;
    int linhas = 2000000;  // movement lines, whatever their kind
    QDate inicio{2023, 7, 1};
    int anos = 3;
    quint32 semente = 42;
};

struct Shop {
    Config config;
    QDate fim;            // the last day with movements
    qint64 documentos = 0;
    qint64 linhas = 0;    // movement lines written
    qint64 contagens = 0; // lines of the processed counts
};

// Creates an empty database at path from the project's schema; false when the script failed.
inline bool createDatabase(const QString &path)
{
    QProcess create;
    create.start(QString::fromUtf8(version::SourceDir) + QStringLiteral("/scripts/create-database"), {path});
    if (!create.waitForFinished(120000) || create.exitCode() != 0) {
        std::fprintf(stderr, "create-database failed: %s\n", create.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Runs gfix on a database no one has open; false (and why, on stderr) when it failed.
inline bool gfix(const QString &path, const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral("gfix"), QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + args + QStringList{path});
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
        std::fprintf(stderr, "gfix %s failed: %s%s\n", qPrintable(args.join(u' ')), tool.readAllStandardOutput().constData(),
                     tool.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A throwaway database for filling: writes left to the system's cache (a crash loses only
// the benchmark's file) and a page cache big enough for the indexes being built.
inline bool prepareForFilling(const QString &path)
{
    return gfix(path, {QStringLiteral("-write"), QStringLiteral("async")})
        && gfix(path, {QStringLiteral("-buffers"), QStringLiteral("65536")});
}

// Back to the page cache every database of the program gets, so that what is measured
// afterwards is what a user would see.
inline bool prepareForMeasuring(const QString &path)
{
    return gfix(path, {QStringLiteral("-buffers"), QStringLiteral("0")});
}

namespace detail {

// Inserts sent a few hundred at a time, in the order they were asked for (lines after their
// headers), as one block each, all in one transaction: a row at a time would take the
// generator many minutes for millions of lines. Values are written into the text: they are
// the generator's own numbers, dates and names.
class Gravador {
public:
    Gravador(db::Connection &c, db::Transaction &tr) : m_c(c), m_tr(tr) {}
    ~Gravador() = default;

    void exec(const QString &sql, const QVariantList &valores)
    {
        static const QRegularExpression parametro(QStringLiteral(":(\\w+)"));
        QString texto;
        qsizetype de = 0;
        int i = 0;
        for (auto it = parametro.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            texto += QStringView(sql).mid(de, m.capturedStart() - de);
            texto += literal(valores.value(i++));
            de = m.capturedEnd();
        }
        texto += QStringView(sql).mid(de);
        m_bloco += texto + QStringLiteral(";\n");
        if (++m_pendentes >= kBloco)
            flush();
    }

    void flush()
    {
        if (m_pendentes == 0)
            return;
        db::Statement::exec(m_c, QStringLiteral("EXECUTE BLOCK AS BEGIN\n") + m_bloco + QStringLiteral("END"), {}, &m_tr);
        m_bloco.clear();
        m_pendentes = 0;
    }

private:
    // Statements per block: a block of many inserts pays the round trip and the compilation
    // once; far larger blocks take longer to compile than they save.
    static constexpr int kBloco = 250;

    static QString literal(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return QStringLiteral("NULL");
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return QString::number(v.toLongLong());
        case QMetaType::Double:
            return QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QDateTime:
            if (!v.toDateTime().isValid())
                return QStringLiteral("NULL");
            return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + QLatin1Char('\'');
        case QMetaType::QDate:
            if (!v.toDate().isValid())
                return QStringLiteral("NULL");
            return QLatin1Char('\'') + v.toDate().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
        default:
            return db::quoted(v.toString());
        }
    }

    db::Connection &m_c;
    db::Transaction &m_tr;
    QString m_bloco;
    int m_pendentes = 0;
};

} // namespace detail

// Fills an empty database with the shop and refreshes the index statistics, as a database in
// use for years would have them.
inline Shop fill(db::Connection &c, const Config &cfg = {})
{
    Shop shop{cfg, cfg.inicio.addYears(cfg.anos).addDays(-1)};
    QRandomGenerator rnd(cfg.semente);
    db::Transaction tr(c);
    tr.start();
    detail::Gravador g(c, tr);

    for (int l = 1; l <= cfg.estoques; ++l)
        g.exec(QStringLiteral("INSERT INTO DWQ_ESTOQUES (ID_ESTOQUE, TX_DESCRICAO) VALUES (:ID, :TX)"),
               {l, QStringLiteral("ESTOQUE %1").arg(l)});
    // A tenth of the products kept by lot; some bought in boxes of 12, some by the kilo of 3 units.
    QList<bool> porLote(cfg.produtos + 1);
    for (int p = 1; p <= cfg.produtos; ++p) {
        const int tipo = int(rnd.bounded(10));
        porLote[p] = tipo == 0;
        const QString un = tipo < 3 ? QStringLiteral("CX") : tipo < 4 ? QStringLiteral("KG") : QStringLiteral("UN");
        const double fator = tipo < 3 ? 12 : tipo < 4 ? 3 : 0;
        g.exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS (ID_PRODUTO, TX_DESCRICAO, TX_UNIDADE_COMPRA, NR_FATOR_COMPRA, "
                              "TP_FATOR_COMPRA) VALUES (:ID, :TX, :UN, :F, :T)"),
               {p, QStringLiteral("PRODUTO %1").arg(p), un, fator, tipo < 3 ? QStringLiteral("X") : QStringLiteral("/")});
    }

    const int dias = int(cfg.inicio.daysTo(shop.fim)) + 1;
    int id = 0, item = 0;
    // Popular products move more: the square of a uniform number leans to the low ids.
    auto produto = [&] {
        const double u = rnd.generateDouble();
        return 1 + int(u * u * cfg.produtos) % cfg.produtos;
    };
    auto estoque = [&] { return 1 + int(rnd.bounded(cfg.estoques)); };
    auto quando = [&](int dia) {
        QDateTime d(cfg.inicio.addDays(dia), QTime(0, 0), Qt::UTC);
        if (rnd.bounded(3) == 0)
            d = d.addSecs(8 * 3600 + rnd.bounded(10 * 3600));
        return d;
    };
    auto quantidade = [&] { return double(rnd.bounded(1, 20)) + (rnd.bounded(4) == 0 ? 0.25 * rnd.bounded(1, 4) : 0.0); };
    auto situacao = [&] { return rnd.bounded(30) == 0 ? QStringLiteral("X") : QStringLiteral("A"); };
    auto lote = [&](int p) { return porLote[p] ? QVariant(QStringLiteral("%1").arg(1 + rnd.bounded(5), 6, 10, QLatin1Char('0'))) : QVariant(); };

    // Processed counts at the start of every quarter, each listing half the products.
    for (QDate d = cfg.inicio; d <= shop.fim; d = d.addMonths(3)) {
        for (int l = 1; l <= cfg.estoques; ++l) {
            const int inv = ++id;
            g.exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO (ID_INVENTARIO, ID_ESTOQUE, DT_INVENTARIO, TP_SITUACAO) "
                                  "VALUES (:ID, :L, :D, 'P')"),
                   {inv, l, QDateTime(d, QTime(0, 0), Qt::UTC)});
            for (int p = 1; p <= cfg.produtos; ++p) {
                if (rnd.bounded(2))
                    continue;
                g.exec(QStringLiteral("INSERT INTO DWQ_INVENTARIO_PRODUTOS (ID_ITEM, ID_INVENTARIO, ID_PRODUTO, NR_CONTAGEM, CD_LOTE) "
                                      "VALUES (:I, :H, :P, :Q, :LOTE)"),
                       {++item, inv, p, double(rnd.bounded(200)), lote(p)});
                ++shop.contagens;
            }
            ++shop.documentos;
        }
    }

    struct Cabecalho {
        const char *tabela, *id, *data, *linhas, *fk;
    };
    const Cabecalho simples[] = {
        {"DWQ_VENDAS", "ID_VENDA", "DT_VENDA", "DWQ_VENDAS_PRODUTOS", "ID_VENDA"},
        {"DWQ_COMPRAS", "ID_COMPRA", "DT_LANCAMENTO", "DWQ_COMPRAS_PRODUTOS", "ID_COMPRA"},
        {"DWQ_ENTRADAS", "ID_ENTRADA", "DT_ENTRADA", "DWQ_ENTRADAS_PRODUTOS", "ID_ENTRADA"},
        {"DWQ_SAIDAS", "ID_SAIDA", "DT_SAIDA", "DWQ_SAIDAS_PRODUTOS", "ID_SAIDA"},
        {"DWQ_DEVOLUCOES", "ID_DEVOLUCAO", "DT_DEVOLUCAO", "DWQ_DEVOLUCOES_PRODUTOS", "ID_DEVOLUCAO"},
    };
    while (shop.linhas < cfg.linhas) {
        const int dia = int(rnd.bounded(dias));
        const int doc = ++id;
        const int tipo = int(rnd.bounded(100));
        const int n = int(rnd.bounded(1, 10));
        if (tipo < 80) {
            // Sales (half the documents), purchases, entries, exits and returns.
            const Cabecalho &c = simples[tipo < 50 ? 0 : tipo < 62 ? 1 : tipo < 70 ? 2 : tipo < 77 ? 3 : 4];
            g.exec(QStringLiteral("INSERT INTO %1 (%2, ID_ESTOQUE, %3, TP_SITUACAO) VALUES (:ID, :L, :D, :S)")
                       .arg(QLatin1String(c.tabela), QLatin1String(c.id), QLatin1String(c.data)),
                   {doc, estoque(), quando(dia), situacao()});
            const bool compra = c.tabela == simples[1].tabela;
            for (int i = 0; i < n; ++i) {
                const int p = produto();
                const int linha = ++item;
                if (compra)
                    g.exec(QStringLiteral("INSERT INTO DWQ_COMPRAS_PRODUTOS (ID_ITEM, ID_COMPRA, ID_PRODUTO, NR_QUANTIDADE, CD_LOTE, "
                                          "TX_UNIDADE) VALUES (:I, :H, :P, :Q, :LOTE, :UN)"),
                           {linha, doc, p, quantidade(), lote(p), rnd.bounded(2) ? QStringLiteral("CX") : QStringLiteral("UN")});
                else
                    g.exec(QStringLiteral("INSERT INTO %1 (ID_ITEM, %2, ID_PRODUTO, NR_QUANTIDADE, CD_LOTE) VALUES (:I, :H, :P, :Q, :LOTE)")
                               .arg(QLatin1String(c.linhas), QLatin1String(c.fk)),
                           {linha, doc, p, quantidade(), lote(p)});
                ++shop.linhas;
                // A kit sold: its components leave too.
                if (c.tabela == simples[0].tabela && rnd.bounded(20) == 0)
                    for (int k = 0; k < 2; ++k) {
                        const int comp = produto();
                        g.exec(QStringLiteral("INSERT INTO DWQ_VENDAS_COMPONENTES (ID_ITEM_COMPONENTE, ID_ITEM, ID_COMPONENTE, "
                                              "NR_QUANTIDADE, CD_LOTE) VALUES (:C, :I, :P, :Q, :LOTE)"),
                               {++item, linha, comp, double(rnd.bounded(1, 4)), lote(comp)});
                        ++shop.linhas;
                    }
            }
        } else if (tipo < 95) {
            // Transfers, received a few days later, some not yet.
            const QDateTime saida = quando(dia);
            const QDateTime entrada = rnd.bounded(15) == 0 ? QDateTime() : saida.addDays(rnd.bounded(4));
            const int origem = estoque();
            g.exec(QStringLiteral("INSERT INTO DWQ_TRANSFERENCIAS (ID_TRANSFERENCIA, ID_ESTOQUE_ENTRADA, ID_ESTOQUE_SAIDA, "
                                  "DT_TRANSFERENCIA, DT_ENTRADA, TP_SITUACAO) VALUES (:ID, :L, :O, :D, :E, :S)"),
                   {doc, 1 + (origem % cfg.estoques), origem, saida, entrada, situacao()});
            for (int i = 0; i < n; ++i) {
                const int p = produto();
                g.exec(QStringLiteral("INSERT INTO DWQ_TRANSFERENCIAS_PRODUTOS (ID_ITEM, ID_TRANSFERENCIA, ID_PRODUTO, NR_QUANTIDADE, "
                                      "CD_LOTE) VALUES (:I, :H, :P, :Q, :LOTE)"),
                       {++item, doc, p, quantidade(), lote(p)});
                ++shop.linhas;
            }
        } else {
            // A production order: materials, a partial production, finished or not.
            const int p = produto();
            const QString s = QStringList{"A", "E", "E", "P", "X"}.at(int(rnd.bounded(5)));
            const QDateTime encerramento = s == QLatin1String("A") ? QDateTime() : quando(dia);
            g.exec(QStringLiteral("INSERT INTO GRL_ORDENS (ID_ORDEM, ID_PRODUTO, ID_ESTOQUE_ENTRADA, DT_ENCERRAMENTO, TP_SITUACAO, "
                                  "CD_LOTE, NR_FABRICADA) VALUES (:ID, :P, :L, :D, :S, :LOTE, :Q)"),
                   {doc, p, estoque(), encerramento, s, lote(p), quantidade()});
            for (int i = 0; i < n; ++i) {
                g.exec(QStringLiteral("INSERT INTO GRL_ORDENS_COMPOSICAO (ID_ITEM, ID_ORDEM, ID_COMPONENTE, NR_TOTAL) "
                                      "VALUES (:I, :O, :C, :Q)"),
                       {++item, doc, produto(), quantidade()});
                ++shop.linhas;
            }
            g.exec(QStringLiteral("INSERT INTO GRL_ORDENS_PARCIAIS (ID_ITEM, ID_ORDEM, DT_FABRICACAO, NR_QUANTIDADE) "
                                  "VALUES (:I, :O, :D, :Q)"),
                   {++item, doc, quando(std::max(0, dia - 2)), double(rnd.bounded(1, 5))});
            ++shop.linhas;
        }
        ++shop.documentos;
    }
    g.flush();
    tr.commit();

    // Fresh statistics, or the optimiser would take the indexes for empty.
    QStringList indices;
    db::Statement lista(c);
    lista.prepare(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0"));
    lista.execute();
    while (lista.fetch())
        indices << lista.value(0).toString();
    for (const QString &ix : indices)
        db::Statement::exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(ix));
    return shop;
}

// The shop of a database filled before with the same configuration: its figures read back.
inline Shop reopen(db::Connection &c, const Config &cfg = {})
{
    Shop shop{cfg, cfg.inicio.addYears(cfg.anos).addDays(-1)};
    auto contar = [&](const char *tabelas) {
        qint64 n = 0;
        for (const QString &t : QString::fromLatin1(tabelas).split(u' '))
            n += db::Statement::scalar(c, QStringLiteral("SELECT COUNT(*) FROM ") + t).toLongLong();
        return n;
    };
    shop.linhas = contar("DWQ_VENDAS_PRODUTOS DWQ_VENDAS_COMPONENTES DWQ_COMPRAS_PRODUTOS DWQ_ENTRADAS_PRODUTOS "
                         "DWQ_SAIDAS_PRODUTOS DWQ_DEVOLUCOES_PRODUTOS DWQ_TRANSFERENCIAS_PRODUTOS GRL_ORDENS_COMPOSICAO "
                         "GRL_ORDENS_PARCIAIS");
    shop.contagens = contar("DWQ_INVENTARIO_PRODUTOS");
    shop.documentos = contar("DWQ_INVENTARIO DWQ_VENDAS DWQ_COMPRAS DWQ_ENTRADAS DWQ_SAIDAS DWQ_DEVOLUCOES "
                             "DWQ_TRANSFERENCIAS GRL_ORDENS");
    return shop;
}

// The shop at path: made and filled when the file does not exist yet, read back when a
// run before left it there (SALDOS_FDB and the like keep one between runs). The connection
// is left open on it, with the page cache the program's databases get.
inline std::optional<Shop> openShop(db::Connection &c, const QString &path, const Config &cfg = {})
{
    if (QFileInfo::exists(path)) {
        c.setDatabaseName(path);
        c.connect();
        return reopen(c, cfg);
    }
    if (!createDatabase(path) || !prepareForFilling(path))
        return std::nullopt;
    c.setDatabaseName(path);
    c.connect();
    const Shop shop = fill(c, cfg);
    c.disconnect();
    if (!prepareForMeasuring(path))
        return std::nullopt;
    c.connect();
    return shop;
}

} // namespace benchshop
