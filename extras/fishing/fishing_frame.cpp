// The fishing mode's frames: the fishing frame of sub-mode 1, the static frame the leave step
// shows while it waits, and the trade screen of sub-mode 3.
#include "effects/effects.h"
#include "extras/extras.h"
#include "extras/fishing/fish.h"
#include "field/field.h"
#include "menus/trade_screen.h"

void mini_fishing_frame() {
    fld_update_party_actors();
    mini_run_fish_pass();
    fld_scroll_map();
    fld_queue_party_sprites();
    mini_draw_fish();
    fx_run_effect_objects();
    fld_draw_field_objects();
}

void mini_fishing_frame_static() {
    fld_scroll_map();
    fld_queue_party_sprites();
    mini_draw_fish();
    fx_run_effect_objects();
    fld_draw_field_objects();
}

void mini_fishing_trade_frame() { menu_run_trade_screen(); }
