#include "shared/confgeral.h"
#include "shared/confimpressao.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(ConfImpressao.BufferLinhas.front().isNull());
    EXPECT_TRUE(ConfImpressao.BufferLinhas.back().isNull());
}

TEST(Settings, BufferLinhasEntriesAreBareHandles) {
    // One pointer per entry: the table is a plain zero block, 12 MB on a
    // 64-bit system, and an empty entry holds no storage.
    static_assert(sizeof(TextRef) == sizeof(void *));
    EXPECT_EQ(sizeof(ConfImpressao.BufferLinhas), BufferLinhasSize * sizeof(void *));
}

TEST(TextRef, AssignCopyMoveAndRelease) {
    TextRef a;
    EXPECT_TRUE(a.isNull());
    a = std::string_view("linha\0 1", 8);
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(a.view(), std::string_view("linha\0 1", 8));
    TextRef b = a;
    EXPECT_EQ(b.view(), a.view());
    EXPECT_NE(b.view().data(), a.view().data());
    TextRef c = std::move(b);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(c, std::string_view("linha\0 1", 8));
    c = std::string_view();
    EXPECT_TRUE(c.isNull());
}
