#pragma once
#include "frame/umstMaster.h"

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

// The serial numbers of the product's current lot, edited in the grid; a row added belongs to
// that lot.
class TcadProdutosSeries : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadProdutosSeries(QWidget *owner = nullptr);

    ui::DbGrid *grdSeries = nullptr;
    ui::DbNavigator *navSeries = nullptr;
};

extern TcadProdutosSeries *cadProdutosSeries;
