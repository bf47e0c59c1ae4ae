/*
 * Runs the shop as a two-level state machine: menu_run_shop picks a function by g_subscreen_state,
 * and the buying, selling and opening states pick a step by g_subscreen_substate. A step reads the
 * pad, changes shared globals or window bytes, and moves on by writing the number of the step to
 * run next. Buying goes from list to quantity to yes/no question, and for wearable stock on to
 * choosing a member and a slot; selling follows the same first three stages over the inventory.
 * The choosing steps leave item, unit price, maximum and quantity in the g_shop globals, and the
 * later steps rely on them. Windows are addressed by fixed slots, so a step finds its panel again
 * without keeping a pointer.
 */
#include "menus/services/shop.h"

#include <algorithm>

#include "core/party/characters.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/pad_repeat.h"
#include "core/media/sound_driver.h"
#include "core/ui/window_toolkit.h"
#include "core/ui/text_report.h"
#include "field/party/party.h"
#include "menus/menu_helpers.h"
#include "menus/menu_input.h"
#include "menus/services/service_mode.h"
#include "menus/services/service_windows.h"
#include "platform/dispatch.h"

// Set once at opening. It decides whether member panels open beside the list and whether a
// purchase leads to the question about equipping.
uint8_t g_shop_has_equipment;
uint16_t g_shop_rate;
// Signed and narrow, so stock rows and inventory rows must both stay below 128. Buying and selling
// share it, which works because the two states never run together.
int8_t g_shop_buy_row;
// Category and id are rewritten by the choosing steps while the cursor moves; the quantity,
// confirm and equip steps take the item from here and not from the list.
uint8_t g_shop_item_category;
uint8_t g_shop_item_id;
// The final price of one piece, with the shop's rate or the selling rule already applied. The
// confirm steps only multiply it by the quantity.
uint32_t g_shop_unit_price;
uint32_t g_shop_max_quantity;
// Runs from 1 to the maximum; it is 0 just when the maximum itself is 0, which is how the buying
// side shows that no more can be taken.
uint8_t g_shop_quantity;
// Holds 0 or 1 and nothing else: it is flipped with XOR, added to a text number and multiplied
// into the pointer's position.
uint8_t g_shop_mode;
uint8_t g_shop_sell_special;
// 0 or 1, added to the slot number and to the pointer's row. It must be 0 for pieces other than
// accessories, so it is cleared before the slot step starts.
uint8_t g_shop_accessory_slot;

// Window slots of the shop.
enum : uint8_t {
    SLOT_TITLE = SW_SLOT_TITLE,
    SLOT_MONEY = 1,
    SLOT_BUTTONS = 2,
    // One slot per party position, found as SLOT_MEMBER_0 + position. Three slots are reserved,
    // which is why party_count stops at 3: a fourth panel would land on SLOT_EQUIPMENT.
    SLOT_MEMBER_0 = 3,  // 3, 4, 5
    SLOT_EQUIPMENT = 6,
    SLOT_SELL_LIST = 7,
    SLOT_BUY_LIST = 8,
    SLOT_BUY_COUNTS = 9,
    SLOT_SELL_QUANTITY = 10,
    SLOT_HIGHLIGHT = 20,
    SLOT_CURSOR = SW_SLOT_CURSOR,
};

// Sub-states of the windows' slides.
enum : uint8_t {
    SLIDE_OUT = 1,
    SLIDE_IN = 2,
    SLIDE_IN_ALT = 3,  // buy list: narrow; member panel: raised
    SLIDE_IN_HOME = 4, // member panel: back to its place
};

// Title texts.
enum : uint16_t {
    TEXT_BUY_SELL = 70,  // + mode
    TEXT_QUANTITY = 72,
    TEXT_BUY_CONFIRM = 73,
    TEXT_EQUIP_NOW = 74,
    TEXT_WHO_WEARS = 75,
    TEXT_WHICH_ACCESSORY = 76,
    TEXT_EQUIPPED = 77,
    TEXT_NO_MORE = 78,
    TEXT_SELL_QUANTITY = 81,
    TEXT_SELL_CONFIRM = 82,
    TEXT_EQUIP_SLOT = 58,
};

constexpr uint8_t BUTTON_ROW_BUY_SELL = 3;
constexpr uint8_t ACCESSORY_DISCOUNT = 27;
constexpr uint8_t KEY_ITEM_DISCOUNT = 1;
// Besides marking accessories, the icon number gives the equipment slot as icon - 1, so 5 leads to
// slot 4, and to slot 5 for the second accessory.
constexpr uint8_t ICON_ACCESSORY = 5;
constexpr uint8_t ICON_LURE = 10;
constexpr uint8_t ICON_ROD = 11;
constexpr uint8_t SELL_FIRST_SPECIAL = 43;
constexpr uint8_t SELL_LAST_SPECIAL = 54;

