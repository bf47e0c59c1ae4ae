// The community menu's picture: the help bar, the main window with the idle strip, the job boxes
// and the eight tiles, the status line, the member panel, the kind and variant lists and the
// cursor frame. Sprites come from texture page 30, which the menu's data file loads.
#include <algorithm>
#include <cstdio>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "extras/community/commu_menu.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "platform/packets.h"

namespace {

// Paints the community menu from shared globals such as g_commu_menu, g_commu_buildings and the
// screen state and step, and changes none of them. mini_commu_draw_menu is the entry point: it
// lays down the empty boxes, then the sprites, then the texts, and last the frames, panel and
// lists that the current state and step call for. Everything is placed by page number: 0 is the
// idle strip, tiles start at 1 (so building slot s is page s + 1), and the job boxes start at
// COMMU_JOB_OUTSIDE. Frame boxes, member positions and aptitudes are all worked out from that
// number.
constexpr uint8_t k_layer = 1;
constexpr FxColour k_grey = {128, 128, 128};
constexpr uint8_t k_menu_page = 30;

struct MenuSprite {
    uint8_t u, v, w, h;
    uint8_t clut_x;    // pixels
    // Added to 480 in sprite(), so 1 means palette row 481.
    uint8_t clut_row;  // less 480
};
constexpr MenuSprite k_sprites[] = {
    {0, 216, 32, 40, 128, 1},  {240, 224, 8, 16, 160, 1}, {64, 240, 24, 16, 144, 1}, {32, 224, 40, 16, 144, 1},
    {88, 240, 40, 16, 144, 1}, {128, 240, 40, 16, 144, 1}, {0, 192, 8, 8, 112, 2},   {8, 192, 8, 8, 112, 2},
    {16, 192, 8, 8, 112, 2},   {0, 200, 8, 8, 112, 2},
};
// Indices into k_sprites, so the order must match that table. SPRITE_JOB_LABEL is the first of
// three consecutive entries, picked by adding the job box number 0 to 2.
enum : uint8_t { SPRITE_TILE_LABEL = 0, SPRITE_MEMBER = 1, SPRITE_RATING = 2, SPRITE_JOB_LABEL = 3 };
// Indexed by building kind less COMMU_KIND_DEVELOPMENT, giving the icon number for icon(). For a
// shop the value is only the first of three icons, since draw_tile_sprites adds the variant to it.
constexpr uint8_t k_icons[COMMU_KIND_COUNT] = {0, 8, 11, 6, 7, 2, 5, 3, 4, 1};
constexpr uint8_t k_icon_clut_x[12] = {160, 160, 144, 144, 144, 160, 144, 144, 144, 144, 144, 144};

// Corner coordinates of a page's cursor frame. A tile that is not open starts from closed_x and
// closed_y instead of x and y, while right and bottom serve both cases.
struct PageBox {
    int16_t x, y, closed_x, closed_y, right, bottom;
};

FxTarget layer() { return fx_to_layer(k_layer); }

// Selects texture page 30, which works out to x 896, y 256 in video memory. sprite() and icon()
// pass no page of their own, so they depend on this having been committed to the layer before
// them.
void page_mode() { fx_draw_mode(layer(), 0, 0, (k_menu_page % 16) * 64, (k_menu_page / 16) * 256, 0); }

void sprite(uint8_t n, int16_t x, int16_t y) {
    const MenuSprite& s = k_sprites[n];
    fx_draw_sprite(layer(), x, y, s.w, s.h, s.u, s.v, plat_clut_word(s.clut_x, 480 + s.clut_row), k_grey, false);
}

void icon(uint8_t n, int16_t x, int16_t y) {
    // Icons sit ten to a row, and the second row starts 13 columns further on; the cast to 8 bits
    // wraps the result into the page. Icon 0 gives u 80, v 224; icon 11 gives 19 * 16 = 304, which
    // wraps to 48, with v 240.
    const uint8_t u = static_cast<uint8_t>(((n % 10) + 13 * (n / 10) + 5) * 16);
    const uint8_t v = static_cast<uint8_t>((n / 10 + 14) * 16);
    fx_draw_sprite(layer(), x, y, 16, 16, u, v, plat_clut_word(k_icon_clut_x[std::min<uint8_t>(n, 11)], 481), k_grey, false);
}

void text(int x, int y, uint8_t attribute, const uint8_t* t) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), attribute, 255, t);
}
// A name put together in a buffer of the caller's: drawn no further than the buffer.
void name_text(int x, int y, uint8_t attribute, const uint8_t* t, size_t size) {
    sys_draw_text(static_cast<uint16_t>(x), static_cast<uint16_t>(y), attribute, 255, t, size);
}

