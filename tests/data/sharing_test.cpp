// The branch data module on a database file that other programs use at the
// same time, each case in both journal modes (rollback journal and
// write-ahead log), with a second connection doing what another program
// does: records replaced, renumbered or changed under an open table, readers
// and writers holding the file during an open or a post, a file that may
// only be read, and the file's own journal mode after use.
#include "branchschema.h"
#include "data/udmfilial.h"
#include "platform/db/dberror.h"
#include "platform/db/sqliteengine.h"
#include "recordingengine.h"
#include "refusedwrite.h"
#include "tempdatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

namespace quorin {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using test::TempDatabase;

// Another program's connection to the database file.
class Peer {
public:
    explicit Peer(const std::string &file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~Peer() { sqlite3_close(m_db); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Runs `sql`; returns SQLite's result code.
    int exec(const std::string &sql) {
        char *error = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
        sqlite3_free(error);
        return rc;
    }
    // A read transaction, open until end().
    void beginRead() { ASSERT_EQ(exec("BEGIN; SELECT count(*) FROM filial;"), SQLITE_OK); }
    // A write transaction with a change to branch 1 not yet committed, open
    // until end().
    void beginWrite() {
        ASSERT_EQ(exec("BEGIN IMMEDIATE; UPDATE filial SET NOME = 'Pendente' WHERE FILIAL = 1;"),
                  SQLITE_OK);
    }
    void end() { ASSERT_EQ(exec("COMMIT"), SQLITE_OK); }
    Rows rows(const std::string &sql) { return TempDatabase::rowsOf(m_db, sql); }
    sqlite3 *db() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// Counts the calls of a connection's busy handler, which gives up at once.
struct BusyCalls {
    int calls = 0;
    static int handler(void *self, int) {
        ++static_cast<BusyCalls *>(self)->calls;
        return 0;
    }
    void watch(sqlite3 *db) { sqlite3_busy_handler(db, &BusyCalls::handler, this); }
};

// A refusal names the table: the branch table unless told.
void expectRefused(const std::function<void()> &operation, const std::string &why,
                   const std::string &table = "Filial.DB", const std::string &alias = "MORVEL") {
    try {
        operation();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Table \"" + table + "\" of alias \"" + alias + "\": " + why);
    }
}

void expectChangedByAnotherUser(const std::function<void()> &operation) {
    expectRefused(operation, "Record changed by another user");
}

void expectDeleted(const std::function<void()> &operation) {
    expectRefused(operation, "Record/key deleted.");
}

class SharedDatabaseTest : public ::testing::TestWithParam<const char *> {
protected:
    SharedDatabaseTest() { DMFilial = &dm; }
    ~SharedDatabaseTest() override { DMFilial = nullptr; }

    bool wal() const { return std::string(GetParam()) == "wal"; }
    std::string file() const { return temp.morvelPath(); }
    void createDatabase() {
        temp.create(file(), std::string("PRAGMA journal_mode=") + GetParam() + ";" +
                                test::branchSchema(dm));
    }
    static void moveToBranch(TTable *table, int filial) {
        table->First();
        while (!table->Eof() && table->FieldByName("Filial")->AsInteger() != filial)
            table->Next();
        ASSERT_EQ(table->FieldByName("Filial")->AsInteger(), filial);
    }
    static std::string branchesOf(TTable *table) {
        std::string out;
        for (table->First(); !table->Eof(); table->Next())
            out += (out.empty() ? "" : " ") + table->FieldByName("Filial")->AsString();
        return out;
    }
    Rows branches() { return temp.rows("SELECT FILIAL, NOME FROM filial ORDER BY FILIAL"); }
    // The rows of a query on a copy of the main database file alone, without
    // its log: what is in the file itself.
    Rows inMainFile(const std::string &sql) {
        const std::string copy = temp.path("main-copy.sqlite");
        std::filesystem::remove(copy);
        std::filesystem::remove(copy + "-wal");
        std::filesystem::remove(copy + "-shm");
        std::filesystem::copy_file(file(), copy);
        Peer reader(copy);
        return reader.rows(sql);
    }
    // The file header's write and read versions: 1 for a rollback journal, 2
    // for a write-ahead log.
    std::string headerModes() const {
        std::ifstream in(file(), std::ios::binary);
        char header[20] = {};
        in.read(header, sizeof header);
        return std::to_string(header[18]) + std::to_string(header[19]);
    }
    std::string expectedHeaderModes() const { return wal() ? "22" : "11"; }
    static sqlite3 *connectionOf(const TTable *table) {
        return db::SqliteEngine::connection(table->Handle());
    }

    TempDatabase temp;
    test::RecordingEngine engine;
    ScopedOverride<db::Engine> useEngine{engine};
    TDMFilial dm;
};

INSTANTIATE_TEST_SUITE_P(JournalModes, SharedDatabaseTest, ::testing::Values("delete", "wal"));

// Another program deletes branch 5 and adds branch 8, which takes branch 5's
// row number; the post and the delete meant for branch 5 leave branch 8 alone.
TEST_P(SharedDatabaseTest, RecordReplacedUnderItsRowNumberIsNeitherChangedNorDeleted) {
    createDatabase();
    TTable *filial = dm.TFilial;
    filial->Open();
    moveToBranch(filial, 5);
    ASSERT_EQ(temp.rows("SELECT rowid FROM filial WHERE FILIAL = 5"), (Rows{{"3"}}));
    filial->Edit();
    filial->FieldByName("NOME")->setAsString("Cinco Nova");

    temp.exec("DELETE FROM filial WHERE FILIAL = 5;"
              "INSERT INTO filial (FILIAL, NOME) VALUES (8, 'Loja Oito');");
    ASSERT_EQ(temp.rows("SELECT FILIAL FROM filial WHERE rowid = 3"), (Rows{{"8"}}));
    const Rows after = {{"1", "Matriz"}, {"3", "Loja Tres"}, {"8", "Loja Oito"}};

    expectChangedByAnotherUser([&] { filial->Post(); });
    EXPECT_EQ(filial->State(), dsEdit); // the buffer is kept
    EXPECT_EQ(filial->FieldByName("NOME")->AsString(), "Cinco Nova");
    EXPECT_TRUE(engine.flushed.empty()); // no AfterPost
    EXPECT_EQ(branches(), after);

    filial->Cancel();
    EXPECT_EQ(filial->FieldByName("Filial")->AsInteger(), 5); // as read
    expectChangedByAnotherUser([&] { filial->Delete(); });
    expectDeleted([&] { filial->Edit(); }); // what it held is nowhere
    EXPECT_EQ(branches(), after);

    filial->Refresh();
    EXPECT_EQ(branchesOf(filial), "1 3 8");
    moveToBranch(filial, 8);
    EXPECT_EQ(filial->FieldByName("NOME")->AsString(), "Loja Oito");
}

// VACUUM renumbers the rows of a table without a declared integer key: the
// record read as row 2 is row 1 afterwards, and row 2 is another branch.
TEST_P(SharedDatabaseTest, RecordsRenumberedByVacuumAreNotMistakenForEachOther) {
    createDatabase();
    TTable *filial = dm.TFilial;
    filial->Open();
    moveToBranch(filial, 3);
    ASSERT_EQ(temp.rows("SELECT rowid FROM filial WHERE FILIAL = 3"), (Rows{{"2"}}));

    temp.exec("DELETE FROM filial WHERE FILIAL = 1; VACUUM;");
    ASSERT_EQ(temp.rows("SELECT rowid, FILIAL FROM filial ORDER BY rowid"),
              (Rows{{"1", "3"}, {"2", "5"}}));
    const Rows after = {{"3", "Loja Tres"}, {"5", "Loja Cinco"}};

    expectChangedByAnotherUser([&] { filial->Delete(); });
    EXPECT_EQ(branches(), after);
    // Edit reads the record again, found by what it holds, not by its row
    // number: the change goes to branch 3, never to branch 5 in its place.
    filial->Edit();
    filial->FieldByName("NOME")->setAsString("Tres Nova");
    filial->Post();
    EXPECT_EQ(branches(), (Rows{{"3", "Tres Nova"}, {"5", "Loja Cinco"}}));
    EXPECT_EQ(filial->FieldByName("Filial")->AsInteger(), 3);

    filial->Refresh();
    EXPECT_EQ(branchesOf(filial), "3 5");
    moveToBranch(filial, 3);
    filial->Delete();
    EXPECT_EQ(branches(), (Rows{{"5", "Loja Cinco"}}));
}

// Once the record is written the post stands, even when the records around
// it cannot be read for another program's lock (a rollback journal's
// exclusive lock keeps readers out): the posted record is current, AfterPost
// flushes, and nothing is left to post a second time.
TEST_P(SharedDatabaseTest, PostThatHasWrittenStandsWhenTheRecordsAroundItCannotBeRead) {
    createDatabase();
    Peer peer(file());
    TTable *filial = dm.TFilial;
    filial->Open();
    filial->Append();
    filial->FieldByName("Filial")->setAsInteger(7);
    filial->FieldByName("NOME")->setAsString("Loja Sete");
    bool locked = false;
    engine.beforeSelect = [&] {
        if (!locked)
            locked = peer.exec("BEGIN EXCLUSIVE") == SQLITE_OK;
    };
    EXPECT_NO_THROW(filial->Post());
    engine.beforeSelect = nullptr;
    ASSERT_TRUE(locked);
    peer.end();
    EXPECT_EQ(filial->State(), dsBrowse);
    EXPECT_EQ(filial->FieldByName("Filial")->AsInteger(), 7);
    EXPECT_EQ(filial->FieldByName("NOME")->AsString(), "Loja Sete");
    EXPECT_EQ(engine.flushed.size(), 1u);
    filial->Post(); // nothing pending
    EXPECT_EQ(temp.rows("SELECT count(*) FROM filial WHERE FILIAL = 7"), (Rows{{"1"}}));
    filial->Refresh();
    EXPECT_EQ(branchesOf(filial), "1 3 5 7");
}

// Closing the branch table or destroying the module while the branch and a
// detail have unposted changes, with another program holding the write lock
// (a post would wait and fail): nothing is posted, nothing raises, the
// detail drops its change.
TEST_P(SharedDatabaseTest, ClosingOrDestroyingDropsPendingEditsAndNeverPosts) {
    createDatabase();
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "close");
        auto module = std::make_unique<TDMFilial>();
        module->TFilial->Open();
        module->TEstoqCfg->Open();
        moveToBranch(module->TFilial, 3);
        module->TEstoqCfg->Edit();
        module->TEstoqCfg->FieldByName("CRECOB")->setAsString("Z");
        module->TFilial->Edit();
        module->TFilial->FieldByName("NOME")->setAsString("Nunca");
        Peer peer(file());
        peer.beginWrite();
        if (destroy) {
            EXPECT_NO_THROW(module.reset());
        } else {
            EXPECT_NO_THROW(module->TFilial->Close());
            EXPECT_EQ(module->TEstoqCfg->State(), dsBrowse);
            EXPECT_TRUE(module->TEstoqCfg->Active());
        }
        peer.exec("ROLLBACK");
        EXPECT_EQ(temp.rows("SELECT count(*) FROM EstoqCfg WHERE CRECOB = 'Z'"), (Rows{{"0"}}));
        EXPECT_EQ(temp.rows("SELECT NOME FROM filial WHERE FILIAL = 3"), (Rows{{"Loja Tres"}}));
    }
    EXPECT_TRUE(engine.flushed.empty());
}

// Refresh finds the current record by what it holds, wherever another
// program's VACUUM put it; when it is gone, the next record in the table's
// order is current. Edit and a Post with nothing changed on a record another
// program deleted raise "Record/key deleted." and post nothing.
TEST_P(SharedDatabaseTest, RefreshFindsTheRecordAgainOrTheNextAndDeletedRecordsAreRefused) {
    createDatabase();
    TTable *filial = dm.TFilial;
    filial->Open();
    moveToBranch(filial, 5);
    temp.exec("DELETE FROM filial WHERE FILIAL = 1; VACUUM;"
              "INSERT INTO filial (FILIAL, NOME) VALUES (9, 'Loja Nove');");
    filial->Refresh();
    EXPECT_EQ(filial->FieldByName("Filial")->AsInteger(), 5);
    temp.exec("DELETE FROM filial WHERE FILIAL = 5");
    filial->Refresh();
    EXPECT_EQ(filial->FieldByName("Filial")->AsInteger(), 9);

    // Ordered by its index field: 1 A, 3 B, 3 C, 5 D.
    TTable *stock = dm.TEstoqCfg;
    filial->Close();
    stock->Open();
    stock->Next();
    stock->Next();
    ASSERT_EQ(stock->FieldByName("CRECOB")->AsString(), "C");
    temp.exec("DELETE FROM EstoqCfg WHERE CRECOB = 'C'");
    expectRefused([&] { stock->Edit(); }, "Record/key deleted.", "Estoqcfg.DB", "Morvel");
    stock->Refresh();
    EXPECT_EQ(stock->FieldByName("CRECOB")->AsString(), "D");
    stock->Edit();
    temp.exec("DELETE FROM EstoqCfg WHERE CRECOB = 'D'");
    expectRefused([&] { stock->Post(); }, "Record/key deleted.", "Estoqcfg.DB", "Morvel");
    EXPECT_TRUE(engine.flushed.empty()); // no AfterPost
    stock->Refresh();
    EXPECT_EQ(stock->State(), dsBrowse);
    EXPECT_EQ(stock->FieldByName("CRECOB")->AsString(), "B"); // the last one left
    EXPECT_TRUE(stock->Eof());
}

// The module's two views of the branch table on one branch edit it in turn:
// with the branch key of quorin(1) each Edit finds the record as it is now,
// so neither refuses the other's post. Without a unique key a record is
// known only by what it held: the other view's change reads as a deletion
// until Refresh.
TEST_P(SharedDatabaseTest, TwoViewsOfOneBranchEditItInTurn) {
    createDatabase();
    for (const bool keyed : {true, false}) {
        SCOPED_TRACE(keyed ? "keyed" : "without key");
        temp.exec(keyed ? "CREATE UNIQUE INDEX FilialKey ON filial (FILIAL)"
                        : "DROP INDEX FilialKey");
        dm.TFilial->Open();
        dm.TFil->Open();
        moveToBranch(dm.TFilial, 3);
        const std::string nome = keyed ? "Pelo TFil" : "Sem chave";
        dm.TFil->Edit();
        dm.TFil->FieldByName("NOME")->setAsString(nome);
        dm.TFil->Post();
        if (!keyed) {
            expectDeleted([&] { dm.TFilial->Edit(); });
            dm.TFilial->Refresh();
        }
        dm.TFilial->Edit();
        EXPECT_EQ(dm.TFilial->FieldByName("NOME")->AsString(), nome);
        dm.TFilial->FieldByName("Email")->setAsString("tres@loja");
        dm.TFilial->Post();
        EXPECT_EQ(dm.TFilial->FieldByName("Filial")->AsInteger(), 3);
        if (keyed) {
            dm.TFil->Edit();
            EXPECT_EQ(dm.TFil->FieldByName("Email")->AsString(), "tres@loja");
            dm.TFil->FieldByName("NOME")->setAsString("Tres Final");
            dm.TFil->Post();
        }
        EXPECT_EQ(temp.rows("SELECT NOME, Email FROM filial WHERE FILIAL = 3"),
                  (Rows{{keyed ? "Tres Final" : nome, "tres@loja"}}));
        dm.TFil->Close();
        dm.TFilial->Close();
    }
}

// Two programs edit branch 3 at once: the second to post is refused, keeps
// its changes, and sees the first one's after Cancel and Refresh.
TEST_P(SharedDatabaseTest, SecondEditorOfARecordIsRefusedAndKeepsItsChanges) {
    createDatabase();
    db::SqliteEngine otherEngine; // its own connection, as another program has
    TDMFilial other;
    dm.TFilial->Open();
    {
        ScopedOverride<db::Engine> useOther(otherEngine);
        other.TFilial->Open();
    }
    ASSERT_NE(connectionOf(dm.TFilial), connectionOf(other.TFilial));
    moveToBranch(dm.TFilial, 3);
    moveToBranch(other.TFilial, 3);
    dm.TFilial->Edit();
    other.TFilial->Edit();
    dm.TFilial->FieldByName("NOME")->setAsString("Tres de A");
    other.TFilial->FieldByName("Email")->setAsString("b@loja");

    dm.TFilial->Post();
    expectChangedByAnotherUser([&] { other.TFilial->Post(); });
    EXPECT_EQ(other.TFilial->State(), dsEdit);
    EXPECT_EQ(other.TFilial->FieldByName("Email")->AsString(), "b@loja");
    EXPECT_EQ(other.TFilial->FieldByName("NOME")->AsString(), "Loja Tres");
    EXPECT_EQ(temp.rows("SELECT NOME, Email FROM filial WHERE FILIAL = 3"),
              (Rows{{"Tres de A", "NULL"}}));

    // Refused again while it stays as it is; Refresh gets the record back.
    expectChangedByAnotherUser([&] { other.TFilial->Post(); });
    other.TFilial->Refresh();
    EXPECT_EQ(other.TFilial->State(), dsBrowse);
    EXPECT_EQ(other.TFilial->FieldByName("NOME")->AsString(), "Tres de A");
    EXPECT_TRUE(other.TFilial->FieldByName("Email")->IsNull());
    other.TFilial->Edit();
    other.TFilial->FieldByName("Email")->setAsString("b@loja");
    other.TFilial->Post();
    EXPECT_EQ(temp.rows("SELECT NOME, Email FROM filial WHERE FILIAL = 3"),
              (Rows{{"Tres de A", "b@loja"}}));
}

// While another program holds a read transaction: with a write-ahead log the
// post goes through at once and its flush returns at once, leaving in the log
// what the reader may still need (a later flush moves it into the file); with
// a rollback journal the post waits for the reader (one writer and no readers
// at commit), then commits into the file itself.
TEST_P(SharedDatabaseTest, ReaderHoldingATransactionDuringAPost) {
    createDatabase();
    TTable *filial = dm.TFilial;
    filial->Open();
    moveToBranch(filial, 3);
    filial->Edit();
    filial->FieldByName("NOME")->setAsString("Tres Nova");
    const std::string nome = "SELECT NOME FROM filial WHERE FILIAL = 3";

    if (wal()) {
        Peer reader(file());
        reader.beginRead();
        BusyCalls busy;
        busy.watch(connectionOf(filial));
        filial->Post();
        EXPECT_EQ(busy.calls, 0); // nothing waited, neither the post nor its flush
        ASSERT_EQ(engine.results.size(), 1u);
        EXPECT_EQ(engine.results[0], SQLITE_BUSY); // not all of the log could be copied
        EXPECT_EQ(reader.rows(nome), (Rows{{"Loja Tres"}}));
        EXPECT_EQ(temp.rows(nome), (Rows{{"Tres Nova"}}));
        reader.end();
        EXPECT_EQ(engine.db::SqliteEngine::flush(filial->Handle()), SQLITE_OK);
        EXPECT_EQ(inMainFile(nome), (Rows{{"Tres Nova"}}));
    } else {
        // The reader runs beside the post and ends its transaction once it
        // sees the post waiting to write.
        std::promise<void> reading;
        std::atomic<bool> sawWriter = false;
        std::thread readerThread([&] {
            Peer reader(file());
            reader.beginRead();
            reading.set_value();
            Peer probe(file());
            sqlite3_busy_timeout(probe.db(), 0);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!sawWriter && std::chrono::steady_clock::now() < deadline) {
                if (probe.exec("BEGIN IMMEDIATE") == SQLITE_BUSY)
                    sawWriter = true;
                else
                    probe.exec("ROLLBACK");
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            reader.end();
        });
        reading.get_future().wait();
        EXPECT_NO_THROW(filial->Post());
        readerThread.join();
        EXPECT_TRUE(sawWriter);
        ASSERT_EQ(engine.results.size(), 1u);
        EXPECT_EQ(engine.results[0], SQLITE_OK);
        EXPECT_EQ(inMainFile(nome), (Rows{{"Tres Nova"}}));
    }
    EXPECT_EQ(filial->State(), dsBrowse);
    EXPECT_EQ(headerModes(), expectedHeaderModes());
}

// Another program reading, or writing without having committed yet: the
// table opens at once and shows what is committed. A post that would have to
// wait for the other program fails clearly (here at once: the test's busy
// handler gives up) and keeps its changes; once the other program is done it
// goes through.
TEST_P(SharedDatabaseTest, OpensAtOnceWhileAnotherProgramReadsOrWrites) {
    createDatabase();
    for (const bool writer : {false, true}) {
        SCOPED_TRACE(writer ? "writer" : "reader");
        Peer peer(file());
        if (writer)
            peer.beginWrite();
        else
            peer.beginRead();
        TTable *filial = dm.TFilial;
        ASSERT_NO_THROW(filial->Open());
        moveToBranch(filial, 1);
        EXPECT_EQ(filial->FieldByName("NOME")->AsString(), "Matriz");
        moveToBranch(filial, 3);
        filial->Edit();
        const std::string nome = writer ? "Tres Escrita" : "Tres Lida";
        filial->FieldByName("NOME")->setAsString(nome);
        BusyCalls busy;
        busy.watch(connectionOf(filial));
        engine.flushed.clear();
        const bool mustWait = writer || !wal();
        if (mustWait) {
            try {
                filial->Post();
                ADD_FAILURE() << "posted while another program held the file";
            } catch (const EDatabaseError &e) {
                EXPECT_NE(e.message().find("database is locked"), std::string::npos) << e.message();
            }
            EXPECT_GT(busy.calls, 0);
            EXPECT_EQ(sqlite3_get_autocommit(connectionOf(filial)), 1); // nothing left open
            EXPECT_EQ(filial->State(), dsEdit);
            EXPECT_EQ(filial->FieldByName("NOME")->AsString(), nome);
            EXPECT_TRUE(engine.flushed.empty());
            peer.end();
            filial->Post();
        } else {
            filial->Post();
            EXPECT_EQ(busy.calls, 0);
            peer.end();
        }
        EXPECT_EQ(engine.flushed.size(), 1u);
        EXPECT_EQ(temp.rows("SELECT NOME FROM filial WHERE FILIAL = 3"), (Rows{{nome}}));
        filial->Close();
    }
    EXPECT_EQ(temp.rows("SELECT NOME FROM filial WHERE FILIAL = 1"), (Rows{{"Pendente"}}));
    EXPECT_EQ(headerModes(), expectedHeaderModes());
}

// A file the system will not open for writing (no write permission, a
// read-only file system) opens for reading; every write is refused with a
// clear error that keeps the edit, and the file is left exactly as it was.
// Two other programs post to the branch table through the module as fast as
// they can; every one of 20 opens of the module's
// branch table and its details succeeds (a rollback journal's commits keep
// readers out for a moment each time: the open waits for its moment within
// one budget, never failing after a wait per step).
TEST_P(SharedDatabaseTest, OpensSucceedWhileTwoProgramsPost) {
    createDatabase();
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Another program with the module: Edit and Post on its branch.
            TDMFilial module;
            for (long i = 0;; ++i) {
                try {
                    if (!module.TFilial->Active()) {
                        module.TFilial->Open();
                        moveToBranch(module.TFilial, w ? 1 : 5);
                    }
                    module.TFilial->Edit();
                    module.TFilial->FieldByName("NOME")->setAsString("Posto " + std::to_string(i));
                    module.TFilial->Post();
                } catch (const EDatabaseError &) {
                    module.TFilial->Cancel();
                }
            }
        }
        writers.push_back(pid);
    }
    // The writers are under way once both have changed their branch.
    for (int tries = 0; tries < 10000; ++tries) {
        const Rows rows = temp.rows("SELECT count(*) FROM filial WHERE NOME LIKE 'Posto %'");
        if (!rows.empty() && rows[0][0] == "2")
            break;
        ::usleep(1000);
    }
    int failures = 0;
    for (int i = 0; i < 20; ++i) {
        TDMFilial module;
        try {
            module.TFilial->Open();
            module.TEstoqCfg->Open();
            module.TFil->Open();
            moveToBranch(module.TFilial, 3);
            EXPECT_EQ(module.TFil->FieldByName("NOME")->AsString(), "Loja Tres");
        } catch (const EDatabaseError &e) {
            ++failures;
            ADD_FAILURE() << e.message();
        }
    }
    for (const pid_t pid : writers) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(failures, 0);
}

