/*
 * Builds the field list of the inventory position's in-memory table and the six built-in page
 * layouts that print it. layout() fills an A4 Layout whose single section reads the pipeline named
 * "pplEstoque", then assembles it from small helpers: cabecalho for the page header (optionally
 * with column titles), detalhe for the data row, totais for lines of calculated values and rodape
 * for the page footer. Each column is described once as a Coluna and reused for its title, its
 * data field and its totals, so all three stay aligned. campos() builds its list once and hands
 * out the same list on every later call.
 */
#include "reports/urelEstoqueLayouts.h"

using namespace report;

namespace estoque {

namespace {

// Display masks for quantities and for money; the part after ';' is the mask used for negative
// values.
const QString Quantidade = QStringLiteral("#,0;-#,0");
const QString Valor = QStringLiteral("#,0.00;-#,0.00");
// Width of every full-width rule and title: the A4 width of 210 less the two side margins of 6
// that layout() sets.
constexpr double Largura = 198;

// One column of a layout: its title, the field shown, where, and its format.
struct Coluna {
    QString titulo;
    QString campo;
    double x, largura;
    QString formato;
    // A column is right-aligned exactly when it has a display mask, so numeric columns align right
    // and text columns keep the default.
    bool direita() const { return !formato.isEmpty(); }
};

// Returns a restyled copy of the element; its alignment is replaced only when direita is set.
Element ajustar(Element e, double pontos, bool negrito, bool direita)
{
    e.font.size = pontos;
    e.font.bold = negrito;
    if (direita)
        e.alignment = Qt::AlignRight | Qt::AlignTop;
    return e;
}

// Writes each column's title in bold 8 point at height y, then draws a full-width rule 5.5 below
// so it sits just under the titles.
void titulos(Band &banda, const QList<Coluna> &colunas, double y)
{
    for (const Coluna &c : colunas)
        banda.add(ajustar(Element::label(c.titulo, {c.x, y, c.largura, 5}), 8, true, c.direita()));
    banda.add(Element::line({0, y + 5.5, Largura, 0}));
}

void cabecalho(Section &s, const QString &titulo, const QList<Coluna> &colunas)
{
    // The band is 20 high without columns and 27 with them, because the titles start at 20 and
    // their rule lies at 25.5.
    Band &b = s.addBand(BandKind::PageHeader, colunas.isEmpty() ? 20 : 27);
    b.add(ajustar(Element::data(QStringLiteral("TX_NOME"), {0, 0, 120, 6}, {}, QStringLiteral("Empresa")), 11, true, false));
    b.add(ajustar(Element::label(QStringLiteral("Sistema"), {120, 0, 38, 5}), 9, false, true));
    b.add(ajustar(Element::data(QStringLiteral("TX_SISTEMA"), {159, 0, 39, 5}, {}, QStringLiteral("Sistema")), 9, false, false));
    b.add(ajustar(Element::label(titulo, {0, 7, Largura, 5}), 10, true, false));
    // The second title line is the TX_TITULO field of the pipeline named Configuracao, printed
    // under the format's fixed title.
    b.add(ajustar(Element::data(QStringLiteral("TX_TITULO"), {0, 13, Largura, 5}, {}, QStringLiteral("Configuracao")), 9, false, false));
    b.add(Element::line({0, 19, Largura, 0}));
    // Grouped formats pass an empty list here and repeat the titles in their group headers
    // instead.
    if (!colunas.isEmpty())
        titulos(b, colunas, 20);
}

void rodape(Section &s)
{
    Band &b = s.addBand(BandKind::PageFooter, 6);
    b.add(ajustar(Element::systemValue(SystemKind::DateTime, {0, 1, 80, 4}), 8, false, false));
    // The page count box runs from 118 to 198, so its right-aligned text ends at the right margin.
    b.add(ajustar(Element::systemValue(SystemKind::PageNofM, {118, 1, 80, 4}), 8, false, true));
}

void detalhe(Section &s, const QList<Coluna> &colunas)
{
    Band &b = s.addBand(BandKind::Detail, 5);
    // Each column prints its own field with its mask, in the same x and width as its title.
    for (const Coluna &c : colunas)
        b.add(ajustar(Element::data(c.campo, {c.x, 0, c.largura, 5}, c.formato), 8, false, c.direita()));
}

// A line of totals: its caption, then the calculated values over the rows it covers.
void totais(Band &b, const QString &rotulo, const QList<std::pair<CalcKind, Coluna>> &valores, bool linha = true)
{
    // Every call in this file keeps the default, so each totals line begins with a rule at 0.5.
    if (linha)
        b.add(Element::line({0, 0.5, Largura, 0}));
    if (!rotulo.isEmpty())
        b.add(ajustar(Element::label(rotulo, {0, 1, 60, 5}), 8, true, false));
    // Totals are bold and right-aligned in their column's box, so each sum sits under the figures
    // it adds.
    for (const auto &[calc, c] : valores)
        b.add(ajustar(Element::calculated(calc, c.campo, {c.x, 1, c.largura, 5}, c.formato), 8, true, true));
}

} // namespace

// The table's columns are created from this list, so rows must supply their values in this order.
const QList<std::tuple<QString, ds::FieldType, int>> &campos()
{
    using ds::FieldType;
    // The lambda runs only on the first call; afterwards the same static list is returned.
    static const QList<std::tuple<QString, FieldType, int>> lista = [] {
        QList<std::tuple<QString, FieldType, int>> l{
            {QStringLiteral("ID_PRODUTO"), FieldType::Integer, 0},
            {QStringLiteral("ID_ESTOQUE"), FieldType::Integer, 0},
            {QStringLiteral("TP_SITUACAO"), FieldType::String, 20},
            {QStringLiteral("CD_PRODUTO"), FieldType::String, 20},
            {QStringLiteral("TX_DESCRICAO"), FieldType::String, 100},
            {QStringLiteral("ID_CLASSE"), FieldType::Integer, 0},
            {QStringLiteral("ID_GRUPO"), FieldType::Integer, 0},
            {QStringLiteral("TX_CLASSE"), FieldType::String, 60},
            {QStringLiteral("TX_GRUPO"), FieldType::String, 60},
            {QStringLiteral("TX_UNIDADE_ESTOQUE"), FieldType::String, 5},
            {QStringLiteral("NR_ESTOQUE_ATUAL"), FieldType::Float, 0},
            {QStringLiteral("NR_ESTOQUE_MINIMO"), FieldType::Float, 0},
            {QStringLiteral("NR_ESTOQUE_PEDIDO"), FieldType::Float, 0},
            {QStringLiteral("NR_ESTOQUE_RESERVADO"), FieldType::Float, 0},
            {QStringLiteral("NR_ESTOQUE_COMPRADO"), FieldType::Float, 0},
            {QStringLiteral("VL_CUSTO"), FieldType::Money, 0},
            {QStringLiteral("VL_CUSTO_TOTAL"), FieldType::Money, 0},
            {QStringLiteral("VL_VENDA"), FieldType::Money, 0},
            {QStringLiteral("VL_VENDA_TOTAL"), FieldType::Money, 0},
            {QStringLiteral("PR_MARGEM"), FieldType::Float, 0},
        };
        // Adds VL_VENDA_A to VL_VENDA_F, then VL_VENDA_TOTAL_A to VL_VENDA_TOTAL_F, twelve price
        // fields in all.
        for (QChar t : QStringLiteral("ABCDEF"))
            l.append({QStringLiteral("VL_VENDA_") + t, FieldType::Money, 0});
        for (QChar t : QStringLiteral("ABCDEF"))
            l.append({QStringLiteral("VL_VENDA_TOTAL_") + t, FieldType::Money, 0});
        l.append({QStringLiteral("CD_LOTE"), FieldType::String, 10});
        l.append({QStringLiteral("VL_PROMOCAO"), FieldType::Money, 0});
        l.append({QStringLiteral("VL_PROMOCAO_TOTAL"), FieldType::Money, 0});
        return l;
    }();
    return lista;
}

Layout layout(int formato, const QString &titulo)
{
    Layout l;
    l.documentName = titulo;
    l.page.paper = Paper::A4;
    l.page.left = l.page.right = l.page.top = l.page.bottom = 6;
    Section &s = l.report;
    // Elements find their data through this name, so the report must register a pipeline called
    // pplEstoque.
    s.pipeline = QStringLiteral("pplEstoque");

    const Coluna codigo{QStringLiteral("Código"), QStringLiteral("CD_PRODUTO"), 0, 24, {}};
    const Coluna unidade{QStringLiteral("Unidade"), QStringLiteral("TX_UNIDADE_ESTOQUE"), 110, 14, {}};

    // Values 0 to 3 have their own cases; any other value, negative ones included, goes to the
    // default case.
    switch (formato) {
    case 0: {  // Estoque Físico
        const QList<Coluna> colunas{
            codigo,
            {QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO"), 25, 84, {}},
            unidade,
            {QStringLiteral("Qtd. Atual"), QStringLiteral("NR_ESTOQUE_ATUAL"), 125, 17, Quantidade},
            {QStringLiteral("Reservado"), QStringLiteral("NR_ESTOQUE_RESERVADO"), 143, 17, Quantidade},
            {QStringLiteral("Qtd. Pedido"), QStringLiteral("NR_ESTOQUE_PEDIDO"), 161, 18, Quantidade},
            {QStringLiteral("Qtd. Mínimo"), QStringLiteral("NR_ESTOQUE_MINIMO"), 180, 18, Quantidade},
        };
        cabecalho(s, titulo, colunas);
        detalhe(s, colunas);
        break;
    }
    case 1: {  // Estoque Financeiro
        // The financial format's columns; the ones held in variables are reused in the summary
        // totals below.
        const Coluna estoque{QStringLiteral("Estoque"), QStringLiteral("NR_ESTOQUE_ATUAL"), 80, 16, Quantidade};
        const Coluna totalCusto{QStringLiteral("Total Custo"), QStringLiteral("VL_CUSTO_TOTAL"), 116, 22, Valor};
        const Coluna totalVenda{QStringLiteral("Total Venda"), QStringLiteral("VL_VENDA_TOTAL"), 158, 22, Valor};
        const Coluna margem{QStringLiteral("Margem(%)"), QStringLiteral("PR_MARGEM"), 181, 17, Valor};
        const QList<Coluna> colunas{
            codigo,
            {QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO"), 25, 54, {}},
            estoque,
            {QStringLiteral("Valor Custo"), QStringLiteral("VL_CUSTO"), 97, 18, Valor},
            totalCusto,
            {QStringLiteral("Valor Venda"), QStringLiteral("VL_VENDA"), 139, 18, Valor},
            totalVenda,
            margem,
        };
        cabecalho(s, titulo, colunas);
        detalhe(s, colunas);
        // Stock and both money totals are summed, but the margin is the average of the row
        // margins, not recomputed from the totals.
        totais(s.addBand(BandKind::Summary, 7), QStringLiteral("Valor Total"),
               {{CalcKind::Sum, estoque}, {CalcKind::Sum, totalCusto}, {CalcKind::Sum, totalVenda}, {CalcKind::Average, margem}});
        break;
    }
    case 2:
    case 3: {  // Estoque por Classe; por Classe e Grupo
        // Format 3 values stock at sale price and format 2 at cost; both show the same columns
        // otherwise.
        const bool grupos = formato == 3;
        const Coluna total{QStringLiteral("Valor Total"), grupos ? QStringLiteral("VL_VENDA_TOTAL") : QStringLiteral("VL_CUSTO_TOTAL"), 174, 24, Valor};
        const Coluna atual{QStringLiteral("Estoque Atual"), QStringLiteral("NR_ESTOQUE_ATUAL"), 125, 22, Quantidade};
        const QList<Coluna> colunas{
            codigo,
            {QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO"), 25, 84, {}},
            unidade,
            atual,
            grupos ? Coluna{QStringLiteral("Valor Venda"), QStringLiteral("VL_VENDA"), 148, 25, Valor}
                   : Coluna{QStringLiteral("Valor Custo"), QStringLiteral("VL_CUSTO"), 148, 25, Valor},
            total,
        };
        // The page header carries no column titles here; they are repeated under each class
        // (format 2) or each group (format 3).
        cabecalho(s, titulo, {});
        // Breaks on ID_CLASSE. The class header is 7 high when it holds only the class name
        // (format 3) and 13 when the titles follow it at 7 (format 2).
        const int classe = s.addGroup({QStringLiteral("ID_CLASSE"), false, false}, grupos ? 7 : 13, 8);
        Band &cabClasse = *s.band(BandKind::GroupHeader, classe);
        cabClasse.add(ajustar(Element::data(QStringLiteral("TX_CLASSE"), {0, 1, 120, 5}), 9, true, false));
        if (!grupos)
            titulos(cabClasse, colunas, 7);
        totais(*s.band(BandKind::GroupFooter, classe), QStringLiteral("Total da Classe"), {{CalcKind::Sum, total}});
        if (grupos) {
            // In format 3 a second break on ID_GRUPO gets the group name, indented 4, with the
            // column titles under it.
            const int grupo = s.addGroup({QStringLiteral("ID_GRUPO"), false, false}, 13, 7);
            Band &cabGrupo = *s.band(BandKind::GroupHeader, grupo);
            cabGrupo.add(ajustar(Element::data(QStringLiteral("TX_GRUPO"), {4, 1, 120, 5}), 9, true, false));
            titulos(cabGrupo, colunas, 7);
            // Each group's footer sums both the stock quantity and its value; the class footer
            // sums only the value.
            totais(*s.band(BandKind::GroupFooter, grupo), QStringLiteral("Total do Grupo"), {{CalcKind::Sum, atual}, {CalcKind::Sum, total}});
        }
        detalhe(s, colunas);
        totais(s.addBand(BandKind::Summary, 8), QStringLiteral("Valor Total do Estoque"), {{CalcKind::Sum, total}});
        break;
    }
    default: {  // Estoque Total por Classe; Total por Classe e Grupo
        // Formats 4 and 5 print no product lines, only one line of totals per class or per group.
        const bool grupos = formato == 5;
        const Coluna custo{QStringLiteral("Valor Custo"), QStringLiteral("VL_CUSTO_TOTAL"), 110, 28, Valor};
        const Coluna venda{QStringLiteral("Valor Venda"), QStringLiteral("VL_VENDA_TOTAL"), 140, 28, Valor};
        const Coluna margem{QStringLiteral("Margem(%)"), QStringLiteral("PR_MARGEM"), 170, 28, Valor};
        const QList<std::pair<CalcKind, Coluna>> tres{{CalcKind::Sum, custo}, {CalcKind::Sum, venda}, {CalcKind::Average, margem}};
        // The first header column has no field; only its title, Grupo or Classe, is drawn.
        cabecalho(s, titulo,
                  {{grupos ? QStringLiteral("Grupo") : QStringLiteral("Classe"), QString(), 0, 100, {}}, custo, venda, margem});
        // Format 4 gets a class header of height 0 and a footer of 6 holding one line per class;
        // format 5 gets a class header of 7 for the name and a footer of 8 for the class totals.
        const int classe = s.addGroup({QStringLiteral("ID_CLASSE"), false, false}, grupos ? 7 : 0, grupos ? 8 : 6);
        Band &cabClasse = *s.band(BandKind::GroupHeader, classe);
        Band &fimClasse = *s.band(BandKind::GroupFooter, classe);
        if (grupos) {
            cabClasse.add(ajustar(Element::data(QStringLiteral("TX_CLASSE"), {0, 1, 120, 5}), 9, true, false));
            totais(fimClasse, QStringLiteral("Total da Classe"), tres);
            const int grupo = s.addGroup({QStringLiteral("ID_GRUPO"), false, false}, 0, 6);
            // The group header is hidden, so each group shows as the single line its footer draws:
            // name and its three totals.
            s.band(BandKind::GroupHeader, grupo)->visible = false;
            Band &fimGrupo = *s.band(BandKind::GroupFooter, grupo);
            fimGrupo.add(ajustar(Element::data(QStringLiteral("TX_GRUPO"), {4, 1, 100, 5}), 8, false, false));
            for (const auto &[calc, c] : tres)
                fimGrupo.add(ajustar(Element::calculated(calc, c.campo, {c.x, 1, c.largura, 5}, c.formato), 8, false, true));
        } else {
            // With no groups the class header is hidden and the footer alone prints the class name
            // with its totals.
            cabClasse.visible = false;
            fimClasse.add(ajustar(Element::data(QStringLiteral("TX_CLASSE"), {0, 1, 100, 5}), 8, false, false));
            for (const auto &[calc, c] : tres)
                fimClasse.add(ajustar(Element::calculated(calc, c.campo, {c.x, 1, c.largura, 5}, c.formato), 8, false, true));
        }
        // The detail band is kept but hidden, so no product rows print.
        s.addBand(BandKind::Detail, 5).visible = false;
        totais(s.addBand(BandKind::Summary, 8), QStringLiteral("Valor Total do Estoque"), tres);
        break;
    }
    }
    // Every format ends with the same date and page footer.
    rodape(s);
    return l;
}

} // namespace estoque
