// What the two files of story module 6 share: the later scenes 9 to 17 (module_06_later.cpp),
// which the state table in module_06.cpp names, and the small operations both halves use. The
// prize scene is module 7's too.
#pragma once

#include <cstdint>

#include "events/modules/chapter_steps.h"
#include "events/modules/scene_waits.h"
#include "events/scene_toolkit.h"

namespace module06 {

using namespace chapter;
using namespace scene_waits;

void scene_9();
void scene_10();
void scene_11();
void scene_12();
void scene_13();
void scene_14();
void scene_15();
void scene_16();
void scene_17();

// The presets the chapter runs by composition in areas 53 and 94 and in scene 12's ending.
// False when the composition has no row (1 and 5).
bool run_composition_presets();
// The presence bit of the record of character id c cleared or set.
void absent(uint8_t c);
void present(uint8_t c);
// Unlocks, clears s1 to s3 and ends the scene.
void finish_clearing_s1_to_s3();

constexpr uint16_t k_bit_3 = bit(3);
inline void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next) { evt_scene_go_to_area(area, x, z, entry, next); }
inline void flip_bit_3() { g_player_flags ^= k_bit_3; }
// Waits for byte 0 = Cue, then finishes the scene with s1 to s3 cleared and byte 0 left.
template <uint8_t Cue>
void finish_on() {
    if (s0 == Cue) finish_clearing_s1_to_s3();
}
// Waits for byte 0 = Cue, then sets Flag, unlocks and ends with byte 0 cleared.
template <uint8_t Cue, uint8_t Flag>
void flag_and_end_on() {
    if (s0 != Cue) return;
    evt_set_flag(Flag);
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}

// The leader balloon over the leader, as module 5 shows it.
uint8_t leader_balloon(uint8_t v);

}  // namespace module06

// The two prizes of the mode-9 game, handed out once across modules 6 and 7: the weapon from
// sub-step 0, the armour from 10, system message 1 from 20. Their flags (34 and 35) live in
// module 6's block whichever module is current.
void evt_module06_run_prize_scene();
constexpr uint8_t MODULE06_FLAG_WEAPON_PRIZE = 34, MODULE06_FLAG_ARMOUR_PRIZE = 35;
bool evt_module06_prize_given(uint8_t flag);
