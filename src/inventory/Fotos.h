#pragma once
#include <QString>

class QWidget;
namespace ds { class Dataset; }

namespace inventory {

// "Inserir Imagem" of the product form and of the gallery: asks for a picture ("Selecione a
// Foto", starting in the products folder) and records its name in TX_IMAGEM of the current
// photo row of fotos (a row is appended when there is none; a row being edited or inserted is
// used as it is), then posts the row. Only JPEG and PNG pictures are taken, of any size a view
// can show (a larger one is refused saying so), and only from plain files (a FIFO or a device
// is refused, never waited on). A picture from elsewhere is copied into the products folder,
// where the views look for it; a file of the folder is never overwritten (another picture of
// that name, whatever its letter case, makes the copy take a numbered name; the same picture is
// not copied twice). False when nothing was recorded: the user gave up, or a message said why.
bool inserirFoto(QWidget *parent, ds::Dataset &fotos, const QString &pastaProdutos);

} // namespace inventory
