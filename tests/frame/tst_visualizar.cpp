// The report preview over a real database: the template kept in SIS_RELATORIOS, the
// preview bar, the refusal to close while pages are laid out, the designer's save, the
// report sent by e-mail as a private relatorio.pdf, and the system data module's report pipelines.
#include "frame/ufrmVisualizarRelatorio.h"

#include "data/udtmSistema.h"
#include "db/Statement.h"
#include "data/uFuncoes.h"
#include "os/Shell.h"
#include "report/DesignerWidget.h"
#include "report/Document.h"
#include "report/PreviewWidget.h"
#include "support/ReportFixture.h"
#include "support/FormTest.h"
#include "support/Installation.h"
#include "support/Modal.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QComboBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <QtTest>
#include <functional>
#include <memory>
#include <sys/stat.h>

using testsupport::scalar;
using testsupport::ScriptedDialogs;
using namespace fixture;

namespace {

// Set as the data module's user at start; tests compare it with ID_USUARIO in the rows that
// previews write.
constexpr int kUsuario = 7;

int templateRows(const QString &name)
{
    // Because this plain "=" match also counts names with extra trailing blanks, tests that need
    // the exact name use storedTemplate.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM SIS_RELATORIOS WHERE TX_RELATORIO = :N"), {{"N", name}}).toInt();
}

// The stored template of exactly that name (Firebird's "=" ignores trailing blanks).
QByteArray storedTemplate(const QString &name)
{
    // Appending "|" to both sides makes trailing blanks count: "X " becomes "X |", which no longer
    // equals "X|".
    return scalar(QStringLiteral("SELECT TL_RELATORIO FROM SIS_RELATORIOS WHERE TX_RELATORIO || '|' = :N"),
                  {{"N", name + '|'}})
        .toByteArray();
}

bool isPreview(QWidget *w)
{
    // Predicate for ModalScript that matches any window that is a preview form.
    return qobject_cast<TfrmVisualizarRelatorio *>(w) != nullptr;
}

// TMPDIR pointed at a folder of the test's own while it lives.
class TemporaryFolder {
public:
    // m_dir is declared first, so it is created under the old TMPDIR before the variable is
    // switched. m_had and m_old record the prior state so that the destructor can restore it.
    TemporaryFolder() : m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
    }
    ~TemporaryFolder()
    {
        // Unsets TMPDIR rather than leaving it empty when it was not set before; m_dir is removed
        // after this body runs.
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_had;
    QByteArray m_old;
};

unsigned modeOf(const QString &path)
{
    struct stat info {};
    // Reads the permission and special bits of the path itself without following a link, and
    // returns 0 when lstat fails, for example on a missing path.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

bool previewReady(QWidget *w)
{
    auto *form = qobject_cast<TfrmVisualizarRelatorio *>(w);
    // Ready means the viewer has laid out every page and is no longer working, and a modal preview
    // is acted on only then.
    return form && form->ppViewer->complete() && !form->ppViewer->busy();
}

// A preview opened as the program opens it, its timer's work done at once.
class Preview {
public:
    explicit Preview(report::Report &report) : m_form(new TfrmVisualizarRelatorio)
    {
        m_form->Relatorio = &report;
        m_form->show();
        // The report must stay alive for the whole life of this Preview, since the form keeps only
        // its address.
        m_form->tmrShowTimer();
    }
    ~Preview()
    {
        // If the form has already deleted itself, the QPointer is null and this delete does
        // nothing.
        delete m_form;
    }
    TfrmVisualizarRelatorio *operator->() const { return m_form; }
    TfrmVisualizarRelatorio *form() const { return m_form; }

private:
    QPointer<TfrmVisualizarRelatorio> m_form;
};

// The products list with the company and the program in its header, from the system
// data module's pipelines.
report::Layout builtInLayout()
{
    report::Layout layout = productLayout();
    // The first band is used as the header; the two fields go to the right at x 140, one at y 0
    // and one at y 8.
    report::Band &header = layout.report.bands.first();
    header.add(report::Element::data("TX_NOME", {140, 0, 58, 5}, {}, "Empresa"));
    header.add(report::Element::data("TX_SISTEMA", {140, 8, 58, 5}, {}, "Sistema"));
    return layout;
}

int detailElements(const report::Layout &layout)
{
    // Counts the Detail band's elements, which lets tests see the one label a designer adds.
    return layout.report.band(report::BandKind::Detail)->elements.size();
}

} // namespace

class TestVisualizar : public QObject {
    Q_OBJECT
private:
    // Holds the installation whose environment the data module is built on; it is created in
    // initTestCase.
    std::unique_ptr<testsupport::Installation> m_installation;
    // The system data module; tests reach it as dtmSistema and reset it at the end of the run.
    std::unique_ptr<TdtmSistema> m_sistema;
    // Fixture data that newReport attaches to each report.
    Data m_data;

