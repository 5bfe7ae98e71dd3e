#pragma once
// What the dataset's own files share (not part of its interface).
#include "core/Money.h"
#include "dataset/Field.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>

namespace ds::detail {


// Rows asked of the store at a time: few at first, more while a walk goes on.
constexpr int firstBatch = 64;
constexpr int largestBatch = 4096;

// Any change of any dataset's rows makes the cached calculated values of every dataset
// stale (a lookup field may read the changed rows); rows remember the generation they
// were calculated in.
inline std::atomic<quint64> g_generation{1};

inline void bumpGeneration() { ++g_generation; }

inline QString canonicalKey(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("\x01");
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime: {
        // A calendar value: its day and time, whatever time zone it carries.
        const QDateTime dt = v.toDateTime();
        return QString::number(dt.date().toJulianDay()) + QLatin1Char('T') + QString::number(dt.time().msecsSinceStartOfDay());
    }
    default:
        if (v.metaType().id() == qMetaTypeId<core::Money>())
            return QString::number(v.value<core::Money>().toDouble(), 'g', 17);
        return v.toString();
    }
}

// One text standing for the values of several fields, to find rows by key in a hash.
inline QString keyText(const QVariantList &values)
{
    QStringList parts;
    for (const QVariant &v : values)
        parts << canonicalKey(v);
    return parts.join(QChar(0x1F));
}

// Values of one field's type; null equals null only.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x.date() == y.date() && x.time() == y.time();
    }
    return a == b;
}

inline bool isText(const Field *f) { return f->dataType() == FieldType::String || f->dataType() == FieldType::Memo; }

// The value as the database layer wants it bound.
inline QVariant bindable(const QVariant &v)
{
    if (v.isValid() && v.metaType().id() == qMetaTypeId<core::Money>())
        return v.value<core::Money>().toDouble();
    return v;
}

// Restores a pointer member when leaving a scope (also by exception).
template <typename T>
struct Restore {
    T &ref;
    T saved;
    explicit Restore(T &r) : ref(r), saved(r) {}
    ~Restore() { ref = saved; }
};

} // namespace ds::detail
