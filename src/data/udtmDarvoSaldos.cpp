/*
 * Answers stock questions about one product through the saldos functions: the balance in one
 * stock, the balance summed over every stock row, average consumption up to today, and the
 * reserved and ordered quantities.
 */
#include "data/udtmDarvo.h"

#include "data/SaldosEstoque.h"
#include "data/udtmSistema.h"
#include "os/Clock.h"

// The balances run through the system module's shared ad-hoc query, as every ad-hoc SQL of
// the program does; see SaldosEstoque.h for how they are computed.

double TdtmDarvo::SaldoEstoque(int produto, int estoque, const QDateTime &data, const QString &lote)
{
    const double saldo = saldos::saldoEstoque(*dtmSistema->qryConsulta, produto, estoque, data.date(), lote);
    // Leaves tblProdutos on the queried product only when it is already open. A closed table is
    // not opened, and its position is untouched.
    if (tblProdutos->active())
        tblProdutos->locate(QStringLiteral("ID_PRODUTO"), produto);
    return saldo;
}

double TdtmDarvo::SaldoTotal(int produto, const QDateTime &data)
{
    // Opens tblEstoques if it is closed, then walks every row and adds each stock's balance. The
    // table is left positioned at its end. An empty stock list gives 0.
    if (!tblEstoques->active())
        tblEstoques->open();
    double total = 0;
    for (tblEstoques->first(); !tblEstoques->eof(); tblEstoques->next())
        total += SaldoEstoque(produto, (*tblEstoques)[QStringLiteral("ID_ESTOQUE")].asInteger(), data, QString());
    return total;
}

double TdtmDarvo::ConsumoMedio(int produto, int estoque, int meses)
{
    // The period is counted back from today's date, as os::Clock gives it, not from a date the
    // caller passes.
    return saldos::consumoMedio(*dtmSistema->qryConsulta, produto, estoque, meses, os::Clock::today());
}

double TdtmDarvo::QuantidadeReservada(int produto, int estoque)
{
    return saldos::quantidadeReservada(*dtmSistema->qryConsulta, produto, estoque);
}

double TdtmDarvo::QuantidadeEncomendada(int produto, int estoque)
{
    return saldos::quantidadeEncomendada(*dtmSistema->qryConsulta, produto, estoque);
}
