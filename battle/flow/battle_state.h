// The battle state block: the flow bytes, the flag word and the per-action globals that the flow,
// the combatant states, the rules and the effects share. Cleared field by field at battle start
// (btl_battle_init) and kept until the next battle.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"
#include "platform/dispatch.h"

struct ObjectHead;
struct CombatantAction;

// The shared empty routine of battle tables and hooks.
inline constexpr void (*const btl_nop)() = &plat_noop;

// g_battle_flags bits.
enum : uint16_t {
    BF_HOLD = 0x0002,           // the flow does not step
    BF_ACTION_DONE = 0x0004,    // the current action's effect is finished
    BF_INPUT_DONE = 0x0008,
    BF_AUTO_BATTLE = 0x0010,
    BF_CAST_READY = 0x0020,
    BF_COUNTER = 0x0040,
    BF_CRITICAL = 0x0080,
    BF_EFFECT_LOADED = 0x0400,  // the effect's data file is loaded
    BF_RELEASE = 0x0800,        // release point reached: launchers run
    BF_COUNTER_CANCELLED = 0x1000,
    BF_NO_HIT_SPARK = 0x2000,
    BF_LINKED = 0x4000,
    BF_DRAGON_SIGNAL = 0x8000,
};

// Target codes beside the combatant ids 0..10.
enum : uint8_t {
    TARGET_ENEMIES = 0x40,
    TARGET_PARTY = 0x80,
    TARGET_EVERYBODY = 0xC0,
};

constexpr int PARTY_COMBATANTS = 3;
constexpr int ENEMY_COMBATANTS = 8;
constexpr int COMBATANT_COUNT = 11;  // ids 0..2 party, 3..10 enemy slots 0..7
constexpr int TURN_ORDER_SIZE = 11;
constexpr int DROP_LIST_SIZE = 16;

// Scripted-battle hooks. The flow hook answers 255 at point 2 to stay in its step.
using BattleHookFn = void (*)();
using BattleFlowHookFn = uint8_t (*)(uint8_t point);
struct BattleHooks {
    BattleHookFn victory;
    BattleHookFn teardown;
    BattleFlowHookFn flow;
};

// The block, field by field in its order.
extern uint8_t g_battle_phase;
extern uint8_t g_battle_subphase;
extern uint8_t g_battle_step;
extern uint8_t g_battle_substep;
extern uint8_t g_battle_substep2;
extern uint8_t g_battle_timer;
extern uint8_t g_command_last_dir;
extern uint8_t g_battle_reward_counter;
extern uint16_t g_battle_flags;
extern uint8_t g_battle_formation;  // 0 = random encounter
// The field's placement word of the prepared battle; its low byte is the battle facing 0..3 of
// the party side (bit 0 also orders the battle sprites by x, bit 1 picks the model variant).
extern uint32_t g_battle_placement;
inline uint8_t& g_battle_facing = reinterpret_cast<uint8_t&>(g_battle_placement);
extern uint8_t g_battle_script_work;
extern uint8_t g_input_member_id;
extern uint8_t g_target_cursor_on;
extern uint8_t g_battle_party_count;
extern uint8_t g_party_living;    // `g_battle_party_alive` elsewhere
extern uint8_t g_enemy_slot_count;
extern uint8_t g_enemies_living;
extern uint8_t g_command_cursor;
extern uint8_t g_input_order[3];
extern uint8_t g_command_icon_size[7];
extern uint8_t g_input_member;
extern uint8_t g_turn_order[TURN_ORDER_SIZE];
extern uint8_t g_turn_index;
extern uint8_t g_turn_count;
extern uint8_t g_encounter_result;  // 0 normal, 1 first strike, 2 ambush, 3 nobody acts
// The field's encounter awareness roll writes the same byte.
inline uint8_t& g_encounter_initiative = g_encounter_result;
extern uint8_t g_battle_mode_flags;
// Cast script a scene's battle (mode flag 0x80) runs when the party returns to the field; the
// scripted battles' victory and tear-down hooks set it.
extern uint8_t g_battle_return_cast;
inline uint8_t& g_battle_end_cast_script = g_battle_return_cast;
extern uint8_t g_flee_attempts;
extern uint8_t g_drop_count;
extern uint8_t g_battle_over;
extern uint8_t g_caption_kinds_running;
extern uint32_t g_battle_exp_total;
extern uint32_t g_battle_money_total;
extern uint16_t g_drop_items[DROP_LIST_SIZE];
extern uint8_t g_drop_counts[DROP_LIST_SIZE];
extern uint8_t g_action_actor;
extern uint8_t g_action_kind;
extern int16_t g_action_actor_pos[3];   // screen x, screen y, height
extern ObjectHead* g_action_actor_record;
extern CombatantAction* g_action_record;
extern uint8_t g_battle_target;
extern uint8_t g_battle_target_companion;
extern int16_t g_battle_target_pos[3];
extern ObjectHead* g_battle_target_record;
extern CombatantAction* g_battle_target_action;
extern uint8_t g_hit_combatant;
extern ObjectHead* g_hit_record;
extern CombatantAction* g_hit_result;
extern BattleHooks g_battle_hooks;
extern uint16_t g_battle_delay;
extern uint8_t g_gene_ap_cost;      // the AP cost of the gene combination chosen
extern uint8_t g_extra_round;
extern uint16_t g_battle_script_timer;
extern uint16_t g_ability_current;  // ability number, or the whole item id of an item action
extern uint16_t g_battle_busy;      // bit n: combatant n animates
extern uint8_t g_gene_picks[4];     // the genes chosen in order, then their count
inline uint8_t& g_gene_pick_count = g_gene_picks[3];
extern uint8_t g_ability_cost;
extern uint8_t g_dragon_form;       // of the last transformation, 0..24
extern uint8_t g_dragon_variant;    // its variant 0..7
extern uint8_t g_linked_actor;
extern uint8_t g_linked_target;
extern uint8_t g_cast_ability;
extern uint8_t g_exclusive_rounds;
extern uint32_t g_battle_round;
extern uint16_t g_damage_work;      // nothing writes it; the dragon-form end copies it
extern uint8_t g_effect_hit_count;  // the combo strike's hits (`g_combo_hits` elsewhere)
extern uint8_t g_condition_switch;
extern uint16_t g_inflicted_status;

// Outside the block.
// The party count before the dragon transformation merged the party into one combatant; the
// change back spawns the further members' ends below it.
extern uint8_t g_battle_party_count_saved;
extern ObjectHead* g_input_actor;
extern CombatantAction* g_input_action;
struct TurnKey {
    int16_t key;
    uint16_t combatant;
};
extern TurnKey g_turn_keys[TURN_ORDER_SIZE];
// Copies of the actor's and the target's effective stat blocks, rebuilt for every action.
extern CharacterStats g_actor_stat_copy;
extern CharacterStats g_target_stat_copy;
