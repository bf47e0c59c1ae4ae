// The camp menu's entry screens: items (mode 2), abilities (3), equipment (4), formation and
// member exchange (5) and settings (7), with the camp visit's rule. Each runs once per frame
// from the camp menu's table (menus/camp_menu.h) and draws through type-6 windows.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Items

void menu_camp_items_set_up();
// Sorts the category of the item list window (slot 13) by rule 1..5: rules 1 and 2 put the
// items whose use flags have bit 0 or bit 1 first, 3 and 4 the weapons and armour of the highest
// bonus, 5 the lowest icon kind. Empty entries go last; ids and counts move together.
void menu_sort_inventory(uint8_t rule);
void menu_compact_inventory();

// ---------------------------------------------------------------------------------------------
// Equipment

// The set under consideration, in slot order (weapon, armour 1..3, accessories 1..2).
extern uint8_t g_camp_equip_work[6];

void menu_camp_equipment_set_up();
// The best-bonus and the least-penalty sets of the member at a party position, from the worn
// pieces and the inventory, into g_camp_equip_work.
void menu_auto_equip(uint8_t position);
void menu_auto_equip_alt(uint8_t position);
// Wears g_camp_equip_work on the member the comparison panel shows, each piece it replaces back
// into the inventory. False when a replaced piece would have no room there: then nothing changes.
bool menu_apply_equip_set();
void menu_preview_equip_candidate();
void menu_preview_unequip();

// ---------------------------------------------------------------------------------------------
// Abilities

void menu_camp_abilities_set_up();

// The field effects of abilities by kind: (caster record, target record, battle flag) answering
// 1 done, 4 nothing to do, 3 no field effect.
using FieldAbilityEffect = uint8_t (*)(int caster, int target, bool battle);
constexpr int FIELD_ABILITY_KINDS = 10;
extern const FieldAbilityEffect g_field_ability_effects[FIELD_ABILITY_KINDS];
enum : uint8_t { FIELD_ABILITY_REFUSED = 0, FIELD_ABILITY_DONE = 1, FIELD_ABILITY_NO_EFFECT = 3, FIELD_ABILITY_NOTHING = 4 };
uint8_t menu_field_ability_kind(uint8_t ability);
// Checks the caster's AP (0 when too little), runs the ability's effect and pays the AP only on
// result 1.
uint8_t menu_use_ability_in_field(int caster, int target, uint8_t ability, bool battle);
// Rule 0 compacts the ability list window's list (slot 16), 1 sorts it by AP cost falling, 2
// rising.
void menu_sort_ability_list(uint8_t rule);

// ---------------------------------------------------------------------------------------------
// Formation, member exchange and camp visit

void menu_set_up_formation_grid();
void menu_set_up_member_exchange();
// The exchange of the two picks; -1 when done, else the id of the fixed character refused.
int menu_exchange_members();
// Whether a stored return point may be gone back to from the leader's cell.
bool menu_camp_return_allowed();
