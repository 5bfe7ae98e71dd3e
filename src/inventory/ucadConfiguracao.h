#pragma once
#include "frame/umstMaster.h"

class QPushButton;
class QTabWidget;
namespace ui {
class DbComboBox;
} // namespace ui

// The settings of the inventory: the names of the six price tables, the defaults of sales,
// orders and purchases, the rounding of prices and the order of the product lists. Edits the
// one row of the configuration, which stays in edit while the form is open.
class TcadConfiguracao : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadConfiguracao(QWidget *owner = nullptr);

    QTabWidget *pcConfiguracao = nullptr;
    ui::DbComboBox *edtArrredontamento = nullptr;
    ui::DbComboBox *edtTabela = nullptr;
    QPushButton *btnConfirmar = nullptr;
    QPushButton *btnCancelar = nullptr;

    // Neither calls the inherited handler: this form is not recorded as the current form.
    void FormCreate() override;
    void FormActivate() override;
    void FormClose(TCloseAction &action) override;
    void btnConfirmarClick();
    void btnCancelarClick();
    void edtTabelaEnter();

private:
    // Offers the price tables that have a name, as they stand now (typed names included).
    void preencherTabelas();
};

extern TcadConfiguracao *cadConfiguracao;
