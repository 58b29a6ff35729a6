// The branch data module: its declarations, its after-post flushes, its
// master/detail links and its failures, on a temporary database.
#include "branchschema.h"
#include "data/udmfilial.h"
#include "platform/db/blobfield.h"
#include "platform/db/dberror.h"
#include "platform/db/floatfield.h"
#include "recordingengine.h"
#include "tempdatabase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace quorin {
namespace {

using test::branchSchema;
using test::RecordingEngine;
using test::TempDatabase;

class DMFilialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // By now the fixture's members exist, so the engine override is in force before the module
        // is built.
        dm = std::make_unique<TDMFilial>();
        DMFilial = dm.get();
    }
    void TearDown() override {
        // Cleared before the module is destroyed, so the global never points at a dead object.
        DMFilial = nullptr;
        dm.reset();
    }
    // Not part of SetUp, because some tests need the database file to be absent. The schema is
    // made from the module, which must therefore exist already.
    void createDatabase() { temp.create(temp.morvelPath(), branchSchema(*dm)); }
    TTable *table(const char *name) const {
        return dynamic_cast<TTable *>(dm->FindComponent(name));
    }
    // Moves TFilial to the branch `filial`.
    void moveToBranch(int filial) {
        // Searches from the first record, so the result does not depend on where the cursor stood.
        // TFilial must be open.
        dm->TFilial->First();
        while (!dm->TFilial->Eof() && dm->TFilial->FieldByName("Filial")->AsInteger() != filial)
            dm->TFilial->Next();
        // When no record matches, the loop stops at the end and this comparison fails. ASSERT
        // macros return from the enclosing function, which is why the helper returns void.
        ASSERT_EQ(dm->TFilial->FieldByName("Filial")->AsInteger(), filial);
    }
    // Walks the whole data set and leaves its cursor at the end. On a detail table it gives just
    // the records of the master's current branch.
    std::vector<std::string> column(TDataSet *dataSet, const char *field) {
        std::vector<std::string> out;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            out.push_back(dataSet->FieldByName(field)->AsString());
        return out;
    }

    TempDatabase temp;
    RecordingEngine engine;
    // Declared after the engine it refers to and before the module, so it is destroyed while the
    // engine still exists.
    ScopedOverride<db::Engine> useEngine{engine};
    std::unique_ptr<TDMFilial> dm;
};

