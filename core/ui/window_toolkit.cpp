// Window boxes, borders, frame pieces, item and ability lines and scroll bars; the item and
// ability tests are in core/ui/item_tests.cpp.
#include "core/ui/window_toolkit.h"

#include <cstdio>
#include <cstring>

#include "core/party/ability_record.h"
#include "core/party/characters.h"
#include "core/media/commit.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/media/palettes.h"
#include "core/data/table_file.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "platform/packets.h"

// Turns window parts into drawing packets: each routine fills a packet at g_prim_cursor and
// commits its size to a layer, layer 1 except where another is given. Textured quads carry their
// own texture page, but sprites take theirs from the last draw mode, so a draw mode has to be
// committed before them on the same layer. Boxes, large icons and the scroll bar's thumb go
// through sys_commit_textured_rect, and borders through sys_draw_blend_line. Item and ability
// lines join an icon, a measured name and small digits. Frame pieces look up records that
// sys_load_frame_glyph_tables has to fill first.
FrameGlyphRecord g_frame_glyphs_0[FRAME_SET_0_COUNT];
FrameGlyphRecord g_frame_glyphs_1[FRAME_SET_1_MAX];
// The bound for lookups in set 1. It is 0 until the tables load, so until then each set 1 glyph
// resolves to the empty record.
uint16_t g_frame_glyph_1_count;

namespace {

constexpr uint16_t PATTERN_PAGE = WINDOW_PATTERN_PAGE;
// The colour tables as the data files delivered them (row 0 is video-memory row 480).
constexpr int BORDER_ENTRY = 20;

// Views the memory at the cursor as a packet of type P. The packet must be filled in before its
// size is committed.
template <typename P>
P* at_cursor() {
    return reinterpret_cast<P*>(g_prim_cursor);
}

void commit_draw_mode(uint8_t layer, int dither, uint16_t page, const RectI16* window) {
    sys_commit_draw_mode(layer, page, dither, window);
}

void set_grey(PrimPacket* head, uint8_t level) { head->r = head->g = head->b = level; }

void commit_textured_quad(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1,
                          uint8_t shade, uint16_t clut, uint16_t page, bool semi) {
    sys_commit_textured_rect(WINDOW_LAYER, x0, y0, x1, y1, u0, v0, u1, v1, shade, clut, page, semi);
}

// A vertical strip of the box whose top and bottom may be moved in by a cut corner. Texels are
// the screen position modulo 256, so the pattern runs on across windows.
void box_strip(int x0, int x1, int y0, int y1, uint8_t shade, uint16_t clut, bool semi) {
    commit_textured_quad(x0, y0, x1, y1, x0 & 255, y0 & 255, x1 & 255, y1 & 255, shade, clut,
                         PATTERN_PAGE, semi);
}

uint16_t frame_sheet_page(uint8_t flags) {
    return plat_texture_page_word(0, 0, (flags & FRAME_SET_1) ? 832 : 896, 256);
}

}  // namespace

void sys_commit_textured_rect(uint8_t layer, int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1,
                              uint8_t shade, uint16_t clut, uint16_t page, bool semi) {
    auto* p = at_cursor<PrimTexturedQuad>();
    plat_init_textured_quad(p);
    set_grey(&p->head, shade);
    plat_set_semi_transparent(p, semi);
    // Corners run top left, top right, bottom left, bottom right, and the four arrays must keep
    // that same order or the texture twists.
    const int xs[4] = {x0, x1, x0, x1};
    const int ys[4] = {y0, y0, y1, y1};
    const int us[4] = {u0, u1, u0, u1};
    const int vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; i++) {
        p->v[i].x = static_cast<float>(xs[i]);
        p->v[i].y = static_cast<float>(ys[i]);
        // Texels keep only 8 bits, so an edge of 256 would become 0.
        p->v[i].u = static_cast<uint8_t>(us[i]);
        p->v[i].v = static_cast<uint8_t>(vs[i]);
        p->v[i].word = 0;
    }
    // The first corner's spare word holds the colour table and the second's the texture page, so
    // the quad doesn't depend on the page of an earlier draw mode.
    p->v[0].word = clut;
    p->v[1].word = page;
    sys_commit_primitive(layer, sizeof(PrimTexturedQuad));
}

// ---------------------------------------------------------------------------------------------
// Tables

