#pragma once
#include "inventory/umovDocumento.h"

class QWidget;

// Entries: goods coming into one location.
class TmovEntradas : public TmovDocumento {
    Q_OBJECT
public:
    explicit TmovEntradas(QWidget *owner = nullptr);

    QWidget *edtEstoque = nullptr;
};

extern TmovEntradas *movEntradas;
