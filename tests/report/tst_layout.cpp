// Layouts as template bytes: what is saved comes back the same, and bytes that are not
// a layout of ours are refused without touching the layout in use.
#include "support/ReportFixture.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace report;
using namespace fixture;

// Checks that a layout written as template bytes by toJson and read back by layoutFromJson gives
// the same bytes and the same settings, and that bytes which do not parse as a layout leave a
// Report's layout, its saved template and its layoutChanged signal as they were. everything()
// starts from the fixture's productLayout and moves page, group, band and element settings away
// from their defaults so the round trip covers them. Most of the refused inputs are copies of a
// valid productLayout template with one key or value edited. The last tests check that a loaded
// template replaces a layout set earlier, and that a Section keeps its bands in printing order
// whatever order they are added in.
class TestLayout : public QObject {
    Q_OBJECT
private:
    // Every kind of element with settings away from the defaults.
    static Layout everything()
    {
        Layout l = productLayout();
        l.page.paper = Paper::Custom;
        l.page.width = 105;
        l.page.height = 60;
        l.page.landscape = true;
        l.page.columns = 3;
        // Three positions 35 mm apart across the 105 mm page width, one per column.
        l.page.columnPositions = {0, 35, 70};
        // productLayout must already have at least one group, and a Summary band for the
        // dereference below.
        l.report.groups[0].keepTogether = true;
        // A hidden band must still be saved; roundTrip checks visible stays false.
        l.report.addBand(BandKind::Title, 12).visible = false;
        Band &summary = *l.report.band(BandKind::Summary);
        Element memo = Element::memo({}, {0, 30, 80, 10});
        memo.text = "Observações\nsegunda linha";
        memo.borders = LeftBorder | BottomBorder;
        memo.fill = QColor(200, 220, 240);
        memo.color = Qt::darkRed;
        memo.font = FontSpec{"Times New Roman", 8.5, false, true, true};
        // The memo is the first of five elements appended here, so roundTrip finds it fifth from
        // the end: memo, box, barcode, image, system value.
        summary.add(memo);
        summary.add(Element::box({0, 0, 190, 20}, 0.5));
        Element ean = Element::barcodeOf(BarcodeKind::Ean13, "CD_EAN", {100, 30, 40, 15});
        ean.showText = false;
        summary.add(ean);
        Element file = Element::image({150, 30, 20, 10});
        file.file = "/usr/share/logo.png";
        file.keepAspect = false;
        // The image carries both a file path and a field, and both must survive the round trip.
        file.field = "BL_LOGOMARCA";
        summary.add(file);
        Element time = Element::systemValue(SystemKind::Time, {0, 45, 20, 5});
        time.format = "hh:nn";
        summary.add(time);
        return l;
    }

private slots:
    void roundTrip()
    {
        const Layout original = everything();
        const QByteArray bytes = toJson(original);
        const std::optional<Layout> back = layoutFromJson(bytes);
        QVERIFY(back);
        // Comparing the re-serialised bytes catches any setting that is dropped or changed on the
        // way back, as long as toJson writes the same layout the same way each time.
        QCOMPARE(toJson(*back), bytes);

        // With landscape set, size() swaps the stored 105 by 60 into 60 wide by 105 high.
        QCOMPARE(back->page.size(), QSizeF(60, 105));
        // Column 2 is its position 70 plus the page's left margin, giving 76.
        QCOMPARE(back->page.columnX(2), 76.0);  // from the left margin
        QCOMPARE(back->documentName, QStringLiteral("Relação de Produtos"));
        const Section &s = back->report;
        QCOMPARE(s.groups, original.report.groups);
        QVERIFY(!s.band(BandKind::Title)->visible);
        // The Title band added last in everything() still ends up after the page header, and the
        // page footer stays last.
        QCOMPARE(s.bands.first().kind, BandKind::PageHeader);
        QCOMPARE(s.bands.last().kind, BandKind::PageFooter);
        // Embedded image bytes come back equal to the fixture's PNG.
        QCOMPARE(s.band(BandKind::PageHeader)->elements[0].imageData, pngLogo());

        const Element &sub = s.band(BandKind::Detail)->elements.last();
        QCOMPARE(sub.kind, ElementKind::SubReport);
        QCOMPARE(sub.sub.size(), size_t(1));
        QCOMPARE(sub.sub.front().pipeline, QStringLiteral("Componentes"));
        QCOMPARE(sub.sub.front().detailField, QStringLiteral("ID_PRODUTO"));
        QCOMPARE(sub.sub.front().band(BandKind::Detail)->elements[1].format, QStringLiteral("#,##0.000"));

        const QList<Element> &added = s.band(BandKind::Summary)->elements;
        const Element &memo = added[added.size() - 5];
        QCOMPARE(memo.text, QStringLiteral("Observações\nsegunda linha"));
        QCOMPARE(memo.borders, int(LeftBorder | BottomBorder));
        QCOMPARE(memo.fill, QColor(200, 220, 240));
        QCOMPARE(memo.color, QColor(Qt::darkRed));
        QCOMPARE(memo.font, (FontSpec{"Times New Roman", 8.5, false, true, true}));
        // everything() never sets stretch, so its value comes from Element::memo and must survive
        // the round trip.
        QVERIFY(memo.stretch);
        QCOMPARE(added[added.size() - 3].barcode, BarcodeKind::Ean13);
        QVERIFY(!added[added.size() - 3].showText);
        QVERIFY(!added[added.size() - 2].keepAspect);
        QCOMPARE(added.last().system, SystemKind::Time);
    }

