#include "platform/db/sqliteengine.h"

#include "platform/db/aliases.h"
#include "platform/db/dberror.h"
#include "platform/rtl/ansitext.h"
#include "platform/rtl/asciicase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace quorin::db {

struct SqliteEngine::Connection {
    sqlite3 *db = nullptr;
    std::string path;
    bool readOnly = false;  // the file could be opened for reading only
    bool utf16 = false;     // the database's encoding is UTF-16
    bool immutable = false; // read as unchangeable while `mark` holds
    struct Mark {
        std::int64_t device, inode, size, changed, logSize;
        bool operator==(const Mark &) const = default;
    } mark{};
    std::int64_t ownWrites = 0;     // writes committed through this connection
    std::int64_t waitDeadline = 0;  // of the lock wait under way outside a Budget
    std::int64_t countDeadline = 0; // of the count under way
    ~Connection() { sqlite3_close_v2(db); }
};

struct Cursor {
    std::shared_ptr<SqliteEngine::Connection> connection; // (friend access below)
    std::string path; // the database file, as the alias names it
    std::string alias;
    std::string tableName; // as the table component names it
    std::string table;     // as the database spells it
    std::string rowid;     // a rowid alias no column shadows; empty WITHOUT ROWID
    std::vector<Column> columns;
    std::vector<int> uniqueKey; // primary key, else first unique index
    // Every key that may identify a record: the primary key, then the unique
    // indexes on plain columns that are not partial.
    std::vector<std::vector<int>> keys;
};

namespace {

// A quoted SQL identifier. Only names read from the database catalogue come
// here; the quoting keeps any character of them literal all the same.
std::string quoted(const std::string &name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

bool sameName(const std::string &a, const std::string &b) {
    return equalsIgnoringAsciiCase(a, b);
}

std::string withoutDbEnding(const std::string &tableName) {
    if (tableName.size() > 3 && sameName(tableName.substr(tableName.size() - 3), ".db"))
        return tableName.substr(0, tableName.size() - 3);
    return tableName;
}

// A file name as the path of a "file:" URI.
std::string uriPath(const std::string &path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A value bound to a statement: as the engine's Value, or a text in its
// stored UTF-16 form (machine byte order), which SQLite converts to the
// database's UTF-16 byte order without any loss.
struct Param {
    Value value;
    bool utf16 = false;
};

// One prepared statement; every failure raises EDatabaseError with `context`
// in front of the engine's message.
class Statement {
public:
    Statement(sqlite3 *db, const std::string &sql, std::string context)
        : m_db(db), m_context(std::move(context)) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, const Param &param) {
        if (!param.utf16) {
            bind(index, param.value);
            return;
        }
        const std::string &bytes = std::get<std::string>(param.value);
        if (sqlite3_bind_text16(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT) != SQLITE_OK)
            fail();
    }
    void bind(int index, const Value &value) {
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(value))
            rc = sqlite3_bind_null(m_stmt, index);
        else if (const auto *i = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(m_stmt, index, *i);
        else if (const auto *d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(m_stmt, index, *d);
        else if (const auto *s = std::get_if<std::string>(&value))
            rc = sqlite3_bind_text64(m_stmt, index, s->data(), s->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        else {
            const std::string &bytes = std::get<Blob>(value).bytes;
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail();
    }

    // True while a row is there.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    Value column(int index) const {
        switch (sqlite3_column_type(m_stmt, index)) {
        case SQLITE_INTEGER:
            return std::int64_t{sqlite3_column_int64(m_stmt, index)};
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, index);
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
            return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, index)));
        }
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, index));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, index));
            return Blob{data ? std::string(data, size) : std::string()};
        }
        default:
            return std::monostate{};
        }
    }
    // A text column's bytes in UTF-16 (machine byte order), taken before
    // column() converts it; empty for any other value.
    std::string utf16(int index) const {
        if (sqlite3_column_type(m_stmt, index) != SQLITE_TEXT)
            return {};
        const auto *text = static_cast<const char *>(sqlite3_column_text16(m_stmt, index));
        return text ? std::string(text,
                                  static_cast<std::size_t>(sqlite3_column_bytes16(m_stmt, index)))
                    : std::string();
    }
    std::string text(int index) const {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        return t ? t : "";
    }

private:
    [[noreturn]] void fail() const {
        const int code = sqlite3_extended_errcode(m_db);
        if (code == SQLITE_INTERRUPT)
            throw EDatabaseError(m_context + "counting the records took longer than " +
                                     std::to_string(Budget::seconds) + " s",
                                 code);
        throw EDatabaseError(m_context + sqlite3_errmsg(m_db), code);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::string m_context;
};

