#pragma once
#include "dataset/Dataset.h"

namespace ds {

// A table kept in memory with the dataset interface: fields are defined in code;
// opening gives an empty table; rows live until it is closed or emptied.
class MemTable : public Dataset {
    Q_OBJECT
public:
    explicit MemTable(QObject *parent = nullptr);

    Field &addField(const QString &name, FieldType type, int size = 0);
    void emptyTable();
    // Appends a complete row (values in field order) and posts it.
    void appendRecord(const QVariantList &values);
    // Keeps the rows ordered by these fields, "A;B DESC" (stable: equal keys keep the order
    // they were written in); empty: the order they were written in.
    void setIndexFieldNames(const QString &names) { setSortOrder(names); }
    QString indexFieldNames() const { return sortOrder(); }

protected:
    void openData(QList<Row> &rows, int firstRows) override;
    void insertData(Row &, const QVector<bool> &) override {}
    void updateData(const Row &, Row &, const QVector<bool> &) override {}
    void deleteData(const Row &) override {}
};

} // namespace ds
