// Colour flashes, fades and translucency of a party member's palette slot, and the climbing
// steps of the leader's climb mode and the party's scripted climbs.
#include <algorithm>

#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/objects/animation.h"
#include "field/objects/sprite_layer.h"
#include "platform/frame_loop.h"

namespace {

// Recolours a party member's palette and runs the climbing steps, one call per frame, each
// answering true when it is finished. Colour changes go to the live tables and mark them dirty,
// while loading a palette also renews the backup that the end of a flash copies from. Climbs share
// step_frames and half_mark on the current object, so a step must be begun before it is advanced.
// Heights move in whole units toward a target derived from the ground ahead and the character's
// hang height.
constexpr int PALETTE_COLOURS = 32;

// The object's 32 colours in the live colour tables (party slots: palette 120 + slot, row 15).
uint16_t* live_slot(const ObjectHead& o) {
    return &g_clut_image[(o.colour_table / 8) % CLUT_ROWS][(o.colour_table % 8) * PALETTE_COLOURS];
}

void clear_last_colour() {
    // Entry 31 stays 0 until the palette is loaded again, as fld_climb_step_out and both drops do.
    live_slot(*g_current_object)[PALETTE_COLOURS - 1] = 0;
    g_clut_dirty = 1;
}

void reload_palette0() { fld_load_actor_palette(live_slot(*g_current_object), 0); }

void animation(uint8_t id) { fld_set_animation_if_new(id); }

int8_t raise(int8_t c, uint8_t step) {
    // A channel at 0 stays there, and the raise finishes only with all three at -64, so a fade
    // must start from non-zero channels. From -128 with step 16 it takes four calls.
    if (c == 0) return c;
    return static_cast<int8_t>(std::min(c + step, -64));
}

uint8_t character_index() {
    const uint8_t id = g_party_member_current->character.character_id;
    // Ids past the tables climb with the values of character 0: 128 units high, 32 per frame.
    return id < CLIMB_CHARACTER_COUNT ? id : 0;
}
int32_t climb_height() { return g_climb_heights[character_index()]; }
int32_t climb_speed() { return g_climb_speeds[character_index()]; }

// Ground at the point ahead: position + half cell x (size + 2) in the facing.
int32_t ground_ahead() {
    const ObjectHead& o = *g_current_object;
    const uint8_t f = o.facing & 7;
    // Size 0 looks 2 half cells ahead, one full cell; size 1 looks 3, a cell and a half.
    const int32_t n = o.size + 2;
    return fld_actor_ground_height(o.x + g_facing_half_cells[f][0] * n, o.z + g_facing_half_cells[f][1] * n);
}

int32_t height_units() { return g_current_object->height >> 16; }
void set_height_units(int32_t h) {
    // Replaces the whole units and keeps the 16-bit fraction of the height.
    g_current_object->height = h * 0x10000 + (g_current_object->height & 0xFFFF);
}

// The view height follows the leader's climb, and the animation runs at a quarter speed.
void climb_frame() {
    const ObjectHead& o = *g_current_object;
    if (o.slot == 0 && !((g_field_flags | g_player_flags) & FIELD_VIEW_STILL))
        fld_set_view_height(height_units());
    if ((g_frame_counter & 3) == 0) fld_advance_animation();
}

void back_to_free_walk() {
    ObjectHead& o = *g_current_object;
    g_party_member_current->walk.action = PARTY_ACTION_NONE;
    o.mode = 1;
    o.state = o.sub_state = o.sub_sub_state = 0;
}

}  // namespace

void fld_make_actor_translucent() {
    ObjectHead& o = *g_current_object;
    uint16_t* c = live_slot(o);
    // Sets the top bit of entries 0 to 30 in the live table only; the backup stays as it was, so
    // loading the palette again undoes this.
    for (int i = 0; i < PALETTE_COLOURS - 1; i++) c[i] |= 0x8000;
    c[PALETTE_COLOURS - 1] = 0;
    o.flags |= OBJ_SEMI_TRANSPARENT;
    g_clut_dirty = 1;
}

