// The game house's code game and headline sheet a frame at a time: the pad enters the guesses,
// the test closes the messages, answers the play-again question as the community areas' handler
// does and ends the fades.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "events/global_events.h"
#include "extras/community/commu_screens.h"
#include "extras/community/community.h"
#include "extras/community/game_house.h"
#include "field/field.h"
#include "menus/menu_input.h"
#include "support/builders/glyph_encoder.h"
#include "support/builders/silent_mpeg.h"
#include "support/doubles/text_doubles.h"
#include "support/files/temp_dir.h"
#include "support/kits/pad_kit.h"
#include "tests/extras/community/commu_fixture.h"
#include "tests/extras/community/game_house_fixture.h"

namespace {

// Runs the two game house programs through routine 23 a frame at a time and checks the globals,
// the inventory and the drawn text after the moves. GameHouse starts program 1, puts a known code
// in place at step 2 and enters guesses with pad presses. HeadlineSheet starts program 2 from a
// chosen generator state, so the words it composes can be worked out. A message stays open until a
// test clears the mode request and runs a frame, so the helpers go in order: open_code_game,
// guess, next_prompt, then guess again.
constexpr uint16_t CONFIRM = GAME_CONFIRM, CANCEL = GAME_CANCEL;

class GameHouse : public GameHouseTest {
protected:
    // The code game from its start to the first guess, with the code set to `code`.
    static void open_code_game(uint32_t money, std::vector<uint8_t> code) {
        g_money = money;
        start(1);
        ASSERT_TRUE(run_until([] { return mini_commu_message_open(); }));
        EXPECT_EQ(g_message_id, 127);
        close();
        ASSERT_TRUE(run_until([] { return g_commu_screen_state == 1 && g_commu_screen_step == 2; }));
        // The code is written at step 2, after the opening steps have run and before a guess is
        // judged, so the known digits are the ones the guess meets.
        std::copy(code.begin(), code.end(), mini_code_digits());
        EXPECT_EQ(g_message_id, 128);
        close();
        frame();
        ASSERT_EQ(g_commu_screen_step, 3);
    }
    static std::vector<uint8_t> row(int r) { return {mini_code_row(r), mini_code_row(r) + 3}; }
    // From the current row's digits to `digits`, pressing up on each; then confirm.
    static void guess(std::vector<uint8_t> digits) {
        // The loops end because both values wrap: right goes 0, 1, 2, 0 and up goes from 9 to 1. A
        // wanted digit must lie in 1 to 9, or the inner loop never ends. From 1, 1, 1 the guess 3,
        // 2, 1 takes up twice, right, up, right.
        for (int i = 0; i < 3; ++i) {
            while (g_commu_game_work.selection != i) press(MENU_KEY_RIGHT);
            while (mini_code_row(g_commu_game_work.count)[i] != digits[i]) press(MENU_KEY_UP);
        }
        press(CONFIRM);
    }
    // Closes the result, waits for the prompt of step 2, closes that too and runs a frame so that
    // the pad edits the new row. It fits a miss with tries left; a win or the eighth miss does not
    // lead to step 2.
    static void next_prompt() {
        close();
        ASSERT_TRUE(run_until([] { return g_commu_screen_step == 2; }));
        close();
        frame();
    }
    // The play-again handler: answer 0 with the fee plays again, anything else leaves.
    static void answer_again(bool again) {
        // With 700 and a yes the message is 127 and the flag 0; with 200 and a yes they are 124
        // and 1. No money moves here: the program takes the fee when it starts over.
        const bool can = again && g_money >= 500;
        g_message_id = can ? 127 : again ? 124 : 123;
        g_commu_screen_flag = can ? 0 : 1;
    }
};

// The money is one below the fee of 500, so message 124 comes in place of the prompt and the
// program leaves with nothing taken.
TEST_F(GameHouse, TheCodeGameDoesNotStartBelowItsFee) {
    sys_play_music(40, 0);
    g_money = 499;
    start(1);
    ASSERT_TRUE(run_until([] { return mini_commu_message_open(); }));
    close();
    ASSERT_TRUE(run_until([] { return g_commu_screen_state == 1 && mini_commu_message_open(); }));
    EXPECT_EQ(g_message_id, 124);
    EXPECT_EQ(g_money, 499u);
    close();
    ASSERT_TRUE(run_until([] { return g_event_routine_state == 3; }));
    EXPECT_EQ(g_money, 499u);
    EXPECT_EQ(g_current_music, 40);
}

// A blow is counted for each guessed digit found at another place of the code, even when that
// digit of the code is already hit. Against 1, 2, 3 the guess 2, 2, 2 has one hit in the middle
// and two blows from the outer digits.
TEST_F(GameHouse, HitsAndBlowsCountPlacesAndDigitsOutOfPlace) {
    const uint8_t code[3] = {1, 2, 3};
    struct Case {
        uint8_t guess[3];
        int hits, blows;
    } cases[] = {{{3, 2, 1}, 1, 2}, {{2, 2, 2}, 1, 2}, {{4, 5, 6}, 0, 0}, {{1, 2, 3}, 3, 0}, {{2, 3, 1}, 0, 3}};
    for (const Case& c : cases) {
        const CodeScore s = mini_code_score(code, c.guess);
        EXPECT_EQ(s.hits, c.hits) << int(c.guess[0]) << int(c.guess[1]) << int(c.guess[2]);
        EXPECT_EQ(s.blows, c.blows) << int(c.guess[0]) << int(c.guess[1]) << int(c.guess[2]);
    }
}

TEST_F(GameHouse, TriesStartFromOnesThenFromTheLastAndTheDigitsWrap) {
    open_code_game(1000, {1, 2, 3});
    EXPECT_EQ(g_money, 500u);
    EXPECT_EQ(row(0), (std::vector<uint8_t>{1, 1, 1}));
    press(MENU_KEY_DOWN);
    EXPECT_EQ(row(0)[0], 9) << "1 down gives 9";
    press(MENU_KEY_UP);
    EXPECT_EQ(row(0)[0], 1) << "9 up gives 1";
    press(MENU_KEY_LEFT);
    EXPECT_EQ(g_commu_game_work.selection, 2);
    press(MENU_KEY_RIGHT);
    EXPECT_EQ(g_commu_game_work.selection, 0);

    // The current row shows "???" until it is judged, its result while message 129 is open.
    auto shows = [](const std::vector<std::string>& t, const char* text, int x, int y, int palette) {
        return trace_contains_run(t, text_trace_of([=] { sys_draw_ascii_large(int16_t(x), int16_t(y), uint8_t(palette), text); }));
    };
    // Rows lie 14 lines apart, row 0 at y 31 and row 1 at y 45. The current row is drawn in
    // palette 0, the one still to come in palette 7.
    const std::vector<std::string> before = frame();
    EXPECT_TRUE(shows(before, "???", 16 + 6, 24 + 7, 0));
    EXPECT_TRUE(shows(before, "???", 16 + 6, 24 + 14 + 7, 7));
    guess({3, 2, 1});
    EXPECT_EQ(g_message_id, 129);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "1");
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[1]), "2");
    const std::vector<std::string> judged = frame();
    EXPECT_TRUE(shows(judged, "321", 16 + 6, 24 + 7, 0));
    EXPECT_TRUE(shows(judged, "1", 16 + 47, 24 + 7, 2));
    EXPECT_TRUE(shows(judged, "2", 16 + 67, 24 + 7, 1));
    next_prompt();
    EXPECT_EQ(g_commu_game_work.count, 1);
    EXPECT_EQ(row(1), (std::vector<uint8_t>{3, 2, 1})) << "the new try copies the last";
    EXPECT_TRUE(shows(frame(), "321", 16 + 6, 24 + 7, 0));
}

