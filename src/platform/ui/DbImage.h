#pragma once
#include "ui/DataControl.h"

#include <QFrame>
#include <QDateTime>
#include <QPixmap>
#include <tuple>

namespace ui {

// A picture whose file name is a field's value, read from a folder: shown centred and scaled
// down to fit, keeping its proportions. A name that differs from the file's only in letter case
// still finds it (names recorded on Windows). Nothing is shown when the file is missing, is no
// plain file (a FIFO or a device is never waited on), is no picture or is too large to show
// (ui::maxPicturePixels); a large photo is read scaled down, once while its file stays the same.
// It is never edited.
class DbImage : public QFrame, public DataControl {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit DbImage(QWidget *parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);
    // The file of a plain image (the field's value when bound).
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    // The file shown: its path, empty when there is none.
    QString imagePath() const { return m_path; }
    // What is shown, as read (before it is fitted to the view): null when nothing is.
    const QPixmap &pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showField() override;
    void writeField() override {}
    void editableChanged(bool) override {}

private:
    void load();
    QString m_folder;
    QString m_fileName;
    QString m_path;
    QPixmap m_pixmap;
    std::tuple<QString, qint64, QDateTime> m_read;  // the file read last: path, size, time written
};

} // namespace ui
