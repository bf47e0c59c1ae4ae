/*
 * Checks how battle texts take turns on screen: short captions kept in numbered slots, and longer
 * messages kept in a ring. Opened captions fill slots 2 to 7 and count down one after another,
 * while slot 0 holds the acting character's name underneath them. Messages are read from
 * g_battle_messages in order, and one window slides in, shows them all and slides out. The tests
 * record a value per frame and compare the whole sequence, so a change of a single frame in the
 * timing shows up.
 */
#include "battle/display/captions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/display/battle_windows.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "core/ui/text.h"
#include "platform/input.h"
#include "support/kits/battle_harness.h"

namespace {

const uint8_t k_text_a[] = {'A', 0};
const uint8_t k_text_b[] = {'B', 0};
const uint8_t k_text_c[] = {'C', 0};

// The update runs first so that the window draws the slot chosen in this very frame.
void frame() {
    btl_captions_update();
    sys_run_menu_windows();
}

TEST(Captions, TwoTimedSmallCaptionsShowOneAfterTheOtherThenTheActorNameAgain) {
    BattleHarness h;
    btl_open_caption_window(1);
    // Slot 0 is filled directly, with 255 frames, so it stays behind the timed captions and shows
    // whenever none of them is left.
    btl_set_caption_slot(0, 1, 1, 0, 255, k_text_c);  // the permanent actor caption
    btl_open_caption(1, 0, 0, 3, k_text_a);
    btl_open_caption(1, 0, 0, 2, k_text_b);
    std::vector<int> shown, frames_b;
    for (int i = 0; i < 6; i++) {
        frame();
        shown.push_back(g_menu_windows[4].bytes[2]);
        frames_b.push_back(g_captions[3].frames);
    }
    // Slot 2 counts down alone; slot 3 starts in the frame slot 2 ends; the actor's name follows.
    EXPECT_EQ(shown, (std::vector<int>{2, 2, 3, 0, 0, 0}));
    // Slot 3 keeps its 2 until the third frame and is then counted to 1 at once. No frame is lost
    // between the two captions.
    EXPECT_EQ(frames_b, (std::vector<int>{2, 2, 1, 0, 0, 0}));
    EXPECT_EQ(g_captions[2].used, 0);
    EXPECT_EQ(g_menu_windows[4].sub_state, 1) << "the permanent caption keeps the window drawing";
    g_captions[0].used = 0;
    btl_open_caption(1, 0, 0, 1, k_text_a);
    frame();
    EXPECT_EQ(g_menu_windows[4].sub_state, 0) << "no small caption left: the window stops drawing";
}

TEST(Captions, OpeningWithAllSixSlotsInUseDropsTheCaption) {
    BattleHarness h;
    // Seven captions for six slots, with frames 10 to 16 so that each can be told apart. The one
    // with 16 finds no room and leaves the others as they were.
    for (int i = 0; i < 7; i++) btl_open_caption(1, 0, 0, static_cast<uint8_t>(10 + i), k_text_a);
    for (int slot = 2; slot < 8; slot++) EXPECT_EQ(g_captions[slot].frames, 10 + slot - 2);
    EXPECT_EQ(g_captions[0].used, 0);
    EXPECT_EQ(g_captions[1].used, 0);
    btl_clear_captions();
    EXPECT_TRUE(btl_caption_kind_free(1));
}

TEST(Captions, TwoCentredCaptionsHoldTheFlowUntilTheCentreWindowHasSlidOut) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    // The action loop's next actor with nothing left to wait for: each step moves the flow.
    g_battle_phase = 3;
    g_battle_subphase = 4;
    g_battle_flags = BF_ACTION_DONE;
    btl_open_centre_caption_window();
    // Kind 2 is the centred caption, which holds the flow while it is on screen.
    btl_open_caption(2, 0, 0, 3, k_text_a);
    btl_open_caption(2, 0, 0, 3, k_text_b);
    std::vector<int> steps, slot_shown;
    for (int i = 0; i < 12; i++) {
        // Packs phase and subphase into one number, so a change in either counts as a step.
        const int before = g_battle_phase * 16 + g_battle_subphase;
        h.frame();
        steps.push_back(g_battle_phase * 16 + g_battle_subphase != before);
        // A closed window still has its old bytes, so -1 stands for closed instead of repeating
        // the last slot.
        slot_shown.push_back(g_menu_windows[0].active ? g_menu_windows[0].bytes[2] : -1);
    }
    // Three frames each, then 5 frames up from 18 to -22; the flow steps in the frame after.
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
    // The window is first closed at index 9 and the flow first steps at index 10, because it sees
    // the closed window one frame later. The way up is 40 pixels in 5 frames, 8 a frame.
    EXPECT_EQ(slot_shown, (std::vector<int>{2, 2, 2, 3, 3, 3, 3, 3, 3, -1, -1, -1}));
}

// An ASSERT returns from the function it stands in, so it needs a void helper, and a failure here
// does not end the calling test. The y of -22 is the resting place to which the window slides
// back.
void open_message_window() {
    ASSERT_NE(sys_open_menu_window(20, 3), MENU_OPEN_REFUSED);
    g_menu_windows[20].state = BTL_WINDOW_MESSAGES;
    g_menu_windows[20].x = 20;
    g_menu_windows[20].y = -22;
}