    // The returned report is owned by the caller, who must keep it alive while any preview shows
    // it. Both pipelines are added before the layout is set.
    std::unique_ptr<report::Report> newReport(const QString &name, const report::Layout &layout = builtInLayout())
    {
        auto report = std::make_unique<report::Report>(name);
        m_data.attach(*report);
        report->addPipeline(dtmSistema->pplEmpresa);
        report->addPipeline(dtmSistema->pplSistema);
        report->setLayout(layout);
        return report;
    }

private slots:
    void initTestCase()
    {
        InstalarVisualizador();
        m_installation = std::make_unique<testsupport::Installation>();
        m_sistema = std::make_unique<TdtmSistema>(m_installation->environment());
        // Becomes the ID_USUARIO of templates stored from here on;
        // designerSaveWritesTheTemplateRow changes it for one save and puts it back.
        dtmSistema->IdUsuario = kUsuario;
        dtmSistema->tblEmpresa->open();  // a report form opens the company row for its header
    }

    void cleanupTestCase() { m_sistema.reset(); }

    // Runs pending deleteLater deletions after each test, so forms that free themselves on close
    // are gone before the next function starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void firstPreviewStoresTheLayoutLaterOnesUseIt()
    {
        ScriptedDialogs dialogs;
        const QString name = QStringLiteral("Relação de Produtos");
        // The row count taken before the test lets it check that each new name adds exactly one
        // row.
        const int rowsBefore = scalar("SELECT COUNT(*) FROM SIS_RELATORIOS").toInt();
        QCOMPARE(templateRows(name), 0);

        auto report = newReport(name);
        // The template as built into the program, before any preview; the stored row must equal it
        // byte for byte.
        const QByteArray builtIn = report->saveTemplate();
        QPointer<TfrmVisualizarRelatorio> shown;
        QString caption;
        testsupport::ModalScript modals;
        // VisualizarRelatorio shows the preview modally, so this callback runs from inside its
        // loop once previewReady holds and records the form and its title.
        modals.expectWindow(QStringLiteral("preview"), isPreview, previewReady, [&](QWidget *w) {
            shown = qobject_cast<TfrmVisualizarRelatorio *>(w);
            caption = w->windowTitle();
        }, true);
        dtmSistema->VisualizarRelatorio(report.get());
        QVERIFY(!shown);  // released once closed
        QCOMPARE(caption, name);

        QCOMPARE(templateRows(name), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM SIS_RELATORIOS").toInt(), rowsBefore + 1);
        // A difference of 0 means the new row's id equals the current SIS_CODIGOS value for
        // SIS_RELATORIOS.
        QCOMPARE(scalar("SELECT R.ID_RELATORIO - C.ID_CODIGO FROM SIS_RELATORIOS R, SIS_CODIGOS C "
                        "WHERE C.TX_TABELA = 'SIS_RELATORIOS' AND R.TX_RELATORIO = :N", {{"N", name}}).toInt(), 0);
        QCOMPARE(scalar("SELECT ID_USUARIO FROM SIS_RELATORIOS WHERE TX_RELATORIO = :N", {{"N", name}}).toInt(), kUsuario);
        QVERIFY(scalar("SELECT DT_ATUALIZACAO FROM SIS_RELATORIOS WHERE TX_RELATORIO = :N", {{"N", name}}).isValid());
        QCOMPARE(storedTemplate(name), builtIn);

        // The program's layout changes: the stored one is still what the preview shows.
        report::Layout changed = builtInLayout();
        // Relabels element 1 of the header band, so the program's template now differs from the
        // stored one.
        changed.report.bands.first().elements[1].text = QStringLiteral("Lista de Produtos");
        auto later = newReport(name, changed);
        {
            Preview preview(*later);
            QVERIFY(preview->ppViewer->complete());
            // Loading the stored row replaced the changed layout, so saving gives the builtIn
            // bytes again.
            QCOMPARE(later->saveTemplate(), builtIn);
        }
        // Showing a report that is already stored adds no row and leaves its template as it was.
        QCOMPARE(templateRows(name), 1);
        QCOMPARE(storedTemplate(name), builtIn);

        // A name that differs only by a trailing blank is another report.
        auto other = newReport(name + ' ', changed);
        { Preview preview(*other); }
        // rowsBefore + 2: the first preview added one row and the trailing-blank name added one
        // more.
        QCOMPARE(scalar("SELECT COUNT(*) FROM SIS_RELATORIOS").toInt(), rowsBefore + 2);
        QCOMPARE(storedTemplate(name + ' '), other->saveTemplate());
        QCOMPARE(storedTemplate(name), builtIn);
        // No message was shown in the whole sequence.
        QVERIFY(dialogs.calls().isEmpty());
    }

    void templateOfAnotherProgramIsLeftAlone()
    {
        ScriptedDialogs dialogs;
        const QString name = QStringLiteral("Posição de Estoque");
        // The explicit length keeps the bytes that follow the embedded zero byte.
        const QByteArray foreign("TPF0\x09TppReport\x00\x01\x02 binary template", 30);
        // Row 900, owned by user 1, is inserted directly, so the preview finds a template that it
        // did not write.
        db::Statement::exec(*dtmSistema->IBODatabase,
                            "INSERT INTO SIS_RELATORIOS (ID_RELATORIO, TX_RELATORIO, TL_RELATORIO, ID_USUARIO) "
                            "VALUES (900, :N, :T, 1)",
                            {{"N", name}, {"T", foreign}});
        auto report = newReport(name);
        const QByteArray builtIn = report->saveTemplate();
        Preview preview(*report);
        QVERIFY(preview->ppViewer->complete());
        // The foreign bytes are not loaded, so the built-in layout is what gets laid out, in three
        // pages.
        QCOMPARE(preview->ppViewer->pageCount(), 3);
        QCOMPARE(report->saveTemplate(), builtIn);

        // The designer's save cannot put our layout in its place either.
        testsupport::ModalScript modals;
        // The designer is recognised by identity, and the same test is used as its ready
        // condition.
        const auto isDesigner = [&](QWidget *w) { return w == preview->ppDesigner; };
        modals.expectWindow(QStringLiteral("designer"), isDesigner, isDesigner, [&](QWidget *w) {
            auto *designer = w->findChild<report::DesignerWidget *>();
            designer->addElement(report::ElementKind::Label);
            // Saving is refused, and the message checked below is shown during this save.
            QVERIFY(!designer->save());
        }, true);
        preview->btnEditar->click();
        QCOMPARE(dialogs.texts(),
                 QStringList{"O modelo deste relatório foi gravado por outro programa e não pode ser substituído."});
        QCOMPARE(report->saveTemplate(), builtIn);
        QCOMPARE(templateRows(name), 1);
        // The inserted bytes and their owner, user 1, survive both the preview and the refused
        // save.
        QCOMPARE(storedTemplate(name), foreign);
        QCOMPARE(scalar("SELECT ID_USUARIO FROM SIS_RELATORIOS WHERE ID_RELATORIO = 900").toInt(), 1);
    }

    void designerSaveWritesTheTemplateRow()
    {
        ScriptedDialogs dialogs;
        const QString name = QStringLiteral("Relatório de Entradas");
        auto report = newReport(name);
        const int elements = detailElements(report->layout());
        Preview preview(*report);
        // Switched before saving so the row's ID_USUARIO shows who saved it; restored once the
        // designer closes.
        dtmSistema->IdUsuario = kUsuario + 1;

        bool saved = false;
        testsupport::ModalScript modals;
        const auto isDesigner = [&](QWidget *w) { return w == preview->ppDesigner; };
        modals.expectWindow(QStringLiteral("designer"), isDesigner, isDesigner, [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Editar Relatório"));
            auto *designer = w->findChild<report::DesignerWidget *>();
            designer->addElement(report::ElementKind::Label);
            saved = designer->save();
        }, true);
        preview->btnEditar->click();
        dtmSistema->IdUsuario = kUsuario;
        QVERIFY(saved);
        // The save also put the added label into the report's own layout.
        QCOMPARE(detailElements(report->layout()), elements + 1);
        QVERIFY(preview->ppViewer->complete());  // laid out again with the new layout
        QCOMPARE(templateRows(name), 1);
        QCOMPARE(storedTemplate(name), report->saveTemplate());
        // The row records the user in effect at save time, which is kUsuario + 1, not kUsuario.
        QCOMPARE(scalar("SELECT ID_USUARIO FROM SIS_RELATORIOS WHERE TX_RELATORIO = :N", {{"N", name}}).toInt(), kUsuario + 1);

        // The next preview, from the layout built into the program, shows the designed one.
        auto next = newReport(name);
        { Preview again(*next); }
        // Although built from builtInLayout, the new report takes the designed template from the
        // row, so it also has one more element.
        QCOMPARE(detailElements(next->layout()), elements + 1);
        QVERIFY(dialogs.calls().isEmpty());
    }

    void previewBarMovesPagesAndZooms()
    {
        ScriptedDialogs dialogs;
        auto report = newReport(QStringLiteral("Relação de Produtos"));
        Preview preview(*report);
        // Opening state: titled with the report name, maximised, page-width zoom pressed, and
        // Cancel disabled because layout has finished.
        QCOMPARE(preview->windowTitle(), QStringLiteral("Relação de Produtos"));
        QVERIFY(preview->isMaximized());
        QCOMPARE(preview->ppViewer->pageCount(), 3);
        QCOMPARE(preview->mskPreviewPage->text(), QStringLiteral("1"));
        QCOMPARE(preview->pnlStatusBar->text(), QStringLiteral("Página 1 de 3"));
        QVERIFY(preview->spbPreviewWidth->isChecked());
        QVERIFY(!preview->spbPreviewCancel->isEnabled());

        const auto page = [&] { return preview->ppViewer->currentPage(); };
        preview->spbPreviewNext->click();
        QCOMPARE(page(), 2);
        QCOMPARE(preview->mskPreviewPage->text(), QStringLiteral("2"));
        preview->spbPreviewLast->click();
        QCOMPARE(page(), 3);
        QCOMPARE(preview->pnlStatusBar->text(), QStringLiteral("Página 3 de 3"));
        preview->spbPreviewPrior->click();
        QCOMPARE(page(), 2);
        preview->spbPreviewFirst->click();
        QCOMPARE(page(), 1);

        // Types into the page box and presses Return, as a user does.
        const auto typePage = [&](const QString &text) {
            preview->mskPreviewPage->setText(text);
            QTest::keyClick(preview->mskPreviewPage, Qt::Key_Return);
        };
        typePage("3");
        QCOMPARE(page(), 3);
        typePage("2");
        QCOMPARE(page(), 2);
        // A page beyond the last goes to page 3, and the box is rewritten to "3".
        typePage("99");
        QCOMPARE(page(), 3);
        QCOMPARE(preview->mskPreviewPage->text(), QStringLiteral("3"));
        typePage("");
        QCOMPARE(page(), 3);
        // Empty text is not an integer, so the page stays at 3 and this error becomes the only
        // dialog of the test.
        QCOMPARE(dialogs.texts(), QStringList{"'' não é um valor inteiro válido"});

        // Reads the percentage box without its " %" suffix, so "75 %" gives 75.
        const auto percent = [&] { return preview->mskPreviewPercentage->text().remove(" %").toInt(); };
        preview->spbPreviewWhole->click();
        QCOMPARE(preview->ppViewer->zoom(), report::PreviewWidget::Zoom::WholePage);
        QVERIFY(preview->spbPreviewWhole->isChecked() && !preview->spbPreviewWidth->isChecked());
        // The viewer computes the whole-page zoom, and the box shows that computed percentage.
        QCOMPARE(percent(), preview->ppViewer->zoomPercent());
        preview->spbPreview100Percent->click();
        QCOMPARE(percent(), 100);
        preview->spbPreview100Percent->click();  // pressing it again keeps it down
        QVERIFY(preview->spbPreview100Percent->isChecked());
        preview->mskPreviewPercentage->setText("50");
        QTest::keyClick(preview->mskPreviewPercentage, Qt::Key_Return);
        QCOMPARE(preview->ppViewer->zoomPercent(), 50);
        QCOMPARE(percent(), 50);
        // A typed percentage matches none of the three presets, so all three buttons are released.
        for (QToolButton *b : {preview->spbPreviewWhole, preview->spbPreviewWidth, preview->spbPreview100Percent})
            QVERIFY(!b->isChecked());
        preview->mskPreviewPercentage->setText("");
        QTest::keyClick(preview->mskPreviewPercentage, Qt::Key_Return);
        // An empty percentage falls back to 100.
        QCOMPARE(preview->ppViewer->zoomPercent(), 100);
        preview->spbPreviewWidth->click();
        QVERIFY(preview->spbPreviewWidth->isChecked() && !preview->spbPreview100Percent->isChecked());
        QCOMPARE(preview->ppViewer->zoom(), report::PreviewWidget::Zoom::PageWidth);

        // Escape is no way out of the preview.
        QTest::keyClick(preview->ppViewer, Qt::Key_Escape);
        QVERIFY(preview->isVisible());
        // The one dialog is still the empty page number's, so Escape showed nothing.
        QCOMPARE(dialogs.calls().size(), 1);
    }

    // The buttons of the bar are named by their captions, those that show only an icon too:
    // a screen reader reads the name, a script finds the button by it.
    void previewButtonsAreNamedByTheirCaptions()
    {
        ScriptedDialogs dialogs;
        auto report = newReport(QStringLiteral("Relação de Produtos"));
        Preview preview(*report);
        // Expected accessible names in bar order, three of them on icon-only buttons.
        const QList<std::pair<QString, QToolButton *>> botoes{
            {QStringLiteral("Primeira Página"), preview->spbPreviewFirst}, {QStringLiteral("Página Anterior"), preview->spbPreviewPrior},
            {QStringLiteral("Próxima Página"), preview->spbPreviewNext},   {QStringLiteral("Última Página"), preview->spbPreviewLast},
            {QStringLiteral("Página Inteira"), preview->spbPreviewWhole},  {QStringLiteral("Largura da Página"), preview->spbPreviewWidth},
            {QStringLiteral("100%"), preview->spbPreview100Percent}};
        for (const auto &[nome, botao] : botoes) {
            QAccessibleInterface *acessivel = QAccessible::queryAccessibleInterface(botao);
            QVERIFY(acessivel);
            QCOMPARE(acessivel->text(QAccessible::Name), nome);
            QList<QToolButton *> achados;
            for (QToolButton *b : preview->findChildren<QToolButton *>())
                if (b->accessibleName() == nome)
                    achados << b;
            // Exactly one button carries each name, so a lookup by name cannot hit the wrong
            // button.
            QCOMPARE(achados, QList<QToolButton *>{botao});
        }
        // Found by its name, the button does its work.
        const auto clicar = [&](const QString &nome) {
            // Clicks every button with the name; the check above guarantees that there is only
            // one.
            for (QToolButton *b : preview->findChildren<QToolButton *>())
                if (b->accessibleName() == nome)
                    b->click();
        };
        clicar(QStringLiteral("Última Página"));
        QCOMPARE(preview->ppViewer->currentPage(), 3);
        clicar(QStringLiteral("Página Anterior"));
        QCOMPARE(preview->ppViewer->currentPage(), 2);
        QVERIFY(dialogs.calls().isEmpty());
    }

    // A report opens as it asks: maximised or not, at its zoom, and, when its default file
    // type is PDF, printing to a file proposes a PDF named after it. Unless told, maximised at
    // page width, the print dialog proposing its own file. Either way "Imprimir" starts on the
    // default printer: the printer the dialog is given writes no file.
    void previewOpensAsTheReportAsks_data()
    {
        QTest::addColumn<bool>("maximizado");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("pdf");
        // The first row equals default PreviewOptions and is therefore never set on the report
        // (see below).
        QTest::newRow("as told by default") << true << int(report::PreviewOptions::Zoom::PageWidth) << false;
        QTest::newRow("whole page, PDF") << false << int(report::PreviewOptions::Zoom::WholePage) << true;
        QTest::newRow("100%") << true << int(report::PreviewOptions::Zoom::Percent100) << false;
    }

    void previewOpensAsTheReportAsks()
    {
        QFETCH(bool, maximizado);
        QFETCH(int, zoom);
        QFETCH(bool, pdf);
        ScriptedDialogs dialogs;
        auto report = newReport(QStringLiteral("Relação de Produtos"));
        const report::PreviewOptions opcoes{maximizado, report::PreviewOptions::Zoom(zoom),
                                            pdf ? report::PreviewOptions::FileType::Pdf : report::PreviewOptions::FileType::Printer};
        // Defaults are left unset, so the first row tests a report that asks for nothing.
        if (opcoes != report::PreviewOptions())
            report->setPreviewOptions(opcoes);
        Preview preview(*report);
        QCOMPARE(preview->isMaximized(), maximizado);
        // The zoom button expected to be down; Percent100 is the last branch of the chain.
        QToolButton *baixo = zoom == int(report::PreviewOptions::Zoom::WholePage)   ? preview->spbPreviewWhole
                             : zoom == int(report::PreviewOptions::Zoom::PageWidth) ? preview->spbPreviewWidth
                                                                                    : preview->spbPreview100Percent;
        for (QToolButton *b : {preview->spbPreviewWhole, preview->spbPreviewWidth, preview->spbPreview100Percent})
            QCOMPARE(b->isChecked(), b == baixo);
        if (zoom == int(report::PreviewOptions::Zoom::Percent100))
            QCOMPARE(preview->ppViewer->zoomPercent(), 100);
        else
            QCOMPARE(preview->ppViewer->zoom(), zoom == int(report::PreviewOptions::Zoom::WholePage)
                                                    ? report::PreviewWidget::Zoom::WholePage
                                                    : report::PreviewWidget::Zoom::PageWidth);
        QPrinter impressora;  // the default printer; a PDF file where the machine has none
        const QPrinter::OutputFormat padrao = impressora.outputFormat();
        // With a default printer present, the new QPrinter targets it natively; otherwise the
        // format is not checked.
        if (!QPrinterInfo::defaultPrinterName().isEmpty())
            QCOMPARE(padrao, QPrinter::NativeFormat);
        preview->ppViewer->preparePrinter(impressora);
        QCOMPARE(impressora.docName(), QStringLiteral("Relação de Produtos"));
        // Preparing the printer sets only the document name; format and file stay as they were, so
        // printing never turns into writing a file.
        QCOMPARE(impressora.outputFormat(), padrao);
        QCOMPARE(impressora.outputFileName(), QString());
        const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // For the PDF row the proposal is "Relação de Produtos.pdf" in the documents folder, or in
        // the home folder when there is none; other rows propose nothing.
        QCOMPARE(preview->ppViewer->printToFileName(),
                 pdf ? QDir(documentos.isEmpty() ? QDir::homePath() : documentos).filePath(QStringLiteral("Relação de Produtos.pdf"))
                     : QString());
        QVERIFY(dialogs.calls().isEmpty());
    }

    // "Imprimir" shows the print dialog on the default printer (on a machine without one,
    // on printing to a file, the only choice there is), printing to a file allowed, with the
    // proposed file in its file box; cancelled, it prints nothing.
    void printDialogStartsOnTheDefaultPrinter_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::newRow("PDF by default") << true;
        QTest::newRow("no file type") << false;
    }

