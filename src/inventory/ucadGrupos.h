#pragma once
#include "frame/umstLista.h"

// The product groups, each in a class.
class TcadGrupos : public TmstLista {
    Q_OBJECT
public:
    explicit TcadGrupos(QWidget *owner = nullptr);

    void FormCreate() override;
};

extern TcadGrupos *cadGrupos;
