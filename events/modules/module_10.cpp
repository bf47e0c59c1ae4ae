// Story module 10: the chapter current once module 9 hands over, on the shared start state. The
// party gathers sixteen item objects, offers them through the offering effect and is judged by
// scene 4; a quake shakes the camera in the later scenes. This file holds the area logic, scenes
// 1 to 5, the talk table, the hooks and the item objects' callouts; module_10_later.cpp the
// later scenes.
#include <iterator>

#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "events/modules/module_10.h"
#include "events/modules/module_routines.h"
#include "events/modules/modules.h"
#include "field/actors/view_actor.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/script/move_script.h"
#include "platform/sound/sound_output.h"

// Quake switch: quake() writes it and run_quake() reads it.
uint8_t g_module10_quake;

namespace module10 {

// The four offsets add up to 0, so one pass through the table leaves no net shift.
constexpr int8_t k_shake[4] = {0, 1, 0, -1};

// Switching on just stores the flag, and the shaking itself waits for run_quake(). Switching off
// also calls evt_shake_stop() at once, so no half-finished shake is left to the next run.
void quake(bool on) {
    g_module10_quake = on ? 1 : 0;
    if (!on) evt_shake_stop();
}
void run_quake() {
    if (g_module10_quake) evt_shake_camera(k_shake, 4);
}
// Coordinates are 16.16 fixed point with the tile in the upper half. The view actor gets the same
// point as the view target, and both are written before fld_init_map(), so the map is set up with
// the new position already in place.
void refocus(int32_t x, int32_t z) {
    view_target(x, z);
    g_view_actor.head.x = x;
    g_view_actor.head.z = z;
    fld_init_map();
}

namespace {

// Items 78 to 85: the item offsets 0 to 7 in k_item_objects count from 78.
constexpr uint8_t k_first_item = 78, k_item_kinds = 8;
// With flag offsets 0 to 15 the item objects take up flags 32 to 47, so these must not be used for
// story progress.
constexpr uint8_t k_first_item_flag = 32;
// Scene 5 passes this number both when it places the party and when it requests the battle, and
// the two must stay the same.
constexpr uint8_t k_formation_36 = 36;

// The item objects by the tile they lie on: the flag 32 + flag offset, the item 78 + item
// offset (also the object's animation).
struct ItemObject {
    // Different in each row, so two objects that give the same item are still remembered
    // separately.
    uint8_t flag_offset;
    uint8_t item_offset;
    uint16_t tile_x;
    uint16_t tile_z;
};
static_assert(sizeof(ItemObject) == 6);
// No two rows share a tile, which lets item_object_at() stop at the first match. Moving an object
// on the map means changing its row here too, or it is no longer found.
constexpr ItemObject k_item_objects[16] = {
    {0, 0, 20, 19},  {1, 6, 41, 54},  {2, 1, 34, 34},  {3, 7, 42, 18},  {4, 5, 23, 53},  {5, 1, 22, 11},
    {6, 0, 52, 30},  {7, 2, 55, 20},  {8, 3, 41, 33},  {9, 2, 31, 21},  {10, 4, 17, 22}, {11, 2, 22, 30},
    {12, 5, 25, 21}, {13, 6, 29, 25}, {14, 7, 38, 28}, {15, 3, 46, 5},
};
// Drops the fraction and compares whole tiles: x 0x148000, z 0x138000 becomes tile 20, 19 and
// gives the first row, item 78 with flag 32. The area is not checked. Callers must handle the null
// answer for a tile outside the table.
const ItemObject* item_object_at(const ObjectHead& o) {
    const int32_t tx = o.x >> 16, tz = o.z >> 16;
    for (const ItemObject& r : k_item_objects)
        if (r.tile_x == tx && r.tile_z == tz) return &r;
    return nullptr;
}

constexpr MemberLine k_list_a[] = {{4, 34}, {8, 36}, {5, 35}, {6, 37}};
constexpr MemberLine k_list_b[] = {{2, 3}, {8, 4}, {4, 5}, {5, 6}, {6, 7}};
constexpr MemberLine k_list_c[] = {{8, 16}, {5, 17}, {2, 18}};

// Scene 3's person: a sprite placement record (17 bytes; the last 3 are padding).
constexpr uint8_t k_sprite_actor[20] = {0x01, 0x01, 0xeb, 0x00, 0x03, 0x03, 0x00, 0x55, 0x00, 0x08,
                                        0x04, 0x02, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00};

void message(uint16_t n, uint8_t then) { evt_scene_message(n, then); }
void after_fade(uint8_t then) {
    if (faded()) next(then);
}
// Spawns an effect of the given kind; param goes to the object's own kind field and option to its
// behaviour flags. Answers 255 when no slot was given, and then nothing is written, since 255 is
// not a usable index.
uint8_t effect(uint8_t kind, uint8_t param, uint8_t option) {
    const uint8_t slot = evt_spawn_effect(kind, 0);
    if (slot == 255) return slot;
    g_effect_objects[slot].kind = param;
    g_effect_objects[slot].behaviour_flags = option;
    return slot;
}
// The height comes in whole units and is stored in the upper half: 512 becomes 0x02000000. The
// casts through unsigned types keep the shift well defined for a negative height. With no slot the
// effect is dropped silently.
void effect_at(uint8_t kind, int32_t x, int32_t z, int16_t height) {
    const uint8_t slot = evt_spawn_effect(kind, 0);
    if (slot == 255) return;
    EffectObject& e = g_effect_objects[slot];
    e.x = x;
    e.z = z;
    e.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(height)) << 16);
}
// Zeroes the whole of g_story_work_bytes, not just the offering counts, so nothing else may be
// kept there across a call.
void clear_offering() {
    for (uint8_t& b : g_story_work_bytes) b = 0;
}

