// The branch table's size and other programs' writes, beside plain SQLite.
//
// Size: for a branch table of 100 and of 100,000 records (the module's 103
// columns, a unique index on Filial), in a fresh temporary database of the
// alias MORVEL, it prints side by side
//   - plain sqlite3: UPDATE of one branch's NOME by Filial, synced, followed
//     by the passive checkpoint the module's flush makes, the reference;
//   - TFilial: Edit, NOME set, Post (with its after-post flush), on records
//     spread over the table, moving there with Next;
//   - TFilial Open and Refresh;
//   - the process's resident memory after all of it (kB).
// Load: for each journal mode, 20 opens of TFilial (a fresh connection each)
// while two other processes post to the branch table through the module as
// fast as they can; it prints the slowest open, how many took over 1 s and
// how many failed (the budget of one operation is 5 s).
// Counting: for 100 and 1,000,000 branches (rollback journal), the first
// TFilial Last, RecNo after it (counted) and again (kept), RecordCount,
// RecNo near the end after a post (counted again), beside plain sqlite3's
// count(*) of the table, the reference; then the time to destroy the module
// with TFilial and its four details open while another process holds the
// file's exclusive lock; and the 1,000,000-row figures as ratios of the
// 100-row ones.
//
//   dbsize
#include "data/udmfilial.h"
#include "scratchdatabase.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void run(sqlite3 *db, const std::string &sql) {
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "dbsize: %s\n", error ? error : "?");
        std::exit(1);
    }
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

std::string columnsOf(const quorin::TDataSet *dataSet) {
    std::string out;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const quorin::TField *field = dataSet->Fields(i);
        std::string type = "BLOB";
        switch (field->DataType()) {
        case quorin::ftInteger:
        case quorin::ftSmallint:
        case quorin::ftBoolean:
            type = "INTEGER";
            break;
        case quorin::ftString:
            type = "VARCHAR(" + std::to_string(field->Size()) + ")";
            break;
        case quorin::ftFloat:
            type = "FLOAT";
            break;
        case quorin::ftDate:
            type = "DATE";
            break;
        default:
            break;
        }
        out += (i ? ", " : "") + field->FieldName() + " " + type;
    }
    return out;
}

void createDatabase(const std::string &file, const char *mode, int branches) {
    for (const char *end : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file + end);
    quorin::TDMFilial module;
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    run(db, std::string("PRAGMA journal_mode=") + mode);
    run(db, "CREATE TABLE Filial (" + columnsOf(module.TFilial) +
                "); CREATE UNIQUE INDEX FilialKey ON Filial (Filial);");
    run(db, "BEGIN");
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Filial (Filial, NOME, FIL_CIDADE, Email) VALUES (?1, "
                       "'Loja ' || ?1, 'Cidade', 'loja@exemplo')",
                       -1, &insert, nullptr);
    for (int i = 1; i <= branches; ++i) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    run(db, "COMMIT");
    sqlite3_close(db);
}