    void notOurs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray ours = toJson(productLayout());
        // Parses the valid template, applies one change and writes it back, so an edited row
        // differs from a valid template only in that change.
        auto edited = [&](const std::function<void(QJsonObject &)> &change) {
            QJsonObject o = QJsonDocument::fromJson(ours).object();
            change(o);
            return QJsonDocument(o).toJson();
        };
        QTest::newRow("empty") << QByteArray();
        // The explicit length keeps the embedded zero bytes that a plain C string would cut off.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfeobject\x00", 13);
        QTest::newRow("text") << QByteArray("modelo de outro programa");
        QTest::newRow("JSON array") << QByteArray("[1,2,3]");
        QTest::newRow("no marker") << edited([](QJsonObject &o) { o.remove("format"); });
        QTest::newRow("other format") << edited([](QJsonObject &o) { o["format"] = "outro"; });
        // A version one above the newest this build knows.
        QTest::newRow("newer version") << edited([](QJsonObject &o) { o["version"] = FormatVersion + 1; });
        // Half the bytes: valid text whose JSON is never closed.
        QTest::newRow("cut short") << ours.left(ours.size() / 2);
        // Relies on toJson writing these exact spellings; if one is missing, replace changes
        // nothing and the row would be a valid layout, so the test fails.
        QTest::newRow("unknown band") << QByteArray(ours).replace("\"detail\"", "\"desconhecida\"");
        // Points a footer at group 7, an index with no group behind it.
        QTest::newRow("footer of no group") << QByteArray(ours).replace("\"group\": 0", "\"group\": 7");
    }
    void notOurs()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!layoutFromJson(bytes));

        Report report("Relação de Produtos");
        report.setLayout(productLayout());
        const QByteArray before = report.saveTemplate();
        // The spy is made after setLayout, so only a signal raised by the refused load would
        // count.
        QSignalSpy changed(&report, &Report::layoutChanged);
        QVERIFY(!report.loadTemplate(bytes));
        QCOMPARE(report.saveTemplate(), before);
        QCOMPARE(changed.count(), 0);
    }

    void templateReplacesBuiltInLayout()
    {
        Layout saved = productLayout();
        // productLayout's page header must have at least two elements.
        saved.report.band(BandKind::PageHeader)->elements[1].text = "Lista de Preços";
        Report report;
        report.setLayout(productLayout());
        QVERIFY(report.loadTemplate(toJson(saved)));
        QCOMPARE(report.layout().report.band(BandKind::PageHeader)->elements[1].text, QStringLiteral("Lista de Preços"));
    }

    void bandsKeepPrintingOrder()
    {
        Section s;
        s.addBand(BandKind::Summary, 5);
        s.addBand(BandKind::Detail, 5);
        s.addBand(BandKind::PageHeader, 5);
        // addGroup takes the header and footer heights; groups get indexes 0 and 1 in the order
        // they are added.
        s.addGroup(Group{"A"}, 4, 4);
        s.addGroup(Group{"B"}, 3, 3);
        s.addBand(BandKind::Title, 5);
        QList<std::pair<BandKind, int>> order;
        for (const Band &b : s.bands)
            order.append({b.kind, b.group});
        // Headers run outer group first and footers inner group first, so group 1 nests inside
        // group 0 around the single Detail band.
        QCOMPARE(order, (QList<std::pair<BandKind, int>>{{BandKind::PageHeader, -1}, {BandKind::Title, -1},
                                                        {BandKind::GroupHeader, 0}, {BandKind::GroupHeader, 1},
                                                        {BandKind::Detail, -1}, {BandKind::GroupFooter, 1},
                                                        {BandKind::GroupFooter, 0}, {BandKind::Summary, -1}}));
        // Adding a second Detail returns the existing band, not a new one.
        QCOMPARE(&s.addBand(BandKind::Detail, 9), s.band(BandKind::Detail));  // one detail only
    }
};

PLIMO_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
