// Ability 120: a wide waving ribbon of light unrolls from the caster's hand toward the targets
// while sprites play at the caster; once it has unrolled, diamond rings rise at three places round
// every enemy and a dark wedge spreads under each.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "abilities/screen_beams/beam_start.h"
#include "abilities/screen_beams/beam_records.h"
#include "abilities/screen_beams/screen_ribbon.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"

uint8_t g_abl120_ring_age[6];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t EFFECT_TYPE = 15;
constexpr uint32_t SPRITE_SET = 0xE0000;
// The 8-bit form of the subtractive draw mode.
constexpr uint16_t WORD_SUBTRACT8 = 213;

// What a state-1 task of type 15 is, by its param at spawn.
enum : uint8_t { ROLE_CAST_SPRITE, ROLE_HOLD_SPRITE, ROLE_RINGS, ROLE_WEDGES };

// The launcher: param the ribbon's signals (1 unrolled, 255 ended); step 1 when there is no ribbon
// to give them.

static BattleTask* spawn_role(uint8_t role) {
    BattleTask* t = abl_spawn_effect_uncounted(EFFECT_TYPE);
    if (!t) return nullptr;
    task_state(t->head) = 1;
    task_children(t->head) = role;
    return t;
}

static void launch_start() {
    ObjectHead& h = self();
    ObjectHead* caster = abl_caster();
    abl_place_at(caster, true);
    task_children(h) = 0;
    task_timer(h) = 0;
    if (BattleTask* ribbon = abl_spawn_effect_uncounted(EFFECT_TYPE)) {
        task_timer(ribbon->head) = 4;
    } else {
        // Nobody will unroll the ribbon: the rings come at once and the blow lands now.
        btl_inflict_condition(g_battle_target, 0x10);
        task_children(h) = 1;
        task_sub_state2(h) = 1;
    }
    // The caster's sprites are the caster's own, outside the launcher's count.
    const uint32_t caster_code = btl_owner_code(caster);
    if (BattleTask* s = spawn_role(ROLE_CAST_SPRITE)) s->owner = caster_code;
    if (caster && !(caster->facing & 2))
        if (BattleTask* s = spawn_role(ROLE_HOLD_SPRITE)) s->owner = caster_code;
    abl_beam_clut_copy();
    task_state(h)++;
}

static void launch_rings() {
    ObjectHead& h = self();
    if (task_children(h) != 1) return;
    spawn_role(ROLE_RINGS);
    spawn_role(ROLE_WEDGES);
    if (task_sub_state2(h)) task_children(h) = 255;
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                       // 0
    launch_rings,                       // 1
    abl_launch_finish_mark_on_signal,   // 2
};

void abl_launch_120() { dispatch(k_launcher_states, task_state(self())); }

// Effect type 15, state 0: the ribbon.

static void ribbon_start() { abl_ribbon_start(AblHand::form); }
static void ribbon_unroll() { abl_ribbon_unroll(true); }

static const BattleTaskFn k_ribbon_steps[] = {
    ribbon_start,      // 0: 4 frames
    ribbon_unroll,     // 1: 8, then the launcher's 1
    abl_ribbon_widen,  // 2: 16, then the condition
    abl_ribbon_hold,   // 3: to frame 120
    abl_ribbon_fade,   // 4: 16, then the launcher's 255
};

static int ribbon_near(int i, int t) { return ((plat_geo_sin(((i - t - 1) & 63) * 64) * (i - 1) * 2) >> 12) + 4 * i; }
static int ribbon_far(int i, int t) { return ((plat_geo_sin(((i - t) & 63) * 64) * i * 2) >> 12) + 4 * i + 4; }

static const AblRibbonPass k_pass = {ribbon_near, ribbon_far, true, {12, 12, 12}, {1, 1, 1}, true};
static const AblRibbon k_ribbon = {352, true, &k_pass, 1};

static void ribbon_run() {
    dispatch(k_ribbon_steps, task_sub_state(self()));
    abl_ribbon_draw(k_ribbon);
}

// Effect type 15, state 1: the caster's sprites, the rings, the wedges.

static void role_start() {
    ObjectHead& o = self();
    abl_place_at(g_battle_task_owner, true);
    o.texture_page = 29;
    o.sprite_v_offset = 0;
    o.colour_table = 0xA1;
    o.colour_mode = 0;
    o.variant = static_cast<uint8_t>(g_battle_task_owner ? g_battle_task_owner->facing & 1 : 0);
    o.layer = 3;
    o.draw_flags = 4;
    o.model_id = 0;
    o.depth_bias = 0;
    switch (task_children(o)) {
    case ROLE_CAST_SPRITE:
        task_sub_state(o) = 1;
        if (o.facing & 2) {
            // Facing away: in front of the caster, mirrored the other way, the back view.
            o.layer = 4;
            o.variant = static_cast<uint8_t>(~o.facing & 1);
            fld_set_animation(3);
        } else {
            fld_set_animation(0);
        }
        break;
    case ROLE_HOLD_SPRITE:
        task_timer(o) = 120;
        task_sub_state(o) = 2;
        fld_set_animation(1);
        break;
    case ROLE_RINGS:
        for (uint8_t& age : g_abl120_ring_age) age = 0;
        task_timer(o) = 0;
        task_sub_state(o) = 3;
        break;
    case ROLE_WEDGES:
        task_timer(o) = 0;
        task_counter(o) = 80;
        task_sub_state(o) = 5;
        break;
    default:
        btl_task_free_current();
        break;
    }
}

static void cast_sprite() {
    fld_queue_sprite();
    if (abl_animation_ended()) btl_task_free_current();
}

