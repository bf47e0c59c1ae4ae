// Ability 113: a magic circle drawn stroke by stroke on the target's spot (two rings, a
// five-pointed star, a flickering wall of light), six creature sprites appearing in it, then
// everything fading. The children step the launcher by stage values they write into its param.
#include <algorithm>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/data/data_files.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// Runs two kinds of task: a launcher that walks its own state table, and parts that dispatch first
// on a role and then on a step. The launcher places itself on the target, then makes each later
// group of parts once its task_children shows the earlier group done. Strokes and wall stay drawn
// until STAGE_FADE appears there; each then fades, subtracts one and frees itself, and the
// launcher waits for the total to match the parts it made. g_battle_task_owner therefore means the
// caster while the launcher runs, but the launcher while a part runs.
static ObjectHead& self() { return *g_current_object; }

enum : uint8_t { ROLE_RING = 0, ROLE_STAR = 1, ROLE_WALL = 2, ROLE_CREATURE = 3 };
// Stage values of the launcher's param.
enum : uint8_t {
    STAGE_RINGS = 3,
    STAGE_STAR = 4,
    STAGE_WALL = 5,
    // Must equal CREATURES, because the creature phase reuses the same field as a plain count of
    // ended creatures. The count passes 3, 4 and 5 on its way, which starts nothing, since by then
    // no state waits for those values.
    STAGE_CREATURES = 6,
    STAGE_FADE = 132,  // counted down by one per faded part of the figure
};
constexpr int CREATURES = 6;
constexpr uint32_t SPRITE_SET = 0xE0000;

// ---------------------------------------------------------------------------------------------
// The launcher. Its substep counts the parts of the figure that exist (rings, star, wall), so
// it knows what the fade counts down to; a stage whose child could not be made is written by
// the launcher itself.

static BattleTask* spawn_part(uint8_t role) {
    ObjectHead& h = self();
    BattleTask* t = abl_spawn_effect_uncounted(3);
    if (!t) return nullptr;
    ObjectHead& p = t->head;
    task_state(p) = role;
    task_timer(p) = task_counter(p) = 0;
    p.x = h.x;
    p.z = h.z;
    p.height = h.height;
    const ObjectHead* caster = g_battle_task_owner;
    p.facing = static_cast<uint8_t>(((caster ? caster->facing : 0) - 2) & 3);
    if (role != ROLE_CREATURE) task_parameter(h)++;
    return t;
}

// On the caster's own side nothing is shown.
static void launch_start() {
    ObjectHead& h = self();
    const uint8_t target = g_battle_target, actor = g_action_actor;
    // The inner test holds when exactly one of the two indices is 3 or more: actor 1 on target 4
    // goes on, actor 1 on target 2 ends here.
    if (!((target > 2 || actor > 2) && (target < 3 || actor < 3))) {
        btl_task_finish_mark();
        return;
    }
    abl_place_on_target(false);
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 16, 0);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_parameter(h) = 0;
    task_state(h)++;
}

static void launch_rings() {
    ObjectHead& h = self();
    // The timer stays at 16 through the states up to 6, so the shadow keeps its full depth and
    // state 7 starts with those 16 frames.
    if (++task_timer(h) != 16) return;
    bool any = false;
    for (uint8_t i = 0; i < 2; i++)
        if (BattleTask* ring = spawn_part(ROLE_RING)) {
            // Selects the radius in draw_ring. Both rings report the same stage value, so one ring
            // alone is enough to carry the sequence on.
            task_children(ring->head) = i;
            any = true;
        }
    if (!any) task_children(h) = STAGE_RINGS;
    sys_play_sound_effect(257);
    task_state(h)++;
}

static void launch_star() {
    ObjectHead& h = self();
    if (task_children(h) != STAGE_RINGS) return;
    if (!spawn_part(ROLE_STAR)) task_children(h) = STAGE_STAR;
    task_state(h)++;
}

static void launch_wall() {
    ObjectHead& h = self();
    if (task_children(h) != STAGE_STAR) return;
    if (!spawn_part(ROLE_WALL)) task_children(h) = STAGE_WALL;
    task_state(h)++;
    sys_play_sound_effect(258);
}

