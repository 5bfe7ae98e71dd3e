#pragma once
#include "core/Money.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The 48-column receipts of the movement documents for the counter printer: the lines of
// text, then the bytes the printer gets. The document's values are laid out without their
// control characters, which the printer would obey as commands.
namespace inventory::recibo {

struct Item {
    double quantidade = 0;
    QString codigo;
    QString descricao;
    core::Money unitario;
    core::Money total;
};

struct Documento {
    QString numero;
    QDateTime data;            // entries print the document's date; exits and transfers the time of printing
    QString estoque;           // entries and exits
    QString estoqueSaida;      // transfers
    QString estoqueEntrada;
    QString situacao;          // transfers: the status as the form shows it
    int itens = 0;
    core::Money total;
    QList<Item> linhas;
};

// One item line: quantity, code, description (cut to 20), unit price, total; a quantity,
// code or price wider than its column pushes the rest to the right.
QString linhaItem(const Item &item);

QStringList entrada(const Documento &documento, const QDateTime &agora);
QStringList saida(const Documento &documento, const QDateTime &agora, int linhasCorte);
QStringList transferencia(const Documento &documento, const QDateTime &agora);

// The bytes for the printer: 0x0F (condensed print), then every line without its accents
// and ended by CR LF, in Windows-1252; the paper-cut command last when asked.
QByteArray bytes(const QStringList &linhas, bool cortar);

// The same text for a page printer: the lines without accents, no control bytes.
QString texto(const QStringList &linhas);

} // namespace inventory::recibo
