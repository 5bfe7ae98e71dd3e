/*
 * A dataset whose rows stay only in memory. Fields are declared with addField while it is closed,
 * opening binds them without reading rows from anywhere, and the write hooks do nothing, so posted
 * rows simply stay in the list.
 */
#include "dataset/MemTable.h"

namespace ds {

MemTable::MemTable(QObject *parent) : Dataset(parent) {}

Field &MemTable::addField(const QString &name, FieldType type, int size)
{
    if (active())
        throw Error(QStringLiteral("%1: campos não podem ser criados com a tabela aberta.").arg(objectName()));
    return declareField(name, type, size);
}

void MemTable::openData(QList<Row> &rows, int firstRows)
{
    // Rows handed in are kept, all of them: a refresh of a table in memory changes nothing.
    Q_UNUSED(rows);
    Q_UNUSED(firstRows);
    beginBinding();
    const QList<Field *> list = fields();
    for (Field *f : list)
        if (f->isData())
            bindDataField(f->fieldName(), f->dataType(), f->size(), {}, {}, false);
    endBinding();
}

void MemTable::emptyTable()
{
    // Reopening drops every row; a closed table is left as it is.
    if (!active())
        return;
    close();
    open();
}

void MemTable::appendRecord(const QVariantList &values)
{
    append();
    int i = 0;
    for (Field *f : fields()) {
        if (!f->isData())
            continue;
        // Missing trailing values leave their fields unset; extra values are ignored.
        if (i >= values.size())
            break;
        f->setValue(values.at(i++));
    }
    post();
}

} // namespace ds
