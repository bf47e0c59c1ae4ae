// Abilities 226 and 227 (one handler; only their data files differ): a large sprite comes down
// at a slant from beside the targets over its shadow, leaving a trail of expanding rings; at the
// impact 32 glowing debris squares burst out in four waves and the view tilts back and forth.
#include "abilities/quakes/ability_226.h"

#include <iterator>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Rings and debris share these records. If the frame counter moves by one a frame, the 32-frame
// fall asks for 8 rings and the burst for 32 squares, so one use needs at most 40 of the 48.
BattleTask g_abl_pool_226[ABL_226_POOL_SIZE];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SPRITE_TYPE = 95;
constexpr uint32_t SPRITE_MODEL_TABLE = 0xE0000;
// Must not pass 32: k >> 3 indexes the four-entry wave tables, and k = 32 would read a fifth
// entry.
constexpr uint8_t DEBRIS = 32;
// Stored as a record's state and used as the index into k_record_states, so these values and that
// table's order must change together.
enum : uint8_t { DEBRIS_RECORD = 0, RING_RECORD = 1 };

// Debris by wave (k >> 3): red base and size; launch speed by k & 3, in height units per frame.
static const uint8_t k_red_base[4] = {96, 64, 32, 16};
static const uint8_t k_size[4] = {32, 36, 40, 44};
static const int32_t k_launch[4] = {48, 64, 32, 80};

// ---------------------------------------------------------------------------------------------
// Launcher 135 and 147

static void launch_start() {
    ObjectHead& h = self();
    // The pool is run right after this state in the same call, so records left from an earlier use
    // would be stepped again.
    abl_pool_clear(g_abl_pool_226, ABL_226_POOL_SIZE);
    abl_centre_current_on_targets();
    abl_project_current();
    // Set before the spawn below, since the sprite places itself relative to this object.
    h.facing = abl_side_facing();
    task_children(h) = 0;
    task_timer(h) = 16;
    task_state(h)++;
    abl_spawn_effect(SPRITE_TYPE);
    sys_play_se(256);
    abl_clut_copy_translucent_rows(16);
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_step_count_down_flinch,        // 1
    abl_launch_finish_mark_when_idle,  // 2
};

static void pool_record();

void abl_launch_226() {
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_pool_226, ABL_226_POOL_SIZE, pool_record);
}

// ---------------------------------------------------------------------------------------------
// The falling sprite (type 95): vel_h its height over the launcher, work_word the fall step,
// param the shadow's radius, substep its live rings

static int32_t owner_height() { return g_battle_task_owner ? g_battle_task_owner->height : 0; }