    void printDialogStartsOnTheDefaultPrinter()
    {
        QFETCH(bool, pdf);
        ScriptedDialogs dialogs;
        auto report = newReport(QStringLiteral("Relação de Produtos"));
        if (pdf)
            report->setPreviewOptions({true, report::PreviewOptions::Zoom::PageWidth, report::PreviewOptions::FileType::Pdf});
        Preview preview(*report);
        const QString proposto = preview->ppViewer->printToFileName();
        QCOMPARE(proposto.isEmpty(), !pdf);
        const QString padrao = QPrinterInfo::defaultPrinterName();
        bool visto = false;
        testsupport::ModalScript modals;
        // Runs once the print dialog opens modally, inspects it, then rejects it.
        modals.expect<QPrintDialog>([&](QPrintDialog &dialogo) {
            visto = true;
            QVERIFY(dialogo.testOption(QAbstractPrintDialog::PrintToFile));
            // Looks up the dialog's printer list and file box by object name.
            auto *impressoras = dialogo.findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(impressoras);
            if (padrao.isEmpty())
                QCOMPARE(impressoras->currentIndex(), impressoras->count() - 1);  // printing to a file
            else
                QCOMPARE(impressoras->currentText(), padrao);
            auto *arquivo = dialogo.findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(arquivo);
            if (pdf)
                QCOMPARE(arquivo->text(), proposto);
            // The file is only proposed in the box; the printer the dialog works on still has no
            // output file.
            QCOMPARE(dialogo.printer()->outputFileName(), QString());
            dialogo.reject();
        });
        // A rejected dialog makes printWithDialog return false, and nothing is printed.
        QVERIFY(!preview->ppViewer->printWithDialog());
        QVERIFY(visto);
        QVERIFY(dialogs.calls().isEmpty());
    }

