#include "app/state_dump.h"

#include <cstdio>

#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/frame_loop.h"
#include "platform/gfx/graphics_device.h"

bool app_write_state_dump(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "g_area_number %u\n", g_area_number);
    std::fprintf(f, "g_game_mode %u\n", g_game_mode);
    std::fprintf(f, "g_game_submode %u\n", g_game_submode);
    std::fprintf(f, "g_event_module %d\n", g_event_module);
    std::fprintf(f, "g_party_file %u\n", g_party_file);
    // Where the story module is: its state, scratch (the phase), scene step and sub-step.
    std::fprintf(f, "g_event_scene %d %d %d %u\n", g_event_module_state, g_module_scratch, g_scene_step, g_scene_substep);
    // Where a battle is: its phase, sub-phase, step and sub-step.
    std::fprintf(f, "g_battle_phase %u %u %u %u\n", g_battle_phase, g_battle_subphase, g_battle_step, g_battle_substep);
    // The menu windows open, as slot:type:state:sub-state.
    std::fprintf(f, "g_menu_windows");
    for (int slot = 0; slot < MENU_WINDOW_COUNT; slot++) {
        const MenuWindow& w = g_menu_windows[slot];
        if (w.active) std::fprintf(f, " %d:%u:%u:%u", slot, w.type, w.state, w.sub_state);
    }
    std::fprintf(f, "\n");
    const ObjectHead& leader = g_party_actors[0].head;
    std::fprintf(f, "leader_position %g %g\n", leader.x / 65536.0, leader.z / 65536.0);
    // The numbers of the chests opened, and every inventory entry as category:id:count.
    std::fprintf(f, "g_chest_flags");
    for (int n = 0; n < 8 * static_cast<int>(sizeof g_chest_flags); n++)
        if (sys_test_flag(g_chest_flags, static_cast<uint8_t>(n))) std::fprintf(f, " %d", n);
    std::fprintf(f, "\ng_inventory");
    for (int c = 0; c < ITEM_CATEGORIES_COUNTED; c++)
        for (int i = 0; i < INVENTORY_ENTRIES; i++)
            if (g_inventory.ids[c][i] && g_inventory.counts[c][i])
                std::fprintf(f, " %d:%u:%u", c, g_inventory.ids[c][i], g_inventory.counts[c][i]);
    std::fprintf(f, "\ng_money %u\n", g_money);
    // The first party member's stored record (the one the battle's rewards are written back to).
    const uint8_t record = g_party_actors[0].record_index;
    const CharacterRecord* first = sys_member_record(record, false);
    std::fprintf(f, "member0_experience %u\n", first ? first->experience : 0u);
    // The rendering device the run ended on: its index and name.
    std::fprintf(f, "g_device_index %d %s\n", g_device_index, plat_device_name(g_device_index));
    return std::fclose(f) == 0;
}
