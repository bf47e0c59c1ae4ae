// The game house's card game a frame at a time: the pad enters the stake and the guesses, the
// test closes the messages and answers the questions as the community areas' handlers do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/media/sound_driver.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/game_house.h"
#include "field/field.h"
#include "menus/menu_input.h"
#include "support/builders/silent_mpeg.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/pad_kit.h"
#include "tests/extras/community/commu_fixture.h"
#include "tests/extras/community/game_house_fixture.h"

namespace {

constexpr uint16_t CONFIRM = GAME_CONFIRM, CANCEL = GAME_CANCEL;

// Drives one round through static helpers that must run in the game's own order: open, type_stake,
// deal, lay_cards, guess_and_reveal. Each leaves the game at the step the next one expects. An
// ASSERT inside a helper returns from that helper only, so the test body goes on after a failed
// one.
class CardGame : public GameHouseTest {
protected:
    // The game from its first frame, with `money`, up to the stake prompt.
    static void open(uint32_t money) {
        g_money = money;
        start(0);
        // Waiting for the message as well as the step matters, because close() below has to find
        // message 113 open. The single frame after it lets the game notice the closing and move on
        // to step 2, the stake entry.
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 1 && mini_commu_message_open(); }));
        EXPECT_EQ(g_message_id, 113);
        close();
        frame();
        ASSERT_EQ(g_commu_screen_step, 2);
    }
    // Digits typed from the ones: the cursor goes to the hundreds first (left twice).
    static void type_stake(int amount) {
        // Relies on the entry starting at 0 with the cursor on the ones. A stake of 50 becomes two
        // lefts, no ups, right, five ups, right, no ups.
        press_times(MENU_KEY_LEFT, 2);
        press_times(MENU_KEY_UP, amount / 100 % 10);
        press(MENU_KEY_RIGHT);
        press_times(MENU_KEY_UP, amount / 10 % 10);
        press(MENU_KEY_RIGHT);
        press_times(MENU_KEY_UP, amount % 10);
    }
    // From the stake entry to the guessing, the hint message closed.
    static void deal() {
        press(CONFIRM);
        // Sub-step 3 of step 3 is where the hint message 115 waits; the game reaches the guessing,
        // step 4, only once it is closed.
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 3 && g_commu_screen_substep == 3; }));
        EXPECT_EQ(g_message_id, 115);
        close();
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 4; }));
    }
    static void guess_and_reveal(int guesses) {
        press_times(CONFIRM, guesses);  // higher each time
        // Needs at least one guess: before that, left from higher lands on lower and the assertion
        // below fails. After the last possible guess the game selects done by itself, so no key is
        // pressed.
        if (guesses < CARD_GUESSES) press(MENU_KEY_LEFT);  // from higher to done
        ASSERT_EQ(g_commu_game_work.selection, 2);
        press(CONFIRM);
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 9; }));
    }
    // Call it after deal(), which would otherwise replace these values, and pass a full set of
    // CARD_COUNT, since the length is not checked. Card 0 is the starting card; guess n compares
    // card n with the one before it.
    static void lay_cards(std::vector<uint8_t> cards) { std::copy(cards.begin(), cards.end(), mini_card_values()); }
    // The answer handlers: after a win 1 cashes in; after the pay-out 0 plays again, 1 leaves.
    static void answer_cash_in() {
        // Step 10 is the same pay-out step that a pot of ten thousand enters with message 121; the
        // money moves when the message closes.
        g_message_id = 119;
        g_commu_screen_step = 10;
    }
    static void answer_play_again(bool again) {
        // Step 11 leads back to the stake prompt of step 1, step 12 to the leaving state.
        g_message_id = again ? 120 : 114;
        g_commu_screen_step = again ? 11 : 12;
        g_commu_screen_substep = 0;
    }
};