// The creatures count up as they end; the missing ones are counted as ended at once.
static void launch_creatures() {
    ObjectHead& h = self();
    if (task_children(h) != STAGE_WALL) return;
    uint8_t missing = 0;
    for (uint8_t i = 0; i < CREATURES; i++) {
        BattleTask* t = spawn_part(ROLE_CREATURE);
        if (!t) {
            missing++;
            continue;
        }
        // Side, pair and delay: i = 5 gives side 1, pair 2 and timer 2 * 8 + 1 = 17. The pairs get
        // 1, 9 and 17.
        task_parameter(t->head) = i & 1;
        task_children(t->head) = i >> 1;
        task_timer(t->head) = static_cast<uint8_t>((i >> 1) * 8 + 1);
    }
    // Replaces STAGE_WALL, so the count starts from the failures alone; if no creature was made it
    // is already 6 and launch_fade goes straight on.
    task_children(h) = missing;
    task_state(h)++;
}

static void launch_fade() {
    ObjectHead& h = self();
    if (task_children(h) != STAGE_CREATURES) return;
    task_children(h) = STAGE_FADE;
    task_state(h)++;
}

static void launch_wait_faded() {
    ObjectHead& h = self();
    // Two rings, star and wall make 4, so the wait ends at 132 - 4 = 128. With no part made it
    // ends at once.
    if (task_children(h) != STAGE_FADE - task_parameter(h)) return;
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                        // 0
    launch_rings,                        // 1
    launch_star,                         // 2
    launch_wall,                         // 3
    launch_creatures,                    // 4
    launch_fade,                         // 5
    launch_wait_faded,                   // 6
    abl_launch_finish_mark_after_timer,  // 7: 16 frames
};

// A shadow disc under the circle, deepening as the launcher's timer rises.
static void draw_ground_shadow(ObjectHead& h) {
    // The grey is subtracted, so a lighter one darkens more: the centre reaches 12 * 16 = 192
    // while the rim stays at 1.
    const AblRgb centre = abl_grey(12 * task_timer(h)), rim = abl_grey(1);
    abl_set_current_matrix();
    abl_layer_mode(5, ABL_WORD_SUBTRACT);
    for (int i = 0; i < 32; i++) {
        abl_put_gouraud_triangle({abl_vec(0, 0, 0), abl_circle_point(128 * i, 448, 0), abl_circle_point(128 * (i + 1), 448, 0)},
                                 {centre, rim, rim}, true);
        abl_commit_layer(5, sizeof(PrimGouraudTriangle));
    }
    abl_layer_mode(5, ABL_WORD_AVERAGE);
    plat_geo_pop_matrix();
}

void abl_launch_113() {
    dispatch(k_launcher_states, task_state(self()));
    ObjectHead& h = self();
    if (h.flags & OBJ_ACTIVE) draw_ground_shadow(h);
}

// ---------------------------------------------------------------------------------------------
// Effect type 3: the parts of the figure

static uint8_t& owner_param() {
    static uint8_t none;
    return g_battle_task_owner ? task_children(*g_battle_task_owner) : none;
}

static void set_stage(uint8_t stage) { owner_param() = stage; }

static void wait_fade() {
    // The exact value lasts only until the first part subtracts one. The waiting parts see it in
    // time because the shortest fade takes 12 frames.
    if (owner_param() == STAGE_FADE) task_sub_state(self())++;
}

// The colour steps in stroke_colour and draw_wall are fitted to the lengths 12 and 16, so a length
// and its steps must change together.
static void fade_out(uint8_t frames) {
    ObjectHead& h = self();
    if (++task_counter(h) != frames) return;
    owner_param()--;
    btl_task_free_current();
}

static void ring_draw_on() {
    ObjectHead& h = self();
    if (++task_timer(h) != 33) return;
    set_stage(STAGE_RINGS);
    task_sub_state(h)++;
}

static void star_draw_on() {
    ObjectHead& h = self();
    if (++task_timer(h) != 40) return;
    set_stage(STAGE_STAR);
    task_sub_state(h)++;
}

