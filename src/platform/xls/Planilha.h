#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace xls {

// One sheet of a spreadsheet file in the .xls format: rows of cells, each a number (double),
// a text (QString) or empty (invalid QVariant).
using Linhas = QList<QList<QVariant>>;

// Writes the rows as the only sheet of a new file (replacing it). Throws std::runtime_error
// with a message naming the file when it cannot be written.
void gravar(const QString &arquivo, const Linhas &linhas, const QString &nomePlanilha = QStringLiteral("Plan1"));

// Reads the first sheet. Throws std::runtime_error with a message naming the file when it is
// missing or not a spreadsheet this program reads.
Linhas ler(const QString &arquivo);

} // namespace xls
