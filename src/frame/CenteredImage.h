#pragma once
#include <QImage>
#include <QWidget>

namespace frame {

// A picture centered in the widget, scaled down to fit with its proportions kept and
// never enlarged beyond its own size, so a small logo stays sharp.
class CenteredImage : public QWidget {
    Q_OBJECT
public:
    explicit CenteredImage(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace frame