static void sprite_start() {
    ObjectHead& h = self();
    // Holds a height above the launcher here, not a speed. It loses 48 units in each of 32 frames,
    // 2304 - 1536 = 768, so at the impact the sprite's origin is still 768 units up; ring_start
    // relies on that number.
    h.vertical_velocity = 2304 << 16;
    // The start is 0x20000 out, and 32 frames at 4096 cover just that distance (131072), so the
    // fall ends over the launcher's spot. Changing the distance, speed or timer alone moves the
    // impact.
    abl_place_ahead_of(g_battle_task_owner, 0x20000, 0, h.vertical_velocity);
    // A sixteenth of a cell per frame back toward the launcher.
    abl_set_turned_velocity(-4096, 0);
    h.work_word = 48 << 16;
    abl_sprite_setup({26, 1, 0, 4, 0, 0, 0, false, 0});
    fld_set_animation(0);
    task_parameter(h) = 0;
    task_children(h) = 0;
    task_timer(h) = 32;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void drop_ring() {
    BattleTask* r = abl_pool_take(g_abl_pool_226, ABL_226_POOL_SIZE);
    // With the pool full the ring is skipped and not counted, because ring_fade takes 1 back for a
    // ring that was really made.
    if (!r) return;
    task_state(r->head) = RING_RECORD;
    // ring_start decrements before it tests, so 1 starts the ring on its first run.
    task_timer(r->head) = 1;
    task_parameter(self())++;
}

static void burst_debris() {
    for (uint8_t k = 0; k < DEBRIS; k++) {
        BattleTask* r = abl_pool_take_sibling(g_abl_pool_226, ABL_226_POOL_SIZE);
        if (!r) continue;
        ObjectHead& d = r->head;
        // For example, k = 13 is wave 1 with direction 5: it waits until its fourth run, with red
        // base 64 and size 36.
        const int wave = k >> 3;
        task_state(d) = DEBRIS_RECORD;
        task_children(d) = static_cast<uint8_t>(k & 7);
        task_timer(d) = static_cast<uint8_t>(wave * 3 + 1);
        task_parameter(d) = k_red_base[wave];
        task_counter(d) = k_size[wave];
    }
}

static void sprite_fall() {
    ObjectHead& h = self();
    h.x += h.velocity_x;
    h.z += h.velocity_z;
    h.vertical_velocity -= h.work_word;
    h.height = owner_height() + h.vertical_velocity;
    // Reaches 6 * 32 = 192 at the impact, which still fits the byte.
    task_children(h) = static_cast<uint8_t>(task_children(h) + 6);
    if ((g_frame_counter & 3) == 0) drop_ring();
    if (--task_timer(h) != 0) return;
    burst_debris();
    abl_view_shake(ABL_VIEW_TILT, 20);
    sys_play_se(257);
    task_timer(h) = 8;
    task_sub_state(h)++;
}

static void sprite_shake() {
    ObjectHead& h = self();
    // The timer runs from 8 to 1, so the first tilt here is -20, opposite to the 20 given at the
    // impact, and the sign then alternates.
    abl_view_shake(ABL_VIEW_TILT, (task_timer(h) & 1) ? 20 : -20);
    if (--task_timer(h) != 0) return;
    abl_view_shake_end(ABL_VIEW_TILT);
    task_timer(h) = 60;
    task_sub_state(h)++;
}

static void sprite_fade() {
    ObjectHead& h = self();
    if (task_counter(h) != 0) task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    abl_add_colour(-8);
    // A colour that starts at 0 gets to -128 on the sixteenth run; the shadow, losing 2 from 16,
    // is already black by the eighth.
    if (static_cast<int8_t>(h.colour_r) == -128) abl_effect_end_child();
}

static const BattleTaskFn k_sprite_steps[] = {
    sprite_start,                 // 0
    sprite_fall,                  // 1
    sprite_shake,                 // 2
    abl_step_start_fade_colours,  // 3
    sprite_fade,                  // 4
};

void abl_effect_095() {
    abl_run_with_model_table(SPRITE_MODEL_TABLE, k_sprite_steps, std::size(k_sprite_steps));
    // Leaves before the matrix is set, so the pop at the end stays paired with it.
    if (!abl_current_shown()) return;
    ObjectHead& h = self();
    abl_project_current();
    fld_queue_sprite();
    // The shadow is drawn at the launcher's height, so it stays down while the sprite is still
    // above.
    abl_set_current_matrix_owner_height();
    const uint8_t grey = static_cast<uint8_t>(task_counter(h) * 4);
    abl_053_draw_shadow(task_children(h), grey, 5);
    abl_draw_shadow_ring(task_children(h), grey, 5);
    plat_geo_pop_matrix();
}

// ---------------------------------------------------------------------------------------------
// Debris (pool records of state 0, the launcher's): param its direction, vel_h its rising
// speed, work_word the gravity, step its brightness, substep its red base, counter its size

static void debris_move(int32_t step) {
    ObjectHead& h = self();
    // A full turn is 4096, so 256 is a sixteenth of it. Directions 0 to 7 give 3584, 3840, 0 and
    // on to 1280, a fan of just under half a turn; the mask wraps the negative results of 0 and 1.
    const int32_t a = ((task_children(h) - 2) & 15) * 256;
    // The sine peaks at 4096, so step 2 moves an eighth of a cell a frame: four cells during the
    // rise, then one more in the bounce at step 1.
    h.x += plat_geo_sin(a) * step;
    h.z += plat_geo_cos(a) * step;
    h.height += h.vertical_velocity;
    h.vertical_velocity += h.work_word;
}

static void debris_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_place_round_owner(((task_children(h) - 2) & 15) * 256, 24);
    h.height = owner_height();
    h.vertical_velocity = k_launch[task_children(h) & 3] << 16;
    // Speed v is gone after 16 frames and reversed by 32. Height moves before the speed changes,
    // so the sum is 32v - 31v = v: a launch of 48 peaks at 408 and ends 48 above its start.
    h.work_word = -(h.vertical_velocity / 16);
    task_sub_state2(h) = 16;
    task_timer(h) = 32;
    task_sub_state(h)++;
}

