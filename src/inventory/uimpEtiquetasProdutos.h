#pragma once
#include "frame/umstMaster.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenuBar;
class QPushButton;
class QRadioButton;
namespace ds {
class DataSource;
class MemTable;
} // namespace ds
namespace report {
class DatasetPipeline;
class Report;
} // namespace report
namespace ui {
class DbGrid;
class IncrementalSearch;
} // namespace ui

// Product labels: the products are marked for printing in the shared product list (TP_IMPRIMIR
// "S" with the number of labels in NR_ETIQUETAS), and "Visualizar" fills the in-memory label
// table from them and previews the label report. The product list gets back the filter and
// order it had when the form was opened.
class TimpEtiquetasProdutos : public TmstMaster {
    Q_OBJECT
public:
    explicit TimpEtiquetasProdutos(QWidget *owner = nullptr);
    ~TimpEtiquetasProdutos() override;

    ds::MemTable *tblEtiquetas = nullptr;
    ds::DataSource *dtsEtiquetas = nullptr;
    report::DatasetPipeline *pplProdutos = nullptr;
    report::Report *repEtiquetas = nullptr;

    QPushButton *btnDesmarcar = nullptr;        // "Desmarcar Todos"
    QPushButton *ToolbarButton971 = nullptr;    // "Ver Selecionadas"
    QPushButton *ToolbarButton972 = nullptr;    // "Ver Todos"
    ui::IncrementalSearch *edtProcurar = nullptr;
    QGroupBox *rdgProcurar = nullptr;
    QRadioButton *rdbDescricao = nullptr;
    QRadioButton *rdbCodigo = nullptr;
    QRadioButton *rdbEan = nullptr;
    QRadioButton *rdbFabricante = nullptr;
    ui::DbGrid *grdProcurar = nullptr;
    QPushButton *btnVisualizar = nullptr;
    QComboBox *edtTabela = nullptr;
    QCheckBox *chkSemPreco = nullptr;
    QMenuBar *mnuPrincipal = nullptr;
    QAction *Legendas1 = nullptr;

    void FormCreate() override;
    void FormClose(TCloseAction &action) override;
    void rdgProcurarClick();
    void grdProcurarDblClick();
    void btnDesmarcarClick();
    void ToolbarButton971Click();
    void ToolbarButton972Click();
    void chkSemPrecoClick();
    void btnVisualizarClick();
    void Legendas1Click();

private:
    void filtrar(const QString &filtro);
    void preencherEtiquetas(int posicao);

    // The product list as the form found it.
    bool m_guardado = false;
    QString m_filtro;
    bool m_filtrado = false;
    int m_ordem = 0;
};

extern TimpEtiquetasProdutos *impEtiquetasProdutos;
