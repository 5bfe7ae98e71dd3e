#include "inventory/ImpressaoMovimentos.h"

#include <stdexcept>

namespace inventory {

void imprimirRelatorio(Movimento, QWidget *)
{
    throw std::runtime_error("Impressão ainda não disponível");
}

void imprimirRecibo(Movimento)
{
    throw std::runtime_error("Impressão ainda não disponível");
}

} // namespace inventory