TEST_F(GameHouse, TheCodeBrokenWinsThePrizeOfItsTriesAndTier) {
    // A draw is given as a mask and the value its bits must have. With mask 3, a first draw of 0
    // to 2 settles the prize and 3 leads to a second draw: in one try, 0 gives item 26, while 3
    // and then 0 gives item 25.
    struct Case {
        int tries;
        std::initializer_list<std::pair<int, int>> draws;
        uint8_t category, id;
    } cases[] = {
        {1, {{3, 0}}, 3, 26}, {1, {{3, 1}}, 3, 22}, {1, {{3, 3}, {3, 0}}, 3, 25},
        {1, {{3, 3}, {3, 3}}, 3, 26}, {8, {{3, 2}}, 0, 55}, {8, {{3, 3}, {3, 2}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tries << " tries, item " << int(c.id));
        // Item 26 is the prize of two cases, so without an emptied bag the later one would count 2
        // instead of 1.
        g_inventory = Inventory{};
        open_code_game(1000, {1, 2, 3});
        // 1, 1, 1 against 1, 2, 3 is one hit, so it spends a try without winning. With 8 tries
        // there are seven misses and the win falls on the last row.
        for (int t = 1; t < c.tries; ++t) {
            guess({1, 1, 1});
            ASSERT_EQ(g_message_id, 129);
            next_prompt();
        }
        // Forced after the misses, since the next plat_rand call gets the first value. The presses
        // inside guess must take no draw before the code is judged.
        commu_force_draws(c.draws);
        guess({1, 2, 3});
        EXPECT_EQ(g_message_id, 130);
        EXPECT_EQ(std::to_string(c.tries), reinterpret_cast<const char*>(g_name_strings[0]));
        uint8_t name[NAME_STRING_SIZE];
        sys_copy_text(name, sys_item_record(c.category, c.id), 16);
        EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[1]), reinterpret_cast<const char*>(name));
        close();
        frame();
        EXPECT_EQ(sys_count_item(c.category, c.id, false), 1);
        frame();
        EXPECT_EQ(g_message_id, 134);
    }

    // A bag that refuses the prize loses it.
    g_inventory = Inventory{};
    // The bag already holds 99 of the prize, so the win brings message 131 and the count stays as
    // it was.
    g_inventory.ids[3][0] = 26;
    g_inventory.counts[3][0] = 99;
    open_code_game(1000, {4, 5, 6});
    commu_force_draws({{3, 0}});
    guess({4, 5, 6});
    close();
    frame();
    EXPECT_EQ(g_message_id, 131);
    EXPECT_EQ(sys_count_item(3, 26, false), 99);
    close();
    frame();
    EXPECT_EQ(g_message_id, 134);
}