TEST_F(CardGame, TheStakeDigitsWrapAndTheStakeIsHeldToAHundredAndTheMoney) {
    struct Case {
        uint32_t money;
        std::vector<uint16_t> keys;
        int8_t cursor;
        int32_t amount;
    } cases[] = {
        {37, {MENU_KEY_LEFT, MENU_KEY_LEFT, MENU_KEY_UP}, 2, 37},             // 100 shows the money
        {500, {MENU_KEY_LEFT, MENU_KEY_LEFT, MENU_KEY_UP, MENU_KEY_UP}, 2, 100},  // 200 is held to 100
        {500, {MENU_KEY_LEFT, MENU_KEY_LEFT, MENU_KEY_LEFT}, 0, 0},           // from the hundreds to the ones
        {500, {MENU_KEY_RIGHT}, 2, 0},                                        // from the ones to the hundreds
        {500, {MENU_KEY_DOWN}, 0, 9},                                         // 0 down gives 9
        {500, {MENU_KEY_DOWN, MENU_KEY_UP}, 0, 0},                            // 9 up gives 0
        {500, {MENU_KEY_LEFT, MENU_KEY_DOWN, MENU_KEY_RIGHT, MENU_KEY_UP}, 0, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.money << " money, " << c.keys.size() << " keys");
        open(c.money);
        for (uint16_t k : c.keys) press(k);
        // During the stake entry count is the cursor: 0 for the ones, 1 for the tens, 2 for the
        // hundreds. In the last case left and down make 90, then right and up make 91 with the
        // cursor back at 0.
        EXPECT_EQ(g_commu_game_work.count, c.cursor);
        EXPECT_EQ(g_commu_game_work.amount, c.amount);
        EXPECT_EQ(g_money, c.money) << "nothing is taken before the stake is confirmed";
    }

    // The edited digit shows zero-padded.
    open(500);
    press(MENU_KEY_LEFT);
    press(MENU_KEY_UP);  // 10, the tens being edited
    const std::vector<std::string> tens = frame();
    // text_trace_of gives the trace the expected draw call leaves, and the frame's trace must
    // contain it. The three offsets keep the right edge in place at 12 per character: seven
    // characters start at 6, three start four places on at 54, two start five places on at 66.
    EXPECT_TRUE(trace_contains_run(tens, text_trace_of([] { sys_draw_ascii_large(110 + 6, 116 + 24, 0, "     10"); })));
    press(MENU_KEY_LEFT);  // the hundreds: "010"
    EXPECT_TRUE(trace_contains_run(frame(), text_trace_of([] { sys_draw_ascii_large(110 + 54, 116 + 24, 0, "010"); })));
    open(500);
    press(MENU_KEY_DOWN);
    press(MENU_KEY_LEFT);  // 9 with the tens edited: "09"
    EXPECT_TRUE(trace_contains_run(frame(), text_trace_of([] { sys_draw_ascii_large(110 + 66, 116 + 24, 0, "09"); })));
}

TEST_F(CardGame, ANoughtStakeOrCancelLeavesFreeAndTheMusicFoundPlaysAgain) {
    // Music 40 stands for what was playing before the game. It has to be back after the first way
    // out, or the second pass would start from the wrong track.
    sys_play_music(40, 0);
    for (uint16_t leave : {CONFIRM, CANCEL}) {
        SCOPED_TRACE(leave);
        open(0);
        press(MENU_KEY_UP);
        EXPECT_EQ(g_commu_game_work.amount, 0) << "with no money every stake is 0";
        frame(leave);
        ASSERT_TRUE(run_until([] { return g_commu_screen_state == 2; }));
        EXPECT_EQ(g_message_id, 114);
        EXPECT_EQ(g_money, 0u);
        EXPECT_EQ(g_current_music, 148);
        close();
        // The game's own music, 148, holds until the farewell message 114 is closed; the old track
        // is back by the time the routine leaves state 2.
        ASSERT_TRUE(run_until([] { return g_event_routine_state != 2; }));
        EXPECT_EQ(g_current_music, 40);
        EXPECT_EQ(g_event_routine_state, 3);
    }
    ASSERT_TRUE(run_until([] { return g_event_routine == 0; }));
    EXPECT_EQ(g_field_flags & COMMU_PARTY_FROZEN, 0);
}

