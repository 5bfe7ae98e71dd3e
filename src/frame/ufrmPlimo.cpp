/*
 * The module's main window. The constructor builds the menus, toolbar and status bar, and tags
 * each command action with the handler name that frame::comando looks up; an action is enabled
 * only when that lookup finds a command. FormShow puts the database and its version on the status
 * bar, and the company name and logo on the window. It then starts a single-shot timer that runs
 * the start-up sequence and the login once the show is over. After a login, applyRights shows or
 * hides menu items and toolbar buttons by the group's rights. Closing offers a backup when the
 * user's AvisoBackup is "S", then ends the program.
 */
#include "frame/ufrmPlimo.h"

#include "frame/Comandos.h"

#include "data/udtmSistema.h"
#include "db/Connection.h"
#include "db/Statement.h"
#include "frame/Application.h"
#include "frame/CenteredImage.h"
#include "frame/Programs.h"
#include "frame/ufrmLogin.h"
#include "frame/ufrmSplash.h"
#include "os/Process.h"
#include "os/Shell.h"
#include "ui/Dialogs.h"
#include "ui/Picture.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <tuple>
#include <utility>

TfrmPlimo *frmPlimo = nullptr;

TfrmPlimo::TfrmPlimo(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPlimo"));
    // The menus and toolbar must exist before enableCommands, which scans the window's actions.
    createMenu();
    createToolbar();
    enableCommands();

    imgFundo = new frame::CenteredImage(this);
    imgFundo->setObjectName(QStringLiteral("imgFundo"));
    QPalette white = imgFundo->palette();
    white.setColor(QPalette::Window, Qt::white);
    imgFundo->setPalette(white);
    imgFundo->setAutoFillBackground(true);
    setCentralWidget(imgFundo);

    createStatusBar();

    tmrLogin = new QTimer(this);
    tmrLogin->setObjectName(QStringLiteral("tmrLogin"));
    // With an interval of 1 ms, the login runs from the event loop just after FormShow returns,
    // not inside the show event. Logoff starts the same timer again.
    tmrLogin->setInterval(1);
    tmrLogin->setSingleShot(true);
    connect(tmrLogin, &QTimer::timeout, this, [this] { frame::guarded([this] { tmrLoginTimer(); }); });

    FormCreate();
}

void TfrmPlimo::bind(QAction *action, Handler handler)
{
    // The member-function pointer is copied into the lambda, so each action calls its own handler
    // through frame::guarded.
    connect(action, &QAction::triggered, this, [this, handler] { frame::guarded([this, handler] { (this->*handler)(); }); });
}

QMenu *TfrmPlimo::addMenu(const char *name, const QString &title)
{
    QMenu *menu = menuBar()->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    // The menu's own action gets the same name, so it can be found by name like the items.
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction *TfrmPlimo::addItem(QMenu *menu, const char *name, const QString &caption, Handler handler)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    bind(action, handler);
    return action;
}

// A command opens a form of the inventory through the table of commands (its handler's name
// is the item's name with "Click"); it is enabled only when something opens it.
QAction *TfrmPlimo::addCommand(QMenu *menu, const char *name, const QString &caption, Handler handler)
{
    QAction *action = addItem(menu, name, caption, handler);
    // For example, "mnuCadProdutos" is tagged "mnuCadProdutosClick", the same name its handler
    // passes to run.
    action->setProperty(commandProperty, QLatin1String(name) + QLatin1String("Click"));
    return action;
}

QAction *TfrmPlimo::addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon, Handler handler,
                              const char *handlerName)
{
    QAction *action = Toolbar97->addAction(style()->standardIcon(icon), caption);
    action->setObjectName(QLatin1String(name));
    bind(action, handler);
    // A toolbar button's name does not give its handler, so the handler's name is passed in. For
    // example, ToolbarButton976 is tagged "RxSpeedButton6Click".
    action->setProperty(commandProperty, QLatin1String(handlerName));
    return action;
}

