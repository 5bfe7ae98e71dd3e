#pragma once
#include <QObject>
#include <QString>
#include <memory>

namespace ds { class Dataset; }
namespace report { class Report; class DatasetPipeline; class CallbackPipeline; struct Layout; }

namespace inventory {

// The printed count: the current count of the header dataset ("Inventario"), the lines its
// filter lets through ("Itens"), and "Configuracao" for templates (TX_TITULO empty,
// TX_EMPRESA without an answer).
class RelatorioInventario {
public:
    RelatorioInventario(ds::Dataset *cabecalho, ds::Dataset *linhas, QObject *parent = nullptr);
    ~RelatorioInventario();
    RelatorioInventario(const RelatorioInventario &) = delete;
    RelatorioInventario &operator=(const RelatorioInventario &) = delete;

    report::Report *report() const { return m_report.get(); }

    static const QString NomeModelo;
    static report::Layout layout();

private:
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<report::DatasetPipeline> m_cabecalho, m_linhas;
    std::unique_ptr<report::CallbackPipeline> m_configuracao;
};

} // namespace inventory
