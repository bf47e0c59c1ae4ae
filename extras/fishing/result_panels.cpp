// The result and summary panels of a catch, the quit and inventory-full panels and the dimmer.
#include <cstdio>
#include <cstring>

#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/fx_draw.h"
#include "extras/extras.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_panels.h"
#include "platform/frame_loop.h"

// Draws the result panels of a catch and the borders of other windows from numbered panel sprites
// and area texts. Positions come from the caller, or from a slide count that pushes parts off the
// screen, so nothing here remembers where a panel stands. The points panel also works out the
// grade and leaves it in g_fishing_grade, while the record badge reads the new-record flag and the
// frame counter. The quit and inventory-full panels and mini_draw_panel_frame share panel_frame
// for their borders.
uint8_t g_fishing_grade;

constexpr int FISH_NAME_BYTES = 16;

static void sprite(uint8_t entry, int x, int y) {
    mini_add_panel_sprite(entry, PANEL_LAYER, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

static void area_text(uint16_t n, int x, int y) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), TEXT_NORMAL, 255, sys_area_text(n));
}

static void number(const char* format, int value, int x, int y) {
    char s[8];
    std::snprintf(s, sizeof s, format, value);
    sys_draw_ascii_large(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, s);
}

void mini_draw_result_header(int16_t x, int16_t y) {
    mini_add_panel_draw_mode(0, PANEL_LAYER);
    sprite(0, x + 8, y);
    sprite(1, x + 264, y);
}

void mini_draw_fish_portrait(int16_t x, int16_t y, uint8_t kind) {
    mini_add_panel_draw_mode(1, PANEL_LAYER);
    PrimSprite* s = mini_add_panel_sprite(2, PANEL_LAYER, x, y);
    if (!s || kind == FISH_KIND_UNKNOWN) return;  // a kind not caught keeps the sprite's own picture
    // Portraits lie four to a row, 64 x 40 each, and the palette number packs row * 64 + column
    // with sixteen columns to a row. Kind 22 gives u 128, v 200 and clut 492 * 64 + 6 = 31494.
    s->u = static_cast<uint8_t>((kind & 3) * 64);
    s->v = static_cast<uint8_t>((kind >> 2) * 40);
    s->clut = static_cast<uint16_t>((491 + (kind >> 4)) * 64 + (kind & 15));
}

// A fish's name: the item's, kind 22's fixed name, or eight question marks for a kind not caught.
static void fish_name(uint8_t kind, uint8_t out[FISH_NAME_BYTES + 1]) {
    // Clearing all 17 bytes first leaves a zero after a name that fills its 16, and after the
    // eight question marks.
    std::memset(out, 0, FISH_NAME_BYTES + 1);
    if (kind == FISH_KIND_UNKNOWN) std::memset(out, '?', 8);
    else if (kind == FISH_KIND_TRADE) std::memcpy(out, g_fish_kind22_name, FISH_NAME_BYTES);
    else std::memcpy(out, sys_item_record(0, FISH_ITEM_FIRST + kind), FISH_NAME_BYTES);
}

void mini_draw_item_name_count(uint8_t kind, uint16_t size, int16_t slide) {
    mini_add_panel_draw_mode(1, PANEL_LAYER);
    // At slide 0 the parts rest; a further step lifts the name by 20 pixels and pushes the two
    // side sprites 25 outward. At slide 4 they stand at y -14, x -68 and x 324.
    sprite(3, 104, 66 - 20 * slide);
    sprite(4, 32 - 25 * slide, 112);
    sprite(5, 224 + 25 * slide, 112);
    uint8_t name[FISH_NAME_BYTES + 1];
    fish_name(kind, name);
    sys_draw_text(112, static_cast<uint16_t>(69 - 20 * slide), TEXT_NORMAL, 15, name, sizeof name);
    if (kind == FISH_KIND_UNKNOWN) return;
    number("%3d", size, 39 - 25 * slide, 115);
    number("%3d", mini_fish_points_for(kind, size), 231 + 25 * slide, 115);
}

// Point thresholds of the grades 1..12.
static const uint16_t k_grade_thresholds[12] = {100, 300, 500, 1000, 1500, 2000, 3000, 4000, 5000, 7000, 9000, 9500};

struct GradePicture {
    uint8_t sprite;
    uint8_t star_offset;
};
// By group of three grades; grade 12 alone.
static const GradePicture k_grade_pictures[5] = {{8, 56}, {9, 58}, {10, 73}, {11, 78}, {73, 40}};