bool is_tile(uint8_t p) { return p >= 1 && p <= COMMU_BUILDING_COUNT; }

// Expects 0, a tile page or a job page; numbers past the third job box are held to it. Page 6 is
// column 1, row 1, so its open box runs from (106, 168) to (124, 208) and its closed one starts at
// (84, 189). The right and bottom edges agree with tile_origin plus the 40-pixel tile size, so the
// two must be changed together.
PageBox page_box(uint8_t p) {
    if (p == 0) return {32, 56, 32, 56, 200, 72};
    if (is_tile(p)) {
        const int c = (p - 1) % 4, r = (p - 1) / 4;
        const int16_t y = r ? 168 : 107, cy = r ? 189 : 128, bottom = r ? 208 : 147;
        return {static_cast<int16_t>(54 + 52 * c), y, static_cast<int16_t>(32 + 52 * c), cy,
                static_cast<int16_t>(72 + 52 * c), bottom};
    }
    const int j = std::min(p - COMMU_JOB_OUTSIDE, 2);
    return {278, static_cast<int16_t>(54 + 54 * j), 242, static_cast<int16_t>(66 + 54 * j), 290,
            static_cast<int16_t>(102 + 54 * j)};
}

// The member chosen on the current page, 255 when none.
uint8_t chosen_member() {
    const uint8_t p = g_event_routine_param;
    // On a tile page entry 0 is not a member, so members count from entry 1 and entry 0 ends up as
    // 255. On the other pages entry 0 is already the first member.
    const int n = is_tile(p) ? g_commu_menu.entry - 1 : g_commu_menu.entry;
    return n < 0 ? 255 : mini_commu_member_on_page(p, static_cast<uint8_t>(n));
}

void draw_help_text() {
    if (g_commu_help_id != COMMU_HELP_NONE) text(29, 21, TEXT_NORMAL, sys_area_text(g_commu_help_id));
    // While the build question is up, a pulsing block marks the selected answer: 25 pixels wide at
    // x 208 for yes, 37 wide at x 244 for no. These positions belong to the wording of text 61 and
    // must follow it if it changes.
    if (g_commu_help_id == 61 && g_commu_screen_step == COMMU_STEP_CONFIRM_BUILD) {
        const uint8_t v = mini_commu_pulse();
        const bool yes = g_commu_menu.yes_no == 0;
        fx_draw_tile(fx_to_layer(0), yes ? 208 : 244, 22, yes ? 25 : 37, 12, FxColour{v, v, 0}, true);
    }
}

void draw_members_of(uint8_t p) {
    const uint8_t n = mini_commu_count_on_page(p);
    for (uint8_t i = 0; i < n; ++i) {
        int16_t x, y;
        mini_commu_member_sprite_at(p, i, &x, &y);
        // A negative x means mini_commu_member_sprite_at has no place for this member, as happens
        // past the slot limit of a tile.
        if (x >= 0) sprite(SPRITE_MEMBER, x, y);
    }
}

void draw_status_numbers() {
    char number[8];
    // The clamp keeps the rating to the two characters the field has room for; %2d pads a single
    // digit so that it stays right-aligned.
    std::snprintf(number, sizeof number, "%2d", std::clamp<int>(g_commu_state.rating, 0, 99));
    sys_draw_ascii_large(80, 76, 0, number);
    std::snprintf(number, sizeof number, "%d", std::min<int>(g_commu_state.grade, COMMU_MAX_GRADE));
    sys_draw_ascii_large(152, 76, 0, number);
}

// Top left corner of a 40 by 40 tile, four to a row. Slot 5 gives (84, 168).
void tile_origin(int s, int16_t* x, int16_t* y) {
    *x = static_cast<int16_t>(32 + 52 * (s % 4));
    *y = static_cast<int16_t>(107 + 61 * (s / 4));
}

void draw_tile_boxes() {
    const uint8_t open = mini_commu_open_tiles();
    for (int s = 0; s < COMMU_BUILDING_COUNT; ++s) {
        int16_t x, y;
        tile_origin(s, &x, &y);
        // Slots from the open count upwards are shown dimmed, and draw_tile_sprites stops at the
        // same count, so a closed tile gets no label, icon or members.
        if (s >= open) sys_draw_window_box(x, y, 40, 40, BOX_DIMMED, g_window_colour);
        else sys_draw_cut_window_border(x, y, 40, 40, 1);
    }
}

