// The dragon gene menu's lists: the last six combinations (slot 18, "DATA"), the twelve
// registered ones (slot 19, "BEST"), and registering a history record into the registry, with
// a question before one is overwritten.
#include "battle/display/battle_windows.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/command_menus.h"
#include "battle/menus/dragon_menu.h"
#include "battle/menus/gene_menu_steps.h"
#include "battle/menus/menu_common.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "core/ui/window_toolkit.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

using Step = void (*)();

// Shows two record lists with one set of cursor and window helpers, and drives them with three
// tables of parts indexed by g_battle_substep2. A list opens once the grid panel has gone, takes
// input when its window has arrived, and then either gives way to the panel again or copies the
// record's genes into the picks and joins the new combination's ending. Registering keeps the
// history window open beside the registry, because the cursor in each window tells which record is
// copied and where to. The part numbers also decide which marker a list shows.
constexpr uint8_t SLOT_HISTORY = 18;
constexpr uint8_t SLOT_REGISTRY = 19;
constexpr int FILE_BATTLE_PICTURES = 207;
constexpr uint16_t TEXT_HISTORY = 89, TEXT_REGISTERED = 99, TEXT_CHOOSE_SLOT = 97, TEXT_OVERWRITE = 98,
                   TEXT_REGISTERED_BACK = 96;
constexpr uint32_t FLAG_GENE_POSE = 0x4;
// The x at which a list has arrived; the input parts compare for equality, so the window must come
// to rest on exactly this value.
constexpr int16_t LIST_SHOWN_X = 91;
constexpr int16_t TARGET_SHOWN_X = 163;
constexpr int VISIBLE_RECORDS = 3;

// One list of records in its window: w0 the cursor row, w1 the top record.
struct GeneList {
    int slot;
    // Points at the game state's own array, so writing through under_cursor changes the stored
    // record itself.
    GeneCombo* records;
    int count;
};

GeneList history() { return {SLOT_HISTORY, g_gene_history, GENE_HISTORY_COUNT}; }
GeneList registry() { return {SLOT_REGISTRY, g_gene_registry, GENE_REGISTRY_COUNT}; }

MenuWindow& window(const GeneList& l) { return menu_window(l.slot); }

GeneCombo& under_cursor(const GeneList& l) {
    const MenuWindow& w = window(l);
    // The record is the top one plus the cursor row: top 9 and row 2 give 11, the last registered
    // one. A larger sum is held to the last record.
    const int k = w.word[GENE_LIST_TOP] + w.word[GENE_LIST_ROW];
    return l.records[k < l.count ? k : l.count - 1];
}

// A form of 0xFF marks a record as unused, whatever its genes hold.
bool empty(const GeneCombo& c) { return c.form == 0xFF; }
// The empty test comes first, so an unused record is refused without its cost being summed. A cost
// equal to the member's AP is still accepted.
bool affordable(const GeneCombo& c) { return !empty(c) && btl_combo_cost(c) <= btl_gene_member_ap(); }

void open_list(const GeneList& l, uint8_t state, int16_t x) {
    menu_open_window(l.slot, MENU_WINDOW_TYPE_GENES, state, 0);
    MenuWindow& w = window(l);
    w.x = x;
    w.y = 63;
    // The cursor starts at the first record each time a list is opened; it is not remembered from
    // the last visit.
    w.word[GENE_LIST_ROW] = w.word[GENE_LIST_TOP] = 0;
    w.word[GENE_LIST_COUNT] = static_cast<uint16_t>(l.count);
}

