/*
 * Screen for the photos of a product, bound to the product photos data source: a read-only list of
 * photo rows, the current row's description and picture, a navigator to add, delete, post or
 * cancel rows, and a button that gives the current row a picture through inventory::inserirFoto.
 */
#include "inventory/ucadProdutosGaleria.h"

#include "data/udtmDarvo.h"
#include "data/udtmSistema.h"
#include "frame/Application.h"
#include "inventory/Fotos.h"
#include "ui/DbEdit.h"
#include "ui/DbGrid.h"
#include "ui/DbImage.h"
#include "ui/DbNavigator.h"
#include "ui/Screen.h"

#include <QPushButton>

using namespace ui::screen;
using Nav = ui::DbNavigator;

TcadProdutosGaleria *cadProdutosGaleria = nullptr;

TcadProdutosGaleria::TcadProdutosGaleria(QWidget *owner) : TmstMaster(owner)
{
    setObjectName(QStringLiteral("cadProdutosGaleria"));
    setWindowTitle(QStringLiteral("Galeria de Produtos"));

    // The grid is read-only, so a row's description and picture are edited only through the box
    // and image beside it.
    build(client(), dtmDarvo->dtsProdutosFotos, {
        row({
            grid("grdFotos", {{QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição"), 30},
                              {QStringLiteral("TX_IMAGEM"), QStringLiteral("Imagem"), 20}})
                .asReadOnly().into(grdFotos),
            column({
                button("RxSpeedButton1", QStringLiteral("Inserir Imagem")).into(RxSpeedButton1),
                edit("edtDescricao", QStringLiteral("Descrição"), QStringLiteral("TX_DESCRICAO")).withWidth(30).into(edtDescricao),
                image("imgFoto", QStringLiteral("TX_IMAGEM")).into(imgFoto),
            }),
        }),
        row({
            navigator("navFotos", {Nav::Insert, Nav::Delete, Nav::Post, Nav::Cancel}).into(navFotos),
            stretch(),
            button("btnPrincipal", QStringLiteral("Principal")).into(btnPrincipal),
        }),
    });
    imgFoto->setFixedSize(220, 220);
    imgFoto->setToolTip(QStringLiteral("Foto do Produto"));
    // Without the system data module the image keeps whatever folder it starts with.
    if (dtmSistema)
        imgFoto->setFolder(dtmSistema->PastaProdutos);
    connect(RxSpeedButton1, &QPushButton::clicked, this, [this] { frame::guarded([this] { RxSpeedButton1Click(); }); });
}

void TcadProdutosGaleria::RxSpeedButton1Click()
{
    // The folder is read from the image at click time, so a folder set after construction is the
    // one used.
    inventory::inserirFoto(this, *dtmDarvo->tblProdutosFotos, imgFoto->folder());
}
