// Story module 11: the chapter current once module 10 hands over; it begins in area 121 where
// module 10 left the party. The party gathers ingredients (scenes 2 to 5), makes the dish in
// the mode-10 game (scene 6), tours areas 101, 132 and 131 (scene 8) and ends in area 121
// (scene 9). No battle.
#include <cstdio>
#include <iterator>

#include "core/data/flags.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/modules/module_08_09_steps.h"
#include "events/modules/modules.h"
#include "events/scene_toolkit.h"
#include "field/map/cell_objects.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/random.h"
#include "platform/sound/sound_output.h"

namespace module11 {
namespace {

using namespace chapter;

// Indexed by a random number from 0 to 15, so the counts are the odds: outcome 0 has 2 in 16, 2
// and 4 have 3 each, and 5 has 8, an even chance of the prize.
constexpr uint8_t k_outcomes[16] = {0, 0, 2, 2, 2, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5};
// Set together by the area logic in areas 131 and 132, and flipped together at the chapter's end
// in s9_9.
constexpr uint16_t k_player_bits = bit(1) | bit(2) | bit(4);
// Item numbers that s3 sub-step 10 asks for together. Scene 4 gives 35 and 86, scene 5 gives 36.
constexpr uint8_t k_ingredients[4] = {35, 36, 86, 77};

void fade_then(uint8_t kind, uint8_t then) {
    sys_start_fade(kind);
    next(then);
}
void clear_scratch() { evt_clear_script_scratch(); }
// s0 is left as it stands; a caller that needs it cleared does so itself, as s3_12 does.
void clear_s1_s3() { s1 = s2 = s3 = 0; }
void music_out() { sys_fade_out_music(30); }
PartyActor& leader() { return g_party_actors[0]; }
uint8_t leader_id() { return leader().character.character_id; }
uint8_t leader_facing() { return leader().head.facing & 7; }
// Calls such as fld_flash_actor_colour name no actor and work on the current one, so both pointers
// are set before them.
void leader_current() {
    g_party_member_current = &leader();
    g_current_object = &leader().head;
}
// A pan whose slot goes to g_scene_effect_slot (and to s3 when KEEP); false with a full pool.
bool pan(int16_t tilt, int16_t yaw, uint8_t frames, bool keep = false) {
    // The answer is stored even when it is 255, but s3 takes a real slot only: a failed pan leaves
    // s3 as it was.
    g_scene_effect_slot = evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
    if (g_scene_effect_slot == 255) return false;
    if (keep) s3 = g_scene_effect_slot;
    return true;
}
bool pan_distance(int16_t tilt, int16_t yaw, int16_t distance, uint8_t frames, bool keep = false) {
    g_scene_effect_slot = evt_start_camera_pan_distance(tilt, g_view_middle_angle, yaw, distance, frames);
    if (g_scene_effect_slot == 255) return false;
    if (keep) s3 = g_scene_effect_slot;
    return true;
}
// "Pan end (s3)": once the slot in s3 has ended, s3 = 0.
bool pan_end_s3() {
    if (!evt_effect_ended(s3)) return false;
    // After this s3 no longer names that pan, so a caller must move on at the first true answer
    // and not ask again about the same pan.
    s3 = 0;
    return true;
}
// A prize of `count` of item `id`, or its name for system message 3 when it does not fit.
bool give(uint8_t id, uint8_t count) {
    if (sys_add_item(0, id, count)) return true;
    sys_set_name_string(0, 16, sys_item_record(0, id));  // nothing fits: only the name is copied
    return false;
}

// ---------------------------------------------------------------------------------------------
// Start state and area logic

void start_state() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    // 1 is area_logic's place in k_states.
    g_event_module_state = 1;
}

using PT = PresetTable;
// A row holds a party composition, the number of presets and then the presets themselves:
// composition 8 has two, B 1 and A 1. The count must match the list behind it.
constexpr CompositionPresets k_presets_101[] = {
    {7, 3, {{PT::B, 1}, {PT::B, 0}, {PT::A, 0}}}, {8, 2, {{PT::B, 1}, {PT::A, 1}}},
    {9, 3, {{PT::B, 1}, {PT::B, 2}, {PT::A, 0}}}, {10, 2, {{PT::B, 1}, {PT::A, 2}}},
    {13, 2, {{PT::B, 0}, {PT::A, 1}}},            {14, 3, {{PT::B, 0}, {PT::B, 2}, {PT::A, 0}}},
    {15, 2, {{PT::B, 0}, {PT::A, 2}}},            {16, 2, {{PT::B, 2}, {PT::A, 1}}},
    {18, 2, {{PT::B, 2}, {PT::A, 2}}},
};

// Answers true when a row is "done".
bool area_rows() {
    // s2 is how a scene tells the area it sends the party to which set-up it needs: the scenes
    // write it just before go(), and the rows below read it on arrival.
    switch (g_area_number) {
    case 101:
        // Flag 12 is set at the end of scene 6 and flag 14 by scene 8's first sub-step, so the
        // tour starts on the first arrival between the two and is not started again.
        if (s2 == 0 && evt_flag(12) && !evt_flag(14)) {
            fld_lock_player();
            clear_scratch();
            draw(0);
            evt_start_scene(8, 0);
            evt_run_composition_presets(k_presets_101);
        }
        if (s2 == 1) return draw(FIELD_DRAW_ALL), true;
        if (s2 == 2) return draw(0), true;
        break;
    case 121:
        if (s2 == 1) return draw(0), true;
        break;
    case 130:
        if (s2 == 1) return draw(FIELD_DRAW_ALL), true;
        break;
    case 131:
        // Written by s1_9. This row sets the height but leaves the drawing alone, unlike the two
        // below it.
        if (s2 == 1) {
            fld_set_view_height(1176);
            g_map_redraw = 2;
        }
        if (s2 == 2) {
            g_player_flags |= k_player_bits;
            return draw(FIELD_DRAW_ALL), true;
        }
        if (s2 == 3) return draw(FIELD_DRAW_ALL), true;
        break;
    case 132:
        // The arrival from s8_13 stays dark: scene 8 sets up its view and shows message 26 first,
        // and turns the drawing on in sub-step 17.
        if (s2 == 1) {
            g_player_flags |= k_player_bits;
            return draw(0), true;
        }
        if (s2 == 2) return draw(FIELD_DRAW_ALL), true;
        break;
    case 136:
        if (s2 == 1) fld_call_module_party_preset_b(3);
        if (s2 == 2) {
            fld_set_view_height(512);
            g_map_redraw = 2;
        }
        if (s2 == 10) evt_spawn_effect(119, 1);
        break;
    // Arriving in one of these areas drops a scene still open, together with its scratch bytes.
    case 16: case 45: case 65: case 87: case 115:
        clear_scratch();
        evt_end_scene();
        break;
    default: break;
    }
    return false;
}
void area_logic() {
    // The answer is not used: the module goes on to its scenes whichever row was taken.
    area_rows();
    g_event_module_state = MODULE_STATE_SCENES;
}

// ---------------------------------------------------------------------------------------------
// Scene 1: from area 121 through areas 131 and 156.

void s1_0() {
    g_player_flags |= bit(3);
    next(1);
    // The arrival hook sends the party here just for facings 0, 6 and 7, which is why these three
    // have a cast script; another facing would leave sub-step 1 waiting with none started.
    switch (leader_facing()) {
    case 0: fld_run_cast_script(4); break;
    case 6: fld_run_cast_script(3); break;
    case 7: fld_run_cast_script(1); break;
    default: break;
    }
}
void s1_3() {
    if (s0 != 2) return;
    s0 = 0;
    // Picks the area 131 row that sets the player bits and turns on the drawing that sub-step 2
    // turned off.
    s2 = 2;
    go(131, 0x50000, 0x5d0000, 0x83);
    g_area_exit_fade = 255;
    next(4);
}
void s1_4() {
    if (s0 != 1) return;
    s0 = 0;
    // Area 156 has no row, and with 0 the return to area 131 in s1_8 takes none either.
    s2 = 0;
    g_camera_offset_y = 0;
    g_map_redraw = 2;
    go(156, 0x190000, 0x190000, 0x80);
    g_area_music = 146;
    next(5);
}
void s1_8() {
    if (s0 != 1) return;
    s0 = 0;
    evt_set_flag(1);
    go(131, 0x50000, 0x5d0000, 0x84);
    next(9);
}
void s1_9() {
    if (s0 != 2) return;
    s0 = 0;
    s2 = 1;
    go(131, 0x200000, 0x2f0000, 0x85);
    next(10);
}
void s1_10() {
    fld_start_view_script(0);
    fld_set_view_height(1176);
    g_map_redraw = 2;
    next(11);
}
void s1_12() {
    if (s0 == 2) fade_then(13, 13);
}
void s1_11() {
    // While the view is still moving, s1_12 is tested as well: if s0 becomes 2 early, the fade
    // starts at once and sub-step 12 is skipped. Otherwise s0 = 1 reports that the view has
    // arrived.
    if (g_view_catch_up == 0) {
        s0 = 1;
        next(12);
        return;
    }
    s1_12();
}
void s1_14() {
    if (s0 != 3) return;
    // Area 131's row 3 turns on the drawing that sub-step 13 turned off, without touching the
    // player bits.
    s2 = 3;
    s0 = 0;
    evt_set_flag(2);
    go(131, 0x70000, 0x5c0000, 0x86);
    next(15);
}
void s1_15() {
    if (s0 != 20) return;
    // Flag 0 is what the arrival hook tests: from now on that edge of area 121 gives the short
    // message of sub-step 60 and not this scene.
    evt_set_flag(0);
    evt_set_flag(4);
    fld_unlock_player();
    // A flip, not a clear: it relies on bit 3 still being set from s1_0.
    g_player_flags ^= bit(3);
    clear_scratch();
    evt_end_scene();
}
// Sub-steps 5 to 7 do nothing but pass on, which puts three runs between the move to area 156 and
// the first test of s0 there. 50 and 60 are entered from the arrival hook and share the ending at
// 51.
const SceneSubstep k_scene1[] = {
    {0, s1_0},
    {1, [] { if (s0 == 1) fade_then(13, 2); }},
    {2, [] { if (faded()) { draw(0); next(3); } }},
    {3, s1_3}, {4, s1_4},
    {5, [] { next(6); }}, {6, [] { next(7); }}, {7, [] { next(8); }},
    {8, s1_8}, {9, s1_9}, {10, s1_10}, {11, s1_11}, {12, s1_12},
    {13, [] { if (faded()) { draw(0); next(14); } }},
    {14, s1_14}, {15, s1_15},
    {50, [] { evt_scene_message(6, 51); }},
    {51, [] { if (!evt_message_open()) evt_finish_scene(); }},
    {60, [] { evt_scene_message(7, 51); }},
};
void scene_1() { evt_scene_run_listed(k_scene1); }

// ---------------------------------------------------------------------------------------------
// Scenes 2 and 3: errands.

template <uint8_t Cast, uint8_t Next>
void after_message_cast() {
    if (evt_message_open()) return;
    // Scenes can end with s0 still at their last value, as scene 2 does with 3. Setting it to 1
    // before the cast script starts keeps an old value from passing the next sub-step's test.
    s0 = 1;
    cast_then(Cast, Next);
}
template <uint8_t Cue, uint8_t Flag>
void cue_flag_free() {
    if (s0 != Cue) return;
    evt_set_flag(Flag);
    fld_unlock_player();
    // s0 keeps the value Cue here, which is why after_message_cast sets it afresh.
    clear_s1_s3();
    evt_end_scene();
}
const ModuleStateFn k_scene2[] = {after_message_cast<0, 1>, cue_flag_free<3, 5>};
void scene_2() { evt_scene_run_substeps(k_scene2); }

bool holds_ingredients() {
    // One of each is enough: the first missing item ends the search, and amounts are not compared.
    for (uint8_t id : k_ingredients)
        if (!sys_count_item(0, id, false)) return false;
    return true;
}
void s3_12() {
    // No flag is set on this way out, so the check can be made again later; s3_16, reached with
    // the four items in hand, sets flag 9.
    if (evt_message_open() || s0 != 6) return;
    fld_unlock_player();
    s0 = 0;
    clear_s1_s3();
    evt_end_scene();
}
void s3_16() {
    if (evt_message_open() || s0 != 5) return;
    fld_unlock_player();
    evt_set_flag(9);
    clear_s1_s3();
    evt_end_scene();
}
const SceneSubstep k_scene3[] = {
    {0, after_message_cast<4, 1>},
    {1, cue_flag_free<6, 6>},
    {10, [] { if (!evt_message_open()) next(holds_ingredients() ? 15 : 11); }},
    {11, [] { evt_scene_message(53, 12); }},
    {12, s3_12},
    {15, [] { s0 = 1; cast_then(5, 16); }},
    {16, s3_16},
};
void scene_3() { evt_scene_run_listed(k_scene3); }

// ---------------------------------------------------------------------------------------------
// Scene 4: the roll.

constexpr uint8_t k_roller = 6, k_finder = 7;
void system_message(uint16_t n, uint8_t then) {
    evt_show_system_message(n);
    next(then);
}
void s4_0() {
    // Sub-step 50 frees the player and ends the scene, so with another leader nothing is rolled.
    if (leader_id() != k_roller) return next(50);
    // The effect's slot is taken before the random number is drawn. A full pool therefore delays
    // the roll and does not use one up.
    const uint8_t slot = evt_spawn_effect(52, 0);
    if (slot == 255) return;  // tried again next frame
    g_scene_effect_slot = slot;
    EffectObject& e = g_effect_objects[slot];
    // Positions are 16.16 with a cell as the whole part: 0x25 and 0xb put the object at cell 37,
    // 11. The height is shifted in the same way.
    e.x = 0x250000;
    e.z = 0xb0000;
    e.height = 1280 << 16;
    const uint8_t outcome = k_outcomes[plat_rand() & 15];
    e.mode = outcome;
    switch (outcome) {
    case 2: next(1); break;
    case 5: {
        // The two set calls work on the current object, so the effect takes that place for their
        // length. Without putting the saved pointer back, later code would act on the effect.
        ObjectHead* saved = g_current_object;
        g_current_object = &e;
        fld_set_sprite_sheet(24);
        fld_set_animation(14);
        g_current_object = saved;
        e.draw_flags = 0;
        ++e.depth_bias;
        e.variant = 0;
        e.model_flag = 0;
        e.colour_r = e.colour_g = e.colour_b = 0;
        e.vertical_velocity = 0;
        e.work_word = -8;
        // Replaces the 5 stored above; outcomes 0, 2 and 4 stay in mode as rolled.
        e.mode = 3;
        e.state = 1;
        next(5);
        break;
    }
    // Outcomes 0 and 4 end the scene with neither harm nor prize.
    default: next(50); break;
    }
}
void s4_1() {
    leader_current();
    fld_flash_actor_colour(0);
    // The amount comes first and the character second: one point is taken from the roller.
    fld_damage_character(1, k_roller);
    system_message(217, 2);
}
void s4_5() {
    // When the nine fit, message 66 leads to the sound in sub-step 6. Otherwise system message 3
    // uses the name that give() has set, and sub-step 2 ends the scene without the sound.
    if (give(35, 9)) evt_scene_message(66, 6);
    else system_message(3, 2);
}
void s4_20() {
    if (leader_id() != k_finder) return next(50);
    sys_play_sound_effect(262);
    evt_scene_message(0, 21);
}
// The one exit of scene 4: the ways from sub-steps 0 and 20 both come here. It sets no flag, so
// the scene can be played again.
void s4_50() {
    fld_unlock_player();
    clear_scratch();
    evt_end_scene();
}
const SceneSubstep k_scene4[] = {
    {0, s4_0}, {1, s4_1},
    {2, [] { if (!evt_message_open()) next(50); }},
    {5, s4_5},
    {6, [] { if (!evt_message_open()) { sys_play_sound_effect(262); next(50); } }},
    {20, s4_20},
    {21, [] { if (!evt_message_open()) { sys_add_item(0, 86, 1); next(50); } }},
    {50, s4_50},
};
void scene_4() { evt_scene_run_listed(k_scene4); }

// ---------------------------------------------------------------------------------------------
// Scene 5: area 68 and the pad-timing test.

constexpr uint8_t k_script_held = 0x40;
void go_68(int32_t x, int32_t z, uint8_t entry, uint8_t music) {
    go(68, x, z, entry);
    g_area_music = music;
}
void s5_1() {
    if (s0 != 3) return;
    s0 = 0;
    music_out();
    evt_set_flag(7);
    go_68(0x300000, 0x198000, 0x82, 125);
    next(2);
}
void s5_4() {
    // With s0 at 3 another round is played: cast script 3, then back to the waits of sub-steps 2
    // and 3. 20 leaves the loop for the timing test. Sub-step 42 makes the same choice after a
    // return to area 68.
    if (s0 == 3) cast_then(3, 2);
    else if (s0 == 20) next(5);
}
// The timing test moves the scene on by itself, so it needs a slot; its companion does not.
void s5_6() {
    const uint8_t slot = evt_spawn_effect(140, 0);
    if (slot == 255) return;
    g_scene_effect_slot = slot;
    const uint8_t second = evt_spawn_effect(139, 0);
    // g_scene_effect_slot ends up naming the companion when there is one, and otherwise the test
    // itself.
    if (second != 255) g_scene_effect_slot = second;
    leader_current();
    leader().state.script.flags |= k_script_held;
    // There is no row 7: the scene waits there until the test sets 8 or 15. The way from 8 ends
    // without an item; the way from 15 sets flag 8 and gives item 36.
    next(7);
}
void s5_8() {
    leader_current();
    leader().state.script.flags &= static_cast<uint8_t>(~k_script_held);
    sys_play_sound_effect(513);
    music_out();
    next(9);
}
void s5_9() {
    g_current_object = &leader().head;
    const uint8_t slot = evt_spawn_effect(6, 0);
    // Nothing but the current object has been written so far, so trying again with a full pool
    // repeats no visible step.
    if (slot == 255) return;
    EffectObject& b = g_effect_objects[slot];
    // The leader's parameter holds the slot, which ties the effect to the leader; the screen
    // position is copied once, as its starting point.
    leader().head.parameter = slot;
    b.kind = 3;
    b.velocity_x = 0;
    b.velocity_z = 58;
    b.screen_x = leader().head.screen_x;
    b.screen_y = leader().head.screen_y;
    next(10);
}
void s5_15() {
    leader_current();
    leader().state.script.flags &= static_cast<uint8_t>(~k_script_held);
    music_out();
    cast_then(5, 16);
}
void s5_18() {
    if (s0 != 5) return;
    s0 = 0;
    evt_set_flag(8);
    go_68(0x2e8000, 0x178000, 0x86, 124);
    next(19);
}
void s5_19() {
    if (s0 != 1) return;
    // Both answers lead to sub-step 20 and the same ending. The name has to be set before message
    // 51 is opened.
    if (sys_add_item(0, 36, 4)) {
        evt_scene_message(50, 20);
        sys_play_sound_effect(262);
    } else {
        sys_set_name_string(0, 16, sys_item_record(0, 36));  // the name only: nothing fits
        evt_scene_message(51, 20);
    }
}
void s5_40() {
    if (evt_message_open()) return;
    // 255 when the message closes ends the scene and frees the player; another value goes on to
    // cast script 9 and back to area 68 for a new try.
    if (s0 == 255) {
        fld_unlock_player();
        s0 = 0;
        evt_end_scene();
        return;
    }
    s0 = 0;
    cast_then(9, 41);
}
void s5_41() {
    if (s0 != 1) return;
    s0 = 0;
    music_out();
    // The same spot as in s5_1 but with entry 0x88. Flag 7 is already set by then and is not set
    // again here.
    go_68(0x300000, 0x198000, 0x88, 125);
    next(42);
}
template <uint8_t Cue>
void cue_free_end() {
    if (s0 != Cue) return;
    fld_unlock_player();
    evt_end_scene();
}
const SceneSubstep k_scene5[] = {
    {0, after_message_cast<1, 1>},
    {1, s5_1}, {2, wait_cue<5, 3>}, {3, wait_cue<9, 4>}, {4, s5_4},
    {5, [] { if (!evt_message_open()) next(6); }},
    {6, s5_6}, {8, s5_8}, {9, s5_9},
    {10, [] { sys_play_sound_stream(6); next(11); }},
    {11, [] { if (sys_sound_stream_done()) evt_scene_message(40, 12); }},
    {12, [] { if (!evt_message_open()) { go_68(0x2e8000, 0x178000, 0x84, 124); next(13); } }},
    {13, cue_free_end<1>},
    {15, s5_15},
    {16, [] { sys_play_sound_stream(5); next(17); }},
    {17, [] { if (sys_sound_stream_done()) { s0 = 2; next(18); } }},
    {18, s5_18}, {19, s5_19},
    {20, [] { if (!evt_message_open()) { s0 = 2; next(22); } }},
    {22, cue_free_end<3>},
    {40, s5_40}, {41, s5_41}, {42, s5_4},
};
void scene_5() { evt_scene_run_listed(k_scene5); }

// ---------------------------------------------------------------------------------------------
// Scene 6: the mode-10 game in area 130.

constexpr uint8_t k_hurt_member = 7;
void go_130(int32_t z, uint8_t entry) { go(130, 0x290000, z, entry); }
// The game's request, made every frame until the field has switched; the game writes the
// sub-step it ends on.
void play() {
    // Sub-steps 1 and 11 call this without next(), so the request is repeated until the game takes
    // over and sets 5, 12 or 20. The drawing goes off here, and the sub-step after each return
    // turns it on again.
    g_mode_request = REQUEST_SHISU;
    draw(0);
}
void s6_1() {
    if (s0 == 7 && !evt_message_open()) play();
}
void s6_5() {
    // The field waits until the request has been taken back before it asks for an area change.
    if (g_mode_request != REQUEST_NONE) return;
    s0 = 0;
    evt_set_flag(10);
    go_130(0x540000, 0x82);
    next(6);
}
template <uint8_t Cue>
void cue_free_s1_s3() {
    if (s0 != Cue) return;
    fld_unlock_player();
    clear_s1_s3();
    evt_end_scene();
}
void s6_10() {
    // Runs on each frame the message is open, before the test, so the player is locked from the
    // first one.
    fld_lock_player();
    if (evt_message_open()) return;
    sys_start_fade(13);
    music_out();
    next(11);
}
// The return from the game that sets no flag; s6_5 and s6_20 both set flag 10.
void s6_12() {
    if (g_mode_request != REQUEST_NONE) return;
    s0 = 0;
    go_130(0x540000, 0x82);
    next(13);
}
void s6_20() {
    if (g_mode_request != REQUEST_NONE) return;
    s0 = 0;
    evt_set_flag(10);
    // The talk handler cleared s3 when it took the scene, so a 1 has been written since. It leads
    // to the two sound streams and the hurt member at 30; another value leads to messages and
    // flags 11 and 12 at 40.
    if (s3 == 1) {
        go_130(0x540000, 0x83);
        g_area_music = k_music_none;
        next(30);
    } else {
        go_130(0x540000, 0x84);
        next(40);
    }
}
void s6_35() {
    if (s0 != 6) return;
    // 65535 is the largest value 16 bits can hold, against the single point taken in scene 4.
    fld_damage_character(65535, k_hurt_member);
    fld_unlock_player();
    clear_s1_s3();
    evt_end_scene();
}
void s6_42() {
    if (s0 != 10) return;
    s0 = 0;
    music_out();
    fade_then(13, 43);
}
void s6_45() {
    if (evt_message_open()) return;
    // Makes area 130's row turn on the drawing that sub-step 43 turned off before message 64.
    s2 = 1;
    evt_set_flag(11);
    go(130, 0x290000, 0x530000, 0x85);
    sys_play_music(131, 8);
    next(46);
}
void s6_48() {
    if (s0 != 10) return;
    // Opens scene 8: the area logic starts it on the next arrival in area 101.
    evt_set_flag(12);
    fld_unlock_player();
    clear_s1_s3();
    evt_end_scene();
}
template <uint8_t N, uint8_t Next>
void stream_at() {
    sys_play_sound_stream(N);
    next(Next);
}
const SceneSubstep k_scene6[] = {
    {0, after_message_cast<1, 1>},
    {1, s6_1},
    {5, s6_5},
    {6, [] { draw(FIELD_DRAW_ALL); next(7); }},
    {7, cue_free_s1_s3<3>},
    {10, s6_10},
    {11, [] { if (faded()) play(); }},
    {12, s6_12},
    {13, [] { draw(FIELD_DRAW_ALL); next(14); }},
    {14, cue_free_s1_s3<3>},
    {20, s6_20},
    {30, [] { draw(FIELD_DRAW_ALL); next(31); }},
    {31, [] { if (s0 == 1) stream_at<7, 32>(); }},
    {32, [] { if (sys_sound_stream_done()) next(33); }},
    {33, [] { if (s0 == 4) stream_at<6, 34>(); }},
    {34, [] { if (sys_sound_stream_done()) { s0 = 5; next(35); } }},
    {35, s6_35},
    {40, [] { draw(FIELD_DRAW_ALL); next(41); }},
    {41, wait_cue<5, 42>},
    {42, s6_42},
    {43, [] { if (faded()) { draw(0); next(44); } }},
    {44, [] { evt_scene_message(64, 45); }},
    {45, s6_45},
    {46, [] { if (s0 == 4) { plat_pause_music(); stream_at<2, 47>(); } }},
    {47, [] { if (sys_sound_stream_done()) { plat_resume_music(); next(48); } }},
    {48, s6_48},
};
void scene_6() { evt_scene_run_listed(k_scene6); }

// ---------------------------------------------------------------------------------------------
// Scene 8: areas 101, 132 and 131. Only the pans are retried; what comes before them in a
// sub-step runs once.

void s8_0() {
    // This must be set before the move: the scene asks for area 101 while in area 101, and with
    // flag 14 still clear the area logic would start scene 8 over on arrival.
    evt_set_flag(14);
    go(101, 0x240000, 0x250000, 0x80);
    next(1);
}
void s8_1() {
    if (evt_scene_first_try()) {
        fld_start_view_script(0);
        // Taken from the present distance, so it must run once: repeated with each try for a slot,
        // the camera would move 1280 further every time.
        g_camera_distance = static_cast<int16_t>(g_camera_distance - 1280);
        g_map_redraw = 2;
    }
    if (!pan(-418, 512, 4)) return;
    evt_scene_slot_taken();
    next(2);
}
void s8_3() {
    if (evt_scene_first_try()) {
        view_target(0x220000, 0x230000);
        g_view_scroll_speed = 4;
    }
    if (!pan_distance(-682, 512, 0, 255)) return;
    evt_scene_slot_taken();
    next(4);
}
void s8_8() {
    // This pan is not kept in s3, because nothing waits for its end: sub-step 9 looks for s0 = 20.
    if (s0 == 10 && pan(-682, 512, 10)) next(9);
}
void s8_7() {
    // While the earlier pan still runs, s8_8 is tested too, so s0 = 10 can start the next pan
    // early and skip sub-step 8. s0 = 5 reports a pan that ended first.
    if (pan_end_s3()) {
        s0 = 5;
        next(8);
        return;
    }
    s8_8();
}
void s8_12() {
    if (evt_message_open()) return;
    s0 = 0;
    // Area 101's row 1 turns on the drawing that sub-step 10 turned off.
    s2 = 1;
    go(101, 0x490000, 0x90000, 0x81);
    next(13);
}
void s8_13() {
    if (s0 != 20) return;
    s0 = 0;
    s2 = 1;
    go(132, 0x530000, 0x1b0000, 0x83);
    next(14);
}
void s8_14() {
    if (evt_scene_first_try()) {
        sys_play_sound_effect(512);
        fld_start_view_script(1);
        // A change from the present value again, kept inside the first try for the same reason as
        // in s8_1.
        g_camera_distance = static_cast<int16_t>(g_camera_distance - 1920);
        g_map_redraw = 2;
        fld_cell_state_on(83, 27);
        evt_spawn_effect(24, 95);
        g_area_effect_step = 35;
    }
    if (!pan(-968, 600, 4, true)) return;
    evt_scene_slot_taken();
    next(15);
}
void s8_15() {
    if (pan_end_s3()) evt_scene_message(26, 16);
}
template <uint8_t Cue, int16_t Tilt, int16_t Yaw, uint8_t Next>
void s8_pan() {
    // The pan is not asked for before s0 matches, and s0 is left alone, so a full pool just delays
    // it. With the slot in s3, s8_pan_end_cue can wait for its end.
    if (s0 == Cue && pan(Tilt, Yaw, 60, true)) next(Next);
}
template <uint8_t Cue, int16_t Tilt, int16_t Yaw, int16_t Distance, uint8_t Next>
void s8_pan_distance() {
    if (s0 == Cue && pan_distance(Tilt, Yaw, Distance, 60, true)) next(Next);
}
void s8_21() {
    if (s0 != 6 || !evt_effect_ended(s3)) return;
    s3 = 0;
    if (pan_distance(-902, 226, 0, 60, true)) next(22);
}
template <uint8_t Cue, uint8_t Next>
void s8_pan_end_cue() {
    if (!pan_end_s3()) return;
    // Answers the end of the pan through s0, as the pan before it was started by s0: 2 starts the
    // first, its end gives 3, 4 starts the second.
    s0 = Cue;
    next(Next);
}
void s8_27() {
    if (s0 != 22) return;
    s0 = 0;
    s1 = 0;
    // Area 132's row 2 turns on the drawing turned off below. The value still stands when s8_33
    // moves to area 131, whose row 2 also sets the player bits.
    s2 = 2;
    draw(0);
    evt_set_flag(15);
    sys_play_sound_effect(513);
    go(132, 0x50000, 0x460000, 0x84);
    next(29);
}
void s8_33() {
    if (s0 != 10) return;
    s0 = 0;
    evt_set_flag(16);
    go(131, 0x200000, 0x2f0000, 0x87);
    next(34);
}
void s8_39() {
    if (s0 != 21) return;
    evt_set_flag(18);
    fld_unlock_player();
    clear_scratch();
    evt_end_scene();
}
template <uint8_t Cue, uint8_t Then, uint8_t Next>
void cue_set() {
    // A plain exchange through s0: sub-step 29 sees 1 and answers 2, sub-step 31 sees 3 and
    // answers 4.
    if (s0 != Cue) return;
    s0 = Then;
    next(Next);
}
const SceneSubstep k_scene8[] = {
    {0, s8_0}, {1, s8_1},
    {2, [] { draw(FIELD_DRAW_ALL); next(3); }},
    {3, s8_3},
    {4, [] { if (g_view_catch_up == 0) { s0 = 1; next(6); } }},
    {6, [] { if (s0 == 4 && pan(-748, 512, 10, true)) next(7); }},
    {7, s8_7}, {8, s8_8},
    {9, [] { if (s0 == 20) fade_then(13, 10); }},
    {10, [] { if (faded()) { draw(0); next(11); } }},
    {11, [] { evt_scene_message(4, 12); }},
    {12, s8_12}, {13, s8_13}, {14, s8_14}, {15, s8_15},
    {16, [] { if (!evt_message_open()) fade_then(13, 17); }},
    {17, [] { if (faded()) { s0 = 1; draw(FIELD_DRAW_ALL); next(18); } }},
    {18, s8_pan_distance<2, -880, 600, 1408, 19>},
    {19, s8_pan_end_cue<3, 20>},
    {20, s8_pan<4, -598, 226, 21>},
    {21, s8_21},
    {22, s8_pan_end_cue<7, 27>},
    {27, s8_27},
    {29, cue_set<1, 2, 31>},
    {31, cue_set<3, 4, 33>},
    {33, s8_33},
    {34, [] { fld_start_view_script(1); next(35); }},
    {35, [] { if (s0 == 2) fade_then(4, 36); }},
    {36, [] { if (faded()) { s0 = 0; draw(0); s2 = 2; next(37); } }},
    {37, [] { if (!evt_message_open()) { evt_set_flag(17); go(131, 0x50000, 0x5d0000, 0x88); next(38); } }},
    {38, [] { fld_start_view_script(2); next(39); }},
    {39, s8_39},
};
void scene_8() { evt_scene_run_listed(k_scene8); }

// ---------------------------------------------------------------------------------------------
// Scene 9: the chapter's end in area 121.

void s9_1() {
    if (s0 != 7) return;
    evt_set_flag(19);
    fld_unlock_player();
    clear_scratch();
    evt_end_scene();
}
// The player stays locked into the next chapter: its area logic releases them in area 121, which
// byte 2 = 2 tells it to set up.
void s9_9() {
    if (evt_message_open()) return;
    evt_end_scene();
    evt_request_next_module();
    // A flip of bits 1, 2 and 4: those set by the area logic are cleared, and one that was clear
    // would become set.
    g_player_flags ^= k_player_bits;
    s2 = 2;
    go(121, 0x290000, 0x330000, 7);
}
// Sub-steps 0 and 5 are separate beginnings, reached from two talk handlers; just the second leads
// to the end of the chapter.
const SceneSubstep k_scene9[] = {
    {0, after_message_cast<9, 1>},
    {1, s9_1},
    {5, after_message_cast<10, 6>},
    {6, wait_cue<6, 7>},
    {7, [] { if (s0 == 15) fade_then(4, 8); }},
    {8, [] { if (faded()) { draw(0); evt_scene_message(63, 9); } }},
    {9, s9_9},
};
void scene_9() { evt_scene_run_listed(k_scene9); }

// ---------------------------------------------------------------------------------------------
// State table, talk and hooks

// Talk handler 6's step 7 has no scene: the player is given back and the scene ended.
void step_7() { evt_finish_scene(); }

// Declared ahead because the table holds run_scenes and run_scenes reads the table.
void run_scenes();
// The first four entries are the start, the area logic, the scene runner and an empty one; scene
// step n sits at entry n + 3, so step 1 is scene_1 and step 9 the last entry, 12.
const ModuleStateFn k_states[] = {
    start_state, area_logic, run_scenes, plat_noop,
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6, step_7, scene_8, scene_9,
};
static_assert(std::size(k_states) == 13);
// Talk handlers 9 to 13 write steps past the table: such a step is ended, the player freed.
void run_scenes() {
    // The sign is tested before the cast, which would turn -1 into a huge number; a negative step
    // is left to evt_module_run_scene. Step 10 gives entry 13, equal to the table's size, and is
    // ended here.
    if (g_scene_step >= 0 && MODULE_FIRST_SCENE_ENTRY + static_cast<size_t>(g_scene_step) >= std::size(k_states)) {
        std::fprintf(stderr, "tarn: story module 11: scene step %d has no scene; ended\n", g_scene_step);
        evt_finish_scene();
        return;
    }
    evt_module_run_scene(k_states);
}

template <int8_t Step, uint8_t Substep>
int8_t talk_scene(FieldActor*, uint8_t*) {
    evt_take_with_scene(Step, Substep);
    // s1 to s3 may hold what another scene left there, and scene 6 chooses its ending by s3.
    clear_s1_s3();
    return 0;
}
int8_t talk_1(FieldActor*, uint8_t*) {
    // Flag 5 is set as soon as the scene is taken, so a second talk does nothing even before scene
    // 2 has ended.
    if (evt_flag(5)) return 0;
    evt_take_with_scene(2, 0);
    clear_s1_s3();
    evt_set_flag(5);
    return 0;
}
int8_t talk_11(FieldActor*, uint8_t*) {
    evt_take_with_scene(11, 2);
    clear_scratch();
    return 0;
}
int8_t talk_none(FieldActor*, uint8_t*) { return 0; }
// The position is the talk handler's number.
const TalkHandlerFn k_talk[] = {
    talk_none,           talk_1,               talk_scene<3, 0>,  talk_scene<5, 0>,  talk_scene<3, 10>,
    talk_scene<6, 0>,    talk_scene<7, 0>,     talk_scene<9, 0>,  talk_scene<9, 5>,  talk_scene<10, 20>,
    talk_scene<11, 20>,  talk_11,              talk_scene<14, 0>, talk_scene<14, 30>, talk_scene<5, 40>,
};
static_assert(std::size(k_talk) == 15);

}  // namespace
}  // namespace module11

void evt_module11_run() { evt_module_run_states(module11::k_states); }

int8_t evt_module11_talk(FieldActor* actor) { return evt_module_call_talk(module11::k_talk, actor); }

int8_t evt_module11_arrival_hook(int32_t x, int32_t) {
    using namespace module11;
    // 0x160000 is cell 22 in 16.16: arrivals further along x than that do not start the scene.
    if (g_area_number != 121 || x > 0x160000) return 0;
    if (evt_flag(0)) return evt_take_with_scene(1, 60);
    const uint8_t facing = leader_facing();
    // Facing 7, for example, starts the scene at 0, where s1_0 runs cast script 1. Facing 3 goes
    // to 50, which shows message 6 and gives the player back.
    return evt_take_with_scene(1, facing == 0 || facing == 6 || facing == 7 ? 0 : 50);
}

static int8_t evt_module11_action(int32_t, int32_t) { return -1; }

// A const object at namespace scope is local to its source file by default; extern makes this one
// visible to the code that looks modules up by name.
extern const EventModule g_event_module_11 = {
    evt_module11_run, evt_module11_talk, evt_hook_return_false, evt_module11_arrival_hook, evt_module11_action,
    static_cast<uint8_t>(std::size(module11::k_states)),
};
