/*
 * Records the sound, model, party, module and panel calls as text instead of carrying them out, so
 * a test can compare names, arguments and order in one list. Each double is weak, so a strong
 * definition linked beside it takes over and nothing is logged for that call. The list grows until
 * save_doubles_reset empties it.
 */
#include "support/save_doubles.h"

#include "core/data_files.h"
#include "core/game_state.h"
#include "core/panel_painters.h"
#include "core/sound_driver.h"
#include "events/event_core.h"
#include "field/party_roster.h"

std::vector<std::string> g_save_double_calls;
uint8_t g_save_double_group_members = 0;

void save_doubles_reset() {
    g_save_double_calls.clear();
    g_save_double_group_members = 0;
}

#define WEAK __attribute__((weak))

WEAK void sys_play_sound_effect(uint16_t id) {
    g_save_double_calls.push_back("sys_play_sound_effect(" + std::to_string(id) + ")");
}


// std::to_string takes the bytes as integers, so set 2 and kind 1 log
// "fld_load_model_set_file(2,1)", not raw characters.
WEAK void fld_load_model_set_file(uint8_t set, uint8_t kind) {
    g_save_double_calls.push_back("fld_load_model_set_file(" + std::to_string(set) + "," +
                                  std::to_string(kind) + ")");
}

WEAK void fld_build_party_actors(int group) {
    g_save_double_calls.push_back("fld_build_party_actors(" + std::to_string(group) + ")");
}

WEAK void evt_load_module_data() { g_save_double_calls.push_back("evt_load_module_data()"); }

// The summary is logged as the first byte of leader_name, or as "none" when the pointer is null:
// slot 0 at 16,40 without one gives "sys_draw_save_slot_panel(0,16,40,none)".
WEAK void sys_draw_save_slot_panel(uint8_t slot, int16_t x, int16_t y, const SaveSlotSummary* summary) {
    g_save_double_calls.push_back("sys_draw_save_slot_panel(" + std::to_string(slot) + "," + std::to_string(x) +
                                  "," + std::to_string(y) + "," +
                                  (summary ? std::string(1, char(summary->leader_name[0])) : "none") + ")");
}

WEAK void sys_draw_selection_highlight(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t blink,
                                       uint8_t channels) {
    g_save_double_calls.push_back("sys_draw_selection_highlight(" + std::to_string(x) + "," + std::to_string(y) +
                                  "," + std::to_string(w) + "," + std::to_string(h) + "," +
                                  std::to_string(blink) + "," + std::to_string(channels) + ")");
}
