// Field values: what each field class takes, refuses and shows, on a data
// set held in memory (no engine), and the numeric masks of TFloatField.
#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/dataset.h"
#include "platform/db/datefield.h"
#include "platform/db/dberror.h"
#include "platform/db/floatfield.h"
#include "platform/db/smallintfield.h"
#include "platform/db/stringfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace quorin {
namespace {

// A data set whose records live in memory, one column per field.
class MemoryDataSet : public TDataSet {
public:
    // Kept in ascending rowid order: internalInsert appends with growing rowids, and internalRead
    // walks the vector without sorting. A test that pushes rows itself must keep this order, and
    // must raise nextRowid past them if it also appends.
    std::vector<db::Row> rows;
    std::int64_t nextRowid = 1;
    std::int64_t writes = 0; // changes the data version

protected:
    // Makes one column for each attached field, in field order, so a column number is also the
    // place of its value in db::Row::values. Fields must be attached and named before Open for
    // their columns to exist.
    std::vector<db::Column> internalOpen() override {
        std::vector<db::Column> columns;
        for (int i = 0; i < FieldCount(); ++i)
            columns.push_back({Fields(i)->FieldName(), ""});
        // Gives internalInsert the width of a new row, so a column for which no value was given
        // still has its place, holding a default db::Value.
        m_width = columns.size();
        return columns;
    }
    // Nothing is let go: the rows stay in memory, so closing hides the records from the fields
    // without losing them.
    void internalClose() override {}
    // In insertion order (rowid).
    std::vector<db::Row> internalRead(const db::Seek &seek) override {
        std::vector<db::Row> out;
        // Decides whether a row lies on the asked side of the start. With rows 1 to 4, a forward
        // seek from row 2 that is not inclusive refuses 1 and 2 and accepts 3 and 4; without a
        // start every row is accepted.
        const auto wanted = [&](const db::Row &row) {
            if (!seek.from)
                return true;
            if (row.rowid == seek.from->rowid)
                return seek.inclusive;
            return seek.forward ? row.rowid > seek.from->rowid : row.rowid < seek.from->rowid;
        };
        // Stops adding once the limit is reached, though the walk itself goes on to the end. In
        // the example above a limit of 1 leaves only row 3.
        const auto take = [&](const db::Row &row) {
            if (static_cast<int>(out.size()) < seek.limit && wanted(row))
                out.push_back(row);
        };
        // A backward read must walk from the end, so that the limit keeps the rows nearest the
        // start. With rows 1 to 4, backward from 4, not inclusive, limit 2, it returns 3 and then
        // 2; a forward walk would keep 1 and 2.
        if (seek.forward)
            std::for_each(rows.begin(), rows.end(), take);
        else
            std::for_each(rows.rbegin(), rows.rend(), take);
        return out;
    }
    // Counts the rows with a smaller rowid, or all of them when `before` is null. With rows 1, 2
    // and 4 left, the count before row 4 is 2: gaps from deletions do not count.
    std::int64_t internalCount(const db::Row *before) const override {
        return std::count_if(rows.begin(), rows.end(), [&](const db::Row &row) {
            return !before || row.rowid < before->rowid;
        });
    }
    // The second number grows with each insert, update or delete made through the methods below.
    // Rows pushed straight into `rows` do not move it.
    db::DataVersion internalVersion() const override { return {0, writes}; }
    // Looks the record up by rowid alone, without comparing values, and returns a copy of what is
    // stored now, or nullopt when the row is gone.
    std::optional<db::Row> internalLocate(const db::Row &row) override {
        for (const db::Row &r : rows)
            if (r.rowid == row.rowid)
                return r;
        return std::nullopt;
    }
    // Needs an open data set: m_width is set by internalOpen, and the column numbers index the new
    // row unchecked. A rowid is not given out again after a deletion, since nextRowid only grows.
    db::Row internalInsert(const db::ColumnValues &values) override {
        ++writes;
        db::Row row{nextRowid++, std::vector<db::Value>(m_width), {}};
        for (const auto &[column, value] : values)
            row.values[static_cast<std::size_t>(column)] = value;
        rows.push_back(row);
        return row;
    }
    // Changes only the columns named in `values`; the others keep what they hold. The row is found
    // by its rowid, and a row that no longer exists ends in the exception instead of being
    // inserted again.
    db::Row internalUpdate(const db::Row &original, const db::ColumnValues &values) override {
        // Counted before the search, so even an update that ends in the exception moves the
        // version.
        ++writes;
        for (db::Row &row : rows)
            if (row.rowid == original.rowid) {
                for (const auto &[column, value] : values)
                    row.values[static_cast<std::size_t>(column)] = value;
                return row;
            }
        throw EDatabaseError("Record/key deleted.");
    }
    // Deleting a row that is already gone is no error here, unlike updating one, and still moves
    // the version.
    void internalDelete(const db::Row &original) override {
        ++writes;
        std::erase_if(rows, [&](const db::Row &row) { return row.rowid == original.rowid; });
    }

private:
    std::size_t m_width = 0;
};

// Returns a factory rather than a field, since the tables are built before the loop makes an owner
// for each case. A size of 0 leaves the class's own default, which the "string default size" case
// depends on: 21 characters against 20.
template <class F>
std::function<TField *(TComponent *)> make(int size = 0) {
    return [size](TComponent *owner) -> TField * {
        auto *field = new F(owner);
        if (size)
            field->setSize(size);
        return field;
    };
}

// A case with `error` set must be refused, and its `shown` is not read. With both pointers null
// the value must be taken and read back byte for byte, so `input` has to hold a std::string then.
struct Case {
    const char *what;
    std::function<TField *(TComponent *)> makeField;
    db::Value input;
    const char *shown; // AsString after setting, when it must be taken
    const char *error; // a part of the message, when it must be refused
};

// Runs each case on its own data set with one appended record. A taken value is read after Post,
// so it has passed through internalInsert; a refused one must leave the field null.
TEST(Fields, EachClassTakesWhatItCanHoldAndRefusesTheRest) {
    const double inf = std::numeric_limits<double>::infinity();
    // The pairs sit on both sides of a limit: 32767 and 32768 for a smallint, 5 and 6 characters
    // for Size 5. A float goes into an integer field only when whole, so 2.0 gives 2 and 2.5 is
    // refused. The blob's length, 4, is given explicitly because its second byte is zero and would
    // end a C string after the "a".
    const Case cases[] = {
        {"smallint top", make<TSmallintField>(), std::string("32767"), "32767", nullptr},
        {"smallint over", make<TSmallintField>(), std::int64_t{32768}, nullptr,
         "32768 is not a valid value for field 'F'. The allowed range is -32768 to 32767"},
        {"integer bottom", make<TIntegerField>(), std::int64_t{INT32_MIN}, "-2147483648", nullptr},
        {"integer over", make<TIntegerField>(), std::int64_t{2147483648LL}, nullptr,
         "The allowed range is -2147483648 to 2147483647"},
        {"integer text", make<TIntegerField>(), std::string("abc"), nullptr,
         "'abc' is not a valid integer value"},
        {"integer whole float", make<TIntegerField>(), 2.0, "2", nullptr},
        {"integer fraction", make<TIntegerField>(), 2.5, nullptr,
         "'2.5' is not a valid integer value"},
        {"string at size", make<TStringField>(5), std::string("ab'cd"), "ab'cd", nullptr},
        {"string too long", make<TStringField>(5), std::string("abcdef"), nullptr,
         "Value too long for field 'F': at most 5 characters"},
        {"string default size", make<TStringField>(), std::string(21, 'x'), nullptr,
         "at most 20 characters"},
        {"string of number", make<TStringField>(), std::int64_t{12}, "12", nullptr},
        {"float text", make<TFloatField>(), std::string("12.5"), "12.5", nullptr},
        {"float comma", make<TFloatField>(), std::string("1,5"), nullptr,
         "'1,5' is not a valid floating point value"},
        {"float infinite", make<TFloatField>(), inf, nullptr, "infinite or NaN"},
        {"date leap day", make<TDateField>(), std::string("2024-02-29"), "2024-02-29", nullptr},
        {"date no such day", make<TDateField>(), std::string("2023-02-29"), nullptr,
         "'2023-02-29' is not a valid date"},
        {"date other form", make<TDateField>(), std::string("29/02/2024"), nullptr,
         "is not a valid date"},
        {"boolean text", make<TBooleanField>(), std::string("TRUE"), "True", nullptr},
        {"boolean zero", make<TBooleanField>(), std::int64_t{0}, "False", nullptr},
        {"boolean letter", make<TBooleanField>(), std::string("t"), "True", nullptr},
        {"boolean no", make<TBooleanField>(), std::string("N"), "False", nullptr},
        {"boolean other", make<TBooleanField>(), std::string("talvez"), nullptr,
         "'talvez' is not a valid boolean value"},
        {"blob bytes", make<TBlobField>(), std::string("a\0b\xff", 4), nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TComponent owner;
        MemoryDataSet dataSet;
        dataSet.setName("Mem");
        TField *field = c.makeField(&owner);
        // Name and data set are set before Open, because internalOpen takes the columns from the
        // fields attached at that moment.
        field->setFieldName("F");
        field->setDataSet(&dataSet);
        dataSet.Open();
        dataSet.Append();
        if (c.error) {
            // The message is compared in part and the base class is caught, so a case fixes the
            // wording that matters and not the exception's type. ADD_FAILURE lets the remaining
            // cases run.
            try {
                field->setValue(c.input);
                ADD_FAILURE() << "taken: " << field->AsString();
            } catch (const Exception &e) {
                EXPECT_NE(e.message().find(c.error), std::string::npos) << e.message();
            }
            // The record was just appended and held nothing, so any value here would be a part of
            // the refused one.
            EXPECT_TRUE(field->IsNull());
            continue;
        }
        field->setValue(c.input);
        dataSet.Post();
        EXPECT_EQ(dataSet.State(), dsBrowse);
        // The blob is compared with its input as a std::string, since a C string would be cut at
        // the zero byte.
        if (c.shown)
            EXPECT_EQ(field->AsString(), c.shown);
        else
            EXPECT_EQ(field->AsString(), std::get<std::string>(c.input));
    }
}

// An empty text clears a number, a date or a logical (it is null afterwards) rather
// than being refused.
TEST(Fields, EmptyTextClearsNumbersDatesAndLogicals) {
    // `value` is both the text set and the text expected back, so it must be written the way
    // AsString shows it: "True", not "T".
    const struct {
        const char *what;
        std::function<TField *(TComponent *)> makeField;
        const char *value;
    } cases[] = {
        {"integer", make<TIntegerField>(), "12"},   {"smallint", make<TSmallintField>(), "-3"},
        {"float", make<TFloatField>(), "2.5"},      {"date", make<TDateField>(), "2024-02-29"},
        {"boolean", make<TBooleanField>(), "True"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TComponent owner;
        MemoryDataSet dataSet;
        TField *field = c.makeField(&owner);
        field->setFieldName("F");
        field->setDataSet(&dataSet);
        dataSet.Open();
        dataSet.Append();
        field->setAsString(c.value);
        dataSet.Post();
        EXPECT_EQ(field->AsString(), c.value);
        dataSet.Edit();
        EXPECT_NO_THROW(field->setAsString(""));
        // Null is checked in the record being edited, again after the post, and at last in the
        // stored row, where an empty text kept in place of null would show.
        EXPECT_TRUE(field->IsNull());
        dataSet.Post();
        EXPECT_TRUE(field->IsNull());
        EXPECT_TRUE(db::isNull(dataSet.rows.at(0).values.at(0)));
    }
}

// A text field holds UTF-8: a text that is valid UTF-8 as it is, any other
// taken as Windows-1252 and converted; Size counts its characters.
TEST(Fields, StringFieldsHoldUtf8AndCountCharacters) {
    // The first input is 5 characters in 12 bytes (2 + 2 + 3 + 4 + 1), so it fits Size 5, and one
    // more character does not. As Windows-1252, byte 80 is the euro sign (E2 82 AC) and 9C is
    // U+0153 (C5 93), so five bytes become ten while still counting as five characters.
    const struct {
        const char *what;
        // One faulty sequence makes the whole text Windows-1252: "ab" followed by a lone C3 keeps
        // its letters and turns C3 into U+00C3, stored as C3 83. Byte 90, which Windows-1252
        // leaves unassigned, becomes U+0090 (C2 90).
        std::string input;
        const char *held; // nullptr: refused as too long
    } cases[] = {
        {"UTF-8 at size", "\xC3\xA3\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!",
         "\xC3\xA3\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!"},
        {"UTF-8 over size", "\xC3\xA3\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!?", nullptr},
        {"Windows-1252 at size", "\xE3\xE9\x80\x9C!", "\xC3\xA3\xC3\xA9\xE2\x82\xAC\xC5\x93!"},
        {"Windows-1252 over size", "\xE3\xE9\x80\x9C!?", nullptr},
        {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"encoded surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"cut sequence is not UTF-8", "ab\xC3", "ab\xC3\x83"},
        {"beyond U+10FFFF is not UTF-8", "\xF4\x90\x80\x80",
         "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TComponent owner;
        MemoryDataSet dataSet;
        auto *field = new TStringField(&owner);
        field->setFieldName("F");
        field->setSize(5);
        field->setDataSet(&dataSet);
        dataSet.Open();
        dataSet.Append();
        if (!c.held) {
            EXPECT_THROW(field->setAsString(c.input), EDatabaseError);
            EXPECT_TRUE(field->IsNull());
            continue;
        }
        field->setAsString(c.input);
        EXPECT_EQ(field->AsString(), c.held);
        dataSet.Post();
        // The row must hold the converted text, not the bytes that were given, so that what is
        // stored is UTF-8 too.
        EXPECT_EQ(dataSet.rows.at(0).values.at(0), db::Value(std::string(c.held)));
    }
}

// Both properties report one kind: setting BlobType must change DataType with it. No data set is
// needed, as the kind does not depend on a record.
TEST(Fields, BlobTypeIsTheBlobsDataType) {
    TBlobField blob;
    EXPECT_EQ(blob.DataType(), ftBlob);
    EXPECT_EQ(blob.BlobType(), ftBlob);
    blob.setBlobType(ftParadoxOle);
    EXPECT_EQ(blob.BlobType(), ftParadoxOle);
    EXPECT_EQ(blob.DataType(), ftParadoxOle);
}

TEST(Fields, ValuesAreSetOnlyInTheEditStatesAndReadEmptyWhenClosed) {
    TComponent owner;
    MemoryDataSet dataSet;
    dataSet.setName("Mem");
    auto *name = new TStringField(&owner);
    name->setFieldName("Nome");
    name->setDataSet(&dataSet);
    auto *count = new TIntegerField(&owner);
    count->setFieldName("Qtd");
    count->setDataSet(&dataSet);

    // A field of a closed data set reads as empty, 0 or null instead of throwing.
    EXPECT_EQ(name->AsString(), "");
    EXPECT_EQ(count->AsInteger(), 0);
    EXPECT_TRUE(name->IsNull());
    dataSet.Open();
    // An open set without records is at its beginning and its end at once.
    EXPECT_TRUE(dataSet.Bof());
    EXPECT_TRUE(dataSet.Eof());
    try {
        name->setAsString("x");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), "Mem: Dataset not in edit or insert mode");
    }
    dataSet.Append();
    name->setAsString("Ana");
    count->setAsInteger(2);
    dataSet.Append(); // posts the first
    name->setAsString("Bia");
    dataSet.Post();
    EXPECT_EQ(dataSet.RecordCount(), 2);

    // Cancel must bring back both fields, the one overwritten and the one cleared, from the stored
    // record.
    dataSet.First();
    dataSet.Edit();
    name->setAsString("Eva");
    count->Clear();
    EXPECT_TRUE(count->IsNull());
    dataSet.Cancel();
    EXPECT_EQ(name->AsString(), "Ana");
    EXPECT_EQ(count->AsInteger(), 2);

    // Standing on the last record is not yet Eof; only the Next that finds no further record sets
    // it. That Next stays on Bia, so the Delete below removes Bia and Ana becomes current.
    dataSet.Next();
    EXPECT_EQ(name->AsString(), "Bia");
    EXPECT_FALSE(dataSet.Eof());
    dataSet.Next();
    EXPECT_TRUE(dataSet.Eof());
    dataSet.Delete();
    EXPECT_EQ(dataSet.RecordCount(), 1);
    EXPECT_EQ(name->AsString(), "Ana");
    // Names match without regard to case. For a missing name FindField returns null, while
    // FieldByName throws.
    EXPECT_EQ(dataSet.FieldByName("NOME"), name);
    EXPECT_EQ(dataSet.FindField("Outro"), nullptr);
    EXPECT_THROW(dataSet.FieldByName("Outro"), EDatabaseError);
    dataSet.Close();
    EXPECT_EQ(name->AsString(), "");
}

TEST(Fields, DatesAndWideNumbersReadBackSafely) {
    using namespace std::chrono;
    TComponent owner;
    MemoryDataSet dataSet;
    auto *date = new TDateField(&owner);
    date->setFieldName("Data");
    date->setDataSet(&dataSet);
    auto *number = new TIntegerField(&owner);
    number->setFieldName("Num");
    number->setDataSet(&dataSet);
    // Pushed straight into the rows, past the checks a field makes on setting: a month 13, and
    // 2^40, which does not fit 32 bits. AsString can still show that number, as it needs no
    // narrowing.
    dataSet.rows.push_back({1, {std::string("2023-13-01"), std::int64_t{1} << 40}, {}});
    dataSet.Open();
    EXPECT_THROW(date->AsDate(), EConvertError);      // stored elsewhere, not a date
    EXPECT_THROW(number->AsInteger(), EConvertError); // 2^40 is not wrapped
    EXPECT_EQ(number->AsString(), "1099511627776");
    dataSet.Edit();
    date->setAsDate(2024y / February / 29d);
    EXPECT_EQ(date->AsString(), "2024-02-29");
    // std::chrono can build this date, but 2023 has no February 29. The refusal must leave the
    // date set before it, which is checked after the post.
    EXPECT_THROW(date->setAsDate(2023y / February / 29d), EConvertError);
    number->setAsFloat(-2.0);
    dataSet.Post();
    EXPECT_EQ(date->AsDate(), 2024y / February / 29d);
    EXPECT_EQ(number->AsInteger(), -2);
    dataSet.Edit();
    date->Clear();
    // A null date reads as the value-initialised date, whose month and day are 0, so it equals no
    // real day.
    EXPECT_EQ(date->AsDate(), year_month_day{});
}

// What other programs store, read without a write: logicals as letters or
// words, dates as date-time texts or Julian day numbers. A value that is none
// of them shows as stored and is refused only where it must be converted.
TEST(Fields, ValuesStoredByOtherProgramsReadBack) {
    using namespace std::chrono;
    // `shown` is what AsString gives and `check` what the converting read gives. Recognised
    // logicals show as True or False, while dates show exactly as stored, time and all.
    const struct {
        const char *what;
        std::function<TField *(TComponent *)> makeField;
        db::Value stored;
        const char *shown;
        std::function<void(TField *)> check;
    } cases[] = {
        {"logical T", make<TBooleanField>(), std::string("T"), "True",
         [](TField *f) { EXPECT_TRUE(f->AsBoolean()); }},
        {"logical F", make<TBooleanField>(), std::string("F"), "False",
         [](TField *f) { EXPECT_FALSE(f->AsBoolean()); }},
        {"logical y", make<TBooleanField>(), std::string("y"), "True",
         [](TField *f) { EXPECT_TRUE(f->AsBoolean()); }},
        {"logical N", make<TBooleanField>(), std::string("N"), "False",
         [](TField *f) { EXPECT_FALSE(f->AsBoolean()); }},
        {"logical other", make<TBooleanField>(), std::string("X"), "X",
         [](TField *f) { EXPECT_THROW(f->AsBoolean(), EConvertError); }},
        {"date-time text", make<TDateField>(), std::string("2024-02-29 13:45:00"),
         "2024-02-29 13:45:00",
         [](TField *f) {
             EXPECT_EQ(static_cast<TDateField *>(f)->AsDate(), 2024y / February / 29d);
         }},
        {"ISO date-time", make<TDateField>(), std::string("2024-02-29T00:00"), "2024-02-29T00:00",
         [](TField *f) {
             EXPECT_EQ(static_cast<TDateField *>(f)->AsDate(), 2024y / February / 29d);
         }},
        {"Julian day", make<TDateField>(), 2460369.5, "2460369.5",
         [](TField *f) {
             // Julian days begin at noon, so midnight falls on a half: 2460369.5 is the start of
             // 2024-02-29, and 2460370 is noon of that same day.
             EXPECT_EQ(static_cast<TDateField *>(f)->AsDate(), 2024y / February / 29d);
         }},
        {"Julian day at noon", make<TDateField>(), std::int64_t{2460370}, "2460370",
         [](TField *f) {
             EXPECT_EQ(static_cast<TDateField *>(f)->AsDate(), 2024y / February / 29d);
         }},
        {"no date", make<TDateField>(), std::string("2023-13-01"), "2023-13-01",
         [](TField *f) { EXPECT_THROW(static_cast<TDateField *>(f)->AsDate(), EConvertError); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TComponent owner;
        MemoryDataSet dataSet;
        TField *field = c.makeField(&owner);
        field->setFieldName("F");
        field->setDataSet(&dataSet);
        // Stored past setValue, and read without Edit or Append, so nothing can rewrite the value
        // into the field's own form first.
        dataSet.rows.push_back({1, {c.stored}, {}});
        dataSet.Open();
        EXPECT_EQ(field->AsString(), c.shown);
        c.check(field);
    }
}

TEST(Fields, FloatMasksShowTheAskedDigits) {
    // A 0 in the mask always shows a digit, a # only when it is needed: "#.00" shows 0.5 as ".50",
    // and "0.##" shows 2 without its point. A value that rounds to zero loses its sign, so -0.001
    // gives "0.00", while -0.005 rounds to "-0.01".
    const struct {
        const char *mask;
        double value;
        // The double nearest 2.675 lies slightly below it, so rounding the binary value would give
        // 2.67; rounding the decimal digits gives 2.68. The carry may lengthen the number, as
        // 9.995 to "10.00", or end in zeros that "0.##" drops, as 1.995 to "2".
        const char *shown;
    } cases[] = {
        {"#0.00", 5, "5.00"},
        {"#0.00", -1.234, "-1.23"},
        {"#0.00", 1234567.891, "1234567.89"},
        {"#0.00", -0.001, "0.00"},
        {"#0.00000", 17.5, "17.50000"},
        {"#0.00000", 0.123456, "0.12346"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2"},
        {"#.00", 0.5, ".50"},
        {"000", 7, "007"},
        // Halves round away from zero, in the decimal form the value shows.
        {"#0.00", 1.125, "1.13"},
        {"#0.00", -1.125, "-1.13"},
        {"#0.00", 2.675, "2.68"},
        {"#0.00", 1.005, "1.01"},
        {"#0.00", 0.005, "0.01"},
        {"#0.00", -0.005, "-0.01"},
        {"#0.00", 9.995, "10.00"},
        {"#0.00", 1.1249, "1.12"},
        {"#0.00000", 0.000005, "0.00001"},
        {"#0.00000", 2.5e-6, "0.00000"},
        {"0.##", 0.125, "0.13"},
        {"0.##", 1.995, "2"},
        {"000", 6.5, "007"},
        {"#0.00", 1e21, "1000000000000000000000.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFloatField::formatFloat(c.mask, c.value), c.shown) << c.mask << " " << c.value;

    // Through a field, the mask shapes DisplayText and EditText but not AsString, which keeps the
    // plain number. A null value shows as empty, not as "0.00".
    TComponent owner;
    MemoryDataSet dataSet;
    auto *percent = new TFloatField(&owner);
    percent->setFieldName("Perc");
    percent->setDisplayFormat("#0.00");
    percent->setDataSet(&dataSet);
    dataSet.Open();
    dataSet.Append();
    EXPECT_EQ(percent->DisplayText(), "");
    percent->setAsFloat(2.5);
    EXPECT_EQ(percent->DisplayText(), "2.50");
    EXPECT_EQ(percent->EditText(), "2.50");
    EXPECT_EQ(percent->AsString(), "2.5");
}

} // namespace
} // namespace quorin
