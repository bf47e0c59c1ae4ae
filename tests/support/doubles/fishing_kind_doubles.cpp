// The effect-kind table names the fishing's HUD kinds, which live above the effects: the tests
// of the layers below the extras link these in their place (they do nothing). The extras' own
// tests link the real kinds, which replace these.
#include "extras/fishing/fishing_hud.h"

#define WEAK __attribute__((weak))

WEAK void mini_fx_distance_meter() {}
WEAK void mini_fx_power_gauge() {}
WEAK void mini_fx_lure() {}
WEAK void mini_fx_lure_shadow() {}
WEAK void mini_fx_result_sprite() {}
WEAK void mini_fx_info_banner() {}
