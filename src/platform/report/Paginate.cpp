// Lays out a report's bands page by page.
//
// A section (the report, or a sub-report) walks the rows of its pipeline: group footers
// and headers where a group field changes, the detail of each row, the summary at the end.
// Page header and footer belong to the sheet; column headers come back on every page
// while their section is being printed. Values are resolved here, so a page can be drawn
// later on any device; only page numbers wait for the drawing.
#include "core/Format.h"
#include "core/Money.h"
#include "core/Text.h"
#include "os/Clock.h"
#include "report/Barcode.h"
#include "report/Document.h"
#include "report/Painting.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

namespace report {

namespace {

// Thrown out of finishPage when the page callback answers false; it unwinds the whole walk up to
// paginate, which turns it into a false result.
struct Cancelled {};

// Text is laid out at 1200 dots per inch and converted back with toMm, so 1200 device pixels are
// 25.4 mm.
constexpr double MeasureDpi = 1200;
// Tolerance for comparing millimetre positions, so a band that ends exactly at the body's bottom
// is not sent to the next page by rounding.
constexpr double Epsilon = 1e-6;

// Text is measured for the printer, the finest device a report goes to.
QPaintDevice *measureDevice()
{
    // Built once on the first call; 1200 / 0.0254 gives about 47244 dots per metre on both axes.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(qRound(MeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(MeasureDpi / 0.0254));
        return image;
    }();
    return &device;
}

// Example: 600 measuring pixels are 600 / 1200 * 25.4 = 12.7 mm.
double toMm(double devicePixels) { return devicePixels / MeasureDpi * 25.4; }

// The text broken into the lines that fit the width, and the height they take.
struct Wrapped {
    QString text;
    double height = 0;
};

// Splits the text into paragraphs at line feeds and lays each one out at the element's width,
// keeping one empty line per empty paragraph; every line found is trimmed. The height is one font
// height for the first line plus one line spacing for each further line: with 3 lines, spacing 60
// px and height 55 px it is 175 px, about 3.70 mm.
Wrapped wrap(const QFont &font, double widthMm, const QString &text)
{
    Wrapped result;
    const QFontMetricsF metrics(font, measureDevice());
    const QStringList paragraphs = core::withLineFeeds(text).split(QLatin1Char('\n'));
    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font, measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Millimetres to measuring pixels: a 30 mm memo gets 30 / 25.4 * 1200, about 1417 px.
            line.setLineWidth(widthMm / 25.4 * MeasureDpi);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    // Trailing blank lines cost no height, but at least one line stays, so a blank text still
    // measures one line.
    while (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    result.text = lines.join(QLatin1Char('\n'));
    result.height = toMm(metrics.lineSpacing() * (lines.size() - 1) + metrics.height());
    return result;
}

// The rows a section walks: all of its pipeline's, or those a link picked.
struct Rows {
    // With all set, at(i) is i itself and count is the pipeline's record count; otherwise list
    // holds the pipeline row numbers a link picked, in pipeline order.
    bool all = true;
    int count = 0;
    QVector<int> list;
    int size() const { return all ? count : int(list.size()); }
    int at(int i) const { return all ? i : list.at(i); }
};

// One per calculated element of a section; plain numbers add into sum, money into money, and
// isMoney stays set once any row was money. count counts every row passed, even one whose pipeline
// cannot be found.
struct Accumulator {
    const Element *element = nullptr;
    // resetFrom(level) clears every accumulator whose resetGroup is at least level; since level is
    // never negative, -1 is never cleared within a walk.
    int resetGroup = -1;  // -1: the whole section
    double sum = 0;
    core::Money money;
    bool isMoney = false;
    qint64 count = 0;
};

// The state of one section being printed; index is a position in rows, not a pipeline row number,
// and columnHeaderShown tells startPage to repeat the column header.
struct Walk {
    const Section *section = nullptr;
    Pipeline *pipe = nullptr;
    Rows rows;
    int index = -1;
    double x = 0, width = 0;
    bool columnHeaderShown = false;
    QVector<Accumulator> accumulators;
    QHash<const Element *, int> accumulatorOf;

    // The row bands print now: before the first row the first, after the last the last.
    int record() const
    {
        // With no rows there is no record, and valueAt then answers an invalid value.
        if (rows.size() == 0)
            return -1;
        // Example with 5 rows: index -1 (title, column header) reads row 0, index 7 reads row 4,
        // so the summary shows the last row.
        return rows.at(std::clamp(index, 0, rows.size() - 1));
    }
};

// y is relative to the top of the band part and already shifted by stretched elements above;
// height already includes grow.
struct Prepared {
    const Element *element;
    double y;      // from the band part's top
    double height;
    double grow = 0;
    PageItem item;
};

struct PreparedBand {
    QVector<Prepared> items;
    double height = 0;
};

// Master and detail values are matched as text; money is keyed by its scaled integer instead of
// its string.
QString keyText(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<core::Money>())
        return QString::number(v.value<core::Money>().scaled());
    return v.toString();
}

class Paginator {
public:
    Paginator(const Report &report, Document &doc, const PageReady &ready) : m_report(report), m_doc(doc), m_ready(ready) {}

