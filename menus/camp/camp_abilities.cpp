// Camp screen 3 (main-list entry 1): a member's four ability lists, healing and curing outside
// battle, arranging a list, moving abilities into the shared list, and the genes owned.
#include <algorithm>

#include "battle/rules/ability_record.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "field/party/party.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"

// ---------------------------------------------------------------------------------------------
// Field effects

namespace {

// Drives the ability screen as a state machine: each call of menu_run_camp_abilities runs the
// handler chosen by g_subscreen_state, and arranging and genes have their own steps in
// g_subscreen_substate. Cursor, picked row and list kind live in the list window's bytes, which
// the handlers read through small clamping accessors, while s_command carries the confirmed
// command into the later states. Using an ability leads from a list row, directly or through the
// target choice, to menu_use_ability_in_field, which looks up an effect function and charges AP
// when that function reports a change. Set-up has to run first, because it opens the windows whose
// bytes the other states use.
constexpr uint16_t STATUS_CURE_80 = 0x80;
constexpr uint16_t STATUS_CURE_A0 = 0xA0;

// The effects report whether they changed anything, because menu_use_ability_in_field charges AP
// for FIELD_ABILITY_DONE and for no other result.
uint8_t done_if(bool changed) { return changed ? FIELD_ABILITY_DONE : FIELD_ABILITY_NOTHING; }

// The caster's wisdom makes the amount: (wisdom + 100) x percent / 100, the product first.
uint16_t heal_amount(int caster, bool battle, int percent) {
    // Without a record wisdom counts as 0, so the amount equals the percentage. With wisdom 50 and
    // 20 percent it is 150 * 20 / 100 = 30.
    const CharacterRecord* r = sys_member_record(caster, battle);
    const int amount = ((r ? r->current.wisdom : 0) + 100) * percent / 100;
    // The lower bound of 1 keeps a computed amount from being 0, the value heal_full passes to
    // sys_restore_hp for its own purpose. The upper bound keeps the cast to 16 bits from wrapping.
    return static_cast<uint16_t>(std::clamp(amount, 1, 0xFFFF));
}

uint8_t heal_target(int caster, int target, bool battle, int percent) {
    return done_if(sys_restore_hp(target, heal_amount(caster, battle, percent), battle));
}

uint8_t heal_party(int caster, bool battle, int percent) {
    // The amount is worked out once from the caster, so the members are all healed by the same
    // figure.
    const uint16_t amount = heal_amount(caster, battle, percent);
    bool any = false;
    const int n = fld_count_group_members(0);
    for (int i = 0; i < n && i < 3; ++i) {
        const uint8_t id = g_party_members[i];
        // An id outside the character range must be skipped before it indexes
        // g_character_slot_of_id.
        if (id >= CHARACTER_ID_COUNT) continue;
        // In battle a member is addressed by party position, outside it by character record slot.
        // The |= does not short-circuit, so the later members are still healed after one has
        // changed.
        any |= sys_restore_hp(battle ? i : g_character_slot_of_id[id], amount, battle);
    }
    return done_if(any);
}

// Reports a different result from nothing_to_do, so a caller can tell an ability without a field
// effect from one that found nothing to change. Neither costs AP.
uint8_t no_field_effect(int, int, bool) { return FIELD_ABILITY_NO_EFFECT; }
uint8_t heal_20(int c, int t, bool b) { return heal_target(c, t, b, 20); }
uint8_t heal_40(int c, int t, bool b) { return heal_target(c, t, b, 40); }
uint8_t heal_full(int, int t, bool b) { return done_if(sys_restore_hp(t, 0, b)); }
uint8_t heal_party_40(int c, int, bool b) { return heal_party(c, b, 40); }
uint8_t heal_party_120(int c, int, bool b) { return heal_party(c, b, 120); }
uint8_t cure_80(int, int t, bool b) { return done_if(sys_clear_status_bits(t, STATUS_CURE_80, b)); }
uint8_t nothing_to_do(int, int, bool) { return FIELD_ABILITY_NOTHING; }
uint8_t cure_a0(int, int t, bool b) { return done_if(sys_clear_status_bits(t, STATUS_CURE_A0, b)); }
uint8_t heal_full_and_cure(int, int t, bool b) {
    // Both calls are made before their results are joined. Written as a single || expression, a
    // successful heal would skip the cure.
    const bool healed = sys_restore_hp(t, 0, b);
    const bool cured = sys_clear_status_bits(t, STATUS_CURE_A0, b);
    return done_if(healed || cured);
}

}  // namespace

