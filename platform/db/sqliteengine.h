// SqliteEngine: the engine on embedded SQLite databases.
//
// Opening a cursor looks the alias up (Aliases::databasePath) and opens that
// database file read-write, never creating it: an absent file, a folder, or a
// file without the table, fails with EDatabaseError naming the alias and the
// table. A file the system will not open for writing (no write permission, a
// read-only file system) is opened for reading: the tables read as usual, and
// every insert, update and delete raises EDatabaseError "Table "T" of alias
// "A": the database file "F" is read-only"; so does a write refused because
// the folder (where a rollback journal is made) or the file system may not be
// written. A file in write-ahead-log mode that may not be written here is
// read through its log and shared-memory file when another program has them
// (SQLite's read-only connection, which sees that program's commits). When
// there are none (nobody has the file open) and they cannot be made here,
// the file alone holds everything and is read as unchangeable (SQLite's
// immutable), but only while the file and its log stay exactly as they were:
// before each read they are looked at, and when another program has changed
// or opened the file since, it is opened again, as above. A log that holds
// changes but has no shared-memory file cannot be read here, and opening says
// so; a rollback journal left hot by a program that stopped in its
// transaction cannot be rolled back there, and opening says so. All cursors
// on one database file share one connection, which is closed with the last of
// them. Every cursor must be closed before its engine goes.
//
// Names. The table name loses a ".DB" ending and is looked up in the database
// catalogue without regard to letter case (the name is bound as a parameter);
// the columns are read from the catalogue the same way. Only the names the
// catalogue returns are ever written into SQL text, as quoted identifiers;
// every value is a bound parameter. Rows are addressed by their rowid; a
// table declared WITHOUT ROWID by its primary key.
//
// Keys. A table's unique key (its order when IndexFieldNames is empty) is its
// primary key, else its first unique index on plain columns. A record is
// found again (locate) by the first of the primary key and the unique
// indexes whose columns are all non-null in it, so another program's VACUUM,
// which renumbers rows, cannot swap one record for another; a record that no
// key identifies is found at its row number holding all its values, else
// (renumbered) by all its values only when exactly one record holds them
// (several: EDatabaseError, refusal RecordChanged); a record another program
// changed is then not found, and reads as deleted.
//
// Reading. select reads only the rows asked for: from a record onward, the
// ones equal on the leading order column and then a range of it, each with a
// LIMIT, so an index on the order columns (quorin(1) names the ones the
// branch tables need) makes it as cheap for 100,000 rows as for 100; without
// the index SQLite scans, but never more than the limit is held.
//
// Sharing. Other programs, on this machine or others, may use the file at
// the same time; the engine never changes the file's journal mode, and
// opening needs only a shared lock, as any read does, so a file that others
// are reading or writing opens at once; the catalogue is read in one read
// transaction, so it takes that lock once. A write is one transaction that
// takes the write lock at its start (another writer; with a rollback journal,
// also readers at commit). Every lock wait polls every few milliseconds (so
// a reader finds the moment between two writers' transactions) until the
// deadline of the operation's Budget (engine.h), and then fails with
// SQLite's "database is locked"; a commit that fails so rolls back.
//
// Records. Each update or delete is one statement: "... WHERE rowid = ? AND
// c1 IS ? AND c2 IS ? ...", every column compared byte for byte with the
// value read as stored (a UTF-16 database's text bound in UTF-16 as read, so
// SQLite converts nothing), and it must change exactly one row; so a record that another
// program has changed, deleted, or replaced under the same rowid (a delete
// and an insert, a VACUUM renumbering the rows) is never written, and raises
// "Record changed by another user", or "Record/key deleted." when the record
// is gone, both after the table's name. An insert or update reads the record
// back inside its own transaction, so nothing after the commit waits again.
//
// Texts. A text written is made valid UTF-8 first (platform/rtl/ansitext.h: UTF-8 as it
// is, else Windows-1252 converted), and SQLite stores it in the database's
// own encoding (UTF-8 or UTF-16); a text read is given as UTF-8, exactly as
// the database holds it (a UTF-8 database's text that another program stored
// as raw 8-bit bytes comes back as those bytes, and stays so unless the
// field is set).
//
// Durability. Each insert, update or delete commits when it returns, synced
// (synchronous=FULL). In a rollback-journal file the commit has written the
// change into the database file itself, so flush() has nothing to do. In a
// file that is in write-ahead-log mode the commit is in the log, and flush()
// copies the log into the database file with a passive checkpoint, which
// never waits: what a reader's open transaction still needs stays in the log
// for a later checkpoint, and flush() then returns SQLITE_BUSY. flush() never
// raises; it returns the SQLite result code (0 on a read-only file).
#pragma once

#include "platform/db/engine.h"

#include <cstdint>
#include <map>
#include <memory>

struct sqlite3;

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
    const std::vector<int> &uniqueKey(CursorHandle cursor) override;
    std::vector<Row> select(CursorHandle cursor, const ColumnValues &equal,
                            const std::vector<int> &orderBy, const Seek &seek) override;
    std::int64_t count(CursorHandle cursor, const ColumnValues &equal) override;
    std::int64_t countBefore(CursorHandle cursor, const ColumnValues &equal,
                             const std::vector<int> &orderBy, const Row &before) override;
    DataVersion dataVersion(CursorHandle cursor) override;
    std::optional<Row> locate(CursorHandle cursor, const Row &original) override;
    Row insert(CursorHandle cursor, const ColumnValues &values) override;
    Row update(CursorHandle cursor, const Row &original, const ColumnValues &values) override;
    void remove(CursorHandle cursor, const Row &original) override;
    int flush(CursorHandle cursor) override;

    // The database file behind a cursor.
    static std::string databasePath(CursorHandle cursor);
    // The SQLite connection behind a cursor (shared by the cursors on its
    // file), for tools and tests that watch it; nullptr for no cursor.
    static sqlite3 *connection(CursorHandle cursor);

    // One open database file, shared by the cursors on it.
    struct Connection;

private:
    std::shared_ptr<Connection> connect(const std::string &path, const std::string &context);
    static void openFile(Connection &connection, const std::string &context,
                         const std::string &unusable);
    static void watch(Connection &connection, const std::string &context);

    std::map<std::string, std::weak_ptr<Connection>> m_connections;
};

} // namespace quorin::db
