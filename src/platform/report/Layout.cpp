/*
 * Builds report layouts in memory and converts them to and from a versioned JSON form. The Element
 * builders start from a default element and set the kind plus the few values each kind needs.
 * Section keeps its bands sorted in printing order through bandOrder, whose numbers depend on the
 * group count, so adding a group sorts every band again. toJson writes the page setup and the
 * report section, nesting sub-report sections, and leaves out default values. layoutFromJson
 * checks the marker and version, then reads the same tree; an unknown name or a bad group index
 * throws Unreadable internally, which becomes an empty optional.
 */
#include "report/Layout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <algorithm>

namespace report {

// ---------------------------------------------------------------- builders

Element Element::label(const QString &text, const QRectF &rect, const FontSpec &font)
{
    // Each builder fills in only what its arguments give; every other member keeps the Element
    // default.
    Element e;
    e.kind = ElementKind::Label;
    e.text = text;
    e.font = font;
    e.setRect(rect);
    return e;
}

// The format and pipeline strings are stored as given; empty ones are left out when the element is
// written to JSON.
Element Element::data(const QString &field, const QRectF &rect, const QString &format, const QString &pipeline)
{
    Element e;
    e.kind = ElementKind::Field;
    e.field = field;
    e.format = format;
    e.pipeline = pipeline;
    e.setRect(rect);
    return e;
}

// Memos are the only builder that turns on stretch.
Element Element::memo(const QString &field, const QRectF &rect)
{
    Element e;
    e.kind = ElementKind::Memo;
    e.field = field;
    e.stretch = true;
    e.setRect(rect);
    return e;
}

Element Element::calculated(CalcKind calc, const QString &field, const QRectF &rect, const QString &format)
{
    Element e;
    e.kind = ElementKind::Calc;
    e.calc = calc;
    e.field = field;
    e.format = format;
    e.setRect(rect);
    return e;
}

Element Element::systemValue(SystemKind system, const QRectF &rect)
{
    Element e;
    e.kind = ElementKind::System;
    e.system = system;
    e.setRect(rect);
    return e;
}

Element Element::line(const QRectF &rect, double width)
{
    Element e;
    e.kind = ElementKind::Line;
    e.lineWidth = width;
    e.setRect(rect);
    return e;
}

Element Element::box(const QRectF &rect, double width)
{
    Element e;
    e.kind = ElementKind::Rect;
    e.lineWidth = width;
    e.setRect(rect);
    return e;
}

Element Element::image(const QRectF &rect)
{
    Element e;
    e.kind = ElementKind::Image;
    e.setRect(rect);
    return e;
}

Element Element::barcodeOf(BarcodeKind kind, const QString &field, const QRectF &rect)
{
    // Barcodes default to centred horizontally and top-aligned, unlike other elements, which keep
    // the Element default alignment.
    Element e;
    e.kind = ElementKind::Barcode;
    e.barcode = kind;
    e.field = field;
    e.alignment = Qt::AlignHCenter | Qt::AlignTop;
    e.setRect(rect);
    return e;
}

Element Element::subReport(const QRectF &rect, const Section &section)
{
    Element e;
    // The section is kept as the single entry of sub; elementToJson writes only its front entry.
    e.kind = ElementKind::SubReport;
    e.sub.push_back(section);
    e.setRect(rect);
    return e;
}

// The reference points into elements, so a later add that grows the list can move it.
Element &Band::add(const Element &element)
{
    elements.append(element);
    return elements.last();
}

// ---------------------------------------------------------------- sections

namespace {

// Printing order: page header, title, column header, group headers from the outermost,
// detail, group footers from the innermost, summary, page footer.
int bandOrder(const Band &b, int groupCount)
{
    // Worked example with two groups: header 0 gives 10, header 1 gives 11, detail gives 12,
    // footer 1 gives 11+2+0 = 13, footer 0 gives 11+2+1 = 14, summary gives 16 and page footer
    // gives 17. Footers thus close the innermost group first.
    switch (b.kind) {
    case BandKind::PageHeader: return 0;
    case BandKind::Title: return 1;
    case BandKind::ColumnHeader: return 2;
    case BandKind::GroupHeader: return 10 + b.group;
    case BandKind::Detail: return 10 + groupCount;
    case BandKind::GroupFooter: return 11 + groupCount + (groupCount - 1 - b.group);
    case BandKind::Summary: return 12 + 2 * groupCount;
    case BandKind::PageFooter: return 13 + 2 * groupCount;
    }
    // Reached only for a kind value outside the cases listed above.
    return 0;
}

bool isGroupBand(BandKind kind) { return kind == BandKind::GroupHeader || kind == BandKind::GroupFooter; }

} // namespace

Band *Section::band(BandKind kind, int group)
{
    // The group index is compared only for group headers and footers; for any other kind the first
    // band of that kind is returned.
    for (Band &b : bands)
        if (b.kind == kind && (!isGroupBand(kind) || b.group == group))
            return &b;
    return nullptr;
}

const Band *Section::band(BandKind kind, int group) const
{
    // Reuses the non-const lookup, which only reads the bands.
    return const_cast<Section *>(this)->band(kind, group);
}

Band &Section::addBand(BandKind kind, double height, int group)
{
    // A band of that kind and group that already exists is returned unchanged; the height given
    // here is then ignored.
    if (Band *existing = band(kind, group))
        return *existing;
    Band b;
    b.kind = kind;
    // Bands that are not group bands always carry group -1, which sectionToJson treats as "no
    // group".
    b.group = isGroupBand(kind) ? group : -1;
    b.height = height;
    const int n = int(groups.size());
    const int order = bandOrder(b, n);
    // Inserting before the first band with a higher order puts the new band after any band with an
    // equal order.
    auto at = std::find_if(bands.begin(), bands.end(), [&](const Band &o) { return bandOrder(o, n) > order; });
    return *bands.insert(at, b);
}

// The new group gets the next index, and its header and footer are created at once.
int Section::addGroup(const Group &group, double headerHeight, double footerHeight)
{
    groups.append(group);
    const int index = int(groups.size()) - 1;
    // Orders depend on the number of groups: place every band again.
    std::stable_sort(bands.begin(), bands.end(), [n = index + 1](const Band &a, const Band &b) {
        return bandOrder(a, n) < bandOrder(b, n);
    });
    addBand(BandKind::GroupHeader, headerHeight, index);
    addBand(BandKind::GroupFooter, footerHeight, index);
    return index;
}

// ---------------------------------------------------------------- page

QSizeF PageSetup::size() const
{
    // Custom paper uses the stored width and height; named papers take their millimetre size from
    // QPageSize and ignore them.
    QSizeF s(width, height);
    switch (paper) {
    case Paper::A4: s = QPageSize(QPageSize::A4).size(QPageSize::Millimeter); break;
    case Paper::Letter: s = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter); break;
    case Paper::Legal: s = QPageSize(QPageSize::Legal).size(QPageSize::Millimeter); break;
    case Paper::Custom: break;
    }
    // Landscape swaps width and height.
    return landscape ? s.transposed() : s;
}

