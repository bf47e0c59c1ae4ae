// Menu window type 5, the dragon gene menu's windows: the grid panel (slot 21), the mode bar
// (slot 17), the history and registry lists (slots 18 and 19); and the sprite tasks that show the
// gene icons in them (types 9, 10, 13 and 14). The windows read the menu's state; the menu
// drives them through their sub-states.
#include <cstdio>

#include "battle/actors/sprite_tasks.h"
#include "battle/display/battle_windows.h"
#include "battle/display/gene_menu_table.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/menus/dragon_menu.h"
#include "core/data/game_state.h"
#include "core/media/commit.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "core/ui/window_toolkit.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "platform/dispatch.h"
#include "platform/packets.h"

namespace {

using WindowFn = void (*)();

// Draws the dragon gene menu's windows and moves the icon sprites that lie on them.
// btl_window_member_rows picks a handler by the current window's state; the handler sets the
// window up in sub-state 0, slides it in or out in later sub-states and redraws it on every run.
// Setting up also spawns sprite tasks, except for the mode bar. These tasks are not tied to the
// handlers: they read the window's slot for position and scroll, and free themselves once the slot
// no longer shows their window.
constexpr uint8_t LAYER = 1;
constexpr int SHEET_X = 832, SHEET_Y = 256;  // the frame glyphs' alternate set and the form pictures
constexpr int FORM_PICTURE_CLUT_ROW = 506;
constexpr uint8_t PALETTE_SHORT = 7;          // the member's AP is too low
constexpr int SLOT_HISTORY = 18, SLOT_REGISTRY = 19, SLOT_GRID = 21;
// The type chooses which btl_sprite_gene function a task stands for; the history and registry
// icons share record_icon.
constexpr uint8_t TYPE_GENE_ICON = 9, TYPE_GENE_CURSOR = 10, TYPE_HISTORY_ICON = 13, TYPE_REGISTRY_ICON = 14;
constexpr uint8_t ANIMATION_CURSOR_ON = 18, ANIMATION_CURSOR_OFF = 19;

// Frame glyphs of the alternate set.
enum : uint8_t {
    GLYPH_TOP_LEFT = 35, GLYPH_TOP = 36, GLYPH_FILL = 37, GLYPH_TOP_RIGHT = 38,
    GLYPH_BOTTOM_LEFT = 39, GLYPH_BOTTOM = 40, GLYPH_BOTTOM_RIGHT = 41, GLYPH_LEFT = 42, GLYPH_RIGHT = 43,
};

MenuWindow& self() { return *g_current_window; }

uint16_t sheet_page() { return plat_texture_page_word(0, 0, SHEET_X, SHEET_Y); }

// Moves toward `end` by `delta` a frame and stops there; the sub-state stays, the window's state
// rather than a one-off move.
void slide(int16_t& position, int delta, int end) {
    // The sign of delta must point toward end, since the clamp below compares by that sign; a
    // wrong sign would jump straight to end.
    if (position == end) return;
    const int next = position + delta;
    position = static_cast<int16_t>(delta < 0 ? (next <= end ? end : next) : (next >= end ? end : next));
}

// Slides out past `end` and closes; true once closed.
bool slide_out(int16_t& position, int delta, int end) {
    position = static_cast<int16_t>(position + delta);
    // Reaching end exactly also counts as out. The grid leaving to the right goes from 66 to 322
    // in eight steps of 32. After true the caller must return without drawing, as the window is
    // closed.
    if (delta < 0 ? position > end : position < end) return false;
    sys_close_menu_window();
    return true;
}

// A frame of glyphs, `w` by `h` cells: corners, edges and, when `filled`, the inside.
void draw_glyph_frame(int x, int y, int w, int h, bool filled) {
    // The glyphs come from the sheet's texture page, so the draw mode is committed before them.
    sys_commit_draw_mode(LAYER, sheet_page());
    for (int cy = 0; cy < h; cy++)
        for (int cx = 0; cx < w; cx++) {
            // The top and bottom rows are tested before the sides, so the corner cells get corner
            // glyphs. A 24 by 17 frame covers 192 by 136 pixels.
            const bool top = cy == 0, bottom = cy == h - 1, left = cx == 0, right = cx == w - 1;
            uint8_t glyph;
            if (top) glyph = left ? GLYPH_TOP_LEFT : right ? GLYPH_TOP_RIGHT : GLYPH_TOP;
            else if (bottom) glyph = left ? GLYPH_BOTTOM_LEFT : right ? GLYPH_BOTTOM_RIGHT : GLYPH_BOTTOM;
            else if (left) glyph = GLYPH_LEFT;
            else if (right) glyph = GLYPH_RIGHT;
            else if (filled) glyph = GLYPH_FILL;
            else continue;
            sys_draw_frame_glyph(static_cast<int16_t>(x + 8 * cx), static_cast<int16_t>(y + 8 * cy), glyph, FRAME_SET_1);
        }
}

void box(int x, int y, int w, int h) {
    sys_draw_window_box(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h),
                        0, g_window_colour);
}