void mini_draw_points_panel(int16_t x, int16_t y) {
    mini_add_panel_draw_mode(3, PANEL_LAYER);
    sprite(6, x, y);
    sprite(7, x + 88, y);
    const uint16_t points = mini_fishing_points();
    uint8_t grade = 0;
    // The grade is the number of thresholds reached, so 1600 points pass five of them for grade 5.
    // That is picture group 5 / 3 = 1 with 5 % 3 = 2 stars; 9500 or more gives grade 12, the fifth
    // picture and no star.
    for (uint16_t t : k_grade_thresholds)
        if (points >= t) grade++;
    g_fishing_grade = grade;
    const GradePicture& g = k_grade_pictures[grade / 3];
    const int stars = grade == 12 ? 0 : grade % 3;
    sprite(g.sprite, x + 29, y + 29);
    if (stars >= 1) sprite(72, x + g.star_offset + 29, y + 33);
    if (stars >= 2) sprite(72, x + g.star_offset + 36, y + 33);
    number("%4d", points, x + 61, y + 9);
}

void mini_draw_message_strip(int16_t x, int16_t y, uint16_t text) {
    mini_add_panel_draw_mode(3, PANEL_LAYER);
    sprite(12, x, y);
    if (text != PANEL_NO_TEXT) area_text(text, x + 10, y + 8);
}

void mini_draw_record_badge() {
    // Bit 3 of the frame counter flips every 8 counts, which makes the badge blink: 8 on, 8 off.
    if (!g_catch_new_record || !(g_frame_counter & 8)) return;
    mini_add_panel_draw_mode(3, PANEL_LAYER);
    sprite(71, 26, 92);
}

void mini_dim_screen() {
    mini_add_panel_draw_mode(4, 2);
    fx_draw_tile(fx_to_layer(2), 0, 0, 320, 240, FxColour{32, 32, 32}, true);
}

// A window box w x h with the panel frame: top sprites 37, `top` x 38 from x + 32, 39 at x39
// and 40; the side pieces; along the bottom (at bottom_y) 48, `bottom` x 49 from x + 8, 50.
struct PanelFrame {
    int w, h, top, x39, bottom, bottom_y, side_height;
};

// Callers that draw their own window box pass with_box false and get the border alone. The right
// edge follows from the number of bottom pieces: 11 of them put it at x + 96.
static void panel_frame(int x, int y, const PanelFrame& f, bool with_box = true) {
    if (with_box)
        sys_draw_window_box(static_cast<int16_t>(x), static_cast<int16_t>(y + 1), static_cast<int16_t>(f.w),
                            static_cast<int16_t>(f.h), 128, g_window_colour);
    mini_add_panel_draw_mode(9, PANEL_LAYER);
    const int right = x + 8 + 8 * f.bottom;
    sprite(37, x, y);
    for (int i = 0; i < f.top; ++i) sprite(38, x + 32 + 8 * i, y);
    sprite(39, x + f.x39, y);
    sprite(40, right, y);
    mini_draw_box_piece(static_cast<int16_t>(x), static_cast<int16_t>(y + 24), static_cast<int16_t>(f.side_height), 0);
    mini_draw_box_piece(static_cast<int16_t>(right), static_cast<int16_t>(y + 24), static_cast<int16_t>(f.side_height), 1);
    sprite(48, x, y + f.bottom_y);
    for (int i = 0; i < f.bottom; ++i) sprite(49, x + 8 + 8 * i, y + f.bottom_y);
    sprite(50, right, y + f.bottom_y);
}

void mini_draw_panel_frame(int16_t x, int16_t y, int16_t w, int16_t h) {
    // Smaller sizes are refused, because the piece counts and the side height are worked out by
    // subtraction. At 138 x 58 the result is 15 bottom and 10 top pieces, x39 104, bottom_y 56 and
    // side height 26.
    if (w < 64 || h < 40) return;
    const int bottom = (w - 12) / 8;
    panel_frame(x, y, PanelFrame{w, h, (w - 56) / 8, 8 + 8 * bottom - 24, bottom, h - 2, h - 32}, false);
}

void mini_draw_quit_panel(int16_t x, int16_t y) {
    panel_frame(x, y, PanelFrame{100, 56, 8, 72, 11, 56, 32});
    area_text(61, x + 40, y + 6);
    area_text(62, x + 6, y + 25);
    area_text(63, x + 6, y + 41);
}

void mini_draw_full_panel(int16_t x, int16_t y) {
    panel_frame(x, y, PanelFrame{179, 66, 15, 152, 21, 64, 40});
    area_text(60, x + 50, y + 6);
    area_text(65, x + 6, y + 25);
}