// ---------------------------------------------------------------------------------------------
// Prices and equipment

void menu_shop_price_rate(uint16_t* rate) {
    *rate = 100;
    // Party places holding 255 are passed over without looking up a record, and a missing record
    // is tolerated too.
    for (uint8_t id : g_party_members) {
        const CharacterRecord* r = id == 255 ? nullptr : sys_record_of_id(id);
        if (r && (r->accessories[0] == ACCESSORY_DISCOUNT || r->accessories[1] == ACCESSORY_DISCOUNT)) *rate = 80;
    }
    // Comes after the accessory test so that it overrides it: with both discounts in shop 6 the
    // rate is 70, and the two do not multiply.
    if (sys_has_key_item(KEY_ITEM_DISCOUNT) && (g_shop_number == 6 || g_shop_number == 7)) *rate = 70;
}

// Integer division rounds down: 155 at rate 70 gives 10850 / 100 = 108. The floor of 1 matters
// beyond the price shown, because buy_choose divides the money by this result.
uint32_t menu_apply_price_rate(uint32_t price, uint16_t rate) {
    const uint32_t p = price * rate / 100;
    return p == 0 ? 1 : p;
}

// The special range counts only with `special` set and includes both ends. For a price of 100,
// item 43 of category 0 then brings 5000 instead of 50. Halving rounds down, so 25 brings 12.
uint32_t menu_sell_price(uint8_t category, uint8_t id, uint8_t special) {
    const uint32_t price = sys_item_price(category, id);
    if (special && category == 0 && id >= SELL_FIRST_SPECIAL && id <= SELL_LAST_SPECIAL) return 50 * price;
    return price / 2;
}