const char* sys_load_frame_glyph_tables() {
    static const TableShape shape0{FRAME_SET_0_TABLE_FILE, sizeof(FrameGlyphRecord), FRAME_SET_0_COUNT,
                                   FRAME_SET_0_COUNT};
    // The record count of set 1 can vary up to 256, so the loaded count is kept below; set 0 is a
    // fixed 62.
    static const TableShape shape1{FRAME_SET_1_TABLE_FILE, sizeof(FrameGlyphRecord), 1, FRAME_SET_1_MAX};
    TableFile t0, t1;
    TableLoadOutcome out;
    out.note(sys_read_table(shape0, &t0) == TBL_OK ? nullptr : FRAME_SET_0_TABLE_FILE);
    out.note(sys_read_table(shape1, &t1) == TBL_OK ? nullptr : FRAME_SET_1_TABLE_FILE);
    // Nothing is copied unless both files were read, so a failure leaves both sets and the count
    // as they were.
    if (out.first_failure) return out.first_failure;
    sys_table_copy_records(t0, g_frame_glyphs_0);
    sys_table_copy_records(t1, g_frame_glyphs_1);
    g_frame_glyph_1_count = static_cast<uint16_t>(t1.record_count);
    return nullptr;
}

// Never answers null: a glyph past its set gets a shared all-zero record, which draws as a sprite
// of no size. Glyph 62 of set 0 is the first such case. Any nonzero `set` means set 1.
const FrameGlyphRecord* sys_frame_glyph_record(uint8_t glyph, uint8_t set) {
    static const FrameGlyphRecord none{};
    if (set == 0) return glyph < FRAME_SET_0_COUNT ? &g_frame_glyphs_0[glyph] : &none;
    return glyph < g_frame_glyph_1_count ? &g_frame_glyphs_1[glyph] : &none;
}

// ---------------------------------------------------------------------------------------------
// Boxes and borders

void sys_draw_window_box(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t flags, uint8_t colour) {
    const RectI16 pattern{WINDOW_PATTERN_U, WINDOW_PATTERN_V, WINDOW_PATTERN_SIZE, WINDOW_PATTERN_SIZE};
    // The texture window confines sampling to the 16 x 16 pattern cell, so the strips below repeat
    // it.
    commit_draw_mode(WINDOW_LAYER, 1, PATTERN_PAGE, &pattern);
    // The low nibble is compared as a whole, not bit by bit: a value of 3 is neither dimmed nor
    // semi-transparent.
    const uint8_t tone = flags & 15;
    const uint8_t shade = tone == BOX_DIMMED ? 72 : 172;
    const bool semi = tone == BOX_SEMI;
    // Only the low two bits of the colour count. Colour 2 in semi-transparent form gives 32 * 2 +
    // 16 = 80 on row 481.
    const uint16_t clut = plat_clut_word(32 * (colour & 3) + (semi ? 16 : 0), WINDOW_CLUT_ROW);
    const int top = y, bottom = y + h;
    // A cut shortens only the outer 4-pixel column at that corner, leaving a 4 x 4 notch; the
    // middle keeps its full height.
    const int cut_tl = (flags & BOX_CUT_TOP_LEFT) ? 4 : 0, cut_bl = (flags & BOX_CUT_BOTTOM_LEFT) ? 4 : 0;
    const int cut_tr = (flags & BOX_CUT_TOP_RIGHT) ? 4 : 0, cut_br = (flags & BOX_CUT_BOTTOM_RIGHT) ? 4 : 0;
    box_strip(x, x + 4, top + cut_tl, bottom - cut_bl, shade, clut, semi);
    // Texels are 8-bit: a middle of 256 or more is drawn in two halves.
    const int mid0 = x + 4, mid1 = x + w - 4;
    // With x = 10 and w = 300 the middle runs from 14 to 306 and splits at 160, giving two strips
    // 146 pixels wide.
    if (w >= 256) {
        const int half = mid0 + (mid1 - mid0) / 2;
        box_strip(mid0, half, top, bottom, shade, clut, semi);
        box_strip(half, mid1, top, bottom, shade, clut, semi);
    } else {
        box_strip(mid0, mid1, top, bottom, shade, clut, semi);
    }
    box_strip(x + w - 4, x + w, top + cut_tr, bottom - cut_br, shade, clut, semi);
    // Opens the texture window to the whole page again; otherwise later textured drawing on this
    // layer would still repeat the pattern cell.
    const RectI16 full{0, 0, 256, 256};
    commit_draw_mode(WINDOW_LAYER, 0, PATTERN_PAGE, &full);
}

