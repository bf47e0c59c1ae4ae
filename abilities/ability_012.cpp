// Ability 12: three spinning cards are thrown at each present combatant the target code means
// (one combatant, or every present member of a side), each marking its own combatant at every
// hit; then the caster's HP is halved (at least 1 stays).
#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/media/sound_driver.h"
#include "field/map/map_window.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"

static ObjectHead& self() { return *g_current_object; }

constexpr uint8_t CARD_TYPE = 55;
constexpr uint8_t REACTION_STATE = 6;  // the combatant's hit reaction

// ---------------------------------------------------------------------------------------------
// Launcher 71

static void spawn_card(uint8_t combatant, uint8_t slot) {
    ObjectHead& h = self();
    const uint8_t thrown = task_children(h);
    BattleTask* t = abl_spawn_effect(CARD_TYPE);
    if (!t) return;
    task_sub_state2(t->head) = combatant;
    task_parameter(t->head) = slot;
    // 8 frames apart in the order they were thrown.
    task_timer(t->head) = static_cast<uint8_t>(1 + 8 * thrown);
}

static void launch_start() {
    ObjectHead& h = self();
    abl_place_at(g_battle_task_owner, true);
    task_children(h) = 0;
    // A card for each target that is not out, by the rule the hit goes by: one combatant for
    // its own code, a side's present members for a group.
    const BattleTargets t = btl_present_targets(g_battle_target);
    for (int i = 0; i < t.count; i++) {
        const uint8_t id = t.ids[i];
        spawn_card(id, static_cast<uint8_t>(btl_is_party(id) ? id : id - PARTY_COMBATANTS));
    }
    abl_clut_copy_range(ABL_CLUT_ROW, 0, 256, true);
    task_state(h)++;
}

static void launch_end() {
    if (task_children(self()) != 0) return;
    // The cards marked their combatants; the launcher only takes its price.
    const CombatantView caster = btl_combatant(g_action_actor);
    if (btl_is_party(g_action_actor) || btl_is_enemy(g_action_actor)) {
        *caster.hp = static_cast<uint16_t>(*caster.hp >> 1);
        if (*caster.hp == 0) *caster.hp = 1;
    }
    btl_task_finish();
}

static const BattleTaskFn k_launcher_states[] = {
    launch_start,  // 0
    launch_end,    // 1
};

void abl_launch_012() { dispatch(k_launcher_states, task_state(self())); }

// ---------------------------------------------------------------------------------------------
// Cards (type 55)

constexpr uint8_t VACATED = 11;
constexpr uint8_t END = 10;

static uint8_t card_combatant() { return task_sub_state2(self()); }
static ObjectHead* card_target() { return btl_combatant_head(card_combatant()); }

// The card in front of the caster (the launcher's place), `cells` away, at a new picture.
static void hold_out(int32_t cells) {
    ObjectHead& h = self();
    abl_place_ahead_of(g_battle_task_owner, cells, 0, 256 << 16);
    task_children(h) = static_cast<uint8_t>(plat_rand() & 7);
    task_timer(h) = 16;
    task_counter(h) = 0;
    task_sub_state(h)++;
}

static void card_appear() {
    if (--task_timer(self()) == 0) hold_out(0x20000);
}

static void card_fly() {
    ObjectHead& h = self();
    if (g_frame_counter & 1) task_counter(h)++;
    ObjectHead* target = card_target();
    if (!target || btl_combatant_is_out(card_combatant())) {
        // Where it stood, in projection units, for the flight to nowhere.
        if (target) {
            h.velocity_x = (target->x >> 9) - 16384;
            h.velocity_z = (target->z >> 9) - 16384;
            h.vertical_velocity = ((target->height >> 16) + 192) >> 1;
        }
        task_sub_state(h) = VACATED;
        return;
    }
    abl_move_toward_record(target, 192, 64);
    if (!abl_current_in_square_of_object(target, 0x8000)) return;
    g_battle_flags |= BF_NO_HIT_SPARK;
    btl_mark_targets_hit(card_combatant());
    sys_play_se(0x203);
    if (g_battle_task_owner)
        h.velocity_x = plat_geo_atan2(static_cast<float>(g_battle_task_owner->x - h.x),
                                      static_cast<float>(g_battle_task_owner->z - h.z));
    h.vertical_velocity = 64;
    h.work_word = -8;
    task_sub_state(h)++;
}

