// TTable on SQLite: names, fields made from the columns, browsing, writes
// through the engine, failures, and the engine's journal and flush.
#include "platform/db/datasource.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "platform/db/sqliteengine.h"
#include "platform/db/table.h"
#include "recordingengine.h"
#include "tempdatabase.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorin {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QUORIN_ALIASES", temp.path("aliases.conf").c_str(), 1);
        std::ofstream(temp.path("aliases.conf")) << "# test\nTeste=db/teste.sqlite\n";
        temp.create(temp.path("db/teste.sqlite"),
                    "CREATE TABLE Pessoa (Id INTEGER NOT NULL, Nome VARCHAR(10), Nascido DATE, "
                    "Ativo BOOLEAN, Peso REAL, Foto BLOB, Obs TEXT, Qtd SMALLINT);"
                    "INSERT INTO Pessoa (Id, Nome, Peso) VALUES (2, 'Bia', 55.5), (1, 'Ana', "
                    "60), (3, 'Caio', NULL);");
        table.setName("TPessoa");
        table.setDatabaseName("TESTE");
        table.setTableName("pessoa.Db");
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (table.First(); !table.Eof(); table.Next())
            out.push_back(table.FieldByName("Nome")->AsString());
        return out;
    }

    test::TempDatabase temp;
    test::RecordingEngine engine;
    ScopedOverride<db::Engine> useEngine{engine};
    TTable table;
};

TEST_F(TableTest, OpensTheTableCaseBlindWithFieldsMadeFromItsColumns) {
    table.Open();
    EXPECT_TRUE(table.Active());
    ASSERT_NE(table.Handle(), nullptr);
    EXPECT_EQ(table.Engine(), &engine);
    EXPECT_EQ(db::SqliteEngine::databasePath(table.Handle()), temp.path("db/teste.sqlite"));
    const struct {
        const char *name;
        TFieldType type;
        int size;
    } expected[] = {{"Id", ftInteger, 0},    {"Nome", ftString, 10}, {"Nascido", ftDate, 0},
                    {"Ativo", ftBoolean, 0}, {"Peso", ftFloat, 0},   {"Foto", ftBlob, 0},
                    {"Obs", ftString, 255},  {"Qtd", ftSmallint, 0}};
    ASSERT_EQ(table.FieldCount(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(table.Fields(i)->FieldName(), expected[i].name);
        EXPECT_EQ(table.Fields(i)->Name(), std::string("TPessoa") + expected[i].name);
        EXPECT_EQ(table.Fields(i)->DataType(), expected[i].type);
        EXPECT_EQ(table.Fields(i)->Size(), expected[i].size);
    }
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"Bia", "Ana", "Caio"})); // insertion order
    // The file keeps its own journal mode.
    EXPECT_EQ(temp.rows("PRAGMA journal_mode"), (Rows{{"delete"}}));
    EXPECT_THROW(table.setTableName("Outra"), EDatabaseError);

    table.Close();
    EXPECT_EQ(table.FieldCount(), 0);
    EXPECT_EQ(table.Handle(), nullptr);
    table.setIndexFieldNames("id");
    table.Open();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ana", "Bia", "Caio"}));
}

TEST_F(TableTest, BrowsingMarksBothEnds) {
    table.setIndexFieldNames("Id");
    table.Open();
    EXPECT_TRUE(table.Bof());
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.RecNo(), 1);
    table.Prior();
    EXPECT_TRUE(table.Bof());
    table.Next();
    table.Next();
    EXPECT_EQ(table.FieldByName("Id")->AsInteger(), 3);
    EXPECT_FALSE(table.Eof());
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldByName("Id")->AsInteger(), 3);
    table.First();
    table.Last();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 3);
    table.Prior();
    EXPECT_EQ(table.FieldByName("nome")->AsString(), "Bia");
}