// Works in an order that can be undone: take the new piece out, try to store the old one, and
// write the slot last. Until both inventory steps have succeeded the record is untouched. It
// changes only the slot, so the caller must recalculate the character's stats afterwards.
bool menu_equip_bought_item(uint8_t record, uint8_t slot, uint8_t id) {
    if (record >= CHARACTER_RECORD_COUNT || slot > 5) return false;
    CharacterRecord& r = g_character_records[record];
    const int category = menu_slot_category(slot);
    uint8_t* worn = menu_equipment_slot(r, slot);
    const uint8_t old = *worn;
    // Taking the new piece out first can free the room the old piece needs, and it also stops the
    // function when the inventory does not hold the piece.
    if (!sys_remove_item(category, id, 1)) return false;
    if (!menu_put_back_worn_piece(category, old)) {
        // The old piece would have nowhere to go: the bought one goes back to where it was.
        sys_add_item(category, id, 1);
        return false;
    }
    *worn = id;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Helpers

static int party_count() {
    // Clamped to 0..3, so a negative answer counts as an empty party and the result can be used
    // directly as a number of panels.
    const int n = fld_count_group_members(0);
    return n < 0 ? 0 : n > 3 ? 3 : n;
}

static uint8_t party_record(uint8_t position) { return sys_record_of_party_position(position); }

// Category 0 is never wearable, and lures and rods are left out by their icon although their
// category alone would let them through.
static bool wearable(uint8_t category, uint8_t id) {
    const uint8_t icon = sys_item_icon(category, id);
    return category != 0 && icon != ICON_LURE && icon != ICON_ROD;
}

// Fills name string 0 with the item's name. It has to run before a title that shows the name, so
// the quantity steps call it on the way to their question.
static void put_name_in_slot0(uint8_t category, uint8_t id) { sys_set_name_string(0, 16, sys_item_record(category, id)); }

// Left -1, right +1, down -10, up +10, within 1..maximum (0 with a maximum of 0).
static bool step_quantity(uint16_t keys, uint32_t maximum) {
    // Computed as a signed int so that a step below zero can be clamped instead of wrapping. From
    // 5, down gives -5 and ends at 1; from 95 with a maximum of 99, up gives 105 and ends at 99.
    // The result tells whether the value really changed, so callers stay silent at the limits.
    int q = g_shop_quantity;
    if (keys & MENU_KEY_LEFT) q -= 1;
    if (keys & MENU_KEY_RIGHT) q += 1;
    if (keys & MENU_KEY_DOWN) q -= 10;
    if (keys & MENU_KEY_UP) q += 10;
    const int top = static_cast<int>(std::min<uint32_t>(maximum, 99));
    // A maximum of 0 is handled apart because std::clamp needs its lower bound not to exceed the
    // upper one.
    q = top == 0 ? 0 : std::clamp(q, 1, top);
    const bool changed = q != g_shop_quantity;
    g_shop_quantity = static_cast<uint8_t>(q);
    return changed;
}

// ---------------------------------------------------------------------------------------------
// State 0: open

static bool stock_has_equipment() {
    const ShopStockList* s = g_shop_stock;
    // Bounded by the array size as well as by the stored count, the same double limit that
    // stock_count applies to the list.
    for (int i = 0; i < s->count && i < SHOP_STOCK_ENTRIES; ++i) {
        const ShopStockEntry& e = s->entries[i];
        if (e.category >= 1 && e.category <= 3 && wearable(e.category, e.id)) return true;
    }
    return false;
}

// Prepares everything the later states look up by slot. The bars start at y -20 and slide in; the
// step then hands over to shop_open_wait.
static void shop_open_windows() {
    menu_open_service_window(SLOT_TITLE, SW_TITLE, 20, -20, SLIDE_IN);
    menu_open_service_window(SLOT_MONEY, SW_MONEY, 198, -20, SLIDE_IN);
    MenuWindow* b = menu_open_service_window(SLOT_BUTTONS, SW_BUTTONS, 102, -20, SLIDE_IN);
    b->bytes[SW_P2] = BUTTON_ROW_BUY_SELL;
    b->bytes[SW_P3] = SW_NONE;
    // Cursor and highlight are opened to give their slots a state, then switched off. Later steps
    // merely set their position and active flag.
    menu_open_service_window(SLOT_CURSOR, SW_CURSOR, 0, 0, 0)->active = 0;
    menu_open_service_window(SLOT_HIGHLIGHT, SW_HIGHLIGHT, 0, 0, 0)->active = 0;
    g_subscreen_timer = 6;
    g_shop_has_equipment = stock_has_equipment() ? 1 : 0;
    // The rate is worked out once per visit. The list display and the purchase both use this
    // stored value, so the price shown and the price charged agree.
    menu_shop_price_rate(&g_shop_rate);
    g_subscreen_substate = 1;
}

// Holds the shop until the timer set at opening has run out, then sets the starting values.
// g_shop_sell_special is cleared because the selling steps are shared with the collector, where it
// is 1.
static void shop_open_wait() {
    if (!menu_timer_done()) return;
    g_shop_sell_special = 0;
    g_shop_mode = SHOP_MODE_BUY;
    g_subscreen_timer = 0;
    g_subscreen_cursor = 0;
    g_subscreen_state = 1;
}

static const ServiceScreenFn k_open_steps[] = {shop_open_windows, shop_open_wait};
static void shop_open() { dispatch(k_open_steps, g_subscreen_substate); }

// ---------------------------------------------------------------------------------------------
// State 1: buy or sell

static void shop_choose_mode() {
    menu_service_title(static_cast<uint16_t>(TEXT_BUY_SELL + g_shop_mode));
    const MenuWindow& b = menu_service_window(SLOT_BUTTONS);
    // The two buttons are 48 apart, so the pointer stands at x + 4 for buying and x + 52 for
    // selling.
    menu_service_point(b.x + 48 * g_shop_mode + 4, b.y + 4);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        menu_service_cursor_off();
        menu_service_window(SLOT_HIGHLIGHT).active = 0;
        // Leaving only starts the slides here. State 4 waits for the timer before it closes the
        // windows, so that the movement can be seen.
        menu_service_window(SLOT_TITLE).sub_state = SLIDE_OUT;
        menu_service_window(SLOT_MONEY).sub_state = SLIDE_OUT;
        menu_service_window(SLOT_BUTTONS).sub_state = SLIDE_OUT;
        g_subscreen_timer = 5;
        g_subscreen_state = 4;
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        sys_play_sound_effect(MENU_SOUND_WINDOW);
        g_subscreen_timer = 5;
        // Needed because leaving the buy list keeps sub-state 1; without the reset, a second visit
        // would skip buy_open and find no list window sliding in.
        g_subscreen_substate = 0;
        g_subscreen_state = g_shop_mode == SHOP_MODE_BUY ? 2 : 3;
        return;
    }
    if (menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        g_shop_mode ^= 1;
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
}

// ---------------------------------------------------------------------------------------------
// State 2: buy

static int stock_count() { return std::min<int>(g_shop_stock->count, SHOP_STOCK_ENTRIES); }

static void buy_open() {
    // Without equipment in the stock no member panel opens, and the list is given the other
    // slide-in.
    const int members = g_shop_has_equipment ? party_count() : 0;
    for (int p = 0; p < members; ++p) {
        // Panels are 54 apart, at y 62, 116 and 170 for positions 0 to 2.
        MenuWindow* m = menu_open_service_window(static_cast<uint8_t>(SLOT_MEMBER_0 + p), SW_MEMBER, -150,
                                                 static_cast<int16_t>(62 + 54 * p), SLIDE_IN);
        m->bytes[SW_P2] = static_cast<uint8_t>(p);
    }
    MenuWindow* list = menu_open_service_window(SLOT_BUY_LIST, SW_BUY_LIST, 320, 62,
                                                g_shop_has_equipment ? SLIDE_IN : SLIDE_IN_ALT, g_shop_stock);
    // The rate is at most 100 and so fits the window's byte. The cursor is reset here and not in
    // buy_choose, so returning from a purchase keeps the row.
    list->bytes[SW_P3] = static_cast<uint8_t>(g_shop_rate);
    g_shop_buy_row = 0;
    g_subscreen_substate = 1;
}

// Touches just those slots that hold an open member panel, so it can be called when fewer than
// three panels, or none, were opened.
static void member_panels(uint8_t sub_state) {
    for (int p = 0; p < 3; ++p) {
        MenuWindow& m = menu_service_window(static_cast<uint8_t>(SLOT_MEMBER_0 + p));
        if (m.active && m.state == SW_MEMBER) m.sub_state = sub_state;
    }
}

static void close_window(uint8_t slot) { menu_service_window(slot).active = 0; }

// The common way back from the quantity and confirm steps: it closes the counts window and clears
// the list flag that buy_choose set when opening it.
static void back_to_buy_list() {
    close_window(SLOT_BUY_COUNTS);
    menu_service_window(SLOT_BUY_LIST).bytes[SW_P2] = 0;
    g_subscreen_substate = 1;
}

// Publishes the row under the cursor to the globals, the member panels and the title on each
// frame, then handles cancel, confirm and movement in that order. An empty stock still runs, with
// a blank entry, no title and confirm refused.
static void buy_choose() {
    MenuWindow& list = menu_service_window(SLOT_BUY_LIST);
    const int count = stock_count();
    if (g_shop_buy_row >= count) g_shop_buy_row = 0;
    const bool has_entry = count > 0;
    const ShopStockEntry e = has_entry ? g_shop_stock->entries[g_shop_buy_row] : ShopStockEntry{};
    g_shop_item_category = e.category;
    g_shop_item_id = e.id;
    const uint8_t icon = sys_item_icon(e.category, e.id);
    for (int p = 0; p < 3; ++p) {
        MenuWindow& m = menu_service_window(static_cast<uint8_t>(SLOT_MEMBER_0 + p));
        // Tells the member panels which piece is being considered; items of category 0 send 0 in
        // place of their icon. Writing to slots without an open panel has no visible effect.
        m.bytes[SW_P3] = e.category == 0 ? 0 : icon;
        m.bytes[SW_P4] = e.id;
    }
    menu_service_title(has_entry ? sys_checked_item_description(e.category, e.id) : 0);
    list.bytes[SW_P4] = static_cast<uint8_t>(g_shop_buy_row);
    // The pointer waits until the list has stopped sliding. Rows are 13 high: row 2 is pointed at
    // from y + 34.
    if (list.sub_state == 0) menu_service_point(list.x, list.y + 8 + 13 * g_shop_buy_row);

    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        member_panels(SLIDE_OUT);
        list.sub_state = SLIDE_OUT;
        g_subscreen_state = 1;
        return;
    }
    if (menu_confirm_pressed()) {
        if (!has_entry) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        g_shop_unit_price = menu_apply_price_rate(sys_item_price(e.category, e.id), g_shop_rate);
        // First limit, the purse: with 1000 in money and a unit price of 120 the most is 8. The
        // limits below can only lower it.
        g_shop_max_quantity = g_money / g_shop_unit_price;
        const int owned = sys_count_item(e.category, e.id, false) + sys_count_item(e.category, e.id, true);
        // The subtraction is made only when it cannot go negative; a negative result converted to
        // uint32_t would become a huge number and lift the limit.
        if (owned <= ITEM_COUNT_CAP) {
            g_shop_max_quantity = std::min<uint32_t>(g_shop_max_quantity, ITEM_COUNT_CAP - owned);
        } else {
            g_shop_max_quantity = 0;
        }
        // What the inventory cannot take is not offered: a full category or an entry at 99
        // leaves nothing to buy.
        g_shop_max_quantity = std::min<uint32_t>(g_shop_max_quantity, sys_item_room(e.category, e.id));
        g_shop_quantity = g_shop_max_quantity > 0 ? 1 : 0;
        // Too little money for a single piece is refused on the spot. When the money suffices but
        // there is no room, the quantity window still opens with 0, and the title there explains
        // it.
        if (g_money < g_shop_unit_price) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        g_subscreen_choice = 1;
        sys_play_sound_effect(MENU_SOUND_PICK);
        // Places the window just under the chosen row but no lower than 174. With the list at y
        // 62, row 7 gives exactly 174 and row 8 would give 187, so it is held back.
        const int row_y = list.y + 8 + 13 * (g_shop_buy_row + 1);
        MenuWindow* counts = menu_open_service_window(SLOT_BUY_COUNTS, SW_BUY_COUNTS, list.x,
                                                      static_cast<int16_t>(std::min(row_y, 240 - 66)), 0, g_shop_stock);
        counts->bytes[SW_P2] = static_cast<uint8_t>(g_shop_rate);
        counts->bytes[SW_P3] = static_cast<uint8_t>(g_shop_buy_row);
        counts->bytes[SW_P4] = g_shop_quantity;
        list.bytes[SW_P2] = 1;
        g_subscreen_substate = 2;
        return;
    }
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (count > 0 && keys) {
        // The cursor wraps at both ends: up from row 0 goes to the last row, down from the last
        // row to 0.
        if (keys & MENU_KEY_UP) g_shop_buy_row = static_cast<int8_t>(g_shop_buy_row == 0 ? count - 1 : g_shop_buy_row - 1);
        if (keys & MENU_KEY_DOWN) g_shop_buy_row = static_cast<int8_t>(g_shop_buy_row + 1 >= count ? 0 : g_shop_buy_row + 1);
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
}

static void buy_quantity() {
    menu_service_title(g_shop_quantity == 0 ? TEXT_NO_MORE : TEXT_QUANTITY);
    MenuWindow& counts = menu_service_window(SLOT_BUY_COUNTS);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        back_to_buy_list();
        return;
    }
    if (menu_confirm_pressed()) {
        // Reached with 0 when the inventory has no room. Going on would ask for confirmation of an
        // empty purchase.
        if (g_shop_quantity == 0) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        sys_play_sound_effect(MENU_SOUND_PICK);
        // Preselects yes; the confirm step treats 0 as a refusal, the same as cancel.
        g_subscreen_choice = 1;
        put_name_in_slot0(g_shop_item_category, g_shop_item_id);
        g_subscreen_substate = 3;
        return;
    }
    const uint16_t keys = menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT | MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys && step_quantity(keys, g_shop_max_quantity)) sys_play_sound_effect(MENU_SOUND_CURSOR);
    // The window draws from its own byte, so the global has to be copied over after a change.
    counts.bytes[SW_P4] = g_shop_quantity;
}

