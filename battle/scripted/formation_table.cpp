// The scripted-battle table: for each formation 1..55 the set-up that installs its three hooks
// (victory, tear-down, flow) and prepares what it needs. Entry 0 is a random battle's: empty.
#include "battle/actors/enemy_setup.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/scripted/scripted.h"
#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "field/field.h"
#include "field/actors/view.h"
#include "field/party/party_actor.h"

namespace {

// Maps a formation number to the functions that carry its script, and installs them when the
// battle is set up. Most entries are short lambdas over the shared endings and
// btl_show_field_enemy, while the longer fights point to functions of their own. Victory hooks
// read g_battle_over and set the scene's next position and music; tear-down hooks arrange the
// field enemies; flow hooks can watch or change the battle while it runs.
constexpr uint8_t OVER_DEFEATED = 0x01;
constexpr uint8_t OVER_VICTORY = 0x02;
constexpr uint8_t OVER_SCRIPTED = 0x04;
constexpr uint8_t OVER_NO_MUSIC = 0x08;
constexpr uint8_t MODE_KEEP_MUSIC = 0x40;

// Flow hook for formations with nothing to do at any point; 0 is also what the other flow hooks
// here return.
uint8_t return_false(uint8_t) { return 0; }

// True if any of the given bits is set. With OVER_VICTORY | OVER_SCRIPTED the mask is 0x06, so a
// battle ended by a script counts as well as a won one.
bool gone(uint8_t bits = OVER_VICTORY) { return (g_battle_over & bits) != 0; }

void music(uint8_t n) { g_current_music = n; }

// ---- story-continue fallbacks

void step_6_substep_50() {
    g_scene_step = 6;
    g_scene_substep = 50;
}

// ---- tear-downs shared by the forced-ability formations

// Field enemies a and b stand where slots 0 and 1 do, unless the party lost.
void show_pair_at_slots(uint8_t a, uint8_t b, int mirror) {
    // After a defeat both are shown with default settings, without taking positions or frames from
    // the slots.
    if (g_battle_over & OVER_DEFEATED) {
        btl_show_field_enemy(a);
        btl_show_field_enemy(b);
        return;
    }
    for (int i = 0; i < 2; i++) {
        FieldEnemyShow how;
        how.sheet = 0x5F;
        how.unscaled = true;
        how.mirror = mirror;
        how.animation = 1;
        // Slot i supplies both the position and the animation frame, so a matches slot 0 and b
        // matches slot 1 at the change to the field.
        how.frames_from = i;
        how.position_from = i;
        btl_show_field_enemy(i == 0 ? a : b, how);
    }
}

// Without a slot the animation is left alone too, since animation 0 is set only together with the
// frames it is to continue from.
FieldEnemyShow sheet_83(int mirror, int frames_from = -1) {
    FieldEnemyShow how;
    how.sheet = 0x83;
    how.mirror = mirror;
    if (frames_from >= 0) {
        how.animation = 0;
        how.frames_from = frames_from;
    }
    return how;
}

// The sheet, position and frames stay at their defaults; a mirror of -1 leaves the actor's variant
// unchanged.
FieldEnemyShow with_animation(int animation, int mirror = -1) {
    FieldEnemyShow how;
    how.animation = animation;
    how.mirror = mirror;
    return how;
}

uint8_t flow_21(uint8_t point) {
    if (point != 3) return 0;
    // Goes over party and enemies alike and raises the bit on those still in the fight; fallen
    // ones are skipped.
    for (int id = 0; id < COMBATANT_COUNT; id++)
        if (!btl_combatant_is_out(id)) *btl_combatant(id).flags |= 0x10;
    return 0;
}

uint8_t flow_2(uint8_t point) {
    // Uses the default mask, so a scripted ending without the victory bit shows no message.
    if (point == 0 && gone()) btl_script_area_message(25);
    return 0;
}

uint8_t flow_35(uint8_t point) {
    // Id 3 is enemy slot 0, so its fall alone sets the victory bit, whoever else still stands.
    if (point == 0 && btl_combatant_is_out(3)) g_battle_over |= OVER_VICTORY;
    return 0;
}

// Outside the range of a uint8_t, so it can't clash with a real music value; formation 55 passes
// 255 as one.
constexpr int KEEP_MUSIC = -1;

// Enemies gone: the party poses when asked, the scene goes on at `substep` with `music` and the
// end `end`. Otherwise the defeat.
void when_gone(bool posing, uint8_t substep, int music, void (*end)() = btl_end_battle_1) {
    // Returns before anything else is touched, so a defeat leaves substep and music as they were.
    if (!gone()) return btl_end_battle_2();
    if (posing) btl_party_posing();
    g_scene_substep = substep;
    if (music != KEEP_MUSIC) g_current_music = static_cast<uint8_t>(music);
    // The ending comes last, when the substep and music it may depend on are in place.
    end();
}

void victory_if_gone_else_defeat(bool victory) {
    if (victory)
        btl_end_battle_1();
    else
        btl_end_battle_2();
}

// One row of the table. The set-up is run once and not kept, while the other three are copied into
// g_battle_hooks.
struct FormationScript {
    BattleHookFn setup;        // further set-up, or null
    BattleHookFn victory;
    BattleHookFn teardown;
    BattleFlowHookFn flow;
};

constexpr BattleHookFn NONE = nullptr;
// The victory and tear-down places take this no-op rather than null, so the installed hooks can be
// called without a test. Only the set-up is tested for null.
constexpr BattleHookFn EMPTY = btl_nop;
constexpr BattleFlowHookFn PLAIN = return_false;

// These macros make lambdas without captures, which convert to plain function pointers. Their
// arguments must therefore be constants, not local variables.
#define SUBSTEP(n) [] { btl_substep_victory(n); }
#define SCRATCH(n) [] { btl_scratch_victory(n); }
// The list is braced as uint8_t, so a constant above 255 is refused at compile time instead of
// being cut short.
#define REMOVE(...) [] { for (uint8_t k : {__VA_ARGS__}) btl_remove_field_enemy_actor(k); }
#define SHOW(k) [] { btl_show_field_enemy(k); }

// The position in the array is the formation number, so entries can't be reordered or left out. A
// row missing at the end would be filled with null hooks, not with EMPTY and PLAIN.
const FormationScript k_formations[SCRIPTED_FORMATION_COUNT] = {
    {NONE, EMPTY, EMPTY, PLAIN},  // 0: a random battle
    // 1
    {NONE, [] { btl_story_continue(step_6_substep_50); },
     [] {
         // Slots 0 and 1 go to field enemies 6 and 7 whatever the outcome. Unlike
         // show_pair_at_slots, the two get different animations: 1 for the first and 0 for the
         // second.
         for (int i = 0; i < 2; i++) {
             FieldEnemyShow how;
             how.position_from = i;
             how.sheet = 0x5F;
             how.mirror = 0;
             how.unscaled = true;
             how.animation = i == 0 ? 1 : 0;
             how.frames_from = i;
             btl_show_field_enemy(static_cast<uint8_t>(6 + i), how);
         }
     },
     btl_forced_ability_hook},
    // 2
    {NONE,
     [] {
         if (gone(OVER_VICTORY | OVER_SCRIPTED)) {
             // The field enemy is removed here, on success only, which is why the tear-down is
             // empty.
             btl_remove_field_enemy_actor(0);
             g_script_scratch[0] = 0x24;
             music(0x1B);
         }
         victory_if_gone_else_defeat(gone(OVER_VICTORY | OVER_SCRIPTED));
     },
     EMPTY, flow_2},
    // 3
    {NONE,
     [] {
         if (gone(OVER_VICTORY | OVER_SCRIPTED)) {
             // The combatant is copied to field enemy 0 here, and the tear-down then shows that
             // actor.
             btl_copy_to_field_enemy_actor(0, &g_enemy_combatants[0].head, 0);
             g_script_scratch[0] = 0x6D;
             music(0x18);
         }
         victory_if_gone_else_defeat(gone(OVER_VICTORY | OVER_SCRIPTED));
     },
     SHOW(0), PLAIN},
    // 4
    {NONE, [] { btl_story_continue([] { btl_set_end_cast(7); }); }, [] { show_pair_at_slots(0, 1, 1); },
     btl_forced_ability_hook},
    // 5
    {NONE, [] { btl_story_continue([] { btl_set_end_cast(8); }); }, [] { show_pair_at_slots(2, 3, 0); },
     btl_forced_ability_hook},
    // 6
    {NONE, [] { btl_story_continue([] { btl_set_end_cast(7); }); }, [] { show_pair_at_slots(4, 5, 1); },
     btl_forced_ability_hook},
    // 7
    {NONE,
     [] {
         // The scripted ending of btl_forced_ability_hook sets bit 0x04, not the defeat bit, so it
         // takes this path and btl_story_continue then advances the substep.
         if (!(g_battle_over & OVER_DEFEATED)) {
             g_battle_over |= OVER_NO_MUSIC;
             g_field_draw_flags = 0;
             btl_set_end_cast(2);
             music(4);
         }
         // This fallback runs after a defeat alone, and sends the scene to step 6, substep 50 with
         // cast 6.
         btl_story_continue([] {
             g_scene_substep = 50;
             btl_set_end_cast(6);
             g_scene_step = 6;
         });
     },
     [] {
         btl_show_field_enemy(0);
         btl_show_field_enemy(1);
     },
     btl_forced_ability_hook},
    {NONE, SCRATCH(0x11), [] { btl_show_field_enemy(0, sheet_83(-1, 0)); }, PLAIN},  // 8
    {NONE, SCRATCH(0x20), [] { btl_show_field_enemy(1, sheet_83(1)); }, PLAIN},      // 9
    {NONE, SCRATCH(0x30), [] { btl_show_field_enemy(2, sheet_83(1)); }, PLAIN},      // 10
    {NONE, SCRATCH(0x44), [] { btl_show_field_enemy(3, sheet_83(-1)); }, PLAIN},     // 11
    {NONE,
     [] {
         // Set before the shared ending, so it holds for victory and defeat alike.
         g_battle_over |= OVER_NO_MUSIC;
         btl_scratch_victory(0x23);
     },
     EMPTY, PLAIN},  // 12
    // 13
    {NONE,
     [] {
         // The scratch value is the same for both outcomes. What differs is the ending, and that
         // cast script 3 is asked for when the enemies are not beaten.
         g_script_scratch[0] = 0x32;
         if (gone()) {
             btl_end_battle_1();
             return;
         }
         btl_end_battle_3();
         btl_set_end_cast(3);
     },
     [] {
         btl_show_field_enemy(0);
         btl_show_field_enemy(1);
     },
     PLAIN},
    {NONE, SCRATCH(0x0C), REMOVE(0), PLAIN},                                   // 14
    {NONE, SCRATCH(0x4B), REMOVE(1), PLAIN},                                   // 15
    {btl_f16_setup, btl_f16_victory, btl_f16_teardown, btl_f16_flow},          // 16
    {NONE, SCRATCH(0x14), SHOW(0), PLAIN},                                     // 17
    {NONE, btl_boss_victory, btl_boss_teardown, btl_boss_flow},                // 18
    {NONE, btl_boss_victory, btl_boss_teardown, btl_boss_flow},                // 19
    {NONE, btl_boss_victory, btl_boss_teardown, btl_boss_flow},                // 20
    // 21
    {NONE, SCRATCH(10),
     [] {
         btl_show_field_enemy(0, with_animation(4));
         btl_remove_field_enemy_actor(1);
         btl_remove_field_enemy_actor(2);
     },
     flow_21},
    // 22
    {NONE,
     [] {
         // There is no test of the outcome: victory and defeat both lead to the same scratch
         // value, music and cast script.
         g_script_scratch[0] = 0x0C;
         g_battle_over |= OVER_NO_MUSIC;
         // The keep-music bit is cleared along with the choice of a new track, so the two don't
         // contradict each other.
         g_battle_mode_flags &= static_cast<uint8_t>(~MODE_KEEP_MUSIC);
         music(0x6A);
         btl_set_end_cast(3);
         btl_end_battle_3();
     },
     [] {
         FieldEnemyShow how = with_animation(6);
         how.sheet = 0xAA;
         btl_show_field_enemy(0, how);
     },
     PLAIN},
    {NONE, SCRATCH(10), REMOVE(0, 1, 2), PLAIN},  // 23
    {NONE,
     [] {
         // The bit and the music are set for either outcome; btl_scratch_victory then decides
         // between the endings.
         g_battle_over |= OVER_NO_MUSIC;
         music(0x44);
         btl_scratch_victory(5);
     },
     REMOVE(3), PLAIN},  // 24
    {btl_tutorial_setup, btl_tutorial_victory, btl_tutorial_teardown, btl_tutorial_flow},  // 25
    {btl_sparring_setup, btl_sparring_victory, btl_hold_and_fade, btl_sparring_flow},      // 26
    {NONE, btl_duel_victory, btl_duel_teardown, btl_duel_flow},                            // 27
    {NONE, SCRATCH(0x1E), REMOVE(0), PLAIN},                                               // 28
    // 29
    {NONE,
     [] { when_gone(false, 28, 0x62); },
     REMOVE(0), PLAIN},
    // 30
    {NONE,
     [] {
         // Counts up on a win instead of storing a fixed value: a scratch of 2 becomes 3.
         // when_gone tests the outcome again for the rest.
         if (gone()) g_script_scratch[0]++;
         when_gone(false, 12, 0x5A);
     },
     REMOVE(0, 1, 2), PLAIN},
    // 31
    {NONE,
     [] {
         // Only a battle without the victory bit gives up the kept music; after a win the bit
         // stays as it was.
         if (!gone()) g_battle_mode_flags &= static_cast<uint8_t>(~MODE_KEEP_MUSIC);
         btl_substep_victory(20);
     },
     [] { btl_show_field_enemy(0, with_animation(1, 1)); }, PLAIN},
    // 32
    {NONE,
     [] {
         // Has to come before when_gone, which runs the ending itself.
         if (gone()) g_battle_over |= OVER_NO_MUSIC;
         when_gone(true, 14, 0x6B);
     },
     [] { btl_show_field_enemy(0, with_animation(0)); }, PLAIN},
    // 33
    {NONE,
     [] {
         if (!gone(OVER_VICTORY | OVER_SCRIPTED)) return btl_end_battle_2();
         btl_remove_field_enemy_actor(0);
         // The view target moves to party member 0, so the field view is aimed at where that
         // member stands when the battle ends.
         g_view_target_x = g_party_actors[0].head.x;
         g_view_target_z = g_party_actors[0].head.z;
         g_scene_substep = 8;
         btl_end_battle_1();
     },
     EMPTY, PLAIN},
    // 34
    {btl_learning_setup, btl_learning_victory,
     [] {
         FieldEnemyShow how;
         // Frames come from slot 0, so animation 8 continues from the combatant's place in its
         // sequence.
         how.sheet = 0x1C1;
         how.animation = 8;
         how.mirror = 1;
         how.frames_from = 0;
         btl_show_field_enemy(0, how);
     },
     btl_learning_flow},
    {NONE, SUBSTEP(21), btl_hold_and_fade, flow_35},  // 35
    {NONE, SUBSTEP(8), EMPTY, PLAIN},                 // 36
    {NONE, SUBSTEP(28), EMPTY, PLAIN},                // 37
    // 38
    {btl_view_setup_38,
     [] {
         // The scratch value is written for a win alone; after a defeat when_gone goes straight to
         // the other ending.
         if (gone()) g_script_scratch[0] = 5;
         when_gone(false, 32, 0x77);
     },
     EMPTY, PLAIN},
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 39
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 40
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 41
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 42
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 43
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 44
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 45
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 46
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 47
    {NONE, SUBSTEP(5), EMPTY, PLAIN},   // 48
    {NONE, SUBSTEP(10), EMPTY, PLAIN},  // 49
    // 50
    {NONE,
     [] { when_gone(false, 16, 0x8C); },
     EMPTY, PLAIN},
    {NONE, SUBSTEP(15), EMPTY, PLAIN},  // 51
    // 52
    {NONE,
     [] { when_gone(true, 26, KEEP_MUSIC); },
     [] { btl_show_field_enemy(0, with_animation(5)); }, PLAIN},
    {NONE, SUBSTEP(38), EMPTY, PLAIN},    // 53
    {NONE, SCRATCH(0x32), EMPTY, PLAIN},  // 54
    // 55
    {NONE,
     [] { when_gone(true, 15, 255, btl_end_battle_3); },
     SHOW(0), PLAIN},
};

#undef SUBSTEP
#undef SCRATCH
#undef REMOVE
#undef SHOW

}  // namespace

void btl_run_formation_setup(uint8_t formation) {
    // Formation 0 and numbers past the table leave g_battle_hooks as it is. Entry 0 of the table
    // is therefore not installed from here.
    if (formation == 0 || formation >= SCRIPTED_FORMATION_COUNT) return;
    const FormationScript& f = k_formations[formation];
    // The hooks are in place before the set-up runs, so a set-up that changes them is not
    // overwritten.
    g_battle_hooks = BattleHooks{f.victory, f.teardown, f.flow};
    if (f.setup) f.setup();
}
