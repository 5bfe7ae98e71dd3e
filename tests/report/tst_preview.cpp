// The preview: the first page shows while the rest is laid out, a run can be cancelled or
// restarted, pages are navigated and zoomed, and what it holds goes to PDF.
#include "support/ReportFixture.h"
#include "report/Document.h"
#include "report/PreviewWidget.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace fixture;

// Each slot builds its own PreviewWidget over the shared report, so widget state never carries
// from one test to the next. Only the report and its data are set up once.
class TestPreview : public QObject {
    Q_OBJECT
private:
    // Holds the rows for m_report; initTestCase attaches it before any test runs.
    Data m_data;
    Report m_report{"Relação de Produtos"};

    // A snapshot of the widget taken inside a pageCountChanged handler, recording what was true
    // while generation was still running rather than after it returned.
    struct Seen {
        int count;
        bool busy;
        int page;
    };

private slots:
    // Runs once before all slots, so every test sees the same report with the product layout.
    void initTestCase()
    {
        m_data.attach(m_report);
        m_report.setLayout(productLayout());
    }

    void firstPageShowsWhileTheRestIsLaidOut()
    {
        PreviewWidget preview;
        preview.resize(900, 700);
        preview.show();
        preview.setReport(&m_report);
        QList<Seen> seen;
        // Connected before generate() so that every page count reached during the run is recorded
        // together with the busy flag and current page at that moment.
        connect(&preview, &PreviewWidget::pageCountChanged, this,
                [&](int count) { seen.append({count, preview.busy(), preview.currentPage()}); });
        QSignalSpy busy(&preview, &PreviewWidget::busyChanged);
        QSignalSpy pages(&preview, &PreviewWidget::pageChanged);

        preview.generate();

        // The emission where the count reached 1 shows the state when only the first page existed:
        // already busy and already on page 1, so the first page is visible before the others are
        // laid out.
        const auto first = std::find_if(seen.begin(), seen.end(), [](const Seen &s) { return s.count == 1; });
        QVERIFY(first != seen.end());
        QVERIFY(first->busy);
        QCOMPARE(first->page, 1);
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.first().first().toInt(), 1);
        // Exactly two busy changes: true at the start of the run and false at its end.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(busy.at(0).first().toBool(), true);
        QCOMPARE(busy.at(1).first().toBool(), false);
        QVERIFY(preview.complete());
        QCOMPARE(preview.pageCount(), 3);
        QCOMPARE(preview.statusText(), QStringLiteral("Página 1 de 3"));

