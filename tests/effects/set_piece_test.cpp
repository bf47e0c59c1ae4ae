// Map set pieces: kind 24's dispatch, the initialisation entry and the sub-kind table.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "core/data/flags.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "effects/set_piece.h"
#include "effects/lamps/lamps.h"
#include "effects/ambient/ambient.h"
#include "effects/beams/beams.h"
#include "effects/scenery/scenery.h"
#include "effects/set_pieces/doors.h"
#include "areas/a080_106/area_080_092.h"
#include "areas/a108_131/area_121.h"
#include "areas/a148_188/area_175_185.h"
#include "areas/a132_146/area_132_134.h"
#include "areas/a132_146/area_144_146.h"
#include "areas/a189_199/area_191_193.h"
#include "effects/set_pieces/gates.h"
#include "effects/set_pieces/map_rewrites.h"
#include "effects/set_pieces/channel_gate.h"
#include "effects/set_pieces/ground_swell.h"
#include "effects/set_pieces/ring_disc.h"
#include "effects/world_map.h"
#include "field/objects/effect_slots.h"
#include "support/kits/effects_kit.h"
#include "support/builders/sound_bank_builder.h"

namespace {

// Runs kind-24 effect objects frame by frame through the effects kit and checks how they start,
// dispatch and end. An object's mode picks its entry in the routine table: entry 0 copies the
// parameter into mode, so the chosen routine first runs one frame later, while a mode written by
// hand is dispatched at once. The table is then compared with a hand-written list, and the plain
// tests at the end call the shared flag, sound and coordinate helpers directly. All of this works
// on program globals, so the order of setup, call and cleanup matters.
constexpr uint8_t KIND_SET_PIECE = 24;

class SetPiece : public ::testing::Test {
protected:
    // The fixture has no teardown, so a test that sets global flag 119 clears it again itself.
    void SetUp() override { fx_kit_reset(); }
};

TEST_F(SetPiece, InitialisationTakesTheParameterAndTheSubKindRunsNextFrame) {
    EffectObject* o = fx_kit_spawn(KIND_SET_PIECE);
    o->parameter = 77;
    sys_set_flag(g_global_flags, 119);
    g_travel_cycles = 3;
    fx_kit_frame();
    EXPECT_EQ(o->mode, 77);
    // The OR is zero only if all four fields are zero, so one check covers them.
    EXPECT_EQ(o->state | o->sub_state | o->sub_sub_state | o->step_frames, 0);
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    EXPECT_EQ(o->half_mark, 0xCD);  // the rest is the sub-kind's
    // Still 3: had sub-kind 77 run in the initialising frame, the count would already be 4.
    EXPECT_EQ(g_travel_cycles, 3);
    fx_kit_frame();  // sub-kind 77 runs: flag 119 stands, so a new cycle begins and it ends
    EXPECT_EQ(g_travel_cycles, 4);
    EXPECT_EQ(o->flags, 0);
    sys_clear_flag(g_global_flags, 119);
}

TEST_F(SetPiece, ParameterZeroIdlesInItsFirstState) {
    EffectObject* o = fx_kit_spawn(KIND_SET_PIECE);
    o->parameter = 0;
    // Mode stays 0, so entry 0 is picked again in each of the five frames and the object never
    // moves on to a sub-kind.
    for (int i = 0; i < 5; i++) fx_kit_frame();
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    EXPECT_EQ(o->mode, 0);
    EXPECT_TRUE(g_fx_kit.queued.empty());
}

TEST_F(SetPiece, AStateWrittenDirectlySkipsInitialisationAndKeepsTheOldTimer) {
    EffectObject* o = fx_kit_spawn(KIND_SET_PIECE);
    o->mode = 78;
    o->state = 0;
    // Differs from the mode on purpose: had entry 0 run, mode would have become 0 and the step
    // count would have stayed at 7.
    o->parameter = 0;
    sys_set_flag(g_global_flags, 119);
    g_travel_steps = 7;
    fx_kit_frame();
    // Sub-kind 78 ran in the first frame (flag 119 stands: half a cycle, and it ended), not the
    // parameter's 0.
    EXPECT_EQ(g_travel_steps, 480);
    EXPECT_EQ(o->flags, 0);
    // Entry 0 is what zeroes step_frames, so the value from before the first frame is still there.
    EXPECT_EQ(o->step_frames, 0xCD);
    sys_clear_flag(g_global_flags, 119);
}

TEST_F(SetPiece, SubKindsPastTheTableAreFreedWithOneLine) {
    EffectObject* a = fx_kit_spawn(KIND_SET_PIECE);
    // The table's last sub-kind is 104, so 105 is the first number past its end.
    a->parameter = 105;
    EffectObject* b = fx_kit_spawn(KIND_SET_PIECE);
    // Writing mode directly gets b refused in the first frame, while a needs that frame to take
    // 105 from its parameter. The two messages therefore fall into separate captures.
    b->mode = 255;
    ::testing::internal::CaptureStderr();
    fx_kit_frame();  // a initialises; b is refused
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tarn: set piece in effect slot 1: no sub-kind 255, freed\n");
    EXPECT_EQ(b->flags, 0);
    ::testing::internal::CaptureStderr();
    fx_kit_frame();
    // The exact match also shows that b, freed a frame earlier, is not reported a second time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tarn: set piece in effect slot 0: no sub-kind 105, freed\n");
    EXPECT_EQ(a->flags, 0);
}

// Entry 0 initialises; every other sub-kind has its routine.
TEST(SetPieceTable, ListsEverySubKindWithItsRoutine) {
    EXPECT_EQ(g_effect_kinds[KIND_SET_PIECE], fx_run_set_piece);
    EXPECT_EQ(g_set_piece_kinds[0], fx_init_set_piece);
    // Sub-kinds 75 and 76 share one routine, which is why the list below names it twice.
    EXPECT_EQ(g_set_piece_kinds[75], g_set_piece_kinds[76]);
    const std::map<int, SetPieceFn> built = {
        {2, fx_draw_world_map_module}, {3, fx_draw_world_map_module}, {32, fx_run_slide_gate}, {37, fx_set_piece_37}, {38, fx_set_piece_38},
        {39, fx_set_piece_39}, {40, fx_set_piece_40}, {41, fx_set_piece_41}, {42, fx_set_piece_42},
        {44, fx_set_piece_44}, {45, fx_set_piece_45}, {46, fx_set_piece_46}, {47, fx_set_piece_47},
        {48, fx_set_piece_48}, {49, fx_set_piece_49}, {50, fx_set_piece_50}, {51, fx_set_piece_51},
        {52, fx_set_piece_52}, {53, fx_set_piece_53}, {55, fx_set_piece_55}, {56, fx_set_piece_56},
        {59, fx_set_piece_59}, {62, fx_set_piece_62}, {66, fx_set_piece_66}, {70, area_121_draw_backdrop}, {71, area_091_draw_set_piece}, {72, fx_set_piece_72},
        {73, fx_set_piece_73}, {74, fx_set_piece_74}, {93, fx_set_piece_93}, {94, fx_set_piece_94},
        {4, fx_set_piece_swing_doors}, {7, fx_set_piece_sliding_gates}, {8, fx_set_piece_falling_bridge},
        {10, fx_set_piece_double_gate}, {14, fx_set_piece_door_117}, {15, fx_set_piece_area_doors},
        {16, fx_set_piece_door_119}, {43, fx_set_piece_43}, {57, fx_set_piece_57}, {58, fx_set_piece_58},
        {60, fx_set_piece_60}, {65, fx_set_piece_65}, {79, fx_set_piece_locked_doors}, {92, fx_set_piece_92},
        // Ambient and scene set pieces.
        {97, fx_set_piece_97}, {24, fx_set_piece_24}, {28, fx_set_piece_28}, {29, fx_set_piece_29}, {67, fx_set_piece_67},
        {99, fx_set_piece_99}, {100, fx_set_piece_100}, {89, fx_set_piece_89}, {102, fx_set_piece_102},
        {33, fx_set_piece_33}, {82, fx_set_piece_82}, {83, fx_set_piece_83},
        {22, fx_set_piece_22}, {25, fx_set_piece_25}, {104, fx_set_piece_104},
        {103, area_175_draw_ring},
        // Pieces that rewrite the map.
        {6, fx_set_piece_raised_strips}, {9, fx_set_piece_level_controller}, {26, fx_set_piece_sliding_block},
        {34, fx_set_piece_34}, {35, fx_set_piece_35}, {90, fx_set_piece_90}, {91, fx_set_piece_91},
        {23, fx_set_piece_23}, {69, fx_set_piece_69}, {27, fx_set_piece_27},
        {68, fx_set_piece_68}, {21, fx_set_piece_21}, {98, fx_set_piece_98}, {54, fx_set_piece_54},
        {84, fx_set_piece_84}, {61, fx_set_piece_61}, {64, fx_set_piece_64}, {75, fx_set_piece_75}, {76, fx_set_piece_75},
        {95, area_132_draw_backdrop}, {96, area_145_draw_backdrop},
        // Lamps and light shows.
        {1, fx_set_piece_sky_gradient}, {5, fx_set_piece_indicator_lamps}, {11, fx_set_piece_rising_seal},
        {12, fx_set_piece_torches}, {13, fx_set_piece_glow_lamps}, {17, fx_set_piece_barrier_95},
        {18, fx_set_piece_barrier_96}, {19, fx_set_piece_crystal_panels}, {20, fx_set_piece_20}, {30, fx_set_piece_30},
        {31, fx_set_piece_clut_cycle}, {36, fx_set_piece_36}, {63, fx_set_piece_63}, {80, fx_set_piece_crystal_panels_b},
        {81, fx_set_piece_81}, {85, fx_set_piece_85}, {86, fx_set_piece_light_column}, {87, fx_set_piece_jet_spawner},
        {88, fx_set_piece_jet}, {101, fx_set_piece_101},
        {77, area_191_advance_on_flag119}, {78, area_192_reset_on_flag119},
    };
    std::string listing = "0 fx_init_set_piece\n";
    // Starts at 1 because entry 0 is the initialiser, checked above and absent from the list.
    for (int k = 1; k < SET_PIECE_KIND_COUNT; k++) {
        const auto b = built.find(k);
        // Must be the fatal form: the next line dereferences the iterator, which is not allowed at
        // end().
        ASSERT_NE(b, built.end()) << k;
        EXPECT_EQ(g_set_piece_kinds[k], b->second) << k;
        listing += std::to_string(k) + " built\n";
    }
    std::printf("%s", listing.c_str());
}

TEST(SetPieceConventions, EventFlagsByBlockWithTheGlobalFlagsAsBlock20) {
    // Both arrays are cleared so that flags left by other tests cannot satisfy or spoil the
    // checks.
    std::memset(g_module_flag_blocks, 0, sizeof(g_module_flag_blocks));
    std::memset(g_global_flags, 0, sizeof(g_global_flags));
    sys_set_flag(g_module_flag_blocks[9], 62);
    sys_set_flag(g_global_flags, 143);
    EXPECT_EQ(fx_test_event_flag(9, 62), 1);
    EXPECT_EQ(fx_test_event_flag(9, 61), 0);
    // Blocks are 64 flags long: flag 126 of block 8 is flag 126 - 64 = 62 of block 9.
    EXPECT_EQ(fx_test_event_flag(8, 64 + 62), 1);  // a block's flags run on into the next
    EXPECT_EQ(fx_test_event_flag(EVENT_FLAG_BLOCK_GLOBAL, 143), 1);
    // The run-on also crosses into the global flags: flag 207 of block 19 is global flag 207 - 64
    // = 143.
    EXPECT_EQ(fx_test_event_flag(19, 64 + 143), 1);
    // Block numbers past the global block read as clear, even with a flag number that is set
    // there.
    EXPECT_EQ(fx_test_event_flag(21, 143), 0);
    EXPECT_EQ(fx_test_event_flag(255, 0), 0);
}

TEST(SetPieceConventions, TheFlagCounterIsOnePlusFlags14To16AsBits) {
    std::memset(g_global_flags, 0, sizeof(g_global_flags));
    EXPECT_EQ(fx_get_flag_counter(), 1);
    const struct {
        bool f14, f15, f16;
        // Flags 14, 15 and 16 weigh 1, 2 and 4 on top of the base 1, so all three give 1 + 1 + 2 +
        // 4 = 8.
        uint8_t counter;
    } cases[] = {{true, false, false, 2}, {false, true, false, 3}, {false, false, true, 5}, {true, true, true, 8}};
    for (const auto& c : cases) {
        std::memset(g_global_flags, 0, sizeof(g_global_flags));
        sys_set_flag(g_global_flags, 13);  // neighbours do not count
        sys_set_flag(g_global_flags, 17);
        if (c.f14) sys_set_flag(g_global_flags, 14);
        if (c.f15) sys_set_flag(g_global_flags, 15);
        if (c.f16) sys_set_flag(g_global_flags, 16);
        EXPECT_EQ(fx_get_flag_counter(), c.counter);
    }
    std::memset(g_global_flags, 0, sizeof(g_global_flags));
}

TEST(SetPieceConventions, TheSharedNextStateMovesTheCurrentObjectsStateOn) {
    EffectObject o{};
    o.mode = 4;
    o.state = 9;
    // fx_next_state takes no argument and works on this pointer, so it has to be set before the
    // call.
    g_current_object = &o;
    fx_next_state();
    // The step goes into mode, not into the field called state.
    EXPECT_EQ(o.mode, 5);
    EXPECT_EQ(o.state, 9);
    // The object is a local, so the global must not keep pointing at it after the test returns.
    g_current_object = nullptr;
}

TEST(SetPieceConventions, DoorsAreHeardOnlyWithoutAModeRequest) {
    SoundEffectProbe probe(SET_PIECE_SOUND_OPEN);
    // The silent case goes first, so the probe cannot still be reporting an earlier play.
    g_mode_request = 5;
    fx_play_door_sound(SET_PIECE_SOUND_OPEN);
    EXPECT_FALSE(probe.played());
    g_mode_request = 0;
    fx_play_door_sound(SET_PIECE_SOUND_OPEN);
    EXPECT_TRUE(probe.played());
}

TEST(SetPieceConventions, GeometryUnitsCountACellAs128AndHeightsDownward) {
    // A cell is 0x10000 in map coordinates and 128 in geometry units, so 512 map steps make one
    // unit. The offset of -16384 is 128 cells, which puts geometry 0 at cell 128.
    EXPECT_EQ(fx_geo_units(0), -16384);
    EXPECT_EQ(fx_geo_units(5 * 0x10000), 5 * 128 - 16384);
    // The fraction is dropped: 0xFFFF / 512 gives 127, one unit short of cell 6.
    EXPECT_EQ(fx_geo_units(5 * 0x10000 + 0xFFFF), 6 * 128 - 16384 - 1);
    // The round trip is exact because 0x2A8000, the middle of cell 42, is a multiple of 512.
    EXPECT_EQ(fx_map_coord(fx_geo_units(0x2A8000)), 0x2A8000);
    EXPECT_EQ(fx_geo_height(64), -32);
    // Half of -3 is cut to -1 before the sign turns; rounding down would give 2.
    EXPECT_EQ(fx_geo_height(-3), 1);  // truncating
}

}  // namespace
