// The fight on a fishing-spot fixture with one hooked fish, through the game loop: the fight
// window and the player's pull and reel, the escape rolls and the far edge, the fish's stamina,
// the landing, and the result panels with the record, the item and kind 22's trade question.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/mode_state.h"
#include "core/party/items.h"
#include "effects/fx_draw.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/fishing_kit.h"

namespace {

// Plays a fight pass by pass with chosen keys and checks what the angler, the fish and the fishing
// objects have become. The fight tests start from hook(), which puts a fish in actor slot 0, lets
// the game loop carry the angler to sub-state 2 and then centres window and fish. Landing tests go
// on from there through land() to the result panels. Chance is steered through g_rand_state,
// written just before the pass or call whose roll matters. All state is global, so a test that
// needs a second fight hooks again or restarts the kit.
constexpr int32_t CELL = 0x10000;
constexpr uint16_t PULL = FISHING_KEY_DOWN, REEL = FISHING_KEY_CAST;

// The helpers and tests address the hooked fish as slot 0, which is why hook() also writes 0 to
// g_hooked_fish.
FieldActor& fish() { return g_field_actors[0]; }
ObjectHead& angler() { return mini_angler_head(); }
int window() { return mini_fight_window_centre(); }
int8_t& track(FieldActor& a = fish()) { return fish_track_position(a); }

// A roll of n in 16 succeeds when the low four bits of the draw are below n. A seed giving 0
// therefore wins whatever the chance, and one giving 15 loses at the chances met here, which go up
// to 8.
uint32_t seed_with_first_draw(int low4) {
    return fishing_seed_where([low4](const std::vector<int>& r) { return (r[0] & 15) == low4; }, 1);
}

// Keeps the hooked fish where it is: no action chosen for 255 frames, no run, no tug.
void park(FieldActor& a = fish()) {
    // The fish chooses its next action when this timer is 0, so tests that want a choice write 0
    // here after parking. A long test parks again after each pass, because the pass counts the
    // timer on and may set the fish moving.
    a.head.step_frames = 255;
    a.head.velocity_x = a.head.velocity_z = 0;
    fish_fight_mode(a) = 0;
    fish_tug(a) = 0;
    fish_out_of_window(a) = 0;
}

class Fight : public ::testing::Test {
protected:
    void SetUp() override {
        fishing_kit_reset();
        ASSERT_TRUE(fishing_kit_to_ready());
    }
    void TearDown() override { fishing_kit_end(); }

