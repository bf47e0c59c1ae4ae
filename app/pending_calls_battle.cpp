// Stand-ins for what the battle set-up and the battle tasks call in parts not built yet: the
// later flow phases, the battle actors and enemies, and the field's battle sprite pass. A
// stand-in pulled in after the libraries reaches only what the battle flow already brings in
// (the command input's way back to the command menu).
#include <cstdint>

#include "app/pending.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/command_input.h"
#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_setup.h"
#include "field/field.h"

// command sub-menus and dragon menus: until built, each backs out to the command menu
PENDING void btl_menu_attack() { PENDING_SAY("btl_menu_attack"); btl_menu_back_to_commands(); }
PENDING void btl_menu_ability() { PENDING_SAY("btl_menu_ability"); btl_menu_back_to_commands(); }
PENDING void btl_menu_item() { PENDING_SAY("btl_menu_item"); btl_menu_back_to_commands(); }
PENDING void btl_menu_observe() { PENDING_SAY("btl_menu_observe"); btl_menu_back_to_commands(); }
PENDING void btl_menu_flee() { PENDING_SAY("btl_menu_flee"); btl_menu_back_to_commands(); }
PENDING void btl_menu_dragon() { PENDING_SAY("btl_menu_dragon"); btl_menu_back_to_commands(); }