// ---------------------------------------------------------------------------------------------
// Area logic

void scene1_setup() {
    fld_lock_player();
    fld_run_cast_script(0);
    look_at(0x490000, 0x560000);
    g_view_tilt = -572;
    pan10(-748, 798, 128);
    sys_load_music(122);
    evt_start_scene(1, 0);
}

// Answers false when the rows after this area's are skipped.
bool area_rows() {
    const uint8_t zone = g_area_entry_zone;
    switch (g_area_number) {
    case 82:
        // Flag 51 keeps step_82 from starting scene 11 twice. Clearing it on entry by zone 0 lets
        // that scene start again on a new visit, as long as flag 4 is clear.
        if (zone == 0 && !evt_flag(4)) evt_clear_flag(51);
        if (zone == 1 && evt_flag(61) && !evt_flag(4)) scene1_setup();
        break;
    case 94:
        if (!evt_flag(23) && evt_flag(22)) {
            draw(0);
            evt_set_flag(23);
        }
        // Until flag 18 is set, two neighbouring cells get attribute 0 again at every entry.
        if (!evt_flag(18)) {
            fld_set_attr_grid(49, 26, 0);
            fld_set_attr_grid(50, 26, 0);
        }
        break;
    case 98:
        if (zone != 0) return false;
        // Holds between flag 4 and flag 8; the end of scene 2 sets flag 8, so the preset and cast
        // script stop after it.
        if (evt_flag(4) && !evt_flag(8)) {
            fld_call_module_party_preset(0);
            fld_run_cast_script(1);
        }
        break;
    case 105:
        if (zone == 0 && !evt_flag(53)) sys_set_flag(g_global_flags, 79);
        if (zone == 1) evt_set_flag(54);
        break;
    // Progress here runs along flags 57 to 61, and flag 61 ends the whole case. The row for flag
    // 60 comes last, so its clearing of bit 4 wins over the zone 5 row that sets the bit.
    case 120:
        if (evt_flag(61)) break;
        if (evt_flag(57) && !evt_flag(58)) fld_run_cast_script(2);
        if (evt_flag(57) && evt_flag(58) && !evt_flag(59)) {
            if (zone == 5) {
                fld_run_cast_script(7);
                g_player_flags |= bit(4);
            } else {
                clear_bits(bit(4));
            }
        }
        if (evt_flag(60)) {
            fld_call_module_party_preset(5);
            fld_run_cast_script(6);
            clear_bits(bit(4));
        }
        break;
    case 121:
        // talk_8 sets flag 21, and this camera setup applies until flag 22 follows.
        if (!evt_flag(22) && evt_flag(21)) {
            g_view_tilt = -748;
            g_view_yaw = 864;
            g_camera_distance = 1500;
            fld_start_view_script(0);
        }
        evt_leader().parameter = 0;
        break;
    case 128:
        if (zone != 3) return false;
        // Arms the scene that step_128 starts in zone 3. That hook clears flag 12 again, so the
        // scene plays once per entry, from the end of scene 3 (flag 11) until flag 18.
        if (!evt_flag(18) && evt_flag(11)) evt_set_flag(12);
        break;
    case 131:
        if (!evt_flag(18)) break;
        sys_play_sound_effect(zone == 0 ? 516 : 517);
        // Zone 0 switches the quake off and also stops a shake still running; the other zones
        // switch it on.
        quake(zone != 0);
        break;
    case 132:
        if (zone == 1 && !evt_flag(20)) {
            sys_play_sound_effect(516);
            quake(true);
            g_view_yaw = 770;
            pan10(-682, 512, 64);
        }
        break;
    default: break;
    }
    return true;
}

}  // namespace

