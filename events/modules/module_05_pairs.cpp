// Story module 5's pairing scenes: scene 16 pairs the two characters at the head of the second
// member list and fights battles 18 to 20, whose routines may hand the scene back for a regrouping;
// scenes 17 and 18 the battles of areas 81 and 80; scene 20 brings records 1, 5 and 6 back and
// sets flag 50; scenes 19, 21 and 22 are short.
#include <iterator>

#include "battle/battle.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "events/modules/module_05.h"
#include "events/modules/modules.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"

namespace module05 {
namespace {

constexpr uint8_t k_music_keep = 255;
constexpr uint16_t k_bit_3 = bit(3);
constexpr uint16_t k_sound_call = 520, k_sound_start = 521;

// ---------------------------------------------------------------------------------------------
// Scene 16's tables

// The pair code (s3) of the second list's first two entries, by composition.
struct PairCode {
    uint8_t composition, a, b, code;
};
// The order of the two members matters: 0 with 1 is code 1, 1 with 0 is code 3. Codes come in twos
// that share the first member, 1 and 2 for member 0, 3 and 4 for member 1, which s16_17 relies on
// when it computes an entry.
constexpr PairCode k_pair_codes[] = {
    {1, 0, 1, 1},  {1, 0, 5, 2},  {1, 1, 0, 3},  {1, 1, 5, 4},  {1, 5, 0, 5},  {1, 5, 1, 6},
    {2, 0, 1, 11}, {2, 0, 6, 12}, {2, 1, 0, 13}, {2, 1, 6, 14}, {2, 6, 0, 15}, {2, 6, 1, 16},
};

// Two presets, called in this order, and the entry byte of the area change after them.
struct Placing {
    uint8_t first, second, entry;
};
// The number in a column's name is the sub-step that uses it. regroup_place calls the presets
// marked B, pair_move those marked A; the row is looked up through pair_row by the code in s3.
struct PairRow {
    uint8_t code;
    uint8_t msg_18;
    Placing at_21;   // presets B
    Placing at_71;   // presets A
    uint8_t msg_50;
    Placing at_52;   // presets B
    Placing at_101;  // presets A
    uint8_t msg_60;
    Placing at_62;   // presets B
};
// Code 15 lists its presets of column 52 as 3, 1 and of column 101 as 1, 3, as written.
constexpr PairRow k_pair_rows[] = {
    {1, 51, {1, 2, 138}, {1, 2, 154}, 52, {4, 2, 139}, {4, 2, 166}, 53, {4, 1, 140}},
    {2, 51, {1, 2, 138}, {1, 2, 155}, 53, {4, 1, 140}, {4, 1, 167}, 52, {4, 2, 139}},
    {3, 52, {2, 4, 139}, {2, 4, 156}, 51, {1, 2, 138}, {1, 2, 168}, 53, {1, 4, 140}},
    {4, 52, {2, 4, 139}, {2, 4, 157}, 53, {1, 4, 140}, {1, 4, 169}, 51, {1, 2, 138}},
    {5, 53, {1, 4, 140}, {1, 4, 158}, 51, {2, 1, 138}, {2, 1, 170}, 52, {2, 4, 139}},
    {6, 53, {1, 4, 140}, {1, 4, 159}, 52, {2, 4, 139}, {2, 4, 171}, 51, {2, 1, 138}},
    {11, 51, {1, 3, 138}, {1, 3, 148}, 52, {4, 3, 139}, {4, 3, 160}, 54, {4, 1, 141}},
    {12, 51, {1, 3, 138}, {1, 3, 149}, 54, {4, 1, 141}, {4, 1, 161}, 52, {4, 3, 139}},
    {13, 52, {3, 4, 139}, {3, 4, 150}, 51, {1, 3, 138}, {1, 3, 162}, 54, {1, 4, 141}},
    {14, 52, {3, 4, 139}, {3, 4, 151}, 54, {1, 4, 141}, {1, 4, 163}, 51, {1, 3, 138}},
    {15, 54, {1, 4, 141}, {1, 4, 152}, 51, {3, 1, 138}, {1, 3, 164}, 52, {3, 4, 139}},
    {16, 54, {1, 4, 141}, {1, 4, 153}, 52, {3, 4, 139}, {3, 4, 165}, 51, {3, 1, 138}},
};

// s3 holds the pair's code from s16_pair until the scene ends, so nothing in between may clear it.
// A code outside the table gives null, and the callers then show message 0 or go on without
// calling presets.
const PairRow* pair_row() {
    for (const PairRow& r : k_pair_rows)
        if (r.code == s3) return &r;
    return nullptr;
}

// By the leader's character id; 0: no message.
struct LeaderRow {
    uint8_t before_18, before_19, before_19_again, before_20, entry;
};
// Indexed by character id, so the rows must keep their order. Ids 2 to 4 have 0 in two columns:
// before battle 18, and when battle 19 is fought again.
constexpr LeaderRow k_leader_rows[] = {
    {62, 73, 73, 77, 138},  // 0
    {63, 74, 74, 78, 139},  // 1
    {0, 75, 0, 79, 140},    // 2
    {0, 75, 0, 79, 140},    // 3
    {0, 75, 0, 79, 140},    // 4
    {64, 75, 75, 79, 140},  // 5
    {65, 76, 76, 80, 141},  // 6
};
const LeaderRow* leader_row() {
    const uint8_t id = g_party_members[0];
    return id < std::size(k_leader_rows) ? &k_leader_rows[id] : nullptr;
}
uint8_t LeaderRow::*const k_before_18 = &LeaderRow::before_18;
uint8_t LeaderRow::*const k_before_19 = &LeaderRow::before_19;
uint8_t LeaderRow::*const k_before_19_again = &LeaderRow::before_19_again;
uint8_t LeaderRow::*const k_before_20 = &LeaderRow::before_20;

// The leader's balloon heights by character id (ids past the table: 0).
constexpr const uint8_t (&k_balloon_heights)[8] = k_chapter5_balloon_heights;

// ---------------------------------------------------------------------------------------------
// What the scenes share

bool in_party(uint8_t id) {
    for (uint8_t m : g_party_members)
        if (m == id) return true;
    return false;
}
void go(uint16_t area, int32_t x, int32_t z, uint8_t entry, uint8_t next) { evt_scene_go_to_area(area, x, z, entry, next); }
// An area change whose entry depends on the composition; others change nothing but go on.
void go_by_composition(uint16_t area, int32_t x, int32_t z, uint8_t entry_1, uint8_t entry_2, uint8_t next) {
    const uint8_t c = evt_party_composition();
    if (c == 1 || c == 2) sys_request_area_change(area, x, z, c == 1 ? entry_1 : entry_2);
    g_scene_substep = next;
}
template <uint8_t Cue, uint8_t Next>
void wait_for() {
    if (s0 == Cue) g_scene_substep = Next;
}
template <uint8_t Next>
void draw_all_then() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    g_scene_substep = Next;
}
// Turns drawing off once the fade has ended. A road that goes through here has to pass
// draw_all_then later, or the field stays undrawn.
template <uint8_t Next>
void dark_after_fade() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    g_scene_substep = Next;
}
template <uint8_t Value, uint8_t Next>
void when_closed_set_s0() {
    if (evt_message_open()) return;
    s0 = Value;
    g_scene_substep = Next;
}
// park is the sub-step left standing during the battle. In scene 16 the numbers 25, 34, 40, 57 and
// 67 have no row, so the scene idles there until the battle's side moves it on; in scene 18, 11 is
// a real step that waits for s0 to be 12.
void battle_here(uint8_t formation, uint8_t park) { evt_scene_battle_here(formation, park); }

