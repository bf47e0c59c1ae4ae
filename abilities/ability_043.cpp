// Abilities 43 and 153.
#include "abilities/ability_043.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Sends eight rings past the target one after another and pulses the target's palette in the
// meantime. The rings are records in a private pool, not ordinary battle tasks, so the launcher
// clears the pool, fills it, counts the rings as its children and runs them itself after its own
// state. Pulsing goes on while at least two rings are alive; then the palette slot is released
// and, unless the ability is 153, the stat change is applied. The launcher finishes when the last
// ring has reported its end.
BattleTask g_abl_043_rings[ABL_043_RING_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t RINGS = 8;

// 153 only shows the rings; every other number the row serves is 43.
static bool plain_rings() { return g_ability_current == 153; }

// ---------------------------------------------------------------------------------------------
// Launcher 110: the target's palette slot in counter, the pulse's 4-frame step in timer.

static void launch_start() {
    ObjectHead& h = self();
    // Empties the pool before rings are taken from it, so records left from an earlier use cannot
    // be counted as live or run.
    abl_pool_clear(g_abl_043_rings, ABL_043_RING_COUNT);
    abl_place_at(abl_aim_record(), true);
    task_children(h) = 0;
    task_timer(h) = 9;
    task_state(h) = 1;
    for (uint8_t i = 0; i < RINGS; i++) {
        const uint8_t n = abl_043_ring_alloc();
        if (n == TASK_NONE) continue;
        ObjectHead& r = g_abl_043_rings[n].head;
        task_children(r) = i;
        // Ring i starts on its run number 8 * i + 1: the first at once, the last on the 57th.
        task_timer(r) = static_cast<uint8_t>(8 * i + 1);
        // Counted by hand, and only for a ring that was really taken. ring_close gives the count
        // back through abl_owner_child_ended; a mismatch would keep the launcher from ending at
        // the right time.
        task_children(h)++;
    }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    sys_play_se(256);
}

static void launch_take_slot() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_stop_object_palette_effects(g_battle_target_record);
    // The out-of-range number stands until a slot is handed over; launch_pulse_down tests for it
    // before it touches the effect table.
    task_counter(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(g_battle_target_record, 0, 0, 0, 1, &task_counter(h));
    task_timer(h) = 4;
    task_state(h) = 2;
}

// Four steps of +2 raise the colour by 8, and launch_pulse_down takes the same 8 away, so every
// pulse ends where it began.
static void launch_pulse_up() {
    ObjectHead& h = self();
    abl_palette_slot_add(task_counter(h), 2, 2, 2);
    if (--task_timer(h) != 0) return;
    task_timer(h) = 4;
    task_state(h) = 3;
}

// The decision to pulse again falls at the end of a full pulse, when the added colour is back at
// zero. Rings still waiting to start count as live too, since they are in use from the moment they
// are taken.
static void launch_pulse_down() {
    ObjectHead& h = self();
    abl_palette_slot_add(task_counter(h), -2, -2, -2);
    if (--task_timer(h) != 0) return;
    // The target pulses every 8 frames while two or more rings are alive.
    if (abl_pool_live(g_abl_043_rings, ABL_043_RING_COUNT) >= 2) {
        task_timer(h) = 4;
        task_state(h) = 2;
        return;
    }
    // The slot is stopped only if it is a real one and still belongs to the target; by now it
    // could be serving another object.
    const uint8_t slot = task_counter(h);
    if (slot < PALETTE_EFFECT_COUNT && g_palette_effects[slot].owner == g_battle_target_record)
        sys_stop_palette_effect(slot);
    abl_attach_combatant_tint(g_battle_target);
    if (!plain_rings()) {
        // A group code names nobody: it is never applied and shows as resisted.
        const bool applied = abl_apply_stat_change_to(1, g_battle_target);
        if (BattleTask* t = abl_spawn_effect(72)) {
            task_parameter(t->head) = applied ? 0 : 8;
            task_timer(t->head) = 1;
            task_counter(t->head) = 0;
        }
    }
    task_state(h) = 4;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    launch_take_slot,                  // 1
    launch_pulse_up,                   // 2
    launch_pulse_down,                 // 3
    abl_launch_finish_mark_when_idle,  // 4
};

void abl_launch_043() {
    dispatch(k_launcher_states, task_state(self()));
    // Runs after the launcher's state, so rings taken in launch_start get their first run in the
    // same frame.
    abl_pool_run(g_abl_043_rings, ABL_043_RING_COUNT, abl_043_ring_run);
}

// ---------------------------------------------------------------------------------------------
// Rings (the private pool; the owner is the launcher)

uint8_t abl_043_ring_alloc() {
    BattleTask* r = abl_pool_take(g_abl_043_rings, ABL_043_RING_COUNT);
    // The pointer difference is the record's index, which fits a byte because the pool has 64
    // records.
    return r ? static_cast<uint8_t>(r - g_abl_043_rings) : TASK_NONE;
}

// After its delay the ring is placed 0x20000 ahead of the owner and given a speed of -4096. It
// makes 32 moves before it ends, and 32 * 4096 is 0x20000, the same length as that lead.
static void ring_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_ahead_of(g_battle_task_owner, 0x20000, 0, 0x1000000);
    abl_set_turned_velocity(-4096, 0);
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

// Shared by the three moving steps. The timer counts the moves and also sets the ring's size in
// draw_ring, so the ring grows for as long as it flies.
static void ring_move() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    task_timer(h)++;
}

