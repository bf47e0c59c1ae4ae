/*
 * Turns the save layer's calls for sound, model sets, party actors and module data into log lines,
 * and does none of their work. Because the definitions are weak, a program that links the real
 * routines uses those instead. The log grows across tests until save_doubles_reset empties it.
 */
#include "support/doubles/save_doubles.h"

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/panel_painters.h"
#include "core/media/sound_driver.h"
#include "events/event_core.h"
#include "field/party/party_roster.h"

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


WEAK void fld_load_model_set_file(uint8_t set, uint8_t kind) {
    g_save_double_calls.push_back("fld_load_model_set_file(" + std::to_string(set) + "," +
                                  std::to_string(kind) + ")");
}

WEAK void fld_build_party_actors(int group) {
    g_save_double_calls.push_back("fld_build_party_actors(" + std::to_string(group) + ")");
}

WEAK void evt_load_module_data() { g_save_double_calls.push_back("evt_load_module_data()"); }

