// TDataSource: the link between a data set and what follows it.
//
// A data source is bound to one data set (DataSet). Whatever follows the data
// set through it (a detail table's master link) registers a Link; the data
// set calls dataChanged() on each of its data sources whenever its current
// record or its records change (opened, closed, scrolled, posted, cancelled,
// deleted, re-read), and the source passes it to every link. Where the
// change cannot be undone (a post, a delete, a close), it calls
// dataChangedQuietly() instead: every link is told, and one that fails to
// follow is told so (followFailed) instead of raising. Destroying either
// side unhooks it from the other.
#pragma once

#include "platform/db/component.h"

#include <vector>

namespace quorin {

class TDataSet;

class TDataSource : public TComponent {
public:
    class Link {
    public:
        virtual void dataChanged() = 0;
        // dataChanged() raised in a change that cannot be undone.
        virtual void followFailed() = 0;
        virtual void sourceDestroyed() = 0;

    protected:
        ~Link() = default;
    };

    explicit TDataSource(TComponent *owner = nullptr) : TComponent(owner) {}
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet);

    void addLink(Link *link);
    void removeLink(Link *link);

    // Called by the bound data set.
    void dataChanged();
    void dataChangedQuietly() noexcept;

private:
    friend class TDataSet;
    TDataSet *m_dataSet = nullptr;
    std::vector<Link *> m_links;
};

} // namespace quorin
