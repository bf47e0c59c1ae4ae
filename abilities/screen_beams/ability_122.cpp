// Ability 122: a wavy ribbon beam of light from the caster's hand to the target group, a red glow
// under a textured core, that widens, holds and narrows away.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/screen_beams/beam_start.h"
#include "abilities/screen_beams/screen_ribbon.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"

static ObjectHead& self() { return *g_current_object; }

// The launcher: param is the ribbon's signal, 255 at its end.

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(abl_caster(), true);
    task_children(h) = 0;
    task_timer(h) = 0;
    if (BattleTask* ribbon = abl_spawn_effect_uncounted(56)) {
        task_timer(ribbon->head) = 4;
    } else {
        // Nobody will widen the beam or signal its end: the blow lands now.
        btl_inflict_condition(g_battle_target, 0x10);
        task_children(h) = 255;
    }
    abl_beam_clut_copy();
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                       // 0
    abl_launch_finish_mark_on_signal,   // 1
};

void abl_launch_122() { dispatch(k_launcher_states, task_state(self())); }

// Effect type 56, the ribbon.

static void start() { abl_ribbon_start(AblHand::enemy_fixed); }
static void unroll() { abl_ribbon_unroll(false); }

static const BattleTaskFn k_ribbon_steps[] = {
    start,             // 0: 4 frames
    unroll,            // 1: 8
    abl_ribbon_widen,  // 2: 16
    abl_ribbon_hold,   // 3: 96
    abl_ribbon_fade,   // 4: 16
};

// Glow: a broad red band swinging over 16 steps; core: the texture, nearly straight-edged.
static int glow_near(int i, int t) { return ((plat_geo_sin(((i - t - 1) & 15) << 8) * (i - 1) * 6) >> 12) + 18 * i - 14; }
static int glow_far(int i, int t) { return ((plat_geo_sin(((i - t) & 15) << 8) * i * 6) >> 12) + 18 * i + 4; }
static int core_near(int i, int t) { return ((plat_geo_sin(((i - t - 1) & 63) * 64) * 2) >> 12) + 9 * i - 5; }
static int core_far(int i, int t) { return ((plat_geo_sin(((i - t) & 63) * 64) * 2) >> 12) + 9 * i + 4; }

static const AblRibbonPass k_passes[] = {
    {glow_near, glow_far, false, {8, 4, 4}, {1, 1, 1}, false},
    {core_near, core_far, true, {8, 8, 8}, {1, 1, 1}, true},
};
static const AblRibbon k_ribbon = {256, false, k_passes, 2};

static void ribbon_run() {
    dispatch(k_ribbon_steps, task_sub_state(self()));
    abl_ribbon_draw(k_ribbon);
}

static const BattleTaskFn k_ribbon_states[] = {ribbon_run};

void abl_effect_056() { dispatch(k_ribbon_states, task_state(self())); }
