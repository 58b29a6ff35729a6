// The runtime library's pure rules, each from one table: the string-to-
// integer conversion, the I/O error codes and messages, reading 8-bit texts.
#include "platform/rtl/ansitext.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/strtoint.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

using namespace quorin;
using namespace std::string_literals;

namespace {

TEST(StrToInt, WholeTextBlanksSignDecimalOrHex) {
    const struct {
        std::string text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"0012", 12}, // zeros in front are decimal
        {"  42", 42},
        {"\t7", 7},
        {" -7", -7},
        {"+5", 5},
        {"-5", -5},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"$1F", 31},
        {"$ff", 255},
        {"-$1F", -31},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"$7FFFFFFF", INT32_MAX},
        {"$FFFFFFFF", -1}, // hexadecimal uses all 32 bits
        {"$80000000", INT32_MIN},
        // Not numbers.
        {"", std::nullopt},
        {" ", std::nullopt},
        {"42 ", std::nullopt}, // nothing may follow the digits
        {"4 2", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"- 7", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$-1", std::nullopt},
        {"$G", std::nullopt},
        {"2147483648", std::nullopt}, // beyond 32 bits
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$100000000", std::nullopt},
        {"\n5", std::nullopt},          // only spaces and tabs count as blanks
        {"\xef\xbc\x91", std::nullopt}, // a full-width digit
        {"5\0"s, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tryStrToInt(c.text), c.value) << testing::PrintToString(c.text);
        if (c.value) {
            EXPECT_EQ(strToInt(c.text), *c.value);
        } else {
            try {
                strToInt(c.text);
                ADD_FAILURE() << "no exception for " << testing::PrintToString(c.text);
            } catch (const EConvertError &e) {
                EXPECT_EQ(e.message(), "'" + c.text + "' is not a valid integer value");
            }
        }
    }
}

TEST(InOutError, LinuxErrorsMapToWindowsCodesWithTheirMessages) {
    const struct {
        int err;
        bool folderMissing;
        int code;
        const char *message;
    } cases[] = {
        {ENOENT, false, 2, "File not found"},      {ENOENT, true, 3, "Invalid filename"},
        {ENOTDIR, false, 3, "Invalid filename"},   {ENAMETOOLONG, false, 3, "Invalid filename"},
        {ELOOP, false, 3, "Invalid filename"},     {EMFILE, false, 4, "Too many open files"},
        {ENFILE, false, 4, "Too many open files"}, {EACCES, false, 5, "File access denied"},
        {EPERM, false, 5, "File access denied"},   {EROFS, false, 5, "File access denied"},
        {EBUSY, false, 5, "File access denied"},   {EISDIR, false, 5, "File access denied"},
        {ETXTBSY, false, 32, "I/O error 32"},      {EAGAIN, false, 32, "I/O error 32"},
        {ENOSPC, false, 101, "Disk full"},         {EDQUOT, false, 101, "Disk full"},
        {EFBIG, false, 101, "Disk full"},          {ENXIO, false, 21, "I/O error 21"},
        {ENODEV, false, 21, "I/O error 21"},       {EIO, false, 31, "I/O error 31"},
        {EPIPE, false, 109, "I/O error 109"},      {ECONNRESET, false, 109, "I/O error 109"},
        {EBADF, false, EBADF, "I/O error 9"}, // any other: the errno itself
        {EINVAL, true, EINVAL, "I/O error 22"},
    };
    for (const auto &c : cases) {
        const EInOutError e = EInOutError::fromErrno(c.err, c.folderMissing);
        EXPECT_EQ(e.errorCode(), c.code) << c.err;
        EXPECT_EQ(e.message(), c.message) << c.err;
        EXPECT_STREQ(e.className(), "EInOutError");
    }
    const struct {
        int code;
        const char *message;
    } table[] = {
        {100, "Read beyond end of file"},
        {106, "Invalid numeric input"},
        {105, "I/O error 105"},
        {123, "I/O error 123"},
        {0, "I/O error 0"},
    };
    for (const auto &c : table)
        EXPECT_EQ(EInOutError(c.code).message(), c.message) << c.code;
}

// The message stays the Windows text; the detail tells the administrator the
// operation, the Linux path and the system's own text, the innermost first.
TEST(InOutError, CarriesWhatAnAdministratorNeeds) {
    EInOutError e = EInOutError::fromErrno(ENXIO);
    EXPECT_EQ(e.systemError(), ENXIO);
    EXPECT_EQ(e.detail(), "No such device or address");
    e.about("open for writing", "/run/port");
    e.about("enter folder", "/elsewhere"); // an outer caller does not overwrite it
    EXPECT_EQ(e.message(), "I/O error 21");
    EXPECT_EQ(e.operation(), "open for writing");
    EXPECT_EQ(e.linuxPath(), "/run/port");
    EXPECT_EQ(e.detail(), "open for writing /run/port: No such device or address");

    EInOutError named(IoCode::InvalidName);
    EXPECT_EQ(named.errorCode(), 123);
    EXPECT_EQ(named.detail(), "");
    named.about("open for writing", "/srv/x");
    EXPECT_EQ(named.detail(), "open for writing /srv/x");
    const Exception &base = named;
    EXPECT_EQ(base.detail(), "open for writing /srv/x");
    EXPECT_EQ(Exception("plain").detail(), "");
}

