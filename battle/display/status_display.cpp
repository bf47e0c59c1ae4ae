/*
 * Draws the battle's windows, status strip, command icons, panels, gauges and numbers by building
 * primitives at g_prim_cursor and committing them to one layer. The btl_ functions choose colours,
 * sizes and text, then go through small helpers such as tile, line, sprite and piece. Sprites and
 * semi-transparent shapes take their texture page or blend from the last committed draw mode, so
 * draw_mode has to run before them. Gauge lengths, icon sizes and window states are read from
 * shared globals and are not changed here.
 */
#include "battle/display/battle_display.h"

#include <algorithm>
#include <cstdio>

#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/ui/menu_windows.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "core/ui/window_toolkit.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"

namespace {

constexpr uint8_t LAYER = 1;
constexpr int SHEET_X = 960, SHEET_Y = 0;
constexpr int CLUT_Y = 480;

// Frame background sizes, by index.
const int16_t k_sizes[BTL_FRAME_SIZE_COUNT][2] = {
    {105, 12}, {20, 6}, {105, 14}, {280, 15}, {280, 180}, {40, 15}, {72, 15}, {0, 0}, {76, 17},
    {56, 6}, {104, 15}, {321, 241}, {105, 3}, {21, 6}, {96, 22}, {190, 22}, {284, 22},
};

// Frame pieces: strips of four points (top-left, top-right, bottom-left, bottom-right); even
// pieces top edges, odd ones bottom edges.
const int16_t k_pieces[BTL_FRAME_PIECE_COUNT][4][2] = {
    {{2, 0}, {103, 0}, {0, 2}, {105, 2}}, {{1, 0}, {104, 0}, {3, 2}, {102, 2}},
    {{2, 0}, {74, 0}, {0, 2}, {76, 2}},   {{1, 0}, {75, 0}, {3, 2}, {73, 2}},
    {{2, 0}, {70, 0}, {0, 2}, {72, 2}},   {{1, 0}, {71, 0}, {3, 2}, {69, 2}},
    {{2, 0}, {102, 0}, {0, 2}, {104, 2}}, {{1, 0}, {103, 0}, {3, 2}, {101, 2}},
    {{2, 0}, {278, 0}, {0, 2}, {280, 2}}, {{1, 0}, {279, 0}, {3, 2}, {277, 2}},
    {{2, 0}, {38, 0}, {0, 2}, {40, 2}},   {{1, 0}, {39, 0}, {3, 2}, {37, 2}},
    {{2, 0}, {94, 0}, {0, 2}, {96, 2}},   {{1, 0}, {95, 0}, {3, 2}, {93, 2}},
    {{2, 0}, {188, 0}, {0, 2}, {190, 2}}, {{1, 0}, {189, 0}, {3, 2}, {187, 2}},
    {{2, 0}, {282, 0}, {0, 2}, {284, 2}}, {{1, 0}, {283, 0}, {3, 2}, {281, 2}},
};

// Command name box top-left corners, by command.
const int16_t k_name_box[7][2] = {{108, 122}, {140, 62}, {140, 142}, {88, 101}, {191, 101}, {88, 70}, {191, 70}};

struct Rgb {
    uint8_t r, g, b;
};

// The primitive is built in place at the shared cursor, so each helper must commit what it built,
// with the size of the same type, before another one is begun.
template <typename P>
P* at_cursor() {
    return reinterpret_cast<P*>(g_prim_cursor);
}

// The word holds both the blend mode and the sheet's texture page, so calling this for the blend
// alone also points later sprites back at the sheet.
void draw_mode(int blend) {
    sys_commit_draw_mode(LAYER, plat_texture_page_word(0, blend, SHEET_X, SHEET_Y));
}

// Five bits a channel, red lowest, times 8: 0x03E0 gives (0, 248, 0), so full intensity is 248 and
// not 255. The top bit is ignored.
Rgb rgb15(uint16_t c) {
    return {static_cast<uint8_t>((c & 31) * 8), static_cast<uint8_t>(((c >> 5) & 31) * 8),
            static_cast<uint8_t>(((c >> 10) & 31) * 8)};
}

// The window colour of argument a (0 or 1): entry 4 of its row of the saved colour tables.
Rgb window_rgb(uint8_t a) {
    // Each window colour owns two neighbouring rows, and a picks one by its low bit: colour 3 with
    // a = 1 reads row 23. A colour past the end of the table falls back to the first pair, rows 16
    // and 17.
    int row = 16 + 2 * g_window_colour + (a & 1);
    if (row >= CLUT_ROWS) row = 16 + (a & 1);
    return rgb15(g_clut_backup[row][4]);
}

Rgb darkened(Rgb c) {
    // Stops at zero, since a channel of 10 less 16 would otherwise wrap to 250 and come out
    // bright.
    auto d = [](uint8_t v) { return static_cast<uint8_t>(v > 16 ? v - 16 : 0); };
    return {d(c.r), d(c.g), d(c.b)};
}

void tile(int x, int y, int w, int h, Rgb c, bool semi) {
    auto* p = at_cursor<PrimTile>();
    plat_init_tile(p);
    p->head.r = c.r, p->head.g = c.g, p->head.b = c.b;
    plat_set_semi_transparent(p, semi);
    p->x = static_cast<float>(x);
    p->y = static_cast<float>(y);
    p->w = static_cast<float>(w);
    p->h = static_cast<float>(h);
    sys_commit_primitive(LAYER, sizeof(PrimTile));
}

// An index outside the table draws nothing. Index 7 is a valid entry of zero width and height.
void sized_tile(int x, int y, uint8_t size, Rgb c, bool semi) {
    if (size >= BTL_FRAME_SIZE_COUNT) return;
    tile(x, y, k_sizes[size][0], k_sizes[size][1], c, semi);
}

void line(int x0, int y0, int x1, int y1, Rgb c, bool semi) {
    auto* p = at_cursor<PrimFlatLine>();
    plat_init_flat_line(p);
    p->head.r = c.r, p->head.g = c.g, p->head.b = c.b;
    plat_set_semi_transparent(p, semi);
    p->v[0].x = static_cast<float>(x0);
    p->v[0].y = static_cast<float>(y0);
    p->v[1].x = static_cast<float>(x1);
    p->v[1].y = static_cast<float>(y1);
    sys_commit_primitive(LAYER, sizeof(PrimFlatLine));
}

void sprite(int x, int y, int u, int v, int w, int h, int clut_x) {
    auto* p = at_cursor<PrimSprite>();
    plat_init_sprite(p);
    // 128 is the neutral shade that leaves the texture's own colours unchanged. The primitive
    // carries a palette but no texture page, which is why callers commit a draw mode first.
    p->head.r = p->head.g = p->head.b = 128;
    p->x = static_cast<float>(x);
    p->y = static_cast<float>(y);
    p->u = static_cast<uint8_t>(u);
    p->v = static_cast<uint8_t>(v);
    p->clut = plat_clut_word(clut_x, CLUT_Y);
    p->w = static_cast<uint16_t>(w);
    p->h = static_cast<uint16_t>(h);
    sys_commit_primitive(LAYER, sizeof(PrimSprite));
}

// Takes opposite corners, not a width and height, and brings its own page, so it does not depend
// on the draw mode that sprite needs.
void textured_quad(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1, uint16_t clut,
                   uint16_t page, uint8_t shade) {
    sys_commit_textured_rect(LAYER, x0, y0, x1, y1, u0, v0, u1, v1, shade, clut, page, false);
}

void piece(int x, int y, uint8_t n, Rgb c, bool semi) {
    if (n >= BTL_FRAME_PIECE_COUNT) return;
    auto* p = at_cursor<PrimFlatQuad>();
    plat_init_flat_quad(p);
    p->head.r = c.r, p->head.g = c.g, p->head.b = c.b;
    plat_set_semi_transparent(p, semi);
    for (int i = 0; i < 4; i++) {
        p->v[i].x = static_cast<float>(x + k_pieces[n][i][0]);
        p->v[i].y = static_cast<float>(y + k_pieces[n][i][1]);
    }
    sys_commit_primitive(LAYER, sizeof(PrimFlatQuad));
}

// The four frame lines of a box from (l, t) to (r, b): top and left semi-transparent in the
// window colour, right and bottom opaque in `far` (the window colour, or darkened on panels).
void frame_lines(int l, int t, int r, int b, Rgb near, Rgb far) {
    line(l, t, r, t, near, true);
    // Starts one pixel below the top line; both are semi-transparent, and a shared corner would be
    // blended twice.
    line(l, t + 1, l, b, near, true);
    line(r, t, r, b, far, false);
    line(l, b, r, b, far, false);
}

// The background and the pieces must be of the same width, and w is that width less 3: 277 goes
// with the 280-wide background 3 and pieces 8 and 9. The fixed offsets fit backgrounds 15 high,
// which end at y + 17 where the bottom piece starts. `top` has to be an even piece, as its bottom
// edge is taken from the next index.
void window_frame(int x, int y, int w, uint8_t background, uint8_t top) {
    draw_mode(0);
    sized_tile(x, y + 2, background, window_rgb(1), true);
    piece(x, y, top, window_rgb(1), true);
    piece(x, y + 17, static_cast<uint8_t>(top + 1), window_rgb(1), true);
    const Rgb c = window_rgb(1);
    frame_lines(x + 2, y + 2, x + w, y + 16, c, c);
}

// The status attribute of a member's name: out of action, another condition, or normal.
uint8_t name_attribute(uint16_t status) {
    // Tested first, so a member who is out and also has other conditions is shown as out.
    if (status & BTL_STATUS_OUT) return BTL_ATTR_OUT;
    if (status & BTL_STATUS_CONDITIONS) return 1;
    return BTL_ATTR_NORMAL;
}

// A member's name from its battle copy of the character record; an empty one is said under the
// record it was copied from.
const uint8_t* member_name(const PartyActor& a) {
    return sys_checked_text(TextSource::RECORD_NAME, a.record_index, a.character.name);
}

uint8_t hp_attribute(uint16_t status) {
    if (status & BTL_STATUS_OUT) return BTL_ATTR_OUT;
    if (status & BTL_STATUS_CRITICAL) return BTL_ATTR_WARNING;
    return BTL_ATTR_NORMAL;
}


}  // namespace

