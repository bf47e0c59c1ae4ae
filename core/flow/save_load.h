// Loading a save and restoring the game it holds: the checks of a loaded image against the
// event modules and the saved area's map, and the restore that rebuilds the party actors and
// the story module's data. These act on the live game, so they are the flow's; the file format
// itself is core/data/save_file.h's.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "core/data/save_file.h"

// Why a load was refused; the start menu shows error kind 2 for all of them.
enum SaveLoadResult : uint8_t {
    SAVE_LOAD_OK = 0,
    SAVE_LOAD_NO_FILE,
    SAVE_LOAD_TOO_SHORT,
    SAVE_LOAD_TOO_LONG,
    SAVE_LOAD_BAD_CHECKSUM,
    SAVE_LOAD_OUT_OF_RANGE,
    SAVE_LOAD_BAD_NAME,         // the summary's leader name is not one the game writes
    SAVE_LOAD_NO_AREA_FILE,     // the saved area's data file is not there
};
constexpr uint32_t SAVE_LOAD_ERROR_KIND = 2;

// Loads slot g_save_slot. Only a save that is 4784 bytes long, whose checksum holds, whose
// values are in range, whose summary names its leader in text and whose area file is there is
// copied into g_game_state (and its low player-flag byte into g_player_flags); any other leaves
// both as they were, plays the refusal sound and says why on standard error
// ("tarn: save NAME refused: REASON").
SaveLoadResult sys_load_save_slot();

// Whether a loaded image's values can be used as the indexes they become, and its money is
// within the game's cap.
bool sys_save_values_in_range(const GameState& state);
// Whether the saved area's data file is there to be opened (an area whose file-name entry is
// empty has no file to miss).
bool sys_save_area_file_present(const GameState& state);
// Whether the saved position lies on the saved area's map, read from the area's data file. An
// area file that reads but holds no map fails; one that is there but damaged passes (the area
// load refuses it on its fatal screen).
bool sys_save_position_on_map(const GameState& state);

// Rebuilds g_save_slot_table from g_save_directory: slot s takes the summary of the first listed
// file whose eighth name character is the hexadecimal digit s. Each file is read whole and put
// through the load's own checks; one the load would refuse marks its slot in
// g_save_slot_damaged, with the load's line on standard error.
void sys_scan_save_slots();


// One frame of the restore after a successful load; answers true in the frame it has finished
// (the start menu then starts the game). `held_buttons` is the pad's held mask and
// `transition_running` whether a screen transition is still running.
bool sys_restore_loaded_game(uint16_t held_buttons, bool transition_running);
