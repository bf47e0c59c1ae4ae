// What the two files of story module 1 share: the scenes of its later half, which the state
// table in module_01.cpp names, and the shorthands both halves are written with.
#pragma once

#include <cstdint>

#include "events/scene_toolkit.h"

namespace module01 {

inline uint8_t& s0 = g_script_scratch[0];
inline uint8_t& s1 = g_script_scratch[1];
inline uint8_t& s2 = g_script_scratch[2];
inline uint8_t& s3 = g_script_scratch[3];

// Bit n of g_player_flags.
constexpr uint16_t bit(int n) { return static_cast<uint16_t>(1u << n); }
constexpr uint16_t k_keeps_music = bit(7);

constexpr uint8_t k_music_none = 255;

// Scenes 10 to 15, 17, 18 and 20 to 23 (module_01_later.cpp).
void scene_10();
void scene_11();
void scene_12();
void scene_13();
void scene_14();
void scene_15();
void scene_17();
void scene_18();
void scene_20();
void scene_21();
void scene_22();
void scene_23();

}  // namespace module01