static void ring_fade() { fade_out(12); }

static const BattleTaskFn k_ring_steps[] = {ring_draw_on, wait_fade, ring_fade};
static const BattleTaskFn k_star_steps[] = {star_draw_on, wait_fade, ring_fade};

// Pink strokes, translucent and darkening as they fade.
static AblRgb stroke_colour(ObjectHead& h) {
    if (task_sub_state(h) != 2) return abl_rgb(240, 170, 200);
    const int c = task_counter(h);
    // At count 11, the last before the part is freed, this gives 20, 16, 24; a count of 13 would
    // take red below zero.
    return abl_rgb(240 - 20 * c, 170 - 14 * c, 200 - 16 * c);
}

static const int16_t k_ring_radii[2] = {288, 304};

static void draw_ring(ObjectHead& h) {
    const int radius = k_ring_radii[task_children(h) & 1];
    const AblRgb c = stroke_colour(h);
    const bool semi = task_sub_state(h) == 2;
    abl_layer_mode(5, ABL_WORD_ADD);
    // Timer 1 draws nothing yet; timer 33, where ring_draw_on stops counting, gives all 32 strokes
    // and keeps them through the wait and the fade.
    const int last = std::min(task_timer(h) - 1, 32);
    for (int i = 1; i <= last; i++) {
        abl_put_flat_line(abl_circle_point(128 * (i - 1), radius, 0), abl_circle_point(128 * i, radius, 0), c, semi);
        abl_commit_layer(5, sizeof(PrimFlatLine));
    }
    abl_layer_mode(5, ABL_WORD_AVERAGE);
}

// Star points by stroke (angle = point x 273).
static const uint8_t k_star_points[6] = {12, 3, 9, 0, 6, 12};

static void draw_star(ObjectHead& h) {
    const AblRgb c = stroke_colour(h);
    const bool semi = task_sub_state(h) == 2;
    abl_layer_mode(5, ABL_WORD_ADD);
    for (int k = 0; k < 5; k++) {
        // A stroke takes eight frames: at timer 20, strokes 0 and 1 are whole and stroke 2 has n =
        // 4, half its way. Timer 40 completes the fifth.
        if (8 * k >= task_timer(h)) break;
        const SVector from = abl_circle_point(273 * k_star_points[k], 288, 0);
        const SVector to = abl_circle_point(273 * k_star_points[k + 1], 288, 0);
        const int n = std::min(task_timer(h) - 8 * k, 8);
        const SVector end = abl_vec(from.x + (to.x - from.x) / 8 * n, from.y + (to.y - from.y) / 8 * n, 0);
        abl_put_flat_line(from, end, c, semi);
        abl_commit_layer(5, sizeof(PrimFlatLine));
    }
    abl_layer_mode(5, ABL_WORD_AVERAGE);
}

static void wall_rise() {
    ObjectHead& h = self();
    if (++task_timer(h) != 49) return;
    set_stage(STAGE_WALL);
    task_sub_state(h)++;
}

static void wall_wait_fade() {
    if (owner_param() != STAGE_FADE) return;
    sys_play_sound_effect(259);
    task_sub_state(self())++;
}

static void wall_fade() { fade_out(16); }

static const BattleTaskFn k_wall_steps[] = {wall_rise, wall_wait_fade, wall_fade};

// Height of the wall's point i: rising in, then flickering at about 512.
static int wall_height(int timer, int i) {
    // Point 32 is point 0 again after a full turn, so it takes the steady height that draw_wall
    // starts from and the seam closes.
    if (i == 32) return 512;
    // At timer 20, point 10 stands at 320, while point 4 has had its 16 frames and flickers
    // between 512 and 575.
    if (timer - i < 16) return 32 * (timer - i);
    return (plat_rand() & 63) + 512;
}

