// Game mode 10's mixing game: the ingredient rules, the first press's animation, the presses,
// the score, the result for the story and the models' drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/media/commit.h"
#include "extras/extras.h"
#include "extras/story_games/shisu.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "shisu_model_fixture.h"
#include "story_games_kit.h"
#include "support/kits/packet_trace.h"

namespace {

// Checks the mixing game at three depths. The ShisuGame tests play it by pad in a StoryGameWorld
// and read the state, sounds and help texts; the ShisuScore tests fill the state directly and call
// the scoring functions; the ShisuDraw tests set up a view and read the drawn packets back as
// trace lines. They share the game's globals, which outlive a test, so each part sets the values
// it depends on first. The row numbers declared here index the item list, the amounts and the
// on-hand counts alike.
enum : uint8_t { I_77 = 0, I_35 = 1, I_36 = 2, I_86 = 3 };
constexpr uint8_t k_items[4] = {77, 35, 36, 86};

ShisuState& st() { return g_shisu_state; }
uint16_t help() { return g_menu_windows[1].word[MW_TITLE]; }

// Holds a game that is past its opening and waits on the button row with nothing put in. The
// helpers keep track of no position themselves: to_row and put_in must start from the button row,
// and to_buttons needs the row the cursor is really on.
class ShisuGame : public ::testing::Test {
protected:
    void SetUp() override { start({5, 30, 30, 30}); }
    // The world goes first, so the game thread is gone before the model data it may draw from.
    void TearDown() override {
        world.reset();
        models.reset();
    }
    // Both resets must come before the new objects are made. Assigning straight over an old
    // ShisuModels would build the new one first, and the old one's destructor would then put the
    // area's own record back over it. An old world destroyed late would likewise reset the new
    // world's threads and clear its drive prefix.
    void start(std::vector<uint8_t> held) {
        world.reset();
        models.reset();
        world = std::make_unique<StoryGameWorld>(GAME_MODE_SHISU);
        models = std::make_unique<ShisuModels>();
        g_subscreen_mode = 0;
        // A largest catch of 50 gives level 13.
        g_largest_catch[21] = 50;
        for (int i = 0; i < 4; i++)
            if (held[i]) sys_add_item(0, k_items[i], held[i]);
        ASSERT_TRUE(world->run_until([] { return g_subscreen_mode == 2; }));
        world->pass();
    }
    // From the button row onto ingredient row `row` (down to row 0, then down again).
    void to_row(int row) {
        // Row r takes r + 1 presses, because the first only enters the rows. A failed ASSERT here
        // leaves this helper, not the test that called it.
        world->tap(KIT_DOWN);
        for (int i = 0; i < row; i++) world->tap(KIT_DOWN);
        ASSERT_EQ(st().row, row);
    }
    // Back to the button row from row `row` (up past row 0).
    void to_buttons(int row) {
        for (int i = 0; i <= row; i++) world->tap(KIT_UP);
        ASSERT_EQ(g_subscreen_state, 0);
    }
    std::vector<uint16_t> confirm() {
        // Counting from the next pass leaves out earlier sounds, so the result covers just the
        // press and its release.
        const int from = world->pass_number() + 1;
        world->tap(KIT_CONFIRM);
        return world->sounds(from);
    }
    // Puts `n` of row `row` in and goes back to the button row.
    void put_in(int row, int n) {
        to_row(row);
        for (int i = 0; i < n; i++) confirm();
        to_buttons(row);
    }
    std::unique_ptr<StoryGameWorld> world;
    std::unique_ptr<ShisuModels> models;
};

// Each case sets the counts for one row, presses confirm there once and expects either a refusal
// (sound 263 and a help text) or a put-in (sound 259, one more in the mix, one fewer on hand). The
// refusals show the order of the rules: item 36 needs 35 first and item 86 needs 77 first, and
// text 47 or 48 is shown even when none is on hand.
TEST_F(ShisuGame, TheIngredientRules) {
    struct Case {
        const char* what;
        uint8_t row;
        uint8_t on_hand, amount, amount_35, amount_77;
        uint16_t text;  // 0: put in
        uint8_t object0_state = 0, object1_state = 0;  // after a put-in
    } cases[] = {
        {"77 none on hand", 0, 0, 0, 0, 0, 46},
        {"77 already in", 0, 3, 1, 0, 1, 45},
        {"77 put in", 0, 3, 0, 0, 0, 0, 1, 0},
        {"35 none on hand", 1, 0, 0, 0, 0, 46},
        {"35 at 20", 1, 3, 20, 20, 0, 45},
        {"35 the first", 1, 3, 0, 0, 0, 0, 0, 1},
        {"36 before 35", 2, 0, 0, 0, 0, 47},
        {"36 none on hand", 2, 0, 0, 1, 0, 46},
        {"36 at 20", 2, 3, 20, 1, 0, 45},
        {"36 put in", 2, 3, 4, 1, 0, 0, 0, 0},
        {"86 before 77", 3, 0, 0, 0, 0, 48},
        {"86 none on hand", 3, 0, 0, 0, 1, 46},
        {"86 at 20", 3, 3, 20, 0, 1, 45},
        {"86 put in", 3, 3, 4, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new game for each case, since a put-in changes the objects' modes as well as the
        // counts.
        SetUp();
        st().on_hand[c.row] = c.on_hand;
        st().amounts[c.row] = c.amount;
        // The row under test keeps c.amount; amount_35 and amount_77 only fill in the other rows'
        // prerequisites.
        if (c.row != I_35) st().amounts[I_35] = c.amount_35;
        if (c.row != I_77) st().amounts[I_77] = c.amount_77;
        // Copied after the counts are set and before the press, so a refusal can be shown to
        // change neither array.
        const ShisuState before = st();
        to_row(c.row);
        const std::vector<uint16_t> sounds = confirm();
        if (c.text) {
            EXPECT_EQ(sounds, (std::vector<uint16_t>{263})) << c.what;
            EXPECT_EQ(help(), c.text) << c.what;
            EXPECT_EQ(std::memcmp(before.amounts, st().amounts, 4), 0) << c.what;
            EXPECT_EQ(std::memcmp(before.on_hand, st().on_hand, 4), 0) << c.what;
        } else {
            EXPECT_EQ(sounds, (std::vector<uint16_t>{259})) << c.what;
            EXPECT_EQ(help(), 42) << c.what;
            EXPECT_EQ(st().amounts[c.row], c.amount + 1) << c.what;
            EXPECT_EQ(st().on_hand[c.row], c.on_hand - 1) << c.what;
            // Only the first 77 starts object 0 and only the first 35 starts object 1; items 36
            // and 86 leave both at 0.
            EXPECT_EQ(g_shisu_objects[0].mode, c.object0_state) << c.what;
            EXPECT_EQ(g_shisu_objects[1].mode, c.object1_state) << c.what;
        }
        // 95 is 5 + 30 + 30 + 30, the stock from SetUp. The on-hand counts are the game's own
        // working copy, so setting them above does not change this sum.
        EXPECT_EQ(g_inventory.counts[0][0] + g_inventory.counts[0][1] + g_inventory.counts[0][2] + g_inventory.counts[0][3],
                  95)
            << "nothing leaves the inventory before the end: " << c.what;
    }
}

// Walks the cursor round in both directions: the button row lies between row 3 and row 0, so up
// from the buttons gives row 3 and down gives row 0.
TEST_F(ShisuGame, TheCursorWalksTheRowsAndCancelFinishesOnlyOnTheButtons) {
    EXPECT_EQ(st().on_hand[I_77], 5);
    EXPECT_EQ(st().level, 13);
    world->tap(KIT_RIGHT);
    EXPECT_EQ(st().column, 1);
    EXPECT_EQ(help(), 44);
    world->tap(KIT_UP);
    EXPECT_EQ(st().row, 3) << "up puts the cursor on item 86";
    EXPECT_EQ(g_subscreen_state, 1);
    world->tap(KIT_CANCEL);
    EXPECT_EQ(g_subscreen_state, 1) << "cancel on the rows does nothing";
    EXPECT_EQ(help(), 42);
    world->tap(KIT_DOWN);
    EXPECT_EQ(g_subscreen_state, 0) << "down from row 3";
    // 255 stands for no row while the cursor is on the buttons; the panel's window holds the same
    // value.
    EXPECT_EQ(st().row, 255);
    // The column survives the trip through the rows, so the second button's help text 44 is back.
    EXPECT_EQ(help(), 44);
    world->tap(KIT_DOWN);
    EXPECT_EQ(st().row, 0);
    world->tap(KIT_UP);
    EXPECT_EQ(g_subscreen_state, 0) << "up from row 0";
    EXPECT_EQ(g_menu_windows[3].bytes[MW_PANEL_ROW], 255);
    world->tap(KIT_CANCEL);
    EXPECT_EQ(g_subscreen_mode, 3) << "cancel on the button row finishes";
}

// Tries the process with nothing in, then with item 77 alone, then with both, and follows the one
// animation pass by pass before using up the remaining presses.
TEST_F(ShisuGame, TheProcessNeedsBothAndPlaysItsAnimation) {
    EXPECT_EQ(confirm(), (std::vector<uint16_t>{263}));
    EXPECT_EQ(help(), 49);
    put_in(I_77, 1);
    EXPECT_EQ(confirm(), (std::vector<uint16_t>{263})) << "item 35 is missing";
    EXPECT_EQ(g_subscreen_state, 0);
    put_in(I_35, 3);
    for (int i = 0; i < 40; i++) world->pass();  // the objects turn

    // The number of the pass that will hold the press, so the pad and object passes before it stay
    // out of the sound checks.
    const int first = world->pass_number() + 1;
    std::vector<int> frames(5, 0);
    std::vector<uint8_t> flash_red;
    // A single pass instead of a tap: the release pass would already belong to the animation and
    // would be missing from the frame counts.
    world->pass(KIT_CONFIRM);
    ASSERT_EQ(g_subscreen_state, 2);
    while (g_subscreen_state == 2) {
        // Read before the pass, so that each pass is counted under the sub-state it began in, even
        // when it ends in the next one.
        const uint8_t sub = g_subscreen_substate;
        world->pass();
        frames[sub]++;
        if (sub == 3 || sub == 4) flash_red.push_back(g_shisu_objects[1].colour_r);
    }
    EXPECT_EQ(frames[3], 32);
    EXPECT_EQ(frames[4], 31);
    // The press is pass `first` and the animation begins one pass later, so this is the first pass
    // of sub-state 3. The level fits a rise of 8 a pass from 0: 16 passes on it is 16 * 8 = 128,
    // where the sound starts, and at index 31 it is 31 * 8 = 248.
    const int flash_start = first + 1 + frames[0] + frames[1] + frames[2];
    EXPECT_EQ(world->sound_pass(512, first), flash_start + 16) << "at level 128";
    EXPECT_EQ(world->sounds(first), (std::vector<uint16_t>{259, 512})) << "the press, then the flash once";
    EXPECT_EQ(flash_red[0], 128) << "the larger of the saved 128 and the level";
    EXPECT_EQ(flash_red[31], 248);
    EXPECT_EQ(g_shisu_objects[1].colour_r, 128) << "restored";
    world->pass();
    EXPECT_EQ(st().process_count, 1);
    EXPECT_EQ(g_shisu_objects[0].mode, 5);
    EXPECT_EQ(g_shisu_objects[1].mode, 1);
    EXPECT_EQ(g_shisu_objects[1].height, 0) << "object 1 has fallen to the ground";
    // With object 1 at height 0 the whole height is the scaled gap; a scale of 4096 would give
    // 4096 * 2560 = 10485760, which is 160 << 16.
    EXPECT_EQ(g_shisu_objects[0].height, g_shisu_objects[1].height + g_shisu_objects[1].scale_x * 2560)
        << "object 0 hangs below object 1";

    // Presses 2 to 8 count at once. The ninth is refused with sound 263 and leaves the count at 8.
    for (int press = 2; press <= 8; press++) {
        EXPECT_EQ(confirm(), (std::vector<uint16_t>{259})) << press;
        EXPECT_EQ(g_subscreen_state, 0) << "no animation after the first";
        EXPECT_EQ(st().process_count, press);
    }
    EXPECT_EQ(confirm(), (std::vector<uint16_t>{263})) << "past 8";
    EXPECT_EQ(st().process_count, 8);
}

// Finishes through the second button with a full enough mix but no process. The scene gets
// sub-step 5 instead of 20, and the 9 put into the scratch byte beforehand shows that the game did
// not write it.
TEST_F(ShisuGame, NothingIsTakenWithoutACountedProcess) {
    g_script_scratch[3] = 9;
    put_in(I_77, 1);
    put_in(I_35, 2);
    world->tap(KIT_RIGHT);
    EXPECT_EQ(confirm(), (std::vector<uint16_t>{259}));
    ASSERT_TRUE(world->run_until([] { return g_game_submode == 2; }));
    EXPECT_EQ(g_scene_substep, 5);
    EXPECT_EQ(g_script_scratch[3], 9);
    EXPECT_EQ(sys_count_item(0, 77, false), 5);
    EXPECT_EQ(sys_count_item(0, 35, false), 30);
}

TEST_F(ShisuGame, AProcessTakesTheItemsAndAFailureKeepsTheOldClass) {
    // A marker: a failing mix must leave the class of an earlier success in place.
    g_shisu_result_class = 4;
    put_in(I_77, 1);
    put_in(I_35, 1);
    world->tap(KIT_CONFIRM);
    // The press is counted only after its animation, and cancel has to reach the button row to
    // finish.
    ASSERT_TRUE(world->run_until([] { return g_subscreen_state == 0; }));
    world->tap(KIT_CANCEL);
    ASSERT_TRUE(world->run_until([] { return g_game_submode == 2; }));
    EXPECT_EQ(g_scene_substep, 20);
    EXPECT_EQ(g_script_scratch[3], 1) << "a poor mix fails";
    EXPECT_LE(st().score, 50);
    EXPECT_EQ(g_shisu_result_class, 4);
    // Only what was put in is taken: 5 - 1 of item 77 and 30 - 1 of item 35, while item 36 stays
    // at 30.
    EXPECT_EQ(sys_count_item(0, 77, false), 4);
    EXPECT_EQ(sys_count_item(0, 35, false), 29);
    EXPECT_EQ(sys_count_item(0, 36, false), 30);
}

// ---------------------------------------------------------------------------------------------
// Score

struct Mix {
    // One mix to score: a, b and c are the amounts of items 35, 36 and 86; item 77 is always 1.
    uint8_t level, a, b, c, presses;
};
int32_t score_of(const Mix& m) {
    // Clears the whole state first, so nothing from the previous mix can reach the score. The mix
    // stays in the state afterwards for callers that go on to read the ratios or the result.
    st() = ShisuState{};
    st().level = m.level;
    st().amounts[I_77] = 1;
    st().amounts[I_35] = m.a;
    st().amounts[I_36] = m.b;
    st().amounts[I_86] = m.c;
    st().process_count = m.presses;
    return mini_shisu_score();
}

// The second and third mixes differ only in the presses. With one press instead of two, ratio 1
// stays at 94 while the other three move, and the score falls from 186 to 171, from class 5 to
// class 4.
TEST(ShisuScore, TheWorkedExamples) {
    struct Case {
        Mix mix;
        int32_t ratios[4];
        int32_t score;
        uint8_t result_class;
    } cases[] = {
        {{12, 12, 3, 5, 2}, {96, 100, 100, 100}, 143, 2},
        {{16, 15, 4, 5, 2}, {99, 94, 100, 90}, 186, 5},
        {{16, 15, 4, 5, 1}, {91, 94, 75, 95}, 171, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(score_of(c.mix), c.score);
        EXPECT_EQ(std::vector<int32_t>(st().ratios, st().ratios + 4), std::vector<int32_t>(c.ratios, c.ratios + 4));
        EXPECT_EQ(mini_shisu_result_class(c.score), c.result_class);
    }
}

// Pairs the last score of a class with the first of the next: the classes begin at 90, 120, 150,
// 170 and 180, and a success below 90 is class 0.
TEST(ShisuScore, ClassEdges) {
    const std::pair<int32_t, uint8_t> edges[] = {{51, 0}, {89, 0}, {90, 1}, {119, 1}, {120, 2}, {149, 2},
                                                 {150, 3}, {169, 3}, {170, 4}, {179, 4}, {180, 5}};
    for (const auto& [score, result_class] : edges) EXPECT_EQ(mini_shisu_result_class(score), result_class) << score;
}

// Searches level 9 for a mix that scores exactly 50 and one that scores 51, then runs the result
// on each. The `!any` tests end all three loops at the first hit.
TEST(ShisuScore, FiftyFailsAndFiftyOneSucceeds) {
    for (int32_t wanted : {50, 51}) {
        Mix found{};
        bool any = false;
        for (uint8_t a = 1; a <= 20 && !any; a++)
            for (uint8_t b = 0; b <= 20 && !any; b++)
                for (uint8_t r = 1; r <= 8 && !any; r++)
                    if (score_of({9, a, b, 0, r}) == wanted) {
                        found = {9, a, b, 0, r};
                        any = true;
                    }
        ASSERT_TRUE(any) << wanted;
        score_of(found);
        // The 3 tells a kept class from a written one: 50 leaves it alone, and 51 overwrites it
        // with class 0. Both outcomes send the scene to sub-step 20.
        g_shisu_result_class = 3;
        g_script_scratch[3] = 0;
        mini_shisu_result();
        EXPECT_EQ(g_script_scratch[3], wanted == 50 ? 1 : 2) << wanted;
        EXPECT_EQ(g_shisu_result_class, wanted == 50 ? 3 : 0) << wanted;
        EXPECT_EQ(g_scene_substep, 20);
    }
}

// Tries every mix at each level, 21 * 21 * 21 * 8 = 74088 of them, so a change anywhere in the
// formula that moves a maximum shows up here. Class 5 needs 180 and is therefore within reach at
// level 16 alone, whose best is 188; level 15 stops at 178.
TEST(ShisuScore, TheBestScoreOfEachLevel) {
    std::vector<int32_t> best;
    for (uint8_t level = 9; level <= 16; level++) {
        int32_t top = 0;
        for (uint8_t a = 0; a <= 20; a++)
            for (uint8_t b = 0; b <= 20; b++)
                for (uint8_t c = 0; c <= 20; c++)
                    for (uint8_t r = 1; r <= 8; r++) top = std::max(top, score_of({level, a, b, c, r}));
        best.push_back(top);
    }
    EXPECT_EQ(best, (std::vector<int32_t>{111, 124, 133, 143, 152, 165, 178, 188}));
}

// Holds both sides of several steps, such as 37 and 38 or 67 and 68, and both ends: a catch of 0
// still gives level 9 and 255 gives no more than 16.
TEST(ShisuScore, LevelsFromTheLargestCatch) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 9}, {37, 9}, {38, 10}, {39, 10}, {40, 11}, {45, 12},
                                                 {50, 13}, {60, 14}, {65, 15}, {67, 15}, {68, 16}, {255, 16}};
    for (const auto& [catch_size, level] : cases) {
        g_largest_catch[21] = catch_size;
        EXPECT_EQ(mini_shisu_level(), level) << int(catch_size);
    }
}

