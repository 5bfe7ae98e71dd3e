#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Windows-1252, the code page of the database and of the configuration files.
namespace cp1252 {

QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);
// Characters with no place in the code page become '?'.
QByteArray encode(const QString &text);
// The characters of text with no place in the code page, each once, in the order they come
// (a character outside the 16-bit range is one item, both halves together).
QStringList unencodable(const QString &text);

} // namespace cp1252
