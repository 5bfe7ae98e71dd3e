#pragma once
#include "frame/umstMaster.h"

#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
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

// What moved of each product in a period: sales (gross, net, by price table), returns,
// entries, purchases, exits and transfers, with its balance at a date and, in the
// profitability layouts, the cost and profit of what was sold. Every figure but the balance
// comes from one grouped statement per kind of movement; a run can be stopped.
class TrelMovimentacaoProdutos : public TmstMaster {
    Q_OBJECT
public:
    enum Formato { Tabelas, Lucratividade, Resumo };

    explicit TrelMovimentacaoProdutos(QWidget *owner = nullptr);

    QDateEdit *edtDataInicial = nullptr;  // empty until typed
    QDateEdit *edtDataFinal = nullptr;
    QComboBox *edtPontoVenda = nullptr;
    QCheckBox *chkPontoVenda = nullptr;
    QCheckBox *chkMultiPontoVenda = nullptr;
    ui::CheckList *lstPontosVenda = nullptr;
    QComboBox *edtClasse = nullptr;
    QCheckBox *chkClasse = nullptr;
    QCheckBox *chkMultiClasse = nullptr;
    ui::CheckList *lstClasses = nullptr;
    QComboBox *edtGrupo = nullptr;
    QCheckBox *chkGrupo = nullptr;
    QCheckBox *chkMultiGrupo = nullptr;
    ui::CheckList *lstGrupos = nullptr;
    QCheckBox *chkCalcularEstoque = nullptr;
    QCheckBox *chkVendidos = nullptr;
    QDateEdit *edtDataEstoque = nullptr;
    QComboBox *cbxTabela = nullptr;
    QButtonGroup *rdgFormato = nullptr;
    QButtonGroup *rdgOrdem = nullptr;
    QButtonGroup *rdgProdutos = nullptr;
    QPushButton *btnVisualizar = nullptr;
    QPushButton *btnParar = nullptr;

    reports::Filtro *filtroPontoVenda = nullptr;
    reports::Filtro *filtroClasse = nullptr;
    reports::Filtro *filtroGrupo = nullptr;
    reports::Execucao *execucao = nullptr;

    ds::MemTable *memMovimento = nullptr;
    report::DatasetPipeline *pplMovimento = nullptr;
    report::CallbackPipeline *pplConfiguracao = nullptr;
    report::Report *repMovimento = nullptr;
    report::Report *repLucratividade = nullptr;
    report::Report *repResumo = nullptr;

    void FormCreate() override;
    bool FormCloseQuery() override;
    QVariant pplConfiguracaoGetFieldValue(const QString &fieldName) const;
    void btnVisualizarClick();
    void btnPararClick();

    QString status() const;
    // An empty date box reads as an invalid date.
    static QDate data(const QDateEdit *caixa);

    // The built-in layout: its title and its middle group (the price tables, or the cost and
    // profit of the sales).
    static report::Layout layout(const QString &titulo, bool lucratividade);

private:
    void executar(int formato);
    void situacao(const QString &texto);

    QString m_titulo, m_periodo;
};

extern TrelMovimentacaoProdutos *relMovimentacaoProdutos;
