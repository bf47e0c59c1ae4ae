// Ability 44.
#include "abilities/ability_044.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Flies two ribbons from the caster to the target, one wide and one thin, each drawn from its own
// history of screen points. The task parameter picks the history and the look, and the wide trail
// alone inflicts the condition. After arriving, a trail lets its tail catch up, spawns sparks on
// the way and then erases itself by pushing gaps. Sparks are children of the launcher like the
// trails, so the launcher marks the target and finishes only after the last of them has ended.
TrailPoint g_abl_044_trails[2][ABL_044_TRAIL_LENGTH];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t TRAIL_TYPE = 6;
constexpr uint8_t TRAIL_POINTS = 16;

// ---------------------------------------------------------------------------------------------
// Launcher 96

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_state(h) = 1;
    // The parameter set here decides which history a trail writes and how it is drawn: 0 is the
    // wide one, 1 the thin one.
    for (uint8_t i = 0; i < 2; i++)
        if (BattleTask* t = abl_spawn_effect(TRAIL_TYPE)) task_parameter(t->head) = i;
    abl_clut_copy_range(ABL_CLUT_ROW, 33, 15, true);
    // The range copied above covers entries 33 to 47; the entry just before it is cleared
    // separately.
    g_clut_image[ABL_CLUT_ROW][32] = 0;
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_044() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The trail history

static TrailPoint* trail() { return g_abl_044_trails[task_parameter(self()) & 1]; }

static AblTrail trail_of_current() { return {trail(), ABL_044_TRAIL_LENGTH, TRAIL_POINTS}; }

// The counter may run past the points that are drawn, so the end is capped: a counter of 5 gives
// 5, one of 20 gives 16.
static int trail_end() { return task_counter(self()) < TRAIL_POINTS ? task_counter(self()) : TRAIL_POINTS; }

void abl_044_trail_push() { abl_trail_push_current(trail_of_current()); }
void abl_044_trail_push_gap() { abl_trail_push_gap(trail_of_current()); }

// Walks the current trail from the index in task_children up to trail_end. New points go in at
// that first index, so the walk runs from the newest point to the oldest.
static void walk(int width, int inner, int32_t side, const AblTrailShade& shade) {
    abl_trail_ribbon(trail(), ABL_044_TRAIL_LENGTH, task_children(self()), trail_end(), false, width, inner, side, shade);
}

void abl_044_draw_trail_thin() {
    sys_commit_draw_mode(3, 53, 1);
    walk(2, 2, 1024, {false, false, true, 205, 193, 12, false});
    sys_commit_draw_mode(3, 21, 1);
}

// The two calls differ in the sign of the side angle, 1024 being a quarter of a 4096 turn, so the
// halves lie on opposite sides of the same centre line. Their shades differ as well, so the ribbon
// is not symmetric in brightness.
void abl_044_draw_trail_wide() {
    sys_commit_draw_mode(3, 53, 1);
    // Two half-ribbons from the centre line out, dark at the rim.
    walk(12, 0, 1024, {true, false, true, 103, 97, 6, true});
    walk(12, 0, -1024, {true, false, true, 137, 129, 8, true});
    sys_commit_draw_mode(3, 21, 1);
}

// ---------------------------------------------------------------------------------------------
// Trails (type 6, state 0): substep 0 the wide one, 1 the thin one

// Where a trail starts from the caster (x, z before the turn by its facing, height), by caster.
struct StartOffset {
    int32_t x, z, height;
};
static const StartOffset k_start_member = {0x4000, 0, 0x1000000};
static const StartOffset k_start_seen_154 = {0x10000, 0, 0x2000000};
static const StartOffset k_start_seen_181 = {-0xE000, 0, 0x3800000};
static const StartOffset k_start_enemy = {0x2000, 0, 0x1C00000};

// A caster without an enemy record is a party member. Two particular enemies have offsets of their
// own, one of them with a negative x, and the others share a default.
static const StartOffset& start_offset() {
    const AbilityTarget caster = abl_resolve_target(g_action_actor);
    if (!caster.enemy) return k_start_member;
    if (caster.enemy->seen_index == 154) return k_start_seen_154;
    if (caster.enemy->seen_index == 181) return k_start_seen_181;
    return k_start_enemy;
}

