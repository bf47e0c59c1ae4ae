// Ability 167: eight glowing ribbons rise in a helix round the target with trails of sparks,
// over a glowing disc on the ground, while the target brightens and dims.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// The launcher stands on the target and spawns nine tasks of one effect type: a ground glow in
// state 0 and eight helix tasks in state 1, in two waves of four. A helix task waits, rises, fades
// and lets its sparks linger, and its param, timer and counter shape what is drawn.
// abl_helix_point turns phase and age into a position for ribbon and sparks alike, so both follow
// one path. Launcher and glow both watch the launcher's live count and move on when it has fallen
// to one, the glow itself.
static ObjectHead& self() { return *g_current_object; }

// The launcher: counter the target's palette slot, param the live children.

static void abl_launch_167_start() {
    ObjectHead& h = self();
    if (const ObjectHead* target = abl_strands_target()) {
        h.facing = target->facing;
        h.x = target->x;
        h.z = target->z;
        h.height = target->height;
    }
    // Cleared before the spawns, because the live count kept here is what the later waits test.
    task_children(h) = 0;
    task_timer(h) = 16;
    task_state(h)++;
    if (BattleTask* glow = abl_spawn_effect(71)) abl_place_at_record(glow->head, h);
    for (int k = 0; k < 8; k++) {
        BattleTask* t = abl_spawn_effect(71);
        if (!t) continue;
        abl_place_at_record(t->head, h);
        task_state(t->head) = 1;
        // Phases 0, 8, 16 and 24 out of 32 set the ribbons of a wave a quarter turn apart.
        task_children(t->head) = static_cast<uint8_t>((k & 3) * 8);
        // The waves wait 17 and 57 frames. A ribbon lasts 24 + 16 = 40 frames, so the second wave
        // starts as the first ribbons vanish.
        task_timer(t->head) = static_cast<uint8_t>((k >> 2) * 40 + 17);
    }
    sys_play_se(0x100);
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_167_start,                  // 0
    abl_step_target_flash_start2,          // 1: after 16 frames
    abl_launch_target_glow_up,             // 2: 8 frames
    abl_launch_wait_param_le1,             // 3: only the ground glow left
    abl_step_target_flash_down_to_zero,    // 4
    abl_launch_finish_mark_when_idle,      // 5
};

void abl_launch_167() { dispatch(k_launcher_states, task_state(self())); }

// Effect type 71, state 0: the ground glow, timer its level.

static const BattleTaskFn k_glow_steps[] = {
    abl_state_timer_up1_to_16,  // 0: 16 frames
    abl_wait_owner_param_le1,   // 1
    abl_effect_end_timer,       // 2: 16 frames
};

static void abl_ground_disc_draw(int c) {
    const uint8_t centre[3] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
    const uint8_t rim[3] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c / 2), 1};
    abl_draw_ground_fan(16, 256, 192, centre, rim, 0x35);
}

// Begins with the disc's rim colour and falls to almost black, which gives the glow a soft border.
static void abl_ground_halo_draw(int c) {
    static const uint8_t k_dark[3] = {1, 1, 1};
    const uint8_t rim[3] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c / 2), 1};
    sys_commit_draw_mode(5, 0x35, 1);
    abl_draw_ground_ring(16, 256, 192, rim, 256, k_dark, 5);
    sys_commit_draw_mode(5, 0x15, 1);
}

static void ground_glow() {
    ObjectHead& h = self();
    dispatch(k_glow_steps, task_sub_state(h));
    if (!(h.flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    // The level peaks at 16, so c reaches 80 and the rim colour 80, 40, 1.
    const int c = task_timer(h) * 5;
    abl_ground_disc_draw(c);
    abl_ground_halo_draw(c);
    plat_geo_pop_matrix();
}

// State 1: a helix ribbon; param its phase, timer its age (its start delay before that),
// counter its length.

static void helix_wait() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    // The timer has just reached 0 and counts age from here. A length of 1 keeps it one ahead of
    // the age, so the last point, j = timer, sits on the ground at height 0 until the length stops
    // at 16.
    task_counter(h) = 1;
    task_sub_state(h)++;
}

static void helix_rise() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(task_children(h) + 2);
    if (task_counter(h) < 16) task_counter(h)++;
    if (++task_timer(h) == 24) task_sub_state(h)++;
}

// Sixteen calls take the length from 16 to 0, shortening the ribbon from its lower end. The next
// step relies on finding the counter at 0.
static void helix_fade() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(task_children(h) + 2);
    task_counter(h)--;
    if (++task_timer(h) == 40) task_sub_state(h)++;
}