void TfrmPlimo::enableCommands()
{
    // The search reaches into the menus and the toolbar. Actions without the tag, such as Logoff,
    // Sair and the help items, keep their state.
    for (QAction *action : findChildren<QAction *>()) {
        const QVariant handler = action->property(commandProperty);
        if (handler.isValid())
            action->setEnabled(frame::comando(handler.toString()) != nullptr);
    }
}

void TfrmPlimo::run(const char *handler)
{
    // No registered command means nothing happens; enableCommands has already disabled such an
    // action.
    if (const frame::Comando *comando = frame::comando(QLatin1String(handler)))
        (*comando)(this);
}

void TfrmPlimo::createMenu()
{
    mnuCadastro = addMenu("mnuCadastro", QStringLiteral("&Cadastro"));
    mnuCadFabricantes = addCommand(mnuCadastro, "mnuCadFabricantes", QStringLiteral("Fabr&icantes"), &TfrmPlimo::mnuCadFabricantesClick);
    mnuCadEstoques = addCommand(mnuCadastro, "mnuCadEstoques", QStringLiteral("&Estoques"), &TfrmPlimo::mnuCadEstoquesClick);
    mnuCadClasses = addCommand(mnuCadastro, "mnuCadClasses", QStringLiteral("Classes e &Grupos"), &TfrmPlimo::mnuCadClassesClick);
    mnuCadProdutos = addCommand(mnuCadastro, "mnuCadProdutos", QStringLiteral("&Produtos"), &TfrmPlimo::mnuCadProdutosClick);
    mnuCadHistorico = addCommand(mnuCadastro, "mnuCadHistorico", QStringLiteral("Histórico"), &TfrmPlimo::mnuCadHistoricoClick);
    mnuCadastro->addSeparator();
    mnuCadConfiguracao = addCommand(mnuCadastro, "mnuCadConfiguracao", QStringLiteral("Co&nfiguração"), &TfrmPlimo::mnuCadConfiguracaoClick);
    // Shown only to a group whose rights allow it.
    mnuCadConfiguracao->setVisible(false);
    mnuCadastro->addSeparator();
    mnuEfetuarLogoff = addItem(mnuCadastro, "mnuEfetuarLogoff", QStringLiteral("Efetuar &Logoff"), &TfrmPlimo::mnuEfetuarLogoffClick);
    mnuCadastro->addSeparator();
    mnuSair = addItem(mnuCadastro, "mnuSair", QStringLiteral("&Sair"), &TfrmPlimo::mnuSairClick);
    // Ctrl+S quits the program, through close and FormClose.
    mnuSair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    mnuMovimento = addMenu("mnuMovimento", QStringLiteral("&Movimento"));
    mnuMovInventarios = addCommand(mnuMovimento, "mnuMovInventarios", QStringLiteral("Inventários"), &TfrmPlimo::mnuMovInventariosClick);
    mnuMovTransferencias = addCommand(mnuMovimento, "mnuMovTransferencias", QStringLiteral("&Transferências"), &TfrmPlimo::mnuMovTransferenciasClick);
    mnuMovEntradas = addCommand(mnuMovimento, "mnuMovEntradas", QStringLiteral("Entradas"), &TfrmPlimo::mnuMovEntradasClick);
    mnuMovSaidas = addCommand(mnuMovimento, "mnuMovSaidas", QStringLiteral("Saídas"), &TfrmPlimo::mnuMovSaidasClick);

    mnuConsulta = addMenu("mnuConsulta", QStringLiteral("Consulta"));
    mnuConMovimentoEstoque = addCommand(mnuConsulta, "mnuConMovimentoEstoque", QStringLiteral("Movimento de Estoque"), &TfrmPlimo::mnuConMovimentoEstoqueClick);

    mnuRelatorios = addMenu("mnuRelatorios", QStringLiteral("&Relatórios"));
    mnuRelProdutos = addCommand(mnuRelatorios, "mnuRelProdutos", QStringLiteral("&Produtos"), &TfrmPlimo::mnuRelProdutosClick);
    mnuRelEstoque = addCommand(mnuRelatorios, "mnuRelEstoque", QStringLiteral("&Estoque"), &TfrmPlimo::mnuRelEstoqueClick);
    mnuRelatorios->addSeparator();
    EntradasdeProdutos1 = addCommand(mnuRelatorios, "EntradasdeProdutos1", QStringLiteral("Entradas"), &TfrmPlimo::EntradasdeProdutos1Click);
    SadasdeProdutos1 = addCommand(mnuRelatorios, "SadasdeProdutos1", QStringLiteral("Saídas"), &TfrmPlimo::SadasdeProdutos1Click);
    ransferncias1 = addCommand(mnuRelatorios, "ransferncias1", QStringLiteral("Transferências"), &TfrmPlimo::ransferncias1Click);
    MovimentaodeProdutos1 = addCommand(mnuRelatorios, "MovimentaodeProdutos1", QStringLiteral("Movimentação de Produtos"), &TfrmPlimo::MovimentaodeProdutos1Click);

    mnuImpressao = addMenu("mnuImpressao", QStringLiteral("&Impressão"));
    mnuImpEtiquetasProdutos = addCommand(mnuImpressao, "mnuImpEtiquetasProdutos", QStringLiteral("Etiquetas de Produtos"), &TfrmPlimo::mnuImpEtiquetasProdutosClick);

    mnuManutencao = addMenu("mnuManutencao", QStringLiteral("Manutenção"));
    ManutenodeProdutossemEstoque1 = addCommand(mnuManutencao, "ManutenodeProdutossemEstoque1", QStringLiteral("Produtos sem Estoque"), &TfrmPlimo::ManutenodeProdutossemEstoque1Click);

    mnuAjuda = addMenu("mnuAjuda", QStringLiteral("&Ajuda"));
    NotasdasVerses1 = addItem(mnuAjuda, "NotasdasVerses1", QStringLiteral("Manual do Usuário"), &TfrmPlimo::NotasdasVerses1Click);
    reinamentoOnline1 = addItem(mnuAjuda, "reinamentoOnline1", QStringLiteral("Treinamento Online"), &TfrmPlimo::reinamentoOnline1Click);
    mnuAjuda->addSeparator();
    mnuSobre = addItem(mnuAjuda, "mnuSobre", QStringLiteral("&Sobre"), &TfrmPlimo::mnuSobreClick);
}