// Top-left corners of the icons at their plain 16-pixel size, relative to the menu's origin.
// Entries 0 to 4 form a cross, 5 and 6 sit in its upper corners.
const int8_t k_command_icon_pos[7][2] = {{16, 16}, {16, 0}, {16, 32}, {0, 16}, {32, 16}, {0, 0}, {32, 0}};

void btl_draw_window_frame_wide(int16_t x, int16_t y) { window_frame(x, y, 277, 3, 8); }
void btl_draw_window_frame_narrow(int16_t x, int16_t y) { window_frame(x, y, 69, 6, 4); }
void btl_draw_window_frame_medium(int16_t x, int16_t y) { window_frame(x, y, 101, 10, 6); }

void btl_draw_caption_box(uint8_t command) {
    // This is the one bound on the index into k_name_box as well, so COMMAND_NAME_COUNT must not
    // grow past its seven rows.
    if (command >= COMMAND_NAME_COUNT) return;
    const int16_t x = k_name_box[command][0], y = k_name_box[command][1];
    window_frame(x, y, 37, 5, 10);
    sys_draw_text(static_cast<uint16_t>(x + 8), static_cast<uint16_t>(y + 3), 0, 8,
                  sys_checked_table_text(COMMAND_NAME_TABLE_FILE, command, g_command_names[command]));
}

