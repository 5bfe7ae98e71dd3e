#pragma once
#include "db/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace db {

class Connection;

// What a column of a table holds, as the database's catalogue declares it.
struct ColumnDomain {
    ColumnType type = ColumnType::Unknown;
    int scale = 0;    // negative for scaled numbers (NUMERIC(9,2) kept in 32 bits: -2)
    int length = 0;   // characters, for text
    int charSet = 0;  // 53 = WIN1252, 1 = OCTETS
};

// The domain of table.column (names as the catalogue has them, any case); none when the
// catalogue has no such column or cannot be read now. The catalogue is read once per table
// and connection (again when a column is asked for that it did not have).
std::optional<ColumnDomain> columnDomain(Connection &connection, const QString &table, const QString &column);

// The values a whole-number column holds (scaled ones too), in units of 10^scale; none for the
// other types (a DOUBLE PRECISION takes any finite number, a dialect-1 NUMERIC(15,2) is one).
struct NumberRange {
    qint64 low = 0;
    qint64 high = 0;
    int scale = 0;
    // "de -21.474.836,47 a 21.474.836,47"
    QString text() const;
};
std::optional<NumberRange> numberRange(const ColumnDomain &domain);

// A number as a column of this scale receives it: in units of 10^scale, halves away from zero
// (a double read as the decimal of 15 significant digits it stands for). None when it is no
// number or goes beyond 64 bits.
std::optional<qint64> scaledNumber(const QVariant &value, int scale);

// Whether a number fits a column of the domain: the value the column would receive is within
// its range. Anything else (null, text, another type of column) fits as far as this goes.
bool fitsColumn(const ColumnDomain &domain, const QVariant &value);

// A text the database's character set has no place for some characters of. It is refused
// before anything reaches the server: converted, those characters would be stored as '?' and
// a look-up would find a record that has '?' where they stand.
class UnencodableText : public std::invalid_argument {
public:
    UnencodableText(const QString &text, const QStringList &characters);
    QString text() const { return m_text; }
    QStringList characters() const { return m_characters; }
    // "中, 😀"
    QString characterList() const;

private:
    QString m_text;
    QStringList m_characters;
};

// Throws UnencodableText when the text has characters the database cannot keep.
void requireEncodable(const QString &text);

} // namespace db
