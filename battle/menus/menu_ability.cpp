// The ability sub-menu: the member's four ability lists in slot 16, the help line with the
// highlighted ability's description, and the target by the ability's targeting flags. Ability
// 151 opens the dragon gene menu instead of a target choice.
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/menus/command_menus.h"
#include "battle/menus/menu_common.h"
#include "battle/rules/ability_record.h"
#include "core/data/game_state.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "field/party/party_actor.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"

namespace {

using Step = void (*)();

constexpr uint8_t DRAGON_TRANSFORMATION = 151;
constexpr uint8_t DRAGON_LIST = 2;
constexpr uint32_t FLAG_DRAGON_FORM = 0x2;
constexpr uint32_t FLAG_KEEPS_LISTS = 0x20000;
constexpr int ABILITY_ROWS = ABILITY_LIST_SIZE;
// The furthest top row that still leaves seven rows to show, so the last page ends exactly on the
// last ability.
constexpr int ABILITY_MAX_TOP = ABILITY_ROWS - 7;

// Type-8 ability list bytes and words.
enum : uint8_t { AB_CONTEXT = 0, AB_MARKS = 1, AB_POSITION = 2, AB_KIND = 3, AB_CURSOR = 4, AB_PICKED = 5 };
// While AB_SCROLL is not 0 the rows are still moving, and list_input takes neither confirm nor
// cancel.
enum : uint8_t { AB_TOP = 0, AB_SCROLL = 1, AB_DRAGON_TITLE = 2 };

// True only when the form bit is set and the keeps-lists bit is clear: a flag word of 0x2 gives
// true, 0x20002 gives false. It both fixes the page on opening and blocks page turning in
// list_input, so the two cannot disagree.
bool dragon_lists_only() {
    const uint32_t f = menu_member().flag_word;
    return (f & FLAG_DRAGON_FORM) && !(f & FLAG_KEEPS_LISTS);
}

MenuWindow& list() { return menu_window(MENU_SLOT_LIST); }

// The kind is masked to 0..3 and the cursor taken modulo the list size, so the read stays inside
// the list whatever the window record holds. A member without a list gives ability 0.
uint8_t highlighted_ability() {
    const MenuWindow& w = list();
    const uint8_t* abilities = sys_member_ability_list(menu_member_id(), w.bytes[AB_KIND] & 3, true);
    return abilities ? abilities[w.bytes[AB_CURSOR] % ABILITY_ROWS] : 0;
}

// Runs on cancel and on confirm alike, before the list goes away, so that coming back from a
// target choice shows the same row.
void remember_position() {
    const MenuWindow& w = list();
    g_ability_list_memory[menu_member_id()] = ListMemory{w.bytes[AB_KIND], static_cast<uint8_t>(w.word[AB_TOP]),
                                                        w.bytes[AB_CURSOR]};
}

// A remembered position that a damaged save left out of range starts the list from its top.
ListMemory remembered_position() {
    return menu_list_memory_in_range(g_ability_list_memory[menu_member_id()], ABILITY_LIST_KINDS, ABILITY_ROWS,
                                     ABILITY_MAX_TOP);
}

// Fills in the window record except for the cursor and the top row, which stay as they were. A
// caller that wants other positions must write them afterwards, as btl_open_ability_list does.
void prepare_list(uint8_t kind, uint16_t dragon_title) {
    MenuWindow& w = list();
    menu_open_window(MENU_SLOT_LIST, MENU_WINDOW_TYPE_LIST, LIST_STATE_ABILITIES, 2);
    w.bytes[AB_CONTEXT] = ABILITY_CONTEXT_BATTLE;
    w.bytes[AB_MARKS] = 0;
    w.bytes[AB_POSITION] = menu_member_id();
    w.bytes[AB_KIND] = kind;
    w.bytes[AB_PICKED] = 255;
    w.word[AB_SCROLL] = 0;
    w.word[AB_DRAGON_TITLE] = dragon_title;
    w.x = 320;
    w.y = 63;
    MenuWindow& cursor = menu_window(MENU_SLOT_CURSOR);
    // The hand stays hidden until list_input places it, once the list has stopped sliding.
    cursor.active = 0;
    cursor.type = MENU_WINDOW_TYPE_LIST;
    cursor.state = LIST_STATE_CURSOR;
    g_subscreen_member = menu_member_id();
}

// Step 0: the help line, then the list.
void open_list() {
    menu_action().kind = ACTION_ABILITY;
    btl_open_ability_list();
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

// The help step moves g_battle_substep2 to 1, which runs open_list on the next call.
// menu_back_to_list enters at 1 directly, because the help line is still open then and must not be
// queued twice.
const Step k_open_steps[] = {menu_help_open_step, open_list};
void open_step() { dispatch(k_open_steps, g_battle_substep2); }

// Step 1: the list takes input once it has slid in.
void list_input() {
    MenuWindow& w = list();
    if (w.sub_state != 0) return;
    uint8_t& cursor = w.bytes[AB_CURSOR];
    // The hand follows the row's place on screen, not its list index: cursor 5 with top row 3 and
    // y 63 gives (5 - 3 + 2) * 13 + 63 = 115.
    menu_cursor_at(static_cast<int16_t>(w.x + 7), static_cast<int16_t>((cursor - w.word[AB_TOP] + 2) * 13 + w.y));
    const uint16_t keys = menu_repeat(PAD_LIST_KEYS);
    if (!dragon_lists_only())
        if (const uint8_t mark = menu_turn_page(keys, w.bytes[AB_KIND])) w.bytes[AB_MARKS] = mark;
    int top = w.word[AB_TOP];
    if (menu_list_cursor(keys, cursor, top, w.word[AB_SCROLL], ABILITY_ROWS, ABILITY_MAX_TOP))
        menu_sound(MENU_SOUND_CURSOR);
    w.word[AB_TOP] = static_cast<uint16_t>(top);
    // Read after the page and cursor have moved, so the description belongs to the new row in the
    // same frame.
    const uint8_t ability = highlighted_ability();
    menu_help_system_text(sys_checked_ability_description(ability));
    // This also catches a scroll started by this frame's key.
    if (w.word[AB_SCROLL] != 0) return;
    if (menu_cancel()) {
        remember_position();
        // Sub-state 1 sends the list out; step 2 then waits for it to reach 0 before the member
        // chooses again.
        w.sub_state = 1;
        menu_cursor_off();
        menu_help_close();
        menu_sound(MENU_SOUND_CANCEL);
        g_battle_substep = 2;
        return;
    }
    if (!menu_confirm()) return;
    // A refusal changes nothing but the sound, so the list stays open on the same row.
    if (!sys_ability_usable(ABILITY_CONTEXT_BATTLE, menu_member_id(), ability)) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    menu_sound(MENU_SOUND_ACCEPT);
    remember_position();
    // The later steps find the targeting flags through this argument, so it must be stored before
    // sub-step 3 runs.
    menu_action().argument = ability;
    w.sub_state = 1;
    menu_cursor_off();
    if (ability == DRAGON_TRANSFORMATION) {
        menu_window(MENU_SLOT_CAPTION).sub_state = 2;
        // The member is its own target here, and all lower steps go back to 0 so that step 7
        // starts at its beginning.
        menu_action().target_code = menu_member_id();
        g_battle_step = 7;
        g_battle_substep = 0;
        g_battle_substep2 = 0;
        return;
    }
    g_battle_substep = 3;
}

uint8_t targeting_flags() { return btl_ability_record(menu_action().argument)->usage; }

// 4 and 5 are the places of single_target and group_target in k_ability_steps; moving entries
// there means changing these numbers.
void decide() { menu_decide_target(targeting_flags(), 4, 5); }

void single_target() {
    switch (g_battle_substep2) {
    case 3:
        menu_complete(ACTION_ABILITY, true);
        break;
    case 4:
        menu_back_to_list(1);
        break;
    default:
        menu_single_target(menu_rules_from_flags(targeting_flags(), false));
        break;
    }
}

// The end states are 2 and 3 here, one lower than in single_target, because the group choice has
// one state fewer.
void group_target() {
    switch (g_battle_substep2) {
    case 2:
        menu_complete(ACTION_ABILITY, true);
        break;
    case 3:
        menu_back_to_list(1);
        break;
    default:
        menu_group_target(targeting_flags());
        break;
    }
}

const Step k_ability_steps[] = {open_step, list_input, menu_wait_list_then_member, decide, single_target, group_target};

}  // namespace

void btl_menu_ability() { dispatch(k_ability_steps, g_battle_substep); }

// The remembered position is read first and written after prepare_list. In dragon form only the
// page is replaced, by list 2; the cursor and top row still come from memory.
void btl_open_ability_list() {
    const bool dragon = dragon_lists_only();
    const ListMemory m = remembered_position();
    prepare_list(dragon ? DRAGON_LIST : m.kind, dragon ? 2 : 0);
    list().bytes[AB_CURSOR] = m.cursor_row;
    list().word[AB_TOP] = m.top_row;
}

void btl_open_dragon_ability_list() {
    MenuWindow& w = list();
    // The cursor and top row stay as the record holds them, kept within the list.
    if (w.bytes[AB_CURSOR] >= ABILITY_ROWS) w.bytes[AB_CURSOR] = 0;
    if (w.word[AB_TOP] > ABILITY_MAX_TOP) w.word[AB_TOP] = 0;
    // The masked flag is 2 or 0, the same title values that btl_open_ability_list passes.
    prepare_list(DRAGON_LIST, static_cast<uint16_t>(menu_member().flag_word & FLAG_DRAGON_FORM));
}
