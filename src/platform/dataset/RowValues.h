#pragma once
#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <utility>

namespace ds {

// The values of one row, by field index. A row being edited keeps them loose (one QVariant
// each); a stored row keeps them packed in one buffer, a few bytes a value, since a wide
// table of tens of thousands of rows would otherwise take hundreds of megabytes. Values
// written into a packed row (calculated fields) sit beside the buffer.
class RowValues {
public:
    RowValues() = default;
    explicit RowValues(int count) : m_loose(count), m_count(count) {}

    int size() const { return m_count; }
    void resize(int count);
    bool isPacked() const { return !m_packed.isEmpty(); }

    QVariant value(int index) const;
    QVariant operator[](int index) const { return value(index); }
    void set(int index, const QVariant &value);

    // Packs the values of the loose row; the values the buffer cannot hold stay loose.
    void pack();
    // Every value loose again (for an edit buffer).
    RowValues unpacked() const;

    // Bytes held, for measuring.
    qsizetype memoryUse() const;

private:
    QVariant packedValue(int index) const;
    const QVariant *overlay(int index) const;

    QByteArray m_packed;                       // see RowValues.cpp for the layout
    QVector<QVariant> m_loose;                 // all values, when not packed
    QVector<std::pair<int, QVariant>> m_extra;  // values set on a packed row
    int m_count = 0;
};

} // namespace ds
