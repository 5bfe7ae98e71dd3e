#pragma once
#include "report/Layout.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace report {

class Pipeline;

// How the preview opens a report: its window, its zoom at start, and the type of file
// proposed when the user chooses to print to a file (printing itself starts on the
// default printer).
struct PreviewOptions {
    enum class Zoom { WholePage, PageWidth, Percent100 };
    enum class FileType { Printer, Pdf };  // Printer: the print dialog's own proposal
    bool maximized = true;
    Zoom zoom = Zoom::PageWidth;
    FileType defaultFileType = FileType::Printer;
    friend bool operator==(const PreviewOptions &, const PreviewOptions &) = default;
};

// A report as a form owns it: its template name (the key of its saved layout), the
// layout built in code or loaded from a template, and the pipelines its elements name.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(const QString &templateName = {}, QObject *parent = nullptr);

    QString templateName() const { return m_templateName; }
    void setTemplateName(const QString &name) { m_templateName = name; }

    const Layout &layout() const { return m_layout; }
    Layout &layout() { return m_layout; }
    void setLayout(const Layout &layout);

    // The layout in our template format.
    QByteArray saveTemplate() const;
    // Takes the layout from template bytes; bytes that are not ours leave the layout as it
    // is and answer false.
    bool loadTemplate(const QByteArray &bytes);

    const PreviewOptions &previewOptions() const { return m_preview; }
    void setPreviewOptions(const PreviewOptions &options) { m_preview = options; }

    // Pipelines are not owned: a data module's pipeline serves many reports.
    void addPipeline(Pipeline *pipeline);
    Pipeline *pipeline(const QString &name) const;
    QList<Pipeline *> pipelines() const;

signals:
    void layoutChanged();

private:
    QString m_templateName;
    Layout m_layout;
    PreviewOptions m_preview;
    QList<QPointer<Pipeline>> m_pipelines;
};

} // namespace report