TEST_F(TableTest, WritesGoThroughTheEngineAndOnlyChangedColumnsAreUpdated) {
    table.setIndexFieldNames("Id");
    int afterPost = 0;
    table.setAfterPost([&](TDataSet *dataSet) {
        EXPECT_EQ(dataSet, &table);
        EXPECT_EQ(table.State(), dsBrowse);
        ++afterPost;
    });
    table.Open();
    table.Append();
    table.FieldByName("Id")->setAsInteger(4);
    table.FieldByName("Nome")->setAsString("Dora");
    table.FieldByName("Nascido")->setAsString("1990-05-17");
    table.FieldByName("Ativo")->setAsBoolean(true);
    table.FieldByName("Foto")->setAsString(std::string("\0\1\2", 3));
    table.Post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(table.FieldByName("Nome")->AsString(), "Dora"); // the posted record is current
    EXPECT_EQ(temp.rows("SELECT Nome, Nascido, Ativo, length(Foto), typeof(Foto), Peso FROM "
                        "Pessoa WHERE Id = 4"),
              (Rows{{"Dora", "1990-05-17", "1", "3", "blob", "NULL"}}));

    // A record changed elsewhere since it was read is not overwritten, not
    // even in another column: the post is refused and keeps its edit; read
    // again, the record takes the change.
    table.First(); // Ana
    table.Edit();
    temp.exec("UPDATE Pessoa SET Peso = 61 WHERE Id = 1");
    table.FieldByName("Nome")->setAsString("Ana Maria");
    try {
        table.Post();
        FAIL() << "overwrote a changed record";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(),
                  "Table \"pessoa.Db\" of alias \"TESTE\": Record changed by another user");
    }
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_EQ(table.FieldByName("Nome")->AsString(), "Ana Maria");
    EXPECT_EQ(temp.rows("SELECT Nome, Peso FROM Pessoa WHERE Id = 1"), (Rows{{"Ana", "61.0"}}));
    table.Cancel();
    table.Refresh();
    EXPECT_EQ(table.FieldByName("Peso")->AsFloat(), 61.0);
    table.Edit();
    table.FieldByName("Nome")->setAsString("Ana Maria");
    table.Post();
    EXPECT_EQ(temp.rows("SELECT Nome, Peso FROM Pessoa WHERE Id = 1"),
              (Rows{{"Ana Maria", "61.0"}}));
    EXPECT_EQ(table.FieldByName("Peso")->AsFloat(), 61.0); // re-read after the post

    table.Edit();
    table.FieldByName("Nome")->setAsString("Outra");
    table.Cancel();
    EXPECT_EQ(temp.rows("SELECT Nome FROM Pessoa WHERE Id = 1"), (Rows{{"Ana Maria"}}));

    table.Delete();
    EXPECT_EQ(temp.rows("SELECT count(*) FROM Pessoa WHERE Id = 1"), (Rows{{"0"}}));
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(afterPost, 2);
    EXPECT_TRUE(engine.flushed.empty()); // flushing is the caller's choice
}

TEST_F(TableTest, FailedPostRaisesAndStaysInItsEditState) {
    int afterPost = 0;
    table.setAfterPost([&](TDataSet *) { ++afterPost; });
    table.Open();
    table.Append();
    table.FieldByName("Nome")->setAsString("SemId");
    try {
        table.Post();
        FAIL() << "posted without Id";
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.message().find("Table \"pessoa.Db\" of alias \"TESTE\": NOT NULL"),
                  std::string::npos)
            << e.message();
    }
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_EQ(table.FieldByName("Nome")->AsString(), "SemId");
    EXPECT_EQ(afterPost, 0);
    table.FieldByName("Id")->setAsInteger(9);
    table.Post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(temp.rows("SELECT Nome FROM Pessoa WHERE Id = 9"), (Rows{{"SemId"}}));
}