    // A fish of `kind` hooked at z cells, the angler at the start of state 4, then on to the
    // fight with the result sprite gone, the fish parked in the middle of the track.
    static void hook(uint8_t kind, int32_t z, uint16_t weight = 64, uint16_t size = 20) {
        FieldActor& a = fish();
        // Wiping the slot lets one test call hook() several times, with nothing of the last fish
        // left behind.
        std::memset(&a, 0, sizeof a);
        a.head.flags = OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT;
        a.head.kind = kind;
        // The fish's start needs a pass of its own, run while the angler is not fishing. Position,
        // weight and state are written after it, so nothing the start sets up can replace them.
        angler().state = ANGLER_READY;
        mini_run_fish_pass();  // its start
        a.head.x = 15 * CELL;
        a.head.z = z;
        fish_set_height(a, -100);
        // Stamina starts equal to weight, which is a fresh fish: the tiredness levels are measured
        // against the weight.
        fish_weight(a) = fish_stamina(a) = weight;
        fish_size(a) = size;
        fish_state(a) = FISH_FIGHT;
        fish_fight_action(a) = 0;
        track(a) = 0;
        park(a);
        g_hooked_fish = 0;
        // These are the states a bite leaves behind, written by hand. Sub-state 0 lets the angler
        // play the hooked sequence from its beginning instead of jumping into the fight.
        mini_fishing_object_state(FISHING_SLOT_LURE) = LURE_HOOKED;
        mini_fishing_object_state(FISHING_SLOT_GAUGE) = GAUGE_NAMES;
        mini_fishing_object_state(FISHING_SLOT_FIGHT) = 0;
        angler().state = ANGLER_HOOKED;
        angler().sub_state = 0;
        // A failed ASSERT in a helper leaves the helper and not the test that called it, so after
        // a failure here the checks that follow run on a fight that never got going.
        ASSERT_TRUE(fishing_run_until(
            [] {
                return angler().sub_state == 2 && mini_fishing_object_state(FISHING_SLOT_RESULT) == RESULT_IDLE;
            },
            120));
        // Up to 120 passes have gone by since the first park(), time enough for the fish to drift
        // or use up its timer. Action, track position and distance are put back so that frame
        // counts in the tests start from a known point.
        park();
        track() = 0;
        fish().head.z = z;
        mini_fight_window_centre() = 0;
        g_effect_objects[FISHING_SLOT_FIGHT].half_mark = 0;
    }
    static void use_rod(uint8_t id) {
        // The id comes first, as the call after it selects the records for the tackle now in use.
        // The rod test changes rods before hook(), so the whole fight runs on the new rod.
        g_fishing_rod = id;
        mini_select_tackle_records();
    }
};

TEST_F(Fight, TheHookStartsTheFightDisplayAndItsMusic) {
    hook(3, 40 * CELL);
    // hook() left the fight object at 0 and the gauge at GAUGE_NAMES, so both values here were
    // reached by the passes themselves.
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_FIGHT), 2);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_GAUGE), GAUGE_HIDDEN);
    EXPECT_EQ(banner_message(mini_fishing_object(FISHING_SLOT_BANNER)), BANNER_MESSAGE_FIGHT);
    EXPECT_EQ(fishing_sound_count(521), 1) << "the hooked animation's sound";
}

// Rod 49: class 1, half width 16, the window kept within -32..32.
TEST_F(Fight, LeftAloneTheWindowFollowsAFishOutsideAfterFifteenFrames) {
    hook(3, 40 * CELL);
    track() = 40;
    std::vector<int> w;
    for (int i = 0; i < 40; i++) {
        fishing_pass();
        park();  // the fish stays at 40
        w.push_back(window());
    }
    for (int i = 0; i < 14; i++) EXPECT_EQ(w[i], 0) << i;
    // The first step comes in the fifteenth pass, w[14] = 1, and the window then gains one unit a
    // pass up to w[37] = 24. Its right edge is then 24 + 16 = 40, level with the fish, and it
    // stops.
    for (int i = 14; i < 38; i++) EXPECT_EQ(w[i], i - 13) << i;
    EXPECT_EQ(w[38], 24) << "inside again at 40 - 16";
    EXPECT_EQ(w[39], 24);
    EXPECT_EQ(fish().head.z, 40 * CELL) << "nothing reeled in";
}

