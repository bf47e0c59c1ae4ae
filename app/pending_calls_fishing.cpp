// Weak placeholder for the fishing's tackle menu: it gives the ready state back at once. The
// tests take it from here as tarn does (the tackle panel's object kind is in
// pending_calls_fishing_kinds.cpp, which the layers below the extras link alone).
#include <cstdint>

#include "app/pending.h"
#include "core/flow/game_loop.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"

// extra games: the tackle menu
// Back to the ready state once the banner and the meter are out of the way.
PENDING void mini_angler_tackle_menu() {
    PENDING_SAY("mini_angler_tackle_menu");
    if (mini_fishing_object_state(FISHING_SLOT_BANNER) != BANNER_IDLE ||
        mini_fishing_object_state(FISHING_SLOT_METER) != METER_HIDDEN)
        return;
    mini_fishing_object_state(FISHING_SLOT_METER) = METER_SLIDE_IN;
    mini_angler_head().state = ANGLER_READY;
    mini_angler_head().sub_state = 0;
}
