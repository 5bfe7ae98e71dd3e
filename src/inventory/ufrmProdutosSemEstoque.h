#pragma once
#include "frame/umstMaster.h"

class QPushButton;
class QRadioButton;
namespace ds {
class DataSource;
class MemTable;
} // namespace ds
namespace ui {
class DbGrid;
} // namespace ui

// Lists the active products whose total balance is not positive (or exactly zero) and
// deactivates or reactivates them in one step.
class TfrmProdutosSemEstoque : public TmstMaster {
    Q_OBJECT
public:
    explicit TfrmProdutosSemEstoque(QWidget *owner = nullptr);

    ds::MemTable *tblListagem = nullptr;
    ds::DataSource *dtsProdutos = nullptr;
    QPushButton *Button1 = nullptr;  // "Iniciar Verificação"
    QPushButton *Button2 = nullptr;  // "Aplicar Modificações"
    QPushButton *Button3 = nullptr;  // "Marcar todos como INATIVOS"
    QPushButton *Button4 = nullptr;  // "Marcar todos como ATIVOS"
    QRadioButton *rdbSemEstoque = nullptr;
    QRadioButton *rdbZerados = nullptr;
    ui::DbGrid *wwDBGrid1 = nullptr;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

private:
    void marcarTodos(const QString &situacao);
};

extern TfrmProdutosSemEstoque *frmProdutosSemEstoque;
