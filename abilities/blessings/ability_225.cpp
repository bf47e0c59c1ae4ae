// Ability 225: the battlefield behind the caster and the targets fades to a flat backdrop with
// four dark soft spots, 16 sprites fly from the caster to the targets, and then every target not
// out takes three stat changes, each shown by a rising label; the targets are marked after the
// last label.
#include <iterator>
#include <utility>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/blessings/blessings.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Drives a launcher, a full-screen backdrop and sixteen pooled sprites that wait for each other
// through the launcher's child count. The backdrop is spawned first and the sprites join it 24
// frames later. As they end the count falls to one, which tells the backdrop to fade out, and its
// own end brings the count to zero. Only then does the launcher apply the stat changes and spawn
// the counted labels, whose end lets it finish.
BattleTask g_abl_pool_225[ABL_POOL_225_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t BACKDROP_TYPE = 101;
constexpr uint8_t LABEL_TYPE = 2;
constexpr uint8_t RESISTED = 8;
constexpr int SPRITES = 16;
constexpr uint32_t MODEL_TABLE = 0xE0000;
constexpr uint8_t FRONT_LAYER = 2;
constexpr uint8_t USUAL_LAYER = 4;
constexpr uint8_t FORMATION_BEHIND_ALL = 55;

// Spot colour multipliers of the timer, by row.
static const AblRgb k_spot_colours[4] = {{6, 2, 0}, {6, 6, 0}, {0, 4, 0}, {0, 6, 0}};

// The actor and every target not out moved to `layer`.
static void set_layers(uint8_t layer) {
    if (g_action_actor_record) g_action_actor_record->layer = layer;
    const BattleTargets targets = btl_present_targets(g_battle_target);
    for (int i = 0; i < targets.count; i++)
        if (ObjectHead* c = btl_combatant_head(targets.ids[i])) c->layer = layer;
}

static void abl_launch_225_start() {
    ObjectHead& h = self();
    abl_pool_clear(g_abl_pool_225, ABL_POOL_225_COUNT);
    abl_centre_current_on_targets();
    task_children(h) = 0;
    // The backdrop takes a frame to start, eight to fade in and sixteen more to deepen its spots
    // before it looks at the launcher's count. After 24 frames the sprites are already in that
    // count; a much longer wait would let the backdrop see only itself and fade out early.
    task_timer(h) = 24;
    task_state(h)++;
    abl_spawn_effect(BACKDROP_TYPE);
    abl_clut_copy_range(ABL_WORK_ROW, 0, CLUT_WIDTH, false);
    abl_clut_copy_range(ABL_CLUT_ROW, 0, CLUT_WIDTH, false);
    sys_play_se(257);
}

static void abl_launch_225_sprites() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    for (int k = 0; k < SPRITES; k++) {
        sys_play_se(256);
        BattleTask* s = abl_pool_take(g_abl_pool_225, ABL_POOL_225_COUNT);
        if (!s) continue;
        task_state(s->head) = 0;
        task_sub_state(s->head) = 0;
        task_children(s->head) = static_cast<uint8_t>(k);
        // Sprite 0 starts after 8 frames and sprite 15 after 68, four frames apart.
        task_timer(s->head) = static_cast<uint8_t>(8 + 4 * k);
        task_children(h)++;
    }
    task_state(h)++;
}

static void abl_launch_225_bless() {
    ObjectHead& h = self();
    // Zero needs the backdrop's end too, so the changes land after the usual layers are back.
    if (task_children(h) != 0) return;
    const BattleTargets targets = btl_present_targets(g_battle_target);
    for (int i = 0; i < targets.count; i++) {
        const uint8_t id = targets.ids[i];
        for (uint8_t k = 0; k < 3; k++) {
            // Applied before the label is spawned, so a failed spawn costs the label and not the
            // change. The table gives defence, agility and attack for k of 0, 1 and 2.
            const bool applied = abl_apply_stat_change_to(k_abl_variant_modifier[k], id);
            BattleTask* label = abl_spawn_effect(LABEL_TYPE);
            if (!label) continue;
            task_parameter(label->head) = applied ? static_cast<uint8_t>(k + 4) : RESISTED;
            task_children(label->head) = id;
            // The three labels of a target get timers of 1, 6 and 11 and counters of 0, 12 and 24.
            task_timer(label->head) = static_cast<uint8_t>(1 + 5 * k);
            task_counter(label->head) = static_cast<uint8_t>(12 * k);
        }
    }
    task_state(h)++;
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_225_start,              // 0
    abl_launch_225_sprites,            // 1
    abl_launch_225_bless,              // 2: after every sprite and the backdrop
    abl_launch_finish_mark_when_idle,  // 3: after the labels
};

