#include "frame/ufrmVisualizarRelatorio.h"

#include "core/Abort.h"
#include "core/Format.h"
#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "frame/Application.h"
#include "data/uFuncoes.h"
#include "os/Shell.h"
#include "report/DesignerWidget.h"
#include "report/PreviewWidget.h"
#include "report/Report.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kNome = QStringLiteral("TX_RELATORIO");
const QString kModelo = QStringLiteral("TL_RELATORIO");

// The hourglass over the whole program while it lives.
class Ampulheta {
public:
    Ampulheta() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QGuiApplication::restoreOverrideCursor(); }
    Ampulheta(const Ampulheta &) = delete;
    Ampulheta &operator=(const Ampulheta &) = delete;
};

// An empty file of that name in a new folder of the temporary folder that only this user
// may enter, made so that nothing planted there beforehand (a link, another user's file)
// can be written through; empty when it cannot be made.
QString novoArquivoPrivado(const QString &nome)
{
    QByteArray pasta = QFile::encodeName(QDir::tempPath() + QStringLiteral("/plimo-XXXXXX"));
    if (!::mkdtemp(pasta.data()))
        return QString();
    const QString arquivo = QFile::decodeName(pasta) + u'/' + nome;
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::rmdir(pasta.constData());
        return QString();
    }
    ::close(fd);
    return arquivo;
}

// The designer's window. Keys are the designer's own: Escape does not throw the edits
// away, and Enter in a box does not press a button of the property panel.
class JanelaDesigner : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override { QWidget::keyPressEvent(event); }
};

// The template rows as the database holds them now: another workstation may have added
// or changed one since the dataset was read.
ds::Query &relatorios()
{
    ds::Query &tabela = *dtmSistema->tblRelatorios;
    if (tabela.active())
        tabela.refresh();
    else
        tabela.open();
    return tabela;
}

// Exact and case-sensitive, on this side: names that differ only by trailing blanks are
// different reports, which a comparison in SQL would not tell apart.
bool localizar(ds::Query &tabela, const QString &nome)
{
    return tabela.locate(kNome, nome);
}

// A stored template that another program of the suite wrote (or anything else we
// cannot read) is never replaced: that program still needs it.
bool modeloSubstituivel(const QByteArray &bytes)
{
    return bytes.isEmpty() || report::layoutFromJson(bytes).has_value();
}

// Writes the template into the row located (or a new row of that name); a failed post
// leaves no row half-edited.
void gravarLinha(ds::Query &tabela, bool localizada, const QString &nome, const QByteArray &modelo)
{
    try {
        if (localizada) {
            tabela.edit();
        } else {
            tabela.append();
            tabela[kNome].setAsString(nome);
        }
        tabela[kModelo].setValue(modelo);
        tabela.post();
    } catch (...) {
        if (tabela.editing())
            tabela.cancel();
        throw;
    }
}

// A handler connected to a signal runs inside the program's guard.
template <typename Sender, typename Signal>
void ligar(Sender *sender, Signal signal, TfrmVisualizarRelatorio *form, void (TfrmVisualizarRelatorio::*handler)())
{
    QObject::connect(sender, signal, form, [form, handler] { frame::guarded([&] { (form->*handler)(); }); });
}

QToolButton *botao(QWidget *pai, const char *nome, const QString &texto, const QString &dica, const QIcon &icone = {})
{
    auto *b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setAutoRaise(true);
    if (!icone.isNull()) {
        b->setIcon(icone);
        b->setToolButtonStyle(texto.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    // A button that shows only its icon is still named by its caption: screen readers read
    // it, and scripts find it by it.
    b->setAccessibleName(texto.isEmpty() ? dica : texto);
    if (texto.isEmpty())
        b->setText(dica);
    return b;
}

QLineEdit *caixa(QWidget *pai, const char *nome, const QString &mascara)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setInputMask(mascara);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000 %")) + 16);
    return e;
}

} // namespace

