#pragma once
#include "report/Layout.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QFormLayout;

namespace report {

class Report;
class DesignCanvas;
class PropertyPanel;

// Edits a report's layout: the bands drawn as on the sheet, elements selected, moved and
// resized with the mouse, their settings in a panel; labels, fields, lines and images
// added and deleted; band heights changed. The report itself changes only on save.
class DesignerWidget : public QWidget {
    Q_OBJECT
public:
    explicit DesignerWidget(QWidget *parent = nullptr);
    ~DesignerWidget() override;

    void setReport(Report *report);
    const Layout &layout() const { return m_layout; }
    bool modified() const { return m_modified; }

    // Puts the layout into the report and hands the template bytes to onSave (the owner
    // writes them where the report's template lives); onSave answering false leaves the
    // layout unsaved.
    bool save();
    std::function<bool(const QByteArray &templateBytes)> onSave;

    // The section shown: 0 is the report, then its sub-reports in the order they appear.
    int sectionCount() const;
    void showSection(int index);
    // Selection within the section shown; -1 for none.
    void select(int band, int element = -1);
    int selectedBand() const { return m_band; }
    int selectedElement() const { return m_element; }
    // A new element in the selected band (the detail when none is), selected.
    void addElement(ElementKind kind);
    void deleteSelected();
    // Puts an image file into the selected image element (kept inside the layout).
    bool loadImage(const QString &fileName);

    // The drawing of the section shown, and where an element is on it.
    QWidget *canvas() const;
    QRect elementGeometry(int band, int element) const;

signals:
    void modifiedChanged(bool modified);
    void saved();

private:
    friend class DesignCanvas;
    friend class PropertyPanel;
    Section &section();
    Band *band();
    Element *element();
    double sectionWidth();
    QStringList fieldsOf(const QString &pipeline);
    void changed();  // the layout was edited
    void selectionChanged();
    void refreshSections();

    QPointer<Report> m_report;
    Layout m_layout;
    bool m_modified = false;
    // Path to the section shown: pairs of band and element index of each sub-report.
    QList<std::pair<int, int>> m_path;
    QList<QList<std::pair<int, int>>> m_sections;
    int m_band = -1, m_element = -1;
    QComboBox *m_sectionBox;
    DesignCanvas *m_canvas;
    PropertyPanel *m_panel;
};

} // namespace report
