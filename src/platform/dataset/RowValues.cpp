/*
 * Holds one row's values either loose, as a vector of variants, or packed into a single byte
 * buffer laid out as described below. pack() encodes each value as a tag byte and its payload, and
 * values it cannot encode stay beside the buffer in an overlay. value() reads the loose vector, or
 * looks in the overlay and then decodes from the buffer. set() on a packed row writes to the
 * overlay instead of re-encoding, while resize() unpacks the row first.
 */
#include "dataset/RowValues.h"

#include "core/Money.h"

#include <QDateTime>
#include <QVarLengthArray>
#include <cstring>

namespace ds {

// Packed layout:
//   uint16 count, uint8 offset width (2 or 4),
//   one offset per group of 16 values (where the group's first value starts, counted from
//   the start of the values),
//   then each value: a tag byte and its payload.
// Reading a value walks at most 15 values of its group.

namespace {

// Each value's first byte in the buffer is one of these tags, so encode, skip and decode must
// agree on the payload each tag carries.
enum Tag : quint8 {
    TagNull,
    TagInt,
    TagLong,
    TagDouble,
    TagMoney,
    TagLatin1,   // uint16 length + bytes
    TagUtf16,    // uint32 length + 2 bytes a character
    TagDateTime, // int64 julian day, int32 msecs of the day, uint8 time zone kind
    TagBytes,    // uint32 length + bytes
    TagBool,
    TagDate,     // int64 julian day
    TagTime,     // int32 msecs of the day
    TagLoose,    // kept beside the buffer
};

constexpr int groupSize = 16;
// Two bytes of value count, then one byte giving the offset width.
constexpr int headerSize = 3;

// Writes the raw bytes in the host's order; get reads them back through memcpy, so values may sit
// at any unaligned position in the buffer.
template <typename T>
void put(QByteArray &out, T v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

template <typename T>
T get(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool fitsLatin1(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Appends the value; false when the buffer cannot hold it (then only a TagLoose is written).
bool encode(QByteArray &out, const QVariant &v)
{
    if (!v.isValid()) {
        out.append(char(TagNull));
        return true;
    }
    const int type = v.typeId();
    switch (type) {
    case QMetaType::Int:
        out.append(char(TagInt));
        put<qint32>(out, v.toInt());
        return true;
    case QMetaType::LongLong:
        out.append(char(TagLong));
        put<qint64>(out, v.toLongLong());
        return true;
    case QMetaType::Double:
        out.append(char(TagDouble));
        put<double>(out, v.toDouble());
        return true;
    case QMetaType::Bool:
        out.append(char(TagBool));
        out.append(char(v.toBool() ? 1 : 0));
        return true;
    case QMetaType::QString: {
        const QString s = v.toString();
        // Texts of at most 65535 characters, all within Latin-1, take one byte a character: "abc"
        // costs 1+2+3 = 6 bytes here, against 1+4+6 = 11 as UTF-16.
        if (s.size() <= 0xFFFF && fitsLatin1(s)) {
            out.append(char(TagLatin1));
            put<quint16>(out, quint16(s.size()));
            const qsizetype at = out.size();
            out.resize(at + s.size());
            char *to = out.data() + at;
            for (QChar c : s)
                *to++ = char(c.unicode());
        } else {
            out.append(char(TagUtf16));
            put<quint32>(out, quint32(s.size()));
            out.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
        }
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        out.append(char(TagBytes));
        put<quint32>(out, quint32(b.size()));
        out.append(b);
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Invalid date-times, and those with any time spec other than UTC or local time, fall
        // through to TagLoose and are kept unchanged in the overlay.
        if (!dt.isValid() || (dt.timeSpec() != Qt::UTC && dt.timeSpec() != Qt::LocalTime))
            break;
        out.append(char(TagDateTime));
        put<qint64>(out, dt.date().toJulianDay());
        put<qint32>(out, dt.time().msecsSinceStartOfDay());
        out.append(char(dt.timeSpec() == Qt::UTC ? 1 : 0));
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            break;
        out.append(char(TagDate));
        put<qint64>(out, d.toJulianDay());
        return true;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            break;
        out.append(char(TagTime));
        put<qint32>(out, t.msecsSinceStartOfDay());
        return true;
    }
    default:
        // Money is stored as its scaled 64-bit integer and rebuilt from it by decode.
        if (type == qMetaTypeId<core::Money>()) {
            out.append(char(TagMoney));
            put<qint64>(out, v.value<core::Money>().scaled());
            return true;
        }
        break;
    }
    // Any other type writes a bare tag with no payload, so skip still steps over it; the caller
    // keeps the variant itself.
    out.append(char(TagLoose));
    return false;
}

// The position after the value at p.
const char *skip(const char *p)
{
    // The sizes here must match what encode writes; a date-time is 8 + 4 + 1 = 13 bytes after its
    // tag.
    switch (quint8(*p++)) {
    case TagInt:
    case TagTime:
        return p + 4;
    case TagLong:
    case TagDouble:
    case TagMoney:
    case TagDate:
        return p + 8;
    case TagBool:
        return p + 1;
    case TagLatin1:
        return p + 2 + get<quint16>(p);
    case TagUtf16:
        return p + 4 + 2 * qsizetype(get<quint32>(p));
    case TagBytes:
        return p + 4 + get<quint32>(p);
    case TagDateTime:
        return p + 13;
    // Null and loose values are only their tag byte.
    default:  // null, loose
        return p;
    }
}

QVariant decode(const char *p)
{
    const quint8 tag = quint8(*p++);
    switch (tag) {
    case TagInt:
        return get<qint32>(p);
    case TagLong:
        return QVariant(qlonglong(get<qint64>(p)));
    case TagDouble:
        return get<double>(p);
    case TagMoney:
        return QVariant::fromValue(core::Money::fromScaled(get<qint64>(p)));
    case TagBool:
        return bool(*p);
    case TagLatin1:
        return QString::fromLatin1(p + 2, get<quint16>(p));
    case TagUtf16:
        return QString(reinterpret_cast<const QChar *>(p + 4), qsizetype(get<quint32>(p)));
    case TagBytes:
        return QByteArray(p + 4, get<quint32>(p));
    case TagDateTime:
        return QDateTime(QDate::fromJulianDay(get<qint64>(p)), QTime::fromMSecsSinceStartOfDay(get<qint32>(p + 8)),
                         p[12] ? Qt::UTC : Qt::LocalTime);
    case TagDate:
        return QDate::fromJulianDay(get<qint64>(p));
    case TagTime:
        return QTime::fromMSecsSinceStartOfDay(get<qint32>(p));
    // Null and loose both give an invalid variant; value() checks the overlay first, so a loose
    // value's real content comes from there.
    default:
        return {};
    }
}

} // namespace

void RowValues::resize(int count)
{
    if (count == m_count)
        return;
    // A packed buffer fixes its count and group offsets, so it is unpacked before its size
    // changes.
    if (isPacked()) {
        *this = unpacked();
    }
    m_loose.resize(count);
    m_count = count;
}

const QVariant *RowValues::overlay(int index) const
{
    for (const auto &e : m_extra)
        if (e.first == index)
            return &e.second;
    return nullptr;
}

QVariant RowValues::value(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    if (!isPacked())
        return m_loose.at(index);
    if (!m_extra.isEmpty())
        if (const QVariant *v = overlay(index))
            return *v;
    return packedValue(index);
}

QVariant RowValues::packedValue(int index) const
{
    const char *base = m_packed.constData();
    // Index 37 lies in group 2: reading starts at that group's offset and skips the 5 values 32 to
    // 36.
    const int groups = (m_count + groupSize - 1) / groupSize;
    // The width byte, 2 or 4, sets how long each group offset is and so where the values begin.
    const bool wide = base[2] == 4;
    const char *values = base + headerSize + groups * (wide ? 4 : 2);
    const int group = index / groupSize;
    const quint32 offset = wide ? get<quint32>(base + headerSize + group * 4) : get<quint16>(base + headerSize + group * 2);
    const char *p = values + offset;
    for (int i = group * groupSize; i < index; ++i)
        p = skip(p);
    return decode(p);
}

void RowValues::set(int index, const QVariant &value)
{
    // A negative index is ignored. An index past the end grows the row, and resize unpacks it on
    // the way.
    if (index < 0)
        return;
    if (index >= m_count)
        resize(index + 1);
    if (!isPacked()) {
        m_loose[index] = value;
        return;
    }
    // On a packed row a new value goes into the overlay, and value() returns it ahead of the
    // encoded one; setting the same index again replaces the overlay entry.
    for (auto &e : m_extra)
        if (e.first == index) {
            e.second = value;
            return;
        }
    m_extra.append({index, value});
}

void RowValues::pack()
{
    // An empty row stays unpacked.
    if (isPacked() || m_count == 0)
        return;
    // The values are encoded into a buffer the thread keeps, then copied once behind the
    // header: a row costs one allocation, of its exact size.
    static thread_local QByteArray values;
    values.truncate(0);
    const int groups = (m_count + groupSize - 1) / groupSize;
    QVarLengthArray<quint32, 16> offsets(groups);
    QVector<std::pair<int, QVariant>> extra;
    for (int i = 0; i < m_count; ++i) {
        // Offsets are counted from the start of the values, not of the buffer, so they stay the
        // same whatever width the header ends up with.
        if (i % groupSize == 0)
            offsets[i / groupSize] = quint32(values.size());
        if (!encode(values, m_loose.at(i)))
            extra.append({i, m_loose.at(i)});
    }
    // Offsets need four bytes only when the values pass 65535 bytes. For 40 values that gives 3
    // groups and a header of 3 + 3*2 = 9 bytes.
    const bool wide = values.size() > 0xFFFF;
    const qsizetype header = headerSize + qsizetype(groups) * (wide ? 4 : 2);
    QByteArray out(header + values.size(), Qt::Uninitialized);
    char *p = out.data();
    const quint16 count = quint16(m_count);
    std::memcpy(p, &count, sizeof count);
    p[2] = char(wide ? 4 : 2);
    for (int g = 0; g < groups; ++g) {
        if (wide) {
            std::memcpy(p + headerSize + g * 4, &offsets[g], 4);
        } else {
            const quint16 narrow = quint16(offsets[g]);
            std::memcpy(p + headerSize + g * 2, &narrow, 2);
        }
    }
    std::memcpy(p + header, values.constData(), size_t(values.size()));
    // A buffer grown past 64 KiB is released rather than kept for the thread's next row.
    if (values.capacity() > 0x10000)
        values = QByteArray();  // a row of long texts: its room is not kept
    m_packed = std::move(out);
    // After packing, the loose vector is freed and the overlay holds only the values encode could
    // not take.
    m_loose = QVector<QVariant>();
    m_extra = std::move(extra);
}

RowValues RowValues::unpacked() const
{
    if (!isPacked())
        return *this;
    // Built through value(), so overlay entries override what is in the buffer.
    RowValues loose(m_count);
    for (int i = 0; i < m_count; ++i)
        loose.m_loose[i] = value(i);
    return loose;
}

qsizetype RowValues::memoryUse() const
{
    // Counts capacities, plus the characters of texts held loose; texts in the packed buffer are
    // already inside its capacity.
    qsizetype bytes = sizeof(RowValues) + m_packed.capacity() + m_loose.capacity() * qsizetype(sizeof(QVariant))
                      + m_extra.capacity() * qsizetype(sizeof(std::pair<int, QVariant>));
    for (const QVariant &v : m_loose)
        if (v.typeId() == QMetaType::QString)
            bytes += v.toString().capacity() * 2;
    return bytes;
}

} // namespace ds
