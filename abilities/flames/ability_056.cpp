// Ability 56: a double of the caster fades over to the target group, sets off a dome and a
// ground flash, fades back, and the caster is left out of action with no HP.
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "abilities/flames/flames.h"
#include "battle/actors/enemy_actions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/commit.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/draw_pass.h"
#include "platform/dispatch.h"
#include "platform/geometry.h"
#include "platform/packets.h"

// Plays out a self-sacrifice with one launcher task and up to three type-85 tasks that it owns.
// The launcher centres itself on the targets, hides the caster and spawns a double, then waits for
// its child count to fall to 0. The double fades out at the caster, fades in at the launcher's
// place, spawns the dome and the ground flash there, and fades back once both have ended. Only
// then does the launcher show the caster again, mark the targets hit and zero the caster's HP. The
// task state picks a type-85 task's role and the sub-state its progress.
static ObjectHead& self() { return *g_current_object; }

static void launch_start() {
    ObjectHead& h = self();
    abl_centre_current_on_targets();
    task_children(h) = 0;
    task_timer(h) = 0;
    task_state(h) = 1;
    abl_turn_combatant(8, 0);
    if (BattleTask* twin = abl_spawn_caster_copy(85)) task_state(twin->head) = 3;
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 32, true);
    // The 32 copied entries are two 16-colour palettes. The first entry of each is cleared after
    // the copy, which would otherwise overwrite it; a CLUT entry of 0 draws as transparent.
    g_clut_image[ABL_CLUT_ROW][0] = g_clut_image[ABL_CLUT_ROW][16] = 0;
    abl_take_caster_palette(false);
    if (ObjectHead* caster = abl_caster()) caster->flags |= OBJ_HIDDEN;
}

static void launch_sacrifice() {
    ObjectHead& h = self();
    // The double, the dome and the flash must all have ended. If no double could be spawned the
    // count is still 0, so the sacrifice goes ahead on the next run and the caster does not stay
    // hidden.
    if (task_children(h) != 0) return;
    ObjectHead* caster = abl_caster();
    if (caster) caster->flags = static_cast<uint8_t>(caster->flags & ~OBJ_HIDDEN);
    abl_palette_restore_work_row();
    abl_turn_combatant(28, 0);
    btl_mark_targets_hit(g_battle_target);
    const CombatantView c = btl_combatant(g_action_actor);
    if (c.head) {
        c.head->mode = 6;
        c.head->state = 4;
    }
    if (c.hp) *c.hp = 0;
    // Assigned, not or-ed in, so every other status bit the caster had is dropped.
    if (c.status) *c.status = STATUS_OUT;
    if (caster) sys_stop_object_palette_effects(caster);
    task_state(h) = 2;
}

static const BattleTaskFn k_launcher_states[] = {launch_start, launch_sacrifice, btl_task_finish};

void abl_launch_056() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Type 85, states 0 and 1: the dome. aux_a (carrier) keeps the radius the sub-state set.

static void dome_rise() {
    ObjectHead& h = self();
    if (task_timer(h) == 4) btl_inflict_condition(g_battle_target, 0x10);
    // Timer 0 to 11 gives radii 0 to 308 in steps of 28.
    h.carrier = 28 * task_timer(h);
    if (++task_timer(h) == 12) task_sub_state(h)++;
}

static void dome_spread() {
    ObjectHead& h = self();
    // Takes over at timer 12 with 4 * 12 + 288 = 336, which is also 28 * 12, so the growth slows
    // without a jump. The last radius, at timer 39, is 444.
    h.carrier = 4 * task_timer(h) + 288;
    task_counter(h)++;
    if (++task_timer(h) == 40) abl_effect_end_child();
}

static const BattleTaskFn k_dome_steps[] = {abl_step_copy_owner_position, dome_rise, dome_spread};

// The dome fades from the top down: band edge n is full until timer - 16 passes it.
static uint8_t dome_grey(int timer, int n) {
    // At timer 30, edge 4 has d = 10 and grey 129 - 80 = 49. At d = 16 the formula reaches 1, and
    // it stays there so that the byte cannot wrap.
    const int d = timer - 16 - n;
    if (d <= 0) return 129;
    return d < 17 ? static_cast<uint8_t>(129 - 8 * d) : 1;
}

