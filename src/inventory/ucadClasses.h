#pragma once
#include "frame/umstCadastro.h"

class QAbstractButton;
namespace ui {
class DbComboBox;
class DbEdit;
class DbGrid;
class DbNavigator;
} // namespace ui

// The product classes and, on their first page, the groups of each class. The record is
// read-only until Adicionar or Modificar.
class TcadClasses : public TmstCadastro {
    Q_OBJECT
public:
    explicit TcadClasses(QWidget *owner = nullptr);

    ui::DbEdit *edtDescricao = nullptr;
    ui::DbEdit *edtNomefantasia = nullptr;
    ui::DbComboBox *edtSite = nullptr;
    ui::DbGrid *grdProdutos = nullptr;
    ui::DbNavigator *navProdutos = nullptr;
    QAbstractButton *btnProdInserir = nullptr;
    QAbstractButton *btnProdApagar = nullptr;
    QAbstractButton *btnProdConfirmar = nullptr;
    QAbstractButton *btnProdCancelar = nullptr;

    void FormCreate() override;
    void btnNovoClick() override;
    void btnModificarClick() override;
    void btnConfirmarClick() override;
    void btnCancelarClick() override;

private:
    // The record's fields and the groups page, enabled while the record is edited.
    void editando(bool sim);
};

extern TcadClasses *cadClasses;