double PageSetup::columnWidth() const
{
    // A column count below 1 counts as one column.
    const int n = std::max(columns, 1);
    if (n > 1 && columnPositions.size() >= 2)
        return columnPositions.at(1) - columnPositions.at(0);
    // Otherwise the printable width is split evenly: A4 at 210 mm with margins of 10 and 10 and
    // two columns gives 95 mm.
    return (size().width() - left - right) / n;
}

double PageSetup::columnX(int column) const
{
    // Positions are measured from the left margin; a column with no listed position falls back to
    // even spacing, so column 1 with a 10 mm margin and a width of 95 lands at 105.
    if (column < columnPositions.size())
        return left + columnPositions.at(column);
    return left + column * columnWidth();
}

// ---------------------------------------------------------------- JSON

namespace {

// Pairs an enum value with the name written in JSON; each table below maps its enum both ways.
template <typename E>
struct Names {
    E value;
    const char *name;
};

constexpr Names<BandKind> bandNames[] = {
    {BandKind::PageHeader, "pageHeader"}, {BandKind::Title, "title"},   {BandKind::ColumnHeader, "columnHeader"},
    {BandKind::GroupHeader, "groupHeader"}, {BandKind::Detail, "detail"}, {BandKind::GroupFooter, "groupFooter"},
    {BandKind::Summary, "summary"},         {BandKind::PageFooter, "pageFooter"}};
constexpr Names<ElementKind> elementNames[] = {
    {ElementKind::Label, "label"}, {ElementKind::Field, "field"}, {ElementKind::Memo, "memo"},
    {ElementKind::Calc, "calc"},   {ElementKind::System, "system"}, {ElementKind::Line, "line"},
    {ElementKind::Rect, "rect"},   {ElementKind::Image, "image"}, {ElementKind::Barcode, "barcode"},
    {ElementKind::SubReport, "subreport"}};
constexpr Names<CalcKind> calcNames[] = {{CalcKind::Sum, "sum"}, {CalcKind::Count, "count"}, {CalcKind::Average, "average"}};
constexpr Names<SystemKind> systemNames[] = {
    {SystemKind::PageNumber, "pageNumber"}, {SystemKind::PageCount, "pageCount"}, {SystemKind::PageNofM, "pageNofM"},
    {SystemKind::Date, "date"},             {SystemKind::Time, "time"},           {SystemKind::DateTime, "dateTime"}};
constexpr Names<BarcodeKind> barcodeNames[] = {{BarcodeKind::Code39, "code39"}, {BarcodeKind::Ean13, "ean13"}};
constexpr Names<Paper> paperNames[] = {{Paper::A4, "A4"}, {Paper::Letter, "Letter"}, {Paper::Legal, "Legal"}, {Paper::Custom, "Custom"}};

template <typename E, size_t N>
QString nameOf(const Names<E> (&names)[N], E value)
{
    for (const auto &n : names)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    // An empty string is returned for a value that is missing from the table.
    return {};
}

// An unknown name means the bytes are not a layout we can read.
struct Unreadable {};

template <typename E, size_t N>
E valueOf(const Names<E> (&names)[N], const QJsonValue &v, E fallback)
{
    // A missing key gives the fallback, but a key that is present must match a name: a non-string
    // value reads as an empty string, matches nothing and throws.
    if (v.isUndefined())
        return fallback;
    const QString s = v.toString();
    for (const auto &n : names)
        if (s == QLatin1String(n.name))
            return n.value;
    throw Unreadable{};
}

QJsonObject fontToJson(const FontSpec &f)
{
    // Family and size are always written; the style flags only when set.
    QJsonObject o{{"family", f.family}, {"size", f.size}};
    if (f.bold) o["bold"] = true;
    if (f.italic) o["italic"] = true;
    if (f.underline) o["underline"] = true;
    return o;
}

FontSpec fontFromJson(const QJsonObject &o)
{
    FontSpec f;
    // A missing family or size keeps the FontSpec default.
    f.family = o.value("family").toString(f.family);
    f.size = o.value("size").toDouble(f.size);
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    return f;
}

QString alignName(int a)
{
    // Right takes precedence over centre, and bottom over middle; any other horizontal or vertical
    // flags are written as left or top.
    QString h = (a & Qt::AlignRight) ? "right" : (a & Qt::AlignHCenter) ? "center" : "left";
    QString v = (a & Qt::AlignBottom) ? "bottom" : (a & Qt::AlignVCenter) ? "middle" : "top";
    return h + ' ' + v;
}

int alignFromName(const QString &s)
{
    int a = 0;
    // Words are split on spaces, empty parts skipped, and an unknown word throws.
    const QStringList parts = s.split(' ', Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p == "left") a |= Qt::AlignLeft;
        else if (p == "center") a |= Qt::AlignHCenter;
        else if (p == "right") a |= Qt::AlignRight;
        else if (p == "top") a |= Qt::AlignTop;
        else if (p == "middle") a |= Qt::AlignVCenter;
        else if (p == "bottom") a |= Qt::AlignBottom;
        else throw Unreadable{};
    }
    // An axis with no word defaults to left or top, so an empty string reads as "left top" and
    // "center" reads as "center top".
    if (!(a & Qt::AlignHorizontal_Mask)) a |= Qt::AlignLeft;
    if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignTop;
    return a;
}

