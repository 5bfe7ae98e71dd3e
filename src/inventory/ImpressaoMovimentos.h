#pragma once

class QWidget;

namespace inventory {

// The movement documents the printing knows: their header and lines are the current rows of
// dtmDarvo's tblEntradas/tblEntradasProdutos, tblSaidas/tblSaidasProdutos and
// tblTransferencias/tblTransferenciasProdutos.
enum class Movimento { Entrada, Saida, Transferencia };

// The printed report of the current document, shown in the report preview (print, PDF, mail).
void imprimirRelatorio(Movimento movimento, QWidget *owner);

// The 48-column receipt of the current document written to the counter printer. Throws
// std::runtime_error with the message to show when it cannot be written (a printer name that
// maps to nothing, a device that refuses): the caller then leaves the document as it was.
void imprimirRecibo(Movimento movimento);

} // namespace inventory
