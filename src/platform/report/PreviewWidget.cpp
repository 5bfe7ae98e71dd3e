/*
 * Shows a laid-out report one page at a time. PreviewWidget owns the Document, a scroll area and a
 * PageView, which draws the current page into a cached image at the dots per inch the zoom gives.
 * generate() runs paginate on the interface thread, and after each page a callback updates the
 * page count and status and lets events run, so the view, navigation and cancel all work while
 * layout goes on. A generate() call arriving during a run only asks for a restart. Zoom changes
 * and viewport resizes go through refresh(), and printing or PDF export first makes sure the
 * document is complete.
 */
#include "report/PreviewWidget.h"

#include "report/Document.h"
#include "report/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace report {

namespace {
constexpr int DeadSpace = 30;  // grey around the sheet, in pixels
// Bounds for dotsPerInch(), so that a very small viewport or a large percent still gives an image
// of reasonable size.
constexpr int MinDpi = 5, MaxDpi = 1200;
} // namespace

// The sheet drawn at the zoom in effect; the image of the page shown is kept until the
// page, the zoom or the page count changes.
class PageView : public QWidget {
public:
    explicit PageView(PreviewWidget *owner) : QWidget(nullptr), m_owner(owner) {}

    // Drops the cached image and sizes the view to the page at the current dpi, plus DeadSpace on
    // each side. A 210 mm width at 96 dpi is qRound(210 / 25.4 * 96) = 794 px, so the view is 854
    // px wide. With no pages or an invalid size the view shrinks to 1x1.
    void refresh()
    {
        m_image = QImage();
        const QSizeF mm = m_owner->m_document->pageSize();
        const int dpi = m_owner->dotsPerInch();
        const QSize px(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi));
        setFixedSize(px.isValid() && m_owner->pageCount() ? px + QSize(2 * DeadSpace, 2 * DeadSpace) : QSize(1, 1));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const Document &doc = *m_owner->m_document;
        if (!m_owner->pageCount())
            return;
        const int dpi = m_owner->dotsPerInch();
        // The image is drawn again when the dpi, the page index or the document's completeness
        // differs from what it was drawn with, so the page is redrawn once layout has finished.
        if (m_image.isNull() || m_imageDpi != dpi || m_imagePage != m_owner->m_page || m_imageComplete != doc.complete) {
            const QSizeF mm = doc.pageSize();
            m_image = QImage(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
            // Gives the image the resolution the page is drawn at (1 inch = 0.0254 m), so fonts
            // measured by the painter on it match dpi.
            m_image.setDotsPerMeterX(qRound(dpi / 0.0254));
            m_image.setDotsPerMeterY(qRound(dpi / 0.0254));
            m_image.fill(Qt::white);
            QPainter page(&m_image);
            page.setRenderHint(QPainter::Antialiasing);
            page.setRenderHint(QPainter::TextAntialiasing);
            renderPage(page, doc, m_owner->m_page);
            m_imageDpi = dpi;
            m_imagePage = m_owner->m_page;
            m_imageComplete = doc.complete;
        }
        // A dark rectangle offset 3 px right and down, painted before the page, shows as its
        // shadow.
        p.fillRect(QRect(DeadSpace + 3, DeadSpace + 3, m_image.width(), m_image.height()), QColor(64, 64, 64));
        p.drawImage(DeadSpace, DeadSpace, m_image);
    }

private:
    PreviewWidget *m_owner;
    QImage m_image;
    // A page of -1 and a null image make the first paint draw.
    int m_imageDpi = 0, m_imagePage = -1;
    bool m_imageComplete = false;
};

// The PageView is created without a parent; setWidget hands it to the scroll area.
PreviewWidget::PreviewWidget(QWidget *parent)
    : QWidget(parent), m_document(std::make_shared<Document>()), m_scroll(new QScrollArea(this)), m_view(new PageView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_view);
    // Watching the viewport lets the fitted zooms follow its size (see eventFilter).
    m_scroll->viewport()->installEventFilter(this);
    m_view->refresh();
}

PreviewWidget::~PreviewWidget()
{
    m_cancel = true;
}

void PreviewWidget::setReport(Report *report)
{
    m_report = report;
}