QString bordersName(int b)
{
    // Letters always come in the order l, t, r, b; no borders gives an empty string.
    QString s;
    if (b & LeftBorder) s += 'l';
    if (b & TopBorder) s += 't';
    if (b & RightBorder) s += 'r';
    if (b & BottomBorder) s += 'b';
    return s;
}

int bordersFromName(const QString &s)
{
    // An empty string, which is also what a missing key reads as, gives no borders; any letter
    // other than l, t, r or b throws.
    int b = 0;
    for (QChar c : s) {
        switch (c.unicode()) {
        case 'l': b |= LeftBorder; break;
        case 't': b |= TopBorder; break;
        case 'r': b |= RightBorder; break;
        case 'b': b |= BottomBorder; break;
        default: throw Unreadable{};
        }
    }
    return b;
}

QJsonArray numbers(const QList<double> &list)
{
    QJsonArray a;
    for (double d : list)
        a.append(d);
    return a;
}

QJsonObject sectionToJson(const Section &s);
Section sectionFromJson(const QJsonObject &o);

QJsonObject elementToJson(const Element &e)
{
    // Each value is compared with a default-constructed Element and written only when it differs,
    // so the reader must fall back to the same defaults.
    const Element d;  // defaults are left out
    // Type, position and size are written for every element.
    QJsonObject o{{"type", nameOf(elementNames, e.kind)}, {"x", e.x}, {"y", e.y}, {"w", e.width}, {"h", e.height}};
    auto text = [&](const char *key, const QString &v) { if (!v.isEmpty()) o[key] = v; };
    text("name", e.name);
    text("text", e.text);
    text("pipeline", e.pipeline);
    text("field", e.field);
    text("format", e.format);
    text("file", e.file);
    // The calc, system and barcode names are written only for their own kind; checkDigit and
    // showText are always written for barcodes.
    if (e.kind == ElementKind::Calc) o["calc"] = nameOf(calcNames, e.calc);
    if (e.kind == ElementKind::System) o["system"] = nameOf(systemNames, e.system);
    if (e.kind == ElementKind::Barcode) {
        o["barcode"] = nameOf(barcodeNames, e.barcode);
        o["checkDigit"] = e.checkDigit;
        o["showText"] = e.showText;
    }
    if (!(e.font == d.font)) o["font"] = fontToJson(e.font);
    if (e.alignment != d.alignment) o["align"] = alignName(e.alignment);
    if (e.color != d.color) o["color"] = e.color.name(QColor::HexArgb);
    if (e.fill.isValid()) o["fill"] = e.fill.name(QColor::HexArgb);
    if (e.borders) o["borders"] = bordersName(e.borders);
    if (e.lineWidth != d.lineWidth) o["lineWidth"] = e.lineWidth;
    if (e.stretch) o["stretch"] = true;
    if (!e.keepAspect) o["keepAspect"] = false;
    // Image bytes are stored as Base64 text.
    if (!e.imageData.isEmpty()) o["imageData"] = QString::fromLatin1(e.imageData.toBase64());
    if (!e.sub.empty()) o["section"] = sectionToJson(e.sub.front());
    return o;
}

