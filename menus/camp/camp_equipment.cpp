// Camp screen 4 (main-list entry 2): changing a member's equipment slot by slot, the two
// automatic sets, and taking pieces off.
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "menus/camp/camp_menu.h"
#include "menus/camp/camp_screens.h"
#include "menus/camp/camp_windows.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "platform/dispatch.h"

// Runs the equipment screen as a state machine, with g_subscreen_state choosing the handler. Its
// central data is this work set of one item id per slot: the preview and automatic functions fill
// it from the worn pieces and change some entries, the comparison window holds a pointer to it,
// and menu_apply_equip_set turns it into real changes of record and inventory. The member and slot
// being edited live in the comparison window's bytes, and the candidate window is kept in step
// with them. A preview must therefore be built for the current member before the set is applied.
uint8_t g_camp_equip_work[6];

namespace {

enum : uint8_t { SLOT_COMMANDS = 12, SLOT_COMPARE = 13, SLOT_CANDIDATES = 14 };
// Bytes of the comparison panel and of the candidate list.
enum : uint8_t { COMPARE_SLOT = CW_P2, COMPARE_MARK = CW_P3, COMPARE_POSITION = CW_P4, COMPARE_NO_PREVIEW = CW_P5 };
// CANDIDATE_ID is read here as the item under the cursor, with 0 meaning none. The handlers write
// the other bytes to tell the window what to list.
enum : uint8_t { CANDIDATE_SLOT = CW_P1, CANDIDATE_FIRST = CW_P2, CANDIDATE_ROW = CW_P3, CANDIDATE_POSITION = CW_P4,
                 CANDIDATE_ID = CW_P5 };
enum : uint8_t { COMMAND_EQUIP = 0, COMMAND_BEST = 1, COMMAND_LEAST_PENALTY = 2, COMMAND_REMOVE = 3 };
// The values index k_equipment_states and must keep the same order.
enum : uint8_t { EQUIP_SET_UP, EQUIP_DELAY, EQUIP_COMMANDS, EQUIP_MEMBER, EQUIP_TO_SLOTS, EQUIP_SLOTS,
                 EQUIP_CANDIDATES, EQUIP_CLOSE, EQUIP_REMOVAL };

constexpr uint8_t NONE = 255;
constexpr uint8_t BUTTON_ROW_EQUIPMENT = 1;
constexpr uint16_t TAKE_OFF_BUTTON = 0x0010;
constexpr int SLOTS = 6;
constexpr int ACCESSORY_SLOT_1 = 4;
constexpr int ACCESSORY_SLOT_2 = 5;
constexpr uint8_t DELAY = 5;
constexpr uint8_t CLOSE_FRAMES = 4;

// By command: the command row's text, the member choice's text and its no-preview flag.
const uint16_t k_command_texts[4] = {34, 35, 41, 42};
const uint16_t k_member_texts[4] = {36, 37, 43, 30};
// The two automatic commands show a preview while the member is being chosen, because equip_member
// fills the work set for them on each call.
const uint8_t k_member_no_preview[4] = {1, 0, 0, 1};

uint8_t s_command;

MenuWindow& compare() { return menu_camp_window(SLOT_COMPARE); }
MenuWindow& candidates() { return menu_camp_window(SLOT_CANDIDATES); }
// Falls back to the first member for an out-of-range byte, since the result indexes the party and
// the menu memory.
uint8_t shown_position() { return compare().bytes[COMPARE_POSITION] < 3 ? compare().bytes[COMPARE_POSITION] : 0; }
// The slot byte is NONE while no slot is being chosen, and that reads as slot 0 here.
uint8_t chosen_slot() { return compare().bytes[COMPARE_SLOT] < SLOTS ? compare().bytes[COMPARE_SLOT] : 0; }

// Each preview starts from here, so an entry that is not changed afterwards equals the worn piece
// and menu_apply_equip_set skips it.
void fill_with_worn(CharacterRecord& r) {
    for (int s = 0; s < SLOTS; ++s) g_camp_equip_work[s] = *menu_equipment_slot(r, s);
}

bool may_wear(uint8_t record, int category, uint8_t id) {
    return sys_item_allowed(ITEM_CHECK_EQUIP, record, static_cast<uint8_t>(category), id);
}

// A piece's two keys: the bonus it adds (attack or defence) and the penalty it takes from
// agility.
struct Piece {
    // An id of 0 stands for an empty slot, which both comparisons treat separately before looking
    // at the other two fields.
    uint8_t id;
    int bonus;
    int penalty;
};

Piece piece(int category, uint8_t id) {
    // Category 1 is looked up among the weapons and uses attack. The other categories passed here
    // use the armour table and defence.
    if (category == 1) return {id, sys_weapon_def(id)->attack, sys_weapon_def(id)->weight};
    return {id, sys_armour_def(id)->defence, sys_armour_def(id)->weight};
}

bool better_bonus(const Piece& c, const Piece& best) {
    if (best.id == 0) return c.bonus > 0;  // an empty slot is filled only by a piece that adds
    // Equal bonuses go to the lower id, so the result does not depend on the inventory order. With
    // bonus 12 on both, id 4 replaces id 9, but not the other way round.
    return c.bonus > best.bonus || (c.bonus == best.bonus && c.id < best.id);
}

bool better_penalty(const Piece& c, const Piece& best) {
    if (best.id == 0) return true;  // the first wearable piece fills an empty slot
    // The penalty decides first, whatever the bonus: penalty 3 with bonus 5 beats penalty 4 with
    // bonus 20. Bonus and then the lower id settle ties.
    if (c.penalty != best.penalty) return c.penalty < best.penalty;
    if (c.bonus != best.bonus) return c.bonus > best.bonus;
    return c.id < best.id;
}

// The best piece for a weapon or armour slot, starting from the worn one, into the work set.
void choose_for_slot(uint8_t record, int slot, bool (*better)(const Piece&, const Piece&)) {
    const int category = menu_slot_category(slot);
    const uint8_t* ids = sys_inventory_ids(category);
    const uint8_t* counts = sys_inventory_counts(category);
    // Starting from the worn piece means that it stays unless something in the inventory beats it.
    Piece best = piece(category, g_camp_equip_work[slot]);
    for (int e = 0; e < INVENTORY_ENTRIES; ++e) {
        const uint8_t id = ids[e];
        if (id == 0 || counts[e] == 0 || !may_wear(record, category, id)) continue;
        // Category 2 covers several slots, and the item's icon tells them apart: slot 1 takes icon
        // 2, slot 3 takes icon 4.
        if (category == 2 && sys_item_icon(category, id) != slot + 1) continue;
        const Piece c = piece(category, id);
        if (better(c, best)) best = c;
    }
    g_camp_equip_work[slot] = best.id;
}

void auto_equip(uint8_t position, bool (*better)(const Piece&, const Piece&)) {
    const uint8_t record = sys_record_of_party_position(position);
    fill_with_worn(g_character_records[record]);
    // Stops before the accessory slots, which keep the worn pieces that fill_with_worn has just
    // copied.
    for (int slot = 0; slot < ACCESSORY_SLOT_1; ++slot) choose_for_slot(record, slot, better);
}

// Takes the piece of `slot` off into the inventory: never the weapon, nothing from an empty
// slot, and nothing at all when the inventory has no room for it.
bool take_off(uint8_t position, int slot) {
    CharacterRecord& r = menu_camp_member_record(position);
    uint8_t* worn = menu_equipment_slot(r, slot);
    // The order of the tests matters: putting the piece into the inventory comes last, so a weapon
    // or an empty slot is refused before anything changes.
    if (slot == 0 || *worn == 0 || !menu_put_back_worn_piece(menu_slot_category(slot), *worn)) return false;
    *worn = 0;
    // The statistics have to be recomputed after the slot is cleared, or they would still include
    // the piece.
    sys_recalc_character_stats(&r);
    return true;
}

uint16_t worn_description(uint8_t position, int slot) {
    const uint8_t id = *menu_equipment_slot(menu_camp_member_record(position), slot);
    return id ? sys_checked_item_description(menu_slot_category(slot), id) : 0;
}

void point_at_slot() {
    const MenuWindow& c = compare();
    // The slot rows start 87 pixels below the panel's top, 13 apart, so slot 5 is at +152.
    menu_camp_point(c.x + 6, c.y + 87 + 13 * chosen_slot());
}

void show_member_highlight(uint8_t position, bool blink) {
    // Only x comes from the panel itself. The y is computed from the position, giving 62, 116 and
    // 170.
    menu_camp_highlight(CAMP_SLOT_HIGHLIGHT, menu_camp_window(CAMP_SLOT_MEMBERS + position).x, 62 + 54 * position, 1,
                        blink);
}

// The candidate list shows the chosen slot of the shown member from its remembered first row.
void candidates_follow() {
    MenuWindow& w = candidates();
    const uint8_t p = shown_position(), s = chosen_slot();
    w.bytes[CANDIDATE_POSITION] = p;
    w.bytes[CANDIDATE_SLOT] = s;
    // The first visible row is kept per member and slot, so a return to a slot shows the same part
    // of the inventory.
    w.bytes[CANDIDATE_FIRST] = g_camp_menu_memory.equipment_first[p][s];
    w.bytes[CANDIDATE_ROW] = NONE;
    // Drops a scroll still under way for the previous slot. equip_candidates does not accept
    // confirm or cancel while this word is not 0.
    w.word[0] = 0;
}

void remember_candidate_rows() {
    const MenuWindow& w = candidates();
    const uint8_t p = shown_position(), s = chosen_slot();
    // Both accessory slots draw from one list: a row chosen for one is the other's too.
    const bool accessory = s == ACCESSORY_SLOT_1 || s == ACCESSORY_SLOT_2;
    // The other accessory slot is 4 + 5 - s, so 4 gives 5 and 5 gives 4. For the remaining slots
    // both values are the same and one entry is written twice.
    for (int slot : {int(s), accessory ? ACCESSORY_SLOT_1 + ACCESSORY_SLOT_2 - s : int(s)}) {
        g_camp_menu_memory.equipment_row[p][slot] = w.bytes[CANDIDATE_ROW];
        g_camp_menu_memory.equipment_first[p][slot] = w.bytes[CANDIDATE_FIRST];
    }
}

// ---------------------------------------------------------------------------------------------
// States

void equip_set_up() {
    menu_camp_equipment_set_up();
    s_command = COMMAND_EQUIP;
    menu_camp_screen_opened();
}

void equip_commands() {
    menu_camp_command_row(SLOT_COMMANDS, &s_command, 4);
    menu_camp_text(k_command_texts[s_command]);
    // No set has been built for a command yet, so the preview stays off on the command row.
    compare().bytes[COMPARE_NO_PREVIEW] = 1;
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        // Relies on the slots from the text line to the comparison panel being consecutive, as all
        // of them are sent away here.
        for (int s = CAMP_SLOT_TEXT; s <= SLOT_COMPARE; ++s) menu_camp_window(s).sub_state = 1;
        menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
        menu_camp_close_window(CAMP_SLOT_CURSOR);
        // equip_close counts this timer upwards, unlike the states that wait for menu_timer_done,
        // so it has to start from 0.
        g_subscreen_timer = 0;
        g_subscreen_state = EQUIP_CLOSE;
        return;
    }
    if (!menu_confirm_pressed()) return;
    menu_camp_window(SLOT_COMMANDS).bytes[CW_P3] = s_command;
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    menu_camp_close_window(CAMP_SLOT_CURSOR);
    g_subscreen_state = EQUIP_MEMBER;
}

