// Abilities 93 and 195: the target group darkens and is afflicted while eight warm glows spread
// on the ground round its centre and sixteen pillars of light rise one after another about it.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/strands/strands.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

// A launcher moves to the middle of the target group, starts one task for each target still
// present and fills this pool with glow and pillar records, which it runs itself after its own
// step. Records and target tasks reach the launcher through g_battle_task_owner and lower its two
// counts as they end. Those counts set the order: glows hold until only glows are left, the target
// marks wait for a glow to end, and the launcher finishes when both counts are zero. A failed
// spawn or take is not counted, so nothing waits for it.
BattleTask g_abl_093_pool[ABL_093_POOL_COUNT];

static ObjectHead& self() { return *g_current_object; }


uint8_t abl_093_pool_alloc() {
    // 255 stands for a full pool, so a valid index has to stay below it.
    BattleTask* t = abl_pool_take(g_abl_093_pool, ABL_093_POOL_COUNT);
    return t ? static_cast<uint8_t>(t - g_abl_093_pool) : 255;
}

void abl_093_center_on_targets() {
    const AblGroup group = abl_strands_group();
    int64_t sx = 0, sz = 0, sh = 0, n = 0;
    for (int id = group.first; id <= group.last; id++) {
        if (btl_combatant_is_out(id)) continue;
        const ObjectHead* h = btl_combatant_head(id);
        // Positions are averaged in steps of 512 measured from 16384: shifted values 16484 and
        // 16584 give 100 and 200, mean 150, and the launcher lands on 16534 << 9.
        sx += (h->x >> 9) - 16384;
        sz += (h->z >> 9) - 16384;
        sh += h->height;
        n++;
    }
    // With all targets out there is no mean to take, so the launcher keeps its position and the
    // division by zero is avoided.
    if (n == 0) return;
    ObjectHead& o = self();
    o.x = static_cast<int32_t>(static_cast<uint32_t>(sx / n + 16384) << 9);
    o.z = static_cast<int32_t>(static_cast<uint32_t>(sz / n + 16384) << 9);
    o.height = static_cast<int32_t>(sh / n);
}

// The launcher: timer counts the live type-77 tasks, param the live pool records, substep the
// glows actually taken (what the glows and the marks wait for).

static uint8_t glows_taken(const ObjectHead& launcher) { return task_parameter(const_cast<ObjectHead&>(launcher)); }

static void abl_launch_093_start() {
    ObjectHead& h = self();
    // The pool is static and may still hold an earlier cast's records, so it is emptied before the
    // loop below takes from it.
    for (BattleTask& t : g_abl_093_pool) {
        t.head.flags = 0;
        task_state(t.head) = task_sub_state(t.head) = 0;
    }
    abl_093_center_on_targets();
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h)++;
    const AblGroup group = abl_strands_group();
    for (int id = group.first; id <= group.last; id++) {
        if (btl_combatant_is_out(id)) continue;
        // An enemy's id is stored less 3, so id 5 becomes slot 2; target_code turns the slot back
        // into a combatant code.
        const int slot = group.enemies ? id - 3 : id;
        BattleTask* t = abl_spawn_effect_uncounted(77);
        if (!t) continue;
        task_sub_state2(t->head) = static_cast<uint8_t>(slot);
        task_timer(t->head) = 16;
        task_timer(h)++;
    }
    uint8_t glows = 0;
    for (int i = 0; i < 24; i++) {
        const uint8_t k = abl_093_pool_alloc();
        if (k == 255) continue;
        ObjectHead& r = g_abl_093_pool[k].head;
        if (i < 8) {
            task_state(r) = 0;
            task_parameter(r) = static_cast<uint8_t>(i);
            glows++;
        } else {
            task_state(r) = 1;
            task_children(r) = static_cast<uint8_t>(i - 8);
            // Pillar 0 waits 24 frames and pillar 15 waits 8 x 18 = 144, so they start 8 frames
            // apart and the longest delay still fits a byte.
            task_timer(r) = static_cast<uint8_t>(8 * (i - 8 + 3));
        }
        task_sub_state(r) = 0;
        task_children(h)++;
    }
    // The number really taken, not a fixed 8: glow_hold compares the live record count with it for
    // equality, and a wrong number would leave the glows holding.
    task_parameter(h) = glows;
    abl_clut_copy_colours(ABL_CLUT_ROW, 0, 256, 0);
    sys_play_se(0x100);
}

