// Abilities 95 and 197: a jittered whirl of six stacked rings rises over the single target, with a
// ground glow under it, and twelve sparks spiral down as it sinks; the target takes 0x200.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Raises a whirl over one target from a launcher that draws it and twelve spark tasks that draw
// themselves. The launcher's timer lights the levels from the bottom up as it climbs and puts them
// out from the top as it falls, while its counter brightens and dims the ground glow. This table
// of offsets is refilled at the start of a cast, before the whirl and the sparks read it, so both
// keep a ragged but steady outline. The sparks are spawned at the start but wait for the launcher
// to reach its sinking state.
int8_t g_abl_095_jitter[56];

static ObjectHead& self() { return *g_current_object; }

static int jitter(int j) { return g_abl_095_jitter[j]; }

// Has to match the place of abl_launch_095_sink in k_launcher_states, because the waiting sparks
// compare the launcher's state with it.
constexpr uint8_t SINK_STATE = 3;

// The launcher: timer the whirl's height (0..64), counter the ground glow's brightness (0..16).

static void abl_095_draw_ground_glow() {
    const uint8_t grey = static_cast<uint8_t>(8 * task_counter(self()));
    abl_strands_ground_fan(16, 448, {grey, grey, grey}, {1, 1, 1}, true);
}

// Level n's point of segment s: the lower edge, or the upper one (level 5's on the axis).
static SVector whirl_point(int n, int s, bool upper) {
    const int32_t a = 512 * s;
    // The upper edge of level n gets the same entries, radius and height as the lower edge of
    // level n + 1, so the levels join without gaps. Masking s makes point 8 equal point 0 and
    // closes the ring. The largest index is 7 + 40 + 8 = 55, the table's last.
    const int j = (s & 7) + 8 * n + (upper ? 8 : 0);
    const int radius = 256 - 41 * n - (upper ? 41 : 0) + jitter(j);
    const int z = -72 * (n + (upper ? 1 : 0)) - jitter(j);
    // The top radius would be 256 - 246 = 10 plus a jitter that can take it below zero, so the
    // whirl is closed on the axis instead.
    if (upper && n == 5) return abl_vec(0, 0, z);
    return abl_vec((plat_geo_sin(a) * radius) >> 12, (plat_geo_cos(a) * radius) >> 12, z);
}

// Each lit face after an additive mode, both linked at the map row of its lower point.
template <typename Face>
static void draw_whirl(int per_level, uint32_t size, Face face) {
    ObjectHead& h = self();
    const int t = task_timer(h);
    for (int n = 0; n < 6; n++) {
        // The level's own age in frames: at 8 per level, level 5 appears once the timer passes 40,
        // and it is the first to go when the timer falls.
        const int e = t - per_level * n;
        if (e <= 0) continue;
        for (int s = 1; s <= 8; s++) {
            if (!plat_prim_fits(sizeof(PrimDrawMode) + size)) return;
            const SVector lower = whirl_point(n, s, false), upper = whirl_point(n, s, true);
            const SVector prev_lower = whirl_point(n, s - 1, false), prev_upper = whirl_point(n, s - 1, true);
            const int32_t x = h.x + lower.x * 512, z = h.z + lower.y * 512;
            abl_draw_mode_at_row(x, z, 0, 0x35);
            // The face has to put exactly one packet of the given size, since that size is what
            // was checked above and is linked below.
            face(e, s, lower, upper, prev_lower, prev_upper);
            fld_add_prim_at_row(x, z, 0, size);
        }
    }
}

static void abl_095_draw_ring_lines() {
    draw_whirl(7, sizeof(PrimGouraudPolyline4), [](int e, int s, const SVector& lower, const SVector& upper,
                                                  const SVector& prev_lower, const SVector& prev_upper) {
        // Brightness climbs by 6 a frame and levels off at 48 when the age is 8.
        const AblRgb lit = abl_grey(e * 6 < 48 ? e * 6 : 48), dark = abl_grey(1);
        // Lit and dark swap from one segment to the next, so a corner shared by two neighbours
        // gets the same colour from both.
        const AblRgb a = (s & 1) ? lit : dark, b = (s & 1) ? dark : lit;
        abl_put_gouraud_polyline4({lower, upper, prev_upper, prev_lower}, {a, b, a, b}, false);
    });
}

