// The engine's output read back as a user gets it: PDF files checked with the poppler
// tools, pages drawn on images, and the way bands flow over pages.
#include "support/ReportFixture.h"
#include "os/Clock.h"
#include "report/Barcode.h"
#include "report/Document.h"
#include "report/Painting.h"
#include "report/PdfJoin.h"
#include "support/SkippedMidnights.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace fixture;

// Runs the report engine end to end: fixture data and layouts are paginated into a Document,
// written to PDF by exportPdf or writePdf, then read back through pdfInfo, pdfText and pdfWords,
// or drawn by renderPage onto an image whose pixels are sampled. Tests of the layout engine alone
// call paginate and inspect each page's PageItems, whose rects are in millimetres. Tests of the
// writer alone build a Document by hand, setting its layout, complete and pages. initTestCase
// fixes os::Clock to one moment so printed dates do not change between runs, and every file goes
// into the one temporary directory m_dir, where a name reused by a later test overwrites the
// earlier file.
class TestOutput : public QObject {
    Q_OBJECT
private:
    // QTemporaryDir removes the directory and everything in it when the test object is destroyed.
    QTemporaryDir m_dir{QDir::tempPath() + "/report-XXXXXX"};

    // Labels of 105 x 60 mm, three across, one row per sheet.
    static Layout labelLayout()
    {
        Layout l;
        l.page.paper = Paper::Custom;
        l.page.width = 105;
        l.page.height = 60;
        // With no margins, the columns at 0, 35 and 70 fill the whole 105 mm width.
        l.page.left = l.page.top = l.page.right = l.page.bottom = 0;
        l.page.columns = 3;
        l.page.columnPositions = {0, 35, 70};
        l.report.pipeline = "Produtos";
        // Just under the 60 mm sheet, so a second row of 59.002 mm never fits and each sheet holds
        // one row of three labels.
        Band &detail = l.report.addBand(BandKind::Detail, 59.002);
        // add returns a reference to the stored element, so the font is set on the copy that is
        // printed.
        detail.add(Element::data("VL_VENDA", {2, 2, 30, 4}, "#,##0.00")).font = FontSpec{"Arial", 7};
        Element bars = Element::barcodeOf(BarcodeKind::Code39, "CD_PRODUTO", {2, 8, 30, 16});
        bars.font = FontSpec{"Courier New", 10, true};
        detail.add(bars);
        detail.add(Element::data("TX_DESCRICAO", {2, 26, 30, 4})).font = FontSpec{"Arial", 7};
        return l;
    }

    // The product list of the fixture's data, written to a PDF file.
    static bool exportProducts(const QString &file)
    {
        Data data;
        Report report("Relação de Produtos");
        data.attach(report);
        report.setLayout(productLayout());
        // Returns exportPdf's result so callers can test a failed write, as
        // unwritablePdfIsAFailure does.
        return exportPdf(report, file);
    }

    // The words of a page with their boxes in millimetres, in reading order.
    struct Word {
        QString text;
        QRectF box;
    };
    static QList<Word> pdfWords(const QString &file, int page)
    {
        const QString n = QString::number(page);
        // With -bbox, pdftotext writes each word with its box in points; -f and -l limit it to one
        // page and "-" sends it to standard output.
        const QString html = runTool("pdftotext", {"-bbox", "-f", n, "-l", n, file, "-"});
        static const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        // Millimetres per point: 72 points make 25.4 mm, about 0.353 mm each.
        const double mm = 25.4 / 72;
        QList<Word> words;
        for (auto m = word.globalMatch(html); m.hasNext();) {
            const auto w = m.next();
            // Normalised to NFC so a letter written with a combining mark compares equal to
            // expected text normalised the same way.
            words.append({w.captured(5).normalized(QString::NormalizationForm_C),
                          QRectF(QPointF(w.captured(1).toDouble() * mm, w.captured(2).toDouble() * mm),
                                 QPointF(w.captured(3).toDouble() * mm, w.captured(4).toDouble() * mm))});
        }
        return words;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Every "now" in the report reads 31/03/2024 14:05:09, which productReportReadsBackFromPdf
        // expects on its first page.
        os::Clock::setNow([] { return QDateTime(QDate(2024, 3, 31), QTime(14, 5, 9)); });
    }
    // Puts the real clock back for whatever runs after this test object.
    void cleanupTestCase() { os::Clock::reset(); }

