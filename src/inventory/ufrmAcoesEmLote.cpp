#include "inventory/ufrmAcoesEmLote.h"

TfrmAcoesEmLote *frmAcoesEmLote = nullptr;

TfrmAcoesEmLote::TfrmAcoesEmLote(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("frmAcoesEmLote"));
    setWindowTitle(QStringLiteral("Açoes Em Lote"));
}
