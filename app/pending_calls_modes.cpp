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
