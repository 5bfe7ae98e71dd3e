#pragma once
#include "xls/Planilha.h"

#include <QString>
#include <QStringList>

// What the spreadsheets the user imports (a count's sheet, an exit's model) share: how much of
// a file is read, and how the rows left out are told.
namespace inventory {

// The size of the largest file an import reads: a sheet of the format's 65,536 rows with a
// score of columns beside its two stays far below it; a file above it is refused before any
// of it is read.
constexpr qint64 kBytesDaPlanilha = qint64(64) * 1024 * 1024;

// The first sheet of an import's file: its first two columns only (those beyond cost
// nothing), from a file of at most kBytesDaPlanilha. Throws as xls::ler does, naming the file.
xls::Linhas lerPlanilhaImportada(const QString &arquivo);

// How many rows left out a box lists before it only counts the others.
constexpr int kLinhasNaCaixa = 20;

// The text of the box that tells the rows left out: the title, then the first kLinhasNaCaixa
// rows one to a line, then how many more there are and where the whole list is.
QString textoDasNaoImportadas(const QString &titulo, const QStringList &linhas);

// Tells the rows left out by an import in one box of bounded size (textoDasNaoImportadas);
// when it cannot list them all, the whole list goes to the day's error log first, under the
// form's name, the title and the file. Nothing when none was left out.
void avisarNaoImportadas(const QString &formulario, const QString &arquivo, const QString &titulo,
                         const QStringList &linhas);

} // namespace inventory