static void buy_confirm() {
    menu_service_title(TEXT_BUY_CONFIRM);
    menu_service_point_yes_no();
    const bool cancel = menu_cancel_pressed();
    if (cancel || (menu_confirm_pressed() && g_subscreen_choice == 0)) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        back_to_buy_list();
        return;
    }
    if (menu_confirm_pressed()) {
        const uint32_t cost = g_shop_quantity * g_shop_unit_price;
        // Money changes hands only once the inventory is known to take the whole purchase.
        if (sys_item_room(g_shop_item_category, g_shop_item_id) < g_shop_quantity || cost > g_money) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            back_to_buy_list();
            return;
        }
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        g_money -= cost;
        sys_add_item(g_shop_item_category, g_shop_item_id, g_shop_quantity);
        // Must come before the test below: it sets sub-state 1, which the equip offer then
        // replaces with 4. In both cases the counts window is closed.
        back_to_buy_list();
        if (g_shop_has_equipment && wearable(g_shop_item_category, g_shop_item_id)) {
            g_subscreen_choice = 1;
            g_subscreen_substate = 4;
        }
        return;
    }
    menu_service_toggle_yes_no(MENU_SOUND_CURSOR);
}

// The purchase is already complete here, so declining simply returns to the list and the piece
// stays in the inventory.
static void buy_equip_now() {
    menu_service_title(TEXT_EQUIP_NOW);
    menu_service_point_yes_no();
    const bool cancel = menu_cancel_pressed();
    if (cancel || (menu_confirm_pressed() && g_subscreen_choice == 0)) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        g_subscreen_substate = 1;
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        g_subscreen_member = 0;
        g_subscreen_substate = 5;
        return;
    }
    menu_service_toggle_yes_no(MENU_SOUND_CURSOR);
}