// Up, down and the page keys over the records, three shown; sound 257 when the record under
// the cursor changed.
void move_cursor(const GeneList& l) {
    MenuWindow& w = window(l);
    int row = w.word[GENE_LIST_ROW], top = w.word[GENE_LIST_TOP];
    // The last top that still fills the window: 3 for the six history records, 9 for the twelve
    // registered ones.
    const int max_top = l.count - VISIBLE_RECORDS;
    const int before = top + row;
    const uint16_t keys = menu_repeat(PAD_VERTICAL | PAD_PAGE_UP | PAD_PAGE_DOWN);
    if (keys & PAD_UP) {
        if (row > 0) row--;
        else if (top > 0) top--;
    } else if (keys & PAD_DOWN) {
        // The cursor walks down the three rows first and then the list scrolls under it: from top
        // 0, row 2, the next press gives top 1, row 2. It stops at the last record without
        // wrapping.
        if (top + row < l.count - 1) {
            if (row < VISIBLE_RECORDS - 1) row++;
            else top++;
        }
    } else if (keys & PAD_PAGE_UP) {
        // Paging moves the top and keeps the row; when the list is already at its start, the
        // cursor goes to the first row instead.
        if (top == 0) row = 0;
        else top = top > VISIBLE_RECORDS ? top - VISIBLE_RECORDS : 0;
    } else if (keys & PAD_PAGE_DOWN) {
        // The row counts in the test: in the registry, top 4 with row 1 gives 8 and moves to top
        // 7, but top 5 with row 2 gives 10, past 9, and goes straight to top 9.
        if (top == max_top) row = VISIBLE_RECORDS - 1;
        else top = top + row + VISIBLE_RECORDS <= max_top ? top + VISIBLE_RECORDS : max_top;
    }
    w.word[GENE_LIST_ROW] = static_cast<uint16_t>(row);
    w.word[GENE_LIST_TOP] = static_cast<uint16_t>(top);
    if (top + row != before) menu_sound(MENU_SOUND_TARGET);
}

// A recalled record's genes become the picks; a gene a damaged save left past the eighteen is
// passed over like an empty one.
void take_record(const GeneCombo& c) {
    // The picks are packed from index 0: genes 4, 255 and 9 leave picks 4 and 9 and a count of 2.
    // The grid's cells are not touched, as the recall does not return to the grid.
    g_gene_pick_count = 0;
    for (uint8_t gene : c.genes)
        if (gene < GENE_COUNT) g_gene_picks[g_gene_pick_count++] = gene;
    btl_gene_cost_update();
}

void back_to_modes() {
    // Drops the flag but keeps the mode, so the mode bar comes back on the list just left.
    g_gene_mode_cursor &= static_cast<uint8_t>(~GENE_MODE_CHOSEN);
    g_battle_substep = 2;
    g_battle_substep2 = 0;
}

// The grid panel slides out before a list comes in.
void panel_out(bool to_left) {
    MenuWindow& w = menu_window(MENU_SLOT_CHOICE);
    // Part 1 of either list waits for this window to become inactive before it opens its own.
    w.sub_state = 2;
    w.bytes[GENE_SLIDE_FROM_LEFT] = to_left ? 1 : 0;
    g_battle_substep2 = 1;
}

bool window_open(int slot) { return menu_window(slot).active != 0; }

// ---------------------------------------------------------------------------------------------
// Sub-step 3: the history

void history_panel_out() { panel_out(false); }

void history_open() {
    if (window_open(MENU_SLOT_CHOICE)) return;
    open_list(history(), GENE_WINDOW_HISTORY, -165);
    menu_help_system_text(TEXT_HISTORY);
    g_gene_mode_cursor |= GENE_MODE_CHOSEN;
    g_battle_substep2 = 2;
}

void history_input() {
    const GeneList l = history();
    // Keys are ignored while the window is away from its resting place.
    if (window(l).x != LIST_SHOWN_X) return;
    if (menu_cancel()) {
        menu_sound(MENU_SOUND_CANCEL);
        g_battle_substep2 = 3;
        return;
    }
    // Taken before the keys are read, so confirm and register act on the record that was under the
    // cursor when the frame began.
    const GeneCombo& c = under_cursor(l);
    if (menu_confirm()) {
        if (affordable(c)) {
            menu_sound(MENU_SOUND_DONE);
            g_battle_substep2 = 5;
        } else {
            menu_sound(MENU_SOUND_REFUSED);
        }
        return;
    }
    // Registering asks only for a record that is not empty; unlike recalling, it does not look at
    // the member's AP.
    if (menu_pressed() & PAD_EXTRA) {
        if (empty(c)) {
            menu_sound(MENU_SOUND_REFUSED);
            return;
        }
        menu_sound(MENU_SOUND_DONE);
        // The history window is left open on purpose: registering reads the chosen record through
        // its cursor.
        g_battle_substep = 6;
        g_battle_substep2 = 0;
        return;
    }
    move_cursor(l);
}

void history_panel_back() {
    // The panel is opened while the list is still leaving; the next part waits for the list to be
    // gone before the mode choice takes input again.
    gene_open_grid_panel(322, false);
    window(history()).sub_state = 2;
    g_battle_substep2 = 4;
}

