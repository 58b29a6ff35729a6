#include "platform/pages/facefile.h"
#include "platform/pages/textrun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace quorin::pages;

// Each face is the file on disk, read once: the painter, the screen and the
// PDF writer get the same object, with the face's own glyphs.
TEST(FaceFile, EachFaceIsItsFileReadOnce) {
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < kFaceFiles.size(); ++i) {
        const FaceFile &face = FaceFile::of(i);
        EXPECT_EQ(&FaceFile::of(i), &face) << kFaceFiles[i];
        const std::string path = fontDirectory() + "/" + kFaceFiles[i];
        EXPECT_EQ(face.path(), path);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty()) << path;
        EXPECT_TRUE(face.bytes() == bytes) << path;
        EXPECT_EQ(face.postScriptName() + ".ttf", kFaceFiles[i]);
        EXPECT_NE(face.font().glyphIndex(U'A'), 0) << path;
        EXPECT_NE(face.font().glyphIndex(U'\u00e7'), 0) << path;
        distinct.insert(face.bytes());
    }
    EXPECT_EQ(distinct.size(), kFaceFiles.size());
}
