// The recording double of the switch cool-down (fx_start_switch_cooldown) until its effect kind
// lands: each call's frames, and global flag 28 set as the cool-down's start sets it when it
// finds a free slot (the flag stays set until a test clears it).
#pragma once

#include <cstdint>
#include <vector>

extern std::vector<uint8_t> g_switch_cooldown_calls;
