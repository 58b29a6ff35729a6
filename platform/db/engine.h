// Engine: the database engine behind the tables, behind one small interface.
//
// A table opens one engine cursor on its table of its alias when it is
// opened, and closes it when it is closed; nothing touches the engine before.
// Through the cursor it reads the records, inserts and changes them (each
// change is written through the engine at once), and asks the engine to
// flush the cursor's pending changes to the database file.
//
// Other programs may use the same database at the same time. A record is
// changed or deleted only as it was read: the engine compares its stored
// values with those read, in their stored form (a text byte for byte in the
// database's own encoding, so a text that does not convert back and forth,
// such as a lone UTF-16 surrogate, still matches itself), inside the write
// itself, and refuses the write when another program has changed, deleted or
// renumbered the record since.
//
// Keys. A record is found again (locate) only by what identifies it: a unique
// key (the primary key or a unique index) whose columns are all non-null in
// that record (SQLite lets a unique index hold many nulls, so a null key
// identifies nothing); else by its row number holding every value read; else,
// renumbered, by all its values when exactly one record holds them. Never by
// "the first record that matches".
//
// Every table goes through engine(), the real SQLite engine unless a test has
// put another in front (one that counts flushes, or makes a flush fail):
//
//   class CountingEngine : public quorin::db::SqliteEngine {
//       int flush(quorin::db::CursorHandle cursor) override { ++flushes; return 0; }
//   };
//   CountingEngine counting;
//   quorin::ScopedOverride<quorin::db::Engine> use(counting);  // until `use` goes
//
// Columns are named by their index in columns(cursor); values are bound as
// parameters, never written into the SQL text.
#pragma once

#include "platform/db/value.h"
#include "platform/rtl/scopedoverride.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorin::db {

// An engine cursor: the engine's own state for one open table.
struct Cursor;
using CursorHandle = Cursor *;

struct Column {
    std::string name;         // as the database spells it
    std::string declaredType; // as declared, e.g. "INTEGER", "VARCHAR(40)"
};

struct Row {
    std::int64_t rowid = 0;    // 0 in a table without row numbers
    std::vector<Value> values; // one per column, in column order
    // In a UTF-16 database: per column, a text value's bytes as stored (in
    // the machine's UTF-16 byte order), so it is compared as it is stored;
    // empty otherwise.
    std::vector<std::string> utf16;
};

// What a database file holds may have changed when this changes: another
// program's commit (SQLite's data_version) or a write through this engine.
struct DataVersion {
    std::int64_t theirs = -1;
    std::int64_t ours = -1;
    bool operator==(const DataVersion &) const = default;
};

// (column index, value) pairs: the columns a row is filtered on or written to.
using ColumnValues = std::vector<std::pair<int, Value>>;

// A read of a few records in the table's order (the `orderBy` columns, then
// the row number, or in a table without row numbers its primary key): from
// the first (forward) or the last (backward) record, or from the record
// `from` onwards, that record itself included when `inclusive`. At most
// `limit` rows come back, nearest first.
struct Seek {
    const Row *from = nullptr;
    bool forward = true;
    bool inclusive = false;
    int limit = 1;
};

class Engine {
public:
    virtual ~Engine() = default;

    // Opens a cursor on table `tableName` of the database named by `alias`.
    // A ".DB" ending of the name is dropped and its letter case ignored.
    // Throws EDatabaseError naming the alias and the table when the database
    // or the table does not exist or cannot be opened.
    virtual CursorHandle openCursor(const std::string &alias, const std::string &tableName) = 0;
    virtual void closeCursor(CursorHandle cursor) = 0;

    // The table's columns, in the table's order.
    virtual const std::vector<Column> &columns(CursorHandle cursor) = 0;
    // The columns of the table's unique key, in key order: its primary key,
    // else its first unique index on plain columns; empty when it has none.
    virtual const std::vector<int> &uniqueKey(CursorHandle cursor) = 0;

    // The rows whose columns equal the given values (a null value matches no
    // row), as `seek` asks, ordered by the `orderBy` columns, then as above.
    virtual std::vector<Row> select(CursorHandle cursor, const ColumnValues &equal,
                                    const std::vector<int> &orderBy, const Seek &seek) = 0;
    // How many rows select would give without a limit; with `before`, how
    // many of them come before that row in the order of select. Counted by
    // SQLite itself (an index range for each leading term of the order), at
    // most until the deadline of the Budget in force, then EDatabaseError.
    virtual std::int64_t count(CursorHandle cursor, const ColumnValues &equal) = 0;
    virtual std::int64_t countBefore(CursorHandle cursor, const ColumnValues &equal,
                                     const std::vector<int> &orderBy, const Row &before) = 0;
    // See DataVersion.
    virtual DataVersion dataVersion(CursorHandle cursor) = 0;
    // The record `original` (a row as select gave it) as the table holds it
    // now, found as "Keys" above says (so another program's renumbering does
    // not matter). Nothing when it is gone; EDatabaseError (refusal
    // RecordChanged) when no key identifies it, it is not at its row number,
    // and several records hold its values.
    virtual std::optional<Row> locate(CursorHandle cursor, const Row &original) = 0;

    // Writes through the engine; each call is committed when it returns, and
    // insert and update return the record as the table holds it after the
    // write, read inside the same transaction (no further lock wait).
    // update and remove change the record `original`, a row as select gave
    // it, and only while the table still holds it unchanged: the same row
    // with every value the same. Otherwise they change nothing and raise
    // EDatabaseError naming the table: "Record/key deleted." when the record
    // is gone, else "Record changed by another user". A database that cannot
    // be written refuses every write with EDatabaseError. The two refusals
    // carry refusal() RecordDeleted and RecordChanged (dberror.h).
    virtual Row insert(CursorHandle cursor, const ColumnValues &values) = 0;
    virtual Row update(CursorHandle cursor, const Row &original, const ColumnValues &values) = 0;
    virtual void remove(CursorHandle cursor, const Row &original) = 0;

    // Makes the cursor's committed changes durable in the database file
    // itself as far as that can be done at once, without waiting for other
    // connections. Returns 0 when everything is there, else the engine's
    // code (what is left is written later); raises nothing.
    virtual int flush(CursorHandle cursor) = 0;
};

// One time budget for one operation of the data layer (an open, a post, a
// delete, a refresh, with every detail table that follows it): while the
// outermost Budget lives, every wait of the engine for a lock of the database
// file, all together, ends at the same deadline, `seconds` after the
// outermost began. Inner Budgets share the outer one's deadline. Outside any
// Budget each engine call has the whole budget to itself.
class Budget {
public:
    static constexpr int seconds = 5;
    Budget();
    ~Budget();
    Budget(const Budget &) = delete;
    Budget &operator=(const Budget &) = delete;

    // The deadline in force, in milliseconds of the monotonic clock; 0
    // outside any Budget.
    static std::int64_t deadline();
    static std::int64_t nowMs();

private:
    bool m_outermost = false;
};

// The engine in use: the real one unless a test has put another in front
// (ScopedOverride<Engine>).
Engine &engine();

} // namespace quorin::db
