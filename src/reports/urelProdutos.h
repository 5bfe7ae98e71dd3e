#pragma once
#include "frame/umstMaster.h"

#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
namespace ds { class Query; }
namespace report {
class CallbackPipeline;
class DatasetPipeline;
class Report;
struct Layout;
} // namespace report
namespace reports {
struct Comando;
class Filtro;
} // namespace reports
namespace ui { class CheckList; }

// The product register in six formats: the plain list, by class, by class and group, for one
// supplier, the price table and the counting sheet. The filters narrow the products; the
// title of the reports names each filter in force.
//
// Every filter uses the row picked in its own box: the supplier and the consignee boxes share
// one list of suppliers but never each other's pick, and the supplier list keeps every other
// filter. "Todos" unticked with nothing picked, or "Multiseleção" with nothing checked, lists
// nothing.
class TrelProdutos : public TmstMaster {
    Q_OBJECT
public:
    explicit TrelProdutos(QWidget *owner = nullptr);

    enum Formato { Relacao, PorClasse, PorClasseGrupo, PorFornecedor, TabelaPrecos, FormularioInventario };
    enum Situacao { Ativos, Inativos, SituacaoTodos };
    enum Ordem { Codigo, Descricao };

    QComboBox *edtEstoque = nullptr;
    QCheckBox *chkEstoque = nullptr;
    QComboBox *edtClasse = nullptr;
    QCheckBox *chkClasse = nullptr;
    QCheckBox *chkMultiClasses = nullptr;
    ui::CheckList *chkClasses = nullptr;
    QComboBox *edtGrupo = nullptr;
    QCheckBox *chkGrupo = nullptr;
    QComboBox *edtFornecedor = nullptr;
    QCheckBox *chkFornecedor = nullptr;
    QComboBox *edtConsignatario = nullptr;
    QCheckBox *chkConsignatario = nullptr;
    QComboBox *edtFabricante = nullptr;
    QCheckBox *chkFabricante = nullptr;
    QComboBox *edtTipoProduto = nullptr;
    QCheckBox *chkTipoProduto = nullptr;
    QCheckBox *chkEAN = nullptr;
    QCheckBox *chkPreco = nullptr;
    QGroupBox *grpDisponibilidade = nullptr;
    QComboBox *edtVendas = nullptr;
    QComboBox *edtCompras = nullptr;
    QComboBox *edtFabricacao = nullptr;
    QButtonGroup *rdgSituacao = nullptr;
    QButtonGroup *rdgFormato = nullptr;
    QButtonGroup *rdgOrdem = nullptr;
    QPushButton *btnVisualizar = nullptr;

    reports::Filtro *filtroEstoque = nullptr;
    reports::Filtro *filtroClasse = nullptr;
    reports::Filtro *filtroGrupo = nullptr;
    reports::Filtro *filtroFornecedor = nullptr;
    reports::Filtro *filtroConsignatario = nullptr;
    reports::Filtro *filtroFabricante = nullptr;
    reports::Filtro *filtroTipo = nullptr;

    // The groups offered: those of the class picked, every group while no class is.
    ds::Query *qryGrupos = nullptr;
    ds::Query *qryProdutos = nullptr;
    report::DatasetPipeline *pplProdutos = nullptr;
    // TX_TITULO and the price tables' names TX_TABELA_A to TX_TABELA_F.
    report::CallbackPipeline *pplConfiguracao = nullptr;

    report::Report *repProdutos = nullptr;
    report::Report *repProdutosClasse = nullptr;
    report::Report *repProdutosClasseGrupo = nullptr;
    report::Report *repProdutosFornecedor = nullptr;
    report::Report *repTabelaPrecos = nullptr;
    report::Report *repFormularioInventario = nullptr;

    // Opens the lists the filters and the reports read and fills the boxes; does not record
    // the form as the current one.
    void FormCreate() override;
    QVariant pplConfiguracaoGetFieldValue(const QString &fieldName) const;
    void btnVisualizarClick();

    // The statement and the title the filters make now.
    reports::Comando comando() const;
    QString montarTitulo() const;
    // The title of the last "Visualizar".
    QString titulo() const { return m_titulo; }
    report::Report *relatorio() const;

    // The built-in layout of a format.
    static report::Layout layout(Formato formato);

private:
    void carregarGrupos();
    QString m_titulo;
};

extern TrelProdutos *relProdutos;