TEST(MessageRing, ThreeQueuedMessagesShowInOrderWithoutSlidingOutBetween) {
    BattleHarness h;
    open_message_window();
    btl_queue_message(MESSAGE_ENDS_BY_TIME, 4, k_text_a);
    btl_queue_message(MESSAGE_ENDS_BY_TIME, 4, k_text_b);
    btl_queue_message(MESSAGE_ENDS_BY_TIME, 4, k_text_c);
    std::vector<int> subs, reads, busy;
    for (int i = 0; i < 25; i++) {
        sys_run_menu_windows();
        subs.push_back(g_menu_windows[20].sub_state);
        reads.push_back(g_battle_message_read);
        busy.push_back(g_battle_message_busy);
    }
    // A frame to notice the ring, 5 frames in, 3 x 4 frames shown, 5 frames out.
    const std::vector<int> want_subs = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0, 0};
    // The read index moves on when a message's four frames are over: 0 up to index 8, then 1 at
    // index 9, 2 at 13 and 3 at 17. Sub-state 2 holds through all twelve frames.
    const std::vector<int> want_reads = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    // Busy lasts until the window has slid out completely, not just until the last message is
    // read.
    const std::vector<int> want_busy = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(subs, want_subs);
    EXPECT_EQ(reads, want_reads);
    EXPECT_EQ(busy, want_busy);
    EXPECT_EQ(g_menu_windows[20].y, -22);
}

TEST(MessageRing, AButtonMessageWaitsForAPressAndAnEmptiedRingCountsNoStaleEntry) {
    BattleHarness h;
    open_message_window();
    // A stale timed entry where the next message would go.
    g_battle_messages[1] = {MESSAGE_ENDS_BY_TIME, 1, k_text_b};
    // The ring is empty, so this goes into entry 0 and the stale entry 1 lies beyond the write
    // index.
    btl_queue_message(MESSAGE_ENDS_BY_BUTTON, MESSAGE_NEVER_BY_TIME, k_text_a);
    for (int i = 0; i < 100; i++) sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[20].sub_state, 2);
    EXPECT_EQ(g_battle_message_read, 0);
    // The press is set for one frame only and then cleared, since nothing here updates the pad.
    g_pad1.pressed = 0x0040;
    sys_run_menu_windows();
    g_pad1.pressed = 0;
    EXPECT_EQ(g_battle_message_read, 1);
    EXPECT_FALSE(btl_message_pending());
    EXPECT_EQ(g_menu_windows[20].sub_state, 3);
    EXPECT_EQ(g_battle_messages[1].frames, 1) << "the entry past the ring is not counted down";
}

TEST(MessageRing, ASixteenthPendingMessageIsDroppedAndTheFifteenStay) {
    BattleHarness h;
    // The ring keeps the pointers and not the letters, so the texts are static and each entry has
    // an array of its own. The second byte stays zero and ends the text.
    static uint8_t texts[16][2];
    for (int i = 0; i < 16; i++) {
        texts[i][0] = static_cast<uint8_t>('A' + i);
        btl_queue_message(MESSAGE_ENDS_BY_TIME, static_cast<uint8_t>(i), texts[i]);
    }
    // One of the sixteen entries always stays free. A sixteenth message would move the write index
    // round to 0, equal to the read index, and the ring would look empty.
    EXPECT_EQ(g_battle_message_write, 15);
    EXPECT_TRUE(btl_message_pending());
    for (int i = 0; i < 15; i++) EXPECT_EQ(g_battle_messages[i].text, texts[i]);
    // Once one is read, there is room again, across the wrap.
    g_battle_message_read = 1;
    // Goes into entry 15 and wraps the write index to 0, which is allowed now that the read index
    // is 1.
    btl_queue_message(MESSAGE_ENDS_BY_TIME, 99, texts[15]);
    EXPECT_EQ(g_battle_message_write, 0);
    EXPECT_EQ(g_battle_messages[15].text, texts[15]);
}

TEST(Captions, ActorNameTakesTheExtraRoundSuffixAndFixedTextsReplaceIt) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    // Nine characters without a terminator. The caption takes eight of them, so the 9 must not
    // appear before the suffix.
    std::memcpy(g_party_actors[0].character.name, "LONGNAME9", 9);
    std::memcpy(g_fixed_captions[1], "+X", 3);
    std::memcpy(g_fixed_captions[0], "HIT", 4);
    g_extra_round = 1;
    btl_caption_actor_name(&g_party_actors[0].head);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_caption_text), "LONGNAME+X");
    EXPECT_EQ(g_captions[0].kind, 1);
    EXPECT_EQ(g_captions[0].style, 1);
    // Fixed texts share g_caption_text with the actor's name, so this overwrites the name instead
    // of adding to it.
    btl_caption_fixed_text(0, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_caption_text), "HIT");
    EXPECT_EQ(g_captions[0].style, 0);
    EXPECT_EQ(g_captions[0].frames, 255);
    EXPECT_EQ(btl_fixed_caption(12), k_text_end);
    // Turns the extra round off again, as it would change the turn order and name captions of
    // later tests.
    g_extra_round = 0;
}

}  // namespace