// ---------------------------------------------------------------------------------------------
// Scene 16: area 79, the pair and battles 18 to 20

void s16_0() {
    if (!text_done()) return;
    // The talk handler kept s0 for this test. It is read before being cleared, and the clearing
    // matters: s16_2 tests s0 for 20 again, and an old 20 would pass for the answer to message 32.
    const uint8_t remembered = s0;
    s0 = 0;
    if (remembered == 20) evt_scene_message(32, 2);
    else evt_scene_message(36, 1);
}
void s16_2() {
    if (evt_message_open()) return;
    g_scene_substep = s0 == 20 ? 3 : 4;
}
void s16_4() {
    const uint8_t c = evt_party_composition();
    if (c == 1) g_scene_substep = 5;
    else if (c == 2) g_scene_substep = 6;
}
// A pair outside the table leaves the scene here.
void s16_pair() {
    // s16_4 came here by composition, 5 for 1 and 6 for 2, so the sub-step gives it back. Example:
    // composition 2 with battle members 6 and 0 gets code 15.
    const uint8_t c = g_scene_substep == 5 ? 1 : 2;
    for (const PairCode& p : k_pair_codes) {
        if (p.composition == c && p.a == g_battle_members[0] && p.b == g_battle_members[1]) {
            s3 = p.code;
            g_scene_substep = 15;
            return;
        }
    }
}
void s16_15() {
    evt_scene_message(50, 16);
}
void s16_17() {
    if (s0 != 11) return;
    g_scene_substep = 18;
    // Must be set before the area change: while flag 29 is clear and s2 is 0, area 79's logic
    // clears the scratch bytes, and with them the pair code in s3.
    evt_set_flag(29);
    sys_fade_out_music(10);
    g_player_flags |= k_bit_3;
    // s1 serves as a local note: 1 for character 5, 2 for character 6, and 6 wins if both are
    // found. It is zeroed again before the area changes.
    if (in_party(5)) s1 = 1;
    if (in_party(6)) s1 = 2;
    const bool first_set = s1 == 1;
    s0 = s1 = 0;
    uint8_t entry = 0;
    // Integer division gives both codes of a first member the same entry: s3 = 4 gives 135 + 3 / 2
    // = 136, s3 = 15 gives 132 + 4 / 2 = 134. If character and code do not agree, entry stays 0
    // and no change is requested.
    if (first_set && s3 >= 1 && s3 <= 6) entry = static_cast<uint8_t>(135 + (s3 - 1) / 2);
    else if (!first_set && s3 >= 11 && s3 <= 16) entry = static_cast<uint8_t>(132 + (s3 - 11) / 2);
    if (entry) sys_request_area_change(79, 0x480000, 0x70000, entry);
}
// The call sounds again each frame while a message is still open.
void s16_18() {
    sys_play_sound_effect(k_sound_call);
    if (evt_message_open()) return;
    const PairRow* r = pair_row();
    evt_scene_message(r ? r->msg_18 : 0, 19);
}
// Example from column at_21 with code 5: presets B 1 and 4, then entry 140. The presets come
// before the area change and in the order of the row.
void regroup_place(const Placing& p, uint8_t next) {
    fld_call_module_party_preset_b(p.first);
    fld_call_module_party_preset_b(p.second);
    go(79, 0xc30000, 0xe0000, p.entry, next);
}
void s16_21() {
    if (s0 != 20) return;
    const PairRow* r = pair_row();
    if (r) regroup_place(r->at_21, 22);
    else g_scene_substep = 22;
}
// The leader's message of `column`; without one the scene stays unless it `goes_on`.
void leader_message(uint8_t LeaderRow::*column, uint8_t next, bool goes_on) {
    const LeaderRow* r = leader_row();
    const uint8_t m = r ? r->*column : 0;
    if (m) evt_scene_message(m, next);
    else if (goes_on) g_scene_substep = next;
}
template <uint8_t Next>
void s16_leader_before_18() {
    if (s0 == 22) leader_message(k_before_18, Next, false);
}
void s16_24() {
    if (s0 != 27) return;
    sys_play_sound_effect(k_sound_start);
    battle_here(18, 25);
}
// After a battle: cast 48 and on to area 79 with s0 = `byte0`.
void after_battle(uint8_t byte0, uint8_t flag, int32_t z, uint8_t next) {
    fld_run_cast_script(48);
    s0 = byte0;
    // Flags 30 and 31 record battles 18 and 19 as fought. s16_retalk and s16_refight read them to
    // find which battle is next.
    evt_set_flag(flag);
    go(79, 0x5a0000, z, 142, next);
}
template <uint8_t Next>
void s16_leader_entry() {
    if (s0 != 20) return;
    const LeaderRow* r = leader_row();
    if (r) go(79, 0xc30000, 0xe0000, r->entry, Next);
    else g_scene_substep = Next;
}
void s16_31() {
    if (s0 == 22) leader_message(k_before_19, 32, false);
}
void s16_37() {
    if (s0 == 22) leader_message(k_before_20, 38, false);
}
template <uint8_t Formation, uint8_t Park>
void s16_battle() {
    if (s0 == 27) battle_here(Formation, Park);
}
void s16_93() {
    // The count is emptied first, so the three presets start from an empty party. Codes from 11 up
    // belong to composition 2 and take presets 1, 3 and 4; the others take 1, 2 and 4.
    g_party_count = 0;
    if (s3 >= 11) {
        for (uint8_t p : {1, 3, 4}) fld_call_module_party_preset(p);
        go(79, 0x480000, 0x80000, 143, 94);
    } else {
        for (uint8_t p : {1, 2, 4}) fld_call_module_party_preset(p);
        go(79, 0x480000, 0x80000, 144, 94);
    }
}
void s16_95() {
    if (s0 != 9) return;
    finish_clearing_s1_to_s3();
    for (uint8_t f : {30, 31, 32, 34, 59}) evt_set_flag(f);
    g_player_flags ^= k_bit_3;
}
// An interruption: the pair moved through area 79 with the presets of `column`.
void pair_move(const Placing PairRow::*column, uint8_t flag, uint8_t next) {
    evt_set_flag(flag);
    // An OR, because s16_17 has already set the bit: a toggle would switch it off here, and the
    // XOR in s16_95 would then leave it on after the scene.
    g_player_flags |= k_bit_3;
    const PairRow* r = pair_row();
    if (r) {
        const Placing& p = r->*column;
        fld_call_module_party_preset(p.first);
        fld_call_module_party_preset(p.second);
        go(79, 0x480000, 0x80000, p.entry, next);
    } else {
        g_scene_substep = next;
    }
}
void regroup_message(uint8_t PairRow::*column, uint8_t next) {
    if (evt_message_open()) return;
    const PairRow* r = pair_row();
    evt_scene_message(r ? r->*column : 0, next);
}
void regroup(const Placing PairRow::*column, uint8_t next) {
    if (s0 != 10) return;
    // Drawing goes off in the same call that starts the fade, without the wait of dark_after_fade;
    // regrouped turns it on again after the change of area.
    sys_start_fade(EVT_FADE_REST_DARK);
    g_field_draw_flags = 0;
    const PairRow* r = pair_row();
    if (r) regroup_place(r->*column, next);
    else g_scene_substep = next;
}
template <uint8_t Next>
void regrouped() {
    g_field_draw_flags = FIELD_DRAW_ALL;
    s0 = 20;
    g_scene_substep = Next;
}
// The talk before the fight that flags 30 and 31 select; the scene goes on without a message.
template <uint8_t Next>
void s16_retalk() {
    if (s0 != 22) return;
    // Neither flag set means battle 18 is still to come, flag 30 alone battle 19, both battle 20.
    // Leader 3 with flag 30 alone finds a 0 in before_19_again, so sub-step Next follows at once.
    uint8_t LeaderRow::*column = k_before_18;
    if (evt_flag(30) && evt_flag(31)) column = k_before_20;
    else if (evt_flag(30)) column = k_before_19_again;
    leader_message(column, Next, true);
}
template <uint8_t Park>
void s16_refight() {
    if (s0 != 27) return;
    // The flags are tested as in s16_retalk; the two must agree, or the talk would belong to
    // another battle than the one that starts.
    battle_here(evt_flag(30) && evt_flag(31) ? 20 : evt_flag(30) ? 19 : 18, Park);
}
// The numbers form roads rather than one sequence. 0 to 24 lead to battle 18, 27 to 33 to battle
// 19, 35 to 39 to battle 20, and 41 joins 26 and then 90 to 95, the end. A first interruption runs
// 28, 70 to 72 and 50 to 56; a second runs 58, 100 to 102 and 60 to 66.
const SceneSubstep k_scene16[] = {
    {0, s16_0},
    {1, [] {
         if (!evt_message_open()) evt_scene_message(32, 2);
     }},
    {2, s16_2},
    {3, finish_clearing_s1_to_s3},
    {4, s16_4},
    {5, s16_pair},
    {6, s16_pair},
    {15, s16_15},
    {16, when_closed_set_s0<10, 17>},
    {17, s16_17},
    {18, s16_18},
    {19, when_closed_set_s0<1, 20>},
    {20, [] {
         if (s0 == 10) go(79, 0x5c0000, 0x60000, 142, 21);
     }},
    {21, s16_21},
    {22, s16_leader_before_18<23>},
    {23, when_closed_set_s0<23, 24>},
    {24, s16_24},
    {26, [] {
         fld_run_cast_script(48);
         fld_start_view_script(2);
         g_scene_substep = 90;
     }},
    {27, [] { after_battle(11, 30, 0x28000, 30); }},
    {28, [] { evt_scene_fade(4, 70); }},
    {30, s16_leader_entry<31>},
    {31, s16_31},
    {32, when_closed_set_s0<23, 33>},
    {33, s16_battle<19, 34>},
    {35, [] { after_battle(12, 31, 0x80000, 36); }},
    {36, s16_leader_entry<37>},
    {37, s16_37},
    {38, when_closed_set_s0<23, 39>},
    {39, s16_battle<20, 40>},
    {41, [] {
         evt_set_flag(32);
         evt_set_flag(34);
         g_scene_substep = 26;
     }},
    {50, [] { regroup_message(&PairRow::msg_50, 51); }},
    {51, when_closed_set_s0<1, 52>},
    {52, [] { regroup(&PairRow::at_52, 53); }},
    {53, regrouped<54>},
    {54, s16_retalk<55>},
    {55, when_closed_set_s0<23, 56>},
    {56, s16_refight<57>},
    {58, [] { evt_scene_fade(4, 100); }},
    {60, [] { regroup_message(&PairRow::msg_60, 61); }},
    {61, when_closed_set_s0<1, 62>},
    {62, [] { regroup(&PairRow::at_62, 63); }},
    {63, regrouped<64>},
    {64, s16_retalk<65>},
    {65, when_closed_set_s0<23, 66>},
    {66, s16_refight<67>},
    {68, [] { evt_set_flag(37); }},
    {70, dark_after_fade<71>},
    {71, [] { pair_move(&PairRow::at_71, 35, 72); }},
    {72, draw_all_then<50>},
    {90, [] {
         if (s0 != 28) return;
         s0 = 0;
         g_scene_substep = 91;
     }},
    {91, [] {
         evt_set_flag(33);
         evt_scene_fade(EVT_FADE_REST_DARK, 92);
     }},
    {92, dark_after_fade<93>},
    {93, s16_93},
    {94, draw_all_then<95>},
    {95, s16_95},
    {100, dark_after_fade<101>},
    {101, [] { pair_move(&PairRow::at_101, 36, 102); }},
    {102, draw_all_then<60>},
};

