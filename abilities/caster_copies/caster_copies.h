// What the caster-copy modules share: the launcher's start from its caster, the copies' palette
// and colour offsets, the cast that ends on the caster's cue, the leap strikes' wait, and the
// states of the two effect types several launchers spawn (35, the phantom strikes; 31, the
// caster-copy strikes), each state in its module's file.
#pragma once

#include <cstdint>

struct BattleTask;
struct ObjectHead;

// The launcher takes the caster's facing and place, param and timer 0, goes to its next state
// and poses the caster (abl_turn_combatant with pose, enemy animation).
void abl_launch_from_caster(uint8_t pose, uint8_t enemy_animation);
// A launcher with one caster copy of `type`: the caster's facing and place, the copy counted
// (after the caster's pose (8, 0) when `turn`), the launcher's palette work, the caster hidden
// behind the copy; next state. Answers the copy (null when the pool was full).
BattleTask* abl_launch_one_copy(uint8_t type, bool turn, bool clear_colour);
// Four after-images of `type` in state 1 (start delays 4..1, numbers 3..0), counted or not;
// answers one that was made, or null.
BattleTask* abl_spawn_afterimages(uint8_t type, bool counted);
// The caster hidden, once its copy exists.
void abl_hide_caster_for(const BattleTask* copy);
// Without the copy that would mark the targets, the launcher marks them at once, so the blow
// still lands.
void abl_mark_without(const BattleTask* marker);

bool abl_caster_is_enemy();
// The copy takes its palette from its launcher (the translucent work row).
void abl_copy_take_launcher_palette();
// Semi-transparent with colour offsets `offset` (the sprite's colour is 128 + offset).
void abl_copy_set_offsets(uint8_t offset);
// The three colour offsets + step, as bytes.
void abl_copy_add_offsets(int step);
// The copy over its target (or the caster without one), its height moved by the target's
// height difference from the launcher.
void abl_copy_over_target();
// The copy back at its launcher's place.
void abl_copy_home();
// The copy at its launcher's place with the launcher's palette, drawn in front (depth bias 1).
void abl_copy_start_at_home();
// An after-image's start delay counted down in timer; at 0 it takes its place at the launcher,
// darker the later it is (offsets -20 x (param + 1)), and the answer is true.
bool abl_afterimage_ready();
// A rushing copy's step toward its target at speed 96; true once inside the square of side
// `square` around it.
bool abl_copy_rush_in(uint32_t square);
// The copy's horizontal and vertical scale (16.16) with the scale mode that uses them.
void abl_copy_set_scale(int32_t horizontal, int32_t vertical);

// A copy's cast pose counted down in timer from the cast delay: the caster's cue (2, 4) when the
// count reaches 0, or at the animation's end while it still runs; true once the cue was played.
bool abl_copy_cast_to_cue();

// Leap strikes: when param is 0 the work row is restored and the caster shown; next state.
void abl_launch_leap_wait();

// Effect type 35's states.
void abl_effect_035_rush();
void abl_effect_035_afterimage();
void abl_effect_035_dive();
void abl_effect_035_hop();
// The ground shadow under a dive or hop copy: 8 triangles of radius 4 x timer on layer 5.
void abl_draw_copy_shadow();
// That shadow under the copy: on the ground there, and at the target's height from sub-state
// `on_target_from` on (where the copy comes down on it).
void abl_copy_shadow(uint8_t on_target_from);
// A dive or hop copy darkening back to its launcher's place once it is the last child and its
// animation has ended.
void abl_effect_035_return_dark();

// A caster copy of type 31 starting in `state`: one its launcher counts, or one that signals it
// by writing 255 (the wrap convention). Without it the launcher marks the targets itself.
BattleTask* abl_spawn_strike_copy(uint8_t state, bool signals);
// The blows of types 31's states 4 and 5: after the cast delay, `blows` times a blow and the wait
// for the pose's end, re-armed between them while the target reacts.
void abl_copy_blow_series(uint8_t blows);

// Effect type 31's states.
void abl_effect_031_swell();
void abl_effect_031_glow();
void abl_effect_031_cast();
void abl_effect_031_flicker();
void abl_effect_031_two_blows();
void abl_effect_031_three_blows();

// Ability 21's rings: 64 task-shaped records owned by its copy and run by its launcher.
constexpr int ABL_021_RING_COUNT = 64;
extern BattleTask g_abl_021_rings[ABL_021_RING_COUNT];
uint8_t abl_021_ring_alloc();
