#pragma once
#include "dataset/Types.h"

#include <QDateTime>
#include <QVariant>
#include <functional>

namespace core { class Money; }

namespace ds {

class Dataset;

// One column of a dataset: its declaration (label, format, size, flags) and typed access
// to the value of the dataset's active row. A null value reads as "" / 0.
class Field {
public:
    Field(Dataset *dataset, const QString &name, FieldType type, FieldKind kind = FieldKind::Data);

    Dataset *dataset() const { return m_dataset; }
    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isData() const { return m_kind == FieldKind::Data; }
    int index() const { return m_index; }

    // Declaration. Setters return the field so that declarations read as one line.
    int size() const { return m_size; }
    Field &setSize(int size) { m_size = m_declaredSize = size; return *this; }
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    Field &setDisplayLabel(const QString &label) { m_label = label; return *this; }
    QString displayFormat() const { return m_displayFormat; }
    Field &setDisplayFormat(const QString &format) { m_displayFormat = format; return *this; }
    QString editFormat() const { return m_editFormat; }
    Field &setEditFormat(const QString &format) { m_editFormat = format; return *this; }
    QString editMask() const { return m_editMask; }
    Field &setEditMask(const QString &mask) { m_editMask = mask; return *this; }
    int displayWidth() const { return m_displayWidth; }
    Field &setDisplayWidth(int width) { m_displayWidth = width; return *this; }
    bool required() const { return m_required; }
    Field &setRequired(bool on = true) { m_required = on; return *this; }
    // Declared read-only, or a column the dataset cannot write (another table's, an expression).
    bool readOnly() const { return m_readOnly || m_originReadOnly; }
    Field &setReadOnly(bool on = true) { m_readOnly = on; return *this; }
    bool visible() const { return m_visible; }
    Field &setVisible(bool on) { m_visible = on; return *this; }
    Field &setType(FieldType type) { m_type = m_declaredType = type; return *this; }

    // Where a data field comes from (filled from the result metadata of a query).
    QString originRelation() const { return m_relation; }
    QString originColumn() const { return m_column; }
    bool bound() const { return m_bound; }

    // Lookup fields: value of `lookupResultField` in the row of `lookupDataSet` whose
    // `lookupKeyFields` equal this dataset's `keyFields` ("A;B" lists).
    Dataset *lookupDataSet = nullptr;
    QString keyFields;
    QString lookupKeyFields;
    QString lookupResultField;
    // A field of this dataset whose value is shown when the lookup finds nothing (no match,
    // the lookup dataset narrowed by its filter or closed): a column the row's own query
    // already brings, so a narrowed lookup list never leaves the field blank.
    QString lookupFallbackField;

    // Value of the active row.
    QVariant value() const;
    void setValue(const QVariant &value);
    QVariant oldValue() const;
    bool isNull() const { return !value().isValid(); }
    void clear() { setValue(QVariant()); }

    QString asString() const;
    void setAsString(const QString &text);
    int asInteger() const;
    void setAsInteger(int v) { setValue(v); }
    qint64 asLargeInt() const;
    double asFloat() const;
    void setAsFloat(double v) { setValue(v); }
    core::Money asMoney() const;
    void setAsMoney(const core::Money &v);
    // Dates and timestamps are calendar values (core::calendarDateTime): the day and time of
    // day held, never moved by the computer's zone. A value in any time zone is taken by its fields.
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &v) { setValue(v); }
    bool asBoolean() const;
    QByteArray asBytes() const;
    // The value as shown: the display format applied (empty for null).
    QString displayText() const;

    // Runs before a new value is stored (value() already reads the new one);
    // throwing refuses it. OnChange runs after it was stored.
    std::function<void(Field &)> onValidate;
    std::function<void(Field &)> onChange;
    // Optional text hooks for display and typed input.
    std::function<QString(const Field &)> onGetText;
    std::function<void(Field &, const QString &)> onSetText;

    // Converts any value to this field's storage type (throws ds::Error when it cannot).
    QVariant convert(const QVariant &value) const;

private:
    friend class Dataset;
    Dataset *m_dataset;
    QString m_name;
    FieldType m_type;
    FieldKind m_kind;
    int m_index = -1;
    int m_size = 0;
    QString m_label, m_displayFormat, m_editFormat, m_editMask;
    int m_displayWidth = 0;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_originReadOnly = false;  // the current result's column cannot be written
    bool m_bound = false;       // present in the current result
    bool m_declared = false;    // declared by code (survives a change of SQL text)
    // What the code declared; the rest comes from each result's column.
    FieldType m_declaredType = FieldType::Unknown;
    int m_declaredSize = 0;
    QString m_relation, m_column;
};

} // namespace ds