void ascii(int x, int y, uint8_t palette, const char* text) {
    sys_draw_ascii_small(static_cast<int16_t>(x), static_cast<int16_t>(y), palette, text);
}

// A cost equal to the member's AP can still be paid and keeps palette 0.
uint8_t cost_palette(uint8_t cost) { return btl_gene_member_ap() < cost ? PALETTE_SHORT : 0; }

// Spawns a sprite task of the gene windows; false when the pool is full.
bool spawn_icon(uint8_t type, uint8_t a, uint8_t b) {
    // Callers ignore a full pool: the window still opens, with that icon absent.
    const uint8_t slot = btl_task_spawn(TASK_SPRITE, type);
    if (slot == TASK_NONE) return false;
    BattleTask& t = g_battle_tasks[slot];
    t.owner = OWNER_NONE;
    // The two bytes are the task's parameters: the gene number for a grid icon, row and column for
    // a list icon. They are read back from the same fields when the task runs.
    task_children(t.head) = a;
    task_variant(t.head) = b;
    return true;
}

// ---------------------------------------------------------------------------------------------
// State 0: the grid panel

void grid_panel() {
    MenuWindow& w = self();
    // The side is read again on each run, so the menu can send the panel out on a different side
    // from the one it came in by.
    const bool from_left = w.bytes[GENE_SLIDE_FROM_LEFT] != 0;
    switch (w.sub_state) {
    case 0:
        w.bytes[GENE_FRAME_WIDTH] = 24;
        w.bytes[GENE_FRAME_HEIGHT] = 17;
        // One sprite per gene present in the grid. This happens once, in sub-state 0; returning to
        // it while the panel is open would spawn a second set.
        for (uint8_t g = 0; g < GENE_COUNT; g++)
            if (g_gene_grid[g]) spawn_icon(TYPE_GENE_ICON, g, 0);
        spawn_icon(TYPE_GENE_CURSOR, 0, 0);
        w.sub_state = 1;
        break;
    case 1:
        slide(w.x, from_left ? 32 : -32, 66);
        break;
    case 2:
        if (slide_out(w.x, from_left ? -32 : 32, from_left ? -190 : 322)) return;
        break;
    default:
        break;
    }
    const int x = w.x, y = w.y, cw = w.bytes[GENE_FRAME_WIDTH], ch = w.bytes[GENE_FRAME_HEIGHT];
    draw_glyph_frame(x, y, cw, ch, true);
    // The size follows the frame: 24 by 17 cells gives an inner box of 177 by 97 pixels.
    box(x + 6, y + 33, cw * 8 - 15, ch * 8 - 39);
    box(x + 54, y + 6, 72, 24);
    box(x + 135, y + 10, 48, 16);
    char cost[8];
    std::snprintf(cost, sizeof cost, "%2d", g_gene_ap_cost);
    const uint8_t palette = cost_palette(g_gene_ap_cost);
    ascii(x + 136, y + 12, palette, "AP");
    ascii(x + 160, y + 12, palette, cost);
    if (!btl_gene_grid_cursor_shown()) return;
    // The decide row has a single cursor place in the top strip. Elsewhere the cursor steps by 30
    // by 32 pixels, so column 2, row 1 lands at x + 74, y + 76.
    if (g_gene_grid_row == GENE_DECIDE_ROW)
        sys_draw_menu_cursor(static_cast<int16_t>(x + 14), static_cast<int16_t>(y + 12));
    else
        sys_draw_menu_cursor(static_cast<int16_t>(x + g_gene_grid_column * 30 + 14),
                             static_cast<int16_t>(y + g_gene_grid_row * 32 + 44));
}

// ---------------------------------------------------------------------------------------------
// State 1: the mode bar

