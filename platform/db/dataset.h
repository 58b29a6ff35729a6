// TDataSet: records, a current record and the browse/edit/insert cycle.
//
// States: dsInactive (closed), dsBrowse (open, moving between records),
// dsEdit (changing the current record, after Edit), dsInsert (a new record,
// after Append). Fields read the current record, or the edit buffer in the
// edit states; they can be set only in the edit states.
//
// The records are never all read: the data set holds a window of at most
// `window` records around the current one, in the source's order, and reads
// the next window when a move leaves it. So the size of a table costs
// neither memory nor time in Open, Post, Refresh or Delete.
//
// Every public operation runs under one time budget (db::Budget, 5 s in all,
// whatever detail tables follow it).
//
//   Open        the subclass opens its source (internalOpen), every field is
//               matched to its column (a persistent field without a column
//               fails with "<name>: Field 'X' not found" and the data set
//               stays closed; with no persistent fields, one field is made per
//               column), the first records are read and the first is current.
//   Close       pending changes are dropped, never posted; the source is
//               closed, the fields made on open are destroyed. Closing never
//               raises.
//   First/Next/Prior/Last   move; a pending edit is posted first. Bof is true
//               after First (and on an empty set), Eof after Last or a Next
//               past the end (and on an empty set).
//               A move is one step with every data set that follows it (a
//               detail table): when the move or any follower's re-read fails
//               (another program's lock, say), the data set and every
//               follower stay exactly where they were and the error, which
//               names the table that failed, is raised. So a detail never
//               shows or edits the previous master record's records while
//               the master shows another. The same holds for Open, Edit,
//               Append, Cancel and Refresh.
//   Append/Edit begin a new record (initNewRecord may preset fields) or a
//               change of the current one (Edit on an empty set appends).
//               Edit reads the current record again first: the edit starts
//               from what the table holds now; a record another program
//               deleted raises "Record/key deleted.".
//   Post        writes the record through the subclass (only the fields that
//               were set; a changed record only as it was read; with nothing
//               set, the record must still be there as read), returns to
//               dsBrowse, makes the posted record current (found by the
//               source's key, with its neighbours read around it), tells the
//               data sources, then calls AfterPost(this). Once written, the
//               post stands: when the records around it cannot be read, the
//               posted record alone is current until the next move, and a
//               follower's failure to follow is its own, not the post's.
//               A refused write raises (naming the table) and leaves the data
//               set in its edit state with the typed values; AfterPost is not
//               called. Refresh or Cancel then Edit gets the record as it is
//               now. Post in dsBrowse does nothing. Post and Delete cannot be
//               undone once written: a follower that cannot follow them is
//               left empty, and reads its first records again at its next
//               move, Refresh, Edit or Append, which then goes on from there;
//               its next Delete reads them again and deletes nothing, saying
//               so.
//   Cancel      drops the buffer and returns to dsBrowse.
//   Delete      deletes the current record as it was read (cancels a
//               pending append); a record changed since raises as Post does.
//               The next record in order becomes current.
//   Refresh     reads the records around the current one again; the current
//               record is found by the source's key, and when it is gone the
//               next one in order becomes current (the last one when none
//               follows). A pending edit is posted first, unless its last post
//               was refused as "Record changed by another user" or
//               "Record/key deleted." (EDatabaseError::refusal()): only then
//               are the typed values dropped. After any other failure of the
//               post (a lock not had within the budget, a read-only file)
//               Refresh posts them again, and when that fails too, raises
//               and keeps them.
//   RecordCount, RecNo  counted by the source (SQLite's count over the index
//               of the order: linear in the records counted, but inside
//               SQLite, some 10-100 ms per million records with the index,
//               within the operation's 5 s budget, else EDatabaseError) once,
//               and kept until a change of the file is seen (another
//               program's commit, by SQLite's data_version, or a write of
//               this program); moves keep RecNo up to date without counting,
//               and Last gives it from RecordCount.
//   release()   closes without telling the followers (they are released
//               too): how a data module lets its tables go, without any
//               follower reading again on the way out.
//
// Every change of the current record or of the records is passed to the data
// sources bound to this data set (TDataSource::dataChanged), which is how
// detail tables follow their master.
#pragma once

#include "platform/db/component.h"
#include "platform/db/engine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quorin {

