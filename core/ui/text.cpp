// Glyph-code printers, ASCII printers, text copy and count.
#include "core/ui/text.h"

#include <cstddef>

#include "core/party/characters.h"
#include "core/media/commit.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/text_report.h"
#include "platform/packets.h"

uint16_t g_text_x;
uint16_t g_text_y;
uint16_t g_text_line_x;

// It is also one of the stores in storage_end, so skipping on from it gives this address again.
const uint8_t k_text_end[1] = {0};

namespace {

// Buffers of the callers' own (a name put together on the stack) that a text walk runs in now,
// the innermost last.
struct CallerBuffer {
    const uint8_t* base;
    size_t size;
};
constexpr int k_caller_buffer_depth = 4;
CallerBuffer s_caller_buffers[k_caller_buffer_depth];
int s_caller_buffer_count = 0;

// A full stack answers false with nothing stored, and the caller must then not pop.
bool push_caller_buffer(const uint8_t* base, size_t size) {
    if (s_caller_buffer_count == k_caller_buffer_depth) return false;
    s_caller_buffers[s_caller_buffer_count++] = {base, size};
    return true;
}
void pop_caller_buffer() { --s_caller_buffer_count; }

// The end of the storage that holds s, or 0 for the program's own texts.
uintptr_t storage_end(const uint8_t* s) {
    const auto at = reinterpret_cast<uintptr_t>(s);
    // Innermost first, and ahead of the fixed stores: a buffer that lies inside g_game_state then
    // ends at its own size, not at the end of the whole state.
    for (int i = s_caller_buffer_count - 1; i >= 0; --i) {
        const auto base = reinterpret_cast<uintptr_t>(s_caller_buffers[i].base);
        if (at >= base && at < base + s_caller_buffers[i].size) return base + s_caller_buffers[i].size;
    }
    struct Storage {
        const void* base;
        size_t size;
    };
    const Storage stores[] = {
        {g_data_image, sizeof g_data_image},
        {g_name_strings, sizeof g_name_strings},
        {&g_game_state, sizeof g_game_state},
        {k_text_end, sizeof k_text_end},
    };
    const auto p = reinterpret_cast<uintptr_t>(s);
    for (const Storage& st : stores) {
        const auto base = reinterpret_cast<uintptr_t>(st.base);
        // The range is half open. An address exactly at the end belongs to no store and would
        // count as a program text without a limit, which is why sys_text_skip does not hand it
        // out.
        if (p >= base && p < base + st.size) return base + st.size;
    }
    return 0;
}

// How a glyph is cut vertically: `top` is the first glyph row shown, `cut` the number of rows
// removed. Attribute 0x30 takes {0, 6} in the large printer and shows rows 0..5; 0xB0 takes {6, 6}
// and shows rows 6..11.
struct ClipRow {
    uint8_t top;
    uint8_t cut;
};

// 12-pixel printer, by the attribute's high nibble: 1..6 cut the lower 2h rows, 9..14 the upper
// 2(h - 8) rows.
const ClipRow k_clip_large[16] = {
    {0, 0}, {0, 2}, {0, 4}, {0, 6}, {0, 8}, {0, 10}, {0, 12}, {0, 0},
    {0, 0}, {2, 2}, {4, 4}, {6, 6}, {8, 8}, {10, 10}, {12, 12}, {0, 0},
};

// 8-pixel printer: 1..4 cut the lower 2h rows, 6..9 the upper 2(h - 5). Other nibbles are not
// used with it; they draw whole glyphs.
const ClipRow k_clip_small[16] = {
    {0, 0}, {0, 2}, {0, 4}, {0, 6}, {0, 8}, {0, 0}, {2, 2}, {4, 4},
    {6, 6}, {8, 8}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
};

constexpr uint16_t TEXT_CLUT_BASE = 0x7800;
constexpr uint16_t ASCII_FONT_PAGE = 0x2F;

uint16_t text_clut(uint8_t attribute) { return static_cast<uint16_t>(TEXT_CLUT_BASE | (attribute & 15)); }

// One glyph at (x, y) in cells of `cell` pixels. A number past the glyph set draws nothing; the
// caller still advances, so the rest of the line stays in place.
void draw_glyph_number(uint16_t glyph, int16_t x, int16_t y, int cell, ClipRow clip, uint16_t clut) {
    if (glyph > GLYPH_LAST) return;
    auto* p = reinterpret_cast<PrimGlyphQuad*>(g_prim_cursor);
    // Set before the call because sys_draw_glyph finishes this same packet and assigns only the
    // words of the other three corners.
    p->c[1].word = glyph;
    sys_draw_glyph(x, y, static_cast<int16_t>(cell), static_cast<int16_t>(cell - clip.cut), clip.top,
                   clip.cut, clut);
}

// The walker of the large printer. `in_name` is set while a name string is drawn: a name that
// holds code 7 must not insert itself again.
const uint8_t* run_large(uint8_t attribute, uint8_t limit, const uint8_t* s, bool in_name) {
    // Fixed for the run: code 5 changes the colour through `current` but not the clipping. An
    // inserted name is a run of its own and picks its clip row from the attribute passed to it.
    const ClipRow clip = k_clip_large[attribute >> 4];
    uint8_t current = attribute;
    // One step of memory, starting at attribute 0. After codes that set 2 and then 4, code 6 goes
    // back to 2, and another code 6 stays there.
    uint8_t previous = 0;
    if (sys_text_char_bytes(s) == 0) return sys_text_skip(s, 1);
    while (limit != 0) {
        const uint8_t b = sys_text_byte(s);
        int step = 1;
        if (b == TEXT_NEW_LINE) {
            g_text_x = g_text_line_x;
            g_text_y = static_cast<uint16_t>(g_text_y + 12);
        } else if (b == TEXT_SET_ATTRIBUTE) {
            previous = current;
            current = sys_text_byte(s, 1);
            // The operand is skipped with its code, so an operand of 0 does not end the text.
            step = 2;
        } else if (b == TEXT_PREVIOUS_ATTRIBUTE) {
            current = previous;
        } else if (b == TEXT_NAME) {
            // Slots past the table and codes inside a name are passed over.
            const uint8_t n = sys_text_byte(s, 1);
            // The name moves the shared pen, so the text after it continues where it ended.
            // `in_name` keeps the nesting to one level.
            if (!in_name && n < NAME_STRING_COUNT)
                run_large(current, NAME_STRING_SIZE, sys_checked_text(TextSource::NAME_STRING, n, g_name_strings[n]), true);
            step = 2;
        } else if (b == TEXT_SPACE) {
            g_text_x = static_cast<uint16_t>(g_text_x + 12);
        } else if (b >= TEXT_FIRST_GLYPH) {
            step = sys_text_char_bytes(s);
            if (step == 0) break;  // a glyph cut by the end of its storage
            draw_glyph_number(sys_text_glyph(s), static_cast<int16_t>(g_text_x), static_cast<int16_t>(g_text_y), 12,
                              clip, text_clut(current));
            g_text_x = static_cast<uint16_t>(g_text_x + 12);
        }
        s = sys_text_skip(s, step);
        limit--;
        // Leaves s on the ending zero, so that the return value is the byte after it, or
        // k_text_end at the end of the storage.
        if (sys_text_char_bytes(s) == 0) break;
    }
    return sys_text_skip(s, 1);
}

}  // namespace

