/*
 * Turns a dataset or a callback into rows that a report reads by number, with fields read by name.
 * DatasetPipeline reads a row by index through the dataset's rowValue or, in the CurrentRecord
 * range, only the row at the dataset's recNo. CallbackPipeline asks its callback for every value
 * and checks only that the row number is in range. The base class answers with an unknown type and
 * no display format.
 */
#include "report/Pipeline.h"

#include "dataset/Dataset.h"

namespace report {

Pipeline::Pipeline(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

ds::FieldType Pipeline::fieldType(const QString &) const { return ds::FieldType::Unknown; }
QString Pipeline::displayFormat(const QString &) const { return {}; }

// ---------------------------------------------------------------- dataset

DatasetPipeline::DatasetPipeline(const QString &name, ds::Dataset *dataset, Range range, QObject *parent)
    : Pipeline(name, parent), m_dataset(dataset), m_range(range)
{
}

ds::Dataset *DatasetPipeline::dataset() const { return m_dataset; }

QStringList DatasetPipeline::fieldNames() const
{
    QStringList names;
    if (m_dataset)
        for (const ds::Field *f : m_dataset->fields())
            names << f->fieldName();
    return names;
}

int DatasetPipeline::recordCount() const
{
    if (!m_dataset || !m_dataset->active())
        return 0;
    // This range gives at most one row, however many the dataset holds; an empty dataset gives
    // none.
    if (m_range == Range::CurrentRecord)
        return m_dataset->isEmpty() ? 0 : 1;
    return m_dataset->recordCount();
}

int DatasetPipeline::currentRecord() const
{
    if (!m_dataset || m_range == Range::CurrentRecord)
        return 0;
    // recNo counts from 1, so a recNo of 3 is row 2, and a recNo of 0 gives row 0.
    return std::max(0, m_dataset->recNo() - 1);
}

// The dataset must exist here; value(), the only caller shown, checks that first.
int DatasetPipeline::fieldIndex(const QString &field) const
{
    // The dataset may have been opened again with other columns since the last look.
    const QList<ds::Field *> &fields = m_dataset->fields();
    auto it = m_indexes.constFind(field);
    // A cached index is used only while it still points at a field of that name; a cached -1 never
    // passes, so a missing field is looked up again each time.
    if (it != m_indexes.cend() && *it >= 0 && *it < fields.size() && fields.at(*it)->fieldName() == field)
        return *it;
    ds::Field *f = m_dataset->findField(field);
    const int index = f ? int(fields.indexOf(f)) : -1;
    m_indexes.insert(field, index);
    return index;
}

QVariant DatasetPipeline::value(int record, const QString &field) const
{
    if (!m_dataset || !m_dataset->active() || record < 0 || record >= recordCount())
        return {};
    const int index = fieldIndex(field);
    if (index < 0)
        return {};
    // In CurrentRecord the record asked for can only be 0, since recordCount() is at most 1, and
    // the row read is the dataset's own current one.
    const int row = m_range == Range::CurrentRecord ? m_dataset->recNo() - 1 : record;
    return m_dataset->rowValue(row, index);
}

ds::FieldType DatasetPipeline::fieldType(const QString &field) const
{
    const ds::Field *f = m_dataset ? m_dataset->findField(field) : nullptr;
    return f ? f->dataType() : ds::FieldType::Unknown;
}

QString DatasetPipeline::displayFormat(const QString &field) const
{
    const ds::Field *f = m_dataset ? m_dataset->findField(field) : nullptr;
    return f ? f->displayFormat() : QString();
}

// ---------------------------------------------------------------- callback

CallbackPipeline::CallbackPipeline(const QString &name, const QStringList &fields, GetFieldValue getFieldValue,
                                   int recordCount, QObject *parent)
    : Pipeline(name, parent), m_fields(fields), m_get(std::move(getFieldValue)), m_recordCount(recordCount)
{
}

QVariant CallbackPipeline::value(int record, const QString &field) const
{
    // The record number only bounds the answer; the callback is never told which row it is, so
    // each row gets whatever the callback returns at that moment.
    if (!m_get || record < 0 || record >= m_recordCount)
        return {};
    return m_get(field);
}

} // namespace report