void draw_tile_sprites() {
    const uint8_t open = mini_commu_open_tiles();
    for (int s = 0; s < open && s < COMMU_BUILDING_COUNT; ++s) {
        int16_t x, y;
        tile_origin(s, &x, &y);
        sprite(SPRITE_TILE_LABEL, static_cast<int16_t>(x - 6), static_cast<int16_t>(y - 16));
        const CommuBuilding& b = g_commu_buildings[s];
        // The range check guards the k_icons lookup: a slot holding any other kind keeps its label
        // and members but gets no icon.
        if (b.kind >= COMMU_KIND_DEVELOPMENT && b.kind <= COMMU_KIND_WORKSHOP) {
            uint8_t n = k_icons[b.kind - COMMU_KIND_DEVELOPMENT];
            // Shop variants 0, 1 and 2 each have their own icon; higher ones share the third.
            if (b.kind == COMMU_KIND_SHOP) n = static_cast<uint8_t>(n + std::min<uint8_t>(b.variant, 2));
            icon(n, static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 1));
        }
        draw_members_of(static_cast<uint8_t>(s + 1));
    }
}

}  // namespace

// A triangle wave over 16 counts of frame_counter, with each level held for two. Counts 0 to 7
// give 255, 255, 191, 191, 127, 127, 63, 63, and counts 8 to 15 climb back up. The XOR reverses
// the direction while bit 3 is clear, so the wave has no jump where it wraps, and every caller
// pulses in step.
uint8_t mini_commu_pulse() {
    const uint8_t counter = g_commu_menu.frame_counter;
    int t = (counter >> 1) & 3;
    if (!(counter & 8)) t ^= 3;
    return static_cast<uint8_t>(63 + 64 * t);
}

// The result is the aptitude index used by the bars of the member panel, 0 to 3, or -1 when the
// page calls for none, as with the idle strip.
int8_t mini_commu_page_aptitude(uint8_t p) {
    if (p == COMMU_JOB_OUTSIDE) return 0;
    if (p == COMMU_JOB_SPECIAL_A || p == COMMU_JOB_SPECIAL_B) return 1;
    if (!is_tile(p)) return -1;
    switch (g_commu_buildings[p - 1].kind) {
    case COMMU_KIND_DEVELOPMENT: case COMMU_KIND_TALK: case COMMU_KIND_WORKSHOP: return 3;
    case COMMU_KIND_SHOP: case COMMU_KIND_INN: case COMMU_KIND_COLLECTOR: return 2;
    case COMMU_KIND_GATHERING: return 0;
    default: return -1;
    }
}

// Gives the position of the i-th member on page p, or -1 in both outputs when there is no place
// for it. Job boxes hold five to a row with rows 7 pixels apart, so i = 7 in the second box lands
// at (262, 129).
void mini_commu_member_sprite_at(uint8_t p, uint8_t i, int16_t* x, int16_t* y) {
    *x = -1;
    *y = -1;
    if (p == 0) {
        *x = static_cast<int16_t>(36 + 8 * i);
        *y = 58;
    } else if (p >= COMMU_JOB_OUTSIDE && p < COMMU_PAGE_COUNT) {
        const int j = p - COMMU_JOB_OUTSIDE;
        *x = static_cast<int16_t>(246 + 8 * (i % 5));
        *y = static_cast<int16_t>(68 + 54 * j + 7 * (i / 5));
    } else if (is_tile(p)) {
        // Offsets inside a tile, chosen first by how many members it holds and then by i, so
        // members shift as others join. The second of two on page 6 stands at (84 + 26, 168 + 24)
        // = (110, 192). There are three rows, so COMMU_MEMBERS_PER_SLOT may not exceed 3 without
        // extending the table.
        static const int8_t k_offsets[3][3][2] = {{{16, 24}}, {{8, 24}, {26, 24}}, {{28, 6}, {8, 24}, {26, 24}}};
        const uint8_t n = std::min<uint8_t>(mini_commu_count_on_page(p), COMMU_MEMBERS_PER_SLOT);
        // This also covers an empty tile, where n - 1 below would index before the table.
        if (i >= n) return;
        const int s = p - 1;
        *x = static_cast<int16_t>(32 + 52 * (s % 4) + k_offsets[n - 1][i][0]);
        *y = static_cast<int16_t>(107 + 61 * (s / 4) + k_offsets[n - 1][i][1]);
    }
}