// Milliseconds per update of one branch by plain SQLite, flushed as the
// module flushes.
double plainUpdates(const std::string &file, int branches, int updates) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    run(db, "PRAGMA synchronous=FULL");
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Filial SET NOME = ?2 WHERE Filial = ?1", -1, &update, nullptr);
    const auto start = Clock::now();
    for (int i = 0; i < updates; ++i) {
        sqlite3_bind_int(update, 1, 1 + (i * 7) % branches);
        sqlite3_bind_text(update, 2, "Nome plain", -1, SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    const double ms = msSince(start) / updates;
    sqlite3_finalize(update);
    sqlite3_close(db);
    return ms;
}

// Another program posting to the branch table through the module until it
// is stopped.
[[noreturn]] void postForever(int seed) {
    quorin::TDMFilial module;
    quorin::DMFilial = &module;
    for (;;) {
        try {
            if (!module.TFilial->Active())
                module.TFilial->Open();
            module.TFilial->Next();
            if (module.TFilial->Eof())
                module.TFilial->First();
            module.TFilial->Edit();
            module.TFilial->FieldByName("NOME")->setAsString("Posto " + std::to_string(seed));
            module.TFilial->Post();
        } catch (const std::exception &) {
            try {
                module.TFilial->Cancel();
            } catch (const std::exception &) {
            }
        }
    }
}

// The configuration tables that follow the branch table.
void addDetails(const std::string &file) {
    quorin::TDMFilial module;
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    run(db, "CREATE TABLE Escricfg (Filial INTEGER, Conta VARCHAR(10));"
            "CREATE TABLE Estoqcfg (" +
                columnsOf(module.TEstoqCfg) +
                ");"
                "CREATE TABLE CRECFG (Filial INTEGER, Cobra VARCHAR(1));"
                "CREATE INDEX EscriCfgFilial ON Escricfg (Filial);"
                "CREATE INDEX EstoqCfgFilial ON Estoqcfg (Filial);"
                "CREATE INDEX CreCfgFilial ON CRECFG (Filial);"
                "INSERT INTO Estoqcfg (Filial, CRECOB) VALUES (1, 'A'), (2, 'B');");
    sqlite3_close(db);
}

struct Counting {
    double plainCount, last, recNoFirst, recNoAgain, recordCount, recNoMiddle, destroy;
};

Counting counting(const std::string &file, int branches) {
    createDatabase(file, "delete", branches);
    addDetails(file);
    Counting out{};
    {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const auto start = Clock::now();
        run(db, "SELECT count(*) FROM Filial");
        out.plainCount = msSince(start);
        sqlite3_close(db);
    }
    auto module = std::make_unique<quorin::TDMFilial>();
    quorin::DMFilial = module.get();
    quorin::TTable *filial = module->TFilial;
    filial->Open();
    auto start = Clock::now();
    filial->Last();
    out.last = msSince(start);
    start = Clock::now();
    const int last = filial->RecNo();
    out.recNoFirst = msSince(start);
    start = Clock::now();
    const int again = filial->RecNo();
    out.recNoAgain = msSince(start);
    start = Clock::now();
    const int count = filial->RecordCount();
    out.recordCount = msSince(start);
    // Near the end, after a change of this program's own: counted again.
    for (int i = 0; i < 40; ++i)
        filial->Prior();
    filial->Edit();
    filial->FieldByName("NOME")->setAsString("Nome contado");
    filial->Post();
    start = Clock::now();
    const int middle = filial->RecNo();
    out.recNoMiddle = msSince(start);
    if (last != branches || again != branches || count != branches || middle != branches - 40)
        std::fprintf(stderr, "dbsize: counted %d %d %d %d of %d\n", last, again, count, middle,
                     branches);
    module->TEscriCfg->Open();
    module->TEstoqCfg->Open();
    module->TCreCfg->Open();
    module->TFil->Open();

    int ready[2];
    if (::pipe(ready) != 0)
        std::exit(1);
    const pid_t holder = ::fork();
    if (holder == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 10000);
        const char done = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == 0;
        if (::write(ready[1], &done, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    char locked = 0;
    if (::read(ready[0], &locked, 1) != 1 || !locked)
        std::fprintf(stderr, "dbsize: the other process did not get the lock\n");
    start = Clock::now();
    module.reset();
    out.destroy = msSince(start);
    quorin::DMFilial = nullptr;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    return out;
}

void opensUnderLoad(const std::string &file, const char *mode) {
    createDatabase(file, mode, 100);
    std::vector<pid_t> writers;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0)
            postForever(i);
        writers.push_back(pid);
    }
    ::usleep(300000); // the writers are under way
    double slowest = 0;
    int overOneSecond = 0;
    int failed = 0;
    for (int i = 0; i < 20; ++i) {
        quorin::TDMFilial module;
        const auto start = Clock::now();
        try {
            module.TFilial->Open();
        } catch (const std::exception &e) {
            ++failed;
            std::fprintf(stderr, "dbsize: open failed: %s\n", e.what());
        }
        const double ms = msSince(start);
        slowest = std::max(slowest, ms);
        overOneSecond += ms > 1000 ? 1 : 0;
    }
    for (pid_t pid : writers) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    std::printf("%-8s 20 opens beside 2 posting processes: slowest %.1f ms, over 1 s %d, "
                "failed %d\n",
                mode, slowest, overOneSecond, failed);
}

} // namespace

int main() {
    const ScratchDatabase scratch = scratchDatabase("dbsize");
    if (scratch.file.empty())
        return 1;
    const std::string &base = scratch.folder;
    const std::string &file = scratch.file;

    std::printf("%-8s %8s %14s %14s %10s %10s %12s\n", "journal", "branches", "sqlite ms/upd",
                "TFilial ms/post", "open ms", "refresh ms", "resident kB");
    for (const char *mode : {"wal", "delete"}) {
        for (int branches : {100, 100000}) {
            createDatabase(file, mode, branches);
            const int posts = 50;
            const double plain = plainUpdates(file, branches, posts);
            quorin::TDMFilial module;
            quorin::DMFilial = &module;
            auto start = Clock::now();
            module.TFilial->Open();
            const double openMs = msSince(start);
            start = Clock::now();
            for (int i = 0; i < posts; ++i) {
                for (int step = 0; step < 7; ++step)
                    module.TFilial->Next();
                if (module.TFilial->Eof())
                    module.TFilial->First();
                module.TFilial->Edit();
                module.TFilial->FieldByName("NOME")->setAsString("Nome layer");
                module.TFilial->Post();
            }
            const double postMs = msSince(start) / posts;
            start = Clock::now();
            module.TFilial->Refresh();
            const double refreshMs = msSince(start);
            const long rss = residentKb();
            module.TFilial->Close();
            quorin::DMFilial = nullptr;
            std::printf("%-8s %8d %14.2f %14.2f %10.2f %10.2f %12ld\n", mode, branches, plain,
                        postMs, openMs, refreshMs, rss);
        }
    }
    for (const char *mode : {"wal", "delete"})
        opensUnderLoad(file, mode);

    const Counting small = counting(file, 100);
    const Counting big = counting(file, 1000000);
    std::printf("\n%-34s %12s %12s %10s\n", "counting (rollback journal), ms", "100", "1,000,000",
                "ratio");
    const auto line = [](const char *what, double a, double b) {
        std::printf("%-34s %12.2f %12.2f %10.1f\n", what, a, b, a > 0 ? b / a : 0.0);
    };
    line("sqlite3 count(*) (reference)", small.plainCount, big.plainCount);
    line("TFilial Last", small.last, big.last);
    line("RecNo after Last (counted)", small.recNoFirst, big.recNoFirst);
    line("RecNo again (kept)", small.recNoAgain, big.recNoAgain);
    line("RecordCount (kept from RecNo)", small.recordCount, big.recordCount);
    line("RecNo after a Post, 41st from end", small.recNoMiddle, big.recNoMiddle);
    line("destroy, 4 details, file locked", small.destroy, big.destroy);
    std::filesystem::remove_all(base);
    return 0;
}