// Indexed by the result of menu_field_ability_kind, so the order of the rows must match the
// numbers returned there. The numbers after each colon are the ability ids that lead to the row.
const FieldAbilityEffect g_field_ability_effects[FIELD_ABILITY_KINDS] = {
    no_field_effect,     // 0: all others
    heal_20,             // 1: 70, 174
    heal_40,             // 2: 71, 175
    heal_full,           // 3: 72, 176
    heal_party_40,       // 4: 73, 177
    heal_party_120,      // 5: 74, 178
    cure_80,             // 6: 75, 179
    nothing_to_do,       // 7: 80
    cure_a0,             // 8: 115, 215
    heal_full_and_cure,  // 9: 168
};

// Two runs of six consecutive ids share kinds 1 to 6: 73 gives 73 - 69 = 4 and 177 gives 177 - 173
// = 4, both heal_party_40. Single ids follow in the switch, and an id not listed falls to kind 0,
// which has no field effect.
uint8_t menu_field_ability_kind(uint8_t ability) {
    if (ability >= 70 && ability <= 75) return static_cast<uint8_t>(ability - 69);
    if (ability >= 174 && ability <= 179) return static_cast<uint8_t>(ability - 173);
    switch (ability) {
    case 80: return 7;
    case 115:
    case 215: return 8;
    case 168: return 9;
    default: return 0;
    }
}

// Checks that the caster exists and can pay, runs the effect, then takes the cost. An ability that
// heals nobody, cures nothing or has no field effect leaves AP as it was.
uint8_t menu_use_ability_in_field(int caster, int target, uint8_t ability, bool battle) {
    CharacterRecord* r = sys_member_record(caster, battle);
    const uint8_t cost = sys_ability_cost(caster, ability, false);
    if (!r || r->ap < cost) return FIELD_ABILITY_REFUSED;
    const uint8_t result = g_field_ability_effects[menu_field_ability_kind(ability)](caster, target, battle);
    // The subtraction cannot go below zero, since a caster with less AP than the cost was refused
    // above.
    if (result == FIELD_ABILITY_DONE) r->ap = static_cast<uint16_t>(r->ap - cost);
    return result;
}

// ---------------------------------------------------------------------------------------------
// The screen

