/*
 * Drives a cursor over a subclass's source through a small window of rows, with a buffer for the
 * one record being changed. Opening binds the fields to columns and reads the first window; moves
 * shift m_current and read more rows only at the window's edge; Post and Delete write first and
 * then read the surroundings with position. Moves, Edit, Append and Refresh open a Step before
 * they change place, tell the followers through dataChanged and call done() last, so an exception
 * on the way puts the saved places back. After a write, a cancel or a close, followers are told
 * quietly instead.
 */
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
#include <exception>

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
    // The order of the tests matters. SMALLINT also contains INT, so it is asked first; DATETIME
    // and TIMESTAMP contain TIME, so they become text fields and not dates.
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
        // VARCHAR(40) gives 40 and plain TEXT keeps 255. For "(0)" or a bracket without a number
        // atoi gives 0, which is raised to 1.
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

// One step of a data set and the data sets that follow it: each one's place
// is saved before it changes, and when the step fails every one of them is
// put back. Only the outermost step of the thread keeps places; a data set
// nobody follows needs none (its own read fails before it changes).
class TDataSet::Step {
public:
    // The first step on the thread whose set has followers becomes the outermost. Steps opened
    // inside it only add their set to its list, and their own done() has no effect.
    explicit Step(TDataSet &set) {
        if (!s_outer && set.hasFollowers()) {
            s_outer = this;
            m_outer = true;
        }
        remember(set);
    }
    ~Step() {
        if (!m_outer)
            return;
        // Cleared before the places are put back, and also on success, so that no later step can
        // reach this object and the next one can be outermost.
        s_outer = nullptr;
        if (!m_done)
            for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
                it->first->restorePlace(std::move(it->second));
    }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;
    void done() { m_done = true; }

    static void remember(TDataSet &set) {
        if (!s_outer)
            return;
        // The first place saved wins: a second save within the same step would hold a state
        // already changed, and restoring it would stop halfway.
        for (const auto &saved : s_outer->m_saved)
            if (saved.first == &set)
                return;
        s_outer->m_saved.emplace_back(&set, set.place());
    }

private:
    static thread_local Step *s_outer;
    bool m_outer = false;
    bool m_done = false;
    std::vector<std::pair<TDataSet *, Place>> m_saved;
};

thread_local TDataSet::Step *TDataSet::Step::s_outer = nullptr;

TDataSet::TDataSet(TComponent *owner) : TComponent(owner) {}

// A bound source counts only when something is linked to it.
bool TDataSet::hasFollowers() const {
    return std::any_of(m_sources.begin(), m_sources.end(),
                       [](const TDataSource *source) { return !source->m_links.empty(); });
}

// The values stand in the order of Place's members, as the initialisation goes by position. State
// added to the cursor must be added there, here and in restorePlace, or a failed step leaves it
// changed. The kept count is not part of it, as RecordCount checks that against version and filter
// itself.
TDataSet::Place TDataSet::place() const {
    return {m_state,    m_rows,        m_current,    m_windowAtStart, m_windowAtEnd,
            m_bof,      m_eof,         m_recNo,      m_recNoVersion,  m_buffer,
            m_modified, m_postRefused, m_mustReread, m_readFilter};
}

void TDataSet::restorePlace(Place place) {
    m_state = place.state;
    m_rows = std::move(place.rows);
    m_current = place.current;
    m_windowAtStart = place.windowAtStart;
    m_windowAtEnd = place.windowAtEnd;
    m_bof = place.bof;
    m_eof = place.eof;
    m_recNo = place.recNo;
    m_recNoVersion = place.recNoVersion;
    m_buffer = std::move(place.buffer);
    m_modified = std::move(place.modified);
    m_postRefused = place.postRefused;
    m_mustReread = place.mustReread;
    m_readFilter = std::move(place.readFilter);
}

void TDataSet::rememberPlace() {
    Step::remember(*this);
}

// Sources and persistent fields can outlive the data set, so their pointers back to it are
// cleared.
TDataSet::~TDataSet() {
    for (TDataSource *source : m_sources)
        source->m_dataSet = nullptr;
    m_madeFields.clear();
    for (TField *field : m_fields)
        field->m_dataSet = nullptr;
}