TEST_P(SharedDatabaseTest, FileThatCannotBeWrittenOpensReadOnly) {
    createDatabase();
    const auto bytes = [&] {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    const std::string readOnly = "Table \"Filial.DB\" of alias \"MORVEL\": the database file \"" +
                                 file() + "\" is read-only";
    const auto expectReadOnly = [&](const std::function<void()> &write) {
        try {
            write();
            ADD_FAILURE() << "written";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), readOnly);
        }
    };
    const struct {
        int error;
        test::RefusedWrite::Scope scope; // WholeFolder: a read-only file system
    } refusals[] = {{EROFS, test::RefusedWrite::WholeFolder},
                    {EACCES, test::RefusedWrite::FileOnly},
                    {EROFS, test::RefusedWrite::FileOnly}};
    for (const auto &[error, scope] : refusals) {
        SCOPED_TRACE(std::to_string(error) +
                     (scope == test::RefusedWrite::WholeFolder ? " mount" : ""));
        test::RefusedWrite refused(file(), error, scope);
        const bool mount = scope == test::RefusedWrite::WholeFolder;
        if (mount) { // no shared-memory file of a log there, nor can one be made
            ASSERT_FALSE(TempDatabase::exists(file() + "-shm"));
        }
        const int refusals = test::RefusedWrite::refusals;
        TTable *filial = dm.TFilial;
        ASSERT_NO_THROW(filial->Open());
        EXPECT_GT(test::RefusedWrite::refusals, refusals);
        EXPECT_EQ(sqlite3_db_readonly(connectionOf(filial), "main"), 1);
        if (mount) {
            EXPECT_FALSE(TempDatabase::exists(file() + "-shm"));
        }
        EXPECT_EQ(branchesOf(filial), "1 3 5");

        moveToBranch(filial, 3);
        filial->Edit();
        filial->FieldByName("NOME")->setAsString("Tres Nova");
        expectReadOnly([&] { filial->Post(); });
        EXPECT_EQ(filial->State(), dsEdit);
        EXPECT_EQ(filial->FieldByName("NOME")->AsString(), "Tres Nova");
        filial->Cancel();
        expectReadOnly([&] { filial->Delete(); });
        filial->Append();
        filial->FieldByName("Filial")->setAsInteger(9);
        expectReadOnly([&] { filial->Post(); });
        EXPECT_EQ(filial->State(), dsInsert);
        filial->Cancel();
        EXPECT_TRUE(engine.flushed.empty());
        filial->Close();
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(headerModes(), expectedHeaderModes());
}

