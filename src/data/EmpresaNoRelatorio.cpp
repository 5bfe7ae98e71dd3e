/*
 * Adds the company pipeline to a report and opens the company table if closed; the destructor
 * closes it only when this object opened it.
 */
#include "data/EmpresaNoRelatorio.h"

#include "data/udtmSistema.h"
#include "dataset/Query.h"
#include "report/Pipeline.h"
#include "report/Report.h"

namespace data {

EmpresaNoRelatorio::EmpresaNoRelatorio(report::Report &relatorio)
{
    if (!dtmSistema->pplEmpresa)
        return;
    if (!dtmSistema->tblEmpresa->active()) {
        dtmSistema->tblEmpresa->open();
        // Without this flag, the destructor would close a table that other code had already
        // opened.
        m_abriu = true;
    }
    relatorio.addPipeline(dtmSistema->pplEmpresa);
}

EmpresaNoRelatorio::~EmpresaNoRelatorio()
{
    if (m_abriu)
        dtmSistema->tblEmpresa->close();
}

} // namespace data