    void run()
    {
        // The document is reset and the layout copied into it; page items point at elements of
        // this copy, so pages stay drawable after the report changes.
        m_doc = Document{};
        m_doc.layout = std::make_shared<const Layout>(m_report.layout());
        m_doc.printedAt = os::Clock::now();
        const QList<Pipeline *> pipes = m_report.pipelines();
        for (Pipeline *p : pipes)
            m_pipes.insert(p->name(), p);
        const Layout &layout = *m_doc.layout;
        m_setup = &layout.page;
        const QSizeF size = m_setup->size();
        const Band *footer = layout.report.band(BandKind::PageFooter);
        // Example, A4 portrait with a 12 mm footer: 297 - 10 - 12 = 275 mm; the body ends where
        // the footer starts.
        m_footerTop = size.height() - m_setup->bottom - (footer && footer->visible ? footer->height : 0);
        m_bodyBottom = m_footerTop;

        // The main section spans the printable width: 210 - 10 - 10 = 190 mm on A4 portrait.
        Walk main = makeWalk(layout.report, m_setup->left, size.width() - m_setup->left - m_setup->right, -1, nullptr);
        // Points at the local walk, so it is valid only while run executes.
        m_main = &main;
        // The first page is opened before any band and the last closed after the walk; complete is
        // set only when no Cancelled was thrown.
        startPage();
        walkSection(main);
        finishPage();
        m_doc.complete = true;
    }

private:
    // ------------------------------------------------------------ pipelines and values

    Pipeline *pipelineNamed(const QString &name) const { return m_pipes.value(name); }

    // A link applies only to a sub-report with both master and detail fields; its rows are those
    // whose detail value matches the parent's master value at parentRecord. A section whose
    // pipeline is not found has no rows.
    Walk makeWalk(const Section &section, double x, double width, int parentRecord, const Walk *parent)
    {
        Walk w;
        w.section = &section;
        w.pipe = pipelineNamed(section.pipeline);
        w.x = x;
        w.width = width;
        if (w.pipe) {
            if (parent && !section.masterField.isEmpty() && !section.detailField.isEmpty()) {
                w.rows.all = false;
                w.rows.list = linkIndex(section, w.pipe).value(keyText(valueAt(parent->pipe, parentRecord, section.masterField)));
            } else {
                w.rows.count = w.pipe->recordCount();
            }
        }
        for (const Band &band : section.bands)
            for (const Element &e : band.elements)
                if (e.kind == ElementKind::Calc) {
                    Accumulator a;
                    a.element = &e;
                    // Calculated values on group bands restart with their group; those on any
                    // other band run over the whole section.
                    a.resetGroup = band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter ? band.group : -1;
                    w.accumulatorOf.insert(&e, int(w.accumulators.size()));
                    w.accumulators.append(a);
                }
        return w;
    }

    // Rows of a linked sub-report by the value of their link field, made once per run.
    const QHash<QString, QVector<int>> &linkIndex(const Section &section, Pipeline *pipe)
    {
        // Built on first use for each section by scanning every row of the pipeline; a master
        // value with no match answers an empty row list.
        auto it = m_links.find(&section);
        if (it == m_links.end()) {
            QHash<QString, QVector<int>> index;
            const int n = pipe->recordCount();
            for (int i = 0; i < n; ++i)
                index[keyText(pipe->value(i, section.detailField))].append(i);
            it = m_links.insert(&section, index);
        }
        return *it;
    }

    static QVariant valueAt(Pipeline *pipe, int record, const QString &field)
    {
        // A missing pipeline or a record of -1 gives an invalid value rather than a pipeline call.
        return pipe && record >= 0 ? pipe->value(record, field) : QVariant();
    }