TEST_F(GameHouse, EightMissesShowTheCodeAndThePlayAgainAnswersPlayOrLeave) {
    sys_play_music(40, 0);
    open_code_game(1200, {7, 8, 9});
    for (int t = 0; t < 8; ++t) {
        guess({1, 1, 1});
        // The eighth miss has no prompt after it. Its result is closed by hand below, as
        // next_prompt would wait for a step 2 that does not come.
        if (t < 7) next_prompt();
    }
    close();
    frame();
    EXPECT_EQ(g_message_id, 133);
    EXPECT_EQ(g_commu_screen_step, 6);
    EXPECT_TRUE(trace_contains_run(frame(), text_trace_of([] { mini_code_draw_code_cards(104, 64, 1); })));
    close();
    frame();
    EXPECT_EQ(g_message_id, 134);

    answer_again(true);  // again: the fee is taken once more
    close();
    // The second play goes through step 0 again, and by substep 1 its fee is gone: 1200 less twice
    // 500 is 200.
    ASSERT_TRUE(run_until([] { return g_commu_screen_step == 0 && g_commu_screen_substep == 1; }));
    EXPECT_EQ(g_money, 200u);
    EXPECT_EQ(row(0), (std::vector<uint8_t>{1, 1, 1}));
    ASSERT_TRUE(run_until([] { return g_commu_screen_step == 2; }));
    // The replay has been through its opening steps, so the known code has to be put in again at
    // step 2.
    std::copy_n(std::vector<uint8_t>{1, 2, 3}.begin(), 3, mini_code_digits());
    close();
    frame();
    guess({1, 2, 3});
    close();
    ASSERT_TRUE(run_until([] { return g_message_id == 134; }));

    answer_again(true);  // too poor to play again: leaves with message 124
    EXPECT_EQ(g_message_id, 124);
    close();
    ASSERT_TRUE(run_until([] { return g_event_routine_state == 3; }));
    EXPECT_EQ(g_money, 200u);
    EXPECT_EQ(g_current_music, 40);
    EXPECT_EQ(g_commu_screen_flag, 0);
}

