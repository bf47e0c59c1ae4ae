// The scripted-battle callbacks of the species: after the enemy chose its action (0), when a
// hit on it is resolved (1), and every frame (2). Those of formations 16 and 25 belong to the
// formations' own scripts.
#include "battle/scripted/scripted.h"
#include "battle/species/species.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "platform/random.h"

#include <array>

namespace {

constexpr uint16_t LEAVING_MARK = 0xFFFF;

// ---- leaving by a jump (species 2 and 40)

void jump_when_marked(bool with_sound) {
    EnemyCombatant& e = sp_self();
    if (e.hp != LEAVING_MARK) return;
    g_action_kind = ACTION_RUN_AWAY;
    enemy_work(e.head) = 0;
    if (with_sound) sys_play_sound_effect(0x602);
}
void chosen_2() { jump_when_marked(true); }
void chosen_40() { jump_when_marked(false); }

// The hit has already taken its HP: what is left decides.
void hit_marks_leaving() {
    EnemyCombatant& e = sp_self();
    if (e.hp == LEAVING_MARK || e.hp > e.stats.max_hp / 4) return;
    g_battle_script_work |= 0x1;
    e.hp = LEAVING_MARK;
}

// ---- single species

// The hit plays as an evasion: nothing of it is taken.
void hit_6() {
    EnemyCombatant& e = sp_self();
    const int hp = e.hp + e.action.hp_change;
    e.hp = static_cast<uint16_t>(hp < 0 ? 0 : hp > e.stats.max_hp ? e.stats.max_hp : hp);
    e.action.hp_change = 0;
}

void cannot_fall() {
    EnemyCombatant& e = sp_self();
    if (e.hp == 0) e.hp = 1;
}

void hit_15() {
    EnemyCombatant& e = sp_self();
    if (g_battle_formation == 16 && g_action_actor == 8 && e.action.hp_change == 0) e.action.hp_change = 1;
    cannot_fall();
}

void target_redirect() {
    if (g_party_actors[0].state.action.target_code == 4) g_battle_target = 5;
}

void never_acts() { g_action_kind = 0; }

void hurt_sound() {
    if (sp_self().action.hp_change > 0) sys_play_sound_effect((plat_rand() & 1) ? 0x601 : 0x600);
}

void target_3() { g_battle_target = 3; }
void target_4() { g_battle_target = 4; }

void chosen_33() {
    if (g_battle_script_work & 0x8)
        g_action_kind = 0;
    else
        g_battle_target = 3;
}
void hit_33() { g_battle_script_work |= 0x20; }

// The flow is held while a fade runs: once it has ended, the battle goes on.
void release_hold(bool show_field_enemy) {
    if (!(g_battle_flags & BF_HOLD) || g_fade_busy) return;
    if (show_field_enemy) btl_show_field_enemy_actor(0);
    g_battle_flags &= static_cast<uint16_t>(~BF_HOLD);
    g_field_draw_flags = 0;
}
void every_frame_31() { release_hold(true); }
void every_frame_42() { release_hold(false); }

}  // namespace

namespace {

using CallbackSet = std::array<SpeciesCallbackFn, 3>;

constexpr std::array<CallbackSet, ENEMY_SPECIES_COUNT> callback_sets() {
    std::array<CallbackSet, ENEMY_SPECIES_COUNT> t{};
    t[2] = {chosen_2, hit_marks_leaving, nullptr};
    t[6] = {nullptr, hit_6, nullptr};
    t[14] = {btl_f16_species14_chosen, cannot_fall, nullptr};
    t[15] = {btl_f16_species15_chosen, hit_15, nullptr};
    t[18] = {btl_f16_species18_chosen, btl_f16_species18_hit, nullptr};
    t[22] = {target_redirect, nullptr, nullptr};
    t[23] = {target_redirect, nullptr, nullptr};
    t[24] = {target_redirect, nullptr, nullptr};
    t[25] = {never_acts, nullptr, nullptr};
    t[27] = {never_acts, hurt_sound, nullptr};
    t[31] = {btl_tutorial_species31_chosen, nullptr, every_frame_31};
    t[32] = {target_4, nullptr, nullptr};
    t[33] = {chosen_33, hit_33, nullptr};
    t[40] = {chosen_40, hit_marks_leaving, nullptr};
    t[42] = {nullptr, nullptr, every_frame_42};
    t[43] = {target_3, nullptr, nullptr};
    t[44] = {nullptr, nullptr, btl_species_casting_aura};
    t[51] = {nullptr, nullptr, btl_species_casting_aura};
    t[60] = {nullptr, nullptr, btl_species_casting_aura_60};
    return t;
}

// By species entry: after the action is chosen, on a hit, every frame.
constexpr std::array<CallbackSet, ENEMY_SPECIES_COUNT> k_species_callbacks = callback_sets();

}  // namespace

uint8_t btl_run_enemy_callback(uint8_t point) {
    const EnemyCombatant* e = g_enemy_current;
    if (!e || e->callback == 0 || e->callback > ENEMY_SPECIES_COUNT || point >= 3) return 0;
    if (SpeciesCallbackFn fn = k_species_callbacks[e->callback - 1][point]) fn();
    return 0;
}
