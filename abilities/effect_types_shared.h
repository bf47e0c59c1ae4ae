// Effect types many modules share: the battlefield dimming beside an ability whose record asks
// for it (type 67), and the label that pops up over a combatant whose stat an ability changed or
// failed to change (type 72 over its owner, type 2 over the combatant named by its param).
#pragma once

#include <cstdint>

constexpr int ABL_LABEL_COUNT = 9;
constexpr uint8_t ABL_LABEL_RESISTED = 8;
constexpr int ABL_DIM_DEPTH = 6;  // map tint steps at full dimming

// Type 67's states after its reset.
void abl_dim_darken();
void abl_dim_hold();
void abl_dim_brighten();

// The label pop-up's states: the start over the owner (72) or over a combatant (2), the rise,
// the settle and the hold that ends it.
void abl_panel_place_over_owner();
void abl_panel_place_over_combatant();
void abl_panel_rise();
void abl_panel_settle();
void abl_panel_hold();

// Label `label` at the current task's screen position, unrolled to counter rows, on layer 2.
void abl_panel_draw(uint8_t label);