// ---- the headline sheet

// A data image whose word texts are "<n>" followed by two-byte glyphs past a name string's room,
// and whose articles are plain.
void fill_word_texts() {
    std::memset(g_data_image, 0, 0x10000);
    auto* table = reinterpret_cast<uint16_t*>(g_data_image);
    // The table takes 495 entries of two bytes, 990 in all, so texts from 0x1000 on do not overlap
    // it. A text is at most 3 + 40 + 1 = 44 bytes, so the last one ends well below 0x10000 and its
    // offset fits 16 bits.
    uint32_t at = 0x1000;
    for (int n = 0; n < 256 + 239; ++n) {
        std::vector<uint8_t> t = glyph_text(std::to_string(n));
        t.pop_back();
        for (int i = 0; i < 20; ++i) {
            t.push_back(0x81);
            t.push_back(static_cast<uint8_t>(0x40 + i));
        }
        t.push_back(0);
        table[n] = static_cast<uint16_t>(at);
        std::memcpy(g_data_image + at, t.data(), t.size());
        at += static_cast<uint32_t>(t.size());
    }
}

// Program 2 composes its whole sheet in one frame, so the generator state set just before that
// frame settles the template, the words and the title.
class HeadlineSheet : public GameHouse {
protected:
    // Through the fade to the composing step, with the generator at `state`.
    static void compose(uint32_t state) {
        start(2);
        // This has to follow start, which clears the whole work and would wipe the pattern.
        std::memset(g_commu_game_work.play, 0xEE, COMMU_GAME_PLAY_BYTES);  // stale bytes stand out
        frame();
        g_fade_busy = 0;
        frame();
        ASSERT_EQ(g_commu_screen_state, 1);
        // Set after the fade frames, so that no draw of theirs can shift the sequence the
        // composing frame starts from.
        g_rand_state = state;
        frame();
        ASSERT_EQ(g_commu_screen_step, 1);
    }
};

// A row lists the categories of one template's words in order, and 9 ends a shorter row. Row 2
// fills all nine places without an end mark, so the loops test k < 9 before reading an entry.
constexpr uint8_t k_categories[8][9] = {
    {0, 1, 2, 1, 3, 1, 1, 3, 9}, {2, 1, 2, 1, 0, 3, 1, 1, 9}, {2, 0, 1, 1, 1, 1, 2, 1, 3}, {2, 2, 0, 1, 3, 1, 9, 9, 9},
    {1, 1, 1, 1, 0, 2, 1, 3, 9}, {2, 1, 0, 3, 1, 3, 9, 9, 9}, {2, 2, 1, 3, 1, 2, 1, 9, 9}, {2, 0, 1, 2, 1, 2, 1, 9, 9},
};
// First word and number of words by category: category 1 covers 25 to 123 and category 2 covers
// 125 to 188. The last ends at 190 + 49 = 239, the number of words fill_word_texts writes after
// entry 256.
constexpr uint8_t k_bases[4] = {0, 25, 125, 190}, k_counts[4] = {22, 99, 64, 49};

