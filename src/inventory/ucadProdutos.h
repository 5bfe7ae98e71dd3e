#pragma once
#include "frame/umstCadastro.h"

#include <QList>
#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QButtonGroup;
class QLabel;
class QMenuBar;
class QPushButton;
class QToolButton;
namespace ds { class Dataset; class Query; }
namespace ui {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbImage;
class DbLookupCombo;
class DbNavigator;
} // namespace ui
namespace ui::screen { struct Item; }

// The products: identification and codes, classification, units, the six prices, costs,
// tax data, suppliers, lots, locations with their balances, components, formats and photos,
// with the searches over the shared product list and the side forms.
//
// The layout lives in ucadProdutos.cpp, the checks and the detail rows in
// ucadProdutosRegras.cpp, the searches and selections in ucadProdutosProcura.cpp.
class TcadProdutos : public TmstCadastro {
    Q_OBJECT
public:
    explicit TcadProdutos(QWidget *owner = nullptr);
    ~TcadProdutos() override;

    // ---- header, letters, menu
    ui::DbEdit *edtDescricao = nullptr;
    ui::DbComboBox *cmbSituacao = nullptr;
    QList<QToolButton *> letras;  // "A" .. "Z"
    QMenuBar *MainMenu = nullptr;
    QAction *mnuSelecionarAtivos = nullptr;
    QAction *mnuSelecionarInativos = nullptr;
    QAction *Queusemesteprodutonacomposio1 = nullptr;
    QAction *mnuPrecoCompra = nullptr;
    QAction *AtualizarPreosdeFabricao2 = nullptr;
    QAction *GerarGrade1 = nullptr;
    QAction *AesemLote1 = nullptr;

    // ---- pages
    QWidget *tabInformacoes = nullptr;
    QTabWidget *pcInformacoes = nullptr;
    QWidget *tabDescricao = nullptr;
    QWidget *tabTributarias = nullptr;
    QWidget *tabLegislacao = nullptr;
    QWidget *tabComponentes = nullptr;
    QWidget *tabFormatos = nullptr;
    QWidget *tabSite = nullptr;
    QWidget *tabPrecos = nullptr;
    QTabWidget *pcPrecos = nullptr;
    QWidget *tabFabricacao = nullptr;
    QWidget *tabLotes = nullptr;
    QWidget *tabEstoque = nullptr;
    QWidget *tabCompras = nullptr;
    QWidget *tabTamanhos = nullptr;
    QWidget *tabSelecionar = nullptr;

    // ---- "&Cadastro"
    ui::DbLookupCombo *edtClasse = nullptr;
    QPushButton *btnClasse = nullptr;
    ui::DbLookupCombo *edtFabricanteProduto = nullptr;
    QPushButton *btnFabricante = nullptr;
    ui::DbEdit *edtCodigoEan = nullptr;
    ui::DbEdit *edtCodigoEstoque = nullptr;
    ui::DbLookupCombo *edtTipo = nullptr;
    ui::DbEdit *edtCodigoFabricante = nullptr;
    ui::DbLookupCombo *edtGrupo = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    ui::DbEdit *edtCustoCadastro = nullptr;
    ui::DbEdit *edtVendaCadastro = nullptr;
    ui::DbEdit *edtMargemCadastro = nullptr;
    ui::DbEdit *edtUnidadeCadastro = nullptr;
    ui::DbImage *imgFoto = nullptr;
    ui::DbEdit *edtFoto = nullptr;
    QPushButton *btnInserirCamera = nullptr;
    QPushButton *RxSpeedButton1 = nullptr;  // "Inserir Imagem"
    QPushButton *RxSpeedButton2 = nullptr;  // "Limpar"
    QPushButton *RxSpeedButton5 = nullptr;  // "Galeria"
    ui::DbLookupCombo *edtConsignatario = nullptr;
    ui::DbCheckBox *chkConsignado = nullptr;
    ui::DbCheckBox *chkVendas = nullptr;
    ui::DbCheckBox *chkCompras = nullptr;
    ui::DbCheckBox *chkFabricacao = nullptr;