TEST_F(CardGame, TheDealHoldsEachValueOnceAndRollsTheHintsFromTheDraws) {
    for (uint32_t seed : {1u, 77u, 4096u, 123456789u}) {
        g_rand_state = seed;
        open(100);
        type_stake(10);
        deal();
        // Sorts a copy, so the game's own card order stays as dealt. Sorted cards equal to 1 to 9
        // mean that no value is missing or doubled.
        std::vector<uint8_t> cards(mini_card_values(), mini_card_values() + CARD_COUNT);
        std::sort(cards.begin(), cards.end());
        EXPECT_EQ(cards, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << seed;
    }

    struct Case {
        std::initializer_list<std::pair<int, int>> draws;
        uint8_t mask;
    } cases[] = {
        {{{3, 2}}, 0},                                       // three deals in four have none
        {{{3, 0}, {15, 7}, {7, 3}}, 0x08},                   // r < 8: one
        {{{3, 0}, {15, 13}, {7, 2}, {7, 2}, {7, 6}}, 0x44},  // r < 14: two, a taken bit drawn again
        {{{3, 0}, {15, 14}, {7, 0}, {7, 1}, {7, 7}}, 0x83},  // three
    };
    // The second number of each pair is the value drawn: first whether there are hints at all,
    // then how many, then which bits. For 0x44 the bits drawn are 2, 2 again and 6; the repeat is
    // passed over, leaving 0x04 + 0x40.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mask));
        open(100);
        type_stake(10);
        press(CONFIRM);
        // Stops one frame short of the hint roll, so that the forced draws are used by the roll
        // and not by anything earlier in the deal.
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 3 && g_commu_game_work.count == 8 && g_commu_game_work.timer == 1; }));
        commu_force_draws(c.draws);
        frame();
        // Until the guessing starts, selection holds the hint mask rather than a button. The cast
        // keeps the comparison right for 0x83 even if the field is signed.
        EXPECT_EQ(static_cast<uint8_t>(g_commu_game_work.selection), c.mask);
        EXPECT_EQ(g_commu_screen_substep, 2);
        lay_cards({5, 1, 2, 3, 4, 6, 7, 8, 9});
        // The hint cards lie face up only while message 115 is open.
        auto face_up = [](const std::vector<std::string>& t, int card) {
            return trace_contains_run(t, text_trace_of([card] { mini_game_draw_card(int16_t(32 * card + 16), 108, mini_card_values()[card]); }));
        };
        const std::vector<std::string> shown = frame();
        ASSERT_TRUE(mini_commu_message_open());
        // Bit b stands for card b + 1, so the starting card is never counted as a hint: 0x44 shows
        // cards 3 and 7.
        for (int b = 0; b < CARD_GUESSES; ++b) EXPECT_EQ(face_up(shown, b + 1), bool(c.mask & (1 << b))) << b;
        close();
        frame();
        const std::vector<std::string> after = frame();
        for (int b = 0; b < CARD_GUESSES; ++b) EXPECT_FALSE(face_up(after, b + 1));
    }
}

TEST_F(CardGame, DoneIsOutOfReachBeforeAGuessAndAloneLitAfterEight) {
    open(100);
    type_stake(10);
    deal();
    // The buttons are 0 higher, 1 lower and 2 done, and the guessing starts on higher.
    press(MENU_KEY_LEFT);
    EXPECT_EQ(g_commu_game_work.selection, 1) << "left from higher goes to lower, not done";
    press(MENU_KEY_LEFT);
    EXPECT_EQ(g_commu_game_work.selection, 0);
    press(CANCEL);
    EXPECT_EQ(g_commu_game_work.count, 0);
    const std::vector<std::string> first = frame();
    // The last argument is 2 for a button out of reach and 1 for the selected one.
    EXPECT_TRUE(trace_contains_run(first, text_trace_of([] { mini_game_draw_button(184, 68, 2, 2); })));
    EXPECT_TRUE(trace_contains_run(first, text_trace_of([] { mini_game_draw_button(88, 68, 0, 1); })));

    press(CONFIRM);
    press(MENU_KEY_LEFT);
    EXPECT_EQ(g_commu_game_work.selection, 2) << "after a guess left wraps to done";
    press(CANCEL);
    EXPECT_EQ(g_commu_game_work.count, 0);
    EXPECT_EQ(g_commu_game_work.selection, 0) << "taking back the only guess leaves done";

    press_times(CONFIRM, 8);
    EXPECT_EQ(g_commu_game_work.count, 8);
    EXPECT_EQ(g_commu_game_work.selection, 2);
    press(MENU_KEY_LEFT);
    press(MENU_KEY_RIGHT);
    EXPECT_EQ(g_commu_game_work.selection, 2);
    const std::vector<std::string> full = frame();
    EXPECT_TRUE(trace_contains_run(full, text_trace_of([] { mini_game_draw_button(88, 68, 0, 2); })));
    EXPECT_TRUE(trace_contains_run(full, text_trace_of([] { mini_game_draw_button(136, 68, 1, 2); })));
    EXPECT_TRUE(trace_contains_run(full, text_trace_of([] { mini_game_draw_button(184, 68, 2, 1); })));
    // A guessed card sits raised (higher) or lowered (lower).
    EXPECT_TRUE(trace_contains_run(full, text_trace_of([] { mini_game_draw_card(48, 100, CARD_NONE); })));
    // Taking back the eighth guess frees higher and lower again while the cursor stays on done, so
    // two rights reach lower.
    press(CANCEL);
    press(MENU_KEY_RIGHT);  // done, higher
    press(MENU_KEY_RIGHT);  // lower
    press(CONFIRM);
    EXPECT_EQ(mini_card_guesses()[7], 1);
    // Cards lie 32 apart from x 16, so card 8 is at 272. The row is at y 108; a lower guess puts
    // the card at 116, a higher one at 100.
    EXPECT_TRUE(trace_contains_run(frame(), text_trace_of([] { mini_game_draw_card(16 + 32 * 8, 116, CARD_NONE); })));
}

