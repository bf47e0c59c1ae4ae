// Camp screens 5 (main-list entry 3: the battle order, the formation and, on world maps, the
// exchange with characters in reserve) and 7 (the settings screen inside the camp), and the
// rule of entry 6, the camp visit.
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/flow/start_menu.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "field/map/map.h"
#include "field/objects/object_head.h"
#include "field/party/free_walk.h"
#include "field/party/party_actor.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"

namespace {

// Lets the player reorder the battle group, pick a formation cell and trade party members with the
// reserve, and fits the settings screen into the camp menu. g_subscreen_state selects the handler:
// set-up opens the command row, a confirm there builds the grid or the exchange lists, and both
// return to that row unless an event opened the grid. Grid and exchange run three steps by
// g_subscreen_substate: wait for the timer, choose, wait again. Their windows share slots from 12
// up, so each set-up has to clear what the other left. Two further functions decide whether a camp
// visit is allowed.
enum : uint8_t { SLOT_PANELS = 12, SLOT_CARDS = 12, SLOT_COMMANDS = 18 };
enum : uint8_t { FORMATION_SET_UP, FORMATION_COMMANDS, FORMATION_GRID, FORMATION_EXCHANGE, FORMATION_CLOSE,
                 FORMATION_FROM_EVENT, FORMATION_LEFT };
enum : uint8_t { CHOICE_FORMATION = 0, CHOICE_EXCHANGE = 1 };

constexpr uint8_t NONE = 255;
constexpr uint8_t NO_PICK = MENU_NO_PICK;
// What menu_exchange_members returns on success, so s_refused holds either this or the id of the
// character named in the refusal text.
constexpr int NO_REFUSAL = MENU_EXCHANGED;
constexpr uint8_t BUTTON_ROW_FORMATION = 7;
constexpr uint16_t TEXT_COMMANDS = 31;  // + choice
constexpr uint16_t TEXT_GRID_MEMBER = 59;
constexpr uint16_t TEXT_GRID_CELL = 119;  // + cell
constexpr uint16_t TEXT_EXCHANGE = 96;
constexpr uint16_t TEXT_EXCHANGE_REFUSED = 97;
constexpr uint16_t PANEL_TURN_START = 3584;
constexpr uint8_t ALL_MARKS = 7;
constexpr uint8_t DELAY = 5;
constexpr int CELLS = 6;
constexpr uint8_t FROM_EVENT = 1;

// Formation cells the grid offers by member count: the battle placement has one row of offsets
// for one member, three for two and five for three.
const int k_cell_limits[3] = {1, 3, 5};
// The formation number of cell 0 by member count; the panel table has ten formations.
const uint8_t k_first_formation[3] = {0, 1, 4};
// Highlight positions of the grid (column x, row y) and of the exchange lists (by column).
const int16_t k_grid_x[3] = {17, 154, 229};
// The same rows at which the formation panels are opened, 62 + 54 * row; a change to one has to
// reach the other.
const int16_t k_grid_y[3] = {62, 116, 170};
const int16_t k_exchange_x[2] = {17, 157};
const int16_t k_exchange_y[2][3] = {{62, 116, 170}, {65, 117, 169}};

uint8_t s_choice;
uint8_t s_grid_row, s_grid_column;
uint8_t s_grid_pick = NONE;  // picked battle-group row
// Working copy of g_party_formation, loaded when the grid is set up and written back while the
// player chooses.
uint8_t s_chosen_cell;
// Kept across frames, so the refusal text stays up until another exchange is tried or the lists
// are set up again.
int s_refused = NO_REFUSAL;

int members() { return menu_camp_member_count(); }

// A cell must lie within the limit for the party size and have its bit set in g_formation_mask.
// With two members the limit is 3, so cell 3 is absent even if its bit is on. The member count has
// to be 1 to 3, as it indexes the table less one.
bool cell_present(int cell) {
    return cell >= 0 && cell < k_cell_limits[members() - 1] && ((g_formation_mask >> cell) & 1);
}

// Column 0 is the battle group; columns 1 and 2 are cells counted across the rows. Row 1, column 2
// is cell 2 * 1 + 2 - 1 = 3.
bool grid_present(int row, int column) { return column == 0 ? row < members() : cell_present(2 * row + column - 1); }

MenuWindow& member_panel(int position) { return menu_camp_window(CAMP_SLOT_MEMBERS + position); }

void member_panels_show_group(uint8_t group) {
    for (int i = 0; i < 3; ++i)
        if (member_panel(i).active) member_panel(i).bytes[CW_P3] = group;
}

void member_panels_grey_fixed(bool grey) {
    for (int i = 0; i < 3; ++i) {
        // A party slot whose id has no record gives null here and is left unmarked.
        const CharacterRecord* r = sys_record_of_id(g_party_members[i]);
        if (member_panel(i).active) member_panel(i).bytes[CW_P4] = grey && r && (r->roster & ROSTER_KEPT) ? 1 : 0;
    }
}

// Moves along a line of three grid places from `from` by `step`, skipping absent ones.
uint8_t step_over(uint8_t from, int step, bool (*present)(int)) {
    // From 0 with step 1 this tries 1, 2 and then 0 again, so the line is covered once and the
    // starting place comes last.
    int at = from;
    for (int i = 0; i < 3; ++i) {
        at = menu_wrap(at, step, 3);
        if (present(at)) return static_cast<uint8_t>(at);
    }
    // With no place present the cursor stays put, and the caller, seeing no change, plays no
    // sound.
    return from;
}

// step_over passes a single index, so these two tests take the other coordinate from the cursor
// statics.
bool row_present_in_column(int row) { return grid_present(row, s_grid_column); }
bool column_present_in_row(int column) { return grid_present(s_grid_row, column); }

void close_frames() {
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT_2);
}

