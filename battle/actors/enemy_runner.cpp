// The enemy runner: every battle frame each present enemy slot runs its species' behaviour, and
// after the tasks it is queued for drawing.
#include "battle/actors/enemy_actions.h"
#include "battle/actors/enemy_behaviour.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "field/objects/draw_pass.h"

// Both frame loops below set this together with g_current_object before they call out. Behaviours
// and state functions take no argument and find their enemy here.
EnemyCombatant* g_enemy_current;

static void run_species(unsigned species) {
    EnemyBehaviourFn behaviour = species < ENEMY_SPECIES_COUNT ? k_enemy_species_table[species] : nullptr;
    // An empty entry, or a species byte past the table, must not leave the flow waiting.
    (behaviour ? behaviour : btl_enemy_behaviour_none)();
}

void btl_enemies_update() {
    for (EnemyCombatant& e : g_enemy_combatants) {
        if (e.head.flags == 0) continue;
        g_current_object = &e.head;
        g_enemy_current = &e;
        if (g_battle_formation == 0) {
            run_species(e.species);
        } else {
            // Scripted battles' enemy data number their species one lower.
            if (enemy_state(e.head) != 0) btl_run_enemy_callback(2);
            // The sum is unsigned int, so species byte 255 becomes 256 and fails the bound in
            // run_species instead of wrapping to entry 0. Byte 0 reaches entry 1, which is empty
            // and falls back to btl_enemy_behaviour_none.
            run_species(e.species + 1u);
        }
    }
}

void btl_enemies_animate() {
    for (EnemyCombatant& e : g_enemy_combatants) {
        // Tested afresh after the updates, so an enemy whose behaviour cleared its flags this
        // frame, as a finished runaway does, is not queued.
        if (e.head.flags == 0) continue;
        g_current_object = &e.head;
        g_enemy_current = &e;
        fld_queue_sprite();
    }
}

void btl_enemy_set_state(EnemyCombatant& e, uint8_t state) {
    enemy_state(e.head) = state;
    // State handlers take sub-state 0 as their first step, so a state entered without this reset
    // would resume in the middle.
    enemy_sub_state(e.head) = enemy_sub_state2(e.head) = enemy_work(e.head) = 0;
}

// Stands in for a species with no code of its own: action and reaction states end on the first
// frame they are seen, with the flags the battle flow waits for. Other states, idle among them,
// are left untouched.
void btl_enemy_behaviour_none() {
    EnemyCombatant& e = *g_enemy_current;
    switch (enemy_state(e.head)) {
    case ENEMY_ATTACK:
    case ENEMY_ATTACK_SWING:
        g_battle_flags |= BF_ACTION_DONE;
        break;
    case ENEMY_CAST:
    case ENEMY_RELEASE:
        // The launcher finishes the action once it may run.
        g_battle_flags |= BF_RELEASE;
        break;
    case ENEMY_HIT:
    case ENEMY_RUN_AWAY:
    case ENEMY_CONDITION_POSE:
        break;
    default:
        return;
    }
    e.condition &= ~(COND_POSE_LOOP | COND_POSE_HOLD | COND_HIT | COND_NO_EFFECT);
    btl_clear_busy(btl_combatant_id_byte(e.head));
    // As in btl_enemy_act_done, the action kind is kept while a counter is running.
    if (!(g_battle_flags & BF_COUNTER)) e.action.kind = 0;
    btl_enemy_set_state(e, ENEMY_TO_IDLE);
}

static const uint8_t* table_bytes(uint32_t table, unsigned offset, unsigned width) {
    if (table & ENEMY_TABLE_BUILT_IN) {
        unsigned n = table & ~ENEMY_TABLE_BUILT_IN;
        if (n >= k_enemy_built_in_table_count || offset + width > sizeof k_enemy_built_in_tables[0]) return nullptr;
        return &k_enemy_built_in_tables[n][offset];
    }
    // Table 0 means no table. Subtracting after the range test avoids an overflowing sum: a table
    // starting one byte before the image's end leaves 1, which is less than a width of 2, and is
    // refused.
    if (table == 0 || table >= DATA_IMAGE_SIZE || DATA_IMAGE_SIZE - table < offset + width) return nullptr;
    return g_data_image + table + offset;
}

bool btl_enemy_table_holds(uint32_t table, unsigned offset) { return table_bytes(table, offset, 1) != nullptr; }

uint8_t btl_enemy_table_u8(uint32_t table, unsigned index) {
    const uint8_t* p = table_bytes(table, index, 1);
    return p ? *p : 0;
}

uint16_t btl_enemy_table_u16(uint32_t table, unsigned index) {
    const uint8_t* p = table_bytes(table, 2 * index, 2);
    // Low byte first: bytes 0x34, 0x12 give 0x1234. The 0xFFFF for an unreadable entry is the
    // value btl_play_sound_unless_none keeps silent on.
    return p ? static_cast<uint16_t>(p[0] | p[1] << 8) : 0xFFFF;
}
