// Ability 222: a large sprite falls straight onto the centre of the targets over a growing
// shadow; at the impact eight dust squares fly out and the view tilts back and forth, a second
// blow flashes a red lens of light across the screen, and the sprite widens and fades.
#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// One effect type plays four roles, chosen by its task state: the falling sprite, its shadow, the
// dust and the lens flash. The launcher makes the first two together with equal waits, so that the
// shadow is full-grown at the moment of impact. The falling sprite then leads, spawning the dust
// at the impact and the lens at the second blow as its siblings under the launcher. These effects
// are placed from the launcher's position, and it ends only when its child count shows that they
// are gone.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t MASS_TYPE = 96;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;
constexpr uint8_t DUST_SQUARES = 8;

// These values go into the task state and index k_mass_states, so the two must keep the same
// order.
enum : uint8_t { FALLING = 0, SHADOW = 1, DUST = 2, LENS = 3 };

// ---------------------------------------------------------------------------------------------
// Launcher 133

static void spawn(uint8_t role) {
    if (BattleTask* t = abl_spawn_effect(MASS_TYPE)) {
        task_state(t->head) = role;
        // The falling sprite and the shadow both spend this on their first step and so start in
        // step with each other.
        task_timer(t->head) = 16;
    }
}

static void launch_start() {
    ObjectHead& h = self();
    abl_centre_current_on_targets();
    // Gives the launcher the screen position that lens_start later copies for the flash.
    abl_project_current();
    // Must come before the spawns, which add to it.
    task_children(h) = 0;
    task_timer(h) = 16;
    task_state(h)++;
    // Each counts itself: a child that was not made never keeps the launcher waiting.
    spawn(SHADOW);
    spawn(FALLING);
    abl_clut_copy_translucent_rows(16);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_sound_after_timer,      // 1
    abl_launch_finish_mark_when_idle,  // 2
};

void abl_launch_222() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// The falling sprite (state 0): vel_h its height over the launcher, work_word the fall step

static int32_t launcher_height() { return g_battle_task_owner ? g_battle_task_owner->height : 0; }

static void falling_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    h.vertical_velocity = 1920 << 16;
    h.work_word = 96 << 16;
    abl_place_at(g_battle_task_owner, false);
    h.height = launcher_height() + h.vertical_velocity;
    abl_sprite_setup({26, 1, 0, 4, 1, 0, 0, false, 2});
    fld_set_animation(0);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void falling_drop() {
    ObjectHead& h = self();
    // Sixteen steps of 96 take 1536 off the 1920, so the drop stops with the sprite 384 units
    // above the launcher's height.
    h.vertical_velocity -= h.work_word;
    h.height = launcher_height() + h.vertical_velocity;
    if (--task_timer(h) != 0) return;
    sys_play_se(257);
    for (uint8_t j = 0; j < DUST_SQUARES; j++)
        if (BattleTask* t = abl_spawn_sibling(MASS_TYPE)) {
            task_state(t->head) = DUST;
            // The direction, one of eight, which dust_out turns into an angle in steps of 512, an
            // eighth of a turn.
            task_children(t->head) = j;
        }
    abl_view_shake(ABL_VIEW_TILT, 20);
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void falling_shake() {
    ObjectHead& h = self();
    // The impact left the tilt at 20. The timer starts at an even 8, so the first frame here
    // swings to -20 and the sign changes on every frame after.
    abl_view_shake(ABL_VIEW_TILT, (task_timer(h) & 1) ? 20 : -20);
    if (--task_timer(h) != 0) return;
    abl_view_shake_end(ABL_VIEW_TILT);
    // With the 8 frames of shaking, the second blow comes 30 frames after the impact.
    task_timer(h) = 22;
    task_sub_state(h)++;
}

static void falling_blow() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_play_se(258);
    if (BattleTask* t = abl_spawn_sibling(MASS_TYPE)) task_state(t->head) = LENS;
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.blend_mode = 1;
    h.colour_r = h.colour_g = h.colour_b = 64;
    task_timer(h) = 12;
    task_sub_state(h)++;
}

