/*
 * Holds a report's template name, its layout and preview options, and a list of pipelines it does
 * not own. setLayout and a successful loadTemplate both emit layoutChanged.
 */
#include "report/Report.h"

#include "report/Pipeline.h"

namespace report {

Report::Report(const QString &templateName, QObject *parent) : QObject(parent), m_templateName(templateName) {}

void Report::setLayout(const Layout &layout)
{
    m_layout = layout;
    emit layoutChanged();
}

QByteArray Report::saveTemplate() const { return toJson(m_layout); }

bool Report::loadTemplate(const QByteArray &bytes)
{
    std::optional<Layout> layout = layoutFromJson(bytes);
    if (!layout)
        return false;
    setLayout(*layout);
    return true;
}

void Report::addPipeline(Pipeline *pipeline)
{
    // Null and already listed pipelines are ignored, so each pipeline appears once.
    if (pipeline && !m_pipelines.contains(pipeline))
        m_pipelines.append(pipeline);
}

Pipeline *Report::pipeline(const QString &name) const
{
    // Pipelines destroyed since they were added are null QPointers and skipped, and the first
    // match by name wins.
    for (const QPointer<Pipeline> &p : m_pipelines)
        if (p && p->name() == name)
            return p;
    return nullptr;
}

QList<Pipeline *> Report::pipelines() const
{
    QList<Pipeline *> list;
    for (const QPointer<Pipeline> &p : m_pipelines)
        if (p)
            list.append(p);
    return list;
}

} // namespace report
