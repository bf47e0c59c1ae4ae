// Ability 40.
#include "abilities/ability_040.h"

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Plays an ability in which a launcher task spawns two effect tasks of one type, a glow with rays
// and a widening ring, and then changes a stat of the target. The launcher's child count holds the
// stat change back until the effects have ended. An effect picks its behaviour by task state and
// its phase by sub state; on each run it takes one step and then draws from the timer and counter
// that step left. Both effects fix their screen position in their first step, and the drawing
// afterwards works from it.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t GLOW_TYPE = 60;

// ---------------------------------------------------------------------------------------------
// The anchor

constexpr int ANCHOR_ROWS = 11;
// Anchor row by dragon form 0..15.
static const uint8_t k_anchor_row_by_form[16] = {0, 1, 2, 3, 10, 1, 0, 10, 10, 0, 0, 8, 2, 3, 4, 9};
// (dx, dy) by row, then pair 0 (facings 0 and 1) and pair 1 (facings 2 and 3).
static const int8_t k_anchor_by_character[ANCHOR_ROWS][2][2] = {
    {{0, -20}, {1, -23}},  {{-7, -28}, {2, -26}}, {{9, -43}, {-7, -40}}, {{2, -22}, {1, -20}},
    {{4, -41}, {2, -38}},  {{-5, -34}, {-9, -32}}, {{0, -7}, {0, -6}},  {{-3, -26}, {9, -20}},
    {{7, -32}, {-1, -33}}, {{0, 0}, {0, 0}},       {{0, 0}, {0, 0}},
};
// Laid out like the character table, but the row is the value from k_anchor_row_by_form, not the
// form itself: form 4 reads row 10 and form 11 reads row 8.
static const int8_t k_anchor_by_form[ANCHOR_ROWS][2][2] = {
    {{22, -6}, {12, -12}},  {{51, -15}, {54, -26}}, {{-8, -52}, {-12, -55}}, {{7, -5}, {53, -26}},
    {{25, -13}, {29, -27}}, {{33, 6}, {29, -20}},   {{7, -5}, {16, -10}},   {{24, -36}, {20, -44}},
    {{14, -29}, {49, -55}}, {{14, -37}, {11, -36}}, {{-3, -26}, {9, -20}},
};

// Offsets are added to the projected point, so the projection has to come first. An enemy target,
// or a row outside the tables, keeps the bare projection.
void abl_effect_060_anchor() {
    abl_project_current();
    if (g_battle_target >= PARTY_COMBATANTS) return;
    const PartyActor& member = g_party_actors[g_battle_target];
    const bool dragon = (member.flag_word & MEMBER_DRAGON_FORM) != 0;
    // A form above 15 is given ANCHOR_ROWS, which the check below turns into "no offset", so
    // neither table is read past its end.
    const int row = dragon ? (g_dragon_form < 16 ? k_anchor_row_by_form[g_dragon_form] : ANCHOR_ROWS)
                           : member.character.character_id;
    if (row >= ANCHOR_ROWS) return;
    ObjectHead& h = self();
    // Facings 0 and 1 share a pair, as do 2 and 3, and the x offset is mirrored for facings 1 and
    // 2. Character 0 has (1, -23) in pair 1: facing 3 moves the point by (1, -23), facing 2 by
    // (-1, -23).
    const int pair = (h.facing >> 1) & 1;
    const int8_t* d = dragon ? k_anchor_by_form[row][pair] : k_anchor_by_character[row][pair];
    const uint8_t facing = h.facing & 3;
    h.screen_x = static_cast<int16_t>(h.screen_x + (facing == 0 || facing == 3 ? d[0] : -d[0]));
    h.screen_y = static_cast<int16_t>(h.screen_y + d[1]);
}

// ---------------------------------------------------------------------------------------------
// Launcher 79

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    // Cleared before the spawns, because launch_stat_change waits for this count to be zero.
    task_children(h) = 0;
    task_state(h) = 1;
    abl_spawn_effect(GLOW_TYPE);
    // The first task stays in state 0, the glow; this one is switched to state 1, the ring. If the
    // spawn yields nothing, the ring is left out and the launcher carries on.
    if (BattleTask* t = abl_spawn_effect(GLOW_TYPE)) task_state(t->head) = 1;
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, false);
    sys_play_se(256);
}