void equip_member() {
    MenuWindow& c = compare();
    // A reference into the window's byte, so a change of member reaches the comparison panel at
    // once.
    uint8_t& position = c.bytes[COMPARE_POSITION];
    if (position >= 3) position = 0;
    show_member_highlight(position, true);
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys) {
        const uint8_t before = position;
        position = menu_wrap(position, keys & MENU_KEY_UP ? -1 : 1, menu_camp_member_count());
        if (position != before) sys_play_sound_effect(MENU_SOUND_MOVE);
        // Placed again after the move, so the highlight does not stay on the old member for this
        // call.
        show_member_highlight(position, true);
    }
    sys_set_name_string(0, 8, menu_camp_member_record(position).name);
    menu_camp_text(k_member_texts[s_command]);
    c.bytes[COMPARE_NO_PREVIEW] = k_member_no_preview[s_command];
    // The set is rebuilt after the keys have been handled and before confirm is read, so what gets
    // applied is the set for the member now shown.
    if (s_command == COMMAND_BEST) menu_auto_equip(position);
    if (s_command == COMMAND_LEAST_PENALTY) menu_auto_equip_alt(position);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
        g_subscreen_timer = 0;
        g_subscreen_state = EQUIP_COMMANDS;
        return;
    }
    if (!menu_confirm_pressed()) return;
    sys_play_sound_effect(MENU_SOUND_PICK);
    switch (s_command) {
    case COMMAND_BEST:
    case COMMAND_LEAST_PENALTY:
        // The state does not change after applying, so another member can be equipped straight
        // away. A refusal leaves the record and the inventory as they were.
        if (!menu_apply_equip_set()) sys_play_sound_effect(MENU_SOUND_REFUSE);
        break;
    case COMMAND_REMOVE:
        menu_camp_window(CAMP_SLOT_HIGHLIGHT).bytes[CW_P3] = 0;
        // Removal starts at slot 1 because take_off refuses the weapon in slot 0.
        c.bytes[COMPARE_SLOT] = 1;
        c.bytes[COMPARE_MARK] = NONE;
        g_subscreen_state = EQUIP_REMOVAL;
        break;
    default: {
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        menu_camp_set_member_panels(7);
        menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
        c.sub_state = 3;
        // The slot has to be set before candidates_follow, which reads it to choose the list and
        // its remembered first row.
        c.bytes[COMPARE_SLOT] = 0;
        c.bytes[COMPARE_MARK] = NONE;
        menu_open_camp_window(SLOT_CANDIDATES, CW_EQUIP_CHOICE, 320, 62, 4);
        candidates_follow();
        g_subscreen_member = position;
        // equip_to_slots accepts no keys until this delay has run out.
        g_subscreen_timer = DELAY;
        g_subscreen_state = EQUIP_TO_SLOTS;
        break;
    }
    }
}

