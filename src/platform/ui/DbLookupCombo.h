#pragma once
#include "ui/DataControl.h"

#include <QComboBox>
#include <QHash>
#include <QVariant>

namespace ui {

class DatasetModel;

// A drop-down over the rows of another dataset: it shows a display field of the row whose key
// field holds the control's value, and choosing a row writes that row's key (into the field,
// or into the key field of a lookup field) and makes it the current row of the other dataset.
// A control on a lookup field needs no setLookup: it takes its field's.
//
// A list-only box takes only choices from the list. Otherwise text may be typed: on leaving the
// box (or when the dataset posts) a text naming a row in any letter case chooses that row, an
// empty text clears the value, and any other text goes to onNotInList, which answers true when
// it took care of the text itself and false to refuse it (the focus stays in the box). Without
// a handler such a text is dropped.
//
// Without a data source the box only chooses: keyValue() reads the key of the row shown.
class DbLookupCombo : public QComboBox, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbLookupCombo(QWidget *parent = nullptr);
    ~DbLookupCombo() override;

    void setLookup(ds::Dataset *dataSet, const QString &keyField, const QString &displayField);
    ds::Dataset *lookupDataSet() const;
    bool listOnly() const { return m_listOnly; }
    void setListOnly(bool on);

    // The key of the row shown (or of the row the typed text names); null when none.
    QVariant keyValue() const;
    void setKeyValue(const QVariant &key);

    std::function<bool(const QString &text)> onNotInList;

    void showPopup() override;
    // Wide enough to show the longest value of its field whole.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showField() override;
    void writeField() override;
    void editableChanged(bool editable) override;
    ds::Field *targetField() const override;
    std::function<bool()> focusLeft() override;
    void initStyleOption(QStyleOptionComboBox *option) const override;

private:
    void applyLookup();
    ds::Field *keyField() const;
    ds::Field *shownField() const;
    QVariant keyOfRow(int row) const;
    // The row of a key among the rows of the list read so far; -1 when none holds it.
    int rowOfKey(const QVariant &key) const;
    // The text of a key as the list shows it, asked of the list without moving it.
    QString textOfKey(const QVariant &key) const;
    int rowOfText(const QString &text) const;
    void showKey(const QVariant &key);
    void showAgain();
    void modelChanged(bool rowsMayHaveMoved);
    void chosen(int row);
    void typed();
    void moveLookupTo(int row);
    bool resolveTyped();

    ds::DataSource *m_source;
    DatasetModel *m_model;
    ds::Dataset *m_dataSet = nullptr;
    QString m_keyField;
    QString m_displayField;
    bool m_listOnly = true;
    QVariant m_key;        // the key shown (or chosen and not yet written)
    bool m_typed = false;  // text typed and not yet resolved
    bool m_showing = false;
    QString m_keyText;     // the text of a key not among the rows read, shown without a row
    mutable QHash<QString, int> m_rows;  // row of each key read so far, built when needed
    mutable bool m_rowsValid = false;
};

} // namespace ui
