/*
 * Fans a dataset's events out to the observers of one source. The dataset calls the source's
 * private entry points, and each of these tells every link first, then the matching std::function
 * handler, then emits the Qt signal. Link and source point at each other: addLink and removeLink
 * set both sides, and whichever is destroyed first clears the other's pointer. setDataSet and the
 * destructor keep the dataset's list of sources. A disabled source passes none of the data or
 * state events on and reports Inactive.
 */
#include "dataset/DataSource.h"

#include "dataset/Dataset.h"

namespace ds {

DataLink::~DataLink()
{
    // Leaves the source's list so that the source never calls a destroyed link.
    if (m_source)
        m_source->removeLink(this);
}

void DataLink::setDataSource(DataSource *source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->removeLink(this);
    if (source)
        source->addLink(this);
    // The link itself is told, so it takes up the new source, or none.
    activeChanged();
}

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(Dataset *dataset, QObject *parent) : QObject(parent) { setDataSet(dataset); }

DataSource::~DataSource()
{
    if (m_dataset)
        m_dataset->m_dataSources.removeOne(this);
    // Links outlive the source but lose their pointer to it.
    for (DataLink *link : std::as_const(m_links))
        link->m_source = nullptr;
}

void DataSource::setDataSet(Dataset *dataset)
{
    if (dataset == m_dataset)
        return;
    if (m_dataset)
        m_dataset->m_dataSources.removeOne(this);
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->m_dataSources.append(this);
    announceActive();
}

void DataSource::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    announceActive();
}

DataSetState DataSource::state() const
{
    return m_dataset && m_enabled ? m_dataset->state() : DataSetState::Inactive;
}

bool DataSource::edit()
{
    if (!m_dataset || !m_enabled)
        return false;
    // Only a browsing dataset is put into Edit. An insert or edit in progress is kept, and with
    // auto-edit off the answer is false unless the dataset was already editing.
    if (m_autoEdit && m_dataset->state() == DataSetState::Browse)
        m_dataset->edit();
    return m_dataset->editing();
}

void DataSource::addLink(DataLink *link)
{
    if (!m_links.contains(link)) {
        m_links.append(link);
        link->m_source = this;
    }
}

void DataSource::removeLink(DataLink *link)
{
    m_links.removeOne(link);
    // The pointer is cleared only when it still names this source.
    if (link->m_source == this)
        link->m_source = nullptr;
}

void DataSource::activeChanged()
{
    // Called by the dataset when it opens or closes; a disabled source stays silent.
    if (m_enabled)
        announceActive();
}

void DataSource::announceActive()
{
    // A copy is walked because a link's handler may add or remove links meanwhile; the same holds
    // in the dispatchers below.
    const auto links = m_links;
    for (DataLink *l : links)
        l->activeChanged();
    if (onStateChange)
        onStateChange(*this);
    emit stateChanged();
    // Coming to life is a change of data as well: handlers showing the row run.
    if (state() != DataSetState::Inactive) {
        if (onDataChange)
            onDataChange(*this, nullptr);
        emit dataChanged(nullptr);
    }
}

void DataSource::dataSetChanged()
{
    if (!m_enabled)
        return;
    const auto links = m_links;
    for (DataLink *l : links)
        l->dataSetChanged();
    if (onDataChange)
        onDataChange(*this, nullptr);
    emit dataChanged(nullptr);
}

void DataSource::recordChanged(Field *field)
{
    if (!m_enabled)
        return;
    const auto links = m_links;
    for (DataLink *l : links)
        l->recordChanged(field);
    if (onDataChange)
        onDataChange(*this, field);
    emit dataChanged(field);
}

void DataSource::stateChangedEvent()
{
    if (!m_enabled)
        return;
    const auto links = m_links;
    for (DataLink *l : links)
        l->stateChanged();
    if (onStateChange)
        onStateChange(*this);
    emit stateChanged();
}

void DataSource::updateData()
{
    if (!m_enabled)
        return;
    const auto links = m_links;
    for (DataLink *l : links)
        l->updateData();
    if (onUpdateData)
        onUpdateData(*this);
}

} // namespace ds
