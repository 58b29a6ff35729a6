/*
 * Lays out a report of printer commands page by page, turning bytes into placed characters and dot
 * images. layOutPage() starts at an offset with a copy of a PrinterState and runs until the page's
 * lines are used up, a form feed comes or the input ends. The PageEnd it returns carries the
 * offset and state for the next page, so pages are laid out in order. escapeLength() measures an
 * escape sequence before its parameters are read, which keeps those reads inside the input. The
 * bar code functions give modules that are drawn as dots. A null sink measures the page without
 * drawing.
 */
#include "escpinterpreter.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace quorin::pages {

namespace {

constexpr unsigned char BS = 0x08, HT = 0x09, LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D, SO = 0x0E,
                        SI = 0x0F, DC2 = 0x12, DC4 = 0x14, ESC = 0x1B, DEL = 0x7F;

constexpr std::size_t kCut = std::string_view::npos;

// The parameter bytes of the ESC commands whose count is fixed; every
// command not named here and not in escapeLength() has none.
//   1: ESC SP (spacing), ! - / (channel) 3 + A I J N (skip perforation)
//      Q R S (super/subscript) U (direction) W a (justify) i j k l m p q r
//      s t w x, ESC EM (sheet feeder)
//   2: ESC $ ? (reassign graphics) \ c (spacing unit) e f (skip)
//   3: ESC : (copy ROM) X (pitch and point)
int fixedParameters(int command) {
    // The count sets where reading resumes: one too few would print a parameter as text, one too
    // many would swallow a character of the report. Commands that layOutPage() does nothing with,
    // such as "a" and "k", are listed as well, so that their parameters are skipped and not
    // printed.
    switch (command) {
    case ' ':
    case '!':
    case '%':
    case '+':
    case '-':
    case '/':
    case '3':
    case 'A':
    case 'I':
    case 'J':
    case 'N':
    case 'Q':
    case 'R':
    case 'S':
    case 'U':
    case 'W':
    case 'a':
    case 'i':
    case 'j':
    case 'k':
    case 'l':
    case 'm':
    case 'p':
    case 'q':
    case 'r':
    case 's':
    case 't':
    case 'w':
    case 'x':
    case 0x19:
        return 1;
    case '$':
    case '?':
    case '\\':
    case 'c':
    case 'e':
    case 'f':
        return 2;
    case ':':
    case 'X':
        return 3;
    default:
        return 0;
    }
}

// Bytes per column of ESC * m graphics: 8-dot modes 1, 24-dot 3, 48-dot 6.
long bytesPerColumn(int mode) {
    // Must agree with bitImageMode(), whose rows divided by 8 give the same number: 24 dots are 3
    // bytes, 48 dots are 6. A mode named in neither counts as 1 byte a column, and layOutPage()
    // skips that data without drawing it.
    switch (mode) {
    case 32:
    case 33:
    case 38:
    case 39:
    case 40:
        return 3;
    case 64:
    case 65:
    case 70:
    case 71:
    case 72:
    case 73:
        return 6;
    default:
        return 1;
    }
}

// The length of the ESC sequence at `at` (ESC, command and parameters), or
// kCut when the report ends inside it. Besides fixedParameters():
//   ESC C n [m]            m only when n is NUL
//   ESC ( c nL nH data     nL + 256 nH bytes of data (every ESC ( command)
//   ESC * m nL nH data     nL + 256 nH columns of bytesPerColumn(m)
//   ESC K/L/Y/Z nL nH data nL + 256 nH bytes
//   ESC ^ m nL nH data     nL + 256 nH columns of 2 bytes
//   ESC B ..., ESC D ...   up to and with a NUL
//   ESC b n ...            n, then up to and with a NUL
//   ESC & NUL n m ...      characters n to m, each a0 a1 a2 and a1 columns
//                          of 3 bytes
//   ESC . c v h m nL nH    raster graphics: with c = 0, m rows of
//                          (nL + 256 nH + 7) / 8 bytes; with c = 1 those
//                          bytes run-length coded; any other c, no data
std::size_t escapeLength(std::string_view bytes, std::size_t at) {
    // Offsets `at`, `p` and `k` count from the start of the report, results from `at`. byte() and
    // word() give -1 past the end, so a missing parameter is told from a NUL; the cases test for
    // it before they use the value, as -1 turned into a size would be huge.
    const std::size_t n = bytes.size();
    const auto byte = [&](std::size_t k) -> long {
        return k < n ? static_cast<unsigned char>(bytes[k]) : -1;
    };
    const auto word = [&](std::size_t k) -> long {
        const long lo = byte(k), hi = byte(k + 1);
        return lo < 0 || hi < 0 ? -1 : lo + 256 * hi;
    };
    const auto upTo = [&](std::size_t end) { return end <= n ? end - at : kCut; };
    const auto throughNul = [&](std::size_t from) {
        const std::size_t nul = from < n ? bytes.find('\0', from) : kCut;
        return nul == kCut ? kCut : nul + 1 - at;
    };
    const long command = byte(at + 1);
    if (command < 0)
        return kCut;
    const std::size_t p = at + 2;
    switch (command) {
    case 'C': {
        const long first = byte(p);
        return first < 0 ? kCut : upTo(p + (first == 0 ? 2 : 1));
    }
    case '(': {
        const long length = word(p + 1);
        return length < 0 ? kCut : upTo(p + 3 + std::size_t(length));
    }
    case '*': {
        // For ESC * with mode 33 and the count bytes 2 and 1 there are 2 + 256 = 258 columns of 3
        // bytes, 774 in sum, and the sequence with its 5 leading bytes is 779 long.
        const long mode = byte(p), columns = word(p + 1);
        return mode < 0 || columns < 0 ? kCut
                                       : upTo(p + 3 + std::size_t(columns * bytesPerColumn(mode)));
    }
    case 'K':
    case 'L':
    case 'Y':
    case 'Z': {
        const long columns = word(p);
        return columns < 0 ? kCut : upTo(p + 2 + std::size_t(columns));
    }
    case '^': {
        const long columns = word(p + 1);
        return byte(p) < 0 || columns < 0 ? kCut : upTo(p + 3 + 2 * std::size_t(columns));
    }
    case 'B':
    case 'D':
        return throughNul(p);
    case 'b':
        return throughNul(p + 1);
    case '&': {
        const long first = byte(p + 1), last = byte(p + 2);
        if (byte(p) < 0 || first < 0 || last < 0)
            return kCut;
        // `k` stands at the three header bytes of a character and jumps over its columns, 3 bytes
        // apiece. A jump past the end shows at the next header, or in upTo() after the last one.
        // With `last` below `first` no character follows and the sequence ends after its fifth
        // byte.
        std::size_t k = p + 3;
        for (long c = first; c <= last; ++c) {
            const long columns = byte(k + 1);
            if (byte(k) < 0 || columns < 0 || byte(k + 2) < 0)
                return kCut;
            k += 3 + 3 * std::size_t(columns);
        }
        return upTo(k);
    }
    case '.': {
        const long coding = byte(p), rows = byte(p + 3), columns = word(p + 4);
        if (coding < 0 || byte(p + 1) < 0 || byte(p + 2) < 0 || rows < 0 || columns < 0)
            return kCut;
        // Rows are padded to whole bytes: 100 columns take (100 + 7) / 8 = 13 bytes, and 24 such
        // rows 312. For run-length data this is the unpacked size, so the packed length must be
        // found by walking the runs.
        const std::size_t data = std::size_t(rows) * ((std::size_t(columns) + 7) / 8);
        std::size_t k = p + 6;
        if (coding == 0)
            return upTo(k + data);
        if (coding == 1) {
            // A counter below 128 is followed by counter + 1 bytes as they
            // are; above, by one byte repeated 257 - counter times.
            for (std::size_t got = 0; got < data;) {
                // `got` counts unpacked bytes and `k` moves over the packed ones. Counter 2 stands
                // for 3 plain bytes and takes 4; counter 254 stands for 257 - 254 = 3 equal bytes
                // and takes 2. A last run may go beyond `data`, which ends the loop just as well.
                const long counter = byte(k);
                if (counter < 0)
                    return kCut;
                if (counter < 128) {
                    got += std::size_t(counter) + 1;
                    k += std::size_t(counter) + 2;
                } else {
                    got += 257 - std::size_t(counter);
                    k += 2;
                }
            }
            return upTo(k);
        }
        return upTo(k);
    }
    default:
        return upTo(p + std::size_t(fixedParameters(int(command))));
    }
}

// The parameter may be the number or its ASCII digit. For a value that is neither on nor off both
// isOn() and isOff() are false, and the commands that ask both then leave the state as it was.
bool isOn(unsigned char n) {
    return n == 1 || n == '1';
}
bool isOff(unsigned char n) {
    return n == 0 || n == '0';
}

// The graphics of ESC * m: dots a column and columns an inch; 0 columns an
// inch for a mode that prints nothing.
struct BitImageMode {
    int rows = 8;
    int perInch = 0;
};

BitImageMode bitImageMode(int mode) {
    switch (mode) {
    case 0:
        return {8, 60};
    case 1:
    case 2:
        return {8, 120};
    case 3:
        return {8, 240};
    case 4:
        return {8, 80};
    case 5:
        return {8, 72};
    case 6:
        return {8, 90};
    case 7:
        return {8, 144};
    case 32:
        return {24, 60};
    case 33:
        return {24, 120};
    case 38:
        return {24, 90};
    case 39:
        return {24, 180};
    case 40:
        return {24, 360};
    case 64:
        return {48, 60};
    case 65:
        return {48, 120};
    case 70:
        return {48, 90};
    case 71:
        return {48, 180};
    case 72:
    case 73:
        return {48, 360};
    default:
        return {8, 0};
    }
}

// The width of an ESC ( B bar code in modules (k its type, `data` its
// characters, `check` whether the printer adds a check digit), with wide
// elements three modules wide; 0 for a type the printer does not know.
// POSTNET, whose bars have a pitch of their own (1/22 inch), is given in
// half pitches.
long barCodeModules(int k, std::size_t data, bool check) {
    // Serves for bar codes without modules of their own: a type with no encoder here, such as
    // UPC-E, or data that the encoder refused. The widths follow those the encoders give, so a
    // change there belongs here too. Codabar data that its encoder refuses gets 0 and leaves no
    // image.
    const long n = long(data);
    switch (k) {
    case 0: // EAN-13
    case 3: // UPC-A
        // Guards of 3, 5 and 3 modules and 12 digits of 7: 11 + 84 = 95. EAN-8 has 8 digits: 11 +
        // 56 = 67.
        return 95;
    case 1: // EAN-8
        return 67;
    case 4: // UPC-E
        return 51;
    case 2: { // Interleaved 2 of 5: digits in pairs, start and stop
        // Four digits with a check digit are 5, padded to 6 as interleavedModules() does. A digit
        // has two wide and three narrow elements, 2 * 3 + 3 = 9 modules, so the width is 4 + 54 +
        // 5 = 63.
        long digits = n + (check ? 1 : 0);
        digits += digits % 2;
        return 4 + digits * 9 + 5;
    }
    // Three wide and six narrow elements are 15 modules, the gap makes 16, and the last character
    // has no gap after it: 3 characters without a check give 5 * 16 - 1 = 79.
    case 5: // Code 39: each character, and * before and after, 3 wide of 9
            // elements, one narrow gap between characters
        return (n + (check ? 1 : 0) + 2) * 16 - 1;
    case 6: // Code 128: the first byte picks the code set; start, check,
            // stop
        return (std::max<long>(n - 1, 0) + 2) * 11 + 13;
    case 7: // POSTNET: frame bars and 5 bars a digit, the check digit too;
            // in half bar pitches
        return (2 + 5 * (n + 1)) * 2 - 1;
    default:
        return 0;
    }
}

// The modules (true: a bar) of an EAN-13 (k = 0), EAN-8 (1) or UPC-A (3)
// bar code of `data`: its first 12, 7 or 11 digits and the check digit
// computed from them, the guards included. Empty for another type, or data
// that is not that many digits.
std::vector<bool> eanModules(int k, std::string_view data) {
    static constexpr std::array<const char *, 10> kOdd = {
        "0001101", "0011001", "0010011", "0111101", "0100011",
        "0110001", "0101111", "0111011", "0110111", "0001011"};
    static constexpr std::array<const char *, 10> kEven = {
        "0100111", "0110011", "0011011", "0100001", "0011101",
        "0111001", "0000101", "0010001", "0001001", "0010111"};
    // The parity of the left half's digits, from the first digit of EAN-13.
    static constexpr std::array<const char *, 10> kParity = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO",
                                                             "OEOOEE", "OEEOOE", "OEEEOO", "OEOEOE",
                                                             "OEOEEO", "OEEOEO"};
    const std::size_t count = k == 0 ? 12 : k == 1 ? 7 : k == 3 ? 11 : 0;
    if (count == 0 || data.size() < count)
        return {};
    // UPC-A is drawn as the EAN-13 code with a leading 0. That digit selects the parity OOOOOO, so
    // the left half uses the odd patterns alone.
    std::string digits = k == 3 ? "0" : "";
    for (std::size_t i = 0; i < count; ++i) {
        if (data[i] < '0' || data[i] > '9')
            return {};
        digits += data[i];
    }
    // The check digit: weights 3 and 1 from the right.
    int sum = 0;
    // Counting from the right gives the digit next to the check digit weight 3 whatever the
    // length. "5512345" sums to 15 + 4 + 9 + 2 + 3 + 5 + 15 = 53, so the check digit is 7; the
    // outer % 10 turns a 10 into 0.
    for (std::size_t i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    digits += char('0' + (10 - sum % 10) % 10);
    std::vector<bool> modules;
    const auto add = [&](std::string_view pattern, bool invert) {
        for (const char m : pattern)
            modules.push_back((m == '1') != invert);
    };
    const bool eight = digits.size() == 8;
    // With the check digit added, EAN-8 has 8 digits and draws them in two halves of 4. The other
    // types have 13: the first is not drawn, but told by the parity of the six digits after it.
    const std::size_t first = eight ? 0 : 1, half = eight ? 4 : 6;
    add("101", false);
    for (std::size_t i = 0; i < half; ++i) {
        const auto d = std::size_t(digits[first + i] - '0');
        const bool even = !eight && kParity[std::size_t(digits[0] - '0')][i] == 'E';
        add(even ? kEven[d] : kOdd[d], false);
    }
    add("01010", false);
    for (std::size_t i = 0; i < half; ++i)
        add(kOdd[std::size_t(digits[first + half + i] - '0')], true);
    add("101", false);
    return modules;
}

// Appends the elements of `pattern`, bar first: each '0' or '1' a narrow
// or wide (three modules) element, or each digit the element's width in
// modules (`digits`).
void addElements(std::vector<bool> &modules, std::string_view pattern, bool digits) {
    // A call starts with a bar: "100" gives three bar modules, one space and one bar. Code 39 and
    // Codabar patterns have an odd number of elements and also end with a bar, so their encoders
    // put a space between two characters; the six widths of a Code 128 symbol end with a space and
    // need none.
    bool bar = true;
    for (const char c : pattern) {
        const int width = digits ? c - '0' : c == '1' ? 3 : 1;
        for (int k = 0; k < width; ++k)
            modules.push_back(bar);
        bar = !bar;
    }
}

// Code 39: the characters in the order of their check values.
constexpr std::string_view kCode39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Indexed by check value; entries 0 to 42 line up with kCode39Characters, so the two must keep one
// order. A "1" is a wide element, and the first element is a bar.
constexpr std::array<const char *, 44> kCode39 = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100"}; // the last: the start and stop character *

std::vector<bool> code39Modules(std::string_view data, bool check) {
    std::vector<bool> modules;
    const auto add = [&](std::size_t value) {
        if (!modules.empty())
            modules.push_back(false); // the gap between characters
        addElements(modules, kCode39[value], false);
    };
    add(43);
    std::size_t sum = 0;
    for (const char c : data) {
        const std::size_t value = kCode39Characters.find(c);
        if (value == std::string_view::npos)
            return {};
        sum += value;
        add(value);
    }
    // The values of the data count, without start and stop: "AB" is 10 + 11 = 21, the value of
    // "L". Modulo 43 the sum stays inside the 43 data characters.
    if (check)
        add(sum % 43);
    add(43);
    return modules;
}

std::vector<bool> interleavedModules(std::string_view data, bool check) {
    static constexpr std::array<const char *, 10> kDigits = {
        "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};
    std::string digits;
    for (const char c : data) {
        if (c < '0' || c > '9')
            return {};
        digits += c;
    }
    // The check digit comes first because it changes how many digits there are, and the padding to
    // an even count goes in front. "1234" gets 8 from the sum 12 + 3 + 6 + 1 = 22, and "12348"
    // becomes "012348".
    if (check) {
        int sum = 0;
        for (std::size_t i = 0; i < digits.size(); ++i)
            sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
        digits += char('0' + (10 - sum % 10) % 10);
    }
    if (digits.size() % 2)
        digits.insert(digits.begin(), '0');
    std::vector<bool> modules;
    addElements(modules, "0000", false);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        // A pair shares one group of ten elements: the first digit sets the widths of the bars,
        // the second those of the spaces between them. The even count made above is what lets i +
        // 1 be read.
        const char *bars = kDigits[std::size_t(digits[i] - '0')];
        const char *spaces = kDigits[std::size_t(digits[i + 1] - '0')];
        for (int k = 0; k < 5; ++k) {
            modules.insert(modules.end(), bars[k] == '1' ? 3 : 1, true);
            modules.insert(modules.end(), spaces[k] == '1' ? 3 : 1, false);
        }
    }
    addElements(modules, "100", false);
    return modules;
}

// Code 128: the first byte of the data picks the code set (A, B or C); the
// check symbol is always added.
std::vector<bool> code128Modules(std::string_view data) {
    static constexpr std::array<const char *, 106> kSymbols = {
        "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
        "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
        "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
        "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
        "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
        "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
        "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
        "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
        "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
        "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
        "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
        "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
    if (data.empty() || data[0] < 'A' || data[0] > 'C')
        return {};
    const int set = data[0] - 'A';
    std::vector<int> values{103 + set};
    for (std::size_t i = 1; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (set == 2) {
            // Set C packs two digits into one symbol, so an odd digit out refuses the whole data.
            // The bound is tested first, as data[i + 1] may not exist.
            if (i + 1 >= data.size() || c < '0' || c > '9' || data[i + 1] < '0' ||
                data[i + 1] > '9')
                return {};
            values.push_back((c - '0') * 10 + (data[i + 1] - '0'));
            ++i;
        } else if (c >= 32 && c < 128 && (set == 1 || c < 96)) {
            values.push_back(c - 32);
        } else if (set == 0 && c < 32) {
            values.push_back(c + 64);
        } else {
            return {};
        }
    }
    // The start symbol counts once and the symbol at position i counts i times. "C12" has the
    // values 105 and 12: 105 + 12 = 117, and 117 % 103 = 14 is the check symbol.
    int sum = values[0];
    for (std::size_t i = 1; i < values.size(); ++i)
        sum += int(i) * values[i];
    values.push_back(sum % 103);
    std::vector<bool> modules;
    for (const int value : values)
        addElements(modules, kSymbols[std::size_t(value)], true);
    addElements(modules, "2331112", true);
    return modules;
}

// Codabar (NW-7): the data with its own start and stop characters (A to D);
// no check character.
std::vector<bool> codabarModules(std::string_view data) {
    static constexpr std::string_view kCharacters = "0123456789-$:/.+ABCD";
    static constexpr std::array<const char *, 20> kPatterns = {
        "0000011", "0000110", "0001001", "1100000", "0010010", "1000010", "0100001",
        "0100100", "0110000", "1001000", "0001100", "0011000", "1000101", "1010001",
        "1010100", "0010101", "0011010", "0101001", "0001011", "0001110"};
    const auto isEnd = [](char c) { return c >= 'A' && c <= 'D'; };
    // The end letters are part of the data, and the size test refuses a lone letter, which would
    // otherwise serve as both ends.
    if (data.size() < 2 || !isEnd(data.front()) || !isEnd(data.back()))
        return {};
    std::vector<bool> modules;
    for (const char c : data) {
        const std::size_t value = kCharacters.find(c);
        if (value == std::string_view::npos)
            return {};
        if (!modules.empty())
            modules.push_back(false);
        addElements(modules, kPatterns[value], false);
    }
    return modules;
}

// POSTNET: the bars of the digits and the check digit between two frame
// bars; true for a tall bar. Empty for data that is not digits.
std::vector<bool> postnetBars(std::string_view data) {
    static constexpr std::array<const char *, 10> kDigits = {
        "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100"};
    std::vector<bool> bars{true};
    int sum = 0;
    for (const char c : data) {
        if (c < '0' || c > '9')
            return {};
        sum += c - '0';
        for (const char *b = kDigits[std::size_t(c - '0')]; *b; ++b)
            bars.push_back(*b == '1');
    }
    // The check digit fills the digit sum up to a multiple of ten: "55555" sums to 25 and gets 5.
    // The frame bars and 6 digits of 5 bars are then 32 bars.
    for (const char *b = kDigits[std::size_t((10 - sum % 10) % 10)]; *b; ++b)
        bars.push_back(*b == '1');
    bars.push_back(true);
    return bars;
}

} // namespace

int PrinterState::pitchWidth() const {
    // Condensed print narrows 10 and 12 characters an inch; 15 stays as it is and falls through to
    // the plain division. `pitch` is a divisor, and layOutPage() sets it to 10, 12 or 15.
    if (condensed && pitch == 10)
        return kUnitsPerInch * 7 / 120; // 17.14 cpi
    if (condensed && pitch == 12)
        return kUnitsPerInch / 20;
    return kUnitsPerInch / pitch;
}

int PrinterState::cellWidth() const {
    // Expansion by command and for the line do not add up: a cell is twice as wide at most. The
    // margins of ESC l and ESC Q take pitchWidth() and so do not depend on expansion.
    return pitchWidth() * (expanded || expandedLine ? 2 : 1);
}

EscpInterpreter::EscpInterpreter(std::string_view bytes, Charset charset, Pins pins)
    : m_bytes(bytes), m_charset(charset), m_pins(pins) {}

PageEnd EscpInterpreter::layOutPage(const PageStart &start, CharacterSink *sink) const {
    // A copy, so the same PageStart can be laid out again, first to measure and then to draw, with
    // the same result.
    PrinterState s = start.state;
    PageEnd end;
    end.pageLength = s.pageLength;
    const std::string_view b = m_bytes;
    const std::size_t n = b.size();
    std::size_t i = start.offset;
    const bool nine = m_pins == Pins::Nine;
    // A pin's dot, and the rows of 8-dot graphics.
    const int pin = nine ? kUnitsPerInch / 72 : kUnitsPerInch / 180;
    const int eightDotRow = nine ? kUnitsPerInch / 72 : kUnitsPerInch / 60;
    // One buffer serves the images in turn. `dots.bits` points into it, so an image must be placed
    // before image() makes the next one, and a sink cannot keep the pointer.
    std::vector<std::uint8_t> bits; // the dots of the image being placed
    // The glyph box of a character at the current line spacing.
    const auto glyphBox = [&] { return std::clamp(s.lineSpacing, kGlyphHeight / 2, kGlyphHeight); };

    // The page ends here; the next one starts at `next`, at its top.
    const auto pageBreak = [&](std::size_t next) {
        // The state is carried over as it stands except for the head and the one-line expansion.
        // `next` must lie behind the bytes already obeyed, or at a character that did not fit and
        // is to open the next page.
        s.x = s.leftMargin;
        s.y = s.topMargin;
        s.expandedLine = false;
        end.next = {next, s};
        return end;
    };
    // Moves down; true when that reaches the end of the page's lines.
    const auto feed = [&](int amount) {
        s.y += amount;
        return s.y >= s.printableEnd();
    };
    // The unit of the ESC/P2 commands.
    const auto unit = [&] { return s.unit > 0 ? s.unit : kUnitsPerInch / 360; };
    // Gives the dots in `bits` to the sink, as far as the carriage (or the
    // right margin) goes, and moves the head past all of them.
    const auto placeDots = [&](PlacedDots dots) {
        const std::int64_t limit = s.rightMargin > 0 ? s.rightMargin : kCarriageWidth;
        // The width is taken before the columns are cut: the head moves by the full image, even
        // when part or all of it lies beyond the limit. A count may reach 65535 columns, hence the
        // 64 bits.
        const std::int64_t width = std::int64_t(dots.columns) * dots.columnPitch;
        if (dots.x < limit) {
            // Rounds up, so a column that starts before the limit stays. With 95 units left and a
            // pitch of 10, (95 + 9) / 10 = 10 columns remain, the last starting at 90.
            dots.columns = int(std::min<std::int64_t>(
                dots.columns, (limit - dots.x + dots.columnPitch - 1) / dots.columnPitch));
            // Looks for the rightmost dot: a row is searched from its right end down to the best
            // column so far. An image without a dot within the limit leaves `last` at -1 and
            // neither marks the page nor reaches the sink.
            int last = -1;
            for (int r = 0; r < dots.rows; ++r)
                for (int c = dots.columns - 1; c > last; --c)
                    if (dots.dot(r, c)) {
                        last = c;
                        break;
                    }
            if (last >= 0) {
                end.marked = true;
                end.right = std::max(end.right, dots.x + std::int64_t(last) * dots.columnPitch +
                                                    dots.dotWidth);
                if (sink)
                    sink->placeDots(dots);
            }
        }
        s.x += width;
    };
    // A fresh image of `rows` x `columns` dots, none set.
    const auto image = [&](int rows, int columns, int columnPitch, int rowPitch) {
        PlacedDots dots;
        dots.x = s.x;
        dots.y = s.y;
        dots.rows = rows;
        dots.columns = columns;
        dots.columnPitch = columnPitch;
        dots.rowPitch = rowPitch;
        dots.dotWidth = pin;
        dots.dotHeight = std::max(pin, rowPitch);
        dots.stride = (std::size_t(columns) + 7) / 8;
        bits.assign(dots.stride * std::size_t(rows), 0);
        dots.bits = bits.data();
        return dots;
    };
    const auto setDot = [&](const PlacedDots &dots, int row, int column) {
        bits[std::size_t(row) * dots.stride + std::size_t(column) / 8] |=
            std::uint8_t(0x80 >> (column % 8));
    };
    // Column graphics: `perColumn` bytes a column from `data`, the top dot
    // of each byte in bit 7; `rows` dots a column.
    const auto columnImage = [&](std::size_t data, int columns, int perColumn, int rows,
                                 int perInch, int rowPitch) {
        PlacedDots dots = image(rows, columns, kUnitsPerInch / perInch, rowPitch);
        for (int c = 0; c < columns; ++c) {
            for (int k = 0; k < perColumn; ++k) {
                const auto byte =
                    static_cast<unsigned char>(b[data + std::size_t(c) * perColumn + k]);
                for (int bit = 0; bit < 8; ++bit) {
                    // ESC ^ sends two bytes for 9 dots, so of the second byte just the top bit
                    // counts and the `rows` test drops the other seven.
                    const int row = k * 8 + bit;
                    if (row < rows && (byte & (0x80 >> bit)))
                        setDot(dots, row, c);
                }
            }
        }
        placeDots(dots);
    };

    while (i < n) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c >= 0x20 && c != DEL) {
            char16_t character;
            bool italicCell = false;
            if (c < 0x80) {
                character = internationalCharacter(s.country, c);
            } else if (!s.italicTable) {
                character = upperCharacter(m_charset, c);
            } else if (c >= 0xA0 && c != 0xFF) {
                // In the italic table 0xA0 to 0xFE repeat 0x20 to 0x7E in italics: 0xC1 prints as
                // an italic "A". The international set applies to them too. The codes 0x80 to 0x9F
                // and 0xFF print nothing.
                character = internationalCharacter(s.country, static_cast<unsigned char>(c - 0x80));
                italicCell = true;
            } else {
                ++i; // a control code in the italic table
                continue;
            }
            const int width = s.cellWidth();
            // Wraps if the cell would cross a right margin that is set. A cell at the line start
            // is placed even when it is too wide, as another line would offer no more room. When
            // the wrap ends the page, pageBreak() gets `i`, not i + 1, so this character is read
            // again on the next page.
            if (s.rightMargin > 0 && s.x + width > s.rightMargin && s.x > s.leftMargin) {
                s.x = s.leftMargin;
                if (feed(s.lineSpacing))
                    return pageBreak(i);
            }
            // An underlined blank leaves ink and counts. Other blanks go to the sink and move the
            // head, but do not mark the page or widen end.right.
            const bool blank = (character == u' ' || character == u'\u00A0') && !s.underline;
            if (!blank) {
                end.marked = true;
                end.right = std::max(end.right, s.x + width);
            }
            if (sink) {
                PlacedCharacter placed;
                placed.x = s.x;
                placed.y = s.y;
                placed.width = width;
                placed.height = glyphBox();
                placed.character = character;
                placed.bold = s.bold || s.doubleStrike;
                placed.italic = s.italic || italicCell;
                placed.underline = s.underline;
                placed.size = s.script == 1    ? GlyphSize::Superscript
                              : s.script == 2  ? GlyphSize::Subscript
                              : s.doubleHeight ? GlyphSize::DoubleHeight
                                               : GlyphSize::Normal;
                sink->place(placed);
            }
            s.x += width + s.characterSpace * (s.expanded || s.expandedLine ? 2 : 1);
            ++i;
            continue;
        }
        switch (c) {
        case BS:
            s.x = std::max<std::int64_t>(s.leftMargin, s.x - s.cellWidth());
            break;
        case HT: {
            // Stops are distances from the left margin. A negative tabCount means the default
            // stops every 8 cells: from cell 10 the next is (10 / 8 + 1) * 8 = 16. A count of 0
            // means that ESC D cleared them, and HT then leaves the head where it is, as it does
            // when the stop lies beyond the carriage.
            const std::int64_t from = s.x - s.leftMargin;
            std::int64_t to = -1;
            if (s.tabCount < 0) {
                const std::int64_t step = 8 * std::int64_t(s.cellWidth());
                to = from < 0 ? 0 : (from / step + 1) * step;
            } else {
                for (int t = 0; t < s.tabCount; ++t) {
                    if (s.tabs[std::size_t(t)] > from) {
                        to = s.tabs[std::size_t(t)];
                        break;
                    }
                }
            }
            if (to >= 0 && s.leftMargin + to <= kCarriageWidth)
                s.x = s.leftMargin + to;
            break;
        }
        case VT:
            // Vertical stops are distances from the top of the page, so they are compared with s.y
            // itself. If no stop lies below the head or the next one is past the printable lines,
            // the page ends.
            if (s.verticalTabCount > 0) {
                s.x = s.leftMargin;
                s.expandedLine = false;
                int to = -1;
                for (int t = 0; t < s.verticalTabCount; ++t) {
                    if (s.verticalTabs[std::size_t(t)] > s.y) {
                        to = s.verticalTabs[std::size_t(t)];
                        break;
                    }
                }
                if (to < 0 || to >= s.printableEnd())
                    return pageBreak(i + 1);
                s.y = to;
                break;
            }
            [[fallthrough]]; // no stops: a line feed
        case LF:
            s.x = s.leftMargin;
            s.expandedLine = false;
            if (feed(s.lineSpacing))
                return pageBreak(i + 1);
            break;
        case FF:
            return pageBreak(i + 1);
        case CR:
            s.x = s.leftMargin;
            break;
        case SO:
            s.expandedLine = true;
            break;
        case SI:
            s.condensed = true;
            break;
        case DC2:
            s.condensed = false;
            break;
        case DC4:
            s.expandedLine = false;
            break;
        case ESC: {
            const std::size_t length = escapeLength(b, i);
            // The report ends inside the sequence. Its remains are dropped, and with `i` at the
            // end the loop stops and the page is closed as the last one.
            if (length == kCut) {
                i = n;
                continue;
            }
            const int command = static_cast<unsigned char>(b[i + 1]);
            // Reads without a bound of its own: `length` covers the parameters of this command,
            // and a case must not ask for more than escapeLength() counted.
            const auto param = [&](std::size_t k) {
                return static_cast<unsigned char>(b[i + 2 + k]);
            };
            const auto word = [&](std::size_t k) { return param(k) + 256 * param(k + 1); };
            switch (command) {
            case '@': {
                // Back to a new state, page length, margins and tabs included, but the head stays
                // on the paper. At the start of a line it moves to the new left margin, else it
                // keeps its place.
                const bool atLineStart = s.x == s.leftMargin;
                PrinterState fresh;
                fresh.x = atLineStart ? fresh.leftMargin : s.x;
                fresh.y = s.y;
                s = fresh;
                break;
            }
            case 'P':
                s.pitch = 10;
                break;
            case 'M':
                s.pitch = 12;
                break;
            case 'g':
                s.pitch = 15;
                break;
            case SI:
                s.condensed = true;
                break;
            case SO:
                s.expandedLine = true;
                break;
            case '!': {
                // Sets seven attributes at a stroke, and a bit that is 0 switches its attribute
                // off: 0x24 gives 10 pitch, condensed and expanded, and ends bold, italic and
                // underline.
                const unsigned char m = param(0);
                s.pitch = (m & 0x01) ? 12 : 10;
                s.condensed = m & 0x04;
                s.bold = m & 0x08;
                s.doubleStrike = m & 0x10;
                s.expanded = m & 0x20;
                s.italic = m & 0x40;
                s.underline = m & 0x80;
                break;
            }
            case 'W':
                if (isOn(param(0))) {
                    s.expanded = true;
                } else if (isOff(param(0))) {
                    s.expanded = false;
                    s.expandedLine = false;
                }
                break;
            case 'w':
                if (isOn(param(0)))
                    s.doubleHeight = true;
                else if (isOff(param(0)))
                    s.doubleHeight = false;
                break;
            case 'S':
                if (isOff(param(0)))
                    s.script = 1;
                else if (isOn(param(0)))
                    s.script = 2;
                break;
            case 'T':
                s.script = 0;
                break;
            case 'E':
                s.bold = true;
                break;
            case 'F':
                s.bold = false;
                break;
            case 'G':
                s.doubleStrike = true;
                break;
            case 'H':
                s.doubleStrike = false;
                break;
            case '-':
                if (isOn(param(0)) || param(0) == 2 || param(0) == '2')
                    s.underline = true;
                else if (isOff(param(0)))
                    s.underline = false;
                break;
            case '4':
                s.italic = true;
                break;
            case '5':
                s.italic = false;
                break;
            case ' ':
                s.characterSpace = param(0) * (nine ? kUnitsPerInch / 120 : kUnitsPerInch / 180);
                break;
            case '0':
                s.lineSpacing = kUnitsPerInch / 8;
                break;
            case '1':
                s.lineSpacing = 7 * kUnitsPerInch / 72;
                break;
            case '2':
                s.lineSpacing = kUnitsPerInch / 6;
                break;
            case '3':
                // The step depends on the printer: ESC 3 36 is 36/216 = 1/6 inch with nine pins
                // and 36/180 = 1/5 inch otherwise.
                s.lineSpacing = param(0) * (nine ? kUnitsPerInch / 216 : kUnitsPerInch / 180);
                break;
            case '+':
                s.lineSpacing = param(0) * (kUnitsPerInch / 360);
                break;
            case 'A':
                s.lineSpacing = param(0) * (nine ? kUnitsPerInch / 72 : kUnitsPerInch / 60);
                break;
            case 'J':
                if (feed(param(0) * (nine ? kUnitsPerInch / 216 : kUnitsPerInch / 180)))
                    return pageBreak(i + length);
                break;
            case 'j':
                s.y = std::max(0,
                               s.y - param(0) * (nine ? kUnitsPerInch / 216 : kUnitsPerInch / 180));
                break;
            case 'C': {
                // At most 22 inches, as the printer takes.
                const int length22 = 22 * kUnitsPerInch;
                // ESC C n counts lines of the present spacing: 66 lines of 1/6 inch are 11 inches,
                // and a later change of the spacing does not alter the length. A value out of
                // range leaves the length and margins alone; an accepted one clears the margins,
                // which were set for the old length.
                bool set = false;
                if (param(0) == 0) {
                    if (param(1) >= 1 && param(1) <= 22) {
                        s.pageLength = param(1) * kUnitsPerInch;
                        set = true;
                    }
                } else if (param(0) <= 127) {
                    const int lines = param(0) * s.lineSpacing;
                    if (lines > 0 && lines <= length22) {
                        s.pageLength = lines;
                        set = true;
                    }
                }
                if (set)
                    s.topMargin = s.bottomMargin = 0;
                break;
            }
            case 'N': {
                // The margin is stored as a position from the top of the page: 6 lines of 1/6 inch
                // on 11 inches give 10. It must lie further down than the top margin, or no line
                // would fit. 0, as ESC O sets, means no bottom margin.
                const int bottom = s.pageLength - param(0) * s.lineSpacing;
                if (param(0) >= 1 && param(0) <= 127 && bottom > s.topMargin)
                    s.bottomMargin = bottom;
                break;
            }
            case 'O':
                s.bottomMargin = 0;
                break;
            case 'B': {
                int count = 0;
                // escapeLength() has found the closing NUL, so the loop needs no other end. Stops
                // are turned into distances at the present line spacing and must rise; a byte that
                // does not, or for which there is no place, is ignored. ESC B NUL leaves 0 stops,
                // which makes VT a line feed.
                for (std::size_t k = i + 2; b[k] != '\0'; ++k) {
                    const int stop = static_cast<unsigned char>(b[k]) * s.lineSpacing;
                    if (count < int(s.verticalTabs.size()) &&
                        (count == 0 || stop > s.verticalTabs[std::size_t(count - 1)]))
                        s.verticalTabs[std::size_t(count++)] = stop;
                }
                s.verticalTabCount = static_cast<std::int8_t>(count);
                break;
            }
            case 'l': {
                const int margin = param(0) * s.pitchWidth();
                if (margin < kCarriageWidth && (s.rightMargin == 0 || margin < s.rightMargin)) {
                    const bool atLineStart = s.x == s.leftMargin;
                    s.leftMargin = margin;
                    // A head at the line start goes along with the margin, also to the left;
                    // elsewhere it is moved just if the margin overtakes it.
                    s.x = atLineStart ? margin : std::max<std::int64_t>(s.x, margin);
                }
                break;
            }
            case 'Q': {
                const int margin = param(0) * s.pitchWidth();
                if (margin > s.leftMargin && margin <= kCarriageWidth)
                    s.rightMargin = margin;
                break;
            }
            case 'D': {
                int count = 0;
                for (std::size_t k = i + 2; b[k] != '\0'; ++k) {
                    const int stop = static_cast<unsigned char>(b[k]) * s.cellWidth();
                    if (count < int(s.tabs.size()) && (count == 0 || stop > s.tabs[count - 1]))
                        s.tabs[std::size_t(count++)] = stop;
                }
                s.tabCount = static_cast<std::int8_t>(count);
                break;
            }
            case '$': {
                const int step = s.unit > 0 ? s.unit : kUnitsPerInch / 60;
                const std::int64_t to = s.leftMargin + word(0) * std::int64_t(step);
                if (to <= kCarriageWidth)
                    s.x = to;
                break;
            }
            case '\\': {
                const int step =
                    s.unit > 0 ? s.unit : (nine ? kUnitsPerInch / 120 : kUnitsPerInch / 180);
                // The distance is signed: 0xFFF6 is -10 steps, a move to the left.
                const auto steps = static_cast<std::int16_t>(word(0));
                const std::int64_t to = s.x + steps * std::int64_t(step);
                if (to >= s.leftMargin && to <= kCarriageWidth)
                    s.x = to;
                break;
            }
            case 't':
                s.italicTable = isOff(param(0));
                break;
            case 'R':
                if (param(0) <= 13 || param(0) == 64)
                    s.country = param(0);
                break;
            case 'K':
            case 'L':
            case 'Y':
            case 'Z': {
                const int perInch = command == 'K' ? 60 : command == 'Z' ? 240 : 120;
                columnImage(i + 4, word(0), 1, 8, perInch, eightDotRow);
                break;
            }
            case '*': {
                const BitImageMode mode = bitImageMode(param(0));
                if (mode.perInch > 0)
                    columnImage(i + 5, word(1), mode.rows / 8, mode.rows, mode.perInch,
                                mode.rows == 8    ? eightDotRow
                                : mode.rows == 24 ? kUnitsPerInch / 180
                                                  : kUnitsPerInch / 360);
                break;
            }
            case '^':
                if (param(0) <= 1)
                    columnImage(i + 5, word(1), 2, 9, param(0) == 0 ? 60 : 120, eightDotRow);
                break;
            case '.':
                if (param(0) <= 1 && param(1) > 0 && param(2) > 0) {
                    // Pitches are in 1/3600 inch, so a param(2) of 10 puts the columns 1/360 inch
                    // apart; a pitch of 0 was refused above, as placeDots() divides by the column
                    // pitch. The data has the layout of `bits`, rows padded to whole bytes with
                    // the high bit on the left, and is copied without turning it.
                    const int rows = param(3), columns = word(4);
                    PlacedDots dots = image(rows, columns, param(2) * (kUnitsPerInch / 3600),
                                            param(1) * (kUnitsPerInch / 3600));
                    const std::size_t size = bits.size();
                    std::size_t k = i + 8, got = 0;
                    const std::size_t stop = i + length;
                    if (param(0) == 0) {
                        for (; got < size && k < stop; ++got, ++k)
                            bits[got] = static_cast<std::uint8_t>(b[k]);
                    } else {
                        while (got < size && k < stop) {
                            const unsigned counter = static_cast<unsigned char>(b[k++]);
                            if (counter < 128) {
                                for (unsigned m = 0; m <= counter && k < stop; ++m, ++k)
                                    if (got < size)
                                        bits[got++] = static_cast<std::uint8_t>(b[k]);
                            } else if (k < stop) {
                                const auto repeated = static_cast<std::uint8_t>(b[k++]);
                                for (unsigned m = 0; m < 257 - counter && got < size; ++m)
                                    bits[got++] = repeated;
                            }
                        }
                    }
                    // Bits past the last column of a row are not dots.
                    if (columns % 8)
                        for (int r = 0; r < rows; ++r)
                            bits[std::size_t(r) * dots.stride + dots.stride - 1] &=
                                std::uint8_t(0xff00 >> (columns % 8));
                    placeDots(dots);
                }
                break;
            case '(': {
                if (nine)
                    break; // ESC/P2 only
                const int which = param(0);
                const std::size_t size = word(1);
                // at(0) is the first data byte, behind the letter and the two count bytes. A case
                // tests `size` before it reads, and a command shorter than it needs is skipped.
                const auto at = [&](std::size_t k) { return param(3 + k); };
                const auto atWord = [&](std::size_t k) { return at(k) + 256 * at(k + 1); };
                if (which == 'U' && size == 1 && at(0) > 0) {
                    s.unit = at(0) * (kUnitsPerInch / 3600);
                } else if (which == 'C' && size >= 2) {
                    const std::int64_t m =
                        size >= 4 ? atWord(0) + 65536 * std::int64_t(atWord(2)) : atWord(0);
                    const std::int64_t length = m * unit();
                    if (length > 0 && length <= 22 * kUnitsPerInch) {
                        s.pageLength = int(length);
                        s.topMargin = s.bottomMargin = 0;
                    }
                } else if (which == 'c' && size >= 4) {
                    const std::int64_t top = std::int64_t(atWord(0)) * unit();
                    const std::int64_t bottom = std::int64_t(atWord(2)) * unit();
                    if (top < bottom && bottom <= s.pageLength) {
                        s.topMargin = int(top);
                        s.bottomMargin = int(bottom);
                        s.y = std::max(s.y, s.topMargin);
                    }
                } else if (which == 'V' && size >= 2) {
                    // The position counts from the top margin. A target at or past the printable
                    // end is ignored and does not end the page, and one further up than 179/360
                    // inch is ignored too.
                    const std::int64_t to = s.topMargin + std::int64_t(atWord(0)) * unit();
                    if (to < s.printableEnd() && to >= s.y - kUnitsPerInch * 179 / 360)
                        s.y = int(to);
                } else if (which == 'v' && size >= 2) {
                    // Unlike ESC ( V, a move down may end the page. Up, the limit is the same, and
                    // the head stops at the top edge of the page.
                    const int move = static_cast<std::int16_t>(atWord(0)) * unit();
                    if (move < 0 && -move <= kUnitsPerInch * 179 / 360) {
                        s.y = std::max(0, s.y + move);
                    } else if (move > 0 && feed(move)) {
                        return pageBreak(i + length);
                    }
                } else if (which == 'B' && size >= 6 && at(1) >= 2 && at(1) <= 5) {
                    // The data of a bar code starts with six bytes: type, module width, one byte
                    // not used here, the bar length in two, and flags, of which the lowest asks
                    // for a check digit. The characters follow at i + 5 + 6 = i + 11.
                    const int type = at(0);
                    const std::string_view data = b.substr(i + 11, std::size_t(size) - 6);
                    const bool check = at(5) & 1;
                    const int barLength = std::max(1, atWord(3)) * (kUnitsPerInch / 180);
                    const std::vector<bool> postnet =
                        type == 7 ? postnetBars(data) : std::vector<bool>();
                    if (!postnet.empty()) {
                        // A bar every 1/22 inch, half that wide; short bars
                        // the lower two fifths of the tall ones.
                        const int row = std::max(1, barLength / 5);
                        // 32 bars need 63 columns: the bars stand in the even ones, and the odd
                        // ones between stay blank. Of the five rows tall bars fill all, short ones
                        // start at row 3.
                        PlacedDots dots =
                            image(5, int(postnet.size()) * 2 - 1, kUnitsPerInch / 44, row);
                        dots.dotWidth = kUnitsPerInch / 44;
                        for (std::size_t k = 0; k < postnet.size(); ++k)
                            for (int r = postnet[k] ? 0 : 3; r < 5; ++r)
                                setDot(dots, r, int(k) * 2);
                        placeDots(dots);
                        break;
                    }
                    std::vector<bool> bars;
                    // Type 4 has no encoder and, like refused data, leaves `bars` empty, which
                    // selects the fallback below. POSTNET with data other than digits comes here
                    // too.
                    switch (type) {
                    case 0:
                    case 1:
                    case 3:
                        bars = eanModules(type, data);
                        break;
                    case 2:
                        bars = interleavedModules(data, check);
                        break;
                    case 5:
                        bars = code39Modules(data, check);
                        break;
                    case 6:
                        bars = code128Modules(data);
                        break;
                    case 8:
                        bars = codabarModules(data);
                        break;
                    default:
                        break;
                    }
                    const int module = at(1) * (kUnitsPerInch / 180);
                    const long modules =
                        bars.empty() ? barCodeModules(type, size - 6, check) : long(bars.size());
                    if (modules > 0) {
                        // One row is enough, since the bars are alike along their length. A dot is
                        // as wide as a module, so neighbouring bar modules join into one wide bar.
                        PlacedDots dots = image(1, int(modules), module, barLength);
                        dots.dotWidth = module;
                        if (!bars.empty()) {
                            for (int m = 0; m < int(modules); ++m)
                                if (bars[std::size_t(m)])
                                    setDot(dots, 0, m);
                        } else {
                            // Data the type cannot encode: where the bar
                            // code is and how wide, not its bars: every
                            // other module printed.
                            for (int m = 0; m < int(modules); m += 2)
                                setDot(dots, 0, m);
                            // With an even number of modules the loop ends one short of the edge;
                            // the last one is set so that the full width is marked. Of 46 modules
                            // the loop sets the last at 44.
                            setDot(dots, 0, int(modules) - 1);
                        }
                        placeDots(dots);
                    }
                }
                break;
            }
            default:
                break; // skipped with its parameters
            }
            // Skips command and data in one step, also for commands that did nothing; `continue`
            // passes by the ++i for single bytes.
            i += length;
            continue;
        }
        default:
            break; // other control bytes are ignored
        }
        ++i;
    }
    end.endOfInput = true;
    end.next = {n, s};
    return end;
}

} // namespace quorin::pages