        // The page drawn on the screen is a white sheet with print on it.
        const QImage shot = preview.grab().toImage();
        // Samples every second pixel in both directions, about a quarter of them. For a 900x700
        // grab that is 157,500 samples, and the white threshold of 900*700/16 = 39,375 means a
        // quarter of the samples must be pure white. Pixels with a gray level below 60 count as
        // print.
        int white = 0, dark = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const int g = qGray(shot.pixel(x, y));
                white += g == 255;
                dark += g < 60;
            }
        QVERIFY(white > shot.width() * shot.height() / 16);
        QVERIFY(dark > 50);
    }

    void navigation()
    {
        PreviewWidget preview;
        preview.setReport(&m_report);
        preview.generate();
        // The spy is created after generate(), so the initial move to page 1 is not recorded.
        QSignalSpy pages(&preview, &PreviewWidget::pageChanged);
        preview.nextPage();
        QCOMPARE(preview.currentPage(), 2);
        preview.lastPage();
        QCOMPARE(preview.currentPage(), 3);
        QCOMPARE(preview.statusText(), QStringLiteral("Página 3 de 3"));
        preview.nextPage();
        QCOMPARE(preview.currentPage(), 3);
        preview.priorPage();
        QCOMPARE(preview.currentPage(), 2);
        // Moves from 2 and clamps to 3, which counts as a real move. The later priorPage() on page
        // 1 stays put and emits nothing.
        preview.gotoPage(99);
        QCOMPARE(preview.currentPage(), 3);
        preview.firstPage();
        preview.priorPage();
        QCOMPARE(preview.currentPage(), 1);
        QList<int> shown;
        for (const QList<QVariant> &args : pages)
            shown << args.first().toInt();
        QCOMPARE(shown, (QList<int>{2, 3, 2, 3, 1}));  // only real moves are told
    }

    void zoom()
    {
        PreviewWidget preview;
        preview.resize(1000, 500);
        preview.show();
        preview.setReport(&m_report);
        preview.generate();
        QCOMPARE(preview.zoom(), PreviewWidget::Zoom::PageWidth);
        const int width = preview.zoomPercent();
        preview.setZoom(PreviewWidget::Zoom::WholePage);
        const int whole = preview.zoomPercent();
        // In a 1000x500 window, fitting the whole page to the height needs a smaller scale than
        // fitting its width.
        QVERIFY2(whole < width, qPrintable(QString("%1 %2").arg(whole).arg(width)));  // a wide, low window
        preview.setZoom(PreviewWidget::Zoom::Percent);
        QCOMPARE(preview.zoomPercent(), 100);
        preview.setZoomPercent(50);
        QCOMPARE(preview.zoomPercent(), 50);
        preview.setZoom(PreviewWidget::Zoom::PageWidth);
        preview.resize(500, 500);
        // Lets the resize event reach the widget, so PageWidth recomputes its percent.
        QCoreApplication::processEvents();
        QVERIFY(preview.zoomPercent() < width);  // follows the window
    }

    void cancelStopsTheRun()
    {
        PreviewWidget preview;
        preview.setReport(&m_report);
        // cancel() is called from inside generate(), while the first page has just been counted.
        connect(&preview, &PreviewWidget::pageCountChanged, &preview, [&](int count) {
            if (count == 1)
                preview.cancel();
        });
        preview.generate();
        QVERIFY(!preview.busy());
        QVERIFY(!preview.complete());
        QCOMPARE(preview.pageCount(), 1);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(preview.statusText(), QStringLiteral("Cancelado"));
    }

    void generateWhileBusyStartsOver()
    {
        PreviewWidget preview;
        preview.setReport(&m_report);
        int restarts = 0;
        connect(&preview, &PreviewWidget::pageCountChanged, &preview, [&](int count) {
            // True only the first time the count reaches 2. The restarted run reaching 2 again
            // only increments the counter, so a final value of 2 proves the run started over.
            if (count == 2 && restarts++ == 0)
                preview.generate();  // as after editing the layout during a run
        });
        QSignalSpy busy(&preview, &PreviewWidget::busyChanged);
        preview.generate();
        QCOMPARE(restarts, 2);
        QVERIFY(preview.complete());
        QCOMPARE(preview.pageCount(), 3);
        QVERIFY(!preview.busy());
        QCOMPARE(busy.last().first().toBool(), false);
    }

    void aFailedRunLeavesThePreviewFree()
    {
        // A value that cannot be read ends the run with its error; the preview must not stay
        // busy, or the form showing it could never be closed.
        CallbackPipeline failing("Falha", {"TX"}, [](const QString &) -> QVariant {
            throw std::runtime_error("sem valor");
        }, 3);
        Report report("Falha");
        report.addPipeline(&failing);
        Layout layout;
        layout.report.pipeline = "Falha";
        layout.report.addBand(BandKind::Detail, 5).add(Element::data("TX", {0, 0, 30, 5}));
        report.setLayout(layout);
        PreviewWidget preview;
        preview.setReport(&report);
        QSignalSpy busy(&preview, &PreviewWidget::busyChanged);
        // The exception leaves generate(), yet busyChanged still fires twice and the widget ends
        // idle.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, preview.generate());
        QVERIFY(!preview.busy());
        QCOMPARE(busy.count(), 2);
        QVERIFY(!preview.complete());
        QCOMPARE(preview.statusText(), QStringLiteral("Cancelado"));
    }

    void pdfFromThePreview()
    {
        QTemporaryDir dir;
        PreviewWidget preview;
        preview.setReport(&m_report);
        const QString file = dir.filePath("relatorio.pdf");
        // Called on a preview that was never generated.
        QVERIFY(preview.exportPdf(file));  // lays the report out first
        QVERIFY(preview.complete());
        QCOMPARE(pdfInfo(file, "Pages"), QStringLiteral("3"));
        QVERIFY(pdfText(file, 2).contains("Página 2 de 3"));
    }
};

PLIMO_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
