/*
 * Shows a picture whose file name comes from the bound field's trimmed text or from setFileName,
 * looked up in the set folder. Each change of folder, name or field reruns load, which resolves
 * the path, reads the file only when it differs from the last one read, and keeps the result as a
 * pixmap. paintEvent then draws that pixmap centred and shrunk to fit the frame.
 */
#include "ui/DbImage.h"

#include "dataset/Field.h"
#include "ui/Picture.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace ui {

DbImage::DbImage(QWidget *parent) : QFrame(parent), DataControl(this)
{
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(16, 16);
}

void DbImage::setFolder(const QString &folder)
{
    m_folder = folder;
    load();
}

void DbImage::setFileName(const QString &name)
{
    m_fileName = name;
    load();
}

void DbImage::showField()
{
    const ds::Field *f = field();
    // With no field bound the name is emptied, so load clears the picture.
    m_fileName = f ? f->asString().trimmed() : QString();
    load();
}

void DbImage::load()
{
    QString path;
    if (!m_fileName.isEmpty()) {
        const QDir dir(m_folder);
        path = dir.filePath(m_fileName);
        // The exact name is missing and names no subfolder, so the folder's files are searched
        // ignoring case (for example "Foto.JPG" finds "foto.jpg"). The first match wins; with none
        // the path stays empty and nothing is shown.
        if (!QFileInfo::exists(path) && !m_fileName.contains(u'/')) {
            path.clear();
            const QStringList names = dir.entryList(QDir::Files);
            for (const QString &name : names)
                if (name.compare(m_fileName, Qt::CaseInsensitive) == 0) {
                    path = dir.filePath(name);
                    break;
                }
        }
    }
    // The row is shown again at every change of its fields: the picture is read once, and again
    // only when its file changed.
    const QFileInfo file(path);
    const std::tuple<QString, qint64, QDateTime> read{path, file.size(), file.lastModified()};
    // An empty path always clears. m_read is set before reading, so a file that failed to read is
    // not tried again until its size or time changes.
    if (!path.isEmpty() && read == m_read)
        return;
    m_read = read;
    m_path.clear();
    m_pixmap = QPixmap();
    if (!path.isEmpty()) {
        // Never larger than a view can show: a camera's photo is read scaled down.
        const Picture picture = readPicture(path, QSize(2048, 2048));
        if (picture.status == Picture::Read) {
            m_pixmap = QPixmap::fromImage(picture.image);
            m_path = path;
        }
    }
    update();
}

void DbImage::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_pixmap.isNull())
        return;
    const QRect area = contentsRect();
    QSize size = m_pixmap.size();
    // Only shrinks, never enlarges: a 400x300 pixmap in a 200x200 area becomes 200x150, drawn 25
    // pixels below the area's top.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                       size.width(), size.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_pixmap);
}

} // namespace ui