// The cause in the set-up follows what is known, the first one given kept.
TEST(InOutError, CarriesItsCauseInTheSetUp) {
    EInOutError bare(IoCode::PathNotFound);
    bare.because("drive D: is not mapped");
    bare.because("another cause"); // an outer caller does not overwrite it
    EXPECT_EQ(bare.cause(), "drive D: is not mapped");
    EXPECT_EQ(bare.detail(), "drive D: is not mapped");
    EXPECT_EQ(bare.message(), "Invalid filename");

    EInOutError entered(IoCode::NotReady);
    entered.because("drive C: is the link m/c: -> /srv/c");
    entered.about("enter folder", "/srv/c");
    EXPECT_EQ(entered.detail(), "enter folder /srv/c: drive C: is the link m/c: -> /srv/c");

    EInOutError system = EInOutError::fromErrno(EACCES);
    system.about("open for writing", "/dev/lp0");
    system.because("add the user to group lp");
    EXPECT_EQ(system.detail(), "open for writing /dev/lp0: Permission denied; add the user to "
                               "group lp");
}

TEST(AnsiText, Utf8WhenValidElseWindows1252) {
    const struct {
        std::string bytes;
        bool valid;
        std::string utf8;
    } cases[] = {
        {"", true, ""},
        {"abc", true, "abc"},
        {"a\0b"s, true, "a\0b"s},
        {"S\xC3\xA3o", true, "S\xC3\xA3o"},             // "São" as UTF-8 stays
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"}, // four bytes
        {"S\xE3o", false, "S\xC3\xA3o"},                // "São" in Windows-1252
        {"\x80", false, "\xE2\x82\xAC"},                // the euro sign
        {"\x81", false, "\xC2\x81"},                    // undefined: itself
        {"\x9F", false, "\xC5\xB8"},                    // Y with diaeresis
        {"\xFF", false, "\xC3\xBF"},
        {"\xC3\xA3\xE3", false, "\xC3\x83\xC2\xA3\xC3\xA3"},     // one bad byte: all 1252
        {"\xC0\x80", false, "\xC3\x80\xE2\x82\xAC"},             // overlong
        {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate
        {"\xF4\x90\x80\x80", false, "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}, // > U+10FFFF
        {"\xE2\x82", false, "\xC3\xA2\xE2\x80\x9A"},                             // cut short
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(ansiToUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
    }
}

} // namespace

// A text file's byte-order mark decides how it reads: UTF-8's is dropped,
// UTF-16 (either order) becomes UTF-8, and bad UTF-16 becomes U+FFFD.
TEST(AnsiText, TextFilesByTheirByteOrderMark) {
    using namespace std::string_literals;
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"LPT1\r\n", "LPT1\r\n"},
        {"\xEF\xBB\xBFLPT1", "LPT1"},
        {"\xFF\xFEL\0P\0T\0"s
         "1\0"s,
         "LPT1"},
        {"\xFE\xFF\0L\0P\0T\0"s
         "1"s,
         "LPT1"},
        {"\xFF\xFE\xE3\0\xAC\x20"s, "\xC3\xA3\xE2\x82\xAC"}, // ã €
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},   // a surrogate pair
        {"\xFF\xFE\x3D\xD8Z\0"s, "\xEF\xBF\xBDZ"},           // an unpaired surrogate
        {"\xFF\xFE\x00\xDEZ\0"s, "\xEF\xBF\xBDZ"},           // a lone low surrogate
        {"\xFF\xFEZ\0\x01"s, "Z\xEF\xBF\xBD"},               // an odd last byte
        {"\xFF\xFE"s, ""},
        {"\xFF", "\xFF"}, // no mark: the bytes
        {"\xFE\xFE\0A"s, "\xFE\xFE\0A"s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textFileContent(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

// One Windows-1252 table and one UTF-8 decoder serve every reader.
TEST(AnsiText, OneTableOneDecoder) {
    EXPECT_EQ(windows1252Character(0x80), u'\u20AC');
    EXPECT_EQ(windows1252Character(0x9F), u'\u0178');
    for (const unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_TRUE(undefinedInWindows1252(undefined));
        EXPECT_EQ(windows1252Character(undefined), char16_t(undefined));
    }
    EXPECT_EQ(windows1252Character(0xE3), u'\u00E3');
    EXPECT_FALSE(undefinedInWindows1252(0x80));
    const struct {
        std::string bytes;
        std::optional<char32_t> c;
        std::size_t next;
    } cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA3", U'\u00E3', 2},
        {"\xE2\x82\xAC", U'\u20AC', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xC3", std::nullopt, 0},
        {"\xC0\x80", std::nullopt, 0},
        {"\xED\xA0\x80", std::nullopt, 0},
        {"\xF4\x90\x80\x80", std::nullopt, 0},
        {"\x80", std::nullopt, 0},
    };
    for (const auto &c : cases) {
        std::size_t at = 0;
        EXPECT_EQ(decodeUtf8(c.bytes, at), c.c) << testing::PrintToString(c.bytes);
        EXPECT_EQ(at, c.next) << testing::PrintToString(c.bytes);
    }
}
