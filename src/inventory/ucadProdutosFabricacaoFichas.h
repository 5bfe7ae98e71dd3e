#pragma once
#include "data/EmpresaNoRelatorio.h"

#include <optional>
#include <QString>
#include <memory>

namespace ds { class Dataset; class Query; }
namespace report { class Report; class DatasetPipeline; struct Layout; }

namespace inventory {

// The two sheets of the production page, each over the product being shown (pipeline
// "Produto", its current row) and the company ("Empresa"):
// - the composition sheet lists the bill of materials read afresh from the database
//   (pipeline "Composicao": each row's component code and description, unit, quantity);
// - the process sheet lists the product's process steps (pipeline "Processos").
class FichaFabricacao {
public:
    enum class Tipo { Composicao, Processos };
    FichaFabricacao(Tipo tipo, ds::Dataset *produto, ds::Dataset *processos);
    ~FichaFabricacao();
    FichaFabricacao(const FichaFabricacao &) = delete;
    FichaFabricacao &operator=(const FichaFabricacao &) = delete;

    report::Report *report() const { return m_report.get(); }

    // The template's name in the report table.
    static QString nomeModelo(Tipo tipo);
    static report::Layout layout(Tipo tipo);

private:
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<ds::Query> m_composicao;  // qryProdutosComposicao
    std::unique_ptr<report::DatasetPipeline> m_produto, m_linhas;
    std::optional<data::EmpresaNoRelatorio> m_empresa;  // last: the table closes before the report goes
};

} // namespace inventory