void sys_draw_glyph(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t top, uint8_t cut,
                    uint16_t clut) {
    auto* p = reinterpret_cast<PrimGlyphQuad*>(g_prim_cursor);
    plat_init_glyph_quad(p);
    p->head.r = p->head.g = p->head.b = 128;
    plat_set_semi_transparent(p, 1);
    // The quad moves down by the rows cut from the top, so the visible part stays where the whole
    // glyph would show it. With y 100, top 4, cut 4 and height 8 it spans y 104 to 112 and v 4 to
    // 12.
    const int16_t y0 = static_cast<int16_t>(y + top);
    const int16_t y1 = static_cast<int16_t>(y0 + height);
    const int16_t x1 = static_cast<int16_t>(x + width);
    // Counted in the glyph's 12 texture rows whatever the cell, so the 8-pixel printer shrinks the
    // same picture.
    const uint8_t v1 = static_cast<uint8_t>(top + 12 - cut);
    p->c[0].x = x;  p->c[0].y = y0; p->c[0].u = 0;  p->c[0].v = top;
    p->c[1].x = x1; p->c[1].y = y0; p->c[1].u = 12; p->c[1].v = top;
    p->c[2].x = x;  p->c[2].y = y1; p->c[2].u = 0;  p->c[2].v = v1;
    p->c[3].x = x1; p->c[3].y = y1; p->c[3].u = 12; p->c[3].v = v1;
    p->c[0].word = clut;
    p->c[2].word = p->c[3].word = 0;
    sys_commit_primitive(TEXT_LAYER, sizeof(PrimGlyphQuad));
}

const uint8_t* sys_draw_text_run(uint8_t attribute, uint8_t limit, const uint8_t* text) {
    return run_large(attribute, limit, text, false);
}