// The answer of area_rows() is not used: the module goes on to its scenes either way.
void area_logic() {
    area_rows();
    g_event_module_state = MODULE_STATE_SCENES;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 1: the flashback in area 66 under a grey palette.

void s1_0() {
    if (!pan_ended()) return;
    s0 = 1;
    next(1);
}
void s1_2() {
    if (s0 != 6) return;
    pan10(-682, 512, 120);
    next(3);
}
void s1_4() {
    // The cue is tested first, so the load is not polled before s0 reaches 9.
    if (s0 == 9 && sys_poll_load_done()) next(5);
}
void s1_5() {
    if (s0 == 25) fade_then(0, 6);
}
// Drawing is switched off once the screen is dark and comes back in s1_8. In between s1_7 sets the
// grey palette, so area 66 is never drawn in its normal colours.
void s1_6() {
    if (!faded()) return;
    draw(0);
    go_quiet(66, 0x190000, 0x120000, 128);
    next(7);
}
void s1_7() {
    if (!faded()) return;
    evt_grey_palette(GreyMode::SET);
    next(8);
}
void s1_8() {
    if (s0 != 1) return;
    draw(FIELD_DRAW_ALL);
    fade_then(1, 9);
}
void s1_9() {
    if (s0 != 9) return;
    view_target(0x160000, 0x150000);
    g_view_scroll_speed = 32;
    next(10);
}
void s1_10() {
    if (s0 != 11) return;
    evt_set_flag(5);
    go_quiet(82, 0x480000, 0x580000, 129);
    next(11);
}
void s1_11() {
    if (s0 != 9) return;
    const ObjectHead& a = g_field_actors[0].head;
    evt_spawn_effect_on_ground(32, 0, a.x, a.z, 128);
    next(12);
}
void s1_12() {
    if (s0 != 0) return;
    fld_unlock_player();
    evt_set_flag(6);
    evt_end_scene();
}
// The position in this table is the substep number that next() takes, so inserting a step means
// renumbering the ones after it.
const ModuleStateFn k_scene1[] = {s1_0, wait_cue<5, 2>, s1_2, wait_cue<7, 4>, s1_4, s1_5, s1_6,
                                  s1_7, s1_8,           s1_9, s1_10,          s1_11, s1_12};

}  // namespace

void scene_1() { evt_scene_run_substeps(k_scene1); }

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 2: to area 98 and back.