    // A date printed on a day whose midnight the zone skipped is that day, at no hour.
    void datesPrintAsTheirDay_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        // Each day here is one whose local midnight does not exist, so a naive conversion to a
        // local date and time could land on the day before or on another hour.
        for (const QDate &day : testsupport::skippedMidnights()) {
            const QByteArray name = day.toString(Qt::ISODate).toLatin1();
            const QString text = day.toString(QStringLiteral("dd/MM/yyyy"));
            QTest::newRow(name + " date") << QVariant(day) << QString() << text;
            QTest::newRow(name + " local midnight") << QVariant(QDateTime(day, QTime(0, 0))) << QString() << text;
            // In report formats mm gives the month and nn the minutes, as the expected text shows,
            // and a plain date still prints 00:00 even though that hour never happened locally.
            QTest::newRow(name + " formatted") << QVariant(day) << QStringLiteral("dd/mm/yyyy hh:nn") << text + " 00:00";
        }
    }
    void datesPrintAsTheirDay()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QCOMPARE(report::displayText(value, ds::FieldType::DateTime, format), shown);
    }

    void productReportReadsBackFromPdf()
    {
        const QString file = m_dir.filePath("produtos.pdf");
        QVERIFY(exportProducts(file));

        // One page for each product class.
        QCOMPARE(pdfInfo(file, "Pages"), QStringLiteral("3"));  // a class per page
        QCOMPARE(pdfInfo(file, "Title"), QStringLiteral("Relação de Produtos"));
        const QString first = pdfText(file, 1);
        QVERIFY2(first.contains("Situação: Ativos"), qPrintable(first));  // just-in-time value
        QVERIFY(first.contains("BEBIDAS"));
        QVERIFY(first.contains("Água Mineral"));
        QVERIFY(first.contains("Suco de Maçã"));
        QVERIFY(first.contains("1.000,00"));
        QVERIFY(first.contains("05/03/2024"));
        // \s+ accepts any run of spaces or line breaks pdftotext puts between a label and its
        // value.
        QVERIFY(first.contains(QRegularExpression("Total da Classe\\s+1.234,56")));
        QVERIFY(first.contains("Maçã"));  // the sub-report's line of product 2 only
        QVERIFY(!first.contains("Farinha de trigo"));
        QVERIFY(first.contains("Página 1 de 3"));
        // The date from the fixed clock set in initTestCase.
        QVERIFY(first.contains("31/03/2024"));
        QVERIFY(!first.contains("LIMPEZA"));

        const QString last = pdfText(file, 3);
        QVERIFY(last.contains("Pão de Açúcar"));
        QVERIFY(last.contains("Farinha de trigo"));
        QVERIFY(last.contains("Fermento"));
        QVERIFY(last.contains("0,010"));
        QVERIFY(last.contains(QRegularExpression("Total da Classe\\s+5,25")));
        // The sum of the three class totals: 1.234,56 + 30,50 + 5,25 = 1.270,31.
        QVERIFY(last.contains(QRegularExpression("Total Geral\\s+1.270,31")));
        QVERIFY(last.contains(QRegularExpression("Produtos\\s+5")));
        // The grand total over five products: 1.270,31 / 5 = 254,062, shown as 254,06.
        QVERIFY(last.contains(QRegularExpression("Preço médio\\s+254,06")));
        QVERIFY(last.contains("Página 3 de 3"));
        QVERIFY(pdfText(file, 2).contains(QRegularExpression("Total da Classe\\s+30,50")));
    }

    void pageSizes_data()
    {
        QTest::addColumn<Paper>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("size");  // as pdfinfo gives it, in whole points
        QTest::newRow("A4") << Paper::A4 << false << "595 x 842 pts (A4)";
        QTest::newRow("A4 landscape") << Paper::A4 << true << "842 x 595 pts (A4)";
        QTest::newRow("Letter") << Paper::Letter << false << "612 x 792 pts (letter)";
        // 105 × 60 mm is 297.6 × 170.1 points, which pdfinfo rounds to 298 × 170.
        QTest::newRow("labels 105 x 60") << Paper::Custom << false << "298 x 170 pts";
    }
    void pageSizes()
    {
        QFETCH(Paper, paper);
        QFETCH(bool, landscape);
        QFETCH(QString, size);
        Data data;
        Report report;
        data.attach(report);
        // Only the paper and orientation change; for Custom the label layout's own 105 by 60 mm is
        // used.
        Layout l = labelLayout();
        l.page.paper = paper;
        l.page.landscape = landscape;
        report.setLayout(l);
        const QString file = m_dir.filePath("tamanho.pdf");
        QVERIFY(exportPdf(report, file));
        QCOMPARE(pdfInfo(file, "Page size"), size);
    }

    void labelsGoAcrossThenDown()
    {
        Data data;
        for (int i = 1; i <= 2; ++i)
            data.products->appendRecord({10 + i, QString("EX-%1").arg(i), QString("Extra %1").arg(i), "X", money("1,00"), QVariant()});
        Report report("Etiquetas de Produtos");
        data.attach(report);
        report.setLayout(labelLayout());
        const QString file = m_dir.filePath("etiquetas.pdf");
        QVERIFY(exportPdf(report, file));

        QCOMPARE(pdfInfo(file, "Pages"), QStringLiteral("3"));  // 7 labels, 3 a sheet
        const QString first = pdfText(file, 1);
        // The first sheet shows the first three records left to right.
        QVERIFY2(first.contains(QRegularExpression("1.000,00\\s+234,56\\s+10,00")), qPrintable(first));
        QVERIFY(first.contains(QRegularExpression("AB-12\\s+AB-13\\s+LP-01")));  // text under the bars
        QVERIFY(first.contains(QRegularExpression("Água Mineral\\s+Suco de Maçã\\s+Sabão em Pó")));
        const QString last = pdfText(file, 3);
        QVERIFY(last.contains("Extra 2"));
        // Extra 1 is the sixth label and so belongs on the second sheet.
        QVERIFY(!last.contains("Extra 1"));
    }

    void barcodeIsDrawn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("bars");
        QTest::newRow("Code 39") << "AB-12" << true;
        QTest::newRow("not encodable") << "ÇÃ" << false;  // text only, no misleading symbol
    }
    void barcodeIsDrawn()
    {
        QFETCH(QString, code);
        QFETCH(bool, bars);
        Data data;
        // Replaces the first product's code so the first label's barcode encodes the row's value.
        data.products->first();
        data.products->edit();
        (*data.products)["CD_PRODUTO"].setAsString(code);
        data.products->post();
        Report report;
        data.attach(report);
        report.setLayout(labelLayout());
        Document doc;
        QVERIFY(paginate(report, doc));
        // complete is only true when pagination ran to the end.
        QVERIFY(doc.complete);

        // A 300 dpi image of one 105 × 60 mm sheet: 1240 × 708 pixels.
        QImage page(int(105 / 25.4 * 300), int(60 / 25.4 * 300), QImage::Format_RGB32);
        // 300 dots per inch is about 11811 dots per metre, so the image's reported resolution
        // matches its pixel size.
        page.setDotsPerMeterX(qRound(300 / 0.0254));
        page.setDotsPerMeterY(qRound(300 / 0.0254));
        page.fill(Qt::white);
        QPainter painter(&page);
        renderPage(painter, doc, 0);
        painter.end();

        // Along a line across the bars of the first label: dark and light runs.
        const int y = int(10 / 25.4 * 300);
        int changes = 0;
        bool dark = false;
        // The line is 10 mm down, about pixel 118, inside the barcode's box from 8 to 24 mm, and
        // runs across its 2 to 32 mm width, pixels 23 to 377; each change between dark and light
        // counts once.
        for (int x = int(2 / 25.4 * 300); x < int(32 / 25.4 * 300); ++x) {
            const bool d = qGray(page.pixel(x, y)) < 128;
            changes += d != dark;
            dark = d;
        }
        // Real bars give far more than 30 changes; text that cannot be encoded must leave the line
        // blank. Below that, the row at 45 mm lies under every element of the label and must stay
        // white across the page.
        if (bars)
            QVERIFY2(changes > 30, qPrintable(QString::number(changes)));
        else
            QCOMPARE(changes, 0);
        // Blank where nothing is placed: below the description.
        for (int x = 0; x < page.width(); x += 3)
            QCOMPARE(qGray(page.pixel(x, int(45 / 25.4 * 300))), 255);
    }

    // A layout the user edited may name a field the data does not have: it shows nothing, on
    // every record.
    void unknownFieldShowsNothing()
    {
        ds::MemTable rows;
        rows.addField("TX_NOME", ds::FieldType::String, 20);
        rows.open();
        rows.appendRecord({"um"});
        rows.appendRecord({"dois"});
        DatasetPipeline pipe("Linhas", &rows);
        // Going back to record 0 after record 1 checks that reading is not tied to moving forward
        // only.
        for (int record : {0, 1, 0}) {
            QVERIFY(!pipe.value(record, "TX_AUSENTE").isValid());
            QCOMPARE(pipe.value(record, "TX_NOME").toString(), record ? QString("dois") : QString("um"));
        }
    }

    void memoBandGrows()
    {
        ds::MemTable notes;
        notes.addField("TL_DESCRICAO", ds::FieldType::Memo);
        notes.addField("TX_FIM", ds::FieldType::String, 20);
        notes.open();
        // 120 repeats make 960 characters, far more than one 5 mm line in a 60 mm box.
        const QString longText = QString("palavra ").repeated(120);
        notes.appendRecord({"curta", "fim 1"});
        notes.appendRecord({longText, "fim 2"});
        notes.appendRecord({"curta", "fim 3"});
        DatasetPipeline pipe("Notas", &notes);
        Report report;
        report.addPipeline(&pipe);
        Layout l;
        l.report.pipeline = "Notas";
        Band &detail = l.report.addBand(BandKind::Detail, 12);
        detail.add(Element::memo("TL_DESCRICAO", {0, 0, 60, 5}));
        detail.add(Element::data("TX_FIM", {0, 6, 60, 5}));
        detail.add(Element::data("TX_FIM", {100, 0, 60, 5}));  // beside the memo: stays
        report.setLayout(l);
        Document doc;
        QVERIFY(paginate(report, doc));

        QCOMPARE(doc.pageCount(), 1);
        QList<QRectF> below, beside;
        for (const PageItem &item : doc.pages[0].items) {
            // The field at x 100 sits beside the memo; the other Field items are the one below it,
            // and the memo itself has another kind.
            if (item.element->x == 100)
                beside << item.rect;
            else if (item.element->kind == ElementKind::Field)
                below << item.rect;
        }
        QCOMPARE(below.size(), 3);
        // The gap between the first and second rows of the field below the memo shows how far the
        // long memo pushed it down.
        const double grown = below[1].top() - below[0].bottom();  // second row pushed down
        QVERIFY2(grown > 20, qPrintable(QString::number(grown)));
        // Short memos do not grow, so the second band starts exactly one 12 mm band height below
        // the first.
        QCOMPARE(beside[1].top() - beside[0].top(), 12.0);         // the first band kept its height
        QVERIFY(beside[2].top() - beside[1].top() > 30);           // the second grew
        // The field below keeps its 6 mm offset from the band's top in a grown band too.
        QCOMPARE(below[2].top() - beside[2].top(), 6.0);

        // Long enough for several sheets: the band breaks to a new page, nothing is lost.
        notes.emptyTable();
        // The report still reads the same table, now holding forty long memos.
        for (int i = 0; i < 40; ++i)
            notes.appendRecord({longText, QString("fim %1").arg(i)});
        QVERIFY(paginate(report, doc));
        QVERIFY(doc.pageCount() > 5);
        int ends = 0;
        for (const Page &page : doc.pages)
            for (const PageItem &item : page.items) {
                ends += item.element->x == 100;
                // Every item ends within 297 − 10 mm, the A4 height less a 10 mm bottom margin,
                // with 1e-6 slack for rounding.
                QVERIFY(item.rect.bottom() <= 297 - 10 + 1e-6);
            }
        // One field at x 100 per record, so none of the forty was lost across page breaks.
        QCOMPARE(ends, 40);
    }

    void groupKeptTogether_data()
    {
        QTest::addColumn<bool>("keepTogether");
        QTest::addColumn<int>("pageOfSecondGroup");
        QTest::newRow("kept together") << true << 1;
        QTest::newRow("free") << false << 0;
    }
    void groupKeptTogether()
    {
        QFETCH(bool, keepTogether);
        QFETCH(int, pageOfSecondGroup);
        ds::MemTable rows;
        rows.addField("TX_GRUPO", ds::FieldType::String, 10);
        rows.addField("NR_LINHA", ds::FieldType::Integer);
        rows.open();
        for (int i = 0; i < 45; ++i)  // most of the first sheet
            rows.appendRecord({"A", i});
        for (int i = 0; i < 10; ++i)  // does not fit below it
            rows.appendRecord({"B", i});
        DatasetPipeline pipe("Linhas", &rows);
        Report report;
        report.addPipeline(&pipe);
        Layout l;
        l.report.pipeline = "Linhas";
        // Header 8 mm and footer 6 mm; addGroup returns the new group's index, used to find its
        // header band.
        const int g = l.report.addGroup(Group{"TX_GRUPO", false, keepTogether}, 8, 6);
        l.report.band(BandKind::GroupHeader, g)->add(Element::data("TX_GRUPO", {0, 1, 40, 6}));
        l.report.addBand(BandKind::Detail, 5).add(Element::data("NR_LINHA", {0, 0, 40, 5}));
        report.setLayout(l);
        Document doc;
        QVERIFY(paginate(report, doc));
        QCOMPARE(doc.pageCount(), 2);
        int page = -1;
        // Detail rows print numbers, so the first item reading "B" is group B's header; with
        // keepTogether it moves to the second page, without it it starts on the first.
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const PageItem &item : doc.pages[p].items)
                if (item.text == "B" && page < 0)
                    page = p;
        QCOMPARE(page, pageOfSecondGroup);
    }

    void currentRowWithItsLines()
    {
        // A document's own row, and every line of the lines table that follows it.
        Data data;
        // CurrentRecord limits this pipeline to the products table's current row instead of all of
        // it.
        DatasetPipeline header("Documento", data.products.get(), DatasetPipeline::Range::CurrentRecord);
        Report report;
        report.addPipeline(&header);
        report.addPipeline(data.componentPipe.get());
        Layout l;
        l.report.pipeline = "Documento";
        Band &detail = l.report.addBand(BandKind::Detail, 12);
        detail.add(Element::data("TX_DESCRICAO", {0, 0, 60, 5}));
        Section lines;
        lines.pipeline = "Componentes";
        lines.addBand(BandKind::Detail, 5).add(Element::data("TX_COMPONENTE", {0, 0, 60, 5}));
        Band &linesSummary = lines.addBand(BandKind::Summary, 5);
        linesSummary.add(Element::calculated(CalcKind::Sum, "NR_QUANTIDADE", {0, 0, 40, 5}, "#,##0.00"));
        detail.add(Element::subReport({0, 6, 100, 5}, lines));
        report.setLayout(l);
        // Selects the row whose description and components the expected texts below list.
        data.products->setRecNo(3);
        Document doc;
        QVERIFY(paginate(report, doc));
        QStringList texts;
        for (const PageItem &item : doc.pages[0].items)
            texts << item.text;
        // The document row's description, its three component lines, then the sub-report's Summary
        // sum.
        QCOMPARE(texts, (QStringList{"Sabão em Pó", "Farinha de trigo", "Maçã", "Fermento", "2,51"}));
        // Paginating must leave the table's current row where it was.
        QCOMPARE(data.products->recNo(), 3);  // the form's row did not move
    }

    void emptyDataGivesOneBlankPage()
    {
        Data data;
        data.products->emptyTable();
        Report report;
        data.attach(report);
        report.setLayout(productLayout());
        Document doc;
        QVERIFY(paginate(report, doc));
        // With no records the report still makes exactly one page.
        QCOMPARE(doc.pageCount(), 1);
    }

    void cancelKeepsPagesSoFar()
    {
        Data data;
        Report report;
        data.attach(report);
        report.setLayout(productLayout());
        Document doc;
        // The callback is asked after pages are made and stops once it returns false, here at two
        // pages; paginate then returns false and keeps those pages.
        QVERIFY(!paginate(report, doc, [](const Document &d) { return d.pageCount() < 2; }));
        QCOMPARE(doc.pageCount(), 2);
        QVERIFY(!doc.complete);
    }

    // A text repeated down the page is laid out once; each item still shows its own text
    // at its own place: a changed text, a wider box, another font.
    void repeatedTextsKeepTheirPlaces()
    {
        auto layout = std::make_shared<Layout>();
        Band &band = layout->report.addBand(BandKind::Detail, 10);
        Element right = Element::label({}, {10, 0, 40, 6}, FontSpec{"Arial", 10});
        right.alignment = Qt::AlignRight | Qt::AlignTop;
        band.add(right);
        right.font = FontSpec{"Arial", 14, true};
        band.add(right);
        // Pointers are taken after both adds, since adding to the list may move its elements.
        const Element *r = &band.elements[0], *bold = &band.elements[1];
        struct Placed { const Element *element; QRectF rect; QString text; };
        // Same element with a changed text, a doubled 80 mm box and a bold copy, so a layout
        // reused for a repeated text must not carry over to any of these.
        const QList<Placed> placed{{r, {10, 10, 40, 6}, "UN"},  {r, {10, 20, 40, 6}, "CX"},
                                   {r, {10, 30, 40, 6}, "UN"},  {r, {10, 40, 80, 6}, "UN"},
                                   {bold, {10, 50, 40, 6}, "UN"}, {r, {10, 60, 40, 6}, "CXA"}};
        Document doc;
        doc.layout = layout;
        // A hand-built document: a shared layout, complete, one page with items placed directly.
        doc.complete = true;
        doc.pages.append(Page{});
        for (const Placed &p : placed) {
            PageItem item;
            item.element = p.element;
            item.rect = p.rect;
            item.text = p.text;
            doc.pages[0].items.append(item);
        }
        const QString file = m_dir.filePath("repetidos.pdf");
        QVERIFY(writePdf(doc, file));

        QStringList texts;
        QList<QRectF> boxes;
        for (const Word &w : pdfWords(file, 1)) {
            texts << w.text;
            boxes << w.box;
        }
        QCOMPARE(texts, (QStringList{"UN", "CX", "UN", "UN", "UN", "CXA"}));
        // Right-aligned, so each text ends at its box's right edge: 10 + 40 = 50 mm, or 10 + 80 =
        // 90 mm for the wider box.
        const double rightEdges[] = {50, 50, 50, 90, 50, 50};
        for (int i = 0; i < 6; ++i) {
            QVERIFY2(qAbs(boxes[i].right() - rightEdges[i]) < 0.3, qPrintable(QString::number(boxes[i].right())));
            // The word's top lies between half a millimetre above the box's top and 3 mm below it.
            QVERIFY(boxes[i].top() > placed[i].rect.top() - 0.5 && boxes[i].top() < placed[i].rect.top() + 3);
        }
        // The same "UN" set in 14 point bold must come out more than 1.3 times as wide as in 10
        // point.
        QVERIFY(boxes[4].width() > boxes[2].width() * 1.3);  // 14 points bold against 10
        QVERIFY(boxes[5].width() > boxes[1].width() * 1.3);
    }

    // Past the first pages, texts are set on other threads while pages are written: every
    // page shows each text whole and where its box puts it, whatever its script, accents
    // (a combining mark) or alignment, a sign the report's font lacks (set in another
    // font), and its own page number.
    void textsSetAheadShowOnEveryPage()
    {
        auto layout = std::make_shared<Layout>();
        Band &band = layout->report.addBand(BandKind::Detail, 10);
        struct Line { QString text; Qt::Alignment align; FontSpec font; };
        // Three alignments, four fonts, several scripts, a combining mark and a sign outside
        // common fonts, so every way text is set is met on every page.
        const QList<Line> lines{
            {"Preço unitário", Qt::AlignLeft, {"Arial", 10}},
            {"Ελληνικά κείμενο", Qt::AlignRight, {"Times New Roman", 10, true}},
            {"Привет мир", Qt::AlignHCenter, {"Courier New", 10}},
            {QString("Cafe") + QChar(0x301) + " pronto", Qt::AlignLeft, {"Arial", 12}},
            {QString("Conferido ") + QChar(0x2713), Qt::AlignRight, {"Arial", 10}},
        };
        for (const Line &l : lines) {
            Element e = Element::label(l.text, {}, l.font);
            e.alignment = l.align | Qt::AlignTop;
            band.add(e);
        }
        Element pages = Element::systemValue(SystemKind::PageNofM, {});
        pages.alignment = Qt::AlignRight | Qt::AlignTop;
        band.add(pages);
        Document doc;
        doc.layout = layout;
        doc.complete = true;
        // Twelve pages, enough to reach the pages whose texts are set ahead on other threads.
        const int pageCount = 12;
        for (int p = 0; p < pageCount; ++p) {
            Page page;
            for (int i = 0; i < band.elements.size(); ++i) {
                PageItem item;
                item.element = &band.elements[i];
                // Rows 12 mm apart, each box 120 mm wide from x 20 and 8 mm high.
                item.rect = QRectF(20, 20 + 12 * i, 120, 8);
                item.text = item.element->text;
                page.items.append(item);
            }
            doc.pages.append(page);
        }
        const QString file = m_dir.filePath("adiante.pdf");
        QVERIFY(writePdf(doc, file));

        QList<Word> first;
        for (int p = 1; p <= pageCount; ++p) {
            const QList<Word> words = pdfWords(file, p);
            // Line by line: its words, its left and right ends, its top.
            QStringList texts;
            for (const Word &w : words)
                texts << w.text;
            QStringList expected;
            // pdfWords returns NFC words split at spaces, so each expected line is normalised and
            // split the same way.
            for (const Line &l : lines)
                expected << l.text.normalized(QString::NormalizationForm_C).split(' ');
            // PageNofM prints as four words, "Página p de N", with this page's own number.
            expected << "Página" << QString::number(p) << "de" << QString::number(pageCount);
            QCOMPARE(texts, expected);
            int w = 0;
            for (int i = 0; i <= lines.size(); ++i) {  // the page number last
                // Each line spans as many words as its text has spaces plus one; the page number
                // line has four.
                const int n = i < lines.size() ? int(lines[i].text.split(' ').size()) : 4;
                const QRectF span = words[w].box.united(words[w + n - 1].box);
                w += n;
                const QString where = QString("page %1, line %2").arg(p).arg(i + 1);
                const double top = 20 + 12 * i;
                QVERIFY2(span.top() > top - 0.5 && span.bottom() < top + 8, qPrintable(where));
                const Qt::Alignment align = i < lines.size() ? lines[i].align : Qt::AlignRight;
                // The box runs from 20 to 140 mm: left-aligned text must start at 20,
                // right-aligned end at 140 and centred text centre on 80.
                const double end = align == Qt::AlignLeft    ? span.left() - 20
                                   : align == Qt::AlignRight ? span.right() - 140
                                                             : span.center().x() - 80;
                // Within half a millimetre of its edge, and wider than 10 mm so an empty span
                // cannot pass.
                QVERIFY2(qAbs(end) < 0.5 && span.width() > 10, qPrintable(where + ": " + QString::number(end)));
            }
            // The same lines at the same places on every page (the page number aside).
            if (p == 1)
                first = words;
            // The last four words are the page number, which differs per page; all other words
            // must sit where they did on page 1 to within 0.01 mm.
            for (int i = 0; i < words.size() - 4; ++i)
                QVERIFY2(qAbs(words[i].box.left() - first[i].box.left()) < 0.01
                             && qAbs(words[i].box.right() - first[i].box.right()) < 0.01
                             && qAbs(words[i].box.top() - first[i].box.top()) < 0.01,
                         qPrintable(QString("page %1 word %2").arg(p).arg(words[i].text)));
        }
    }

    // A long report is written by several writers at once and joined: the file reads as
    // the one a single writer makes (text, page images, page count), its structure checks
    // out, and no two font subsets share a name. A list with a logo and bar codes on A4, and
    // labels on sheets of their own size.
    void longReportWrittenInParts_data()
    {
        QTest::addColumn<bool>("labels");
        QTest::newRow("product list") << false;
        QTest::newRow("labels") << true;
    }
    void longReportWrittenInParts()
    {
        QFETCH(bool, labels);
        Data data;
        // 150 extra products in classes of 15, CLASSE 00 to CLASSE 09, with dates cycling over the
        // 1st to the 28th of April.
        for (int i = 0; i < 150; ++i)
            data.products->appendRecord({100 + i, QString("ZZ-%1").arg(i, 3, 10, QChar('0')),
                                         QString("Artigo número %1 – ação").arg(i),
                                         QString("CLASSE %1").arg(i / 15, 2, 10, QChar('0')), money("3,50"),
                                         QDate(2024, 4, 1 + i % 28)});
        Report report("Relação de Produtos");
        data.attach(report);
        report.setLayout(labels ? labelLayout() : productLayout());
        Document doc;
        QVERIFY(paginate(report, doc));
        QVERIFY(doc.pageCount() >= 20);
        const QString one = m_dir.filePath("um.pdf"), joined = m_dir.filePath("partes.pdf");
        // The same document written with 1 and with 4 as the last argument; the single-writer file
        // is the reference the joined file must match.
        QVERIFY(writePdf(doc, one, 1));
        QVERIFY(writePdf(doc, joined, 4));

        QCOMPARE(pdfInfo(joined, "Pages"), QString::number(doc.pageCount()));
        QCOMPARE(pdfInfo(joined, "Title"), doc.layout->documentName);
        // Runs qpdf's structural check on the joined file.
        runTool("qpdf", {"--check", joined});
        const QString text = pdfText(joined);
        QCOMPARE(text, pdfText(one));
        QVERIFY(text.contains("Artigo número 149 – ação"));

        QDir pages(m_dir.filePath("paginas"));
        QVERIFY(pages.removeRecursively() && pages.mkpath("."));
        // Renders both files at 30 dpi so each page can be compared as image bytes.
        runTool("pdftoppm", {"-r", "30", "-png", one, pages.filePath("um")});
        runTool("pdftoppm", {"-r", "30", "-png", joined, pages.filePath("partes")});
        const QStringList images = pages.entryList({"um-*.png"});
        QCOMPARE(images.size(), doc.pageCount());
        for (const QString &image : images) {
            // pdftoppm numbers pages the same way for both prefixes, so um-N pairs with partes-N.
            QFile a(pages.filePath(image)), b(pages.filePath(QString(image).replace("um-", "partes-")));
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY2(a.readAll() == b.readAll(), qPrintable(image));
        }

        QFile file(joined);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString raw = QString::fromLatin1(file.readAll());
        QStringList tags;
        // Embedded font subsets are named with six capital letters and a plus sign before the
        // font's name; only the tag is captured.
        for (auto m = QRegularExpression("/FontName /([A-Z]{6})\\+").globalMatch(raw); m.hasNext();)
            tags << m.next().captured(1);
        QVERIFY(tags.size() >= 8);  // two fonts in each part
        // A set no smaller than the list means no two subsets share a tag.
        QCOMPARE(QSet<QString>(tags.begin(), tags.end()).size(), tags.size());
    }

    // Files the join does not know are refused whole (the report is then written by one
    // writer), never joined into a file that reads wrong.
    void joinRefusesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // Each row replaces the first occurrence of its first string with the second in an
        // otherwise valid file.
        QTest::newRow("not a PDF") << QByteArray("%PDF-") << QByteArray("Nada aqui");
        QTest::newRow("updated after writing") << QByteArray("trailer\n<<") << QByteArray("trailer\n<<\n/Prev 9");
        QTest::newRow("pages inherit from the root") << QByteArray("/Type /Pages") << QByteArray("/Type /Pages /Rotate 90");
        QTest::newRow("a table pointing nowhere") << QByteArray("\nstartxref\n") << QByteArray("\nstartxref\n9");
        QTest::newRow("a stream cut short") << QByteArray("endstream") << QByteArray("xendstream");
    }
    void joinRefusesWhatItDoesNotKnow()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QString file = m_dir.filePath("junta.pdf");
        QVERIFY(exportProducts(file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        QByteArray bad = good;
        // The edit must find its text, or bad would equal good and the refusal checks would prove
        // nothing.
        QVERIFY(bad.contains(from));
        bad.replace(bad.indexOf(from), from.size(), to);
        // Two good files join, so an empty result below comes from the edit alone, with the bad
        // file first or second.
        QVERIFY(!joinPdfs({good, good}).isEmpty());
        QVERIFY(joinPdfs({good, bad}).isEmpty());
        QVERIFY(joinPdfs({bad, good}).isEmpty());
    }

    // The subdirectories in this path are never created, so the export must report failure.
    void unwritablePdfIsAFailure() { QVERIFY(!exportProducts(m_dir.filePath("nao/existe/relatorio.pdf"))); }
};

PLIMO_TEST_MAIN(TestOutput)
#include "tst_output.moc"