// A point on a sphere, with 4096 angle units to a turn. The sine and cosine carry 12 fraction
// bits, hence the shifts.
static SVector ring_point(int32_t latitude, int32_t a, int radius) {
    const int ring = (plat_geo_cos(latitude) * radius) >> 12;
    return SVector{static_cast<int16_t>((plat_geo_sin(a) * ring) >> 12), static_cast<int16_t>((plat_geo_cos(a) * ring) >> 12),
                   static_cast<int16_t>((plat_geo_sin(latitude) * radius) >> 12), 0};
}

static void dome_draw() {
    ObjectHead& h = self();
    const int radius = h.carrier;
    const uint16_t page = plat_texture_page_word(0, 1, 832, 256), clut = plat_clut_word(0, 506);
    abl_set_current_matrix();
    for (int j = 1; j <= 8; j++) {
        // Band 1 starts at the pole (3072, cosine 0) and band 8 ends at 2048, level with the
        // centre: eight steps of 128 make a quarter turn. The 32 segments of 128 below close the
        // full circle.
        const int32_t u = 3072 - 128 * (j - 1);
        const uint8_t upper = dome_grey(task_timer(h), j), lower = dome_grey(task_timer(h), j - 1);
        // Room is checked for the draw mode and the quad together. When the packet buffer is full
        // the remaining bands draw nothing, but the matrix is still popped.
        for (int k = 1; k <= 32 && plat_prim_fits(sizeof(PrimDrawMode) + sizeof(PrimGouraudTexturedQuad)); k++) {
            const SVector v[4] = {ring_point(u - 128, 128 * (k - 1), radius), ring_point(u - 128, 128 * k, radius),
                                  ring_point(u, 128 * (k - 1), radius), ring_point(u, 128 * k, radius)};
            // Each quad is queued at the row of its own fourth corner, so the near and far sides
            // of the dome sort separately against the scene.
            const int32_t rx = h.x + (v[3].x << 9), rz = h.z + (v[3].y << 9);
            abl_draw_mode_at_row(rx, rz, 2, 53);
            auto* q = reinterpret_cast<PrimGouraudTexturedQuad*>(g_prim_cursor);
            plat_init_gouraud_textured_quad(q);
            plat_set_semi_transparent(q, 1);
            int32_t dq = 0;
            plat_geo_project4(&v[0], &v[1], &v[2], &v[3], &q->v0.x, &q->v1.x, &q->v2.x, &q->v3.x, &dq);
            plat_geo_store_z_gouraud_textured_quad(q);
            q->v0.u = q->v2.u = static_cast<uint8_t>(8 * k);
            q->v1.u = q->v3.u = static_cast<uint8_t>(8 * k + 8);
            // The byte cast wraps these: band 1 gives 352, stored as 96, and band 8 gives 296,
            // stored as 40.
            q->v0.v = q->v1.v = static_cast<uint8_t>((45 - j) * 8);
            q->v2.v = q->v3.v = static_cast<uint8_t>((46 - j) * 8);
            q->v0.word = clut;
            q->v1.word = page;
            q->head.r = q->head.g = q->head.b = upper;
            q->v1.r = q->v1.g = q->v1.b = upper;
            q->v2.r = q->v2.g = q->v2.b = lower;
            q->v3.r = q->v3.g = q->v3.b = lower;
            fld_add_prim_at_row(rx, rz, 2, sizeof(PrimGouraudTexturedQuad));
        }
    }
    plat_geo_pop_matrix();
}

static void dome_run() {
    ObjectHead& h = self();
    // The draw below reads the radius in this same frame, before dome_rise has first set it.
    if (task_sub_state(h) == 0) h.carrier = 0;
    dispatch(k_dome_steps, task_sub_state(h));
    if (abl_current_shown()) dome_draw();
}

// Type 85, state 2: the ground flash.

static void flash_spread() {
    ObjectHead& h = self();
    task_counter(h) = static_cast<uint8_t>(task_counter(h) + 2);
    if (++task_timer(h) == 12) task_sub_state(h)++;
}

static const BattleTaskFn k_flash_steps[] = {abl_step_copy_owner_position, flash_spread, abl_state_timer_to_30,
                                             abl_state_fade_counter_end};

// The two radius formulas meet at timer 12, where both give -576. The counter has then reached 24,
// so the centre colour peaks at 144, 192, 192; a counter above 31 would overflow 8 * c.
static void flash_draw() {
    ObjectHead& h = self();
    const int c = task_counter(h);
    // A negative radius only mirrors the rim.
    const int radius = task_sub_state(h) <= 1 ? -48 * task_timer(h) : -4 * (task_timer(h) + 132);
    const uint8_t centre[3] = {static_cast<uint8_t>(6 * c), static_cast<uint8_t>(8 * c), static_cast<uint8_t>(8 * c)};
    static const uint8_t k_rim[3] = {0, 0, 0};
    abl_set_current_matrix();
    abl_draw_ground_fan(16, 256, radius, centre, k_rim, 85);
    plat_geo_pop_matrix();
}