    // The pipeline and row an element reads: its section's row, the row of an enclosing
    // section walking that pipeline, else the pipeline's own current row.
    std::pair<Pipeline *, int> source(const Element &e, const Walk &w, int record) const
    {
        // Looks from the innermost walk outward for one walking the named pipeline; an unknown
        // pipeline name gives no source at all.
        if (e.pipeline.isEmpty() || (w.pipe && e.pipeline == w.pipe->name()))
            return {w.pipe, record};
        Pipeline *p = pipelineNamed(e.pipeline);
        if (!p)
            return {nullptr, -1};
        for (auto it = m_walks.crbegin(); it != m_walks.crend(); ++it)
            if ((*it)->pipe == p)
                return {p, (*it)->record()};
        return {p, p->currentRecord()};
    }

    struct FieldInfo {
        ds::FieldType type;
        QString format;
    };

    // The type and format of the field an element reads from pipeline p, asked once per run.
    const FieldInfo &fieldInfo(Pipeline *p, const Element &e)
    {
        // Keyed by pipeline and element, since an element names its field but its pipeline may
        // change with the enclosing walk.
        const std::pair<Pipeline *, const Element *> key{p, &e};
        auto it = m_fieldInfo.constFind(key);
        if (it == m_fieldInfo.cend())
            it = m_fieldInfo.insert(key, FieldInfo{p->fieldType(e.field), p->displayFormat(e.field)});
        return *it;
    }

    QVariant value(const Element &e, const Walk &w, int record) const
    {
        const auto [p, r] = source(e, w, record);
        return valueAt(p, r, e.field);
    }

    QString text(const Element &e, const Walk &w, int record)
    {
        const auto [p, r] = source(e, w, record);
        if (!p)
            return {};
        const FieldInfo &info = fieldInfo(p, e);
        // The element's own format wins; the field's display format is used only when the element
        // has none.
        return displayText(p->value(r, e.field), info.type, e.format.isEmpty() ? info.format : e.format);
    }

    // ------------------------------------------------------------ calculated values

    void accumulate(Walk &w, int record)
    {
        // Called for a row before its detail band is placed, so a sum on the detail already
        // includes that row.
        for (Accumulator &a : w.accumulators) {
            ++a.count;
            const auto [p, r] = source(*a.element, w, record);
            if (!p)
                continue;
            const QVariant v = p->value(r, a.element->field);
            // A value counts as money when it is one or its field is typed as money; a value that
            // will not convert adds nothing but is still counted.
            if (v.userType() == qMetaTypeId<core::Money>() || fieldInfo(p, *a.element).type == ds::FieldType::Money) {
                a.isMoney = true;
                try {
                    a.money += core::moneyFromVariant(v);
                } catch (const core::ConversionError &) {
                }
            } else {
                a.sum += v.toDouble();  // null counts as 0
            }
        }
    }

    // Opening groups from a level clears that group's and inner groups' values, leaving outer
    // groups and section-wide values running.
    static void resetFrom(Walk &w, int group)
    {
        for (Accumulator &a : w.accumulators)
            if (a.resetGroup >= group) {
                a.sum = 0;
                a.money = core::Money();
                a.count = 0;
            }
    }

    // Reads the accumulator from the innermost walk that owns the element, else from w. Count
    // shows the rows passed; Average divides the total by the count, 0 when no rows, and a money
    // average with no format of its own is shown with "#,##0.00".
    QString calcText(const Element &e, const Walk &w) const
    {
        const Accumulator *a = nullptr;
        for (auto it = m_walks.crbegin(); it != m_walks.crend() && !a; ++it) {
            auto found = (*it)->accumulatorOf.constFind(&e);
            if (found != (*it)->accumulatorOf.cend())
                a = &(*it)->accumulators.at(*found);
        }
        if (!a) {
            auto found = w.accumulatorOf.constFind(&e);
            if (found == w.accumulatorOf.cend())
                return {};
            a = &w.accumulators.at(*found);
        }
        const double total = a->isMoney ? a->money.toDouble() : a->sum;
        switch (e.calc) {
        case CalcKind::Count:
            return displayText(QVariant(a->count), ds::FieldType::Integer, e.format);
        case CalcKind::Average:
            return displayText(QVariant(a->count ? total / double(a->count) : 0.0), ds::FieldType::Float,
                               e.format.isEmpty() && a->isMoney ? QStringLiteral("#,##0.00") : e.format);
        case CalcKind::Sum:
            if (a->isMoney)
                return displayText(QVariant::fromValue(a->money), ds::FieldType::Money, e.format);
            return displayText(QVariant(total), ds::FieldType::Float, e.format);
        }
        return {};
    }

