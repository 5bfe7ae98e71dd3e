#pragma once
#include "frame/umstLista.h"

// The reasons given for entries and exits.
class TcadHistorico : public TmstLista {
    Q_OBJECT
public:
    explicit TcadHistorico(QWidget *owner = nullptr);

    void FormCreate() override;
};

extern TcadHistorico *cadHistorico;