const uint8_t* sys_draw_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit,
                             const uint8_t* text) {
    // The pen is left where the text stops, so a following sys_draw_text_run goes on from there.
    // The one-pixel offset is added once here; new lines add a plain 12.
    g_text_x = g_text_line_x = x;
    g_text_y = static_cast<uint16_t>(y + 1);
    return sys_draw_text_run(attribute, limit, text);
}

// Runs `walk` with the text's buffer known to every read; an empty buffer (or one nested too
// deep to be known) is an empty text.
template <typename Walk>
static auto within_buffer(const uint8_t* text, size_t size, Walk walk) {
    // A refused push returns before the pop, so the two stay paired. The walk still runs, on
    // k_text_end, and gives its usual result: a count of 0, or an empty copy with its zero
    // written.
    if (size == 0 || !push_caller_buffer(text, size)) return walk(k_text_end);
    const auto result = walk(text);
    pop_caller_buffer();
    return result;
}

const uint8_t* sys_draw_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit, const uint8_t* text,
                             size_t size) {
    return within_buffer(text, size, [&](const uint8_t* t) { return sys_draw_text(x, y, attribute, limit, t); });
}

const uint8_t* sys_draw_small_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit, const uint8_t* text,
                                   size_t size) {
    return within_buffer(text, size,
                         [&](const uint8_t* t) { return sys_draw_small_text(x, y, attribute, limit, t); });
}

uint8_t* sys_copy_text(uint8_t* destination, const uint8_t* source, int n, size_t size) {
    // Two separate limits: `size` bounds the bytes read, `n` the bytes written before the zero.
    return within_buffer(source, size, [&](const uint8_t* t) { return sys_copy_text(destination, t, n); });
}

int sys_count_text_chars(const uint8_t* text, size_t size) {
    return within_buffer(text, size, [&](const uint8_t* t) { return sys_count_text_chars(t); });
}

const uint8_t* sys_draw_small_text(uint16_t x, uint16_t y, uint8_t attribute, uint8_t limit,
                                   const uint8_t* text) {
    const ClipRow clip = k_clip_small[attribute >> 4];
    const uint16_t clut = text_clut(attribute);
    const uint8_t* s = text;
    // The pen is local, so small text drawn between two runs of the large printer does not move
    // g_text_x or g_text_y.
    uint16_t cx = x;
    uint16_t cy = y;
    if (sys_text_char_bytes(s) == 0) return sys_text_skip(s, 1);
    while (limit != 0) {
        const uint8_t b = sys_text_byte(s);
        int step = 1;
        if (b == TEXT_NEW_LINE) {
            cx = x;
            cy = static_cast<uint16_t>(cy + 9);
        } else if (b == TEXT_SPACE) {
            cx = static_cast<uint16_t>(cx + 8);
        } else if (b >= TEXT_FIRST_GLYPH) {
            step = sys_text_char_bytes(s);
            if (step == 0) break;
            draw_glyph_number(sys_text_glyph(s), static_cast<int16_t>(cx), static_cast<int16_t>(cy), 8, clip, clut);
            cx = static_cast<uint16_t>(cx + 8);
        }
        // Other codes arrive here as one step that draws nothing. Their operands are not skipped
        // with them but read as the next character.
        s = sys_text_skip(s, step);
        limit--;
        if (sys_text_char_bytes(s) == 0) break;
    }
    return sys_text_skip(s, 1);
}

// ---------------------------------------------------------------------------------------------
// ASCII printers