static void sprite();

void abl_launch_225() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_225, ABL_POOL_225_COUNT, sprite);
}

// ---------------------------------------------------------------------------------------------
// The backdrop (type 101): param 1 while it is semi-transparent, counter its grey, timer the
// spots' depth

void abl_backdrop_draw() {
    ObjectHead& h = self();
    if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimFlatQuad))) return;
    const uint8_t semi = task_children(h);
    abl_layer_mode(h.layer, static_cast<uint16_t>((semi & 3) * 32 + 0x15));
    auto* q = reinterpret_cast<PrimFlatQuad*>(g_prim_cursor);
    plat_init_flat_quad(q);
    plat_set_semi_transparent(q, semi == 1 ? 1 : 0);
    // Counter 16 gives 17 * 15 = 255, the full byte. Adding 255 and painting opaque 255 look the
    // same, so switching param at that point does not show.
    const uint8_t grey = static_cast<uint8_t>((task_counter(h) + 1) * 15);
    q->head.r = q->head.g = q->head.b = grey;
    static const float k_corners[4][2] = {{0, 0}, {319, 0}, {0, 239}, {319, 239}};
    for (int i = 0; i < 4; i++) q->v[i] = {k_corners[i][0], k_corners[i][1], PRIM_DEFAULT_Z};
    abl_commit_layer(h.layer, sizeof(PrimFlatQuad));
}

// Draws a disc of one even colour out to r and a ring around it that fades to nearly nothing at
// one and a half times r. Both are subtracted from what is behind, so a higher timer means a
// darker spot: row 0 at timer 16 takes away 96 red, 32 green and no blue. Radius 82 reaches out to
// 123.
void abl_vignette_disc_draw(uint16_t x, uint16_t y, uint16_t r, uint8_t row) {
    ObjectHead& h = self();
    const AblRgb m = k_spot_colours[row & 3];
    const int t = task_timer(h);
    const AblRgb c = abl_rgb(m.r * t, m.g * t, m.b * t);
    const int outer = r + r / 2;
    // The sum is signed, so points left of or above the screen come out negative: 48 with a radius
    // of 123 reaches -75.
    auto at = [&](int32_t a, int radius) {
        return std::pair<float, float>{static_cast<float>(x + ((plat_geo_sin(a) * radius) >> 12)),
                                       static_cast<float>(y + ((plat_geo_cos(a) * radius) >> 12))};
    };
    if (!plat_prim_fits(sizeof(PrimDrawMode))) return;
    abl_layer_mode(h.layer, ABL_WORD_SUBTRACT);
    for (int k = 0; k < 32; k++) {
        if (!plat_prim_fits(sizeof(PrimGouraudTriangle))) return;
        const auto [x0, y0] = at(128 * k, r);
        const auto [x1, y1] = at(128 * (k + 1), r);
        auto* p = reinterpret_cast<PrimGouraudTriangle*>(g_prim_cursor);
        plat_init_gouraud_triangle(p);
        plat_set_semi_transparent(p, 1);
        p->head.r = c.r;
        p->head.g = c.g;
        p->head.b = c.b;
        p->v0 = {static_cast<float>(x), static_cast<float>(y), PRIM_DEFAULT_Z};
        p->v1 = {c.r, c.g, c.b, 0, x0, y0, PRIM_DEFAULT_Z};
        p->v2 = {c.r, c.g, c.b, 0, x1, y1, PRIM_DEFAULT_Z};
        abl_commit_layer(h.layer, sizeof(PrimGouraudTriangle));
    }
    // 32 steps of 128 make the full 4096 turn. The inner edge reuses the angles and radius of the
    // triangles, so ring and disc meet without a gap.
    for (int k = 0; k < 32; k++) {
        if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
        const auto [x0, y0] = at(128 * k, r);
        const auto [x1, y1] = at(128 * (k + 1), r);
        const auto [x2, y2] = at(128 * k, outer);
        const auto [x3, y3] = at(128 * (k + 1), outer);
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        q->head.r = c.r;
        q->head.g = c.g;
        q->head.b = c.b;
        q->v0 = {x0, y0, PRIM_DEFAULT_Z};
        q->v1 = {c.r, c.g, c.b, 0, x1, y1, PRIM_DEFAULT_Z};
        q->v2 = {1, 1, 1, 0, x2, y2, PRIM_DEFAULT_Z};
        q->v3 = {1, 1, 1, 0, x3, y3, PRIM_DEFAULT_Z};
        abl_commit_layer(h.layer, sizeof(PrimGouraudQuad));
    }
}