static void falling_widen() {
    ObjectHead& h = self();
    abl_add_colour(-16);
    // Only the horizontal scale grows, so the sprite stretches sideways and keeps its height.
    h.scale_x += 0x1800;
    // An exact match, so the red value must enter this step as a multiple of 16. Starting from 64,
    // it would take 12 steps: 64 - 192 = -128. The value passes through zero and wraps on the way.
    if (static_cast<int8_t>(h.colour_r) == -128) abl_effect_end_child();
}

static const BattleTaskFn k_falling_steps[] = {
    falling_start,                // 0
    falling_drop,                 // 1
    falling_shake,                // 2
    falling_blow,                 // 3
    abl_step_start_fade_colours,  // 4
    falling_widen,                // 5
};

static void falling() {
    abl_run_with_model_table(SPRITE_MODEL_TABLE, k_falling_steps, std::size(k_falling_steps));
    if (!abl_current_shown()) return;
    abl_project_current();
    fld_queue_sprite();
}

// ---------------------------------------------------------------------------------------------
// The shadow (state 1): the low word of vel_h its radius

static void shadow_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_at(g_battle_task_owner, false);
    // The field serves as the radius here and must start at zero for shadow_grow to add to.
    h.vertical_velocity = 0;
    task_timer(h) = 0;
    // Holds the full shadow beyond the 30 frames between the impact and the second blow.
    task_counter(h) = 38;
    task_sub_state(h)++;
}

static void shadow_grow() {
    ObjectHead& h = self();
    // Sixteen steps of 6 give radius 96, over the same 16 frames as the sprite's drop.
    h.vertical_velocity += 6;
    if (++task_timer(h) == 16) task_sub_state(h)++;
}

static const BattleTaskFn k_shadow_steps[] = {
    shadow_start,                 // 0
    shadow_grow,                  // 1: to radius 96
    abl_state_counter_down_next,  // 2
    abl_effect_end_timer,         // 3: darkening away
};

