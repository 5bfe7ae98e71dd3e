/*
 * Turns laid-out report items into painting on a QPainter, with item rectangles given in
 * millimetres and scaled by the device's logical DPI. ItemPainter::draw is the entry point for
 * each item: text-bearing kinds are filled, written and bordered, while lines, rectangles, images
 * and barcodes have their own branches. Text passes through useFont, which caches one QFont per
 * font style and returns its index, then through drawText, which sets a single plain line from
 * pre-shaped glyphs and hands all other text to QPainter::drawText. The font index is shared by
 * m_fonts, the LineCache key and drawText, so fonts are only ever appended. displayText and
 * pageText produce the strings the items show.
 */
#include "report/Painting.h"

#include "core/CalendarTime.h"
#include "core/Format.h"
#include "core/Money.h"
#include "report/Barcode.h"
#include "report/Document.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace report {

QString fontFamily(const QString &family)
{
    // A few common family names, matched after trimming and lower-casing, map to substitute
    // families; any other name is returned exactly as given.
    static const QHash<QString, QString> twins{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    return twins.value(family.trimmed().toLower(), family);
}

QFont reportFont(const FontSpec &style)
{
    QFont f(fontFamily(style.family));
    // A zero or negative size falls back to 10 points.
    f.setPointSizeF(style.size > 0 ? style.size : 10);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // Unhinted glyphs scale with the resolution, so a line measured for the printer
    // takes the same room on the screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString displayText(const QVariant &value, ds::FieldType type, const QString &format)
{
    // Invalid or null values show as empty text, whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    const int t = value.userType();
    // Money is chosen either by the variant's own type or by the field type. The default pattern
    // applies only when the format is empty, and a value that cannot convert to money is shown as
    // plain text instead.
    if (t == qMetaTypeId<core::Money>() || type == ds::FieldType::Money) {
        try {
            return core::formatMoney(core::moneyFromVariant(value), format.isEmpty() ? QStringLiteral("#,##0.00") : format);
        } catch (const core::ConversionError &) {
            return value.toString();
        }
    }
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Integers keep their plain text unless a format is given, while doubles always pass
        // through formatFloat, even with an empty format.
        return format.isEmpty() ? value.toString() : core::formatFloat(format, value.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return core::formatFloat(format, value.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = t == QMetaType::QDate ? core::calendarDateTime(value.toDate())
                                                   : core::calendarDateTime(value.toDateTime());
        return format.isEmpty() ? core::dateTimeToStr(dt) : core::formatDateTime(format, dt);
    }
    case QMetaType::QTime:
        // A bare time is placed on the fixed date shown so that formatDateTime has a full
        // date-time to work with.
        return core::formatDateTime(format.isEmpty() ? QStringLiteral("hh:nn:ss") : format,
                                    core::calendarDateTime(QDate(1899, 12, 30), value.toTime()));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Blob bytes show nothing; other byte arrays are read as UTF-8.
        return type == ds::FieldType::Blob ? QString() : QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QString pageText(SystemKind kind, int page, int pageCount)
{
    // A negative count means the total is not known yet. For example, page 3 with a count of -1
    // gives "Página 3 de ?" under the default kind.
    const QString total = pageCount < 0 ? QStringLiteral("?") : QString::number(pageCount);
    switch (kind) {
    case SystemKind::PageNumber: return QString::number(page);
    case SystemKind::PageCount: return total;
    default: return QStringLiteral("Página %1 de %2").arg(page).arg(total);
    }
}

// ---------------------------------------------------------------- drawing

ItemPainter::ItemPainter(QPainter &painter)
    : m_p(painter), m_sx(painter.device()->logicalDpiX() / 25.4), m_sy(painter.device()->logicalDpiY() / 25.4)
{
}

int ItemPainter::useFont(const Element &e)
{
    // Styles are matched by equality, so a style seen before reuses its slot and index.
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const Font &f) { return f.style == e.font; });
    if (it == m_fonts.end()) {
        // The raw font starts empty and is built only when drawText first needs it.
        m_fonts.append({e.font, reportFont(e.font), {}});
        it = m_fonts.end() - 1;
    }
    // Setting a font, even an equal one, makes the painter resolve it afresh; whoever
    // shares the painter may have changed it meanwhile, so compare with what it holds.
    if (m_p.font() != it->font) {
        m_p.setFont(it->font);
        it->font = m_p.font();  // the painter's own copy: the next comparison is by identity
    }
    // The returned index stays valid because entries are only ever appended.
    return int(it - m_fonts.begin());
}

bool drawsText(const Element &e)
{
    switch (e.kind) {
    case ElementKind::Line:
    case ElementKind::Rect:
    case ElementKind::Image:
    case ElementKind::Barcode:
    case ElementKind::SubReport:
        return false;
    default:
        return true;
    }
}

bool isPlainLine(const QString &text, int flags, const QFont &font, Qt::LayoutDirection direction)
{
    // Only horizontal alignment bits plus AlignTop may be set, so for example AlignLeft|AlignTop
    // passes and AlignVCenter fails. Justified, right-to-left and decorated text also fail. An
    // empty text passes the character check.
    return !(flags & ~int(Qt::AlignHorizontal_Mask | Qt::AlignTop)) && !(flags & Qt::AlignJustify)
           && direction != Qt::RightToLeft && !font.underline() && !font.strikeOut() && !font.overline()
           && std::all_of(text.begin(), text.end(), [](QChar c) {
                  if (c.unicode() < 0x20 || c.unicode() == 0x9c || c == QChar::LineSeparator
                      || c == QChar::ParagraphSeparator)
                      return false;
                  // Only left-to-right and weak or neutral bidi classes are accepted, so nothing
                  // in the line needs reordering.
                  switch (c.direction()) {
                  case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET:
                  case QChar::DirCS: case QChar::DirWS: case QChar::DirON: case QChar::DirNSM:
                      return true;
                  default:
                      return false;
                  }
              });
}

std::optional<LineShape> shapeLine(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    // The layout must fit the whole text on one line; a second line means the text was broken, and
    // no shape is returned.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more || !line.isValid())
        return std::nullopt;
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1)
        return std::nullopt;
    const QGlyphRun &run = runs.front();
    const QRawFont own = QRawFont::fromFont(font);
    const QList<quint32> &glyphs = run.glyphIndexes();
    // The shape is kept only if the run uses the requested font itself (no fallback font), maps
    // each character straight to its own glyph (nothing combined or reordered), and has no glyph 0
    // (missing).
    if (run.rawFont() != own || glyphs != own.glyphIndexesForString(text) || glyphs.contains(0))
        return std::nullopt;
    return LineShape{glyphs, run.positions(), line.naturalTextWidth(), line.horizontalAdvance(), line.height()};
}

std::optional<LineShape> LineCache::line(const QString &text, int fontIndex, const QFont &font,
                                        Qt::LayoutDirection direction)
{
    const Key key{text, fontIndex, int(direction)};
    auto it = m_lines.find(key);
    // A key seen for the first time gets only a default entry. When a key comes back and is not
    // yet kept, the shape is stored as kept, so only texts that recur are retained.
    if (it != m_lines.end() && it->kept)
        return it->line;
    std::optional<LineShape> line = shapeLine(text, font, direction);
    if (it != m_lines.end()) {
        *it = Entry{true, line};
    } else {
        // At 32768 entries the whole cache is dropped rather than evicting one entry at a time.
        if (m_lines.size() >= 32768)  // the repeated texts come back soon enough
            m_lines.clear();
        m_lines.insert(key, Entry{});
    }
    return line;
}

void ItemPainter::drawText(const QRectF &r, int flags, const QString &text, int font, const LineShape *shaped)
{
    // One plain line at the top of its box is set here; the painter does the rest
    // (several lines, other alignments, decorations, right-to-left text).
    const Qt::LayoutDirection direction = m_p.layoutDirection();
    // A line set ahead was set as a plain one by the same rule.
    std::optional<LineShape> set;
    const LineShape *line = shaped;
    // The cache is consulted only for plain lines, and the fast path is taken only when shaping
    // succeeded. A caller-supplied shape skips both checks.
    if (!line && isPlainLine(text, flags, m_p.font(), direction)
        && (set = m_lines.line(text, font, m_p.font(), direction)))
        line = &*set;
    if (!line) {
        m_p.drawText(r, flags, text);
        return;
    }
    double x = 0, boundsX = 0;
    if (flags & Qt::AlignRight) {
        // Bounds use the natural width while the pen position uses the advance. For example, with
        // a box 100 wide, width 40 and advance 42, boundsX is 60 and x is 58.
        boundsX = r.width() - line->width;
        x = r.width() - line->advance;
    } else if (flags & Qt::AlignHCenter) {
        // Centred lines are put on whole device units, as the painter puts them.
        boundsX = (r.width() - line->width) / 2;
        const QTransform &t = m_p.transform();
        if (t.type() <= QTransform::TxScale && t.m11() != 0)
            boundsX = qRound(boundsX * t.m11()) / t.m11();
        x = (r.width() - line->advance) / 2;
    }
    // Clipping, with its save and restore, is paid only when the line's box would spill outside r.
    const bool clip = !r.contains(QRectF(r.x() + boundsX, r.y(), line->width, line->height));
    if (clip) {
        m_p.save();
        m_p.setClipRect(r, Qt::IntersectClip);
    }
    Font &f = m_fonts[font];
    if (!f.raw.isValid())
        f.raw = QRawFont::fromFont(f.font);
    QGlyphRun run;
    run.setRawFont(f.raw);
    run.setGlyphIndexes(line->glyphs);
    run.setPositions(line->positions);
    // The painter cuts a line's start to its 1/64 grid (towards zero) and adds the glyph
    // advances to that; cutting each glyph's position instead moves some a step.
    const auto grid = [](double v) { return int(v * 64) / 64.0; };
    // For example, 10.3 becomes int(659.2)/64 = 10.296875.
    m_p.drawGlyphRun(QPointF(grid(r.x() + x), grid(r.y())), run);
    if (clip)
        m_p.restore();
}

void ItemPainter::draw(const PageItem &item, const QString &text, const LineShape *shaped)
{
    const Element &e = *item.element;
    // Scaling by DPI/25.4 turns millimetres into device units.
    const QRectF r(item.rect.x() * m_sx, item.rect.y() * m_sy, item.rect.width() * m_sx, item.rect.height() * m_sy);
    // Thin lines stay visible on a coarse screen.
    const double penWidth = std::max(e.lineWidth * m_sx, 1.0);
    if (drawsText(e)) {
        // The fill is painted first, so both the text and the borders land on top of it.
        if (e.fill.isValid())
            m_p.fillRect(r, e.fill);
        if (!text.isEmpty()) {
            const int font = useFont(e);
            m_p.setPen(e.color);
            drawText(r, e.alignment, text, font, shaped);
        }
        drawBorders(r, e);
        return;
    }
    switch (e.kind) {
    case ElementKind::Line: {
        QPen pen(e.color, penWidth);
        pen.setCapStyle(Qt::FlatCap);
        m_p.setPen(pen);
        // A box at least as wide as it is tall gives a horizontal line through its vertical
        // centre; a taller box gives a vertical line.
        if (r.width() >= r.height())
            m_p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        else
            m_p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        return;
    }
    case ElementKind::Rect: {
        // A line width of zero draws the rectangle as fill only.
        m_p.setPen(e.lineWidth > 0 ? QPen(e.color, penWidth) : QPen(Qt::NoPen));
        m_p.setBrush(e.fill.isValid() ? QBrush(e.fill) : QBrush(Qt::NoBrush));
        m_p.drawRect(r);
        // The brush is reset so that later shapes drawn with this painter are not filled.
        m_p.setBrush(Qt::NoBrush);
        return;
    }
    case ElementKind::Image:
        if (!item.image.isNull()) {
            QRectF target = r;
            if (e.keepAspect) {
                // The image is fitted and centred. For example, a 200×100 image in a 50×50 box
                // becomes 50×25, placed 12.5 down from the top.
                QSizeF s = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height());
            }
            m_p.setRenderHint(QPainter::SmoothPixmapTransform);
            m_p.drawImage(target, item.image);
        }
        drawBorders(r, e);
        return;
    case ElementKind::Barcode:
        drawBarcode(r, item, text);
        drawBorders(r, e);
        return;
    default:  // a sub-report's rows are items of their own
        return;
    }
}

