/*
 * Carries out a data set's reads and writes on one engine cursor, optionally restricted by a
 * master's current record. Opening resolves the recorded names to column numbers, and later calls
 * rely on those lists. Each read takes the master's values, selects by them and keeps them as
 * m_readFilter. Counts use that filter, and the master link compares it with the master's present
 * values to decide between reading from the first record, refreshing and doing nothing.
 */
#include "platform/db/table.h"

#include "platform/db/dberror.h"
#include "platform/db/field.h"

#include "platform/rtl/asciicase.h"

namespace quorin {

namespace {

std::vector<std::string> splitNames(const std::string &names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        // The last part has no ';', so its end is clamped to the string's size and the next start
        // lies beyond it, ending the loop. "A; B;" gives "A" and "B": blanks around a name are
        // trimmed and the empty part after the last ';' is dropped.
        const auto end = std::min(names.find(';', start), names.size());
        std::string name = names.substr(start, end - start);
        const auto first = name.find_first_not_of(' ');
        const auto last = name.find_last_not_of(' ');
        if (first != std::string::npos)
            out.push_back(name.substr(first, last - first + 1));
        start = end + 1;
    }
    return out;
}

} // namespace

TTable::TTable(TComponent *owner) : TDataSet(owner) {}

TTable::~TTable() {
    // Done here because, once this destructor has finished, virtual calls no longer reach TTable's
    // internalClose.
    closeBeforeDestruction();
    if (m_masterSource)
        m_masterSource->removeLink(&m_masterLink);
}

void TTable::checkInactive() const {
    // Each setter calls this before it changes anything, since the column lists built by
    // internalOpen would not follow a changed setting.
    if (Active())
        throw EDatabaseError(Name() + ": Cannot perform this operation on an open dataset");
}

void TTable::setDatabaseName(std::string alias) {
    checkInactive();
    m_databaseName = std::move(alias);
}

void TTable::setTableName(std::string name) {
    checkInactive();
    m_tableName = std::move(name);
}

void TTable::setIndexFieldNames(std::string names) {
    checkInactive();
    m_indexFieldNames = std::move(names);
}

void TTable::setMasterFields(std::string names) {
    checkInactive();
    m_masterFields = std::move(names);
}

void TTable::setMasterSource(TDataSource *source) {
    checkInactive();
    if (source == m_masterSource)
        return;
    // The link leaves the old source before the pointer is replaced; otherwise the old source
    // would go on notifying this table.
    if (m_masterSource)
        m_masterSource->removeLink(&m_masterLink);
    m_masterSource = source;
    if (m_masterSource)
        m_masterSource->addLink(&m_masterLink);
}

std::vector<db::Column> TTable::internalOpen() {
    db::Engine &engine = db::engine();
    db::CursorHandle handle = engine.openCursor(m_databaseName, m_tableName);
    try {
        std::vector<db::Column> columns = engine.columns(handle);
        // Gives the position of the first column with that name, the number by which the engine is
        // later told which column to order or filter by.
        const auto find = [&](const std::string &name) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (equalsIgnoringAsciiCase(columns[i].name, name))
                    return static_cast<int>(i);
            throw EDatabaseError(Name() + ": Field '" + name + "' not found");
        };
        m_indexColumns.clear();
        for (const std::string &name : splitNames(m_indexFieldNames))
            m_indexColumns.push_back(find(name));
        m_masterFieldList =
            m_masterSource ? splitNames(m_masterFields) : std::vector<std::string>();
        // masterValues pairs master field i with index column i, so this check keeps its subscript
        // in range. Two master fields with one index field are refused here.
        if (m_masterFieldList.size() > m_indexColumns.size())
            throw EDatabaseError(Name() + ": MasterFields \"" + m_masterFields +
                                 "\" name more fields than IndexFieldNames \"" + m_indexFieldNames +
                                 "\"");
        m_orderColumns = m_indexColumns.empty() ? engine.uniqueKey(handle) : m_indexColumns;
        // The cursor is stored only once nothing more can fail; until then the catch block is what
        // closes it.
        m_engine = &engine;
        m_handle = handle;
        return columns;
    } catch (...) {
        engine.closeCursor(handle);
        throw;
    }
}