// The window 2R wide from w - R + 185, the marker at f + 185 kept within 144..228, the stamina
// line 96 x stamina / 256 long; the edge sound on every 16th frame the fish is outside.
TEST_F(Fight, TheDisplayDrawsTheWindowTheMarkerAndTheStamina) {
    hook(3, 40 * CELL, 200);
    struct Case {
        int w, f;
        uint16_t stamina;
        int marker;
        bool outside;
    } cases[] = {{0, 10, 200, 195, false}, {-20, 47, 100, 228, true}, {20, -47, 64, 144, true}};
    // Worked through for the second case: the window reaches from -36 to -4, so a fish at 47 is
    // outside. Its marker would stand at 47 + 185 = 232 and is held at 228. The stamina line is
    // 100 x 96 / 256 = 37 long in whole numbers, ending at x 173.
    for (const Case& c : cases) {
        mini_fight_window_centre() = c.w;
        track() = static_cast<int8_t>(c.f);
        fish_stamina(fish()) = c.stamina;
        g_effect_objects[FISHING_SLOT_FIGHT].behaviour_flags = 5;  // the fill's pattern counter
        const uint32_t frame = g_frame_counter;
        fishing_pass(0);
        park();
        track() = static_cast<int8_t>(c.f);
        const std::vector<std::string> trace = g_fishing_kit.last_trace;
        // The reference drawings must be traced under the frame number the pass drew with, since
        // the picture can depend on the frame. Afterwards the counter goes to frame + 1, where
        // that one pass had left it.
        g_frame_counter = frame;
        const auto window_fill = text_trace_of([&] { mini_draw_gauge_fill(static_cast<int16_t>(c.w - 16 + 185), 203, 32, 10, 2, c.outside); });
        const auto marker = text_trace_of([&] { mini_draw_marker_quad(static_cast<int16_t>(c.marker), 203, true, 2); });
        const auto stamina = text_trace_of([&] {
            fx_draw_line(fx_to_layer(2), 136, 211, static_cast<float>(136 + c.stamina * 96 / 256), 211, FxColour{128, 0, 0}, false);
        });
        g_frame_counter = frame + 1;
        EXPECT_TRUE(trace_contains_run(trace, window_fill)) << c.w << " " << c.f;
        EXPECT_TRUE(trace_contains_run(trace, marker)) << c.w << " " << c.f;
        EXPECT_TRUE(trace_contains_run(trace, stamina)) << c.w << " " << c.f;
    }
    // Counting starts with the next pass, which leaves out edge sounds from the three cases above.
    const int from = g_fishing_kit.pass + 1;
    mini_fight_window_centre() = -32;
    int sixteenths = 0;
    for (int i = 0; i < 40; i++) {
        // Read before the pass, because the pass moves the counter on. Forty frames in a row hold
        // at least two multiples of 16, so the last check keeps the comparison from passing as 0
        // against 0.
        sixteenths += g_frame_counter % 16 == 0;
        fishing_pass(0);
        park();
        track() = 48;
        // Left alone the window would follow the fish and close the gap. Writing both positions
        // back keeps the fish at 48, well past the edge at -32 + 16 = -16.
        mini_fight_window_centre() = -32;
    }
    EXPECT_EQ(fishing_sound_count(519, from), sixteenths);
    EXPECT_GE(sixteenths, 2);
}

TEST_F(Fight, ADownPressPullsForTheFrameAndEightMore) {
    hook(3, 40 * CELL);
    std::vector<int> speeds;
    for (int i = 0; i < 12; i++) {
        fishing_pass(PULL);
        park();
        speeds.push_back(mini_fight_window_speed());
    }
    // The key is down in all twelve passes, yet the pull ends after nine: the press starts it and
    // holding does not renew it. Nine frames at -3 put the window at -27.
    for (int i = 0; i < 9; i++) EXPECT_EQ(speeds[i], -3) << i;  // rod 49's pull speed
    EXPECT_EQ(speeds[9], 0);
    EXPECT_EQ(window(), -27);
    EXPECT_EQ(fishing_sound_count(517), 1) << "the pull's sound once";
    // Reeling during the pull is the strong reel; once it has run out, the plain reel.
    fishing_pass(0);
    // The pass without keys just before releases the pull, so this one counts as a new press.
    fishing_pass(PULL | REEL);
    EXPECT_EQ(mini_fight_window_speed(), -5);
    // With the press above these make ten passes. The pull covers nine of them, so the tenth shows
    // the plain reel's speed although both keys are still down.
    for (int i = 0; i < 9; i++) fishing_pass(PULL | REEL);
    EXPECT_EQ(mini_fight_window_speed(), -2);
    // Giving line moves it right.
    fishing_pass(FISHING_KEY_UP);
    EXPECT_EQ(mini_fight_window_speed(), 5);
}