void btl_draw_party_status(int16_t x, int16_t y) {
    // Keeps the piece and size indices below in step with the tables: a count of 0 still draws one
    // column, and a count too large cannot run past g_party_actors.
    const int n = std::clamp<int>(g_battle_party_count, 1, PARTY_ACTOR_COUNT);
    const Rgb c = window_rgb(1);
    draw_mode(0);
    // The strip's width follows the member count. With n = 2 the top is piece 14, the bottom piece
    // 15 and the background size 15, all 190 wide; one and three members give 96 and 284.
    piece(x, y, static_cast<uint8_t>((n + 5) * 2), c, true);
    piece(x, y + 24, static_cast<uint8_t>(n * 2 + 11), c, true);
    sized_tile(x, y + 2, static_cast<uint8_t>(n + 13), c, true);
    for (int i = 0; i < n; i++) {
        // Windows 13 onward carry each member's bar lengths: bytes 3 and 5 are the HP gauge and
        // its drain, bytes 4 and 6 the AP line and the red part after it.
        const MenuWindow& w = g_menu_windows[13 + i];
        const CharacterRecord& r = g_party_actors[i].character;
        // Columns are 94 apart, the same step by which the strip's width grows; everything in a
        // column is placed from m, so its first frame line falls at x + 2.
        const int m = x + 20 + 94 * i;
        sized_tile(m, y + 14, BTL_SIZE_GAUGE_BACK, {0, 0, 0}, false);
        btl_draw_gauge(static_cast<int16_t>(m), static_cast<int16_t>(y + 14), w.bytes[3], w.bytes[5], 0);
        // A member without any AP maximum gets no AP line at all, though the AP number is still
        // drawn.
        if (r.current.max_ap != 0) {
            line(m, y + 14, m + w.bytes[4], y + 14, {100, 0, 200}, true);
            if (w.bytes[6] != 0) line(m + w.bytes[4], y + 14, m + w.bytes[4] + w.bytes[6], y + 14, {200, 0, 0}, true);
        }
        sys_draw_small_text(static_cast<uint16_t>(m - 14), static_cast<uint16_t>(y + 5), name_attribute(r.status), 5,
                            member_name(g_party_actors[i]));
        btl_draw_label(static_cast<int16_t>(m + 38), static_cast<int16_t>(y + 6), 1);
        btl_draw_label(static_cast<int16_t>(m - 16), static_cast<int16_t>(y + 14), 0);
        btl_draw_number(static_cast<int16_t>(m + 52), static_cast<int16_t>(y + 15), hp_attribute(r.status), r.hp);
        uint8_t ap_attribute = BTL_ATTR_NORMAL;
        // Zero AP looks the same as being out. The warning limit is a whole-number quarter: with a
        // maximum of 30 it is 7, so 6 warns and 7 does not; a maximum below 4 never warns.
        if (r.ap == 0 || (r.status & BTL_STATUS_OUT))
            ap_attribute = BTL_ATTR_OUT;
        else if (r.ap < r.current.max_ap / 4)
            ap_attribute = BTL_ATTR_WARNING;
        btl_draw_number(static_cast<int16_t>(m + 52), static_cast<int16_t>(y + 8), ap_attribute, r.ap);
        frame_lines(m - 18, y + 2, m + 73, y + 23, c, c);
    }
}

