#pragma once
#include "frame/umstMaster.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
namespace report { class DesignerWidget; class Report; class PreviewWidget; }

// The preview of a report: its pages with zoom and page navigation, printing, the
// designer, and sending the report as a PDF through the desktop mail client.
//
// Every report keeps its layout in SIS_RELATORIOS under its template name: the first
// preview of a name stores the layout built into the program, later previews use the
// stored one. A stored layout this program cannot read (one written by another program
// of the suite) is left as it is, and the built-in layout is shown.
//
// Maximised; frees itself once closed. Closing is refused while pages are being laid
// out or printed.
class TfrmVisualizarRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVisualizarRelatorio(QWidget *parent = nullptr);

    // The report to preview; its data must be ready before the form is shown.
    QPointer<report::Report> Relatorio;

    report::PreviewWidget *ppViewer = nullptr;

    QWidget *pnlPreviewBar = nullptr;
    QToolButton *btnImprimir = nullptr;
    QToolButton *spbPreviewWhole = nullptr;
    QToolButton *spbPreviewFirst = nullptr;
    QToolButton *spbPreviewPrior = nullptr;
    QToolButton *spbPreviewNext = nullptr;
    QToolButton *spbPreviewLast = nullptr;
    QToolButton *spbPreviewWidth = nullptr;
    QToolButton *spbPreview100Percent = nullptr;
    QToolButton *btnEmail = nullptr;
    QLineEdit *mskPreviewPercentage = nullptr;
    QLineEdit *mskPreviewPage = nullptr;
    QToolButton *btnEditar = nullptr;
    QToolButton *spbPreviewCancel = nullptr;
    QLabel *pnlStatusBar = nullptr;

    QWidget *pnlEmail = nullptr;
    QLineEdit *edtNome = nullptr;
    QLineEdit *edtEndereco = nullptr;
    QLineEdit *edtAssunto = nullptr;
    QPlainTextEdit *edtCorpo = nullptr;
    QPushButton *btnEnviar = nullptr;
    QProgressBar *prbEnviar = nullptr;

    // "Editar Relatório": the designer, shown modally; its "Salvar" writes the layout
    // into the report's template row.
    QDialog *ppDesigner = nullptr;
    QTimer *tmrShow = nullptr;

    // ---- handlers
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(TCloseAction &action);
    // Applies the template rule, then lays the report out on the screen.
    void tmrShowTimer();
    void ppViewerPageChange();
    void ppViewerStatusChange();
    void ppViewerPrintStateChange();
    void btnImprimirClick();
    void spbPreviewWholeClick();
    void spbPreviewFirstClick();
    void spbPreviewPriorClick();
    void spbPreviewNextClick();
    void spbPreviewLastClick();
    void spbPreviewWidthClick();
    void spbPreview100PercentClick();
    void spbPreviewCancelClick();
    void mskPreviewPageEnter();
    void mskPreviewPercentageEnter();
    void btnEditarClick();
    void btnEmailClick();
    void btnEnviarClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void aplicarModelo();
    bool gravarModelo(const QByteArray &modelo);
    void zoomBotao(QToolButton *pressionado);
    void exibirZoom();

    report::DesignerWidget *m_designer = nullptr;
};

// Makes this form the preview the system data module shows reports in.
void InstalarVisualizador();