void sys_draw_blend_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g,
                         uint8_t b, uint8_t blend_mode) {
    // The blend mode sits from bit 5 up in the page word: mode 1 gives 62 and mode 2 gives 94.
    // This replaces the layer's current page, so a sprite drawn after a line must set its own.
    commit_draw_mode(WINDOW_LAYER, 0, static_cast<uint16_t>((blend_mode << 5) | 30), nullptr);
    auto* p = at_cursor<PrimFlatLine>();
    plat_init_flat_line(p);
    p->head.r = r;
    p->head.g = g;
    p->head.b = b;
    plat_set_semi_transparent(p, 1);
    p->v[0].x = x0;
    p->v[0].y = y0;
    p->v[1].x = x1;
    p->v[1].y = y1;
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimFlatLine));
}

void sys_draw_window_border(int16_t x, int16_t y, int16_t w, int16_t h, bool sunken) {
    // Entry 20 of the window colour's band in the delivered tables, row 481.
    const uint16_t c = g_clut_backup[WINDOW_CLUT_ROW - CLUT_VRAM_Y][32 * (g_window_colour & 3) + BORDER_ENTRY];
    // Each channel is 5 bits wide, and 8 times it spans 0 to 248.
    const auto r = static_cast<uint8_t>(8 * (c & 31));
    const auto g = static_cast<uint8_t>(8 * ((c >> 5) & 31));
    const auto b = static_cast<uint8_t>(8 * ((c >> 10) & 31));
    // Mode 1 adds the colour (lit edges), mode 2 subtracts it (shaded edges).
    const uint8_t lit = sunken ? 2 : 1, shaded = sunken ? 1 : 2;
    const auto X = [](int v) { return static_cast<int16_t>(v); };
    // Each line stops one pixel short of the next one's start, so each corner is blended once; a
    // pixel covered twice would show as a brighter or darker dot. The edges lie on x + w and y +
    // h, so the outline is one pixel wider and taller than the box.
    sys_draw_blend_line(x, y, x, X(y + h - 1), r, g, b, lit);
    sys_draw_blend_line(x, X(y + h), X(x + w - 1), X(y + h), r, g, b, shaded);
    sys_draw_blend_line(X(x + w), X(y + h), X(x + w), X(y + 1), r, g, b, shaded);
    sys_draw_blend_line(X(x + w), y, X(x + 1), y, r, g, b, lit);
}

void sys_draw_cut_window_border(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t flags) {
    sys_draw_window_border(x, y, w, h, flags & 1);
}

// ---------------------------------------------------------------------------------------------
// Icons and frame pieces

uint8_t sys_item_kind_icon(uint8_t kind) {
    static const uint8_t k_icons[13] = {6, 8, 10, 9, 11, 12, 6, 6, 6, 6, 20, 21, 22};  // by kind
    // The item line passes a 4-bit kind, so 13 to 15 can arrive; they share icon 6 with kind 0.
    return kind < 13 ? k_icons[kind] : 6;
}

uint8_t sys_ability_icon(uint8_t level) {
    static const uint8_t k_icons[10] = {6, 0, 1, 2, 4, 3, 5, 15, 16, 14};  // by ability level
    return level < 10 ? k_icons[level] : 6;
}

void sys_draw_item_icon(int16_t x, int16_t y, uint8_t icon, bool dim) {
    // The icon row lies in the pattern page; set it, since text printed before may have left
    // the ASCII font's page current.
    commit_draw_mode(WINDOW_LAYER, 0, PATTERN_PAGE, nullptr);
    auto* p = at_cursor<PrimSprite8>();
    plat_init_sprite8(p);
    set_grey(&p->head, dim ? 64 : 128);
    p->x = x;
    p->y = y;
    // Icons are 8 pixels apart, starting at the eighth cell of the row: icon 6 is at u = 104 and
    // icon 22 at 232. From icon 25 on, the value would wrap past 255.
    p->u = static_cast<uint8_t>(8 * (icon + 7));
    p->v = 248;
    p->clut = (icon == 1 || icon == 3 || icon == 15) ? 0x780E : 0x780C;
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimSprite8));
}

void sys_draw_frame_glyph(int16_t x, int16_t y, uint8_t glyph, uint8_t flags) {
    const FrameGlyphRecord* rec = sys_frame_glyph_record(glyph, flags & FRAME_SET_1);
    auto* p = at_cursor<PrimSprite>();
    plat_init_sprite(p);
    set_grey(&p->head, 128);
    p->x = x;
    p->y = y;
    p->u = rec->u;
    p->v = rec->v;
    p->w = rec->width;
    p->h = rec->height;
    p->clut = (flags & FRAME_ALT_COLOUR) ? plat_clut_word(128, 482) : plat_clut_word(176, 481);
    sys_commit_primitive(WINDOW_LAYER, sizeof(PrimSprite));
}

