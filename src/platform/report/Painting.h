#pragma once
#include "dataset/Types.h"
#include "report/Layout.h"

#include <QFont>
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

// A text set on one line in one font, whichever thread set it: its glyphs placed from the
// line's top-left corner (the baseline lies the ascent below it), and the room it takes.
struct LineShape {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double width = 0;    // of the text without its trailing spaces
    double advance = 0;  // with them
    double height = 0;
};

// The one way a report sets a line of text: shaped as the painter shapes it, in the font's
// device resolution. Nothing when the text takes more than one line, or when its glyphs
// are not the font's own glyphs of its characters one for one (ligatures, marks set on a
// letter, signs from a stand-in font or from none): the painter draws those, and the file
// then tells which characters a glyph stands for.
std::optional<LineShape> shapeLine(const QString &text, const QFont &font, Qt::LayoutDirection direction);

// The lines set so far, by text and font (an index the owner gives each font): reports
// repeat many texts (units, classes, headings on every page), and setting a text costs as
// much as writing it to the page. Most texts show once, so a line is kept when its text
// shows a second time.
class LineCache {
public:
    std::optional<LineShape> line(const QString &text, int fontIndex, const QFont &font, Qt::LayoutDirection direction);

private:
    struct Key {
        QString text;
        int font, direction;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.text, k.font, k.direction); }
    struct Entry {
        bool kept = false;
        std::optional<LineShape> line;  // nothing for a text of several lines
    };
    QHash<Key, Entry> m_lines;
};

// Draws page items on a painter whose device resolution sets the millimetre scale.
class ItemPainter {
public:
    explicit ItemPainter(QPainter &painter);
    double pixelsPerMm() const { return m_sx; }
    // shaped: the item's text set ahead on another thread (ShapeAhead), when it was.
    void draw(const PageItem &item, const QString &text, const LineShape *shaped = nullptr);

private:
    void drawBorders(const QRectF &r, const Element &e);
    void drawBarcode(const QRectF &r, const PageItem &item, const QString &text);
    int useFont(const Element &e);
    void drawText(const QRectF &r, int flags, const QString &text, int font, const LineShape *shaped);
    QPainter &m_p;
    double m_sx, m_sy;
    // One font per distinct style, so elements that share a style share the painter's
    // font (and the engines resolved for it) instead of setting a new one for each item.
    struct Font {
        FontSpec style;
        QFont font;
        QRawFont raw;  // the glyphs' font; made when first needed
    };
    QList<Font> m_fonts;

    LineCache m_lines;
};

} // namespace report
