#pragma once
#include "frame/umstMaster.h"

// Puts many products at once into a class or a group.
class TfrmAcoesEmLote : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmAcoesEmLote(QWidget *owner = nullptr);
};

extern TfrmAcoesEmLote *frmAcoesEmLote;