    void closingWhileBusyIsRefused()
    {
        ScriptedDialogs dialogs;
        auto report = newReport(QStringLiteral("Relação de Produtos"));
        // Built by hand instead of through Preview so that the watcher can be connected before the
        // timer handler runs; alive tells whether the form deleted itself.
        auto *form = new TfrmVisualizarRelatorio;
        QPointer<TfrmVisualizarRelatorio> alive(form);
        form->Relatorio = report.get();
        form->show();
        struct {
            bool seen = false, cancelEnabled = false, pageBoxEnabled = true, openAfterClose = false;
        } busy;
        connect(form->ppViewer, &report::PreviewWidget::pageCountChanged, form, [&](int count) {
            // Acts once, on the first page count of 1 while layout is still running; busy.seen
            // prevents a second run.
            if (count != 1 || busy.seen)
                return;
            busy.seen = true;
            busy.cancelEnabled = form->spbPreviewCancel->isEnabled();
            busy.pageBoxEnabled = form->mskPreviewPage->isEnabled();
            // close is refused while pages are being laid out, so the form must still be visible
            // afterwards.
            form->close();
            busy.openAfterClose = form->isVisible();
            // Cancelling here stops layout after its first page.
            form->spbPreviewCancel->click();
        });
        form->tmrShowTimer();
        // tmrShowTimer has returned by now, so the state below is the state after the cancel.
        QVERIFY(busy.seen);
        QVERIFY(busy.cancelEnabled);
        QVERIFY(!busy.pageBoxEnabled);
        QVERIFY(busy.openAfterClose);
        QVERIFY(!form->ppViewer->complete());  // cancelled after its first page
        QCOMPARE(form->pnlStatusBar->text(), QStringLiteral("Cancelado"));
        QVERIFY(!form->spbPreviewCancel->isEnabled());
        QVERIFY(form->mskPreviewPage->isEnabled());

        // Once idle, close is accepted and the form frees itself through a deferred delete,
        // flushed here so that alive can be checked.
        form->close();
        QVERIFY(!form->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);  // it frees itself
        QVERIFY(dialogs.calls().isEmpty());
    }