// ---------------------------------------------------------------------------------------------
// Command row

void formation_set_up() {
    menu_open_camp_window(CAMP_SLOT_TEXT, CW_TEXT_LINE, 20, -20, 2);
    close_frames();
    MenuWindow& row = menu_open_camp_window(SLOT_COMMANDS, CW_COMMANDS, 112, -20, 2);
    row.bytes[CW_P2] = BUTTON_ROW_FORMATION;
    // No button is marked as taken until a confirm in formation_commands writes the choice here.
    row.bytes[CW_P3] = NONE;
    s_choice = CHOICE_FORMATION;
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    g_subscreen_timer = DELAY;
    g_subscreen_state = FORMATION_COMMANDS;
}

// The grid and the exchange come back to this state and not to the set-up, so s_choice still
// points at the command last used.
void formation_commands() {
    MenuWindow& row = menu_camp_window(SLOT_COMMANDS);
    menu_camp_command_row(SLOT_COMMANDS, &s_choice, 2);
    menu_camp_text(static_cast<uint16_t>(TEXT_COMMANDS + s_choice));
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        // These two windows are put in sub-state 1 rather than closed at once, and formation_close
        // holds back the return to the main list until the timer has run out.
        menu_camp_window(CAMP_SLOT_TEXT).sub_state = 1;
        row.sub_state = 1;
        menu_camp_close_window(CAMP_SLOT_CURSOR);
        close_frames();
        g_subscreen_timer = DELAY;
        g_subscreen_state = FORMATION_CLOSE;
        return;
    }
    if (!menu_confirm_pressed()) return;
    // The exchange is for world-map style areas only.
    if (s_choice == CHOICE_EXCHANGE && !(g_area_flags & AREA_WORLD_MAP)) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    // The set-up has to run before the state changes, because it fills the windows and resets the
    // cursor and pick that the next state reads. It works on slots 12 to 17, so the command row in
    // slot 18 is left alone.
    if (s_choice == CHOICE_EXCHANGE) menu_set_up_member_exchange();
    else menu_set_up_formation_grid();
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    row.bytes[CW_P3] = s_choice;
    menu_camp_close_window(CAMP_SLOT_CURSOR);
    g_subscreen_timer = DELAY;
    // Sub-state 0 is the waiting step in both step tables, so input is not read until the delay is
    // over.
    g_subscreen_substate = 0;
    g_subscreen_state = s_choice == CHOICE_EXCHANGE ? FORMATION_EXCHANGE : FORMATION_GRID;
}

// ---------------------------------------------------------------------------------------------
// Formation grid

void grid_delay() {
    if (!menu_timer_done()) return;
    member_panels_show_group(1);
    g_subscreen_substate = 1;
}

