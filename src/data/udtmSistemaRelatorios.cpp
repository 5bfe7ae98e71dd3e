// The system data module's part in reports: the pipelines every report may read, and the
// preview.
#include "data/udtmSistema.h"

#include "report/Pipeline.h"
#include "report/Report.h"

#include <QApplication>
#include <QPointer>

// Three pipelines are created once and owned by the module. The two dataset pipelines read every
// record of tblRelatorios and tblEmpresa. The Sistema pipeline offers only its three listed field
// names and asks pplSistemaGetFieldValue for each value as it is read.
void TdtmSistema::createReportPipelines()
{
    pplRelatorios = new report::DatasetPipeline(QStringLiteral("Relatorios"), tblRelatorios,
                                                report::DatasetPipeline::Range::AllRecords, this);
    pplEmpresa = new report::DatasetPipeline(QStringLiteral("Empresa"), tblEmpresa,
                                             report::DatasetPipeline::Range::AllRecords, this);
    pplSistema = new report::CallbackPipeline(
        QStringLiteral("Sistema"),
        {QStringLiteral("CD_VERSAO"), QStringLiteral("TX_MODULO"), QStringLiteral("TX_SISTEMA")},
        [this](const QString &fieldName) { return pplSistemaGetFieldValue(fieldName); }, 99999999, this);
}

QVariant TdtmSistema::pplSistemaGetFieldValue(const QString &fieldName) const
{
    // Names are matched exactly and case-sensitively, so "cd_versao" falls through to the empty
    // QVariant.
    if (fieldName == QLatin1String("CD_VERSAO"))
        return AppVerInfo.fileVersion();
    if (fieldName == QLatin1String("TX_MODULO"))
        return AppVerInfo.originalFilename();
    if (fieldName == QLatin1String("TX_SISTEMA"))
        return AppVerInfo.companyName();
    return QVariant();
}

namespace {

// A function-local static holds one preview shared by every TdtmSistema, created on first use, so
// setVisualizador can run before any data module exists.
TdtmSistema::Visualizador &visualizador()
{
    static TdtmSistema::Visualizador v;
    return v;
}

} // namespace

void TdtmSistema::setVisualizador(Visualizador v)
{
    visualizador() = std::move(v);
}

void TdtmSistema::VisualizarRelatorio(report::Report *relatorio)
{
    // Throws instead of skipping, so a report is never silently dropped when start-up handed in no
    // preview.
    if (!visualizador())
        throw std::logic_error("no report preview was handed in at start-up");
    visualizador()(relatorio);
}
