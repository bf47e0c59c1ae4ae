// The registry: every table entry of the areas with code, with its routine, and every other
// area without code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "areas/a000_044/area_000_015.h"
#include "areas/a000_044/area_018_032.h"
#include "areas/a000_044/area_034_039.h"
#include "areas/a000_044/area_040_044.h"
#include "areas/a046_079/area_046_052.h"
#include "areas/a046_079/area_053_064.h"
#include "areas/a046_079/area_067_074.h"
#include "areas/a046_079/area_075_079.h"
#include "events/modules/module_routines.h"
#include "areas/a080_106/area_080_092.h"
#include "areas/a080_106/area_094_099.h"
#include "areas/a080_106/area_100_106.h"
#include "areas/a080_106/area_104.h"
#include "areas/a108_131/area_108_110.h"
#include "areas/a108_131/area_111.h"
#include "areas/a108_131/area_112_113.h"
#include "areas/a108_131/area_116_120.h"
#include "areas/a108_131/area_121.h"
#include "areas/a108_131/area_124_131.h"
#include "areas/a132_146/area_135.h"
#include "areas/a132_146/area_140_141.h"
#include "areas/a148_188/area_148_150.h"
#include "areas/a148_188/area_153_168.h"
#include "areas/a148_188/area_169_173.h"
#include "areas/a148_188/area_174.h"
#include "areas/a148_188/area_175_185.h"
#include "areas/a148_188/area_186_188.h"
#include "areas/a148_188/ride_scene.h"
#include "areas/a132_146/area_132_134.h"
#include "areas/a132_146/area_136_139.h"
#include "areas/a132_146/area_142_143.h"
#include "areas/a132_146/area_144_146.h"
#include "areas/a189_199/area_189.h"
#include "areas/a189_199/area_191_193.h"
#include "areas/a189_199/area_196_198.h"
#include "areas/a189_199/area_199.h"
#include "areas/world_map/world_map_handlers.h"
#include "areas/area_code.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "effects/effects.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "effects/set_piece.h"
#include "events/event_core.h"
#include "events/global_events.h"
#include "field/party/party_actor.h"

