/*
 * Lays out the counter printer's 48-column receipts for entries, exits and transfers as lists of
 * text lines, then turns those lines into printer bytes or plain text. Each of entrada, saida and
 * transferencia builds a banner between dashes, a header line ending in the zero-padded document
 * number, the item table shared through itens, and the closing lines and blank feed lines. Values
 * taken from the document pass through limpo before they are laid out. Both bytes and texto strip
 * accents from every line, including the accented literals of the headings.
 */
#include "inventory/Recibo.h"

#include "core/Cp1252.h"
#include "core/Format.h"
#include "data/uFuncoes.h"

namespace inventory::recibo {

namespace {

// The full 48-column width, used as the separator line.
const QString Tracos(48, QLatin1Char('-'));
const QString Branco48(48, QLatin1Char(' '));
const QString Cabecalho = QStringLiteral("QTD CÓDIGO DESCRIÇÃO            V.UNIT.  V.TOTAL");
// The two-byte paper-cut command that bytes appends when cortar is set.
const QByteArray Corte("\x1B\x77", 2);

// A value as the printer gets it: without control characters, which the printer would take
// as commands (ESC p opens the cash drawer) or line breaks, and which would push the columns.
QString limpo(const QString &valor)
{
    QString out;
    out.reserve(valor.size());
    // Only characters in the Other_Control category are dropped, tabs among them, so a tab in a
    // code or description cannot shift the columns; accented letters stay.
    for (const QChar c : valor)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}

// The time of printing, shown in the header of exits and transfers and in the "Impresso em" line
// of entries.
QString dataHora(const QDateTime &quando)
{
    return core::formatDateTime(QStringLiteral("dd/mm/yyyy hh:mm"), quando);
}

// The item count on the left and the money total right-aligned in 14 columns at the end of the
// line.
QString totais(const Documento &d)
{
    return QStringLiteral("Ítens: ") + core::formatFloat(QStringLiteral("#,##0"), d.itens)
           + QStringLiteral("                  Total: ")
           + PreencherEsquerda(core::formatMoney(d.total, QStringLiteral("#,##0.00")), 14);
}

// The item table is the same in all three receipts: dashes, the column headings, dashes, one
// linhaItem per line in the document's order, then dashes again.
void itens(QStringList &l, const Documento &d)
{
    l << Tracos << Cabecalho << Tracos;
    for (const Item &item : d.linhas)
        l << linhaItem(item);
    l << Tracos;
}

} // namespace

// The column widths 3, 6, 20, 6 and 9 plus four separating spaces add up to 3+6+20+6+9+4 = 48, the
// paper's width.
QString linhaItem(const Item &item)
{
    return PreencherEsquerda(core::formatFloat({}, item.quantidade), 3) + ' ' + PreencherEsquerda(limpo(item.codigo), 6) + ' '
           + PreencherDireita(limpo(item.descricao), 20) + ' '
           + PreencherEsquerda(core::formatMoney(item.unitario, QStringLiteral("##0.00")), 6) + ' '
           + PreencherEsquerda(core::formatMoney(item.total, QStringLiteral("##,##0.00")), 9);
}

// Only the entry header prints the document's own date: the 10 characters of dd/mm/yyyy, 33 spaces
// and the 5-digit number make 10+33+5 = 48. Ten blank lines follow the last separator.
QStringList entrada(const Documento &d, const QDateTime &agora)
{
    QStringList l;
    l << Tracos << QString() << QString() << QStringLiteral("     E N T R A D A   D E   P R O D U T O S      ")
      << QString() << QString() << Tracos;
    l << core::formatDateTime(QStringLiteral("dd/mm/yyyy"), d.data) + QString(33, ' ') + PreencherZeros(limpo(d.numero), 5);
    l << QStringLiteral("ESTOQUE: ") + limpo(d.estoque);
    itens(l, d);
    l << totais(d) << Tracos << QStringLiteral("Impresso em ") + dataHora(agora) << Tracos;
    for (int i = 0; i < 10; ++i)
        l << QString();
    return l;
}

// The header prints the time of printing: 16 characters of "dd/mm/yyyy hh:mm", 27 spaces and 5
// digits make 48. Only the item count is printed, with no money total, and the number of trailing
// blank lines comes from the caller.
QStringList saida(const Documento &d, const QDateTime &agora, int linhasCorte)
{
    QStringList l;
    l << Tracos << QString() << QString() << QStringLiteral("        S A Í D A   D E   P R O D U T O S       ")
      << QString() << QString() << Tracos;
    l << dataHora(agora) + QString(27, ' ') + PreencherZeros(limpo(d.numero), 5);
    l << QStringLiteral("ESTOQUE: ") + limpo(d.estoque);
    itens(l, d);
    l << QStringLiteral("Ítens: ") + core::formatFloat(QStringLiteral("#,##0"), d.itens) << Tracos;
    for (int i = 0; i < linhasCorte; ++i)
        l << QString();
    return l;
}

// The banner block uses full-width blank rows and names the origin stock, the destination stock
// and the status. There is no ESTOQUE line. The header line again adds up to 16+27+5 = 48.
QStringList transferencia(const Documento &d, const QDateTime &agora)
{
    QStringList l;
    l << Tracos << Branco48 << QStringLiteral("            T R A N S F E R Ê N C I A           ") << Branco48
      << Branco48 << QStringLiteral(" SAÍDA: ") + limpo(d.estoqueSaida) << Branco48
      << QStringLiteral(" ENTRADA: ") + limpo(d.estoqueEntrada) << Branco48 << QStringLiteral(" SITUAÇÃO: ") + limpo(d.situacao)
      << Branco48 << Tracos;
    l << dataHora(agora) + QString(27, ' ') + PreencherZeros(limpo(d.numero), 5);
    itens(l, d);
    l << totais(d) << Tracos;
    for (int i = 0; i < 10; ++i)
        l << QString();
    return l;
}

// The condensed-print byte is written once, before the first line. The cut command, when
// requested, is followed by its own CR LF.
QByteArray bytes(const QStringList &linhas, bool cortar)
{
    QByteArray out("\x0F", 1);
    for (const QString &linha : linhas)
        out += cp1252::encode(RemoverAcentos(linha)) + "\r\n";
    if (cortar)
        out += Corte + "\r\n";
    return out;
}

// Lines end with a bare LF, with neither the condensed byte nor the cut command.
QString texto(const QStringList &linhas)
{
    QString out;
    for (const QString &linha : linhas)
        out += RemoverAcentos(linha) + '\n';
    return out;
}

} // namespace inventory::recibo