    // ------------------------------------------------------------ band layout

    PageItem resolve(const Element &e, const Walk &w, int record)
    {
        PageItem item;
        item.element = &e;
        switch (e.kind) {
        case ElementKind::Label:
            item.text = e.text;
            break;
        case ElementKind::Field:
            item.text = text(e, w, record);
            break;
        case ElementKind::Memo:
            item.text = e.field.isEmpty() ? e.text : text(e, w, record);
            break;
        case ElementKind::Calc:
            item.text = calcText(e, w);
            break;
        case ElementKind::System:
            switch (e.system) {
            case SystemKind::Date:
                // Every date and time element formats the same printedAt moment, so all pages show
                // one time.
                item.text = core::formatDateTime(e.format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : e.format, m_doc.printedAt);
                break;
            case SystemKind::Time:
                item.text = core::formatDateTime(e.format.isEmpty() ? QStringLiteral("hh:nn:ss") : e.format, m_doc.printedAt);
                break;
            case SystemKind::DateTime:
                item.text = core::formatDateTime(e.format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : e.format,
                                                 m_doc.printedAt);
                break;
            default:
                break;  // page numbers are drawn with the page
            }
            break;
        case ElementKind::Image:
            item.image = image(e, w, record);
            break;
        case ElementKind::Barcode: {
            const QString data = e.field.isEmpty() ? e.text : text(e, w, record);
            item.barcode = barcode(e, data);
            item.text = item.barcode->text;
            break;
        }
        default:
            break;
        }
        return item;
    }

    // A field image is decoded from the row's bytes on every call; a fixed image is loaded once
    // per element, from its embedded data when there is any, else from its file.
    QImage image(const Element &e, const Walk &w, int record)
    {
        if (!e.field.isEmpty()) {
            const QVariant v = value(e, w, record);
            return v.isValid() ? QImage::fromData(v.toByteArray()) : QImage();
        }
        auto it = m_images.find(&e);
        if (it == m_images.end())
            it = m_images.insert(&e, e.imageData.isEmpty() ? QImage(e.file) : QImage::fromData(e.imageData));
        return *it;
    }

    std::shared_ptr<const BarcodeSymbol> barcode(const Element &e, const QString &data)
    {
        // Labels repeat a product's code as many times as it has labels.
        if (m_lastBarcode && m_lastBarcodeOf == &e && m_lastBarcode->text == data && !m_lastBarcode->empty())
            return m_lastBarcode;
        // Only the last symbol is kept: it is reused when the same element encodes the same data
        // again and that earlier result was not empty.
        m_lastBarcode = encodeBarcode(e.barcode, data, e.checkDigit);
        m_lastBarcodeOf = &e;
        return m_lastBarcode;
    }

    // Memos are always wrapped; other elements only when they stretch. Only stretching elements
    // grow, so a memo that does not stretch keeps its height with the wrapped text.
    static bool wraps(const Element &e) { return e.kind == ElementKind::Memo || e.stretch; }

    // Elements of a band part, values resolved, stretched, and the part's height.
    PreparedBand prepare(const QVector<const Element *> &elements, double height, double offset, const Walk &w,
                         int record)
    {
        // Each element's y is taken relative to the part by subtracting offset.
        PreparedBand band;
        band.items.reserve(elements.size());
        for (const Element *e : elements) {
            Prepared p{e, e->y - offset, e->height, 0, resolve(*e, w, record)};
            if (wraps(*e) && !p.item.text.isEmpty()) {
                auto font = m_fonts.find(e);
                if (font == m_fonts.end())
                    font = m_fonts.insert(e, reportFont(e->font));
                const Wrapped wrapped = wrap(*font, e->width, p.item.text);
                p.item.text = wrapped.text;
                if (e->stretch)
                    p.grow = std::max(0.0, wrapped.height - e->height);
            }
            band.items.append(std::move(p));
        }
        // A stretched element pushes down what starts below it.
        double extra = 0;
        // Each item moves down by the growth of every stretched item ending at or above its top.
        // Example: a memo at y 0, 5 high, grows by 7; a field at y 6 moves to 13; extra is 7, so a
        // 10 mm band becomes 17. Items beside a memo do not move.
        QVector<double> shifts(band.items.size(), 0.0);
        for (int i = 0; i < band.items.size(); ++i) {
            for (const Prepared &s : band.items)
                if (s.grow > 0 && &s != &band.items[i] && s.y + s.height <= band.items[i].y + Epsilon)
                    shifts[i] += s.grow;
            extra = std::max(extra, shifts[i] + band.items[i].grow);
        }
        for (int i = 0; i < band.items.size(); ++i) {
            band.items[i].y += shifts[i];
            band.items[i].height += band.items[i].grow;
        }
        band.height = height + extra;
        return band;
    }