class TDataSource;
class TField;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent *owner = nullptr);
    ~TDataSet() override;

    bool Active() const { return m_state != dsInactive; }
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    TDataSetState State() const { return m_state; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 with no current record
    bool IsEmpty() const { return m_rows.empty(); }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Re-reads the records, keeping the current one when it is still there.
    void Refresh();
    // Closes without telling the followers (see above); raises nothing.
    void release() noexcept;

    // How many records the data set holds in memory at most.
    static constexpr int window = 32;

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField *Fields(int index) const { return m_fields.at(index); }
    TField *FindField(std::string_view fieldName) const;
    TField *FieldByName(std::string_view fieldName) const; // EDatabaseError when absent

    const TDataSetNotifyEvent &AfterPost() const { return m_afterPost; }
    void setAfterPost(TDataSetNotifyEvent handler) { m_afterPost = std::move(handler); }

protected:
    // The subclass's source. internalOpen returns its columns; internalRead
    // the records in order as `seek` asks (db::Seek); internalCount how many
    // there are, or with `before` how many come before that record;
    // internalLocate a record as read, as the source holds it now (nothing
    // when gone). The writes return once the change is stored, with the
    // record as stored.
    virtual std::vector<db::Column> internalOpen() = 0;
    virtual void internalClose() = 0;
    virtual std::vector<db::Row> internalRead(const db::Seek &seek) = 0;
    virtual std::int64_t internalCount(const db::Row *before) const = 0;
    virtual db::DataVersion internalVersion() const = 0;
    virtual std::optional<db::Row> internalLocate(const db::Row &row) = 0;
    // internalUpdate and internalDelete are given the record as it was read,
    // and refuse it when it has changed since (EDatabaseError).
    virtual db::Row internalInsert(const db::ColumnValues &values) = 0;
    virtual db::Row internalUpdate(const db::Row &original, const db::ColumnValues &values) = 0;
    virtual void internalDelete(const db::Row &original) = 0;
    // How errors of this data set begin: its name and ": ".
    virtual std::string errorContext() const { return Name() + ": "; }
    virtual void initNewRecord() {}

    // Column index of a field name (letter case ignored), or -1.
    int columnIndex(std::string_view fieldName) const;
    // Posts a pending edit, if any.
    void checkBrowseMode();
    // Drops a pending edit, if any, without telling anyone.
    void dropEdit();
    // Reads the first records again (the pending edit posted first).
    void readFirst();
    // Reads the first records again after the source's filter changed; a
    // failure leaves the data set empty until its next read.
    void readAfterFilterChange(bool quietly);
    // The data set could not follow a change of its source's filter: it
    // shows nothing, and its next operation reads again.
    void followFailed();
    // Saves the data set's place for the step under way (see First), so that
    // a failure of the step puts it back.
    void rememberPlace();
    // The source's filter of the last read (a detail's master values).
    db::ColumnValues m_readFilter;
    // Subclasses must close in their own destructor, while their part exists.
    void closeBeforeDestruction();

private:
    friend class TField;
    friend class TDataSource;
    class Step;

    // Everything that says where the data set is.
    struct Place {
        TDataSetState state;
        std::vector<db::Row> rows;
        int current;
        bool windowAtStart, windowAtEnd, bof, eof;
        int recNo;
        db::DataVersion recNoVersion;
        std::vector<db::Value> buffer;
        std::vector<bool> modified;
        bool postRefused;
        bool mustReread;
        db::ColumnValues readFilter;
    };
    Place place() const;
    bool hasFollowers() const;
    void restorePlace(Place place);
    // Reads again when an earlier change could not be followed.
    void readIfBehind();

    void checkActive() const;
    // Reads the window around `row` (included when `found`, else the next
    // one in order becomes current).
    void position(const db::Row &row);
    void loadFirst();
    void loadLast();
    void dataChanged();
    // Tells the followers, whose failures are their own.
    void dataChangedQuietly() noexcept;
    db::Value fieldValue(const TField &field) const;
    void setFieldValue(const TField &field, const db::Value &value);
    void addField(TField *field);
    void removeField(TField *field);
    void bindFields(const std::vector<db::Column> &columns);

    TDataSetState m_state = dsInactive;
    std::vector<TField *> m_fields;                    // in data set order
    std::vector<std::unique_ptr<TField>> m_madeFields; // made on open
    std::vector<TDataSource *> m_sources;
    std::vector<db::Column> m_columns;
    std::vector<db::Row> m_rows; // the window, in order
    int m_current = -1;          // in the window
    bool m_windowAtStart = true; // the window's first record is the first
    bool m_windowAtEnd = true;   // the window's last record is the last
    bool m_bof = true;
    bool m_eof = true;
    mutable int m_recNo = 0;                // 0: not known yet
    mutable db::DataVersion m_recNoVersion; // of the file when m_recNo was known
    mutable std::int64_t m_count = -1;      // RecordCount, -1: not known
    mutable db::DataVersion m_countVersion;
    mutable db::ColumnValues m_countFilter;
    bool m_mustReread = false;       // a change of the filter could not be followed
    std::vector<db::Value> m_buffer; // per column, in the edit states
    std::vector<bool> m_modified;
    bool m_postRefused = false; // the last post was refused: record changed or deleted
    TDataSetNotifyEvent m_afterPost;
};

} // namespace quorin