namespace {

// SLOT_TARGETS is the first of a run, one window per member: open_targets adds the party position
// to it, so three members take 13, 14 and 15, just below SLOT_LIST.
enum : uint8_t { SLOT_COMMANDS = 12, SLOT_TARGETS = 13, SLOT_LIST = 16, SLOT_GENES = 17, SLOT_CHOICE = 18 };
// Bytes of the ability list, the gene list and the choice box.
enum : uint8_t { LIST_CHECK = CW_P0, LIST_FLASH = CW_P1, LIST_POSITION = CW_P2, LIST_KIND = CW_P3,
                 LIST_CURSOR = CW_P4, LIST_PICK = CW_P5 };
// GENE_SHOWN is an input to genes_browse, which takes the gene to describe from it. The other
// three are restored from the menu memory or moved with the cursor.
enum : uint8_t { GENE_SCROLL = CW_P0, GENE_FIRST = CW_P2, GENE_CURSOR = CW_P3, GENE_SHOWN = CW_P4 };
enum : uint8_t { BOX_SET = CW_P2, BOX_MARK = CW_P3, BOX_CURSOR = CW_P4 };
enum : uint8_t { COMMAND_USE = 0, COMMAND_ARRANGE = 1, COMMAND_MOVE = 2, COMMAND_GENES = 3 };
// The values index k_ability_states, so a new state needs its handler at the same place in that
// table.
enum : uint8_t { ABILITIES_SET_UP, ABILITIES_DELAY, ABILITIES_COMMANDS, ABILITIES_MEMBER, ABILITIES_LIST,
                 ABILITIES_TARGET, ABILITIES_MOVE, ABILITIES_ARRANGE, ABILITIES_CLOSE, ABILITIES_GENES };

// In LIST_CURSOR and LIST_PICK this stands for no row. row() turns it into 0, while pick() returns
// it unchanged so that arrange_by_hand can test for it.
constexpr uint8_t NONE = 255;
constexpr uint8_t BUTTON_ROW_ABILITIES = 2;
constexpr uint8_t SHARED_LIST_KIND = 3;
constexpr int GENE_ROWS = 18;
constexpr uint8_t TARGETS_WHOLE_PARTY = 0x10;
// Indexed by s_command, in the order of the COMMAND_ values.
const uint16_t k_command_texts[4] = {44, 45, 46, 38};
constexpr uint16_t TEXT_MEMBER = 47;
constexpr uint16_t TEXT_TARGET = 48;
constexpr uint16_t TEXT_MOVE = 49;
constexpr uint16_t TEXT_ARRANGE_LIST = 23;
constexpr uint16_t TEXT_ARRANGE_RULE = 24;
constexpr uint16_t TEXT_GENES = 16771;  // + gene number
constexpr uint8_t FLASH_RIGHT = 49;
constexpr uint8_t FLASH_LEFT = 50;
constexpr uint8_t LABELS_SHARED_LIST = 6;
constexpr uint8_t LABELS_OTHER_LISTS = 5;
constexpr int SORT_RULES = 3;
constexpr uint8_t DELAY = 5;
constexpr uint8_t GENE_DELAY = 7;

// Set on the command row and read by later states: it decides the usability check in
// abilities_member, whether the list kind may change, and whether confirming a row uses or moves
// the ability.
uint8_t s_command;

MenuWindow& list() { return menu_camp_window(SLOT_LIST); }
// An out-of-range kind falls back to 0, because the value indexes the remembered rows and selects
// the member's list.
uint8_t kind() { return list().bytes[LIST_KIND] < ABILITY_LIST_KINDS ? list().bytes[LIST_KIND] : 0; }
uint8_t position() { return g_subscreen_member < 3 ? g_subscreen_member : 0; }
// The pointer leads into the member's own list, so writing through it changes the game state
// directly. The callers here check it for null before using it.
uint8_t* entries() { return sys_member_ability_list(position(), kind(), false); }
uint8_t row() { return list().bytes[LIST_CURSOR] < ABILITY_LIST_SIZE ? list().bytes[LIST_CURSOR] : 0; }
uint8_t pick() { return list().bytes[LIST_PICK]; }
// Returns 0, the empty entry, for a missing list or a row past the end, which also covers a pick
// of NONE.
uint8_t id_at(uint8_t r) { return entries() && r < ABILITY_LIST_SIZE ? entries()[r] : 0; }
// The field effects address characters by record, so the party position has to be translated
// first.
uint8_t caster() { return sys_record_of_party_position(position()); }

// The member is kept twice, for position() and for the list window. Both are written here so that
// the list shown and the list edited stay the same.
void show_member(uint8_t p) {
    g_subscreen_member = p;
    list().bytes[LIST_POSITION] = p;
}

void highlight_member_panel() {
    // The highlight is placed from the panel's current coordinates, and is left alone while the
    // panel's sub_state is not 0.
    const MenuWindow& panel = menu_camp_window(CAMP_SLOT_MEMBERS + position());
    if (panel.sub_state == 0) menu_camp_highlight(CAMP_SLOT_HIGHLIGHT, panel.x, panel.y, 1, true);
}

// Left and right change the list kind, unless only the shared-list kind is shown; true when
// they did.
bool change_kind(uint16_t keys) {
    // While moving abilities the kind must stay on the shared-list kind that abilities_commands
    // selected.
    if (!(keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) || s_command == COMMAND_MOVE) return false;
    // Right wins when both keys are reported together.
    const bool right = keys & MENU_KEY_RIGHT;
    list().bytes[LIST_KIND] = menu_wrap(kind(), right ? 1 : -1, ABILITY_LIST_KINDS);
    list().bytes[LIST_FLASH] = right ? FLASH_RIGHT : FLASH_LEFT;
    sys_play_sound_effect(MENU_SOUND_MOVE);
    return true;
}

// Up and down change the member (`row_sound` on a key, 257 when it changed), left and right the
// list kind unless only the shared-list kind is shown.
void choose_member_and_kind(bool row_sound_on_key) {
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    // Up and down take precedence: left or right reported in the same call is ignored.
    if (keys & (MENU_KEY_UP | MENU_KEY_DOWN)) {
        const uint8_t before = position();
        show_member(menu_wrap(before, keys & MENU_KEY_UP ? -1 : 1, menu_camp_member_count()));
        if (row_sound_on_key) sys_play_sound_effect(MENU_SOUND_CURSOR);
        // With a single member the wrap ends on the same position, so the key sound is heard
        // without the change sound.
        if (position() != before) sys_play_sound_effect(row_sound_on_key ? MENU_SOUND_MOVE : MENU_SOUND_CURSOR);
    } else {
        change_kind(keys);
    }
}

// Cancel while choosing the member: back to the command row.
bool cancelled_to_commands() {
    // Callers return at once when this is true, so a confirm pressed in the same call cannot act
    // on the state just left.
    if (!menu_cancel_pressed()) return false;
    sys_play_sound_effect(MENU_SOUND_CANCEL);
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    g_subscreen_state = ABILITIES_COMMANDS;
    return true;
}

void point_at_row(uint8_t r) {
    const MenuWindow& w = list();
    // Rows are 13 pixels apart and the first lies two rows below the window's top: row 0 is at
    // +26, row 9 at +143.
    if (w.sub_state == 0) menu_camp_point(w.x + 7, w.y + 13 * (r + 2));
}

void show_description() {
    const uint8_t id = id_at(row());
    menu_camp_text(id ? sys_checked_ability_description(id) : 0);
}

// Up and down over the ten rows; the row is remembered for the member and kind.
void move_row() {
    MenuWindow& w = list();
    // A cursor left at NONE must become a real row before the helper moves it and before it is
    // stored in the menu memory.
    if (w.bytes[LIST_CURSOR] >= ABILITY_LIST_SIZE) w.bytes[LIST_CURSOR] = 0;
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    // The first-row and scroll pointers are null because the whole list fits in its window.
    if (keys && menu_move_list_cursor(&w.bytes[LIST_CURSOR], nullptr, nullptr, keys, ABILITY_LIST_SIZE))
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    g_camp_menu_memory.ability_row[position()][kind()] = w.bytes[LIST_CURSOR];
}

// ---------------------------------------------------------------------------------------------
// States

void abilities_set_up() {
    // Opening the windows resets LIST_POSITION to 0, so the member has to be set after it.
    menu_camp_abilities_set_up();
    // Starts with the member stored by abilities_close, or with the first one if the party no
    // longer has that position.
    show_member(g_camp_ability_member < menu_camp_member_count() ? g_camp_ability_member : 0);
    s_command = COMMAND_USE;
    menu_camp_screen_opened();
}

void abilities_commands() {
    menu_camp_command_row(SLOT_COMMANDS, &s_command, 4);
    menu_camp_text(k_command_texts[s_command]);
    // Clears the usability check and the flag that abilities_member set for a command, so a list
    // seen from the command row carries neither.
    list().bytes[LIST_CHECK] = 0;
    list().word[0] = 0;
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        for (int s : {int(CAMP_SLOT_TEXT), int(SLOT_COMMANDS), int(SLOT_LIST)}) menu_camp_window(s).sub_state = 1;
        menu_camp_close_window(CAMP_SLOT_CURSOR);
        // ABILITIES_CLOSE waits for this timer before it returns to the main list, which leaves
        // the windows time to react to their new sub_state.
        g_subscreen_timer = DELAY;
        g_subscreen_state = ABILITIES_CLOSE;
        return;
    }
    if (!menu_confirm_pressed()) return;
    menu_camp_window(SLOT_COMMANDS).bytes[CW_P3] = s_command;
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    switch (s_command) {
    case COMMAND_ARRANGE:
        g_subscreen_substate = 0;
        g_subscreen_state = ABILITIES_ARRANGE;
        break;
    case COMMAND_MOVE:
        // Choosing by member alone is enough for this command. The kind is not put back
        // afterwards, so the next command starts on this list.
        list().bytes[LIST_KIND] = SHARED_LIST_KIND;
        g_subscreen_state = ABILITIES_MEMBER;
        break;
    case COMMAND_GENES:
        // The gene window opens at the same place as the list, so the list is sent away first and
        // genes_open waits for the timer.
        list().sub_state = 1;
        menu_camp_close_window(CAMP_SLOT_CURSOR);
        g_subscreen_timer = GENE_DELAY;
        g_subscreen_substate = 0;
        g_subscreen_state = ABILITIES_GENES;
        break;
    default:
        g_subscreen_state = ABILITIES_MEMBER;
        break;
    }
}