    // ---- "Informações"
    ui::DbEdit *edtDescricaoReduzida = nullptr;
    ui::DbCheckBox *edtComponentes = nullptr;  // "Produto Formado por Componentes"
    ui::DbCheckBox *chkLote = nullptr;         // "Produto com Lote"
    ui::DbGrid *grdComponentes = nullptr;
    ui::DbLookupCombo *edtComponentesCodigo = nullptr;
    ui::DbLookupCombo *edtComponentesDescricao = nullptr;
    ui::DbComboBox *edtComponentesUnidade = nullptr;
    ui::DbEdit *edtComponentesQuantidade = nullptr;
    ui::DbNavigator *navComponentes = nullptr;
    ui::DbGrid *grdFormatos = nullptr;
    ui::DbNavigator *navFormatos = nullptr;
    QPushButton *Button1 = nullptr;  // "Copiar Formatos"

    // ---- "Preços"
    std::array<QLabel *, 6> txtTabela{};
    std::array<ui::DbEdit *, 6> edtPercentual{};
    std::array<ui::DbEdit *, 6> edtValor{};
    ui::DbEdit *DBEdit13 = nullptr;         // "Valor Custo"
    ui::DbEdit *edtIcmsCompraValor = nullptr;
    ui::DbCheckBox *chkCalculo = nullptr;   // "Automático"
    ui::DbGrid *grdPrecos = nullptr;
    ui::DbNavigator *navPrecos = nullptr;
    ui::DbGrid *grdAplicacoes = nullptr;
    ui::DbNavigator *navAplicacoes = nullptr;

    // ---- "&Fabricação", "&Lotes", "&Estoque", "&Compras"
    ui::DbCheckBox *chkLoteAutomatico = nullptr;
    ui::DbGrid *grdLotes = nullptr;
    ui::DbNavigator *navLotes = nullptr;
    QPushButton *Button7 = nullptr;  // "Etiquetas"
    QPushButton *Button8 = nullptr;  // "Números de Série"
    ui::DbGrid *wwDBGTiposOcupacoes = nullptr;
    ui::DbLookupCombo *edtEstoque = nullptr;
    ui::DbNavigator *navEstoques = nullptr;
    QPushButton *SpeedButton29 = nullptr;  // "Atualizar Estoques"
    QPushButton *btnApagarEstoque = nullptr;
    ui::DbEdit *edtUnidadeVenda = nullptr;
    ui::DbGrid *grdFornecedores = nullptr;
    ui::DbLookupCombo *lupFornecedor = nullptr;
    ui::DbNavigator *navFornecedores = nullptr;

    // ---- "Selecionar" and "&Procurar"
    ui::DbGrid *wwDBGrid1 = nullptr;
    ui::DbLookupCombo *edtFornecedor = nullptr;
    ui::DbLookupCombo *edtFabricante = nullptr;
    QPushButton *Button5 = nullptr;  // "Selecionar" of "Selecionar"
    QPushButton *Button4 = nullptr;  // "Todos" of "Selecionar"
    QButtonGroup *rdgProcurar = nullptr;
    QPushButton *Button2 = nullptr;  // "Selecionar" of "&Procurar"
    QPushButton *Button3 = nullptr;  // "Todos" of "&Procurar"