    // The status line shows the report's texts, and they are never read as markup.
    void statusShowsPlainText()
    {
        ScriptedDialogs dialogs;
        // A name containing tags; shown as plain text, the tags stay literal.
        auto report = newReport(QStringLiteral("<b>Relação</b>"));
        Preview preview(*report);
        QCOMPARE(preview->pnlStatusBar->textFormat(), Qt::PlainText);
        const QList<QLabel *> email = preview->pnlEmail->findChildren<QLabel *>();
        // The e-mail panel's four labels must all be plain text too.
        QCOMPARE(email.size(), 4);
        for (const QLabel *label : email)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void sendByEmail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no address") << "" << 0 << QStringList{"Informe o e-mail do destinatário."};
        // An address of blanks only counts as no address.
        QTest::newRow("blank address") << "   " << 0 << QStringList{"Informe o e-mail do destinatário."};
        // Refused as not a plain address, with the message built by MensagemEnderecoInvalido for
        // that exact text.
        QTest::newRow("link in place of an address")
            << "mailto:compras@exemplo.com.br?attach=/etc/passwd" << 0
            << QStringList{MensagemEnderecoInvalido("mailto:compras@exemplo.com.br?attach=/etc/passwd")};
        QTest::newRow("handed over") << "compras@exemplo.com.br" << 0 << QStringList{"Email enviado pelo OUTLOOK"};
        QTest::newRow("mail client refuses")
            << "compras@exemplo.com.br" << 3
            << QStringList{"Ocorreu um erro inesperado!\rCódigo: 3", "Problema no envio do Email"};
        // Exit code 1 gives a single plain message with no error dialog, while another nonzero
        // code such as 3 first shows an error naming it.
        QTest::newRow("user cancels") << "compras@exemplo.com.br" << 1 << QStringList{"Problema no envio do Email"};
    }