// Serves the use and move commands. The cursor byte is reset on each call, so no row is selected
// until confirm loads the remembered row of the chosen member and kind.
void abilities_member() {
    MenuWindow& w = list();
    w.bytes[LIST_CHECK] = s_command == COMMAND_USE ? ABILITY_CONTEXT_FIELD : ABILITY_CONTEXT_SHOWN;
    w.bytes[LIST_CURSOR] = NONE;
    w.word[0] = s_command == COMMAND_MOVE ? 1 : 0;
    // The name has to be in string 0 before the text that speaks of the member is set. Both come
    // before the keys are read, so after a change the text follows one call later.
    sys_set_name_string(0, 8, menu_camp_member_record(position()).name);
    menu_camp_text(TEXT_MEMBER);
    menu_camp_close_window(CAMP_SLOT_CURSOR);
    choose_member_and_kind(true);
    highlight_member_panel();
    if (cancelled_to_commands()) return;
    if (!menu_confirm_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    w.bytes[LIST_CURSOR] = g_camp_menu_memory.ability_row[position()][kind()];
    g_subscreen_state = ABILITIES_LIST;
}

// Opens one panel per member at y 62, 116, 170 and so on, with the party position in its bytes.
// The changes to the list and the member panels are reversed in the cancel branch of
// abilities_target.
void open_targets() {
    const int n = menu_camp_member_count();
    for (int i = 0; i < n; ++i) {
        MenuWindow& t = menu_open_camp_window(static_cast<uint8_t>(SLOT_TARGETS + i), CW_MEMBER, 320, 62 + 54 * i, 10);
        t.bytes[CW_P2] = static_cast<uint8_t>(i);
    }
    menu_camp_set_member_panels(7);
    list().sub_state = 4;
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    g_subscreen_column = 0;
}

void abilities_list() {
    MenuWindow& w = list();
    show_description();
    point_at_row(row());
    // The remembered row of the new kind must be loaded before move_row runs. Otherwise move_row
    // would store the old kind's row as the new kind's.
    if (change_kind(menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT)))
        w.bytes[LIST_CURSOR] = g_camp_menu_memory.ability_row[position()][kind()];
    move_row();
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        w.bytes[LIST_CURSOR] = NONE;
        w.bytes[LIST_PICK] = NONE;
        g_subscreen_state = ABILITIES_MEMBER;
        return;
    }
    if (!menu_confirm_pressed()) return;
    const uint8_t r = row();
    const uint8_t id = id_at(r);
    // An empty entry has no ability record to use or move, so it is refused before any lookup.
    if (id == 0) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    if (s_command == COMMAND_MOVE) {
        w.bytes[LIST_PICK] = r;
        g_subscreen_choice = 0;
        g_subscreen_state = ABILITIES_MOVE;
        return;
    }
    if (!sys_ability_usable(ABILITY_CONTEXT_FIELD, position(), id)) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    // A whole-party ability skips the target choice and passes 0 as the target, which heal_party
    // does not read. The state stays the same, so it can be used again at once.
    if (btl_ability_record(id)->usage & TARGETS_WHOLE_PARTY) {
        const bool done = menu_use_ability_in_field(caster(), 0, id, false) == FIELD_ABILITY_DONE;
        sys_play_sound_effect(done ? MENU_SOUND_ABILITY : MENU_SOUND_REFUSE);
        return;
    }
    sys_play_sound_effect(MENU_SOUND_PICK);
    open_targets();
    // abilities_target finds the ability through the pick, so this must be set before that state
    // runs.
    w.bytes[LIST_PICK] = r;
    g_subscreen_state = ABILITIES_TARGET;
}