// Each point of value is 12 pixels long, so 5 points fill the 60-pixel strip of the member panel.
// The bar is two gradients of 2 pixels each, the second mirroring the first, between a quarter of
// the intensity and all of it. Aptitude 0 is red, 1 green, 2 blue, and 3 mixes green and blue.
void mini_commu_draw_aptitude_bar(int16_t x, int16_t y, uint8_t aptitude, uint8_t value, uint8_t intensity) {
    if (value == 0) return;
    const uint8_t q = static_cast<uint8_t>(intensity / 4);
    const bool red = aptitude == 0, green = aptitude == 1 || aptitude == 3, blue = aptitude == 2 || aptitude == 3;
    const auto colour = [&](uint8_t level) {
        return FxColour{red ? level : uint8_t{0}, green ? level : uint8_t{0}, blue ? level : uint8_t{0}};
    };
    const float right = static_cast<float>(x + 12 * value);
    fx_draw_gouraud_rect(layer(), x, y, right, y + 2, colour(q), colour(intensity), false);
    fx_draw_gouraud_rect(layer(), x, y + 2, right, y + 4, colour(intensity), colour(q), false);
}

// Draws nothing for a member number out of range, which includes the 255 that stands for no
// member. A pulsing_aptitude of -1 matches no bar, so all four stay at the steady 128.
void mini_commu_draw_member_panel(uint8_t member, int16_t x, int16_t y, int8_t pulsing_aptitude) {
    if (member >= COMMU_MEMBER_COUNT) return;
    uint8_t name[COMMU_NAME_SIZE + 1];
    mini_commu_read_name(g_commu_member_names[member], COMMU_NAME_SIZE, name);
    // This box lies 4 pixels down and to the right and is drawn first, so the panel proper covers
    // most of it and the rest shows as a shadow.
    sys_draw_window_box(static_cast<int16_t>(x + 4), static_cast<int16_t>(y + 4), 72, 40, BOX_SEMI, g_window_colour);
    sys_draw_window_box(x, y, 72, 38, 0, g_window_colour);
    fx_draw_tile(layer(), x + 6, y + 18, 60, 16, FX_BLACK, false);
    for (int k = 0; k < 4; ++k) {
        const uint8_t intensity = k == pulsing_aptitude ? mini_commu_pulse() : 128;
        mini_commu_draw_aptitude_bar(static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 18 + 4 * k),
                                     static_cast<uint8_t>(k), mini_commu_aptitude(member, k), intensity);
    }
    name_text(x + 6, y + 4, TEXT_NORMAL, name, sizeof name);
}

void mini_commu_draw_kind_list(uint8_t slot) {
    // The level doubles as the number of rows: level 3 offers the first three kinds. The clamp
    // keeps the row loop within the names for the allowed levels even if the stored value is off.
    const uint8_t level = std::clamp<uint8_t>(g_commu_state.level, 1, COMMU_MAX_LEVEL);
    const int16_t x = static_cast<int16_t>(66 + 52 * (slot % 4));
    // The list grows with the level, so its top moves up to keep it on the screen. For the lower
    // tiles at level 4 it runs from 124 to 196; for the upper ones it stays at 106 up to level 4
    // and then rises 9 pixels a level, so level 5 runs from 97 to 185.
    int16_t top = slot >= 4 ? static_cast<int16_t>(172 - 12 * level) : 106;
    if (slot < 4 && level > 4) top = static_cast<int16_t>(106 - 9 * (level - 4));
    sys_draw_window_box(x, top, 48, static_cast<int16_t>(16 * level + 8), 0, g_window_colour);
    for (uint8_t k = 0; k < level; ++k)
        text(x + 6, top + 4 + 16 * k, k == g_commu_menu.target ? TEXT_HIGHLIGHT : TEXT_NORMAL, g_commu_kind_names[k]);
}

void mini_commu_draw_variant_list(uint8_t slot) {
    // The extra 50 clears the 48-pixel kind list with a gap of 2, so this has to follow any change
    // to that list's width.
    const int16_t x = static_cast<int16_t>(66 + 52 * (slot % 4) + 50);
    const int16_t y = slot >= 4 ? 150 : 106;
    const uint8_t menus[2] = {g_commu_menu.variant_menu, g_commu_menu.variant2_menu};
    for (int level = 0; level < 2; ++level) {
        const uint8_t m = menus[level];
        // Only values below 4 name a variant menu; anything else means this column has no list.
        // The two columns are tested separately.
        if (m >= 4) continue;
        const CommuVariantMenu& vm = g_commu_variant_menus[m];
        const int16_t lx = static_cast<int16_t>(x + 64 * level);
        const int chosen = level == 0 ? g_commu_menu.variant : g_commu_menu.variant2;
        sys_draw_window_box(lx, y, 60, static_cast<int16_t>(16 * vm.count + 8), 0, g_window_colour);
        for (uint8_t k = 0; k < vm.count; ++k)
            text(lx + 6, y + 4 + 16 * k, k == chosen ? TEXT_HIGHLIGHT : TEXT_NORMAL, sys_area_text(static_cast<uint16_t>(vm.first_text + k)));
    }
}