static void draw_wall(ObjectHead& h) {
    const int timer = task_timer(h), counter = task_counter(h);
    const AblRgb top = abl_grey(1);
    const AblRgb bottom = abl_rgb(192 - 12 * counter, 2 * (16 - counter), 2 * (16 - counter));
    // Up is negative z. During the fade the top edge sinks by 8 a frame, as the red base dims from
    // 192 to 12 at count 15.
    int top_z = 8 * counter - std::min(32 * timer, 512);
    for (int i = 1; i <= 32 && i < timer; i++) {
        const int next_z = 8 * counter - wall_height(timer, i);
        const SVector a = abl_circle_point(128 * (i - 1), 304, 0), b = abl_circle_point(128 * i, 304, 0);
        // Each quad is sorted by the map position of its own edge, not the circle's centre, so
        // near and far sides of the wall fall into different rows.
        const int32_t x = h.x + b.x * 512, z = h.z + b.y * 512;
        abl_draw_mode_at_row(x, z, 0, ABL_WORD_ADD);
        abl_put_gouraud_quad({abl_vec(a.x, a.y, top_z), abl_vec(b.x, b.y, next_z), a, b}, {top, top, bottom, bottom}, true);
        abl_commit_row(x, z, 0, sizeof(PrimGouraudQuad));
        // Carried over rather than computed again: wall_height is random, and a second call would
        // leave neighbouring quads with different heights at their shared edge.
        top_z = next_z;
    }
    abl_layer_mode(3, ABL_WORD_AVERAGE);
}

static void creature_start() {
    ObjectHead& h = self();
    // The two additions combine, so side 1 of pair 2 gets 384 + 512 = 896.
    if (task_children(h) == 2) abl_add_height(h.height, 384);
    if (task_parameter(h) == 1) abl_add_height(h.height, 512);
    abl_sprite_setup({0xA0, 0, 4, 4, 1, 1, 0xC0, true});
    h.variant = task_parameter(h);  // the odd side is mirrored
    // From here the timer counts finished plays instead of the delay.
    task_timer(h) = 0;
    if (task_children(h) == 0) sys_play_se(256);
    fld_set_animation(task_children(h));
    task_sub_state(h)++;
}

// Three plays, mirrored in turn; then the launcher counts it.
static void creature_play() {
    ObjectHead& h = self();
    if (fld_advance_animation_once()) {
        if (++task_timer(h) == 3) {
            owner_param()++;
            btl_task_free_current();
            // Leaves before the sprite is queued, since the task has just been freed.
            return;
        }
        h.variant = h.variant ? 0 : 1;
        fld_set_animation(task_children(h));
        if (task_children(h) == 0) sys_play_se(task_timer(h) == 1 ? 260 : 256);
    }
    fld_queue_sprite();
}

static const BattleTaskFn k_creature_steps[] = {
    abl_state_timer_down_next,  // 0
    creature_start,             // 1
    creature_play,              // 2
};

static void creature_state() {
    abl_layer_mode(3, ABL_WORD_ADD8);
    // The table is a shared global, so it is switched for this step only and set back before
    // another task runs.
    g_model_table = g_data_image + SPRITE_SET;
    dispatch(k_creature_steps, task_sub_state(self()));
    g_model_table = g_data_image + ABL_MODEL_TABLE_OFFSET;
    abl_layer_mode(3, ABL_WORD_AVERAGE8);
}

using DrawFn = void (*)(ObjectHead&);

// The step runs before the drawing and may free the task, hence the flag test in between. The
// matrix set here is popped here, so a draw function must leave the stack as it found it.
static void figure_part(const BattleTaskFn* steps, size_t count, DrawFn draw) {
    dispatch_n(steps, count, task_sub_state(self()));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE)) return;
    abl_set_current_matrix();
    draw(h);
    plat_geo_pop_matrix();
}

static void ring_state() { figure_part(k_ring_steps, 3, draw_ring); }
static void star_state() { figure_part(k_star_steps, 3, draw_star); }
static void wall_state() { figure_part(k_wall_steps, 3, draw_wall); }

// Indexed by the role in task_state, so the order must match the ROLE values; parts advance
// through task_sub_state and leave task_state alone.
static const BattleTaskFn k_roles[] = {
    ring_state,      // 0
    star_state,      // 1
    wall_state,      // 2
    creature_state,  // 3
};

void abl_effect_003() { dispatch(k_roles, task_state(self())); }
