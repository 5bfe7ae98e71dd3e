#pragma once
#include "dataset/Types.h"
#include "report/Layout.h"

#include <QFont>
#include <QList>
#include <QVariant>

class QPainter;

// What the pages and the designer share: fonts, values as text, drawing one element.
namespace report {

struct PageItem;

// The layouts name the fonts they were measured in; the metric twins stand in for them.
QString fontFamily(const QString &family);
QFont reportFont(const FontSpec &style);

// A value as the report prints it: money "#,##0.00" unless told otherwise, numbers and
// dates by the display format (our Brazilian pictures), null as nothing.
QString displayText(const QVariant &value, ds::FieldType type, const QString &format);

// "Página n de m", or one of its parts; m unknown (< 0) shows as "?".
QString pageText(SystemKind kind, int page, int pageCount);

// Draws page items on a painter whose device resolution sets the millimetre scale.
class ItemPainter {
public:
    explicit ItemPainter(QPainter &painter);
    double pixelsPerMm() const { return m_sx; }
    void draw(const PageItem &item, const QString &text);

private:
    void drawBorders(const QRectF &r, const Element &e);
    void drawBarcode(const QRectF &r, const PageItem &item, const QString &text);
    void useFont(const Element &e);
    QPainter &m_p;
    double m_sx, m_sy;
    // One font per distinct style, so elements that share a style share the painter's
    // font (and the engines resolved for it) instead of setting a new one for each item.
    QList<std::pair<FontSpec, QFont>> m_fonts;
};

} // namespace report
