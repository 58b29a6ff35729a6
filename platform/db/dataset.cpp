#include "platform/db/dataset.h"

#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/datasource.h"
#include "platform/db/datefield.h"
#include "platform/db/dberror.h"
#include "platform/db/floatfield.h"
#include "platform/db/smallintfield.h"
#include "platform/db/stringfield.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace quorin {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A field for a column of a table without persistent fields, by the
// column's declared type (SQLite's affinity words; sizes from "(n)").
std::unique_ptr<TField> makeField(const db::Column &column) {
    std::string type = column.declaredType;
    for (char &c : type)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto has = [&](const char *word) { return type.find(word) != std::string::npos; };
    std::unique_ptr<TField> field;
    if (has("SMALLINT"))
        field = std::make_unique<TSmallintField>();
    else if (has("BOOL"))
        field = std::make_unique<TBooleanField>();
    else if (has("INT"))
        field = std::make_unique<TIntegerField>();
    else if (has("DATE") && !has("TIME"))
        field = std::make_unique<TDateField>();
    else if (has("CHAR") || has("TEXT") || has("CLOB") || has("TIME")) {
        field = std::make_unique<TStringField>();
        int size = 255;
        if (const auto open = type.find('('); open != std::string::npos)
            size = std::max(1, std::atoi(type.c_str() + open + 1));
        field->setSize(size);
    } else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUM") || has("DEC"))
        field = std::make_unique<TFloatField>();
    else
        field = std::make_unique<TBlobField>();
    field->setFieldName(column.name);
    return field;
}

} // namespace

TDataSet::TDataSet(TComponent *owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    for (TDataSource *source : m_sources)
        source->m_dataSet = nullptr;
    m_madeFields.clear();
    for (TField *field : m_fields)
        field->m_dataSet = nullptr;
}

void TDataSet::closeBeforeDestruction() {
    try {
        setActive(false);
    } catch (...) {
        // A destructor cannot report: closing itself cannot fail, but a detail
        // that follows this data set may fail to post its pending change as
        // the data set goes; that change goes with it.
    }
}

void TDataSet::setActive(bool active) {
    if (active == Active())
        return;
    if (active) {
        m_columns = internalOpen();
        try {
            bindFields(m_columns);
            m_state = dsBrowse;
            m_rows = internalRead();
        } catch (...) {
            m_state = dsInactive;
            m_rows.clear();
            m_madeFields.clear();
            internalClose();
            throw;
        }
        m_current = m_rows.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_rows.empty();
    } else {
        m_state = dsInactive;
        m_buffer.clear();
        m_modified.clear();
        m_rows.clear();
        m_current = -1;
        m_bof = m_eof = true;
        m_madeFields.clear();
        for (TField *field : m_fields)
            field->m_column = -1;
        internalClose();
    }
    dataChanged();
}

void TDataSet::bindFields(const std::vector<db::Column> &columns) {
    if (m_fields.empty()) {
        for (const db::Column &column : columns) {
            m_madeFields.push_back(makeField(column));
            TField *field = m_madeFields.back().get();
            field->setName(Name() + column.name);
            field->m_dataSet = this;
            m_fields.push_back(field);
        }
    }
    for (TField *field : m_fields) {
        field->m_column = columnIndex(field->FieldName());
        if (field->m_column < 0)
            throw EDatabaseError(Name() + ": Field '" + field->FieldName() + "' not found");
    }
}

int TDataSet::columnIndex(std::string_view fieldName) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (sameName(m_columns[i].name, fieldName))
            return static_cast<int>(i);
    return -1;
}

void TDataSet::checkActive() const {
    if (!Active())
        throw EDatabaseError(Name() + ": Cannot perform this operation on a closed dataset");
}

void TDataSet::checkBrowseMode() {
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
}

void TDataSet::First() {
    checkBrowseMode();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    dataChanged();
}