static void abl_095_draw_ring_faces() {
    draw_whirl(8, sizeof(PrimGouraudQuad), [](int e, int, const SVector& lower, const SVector& upper,
                                             const SVector& prev_lower, const SVector& prev_upper) {
        AblRgb a, b;
        // The lower edge turns blue first, by 48 a frame up to 192 at age 4. The upper edge
        // follows, with c at 48 for age 5 and 192 for age 8, just before the next level starts.
        if (e < 5) {
            a = abl_rgb(1, 1, 48 * e < 192 ? 48 * e : 192);
            b = abl_grey(1);
        } else {
            const int c = 16 * (3 * e - 12);
            a = abl_rgb(1, 1, 192);
            b = abl_rgb(1, 1, c < 192 ? c : 192);
        }
        abl_put_gouraud_quad({lower, upper, prev_lower, prev_upper}, {a, b, a, b}, true);
    });
}

static void abl_launch_095_start() {
    ObjectHead& h = self();
    ObjectHead* target = abl_strands_target();
    if (target) {
        h.x = target->x;
        h.z = target->z;
        h.height = target->height;
        h.screen_x = target->screen_x;
        h.screen_y = target->screen_y;
    }
    for (int8_t& j : g_abl_095_jitter) {
        const bool negative = plat_rand() & 1;
        const int v = plat_rand() & 15;
        // Entries run from -15 to 15.
        j = static_cast<int8_t>(negative ? -v : v);
    }
    for (int i = 0; i < 12; i++) {
        BattleTask* t = abl_spawn_effect_uncounted(23);
        if (!t) continue;
        ObjectHead& s = t->head;
        if (target) s.facing = target->facing;
        // The sparks get their own copy of the position because the last of them can still be
        // flying after the launcher has finished.
        s.x = h.x;
        s.z = h.z;
        s.height = h.height;
        // Spark 0 waits 48 frames and spark 11 only 4, so the sparks of the highest levels leave
        // first, as the whirl goes out from the top.
        task_timer(s) = static_cast<uint8_t>(48 - 4 * i);
        task_counter(s) = 0;
        task_children(s) = static_cast<uint8_t>(i);
    }
    sys_play_se(0x100);
    task_timer(h) = task_counter(h) = 0;
    task_state(h)++;
}

static void abl_launch_095_glow_in() {
    ObjectHead& h = self();
    abl_095_draw_ground_glow();
    // The counter passes 12 once in this state, so the tint and the condition are given once, with
    // the glow at grey 96.
    if (task_counter(h) == 12) {
        if (ObjectHead* target = abl_strands_target()) {
            sys_stop_object_palette_effects(target);
            sys_start_palette_effect(target, 6, 4, 8, 0);
        }
        btl_inflict_condition(g_battle_target, 0x200);
    }
    if (++task_counter(h) == 16) task_state(h)++;
}

static void draw_whirl_and_glow() {
    abl_095_draw_ring_lines();
    abl_095_draw_ring_faces();
    abl_095_draw_ground_glow();
}

static void abl_launch_095_rise() {
    ObjectHead& h = self();
    draw_whirl_and_glow();
    if (++task_timer(h) != 64) return;
    sys_play_se(257);
    sys_play_se(258);
    // The drop from 64 to 48 does not show: at 48 the top level's faces have age 8 and its lines
    // age 13, both already at full brightness.
    task_timer(h) = 48;
    task_state(h)++;
}

static void abl_launch_095_sink() {
    ObjectHead& h = self();
    draw_whirl_and_glow();
    if (--task_timer(h) == 0) task_state(h)++;
}

static void abl_launch_095_finish() {
    ObjectHead& h = self();
    abl_095_draw_ground_glow();
    // Counts down the 16 steps gained in the glow-in state, so the finish on the target comes only
    // when the glow is out.
    if (--task_counter(h) != 0) return;
    abl_strands_finish_on_target();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_095_start,    // 0
    abl_launch_095_glow_in,  // 1: 16 frames
    abl_launch_095_rise,     // 2: 64 frames
    abl_launch_095_sink,     // 3: 48 frames
    abl_launch_095_finish,   // 4: 16 frames
};

