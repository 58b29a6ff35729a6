// SqliteEngine: the engine on embedded SQLite databases.
//
// Opening a cursor looks the alias up (Aliases::databasePath) and opens that
// database file read-write, never creating it: an absent file, or a file
// without the table, fails with EDatabaseError naming the alias and the table.
// All cursors on one database file share one connection, which is closed with
// the last of them. Every cursor must be closed before its engine goes.
//
// Names. The table name loses a ".DB" ending and is looked up in the database
// catalogue without regard to letter case (the name is bound as a parameter);
// the columns are read from the catalogue the same way. Only the names the
// catalogue returns are ever written into SQL text, as quoted identifiers;
// every value is a bound parameter. Rows are addressed by their rowid, so
// tables declared WITHOUT ROWID cannot be opened.
//
// Durability. The connection switches the database to write-ahead logging
// with synchronous=NORMAL: each insert, update or delete commits into the log
// when it returns (other connections see it at once), and flush() checkpoints
// the log into the database file (TRUNCATE, synced), which is what makes the
// change durable in the file itself. A database whose journal mode cannot be
// changed (read-only, busy) keeps its own, and flush() is then a no-op that
// returns 0. flush() never raises; it returns the SQLite result code.
#pragma once

#include "platform/db/engine.h"

#include <map>
#include <memory>

namespace quorin::db {

class SqliteEngine : public Engine {
public:
    SqliteEngine();
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine &) = delete;
    SqliteEngine &operator=(const SqliteEngine &) = delete;

    CursorHandle openCursor(const std::string &alias, const std::string &tableName) override;
    void closeCursor(CursorHandle cursor) override;
    const std::vector<Column> &columns(CursorHandle cursor) override;
    std::vector<Row> select(CursorHandle cursor, const ColumnValues &equal,
                            const std::vector<int> &orderBy) override;
    std::int64_t insert(CursorHandle cursor, const ColumnValues &values) override;
    void update(CursorHandle cursor, std::int64_t rowid, const ColumnValues &values) override;
    void remove(CursorHandle cursor, std::int64_t rowid) override;
    int flush(CursorHandle cursor) override;

    // The database file behind a cursor.
    static std::string databasePath(CursorHandle cursor);

    // One open database file, shared by the cursors on it.
    struct Connection;

private:
    std::shared_ptr<Connection> connect(const std::string &path, const std::string &context);

    std::map<std::string, std::weak_ptr<Connection>> m_connections;
};

} // namespace quorin::db