void s2_0() {
    fld_run_cast_script(0);
    // The file is requested early; s2_3 polls for it and holds back effect 104 until it has
    // arrived.
    sys_load_dat_file(769);
    count_then(30, 1);
}
void s2_1() {
    if (!evt_scene_countdown()) return;
    evt_member_line(k_list_b, MemberLineNone::MESSAGE_0);
    next(2);
}
// Setting s0 to 1 starts the cue count once the opening line is closed; s2_3 then waits for 4.
void s2_2() {
    if (evt_message_open()) return;
    s0 = 1;
    next(3);
}
void s2_3() {
    if (s0 != 4 || !sys_poll_load_done()) return;
    effect_at(104, 0x58000, 0x58000, 512);
    count_then(90, 4);
}
void s2_4() {
    if (!evt_scene_countdown()) return;
    ++s0;
    next(5);
}
void s2_5() {
    if (s0 != 8) return;
    go_quiet(98, 0x380000, 0x240000, 1);
    count_then(85, 6);
}
void s2_6() {
    if (!faded()) return;
    effect(97, 0, 0);
    count_then(85, 7);
}
void s2_7() {
    if (!evt_scene_countdown()) return;
    sys_play_music(123, 8);
    // The cue count starts over for the part in area 98, and s2_8 waits for 10.
    s0 = 1;
    next(8);
}
void s2_8() {
    if (s0 != 10) return;
    effect(97, 0, 1);
    count_then(85, 9);
}
void s2_9() {
    if (!evt_scene_countdown()) return;
    s0 = 11;
    next(10);
}
void s2_10() {
    if (s0 != 16) return;
    effect_at(98, 0x380000, 0x260000, 640);
    // The countdown and the volume fade have the same length of 200, so s2_11 ends the music when
    // the volume is already down. Change both together.
    count_then(200, 11);
    sys_fade_music_volume_out(200);
}
void s2_11() {
    if (!evt_scene_countdown()) return;
    sys_fade_out_music(1);
    ++s0;
    next(12);
}
void s2_12() {
    if (s0 != 19) return;
    const ObjectHead& l = evt_leader();
    evt_spawn_effect_on_ground(105, 0, l.x, l.z);
    count_then(30, 13);
}
void s2_13() {
    if (evt_scene_countdown()) fade_then(8, 14);
}
// Drawing stays off from here until message 19 has been closed in s2_17, so the second fade and
// the message run without the field behind them.
void s2_14() {
    if (!faded()) return;
    draw(0);
    count_then(60, 15);
}
void s2_15() {
    if (evt_scene_countdown()) fade_then(0, 16);
}
void s2_16() {
    if (faded()) message(19, 17);
}
void s2_17() {
    if (evt_message_open()) return;
    draw(FIELD_DRAW_ALL);
    fade_then(1, 18);
}
void s2_18() {
    if (!faded()) return;
    ++s0;
    next(19);
}
void s2_19() {
    if (s0 != 22) return;
    const ObjectHead& l = evt_leader();
    const uint8_t slot = evt_spawn_effect_on_ground(100, 0, l.x, l.z, 128);
    if (slot != 255) {
        EffectObject& e = g_effect_objects[slot];
        // The velocity fields receive the spot where the effect was spawned, so right after this
        // spawn they hold a position and not a speed.
        e.velocity_x = e.x;
        e.velocity_z = e.z;
        e.vertical_velocity = e.height;
    }
    next(20);
}
// Used as a pair: at cue 32 with option 0, then at cue 34 with option 1. Each is followed by a
// count of 30 and s2_bump, which raises s0 by one, for instance from 32 to 33.
template <uint8_t Cue, uint8_t Option, uint8_t Next>
void s2_effect97() {
    if (s0 != Cue) return;
    effect(97, 1, Option);
    count_then(30, Next);
}
template <uint8_t Next>
void s2_bump() {
    if (!evt_scene_countdown()) return;
    ++s0;
    next(Next);
}
void s2_24() {
    if (evt_message_open() || s0 != 37) return;
    go(98, 0x68000, 0x70000, 130);
    next(25);
}
void s2_25() {
    if (s0 != 8) return;
    // Flag 8 closes the row for area 98 in area_rows() and opens the arrival hook in area 58.
    evt_set_flag(8);
    fld_unlock_player();
    s0 = 0;
    evt_end_scene();
}
const ModuleStateFn k_scene2[] = {
    s2_0,  s2_1,  s2_2,  s2_3,  s2_4,  s2_5,  s2_6,  s2_7,  s2_8,  s2_9,
    s2_10, s2_11, s2_12, s2_13, s2_14, s2_15, s2_16, s2_17, s2_18, s2_19,
    s2_effect97<32, 0, 21>, s2_bump<22>, s2_effect97<34, 1, 23>, s2_bump<24>, s2_24, s2_25,
};

}  // namespace

void scene_2() { evt_scene_run_substeps(k_scene2); }

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 3: area 128, then key item 9.

void s3_0() {
    pan10(g_view_tilt, 352, 40);
    cast_then(0, 1);
}
void s3_1() {
    if (s0 != 11) return;
    // Both ways meet in step 4. If a line was shown, step 2 waits for it to close; if no member
    // had one, step 3 waits a count of 15 instead. Either way s0 goes up by one, so the cue that
    // follows is the same.
    if (evt_member_line(k_list_c, MemberLineNone::NOTHING) != MESSAGE_NONE) next(2);
    else count_then(15, 3);
}
void s3_2() {
    if (evt_message_open()) return;
    ++s0;
    next(4);
}
void s3_3() {
    if (!evt_scene_countdown()) return;
    ++s0;
    next(4);
}
void s3_4() {
    // The pan is requested only at cue 0, and the step repeats until pan10() accepts it.
    if (s0 == 0 && pan10(g_view_tilt, 512, 20)) next(5);
}
void s3_5() {
    if (!pan_ended()) return;
    fld_unlock_player();
    // Flag 10 stops the arrival hook in area 128 from starting this first half again.
    evt_set_flag(10);
    evt_end_scene();
}
void s3_12() {
    if (!evt_scene_countdown()) return;
    go(128, 0x510000, 0x90000, 130);
    g_area_music = 63;
    next(13);
}
// k_cur keeps an axis at its present value. s3_pan<4, k_cur, 248, 14> waits for cue 4, leaves the
// tilt alone, turns the yaw to 248 and goes to step 14. If pan10() refuses, the step tries again
// on its next run.
template <uint8_t Cue, int16_t Tilt, int16_t Yaw, uint8_t Next>
void s3_pan() {
    if (s0 != Cue) return;
    if (pan10(Tilt == k_cur ? g_view_tilt : Tilt, Yaw == k_cur ? g_view_yaw : Yaw, 24)) next(Next);
}
// The music is paused for sound stream 2 and resumed by s3_18 when the stream is done, so the two
// steps belong together. Clearing the counts here makes the offering start from zero.
void s3_17() {
    if (evt_message_open()) return;
    sys_add_key_item(9);
    plat_pause_music();
    sys_play_sound_stream(2);
    clear_offering();
    next(18);
}
void s3_18() {
    if (!sys_sound_stream_done()) return;
    plat_resume_music();
    g_module10_effect_slot = effect(93, k_first_item, 3);
    next(19);
}
void s3_19() {
    if (pan_ended()) next(20);
}
void s3_21() {
    if (s0 != 0) return;
    fld_unlock_player();
    fld_call_module_party_preset_b(0);
    // The record is used only if an actor is free; otherwise the scene ends without the person.
    if (fld_find_free_actor() != ACTOR_NONE) fld_create_sprite_actor(k_sprite_actor);
    // Flag 11 opens scene 4: the zone 3 row for area 128 and that area's step and arrival hooks
    // test it.
    evt_set_flag(11);
    evt_end_scene();
}
// Two separate parts share this list. Steps 0 to 5 are started by the arrival hook and end the
// scene themselves; steps 10 to 21 are started by talk_3. Step numbers are written out, so gaps
// are allowed.
const SceneSubstep k_scene3[] = {
    {0, s3_0},   {1, s3_1},   {2, s3_2},   {3, s3_3},   {4, s3_4},   {5, s3_5},
    {10, [] { cast_then(1, 11); }},
    {11, [] { if (s0 == 14) count_then(30, 12); }},
    {12, s3_12},
    {13, s3_pan<4, k_cur, 248, 14>},
    {14, s3_pan<5, k_cur, 512, 15>},
    {15, s3_pan<9, -440, k_cur, 16>},
    {16, s3_pan<11, -682, k_cur, 17>},
    {17, s3_17}, {18, s3_18}, {19, s3_19},
    {20, [] { ++s0; next(21); }},
    {21, s3_21},
};

}  // namespace

