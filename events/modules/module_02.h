// What the two files of story module 2 share: the scenes of its later half, which the state
// table in module_02.cpp names, and the shorthands both halves are written with.
#pragma once

#include <cstdint>

#include "events/scene_toolkit.h"

namespace module02 {

inline uint8_t& s0 = g_script_scratch[0];
inline uint8_t& s1 = g_script_scratch[1];
inline uint8_t& s2 = g_script_scratch[2];
inline uint8_t& s3 = g_script_scratch[3];

// Bit n of g_player_flags.
constexpr uint16_t bit(int n) { return static_cast<uint16_t>(1u << n); }
constexpr uint16_t k_keeps_music = bit(7);
constexpr uint8_t k_music_none = 255;

inline bool party_of_3() { return g_party_count == 3; }

// Scenes 14 to 19, 21 and 23 to 27 (module_02_later.cpp).
void scene_14();
void scene_15();
void scene_16();
void scene_17();
void scene_18();
void scene_19();
void scene_21();
void scene_23();
void scene_24();
void scene_25();
void scene_26();
void scene_27();

}  // namespace module02