static void abl_launch_093_finish() {
    ObjectHead& h = self();
    // The pool runs after this step, so the end of the last record is seen here on the following
    // call.
    if (task_children(h) != 0 || task_timer(h) != 0) return;
    abl_finish_launcher();
}

static const BattleTaskFn k_launcher_states[] = {
    abl_launch_093_start,   // 0
    abl_launch_093_finish,  // 1
};

static void abl_093_pool_run();

void abl_launch_093() {
    // The state step comes first, so records filled by the start step already run in the same
    // call.
    dispatch(k_launcher_states, task_state(self()));
    abl_pool_run(g_abl_093_pool, ABL_093_POOL_COUNT, abl_093_pool_run);
}

// Effect type 77, one a present target: step its slot in the group, timer the delay.

static uint8_t target_code(const ObjectHead& h) {
    return abl_strands_slot_code(abl_strands_group(), task_sub_state2(const_cast<ObjectHead&>(h)));
}

static void abl_effect_077_afflict() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    const uint8_t code = target_code(h);
    if (ObjectHead* target = btl_combatant_head(code)) {
        // Effects already running on the target are stopped first, so the darkening starts alone.
        sys_stop_object_palette_effects(target);
        sys_start_palette_effect(target, -8, -8, -8, 1);
    }
    btl_inflict_condition(code, 0x10);
    task_sub_state(h)++;
}

// Once the first glows have ended; with no glow taken, once every record has.
static void abl_effect_077_mark() {
    ObjectHead& h = self();
    const ObjectHead* launcher = g_battle_task_owner;
    if (launcher) {
        const uint8_t left = task_children(const_cast<ObjectHead&>(*launcher));
        // With 8 glows and 16 pillars the count falls from 24 to 8 as the pillars end and this
        // still waits; the first glow to end makes it 7 and lets the target through. With no glows
        // the first test holds for any count, which is why zero has its own test.
        if (left >= glows_taken(*launcher) && left != 0) return;
    }
    const uint8_t code = target_code(h);
    btl_mark_targets_hit(code);
    if (ObjectHead* target = btl_combatant_head(code)) sys_stop_object_palette_effects(target);
    abl_attach_combatant_tint(code);
    task_sub_state(h)++;
}

static void abl_effect_077_end() {
    // Gives back the count added at the spawn; without it the launcher would not finish.
    if (ObjectHead* launcher = g_battle_task_owner) task_timer(*launcher)--;
    btl_task_free_current();
}

static const BattleTaskFn k_077_steps[] = {
    abl_effect_077_afflict,  // 0: 16 frames
    abl_effect_077_mark,     // 1
    abl_effect_077_end,      // 2
};

static void abl_effect_077_run() { dispatch(k_077_steps, task_sub_state(self())); }

static const BattleTaskFn k_077_states[] = {abl_effect_077_run};

void abl_effect_077() { dispatch(k_077_states, task_state(self())); }

// Pool records: an offset of radius R along direction D is (sin D, cos D) x R / 8 in 16.16.

static void place_off_launcher(int32_t angle, int32_t radius) {
    ObjectHead& h = self();
    const ObjectHead* launcher = g_battle_task_owner;
    if (!launcher) return;
    // A full sine is 4096, so radius 192 straight along x moves the record 4096 x 192 / 8 = 98304,
    // which is 192 steps of 512.
    h.x = launcher->x + plat_geo_sin(angle) * radius / 8;
    h.z = launcher->z + plat_geo_cos(angle) * radius / 8;
}

static void record_ended() {
    // The glows, the marks and the launcher all wait on this count, so a record has to pass here
    // exactly once.
    if (ObjectHead* launcher = g_battle_task_owner) task_children(*launcher)--;
    abl_clear_current_task();
}

