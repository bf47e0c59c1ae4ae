/*
 * Turns a string into a coverage picture with FreeType, through one library and one face held for
 * the whole program. The font must be open before text is drawn; without a face the result is a
 * default TextPicture. Drawing goes over the text twice, first to size the picture, then to fill
 * it.
 */
#include "tools/sample_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace {

FT_Library g_library;
FT_Face g_face;

}  // namespace

bool sample_font_open(std::string* error) {
    if (FT_Init_FreeType(&g_library) != 0) {
        *error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(g_library, TARN_SAMPLE_FONT, 0, &g_face) != 0) {
        *error = std::string("cannot read the font ") + TARN_SAMPLE_FONT + " (Debian package fonts-dejavu-core)";
        FT_Done_FreeType(g_library);
        g_library = nullptr;
        return false;
    }
    return true;
}

void sample_font_close() {
    // The face goes first, since closing the library would free it too.
    if (g_face) FT_Done_Face(g_face);
    if (g_library) FT_Done_FreeType(g_library);
    g_face = nullptr;
    g_library = nullptr;
}

TextPicture sample_font_text(const std::string& text, int em) {
    TextPicture t;
    if (!g_face || em <= 0 || FT_Set_Pixel_Sizes(g_face, 0, static_cast<FT_UInt>(em)) != 0) return t;
    const FT_Size_Metrics& m = g_face->size->metrics;
    // Metrics count 64 units to a pixel and are rounded up: 900 gives 15. The descender is
    // negative below the baseline, hence the sign change.
    const int ascent = static_cast<int>((m.ascender + 63) >> 6), descent = static_cast<int>((-m.descender + 63) >> 6);
    // First pass: the extent of the inked pixels along the pen's way.
    int pen = 0, left = 0, right = 0;
    for (unsigned char c : text) {
        if (FT_Load_Char(g_face, c, FT_LOAD_DEFAULT) != 0) continue;
        const FT_Glyph_Metrics& g = g_face->glyph->metrics;
        left = std::min(left, pen + static_cast<int>(g.horiBearingX >> 6));
        right = std::max(right, pen + static_cast<int>((g.horiBearingX + g.width + 63) >> 6));
        pen += static_cast<int>((g_face->glyph->advance.x + 32) >> 6);
    }
    // Counts the last advance, so trailing spaces keep their width.
    right = std::max(right, pen);
    t.width = right - left;
    t.height = ascent + descent;
    t.baseline = ascent;
    t.coverage.assign(static_cast<size_t>(t.width) * t.height, 0);
    // Shifts ink left of the origin to column 0: with left at -2 the pen starts at 2.
    pen = -left;
    for (unsigned char c : text) {
        if (FT_Load_Char(g_face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot s = g_face->glyph;
        const FT_Bitmap& b = s->bitmap;
        for (unsigned row = 0; row < b.rows; row++)
            for (unsigned col = 0; col < b.width; col++) {
                const int x = pen + s->bitmap_left + static_cast<int>(col), y = ascent - s->bitmap_top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= t.width || y >= t.height) continue;
                uint8_t& p = t.coverage[static_cast<size_t>(y) * t.width + x];
                // Where neighbouring glyphs overlap, the stronger coverage stays.
                p = std::max(p, b.buffer[static_cast<int>(row) * b.pitch + static_cast<int>(col)]);
            }
        pen += static_cast<int>((s->advance.x + 32) >> 6);
    }
    return t;
}