static MenuWindow& member_panel(uint8_t position) { return menu_service_window(static_cast<uint8_t>(SLOT_MEMBER_0 + position)); }

static void buy_choose_member() {
    menu_service_title(TEXT_WHO_WEARS);
    menu_service_cursor_off();
    // At least 1, so that wrapping upwards from member 0 cannot produce -1, which would become 255
    // as a panel position.
    const int members = std::max(party_count(), 1);
    if (g_subscreen_member >= members) g_subscreen_member = 0;
    MenuWindow& h = menu_service_window(SLOT_HIGHLIGHT);
    const MenuWindow& panel = member_panel(g_subscreen_member);
    h.active = 1;
    // Copied on each frame, so the highlight follows a panel that is still sliding back after an
    // earlier equip.
    h.x = panel.x;
    h.y = panel.y;
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        h.active = 0;
        g_subscreen_substate = 1;
        return;
    }
    if (menu_confirm_pressed()) {
        const uint8_t record = party_record(g_subscreen_member);
        const int mask = sys_item_equip_mask(g_shop_item_category, g_shop_item_id);
        // The mask has one bit per character record, not per party position: a mask of 5 allows
        // records 0 and 2. A negative mask means nobody can wear the item.
        if (mask < 0 || !((mask >> record) & 1)) {
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        for (int p = 0; p < 3; ++p) {
            MenuWindow& m = member_panel(static_cast<uint8_t>(p));
            // The chosen member's panel rises and the others go to their own places, while the
            // equipment window slides in at y 116, the height of the second panel.
            if (m.active) m.sub_state = p == g_subscreen_member ? SLIDE_IN_ALT : SLIDE_IN_HOME;
        }
        MenuWindow* eq = menu_open_service_window(SLOT_EQUIPMENT, SW_EQUIPMENT, -150, 116, SLIDE_IN);
        eq->bytes[SW_P2] = g_subscreen_member;
        sys_play_sound_effect(MENU_SOUND_PICK);
        h.active = 0;
        g_shop_accessory_slot = 0;
        g_subscreen_timer = 5;
        g_subscreen_substate = 6;
        return;
    }
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys) {
        if (keys & MENU_KEY_UP) g_subscreen_member = static_cast<uint8_t>(g_subscreen_member == 0 ? members - 1 : g_subscreen_member - 1);
        if (keys & MENU_KEY_DOWN) g_subscreen_member = static_cast<uint8_t>(g_subscreen_member + 1 >= members ? 0 : g_subscreen_member + 1);
        sys_play_sound_effect(MENU_SOUND_MOVE);
    }
}

