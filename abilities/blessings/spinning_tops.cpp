// The spinning tops that rise around a combatant, spin up and spiral away, with the ground ring
// and disc under them.
#include "abilities/blessings/blessings.h"

#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Moves and draws one top per task, from its place in a ring around the owner to its spiral away,
// and lights the ground beneath. abl_top_run stores the style and calls the current step; the
// steps follow in order, and the four after the placing draw before they update. Fields change
// meaning on the way: timer is a start delay and then the turning position, param is the place on
// the orbit, counter times the step, and velocity_x and velocity_z hold turning speed and a ramp
// instead of motion.
static ObjectHead& self() { return *g_current_object; }

// ---------------------------------------------------------------------------------------------
// Colours by variant

const AblRgb k_abl_top_upper[4][4] = {
    {{96, 192, 96}, {80, 160, 80}, {96, 192, 96}, {80, 160, 80}},
    {{96, 96, 192}, {80, 80, 160}, {96, 96, 192}, {80, 80, 160}},
    {{192, 64, 64}, {160, 48, 48}, {192, 64, 64}, {160, 48, 48}},
    {{192, 192, 96}, {160, 160, 80}, {192, 192, 96}, {160, 160, 80}},
};
const AblRgb k_abl_top_lower[4][4] = {
    {{80, 160, 80}, {64, 128, 64}, {80, 160, 80}, {64, 128, 64}},
    {{80, 80, 160}, {64, 64, 128}, {80, 80, 160}, {64, 64, 128}},
    {{160, 48, 48}, {128, 32, 32}, {160, 48, 48}, {128, 32, 32}},
    {{160, 160, 80}, {128, 128, 64}, {160, 160, 80}, {128, 128, 64}},
};
// Ground ring inner colour and disc rim colour, times the brightness.
static const AblRgb k_ring_inner[4] = {{1, 5, 1}, {1, 1, 5}, {5, 1, 1}, {5, 5, 1}};
static const AblRgb k_disc_rim[4] = {{3, 5, 2}, {2, 3, 5}, {5, 3, 2}, {5, 5, 2}};

static AblRgb scaled(AblRgb c, int t) { return abl_rgb(c.r * t, c.g * t, c.b * t); }

// ---------------------------------------------------------------------------------------------
// The ground

void abl_draw_stat_ground_ring(uint8_t variant) {
    const int t = task_timer(self());
    const AblRgb inner = scaled(k_ring_inner[variant & 3], t);
    const uint8_t near[3] = {inner.r, inner.g, inner.b};
    static const uint8_t k_faded[3] = {1, 1, 1};
    sys_commit_draw_mode(5, ABL_WORD_ADD, 1);
    abl_draw_ground_ring(16, 256, 128, near, 256, k_faded, 5);
    sys_commit_draw_mode(5, ABL_WORD_AVERAGE, 1);
}

void abl_draw_ground_disc(uint8_t variant) {
    const int t = task_timer(self());
    const AblRgb rim = scaled(k_disc_rim[variant & 3], t);
    // 5 * t fits the byte up to a timer of 51; 52 would wrap to 4.
    const uint8_t centre[3] = {static_cast<uint8_t>(5 * t), static_cast<uint8_t>(5 * t), static_cast<uint8_t>(5 * t)};
    const uint8_t edge[3] = {rim.r, rim.g, rim.b};
    abl_draw_ground_fan(16, 256, 128, centre, edge, ABL_WORD_ADD);
}

// ---------------------------------------------------------------------------------------------
// Drawing a top

void abl_draw_flare(int size, AblRgb centre) {
    ObjectHead& h = self();
    // Eight slices of 45 degrees, bright at the middle and almost black at the rim, where adding
    // leaves the picture nearly unchanged. The middle is the task's screen position, so
    // abl_project_current has to run first, as show_top does.
    for (int k = 0; k < 8; k++) {
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTriangle))) return;
        abl_draw_mode_at_row(h.x, h.z, 2, ABL_WORD_ADD);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        auto rim = [&](int32_t a) {
            return VertCXYZ{1, 1, 1, 0, static_cast<float>(h.screen_x + ((plat_geo_sin(a) * size) >> 12)),
                            static_cast<float>(h.screen_y + ((plat_geo_cos(a) * size) >> 12)), PRIM_DEFAULT_Z};
        };
        p->head.r = centre.r;
        p->head.g = centre.g;
        p->head.b = centre.b;
        p->v0 = {static_cast<float>(h.screen_x), static_cast<float>(h.screen_y), PRIM_DEFAULT_Z};
        p->v1 = rim(512 * k);
        p->v2 = rim(512 * (k + 1));
        fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimGouraudTriangle));
    }
}

