/*
 * A QListWidget of checkable items filled from a dataset. The basic fill visits each row through
 * withRow and takes each caption from a callback. The key overload records the key field's value
 * in that same callback for each row, then stores the values on the items under Qt::UserRole for
 * checkedKeys().
 */
#include "ui/CheckList.h"

#include "dataset/Dataset.h"
#include "dataset/Field.h"

namespace ui {

CheckList::CheckList(QWidget *parent) : QListWidget(parent) { setUniformItemSizes(true); }

void CheckList::fill(ds::Dataset &dataset, const std::function<QString()> &text)
{
    clear();
    // An inactive dataset gives an empty list.
    const int rows = dataset.active() ? dataset.recordCount() : 0;
    for (int row = 0; row < rows; ++row) {
        QString caption;
        dataset.withRow(row, [&] { caption = text(); });
        auto *item = new QListWidgetItem(caption, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void CheckList::fill(ds::Dataset &dataset, const std::function<QString()> &text, const QString &keyField)
{
    // keyField must name a field of the dataset, since key is dereferenced for every row.
    const ds::Field *key = dataset.fieldByName(keyField);
    QVariantList keys;
    fill(dataset, [&] {
        keys << key->value();
        return text();
    });
    // Keys were gathered in row order, one per item that fill just added, so item i gets row i's
    // key.
    for (int i = 0; i < count() && i < keys.size(); ++i)
        item(i)->setData(Qt::UserRole, keys.at(i));
}

void CheckList::fill(ds::Dataset &dataset, const QString &fieldName)
{
    const ds::Field *f = dataset.fieldByName(fieldName);
    fill(dataset, [f] { return f->displayText(); });
}

bool CheckList::isChecked(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->checkState() == Qt::Checked;
}

void CheckList::setChecked(int index, bool on)
{
    if (QListWidgetItem *it = item(index))
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QVariantList CheckList::checkedKeys() const
{
    QVariantList keys;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i) && item(i)->data(Qt::UserRole).isValid())
            keys << item(i)->data(Qt::UserRole);
    return keys;
}

QList<int> CheckList::checkedIndexes() const
{
    QList<int> indexes;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            indexes << i;
    return indexes;
}

} // namespace ui
