/*
 * Binds a data source to a data set and passes the set's change notices on to the registered
 * links. Binding updates m_dataSet and the m_sources lists of the old and new set together, then
 * notifies the links. Both notice loops run over a copy of m_links and look each entry up again
 * before calling it.
 */
#include "platform/db/datasource.h"

#include "platform/db/dataset.h"

#include <algorithm>

namespace quorin {

TDataSource::~TDataSource() {
    setDataSet(nullptr);
    // With m_links already empty, a link that calls removeLink from sourceDestroyed cannot disturb
    // this loop.
    const std::vector<Link *> links = std::move(m_links);
    m_links.clear();
    for (Link *link : links)
        link->sourceDestroyed();
}

void TDataSource::setDataSet(TDataSet *dataSet) {
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        std::erase(m_dataSet->m_sources, this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.push_back(this);
    dataChanged();
}

void TDataSource::addLink(Link *link) {
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void TDataSource::removeLink(Link *link) {
    std::erase(m_links, link);
}

void TDataSource::dataChanged() {
    // A link may unhook itself (or another) while it follows the change.
    const std::vector<Link *> links = m_links;
    for (Link *link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            link->dataChanged();
}

void TDataSource::dataChangedQuietly() noexcept {
    const std::vector<Link *> links = m_links;
    for (Link *link : links) {
        if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
            continue;
        try {
            link->dataChanged();
        } catch (...) {
            link->followFailed();
        }
    }
}

} // namespace quorin
