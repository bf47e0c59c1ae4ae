// Weak placeholders for the fishing's fight, catch and tackle menu: a bite ends as a fish that
// got away and the tackle menu gives the ready state back at once. The tests take these from
// here as tarn does (the fight's object kinds and the trade screen are in
// pending_calls_fishing_kinds.cpp, which the layers below the extras link alone).
#include <cstdint>

#include "app/pending.h"
#include "core/flow/game_loop.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"

static void angler_to_reset() {
    mini_angler_head().state = ANGLER_RESET;
    mini_angler_head().sub_state = 0;
}

// extra games: the fight and the tackle menu
PENDING void mini_angler_hooked() {
    PENDING_SAY("mini_angler_hooked");
    if (g_hooked_fish < FIELD_ACTOR_COUNT) {
        fish_state(g_field_actors[g_hooked_fish]) = FISH_ESCAPED;
        fish_sub_state(g_field_actors[g_hooked_fish]) = 0;
    }
    angler_to_reset();
}
PENDING void mini_angler_line_broken() { PENDING_SAY("mini_angler_line_broken"); angler_to_reset(); }
PENDING void mini_angler_got_away() { PENDING_SAY("mini_angler_got_away"); angler_to_reset(); }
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
PENDING void mini_fish_fight() {
    PENDING_SAY("mini_fish_fight");
    fish_state(*g_current_field_actor) = FISH_ESCAPED;
    fish_sub_state(*g_current_field_actor) = 0;
}
