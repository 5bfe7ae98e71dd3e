#pragma once
#include "core/Money.h"
#include "frame/umstCadastro.h"
#include "dataset/Draft.h"
#include "dataset/Types.h"
#include "inventory/ImpressaoMovimentos.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
namespace db { class Transaction; }
namespace ds { class Dataset; class Draft; class Query; class UnitOfWork; }
namespace ui { class DbComboBox; class DbDateEdit; class DbEdit; class DbGrid; class DbNavigator; }

// What one kind of movement document (entries, exits, transfers) differs in from the others.
// Texts are shown exactly so.
struct TmovConfig {
    inventory::Movimento movimento = inventory::Movimento::Entrada;
    ds::Query *cabecalho = nullptr;  // the headers
    ds::Query *linhas = nullptr;     // the lines of the current header
    QString tabela;                  // numbering key and header table: "DWQ_ENTRADAS"
    QString campoId;                 // "ID_ENTRADA"
    QString campoNumero;             // "CD_ENTRADA"
    QString campoData;               // "DT_ENTRADA"
    QString nome;                    // "ENTRADA DE PRODUTOS"
    QString nomeImpressao;           // "ENTRADA": "A ENTRADA deve ser confirmada antes da impressão"
    QString artigo;                  // "A" / "A" / "A"  (the article before the name)
    // Refusals and questions whose wording differs among the forms.
    QString apagarCancelada;         // deleting "X"
    QString apagarEmitida;           // deleting "E"; empty: "E" is deleted as "A"
    QString apagarSemNumero;         // not holding the last number
    QString apagarFalhou;            // the deletion could not be completed
    QString cancelarPergunta;        // empty: cancelled without a question, lines kept
    // Bar code: price of the document's table (else price A); unit and price on every read
    // (else on a new line only); zero-price warning.
    bool codigoPelaTabela = false;
    bool codigoAtualizaExistente = true;
    // Transfers: the line is saved as soon as its total is computed.
    bool gravarLinhaJa = false;
};

// The movement documents: a header with its lines, a one-letter status ("A" waiting, "E"
// printed, "X" cancelled), numbers taken when a new document is confirmed and handed back
// when the last document is deleted, every document saved whole or not at all, lines typed in the grid or read by bar code, item count and total kept in
// the header, a selection filter and the printed report and receipt. Entries, exits and
// transfers are this form with their TmovConfig and their own commands.
//
// The descendant lays out GroupBox1 (the header) in its constructor; this one lays out the
// items, remarks and selection pages, the menus and the printing button.
class TmovDocumento : public TmstCadastro {
    Q_OBJECT
public:
    // ---- header (laid out by the descendant)
    ui::DbEdit *edtDocumento = nullptr;
    QWidget *edtData = nullptr;
    ui::DbComboBox *edtTabela = nullptr;
    ui::DbComboBox *edtSituacao = nullptr;
    QWidget *edtHistorico = nullptr;
    QPushButton *SpeedButton2 = nullptr;  // the movement reasons

    // ---- items page
    QLineEdit *edtLeituraCodigo = nullptr;
    QLineEdit *edtLeituraQuantidade = nullptr;
    QPushButton *RxSpeedButton1 = nullptr;  // "&Produtos": the product form
    ui::DbGrid *grdProdutos = nullptr;
    ui::DbEdit *edtItens = nullptr;
    ui::DbEdit *edtTotal = nullptr;
    ui::DbNavigator *navProdutos = nullptr;
    ds::DataSource *dtsProdutos = nullptr;  // the lines, for this form
    QWidget *tabObservacoes = nullptr;

    // ---- selection page
    QLineEdit *edtSelecionarDocumento = nullptr;
    ui::DbDateEdit *edtSelecionarDataInicial = nullptr;
    ui::DbDateEdit *edtSelecionarDataFinal = nullptr;
    QPushButton *btnSelecionar = nullptr;
    QPushButton *btnTodos = nullptr;

