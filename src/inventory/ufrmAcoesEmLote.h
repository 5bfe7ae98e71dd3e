#pragma once
#include "frame/umstMaster.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
namespace ui {
class DbEdit;
class DbGrid;
class DbLookupCombo;
} // namespace ui

// Puts many products at once into a class or a group: the shared product list is narrowed to
// the products whose code or description holds a text, and "Executar" changes every one of
// them, or none when one of them cannot be changed.
class TfrmAcoesEmLote : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmAcoesEmLote(QWidget *owner = nullptr);

    ui::DbEdit *edtFiltro = nullptr;
    QGroupBox *rdoFiltro = nullptr;  // " Campo "
    QRadioButton *rdoCodigo = nullptr;
    QRadioButton *rdoDescricao = nullptr;
    ui::DbGrid *grdProdutos = nullptr;
    ui::DbLookupCombo *edtGrupo = nullptr;
    QPushButton *btnGrupo = nullptr;
    ui::DbLookupCombo *edtClasse = nullptr;
    QPushButton *btnClasse = nullptr;

    void edtFiltroChange();
    // Both "Executar" buttons: Sender says which.
    void Executar(QObject *Sender);
    bool FormCloseQuery() override;
    void FormClose(TCloseAction &action) override;

private:
    bool m_executando = false;
};

extern TfrmAcoesEmLote *frmAcoesEmLote;
