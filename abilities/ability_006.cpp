// Ability 6: four comets home in on the target; the first bursts into eight flame pillars around
// it over a ground glow, the others vanish on arrival.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// Sends four comets from the launcher to the target, where the first sets off flames and a glow.
// One effect type serves all three: task_state picks the kind, task_sub_state its progress, and
// task_children is an index for comets and flames. Comet 0 inflicts the condition and spawns the
// flames and the glow as the launcher's children before it ends itself, so the launcher stays busy
// until they are done. A comet's velocity fields hold angles, with 4096 to the full turn.
static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t COMET_TYPE = 83;
constexpr uint8_t COMETS = 4;
constexpr uint8_t FLAMES = 8;

// ---------------------------------------------------------------------------------------------
// Launcher 109

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
    for (uint8_t i = 0; i < COMETS; i++) {
        BattleTask* t = abl_spawn_effect(COMET_TYPE);
        if (!t) continue;
        task_children(t->head) = i;
        // Timers of 1 to 4 start the comets one frame apart. comet_launch() counts down before it
        // tests, so the first needs a 1.
        task_timer(t->head) = static_cast<uint8_t>(i + 1);
    }
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,                      // 0
    abl_launch_finish_mark_when_idle,  // 1
};

void abl_launch_006() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Comets (type 83, state 0)

static float at_x(int x, int32_t angle, int radius) {
    // Sine and cosine are scaled by 4096, hence the shift. Sine goes to x and cosine to y, so
    // angle 0 points along +y and 1024 along +x.
    return static_cast<float>(x + ((plat_geo_sin(angle) * radius) >> 12));
}
static float at_y(int y, int32_t angle, int radius) {
    return static_cast<float>(y + ((plat_geo_cos(angle) * radius) >> 12));
}

struct Rgb {
    uint8_t r, g, b;
};

// One quad about the comet's screen position; corner i at (radius, angle) of the table, a radius
// of 0 being the centre.
static void comet_quad(const int (&radius)[4], const int32_t (&angle)[4], const Rgb (&colour)[4]) {
    const ObjectHead& o = self();
    auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
    plat_init_gouraud_quad(q);
    plat_set_semi_transparent(q, 1);
    const float x[4] = {at_x(o.screen_x, angle[0], radius[0]), at_x(o.screen_x, angle[1], radius[1]),
                        at_x(o.screen_x, angle[2], radius[2]), at_x(o.screen_x, angle[3], radius[3])};
    const float y[4] = {at_y(o.screen_y, angle[0], radius[0]), at_y(o.screen_y, angle[1], radius[1]),
                        at_y(o.screen_y, angle[2], radius[2]), at_y(o.screen_y, angle[3], radius[3])};
    q->head.r = colour[0].r;
    q->head.g = colour[0].g;
    q->head.b = colour[0].b;
    q->v0 = {x[0], y[0], PRIM_DEFAULT_Z};
    q->v1 = {colour[1].r, colour[1].g, colour[1].b, 0, x[1], y[1], PRIM_DEFAULT_Z};
    q->v2 = {colour[2].r, colour[2].g, colour[2].b, 0, x[2], y[2], PRIM_DEFAULT_Z};
    q->v3 = {colour[3].r, colour[3].g, colour[3].b, 0, x[3], y[3], PRIM_DEFAULT_Z};
    sys_commit_primitive(3, sizeof(PrimGouraudQuad));
}

// The head: two quads from the tip at h + 512 back along the heading, the centre third.
static void comet_head(const Rgb (&first)[4], const Rgb (&second)[4]) {
    const int32_t h = self().vertical_velocity;
    // The two quads mirror each other about h + 512: h + 560 and h + 464 lie 48 to either side of
    // it, h + 1024 and h lie 512 to either side.
    comet_quad({64, 56, 0, 8}, {h + 512, h + 560, 0, h + 1024}, first);
    comet_quad({64, 56, 0, 8}, {h + 512, h + 464, 0, h}, second);
}