TEST_F(HeadlineSheet, NoCategoryRepeatsAWordAndEveryNameStringEndsWhole) {
    fill_word_texts();
    std::set<int> templates;
    for (uint32_t seed = 0; seed < 300; ++seed) {
        compose(seed * 2654435761u);
        const int t = g_commu_game_work.count;
        templates.insert(t);
        const HeadlinePlay& p = *mini_headline_play();
        std::set<int> seen[4];
        int k = 0;
        for (; k < 9 && k_categories[t][k] != 9; ++k) {
            const int c = k_categories[t][k];
            const uint8_t* s = g_name_strings[k];
            // The word's number leads its text: the word is the category's, and new in it.
            const int n = std::atoi(std::string(s, s + std::strspn(reinterpret_cast<const char*>(s), "0123456789")).c_str());
            // Word w has its text at table entry 256 + w, so a word of category 1 must read 281 to
            // 379.
            EXPECT_GE(n, 256 + k_bases[c]);
            EXPECT_LT(n, 256 + k_bases[c] + k_counts[c]);
            EXPECT_TRUE(seen[c].insert(n).second) << "seed " << seed << " string " << k;
            const void* end = std::memchr(s, 0, NAME_STRING_SIZE);
            ASSERT_NE(end, nullptr);
            const int length = int(static_cast<const uint8_t*>(end) - s);
            EXPECT_LE(length, 31);
            // The walk steps over whole characters and meets the length exactly if none was cut.
            // Three digits and 14 glyphs make 31 bytes; a cut at 30 would take the walk from 29 to
            // 31, past the end.
            int i = 0;
            while (i < length) i += s[i] & 0x80 ? 2 : 1;
            EXPECT_EQ(i, length) << "a two-byte character left whole";
        }
        // The program's own tally must equal the distinct words on the sheet, so the 0xEE bytes
        // have to be gone and a word drawn fresh for the title must not be counted.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(p.used_count[c], seen[c].size());
    }
    EXPECT_EQ(templates.size(), 8u);
}

TEST_F(HeadlineSheet, TheTitleRowsHoldTheirCategoriesAndAnEmptyCategoryTakesAFreshWord) {
    fill_word_texts();
    struct Case {
        int tmpl, r;      // the template and the title row's draw (rand & 7)
        int a, b;         // the title row's categories
    } cases[] = {
        {0, 7, 3, 1}, {0, 6, 2, 0}, {0, 5, 2, 1}, {0, 2, 1, 255},
        {6, 5, 1, 255},  // template 6 takes row 3 for row 2
        {7, 1, 2, 1},    // template 7 takes row 2 for row 3
        {6, 6, 2, 0},    // category 0 is not on sheet 6: B is fresh
        {7, 7, 3, 1},    // category 3 is not on sheet 7: A is fresh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "template " << c.tmpl << " row draw " << c.r);
        // Find a state whose template and title row draws are the case's, then read the words.
        for (uint32_t s = 1;; ++s) {
            g_rand_state = s;
            if ((plat_rand() & 7) != c.tmpl) continue;
            // Composed before the title's draw is known. The replay below changes nothing but the
            // generator, so on a match the play read after the loop is still this state's.
            compose(s);
            uint32_t after_words = 0;
            // Replay the draws of the words to reach the title's.
            g_rand_state = s;
            (void)plat_rand();
            for (int k = 0; k < 9 && k_categories[c.tmpl][k] != 9; ++k) {
                const int n = k_counts[k_categories[c.tmpl][k]];
                // A draw too large for the category is lowered by further draws until it fits: of
                // 22 words, 30 less 9 gives 21. As r is at least 22 before a subtraction of at
                // most 15, it never goes below zero. A repeated word is given no extra draw here,
                // so the replay holds only if the program takes none either.
                int r = plat_rand() & 127;
                while (r >= n) r = (r - (plat_rand() & 15)) & 255;
            }
            after_words = g_rand_state;
            if ((plat_rand() & 7) == c.r) {
                g_rand_state = after_words;
                break;
            }
        }
        const HeadlinePlay& p = *mini_headline_play();
        auto in_category = [](int word, int cat) { return word >= k_bases[cat] && word < k_bases[cat] + k_counts[cat]; };
        EXPECT_TRUE(in_category(p.word_a, c.a)) << int(p.word_a);
        if (c.b == 255) EXPECT_EQ(p.word_b, 255);
        else EXPECT_TRUE(in_category(p.word_b, c.b)) << int(p.word_b);
    }
}

