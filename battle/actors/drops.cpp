// An enemy's defeat bookkeeping: its experience and money go to the battle totals once, its
// drops are rolled once into the battle's drop list, and the last one ends the battle.
#include "battle/actors/enemy_behaviour.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "platform/random.h"

// Highest roll of rand & 255 that drops, by chance class 1..7 (1, 2, 4, 8, 32, 128, 256 in 256).
static const uint8_t k_drop_thresholds[8] = {0, 0, 1, 3, 7, 31, 127, 255};

static void add_drop(uint16_t item) {
    for (int i = 0; i < g_drop_count && i < DROP_LIST_SIZE; i++) {
        if (g_drop_items[i] != item) continue;
        g_drop_counts[i]++;
        return;
    }
    // Eight enemies with two entries each drop at most 16 distinct items: all of them fit.
    if (g_drop_count >= DROP_LIST_SIZE) return;
    g_drop_items[g_drop_count] = item;
    g_drop_counts[g_drop_count] = 1;
    g_drop_count++;
}

void btl_enemy_roll_drops() {
    for (uint8_t* entry : g_enemy_current->drops) {
        uint16_t item = static_cast<uint16_t>(entry[0] | entry[1] << 8);
        uint8_t chance = entry[2];
        // Classes past the table are damaged data: they never drop.
        if (item == 0 || chance == 0 || chance >= sizeof k_drop_thresholds) continue;
        if ((plat_rand() & 255) <= k_drop_thresholds[chance]) add_drop(item);
        entry[0] = entry[1] = 0;  // each entry drops at most once
    }
}

void btl_enemy_defeated() {
    EnemyCombatant& e = *g_enemy_current;
    uint8_t id = btl_combatant_id_byte(e.head);
    e.head.flags |= OBJ_HIDDEN;
    g_battle_exp_total += e.experience;
    g_battle_money_total += e.money;
    e.money = 0;
    e.status |= STATUS_OUT;
    btl_remove_from_turn_order(id);
    btl_enemy_roll_drops();
    if (g_enemies_living > 0) g_enemies_living--;
    if (g_enemies_living == 0) g_battle_over |= 0x02;
    if ((g_battle_flags & BF_LINKED) && g_linked_target == id) g_battle_flags &= ~BF_LINKED;
    btl_mark_enemy_seen(e.seen_index);
    sys_stop_object_palette_effects(&e.head);
    e.condition &= ~(COND_POSE_LOOP | COND_POSE_HOLD | COND_HIT);
    btl_clear_busy(id);
    btl_enemy_set_state(e, ENEMY_TO_IDLE);
}
