#include "platform/db/dataset.h"

#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/datasource.h"
#include "platform/db/datefield.h"
#include "platform/db/dberror.h"
#include "platform/db/floatfield.h"
#include "platform/db/smallintfield.h"
#include "platform/db/stringfield.h"
#include "platform/rtl/asciicase.h"

#include <algorithm>

namespace quorin {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

// A field for a column of a table without persistent fields, by the
// column's declared type (SQLite's affinity words; sizes from "(n)").
std::unique_ptr<TField> makeField(const db::Column &column) {
    std::string type = column.declaredType;
    for (char &c : type)
        c = upperAscii(c);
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
    // Closing drops a pending edit and raises nothing.
    setActive(false);
}

void TDataSet::setActive(bool active) {
    if (active == Active())
        return;
    db::Budget budget;
    if (active) {
        m_columns = internalOpen();
        try {
            bindFields(m_columns);
            m_state = dsBrowse;
            loadFirst();
        } catch (...) {
            m_state = dsInactive;
            m_rows.clear();
            m_current = -1;
            m_madeFields.clear();
            internalClose();
            throw;
        }
        dataChanged();
    } else {
        m_state = dsInactive;
        m_buffer.clear();
        m_modified.clear();
        m_postRefused = false;
        m_rows.clear();
        m_current = -1;
        m_recNo = 0;
        m_bof = m_eof = true;
        m_madeFields.clear();
        for (TField *field : m_fields)
            field->m_column = -1;
        internalClose();
        dataChangedQuietly();
    }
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

void TDataSet::dropEdit() {
    m_state = dsBrowse;
    m_buffer.clear();
    m_modified.clear();
    m_postRefused = false;
}

void TDataSet::loadFirst() {
    m_rows = internalRead({nullptr, true, false, window});
    m_current = m_rows.empty() ? -1 : 0;
    m_windowAtStart = true;
    m_windowAtEnd = static_cast<int>(m_rows.size()) < window;
    m_bof = true;
    m_eof = m_rows.empty();
    m_recNo = m_rows.empty() ? 0 : 1;
}

void TDataSet::loadLast() {
    m_rows = internalRead({nullptr, false, false, window});
    std::reverse(m_rows.begin(), m_rows.end());
    m_current = static_cast<int>(m_rows.size()) - 1;
    m_windowAtEnd = true;
    m_windowAtStart = static_cast<int>(m_rows.size()) < window;
    m_eof = true;
    m_bof = m_rows.empty();
    m_recNo = 0;
}

void TDataSet::position(const db::Row &row) {
    const int half = window / 2;
    std::vector<db::Row> before = internalRead({&row, false, false, half});
    std::vector<db::Row> after = internalRead({&row, true, true, window - half});
    const int ahead = static_cast<int>(before.size());
    m_windowAtStart = ahead < half;
    m_windowAtEnd = static_cast<int>(after.size()) < window - half;
    std::reverse(before.begin(), before.end());
    m_rows = std::move(before);
    const bool following = !after.empty();
    for (db::Row &r : after)
        m_rows.push_back(std::move(r));
    m_current = following ? ahead : ahead - 1;
    m_bof = m_current <= 0 && m_windowAtStart;
    m_eof = m_rows.empty() || (!following && m_windowAtEnd);
    m_recNo = 0;
}

void TDataSet::readFirst() {
    checkBrowseMode();
    loadFirst();
    dataChanged();
}

void TDataSet::readAfterFilterChange(bool quietly) {
    dropEdit();
    try {
        loadFirst();
    } catch (...) {
        m_rows.clear();
        m_current = -1;
        m_recNo = 0;
        m_bof = m_eof = true;
        if (!quietly)
            throw;
    }
    if (quietly)
        dataChangedQuietly();
    else
        dataChanged();
}

void TDataSet::First() {
    checkBrowseMode();
    db::Budget budget;
    if (m_windowAtStart) {
        m_current = m_rows.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_rows.empty();
        m_recNo = m_rows.empty() ? 0 : 1;
    } else {
        loadFirst();
    }
    dataChanged();
}

void TDataSet::Last() {
    checkBrowseMode();
    db::Budget budget;
    if (m_windowAtEnd) {
        m_current = static_cast<int>(m_rows.size()) - 1;
        m_eof = true;
        m_bof = m_rows.empty();
        if (m_windowAtStart)
            m_recNo = m_current + 1;
        else
            m_recNo = 0;
    } else {
        loadLast();
    }
    dataChanged();
}

void TDataSet::Next() {
    checkBrowseMode();
    db::Budget budget;
    if (m_current + 1 < static_cast<int>(m_rows.size())) {
        ++m_current;
    } else if (m_current >= 0 && !m_windowAtEnd) {
        std::vector<db::Row> rows =
            internalRead({&m_rows[static_cast<std::size_t>(m_current)], true, false, window - 1});
        if (rows.empty()) {
            m_windowAtEnd = true;
            m_eof = true;
            return;
        }
        m_windowAtStart = m_windowAtStart && m_current == 0;
        m_windowAtEnd = static_cast<int>(rows.size()) < window - 1;
        db::Row current = std::move(m_rows[static_cast<std::size_t>(m_current)]);
        m_rows.clear();
        m_rows.push_back(std::move(current));
        for (db::Row &row : rows)
            m_rows.push_back(std::move(row));
        m_current = 1;
    } else {
        m_eof = true;
        return;
    }
    if (m_recNo > 0)
        ++m_recNo;
    m_bof = m_eof = false;
    dataChanged();
}

void TDataSet::Prior() {
    checkBrowseMode();
    db::Budget budget;
    if (m_current > 0) {
        --m_current;
    } else if (m_current == 0 && !m_windowAtStart) {
        std::vector<db::Row> rows = internalRead({&m_rows.front(), false, false, window - 1});
        if (rows.empty()) {
            m_windowAtStart = true;
            m_bof = true;
            return;
        }
        m_windowAtEnd = m_windowAtEnd && m_rows.size() == 1;
        m_windowAtStart = static_cast<int>(rows.size()) < window - 1;
        db::Row current = std::move(m_rows.front());
        std::reverse(rows.begin(), rows.end());
        m_rows = std::move(rows);
        m_rows.push_back(std::move(current));
        m_current = static_cast<int>(m_rows.size()) - 2;
    } else {
        m_bof = true;
        return;
    }
    if (m_recNo > 0)
        --m_recNo;
    m_bof = m_eof = false;
    dataChanged();
}

int TDataSet::RecordCount() const {
    checkActive();
    return static_cast<int>(internalCount(nullptr));
}

int TDataSet::RecNo() const {
    if (m_state == dsInactive || m_current < 0)
        return 0;
    if (m_state == dsInsert)
        return 0;
    if (m_recNo == 0) {
        if (m_windowAtStart)
            m_recNo = m_current + 1;
        else
            m_recNo =
                static_cast<int>(internalCount(&m_rows[static_cast<std::size_t>(m_current)])) + 1;
    }
    return m_recNo;
}

void TDataSet::Append() {
    checkBrowseMode();
    m_buffer.assign(m_columns.size(), db::Value{});
    m_modified.assign(m_columns.size(), false);
    m_postRefused = false;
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
    db::Budget budget;
    db::Row &current = m_rows[static_cast<std::size_t>(m_current)];
    std::optional<db::Row> now = internalLocate(current);
    if (!now)
        throw EDatabaseError(errorContext() + "Record/key deleted.");
    current = std::move(*now);
    m_buffer = current.values;
    m_modified.assign(m_columns.size(), false);
    m_postRefused = false;
    m_state = dsEdit;
    dataChanged();
}

void TDataSet::Post() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    db::Budget budget;
    db::ColumnValues changed;
    for (std::size_t i = 0; i < m_buffer.size(); ++i)
        if (m_modified[i])
            changed.emplace_back(static_cast<int>(i), m_buffer[i]);
    db::Row written;
    try {
        if (m_state == dsInsert)
            written = internalInsert(changed);
        else
            written = internalUpdate(m_rows[static_cast<std::size_t>(m_current)], changed);
    } catch (...) {
        m_postRefused = true;
        throw;
    }
    // Written: from here on nothing turns the post into a failure.
    dropEdit();
    try {
        position(written);
    } catch (...) {
        // The neighbours are read at the next move.
        m_rows.clear();
        m_rows.push_back(std::move(written));
        m_current = 0;
        m_windowAtStart = m_windowAtEnd = false;
        m_bof = m_eof = false;
        m_recNo = 0;
    }
    dataChangedQuietly();
    if (m_afterPost)
        m_afterPost(this);
}

void TDataSet::Cancel() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    dropEdit();
    dataChanged();
}