TfrmVisualizarRelatorio::TfrmVisualizarRelatorio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVisualizarRelatorio"));
    setWindowTitle(QStringLiteral("Visualizar Relatório"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);

    // ---- the preview bar
    pnlPreviewBar = new QFrame(this);
    pnlPreviewBar->setObjectName(QStringLiteral("pnlPreviewBar"));
    pnlPreviewBar->setFocusPolicy(Qt::StrongFocus);
    static_cast<QFrame *>(pnlPreviewBar)->setFrameShape(QFrame::StyledPanel);
    QStyle *estilo = style();
    btnImprimir = botao(pnlPreviewBar, "btnImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir Windows"),
                        QIcon::fromTheme(QStringLiteral("document-print")));
    spbPreviewWhole = botao(pnlPreviewBar, "spbPreviewWhole", QStringLiteral("Página Inteira"), QStringLiteral("Página Inteira"));
    spbPreviewFirst = botao(pnlPreviewBar, "spbPreviewFirst", {}, QStringLiteral("Primeira Página"),
                            estilo->standardIcon(QStyle::SP_MediaSkipBackward));
    spbPreviewPrior = botao(pnlPreviewBar, "spbPreviewPrior", {}, QStringLiteral("Página Anterior"),
                            estilo->standardIcon(QStyle::SP_MediaSeekBackward));
    spbPreviewNext = botao(pnlPreviewBar, "spbPreviewNext", {}, QStringLiteral("Próxima Página"),
                           estilo->standardIcon(QStyle::SP_MediaSeekForward));
    spbPreviewLast = botao(pnlPreviewBar, "spbPreviewLast", {}, QStringLiteral("Última Página"),
                           estilo->standardIcon(QStyle::SP_MediaSkipForward));
    spbPreviewWidth = botao(pnlPreviewBar, "spbPreviewWidth", QStringLiteral("Largura da Página"), QStringLiteral("Largura da Página"));
    spbPreview100Percent = botao(pnlPreviewBar, "spbPreview100Percent", QStringLiteral("100%"), QStringLiteral("100%"));
    btnEmail = botao(pnlPreviewBar, "btnEmail", QStringLiteral("E-mail"), QStringLiteral("Enviar Relatório por E-Mail"),
                     QIcon::fromTheme(QStringLiteral("mail-send")));
    mskPreviewPercentage = caixa(pnlPreviewBar, "mskPreviewPercentage", QStringLiteral("000 %; "));
    mskPreviewPage = caixa(pnlPreviewBar, "mskPreviewPage", QStringLiteral("00000; "));
    btnEditar = botao(pnlPreviewBar, "btnEditar", QStringLiteral("Editar"), QStringLiteral("Editar o Relatório"));
    spbPreviewCancel = botao(pnlPreviewBar, "spbPreviewCancel", QStringLiteral("Cancelar"), QStringLiteral("Cancelar o Relatório"));
    spbPreviewCancel->setEnabled(false);
    for (QToolButton *zoom : {spbPreviewWhole, spbPreviewWidth, spbPreview100Percent})
        zoom->setCheckable(true);
    spbPreviewWidth->setChecked(true);

    auto *barra = new QHBoxLayout(pnlPreviewBar);
    barra->setContentsMargins(4, 2, 4, 2);
    for (QWidget *w : std::initializer_list<QWidget *>{btnImprimir, spbPreviewWhole, spbPreviewFirst, spbPreviewPrior,
                                                        spbPreviewNext, spbPreviewLast, spbPreviewWidth,
                                                        spbPreview100Percent, btnEmail, mskPreviewPercentage, mskPreviewPage})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(btnEditar);
    barra->addWidget(spbPreviewCancel);

    // ---- the pages, and the e-mail panel beside them
    ppViewer = new report::PreviewWidget(this);
    ppViewer->setObjectName(QStringLiteral("ppViewer"));

    pnlEmail = new QFrame(this);
    pnlEmail->setObjectName(QStringLiteral("pnlEmail"));
    static_cast<QFrame *>(pnlEmail)->setFrameShape(QFrame::StyledPanel);
    pnlEmail->setFixedWidth(300);
    auto linha = [this](const char *nome) {
        auto *e = new QLineEdit(pnlEmail);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edtNome = linha("edtNome");
    edtEndereco = linha("edtEndereco");
    edtAssunto = linha("edtAssunto");
    edtCorpo = new QPlainTextEdit(pnlEmail);
    edtCorpo->setObjectName(QStringLiteral("edtCorpo"));
    edtCorpo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    btnEnviar = new QPushButton(QStringLiteral("Enviar"), pnlEmail);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnEnviar->setAutoDefault(false);
    prbEnviar = new QProgressBar(pnlEmail);
    prbEnviar->setObjectName(QStringLiteral("prbEnviar"));
    prbEnviar->setRange(0, 100);
    prbEnviar->setValue(0);
    auto *email = new QVBoxLayout(pnlEmail);
    const std::pair<const char *, QWidget *> campos[] = {{"Nome do Destinatário", edtNome},
                                                         {"Endereço do Destinatário", edtEndereco},
                                                         {"Assunto:", edtAssunto},
                                                         {"Mensagem:", edtCorpo}};
    for (const auto &[rotulo, campo] : campos) {
        auto *l = new QLabel(QString::fromUtf8(rotulo), pnlEmail);
        l->setTextFormat(Qt::PlainText);
        l->setBuddy(campo);
        email->addWidget(l);
        email->addWidget(campo, campo == edtCorpo ? 1 : 0);
    }
    email->addWidget(btnEnviar, 0, Qt::AlignRight);
    email->addWidget(prbEnviar);
    pnlEmail->hide();

    auto *centro = new QHBoxLayout;
    centro->setSpacing(0);
    centro->addWidget(ppViewer, 1);
    centro->addWidget(pnlEmail);

    pnlStatusBar = new QLabel(this);
    // The report's status names the report and its data: never taken for markup.
    pnlStatusBar->setTextFormat(Qt::PlainText);
    pnlStatusBar->setObjectName(QStringLiteral("pnlStatusBar"));
    pnlStatusBar->setFrameShape(QFrame::Panel);
    pnlStatusBar->setFrameShadow(QFrame::Sunken);
    pnlStatusBar->setMargin(2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlPreviewBar);
    layout->addLayout(centro, 1);
    layout->addWidget(pnlStatusBar);

    // ---- the designer
    ppDesigner = new JanelaDesigner(this);
    ppDesigner->setObjectName(QStringLiteral("ppDesigner"));
    ppDesigner->setWindowTitle(QStringLiteral("Editar Relatório"));
    ppDesigner->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_designer = new report::DesignerWidget(ppDesigner);
    auto *designer = new QVBoxLayout(ppDesigner);
    designer->setContentsMargins(0, 0, 0, 0);
    designer->addWidget(m_designer);
    m_designer->onSave = [this](const QByteArray &modelo) {
        bool gravado = false;
        frame::guarded([&] { gravado = gravarModelo(modelo); });
        return gravado;
    };

    tmrShow = new QTimer(this);
    tmrShow->setObjectName(QStringLiteral("tmrShow"));
    tmrShow->setSingleShot(true);
    tmrShow->setInterval(1);

    // ---- handlers
    ligar(tmrShow, &QTimer::timeout, this, &TfrmVisualizarRelatorio::tmrShowTimer);
    ligar(ppViewer, &report::PreviewWidget::pageChanged, this, &TfrmVisualizarRelatorio::ppViewerPageChange);
    ligar(ppViewer, &report::PreviewWidget::statusChanged, this, &TfrmVisualizarRelatorio::ppViewerStatusChange);
    ligar(ppViewer, &report::PreviewWidget::busyChanged, this, &TfrmVisualizarRelatorio::ppViewerPrintStateChange);
    ligar(btnImprimir, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::btnImprimirClick);
    ligar(spbPreviewWhole, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreviewWholeClick);
    ligar(spbPreviewFirst, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreviewFirstClick);
    ligar(spbPreviewPrior, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreviewPriorClick);
    ligar(spbPreviewNext, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreviewNextClick);
    ligar(spbPreviewLast, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreviewLastClick);
    ligar(spbPreviewWidth, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreviewWidthClick);
    ligar(spbPreview100Percent, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreview100PercentClick);
    ligar(spbPreviewCancel, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::spbPreviewCancelClick);
    ligar(mskPreviewPage, &QLineEdit::returnPressed, this, &TfrmVisualizarRelatorio::mskPreviewPageEnter);
    ligar(mskPreviewPercentage, &QLineEdit::returnPressed, this, &TfrmVisualizarRelatorio::mskPreviewPercentageEnter);
    ligar(btnEditar, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::btnEditarClick);
    ligar(btnEmail, &QToolButton::clicked, this, &TfrmVisualizarRelatorio::btnEmailClick);
    ligar(btnEnviar, &QPushButton::clicked, this, &TfrmVisualizarRelatorio::btnEnviarClick);

    frame::guarded([this] { FormCreate(); });
}

