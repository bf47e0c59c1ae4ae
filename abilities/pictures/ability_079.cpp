// Abilities 79 and 183: a pulsing column of rings comes down on the target and another on the
// caster, each over a pulsing ground disc.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Spawns four tasks of one effect type, a column and a disc for the target and the same for the
// caster, and picks each one's code by its state. The launcher counts them as children; a column
// takes itself off the count when its last full pulse is over, a disc when it has shrunk. The
// discs watch that same count to know when to shrink, and the launcher ends once it is empty. The
// caster's pair starts 16 frames late and runs its colour phase upward, while the target's pair
// runs it downward.
static ObjectHead& self() { return *g_current_object; }

// Besides indexing k_roles, the two disc numbers are the counts at which disc_wait_cue lets go, so
// renumbering the roles changes the timing.
enum : uint8_t { ROLE_TARGET_COLUMN = 0, ROLE_CASTER_COLUMN = 1, ROLE_TARGET_DISC = 2, ROLE_CASTER_DISC = 3 };
// The column timers sweep between 0 and 32, past this number, so the change from thin to full
// rings gets to the last ring. A count above 32 would leave rings unreached.
constexpr int RINGS = 24;

// Colour phases: the full rings' brightness, the thin rings', the discs' red.
static const uint8_t k_full[16] = {96, 128, 160, 192, 192, 160, 128, 96, 64, 32, 16, 8, 8, 16, 32, 64};
// Phases are masked with 15 before the lookup, so the tables need 16 entries each.
static const uint8_t k_thin[16] = {64, 32, 16, 8, 8, 16, 32, 64, 64, 32, 16, 8, 8, 16, 32, 64};
static const uint8_t k_disc[16] = {96, 64, 32, 16, 16, 32, 64, 96, 128, 160, 192, 224, 224, 192, 160, 128};

// The launcher: param counts the live tasks, which the discs also read as their cue.

