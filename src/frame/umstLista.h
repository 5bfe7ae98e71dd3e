#pragma once
#include "frame/umstMaster.h"

class QAbstractButton;
class QGroupBox;
namespace ds { class DataSource; class Field; }
namespace ui { class DbGrid; class DbNavigator; }

// Base of the simple list forms: one grid over one dataset, edited in place, a navigator,
// and a status bar with the number of rows and who changed the current row last.
//
// A descendant points dtsDB at its dataset and navPrincipal and grdLista at that dataset's
// data source (or at dtsDB); its FormCreate calls this one first and then opens
// dtmSistema->tblUsuarios (for the "last changed by" panel) and its own datasets.
class TmstLista : public TmstMaster {
    Q_OBJECT
public:
    QGroupBox *GroupBox1 = nullptr;
    ui::DbGrid *grdLista = nullptr;
    ui::DbNavigator *navPrincipal = nullptr;
    QAbstractButton *btnPrimeiro = nullptr;
    QAbstractButton *btnUltimo = nullptr;
    QAbstractButton *btnNovo = nullptr;
    QAbstractButton *btnModificar = nullptr;
    QAbstractButton *btnConfirmar = nullptr;
    QAbstractButton *btnCancelar = nullptr;
    QAbstractButton *btnApagar = nullptr;
    QAbstractButton *btnAtualizar = nullptr;
    ds::DataSource *dtsDB = nullptr;
    // The status bar's panels: 0 the number of rows, 2 who changed the current row last.

    // ---- handlers
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose(TCloseAction &action) override;
    // The grid moves between its cells with Enter itself; the form leaves every key alone.
    void FormKeyDown(QKeyEvent *event) override;
    // Each ends with core::Abort when the navigator must not act after it.
    virtual void btnApagarClick();
    virtual void btnAtualizarClick();
    virtual void dtsDBDataChange(ds::Field *field);

protected:
    explicit TmstLista(QWidget *parent = nullptr);
    void fitToContents() override;

private:
    bool pending() const;
};