// Applies the picked ability to one member at a time. A confirm does not leave the state, so the
// ability can be used repeatedly on the same or another member until cancel.
void abilities_target() {
    const uint8_t id = id_at(pick());
    const int n = menu_camp_member_count();
    // The column indexes the target panels and the party, so it is brought back into the current
    // member count first.
    if (g_subscreen_column >= n) g_subscreen_column = 0;
    sys_set_name_string(0, 16, btl_ability_record(id)->name);
    menu_camp_text(TEXT_TARGET);
    const MenuWindow& w = list();
    menu_camp_point(w.x + 7, w.y + 13 * (pick() % ABILITY_LIST_SIZE + 2));
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys) {
        g_subscreen_column = menu_wrap(g_subscreen_column, keys & MENU_KEY_UP ? -1 : 1, n);
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
    const MenuWindow& panel = menu_camp_window(SLOT_TARGETS + g_subscreen_column);
    if (panel.sub_state == 0) menu_camp_highlight(CAMP_SLOT_HIGHLIGHT, panel.x, panel.y, 1, true);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
        for (int i = 0; i < n; ++i) menu_camp_window(SLOT_TARGETS + i).sub_state = 9;
        menu_camp_set_member_panels(8);
        list().sub_state = 3;
        list().bytes[LIST_PICK] = NONE;
        g_subscreen_state = ABILITIES_LIST;
        return;
    }
    if (!menu_confirm_pressed()) return;
    const uint8_t target = sys_record_of_party_position(g_subscreen_column);
    // Too little AP, a target with nothing to restore and an ability without effect all end in the
    // same refusal sound, and none of them costs AP.
    const bool done = menu_use_ability_in_field(caster(), target, id, false) == FIELD_ABILITY_DONE;
    sys_play_sound_effect(done ? MENU_SOUND_ABILITY : MENU_SOUND_REFUSE);
}

