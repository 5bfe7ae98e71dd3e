#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace ui {

// The most pixels (width times height) of a picture the program reads: a camera's photo of some
// fifty megapixels is taken; a larger picture would hold the screen still for seconds while it is
// decoded, or need more memory than a view is worth.
inline constexpr qint64 maxPicturePixels = qint64(8192) * 8192;
// A JPEG is decoded already scaled down (a fraction of its pixels): a phone's photo of a hundred
// megapixels and more is read in about a second.
inline constexpr qint64 maxJpegPixels = qint64(16384) * 16384;
// The most bytes of a picture kept in the database (a logo) the program reads: a picture of the
// most pixels above takes a few megabytes as a JPEG or PNG; a value of hundreds would hold the
// program for seconds and its memory for nothing. A larger value is not read at all.
inline constexpr qint64 maxStoredPictureBytes = qint64(32) << 20;

// A picture file read for showing.
struct Picture {
    enum Status { Read, NotPicture, TooLarge };
    Status status = NotPicture;
    QImage image;       // read scaled down to fit; null unless Read
    QByteArray format;  // "jpeg", "png" ... as found in the content; empty when no picture
    QSize size;         // the picture's own size, as its header gives it
};

// Reads a picture file once, scaled down to fit inside fit keeping its proportions, never
// holding it whole where its format allows. Only a plain file is read (a FIFO or a device in its
// place is refused without waiting). A picture of more than maxPicturePixels (a JPEG:
// maxJpegPixels), as its header says, is TooLarge without being decoded; so is one the image
// library refuses to hold for its size.
Picture readPicture(const QString &path, const QSize &fit);
// The same for a picture held in memory (read from the database within maxStoredPictureBytes).
Picture readPicture(const QByteArray &data, const QSize &fit);

} // namespace ui
