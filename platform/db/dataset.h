// TDataSet: records, a current record and the browse/edit/insert cycle.
//
// States: dsInactive (closed), dsBrowse (open, moving between records),
// dsEdit (changing the current record, after Edit), dsInsert (a new record,
// after Append). Fields read the current record, or the edit buffer in the
// edit states; they can be set only in the edit states.
//
//   Open        the subclass opens its source (internalOpen), every field is
//               matched to its column (a persistent field without a column
//               fails with "<name>: Field 'X' not found" and the data set
//               stays closed; with no persistent fields, one field is made per
//               column), the records are read and the first is current.
//   Close       pending changes are dropped, the source is closed, the fields
//               made on open are destroyed.
//   First/Next/Prior/Last   move; a pending edit is posted first. Bof is true
//               after First (and on an empty set), Eof after Last or a Next
//               past the end (and on an empty set).
//   Append/Edit begin a new record (initNewRecord may preset fields) or a
//               change of the current one (Edit on an empty set appends).
//   Post        writes the record through the subclass (only the fields that
//               were set; a changed record only as it was read), returns to
//               dsBrowse, re-reads the records, makes the posted record
//               current, tells the data sources, then calls AfterPost(this).
//               A failed write raises and leaves the data set in its edit
//               state with the buffer as it was; AfterPost is not called. A
//               record another program has changed since it was read raises
//               "Record changed by another user": Cancel, then Refresh, shows
//               the record as it is now. Post in dsBrowse does nothing.
//   Cancel      drops the buffer and returns to dsBrowse.
//   Delete      deletes the current record as it was read (cancels a
//               pending append); a record changed since raises as Post does.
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
    int RecNo() const { return m_current + 1; } // 1-based; 0 with no current record
    bool IsEmpty() const { return m_rows.empty(); }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Re-reads the records, keeping the current one when it is still there.
    void Refresh();

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField *Fields(int index) const { return m_fields.at(index); }
    TField *FindField(std::string_view fieldName) const;
    TField *FieldByName(std::string_view fieldName) const; // EDatabaseError when absent

    const TDataSetNotifyEvent &AfterPost() const { return m_afterPost; }
    void setAfterPost(TDataSetNotifyEvent handler) { m_afterPost = std::move(handler); }

protected:
    // The subclass's source. internalOpen returns its columns; internalRead
    // the records in order; the writes return once the change is stored.
    virtual std::vector<db::Column> internalOpen() = 0;
    virtual void internalClose() = 0;
    virtual std::vector<db::Row> internalRead() = 0;
    // internalUpdate and internalDelete are given the record as it was read,
    // and refuse it when it has changed since (EDatabaseError).
    virtual std::int64_t internalInsert(const db::ColumnValues &values) = 0;
    virtual void internalUpdate(const db::Row &original, const db::ColumnValues &values) = 0;
    virtual void internalDelete(const db::Row &original) = 0;
    virtual void initNewRecord() {}

    // Column index of a field name (letter case ignored), or -1.
    int columnIndex(std::string_view fieldName) const;
    // Posts a pending edit, if any.
    void checkBrowseMode();
    // Subclasses must close in their own destructor, while their part exists.
    void closeBeforeDestruction();

private:
    friend class TField;
    friend class TDataSource;

    void checkActive() const;
    void requery(std::optional<std::int64_t> keepRowid);
    void dataChanged();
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
    std::vector<db::Row> m_rows;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::vector<db::Value> m_buffer; // per column, in the edit states
    std::vector<bool> m_modified;
    TDataSetNotifyEvent m_afterPost;
};

} // namespace quorin
