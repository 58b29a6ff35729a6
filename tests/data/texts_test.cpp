// Texts through the branch data module: what a field takes (the suite's
// 8-bit strings, UTF-8 when valid, else Windows-1252), what the database
// file holds afterwards in its own encoding (UTF-8, UTF-16), and what the
// field gives back, from one table of cases.
#include "branchschema.h"
#include "data/udmfilial.h"
#include "platform/db/dberror.h"
#include "recordingengine.h"
#include "tempdatabase.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdio>

namespace quorin {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct TextCase {
    const char *what;
    std::string input;  // given to the field
    std::string stored; // the text as UTF-8: held by the field, stored, read back
};

const TextCase textCases[] = {
    {"ASCII", "Loja Centro", "Loja Centro"},
    {"UTF-8, 20 characters", "S\xC3\xA3o Jo\xC3\xA3o do Piau\xC3\xADxyz",
     "S\xC3\xA3o Jo\xC3\xA3o do Piau\xC3\xADxyz"},
    {"Windows-1252, 20 characters", "S\xE3o Jo\xE3o do Piau\xEDxyz",
     "S\xC3\xA3o Jo\xC3\xA3o do Piau\xC3\xADxyz"},
    {"mixed: not UTF-8 as a whole, so Windows-1252 throughout", "Caf\xC3\xA9 \xE9",
     "Caf\xC3\x83\xC2\xA9 \xC3\xA9"},
    {"Windows-1252 signs and an unassigned code", "\x80 \x93ok\x94 \x81",
     "\xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D \xC2\x81"},
};

// The bytes of `utf8` in the database encoding, as SQL's hex() shows them.
std::string hexIn(const std::string &encoding, const std::string &utf8) {
    std::string bytes;
    if (encoding == "UTF-8") {
        bytes = utf8;
    } else {
        const bool little = encoding == "UTF-16le";
        for (const char16_t unit :
             QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toStdU16String()) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
    }
    std::string hex;
    char digits[3];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

class TextsTest : public ::testing::TestWithParam<const char *> {
protected:
    TextsTest() { DMFilial = &dm; }
    ~TextsTest() override { DMFilial = nullptr; }
    void createDatabase() {
        temp.create(temp.morvelPath(), std::string("PRAGMA encoding = '") + GetParam() + "';" +
                                           test::branchSchema(dm));
    }
    void moveToBranch(int filial) {
        dm.TFilial->First();
        while (!dm.TFilial->Eof() && dm.TFilial->FieldByName("Filial")->AsInteger() != filial)
            dm.TFilial->Next();
        ASSERT_EQ(dm.TFilial->FieldByName("Filial")->AsInteger(), filial);
    }

    test::TempDatabase temp;
    test::RecordingEngine engine;
    ScopedOverride<db::Engine> useEngine{engine};
    TDMFilial dm;
};

INSTANTIATE_TEST_SUITE_P(Encodings, TextsTest, ::testing::Values("UTF-8", "UTF-16le", "UTF-16be"));

TEST_P(TextsTest, TextsAreStoredInTheDatabaseEncodingAndReadBackAsWritten) {
    createDatabase();
    ASSERT_EQ(temp.rows("PRAGMA encoding"), (Rows{{GetParam()}}));
    TField *cidade = dm.field("TFilialFIL_CIDADE"); // Size 20
    ASSERT_EQ(cidade->Size(), 20);
    dm.TFilial->Open();
    for (const TextCase &c : textCases) {
        SCOPED_TRACE(c.what);
        moveToBranch(3);
        dm.TFilial->Edit();
        cidade->setAsString(c.input);
        EXPECT_EQ(cidade->AsString(), c.stored);
        dm.TFilial->Post();
        EXPECT_EQ(cidade->AsString(), c.stored);
        EXPECT_EQ(temp.rows("SELECT hex(FIL_CIDADE), length(FIL_CIDADE), FIL_CIDADE FROM filial "
                            "WHERE FILIAL = 3"),
                  (Rows{{hexIn(GetParam(), c.stored),
                         std::to_string(QString::fromUtf8(c.stored.c_str()).size()), c.stored}}));
        dm.TFilial->Close();
        dm.TFilial->Open();
        moveToBranch(3);
        EXPECT_EQ(cidade->AsString(), c.stored);
    }

    // Size counts characters: 20 of them fit in whichever form they come.
    dm.TFilial->Edit();
    const std::string twentyOne = "S\xC3\xA3o Jo\xC3\xA3o do Piau\xC3\xADxyz!";
    for (const std::string &tooLong : {twentyOne, std::string("S\xE3o Jo\xE3o do Piau\xEDxyz!")}) {
        try {
            cidade->setAsString(tooLong);
            ADD_FAILURE() << "taken: " << cidade->AsString();
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), "Value too long for field 'FIL_CIDADE': at most 20 characters");
        }
    }
    dm.TFilial->Cancel();
}

// A text another program stored as raw 8-bit bytes in a UTF-8 database is
// given as it is (the program reads it as Windows-1252), and a record holding
// one can be changed in its other fields without touching it.
TEST(Texts, RawBytesStoredByAnotherProgramAreKeptAsTheyAre) {
    test::TempDatabase temp;
    test::RecordingEngine engine;
    ScopedOverride<db::Engine> useEngine{engine};
    TDMFilial dm;
    struct Global {
        explicit Global(TDMFilial *dm) { DMFilial = dm; }
        ~Global() { DMFilial = nullptr; }
    } global(&dm);
    temp.create(temp.morvelPath(), test::branchSchema(dm));
    temp.exec("UPDATE filial SET NOME = CAST(x'53E36F' AS TEXT) WHERE FILIAL = 3");
    dm.TFilial->Open();
    dm.TFilial->Next();
    ASSERT_EQ(dm.TFilial->FieldByName("Filial")->AsInteger(), 3);
    EXPECT_EQ(dm.TFilial->FieldByName("NOME")->AsString(), "S\xE3o");
    dm.TFilial->Edit();
    dm.TFilial->FieldByName("Email")->setAsString("loja3@x");
    dm.TFilial->Post();
    EXPECT_EQ(temp.rows("SELECT hex(NOME), Email FROM filial WHERE FILIAL = 3"),
              (Rows{{"53E36F", "loja3@x"}}));
    dm.TFilial->Edit();
    dm.TFilial->FieldByName("NOME")->setAsString(dm.TFilial->FieldByName("NOME")->AsString());
    dm.TFilial->Post();
    EXPECT_EQ(temp.rows("SELECT hex(NOME) FROM filial WHERE FILIAL = 3"), (Rows{{"53C3A36F"}}));
}

} // namespace
} // namespace quorin