void equip_to_slots() {
    if (menu_timer_done()) g_subscreen_state = EQUIP_SLOTS;
}

void equip_slots() {
    MenuWindow& c = compare();
    point_at_slot();
    c.bytes[COMPARE_NO_PREVIEW] = 1;
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_LEFT | MENU_KEY_RIGHT);
    // Up and down take precedence over left and right, so a single call changes the slot or the
    // member, not both.
    if (keys & (MENU_KEY_UP | MENU_KEY_DOWN)) {
        c.bytes[COMPARE_SLOT] = menu_wrap(chosen_slot(), keys & MENU_KEY_UP ? -1 : 1, SLOTS);
        sys_play_sound_effect(MENU_SOUND_MOVE);
    } else if (keys & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        c.bytes[COMPARE_POSITION] = menu_wrap(shown_position(), keys & MENU_KEY_LEFT ? -1 : 1, menu_camp_member_count());
        g_subscreen_member = c.bytes[COMPARE_POSITION];
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
    // Either change selects another list of candidates, so the candidate window must be set again.
    // The pointer is also placed anew for the new slot.
    if (keys) {
        candidates_follow();
        point_at_slot();
    }
    // Set after the keys, so the text already describes the newly chosen slot.
    menu_camp_text(worn_description(shown_position(), chosen_slot()));
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        candidates().sub_state = 3;
        c.sub_state = 4;
        c.bytes[COMPARE_SLOT] = NONE;
        c.bytes[COMPARE_MARK] = NONE;
        menu_camp_set_member_panels(8);
        menu_camp_close_window(CAMP_SLOT_CURSOR);
        g_subscreen_timer = 0;
        g_subscreen_state = EQUIP_MEMBER;
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        c.bytes[COMPARE_MARK] = chosen_slot();
        // The matching first row was loaded by candidates_follow, so only the cursor row is still
        // needed to restore the view.
        candidates().bytes[CANDIDATE_ROW] = g_camp_menu_memory.equipment_row[shown_position()][chosen_slot()];
        g_subscreen_state = EQUIP_CANDIDATES;
        return;
    }
    // Reached when neither cancel nor confirm was pressed. The piece comes off directly, without
    // passing through the work set.
    if (menu_pressed() & TAKE_OFF_BUTTON)
        sys_play_sound_effect(take_off(shown_position(), chosen_slot()) ? MENU_SOUND_PICK : MENU_SOUND_REFUSE);
}

