/*
 * Describes the product label sheets: the columns of the in-memory table the labels print from, a
 * built-in three-across layout, how many labels fit on one sheet, and the composed price and code
 * strings. etiquetasPorFolha reads any layout, the built-in one or another, from its page size and
 * band heights.
 */
#include "inventory/RelatorioEtiquetas.h"

#include "data/uFuncoes.h"
#include "dataset/MemTable.h"
#include "report/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace inventory::etiquetas {

using ds::FieldType;

void definirCampos(ds::MemTable &t)
{
    // texto adds a string column of the given size. valor adds a money column shown as "#,##0.00".
    const auto texto = [&t](const char *nome, int tamanho) { t.addField(QLatin1String(nome), FieldType::String, tamanho); };
    const auto valor = [&t](const QString &nome) { t.addField(nome, FieldType::Money).setDisplayFormat(QStringLiteral("#,##0.00")); };
    texto("CD_PRODUTO", 20);
    texto("CD_EAN", 20);
    texto("TX_DESCRICAO", 100);
    texto("TX_DESCRICAO_REDUZIDA", 30);
    texto("CD_MINISTERIO_SAUDE", 20);
    texto("TX_CONTEUDO", 20);
    texto("CD_LOTE", 20);
    texto("CD_SERIE", 20);
    t.addField(QStringLiteral("DT_FABRICACAO"), FieldType::DateTime).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    texto("TX_VALIDADE", 20);
    texto("CD_BARRAS", 60);
    texto("CD_FABRICANTE", 20);
    texto("TX_FABRICANTE", 60);
    texto("CD_PRODUTO_FABRICANTE", 20);
    texto("TX_LOCALIZACAO", 40);
    valor(QStringLiteral("VL_VENDA"));
    // Adds VL_VENDA_A through VL_VENDA_F, one per letter and in that order, after VL_VENDA.
    for (QChar tabela : QStringLiteral("ABCDEF"))
        valor(QStringLiteral("VL_VENDA_") + tabela);
    texto("TX_VENDA", 10);
    // TX_VENDA_A through TX_VENDA_F are 10-character strings, like TX_VENDA.
    for (QChar tabela : QStringLiteral("ABCDEF"))
        t.addField(QStringLiteral("TX_VENDA_") + tabela, FieldType::String, 10);
    texto("TX_CODIGO_01", 20);
    texto("TX_CODIGO_02", 20);
    texto("TX_CODIGO_03", 20);
    texto("TX_CODIGO_04", 20);
    texto("TX_CODIGO_05", 40);
    texto("TX_CODIGO_06", 40);
}

report::Layout layout()
{
    using namespace report;
    Layout l;
    l.documentName = NomeModelo;
    // A custom 105 x 60 page with no margins, and three label columns starting at 0, 35 and 70.
    l.page.paper = Paper::Custom;
    l.page.width = 105;
    l.page.height = 60;
    l.page.left = l.page.top = l.page.right = l.page.bottom = 0;
    l.page.columns = 3;
    l.page.columnPositions = {0, 35, 70};
    l.report.pipeline = QStringLiteral("Etiquetas");
    // With a 60-high page, no margins and no other bands, etiquetasPorFolha gives floor(60.001 /
    // 59.002) = 1 row, times 3 columns = 3 labels.
    Band &etiqueta = l.report.addBand(BandKind::Detail, 59.002);
    const FontSpec arial7{QStringLiteral("Arial"), 7};

    // The label itself is 34.925 wide; the bars keep clear of its edges so that each
    // symbol has the quiet zone a reader needs beside its neighbours.
    Element preco = Element::data(QStringLiteral("VL_VENDA"), {2, 3, 31, 4}, QStringLiteral("#,##0.00"));
    preco.font = arial7;
    preco.name = QStringLiteral("Preco");
    etiqueta.add(preco);
    // A Code 39 symbol of CD_PRODUTO, drawn without a check digit.
    Element barras = Element::barcodeOf(BarcodeKind::Code39, QStringLiteral("CD_PRODUTO"), {3, 9, 29, 20});
    barras.checkDigit = false;
    barras.font = FontSpec{QStringLiteral("Courier New"), 10, true};
    barras.name = QStringLiteral("Barras");
    etiqueta.add(barras);
    Element descricao = Element::memo(QStringLiteral("TX_DESCRICAO"), {2, 31, 31, 12});
    descricao.font = arial7;
    descricao.name = QStringLiteral("Descricao");
    etiqueta.add(descricao);
    return l;
}

// A band that is absent or invisible counts as zero height.
int etiquetasPorFolha(const report::Layout &layout)
{
    using report::BandKind;
    const report::Section &s = layout.report;
    const auto altura = [&s](BandKind kind) {
        const report::Band *b = s.band(kind);
        return b && b->visible ? b->height : 0.0;
    };
    const double livre = layout.page.size().height() - layout.page.top - layout.page.bottom - altura(BandKind::Title)
                         - altura(BandKind::PageHeader) - altura(BandKind::ColumnHeader) - altura(BandKind::PageFooter);
    const double etiqueta = altura(BandKind::Detail);
    // A thousandth of a millimetre spares a row that fits exactly from the rounding of its sum.
    const int linhas = etiqueta > 0 ? int(std::floor((livre + 0.001) / etiqueta)) : 1;
    // At least one row and one column, so the result is never below 1.
    return std::max(1, linhas) * std::max(1, layout.page.columns);
}

QString centavos(core::Money preco)
{
    // Integer division truncates toward zero, so a negative price also loses its fraction of a
    // cent toward zero.
    return QString::number(preco.scaled() / 100);
}

QString precoSemSeparador(core::Money preco)
{
    // The sign is handled apart from the digits, because the remainder of a negative c would be
    // negative. For example, -0.05 gives c = -5, a = 5, and the result is "-" + "0" + "05" =
    // "-005".
    const std::int64_t c = preco.rounded2().scaled() / 100;
    const std::int64_t a = std::llabs(c);
    return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100)
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString codigo03(int idProduto)
{
    // For example, ID 42 gives "98" + "00042" = "9800042".
    return QStringLiteral("98") + PreencherZeros(QString::number(idProduto), 5);
}

QString codigo04(int idProduto, const QString &lote)
{
    // For example, ID 42 with lot "7" gives "99" + "00042" + "00007".
    return QStringLiteral("99") + PreencherZeros(QString::number(idProduto), 5) + PreencherZeros(lote, 5);
}

QString codigo05(const QString &codigo, core::Money precoA)
{
    return codigo + QLatin1Char('-') + precoSemSeparador(precoA);
}

QString codigo06(const QString &codigo, const QString &lote)
{
    // Only the code's digits are kept; the lot then follows, zero-padded to 6.
    return SomenteNumeros(codigo) + PreencherZeros(lote, 6);
}

} // namespace inventory::etiquetas
