// The in-battle equipment change: the equipment windows, the preview of a piece in a slot, and
// putting it on or taking a piece off, after which every member's battle stats are derived
// afresh from the lasting records (battle_rules.h).
#include "battle/menus/command_menus.h"

#include "battle/menus/menu_common.h"
#include "battle/rules/battle_rules.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "menus/subscreen_state.h"

uint8_t g_equip_preview[6];

namespace {

enum : uint8_t { DT_SLOT = 2, DT_CHOSEN = 3, DT_MEMBER = 4, DT_MODE = 5 };
enum : uint8_t { SI_ITEM = 5 };
constexpr uint8_t DETAIL_NO_PREVIEW = 1;
constexpr uint8_t DETAIL_USE = 3;
constexpr int SLOT_COUNT = 6;

// The inventory category of an equipment slot: weapon, three armour, two accessories.
constexpr uint8_t k_slot_category[SLOT_COUNT] = {1, 2, 2, 2, 3, 3};

uint8_t detail_member() {
    const uint8_t m = g_menu_windows[MENU_SLOT_DETAIL].bytes[DT_MEMBER];
    return m < PARTY_ACTOR_COUNT ? m : 0;
}

// The lasting record of the member slot 18 speaks of, found by its character id.
CharacterRecord* member_record() { return sys_record_of_id(g_party_actors[detail_member()].character.character_id); }

uint8_t* slot_byte(CharacterRecord& r, int slot) {
    return slot == 0 ? &r.weapon : slot <= 3 ? &r.armour[slot - 1] : &r.accessories[slot - 4];
}

// The detail lists what the member wears while no piece is previewed.
void show_worn() {
    CharacterRecord* r = member_record();
    for (int s = 0; s < SLOT_COUNT; s++) g_equip_preview[s] = r ? *slot_byte(*r, s) : 0;
}

void rederive(CharacterRecord* r) {
    sys_recalc_character_stats(r);
    btl_rederive_party_stats();
    show_worn();
}

void open_detail(uint8_t sub_state, uint8_t mode) {
    menu_open_window(MENU_SLOT_DETAIL, MENU_WINDOW_TYPE_LIST, LIST_STATE_DETAIL, sub_state);
    MenuWindow& d = g_menu_windows[MENU_SLOT_DETAIL];
    d.bytes[DT_SLOT] = 0;
    d.bytes[DT_CHOSEN] = 255;
    d.bytes[DT_MEMBER] = menu_member_id();
    d.bytes[DT_MODE] = mode;
    d.word[0] = 0;
    d.list = g_equip_preview;
    d.x = -170;
    d.y = 63;
    g_subscreen_member = menu_member_id();
    show_worn();
}

}  // namespace

void btl_open_equipment_change() {
    open_detail(2, DETAIL_NO_PREVIEW);
    MenuWindow& list = g_menu_windows[MENU_SLOT_LIST];
    menu_open_window(MENU_SLOT_SLOT_ITEMS, MENU_WINDOW_TYPE_LIST, LIST_STATE_SLOT_ITEMS, 1);
    MenuWindow& s = g_menu_windows[MENU_SLOT_SLOT_ITEMS];
    s.x = list.x;
    s.y = list.y;
    for (int b = 0; b <= 5; b++) s.bytes[b] = 0;
    s.word[0] = 0;
    list.active = 0;
    list.x = 320;
}

void btl_open_equipment_use() {
    open_detail(3, DETAIL_USE);
    g_menu_windows[MENU_SLOT_LIST].sub_state = 4;
}

void btl_preview_equipment() {
    show_worn();
    MenuWindow& d = g_menu_windows[MENU_SLOT_DETAIL];
    const uint8_t slot = d.bytes[DT_CHOSEN];
    const uint8_t item = g_menu_windows[MENU_SLOT_SLOT_ITEMS].bytes[SI_ITEM];
    if (slot >= SLOT_COUNT) return;
    g_equip_preview[slot] = item;
    const uint8_t record = g_character_slot_of_id[g_party_actors[detail_member()].character.character_id % CHARACTER_ID_COUNT];
    const int mask = sys_item_equip_mask(k_slot_category[slot], item);
    d.bytes[DT_MODE] = (mask < 0 || !((mask >> record) & 1)) ? 1 : 0;
}

// Every changed slot's new piece leaves the inventory and its old piece goes back; when an old
// piece has no room (99 of it held, or its category full) nothing changes at all.
bool btl_apply_equipment_change() {
    CharacterRecord* r = member_record();
    if (!r) return false;
    const Inventory before = g_inventory;
    for (int s = 0; s < SLOT_COUNT; s++) {
        const uint8_t now = *slot_byte(*r, s), next = g_equip_preview[s];
        if (next == 0 || next == now) continue;
        const uint8_t c = k_slot_category[s];
        const bool fits = sys_remove_item(c, next, 1) && (now == 0 || sys_item_room(c, now) > 0);
        if (!fits) {
            g_inventory = before;
            return false;
        }
        if (now != 0) sys_add_item(c, now, 1);
    }
    for (int s = 0; s < SLOT_COUNT; s++)
        if (g_equip_preview[s] != 0) *slot_byte(*r, s) = g_equip_preview[s];
    rederive(r);
    return true;
}

bool btl_unequip_slot(uint8_t slot) {
    CharacterRecord* r = member_record();
    if (!r || slot == 0 || slot >= SLOT_COUNT) return false;
    uint8_t& piece = *slot_byte(*r, slot);
    const uint8_t c = k_slot_category[slot];
    if (piece == 0 || sys_item_room(c, piece) == 0) return false;
    sys_add_item(c, piece, 1);
    piece = 0;
    rederive(r);
    return true;
}