    void sendByEmail()
    {
        QFETCH(QString, address);
        QFETCH(int, exitCode);
        QFETCH(QStringList, messages);
        QTemporaryDir tools;
        const QString called = tools.filePath("chamado");
        const QString stub = tools.filePath("email.sh");
        {
            QFile script(stub);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The stub writes each argument followed by a zero byte to "chamado" and exits with
            // the row's code. Zero separators keep arguments with spaces apart.
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexit %2\n").arg(called).arg(exitCode).toUtf8());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // Sends mail through the stub; restore clears the variable when the test ends.
        qputenv("PLIMO_MAIL_COMMAND", QFile::encodeName(stub));
        // A fresh TMPDIR, so an empty folder afterwards proves that nothing was left in it.
        TemporaryFolder temporary;
        const auto restore = qScopeGuard([] { qunsetenv("PLIMO_MAIL_COMMAND"); });
        // A link planted where the report used to be written must not be followed.
        const QString victim = tools.filePath("alheio");
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not this one");
        }
        const QString oldName = dtmSistema->PastaSistema + "relatorio.pdf";
        QFile::remove(oldName);
        // The link points at victim, which must still hold its 12 bytes ("not this one") after the
        // send, with the link still in place.
        QVERIFY(QFile::link(victim, oldName));
        const auto unplant = qScopeGuard([&] { QFile::remove(oldName); });

        ScriptedDialogs dialogs;
        const QString name = QStringLiteral("Relação de Produtos");
        auto report = newReport(name);
        Preview preview(*report);
        QVERIFY(preview->pnlEmail->isHidden());
        // The e-mail button toggles the panel; opening it fills the subject with the report name
        // and leaves name and address empty.
        preview->btnEmail->click();
        QVERIFY(!preview->pnlEmail->isHidden());
        QCOMPARE(preview->edtAssunto->text(), name);
        QVERIFY(preview->edtNome->text().isEmpty() && preview->edtEndereco->text().isEmpty());
        preview->btnEmail->click();
        QVERIFY(preview->pnlEmail->isHidden());
        preview->btnEmail->click();
        preview->edtEndereco->setText(address);
        preview->edtCorpo->setPlainText("Segue a relação.");
        preview->btnEnviar->click();

        QCOMPARE(dialogs.texts(), messages);
        // True only for the first three rows, whose trimmed address is not a plain mail address.
        const bool refused = !os::isPlainMailAddress(address.trimmed());
        QCOMPARE(dialogs.calls().first().kind, refused || exitCode == 3 ? ui::Dialogs::Error : ui::Dialogs::Plain);
        QCOMPARE(QFile(victim).size(), qint64(12));
        QVERIFY(QFileInfo(oldName).isSymLink());
        if (refused) {
            // When refused, nothing is written, the stub never runs, and focus returns to the
            // address box.
            QVERIFY(QDir(temporary.path()).isEmpty());  // no report written
            QVERIFY(!QFile::exists(called));
            QCOMPARE(QApplication::focusWidget(), preview->edtEndereco);
            return;
        }
        QFile args(called);
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList given = QString::fromUtf8(args.readAll()).split(QChar(0));
        // Eight arguments, each followed by a zero byte, split into 9 parts, the last one empty.
        QCOMPARE(given.size(), 9);
        const QString pdf = given.at(6);
        // The stub receives flags, subject, body and attachment first, with the address last.
        QCOMPARE(given, (QStringList{"--utf8", "--subject", name, "--body", "Segue a relação.", "--attach", pdf, address, ""}));
        // Its own file, in a folder of its own that only this user may enter.
        QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("relatorio.pdf"));
        // The PDF's folder sits directly inside the test's TMPDIR, compared by canonical path.
        QCOMPARE(QFileInfo(QFileInfo(pdf).path()).path(), QFileInfo(temporary.path()).canonicalFilePath());
        if (exitCode != 0) {
            // Not sent: nothing is left behind.
            QVERIFY(QDir(temporary.path()).isEmpty());
            return;
        }
        // Exact modes with no other bits: a file only its owner can read and write, and a folder
        // only its owner can use.
        QCOMPARE(modeOf(pdf), 0600u);
        QCOMPARE(modeOf(QFileInfo(pdf).path()), 0700u);
        // Three pages; page 1 carries the title, the company name from the Empresa pipeline and
        // the system name from the Sistema pipeline.
        QCOMPARE(pdfInfo(pdf, "Pages"), QStringLiteral("3"));
        const QString text = pdfText(pdf, 1);
        QVERIFY(text.contains("Relação de Produtos"));
        QVERIFY(text.contains("NOME DA EMPRESA"));
        QVERIFY(text.contains("Quelvora"));
    }

