/*
 * Converts the values that code or the user hands a field into the type the field stores, and
 * reads the active row's value back in typed forms. A Field holds no value itself: value(),
 * oldValue() and setValue() go through the owning Dataset. Because of that, every typed getter
 * starts from value() and gives an empty, zero or false result when it is invalid. convert() maps
 * any input variant to the storage type chosen by the field's type and throws ds::Error when it
 * cannot. The text and display getters work the other way, through the core formatting helpers,
 * and through the cp1252 code page for blobs.
 */
#include "dataset/Field.h"

#include "core/CalendarTime.h"
#include "core/Cp1252.h"
#include "core/Format.h"
#include "core/Money.h"
#include "dataset/Dataset.h"

#include <cmath>

namespace ds {

namespace {

// A fraction becomes a whole number the way the program always rounded them:
// halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
qint64 roundHalfEven(double value) { return qint64(std::nearbyint(value)); }

// Blanks around the number are ignored. Anything toLongLong refuses throws ds::Error naming the
// text, and that includes an empty text, so callers that read blank as null check for it before
// calling.
qint64 textToInteger(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return n;
}

// [[noreturn]] lets the branches of convert() end with this call and no return. The message quotes
// the value's text and the field's display label.
[[noreturn]] void conversionError(const Field &field, const QVariant &value)
{
    throw Error(QStringLiteral("'%1' não é um valor válido para o campo '%2'.")
                    .arg(value.toString(), field.displayLabel()));
}

} // namespace

// The name is upper-cased once here, so fieldName() returns it in upper case whatever the
// declaration used.
Field::Field(Dataset *dataset, const QString &name, FieldType type, FieldKind kind)
    : m_dataset(dataset), m_name(name.toUpper()), m_type(type), m_kind(kind)
{
}

// The field keeps no value of its own: the dataset decides which row is active and reads or writes
// that row.
QVariant Field::value() const { return m_dataset->readValue(*this); }

QVariant Field::oldValue() const { return m_dataset->oldValue(*this); }

void Field::setValue(const QVariant &value) { m_dataset->storeValue(*this, value); }

QVariant Field::convert(const QVariant &value) const
{
    // Invalid and null inputs both become an invalid QVariant, which is the one form of null the
    // getters test with isValid().
    if (!value.isValid() || value.isNull())
        return {};
    const auto mt = value.metaType().id();
    const bool isText = mt == QMetaType::QString;
    // The text is worked out only for QString inputs. The numeric and date branches below use it
    // for blank checks and parsing.
    const QString text = isText ? value.toString() : QString();
    switch (m_type) {
    case FieldType::Unknown:
        return value;
    case FieldType::String:
    case FieldType::Memo: {
        QString s;
        if (isText)
            s = text;
        else if (mt == QMetaType::QDateTime)
            s = core::dateTimeToStr(value.toDateTime());
        else if (mt == QMetaType::QDate)
            s = core::dateToStr(value.toDate());
        else if (mt == QMetaType::Double)
            s = core::formatFloat(QString(), value.toDouble());
        else if (value.canConvert<core::Money>() && mt == qMetaTypeId<core::Money>())
            s = core::formatFloat(QString(), value.value<core::Money>().toDouble());
        else if (mt == QMetaType::QByteArray)
            s = cp1252::decode(value.toByteArray());
        else
            s = value.toString();
        // Only String fields are cut, and only when the size is above zero, so 0 means no limit
        // and Memo is never cut. For example, size 3 with "ABCDE" stores "ABC".
        if (m_type == FieldType::String && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return s;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (isText) {
            // Blank text is null, not 0, so clearing an edit leaves the column empty instead of
            // writing zero.
            if (text.trimmed().isEmpty())
                return {};
            n = textToInteger(text);
        } else if (mt == qMetaTypeId<core::Money>()) {
            // Money and floating inputs round halves to even: 2.5 gives 2, 3.5 gives 4 and -1.5
            // gives -2.
            n = roundHalfEven(value.value<core::Money>().toDouble());
        } else if (mt == QMetaType::Double || mt == QMetaType::Float) {
            n = roundHalfEven(value.toDouble());
        } else if (mt == QMetaType::Bool) {
            n = value.toBool() ? 1 : 0;
        } else {
            // Any other type, including a numeric text variant of another metatype, goes through
            // toLongLong; a value it refuses throws.
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok)
                conversionError(*this, value);
        }
        // LargeInt keeps all 64 bits. SmallInt and Integer are checked only against the 32-bit
        // range, so 3000000000 throws for either, while 40000 passes for both.
        if (m_type == FieldType::LargeInt)
            return QVariant::fromValue<qlonglong>(n);
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            throw Error(QStringLiteral("O valor %1 está fora do intervalo do campo '%2'.").arg(n).arg(displayLabel()));
        return QVariant::fromValue<int>(int(n));
    }
    case FieldType::Float: {
        if (isText) {
            if (text.trimmed().isEmpty())
                return {};
            // Text for a Float field is parsed by core::strToFloat; a blank text is null rather
            // than zero.
            return core::strToFloat(text);
        }
        if (mt == qMetaTypeId<core::Money>())
            return value.value<core::Money>().toDouble();
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            conversionError(*this, value);
        return d;
    }
    case FieldType::Money: {
        // Blank text is null. Every other input, text included, is handed to
        // core::moneyFromVariant, which decides what it accepts.
        if (isText && text.trimmed().isEmpty())
            return {};
        return QVariant::fromValue(core::moneyFromVariant(value));
    }
    case FieldType::DateTime: {
        // Held as calendar values: the day and time of day of what was given, with no zone,
        // so that a midnight skipped by daylight saving is still that day. A value with no
        // day is null, never an invalid date that the post would write as NULL.
        QDateTime calendar;
        // Only date-times, dates and text are accepted; a number given to a date field throws
        // instead of being read as a day count.
        if (mt == QMetaType::QDateTime)
            calendar = core::calendarDateTime(value.toDateTime());
        else if (mt == QMetaType::QDate)
            calendar = core::calendarDateTime(value.toDate());
        else if (isText) {
            if (text.trimmed().isEmpty())
                return {};
            calendar = core::strToDateTime(text);
        } else
            conversionError(*this, value);
        if (!calendar.isValid())
            return {};
        return calendar;
    }
    // Byte arrays pass through untouched. Text is checked by cp1252::refusal, and a non-empty
    // refusal message is thrown as the error.
    case FieldType::Blob:
        if (mt == QMetaType::QByteArray)
            return value;
        if (isText) {
            // A blob that holds text (remarks typed in a memo) is stored in the code page:
            // a character it has no place for is refused, never stored as '?'.
            if (const QString refused = cp1252::refusal(displayLabel(), text); !refused.isEmpty())
                throw Error(refused);
            return cp1252::encode(text);
        }
        // conversionError never returns, so control cannot fall into the Boolean case.
        conversionError(*this, value);
    case FieldType::Boolean:
        if (isText) {
            // Text is trimmed and upper-cased, so " s " reads true. Only S, TRUE, 1 and N, FALSE,
            // 0 are accepted; any other text throws instead of reading false.
            const QString t = text.trimmed().toUpper();
            if (t == QLatin1String("S") || t == QLatin1String("TRUE") || t == QLatin1String("1"))
                return true;
            if (t == QLatin1String("N") || t == QLatin1String("FALSE") || t == QLatin1String("0"))
                return false;
            conversionError(*this, value);
        }
        return value.toBool();
    }
    // Reached only for a field type the switch does not list; the value is kept as given.
    return value;
}

// Null gives an empty string. Float and Money use core::formatFloat with no format, Boolean gives
// the fixed words True and False, and a Blob is decoded from cp1252.
QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (m_type) {
    case FieldType::Float:
        return core::formatFloat(QString(), v.toDouble());
    case FieldType::Money:
        return core::formatFloat(QString(), v.value<core::Money>().toDouble());
    case FieldType::DateTime:
        return core::dateTimeToStr(asDateTime());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return cp1252::decode(v.toByteArray());
    default:
        return v.toString();
    }
}