    // Positions become absolute here, left and top plus the element's place in the part, and the
    // items move into the current page.
    void put(PreparedBand &band, double left, double top)
    {
        for (Prepared &p : band.items) {
            p.item.rect = QRectF(left + p.element->x, top + p.y, p.element->width, p.height);
            m_page.items.append(std::move(p.item));
        }
    }

    static QVector<const Element *> elementsOf(const Band &band)
    {
        QVector<const Element *> list;
        list.reserve(band.elements.size());
        for (const Element &e : band.elements)
            list.append(&e);
        return list;
    }

    // Flows a band into the page body, breaking the page first when it does not fit.
    void place(const Band *band, Walk &w, int record)
    {
        // Only the main section's detail goes several across; any other band first closes a row of
        // columns that is not yet full.
        if (!band || !band->visible)
            return;
        if (band->kind == BandKind::Detail && w.section == m_main->section && m_setup->columns > 1) {
            placeAcross(*band, w, record);
            return;
        }
        endRow();
        placePart(elementsOf(*band), band->height, 0, w, record);
    }

    // A band part; a sub-report splits it: what is above prints, the sub-report flows,
    // then the rest of the band follows it.
    void placePart(const QVector<const Element *> &elements, double height, double offset, Walk &w, int record)
    {
        // Picks the highest sub-report that has a section; other sub-reports go to the part below
        // and are handled by the recursive call.
        const Element *sub = nullptr;
        for (const Element *e : elements)
            if (e->kind == ElementKind::SubReport && !e->sub.empty() && (!sub || e->y < sub->y))
                sub = e;
        if (!sub) {
            PreparedBand band = prepare(elements, height, offset, w, record);
            // A part with no height and no elements prints nothing and does not count as body.
            if (band.height <= 0 && band.items.isEmpty())
                return;
            ensureSpace(band.height);
            put(band, w.x, m_y);
            m_y += band.height;
            m_pageHasBody = true;
            return;
        }
        // Elements starting above the sub-report's bottom print before it, those starting lower
        // after it.
        const double subTop = sub->y - offset, subBottom = subTop + sub->height;
        QVector<const Element *> above, below;
        for (const Element *e : elements) {
            if (e == sub)
                continue;
            (e->y - offset < subBottom && e->kind != ElementKind::SubReport ? above : below).append(e);
        }
        // The part above is subTop high, so the sub-report starts at its own position in the band.
        PreparedBand top = prepare(above, subTop, offset, w, record);
        double reach = top.height;  // elements beside the sub-report reach further down
        for (const Prepared &p : std::as_const(top.items))
            reach = std::max(reach, p.y + p.height);
        // Room is asked for everything above and beside the sub-report, but m_y advances only to
        // the sub-report's top, so elements beside it share its space.
        ensureSpace(reach);
        const double bandTop = m_y;
        const int page = m_doc.pageCount();
        put(top, w.x, m_y);
        m_y += top.height;
        m_pageHasBody = true;

        // The sub-report is placed at its element's x and width within the parent's column, linked
        // through the parent's current record.
        Walk child = makeWalk(sub->sub.front(), w.x + sub->x, sub->width, record, &w);
        walkSection(child);

        // Example: a 40 mm band with a sub-report at y 10, 15 high: the rest is 15 mm tall and an
        // element at y 30 lands 5 mm into it.
        placePart(below, height - subBottom, offset + subBottom, w, record);
        // A short sub-report still leaves the band its own height.
        if (m_doc.pageCount() == page)
            m_y = std::max(m_y, bandTop + std::max(reach, height + top.height - subTop));
    }