bool PreviewWidget::complete() const { return m_document->complete; }
int PreviewWidget::pageCount() const { return m_document->pageCount(); }

void PreviewWidget::generate()
{
    if (!m_report)
        return;
    // Reached from an event processed inside the callback of a run in progress. The outer loop is
    // told to stop this pass and start another, so only one paginate runs at a time.
    if (m_busy) {
        m_restart = true;
        m_cancel = true;
        return;
    }
    // After processEvents the widget may have been deleted; self tells whether members may still
    // be touched.
    QPointer<PreviewWidget> self(this);
    do {
        m_restart = m_cancel = m_cancelled = false;
        // The run keeps its own document: events run meanwhile may drop this widget.
        auto document = std::make_shared<Document>();
        // The new, empty document is shown at once, so the view and the page count start again
        // from zero.
        m_document = document;
        m_page = 0;
        m_view->refresh();
        emit pageCountChanged(0);
        setBusy(true);
        setStatus(tr("Calculando página %1").arg(1));
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        try {
            // Called after each page is laid out; its answer decides whether paginate goes on.
            paginate(*m_report, *document, [&](const Document &doc) {
                if (!self)
                    return false;
                emit pageCountChanged(doc.pageCount());
                if (doc.pageCount() == 1)
                    pageShown();
                setStatus(tr("Calculando página %1").arg(doc.pageCount() + 1));
                // Events run after the first page and then at most about every 100 ms, which keeps
                // the interface responsive without a processEvents call for every page.
                if (doc.pageCount() == 1 || sinceEvents.elapsed() >= 100) {
                    QCoreApplication::processEvents();
                    sinceEvents.restart();
                }
                return self && !m_cancel;
            });
        } catch (...) {
            // A value that could not be read ends the run as a cancel does: a preview left
            // busy would keep its form from ever closing.
            if (self) {
                m_restart = false;
                m_cancelled = true;
                setBusy(false);
                updateStatus();
            }
            // The state is restored first, then the error goes on to the caller.
            throw;
        }
        if (!self)
            return;
        // A pass that stopped early counts as cancelled, whether by cancel() or by a restart
        // request; a restart clears the flag again at the top of the loop.
        m_cancelled = !document->complete;
        setBusy(false);
        if (document->complete) {
            emit pageCountChanged(document->pageCount());
            m_view->refresh();  // page counts are known now
            pageShown();
        }
    } while (m_restart && m_report);
    updateStatus();
}

void PreviewWidget::cancel()
{
    // Does nothing when idle; generate() also clears the flag when each pass starts.
    if (m_busy)
        m_cancel = true;
}

void PreviewWidget::setBusy(bool busy)
{
    // Signals only real changes.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void PreviewWidget::setStatus(const QString &text)
{
    if (m_status == text)
        return;
    m_status = text;
    emit statusChanged(text);
}

void PreviewWidget::updateStatus()
{
    // Cancelled takes precedence. While busy, the progress text from generate() stays; when idle
    // with 5 pages on page 2 it reads "Página 2 de 5".
    if (m_cancelled)
        setStatus(tr("Cancelado"));
    else if (!m_busy)
        setStatus(pageCount() ? tr("Página %1 de %2").arg(currentPage()).arg(pageCount()) : QString());
}

void PreviewWidget::pageShown()
{
    m_view->refresh();
    updateStatus();
    emit pageChanged(currentPage());
}

void PreviewWidget::gotoPage(int page)
{
    const int count = pageCount();
    if (!count)
        return;
    // Clamped to the pages there are: with 5 pages, gotoPage(0) shows page 1 and gotoPage(9) shows
    // page 5.
    const int index = std::clamp(page, 1, count) - 1;
    if (index == m_page)
        return;
    m_page = index;
    // A new page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
    pageShown();
}

// ---------------------------------------------------------------- zoom

int PreviewWidget::dotsPerInch() const
{
    // Percent zoom is the screen dpi times the percent, so 96 at 150% is 144. The fitted zooms
    // size the page to the viewport less DeadSpace, and an unknown page size falls back to the
    // percent. For a 800x600 room and a 210x297 mm page, byWidth is 96.8 and byHeight 51.3, so
    // WholePage gives 51. PageWidth would make the page 1131 px tall, so it leaves room for the
    // vertical scroll bar: with a 16 px bar, 784 / 8.27 gives 95.
    const QSizeF mm = m_document->pageSize();
    double dpi = logicalDpiX() * m_percent / 100.0;
    if (m_zoom != Zoom::Percent && mm.width() > 0 && mm.height() > 0) {
        const QSize room = m_scroll->viewport()->size() - QSize(2 * DeadSpace, 2 * DeadSpace);
        const double byWidth = room.width() / (mm.width() / 25.4);
        const double byHeight = room.height() / (mm.height() / 25.4);
        dpi = m_zoom == Zoom::PageWidth ? byWidth : std::min(byWidth, byHeight);
        if (m_zoom == Zoom::PageWidth && byWidth * mm.height() / 25.4 > room.height())
            dpi = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / (mm.width() / 25.4);
    }
    return std::clamp(qRound(dpi), MinDpi, MaxDpi);
}

// Converts the effective dpi back to a percent: 51 dpi on a 96 dpi screen gives 53.
int PreviewWidget::zoomPercent() const { return qRound(dotsPerInch() * 100.0 / logicalDpiX()); }

void PreviewWidget::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    // Choosing Percent directly always starts at 100%.
    if (zoom == Zoom::Percent)
        m_percent = 100;
    m_view->refresh();
    emit pageChanged(currentPage());
}

