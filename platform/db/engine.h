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
// values with those read, inside the write itself, and refuses the write
// when another program has changed, deleted or renumbered the record since.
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
    std::int64_t rowid = 0;
    std::vector<Value> values; // one per column, in column order
};

// (column index, value) pairs: the columns a row is filtered on or written to.
using ColumnValues = std::vector<std::pair<int, Value>>;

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

    // The rows whose columns equal the given values (a null value matches no
    // row), ordered by the `orderBy` columns and then by insertion order.
    virtual std::vector<Row> select(CursorHandle cursor, const ColumnValues &equal,
                                    const std::vector<int> &orderBy) = 0;

    // Writes through the engine; each call is committed when it returns.
    // update and remove change the record `original`, a row as select gave
    // it, and only while the table still holds it unchanged: the same rowid
    // with every value the same. Otherwise they change nothing and raise
    // EDatabaseError "Record changed by another user". A database that cannot
    // be written refuses every write with EDatabaseError.
    virtual std::int64_t insert(CursorHandle cursor, const ColumnValues &values) = 0;
    virtual void update(CursorHandle cursor, const Row &original, const ColumnValues &values) = 0;
    virtual void remove(CursorHandle cursor, const Row &original) = 0;

    // Makes the cursor's committed changes durable in the database file
    // itself as far as that can be done at once, without waiting for other
    // connections. Returns 0 when everything is there, else the engine's
    // code (what is left is written later); raises nothing.
    virtual int flush(CursorHandle cursor) = 0;
};

// The engine in use: the real one unless a test has put another in front
// (ScopedOverride<Engine>).
Engine &engine();

} // namespace quorin::db