// The values fit the amount less the presses, but never under 1: 20 - 1 = 19 and 12 - 2 = 10,
// while 1 - 8 and 0 - 0 both end at 1.
TEST(ShisuScore, ObjectOnesScaleIndex) {
    const struct {
        uint8_t amount, presses, index;
    } cases[] = {{20, 1, 19}, {1, 8, 1}, {12, 2, 10}, {0, 0, 1}};
    for (const auto& c : cases) {
        st().amounts[I_35] = c.amount;
        st().process_count = c.presses;
        EXPECT_EQ(mini_shisu_object1_scale_index(), c.index);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

class ShisuDraw : public ::testing::Test {
protected:
    // Makes the projection easy to predict: an unrotated view (4096 is 1.0) moved 4500 along z,
    // with the screen's offset at 160, 120. The object has model 0 at scale 4096, where 1 << 16 in
    // x or z is one cell.
    void SetUp() override {
        plat_geo_init();
        g_frame_index = 0;
        g_cur_frame = &g_frame_buffers[0];
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        g_view_matrix = Matrix{};
        for (int i = 0; i < 3; i++) g_view_matrix.m[i][i] = 4096;
        g_view_matrix.t[2] = 4500;
        plat_geo_set_rotation(&g_view_matrix);
        plat_geo_set_translation_current(&g_view_matrix);
        plat_geo_set_offset(160, 120);
        o = ObjectHead{};
        o.model_id = 0;
        o.scale_x = 4096;
        o.colour_r = o.colour_g = o.colour_b = 128;
        o.x = o.z = 128 << 16;
    }
    // Draws `o` into emptied lists, so each trace and byte count belongs to this call alone. The
    // layers must be linked into the ordering table before the trace, which reads only that table.
    std::vector<std::string> draw() {
        plat_reset_frame_lists();
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        uint8_t* before = g_prim_cursor;
        mini_shisu_draw_model(o);
        bytes = static_cast<size_t>(g_prim_cursor - before);
        plat_link_layers_into_ot();
        return trace_ordering_table(&g_cur_frame->ot);
    }
    // The mean of the quad's four screen points in the trace line.
    static std::pair<double, double> centre(const std::string& line) {
        // Expects the four points to be the first four bracketed pairs in the line.
        double sx = 0, sy = 0;
        size_t at = 0;
        for (int k = 0; k < 4; k++) {
            at = line.find('(', at) + 1;
            double x = 0, y = 0;
            std::sscanf(line.c_str() + at, "%lf,%lf", &x, &y);
            sx += x;
            sy += y;
        }
        return {sx / 4, sy / 4};
    }
    ObjectHead o;
    size_t bytes = 0;
};

// The square runs from -10 to 10 about the model's origin, so the mean of its corners is where the
// origin lands. That gives 160 + 88 = 248 across and 120 + 40 = 160 down, and scaling must not
// move it.
TEST_F(ShisuDraw, OneQuadOfTheTwoOnLayerOneMovedRightAndDown) {
    ShisuModels models;
    const std::vector<std::string> t = draw();
    ASSERT_EQ(t.size(), 1u) << "the polygon facing away is dropped";
    EXPECT_EQ(bytes, 72u);
    EXPECT_EQ(sizeof(PrimTexturedQuad), 72u);
    EXPECT_EQ(t[0].rfind("L1 textured_quad ", 0), 0u) << t[0];
    EXPECT_EQ(t[0].find("semi"), std::string::npos) << "opaque without bit 6";
    const auto [x, y] = centre(t[0]);
    EXPECT_NEAR(x, 160 + 88, 0.01);
    EXPECT_NEAR(y, 120 + 40, 0.01);

    o.x += 1 << 16;  // one cell on: the projection moves, the shift stays
    const auto [mx, my] = centre(draw().at(0));
    EXPECT_GT(mx, x + 1);
    EXPECT_NEAR(my, y, 0.01);
    o.x -= 1 << 16;
    o.colour_r = 200;
    o.scale_x = 8192;  // twice the size about the same centre
    const std::vector<std::string> big = draw();
    EXPECT_NE(big.at(0).find("rgb=200,128,128"), std::string::npos) << big[0];
    EXPECT_NEAR(centre(big[0]).first, x, 0.01);
}

// Bit 6 of the model's flags, 0x40, is what turns the quad semi-transparent.
TEST_F(ShisuDraw, SemiTransparentByTheFlagByte) {
    ShisuModels models(0x40 | 1);
    const std::vector<std::string> t = draw();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NE(t[0].find(" semi "), std::string::npos) << t[0];
}

// The data holds 4 polygons, 160 bytes, and a model takes 80. Five polygons need 200, and two from
// offset 120 also end at 200, so nothing is drawn although the first of them would fit. Offset
// 0xFFFFFFF0 plus 80 wraps to 64 in 32 bits, which would look like a place inside the data. One
// entry is too few even for model 0.
TEST_F(ShisuDraw, NoModelsOrPolygonsPastTheDataDrawNothing) {
    struct Case {
        const char* what;
        void (*damage)(ShisuModels&);
        uint32_t polygons;  // the object's polygon offset
    } cases[] = {
        {"no list", [](ShisuModels& m) { m.area().model_list = nullptr; }, 0},
        {"one entry", [](ShisuModels& m) { m.area().model_count = 1; }, 0},
        {"polygons past the data", [](ShisuModels& m) { m.models()[0].polygon_count = 5; }, 0},
        {"an offset past the data", [](ShisuModels&) {}, 0xFFFFFFF0u},
        {"the last polygon past the data", [](ShisuModels&) {}, 3 * AREA_MODEL_POLYGON_SIZE},
    };
    for (const Case& c : cases) {
        ShisuModels models;
        c.damage(models);
        o.sprite_data = c.polygons;
        EXPECT_TRUE(draw().empty()) << c.what;
        EXPECT_EQ(bytes, 0u) << c.what;
    }
    // The same shortage in a whole game: both items go in, the process is pressed, and the press
    // must still be counted within run_until's passes.
    ShisuModels models;
    models.area().model_count = 1;
    StoryGameWorld world(GAME_MODE_SHISU);
    g_subscreen_mode = 0;
    sys_add_item(0, 77, 1);
    sys_add_item(0, 35, 1);
    ASSERT_TRUE(world.run_until([] { return g_subscreen_mode == 2; }));
    world.tap(KIT_DOWN);
    world.tap(KIT_CONFIRM);
    world.tap(KIT_DOWN);
    world.tap(KIT_CONFIRM);
    world.tap(KIT_UP);
    world.tap(KIT_UP);
    world.tap(KIT_CONFIRM);
    EXPECT_TRUE(world.run_until([] { return st().process_count == 1; })) << "the objects run without their models";
}

}  // namespace
