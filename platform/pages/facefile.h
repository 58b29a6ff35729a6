// FaceFile: the one loader of the report's font faces (kFaceFiles in
// fontDirectory(), textrun.h) for every user of them: the painter hands the
// bytes to Qt, the PDF writer embeds them, the screen reads the underline.
//
//   const FaceFile &face = FaceFile::of(faceIndex(bold, italic));
//   face.bytes();  face.font().glyphIndex(U'é');  face.postScriptName();
//
// Each face is read once per process, on its first use, from any thread.
// A face that cannot be read or is no usable TrueType font fails with
// EFOpenError "Cannot open file PATH", its detail the system's reason (the
// errno of the failing call) or the table that is missing; every later use
// of that face fails the same way.
#pragma once

#include "truetypefont.h"

#include <cstddef>
#include <memory>
#include <string>

namespace quorin::pages {

class FaceFile {
public:
    static const FaceFile &of(std::size_t face);

    const std::string &path() const noexcept { return m_path; }
    // The file's name without ".ttf".
    const std::string &postScriptName() const noexcept { return m_name; }
    const std::string &bytes() const noexcept { return m_bytes; }
    const TrueTypeFont &font() const noexcept { return *m_font; }

private:
    void load(std::size_t face);

    std::string m_path;
    std::string m_name;
    std::string m_bytes;
    std::unique_ptr<TrueTypeFont> m_font;
};

} // namespace quorin::pages