static uint8_t icon_shade(uint8_t icon) {
    // The party test comes first so that the flags are looked up for a member only. With bit 0x2
    // set, icons 2 and 3 are drawn at half brightness.
    const bool dragon = btl_is_party(g_input_member_id) && (*btl_combatant(g_input_member_id).flags & 0x2);
    return dragon && (icon == 2 || icon == 3) ? 64 : 128;
}

void btl_draw_command_icons(int16_t x, int16_t y) {
    const uint8_t lit = g_command_cursor;
    for (uint8_t i = 0; i < 5; i++) {
        // The icon under the cursor is left for the next step, which may use its big picture.
        if (i == lit) continue;
        // The size is what an icon has grown beyond 16 pixels, and half of it is taken off the
        // position to keep the centre still: size 8 draws 24 by 24, moved 4 left and up.
        const int s = g_command_icon_size[i];
        sys_draw_large_icon(i, static_cast<int16_t>(x + k_command_icon_pos[i][0] - s / 2),
                            static_cast<int16_t>(y + k_command_icon_pos[i][1] - s / 2), static_cast<int16_t>(s + 16),
                            static_cast<int16_t>(s + 16), icon_shade(i));
    }
    // A cursor on 5 or 6 skips this step: the first five are then all drawn plain, and the last
    // loop handles those two.
    if (lit < 5) {
        const int s = g_command_icon_size[lit];
        const int px = x + k_command_icon_pos[lit][0], py = y + k_command_icon_pos[lit][1];
        if (s != 0)
            btl_draw_big_command_icon(lit, static_cast<int16_t>(px - s / 2), static_cast<int16_t>(py - s / 2),
                                      static_cast<int16_t>(s + 16), static_cast<int16_t>(s + 16), icon_shade(lit));
        else
            sys_draw_large_icon(lit, static_cast<int16_t>(px), static_cast<int16_t>(py), 16, 16, icon_shade(lit));
    }
    for (uint8_t i = 5; i < 7; i++) {
        const int s = g_command_icon_size[i];
        // Icons 5 and 6 have no plain form here; at size 0 they are hidden.
        if (s == 0) continue;
        btl_draw_big_command_icon(i, static_cast<int16_t>(x + k_command_icon_pos[i][0] - s / 2),
                                  static_cast<int16_t>(y + k_command_icon_pos[i][1] - s / 2),
                                  static_cast<int16_t>(s + 16), static_cast<int16_t>(s + 16), 128);
    }
}