static void shadow() {
    dispatch(k_shadow_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    ObjectHead& h = self();
    abl_set_current_matrix();
    const int radius = static_cast<int16_t>(h.vertical_velocity);
    // The growth timer doubles as brightness: 16 gives 64. The last step uses the same timer to
    // darken the shadow, so shadow_grow must leave it at 16.
    const uint8_t grey = static_cast<uint8_t>(task_timer(h) * 4);
    abl_053_draw_shadow(radius, grey, 5);
    abl_draw_shadow_ring(radius, grey, 5);
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// A dust square (state 2): vel_x its distance, param its direction of 8

static void dust_out() {
    ObjectHead& h = self();
    // The distance grows by one a frame through both spread and fade. The place is worked out
    // afresh from the launcher each time, so no error builds up.
    h.velocity_x++;
    abl_place_round_owner(task_children(h) * 512, h.velocity_x);
}

static void dust_spread() {
    dust_out();
    if (--task_timer(self()) == 0) task_sub_state(self())++;
}

static void dust_fade() {
    dust_out();
    // The counter is also the brightness drawn, so the square dims as it runs out.
    if (--task_counter(self()) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_dust_steps[] = {
    abl_state_dust_start,  // 0
    dust_spread,           // 1
    dust_fade,             // 2
};

static void dust() {
    dispatch(k_dust_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_dust_square_draw(static_cast<uint8_t>(task_counter(self()) * 8), 0x35, ABL_AT_ROW);
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// The lens flash (state 3): param its thickness, timer its brightness

static void lens_start() {
    ObjectHead& h = self();
    if (const ObjectHead* launcher = g_battle_task_owner) {
        h.screen_x = launcher->screen_x;
        h.screen_y = launcher->screen_y;
    }
    // Done by the lens, so the targets react at the second blow and not at the impact.
    btl_inflict_condition(g_battle_target, 0x10);
    task_children(h) = 8;
    // Brightness starts at zero, and the next step raises it to 16 before the hold.
    task_timer(h) = 0;
    task_counter(h) = 4;
    task_sub_state(h)++;
}

static void lens_hold() {
    ObjectHead& h = self();
    if (--task_counter(h) != 0) return;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void lens_widen() {
    ObjectHead& h = self();
    // Sixteen frames of 4 take the thickness from 8 to 72; the fade goes on at the same rate to
    // 136.
    task_children(h) = static_cast<uint8_t>(task_children(h) + 4);
    if (--task_counter(h) == 0) task_sub_state(h)++;
}

static void lens_fade() {
    ObjectHead& h = self();
    task_children(h) = static_cast<uint8_t>(task_children(h) + 4);
    // The brightness itself is the countdown, so the lens ends in the frame it would go dark.
    if (--task_timer(h) == 0) abl_effect_end_child();
}

static const BattleTaskFn k_lens_steps[] = {
    lens_start,             // 0
    abl_state_timer_to16,   // 1
    lens_hold,              // 2
    lens_widen,             // 3
    lens_fade,              // 4
};

static VertCXYZ lens_vertex(float x, float y, uint8_t r, uint8_t g, uint8_t b) { return VertCXYZ{r, g, b, 0, x, y, PRIM_DEFAULT_Z}; }

// A horizontal lens of light across 512 pixels about the screen position, white along the
// middle and red toward its edges, half a sine thick.
static void abl_lens_flash_draw() {
    ObjectHead& h = self();
    const int c = task_children(h), t = task_timer(h);
    // At the full timer of 16 these are 240 and 128. Above 17 the first would no longer fit in a
    // byte.
    const uint8_t bright = static_cast<uint8_t>(15 * t), pink = static_cast<uint8_t>(8 * t);
    sys_commit_draw_mode(2, 0x35, 1);
    for (int k = 0; k < 32; k++) {
        const float x0 = static_cast<float>(h.screen_x - 256 + 16 * k), x1 = x0 + 16;
        // The 32 columns span half a turn, 0 to 2048, so the lens closes to a point at both ends
        // and is thickest in the middle, at column 16.
        const int32_t s0 = plat_geo_sin(64 * k), s1 = plat_geo_sin(64 * k + 64);
        for (int side : {1, -1}) {
            const float y = static_cast<float>(h.screen_y);
            // The side is applied after the division, so the upper and lower halves mirror each
            // other exactly. At mid-screen the core reaches c pixels from the middle line and the
            // edge 2 * c.
            const float core0 = y + static_cast<float>(side * ((s0 * c) / 4096)), core1 = y + static_cast<float>(side * ((s1 * c) / 4096));
            const float edge0 = y + static_cast<float>(side * ((s0 * 2 * c) / 4096)), edge1 = y + static_cast<float>(side * ((s1 * 2 * c) / 4096));
            const VertCXYZ quads[2][4] = {
                {lens_vertex(x0, y, bright, bright, bright), lens_vertex(x1, y, bright, bright, bright),
                 lens_vertex(x0, core0, bright, pink, pink), lens_vertex(x1, core1, bright, pink, pink)},
                {lens_vertex(x0, core0, bright, pink, pink), lens_vertex(x1, core1, bright, pink, pink),
                 lens_vertex(x0, edge0, 1, 1, 1), lens_vertex(x1, edge1, 1, 1, 1)},
            };
            for (const auto& v : quads) {
                // The quad is written in place at the cursor, so room is checked first. When it
                // runs out, the rest of the lens is dropped for this frame.
                if (!plat_prim_fits(sizeof(PrimGouraudQuad))) return;
                auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
                plat_init_gouraud_quad(q);
                plat_set_semi_transparent(q, 1);
                q->head.r = v[0].r;
                q->head.g = v[0].g;
                q->head.b = v[0].b;
                // The first vertex's colour is held in the packet head, set above, so only its
                // position goes here; the other three carry their own colours.
                q->v0 = {v[0].x, v[0].y, v[0].z};
                q->v1 = v[1];
                q->v2 = v[2];
                q->v3 = v[3];
                sys_commit_primitive(2, sizeof(PrimGouraudQuad));
            }
        }
    }
}

static void lens() {
    dispatch(k_lens_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    // Drawn twice: the additive blend doubles its brightness.
    abl_lens_flash_draw();
    abl_lens_flash_draw();
}

static const BattleTaskFn k_mass_states[] = {
    falling,  // 0
    shadow,   // 1
    dust,     // 2
    lens,     // 3
};

void abl_effect_096() { dispatch(k_mass_states, task_state(self())); }
