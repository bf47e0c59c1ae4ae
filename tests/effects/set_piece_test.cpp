// Map set pieces: kind 24's dispatch, the initialisation entry and the sub-kind table.
#include <gtest/gtest.h>

#include <string>

#include "effects/effects.h"
#include "effects/set_piece.h"
#include "field/effect_slots.h"
#include "support/effects_kit.h"

namespace {

constexpr uint8_t KIND_SET_PIECE = 24;

class SetPiece : public ::testing::Test {
protected:
    void SetUp() override { fx_kit_reset(); }
};

TEST_F(SetPiece, InitialisationTakesTheParameterAndTheSubKindRunsNextFrame) {
    EffectObject* o = fx_kit_spawn(KIND_SET_PIECE);
    o->parameter = 14;
    fx_kit_frame();
    EXPECT_EQ(o->mode, 14);
    EXPECT_EQ(o->state | o->sub_state | o->sub_sub_state | o->step_frames, 0);
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    EXPECT_EQ(o->half_mark, 0xCD);  // the rest is the sub-kind's
    ::testing::internal::CaptureStderr();
    fx_kit_frame();  // sub-kind 14 is still to come: it says so and ends
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "not built yet: set piece 14\n");
    EXPECT_EQ(o->flags, 0);
}

TEST_F(SetPiece, ParameterZeroIdlesInItsFirstState) {
    EffectObject* o = fx_kit_spawn(KIND_SET_PIECE);
    o->parameter = 0;
    for (int i = 0; i < 5; i++) fx_kit_frame();
    EXPECT_EQ(o->flags, OBJ_ACTIVE);
    EXPECT_EQ(o->mode, 0);
    EXPECT_TRUE(g_fx_kit.queued.empty());
}

TEST_F(SetPiece, AStateWrittenDirectlySkipsInitialisationAndKeepsTheOldTimer) {
    EffectObject* o = fx_kit_spawn(KIND_SET_PIECE);
    o->mode = 88;
    o->state = 0;
    o->parameter = 0;
    ::testing::internal::CaptureStderr();
    fx_kit_frame();
    // Sub-kind 88 ran in the first frame (still to come, so it ended), not the parameter's 0.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "not built yet: set piece 88\n");
    EXPECT_EQ(o->step_frames, 0xCD);
}

TEST_F(SetPiece, SubKindsPastTheTableAreFreedWithOneLine) {
    EffectObject* a = fx_kit_spawn(KIND_SET_PIECE);
    a->parameter = 105;
    EffectObject* b = fx_kit_spawn(KIND_SET_PIECE);
    b->mode = 255;
    ::testing::internal::CaptureStderr();
    fx_kit_frame();  // a initialises; b is refused
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "set piece in effect slot 1: no sub-kind 255, freed\n");
    EXPECT_EQ(b->flags, 0);
    ::testing::internal::CaptureStderr();
    fx_kit_frame();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "set piece in effect slot 0: no sub-kind 105, freed\n");
    EXPECT_EQ(a->flags, 0);
}

// Entry 0 initialises; every sub-kind still to come says so: the work left at a glance.
TEST(SetPieceTable, ListsEverySubKindWithItsRoutineOrNotBuilt) {
    EXPECT_EQ(g_effect_kinds[KIND_SET_PIECE], fx_run_set_piece);
    EXPECT_EQ(g_set_piece_kinds[0], fx_init_set_piece);
    EXPECT_EQ(g_set_piece_kinds[2], g_set_piece_kinds[3]);
    EXPECT_EQ(g_set_piece_kinds[75], g_set_piece_kinds[76]);
    std::string listing = "0 fx_init_set_piece\n";
    for (int k = 1; k < SET_PIECE_KIND_COUNT; k++) {
        EXPECT_EQ(g_set_piece_kinds[k], fx_run_set_piece_not_built) << k;
        listing += std::to_string(k) + " not built yet\n";
    }
    std::printf("%s", listing.c_str());
}

}  // namespace