// Ground glow: substep its direction, counter the radius inset, param a free-running phase.

static int32_t glow_angle() { return (task_parameter(self()) & 7) * 512; }

static void glow_start() {
    ObjectHead& h = self();
    // The inset is 0, 16, 32 or 48, which puts the glows 144 to 192 out at the start and keeps
    // their circle uneven.
    task_counter(h) = static_cast<uint8_t>((plat_rand() & 3) * 16);
    place_off_launcher(glow_angle(), 192 - task_counter(h));
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    // A random starting phase keeps the glows from pulsing in unison.
    task_children(h) = static_cast<uint8_t>(plat_rand() & 255);
    task_timer(h) = 0;
    task_sub_state(h)++;
}

static void glow_spread() {
    ObjectHead& h = self();
    // Placed before the timer moves, so the last radius is 8 x 15 + 192 = 312 less the inset. The
    // timer then rests at 16, the full brightness for the hold.
    place_off_launcher(glow_angle(), 8 * task_timer(h) + 192 - task_counter(h));
    if (++task_timer(h) == 16) task_sub_state(h)++;
}

// Until every pillar has ended: only the glows are left.
static void glow_hold() {
    const ObjectHead* launcher = g_battle_task_owner;
    // Equality is enough because the glows start together and spend equal time in their steps, so
    // they all see the match before one of them ends.
    if (launcher && task_children(const_cast<ObjectHead&>(*launcher)) != glows_taken(*launcher)) return;
    task_sub_state(self())++;
}

static void glow_fade() {
    // The timer is also the brightness, so the glow ends just as it reaches black.
    if (--task_timer(self()) == 0) record_ended();
}

static const BattleTaskFn k_glow_steps[] = {glow_start, glow_spread, glow_hold, glow_fade};

// Swings between 240 and 272: 4096 / 256 gives 16 either way, and 32 phases of 128 make a full
// turn.
static int32_t glow_p(uint8_t phase) { return 256 + plat_geo_sin((phase & 31) * 128) / 256; }

static void abl_093_draw_glow_disc() {
    const int t = task_timer(self());
    // The timer peaks at 16, giving (160, 144, 32) here and (160, 64, 32) at the rim, so the
    // products fit a byte.
    const uint8_t centre[3] = {static_cast<uint8_t>(10 * t), static_cast<uint8_t>(9 * t), static_cast<uint8_t>(2 * t)};
    const uint8_t rim[3] = {static_cast<uint8_t>(10 * t), static_cast<uint8_t>(4 * t), static_cast<uint8_t>(2 * t)};
    abl_strands_ground_fan(16, glow_p(task_children(self())), centre, rim, false);
}

// A halo that fades outward from the disc's rim.
static void abl_093_draw_glow_ring() {
    const int t = task_timer(self());
    const uint8_t phase = task_children(self());
    const uint8_t rim[3] = {static_cast<uint8_t>(10 * t), static_cast<uint8_t>(4 * t), static_cast<uint8_t>(2 * t)};
    // The disc's own radius and rim colour are passed again so that the two meet without a seam.
    abl_strands_ground_halo(16, 384 + (plat_geo_sin((phase & 31) * 128) >> 8), glow_p(phase), rim);
}

static void glow_run() {
    ObjectHead& h = self();
    dispatch(k_glow_steps, task_sub_state(h));
    task_children(h)++;
    // A record ended by its step must not be drawn, and returning before the matrix is set keeps
    // the set and the pop paired.
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_set_current_matrix();
    abl_093_draw_glow_disc();
    abl_093_draw_glow_ring();
    plat_geo_pop_matrix();
}

// Pillar: param its index (then its brightness), timer its delay (then its height), counter its
// half-width.

static void pillar_start() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    place_off_launcher(static_cast<int32_t>(plat_rand() & 7) * 512, 256);
    if (g_battle_task_owner) h.height = g_battle_task_owner->height;
    // Read before the brightness overwrites it below. Only odd pillars sound: 1, 3 and 5 play 257,
    // 258 and 259, and 7 begins again at 257.
    const uint8_t index = task_children(h);
    if (index & 1) sys_play_se(static_cast<uint16_t>(257 + (index >> 1) % 3));
    task_children(h) = 16;
    task_timer(h) = 0;
    task_counter(h) = 64;
    task_sub_state(h)++;
}

