// Ability 66: a long textured serpent glides in across the battlefield, widens and narrows as its
// wave runs along it, and its end gives the launcher the wrap signal (255) on which the target is
// marked; 24 frames in, condition 0x20 is inflicted on the target and glyph rings rise at every
// combatant that is not out.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"

// The launcher starts a serpent effect, waits 24 frames, then inflicts the condition and starts a
// second task of the same type that draws rings. The task state chosen by the launcher decides
// which of the two a task becomes, and the sub state walks through its steps. Neither is counted
// as a child: the serpent ends the launcher's wait by writing 255 into the owner's child byte,
// while the rings run to their own timer. The ring sizes live in one global array, so a second
// ring task at the same time would reset and advance the same counters.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SERPENT_TYPE = 17;
constexpr int32_t CELL = 0x10000;
constexpr uint8_t WRAP = 255;

// Expansion counters of the four rings, shared by every ring point.
uint8_t g_066_ring_counters[4];

// Offsets added to a combatant's position along the map axes; they are not turned with its facing.
struct RingPoint {
    int32_t dx, dz, dh;  // map units, height word
};
static const RingPoint g_066_ring_points[3] = {
    {0, 0, 192 * BTL_HEIGHT_UNIT},
    {-CELL / 4, -CELL / 2, 0},
    {CELL / 4, -CELL / 2, 0},
};

// ---------------------------------------------------------------------------------------------
// Launcher 17

static void abl_launch_066_start() {
    ObjectHead& h = self();
    abl_place_at(abl_caster(), false);
    // Must come before the spawn: if no serpent can be made, the signal is written to this byte at
    // once, and clearing it afterwards would leave the launcher waiting.
    task_children(h) = 0;
    // The serpent is not counted: its end writes the wrap signal, given at once without it.
    if (BattleTask* t = abl_spawn_signal_effect(SERPENT_TYPE)) task_state(t->head) = 0;
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, CLUT_WIDTH, 0);
    abl_clut_copy_colours(ABL_WORK_ROW, 0, 16, 1);
    sys_play_se(256);
    task_timer(h) = 24;
    task_state(h)++;
}

static void abl_launch_066_curse() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (BattleTask* t = abl_spawn_effect_uncounted(SERPENT_TYPE)) task_state(t->head) = 1;
    btl_inflict_condition(g_battle_target, 0x20);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_066_start,              // 0
    abl_launch_066_curse,              // 1
    abl_launch_finish_mark_on_signal,  // 2
};

void abl_launch_066() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The serpent (type 17, state 0): param the wave phase, vel_z the body width, vel_h the wave's
// amplitude

static void abl_effect_017_enter() {
    ObjectHead& h = self();
    h.x = g_view_target_x - CELL * 9 / 8;
    h.z = g_view_target_z + CELL * 17 / 2;
    h.height = g_battle_task_owner ? g_battle_task_owner->height : h.height;
    // A starting phase within the 32 steps of the wave; the same byte in the owner's task holds
    // the signal, so the two must not be confused.
    task_children(h) = 26;
    task_timer(h) = 16;
    h.velocity_z = 0;
    h.vertical_velocity = 240;
    task_sub_state(h)++;
}

