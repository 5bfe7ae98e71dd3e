#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ds {

// A filter text that cannot be understood or applied.
struct FilterError : std::runtime_error {
    explicit FilterError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The in-memory filter of a dataset, parsed once and evaluated per row.
//
//   condition := condition OR condition | condition AND condition | NOT condition
//              | ( condition ) | TRUE | FALSE
//              | operand (= <> < > <= >=) operand | operand LIKE operand
//              | operand IS [NOT] NULL
//   operand   := FIELD_NAME | [Field Name] | 'text' (quote doubled inside) | 123 | -1.5
//
// Keywords are case-insensitive; an empty text lets every row through.
// Parentheses and NOT nest at most 64 deep; deeper is a FilterError.
// Values compare by the field's type: a date field against 'dd/mm/yyyy' or
// 'dd/mm/yyyy hh:mm[:ss]' compares whole timestamps, so a date with no time
// is midnight ('05/03/2026' equals 05/03/2026 00:00 only), by the day and
// time the value holds, whatever its time zone; a number field
// against a number or a numeric text numerically; text as text, trailing
// blanks ignored, case-sensitive unless asked otherwise. LIKE takes "%" for
// any run and "_" for one character. A null value (an invalid or null
// QVariant; the empty text is not null) makes a comparison unknown, as in
// SQL: NOT unknown is unknown, unknown AND false is false, unknown OR true is
// true, and a row passes only when the whole filter is true.
class FilterExpression {
public:
    using FieldValue = std::function<QVariant(const QString &fieldName)>;

    FilterExpression() = default; // lets every row through

    // Throws FilterError with the reason and the position (from 1).
    static FilterExpression parse(const QString &text);

    // The field names the filter reads, as written, each once.
    const QStringList &fieldNames() const { return fields_; }

    // Throws FilterError when a value cannot be compared with its literal
    // (a date field against 'abc').
    bool evaluate(const FieldValue &fieldValue, bool caseInsensitive) const;

    // A column of the SQL text a filter's field reads; no name when the field is none.
    struct SqlColumn {
        QString name;
        bool text = false;  // a text column (CHAR, VARCHAR)
    };
    // The filter, case-sensitive, as an SQL condition that passes exactly the rows it
    // passes; empty when it cannot be said so. Only these are: a text column equal or
    // different to a quoted text of plain ASCII, a column IS [NOT] NULL, TRUE, FALSE, and
    // AND, OR, NOT and parentheses over them (unknown behaves alike on both sides).
    QString sqlCondition(const std::function<SqlColumn(const QString &field)> &column) const;

    struct Node; // the parsed tree, private to the implementation

private:
    std::shared_ptr<const Node> root_;
    QStringList fields_;
};

// Literals for a filter built from typed values. The text in quotes, every quote inside
// doubled: "D'Ávila" gives 'D''Ávila'.
QString filterTextLiteral(const QString &text);
// 'dd/mm/yyyy', with " hh:mm:ss" when the value has a time of day. Throws FilterError for
// a null date.
QString filterDateLiteral(const QDate &date);
QString filterDateLiteral(const QDateTime &value);

} // namespace ds
