#pragma once
#include "frame/umstMaster.h"

class QAbstractButton;
class QGroupBox;
class QTabWidget;
namespace ds { class DataSource; class Field; }
namespace ui { class DbGrid; class DbNavigator; class IncrementalSearch; }

// Base of the record forms: the record's fields (GroupBox1 and the first page), a search
// page, a navigator whose buttons refuse to leave a record with pending changes and ask
// before cancelling and deleting, and a status bar with who changed the record last and
// the form's quality identification.
//
// A descendant points dtsDB at its master dataset, navPrincipal, edtProcurar and
// grdProcurar at that dataset's data source (or at dtsDB), and sets the search field and
// the search grid's columns; its FormCreate calls this one first and then opens
// dtmSistema->tblUsuarios and its own datasets. A descendant's button handler calls this
// one first, so that its refusal (core::Abort) stops the descendant's steps as well.
class TmstCadastro : public TmstMaster {
    Q_OBJECT
public:
    QGroupBox *GroupBox1 = nullptr;  // the record's fields, laid out by the descendant
    QGroupBox *GroupBox2 = nullptr;
    QTabWidget *pcClientes = nullptr;
    QWidget *TabSheet1 = nullptr;     // "&Cadastro", laid out by the descendant
    QWidget *TabSheet2 = nullptr;     // "&Procurar"
    ui::IncrementalSearch *edtProcurar = nullptr;
    ui::DbGrid *grdProcurar = nullptr;
    ui::DbNavigator *navPrincipal = nullptr;
    QAbstractButton *btnPrimeiro = nullptr;
    QAbstractButton *btnAnterior = nullptr;
    QAbstractButton *btnProximo = nullptr;
    QAbstractButton *btnUltimo = nullptr;
    QAbstractButton *btnNovo = nullptr;
    QAbstractButton *btnModificar = nullptr;
    QAbstractButton *btnConfirmar = nullptr;
    QAbstractButton *btnCancelar = nullptr;
    QAbstractButton *btnApagar = nullptr;
    QAbstractButton *btnAtualizar = nullptr;
    ds::DataSource *dtsDB = nullptr;
    // The status bar's panels: 1 who changed the record last, 4 the quality
    // identification; 0, 2 and 3 are the descendant's.

    // The last move or edit that passed the pending-changes guard: "PrimeiroRegistro",
    // "RegistroAnterior", "ProximoRegistro", "UltimoRegistro", "AdicionarRegistro",
    // "ModificarRegistro"; empty after creation.
    QString UltimaAcao;

    // ---- handlers
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose(TCloseAction &action) override;
    // Enter moves to the next control; Escape does not close a record form.
    void FormKeyDown(QKeyEvent *event) override;
    // Each runs before its button's action and ends with core::Abort to refuse it.
    virtual void btnPrimeiroClick();
    virtual void btnAnteriorClick();
    virtual void btnProximoClick();
    virtual void btnUltimoClick();
    virtual void btnNovoClick();
    virtual void btnModificarClick();
    virtual void btnConfirmarClick();
    virtual void btnCancelarClick();
    virtual void btnApagarClick();
    virtual void btnAtualizarClick();
    virtual void TabSheet2Show();
    virtual void dtsDBDataChange(ds::Field *field);

protected:
    explicit TmstCadastro(QWidget *parent = nullptr);

private:
    bool pending() const;
    // Pending changes: says so and refuses the action.
    void guardPending() const;
};