// Opening, posting to the flushed tables, flushing and closing leave the
// file in its own journal mode; a rollback-journal file never gets a log.
// A program that stopped inside its transaction leaves a hot rollback
// journal; on a read-only file system nobody can roll it back, and opening
// says so instead of "attempt to write a readonly database". Where the file
// can be written, opening rolls it back.
TEST_P(SharedDatabaseTest, UnfinishedTransactionOnAReadOnlyFileSystemIsNamed) {
    if (wal())
        GTEST_SKIP() << "a write-ahead log leaves no hot journal";
    createDatabase();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(file().c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA cache_size=2; BEGIN; UPDATE filial SET NOME = 'Meio';"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "3000) INSERT INTO EstoqCfg (Filial, CRECOB) SELECT i, 'X' FROM n;",
                     nullptr, nullptr, nullptr);
        ::_exit(0); // stopped inside the transaction
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(TempDatabase::exists(file() + "-journal"));
    {
        test::RefusedWrite mount(file(), EROFS, test::RefusedWrite::WholeFolder);
        try {
            dm.TFilial->Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(),
                      "Cannot open table \"Filial.DB\" of alias \"MORVEL\": the database file \"" +
                          file() +
                          "\" cannot be used: another program left a transaction "
                          "unfinished in \"" +
                          file() +
                          "-journal\", which only a program allowed to write the file "
                          "can roll back");
        }
    }
    dm.TFilial->Open();
    EXPECT_EQ(branchesOf(dm.TFilial), "1 3 5");
    EXPECT_EQ(branches(), (Rows{{"1", "Matriz"}, {"3", "Loja Tres"}, {"5", "Loja Cinco"}}));
}

