#include "ui/Picture.h"

#include "os/RegularFile.h"

#include <QFile>
#include <QImageReader>

namespace ui {

QImage readPicture(const QString &path, const QSize &fit, QByteArray *format)
{
    if (format)
        format->clear();
    QFile file;
    if (!os::openRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray found = reader.format();
    if (found.isEmpty())
        return {};
    QSize size = reader.size();
    // A picture turned by its orientation tag is laid out the other way round once read.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (size.isValid() && fit.isValid() && (size.width() > fit.width() || size.height() > fit.height())) {
        QSize scaled = size.scaled(fit, Qt::KeepAspectRatio);
        scaled = scaled.expandedTo(QSize(1, 1));
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    const QImage image = reader.read();
    if (!image.isNull() && format)
        *format = found;
    return image;
}

} // namespace ui