// The counter now measures how long the sparks have lingered, up to 24, while the timer stays at
// 40.
static void helix_sparks_linger() {
    ObjectHead& h = self();
    if (++task_counter(h) != 24) return;
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_helix_steps[] = {helix_wait, helix_rise, helix_fade, helix_sparks_linger};

// A turn has 32 steps, and the mask also handles a negative phase - j. Each frame adds 1 to the
// age and 2 to the phase, so point j + 1 takes over the radius and height point j had, one step
// further round. At age 24 point 0 has radius 144 and is 288 up.
AblHelixPoint abl_helix_point(uint8_t phase, uint8_t timer, int j) {
    const int32_t azimuth = ((phase - j) & 31) * 128;
    const int radius = 2 * (96 + j - timer);
    return {(plat_geo_sin(azimuth) * radius) >> 12, (plat_geo_cos(azimuth) * radius) >> 12, 12 * (j - timer)};
}

// 512 turns model units into field units, so each piece is sorted by its own place on the helix
// and not by the task's.
static void link_at(const AblHelixPoint& p, uint32_t size) {
    const ObjectHead& h = self();
    fld_add_prim_at_row(h.x + 512 * p.x, h.z + 512 * p.y, 0, size);
}

static void mode_at(const AblHelixPoint& p) {
    const ObjectHead& h = self();
    abl_draw_mode_at_row(h.x + 512 * p.x, h.z + 512 * p.y, 0, 0x35);
}

void abl_helix_ribbon_draw() {
    ObjectHead& h = self();
    const uint8_t phase = task_children(h), timer = task_timer(h), length = task_counter(h);
    const bool rising = task_sub_state(h) == 1;
    AblHelixPoint prev = abl_helix_point(phase, timer, 0);
    // The leading end is narrower than the rest: at length 16 it is 32 wide, against 48 at point
    // 1.
    int prev_w = length * 2;
    // Segments 1 .. length - 1: a ribbon of length 0 or 1 has none.
    for (int j = 1; j < length; j++) {
        const AblHelixPoint now = abl_helix_point(phase, timer, j);
        const int w = length * 3 - j / 2;
        int level;
        if (rising) {
            level = 16 - j;
        } else {
            // At age 24, when the step changes, this gives the same 16 - j as the rising branch,
            // so nothing jumps. Later frames dim each point further: age 30 and j = 5 give level
            // 5. The clamp keeps the level from going negative.
            int v = timer + j - 24;
            if (v > 16) v = 15;
            level = 16 - v;
        }
        const AblRgb core = abl_grey(12 * level), edge = abl_rgb(12 * level, 3 * level, 3 * level), dark = abl_grey(1);
        // The leading end has dark edges, so there only the spine keeps its colour.
        const AblRgb prev_edge = j == 1 ? dark : edge;
        // Bands stacked in height: edges in half-widths, with their colours at each end.
        struct Band {
            int from, to;
        };
        static const Band k_bands[4] = {{-2, -1}, {-1, 0}, {0, 1}, {1, 2}};
        auto colour = [&](int at, bool first_end) {
            if (at == 0) return core;
            if (at == 2 || at == -2) return dark;
            return first_end ? prev_edge : edge;
        };
        // Covers both mode_at calls and all four quads, so a segment is drawn whole or not at all.
        if (!plat_prim_fits(2 * sizeof(PrimDrawMode) + 4 * sizeof(PrimGouraudQuad))) return;
        mode_at(prev);
        for (int b = 0; b < 4; b++) {
            if (b == 3) mode_at(prev);
            const Band& band = k_bands[b];
            const SVector v[4] = {abl_vec(prev.x, prev.y, prev.height + band.from * prev_w / 2),
                                  abl_vec(prev.x, prev.y, prev.height + band.to * prev_w / 2),
                                  abl_vec(now.x, now.y, now.height + band.from * w / 2),
                                  abl_vec(now.x, now.y, now.height + band.to * w / 2)};
            abl_put_gouraud_quad(v, {colour(band.from, true), colour(band.to, true), colour(band.from, false),
                                     colour(band.to, false)},
                                 true);
            link_at(prev, sizeof(PrimGouraudQuad));
        }
        prev = now;
        prev_w = w;
    }
}

void abl_helix_sparks_draw(int n) {
    ObjectHead& h = self();
    const uint8_t phase = task_children(h), timer = task_timer(h);
    const bool lingering = task_sub_state(h) == 3;
    // running equals 128 - 5 * i throughout, so the trail stops after i = 23 at the latest. A step
    // of 2 visits 1, 3, 5 and a step of 3 visits 1, 4, 7, which is why helix draws two trails.
    for (int i = 1, running = 123; i < timer && running > 8; i += n, running -= 5 * n) {
        int brightness = running, o;
        if (lingering) {
            // With k in place of i the brightness follows the same line, and the counter starts at
            // 0, so the sparks go on dimming without a jump. The last one drawn, at k = 24, has
            // brightness 8.
            const int k = task_counter(h) + i;
            if (k > 24) break;
            brightness = 128 - 5 * k;
            o = (plat_rand() & 3) + (n + 2) * k;
        } else {
            // Sparks sag further below the ribbon the older they are. For n = 2, i = 5 and timer
            // 20 the height is -180 + 20 to 23 + 8, or -152 to -149.
            o = (plat_rand() & 3) + (n + 2) * i;
        }
        AblHelixPoint p = abl_helix_point(phase, timer, i);
        p.height = 12 * (i - timer) + o + 8;
        // Never below the ground plane.
        if (p.height > 0) p.height = 0;
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimTile1))) return;
        mode_at(p);
        auto* tile = reinterpret_cast<PrimTile1*>(g_prim_cursor);
        plat_init_tile1(tile);
        plat_set_semi_transparent(tile, 1);
        const SVector v = abl_vec(p.x, p.y, p.height);
        int32_t dq = 0;
        plat_geo_project(&v, &tile->x, &dq);
        plat_geo_store_z1(&tile->z);
        tile->head.r = tile->head.g = tile->head.b = static_cast<uint8_t>(brightness);
        link_at(p, sizeof(PrimTile1));
    }
}

static void helix() {
    ObjectHead& h = self();
    dispatch(k_helix_steps, task_sub_state(h));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    // By the last step the length is used up and the counter means spark age, so the ribbon must
    // not be drawn from it.
    if (task_sub_state(h) == 1 || task_sub_state(h) == 2) abl_helix_ribbon_draw();
    abl_helix_sparks_draw(2);
    abl_helix_sparks_draw(3);
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_071_states[] = {ground_glow, helix};

void abl_effect_071() { dispatch(k_071_states, task_state(self())); }