void history_back() {
    if (!window_open(SLOT_HISTORY)) back_to_modes();
}

void history_take() {
    // The record is found through the window's cursor, so it is read before the window is told to
    // leave.
    take_record(under_cursor(history()));
    window(history()).sub_state = 2;
    menu_member().flag_word |= FLAG_GENE_POSE;
    g_battle_substep2 = 6;
}

// The ability list record is prepared for the battle pictures' return, but stays closed.
void history_finish() {
    if (window_open(SLOT_HISTORY)) return;
    btl_open_dragon_ability_list();
    for (uint8_t slot : {uint8_t{MENU_SLOT_LIST}, uint8_t{MENU_SLOT_SLOT_ITEMS}, SLOT_HISTORY, uint8_t{MENU_SLOT_CURSOR}}) menu_close_window(slot);
    sys_load_dat_file(FILE_BATTLE_PICTURES);
    // Moves on to sub-step 4, part 3, where new_close and new_complete turn the picks into the
    // member's command.
    gene_new_combination_complete();
}

const Step k_history_steps[] = {history_panel_out, history_open,   history_input, history_panel_back,
                                history_back,      history_take,   history_finish};

// ---------------------------------------------------------------------------------------------
// Sub-step 5: the registered list

void registered_panel_out() { panel_out(true); }

void registered_open() {
    if (window_open(MENU_SLOT_CHOICE)) return;
    // The registry starts at 347 and the history at -165, so the two lists come in from opposite
    // sides to the same resting x.
    open_list(registry(), GENE_WINDOW_REGISTRY, 347);
    menu_help_system_text(TEXT_REGISTERED);
    g_gene_mode_cursor |= GENE_MODE_CHOSEN;
    g_battle_substep2 = 2;
}

void registered_input() {
    const GeneList l = registry();
    if (window(l).x != LIST_SHOWN_X) return;
    if (menu_cancel()) {
        menu_sound(MENU_SOUND_CANCEL);
        g_battle_substep2 = 3;
        return;
    }
    if (menu_confirm()) {
        if (affordable(under_cursor(l))) {
            menu_sound(MENU_SOUND_DONE);
            g_battle_substep2 = 5;
        } else {
            menu_sound(MENU_SOUND_REFUSED);
        }
        return;
    }
    move_cursor(l);
}

void registered_panel_back() {
    // The panel returns from -190, the other side from the one used after the history.
    gene_open_grid_panel(-190, true);
    window(registry()).sub_state = 2;
    g_battle_substep2 = 4;
}

void registered_back() {
    if (!window_open(SLOT_REGISTRY)) back_to_modes();
}

void registered_take() {
    take_record(under_cursor(registry()));
    menu_sound(MENU_SOUND_DONE);
    window(registry()).sub_state = 2;
    menu_member().flag_word |= FLAG_GENE_POSE;
    g_battle_substep2 = 6;
}

void registered_finish() {
    if (window_open(SLOT_REGISTRY)) return;
    for (uint8_t slot : {uint8_t{MENU_SLOT_LIST}, uint8_t{MENU_SLOT_SLOT_ITEMS}, SLOT_REGISTRY}) menu_close_window(slot);
    sys_load_dat_file(FILE_BATTLE_PICTURES);
    gene_new_combination_complete();
}

const Step k_registered_steps[] = {registered_panel_out, registered_open, registered_input, registered_panel_back,
                                   registered_back,      registered_take, registered_finish};

// ---------------------------------------------------------------------------------------------
// Sub-step 6: registering a history record; the history stays, the registry opens beside it.

void registering_open() {
    window(history()).sub_state = 3;
    // Opening the registry puts its cursor on the first slot, while the history, which is not
    // opened again, keeps the cursor on the record to be copied.
    open_list(registry(), GENE_WINDOW_REGISTRY_TARGET, 347);
    g_battle_substep2 = 1;
}

void registering_wait() {
    // Beside the history the registry rests at 163 instead of 91; the choice of a slot begins once
    // it is there.
    if (window(registry()).x == TARGET_SHOWN_X) g_battle_substep2 = 2;
}