void TDataSet::Last() {
    checkBrowseMode();
    m_current = static_cast<int>(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    dataChanged();
}

void TDataSet::Next() {
    checkBrowseMode();
    if (m_current + 1 < static_cast<int>(m_rows.size())) {
        ++m_current;
        m_bof = m_eof = false;
        dataChanged();
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior() {
    checkBrowseMode();
    if (m_current > 0) {
        --m_current;
        m_bof = m_eof = false;
        dataChanged();
    } else {
        m_bof = true;
    }
}

int TDataSet::RecordCount() const {
    checkActive();
    return static_cast<int>(m_rows.size());
}

void TDataSet::Append() {
    checkBrowseMode();
    m_buffer.assign(m_columns.size(), db::Value{});
    m_modified.assign(m_columns.size(), false);
    m_state = dsInsert;
    try {
        initNewRecord();
    } catch (...) {
        Cancel();
        throw;
    }
    dataChanged();
}

void TDataSet::Edit() {
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_current < 0) {
        Append();
        return;
    }
    m_buffer = m_rows[static_cast<std::size_t>(m_current)].values;
    m_modified.assign(m_columns.size(), false);
    m_state = dsEdit;
    dataChanged();
}

void TDataSet::Post() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    db::ColumnValues changed;
    for (std::size_t i = 0; i < m_buffer.size(); ++i)
        if (m_modified[i])
            changed.emplace_back(static_cast<int>(i), m_buffer[i]);
    std::int64_t rowid = 0;
    if (m_state == dsInsert) {
        rowid = internalInsert(changed);
    } else {
        const db::Row &original = m_rows[static_cast<std::size_t>(m_current)];
        rowid = original.rowid;
        internalUpdate(original, changed);
    }
    m_state = dsBrowse;
    m_buffer.clear();
    m_modified.clear();
    requery(rowid);
    dataChanged();
    if (m_afterPost)
        m_afterPost(this);
}

void TDataSet::Cancel() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_state = dsBrowse;
    m_buffer.clear();
    m_modified.clear();
    dataChanged();
}

void TDataSet::Delete() {
    checkActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_current < 0)
        throw EDatabaseError(Name() + ": Cannot perform this operation on an empty dataset");
    const int index = m_current;
    internalDelete(m_rows[static_cast<std::size_t>(index)]);
    m_state = dsBrowse;
    m_buffer.clear();
    m_modified.clear();
    requery(std::nullopt);
    m_current = std::min(index, static_cast<int>(m_rows.size()) - 1);
    dataChanged();
}

void TDataSet::Refresh() {
    checkBrowseMode();
    requery(m_current >= 0 ? std::optional(m_rows[static_cast<std::size_t>(m_current)].rowid)
                           : std::nullopt);
    dataChanged();
}

void TDataSet::requery(std::optional<std::int64_t> keepRowid) {
    const int previous = m_current;
    m_rows = internalRead();
    m_current = m_rows.empty() ? -1 : std::clamp(previous, 0, static_cast<int>(m_rows.size()) - 1);
    if (keepRowid) {
        const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                     [&](const db::Row &row) { return row.rowid == *keepRowid; });
        if (it != m_rows.end())
            m_current = static_cast<int>(it - m_rows.begin());
    }
    m_bof = m_current <= 0;
    m_eof = m_rows.empty();
}

void TDataSet::dataChanged() {
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *source : sources)
        source->dataChanged();
}

TField *TDataSet::FindField(std::string_view fieldName) const {
    const auto it = std::find_if(m_fields.begin(), m_fields.end(),
                                 [&](TField *f) { return sameName(f->FieldName(), fieldName); });
    return it == m_fields.end() ? nullptr : *it;
}

TField *TDataSet::FieldByName(std::string_view fieldName) const {
    if (TField *field = FindField(fieldName))
        return field;
    throw EDatabaseError(Name() + ": Field '" + std::string(fieldName) + "' not found");
}

db::Value TDataSet::fieldValue(const TField &field) const {
    if (field.m_column < 0)
        return {};
    const auto column = static_cast<std::size_t>(field.m_column);
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer.at(column);
    if (m_current < 0)
        return {};
    return m_rows[static_cast<std::size_t>(m_current)].values.at(column);
}

void TDataSet::setFieldValue(const TField &field, const db::Value &value) {
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(Name() + ": Dataset not in edit or insert mode");
    const auto column = static_cast<std::size_t>(field.m_column);
    m_buffer.at(column) = value;
    m_modified.at(column) = true;
}

void TDataSet::addField(TField *field) {
    m_fields.push_back(field);
}

void TDataSet::removeField(TField *field) {
    std::erase(m_fields, field);
}

} // namespace quorin