void mode_bar() {
    MenuWindow& w = self();
    switch (w.sub_state) {
    case 0:
        // The bar sets its own start, above the screen. From -23 it reaches 41 in four steps of
        // 16.
        w.x = 90;
        w.y = -23;
        w.sub_state = 1;
        break;
    case 1:
        slide(w.y, 16, 41);
        break;
    case 2:
        // Unlike the other windows the bar is not closed here: it waits above the screen, still
        // open, and sub-state 1 brings it down again.
        slide(w.y, -16, -23);
        break;
    default:
        break;
    }
    // The cursor byte carries both the mode and a chosen flag, so the flag is masked off before
    // the mode is used as an index.
    const bool chosen = (g_gene_mode_cursor & GENE_MODE_CHOSEN) != 0;
    const uint8_t mode = g_gene_mode_cursor & static_cast<uint8_t>(~GENE_MODE_CHOSEN);
    for (int k = 0; k < 3; k++) {
        const int bx = w.x + 48 * k;
        box(bx, w.y, 45, 20);
        // Until a mode is chosen the three labels look alike and the cursor marks the mode.
        // Afterwards the chosen box gets the second outline, the other two labels turn grey and
        // the cursor goes.
        const bool highlighted = chosen && k == mode;
        sys_draw_frame_layout(static_cast<int16_t>(bx), w.y, g_gene_menu_table.outlines[highlighted ? 1 : 0], FRAME_SET_1);
        const uint8_t attribute = chosen && !highlighted ? TEXT_GREYED : TEXT_NORMAL;
        sys_draw_text(static_cast<uint16_t>(bx + 4), static_cast<uint16_t>(w.y + 3), attribute, GENE_MODE_LABEL_SIZE,
                      g_gene_menu_table.mode_labels[k]);
    }
    if (!chosen) sys_draw_menu_cursor(static_cast<int16_t>(w.x + 48 * mode), static_cast<int16_t>(w.y + 4));
}

// ---------------------------------------------------------------------------------------------
// States 2 to 4: the history and the registry

const GeneCombo* records_of(int slot, int* count) {
    *count = slot == SLOT_HISTORY ? GENE_HISTORY_COUNT : GENE_REGISTRY_COUNT;
    // Every slot other than the history's gets the registry, so callers must pass one of the two
    // list slots.
    return slot == SLOT_HISTORY ? g_gene_history : g_gene_registry;
}

void draw_form_picture(int x, int y, uint8_t form) {
    const uint8_t p = btl_form_picture(form);
    sys_commit_draw_mode(LAYER, sheet_page());
    // The sprite is built in place at the packet cursor and counts only once it is committed below
    // with its own size, so nothing else may use the cursor in between.
    auto* s = reinterpret_cast<PrimSprite*>(g_prim_cursor);
    plat_init_sprite(s);
    s->head.r = s->head.g = s->head.b = 128;
    s->x = static_cast<float>(x);
    s->y = static_cast<float>(y);
    // Pictures are 40 by 24 texels, six to a row, with 16 colours' room per palette. Picture 8
    // gives u 80, v 24 and palette x 128.
    s->u = static_cast<uint8_t>((p % 6) * 40);
    s->v = static_cast<uint8_t>((p / 6) * 24);
    s->clut = plat_clut_word(p * 16, FORM_PICTURE_CLUT_ROW);
    s->w = 40;
    s->h = 24;
    sys_commit_primitive(LAYER, sizeof(PrimSprite));
}