static void debris_rise() {
    ObjectHead& h = self();
    debris_move(2);
    if (--task_timer(h) != 0) return;
    // A second, shorter bounce.
    h.vertical_velocity = k_launch[task_children(h) & 3] << 16;
    // Twice the pull for half the time: a launch of 48 now peaks 216 above where the bounce began.
    h.work_word = -(h.vertical_velocity / 8);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static void debris_bounce() {
    ObjectHead& h = self();
    debris_move(1);
    // Falls from 16 to 0 over the bounce's 16 frames, so the brightness runs out as the record is
    // freed.
    if (task_sub_state2(h) > 0) task_sub_state2(h)--;
    if (--task_timer(h) != 0) return;
    // The owner is told while this record is still the current task; clearing comes last.
    abl_owner_child_ended();
    abl_clear_current_task();
}

static const BattleTaskFn k_debris_steps[] = {
    debris_start,   // 0
    debris_rise,    // 1
    debris_bounce,  // 2
};

static void abl_debris_square_draw() {
    ObjectHead& h = self();
    const uint8_t v = task_sub_state2(h);
    // Red keeps its base while v fades: the first wave goes from (112, 16, 16) to (96, 0, 0).
    abl_draw_screen_square(0x35, task_counter(h), 0, 128, plat_clut_word(0, 482), 1,
                           static_cast<uint8_t>(task_parameter(h) + v), v, v);
}

static void debris() {
    dispatch(k_debris_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_project_current();
    abl_debris_square_draw();
}

// ---------------------------------------------------------------------------------------------
// A ring (pool records of state 1, the sprite's): it follows the falling sprite, sinking; vel_h
// its sinking speed, timer its size

static void follow_owner() {
    ObjectHead& h = self();
    // Without an owner the ring keeps its last place and goes on sinking.
    if (g_battle_task_owner) {
        h.x = g_battle_task_owner->x;
        h.z = g_battle_task_owner->z;
    }
    h.height -= h.vertical_velocity;
}

static void ring_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    if (const ObjectHead* sprite = g_battle_task_owner) {
        h.facing = sprite->facing;
        h.x = sprite->x;
        h.z = sprite->z;
        // Takes off the 768 units the sprite keeps at the impact, so a ring dropped then starts at
        // the launcher's height and earlier ones start higher.
        h.height = sprite->height - (768 << 16);
    }
    h.vertical_velocity = 6 << 16;
    // The timer counts up from here as the size: 8 to 24 while growing, then to 32 while fading,
    // so the inner radius goes from 192 to 576 to 768.
    task_timer(h) = 8;
    task_counter(h) = 16;
    task_sub_state(h)++;
}

static void ring_grow() {
    ObjectHead& h = self();
    follow_owner();
    if (++task_timer(h) == 24) task_sub_state(h)++;
}

static void ring_fade() {
    ObjectHead& h = self();
    task_timer(h)++;
    // Must start even, since the test below is for exactly 0; 16 gives eight fading frames.
    task_counter(h) = static_cast<uint8_t>(task_counter(h) - 2);
    follow_owner();
    if (task_counter(h) != 0) return;
    if (g_battle_task_owner) task_parameter(*g_battle_task_owner)--;
    abl_clear_current_task();
}

static const BattleTaskFn k_ring_steps[] = {
    ring_start,  // 0
    ring_grow,   // 1
    ring_fade,   // 2
};

// 32 segments of a glowing crater wall: the inner edge on the ground, the outer one raised;
// each segment after its own additive mode, ordered by its inner ground point.
static void abl_crater_ring_draw() {
    ObjectHead& h = self();
    const int r_in = task_timer(h) * 24, r_out = task_timer(h) * 32;
    static const uint8_t k_outer[3] = {1, 1, 1};
    // At full strength, 16, this is (192, 96, 96). The outer edge stays almost black, which adds
    // next to nothing, so the wall melts into the background.
    const uint8_t inner[3] = {static_cast<uint8_t>(task_counter(h) * 12), static_cast<uint8_t>(task_counter(h) * 6),
                              static_cast<uint8_t>(task_counter(h) * 6)};
    auto point = [](int32_t a, int r, int16_t up) {
        return SVector{static_cast<int16_t>((plat_geo_sin(a) * r) >> 12), static_cast<int16_t>((plat_geo_cos(a) * r) >> 12), up, 0};
    };
    // 32 steps of 128 make 4096, a full turn, so the last segment meets the first.
    for (int j = 1; j <= 32; j++) {
        // Room for the mode and its quad is asked for together, so a mode is not queued without
        // its quad. When space runs out, the rest of the ring is left out this frame.
        if (!plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudQuad))) return;
        const int32_t a0 = 128 * (j - 1), a1 = 128 * j;
        const SVector inner1 = point(a1, r_in, 0);
        // Here y is the second ground axis and the third component is height, negative upward. One
        // radius unit is 512 map units, so 128 make a cell.
        const int32_t x = h.x + inner1.x * 512, z = h.z + inner1.y * 512;
        abl_draw_mode_at_row(x, z, 0, 0x35);
        const SVector v[4] = {point(a0, r_out, -64), point(a1, r_out, -64), point(a0, r_in, 0), inner1};
        abl_project_gouraud_quad(v, k_outer, inner, false);
        fld_add_prim_at_row(x, z, 0, sizeof(PrimGouraudQuad));
    }
}

static void ring() {
    dispatch(k_ring_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_crater_ring_draw();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_record_states[] = {
    debris,  // 0
    ring,    // 1
};

static void pool_record() { dispatch(k_record_states, task_state(self())); }
