#include "inventory/ucadProdutosSeries.h"

TcadProdutosSeries *cadProdutosSeries = nullptr;

TcadProdutosSeries::TcadProdutosSeries(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("cadProdutosSeries"));
    setWindowTitle(QStringLiteral("Números de Séries"));
}