void ItemPainter::drawBorders(const QRectF &r, const Element &e)
{
    if (!e.borders)
        return;
    // Square caps extend each side by half the pen width, so adjacent borders meet fully at the
    // corners.
    QPen pen(e.color, std::max(e.lineWidth * m_sx, 1.0));
    pen.setCapStyle(Qt::SquareCap);
    m_p.setPen(pen);
    if (e.borders & LeftBorder) m_p.drawLine(r.topLeft(), r.bottomLeft());
    if (e.borders & TopBorder) m_p.drawLine(r.topLeft(), r.topRight());
    if (e.borders & RightBorder) m_p.drawLine(r.topRight(), r.bottomRight());
    if (e.borders & BottomBorder) m_p.drawLine(r.bottomLeft(), r.bottomRight());
}

void ItemPainter::drawBarcode(const QRectF &r, const PageItem &item, const QString &text)
{
    const Element &e = *item.element;
    const BarcodeSymbol *symbol = item.barcode.get();
    if (!symbol || symbol->empty()) {
        // Nothing that scans: the data alone, so the label is not blank.
        useFont(e);
        m_p.setPen(e.color);
        m_p.drawText(r, Qt::AlignCenter, text);
        return;
    }
    double textHeight = 0;
    if (e.showText && !text.isEmpty()) {
        useFont(e);
        // The caption takes one font line but never more than half the box, leaving the bars at
        // least half.
        textHeight = std::min(m_p.fontMetrics().height() * 1.0, r.height() / 2);
    }
    const QRectF bars(r.left(), r.top(), r.width(), r.height() - textHeight);
    const QRectF &b = symbol->bounds;
    // The symbol's own coordinates are mapped from its bounds onto the bar area. For example,
    // bounds 100 wide drawn into 50 device units give kx = 0.5.
    const double kx = bars.width() / b.width(), ky = bars.height() / b.height();
    for (const QRectF &bar : symbol->bars)
        m_p.fillRect(QRectF(bars.left() + (bar.x() - b.x()) * kx, bars.top() + (bar.y() - b.y()) * ky,
                            bar.width() * kx, bar.height() * ky),
                     e.color);
    if (textHeight > 0) {
        m_p.setPen(e.color);
        // The caption sits directly under the bars, in the band that was reserved for it.
        m_p.drawText(QRectF(r.left(), bars.bottom(), r.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

} // namespace report
