#pragma once
#include "frame/umstMaster.h"

// The serial numbers of the product's current lot.
class TcadProdutosSeries : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadProdutosSeries(QWidget *owner = nullptr);
};

extern TcadProdutosSeries *cadProdutosSeries;
