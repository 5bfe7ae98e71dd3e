#pragma once
#include "frame/umstMaster.h"

class QPushButton;
namespace ui {
class DbEdit;
class DbGrid;
class DbImage;
class DbNavigator;
} // namespace ui

// The photographs of the current product: the list of its photo rows, and the current one's
// description and picture. Rows are added and removed with the navigator; "Inserir Imagem"
// gives the current row its picture (a row is added when the product has none).
class TcadProdutosGaleria : public TmstMaster {
    Q_OBJECT
public:
    explicit TcadProdutosGaleria(QWidget *owner = nullptr);

    ui::DbGrid *grdFotos = nullptr;
    QPushButton *RxSpeedButton1 = nullptr;  // "Inserir Imagem"
    ui::DbEdit *edtDescricao = nullptr;
    // The picture of the current row, read from its folder: the products folder unless whoever
    // shows the form sets another.
    ui::DbImage *imgFoto = nullptr;
    ui::DbNavigator *navFotos = nullptr;
    QPushButton *btnPrincipal = nullptr;  // no action in this system

    void RxSpeedButton1Click();
};

extern TcadProdutosGaleria *cadProdutosGaleria;