void scene_3() { evt_scene_run_listed(k_scene3); }

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 4: the offering.

bool holds_an_offering() {
    for (uint8_t i = 0; i < k_item_kinds; ++i)
        if (sys_count_item(0, static_cast<uint8_t>(k_first_item + i), false)) return true;
    return false;
}
// Items 78, 80, 81, 83 and 85 offered at least 2, 3, 2, 1 and 2 times.
bool offering_complete() {
    const uint8_t* c = g_story_work_bytes;
    return c[0] >= 2 && c[2] >= 3 && c[3] >= 2 && c[5] >= 1 && c[7] >= 2;
}
// Three answers: message 38 without flag 15, message 40 and the offering if an item from 78 to 85
// is held, message 39 if none is. Only message 40 leads to step 3; the others close the scene
// through step 2.
void s4_1() {
    if (s0 != 11) return;
    if (!evt_flag(15)) message(38, 2);
    else if (holds_an_offering()) message(40, 3);
    else message(39, 2);
}
void s4_2() {
    if (evt_message_open()) return;
    s0 = 0;
    evt_finish_scene();
}
void s4_3() {
    if (evt_message_open()) return;
    g_module10_effect_slot = evt_scene_spawn_and_wait(94, 0, 4);
}
// The counts are cleared only when the offering is complete. Otherwise they stay as they are, so
// what was offered before still counts next time.
void s4_4() {
    if (!pan_ended()) return;
    if (offering_complete()) {
        clear_offering();
        fld_run_cast_script(4);
        evt_set_flag(17);
        next(6);
    } else {
        s0 = 20;
        next(5);
    }
}
void s4_8() {
    if (s0 != 21) return;
    g_module10_effect_slot = effect(93, k_first_item, 3);
    next(9);
}
void s4_21() {
    if (!faded()) return;
    draw(0);
    fld_call_module_party_preset(0);
    evt_request_services();
    next(22);
}
// The area change waits until the services are closed. s4_23 then waits for the pending mode
// request to clear before it draws the field and fades in.
void s4_22() {
    if (!evt_services_closed()) return;
    go(88, 0x280000, 0x220000, 1);
    no_fades();
    next(23);
}
void s4_23() {
    if (g_mode_request != REQUEST_NONE) return;
    draw(FIELD_DRAW_ALL);
    fade_then(11, 24);
}
void s4_24() {
    if (!faded()) return;
    // Flag 14 keeps step_128 from starting this part again.
    evt_set_flag(14);
    evt_finish_scene();
    draw(FIELD_DRAW_ALL);
}
void s4_30() {
    // Without flag 15 the scene ends and flag 16 stays clear, so the step hook in area 75 starts
    // it again on the next approach. With the flag, s4_31 sets flag 16 and closes that hook.
    if (!evt_flag(15)) {
        evt_finish_scene();
        fld_run_cast_script(7);
        return;
    }
    cast_then(8, 31);
}
void s4_31() {
    if (s0 != 14) return;
    fld_unlock_player();
    evt_set_flag(16);
    go(75, 0x380000, 0x2c8000, 7);
    s0 = 0;
    evt_end_scene();
}
// Four entries share this list: the hooks of area 128 start steps 0, 10 and 20, and the step hook
// of area 75 starts step 30.
const SceneSubstep k_scene4[] = {
    {0, [] { s0 = 10; next(1); }},
    {1, s4_1}, {2, s4_2}, {3, s4_3}, {4, s4_4},
    {6, [] { if (s0 == 0) evt_start_scene(6, 0); }},
    {8, s4_8},
    {9, [] { if (pan_ended()) next(2); }},
    {10, [] { fld_run_cast_script(3); evt_set_flag(13); evt_finish_scene(); }},
    {20, [] { fade_then(0, 21); }},
    {21, s4_21}, {22, s4_22}, {23, s4_23}, {24, s4_24}, {30, s4_30}, {31, s4_31},
};

}  // namespace

