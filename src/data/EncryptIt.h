#pragma once
#include <QString>
#include <QtGlobal>
#include <stdexcept>

// A symmetric byte-stream scrambler that turns one file into another and back. Each
// byte is XORed with the high byte of a 16-bit key that moves on with every scrambled
// byte, so a damaged byte disturbs only what follows it.

// The source could not be opened, or the target could not be written.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Both read the whole source before writing, so source and target may be the same
// file; the target is created or replaced, and a failed write leaves it as it was.
void CriptografarArquivo(const QString &origem, const QString &destino, quint16 chave);
void DescriptografarArquivo(const QString &origem, const QString &destino, quint16 chave);
