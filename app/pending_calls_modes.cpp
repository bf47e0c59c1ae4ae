// Weak placeholders for what the game modes' sub-states call in the field, the battle and the
// extra games not built yet, so that tarn links. Each real definition replaces its line.
#include <cstdint>

#include "app/pending.h"
#include "battle/battle.h"
#include "core/flow/game_loop.h"
#include "extras/extras.h"
#include "field/party/party_placement.h"

// field engine

// extra games
// Leaves the fishing at once.
PENDING void mini_fishing_frame() { PENDING_SAY("mini_fishing_frame"); g_game_submode = 2; }
PENDING void mini_fishing_frame_static() { PENDING_SAY("mini_fishing_frame_static"); }
PENDING void mini_fishing_trade_frame() { PENDING_SAY("mini_fishing_trade_frame"); }
PENDING void mini_spawn_fish() { PENDING_SAY("mini_spawn_fish"); }
PENDING void mini_roll_community_stock() { PENDING_SAY("mini_roll_community_stock"); }
PENDING void mini_commu_entry_tick() { PENDING_SAY("mini_commu_entry_tick"); }
PENDING_STORAGE uint8_t g_fish_kind22_name[16];  // fishing
