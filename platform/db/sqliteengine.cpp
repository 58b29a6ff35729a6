#include "platform/db/sqliteengine.h"

#include "platform/db/aliases.h"
#include "platform/db/dberror.h"
#include "platform/rtl/ansitext.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <strings.h>

namespace quorin::db {

struct SqliteEngine::Connection {
    sqlite3 *db = nullptr;
    std::string path;
    bool readOnly = false; // the file could be opened for reading only
    ~Connection() { sqlite3_close_v2(db); }
};

struct Cursor {
    std::shared_ptr<SqliteEngine::Connection> connection; // (friend access below)
    std::string path; // the database file, as the alias names it
    std::string alias;
    std::string tableName; // as the table component names it
    std::string table;     // as the database spells it
    std::string rowid;     // a rowid alias no column shadows
    std::vector<Column> columns;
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
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string withoutDbEnding(const std::string &tableName) {
    if (tableName.size() > 3 && sameName(tableName.substr(tableName.size() - 3), ".db"))
        return tableName.substr(0, tableName.size() - 3);
    return tableName;
}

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
    std::string text(int index) const {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        return t ? t : "";
    }

private:
    [[noreturn]] void fail() const { throw EDatabaseError(m_context + sqlite3_errmsg(m_db)); }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::string m_context;
};

std::string operationContext(const Cursor &cursor) {
    return "Table \"" + cursor.tableName + "\" of alias \"" + cursor.alias + "\": ";
}

void checkWritable(const Cursor &cursor) {
    if (cursor.connection->readOnly)
        throw EDatabaseError(operationContext(cursor) + "the database file \"" + cursor.path +
                             "\" is read-only");
}

// A value as it is written: a text as valid UTF-8 (platform/rtl/ansitext.h), which SQLite
// stores in the database's own encoding.
Value writable(const Value &value) {
    if (const auto *s = std::get_if<std::string>(&value))
        return ansiToUtf8(*s);
    return value;
}

// " WHERE rowid = ?n AND c1 IS ?n+1 AND ...": the record as it was read, each
// stored value compared byte for byte, whatever the column's collation.
std::string sameRecord(const Cursor &cursor, int firstParameter) {
    std::string sql = " WHERE " + cursor.rowid + " = ?" + std::to_string(firstParameter);
    for (std::size_t i = 0; i < cursor.columns.size(); ++i)
        sql += " AND " + quoted(cursor.columns[i].name) + " IS ?" +
               std::to_string(firstParameter + 1 + static_cast<int>(i)) + " COLLATE BINARY";
    return sql;
}

void bindRecord(Statement &statement, int firstParameter, const Row &original) {
    statement.bind(firstParameter, original.rowid);
    for (std::size_t i = 0; i < original.values.size(); ++i)
        statement.bind(firstParameter + 1 + static_cast<int>(i), original.values[i]);
}

void checkOneChanged(const Cursor &cursor) {
    if (sqlite3_changes(cursor.connection->db) != 1)
        throw EDatabaseError("Record changed by another user");
}

Cursor &checked(CursorHandle handle) {
    if (!handle)
        throw EDatabaseError("No engine cursor: the table is not open");
    return *handle;
}

} // namespace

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
    // READWRITE without CREATE: opening a table never makes a database. A
    // file the system will not open for writing is opened for reading.
    if (sqlite3_open_v2(key.c_str(), &connection->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw EDatabaseError(context + "the database file \"" + path +
                             "\" cannot be opened: " + sqlite3_errmsg(connection->db));
    connection->readOnly = sqlite3_db_readonly(connection->db, "main") == 1;
    sqlite3_extended_result_codes(connection->db, 1);
    sqlite3_busy_timeout(connection->db, 5000);
    // Reading the catalogue proves the file is a database; like any read, it
    // needs only a shared lock, which other readers and a writer that has not
    // reached its commit leave free.
    {
        Statement read(connection->db, "SELECT count(*) FROM sqlite_master",
                       context + "the database file \"" + path + "\" cannot be used: ");
        while (read.step()) {
        }
    }
    sqlite3_exec(connection->db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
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
    {
        Statement info(db, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid", context);
        info.bind(1, cursor->table);
        while (info.step())
            cursor->columns.push_back({info.text(0), info.text(1)});
    }
    for (const char *candidate : {"rowid", "_rowid_", "oid"}) {
        bool shadowed = false;
        for (const Column &c : cursor->columns)
            shadowed = shadowed || sameName(c.name, candidate);
        if (!shadowed) {
            cursor->rowid = candidate;
            break;
        }
    }
    if (cursor->rowid.empty())
        throw EDatabaseError(context + "its columns hide the row number");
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

std::vector<Row> SqliteEngine::select(CursorHandle handle, const ColumnValues &equal,
                                      const std::vector<int> &orderBy) {
    Cursor &cursor = checked(handle);
    std::string sql = "SELECT " + cursor.rowid;
    for (const Column &c : cursor.columns)
        sql += ", " + quoted(c.name);
    sql += " FROM " + quoted(cursor.table);
    for (std::size_t i = 0; i < equal.size(); ++i)
        sql += (i == 0 ? " WHERE " : " AND ") + quoted(cursor.columns.at(equal[i].first).name) +
               " = ?" + std::to_string(i + 1);
    sql += " ORDER BY ";
    for (int column : orderBy)
        sql += quoted(cursor.columns.at(column).name) + ", ";
    sql += cursor.rowid;

    Statement query(cursor.connection->db, sql, operationContext(cursor));
    for (std::size_t i = 0; i < equal.size(); ++i)
        query.bind(static_cast<int>(i + 1), equal[i].second);
    std::vector<Row> rows;
    while (query.step()) {
        Row row;
        row.rowid = std::get<std::int64_t>(query.column(0));
        row.values.reserve(cursor.columns.size());
        for (std::size_t i = 0; i < cursor.columns.size(); ++i)
            row.values.push_back(query.column(static_cast<int>(i + 1)));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t SqliteEngine::insert(CursorHandle handle, const ColumnValues &values) {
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
    Statement statement(cursor.connection->db, sql, operationContext(cursor));
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bind(static_cast<int>(i + 1), writable(values[i].second));
    statement.step();
    return sqlite3_last_insert_rowid(cursor.connection->db);
}

void SqliteEngine::update(CursorHandle handle, const Row &original, const ColumnValues &values) {
    Cursor &cursor = checked(handle);
    if (values.empty())
        return;
    checkWritable(cursor);
    // One statement, so one write transaction: the record is compared and
    // changed under the same lock.
    std::string sql = "UPDATE " + quoted(cursor.table) + " SET ";
    for (std::size_t i = 0; i < values.size(); ++i)
        sql += (i ? ", " : "") + quoted(cursor.columns.at(values[i].first).name) + " = ?" +
               std::to_string(i + 1);
    const int first = static_cast<int>(values.size()) + 1;
    sql += sameRecord(cursor, first);
    Statement statement(cursor.connection->db, sql, operationContext(cursor));
    for (std::size_t i = 0; i < values.size(); ++i)
        statement.bind(static_cast<int>(i + 1), writable(values[i].second));
    bindRecord(statement, first, original);
    statement.step();
    checkOneChanged(cursor);
}

void SqliteEngine::remove(CursorHandle handle, const Row &original) {
    Cursor &cursor = checked(handle);
    checkWritable(cursor);
    Statement statement(cursor.connection->db,
                        "DELETE FROM " + quoted(cursor.table) + sameRecord(cursor, 1),
                        operationContext(cursor));
    bindRecord(statement, 1, original);
    statement.step();
    checkOneChanged(cursor);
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
