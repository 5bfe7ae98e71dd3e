/*
 * Paints the picture centered; setPicture stores it and schedules the repaint that draws it.
 */
#include "frame/CenteredImage.h"

#include <QPainter>

namespace frame {

CenteredImage::CenteredImage(QWidget *parent) : QWidget(parent)
{
}

void CenteredImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void CenteredImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QSize size = m_picture.size();
    // Shrunk only when too big: 400x100 in a 200x200 widget becomes 200x50, while 50x50 stays
    // 50x50.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    // A widget of zero size leaves nothing to draw.
    if (size.isEmpty())
        return;
    QRect target(QPoint(), size);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

} // namespace frame
