#pragma once
#include "dataset/Types.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace ds { class Dataset; }

namespace report {

// Where a report takes its values: rows addressed by number, fields by name.
// Reading never moves anything a form shows.
class Pipeline : public QObject {
    Q_OBJECT
public:
    explicit Pipeline(const QString &name, QObject *parent = nullptr);
    QString name() const { return m_name; }

    virtual QStringList fieldNames() const = 0;
    virtual int recordCount() const = 0;
    // The row read by elements of this pipeline placed outside a section that walks it.
    virtual int currentRecord() const { return 0; }
    // An invalid value for a missing row or field.
    virtual QVariant value(int record, const QString &field) const = 0;
    virtual ds::FieldType fieldType(const QString &field) const;
    virtual QString displayFormat(const QString &field) const;

private:
    QString m_name;
};

// The rows of a dataset (those its filter lets through, in its order), or only its
// current row.
class DatasetPipeline : public Pipeline {
    Q_OBJECT
public:
    enum class Range { AllRecords, CurrentRecord };
    DatasetPipeline(const QString &name, ds::Dataset *dataset, Range range = Range::AllRecords,
                    QObject *parent = nullptr);

    ds::Dataset *dataset() const;
    QStringList fieldNames() const override;
    int recordCount() const override;
    int currentRecord() const override;
    QVariant value(int record, const QString &field) const override;
    ds::FieldType fieldType(const QString &field) const override;
    QString displayFormat(const QString &field) const override;

private:
    int fieldIndex(const QString &field) const;
    QPointer<ds::Dataset> m_dataset;
    Range m_range;
    mutable QHash<QString, int> m_indexes;
};

// A "just in time" pipeline: every value comes from a callback given the field's name;
// an invalid answer prints nothing.
class CallbackPipeline : public Pipeline {
    Q_OBJECT
public:
    using GetFieldValue = std::function<QVariant(const QString &fieldName)>;
    CallbackPipeline(const QString &name, const QStringList &fields, GetFieldValue getFieldValue,
                     int recordCount = 99999999, QObject *parent = nullptr);

    QStringList fieldNames() const override { return m_fields; }
    int recordCount() const override { return m_recordCount; }
    QVariant value(int record, const QString &field) const override;

private:
    QStringList m_fields;
    GetFieldValue m_get;
    int m_recordCount;
};

} // namespace report
