// Posting records through the data layer, beside plain SQLite doing the same.
//
// For each count of records (default 200 and 2,000), in a fresh temporary
// database of the alias MORVEL, it prints the time per record of:
//   - plain sqlite3: one prepared INSERT per record (write-ahead log,
//     synchronous=NORMAL, as the layer sets it), the reference;
//   - plain sqlite3: the same, each followed by a TRUNCATE checkpoint (the
//     flush the module asks for after each post);
//   - TTable Append/Post on a table without after-post handling (TCreCfg);
//   - TTable Append/Post on TEstoqCfg, whose handler flushes each post.
// The layer re-reads the records after each post, so its time per record
// grows with the table; the configuration tables hold a few records a branch.
//
//   dbpost [RECORDS...]
#include "data/udmfilial.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microsPer(Clock::time_point start, int records) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / records;
}

void run(sqlite3 *db, const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "dbpost: %s\n", error ? error : "?");
        std::exit(1);
    }
}

double plain(const std::string &file, int records, bool checkpoint) {
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    run(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; DELETE FROM plain;");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO plain (Filial, Cobra) VALUES (?1, ?2)", -1, &insert,
                       nullptr);
    const auto start = Clock::now();
    for (int i = 0; i < records; ++i) {
        sqlite3_bind_int(insert, 1, i % 7);
        sqlite3_bind_text(insert, 2, "S", 1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        if (checkpoint)
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    const double result = microsPer(start, records);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return result;
}

double layer(quorin::TTable *table, const char *field, int records) {
    table->Open();
    const auto start = Clock::now();
    for (int i = 0; i < records; ++i) {
        table->Append();
        table->FieldByName("Filial")->setAsInteger(i % 7);
        table->FieldByName(field)->setAsString("S");
        table->Post();
    }
    const double result = microsPer(start, records);
    table->Close();
    return result;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {200, 2000};

    const char *tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorin-dbpost-XXXXXX";
    if (!mkdtemp(base.data()))
        return 1;
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    ::unsetenv("QUORIN_ALIASES");
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    std::filesystem::create_directories(base + "/quorin");
    const std::string file = base + "/quorin/MORVEL.sqlite";

    std::printf("%8s %14s %14s %14s %14s   (microseconds per record)\n", "records", "sqlite",
                "sqlite+ckpt", "TCreCfg post", "TEstoqCfg post");
    for (int records : counts) {
        std::filesystem::remove(file);
        sqlite3 *db = nullptr;
        sqlite3_open(file.c_str(), &db);
        run(db, "CREATE TABLE plain (Filial SMALLINT, Cobra VARCHAR(1));"
                "CREATE TABLE CRECFG (Filial SMALLINT, Cobra VARCHAR(1));"
                "CREATE TABLE ESTOQCFG (Filial SMALLINT, CRECOB VARCHAR(1), CONTABIL "
                "VARCHAR(1), Data DATE, UltimaNota INTEGER, Perc_MP135 FLOAT);");
        sqlite3_close(db);

        const double reference = plain(file, records, false);
        const double checkpointed = plain(file, records, true);
        quorin::TDMFilial module;
        quorin::DMFilial = &module;
        const double crecfg = layer(module.TCreCfg, "Cobra", records);
        const double estoqcfg = layer(module.TEstoqCfg, "CRECOB", records);
        quorin::DMFilial = nullptr;
        std::printf("%8d %14.1f %14.1f %14.1f %14.1f\n", records, reference, checkpointed, crecfg,
                    estoqcfg);
    }
    std::filesystem::remove_all(base);
    return 0;
}
