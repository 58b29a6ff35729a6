// The destination list on plain lists: the printer list file's lines, the
// pairs derived from the system's printers, and "VISUALIZAR" at the end.
#include "dialogs/listadestinos.h"
#include "tests/dialogs/vectorlist.h"
#include "tests/support/fakeprinterbackend.h"
#include "tests/support/tempdrive.h"
#include "tests/support/writelock.h"

#include "platform/cups/printer.h"
#include "platform/fs/os.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

using namespace quorin;
using Lines = std::vector<std::string>;

namespace {

TEST(SplitLines, CrLfOrCrLfEndALineNulEndsTheTextBytesAreKept) {
    struct Case {
        std::string content;
        Lines lines;
    };
    // A break is CR LF taken as one, or a lone CR or LF. So "\r\r\n" gives two empty lines: the
    // first CR ends one, the CR LF the other. A break at the very end opens no further line. The
    // cases with a NUL pass the length to the string constructor, because a plain literal would be
    // cut at the NUL before SplitLines saw it.
    const Case cases[] = {
        {"LPT1\r\nCOM2:\r\n\r\nC:\\saida.prn", {"LPT1", "COM2:", "", "C:\\saida.prn"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"", {}},
        {"\n", {""}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"\r\r\n", {"", ""}},
        {"\n\r", {"", ""}},
        {"last without break", {"last without break"}},
        {"  padded\t \nx", {"  padded\t ", "x"}},
        {std::string("a\0b\nc", 5), {"a"}},
        {std::string("a\n\0b", 4), {"a"}},
        {std::string("\0a", 2), {}},
        {"Caf\xe9\n\x80\x81\xff", {"Caf\xe9", "\x80\x81\xff"}},
        {"VISUALIZAR\n", {"VISUALIZAR"}},
        // A file saved as UTF-8 with its byte-order mark: the mark is no text.
        {"\xEF\xBB\xBFLPT1\r\nCOM2", {"LPT1", "COM2"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}}, // only one, at the start
        {"x\n\xEF\xBB\xBFy", {"x", "\xEF\xBB\xBFy"}},
        {"\xEF\xBBLPT1", {"\xEF\xBBLPT1"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListaDestinos::SplitLines(c.content), c.lines)
            << testing::PrintToString(c.content);
}

TEST(DeviceName, FollowsTheFirstOnWithinTheSearchBoundAtMost50CharsColonsRemoved) {
    const std::string port60(60, 'P');
    struct Case {
        std::string entry, device;
    };
    // Without a match the name starts at the fourth character, whatever stands there: "Laser"
    // gives "er", "abcd" gives "d" and "abc" gives nothing. Colons go from the whole name, not
    // just its end, so a path loses the one after its drive letter too.
    const Case cases[] = {
        {"Laser on LPT1:", "LPT1"},
        {"Matricial on LPT2:", "LPT2"},
        {"Generic / Text Only on FILE:", "FILE"},
        {"Fax on desk on LPT1:", "desk on LPT1"},
        {"Arquivo on C:\\saida.prn", "C\\saida.prn"},
        {"HP LaserJet 4", "LaserJet 4"},
        {"Laser", "er"},
        {"Laser on " + port60, port60.substr(0, 50)},
        {"QUEUE on \\\\localhost\\QUEUE", "\\\\localhost\\QUEUE"},
        {"Laser on ", "er on "}, // " on " at the very end is past the search bound
        {"x on a:b:c:", "abc"},
        {"abc", ""},
        {"abcd", "d"},
        {"", ""},
        {"Laser ON LPT1:", "er ON LPT1"}, // letter case counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListaDestinos::DeviceName(c.entry), c.device) << c.entry;
}

struct ListaFixture : testing::Test {
    // As FormShow runs the phases (its steps 2 and 8).
    void build() {
        ListaDestinos lista(display, devices, copy);
        lista.Phase1();
        // Phase1 decides this, so it is read between the phases. Phase2 must be skipped when the
        // file gave the lists, since it asks for the default printer and throws when there is
        // none.
        fromFile = lista.FromFile();
        if (!fromFile)
            lista.Phase2();
        // Adds "VISUALIZAR" to the display list alone, so after a build that list is one entry
        // longer than the device list.
        lista.Phase3();
    }

    test::TempDrive drive;
    test::VectorList display, devices, copy;
    // Kept here because the ListaDestinos object ends with build().
    bool fromFile = false;
};

TEST_F(ListaFixture, ThePrinterListFileGivesBothListsWhateverThePrinters) {
    using namespace std::string_literals;
    struct Case {
        const char *name;
        std::string content;
        Lines lines;
    };
    // The s suffix keeps the NUL bytes of the UTF-16 texts in the string. The literal is split
    // before "1" because "\0" followed by a digit would be read as one octal escape. The bytes E3
    // 00 are U+00E3, which becomes C3 A3 in UTF-8.
    const Case cases[] = {
        {"Printers.txt",
         "LPT1\r\nCOM2:\r\n\r\nC:\\saida.prn\r\n",
         {"LPT1", "COM2:", "", "C:\\saida.prn"}},
        {"PRINTERS.TXT",
         "\\\\srv\\q\nVISUALIZAR\nfile.prn",
         {"\\\\srv\\q", "VISUALIZAR", "file.prn"}},
        {"printers.txt", "", {}},
        // Saved as UTF-16 (PowerShell's "Out-File", Notepad's "Unicode"):
        // the same lines, non-ASCII letters in UTF-8.
        {"Printers.txt",
         "\xFF\xFEL\0P\0T\0"
         "1\0\r\0\n\0S\0\xE3\0o\0.\0p\0r\0n\0\r\0\n\0"s,
         {"LPT1", "S\xC3\xA3o.prn"}},
        {"Printers.txt", "\xFE\xFF\0\\\0\\\0s\0r\0v\0\\\0q\0\r\0\n"s, {"\\\\srv\\q"}},
        {"Printers.txt", "\xEF\xBB\xBFLPT2\r\n", {"LPT2"}},
    };
    test::FakePrinterBackend printers({{"A", "localhost"}}, std::nullopt); // would fail if asked
    for (const Case &c : cases) {
        drive.file("c/" + std::string(c.name), c.content);
        // The old entries must be gone afterwards, even for the empty file, which leaves no device
        // and just "VISUALIZAR" on display.
        display.items = {"old"};
        devices.items = {"old"};
        build();
        Lines expectedDisplay = c.lines;
        // Added even when the file has such a line itself: the second case ends up with it twice
        // on display, once from the file and once at the end.
        expectedDisplay.push_back("VISUALIZAR");
        EXPECT_TRUE(fromFile) << c.name;
        EXPECT_EQ(display.items, expectedDisplay) << c.name;
        EXPECT_EQ(devices.items, c.lines) << c.name;
        // The counters run on over the cases, so zero here covers the earlier builds too.
        EXPECT_EQ(printers.listCalls + printers.defaultCalls, 0) << "the printers are not asked";
        // The next case may spell the name in another letter case, which on Linux would be a
        // second file beside this one.
        ASSERT_EQ(::unlink(drive.c(c.name).c_str()), 0);
    }
}

TEST(AddPairs, EveryEntryGivesItselfAndItsDeviceNameWhateverTheText) {
    // Entries of any origin, not only the printer object's "QUEUE on PORT".
    test::VectorList entries, display, devices;
    // The empty entry still gives a pair, with an empty device name, so that both lists grow by
    // the same number.
    entries.items = {"A on LPT1:", "HP LaserJet 4", "", "Fax on desk on LPT1:"};
    display.items = {"kept"};
    ListaDestinos::AddPairs(entries, display, devices);
    EXPECT_EQ(display.items,
              (Lines{"kept", "A on LPT1:", "HP LaserJet 4", "", "Fax on desk on LPT1:"}))
        << "appended in the list's order";
    EXPECT_EQ(devices.items, (Lines{"LPT1", "LaserJet 4", "", "desk on LPT1"}));
}

TEST(AddPairs, TheEntriesAreCountedIn16Bits) {
    struct Case {
        int count;
        std::size_t pairs;
    };
    // The results fit a last index, count - 1, held in a signed 16-bit number: 32768 entries end
    // at 32767, the highest value. With 32769 the index 32768 turns into -32768, below the first
    // one, and no pair is added at all.
    for (const Case c : {Case{32768, 32768}, Case{32769, 0}, Case{32770, 0}}) {
        test::VectorList entries, display, devices;
        entries.items.assign(std::size_t(c.count), "Q on LPT1:");
        ListaDestinos::AddPairs(entries, display, devices);
        EXPECT_EQ(display.items.size(), c.pairs) << c.count;
        EXPECT_EQ(devices.items.size(), c.pairs) << c.count;
    }
}

TEST_F(ListaFixture, WithoutTheFileThePairsComeFromTheSystemsPrinters) {
    {
        // A queue whose shared-printer path holds a colon gets a "CUPSn:" port.
        test::FakePrinterBackend backend(
            {{"Laser", "localhost"}, {"QUEUE", "localhost"}, {"a:b", "localhost"}}, "QUEUE");
        drive.mkdir("c/Printers.txt"); // a directory of that name counts as absent
        display.items = {"old"};
        devices.items = {"old"};
        build();
    }
    // The queue "a:b" stands third and gets the port "CUPS3:"; its device name below is "CUPS3",
    // as DeviceName drops the colon.
    const Lines system = {"Laser on \\\\localhost\\Laser", "QUEUE on \\\\localhost\\QUEUE",
                          "a:b on CUPS3:"};
    EXPECT_FALSE(fromFile);
    EXPECT_EQ(copy.items, system);
    EXPECT_EQ(copy.ItemIndex(), 1) << "the default printer is selected in the copy";
    Lines expectedDisplay = system;
    expectedDisplay.push_back("VISUALIZAR");
    EXPECT_EQ(display.items, expectedDisplay);
    EXPECT_EQ(devices.items, (Lines{"\\\\localhost\\Laser", "\\\\localhost\\QUEUE", "CUPS3"}));
}

TEST_F(ListaFixture, NoDefaultPrinterStopsThePhaseWithBothListsEmpty) {
    using Queues = std::vector<PrinterBackend::Destination>;
    struct Case {
        Queues queues;
        std::optional<std::string> def;
        Lines copy;
    };
    const Case cases[] = {
        {{}, std::nullopt, {}},
        {{{"A", "localhost"}, {"B", "localhost"}},
         std::nullopt,
         {"A on \\\\localhost\\A", "B on \\\\localhost\\B"}},
        {{{"A", "localhost"}}, "Z", {"A on \\\\localhost\\A"}}, // a default not listed
    };
    for (const Case &c : cases) {
        test::FakePrinterBackend printers(c.queues, c.def);
        display.items = {"old"};
        devices.items = {"old"};
        // The phases are called one by one instead of through build(), so that the exception is
        // caught right at Phase2 and the lists can be looked at afterwards.
        ListaDestinos lista(display, devices, copy);
        lista.Phase1();
        try {
            lista.Phase2();
            FAIL() << "no exception";
        } catch (const EPrinter &e) {
            EXPECT_STREQ(e.what(), "There is no default printer currently selected");
        }
        // The copy is not reset between the cases: the last one expects "A" alone after the case
        // before left "A" and "B", so old entries must be replaced. The copy is also filled before
        // the missing default stops the phase, and no pairs are made from it.
        EXPECT_EQ(copy.items, c.copy) << "the copy holds the system list";
        EXPECT_TRUE(display.items.empty());
        EXPECT_TRUE(devices.items.empty());
    }
}

TEST_F(ListaFixture, AFileThatCannotBeOpenedFailsWithItsWindowsName) {
    // The file has a good line, so the empty lists at the end show that nothing was read from it.
    drive.file("c/Printers.txt", "LPT1\n");
    // Another program writing it holds a write lock: a shared read is refused.
    const quorin::test::WriteLock writer(drive.c("Printers.txt"));
    ASSERT_TRUE(writer.held());

    display.items = {"old"};
    devices.items = {"old"};
    ListaDestinos lista(display, devices, copy);
    try {
        lista.Phase1();
        FAIL() << "no exception";
    } catch (const EFOpenError &e) {
        EXPECT_STREQ(e.what(), "Cannot open file C:\\Printers.txt");
        // The cause for standard error: the Linux file and what refused it.
        EXPECT_EQ(e.detail(), "open for reading " + drive.c("Printers.txt") +
                                  ": I/O error 32; another program is writing the file and keeps "
                                  "readers out until it is done");
    }
    // Without read permission (root reads anything: the refusal is faked).
    {
        // Refuses by the end of the Linux path and passes other files on to the real call. The
        // errno set here is what becomes "Permission denied" in the detail. The lock held above
        // plays no part, as the open is refused before it reaches the file.
        struct Refusing : fs::Os {
            int open(const char *path, int flags, mode_t mode) override {
                if (std::string(path).ends_with("Printers.txt")) {
                    errno = EACCES;
                    return -1;
                }
                return fs::Os::open(path, flags, mode);
            }
        } refusing;
        ScopedOverride<fs::Os> use(refusing);
        try {
            ListaDestinos(display, devices, copy).Phase1();
            // Not fatal, unlike FAIL(), so the checks after the block still run.
            ADD_FAILURE() << "no exception";
        } catch (const EFOpenError &e) {
            EXPECT_STREQ(e.what(), "Cannot open file C:\\Printers.txt");
            EXPECT_EQ(e.detail(),
                      "open for reading " + drive.c("Printers.txt") + ": Permission denied");
        }
    }
    // True although Phase1 threw: the file was found, just not opened.
    EXPECT_TRUE(lista.FromFile());
    EXPECT_TRUE(display.items.empty()) << "cleared before the file was opened";
    EXPECT_TRUE(devices.items.empty());
}

TEST_F(ListaFixture, TheFileIsReadAgainForTheDeviceList) {
    drive.file("c/Printers.txt", "X\n");
    test::VectorList devicesThatChange;
    struct Display : test::VectorList {
        // A local class cannot reach the fixture's members, so the drive comes in through this
        // pointer. It must be set before Phase1, because Add uses it.
        const test::TempDrive *drive = nullptr;
        void Add(std::string_view text) override {
            VectorList::Add(text);
            drive->file("c/Printers.txt", "Y\n"); // the file changes between the reads
        }
    } displayList;
    displayList.drive = &drive;
    ListaDestinos lista(displayList, devicesThatChange, copy);
    lista.Phase1();
    EXPECT_EQ(displayList.items, Lines{"X"});
    // With a single read shared by both lists this would be "X". The display list is filled first,
    // and its Add has replaced the file by the time the devices are read.
    EXPECT_EQ(devicesThatChange.items, Lines{"Y"});
}

} // namespace