// Opened by an event, the menu leaves from the grid rather than the main list: the battle
// members take their battle-menu memory along here too.
void grid_leave_from_event() {
    menu_camp_note_party_change();
    ++g_game_submode;
    // Back to 0, so that a later cancel in the grid takes the ordinary way out through the command
    // row.
    g_subscreen_camp_variant = 0;
    g_subscreen_state = FORMATION_LEFT;
}

// One frame of the grid: frames and marks are set for the cursor as it stands, then cancel,
// confirm and movement follow. Movement comes last, so a confirm in the same frame acts on the
// place that was highlighted.
void grid_choose() {
    const bool on_cell = s_grid_column != 0;
    if (s_grid_pick != NONE) menu_camp_highlight(CAMP_SLOT_HIGHLIGHT, k_grid_x[0], k_grid_y[s_grid_pick], 1, false);
    else menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    menu_camp_highlight(CAMP_SLOT_HIGHLIGHT_2, k_grid_x[s_grid_column], k_grid_y[s_grid_row], on_cell ? 2 : 1, true);
    // The marks of the former choice are wiped first, so at most one panel carries them. The
    // window kind is tested because slot 12 also serves the reserve cards.
    for (int c = 0; c < CELLS; ++c) {
        MenuWindow& p = menu_camp_window(SLOT_PANELS + c);
        if (p.active && p.state == CW_FORMATION) p.bytes[CW_P4] = 0;
    }
    // The remainder keeps the slot within the six panels even if the stored formation is larger: 7
    // would give panel 1. If the chosen cell is closed for the present party size, the active test
    // leaves the marks off.
    MenuWindow& chosen = menu_camp_window(SLOT_PANELS + s_chosen_cell % CELLS);
    // One bit per battle row: a cursor on row 2 marks 1 << 2 = 4, while a cursor on a cell marks
    // 7, the three rows together.
    if (chosen.active && chosen.state == CW_FORMATION)
        chosen.bytes[CW_P4] = on_cell ? ALL_MARKS : static_cast<uint8_t>(1 << s_grid_row);
    // Comes out as -1 at row 0, column 0, so it is used only where on_cell holds. Row 2, column 1
    // gives cell 4 and text 119 + 4 = 123.
    const int cell = 2 * s_grid_row + s_grid_column - 1;
    menu_camp_text(on_cell ? static_cast<uint16_t>(TEXT_GRID_CELL + cell) : TEXT_GRID_MEMBER);

    if (menu_cancel_pressed()) {
        // A held pick is dropped first and the grid stays open; the next cancel leaves. Leaving
        // does not bring back the earlier formation, since a confirmed cell is already in
        // g_party_formation.
        if (s_grid_pick != NONE) {
            s_grid_pick = NONE;
        } else if (g_subscreen_camp_variant == FROM_EVENT) {
            grid_leave_from_event();
        } else {
            g_party_formation = s_chosen_cell;
            sys_play_sound_effect(MENU_SOUND_WINDOW);
            for (int c = 0; c < CELLS; ++c) {
                MenuWindow& p = menu_camp_window(SLOT_PANELS + c);
                if (p.active && p.state == CW_FORMATION) p.sub_state = 1;
            }
            close_frames();
            g_subscreen_timer = DELAY;
            g_subscreen_substate = 2;
        }
        return;
    }
    if (menu_confirm_pressed()) {
        menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
        if (on_cell) {
            sys_play_sound_effect(MENU_SOUND_ACCEPT);
            s_chosen_cell = static_cast<uint8_t>(cell);
        } else if (s_grid_pick == NONE) {
            sys_play_sound_effect(MENU_SOUND_PICK);
            s_grid_pick = s_grid_row;
        } else {
            // The battle order changes; the field party keeps its own.
            sys_play_sound_effect(MENU_SOUND_ACCEPT);
            menu_swap_bytes(&g_battle_members[s_grid_pick], &g_battle_members[s_grid_row]);
            s_grid_pick = NONE;
        }
    }
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    const uint8_t row_before = s_grid_row, column_before = s_grid_column;
    // Up and down win over left and right. The column is locked while a pick is held, and picks
    // are made in column 0, so the second confirm lands on a member row and not on a cell.
    if (keys & (MENU_KEY_UP | MENU_KEY_DOWN))
        s_grid_row = step_over(s_grid_row, keys & MENU_KEY_UP ? -1 : 1, row_present_in_column);
    else if ((keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) && s_grid_pick == NONE)
        s_grid_column = step_over(s_grid_column, keys & MENU_KEY_LEFT ? -1 : 1, column_present_in_row);
    if (s_grid_row != row_before || s_grid_column != column_before) sys_play_sound_effect(MENU_SOUND_MOVE);
    // Written on each frame without a cancel, so a confirmed cell takes effect at once.
    g_party_formation = s_chosen_cell;
}