// The locale in force until it goes (the test set-up installs tr_TR.UTF-8).
class ScopedLocale {
public:
    // With a null name setlocale only reports the current locale. The text is copied because a
    // later call may overwrite the string it returns.
    explicit ScopedLocale(const char *name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
        // On failure setlocale returns null and leaves the locale as it was, so a caller has to
        // ask ok() before relying on the new one.
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    // A copy would restore the locale a second time, at a moment of its own.
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

const char *const tableNames[] = {"TFilial",   "TEscriCfg", "TEstoqCfg", "TCreCfg", "TAcesso",
                                  "TLimitCod", "TFaturCfg", "TPedidCfp", "TFil",    "TContCfg"};

// Runs without createDatabase: building the module in SetUp is the whole action under test.
TEST_F(DMFilialTest, CreatingTouchesNoDatabaseAndLeavesEveryTableClosed) {
    for (const char *name : tableNames) {
        SCOPED_TRACE(name);
        ASSERT_NE(table(name), nullptr);
        EXPECT_FALSE(table(name)->Active());
        EXPECT_EQ(table(name)->State(), dsInactive);
        EXPECT_EQ(table(name)->Handle(), nullptr);
    }
    EXPECT_EQ(engine.opens, 0);
    // Directories are accepted, since the temporary tree may have some; any other entry means that
    // building the module wrote something.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(temp.path()))
        EXPECT_TRUE(entry.is_directory()) << "created: " << entry.path();
}

TEST_F(DMFilialTest, DeclaresTheTenTablesAndFiveDataSources) {
    struct Case {
        const char *name, *tableName, *alias, *index, *master, *masterFields;
        bool afterPost;
    };
    const Case cases[] = {
        {"TFilial", "Filial.DB", "MORVEL", "", nullptr, "", true},
        {"TEscriCfg", "Escricfg.DB", "Morvel", "Filial", "DSFilial", "Filial", true},
        {"TEstoqCfg", "Estoqcfg.DB", "Morvel", "Filial", "DSFilial", "Filial", true},
        {"TCreCfg", "CRECFG.DB", "Morvel", "Filial", "DSFilial", "Filial", false},
        {"TAcesso", "Acesso.db", "Morvel", "", nullptr, "", false},
        {"TLimitCod", "LIMITCOD.DB", "MORVEL", "", nullptr, "", false},
        {"TFaturCfg", "FATURCFG.DB", "Morvel", "", nullptr, "", false},
        {"TPedidCfp", "PEDIDCFG.DB", "Morvel", "", nullptr, "", false},
        {"TFil", "Filial.DB", "MORVEL", "Filial", "DSFilial", "Filial", false},
        {"TContCfg", "CONTCFG.DB", "MORVEL", "", nullptr, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTable *t = table(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->TableName(), c.tableName);
        EXPECT_EQ(t->DatabaseName(), c.alias);
        EXPECT_EQ(t->IndexFieldNames(), c.index);
        // A null master in the case means the table must have no master source, and that is
        // compared like any other value.
        EXPECT_EQ(t->MasterSource(), c.master ? dm->FindComponent(c.master) : nullptr);
        EXPECT_EQ(t->MasterFields(), c.masterFields);
        EXPECT_EQ(static_cast<bool>(t->AfterPost()), c.afterPost);
    }
    // These two share one database table, so the members are checked against the components of
    // their own names.
    EXPECT_EQ(dm->TFilial, table("TFilial"));
    EXPECT_EQ(dm->TFil, table("TFil"));

    // Taken from the module's pointer members, so the first half of each pair can be null; the
    // loop asserts on that before using it.
    const std::pair<TDataSource *, TTable *> sources[] = {
        {dm->DSFilial, dm->TFilial},     {dm->DSEscriCfg, dm->TEscriCfg},
        {dm->DSEstoqCfg, dm->TEstoqCfg}, {dm->DsCreCfg, dm->TCreCfg},
        {dm->DSAcesso, dm->TAcesso},
    };
    for (const auto &[source, dataSet] : sources) {
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->DataSet(), dataSet) << source->Name();
        EXPECT_EQ(dm->FindComponent(source->Name()), source);
    }
    EXPECT_EQ(dm->ComponentCount(), 10 + 5 + 131);
}

TEST_F(DMFilialTest, FieldTableHasItsCountsOrderClassesSizesAndFormats) {
    EXPECT_EQ(dm->TFilial->FieldCount(), 103);
    EXPECT_EQ(dm->TEstoqCfg->FieldCount(), 6);
    EXPECT_EQ(dm->TLimitCod->FieldCount(), 22);
    // Without persistent fields these lists stay empty until the table is opened.
    for (TTable *t : {dm->TEscriCfg, dm->TCreCfg, dm->TAcesso, dm->TFaturCfg, dm->TPedidCfp,
                      dm->TFil, dm->TContCfg})
        EXPECT_EQ(t->FieldCount(), 0) << t->Name();
    // Indexes count from 0: the first and last field of TFilial, and 43 for PERC_ISSQN, the 44th.
    EXPECT_EQ(dm->TFilial->Fields(0)->FieldName(), "Filial");
    EXPECT_EQ(dm->TFilial->Fields(43)->FieldName(), "PERC_ISSQN");
    EXPECT_EQ(dm->TFilial->Fields(102)->FieldName(), "Logomarca");
    EXPECT_EQ(dm->TEstoqCfg->Fields(5)->FieldName(), "Perc_MP135");
    EXPECT_EQ(dm->TLimitCod->Fields(21)->FieldName(), "UltCod_Div");

    struct Case {
        const char *component;
        TFieldType type;
        int size;
        // Null for a field that is not a float; an empty string is a float without a format.
        const char *format; // floats only
    };
    const Case cases[] = {
        {"TFilialFilial", ftInteger, 0, nullptr},
        {"TFilialFATMODNF", ftSmallint, 0, nullptr},
        {"TFilialNOME", ftString, 40, nullptr},
        {"TFilialFIL_COMPLE", ftString, 20, nullptr},
        {"TFilialFIL_BAIRRO", ftString, 17, nullptr},
        {"TFilialPERCENT_L2", ftFloat, 0, ""},
        {"TFilialPERC_ISSQN", ftFloat, 0, "#0.00"},
        {"TFilialPercIcmsSimples", ftFloat, 0, "#0.00000"},
        {"TFilialDATAPROCES", ftDate, 0, nullptr},
        {"TFilialTermServ", ftBoolean, 0, nullptr},
        {"TFilialLogomarca", ftParadoxOle, 240, nullptr},
        {"TEstoqCfgFilial", ftSmallint, 0, nullptr},
        {"TEstoqCfgData", ftDate, 0, nullptr},
        {"TLimitCodFilial", ftSmallint, 0, nullptr},
        {"TLimitCodUltCod_Cli", ftInteger, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.component);
        TField *f = dm->field(c.component);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->Size(), c.size);
        // Tests the pointer and not the text, so the empty format of PERCENT_L2 is checked as
        // well.
        if (c.format) {
            auto *floatField = dynamic_cast<TFloatField *>(f);
            ASSERT_NE(floatField, nullptr);
            EXPECT_EQ(floatField->DisplayFormat(), c.format);
            EXPECT_EQ(floatField->EditFormat(), c.format);
        }
    }
    // Asked for in lower case on purpose: component names are found whatever their letter case.
    auto *logo = dynamic_cast<TBlobField *>(dm->field("tfiliallogomarca"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->BlobType(), ftParadoxOle);
    EXPECT_EQ(dm->field("TFilialNOME")->DataSet(), dm->TFilial);
}

// A post to each table, with the number of flushes that must follow it.
TEST_F(DMFilialTest, PostFlushesOnlyTheThreeTablesCursorOnceAfterThePost) {
    // Each of the ten tables gets an append and then an edit, with a new marker value each time,
    // so a count of 1 can be put down to the post just made.
    createDatabase();
    struct Case {
        const char *table, *marker, *dbTable;
        bool flushes;
    };
    // TFil writes to the same database table as TFilial and still expects no flush: what matters
    // is the component that posts, not the table behind it. SQLite ignores letter case in table
    // names, so the mixed spellings in the queries all work.
    const Case cases[] = {
        {"TFilial", "UltimaNota", "filial", true},
        {"TEscriCfg", "Marca", "ESCRICFG", true},
        {"TEstoqCfg", "UltimaNota", "EstoqCfg", true},
        {"TCreCfg", "Marca", "crecfg", false},
        {"TAcesso", "Marca", "ACESSO", false},
        {"TLimitCod", "UltCod_Cli", "LimitCod", false},
        {"TFaturCfg", "Marca", "faturcfg", false},
        {"TPedidCfp", "Marca", "PedidCfg", false},
        {"TFil", "UltimaNota", "filial", false},
        {"TContCfg", "Marca", "ContCfg", false},
    };
    // Raised before each use, so the twenty posts write 4201 to 4220.
    int marker = 4200;
    for (const Case &c : cases) {
        for (const bool append : {true, false}) {
            SCOPED_TRACE(std::string(c.table) + (append ? " append" : " edit"));
            TTable *t = table(c.table);
            t->Open();
            ++marker;
            const std::string check = "SELECT count(*) FROM " + std::string(c.dbTable) + " WHERE " +
                                      c.marker + " = " + std::to_string(marker);
            // Stays at -1 if no flush comes, which differs from 0, a flush that came before the
            // record could be read.
            int seenAtFlush = -1;
            engine.flushed.clear();
            // Called during Post, at the moment of the flush. The data set must already be back in
            // browse state with the new value, and the query must already find the record, which
            // proves the order: write first, then flush.
            engine.onFlush = [&](db::CursorHandle) {
                EXPECT_EQ(t->State(), dsBrowse);
                EXPECT_EQ(t->FieldByName(c.marker)->AsInteger(), marker);
                seenAtFlush = std::stoi(temp.rows(check).at(0).at(0));
            };
            if (append)
                t->Append();
            else
                t->Edit();
            t->FieldByName(c.marker)->setAsInteger(marker);
            // Entering edit or append state and setting a field must not flush; only the post may.
            EXPECT_TRUE(engine.flushed.empty());
            t->Post();

            if (c.flushes) {
                // Ends the test if the list is empty, so that the next line can read its first
                // entry.
                ASSERT_EQ(engine.flushed.size(), 1u);
                EXPECT_EQ(engine.flushed[0], t->Handle());
                EXPECT_EQ(seenAtFlush, 1);
            } else {
                EXPECT_TRUE(engine.flushed.empty());
            }
            // Checked for all ten tables: the post is stored whether or not a flush follows.
            EXPECT_EQ(temp.rows(check).at(0).at(0), "1");
            // The callback holds references to variables of this pass, so it is removed before
            // they go out of scope.
            engine.onFlush = nullptr;
            t->Close();
        }
    }
}

// The flushed record is in the database file itself, not only in its log.
TEST_F(DMFilialTest, FlushedRecordIsInTheDatabaseFile) {
    createDatabase();
    dm->TFilial->Open();
    dm->TFilial->Append();
    dm->TFilial->FieldByName("Filial")->setAsInteger(9);
    dm->TFilial->FieldByName("NOME")->setAsString("Filial Nove");
    dm->TFilial->Post();
    ASSERT_EQ(engine.flushed.size(), 1u);

    // This query goes through the database and would also find a record that is still in the log.
    EXPECT_EQ(temp.rows("SELECT NOME FROM filial WHERE FILIAL = 9"),
              (std::vector<std::vector<std::string>>{{"Filial Nove"}}));
    const std::string copy = temp.path("copy.sqlite");
    // Copies the main file alone, without any log beside it, and does so while the table is still
    // open, because closing the last connection could itself move the log into the file. A record
    // found in the copy was therefore in the file after the post.
    std::filesystem::copy_file(temp.morvelPath(), copy);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(TempDatabase::rowsOf(db, "SELECT NOME FROM filial WHERE FILIAL = 9"),
              (std::vector<std::vector<std::string>>{{"Filial Nove"}}));
    sqlite3_close(db);
}

TEST_F(DMFilialTest, FailedFlushRaisesNothingAndKeepsThePost) {
    createDatabase();
    // Set before the post, so the flush made by the after-post handler is the one that fails.
    engine.failFlush = true;
    dm->TEstoqCfg->Open();
    dm->TEstoqCfg->Append();
    dm->TEstoqCfg->FieldByName("Filial")->setAsInteger(7);
    dm->TEstoqCfg->FieldByName("CRECOB")->setAsString("Z");
    EXPECT_NO_THROW(dm->TEstoqCfg->Post());
    // The failed attempt is recorded too, which shows that the handler did run and that its error
    // was swallowed.
    EXPECT_EQ(engine.flushed.size(), 1u);
    EXPECT_EQ(dm->TEstoqCfg->State(), dsBrowse);
    EXPECT_EQ(dm->TEstoqCfg->FieldByName("CRECOB")->AsString(), "Z");
    // The master is closed, so the records of all branches are shown: A, B, C and D from the
    // schema and the new Z.
    EXPECT_EQ(dm->TEstoqCfg->RecordCount(), 5);
    EXPECT_EQ(temp.rows("SELECT CRECOB FROM EstoqCfg WHERE FILIAL = 7"),
              (std::vector<std::vector<std::string>>{{"Z"}}));
}

// The handlers flush the table of the global module, whichever module's
// table was posted; with no global module there is nothing to flush.
TEST_F(DMFilialTest, HandlersFlushTheGlobalModulesTable) {
    createDatabase();
    TDMFilial other;
    dm->TFilial->Open();
    other.TFilial->Open();
    // Two modules on one database have cursors of their own; only because the handles differ can
    // the next check tell whose table was flushed.
    ASSERT_NE(dm->TFilial->Handle(), other.TFilial->Handle());
    other.TFilial->Edit();
    other.TFilial->FieldByName("NOME")->setAsString("Outra");
    other.TFilial->Post();
    ASSERT_EQ(engine.flushed.size(), 1u);
    // The record was posted through the other module, yet the handle flushed is that of the module
    // in the global.
    EXPECT_EQ(engine.flushed[0], dm->TFilial->Handle());

    engine.flushed.clear();
    // The handler must cope with a null global: the post goes through and is stored, with no
    // flush.
    DMFilial = nullptr;
    other.TFilial->Edit();
    other.TFilial->FieldByName("NOME")->setAsString("Sem modulo");
    EXPECT_NO_THROW(other.TFilial->Post());
    EXPECT_TRUE(engine.flushed.empty());
    EXPECT_EQ(temp.rows("SELECT NOME FROM filial WHERE FILIAL = 1"),
              (std::vector<std::vector<std::string>>{{"Sem modulo"}}));
}

TEST_F(DMFilialTest, DetailsShowTheCurrentBranchAndFollowTheMaster) {
    createDatabase();
    dm->TFilial->Open();
    moveToBranch(3);
    dm->TEstoqCfg->Open();
    dm->TFil->Open();
    EXPECT_EQ(column(dm->TEstoqCfg, "Filial"), (std::vector<std::string>{"3", "3"}));
    EXPECT_EQ(column(dm->TEstoqCfg, "CRECOB"), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(column(dm->TFil, "NOME"), (std::vector<std::string>{"Loja Tres"}));
    EXPECT_EQ(dm->TFil->RecordCount(), 1);

    // The details are not reopened: moving the master is enough to change what they show. The
    // branches come in the order 1, 3, 5.
    dm->TFilial->Next(); // branch 5
    EXPECT_EQ(column(dm->TEstoqCfg, "CRECOB"), (std::vector<std::string>{"D"}));
    EXPECT_EQ(column(dm->TFil, "Filial"), (std::vector<std::string>{"5"}));
    dm->TFilial->First(); // branch 1
    EXPECT_EQ(column(dm->TEstoqCfg, "CRECOB"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(column(dm->TFil, "NOME"), (std::vector<std::string>{"Matriz"}));

    // A record appended to a detail belongs to the current branch.
    moveToBranch(3);
    dm->TEstoqCfg->Append();
    // The link field is filled in by Append itself, before any value is set, and is stored with
    // the post.
    EXPECT_EQ(dm->TEstoqCfg->FieldByName("Filial")->AsInteger(), 3);
    dm->TEstoqCfg->FieldByName("CRECOB")->setAsString("E");
    dm->TEstoqCfg->Post();
    EXPECT_EQ(column(dm->TEstoqCfg, "CRECOB"), (std::vector<std::string>{"B", "C", "E"}));
    EXPECT_EQ(temp.rows("SELECT FILIAL FROM EstoqCfg WHERE CRECOB = 'E'"),
              (std::vector<std::vector<std::string>>{{"3"}}));
}

TEST_F(DMFilialTest, AbsentDatabaseOrTableNamesAliasAndTable) {
    // No database file at all: nothing is created.
    try {
        dm->TFilial->Open();
        FAIL() << "opened without a database";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Cannot open table \"Filial.DB\" of alias \"MORVEL\": the database "
                               "file \"" +
                                   temp.morvelPath() + "\" does not exist");
    }
    // By default SQLite creates a file that is missing when it opens it, so this shows that a
    // mistaken path leaves no empty database behind.
    EXPECT_FALSE(TempDatabase::exists(temp.morvelPath()));
    EXPECT_FALSE(dm->TFilial->Active());

    // A database without the table.
    temp.create(temp.morvelPath(), "CREATE TABLE filial (Filial INTEGER);");
    try {
        dm->TCreCfg->Open();
        FAIL() << "opened a missing table";
    } catch (const EDatabaseError &e) {
        // Looks for parts of the message only: the table and alias as declared, then the table
        // name without its extension.
        EXPECT_NE(e.message().find("\"CRECFG.DB\" of alias \"Morvel\""), std::string::npos)
            << e.message();
        EXPECT_NE(e.message().find("has no table \"CRECFG\""), std::string::npos) << e.message();
    }
    EXPECT_FALSE(dm->TCreCfg->Active());

    // A table lacking a persistent field's column.
    try {
        dm->TFilial->Open();
        FAIL() << "opened without its fields";
    } catch (const EDatabaseError &e) {
        // The table has just the column Filial, so the first field passes and the second in the
        // list, FATMODNF, is the one reported.
        EXPECT_EQ(e.message(), "TFilial: Field 'FATMODNF' not found");
    }
    EXPECT_FALSE(dm->TFilial->Active());
    // A failed open must leave no cursor behind, besides the table being inactive.
    EXPECT_EQ(dm->TFilial->Handle(), nullptr);
}

TEST_F(DMFilialTest, QuotesAndSqlTextRoundTripUnchanged) {
    createDatabase();
    // Ending in Windows-1252 letters, which are stored and read back as UTF-8.
    const std::string nasty = "O'Brien \"x\"; DROP TABLE filial; --\xC7\xE3";
    // The last two bytes of the input become two each: C7 gives C3 87 and E3 gives C3 A3. The rest
    // is ASCII and stays the same.
    const std::string nastyUtf8 = "O'Brien \"x\"; DROP TABLE filial; --\xC3\x87\xC3\xA3";
    const std::string email = "'); DELETE FROM filial; --";
    dm->TFilial->Open();
    moveToBranch(5);
    dm->TFilial->Edit();
    dm->TFilial->FieldByName("NOME")->setAsString(nasty);
    dm->TFilial->FieldByName("Email")->setAsString(email);
    dm->TFilial->Post();
    dm->TFilial->Close();

    dm->TFilial->Open();
    // Three branches before and three after: the SQL inside the values was stored as text and not
    // run. The table was closed and reopened, so the values below come from the database.
    EXPECT_EQ(dm->TFilial->RecordCount(), 3);
    moveToBranch(5);
    EXPECT_EQ(dm->TFilial->FieldByName("NOME")->AsString(), nastyUtf8);
    EXPECT_EQ(dm->TFilial->FieldByName("Email")->AsString(), email);
    EXPECT_EQ(temp.rows("SELECT NOME, EMAIL FROM filial WHERE FILIAL = 5"),
              (std::vector<std::vector<std::string>>{{nastyUtf8, email}}));
}

// Names are matched by the letter case of A-Z alone: under a Turkish
// locale, where the C library's case rules keep 'I' and 'i' apart (dotless
// and dotted), the module's components, fields, columns, index fields and
// declared types are found as anywhere else.
TEST_F(DMFilialTest, NamesMatchUnderTheTurkishLocale) {
    // SetUp has already built the module, so its names were registered before this locale; the
    // lookups, the schema and the opening of tables below run under it.
    ScopedLocale turkish("tr_TR.UTF-8");
    ASSERT_TRUE(turkish.ok()) << "tr_TR.UTF-8 is not installed: scripts/install-deps makes it";
    // The C library's own rule: 'I' has no single-byte lower case here.
    ASSERT_NE(std::tolower('I'), 'i') << "the locale's own case rule is not Turkish";
    createDatabase();
    // Gives the table one column of each declared type to be recognised; type names such as
    // smallint and integer contain the letter whose case differs here.
    temp.exec("DROP TABLE faturcfg; CREATE TABLE faturcfg (Filial smallint, Marca integer, "
              "Ativo boolean, Inicio date)");
    const struct {
        const char *name;
        TComponent *expected;
    } components[] = {
        {"TFILIALNOME", dm->field("TFilialNOME")},
        {"tfilialfilial", dm->field("TFilialFilial")},
        {"TFIL", dm->TFil},
        {"dsfilial", dm->DSFilial},
        {"TLIMITCODULTCOD_CLI", dm->field("TLimitCodUltCod_Cli")},
    };
    for (const auto &c : components) {
        SCOPED_TRACE(c.name);
        // Without this, a missing field and a failed lookup would both be null and compare equal.
        ASSERT_NE(c.expected, nullptr);
        EXPECT_EQ(dm->FindComponent(c.name), c.expected);
    }
    dm->TFilial->Open(); // "Filial" and the other fields on the columns "FILIAL", ...
    moveToBranch(3);
    dm->TEstoqCfg->Open(); // index field "Filial" on the column "FILIAL"
    EXPECT_EQ(column(dm->TEstoqCfg, "CRECOB"), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(dm->TEstoqCfg->FieldByName("filial")->AsInteger(), 3);
    // This table has no persistent fields, so opening it makes them from the columns, with classes
    // chosen by the declared types.
    dm->TFaturCfg->Open();
    const struct {
        const char *field;
        TFieldType type;
    } made[] = {
        {"Filial", ftSmallint}, {"Marca", ftInteger}, {"Ativo", ftBoolean}, {"Inicio", ftDate}};
    for (const auto &m : made) {
        SCOPED_TRACE(m.field);
        EXPECT_EQ(dm->TFaturCfg->FieldByName(m.field)->DataType(), m.type);
    }
}

} // namespace
} // namespace quorin