// The pictures are 24 by 24, set 32 apart on a page of their own. That page stays in the draw mode
// afterwards, so a sprite from the usual sheet needs draw_mode again. In the palette word 0x7800
// is row 480 shifted left by 6, the same row as CLUT_Y, and the low bits count steps of 16: 8
// means x = 128.
void btl_draw_big_command_icon(uint8_t icon, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade) {
    static const uint8_t k_clut[7] = {8, 9, 8, 9, 8, 8, 8};
    const uint16_t page = plat_texture_page_word(0, 0, 256, 256);
    sys_commit_draw_mode(LAYER, page);
    const uint8_t c = icon < 7 ? k_clut[icon] : 8;
    textured_quad(x, y, x + w, y + h, icon * 32, 224, icon * 32 + 24, 248, static_cast<uint16_t>((c & 63) | 0x7800),
                  page, shade);
}

// The panel body of an enemy or a member: background 8 with pieces 2 and 3.
static void panel_shadow(int x, int y) {
    draw_mode(0);
    sized_tile(x + 4, y + 8, 8, window_rgb(1), true);
    piece(x + 4, y + 6, 2, window_rgb(1), true);
    piece(x + 4, y + 25, 3, window_rgb(1), true);
}

static void panel_body(int x, int y, bool semi) {
    // `semi` chooses blend and colour together. An opaque body is not blended itself, but mode 1
    // stays set for semi-transparent lines drawn after it until another draw mode is committed.
    draw_mode(semi ? 0 : 1);
    const Rgb c = window_rgb(semi ? 1 : 0);
    sized_tile(x, y + 2, 8, c, semi);
    piece(x, y, 2, c, semi);
    piece(x, y + 19, 3, c, semi);
}

static void enemy_panel(int x, int y, uint8_t enemy_id, bool checked) {
    // Enemy ids start at 3, so this check has to come before the subtraction that turns the id
    // into an array index.
    if (!btl_is_enemy(enemy_id)) return;
    const EnemyCombatant& e = g_enemy_combatants[enemy_id - 3];
    if (!checked) panel_shadow(x, y);
    panel_body(x, y, checked);
    sized_tile(x + 6, y + 11, BTL_SIZE_GAUGE_BACK, {0, 0, 0}, false);
    if (e.details_known == 1) {
        // Windows 5 to 12 are searched without stopping, so the highest active one for this enemy
        // supplies the gauge. Without a window the gauge is drawn with zero length.
        const MenuWindow* w = nullptr;
        for (int s = 5; s <= 12; s++)
            if (g_menu_windows[s].active && g_menu_windows[s].bytes[2] == enemy_id) w = &g_menu_windows[s];
        btl_draw_gauge(static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 10), w ? w->bytes[3] : 0,
                       w ? w->bytes[5] : 0, 1);
    } else {
        // Cell 10 of the small digits, the same placeholder btl_draw_number shows for 0xFFFF,
        // stands in for the gauge while the details are not known.
        sprite(x + 36, y + 12, 10 * 6 + 176, 216, 6, 5, 0);
    }
    // The unchecked panel always carries its name; the checked one leaves it to a single panel
    // among enemies of the same kind.
    if (!checked || btl_enemy_name_shown(static_cast<uint8_t>(enemy_id - 3)))
        sys_draw_small_text(static_cast<uint16_t>(x + 4), static_cast<uint16_t>(y + 3), 0, 8,
                            sys_checked_text(TextSource::ENEMY_NAME, e.enemy_data, e.name));
    const Rgb c = window_rgb(1);
    frame_lines(x + 2, y + 2, x + 73, y + 18, c, checked ? c : darkened(c));
}

void btl_draw_enemy_name_panel(int16_t x, int16_t y, uint8_t enemy_id) { enemy_panel(x, y, enemy_id, false); }
void btl_draw_enemy_name_panel_checked(int16_t x, int16_t y, uint8_t enemy_id) { enemy_panel(x, y, enemy_id, true); }