// Once ~TDataSet runs, internalClose would resolve to the pure virtual of this class, so the close
// has to come earlier.
void TDataSet::closeBeforeDestruction() {
    // Closing drops a pending edit and raises nothing.
    setActive(false);
}

void TDataSet::setActive(bool active) {
    if (active == Active())
        return;
    db::Budget budget;
    if (active) {
        // Outside the try: when internalOpen throws, the data set is still inactive and
        // internalClose is not called for it.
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
        // The followers follow, or the open does not happen.
        std::exception_ptr failure;
        {
            // The inner block ends the step before release is called. Its destructor first puts
            // this set and its followers back, and only then is this set closed; a release inside
            // the catch would be undone by the step, leaving the state open over a closed source.
            Step step(*this);
            try {
                dataChanged();
                step.done();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            release();
            std::rethrow_exception(failure);
        }
    } else {
        // Released before the followers are told, so they find the master already closed.
        release();
        dataChangedQuietly();
    }
}

void TDataSet::release() noexcept {
    if (!Active())
        return;
    m_state = dsInactive;
    m_buffer.clear();
    m_modified.clear();
    m_postRefused = false;
    m_mustReread = false;
    m_rows.clear();
    m_current = -1;
    m_recNo = 0;
    // Makes RecordCount count afresh after the next open.
    m_count = -1;
    m_readFilter.clear();
    m_bof = m_eof = true;
    m_madeFields.clear();
    // Fields that outlive the close read as null from here on, until bindFields matches them to a
    // column again.
    for (TField *field : m_fields)
        field->m_column = -1;
    internalClose();
}

void TDataSet::bindFields(const std::vector<db::Column> &columns) {
    // Fields are made only when there are none at all. With a single persistent field present, the
    // columns it does not name get no field.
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

// Post may throw, for instance when the write is refused; the operation that called this then does
// not begin and the edit stays pending.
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

// The read comes before the first assignment to the cursor, so when it throws the old window and
// position are intact.
void TDataSet::loadFirst() {
    m_rows = internalRead({nullptr, true, false, window});
    m_current = m_rows.empty() ? -1 : 0;
    m_windowAtStart = true;
    // Fewer rows than asked for prove that the end was reached: 10 rows set the flag. Exactly 32
    // do not, even if the table has no more; the next read past them comes back empty and sets it
    // then.
    m_windowAtEnd = static_cast<int>(m_rows.size()) < window;
    m_bof = true;
    m_eof = m_rows.empty();
    m_recNo = m_rows.empty() ? 0 : 1;
    // An empty version marks a record number that is known from the window and needs no check
    // against the file.
    m_recNoVersion = {};
    m_mustReread = false;
}

void TDataSet::loadLast() {
    m_rows = internalRead({nullptr, false, false, window});
    // The rows were read backwards from the end, while the window is kept in the source's order.
    std::reverse(m_rows.begin(), m_rows.end());
    m_current = static_cast<int>(m_rows.size()) - 1;
    m_windowAtEnd = true;
    m_windowAtStart = static_cast<int>(m_rows.size()) < window;
    m_eof = true;
    m_bof = m_rows.empty();
    m_recNo = 0;
    m_mustReread = false;
}

// Splits the window around the row, 16 before it and 16 from it onwards. For record 40 of 100 it
// reads 24 to 39 and 40 to 55, and m_current is 16. Both reads finish before the cursor changes,
// so a failure leaves it as it was, and `row` may refer into m_rows.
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
    // When the row is gone, the first row after it has taken its index. With nothing after it the
    // last row before it is current, and -1 results when there is none either.
    m_current = following ? ahead : ahead - 1;
    m_bof = m_current <= 0 && m_windowAtStart;
    m_eof = m_rows.empty() || (!following && m_windowAtEnd);
    m_recNo = 0;
    m_mustReread = false;
}

void TDataSet::readFirst() {
    checkBrowseMode();
    Step step(*this);
    loadFirst();
    dataChanged();
    step.done();
}

// Shows an empty set but marks it with m_mustReread, which tells this emptiness from that of a
// source without records. The place is saved first, so an enclosing step can still put the old
// records back.
void TDataSet::followFailed() {
    rememberPlace();
    if (m_state != dsBrowse)
        dropEdit();
    m_rows.clear();
    m_current = -1;
    m_recNo = 0;
    m_bof = m_eof = true;
    m_windowAtStart = m_windowAtEnd = true;
    m_mustReread = true;
    dataChangedQuietly();
}

// A pending edit is dropped here, not posted. When not quiet, a failure is thrown on and the
// enclosing step restores the saved place, edit included; when quiet, the change of the master
// stands and this set goes empty.
void TDataSet::readAfterFilterChange(bool quietly) {
    rememberPlace();
    dropEdit();
    try {
        loadFirst();
    } catch (...) {
        if (!quietly)
            throw;
        followFailed();
        return;
    }
    if (quietly)
        dataChangedQuietly();
    else
        dataChanged();
}

// Does nothing in the edit states, where a new window would take the record away from under the
// buffer.
void TDataSet::readIfBehind() {
    if (!m_mustReread || m_state != dsBrowse)
        return;
    Step step(*this);
    loadFirst();
    dataChanged();
    step.done();
}

void TDataSet::First() {
    // The post comes before the step opens. A place saved earlier would still hold the edit, and a
    // failed move would bring back values that are already written.
    checkBrowseMode();
    db::Budget budget;
    Step step(*this);
    // A window that starts at the first record is reused without a read, so changes made by others
    // do not show until a read takes place.
    if (m_windowAtStart && !m_mustReread) {
        m_current = m_rows.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_rows.empty();
        m_recNo = m_rows.empty() ? 0 : 1;
    } else {
        loadFirst();
    }
    dataChanged();
    step.done();
}

void TDataSet::Last() {
    checkBrowseMode();
    db::Budget budget;
    Step step(*this);
    if (m_windowAtEnd && !m_mustReread) {
        const int last = static_cast<int>(m_rows.size()) - 1;
        // From a window that starts at the first record the number is exact. Otherwise a known
        // number moves by the distance: record 70 at index 5 of 32 rows becomes 96 at index 31. An
        // unknown one stays 0 for RecNo to work out.
        if (m_windowAtStart) {
            m_recNo = last + 1;
            m_recNoVersion = {};
        } else if (m_recNo > 0) {
            m_recNo += last - m_current;
        }
        m_current = last;
        m_eof = true;
        m_bof = m_rows.empty();
    } else {
        loadLast();
    }
    dataChanged();
    step.done();
}

void TDataSet::Next() {
    checkBrowseMode();
    db::Budget budget;
    Step step(*this);
    // After a failed follow this makes the first record current, and the move then goes on from it
    // to the second.
    readIfBehind();
    if (m_current + 1 < static_cast<int>(m_rows.size())) {
        ++m_current;
    } else if (m_current >= 0 && !m_windowAtEnd) {
        // Reads one row less than a full window, as the current record is kept in front of them.
        // Prior can then step back to it without a read.
        std::vector<db::Row> rows =
            internalRead({&m_rows[static_cast<std::size_t>(m_current)], true, false, window - 1});
        // Nothing follows: the current record stays and only Eof changes, so the followers are not
        // told.
        if (rows.empty()) {
            m_windowAtEnd = true;
            m_eof = true;
            step.done();
            return;
        }
        // The new window begins with the current record, so it starts at the first record only if
        // that record was the first.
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
        step.done();
        return;
    }
    // Keeps a known number right without counting, even after the window has left the start: 32
    // becomes 33.
    if (m_recNo > 0)
        ++m_recNo;
    m_bof = m_eof = false;
    dataChanged();
    step.done();
}

void TDataSet::Prior() {
    checkBrowseMode();
    db::Budget budget;
    Step step(*this);
    readIfBehind();
    if (m_current > 0) {
        --m_current;
    } else if (m_current == 0 && !m_windowAtStart) {
        std::vector<db::Row> rows = internalRead({&m_rows.front(), false, false, window - 1});
        // Bof becomes true only on trying to pass the first record, not on reaching it, so a loop
        // until Bof visits the first record too.
        if (rows.empty()) {
            m_windowAtStart = true;
            m_bof = true;
            step.done();
            return;
        }
        // The current record becomes the last of the new window, which therefore reaches the end
        // only if the old one held nothing after it.
        m_windowAtEnd = m_windowAtEnd && m_rows.size() == 1;
        m_windowAtStart = static_cast<int>(rows.size()) < window - 1;
        db::Row current = std::move(m_rows.front());
        std::reverse(rows.begin(), rows.end());
        m_rows = std::move(rows);
        m_rows.push_back(std::move(current));
        // The last index holds the old current record, the one before it the record moved to: with
        // 31 rows read, index 30 of 32.
        m_current = static_cast<int>(m_rows.size()) - 2;
    } else {
        m_bof = true;
        step.done();
        return;
    }
    if (m_recNo > 0)
        --m_recNo;
    m_bof = m_eof = false;
    dataChanged();
    step.done();
}

int TDataSet::RecordCount() const {
    checkActive();
    db::Budget budget;
    // Taken before counting: a commit that lands in between leaves the older version stored, and
    // the next call counts again.
    const db::DataVersion version = internalVersion();
    // The filter is compared as well, since a detail's count changes with its master values while
    // the file stays the same.
    if (m_count < 0 || version != m_countVersion || m_readFilter != m_countFilter) {
        m_count = internalCount(nullptr);
        m_countVersion = version;
        m_countFilter = m_readFilter;
    }
    return static_cast<int>(m_count);
}

int TDataSet::RecNo() const {
    if (m_state == dsInactive || m_current < 0)
        return 0;
    if (m_state == dsInsert)
        return 0;
    if (m_recNo > 0 && m_recNoVersion == db::DataVersion{})
        return m_recNo; // known from the window itself
    if (m_windowAtStart) {
        m_recNo = m_current + 1;
        m_recNoVersion = {};
        return m_recNo;
    }
    db::Budget budget;
    const db::DataVersion version = internalVersion();
    if (m_recNo > 0 && m_recNoVersion == version)
        return m_recNo;
    // The last record's number is the total, which may already be known. For others the records
    // before it are counted: 40 before it make it number 41.
    const bool last = m_windowAtEnd && m_current + 1 == static_cast<int>(m_rows.size());
    if (last)
        m_recNo = RecordCount();
    else
        m_recNo = static_cast<int>(internalCount(&m_rows[static_cast<std::size_t>(m_current)])) + 1;
    m_recNoVersion = version;
    return m_recNo;
}

void TDataSet::Append() {
    checkBrowseMode();
    db::Budget budget;
    Step step(*this);
    readIfBehind();
    // m_current is left alone, so a Cancel returns to the record that was current before.
    m_buffer.assign(m_columns.size(), db::Value{});
    m_modified.assign(m_columns.size(), false);
    m_postRefused = false;
    m_state = dsInsert;
    // Fields can be set only in an edit state, so dsInsert is entered before initNewRecord, and
    // its presets are marked as modified and written by Post. The catch is needed because a set
    // without followers has no saved place to return to.
    try {
        initNewRecord();
    } catch (...) {
        dropEdit();
        throw;
    }
    dataChanged();
    step.done();
}

void TDataSet::Edit() {
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    db::Budget budget;
    Step step(*this);
    readIfBehind();
    if (m_current < 0) {
        Append();
        step.done();
        return;
    }
    db::Row &current = m_rows[static_cast<std::size_t>(m_current)];
    std::optional<db::Row> now = internalLocate(current);
    if (!now)
        throw EDatabaseError(errorContext() + "Record/key deleted.", 0,
                             EDatabaseError::RecordDeleted);
    // The window takes the fresh record too, as Post hands this row to internalUpdate as the
    // original to compare with.
    current = std::move(*now);
    m_buffer = current.values;
    m_modified.assign(m_columns.size(), false);
    m_postRefused = false;
    m_state = dsEdit;
    dataChanged();
    step.done();
}

void TDataSet::Post() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    db::Budget budget;
    db::ColumnValues changed;
    // Fields that were not set are left out of the write. The list may be empty, and the write is
    // still made, so the subclass can check that the record is there.
    for (std::size_t i = 0; i < m_buffer.size(); ++i)
        if (m_modified[i])
            changed.emplace_back(static_cast<int>(i), m_buffer[i]);
    db::Row written;
    try {
        if (m_state == dsInsert)
            written = internalInsert(changed);
        else
            written = internalUpdate(m_rows[static_cast<std::size_t>(m_current)], changed);
    } catch (const EDatabaseError &e) {
        // Only a record changed or deleted by another program makes the
        // typed values go at the next Refresh.
        m_postRefused = e.refusal() != EDatabaseError::NotRefused;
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
        // Both flags are false so that the next move reads on either side, and so that RecNo
        // counts and does not take the index for the number.
        m_windowAtStart = m_windowAtEnd = false;
        m_bof = m_eof = false;
        m_recNo = 0;
    }
    dataChangedQuietly();
    // Called last, when the data set is in dsBrowse with the posted record current, so the handler
    // may move or edit.
    if (m_afterPost)
        m_afterPost(this);
}