static void abl_draw_lead_comet() {
    const int32_t h = self().vertical_velocity;
    sys_commit_draw_mode(3, 85, 1);
    const Rgb green = {16, 64, 16}, grey = {64, 64, 64};
    // Three quads run from h + 1024 round to h + 4096, the three quarters of the turn that the
    // head leaves open. The middle one, k = 4, has its outer corner at h + 2560, exactly opposite
    // the tip, and reaches 24 instead of 16.
    for (int k = 2; k <= 6; k += 2) {
        const int outer = k == 4 ? 24 : 16;
        comet_quad({outer, 8, 8, 0}, {(k + 1) * 512 + h, k * 512 + h, (k + 2) * 512 + h, 0},
                   {green, green, green, grey});
    }
    sys_commit_draw_mode(3, 53, 1);
    const Rgb blue = {32, 32, 224};
    comet_head({blue, blue, {224, 224, 224}, blue}, {blue, blue, {128, 128, 128}, blue});
}

static void abl_draw_comet() {
    sys_commit_draw_mode(3, 53, 1);
    const Rgb bright = {16, 16, 96}, dim = {16, 16, 48};
    comet_head({bright, bright, dim, dim}, {bright, bright, dim, dim});
}

static int32_t heading_to(const ObjectHead& from, const ObjectHead& to) {
    return plat_geo_atan2(static_cast<float>(to.x - from.x), static_cast<float>(to.z - from.z));
}

static void comet_launch() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    ObjectHead* target = abl_aim_record();
    if (g_battle_task_owner) {
        h.x = g_battle_task_owner->x;
        h.z = g_battle_task_owner->z;
        h.height = g_battle_task_owner->height + (128 << 16);
    }
    // Must come before the screen angle below, which needs the comet's screen position at its new
    // place.
    abl_project_current();
    // velocity_x holds the heading on the map, velocity_z later the heading of the frame before,
    // and vertical_velocity the angle on screen.
    h.velocity_x = heading_to(h, *target);
    h.velocity_z = 0;
    const int32_t screen = plat_geo_atan2(static_cast<float>(target->screen_x - h.screen_x),
                                          static_cast<float>(target->screen_y - h.screen_y));
    // comet_head() adds the 512 back for the tip, so the tip lies on the measured screen angle
    // itself.
    h.vertical_velocity = (screen - 512) & 0xFFF;
    sys_play_se(0x100);
    task_timer(h) = 32;
    task_sub_state(h)++;
}

static void comet_spin() {
    ObjectHead& h = self();
    // 32 frames of 128 make 4096, one full turn, so the comet leaves the spin at the angle it came
    // with.
    h.vertical_velocity += 128;
    if (--task_timer(h) != 0) return;
    // The longer hold adds to the later start: comet i begins to fly after i + 1 + 32 + 12 + i
    // runs, 45 for comet 0 and 51 for comet 3, so they leave two frames apart.
    task_timer(h) = static_cast<uint8_t>(task_children(h) + 12);
    task_sub_state(h)++;
}

static void comet_hold() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    sys_play_se(0x101);
    task_sub_state(h)++;
}

static void comet_fly() {
    ObjectHead& h = self();
    ObjectHead* target = abl_aim_record();
    abl_move_toward_record(target, 128, 96);
    // The old heading is kept before the new one is taken from the moved position, so the two can
    // be compared across this step. The limits 1536 and 2560 are half a turn less and plus an
    // eighth.
    h.velocity_z = h.velocity_x;
    h.velocity_x = heading_to(h, *target);
    // A heading that turned back means the comet went past: it counts as arrived.
    if (!abl_current_in_square_of_object(target, 0x20000) &&
        !abl_heading_overshot(h.velocity_z, h.velocity_x, 1536, 2560))
        return;
    // Tied to comet 0 so that four arrivals inflict the condition once.
    if (task_children(h) == 0) btl_inflict_condition(g_battle_target, 0x10);
    task_sub_state(h)++;
}

