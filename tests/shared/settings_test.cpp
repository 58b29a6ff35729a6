/*
 * Pins down the start state of two global settings records and the ownership rules of the text
 * handles in their line table. The tests on the globals only read them, so they hold only while
 * nothing else in the process has written to the records first. The remaining tests use local
 * handles and a small local table.
 */
#include "shared/confgeral.h"
#include "shared/confimpressao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace quorin;

TEST(Settings, StartValuesAreZero) {
    EXPECT_TRUE(ConfGeral.NomeImpressora.empty());
    EXPECT_TRUE(ConfGeral.PortaImpressora.empty());
    EXPECT_EQ(ConfGeral.QtdCopias, 0);
    EXPECT_TRUE(ConfImpressao.CodCompressao.empty());
    EXPECT_EQ(ConfImpressao.ModoImpressao, 0);
    EXPECT_EQ(ConfImpressao.DestinoImpressao, 0);
    EXPECT_EQ(ConfImpressao.Orientacao, 0);
    EXPECT_EQ(ConfImpressao.LinhasPagina, 0);
    EXPECT_EQ(ConfImpressao.BufferLinhas.size(), 1500000u);
    EXPECT_TRUE(ConfImpressao.BufferLinhas[0].isNull());
    EXPECT_TRUE(ConfImpressao.BufferLinhas[BufferLinhasSize - 1].isNull());
}

TEST(Settings, BufferLinhasEntriesAreBareHandles) {
    // One pointer per entry: the table is a plain zero block, 12 MB on a
    // 64-bit system, and an empty entry holds no storage. The record is all
    // zero bytes, so it lives in the zero-filled data of the program.
    static_assert(sizeof(TextRef) == sizeof(void *));
    EXPECT_EQ(sizeof(ConfImpressao.BufferLinhas), BufferLinhasSize * sizeof(void *));
    const auto *bytes = reinterpret_cast<const unsigned char *>(&ConfImpressao);
    EXPECT_TRUE(
        std::all_of(bytes, bytes + sizeof ConfImpressao, [](unsigned char b) { return b == 0; }));
}

TEST(TextRef, AssignCopyMoveAndRelease) {
    TextRef a;
    EXPECT_TRUE(a.isNull());
    // The length is explicit because the literal contains a NUL: five letters, the NUL, a space
    // and a digit make 8. Built from the bare pointer, the view would end after 5.
    a = std::string_view("linha\0 1", 8);
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(a.view(), std::string_view("linha\0 1", 8));
    TextRef b = a;
    EXPECT_EQ(b.view(), a.view());
    // Equal text at different addresses shows that a copy has storage of its own.
    EXPECT_NE(b.view().data(), a.view().data());
    TextRef c = std::move(b);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(c, std::string_view("linha\0 1", 8));
    c = std::string_view();
    EXPECT_TRUE(c.isNull());
}

TEST(TextTable, ReleasesAssignedEntries) {
    // Compared as a difference, since handles alive elsewhere may count too.
    const std::size_t before = TextRef::liveCount();
    {
        auto table = std::make_unique<TextTable<1000>>();
        (*table)[0] = "first";
        (*table)[999] = "last";
        EXPECT_EQ(TextRef::liveCount(), before + 2);
        EXPECT_EQ((*table)[999], "last");
    }
    EXPECT_EQ(TextRef::liveCount(), before);
}
