/*
 * Runs the training service, which sells a temporary rise of one attribute level, and checks
 * price, effect, refusals and leaving. The fixture opens the service itself, so a test begins at
 * the member list in state 1. Choosing a member and an attribute row leads to the question in
 * state 3; state 7 shows a refusal and state 6 the farewell, each with a banner text. Banners are
 * recognised by recording the expected drawing and finding it in the frame.
 */
#include "menus/services/training.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "field/actors/field_actor.h"
#include "menus/menu_input.h"
#include "menus/services/inn.h"
#include "menus/services/service_mode.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/system_texts.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/menu_sounds.h"
#include "support/kits/service_frames.h"

namespace {

constexpr uint16_t CONFIRM = SERVICE_TEST_CONFIRM, CANCEL = SERVICE_TEST_CANCEL;
using Lines = std::vector<std::string>;

class TrainingTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_frames_reset();
        g_party_members[0] = 0;
        g_party_members[1] = 1;
        for (uint8_t r = 0; r < 2; ++r) {
            CharacterRecord& c = g_character_records[r];
            c.character_id = r;
            c.roster = ROSTER_PRESENT;
            // The price is ten times the level, so each purchase costs 990 out of the 5000 given
            // below.
            c.level = 99;
            c.base.max_hp = 100;
            for (int a = 0; a < 9; ++a) c.base.attribute_levels[a] = 2;
            // Level 6 starts higher than the rest so that a rise by 2 meets the upper limit.
            c.base.attribute_levels[6] = 5;
            // The current levels are worked out from the base ones, so this has to follow the base
            // values.
            sys_recalc_character_stats(&c);
        }
        g_money = 5000;
        std::map<uint16_t, std::vector<uint8_t>> texts;
        // Each text spells its own number, so a banner can be told from its neighbours.
        for (uint16_t t = 99; t <= 114; ++t) texts[t] = glyph_text("T" + std::to_string(t));
        const std::vector<uint8_t> block = system_text_block(texts);
        std::memcpy(g_system_text, block.data(), block.size());
        FieldActor& a = g_field_actors[3];
        a.head.kind = ACTOR_KIND_SERVICE;
        a.head.carrier = SERVICE_KIND_TRAINING;
        g_service_object = 3;
        g_subscreen_mode = SERVICE_SCREEN_ENTER;
        ASSERT_TRUE(service_frames_until([] { return g_subscreen_mode == 5 && g_subscreen_state == 1; }));
    }
    static Lines banner(uint16_t text) {
        return text_trace_of([text] { sys_draw_text(28, 20, TEXT_NORMAL, 255, sys_system_text(text)); });
    }
    static bool shows(uint16_t text) {
        // The frame is read before banner() draws its reference, so that drawing cannot be taken
        // for part of the frame.
        const Lines frame = text_frame_trace();
        return trace_contains_run(frame, banner(text));
    }
    // From the member list: member `member`, attribute row `row`, confirmed.
    static void choose(int member, int row) {
        // Expects the cursor on the first member and a member without a boost; otherwise the first
        // confirm is refused and the row presses go astray.
        for (int i = 0; i < member; ++i) service_frame(MENU_KEY_DOWN);
        service_frame(CONFIRM);
        for (int i = 0; i < row; ++i) service_frame(MENU_KEY_DOWN);
        service_frame(CONFIRM);
    }
    static void buy(int member, int row) {
        choose(member, row);
        ASSERT_EQ(g_subscreen_state, 3);
        // Without this step the confirm would answer no and nothing would be bought.
        service_frame(MENU_KEY_LEFT);  // no is preset
        service_frame(CONFIRM);
        ASSERT_TRUE(service_frames_until([] { return g_subscreen_state == 1; }));
    }
};