void PreviewWidget::setZoomPercent(int percent)
{
    m_zoom = Zoom::Percent;
    // The percent is kept between 10 and 1000.
    m_percent = std::clamp(percent, 10, 1000);
    m_view->refresh();
    emit pageChanged(currentPage());
}

bool PreviewWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Only the fitted zooms depend on the viewport size; the event is then handled as usual.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom != Zoom::Percent)
        m_view->refresh();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- output

bool PreviewWidget::ensureComplete()
{
    // Refuses while busy, because generate() would only restart the run in progress. Otherwise it
    // lays out what is missing and answers false if that run was cancelled.
    if (m_busy)
        return false;
    if (!m_document->complete)
        generate();
    return m_document->complete;
}

bool PreviewWidget::print(QPrinter &printer)
{
    if (!ensureComplete())
        return false;
    // Busy while printing, so a nested ensureComplete() refuses.
    setBusy(true);
    setStatus(tr("Imprimindo..."));
    const bool ok = printDocument(*m_document, printer);
    setBusy(false);
    updateStatus();
    return ok;
}

bool PreviewWidget::printWithDialog()
{
    if (!ensureComplete())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // The dialog's page range is 1 to the page count.
    dialog.setMinMax(1, pageCount());
    // The file is proposed in the dialog's file box only: put on the printer, it would
    // turn printing into writing that file.
    if (const QString arquivo = printToFileName(); !arquivo.isEmpty()) {
        // Only a dialog with a child line edit named "filename" gets the proposal; without one,
        // the proposal is skipped.
        if (auto *caixa = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
            caixa->setText(arquivo);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return print(printer);
}

void PreviewWidget::preparePrinter(QPrinter &printer) const
{
    if (m_report)
        printer.setDocName(m_report->templateName());
}

QString PreviewWidget::printToFileName() const
{
    // A file is proposed only when the report's default file type is PDF.
    if (!m_report || m_report->previewOptions().defaultFileType != PreviewOptions::FileType::Pdf)
        return {};
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // "relatorio" stands in for an unnamed template, and a template named "a/b" becomes "a-b.pdf".
    QString arquivo = m_report->templateName().isEmpty() ? QStringLiteral("relatorio") : m_report->templateName();
    arquivo.replace(QLatin1Char('/'), QLatin1Char('-'));  // a name, not a path
    // Falls back to the home folder when no documents folder is known.
    return QDir(pasta.isEmpty() ? QDir::homePath() : pasta).filePath(arquivo + QStringLiteral(".pdf"));
}

bool PreviewWidget::exportPdf(const QString &fileName)
{
    // Nothing is written unless layout completed.
    return ensureComplete() && writePdf(*m_document, fileName);
}

} // namespace report
