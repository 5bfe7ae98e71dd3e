#pragma once
#include <QFlags>
#include <QString>
#include <stdexcept>

namespace ds {

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

enum class FieldType { Unknown, SmallInt, Integer, LargeInt, Float, Money, String, Memo, DateTime, Blob, Boolean };
enum class FieldKind { Data, Calculated, Lookup };

// Whole numbers, floats and money: formatted by number pictures, shown right-aligned.
inline bool isNumeric(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Money:
        return true;
    default:
        return false;
    }
}

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A misuse of a dataset or a refused value (field not found, not in edit mode,
// required field empty ...). The message is shown to the user as it is.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A write whose row another program changed or deleted since this one read it: nothing was
// written, and the dataset stands in browse on the row as the database holds it now.
class RowChanged : public Error {
public:
    RowChanged(const QString &message, bool gone) : Error(message), m_gone(gone) {}
    bool gone() const { return m_gone; }

private:
    bool m_gone;
};

// Stable identity of a row while the dataset stays open.
struct Bookmark {
    quint64 id = 0;
    bool valid() const { return id != 0; }
    bool operator==(const Bookmark &) const = default;
};

} // namespace ds
