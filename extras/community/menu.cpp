// The community menu: moving members between pages and putting up buildings on the tiles.
#include <algorithm>
#include <cstring>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "extras/community/commu_menu.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "field/field.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"

// Three levels of state run the menu: g_event_routine_state covers question, loading, screen and
// closing; g_commu_screen_state tells page choice from an open page; g_commu_screen_step is the
// step within that page. A page number is also a job value, so moving a member means writing the
// target page into its job. The open page is kept in g_event_routine_param, while the cursor may
// wander off to choose a target and is put back from its saved copy. Building changes are written
// only once the final question is confirmed.
CommuMenuState g_commu_menu;
// Another name for the cursor inside g_commu_menu, so resetting the whole menu state resets it
// too.
CommuPageCursor& g_commu_page_cursor = g_commu_menu.cursor;
uint16_t g_commu_help_id = COMMU_HELP_NONE;

// The order is fixed by variant_menu_of: development, gathering, shop, and last the shop's second
// choice. The first number of each is its count of rows, the last its help text.
const CommuVariantMenu g_commu_variant_menus[4] = {{2, 5, 73}, {3, 7, 77}, {3, 0, 69}, {2, 3, 70}};

namespace {

constexpr uint16_t k_help_main = 181;
constexpr uint16_t k_help_question = 61;
constexpr uint16_t k_help_pick_target = 68;
constexpr uint16_t k_message_ask = 248;
constexpr uint16_t k_message_open = 249;
// One entry for each area from COMMU_FIRST_AREA on. The number is how many tiles are open, counted
// from tile 1, so the third area opens tiles 1 and 2.
constexpr uint8_t k_open_tiles[COMMU_LAST_AREA - COMMU_FIRST_AREA + 1] = {1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 8};
// This table and the next are indexed by kind minus COMMU_KIND_DEVELOPMENT. This one serves the
// kind list and the target choice, the next one the page of a finished building.
constexpr uint16_t k_kind_help[COMMU_KIND_COUNT] = {72, 67, 83, 148, 153, 76, 146, 87, 107, 92};
constexpr uint16_t k_built_help[COMMU_KIND_COUNT] = {74, 71, 84, 149, 154, 78, 147, 88, 108, 93};
constexpr uint8_t k_menu_shop = 2, k_menu_shop_line = 3;

CommuMenuState& menu() { return g_commu_menu; }
uint8_t page() { return g_event_routine_param; }
// The same as page() until a target is being chosen; then the cursor moves on while page() stays
// with the open page.
uint8_t page_under_cursor() { return mini_commu_cursor_page(menu().cursor); }
void sound(uint16_t n) { sys_play_sound_effect(n); }
void set_routine_state(uint8_t s) { g_event_routine_state = static_cast<int8_t>(s); }

bool is_tile(uint8_t p) { return p >= 1 && p <= COMMU_BUILDING_COUNT; }
bool kind_valid(uint8_t k) { return k >= COMMU_KIND_DEVELOPMENT && k <= COMMU_KIND_WORKSHOP; }
CommuBuilding& tile_building(uint8_t p) { return g_commu_buildings[p - 1]; }
// A save may hold a level outside 1..10: the kind list always has one row and at most ten.
uint8_t kinds_offered() { return std::clamp<uint8_t>(g_commu_state.level, 1, COMMU_MAX_LEVEL); }

uint8_t variant_menu_of(uint8_t kind) {
    switch (kind) {
    case COMMU_KIND_DEVELOPMENT: return 0;
    case COMMU_KIND_GATHERING: return 1;
    case COMMU_KIND_SHOP: return k_menu_shop;
    default: return COMMU_MENU_NONE;
    }
}

uint16_t directions() { return menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT); }
// Cuts several held directions down to one, in the order up, down, left, right.
uint16_t first_direction(uint16_t keys) {
    for (uint16_t d : {MENU_KEY_UP, MENU_KEY_DOWN, MENU_KEY_LEFT, MENU_KEY_RIGHT})
        if (keys & d) return d;
    return 0;
}

// Adding count before the second remainder handles steps below zero: wrap(-1, 3) is 2. An empty
// list gives 0 rather than a division by zero.
int wrap(int v, int count) { return count <= 0 ? 0 : (v % count + count) % count; }

// The members one can pick on the current page: a building page has the building first.
uint8_t members_here() { return mini_commu_count_on_page(page()); }

