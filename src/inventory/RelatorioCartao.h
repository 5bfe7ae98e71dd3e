#pragma once
#include "data/EmpresaNoRelatorio.h"

#include <optional>
#include <QObject>
#include <QString>
#include <memory>

namespace report { class Report; class Pipeline; class CallbackPipeline; struct Layout; }

namespace inventory {

struct Cartao;

// The printed movement card: its rows in the card's order ("Movimento"), the title given
// ("Configuracao", field TX_TITULO), the company's name and the system's.
class RelatorioCartao {
public:
    RelatorioCartao(const Cartao &cartao, const QString &titulo, QObject *parent = nullptr);
    ~RelatorioCartao();
    RelatorioCartao(const RelatorioCartao &) = delete;
    RelatorioCartao &operator=(const RelatorioCartao &) = delete;

    report::Report *report() const { return m_report.get(); }

    static const QString NomeModelo;
    static report::Layout layout();

private:
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<report::Pipeline> m_movimento;
    std::unique_ptr<report::CallbackPipeline> m_configuracao;
    QString m_titulo;
    std::optional<data::EmpresaNoRelatorio> m_empresa;  // last: the table closes before the report goes
};

} // namespace inventory