TEST_F(Fight, TheReelsTugComesEveryFourthSecondOrEveryFrameByRodClass) {
    struct Case {
        uint8_t rod;
        int every;
    } cases[] = {{46, 4}, {48, 2}, {50, 1}};
    for (const Case& c : cases) {
        use_rod(c.rod);
        hook(3, 30 * CELL);
        fishing_pass(REEL);
        // The first pass of a reel gives a stronger tug than holding it does: -2, -3 and -4 for
        // rods 46, 48 and 50.
        EXPECT_EQ(fish_tug(fish()), -2 - (c.every == 4 ? 0 : c.every == 2 ? 1 : 2)) << "the press's tug";
        for (int i = 0; i < 8; i++) {
            // The held reel tugs by the global frame number and not by the time since the press,
            // so the frame is noted before the pass advances it. For rod 46 a pass on frame 8 tugs
            // and one on frame 9 does not.
            const uint32_t frame = g_frame_counter;
            fishing_pass(REEL);
            EXPECT_EQ(fish_tug(fish()), frame % c.every == 0 ? -1 : 0) << int(c.rod) << " frame " << frame;
            park();
        }
    }
}

// Rod 46, class 0: the high edge's quarter, half and whole of 24 units; the low edge's of 48.
TEST_F(Fight, EscapeRollsByDistancePastTheEdge) {
    use_rod(46);
    g_hooked_fish = 0;
    struct Case {
        int distance;
        uint8_t side;
        int chance;  // of 16
    } cases[] = {
        {1, 1, 1},  {5, 1, 1},  {6, 1, 2},  {11, 1, 2},  {12, 1, 4},  {23, 1, 4},  {24, 1, 8},  {60, 1, 8},
        {2, 2, 1},  {11, 2, 1}, {12, 2, 2}, {23, 2, 2},  {24, 2, 4},  {47, 2, 4},  {48, 2, 8},  {90, 2, 8},
    };
    // Each case tries the highest draw that still succeeds and the lowest that fails, which pins
    // the chance exactly. At distance 12 past the high edge the chance is 4, so a draw of 3
    // escapes and a draw of 4 does not. The low edge climbs the same steps at twice the distance.
    for (const Case& c : cases) {
        // Edges of -20 and 20 keep the track position within a signed byte even at the longest
        // distances: -20 + 60 = 40 and 20 - 90 = -70.
        const int8_t edge = c.side == 1 ? -20 : 20;
        track() = static_cast<int8_t>(c.side == 1 ? edge + c.distance : edge - c.distance);
        g_rand_state = seed_with_first_draw(c.chance - 1);
        EXPECT_TRUE(mini_roll_escape(edge, c.side)) << c.distance << " side " << int(c.side);
        g_rand_state = seed_with_first_draw(c.chance);
        EXPECT_FALSE(mini_roll_escape(edge, c.side)) << c.distance << " side " << int(c.side);
    }
}

TEST_F(Fight, PastTheHighEdgeOnlyAPullAgainstARunBreaksTheLineByARoll) {
    // Not pulling: the fish runs out to the far edge without a draw, and breaks the line there.
    hook(3, 5 * CELL);
    track() = 40;
    // In a fight a positive velocity_z is a run, and z falls as the fish runs: here from 5 cells
    // to half a cell or less.
    fish().head.velocity_z = 2;
    // A first draw of 0 would win any roll at once. The generator still holding this seed at the
    // end shows that nothing was drawn on the way, so the break comes from reaching the far edge.
    const uint32_t seed = g_rand_state = seed_with_first_draw(0);
    ASSERT_TRUE(fishing_run_until([] { return angler().state != ANGLER_HOOKED; }, 100));
    EXPECT_EQ(g_rand_state, seed) << "no roll";
    EXPECT_EQ(angler().state, ANGLER_LINE_BROKEN);
    EXPECT_LE(fish().head.z, CELL / 2);
    EXPECT_EQ(fish_state(fish()), FISH_ESCAPED);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_LURE), LURE_IDLE);
    EXPECT_EQ(mini_fight_window_speed(), -7);

    // Reeling against the run: the roll at the rod's break delay (10 frames outside).
    for (int low4 : {0, 15}) {
        fishing_kit_end();
        fishing_kit_reset();
        ASSERT_TRUE(fishing_kit_to_ready());
        hook(3, 40 * CELL);
        track() = 40;
        fish().head.velocity_z = 2;
        g_rand_state = seed_with_first_draw(low4);
        int passes = 0;
        // The condition counts the passes as it is asked. The result is not asserted, because with
        // 15 the line holds and the run simply uses up its limit of ten.
        fishing_run_until([&] { return ++passes, angler().state != ANGLER_HOOKED; }, 10, REEL);
        EXPECT_EQ(passes, 10);
        EXPECT_EQ(angler().state, low4 == 0 ? ANGLER_LINE_BROKEN : ANGLER_HOOKED) << low4;
    }
}