// Undoes the arrangement made by buy_choose_member, both on cancel and after a successful equip.
static void panels_home_equipment_out() {
    member_panels(SLIDE_IN_HOME);
    menu_service_window(SLOT_EQUIPMENT).sub_state = SLIDE_OUT;
}

static void buy_choose_slot() {
    const uint8_t icon = sys_item_icon(g_shop_item_category, g_shop_item_id);
    if (icon == ICON_ACCESSORY) {
        menu_service_title(TEXT_WHICH_ACCESSORY);
    } else {
        put_name_in_slot0(g_shop_item_category, g_shop_item_id);
        menu_service_title(TEXT_EQUIP_SLOT);
    }
    const MenuWindow& eq = menu_service_window(SLOT_EQUIPMENT);
    // The pointer row follows from the icon: icon 1 is at y + 26, the second accessory (icon 5,
    // slot offset 1) at y + 91.
    menu_service_point(eq.x + 6, eq.y + 13 * (icon + 1 + g_shop_accessory_slot));
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        panels_home_equipment_out();
        g_subscreen_substate = 5;
        return;
    }
    if (menu_confirm_pressed()) {
        const uint8_t record = party_record(g_subscreen_member);
        // Icon 1 becomes slot 0, and accessories become slot 4 or 5. An icon that leads outside
        // 0..5 is refused before the record is touched.
        const int slot = icon - 1 + g_shop_accessory_slot;
        if (slot < 0 || slot > 5 || !menu_equip_bought_item(record, static_cast<uint8_t>(slot), g_shop_item_id)) {
            // Nowhere to put the piece taken off: both stay where they are.
            sys_play_sound_effect(MENU_SOUND_REFUSE);
            return;
        }
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        // Equipping changes only the slot, so the stats derived from it are brought up to date
        // here.
        sys_recalc_character_stats(&g_character_records[record]);
        g_subscreen_substate = 7;
        return;
    }
    if (icon == ICON_ACCESSORY && (menu_pressed() & (MENU_KEY_UP | MENU_KEY_DOWN))) {
        g_shop_accessory_slot ^= 1;
        sys_play_sound_effect(MENU_SOUND_CURSOR);
    }
}