void TDataSet::Cancel() {
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    dropEdit();
    dataChangedQuietly();
}

void TDataSet::Delete() {
    checkActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    db::Budget budget;
    // The record read again need not be the one the caller meant to delete, so this path ends in
    // an error even when the read succeeds.
    if (m_mustReread && m_state == dsBrowse) {
        readIfBehind();
        throw EDatabaseError(errorContext() +
                             "the records were read again, as the master record changed; "
                             "nothing was deleted");
    }
    if (m_current < 0)
        throw EDatabaseError(errorContext() + "Cannot perform this operation on an empty dataset");
    // A copy, as position and the catch below replace or erase the row in the window.
    const db::Row gone = m_rows[static_cast<std::size_t>(m_current)];
    internalDelete(gone);
    // Only after the delete went through: when it is refused, a pending edit is kept.
    dropEdit();
    try {
        position(gone);
    } catch (...) {
        // Deleted all the same; the window goes without it until the next
        // read.
        m_rows.erase(m_rows.begin() + m_current);
        // The following row has moved into the freed index. When the last one was deleted, the
        // index steps back: 4 of 5 rows becomes 3, and a lone row leaves -1.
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
    Step step(*this);
    if (m_current < 0 || m_mustReread) {
        loadFirst();
    } else {
        const db::Row &current = m_rows[static_cast<std::size_t>(m_current)];
        // Kept aside because position sets m_recNo to 0.
        const int recNo = m_recNo;
        const db::DataVersion recNoVersion = m_recNoVersion;
        std::optional<db::Row> now;
        try {
            now = internalLocate(current);
        } catch (const EDatabaseError &e) {
            if (e.refusal() == EDatabaseError::NotRefused)
                throw;
            // Not to be told from others: as gone, the next one is current.
        }
        // Compared before position runs, which replaces the rows that `current` refers to.
        const bool same = now && now->rowid == current.rowid && now->values == current.values;
        position(now ? *now : current);
        // A counted number still holds while the record and the file's version are the same. One
        // taken from the window carries an empty version and is worked out anew.
        if (same && recNo > 0 && recNoVersion != db::DataVersion{} &&
            recNoVersion == internalVersion()) {
            m_recNo = recNo; // nothing changed since it was counted
            m_recNoVersion = recNoVersion;
        }
    }
    dataChanged();
    step.done();
}

void TDataSet::dataChanged() {
    // A copy, so the loop survives a change of m_sources during a call. The first exception ends
    // the loop, and the caller's step then puts back what had already followed.
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *source : sources)
        source->dataChanged();
}

void TDataSet::dataChangedQuietly() noexcept {
    // A follower that cannot follow shows nothing; its own next operation
    // reads again and reports.
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *source : sources)
        source->dataChangedQuietly();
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

// In the edit states the buffer answers, so during Append a reader gets the new record's nulls and
// presets and not the record at m_current. An unbound field or an empty set reads as null.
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
    // For an unbound field -1 turns into a huge index, and at() throws before anything is stored.
    // Setting the value a field already has still marks it as modified.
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