    // ---- menus and the printing button
    QMenuBar *mnuPrincipal = nullptr;
    QMenu *Operacoes1 = nullptr;
    QMenu *Impressao1 = nullptr;
    QAction *Cancelada1 = nullptr;
    QAction *btnImpNotaSaida1 = nullptr;  // "Impressão" > the report
    QAction *N40Colunas1 = nullptr;       // "Impressão" > "Matricial 40 Colunas"
    QPushButton *btnImprimir = nullptr;

    // The product ID of the current line when a product drop-down took the focus.
    int ProdutoAnterior = 0;
    // The units the unit cell offers: those of the line's product.
    QStringList Unidades;

    const TmovConfig &config() const { return m_cfg; }

    // Where the printing commands send the report and the receipt (the printing routines;
    // tests put their own in).
    struct Impressao {
        std::function<void(inventory::Movimento, QWidget *)> relatorio;
        std::function<void(inventory::Movimento)> recibo;
    };
    static Impressao &impressao();

    // ---- handlers
    void FormCreate() override;
    void FormShow() override;
    void FormKeyDown(QKeyEvent *event) override;
    void btnNovoClick() override;
    void btnModificarClick() override;
    void btnConfirmarClick() override;
    void btnCancelarClick() override;
    void btnApagarClick() override;
    void dtsDBDataChange(ds::Field *field) override;
    virtual void TabSheet1Enter();
    virtual void TabSheet1Exit();
    virtual void grdProdutosEnter();
    void grdProdutosColExit();
    virtual void edtProdutosCodigoEnter();
    virtual void edtDescricaoEnter();
    virtual void edtDescricaoExit();
    void edtUnidadeEnter();
    void edtQuantidadeEnter();
    void edtLoteExit();
    void edtLeituraQuantidadeExit();
    virtual void wwNavButton2Click();
    virtual void RxSpeedButton1Click();
    virtual void SpeedButton2Click();
    virtual void btnSelecionarClick();
    void btnTodosClick();
    virtual void Cancelada1Click();
    virtual void btnImpNotaSaidaClick();
    virtual void btnImprimirClick();
    virtual void N40Colunas1Click();

    // The line total of the current line, then the header's totals.
    void CalcularItem();
    // The header's item count and total from its lines; the header is saved and edited again.
    void CalcularTotais();

    // ---- what the descendants and the tests share
    // The price of a product in a price table ("A" to "F", "P" the cost); null when there is no
    // such product. Read from the product's own row, whatever list the shared product dataset
    // holds.
    std::optional<core::Money> precoProduto(int produto, const QString &tabela) const;
    // The selection's filter text for the boxes as they are.
    virtual QString filtroSelecao() const;
    // Quotes a text for a filter expression.
    static QString literal(const QString &text);
    // Whole-number rounding of the item count: a half goes to the even neighbour.
    static qint64 arredondarPar(double quantidade);

protected:
    TmovDocumento(const TmovConfig &config, QWidget *owner);
    ~TmovDocumento() override;

