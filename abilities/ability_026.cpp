// Abilities 26 and 42: a star flare in screen space at the sprite anchor.
#include "abilities/ability_040.h"
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Draws one flare that opens, stretches into a horizontal streak, grows and closes, while the
// launcher waits for it to end. The steps change just the timer and counter of the flare's own
// record, and draw_flare turns those into streak length, ray length and disc size after the step
// has run. The steps compare for exact values, so start values and step sizes have to be changed
// together.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t FLARE_TYPE = 62;

// ---------------------------------------------------------------------------------------------
// Launcher 81

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    // Zeroed before the spawn, which adds the flare to this count; the next state waits for it to
    // return to 0.
    task_children(h) = 0;
    task_state(h) = 1;
    abl_spawn_effect(FLARE_TYPE);
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_026() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The flare (type 62): timer the flare length, counter the ray length and disc size, param the
// rays' turn (one step a frame after the first).

// The same rule and tables as the glow of ability 40.
static void abl_effect_062_anchor() { abl_effect_060_anchor(); }

static void flare_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    abl_effect_062_anchor();
    // On the flare, task_children holds the rays' turn and not a count, so it must not spawn
    // counted effects.
    task_timer(h) = task_counter(h) = task_children(h) = 0;
    task_sub_state(h)++;
}

static void flare_open() {
    ObjectHead& h = self();
    if (++task_counter(h) == 4) task_sub_state(h)++;
}

static void flare_stretch() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 8);
    if (task_timer(h) == 80) task_sub_state(h)++;
}

// The counter goes from 4 to 32 in 7 frames, while the length goes on from 80 to 108.
static void flare_grow() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 4);
    if (task_counter(h) == 32) task_sub_state(h)++;
}

static void flare_close() {
    ObjectHead& h = self();
    // The length falls to 0 and stays there.
    task_timer(h) = static_cast<uint8_t>(task_timer(h) > 12 ? task_timer(h) - 12 : 0);
    // The counter decides the end: 32 is used up in 8 frames, in which the length goes from 108 to
    // 12.
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 4);
    if (task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_flare_steps[] = {
    flare_start,    // 0
    flare_open,     // 1
    flare_stretch,  // 2
    flare_grow,     // 3
    flare_close,    // 4
};

// 4096 stands for 1.0, so t = 0 puts the far end to the right and t = 2048 equally far to the
// left. That end has colour 1, which makes the line fade out.
static void flare_line(float x0, float y0, uint8_t grey, int32_t t, int length) {
    auto* l = reinterpret_cast<PrimGouraudLine*>(g_prim_cursor);
    plat_init_gouraud_line(l);
    plat_set_semi_transparent(l, 1);
    l->head.r = l->head.g = l->head.b = grey;
    l->v0 = {x0, y0, PRIM_DEFAULT_Z};
    l->v1 = {1, 1, 1, 0, x0 + static_cast<float>((plat_geo_cos(t) * length) >> 12),
             y0 + static_cast<float>((plat_geo_sin(t) * length) >> 12), PRIM_DEFAULT_Z};
    sys_commit_primitive(3, sizeof(PrimGouraudLine));
}

static void draw_flare() {
    ObjectHead& h = self();
    const int radius = (plat_rand() & 3) + (task_counter(h) >> 1);
    abl_draw_screen_fan(radius, 96);
    const float x = h.screen_x, y = h.screen_y;
    // Whole thirds are taken first: 80 gives 26, so the lines above and below are 52 long.
    const int length = task_timer(h), shorter = 2 * (length / 3);
    sys_commit_draw_mode(3, 53, 1);
    for (int32_t t : {0, 2048}) {
        flare_line(x, y, 192, t, length);
        flare_line(x, y - 1, 128, t, shorter);
        flare_line(x, y + 1, 128, t, shorter);
    }
    sys_commit_draw_mode(3, 21, 1);
    // Offsets of 8 steps are 256 of 4096 units, a sixteenth of a turn; the mask closes the circle
    // after 128 steps.
    for (int s = 8; s <= 24; s += 8)
        abl_draw_screen_rays(((task_children(h) + s) & 127) * 32, task_counter(h), 128, 128, 32);
}

void abl_effect_062() {
    ObjectHead& h = self();
    // Read before the dispatch because flare_start moves the step on, and the rays must not turn
    // on that first frame.
    const bool first = task_sub_state(h) == 0;
    dispatch(k_flare_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE)) return;
    if (!first) task_children(h)++;
    if (task_sub_state(h) != 0) draw_flare();
}