void back_to_pages() {
    sound(MENU_SOUND_CANCEL);
    g_commu_help_id = k_help_main;
    g_commu_screen_state = COMMU_MENU_PICK_PAGE;
}

// The target choice moves the page cursor itself; its page is the target.
void move_target() {
    // A move that ends on the same page makes no sound and leaves the target and help text alone.
    const uint16_t d = first_direction(directions());
    if (!d || !mini_commu_move_page_cursor(menu().cursor, d)) return;
    sound(MENU_SOUND_CURSOR);
    menu().target = page_under_cursor();
    g_commu_help_id = mini_commu_menu_target_help(menu().target, page());
}

// Step 1 of both page kinds: `member` is the chosen one.
void pick_target(uint8_t member) {
    if (menu_cancel_pressed()) {
        mini_commu_menu_cancel_target();
        return;
    }
    if (menu_confirm_pressed()) {
        // On a refusal nothing changes, so another target can be tried at once; the refusing sound
        // has been played by the move itself.
        if (mini_commu_menu_move_member(member)) g_commu_help_id = k_help_main;
        return;
    }
    move_target();
}

const EventRoutineFn k_member_steps[] = {mini_commu_menu_pick_member, mini_commu_menu_pick_target};
// The order must match the COMMU_STEP values. The first two steps line up with those of
// k_member_steps, so pick_target and the move work for both kinds of page.
const EventRoutineFn k_building_steps[] = {
    mini_commu_menu_pick_building_entry, mini_commu_menu_pick_target_b, mini_commu_menu_pick_kind,
    mini_commu_menu_pick_variant,        mini_commu_menu_pick_second_variant, mini_commu_menu_confirm_build,
};
const EventRoutineFn k_menu_states[] = {mini_commu_menu_init, mini_commu_menu_pick_page, mini_commu_menu_page_dispatch};
const EventRoutineFn k_routine_states[] = {
    mini_commu_menu_ask, mini_commu_menu_load, mini_commu_screen_wait_load, mini_commu_menu_screen,
    mini_commu_screen_restore_sounds, mini_commu_menu_close,
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pages and members

uint8_t mini_commu_count_on_page(uint8_t p) {
    uint8_t n = 0;
    for (const CommuMember& m : g_commu_members) n = static_cast<uint8_t>(n + (m.active && m.job == p ? 1 : 0));
    return n;
}

// Gives the n-th active member of the page, counted from 0 in member order, or 255 when there are
// not that many. mini_commu_menu_move_member refuses 255 as past the cast.
uint8_t mini_commu_member_on_page(uint8_t p, uint8_t n) {
    for (int i = 0; i < COMMU_MEMBER_COUNT; ++i) {
        const CommuMember& m = g_commu_members[i];
        if (!m.active || m.job != p) continue;
        if (n-- == 0) return static_cast<uint8_t>(i);
    }
    return 255;
}

// Outside the community areas no tile is open.
uint8_t mini_commu_open_tiles() {
    const uint16_t a = g_area_number;
    return a >= COMMU_FIRST_AREA && a <= COMMU_LAST_AREA ? k_open_tiles[a - COMMU_FIRST_AREA] : 0;
}

bool mini_commu_tile_open(uint8_t p) { return is_tile(p) && p <= mini_commu_open_tiles(); }

// Page 0 is the first box, 1 to 8 are the tiles in two rows of four, and the pages from
// COMMU_JOB_OUTSIDE on are the three job boxes. Row 1, column 3 gives 1 + 4 + 2 = 7. Rows and
// columns out of range are brought back in.
uint8_t mini_commu_cursor_page(const CommuPageCursor& c) {
    switch (c.area) {
    case 0: return 0;
    case 1: return static_cast<uint8_t>(1 + 4 * (c.row & 1) + (std::clamp<uint8_t>(c.column, 1, 4) - 1));
    default: return static_cast<uint8_t>(COMMU_JOB_OUTSIDE + std::min<uint8_t>(c.row, 2));
    }
}

// Moves the cursor one step and tells whether the page under it changed. The job boxes and the
// idle box leave the column untouched, so going back up or down into the grid from the idle box
// returns to the column last used.
bool mini_commu_move_page_cursor(CommuPageCursor& c, uint16_t d) {
    const uint8_t before = mini_commu_cursor_page(c);
    const auto to_grid = [&c](uint8_t row, uint8_t column) { c = {1, row, column}; };
    const auto to_job = [&c](uint8_t box) { c.area = 2, c.row = box; };
    const auto to_idle = [&c] { c.area = 0, c.row = 0; };
    // The idle box lies both below and above the grid: up enters the lower row, down the upper
    // one, and either side leads to job box 0.
    if (c.area == 0) {
        if (d == MENU_KEY_UP) to_grid(1, c.column);
        else if (d == MENU_KEY_DOWN) to_grid(0, c.column);
        else to_job(0);
    } else if (c.area == 1) {
        // Left of column 1 and right of column 4 both lead to the job box of that row: box 1 for
        // the upper row, box 2 for the lower.
        const uint8_t row = c.row & 1, column = std::clamp<uint8_t>(c.column, 1, 4);
        if (d == MENU_KEY_UP) row == 1 ? to_grid(0, column) : to_idle();
        else if (d == MENU_KEY_DOWN) row == 0 ? to_grid(1, column) : to_idle();
        else if (d == MENU_KEY_LEFT) column > 1 ? to_grid(row, column - 1) : to_job(row + 1);
        else column < 4 ? to_grid(row, column + 1) : to_job(row + 1);
    } else {
        // Up and down go round the three boxes. Sideways, box 0 leads to the idle box; boxes 1 and
        // 2 lead into their grid row, left to column 4 and right to column 1.
        const uint8_t box = std::min<uint8_t>(c.row, 2);
        if (d == MENU_KEY_UP) to_job(static_cast<uint8_t>((box + 2) % 3));
        else if (d == MENU_KEY_DOWN) to_job(static_cast<uint8_t>((box + 1) % 3));
        else if (box == 0) to_idle();
        else if (d == MENU_KEY_LEFT) to_grid(box - 1, 4);
        else to_grid(box - 1, 1);
    }
    return mini_commu_cursor_page(c) != before;
}

uint16_t mini_commu_menu_page_help(uint8_t p) {
    // The three job pages use every second text: 62, 64 and 66.
    if (p >= COMMU_JOB_OUTSIDE) return static_cast<uint16_t>(62 + 2 * (p - COMMU_JOB_OUTSIDE));
    if (is_tile(p)) {
        const CommuBuilding& b = tile_building(p);
        // Development has a text for each of its two variants, 74 and 75, so it does not use the
        // table.
        if (b.kind == COMMU_KIND_DEVELOPMENT) return static_cast<uint16_t>(74 + std::min<uint8_t>(b.variant, 1));
        if (kind_valid(b.kind)) return k_built_help[b.kind - COMMU_KIND_DEVELOPMENT];
    }
    return 106;
}

uint16_t mini_commu_menu_target_help(uint8_t target, uint8_t current) {
    // The same text covers the current page and a closed tile, two targets a move would refuse. A
    // full building is not told apart here; it is refused only on confirming.
    if (target == current || (is_tile(target) && !mini_commu_tile_open(target))) return 68;
    if (target == COMMU_JOB_OUTSIDE) return 60;
    if (target == COMMU_JOB_SPECIAL_A) return 63;
    if (target == COMMU_JOB_SPECIAL_B) return 65;
    if (is_tile(target) && kind_valid(tile_building(target).kind))
        return k_kind_help[tile_building(target).kind - COMMU_KIND_DEVELOPMENT];
    return 105;
}

// Returns false and changes nothing when the target is the open page, a closed tile, a full
// building or the member number is past the cast. The limit on members holds for tiles only.
bool mini_commu_menu_move_member(uint8_t member) {
    const uint8_t p = menu().target, q = page();
    const bool full = is_tile(p) && mini_commu_count_on_page(p) >= COMMU_MEMBERS_PER_SLOT;
    if (p == q || full || (is_tile(p) && !mini_commu_tile_open(p)) || member >= COMMU_MEMBER_COUNT) {
        sound(MENU_SOUND_REFUSE);
        return false;
    }
    CommuMember& m = g_commu_members[member];
    m.job = p;
    // The member starts afresh in the new job: battles count from now, and any trip or work in
    // progress is dropped.
    m.mark = g_battle_count;
    m.trip_item = 0;
    m.work = 0;
    // The open page stays open, so the cursor goes back to it from the target.
    menu().cursor = menu().saved;
    sound(MENU_SOUND_PICK);
    // Goes from the target step back to the entry step, which is the same pair of numbers on both
    // kinds of page.
    --g_commu_screen_step;
    // The page has one member fewer: the entry cursor stays on one that is there.
    const int last = is_tile(q) ? members_here() : members_here() - 1;
    // On a building page entry 0 is the building, so the last entry equals the member count: with
    // three members and entry 3 moved away, two remain and the cursor goes to 2. An emptied member
    // page would give -1, which becomes 0.
    menu().entry = static_cast<int8_t>(std::clamp<int>(menu().entry, 0, std::max(last, 0)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Routine 14

void mini_commu_menu_routine() { dispatch(k_routine_states, static_cast<uint8_t>(g_event_routine_state)); }

// Opens question 248 whenever no message is up, until the message shown last is 249; only then
// does loading begin.
void mini_commu_menu_ask() {
    if (mini_commu_message_open()) return;
    if (g_message_id == k_message_open) set_routine_state(1);
    else mini_commu_say(k_message_ask);
}

void mini_commu_menu_load() { mini_commu_screen_load(COMMU_MENU_DAT_FILE); }

void mini_commu_menu_screen() {
    // Input is handled before drawing, so the picture already shows the result of a key pressed in
    // this call.
    dispatch(k_menu_states, g_commu_screen_state);
    ++menu().frame_counter;
    mini_commu_draw_menu();
}

// Waits for the load to finish before control is given back. The special jobs and shops are
// brought up to date last, when the menu can no longer change jobs or buildings.
void mini_commu_menu_close() {
    if (!sys_poll_load_done()) return;
    g_field_flags &= static_cast<uint16_t>(~COMMU_PARTY_FROZEN);
    evt_finish_event_routine();
    mini_commu_restore_talker();
    mini_commu_sum_special_jobs();
    mini_commu_advance_shops();
}

void mini_commu_menu_init() {
    g_commu_menu = CommuMenuState{};
    // Starts on the idle page with grid column 1; the column must be valid because moving up or
    // down from the idle box uses it.
    menu().cursor = {0, 0, 1};
    menu().saved = menu().cursor;
    menu().variant_menu = menu().variant2_menu = COMMU_MENU_NONE;
    g_commu_help_id = k_help_main;
    g_commu_screen_state = COMMU_MENU_PICK_PAGE;
}

void mini_commu_menu_pick_page() {
    if (menu_cancel_pressed()) {
        g_commu_help_id = COMMU_HELP_NONE;
        set_routine_state(4);
        return;
    }
    if (menu_confirm_pressed()) {
        const uint8_t p = page_under_cursor();
        // An open tile can be entered without members, since its building can always be chosen.
        // The other pages need at least one member.
        const bool refused = is_tile(p) ? !mini_commu_tile_open(p) : mini_commu_count_on_page(p) == 0;
        if (refused) {
            sound(MENU_SOUND_REFUSE);
            return;
        }
        sound(MENU_SOUND_ACCEPT);
        // Choosing a target moves the same cursor, so its place is kept here for cancelling, for a
        // finished move and for a finished building.
        menu().saved = menu().cursor;
        g_event_routine_param = p;
        g_commu_screen_step = COMMU_STEP_PICK_ENTRY;
        menu().entry = 0;
        g_commu_help_id = mini_commu_menu_page_help(p);
        g_commu_screen_state = COMMU_MENU_PAGE;
        return;
    }
    const uint16_t d = first_direction(directions());
    if (d && mini_commu_move_page_cursor(menu().cursor, d)) sound(MENU_SOUND_CURSOR);
}

// The kind of page decides which step table is used, while the step number itself is shared.
void mini_commu_menu_page_dispatch() {
    if (is_tile(page())) mini_commu_menu_building_dispatch();
    else mini_commu_menu_member_dispatch();
}
void mini_commu_menu_member_dispatch() { dispatch(k_member_steps, g_commu_screen_step); }
void mini_commu_menu_building_dispatch() { dispatch(k_building_steps, g_commu_screen_step); }

void mini_commu_menu_pick_member() {
    const uint8_t n = members_here();
    if (menu_cancel_pressed()) {
        back_to_pages();
        return;
    }
    if (menu_confirm_pressed()) {
        if (n == 0) {  // the last member has moved away
            sound(MENU_SOUND_REFUSE);
            return;
        }
        sound(MENU_SOUND_ACCEPT);
        // The target starts as the open page, so confirming again without moving the cursor is
        // refused.
        menu().target = page();
        g_commu_help_id = k_help_pick_target;
        g_commu_screen_step = COMMU_STEP_PICK_TARGET;
        return;
    }
    const uint16_t keys = directions();
    const int step = (keys & MENU_KEY_RIGHT) ? 1 : (keys & MENU_KEY_LEFT) ? -1 : 0;
    if (step && n > 0) {
        // The entry is the member's position on this page, not the member number;
        // mini_commu_member_on_page turns it into one in the next step.
        menu().entry = static_cast<int8_t>(wrap(menu().entry + step, n));
        sound(MENU_SOUND_CURSOR);
    }
}

void mini_commu_menu_pick_target() { pick_target(mini_commu_member_on_page(page(), static_cast<uint8_t>(menu().entry))); }

void mini_commu_menu_cancel_target() {
    menu().cursor = menu().saved;
    sound(MENU_SOUND_CANCEL);
    g_commu_screen_step = COMMU_STEP_PICK_ENTRY;
}

void mini_commu_menu_pick_building_entry() {
    // One more than the members, as entry 0 is the building itself.
    const int entries = members_here() + 1;
    if (menu_cancel_pressed()) {
        back_to_pages();
        return;
    }
    if (menu_confirm_pressed()) {
        sound(MENU_SOUND_PICK);
        if (menu().entry > 0) {
            menu().target = page();
            g_commu_help_id = k_help_pick_target;
            g_commu_screen_step = COMMU_STEP_PICK_TARGET;
            return;
        }
        const uint8_t kind = tile_building(page()).kind;
        // From here on target is no page but a row of the kind list, the kind minus
        // COMMU_KIND_DEVELOPMENT. It starts on the present building, or on row 0 when the tile has
        // no valid kind.
        menu().target = kind_valid(kind) ? static_cast<uint8_t>(kind - COMMU_KIND_DEVELOPMENT) : 0;
        menu().variant = 0;
        menu().variant2 = 0;
        menu().variant_menu = menu().variant2_menu = COMMU_MENU_NONE;
        g_commu_screen_step = COMMU_STEP_PICK_KIND;
        return;
    }
    const uint16_t keys = directions();
    const int step = (keys & MENU_KEY_DOWN) || (keys & MENU_KEY_RIGHT) ? 1 : (keys & (MENU_KEY_UP | MENU_KEY_LEFT)) ? -1 : 0;
    if (step) {
        menu().entry = static_cast<int8_t>(wrap(menu().entry + step, entries));
        sound(MENU_SOUND_CURSOR);
    }
}

void mini_commu_menu_pick_target_b() {
    // Entry 1 is the first member, hence the minus one. Entry 0 is the building, which cannot be
    // moved: its 255 is refused.
    pick_target(menu().entry > 0 ? mini_commu_member_on_page(page(), static_cast<uint8_t>(menu().entry - 1)) : 255);
}

void mini_commu_menu_pick_kind() {
    if (menu_cancel_pressed()) {
        sound(MENU_SOUND_CANCEL);
        g_commu_help_id = mini_commu_menu_page_help(page());
        g_commu_screen_step = COMMU_STEP_PICK_ENTRY;
        return;
    }
    if (menu_confirm_pressed()) {
        const uint8_t kind = static_cast<uint8_t>(menu().target + COMMU_KIND_DEVELOPMENT);
        const uint8_t vm = variant_menu_of(kind);
        // A kind without variants goes straight to the question.
        if (vm == COMMU_MENU_NONE) {
            mini_commu_menu_ask_confirm();
            return;
        }
        const CommuBuilding& b = tile_building(page());
        menu().variant_menu = vm;
        const int last = g_commu_variant_menus[vm].count - 1;
        // Choosing the present kind again starts on its present variant, limited to the last row
        // in case the save holds a larger one; a different kind starts on row 0.
        menu().variant = static_cast<int8_t>(b.kind == kind ? std::min<int>(b.variant, last) : 0);
        sound(MENU_SOUND_PICK);
        g_commu_help_id = g_commu_variant_menus[vm].help;
        g_commu_screen_step = COMMU_STEP_PICK_VARIANT;
        return;
    }
    const uint16_t keys = directions();
    const int step = (keys & MENU_KEY_DOWN) ? 1 : (keys & MENU_KEY_UP) ? -1 : 0;
    if (step) {
        // The list grows with the community's level: at level 3 the cursor goes round rows 0 to 2.
        menu().target = static_cast<uint8_t>(wrap(menu().target + step, kinds_offered()));
        sound(MENU_SOUND_CURSOR);
        g_commu_help_id = k_kind_help[menu().target];
    }
}

void mini_commu_menu_pick_variant() {
    // The limit keeps COMMU_MENU_NONE from being used as an index, and entry 3 is left to the
    // second choice.
    const CommuVariantMenu& vm = g_commu_variant_menus[std::min<uint8_t>(menu().variant_menu, 2)];
    if (menu_cancel_pressed()) {
        sound(MENU_SOUND_CANCEL);
        menu().variant_menu = COMMU_MENU_NONE;
        g_commu_screen_step = COMMU_STEP_PICK_KIND;
        return;
    }
    if (menu_confirm_pressed()) {
        // Only a shop has a second choice; the other kinds with variants go to the question now.
        if (menu().variant_menu != k_menu_shop) {
            mini_commu_menu_ask_confirm();
            return;
        }
        const CommuBuilding& b = tile_building(page());
        menu().variant2_menu = k_menu_shop_line;
        menu().variant2 = b.kind == COMMU_KIND_SHOP ? std::min<uint8_t>(b.variant2, 1) : 0;
        sound(MENU_SOUND_PICK);
        g_commu_help_id = g_commu_variant_menus[k_menu_shop_line].help;
        g_commu_screen_step = COMMU_STEP_PICK_VARIANT2;
        return;
    }
    const uint16_t keys = directions();
    const int step = (keys & MENU_KEY_DOWN) ? 1 : (keys & MENU_KEY_UP) ? -1 : 0;
    if (step) {
        menu().variant = static_cast<int8_t>(wrap(menu().variant + step, vm.count));
        sound(MENU_SOUND_CURSOR);
    }
}

void mini_commu_menu_pick_second_variant() {
    if (menu_cancel_pressed()) {
        sound(MENU_SOUND_CANCEL);
        g_commu_help_id = g_commu_variant_menus[k_menu_shop].help;
        menu().variant2_menu = COMMU_MENU_NONE;
        g_commu_screen_step = COMMU_STEP_PICK_VARIANT;
        return;
    }
    if (menu_confirm_pressed()) {
        mini_commu_menu_ask_confirm();
        return;
    }
    if (directions() & (MENU_KEY_UP | MENU_KEY_DOWN)) {
        // There are just two rows, so up and down both switch between 0 and 1.
        menu().variant2 ^= 1;
        sound(MENU_SOUND_CURSOR);
    }
}

void mini_commu_menu_ask_confirm() {
    // The question can come from the kind, variant or second variant step, so that step and its
    // help text are kept for a refusal to return to.
    menu().saved_help = g_commu_help_id;
    menu().saved_step = g_commu_screen_step;
    sound(MENU_SOUND_PICK);
    g_commu_help_id = k_help_question;
    // 0 stands for yes, so the question starts on yes.
    menu().yes_no = 0;
    g_commu_screen_step = COMMU_STEP_CONFIRM_BUILD;
}

void mini_commu_menu_confirm_build() {
    const bool cancel = menu_cancel_pressed();
    // Cancel wins when both keys come in the same call, so nothing is built by accident.
    const bool confirm = !cancel && menu_confirm_pressed();
    if (cancel || (confirm && menu().yes_no != 0)) {
        sound(MENU_SOUND_CANCEL);
        g_commu_help_id = menu().saved_help;
        g_commu_screen_step = menu().saved_step;
        return;
    }
    if (confirm) {
        CommuBuilding& b = tile_building(page());
        const uint8_t kind = static_cast<uint8_t>(menu().target + COMMU_KIND_DEVELOPMENT);
        const uint8_t variant = static_cast<uint8_t>(menu().variant);
        // Must be compared before the new values are written below. Confirming exactly the
        // building that is already there keeps its progress and its members' marks, trips and
        // work.
        if (b.kind != kind || b.variant != variant || b.variant2 != menu().variant2) {
            // Another building: its members start over and what they held is gone.
            for (CommuMember& m : g_commu_members) {
                if (!m.active || m.job != page()) continue;
                m.mark = g_battle_count;
                m.trip_item = 0;
                m.work = 0;
            }
            // Progress also sets how much a shop offers, so changing only a shop's variant empties
            // its stock again.
            b.progress = 0;
            b.mark = g_battle_count;
        }
        b.kind = kind;
        b.variant = variant;
        b.variant2 = menu().variant2;
        // Returns to the page choice on the tile just built, not to its entry list.
        menu().cursor = menu().saved;
        sound(MENU_SOUND_ACCEPT);
        g_commu_help_id = k_help_main;
        g_commu_screen_state = COMMU_MENU_PICK_PAGE;
        return;
    }
    if (directions() & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        menu().yes_no ^= 1;
        sound(MENU_SOUND_CURSOR);
    }
}