void abilities_move() {
    menu_camp_text(TEXT_MOVE);
    const int answer = menu_camp_yes_no();
    // Zero means no answer yet, so the state waits. A positive answer moves the ability, a
    // negative one just returns to the list.
    if (answer == 0) return;
    if (answer > 0) {
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        // The entry is cleared after sys_learn_ability has succeeded and not before, so a full
        // shared list loses nothing. Clearing leaves a gap in the member's list, which the later
        // entries do not close.
        uint8_t* e = entries();
        const uint8_t r = pick();
        // The member keeps the ability when the shared list has no room for it.
        if (e && r < ABILITY_LIST_SIZE && sys_learn_ability(e[r], 0, true, false)) e[r] = 0;
        else sys_play_sound_effect(MENU_SOUND_REFUSE);
    }
    list().bytes[LIST_PICK] = NONE;
    g_subscreen_state = ABILITIES_LIST;
}

// Arrangement, sub-state 0: member and list.
void arrange_member() {
    MenuWindow& w = list();
    w.bytes[LIST_CURSOR] = NONE;
    w.bytes[LIST_CHECK] = ABILITY_CONTEXT_SHOWN;
    menu_camp_text(TEXT_ARRANGE_LIST);
    // The pointer sits near the window's top edge rather than on a row, since the list as a whole
    // is being chosen.
    menu_camp_point(w.x + 42, w.y + 7);
    choose_member_and_kind(false);
    highlight_member_panel();
    if (cancelled_to_commands()) return;
    if (!menu_confirm_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_PICK);
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    MenuWindow& box = menu_open_camp_window(SLOT_CHOICE, CW_CHOICE_BOX, 40, 60, 0);
    // The shared list gets its own label set for the choice box. The meaning of choices 0 to 2 is
    // the same for both sets.
    box.bytes[BOX_SET] = kind() == SHARED_LIST_KIND ? LABELS_SHARED_LIST : LABELS_OTHER_LISTS;
    box.bytes[BOX_CURSOR] = 0;
    box.bytes[BOX_MARK] = NONE;
    g_subscreen_substate = 1;
}

