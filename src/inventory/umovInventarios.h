#pragma once
#include "frame/umstCadastro.h"
#include "xls/Planilha.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QProgressBar;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
namespace contagens { class LeiturasPendentes; class Recusada; struct Cabecalho; enum class Exige; }
namespace ds { class Query; class RowChanged; }
namespace ui { class DbComboBox; class DbEdit; class DbGrid; class DbNavigator; }

// Physical counts of one location at one date: "A" open while counting and reconciling, "P"
// processed (the balances start from it), "X" cancelled. Lines are typed, read by bar code,
// imported from a spreadsheet or made from the current balances.
class TmovInventarios : public TmstCadastro {
    Q_OBJECT
public:
    explicit TmovInventarios(QWidget *owner = nullptr);
    ~TmovInventarios() override;

    // ---- header
    ui::DbEdit *edtCodigo = nullptr;
    QWidget *edtData = nullptr;
    QWidget *edtEstoque = nullptr;
    ui::DbComboBox *edtSituacao = nullptr;

    // ---- lines page
    QLineEdit *edtLeituraCodigo = nullptr;
    QLineEdit *edtLeituraQuantidade = nullptr;
    QPushButton *RxSpeedButton1 = nullptr;  // "&Produtos"
    ui::DbGrid *grdProdutos = nullptr;
    ui::DbNavigator *navProdutos = nullptr;
    ds::DataSource *dtsProdutos = nullptr;

    // ---- menus
    QMenuBar *mnuPrincipal = nullptr;
    QAction *RegistrarEstoqueAtual1 = nullptr;
    QAction *ConciliarInventario1 = nullptr;
    QAction *ProcessarInventario1 = nullptr;
    QAction *ImprimirDiferencas1 = nullptr;
    QAction *ImprimirContado1 = nullptr;
    QAction *ImprimirCompleto1 = nullptr;
    QAction *CancelarInventario1 = nullptr;
    QAction *VerEstoqueLote1 = nullptr;
    QAction *MarcarLocalizacao1 = nullptr;
    QAction *PlanilhaInventario1 = nullptr;
    QPushButton *btnImprimir = nullptr;
    // The spreadsheet import's status window and its progress (one step per row).
    QDialog *stsImportacao = nullptr;
    QProgressBar *prbImportacao = nullptr;

    // ---- handlers
    void FormCreate() override;
    void FormKeyDown(QKeyEvent *event) override;
    void btnNovoClick() override;
    void btnModificarClick() override;
    void btnConfirmarClick() override;
    void btnCancelarClick() override;
    void btnApagarClick() override;
    void dtsDBDataChange(ds::Field *field) override;
    void TabSheet1Enter();
    void TabSheet1Exit();
    void RxSpeedButton1Click();
    void edtProdutosCodigoEnter();
    void edtDescricaoEnter();
    void edtDescricaoExit();
    void edtLoteExit();
    void edtLeituraQuantidadeExit();
    void RegistrarEstoqueAtual1Click();
    void ConciliarInventario1Click();
    void ProcessarInventario1Click();
    void CancelarInventario1Click();
    void ImprimirDiferencas1Click();
    void ImprimirContado1Click();
    void ImprimirCompleto1Click();
    void btnImprimirClick();
    void VerEstoqueLote1Click();
    void MarcarLocalizacao1Click();
    void PlanilhaInventario1Click();
    // The spreadsheet import once the file is chosen: every row checked first, a row that
    // cannot be taken warned about and skipped, then the rest added at once.
    void importarPlanilha(const QString &arquivo);
    // The same with the sheet's rows, the title row first (arquivo names the file in the
    // error log's list of the rows skipped).
    void importarLinhas(const xls::Linhas &planilha, const QString &arquivo = {});

    // The status bar's text (Conciliar's progress and end).
    QString textoStatus() const;

private:
    ds::Query &cabecalho() const;
    ds::Query &linhas() const;
    QString situacao() const;
    int estoque() const;
    void editando(bool sim);
    // The product list of the count's location (every product while it has none).
    void listarProdutos();
    // A line read by bar code and still in edit is saved (dropped when it has no product).
    void gravarLinhaPendente();
    // The product's line the database holds, current and in edit for a reading, as the
    // database holds it now; false when the count has none.
    bool editarLinhaGravada(int produto);
    // The header is in the database, so that lines can refer to it.
    void garantirCabecalho();
    void recusar(const QString &texto);
    int idInventario() const;
    // A count the database holds must still be open there, read without waiting for anybody:
    // else the command is refused (recusarMudanca) before it asks or writes anything.
    void exigirAbertoNoBanco();
    // Runs the work in one unit of work, the count's header held and checked first as the
    // database holds it: other workstations' commands on the count wait for it, and a count
    // another workstation changed is refused (recusarMudanca). What comes before (antes), if
    // anything, runs in the same unit of work before the header is held: work that takes long
    // and that other workstations need not wait for.
    void naContagem(contagens::Exige exige, const std::function<void(const contagens::Cabecalho &)> &trabalho,
                    const std::function<void()> &antes = {});
    // The count as the database holds it now must be what the screen read (location and
    // date): the commands that use them refuse otherwise.
    void exigirMesmoCabecalho(const contagens::Cabecalho &agora) const;
    // Tells why, shows what the database holds (unless it was only busy), ends the command.
    [[noreturn]] void recusarMudanca(const contagens::Recusada &recusa);
    void mostrarOBanco(const ds::RowChanged &mudou);
    // Processes ("P") or cancels ("X") the count.
    void mudarSituacao(const QString &nova);
    void imprimir(const QString &filtro);
    void status(const QString &texto);

    // Readings onto saved lines wait on screen until the line is saved.
    std::unique_ptr<contagens::LeiturasPendentes> m_leituras;
    bool m_lidoPorTecla = false;
    bool m_ocupado = false;
};

extern TmovInventarios *movInventarios;
