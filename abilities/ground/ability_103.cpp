// Abilities 103 and 205 (launcher 57): a glowing textured dome closes over the target, two
// spinning stars rise beside it and a dark patch spreads on the ground. The dome puts condition
// 0x10 on the targets in its fifth frame; the mark comes when all four tasks have ended.
#include <cstdint>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/ground/ground_drawing.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// The launcher spawns four tasks of one effect type and writes into each the state that makes it a
// dome, a star or a patch. From then on a part keeps that state and moves through its own steps by
// sub state, drawing after each step. The parts do not talk to one another; they look alike in
// time because each grows over its first eight counted frames. Where a part changes from one size
// formula to the next, the two formulas meet at timer 8, so a change to one needs a matching
// change to the other.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 45;
// These values are written into the task state and index k_parts, so the two orders must agree.
enum : uint8_t { DOME = 0, STAR = 1, PATCH = 2 };
constexpr uint8_t CONDITION_FRAME = 4;  // the dome's timer when it puts the condition on

// The stars' places beside the target: x, z (16.16) and the height above it.
static const int32_t k_star_offsets[2][3] = {{0, 0xC000, 64}, {0xC000, 0, 64}};

// What the three parts stand at: the single target, else where the homing effects aim.
static void place_at_target() { abl_place_at(abl_aim_record(), false); }

// ---------------------------------------------------------------------------------------------
// Launcher 57

static BattleTask* spawn_part(uint8_t part) {
    BattleTask* t = abl_spawn_effect(EFFECT_TYPE);
    // The state must be in place before the task first runs, since it chooses the part. A failed
    // spawn is passed back as null for the caller to handle.
    if (t) task_state(t->head) = part;
    return t;
}

static void abl_launch_103_start() {
    spawn_part(PATCH);
    for (uint8_t i = 0; i < 2; i++)
        if (BattleTask* star = spawn_part(STAR)) {
            task_children(star->head) = i;
            // Star 0 waits 1 frame and star 1 waits 2, so they start a frame apart. Zero would not
            // do, because star_start decrements before testing.
            task_timer(star->head) = static_cast<uint8_t>(i + 1);
        }
    // The condition is the dome's: without one it is given now.
    if (!spawn_part(DOME)) btl_inflict_condition(g_battle_target, 0x10);
    // Two palettes of 16 colours are filled, the dome reading from column 0 and the stars from
    // column 16. The ranges start past the first entry of each, which is set to zero below, and
    // the dirty flag is raised after the last write.
    abl_clut_copy_range(ABL_CLUT_ROW, 1, 15, true);
    abl_clut_copy_range(ABL_CLUT_ROW, 17, 15, true);
    g_clut_image[ABL_CLUT_ROW][0] = g_clut_image[ABL_CLUT_ROW][16] = 0;
    g_clut_dirty = 1;
    sys_play_se(0x100);
    task_state(self())++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_103_start,       // 0
    abl_launch_mark_when_idle,  // 1
    btl_task_finish,            // 2
};

void abl_launch_103() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The dome (state 0): timer its age, counter the texture's scroll, vel_x its radius