void sys_draw_frame_layout(int16_t x, int16_t y, const FrameLayoutEntry* layout, uint8_t flags) {
    // One draw mode serves the whole layout, because the sprites carry no page. All the pieces
    // therefore have to come from the one set that `flags` names.
    commit_draw_mode(WINDOW_LAYER, 0, frame_sheet_page(flags), nullptr);
    // The end mark is tested before drawing, so a layout may be empty, and glyph 255 can't be
    // placed by a layout. Columns and rows are signed: column 3, row -1 at (40, 50) lands on (64,
    // 42).
    for (const FrameLayoutEntry* e = layout; e->glyph != FRAME_LAYOUT_END; e++)
        sys_draw_frame_glyph(static_cast<int16_t>(x + 8 * e->column), static_cast<int16_t>(y + 8 * e->row),
                             e->glyph, flags);
}

void sys_draw_large_icon(uint8_t icon, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade) {
    const uint16_t page = icon < 12 ? 15 : 30;
    commit_draw_mode(WINDOW_LAYER, 0, page, nullptr);
    int u0, u1, v0, v1;
    if (icon < 12) {
        u0 = 20 * icon, u1 = u0 + 16, v0 = 80, v1 = 96;
    } else if (icon < 20) {
        // Icons 12 to 19 continue on the other page: 12 gives 256 % 256 = 0 and 19 gives 396 % 256
        // = 140. Each icon from 20 up shares the single cell below.
        u0 = (20 * icon + 16) % 256, u1 = u0 + 16, v0 = 100, v1 = 116;
    } else {
        u0 = 168, u1 = 183, v0 = 240, v1 = 255;
    }
    static const uint32_t k_palette_9 = (1u << 1) | (1u << 3) | (1u << 9) | (1u << 10) | (1u << 11) |
                                        (1u << 14) | (1u << 15) | (1u << 17) | (1u << 18) | (1u << 19) |
                                        (1u << 20);  // icons drawn with colour table 9
    // The test against 32 must come before the shift, since shifting a 32-bit value by 32 or more
    // is undefined. Icon 3 has its bit set and gets 0x7809; icon 2 gets 0x7808.
    const uint16_t clut = static_cast<uint16_t>(0x7800 | ((icon < 32 && (k_palette_9 >> icon) & 1) ? 9 : 8));
    commit_textured_quad(x, y, x + w, y + h, u0, v0, u1, v1, shade, clut, page, false);
}

void sys_draw_menu_cursor(int16_t x, int16_t y) {
    // The draw mode goes to layer 0 too, because the sprite there takes its page from it.
    commit_draw_mode(0, 0, PATTERN_PAGE, nullptr);
    auto* p = at_cursor<PrimSprite>();
    plat_init_sprite(p);
    set_grey(&p->head, 128);
    // The hand is 24 pixels wide, so its right edge reaches 2 pixels past x.
    p->x = static_cast<float>(x - 22);
    p->y = static_cast<float>(y + 2);
    p->u = 204;
    p->v = 156;
    p->w = 24;
    p->h = 12;
    p->clut = 0x7802;
    sys_commit_primitive(0, sizeof(PrimSprite));
}

// ---------------------------------------------------------------------------------------------
// Text measure, item and ability lines

uint8_t sys_count_name_chars(const uint8_t* text) {
    uint8_t count = 0;
    const uint8_t* s = text;
    for (int i = 0; i < 16;) {
        const int length = sys_text_char_bytes(s);
        // A character that would cross the 16-byte limit isn't counted: after 15 single bytes, a
        // two-byte character makes 17 and the count stays 15. A length of 0 ends the text.
        if (length == 0 || i + length > 16) break;
        i += length;
        s = sys_text_skip(s, length);
        count++;
    }
    return count;
}

// The measured count caps what is printed to the first 16 bytes of the name. The 10 pixels leave
// room for the 8-pixel icon and a gap.
static void draw_line_name(int16_t x, int16_t y, uint8_t colour, const uint8_t* name) {
    sys_draw_text(static_cast<uint16_t>(x + 10), static_cast<uint16_t>(y), colour, sys_count_name_chars(name), name);
}

