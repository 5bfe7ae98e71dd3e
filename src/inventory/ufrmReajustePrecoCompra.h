#pragma once
#include "frame/umstMaster.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class DbLookupCombo;
} // namespace ui

// Raises or lowers the cost of every product of a group and/or maker by a percentage and
// recomputes their sale prices, all at once or not at all.
class TfrmReajustePrecoCompra : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmReajustePrecoCompra(QWidget *owner = nullptr);

    QPushButton *btnConfirmar = nullptr;
    QPushButton *btnCancelar = nullptr;
    ui::DbLookupCombo *edtFabricante = nullptr;
    QCheckBox *chkFabricante = nullptr;
    ui::DbLookupCombo *edtGrupo = nullptr;
    QCheckBox *chkGrupo = nullptr;
    QLineEdit *edtPorcentagem = nullptr;
    QPlainTextEdit *memSaida = nullptr;

    void FormCreate() override;
    void btnConfirmarClick();
    void btnCancelarClick();
    void chkGrupoClick();
    void edtGrupoClick();
    void chkFabricanteClick();
    void edtFabricanteClick();
};

extern TfrmReajustePrecoCompra *frmReajustePrecoCompra;
