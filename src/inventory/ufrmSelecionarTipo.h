#pragma once
#include "frame/umstMaster.h"

class QPushButton;
namespace ui { class DbGrid; }

// The product type the product form lists, chosen before it opens: the current row of the
// types when the dialog ends with OK.
class TfrmSelecionarTipo : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmSelecionarTipo(QWidget *owner = nullptr);

    ui::DbGrid *grdSeries = nullptr;
    QPushButton *btnConfirmar = nullptr;
    QPushButton *btnFechar = nullptr;

    void grdSeriesDblClick();
    void btnConfirmarClick();
    void btnFecharClick();
};

extern TfrmSelecionarTipo *frmSelecionarTipo;
