// The character sets against the system's iconv tables, their names, and the
// international sets of ESC R.
#include "platform/pages/charset.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>

using namespace quorin::pages;

namespace {

// What glibc's iconv makes of one byte in `from`: the UTF-16 code unit, or
// nullopt when the byte is undefined there.
std::optional<char16_t> iconvCharacter(const char *from, unsigned char byte) {
    // The target names its byte order, so iconv writes no byte order mark. Plain UTF-16 could put
    // one before the character, and the check for two bytes below would then reject every byte.
    const iconv_t cd = iconv_open("UTF-16LE", from);
    if (cd == iconv_t(-1)) {
        ADD_FAILURE() << "iconv does not know " << from;
        return std::nullopt;
    }
    char in[1] = {char(byte)};
    unsigned char out[8] = {};
    char *inPtr = in;
    char *outPtr = reinterpret_cast<char *>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A byte the set leaves undefined makes iconv return -1. The difference is the number of bytes
    // written, and 2 means exactly one UTF-16 unit; a surrogate pair would take 4 and not fit the
    // char16_t returned.
    if (done == std::size_t(-1) || sizeof out - outLeft != 2)
        return std::nullopt;
    // The low byte comes first in UTF-16LE: 0xC9 of CP850 arrives as 54 25 and becomes 0x2554.
    return char16_t(out[0] | (out[1] << 8));
}

struct SetCase {
    Charset charset;
    const char *iconvName;
    const char *name;
};

TEST(Charset, EveryUpperByteIsIconvsCharacter) {
    for (const SetCase &c :
         {SetCase{Charset::Windows1252, "CP1252", "windows-1252"},
          SetCase{Charset::Cp437, "CP437", "cp437"}, SetCase{Charset::Cp850, "CP850", "cp850"},
          SetCase{Charset::Cp860, "CP860", "cp860"}}) {
        SCOPED_TRACE(c.name);
        int undefined = 0;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const auto expected = iconvCharacter(c.iconvName, static_cast<unsigned char>(byte));
            if (!expected)
                ++undefined; // printed as a blank cell
            EXPECT_EQ(int(upperCharacter(c.charset, static_cast<unsigned char>(byte))),
                      int(expected.value_or(u' ')))
                << "byte 0x" << std::hex << byte;
        }
        // Blanks alone would not show how many bytes iconv rejects, so the count is checked too:
        // CP1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined, the three PC code pages
        // nothing.
        EXPECT_EQ(undefined, c.charset == Charset::Windows1252 ? 5 : 0);
        EXPECT_EQ(charsetByName(c.name), c.charset);
        EXPECT_EQ(charsetName(c.charset), c.name);
    }
}

TEST(Charset, BoxDrawingOfThePcCodePages) {
    // The double frame of a report in code page 850 and the single one of 437.
    EXPECT_EQ(upperCharacter(Charset::Cp850, 0xC9), u'\u2554');
    EXPECT_EQ(upperCharacter(Charset::Cp850, 0xCD), u'\u2550');
    EXPECT_EQ(upperCharacter(Charset::Cp850, 0xBA), u'\u2551');
    EXPECT_EQ(upperCharacter(Charset::Cp437, 0xC4), u'\u2500');
    EXPECT_EQ(upperCharacter(Charset::Cp437, 0xB3), u'\u2502');
    EXPECT_EQ(upperCharacter(Charset::Cp860, 0xC5), u'\u253C');
}

TEST(Charset, NamesAreMatchedIgnoringAsciiCaseOnly) {
    EXPECT_EQ(charsetByName("CP850"), Charset::Cp850);
    EXPECT_EQ(charsetByName("Windows-1252"), Charset::Windows1252);
    // Near misses must give nullopt: a space or a missing hyphen, a number without its prefix, an
    // alias, and a known name with one character more.
    for (const char *name : {"", "cp 850", "850", "windows1252", "latin1", "utf-8", "cp8500"})
        EXPECT_EQ(charsetByName(name), std::nullopt) << name;
}

TEST(Charset, InternationalSetsReplaceTwelveCodes) {
    struct Case {
        int country;
        unsigned char byte;
        char16_t expected;
    };
    // Some rows expect the byte back unchanged: set 10 keeps '$', 'A' is not among the replaced
    // codes of set 2, and country 99 selects no set at all.
    for (const Case &c :
         {Case{0, '#', u'#'}, Case{1, '@', u'\u00E0'}, Case{2, '~', u'\u00DF'},
          Case{3, '#', u'\u00A3'}, Case{4, '[', u'\u00C6'}, Case{5, '$', u'\u00A4'},
          Case{6, '`', u'\u00F9'}, Case{7, '#', u'\u20A7'}, Case{8, '\\', u'\u00A5'},
          Case{9, '@', u'\u00C9'}, Case{10, '$', u'$'}, Case{11, '@', u'\u00E1'},
          Case{12, '`', u'\u00FC'}, Case{13, '\\', u'\u20A9'}, Case{64, '~', u'\u2122'},
          Case{2, 'A', u'A'}, Case{99, '#', u'#'}}) {
        EXPECT_EQ(int(internationalCharacter(c.country, c.byte)), int(c.expected))
            << "country " << c.country << " byte " << c.byte;
    }
}

} // namespace