static void trail_start() {
    const StartOffset& o = start_offset();
    abl_trail_start(trail_of_current(), o.x, o.z, o.height);
}

// abl_trail_fly must stay the first operand: it moves the trail, and both trails need that on each
// run. The parameter test then limits the condition to the wide trail, so the target does not get
// it twice from one cast.
static void trail_fly() {
    if (abl_trail_fly(trail_of_current()) && task_parameter(self()) == 0) btl_inflict_condition(g_battle_target, 0x10);
}

// Stays in this step until abl_trail_catch_up reports true. The spark is spawned before that test,
// so the last run can still shed one.
static void trail_settle() {
    ObjectHead& h = self();
    const bool shown = abl_trail_catch_up(trail_of_current());
    if (g_frame_counter % 4 == 0) {
        // Spawned as a sibling, which makes the spark a child of the launcher and lets it outlive
        // the trail. It gets a copy of the trail's world position, which spark_start projects.
        if (BattleTask* t = abl_spawn_sibling(TRAIL_TYPE)) {
            task_state(t->head) = 1;
            t->head.x = h.x;
            t->head.z = h.z;
            t->head.height = h.height;
        }
    }
    if (!shown) return;
    task_timer(h) = 16;
    task_sub_state(h)++;
}

// Sixteen runs push sixteen gaps, as many as TRAIL_POINTS, so the ribbon shrinks away from its
// newest end before the child ends.
static void trail_fade() {
    abl_044_trail_push_gap();
    if (--task_timer(self()) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_trail_steps[] = {
    trail_start,   // 0
    trail_fly,     // 1
    trail_settle,  // 2
    trail_fade,    // 3
};

static void trail_task() {
    dispatch(k_trail_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    if (task_parameter(self()) == 0)
        abl_044_draw_trail_wide();
    else
        abl_044_draw_trail_thin();
}

// ---------------------------------------------------------------------------------------------
// Sparks (type 6, state 1), the launcher's children

static void spark_start() {
    ObjectHead& h = self();
    abl_project_current();
    h.screen_y = static_cast<int16_t>(h.screen_y + 8);
    h.colour_r = static_cast<uint8_t>(1 + (plat_rand() & 3));
    h.colour_g = static_cast<uint8_t>(1 + (plat_rand() & 3));
    h.colour_b = static_cast<uint8_t>(1 + (plat_rand() & 3));
    task_timer(h) = 0;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

// Four steps up and to the left, at full brightness because the counter is left at 16.
static void spark_grow() {
    ObjectHead& h = self();
    h.screen_x--;
    h.screen_y--;
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    if (task_timer(h) == 16) task_sub_state(h)++;
}

// Sixteen steps, rising twice as fast while the counter runs down and dims the spark. From start
// to end it moves 20 pixels to the left.
static void spark_drift() {
    ObjectHead& h = self();
    h.screen_y = static_cast<int16_t>(h.screen_y - 2);
    h.screen_x--;
    task_timer(h)++;
    if (--task_counter(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_spark_steps[] = {
    spark_start,  // 0
    spark_grow,   // 1
    spark_drift,  // 2
};

// The colour is factor times counter, at most 4 * 16 = 64, so the cast to a byte loses nothing.
void abl_044_draw_spark() {
    ObjectHead& h = self();
    const int c = task_counter(h);
    abl_draw_glow_square(85, 2, static_cast<uint8_t>(h.colour_r * c), static_cast<uint8_t>(h.colour_g * c),
                         static_cast<uint8_t>(h.colour_b * c));
}

static void spark() {
    dispatch(k_spark_steps, task_sub_state(self()));
    if (abl_current_shown()) abl_044_draw_spark();
}

static const BattleTaskFn k_trail_states[] = {
    trail_task,  // 0
    spark,       // 1
};

void abl_effect_006() { dispatch(k_trail_states, task_state(self())); }
