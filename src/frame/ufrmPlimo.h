#pragma once
#include <QMainWindow>
#include <QStyle>
#include <array>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
namespace frame { class CenteredImage; }

// The main window, the frame of every run. Once shown it runs the start-up sequence
// (update check and release notes, login, access rights); its menu and toolbar offer
// the inventory commands, each opening its form modally. Closing it ends the program.
class TfrmPlimo : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPlimo(QWidget *parent = nullptr);

    // ---- main menu (a menu's own action carries the menu's name too)
    QMenu *mnuCadastro = nullptr;
    QAction *mnuCadFabricantes = nullptr;
    QAction *mnuCadEstoques = nullptr;
    QAction *mnuCadClasses = nullptr;
    QAction *mnuCadProdutos = nullptr;
    QAction *mnuCadHistorico = nullptr;
    QAction *mnuCadConfiguracao = nullptr;
    QAction *mnuEfetuarLogoff = nullptr;
    QAction *mnuSair = nullptr;
    QMenu *mnuMovimento = nullptr;
    QAction *mnuMovInventarios = nullptr;
    QAction *mnuMovTransferencias = nullptr;
    QAction *mnuMovEntradas = nullptr;
    QAction *mnuMovSaidas = nullptr;
    QMenu *mnuConsulta = nullptr;
    QAction *mnuConMovimentoEstoque = nullptr;
    QMenu *mnuRelatorios = nullptr;
    QAction *mnuRelProdutos = nullptr;
    QAction *mnuRelEstoque = nullptr;
    QAction *EntradasdeProdutos1 = nullptr;
    QAction *SadasdeProdutos1 = nullptr;
    QAction *ransferncias1 = nullptr;
    QAction *MovimentaodeProdutos1 = nullptr;
    QMenu *mnuImpressao = nullptr;
    QAction *mnuImpEtiquetasProdutos = nullptr;
    QMenu *mnuManutencao = nullptr;
    QAction *ManutenodeProdutossemEstoque1 = nullptr;
    QMenu *mnuAjuda = nullptr;
    QAction *NotasdasVerses1 = nullptr;
    QAction *reinamentoOnline1 = nullptr;
    QAction *mnuSobre = nullptr;

    // ---- toolbar, in the order shown
    QToolBar *Toolbar97 = nullptr;
    QAction *ToolbarButton971 = nullptr;
    QAction *ToolbarButton972 = nullptr;
    QAction *btnCadProdutos = nullptr;
    QAction *ToolbarButton974 = nullptr;
    QAction *btnMovInventarios = nullptr;
    QAction *ToolbarButton976 = nullptr;

    frame::CenteredImage *imgFundo = nullptr;
    QStatusBar *StatusBar = nullptr;
    std::array<QLabel *, 2> StatusBarPanels{};  // 0: the user, 1: the database
    QTimer *tmrLogin = nullptr;

    // ---- handlers
    void FormCreate();
    void FormShow();
    void FormClose();
    void tmrLoginTimer();
    void mnuEfetuarLogoffClick();
    void mnuSairClick();
    void NotasdasVerses1Click();
    void reinamentoOnline1Click();
    void mnuSobreClick();

    // The inventory commands.
    void mnuCadProdutosClick();
    void mnuCadFabricantesClick();
    void mnuCadEstoquesClick();
    void mnuCadClassesClick();
    void mnuCadHistoricoClick();
    void mnuCadConfiguracaoClick();
    void mnuMovInventariosClick();
    void mnuMovEntradasClick();
    void mnuMovSaidasClick();
    void mnuMovTransferenciasClick();
    void RxSpeedButton6Click();
    void mnuConMovimentoEstoqueClick();
    void mnuRelProdutosClick();
    void mnuRelEstoqueClick();
    void EntradasdeProdutos1Click();
    void SadasdeProdutos1Click();
    void ransferncias1Click();
    void MovimentaodeProdutos1Click();
    void mnuImpEtiquetasProdutosClick();
    void ManutenodeProdutossemEstoque1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using Handler = void (TfrmPlimo::*)();
    QMenu *addMenu(const char *name, const QString &title);
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, Handler handler);
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption, Handler handler);
    QAction *addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon, Handler handler,
                       const char *handlerName);
    static constexpr const char *commandProperty = "comando";
    // Each command is enabled when the table of commands says what it opens.
    void enableCommands();
    // Opens what the table of commands gives for this handler.
    void run(const char *handler);
    void bind(QAction *action, Handler handler);
    void createMenu();
    void createToolbar();
    void createStatusBar();
    // Shows each command only when the rights of the user's group allow it.
    void applyRights();
};

extern TfrmPlimo *frmPlimo;