static void buy_equipped() {
    menu_service_title(TEXT_EQUIPPED);
    menu_service_cursor_off();
    if (!menu_pressed()) return;
    panels_home_equipment_out();
    // Any key goes on. While the count still finds a copy, the member choice comes again, so after
    // buying three pieces they can be handed out one after another; otherwise the list returns.
    g_subscreen_substate = sys_count_item(g_shop_item_category, g_shop_item_id, false) == 0 ? 1 : 5;
}

// The position in this table is the sub-state number that the steps write, so inserting or
// reordering entries means changing those numbers too.
static const ServiceScreenFn k_buy_steps[] = {
    buy_open,           // 0
    buy_choose,         // 1
    buy_quantity,       // 2
    buy_confirm,        // 3
    buy_equip_now,      // 4
    buy_choose_member,  // 5
    buy_choose_slot,    // 6
    buy_equipped,       // 7
};

static void shop_buy() { dispatch(k_buy_steps, g_subscreen_substate); }

// ---------------------------------------------------------------------------------------------
// State 3: sell

enum : uint8_t { LIST_CHECK = 0, LIST_GREYED = 1, LIST_CATEGORY = 2, LIST_FIRST = 3, LIST_CURSOR = 4, LIST_MARK = 5 };

// The sell list keeps its category, first visible row and cursor in the window's own bytes. They
// are set after opening, because opening clears them.
static void sell_open() {
    MenuWindow* w = menu_open_service_window(SLOT_SELL_LIST, SW_INVENTORY, 320, 62, SLIDE_IN);
    w->bytes[LIST_CHECK] = ITEM_CHECK_KIND_3;
    w->bytes[LIST_CATEGORY] = 0;
    w->bytes[LIST_FIRST] = 0;
    w->bytes[LIST_CURSOR] = 0;
    w->bytes[LIST_MARK] = SW_NONE;
    g_subscreen_substate = 1;
}

static void sell_choose() {
    MenuWindow& w = menu_service_window(SLOT_SELL_LIST);
    // Category and row are brought into range before they index the inventory arrays; a value
    // outside falls back to 0.
    const uint8_t category = w.bytes[LIST_CATEGORY] < 4 ? w.bytes[LIST_CATEGORY] : 0;
    const uint8_t row = w.bytes[LIST_CURSOR] < INVENTORY_ENTRIES ? w.bytes[LIST_CURSOR] : 0;
    const uint8_t id = g_inventory.ids[category][row];
    const uint8_t count = g_inventory.counts[category][row];
    g_shop_item_category = category;
    g_shop_item_id = id;
    menu_service_title(id && count ? sys_checked_item_description(category, id) : 0);
    // Cancel and confirm count only while the list is neither sliding nor scrolling, when the
    // pointer matches the row drawn on screen.
    if (w.sub_state == 0 && w.word[1] == 0) {
        menu_service_point(w.x, w.y + 8 + 13 * (row - w.bytes[LIST_FIRST]));
        if (menu_cancel_pressed()) {
            sys_play_sound_effect(MENU_SOUND_CANCEL);
            w.sub_state = SLIDE_OUT;
            g_subscreen_timer = 7;
            g_subscreen_substate = 4;
            return;
        }
        if (menu_confirm_pressed()) {
            sys_play_sound_effect(MENU_SOUND_PICK);
            if (id == 0 || count == 0 || !sys_item_allowed(ITEM_CHECK_KIND_3, 0, category, id)) {
                sys_play_sound_effect(MENU_SOUND_REFUSE);
                return;
            }
            sys_play_sound_effect(MENU_SOUND_PICK);
            // Remembers the inventory row, since sell_confirm takes the pieces from this very
            // entry and does not search for the item.
            g_shop_buy_row = static_cast<int8_t>(row);
            g_shop_max_quantity = count;
            g_shop_quantity = 1;
            g_shop_unit_price = menu_sell_price(category, id, g_shop_sell_special);
            MenuWindow* q = menu_open_service_window(SLOT_SELL_QUANTITY, SW_SELL_QUANTITY, w.x,
                                                     static_cast<int16_t>(std::min(w.y + 21 + 13 * (row - w.bytes[LIST_FIRST]), 240 - 34)), 0);
            q->bytes[SW_P2] = category;
            q->bytes[SW_P3] = id;
            q->bytes[SW_P4] = g_shop_quantity;
            q->bytes[SW_P5] = g_shop_sell_special;
            g_subscreen_substate = 2;
            return;
        }
    }
    if (menu_pressed() & (MENU_KEY_LEFT | MENU_KEY_RIGHT)) {
        // Adding 3 modulo 4 is one step back without going negative: from category 0, left leads
        // to 3. Cursor and first visible row carry over to the new category.
        const int step = (menu_pressed() & MENU_KEY_LEFT) ? 3 : 1;
        w.bytes[LIST_CATEGORY] = static_cast<uint8_t>((category + step) % 4);
        w.word[0] = 0;
        sys_play_sound_effect(MENU_SOUND_MOVE);
        return;
    }
    if (w.word[1] != 0) return;  // rows move once the scroll has ended
    const uint16_t keys = menu_repeat_keys(MENU_KEY_UP | MENU_KEY_DOWN | MENU_KEY_PAGE_UP | MENU_KEY_PAGE_DOWN);
    // The helper gets pointers into the window, so cursor, first row and scroll value are updated
    // in place; a scroll left in word 1 blocks further row movement until it is 0 again.
    if (keys && menu_move_list_cursor(&w.bytes[LIST_CURSOR], &w.bytes[LIST_FIRST], &w.word[1], keys, INVENTORY_ENTRIES))
        sys_play_sound_effect(MENU_SOUND_CURSOR);
}

