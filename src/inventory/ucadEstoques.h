#pragma once
#include "frame/umstLista.h"

// The storage locations, each tied to a cost centre of the finance module.
class TcadEstoques : public TmstLista {
    Q_OBJECT
public:
    explicit TcadEstoques(QWidget *owner = nullptr);

    void FormCreate() override;
};

extern TcadEstoques *cadEstoques;