void btl_draw_member_panel(int16_t x, int16_t y, uint8_t member) {
    if (member >= PARTY_ACTOR_COUNT) return;
    const CharacterRecord& r = g_party_actors[member].character;
    panel_shadow(x, y);
    panel_body(x, y, false);
    sys_draw_small_text(static_cast<uint16_t>(x + 4), static_cast<uint16_t>(y + 2), name_attribute(r.status), 5,
                        member_name(g_party_actors[member]));
    btl_draw_label(static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 10), 0);
    const uint8_t attribute = hp_attribute(r.status);
    btl_draw_number(static_cast<int16_t>(x + 20), static_cast<int16_t>(y + 12), attribute, r.hp);
    // The slash is greyed with an out member but does not take the warning attribute the two
    // numbers around it can have.
    sys_draw_ascii_large(static_cast<int16_t>(x + 40), static_cast<int16_t>(y + 10),
                         (r.status & BTL_STATUS_OUT) ? BTL_ATTR_OUT : BTL_ATTR_NORMAL, "/");
    btl_draw_number(static_cast<int16_t>(x + 48), static_cast<int16_t>(y + 12), attribute, r.current.max_hp);
    const Rgb c = window_rgb(1);
    frame_lines(x + 2, y + 2, x + 73, y + 18, c, darkened(c));
}

// The low bit of `semi` selects the colour row as well as transparency, so 2 acts as 0. No draw
// mode is committed: the caller's current blend applies.
void btl_draw_frame_piece(int16_t x, int16_t y, uint8_t n, uint8_t semi) { piece(x, y, n, window_rgb(semi), semi & 1); }

void btl_draw_frame_background(int16_t x, int16_t y, uint8_t size, uint8_t semi) {
    sized_tile(x, y, size, window_rgb(semi), semi & 1);
}

void btl_draw_rect(int16_t x, int16_t y, uint8_t size, uint16_t colour15, uint8_t semi) {
    if (semi & 1) draw_mode(1);  // added to the screen behind it: a flash
    sized_tile(x, y, size, rgb15(colour15), semi & 1);
}

// One 7-texel column is stretched to each length, and the drain begins where the gauge ends:
// length 40 and drain 10 cover x to x + 40 and x + 40 to x + 50. The style changes only the main
// part; the drain keeps its own texture and palette.
void btl_draw_gauge(int16_t x, int16_t y, int16_t length, int16_t drain, uint8_t style) {
    const uint16_t page = plat_texture_page_word(0, 0, SHEET_X, SHEET_Y);
    const int u = style == 0 ? 144 : 128;
    textured_quad(x, y, x + length, y + 7, u, 216, u + 7, 223, plat_clut_word(style == 0 ? 224 : 176, CLUT_Y), page, 128);
    textured_quad(x + length, y, x + length + drain, y + 7, 152, 216, 159, 223, plat_clut_word(176, CLUT_Y), page, 128);
}

void btl_draw_label(int16_t x, int16_t y, uint8_t n) {
    draw_mode(0);
    sprite(x, y, n * 16, 216, 16, 8, 0);
}

// Each character but a space of the formatted value as one sprite; ':' is the placeholder.
static void digits(int x, int y, uint8_t attribute, const char* s, int w, int h, int advance, int v, bool large) {
    draw_mode(0);
    for (; *s; s++, x += advance) {
        // A space draws nothing but still advances x, which keeps padded numbers aligned on the
        // right.
        if (*s == ' ') continue;
        const uint8_t digit = static_cast<uint8_t>(*s - '0');
        // Small digits are 6 texels apart from 176, large ones 8 apart from 176: a 5 is at 206 or
        // 216. The small ':' works because it follows '9' in ASCII, giving cell 10 at 236.
        const int u = large ? static_cast<uint8_t>((digit + 22) * 8) : static_cast<uint8_t>(digit * 6 + 176);
        sprite(x, y, u, v, w, h, attribute * 16);
    }
}

// Padding to four places puts 57 at x + 10 and x + 15; a longer value runs on to the right. The
// placeholder is a single character and so appears at x itself.
void btl_draw_number(int16_t x, int16_t y, uint8_t attribute, int32_t value) {
    char s[16];
    if (value == 0xFFFF)
        std::snprintf(s, sizeof s, ":");
    else
        std::snprintf(s, sizeof s, "%4d", static_cast<int>(value));
    digits(x, y, attribute, s, 6, 5, 5, 216, false);
}

