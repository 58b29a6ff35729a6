// TempDatabase: a throw-away home for the data layer's tests.
//
// A temporary folder with config/, data/ and home/; XDG_CONFIG_HOME,
// XDG_DATA_HOME and HOME point there and QUORIN_ALIASES is unset, so the
// alias MORVEL maps to data/quorin/MORVEL.sqlite (created only by
// createBranchDatabase). exec() and rows() work on a second, plain sqlite3
// connection. The destructor restores the environment.
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorin::test {

class TempDatabase {
public:
    TempDatabase() {
        for (const char *name : {"QUORIN_ALIASES", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"}) {
            const char *value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        EXPECT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        for (const char *sub : {"config", "data", "home"})
            ::mkdir(path(sub).c_str(), 0755);
        ::unsetenv("QUORIN_ALIASES");
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", path("data").c_str(), 1);
        ::setenv("HOME", path("home").c_str(), 1);
    }
    ~TempDatabase() {
        if (m_db)
            sqlite3_close(m_db);
        for (const auto &[name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;

    std::string path(const std::string &rel = "") const {
        return rel.empty() ? m_root : m_root + "/" + rel;
    }
    // Where the unconfigured alias MORVEL lives.
    std::string morvelPath() const { return path("data/quorin/MORVEL.sqlite"); }

    // Creates the database file (and its folder) and runs `sql` on it.
    void create(const std::string &file, const std::string &sql) {
        const auto slash = file.rfind('/');
        std::string folder = file.substr(0, slash);
        ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0755);
        ::mkdir(folder.c_str(), 0755);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
        m_file = file;
    }

    // Runs `sql` on a second connection to the last created database.
    void exec(const std::string &sql) {
        char *error = nullptr;
        const int rc = sqlite3_exec(connection(), sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }

    // The rows of a query on the second connection, each value as text
    // ("NULL" for null).
    std::vector<std::vector<std::string>> rows(const std::string &sql) {
        return rowsOf(connection(), sql);
    }

    static std::vector<std::vector<std::string>> rowsOf(sqlite3 *db, const std::string &sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
            return out;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                row.push_back(text ? std::string(text, sqlite3_column_bytes(stmt, i)) : "NULL");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    static bool exists(const std::string &file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0;
    }

private:
    sqlite3 *connection() {
        if (!m_db) {
            EXPECT_EQ(sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr),
                      SQLITE_OK);
        }
        return m_db;
    }

    QTemporaryDir m_dir;
    std::string m_root;
    std::string m_file;
    sqlite3 *m_db = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace quorin::test
