#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace ui {

// A picture file read for showing. Only a plain file is read (a FIFO or a device in its place
// is refused without waiting). A picture larger than fit is read scaled down to fit inside it,
// keeping its proportions: a photo of any size is taken without holding it whole, which the
// image library would refuse past its allocation limit. Null when the file is no picture;
// format, when given, receives its format ("jpeg", "png" ...) as found in its content.
QImage readPicture(const QString &path, const QSize &fit, QByteArray *format = nullptr);

} // namespace ui
