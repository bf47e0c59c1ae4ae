// The command sub-menus' windows and helpers that other parts of the battle call: the list
// windows of the ability and item commands (menu window type 8, drawn by the camp menus' list
// windows), the in-battle equipment change, and the flee chance.
//
// The sub-menus themselves (attack, ability, item, observe, flee, dragon genes) are declared in
// battle/flow/command_input.h, which calls them by command index.
#pragma once

#include <cstdint>

// Menu window slots of the command menus.
enum : uint8_t {
    MENU_SLOT_CAPTION = 4,      // the kind-1 caption window, hidden while the choice box is up
    MENU_SLOT_LIST = 16,        // ability or item list
    MENU_SLOT_SLOT_ITEMS = 17,  // items that fit the chosen equipment slot
    MENU_SLOT_DETAIL = 18,      // the member's six equipment slots
    MENU_SLOT_CURSOR = 19,      // the pointing hand
    MENU_SLOT_CHOICE = 21,      // use equipment / change equipment
};

// States of the type-8 windows as the battle opens them.
enum : uint8_t {
    LIST_STATE_CURSOR = 0,
    LIST_STATE_ITEMS = 1,
    LIST_STATE_ABILITIES = 2,
    LIST_STATE_DETAIL = 3,
    LIST_STATE_SLOT_ITEMS = 4,
    LIST_STATE_CHOICE = 5,
};

constexpr uint8_t MENU_WINDOW_TYPE_LIST = 8;

// Closes window slots 16 to 19.
void btl_close_list_windows();
// Slot 16 slides in with the choosing member's ability list at the position remembered for its
// party position (list kind 2 in dragon form); the dragon form's list keeps the cursor and top
// row the window record holds.
void btl_open_ability_list();
void btl_open_dragon_ability_list();
// Slot 16 slides in with the item list at the remembered category, top row and cursor.
void btl_open_item_list();
// The equipment windows of the choosing member: slot 18 with the six slots and slot 17 with the
// items for the slot (changing), or slot 18 alone (using an equipped item).
void btl_open_equipment_change();
void btl_open_equipment_use();

// The member's six equipment slots with the highlighted item of slot 17 put into the slot chosen
// in slot 18 (the list slot 18 shows).
extern uint8_t g_equip_preview[6];
void btl_preview_equipment();
// Puts the preview on the member (slot 18's member): each changed slot takes its new piece out
// of the inventory and puts the old one back, then every member's battle stats are derived
// afresh. Refused (false, nothing changed) when an old piece would not fit back: 99 of it held,
// or its category full.
bool btl_apply_equipment_change();
// Takes the piece in `slot` off and back into the inventory; refused for the weapon slot, an
// empty slot or a piece that would not fit back.
bool btl_unequip_slot(uint8_t slot);

// The flee chance (out of 64) for the party's average agility less the enemies'.
uint8_t btl_flee_chance(int16_t agility_difference);