    void twoSendsWriteTwoFiles()
    {
        QTemporaryDir tools;
        const QString called = tools.filePath("chamado");
        const QString stub = tools.filePath("email.sh");
        {
            QFile script(stub);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Records the attachment of each call, one per line.
            script.write(QStringLiteral("#!/bin/sh\nwhile [ $# -gt 0 ]; do [ \"$1\" = --attach ] && echo \"$2\" >> '%1'; shift; done\n")
                             .arg(called)
                             .toUtf8());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        qputenv("PLIMO_MAIL_COMMAND", QFile::encodeName(stub));
        TemporaryFolder temporary;
        const auto restore = qScopeGuard([] { qunsetenv("PLIMO_MAIL_COMMAND"); });

        ScriptedDialogs dialogs;
        auto produtos = newReport(QStringLiteral("Relação de Produtos"));
        report::Layout outroLayout = builtInLayout();
        outroLayout.report.bands.first().elements[1].text = QStringLiteral("Outra Relação");
        auto outro = newReport(QStringLiteral("Outra Relação"), outroLayout);
        Preview first(*produtos);
        Preview second(*outro);
        // Both previews are open at the same time and send in turn.
        for (const Preview *preview : {&first, &second}) {
            (*preview)->btnEmail->click();
            (*preview)->edtEndereco->setText("compras@exemplo.com.br");
            (*preview)->btnEnviar->click();
        }
        QCOMPARE(dialogs.texts(), (QStringList{"Email enviado pelo OUTLOOK", "Email enviado pelo OUTLOOK"}));
        QFile list(called);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QStringList pdfs = QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(pdfs.size(), 2);
        // Different paths show that the second send did not reuse or overwrite the first one's
        // file.
        QVERIFY(pdfs.at(0) != pdfs.at(1));
        // The first mail still has its own report, not the second one's.
        QVERIFY(pdfText(pdfs.at(0), 1).contains("Relação de Produtos"));
        QVERIFY(pdfText(pdfs.at(1), 1).contains("Outra Relação"));
    }

    void pdfThatCannotBeWrittenIsNotSent()
    {
        // The temporary folder cannot take the file: nothing goes to the mail client, and
        // the user is told the mail did not go.
        QTemporaryDir tools;
        const QString called = tools.filePath("chamado");
        const QString stub = tools.filePath("email.sh");
        {
            QFile script(stub);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(called).toUtf8());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        qputenv("PLIMO_MAIL_COMMAND", QFile::encodeName(stub));
        // Saved by hand rather than with TemporaryFolder, because TMPDIR is pointed at a file, not
        // at a folder.
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        const auto restore = qScopeGuard([&] {
            qunsetenv("PLIMO_MAIL_COMMAND");
            if (hadTmpdir)
                qputenv("TMPDIR", tmpdir);
            else
                qunsetenv("TMPDIR");
        });
        // A file where the temporary folder should be.
        qputenv("TMPDIR", QFile::encodeName(stub));

        ScriptedDialogs dialogs;
        auto report = newReport(QStringLiteral("Relação de Produtos"));
        Preview preview(*report);
        preview->btnEmail->click();
        preview->edtEndereco->setText("compras@exemplo.com.br");
        preview->btnEnviar->click();
        QCOMPARE(dialogs.texts(), QStringList{"Problema no envio do Email"});
        // "chamado" is missing, so the stub was never run.
        QVERIFY(!QFile::exists(called));
    }

    void systemPipeline_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("version") << "CD_VERSAO" << QVariant(QStringLiteral("0.1.0.0"));
        QTest::newRow("module") << "TX_MODULO" << QVariant(QStringLiteral("Plimo"));
        QTest::newRow("system") << "TX_SISTEMA" << QVariant(QStringLiteral("Quelvora"));
        // Field lookup matches case and knows only three names; any other name gives an invalid
        // QVariant.
        QTest::newRow("other case") << "cd_versao" << QVariant();
        QTest::newRow("other name") << "TX_EMPRESA" << QVariant();
    }

