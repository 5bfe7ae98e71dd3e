#pragma once
#include "dataset/Types.h"
#include "report/Layout.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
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
    int useFont(const Element &e);
    void drawText(const QRectF &r, int flags, const QString &text, int font);
    QPainter &m_p;
    double m_sx, m_sy;
    // One font per distinct style, so elements that share a style share the painter's
    // font (and the engines resolved for it) instead of setting a new one for each item.
    QList<std::pair<FontSpec, QFont>> m_fonts;

    // A line of text placed in a box of a given size, as the painter would place it, in
    // one font: reports repeat many texts (units, classes, headings on every page), and
    // laying a text out costs as much as writing it to the page.
    struct LineKey {
        QString text;
        int font, flags;
        double width, height;
        bool operator==(const LineKey &) const = default;
    };
    friend size_t qHash(const LineKey &k, size_t seed) { return qHashMulti(seed, k.text, k.font, k.flags, k.width, k.height); }
    struct Line {
        QList<QGlyphRun> runs;  // none until the text shows a second time
        QRectF bounds;          // relative to the box
        double x;               // where the line starts, relative to the box
    };
    QHash<LineKey, Line> m_lines;
};

} // namespace report
