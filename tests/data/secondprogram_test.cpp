// The branch data module beside another program, the sqlite3 shell, on the
// same database file: each case is a way the record on screen could differ
// from the record changed, or an operation could wait on the other
// program's lock, with what must happen instead.
#include "branchschema.h"
#include "data/udmfilial.h"
#include "platform/db/dberror.h"
#include "platform/db/sqliteengine.h"
#include "recordingengine.h"
#include "refusedwrite.h"
#include "sqliteshell.h"
#include "tempdatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

namespace quorin {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// One database, the module on it, and the other program.
struct Scene {
    // The members are ready before this body runs, so the schema can be built from the module's
    // fields. The prelude goes ahead of the tables because SQLite accepts an encoding only while
    // the database is still empty.
    explicit Scene(const std::string &prelude) {
        DMFilial = dm.get();
        temp.create(temp.morvelPath(), prelude + test::branchSchema(*dm));
        shell = std::make_unique<test::SqliteShell>(temp.morvelPath(), temp.path("shell.out"));
    }
    // The module goes while the shell still runs, so it closes its tables beside the other
    // program. A case may have destroyed the module already; resetting an empty pointer does
    // nothing.
    ~Scene() {
        DMFilial = nullptr;
        dm.reset();
        shell.reset();
    }
    // Walks from the first record until the branch matches. When none does, the walk ends at Eof
    // and the assertion reports it, but ASSERT_EQ leaves only this method: the calling case goes
    // on.
    void moveToBranch(int filial) {
        dm->TFilial->First();
        while (!dm->TFilial->Eof() && dm->TFilial->FieldByName("Filial")->AsInteger() != filial)
            dm->TFilial->Next();
        ASSERT_EQ(dm->TFilial->FieldByName("Filial")->AsInteger(), filial);
    }
    // The module's lock waits give up at once (so a case costs no 5 s), and
    // are counted.
    void giveUpAtOnce() {
        // Call it after TFilial is open, since the connection is found through its handle. SQLite
        // keeps one busy handler for each connection, so this replaces whichever was set.
        sqlite3_busy_handler(db::SqliteEngine::connection(dm->TFilial->Handle()), &countWait,
                             &waits);
    }
    // Returning 0 tells SQLite not to try again, and the operation fails with "database is locked"
    // at once.
    static int countWait(void *waits, int) {
        ++*static_cast<int *>(waits);
        return 0;
    }
    std::string text(TDataSet *set, const char *field) {
        return set->FieldByName(field)->AsString();
    }

    // The order of these members matters: the engine and its override come before the module, so
    // they are in place when it is built and outlive it, as members are destroyed in reverse.
    test::TempDatabase temp;
    test::RecordingEngine engine;
    ScopedOverride<db::Engine> useEngine{engine};
    std::unique_ptr<TDMFilial> dm = std::make_unique<TDMFilial>();
    std::unique_ptr<test::SqliteShell> shell;
    // Counted only after giveUpAtOnce has installed the handler; a 0 without that call proves
    // nothing.
    int waits = 0;
};

// Compares the whole message, table and alias included, so a case also proves which table the
// error came from. An exception of another class is not caught here and fails the test.
void expectError(const std::function<void()> &operation, const std::string &message) {
    try {
        operation();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), message);
    }
}

// Each prefix spells the alias as the message for its table does, MORVEL or Morvel, and the
// comparison minds the case.
const std::string filialTable = "Table \"Filial.DB\" of alias \"MORVEL\": ";
const std::string estoqTable = "Table \"Estoqcfg.DB\" of alias \"Morvel\": ";

// Each case gets a Scene of its own, so it may leave locks, indexes or records behind without
// touching the next one.
struct Case {
    const char *what;
    const char *prelude; // SQL before the branch tables are made
    std::function<void(Scene &)> run;
};

