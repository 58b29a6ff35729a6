/*
 * Cuts a font down by giving HarfBuzz the glyphs and characters to keep, the tables to drop and
 * the flags. The font bytes are wrapped in a blob, opened as a face and subset into a second face,
 * whose bytes are returned. Each HarfBuzz object sits in a unique_ptr that drops its reference, so
 * a throw at any step releases what was made before it.
 */
#include "fontsubset.h"

#include "platform/rtl/exceptions.h"

#include <hb-subset.h>

#include <memory>

namespace quorin::pages {

namespace {

struct BlobFree {
    void operator()(hb_blob_t *blob) const { hb_blob_destroy(blob); }
};
struct FaceFree {
    void operator()(hb_face_t *face) const { hb_face_destroy(face); }
};
struct InputFree {
    void operator()(hb_subset_input_t *input) const { hb_subset_input_destroy(input); }
};

} // namespace

std::string subsetFont(std::string_view font, const std::vector<std::uint16_t> &glyphs,
                       std::u32string_view characters, const std::string &name) {
    // READONLY with no destroy callback borrows the caller's bytes, which must stay unchanged
    // until this call returns.
    const std::unique_ptr<hb_blob_t, BlobFree> blob(hb_blob_create_or_fail(
        font.data(), unsigned(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const std::unique_ptr<hb_face_t, FaceFree> face(blob ? hb_face_create(blob.get(), 0) : nullptr);
    const std::unique_ptr<hb_subset_input_t, InputFree> input(hb_subset_input_create_or_fail());
    // hb_face_create yields an empty face, not null, for data it cannot use, hence the test for 0
    // glyphs.
    if (!face || hb_face_get_glyph_count(face.get()) == 0 || !input)
        throw EFOpenError("Cannot subset font " + name);

    hb_set_t *keep = hb_subset_input_glyph_set(input.get());
    hb_set_add(keep, 0);
    for (const std::uint16_t glyph : glyphs)
        hb_set_add(keep, glyph);
    hb_set_t *unicodes = hb_subset_input_unicode_set(input.get());
    for (const char32_t c : characters)
        hb_set_add(unicodes, c);
    hb_set_t *drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'),
                               HB_TAG('G', 'D', 'E', 'F'), HB_TAG('k', 'e', 'r', 'n')})
        hb_set_add(drop, tag);
    // Without RETAIN_GIDS, kept glyphs 0, 36, 68 and 72 would be packed into 0 to 3, and text
    // written with the old numbers would draw wrong glyphs.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS |
                                               HB_SUBSET_FLAGS_NO_HINTING |
                                               HB_SUBSET_FLAGS_NOTDEF_OUTLINE);

    const std::unique_ptr<hb_face_t, FaceFree> subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        throw EFOpenError("Cannot subset font " + name);
    const std::unique_ptr<hb_blob_t, BlobFree> result(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char *data = hb_blob_get_data(result.get(), &length);
    if (!data || length == 0)
        throw EFOpenError("Cannot subset font " + name);
    // The data belongs to the blob, which is freed on return, so it is copied out.
    return std::string(data, length);
}

} // namespace quorin::pages
