#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace xls {

// One sheet of a spreadsheet file in the .xls format: rows of cells, each a number (double),
// a text (QString) or empty (invalid QVariant).
using Linhas = QList<QList<QVariant>>;

// Writes the rows as the only sheet of a new file (replacing it). Numbers may come as any
// numeric variant (money included) and are written as doubles; anything else that is not
// null is written as its text. Throws std::runtime_error with a message naming the file
// when it cannot be written, or when the rows do not fit a sheet of this format
// (65536 rows, 256 columns, 32767 characters in a cell, a file of 2 GB); nothing is written
// then.
void gravar(const QString &arquivo, const Linhas &linhas, const QString &nomePlanilha = QStringLiteral("Plan1"));

// What a reading takes of a file: the cells of its first `colunas` columns (those beyond
// cost nothing), from a file of at most `bytes` bytes.
struct Limites {
    int colunas = 256;
    qint64 bytes = 0x7FFFFFFF;
};

// Reads the first sheet. Whole numbers and decimals come as double, texts as QString, dates
// and times as QDate, QDateTime or QTime, booleans as 0 or 1, formulas as the value they had
// when saved, empty cells as invalid variants; each row stops at its last filled cell and
// the rows stop at the last filled row. Throws std::runtime_error with a message naming the
// file when it is missing, damaged or not a spreadsheet this program reads, or larger than
// the limit (then before anything of it is read).
Linhas ler(const QString &arquivo, const Limites &limites = {});

} // namespace xls