    void systemPipeline()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        // The data module's handler and the pipeline's value for record 0 must agree.
        QCOMPARE(dtmSistema->pplSistemaGetFieldValue(field), value);
        QCOMPARE(dtmSistema->pplSistema->value(0, field), value);
        QCOMPARE(dtmSistema->pplSistema->name(), QStringLiteral("Sistema"));
        QCOMPARE(dtmSistema->pplSistema->fieldNames(), (QStringList{"CD_VERSAO", "TX_MODULO", "TX_SISTEMA"}));
        QCOMPARE(dtmSistema->pplSistema->recordCount(), 99999999);
        QVERIFY(!dtmSistema->AppVerInfo.fileVersion().isEmpty());
    }

    void dataPipelines()
    {
        QCOMPARE(dtmSistema->pplRelatorios->name(), QStringLiteral("Relatorios"));
        QCOMPARE(dtmSistema->pplRelatorios->dataset(), dtmSistema->tblRelatorios);
        QCOMPARE(dtmSistema->pplEmpresa->name(), QStringLiteral("Empresa"));
        QCOMPARE(dtmSistema->pplEmpresa->dataset(), dtmSistema->tblEmpresa);
        // Record 0 of Empresa gives the company name that reports print in their header.
        QCOMPARE(dtmSistema->pplEmpresa->value(0, "TX_NOME").toString(), QStringLiteral("NOME DA EMPRESA"));
    }
};

int main(int argc, char **argv)
{
    // A full QApplication, because the tests create widgets and dialogs.
    QApplication app(argc, argv);
    TestVisualizar test;
    return testsupport::execTest(test, argc, argv);
}
#include "tst_visualizar.moc"
