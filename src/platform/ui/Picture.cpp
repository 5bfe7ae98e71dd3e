#include "ui/Picture.h"

#include "os/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace ui {

namespace {

Picture readFrom(QIODevice &device, const QSize &fit)
{
    Picture picture;
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return picture;
    picture.format = format;
    // Read from the header only.
    QSize size = reader.size();
    picture.size = size;
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > (format == "jpeg" ? maxJpegPixels : maxPicturePixels)) {
        picture.status = Picture::TooLarge;
        return picture;
    }
    // A picture turned by its orientation tag is laid out the other way round once read.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (size.isValid() && turned)
        size.transpose();
    if (size.isValid() && fit.isValid() && (size.width() > fit.width() || size.height() > fit.height())) {
        QSize scaled = size.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (turned)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    picture.image = reader.read();
    if (!picture.image.isNull()) {
        picture.status = Picture::Read;
        return picture;
    }
    // The library refuses, before decoding, a picture it would hold whole in more memory than
    // it allows (it counts four bytes a pixel).
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    if (limit > 0 && pixels * 4 > limit)
        picture.status = Picture::TooLarge;
    else
        picture.format.clear();
    return picture;
}

} // namespace

Picture readPicture(const QString &path, const QSize &fit)
{
    QFile file;
    if (!os::openRegularFile(file, path))
        return {};
    return readFrom(file, fit);
}

Picture readPicture(const QByteArray &data, const QSize &fit)
{
    QBuffer buffer;
    buffer.setData(data);
    if (data.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return {};
    return readFrom(buffer, fit);
}

} // namespace ui
