#pragma once
#include "ui/DataControl.h"

#include <QCheckBox>

namespace ui {

// A check box on a field: checked when the field holds the checked value (in any letter case);
// a click writes the checked or the unchecked value at once. The values are "S" and "N"
// unless set. A click that is refused changes nothing (no toggled signal).
class DbCheckBox : public QCheckBox, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);

    QString valueChecked() const { return m_checked; }
    void setValueChecked(const QString &value);
    QString valueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString &value);

protected:
    void nextCheckState() override;
    void showField() override;
    void writeField() override;
    void editableChanged(bool) override {}

private:
    QString m_checked = QStringLiteral("S");
    QString m_unchecked = QStringLiteral("N");
};

} // namespace ui
