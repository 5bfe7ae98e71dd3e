#include "report/Document.h"
#include "report/Painting.h"
#include "report/PdfJoin.h"
#include "report/Report.h"
#include "report/ShapeAhead.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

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

QString itemText(const Document &document, int page, const PageItem &item)
{
    if (!isPageValue(*item.element))
        return item.text;
    return pageText(item.element->system, page + 1, document.complete ? document.pageCount() : -1);
}

void drawPage(ItemPainter &items, const Document &document, int page, const ShapeAhead::PageShapes &shaped = {})
{
    if (page < 0 || page >= document.pages.size())
        return;
    const QVector<PageItem> &list = document.pages.at(page).items;
    for (int i = 0; i < list.size(); ++i) {
        const PageItem &item = list.at(i);
        const std::optional<LineShape> *line = i < int(shaped.size()) ? &shaped[i] : nullptr;
        items.draw(item, itemText(document, page, item), line && *line ? &**line : nullptr);
    }
}

// Pages from first to last (counted from 0) on a painter over a paged device, their
// texts set ahead on other threads: one painter for every page, so what was set on one
// page serves the next.
template<typename NewPage>
void drawPages(QPainter &painter, const Document &document, int first, int last, NewPage newPage)
{
    ItemPainter items(painter);
    ShapeAhead ahead(document, first, last, *painter.device(), painter.layoutDirection(),
                     [&document](int page, const PageItem &item) { return itemText(document, page, item); });
    for (int page = first; page <= last; ++page) {
        if (page > first)
            newPage();
        drawPage(items, document, page, ahead.page(page));
    }
}

// Pages first to last as a PDF file written to device.
bool writePdfPages(const Document &document, QIODevice &device, int first, int last)
{
    QPdfWriter writer(&device);
    writer.setTitle(document.layout->documentName);
    writer.setCreator(QStringLiteral("Plimo"));
    writer.setPageLayout(pageLayout(document.layout->page));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    drawPages(painter, document, first, last, [&writer] { writer.newPage(); });
    return painter.end();
}

// Writing a page takes most of writing a long report, and one writer works on one core:
// a long report is written by several at once, each with its own threads setting texts
// ahead, in runs long enough that what each file holds once (its fonts) stays small.
int pdfWriters(const Document &document)
{
    constexpr int PagesPerWriter = 24;
    const int cores = QThread::idealThreadCount();
    return std::max(1, std::min(document.pageCount() / PagesPerWriter, cores / 2));
}

// The pages shared among writers working at once, each writing its run of pages into
// memory; nothing when one of them fails.
std::optional<QList<QByteArray>> writePdfParts(const Document &document, int writers)
{
    QList<QByteArray> parts(writers);
    std::vector<char> written(writers, false);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) {
        const int first = document.pageCount() * i / writers, last = document.pageCount() * (i + 1) / writers - 1;
        threads.emplace_back([&document, &written, i, first, last, part = &parts[i]] {
            QBuffer buffer(part);
            written[i] = buffer.open(QIODevice::WriteOnly) && writePdfPages(document, buffer, first, last);
        });
    }
    for (std::thread &t : threads)
        t.join();
    if (std::find(written.begin(), written.end(), false) != written.end())
        return std::nullopt;
    return parts;
}

} // namespace

void renderPage(QPainter &painter, const Document &document, int page)
{
    ItemPainter items(painter);
    drawPage(items, document, page);
}

bool writePdf(const Document &document, const QString &fileName)
{
    return writePdf(document, fileName, pdfWriters(document));
}

bool writePdf(const Document &document, const QString &fileName, int writers)
{
    if (!document.layout)
        return false;
    writers = std::clamp(writers, 1, std::max(document.pageCount(), 1));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (writers > 1) {
        const std::optional<QList<QByteArray>> parts = writePdfParts(document, writers);
        if (!parts)
            return false;
        const QByteArray joined = joinPdfs(*parts);
        if (!joined.isEmpty())
            return file.write(joined) == joined.size() && file.commit();
        // Parts of a kind the join does not know: written by one writer instead.
    }
    return writePdfPages(document, file, 0, document.pageCount() - 1) && file.commit();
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
    drawPages(painter, document, from - 1, to - 1, [&printer] { printer.newPage(); });
    return painter.end();
}

} // namespace report
