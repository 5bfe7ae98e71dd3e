#pragma once
#include "data/EmpresaNoRelatorio.h"

#include <optional>
#include "inventory/ImpressaoMovimentos.h"

#include <QObject>
#include <QString>
#include <memory>

namespace ds { class Dataset; }
namespace report { class Report; class DatasetPipeline; class CallbackPipeline; struct Layout; }

namespace inventory {

// The printed report of a movement document: its built-in layout, and pipelines over the
// current header row ("Cabecalho"), its lines ("Itens") and the company ("Empresa", for the
// logo; its table is opened for the report when it was closed).
class RelatorioMovimento {
public:
    RelatorioMovimento(Movimento movimento, ds::Dataset *cabecalho, ds::Dataset *linhas, QObject *parent = nullptr);
    ~RelatorioMovimento();
    RelatorioMovimento(const RelatorioMovimento &) = delete;
    RelatorioMovimento &operator=(const RelatorioMovimento &) = delete;

    report::Report *report() const { return m_report.get(); }

    static QString nomeModelo(Movimento movimento);
    static report::Layout layout(Movimento movimento);

private:
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<report::DatasetPipeline> m_cabecalho, m_linhas;
    std::optional<data::EmpresaNoRelatorio> m_empresa;  // last: the table closes before the report goes
};

// The transfer receipt on a page printer: its text in a fixed-pitch memo on an A4 page
// without margins, from a pipeline "Impressao" (field "TX_TEXTO").
class ImpressaoBalcao {
public:
    explicit ImpressaoBalcao(const QString &texto);
    ~ImpressaoBalcao();
    report::Report *report() const { return m_report.get(); }

    static const QString NomeModelo;

private:
    QString m_texto;
    std::unique_ptr<report::CallbackPipeline> m_pipeline;
    std::unique_ptr<report::Report> m_report;
};

} // namespace inventory