// ---------------------------------------------------------------------------------------------
// Scene 17: area 81, battle 21

void s17_0() {
    if (!text_done()) return;
    const uint8_t remembered = s0;
    s0 = 0;
    // With s0 at 1 message 34 comes first and sub-step 1 adds message 32; otherwise 32 is shown at
    // once. s0 was cleared just before, so the 3 that s17_2 looks for is a new answer.
    if (remembered == 1) evt_scene_message(34, 1);
    else evt_scene_message(32, 2);
}
void s17_2() {
    if (evt_message_open()) return;
    g_scene_substep = s0 == 3 ? 6 : 5;
}
void s17_5() {
    s0 = 0;
    finish_clearing_s1_to_s3();
}
void s17_7() {
    if (s0 != 6) return;
    s0 = 0;
    evt_set_flag(40);
    go_by_composition(81, 0x350000, 0x70000, 129, 128, 8);
}
void s17_8() {
    sys_fade_out_music(10);
    sys_play_sound_effect(k_sound_call);
    g_scene_substep = 9;
}
void s17_10() {
    if (s0 != 5) return;
    count_then(0, 11);
}
// The full 200 frames, counted up.
void s17_11() {
    // The count is raised before the test, so from 0 the first 199 calls return and the 200th goes
    // on.
    if (++g_scene_wait < 200) return;
    sys_play_sound_effect(k_sound_start);
    count_then(0, 12);
}
void s17_12() {
    if (s0 != 6) return;
    sys_play_music(78, 8);
    g_scene_substep = 15;
}
void s17_15() {
    if (s0 != 15) return;
    evt_set_flag(41);
    go_by_composition(81, 0x350000, 0x70000, 131, 130, 16);
    g_area_music = k_music_keep;
}
void s17_16() {
    sys_play_sound_effect(k_sound_call);
    g_scene_substep = 21;
}
void s17_21() {
    if (s0 != 17) return;
    evt_set_flag(42);
    go(81, 0x5a0000, 0x60000, 132, 22);
    g_area_music = k_music_keep;
}
// Area 81's logic places the party for battle 21 when byte 2 is 2.
void s17_22() {
    if (s0 != 16) return;
    // Written before the request, since area 81's logic reads it on arrival and then clears it.
    s2 = 2;
    go_by_composition(81, 0xc50000, 0xe0000, 134, 133, 24);
    g_area_music = k_music_keep;
}
void s17_24() {
    if (s0 != 6) return;
    sys_play_sound_effect(k_sound_start);
    // Requested directly, without a park number: the scene itself moves on to sub-step 25 at once
    // and waits there until s0 reads 10.
    btl_request_battle(21);
    g_scene_substep = 25;
}
void s17_25() {
    if (s0 != 10) return;
    evt_set_flag(60);
    const uint8_t c = evt_party_composition();
    if (c == 1 || c == 2) fld_run_cast_script(c == 1 ? 8 : 7);
    g_scene_substep = 26;
}
void s17_26() {
    if (s0 != 14) return;
    go_by_composition(81, 0x340000, 0x90000, 138, 137, 27);
    g_area_music = 78;
}
void s17_27() {
    if (s0 != 21) return;
    // Arriving in area 78 runs its logic too. With s2 at 0 that is row 0 of k_area_78, which does
    // nothing while flag 24 is set, so scene 17 goes on undisturbed.
    go(78, 0x280000, 0xad0000, 136, 28);
    g_area_music = 79;
}
void s17_28() {
    if (s0 != 1) return;
    fld_start_view_script(0);
    evt_set_flag(44);
    g_scene_substep = 29;
}
void s17_29() {
    if (s0 != 10) return;
    evt_set_flag(43);
    go_by_composition(81, 0x340000, 0x70000, 140, 139, 30);
}
const SceneSubstep k_scene17[] = {
    {0, s17_0},
    {1, [] {
         if (!evt_message_open()) evt_scene_message(32, 2);
     }},
    {2, s17_2},
    {5, s17_5},
    {6, [] {
         s0 = 5;
         g_scene_substep = 7;
     }},
    {7, s17_7},
    {8, s17_8},
    {9, wait_for<1, 10>},
    {10, s17_10},
    {11, s17_11},
    {12, s17_12},
    {15, s17_15},
    {16, s17_16},
    {21, s17_21},
    {22, s17_22},
    {24, s17_24},
    {25, s17_25},
    {26, s17_26},
    {27, s17_27},
    {28, s17_28},
    {29, s17_29},
    {30, [] {
         if (s0 == 1) finish_clearing_s1_to_s3();
     }},
};