void sys_draw_item_line(int16_t x, int16_t y, uint8_t colour, uint8_t category, uint8_t id,
                        uint8_t count, bool greyed) {
    // `greyed` dims only the icon; the name and digits follow `colour`, so a caller greying the
    // line must change both.
    sys_draw_item_icon(x, static_cast<int16_t>(y + 2), sys_item_kind_icon(sys_item_icon(category, id) & 15), greyed);
    draw_line_name(x, y, colour, sys_checked_item_name(category, id));
    // A single item shows no number. Five prints as "* 5", and the widest count, "*255", fits the
    // buffer.
    if (count > 1) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "*%2d", count);
        sys_draw_ascii_small(static_cast<int16_t>(x + 109), static_cast<int16_t>(y + 2), colour, digits);
    }
}

void sys_draw_ability_line(int16_t x, int16_t y, uint8_t colour, uint8_t icon, const uint8_t* name,
                           uint8_t cost, bool greyed) {
    sys_draw_item_icon(x, static_cast<int16_t>(y + 2), icon, greyed);
    draw_line_name(x, y, colour, name);
    char digits[8];
    // Unlike an item's count, the cost is printed even when it is 0 or 1.
    std::snprintf(digits, sizeof digits, "%2d", cost);
    sys_draw_ascii_small(static_cast<int16_t>(x + 109), static_cast<int16_t>(y + 2), colour, digits);
}

// ---------------------------------------------------------------------------------------------
// Scroll bar and smooth scroll

void sys_draw_list_scrollbar(const uint8_t* ids, uint8_t first, int16_t x, int16_t y, uint8_t visible,
                             uint8_t total, int16_t height) {
    if (total == 0) return;  // an empty list has no scale
    for (int i = 0; i < total; i++) {
        // An id of 0 is an empty row and leaves a gap in the red marks; `ids` must hold `total`
        // entries.
        if (ids[i] == 0) continue;
        // Both ends are scaled from the row number before dividing, so neighbouring marks meet
        // without gaps: 3 rows in a height of 100 give 0 to 33, 33 to 66 and 66 to 100.
        const int y0 = y + 3 + i * height / total;
        const int y1 = y + 3 + (i + 1) * height / total;
        auto* p = at_cursor<PrimTile>();
        plat_init_tile(p);
        p->head.r = 128;
        p->head.g = p->head.b = 0;
        p->x = static_cast<float>(x + 4);
        p->y = static_cast<float>(y0);
        p->w = 3;
        p->h = static_cast<float>(y1 - y0);
        sys_commit_primitive(WINDOW_LAYER, sizeof(PrimTile));
    }
    // Adding half the divisor rounds the thumb's start to the nearest pixel: first = 2, total = 3
    // and height = 100 give 403 / 6 = 67, where plain division gives 66.
    const int top = y + 3 + (total + 2 * first * height) / (2 * total);
    const int length = visible * height / total;
    commit_textured_quad(x, top, x + 8, top + length, 88, 152, 96, 159, 128, plat_clut_word(176, 481),
                         plat_texture_page_word(0, 0, 832, 256), false);
}

uint8_t sys_step_list_scroll(uint8_t* first, int8_t* offset, uint8_t* extra_row, uint16_t* state) {
    // Any direction but 1 and 15 counts as idle: the offset and extra row are cleared and `first`
    // is answered unchanged.
    const int direction = (*state >> 4) & 15;
    int step = *state & 15;
    *offset = 0;
    *extra_row = 0;
    if (direction == 1) {
        // `first` moves on the opening frame, while the rows are still sliding, and its range
        // isn't checked here, so the caller must know that there is a row to scroll to.
        if (step == 0) ++*first;
        // Rows are 12 pixels apart and move 4 a frame. From first = 5 the calls answer 5 at offset
        // -4, 5 at -8, then 6 at 0 with the state cleared.
        step = (step + 4) % 12;
        if (step == 0) {
            *state = 0;
            return *first;
        }
        *state = static_cast<uint16_t>(0x10 | step);
        *offset = static_cast<int8_t>(-step);
        *extra_row = 1;
        // `first` already names the new top row, so drawing starts one row earlier, at the one
        // sliding out.
        return static_cast<uint8_t>(*first - 1);
    }
    if (direction == 15) {
        if (step == 0) {
            --*first;
            // Scrolling up, the new top row is drawn at once but 8 pixels high, then 4, then in
            // place. From first = 6, all three calls answer 5. At first = 0 the decrement would
            // wrap to 255.
            step = 8;
        } else {
            step -= 4;
        }
        if (step == 0) {
            *state = 0;
        } else {
            *state = static_cast<uint16_t>(0xF0 | step);
            *offset = static_cast<int8_t>(-step);
            *extra_row = 1;
        }
        return *first;
    }
    return *first;
}