TEST_F(Fight, PastTheLowEdgeTheFishGetsAwayByARollAndKeepsTheLure) {
    hook(3, 40 * CELL);
    track() = -40;
    g_rand_state = seed_with_first_draw(0);
    int passes = 0;
    // Giving line moves the window right, away from a fish at -40, so the fish stays past the low
    // edge until the tenth pass makes the roll.
    ASSERT_TRUE(fishing_run_until([&] { return ++passes, angler().state != ANGLER_HOOKED; }, 40, FISHING_KEY_UP));
    EXPECT_EQ(angler().state, ANGLER_GOT_AWAY);
    EXPECT_EQ(passes, 10);
    EXPECT_EQ(fish_state(fish()), FISH_ESCAPED);
    ASSERT_TRUE(fishing_run_until([] { return angler().sub_state == 2; }, 120));
    EXPECT_EQ(banner_message(mini_fishing_object(FISHING_SLOT_BANNER)), BANNER_MESSAGE_GOT_AWAY);
    EXPECT_EQ(g_fishing_lure, 31) << "the lure stays on the line";
    fishing_tap(REEL);
    EXPECT_EQ(angler().state, ANGLER_RESET);
}

TEST_F(Fight, ABrokenLineTakesTheLureAndASpareGoesOn) {
    // One spare is in the bag besides the lure already on the line. Afterwards the line holds lure
    // 31 again and the bag holds none, so the spare was used up and not copied.
    sys_add_item(3, 31, 1);
    hook(3, 40 * CELL);
    track() = 40;
    fish().head.velocity_z = 2;
    g_rand_state = seed_with_first_draw(0);
    ASSERT_TRUE(fishing_run_until([] { return angler().state == ANGLER_LINE_BROKEN; }, 20, REEL));
    ASSERT_TRUE(fishing_run_until([] { return angler().sub_state == 2; }, 120));
    EXPECT_EQ(banner_message(mini_fishing_object(FISHING_SLOT_BANNER)), BANNER_MESSAGE_LINE_BROKEN);
    EXPECT_EQ(g_fishing_lure, 31);
    EXPECT_EQ(sys_count_item(3, 31, false), 0) << "the spare went on the line";
}