static void draw_ascii(int16_t x, int16_t y, uint8_t palette, const char* text, bool large) {
    // Chosen once for the string, as the sprites below set only u, v and a colour table.
    sys_commit_draw_mode(TEXT_LAYER, ASCII_FONT_PAGE);
    const uint16_t clut = static_cast<uint16_t>(TEXT_CLUT_BASE | (palette & 63));
    const int cell = large ? 12 : 8;
    int16_t cx = x;
    int16_t cy = y;
    for (const char* c = text; *c; c++) {
        const auto ch = static_cast<uint8_t>(*c);
        if (ch == '\n') {
            cx = x;
            cy = static_cast<int16_t>(cy + cell);
            continue;
        }
        if (ch != ' ') {
            if (large) {
                auto* p = reinterpret_cast<PrimSprite*>(g_prim_cursor);
                plat_init_sprite(p);
                p->x = cx;
                p->y = static_cast<float>(cy + 1);
                // The large font has 21 cells a row, counted from character 0: 'A' (65) is at
                // column 2, row 3, so u 24, v 36.
                p->u = static_cast<uint8_t>(12 * (ch % 21));
                p->v = static_cast<uint8_t>(12 * (ch / 21));
                p->clut = clut;
                p->w = p->h = 12;
                p->head.r = p->head.g = p->head.b = 128;
                plat_set_semi_transparent(p, 1);
                sys_commit_primitive(TEXT_LAYER, sizeof(PrimSprite));
            } else if (ch >= 32) {
                auto* p = reinterpret_cast<PrimSprite8*>(g_prim_cursor);
                plat_init_sprite8(p);
                p->x = cx;
                p->y = cy;
                // The small font has 32 cells a row and starts at the space: 'A' is cell 33, so u
                // 8, v 8. Characters below 32 have no cell and just advance.
                p->u = static_cast<uint8_t>(8 * ((ch - 32) % 32));
                p->v = static_cast<uint8_t>(8 * ((ch - 32) / 32));
                p->clut = clut;
                p->head.r = p->head.g = p->head.b = 128;
                plat_set_semi_transparent(p, 1);
                sys_commit_primitive(TEXT_LAYER, sizeof(PrimSprite8));
            }
        }
        cx = static_cast<int16_t>(cx + cell);
    }
}

void sys_draw_ascii_large(int16_t x, int16_t y, uint8_t palette, const char* text) {
    draw_ascii(x, y, palette, text, true);
}

void sys_draw_ascii_small(int16_t x, int16_t y, uint8_t palette, const char* text) {
    draw_ascii(x, y, palette, text, false);
}

// ---------------------------------------------------------------------------------------------
// Copy and count

uint8_t* sys_copy_text(uint8_t* destination, const uint8_t* source, int n) {
    int i = 0;
    for (const uint8_t* s = source;;) {
        // A two-byte glyph is copied whole or not at all.
        const int length = sys_text_char_bytes(s);
        // Stops at the first character that does not fit, without trying later, shorter ones. Of
        // the bytes 0x26 0x81 0x05, n 3 copies all three and n 2 only the first.
        if (length == 0 || i + length > n) break;
        for (int k = 0; k < length; k++) destination[i + k] = sys_text_byte(s, k);
        i += length;
        s = sys_text_skip(s, length);
    }
    // Written also for an empty source or n 0, so the destination needs room for n + 1 bytes.
    destination[i] = TEXT_END;
    return destination + i;
}

int sys_count_text_chars(const uint8_t* text) {
    int count = 0;
    // The length is both the step and the end test. Codes are not interpreted here, so code 7 with
    // operand 3 counts as two characters.
    for (const uint8_t* s = text; const int length = sys_text_char_bytes(s); s = sys_text_skip(s, length)) count++;
    return count;
}

// ---------------------------------------------------------------------------------------------
// Reading text

uint8_t sys_text_byte(const uint8_t* s, int k) {
    const uintptr_t end = storage_end(s);
    // Compares k with the bytes left from s; an end of 0 marks a program text, which relies on its
    // own zero.
    if (end != 0 && k >= 0 && static_cast<uintptr_t>(k) >= end - reinterpret_cast<uintptr_t>(s)) return TEXT_END;
    return s[k];
}

const uint8_t* sys_text_skip(const uint8_t* s, int n) {
    const uintptr_t end = storage_end(s);
    // Reaching the end exactly counts as past it: with 2 bytes left, n 1 gives the last byte and n
    // 2 gives k_text_end.
    if (end != 0 && static_cast<uintptr_t>(n) >= end - reinterpret_cast<uintptr_t>(s)) return k_text_end;
    return s + n;
}

int sys_text_char_bytes(const uint8_t* s) {
    const uintptr_t end = storage_end(s);
    const uintptr_t left = end != 0 ? end - reinterpret_cast<uintptr_t>(s) : 2;
    if (s[0] == TEXT_END) return 0;
    if (!(s[0] & 0x80)) return 1;
    // A lead byte in the last byte of its storage has no second half; answering 0 ends the walk
    // there.
    return left >= 2 ? 2 : 0;
}

uint16_t sys_text_glyph(const uint8_t* s) {
    const uint8_t b = sys_text_byte(s);
    // Bytes 0x81 0x05 give 1 x 256 + 5 = 261. The result can reach 32767; draw_glyph_number drops
    // what is past GLYPH_LAST.
    if (b & 0x80) return static_cast<uint16_t>((b & 0x7F) * 256 + sys_text_byte(s, 1));
    // Expects a byte from 0x26 on: 0x41 gives 27.
    return static_cast<uint16_t>(b - 38);
}
