// Story module 15's later scenes: the reunion in area 174 with its five actors (scene 4), the end
// of the area-174 story with its ending branch, which returns the game to its start (scene 5), and
// the chapter's last scene through areas 198, 174, 173 and 149 to area 199, which asks for the next
// module (scene 6).
#include <iterator>

#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/boot.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "areas/areas.h"
#include "effects/effects.h"
#include "events/modules/module_15.h"
#include "events/modules/modules.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/objects/placement.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/threads.h"

namespace module15 {
namespace {

// The same 255 stands for three kinds of nothing here: no effect slot, no music in an area change,
// and no party file number.
constexpr uint8_t k_none = 255;
constexpr uint8_t k_music_reunion = 162, k_music_last = 95;
constexpr uint8_t k_fade_out = 0, k_fade_in = 1;

template <uint8_t Next>
void after_fade() {
    if (faded()) g_scene_substep = Next;
}
// Byte 0 must equal Cue in a frame in which the sub-step runs. The test is for equality, so if
// byte 0 has already gone past Cue, the scene stays here until the value comes round again.
// Renumbering a cue therefore means changing the side that writes it as well.
template <uint8_t Cue, uint8_t Next>
void cue_then_fade_out() {
    if (s0 == Cue) evt_scene_fade(k_fade_out, Next);
}
// Once the fade has ended: the field dark and message n.
template <uint16_t Message, uint8_t Next>
void dark_message() {
    // The field is switched off only after the fade has ended; done earlier it would vanish in the
    // middle of the fade. Nothing in this template switches it on again, so that is left to a
    // later step, such as light_up.
    if (!faded()) return;
    g_field_draw_flags = 0;
    evt_scene_message(Message, Next);
}
template <uint8_t Next>
void after_message() {
    evt_scene_wait_message(Next);
}
// Undoes the dark state: drawing comes back first, so that the fade in has a picture to reveal.
void light_up() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    sys_start_fade(k_fade_in);
}

// ---------------------------------------------------------------------------------------------
// Scene 4: area 174's reunion

constexpr uint8_t k_kind_arc = 136, k_kind_orb = 160, k_kind_dim = 159;

// Placement records of the scene's people: three sprite persons and two party models.
constexpr uint8_t k_sprite_1[17] = {0x00, 0x03, 0x04, 0x00, 0x03, 0x03, 0x00, 0x32, 0x00,
                                    0x29, 0x04, 0x02, 0x00, 0x48, 0xff, 0xff, 0x08};
constexpr uint8_t k_sprite_2[17] = {0x00, 0x03, 0x07, 0x00, 0x03, 0x03, 0x05, 0x33, 0x05,
                                    0x29, 0x04, 0x02, 0x00, 0x48, 0xff, 0xff, 0x09};
constexpr uint8_t k_sprite_3[17] = {0x00, 0x03, 0x08, 0x00, 0x03, 0x03, 0x05, 0x35, 0x05,
                                    0x28, 0x04, 0x02, 0x00, 0x58, 0xff, 0xff, 0x0a};
constexpr uint8_t k_model_1[16] = {0x67, 0x04, 0x03, 0x03, 0x05, 0x33, 0x05, 0x25,
                                   0x04, 0x02, 0x00, 0x40, 0x00, 0x00, 0x06, 0x01};
constexpr uint8_t k_model_2[16] = {0x67, 0x02, 0x03, 0x03, 0x05, 0x33, 0x05, 0x27,
                                   0x04, 0x02, 0x00, 0x42, 0x00, 0x00, 0x07, 0x02};
// A creator with the record it reads. The pointer carries no length, and the sprite records have
// 17 bytes while the model records have 16, so a creator must be paired with a record of its own
// kind.
struct SceneActor {
    PlacementCreatorFn creator;
    const uint8_t* record;
};
const SceneActor k_reunion[] = {
    {fld_create_sprite_actor, k_sprite_1},      {fld_create_sprite_actor, k_sprite_2},
    {fld_create_sprite_actor, k_sprite_3},      {fld_create_party_model_actor, k_model_1},
    {fld_create_party_model_actor, k_model_2},
};
// Places the people in table order. When no actor slot is free it stops there, so the entries at
// the end of k_reunion, the two party models, are the first to be left out.
void create_reunion_actors() {
    for (const SceneActor& a : k_reunion) {
        const uint8_t slot = fld_find_free_actor();
        if (slot >= FIELD_ACTOR_COUNT) return;
        g_field_actors[slot].head.flags = OBJ_ACTIVE;
        fld_create_actor_in_slot(slot, a.creator, a.record);
    }
}

// Sub-steps 10 and 11 both make this request and must ask for the same set, so the members are
// written down once.
void load_reunion_set() { fld_load_party_model_set(7, 4, 2, 0); }

void s4_0() {
    sys_load_dat_file(771);
    cast_then(0, 1);
}
void s4_1() {
    // Byte 3 carries cues in this stretch too: the scene waits for 16, answers with 24 in sub-step
    // 2 and waits for 0 in sub-step 3.
    if (s3 != 16) return;
    const uint8_t slot = evt_spawn_effect(k_kind_arc);
    // The arc is optional: with no free slot its set-up is skipped and the count starts all the
    // same, so the scene cannot stall here.
    if (slot != k_none) {
        EffectObject& e = g_effect_objects[slot];
        e.kind = 1;
        e.x = tiles(59.5);
        e.z = tiles(34.0);
        // In 16.16 this is 2048 * 65536 = 134217728. A signed 32-bit value holds just under 32768
        // tiles, so there is still room.
        e.height = tiles(2048.0);
        e.velocity_x = tiles(63.5);
        e.velocity_z = tiles(34.0);
        e.vertical_velocity = tiles(1536.0);
    }
    count_then(32, 2);
}
void s4_2() {
    if (!evt_scene_countdown()) return;
    s3 = 24;
    g_scene_substep = 3;
}
void s4_3() {
    if (s3 == 0) cast_then(7, 4);
}
void s4_4() {
    if (!sys_poll_load_done() || s0 != 15) return;
    // The slot is needed again in sub-step 11. pan() keeps its own slot in the same variable, so a
    // pan started between these two sub-steps would lose the orb.
    g_module15_effect_slot = evt_spawn_effect(k_kind_orb);
    sys_fade_music_volume_out(16);
    g_scene_substep = 5;
}
// The dimming moves the scene on by its own work, so it waits for a slot.
void s4_5() {
    if (s0 != 17) return;
    // This sub-step repeats until the effect gets a slot, so the music fade is tied to the first
    // try; otherwise it would be started again each frame.
    if (evt_scene_first_try()) sys_fade_out_music(10);
    evt_scene_spawn_and_wait(k_kind_dim, 0, 6);
}
void s4_7() {
    if (!evt_scene_countdown()) return;
    sys_load_music(k_music_reunion);
    ++s0;
    g_scene_substep = 8;
}
void s4_8() {
    // The wait covers the music asked for in sub-step 7, which also moved byte 0 on by one. The
    // file is polled only once byte 0 has reached 20.
    if (s0 != 20 || !sys_poll_load_done()) return;
    fld_start_view_script(1);
    g_scene_substep = 9;
}
// The reunion needs the model set of members 7, 4 and 2 loaded afresh. When the request loaded
// one, g_party_file stands at 255 over the wait so that the second request loads it again; the
// number kept in the counter is put back either way, so 255 never outlives the sub-step.
void s4_10() {
    if (s0 != 22) return;
    // The number from before the request is the only way to tell whether it loaded anything. For
    // example, with 3 before and 7 after, the counter keeps 7 and g_party_file becomes 255; with 7
    // both times, the counter gets 255 and sub-step 11 makes no second request.
    const uint8_t before = g_party_file;
    load_reunion_set();
    if (g_party_file != before) {
        g_module15_counter = g_party_file;
        g_party_file = k_none;
    } else {
        g_module15_counter = k_none;
    }
    count_then(60, 11);
}
void s4_11() {
    // The first request must be finished before the preset is called and before the same set is
    // asked for again.
    if (!evt_scene_countdown() || !sys_poll_load_done()) return;
    const uint8_t kept = g_module15_counter;
    if (kept != k_none) {
        // The order matters: the real number is back while the preset runs, 255 stands only across
        // the request so that it does not count as already loaded, and then the real number
        // returns. With 7 kept, g_party_file goes 255, 7, 255, 7 within this one call.
        g_party_file = kept;
        fld_call_module_party_preset(0);
        g_party_file = k_none;
        load_reunion_set();
        g_party_file = kept;
    } else {
        fld_call_module_party_preset(0);
    }
    fld_run_cast_script(8);
    create_reunion_actors();
    ++s0;
    sys_play_music(k_music_reunion, 8);
    // The orb from sub-step 4 may have ended by itself, so its slot is checked before its mode is
    // moved on; otherwise the step could change an object that is no longer the orb.
    if (!evt_effect_ended(g_module15_effect_slot)) ++g_effect_objects[g_module15_effect_slot].mode;
    g_scene_substep = 12;
}
void s4_12() {
    // The poll holds the area change back until the model set asked for in sub-step 11 is in.
    if (s0 != 43 || !sys_poll_load_done()) return;
    evt_set_flag(9);
    go(196, tiles(18.0), tiles(20.0), 129, 149, 13);
}
void s4_13() {
    if (s0 != 1) return;
    go(45, tiles(15.5), tiles(53.5), 135, k_music_reunion, 14);
    // Written after go(), so that this value stands whatever the call sets itself. The other area
    // changes in these scenes adjust their fade and transition values in the same order.
    g_area_transition = 1;
}
void s4_14() {
    if (s0 != 2) return;
    go(174, tiles(50.0), tiles(39.0), 137, k_music_reunion, 15);
    g_area_exit_fade = 0;
}
void s4_15() {
    if (s0 != 13) return;
    evt_set_flag(10);
    go(152, tiles(24.0), tiles(39.0), 128, k_music_reunion, 16);
    g_area_transition = 1;
}
void s4_16() {
    if (s0 != 0) return;
    evt_set_flag(10);
    // From here the scene is back in area 174 without asking for music; sub-step 18 starts the
    // reunion track itself once the message has closed and loading is done.
    go(174, tiles(47.5), tiles(39.5), 138, k_none, 17);
    g_area_exit_fade = 0;
    g_area_transition = 255;
}
void s4_17() {
    if (faded()) evt_scene_message(30, 18);
}
void s4_18() {
    if (evt_message_open() || !sys_poll_load_done()) return;
    sys_play_music(k_music_reunion, 8);
    light_up();
    s0 = 1;
    g_scene_substep = 19;
}
void s4_19() {
    if (s0 != 20) return;
    s0 = 21;
    count_then(90, 20);
}
void s4_20() {
    // The 90 counts set in sub-step 19 are not looked at until byte 0 is 38, because the cue is
    // tested first.
    if (s0 != 38 || !evt_scene_countdown()) return;
    // The result is not used: if no effect object is free the camera stays as it is and the scene
    // goes on. The distance pans of scene 6 are retried instead.
    pan_yaw(-682, 94, 64);
    g_scene_substep = 21;
}
void s4_21() {
    if (s0 != 43) return;
    pan_yaw(g_view_tilt, 512, 40);
    g_scene_substep = 22;
}
void s4_22() {
    if (s0 != 60) return;
    sys_load_music(121);
    g_scene_substep = 23;
}
void s4_23() {
    if (s0 != 63 || !sys_poll_load_done()) return;
    // Byte 0 goes from 63 to 64 only when track 121 is loaded, so whatever waits for 64 can count
    // on the track being there.
    ++s0;
    g_scene_substep = 24;
}
void s4_24() {
    if (s0 != 0) return;
    evt_set_flag(11);
    evt_finish_scene();
}
const SceneSubstep k_scene4[] = {
    {0, s4_0},   {1, s4_1},   {2, s4_2},   {3, s4_3},   {4, s4_4},   {5, s4_5},
    {6, cue_then_count<18, 30, 7>},        {7, s4_7},   {8, s4_8},
    {9, [] { if (s0 == 21) g_scene_substep = 10; }},
    {10, s4_10}, {11, s4_11}, {12, s4_12}, {13, s4_13}, {14, s4_14}, {15, s4_15},
    {16, s4_16}, {17, s4_17}, {18, s4_18}, {19, s4_19}, {20, s4_20}, {21, s4_21},
    {22, s4_22}, {23, s4_23}, {24, s4_24},
};

// ---------------------------------------------------------------------------------------------
// Scene 5: the end of the area-174 story, and the ending branch

constexpr uint8_t k_kind_whiten = 164, k_kind_spot = 29, k_kind_wipe = 165;
constexpr uint8_t k_fade_dark = 13;
constexpr uint16_t k_button_end = PAD_R1;
constexpr uint16_t k_sprite_watcher = 776;
constexpr uint8_t k_grey_steps = 32;

// Sub-step 0 is complete in itself: it gives the player control back, runs a cast script and ends
// the scene. The longer stretches of the scene start at 5 and 30.
void s5_0() {
    fld_unlock_player();
    fld_run_cast_script(15);
    evt_end_scene();
}
void s5_6() {
    if (s0 == 1) evt_scene_spawn_and_wait(k_kind_whiten, 0, 7);
}
void s5_8() {
    // ~0x04 is computed as an int, and the cast brings it back to the byte 0xFB. This clears one
    // drawing bit and keeps the others as they are.
    g_field_draw_flags &= static_cast<uint8_t>(~0x04);
    ++s0;
    g_scene_substep = 9;
}
void s5_10() {
    sys_load_music(130);
    cast_then(17, 11);
}
void s5_11() {
    if (s0 != 21 || !sys_poll_load_done()) return;
    evt_spawn_effect_on_ground(k_kind_spot, 0, tiles(47.5), tiles(39.5));
    sys_play_music(130, 8);
    count_then(60, 12);
}
void s5_14() {
    if (!evt_scene_countdown()) return;
    evt_set_flag(18);
    evt_scene_go_to_area(172, tiles(23.5), tiles(33.0), 140, 15);
    g_area_transition = 255;
}
void s5_16() {
    if (evt_message_open()) return;
    light_up();
    ++s0;
    g_scene_wait = 0;  // sub-step 17 counts its grey steps here
    g_scene_substep = 17;
}
// The colours go grey a step a frame for 32 frames, then all the way.
void s5_17() {
    if (s0 != 3) return;
    // The wait runs from 0 to 31 with argument 0, which makes 32 calls in 32 frames; the 33rd
    // frame finds 32 and makes the closing call with 1. Setting the wait back to 0 leaves nothing
    // behind for the next count.
    if (g_scene_wait < k_grey_steps) {
        evt_module15_grey_fade(0);
        ++g_scene_wait;
        return;
    }
    evt_module15_grey_fade(1);
    g_scene_wait = 0;
    sys_fade_music_volume_out(8);
    g_scene_substep = 18;
}
void s5_18() {
    if (s0 != 4) return;
    sys_fade_out_music(10);
    evt_scene_fade(k_fade_dark, 19);
}
void s5_19() {
    if (!faded()) return;
    g_field_draw_flags = 0;
    count_then(60, 20);
}
void s5_20() {
    if (evt_scene_countdown()) evt_scene_message(45, 21);
}
void s5_21() {
    if (!evt_message_open()) count_then(60, 22);
}
// The wipe moves the scene on to 24 by its own work, so it waits for a slot.
void s5_22() {
    if (evt_scene_countdown()) evt_scene_spawn_and_wait(k_kind_wipe, 0, 23);
}
// No count runs here: the ending stays up until the button is down.
void s5_24() {
    if (g_pad1.now & k_button_end) evt_scene_fade(k_fade_dark, 25);
}
// The game goes back to its start: nothing of this frame runs after the restart.
void s5_25() {
    if (!faded()) return;
    // Sound has to be stopped before the restart, since no line after that call would be reached.
    sys_stop_sound_effects();
    plat_thread_restart(sys_game_entry);
}
void s5_30() {
    fld_run_cast_script(18);
    sys_load_music(k_music_reunion);
    g_scene_substep = 31;
}
void s5_31() {
    if (s0 != 42) return;
    // The first active actor with the watcher's model is put at the beginning of script 36. The
    // program counter and remaining steps are cleared with it, or the new script would be entered
    // at the old one's position. If there is no such actor, the scene still goes on.
    for (FieldActor& a : g_field_actors) {
        if (!(a.head.flags & OBJ_ACTIVE) || a.head.model_id != k_sprite_watcher) continue;
        a.script.script_index = 36;
        a.script.program_counter = 0;
        a.script.steps_left = 0;
        break;
    }
    evt_set_flag(17);
    g_scene_substep = 32;
}
void s5_34() {
    if (evt_message_open()) return;
    fld_call_module_party_preset(1);
    evt_open_party_change();
    g_scene_substep = 35;
}
void s5_35() {
    // The party change is a mode of its own. The next screen is opened only when the request has
    // gone back to none, so one request does not overwrite the other; sub-step 36 waits in the
    // same way before it leaves the area.
    if (g_mode_request != REQUEST_NONE) return;
    evt_open_camp_direct_page();
    g_scene_substep = 36;
}
void s5_36() {
    if (g_mode_request != REQUEST_NONE) return;
    sys_request_area_change(198, tiles(22.0), tiles(18.0), 128);
    g_area_exit_fade = 255;
    g_area_transition = 255;
    g_area_music = k_none;
    // Scene 6 shakes the camera whenever the shake flag is set, so the flag must be off before
    // that scene starts.
    shake_off();
    evt_start_scene(6, 0);
}
// Rows 5, 8, 10, 24 and 30 are not the next step of any row here; they are entered from outside
// the table. Sub-steps 7, 9 and 23 have no row, so the scene rests on them until something else
// moves it on.
const SceneSubstep k_scene5[] = {
    {0, s5_0},   {5, [] { cast_then(16, 6); }}, {6, s5_6},   {8, s5_8},
    {10, s5_10}, {11, s5_11}, {12, countdown_then_cue<13>}, {13, cue_then_count<31, 60, 14>},
    {14, s5_14}, {15, [] { if (faded()) evt_scene_message(43, 16); }},
    {16, s5_16}, {17, s5_17}, {18, s5_18}, {19, s5_19}, {20, s5_20}, {21, s5_21}, {22, s5_22},
    {24, s5_24}, {25, s5_25}, {30, s5_30}, {31, s5_31}, {32, cue_then_fade_out<49, 33>},
    {33, dark_message<101, 34>}, {34, s5_34}, {35, s5_35}, {36, s5_36},
};

// ---------------------------------------------------------------------------------------------
// Scene 6: the chapter's last scene

constexpr int8_t k_shake[4] = {0, 1, 0, -1};
constexpr uint16_t k_sound_flash = 518, k_sound_crack = 517;

// The flash countdown: at 0 byte 1 tells the scripts to flash and the next flash comes in 21 to
// 39 frames.
void flash_step() {
    // A new count of 21 needs 21 calls to reach 0, and the flash comes on the call after that. The
    // remainder 0 to 37 plus 42 gives 42 to 79, and halving gives 21 to 39, each from two
    // remainders. In scene 4 the same counter holds a party file number.
    if (g_module15_counter == 0) {
        s1 = 1;
        g_module15_counter = static_cast<uint8_t>((plat_rand() % 38 + 42) / 2);
    } else {
        --g_module15_counter;
    }
}
void shake_on(uint8_t strength) {
    g_module15_shake_strength = strength;
    g_module15_shake_on = 1;
}

void s6_0() {
    if (!faded()) return;
    // 0xFB leaves bit 0x04 off, the same bit scene 5 clears in its sub-step 8. Sub-step 7 brings
    // the full drawing back.
    g_field_draw_flags = 0xFB;
    sys_start_fade(k_fade_in);
    ++s0;
    sys_load_dat_file(772);
    g_scene_substep = 1;
}
void s6_1() {
    if (s0 != 5 || !sys_poll_load_done()) return;
    sys_load_music(k_music_last);
    g_scene_substep = 2;
}
template <uint8_t Cue, uint8_t Kind, uint8_t Next>
void cue_then_effect() {
    if (s0 != Cue) return;
    // The slot is not checked, so without a free effect object the scene goes on without the
    // effect.
    evt_spawn_effect(Kind);
    g_scene_substep = Next;
}
void s6_5() {
    // The pan stands last because it has an effect: it is tried only when the cue and the load are
    // ready. If it finds no free object, the whole sub-step is repeated next frame, and the music
    // below has not been started yet.
    if (s0 != 11 || !sys_poll_load_done() || !pan_distance(32, 896)) return;
    sys_play_music(k_music_last, 8);
    g_scene_substep = 6;
}
void s6_6() {
    if (pan_ended()) count_then(30, 7);
}
void s6_7() {
    if (!evt_scene_countdown()) return;
    evt_spawn_effect(168);
    g_field_draw_flags = FIELD_DRAW_ALL;
    fld_place_party_for_battle(tiles(23.0), tiles(18.0), 34);
    g_scene_substep = 8;
}
void s6_10() {
    if (s0 != 14) return;
    sys_fade_music_volume_out(16);
    g_scene_substep = 11;
}
void s6_11() {
    if (s0 != 15) return;
    evt_spawn_effect(170);
    sys_fade_out_music(10);
    count_then(4, 12);
}
void s6_12() {
    if (evt_scene_countdown() && pan_distance(32, 0)) g_scene_substep = 13;
}
void s6_13() {
    if (!pan_ended()) return;
    btl_request_battle(55);
    // Sub-step 14 has no row, so the scene does nothing of its own from the battle request until
    // it is put on 15.
    g_scene_substep = 14;
}
void s6_15() {
    // A load still running is waited for before file 773 is asked for. Byte 0 then starts again
    // from 0, and the cues that follow are counted from there.
    if (!sys_poll_load_done()) return;
    s0 = 0;
    sys_load_dat_file(773);
    cast_then(1, 16);
}
void s6_16() {
    if (s0 != 1 || !sys_poll_load_done()) return;
    evt_spawn_effect(171);
    count_then(60, 17);
}
void s6_17() {
    if (!evt_scene_countdown()) return;
    // The counter is cleared so that the flash_step below flashes at once, together with the
    // sound, and draws the first interval.
    g_module15_counter = 0;
    flash_step();
    sys_play_sound_effect(k_sound_flash);
    count_then(60, 18);
}
void s6_18() {
    // Called ahead of the early return, so the flashes keep their rhythm while the scene waits.
    // Sub-steps 19 and 20 do the same, and the flashes stop when 21 is reached.
    flash_step();
    if (!evt_scene_countdown()) return;
    // A handshake: byte 0 is set to 2 here, and sub-step 19 goes on when it has become 0.
    s0 = 2;
    g_scene_substep = 19;
}
void s6_19() {
    flash_step();
    if (s0 == 0) count_then(60, 20);
}
void s6_20() {
    flash_step();
    if (evt_scene_countdown()) evt_scene_fade(k_fade_out, 21);
}
void s6_21() {
    if (!faded()) return;
    g_field_draw_flags = 0;
    sys_play_sound_effect(k_sound_flash);
    count_then(120, 22);
}
void s6_22() {
    if (!evt_scene_countdown()) return;
    evt_set_flag(19);
    go(174, tiles(53.0), tiles(39.0), 0, k_none, 23);
    g_area_exit_fade = 255;
}
void s6_23() {
    if (s0 != 3) return;
    sys_load_music(k_music_last);
    shake_on(4);
    sys_play_sound_effect(k_sound_crack);
    count_then(8, 24);
}
void s6_24() {
    if (!evt_scene_countdown()) return;
    // The first jolt lasts for the 8 counts set in sub-step 23. Sub-step 25 starts the shake again
    // at strength 3.
    shake_off();
    ++s0;
    g_scene_substep = 25;
}
void s6_25() {
    if (s0 != 7) return;
    sys_play_music(k_music_last, 8);
    shake_on(3);
    g_scene_substep = 26;
}
// The returns to area 198 between the visits.
template <uint8_t Next>
void back_to_198() {
    go(198, tiles(23.0), tiles(18.0), 130, k_music_last, Next);
    g_area_exit_fade = 255;
}
void s6_27() {
    // The same trip as back_to_198, except that it waits for a cue and leaves g_area_exit_fade as
    // go() left it.
    if (s0 == 11) go(198, tiles(23.0), tiles(18.0), 130, k_music_last, 28);
}
void s6_28() {
    if (s0 != 1) return;
    evt_spawn_effect(174);
    count_then(12, 29);
}
void s6_33() {
    evt_set_flag(20);
    go(174, tiles(52.0), tiles(39.0), 148, k_music_last, 34);
    g_area_exit_fade = 255;
}
void s6_38() {
    if (s0 != 1) return;
    // Byte 0 is cleared as the fade starts, so the cue 1 just used does not stay behind for later
    // steps.
    s0 = 0;
    evt_scene_fade(k_fade_out, 39);
}
void s6_41() {
    evt_set_flag(21);
    // Besides the event flag, this step sets flag 88 in the global flags.
    sys_set_flag(g_global_flags, 88);
    go(173, tiles(46.0), tiles(97.0), 0, 161, 42);
    g_area_exit_fade = 255;
}
void s6_42() {
    if (s0 != 1) return;
    g_area_effect_step = 2;
    g_scene_substep = 43;
}
void s6_43() {
    if (s0 != 3) return;
    s0 = 0;
    evt_scene_fade(k_fade_out, 44);
}
void s6_47() {
    if (s0 != 2) return;
    // Only the strength is written; whether the camera shakes still depends on
    // g_module15_shake_on.
    g_module15_shake_strength = 3;
    g_scene_substep = 48;
}
void s6_48() {
    if (s0 == 3 && pan_distance(128, 2816)) g_scene_substep = 49;
}
void s6_49() {
    // The scene does not wait for the pan to end: it leaves once the distance is above 1920, short
    // of the 2816 the pan is heading for.
    if (g_camera_distance <= 1920) return;
    evt_set_flag(22);
    go(149, tiles(8.0), tiles(12.0), 130, k_music_last, 50);
    g_area_exit_fade = 8;
    g_area_transition = 9;
}
void s6_51() {
    // Stands before the cue test because it has to run in each frame of the wait, not just in the
    // last one.
    area_149_shift_scene_back();
    if (s0 != 21) return;
    sys_fade_music_volume_out(8);
    sys_play_sound_effect(2);
    evt_scene_fade(15, 52);
}
void s6_52() {
    if (!faded()) return;
    sys_fade_out_music(10);
    g_field_draw_flags = 0;
    // The second fade starts only after the first has ended and the field is off; sub-step 53 then
    // waits for it and adds a count of 150.
    evt_scene_fade(16, 53);
}
void s6_54() {
    if (!evt_scene_countdown()) return;
    sys_request_area_change(199, tiles(182.0), tiles(18.5), 7);
    // The cast turns the int ~0x8 into the 16-bit mask 0xFFF7, so one player flag is cleared and
    // the rest are kept.
    g_player_flags &= static_cast<uint16_t>(~0x8);
    evt_end_scene();
    g_view_actor.head.mode = 0;
    evt_request_next_module();
}
const SceneSubstep k_scene6[] = {
    {0, s6_0},   {1, s6_1},   {2, cue_then_effect<8, 169, 3>}, {3, cue_then_count<9, 30, 4>},
    {4, countdown_then_cue<5>}, {5, s6_5}, {6, s6_6}, {7, s6_7},
    {8, [] { ++s0; g_scene_substep = 9; }},
    {9, [] { if (s0 == 13) g_scene_substep = 10; }},
    {10, s6_10}, {11, s6_11}, {12, s6_12}, {13, s6_13}, {15, s6_15}, {16, s6_16}, {17, s6_17},
    {18, s6_18}, {19, s6_19}, {20, s6_20}, {21, s6_21}, {22, s6_22}, {23, s6_23}, {24, s6_24},
    {25, s6_25}, {26, cue_then_effect<9, 173, 27>}, {27, s6_27}, {28, s6_28},
    {29, countdown_then_cue<30>}, {30, cue_then_fade_out<0, 31>}, {31, dark_message<10, 32>},
    {32, after_message<33>}, {33, s6_33}, {34, cue_then_fade_out<3, 35>},
    {35, dark_message<107, 36>}, {36, after_message<37>}, {37, back_to_198<38>}, {38, s6_38},
    {39, dark_message<12, 40>}, {40, after_message<41>}, {41, s6_41}, {42, s6_42}, {43, s6_43},
    {44, dark_message<12, 45>}, {45, after_message<46>}, {46, back_to_198<47>}, {47, s6_47},
    {48, s6_48}, {49, s6_49}, {50, after_fade<51>}, {51, s6_51}, {52, s6_52},
    {53, [] { if (faded()) count_then(150, 54); }}, {54, s6_54},
};

}  // namespace

void scene_4() { evt_scene_run_listed(k_scene4); }
void scene_5() { evt_scene_run_listed(k_scene5); }
// The shake runs in every frame of the scene, whatever its sub-step.
void scene_6() {
    evt_scene_run_listed(k_scene6);
    // Tested after the sub-step has run, so a shake switched on or off there takes effect in the
    // same frame.
    if (g_module15_shake_on)
        evt_shake_camera(k_shake, g_module15_shake_strength, ShakeScale::SHIFTED);
}

}  // namespace module15
