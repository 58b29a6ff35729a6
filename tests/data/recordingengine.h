// RecordingEngine: the real SQLite engine with its cursors and flushes
// counted, and what each flush returned kept; a flush can be made to fail,
// and a probe runs at each flush (to see what the database holds then) and
// before each read of records (to lock the file then).
#pragma once

#include "platform/db/sqliteengine.h"

#include <sqlite3.h>

#include <functional>
#include <vector>

namespace quorin::test {

class RecordingEngine : public db::SqliteEngine {
public:
    db::CursorHandle openCursor(const std::string &alias, const std::string &tableName) override {
        ++opens;
        return SqliteEngine::openCursor(alias, tableName);
    }
    std::vector<db::Row> select(db::CursorHandle cursor, const db::ColumnValues &equal,
                                const std::vector<int> &orderBy, const db::Seek &seek) override {
        if (beforeSelect)
            beforeSelect();
        return SqliteEngine::select(cursor, equal, orderBy, seek);
    }
    int flush(db::CursorHandle cursor) override {
        flushed.push_back(cursor);
        if (onFlush)
            onFlush(cursor);
        const int result = failFlush ? SQLITE_IOERR_FSYNC : SqliteEngine::flush(cursor);
        results.push_back(result);
        return result;
    }

    int opens = 0;
    std::vector<db::CursorHandle> flushed;
    std::vector<int> results; // what each flush returned
    std::function<void(db::CursorHandle)> onFlush;
    std::function<void()> beforeSelect; // runs before each read of records
    bool failFlush = false;
};

} // namespace quorin::test
