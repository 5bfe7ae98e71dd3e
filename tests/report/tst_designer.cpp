// The designer as a user drives it: a column moved with the mouse, a caption typed in the
// panel, elements added and deleted, a band made taller, and what "Salvar" hands over.
#include "support/ReportFixture.h"
#include "report/DesignerWidget.h"
#include "support/TestMain.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace fixture;

class TestDesigner : public QObject {
    Q_OBJECT
private:
    // Returns the position of the first band of that kind in the section, or -1 when the section
    // has none.
    static int indexOf(const Section &s, BandKind kind)
    {
        for (int i = 0; i < s.bands.size(); ++i)
            if (s.bands[i].kind == kind)
                return i;
        return -1;
    }

    // A press, a single move with the left button still reported as held, then a release; the move
    // is sent directly so the canvas sees the button down while the pointer moves.
    static void drag(QWidget *canvas, QPoint from, QPoint to)
    {
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    }

    // Typing, accents included (the test library's key clicks know ASCII only).
    static void type(QWidget *w, const QString &text)
    {
        for (QChar c : text) {
            // No key code, only the character as text, which line edits insert as typed input.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }

    // Pixels per millimetre from the logical DPI, with 25.4 mm to the inch: at 96 DPI that is
    // about 3.78 px/mm.
    static double pixelsPerMm(QWidget *w) { return w->logicalDpiX() / 25.4; }

private slots:
    void moveAColumnAndChangeACaption()
    {
        Data data;
        Report report("Relação de Produtos");
        data.attach(report);
        report.setLayout(productLayout());
        DesignerWidget designer;
        designer.resize(1200, 800);
        designer.setReport(&report);
        designer.show();
        QByteArray written;
        // Takes the bytes that "Salvar" hands over; returning true accepts them.
        designer.onSave = [&](const QByteArray &bytes) {
            written = bytes;
            return true;
        };
        QSignalSpy modified(&designer, &DesignerWidget::modifiedChanged);

        // The price column, 20 mm to the left.
        const Section &s = designer.layout().report;
        const int detail = indexOf(s, BandKind::Detail);
        const int price = 3;
        QCOMPARE(s.bands[detail].elements[price].field, QStringLiteral("VL_VENDA"));
        const QRect at = designer.elementGeometry(detail, price);
        const QPoint from = at.center();
        // At 96 DPI, 20 mm becomes qRound(75.6) = 76 px, or about 20.1 mm, hence the 0.3 mm
        // tolerance on the resulting x of about 130.
        drag(designer.canvas(), from, from - QPoint(qRound(20 * pixelsPerMm(designer.canvas())), 0));
        QCOMPARE(designer.selectedBand(), detail);
        QCOMPARE(designer.selectedElement(), price);
        QVERIFY(qAbs(designer.layout().report.bands[detail].elements[price].x - 130) < 0.3);
        QCOMPARE(designer.layout().report.bands[detail].elements[price].y, 0.0);  // a column moves sideways
        QVERIFY(designer.modified());
        // A whole drag raises modifiedChanged only once.
        QCOMPARE(modified.count(), 1);
        auto *left = designer.findChild<QDoubleSpinBox *>("esquerda");
        // The "esquerda" spin box follows the selected element's x exactly.
        QCOMPARE(left->value(), designer.layout().report.bands[detail].elements[price].x);

        // The report's title, typed in the panel.
        const int header = indexOf(s, BandKind::PageHeader);
        designer.select(header, 1);
        auto *text = designer.findChild<QLineEdit *>("texto");
        QVERIFY(text->isVisibleTo(&designer));
        QCOMPARE(text->text(), QStringLiteral("Relação de Produtos"));
        // Everything is selected first, so the typed text replaces the old caption.
        text->selectAll();
        type(text, "Lista de Preços");
        QCOMPARE(designer.layout().report.bands[header].elements[1].text, QStringLiteral("Lista de Preços"));

        // Nothing reaches the report before "Salvar".
        QCOMPARE(report.layout().report.bands[header].elements[1].text, QStringLiteral("Relação de Produtos"));
        QVERIFY(designer.save());
        QVERIFY(!designer.modified());
        const std::optional<Layout> saved = layoutFromJson(written);
        QVERIFY(saved);
        QCOMPARE(saved->report.bands[header].elements[1].text, QStringLiteral("Lista de Preços"));
        QVERIFY(qAbs(saved->report.bands[detail].elements[price].x - 130) < 0.3);
        // The template the report now saves is byte for byte what onSave received.
        QCOMPARE(report.saveTemplate(), written);
    }

    void resizeElementAndBand()
    {
        Data data;
        Report report;
        data.attach(report);
        report.setLayout(productLayout());
        DesignerWidget designer;
        designer.resize(1200, 800);
        designer.setReport(&report);
        designer.show();
        const double k = pixelsPerMm(designer.canvas());
        const int detail = indexOf(designer.layout().report, BandKind::Detail);

        designer.select(detail, 1);  // the description
        const QRect at = designer.elementGeometry(detail, 1);
        // The press just beyond the bottom-right corner grabs the resize handle. Widening by 10 mm
        // takes the width to about 80 mm, while x stays at 26.
        drag(designer.canvas(), at.bottomRight() + QPoint(1, 1), at.bottomRight() + QPoint(qRound(10 * k), 0));
        const Element &e = designer.layout().report.bands[detail].elements[1];
        QVERIFY2(qAbs(e.width - 80) < 0.4, qPrintable(QString::number(e.width)));
        QCOMPARE(e.x, 26.0);

        // The detail band 10 mm taller, by its bottom edge.
        const QRect band = designer.elementGeometry(detail, 0);  // its top is the band's
        // The band's bottom edge, 22 mm below its top; dragging it 10 mm down gives a height of
        // about 32 mm.
        const int bottom = band.top() + qRound(22 * k);
        drag(designer.canvas(), QPoint(band.left() + 300, bottom), QPoint(band.left() + 300, bottom + qRound(10 * k)));
        QVERIFY(qAbs(designer.layout().report.bands[detail].height - 32) < 0.3);
        QVERIFY(qAbs(designer.findChild<QDoubleSpinBox *>("alturaBanda")->value() - 32) < 0.3);
    }

    void addAndDeleteElements()
    {
        Data data;
        Report report;
        data.attach(report);
        report.setLayout(productLayout());
        DesignerWidget designer;
        designer.setReport(&report);
        const int footer = indexOf(designer.layout().report, BandKind::PageFooter);
        const int before = int(designer.layout().report.bands[footer].elements.size());

        designer.select(footer);
        // Each new element is appended to the selected band and becomes the selection, so the
        // image, the fourth one, ends up selected at before + 3.
        designer.addElement(ElementKind::Label);
        designer.addElement(ElementKind::Field);
        designer.addElement(ElementKind::Line);
        designer.addElement(ElementKind::Image);
        const QList<Element> &added = designer.layout().report.bands[footer].elements;
        QCOMPARE(added.size(), before + 4);
        QCOMPARE(added[before].text, QStringLiteral("Texto"));
        QCOMPARE(added[before + 1].field, QStringLiteral("ID_PRODUTO"));  // the report's first field
        QCOMPARE(designer.selectedElement(), before + 3);

        QTemporaryDir dir;
        const QString png = dir.filePath("logo.png");
        QImage(10, 10, QImage::Format_RGB32).save(png);
        // Loads into the selected image element, which the last addElement left selected.
        QVERIFY(designer.loadImage(png));
        QVERIFY(!designer.layout().report.bands[footer].elements.last().imageData.isEmpty());
        const QString notImage = dir.filePath("texto.png");
        QFile f(notImage);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("isto não é uma imagem");
        f.close();
        // Content that is not an image is refused despite the .png name.
        QVERIFY(!designer.loadImage(notImage));

        designer.select(footer, before);
        // Deleting the label moves the elements after it down one place and clears the selection
        // to -1.
        designer.deleteSelected();
        QCOMPARE(designer.layout().report.bands[footer].elements.size(), before + 3);
        QCOMPARE(designer.layout().report.bands[footer].elements[before].kind, ElementKind::Field);
        QCOMPARE(designer.selectedElement(), -1);
    }

    void subReportIsEditedInItsOwnSection()
    {
        Data data;
        Report report;
        data.attach(report);
        report.setLayout(productLayout());
        DesignerWidget designer;
        designer.setReport(&report);
        // The main report and its subreport's section.
        QCOMPARE(designer.sectionCount(), 2);
        designer.showSection(1);
        designer.select(0, 1);  // the quantity of a component
        auto *format = designer.findChild<QLineEdit *>("formato");
        QCOMPARE(format->text(), QStringLiteral("#,##0.000"));
        format->selectAll();
        type(format, "#,##0.0");
        bool refused = true;
        designer.onSave = [&](const QByteArray &) { return !refused; };
        // The refused save leaves the designer modified and the report unchanged, so the old
        // format "#,##0.000" is still in the report's subreport.
        QVERIFY(!designer.save());  // the template could not be written
        QVERIFY(designer.modified());
        const Element &sub = report.layout().report.band(BandKind::Detail)->elements.last();
        QCOMPARE(sub.sub.front().bands[0].elements[1].format, QStringLiteral("#,##0.000"));
        refused = false;
        // Once accepted, the edited format reaches the report's subreport.
        QVERIFY(designer.save());
        const Element &saved = report.layout().report.band(BandKind::Detail)->elements.last();
        QCOMPARE(saved.sub.front().bands[0].elements[1].format, QStringLiteral("#,##0.0"));
    }
};

PLIMO_TEST_MAIN(TestDesigner)
#include "tst_designer.moc"