void TfrmPlimo::createToolbar()
{
    Toolbar97 = addToolBar(QStringLiteral("Toolbar97"));
    Toolbar97->setObjectName(QStringLiteral("Toolbar97"));
    Toolbar97->setMovable(false);
    Toolbar97->setFloatable(false);
    Toolbar97->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar97->toggleViewAction()->setVisible(false);
    // Together with the hidden toggle action, this gives the user no menu for hiding the toolbar.
    setContextMenuPolicy(Qt::NoContextMenu);

    ToolbarButton971 = addButton("ToolbarButton971", QStringLiteral("Estoque"), QStyle::SP_FileDialogContentsView, &TfrmPlimo::mnuConMovimentoEstoqueClick, "mnuConMovimentoEstoqueClick");
    ToolbarButton972 = addButton("ToolbarButton972", QStringLiteral("&Saídas"), QStyle::SP_ArrowRight, &TfrmPlimo::mnuMovSaidasClick, "mnuMovSaidasClick");
    btnCadProdutos = addButton("btnCadProdutos", QStringLiteral("&Produtos"), QStyle::SP_FileDialogDetailedView, &TfrmPlimo::mnuCadProdutosClick, "mnuCadProdutosClick");
    btnCadProdutos->setToolTip(QStringLiteral("Cadastro de Produtos"));
    ToolbarButton974 = addButton("ToolbarButton974", QStringLiteral("&Entradas"), QStyle::SP_ArrowLeft, &TfrmPlimo::mnuMovEntradasClick, "mnuMovEntradasClick");
    btnMovInventarios = addButton("btnMovInventarios", QStringLiteral("&Inventários"), QStyle::SP_FileDialogListView, &TfrmPlimo::mnuMovInventariosClick, "mnuMovInventariosClick");
    ToolbarButton976 = addButton("ToolbarButton976", QStringLiteral("&Transferências"), QStyle::SP_BrowserReload, &TfrmPlimo::RxSpeedButton6Click, "RxSpeedButton6Click");
}