// Weight 64: levels 0..3 from stamina 48, 32 and 16; the action timer is 1..4 times 8 - level.
TEST_F(Fight, TheStaminaLevelSetsTheActionTimeAndATiredFishNoLongerRuns) {
    hook(22, 40 * CELL);
    struct Case {
        uint16_t stamina;
        int level;
    } cases[] = {{64, 0}, {48, 0}, {47, 1}, {32, 1}, {31, 2}, {16, 2}, {15, 3}, {5, 3}};
    for (const Case& c : cases) {
        std::set<int> timers;
        // The set must hold all four multiples and nothing else, so enough seeds are run for each
        // to turn up. At stamina 64 the unit is 8, giving 8, 16, 24 and 32; at 15 the level is 3
        // and the unit 5, giving 5, 10, 15 and 20.
        for (uint32_t s = 1; s <= 48; s++) {
            park();
            fish().head.step_frames = 0;
            fish_stamina(fish()) = c.stamina;
            track() = 0;
            g_rand_state = s * 977;
            fishing_pass();
            timers.insert(fish().head.step_frames);
        }
        const int unit = 8 - c.level;
        EXPECT_EQ(timers, (std::set<int>{unit, 2 * unit, 3 * unit, 4 * unit})) << c.stamina;
    }
    // Kind 22 runs 4 in 16 at every level: at weight / 16 it stands still.
    for (uint16_t stamina : {5, 4}) {
        int runs = 0;
        for (uint32_t s = 1; s <= 64; s++) {
            park();
            fish().head.step_frames = 0;
            fish_stamina(fish()) = stamina;
            g_rand_state = s * 131;
            fishing_pass();
            runs += fish().head.velocity_z > 0;
        }
        // A sixteenth of weight 64 is 4, so stamina 5 is the lowest that still runs. At 4 in 16
        // about sixteen of the 64 seeds should run, which makes a count of 0 at stamina 4 mean
        // something.
        EXPECT_EQ(runs > 0, stamina == 5) << stamina;
    }
}

// Kind 20 at full stamina leaps 4 in 16 when it is right of the middle and near the surface.
TEST_F(Fight, ALeapHidesTheLureTiresTheFishAndEndsBackInTheWater) {
    hook(20, 40 * CELL, 64);
    fish().head.step_frames = 0;
    fish_set_height(fish(), -32);
    track() = 10;
    // 3 is the highest draw that wins a chance of 4 in 16.
    g_rand_state = seed_with_first_draw(3);
    const int from = g_fishing_kit.pass + 1;
    fishing_pass();
    EXPECT_EQ(fish_fight_action(fish()), 3);
    // The leap costs 5 stamina in its first frame, 64 - 5 = 59.
    EXPECT_EQ(fish_stamina(fish()), 59);
    EXPECT_EQ(fish().head.velocity_z, -3);
    EXPECT_TRUE(mini_fishing_object(FISHING_SLOT_LURE).flags & OBJ_HIDDEN);
    EXPECT_EQ(fishing_sound_count(518, from), 1);
    ASSERT_TRUE(fishing_run_until([] { return fish_fight_action(fish()) != 3; }, 100));
    EXPECT_FALSE(mini_fishing_object(FISHING_SLOT_LURE).flags & OBJ_HIDDEN);
    EXPECT_EQ(fish_height(fish()), -32);
    EXPECT_EQ(fish().head.velocity_z, 0);
    EXPECT_LT(track(), 10) << "carried back while the leap was past position 20";

    // Deeper than 64 below the surface it does not leap.
    hook(20, 40 * CELL, 64);
    fish().head.step_frames = 0;
    fish_set_height(fish(), -64);
    track() = 10;
    // A draw of 0 would win the leap's roll, so depth alone holds the fish back. The limit itself
    // already counts as too deep: the fish is at exactly 64.
    g_rand_state = seed_with_first_draw(0);
    fishing_pass();
    EXPECT_NE(fish_fight_action(fish()), 3);
}

TEST_F(Fight, ThePullTiresTheFishOnOddFrames) {
    hook(3, 40 * CELL);
    fish_fight_mode(fish()) = -2;
    int odd = 0;
    for (int i = 0; i < 10; i++) {
        odd += g_frame_counter & 1;
        fishing_pass();
        // The mode is written again after each pass so that the pull lasts, whatever the fish's
        // own pass does to it.
        fish_fight_mode(fish()) = -2;
        fish_tug(fish()) = 0;
    }
    // Ten frames in a row hold five odd ones, so the fish ends at 64 - 2 x 5 = 54 whichever frame
    // the test starts on.
    EXPECT_EQ(fish_stamina(fish()), 64 - 2 * odd);
    // Never below 0.
    fish_stamina(fish()) = 1;
    // Four passes hold two odd frames. Stamina 1 less 2 has to stop at 0, as an unsigned count
    // would otherwise wrap to a very large one.
    for (int i = 0; i < 4; i++) fishing_pass();
    EXPECT_EQ(fish_stamina(fish()), 0);
}