// In a file that is in write-ahead-log mode, flush copies the log into the
// database file; in a rollback-journal file the commit is already there.
TEST_F(TableTest, FlushPutsTheCommittedRecordsIntoTheDatabaseFile) {
    for (const char *mode : {"wal", "delete"}) {
        SCOPED_TRACE(mode);
        temp.exec(std::string("PRAGMA journal_mode=") + mode);
        table.Open();
        table.Append();
        table.FieldByName("Id")->setAsInteger(7);
        table.FieldByName("Nome")->setAsString(mode);
        table.Post();
        const std::string wal = temp.path("db/teste.sqlite-wal");
        struct stat st {};
        const bool logged = ::stat(wal.c_str(), &st) == 0 && st.st_size > 0;
        EXPECT_EQ(logged, std::string(mode) == "wal");
        EXPECT_EQ(engine.db::SqliteEngine::flush(table.Handle()), SQLITE_OK);

        // The database file alone, copied without its log, holds the record.
        const std::string copy = temp.path(std::string("copy-") + mode + ".sqlite");
        std::ifstream in(temp.path("db/teste.sqlite"), std::ios::binary);
        std::ofstream(copy, std::ios::binary) << in.rdbuf();
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(test::TempDatabase::rowsOf(db, "SELECT Nome FROM Pessoa WHERE Id = 7"),
                  (Rows{{mode}}));
        sqlite3_close(db);
        table.Delete();
        table.Close();
    }
    EXPECT_EQ(engine.db::SqliteEngine::flush(nullptr), SQLITE_MISUSE);
}

// A table several windows long, ordered by a column with repeats and nulls
// (and, for a table without IndexFieldNames, by its unique key): walking it
// both ways, jumping to its ends, numbering, refreshing and posting in the
// middle see exactly SQLite's own order, while the data set holds at most
// one window of records.
TEST_F(TableTest, TablesLongerThanTheWindowBrowseInTheTablesOrder) {
    std::string rows;
    for (int i = 1; i <= 5 * TDataSet::window + 3; ++i)
        rows += std::string(rows.empty() ? "" : ", ") + "(" + std::to_string(100 + i) + ", " +
                (i % 9 == 0 ? std::string("NULL") : "'n" + std::to_string(i % 13) + "'") + ")";
    temp.exec("DELETE FROM Pessoa; INSERT INTO Pessoa (Id, Nome) VALUES " + rows +
              "; CREATE UNIQUE INDEX PessoaId ON Pessoa (Id DESC)");
    const struct {
        const char *indexFieldNames;
        const char *order;
    } cases[] = {{"Nome", "Nome, rowid"}, {"", "Id"}, {"Nome;Id", "Nome, Id, rowid"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.indexFieldNames);
        std::vector<std::string> expected;
        for (const auto &row : temp.rows(std::string("SELECT Id FROM Pessoa ORDER BY ") + c.order))
            expected.push_back(row[0]);
        table.setIndexFieldNames(c.indexFieldNames);
        table.Open();
        const auto id = [&] { return table.FieldByName("Id")->AsString(); };
        std::vector<std::string> forward;
        for (table.First(); !table.Eof(); table.Next()) {
            forward.push_back(id());
            ASSERT_EQ(table.RecNo(), static_cast<int>(forward.size()));
        }
        EXPECT_EQ(forward, expected);
        std::vector<std::string> backward;
        for (table.Last(); !table.Bof(); table.Prior())
            backward.insert(backward.begin(), id());
        EXPECT_EQ(backward, expected);
        EXPECT_EQ(table.RecordCount(), static_cast<int>(expected.size()));

        // In the middle: numbered, refreshed and posted in place.
        table.First();
        for (int i = 0; i < 2 * TDataSet::window + 5; ++i)
            table.Next();
        const std::string middle = id();
        EXPECT_EQ(middle, expected[2 * TDataSet::window + 5]);
        table.Close();
        table.Open();
        for (int i = 0; i < 2 * TDataSet::window + 5; ++i)
            table.Next();
        EXPECT_EQ(table.RecNo(), 2 * TDataSet::window + 6);
        table.Refresh();
        EXPECT_EQ(id(), middle);
        EXPECT_EQ(table.RecNo(), 2 * TDataSet::window + 6);
        table.Edit();
        table.FieldByName("Peso")->setAsFloat(1.5);
        table.Post();
        EXPECT_EQ(id(), middle);
        table.Prior();
        EXPECT_EQ(id(), expected[2 * TDataSet::window + 4]);
        table.Next();
        table.Next();
        EXPECT_EQ(id(), expected[2 * TDataSet::window + 6]);
        table.Close();
    }
}

