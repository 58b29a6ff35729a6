// Posting records through the data layer, beside plain SQLite doing the same,
// with no other program on the file and with one holding a read transaction.
//
// For each journal mode of the database file (write-ahead log, rollback
// journal) and each count of records (default 200 and 1,000), in a fresh
// temporary database of the alias MORVEL, it prints the time per record of:
//   - plain sqlite3: one prepared INSERT per record, synced at each commit
//     (synchronous=FULL, as the layer has it), the reference;
//   - plain sqlite3: the same, each followed by a passive checkpoint (the
//     flush the module asks for after each post);
//   - TTable Append/Post on a table without after-post handling (TCreCfg);
//   - TTable Append/Post on TEstoqCfg, whose handler flushes each post;
//   - the same on TEstoqCfg while another connection holds a read
//     transaction on the file all along (write-ahead log only: with a
//     rollback journal a commit waits for readers by design).
// Last, once, the flush the layer used to make, a TRUNCATE checkpoint with a
// 5-second busy timeout, while a reader holds its transaction.
// After each post the layer reads only the records around the posted one
// (bench/dbsize.cpp sets it beside the table's size).
//
//   dbpost [RECORDS...]
#include "data/udmfilial.h"
#include "scratchdatabase.h"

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

sqlite3 *open(const std::string &file) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "dbpost: cannot open %s\n", file.c_str());
        std::exit(1);
    }
    return db;
}

double plain(const std::string &file, int records, bool checkpoint) {
    sqlite3 *db = open(file);
    run(db, "PRAGMA synchronous=FULL; DELETE FROM plain;");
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
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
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

// Another program's connection holding a read transaction while it lives.
class Reader {
public:
    explicit Reader(const std::string &file) : m_db(open(file)) {
        run(m_db, "BEGIN; SELECT count(*) FROM ESTOQCFG;");
    }
    ~Reader() {
        run(m_db, "COMMIT");
        sqlite3_close(m_db);
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

private:
    sqlite3 *m_db;
};

void createDatabase(const std::string &file, const char *journalMode) {
    std::filesystem::remove(file);
    std::filesystem::remove(file + "-wal");
    std::filesystem::remove(file + "-shm");
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    run(db, (std::string("PRAGMA journal_mode=") + journalMode + ";").c_str());
    run(db, "CREATE TABLE plain (Filial SMALLINT, Cobra VARCHAR(1));"
            "CREATE TABLE CRECFG (Filial SMALLINT, Cobra VARCHAR(1));"
            "CREATE TABLE ESTOQCFG (Filial SMALLINT, CRECOB VARCHAR(1), CONTABIL "
            "VARCHAR(1), Data DATE, UltimaNota INTEGER, Perc_MP135 FLOAT);");
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {200, 1000};

    const ScratchDatabase scratch = scratchDatabase("dbpost");
    if (scratch.file.empty())
        return 1;
    const std::string &base = scratch.folder;
    const std::string &file = scratch.file;

    std::printf("%-8s %8s %12s %12s %12s %12s %16s   (microseconds per record)\n", "journal",
                "records", "sqlite", "sqlite+ckpt", "TCreCfg", "TEstoqCfg", "TEstoqCfg+reader");
    for (const char *mode : {"wal", "delete"}) {
        const bool wal = std::string(mode) == "wal";
        for (int records : counts) {
            createDatabase(file, mode);
            const double reference = plain(file, records, false);
            const double checkpointed = plain(file, records, true);
            quorin::TDMFilial module;
            quorin::DMFilial = &module;
            const double crecfg = layer(module.TCreCfg, "Cobra", records);
            const double estoqcfg = layer(module.TEstoqCfg, "CRECOB", records);
            double withReader = -1;
            if (wal) {
                Reader reader(file);
                withReader = layer(module.TEstoqCfg, "CRECOB", records);
            }
            quorin::DMFilial = nullptr;
            char readerText[32] = "-";
            if (withReader >= 0)
                std::snprintf(readerText, sizeof readerText, "%.1f", withReader);
            std::printf("%-8s %8d %12.1f %12.1f %12.1f %12.1f %16s\n", mode, records, reference,
                        checkpointed, crecfg, estoqcfg, readerText);
        }
    }

    // The former flush: a TRUNCATE checkpoint waits out the busy timeout
    // while a reader holds its transaction, and fails anyway.
    createDatabase(file, "wal");
    {
        sqlite3 *db = open(file);
        sqlite3_busy_timeout(db, 5000);
        run(db, "INSERT INTO ESTOQCFG (Filial, CRECOB) VALUES (1, 'S')");
        Reader reader(file);
        run(db, "INSERT INTO ESTOQCFG (Filial, CRECOB) VALUES (2, 'S')");
        const auto start = Clock::now();
        const int rc =
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        const double micros = microsPer(start, 1);
        std::printf("former flush (TRUNCATE checkpoint, 5 s busy timeout) with a reader: "
                    "%.1f microseconds, result %d (%s)\n",
                    micros, rc, sqlite3_errstr(rc));
        sqlite3_close(db);
    }
    std::filesystem::remove_all(base);
    return 0;
}