// Sub-state 1: the rule.
void arrange_rule() {
    menu_camp_text(TEXT_ARRANGE_RULE);
    const uint8_t choice = menu_camp_choice_box(SLOT_CHOICE, SORT_RULES);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        menu_camp_close_window(SLOT_CHOICE);
        g_subscreen_substate = 0;
        return;
    }
    if (!menu_confirm_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_PICK);
    // Choices 1 and 2 sort at once and stay in this step, so another rule can be tried. Choice 0
    // goes on to arranging by hand.
    if (choice != 0) {
        menu_sort_ability_list(choice);
        return;
    }
    // The pick must be empty on entry, because arrange_by_hand takes any other value as the first
    // half of a swap.
    list().bytes[LIST_PICK] = NONE;
    list().bytes[LIST_CURSOR] = g_camp_menu_memory.ability_row[position()][kind()];
    g_subscreen_substate = 2;
}

// Sub-state 2: by hand.
void arrange_by_hand() {
    MenuWindow& w = list();
    // Marks choice 0, the one that led here, in the box that stays open beside the list.
    menu_camp_window(SLOT_CHOICE).bytes[BOX_MARK] = 0;
    show_description();
    point_at_row(row());
    move_row();
    if (menu_camp_arrange_cancel(SLOT_LIST, SLOT_CHOICE)) return;
    if (!menu_confirm_pressed()) return;
    uint8_t* e = entries();
    const uint8_t r = row();
    // The first confirm picks a row and must hit an ability. The second may hit an empty row,
    // which moves the ability there, or the same row, which changes nothing.
    if (pick() == NONE) {
        if (id_at(r) == 0) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        sys_play_sound_effect(MENU_SOUND_PICK);
        w.bytes[LIST_PICK] = r;
        return;
    }
    sys_play_sound_effect(MENU_SOUND_PICK);
    // The remainder keeps the index inside the list whatever the pick byte holds.
    if (e) menu_swap_bytes(&e[pick() % ABILITY_LIST_SIZE], &e[r]);
    w.bytes[LIST_PICK] = NONE;
}

// Indexed by g_subscreen_substate, which abilities_commands sets to 0 before entering the
// arranging state.
const CampScreenFn k_arrange_steps[] = {arrange_member, arrange_rule, arrange_by_hand};

void abilities_arrange() { dispatch(k_arrange_steps, g_subscreen_substate); }

void abilities_close() {
    // Counts down the delay set when the command row was cancelled.
    if (!menu_timer_done()) return;
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    menu_camp_return_to_main(4);
    g_camp_ability_member = g_subscreen_member;
}

// ---------------------------------------------------------------------------------------------
// Genes

MenuWindow& genes() { return menu_camp_window(SLOT_GENES); }

// Waits for the list to leave, then opens the gene window on the row and first row remembered from
// the last visit.
void genes_open() {
    if (!menu_timer_done()) return;
    MenuWindow& g = menu_open_camp_window(SLOT_GENES, CW_GENES, 320, 62, 2);
    g.bytes[GENE_FIRST] = g_camp_menu_memory.gene_first;
    g.bytes[GENE_CURSOR] = g_camp_menu_memory.gene_row;
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    g_subscreen_timer = GENE_DELAY;
    g_subscreen_substate = 1;
}

void genes_opening() {
    if (menu_timer_done()) g_subscreen_substate = 2;
}

