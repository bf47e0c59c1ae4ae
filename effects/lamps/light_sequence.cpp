// Area 82's scene lighting (63): sixteen steps, each waiting for the next value the scene's script
// writes into script byte 0, that paint a backdrop of their own, dim colour row 4 and the leader,
// flash the screen, and show the machine's bolt and turning column.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "effects/lamps/lamps.h"
#include "effects/set_piece.h"
#include "field/map/map_window.h"
#include "field/objects/effect_slots.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"

namespace {

// Plays a fixed light show one step at a time: the object's state byte indexes the step table, and
// next() moves on when the timer has run out or script byte 0 holds the value the step waits for.
// Steps that paint a gradient switch the map's backdrop off, and later steps switch it on again.
// The column's angle and brightness live in the object's depth_key and screen_y, where
// fx_pyramid_draw() picks them up.
constexpr uint32_t GRADIENT_WHITE = 0xFFFFFFFF, GRADIENT_REST = 0x10001805;
constexpr uint16_t GRADIENT_PAGE = 149;
constexpr uint16_t SOUND_OPEN = 512, SOUND_BURST = 513, SOUND_FLASH = 514, SOUND_DARK = 520;
constexpr int32_t SPEED = 340000;

EffectObject& self() { return *g_current_object; }
uint8_t& timer() { return self().step_frames; }
uint8_t& state() { return self().state; }
uint8_t script() { return g_script_scratch[0]; }
void next() { state()++; }

uint32_t packed(int r, int g, int b, int r2, int g2, int b2) {
    auto c = [](int v) { return static_cast<uint32_t>(v) & 31; };
    return c(r) | c(g) << 5 | c(b) << 10 | c(r2) << 16 | c(g2) << 21 | c(b2) << 26;
}
void backdrop(uint32_t gradient) {
    g_map_backdrop_on = 0;
    fx_draw_screen_gradient(gradient);
}
void rest() { backdrop(GRADIENT_REST); }
// The dusk gradient of steps 3 and 7.
void dusk() {
    // From t = 0 to 90 the top colour runs from (0, 25, 31) to (5, 1, 7), close to the resting
    // gradient's (5, 0, 6); the bottom stays (0, 0, 4).
    const int t = timer(), k = t * 27 / 100;
    backdrop(packed(t / 17, 25 - k, 31 - k, 0, 0, 4));
}
void leader_offsets(int v) {
    ObjectHead& leader = g_party_actors[0].head;
    // Negative values wrap in the byte: the -30 that ends dimming() is stored as 226.
    leader.colour_r = leader.colour_g = leader.colour_b = static_cast<uint8_t>(v);
}
// Steps that only wait for the script's next value over the resting gradient.
template <uint8_t Value>
void rest_until() {
    rest();
    if (script() == Value) next();
}

void init() {
    EffectObject& o = self();
    // With a zero velocity_x this is 4544 - 16384 = -11840, the same x that burst() uses. The
    // velocities act as offsets here, so they are cleared only after being read.
    o.x = (fx_wrap_add(o.velocity_x, 0x238000) >> 9) - 16384;
    o.z = (fx_wrap_add(o.velocity_z, 0x1B8000) >> 9) - 16384;
    o.height = -1216;
    o.depth_key = 0;
    o.vertical_velocity = SPEED;
    o.screen_y = 96;
    o.velocity_x = 0;
    o.velocity_z = 0;
    next();
}
void wait_first_flash() {
    if (script() != 38) return;
    fx_scale_clut_row4(64);
    backdrop(GRADIENT_WHITE);
    timer() = 0;
    next();
}
// Undoes the flash on the next call, so the white lasts one call.
void after_flash() {
    fx_scale_clut_row4(128);
    g_map_backdrop_on = 1;
    next();
}
void evening() {
    dusk();
    if (++timer() > 90) {
        timer() = 0;
        next();
    }
}
void night() {
    // Runs from the resting colour (5, 0, 6) at t = 0 to (0, 24, 30) at t = 120, roughly the
    // reverse of dusk().
    const int t = timer(), m = t * 20 / 100;
    backdrop(packed(5 - t / 24, m, m + 6, 0, 0, 4));
    if (++timer() > 120) {
        g_map_backdrop_on = 1;
        next();
    }
}
void wait_dimming() {
    if (script() != 50) return;
    sys_play_sound_effect(SOUND_DARK);
    timer() = 0;
    next();
}
void dimming() {
    const int t = timer();
    dusk();
    // Ends at 128 - 30 = 98, and row 4 stays there until last_flash() restores it.
    fx_scale_clut_row4(128 - t / 3);
    leader_offsets((t / 3 - t) / 2);
    if (++timer() > 90) {
        timer() = 0;
        next();
    }
}
void wait_burst() {
    rest();
    if (script() != 53) return;
    sys_play_sound_effect(SOUND_BURST);
    next();
}
void burst() {
    g_fx_quad_vertices[0] = SVector{-11840, -12864, -992, 0};
    g_fx_quad_vertices[1] = SVector{0, 0, static_cast<int16_t>(g_frame_counter * 32u & 0x7FFF), 0};
    // The first segment moves on by 4 a call, from 0 to 28, so the bolt is used up from its start
    // in eight calls.
    fx_bolts_draw(timer() * 4, 31, 0, 24);
    rest();
    if (++timer() >= 8) next();
}
void second_flash() {
    backdrop(GRADIENT_WHITE);
    sys_play_sound_effect(SOUND_FLASH);
    sys_play_sound_effect(SOUND_OPEN);
    timer() = 0;
    next();
}
void turn_column() {
    EffectObject& o = self();
    // SPEED / 10000 is 34 a call; the mask keeps the angle in 12 bits and clears bit 1, so 0 steps
    // to 4060 and not 4062.
    o.depth_key = static_cast<uint16_t>((o.depth_key - o.vertical_velocity / 10000) & 0xFFD);
}
void column() {
    rest();
    turn_column();
    fx_pyramid_draw();
    if (script() == 58) next();
}
void column_fading() {
    rest();
    turn_column();
    // 96 less 6 on each of 16 calls reaches exactly 0 on the last draw.
    self().screen_y = static_cast<int16_t>(self().screen_y - 6);
    fx_pyramid_draw();
    if (++timer() >= 16) next();
}
void last_flash() {
    const float screen[4][2] = {{0, 0}, {320, 0}, {0, 240}, {320, 240}};
    fx_draw_flat_quad(fx_to_layer(4), screen, FxColour{255, 255, 255}, false);
    sys_play_sound_effect(SOUND_FLASH);
    // The object is about to go, so the backdrop, row 4 and the leader's colours are put back
    // here, the last two still dimmed from dimming().
    g_map_backdrop_on = 1;
    fx_scale_clut_row4(128);
    leader_offsets(0);
    fld_deactivate_current();
}
// A state byte past these (sub-kind 37's door states follow them in the placed table) runs the
// shared no-op.
const SetPieceFn k_sequence_steps[] = {init,          wait_first_flash, after_flash,     evening,
                                       rest_until<41>, night,           wait_dimming,    dimming,
                                       wait_burst,    burst,            rest_until<55>,  second_flash,
                                       column,        column_fading,    rest_until<59>,  last_flash};

}  // namespace

void fx_set_piece_63() { dispatch(k_sequence_steps, state()); }

void fx_draw_screen_gradient(uint32_t word) {
    auto colour = [word](int shift) {
        return FxColour{static_cast<uint8_t>(((word >> shift) & 31) * 8), static_cast<uint8_t>(((word >> (shift + 5)) & 31) * 8),
                        static_cast<uint8_t>(((word >> (shift + 10)) & 31) * 8)};
    };
    fx_draw_mode_page(fx_to_layer(6), GRADIENT_PAGE, 1);
    fx_draw_gouraud_rect(fx_to_layer(6), 0, 0, 320, 240, colour(0), colour(16), false);
    fx_draw_mode_page(fx_to_layer(6), GRADIENT_PAGE, 0);
}