// Eight steps bring the brightness in counter to 16. ring_cross then holds it until move 24, and
// ring_close takes it back to zero by move 32.
static void ring_open() {
    ObjectHead& h = self();
    ring_move();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (task_counter(h) == 16) task_sub_state(h)++;
}

static void ring_cross() {
    ObjectHead& h = self();
    ring_move();
    if (task_timer(h) == 24) task_sub_state(h)++;
}

static void ring_close() {
    ObjectHead& h = self();
    ring_move();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    if (task_counter(h) != 0) return;
    // The owner is told before the record is cleared, while the current task still says whose
    // child it was.
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_ring_steps[] = {
    ring_start,  // 0
    ring_open,   // 1
    ring_cross,  // 2
    ring_close,  // 3
};

void abl_043_ring_matrix() {
    // The ring stands upright, turned to face along the facing quadrant.
    static const int16_t k_facing_angles[4] = {1024, 2048, 3072, 0};
    abl_set_current_matrix_turned(1024, k_facing_angles[self().facing & 3], 0, 0);
}

// Draws a flat band of eight quads, 512 angle units apiece, with radii 8 and 12 times the timer:
// at move 24 it spans 192 to 288. The outer edge is coloured and the inner edge nearly black. For
// 153 the colour is a steady green, (64, 128, 64) at full brightness; otherwise each channel
// flickers between 4 and 11 times the counter, at most 176, which fits a byte.
static void draw_ring() {
    ObjectHead& h = self();
    const int c = task_counter(h), inner = 8 * task_timer(h), outer = 12 * task_timer(h);
    uint8_t rgb[3];
    for (uint8_t& channel : rgb)
        channel = static_cast<uint8_t>(plain_rings() ? 0 : ((plat_rand() & 7) + 4) * c);
    if (plain_rings()) {
        rgb[0] = rgb[2] = static_cast<uint8_t>(4 * c);
        rgb[1] = static_cast<uint8_t>(8 * c);
    }
    abl_draw_mode_at_row(h.x, h.z, 0, 53);
    auto point = [](int32_t a, int r) {
        return SVector{static_cast<int16_t>((plat_geo_sin(a) * r) >> 12), static_cast<int16_t>((plat_geo_cos(a) * r) >> 12), 0, 0};
    };
    for (int k = 1; k <= 8; k++) {
        const int32_t a = 512 * k, before = 512 * (k - 1);
        // Corners go outer, outer, inner, inner, so v0 and v1 take the rim colour below, with v0's
        // colour held in the packet head.
        const SVector v[4] = {point(a, outer), point(before, outer), point(a, inner), point(before, inner)};
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        int32_t dq = 0;
        plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
        plat_geo_store_z_gouraud_quad(q);
        q->head.r = q->v1.r = rgb[0];
        q->head.g = q->v1.g = rgb[1];
        q->head.b = q->v1.b = rgb[2];
        q->v2.r = q->v2.g = q->v2.b = 1;
        q->v3.r = q->v3.g = q->v3.b = 1;
        fld_add_prim_at_row(h.x, h.z, 0, sizeof(PrimGouraudQuad));
    }
}

void abl_043_ring_run() {
    dispatch(k_ring_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    // Pushed only when the ring is drawn, and matched by the pop below.
    abl_043_ring_matrix();
    draw_ring();
    plat_geo_pop_matrix();
}