static void launch_stat_change() {
    ObjectHead& h = self();
    if (task_children(h) != 0) return;
    // A group code names nobody: it is never applied and shows as resisted.
    const bool applied = abl_apply_stat_change_to(3, g_battle_target);
    if (BattleTask* t = abl_spawn_effect(72)) {
        // The change has been applied by now, so a failed spawn loses the display but not the
        // effect on the target.
        task_parameter(t->head) = applied ? 3 : 8;
        task_timer(t->head) = 1;
        task_counter(t->head) = 0;
    }
    task_state(h) = 2;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                 // 0
    launch_stat_change,           // 1
    abl_launch_finish_when_idle,  // 2: no target is marked
};

void abl_launch_040() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Glow and rays (type 60, state 0)

static void glow_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    abl_effect_060_anchor();
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static const BattleTaskFn k_glow_steps[] = {
    glow_start,             // 0
    abl_step_fade_in_16,    // 1
    abl_state_timer_to_32,  // 2
    abl_end_fade_timer1,    // 3
};

static void glow() {
    dispatch(k_glow_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    ObjectHead& h = self();
    // Read after the dispatch, so the drawing uses the values of the step that has just run.
    const int t = task_timer(h), c = task_counter(h);
    abl_draw_screen_fan(c, 128);
    // The first argument goes 0, 128, 256 up to 3968 and repeats after 32 timer ticks. The second
    // call runs four ticks (512) ahead and scales with twice the counter instead of three times,
    // so the two sets differ.
    abl_draw_screen_rays((t & 31) * 128, 3 * c, 128, 112, 96);
    abl_draw_screen_rays(((t + 4) & 31) * 128, 2 * c, 128, 112, 96);
}

// ---------------------------------------------------------------------------------------------
// Spreading ring (type 60, state 1)

static void ring_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    abl_effect_060_anchor();
    // Here this field is no child count but the amount the radius grows by, which shrinks by one
    // per step and also tells when to stop.
    task_children(h) = 11;
    task_timer(h) = 0;
    task_counter(h) = 128;
    task_sub_state(h)++;
}

// The radius in timer grows by 10, then 9, then 8, so the ring slows down as it spreads: 10, 19,
// 27 and so on up to 55. Meanwhile the grey level drops from 128 by 12 per step, reaching 8 on the
// tenth; the eleventh step ends the task.
static void ring_spread() {
    ObjectHead& h = self();
    task_children(h)--;
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + task_children(h));
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 12);
    if (task_children(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_ring_steps[] = {
    ring_start,   // 0
    ring_spread,  // 1
};

static void draw_ring() {
    ObjectHead& h = self();
    const int r = task_timer(h);
    const uint8_t grey = task_counter(h);
    sys_commit_draw_mode(3, 53, 1);
    // 32 segments of 128 angle units make the full turn of 4096. Segment j runs from 128 * (j - 1)
    // to 128 * j, so neighbours share an end point and the last one meets the first.
    for (int j = 1; j <= 32; j++) {
        auto* l = reinterpret_cast<PrimFlatLine*>(g_prim_cursor);
        plat_init_flat_line(l);
        plat_set_semi_transparent(l, 1);
        l->head.r = l->head.g = l->head.b = grey;
        for (int e = 0; e < 2; e++) {
            const int32_t a = 128 * (j - 1 + e);
            l->v[e] = {static_cast<float>(h.screen_x + ((plat_geo_sin(a) * r) >> 12)),
                       static_cast<float>(h.screen_y + ((plat_geo_cos(a) * r) >> 12)), PRIM_DEFAULT_Z};
        }
        sys_commit_primitive(3, sizeof(PrimFlatLine));
    }
    sys_commit_draw_mode(3, 21, 1);
}

static void ring() {
    dispatch(k_ring_steps, task_sub_state(self()));
    if (abl_current_shown()) draw_ring();
}

static const BattleTaskFn k_glow_states[] = {
    glow,  // 0
    ring,  // 1
};

void abl_effect_060() { dispatch(k_glow_states, task_state(self())); }