void mini_commu_draw_page_frame(uint8_t p, bool steady) {
    const PageBox b = page_box(p);
    const bool closed = is_tile(p) && !mini_commu_tile_open(p);
    const float x = closed ? b.closed_x : b.x, y = closed ? b.closed_y : b.y;
    const uint8_t v = steady ? 255 : mini_commu_pulse();
    const FxColour colour{v, v, 0};
    // Each side is an open bracket: a 6-pixel arm, the full height, and another 6-pixel arm. The
    // middle of the box is left without a line.
    const FxVertex left[4] = {{x + 6, y, 0, {}, 0, 0}, {x, y, 0, {}, 0, 0}, {x, float(b.bottom), 0, {}, 0, 0},
                              {x + 6, float(b.bottom), 0, {}, 0, 0}};
    const FxVertex right[4] = {{float(b.right) - 6, y, 0, {}, 0, 0}, {float(b.right), y, 0, {}, 0, 0},
                               {float(b.right), float(b.bottom), 0, {}, 0, 0}, {float(b.right) - 6, float(b.bottom), 0, {}, 0, 0}};
    fx_draw_polyline4(fx_to_layer(0), left, colour, false);
    fx_draw_polyline4(fx_to_layer(0), right, colour, false);
}

void mini_commu_draw_menu() {
    // Layer 1 draws in commit order: the boxes go first, what lies on them after.
    sys_draw_window_box(20, 18, 280, 19, 0, g_window_colour);
    sys_draw_cut_window_border(22, 20, 275, 15, 0);
    sys_draw_window_box(21, 46, 276, 170, 0, g_window_colour);
    sys_draw_cut_window_border(32, 56, 168, 16, 1);
    for (int j = 0; j < 3; ++j) sys_draw_cut_window_border(242, static_cast<int16_t>(54 + 54 * j), 48, 48, 1);
    draw_tile_boxes();
    // All sprite and icon calls come between this and the texts. Moving one ahead of it would make
    // it sample whichever texture page was set before.
    page_mode();
    draw_tile_sprites();
    draw_members_of(0);
    for (int j = 0; j < 3; ++j) {
        sprite(static_cast<uint8_t>(SPRITE_JOB_LABEL + j), 239, static_cast<int16_t>(51 + 54 * j));
        draw_members_of(static_cast<uint8_t>(COMMU_JOB_OUTSIDE + j));
    }
    sprite(SPRITE_RATING, 48, 76);
    draw_help_text();
    draw_status_numbers();

    const uint8_t current = g_event_routine_param;
    const uint8_t under = mini_commu_cursor_page(g_commu_menu.cursor);
    if (g_commu_screen_state == COMMU_MENU_PICK_PAGE) {
        mini_commu_draw_page_frame(under, false);
        return;
    }
    // From here on a page is open: its own frame is steady, and only the frame of a target page
    // still being chosen pulses.
    if (g_commu_screen_state != COMMU_MENU_PAGE) return;
    mini_commu_draw_page_frame(current, true);
    const uint8_t step = g_commu_screen_step;
    const bool choosing_target = step == COMMU_STEP_PICK_TARGET;
    if (choosing_target) mini_commu_draw_page_frame(under, false);
    const uint8_t member = chosen_member();
    if (member != 255 && step <= COMMU_STEP_PICK_TARGET) {
        // A member other than 255 means chosen_member found an entry of at least 1 on a tile page,
        // so the subtraction cannot wrap here.
        const uint8_t n = static_cast<uint8_t>(is_tile(current) ? g_commu_menu.entry - 1 : g_commu_menu.entry);
        int16_t x, y;
        mini_commu_member_sprite_at(current, n, &x, &y);
        // The panel hangs down and to the right of the member's sprite. With its shadow it covers
        // 76 by 44 pixels, so the limits of 242 and 194 keep it whole on a 320 by 240 screen.
        x = static_cast<int16_t>(std::clamp<int>(x + 10, 0, 320 - 78));
        y = static_cast<int16_t>(std::clamp<int>(y + 18, 0, 240 - 46));
        // While a target is being picked, the bar that pulses is the aptitude of the page under
        // the cursor, so the player can compare it with this member.
        mini_commu_draw_member_panel(member, x, y, choosing_target ? mini_commu_page_aptitude(under) : -1);
    }
    if (is_tile(current) && step >= COMMU_STEP_PICK_KIND) {
        mini_commu_draw_kind_list(static_cast<uint8_t>(current - 1));
        mini_commu_draw_variant_list(static_cast<uint8_t>(current - 1));
    }
}
