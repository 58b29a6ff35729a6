// TTable: a data set on one table of a database alias, through the engine.
//
//   DatabaseName     the alias (Aliases: letter case ignored)
//   TableName        the table; a ".DB" ending is dropped and letter case
//                    ignored by the engine
//   IndexFieldNames  fields, separated by ';', the records are ordered by
//                    (then by insertion order); without them, by the table's
//                    unique key (its primary key, else its first unique
//                    index), then by insertion order. A record is found
//                    again (Refresh, Edit) by a unique key with no null in
//                    that record, else by its row number and all its values
//                    (engine.h, "Keys").
//   MasterSource, MasterFields
//                    a detail table: MasterFields names fields of the master
//                    (MasterSource's data set), separated by ';', matched in
//                    order to the first IndexFieldNames. While the master is
//                    open, the detail shows only the records whose index
//                    fields equal the master's current record's fields (none
//                    when the master is empty), re-read each time the master
//                    moves or changes. The detail goes back to its first
//                    record when those values change (a pending edit of the
//                    detail is posted first), and otherwise stays on its
//                    record (a master Edit, Post or Cancel that leaves them
//                    alone does not move it, and leaves its pending edit). A
//                    record appended to the detail starts with those values.
//                    A master move that a detail cannot follow (another
//                    program's lock) does not happen: the master and every
//                    detail stay where they were, and the error names the
//                    detail's table. A master post or delete, which stands
//                    once written, leaves a detail that cannot follow it
//                    empty until the detail's next operation reads again.
//                    While the master is closed the detail shows all records;
//                    the master's closing drops the detail's pending edit,
//                    never posts it.
//   Handle()         the engine cursor of the open table (nullptr when closed)
//
// The settings are only recorded until the table is opened: declaring a table
// touches no database. They cannot be changed while the table is open.
#pragma once

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/engine.h"

#include <string>

namespace quorin {

class TTable : public TDataSet {
public:
    explicit TTable(TComponent *owner = nullptr);
    ~TTable() override;

    const std::string &DatabaseName() const { return m_databaseName; }
    void setDatabaseName(std::string alias);
    const std::string &TableName() const { return m_tableName; }
    void setTableName(std::string name);
    const std::string &IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(std::string names);
    TDataSource *MasterSource() const { return m_masterSource; }
    void setMasterSource(TDataSource *source);
    const std::string &MasterFields() const { return m_masterFields; }
    void setMasterFields(std::string names);

    db::CursorHandle Handle() const { return m_handle; }
    // The engine the open table goes through (the one in use when opened).
    db::Engine *Engine() const { return m_engine; }

protected:
    std::vector<db::Column> internalOpen() override;
    void internalClose() override;
    std::vector<db::Row> internalRead(const db::Seek &seek) override;
    std::int64_t internalCount(const db::Row *before) const override;
    db::DataVersion internalVersion() const override;
    std::optional<db::Row> internalLocate(const db::Row &row) override;
    db::Row internalInsert(const db::ColumnValues &values) override;
    db::Row internalUpdate(const db::Row &original, const db::ColumnValues &values) override;
    void internalDelete(const db::Row &original) override;
    void initNewRecord() override;
    std::string errorContext() const override;

private:
    class MasterLink : public TDataSource::Link {
    public:
        explicit MasterLink(TTable &table) : m_table(table) {}
        void dataChanged() override;
        void followFailed() override;
        void sourceDestroyed() override;

    private:
        TTable &m_table;
    };

    void checkInactive() const;
    // The (column, master value) pairs of the master link; empty when unlinked.
    db::ColumnValues masterValues() const;
    bool masterOpen() const;

    std::string m_databaseName;
    std::string m_tableName;
    std::string m_indexFieldNames;
    std::string m_masterFields;
    TDataSource *m_masterSource = nullptr;
    MasterLink m_masterLink{*this};
    db::Engine *m_engine = nullptr;
    db::CursorHandle m_handle = nullptr;
    std::vector<int> m_indexColumns;
    std::vector<int> m_orderColumns; // the index columns, else the unique key
    std::vector<std::string> m_masterFieldList;
};

} // namespace quorin
