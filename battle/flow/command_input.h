// Command input and turn order: the command-input order, the command menu and its sub-menus,
// the guard and automatic commands, the input end and the turn order of a round.
#pragma once

#include <cstdint>

#include "field/objects/object_head.h"

void btl_build_input_order();
void btl_build_turn_order();
void btl_next_input_member();
void btl_command_menu();
void btl_command_guard();  // command 4
void btl_command_auto();   // command 5
// A party member's turn-order key: agility plus the bonus of its queued ability or item.
int16_t btl_party_turn_key(int id);

// The command sub-menus, by command index: 0 attack, 1 ability, 2 item, 3 observe, 6 flee,
// 7 dragon genes. One that completes a command stores the member's action, sets its state byte
// to 2, moves g_input_member on and returns to sub-phase 1; one that backs out returns to
// sub-phase 2 (or 1 with the same member).
void btl_menu_attack();
void btl_menu_ability();
void btl_menu_item();
void btl_menu_observe();
void btl_menu_flee();
void btl_menu_dragon();
// The sub-menus' way back to the command menu of the same member: the cancel sound, the command
// cross and name box shown again (window slots 2 and 3), the member's name caption, the target
// cursor off, sub-phase 2 with the lower state bytes 0.
void btl_menu_back_to_commands();

// The enemies' condition sets, evaluated once per round when the input ends; what they have to
// announce waits in g_enemy_captions, numbered from 1.
void btl_eval_enemy_conditions();
// The hit enemy's (g_enemy_current's) condition set reacting to the hit just resolved.
void btl_eval_enemy_hit_conditions();
struct EnemyCaption {
    uint8_t enemy_slot;
    uint8_t spare;
    uint16_t text;  // system text
};
static_assert(sizeof(EnemyCaption) == 4);
constexpr int ENEMY_CAPTION_COUNT = 8;
extern EnemyCaption g_enemy_captions[ENEMY_CAPTION_COUNT];
extern uint8_t g_enemy_caption_count;
// One pending announcement a frame while the message window is free, newest first; true when
// none is left.
bool btl_show_next_announcement();