static void dome_start() {
    ObjectHead& h = self();
    place_at_target();
    task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

static void dome_close() {
    ObjectHead& h = self();
    // Compared before the timer is advanced, so the condition is given once, at radius 28 * 4 =
    // 112.
    if (task_timer(h) == CONDITION_FRAME) btl_inflict_condition(g_battle_target, 0x10);
    h.velocity_x = 28 * task_timer(h);
    if (++task_timer(h) == 8) task_sub_state(h)++;
}

static void dome_widen() {
    ObjectHead& h = self();
    // At timer 8 this gives 224, just where 28 per frame would have arrived, so the dome slows
    // without a jump. It reaches 348 at timer 39, the last value used.
    h.velocity_x = 4 * task_timer(h) + 192;
    task_counter(h)++;
    if (++task_timer(h) == 40) abl_effect_end_child();
}

static const BattleTaskFn k_dome_steps[] = {
    dome_start,  // 0
    dome_close,  // 1
    dome_widen,  // 2
};

// Eight rings from the apex down to just above the ground, 32 textured quads each; the texture
// scrolls with counter and the rings fade from the apex down once the dome has stood.
static void abl_103_draw_dome() {
    ObjectHead& h = self();
    const int32_t r = h.velocity_x;
    const int t = task_timer(h), c = task_counter(h);
    const uint16_t page = plat_texture_page_word(0, 1, 832, 256), clut = plat_clut_word(0, 506);
    for (int n = 1; n <= 8; n++) {
        // Each ring covers 128 angle units, and the eight together go from 3072 to 2048, a quarter
        // of the 4096-unit circle.
        const int32_t upper = 3072 - 128 * (n - 1), lower = upper - 128;
        const int fade = t - (16 + n);
        // Ring n starts to dim at timer 17 + n and loses 8 a frame, with 1 as the floor. At timer
        // 39 ring 1 has long been at 1, while ring 8 is at 129 - 8 * 15 = 9.
        const uint8_t grey = static_cast<uint8_t>(fade > 0 ? (129 - 8 * fade > 1 ? 129 - 8 * fade : 1) : 129);
        const int row = 25 - n;
        // A ring takes 8 texture rows, and each step of counter shifts them by 4.
        const uint8_t v_top = static_cast<uint8_t>(4 * (c + 2 * (row + 20)));
        const uint8_t v_bottom = static_cast<uint8_t>(4 * (c + 2 * (row + 21)));
        for (int k = 0; k < 32; k++) {
            // Room is checked for the mode packet and the quad together, before either is written.
            // When it runs out the rest of the dome is dropped, and the caller still pops its
            // matrix.
            if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTexturedQuad))) return;
            const int32_t lon0 = 128 * k, lon1 = 128 * (k + 1);
            const SVector v[4] = {abl_sphere_point(upper, lon0, r), abl_sphere_point(upper, lon1, r),
                                  abl_sphere_point(lower, lon0, r), abl_sphere_point(lower, lon1, r)};
            // The quad's first corner decides its map row; 512 turns model units into 16.16 map
            // units, 128 to a cell. The mode packet and the quad get the same place so that they
            // are filed under the same row.
            const int32_t x = h.x + v[0].x * 512, z = h.z + v[0].y * 512;
            abl_draw_mode_at_row(x, z, 2, 0x35);
            // Read after the mode packet has been added, as that packet takes room from the same
            // buffer.
            auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
            plat_init_gouraud_textured_quad(q);
            plat_set_semi_transparent(q, 1);
            int32_t dq = 0;
            plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
            plat_geo_store_z_gouraud_textured_quad(q);
            const uint8_t u0 = static_cast<uint8_t>(8 * k), u1 = static_cast<uint8_t>(8 * (k + 1));
            // The first corner's colour lives in the packet head, the other three in their own
            // vertices; all four must be set for an even grey.
            q->head.r = q->head.g = q->head.b = grey;
            abl_set_band_texels(q, u0, u1, v_top, v_bottom, clut, page);
            for (VertCXYZUV* p : {&q->v1, &q->v2, &q->v3}) p->r = p->g = p->b = grey;
            fld_add_prim_at_row(x, z, 2, sizeof(PrimGouraudTexturedQuad));
        }
    }
}