TEST_F(TrainingTest, APriceOfTenTimesTheLevelIsShown) {
    service_frame();
    const Lines frame = text_frame_trace();
    const Lines price = text_trace_of([] { sys_draw_ascii_large(152 + 104, 63 + 6, TEXT_NORMAL, "990Z"); });
    EXPECT_TRUE(trace_contains_run(frame, price));
}

TEST_F(TrainingTest, APurchaseRaisesOneAttributeLevelByTwoUntilTheNextRest) {
    struct Case {
        int row;
        int level;        // the attribute level the row raises
        uint8_t before, after;
    };
    // Rows and attribute levels do not run in step: row 3 raises level 3, but row 5 raises level 6
    // and row 7 level 8. A rise adds 2, so 2 becomes 4, while 5 would become 7 and stops at 6.
    const Case cases[] = {{3, 3, 2, 4}, {5, 6, 5, 6}, {7, 8, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        SetUp();
        CharacterRecord& r = g_character_records[1];
        EXPECT_EQ(r.current.attribute_levels[c.level], c.before);
        buy(1, c.row);
        EXPECT_EQ(g_money, 5000u - 990u);
        // The bit follows the row and not the attribute level: row 5 sets 0x20 although it raises
        // level 6.
        EXPECT_EQ(r.boost_bits, 1 << c.row);
        EXPECT_EQ(r.current.attribute_levels[c.level], c.after);
        EXPECT_EQ(g_character_records[0].boost_bits, 0);
        // Resting clears the boost bits and also brings the current level back, so a bit cleared
        // without new stats would fail the last check.
        menu_rest_party(1);
        EXPECT_EQ(r.boost_bits, 0);
        EXPECT_EQ(r.current.attribute_levels[c.level], c.before);
    }
}

TEST_F(TrainingTest, AHeldBoostAndTooLittleMoneyAreRefusedWithTheirTextsFreeOfCharge) {
    // Bit 1 is the boost of row 1. It blocks the member as a whole: the refusal comes at the
    // member list, before a row is picked.
    g_character_records[0].boost_bits = 0x02;
    MenuSoundProbe sounds;
    service_frame(CONFIRM);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_subscreen_state, 7);
    service_frame();
    EXPECT_TRUE(shows(100));
    service_frame(CONFIRM);  // a press moves the sequence on
    EXPECT_EQ(g_subscreen_state, 1);
    EXPECT_EQ(g_money, 5000u);
    EXPECT_EQ(g_character_records[0].boost_bits, 0x02);

    // One less than the price of 990. Money is checked only once the row is confirmed, so this
    // refusal comes a step later than the one for a held boost.
    g_money = 989;
    sounds.clear();
    choose(1, 0);
    EXPECT_TRUE(sounds.played(MENU_SOUND_REFUSE));
    EXPECT_EQ(g_subscreen_state, 7);
    service_frame();
    EXPECT_TRUE(shows(110));
    // No key is pressed, so the message must end by itself; 70 frames leave a little slack over
    // its 60.
    ASSERT_TRUE(service_frames_until([] { return g_subscreen_state == 1; }, 70));  // 60 frames, or a press
    EXPECT_EQ(g_money, 989u);
    EXPECT_EQ(g_character_records[1].boost_bits, 0);
}

TEST_F(TrainingTest, NoKeepsTheMoneyAndCancelSaysGoodbyeAndLeaves) {
    choose(0, 2);
    // The preset answer is no, so a single confirm returns to the member list without charge.
    service_frame(CONFIRM);  // no
    EXPECT_EQ(g_subscreen_state, 1);
    EXPECT_EQ(g_money, 5000u);
    service_frame(CANCEL);
    EXPECT_EQ(g_subscreen_state, 6);
    service_frame();
    EXPECT_TRUE(shows(114));
    // The farewell runs out without a press, and only then does the mode leave.
    ASSERT_TRUE(service_frames_until([] { return g_game_submode == 2; }, 90));
    EXPECT_EQ(g_character_records[0].boost_bits, 0);
}

}  // namespace