void abl_launch_095() {
    // Set once for the drawing of whichever state runs. The start state may move the launcher
    // after this because it draws nothing.
    abl_set_current_matrix();
    dispatch(k_launcher_states, task_state(self()));
    plat_geo_pop_matrix();
}

// Effect type 23, the sparks: param the index, timer the delay then the age, counter the age at
// which the spark touched the ground.

// The launcher is read only while the spark waits, and only for its state; a launcher already
// past the sink (or gone) sends the spark off at once rather than leave it waiting.
static void abl_effect_023_wait() {
    ObjectHead& h = self();
    const ObjectHead* launcher = g_battle_task_owner;
    // The category is tested first, as the state number means a step of the whirl only while the
    // owner is a launcher.
    if (launcher && task_category(const_cast<ObjectHead&>(*launcher)) == TASK_LAUNCHER &&
        task_state(const_cast<ObjectHead&>(*launcher)) < SINK_STATE)
        return;
    // Reaching 0 here also gives the flight its starting age, since the same timer then counts up.
    if (--task_timer(h) == 0) task_state(h)++;
}

static void abl_095_draw_spark_trail() {
    ObjectHead& h = self();
    const int index = task_children(h), level = index >> 1, t = task_timer(h);
    // The size falls from 33 to 2 at t = 31, so the triangles shrink without reaching zero.
    const int r = 256 - 41 * level, size = 33 - t;
    for (int k = 1; k <= 32; k++) {
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimFlatTriangle))) return;
        const int32_t a = 128 * k;
        // k / 8 reaches 4 and the level 5, so this index stays at or below 44, and level + k below
        // stays at or below 37, both inside the table.
        const int band = jitter(((k / 8) & 7) + 8 * level);
        const int grow = task_counter(h) != 0 ? 4 * task_counter(h) : 4 * t;
        const int radius = r + band + grow, d = jitter(level + k);
        const int cx = ((plat_geo_sin(a) * radius) >> 12) + d, cy = ((plat_geo_cos(a) * radius) >> 12) + d;
        // The spark sinks 4 a frame, and odd ones start half a level higher. Leaving jitter aside,
        // spark 2 starts at -72 and passes the ground at t = 19, while spark 11 starts at -396 and
        // ends its flight still at -272.
        int height = -72 * level - band + d + ((index & 1) ? -36 : 0) + 4 * t;
        // On the ground the spark stops spreading.
        if (height > 0) {
            height = 0;
            // The first triangle to land fixes the spread for the whole spark: landing at t = 19
            // holds grow at 76. Triangles drawn earlier in that frame used 4 x t, the same value,
            // so the trail does not break.
            if (task_counter(h) == 0) task_counter(h) = static_cast<uint8_t>(t);
        }
        SVector v[3];
        // At t = 0 the mask wraps -24 to 40 and -15 to 49, so the corners sit at 16, 40 and 49 of
        // 64 steps; each frame turns them one step further.
        const int32_t corners[3] = {((t + 16) & 63) * 64, ((t - 24) & 63) * 64, ((t - 15) & 63) * 64};
        for (int c = 0; c < 3; c++)
            v[c] = abl_vec(cx + ((plat_geo_sin(corners[c]) * size) >> 12), cy + ((plat_geo_cos(corners[c]) * size) >> 12),
                           height);
        const int32_t x = h.x + cx * 512, z = h.z + cy * 512;
        abl_draw_mode_at_row(x, z, 0, 0x35);
        // Blue is picked anew from 64 to 191 for each triangle, which makes the trail flicker.
        abl_put_flat_triangle(v, abl_rgb(64, 64, 64 + (plat_rand() & 127)), true);
        fld_add_prim_at_row(x, z, 0, sizeof(PrimFlatTriangle));
    }
}

static void abl_effect_023_fly() {
    ObjectHead& h = self();
    abl_095_draw_spark_trail();
    // Drawn before the count, so the ages seen are 0 to 31.
    if (++task_timer(h) == 32) btl_task_free_current();
}

static const BattleTaskFn k_023_states[] = {abl_effect_023_wait, abl_effect_023_fly};

void abl_effect_023() {
    abl_set_current_matrix();
    dispatch(k_023_states, task_state(self()));
    plat_geo_pop_matrix();
}
