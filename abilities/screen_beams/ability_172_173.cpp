// Abilities 172 and 173: a crackling ball of light that homes in on the target with eight fading
// balls behind it and bursts into rings and sparks; and two bolts from the caster's hands with
// ribbon trails, each ending in an animated burst sprite. Everything but the burst sprite is drawn
// in screen space about the task's projected point.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/screen_beams/ability_172_173.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

TrailPoint g_abl_trails_173[2][ABL_173_TRAIL_LENGTH];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t BALL_TYPE = 81;
constexpr uint8_t BOLT_TYPE = 24;
constexpr uint8_t LAYER = 3;
constexpr uint32_t BURST_MODEL_TABLE = 0xE0000;
constexpr int BOLT_POINTS = 8;  // points a bolt's trail shows

static int32_t heading_to(const ObjectHead& from, const ObjectHead* to) {
    if (!to) return from.velocity_x;
    return plat_geo_atan2(static_cast<float>(to->x - from.x), static_cast<float>(to->z - from.z));
}

// The launcher's x and z, its height raised by 128, heading for the target.
static void start_at_launcher() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    abl_add_height(h.height, 128);
    h.velocity_x = heading_to(h, abl_aim_record());
}

static void brighten() {
    ObjectHead& h = self();
    if (task_timer(h) < 16) task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
}

// ---------------------------------------------------------------------------------------------
// Launcher 23 (ability 172)