void scene_4() { evt_scene_run_listed(k_scene4); }

namespace {

// ---------------------------------------------------------------------------------------------
// Scene 5: battle 36, started from outside the module.

void s5_0() {
    if (s0 != 31) return;
    sys_fade_music_volume_out(32);
    next(1);
}
// Takes 5 off the distance per run until it reaches -640: from 0 that is 128 runs. The test comes
// after the change, so the rest of the step happens just once.
void s5_1() {
    g_camera_distance = static_cast<int16_t>(g_camera_distance - 5);
    if (g_camera_distance > -640) return;
    sys_fade_out_music(10);
    g_field_sprite_layer = 4;
    g_sprite_sort_axis = 0;
    g_map_redraw = 2;
    next(2);
}
void s5_2() {
    if (s0 != 32) return;
    fld_place_party_for_battle(0x220000, 0x1a8000, k_formation_36);
    next(3);
}
// Goes back twice as fast as s5_1 came in: from -640 to 0 at 10 per run takes 64 runs.
void s5_4() {
    g_camera_distance = static_cast<int16_t>(g_camera_distance + 10);
    if (g_camera_distance >= 0) next(5);
}
void s5_5() {
    if (s0 != 35) return;
    evt_member_line(k_list_a, MemberLineNone::MESSAGE_0);
    next(6);
}
void s5_6() {
    if (s0 != 36) return;
    sys_play_sound_effect(519);
    btl_request_battle(k_formation_36);
    next(7);
}
void s5_8() {
    evt_set_flag(2);
    go(75, 0x198000, 0x188000, 134);
    s0 = 40;
    next(9);
}
void s5_10() {
    if (s0 == 0) evt_finish_scene();
}
// Step 7 is where the scene stands after the battle request. No step in this table leads from 7 to
// 8, so s5_8 is reached from outside it.
const ModuleStateFn k_scene5[] = {s5_0, s5_1, s5_2, wait_cue<33, 4>, s5_4, s5_5, s5_6, nullptr, s5_8,
                                  [] { after_fade(10); }, s5_10};

}  // namespace

void scene_5() { evt_scene_run_substeps(k_scene5); }

