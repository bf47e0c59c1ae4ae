// The stat modules' shared chores: the variant lookup, the children they spawn at their own place
// or at each combatant of the side, the stat caption and the target glow brought down.
#include "abilities/blessings/blessings.h"

#include <algorithm>

#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"

// Helpers that spawn children for the running task and settle which variant a stat action counts
// as. They work on the current object and the battle's target globals, and children are counted in
// the current task's param unless the caller declines. When no task can be had, the caller gets
// fewer children or null.
static ObjectHead& self() { return *g_current_object; }

uint8_t abl_stat_variant(const AblVariantRow* rows, int count, uint8_t fallback) {
    const bool item = g_action_kind != 4;
    for (int i = 0; i < count; i++) {
        const AblVariantRow& r = rows[i];
        if (r.item != item || r.number != g_ability_current) continue;
        // Changed only once the row has matched, and followed by the return, so later rows are not
        // compared with the new number.
        if (item) g_ability_current = r.counts_as;
        return r.variant;
    }
    return fallback;
}

int abl_spawn_per_combatant(uint8_t type, int spacing, bool by_slot, void (*made)(ObjectHead& task, uint8_t id)) {
    ObjectHead& h = self();
    const bool enemies = abl_side_is_enemies(g_battle_target);
    const BattleTargets meant = btl_present_targets(g_battle_target);
    const int slots = enemies ? 8 : 3;
    int n = 0;
    for (int slot = 0; slot < slots; slot++) {
        const uint8_t id = abl_side_combatant(enemies, slot);
        if (std::find(meant.ids, meant.ids + meant.count, id) == meant.ids + meant.count) continue;
        const ObjectHead* c = btl_combatant_head(id);
        // Read before the spawn, which raises this count.
        const uint8_t index = task_children(h);
        BattleTask* t = abl_spawn_effect(type);
        if (!t) continue;
        ObjectHead& e = t->head;
        task_sub_state2(e) = static_cast<uint8_t>(slot);
        task_parameter(e) = task_parameter(h);
        task_children(e) = index;
        // With spacing 8 and slots 0 and 2 in use, the timers are 1 and 17 by slot, or 1 and 9 by
        // number made.
        task_timer(e) = static_cast<uint8_t>(1 + spacing * (by_slot ? slot : n));
        e.x = c->x;
        e.z = c->z;
        e.height = c->height;
        // Called last, so it can replace the values set above.
        if (made) made(e, id);
        n++;
    }
    return n;
}

BattleTask* abl_spawn_at_current(uint8_t type, uint8_t state, bool counted) {
    BattleTask* t = counted ? abl_spawn_effect(type) : abl_spawn_effect_uncounted(type);
    if (!t) return nullptr;
    const ObjectHead& h = self();
    ObjectHead& e = t->head;
    task_state(e) = state;
    task_timer(e) = task_counter(e) = task_children(e) = 0;
    e.x = h.x;
    e.z = h.z;
    e.height = h.height;
    return t;
}

void abl_spawn_caption(uint8_t label) {
    BattleTask* c = abl_spawn_effect(72);
    if (!c) return;
    task_parameter(c->head) = label;
    task_timer(c->head) = 1;
    task_counter(c->head) = 0;
}

bool abl_target_glow_down() {
    ObjectHead& h = self();
    // Stays at 0 when already there, so a further call repeats the release and does not wrap the
    // byte.
    const int level = task_timer(h) ? --task_timer(h) : 0;
    const int8_t l = static_cast<int8_t>(level);
    abl_palette_slot_set(task_counter(h), g_battle_target_record, l, l, l);
    if (level != 0) return false;
    sys_stop_object_palette_effects(g_battle_target_record);
    abl_attach_combatant_tint(g_battle_target);
    return true;
}
