// The names the chapters' scenes give the scratch bytes and the player's flag bits.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "core/party/characters.h"

namespace chapter {

// Bytes 0 to 3 of g_script_scratch.
inline uint8_t& s0 = g_script_scratch[0];
inline uint8_t& s1 = g_script_scratch[1];
inline uint8_t& s2 = g_script_scratch[2];
inline uint8_t& s3 = g_script_scratch[3];

// Bit n of g_player_flags; bit 7 keeps the music playing across area changes.
constexpr uint16_t bit(int n) { return static_cast<uint16_t>(1u << n); }
constexpr uint16_t k_keeps_music = bit(7);
constexpr uint8_t k_music_none = 255;

inline bool party_of(uint8_t n) { return g_party_count == n; }

}  // namespace chapter
