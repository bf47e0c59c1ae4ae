// Ability 116: the shower of streaks.
#include "abilities/magic/ability_116.h"

#include <cstring>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/magic/magic_draw.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "core/media/camera.h"
#include "core/media/commit.h"
#include "core/media/sound_driver.h"
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/random.h"

// Runs one cast as four states: set up, wait out the caster's animation, shower, drain. Each
// shower frame starts up to eight streaks in this global pool, then draws and moves the live ones;
// afterwards the pool is only stepped until it is empty and the task finishes. The size fits
// exactly: a streak lives 16 frames, counting the one it starts in, and 16 x 8 = 128.
AblStreakRecord g_abl116_streaks[ABL_116_STREAK_COUNT];

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t SHOWER_FRAMES = 120;
constexpr int STREAKS_A_FRAME = 8;
constexpr uint8_t STREAK_LAYER = 3;

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, false);
    abl_add_height(h.height, 256);
    // Starting a streak looks only at in_use, so clearing that flag is enough to empty the pool.
    for (AblStreakRecord& s : g_abl116_streaks) s.in_use = 0;
    abl_caster_set_animation(1);
    task_state(h)++;
}

static void launch_cast() {
    ObjectHead& h = self();
    if (!abl_caster_animation_ended()) return;
    task_timer(h) = SHOWER_FRAMES;
    task_state(h)++;
    sys_play_sound_effect(256);
}

// Two cells ahead in world z, spread left and right; they always fly towards increasing z.
static void start_streak(const ObjectHead& h) {
    AblStreakRecord* s = nullptr;
    for (AblStreakRecord& r : g_abl116_streaks)
        if (!r.in_use) {
            s = &r;
            break;
        }
    if (!s) return;
    // From -256 to 255. With -256 the head starts at x - 0x20000, the tail at x - 0x10000, and the
    // step is -0x8000: half the head-to-tail distance, as step_z is in z. So a streak slides along
    // its own line, and the shower fans out from a point 0x20000 behind the launcher in z.
    const int32_t spread = (plat_rand() & 511) - 256;
    // The tail colour is never set later, so this is what makes it black; in_use must be set after
    // it.
    std::memset(s, 0, sizeof *s);
    s->in_use = 1;
    s->life = 16;
    s->head_x = h.x + 512 * spread;
    s->head_z = h.z + 0x20000;
    s->head_h = h.height;
    s->tail_x = h.x + 256 * spread;
    s->tail_z = h.z;
    s->tail_h = h.height;
    // Cut to a byte, the product keeps only the random number's lowest bit: odd gives 128, even
    // gives 0.
    s->head_r = static_cast<uint8_t>(plat_rand() * 128);
    s->head_g = static_cast<uint8_t>(plat_rand() * 128);
    s->head_b = static_cast<uint8_t>(plat_rand() * 128);
    s->step_x = 128 * spread;
    s->step_z = 0x10000;
    s->step_h = 0;
}

static void launch_shower() {
    ObjectHead& h = self();
    for (int i = 0; i < STREAKS_A_FRAME; i++) start_streak(h);
    abl_116_step_streaks();
    if (--task_timer(h) != 0) return;
    task_state(h)++;
    // The hit is marked as the last streaks start; they still have 15 frames to fly.
    btl_mark_targets_hit(g_battle_target);
    sys_play_sound_effect(257);
}

static void launch_last_streaks() {
    if (!abl_116_step_streaks()) btl_task_finish();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,         // 0
    launch_cast,          // 1
    launch_shower,        // 2
    launch_last_streaks,  // 3
};

void abl_launch_116() { dispatch(k_launcher_states, task_state(self())); }

// Each streak is a quad two sixteenths of a cell wide, bright at its head and black at its tail,
// projected through the field camera.
bool abl_116_step_streaks() {
    sys_commit_draw_mode(STREAK_LAYER, plat_texture_page_word(0, 1, 704, 256), 0);
    // The camera is loaded for the streaks alone; what other tasks draw keeps its own matrix.
    plat_geo_push_matrix();
    sys_load_camera_view();
    bool any = false;
    for (AblStreakRecord& s : g_abl116_streaks) {
        if (!s.in_use) continue;
        // Set before life is counted down, so the call that draws the last streak still answers
        // true and the launcher finishes one frame later.
        any = true;
        const int32_t corners[4][3] = {
            {s.head_x + 0x1000, s.head_z, s.head_h},
            {s.head_x - 0x1000, s.head_z, s.head_h},
            {s.tail_x + 0x1000, s.tail_z, s.tail_h},
            {s.tail_x - 0x1000, s.tail_z, s.tail_h},
        };
        auto* q = reinterpret_cast<PrimGouraudQuad*>(g_prim_cursor);
        plat_init_gouraud_quad(q);
        plat_set_semi_transparent(q, 1);
        VertXYZ v[4];
        for (int i = 0; i < 4; i++) sys_project_world_point(corners[i], &v[i]);
        q->v0 = v[0];
        q->v1 = {s.head_r, s.head_g, s.head_b, 0, v[1].x, v[1].y, v[1].z};
        q->v2 = {s.tail_r, s.tail_g, s.tail_b, 0, v[2].x, v[2].y, v[2].z};
        q->v3 = {s.tail_r, s.tail_g, s.tail_b, 0, v[3].x, v[3].y, v[3].z};
        q->head.r = s.head_r;
        q->head.g = s.head_g;
        q->head.b = s.head_b;
        sys_commit_primitive(STREAK_LAYER, sizeof(PrimGouraudQuad));
        s.head_x += s.step_x;
        s.head_z += s.step_z;
        s.head_h += s.step_h;
        s.tail_x += s.step_x;
        s.tail_z += s.step_z;
        s.tail_h += s.step_h;
        if (--s.life == 0) s.in_use = 0;
    }
    plat_geo_pop_matrix();
    return any;
}