static void flash_run() {
    dispatch(k_flash_steps, task_sub_state(self()));
    if (self().flags & OBJ_ACTIVE) flash_draw();
}

// Type 85, state 3: the caster's double.

static void twin_take_palette() {
    ObjectHead& h = self();
    if (g_battle_task_owner) h.colour_table = g_battle_task_owner->colour_table;
    task_sub_state(h)++;
}

// The colour is a byte offset from normal: eight steps of -16 take it from 0 through 240 to 128,
// which is -128 or black. The test is for equality, so the offset must start on a multiple of 16.
// The move to the launcher happens while the double is black.
static void twin_fade_out() {
    ObjectHead& h = self();
    abl_add_colour(-16);
    if (h.colour_r != 128) return;
    abl_place_at(g_battle_task_owner, false);
    task_sub_state(h)++;
}

// Eight steps of +16 wrap the byte from 128 back to 0, the normal colour.
static void twin_fade_in() {
    ObjectHead& h = self();
    abl_add_colour(16);
    if (h.colour_r != 0) return;
    h.flags = static_cast<uint8_t>(h.flags & ~OBJ_SEMI_TRANSPARENT);
    h.blend_mode = 0;
    task_timer(h) = 8;
    task_sub_state(h)++;
}

// The caster (party: the double too) takes a pose; an enemy caster plays its animation 4.
static void twin_pose(uint8_t pose) {
    ObjectHead& h = self();
    if (btl_is_enemy(g_action_actor)) {
        btl_enemy_play_animation_by_id(g_action_actor, 4);
        return;
    }
    // The low three facing bits pick the direction within a pose group: pose 16 with facing 3 is
    // animation 19. This call poses the current object, the double; the next one poses the caster.
    fld_set_animation(static_cast<uint8_t>((h.facing & 7) + pose));
    abl_turn_combatant(pose, 4);
}

static void twin_blast() {
    ObjectHead& h = self();
    if (--task_timer(h) != 0) return;
    abl_spawn_sibling(85);  // the dome (state 0)
    if (BattleTask* flash = abl_spawn_sibling(85)) task_state(flash->head) = 2;
    sys_play_se(256);
    // The actor id indexes the party array only for a party member. The sound call works on the
    // current member, so that pointer is swapped and put back.
    if (btl_is_party(g_action_actor)) {
        PartyActor* saved = g_party_member_current;
        g_party_member_current = &g_party_actors[g_action_actor];
        btl_play_member_sound(0);
        g_party_member_current = saved;
    }
    twin_pose(16);
    task_timer(h) = 30;
    task_sub_state(h)++;
}

static void twin_hold() {
    ObjectHead& h = self();
    fld_advance_animation();
    if (--task_timer(h) != 0) return;
    h.flags |= OBJ_SEMI_TRANSPARENT;
    h.blend_mode = 1;
    h.colour_r = h.colour_g = h.colour_b = 0;
    task_sub_state(h)++;
}

static void twin_return() {
    ObjectHead& h = self();
    fld_advance_animation();
    abl_add_colour(-16);
    if (h.colour_r != 128) return;
    abl_place_at(g_action_actor_record, false);
    twin_pose(28);
    task_sub_state(h)++;
}

static void twin_vanish() {
    ObjectHead& h = self();
    // The double counts itself, so more than 1 means that the dome or the flash is still running.
    // Until they end it waits, black, at the caster's place.
    if (g_battle_task_owner && task_children(*g_battle_task_owner) > 1) return;
    abl_add_colour(16);
    if (h.colour_r != 0) return;
    abl_owner_child_ended();
    task_sub_state(h)++;
}

static const BattleTaskFn k_twin_steps[] = {twin_take_palette, abl_state_anim_end_black, twin_fade_out, twin_fade_in,
                                            twin_blast,        twin_hold,                twin_return,   twin_vanish,
                                            abl_effect_end};

static void twin_run() {
    dispatch(k_twin_steps, task_sub_state(self()));
    if (abl_current_shown()) fld_queue_sprite();
}

static const BattleTaskFn k_states[] = {dome_run, dome_run, flash_run, twin_run};

void abl_effect_085() { dispatch(k_states, task_state(self())); }