// When onSetText is set, the hook alone decides what is stored: setValue is not called here.
void Field::setAsString(const QString &text)
{
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    setValue(text);
}

// Follows the rules of asLargeInt, including the throw for non-numeric text.
int Field::asInteger() const { return int(asLargeInt()); }

// Null reads as 0. Money and Float round halves to even, and String or Memo must hold a whole
// number. So 12.5 in a Float field gives 12, while "12,5" in a String field throws.
qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    if (m_type == FieldType::Money)
        return roundHalfEven(v.value<core::Money>().toDouble());
    if (m_type == FieldType::Float)
        return roundHalfEven(v.toDouble());
    if (m_type == FieldType::String || m_type == FieldType::Memo)
        return textToInteger(v.toString());
    return v.toLongLong();
}

// Null reads as 0. String and Memo are parsed by core::strToFloat, and Money is converted to
// double.
double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    if (m_type == FieldType::Money)
        return v.value<core::Money>().toDouble();
    if (m_type == FieldType::String || m_type == FieldType::Memo)
        return core::strToFloat(v.toString());
    return v.toDouble();
}

core::Money Field::asMoney() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    return core::moneyFromVariant(v);
}

void Field::setAsMoney(const core::Money &v) { setValue(QVariant::fromValue(v)); }

// String fields are parsed as text. Dates and date-times are made calendar values, so the
// computer's time zone never moves the day shown.
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    if (m_type == FieldType::String)
        return core::strToDateTime(v.toString());
    if (v.metaType().id() == QMetaType::QDate)
        return core::calendarDateTime(v.toDate());
    return core::calendarDateTime(v.toDateTime());
}

// A String field reads true only for S or TRUE after trimming. Unlike convert(), "1" in a String
// field reads false here.
bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid())
        return false;
    if (m_type == FieldType::String) {
        const QString t = v.toString().trimmed().toUpper();
        return t == QLatin1String("S") || t == QLatin1String("TRUE");
    }
    return v.toBool();
}

// A string value is encoded to the cp1252 code page. Any other value goes through toByteArray, so
// null gives an empty array.
QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.metaType().id() == QMetaType::QString)
        return cp1252::encode(v.toString());
    return v.toByteArray();
}

// The order of choice is: the onGetText hook, then null as empty text, then the declared display
// format by type. After that, Money falls back to the "#,##0.00" pattern and everything else to
// asString().
QString Field::displayText() const
{
    if (onGetText)
        return onGetText(*this);
    const QVariant v = value();
    if (!v.isValid())
        return {};
    if (!m_displayFormat.isEmpty()) {
        if (m_type == FieldType::Money)
            return core::formatMoney(v.value<core::Money>(), m_displayFormat);
        // Any type isNumeric accepts that is not Money is formatted through its double value with
        // the declared format.
        if (isNumeric(m_type))
            return core::formatFloat(m_displayFormat, v.toDouble());
        if (m_type == FieldType::DateTime)
            return core::formatDateTime(m_displayFormat, asDateTime());
    }
    if (m_type == FieldType::Money)
        return core::formatMoney(v.value<core::Money>(), QStringLiteral("#,##0.00"));
    return asString();
}

} // namespace ds