    // Detail rows several across: left to right, then the next row.
    void placeAcross(const Band &band, Walk &w, int record)
    {
        // Only the first cell of a row checks for space, with its own height; the row is as tall
        // as its tallest cell.
        PreparedBand prepared = prepare(elementsOf(band), band.height, 0, w, record);
        if (m_column == 0) {
            ensureSpace(prepared.height);
            m_rowTop = m_y;
            m_rowHeight = 0;
        }
        put(prepared, m_setup->columnX(m_column), m_rowTop);
        m_rowHeight = std::max(m_rowHeight, prepared.height);
        m_pageHasBody = true;
        // The row closes once every column is filled; otherwise the next non-across band or a page
        // break closes it.
        if (++m_column >= m_setup->columns)
            endRow();
    }

    void endRow()
    {
        // Moves below the tallest cell of the pending row, if any.
        if (m_column > 0) {
            m_y = m_rowTop + m_rowHeight;
            m_column = 0;
        }
    }

    // Prepares the band, values and all, only to learn its height; the prepared items are thrown
    // away.
    double measure(const Band *band, const Walk &w, int record)
    {
        if (!band || !band->visible)
            return 0;
        return prepare(elementsOf(*band), band->height, 0, w, record).height;
    }

    // ------------------------------------------------------------ pages

    void ensureSpace(double height)
    {
        // A band taller than an empty page prints anyway, cut by the sheet's edge.
        if (m_y + height > m_bodyBottom + Epsilon && m_pageHasBody)
            newPage();
    }

    void newPage()
    {
        // The pending row is closed first, so its cells belong to the page being finished.
        endRow();
        finishPage();
        startPage();
    }

    void startPage()
    {
        // The page header shows the main section's current row; then the column headers of every
        // section still printing are repeated, outermost first.
        m_page = Page{};
        m_y = m_setup->top;
        m_pageHasBody = false;
        if (const Band *header = m_main->section->band(BandKind::PageHeader); header && header->visible) {
            PreparedBand band = prepare(elementsOf(*header), header->height, 0, *m_main, m_main->record());
            put(band, m_main->x, m_y);
            m_y += band.height;
        }
        // A copy, because placing a header can walk a sub-report, which changes m_walks.
        const QVector<Walk *> walks = m_walks;
        for (Walk *w : walks)
            if (w->columnHeaderShown)
                placePart(elementsOf(*w->section->band(BandKind::ColumnHeader)),
                          w->section->band(BandKind::ColumnHeader)->height, 0, *w, w->record());
        // Reset after the headers, so headers alone never make the page break.
        m_pageHasBody = false;
    }

    void finishPage()
    {
        // The footer goes to its fixed place above the bottom margin, whatever the body reached;
        // then the page is handed to the callback.
        if (const Band *footer = m_main->section->band(BandKind::PageFooter); footer && footer->visible) {
            PreparedBand band = prepare(elementsOf(*footer), footer->height, 0, *m_main, m_main->record());
            put(band, m_main->x, m_footerTop);
        }
        m_doc.pages.append(std::move(m_page));
        m_page = Page{};
        if (m_ready && !m_ready(m_doc))
            throw Cancelled{};
    }

    // ------------------------------------------------------------ sections

    int breakLevel(const Walk &w, int previous, int record) const
    {
        // Answers the outermost group whose field differs between the two rows, or the group count
        // when none differs. Example with groups country and city: same country, new city gives 1.
        const QList<Group> &groups = w.section->groups;
        for (int g = 0; g < groups.size(); ++g)
            if (valueAt(w.pipe, previous, groups[g].field) != valueAt(w.pipe, record, groups[g].field))
                return g;
        return int(groups.size());
    }

    // Height of group g from row i to its end, headers and footers included.
    double groupHeight(Walk &w, int g, int i)
    {
        // Adds the headers, details and footers from row i until group g or an outer group
        // changes, or until the total passes one empty page's body.
        const Section &s = *w.section;
        const int n = int(s.groups.size());
        const double limit = m_bodyBottom - m_setup->top;
        double h = 0;
        int k = i;
        for (; k < w.rows.size() && h <= limit; ++k) {
            int level = g;
            if (k > i) {
                level = breakLevel(w, w.rows.at(k - 1), w.rows.at(k));
                // A break at level g or above ends group g; only inner groups change inside it.
                if (level <= g)
                    break;
                for (int f = n - 1; f >= level; --f)
                    h += measure(s.band(BandKind::GroupFooter, f), w, w.rows.at(k - 1));
            }
            for (int o = level; o < n; ++o)
                h += measure(s.band(BandKind::GroupHeader, o), w, w.rows.at(k));
            h += measure(s.band(BandKind::Detail), w, w.rows.at(k));
        }
        for (int f = n - 1; f >= g; --f)
            h += measure(s.band(BandKind::GroupFooter, f), w, w.rows.at(k - 1));
        return h;
    }

