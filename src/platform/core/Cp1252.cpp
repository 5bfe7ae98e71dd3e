/*
 * Converts text between Windows-1252 bytes and QString, one byte for each UTF-16 unit in both
 * directions. Bytes below 0x80 and from 0xA0 up keep their value as the code point; only 0x80–0x9F
 * go through the table. The reverse lookup is a hash built once from that table. unencodable and
 * refusal let callers reject text before encode would put '?' in place of a character.
 */
#include "core/Cp1252.h"

#include <QHash>

namespace cp1252 {
namespace {

// 0x80..0x9F differ from Latin-1; 0 marks the five unassigned bytes, read as U+FFFD.
constexpr char16_t high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Built on first use as a function-local static; zero entries are skipped, so no character maps
// back to an unassigned byte.
const QHash<char16_t, char> &reverseHigh()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            if (high[i])
                t.insert(high[i], char(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

QString decode(const char *data, qsizetype size)
{
    QString out;
    // The output length equals the byte count, since each byte yields exactly one UTF-16 unit.
    out.resize(size);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b >= 0x80 && b < 0xA0)
            dst[i] = QChar(high[b - 0x80] ? high[b - 0x80] : char16_t(0xFFFD));
        else
            dst[i] = QChar(char16_t(b));
    }
    return out;
}

QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

namespace {

// The same ranges encode writes directly, plus the characters the table maps back.
bool encodable(char16_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || reverseHigh().contains(c); }

} // namespace

QStringList unencodable(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (encodable(text.at(i).unicode()))
            continue;
        // A valid surrogate pair is reported as one item and its low half is skipped; a lone
        // surrogate is reported by itself.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString c = text.mid(i, n);
        // Duplicates are dropped, keeping the order in which characters are first seen.
        if (!out.contains(c))
            out << c;
        i += n - 1;
    }
    return out;
}

QString refusal(const QString &name, const QString &text, const QString &remedy)
{
    const QStringList bad = unencodable(text);
    if (bad.isEmpty())
        return {};
    return QStringLiteral("\"%1\" tem caracteres que o banco de dados não aceita: %2. %3")
        .arg(name, bad.join(QStringLiteral(", ")), remedy.isEmpty() ? QStringLiteral("Apague esses caracteres e tente de novo.") : remedy);
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    // One byte per UTF-16 unit, so a character outside the 16-bit range becomes two '?'.
    out.resize(text.size());
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            dst[i] = char(c);
        } else {
            auto it = reverseHigh().constFind(c);
            dst[i] = it != reverseHigh().constEnd() ? *it : '?';
        }
    }
    return out;
}

} // namespace cp1252