QColor colorFromJson(const QJsonValue &v, const QColor &fallback)
{
    // A missing key gives the fallback; a string that does not parse as a colour throws.
    if (v.isUndefined())
        return fallback;
    const QColor c = QColor::fromString(v.toString());
    if (!c.isValid())
        throw Unreadable{};
    return c;
}

Element elementFromJson(const QJsonObject &o)
{
    Element e;
    // A missing type reads as a label.
    e.kind = valueOf(elementNames, o.value("type"), ElementKind::Label);
    // A missing position reads as 0; a missing size keeps the Element default.
    e.x = o.value("x").toDouble();
    e.y = o.value("y").toDouble();
    e.width = o.value("w").toDouble(e.width);
    e.height = o.value("h").toDouble(e.height);
    e.name = o.value("name").toString();
    e.text = o.value("text").toString();
    e.pipeline = o.value("pipeline").toString();
    e.field = o.value("field").toString();
    e.format = o.value("format").toString();
    e.file = o.value("file").toString();
    // These are read for every kind, so a present but unknown name throws even on an element that
    // does not use it.
    e.calc = valueOf(calcNames, o.value("calc"), e.calc);
    e.system = valueOf(systemNames, o.value("system"), e.system);
    e.barcode = valueOf(barcodeNames, o.value("barcode"), e.barcode);
    e.checkDigit = o.value("checkDigit").toBool(e.checkDigit);
    e.showText = o.value("showText").toBool(e.showText);
    if (o.contains("font")) e.font = fontFromJson(o.value("font").toObject());
    if (o.contains("align")) e.alignment = alignFromName(o.value("align").toString());
    e.color = colorFromJson(o.value("color"), e.color);
    e.fill = colorFromJson(o.value("fill"), QColor());
    e.borders = bordersFromName(o.value("borders").toString());
    e.lineWidth = o.value("lineWidth").toDouble(e.lineWidth);
    // Stretch defaults to false here even for memos; the writer stores it whenever it is true, so
    // a memo built with stretch still reads back the same.
    e.stretch = o.value("stretch").toBool(false);
    // The true default matches the writer, which stores keepAspect only when it is false.
    e.keepAspect = o.value("keepAspect").toBool(true);
    if (o.contains("imageData")) e.imageData = QByteArray::fromBase64(o.value("imageData").toString().toLatin1());
    if (e.kind == ElementKind::SubReport) {
        // A sub-report must carry its section as an object; the section is read recursively.
        if (!o.value("section").isObject())
            throw Unreadable{};
        e.sub.push_back(sectionFromJson(o.value("section").toObject()));
    }
    return e;
}