// One half of the top: four faces from the apex at height `apex` to the rim, sorted by depth.
static void top_half(const AblTopStyle& style, int apex, const AblRgb (&colours)[4]) {
    ObjectHead& h = self();
    constexpr int FACES = 4;
    // Tested once for the four faces, because the cursor is moved on by hand in the loop and the
    // packets are handed over together at the end.
    if (!plat_prim_fits(FACES * sizeof(PrimGouraudTriangle))) return;
    uint8_t* first = g_prim_cursor;
    int32_t keys[FACES];
    for (int n = 0; n < FACES; n++) {
        // A turn has 32 positions of 128, and a face spans 8 of them, a quarter turn. At timer 30
        // the first face goes from 30 * 128 = 3840 to (38 & 31) * 128 = 768, across the wrap.
        const int j = task_timer(h) + 8 * n;
        const int32_t a = (j & 31) * 128, b = ((j + 8) & 31) * 128;
        const SVector v[3] = {abl_vec(0, 0, apex), abl_circle_point(a, 48, 0), abl_circle_point(b, 48, 0)};
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        int32_t dq = 0;
        keys[n] = plat_geo_project3_z(&v[0], &v[1], &v[2], &p->v0.x, &p->v1.x, &p->v2.x, &dq);
        const AblRgb c = colours[n];
        p->head.r = p->v1.r = p->v2.r = c.r;
        p->head.g = p->v1.g = p->v2.g = c.g;
        p->head.b = p->v1.b = p->v2.b = c.b;
        g_prim_cursor += sizeof(PrimGouraudTriangle);
    }
    abl_depth_list_insert(h.x, h.z, keys, first, FACES, sizeof(PrimGouraudTriangle), style.row_offset);
}

void abl_draw_top(const AblTopStyle& style) {
    ObjectHead& h = self();
    const uint8_t colour = task_parameter(h) & 3;
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    abl_draw_mode_at_row(h.x, h.z, style.row_offset, ABL_WORD_AVERAGE);
    top_half(style, 80, style.upper[colour]);
    top_half(style, -80, style.lower[colour]);
}

// ---------------------------------------------------------------------------------------------
// The top's sub-states

static const AblTopStyle* s_style;

static void show_top(int size) {
    const AblTopStyle& style = *s_style;
    const uint8_t colour = task_parameter(self()) & 3;
    // Order matters here: the flare uses the projected screen point, while the faces need the
    // matrix, which is popped again so it does not reach the next task.
    abl_project_current();
    abl_draw_flare(size, style.flare_centre ? style.flare_centre[colour] : abl_grey(128));
    abl_set_current_matrix();
    abl_draw_top(style);
    plat_geo_pop_matrix();
}

static int flare_size(int base) { return (plat_rand() & 3) + base; }

// At `radius` (1/8 of a 16.16 unit per unit of sine) from the owner along the top's orbit angle.
static void orbit(int32_t radius) {
    ObjectHead& h = self();
    if (!g_battle_task_owner) return;
    // 32 places make a circle. Radius 176 gives 4096 * 176 / 8 = 90112, or 1.375 units in 16.16.
    const int32_t a = (task_children(h) & 31) * 128;
    h.x = g_battle_task_owner->x + ((plat_geo_sin(a) * radius) >> 3);
    h.z = g_battle_task_owner->z + ((plat_geo_cos(a) * radius) >> 3);
}

void abl_top_place() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    orbit(176);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    h.vertical_velocity = 64;
    h.work_word = -4;
    task_timer(h) = 0;
    task_counter(h) = 12;
    // Turning speed and its ramp for abl_top_spin_up, set here because rise and hover leave them
    // alone.
    h.velocity_x = 1;
    h.velocity_z = 0;
    task_sub_state(h)++;
}

