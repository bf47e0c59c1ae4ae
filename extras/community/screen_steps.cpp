/*
 * Provides the load, wait, sound-restore and finish steps that the community routines list in
 * their state tables. A step adds one to g_event_routine_state when its work is done, and a
 * waiting step returns early to be called again. Loading sets COMMU_PARTY_FROZEN, so a table that
 * loads must end with a step that clears it, as mini_commu_game_finish does.
 */
#include "extras/community/commu_screens.h"

#include <cstring>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/ui/message_window.h"
#include "events/global_events.h"
#include "extras/community/community.h"
#include "field/field.h"

uint8_t g_commu_work[6];

namespace {
void next_routine_state() { ++g_event_routine_state; }
}  // namespace

void mini_commu_say(uint16_t n) {
    sys_show_area_message(n);
    g_mode_request = REQUEST_MESSAGE;
}

bool mini_commu_message_open() { return g_mode_request == REQUEST_MESSAGE; }

void mini_commu_screen_load(int dat_file) {
    g_field_flags |= COMMU_PARTY_FROZEN;
    sys_load_dat_file(dat_file);
    next_routine_state();
}

void mini_commu_screen_wait_load() {
    if (!sys_poll_load_done()) return;
    sys_restore_all_cluts();
    g_clut_dirty = 1;
    std::memset(g_commu_work, 0, sizeof g_commu_work);
    next_routine_state();
}

// The screen's file replaced the party's sounds: they come back from the model set's file.
void mini_commu_screen_restore_sounds() {
    // Bit 7 is a mark beside the file number, so it is masked off before the number is added.
    g_party_file |= 0x80;
    sys_load_dat_sound_banks(DAT_FIRST_PARTY_MODEL_FILE + (g_party_file & 0x7F));
    next_routine_state();
}

void mini_commu_screen_next_state() {
    if (!mini_commu_message_open()) next_routine_state();
}

void mini_commu_game_finish() {
    if (!sys_poll_load_done()) return;
    g_field_flags &= static_cast<uint16_t>(~COMMU_PARTY_FROZEN);
    evt_finish_event_routine();
    mini_commu_restore_talker();
}