namespace {

// ---------------------------------------------------------------------------------------------
// State table and talk handlers

void run_scenes();
// Scene n stands at index n + 3: scene 1 at 4, scene 13 at 16. The empty entries at 11 and 12 hold
// the places of scenes 8 and 9, so the later scenes keep their numbers.
const ModuleStateFn k_states[] = {
    evt_module_start_area_logic, area_logic, run_scenes, plat_noop,
    scene_1, scene_2, scene_3, scene_4, scene_5, scene_6, scene_7, plat_noop, plat_noop,
    scene_10, scene_11, scene_12, scene_13,
};
static_assert(std::size(k_states) == 17);
void run_scenes() { evt_module_run_scene(k_states); }

// The program counter is set to 0 so that the new script starts at its beginning and not where the
// actor's previous one had stopped.
void runs_move_script(FieldActor* actor, uint8_t script) {
    actor->head.mode = 4;
    actor->script.script_index = script;
    actor->script.speed_index = 2;
    actor->script.program_counter = 0;
}
template <uint8_t Cast>
int8_t talk_cast(FieldActor*, uint8_t*) {
    fld_lock_player();
    fld_run_cast_script(Cast);
    return 0;
}
// Starts the second part of scene 3. s0 is set to 10 after the start, and step 11 then waits for
// 14.
int8_t talk_3(FieldActor*, uint8_t*) {
    evt_take_with_scene(3, 10);
    s0 = 10;
    return 0;
}
// The player is not locked here, unlike in talk_cast. The instance with flag 15 decides how scene
// 4 answers.
template <uint8_t Cast, uint8_t Script, uint8_t Flag>
int8_t talk_walk(FieldActor* actor, uint8_t*) {
    fld_run_cast_script(Cast);
    runs_move_script(actor, Script);
    evt_set_flag(Flag);
    return 0;
}
// The item object talked to: its item handed out (the name for the message), its flag set and
// its script moved on; a full inventory leaves object and flag alone.
int8_t talk_pickup(FieldActor* actor, uint8_t*) {
    const ItemObject* r = item_object_at(actor->head);
    if (!r) return 0;
    const uint8_t item = static_cast<uint8_t>(k_first_item + r->item_offset);
    // Written before the hand-out, so the item is also known to message 3 when there is no room.
    // evt_module10_item_object_effect() reads it later. On tile 42, 18, for example, it becomes
    // 85, and success sets flag 35.
    actor->head.parameter = item;
    if (evt_hand_out_prize(0, item, 0)) {
        evt_set_flag(static_cast<uint8_t>(k_first_item_flag + r->flag_offset));
        evt_show_system_message(2);
        sys_play_sound_effect(262);
        ++actor->script.program_counter;
        fld_lock_player();
    } else {
        evt_show_system_message(3);
    }
    return 0;
}
int8_t talk_8(FieldActor* actor, uint8_t*) {
    fld_lock_player();
    fld_run_cast_script(1);
    evt_set_flag(21);
    // Moves the running scene on by hand, so the talk must happen while the scene stands at the
    // step before the one wanted.
    ++g_scene_substep;
    ++actor->script.program_counter;
    return 0;
}
int8_t talk_9(FieldActor*, uint8_t*) {
    evt_set_flag(25);
    return 0;
}
int8_t talk_none(FieldActor*, uint8_t*) { return 0; }
// The handlers are addressed by position, so new ones go at the end; talk_none keeps its place for
// the two after it.
const TalkHandlerFn k_talk[] = {
    talk_cast<1>, talk_cast<4>, evt_talk_start_scene<2, 0>, talk_3, talk_walk<0, 5, 15>, talk_pickup,
    talk_walk<10, 30, 19>, talk_walk<11, 31, 19>, talk_8, talk_9, talk_none,
    evt_talk_start_step10, evt_talk_remove_start_step13,
};
static_assert(std::size(k_talk) == 13);

// ---------------------------------------------------------------------------------------------
// Step and arrival hooks

int8_t take(int8_t step, uint8_t substep) { return evt_take_with_scene(step, substep); }
// Looks at the first three places at most, even if g_party_count is larger.
bool member_in_party(uint8_t id) {
    for (int i = 0; i < g_party_count && i < 3; ++i)
        if (g_party_members[i] == id) return true;
    return false;
}

int8_t step_82(int32_t x, int32_t z) {
    if (g_area_entry_zone != 0) return 0;
    const int32_t tx = x >> 16, tz = z >> 16;
    const uint8_t facing = evt_leader().facing & 7;
    // Facings 0 to 3 and 7 pass, 4 to 6 do not.
    const bool cells = evt_within(tz, 60, 64) && evt_within(tx, 34, 37) && (facing < 4 || facing > 6);
    // Without member 2 the step is taken each time and no flag is set. The scene below runs only
    // with member 2 present, and flag 51 is set before it so that it does not start twice.
    if (cells && !member_in_party(2)) {
        fld_lock_player();
        s0 = 16;
        return 1;
    }
    if (cells && !evt_flag(61) && !evt_flag(51)) {
        evt_set_flag(51);
        return take(11, 35);
    }
    // Sets flag 7 in passing; the step is not taken and the walk goes on.
    if (evt_flag(61) && evt_within(tz, 35, 36) && x == 0x458000) evt_set_flag(7);
    return 0;
}
// The x tests are for exact positions: 0x58000 is the middle of tile 5, 0x2b8000 the middle of
// tile 43. Flag 55 is set before the move within the area, so the first scene starts once.
int8_t step_120(int32_t x, int32_t z) {
    const int32_t tz = z >> 16;
    if (g_area_entry_zone == 0 && x == 0x58000 && evt_within(tz, 17, 20) && !evt_flag(55) && member_in_party(2)) {
        evt_set_flag(55);
        fld_lock_player();
        go_quiet(120, 0x260000, 0x710000, 128);
        evt_start_scene(13, 0);
        return 1;
    }
    if (g_area_entry_zone == 5 && evt_flag(59) && !evt_flag(60) && x == 0x2b8000 && evt_within(tz, 116, 117))
        return take(13, 10);
    return 0;
}
int8_t step_128(int32_t x, int32_t z) {
    const uint8_t facing = evt_leader().facing & 7;
    if (g_area_entry_zone == 0 && evt_flag(11) && !evt_flag(14) && z == 0x118000 && evt_within(x >> 16, 24, 28) &&
        facing <= 2)
        return take(4, 20);
    if (g_area_entry_zone == 3 && evt_flag(12) && x == 0x520000 && evt_within(z >> 16, 7, 9)) {
        // Cleared before the scene starts, so walking over the same cells again does nothing until
        // area_rows() sets the flag anew.
        evt_clear_flag(12);
        return take(4, 0);
    }
    return 0;
}

}  // namespace
}  // namespace module10