void grid_back() {
    if (!menu_timer_done()) return;
    member_panels_show_group(0);
    g_subscreen_substate = 0;
    g_subscreen_state = FORMATION_COMMANDS;
}

const CampScreenFn k_grid_steps[] = {grid_delay, grid_choose, grid_back};

void formation_grid() { dispatch(k_grid_steps, g_subscreen_substate); }

// ---------------------------------------------------------------------------------------------
// Member exchange

void exchange_delay() {
    if (!menu_timer_done()) return;
    member_panels_grey_fixed(true);
    g_subscreen_substate = 1;
}

// One frame of the exchange. Unlike the grid, the cursor moves before the buttons are read, so a
// confirm applies to the new place, although the frame was set for the old one.
void exchange_choose() {
    const uint8_t column = g_subscreen_column & 1;
    const int row = g_subscreen_row;
    menu_camp_highlight(CAMP_SLOT_HIGHLIGHT, k_exchange_x[column], k_exchange_y[column][row % 3], column ? 3 : 1, true);
    if (g_subscreen_mark_column != NO_PICK) {
        const uint8_t mc = g_subscreen_mark_column & 1;
        menu_camp_highlight(CAMP_SLOT_HIGHLIGHT_2, k_exchange_x[mc], k_exchange_y[mc][g_subscreen_mark_row % 3], mc ? 3 : 1,
                            false);
    } else {
        menu_camp_close_window(CAMP_SLOT_HIGHLIGHT_2);
    }
    if (s_refused != NO_REFUSAL) {
        // The name is put into string 0 before the refusal text is set.
        if (const CharacterRecord* r = sys_record_of_id(s_refused)) sys_set_name_string(0, 8, r->name);
        menu_camp_text(TEXT_EXCHANGE_REFUSED);
    } else {
        menu_camp_text(TEXT_EXCHANGE);
    }

    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    if (menu_move_exchange_cursor(keys, members())) sys_play_sound_effect(MENU_SOUND_CURSOR);

    if (menu_cancel_pressed()) {
        // The first cancel gives up the marked place and stays on the lists; without a mark it
        // leaves.
        if (g_subscreen_mark_column != NO_PICK) {
            g_subscreen_mark_column = g_subscreen_mark_row = NO_PICK;
            return;
        }
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_subscreen_timer = DELAY;
        menu_camp_window(SLOT_CARDS).sub_state = 1;
        close_frames();
        g_subscreen_substate = 2;
        return;
    }
    // A true result from menu_take_first_pick ends the frame, because menu_exchange_members needs
    // a marked place as well as the cursor.
    if (!menu_confirm_pressed() || menu_take_first_pick()) return;
    s_refused = menu_exchange_members();
    sys_play_sound_effect(s_refused == NO_REFUSAL ? MENU_SOUND_PICK : MENU_SOUND_REFUSE);
    g_subscreen_mark_column = g_subscreen_mark_row = NO_PICK;
}

void exchange_back() {
    if (!menu_timer_done()) return;
    member_panels_grey_fixed(false);
    g_subscreen_substate = 0;
    g_subscreen_state = FORMATION_COMMANDS;
}

const CampScreenFn k_exchange_steps[] = {exchange_delay, exchange_choose, exchange_back};

void formation_exchange() { dispatch(k_exchange_steps, g_subscreen_substate); }

// The rows the camp screens remember for a party position: swapped with another's, or zeroed.
void swap_position_memory(int a, int b) {
    CampMenuMemory& m = g_camp_menu_memory;
    for (int k = 0; k < ABILITY_LIST_KINDS; ++k) {
        menu_swap_bytes(&m.ability_row[a][k], &m.ability_row[b][k]);
        menu_swap_bytes(&m.ability_first[a][k], &m.ability_first[b][k]);
    }
    for (int s = 0; s < 6; ++s) {
        menu_swap_bytes(&m.equipment_row[a][s], &m.equipment_row[b][s]);
        menu_swap_bytes(&m.equipment_first[a][s], &m.equipment_first[b][s]);
    }
}

