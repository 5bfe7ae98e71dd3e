/*
 * Builds in-memory product and component tables with pipelines named Produtos, Componentes and
 * Configuracao, and a layout whose sections and elements refer to those names. It also holds
 * helpers that run the poppler tools on a written PDF. A test makes a Data, attaches it to a
 * Report built from productLayout, then calls printToPdf to lay out, write and read back the text.
 * pdfInfo and valueText give the values to compare against.
 */
#pragma once
// Data and layouts shared by the report tests: a product list grouped by class, the
// components of each product, and the PDF tools that read a written file back.
#include "core/Money.h"
#include "dataset/MemTable.h"
#include "report/Document.h"
#include "report/Layout.h"
#include "report/Pipeline.h"
#include "report/Report.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

namespace fixture {

using namespace report;

// Dereferences the parse result, so text must be a valid amount in the 1.000,00 form these tables
// use.
inline QVariant money(const char *text) { return core::moneyToVariant(*core::Money::parse(QString::fromUtf8(text))); }

struct Data {
    // The tables are declared before the pipelines, so they are destroyed after the pipelines that
    // hold their raw pointers.
    std::unique_ptr<ds::MemTable> products = std::make_unique<ds::MemTable>();
    std::unique_ptr<ds::MemTable> components = std::make_unique<ds::MemTable>();
    std::unique_ptr<DatasetPipeline> productPipe, componentPipe;
    std::unique_ptr<CallbackPipeline> config;

    Data()
    {
        products->addField("ID_PRODUTO", ds::FieldType::Integer);
        products->addField("CD_PRODUTO", ds::FieldType::String, 20);
        products->addField("TX_DESCRICAO", ds::FieldType::String, 100);
        products->addField("TX_CLASSE", ds::FieldType::String, 60);
        products->addField("VL_VENDA", ds::FieldType::Money);
        products->addField("DT_CADASTRO", ds::FieldType::DateTime);
        products->open();
        // Values follow the order of the addField calls. The rows come already in class order (two
        // BEBIDAS, two LIMPEZA, one PADARIA), so each class is one run of consecutive rows.
        products->appendRecord({1, "AB-12", "Água Mineral", "BEBIDAS", money("1.000,00"), QDate(2024, 3, 5)});
        products->appendRecord({2, "AB-13", "Suco de Maçã", "BEBIDAS", money("234,56"), QDate(2024, 3, 6)});
        products->appendRecord({3, "LP-01", "Sabão em Pó", "LIMPEZA", money("10,00"), QDate(2024, 3, 7)});
        products->appendRecord({4, "LP-02", "Detergente Limão", "LIMPEZA", money("20,50"), QDate(2024, 3, 8)});
        products->appendRecord({5, "PD-01", "Pão de Açúcar", "PADARIA", money("5,25"), QDate(2024, 3, 9)});

        components->addField("ID_PRODUTO", ds::FieldType::Integer);
        components->addField("TX_COMPONENTE", ds::FieldType::String, 60);
        components->addField("NR_QUANTIDADE", ds::FieldType::Float);
        components->open();
        // Not in product order: the sub-report picks rows by ID_PRODUTO, so product 5 gets two
        // components, product 2 gets one and the rest get none.
        components->appendRecord({5, "Farinha de trigo", 0.5});
        components->appendRecord({2, "Maçã", 2.0});
        components->appendRecord({5, "Fermento", 0.01});

        productPipe = std::make_unique<DatasetPipeline>("Produtos", products.get());
        componentPipe = std::make_unique<DatasetPipeline>("Componentes", components.get());
        config = std::make_unique<CallbackPipeline>(
            "Configuracao", QStringList{"TX_TITULO"},
            [](const QString &field) { return field == "TX_TITULO" ? QVariant("Situação: Ativos") : QVariant(); });
    }

