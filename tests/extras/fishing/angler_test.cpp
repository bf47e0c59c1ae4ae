// The angler on a fishing-spot fixture, through the game loop: the start, the ready state's
// commands, the cast and the flight, the worked lure, the snag and the quit question.
#include <gtest/gtest.h>

#include "core/data/game_state.h"
#include "core/flow/game_loop.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "field/actors/view.h"
#include "support/kits/fishing_kit.h"

namespace {

class Angler : public ::testing::Test {
protected:
    void SetUp() override { fishing_kit_reset(); }
    void TearDown() override { fishing_kit_end(); }
};

TEST_F(Angler, StartsAndShowsTheReadyBanner) {
    ASSERT_TRUE(fishing_kit_to_ready());
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_BANNER), BANNER_SHOWN);
    EXPECT_EQ(banner_message(mini_fishing_object(FISHING_SLOT_BANNER)), BANNER_MESSAGE_READY);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_METER), METER_SHOWN);
    EXPECT_EQ(fishing_sound_count(520), 1);
}

}  // namespace