void registering_choose() {
    menu_help_system_text(TEXT_CHOOSE_SLOT);
    if (menu_cancel()) {
        menu_sound(MENU_SOUND_CANCEL);
        // Cancel does not leave registering: it hands the cursor back to the history, and a cancel
        // there closes the registry.
        g_battle_substep2 = 5;
        return;
    }
    if (menu_confirm()) {
        menu_sound(MENU_SOUND_DONE);
        // An empty slot is filled at once; a used one goes through the question, which starts on
        // yes each time.
        if (empty(under_cursor(registry()))) {
            g_battle_substep2 = 4;
        } else {
            g_gene_overwrite_answer = 0;
            g_battle_substep2 = 3;
        }
        return;
    }
    move_cursor(registry());
}

void registering_overwrite() {
    menu_help_system_text(TEXT_OVERWRITE);
    if (menu_repeat(PAD_LEFT | PAD_RIGHT)) {
        // Left and right both flip the answer between 0 (yes) and 1 (no), and the cursor below is
        // drawn at 213 or 247 to match.
        g_gene_overwrite_answer ^= 1;
        menu_sound(MENU_SOUND_TARGET);
    }
    sys_draw_menu_cursor(static_cast<int16_t>(213 + g_gene_overwrite_answer * 34), 24);
    const bool yes = g_gene_overwrite_answer == 0;
    if (menu_confirm() && yes) {
        menu_sound(MENU_SOUND_DONE);
        // Confirming yes goes on to the copy. Confirming no and cancel both return to the slot
        // choice with the registry's cursor where it was.
        g_battle_substep2 = 4;
    } else if (menu_confirm() || menu_cancel()) {
        menu_sound(MENU_SOUND_CANCEL);
        g_battle_substep2 = 2;
    }
}

void registering_copy() {
    // Copies the whole record over the slot. Both windows must still hold their cursors here, and
    // the history keeps its record.
    under_cursor(registry()) = under_cursor(history());
    g_battle_substep2 = 5;
}

void registering_history() {
    menu_help_system_text(TEXT_REGISTERED_BACK);
    if (menu_cancel()) {
        menu_sound(MENU_SOUND_CANCEL);
        g_battle_substep2 = 6;
        return;
    }
    if (menu_confirm() || (menu_pressed() & PAD_EXTRA)) {
        if (empty(under_cursor(history()))) {
            menu_sound(MENU_SOUND_REFUSED);
        } else {
            menu_sound(MENU_SOUND_DONE);
            // The registry is still open, so another record can go straight to the slot choice
            // without parts 0 and 1.
            g_battle_substep2 = 2;
        }
        return;
    }
    move_cursor(history());
}

void registering_back() {
    window(history()).sub_state = 4;
    window(registry()).sub_state = 2;
    g_battle_substep = 3;
    // Returns to history_input and not to history_open, so the list is not opened again and its
    // cursor stays on the same record.
    g_battle_substep2 = 2;
}

// The handlers and btl_gene_list_marker refer to these parts by number, so their order is fixed.
const Step k_registering_steps[] = {registering_open,     registering_wait, registering_choose,  registering_overwrite,
                                    registering_copy,     registering_history, registering_back};

}  // namespace

void gene_history() { dispatch(k_history_steps, g_battle_substep2); }
void gene_registered() { dispatch(k_registered_steps, g_battle_substep2); }
void gene_registering() { dispatch(k_registering_steps, g_battle_substep2); }

uint8_t btl_gene_list_marker(int slot) {
    // The sub-step numbers below have this meaning only in battle step 7; other steps use the same
    // counters.
    if (g_battle_step != 7) return GENE_LIST_NO_MARKER;
    const uint8_t step = g_battle_substep, part = g_battle_substep2;
    if (slot == SLOT_HISTORY) {
        // The history has the live cursor in its own input part and in part 5 of registering,
        // where the next record is chosen.
        if ((step == 3 && part == 2) || (step == 6 && part == 5)) return GENE_LIST_CURSOR;
        // From the registry's arrival to the copy, the history shows which record is being
        // registered while the keys act elsewhere.
        if (step == 6 && part >= 1 && part <= 4) return GENE_LIST_HIGHLIGHT;
    } else if (slot == SLOT_REGISTRY) {
        // The registry has its cursor while a slot is being chosen; during the overwrite question
        // it shows no marker.
        if ((step == 5 && part == 2) || (step == 6 && part == 2)) return GENE_LIST_CURSOR;
    }
    return GENE_LIST_NO_MARKER;
}