static void hold_sprite() {
    fld_advance_animation();
    fld_queue_sprite();
    if (--task_timer(self()) == 0) btl_task_free_current();
}

// Ring offsets from an enemy (x, z, height; 16.16), and the quarter turn of a ring set by the
// enemy's facing (angles about x, y).
static const int32_t k_ring_offsets[3][3] = {{0, 0, 0xC00000}, {0, 0x8000, 0}, {0, -0x8000, 0}};
static const int16_t k_ring_turns[4][2] = {{0, 3072}, {1024, 0}, {0, 1024}, {3072, 0}};

static bool enemy_present(int slot) { return !btl_combatant_is_out(slot + 3); }

static void draw_rings() {
    ObjectHead& o = self();
    const int timer = task_timer(o);
    abl_layer_mode(3, ABL_WORD_ADD);
    const uint16_t page = plat_texture_page_word(0, 1, 832, 256), clut = plat_clut_word(32, 506);
    static const uint8_t k_uv[4][2] = {{8, 64}, {40, 64}, {8, 96}, {40, 96}};
    static const int32_t k_corners[4] = {512, 1536, 3584, 2560};
    for (const auto& offset : k_ring_offsets) {
        for (int slot = 0; slot < 8; slot++) {
            if (!enemy_present(slot)) continue;
            const ObjectHead& e = *btl_combatant_head(slot + 3);
            // The offset turns by the facing the task holds, then the task takes the enemy's.
            abl_set_turned_velocity(offset[0], offset[1]);
            o.x = e.x + o.velocity_x;
            o.z = e.z + o.velocity_z;
            o.height = e.height + offset[2];
            o.facing = e.facing;
            const int16_t* turn = k_ring_turns[o.facing & 3];
            abl_set_matrix_at(o.x, o.z, o.height, turn[0], turn[1], 0);
            for (int j = 0; j < 6; j++) {
                const int a = g_abl120_ring_age[j];
                if (3 * j >= timer || a >= 16) continue;
                const int radius = 4 * a + 50;
                SVector v[4];
                for (int c = 0; c < 4; c++)
                    v[c] = abl_vec((plat_geo_cos(k_corners[c]) * radius) >> 12, (plat_geo_sin(k_corners[c]) * radius) >> 12,
                                   15 * a);
                abl_put_textured_quad(v, k_uv, page, clut, abl_grey(97 - 6 * a), true);
                abl_commit_layer(3, sizeof(PrimTexturedQuad));
            }
            plat_geo_pop_matrix();
        }
    }
    for (int j = 0; j < 6; j++) {
        if (3 * j >= timer) continue;
        g_abl120_ring_age[j]++;
        // While the rings repeat a ring starts again from the bottom; afterwards they run out.
        if (task_sub_state(o) == 3) g_abl120_ring_age[j] &= 15;
    }
}

static void rings_repeat() {
    draw_rings();
    if (++task_timer(self()) == 96) task_sub_state(self())++;
}

static void rings_run_out() {
    draw_rings();
    if (++task_timer(self()) == 112) btl_task_free_current();
}

// The wedge's middle by the enemy's facing, in units of 64.
static const uint8_t k_wedge_directions[4] = {48, 32, 16, 0};

static void draw_wedges() {
    ObjectHead& o = self();
    const int grey = 10 * task_timer(o) + 1;
    const int r = 256 + static_cast<int>(g_frame_counter & 63);
    for (int slot = 0; slot < 8; slot++) {
        if (!enemy_present(slot)) continue;
        abl_place_at(btl_combatant_head(slot + 3), true);
        abl_set_current_matrix();
        abl_layer_mode(5, WORD_SUBTRACT8);
        const int dir = k_wedge_directions[o.facing & 3];
        const int32_t e0 = ((dir - 6) & 63) * 64, e1 = ((dir + 6) & 63) * 64;
        const SVector v[3] = {abl_vec(0, 0, 0), abl_vec((plat_geo_sin(e0) * r) >> 12, (plat_geo_cos(e0) * r) >> 12, 0),
                              abl_vec((plat_geo_sin(e1) * r) >> 12, (plat_geo_cos(e1) * r) >> 12, 0)};
        abl_put_gouraud_triangle(v, {abl_grey(grey), abl_grey(1), abl_grey(1)}, true);
        abl_commit_layer(5, sizeof(PrimGouraudTriangle));
        plat_geo_pop_matrix();
    }
}

static void wedges_spread() {
    draw_wedges();
    if (++task_timer(self()) == 16) task_sub_state(self())++;
}

static void wedges_hold() {
    draw_wedges();
    if (--task_counter(self()) == 0) task_sub_state(self())++;
}

static void wedges_fade() {
    draw_wedges();
    if (--task_timer(self()) == 0) btl_task_free_current();
}

static const BattleTaskFn k_role_steps[] = {
    role_start,     // 0
    cast_sprite,    // 1: its animation once
    hold_sprite,    // 2: 120 frames
    rings_repeat,   // 3: to 96
    rings_run_out,  // 4: to 112
    wedges_spread,  // 5: 16 frames
    wedges_hold,    // 6: 80
    wedges_fade,    // 7: 16
};

static void role_run() {
    sys_commit_draw_mode(3, ABL_WORD_AVERAGE, 1);
    abl_run_with_model_table(SPRITE_SET, k_role_steps, std::size(k_role_steps));
}

static const BattleTaskFn k_states[] = {
    ribbon_run,  // 0
    role_run,    // 1
};

void abl_effect_015() { dispatch(k_states, task_state(self())); }