void TfrmPlimo::createStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Panel 0 shows the user and panel 1 the database. Every panel but the last is fixed at 300
    // pixels.
    for (std::size_t i = 0; i < StatusBarPanels.size(); ++i) {
        auto *panel = new QLabel(StatusBar);
        // Names from the database and paths: never taken for markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
        // The last panel takes the rest of the bar.
        const bool last = i + 1 == StatusBarPanels.size();
        if (last)
            panel->setMinimumWidth(300);
        else
            panel->setFixedWidth(300);
        StatusBar->addWidget(panel, last ? 1 : 0);
        StatusBarPanels[i] = panel;
    }
}

void TfrmPlimo::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only a show asked for by the program: not the window system giving the window back
    // after it was minimized.
    if (!event->spontaneous())
        frame::guarded([this] { FormShow(); });
}

void TfrmPlimo::closeEvent(QCloseEvent *event)
{
    // The close event is accepted before FormClose runs, so nothing in FormClose can keep the
    // window open.
    event->accept();
    frame::guarded([this] { FormClose(); });
}

void TfrmPlimo::FormCreate()
{
    dtmSistema->Modulo = QStringLiteral("PLIMO");
}

void TfrmPlimo::FormShow()
{
    // A version row or a logo that cannot be shown must not leave the window usable
    // without a login.
    const auto startLogin = qScopeGuard([this] { tmrLogin->start(); });

    // The scope guard above starts the login timer even if one of these queries throws.
    ds::Query &versao = *dtmSistema->tblVersao;
    versao.open();
    // For example, this reads "Dados: <database name> (<CD_VERSAO>)", with CD_VERSAO taken from
    // the current row of tblVersao.
    StatusBarPanels[1]->setText(QStringLiteral("Dados: %1 (%2)")
                                    .arg(dtmSistema->IBODatabase->databaseName(), versao[QStringLiteral("CD_VERSAO")].asString()));
    versao.close();

    ds::Query &empresa = *dtmSistema->tblEmpresa;
    empresa.open();
    setWindowTitle(QStringLiteral("%1 - %2").arg(QCoreApplication::applicationName(),
                                                  empresa[QStringLiteral("TX_NOME")].asString()));
    // The logo is read as a photo is, scaled down to the screen; a value larger than a picture
    // can be is not even read. Whatever is stored that is no picture (a damaged blob, a format
    // nobody reads) leaves the background empty.
    QImage logo;
    if (!empresa.isEmpty()) {
        // The size is asked of the server first, so an oversized blob is never fetched. A NULL
        // logo converts to 0 and is skipped like an empty one.
        const qint64 bytes = db::Statement::scalar(*dtmSistema->IBODatabase,
                                                   QStringLiteral("SELECT OCTET_LENGTH(BL_LOGOMARCA) FROM SIS_EMPRESA "
                                                                  "WHERE ID_EMPRESA = :ID"),
                                                   {{QStringLiteral("ID"), empresa[QStringLiteral("ID_EMPRESA")].value()}})
                                 .toLongLong();
        if (bytes > 0 && bytes <= ui::maxStoredPictureBytes) {
            // Without a screen, the logo is scaled for 1920×1080.
            const QSize tela = screen() ? screen()->size() : QSize(1920, 1080);
            const ui::Picture foto = ui::readPicture(empresa[QStringLiteral("BL_LOGOMARCA")].asBytes(), tela);
            if (foto.status == ui::Picture::Read)
                logo = foto.image;
        }
    }
    // This is called even with an empty image, so a later show clears a logo that can no longer be
    // read.
    imgFundo->setPicture(logo);
    empresa.close();
}