// Used when a reserve character takes over the position: the old rows belonged to the lists of the
// one who left.
void clear_position_memory(int p) {
    CampMenuMemory& m = g_camp_menu_memory;
    for (int k = 0; k < ABILITY_LIST_KINDS; ++k) m.ability_row[p][k] = m.ability_first[p][k] = 0;
    for (int s = 0; s < 6; ++s) m.equipment_row[p][s] = m.equipment_first[p][s] = 0;
}

void formation_close() {
    if (!menu_timer_done()) return;
    close_frames();
    menu_camp_close_window(CAMP_SLOT_CURSOR);
    menu_camp_return_to_main(4);
    g_subscreen_timer = DELAY;
}

// Replaces the set-up and the command row when the menu opens straight on the grid. It opens the
// member panels itself with CW_P3 already at 1, whereas the ordinary way in switches open panels
// in grid_delay.
void formation_from_event() {
    menu_open_camp_window(CAMP_SLOT_TEXT, CW_TEXT_LINE, 20, 16, 0);
    close_frames();
    for (int i = 0; i < members(); ++i) {
        MenuWindow& w = menu_open_camp_window(static_cast<uint8_t>(CAMP_SLOT_MEMBERS + i), CW_MEMBER, 17, 62 + 54 * i, 0);
        w.bytes[CW_P2] = static_cast<uint8_t>(i);
        w.bytes[CW_P3] = 1;
    }
    menu_set_up_formation_grid();
    g_subscreen_timer = DELAY;
    g_subscreen_substate = 0;
    g_subscreen_state = FORMATION_GRID;
}

// Indexed by g_subscreen_state, so the entries must keep the order of the FORMATION_ values.
const CampScreenFn k_formation_states[] = {
    formation_set_up,      // 0
    formation_commands,    // 1
    formation_grid,        // 2
    formation_exchange,    // 3
    formation_close,       // 4
    formation_from_event,  // 5
};

// ---------------------------------------------------------------------------------------------
// Settings

uint8_t s_main_cursor;

void settings_enter() {
    menu_camp_background();
    g_subscreen_state = 1;
    g_subscreen_timer = DELAY;
    g_subscreen_substate = 0;
    g_subscreen_step3 = 2;  // the screen slides in inside the camp menu
    // The settings screen uses the same cursor variable and starts it at 0, so the main list's
    // place is put aside here and restored by settings_leave.
    s_main_cursor = g_subscreen_cursor;
    g_subscreen_cursor = 0;
}

void settings_leave() {
    menu_camp_background();
    for (int i = 0; i < 3; ++i) {
        MenuWindow& w = member_panel(i);
        if (!w.active) continue;
        // Puts the open panels left of the visible area before the main list takes over; closed
        // slots stay closed.
        w.x = -150;
        w.sub_state = 4;
    }
    menu_camp_set_top_windows(2);
    g_subscreen_timer = 0;
    g_subscreen_mode = CAMP_SCREEN_MAIN;
    // Cleared along with the change of mode, so the main screen starts from its state 0 and not
    // from the 2 that led here.
    g_subscreen_state = g_subscreen_substate = 0;
    g_subscreen_cursor = s_main_cursor;
}

const CampScreenFn k_settings_states[] = {settings_enter, sys_run_settings_screen, settings_leave};

constexpr uint16_t AREA_CROSSING = 189;  // camps like a world map

}  // namespace

// Closes or reopens every slot from 12 to 17, so nothing of the exchange remains. Cell 5 lies
// beyond the largest limit, so its slot is closed for each party size.
void menu_set_up_formation_grid() {
    for (int c = 0; c < CELLS; ++c) {
        if (!cell_present(c)) {
            menu_camp_close_window(SLOT_PANELS + c);
            continue;
        }
        // The inverse of the sum in grid_present: cell 3 becomes row 1, column 2 and opens at x
        // 395, y 116.
        const int row = c >> 1, column = (c & 1) + 1;
        MenuWindow& p = menu_open_camp_window(static_cast<uint8_t>(SLOT_PANELS + c), CW_FORMATION, 245 + 75 * column,
                                              62 + 54 * row, 2);
        // The table holds the party sizes one after another. Two members start at 1, so their
        // cells 0 to 2 are formations 1 to 3; three start at 4, so cell 2 is formation 6.
        p.bytes[CW_P2] = static_cast<uint8_t>(c + k_first_formation[members() - 1]);
        p.bytes[CW_P3] = static_cast<uint8_t>(c);
        p.word[0] = PANEL_TURN_START;
    }
    s_chosen_cell = g_party_formation;
    s_grid_row = s_grid_column = 0;
    s_grid_pick = NONE;
}