TEST_P(SharedDatabaseTest, FileKeepsItsOwnJournalMode) {
    createDatabase();
    ASSERT_EQ(headerModes(), expectedHeaderModes());
    dm.TFilial->Open();
    dm.TEstoqCfg->Open();
    dm.TFil->Open();
    moveToBranch(dm.TFilial, 5);
    dm.TFilial->Edit();
    dm.TFilial->FieldByName("NOME")->setAsString("Cinco Nova");
    dm.TFilial->Post();
    dm.TEstoqCfg->Append();
    dm.TEstoqCfg->FieldByName("CRECOB")->setAsString("E");
    dm.TEstoqCfg->Post();
    EXPECT_EQ(engine.results, (std::vector<int>{SQLITE_OK, SQLITE_OK}));
    EXPECT_EQ(TempDatabase::exists(file() + "-wal"), wal());
    EXPECT_EQ(headerModes(), expectedHeaderModes());
    EXPECT_EQ(inMainFile("SELECT NOME FROM filial WHERE FILIAL = 5"), (Rows{{"Cinco Nova"}}));
    EXPECT_EQ(inMainFile("SELECT FILIAL FROM EstoqCfg WHERE CRECOB = 'E'"), (Rows{{"5"}}));
    dm.TFil->Close();
    dm.TEstoqCfg->Close();
    dm.TFilial->Close();

    EXPECT_EQ(headerModes(), expectedHeaderModes());
    Peer fresh(file());
    EXPECT_EQ(fresh.rows("PRAGMA journal_mode"), (Rows{{GetParam()}}));
}

} // namespace
} // namespace quorin