void btl_draw_number_large(int16_t x, int16_t y, uint8_t attribute, int32_t value) {
    char s[16];
    std::snprintf(s, sizeof s, "%3d", static_cast<int>(value));
    digits(x, y, attribute, s, 8, 8, 8, 208, true);
}

// Cells are 24 wide from u = 104, and the start must fit a byte: n = 5 covers 224 to 248, while 7
// would wrap round to 16.
void btl_draw_wide_label(int16_t x, int16_t y, uint8_t attribute, uint8_t n) {
    draw_mode(0);
    sprite(x, y, static_cast<uint8_t>(n * 24 + 104), 208, 24, 8, attribute * 16);
}

void btl_draw_dim_screen() {
    // Mode 2 subtracts the tile's colour from what is behind it, so each channel loses 40 and
    // stops at black.
    draw_mode(2);
    tile(0, 0, 960, 240, {40, 40, 40}, true);
}

// The colour is packed with red in the lowest byte and the top byte unused: 0x402010 takes 16 from
// red, 32 from green and 64 from blue.
void btl_draw_dim_rect(int16_t x, int16_t y, uint8_t size, uint32_t colour) {
    draw_mode(2);
    sized_tile(x, y, size,
               {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16)},
               true);
}

void btl_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b) {
    draw_mode(0);
    line(x0, y0, x1, y1, {r, g, b}, true);
}

// Differs from btl_draw_line in the blend: this one adds its colour to the screen, that one mixes
// the two. Both are semi-transparent.
void btl_draw_line_translucent(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b) {
    draw_mode(1);
    line(x0, y0, x1, y1, {r, g, b}, true);
}

void btl_draw_flat_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t r, uint8_t g, uint8_t b) {
    line(x0, y0, x1, y1, {r, g, b}, false);
}

// Of several windows showing enemies with the same seen_index, only the highest-numbered keeps the
// name. With such enemies in windows 5, 6 and 7, the first two find a later match and return
// false, and 7 returns true. A slot out of range or without a window counts as shown.
bool btl_enemy_name_shown(uint8_t enemy_slot) {
    if (enemy_slot >= ENEMY_COMBATANTS) return true;
    const uint8_t id = static_cast<uint8_t>(enemy_slot + 3);
    int own = -1;
    for (int s = 12; s >= 5; s--)
        if (g_menu_windows[s].active && g_menu_windows[s].bytes[2] == id) {
            own = s;
            break;
        }
    if (own < 0) return true;
    const uint8_t kind = g_enemy_combatants[enemy_slot].seen_index;
    for (int s = own + 1; s <= 12; s++) {
        const MenuWindow& w = g_menu_windows[s];
        // Windows in sub-state 2 or 3 do not count, so an earlier window gets the name even while
        // they are still active.
        if (!w.active || w.sub_state == 2 || w.sub_state == 3) continue;
        if (!btl_is_enemy(w.bytes[2])) continue;
        if (g_enemy_combatants[w.bytes[2] - 3].seen_index == kind) return false;
    }
    return true;
}

// The icons' origin (136, 88) is repeated here while k_name_box holds screen positions, so moving
// the menu means changing both. With `all` set, the icons ignore the cursor, their sizes and the
// shading, and the party strip is left out.
void btl_draw_command_help(bool all) {
    if (!all) {
        btl_draw_command_icons(136, 88);
        btl_draw_caption_box(g_command_cursor);
        btl_draw_party_status(g_menu_windows[1].x, g_menu_windows[1].y);
        return;
    }
    for (uint8_t i = 0; i < 7; i++) {
        sys_draw_large_icon(i, static_cast<int16_t>(136 + k_command_icon_pos[i][0]),
                            static_cast<int16_t>(88 + k_command_icon_pos[i][1]), 16, 16, 128);
        btl_draw_caption_box(i);
    }
}

// Width and height are free for the background and lines, but pieces 8 and 9 are always 280 wide,
// so the edges meet only at that width. A height of 15 then gives the same layout as the wide
// window frame.
void btl_draw_results_frame(int16_t x, int16_t y, int16_t width, int16_t height) {
    const Rgb c = window_rgb(1);
    draw_mode(0);
    tile(x, y + 2, width, height, c, true);
    piece(x, y, 8, c, true);
    piece(x, y + height + 2, 9, c, true);
    frame_lines(x + 2, y + 2, x + width - 3, y + height + 1, c, c);
}