void draw_list(const char* title) {
    const MenuWindow& w = self();
    // The slot number comes from the window's place in g_menu_windows, so g_current_window must
    // point into that array.
    const int slot = static_cast<int>(g_current_window - g_menu_windows);
    const int x = w.x, y = w.y;
    box(x + 3, y + 3, 137, 130);
    box(x + 3, y + 3, 137, 20);
    box(x + 3, y + 122, 137, 8);
    int n = 0;
    while (title[n]) n++;
    // Each letter moves the start 6 pixels left to centre the title: the four letters of "DATA"
    // start at x + 46.
    sys_draw_ascii_large(static_cast<int16_t>(x + 70 - 6 * n), static_cast<int16_t>(y + 7), 0, title);
    draw_glyph_frame(x, y, w.bytes[GENE_FRAME_WIDTH], w.bytes[GENE_FRAME_HEIGHT], false);
    for (int cy = 1; cy + 1 < w.bytes[GENE_FRAME_HEIGHT]; cy++)
        sys_draw_frame_glyph(static_cast<int16_t>(x + 128), static_cast<int16_t>(y + 8 * cy), GLYPH_RIGHT, FRAME_SET_1);
    int count;
    const GeneCombo* records = records_of(slot, &count);
    const int top = w.word[GENE_LIST_TOP];
    // At most three records show, from the top record on; the second test ends the list early when
    // fewer are left. The printed numbers count from 1.
    for (int r = 0; r < 3 && top + r < count; r++) {
        char number[8];
        std::snprintf(number, sizeof number, "%d", top + r + 1);
        ascii(x + 4, y + (r + 1) * 32, 0, number);
        const GeneCombo& c = records[top + r];
        // Form 0xFF marks an empty record: its number stays visible, but picture, name and cost
        // are left out.
        if (c.form == 0xFF) continue;
        const uint8_t form = c.form & 31;
        draw_form_picture(x + 16, y + r * 32 + 24, form);
        sys_draw_small_text(static_cast<uint16_t>(x + 16), static_cast<uint16_t>(y + r * 32 + 45), TEXT_NORMAL, 16,
                            sys_system_text(btl_form_name_text(form)));
        char cost[8];
        const uint8_t ap = btl_combo_cost(c);
        std::snprintf(cost, sizeof cost, "AP%2d", ap);
        ascii(x + 88, y + r * 32 + 45, cost_palette(ap), cost);
    }
    const int row = w.word[GENE_LIST_ROW];
    // The menu decides per list whether to show a moving cursor, a border around the whole row, or
    // neither. The row is relative to the top record, not an index into the records.
    switch (btl_gene_list_marker(slot)) {
    case GENE_LIST_CURSOR:
        sys_draw_menu_cursor(static_cast<int16_t>(x + 7), static_cast<int16_t>(y + (row + 1) * 32));
        break;
    case GENE_LIST_HIGHLIGHT:
        sys_draw_window_border(static_cast<int16_t>(x + 5), static_cast<int16_t>(y + row * 32 + 24), 121, 32, false);
        break;
    default:
        break;
    }
}

// The list's slides, by sub-state: [0] its icons, [1] in, [2] out and closed, [3] and [4] aside
// and back (the history beside the registry).
struct ListSlides {
    uint8_t icon_type;
    uint8_t frame_width;
    uint16_t records;
    // The sign of a delta gives the direction. The in slide stops at in_end; the out slide closes
    // the window at out_end.
    int16_t in_delta, in_end;
    int16_t out_delta, out_end;
};

void list_window(const ListSlides& s, const char* title) {
    MenuWindow& w = self();
    switch (w.sub_state) {
    case 0:
        w.bytes[GENE_FRAME_WIDTH] = s.frame_width;
        w.bytes[GENE_FRAME_HEIGHT] = 17;
        w.word[GENE_LIST_COUNT] = s.records;
        // Nine icon tasks, three genes for each of three visible rows. They stand for places on
        // screen, not for records, so scrolling needs no new tasks.
        for (uint8_t r = 0; r < 3; r++)
            for (uint8_t c = 0; c < 3; c++) spawn_icon(s.icon_type, r, c);
        w.sub_state = 1;
        break;
    case 1:
        slide(w.x, s.in_delta, s.in_end);
        break;
    case 2:
        if (slide_out(w.x, s.out_delta, s.out_end)) return;
        break;
    case 3:
        // Moving aside takes the list from 91 through 59 and 27 to 17, the last step cut short by
        // the clamp.
        slide(w.x, -32, 17);
        break;
    case 4:
        slide(w.x, 32, 91);
        break;
    default:
        break;
    }
    draw_list(title);
}

// The history comes in from the left and leaves that way; the registry uses the right.
void history_list() { list_window({TYPE_HISTORY_ICON, 16, GENE_HISTORY_COUNT, 32, 91, -32, -165}, "DATA"); }
void registry_list() { list_window({TYPE_REGISTRY_ICON, 24, GENE_REGISTRY_COUNT, -32, 91, 32, 347}, "BEST"); }
// Stops at 163 because the history, moved aside to 17, draws its boxes as far as x 157.
void registry_target() { list_window({TYPE_REGISTRY_ICON, 24, GENE_REGISTRY_COUNT, -32, 163, 32, 323}, "BEST"); }

// The order must match the GENE_WINDOW_ states, which index this table.
const WindowFn k_gene_window_states[] = {grid_panel, mode_bar, history_list, registry_list, registry_target};

// ---------------------------------------------------------------------------------------------
// The icons

ObjectHead& task() { return g_battle_task_current->head; }

bool window_shows(int slot, bool (*state_ok)(uint8_t)) {
    const MenuWindow& w = g_menu_windows[slot];
    // Type and state are tested besides active, because a slot can be taken over by another window
    // and slot 19 serves two states.
    return w.active && w.type == MENU_WINDOW_TYPE_GENES && state_ok(w.state);
}