bool fld_raise_actor_colour(uint8_t step) {
    ObjectHead& o = *g_current_object;
    o.colour_r = static_cast<uint8_t>(raise(static_cast<int8_t>(o.colour_r), step));
    o.colour_g = static_cast<uint8_t>(raise(static_cast<int8_t>(o.colour_g), step));
    o.colour_b = static_cast<uint8_t>(raise(static_cast<int8_t>(o.colour_b), step));
    const int8_t want = -64;
    return static_cast<int8_t>(o.colour_r) == want && static_cast<int8_t>(o.colour_g) == want &&
           static_cast<int8_t>(o.colour_b) == want;
}

bool fld_restore_actor_colour(uint8_t step) {
    if (!fld_raise_actor_colour(step)) return false;
    ObjectHead& o = *g_current_object;
    // Happens only once the colour is fully raised; the reload replaces the entries that
    // fld_make_actor_translucent changed.
    reload_palette0();
    o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
    o.colour_r = o.colour_g = o.colour_b = 0;
    o.blend_mode = 0;
    return true;
}

bool fld_fade_actor_colour_down(uint8_t step) {
    ObjectHead& o = *g_current_object;
    bool done = true;
    for (uint8_t* c : {&o.colour_r, &o.colour_g, &o.colour_b}) {
        int v = static_cast<int8_t>(*c);
        // The channels are signed bytes that stop at -128, so from 0 with step 16 the fade takes
        // eight calls. Each channel moves on every call, even when another has already arrived.
        if (v != -128) v = std::max(v - step, -128);
        *c = static_cast<uint8_t>(static_cast<int8_t>(v));
        done = done && v == -128;
    }
    return done;
}

void fld_load_actor_palette(uint16_t* slot, uint8_t n) {
    const uint16_t* src = fld_party_model_palette(static_cast<uint8_t>(g_current_object->model_id), n);
    const uint16_t* first = &g_clut_image[0][0];
    // `slot` must point into g_clut_image with room for 32 colours, since its offset also places
    // the backup copy. Without a source palette, or outside the table, nothing changes.
    if (!src || slot < first || slot + PALETTE_COLOURS > first + CLUT_ROWS * CLUT_WIDTH) return;
    uint16_t* backup = &g_clut_backup[0][0] + (slot - first);
    // The backup is written too; otherwise the end of a flash would bring back the previous
    // palette.
    std::copy(src, src + PALETTE_COLOURS, backup);
    std::copy(src, src + PALETTE_COLOURS, slot);
    g_clut_dirty = 1;
}

// ---- climbing ----

bool fld_climb_set_hang_pose() {
    animation((g_current_object->facing & 7) == 7 ? 60 : 61);
    return true;
}

bool fld_climb_begin_step() {
    ObjectHead& o = *g_current_object;
    // Size 0 gets index 2 (speed 2) and size 1 index 3 (speed 4), so the larger actor goes twice
    // as far in the same time.
    g_party_member_current->state.script.speed_index = static_cast<uint8_t>(o.size + 2);
    fld_compute_step_velocity();
    // The climber keeps its height while crossing the edge, whatever the ground ahead does.
    o.vertical_velocity = 0;
    // In facing 3 at size 0, 1 x 8 x 2 = 16 frames of 4096 make one cell; at size 1, 2 x 4 x 2 =
    // 16 frames of 8192 make two.
    o.step_frames = static_cast<uint8_t>((o.size + 1) * o.step_frames * 2);
    o.half_mark = static_cast<uint8_t>(o.step_frames / 2);
    animation(static_cast<uint8_t>((o.facing & 7) + 8));
    // The first frame of the step is spent here, so 15 of the 16 remain.
    fld_apply_velocity();
    if (o.step_frames) o.step_frames--;
    return true;
}

// One frame of a climbing step; `at_half` runs when the step passes its half mark.
static bool climb_step_frame(void (*at_half)()) {
    ObjectHead& o = *g_current_object;
    fld_apply_velocity();
    if (o.step_frames) o.step_frames--;
    // half_mark equals the counter on one frame of the countdown: with 16 frames, when 8 are left.
    if (o.step_frames == o.half_mark) at_half();
    fld_advance_animation();
    return o.step_frames == 0;
}