// ---------------------------------------------------------------------------------------------
// Scene 18: area 80, battle 22

void s18_0() {
    if (!text_done()) return;
    if (s0 == 1) {
        g_scene_substep = 1;
        return;
    }
    s0 = 0;
    finish_clearing_s1_to_s3();
}
void s18_2() {
    if (s0 != 3) return;
    s0 = 0;
    evt_set_flag(45);
    go(80, 0x200000, 0xa0000, 142, 3);
    g_area_music = 79;
}
void s18_3() {
    if (s0 != 7) return;
    evt_set_flag(46);
    g_player_flags |= k_bit_3;
    sys_play_sound_effect(k_sound_call);
    go_by_composition(80, 0x810000, 0x70000, 133, 132, 4);
    g_area_music = k_music_keep;
}
void s18_6() {
    // Runs in the dark, between dark_after_fade<6> and draw_all_then<8>. Composition 1 needs one
    // preset B, number 0; composition 2 needs two, 1 and 3.
    const uint8_t c = evt_party_composition();
    if (c == 1) fld_call_module_party_preset_b(0);
    else if (c == 2) {
        fld_call_module_party_preset_b(1);
        fld_call_module_party_preset_b(3);
    }
    s2 = 1;
    go(80, 0xc60000, 0xf8000, 130, 7);
    g_area_music = k_music_keep;
}
void s18_9() {
    if (s0 != 7) return;
    sys_play_sound_effect(k_sound_start);
    sys_play_music(102, 8);
    g_scene_substep = 10;
}
void s18_11() {
    if (s0 != 12) return;
    fld_run_cast_script(3);
    sys_play_music(106, 16);
    g_scene_substep = 12;
}
void s18_12() {
    if (s0 != 20) return;
    evt_set_flag(47);
    evt_scene_fade(EVT_FADE_REST_DARK, 13);
}
void s18_14() {
    const uint8_t c = evt_party_composition();
    if (c != 1 && c != 2) return;
    fld_call_module_party_preset(1);
    fld_call_module_party_preset(c == 1 ? 2 : 3);
    go(80, 0x810000, 0xb0000, c == 1 ? 129 : 128, 15);
}
void s18_16() {
    if (s0 != 8) return;
    fld_restore_party_records();
    g_player_flags ^= k_bit_3;
    // Flag 61 opens the step hook's strips in area 78, which lead to scenes 19 and 20.
    evt_set_flag(61);
    finish_clearing_s1_to_s3();
}
// Here the position in the table is the sub-step, 0 to 16, so an entry put in or taken out shifts
// the later ones and breaks the numbers the steps pass on.
const ModuleStateFn k_scene18[] = {
    s18_0,
    [] {
        s0 = 2;
        g_scene_substep = 2;
    },
    s18_2,
    s18_3,
    [] {
        if (s0 == 2) evt_scene_fade(EVT_FADE_REST_DARK, 5);
    },
    dark_after_fade<6>,
    s18_6,
    draw_all_then<8>,
    [] {
        if (s0 != 1) return;
        fld_start_view_script(0);
        g_scene_substep = 9;
    },
    s18_9,
    [] {
        if (s0 == 11) battle_here(22, 11);
    },
    s18_11,
    s18_12,
    dark_after_fade<14>,
    s18_14,
    draw_all_then<16>,
    s18_16,
};