std::string operationContext(const Cursor &cursor) {
    return "Table \"" + cursor.tableName + "\" of alias \"" + cursor.alias + "\": ";
}

bool readOnlyRefusal(int code);

void checkWritable(const Cursor &cursor) {
    if (cursor.connection->readOnly)
        throw EDatabaseError(operationContext(cursor) + "the database file \"" + cursor.path +
                                 "\" is read-only",
                             SQLITE_READONLY);
}

// Runs a write; a refusal because the file, its folder (where the journal
// is made) or its file system may not be written is said as such.
template <typename Write>
auto writing(const Cursor &cursor, Write write) {
    try {
        return write();
    } catch (const EDatabaseError &e) {
        if (e.refusal() != EDatabaseError::NotRefused || !readOnlyRefusal(e.engineCode()))
            throw;
        throw EDatabaseError(operationContext(cursor) + "the database file \"" + cursor.path +
                                 "\" is read-only",
                             e.engineCode());
    }
}

// A value as it is written: a text as valid UTF-8 (platform/rtl/ansitext.h), which SQLite
// stores in the database's own encoding.
Value writable(const Value &value) {
    if (const auto *s = std::get_if<std::string>(&value))
        return ansiToUtf8(*s);
    return value;
}

// A WHERE clause being built, with its values bound in order.
struct Clause {
    std::string sql;
    std::vector<Param> values;

    void add(const std::string &term) { sql += (sql.empty() ? " WHERE " : " AND ") + term; }
    std::string param(const Value &value) {
        values.push_back({value, false});
        return "?" + std::to_string(values.size());
    }
    // Column `column` of `row` as stored: a UTF-16 database's text in its
    // own bytes, every other value as read.
    std::string stored(const Row &row, int column) {
        const auto i = static_cast<std::size_t>(column);
        if (i < row.utf16.size() && std::holds_alternative<std::string>(row.values.at(i)) &&
            !row.utf16[i].empty())
            values.push_back({row.utf16[i], true});
        else
            values.push_back({row.values.at(i), false});
        return "?" + std::to_string(values.size());
    }
};

// The lock waits of one connection: each ends at the deadline of the Budget
// in force, or without one 5 seconds after it began. Short sleeps, so that a
// reader finds the moment between two writers' transactions.
int waitForLock(void *data, int attempts) {
    auto *connection = static_cast<SqliteEngine::Connection *>(data);
    const std::int64_t now = Budget::nowMs();
    if (attempts == 0)
        connection->waitDeadline = now + Budget::seconds * 1000;
    const std::int64_t deadline =
        Budget::deadline() ? Budget::deadline() : connection->waitDeadline;
    if (now >= deadline)
        return 0;
    const std::int64_t sleepMs = std::min<std::int64_t>(attempts < 200 ? 1 : 4, deadline - now);
    timespec pause{0, static_cast<long>(sleepMs * 1000000)};
    ::nanosleep(&pause, nullptr);
    return 1;
}