void TDataSet::Delete() {
    checkActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_current < 0)
        throw EDatabaseError(errorContext() + "Cannot perform this operation on an empty dataset");
    db::Budget budget;
    const db::Row gone = m_rows[static_cast<std::size_t>(m_current)];
    internalDelete(gone);
    dropEdit();
    try {
        position(gone);
    } catch (...) {
        // Deleted all the same; the window goes without it until the next
        // read.
        m_rows.erase(m_rows.begin() + m_current);
        m_current = std::min(m_current, static_cast<int>(m_rows.size()) - 1);
        m_bof = m_current <= 0 && m_windowAtStart;
        m_eof = m_rows.empty();
        m_recNo = 0;
    }
    dataChangedQuietly();
}

void TDataSet::Refresh() {
    checkActive();
    db::Budget budget;
    if ((m_state == dsEdit || m_state == dsInsert) && m_postRefused)
        dropEdit();
    checkBrowseMode();
    if (m_current < 0) {
        loadFirst();
    } else {
        const db::Row &current = m_rows[static_cast<std::size_t>(m_current)];
        std::optional<db::Row> now = internalLocate(current);
        position(now ? *now : current);
    }
    dataChanged();
}

void TDataSet::dataChanged() {
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *source : sources)
        source->dataChanged();
}

void TDataSet::dataChangedQuietly() noexcept {
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *source : sources) {
        try {
            source->dataChanged();
        } catch (...) {
            // A follower that cannot follow keeps what it showed; its own
            // next operation reads again and reports.
        }
    }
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
