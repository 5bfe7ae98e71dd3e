#pragma once
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

// A report layout as plain data: page setup, bands and the elements on them.
// Every length is in millimetres; element positions are relative to their band.
namespace report {

enum class BandKind { PageHeader, Title, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class ElementKind { Label, Field, Memo, Calc, System, Line, Rect, Image, Barcode, SubReport };
// A calculated value covers the rows of its band's group, or of the whole report
// when its band belongs to no group.
enum class CalcKind { Sum, Count, Average };
enum class SystemKind { PageNumber, PageCount, PageNofM, Date, Time, DateTime };
enum class BarcodeKind { Code39, Ean13 };
enum Border { NoBorder = 0, LeftBorder = 1, TopBorder = 2, RightBorder = 4, BottomBorder = 8, AllBorders = 15 };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

struct Section;

struct Element {
    ElementKind kind = ElementKind::Label;
    QString name;
    double x = 0, y = 0, width = 30, height = 5;
    // Label caption, memo text, fixed data of a bar code.
    QString text;
    // Where a field, memo, calculated value, bar code or image takes its value from;
    // an empty pipeline is the section's own.
    QString pipeline;
    QString field;
    QString format;  // display format ("#,##0.00", "dd/mm/yyyy" ...)
    CalcKind calc = CalcKind::Sum;
    SystemKind system = SystemKind::PageNofM;
    BarcodeKind barcode = BarcodeKind::Code39;
    bool checkDigit = false;  // Code 39 only; EAN-13 always has one
    bool showText = true;     // bar codes: the data written under the bars
    FontSpec font;
    int alignment = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;
    QColor fill;  // no fill when invalid
    int borders = NoBorder;
    double lineWidth = 0.2;  // borders, lines, rectangles
    bool stretch = false;    // grows downwards with its text (memos)
    bool keepAspect = true;  // images
    QString file;            // image file
    QByteArray imageData;    // image kept in the layout itself
    std::vector<Section> sub;  // a sub-report: exactly one section

    QRectF rect() const { return QRectF(x, y, width, height); }
    void setRect(const QRectF &r) { x = r.x(); y = r.y(); width = r.width(); height = r.height(); }

    static Element label(const QString &text, const QRectF &rect, const FontSpec &font = {});
    static Element data(const QString &field, const QRectF &rect, const QString &format = {},
                        const QString &pipeline = {});
    static Element memo(const QString &field, const QRectF &rect);
    static Element calculated(CalcKind calc, const QString &field, const QRectF &rect, const QString &format = {});
    static Element systemValue(SystemKind system, const QRectF &rect);
    static Element line(const QRectF &rect, double width = 0.2);
    static Element box(const QRectF &rect, double width = 0.2);
    static Element image(const QRectF &rect);
    static Element barcodeOf(BarcodeKind kind, const QString &field, const QRectF &rect);
    static Element subReport(const QRectF &rect, const Section &section);
};

struct Band {
    BandKind kind = BandKind::Detail;
    int group = -1;  // group headers and footers: index into Section::groups
    double height = 10;
    bool visible = true;
    QList<Element> elements;

    Element &add(const Element &element);
};

struct Group {
    QString field;  // a new group starts when this field's value changes
    bool newPage = false;
    bool keepTogether = false;
    bool operator==(const Group &) const = default;
};

// The main report or a sub-report: the rows of one pipeline and the bands printed for them.
// A sub-report takes every row of its pipeline or, with a link, the rows whose
// detailField equals the parent row's masterField.
struct Section {
    QString pipeline;
    QString masterField, detailField;
    QList<Group> groups;
    QList<Band> bands;  // in printing order (see addBand)

    Band *band(BandKind kind, int group = -1);
    const Band *band(BandKind kind, int group = -1) const;
    // Adds a band, or answers the one of that kind already there.
    Band &addBand(BandKind kind, double height, int group = -1);
    // Adds a group (the innermost so far) with its header and footer bands.
    int addGroup(const Group &group, double headerHeight, double footerHeight);
};

enum class Paper { A4, Letter, Legal, Custom };

struct PageSetup {
    Paper paper = Paper::A4;
    double width = 210, height = 297;  // custom paper
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    // Detail rows several across (labels): column starts from the left margin; empty
    // means evenly spread over the printable width.
    int columns = 1;
    QList<double> columnPositions;

    // The sheet as printed, orientation applied.
    QSizeF size() const;
    double columnWidth() const;
    double columnX(int column) const;  // from the sheet's left edge
};

struct Layout {
    PageSetup page;
    QString documentName;  // print job and PDF title
    Section report;
};

// Our own template format: JSON whose "format" member is FormatMarker.
inline constexpr char FormatMarker[] = "plimo-report";
inline constexpr int FormatVersion = 1;

QByteArray toJson(const Layout &layout);
// Nothing when the bytes are not a layout of ours (another format, damaged,
// a newer version): the caller keeps the layout it has.
std::optional<Layout> layoutFromJson(const QByteArray &bytes);

} // namespace report