void leave_candidates() {
    candidates().bytes[CANDIDATE_ROW] = NONE;
    compare().bytes[COMPARE_MARK] = NONE;
    g_subscreen_state = EQUIP_SLOTS;
}

void equip_candidates() {
    MenuWindow& w = candidates();
    // A remembered or reset row outside the inventory becomes row 0 before it is used for the
    // pointer and the cursor helper.
    if (w.bytes[CANDIDATE_ROW] >= INVENTORY_ENTRIES) w.bytes[CANDIDATE_ROW] = 0;
    menu_camp_point(w.x + 7, w.y + 13 * (w.bytes[CANDIDATE_ROW] - w.bytes[CANDIDATE_FIRST] + 2));
    // The id is taken before the keys move the cursor, and the preview below is built at the same
    // point. A confirm in this call thus applies the piece whose text was just set.
    const uint8_t candidate = w.bytes[CANDIDATE_ID];
    menu_camp_text(candidate ? sys_checked_item_description(menu_slot_category(chosen_slot()), candidate) : 0);
    menu_preview_equip_candidate();
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    if (keys) {
        if (menu_move_list_cursor(&w.bytes[CANDIDATE_ROW], &w.bytes[CANDIDATE_FIRST], &w.word[0], keys,
                                  INVENTORY_ENTRIES))
            sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
    remember_candidate_rows();
    if (w.word[0] != 0) return;  // confirm and cancel wait for the scroll
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
        leave_candidates();
        return;
    }
    if (!menu_confirm_pressed()) return;
    // menu_apply_equip_set skips entries of 0 and would report success without a change, so an
    // empty row is refused here.
    if (candidate == 0) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    sys_play_sound_effect(MENU_SOUND_ACCEPT);
    if (!menu_apply_equip_set()) sys_play_sound_effect(MENU_SOUND_REFUSE);
    // The slot choice returns whether or not the exchange succeeded. The refusal sound is the sign
    // that nothing was changed.
    leave_candidates();
}

