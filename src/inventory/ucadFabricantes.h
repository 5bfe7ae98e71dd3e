#pragma once
#include "frame/umstLista.h"

// The makers of the products.
class TcadFabricantes : public TmstLista {
    Q_OBJECT
public:
    explicit TcadFabricantes(QWidget *owner = nullptr);

    void FormCreate() override;
};

extern TcadFabricantes *cadFabricantes;
