#pragma once
#include "report/Layout.h"

#include <QDateTime>
#include <QImage>
#include <QVector>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace report {

class Report;
struct BarcodeSymbol;

// One element as placed on a page, its value resolved.
struct PageItem {
    const Element *element = nullptr;  // points into Document::layout
    QRectF rect;                       // millimetres on the sheet
    QString text;                      // memos: the lines as wrapped, '\n' between them
    QImage image;
    std::shared_ptr<const BarcodeSymbol> barcode;
};

struct Page {
    QVector<PageItem> items;
};

// The pages of a report, laid out once and drawn on any device. Page numbers and
// the page count are filled in when a page is drawn.
struct Document {
    std::shared_ptr<const Layout> layout;
    QVector<Page> pages;
    QDateTime printedAt;
    bool complete = false;  // every page laid out (not cancelled)

    QSizeF pageSize() const { return layout ? layout->page.size() : QSizeF(); }
    int pageCount() const { return int(pages.size()); }
};

// Called after each page is laid out; answering false cancels the run.
using PageReady = std::function<bool(const Document &document)>;

// Lays out the report's pages into document (which it resets first). Measures text at
// print resolution, so what the screen shows breaks where the paper does. Answers
// false when cancelled: the pages laid out so far stay.
bool paginate(const Report &report, Document &document, const PageReady &pageReady = {});

// Draws one page with the painter's device resolution; the sheet's top-left corner is
// the device's origin. Until the document is complete the page count shows as "?".
void renderPage(QPainter &painter, const Document &document, int page);

// PDF with embedded fonts and real text; false when the file cannot be written.
bool writePdf(const Document &document, const QString &fileName);
// The same, its pages shared among as many writers at once (1: one writer), the parts
// joined into one file; writePdf picks the number from the pages and the machine.
bool writePdf(const Document &document, const QString &fileName, int writers);
bool exportPdf(const Report &report, const QString &fileName);
// Prints the printer's page range (all pages when none is set).
bool printDocument(const Document &document, QPrinter &printer);

} // namespace report