void equip_close() {
    // Calls one to three raise the timer to 3 and return, and the fourth goes back to the main
    // list.
    if (++g_subscreen_timer < CLOSE_FRAMES) return;
    menu_camp_return_to_main(4);
    g_subscreen_timer = 0;
}

void equip_removal() {
    MenuWindow& c = compare();
    // Covers both slot 0 and an out-of-range byte, which chosen_slot() reports as 0.
    if (chosen_slot() == 0) c.bytes[COMPARE_SLOT] = 1;
    // The wrap works on 0 to 4 and 1 is added back: from slot 1, up gives 1 + 4 = 5, and from slot
    // 5, down gives 1 + 0 = 1.
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys) {
        // Slots 1..5: the weapon is exchanged, never just taken off.
        c.bytes[COMPARE_SLOT] = static_cast<uint8_t>(1 + menu_wrap(chosen_slot() - 1, keys & MENU_KEY_UP ? -1 : 1, 5));
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
    menu_camp_text(worn_description(shown_position(), chosen_slot()));
    point_at_slot();
    // Built after the keys, so the comparison shows the member without the piece in the slot now
    // chosen.
    menu_preview_unequip();
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        menu_camp_window(CAMP_SLOT_HIGHLIGHT).bytes[CW_P3] = 1;
        menu_camp_close_window(CAMP_SLOT_CURSOR);
        c.bytes[COMPARE_SLOT] = NONE;
        g_subscreen_timer = 0;
        g_subscreen_state = EQUIP_MEMBER;
        return;
    }
    if (!menu_confirm_pressed()) return;
    if (!take_off(shown_position(), chosen_slot())) {
        sys_play_sound_effect(MENU_SOUND_REFUSE);
        return;
    }
    sys_play_sound_effect(MENU_SOUND_PICK);
    // At this point the work set holds 0 for the emptied slot and the worn ids elsewhere, so no
    // slot is exchanged and the call ends by recomputing the statistics.
    menu_apply_equip_set();
}

// The order must follow the EQUIP_ enum, whose values are the indices.
const CampScreenFn k_equipment_states[] = {
    equip_set_up,      // 0
    menu_camp_screen_delay,  // 1
    equip_commands,    // 2
    equip_member,      // 3
    equip_to_slots,    // 4
    equip_slots,       // 5
    equip_candidates,  // 6
    equip_close,       // 7
    equip_removal,     // 8
};

}  // namespace

