#include "inventory/ucadProdutosGrades.h"

TcadProdutosGrades *cadProdutosGrades = nullptr;

TcadProdutosGrades::TcadProdutosGrades(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("cadProdutosGrades"));
    setWindowTitle(QStringLiteral("Gerar Grade"));
}