// A table declared WITHOUT ROWID has no row number: its records are named by
// its primary key, in whose order they are browsed, posted and deleted.
TEST_F(TableTest, TableWithoutRowNumbersIsNamedByItsPrimaryKey) {
    temp.exec(
        "CREATE TABLE Cidade (Uf VARCHAR(2), Nome VARCHAR(20), Hab INTEGER, "
        "PRIMARY KEY (Uf, Nome)) WITHOUT ROWID;"
        "INSERT INTO Cidade VALUES ('SP', 'Santos', 1), ('MG', 'Uba', 2), ('SP', 'Assis', 3)");
    TTable cidade;
    cidade.setName("TCidade");
    cidade.setDatabaseName("teste");
    cidade.setTableName("Cidade.DB");
    cidade.Open();
    std::vector<std::string> names;
    for (cidade.First(); !cidade.Eof(); cidade.Next())
        names.push_back(cidade.FieldByName("Nome")->AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Uba", "Assis", "Santos"}));
    cidade.Prior(); // Assis
    cidade.Edit();
    cidade.FieldByName("Hab")->setAsInteger(30);
    cidade.Post();
    EXPECT_EQ(cidade.FieldByName("Nome")->AsString(), "Assis");
    EXPECT_EQ(temp.rows("SELECT Hab FROM Cidade WHERE Nome = 'Assis'"), (Rows{{"30"}}));
    temp.exec("UPDATE Cidade SET Hab = 31 WHERE Nome = 'Assis'");
    cidade.Refresh();
    EXPECT_EQ(cidade.FieldByName("Hab")->AsInteger(), 31);
    cidade.Delete();
    EXPECT_EQ(cidade.FieldByName("Nome")->AsString(), "Santos"); // the next one
    EXPECT_EQ(temp.rows("SELECT count(*) FROM Cidade"), (Rows{{"2"}}));
}

// One budget per operation: the outermost Budget sets the deadline, the
// ones inside it (the detail tables following a master, the steps of one
// operation) share it rather than starting their own; none outside.
TEST(Budget, InnerBudgetsShareTheOutermostDeadline) {
    EXPECT_EQ(db::Budget::deadline(), 0);
    {
        const std::int64_t before = db::Budget::nowMs();
        db::Budget outer;
        const std::int64_t deadline = db::Budget::deadline();
        EXPECT_GE(deadline, before + db::Budget::seconds * 1000);
        EXPECT_LE(deadline, db::Budget::nowMs() + db::Budget::seconds * 1000);
        {
            db::Budget inner;
            EXPECT_EQ(db::Budget::deadline(), deadline);
        }
        EXPECT_EQ(db::Budget::deadline(), deadline);
    }
    EXPECT_EQ(db::Budget::deadline(), 0);
}

// A detail table of Item (linked by Pessoa) on the master behind `source`.
void makeItemDetail(TTable &detail, TDataSource &source) {
    detail.setName("TItem");
    detail.setDatabaseName("teste");
    detail.setTableName("ITEM");
    detail.setIndexFieldNames("Pessoa");
    detail.setMasterSource(&source);
    detail.setMasterFields("Id");
}

TEST_F(TableTest, DetailFollowsItsMasterThroughTheDataSource) {
    temp.exec("CREATE TABLE Item (Pessoa INTEGER, Desc VARCHAR(10));"
              "INSERT INTO Item VALUES (1, 'a1'), (2, 'b1'), (1, 'a2'), (NULL, 'x');");
    TDataSource source;
    source.setDataSet(&table);
    TTable detail;
    makeItemDetail(detail, source);
    detail.Open(); // master closed: every record
    EXPECT_EQ(detail.RecordCount(), 4);
    table.setIndexFieldNames("Id");
    table.Open(); // Ana, 1
    EXPECT_EQ(detail.RecordCount(), 2);
    table.Next(); // Bia, 2
    EXPECT_EQ(detail.FieldByName("Desc")->AsString(), "b1");
    EXPECT_EQ(detail.RecordCount(), 1);
    table.Next(); // Caio, 3
    EXPECT_EQ(detail.RecordCount(), 0);
    EXPECT_TRUE(detail.Eof());
    table.Close();
    EXPECT_EQ(detail.RecordCount(), 4);
}

// The detail goes back to its first record only when the master's link
// values change; editing, posting or cancelling other fields of the master
// leaves the detail where it is.
TEST_F(TableTest, DetailStaysOnItsRecordWhileTheMastersLinkValuesStay) {
    temp.exec("CREATE TABLE Item (Pessoa INTEGER, Desc VARCHAR(10));"
              "INSERT INTO Item VALUES (1, 'a1'), (2, 'b1'), (1, 'a2'), (1, 'a3');");
    TDataSource source;
    source.setDataSet(&table);
    TTable detail;
    makeItemDetail(detail, source);
    table.setIndexFieldNames("Id");
    table.Open(); // Ana, 1
    detail.Open();
    detail.Next();
    ASSERT_EQ(detail.FieldByName("Desc")->AsString(), "a2");

    table.Edit();
    EXPECT_EQ(detail.FieldByName("Desc")->AsString(), "a2");
    table.FieldByName("Nome")->setAsString("Ana Maria");
    table.Post();
    EXPECT_EQ(detail.FieldByName("Desc")->AsString(), "a2");
    EXPECT_EQ(detail.RecNo(), 2);
    table.Edit();
    table.FieldByName("Nome")->setAsString("Ana Paula");
    table.Cancel();
    EXPECT_EQ(detail.FieldByName("Desc")->AsString(), "a2");

    // A change made meanwhile to the detail's records shows after the
    // master's next post, the detail still on its record.
    temp.exec("UPDATE Item SET Desc = 'a2 novo' WHERE Desc = 'a2'");
    table.Edit();
    table.FieldByName("Nome")->setAsString("Ana");
    table.Post();
    EXPECT_EQ(detail.FieldByName("Desc")->AsString(), "a2 novo");

    // A changed link value moves the detail to the first record of its own.
    table.Edit();
    table.FieldByName("Id")->setAsInteger(2);
    table.Post();
    EXPECT_EQ(detail.RecNo(), 1);
    EXPECT_EQ(detail.FieldByName("Desc")->AsString(), "b1");
    EXPECT_EQ(detail.RecordCount(), 1);
    table.Prior(); // Bia, 2 as well
    ASSERT_EQ(table.FieldByName("Nome")->AsString(), "Bia");
    EXPECT_EQ(detail.FieldByName("Desc")->AsString(), "b1");
    table.Next(); // Ana again
    table.Edit();
    table.FieldByName("Id")->setAsInteger(1);
    table.Post();
    EXPECT_EQ(detail.RecordCount(), 3);
    EXPECT_EQ(detail.RecNo(), 1);
}

TEST_F(TableTest, FolderGivenAsTheDatabaseIsNotAFile) {
    std::ofstream(temp.path("aliases.conf")) << "Teste=db\n";
    try {
        table.Open();
        FAIL() << "opened a folder";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(),
                  "Cannot open table \"pessoa.Db\" of alias \"TESTE\": the database \"" +
                      temp.path("db") + "\" is not a file");
    }
    EXPECT_FALSE(table.Active());
}

TEST_F(TableTest, AbsentTableAndBadAliasFileFailClearly) {
    table.setTableName("Nada.DB");
    try {
        table.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Cannot open table \"Nada.DB\" of alias \"TESTE\": the database \"" +
                                   temp.path("db/teste.sqlite") + "\" has no table \"Nada\"");
    }
    EXPECT_FALSE(table.Active());
    std::ofstream(temp.path("aliases.conf")) << "Teste\n";
    try {
        table.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.message().find("Cannot open table \"Nada.DB\" of alias \"TESTE\": Alias file"),
                  std::string::npos)
            << e.message();
    }
    // A file that is not a database.
    std::ofstream(temp.path("aliases.conf")) << "Teste=" << temp.path("aliases.conf") << "\n";
    try {
        table.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_NE(e.message().find("cannot be used"), std::string::npos) << e.message();
    }
}

} // namespace
} // namespace quorin