static void abl_effect_045_dome() {
    dispatch(k_dome_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_103_draw_dome();
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// A star (state 1): param which, timer its age, counter its brightness; drawn on the screen

static void star_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    place_at_target();
    // Both stars stand three quarters of a cell (0xC000) from the target, star 0 along z and star
    // 1 along x.
    const int32_t* offset = k_star_offsets[task_children(h) & 1];
    h.x += offset[0];
    h.z += offset[1];
    h.height += offset[2] << 16;
    task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

static void star_brighten() {
    ObjectHead& h = self();
    abl_project_current();
    // Eight frames of 2 bring the brightness to 16, which star_fade then takes down by 1 a frame.
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (++task_timer(h) == 8) task_sub_state(h)++;
}

static void rise() {
    ObjectHead& h = self();
    abl_project_current();
    // The lift is taken from a freshly projected position, so it follows the timer and does not
    // pile up: 0 at timer 8, 10 at timer 28. Projecting after the subtraction would lose it.
    h.screen_y = static_cast<int16_t>(h.screen_y - (task_timer(h) - 8) / 2);
}

static void star_rise() {
    rise();
    if (++task_timer(self()) == 28) task_sub_state(self())++;
}

static void star_fade() {
    ObjectHead& h = self();
    rise();
    // The sixteen fading frames carry the timer from 28 to 44, so the star goes on rising, turning
    // and growing while it dims.
    if (task_timer(h) < 44) task_timer(h)++;
    if (--task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_star_steps[] = {
    star_start,     // 0
    star_brighten,  // 1
    star_rise,      // 2
    star_fade,      // 3
};

static void abl_103_draw_star() {
    ObjectHead& h = self();
    const int t = task_timer(h);
    // The size creeps from 14 to 16 while the star brightens, then grows by 2 a frame from 2 * 8 =
    // 16, so the two formulas join.
    const int radius = task_sub_state(h) <= 1 ? (t - 8) / 4 + 16 : 2 * t;
    // The corners lie a quarter turn apart in the order a quad strip needs, with 0 opposite 3 and
    // 1 opposite 2. The square turns by 16 of 4096 units a frame.
    const int32_t angles[4] = {((t - 128) & 255) * 16, ((t + 64) & 255) * 16, ((t - 64) & 255) * 16, (t & 255) * 16};
    static const uint8_t k_texels[4][2] = {{1, 1}, {31, 1}, {1, 31}, {31, 31}};
    const uint8_t c = task_counter(h);
    const uint8_t r = static_cast<uint8_t>(8 * c), g = static_cast<uint8_t>(7 * c), b = static_cast<uint8_t>(4 * c);
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTexturedQuad))) return;
    abl_draw_mode_at_row(h.x, h.z, 0, 0x35);
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    auto corner = [&](auto& v, int i) {
        // Sine and cosine are scaled by 4096, hence the shift by 12; radius is half the square's
        // diagonal, in screen units.
        v.x = static_cast<float>(h.screen_x + ((plat_geo_sin(angles[i]) * radius) >> 12));
        v.y = static_cast<float>(h.screen_y + ((plat_geo_cos(angles[i]) * radius) >> 12));
        v.u = k_texels[i][0];
        v.v = k_texels[i][1];
    };
    corner(q->v0, 0);
    corner(q->v1, 1);
    corner(q->v2, 2);
    corner(q->v3, 3);
    q->v0.word = plat_clut_word(16, 506);
    q->v1.word = plat_texture_page_word(0, 1, 832, 256);
    q->head.r = r;
    q->head.g = g;
    q->head.b = b;
    for (VertCXYZUV* p : {&q->v1, &q->v2, &q->v3}) {
        p->r = r;
        p->g = g;
        p->b = b;
    }
    fld_add_prim_at_row(h.x, h.z, 0, sizeof(PrimGouraudTexturedQuad));
}

static void abl_effect_045_star() {
    dispatch(k_star_steps, task_sub_state(self()));
    // The star is placed in screen coordinates already, so it needs no matrix, unlike the dome and
    // the patch.
    if (abl_current_shown()) abl_103_draw_star();
}

// ---------------------------------------------------------------------------------------------
// The ground patch (state 2): timer its age, counter its darkness

static void patch_start() {
    ObjectHead& h = self();
    place_at_target();
    task_timer(h) = task_counter(h) = 0;
    task_sub_state(h)++;
}

static void patch_darken() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (++task_timer(h) == 8) task_sub_state(h)++;
}

static const BattleTaskFn k_patch_steps[] = {
    patch_start,                 // 0
    patch_darken,                // 1
    abl_state_timer_to_30,       // 2
    abl_state_fade_counter_end,  // 3
};

static void abl_103_draw_patch() {
    static const uint8_t k_rim[3] = {0, 0, 0};
    ObjectHead& h = self();
    const int t = task_timer(h), c = task_counter(h);
    // While darkening, the patch grows by 48 a frame. At timer 8 the second formula takes over
    // with (8 + 88) * 4 = 384, equal to 48 * 8, and growth drops to 4 a frame.
    const int radius = task_sub_state(h) <= 1 ? 3 * t * 16 : (t + 88) * 4;
    // At the full counter of 16 the centre is 96, 128, 128, falling to zero at the rim.
    const uint8_t centre[3] = {static_cast<uint8_t>(6 * c), static_cast<uint8_t>(8 * c), static_cast<uint8_t>(8 * c)};
    abl_draw_ground_fan(16, 256, radius, centre, k_rim, 0x55);
}

static void abl_effect_045_patch() {
    dispatch(k_patch_steps, task_sub_state(self()));
    // Leaving here skips both the matrix set and its pop, which must stay paired.
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_103_draw_patch();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_parts[] = {
    abl_effect_045_dome,   // 0
    abl_effect_045_star,   // 1
    abl_effect_045_patch,  // 2
};

void abl_effect_045() { dispatch(k_parts, task_state(self())); }