    // ---- handlers: form life and navigator (ucadProdutos.cpp)
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction &action) override;
    void dtsDBDataChange(ds::Field *field) override;
    void btnNovoClick() override;
    void btnModificarClick() override;
    void btnConfirmarClick() override;
    void btnCancelarClick() override;
    void btnApagarClick() override;

    // ---- checks, prices, classification, details (ucadProdutosRegras.cpp)
    void edtDescricaoExit();
    void edtCodigoEanExit();
    void edtCodigoFabricanteExit();
    void edtCodigoEstoqueExit();
    void edtPercentualAExit();
    void edtValorAExit();
    void DBEdit13Exit();
    void btnClasseClick();
    void btnFabricanteClick();
    void SpeedButton2Click();
    void edtGrupoEnter();
    bool edtClasseNotInList(const QString &texto);
    void chkConsignadoClick();
    void edtComponentesClick();
    void detalheEnter();  // every detail grid: wwDBGTiposOcupacoesEnter, grdLotesEnter ...
    void wwDBGTiposOcupacoesExit();
    void grdLotesExit();
    void grdFornecedoresExit();
    void wwNavButton2Click();
    void wwNavButton20Click();
    void edtComponentesCodigoEnter();
    void edtComponentesDescricaoEnter();
    void edtComponentesCodigoExit();
    void edtComponentesQuantidadeExit();
    void Button1Click();
    void SpeedButton29Click();
    void RxSpeedButton1Click();
    void RxSpeedButton2Click();
    void RxSpeedButton5Click();
    void mnuPrecoCompraClick();
    void Button7Click();
    void GerarGrade1Click();
    void AesemLote1Click();
    void Button8Click();

    // ---- searching and selecting (ucadProdutosProcura.cpp)
    void SpeedButton3Click(QChar letra);
    void rdgProcurarClick();
    // The list in the order of the "Procurar por" chosen, its current product kept.
    void ordenarPelaProcura();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void grdProcurarDblClick();
    void mnuSelecionarAtivosClick();
    void mnuSelecionarInativosClick();
    void Queusemesteprodutonacomposio1Click();

    // ---- "&Fabricação": bill of materials, process steps, production cost and their sheets
    // (ucadProdutosFabricacao.cpp)
    ui::DbGrid *wwDBGrid2 = nullptr;
    ui::DbNavigator *navComposicao = nullptr;
    ui::DbLookupCombo *edtProdutoCodigo = nullptr;
    ui::DbLookupCombo *edtProdutoDescricao = nullptr;
    ui::DbComboBox *edtUnidade = nullptr;
    ui::DbEdit *edtQuantidadeFabricada = nullptr;
    QPushButton *Button6 = nullptr;  // "Atualizar Preço de Custo"
    QPushButton *btnImprimirComposicao = nullptr;
    ui::DbGrid *wwDBGrid3 = nullptr;
    ui::DbNavigator *navProcessos = nullptr;
    ui::DbLookupCombo *edtOperacao = nullptr;
    ui::DbLookupCombo *edtMaquina = nullptr;
    QPushButton *btnImprimirProcesso = nullptr;

    void edtProdutoCodigoEnter();
    void edtProdutoDescricaoEnter();
    void edtProdutoCodigoExit();
    void edtUnidadeEnter();
    void wwDBGrid2Exit();
    void Button6Click();
    void AtualizarPreosdeFabricao2Click();
    // The production cost of the current product from its bill of materials.
    void CalcularPrecoFabricacao();
    bool edtOperacaoNotInList(const QString &texto);
    bool edtMaquinaNotInList(const QString &texto);
    void btnImprimirComposicaoClick();
    void btnImprimirProcessoClick();
    // Refused while the production costs of the list are being updated.
    bool FormCloseQuery() override;

    // "0" .. "4": the choice of " Procurar por: ".
    int procurarPor() const;
    void setProcurarPor(int escolha);

    // A search text as a LIKE pattern that finds exactly what was typed: "%", "_" and the
    // escape character lose their meaning, and blanks become "%" (words in that order).
    static QString padraoProcura(const QString &texto);

private:
    void layoutCadastro();
    void layoutInformacoes();
    void layoutPrecos();
    void layoutOutras();
    void layoutProcura();
    void ligarHandlers();
    // The editing set on or off.
    void editando(bool sim);
    // The page of the page control that holds w, shown.
    void mostrar(QWidget *page);
    void definirVisivel(QWidget *page, bool visivel);
    bool inserindo() const;
    bool alterando() const;
    // Runs the price routine and shows its refusal as a message (no value changed).
    void precos(bool vendas, bool margens);
    // A duplicate check of an insert: the question, and on "No" the insert cancelled.
    void duplicado(const QString &coluna, const QString &valor, const QString &inicio);
    // Refuses the early post of a new product without a description.
    void exigirDescricao();
    void abrirSql(const QString &sql, const QVariantMap &params = {});
    void calcularEstoques(ds::Dataset &linha);
    void desligarSaldos();
    ui::screen::Item paginaFabricacao();
    void ligarFabricacao();
    // The cost of the current product; false when it was skipped for want of a quantity made.
    bool custoFabricacao();
    QString nomeProduto() const;

    std::unique_ptr<ds::Query> m_saldos;  // the balances of the location rows
    std::function<void(ds::Dataset &)> m_calcAntes;
    bool m_autoCalcAntes = true;
    QActionGroup *m_situacao = nullptr;
    bool m_calcLigado = false;
    QWidget *grpComposicao = nullptr;  // the grid and its boxes: leaving it is leaving the grid
    bool m_fabricando = false;         // the batch of production costs is running
};

extern TcadProdutos *cadProdutos;
