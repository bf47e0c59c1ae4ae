// State 0 of the species: their tables and callbacks installed, their start extras; and the
// helpers the species states share.
#include <cstring>

#include "battle/flow/battle_tasks.h"
#include "battle/rules/ability_record.h"
#include "battle/scripted/script_tables.h"
#include "battle/species/species.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"

// Sets an enemy up in its state 0 and gives the species states their common helpers. The start
// works out the species entry, installs the animation and cue tables and the callback, applies the
// extras some species need, and only then moves on to the row's first state. Helpers that take no
// enemy work on g_enemy_current, so it must point at the enemy being run. The entry is the species
// byte, plus one when g_battle_formation is not 0: byte 30 gives 31 in a scripted battle.
unsigned btl_species_entry(const EnemyCombatant& e) { return e.species + (g_battle_formation != 0 ? 1u : 0u); }

uint8_t sp_wind_up() {
    const EnemyData* d = btl_enemy_data(sp_self().enemy_data);
    return d ? d->cast_a : 0;
}

uint8_t sp_cast_pose() {
    const EnemyData* d = btl_enemy_data(sp_self().enemy_data);
    return d ? d->cast_b : 0;
}

void sp_play_cue(int n) {
    if (g_battle_formation != 0) {
        btl_play_sound_unless_none(btl_enemy_table_u16(sp_self().cue_table, static_cast<unsigned>(n)));
    } else if (n <= 1) {
        // Each enemy data id has two neighbouring sounds: id 3 gives 0x606 for the attack and
        // 0x607 for the cast.
        sys_play_sound_effect(static_cast<uint16_t>(0x600 + n + 2 * sp_self().enemy_data));
    }
}

uint8_t sp_ability_flag_byte() { return static_cast<uint8_t>(btl_ability_record(g_ability_current)->element_flags >> 8); }

void sp_action_finished() {
    g_battle_flags |= BF_ACTION_DONE;
    btl_enemy_act_done();
}

void sp_select_animation(uint8_t id) { fld_set_animation_if_new(id); }

// Stops at 0 instead of wrapping: a timer of 60 gives true on the 60th call and on later ones
// until it is set again.
bool sp_count_down(uint8_t& timer) {
    if (timer > 0) timer--;
    return timer == 0;
}

BattleTask* sp_spawn_effect(uint8_t type, const ObjectHead* from, const ObjectHead* owner) {
    const uint8_t slot = btl_task_spawn(TASK_ENEMY_FX, type);
    if (slot == TASK_NONE) return nullptr;
    BattleTask& t = g_battle_tasks[slot];
    if (from) {
        t.head = *from;
        t.head.flags |= OBJ_ACTIVE;
        task_category(t.head) = TASK_ENEMY_FX;
        task_type(t.head) = type;
    }
    // A copied head brings the source's values in these fields too, so they are cleared after the
    // copy, not before.
    task_state(t.head) = task_sub_state(t.head) = task_sub_state2(t.head) = task_parameter(t.head) = 0;
    t.owner = btl_owner_code(owner);
    return &t;
}

bool sp_module_flag(uint8_t n) { return g_module_flags && sys_test_flag(g_module_flags, n); }

void sp_set_module_flag(uint8_t n, bool on) {
    if (!g_module_flags) return;
    if (on)
        sys_set_flag(g_module_flags, n);
    else
        sys_clear_flag(g_module_flags, n);
}

namespace {

// Species 31 and 32 fight with the stats of the eighth character record.
void take_eighth_record(EnemyCombatant& e) {
    const CharacterStats& r = g_character_records[7].current;
    e.details_known = 1;
    e.hp = e.stats.max_hp = e.base.max_hp = r.max_hp;
    e.stats.attack = e.base.attack = r.attack;
    e.stats.defence = e.base.defence = r.defence;
}

void remake_from_seen_index(EnemyCombatant& e, uint8_t seen_index) {
    const uint8_t id = btl_find_enemy_data(seen_index);
    // The slot number is the distance from the array's start, so e must be an element of
    // g_enemy_combatants. With no data found the record stays as it was.
    if (id != ENEMY_NONE) btl_copy_enemy_data(static_cast<uint8_t>(&e - g_enemy_combatants), id);
}

// Only the low three bits change: 0x2D with facing 3 becomes 0x2B. A facing above 7 would spill
// into the bits kept.
void set_facing(ObjectHead& h, uint8_t facing) { h.facing = static_cast<uint8_t>((h.facing & ~7) | facing); }

void start_extras(unsigned entry, EnemyCombatant& e) {
    ObjectHead& h = e.head;
    switch (entry) {
    case 6: set_facing(h, 0); break;
    case 13: sys_start_palette_cycle(&h, btl_script_cycle_lists(0)); break;
    case 14:
    case 15:
        fld_set_sprite_sheet(entry == 14 ? 0xEE : 0xEF);
        fld_set_animation(0);
        h.variant = 1;
        if (g_battle_formation == 13) e.base.max_hp = e.stats.max_hp = e.hp = 0xFFFF;
        break;
    case 18: set_facing(h, 1); break;
    case 22:
    case 23:
        sp_select_animation(2);
        btl_species_start_boss(e);
        break;
    case 24: btl_species_start_boss(e); break;
    case 27: btl_species_start_guardian(e); break;
    case 28: fld_set_sprite_sheet(0x153); break;
    case 31:
        if (g_battle_formation == 26) {
            remake_from_seen_index(g_enemy_combatants[0], 89);
            // Byte 30 plus one for the scripted battle is entry 31 again.
            g_enemy_combatants[0].species = 30;
            take_eighth_record(e);
        }
        sp_animate_once();
        break;
    case 32:
        set_facing(h, 1);
        take_eighth_record(e);
        sp_animate_once();
        break;
    case 33: set_facing(h, 3); break;
    case 46:
        if (sp_module_flag(2)) remake_from_seen_index(e, 150);
        break;
    default: break;
    }
}

}  // namespace

void btl_species_state_start() {
    EnemyCombatant& e = sp_self();
    const unsigned entry = btl_species_entry(e);
    if (entry >= ENEMY_SPECIES_COUNT) return;
    const SpeciesRow& row = k_species_rows[entry];
    uint8_t animation = static_cast<uint8_t>(entry), cues = static_cast<uint8_t>(TABLE_CUES + entry);
    // Enemy ids start at 3, so id 4 is slot 1 and takes cue table 129, while id 5 takes 130.
    if (entry == 29 && sp_id() != 3) {
        animation = TABLE_29_OTHERS;
        cues = sp_id() == 4 ? TABLE_29_CUES_4 : TABLE_29_CUES_OTHERS;
    }
    e.animation_table = built_in_table(animation);
    e.cue_table = built_in_table(cues);
    // Stored one higher than the entry, so entry 6 gives 7 and 0 is left to mean no callback.
    e.callback = row.callbacks ? entry + 1 : 0;
    start_extras(entry, e);
    // After the extras: a record re-made from other data starts with a clear flag word.
    if (row.no_after_image) e.flags |= 0x8;
    btl_enemy_set_state(e, row.first_state);
    sp_animate();
}