static void card_bounce() {
    ObjectHead& h = self();
    task_counter(h)++;
    h.x += 2 * plat_geo_sin(h.velocity_x);
    h.z += 2 * plat_geo_cos(h.velocity_x);
    h.vertical_velocity += h.work_word;
    h.height += static_cast<int32_t>(static_cast<uint32_t>(h.vertical_velocity) << 16);
    if (--task_timer(h) == 0) task_sub_state(h)++;
}

static void card_rearm() {
    ObjectHead& h = self();
    if (btl_combatant_is_out(card_combatant())) {
        task_sub_state(h) = END;
        return;
    }
    const ObjectHead* target = card_target();
    if (target && target->mode == REACTION_STATE) return;
    hold_out(0x10000);
}

static void card_vacated() {
    ObjectHead& h = self();
    if (g_frame_counter & 1) task_counter(h)++;
    abl_move_toward_point(h.velocity_x, h.velocity_z, h.vertical_velocity, 48);
    if (--task_timer(h) == 0) task_sub_state(h)--;
}

// Three throws, each fly, bounce and re-arm; then the end, and the flight to a vacated place.
static const BattleTaskFn k_card_steps[] = {
    card_appear,           // 0
    card_fly,              // 1
    card_bounce,           // 2
    card_rearm,            // 3
    card_fly,              // 4
    card_bounce,           // 5
    card_rearm,            // 6
    card_fly,              // 7
    card_bounce,           // 8
    card_rearm,            // 9
    abl_effect_end_child,  // 10
    card_vacated,          // 11
};

// Blend 0 opaque, 1 additive.
static void abl_draw_card(int blend) {
    ObjectHead& h = self();
    const int c = task_counter(h);
    const int32_t angles[4] = {((c - 3) & 15) * 256, ((c - 5) & 15) * 256, ((c + 3) & 15) * 256, ((c + 5) & 15) * 256};
    const int p = task_children(h) & 7;
    const uint8_t texels[4][2] = {{static_cast<uint8_t>(32 * p), 0}, {static_cast<uint8_t>(32 * p + 31), 0},
                                  {static_cast<uint8_t>(32 * p), 64}, {static_cast<uint8_t>(32 * p + 31), 64}};
    abl_draw_mode_at_row(h.x, h.z, 2, static_cast<uint16_t>((blend << 5) | 0x15));
    auto* q = reinterpret_cast<PrimTexturedQuad*>(g_prim_cursor);
    plat_init_textured_quad(q);
    plat_set_semi_transparent(q, blend);
    for (int i = 0; i < 4; i++) {
        q->v[i].x = static_cast<float>(h.screen_x + ((plat_geo_cos(angles[i]) * 36) >> 12));
        q->v[i].y = static_cast<float>(h.screen_y + ((plat_geo_sin(angles[i]) * 36) >> 12));
        q->v[i].u = texels[i][0];
        q->v[i].v = texels[i][1];
    }
    q->v[0].word = plat_clut_word(0, 506);
    q->v[1].word = plat_texture_page_word(1, blend, 832, 256);
    q->head.r = q->head.g = q->head.b = static_cast<uint8_t>(8 * task_timer(h));
    fld_add_prim_at_row(h.x, h.z, 2, sizeof(PrimTexturedQuad));
}

void abl_effect_055() {
    dispatch(k_card_steps, task_sub_state(self()));
    ObjectHead& h = self();
    if (!(h.flags & OBJ_ACTIVE)) return;
    const uint8_t step = task_sub_state(h);
    // The card is hidden while it is held out and waits; the bounces are additive.
    if (step == 0 || step == END || (step % 3 == 0 && step < END)) return;
    abl_project_current();
    abl_draw_card(step < END && step % 3 == 2 ? 1 : 0);
}
