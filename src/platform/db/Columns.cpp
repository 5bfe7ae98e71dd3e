/*
 * Checks, before a value goes to the server, whether it suits the column it is meant for.
 * columnDomain reads a table's column types from the catalogue tables and keeps them in a static
 * map per connection. That map is cleared when the connection's database name changes and dropped
 * when the connection is destroyed. fitsColumn asks numberRange for a whole-number column's limits
 * and scaledNumber for the value in units of 10^scale; scaledNumber sends Money and integers to
 * rescaled and doubles to scaledDouble. requireEncodable refuses text in which cp1252::unencodable
 * finds characters.
 */
#include "db/Columns.h"

#include "core/Cp1252.h"
#include "core/Money.h"
#include "db/Connection.h"
#include "db/Transaction.h"

#include <QHash>
#include <QPointer>
#include <cmath>
#include <limits>

namespace db {

namespace {

// v * 10^-scale, rounded half away from zero. The double is read as the decimal
// of 15 significant digits it stands for, so 1.005 at two places gives 101 and
// not the 100 its binary neighbour 1.00499999... would.
std::optional<qint64> scaledDouble(double v, int scale)
{
    if (!std::isfinite(v))
        return std::nullopt;
    if (v == 0)
        return 0;
    // Fourteen decimals give one digit before the point and fourteen after, so digits always has
    // 15 characters.
    const QString e = QString::number(std::fabs(v), 'e', 14);  // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    // 1.005 at scale -2: e is 1.00500000000000e+00, digits 100500000000000, and shift is 0 - 14 +
    // 2 = -12.
    const int shift = e.mid(ePos + 1).toInt() - 14 - scale;  // value = digits * 10^shift
    qint64 r = 0;
    if (shift >= 0) {
        r = digits.toLongLong();
        for (int k = 0; k < shift; ++k) {
            // Checked before each multiplication, so r never wraps past the 64-bit limit.
            if (r > std::numeric_limits<qint64>::max() / 10)
                return std::nullopt;
            r *= 10;
        }
    } else {
        // Continuing 1.005: keep is 15 - 12 = 3, so r = 100, and digit 3 is '5', which rounds it
        // up to 101.
        const qsizetype keep = digits.size() + shift;
        if (keep > 0)
            r = digits.left(keep).toLongLong();
        // keep 0 means the value is below one unit but may round up: 0.007 at scale -2 has shift
        // -15, keep 0 and first digit '7', giving 1. A negative keep leaves 0.
        if (keep >= 0 && keep < digits.size() && digits.at(keep) >= u'5')
            ++r;
    }
    return v < 0 ? -r : r;
}

// An exact number of 10^fromScale units (an integer: 0; Money: -4) in units of
// 10^toScale, halves away from zero.
std::optional<qint64> rescaled(qint64 v, int fromScale, int toScale)
{
    // Runs only when the target unit is smaller, multiplying once per power of ten, with the same
    // overflow guard in both signs.
    for (int k = toScale; k < fromScale; ++k) {
        if (v > std::numeric_limits<qint64>::max() / 10 || v < std::numeric_limits<qint64>::min() / 10)
            return std::nullopt;
        v *= 10;
    }
    if (toScale > fromScale) {
        // Past 18 powers of ten the divisor would no longer fit in 64 bits, so 0 is returned
        // without building it.
        if (toScale - fromScale > 18)
            return 0;
        qint64 unit = 1;
        for (int k = fromScale; k < toScale; ++k)
            unit *= 10;
        // rest keeps v's sign. Money 12345 (1.2345) to scale -2 gives 123 with rest 45, which
        // stays. -12350 gives -123 with rest -50, and 2 * -50 <= -100 makes it -124.
        const qint64 rest = v % unit;
        v /= unit;
        if (2 * rest >= unit)
            ++v;
        else if (2 * rest <= -unit)
            --v;
    }
    return v;
}

// Bool counts as a whole number, so true is rescaled as 1.
bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The catalogue's type numbers (RDB$FIELDS.RDB$FIELD_TYPE).
ColumnType catalogueType(int type, int subType)
{
    switch (type) {
    case 7: return ColumnType::SmallInt;
    case 8: return ColumnType::Integer;
    case 16: return ColumnType::BigInt;
    case 10: return ColumnType::Float;
    case 27: return ColumnType::Double;
    case 14:
    case 37: return ColumnType::Text;
    case 35: return ColumnType::Timestamp;
    case 12: return ColumnType::Date;
    case 13: return ColumnType::Time;
    // Blob subtype 1 becomes TextBlob. Any code not listed becomes Unknown, which numberRange
    // gives no range.
    case 261: return subType == 1 ? ColumnType::TextBlob : ColumnType::Blob;
    case 23: return ColumnType::Boolean;
    default: return ColumnType::Unknown;
    }
}

using TableDomains = QHash<QString, ColumnDomain>;

// database is the name the cached tables were read from. Tables are keyed by upper-case name,
// columns by trimmed catalogue name.
struct Catalogue {
    QString database;
    QHash<QString, TableDomains> tables;
};

QHash<const Connection *, Catalogue> &catalogues()
{
    static QHash<const Connection *, Catalogue> all;
    return all;
}

// The catalogue pads names, hence TRIM. table must already be upper case to match. Anything thrown
// here is caught by columnDomain, which then answers none.
TableDomains readTable(Connection &connection, const QString &table)
{
    TableDomains out;
    QuietErrors quiet(connection);
    Statement st(connection, &connection.readTransaction());
    st.prepare(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
                              "F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID "
                              "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                              "WHERE RF.RDB$RELATION_NAME = :TABELA"));
    st.setParam(QStringLiteral("TABELA"), table);
    st.execute();
    while (st.fetch()) {
        ColumnDomain d;
        d.type = catalogueType(st.value(1).toInt(), st.value(2).toInt());
        d.scale = st.value(3).toInt();
        d.length = st.value(4).toInt();
        d.charSet = st.value(5).toInt();
        out.insert(st.value(0).toString(), d);
    }
    return out;
}

// -2147483648 at scale -2 becomes -21.474.836,48. 5 at scale -2 is first padded to 005, giving
// 0,05.
QString groupedDigits(qint64 units, int scale)
{
    const bool negative = units < 0;
    QString digits = QString::number(units).remove(u'-');
    const int places = -scale;
    if (places > 0 && digits.size() <= places)
        digits = QString(places - digits.size() + 1, u'0') + digits;
    QString whole = places > 0 ? digits.left(digits.size() - places) : digits;
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    QString out = negative ? QStringLiteral("-") + whole : whole;
    if (places > 0)
        out += u',' + digits.right(places);
    return out;
}

} // namespace

std::optional<ColumnDomain> columnDomain(Connection &connection, const QString &table, const QString &column)
{
    if (table.isEmpty() || column.isEmpty() || !connection.connected())
        return std::nullopt;
    auto &all = catalogues();
    if (!all.contains(&connection))
        QObject::connect(&connection, &QObject::destroyed, [key = &connection] { catalogues().remove(key); });
    Catalogue &cat = all[&connection];
    if (cat.database != connection.databaseName()) {
        cat.tables.clear();
        cat.database = connection.databaseName();
    }
    const QString t = table.toUpper(), c = column.toUpper();
    auto it = cat.tables.find(t);
    // A missing column re-reads its whole table and replaces that entry, so a column added later
    // is found on the next ask.
    if (it == cat.tables.end() || !it->contains(c)) {
        try {
            it = cat.tables.insert(t, readTable(connection, t));
        } catch (const std::exception &) {
            return std::nullopt;  // the server checks what it receives in any case
        }
    }
    const auto found = it->constFind(c);
    if (found == it->constEnd())
        return std::nullopt;
    return *found;
}

QString NumberRange::text() const
{
    return QStringLiteral("de %1 a %2").arg(groupedDigits(low, scale), groupedDigits(high, scale));
}

std::optional<NumberRange> numberRange(const ColumnDomain &domain)
{
    switch (domain.type) {
    case ColumnType::SmallInt:
        // Limits are in units of 10^scale: a NUMERIC(9,2) kept in 32 bits spans -2147483648 to
        // 2147483647 hundredths.
        return NumberRange{std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), domain.scale};
    case ColumnType::Integer:
        return NumberRange{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), domain.scale};
    case ColumnType::BigInt:
        return NumberRange{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), domain.scale};
    default:
        return std::nullopt;
    }
}