// One transaction on a cursor's connection, unless one is open already (then
// the statements join it). A write transaction takes the write lock at once;
// leaving without commit() rolls back.
class Transaction {
public:
    Transaction(const Cursor &cursor, bool write)
        : m_cursor(cursor), m_db(cursor.connection->db), m_own(sqlite3_get_autocommit(m_db) != 0) {
        if (m_own) {
            Statement begin(m_db, write ? "BEGIN IMMEDIATE" : "BEGIN", operationContext(cursor));
            begin.step();
        }
    }
    ~Transaction() {
        if (m_own && sqlite3_get_autocommit(m_db) == 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Commits; a commit that cannot get its lock in time rolls back and
    // raises, so nothing is written.
    void commit() {
        if (!m_own)
            return;
        Statement end(m_db, "COMMIT", operationContext(m_cursor));
        end.step();
    }

private:
    const Cursor &m_cursor;
    sqlite3 *m_db;
    bool m_own;
};

// The terms of the table's order: the orderBy columns, then the row number
// (or, without one, the primary key's columns).
struct Term {
    std::string sql;
    int column; // -1: the row number
};

std::vector<Term> orderTerms(const Cursor &cursor, const std::vector<int> &orderBy) {
    std::vector<Term> terms;
    for (int column : orderBy)
        terms.push_back({quoted(cursor.columns.at(column).name), column});
    if (!cursor.rowid.empty())
        terms.push_back({cursor.rowid, -1});
    else
        for (int column : cursor.uniqueKey)
            if (std::find(orderBy.begin(), orderBy.end(), column) == orderBy.end())
                terms.push_back({quoted(cursor.columns.at(column).name), column});
    return terms;
}

Value termValue(const Term &term, const Row &row) {
    return term.column < 0 ? Value{row.rowid} : row.values.at(term.column);
}

// A term's value in `row` as a parameter, in its stored form.
std::string termParam(Clause &clause, const Term &term, const Row &row) {
    return term.column < 0 ? clause.param(row.rowid) : clause.stored(row, term.column);
}

// The rows after (forward) or before (backward) `from` on terms i.. of the
// order, among those equal on the terms before i; SQLite's order puts null
// first. `inclusive` lets the row equal on every term in.
std::string beyond(Clause &clause, const std::vector<Term> &terms, const Row &from, std::size_t i,
                   bool forward, bool inclusive) {
    if (i == terms.size())
        return inclusive ? "1" : "0";
    const std::string &t = terms[i].sql;
    const Value v = termValue(terms[i], from);
    std::string past;
    if (forward)
        past = db::isNull(v) ? t + " IS NOT NULL" : t + " > " + termParam(clause, terms[i], from);
    else
        past = db::isNull(v)
                   ? "0"
                   : "(" + t + " < " + termParam(clause, terms[i], from) + " OR " + t + " IS NULL)";
    return "(" + past + " OR (" + t + " IS " + termParam(clause, terms[i], from) + " AND " +
           beyond(clause, terms, from, i + 1, forward, inclusive) + "))";
}

std::string rowColumns(const Cursor &cursor) {
    std::string sql = "SELECT " + (cursor.rowid.empty() ? std::string("0") : cursor.rowid);
    for (const Column &c : cursor.columns)
        sql += ", " + quoted(c.name);
    return sql + " FROM " + quoted(cursor.table);
}

Row readRow(const Statement &query, const Cursor &cursor) {
    Row row;
    row.rowid = std::get<std::int64_t>(query.column(0));
    row.values.reserve(cursor.columns.size());
    if (cursor.connection->utf16)
        row.utf16.resize(cursor.columns.size());
    for (std::size_t i = 0; i < cursor.columns.size(); ++i) {
        if (cursor.connection->utf16)
            row.utf16[i] = query.utf16(static_cast<int>(i + 1));
        row.values.push_back(query.column(static_cast<int>(i + 1)));
    }
    return row;
}

void bindAll(Statement &statement, const std::vector<Param> &values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bind(static_cast<int>(i + 1), values[i]);
}

void addEqual(Clause &clause, const Cursor &cursor, const ColumnValues &equal) {
    for (const auto &[column, value] : equal)
        clause.add(quoted(cursor.columns.at(column).name) + " = " + clause.param(value));
}

std::vector<Row> runSelect(const Cursor &cursor, Clause clause, const std::string &order,
                           int limit) {
    Statement query(cursor.connection->db,
                    rowColumns(cursor) + clause.sql + order + " LIMIT " + std::to_string(limit),
                    operationContext(cursor));
    bindAll(query, clause.values);
    std::vector<Row> rows;
    while (query.step())
        rows.push_back(readRow(query, cursor));
    return rows;
}

// The first key that identifies `row`: one whose columns are all non-null
// in it (a unique index may hold many nulls). nullptr when none does.
const std::vector<int> *identifyingKey(const Cursor &cursor, const Row &row) {
    for (const std::vector<int> &key : cursor.keys) {
        const bool complete = std::none_of(key.begin(), key.end(), [&](int column) {
            return db::isNull(row.values.at(static_cast<std::size_t>(column)));
        });
        if (complete)
            return &key;
    }
    return nullptr;
}

// "c IS ? COLLATE BINARY": the column equal to the row's value as stored.
void addStoredEqual(Clause &clause, const Cursor &cursor, const Row &row, int column) {
    clause.add(quoted(cursor.columns.at(static_cast<std::size_t>(column)).name) + " IS " +
               clause.stored(row, column) + " COLLATE BINARY");
}

// "... WHERE rowid = ? AND c1 IS ? AND c2 IS ? ...": the record as it was
// read, each value compared as stored, byte for byte, whatever the column's
// collation.
void addSameRecord(Clause &clause, const Cursor &cursor, const Row &original) {
    if (!cursor.rowid.empty())
        clause.add(cursor.rowid + " = " + clause.param(original.rowid));
    for (std::size_t i = 0; i < cursor.columns.size(); ++i)
        addStoredEqual(clause, cursor, original, static_cast<int>(i));
}

// The record as read, found again: by a key that identifies it; else at its
// row number with every value read; else, renumbered, by all its values
// when exactly one record holds them.
std::optional<Row> locateRow(const Cursor &cursor, const Row &original) {
    if (const std::vector<int> *key = identifyingKey(cursor, original)) {
        Clause clause;
        for (int column : *key)
            addStoredEqual(clause, cursor, original, column);
        std::vector<Row> rows = runSelect(cursor, clause, "", 1);
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    }
    Clause same;
    addSameRecord(same, cursor, original);
    std::vector<Row> rows = runSelect(cursor, same, "", 1);
    if (!rows.empty())
        return std::move(rows.front());
    if (cursor.rowid.empty())
        return std::nullopt;
    Clause anywhere;
    for (std::size_t i = 0; i < cursor.columns.size(); ++i)
        addStoredEqual(anywhere, cursor, original, static_cast<int>(i));
    rows = runSelect(cursor, anywhere, "", 2);
    if (rows.size() > 1)
        throw EDatabaseError(operationContext(cursor) +
                                 "Record changed by another user: it is no longer at its row "
                                 "number, and with no key that identifies it (a unique index "
                                 "without nulls in it, or a primary key) it cannot be told from "
                                 "the other records that hold the same values",
                             0, EDatabaseError::RecordChanged);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// The record just written, read back under the write lock still held: by
// its row number, or in a table without one by its primary key.
Row readBack(const Cursor &cursor, Row written) {
    std::optional<Row> stored;
    if (!cursor.rowid.empty()) {
        Clause clause;
        clause.add(cursor.rowid + " = " + clause.param(written.rowid));
        std::vector<Row> rows = runSelect(cursor, clause, "", 1);
        if (!rows.empty())
            stored = std::move(rows.front());
    } else {
        stored = locateRow(cursor, written);
    }
    return stored ? std::move(*stored) : written;
}

// Why a record could not be written as it was read: gone, or changed.
// When no key identifies it, only the row number tells: a record whose
// number is taken by other values reads as changed.
[[noreturn]] void refuse(const Cursor &cursor, const Row &original) {
    Clause clause;
    if (const std::vector<int> *key = identifyingKey(cursor, original))
        for (int column : *key)
            addStoredEqual(clause, cursor, original, column);
    else
        clause.add(cursor.rowid + " = " + clause.param(original.rowid));
    if (runSelect(cursor, clause, "", 1).empty())
        throw EDatabaseError(operationContext(cursor) + "Record/key deleted.", 0,
                             EDatabaseError::RecordDeleted);
    throw EDatabaseError(operationContext(cursor) + "Record changed by another user", 0,
                         EDatabaseError::RecordChanged);
}

Cursor &checked(CursorHandle handle) {
    if (!handle)
        throw EDatabaseError("No engine cursor: the table is not open");
    return *handle;
}

} // namespace

namespace {

// What tells that a file or its log changed: its identity, size and time of
// change, and its log's size (-1: no log).
SqliteEngine::Connection::Mark markOf(const std::string &path) {
    struct stat file {};
    struct stat log {};
    ::stat(path.c_str(), &file);
    const bool hasLog = ::stat((path + "-wal").c_str(), &log) == 0;
    return {static_cast<std::int64_t>(file.st_dev), static_cast<std::int64_t>(file.st_ino),
            static_cast<std::int64_t>(file.st_size),
            std::int64_t{file.st_mtim.tv_sec} * 1000000000 + file.st_mtim.tv_nsec,
            hasLog ? static_cast<std::int64_t>(log.st_size) : -1};
}

// A refusal of SQLite to set up reading a write-ahead-log file that may not
// be written here: its shared-memory file cannot be made or written.
bool cannotSetUpLog(int code) {
    return (code & 0xff) == SQLITE_CANTOPEN || code == SQLITE_READONLY_DIRECTORY ||
           code == SQLITE_READONLY_CANTINIT || code == SQLITE_READONLY_CANTLOCK;
}

bool readsCatalogue(sqlite3 *db) {
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
           SQLITE_OK;
}

// A refusal of a write because the file, its folder or its file system may
// not be written.
bool readOnlyRefusal(int code) {
    return (code & 0xff) == SQLITE_READONLY || code == SQLITE_CANTOPEN ||
           code == SQLITE_CANTOPEN_ISDIR || (code & 0xff) == SQLITE_PERM;
}

} // namespace

// Opens the connection's file: read-write without creating it, else (the
// system will not open it for writing) for reading. A write-ahead-log file
// that may not be written here is read through its log and shared memory
// when another program has them; when it has none (nobody has the file
// open), the file alone holds everything and is read as unchangeable
// (immutable), but only while it stays as it was: each read checks the
// file and its log first and opens the file again when they changed.
void SqliteEngine::openFile(Connection &connection, const std::string &context,
                            const std::string &unusable) {
    sqlite3_close_v2(connection.db);
    connection.db = nullptr;
    connection.immutable = false;
    const std::string &key = connection.path;
    if (sqlite3_open_v2(key.c_str(), &connection.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw EDatabaseError(context + "the database file \"" + key +
                                 "\" cannot be opened: " + sqlite3_errmsg(connection.db),
                             sqlite3_extended_errcode(connection.db));
    connection.readOnly = sqlite3_db_readonly(connection.db, "main") == 1;
    sqlite3_extended_result_codes(connection.db, 1);
    sqlite3_busy_handler(connection.db, &waitForLock, &connection);
    // Reading the catalogue proves the file is a database.
    if (!readsCatalogue(connection.db)) {
        const int code = sqlite3_extended_errcode(connection.db);
        const std::string message = sqlite3_errmsg(connection.db);
        const Connection::Mark mark = markOf(key);
        if (connection.readOnly && cannotSetUpLog(code) && mark.logSize <= 0) {
            sqlite3_close_v2(connection.db);
            connection.db = nullptr;
            if (sqlite3_open_v2(("file:" + uriPath(key) + "?mode=ro&immutable=1").c_str(),
                                &connection.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                nullptr) != SQLITE_OK ||
                !readsCatalogue(connection.db))
                throw EDatabaseError(unusable + sqlite3_errmsg(connection.db),
                                     sqlite3_extended_errcode(connection.db));
            sqlite3_extended_result_codes(connection.db, 1);
            connection.immutable = true;
            connection.mark = mark;
        } else if (code == SQLITE_READONLY_ROLLBACK) {
            throw EDatabaseError(
                unusable + "another program left a transaction unfinished in \"" + key +
                    "-journal\", which only a program allowed to write the " + "file can roll back",
                code);
        } else if (connection.readOnly &&
                   (cannotSetUpLog(code) || code == SQLITE_READONLY_RECOVERY)) {
            throw EDatabaseError(unusable + "its write-ahead log \"" + key +
                                     "-wal\" holds changes that can be read only where the " +
                                     "log's shared-memory file \"" + key +
                                     "-shm\" exists or can be made, and it cannot be made here",
                                 code);
        } else {
            throw EDatabaseError(unusable + message, code);
        }
    }
    sqlite3_exec(connection.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

// Before a read: a file read as unchangeable that another program has
// changed since (or opened, making a log) is opened again.
void SqliteEngine::watch(Connection &connection, const std::string &context) {
    if (!connection.immutable || sqlite3_get_autocommit(connection.db) == 0)
        return;
    if (markOf(connection.path) == connection.mark)
        return;
    openFile(connection, context,
             context + "the database file \"" + connection.path + "\" cannot be used: ");
}

SqliteEngine::SqliteEngine() = default;
SqliteEngine::~SqliteEngine() = default;

std::shared_ptr<SqliteEngine::Connection> SqliteEngine::connect(const std::string &path,
                                                                const std::string &context) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw EDatabaseError(context + "the database file \"" + path + "\" does not exist");
    if (!S_ISREG(st.st_mode))
        throw EDatabaseError(context + "the database \"" + path + "\" is not a file");
    char resolved[PATH_MAX];
    const std::string key = ::realpath(path.c_str(), resolved) ? resolved : path;
    if (auto existing = m_connections[key].lock())
        return existing;

    auto connection = std::make_shared<Connection>();
    connection->path = key;
    const std::string unusable = context + "the database file \"" + path + "\" cannot be used: ";
    openFile(*connection, context, unusable);
    {
        Statement encoding(connection->db, "PRAGMA encoding", unusable);
        connection->utf16 = encoding.step() && encoding.text(0).starts_with("UTF-16");
    }
    m_connections[key] = connection;
    return connection;
}

CursorHandle SqliteEngine::openCursor(const std::string &alias, const std::string &tableName) {
    const std::string context =
        "Cannot open table \"" + tableName + "\" of alias \"" + alias + "\": ";
    std::string path;
    try {
        path = Aliases::databasePath(alias);
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(context + e.message());
    }
    auto cursor = std::make_unique<Cursor>();
    cursor->connection = connect(path, context);
    cursor->path = path;
    cursor->alias = alias;
    cursor->tableName = tableName;
    sqlite3 *db = cursor->connection->db;

    // The catalogue is read in one read transaction: one shared lock, taken
    // as any read takes it, so a file others read or write opens at once.
    Transaction read(*cursor, false);
    const std::string wanted = withoutDbEnding(tableName);
    {
        Statement find(db,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                       "COLLATE NOCASE AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                       context);
        find.bind(1, wanted);
        if (!find.step())
            throw EDatabaseError(context + "the database \"" + path + "\" has no table \"" +
                                 wanted + "\"");
        cursor->table = find.text(0);
    }
    std::vector<std::pair<int, int>> primaryKey; // (position in key, column)
    {
        Statement info(db, "SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid",
                       context);
        info.bind(1, cursor->table);
        while (info.step()) {
            const auto pk = std::get<std::int64_t>(info.column(2));
            if (pk > 0)
                primaryKey.emplace_back(static_cast<int>(pk),
                                        static_cast<int>(cursor->columns.size()));
            cursor->columns.push_back({info.text(0), info.text(1)});
        }
    }
    std::sort(primaryKey.begin(), primaryKey.end());
    for (const auto &[position, column] : primaryKey)
        cursor->uniqueKey.push_back(column);
    if (!cursor->uniqueKey.empty())
        cursor->keys.push_back(cursor->uniqueKey);
    {
        // The unique indexes on plain columns, not partial ones; the first
        // is the order of a table without a primary key.
        Statement indexes(db,
                          "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" AND NOT "
                          "partial AND origin <> 'pk' ORDER BY seq DESC",
                          context);
        indexes.bind(1, cursor->table);
        while (indexes.step()) {
            Statement columns(db, "SELECT cid FROM pragma_index_info(?1) ORDER BY seqno", context);
            columns.bind(1, indexes.text(0));
            std::vector<int> key;
            bool plain = true;
            while (columns.step()) {
                const auto cid = std::get<std::int64_t>(columns.column(0));
                plain = plain && cid >= 0;
                key.push_back(static_cast<int>(cid));
            }
            if (!plain || key.empty())
                continue;
            if (cursor->uniqueKey.empty())
                cursor->uniqueKey = key;
            cursor->keys.push_back(std::move(key));
        }
    }
    // A table declared WITHOUT ROWID has no row number; its primary key
    // names its records.
    sqlite3_stmt *probeRowid = nullptr;
    const bool hasRowid =
        sqlite3_prepare_v2(db, ("SELECT rowid FROM " + quoted(cursor->table)).c_str(), -1,
                           &probeRowid, nullptr) == SQLITE_OK;
    sqlite3_finalize(probeRowid);
    for (const char *candidate : {"rowid", "_rowid_", "oid"}) {
        if (!hasRowid)
            break;
        bool shadowed = false;
        for (const Column &c : cursor->columns)
            shadowed = shadowed || sameName(c.name, candidate);
        if (!shadowed) {
            cursor->rowid = candidate;
            break;
        }
    }
    if (hasRowid && cursor->rowid.empty())
        throw EDatabaseError(context + "its columns hide the row number");
    read.commit();
    return cursor.release();
}

void SqliteEngine::closeCursor(CursorHandle cursor) {
    if (!cursor)
        return;
    const std::string key = cursor->connection->path;
    delete cursor;
    if (auto it = m_connections.find(key); it != m_connections.end() && it->second.expired())
        m_connections.erase(it);
}

const std::vector<Column> &SqliteEngine::columns(CursorHandle cursor) {
    return checked(cursor).columns;
}

const std::vector<int> &SqliteEngine::uniqueKey(CursorHandle cursor) {
    return checked(cursor).uniqueKey;
}

std::vector<Row> SqliteEngine::select(CursorHandle handle, const ColumnValues &equal,
                                      const std::vector<int> &orderBy, const Seek &seek) {
    Cursor &cursor = checked(handle);
    watch(*cursor.connection, operationContext(cursor));
    const std::vector<Term> terms = orderTerms(cursor, orderBy);
    std::string order = " ORDER BY ";
    for (std::size_t i = 0; i < terms.size(); ++i)
        order += (i ? ", " : "") + terms[i].sql + (seek.forward ? "" : " DESC");
    if (terms.empty())
        order.clear();
    const int limit = std::max(seek.limit, 0);

    Clause base;
    addEqual(base, cursor, equal);
    if (!seek.from || terms.empty())
        return runSelect(cursor, base, order, limit);

    // From a record on: first those equal on the leading term, then those
    // past it (a range an index on that term serves), then, going backward
    // from a value, the nulls that sort before every value.
    Transaction read(cursor, false);
    const Term &lead = terms.front();
    const Value leadValue = termValue(lead, *seek.from);
    std::vector<Row> rows;
    {
        Clause same = base;
        same.add(lead.sql + " IS " + termParam(same, lead, *seek.from));
        same.add(beyond(same, terms, *seek.from, 1, seek.forward, seek.inclusive));
        rows = runSelect(cursor, same, order, limit);
    }
    if (static_cast<int>(rows.size()) < limit && (seek.forward || !db::isNull(leadValue))) {
        Clause past = base;
        if (seek.forward)
            past.add(db::isNull(leadValue) ? lead.sql + " IS NOT NULL"
                                           : lead.sql + " > " + termParam(past, lead, *seek.from));
        else
            past.add(lead.sql + " < " + termParam(past, lead, *seek.from));
        for (Row &row : runSelect(cursor, past, order, limit - static_cast<int>(rows.size())))
            rows.push_back(std::move(row));
    }
    if (static_cast<int>(rows.size()) < limit && !seek.forward && !db::isNull(leadValue)) {
        Clause nulls = base;
        nulls.add(lead.sql + " IS NULL");
        for (Row &row : runSelect(cursor, nulls, order, limit - static_cast<int>(rows.size())))
            rows.push_back(std::move(row));
    }
    read.commit();
    return rows;
}

namespace {

// Ends a count that runs past the deadline of its operation.
int countTooLong(void *data) {
    const auto *connection = static_cast<const SqliteEngine::Connection *>(data);
    return Budget::nowMs() >= connection->countDeadline ? 1 : 0;
}

// Counts the rows each clause selects, all in one read transaction, within
// the operation's budget.
std::int64_t countRows(const Cursor &cursor, const std::vector<Clause> &clauses) {
    SqliteEngine::Connection &connection = *cursor.connection;
    connection.countDeadline =
        Budget::deadline() ? Budget::deadline() : Budget::nowMs() + Budget::seconds * 1000;
    sqlite3_progress_handler(connection.db, 1000, &countTooLong, &connection);
    struct Unhook {
        sqlite3 *db;
        ~Unhook() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } unhook{connection.db};
    Transaction read(cursor, false);
    std::int64_t total = 0;
    for (const Clause &clause : clauses) {
        Statement query(connection.db, "SELECT count(*) FROM " + quoted(cursor.table) + clause.sql,
                        operationContext(cursor));
        bindAll(query, clause.values);
        query.step();
        total += std::get<std::int64_t>(query.column(0));
    }
    read.commit();
    return total;
}

} // namespace

std::int64_t SqliteEngine::count(CursorHandle handle, const ColumnValues &equal) {
    Cursor &cursor = checked(handle);
    watch(*cursor.connection, operationContext(cursor));
    Clause clause;
    addEqual(clause, cursor, equal);
    return countRows(cursor, {clause});
}

std::int64_t SqliteEngine::countBefore(CursorHandle handle, const ColumnValues &equal,
                                       const std::vector<int> &orderBy, const Row &before) {
    Cursor &cursor = checked(handle);
    watch(*cursor.connection, operationContext(cursor));
    const std::vector<Term> terms = orderTerms(cursor, orderBy);
    // The rows before `before`: for each term, those equal to it on the
    // terms ahead and before it on this one (less, or null, which sorts
    // first). Each is a range of an index on the leading terms.
    std::vector<Clause> clauses;
    Clause prefix;
    addEqual(prefix, cursor, equal);
    for (const Term &term : terms) {
        if (!db::isNull(termValue(term, before))) {
            Clause less = prefix;
            less.add(term.sql + " < " + termParam(less, term, before));
            clauses.push_back(std::move(less));
            if (term.column >= 0) {
                Clause nulls = prefix;
                nulls.add(term.sql + " IS NULL");
                clauses.push_back(std::move(nulls));
            }
        }
        prefix.add(term.sql + " IS " + termParam(prefix, term, before));
    }
    return countRows(cursor, clauses);
}

DataVersion SqliteEngine::dataVersion(CursorHandle handle) {
    Cursor &cursor = checked(handle);
    watch(*cursor.connection, operationContext(cursor));
    Statement query(cursor.connection->db, "PRAGMA data_version", operationContext(cursor));
    query.step();
    return {std::get<std::int64_t>(query.column(0)), cursor.connection->ownWrites};
}

std::optional<Row> SqliteEngine::locate(CursorHandle handle, const Row &original) {
    Cursor &cursor = checked(handle);
    watch(*cursor.connection, operationContext(cursor));
    return locateRow(cursor, original);
}

Row SqliteEngine::insert(CursorHandle handle, const ColumnValues &values) {
    Cursor &cursor = checked(handle);
    checkWritable(cursor);
    std::string sql = "INSERT INTO " + quoted(cursor.table);
    if (values.empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string names;
        std::string params;
        for (std::size_t i = 0; i < values.size(); ++i) {
            names += (i ? ", " : "") + quoted(cursor.columns.at(values[i].first).name);
            params += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql += " (" + names + ") VALUES (" + params + ")";
    }
    return writing(cursor, [&] {
        Transaction write(cursor, true);
        {
            Statement statement(cursor.connection->db, sql, operationContext(cursor));
            for (std::size_t i = 0; i < values.size(); ++i)
                statement.bind(static_cast<int>(i + 1), writable(values[i].second));
            statement.step();
        }
        // The record as stored (defaults, conversions by the column's type),
        // read under the write lock still held.
        Row written;
        written.rowid = cursor.rowid.empty() ? 0 : sqlite3_last_insert_rowid(cursor.connection->db);
        written.values.resize(cursor.columns.size());
        for (const auto &[column, value] : values)
            written.values.at(column) = writable(value);
        written = readBack(cursor, std::move(written));
        write.commit();
        ++cursor.connection->ownWrites;
        return written;
    });
}

Row SqliteEngine::update(CursorHandle handle, const Row &original, const ColumnValues &values) {
    Cursor &cursor = checked(handle);
    if (!values.empty())
        checkWritable(cursor);
    else
        watch(*cursor.connection, operationContext(cursor));
    return writing(cursor, [&] {
        // One transaction: the record is compared, changed and read back under
        // the same lock.
        Transaction write(cursor, !values.empty());
        Row written = original;
        if (values.empty()) {
            // Nothing to write: the record must still be there as it was read.
            Clause same;
            addSameRecord(same, cursor, original);
            std::vector<Row> rows = runSelect(cursor, same, "", 1);
            if (rows.empty())
                refuse(cursor, original);
            written = std::move(rows.front());
        } else {
            Clause clause;
            std::string sql = "UPDATE " + quoted(cursor.table) + " SET ";
            for (std::size_t i = 0; i < values.size(); ++i) {
                sql += (i ? ", " : "") + quoted(cursor.columns.at(values[i].first).name) + " = " +
                       clause.param(writable(values[i].second));
                written.values.at(values[i].first) = writable(values[i].second);
                if (static_cast<std::size_t>(values[i].first) < written.utf16.size())
                    written.utf16[static_cast<std::size_t>(values[i].first)].clear();
            }
            addSameRecord(clause, cursor, original);
            {
                Statement statement(cursor.connection->db, sql + clause.sql,
                                    operationContext(cursor));
                bindAll(statement, clause.values);
                statement.step();
            }
            if (sqlite3_changes(cursor.connection->db) != 1)
                refuse(cursor, original);
            written = readBack(cursor, std::move(written));
        }
        write.commit();
        if (!values.empty())
            ++cursor.connection->ownWrites;
        return written;
    });
}

void SqliteEngine::remove(CursorHandle handle, const Row &original) {
    Cursor &cursor = checked(handle);
    checkWritable(cursor);
    return writing(cursor, [&] {
        Transaction write(cursor, true);
        Clause same;
        addSameRecord(same, cursor, original);
        {
            Statement statement(cursor.connection->db,
                                "DELETE FROM " + quoted(cursor.table) + same.sql,
                                operationContext(cursor));
            bindAll(statement, same.values);
            statement.step();
        }
        if (sqlite3_changes(cursor.connection->db) != 1)
            refuse(cursor, original);
        write.commit();
        ++cursor.connection->ownWrites;
    });
}

int SqliteEngine::flush(CursorHandle cursor) {
    if (!cursor)
        return SQLITE_MISUSE;
    if (cursor->connection->readOnly)
        return SQLITE_OK;
    // A passive checkpoint copies what no reader still needs and never
    // waits; on a rollback-journal file it does nothing (log size -1).
    int logFrames = -1;
    int copiedFrames = -1;
    const int rc = sqlite3_wal_checkpoint_v2(cursor->connection->db, "main",
                                             SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
    if (rc != SQLITE_OK)
        return rc;
    return copiedFrames < logFrames ? SQLITE_BUSY : SQLITE_OK;
}

std::string SqliteEngine::databasePath(CursorHandle cursor) {
    return cursor ? cursor->connection->path : std::string();
}

sqlite3 *SqliteEngine::connection(CursorHandle cursor) {
    return cursor ? cursor->connection->db : nullptr;
}

} // namespace quorin::db
