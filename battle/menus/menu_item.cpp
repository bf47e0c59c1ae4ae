// The item sub-menu: the inventory list in slot 16 (items, weapons, armour, accessories), the
// help line with the highlighted item's description, the target by the item's use flags, and
// above the list's first row the choice between using an equipped item and changing equipment.
// A chosen item is taken out of the inventory at once and comes back if the command is taken
// back; an equipped item's use takes nothing.
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/menus/command_menus.h"
#include "battle/menus/menu_common.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "field/party/party_actor.h"
#include "menus/subscreen_state.h"
#include "platform/dispatch.h"

namespace {

using Step = void (*)();

// Set on the member by use_slot and cleared by list_input, so it stands only while an item worn by
// the member is the pending choice.
constexpr uint32_t COND_EQUIPPED_ITEM = 0x4000;
constexpr int ITEM_ROWS = INVENTORY_ENTRIES;
// The last top row that still has seven entries from it downwards.
constexpr int ITEM_MAX_TOP = ITEM_ROWS - 7;
constexpr uint16_t HELP_USE = 47, HELP_CHANGE = 49, HELP_USE_SLOT = 48, HELP_CHANGE_SLOT = 50;

// Type-8 item list bytes and words.
enum : uint8_t { IT_CHECK = 0, IT_GREYED = 1, IT_CATEGORY = 2, IT_TOP = 3, IT_CURSOR = 4, IT_PICKED = 5 };
enum : uint8_t { IT_MARKS = 0, IT_SCROLL = 1 };
// The choice box: p2 the highlighted choice, p3 the result (255 none).
enum : uint8_t { CHOICE_HIGHLIGHT = 2, CHOICE_RESULT = 3 };
// The highlight is 0 for use and 1 for change, so the XOR in choice_input swaps them.
constexpr uint8_t CHOICE_CHANGE = 1;
// The equipment detail: p2 the slot cursor, p3 the chosen slot, p4 the member, p5 the mode;
// w0 the item word under the cursor. The items for a slot: p0 category, p1 slot, p2 top row,
// p3 cursor, p4 member, p5 the highlighted id; w0 scroll.
enum : uint8_t { DT_SLOT = 2, DT_CHOSEN = 3, DT_MEMBER = 4, DT_MODE = 5 };
enum : uint8_t { SI_CATEGORY = 0, SI_SLOT = 1, SI_TOP = 2, SI_CURSOR = 3, SI_MEMBER = 4, SI_ITEM = 5 };
constexpr uint8_t DETAIL_NO_PREVIEW = 1;

MenuWindow& list() { return menu_window(MENU_SLOT_LIST); }
MenuWindow& detail() { return menu_window(MENU_SLOT_DETAIL); }
MenuWindow& slot_items() { return menu_window(MENU_SLOT_SLOT_ITEMS); }
MenuWindow& choice_box() { return menu_window(MENU_SLOT_CHOICE); }

// The mask and the modulo keep category and row inside the inventory arrays whatever the window
// bytes hold; a category byte of 5, for instance, reads as 1.
uint8_t category() { return list().bytes[IT_CATEGORY] & 3; }
uint8_t row() { return list().bytes[IT_CURSOR] % ITEM_ROWS; }

// The highlighted entry's id; an entry whose count is 0 is empty.
uint8_t highlighted_item() {
    const uint8_t c = category(), r = row();
    return g_inventory.counts[c][r] ? g_inventory.ids[c][r] : 0;
}

// Stores the bytes as they are; the limits are applied when remembered_position reads them back.
// Called on cancel and on accept, while the window still holds the position.
void remember_position() {
    const MenuWindow& w = list();
    g_item_list_memory = ListMemory{category(), w.bytes[IT_TOP], w.bytes[IT_CURSOR]};
}

ListMemory remembered_position() {
    return menu_list_memory_in_range(g_item_list_memory, ITEM_CATEGORIES_COUNTED, ITEM_ROWS, ITEM_MAX_TOP);
}

void show_caption_window(bool shown) { menu_window(MENU_SLOT_CAPTION).active = shown ? 1 : 0; }

// Step 0: the help line, then the list.
void open_list() {
    menu_action().kind = ACTION_ITEM;
    btl_open_item_list();
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

// Indexed by g_battle_substep2: the help line comes at 0, the list at 1. open_list then clears the
// index, since later steps count their own stages with the same variable.
const Step k_open_steps[] = {menu_help_open_step, open_list};
void open_step() { dispatch(k_open_steps, g_battle_substep2); }

// Until a choice is confirmed the result stays 255, so changing() is false. The caption window is
// hidden while the box is up, and each way out (back_to_list_from_box, slot_cancel, use_slot) has
// to show it again.
void open_choice_box() {
    const MenuWindow& w = list();
    menu_open_window(MENU_SLOT_CHOICE, MENU_WINDOW_TYPE_LIST, LIST_STATE_CHOICE, 0);
    MenuWindow& box = choice_box();
    box.bytes[CHOICE_HIGHLIGHT] = 0;
    box.bytes[CHOICE_RESULT] = 255;
    box.x = static_cast<int16_t>(w.x + 32);
    box.y = static_cast<int16_t>(w.y - 22);
    show_caption_window(false);
    g_battle_substep = 6;
    g_battle_substep2 = 0;
}

// Step 1: the list takes input once it has slid in.
void list_input() {
    MenuWindow& w = list();
    if (w.sub_state != 0) return;
    uint8_t& cursor = w.bytes[IT_CURSOR];
    // Rows are 13 pixels high and the first one sits two rows below the window's top: cursor 5
    // with top row 3 gives (5 - 3 + 2) * 13 = 52 pixels down.
    menu_cursor_at(static_cast<int16_t>(w.x + 7), static_cast<int16_t>((cursor - w.bytes[IT_TOP] + 2) * 13 + w.y));
    // Drops the mark left by an equipped item whose targeting was cancelled; otherwise an item
    // picked from the inventory next would still count as worn.
    menu_member().condition_word &= ~COND_EQUIPPED_ITEM;
    const uint16_t keys = menu_repeat(PAD_LIST_KEYS);
    if (const uint8_t mark = menu_turn_page(keys, w.bytes[IT_CATEGORY])) w.word[IT_MARKS] = mark;
    // Must be read before menu_list_cursor moves the cursor, or the press that goes from row 1 to
    // row 0 would also open the choice box. It takes a fresh press and not the repeated keys.
    const bool up_at_top = (menu_pressed() & PAD_UP) && cursor == 0;
    int top = w.bytes[IT_TOP];
    if (menu_list_cursor(keys, cursor, top, w.word[IT_SCROLL], ITEM_ROWS, ITEM_MAX_TOP))
        menu_sound(MENU_SOUND_CURSOR);
    w.bytes[IT_TOP] = static_cast<uint8_t>(top);
    const uint8_t id = highlighted_item();
    menu_help_system_text(sys_checked_item_description(category(), id));
    // While the rows are still scrolling, the choice box, cancel and confirm all wait.
    if (w.word[IT_SCROLL] != 0) return;
    if (up_at_top) {
        menu_sound(MENU_SOUND_CURSOR);
        open_choice_box();
        return;
    }
    // Cancel clears the action kind that open_list set, then step 2 waits for the list before
    // going back to the member.
    if (menu_cancel()) {
        remember_position();
        w.sub_state = 1;
        menu_cursor_off();
        menu_help_close();
        menu_action().kind = 0;
        menu_sound(MENU_SOUND_CANCEL);
        g_battle_substep = 2;
        return;
    }
    if (!menu_confirm()) return;
    // Category in the high byte, id in the low byte: category 1 with id 18 is 0x0112. It is
    // written before the check, which does no harm to a refused item, as the step stays here and
    // the next confirm overwrites it.
    menu_action().argument = static_cast<uint16_t>(category() << 8 | id);
    if (!sys_item_allowed(ITEM_CHECK_BATTLE_USE, 0, category(), id)) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    remember_position();
    menu_sound(MENU_SOUND_ACCEPT);
    w.sub_state = 1;
    menu_cursor_off();
    g_battle_substep = 3;
}

uint8_t use_flags(uint16_t word) { return sys_item_use_flags(word >> 8, word & 0xFF); }

// 4 and 5 are indexes into k_item_steps: single_target and group_target.
void decide() { menu_decide_target(use_flags(menu_action().argument), 4, 5); }

// The chosen item leaves the inventory entry it came from.
void take_item() {
    // The row still comes from the list window, which keeps its cursor after it has slid away; the
    // category comes from the action's argument. The row is stored in the action so that a refund
    // can find the entry.
    CombatantAction& a = menu_action();
    const uint8_t c = (a.argument >> 8) & 3, r = row();
    a.inventory_row = r;
    uint8_t& count = g_inventory.counts[c][r];
    // A count of 3 becomes 2 and keeps its id; a count of 1 empties the entry, id included.
    // Testing for at most 1 also keeps a count of 0 from wrapping to 255.
    if (count <= 1) {
        count = 0;
        g_inventory.ids[c][r] = 0;
    } else {
        count--;
    }
}

// Up to this point the inventory is untouched, so leaving the target selection has nothing to give
// back.
void item_confirm() {
    take_item();
    menu_complete(ACTION_ITEM, true);
}

// Stage 3 means the target was confirmed and stage 4 that it was cancelled, which returns to the
// list; at other values the shared target input goes on.
void single_target() {
    switch (g_battle_substep2) {
    case 3:
        item_confirm();
        break;
    case 4:
        menu_back_to_list(2);
        break;
    default:
        menu_single_target(menu_rules_from_flags(use_flags(menu_action().argument), true));
        break;
    }
}

// Group targeting has one stage fewer than single targeting, so confirm is 2 and cancel is 3.
void group_target() {
    switch (g_battle_substep2) {
    case 2:
        item_confirm();
        break;
    case 3:
        menu_back_to_list(2);
        break;
    default:
        menu_group_target(use_flags(menu_action().argument));
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Step 6: the equipment

void back_to_list_from_box() {
    menu_close_window(MENU_SLOT_CHOICE);
    show_caption_window(true);
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

void choice_input() {
    MenuWindow& box = choice_box();
    uint8_t& choice = box.bytes[CHOICE_HIGHLIGHT];
    menu_help_system_text(choice == CHOICE_CHANGE ? HELP_CHANGE : HELP_USE);
    // The hand is placed only once the box is at rest, with the two choices 48 pixels apart. Input
    // is read either way.
    if (box.sub_state == 0) menu_cursor_at(static_cast<int16_t>(box.x + choice * 48), static_cast<int16_t>(box.y + 4));
    const uint16_t keys = menu_repeat(PAD_DIRECTIONS);
    // Down leaves like cancel, because the list lies below the box.
    if (menu_cancel() || (keys & PAD_DOWN)) {
        menu_sound(MENU_SOUND_CURSOR);
        back_to_list_from_box();
        return;
    }
    if (menu_confirm()) {
        menu_sound(MENU_SOUND_ACCEPT);
        // Has to be stored before the slot stages run: changing() reads it to pick their help text
        // and, on cancel, the list's position.
        box.bytes[CHOICE_RESULT] = choice;
        if (choice == CHOICE_CHANGE) {
            btl_open_equipment_change();
            // The new items window starts on the slot and member that the detail window shows;
            // after this slot_cursor keeps the slot in step.
            slot_items().bytes[SI_SLOT] = detail().bytes[DT_SLOT];
            slot_items().bytes[SI_MEMBER] = menu_member_id();
            g_battle_substep2 = 1;
        } else {
            btl_open_equipment_use();
            g_battle_substep2 = 3;
        }
        return;
    }
    if (keys & (PAD_LEFT | PAD_RIGHT)) {
        choice ^= 1;
        menu_sound(MENU_SOUND_TARGET);
    }
}

// Valid until the choice box is closed or opened anew, which is why slot_cancel asks before
// closing it.
bool changing() { return choice_box().bytes[CHOICE_RESULT] == CHOICE_CHANGE; }

// Shared by both slot cursors: the hand beside the slot and up or down over the six slots.
void slot_cursor() {
    MenuWindow& d = detail();
    uint8_t& slot = d.bytes[DT_SLOT];
    // An out-of-range slot, such as 255 for none, starts at the first one.
    if (slot > 5) slot = 0;
    if (d.sub_state == 0) menu_cursor_at(static_cast<int16_t>(d.x + 6), static_cast<int16_t>(slot * 13 + d.y + 87));
    menu_help_system_text(changing() ? HELP_CHANGE_SLOT : HELP_USE_SLOT);
    const uint16_t keys = menu_repeat(PAD_VERTICAL);
    if (!keys) return;
    // Wraps both ways: up from slot 0 gives (0 + 5) % 6 = 5, down from 5 gives 0. Adding 5 avoids
    // a negative remainder, and up wins when both keys are held.
    slot = static_cast<uint8_t>((keys & PAD_UP) ? (slot + 5) % 6 : (slot + 1) % 6);
    slot_items().bytes[SI_SLOT] = slot;
    menu_sound(MENU_SOUND_CURSOR);
}

// Cancel of a slot cursor: the equipment windows go and the item list comes back.
void slot_cancel() {
    menu_sound(MENU_SOUND_CANCEL);
    detail().sub_state = 1;
    MenuWindow& w = list();
    w.active = 1;
    // After a change the list returns from where the slot's items stood, so that position is read
    // before their window is closed below. After use the list keeps its own position.
    if (changing()) {
        w.x = slot_items().x;
        w.y = slot_items().y;
    }
    w.sub_state = 3;
    show_caption_window(true);
    menu_close_window(MENU_SLOT_SLOT_ITEMS);
    menu_close_window(MENU_SLOT_CHOICE);
    menu_cursor_off();
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

void change_slot() {
    slot_cursor();
    if (menu_cancel()) {
        slot_cancel();
        return;
    }
    // Takes the piece off directly, without visiting the item list; the stage stays the same and
    // only the sound tells whether it worked.
    if (menu_pressed() & PAD_EXTRA) {
        menu_sound(btl_unequip_slot(detail().bytes[DT_SLOT]) ? MENU_SOUND_ACCEPT : MENU_SOUND_REFUSED);
        return;
    }
    if (!menu_confirm()) return;
    menu_sound(MENU_SOUND_ACCEPT);
    MenuWindow& s = slot_items();
    detail().bytes[DT_CHOSEN] = detail().bytes[DT_SLOT];
    s.bytes[SI_CATEGORY] = 0;
    s.bytes[SI_ITEM] = 0;
    // The cursor may still be 255 from slot_items_reset, so it starts on the top visible row.
    s.bytes[SI_CURSOR] = s.bytes[SI_TOP];
    g_subscreen_timer = 0;
    g_battle_substep2 = 2;
}

// Leaving the items for a slot: no preview, no chosen slot.
void slot_items_reset() {
    detail().bytes[DT_MODE] = DETAIL_NO_PREVIEW;
    slot_items().bytes[SI_CURSOR] = 255;
    detail().bytes[DT_CHOSEN] = 255;
    g_battle_substep2 = 1;
}

void slot_items_input() {
    MenuWindow& s = slot_items();
    uint8_t& cursor = s.bytes[SI_CURSOR];
    // Pulls a cursor of 255 or beyond back to the top row, or to 0 if that is out of range too,
    // before it is used for movement.
    if (cursor >= ITEM_ROWS) cursor = s.bytes[SI_TOP] < ITEM_ROWS ? s.bytes[SI_TOP] : 0;
    int top = s.bytes[SI_TOP] <= ITEM_MAX_TOP ? s.bytes[SI_TOP] : ITEM_MAX_TOP;
    if (menu_list_cursor(menu_repeat(PAD_VERTICAL | PAD_PAGE_UP | PAD_PAGE_DOWN), cursor, top, s.word[0], ITEM_ROWS,
                         ITEM_MAX_TOP))
        menu_sound(MENU_SOUND_CURSOR);
    s.bytes[SI_TOP] = static_cast<uint8_t>(top);
    menu_help_system_text(sys_checked_item_description(s.bytes[SI_CATEGORY], s.bytes[SI_ITEM]));
    if (menu_cancel()) {
        menu_sound(MENU_SOUND_CANCEL);
        slot_items_reset();
        return;
    }
    // Runs on each pass before confirm is looked at, so the preview follows the cursor.
    btl_preview_equipment();
    if (!menu_confirm()) return;
    // Id 0 is an empty entry; testing it first means btl_apply_equipment_change is not called for
    // it. A refusal leaves the player in this list.
    if (s.bytes[SI_ITEM] == 0 || !btl_apply_equipment_change()) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    menu_sound(MENU_SOUND_ACCEPT);
    slot_items_reset();
}

void use_slot() {
    slot_cursor();
    if (menu_cancel()) {
        slot_cancel();
        return;
    }
    if (!menu_confirm()) return;
    // Same layout as the action's argument. Only the id decides whether the slot is empty, so
    // 0x0200 is refused although its category is set.
    const uint16_t word = detail().word[0];
    if ((word & 0xFF) == 0) {
        menu_sound(MENU_SOUND_REFUSED);
        return;
    }
    menu_sound(MENU_SOUND_ACCEPT);
    // Marks the action's item as worn. The target steps that follow read the argument just as for
    // an inventory item but do not call take_item.
    menu_member().condition_word |= COND_EQUIPPED_ITEM;
    menu_action().argument = word;
    menu_help_system_text(sys_checked_item_description(word >> 8, word & 0xFF));
    detail().sub_state = 1;
    menu_cursor_off();
    menu_close_window(MENU_SLOT_CHOICE);
    show_caption_window(true);
    g_battle_substep = 7;
    g_battle_substep2 = 0;
}

// choice_input jumps here by number: 1 for changing, 3 for using. The order must match.
const Step k_equipment_steps[] = {choice_input, change_slot, slot_items_input, use_slot};
void equipment_step() { dispatch(k_equipment_steps, g_battle_substep2); }

// Steps 7 to 9: the equipped item's target; nothing leaves the inventory.
void decide_equipped() {
    const uint8_t flags = use_flags(menu_action().argument);
    if (flags & 0x40) menu_sound(MENU_SOUND_ACCEPT);
    menu_decide_target(flags, 8, 9);
}

// Goes back to the item list, not to the slot cursor. The list is put at x -200 to slide in again,
// and list_input, which clears the equipped mark, waits until it has arrived.
void equipped_cancel() {
    menu_sound(MENU_SOUND_CANCEL);
    btl_caption_actor_name(&menu_member().head);
    g_target_cursor_on = 0;
    list().sub_state = 2;
    list().x = -200;
    g_battle_subphase = 4;
    g_battle_step = 2;
    g_battle_substep = 1;
    g_battle_substep2 = 0;
}

void equipped_single() {
    switch (g_battle_substep2) {
    case 3:
        menu_complete(ACTION_ITEM, true);
        break;
    case 4:
        equipped_cancel();
        break;
    default:
        menu_single_target(menu_rules_from_flags(use_flags(menu_action().argument), true));
        break;
    }
}

void equipped_group() {
    switch (g_battle_substep2) {
    case 2:
        menu_complete(ACTION_ITEM, true);
        break;
    case 3:
        equipped_cancel();
        break;
    default:
        menu_group_target(use_flags(menu_action().argument));
        break;
    }
}

// The steps set each other by index, so the order is fixed: 3 to 5 target an inventory item, 6 is
// the equipment, 7 to 9 target an equipped item.
const Step k_item_steps[] = {
    open_step,     list_input,     menu_wait_list_then_member, decide,          single_target,
    group_target,  equipment_step, decide_equipped,            equipped_single, equipped_group,
};

}  // namespace

void btl_menu_item() { dispatch(k_item_steps, g_battle_substep); }

// Reopens at the remembered category and row. The list starts at x -170 and slides in, and the
// cursor window is set up but left inactive until the list can take input.
void btl_open_item_list() {
    const ListMemory m = remembered_position();
    menu_open_window(MENU_SLOT_LIST, MENU_WINDOW_TYPE_LIST, LIST_STATE_ITEMS, 2);
    MenuWindow& w = list();
    w.bytes[IT_CHECK] = ITEM_CHECK_BATTLE_USE;
    w.bytes[IT_GREYED] = 0;
    w.bytes[IT_CATEGORY] = m.kind;
    w.bytes[IT_TOP] = m.top_row;
    w.bytes[IT_CURSOR] = m.cursor_row;
    w.bytes[IT_PICKED] = 255;
    w.word[IT_MARKS] = 0;
    w.word[IT_SCROLL] = 0;
    w.x = -170;
    w.y = 63;
    MenuWindow& cursor = menu_window(MENU_SLOT_CURSOR);
    cursor.active = 0;
    cursor.type = MENU_WINDOW_TYPE_LIST;
    cursor.state = LIST_STATE_CURSOR;
    g_subscreen_member = menu_member_id();
}