std::optional<qint64> scaledNumber(const QVariant &value, int scale)
{
    if (value.metaType() == QMetaType::fromType<core::Money>())
        return rescaled(value.value<core::Money>().scaled(), -4, scale);
    if (isIntegral(value))
        return rescaled(value.toLongLong(), 0, scale);
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return scaledDouble(d, scale);
}

bool fitsColumn(const ColumnDomain &domain, const QVariant &value)
{
    const auto range = numberRange(domain);
    // Without a range, or for null or text, the check passes and the server judges the value.
    if (!range || !value.isValid() || value.isNull() || value.typeId() == QMetaType::QString)
        return true;
    const auto n = scaledNumber(value, domain.scale);
    if (!n) {
        bool number = false;
        value.toDouble(&number);
        return !number;  // a number beyond 64 bits fits no whole-number column
    }
    return *n >= range->low && *n <= range->high;
}

// The message quotes at most the first 60 characters of text, followed by "...", while text()
// keeps the whole.
UnencodableText::UnencodableText(const QString &text, const QStringList &characters)
    : std::invalid_argument(QStringLiteral("O texto \"%1\" tem caracteres que o banco de dados não aceita: %2.")
                                .arg(text.size() > 60 ? text.left(60) + QStringLiteral("...") : text, characters.join(QStringLiteral(", ")))
                                .toStdString()),
      m_text(text), m_characters(characters)
{
}

QString UnencodableText::characterList() const { return m_characters.join(QStringLiteral(", ")); }

void requireEncodable(const QString &text)
{
    const QStringList bad = cp1252::unencodable(text);
    if (!bad.isEmpty())
        throw UnencodableText(text, bad);
}

} // namespace db
