#pragma once
#include <QString>

// An amount of money in Brazilian Portuguese words, as printed on receipts, payment
// documents and cheques: assigning the amount as text ("1234,56") to Numero writes the
// words in Extenso. Amounts of a million or more are written in digits.
class TExtenso {
public:
    TExtenso() = default;

    // The words of the currency and of its hundredth, singular and plural. Changing one
    // writes Extenso again from the current Numero.
    const QString &Moeda() const { return m_moeda; }
    void setMoeda(const QString &moeda);
    const QString &PluralMoeda() const { return m_pluralMoeda; }
    void setPluralMoeda(const QString &pluralMoeda);
    const QString &Fracao() const { return m_fracao; }
    void setFracao(const QString &fracao);
    const QString &PluralFracao() const { return m_pluralFracao; }
    void setPluralFracao(const QString &pluralFracao);

    // The amount: digits, a comma and two decimals. "5" is taken as "5,00", "5,3" as
    // "5,30", "5,999" as "5,99" (cut, not rounded). An amount whose whole part or cents
    // are not all digits (",50", "1a,00", "-5,00") throws core::ConversionError and
    // leaves Numero and Extenso as they were.
    const QString &Numero() const { return m_numero; }
    void setNumero(const QString &numero);

    // The words; empty until an amount or a word is set. Writing it directly replaces
    // the text without working anything out.
    const QString &Extenso() const { return m_extenso; }
    void setExtenso(const QString &extenso) { m_extenso = extenso; }

private:
    void escrever() { setNumero(m_numero); }

    QString m_moeda = QStringLiteral("Real");
    QString m_pluralMoeda = QStringLiteral("Reais");
    QString m_fracao = QStringLiteral("centavo");
    QString m_pluralFracao = QStringLiteral("centavos");
    QString m_numero = QStringLiteral("0,00");
    QString m_extenso;
};