static void launch_172_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_state(h) = 1;
    // Children are counted as they are made; the trailing balls follow the lead by its slot, so
    // without a lead there is nothing for them to follow.
    if (BattleTask* lead = abl_spawn_effect(BALL_TYPE)) {
        const auto slot = static_cast<uint8_t>(lead - g_battle_tasks);
        for (uint8_t i = 0; i < 8; i++)
            if (BattleTask* t = abl_spawn_effect(BALL_TYPE)) {
                task_state(t->head) = 1;
                task_parameter(t->head) = slot;
                task_timer(t->head) = static_cast<uint8_t>(i + 1);
                task_children(t->head) = i;
            }
    }
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_172_states[] = {
    launch_172_start,                  // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_172() { dispatch(k_launcher_172_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Screen-space drawers of ability 172, each after an additive draw mode in layer 3.

static void additive_mode() { sys_commit_draw_mode(LAYER, ABL_WORD_ADD, 1); }

void abl_spark_core_draw() {
    const int t = task_timer(self());
    additive_mode();
    abl_screen_fan(16, 16, abl_grey(12 * t), abl_rgb(2 * t, 2 * t, 14 * t), LAYER);
}

void abl_spark_halo_draw() {
    const int t = task_timer(self());
    additive_mode();
    abl_screen_ring(16, 16, 24, 0, abl_rgb(t, t, 14 * t), abl_grey(1), LAYER);
}

void abl_spark_ring_inner_draw() {
    const int c = task_children(self()), n = task_counter(self());
    additive_mode();
    abl_screen_ring(16, c, 2 * c, 0, abl_grey(1), abl_rgb(1, 6 * n, 8 * n), LAYER);
}

void abl_spark_ring_outer_draw() {
    const int c = task_children(self()), n = task_counter(self());
    additive_mode();
    abl_screen_ring(16, 2 * c, 4 * c, 0, abl_rgb(1, 5 * n, 8 * n), abl_grey(1), LAYER);
}

// The chain's radius walks at random and mostly falls back below 16 within a turn or two of the
// sine; this many steps is far past any chain that ends by itself, so a frame cannot hang on one.
constexpr int BOLT_STEP_LIMIT = 4096;

struct BoltLevels {
    int turn_mask;    // random part of each step's turn
    int start, end;   // the brightness 2 x (3R - n) at a segment's two ends, while still flying
};

static float screen_at(int16_t centre, int32_t trig, int r) { return static_cast<float>(centre + ((trig * r) >> 12)); }

static void bolt_chain(int32_t a, int mask, const BoltLevels& levels) {
    ObjectHead& h = self();
    const bool flying = task_sub_state(h) < 3;
    int r = 16;
    for (int s = 1; s <= BOLT_STEP_LIMIT; s++) {
        const float x0 = screen_at(h.screen_x, plat_geo_sin(a), r), y0 = screen_at(h.screen_y, plat_geo_cos(a), r);
        r += (plat_geo_sin((s & 31) * 128) * (plat_rand() & mask)) >> 12;
        a = (a + (plat_rand() & levels.turn_mask)) & 0xFFF;
        const float x1 = screen_at(h.screen_x, plat_geo_sin(a), r), y1 = screen_at(h.screen_y, plat_geo_cos(a), r);
        uint8_t c0 = static_cast<uint8_t>(6 * task_timer(h)), c1 = c0;
        if (flying) {
            c0 = static_cast<uint8_t>((3 * r - levels.start) * 2);
            c1 = static_cast<uint8_t>((3 * r - levels.end) * 2);
        }
        if (!plat_prim_fits(sizeof(PrimGouraudLine))) return;
        auto* l = reinterpret_cast<PrimGouraudLine*>(g_prim_cursor);
        plat_init_gouraud_line(l);
        plat_set_semi_transparent(l, 1);
        l->head.r = l->head.g = c0;
        l->head.b = static_cast<uint8_t>(c0 / 3);
        l->v0 = {x0, y0, PRIM_DEFAULT_Z};
        l->v1 = {c1, c1, static_cast<uint8_t>(c1 / 3), 0, x1, y1, PRIM_DEFAULT_Z};
        sys_commit_primitive(LAYER, sizeof(PrimGouraudLine));
        if (r < 16) return;
    }
}

void abl_spark_bolt_draw(uint16_t angle, int16_t jitter_mask) {
    additive_mode();
    bolt_chain(angle, jitter_mask, {127, 36, 39});
}

void abl_spark_bolt_narrow_draw(uint16_t angle, int16_t jitter_mask) {
    additive_mode();
    bolt_chain(angle, jitter_mask, {63, 24, 27});
}

void abl_172_ball_draw() {
    // Red and blue multipliers by trailing-ball index: the later balls are dimmer and redder.
    static const uint8_t k_trail_colours[8][2] = {{5, 8}, {5, 7}, {4, 6}, {4, 5}, {3, 4}, {3, 3}, {2, 2}, {1, 1}};
    ObjectHead& h = self();
    const int t = task_timer(h);
    const uint8_t* rb = k_trail_colours[task_children(h) & 7];
    additive_mode();
    abl_screen_fan(16, 24, abl_rgb(rb[0] * t, t, rb[1] * t), abl_grey(1), LAYER);
}

// ---------------------------------------------------------------------------------------------
// Effect type 81, state 0: the lead ball; children the ring radius, counter the ring level.

static void lead_start() {
    ObjectHead& h = self();
    start_at_launcher();
    task_timer(h) = task_counter(h) = task_children(h) = 0;
    task_sub_state(h)++;
}

static void lead_fly() {
    ObjectHead& h = self();
    brighten();
    if (!abl_home_in(256, 64)) return;
    btl_inflict_condition(g_battle_target, 0x10);
    sys_play_se(257);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void lead_burst() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(task_children(h) + 2);
    if (task_counter(h) < 16) task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static void lead_spread() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(task_children(h) + 4);
    task_counter(h) = static_cast<uint8_t>(task_counter(h) >= 2 ? task_counter(h) - 2 : 0);
    if (task_counter(h) != 0) return;
    sys_play_se(258);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static const BattleTaskFn k_lead_steps[] = {
    lead_start,             // 0
    lead_fly,               // 1
    lead_burst,             // 2: 16 frames
    lead_spread,            // 3: 8 frames
    abl_effect_end_timer2,  // 4: 8 frames
};

// Five bolts a fifth of a turn apart, alternately wide and narrow, each from its own random start.
static void five_bolts(int16_t mask) {
    static const uint16_t k_offsets[5] = {0, 0x333, 0x666, 0x999, 0xCCC};
    for (int k = 0; k < 5; k++) {
        const auto a = static_cast<uint16_t>((plat_rand() & 0x1FF) + k_offsets[k]);
        if (k & 1) abl_spark_bolt_narrow_draw(a, mask);
        else abl_spark_bolt_draw(a, mask);
    }
}

static void three_wide_bolts(int16_t mask) {
    for (uint16_t offset : {0x400, 0x800, 0xC14}) abl_spark_bolt_draw(static_cast<uint16_t>((plat_rand() & 0x1FF) + offset), mask);
}

static void draw_lead() {
    abl_project_current();
    switch (task_sub_state(self())) {
        case 1:
            five_bolts(3);
            abl_spark_core_draw();
            abl_spark_halo_draw();
            break;
        case 2:
            five_bolts(7);
            three_wide_bolts(15);
            abl_spark_core_draw();
            abl_spark_halo_draw();
            abl_spark_ring_inner_draw();
            abl_spark_ring_outer_draw();
            break;
        case 3:
            abl_spark_ring_inner_draw();
            abl_spark_ring_outer_draw();
            break;
        case 4:
            five_bolts(3);
            three_wide_bolts(7);
            break;
        default:
            break;
    }
}

static void lead_ball() {
    dispatch(k_lead_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) draw_lead();
}

// ---------------------------------------------------------------------------------------------
// Effect type 81, state 1: a trailing ball; substep the lead's slot, param its index.

static void trailing_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    start_at_launcher();
    task_timer(h) = 0;
    task_sub_state(h)++;
}

// The lead has arrived once it bursts; a lead that is gone cannot be followed any more.
static bool lead_arrived() {
    const uint8_t slot = task_parameter(self());
    if (slot >= BATTLE_TASK_COUNT) return true;
    ObjectHead& lead = g_battle_tasks[slot].head;
    return !(lead.flags & OBJ_ACTIVE) || task_sub_state(lead) >= 2;
}

static void trailing_fly() {
    brighten();
    abl_home_in(256, 64);
    if (lead_arrived()) task_sub_state(self())++;
}

static const BattleTaskFn k_trailing_steps[] = {
    trailing_start,                        // 0: index + 1 frames
    trailing_fly,                          // 1
    abl_step_count_down2_to_negative_end,  // 2: 9 frames
};

static void trailing_ball() {
    dispatch(k_trailing_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_project_current();
    abl_172_ball_draw();
}

static const BattleTaskFn k_ball_roles[] = {
    lead_ball,      // 0
    trailing_ball,  // 1
};

void abl_effect_081() { dispatch(k_ball_roles, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Launcher 34 (ability 173)

static void launch_173_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_state(h) = 1;
    for (uint8_t i = 0; i < 2; i++)
        if (BattleTask* t = abl_spawn_effect(BOLT_TYPE)) task_parameter(t->head) = i;
    abl_clut_row_copy_from_backup();
    sys_play_se(256);
}

static const BattleTaskFn k_launcher_173_states[] = {
    launch_173_start,                  // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_173() { dispatch(k_launcher_173_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Trails of ability 173: by the bolt's substep; param the newest point, counter the points shown.

static TrailPoint* trail() { return g_abl_trails_173[task_parameter(self()) & 1]; }

static AblTrail trail_of_current() { return {trail(), ABL_173_TRAIL_LENGTH, BOLT_POINTS}; }

void abl_trail_push() { abl_trail_push_current(trail_of_current()); }
void abl_trail_push_empty() { abl_trail_push_gap(trail_of_current()); }

static void ribbon(int width, int inner, int32_t side, const AblTrailShade& shade) {
    ObjectHead& h = self();
    abl_trail_ribbon(trail(), ABL_173_TRAIL_LENGTH, task_children(h), task_counter(h), true, width, inner, side, shade);
}

void abl_trail_ribbon_thin_draw() {
    additive_mode();
    ribbon(2, 2, 1024, {true, true, false, 109, 97, 12, false});
    sys_commit_draw_mode(LAYER, ABL_WORD_AVERAGE, 1);
}

void abl_trail_ribbon_glow_draw() {
    additive_mode();
    ribbon(12, 0, 1024, {true, true, true, 109, 97, 12, true});
    ribbon(12, 0, -1024, {true, true, true, 145, 129, 16, true});
    sys_commit_draw_mode(LAYER, ABL_WORD_AVERAGE, 1);
}

void abl_burst_flash_draw() {
    const int t = task_timer(self());
    additive_mode();
    abl_screen_fan(8, 28 + (plat_rand() & 3), abl_grey(6 * t), abl_grey(1), LAYER);
}

// ---------------------------------------------------------------------------------------------
// Effect type 24, state 0: a bolt; substep 0 the glow ribbon (and the hit), 1 the thin one.

// Where a bolt starts from the launcher (before the turn by its facing), by caster.
struct BoltStart {
    int32_t ahead, raise;  // 16.16 map units, 16.16 height
};

static BoltStart bolt_start_offset() {
    const AbilityTarget caster = abl_resolve_target(g_action_actor);
    if (!caster.enemy) return {0x4000, 192 << 16};
    if (caster.enemy->seen_index == 97) return {0x38000, 0};
    if (caster.enemy->seen_index == 108) {
        const bool turned = caster.head && (caster.head->facing & 2);
        return {turned ? 0x20000 : 0x30000, 128 << 16};
    }
    return {0x10000, 128 << 16};
}

static void bolt_start() {
    const BoltStart start = bolt_start_offset();
    abl_trail_start(trail_of_current(), start.ahead, 0, start.raise);
}

static void bolt_fly() {
    ObjectHead& h = self();
    if (!abl_trail_fly(trail_of_current())) return;
    if (task_parameter(h) == 0) btl_inflict_condition(g_battle_target, 0x10);
    if (BattleTask* burst = abl_spawn_sibling(BOLT_TYPE)) {
        task_state(burst->head) = 1;
        burst->head.x = h.x;
        burst->head.z = h.z;
        burst->head.height = h.height;
    }
}

static void bolt_catch_up() {
    if (!abl_trail_catch_up(trail_of_current())) return;
    task_timer(self()) = 8;
    task_sub_state(self())++;
}

static void bolt_shrink() {
    abl_trail_push_empty();
    if (--task_timer(self()) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_bolt_steps[] = {
    bolt_start,     // 0
    bolt_fly,       // 1
    bolt_catch_up,  // 2
    bolt_shrink,    // 3: 8 frames
};

static void bolt() {
    dispatch(k_bolt_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    if (task_parameter(self()) == 0) abl_trail_ribbon_glow_draw();
    else abl_trail_ribbon_thin_draw();
}

// ---------------------------------------------------------------------------------------------
// Effect type 24, state 1: a burst, the module's animated sprite over a flash.

static void burst_start() {
    ObjectHead& h = self();
    abl_sprite_setup({160, 0, 0x04, LAYER, 1, 0, 0, false});
    fld_set_animation(0);
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void burst_open() {
    ObjectHead& h = self();
    abl_animation_ended();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    if (task_timer(h) >= 16) task_sub_state(h)++;
}

static void burst_play() {
    const bool ended = abl_animation_ended();
    if (ended || abl_animation_ended()) task_sub_state(self())++;
}

static void burst_fade() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) >= 4 ? task_timer(h) - 4 : 0);
    if (task_timer(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_burst_steps[] = {
    burst_start,  // 0
    burst_open,   // 1: 4 frames
    burst_play,   // 2: two animation frames a frame
    burst_fade,   // 3: 4 frames
};

static void burst() {
    abl_run_with_model_table(BURST_MODEL_TABLE, k_burst_steps, std::size(k_burst_steps));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE)) return;
    abl_project_current();
    abl_burst_flash_draw();
    if (task_sub_state(h) < 3) fld_queue_sprite();
}

static const BattleTaskFn k_bolt_roles[] = {
    bolt,   // 0
    burst,  // 1
};

void abl_effect_024() { dispatch(k_bolt_roles, task_state(self())); }