// ---------------------------------------------------------------------------------------------
// The item objects' script callouts

void evt_module10_item_object_setup() {
    using namespace module10;
    if (!g_current_object) return;
    ObjectHead& o = *g_current_object;
    const ItemObject* r = item_object_at(o);
    if (!r) return;
    // An object already picked up gets its flags cleared, so it does not come back when the area
    // is entered again.
    if (evt_flag(static_cast<uint8_t>(k_first_item_flag + r->flag_offset))) {
        o.flags = 0;
        return;
    }
    fld_set_animation(r->item_offset);
    o.frame_timer = 0;
}

void evt_module10_item_object_effect() {
    if (!g_current_object) return;
    ObjectHead& o = *g_current_object;
    const uint8_t slot = evt_spawn_effect(93, 0);
    if (slot == 255) {
        // The interpreter adds the command's 2 back: the callout runs again next frame.
        if (g_current_move_state)
            g_current_move_state->program_counter = static_cast<uint16_t>(g_current_move_state->program_counter - 2);
        return;
    }
    // The object's parameter changes its meaning here: until now it is the item number from
    // talk_pickup, afterwards the effect slot. It must be read before it is overwritten, and the
    // retry above leaves it untouched, so the next try still finds the item.
    g_effect_objects[slot].kind = o.parameter;
    g_effect_objects[slot].behaviour_flags = 0;
    o.parameter = slot;
}

void evt_module10_run() { evt_module_run_states(module10::k_states); }

int8_t evt_module10_talk(FieldActor* actor) { return evt_module_call_talk(module10::k_talk, actor); }

int8_t evt_module10_step_hook(int32_t x, int32_t z) {
    using namespace module10;
    switch (g_area_number) {
    case 75:
        if (g_area_entry_zone != 1) return 0;
        // Flag 16 is set at the end of scene 4's last part, so this trigger stays active until the
        // visit has succeeded.
        if (!evt_flag(16) && x <= 0x40000 && evt_within(z >> 16, 107, 110)) return take(4, 30);
        return 0;
    case 82: return step_82(x, z);
    case 120: return step_120(x, z);
    case 128: return step_128(x, z);
    default: return 0;
    }
}

int8_t evt_module10_arrival_hook(int32_t x, int32_t z) {
    using namespace module10;
    const int32_t tx = x >> 16;
    switch (g_area_number) {
    case 58:
        // Opens after scene 2 (flag 8) and closes itself with flag 9, so it is taken once.
        if (evt_flag(8) && !evt_flag(9) && z >= 0x300000 && evt_within(tx, 28, 32)) {
            fld_lock_player();
            evt_set_flag(9);
            sys_set_flag(g_global_flags, 67);
            s0 = 10;
            return 1;
        }
        return 0;
    case 105:
        if (g_area_entry_zone != 0) return 0;
        if (!evt_flag(53) && (z >> 16) > 28) return take(12, 0);
        return 0;
    case 120:
        if (g_area_entry_zone != 5) return 0;
        // Scene 13 starts but the arrival is not taken: the area's own arrival code runs too.
        if (evt_flag(59) && !evt_flag(60) && z == 0x748000 && x == 0x250000) take(13, 15);
        return 0;
    case 128:
        // Scene 3 comes first: its opening part sets flag 10 and its second part flag 11, which
        // the next row needs. Step 10 of scene 4 then sets flag 13 and closes that row.
        if (!evt_flag(10) && z >= 0x2a0000 && evt_within(tx, 32, 36)) return take(3, 0);
        if (evt_flag(11) && !evt_flag(13) && z <= 0x370000 && evt_within(tx, 31, 32)) return take(4, 10);
        return 0;
    default: return 0;
    }
}

// A const object at namespace scope is private to its file in C++; extern makes it visible to the
// others. The last field is the size of k_states, so it follows when states are added.
extern const EventModule g_event_module_10 = {
    evt_module10_run, evt_module10_talk, evt_module10_step_hook, evt_module10_arrival_hook, nullptr,
    static_cast<uint8_t>(std::size(module10::k_states)),
};