static void comet_arrive() {
    ObjectHead& h = self();
    if (task_children(h) != 0) {
        abl_effect_end_child();
        return;
    }
    // The flames and the glow are the launcher's children, counted there.
    for (uint8_t k = 0; k < FLAMES; k++) {
        // Comet 0 is still a child of the launcher while it spawns these, so the launcher cannot
        // find itself idle between comets and flames.
        BattleTask* t = abl_spawn_sibling(COMET_TYPE);
        if (!t) continue;
        task_state(t->head) = 1;
        task_children(t->head) = k;
        // Random delays of 1 to 16 frames keep the flames from rising together.
        task_timer(t->head) = static_cast<uint8_t>(1 + (plat_rand() & 15));
    }
    if (BattleTask* t = abl_spawn_sibling(COMET_TYPE)) task_state(t->head) = 2;
    sys_play_se(0x102);
    task_timer(h) = 16;
    task_sub_state(h)++;
}

static const BattleTaskFn k_comet_steps[] = {
    comet_launch,          // 0
    comet_spin,            // 1
    comet_hold,            // 2
    comet_fly,             // 3
    comet_arrive,          // 4
    abl_effect_end_timer,  // 5
};

static void comet() {
    dispatch(k_comet_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_project_current();
    if (task_children(self()) == 0)
        abl_draw_lead_comet();
    else
        abl_draw_comet();
}

// ---------------------------------------------------------------------------------------------
// Flames (state 1) and the ground glow (state 2)

static void abl_draw_flame() { abl_draw_ray_quad(128, 32, 1); }

static void flame_place() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const ObjectHead* target = abl_aim_record();
    // 512 is an eighth of a turn. Flame 1 gets 0xC000 x 2896 / 4096, about 34750, on both x and z.
    // The product stays below 2^28, so it fits 32 bits.
    const int32_t a = task_children(h) * 512;
    // Three quarters of a cell around the target in eight directions.
    h.x = target->x + 0xC000 * plat_geo_cos(a) / 4096;
    h.z = target->z + 0xC000 * plat_geo_sin(a) / 4096;
    h.height = target->height;
    // The delay is used up; from here the timer counts upwards for flame_rise().
    task_timer(h) = 0;
    task_counter(h) = 4;
    task_sub_state(h)++;
}

static void flame_rise() {
    ObjectHead& h = self();
    if (g_frame_counter & 1) task_counter(h)++;
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 16);
    // Reached after eight frames. The test is for equality, so the step of 16 has to divide 128.
    // Four of those frames are odd, which takes the counter from 4 to 8.
    if (task_timer(h) == 128) task_sub_state(h)++;
}

static const BattleTaskFn k_flame_steps[] = {
    flame_place,          // 0
    flame_rise,           // 1
    abl_end_fade_timer8,  // 2
};

static void flame() {
    dispatch(k_flame_steps, task_sub_state(self()));
    if (!abl_current_shown()) return;
    abl_project_current();
    abl_draw_flame();
}

static void abl_draw_ground_glow() {
    const uint8_t t = task_timer(self());
    // At its full 16 the timer gives 128 and 32. From 32 on, 8 * t would wrap in its byte.
    const uint8_t centre[3] = {static_cast<uint8_t>(8 * t), static_cast<uint8_t>(2 * t), 1};
    const uint8_t rim[3] = {1, 1, 1};
    abl_draw_ground_fan(16, 0x100, 256, centre, rim, 0x35);
}

static void glow_place() {
    ObjectHead& h = self();
    abl_place_at(abl_aim_record(), false);
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void glow_grow() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 4);
    // Four steps of 4 get here; a step that skipped 16 would let the glow grow on.
    if (task_timer(h) == 16) task_sub_state(h)++;
}

static const BattleTaskFn k_glow_steps[] = {
    glow_place,                // 0
    glow_grow,                 // 1
    abl_wait_owner_param_one,  // 2: the launcher's last child
    abl_effect_end_timer,      // 3
};

static void ground_glow() {
    dispatch(k_glow_steps, task_sub_state(self()));
    // Leaves before the matrix is set, so the set and the pop below stay paired.
    if (!abl_current_shown()) return;
    abl_set_current_matrix();
    abl_draw_ground_glow();
    plat_geo_pop_matrix();
}

static const BattleTaskFn k_comet_states[] = {
    comet,        // 0
    flame,        // 1
    ground_glow,  // 2
};

void abl_effect_083() { dispatch(k_comet_states, task_state(self())); }