void menu_camp_equipment_set_up() {
    menu_open_camp_window(CAMP_SLOT_TEXT, CW_TEXT_LINE, 20, -20, 2);
    MenuWindow& commands = menu_open_camp_window(SLOT_COMMANDS, CW_COMMANDS, 64, -20, 2);
    commands.bytes[CW_P2] = BUTTON_ROW_EQUIPMENT;
    commands.bytes[CW_P3] = NONE;
    MenuWindow& c = menu_open_camp_window(SLOT_COMPARE, CW_COMPARE, 320, 62, 2);
    c.bytes[COMPARE_SLOT] = NONE;
    c.bytes[COMPARE_MARK] = NONE;
    c.bytes[COMPARE_POSITION] = 0;
    c.bytes[COMPARE_NO_PREVIEW] = 1;
    // The window keeps a pointer to the work set, not a copy, so later previews need no further
    // call to reach it.
    c.list = g_camp_equip_work;
    // Matches COMPARE_POSITION, which starts at the first member.
    fill_with_worn(menu_camp_member_record(0));
    menu_camp_close_window(CAMP_SLOT_HIGHLIGHT);
    menu_camp_close_window(CAMP_SLOT_CURSOR);
}

// Fills the work set with the pieces of highest attack or defence. Nothing is worn until
// menu_apply_equip_set runs.
void menu_auto_equip(uint8_t position) { auto_equip(position, better_bonus); }
// Works like menu_auto_equip, but puts the lowest weight first.
void menu_auto_equip_alt(uint8_t position) { auto_equip(position, better_penalty); }

bool menu_apply_equip_set() {
    CharacterRecord& r = menu_camp_member_record(shown_position());
    // All or nothing: a piece that cannot go back undoes the slots changed before it.
    const Inventory inventory_before = g_inventory;
    const CharacterRecord record_before = r;
    for (int slot = 0; slot < SLOTS; ++slot) {
        const uint8_t id = g_camp_equip_work[slot];
        uint8_t* worn = menu_equipment_slot(r, slot);
        // An entry of 0 leaves the slot as it is and does not empty it, which is why taking a
        // piece off goes through take_off.
        if (id == 0 || id == *worn) continue;
        const int category = menu_slot_category(slot);
        // The new piece leaves the inventory before the old one goes back, so the room it frees
        // can be used. If slot 2 fails after slots 0 and 1 were exchanged, both copies are
        // restored and all three keep their old pieces.
        if (!sys_remove_item(category, id, 1) || !menu_put_back_worn_piece(category, *worn)) {
            g_inventory = inventory_before;
            r = record_before;
            return false;
        }
        *worn = id;
    }
    // One recomputation after the loop covers all exchanged slots. The failure path needs none,
    // since the whole record is restored.
    sys_recalc_character_stats(&r);
    return true;
}

void menu_preview_equip_candidate() {
    const uint8_t position = shown_position(), slot = chosen_slot();
    const uint8_t candidate = candidates().bytes[CANDIDATE_ID];
    // Starting again from the worn pieces removes the previous candidate, so a single slot differs
    // at a time.
    fill_with_worn(menu_camp_member_record(position));
    g_camp_equip_work[slot] = candidate;
    // The preview is turned off for a piece that the member may not wear.
    compare().bytes[COMPARE_NO_PREVIEW] =
        may_wear(sys_record_of_party_position(position), menu_slot_category(slot), candidate) ? 0 : 1;
}

void menu_preview_unequip() {
    const uint8_t slot = chosen_slot();
    fill_with_worn(menu_camp_member_record(shown_position()));
    // The flag has to be read before the entry is cleared on the next line. Afterwards the slot
    // would look empty in every case and the preview would never appear.
    compare().bytes[COMPARE_NO_PREVIEW] = g_camp_equip_work[slot] == 0 ? 1 : 0;
    g_camp_equip_work[slot] = 0;
}

void menu_run_camp_equipment() {
    // The background comes before the state handler, as on the ability screen.
    menu_camp_background();
    dispatch(k_equipment_states, g_subscreen_state);
}