const Case cases[] = {
    {"two new branches without a number under the branch key: the edit goes to the one shown", "",
     [](Scene &s) {
         // SQLite lets a unique index hold any number of nulls, so both new branches are accepted,
         // and the index cannot tell one from the other.
         s.temp.exec("CREATE UNIQUE INDEX FilialKey ON filial (FILIAL)");
         TTable *filial = s.dm->TFilial;
         filial->Open();
         for (const char *nome : {"Nova A", "Nova B"}) {
             filial->Append();
             filial->FieldByName("NOME")->setAsString(nome);
             filial->Post();
         }
         filial->Edit();
         EXPECT_EQ(s.text(filial, "NOME"), "Nova B");
         filial->FieldByName("FIL_FAX")->setAsString("555-B");
         filial->Post();
         // The fax must be on Nova B alone; an edit that looked for a null FILIAL could have
         // reached Nova A.
         EXPECT_EQ(s.temp.rows("SELECT NOME, FIL_FAX FROM filial WHERE FILIAL IS NULL "
                               "ORDER BY NOME"),
                   (Rows{{"Nova A", "NULL"}, {"Nova B", "555-B"}}));
     }},
    {"a unique index on a mostly empty column made before the branch key: a counter of "
     "branch 5 stays branch 5's",
     "",
     [](Scene &s) {
         // CGC is null for branches 1 and 5, so the index made first cannot identify branch 5,
         // though FilialKey can.
         s.shell->run("CREATE UNIQUE INDEX CgcKey ON filial (CGC);"
                      "CREATE UNIQUE INDEX FilialKey ON filial (FILIAL);"
                      "UPDATE filial SET CGC = '00.000.001/0001-01' WHERE FILIAL = 3;");
         TTable *filial = s.dm->TFilial;
         filial->Open();
         s.moveToBranch(5);
         // The null counter reads as 0, so the rounds store 1 and then 2. Had either round reached
         // another branch, the final table would not show 2 on branch 5 and nulls elsewhere.
         for (int i = 0; i < 2; ++i) {
             filial->Edit();
             EXPECT_EQ(filial->FieldByName("Filial")->AsInteger(), 5);
             TField *nota = filial->FieldByName("UltimaNota");
             nota->setAsInteger(nota->AsInteger() + 1);
             filial->Post();
             filial->Refresh();
         }
         EXPECT_EQ(s.temp.rows("SELECT FILIAL, UltimaNota FROM filial ORDER BY FILIAL"),
                   (Rows{{"1", "NULL"}, {"3", "NULL"}, {"5", "2"}}));
     }},
    {"no key and two records alike, renumbered by the other program: refused, never the "
     "first alike",
     "",
     [](Scene &s) {
         TTable *filial = s.dm->TFilial;
         // The two alike become rows 4 and 5, and Last stands on row 5. After the deletion, VACUUM
         // may renumber a table without an INTEGER PRIMARY KEY, so the four rows left no longer
         // reach number 5 and two of them hold the same values.
         s.shell->run("INSERT INTO filial (FILIAL, NOME) VALUES (7, 'Gemea'), (7, 'Gemea');");
         filial->Open();
         filial->Last();
         ASSERT_EQ(s.text(filial, "NOME"), "Gemea");
         s.shell->run("DELETE FROM filial WHERE FILIAL = 1; VACUUM;");
         expectError([&] { filial->Edit(); },
                     filialTable + "Record changed by another user: it is no longer at its "
                                   "row number, and with no key that identifies it (a unique "
                                   "index without nulls in it, or a primary key) it cannot be "
                                   "told from the other records that hold the same values");
         EXPECT_EQ(filial->State(), dsBrowse);
         filial->Refresh(); // not found again: the next in order
         EXPECT_EQ(filial->State(), dsBrowse);
     }},
    {"a master move that a detail cannot read for the other program's lock does not happen", "",
     [](Scene &s) {
         s.temp.exec("CREATE UNIQUE INDEX FilialKey ON filial (FILIAL)");
         s.dm->TFilial->Open();
         s.dm->TEstoqCfg->Open();
         s.giveUpAtOnce();
         ASSERT_EQ(s.text(s.dm->TEstoqCfg, "CRECOB"), "A");
         // With a rollback journal an exclusive lock keeps out readers as well, so the detail
         // cannot read the records of branch 3.
         s.shell->run("BEGIN EXCLUSIVE;");
         // The error carries the detail's name, as it is the detail's read that fails. Master and
         // detail must then both still be on branch 1, or the screen would pair one branch with
         // another's settings.
         expectError([&] { s.dm->TFilial->Next(); }, estoqTable + "database is locked");
         EXPECT_EQ(s.dm->TFilial->FieldByName("Filial")->AsInteger(), 1);
         EXPECT_EQ(s.dm->TEstoqCfg->FieldByName("Filial")->AsInteger(), 1);
         EXPECT_EQ(s.text(s.dm->TEstoqCfg, "CRECOB"), "A");
         s.shell->run("COMMIT;");
         s.dm->TFilial->Next();
         EXPECT_EQ(s.dm->TFilial->FieldByName("Filial")->AsInteger(), 3);
         // Branch 3 has two settings, B and C. The edit must land on B, the first shown, and on no
         // other record.
         s.dm->TEstoqCfg->First();
         s.dm->TEstoqCfg->Edit();
         s.dm->TEstoqCfg->FieldByName("CONTABIL")->setAsString("X");
         s.dm->TEstoqCfg->Post();
         EXPECT_EQ(s.temp.rows("SELECT FILIAL, CRECOB FROM EstoqCfg WHERE CONTABIL = 'X'"),
                   (Rows{{"3", "B"}}));
     }},
    {"a master post that a detail cannot follow leaves the detail empty, then it reads again", "",
     [](Scene &s) {
         s.temp.exec("CREATE UNIQUE INDEX FilialKey ON filial (FILIAL)");
         s.dm->TFilial->Open();
         s.dm->TEstoqCfg->Open();
         s.giveUpAtOnce();
         s.dm->TFilial->Edit();
         // Changing the master's number from 1 to 5 makes the detail follow from branch 1's
         // settings to branch 5's.
         s.dm->TFilial->FieldByName("Filial")->setAsInteger(5);
         s.dm->TFilial->FieldByName("NOME")->setAsString("Era Matriz");
         // The post's own write goes through; the reads after it then meet
         // the other program's lock.
         bool locked = false;
         // Takes the lock at the first read of records after it is armed, and only once, since a
         // second BEGIN inside the shell's open transaction would be an error.
         s.engine.beforeSelect = [&] {
             if (!std::exchange(locked, true))
                 s.shell->run("BEGIN EXCLUSIVE;");
         };
         // Branch 5 has to go first, or the unique index would refuse the new number.
         s.temp.exec("DELETE FROM filial WHERE FILIAL = 5");
         EXPECT_NO_THROW(s.dm->TFilial->Post());
         // The hook refers to a local of this case while the engine outlives it, so it must be
         // cleared before the case returns.
         s.engine.beforeSelect = nullptr;
         ASSERT_TRUE(locked);
         EXPECT_TRUE(s.dm->TEstoqCfg->IsEmpty()); // not branch 1's records
         EXPECT_TRUE(s.dm->TEstoqCfg->FieldByName("CRECOB")->IsNull());
         // The empty detail tries its read again when it is used. While the lock lasts that fails
         // with the error; after the COMMIT the same Edit finds D, branch 5's setting.
         expectError([&] { s.dm->TEstoqCfg->Edit(); }, estoqTable + "database is locked");
         s.shell->run("COMMIT;");
         s.dm->TEstoqCfg->Edit();
         EXPECT_EQ(s.text(s.dm->TEstoqCfg, "CRECOB"), "D");
         s.dm->TEstoqCfg->Cancel();
     }},
    {"Refresh after a post refused for the other program's lock keeps the typed values", "",
     [](Scene &s) {
         TTable *filial = s.dm->TFilial;
         filial->Open();
         s.giveUpAtOnce();
         s.moveToBranch(3);
         filial->Edit();
         filial->FieldByName("NOME")->setAsString("Digitado");
         // An immediate transaction reserves the right to write but still lets others read, so it
         // is the write of the post that is refused.
         s.shell->run("BEGIN IMMEDIATE;");
         expectError([&] { filial->Post(); }, filialTable + "database is locked");
         // Refresh posts a pending edit before it reads, so it meets the same lock. Were it to
         // read at once, the typed name would be lost.
         expectError([&] { filial->Refresh(); }, filialTable + "database is locked");
         EXPECT_EQ(filial->State(), dsEdit);
         EXPECT_EQ(s.text(filial, "NOME"), "Digitado");
         s.shell->run("COMMIT;");
         filial->Refresh();
         EXPECT_EQ(filial->State(), dsBrowse);
         EXPECT_EQ(s.temp.rows("SELECT NOME FROM filial WHERE FILIAL = 3"), (Rows{{"Digitado"}}));
     }},
    {"destroying the module with its four details open waits for no lock", "",
     [](Scene &s) {
         for (TTable *t :
              {s.dm->TFilial, s.dm->TEscriCfg, s.dm->TEstoqCfg, s.dm->TCreCfg, s.dm->TFil})
             t->Open();
         s.giveUpAtOnce();
         // Leaves an edit unposted, to show that destroying the module drops it: no record holds Z
         // at the end.
         s.dm->TEstoqCfg->Edit();
         s.dm->TEstoqCfg->FieldByName("CRECOB")->setAsString("Z");
         s.shell->run("BEGIN EXCLUSIVE;");
         EXPECT_NO_THROW(s.dm.reset());
         // The global still pointed at the module just destroyed.
         DMFilial = nullptr;
         // No wait counted means that the closing tables never asked for a lock the shell held.
         EXPECT_EQ(s.waits, 0);
         s.shell->run("COMMIT;");
         EXPECT_EQ(s.temp.rows("SELECT count(*) FROM EstoqCfg WHERE CRECOB = 'Z'"), (Rows{{"0"}}));
     }},
    {"a UTF-16 text that does not convert back, without a key: edited and deleted",
     "PRAGMA encoding = 'UTF-16le';",
     [](Scene &s) {
         // The bytes are L, a lone high surrogate and j in little-endian order. A lone surrogate
         // has no valid UTF-8 form, so the name read through UTF-8 no longer equals the stored
         // one, and a comparison by value would miss the record.
         s.shell->run("UPDATE filial SET NOME = CAST(X'4C0000D86A00' AS TEXT) WHERE FILIAL = 3;");
         TTable *filial = s.dm->TFilial;
         filial->Open();
         s.moveToBranch(3);
         filial->Edit();
         filial->FieldByName("Email")->setAsString("tres@loja");
         filial->Post();
         filial->Refresh();
         // The stored bytes are compared in hex: posting the e-mail must not write the name back
         // in its converted form.
         EXPECT_EQ(s.temp.rows("SELECT hex(NOME), Email FROM filial WHERE FILIAL = 3"),
                   (Rows{{"4C0000D86A00", "tres@loja"}}));
         filial->Delete();
         EXPECT_EQ(s.temp.rows("SELECT FILIAL FROM filial ORDER BY FILIAL"), (Rows{{"1"}, {"5"}}));
     }},
    {"a UTF-16 text that does not convert back, in the key itself: edited and deleted",
     "PRAGMA encoding = 'UTF-16be';",
     [](Scene &s) {
         // The same three units in big-endian order, this time in the only unique index, so the
         // key value itself is one that does not convert back.
         s.shell->run("CREATE UNIQUE INDEX NomeKey ON filial (NOME);"
                      "UPDATE filial SET NOME = CAST(X'004CD800006A' AS TEXT) WHERE FILIAL = 5;");
         TTable *filial = s.dm->TFilial;
         filial->Open();
         s.moveToBranch(5);
         filial->Edit();
         filial->FieldByName("UltimaNota")->setAsInteger(41);
         filial->Post();
         filial->Edit();
         EXPECT_EQ(filial->FieldByName("UltimaNota")->AsInteger(), 41);
         filial->Cancel();
         EXPECT_EQ(s.temp.rows("SELECT hex(NOME), UltimaNota FROM filial WHERE FILIAL = 5"),
                   (Rows{{"004CD800006A", "41"}}));
         filial->Delete();
         EXPECT_EQ(s.temp.rows("SELECT FILIAL FROM filial ORDER BY FILIAL"), (Rows{{"1"}, {"3"}}));
     }},
    {"RecNo and RecordCount follow the other program's insert and delete before the record", "",
     [](Scene &s) {
         // Branches 1, 3 and 5 and the 97 from 6 to 102 make 100 records. The index is there from
         // the start, and the positions expected below follow the branch number.
         s.shell->run("CREATE UNIQUE INDEX FilialKey ON filial (FILIAL);"
                      "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 102) INSERT INTO filial (FILIAL) SELECT i FROM n;");
         TTable *filial = s.dm->TFilial;
         filial->Open();
         filial->Last();
         EXPECT_EQ(filial->RecNo(), 100);
         EXPECT_EQ(filial->RecordCount(), 100);
         // Branch 0 comes before all others, so the record shown, branch 102, moves from 100 to
         // 101. Prior then goes to branch 101, at 100.
         s.shell->run("INSERT INTO filial (FILIAL, NOME) VALUES (0, 'Zero');");
         EXPECT_EQ(filial->RecNo(), 101);
         EXPECT_EQ(filial->RecordCount(), 101);
         filial->Prior();
         EXPECT_EQ(filial->RecNo(), 100);
         // Two records before branch 101 go, so it moves from 100 to 98, and 99 records remain.
         s.shell->run("DELETE FROM filial WHERE FILIAL IN (0, 1);");
         EXPECT_EQ(filial->RecNo(), 98);
         filial->Refresh();
         EXPECT_EQ(filial->RecNo(), 98);
         EXPECT_EQ(filial->RecordCount(), 99);
         // Branch 102 takes the place of the deleted 101, so RecNo stays 98 and is now also the
         // count.
         filial->Delete(); // this program's own change
         EXPECT_EQ(filial->RecNo(), 98);
         EXPECT_EQ(filial->RecordCount(), 98);
         EXPECT_EQ(filial->FieldByName("Filial")->AsInteger(), 102);
     }},
    {"a rollback-journal file in a folder where no journal can be made: the post is refused "
     "as read-only and keeps its values",
     "",
     [](Scene &s) {
         TTable *filial = s.dm->TFilial;
         filial->Open();
         s.moveToBranch(3);
         filial->Edit();
         filial->FieldByName("NOME")->setAsString("Sem pasta");
         // The database file itself stays writable, but SQLite must create a rollback journal
         // beside it before changing it, and that is refused. Declared in the case, the refusal
         // ends before the scene is torn down.
         test::RefusedWrite folder(s.temp.morvelPath(), EACCES, test::RefusedWrite::NewFiles);
         expectError([&] { filial->Post(); }, filialTable + "the database file \"" +
                                                  s.temp.morvelPath() + "\" is read-only");
         EXPECT_EQ(filial->State(), dsEdit);
         EXPECT_EQ(s.text(filial, "NOME"), "Sem pasta");
         EXPECT_EQ(s.temp.rows("SELECT NOME FROM filial WHERE FILIAL = 3"), (Rows{{"Loja Tres"}}));
     }},
};

