#pragma once
// A real catalogue for the benchmarks of the screens: over a shop of the generator, each
// product gets a description of a few words, a code, an EAN-13, a maker's and a supplier's code,
// and a row in every location.
#include "ShopGenerator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace benchshop {

inline const QStringList kPalavras{QStringLiteral("Ação"), QStringLiteral("Parafuso"), QStringLiteral("Sextavado"),
                            QStringLiteral("Inox"), QStringLiteral("Tinta"), QStringLiteral("Acrílica"),
                            QStringLiteral("Fosca"), QStringLiteral("Branca"), QStringLiteral("Martelo"),
                            QStringLiteral("Pé-de-cabra"), QStringLiteral("Cabo"), QStringLiteral("Elétrico"),
                            QStringLiteral("Flexível"), QStringLiteral("Mangueira"), QStringLiteral("Jardim"),
                            QStringLiteral("Válvula"), QStringLiteral("Esfera"), QStringLiteral("Latão"),
                            QStringLiteral("Pincel"), QStringLiteral("Cerdas"), QStringLiteral("Óleo"),
                            QStringLiteral("Lixa"), QStringLiteral("Grão"), QStringLiteral("Água")};

inline QString ean(int p)
{
    QString base = QStringLiteral("789%1").arg(p, 9, 10, QLatin1Char('0'));
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += (base[i].unicode() - '0') * (i % 2 ? 3 : 1);
    return base + QString::number((10 - soma % 10) % 10);
}

// The code of product p: six digits.
inline QString codigo(int p) { return QStringLiteral("%1").arg(p, 6, 10, QLatin1Char('0')); }

inline void preencherCatalogo(db::Connection &c, const Config &cfg)
{
    // The catalogue's own data: descriptions of a few words, codes, a supplier per product,
    // two location rows.
    db::Transaction tr(c);
    tr.start();
    benchshop::detail::Gravador g(c, tr);
    QRandomGenerator rnd(11);
    g.exec(QStringLiteral("INSERT INTO BRM_FORNECEDORES (ID_FORNECEDOR, TX_NOME) VALUES (:ID, :NOME)"),
           {1, QStringLiteral("FORNECEDOR")});
    for (int p = 1; p <= cfg.produtos; ++p) {
        QStringList palavras;
        for (int i = 0; i < 4; ++i)
            palavras << kPalavras.at(int(rnd.bounded(kPalavras.size())));
        g.exec(QStringLiteral("UPDATE DWQ_PRODUTOS SET TX_DESCRICAO = :TX, CD_PRODUTO = :CD, CD_EAN = :EAN, "
                              "CD_PRODUTO_FABRICANTE = :FAB, TP_SITUACAO = :S, TX_UNIDADE_ESTOQUE = :UN "
                              "WHERE ID_PRODUTO = :ID"),
               {palavras.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(p), codigo(p),
                ean(p), QStringLiteral("F-%1").arg(p * 7), QStringLiteral("A"), QStringLiteral("UN"), p});
        g.exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_FORNECEDORES (ID_PRODUTO, ID_FORNECEDOR, CD_PRODUTO_FORNECEDOR) "
                              "VALUES (:P, 1, :CD)"),
               {p, QStringLiteral("FX %1").arg(p)});
        for (int l = 1; l <= cfg.estoques; ++l)
            g.exec(QStringLiteral("INSERT INTO DWQ_PRODUTOS_ESTOQUES (ID_ITEM, ID_PRODUTO, ID_ESTOQUE) VALUES (:I, :P, :L)"),
                   {(p - 1) * cfg.estoques + l, p, l});
        if (p % 40 == 0)
            g.flush();  // an update takes more of a block's contexts than an insert
    }
    g.flush();
    tr.commit();
    for (const char *ix : {"IX_DWQ_PRODUTOS_CODIGO", "IX_DWQ_PRODUTOS_EAN", "IX_DWQ_PRODUTOS_FABRICANTE_COD",
                           "IX_DWQ_PRODUTOS_DESCRICAO"})
        db::Statement::exec(c, QStringLiteral("SET STATISTICS INDEX %1").arg(QLatin1String(ix)));
}

// The schema a database is made from, in a few letters: a catalogue kept from an earlier one
// is not used, but made again.
inline QString marcaDoEsquema()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QDir esquema(QString::fromUtf8(version::SourceDir) + QStringLiteral("/schema"));
    for (const QString &nome : esquema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile arquivo(esquema.filePath(nome));
        if (arquivo.open(QIODevice::ReadOnly))
            hash.addData(arquivo.readAll());
    }
    return QString::fromLatin1(hash.result().toHex().left(8));
}

// A catalogue database at path, ready for a run. Filling one takes minutes: with the
// environment variable CATALOGO_DIR naming a folder, the catalogue of this configuration and
// schema is filled there once (catalogo-<products>-<lines>-<schema>.fdb) and each run works on
// a copy of it.
inline bool prepararCatalogo(const QString &path, const Config &cfg)
{
    const QString pasta = qEnvironmentVariable("CATALOGO_DIR");
    const QString guardado =
        pasta.isEmpty() ? path
                        : QDir(pasta).filePath(QStringLiteral("catalogo-%1-%2-%3.fdb").arg(cfg.produtos).arg(cfg.linhas).arg(marcaDoEsquema()));
    if (!QFileInfo::exists(guardado)) {
        if (!createDatabase(guardado) || !prepareForFilling(guardado))
            return false;
        {
            db::prepareEmbeddedEngine();
            db::Connection c;
            c.setDatabaseName(guardado);
            c.connect();
            fill(c, cfg);
            preencherCatalogo(c, cfg);
        }
        if (!prepareForMeasuring(guardado))
            return false;
    }
    if (guardado == path)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return QFile::copy(guardado, path);
}

} // namespace benchshop
