#include "data/EncryptIt.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The key schedule K := (K + C) x Multiplicador + Incremento, modulo 65536. A
// multiplier of the form 4k + 1 with an odd addend walks through every 16-bit key
// before repeating. Files scrambled with other constants do not read back: never
// change them.
constexpr quint16 kMultiplicador = 40501;  // 0x9E35
constexpr quint16 kIncremento = 15471;     // 0x3C6F

enum class Sentido { Embaralhar, Desembaralhar };

void transformar(const QString &origem, const QString &destino, quint16 chave, Sentido sentido)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Não foi possível abrir o arquivo \"%1\". %2").arg(origem, entrada.errorString()));
    QByteArray dados = entrada.readAll();
    if (entrada.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\". %2").arg(origem, entrada.errorString()));
    entrada.close();

    quint16 k = chave;
    for (char &byte : dados) {
        const quint8 lido = quint8(byte);
        const quint8 mascara = quint8(k >> 8);
        const quint8 embaralhado = sentido == Sentido::Embaralhar ? quint8(lido ^ mascara) : lido;
        byte = char(lido ^ mascara);
        k = quint16((quint32(k) + embaralhado) * kMultiplicador + kIncremento);
    }

    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(dados) != dados.size() || !saida.commit())
        throw FileError(QStringLiteral("Não foi possível criar o arquivo \"%1\". %2").arg(destino, saida.errorString()));
}

} // namespace

void CriptografarArquivo(const QString &origem, const QString &destino, quint16 chave)
{
    transformar(origem, destino, chave, Sentido::Embaralhar);
}

void DescriptografarArquivo(const QString &origem, const QString &destino, quint16 chave)
{
    transformar(origem, destino, chave, Sentido::Desembaralhar);
}