    ds::Query &cabecalho() const { return *m_cfg.cabecalho; }
    ds::Query &linhas() const { return *m_cfg.linhas; }
    bool editandoDocumento() const;
    // The header, the items page and the remarks, enabled while the document is edited.
    virtual void editando(bool sim);
    // The item texts of the price tables named in the configuration, then "CUSTO".
    QStringList tabelasPreco() const;
    // The location the items page lists products of; 0 none.
    virtual int estoqueDaLista() const;
    // The product list of a location (all products without one).
    void listarProdutosDoEstoque(int estoque);
    // The price a bar-code read gives a line of the product.
    core::Money precoLeitura(int produto) const;
    // The stock unit of the product read last by precoProduto.
    QString unidadeProduto() const;
    // The product column of a price table's price ("A" to "F", "P" the cost); empty for none.
    static QString campoPreco(const QString &tabela);
    // Refuses while the document is being added or modified.
    void exigirConfirmado(const QString &mensagem);
    // Sets the status, saved; a cancelled document stays cancelled.
    void marcarEmitido();
    // Lines without a product are dropped, never saved; so is a line whose product another
    // workstation deleted since it was chosen, with a word. True when the line was dropped.
    bool descartarLinhaSemProduto();
    // Deletes the lines, the header and hands the number back, all or nothing.
    void apagarDocumento();
    // The document being added or modified is a draft: its header and lines are saved in a
    // transaction of their own until "Confirmar", which numbers a new one and saves it all;
    // "Cancelar" (or a program that never gets there) leaves nothing of it.
    void iniciarRascunho(bool novo);
    // Refuses (Abort) a document another workstation is modifying, or one it has deleted, or
    // one whose `colunas` as the database holds them now `recusa` refuses (see below); holds
    // nothing afterwards.
    void exigirLivre(const QStringList &colunas = {QStringLiteral("TP_SITUACAO")},
                     const std::function<QString(const QVariantMap &)> &recusa = {}, const QString &linhasComoLidas = {});
    // Writes the document as the database holds it now: `escrever` runs in a unit of work
    // that first holds the header row (until the unit ends) and reads its `colunas` under
    // that hold; `recusa` tells from them why the command may not go on (empty: it may).
    // A document deleted or being modified at another workstation, or refused, is not
    // written: the unit is undone, the header shows what the database holds, and the user is
    // told (Abort). `escrever` commits the unit; without it the document is only looked at.
    // With `linhasComoLidas` (what the command does: "apagado", "cancelado"), lines the
    // database holds other than those the screen read (added, changed or deleted at another
    // workstation since) refuse it too: the screen then shows them, for the user to look at
    // before giving the command again.
    void escreverSegurando(const QStringList &colunas, const std::function<QString(const QVariantMap &)> &recusa,
                           const std::function<void(ds::UnitOfWork &)> &escrever, const QString &linhasComoLidas = {});
    // "Esta SAÍDA DE PRODUTOS foi CANCELADA em outra estação de trabalho." for "X" (or "E"),
    // with `depois` before the full stop; empty for any other status.
    QString mudouEmOutraEstacao(const QString &situacao, const QString &depois = {}) const;
    // Why the document as the database holds it may not be deleted, or cancelled (or
    // printed); empty when it may.
    QString recusaApagar(const QVariantMap &gravado) const;
    QString recusaCancelada(const QVariantMap &gravado) const;
    // The header's row read again (in the unit under way, if any), the list kept on it.
    void lerCabecalhoDeNovo();
    // Why the command (`acao`: "apagado", "cancelado") may not go on: the lines the database
    // holds, read in `transacao` (the unit under way when null), are not those the screen
    // shows. Empty when they are.
    QString linhasMudaram(db::Transaction *transacao, const QString &acao) const;
    // Deletes every line of the document the database holds, in the unit of work in progress.
    void apagarLinhasDoBanco();
    void confirmarRascunho();
    void descartarRascunho();
    // Called by the descendant once its header is laid out.
    // The header of entries and exits; the location box lands in estoque.
    void cabecalhoDeUmEstoque(const QString &rotuloNumero, QWidget *&estoque);
    void concluirCabecalho();
    // Adds the remaining menu items of a descendant to the menu bar.
    QMenu *menu(const QString &name, const QString &caption);

    QString situacao() const;
    QString tabelaAtual() const;

private:
    void montar();
    void leituraPorTecla();
    void lerCodigo();
    void totaisDepoisDaLinha();
    // Reads the product's own row into m_produto; false when there is none.
    bool lerProduto(int produto) const;
    void encerrarRascunho();
    void exigirRascunhoVivo();
    [[noreturn]] void recusarOcupado(ds::Draft::Row documento);
    void totaisGravados();
    TmovConfig m_cfg;
    mutable std::unique_ptr<ds::Query> m_produto;
    std::unique_ptr<ds::Draft> m_rascunho;
    bool m_rascunhoNovo = false;  // the draft adds a document (it is numbered at "Confirmar")
    bool m_ocupado = false;        // the form's own walk or reading is under way
    bool m_lidoPorTecla = false;   // the last read was done by Enter: the focus exit reads nothing
    ds::DataSetState m_estadoLinhas = ds::DataSetState::Inactive;
};
