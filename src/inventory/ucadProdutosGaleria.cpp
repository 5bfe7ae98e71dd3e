#include "inventory/ucadProdutosGaleria.h"

TcadProdutosGaleria *cadProdutosGaleria = nullptr;

TcadProdutosGaleria::TcadProdutosGaleria(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("cadProdutosGaleria"));
    setWindowTitle(QStringLiteral("Galeria de Produtos"));
}
