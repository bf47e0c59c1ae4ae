// The short steps the scenes of modules 8 and 9 are written with: area changes, the view put on
// a spot, and sub-steps that wait on byte 0, a late count or a kept pan.
#pragma once

#include <cstdint>

#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/transitions.h"
#include "events/modules/chapter_steps.h"
#include "events/modules/scene_scratch.h"
#include "events/scene_toolkit.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"

namespace chapter {

inline void go(uint16_t area, int32_t x, int32_t z, uint8_t entry) { sys_request_area_change(area, x, z, entry); }
// The same without the area's own music.
inline void go_quiet(uint16_t area, int32_t x, int32_t z, uint8_t entry) {
    go(area, x, z, entry);
    g_area_music = k_music_none;
}
inline bool faded() { return g_fade_busy == 0; }
inline void next(uint8_t n) { g_scene_substep = n; }
inline void draw(uint8_t flags) { g_field_draw_flags = flags; }
// The view on (x, z) at the ground's height there, with the map rebuilt.
inline void view_here(int32_t x, int32_t z) {
    view_target(x, z);
    fld_set_view_height(fld_ground_height(x, z));
    fld_init_map();
}
inline void clear_bits(uint16_t bits) { g_player_flags &= static_cast<uint16_t>(~bits); }

// Byte 0 = Cue, then sub-step Next.
template <uint8_t Cue, uint8_t Next>
void wait_cue() {
    if (s0 == Cue) next(Next);
}
template <uint8_t Next>
void late_then() {
    if (evt_scene_late_countdown()) next(Next);
}

}  // namespace chapter