    void attach(Report &report)
    {
        // The report gets raw pointers, so this Data must outlive every use of the report.
        report.addPipeline(productPipe.get());
        report.addPipeline(componentPipe.get());
        report.addPipeline(config.get());
    }
};

inline QByteArray pngLogo()
{
    // A 60 by 30 solid dark blue image, encoded as PNG in memory for the header's logo.
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

// Products by class, a class per page, with sums, a sub-report of components, a logo and
// a bar code per product.
inline Layout productLayout()
{
    Layout l;
    l.documentName = "Relação de Produtos";
    l.page.left = l.page.right = l.page.top = l.page.bottom = 6;
    Section &s = l.report;
    s.pipeline = "Produtos";

    Band &header = s.addBand(BandKind::PageHeader, 22);
    Element logo = Element::image({0, 0, 30, 15});
    logo.imageData = pngLogo();
    header.add(logo);
    header.add(Element::label("Relação de Produtos", {35, 0, 100, 7}, FontSpec{"Arial", 12, true}));
    // Names Configuracao as its pipeline, unlike the other elements, which read the section's
    // Produtos.
    header.add(Element::data("TX_TITULO", {35, 8, 100, 5}, {}, "Configuracao"));
    header.add(Element::line({0, 20, 198, 0.5}));

    Group byClass{"TX_CLASSE", true, false};
    const int g = s.addGroup(byClass, 8, 10);
    s.band(BandKind::GroupHeader, g)->add(Element::data("TX_CLASSE", {0, 1, 100, 6})).font.bold = true;
    Band &footer = *s.band(BandKind::GroupFooter, g);
    footer.add(Element::label("Total da Classe", {0, 2, 60, 5}));
    Element classSum = Element::calculated(CalcKind::Sum, "VL_VENDA", {150, 2, 40, 5}, "#,##0.00");
    classSum.alignment = Qt::AlignRight | Qt::AlignTop;
    footer.add(classSum);

    Band &detail = s.addBand(BandKind::Detail, 22);
    detail.add(Element::data("CD_PRODUTO", {0, 0, 25, 5}));
    detail.add(Element::data("TX_DESCRICAO", {26, 0, 70, 5}));
    detail.add(Element::data("DT_CADASTRO", {100, 0, 25, 5}, "dd/mm/yyyy"));
    Element price = Element::data("VL_VENDA", {150, 0, 40, 5}, "#,##0.00");
    price.alignment = Qt::AlignRight | Qt::AlignTop;
    detail.add(price);
    detail.add(Element::barcodeOf(BarcodeKind::Code39, "CD_PRODUTO", {0, 6, 50, 12}));

    Section lines;
    lines.pipeline = "Componentes";
    // Links each component row to the current product row through equal ID_PRODUTO values.
    lines.masterField = lines.detailField = "ID_PRODUTO";
    Band &lineDetail = lines.addBand(BandKind::Detail, 5);
    lineDetail.add(Element::data("TX_COMPONENTE", {0, 0, 60, 5}));
    lineDetail.add(Element::data("NR_QUANTIDADE", {62, 0, 20, 5}, "#,##0.000"));
    detail.add(Element::subReport({60, 6, 90, 5}, lines));

    Band &summary = s.addBand(BandKind::Summary, 20);
    summary.add(Element::label("Total Geral", {0, 2, 60, 5}));
    // Over the five rows the sum is 1270.31 (class sums 1234.56, 30.50 and 5.25), the count is 5
    // and the average is 254.062, shown to two decimals.
    Element total = Element::calculated(CalcKind::Sum, "VL_VENDA", {150, 2, 40, 5}, "#,##0.00");
    total.alignment = Qt::AlignRight | Qt::AlignTop;
    summary.add(total);
    summary.add(Element::label("Produtos", {0, 8, 60, 5}));
    // Count and Average also run over VL_VENDA; only the count has no format.
    summary.add(Element::calculated(CalcKind::Count, "VL_VENDA", {150, 8, 40, 5})).alignment = Qt::AlignRight;
    summary.add(Element::label("Preço médio", {0, 14, 60, 5}));
    summary.add(Element::calculated(CalcKind::Average, "VL_VENDA", {150, 14, 40, 5}, "#,##0.00")).alignment = Qt::AlignRight;

    Band &pageFooter = s.addBand(BandKind::PageFooter, 8);
    pageFooter.add(Element::systemValue(SystemKind::Date, {0, 2, 40, 5}));
    Element pages = Element::systemValue(SystemKind::PageNofM, {150, 2, 48, 5});
    pages.alignment = Qt::AlignRight | Qt::AlignTop;
    pageFooter.add(pages);
    return l;
}

// Output of a poppler tool on a file; fails the test when the tool does, or is missing.
inline QString runTool(const QString &tool, const QStringList &args)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        QTest::qFail(qPrintable(tool + QStringLiteral(" not found on PATH: install poppler-utils (scripts/install-deps)")),
                     __FILE__, __LINE__);
        // qFail does not leave the caller, so the caller goes on with an empty string.
        return {};
    }
    QProcess p;
    p.start(path, args);
    // A tool still running after 60 s is killed. That, an abnormal exit or a non-zero exit code
    // fails the test with the tool's standard error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        QTest::qFail(qPrintable(tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfText(const QString &file, int page = 0)
{
    QStringList args{"-layout"};
    // Page 0 means every page, while a positive page limits the output to that page alone; "-"
    // sends the text to standard output.
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return runTool("pdftotext", args << file << "-");
}

// The report laid out (into laidOut), written as a PDF at pdf and read back: its text.
inline void printToPdf(const Report &report, const QString &pdf, QString &text, Document &laidOut)
{
    // QVERIFY returns from this function on failure, leaving text untouched.
    QVERIFY(paginate(report, laidOut));
    QVERIFY(writePdf(laidOut, pdf));
    text = pdfText(pdf);
}

// A pipeline value as the tests compare it: "-" for none, money as a plain number.
inline QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("-");
    // Money turns into a plain double, e.g. 1.000,00 reads back as 1000.
    if (v.metaType() == QMetaType::fromType<core::Money>())
        return QString::number(v.value<core::Money>().toDouble());
    return v.toString();
}

inline QString pdfInfo(const QString &file, const QString &key)
{
    const QStringList lines = runTool("pdfinfo", {file}).split('\n');
    for (const QString &line : lines)
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace fixture
