// Story module 14's later scenes: area 197 with battle 50 and key item 13 (scene 5), the grey
// flashback through seven earlier areas (scene 6), and areas 141, 142 and 172 with battles 51 and
// 52 and key item 12, whose last sub-step asks for module 15 (scene 7).
#include <iterator>

#include "areas/areas.h"
#include "battle/battle.h"
#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "events/modules/module_14.h"
#include "events/modules/modules.h"
#include "events/modules/story_area_names.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/sound/sound_output.h"

namespace module14 {
namespace {

constexpr uint8_t k_kind_dust = 142, k_kind_flash = 148, k_kind_burst = 151, k_kind_white_flash = 152;
constexpr uint8_t k_state_flash_only = 3;
constexpr uint8_t k_hidden = 0x40;  // an object's flags: not updated and not drawn
constexpr uint16_t k_sound_vanish = 520;

// A sub-step that waits for s0 = Cue and then pans (tried again while no slot is free).
template <uint8_t Cue, int16_t Tilt, int16_t Yaw, uint8_t Frames, uint8_t Next>
void cue_then_pan() {
    // The cue is tested first, so pan is not called, and takes no effect object, on the frames
    // before s0 reaches Cue. When pan returns false the sub-step stays as it is, and both tests
    // run again on the next call.
    if (s0 == Cue && pan(Tilt, Yaw, Frames)) g_scene_substep = Next;
}
template <uint8_t Next>
void after_fade() {
    if (faded()) g_scene_substep = Next;
}
template <uint8_t Next>
void after_message() {
    evt_scene_wait_message(Next);
}
template <uint8_t Cue>
void cue_then_finish() {
    if (s0 == Cue) evt_finish_scene();
}
// The voice over paused music with a key item, and its end.
void voice_with_key_item(uint8_t item, uint16_t message, uint8_t next) {
    // The music paused here comes back in voice_done, so a sub-step that calls this must lead to
    // one that calls voice_done: scene 5 pairs 31 with 32, scene 7 pairs 30 with 31.
    plat_pause_music();
    sys_play_sound_stream(2);
    sys_add_key_item(item);
    evt_scene_message(message, next);
}
void voice_done(uint8_t next) {
    // The voice and the message may end in either order. Waiting for both keeps the music from
    // coming back over the voice, and keeps the next cue from being given while the item's message
    // is still open.
    if (!sys_sound_stream_done() || evt_message_open()) return;
    plat_resume_music();
    ++s0;
    g_scene_substep = next;
}

// ---------------------------------------------------------------------------------------------
// Scene 5: area 197

void s5_5() {
    if (evt_message_open()) return;
    fld_start_view_script(1);
    g_scene_substep = 6;
}
void s5_6() {
    if (s0 != 1) return;
    evt_set_flag(14);
    count_then(120, 7);
}
void s5_7() {
    if (!evt_scene_countdown()) return;
    // Sub-step 2 is shared with the scene's opening: it finishes the scene when s0 is 0. Setting
    // s0 to 2 here makes that row wait until the value has been brought back to 0.
    s0 = 2;
    g_scene_substep = 2;
}
void s5_10() {
    if (s0 != 28) return;
    fld_place_party_for_battle(0xb8000, 0x728000, 37);
    g_scene_substep = 11;
}
void s5_11() {
    if (s0 != 30) return;
    g_scene_wait = 16;
    party_scaled_by_depth();
    g_scene_substep = 12;
}
// The count is kept by hand because every frame must also shake. From 16, fifteen calls redraw the
// map and quake; the sixteenth reaches 0, raises the dust, loads 100 for sub-step 13 and quakes
// once more, so the shaking has no gap between the two sub-steps.
void s5_12() {
    if (g_scene_wait != 0) --g_scene_wait;
    if (g_scene_wait != 0) {
        g_map_redraw = 2;
        quake(4);
        return;
    }
    evt_spawn_effect(k_kind_dust);
    g_scene_wait = 100;
    quake(4);
    g_scene_substep = 13;
}
void s5_13() {
    if (g_scene_wait != 0) --g_scene_wait;
    // The quake runs before the test, so the hundredth call still shakes and quake_stop then takes
    // back that last offset. Returning before the stop, or leaving it out, would carry the offset
    // on into the battle's lead-in.
    quake(4);
    if (g_scene_wait != 0) return;
    quake_stop();
    count_then(16, 14);
    ++s0;
}
void s5_14() {
    if (g_scene_wait != 0) --g_scene_wait;
    if (g_scene_wait != 0) {
        g_map_redraw = 2;
        return;
    }
    btl_request_battle(50);
    // Sub-step 15 has no row in k_scene5, so the table does nothing while battle 50 is pending.
    // The work for after the battle is in row 16.
    g_scene_substep = 15;
}
void s5_16() {
    s0 = 0;
    evt_set_flag(15);
    evt_finish_scene();
}
void s5_21() {
    if (!evt_message_open()) evt_finish_scene();
}
void s5_30() {
    // Cleared before script 3 starts, so that a 1 left in s0 by an earlier part cannot satisfy
    // sub-step 31 at once and hand over the key item early.
    s0 = 0;
    cast_then(3, 31);
}
void s5_31() {
    if (s0 == 1) voice_with_key_item(13, 29, 32);
}

// The table holds several separate parts, entered at 0, 5, 10, 20 and 30; no function here leads
// from one part into the next. Numbers need not be contiguous, but each number that a step stores
// must have a row or be moved on from elsewhere, as 15 is.
const SceneSubstep k_scene5[] = {
    {0, cue_then_pan<1, -792, 336, 112, 1>},
    {1, cue_then_pan<2, -682, 512, 64, 2>},
    {2, cue_then_finish<0>},
    {5, s5_5},
    {6, s5_6},
    {7, s5_7},
    {10, s5_10},
    {11, s5_11},
    {12, s5_12},
    {13, s5_13},
    {14, s5_14},
    {16, s5_16},
    {20, [] { evt_scene_message(28, 21); }},
    {21, s5_21},
    {30, s5_30},
    {31, s5_31},
    {32, [] { voice_done(33); }},
    {33, cue_then_finish<0>},
};

// ---------------------------------------------------------------------------------------------
// Scene 6: the flashback

void s6_0() {
    fld_lock_player();
    cast_then(0, 1);
}
void s6_1() {
    if (s3 != 20) return;
    sys_set_flag(g_global_flags, 78);
    go(172, 0x260000, 0x360000, 132, 2);
}
void s6_2() {
    if (!faded() || !pan_ended()) return;
    member_line_1();
    g_scene_substep = 3;
}
// Sub-steps 3 to 7 take turns with the other users of s0: 10 is set here, 4 waits for 11, 5 adds
// one as the second line opens, 6 adds one more when it has closed, and 7 waits for 0 before it
// records flag 18.
void s6_3() {
    if (evt_message_open()) return;
    s0 = 10;
    g_scene_substep = 4;
}
void s6_4() {
    if (s0 == 11 && pan_distance(-682, g_view_middle_angle, 512, 30, 0)) g_scene_substep = 5;
}
void s6_5() {
    if (!pan_ended()) return;
    ++s0;
    member_line_2();
    g_scene_substep = 6;
}
void s6_6() {
    if (evt_message_open()) return;
    ++s0;
    g_scene_substep = 7;
}
void s6_7() {
    if (s0 != 0) return;
    evt_set_flag(18);
    evt_finish_scene();
}
void s6_10() {
    s0 = 15;
    cast_then(5, 11);
}
bool member_in_party(uint8_t id) {
    // The scan stops at the party's size or at three, whichever is smaller, so an id left in an
    // entry past g_party_count does not count as a member.
    for (int i = 0; i < g_party_count && i < 3; ++i)
        if (g_party_members[i] == id) return true;
    return false;
}
void s6_11() {
    if (s0 != 18) return;
    // The two scripts are alternatives for the same stretch: with member 4 in the party script 6
    // runs, otherwise 7. Both have to bring s0 to 35, since sub-step 12 waits for that value in
    // either case.
    fld_run_cast_script(member_in_party(4) ? 6 : 7);
    g_scene_substep = 12;
}
void s6_12() {
    if (s0 != 35) return;
    g_module14_effect_slot = evt_spawn_effect(k_kind_flash);
    count_then(90, 13);
}
void s6_13() {
    if (!evt_scene_countdown()) return;
    ++s0;
    g_scene_substep = 14;
}
void s6_14() {
    if (s0 != 0) return;
    evt_set_flag(19);
    go(11, 0x1e0000, 0xb0000, 0, 15);
    g_area_transition = 255;
}
void s6_15() {
    if (s0 != 1) return;
    draw_all();
    evt_scene_fade(1, 16);
}
void s6_17() {
    if (s0 == 3) {
        // The pan's result is not tested here, unlike in cue_then_pan. Sub-step 18 waits for s0
        // and not for the camera, so the scene goes on even when no effect object is free.
        pan(-682, 512, 128);
        g_scene_substep = 18;
    }
}
// Sub-step 17 runs in the same frame, so s0 reaching 3 with the increment goes on to 18 at once.
void s6_16() {
    if (!faded()) return;
    ++s0;
    g_scene_substep = 17;
    s6_17();
}
void s6_18() {
    if (s0 != 0) return;
    sys_start_fade(0);
    sys_fade_music_volume_out(32);
    g_scene_substep = 19;
}
void s6_19() {
    if (!faded()) return;
    sys_fade_out_music(10);
    draw_none();
    evt_scene_message(48, 20);
}
void s6_21() {
    // The next sub-step, 22, is k_first_station: from there scene_6 stops using k_scene6 and calls
    // station_step until the last station is done.
    go(51, 0x30000, 0x70000, 130, 22);
    no_fades();
    no_music();
}

// The seven stations of the grey flashback: each is seen for `wait` frames, then message `message`
// in the dark, then the next area.
struct Station {
    // The wait and the message belong to the area being shown, but area, position and entry name
    // the place to go to afterwards. The first area, 51, is therefore requested by s6_21 and has
    // no row of its own as a target.
    uint16_t wait;
    uint16_t message;
    uint16_t area;
    int32_t x, z;
    uint8_t entry;
};
constexpr Station k_stations[] = {
    {60, 39, 67, 0x1e0000, 0x360000, 134},   // area 51
    {60, 65, 85, 0x268000, 0x438000, 131},   // area 67
    {60, 20, 43, 0x110000, 0x190000, 0},     // area 85
    {60, 39, 103, 0x4c0000, 0x1f0000, 0},    // area 43
    {50, 10, 120, 0x1f8000, 0x748000, 0},    // area 103
    {40, 73, 144, 0x230000, 0x1d8000, 0},    // area 120
    {30, 73, 172, 0x68000, 0x2c8000, 0},     // area 144
};
constexpr uint8_t k_first_station = 22, k_station_steps = 6;
// Seven stations of six steps take sub-steps 22 to 63, since 22 + 6 * 7 - 1 = 63. The next number,
// 64, is the first vanish row of k_scene6, so adding or removing a station means renumbering the
// rows from 64 on.
constexpr uint8_t k_last_station = k_first_station + k_station_steps * std::size(k_stations) - 1;
constexpr uint8_t k_music_last_station = 8;

// The sub-step alone tells both station and step. At 37 the offset is 15, so n = 15 / 6 = 2 and
// step = 15 % 6 = 3: the third station, area 85, goes dark and shows message 20. Each finished
// step adds one, which also carries step 5 of a station into step 0 of the next.
void station_step() {
    const int n = (g_scene_substep - k_first_station) / k_station_steps;
    const int step = (g_scene_substep - k_first_station) % k_station_steps;
    const Station& s = k_stations[n];
    const auto done = [] { ++g_scene_substep; };
    switch (step) {
    case 0:
        if (!faded()) return;
        // Drawing and the grey palette are set before the fade-in starts. The other way round, the
        // area would begin to appear undrawn or in its own colours.
        draw_all();
        evt_grey_palette();
        sys_start_fade(1);
        return done();
    case 1:
        if (!faded()) return;
        g_scene_wait = s.wait;
        return done();
    case 2:
        if (!evt_scene_countdown()) return;
        sys_start_fade(0);
        return done();
    case 3:
        if (!faded()) return;
        draw_none();
        evt_show_message(s.message);
        return done();
    case 4:
        if (!evt_message_open()) done();
        return;
    default:
        sys_request_area_change(s.area, s.x, s.z, s.entry);
        g_area_exit_fade = 255;
        // For n = 0 to 5 another station follows, so the change asks for no music. At n = 6 the
        // target is area 172, where the scene continues, and its music is requested instead.
        if (n + 1 < static_cast<int>(std::size(k_stations))) {
            g_area_transition = 255;
            no_music();
        } else {
            g_area_music = k_music_last_station;
        }
        return done();
    }
}

// One body serves three cues. Cue 20 hides party actors 1 and 2, cue 21 hides nobody, and cue 22
// hides the leader; all three flash and play the sound. The slot is not checked, so a flash that
// found no free object does not hold up the hiding or the scene.
template <uint8_t Cue, uint8_t Next>
void vanish() {
    if (s0 != Cue) return;
    const uint8_t slot = evt_spawn_effect(k_kind_flash, k_state_flash_only);
    if (Cue == 20) {
        g_module14_effect_slot = slot;
        for (int k = 1; k <= 2; ++k) g_party_actors[k].head.flags |= k_hidden;
    }
    if (Cue == 22) evt_leader().flags |= k_hidden;
    sys_play_sound_effect(k_sound_vanish);
    g_scene_substep = Next;
}
void s6_67() {
    if (s0 != 0) return;
    go(141, 0x5f8000, 0xa8000, 0, 68);
    g_area_transition = 14;
    no_music();
}
void s6_68() {
    // Besides the fade this waits for the effect in the module's slot, which vanish<20> filled
    // with its flash; the later two flashes do not store theirs.
    if (!faded() || !pan_ended()) return;
    // Music 80 is loaded here, well ahead of its start in s6_73, so the loading can go on during
    // the pans of sub-steps 69 to 72.
    sys_load_music(80);
    ++s0;
    g_scene_substep = 69;
}
void s6_70() {
    if (!pan_ended()) return;
    evt_set_flag(20);
    count_then(30, 71);
}
// Once the count has run out, the pan is tried again each frame without counting anew.
void s6_71() {
    if (!evt_scene_countdown()) return;
    if (!pan(-682, 512, 32)) return;
    ++s0;
    g_scene_substep = 72;
}
void s6_72() {
    if (!pan_ended()) return;
    ++s0;
    g_scene_substep = 73;
}
void s6_73() {
    if (s0 != 0) return;
    fld_unlock_player();
    sys_play_music(80, 8);
    evt_end_scene();
}

// Rows 22 to 63 are absent because station_step handles that range. The arrival part ends at 7,
// and the part that leads into the flashback is entered at 10.
const SceneSubstep k_scene6[] = {
    {0, s6_0},
    {1, s6_1},
    {2, s6_2},
    {3, s6_3},
    {4, s6_4},
    {5, s6_5},
    {6, s6_6},
    {7, s6_7},
    {10, s6_10},
    {11, s6_11},
    {12, s6_12},
    {13, s6_13},
    {14, s6_14},
    {15, s6_15},
    {16, s6_16},
    {17, s6_17},
    {18, s6_18},
    {19, s6_19},
    {20, after_message<21>},
    {21, s6_21},
    {64, vanish<20, 65>},
    {65, vanish<21, 66>},
    {66, vanish<22, 67>},
    {67, s6_67},
    {68, s6_68},
    {69, cue_then_pan<3, -836, 842, 32, 70>},
    {70, s6_70},
    {71, s6_71},
    {72, s6_72},
    {73, s6_73},
};

// ---------------------------------------------------------------------------------------------
// Scene 7: areas 141, 142 and 172

// The short parts of the arrival rows: a flag, a cast script and area 141's scene objects.
struct ShortPart {
    uint8_t flag;
    uint8_t cast;
    void (*spawner)();
};
const ShortPart k_short_parts[] = {
    {21, 1, nullptr},
    {22, 2, area_141_spawn_objects_1},
    {23, 3, area_141_spawn_objects_2},
    {25, 6, area_141_spawn_objects_4},
    {26, 7, area_141_spawn_objects_5},
    {28, 0, nullptr},
};
// The sub-step is used directly as the index, so rows 0 to 5 of k_scene7 and the order of
// k_short_parts must agree. Sub-step 3, for example, sets flag 25, runs script 6 and spawns with
// area_141_spawn_objects_4. The scene ends in the same call.
void short_part() {
    const ShortPart& p = k_short_parts[g_scene_substep];
    fld_unlock_player();
    evt_set_flag(p.flag);
    fld_run_cast_script(p.cast);
    if (p.spawner) p.spawner();
    evt_end_scene();
}

void s7_6() {
    if (s0 != 7) return;
    draw_none();
    sys_fade_out_music(4);
    count_then(8, 7);
}
void s7_7() {
    if (!evt_scene_countdown()) return;
    evt_end_scene();
    draw_all();
    ++s0;
}
void s7_10() {
    // Script 3 and music 159 are held back until the pending load has finished; until then the
    // sub-step changes nothing and polls again.
    if (!sys_poll_load_done()) return;
    fld_run_cast_script(3);
    sys_play_music(159, 8);
    g_scene_substep = 11;
}
void s7_11() {
    if (s0 != 25 || evt_message_open()) return;
    draw_none();
    count_then(10, 12);
}
void s7_12() {
    if (!evt_scene_countdown()) return;
    draw_all();
    ++s0;
    g_scene_substep = 13;
}
void s7_13() {
    if (s0 == 0) evt_scene_battle(0x2c8000, 0x278000, 51, 14);
}
void s7_15() {
    go(172, 0x208000, 0x268000, 137, 16);
    no_music();
}
void s7_16() {
    if (s0 != 1) return;
    // The three angles passed are the current ones, so just the distance moves, to 0 in 20 frames.
    // Sub-step 17 waits for s0 rather than for this pan, so its result is not needed.
    pan_distance(g_view_tilt, g_view_middle_angle, g_view_yaw, 20, 0);
    sys_load_music(159);
    g_scene_substep = 17;
}
// The burst of kind 151 moves the scene on from 19, so it needs a slot.
void s7_17() {
    if (s0 != 9) return;
    const uint8_t slot = effect_on_ground(k_kind_burst, 0x1c8000, 0x268000);
    if (slot == 255) return;
    g_module14_effect_slot = slot;
    g_scene_substep = 18;
}
void s7_18() {
    if (s0 == 10) count_then(120, 19);
}
void s7_20() {
    if (!faded()) return;
    draw_none();
    ++s0;
    evt_scene_message(34, 21);
}
void s7_21() {
    if (evt_message_open()) return;
    fld_call_module_party_preset(11);
    evt_request_services();
    g_scene_substep = 22;
}
void s7_22() {
    // Sub-steps 22 and 23 both begin with this test: the services asked for in 21 must be finished
    // before the camp page is opened, and that page must be closed before the field is set up
    // again.
    if (g_mode_request != REQUEST_NONE) return;
    evt_open_camp_direct_page();
    g_scene_substep = 23;
}
// The members recover before the last battle without their attributes worked out anew; only the
// followers' actors take the new records, the leader's keeps its copy.
void recover_followers() {
    // Starts at 1, so record 0 is left as it is; records without ROSTER_PRESENT are skipped too.
    // Present characters outside the current party recover as well, since the party list is not
    // consulted here.
    for (int r = 1; r < CHARACTER_RECORD_COUNT; ++r) {
        CharacterRecord& c = g_character_records[r];
        if (!(c.roster & ROSTER_PRESENT)) continue;
        c.hp = c.current.max_hp;
        c.ap = c.current.max_ap;
        c.status = 0;
        c.margin = c.current.gauge_max;
    }
    for (int k = 1; k <= 2 && k < g_party_count; ++k)
        if (const CharacterRecord* c = sys_record_of_id(g_party_members[k])) g_party_actors[k].character = *c;
}
void s7_23() {
    if (g_mode_request != REQUEST_NONE) return;
    g_field_sprite_layer = 4;
    g_sprite_sort_axis = 0;
    g_map_redraw = 2;
    fld_run_cast_script(10);
    fld_place_party_for_battle(0x258000, 0x278000, 34);
    recover_followers();
    // Everything that changes the picture comes before the fade-in: sprite order, party positions
    // and recovered actors are in place when the screen lights up. The count of 64 then runs in
    // sub-step 24 before battle 52.
    draw_all();
    sys_start_fade(1);
    g_scene_wait = 64;
    effect_on_ground(k_kind_white_flash, 0x1c8000, 0x268000);
    g_scene_substep = 24;
}
void s7_24() {
    if (!evt_scene_countdown()) return;
    btl_request_battle(52);
    g_scene_substep = 25;
}
// The scene hands the player back here: in area 172 nothing else would, and the chapter's end
// waits for a talk.
void s7_26() {
    ++s0;
    evt_set_flag(31);
    sys_request_area_change(172, 0x208000, 0x268000, 3);
    evt_finish_scene();
}
void s7_32() {
    if (s0 != 0) return;
    evt_request_next_module();
    evt_set_flag(49);
    evt_finish_scene();
}

const SceneSubstep k_scene7[] = {
    {0, short_part},
    {1, short_part},
    {2, short_part},
    {3, short_part},
    {4, short_part},
    {5, short_part},
    {6, s7_6},
    {7, s7_7},
    {10, s7_10},
    {11, s7_11},
    {12, s7_12},
    {13, s7_13},
    {15, s7_15},
    {16, s7_16},
    {17, s7_17},
    {18, s7_18},
    {20, s7_20},
    {21, s7_21},
    {22, s7_22},
    {23, s7_23},
    {24, s7_24},
    {26, s7_26},
    {30, [] { voice_with_key_item(12, 42, 31); }},
    {31, [] { voice_done(32); }},
    {32, s7_32},
};
// Six parts fill sub-steps 0 to 5, and 6 is already s7_6. A seventh part cannot simply be
// appended: short_part would need an index that the table gives to another step.
static_assert(std::size(k_short_parts) == 6);

}  // namespace

void scene_5() { evt_scene_run_listed(k_scene5); }
void scene_6() {
    if (evt_within(g_scene_substep, k_first_station, k_last_station)) station_step();
    else evt_scene_run_listed(k_scene6);
}
void scene_7() { evt_scene_run_listed(k_scene7); }

}  // namespace module14
