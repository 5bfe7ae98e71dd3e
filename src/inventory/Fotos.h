#pragma once
#include <QString>

class QWidget;
namespace ds { class Dataset; }

namespace inventory {

// "Inserir Imagem" of the product form and of the gallery: asks for a picture ("Selecione a
// Foto", starting in the products folder), keeps it in that folder and records its name in
// TX_IMAGEM of the current photo row of fotos (a row is appended when there is none), then
// posts the row. False when the user gives up.
bool inserirFoto(QWidget *parent, ds::Dataset &fotos, const QString &pastaProdutos);

} // namespace inventory
