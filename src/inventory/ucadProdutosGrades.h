#pragma once
#include "frame/umstMaster.h"

class QPushButton;
namespace ui {
class DbCurrencyEdit;
class DbEdit;
class DbLookupCombo;
} // namespace ui

// Generates the products of a size grid from one code and description: one product for each
// size of the grid chosen, all of them or none.
class TcadProdutosGrades : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadProdutosGrades(QWidget *owner = nullptr);

    ui::DbEdit *edtCodigo = nullptr;
    ui::DbEdit *edtDescricao = nullptr;
    ui::DbLookupCombo *edtTamanho = nullptr;
    ui::DbCurrencyEdit *edtCusto = nullptr;
    ui::DbCurrencyEdit *edtMargem = nullptr;
    ui::DbCurrencyEdit *edtVenda = nullptr;
    QPushButton *btnConfirmar = nullptr;
    QPushButton *btnCancelar = nullptr;

    void FormCreate() override;
    // Closed with "Confirmar": checks what was typed (a refusal keeps the form open) and
    // generates the products.
    void FormClose(TCloseAction &action) override;
    void done(int result) override;

private:
    void gerar();
    int m_resultado = Rejected;
};

extern TcadProdutosGrades *cadProdutosGrades;