static void abl_effect_017_glide() {
    ObjectHead& h = self();
    h.z -= CELL * 3 / 4;
    // After 16 frames the serpent has moved 12 cells, from 8.5 cells beyond the view target in z
    // to 3.5 cells on its other side.
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

// The mask keeps the phase in 0..31, so 0 steps back to 31 and the wave runs on without a jump.
static void phase_back() { task_children(self()) = static_cast<uint8_t>((task_children(self()) - 1) & 31); }

static void abl_effect_017_widen() {
    ObjectHead& h = self();
    phase_back();
    h.velocity_z += 2;
    // Tested for equality, so the step must divide the goal: 0 to 128 by 2 takes 64 frames.
    if (h.velocity_z == 128) task_sub_state(h)++;
}

static void abl_effect_017_narrow() {
    ObjectHead& h = self();
    phase_back();
    h.vertical_velocity -= 2;
    h.velocity_z -= 2;
    // From 128 down to 32 takes 48 frames, in which the amplitude falls from 240 to 144. Changing
    // either step size or limit also changes what the vanish step starts from.
    if (h.velocity_z == 32) task_sub_state(h)++;
}

static void abl_effect_017_vanish() {
    ObjectHead& h = self();
    h.vertical_velocity -= 2;
    h.velocity_z -= 1;
    if (h.velocity_z != 0) return;
    // Overwrites the owner's byte instead of lowering a count, and does so before the task ends.
    // The owner may be null, in which case there is nobody to tell.
    if (g_battle_task_owner) task_children(*g_battle_task_owner) = WRAP;
    abl_effect_end();
}

static const BattleTaskFn k_serpent_steps[] = {
    abl_effect_017_enter,   // 0
    abl_effect_017_glide,   // 1
    abl_effect_017_widen,   // 2
    abl_effect_017_narrow,  // 3
    abl_effect_017_vanish,  // 4
};

static SVector serpent_point(int x, int i, int width, int amplitude, int phase) {
    // 32 steps of 128 make a full turn of 4096. With phase 26, point 6 gives angle 0 and no
    // deflection, and point 14 gives 1024, the full amplitude.
    const int32_t a = ((phase + i) & 31) * 128;
    // Width stretches the body along y: each segment is 192 units long at width 128 and 128 at
    // width 0. The last point, 128, then lies at most at -24576, which fits the 16-bit cast.
    const int16_t y = static_cast<int16_t>((-128 - width / 2) * i);
    return abl_vec(x, y, (plat_geo_sin(a) * amplitude) >> 12);
}

static void abl_effect_017_draw_serpent() {
    ObjectHead& h = self();
    const int amplitude = h.vertical_velocity, width = h.velocity_z, phase = task_children(h);
    const bool vanishing = task_sub_state(h) == 4;
    // Both brightness formulas meet the steady values where vanishing begins: width 32 gives 16 *
    // 8 = 128 and 16 * 12 = 192. From there they drop to 0 with the width, so there is no visible
    // jump.
    const uint8_t grey = static_cast<uint8_t>(vanishing ? (width / 2) * 8 : 128);
    const uint8_t tip = static_cast<uint8_t>(vanishing ? (width / 2) * 12 : 192);
    const uint16_t page = plat_texture_page_word(1, 1, 832, 256), clut = plat_clut_word(0, 506);
    abl_layer_mode(2, ABL_WORD_ADD8);
    for (int i = 1; i < 127; i++) {
        const SVector v[4] = {serpent_point(0, i, width, amplitude, phase), serpent_point(4096, i, width, amplitude, phase),
                              serpent_point(0, i - 1, width, amplitude, phase),
                              serpent_point(4096, i - 1, width, amplitude, phase)};
        // Phase and index pick one of eight texture rows, so the pattern travels with the wave. A
        // remainder of 0 gives 224 and 7 gives 112; the lower edge at t + 16 is at most 240 and
        // stays within a byte.
        const uint8_t t = static_cast<uint8_t>((14 - ((phase + i) & 7)) * 16);
        const uint8_t uv[4][2] = {{0, t}, {248, t}, {0, static_cast<uint8_t>(t + 16)}, {248, static_cast<uint8_t>(t + 16)}};
        abl_put_textured_quad(v, uv, page, clut, abl_grey(grey), true);
        abl_commit_layer(2, sizeof(PrimTexturedQuad));
    }
    // The tip fades out over two segments and back in at the far end.
    for (int i = 127; i <= 128; i++) {
        const SVector v[4] = {serpent_point(0, i, width, amplitude, phase), serpent_point(4096, i, width, amplitude, phase),
                              serpent_point(0, i - 1, width, amplitude, phase),
                              serpent_point(4096, i - 1, width, amplitude, phase)};
        const AblRgb lit = abl_grey(tip), dark = abl_grey(1);
        // Corners 0 and 1 lie at point i, 2 and 3 at point i - 1. The light therefore peaks on the
        // shared edge at point 127 and falls to nearly black at 126 and 128.
        const AblRgb near = i == 127 ? lit : dark, far = i == 127 ? dark : lit;
        const AblRgb c[4] = {near, near, far, far};
        abl_put_gouraud_quad(v, c, true);
        abl_commit_layer(2, sizeof(PrimGouraudQuad));
    }
    abl_layer_mode(2, ABL_WORD_AVERAGE8);
}

static void abl_effect_017_serpent() {
    dispatch(k_serpent_steps, task_sub_state(self()));
    // The vanish step may have ended the task during the dispatch, so nothing is drawn for an
    // object no longer active.
    if (!(self().flags & OBJ_ACTIVE)) return;
    if (g_battle_task_owner && task_children(*g_battle_task_owner) == WRAP) return;
    abl_set_current_matrix();
    abl_effect_017_draw_serpent();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// The glyph rings (type 17, state 1)

static void abl_066_draw_ring_quads() {
    ObjectHead& h = self();
    static const int32_t k_corners[4] = {512, 1536, 3584, 2560};
    static const uint8_t k_uv[4][2] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}};
    const uint16_t page = plat_texture_page_word(0, 1, 832, 256), clut = plat_clut_word(0, 482);
    for (int i = 0; i < 4; i++) {
        const int c = g_066_ring_counters[i];
        // Ring i waits until the timer passes 3 * i, so the four start at timer 1, 4, 7 and 10. A
        // counter of 16 or more means the ring has run out.
        if (3 * i >= task_timer(h) || c >= 16) continue;
        // Over counters 0 to 15 the radius grows from 50 to 110, while the grey below falls from
        // 65 to 37.
        const int radius = 4 * c + 50;
        SVector v[4];
        for (int k = 0; k < 4; k++)
            v[k] = abl_vec((plat_geo_cos(k_corners[k]) * radius) >> 12, (plat_geo_sin(k_corners[k]) * radius) >> 12,
                           -15 * c);
        abl_put_textured_quad(v, k_uv, page, clut, abl_grey(65 - (c >> 1) * 4), true);
        abl_commit_layer(3, sizeof(PrimTexturedQuad));
    }
}