bool fld_climb_step_in() {
    if (!climb_step_frame(clear_last_colour)) return false;
    ObjectHead& o = *g_current_object;
    animation(o.facing & 7);
    // The step no longer needs half_mark, so it is reused as the countdown for
    // fld_climb_turn_around.
    o.half_mark = 4;
    return true;
}

bool fld_climb_turn_around() {
    ObjectHead& o = *g_current_object;
    const uint8_t f = o.facing & 7;
    if (o.half_mark) o.half_mark--;
    o.step_frames = 1;
    if (o.half_mark == 0) {
        animation(f == 3 ? 55 : 52);
        // Flipped only on the last call, so ground_ahead looks the opposite way from then on.
        o.facing ^= 4;
        return true;
    }
    // From 4 the mark passes 3, 2, 1: facing 3 shows animations 4, 5, 6 and other facings 4, 3, 2.
    animation(static_cast<uint8_t>(f == 3 ? 7 - o.half_mark : o.half_mark + 1));
    return false;
}

bool fld_climb_wait_anim_end() {
    if (!fld_advance_animation_once()) return false;
    animation((g_current_object->facing & 7) == 7 ? 62 : 63);
    return true;
}

bool fld_climb_lower_to_hang() {
    const int32_t target = ground_ahead() - climb_height();
    // Stops exactly on the target instead of overshooting: character 0, 128 units above it,
    // arrives on the fourth call.
    const bool done = height_units() - climb_speed() <= target;
    set_height_units(done ? target : height_units() - climb_speed());
    climb_frame();
    if (done) animation((g_current_object->facing & 7) == 7 ? 60 : 61);
    return done;
}

bool fld_climb_set_edge_pose() {
    clear_last_colour();
    animation((g_current_object->facing & 7) == 7 ? 55 : 52);
    return true;
}

bool fld_climb_rise_to_ledge() {
    const int32_t target = ground_ahead();
    // The mirror of fld_climb_lower_to_hang: the last frame is cut short so the climber ends level
    // with the ground ahead.
    const bool done = height_units() + climb_speed() >= target;
    set_height_units(done ? target : height_units() + climb_speed());
    climb_frame();
    if (done) animation((g_current_object->facing & 7) == 7 ? 62 : 63);
    return done;
}

bool fld_climb_begin_step_after_anim() {
    if (!fld_advance_animation_once()) return false;
    // The step begins on the same call that sees the animation end, so no frame is lost between
    // them.
    return fld_climb_begin_step();
}

bool fld_climb_step_out() {
    // Reloading at the half mark brings back colour 31.
    if (!climb_step_frame(reload_palette0)) return false;
    animation(g_current_object->facing & 7);
    fld_stop_actor();
    back_to_free_walk();
    return true;
}

bool fld_climb_jump_to_hang() {
    set_height_units(height_units() + 16);
    fld_advance_animation();
    // Rises 16 units a call whatever the character, and isn't trimmed, so it may end up to 15
    // units above the hang height.
    if (height_units() < ground_ahead() - climb_height()) return false;
    g_current_object->state = 3;
    return true;
}

bool fld_climb_drop_to_ground() {
    ObjectHead& o = *g_current_object;
    set_height_units(height_units() - 16);
    fld_advance_animation();
    const int32_t ground = fld_actor_ground_height(o.x, o.z);
    // Level with the ground still counts as falling: from 32 units up the height goes 16, 0, then
    // -16, and the third call sets it back on the ground.
    if (ground <= height_units()) return false;
    set_height_units(ground);
    animation(o.facing & 7);
    reload_palette0();
    back_to_free_walk();
    return true;
}

bool fld_climb_drop_back() {
    ObjectHead& o = *g_current_object;
    // Turned before the animation is chosen, so the pose and everything after it use the new
    // facing.
    o.facing ^= 4;
    animation((o.facing & 7) == 3 ? 58 : 59);
    reload_palette0();
    fld_stop_actor();
    o.work_word = -8;
    o.mode = 2;
    o.state = 3;
    // Enters state 3 at sub-state 3 instead of its start; sub_sub_state keeps its value.
    o.sub_state = 3;
    return true;
}
