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
// Why text cannot be stored in the database, naming where it was typed, and what to do:
// "\"Observações\" tem caracteres que o banco de dados não aceita: 中, 文. Apague esses
// caracteres e tente de novo."; empty when it can. Every place that takes text for the database
// refuses it with these words, never storing '?' in its stead; `remedy` replaces the last
// sentence where the text is not typed (a file's name).
QString refusal(const QString &name, const QString &text, const QString &remedy = {});

} // namespace cp1252
