#pragma once
#include "frame/umstMaster.h"

// Generates the products of a size grid from one code and description.
class TcadProdutosGrades : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadProdutosGrades(QWidget *owner = nullptr);
};

extern TcadProdutosGrades *cadProdutosGrades;