// Reeled in a sixteenth of a cell a frame while the fish is left of the window's centre.
TEST_F(Fight, TheFishIsLandedOnTheFrameAfterTheLureReachesTheShore) {
    // Three steps of 0x1000, a sixteenth of a cell, short of the shore at 62 and a half cells. The
    // third pass brings the lure there, and the fourth finds it there and lands the fish.
    hook(3, 62 * CELL + CELL / 2 - 3 * 0x1000);
    track() = -8;
    int landed_at = 0, reached_at = 0;
    for (int i = 1; i <= 6 && !landed_at; i++) {
        fishing_pass(REEL);
        park();
        track() = -8;
        if (!reached_at && mini_fishing_object(FISHING_SLOT_LURE).z >= 62 * CELL + CELL / 2) reached_at = i;
        if (angler().sub_state == 3) {
            landed_at = i;
            EXPECT_EQ(fish_state(fish()), FISH_CAUGHT) << "in the same frame";
        }
    }
    EXPECT_EQ(reached_at, 3);
    EXPECT_EQ(landed_at, 4);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_FIGHT), 0);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_LURE), LURE_IDLE);
    EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_METER), METER_SLIDE_OUT);
    // Counting from the current pass shows that the sound belongs to the landing pass, where the
    // loop stopped.
    EXPECT_EQ(fishing_sound_count(515, g_fishing_kit.pass), 1);
}

// ---------------------------------------------------------------------------------------------
// The catch

class Catch : public Fight {
protected:
    // Hooks and lands a fish of `kind` and `size`, on to the result panels (sub-state 4).
    static void land(uint8_t kind, uint16_t size) {
        // One reel step short of the shore and left of the window's centre, so the fish is landed
        // almost at once and the fight has no time to go another way.
        hook(kind, 62 * CELL + CELL / 2 - 0x1000, 64, size);
        track() = -8;
        // The reel stays down up to the panels. The pass without keys after it releases the key,
        // so that a later REEL counts as a fresh press and can answer a panel.
        ASSERT_TRUE(fishing_run_until([] { return angler().sub_state == 4; }, 200, REEL));
        fishing_pass(0);
    }
    static void to_sub_state(uint8_t sub, int limit = 400) {
        ASSERT_TRUE(fishing_run_until([sub] { return angler().sub_state == sub; }, limit));
    }
    static std::vector<std::string> strip(uint16_t text) {
        return text_trace_of([text] { mini_draw_message_strip(8, 148, text); });
    }
};

TEST_F(Catch, ALargerSizeSetsTheRecordAndTheFlagAnEqualOneNeither) {
    struct Case {
        uint8_t kind;
        uint8_t record;
        uint16_t size;
        uint8_t stored;
        bool flag;
    } cases[] = {
        {3, 15, 20, 20, true},
        {3, 20, 20, 20, false},
        {3, 30, 20, 30, false},
        {20, 200, 260, 255, true},   // grown past what the byte holds
        {20, 255, 265, 255, false},
    };
    for (const Case& c : cases) {
        fishing_kit_end();
        fishing_kit_reset();
        ASSERT_TRUE(fishing_kit_to_ready());
        // The old record goes in after the kit's reset and before the landing, which compares
        // against it. A size above 255 is held to 255: 260 beats 200 and is stored as 255, while
        // 265 against 255 counts as equal and sets no flag.
        g_largest_catch[c.kind] = c.record;
        land(c.kind, c.size);
        EXPECT_EQ(g_largest_catch[c.kind], c.stored) << int(c.kind) << " " << c.size;
        EXPECT_EQ(g_catch_new_record, c.flag ? 1 : 0) << int(c.kind) << " " << c.size;
        // The count-up ends on the size it shows.
        to_sub_state(8, 300);
        EXPECT_EQ(angler().step_frames, 4);
        EXPECT_EQ(fishing_sound_count(525), c.flag ? 1 : 0);
    }
}

