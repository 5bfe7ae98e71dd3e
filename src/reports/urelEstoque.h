#pragma once
#include "frame/umstMaster.h"

#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace ds {
class MemTable;
class Query;
} // namespace ds
namespace report {
class CallbackPipeline;
class DatasetPipeline;
class Report;
struct Layout;
} // namespace report
namespace ui { class CheckList; }
namespace reports {
class Execucao;
class Filtro;
} // namespace reports

// The position of the products at a date: for each selected product its balance, minimum,
// reorder point, reserved and ordered quantities and its value at cost and at sale price, in
// one of six layouts. Every balance comes from one pass over the movements; a run can be
// cancelled.
class TrelEstoque : public TmstMaster {
    Q_OBJECT
public:
    enum Formato { Fisico, Financeiro, PorClasse, PorClasseGrupo, TotalPorClasse, TotalPorClasseGrupo };

    explicit TrelEstoque(QWidget *owner = nullptr);

    QComboBox *edtClasse = nullptr;
    QCheckBox *chkClasse = nullptr;
    QCheckBox *chkMultiClasse = nullptr;
    ui::CheckList *lstClasses = nullptr;
    QComboBox *edtGrupo = nullptr;
    QCheckBox *chkGrupo = nullptr;
    QComboBox *edtFabricante = nullptr;
    QCheckBox *chkFabricante = nullptr;
    QCheckBox *chkMultiFabricante = nullptr;
    ui::CheckList *lstFabricantes = nullptr;
    QComboBox *edtConsignatario = nullptr;
    QCheckBox *chkConsignatario = nullptr;
    QComboBox *edtProduto = nullptr;
    QCheckBox *chkProduto = nullptr;
    QCheckBox *chkMultiProduto = nullptr;
    ui::CheckList *lstProdutos = nullptr;
    QComboBox *edtEstoque = nullptr;
    QCheckBox *chkEstoque = nullptr;
    QComboBox *edtTipo = nullptr;
    QCheckBox *chkTipo = nullptr;
    QCheckBox *chkMultiTipo = nullptr;
    ui::CheckList *lstTipos = nullptr;
    QLineEdit *edtLocalizacao = nullptr;
    QButtonGroup *rdgFormato = nullptr;
    QButtonGroup *rdgQuantidades = nullptr;
    QButtonGroup *rdgEstoque = nullptr;
    QButtonGroup *rdgSituacao = nullptr;
    QButtonGroup *rdgOrdem = nullptr;
    QDateEdit *edtDataLimite = nullptr;
    QSpinBox *edtMeses = nullptr;
    QLineEdit *edtLote = nullptr;
    QPushButton *btnVisualizar = nullptr;
    QPushButton *btnCancelar = nullptr;

    reports::Filtro *filtroClasse = nullptr;
    reports::Filtro *filtroGrupo = nullptr;
    reports::Filtro *filtroFabricante = nullptr;
    reports::Filtro *filtroConsignatario = nullptr;
    reports::Filtro *filtroProduto = nullptr;
    reports::Filtro *filtroEstoque = nullptr;
    reports::Filtro *filtroTipo = nullptr;
    reports::Execucao *execucao = nullptr;

    ds::Query *qryProdutos = nullptr;
    ds::Query *qryGrupos = nullptr;  // the groups of the class picked
    ds::MemTable *tblEstoque = nullptr;
    report::DatasetPipeline *pplEstoque = nullptr;
    report::CallbackPipeline *pplConfiguracao = nullptr;
    report::Report *repEstoque[6] = {};

    void FormCreate() override;
    void FormShow() override;
    bool FormCloseQuery() override;
    QVariant pplConfiguracaoGetFieldValue(const QString &fieldName) const;
    void btnVisualizarClick();
    void btnCancelarClick();

    // The title of the last run.
    QString titulo() const { return m_titulo; }
    QString status() const;

    // The built-in layout of a format; its name is the template's.
    static QString nomeFormato(int formato);
    static report::Layout layout(int formato);

private:
    void executar();
    void recarregarGrupos();

    QString m_titulo;
};

extern TrelEstoque *relEstoque;