static void abl_066_ring_matrix() { abl_set_current_matrix_turned(3072, 0, 0, 0); }

static void ring_at(uint8_t id, const RingPoint& p) {
    ObjectHead& h = self();
    const ObjectHead* c = btl_combatant_head(id);
    // The task's own position is used as the drawing origin and overwritten for each combatant and
    // point, so nothing may rely on it between calls.
    h.x = c->x + p.dx;
    h.z = c->z + p.dz;
    h.height = c->height + p.dh;
    abl_066_ring_matrix();
    abl_066_draw_ring_quads();
    plat_geo_pop_matrix();
}

static void abl_066_draw_rings() {
    ObjectHead& h = self();
    abl_layer_mode(3, ABL_WORD_ADD);
    for (const RingPoint& p : g_066_ring_points) {
        for (uint8_t id = 3; id <= 10; id++)
            if (!btl_combatant_is_out(id)) ring_at(id, p);
        for (uint8_t id = 0; id <= 2; id++)
            if (!btl_combatant_is_out(id)) ring_at(id, p);
    }
    // Counters advance once per frame, after the last combatant is drawn; moving this into the
    // loops above would give each combatant rings of a different size.
    for (int i = 0; i < 4; i++) {
        if (3 * i >= task_timer(h)) continue;
        g_066_ring_counters[i]++;
        // While spreading, a ring that reaches 16 starts again at 0. In the fade step the counter
        // runs on past 15 and the ring stays gone.
        if (task_sub_state(h) == 1) g_066_ring_counters[i] &= 15;
    }
    abl_layer_mode(3, ABL_WORD_AVERAGE);
}

static void abl_066_rings_start() {
    for (uint8_t& c : g_066_ring_counters) c = 0;
    task_timer(self()) = 0;
    task_sub_state(self())++;
}

static void abl_066_rings_spread() {
    ObjectHead& h = self();
    abl_066_draw_rings();
    if (++task_timer(h) == 96) task_sub_state(h)++;
}

// The rings end on their own; the launcher does not wait for them.
static void abl_066_rings_fade() {
    ObjectHead& h = self();
    abl_066_draw_rings();
    // The extra 32 frames let the rings run out: the last ring enters the fade at counter 6 and is
    // drawn for 10 more frames.
    if (++task_timer(h) == 128) abl_effect_end();
}

static const BattleTaskFn k_ring_steps[] = {
    abl_066_rings_start,   // 0
    abl_066_rings_spread,  // 1
    abl_066_rings_fade,    // 2
};

static void abl_effect_017_rings() { dispatch(k_ring_steps, task_sub_state(self())); }

static const BattleTaskFn k_effect_states[] = {
    abl_effect_017_serpent,  // 0
    abl_effect_017_rings,    // 1
};

void abl_effect_017() { dispatch(k_effect_states, task_state(self())); }