void TTable::internalClose() {
    // The engine pointer tells whether a cursor is held, so closing again after it is cleared does
    // nothing.
    if (m_engine)
        m_engine->closeCursor(m_handle);
    m_engine = nullptr;
    m_handle = nullptr;
}

bool TTable::masterOpen() const {
    return m_masterSource && m_masterSource->DataSet() && m_masterSource->DataSet()->Active() &&
           !m_masterFieldList.empty();
}

db::ColumnValues TTable::masterValues() const {
    db::ColumnValues values;
    // An empty result means no restriction, which is different from a list of null values.
    if (!masterOpen())
        return values;
    TDataSet *master = m_masterSource->DataSet();
    for (std::size_t i = 0; i < m_masterFieldList.size(); ++i)
        values.emplace_back(m_indexColumns[i], master->FieldByName(m_masterFieldList[i])->Value());
    return values;
}

std::vector<db::Row> TTable::internalRead(const db::Seek &seek) {
    // The values are taken once, so the rows and the filter recorded for them agree. The filter is
    // replaced only after select succeeds; if it throws, m_readFilter still describes the previous
    // read.
    db::ColumnValues link = masterValues();
    std::vector<db::Row> rows = m_engine->select(m_handle, link, m_orderColumns, seek);
    m_readFilter = std::move(link);
    return rows;
}

std::int64_t TTable::internalCount(const db::Row *before) const {
    // The records shown are those of the last read's filter.
    if (!before)
        return m_engine->count(m_handle, m_readFilter);
    return m_engine->countBefore(m_handle, m_readFilter, m_orderColumns, *before);
}

db::DataVersion TTable::internalVersion() const {
    return m_engine->dataVersion(m_handle);
}

std::optional<db::Row> TTable::internalLocate(const db::Row &row) {
    return m_engine->locate(m_handle, row);
}

db::Row TTable::internalInsert(const db::ColumnValues &values) {
    return m_engine->insert(m_handle, values);
}

db::Row TTable::internalUpdate(const db::Row &original, const db::ColumnValues &values) {
    return m_engine->update(m_handle, original, values);
}

void TTable::internalDelete(const db::Row &original) {
    m_engine->remove(m_handle, original);
}

std::string TTable::errorContext() const {
    return "Table \"" + m_tableName + "\" of alias \"" + m_databaseName + "\": ";
}

void TTable::initNewRecord() {
    // Columns are matched to fields by name, as the fields may not stand in column order. A null
    // master value is skipped and leaves the field as it was.
    for (const auto &[column, value] : masterValues())
        for (int i = 0; i < FieldCount(); ++i)
            if (columnIndex(Fields(i)->FieldName()) == column && !db::isNull(value))
                Fields(i)->setValue(value);
}

void TTable::MasterLink::dataChanged() {
    if (!m_table.Active() || !m_table.m_masterSource)
        return;
    // A filter left from the last read, with no master open now, means the rows are still
    // restricted to a master record that is gone.
    if (!m_table.masterOpen() && !m_table.m_readFilter.empty()) {
        // The master closed: its closing never posts and never raises.
        m_table.readAfterFilterChange(true);
        return;
    }
    // Changed values call for other rows, so reading starts at the first. With equal values a
    // refresh is made only in dsBrowse, which leaves a pending edit or insert alone.
    if (m_table.masterValues() != m_table.m_readFilter)
        m_table.readFirst();
    else if (m_table.State() == dsBrowse)
        m_table.Refresh();
}

void TTable::MasterLink::followFailed() {
    // Still on the master's record: what it shows is right. Else it must
    // not show or edit the records of the master's previous record.
    if (!m_table.Active())
        return;
    // Starts as true so that an exception from masterValues leaves the table counted as behind.
    bool behind = true;
    try {
        behind = m_table.masterValues() != m_table.m_readFilter;
    } catch (...) {
        // The master's values cannot be had: as behind.
    }
    if (behind)
        m_table.followFailed();
}

void TTable::MasterLink::sourceDestroyed() {
    // The source is going away, so the pointer is only cleared; the destructor would otherwise
    // call removeLink on a destroyed object.
    m_table.m_masterSource = nullptr;
}

} // namespace quorin