namespace {

using Trigger = int8_t (*)(int32_t, int32_t);

// Pairs a routine with its spelling. A function pointer prints as a bare address, so the name is
// what makes a failure message and the printed listing readable.
struct Entry {
    // Compared by address, so two entries are equal when they name the same function; routines
    // that merely behave alike do not pass for one another.
    AreaRoutine routine;
    // Points at a string literal made by the E macro, which lives as long as the program, so
    // copying an Entry between vectors needs no care about ownership.
    const char* name;
};
// The # operator turns the argument into text, so pointer and name come from one token and cannot
// drift apart. E(btl_nop) becomes Entry{btl_nop, "btl_nop"}.
#define E(fn) Entry{fn, #fn}

// The expected contents of one area's code tables, filled by position in the map below. The last
// three members share one type, so a step trigger written in the arrival column would still
// compile; only the comparison with the real table would reveal it. Keep the member order in step
// with the rows.
struct AreaListing {
    // The position in the vector is the choice number, which is why repeated handlers are written
    // out in full. Area 37 repeats a group of five, starting at 0, 5, 10 and 15: its own handler,
    // apprentice options 3 and 5, then one handler twice. Two more of its own follow at 20 and 21.
    // Dropping a repeat would shift the later numbers down.
    std::vector<Entry> choices;
    // Numbered by position like the choices. Shared camera, music and view callouts stand among an
    // area's own, so the name suffix of an own routine matches its index: in area 8, the shared
    // callouts fill 6 to 9 and area_008_callout_10 follows at 10. btl_nop fills an index that has
    // no action, as at 0 and 1 in area 28.
    std::vector<Entry> callouts;
    // Null and btl_nop are different expectations: area 53 must have btl_nop here, while area 52
    // must have no hook at all. An entry hook may be shared, as areas 65 and 87 both list
    // area_065_entry.
    AreaRoutine entry_hook;
    // Null where the area has none. Area 174 lists evt_hook_return_false, a real function, so a
    // null pointer in its table would fail the check.
    Trigger step_trigger;
    // Independent of the step trigger: area 40 has only this one of the two, area 42 only the
    // other, and area 171 has both, each with its own function.
    Trigger arrival_trigger;
    // Areas 117 and 118 have one, and the last test in this file reaches those two through the
    // story's action fall-back, so a change to them has to satisfy both tests.
    Trigger action_hook;
};

// The choice list shared by areas 175 to 185. It holds 29 entries, numbered 0 to 28, and builds a
// fresh vector for each area that asks for it.
std::vector<Entry> commu_choices() {
    return {E(area_commu_choice_00), E(area_commu_choice_01), E(area_commu_choice_02), E(area_commu_choice_03),
            E(area_commu_choice_04), E(area_commu_choice_05), E(area_commu_choice_06), E(area_commu_choice_07),
            E(area_commu_choice_07), E(area_commu_choice_09), E(area_commu_choice_10), E(area_commu_choice_11),
            E(area_commu_choice_11), E(btl_nop),              E(area_commu_choice_14), E(area_commu_choice_15),
            E(area_commu_choice_16), E(area_commu_choice_16), E(btl_nop),              E(area_commu_choice_19),
            E(area_commu_choice_20), E(area_commu_choice_21), E(area_commu_choice_22), E(area_commu_choice_23),
            E(area_commu_choice_24), E(area_commu_choice_25), E(area_commu_choice_26), E(area_commu_choice_27),
            E(area_commu_choice_28)};
}
// Builds the whole listing for one of these areas. Called without an argument it gives the two
// common callouts; area 175 passes six more and so ends with eight.
AreaListing commu_area(std::vector<Entry> extra_callouts = {}) {
    std::vector<Entry> callouts = {E(area_commu_callout_00), E(area_commu_callout_01)};
    // The extras go behind the common pair, so callouts 0 and 1 mean the same in each of these
    // areas and the first extra of area 175, area_175_callout_02, lands on index 2.
    callouts.insert(callouts.end(), extra_callouts.begin(), extra_callouts.end());
    // The step trigger is area 175's own function, shared by all areas built here. The null after
    // it is the arrival trigger, which none of them has; the action hook comes last.
    return {commu_choices(), callouts, area_commu_entry, area_175_step_trigger, nullptr, area_commu_action_hook};
}

// Gives the expected tables by area number. An area that is absent from the map is itself a
// statement: the registry test then demands that the area has no code tables.
const std::map<int, AreaListing>& listings() {
    // Built once, on the first call, and kept for the rest of the run, since the test looks an
    // area up twice in each pass of its loop. The map finds areas by key, so rows need not stand
    // in numeric order: 135 comes before 132. Each row reads choices, callouts, entry hook, step
    // trigger, arrival trigger, action hook. Areas may borrow another's routines: area 96 lists
    // the same eight callouts as 95, and area 192 takes its first five choices from 191.
    static const std::map<int, AreaListing> k = {
        {0, {{E(area_000_choice_00), E(area_000_choice_01)}, {E(area_000_callout_00), E(area_000_callout_01)}, nullptr,
             nullptr, nullptr, nullptr}},
        {1,
         {{E(area_choice_offer_services), E(area_choice_offer_rest)},
          {E(area_001_callout_00), E(area_001_callout_01)},
          nullptr, nullptr, nullptr, nullptr}},
        {2, {{E(area_002_choice_00)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {3,
         {{E(area_003_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_003_choice_03), E(area_003_choice_03)},
          {E(area_003_callout_00), E(area_003_callout_01)},
          nullptr, nullptr, nullptr, nullptr}},
        {4, {{E(area_004_choice_00)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {5,
         {{E(area_005_choice_00), E(area_005_choice_01), E(area_005_choice_02), E(area_005_choice_03)},
          {},
          nullptr, nullptr, nullptr, nullptr}},
        {7,
         {{},
          {E(area_callout_view_script_0), E(area_callout_view_script_1), E(area_callout_view_script_2),
           E(area_callout_view_script_3), E(area_007_callout_04), E(area_callout_music_fade10), E(area_007_callout_06),
           E(area_007_callout_07), E(area_callout_camera_y_reset)},
          nullptr, nullptr, nullptr, nullptr}},
        {8,
         {{E(area_008_choice_00)},
          {E(area_008_callout_00), E(area_008_callout_01), E(area_008_callout_02), E(area_008_callout_03),
           E(area_008_callout_04), E(area_008_callout_05), E(area_callout_camera_x_reset), E(area_callout_camera_y_up20),
           E(area_callout_camera_y_down20), E(area_callout_camera_y_reset), E(area_008_callout_10),
           E(area_008_callout_11), E(area_003_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {10,
         {{E(area_005_choice_00), E(area_005_choice_01), E(area_010_choice_02), E(area_010_choice_03)},
          {E(area_010_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {11, {{}, {E(area_011_callout_00), E(area_011_callout_01)}, area_011_entry, nullptr, nullptr, nullptr}},
        {12, {{}, {E(area_012_callout_00)}, nullptr, nullptr, nullptr, nullptr}},
        {13,
         {{E(area_013_choice_00)},
          {E(area_013_callout_00), E(area_013_callout_01), E(area_013_callout_02), E(area_013_callout_03),
           E(area_013_callout_04)},
          nullptr, nullptr, nullptr, nullptr}},
        {14, {{}, {E(area_callout_view_script_0)}, nullptr, nullptr, nullptr, nullptr}},
        {15,
         {{E(area_005_choice_00)},
          {E(area_015_callout_00), E(area_callout_camera_y_down20), E(area_callout_camera_y_up20),
           E(area_callout_camera_y_reset), E(area_015_callout_04), E(area_015_callout_05)},
          area_015_entry, nullptr, nullptr, nullptr}},
        {16, {{E(area_choice_routine_state2)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {18, {{}, {E(area_018_callout_00), E(area_018_callout_01)}, area_018_entry, nullptr, nullptr, nullptr}},
        {19,
         {{},
          {E(area_019_callout_00), E(area_019_callout_01), E(area_callout_view_script_1), E(area_callout_view_script_2),
           E(area_callout_view_script_3), E(area_019_callout_05), E(area_018_callout_01), E(area_callout_music_fade10)},
          nullptr, nullptr, nullptr, nullptr}},
        {20, {{}, {}, area_020_entry, nullptr, nullptr, nullptr}},
        {21,
         {{E(btl_nop), E(area_021_choice_01), E(area_021_choice_02), E(area_021_choice_03), E(area_021_choice_03)},
          {},
          nullptr, nullptr, nullptr, nullptr}},
        {22,
         {{E(area_022_choice_00), E(area_022_choice_01), E(area_022_choice_02)},
          {E(area_022_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {23,
         {{E(area_choice_offer_services), E(area_choice_offer_rest)},
          {E(area_023_callout_00), E(area_023_callout_01), E(area_023_callout_02), E(area_023_callout_03),
           E(area_callout_camera_y_reset)},
          nullptr, nullptr, nullptr, nullptr}},
        {24, {{E(area_choice_close), E(area_choice_close)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {25, {{}, {E(area_025_callout_00)}, nullptr, nullptr, nullptr, nullptr}},
        {26,
         {{E(area_026_choice_00), E(area_026_choice_01)},
          {E(area_026_callout_00), E(area_026_callout_01), E(area_026_callout_02), E(area_026_callout_03),
           E(area_026_callout_04), E(area_026_callout_05), E(area_026_callout_06), E(area_026_callout_07),
           E(area_026_callout_08), E(area_callout_camera_y_down20), E(area_callout_camera_y_up20),
           E(area_026_callout_11), E(area_026_callout_12), E(area_026_callout_13), E(area_026_callout_14)},
          nullptr, nullptr, nullptr, nullptr}},
        {27,
         {{E(area_027_choice_00), E(area_027_choice_01), E(area_027_choice_02), E(area_027_choice_03),
           E(area_027_choice_04)},
          {E(area_027_callout_00), E(area_027_callout_01)},
          nullptr, nullptr, nullptr, nullptr}},
        {28, {{}, {E(btl_nop), E(btl_nop), E(area_028_callout_02)}, nullptr, nullptr, nullptr, nullptr}},
        {29, {{}, {}, area_029_entry, nullptr, nullptr, nullptr}},
        {32,
         {{E(area_032_choice_00), E(area_choice_offer_services)},
          {E(area_032_callout_00), E(area_032_callout_01), E(area_032_callout_02), E(area_032_callout_03),
           E(area_032_callout_04), E(area_032_callout_05)},
          nullptr, nullptr, nullptr, nullptr}},
        {33,
         {{E(area_choice_routine_state2)}, {E(area_033_clear_gate_cells), E(area_033_clear_path_cells)}, nullptr, nullptr,
          nullptr, nullptr}},
        {34, {{E(area_034_choice_00)}, {E(area_034_callout_00), E(area_034_callout_01)}, nullptr, nullptr, nullptr, nullptr}},
        {35,
         {{},
          {E(area_035_callout_00), E(area_035_callout_01), E(area_035_callout_02), E(area_035_callout_03)},
          nullptr, nullptr, nullptr, nullptr}},
        {36,
         {{},
          {E(area_callout_go_area_100), E(area_stop_object_palette_effects)},
          nullptr, area_036_step_trigger, nullptr, nullptr}},
        {37,
         {{E(area_037_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_037_choice_03), E(area_037_choice_03), E(area_037_choice_05), E(area_choice_apprentice_option_3),
           E(area_choice_apprentice_option_5), E(area_037_choice_08), E(area_037_choice_08), E(area_037_choice_10),
           E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5), E(area_037_choice_13),
           E(area_037_choice_13), E(area_037_choice_15), E(area_choice_apprentice_option_3),
           E(area_choice_apprentice_option_5), E(area_037_choice_18), E(area_037_choice_18), E(area_037_choice_20),
           E(area_037_choice_21)},
          {E(area_037_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {38,
         {{},
          {E(area_038_callout_00), E(area_038_callout_01), E(area_038_callout_02), E(area_038_callout_03)},
          nullptr, nullptr, nullptr, nullptr}},
        {39,
         {{},
          {E(area_039_callout_00), E(area_callout_camera_z_low), E(area_callout_camera_z_reset), E(area_039_callout_03),
           E(area_039_callout_04), E(area_039_callout_05), E(area_039_callout_06), E(btl_nop), E(btl_nop),
           E(area_callout_pause_music), E(area_039_callout_10), E(area_039_callout_11), E(area_039_callout_12),
           E(area_039_callout_13), E(area_039_callout_14)},
          nullptr, nullptr, nullptr, nullptr}},
        {40,
         {{E(area_040_choice_00), E(area_040_choice_01), E(area_040_choice_02), E(area_040_choice_03),
           E(area_040_choice_04), E(area_040_choice_05), E(area_choice_offer_rest), E(area_choice_offer_services)},
          {E(area_040_callout_00), E(area_040_callout_01)},
          area_040_entry, nullptr, area_040_arrival_trigger, nullptr}},
        {41,
         {{E(area_041_choice_00), E(area_041_choice_01), E(area_choice_offer_rest), E(area_041_choice_03),
           E(area_041_choice_04), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_041_choice_07), E(area_041_choice_07), E(area_choice_offer_services)},
          {E(area_callout_camera_z_low), E(area_callout_camera_z_reset), E(area_041_callout_02), E(area_041_callout_03),
           E(area_041_callout_04)},
          nullptr, nullptr, nullptr, nullptr}},
        {42,
         {{E(area_042_choice_00)},
          {E(area_042_callout_00), E(area_042_callout_01), E(area_042_callout_02), E(area_042_callout_03),
           E(area_042_callout_04), E(area_042_callout_05)},
          area_042_entry, area_042_step_trigger, nullptr, nullptr}},
        {43,
         {{},
          {E(area_043_callout_00), E(area_043_callout_01), E(area_043_callout_02)},
          nullptr, nullptr, nullptr, nullptr}},
        {44, {{}, {}, area_044_entry, nullptr, nullptr, area_044_action_hook}},
        {45, {{E(area_choice_routine_state2)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {46, {{}, {E(area_callout_view_script_0)}, nullptr, area_046_step_trigger, nullptr, nullptr}},
        {47, {{}, {E(area_047_callout_00), E(area_047_callout_01)}, nullptr, nullptr, nullptr, nullptr}},
        {48,
         {{E(area_048_choice_00)},
          {E(area_048_callout_00), E(area_048_callout_01), E(area_048_callout_02), E(area_048_callout_03),
           E(area_048_callout_04), E(area_048_callout_05)},
          area_048_entry, nullptr, area_048_arrival_trigger, nullptr}},
        {49,
         {{E(area_049_choice_00), E(area_049_choice_01)},
          {E(area_049_callout_00), E(area_049_callout_01), E(area_049_callout_02), E(area_049_callout_03),
           E(area_049_callout_04), E(area_callout_camera_y_up20), E(area_callout_camera_y_down20),
           E(area_callout_camera_y_reset), E(area_049_callout_08), E(area_049_callout_09), E(area_049_callout_10),
           E(area_049_callout_11), E(area_049_callout_12), E(btl_nop), E(area_callout_camera_y_down4),
           E(area_callout_camera_y_up4), E(area_callout_camera_y_reset), E(area_049_callout_17), E(area_049_callout_18),
           E(area_049_callout_19), E(area_049_callout_20)},
          nullptr, area_049_step_trigger, nullptr, area_049_action_hook}},
        {50,
         {{E(area_050_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_050_choice_03), E(area_050_choice_03)},
          {E(area_050_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {51, {{E(area_051_choice_00)}, {E(area_051_callout_00), E(area_051_callout_01)}, area_051_entry, nullptr, nullptr,
              nullptr}},
        {52,
         {{},
          {E(area_052_callout_00), E(area_052_callout_01), E(area_052_callout_02), E(area_052_callout_03),
           E(area_052_callout_04), E(area_052_callout_05), E(area_052_callout_06), E(area_052_spawn_b),
           E(area_052_callout_08)},
          nullptr, nullptr, nullptr, area_052_action_hook}},
        {53, {{E(area_053_choice_00)}, {E(btl_nop)}, btl_nop, nullptr, nullptr, nullptr}},
        {55,
         {{E(area_055_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_055_choice_03), E(area_055_choice_03)},
          {},
          nullptr, nullptr, nullptr, nullptr}},
        {56,
         {{E(area_056_choice_00), E(area_056_choice_01), E(area_056_choice_02), E(area_056_choice_03),
           E(area_056_choice_04), E(area_056_choice_05), E(area_056_choice_06), E(area_056_choice_07),
           E(area_056_choice_08), E(area_056_choice_09), E(area_056_choice_10), E(area_056_choice_11),
           E(area_056_choice_12), E(area_056_choice_13), E(area_056_choice_14)},
          {E(area_056_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {57,
         {{E(area_057_choice_00)},
          {E(area_057_callout_00), E(area_057_callout_01), E(area_callout_pause_music), E(area_callout_resume_music)},
          nullptr, nullptr, nullptr, nullptr}},
        {59,
         {{E(area_059_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_059_choice_03), E(area_059_choice_03)},
          {E(area_callout_go_area_100), E(area_stop_object_palette_effects), E(area_059_callout_02),
           E(area_059_callout_03)},
          nullptr, area_059_step_trigger, nullptr, nullptr}},
        {60, {{}, {}, area_060_entry, nullptr, nullptr, nullptr}},
        {61,
         {{E(area_061_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_059_choice_03), E(area_059_choice_03)},
          {},
          nullptr, nullptr, nullptr, nullptr}},
        {62, {{}, {E(area_062_callout_00)}, nullptr, nullptr, nullptr, nullptr}},
        {63, {{}, {}, area_063_entry, nullptr, nullptr, nullptr}},
        {64, {{}, {}, area_064_entry, nullptr, nullptr, nullptr}},
        {65, {{E(area_choice_routine_state2)}, {}, area_065_entry, nullptr, nullptr, nullptr}},
        {67,
         {{E(area_067_choice_00), E(area_067_choice_01), E(area_067_choice_02)},
          {E(area_067_callout_00), E(area_067_callout_01), E(area_067_callout_02), E(area_067_callout_03),
           E(area_067_callout_04), E(area_067_callout_05), E(area_067_callout_06), E(area_067_callout_07),
           E(area_067_callout_08), E(area_067_callout_09), E(area_067_callout_10), E(area_067_callout_11),
           E(area_067_callout_12), E(area_067_callout_13), E(area_067_callout_14), E(area_callout_music_fade10),
           E(area_067_callout_16), E(area_067_callout_17), E(area_067_callout_18)},
          nullptr, nullptr, nullptr, nullptr}},
        {68,
         {{E(area_068_choice_00), E(area_068_choice_01), E(area_068_choice_02), E(area_choice_apprentice_option_3),
           E(area_choice_apprentice_option_5), E(area_050_choice_03), E(area_050_choice_03)},
          {E(area_068_callout_00), E(area_068_callout_01), E(area_068_callout_02), E(area_068_callout_03),
           E(area_068_callout_04), E(area_068_callout_05), E(btl_nop), E(area_068_callout_07), E(area_068_callout_08)},
          nullptr, nullptr, nullptr, nullptr}},
        {69, {{}, {E(area_069_callout_00)}, nullptr, nullptr, nullptr, nullptr}},
        {71, {{}, {E(area_071_callout_00), E(area_071_callout_01)}, nullptr, nullptr, nullptr, nullptr}},
        {72, {{}, {}, area_072_entry, nullptr, nullptr, nullptr}},
        {73, {{}, {}, area_073_entry, nullptr, nullptr, nullptr}},
        {74,
         {{E(area_074_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_074_choice_03), E(area_074_choice_03)},
          {E(area_074_callout_00), E(area_end_npc_behaviour)},
          nullptr, nullptr, nullptr, nullptr}},
        {75,
         {{E(area_075_choice_00), E(area_075_choice_01)},
          {E(area_075_callout_00), E(area_075_callout_01), E(area_075_callout_02), E(area_075_callout_03),
           E(area_075_callout_04), E(area_075_callout_05), E(area_075_callout_06), E(area_075_callout_07),
           E(evt_module10_item_object_setup), E(evt_module10_item_object_effect), E(area_075_callout_10),
           E(area_075_callout_11), E(area_075_callout_12)},
          btl_nop, area_075_step_trigger, nullptr, nullptr}},
        {76, {{}, {}, nullptr, area_076_step_trigger, nullptr, nullptr}},
        {77,
         {{E(area_077_choice_00), E(area_077_choice_01)},
          {E(area_077_callout_00), E(area_077_callout_01), E(area_077_callout_02), E(area_077_callout_03),
           E(area_077_callout_04), E(area_077_callout_05), E(area_077_callout_06), E(area_077_callout_07),
           E(area_077_callout_08), E(area_077_callout_09), E(area_callout_camera_y_up20), E(area_callout_camera_y_reset),
           E(area_077_callout_12), E(area_077_callout_13), E(area_077_callout_14), E(area_077_callout_15),
           E(area_077_callout_16), E(area_077_callout_17), E(area_077_callout_18), E(area_077_callout_19),
           E(area_callout_effect_state_2)},
          nullptr, nullptr, nullptr, area_077_action_hook}},
        {78,
         {{E(area_078_choice_00), E(btl_nop), E(btl_nop), E(area_078_choice_03), E(area_078_choice_03),
           E(area_078_choice_05), E(area_078_choice_05), E(area_078_choice_07)},
          {E(area_078_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {79,
         {{E(area_079_choice_00), E(area_079_choice_00), E(area_079_choice_02), E(area_079_choice_03),
           E(area_079_choice_04), E(area_079_choice_05)},
          {E(area_079_callout_00)},
          nullptr, nullptr, nullptr, nullptr}},
        {80,
         {{E(area_080_choice_00), E(area_080_choice_00), E(area_080_choice_00)},
          {E(area_callout_camera_y_down20), E(area_callout_camera_y_up20), E(area_callout_camera_y_reset),
           E(area_080_callout_03)},
          nullptr, nullptr, nullptr, nullptr}},
        {81,
         {{E(area_081_choice_00), E(area_081_choice_01)},
          {E(area_081_callout_00), E(area_081_callout_01), E(area_081_callout_02), E(area_callout_camera_y_reset)},
          nullptr, nullptr, nullptr, nullptr}},
        {82,
         {{},
          {E(area_082_callout_00), E(area_082_callout_01), E(area_082_callout_02), E(area_082_callout_03)},
          nullptr, nullptr, nullptr, nullptr}},
        {84, {{}, {E(area_084_callout_00)}, nullptr, nullptr, nullptr, nullptr}},
        {85,
         {{},
          {E(area_085_callout_00), E(area_085_callout_01), E(area_085_callout_02), E(area_085_callout_03),
           E(area_085_callout_04), E(area_085_callout_05), E(area_085_callout_06), E(area_085_callout_07),
           E(area_085_callout_08), E(area_085_callout_09)},
          area_085_entry, nullptr, nullptr, nullptr}},
        {86, {{}, {}, area_086_entry, nullptr, nullptr, area_086_action_hook}},
        {87, {{E(area_choice_routine_state2)}, {}, area_065_entry, nullptr, nullptr, nullptr}},
        {88, {{E(area_choice_routine_state2)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {90, {{E(area_090_choose_service)}, {}, btl_nop, nullptr, nullptr, nullptr}},
        {91,
         {{E(area_091_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_091_choice_03), E(area_091_choice_03)},
          {E(area_091_run_gate_object)},
          nullptr, nullptr, nullptr, nullptr}},
        {92,
         {{E(area_092_choice_00), E(area_092_choice_01), E(area_092_choice_02), E(area_092_choice_03),
           E(area_092_callout_00), E(area_092_callout_01), E(area_092_callout_02), E(area_092_callout_03),
           E(area_092_callout_04), E(area_092_callout_05), E(area_092_callout_06), E(area_092_callout_07)},
          {E(area_092_callout_00), E(area_092_callout_01), E(area_092_callout_02), E(area_092_callout_03),
           E(area_092_callout_04), E(area_092_callout_05), E(area_092_callout_06), E(area_092_callout_07)},
          nullptr, nullptr, nullptr, nullptr}},
        {94,
         {{E(area_094_choice_00), E(area_094_choice_01), E(area_094_choice_02), E(area_094_choice_03),
           E(area_094_choice_04)},
          {E(area_094_callout_00), E(area_094_callout_01), E(area_094_callout_02), E(area_094_callout_03),
           E(area_094_callout_04), E(area_094_callout_05), E(area_094_callout_06), E(area_094_callout_07),
           E(area_094_callout_08), E(area_094_callout_09), E(area_094_callout_10), E(area_094_callout_11),
           E(area_094_callout_12)},
          area_094_entry, nullptr, nullptr, nullptr}},
        {95, {{}, {E(area_095_callout_00), E(area_095_callout_01), E(area_095_callout_02), E(area_095_callout_03),
           E(area_095_callout_04), E(area_095_callout_05), E(area_095_callout_06), E(area_095_callout_07)}, nullptr, nullptr, nullptr, nullptr}},
        {96, {{}, {E(area_095_callout_00), E(area_095_callout_01), E(area_095_callout_02), E(area_095_callout_03),
           E(area_095_callout_04), E(area_095_callout_05), E(area_095_callout_06), E(area_095_callout_07)}, nullptr, nullptr, nullptr, nullptr}},
        {97, {{}, {}, nullptr, area_097_step_trigger, nullptr, nullptr}},
        {98,
         {{E(area_098_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_098_choice_03), E(area_098_choice_03), E(area_098_choice_05)},
          {E(area_098_callout_00)},
          area_098_entry, nullptr, nullptr, nullptr}},
        {99,
         {{},
          {E(area_callout_camera_z_low), E(area_callout_camera_z_reset), E(area_099_callout_02),
           E(area_099_callout_03), E(area_099_callout_04), E(area_099_callout_05)},
          area_099_entry, nullptr, nullptr, nullptr}},
        {100,
         {{E(area_100_choose_destination)},
          {E(area_100_pillar_warp), E(area_stop_object_palette_effects), E(area_100_callout_02), E(area_100_callout_03),
           E(area_100_callout_04), E(area_callout_camera_y_reset), E(area_100_callout_06), E(area_100_callout_07)},
          area_100_entry, area_100_step_trigger, nullptr, nullptr}},
        {103,
         {{},
          {E(area_103_callout_00), E(area_103_callout_01), E(area_103_callout_02), E(area_103_callout_03),
           E(area_103_callout_04), E(area_103_callout_05)},
          nullptr, nullptr, nullptr, nullptr}},
        {104, {{}, {}, area_104_entry, nullptr, nullptr, nullptr}},
        {105, {{}, {}, area_105_entry, area_105_step_trigger, nullptr, nullptr}},
        {106,
         {{}, {E(area_106_callout_00), E(area_106_callout_01), E(area_106_callout_02)}, nullptr, area_106_step_trigger,
          nullptr, nullptr}},
        {108,
         {{E(area_108_choice_00), E(area_108_choice_01), E(area_choice_offer_services)},
          {E(area_108_callout_00), E(area_108_callout_01), E(area_108_callout_02), E(area_108_callout_03),
           E(area_108_push_block), E(area_108_callout_05), E(area_108_callout_06), E(area_108_callout_07),
           E(area_108_callout_08), E(area_108_callout_09), E(area_108_callout_10), E(area_108_callout_11),
           E(area_108_callout_12), E(area_callout_pause_music), E(area_callout_resume_music), E(area_108_callout_15)},
          btl_nop, nullptr, nullptr, area_108_action_hook}},
        {109, {{}, {}, nullptr, nullptr, nullptr, area_109_action_hook}},
        {110, {{}, {}, area_110_entry, nullptr, nullptr, nullptr}},
        {111,
         {{E(area_111_choice_00), E(area_111_choice_01)},
          {E(area_111_callout_00), E(area_111_slide_block), E(area_111_hand_push_to_block), E(area_111_callout_03),
           E(area_111_callout_04), E(area_111_commit_block), E(area_111_pass_push_on), E(area_111_slide_view),
           E(area_111_move_beside_block)},
          area_111_entry, nullptr, area_111_arrival_trigger, nullptr}},
        {112,
         {{E(area_112_choose_destination), E(area_112_choice_01), E(area_112_choice_02)},
          {E(area_112_pillar_warp), E(area_stop_object_palette_effects), E(area_112_callout_02)},
          nullptr, area_112_step_trigger, nullptr, area_112_action_hook}},
        {113,
         {{E(area_113_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_113_choice_03), E(area_113_choice_03)},
          {}, nullptr, nullptr, nullptr, nullptr}},
        {112, {{}, {}, nullptr, area_112_step_trigger, nullptr, nullptr}},
        {115, {{E(area_choice_routine_state2)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {116,
         {{E(area_116_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_116_choice_03), E(area_116_choice_03)},
          {E(area_callout_go_area_100), E(area_stop_object_palette_effects)},
          nullptr, area_116_step_trigger, nullptr, nullptr}},
        {117,
         {{E(area_117_choice_00), E(area_117_choice_01), E(area_117_choice_02), E(area_choice_offer_services)},
          {E(area_117_callout_00), E(area_117_callout_01), E(area_117_callout_02), E(area_117_callout_03)},
          nullptr, nullptr, nullptr, area_117_action_hook}},
        {118, {{}, {E(area_118_callout_00)}, nullptr, nullptr, nullptr, area_118_action_hook}},
        {119,
         {{E(area_119_choice_00)},
          {E(area_119_callout_00), E(area_119_callout_01), E(area_119_callout_02), E(area_callout_camera_y_reset),
           E(area_119_callout_04), E(area_119_callout_05), E(area_119_callout_06), E(area_119_callout_07),
           E(area_119_callout_08), E(area_119_callout_09), E(area_119_callout_10), E(area_119_callout_11)},
          nullptr, nullptr, nullptr, nullptr}},
        {120, {{E(area_120_choice_00), E(area_120_choice_01), E(area_120_choice_02)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {121,
         {{E(area_choice_routine_state2)},
          {E(area_121_callout_zoom), E(area_121_rammed), E(area_121_spawn_kind186)},
          nullptr, nullptr, nullptr, nullptr}},
        {124, {{}, {}, area_124_entry, nullptr, nullptr, nullptr}},
        {125, {{}, {}, area_125_entry, nullptr, nullptr, nullptr}},
        {127, {{}, {E(area_127_callout_00)}, nullptr, nullptr, nullptr, nullptr}},
        {128,
         {{E(area_128_choice_00), E(area_128_choice_01)}, {E(area_128_callout_00), E(area_128_callout_01)}, area_128_entry,
          nullptr, nullptr, nullptr}},
        {130,
         {{E(area_130_choice_00)},
          {E(area_130_callout_00), E(area_130_callout_01), E(area_callout_music_fade10), E(btl_nop),
           E(area_130_callout_04), E(area_130_callout_05), E(area_130_callout_06), E(area_130_callout_07),
           E(area_130_callout_08), E(area_130_callout_09), E(area_130_callout_10), E(area_130_callout_11),
           E(area_130_callout_12), E(area_130_callout_13), E(area_130_callout_14), E(area_130_callout_15)},
          nullptr, nullptr, nullptr, nullptr}},
        {131,
         {{E(btl_nop), E(area_131_choice_01), E(area_131_choice_02), E(area_131_choice_03)},
          {E(area_131_callout_00), E(area_131_callout_01), E(area_callout_camera_y_down20), E(area_callout_camera_y_up20),
           E(area_131_callout_04), E(area_131_callout_05), E(area_131_callout_06), E(area_131_callout_07),
           E(area_131_callout_08), E(area_131_callout_09), E(area_131_callout_10)},
          nullptr, nullptr, nullptr, nullptr}},
        {135,
         {{E(area_135_choice_00), E(area_135_choice_01), E(area_135_choice_02), E(area_135_choice_03)},
          {E(area_135_callout_00), E(area_135_callout_01), E(area_135_callout_02), E(area_135_go_to_stop),
           E(area_135_ride_platform), E(area_135_callout_05), E(area_135_callout_06), E(area_135_callout_07),
           E(area_135_callout_08), E(area_135_settle_block), E(area_135_callout_10), E(area_135_raise_block_floor),
           E(area_135_restore_block_floor), E(area_135_callout_13), E(area_135_callout_14), E(area_135_callout_15),
           E(area_135_callout_16), E(area_135_callout_17), E(area_135_callout_18), E(area_135_callout_19)},
          area_135_entry, area_135_step_trigger, nullptr, area_135_action_hook}},
        {132,
         {{},
          {E(area_132_callout_00), E(area_132_callout_01), E(area_132_callout_02), E(area_132_callout_03),
           E(area_132_callout_04)},
          nullptr, nullptr, nullptr, nullptr}},
        {133,
         {{E(area_133_choice_00)},
          {E(area_133_callout_00), E(area_callout_camera_y_down4), E(area_callout_camera_y_up4), E(area_133_callout_03)},
          nullptr, nullptr, nullptr, nullptr}},
        {134,
         {{},
          {E(area_134_callout_00), E(area_134_callout_01), E(area_134_callout_02), E(area_callout_camera_x_reset),
           E(area_134_callout_04), E(area_134_callout_05), E(area_134_callout_06), E(area_134_callout_07),
           E(area_134_callout_08), E(area_callout_camera_y_reset), E(area_134_callout_10), E(area_134_callout_11),
           E(area_134_callout_12), E(area_134_callout_12), E(area_134_callout_14), E(area_134_callout_15)},
          nullptr, nullptr, nullptr, nullptr}},
        {136,
         {{E(area_136_choice_00), E(area_136_choice_01), E(area_136_choice_02), E(area_136_choice_02)},
          {E(area_136_callout_00), E(area_136_callout_01), E(area_136_callout_02), E(area_136_callout_03),
           E(area_136_callout_04), E(area_136_callout_05), E(area_136_callout_06), E(area_136_callout_07),
           E(area_136_callout_08), E(area_136_callout_09), E(area_136_callout_10)},
          area_136_entry, nullptr, nullptr, nullptr}},
        {139, {{}, {E(area_139_callout_00)}, nullptr, nullptr, nullptr, area_139_action_hook}},
        {140,
         {{E(area_140_choice_00)}, {E(area_140_callout_00), E(area_140_steer_cart)}, nullptr, area_140_step_trigger,
          nullptr, area_140_action_hook}},
        {141,
         {{E(area_141_choice_00), E(area_choice_offer_services)},
          {E(area_141_callout_00), E(area_141_callout_01), E(area_141_callout_02), E(area_141_callout_03)},
          area_141_entry, nullptr, nullptr, area_141_action_hook}},
        {148,
         {{E(area_148_choice_00), E(area_148_choice_01)},
          {E(area_148_callout_00), E(area_148_callout_01), E(area_callout_copy_extra0), E(area_148_callout_03),
           E(area_148_callout_04), E(area_148_callout_05)},
          btl_nop, nullptr, area_148_arrival_trigger, area_148_action_hook}},
        {149, {{}, {E(area_callout_copy_extra0), E(area_149_run_ride)}, area_149_entry, nullptr, nullptr, nullptr}},
        {150,
         {{E(area_150_choice_00), E(area_150_choice_01), E(area_150_choice_02)}, {}, nullptr, area_150_step_trigger,
          nullptr, nullptr}},
        {151, {{E(area_choice_routine_state2)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {152, {{E(area_choice_routine_state2)}, {}, area_152_entry, nullptr, nullptr, nullptr}},
        {153, {{E(area_153_choice_00)}, {}, btl_nop, nullptr, nullptr, nullptr}},
        {154, {{E(area_153_choice_00)}, {}, btl_nop, nullptr, nullptr, nullptr}},
        {155, {{E(area_155_choice_00)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {166, {{E(area_choice_offer_rest), E(area_166_choice_01)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {167,
         {{E(area_167_choice_00), E(area_167_choice_01), E(area_167_choice_02), E(area_167_choice_03),
           E(area_167_choice_03)},
          {E(area_167_callout_00), E(area_167_callout_01), E(area_167_callout_02), E(area_167_callout_03),
           E(area_167_callout_04), E(area_167_callout_05), E(area_167_callout_06), E(area_167_callout_07),
           E(area_callout_copy_extra0), E(area_167_callout_09), E(area_167_callout_10)},
          area_167_entry, nullptr, area_167_arrival_trigger, area_167_action_hook}},
        {168,
         {{E(area_168_choice_00), E(area_168_choice_01), E(area_choice_offer_rest), E(area_168_choice_00),
           E(area_168_choice_04), E(area_168_choice_05), E(area_168_choice_06), E(area_168_choice_07)},
          {}, nullptr, nullptr, nullptr, nullptr}},
        {169, {{}, {}, area_169_entry, nullptr, area_169_arrival_trigger, nullptr}},
        {170,
         {{E(area_170_choice_00), E(area_170_choice_01), E(area_170_choice_02), E(area_170_choice_03)},
          {E(area_170_callout_00), E(area_170_callout_01)},
          area_170_entry, area_170_step_trigger, nullptr, nullptr}},
        {171,
         {{E(area_choice_offer_services)}, {E(area_171_check_passage), E(area_171_callout_01)}, area_171_entry,
          area_171_step_trigger, area_171_arrival_trigger, nullptr}},
        {172,
         {{E(area_172_choice_00)},
          {E(area_172_callout_00), E(area_172_callout_01), E(area_172_fall_fade_in), E(area_172_fade_in_moving),
           E(area_172_shake), E(area_172_callout_05), E(area_172_callout_06), E(area_172_callout_07)},
          area_172_entry, area_172_step_trigger, nullptr, nullptr}},
        {173,
         {{},
          {E(area_173_callout_00), E(area_173_callout_01), E(area_173_callout_02), E(area_173_callout_03),
           E(area_173_callout_04), E(area_173_callout_05), E(area_173_callout_06)},
          area_173_entry, nullptr, area_173_arrival_trigger, nullptr}},
        {174,
         {{E(area_174_choice_00)},
          {E(area_174_callout_00), E(area_174_wait_area_change), E(area_174_callout_02), E(area_174_callout_03),
           E(area_174_callout_04), E(area_174_callout_05), E(area_174_callout_06), E(area_174_animate),
           E(area_174_animate_when_done), E(area_174_callout_09), E(area_174_callout_10), E(area_174_shake_until),
           E(area_174_callout_12), E(area_174_turn_right), E(area_174_turn_left), E(area_174_face_leader),
           E(area_174_rise_fade), E(area_174_callout_17), E(area_174_callout_18), E(area_174_callout_19),
           E(area_174_callout_20)},
          nullptr, evt_hook_return_false, nullptr, nullptr}},
        {175, commu_area({E(area_175_callout_02), E(area_175_callout_03), E(area_175_shake), E(area_175_callout_05),
                          E(area_175_callout_06), E(area_175_callout_07)})},
        {176, commu_area()},
        {177, commu_area()},
        {178, commu_area()},
        {179, commu_area()},
        {180, commu_area()},
        {181, commu_area()},
        {182, commu_area()},
        {183, commu_area()},
        {184, commu_area()},
        {185, commu_area()},
        {186, {{}, {}, area_186_entry, nullptr, nullptr, nullptr}},
        {187, {{E(area_187_choice_00), E(area_choice_routine_state2)}, {}, nullptr, nullptr, nullptr, nullptr}},
        {188,
         {{E(area_188_choice_00), E(area_188_choice_01), E(area_188_choice_02), E(area_188_choice_03)},
          {E(area_188_callout_00), E(area_188_callout_01), E(area_188_callout_02), E(area_callout_camera_y_reset),
           E(area_188_callout_04), E(area_188_callout_05), E(area_188_callout_06), E(area_188_callout_07),
           E(area_188_callout_08), E(area_188_callout_09)},
          area_188_entry, nullptr, nullptr, nullptr}},
        {142, {{}, {E(area_142_callout_00)}, nullptr, nullptr, nullptr, nullptr}},
        {143,
         {{E(area_143_choice_00), E(area_choice_apprentice_option_3), E(area_choice_apprentice_option_5),
           E(area_143_choice_03), E(area_143_choice_03), E(area_143_choice_05), E(area_143_choice_06),
           E(area_choice_offer_rest), E(area_choice_offer_services)},
          {E(area_callout_go_area_112), E(area_stop_object_palette_effects), E(area_143_callout_02),
           E(area_143_callout_03)},
          nullptr, area_143_step_trigger, nullptr, nullptr}},
        {144,
         {{E(area_144_choice_00), E(area_144_choice_01)},
          {E(area_144_callout_00), E(area_144_callout_01), E(area_144_callout_02), E(area_144_callout_03),
           E(area_144_callout_04), E(area_144_callout_05), E(area_144_callout_06)},
          nullptr, nullptr, nullptr, nullptr}},
        {145,
         {{E(area_145_choice_00)},
          {E(area_145_callout_00), E(area_145_drop_actor), E(area_callout_go_area_112),
           E(area_stop_object_palette_effects), E(area_145_callout_04), E(area_145_callout_05),
           E(area_145_callout_06), E(area_145_callout_07), E(area_145_callout_08), E(area_callout_pause_music),
           E(area_callout_resume_music)},
          btl_nop, area_145_step_trigger, nullptr, area_145_action_hook}},
        {146,
         {{}, {E(area_callout_go_area_112), E(area_stop_object_palette_effects), E(area_146_callout_02)}, nullptr,
          area_146_step_trigger, nullptr, nullptr}},
        {189, {{E(area_189_choice_00), E(area_189_choice_01)}, {}, area_189_entry, nullptr, nullptr, nullptr}},
        {191,
         {{E(area_191_choice_00), E(area_191_choice_01), E(area_191_choice_02), E(area_191_choice_03),
           E(area_191_choice_04), E(area_191_choice_05)},
          {E(area_191_callout_00), E(area_191_callout_01), E(area_191_pulse_sprite)},
          area_191_entry, area_191_step_trigger, nullptr, nullptr}},
        {192,
         {{E(area_191_choice_00), E(area_191_choice_01), E(area_191_choice_02), E(area_191_choice_03),
           E(area_191_choice_04), E(area_192_choice_05)},
          {E(area_191_callout_00)},
          area_192_entry, area_192_step_trigger, nullptr, nullptr}},
        {193,
         {{E(area_193_choice_00), E(area_193_choice_01), E(area_193_choice_02), E(area_191_choice_02),
           E(area_193_choice_04)},
          {E(area_193_callout_00)},
          area_193_entry, area_193_step_trigger, nullptr, nullptr}},
        {196, {{}, {E(area_196_callout_00), E(area_196_callout_01), E(area_196_callout_02)}, nullptr, nullptr, nullptr, nullptr}},
        {197,
         {{},
          {E(area_197_callout_00), E(area_197_callout_01), E(area_197_callout_02), E(area_197_callout_03),
           E(area_197_callout_04), E(area_197_callout_05), E(area_197_callout_06), E(area_197_shake),
           E(area_197_callout_08), E(area_197_callout_09)},
          nullptr, area_197_step_trigger, nullptr, nullptr}},
        {198,
         {{},
          {E(area_198_callout_00), E(area_174_animate), E(area_174_animate_when_done), E(area_198_callout_03),
           E(area_198_sink_fade), E(area_198_callout_05), E(area_198_shiver), E(area_198_callout_07),
           E(area_174_wait_area_change), E(area_198_rain), E(area_198_callout_10), E(area_198_callout_11)},
          nullptr, nullptr, nullptr, nullptr}},
        {199, {{E(area_199_choice_00)}, {}, nullptr, nullptr, nullptr, nullptr}},
    };
    // Returned by reference to the static map, so iterators from one call remain valid against
    // another call's end().
    return k;
}

// Compares one table with its expected list and adds a line per entry to the listing. Choices and
// callouts both go through it, with the word in the second argument telling them apart in
// messages. It returns void because the ASSERT macros need that of a function they may leave
// early.
void check_list(int area, const char* what, const AreaRoutine* table, uint16_t count, const std::vector<Entry>& want,
                std::string& listing) {
    // The count comes first and stops this function on a mismatch, so the loop below cannot index
    // past the real table. It leaves just this function: the caller goes on with the area's other
    // list and its hooks.
    ASSERT_EQ(count, want.size()) << area << " " << what;
    // An empty list has to be a null pointer with count 0, not a pointer to some array. Area 2,
    // with one choice and no callouts, is checked this way for its callouts.
    if (want.empty()) {
        EXPECT_EQ(table, nullptr) << area << " " << what;
    }
    // Runs over the expected list, whose length is known by now to equal the table's count. For an
    // empty list it does nothing, so the null table is not read.
    for (size_t i = 0; i < want.size(); i++) {
        // An expectation, not an assertion, so one wrong entry does not hide the ones after it. A
        // failure reads like "8 callout 12 area_003_callout_00": area, list, index, expected name.
        EXPECT_EQ(table[i], want[i].routine) << area << " " << what << " " << i << " " << want[i].name;
        // The name is taken from the expected list, since the table holds just pointers. For area
        // 1 the first line is "  choice 0 area_choice_offer_services". A list whose count was
        // wrong adds no lines.
        listing += "  " + std::string(what) + " " + std::to_string(i) + " " + want[i].name + "\n";
    }
}

// Checks both directions at once: each listed area must have exactly its tables, and each area
// outside the list must have none. Giving an area code for the first time therefore means adding a
// row to listings(), or this test fails for that area.
TEST(AreaRegistry, ListsEachEntryOfTheAreasWithCodeAndNoneElsewhere) {
    // Collected across all areas and printed once at the end, so the listing is not broken up by
    // failure messages.
    std::string listing;
    // Goes by area number instead of over the map, because the areas without a row need checking
    // too.
    for (int a = 0; a < AREA_COUNT; a++) {
        const AreaCodeTables* t = g_area_code[a];
        // An iterator rather than operator[], which cannot be used on a const map and would
        // otherwise insert an empty row for an unknown area.
        const auto it = listings().find(a);
        if (it == listings().end()) {
            // The registry marks an area without code by a null pointer, not by a table full of
            // zeros.
            EXPECT_EQ(t, nullptr) << a;
            // Skips the comparisons below, which would need both a listing and a table.
            continue;
        }
        // Fatal because the following lines read through the pointer. In the test body this ends
        // the whole test, so later areas stay unchecked and the listing is not printed until the
        // gap is closed.
        ASSERT_NE(t, nullptr) << a;
        // The lookup function and the raw array have to agree on the same object, so callers may
        // use either.
        EXPECT_EQ(area_code_tables(static_cast<uint16_t>(a)), t);
        // A reference, to avoid copying two vectors for every area; the map it points into is
        // static.
        const AreaListing& l = it->second;
        // A heading per area with code. The entries that check_list adds are indented by two
        // spaces beneath it.
        listing += "area " + std::to_string(a) + "\n";
        // Counts come from the table itself, so a wrong count field fails even when the array
        // behind it is right.
        check_list(a, "choice", t->choice_handlers, t->choice_handler_count, l.choices, listing);
        // The table calls this list routines, while the listing and the messages call it callouts;
        // both mean the numbered entries a script can call.
        check_list(a, "callout", t->routines, t->routine_count, l.callouts, listing);
        // For most rows the expected value is null, so this also catches a hook that was added to
        // the table but not listed.
        EXPECT_EQ(t->entry_hook, l.entry_hook) << a;
        // The step, arrival and action functions share one signature, so the compiler would accept
        // them swapped in the table. Comparing each field separately catches this.
        EXPECT_EQ(t->step_trigger, l.step_trigger) << a;
        EXPECT_EQ(t->arrival_trigger, l.arrival_trigger) << a;
        EXPECT_EQ(t->action_hook, l.action_hook) << a;
    }
    // AREA_COUNT is one past the last valid area. The lookup must check its range and answer null
    // there, where the raw array has no element to read.
    EXPECT_EQ(area_code_tables(AREA_COUNT), nullptr);
    // Passed through "%s" so that the text is printed as it stands and not read as a format. The
    // areas come out in ascending order whatever the order of the rows above.
    std::printf("%s", listing.c_str());
}

// The global event routines and object handlers of areas 0 to 44 stand in the story core's
// tables at their numbers.
TEST(AreaRegistry, TheGlobalRoutinesAndHandlersOfAreas0To44) {
    // Each pair is a slot in the global table and the function that must stand there. The slot is
    // not an area number: slot 1 belongs to area 27 and slot 16 to area 40. An event starts a
    // routine by writing its slot number, so moving a function to another slot would run the wrong
    // one.
    const std::pair<int, EventRoutineFn> routines[] = {
        {1, area_027_event_routine_01}, {2, area_027_event_routine_02}, {7, area_042_event_routine_07},
        {8, area_044_event_routine_08}, {9, area_044_event_routine_09}, {16, area_040_event_routine_16},
        {46, area_037_event_routine_46},
    };
    // Looks just at the slots named above and says nothing about the others. The slot number is
    // printed on failure because the function pointers would not identify the row.
    for (const auto& [n, fn] : routines) EXPECT_EQ(g_event_routines[n], fn) << n;
    // Object handlers have a numbering of their own, apart from the event routines: 46 is an area
    // 37 function in both tables, but a different one in each. Slots 59 and 60 hold the same area
    // 41 handler, so both rows are needed to cover both slots.
    const std::pair<int, ObjectHandlerFn> handlers[] = {
        {22, area_003_object_handler_22}, {29, area_041_object_handler_29}, {45, area_037_object_handler_45},
        {46, area_037_object_handler_46}, {47, area_037_object_handler_47}, {48, area_037_object_handler_48},
        {51, area_034_object_handler_51}, {58, area_043_object_handler_58}, {59, area_041_object_handler_59},
        {60, area_041_object_handler_59},
    };
    // Expectations inside the loop, so a run shows every misplaced handler at once.
    for (const auto& [n, fn] : handlers) EXPECT_EQ(g_object_handlers[n], fn) << n;
}

// The global event routines and object handlers of areas 46 to 79 stand in the story core's
// tables at their numbers.
TEST(AreaRegistry, TheGlobalRoutinesAndHandlersOfAreas46To79) {
    // The rows are not sorted by slot: 30 stands after 42. Each is looked up by its own number, so
    // the order has no effect.
    const std::pair<int, EventRoutineFn> routines[] = {
        {3, area_048_event_routine_03}, {15, area_052_event_routine_15}, {42, area_062_event_routine_42},
        {30, area_075_event_routine_30},
    };
    // Compares addresses, without running any routine, so no game state has to be prepared for
    // these table tests.
    for (const auto& [n, fn] : routines) EXPECT_EQ(g_event_routines[n], fn) << n;
    // One slot number can mean two things: handler 42 is area 53's, while event routine 42 above
    // is area 62's. When adding a row, take the number from the table that is being checked.
    const std::pair<int, ObjectHandlerFn> handlers[] = {
        {21, area_061_object_handler_21}, {23, area_055_object_handler_23}, {24, area_059_object_handler_24},
        {25, area_068_object_handler_25}, {28, area_074_object_handler_28}, {31, area_067_object_handler_31},
        {42, area_053_object_handler_42}, {43, area_050_object_handler_43}, {52, area_056_object_handler_52},
        {53, area_057_object_handler_53}, {54, area_046_object_handler_54}, {34, area_077_object_handler_34},
        {41, area_075_object_handler_41},
    };
    // The pair is bound by reference and unpacked into slot and function, which keeps the index
    // and the expected value from being mixed up.
    for (const auto& [n, fn] : handlers) EXPECT_EQ(g_object_handlers[n], fn) << n;
}

// Area 92's choices 4 to 11 are its callouts: one array seen from both tables.
TEST(AreaRegistry, Area92SharesItsCalloutsWithItsChoices) {
    // Area 92 lists twelve choices and eight callouts, and twelve less the first four leaves
    // exactly those eight.
    const AreaCodeTables* t = g_area_code[92];
    // Compares the addresses of the arrays, which the registry test does not do: that test would
    // also pass for two separate arrays with equal contents. Here callout 0 must be the very
    // element that is choice 4, and callout 7 the one that is choice 11. Putting a choice in front
    // of the callouts moves the offset from 4.
    EXPECT_EQ(t->routines, t->choice_handlers + 4);
}

// The global event routines and object handlers of areas 80 to 131 stand in the story core's
// tables at their numbers.
TEST(AreaRegistry, TheGlobalRoutinesAndHandlersOfAreas80To131) {
    // Slot 13 is area 96's, though that area lists no choices or hooks of its own and shares its
    // callouts with area 95. An area's global routines are registered apart from its code tables,
    // so both places need checking.
    const std::pair<int, EventRoutineFn> routines[] = {
        {13, area_096_event_routine_13}, {45, area_098_event_routine_45}, {28, area_100_event_routine_28},
        {36, area_106_event_routine_36}, {56, area_128_event_routine_56}, {63, area_130_event_routine_63},
        {34, area_131_event_routine_34}, {17, area_111_event_routine_17}, {12, area_108_event_routine_12}, {62, area_113_event_routine_62}, {18, area_135_event_routine_18},
    };
    // A null or other routine in a listed slot fails here, so taking an area's routine out of the
    // global table shows up even if nothing else refers to it.
    for (const auto& [n, fn] : routines) EXPECT_EQ(g_event_routines[n], fn) << n;
    // Handler slots of one area need not be neighbours: area 113 has 27, 39 and 63, and area 100
    // has 13, 16 and 30. Slot 0 is a real handler, area 97's, so 0 cannot be taken to mean that
    // there is none.
    const std::pair<int, ObjectHandlerFn> handlers[] = {
        {0, area_097_object_handler_00}, {37, area_092_object_handler_37}, {44, area_098_object_handler_44},
        {13, area_100_object_handler_13}, {16, area_100_object_handler_16}, {30, area_100_object_handler_30},
        {35, area_103_object_handler_35}, {61, area_128_object_handler_61}, {65, area_130_object_handler_65},
        {15, area_131_object_handler_15}, {27, area_113_object_handler_27}, {39, area_113_object_handler_39},
        {63, area_113_object_handler_63},
    };
    // Each row is checked on its own; a handler registered in a second slot as well would not be
    // reported.
    for (const auto& [n, fn] : handlers) EXPECT_EQ(g_object_handlers[n], fn) << n;
}

// The global event routines and object handlers of areas 132 to 146 stand in the story core's
// tables at their numbers, and area 140's switch timer in the effect kinds'.
TEST(AreaRegistry, TheGlobalRoutinesAndHandlersOfAreas132To146) {
    // Slots 41 and 52 belong to areas 140 and 141, whose object handlers below use 18 and 57. An
    // area's two numbers are unrelated, so one cannot be worked out from the other.
    const std::pair<int, EventRoutineFn> routines[] = {
        {41, area_140_event_routine_41}, {52, area_141_event_routine_52}, {20, area_145_event_routine_20},
        {19, area_136_event_routine_19},
    };
    // The index is an int and the table is read directly, so a row has to name a slot that exists.
    for (const auto& [n, fn] : routines) EXPECT_EQ(g_event_routines[n], fn) << n;
    // Area 143's handler 50 follows area 146's 32 here; rows are grouped by area range, and their
    // order within the list carries no meaning.
    const std::pair<int, ObjectHandlerFn> handlers[] = {
        {18, area_140_object_handler_18}, {57, area_141_object_handler_57}, {40, area_145_object_handler_40},
        {32, area_146_object_handler_32}, {50, area_143_object_handler_50},
    };
    for (const auto& [n, fn] : handlers) EXPECT_EQ(g_object_handlers[n], fn) << n;
    // Effect kinds form a third table with its own numbers. Kind 113 is what an effect object has
    // to carry for this function to run it, so the index and the code that spawns the effect must
    // change together.
    EXPECT_EQ(g_effect_kinds[113], area_140_run_kind113);
}

// The global event routines and object handlers of areas 148 to 188 stand in the story core's
// tables at their numbers, and kind 126 in the effect kinds'.
TEST(AreaRegistry, TheGlobalRoutinesAndHandlersOfAreas148To188) {
    // Slots run from 11 to 59 here and lie between those of other area ranges, so a new routine
    // needs a look at the whole global table to find a number not yet taken.
    const std::pair<int, EventRoutineFn> routines[] = {
        {31, area_148_event_routine_31}, {33, area_149_event_routine_33}, {58, area_150_event_routine_58},
        {11, area_045_event_routine_11}, {32, area_167_event_routine_32}, {59, area_168_event_routine_59}, {29, area_187_event_routine_29}, {39, area_175_event_routine_39}, {43, area_188_event_routine_43},
    };
    // The function type in the list matches the table's element type, so a routine with another
    // signature is already refused by the compiler.
    for (const auto& [n, fn] : routines) EXPECT_EQ(g_event_routines[n], fn) << n;
    // Area 175's handler 64 serves beside its tables of choices and callouts: the handler is
    // reached by its slot number, the others by their position in the area's own lists.
    const std::pair<int, ObjectHandlerFn> handlers[] = {
        {17, area_148_object_handler_17}, {14, area_187_object_handler_14}, {64, area_175_object_handler_64},
    };
    for (const auto& [n, fn] : handlers) EXPECT_EQ(g_object_handlers[n], fn) << n;
    // Run by its kind number, like kind 113 of area 140: the table maps the number to the function
    // for each effect of that kind.
    EXPECT_EQ(g_effect_kinds[126], area_148_run_kind126);
    // Set pieces have a table separate from the effect kinds, so 103 here and an effect kind 103
    // would be two different entries.
    EXPECT_EQ(g_set_piece_kinds[103], area_175_draw_ring);
}

// The global event routines and object handlers of areas 169 to 173, and area 172's wipe.
TEST(AreaRegistry, TheGlobalRoutinesAndHandlersOfAreas169To173) {
    // Five areas in a row with one routine each, yet their slots, 35, 37, 38, 47 and 48, follow
    // another order: area 169 has 47 and area 172 has 35.
    const std::pair<int, EventRoutineFn> routines[] = {
        {35, area_172_event_routine_35}, {37, area_170_event_routine_37}, {38, area_173_event_routine_38},
        {47, area_169_event_routine_47}, {48, area_171_event_routine_48},
    };
    // The slot appears after the failure text, which is enough to find the row, since each slot
    // occurs once in the list.
    for (const auto& [n, fn] : routines) EXPECT_EQ(g_event_routines[n], fn) << n;
    // Area 170 holds three of these slots, 19, 20 and 56, each with its own function, in contrast
    // to slots 59 and 60, which share one.
    const std::pair<int, ObjectHandlerFn> handlers[] = {
        {19, area_170_object_handler_19}, {20, area_170_object_handler_20}, {55, area_171_object_handler_55},
        {56, area_170_object_handler_56},
    };
    for (const auto& [n, fn] : handlers) EXPECT_EQ(g_object_handlers[n], fn) << n;
    // The wipe is an effect kind and not an event routine, so it is looked up in the effect table
    // under 165; area 172's event routine stands separately in slot 35.
    EXPECT_EQ(g_effect_kinds[165], area_172_run_kind165);
}

// The story's action fall-back reaches the switches of areas 117 and 118 through their tables.
TEST(AreaRegistry, TheActionFallBackReachesTheBeltSwitches) {
    // Unlike the tests above, this one runs the code: it starts at the story's general action hook
    // and has to arrive at the area's own. A table with the right hook is not enough if the
    // fall-back does not consult it.
    const struct {
        // Written to the global area number before the call; the fall-back takes no area argument,
        // so this is how it learns whose hook to use.
        uint16_t area;
        // The cell handed to the hook. The two switches stand at (34, 34) in area 117 and at (11,
        // 70) in area 118.
        int x, z;
        // The leader's direction at the moment of the action: 7 for the first switch and 1 for the
        // second. It belongs to the case because the hook is given just the cell.
        uint8_t facing;
    } cases[] = {{117, 34, 34, 7}, {118, 11, 70, 1}};
    // Both rows expect the same flag, 133, so the state has to be wiped between them or the second
    // would pass on what the first one left.
    for (const auto& c : cases) {
        // Starts with flag 133 clear, so finding it set afterwards is the work of this call.
        std::memset(g_global_flags, 0, sizeof g_global_flags);
        std::memset(g_effect_objects, 0, sizeof g_effect_objects);  // room for the cool-down
        // Set before the first call and left alone for the second, so both actions are aimed at
        // the same switch.
        g_area_number = c.area;
        // The first party actor is the leader, and its facing is read from there, not passed in.
        g_party_actors[0].head.facing = c.facing;
        // A result of 1 means the action was taken, which tells this apart from a hook that ran
        // but found nothing at the cell.
        EXPECT_EQ(evt_area_action_hooks(c.x, c.z), 1) << c.area;
        // Separates a switch that really worked from a hook that merely answered 1. It is tested
        // before the second call so that it reflects the first one alone.
        EXPECT_TRUE(sys_test_flag(g_global_flags, 133)) << c.area;
        EXPECT_EQ(evt_area_action_hooks(c.x, c.z), 0) << c.area;  // the cool-down holds
    }
}

}  // namespace
