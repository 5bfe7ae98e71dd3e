#include "report/Document.h"
#include "report/Painting.h"
#include "report/Report.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {

QPageLayout pageLayout(const PageSetup &setup)
{
    QPageSize size;
    switch (setup.paper) {
    case Paper::A4: size = QPageSize(QPageSize::A4); break;
    case Paper::Letter: size = QPageSize(QPageSize::Letter); break;
    case Paper::Legal: size = QPageSize(QPageSize::Legal); break;
    case Paper::Custom:
        size = QPageSize(QSizeF(setup.width, setup.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    }
    // Margins are the layout's business: the device gets the whole sheet.
    return QPageLayout(size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

bool isPageValue(const Element &e)
{
    return e.kind == ElementKind::System
           && (e.system == SystemKind::PageNumber || e.system == SystemKind::PageCount || e.system == SystemKind::PageNofM);
}

void drawPage(ItemPainter &items, const Document &document, int page)
{
    if (page < 0 || page >= document.pages.size())
        return;
    const int total = document.complete ? document.pageCount() : -1;
    for (const PageItem &item : document.pages.at(page).items)
        items.draw(item, isPageValue(*item.element) ? pageText(item.element->system, page + 1, total) : item.text);
}

} // namespace

void renderPage(QPainter &painter, const Document &document, int page)
{
    ItemPainter items(painter);
    drawPage(items, document, page);
}

bool writePdf(const Document &document, const QString &fileName)
{
    if (!document.layout)
        return false;
    QPdfWriter writer(fileName);
    writer.setTitle(document.layout->documentName);
    writer.setCreator(QStringLiteral("Plimo"));
    writer.setPageLayout(pageLayout(document.layout->page));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // One painter for every page, so what was laid out on one page serves the next.
    ItemPainter items(painter);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        drawPage(items, document, i);
    }
    return painter.end();
}

bool exportPdf(const Report &report, const QString &fileName)
{
    Document document;
    paginate(report, document);
    return writePdf(document, fileName);
}

bool printDocument(const Document &document, QPrinter &printer)
{
    if (!document.layout || document.pageCount() == 0)
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document.layout->page));
    if (!document.layout->documentName.isEmpty())
        printer.setDocName(document.layout->documentName);
    int from = 1, to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    ItemPainter items(painter);
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer.newPage();
        drawPage(items, document, page - 1);
    }
    return painter.end();
}

} // namespace report