void genes_browse() {
    MenuWindow& g = genes();
    if (g.bytes[GENE_CURSOR] >= GENE_ROWS) g.bytes[GENE_CURSOR] = 0;
    // Read before the keys are handled, so the text belongs to the row shown so far. A value of 0
    // clears the text.
    const uint8_t gene = g.bytes[GENE_SHOWN];
    menu_camp_text(gene ? static_cast<uint16_t>(TEXT_GENES + gene) : 0);
    // The row on screen is the cursor less the first visible row: cursor 12 with first row 5 gives
    // 13 * (7 + 2) = 117 pixels below the window's top.
    menu_camp_point(g.x + 7, g.y + 13 * (g.bytes[GENE_CURSOR] - g.bytes[GENE_FIRST] + 2));
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    if (keys) {
        // The helper takes a 16-bit scroll value while the window keeps a byte, so it is copied
        // out and back.
        uint16_t scroll = g.bytes[GENE_SCROLL];
        if (menu_move_list_cursor(&g.bytes[GENE_CURSOR], &g.bytes[GENE_FIRST], &scroll, keys, GENE_ROWS))
            sys_play_sound_effect(MENU_SOUND_CURSOR);
        g.bytes[GENE_SCROLL] = static_cast<uint8_t>(scroll);
    }
    g_camp_menu_memory.gene_row = g.bytes[GENE_CURSOR];
    g_camp_menu_memory.gene_first = g.bytes[GENE_FIRST];
    if (!menu_cancel_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_CANCEL);
    menu_camp_close_window(CAMP_SLOT_CURSOR);
    g.sub_state = 1;
    g_subscreen_timer = GENE_DELAY;
    g_subscreen_substate = 3;
}

// The gene window has had its delay to leave, so the ability list can be brought back to the same
// place. genes_back then waits once more before the command row takes over.
void genes_closing() {
    if (!menu_timer_done()) return;
    list().sub_state = 2;
    sys_play_sound_effect(MENU_SOUND_WINDOW);
    g_subscreen_timer = GENE_DELAY;
    g_subscreen_substate = 4;
}

void genes_back() {
    if (!menu_timer_done()) return;
    // Both values are set together, so a later visit that uses substeps starts from the first one.
    g_subscreen_substate = 0;
    g_subscreen_state = ABILITIES_COMMANDS;
}

const CampScreenFn k_gene_steps[] = {genes_open, genes_opening, genes_browse, genes_closing, genes_back};

void abilities_genes() { dispatch(k_gene_steps, g_subscreen_substate); }

// The order must follow the ABILITIES_ enum, whose values are used as indices here.
const CampScreenFn k_ability_states[] = {
    abilities_set_up,    // 0
    menu_camp_screen_delay,  // 1
    abilities_commands,  // 2
    abilities_member,    // 3
    abilities_list,      // 4
    abilities_target,    // 5
    abilities_move,      // 6
    abilities_arrange,   // 7
    abilities_close,     // 8
    abilities_genes,     // 9
};

// True when a costs less AP than b: with costs 5 and 8 this gives true and cheaper_first false.
// Equal costs give false in both, and the third argument is not used.
bool dearer_first(uint8_t a, uint8_t b, int) { return btl_ability_record(a)->ap_cost < btl_ability_record(b)->ap_cost; }
bool cheaper_first(uint8_t a, uint8_t b, int) { return btl_ability_record(a)->ap_cost > btl_ability_record(b)->ap_cost; }

}  // namespace

void menu_camp_abilities_set_up() {
    menu_open_camp_window(CAMP_SLOT_TEXT, CW_TEXT_LINE, 20, -20, 2);
    MenuWindow& commands = menu_open_camp_window(SLOT_COMMANDS, CW_COMMANDS, 64, -20, 2);
    commands.bytes[CW_P2] = BUTTON_ROW_ABILITIES;
    // No command is marked until one is confirmed.
    commands.bytes[CW_P3] = NONE;
    MenuWindow& w = menu_open_camp_window(SLOT_LIST, CW_ABILITIES, 320, 62, 2);
    w.bytes[LIST_POSITION] = 0;
    w.bytes[LIST_KIND] = 0;
    w.bytes[LIST_CURSOR] = NONE;
    w.bytes[LIST_PICK] = NONE;
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    menu_camp_close_window(CAMP_SLOT_CURSOR);
}

void menu_sort_ability_list(uint8_t rule) {
    uint8_t* e = entries();
    if (!e) return;
    // An ability list has no counts beside its ids, hence the null second array.
    const SortableList l{e, nullptr, ABILITY_LIST_SIZE};
    // Rules 1 and 2 order by AP cost. Another value compacts the list without sorting it.
    if (rule == 1) menu_sort_list(l, dearer_first, 0);
    else if (rule == 2) menu_sort_list(l, cheaper_first, 0);
    else menu_compact_list(l);
}

void menu_run_camp_abilities() {
    menu_camp_background();
    dispatch(k_ability_states, g_subscreen_state);
}