void menu_set_up_member_exchange() {
    // Empties the five other grid slots; slot 12 itself is taken over by the cards below.
    for (int s = SLOT_CARDS + 1; s < SLOT_PANELS + CELLS; ++s) menu_camp_close_window(s);
    // Must come before the window is filled, which takes the count and a pointer to the list.
    // Later swaps in g_reserve_list reach the window through that pointer.
    menu_build_reserve_list();
    MenuWindow& cards = menu_open_camp_window(SLOT_CARDS, CW_CARDS, 320, 59, 2);
    cards.bytes[CW_P2] = g_reserve_count;
    cards.list = g_reserve_list;
    g_subscreen_column = 0;
    g_subscreen_row = 0;
    g_subscreen_mark_column = g_subscreen_mark_row = NO_PICK;
    s_refused = NO_REFUSAL;
}

// Pairs the marked place with the cursor. Column 0 is the party and column 1 the reserve; the
// masks and remainders hold columns to 0 and 1 and rows to 0 to 2. The result is NO_REFUSAL or the
// id of the character refused.
int menu_exchange_members() {
    const int pick_column = g_subscreen_mark_column & 1, pick_row = g_subscreen_mark_row % 3;
    const int column = g_subscreen_column & 1, row = g_subscreen_row % 3;
    if (pick_column == 1 && column == 1) {
        menu_swap_bytes(&g_reserve_list[pick_row], &g_reserve_list[row]);
        return NO_REFUSAL;
    }
    if (pick_column == 0 && column == 0) {
        // The greyed marks and the remembered rows follow the characters.
        menu_swap_bytes(&g_party_members[pick_row], &g_party_members[row]);
        menu_swap_bytes(&member_panel(pick_row).bytes[CW_P4], &member_panel(row).bytes[CW_P4]);
        if (pick_row != row) swap_position_memory(pick_row, row);
        return NO_REFUSAL;
    }
    // The two places can be picked in either order. A mark on party row 2 with the cursor on
    // reserve row 1, or the reverse, gives party_row 2 and reserve_row 1.
    const int party_row = pick_column == 0 ? pick_row : row;
    const int reserve_row = pick_column == 1 ? pick_row : row;
    const int refused = menu_exchange_with_reserve(party_row, reserve_row);
    // After a refusal the same character still holds the position, so its remembered rows are
    // kept.
    if (refused == MENU_EXCHANGED) clear_position_memory(party_row);
    return refused;
}

// Reads the ground under the leader. Positions carry 16 fraction bits, so an x of 0x00125000
// becomes 0x12. Just the upper four bits of the attribute count: 0xA3 is refused, 0xB3 is allowed.
bool menu_camp_return_allowed() {
    const ObjectHead& leader = g_party_actors[0].head;
    const uint8_t attribute =
        fld_read_attr_grid(static_cast<int16_t>(leader.x >> 16), static_cast<int16_t>(leader.z >> 16));
    // Entrances and exits (every attribute of class 0xA0) hold no return.
    return (attribute & 0xF0) != 0xA0;
}

bool menu_camp_visit_allowed() {
    // With a return point stored, the kind of area is not looked at, just the leader's ground.
    // Without one, the area must be a world map or area 189, and an escape destination has to be
    // found.
    if (g_return_point.stored) return menu_camp_return_allowed();
    if (!(g_area_flags & AREA_WORLD_MAP) && g_area_number != AREA_CROSSING) return false;
    return fld_find_escape_destination();
}

void menu_run_camp_formation() {
    menu_camp_background();
    dispatch(k_formation_states, g_subscreen_state);
}

void menu_run_camp_settings() { dispatch(k_settings_states, g_subscreen_state); }