QJsonObject sectionToJson(const Section &s)
{
    QJsonObject o;
    // Empty strings and an empty group list are omitted; the bands array is always written, each
    // band with an elements array even when it has none.
    if (!s.pipeline.isEmpty()) o["pipeline"] = s.pipeline;
    if (!s.masterField.isEmpty()) o["masterField"] = s.masterField;
    if (!s.detailField.isEmpty()) o["detailField"] = s.detailField;
    QJsonArray groups;
    for (const Group &g : s.groups) {
        QJsonObject go{{"field", g.field}};
        if (g.newPage) go["newPage"] = true;
        if (g.keepTogether) go["keepTogether"] = true;
        groups.append(go);
    }
    if (!groups.isEmpty()) o["groups"] = groups;
    QJsonArray bands;
    for (const Band &b : s.bands) {
        QJsonObject bo{{"kind", nameOf(bandNames, b.kind)}, {"height", b.height}};
        if (b.group >= 0) bo["group"] = b.group;
        if (!b.visible) bo["visible"] = false;
        QJsonArray elements;
        for (const Element &e : b.elements)
            elements.append(elementToJson(e));
        bo["elements"] = elements;
        bands.append(bo);
    }
    o["bands"] = bands;
    return o;
}

Section sectionFromJson(const QJsonObject &o)
{
    Section s;
    s.pipeline = o.value("pipeline").toString();
    s.masterField = o.value("masterField").toString();
    s.detailField = o.value("detailField").toString();
    // Groups are read before bands so that each group band's index can be checked against the
    // group count.
    const QJsonArray groups = o.value("groups").toArray();
    for (const QJsonValue &gv : groups) {
        const QJsonObject go = gv.toObject();
        s.groups.append(Group{go.value("field").toString(), go.value("newPage").toBool(), go.value("keepTogether").toBool()});
    }
    const QJsonArray bands = o.value("bands").toArray();
    for (const QJsonValue &bv : bands) {
        const QJsonObject bo = bv.toObject();
        Band b;
        // A band with no kind reads as a detail band.
        b.kind = valueOf(bandNames, bo.value("kind"), BandKind::Detail);
        b.group = isGroupBand(b.kind) ? bo.value("group").toInt(-1) : -1;
        // A group band with a missing index, or an index past the groups read, makes the whole
        // layout unreadable.
        if (isGroupBand(b.kind) && (b.group < 0 || b.group >= s.groups.size()))
            throw Unreadable{};
        b.height = bo.value("height").toDouble(b.height);
        b.visible = bo.value("visible").toBool(true);
        const QJsonArray elements = bo.value("elements").toArray();
        for (const QJsonValue &ev : elements)
            b.elements.append(elementFromJson(ev.toObject()));
        s.bands.append(b);
    }
    const int n = int(s.groups.size());
    // The bands are sorted into printing order whatever their order in the file, so a file listing
    // the summary before the detail still prints the detail first.
    std::stable_sort(s.bands.begin(), s.bands.end(),
                     [n](const Band &a, const Band &b) { return bandOrder(a, n) < bandOrder(b, n); });
    return s;
}

} // namespace