static void back_to_sell_list() {
    close_window(SLOT_SELL_QUANTITY);
    g_subscreen_substate = 1;
}

// Unlike the buying side this needs no test for 0: sell_choose lets only entries with a count
// through, so the quantity stays at 1 or more.
static void sell_quantity() {
    menu_service_title(TEXT_SELL_QUANTITY);
    if (menu_cancel_pressed()) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        back_to_sell_list();
        return;
    }
    if (menu_confirm_pressed()) {
        sys_play_sound_effect(MENU_SOUND_PICK);
        g_subscreen_choice = 1;
        put_name_in_slot0(g_shop_item_category, g_shop_item_id);
        g_subscreen_substate = 3;
        return;
    }
    const uint16_t keys = menu_repeat_keys(MENU_KEY_LEFT | MENU_KEY_RIGHT | MENU_KEY_UP | MENU_KEY_DOWN);
    if (keys && step_quantity(keys, g_shop_max_quantity)) sys_play_sound_effect(MENU_SOUND_MOVE);
    menu_service_window(SLOT_SELL_QUANTITY).bytes[SW_P4] = g_shop_quantity;
}

static void sell_confirm() {
    menu_service_title(TEXT_SELL_CONFIRM);
    menu_service_point_yes_no();
    const bool cancel = menu_cancel_pressed();
    if (cancel || (menu_confirm_pressed() && g_subscreen_choice == 0)) {
        sys_play_sound_effect(MENU_SOUND_CANCEL);
        back_to_sell_list();
        return;
    }
    if (menu_confirm_pressed()) {
        const uint8_t row = static_cast<uint8_t>(g_shop_buy_row);
        // A reference, so the subtraction below changes the inventory itself. Limiting the sale to
        // the count keeps the byte from wrapping below 0.
        uint8_t& count = g_inventory.counts[g_shop_item_category][row];
        const uint8_t sold = std::min(g_shop_quantity, count);
        sys_play_sound_effect(MENU_SOUND_ACCEPT);
        sys_add_money(sold * g_shop_unit_price, true);
        count = static_cast<uint8_t>(count - sold);
        // An emptied entry loses its id as well, and sell_choose then treats the row as blank. The
        // rows below do not move up, so the cursor stays where it was.
        if (count == 0) g_inventory.ids[g_shop_item_category][row] = 0;
        back_to_sell_list();
        return;
    }
    menu_service_toggle_yes_no(MENU_SOUND_CURSOR);
}

// Waits out the timer that sell_choose set when the list began to slide away, keeping the pointer
// hidden meanwhile.
static void sell_leave() {
    menu_service_cursor_off();
    if (!menu_timer_done()) return;
    g_subscreen_substate = 0;
    g_subscreen_state = 1;  // the buy or sell choice; the collector's close
}

static const ServiceScreenFn k_sell_steps[] = {
    sell_open,      // 0
    sell_choose,    // 1
    sell_quantity,  // 2
    sell_confirm,   // 3
    sell_leave,     // 4
};

void menu_run_shop_sell() { dispatch(k_sell_steps, g_subscreen_substate); }

// ---------------------------------------------------------------------------------------------
// State 4: close

static void shop_close() {
    if (!menu_timer_done()) return;
    sys_close_all_menu_windows();
    g_subscreen_mode = SERVICE_SCREEN_LEAVE;
}

// Indexed by g_subscreen_state. Entry 3 is the public function that the collector also calls, so
// changes to the selling steps affect both services.
static const ServiceScreenFn k_shop_states[] = {
    shop_open,           // 0
    shop_choose_mode,    // 1
    shop_buy,            // 2
    menu_run_shop_sell,  // 3
    shop_close,          // 4
};

void menu_run_shop() { dispatch(k_shop_states, g_subscreen_state); }
