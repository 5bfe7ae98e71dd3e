#pragma once
#include <QListWidget>
#include <QVariantList>
#include <functional>

namespace ds { class Dataset; }

namespace ui {

// A list of check boxes for choosing several rows: item n stands for the dataset's row n (in
// the dataset's order) when it was filled from the dataset.
class CheckList : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit CheckList(QWidget *parent = nullptr);

    // One unchecked item per row of the dataset, with the text given for that row (the fields
    // read the row being filled); the dataset does not move.
    void fill(ds::Dataset &dataset, const std::function<QString()> &text);
    void fill(ds::Dataset &dataset, const QString &fieldName);
    // The same, each item keeping its row's keyField, so that what is checked can be told by
    // key whatever the dataset does afterwards.
    void fill(ds::Dataset &dataset, const std::function<QString()> &text, const QString &keyField);

    // The keys of the checked items, in the list's order (items filled without a key have none).
    QVariantList checkedKeys() const;

    bool isChecked(int index) const;
    void setChecked(int index, bool on);
    QList<int> checkedIndexes() const;

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

private:
    int m_tag = 0;
};

} // namespace ui