QByteArray toJson(const Layout &layout)
{
    const PageSetup &p = layout.page;
    // Margins are stored as one array in the order left, top, right, bottom.
    QJsonObject page{{"paper", nameOf(paperNames, p.paper)},
                     {"orientation", p.landscape ? "landscape" : "portrait"},
                     {"margins", numbers({p.left, p.top, p.right, p.bottom})}};
    // Width and height are written only for custom paper, because named papers take their size
    // from QPageSize.
    if (p.paper == Paper::Custom) {
        page["width"] = p.width;
        page["height"] = p.height;
    }
    // Columns are written only when there is more than one, and positions only in that case.
    if (p.columns > 1) {
        page["columns"] = p.columns;
        if (!p.columnPositions.isEmpty())
            page["columnPositions"] = numbers(p.columnPositions);
    }
    QJsonObject root{{"format", QString::fromLatin1(FormatMarker)},
                     {"version", FormatVersion},
                     {"page", page},
                     {"report", sectionToJson(layout.report)}};
    if (!layout.documentName.isEmpty())
        root["documentName"] = layout.documentName;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Layout> layoutFromJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Invalid JSON, a root that is not an object, a wrong marker, a version outside 1 to
    // FormatVersion or a missing report object are rejected before anything is read.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != QLatin1String(FormatMarker))
        return std::nullopt;
    const int version = root.value("version").toInt(0);
    if (version < 1 || version > FormatVersion || !root.value("report").isObject())
        return std::nullopt;
    // Any Unreadable thrown while reading ends in an empty optional, so a layout is never returned
    // half read.
    try {
        Layout layout;
        layout.documentName = root.value("documentName").toString();
        const QJsonObject page = root.value("page").toObject();
        PageSetup &p = layout.page;
        // A missing paper reads as A4.
        p.paper = valueOf(paperNames, page.value("paper"), Paper::A4);
        p.width = page.value("width").toDouble(p.width);
        p.height = page.value("height").toDouble(p.height);
        // Any orientation other than "landscape" reads as portrait.
        p.landscape = page.value("orientation").toString() == QLatin1String("landscape");
        const QJsonArray margins = page.value("margins").toArray();
        // The margins are taken only when exactly four are given; otherwise the PageSetup defaults
        // stay.
        if (margins.size() == 4) {
            p.left = margins.at(0).toDouble();
            p.top = margins.at(1).toDouble();
            p.right = margins.at(2).toDouble();
            p.bottom = margins.at(3).toDouble();
        }
        // A column count below 1 is raised to 1.
        p.columns = std::max(1, page.value("columns").toInt(1));
        const QJsonArray positions = page.value("columnPositions").toArray();
        // Each position is appended as read; a value that is not a number becomes 0.
        for (const QJsonValue &v : positions)
            p.columnPositions.append(v.toDouble());
        layout.report = sectionFromJson(root.value("report").toObject());
        return layout;
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}

} // namespace report
