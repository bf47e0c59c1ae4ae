// Abilities 30, 31, 88, 89, 90, 190, 191, 192 (and item 274): the ground darkens under the
// target and a rippling dome of coloured rings grows over it while it is tinted; then one stat
// modifier changes, shown by the stat caption. No target is marked.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Runs the launcher through its state table while two child tasks, a disc and a dome, step through
// their own by substate. They meet through the launcher's child count. The dome gives up its share
// once its hold is over, which lets the launcher lift the tint and the disc fade; the disc's end
// then brings the count to 0 and the stat change follows. Timers double as size and brightness, so
// changing a step's timing also changes the picture.
int32_t g_abl_030_ring_phases[6] = {0, 0, 8, 8, 16, 16};

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 32;
constexpr uint8_t RESISTED = 8;
constexpr int TINT_DEPTH = 8;

static const AblVariantRow k_variants_030[] = {
    {90, false, 0, 0},  {192, false, 0, 0}, {30, false, 1, 0},  {88, false, 1, 0}, {190, false, 1, 0},
    {31, false, 2, 0},  {89, false, 2, 0},  {191, false, 2, 0}, {274, true, 0, 90},
};

// Variant 3 has no row: it is the fallback for an ability or item missing from the table. The
// result picks the dome's colours, the modifier and the caption.
uint8_t abl_stat_variant_030() {
    return abl_stat_variant(k_variants_030, static_cast<int>(std::size(k_variants_030)), 3);
}

// Dome ring colours by variant and ring, times half the dome height.
static const AblRgb k_dome_colours[4][6] = {
    {{10, 10, 0}, {5, 8, 0}, {3, 6, 0}, {2, 4, 0}, {1, 2, 0}, {0, 1, 0}},
    {{6, 0, 10}, {5, 0, 9}, {4, 0, 8}, {3, 0, 7}, {2, 0, 6}, {1, 0, 5}},
    {{10, 0, 10}, {8, 0, 5}, {6, 0, 3}, {4, 0, 2}, {2, 0, 1}, {1, 0, 0}},
    {{0, 12, 12}, {0, 10, 6}, {0, 8, 3}, {0, 6, 2}, {0, 4, 1}, {0, 2, 0}},
};

static void abl_launch_030_start() {
    ObjectHead& h = self();
    abl_place_on_target(false);
    task_parameter(h) = abl_stat_variant_030();
    // Zeroed before the spawns, because states 3 and 5 wait on this count of running children.
    task_children(h) = 0;
    task_timer(h) = 16;
    task_state(h)++;
    abl_spawn_at_current(EFFECT_TYPE, 0, true);
    if (BattleTask* dome = abl_spawn_at_current(EFFECT_TYPE, 1, true)) {
        task_parameter(dome->head) = task_parameter(h);
        // The timer delays the dome for 16 frames, in step with the launcher's own wait; the
        // counter is kept for the hold at full size in dome_fall.
        task_timer(dome->head) = 16;
        task_counter(dome->head) = 16;
    }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    sys_play_se(0x100);
}

// Lowers the first two colour offsets by the depth and leaves the third at 0, using the slot
// number held in the launcher's counter.
static void tint(int depth) {
    const int8_t d = static_cast<int8_t>(-depth);
    abl_palette_slot_set(task_counter(self()), g_battle_target_record, d, d, 0);
}

static void abl_launch_030_tint_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (g_battle_target_record) g_battle_target_record->blend_mode = 1;
    sys_stop_object_palette_effects(g_battle_target_record);
    task_counter(h) = PALETTE_EFFECT_COUNT;  // no slot until one is given
    abl_palette_slot_start(g_battle_target_record, 0, 0, 0, 1, &task_counter(h));
    task_timer(h) = TINT_DEPTH;
    task_state(h)++;
}

// The tint's depth is kept in the timer, so a tint without a slot takes the same frames.
static void abl_launch_030_tint_down() {
    ObjectHead& h = self();
    // Timer 8 becomes 7 and gives depth 1; the eighth frame reaches timer 0 and depth 8.
    --task_timer(h);
    tint(TINT_DEPTH - task_timer(h));
    if (task_timer(h) == 0) task_state(h)++;
}

static void abl_launch_030_tint_up() {
    ObjectHead& h = self();
    // Relies on the timer still being 0 from the way down: the first frame gives depth 7, the
    // eighth depth 0.
    ++task_timer(h);
    tint(TINT_DEPTH - task_timer(h));
    if (task_timer(h) != TINT_DEPTH) return;
    if (g_battle_target_record) g_battle_target_record->blend_mode = 0;
    sys_stop_object_palette_effects(g_battle_target_record);
    // The combatant's own tint is attached again, since the palette effects on the record were
    // stopped when the glow began.
    abl_attach_combatant_tint(g_battle_target);
    task_state(h)++;
}

