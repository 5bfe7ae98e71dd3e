#pragma once
#include "frame/umstMaster.h"

#include <QList>
#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
namespace ds {
class Dataset;
class Query;
} // namespace ds
namespace report {
class CallbackPipeline;
class DatasetPipeline;
class Report;
struct Layout;
} // namespace report
namespace reports { class Filtro; }

// What sets the three movement listings apart: their documents' tables and columns.
struct TrelMovimentosConfig {
    QString nome;          // the form's name ("relEntradas")
    QString titulo;        // caption
    QString consulta;      // the query's name ("qryEntradas")
    QString pipeline;      // its report pipeline ("pplEntradas")
    QString documentos;    // "DWQ_ENTRADAS"
    QString itens;         // "DWQ_ENTRADAS_PRODUTOS"
    QString chave;         // "ID_ENTRADA"
    QString colunaData;    // "DT_ENTRADA"
    QString colunaCodigo;  // "CD_ENTRADA"
    bool unidade = false;  // the product's stock unit among the columns (exits)
};

// The shared design of the listings of entries, exits and transfers: a period, one filter
// group per column the documents are narrowed by, "Visualizar". A run lists one line per
// document item of the period (both days included, cancelled documents left out) ordered by
// product, with the title "Emissão: <start> a <end>" and the part of each filter, and previews
// the report the form chooses.
class TrelMovimentos : public TmstMaster {
    Q_OBJECT
public:
    QDateEdit *edtDataInicial = nullptr;
    QDateEdit *edtDataFinal = nullptr;
    QPushButton *btnVisualizar = nullptr;
    // The header line of the reports ("TX_TITULO"), answered by pplConfiguracaoGetFieldValue.
    report::CallbackPipeline *pplConfiguracao = nullptr;
    ds::Query *qryListagem = nullptr;  // named after the form's query
    report::DatasetPipeline *pplListagem = nullptr;

    // Opens what the filters and the reports' header read; does not record the form as the
    // current one.
    void FormCreate() override;
    QVariant pplConfiguracaoGetFieldValue(const QString &fieldName) const;
    void btnVisualizarClick();

    // The title built by the last "Visualizar".
    QString titulo() const { return m_titulo; }
    // The report a run previews.
    virtual report::Report *relatorio() const = 0;

    // The built-in layout of a listing: its caption, the pipeline of its lines, their date
    // column and whether it
    // sums each product on one line instead of listing the lines.
    static report::Layout layout(const QString &titulo, const QString &pipeline, const QString &colunaData, bool resumido);

protected:
    TrelMovimentosConfig m_config;

    TrelMovimentos(const TrelMovimentosConfig &config, QWidget *owner);

    // Adds a filter group over the rows of lista (key chave, showing TX_DESCRICAO); its
    // condition is on coluna of the documents' table, bound as parametro, and its title part
    // starts with rotulo.
    reports::Filtro *adicionarFiltro(const QString &titulo, const QString &nomeCaixa, const QString &nomeTodos,
                                     ds::Dataset *lista, const QString &chave, const QString &coluna,
                                     const QString &parametro,
                                     const QString &rotulo, QComboBox *&caixa, QCheckBox *&todos);
    // Adds a radio group of options (the first chosen); answers its buttons by their index.
    QButtonGroup *adicionarOpcoes(const QString &nome, const QString &titulo, const QStringList &opcoes);
    // Makes a report of the form over the listing and the header's pipelines.
    report::Report *criarRelatorio(const QString &nome, const QString &modelo, const QString &titulo, bool resumido);
    // The ORDER BY of the lines.
    virtual QString ordem() const;

private:
    struct FiltroDeclarado {
        reports::Filtro *filtro;
        QString coluna, parametro, rotulo;
    };
    QList<FiltroDeclarado> m_filtros;
    QVBoxLayout *m_corpo = nullptr;
    QString m_titulo;
};
