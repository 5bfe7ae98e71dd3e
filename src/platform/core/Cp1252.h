#pragma once
#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the database and of the configuration files.
namespace cp1252 {

QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);
// Characters with no place in the code page become '?'.
QByteArray encode(const QString &text);

} // namespace cp1252