bool is_grid(uint8_t s) { return s == GENE_WINDOW_GRID; }
bool is_history(uint8_t s) { return s == GENE_WINDOW_HISTORY; }
bool is_registry(uint8_t s) { return s == GENE_WINDOW_REGISTRY || s == GENE_WINDOW_REGISTRY_TARGET; }

// A screen sprite of the icon sheet on the top layer, at (x, y) with animation `animation`.
void show_icon(int x, int y, uint8_t animation) {
    ObjectHead& h = task();
    // The first run sets sheet and animation. Later runs change the animation only when it
    // differs, so an unchanged one keeps advancing instead of starting over.
    if (task_state(h) == 0) {
        fld_set_sprite_sheet(g_gene_menu_table.icon_sprite_sheet);
        h.draw_flags = DRAW_SCREEN_SPACE;
        h.layer = 0;
        fld_set_animation(animation);
        task_state(h) = 1;
    } else {
        fld_set_animation_if_new(animation);
    }
    // Undoes the hiding by record_icon when scrolling brings a filled record back to this place.
    h.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    h.screen_x = static_cast<int16_t>(x);
    h.screen_y = static_cast<int16_t>(y);
    fld_advance_animation();
    fld_queue_sprite();
}

int pick_index(uint8_t gene) {
    // Returns the pick's position, 0 to 2, or -1 when the gene is not picked. The bound of 3 holds
    // even if the pick count is larger.
    for (int j = 0; j < g_gene_pick_count && j < 3; j++)
        if (g_gene_picks[j] == gene) return j;
    return -1;
}

void record_icon(int slot, bool (*state_ok)(uint8_t)) {
    if (!window_shows(slot, state_ok)) {
        btl_task_free_current();
        return;
    }
    const MenuWindow& w = g_menu_windows[slot];
    ObjectHead& h = task();
    const uint8_t row = task_children(h) % 3, column = task_variant(h) % 3;
    int count;
    const GeneCombo* records = records_of(slot, &count);
    // The record follows the scroll: with top record 4, the icons of row 2 show record 6.
    const int k = w.word[GENE_LIST_TOP] + row;
    const uint8_t gene = k < count && records[k].form != 0xFF ? records[k].genes[column] : GENE_NONE;
    if (gene >= GENE_COUNT) {
        // The task hides its sprite but stays alive, since the list may scroll to a record that
        // has a gene here.
        h.flags |= OBJ_HIDDEN;
        return;
    }
    // Row 1, column 2 lies at x + 112, y + 66. Reading w.x on each run makes the icons slide along
    // with the list.
    show_icon(w.x + 68 + 22 * column, w.y + 34 + 32 * row, gene);
}

}  // namespace

void btl_window_member_rows() { dispatch(k_gene_window_states, self().state); }

void btl_sprite_gene_icon() {
    if (!window_shows(SLOT_GRID, is_grid)) {
        btl_task_free_current();
        return;
    }
    const MenuWindow& w = g_menu_windows[SLOT_GRID];
    const uint8_t gene = task_children(task()) % GENE_COUNT;
    // A picked gene moves from its grid cell to the strip at the top, 24 pixels per pick: the
    // second pick sits at x + 89. One sprite serves both places, so the cell looks empty
    // meanwhile.
    const int j = pick_index(gene);
    if (j >= 0)
        show_icon(w.x + 65 + 24 * j, w.y + 18, gene);
    else
        show_icon(w.x + 19 + 30 * (gene % GENE_GRID_COLUMNS), w.y + 48 + 32 * (gene / GENE_GRID_COLUMNS), gene);
}

void btl_sprite_gene_cursor() {
    if (!window_shows(SLOT_GRID, is_grid)) {
        btl_task_free_current();
        return;
    }
    const MenuWindow& w = g_menu_windows[SLOT_GRID];
    // The sprite keeps one place in the top strip; what changes with the grid cursor is its
    // animation.
    show_icon(w.x + 20, w.y + 18, btl_gene_grid_cursor_shown() ? ANIMATION_CURSOR_ON : ANIMATION_CURSOR_OFF);
}

void btl_sprite_gene_history_a() { record_icon(SLOT_HISTORY, is_history); }
// Serves both registry states, so the same icons work whether the list stands alone or beside the
// history.
void btl_sprite_gene_history_b() { record_icon(SLOT_REGISTRY, is_registry); }
