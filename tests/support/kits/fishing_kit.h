// A fishing spot for the fishing tests, on the effects kit: a 32 x 72 map of water whose bottom
// lies at FISHING_KIT_BOTTOM, with a raised shore from z 63 on; one model of 12 animations of
// FISHING_KIT_PAIRS one-frame pairs behind every sprite sheet the fishing uses; the leader as
// the angler (character 0, leader mode 9, at (15, 65) cells, colour table FISHING_KIT_LEADER_CLUT);
// the seven fishing objects in slots 0..6 as a spot's placement leaves them (state 0, every
// other byte dirty); rod 49 and lure 31; numbered banner texts and area texts; and the game thread in game
// mode 8, sub-mode 0, as the area load leaves it.
//
// Passes go through the game loop (gameloop_pass) with the pad held through kit_hold_pad; the
// frame counter moves on once a pass as the frame loop counts it, and every sound effect of the
// fishing (512..525) and of the menus (256..264) a pass started is recorded with its pass.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/kits/effects_kit.h"

constexpr int16_t FISHING_KIT_BOTTOM = -512;
constexpr int16_t FISHING_KIT_SHORE = 64;
constexpr int FISHING_KIT_PAIRS = 24;
constexpr uint8_t FISHING_KIT_LEADER_CLUT = 50;
constexpr uint8_t FISHING_KIT_NO_FISH = 255;  // an entry byte past the spots: no fish
constexpr uint16_t FISHING_KIT_AREA_TEXTS = 160;  // area texts 0..159 read "A<n>"

struct FishingKit {
    int pass = 0;
    std::vector<std::pair<int, uint16_t>> sounds;  // (pass, sound id)
    std::vector<std::string> last_trace;
};
extern FishingKit g_fishing_kit;

// The world, the fixture and the game thread as above; `spot` is the entry byte of the area
// change (its row of fish).
void fishing_kit_reset(uint8_t spot = FISHING_KIT_NO_FISH);
// Stops the threads and the sound probe.
void fishing_kit_end();
// One pass with `held` on the pad.
const std::vector<std::string>& fishing_pass(uint16_t held = 0);
// Passes with `held` until `done` holds after one (at most `limit`); answers whether it did.
bool fishing_run_until(const std::function<bool()>& done, int limit, uint16_t held = 0);
// `button` held for one pass, then a pass with nothing held.
void fishing_tap(uint16_t button);
// How many passes since `from` (a pass number) played `id`.
int fishing_sound_count(uint16_t id, int from = 0);
// A generator state (from 1 up) whose next `draws` draws satisfy `want`, in order.
uint32_t fishing_seed_where(const std::function<bool(const std::vector<int>&)>& want, int draws);
// From the game thread's start to the ready state waiting for a command (angler state 1,
// sub-state 2); false when it does not get there.
bool fishing_kit_to_ready();