static void backdrop_start() {
    ObjectHead& h = self();
    set_layers(FRONT_LAYER);
    // At 3 the backdrop lies behind the actor and targets just moved to 2 and in front of the
    // usual 4. In formation 55 it goes to 7, behind that layer as well.
    h.layer = g_battle_formation == FORMATION_BEHIND_ALL ? 7 : 3;
    task_children(h) = 1;
    task_timer(h) = 0;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void backdrop_fade_in() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    // Reached in eight frames. The test is for equality, so the step above must divide 16.
    if (task_counter(h) != 16) return;
    task_children(h) = 0;
    task_sub_state(h)++;
}

static void backdrop_hold() {
    ObjectHead& h = self();
    if (!g_battle_task_owner || task_children(*g_battle_task_owner) > 1) return;
    task_children(h) = 1;
    task_sub_state(h)++;
}

static void backdrop_fade_out() {
    ObjectHead& h = self();
    // The timer falls from 16 by 2 and the counter by 1, so the spots are gone after eight frames
    // and the backdrop after sixteen. The zero check stops the byte from wrapping.
    if (task_timer(h) != 0) task_timer(h) = static_cast<uint8_t>(task_timer(h) - 2);
    if (--task_counter(h) != 0) return;
    set_layers(USUAL_LAYER);
    abl_owner_child_ended();
    btl_task_free_current();
}

static const BattleTaskFn k_backdrop_steps[] = {
    backdrop_start,             // 0
    backdrop_fade_in,           // 1
    abl_state_timer_up1_to_16,  // 2
    backdrop_hold,              // 3: every sprite has gone
    backdrop_fade_out,          // 4
};

static void abl_effect_101_backdrop() {
    abl_run_with_model_table(MODEL_TABLE, k_backdrop_steps, std::size(k_backdrop_steps));
    // The last step frees the task, so whether to draw is asked after the steps have run.
    if (!abl_current_shown()) return;
    abl_backdrop_draw();
    abl_vignette_disc_draw(48, 16, 82, 0);
    abl_vignette_disc_draw(300, 0, 128, 1);
    abl_vignette_disc_draw(64, 240, 108, 2);
    abl_vignette_disc_draw(320, 240, 92, 3);
}

static const BattleTaskFn k_backdrop_states[] = {abl_effect_101_backdrop};

void abl_effect_101() { dispatch(k_backdrop_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// A sprite (pool record): work_word its heading, counter its speed

static void sprite_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_ahead_of(g_action_actor_record, 0x10000, 0, 64 << 16);
    int32_t heading = 0;
    // The launcher was centred on the targets at the start, so this heading points from the
    // sprite's place to them.
    if (const ObjectHead* launcher = g_battle_task_owner)
        heading = plat_geo_atan2(static_cast<float>(launcher->x - h.x), static_cast<float>(launcher->z - h.z));
    const int spread = plat_rand() & 255;
    // Up to 255 of 4096, about 22 degrees, to one side for odd sprites and to the other for even
    // ones.
    h.work_word = (task_children(h) & 1) ? heading + spread : heading - spread;
    abl_sprite_setup({2, 1, 0, 4, 1, 0, 0, false, 2});
    h.sprite_v_offset = 128;
    h.layer = FRONT_LAYER;
    fld_set_animation(0);
    task_counter(h) = 12;
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void step_along(int speed) {
    ObjectHead& h = self();
    // Positions are 16.16, so speed 12 is 4096 * 12 = 49152, three quarters of a unit a frame, and
    // speed 4 a quarter.
    h.x += plat_geo_sin(h.work_word) * speed;
    h.z += plat_geo_cos(h.work_word) * speed;
}

static void sprite_fly() {
    ObjectHead& h = self();
    fld_advance_animation();
    h.scale_x += 2048;
    h.scale_y += 512;
    step_along(task_counter(h));
    // Speed drops on odd frames of the shared counter, so going from 12 to 4 takes 15 or 16 frames
    // depending on the frame the sprite began.
    if (g_frame_counter & 1) task_counter(h)--;
    if (task_counter(h) == 4) task_sub_state(h)++;
}

static void sprite_spread() {
    ObjectHead& h = self();
    fld_advance_animation();
    h.scale_x += 2048;
    h.scale_y += 2048;
    step_along(4);
    // Still holds the 16 set in sprite_start, since the flight does not touch it.
    if (--task_timer(h) != 0) return;
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_sprite_steps[] = {sprite_start, sprite_fly, sprite_spread};

static void sprite() {
    abl_run_with_model_table(MODEL_TABLE, k_sprite_steps, std::size(k_sprite_steps));
    if (abl_current_shown()) fld_queue_sprite();
}