TEST_F(CardGame, ThePotGrowsByTheMultiplierOfTheRightGuesses) {
    struct Case {
        int stake, guesses;
        std::vector<uint8_t> cards;
        int32_t pot;
        uint16_t message;
    } cases[] = {
        {100, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 120, 118},
        {50, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 163, 118},
        {100, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 14400, 118},
        {100, 3, {1, 2, 9, 3, 4, 5, 6, 7, 8}, 0, 116},  // the third guess misses
        {100, 1, {9, 8, 7, 6, 5, 4, 3, 2, 1}, 0, 116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stake << " with " << c.guesses);
        open(1000);
        type_stake(c.stake);
        deal();
        EXPECT_EQ(g_money, 1000u - c.stake) << "the stake is paid when it is entered";
        lay_cards(c.cards);
        guess_and_reveal(c.guesses);
        // A stake of 100 becomes 120 after one right guess and 14400 after eight. One miss loses
        // the whole pot, even when the guesses before it were right.
        EXPECT_EQ(g_commu_game_work.amount, c.pot);
        EXPECT_EQ(g_message_id, c.message);
        EXPECT_EQ(g_commu_game_work.miss, c.pot == 0);
    }
}

TEST_F(CardGame, APotOfTenThousandIsPaidAtOnceAndACashInPaysTheWinnings) {
    open(1000);
    type_stake(100);
    deal();
    lay_cards({1, 2, 3, 4, 5, 6, 7, 8, 9});
    guess_and_reveal(8);
    close();  // message 118
    frame();
    EXPECT_EQ(g_message_id, 121);
    EXPECT_EQ(g_commu_screen_step, 10);
    frame();
    EXPECT_EQ(g_money, 900u) << "not before message 121 closes";
    close();
    frame();
    // 1000 less the stake of 100 is 900, and the pot of 14400 brings it to 15300. g_money_earned
    // takes the whole pot, without subtracting the stake.
    EXPECT_EQ(g_money, 900u + 14400);
    EXPECT_EQ(g_money_earned, 14400u);
    EXPECT_EQ(g_message_id, 117);
    // The pot must be cleared here, since the next stake is typed digit by digit from 0.
    EXPECT_EQ(g_commu_game_work.amount, 0);

    // Again: a new stake, a win cashed in by the answer, then leave.
    answer_play_again(true);
    close();
    ASSERT_TRUE(run_until([] { return g_commu_screen_step == 1; }));
    EXPECT_EQ(g_message_id, 113);
    close();
    frame();
    type_stake(100);
    deal();
    // The second stake comes out of the winnings: 15300 - 100. Cashing in the 180 for two right
    // guesses then gives 15380.
    EXPECT_EQ(g_money, 15200u);
    lay_cards({1, 2, 3, 4, 5, 6, 7, 8, 9});
    guess_and_reveal(2);
    EXPECT_EQ(g_commu_game_work.amount, 180);
    answer_cash_in();
    frame();
    EXPECT_EQ(g_money, 15200u) << "paid when message 119 closes";
    close();
    frame();
    EXPECT_EQ(g_money, 15380u);
    EXPECT_EQ(g_message_id, 117);
    answer_play_again(false);
    close();
    ASSERT_TRUE(run_until([] { return g_commu_screen_state == 2; }));
    ASSERT_TRUE(run_until([] { return g_event_routine == 0; }));
    EXPECT_EQ(g_money, 15380u);

    // A win left riding deals again with the pot as the stake.
    open(1000);
    type_stake(100);
    deal();
    lay_cards({1, 2, 3, 4, 5, 6, 7, 8, 9});
    guess_and_reveal(1);
    close();  // answer 0: on to the next deal
    frame();
    EXPECT_EQ(g_message_id, 120);
    // Step 3 is the deal itself, so the stake entry of step 2 is passed over and no new stake is
    // taken.
    EXPECT_EQ(g_commu_screen_step, 3);
    close();
    ASSERT_TRUE(run_until([] { return g_commu_screen_step == 3 && g_commu_screen_substep == 3; }));
    close();
    ASSERT_TRUE(run_until([] { return g_commu_screen_step == 4; }));
    lay_cards({1, 2, 3, 4, 5, 6, 7, 8, 9});
    guess_and_reveal(1);
    // The first win turns 100 into 120, and the same multiplier on 120 gives 144. The money stays
    // at 900 because only the first stake was paid and nothing has been cashed in.
    EXPECT_EQ(g_commu_game_work.amount, 144);
    EXPECT_EQ(g_money, 900u);
}

}  // namespace