// ---------------------------------------------------------------------------------------------
// Scenes 19 to 22

void s20_4() {
    if (s0 != 4) return;
    for (uint8_t r : {1, 5, 6}) present(r);
    const uint8_t c = evt_party_composition();
    // The presets are crossed against s18_14: composition 1 gets 3 here and 2 there, composition 2
    // gets 2 here and 3 there. The three records are marked present before the call.
    if (c == 1 || c == 2) fld_call_module_party_preset(c == 1 ? 3 : 2);
    g_scene_substep = 5;
}
const ModuleStateFn k_scene20[] = {
    [] {
        evt_show_leader_balloon(145, k_balloon_heights, std::size(k_balloon_heights));
        g_scene_substep = 1;
    },
    [] { go_by_composition(78, 0x250000, 0xae0000, 138, 137, 2); },
    [] {
        if (s0 != 1) return;
        evt_set_flag(48);
        g_player_flags |= k_bit_3;
        go_by_composition(78, 0x270000, 0xad0000, 140, 139, 3);
    },
    [] {
        if (s0 != 10) return;
        evt_set_flag(49);
        g_player_flags ^= k_bit_3;
        go_by_composition(78, 0x220000, 0x720000, 142, 141, 4);
    },
    s20_4,
    [] {
        if (g_mode_request != REQUEST_NONE) return;
        s0 = 5;
        g_scene_substep = 6;
    },
    [] {
        if (s0 != 5) return;
        // Flag 50 also changes area 78's step hook: scene 19's strip closes, and the other one
        // plays scene 22 instead of starting this scene again.
        evt_set_flag(50);
        finish_clearing_s1_to_s3();
    },
};

void s21_0() {
    if (!text_done()) return;
    // Set before the two scripts start, so that a cue they write afterwards is not overwritten;
    // s21_1 then waits for 28.
    s0 = 1;
    evt_set_flag(58);
    fld_run_cast_script(3);
    fld_start_view_script(0);
    g_scene_substep = 1;
}
void s21_1() {
    if (s0 != 28) return;
    evt_clear_flag(58);
    evt_finish_scene();
}
const ModuleStateFn k_scene21[] = {s21_0, s21_1};

}  // namespace

// Scenes 16 and 17 have gaps in their numbers, so their tables name each sub-step; scenes 18, 20
// and 21 run without gaps and go by the position in the table.
void scene_16() { evt_scene_run_listed(k_scene16); }
void scene_17() { evt_scene_run_listed(k_scene17); }
void scene_18() { evt_scene_run_substeps(k_scene18); }
void scene_19() { message_scene<132>(); }
void scene_20() { evt_scene_run_substeps(k_scene20); }
void scene_21() { evt_scene_run_substeps(k_scene21); }
void scene_22() { message_scene<76>(); }

}  // namespace module05
