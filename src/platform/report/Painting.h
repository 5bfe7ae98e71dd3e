#pragma once
#include "dataset/Types.h"
#include "report/Layout.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QVariant>
#include <optional>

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

// Whether an element shows its text through ItemPainter's text drawing (not a bar code's).
bool drawsText(const Element &e);

// Whether a text in a box aligned by flags is one plain line that ItemPainter sets itself
// (left to right, at the top of its box, no decoration); the painter draws the others.
bool isPlainLine(const QString &text, int flags, const QFont &font, Qt::LayoutDirection direction);

// A text set on one line in one font: glyph runs placed from the line's top-left corner
// (the baseline lies the ascent below it) and the room the line takes.
struct LineShape {
    QList<QGlyphRun> runs;
    double width = 0;    // of the text without its trailing spaces
    double advance = 0;  // with them
    double height = 0;
};

// The one way a report sets a line of text, whichever thread does it: shaped as the
// painter shapes it, in the font's device resolution. Nothing when the text takes more
// than one line.
std::optional<LineShape> shapeLine(const QString &text, const QFont &font, Qt::LayoutDirection direction);

// A line set on another thread, all of it in the element's own font: plain data (glyph
// indexes, positions) that the drawing thread turns into glyph runs of its own font.
struct ShapedGlyphs {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double width = 0, advance = 0, height = 0;
};

// Draws page items on a painter whose device resolution sets the millimetre scale.
class ItemPainter {
public:
    explicit ItemPainter(QPainter &painter);
    double pixelsPerMm() const { return m_sx; }
    // shaped: the item's text set ahead (ShapeAhead), when it was.
    void draw(const PageItem &item, const QString &text, const ShapedGlyphs *shaped = nullptr);

private:
    void drawBorders(const QRectF &r, const Element &e);
    void drawBarcode(const QRectF &r, const PageItem &item, const QString &text);
    int useFont(const Element &e);
    const LineShape *line(const QString &text, int font, const ShapedGlyphs *shaped, LineShape &scratch);
    void drawText(const QRectF &r, int flags, const QString &text, int font, const ShapedGlyphs *shaped);
    QPainter &m_p;
    double m_sx, m_sy;
    // One font per distinct style, so elements that share a style share the painter's
    // font (and the engines resolved for it) instead of setting a new one for each item.
    struct Font {
        FontSpec spec;
        QFont font;
        QRawFont raw;  // for glyphs set on another thread; made when first needed
    };
    QList<Font> m_fonts;

    // The lines of text set so far, by text and font: reports repeat many texts (units,
    // classes, headings on every page), and setting a text costs as much as writing it
    // to the page. Nothing for a text that takes several lines.
    struct LineKey {
        QString text;
        int font, direction;
        bool operator==(const LineKey &) const = default;
    };
    friend size_t qHash(const LineKey &k, size_t seed) { return qHashMulti(seed, k.text, k.font, k.direction); }
    QHash<LineKey, std::optional<LineShape>> m_lines;
};

} // namespace report