TEST(SecondProgram, EachCase) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene(c.prelude);
        c.run(scene);
    }
}

// A read-only view of a folder that another program writes through another
// path, for as long as it lives.
class ReadOnlyBindMount {
public:
    // Two mounts are needed: Linux ignores the read-only flag on the call that makes the bind, and
    // applies it on a remount. The constructor does not throw on failure but keeps the reason, so
    // that the test can skip where mounting is not allowed.
    ReadOnlyBindMount(const std::string &folder, const std::string &view) : m_view(view) {
        ::mkdir(view.c_str(), 0755);
        if (::mount(folder.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_refused = std::string("bind mount: ") + std::strerror(errno);
            return;
        }
        // Set before the remount, so that a view that could not be made read-only is still
        // unmounted.
        m_mounted = true;
        if (::mount(nullptr, view.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            m_refused = std::string("read-only remount: ") + std::strerror(errno);
    }
    // A detached unmount succeeds even while a file below the view is still open.
    ~ReadOnlyBindMount() {
        if (m_mounted)
            ::umount2(m_view.c_str(), MNT_DETACH);
    }
    ReadOnlyBindMount(const ReadOnlyBindMount &) = delete;
    ReadOnlyBindMount &operator=(const ReadOnlyBindMount &) = delete;
    // Why the kernel would not make the view; empty when it did.
    const std::string &refused() const { return m_refused; }

private:
    std::string m_view;
    std::string m_refused;
    bool m_mounted = false;
};

// A write-ahead-log file read where it may not be written, with no log or
// shared memory at first (nobody has it open); then another program opens it
// and commits, through a path where it may write. The module sees each
// commit, never calls the sound file malformed, and refuses writes as
// read-only.
enum Where { FolderRefusingWrites, ReadOnlyMount };

// Returns void because ASSERT and GTEST_SKIP leave a function with a plain return.
void readWhereItMayNotBeWritten(Where where) {
    {
        // The journal mode is kept in the file itself, so whoever opens it later also uses a
        // write-ahead log.
        Scene s("PRAGMA journal_mode=wal;");
        const std::string file = s.temp.morvelPath();
        ASSERT_FALSE(test::TempDatabase::exists(file + "-wal"));
        std::string readPath = file;
        // Declared after the scene, so both are undone before it goes. The module is destroyed by
        // hand at the end of the block, while the view or the refusal is still in place.
        std::unique_ptr<ReadOnlyBindMount> mount;
        std::unique_ptr<test::RefusedWrite> refused;
        if (where == ReadOnlyMount) {
            mount = std::make_unique<ReadOnlyBindMount>(s.temp.path("data/quorin"),
                                                        s.temp.path("view"));
            if (!mount->refused().empty())
                GTEST_SKIP() << "the kernel refused a read-only bind mount: " << mount->refused();
            readPath = s.temp.path("view/MORVEL.sqlite");
            ::mkdir(s.temp.path("config/quorin").c_str(), 0755);
            // Points the module's alias at the view, while the shell keeps the path on which it
            // may write. It must be written before the table is opened.
            std::ofstream(s.temp.path("config/quorin/aliases.conf"))
                << "MORVEL=" << readPath << "\n";
        } else {
            // The refusal replaces a call inside this process, so the shell, a program of its own,
            // can still create the log and commit.
            refused =
                std::make_unique<test::RefusedWrite>(file, EACCES, test::RefusedWrite::WholeFolder);
        }
        TTable *filial = s.dm->TFilial;
        ASSERT_NO_THROW(filial->Open());
        s.moveToBranch(3);
        EXPECT_EQ(s.text(filial, "NOME"), "Loja Tres");
        // The first commit finds no log beside the file; the second comes while the module has
        // already read past the first. Each round also changes EstoqCfg, which is opened anew and
        // read to its last record.
        for (const char *nome : {"Tres Mudada", "Tres Outra"}) {
            s.shell->run(std::string("UPDATE filial SET NOME = '") + nome +
                         "' WHERE FILIAL = 3; INSERT INTO EstoqCfg (FILIAL) VALUES (9);");
            ASSERT_NO_THROW(filial->Refresh());
            EXPECT_EQ(s.text(filial, "NOME"), nome);
            ASSERT_NO_THROW(s.dm->TEstoqCfg->Open());
            EXPECT_NO_THROW(s.dm->TEstoqCfg->Last());
            s.dm->TEstoqCfg->Close();
        }
        // Moves the log's contents into the database file and cuts the log to no bytes, so the
        // name must now come from the file itself.
        s.shell->run("PRAGMA wal_checkpoint(TRUNCATE);");
        filial->Refresh();
        EXPECT_EQ(s.text(filial, "NOME"), "Tres Outra");
        filial->Edit();
        filial->FieldByName("NOME")->setAsString("Nunca");
        // The edit may begin, and only its post is refused. The message names the path the module
        // reads through, which on the mount is the view and not the original file.
        expectError([&] { filial->Post(); },
                    filialTable + "the database file \"" + readPath + "\" is read-only");
        filial->Cancel();
        filial->Close();
        s.dm.reset();
    }
}

TEST(SecondProgram, WriteAheadLogFileInAFolderRefusingWrites) {
    readWhereItMayNotBeWritten(FolderRefusingWrites);
}

TEST(SecondProgram, WriteAheadLogFileOnAReadOnlyMount) {
    readWhereItMayNotBeWritten(ReadOnlyMount);
}

} // namespace
} // namespace quorin
