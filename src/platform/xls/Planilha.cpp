#include "xls/Planilha.h"

#include <stdexcept>

namespace xls {

void gravar(const QString &, const Linhas &, const QString &)
{
    throw std::runtime_error("Planilhas ainda não disponíveis");
}

Linhas ler(const QString &)
{
    throw std::runtime_error("Planilhas ainda não disponíveis");
}

} // namespace xls
