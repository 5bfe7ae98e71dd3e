#pragma once
#include "frame/umstMaster.h"

// The photographs of the current product.
class TcadProdutosGaleria : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadProdutosGaleria(QWidget *owner = nullptr);
};

extern TcadProdutosGaleria *cadProdutosGaleria;
