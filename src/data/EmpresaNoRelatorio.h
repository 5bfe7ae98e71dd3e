#pragma once

namespace report { class Report; }

namespace data {

// The company's data (name, logo) on a report: dtmSistema's company pipeline added to it, and
// the company table opened for as long as this lives when nobody had it open.
class EmpresaNoRelatorio {
public:
    explicit EmpresaNoRelatorio(report::Report &relatorio);
    ~EmpresaNoRelatorio();
    EmpresaNoRelatorio(const EmpresaNoRelatorio &) = delete;
    EmpresaNoRelatorio &operator=(const EmpresaNoRelatorio &) = delete;

private:
    bool m_abriu = false;
};

} // namespace data