TEST_F(HeadlineSheet, AHeldButtonSpeedsTheCoverButOnlyANewPressClosesTheSheet) {
    fill_word_texts();
    const uint8_t name[5] = {'K', 'i', 'r', 0, 0};
    std::memcpy(g_commu_member_names[4], name, 5);
    FieldActor talker{};
    mini_commu_actor_member(talker) = 4;
    g_commu_talk_object = &talker;
    sys_play_music(40, 0);
    compose(99);
    EXPECT_EQ(g_field_draw_flags, 0);
    EXPECT_EQ(g_current_music, 103);
    uint8_t title[HEADLINE_TITLE_BYTES];
    mini_headline_title(title);
    const std::vector<uint8_t> tail = {0x2B, 0x20, 'K', 'i', 'r', 0};
    const size_t length = std::strlen(reinterpret_cast<const char*>(title));
    ASSERT_GE(length, 5u);
    EXPECT_EQ(title[0], 0x2A);
    // The length leaves out the terminator, so these six bytes are the two codes, the name and the
    // closing zero.
    EXPECT_EQ(std::vector<uint8_t>(title + length - 5, title + length + 1), tail);

    const std::vector<std::string> first = frame();
    // The cover: a subtractive fade over 16 lines from its top line, then solid black.
    EXPECT_TRUE(trace_contains_run(first, {
        "L0 draw_mode tpage=0x00C5 draw_on_display=0 dither=0 window=none",
        "L0 gouraud_quad semi rgb=0,0,0 (0,0,0.01) (320,0,0.01 rgb=0,0,0) (0,16,0.01 rgb=255,255,255) (320,16,0.01 rgb=255,255,255)",
        "L0 tile rgb=0,0,0 (0,16,0.01) size=320,224",
    }));
    EXPECT_EQ(g_commu_game_work.timer, 1);
    // The buffer is static because the inner lambda returns its address, which has to stay valid
    // while the text is drawn.
    EXPECT_TRUE(trace_contains_run(first, text_trace_of([] { sys_draw_text(50, 30, 0, 255, [] {
        static uint8_t t[HEADLINE_TITLE_BYTES];
        mini_headline_title(t);
        return t;
    }()); })));
    frame(CONFIRM);
    EXPECT_EQ(g_commu_game_work.timer, 4) << "three lines a frame while held";
    // At three lines a frame, 80 frames would bring the timer from 4 to 244, past the 240 lines
    // that the fade and the tile cover together.
    for (int i = 0; i < 80; ++i) frame(CONFIRM);
    EXPECT_EQ(g_commu_screen_step, 2);
    for (int i = 0; i < 5; ++i) frame(CONFIRM);
    EXPECT_EQ(g_commu_screen_step, 2) << "the held button alone does not close it";
    frame(0);
    frame(CANCEL);
    EXPECT_EQ(g_commu_screen_step, 3);
    // Two fades have to be ended by hand: after the first the field drawing and music 40 are back,
    // after the second message 226 opens.
    g_fade_busy = 0;
    frame();
    EXPECT_EQ(g_field_draw_flags, FIELD_DRAW_ALL);
    EXPECT_EQ(g_current_music, 40);
    g_fade_busy = 0;
    frame();
    EXPECT_EQ(g_message_id, 226);
    close();
    ASSERT_TRUE(run_until([] { return g_event_routine == 0; }));
}

}  // namespace
