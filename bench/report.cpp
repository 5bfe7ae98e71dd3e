// A product list of 20 000 rows laid out and written to PDF: how long until the first
// page could be shown, until the last page is laid out, and until the file is written.
// Run by hand: bench_report [rows] [file.pdf] [writers]; without writers, as many PDF
// writers share the pages as the program chooses (1: a single writer). The pages show a
// fixed print time, so the files two builds write (with QT_HASH_SEED=0 and the same
// writers) differ only in /CreationDate when they draw the same; pdftotext -layout and
// pdftoppm compare what a user would see.
#include "core/Money.h"
#include "dataset/MemTable.h"
#include "os/Clock.h"
#include "report/Document.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace report;

namespace {

// Builds the list's layout in one section fed by the "Produtos" pipeline: a page header with
// company, title, settings line and column captions, a group per TX_CLASSE with a class total in
// its footer, one detail row per product, a grand total in the summary, and a page footer with
// print time and "page N of M".
Layout productList()
{
    Layout l;
    l.documentName = "Relação de Produtos";
    l.page.left = l.page.right = l.page.top = l.page.bottom = 6;
    Section &s = l.report;
    s.pipeline = "Produtos";
    Band &header = s.addBand(BandKind::PageHeader, 24);
    header.add(Element::data("TX_NOME", {0, 0, 120, 6}, {}, "Empresa")).font = FontSpec{"Arial", 11, true};
    Element system = Element::label("Sistema Plimo", {140, 0, 58, 5});
    system.alignment = Qt::AlignRight | Qt::AlignTop;
    header.add(system);
    header.add(Element::label("Relação de Produtos", {0, 7, 120, 6}, FontSpec{"Arial", 10, true}));
    header.add(Element::data("TX_TITULO", {0, 13, 198, 5}, {}, "Configuracao"));
    header.add(Element::line({0, 19, 198, 0.4}));
    const char *titles[] = {"Código", "Descrição", "Unid.", "Estoque", "Custo", "Total"};
    // Captions and detail cells share these left edges and widths so the columns line up; the last
    // column ends at 175 + 23 = 198, the width the header's title and rule span.
    const double xs[] = {0, 25, 110, 125, 150, 175}, ws[] = {24, 84, 14, 24, 24, 23};
    for (int i = 0; i < 6; ++i) {
        Element t = Element::label(titles[i], {xs[i], 20, ws[i], 4}, FontSpec{"Arial", 8, true});
        // Columns 3 to 5 (Estoque, Custo, Total) hold numbers and are right-aligned, both in the
        // captions and in the detail row.
        if (i >= 3)
            t.alignment = Qt::AlignRight | Qt::AlignTop;
        header.add(t);
    }
    // The returned index g is how the group's header and footer bands are fetched below; the group
    // breaks on TX_CLASSE.
    const int g = s.addGroup(Group{"TX_CLASSE"}, 7, 7);
    s.band(BandKind::GroupHeader, g)->add(Element::data("TX_CLASSE", {0, 1, 120, 5})).font = FontSpec{"Arial", 10, true};
    Band &detail = s.addBand(BandKind::Detail, 4.2);
    const char *fields[] = {"CD_PRODUTO", "TX_DESCRICAO", "TX_UNIDADE", "NR_ESTOQUE", "VL_CUSTO", "VL_TOTAL"};
    // Each numeric format has a positive and a negative section; the text columns get an empty
    // format.
    const char *formats[] = {"", "", "", "#,0;-#,0", "#,0.00;-#,0.00", "#,0.00;-#,0.00"};
    for (int i = 0; i < 6; ++i) {
        Element e = Element::data(fields[i], {xs[i], 0, ws[i], 4}, formats[i]);
        e.font.size = 8;
        if (i >= 3)
            e.alignment = Qt::AlignRight | Qt::AlignTop;
        detail.add(e);
    }
    Band &footer = *s.band(BandKind::GroupFooter, g);
    footer.add(Element::label("Total da Classe", {0, 1, 60, 5}, FontSpec{"Arial", 8, true}));
    // A sum of VL_TOTAL, placed in the group footer beside the "Total da Classe" label.
    Element sum = Element::calculated(CalcKind::Sum, "VL_TOTAL", {150, 1, 48, 5}, "#,0.00;-#,0.00");
    sum.alignment = Qt::AlignRight | Qt::AlignTop;
    sum.font = FontSpec{"Arial", 8, true};
    footer.add(sum);
    Band &summary = s.addBand(BandKind::Summary, 8);
    summary.add(Element::label("Total Geral", {0, 2, 60, 5}, FontSpec{"Arial", 9, true}));
    // The grand total is a copy of the class sum, moved down to y = 2 to sit level with the "Total
    // Geral" label.
    Element total = sum;
    total.y = 2;
    summary.add(total);
    Band &pageFooter = s.addBand(BandKind::PageFooter, 6);
    pageFooter.add(Element::systemValue(SystemKind::DateTime, {0, 1, 60, 4})).font.size = 8;
    Element pages = Element::systemValue(SystemKind::PageNofM, {140, 1, 58, 4});
    pages.alignment = Qt::AlignRight | Qt::AlignTop;
    pages.font.size = 8;
    pageFooter.add(pages);
    return l;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 20000;
    QTemporaryDir dir;
    const QString file = argc > 2 ? QString(argv[2]) : dir.filePath("produtos.pdf");

    // Pins the clock so the DateTime in each page footer is the same on every run.
    os::Clock::setNow([] { return QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5)); });
    QElapsedTimer clock;
    clock.start();
    ds::MemTable products;
    products.addField("CD_PRODUTO", ds::FieldType::String, 20);
    products.addField("TX_DESCRICAO", ds::FieldType::String, 100);
    products.addField("TX_UNIDADE", ds::FieldType::String, 6);
    products.addField("TX_CLASSE", ds::FieldType::String, 60);
    products.addField("NR_ESTOQUE", ds::FieldType::Float);
    products.addField("VL_CUSTO", ds::FieldType::Money);
    products.addField("VL_TOTAL", ds::FieldType::Money);
    products.open();
    for (int i = 0; i < rows; ++i) {
        // Stock cycles through 0 to 499: row 501 gives 501 × 37 = 18537, and 18537 mod 500 = 37.
        const double stock = (i * 37) % 500;
        // The scaled cost stays between 10000 and 9009999; for example, row 1 gives 10000 + 7919 =
        // 17919.
        const core::Money cost = core::Money::fromScaled(10000 + (i * 7919) % 9000000);
        // Rows are appended in class order, 500 to a class (i / 500), so 20 000 rows make 40
        // groups, CLASSE 000 to CLASSE 039, and the codes run P000000 upward.
        products.appendRecord({QString("P%1").arg(i, 6, 10, QChar('0')),
                               QString("Produto de teste número %1 – embalagem econômica").arg(i), "UN",
                               QString("CLASSE %1").arg(i / 500, 3, 10, QChar('0')), stock,
                               core::moneyToVariant(cost), core::moneyToVariant(cost * stock)});
    }
    // restart() returns the milliseconds spent filling the table and starts the timing of the
    // layout.
    const qint64 filled = clock.restart();

    // These pipeline names are the ones the layout asks for. The two callback pipelines answer one
    // fixed value whatever field is asked.
    DatasetPipeline productPipe("Produtos", &products);
    CallbackPipeline company("Empresa", {"TX_NOME"}, [](const QString &) { return QVariant("Comércio Exemplo Ltda."); });
    CallbackPipeline config("Configuracao", {"TX_TITULO"}, [](const QString &) { return QVariant("Situação: Ativos"); });
    Report report("Relação de Produtos");
    report.addPipeline(&productPipe);
    report.addPipeline(&company);
    report.addPipeline(&config);
    report.setLayout(productList());

    Document doc;
    qint64 firstPage = -1;
    clock.restart();
    // The callback runs as pages are laid out. It records the time when the first page exists, and
    // returning true keeps pagination going to the last page.
    paginate(report, doc, [&](const Document &d) {
        if (d.pageCount() == 1)
            firstPage = clock.elapsed();
        return true;
    });
    const qint64 laidOut = clock.restart();
    // A third argument sets the number of PDF writers; without it, writePdf is called with its
    // default.
    const bool written = argc > 3 ? writePdf(doc, file, QString(argv[3]).toInt()) : writePdf(doc, file);
    const qint64 pdf = clock.elapsed();

    std::printf("rows:                 %d (table filled in %lld ms)\n", rows, filled);
    std::printf("pages:                %d\n", doc.pageCount());
    std::printf("first page laid out:  %lld ms\n", firstPage);
    std::printf("last page laid out:   %lld ms\n", laidOut);
    std::printf("PDF written:          %lld ms (%s, %lld KB)\n", pdf, written ? "ok" : "FAILED",
                QFileInfo(file).size() / 1024);
    std::printf("first page to PDF:    %lld ms in all\n", laidOut + pdf);
    // The exit status is 1 only when the PDF could not be written.
    return written ? 0 : 1;
}