TEST_F(Catch, TheSizeCountsUpFrameByFrameOrJumpsOnTheReel) {
    land(3, 40);
    to_sub_state(7);
    int frames = 0;
    ASSERT_TRUE(fishing_run_until([&] { return ++frames, angler().sub_state == 8; }, 100));
    // One frame for each unit of size, so a fish of 40 takes 40 passes.
    EXPECT_EQ(frames, 40);

    fishing_kit_end();
    fishing_kit_reset();
    ASSERT_TRUE(fishing_kit_to_ready());
    land(3, 40);
    to_sub_state(7);
    fishing_pass(0);
    fishing_pass(REEL);
    EXPECT_EQ(angler().sub_state, 8);
}

TEST_F(Catch, TheFishGoesInTheBagOrTheBagFullTextShowsAndTheRecordStays) {
    for (bool full : {false, true}) {
        fishing_kit_end();
        fishing_kit_reset();
        ASSERT_TRUE(fishing_kit_to_ready());
        // 99 of the same item leave no room for another. A fish's item id is FISH_ITEM_FIRST plus
        // its kind, and the count staying at 99 shows that the catch was dropped.
        if (full) sys_add_item(0, FISH_ITEM_FIRST + 3, 99);
        land(3, 20);
        to_sub_state(9);
        fishing_tap(REEL);
        EXPECT_EQ(sys_count_item(0, FISH_ITEM_FIRST + 3, false), full ? 99 : 1);
        // The record is kept whether or not the fish fits in the bag.
        EXPECT_EQ(g_largest_catch[3], 20);
        EXPECT_EQ(angler().sub_state, full ? 10 : 14);
        if (full) {
            to_sub_state(11);
            fishing_pass(0);
            EXPECT_TRUE(trace_contains_run(g_fishing_kit.last_trace, strip(66)));
            // Guards the check above: if texts 66 and 67 drew alike, finding 66 in the trace would
            // not tell the full-bag message from the trade question.
            EXPECT_NE(strip(66), strip(67));
            fishing_tap(REEL);
            EXPECT_EQ(angler().sub_state, 14);
        }
        ASSERT_TRUE(fishing_run_until([] { return angler().state == ANGLER_READY; }, 10));
        EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_METER), METER_SLIDE_IN);
    }
}

TEST_F(Catch, KindTwentyTwoAsksForTheTradeAndYesOpensIt) {
    for (bool yes : {true, false}) {
        fishing_kit_end();
        fishing_kit_reset();
        ASSERT_TRUE(fishing_kit_to_ready());
        land(FISH_KIND_TRADE, 100);
        to_sub_state(9);
        fishing_tap(REEL);
        to_sub_state(12);
        fishing_pass(0);
        EXPECT_TRUE(trace_contains_run(g_fishing_kit.last_trace, strip(67)));
        EXPECT_EQ(sys_count_item(0, FISH_ITEM_FIRST + FISH_KIND_TRADE, false), 0) << "never an item";
        fishing_tap(0x0001);
        EXPECT_EQ(angler().sub_state, 13);
        // The question opens on yes, so REEL alone accepts, and one press down moves to no before
        // the same REEL confirms.
        if (!yes) fishing_tap(FISHING_KEY_DOWN);
        fishing_tap(REEL);
        // Both answers pass through sub-state 14, and what they lead to shows once the angler has
        // left it.
        ASSERT_TRUE(fishing_run_until([] { return angler().sub_state != 14; }, 10));
        EXPECT_EQ(angler().state, yes ? ANGLER_TRADE : ANGLER_READY);
        if (yes) {
            ASSERT_TRUE(fishing_run_until([] { return g_game_submode == 3; }, 100)) << "the trade screen";
        }
    }
}

}  // namespace