// ------------------------------------------------------------------ opening and closing

void TfrmVisualizarRelatorio::FormCreate()
{
    dtmSistema->tblImpressoras->open();
    dtmSistema->tblRelatorios->open();
    tmrShow->start();
}

void TfrmVisualizarRelatorio::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        frame::guarded([this] { FormShow(); });
}

void TfrmVisualizarRelatorio::FormShow()
{
    if (!Relatorio)
        return;
    setWindowTitle(Relatorio->templateName());
    setWindowState(Relatorio->previewOptions().maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TfrmVisualizarRelatorio::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmVisualizarRelatorio::FormActivate()
{
    unsetCursor();
}

void TfrmVisualizarRelatorio::tmrShowTimer()
{
    tmrShow->stop();
    if (!Relatorio)
        return;
    {
        Ampulheta ampulheta;
        // Without its template the report is still shown, with the layout built into it.
        frame::guarded([this] { aplicarModelo(); });
    }
    QPointer<TfrmVisualizarRelatorio> self(this);
    QCoreApplication::processEvents();
    if (!self || !isVisible() || !Relatorio)
        return;
    // The zoom the report asks for at start, its button down.
    switch (Relatorio->previewOptions().zoom) {
    case report::PreviewOptions::Zoom::WholePage:
        ppViewer->setZoom(report::PreviewWidget::Zoom::WholePage);
        zoomBotao(spbPreviewWhole);
        break;
    case report::PreviewOptions::Zoom::Percent100:
        ppViewer->setZoomPercent(100);
        zoomBotao(spbPreview100Percent);
        break;
    case report::PreviewOptions::Zoom::PageWidth:
        ppViewer->setZoom(report::PreviewWidget::Zoom::PageWidth);
        zoomBotao(spbPreviewWidth);
        break;
    }
    ppViewer->setReport(Relatorio);
    ppViewer->generate();
}

void TfrmVisualizarRelatorio::aplicarModelo()
{
    ds::Query &tabela = relatorios();
    const QString nome = Relatorio->templateName();
    if (localizar(tabela, nome))
        Relatorio->loadTemplate(tabela[kModelo].asBytes());  // not ours: the built-in layout stays
    else
        gravarLinha(tabela, false, nome, Relatorio->saveTemplate());
}

bool TfrmVisualizarRelatorio::gravarModelo(const QByteArray &modelo)
{
    ds::Query &tabela = relatorios();
    const QString nome = Relatorio->templateName();
    const bool localizada = localizar(tabela, nome);
    if (localizada && !modeloSubstituivel(tabela[kModelo].asBytes())) {
        ui::dialogs().message(QStringLiteral("O modelo deste relatório foi gravado por outro programa e não pode ser "
                                             "substituído."),
                              ui::Dialogs::Error, ui::Dialogs::Ok);
        return false;
    }
    gravarLinha(tabela, localizada, nome, modelo);
    return true;
}

void TfrmVisualizarRelatorio::done(int result)
{
    TCloseAction action = caFree;
    if (!frame::guarded([&] { FormClose(action); }) || action == caNone)
        return;
    QDialog::done(result);
    // Later, not now: whoever showed the form may still be on its way out of it.
    deleteLater();
}

void TfrmVisualizarRelatorio::FormClose(TCloseAction &action)
{
    // Pages being laid out or printed: the run is under way on this very form.
    if (ppViewer->busy())
        core::abort();
    dtmSistema->tblRelatorios->setFiltered(false);
    action = caFree;
}

void TfrmVisualizarRelatorio::keyPressEvent(QKeyEvent *event)
{
    // A plain window: Escape does not close it, Enter presses no button.
    QWidget::keyPressEvent(event);
}

// ------------------------------------------------------------------ the viewer

void TfrmVisualizarRelatorio::ppViewerPageChange()
{
    mskPreviewPage->setText(QString::number(ppViewer->currentPage()));
    exibirZoom();
}

void TfrmVisualizarRelatorio::exibirZoom()
{
    mskPreviewPercentage->setText(QString::number(ppViewer->zoomPercent()));
}

void TfrmVisualizarRelatorio::ppViewerStatusChange()
{
    pnlStatusBar->setText(ppViewer->statusText());
}

void TfrmVisualizarRelatorio::ppViewerPrintStateChange()
{
    const bool ocupado = ppViewer->busy();
    mskPreviewPercentage->setEnabled(!ocupado);
    mskPreviewPage->setEnabled(!ocupado);
    for (QWidget *w : {pnlPreviewBar, static_cast<QWidget *>(ppViewer), static_cast<QWidget *>(pnlStatusBar)}) {
        if (ocupado)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
    if (ocupado)
        spbPreviewCancel->setCursor(Qt::ArrowCursor);
    else
        spbPreviewCancel->unsetCursor();
    spbPreviewCancel->setEnabled(ocupado);
    // The pointer shows the new cursor at once, without waiting for the mouse to move.
    QCursor::setPos(QCursor::pos());
}

// ------------------------------------------------------------------ the preview bar

void TfrmVisualizarRelatorio::btnImprimirClick()
{
    ppViewer->printWithDialog();
}

void TfrmVisualizarRelatorio::zoomBotao(QToolButton *pressionado)
{
    for (QToolButton *b : {spbPreviewWhole, spbPreviewWidth, spbPreview100Percent})
        b->setChecked(b == pressionado);
}

void TfrmVisualizarRelatorio::spbPreviewWholeClick()
{
    ppViewer->setZoom(report::PreviewWidget::Zoom::WholePage);
    zoomBotao(spbPreviewWhole);
    exibirZoom();
    pnlPreviewBar->setFocus();
}

void TfrmVisualizarRelatorio::spbPreviewWidthClick()
{
    ppViewer->setZoom(report::PreviewWidget::Zoom::PageWidth);
    zoomBotao(spbPreviewWidth);
    exibirZoom();
    pnlPreviewBar->setFocus();
}

void TfrmVisualizarRelatorio::spbPreview100PercentClick()
{
    ppViewer->setZoom(report::PreviewWidget::Zoom::Percent);
    zoomBotao(spbPreview100Percent);
    exibirZoom();
    pnlPreviewBar->setFocus();
}

void TfrmVisualizarRelatorio::spbPreviewFirstClick() { ppViewer->firstPage(); }
void TfrmVisualizarRelatorio::spbPreviewPriorClick() { ppViewer->priorPage(); }
void TfrmVisualizarRelatorio::spbPreviewNextClick() { ppViewer->nextPage(); }
void TfrmVisualizarRelatorio::spbPreviewLastClick() { ppViewer->lastPage(); }

void TfrmVisualizarRelatorio::spbPreviewCancelClick()
{
    if (ppViewer->busy())
        ppViewer->cancel();
}

void TfrmVisualizarRelatorio::mskPreviewPageEnter()
{
    // An empty box is no page: the conversion error is shown and the page stays.
    ppViewer->gotoPage(core::strToInt(mskPreviewPage->text()));
    ppViewerPageChange();  // a page beyond the last shows the last
}

void TfrmVisualizarRelatorio::mskPreviewPercentageEnter()
{
    QString digitos = mskPreviewPercentage->text();
    digitos.remove(QLatin1Char('%'));
    ppViewer->setZoomPercent(core::strToIntDef(digitos.trimmed(), 100));
    zoomBotao(nullptr);
    exibirZoom();
}

void TfrmVisualizarRelatorio::btnEditarClick()
{
    if (!Relatorio)
        return;
    m_designer->setReport(Relatorio);
    ppDesigner->setWindowState(Qt::WindowMaximized);
    ppDesigner->exec();
    ppViewer->generate();
}

// ------------------------------------------------------------------ e-mail

void TfrmVisualizarRelatorio::btnEmailClick()
{
    if (!pnlEmail->isHidden()) {
        pnlEmail->hide();
        return;
    }
    edtNome->setText(dtmSistema->EmailNome);
    edtEndereco->setText(dtmSistema->EmailEndereco);
    // The report's name is the name of its template row.
    edtAssunto->setText(Relatorio ? Relatorio->templateName() : QString());
    pnlEmail->show();
}

void TfrmVisualizarRelatorio::btnEnviarClick()
{
    const QString endereco = edtEndereco->text().trimmed();
    if (endereco.isEmpty() || !os::isPlainMailAddress(endereco)) {
        ui::dialogs().message(endereco.isEmpty() ? QStringLiteral("Informe o e-mail do destinatário.")
                                                 : MensagemEnderecoInvalido(endereco),
                              ui::Dialogs::Error, ui::Dialogs::Ok);
        edtEndereco->setFocus();
        return;
    }
    bool enviado = false;
    {
        Ampulheta ampulheta;
        // Each send writes its own file, so that two sends at once never swap reports and
        // the mail client may still read it after this one returns.
        const QString pdf = novoArquivoPrivado(QStringLiteral("relatorio.pdf"));
        enviado = !pdf.isEmpty() && ppViewer->exportPdf(pdf) && QFileInfo(pdf).size() > 0
                  && EnviarEmailMAPI(endereco, edtAssunto->text(), edtCorpo->toPlainText(), true, {pdf});
        if (!enviado && !pdf.isEmpty()) {
            QFile::remove(pdf);
            QDir().rmdir(QFileInfo(pdf).path());
        }
    }
    ui::dialogs().showMessage(enviado ? QStringLiteral("Email enviado pelo OUTLOOK")
                                      : QStringLiteral("Problema no envio do Email"));
}

void InstalarVisualizador()
{
    TdtmSistema::setVisualizador([](report::Report *relatorio) {
        QPointer<TfrmVisualizarRelatorio> form = new TfrmVisualizarRelatorio(QApplication::activeWindow());
        form->Relatorio = relatorio;
        form->exec();
        // Closing the form frees it later; whatever else ended the modal loop (the program
        // ending) leaves it to us.
        delete form;
    });
}