static void abl_launch_030_apply() {
    ObjectHead& h = self();
    // The dome has already left the count, so this waits for the disc to finish fading.
    if (task_children(h) != 0) return;
    // A group code names nobody: nothing changes and the caption shows it resisted.
    const uint8_t variant = task_parameter(h);
    const bool applied = abl_apply_stat_change_to(k_abl_variant_modifier[variant & 3], g_battle_target);
    // Variants 0 to 3 use captions 4 to 7, so variant 2 shows caption 6; 8 is kept for a change
    // that was not applied.
    abl_spawn_caption(applied ? static_cast<uint8_t>(variant + 4) : RESISTED);
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_030_start,         // 0
    abl_launch_030_tint_start,    // 1
    abl_launch_030_tint_down,     // 2
    abl_launch_wait_param_le1,    // 3: the disc is fading
    abl_launch_030_tint_up,       // 4
    abl_launch_030_apply,         // 5
    abl_launch_finish_when_idle,  // 6: no target is marked
};

void abl_launch_030() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 32: state 0 the dark disc, state 1 the dome (substep the variant)

static void abl_draw_dark_disc() {
    // At the full timer of 16 the centre is 192, within a byte. Being subtracted, it makes the
    // middle darkest and the rim almost unchanged.
    const uint8_t g = static_cast<uint8_t>(12 * task_timer(self()));
    const uint8_t centre[3] = {g, g, g};
    static const uint8_t k_rim[3] = {1, 1, 1};
    abl_draw_ground_fan(16, 256, 240, centre, k_rim, ABL_WORD_SUBTRACT);
}

static const BattleTaskFn k_disc_steps[] = {
    abl_state_timer_up1_to_16,  // 0
    abl_wait_owner_param_le1,   // 1
    abl_effect_end_timer,       // 2
};

static void abl_effect_032_disc() {
    dispatch(k_disc_steps, task_sub_state(self()));
    // The last step may have freed this task, and a freed task must not be drawn.
    if (!(self().flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    abl_draw_dark_disc();
    plat_geo_pop_matrix();
}

static void abl_jitter_ring_phases() {
    // Even rings count up and odd ones down, so neighbours ripple in opposite directions. The
    // counters are never reset; dome_point keeps their low four bits, so -1 reads as 15.
    for (int k = 0; k < 6; k++) g_abl_030_ring_phases[k] += (k & 1) ? -1 : 1;
}

// A full turn is 4096 and a ripple is 16 phases. The sine swings z between 0 and -2 x height:
// phase 0 gives -height, phase 4 gives -2 x height and phase 12 gives 0.
static SVector dome_point(int32_t a, int r, int phase, int height) {
    const int z = -(((plat_geo_sin((phase & 15) * 256) * height) >> 12) + height);
    return abl_vec((plat_geo_cos(a) * r) >> 12, (plat_geo_sin(a) * r) >> 12, z);
}

static void abl_draw_dome() {
    ObjectHead& h = self();
    const int height = task_timer(h);
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    abl_draw_mode_at_row(h.x, h.z, 2, ABL_WORD_ADD);
    for (int k = 0; k < 6; k++) {
        const AblRgb w = k_dome_colours[task_parameter(h) & 3][k];
        // Half the timer scales the colours as the dome grows: at 32 the factor is 16, and the
        // largest entry, 12, becomes 192, still within a byte.
        const int f = task_timer(h) >> 1;
        const AblRgb c = abl_rgb(w.r * f, w.g * f, w.b * f);
        const int q = g_abl_030_ring_phases[k];
        const int inner = 32 * k, outer = 32 * (k + 1);
        for (int s = 1; s <= 64; s++) {
            if (!plat_prim_fits(sizeof(PrimFlatQuad))) return;
            const int32_t a0 = 64 * (s - 1), a1 = 64 * s;
            // The inner edge runs one phase ahead of the outer. Each segment starts on the phases
            // where the previous one ended, and 64 segments make four whole ripples, so the ring
            // closes without a step.
            abl_put_flat_quad({dome_point(a0, outer, q + s - 1, height), dome_point(a1, outer, q + s, height),
                               dome_point(a0, inner, q + s, height), dome_point(a1, inner, q + s + 1, height)},
                              c, true);
            abl_commit_row(h.x, h.z, 2, sizeof(PrimFlatQuad));
        }
    }
}

static void dome_fall() {
    ObjectHead& h = self();
    if (--task_counter(h) != 0) return;
    // Reported before the dome sinks, so that the disc and the launcher's tint fade along with it.
    abl_owner_child_ended();
    task_sub_state(h)++;
}

static void dome_sink() {
    ObjectHead& h = self();
    // Must start even, as the 32 from the rise does, or the byte would skip 0 and wrap. The task
    // is freed without touching the owner, whose count was already lowered in dome_fall.
    task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (task_timer(h) == 0) btl_task_free_current();
}

static const BattleTaskFn k_dome_steps[] = {
    abl_state_timer_down_next,  // 0: 16 frames
    abl_state_timer_to_32,      // 1: the dome rises
    dome_fall,                  // 2
    dome_sink,                  // 3
};

static void abl_effect_032_dome() {
    dispatch(k_dome_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_jitter_ring_phases();
    abl_draw_dome();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_states[] = {
    abl_effect_032_disc,  // 0
    abl_effect_032_dome,  // 1
};

void abl_effect_032() { dispatch(k_states, task_state(self())); }