    void openGroups(Walk &w, int level, int i)
    {
        const Section &s = *w.section;
        resetFrom(w, level);
        for (int g = level; g < s.groups.size(); ++g) {
            const Group &group = s.groups[g];
            // A group starting a new page does so only after the first row and only when the page
            // already has body.
            if (group.newPage && i > 0 && m_pageHasBody) {
                newPage();
            } else if (group.keepTogether && m_pageHasBody) {
                endRow();
                const double h = groupHeight(w, g, i);
                // Breaks only when the group does not fit the space left but would fit on an empty
                // page.
                if (m_y + h > m_bodyBottom + Epsilon && h <= m_bodyBottom - m_setup->top)
                    newPage();
            }
            // The header shows row i, since index was set to i before opening.
            place(s.band(BandKind::GroupHeader, g), w, w.record());
        }
    }

    // Footers close innermost first, the reverse of the headers.
    void closeGroups(Walk &w, int level)
    {
        const Section &s = *w.section;
        for (int g = int(s.groups.size()) - 1; g >= level; --g)
            place(s.band(BandKind::GroupFooter, g), w, w.record());
    }

    // The walk is pushed onto m_walks so nested sections and repeated headers find it. Order:
    // title, column header, each row with its group footers and headers, the last footers, the
    // summary.
    void walkSection(Walk &w)
    {
        const Section &s = *w.section;
        m_walks.append(&w);
        place(s.band(BandKind::Title), w, w.record());
        if (const Band *header = s.band(BandKind::ColumnHeader); header && header->visible) {
            place(header, w, w.record());
            w.columnHeaderShown = true;
        }
        const int n = int(s.groups.size());
        for (int i = 0; i < w.rows.size(); ++i) {
            // The first row opens every group; later rows open from the outermost group that
            // changed.
            const int level = i == 0 ? 0 : breakLevel(w, w.rows.at(i - 1), w.rows.at(i));
            if (i > 0 && level < n) {
                // Footers and the values on them show the closing group's last row.
                w.index = i - 1;  // footers show the group's last row
                closeGroups(w, level);
            }
            w.index = i;
            if (level < n)
                openGroups(w, level, i);
            accumulate(w, w.rows.at(i));
            place(s.band(BandKind::Detail), w, w.rows.at(i));
        }
        // Footers close only when a group was opened, that is, when there were rows.
        if (w.rows.size() > 0)
            closeGroups(w, 0);
        endRow();
        place(s.band(BandKind::Summary), w, w.record());
        // From here on the section's column header no longer repeats on new pages.
        w.columnHeaderShown = false;
        m_walks.removeLast();
    }

    const Report &m_report;
    Document &m_doc;
    const PageReady &m_ready;
    const PageSetup *m_setup = nullptr;
    Walk *m_main = nullptr;
    QVector<Walk *> m_walks;
    Page m_page;
    // m_y is the top of the free space in the body; m_bodyBottom and m_footerTop are fixed for the
    // run.
    double m_y = 0, m_bodyBottom = 0, m_footerTop = 0;
    bool m_pageHasBody = false;
    int m_column = 0;
    double m_rowTop = 0, m_rowHeight = 0;
    QHash<QString, Pipeline *> m_pipes;
    // Run-long caches keyed by layout element or section, valid while the document's layout copy
    // lives.
    QHash<const Section *, QHash<QString, QVector<int>>> m_links;
    QHash<std::pair<Pipeline *, const Element *>, FieldInfo> m_fieldInfo;
    QHash<const Element *, QImage> m_images;
    QHash<const Element *, QFont> m_fonts;
    std::shared_ptr<const BarcodeSymbol> m_lastBarcode;
    const Element *m_lastBarcodeOf = nullptr;
};

} // namespace

// True when every page was laid out; on cancel the document keeps the pages finished so far,
// marked incomplete.
bool paginate(const Report &report, Document &document, const PageReady &pageReady)
{
    Paginator paginator(report, document, pageReady);
    try {
        paginator.run();
        return true;
    } catch (const Cancelled &) {
        document.complete = false;
        return false;
    }
}

} // namespace report
