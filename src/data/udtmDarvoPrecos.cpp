#include "data/udtmDarvo.h"

#include "data/uFuncoes.h"

#include <array>
#include <cmath>
#include <optional>

using core::Money;

namespace {

constexpr std::int64_t kUnit = Money::Scale;       // 1.00 on the four-decimal scale
constexpr std::int64_t kTenth = Money::Scale / 10;  // 0.10
constexpr std::int64_t kHalf = Money::Scale / 2;    // 0.50

const std::array<QString, 6> kTables = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                        QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};

// A margin column holds numbers of nine digits with two decimals.
constexpr double kLargestMargin = 9999999.99;

// A floating result onto the four-decimal scale; nothing when it is no number or too large.
std::optional<Money> onScale(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    try {
        return Money::fromDouble(value);
    } catch (const std::out_of_range &) {
        return std::nullopt;
    }
}

} // namespace

Money TdtmDarvo::ArredondarPreco(Money Valor)
{
    if (!tblConfiguracao->active())
        tblConfiguracao->open();
    const QString mode = (*tblConfiguracao)[QStringLiteral("TP_ARREDONDAMENTO")].asString();

    // I: the whole part toward zero; D: what is left, with the value's sign.
    const std::int64_t v = Valor.scaled();
    const std::int64_t i = v / kUnit * kUnit;
    const std::int64_t d = v - i;
    // X = D x 10, Y its whole part, Z the rest (for the tenths modes).
    const std::int64_t x = d * 10;
    const std::int64_t y = x / kUnit;
    const std::int64_t z = x - y * kUnit;

    std::int64_t r = v;
    if (mode == QLatin1String("1"))  // up to the next five cents
        r = z >= kHalf ? i + (y + 1) * kTenth : i + y * kTenth + kTenth / 2;
    else if (mode == QLatin1String("2"))  // up to the next ten cents
        r = z != 0 ? i + (y + 1) * kTenth : v;
    else if (mode == QLatin1String("3"))  // up to the next half unit
        r = d >= kHalf ? i + kUnit : i + kHalf;
    else if (mode == QLatin1String("4"))  // up to the next whole unit
        r = i != v ? i + kUnit : v;
    return Arredondar(Money::fromScaled(r));
}

void TdtmDarvo::CalcularPrecosVenda()
{
    if (!dtsProdutos || (dtsProdutos->state() != ds::DataSetState::Edit && dtsProdutos->state() != ds::DataSetState::Insert))
        return;
    ds::Query &p = *tblProdutos;
    if (p[QStringLiteral("TP_CALCULO")].asString().trimmed() != QLatin1String("S"))
        return;

    // Every price first, so that a value out of range changes none of them.
    const double custo = p[QStringLiteral("VL_CUSTO")].asFloat();
    std::array<Money, 6> precos;
    for (size_t n = 0; n < kTables.size(); ++n) {
        const double margem = p[QStringLiteral("PR_MARGEM_") + kTables[n]].asFloat();
        const std::optional<Money> preco = onScale(custo * margem / 100 + custo);
        if (!preco)
            throw ds::Error(QStringLiteral("O preço de venda %1 calculado é grande demais: os preços não foram alterados.")
                                .arg(kTables[n]));
        precos[n] = ArredondarPreco(*preco);
    }
    for (size_t n = 0; n < kTables.size(); ++n)
        p[QStringLiteral("VL_VENDA_") + kTables[n]].setAsMoney(precos[n]);
}

void TdtmDarvo::CalcularMargens()
{
    if (!dtsProdutos || (dtsProdutos->state() != ds::DataSetState::Edit && dtsProdutos->state() != ds::DataSetState::Insert))
        return;
    ds::Query &p = *tblProdutos;
    if (p[QStringLiteral("TP_CALCULO")].asString().trimmed() != QLatin1String("S"))
        return;

    // A margin is over the cost: without a cost there is none, and no margin changes.
    const double custo = p[QStringLiteral("VL_CUSTO")].asFloat();
    const std::optional<Money> custoNaEscala = onScale(custo);
    if (!custoNaEscala || *custoNaEscala == Money())
        throw ds::Error(QStringLiteral("O produto não tem preço de custo: as margens não foram calculadas."));

    std::array<Money, 6> margens;
    for (size_t n = 0; n < kTables.size(); ++n) {
        const double venda = p[QStringLiteral("VL_VENDA_") + kTables[n]].asFloat();
        const std::optional<Money> margem = onScale((venda - custo) / (custo / 100));
        if (margem)
            margens[n] = ArredondarPreco(*margem);
        if (!margem || std::abs(margens[n].toDouble()) > kLargestMargin)
            throw ds::Error(QStringLiteral("A margem %1 calculada é grande demais: as margens não foram alteradas.")
                                .arg(kTables[n]));
    }
    for (size_t n = 0; n < kTables.size(); ++n)
        p[QStringLiteral("PR_MARGEM_") + kTables[n]].setAsMoney(margens[n]);
}