void TfrmPlimo::tmrLoginTimer()
{
    tmrLogin->stop();
    // The start-up sequence may end the program, for example at the update check. The login is
    // then skipped.
    dtmSistema->IniciarSistema();
    if (os::programEnding())
        return;
    ds::Query &usuarios = *dtmSistema->tblUsuarios;
    usuarios.open();
    // Nobody to log in: the menus stay as they are.
    if (usuarios.isEmpty())
        return;

    // Giving up at the login (or failing it) ends the program: nothing after it runs.
    (new TfrmLogin(this))->exec();
    if (os::programEnding())
        return;

    StatusBarPanels[0]->setText(QStringLiteral("Usuário: %1").arg(dtmSistema->NomeUsuario));

    // The access tables are opened and the user's group row is located before any TemAcesso call
    // below.
    dtmSistema->tblAcessos->open();
    dtmSistema->tblGrupos->open();
    dtmSistema->tblGruposAcessos->open();
    dtmSistema->tblGrupos->locate(QStringLiteral("ID_GRUPO"), dtmSistema->IdGrupo);
    // A user without the module's right "PMQ" ends the process with exit code 1.
    if (!dtmSistema->TemAcesso(QStringLiteral("PMQ"))) {
        ui::dialogs().showMessage(QStringLiteral("Este usuário não tem acesso a este módulo"));
        os::processEnd(1);
    }
    applyRights();
}

void TfrmPlimo::applyRights()
{
    // Hiding a menu's own action hides the whole menu, so a group without "PMQ.02" sees no
    // Movimento menu at all.
    const std::pair<QAction *, const char *> codes[] = {
        {mnuCadastro->menuAction(), "PMQ.01"},
        {mnuCadFabricantes, "PMQ.01.04"},
        {mnuCadEstoques, "PMQ.01.05"},
        {mnuCadClasses, "PMQ.01.06"},
        {mnuCadProdutos, "PMQ.01.07"},
        {mnuCadHistorico, "PMQ.01.14"},
        {mnuCadConfiguracao, "01.01.50"},
        {mnuMovimento->menuAction(), "PMQ.02"},
        {mnuMovInventarios, "PMQ.02.01"},
        {mnuMovTransferencias, "PMQ.02.02"},
        {mnuMovEntradas, "PMQ.02.15"},
        {mnuMovSaidas, "PMQ.02.24"},
        {mnuRelatorios->menuAction(), "PMQ.05"},
        {mnuRelProdutos, "PMQ.05.02"},
        {mnuRelEstoque, "PMQ.05.03"},
    };
    // Visibility is set both ways on each call, so after a logoff a new user's rights replace the
    // old ones instead of adding to them.
    for (const auto &[item, code] : codes)
        item->setVisible(dtmSistema->TemAcesso(QLatin1String(code)));

    // A toolbar button opens what its menu item opens: it is there only when the item can
    // be reached, so that no refused right stays usable from the toolbar.
    const std::tuple<QAction *, QMenu *, QAction *> buttons[] = {
        {btnCadProdutos, mnuCadastro, mnuCadProdutos},
        {btnMovInventarios, mnuMovimento, mnuMovInventarios},
        {ToolbarButton974, mnuMovimento, mnuMovEntradas},
        {ToolbarButton972, mnuMovimento, mnuMovSaidas},
        {ToolbarButton976, mnuMovimento, mnuMovTransferencias},
    };
    // For example, with Movimento shown but Saídas hidden, ToolbarButton972 is hidden.
    // ToolbarButton971 is not in this list and keeps its state.
    for (const auto &[button, menu, item] : buttons)
        button->setVisible(menu->menuAction()->isVisible() && item->isVisible());
    // Visibility and enabling are separate: an item may be allowed but still disabled when no
    // command opens it.
    enableCommands();
}

void TfrmPlimo::mnuEfetuarLogoffClick()
{
    // A logoff runs the same timer as the start: the start-up sequence, the login and applyRights,
    // all again.
    tmrLogin->start();
}

void TfrmPlimo::mnuSairClick()
{
    close();
}

