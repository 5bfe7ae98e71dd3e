#pragma once
#include "ui/DataControl.h"

#include <QComboBox>
#include <QStringList>

namespace ui {

// A drop-down on a field whose items map a caption to the value stored: "Ativo\tA" shows
// "Ativo" and writes "A"; an item without a tab is its own value. Choosing an item writes it at
// once. An editable box also takes typed text (a caption typed stands for its value), written
// when the focus leaves it. A value no item holds shows nothing in a list-only box and the value
// itself in an editable one.
class DbComboBox : public QComboBox, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbComboBox(QWidget *parent = nullptr);

    QStringList mappedItems() const { return m_items; }
    void setMappedItems(const QStringList &items);
    // The value of the item chosen (or of the text typed).
    QString value() const;
    // Chooses the item of that value (a plain box is set by the form this way).
    void setValue(const QString &value);
    void showPopup() override;
    // Wide enough to show the longest value of its field whole.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showField() override;
    void writeField() override;
    void editableChanged(bool editable) override;

private:
    void chosen(int index);
    int indexOfValue(const QString &value) const;
    QStringList m_items;
    QStringList m_values;
    bool m_showing = false;
};

} // namespace ui