static void launch_start() {
    ObjectHead& h = self();
    task_children(h) = 0;
    for (uint8_t role = 0; role < 4; role++)
        if (BattleTask* t = abl_spawn_effect(43)) {
            task_state(t->head) = role;
            // Only the caster's roles count this down as their delay; the target's roles overwrite
            // it in their first step.
            task_timer(t->head) = 16;
        }
    sys_play_se(0x100);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_079() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The columns: param the radius term (16 down to 0), timer the rings' rule, counter the phase.

static void owner_done() {
    if (g_battle_task_owner) task_children(*g_battle_task_owner)--;
}

// The target's record, or the middle of the group for a group code.
static void place_on_target() { abl_place_on_target(false); }
static void place_on_caster() { abl_place_at(g_action_actor_record, false); }

static void column_arrive(void (*place)()) {
    ObjectHead& h = self();
    place();
    h.x -= 0x4000;
    h.z -= 0x4000;
    // The 1024 added here is taken off again by 16 descending steps of 64, so the column ends at
    // the height where it was placed.
    abl_add_height(h.height, 1024);
    // In a column this field is the radius term and not a child count; column_ring doubles it, for
    // a base radius of 32.
    task_children(h) = 16;
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void target_column_start() {
    column_arrive(place_on_target);
    task_counter(self()) = 176;
}

static void caster_column_start() {
    ObjectHead& h = self();
    // The delay and the descent share this timer, which column_arrive loads again with 16.
    if (--task_timer(h) != 0) return;
    column_arrive(place_on_caster);
    task_counter(h) = 0;
}

static bool column_descend() {
    ObjectHead& h = self();
    abl_add_height(h.height, -64);
    return --task_timer(h) == 0;
}

static void target_column_descend() {
    if (column_descend()) task_sub_state(self())++;
}

static void caster_column_descend() {
    if (!column_descend()) return;
    // The caster's sweep runs downward, so it starts at 32, where the target's starts from the 0
    // left by the descent.
    task_timer(self()) = 32;
    task_sub_state(self())++;
}

static void target_column_pulse() {
    ObjectHead& h = self();
    if (task_timer(h) < 32) task_timer(h)++;
    // From 176 down to 48 takes 128 frames, long after the timer has stopped at 32.
    if (--task_counter(h) != 48) return;
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void target_column_fill() {
    ObjectHead& h = self();
    if (task_timer(h) < 32) task_timer(h)++;
    if (--task_counter(h) != 16) return;
    // Called one step before the column frees itself, so the launcher and the discs do not wait
    // for the narrowing. The last step must not count down again.
    owner_done();
    task_sub_state(h)++;
}

static void caster_column_pulse() {
    ObjectHead& h = self();
    if (task_timer(h) > 0) task_timer(h)--;
    if (++task_counter(h) != 128) return;
    task_timer(h) = 32;
    task_sub_state(h)++;
}

static void caster_column_fill() {
    ObjectHead& h = self();
    if (task_timer(h) > 0) task_timer(h)--;
    if (++task_counter(h) != 160) return;
    owner_done();
    task_sub_state(h)++;
}

static void column_narrow(int phase_step) {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + phase_step);
    // The radius term falls from 16 to 0 and frees the task there, while the phase keeps running
    // in the column's own direction.
    if (--task_children(h) == 0) btl_task_free_current();
}

static void target_column_narrow() { column_narrow(-1); }
static void caster_column_narrow() { column_narrow(1); }

static const BattleTaskFn k_target_column_steps[] = {
    target_column_start,    // 0
    target_column_descend,  // 1: 16 frames
    target_column_pulse,    // 2
    target_column_fill,     // 3: then done
    target_column_narrow,   // 4: 16 frames
};

static const BattleTaskFn k_caster_column_steps[] = {
    caster_column_start,    // 0: 16 frames
    caster_column_descend,  // 1: 16 frames
    caster_column_pulse,    // 2
    caster_column_fill,     // 3: then done
    caster_column_narrow,   // 4: 16 frames
};

struct Ring {
    int radius, offset, z;
    uint8_t bright;
};

static Ring column_ring(ObjectHead& h, int i) {
    const uint8_t state = task_state(h), sub = task_sub_state(h);
    const int timer = task_timer(h), base = 2 * task_children(h);
    const int f = (task_counter(h) + i) & 15;
    Ring r;
    r.z = -40 * i;
    // The sway grows with the ring number, from 3 units at ring 0 to 72 at ring 24, and one swing
    // takes 64 frames. It follows the frame counter, so both columns sway alike.
    r.offset = (plat_geo_sin(((g_frame_counter + i) & 63) * 64) * 3 * (i == 0 ? 1 : i)) >> 12;
    if (i == 0) {
        r.radius = ((plat_geo_sin(f * 256) * 4) >> 12) + base;
        // The caster's sweep comes from the far end, so its ring 0 has to wait until the timer is
        // down to 0.
        r.bright = sub >= 2 && (state == ROLE_TARGET_COLUMN || timer == 0) ? k_full[f] : k_thin[f];
        return r;
    }
    if (sub != 2 && sub != 3) {
        r.radius = ((plat_geo_sin(f * 256) * 4) >> 12) + base;
        r.bright = k_thin[f];
        return r;
    }
    const bool below = i < timer, above = i > timer;
    // The target's sweep starts at ring 1 and the caster's at ring 24. With the target's timer at
    // 10, step 2 has rings 1 to 10 full and the rest thin; step 3 has rings 1 to 9 thin again.
    const bool thin = state == ROLE_TARGET_COLUMN ? (sub == 2 ? above : below) : (sub == 2 ? below : above);
    if (thin) {
        r.radius = base;
        r.bright = k_thin[f];
        return r;
    }
    // Only the outward half of the wave grows with the ring number. With a base of 32, ring 24
    // reaches 32 + 76 = 108 at phase 4 but shrinks no further than 28 at phase 12.
    const int k = f < 8 ? 7 + 3 * (i - 1) : 4;
    r.radius = ((plat_geo_sin(f * 256) * k) >> 12) + base;
    r.bright = k_full[f];
    return r;
}

static SVector ring_point(const Ring& r, int32_t a) {
    return abl_vec(((plat_geo_cos(a) * r.radius) >> 12) + r.offset, (plat_geo_sin(a) * r.radius) >> 12, r.z);
}

static AblRgb ring_colour(const Ring& r) { return abl_rgb(r.bright, r.bright / 3, r.bright / 2); }

static void abl_draw_column(ObjectHead& h) {
    abl_draw_mode_at_row(h.x, h.z, 0, 0x15);
    // Each ring is kept as the lower edge of the next strip, so neighbouring strips share points
    // and colours and leave no gap.
    Ring lower = column_ring(h, 0);
    for (int i = 1; i <= RINGS; i++) {
        const Ring upper = column_ring(h, i);
        const AblRgb cu = ring_colour(upper), cl = ring_colour(lower);
        for (int j = 0; j < 8; j++) {
            // Checked for each quad, so a full buffer cuts the column short instead of dropping it
            // whole.
            if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
            const int32_t a0 = 512 * j, a1 = 512 * (j + 1);
            abl_put_gouraud_quad({ring_point(upper, a0), ring_point(upper, a1), ring_point(lower, a0), ring_point(lower, a1)},
                                 {cu, cu, cl, cl}, false);
            fld_add_prim_at_row(h.x, h.z, 0, sizeof(PrimGouraudQuad));
        }
        lower = upper;
    }
}

// ---------------------------------------------------------------------------------------------
// The ground discs: timer the size, counter the phase.

static void disc_take_place(void (*place)()) {
    place();
    // Size 4 is a radius of 64. The disc grows from there to 16, a radius of 256, and disc_shrink
    // stops at the same 4.
    task_timer(self()) = 4;
    task_sub_state(self())++;
}

static void target_disc_start() {
    disc_take_place(place_on_target);
    task_counter(self()) = 176;
}

static void caster_disc_start() {
    if (--task_timer(self()) != 0) return;
    disc_take_place(place_on_caster);
}

static void disc_phase() {
    ObjectHead& h = self();
    // The byte may wrap freely, as 256 is a multiple of the 16 phases: 0 minus 1 gives 255, which
    // is phase 15.
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + (task_state(h) == ROLE_TARGET_DISC ? -1 : 1));
}

// Waits for its cue: the count falling to its own role number. At most, not only equal: two ends
// in one frame, or a column the full pool refused, would step past it.
static void disc_wait_cue() {
    ObjectHead& h = self();
    disc_phase();
    // With four tasks alive the count is 4. The first end makes it 3 and releases the caster's
    // disc, the second makes it 2 and releases the target's.
    if (g_battle_task_owner && task_children(*g_battle_task_owner) > task_state(h)) return;
    task_sub_state(h)++;
}

static void disc_shrink() {
    ObjectHead& h = self();
    disc_phase();
    if (--task_timer(h) != 4) return;
    owner_done();
    btl_task_free_current();
}

static const BattleTaskFn k_target_disc_steps[] = {
    target_disc_start,          // 0
    abl_state_timer_up1_to_16,  // 1
    disc_wait_cue,              // 2
    disc_shrink,                // 3
};

static const BattleTaskFn k_caster_disc_steps[] = {
    caster_disc_start,          // 0: 16 frames
    abl_state_timer_up1_to_16,  // 1
    disc_wait_cue,              // 2
    disc_shrink,                // 3
};

static void abl_draw_pulse_disc(ObjectHead& h) {
    const uint8_t centre[3] = {k_disc[task_counter(h) & 15], 240, 240}, rim[3] = {1, 1, 1};
    abl_draw_ground_fan(8, 512, 16 * task_timer(h), centre, rim, 0x55);
}

// The table arrives as a bare pointer, so its length must come with it; the counts passed below
// have to match the tables.
static void run_role(const BattleTaskFn* steps, size_t count, void (*draw)(ObjectHead&)) {
    ObjectHead& h = self();
    dispatch_n(steps, count, task_sub_state(h));
    // Read after the dispatch: a task still in its delay is not drawn, nor one that its step has
    // just freed, while one that has just been placed is drawn at once.
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_set_current_matrix();
    draw(h);
    plat_geo_pop_matrix();
}

static void target_column() { run_role(k_target_column_steps, 5, abl_draw_column); }
static void caster_column() { run_role(k_caster_column_steps, 5, abl_draw_column); }
static void target_disc() { run_role(k_target_disc_steps, 4, abl_draw_pulse_disc); }
static void caster_disc() { run_role(k_caster_disc_steps, 4, abl_draw_pulse_disc); }

static const BattleTaskFn k_roles[] = {
    target_column,  // 0
    caster_column,  // 1
    target_disc,    // 2
    caster_disc,    // 3
};

void abl_effect_043() { dispatch(k_roles, task_state(self())); }
