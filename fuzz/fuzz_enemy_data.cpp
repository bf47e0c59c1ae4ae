// The area's enemy data as the battle set-up reads it. Input: the formation byte (0 random,
// else a scripted formation), the battle facing byte, the eight EncounterSlots, the enemy group
// table and the eight EnemyData records, copied to their places; then the battle start runs:
// the enemy set-up, the status icons, the name panels and a few battle frames. Then the records'
// condition sets, by round and after a hit on each enemy. Last, the enemies' own states: a state
// and a sub-state byte per slot and the action being resolved (kind, actor, target, ability), for
// more frames.
#include <cstring>

#include "app/program_tables.h"
#include "battle/battle.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_tasks.h"
#include "battle/flow/command_input.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/data_files.h"
#include "core/ui/menu_windows.h"
#include "core/data/table_file.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "fuzz_harness.h"
#include "platform/files.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "support/builders/table_builder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = fuzz_scratch_dir("enemy_data");
    if (!tbl_write_sample_tables(root)) return 1;
    g_drive_prefix = root + "/";
    plat_geo_init();
    g_frame_index = 0;
    g_cur_frame = &g_frame_buffers[0];
    return app_load_program_tables() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t slots = sizeof g_encounter_slots;
    constexpr size_t groups = ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE;
    constexpr size_t records = ENEMY_DATA_COUNT * sizeof(EnemyData);
    constexpr size_t acts = 2 * ENEMY_COMBATANTS + 4;
    uint8_t input[2 + slots + groups + records + acts] = {};
    std::memcpy(input, data, size < sizeof input ? size : sizeof input);

    std::memset(g_enemy_combatants, 0, sizeof g_enemy_combatants);
    std::memset(g_party_actors, 0, sizeof g_party_actors);
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    sys_close_all_menu_windows();
    g_battle_formation = static_cast<uint8_t>(input[0] % 56);
    g_battle_placement = input[1];
    std::memcpy(g_encounter_slots, input + 2, slots);
    std::memcpy(g_data_image + DATA_ENEMY_GROUPS, input + 2 + slots, groups);
    std::memcpy(g_data_image + DATA_ENEMY_DATA, input + 2 + slots + groups, records);
    // Two members and the field's enemies of a scripted battle, one per battle index.
    for (int i = 0; i < 2; i++) {
        g_party_actors[i].head.flags = OBJ_ACTIVE;
        g_party_actors[i].character.hp = g_party_actors[i].character.current.max_hp = 50;
    }
    g_battle_party_count = 2;
    for (int i = 0; i < 8; i++) {
        g_field_actors[i].head.flags = OBJ_ACTIVE;
        g_field_actors[i].head.kind = 7;
        g_field_actors[i].spare = static_cast<uint8_t>(i);
    }
    g_battle_phase = g_battle_subphase = g_battle_step = 0;
    for (int frame = 0; frame < 6; frame++) {
        // Each frame draws into fresh packet lists, as the frame loop gives them.
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        btl_frame();
    }
    const uint8_t* act = input + 2 + slots + groups + records;
    g_action_kind = static_cast<uint8_t>(act[16] % 6);
    g_ability_current = act[19];
    for (uint32_t round = 1; round <= 3; round++) {
        g_battle_round = round;
        btl_eval_enemy_conditions();
        for (int slot = 0; slot < ENEMY_COMBATANTS; slot++) {
            EnemyCombatant& e = g_enemy_combatants[slot];
            if (!e.head.flags) continue;
            g_enemy_current = &e;
            e.action.hp_change = static_cast<int16_t>(act[2 * slot] - 64);
            btl_eval_enemy_hit_conditions();
        }
    }
    g_enemy_caption_count = 0;
    for (int slot = 0; slot < ENEMY_COMBATANTS; slot++) {
        EnemyCombatant& e = g_enemy_combatants[slot];
        if (!e.head.flags) continue;
        e.head.mode = static_cast<uint8_t>(act[2 * slot] % 13);
        e.head.state = static_cast<uint8_t>(act[2 * slot + 1] % 6);
        e.head.sub_state = 0;
        btl_set_busy(3 + slot);
    }
    g_action_kind = static_cast<uint8_t>(act[16] % 6);
    g_action_actor = static_cast<uint8_t>(act[17] % COMBATANT_COUNT);
    g_battle_target = act[18];
    g_ability_current = act[19];
    g_actor_stat_copy = g_party_actors[0].character.current;
    for (int frame = 0; frame < 40; frame++) {
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        btl_frame();
    }
    btl_clear_enemy_slots();
    return 0;
}
