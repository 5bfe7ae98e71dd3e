#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>

class QPrinter;
class QScrollArea;

namespace report {

class Report;
struct Document;
class PageView;

// The pages of a report on the screen, one at a time, with zoom and page navigation.
// Laying out runs on the user-interface thread and lets events run between pages, so the
// first page shows at once and a cancel button works while the rest is laid out.
class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, Percent };

    explicit PreviewWidget(QWidget *parent = nullptr);
    ~PreviewWidget() override;

    void setReport(Report *report);
    Report *report() const { return m_report; }

    // Lays the report out again from the first page and returns when it is done or
    // cancelled. Called while busy (from an event run meanwhile), it cancels the run in
    // progress, which then starts again.
    void generate();
    void cancel();
    bool busy() const { return m_busy; }
    bool complete() const;
    const Document &document() const { return *m_document; }

    int pageCount() const;
    int currentPage() const { return pageCount() ? m_page + 1 : 0; }  // from 1
    void gotoPage(int page);  // clamped to the pages there are
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(currentPage() - 1); }
    void nextPage() { gotoPage(currentPage() + 1); }
    void lastPage() { gotoPage(pageCount()); }

    void setZoom(Zoom zoom);
    void setZoomPercent(int percent);  // also sets Zoom::Percent
    Zoom zoom() const { return m_zoom; }
    int zoomPercent() const;  // in effect
    QString statusText() const { return m_status; }

    // Output lays out any page still missing first.
    bool print(QPrinter &printer);
    // The print dialog, printing to a file allowed: it starts on the default printer, and
    // its file box holds printToFileName() for when the user chooses to print to a file.
    bool printWithDialog();
    // The printer as the print dialog starts from: the default printer (a file only where
    // the machine has no printer at all), the report's name as the document's.
    void preparePrinter(QPrinter &printer) const;
    // The file printing to a file proposes: with the report's default file type PDF, a PDF
    // named after the report in the user's documents folder; otherwise none (the dialog's
    // own proposal).
    QString printToFileName() const;
    bool exportPdf(const QString &fileName);

signals:
    void pageChanged(int page);
    void pageCountChanged(int count);
    void statusChanged(const QString &text);
    void busyChanged(bool busy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PageView;
    bool ensureComplete();
    void setBusy(bool busy);
    void setStatus(const QString &text);
    void updateStatus();
    void pageShown();
    int dotsPerInch() const;

    QPointer<Report> m_report;
    std::shared_ptr<Document> m_document;
    QScrollArea *m_scroll;
    PageView *m_view;
    Zoom m_zoom = Zoom::PageWidth;
    int m_percent = 100;
    int m_page = 0;
    bool m_busy = false;
    bool m_cancel = false;
    bool m_restart = false;
    bool m_cancelled = false;
    QString m_status;
};

} // namespace report