void TfrmPlimo::FormClose()
{
    // The backup question is asked only for a user whose AvisoBackup is "S". The program ends
    // either way.
    if (dtmSistema->AvisoBackup == QLatin1String("S")
        && ui::dialogs().ask(QStringLiteral("Deseja realizar o BACKUP agora?")))
        os::startProgram(QString::fromUtf8(programs::Backup), {QStringLiteral("manual")});
    os::programEnd();
}

// The help commands say why nothing opens, rather than doing nothing.
void TfrmPlimo::NotasdasVerses1Click()
{
    const QString manual = dtmSistema->PastaSistema + QStringLiteral("plimo.chm");
    if (!QFileInfo::exists(manual)) {
        // "\r" breaks the message's lines.
        ui::dialogs().message(QStringLiteral("O Manual do Usuário não foi encontrado:\r%1").arg(manual),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
        return;
    }
    if (!os::shellOpen(manual))
        ui::dialogs().message(QStringLiteral("Não foi possível abrir o Manual do Usuário:\r%1\r\r"
                                             "Verifique se há um programa para abrir arquivos de ajuda neste computador.")
                                  .arg(manual),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
}

void TfrmPlimo::reinamentoOnline1Click()
{
    const QString programa = QString::fromUtf8(programs::Treinamento);
    if (!os::startProgram(programa, {QStringLiteral("plimo")}))
        ui::dialogs().message(QStringLiteral("Não foi possível iniciar o Treinamento Online (\"%1\").\r\r"
                                             "Verifique se ele está instalado na pasta do sistema ou no caminho de programas.")
                                  .arg(programa),
                              ui::Dialogs::Warning, ui::Dialogs::Ok);
}

void TfrmPlimo::mnuSobreClick()
{
    TfrmSplash about(this);
    // The about box is a modal TfrmSplash with its tmrClose already started.
    about.tmrClose->start();
    about.exec();
}

// Each handler passes its own name, which is the tag that addCommand or addButton set on its
// action.
void TfrmPlimo::mnuCadProdutosClick() { run("mnuCadProdutosClick"); }
void TfrmPlimo::mnuCadFabricantesClick() { run("mnuCadFabricantesClick"); }
void TfrmPlimo::mnuCadEstoquesClick() { run("mnuCadEstoquesClick"); }
void TfrmPlimo::mnuCadClassesClick() { run("mnuCadClassesClick"); }
void TfrmPlimo::mnuCadHistoricoClick() { run("mnuCadHistoricoClick"); }
void TfrmPlimo::mnuCadConfiguracaoClick() { run("mnuCadConfiguracaoClick"); }
void TfrmPlimo::mnuMovInventariosClick() { run("mnuMovInventariosClick"); }
void TfrmPlimo::mnuMovEntradasClick() { run("mnuMovEntradasClick"); }
void TfrmPlimo::mnuMovSaidasClick() { run("mnuMovSaidasClick"); }
void TfrmPlimo::mnuMovTransferenciasClick() { run("mnuMovTransferenciasClick"); }
void TfrmPlimo::RxSpeedButton6Click() { run("RxSpeedButton6Click"); }
void TfrmPlimo::mnuConMovimentoEstoqueClick() { run("mnuConMovimentoEstoqueClick"); }
void TfrmPlimo::mnuRelProdutosClick() { run("mnuRelProdutosClick"); }
void TfrmPlimo::mnuRelEstoqueClick() { run("mnuRelEstoqueClick"); }
void TfrmPlimo::EntradasdeProdutos1Click() { run("EntradasdeProdutos1Click"); }
void TfrmPlimo::SadasdeProdutos1Click() { run("SadasdeProdutos1Click"); }
void TfrmPlimo::ransferncias1Click() { run("ransferncias1Click"); }
void TfrmPlimo::MovimentaodeProdutos1Click() { run("MovimentaodeProdutos1Click"); }
void TfrmPlimo::mnuImpEtiquetasProdutosClick() { run("mnuImpEtiquetasProdutosClick"); }
void TfrmPlimo::ManutenodeProdutossemEstoque1Click() { run("ManutenodeProdutossemEstoque1Click"); }