static void pillar_shoot() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 32);
    // Six steps of 32 from 0 land exactly on 192; the test is for equality, so a changed step must
    // still land on it.
    if (task_timer(h) == 192) task_sub_state(h)++;
}

static void pillar_linger() {
    ObjectHead& h = self();
    task_timer(h) = static_cast<uint8_t>(task_timer(h) + 2);
    // Sixteen frames narrow the half-width from 64 to 48 and lift the height from 192 to 224.
    if (--task_counter(h) == 48) task_sub_state(h)++;
}

static void pillar_fade() {
    ObjectHead& h = self();
    // Sixteen more frames bring the height to 240, still within a byte, while the half-width falls
    // to 32 and the brightness to 0.
    task_timer(h)++;
    task_counter(h)--;
    if (--task_children(h) == 0) record_ended();
}

static const BattleTaskFn k_pillar_steps[] = {pillar_start, pillar_shoot, pillar_linger, pillar_fade};

static void pillar_quad(float left, float right, float top, float bottom, const uint8_t (&grey)[2], uint8_t v_top,
                        uint8_t v_bottom) {
    const ObjectHead& h = self();
    // With no room left in the packet buffer the quad is dropped.
    if (!plat_prim_fits(sizeof(PrimGouraudTexturedQuad))) return;
    auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
    plat_init_gouraud_textured_quad(q);
    plat_set_semi_transparent(q, 1);
    q->v0.x = left;
    q->v0.y = top;
    q->v1.x = right;
    q->v1.y = top;
    q->v2.x = left;
    q->v2.y = bottom;
    q->v3.x = right;
    q->v3.y = bottom;
    q->v0.z = q->v1.z = q->v2.z = q->v3.z = PRIM_DEFAULT_Z;
    q->v0.u = q->v2.u = 64;
    q->v1.u = q->v3.u = 192;
    q->v0.v = q->v1.v = v_top;
    q->v2.v = q->v3.v = v_bottom;
    q->v0.word = plat_clut_word(0, 506);
    q->v1.word = plat_texture_page_word(1, 1, 832, 256);
    // The first grey lights the top corners and the second the bottom ones, which lets the
    // pillar's cap fade upward.
    q->head.r = q->head.g = q->head.b = grey[0];
    q->v1.r = q->v1.g = q->v1.b = grey[0];
    q->v2.r = q->v2.g = q->v2.b = grey[1];
    q->v3.r = q->v3.g = q->v3.b = grey[1];
    fld_add_prim_at_row(h.x, h.z, 0, sizeof(PrimGouraudTexturedQuad));
}

static void abl_093_draw_pillar() {
    ObjectHead& h = self();
    const float x = h.screen_x, y = h.screen_y;
    const float height = task_timer(h), w = task_counter(h);
    const uint8_t b = static_cast<uint8_t>(8 * task_children(h));
    abl_draw_mode_at_row(h.x, h.z, 0, 0xB5);
    // The body spans texture rows 64 to 255 at whatever height, so it stretches as the pillar
    // grows. The 16-pixel cap above shares row 64 and brightness b at the seam and falls to 1 at
    // its top.
    pillar_quad(x - w, x + w, y - height, y, {b, b}, 64, 255);
    pillar_quad(x - w, x + w, y - height - 16, y - height, {1, b}, 48, 64);
}

static void pillar_run() {
    ObjectHead& h = self();
    dispatch(k_pillar_steps, task_sub_state(h));
    // In sub-state 0 the pillar is still waiting and has not been placed.
    if (!(h.flags & OBJ_ACTIVE) || task_sub_state(h) == 0) return;
    abl_project_current();
    abl_093_draw_pillar();
}

static const BattleTaskFn k_pool_states[] = {glow_run, pillar_run};

static void abl_093_pool_run() { dispatch(k_pool_states, task_state(self())); }