static void rise_step() {
    ObjectHead& h = self();
    // One position every second frame, so a full turn would take 64 frames.
    if (g_frame_counter & 1) task_timer(h)++;
    abl_vertical_step();
}

void abl_top_rise() {
    ObjectHead& h = self();
    show_top(flare_size(24));
    rise_step();
    if (--task_counter(h) != 0) return;
    h.vertical_velocity = -16;
    h.work_word = 4;
    task_counter(h) = 8;
    task_sub_state(h)++;
}

void abl_top_hover() {
    ObjectHead& h = self();
    show_top(flare_size(24));
    rise_step();
    if (--task_counter(h) != 0) return;
    // The tops started 8 frames apart reach the spin together.
    task_counter(h) = static_cast<uint8_t>(28 - task_children(h));
    // By the line above, param 0 gets 28 frames and param 8 gets 20. A param of 28 would give 0,
    // which the countdown in abl_top_spin_up lowers before testing and so wraps to 255.
    task_sub_state(h)++;
}

static void spin_sound() {
    ObjectHead& h = self();
    if (s_style->sound_by_step) {
        const uint8_t step = task_sub_state2(h);
        if (step < 16) sys_play_se((step & 1) ? 0x101 : 0x102);
    } else if (task_children(h) == 0) {
        sys_play_se(0x101);
    }
}

void abl_top_spin_up() {
    ObjectHead& h = self();
    // Read before the countdown below, so the flare is large while 4 or fewer frames are left at
    // full speed.
    const bool flashing = h.velocity_x == 4 && task_counter(h) < 5;
    show_top(flare_size(flashing ? 64 : 24));
    if (h.velocity_x < 4) {
        h.velocity_z++;
        // One step faster each eighth frame: 2, 3 and 4 are reached after 8, 16 and 24 frames.
        if ((h.velocity_z & 7) == 0) h.velocity_x++;
    }
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + h.velocity_x);
    // The countdown is not touched until the speed is 4, since the first half of the test ends the
    // expression.
    if (h.velocity_x != 4 || --task_counter(h) != 0) return;
    spin_sound();
    // From here velocity_z is the widening factor of the spiral and no longer the ramp.
    h.velocity_z = 8;
    h.vertical_velocity = 8;
    h.work_word = 8;
    task_sub_state(h)++;
}

void abl_top_spiral_out() {
    ObjectHead& h = self();
    show_top(flare_size(32));
    h.velocity_z += 4;
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + h.velocity_x);
    task_children(h) = static_cast<uint8_t>(task_children(h) + 2);
    // The radius grows with both factors: 0 * 12 + 176 on the first frame, 15 * 72 + 176 = 1256 on
    // the last, almost 10 units. Param moves 2 places a frame, one circle over the 16 frames.
    orbit(static_cast<int16_t>(task_counter(h) * h.velocity_z) + 176);
    if (++task_counter(h) != 16) return;
    abl_owner_child_ended();
    if (s_style->pool)
        abl_clear_current_task();
    else
        btl_task_free_current();
}

static const BattleTaskFn k_top_steps[] = {
    abl_state_counter_down_next,  // 0: 16 frames before the start
    abl_top_place,                // 1
    abl_top_rise,                 // 2
    abl_top_hover,                // 3
    abl_top_spin_up,              // 4
    abl_top_spiral_out,           // 5
};

// The pool tops of launcher 94 start at the place step.
static const BattleTaskFn k_pool_top_steps[] = {
    abl_top_place,       // 0
    abl_top_rise,        // 1
    abl_top_hover,       // 2
    abl_top_spin_up,     // 3
    abl_top_spiral_out,  // 4
};

void abl_top_run(const AblTopStyle& style, bool wait_first) {
    s_style = &style;
    // Both tables hold the same five steps, shifted by one, and those steps move on by adding one
    // to the sub-state. So a top has to be run with the same wait_first value for its whole life.
    if (wait_first)
        dispatch(k_top_steps, task_sub_state(self()));
    else
        dispatch(k_pool_top_steps, task_sub_state(self()));
}
