// The fish: spawning and its size rolls, noticing the lure and biting, the idle leap, the escape
// to the half-cell grid, the depth-scaled drawing and the fishing points with their grade.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "field/actors/field_actor.h"
#include "field/objects/draw_pass.h"
#include "platform/random.h"
#include "support/kits/fishing_kit.h"

namespace {

// Sets up fish and lure straight in the actor and effect tables and runs the fish pass or a
// drawing function on them, without playing through a cast. Where a lure is needed,
// lure_in_water() comes first and place_fish() second, as the latter hands back the angler state
// it found. Behaviour that hangs on chance is tried over a range of seeds and judged by how often
// it happens, while the size rolls search for a seed with the exact draws wanted. The later tests
// check scale, colour and the points panel against worked values. The tables are global, so tests
// that reuse a slot clear it first.
constexpr int32_t CELL = 0x10000;

// The fixture resets the kit but puts the angler in no particular state, so tests that run the
// fish pass set that state themselves.
class Fish : public ::testing::Test {
protected:
    void SetUp() override { fishing_kit_reset(); }
    void TearDown() override { fishing_kit_end(); }
};


std::vector<int> kinds_spawned() {
    // The extra last place collects kinds out of range, so that a bad kind cannot index past the
    // vector. Slots with no flags are free and are not counted.
    std::vector<int> n(FISH_KIND_COUNT + 1, 0);
    for (FieldActor& a : g_field_actors)
        if (a.head.flags) n[a.head.kind < FISH_KIND_COUNT ? a.head.kind : FISH_KIND_COUNT]++;
    return n;
}

TEST_F(Fish, EachSpotSpawnsItsRowAndASpotPastTheRowsNone) {
    const int totals[FISHING_SPOT_COUNT] = {20, 23, 20, 24, 22, 20, 22, 22, 17, 17, 24, 18, 21, 18, 25, 20, 17};
    for (int spot = 0; spot < FISHING_SPOT_COUNT + 2; spot++) {
        // The last two rounds try an index just past the table, 17, and one far beyond it, 40.
        // Neither may spawn a fish.
        const uint8_t index = spot < FISHING_SPOT_COUNT ? spot : spot == FISHING_SPOT_COUNT ? 17 : 40;
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        g_area_entry_index = index;
        mini_spawn_fish();
        const std::vector<int> n = kinds_spawned();
        int total = 0;
        for (int k = 0; k < FISH_KIND_COUNT; k++) {
            total += n[k];
            if (index < FISHING_SPOT_COUNT) {
                EXPECT_EQ(n[k], g_fishing_spot_counts[index].count[k]) << int(index) << " " << k;
            }
        }
        EXPECT_EQ(total, index < FISHING_SPOT_COUNT ? totals[index] : 0) << int(index);
        // Consecutive slots from 0, each knowing its own index, active and see-through.
        for (int i = 0; i < total; i++) {
            EXPECT_EQ(g_field_actors[i].head.flags, 0x21) << i;
            // Checking slot against position over the first `total` entries also shows that
            // spawning left no gaps.
            EXPECT_EQ(g_field_actors[i].head.slot, i);
        }
    }
    // Spot 1: kinds in order, ending with its one kind-22 fish.
    std::memset(g_field_actors, 0, sizeof g_field_actors);
    g_area_entry_index = 1;
    mini_spawn_fish();
    EXPECT_EQ(g_field_actors[0].head.kind, 1);
    // Spot 1 spawns 23 fish, so slot 22 is the last one.
    EXPECT_EQ(g_field_actors[22].head.kind, 22);
}

// Kind 0 (maximum 30, weight factor 30), the first fish of spot 0.
TEST_F(Fish, TheSizeRollComesDownInHalvesAndAMaximumMayGrow) {
    struct Case {
        int roll;      // rand() & 255
        int growth;    // odd draws after it (then an even one)
        int size, weight;
    } cases[] = {
        {255, 0, 30, 30},  // 255 - 15 x 15: the maximum
        {255, 2, 32, 30},  // grown twice; the weight stays
        {255, 4, 34, 30},  // at most 30 / 10 + 1 = 4 times
        {15, 0, 15, 15},   // max / 2 stays
        {10, 0, 15, 15},   // below it is raised
        {200, 0, 20, 18},
        {31, 0, 16, 15},
    };
    for (const Case& c : cases) {
        // The first fish spawned uses the first draws, which makes slot 0 predictable from the
        // seed. The first draw supplies the roll, then each odd draw grows the fish by one and an
        // even draw ends it. At four growths the limit is reached, so no closing even draw is
        // asked for.
        const uint32_t s = fishing_seed_where(
            [&](const std::vector<int>& r) {
                if ((r[0] & 255) != c.roll) return false;
                for (int i = 1; i <= c.growth; i++)
                    if (!(r[i] & 1)) return false;
                return c.growth == 4 || !(r[c.growth + 1] & 1);
            },
            6);
        g_rand_state = s;
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        g_area_entry_index = 0;
        mini_spawn_fish();
        // Half the maximum, 15, is taken off until the roll is no more than 30: 200 loses it
        // twelve times and leaves 20, 31 loses it once and leaves 16. A roll below 15 is raised to
        // 15.
        EXPECT_EQ(fish_size(g_field_actors[0]), c.size) << c.roll << " " << c.growth;
        EXPECT_EQ(fish_weight(g_field_actors[0]), c.weight) << c.roll;
        EXPECT_EQ(fish_stamina(g_field_actors[0]), c.weight) << c.roll;
    }
}

TEST_F(Fish, KindTwentyOneNeverGrowsPastItsMaximum) {
    // Spot 15: kinds 2 (maximum 50), 7 (80) and 21 (70).
    bool grew = false;
    for (uint32_t s = 1; s < 200; s++) {
        g_rand_state = s;
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        g_area_entry_index = 15;
        mini_spawn_fish();
        for (FieldActor& a : g_field_actors) {
            if (!a.head.flags) continue;
            const uint8_t max = g_fish_kinds[a.head.kind].max_size;
            if (a.head.kind == 21) {
                EXPECT_LE(fish_size(a), max);
            }
            // Without a fish that did grow, the limit on kind 21 would prove nothing, since these
            // seeds might never have reached a growth roll.
            grew = grew || fish_size(a) > max;
            // Half the maximum is the floor of the size roll for all kinds, taken in whole
            // numbers.
            EXPECT_GE(fish_size(a), max / 2);
        }
    }
    EXPECT_TRUE(grew) << "the other kinds do grow";
}

// ---------------------------------------------------------------------------------------------
// The lure and the fish around it

void lure_in_water(uint8_t lure_id, int32_t x, int32_t z, int16_t height, int8_t level) {
    g_fishing_lure = lure_id;
    // Selecting the records has to follow the new id, or the fish would be tested against the
    // previous lure.
    mini_select_tackle_records();
    EffectObject& l = g_effect_objects[FISHING_SLOT_LURE];
    l.mode = LURE_IN_WATER;
    l.x = x;
    l.z = z;
    // The height sits in the upper 16 bits of a 32-bit value. Going through unsigned types avoids
    // shifting a negative number: -100 becomes 0xFF9C, then 0xFF9C0000, which reads back as -100
    // when shifted down.
    l.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(height)) << 16);
    l.velocity_x = l.velocity_z = l.vertical_velocity = 0;
    l.step_frames = 0;
    l.size = 0;
    lure_action_level(l) = level;
    // Angler, result sprite and hooked fish are put in the state a bite starts from. As this also
    // clears g_hooked_fish, a test that wants another fish on the line writes it afterwards.
    mini_angler_head().state = ANGLER_LURE_IN_WATER;
    mini_fishing_object_state(FISHING_SLOT_RESULT) = RESULT_IDLE;
    g_hooked_fish = FISH_NONE;
}

// A fish of `kind` in slot `n` started by the fish pass, then moved to (x, z, height) in `state`.
FieldActor& place_fish(int n, uint8_t kind, int32_t x, int32_t z, int16_t height, uint8_t state) {
    FieldActor& a = g_field_actors[n];
    std::memset(&a, 0, sizeof a);
    a.head.flags = 0x21;
    a.head.slot = static_cast<uint8_t>(n);
    a.head.kind = kind;
    // The fish pass that starts the fish also looks at the angler. The state is put aside for that
    // pass and then restored, so the lure set up before cannot draw the fish too early.
    const uint8_t angler = mini_angler_head().state;
    mini_angler_head().state = ANGLER_READY;  // nothing to notice while it starts
    mini_run_fish_pass();
    mini_angler_head().state = angler;
    a.head.x = x;
    a.head.z = z;
    fish_set_height(a, height);
    // Timer and velocities left over from the start are cleared, so the next pass acts on the
    // state given here and moves nothing on the start's account.
    a.head.step_frames = 0;
    a.head.velocity_x = a.head.velocity_z = a.head.vertical_velocity = 0;
    fish_state(a) = state;
    return a;
}

TEST_F(Fish, BitesByKindLureAndChance) {
    const int32_t x = 14 * CELL, z = 40 * CELL;
    struct Case {
        const char* what;
        uint8_t kind, lure;
        int8_t level;
        uint8_t hooked_before;
        int bites;  // of 32 seeds: 32 always, 0 never, -1 some but not all
    } cases[] = {
        {"lure 31 always bites", 7, 31, 3, FISH_NONE, 32},
        {"the same class without bit 7 rolls", 7, 29, 3, FISH_NONE, -1},
        {"needed level 9 never bites", 5, 31, 3, FISH_NONE, 0},
        {"kind 22 bites lure 44", 22, 44, 3, FISH_NONE, 32},
        {"kind 22 bites nothing else", 22, 31, 3, FISH_NONE, 0},
        {"another fish hooked", 7, 31, 3, 9, 0},
    };
    for (const Case& c : cases) {
        int bites = 0;
        for (uint32_t s = 1; s <= 32; s++) {
            lure_in_water(c.lure, x, z, -100, c.level);
            // Fish and lure share one position, so distance is no obstacle and the outcome rests
            // on kind, lure, level and the roll.
            FieldActor& f = place_fish(0, c.kind, x, z, -100, FISH_APPROACH);
            g_hooked_fish = c.hooked_before;
            // Seeded after place_fish(), whose own pass may use up draws.
            g_rand_state = s * 7919;
            mini_run_fish_pass();
            // The fish is in slot 0, so g_hooked_fish turning 0 means that it bit. That is why the
            // case with another fish hooked uses 9.
            const bool bit = g_hooked_fish == 0;
            bites += bit;
            if (bit) {
                EXPECT_EQ(mini_angler_head().state, ANGLER_HOOKED) << c.what;
                EXPECT_EQ(mini_fishing_object_state(FISHING_SLOT_LURE), LURE_HOOKED) << c.what;
                EXPECT_EQ(fish_state(f), FISH_FIGHT) << c.what;
                EXPECT_EQ(f.head.facing, 1) << c.what;
            } else {
                EXPECT_EQ(mini_angler_head().state, ANGLER_LURE_IN_WATER) << c.what;
                if (c.hooked_before != FISH_NONE) {
                    EXPECT_EQ(fish_state(f), FISH_SWIM) << c.what << ": back to swimming";
                }
            }
        }
        if (c.bites >= 0) EXPECT_EQ(bites, c.bites) << c.what;
        else EXPECT_TRUE(bites > 0 && bites < 32) << c.what << ": " << bites;
    }
}

TEST_F(Fish, ANeededLevelOfNineTurnsTheFishAway) {
    // Kind 5 needs 9 of class 1; the lure is due north (-z) of it, so facing it would be 1.
    lure_in_water(31, 14 * CELL, 36 * CELL, -100, 3);
    for (uint32_t s = 1; s <= 8; s++) {
        FieldActor& f = place_fish(0, 5, 14 * CELL, 40 * CELL, -100, FISH_APPROACH);
        g_rand_state = s;
        mini_run_fish_pass();
        // Eight seeds cover different choices of direction. The lure lies at a smaller z, so a
        // negative velocity_z would close in on it, while 0 is accepted for a fish that turns
        // sideways.
        EXPECT_NE(f.head.facing, 1) << s;
        EXPECT_GE(f.head.velocity_z, 0) << s << ": never toward the lure";
    }
}

TEST_F(Fish, KindTwentyTwoNoticesLureFortyFourAnywhere) {
    struct Case {
        uint8_t kind, lure;
        int32_t fish_x;
        uint8_t state;  // after one swim frame
    } cases[] = {
        {22, 44, 14 * CELL, FISH_APPROACH},
        {22, 44, 4 * CELL, FISH_APPROACH},    // far outside the lure's box
        {22, 31, 4 * CELL, FISH_SWIM},
        {22, 31, 14 * CELL, FISH_APPROACH},   // any lure inside the box
        {7, 44, 4 * CELL, FISH_SWIM},
    };
    for (const Case& c : cases) {
        // Noticing and biting are judged apart: kind 22 comes toward lure 31 inside the box,
        // although the bite test shows that it does not take it. Lure 44 works on it from ten
        // cells to the side, but not on kind 7.
        lure_in_water(c.lure, 14 * CELL, 30 * CELL, -100, 3);
        FieldActor& f = place_fish(0, c.kind, c.fish_x, 30 * CELL, -100, FISH_SWIM);
        g_rand_state = 5;
        mini_run_fish_pass();
        EXPECT_EQ(fish_state(f), c.state) << int(c.kind) << " " << int(c.lure) << " " << c.fish_x / CELL;
    }
}

TEST_F(Fish, OnlyAFishAtTheSurfaceLeapsAndKindTwentyTwoNever) {
    mini_angler_head().state = ANGLER_READY;
    struct Case {
        uint8_t kind;
        int16_t height;
        bool leaps;
    } cases[] = {{0, 0, true}, {0, -32, false}, {22, 0, false}};
    for (const Case& c : cases) {
        int leaps = 0;
        for (uint32_t s = 1; s <= 32; s++) {
            // Cleared for each seed, as a leap begun under an earlier seed could otherwise block
            // the later ones.
            g_fishing_state.idle_jump_busy = 0;
            FieldActor& f = place_fish(0, c.kind, 14 * CELL, 40 * CELL, c.height, FISH_SWIM);
            g_rand_state = s * 131;
            mini_run_fish_pass();
            leaps += fish_state(f) == FISH_LEAP_END;
        }
        // One leap among the 32 seeds is enough for a fish at the surface. At 32 below, and for
        // kind 22 at any of these seeds, there must be none.
        EXPECT_EQ(leaps > 0, c.leaps) << int(c.kind) << " " << c.height;
    }
    // One leap at a time.
    g_fishing_state.idle_jump_busy = 1;
    // Kind, height and seeds are those of the first case, where leaps do occur, so the busy flag
    // alone accounts for their absence.
    for (uint32_t s = 1; s <= 32; s++) {
        FieldActor& f = place_fish(0, 0, 14 * CELL, 40 * CELL, 0, FISH_SWIM);
        g_rand_state = s * 131;
        mini_run_fish_pass();
        EXPECT_NE(fish_state(f), FISH_LEAP_END);
    }
}

TEST_F(Fish, AnEscapedFishEndsOnTheHalfCellGrid) {
    mini_angler_head().state = ANGLER_READY;
    FieldActor& f = place_fish(0, 3, 10 * CELL + 0x5123, 30 * CELL + 0xFABC, -200, FISH_ESCAPED);
    // Eight passes leave the fish escaping and the ninth returns it to swimming.
    for (int i = 0; i < 8; i++) {
        mini_run_fish_pass();
        EXPECT_EQ(fish_state(f), FISH_ESCAPED) << i;
    }
    mini_run_fish_pass();
    EXPECT_EQ(fish_state(f), FISH_SWIM);
    // Both coordinates end as their starting values rounded down to a multiple of 0x8000, half a
    // cell. The nearest multiple would have been 0x8000 for 0x5123 and the next cell for 0xFABC.
    EXPECT_EQ(f.head.x, 10 * CELL);
    EXPECT_EQ(f.head.z, 30 * CELL + 0x8000);
    EXPECT_EQ(f.head.velocity_x, 0);
    EXPECT_EQ(f.head.velocity_z, 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(Fish, DepthScaleFromTheProjectedDepth) {
    // Off the map window the queue leaves the depth alone, so each depth can be set.
    struct Case {
        int32_t depth;
        int16_t height;
        int32_t scale;
    } cases[] = {
        {18000, 0, 4096},
        {18000, -300, 4096},            // a positive depth ignores the height
        {7000, 0, 10496},               // 10532 with the low 8 bits cleared
        {0, 0, 0},
        {-1000, 100, -61440},           // 73728000 / (-1000 - 200)
        {-1000, -300, 73728000 / -400 & ~0xFF},
        {-1000, -500, 0},               // d - 2 x height = 0
    };
    EffectObject& o = g_effect_objects[FISHING_SLOT_LURE];
    // For a positive depth the scale is 73728000 / depth: 18000 gives 4096 exactly. At a negative
    // depth the divisor is the depth less twice the height, so -1000 and -300 make -1000 + 600 =
    // -400. A divisor of 0 gives scale 0 and no division.
    for (const Case& c : cases) {
        o.x = -100 * CELL;
        o.z = -100 * CELL;
        o.draw_flags = 0;
        o.height = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(c.height)) << 16);
        o.depth = c.depth;
        // The drawing function takes its object from this global, so it has to point at the lure
        // before the call.
        g_current_object = &o;
        mini_draw_object_depth_scaled();
        EXPECT_EQ(o.scale_x, c.scale) << c.depth << " " << c.height;
        EXPECT_EQ(o.scale_y, c.scale) << c.depth << " " << c.height;
        EXPECT_EQ(o.height >> 16, c.height) << "the height is given back";
    }
}

TEST_F(Fish, AFishIsDrawnAtTheWaterSurfaceScaledByItsDepth) {
    mini_angler_head().state = ANGLER_READY;
    FieldActor& f = place_fish(0, 3, 14 * CELL, 40 * CELL, -256, FISH_SWIM);
    // Emptying the sprite list first means that entry 0 can be none other than this fish.
    g_sprite_count = 0;
    mini_draw_fish();
    ASSERT_EQ(g_sprite_count, 1);
    EXPECT_EQ(g_sprite_list[0], &f.head);
    const auto at_surface = fx_kit_projected(f.head.x, f.head.z, 0);
    EXPECT_EQ(f.head.screen_x, at_surface.first);
    EXPECT_EQ(f.head.screen_y, at_surface.second);
    // Shows that the comparison can fail: if this height projected to the same screen line, the
    // two checks above would pass even for a fish drawn at its own depth.
    EXPECT_NE(fx_kit_projected(f.head.x, f.head.z, -256 * 0x10000).second, at_surface.second) << "the height would move it";
    // Stops the test before the division below, which holds for a positive depth alone.
    ASSERT_GT(f.head.depth, 0);
    EXPECT_EQ(f.head.scale_x, (73728000 / f.head.depth) & ~0xFF);
    EXPECT_EQ(fish_height(f), -256);
}

TEST_F(Fish, DeeperFishAreDarker) {
    mini_angler_head().state = ANGLER_READY;
    struct Case {
        int16_t height;
        uint8_t r;
    } cases[] = {{0, 192}, {-8, 193}, {-256, 224}, {-511, 255}, {-512, 0}};
    for (const Case& c : cases) {
        // The escaping state is used because its first frame leaves the height as set, so the
        // colour comes from exactly that height.
        FieldActor& f = place_fish(0, 3, 14 * CELL, 40 * CELL, c.height, FISH_ESCAPED);
        fish_sub_state(f) = 0;
        mini_run_fish_pass();  // the escape's first frame moves nothing
        // The value is 192 plus one for each full 8 units of depth: 256 / 8 = 32 gives 224, and
        // 511 / 8 = 63 gives 255. At 512 the sum is 256, which a byte holds as 0.
        EXPECT_EQ(f.head.colour_r, c.r) << c.height;
        EXPECT_EQ(f.head.colour_b, c.r) << c.height;
    }
}

// ---------------------------------------------------------------------------------------------
// Points

void catch_all_at_max() {
    std::memset(g_largest_catch, 0, sizeof g_largest_catch);
    // A record equal to the kind's maximum earns its full points, and over all kinds these add up
    // to 9999.
    for (int k = 0; k < FISH_KIND_COUNT; k++) g_largest_catch[k] = g_fish_kinds[k].max_size;
}

TEST_F(Fish, PointsOfRecordsAndTheirSum) {
    catch_all_at_max();
    EXPECT_EQ(mini_fishing_points(), 9999);
    g_largest_catch[20] = 255;  // past the maximum: the kind's points
    EXPECT_EQ(mini_fishing_points(), 9999);
    EXPECT_EQ(mini_fish_points_for(20, 24), 99);    // 1 x 999 / 10
    EXPECT_EQ(mini_fish_points_for(9, 199), 810);   // 9 x 900 / 10
    // Points go by whole tenths of the maximum. 29 of 30 is nine full tenths, so 9 x 100 / 10 =
    // 90, and the last ten come with the full 30.
    EXPECT_EQ(mini_fish_points_for(0, 29), 90);
    std::memset(g_largest_catch, 0, sizeof g_largest_catch);
    EXPECT_EQ(mini_fishing_points(), 0);
}

// The points panel's grade and its picture: grade 12 shows sprite 73 (96 x 16 at 152, 104) and
// no star; grade 11 sprite 11 (at 152, 88) and two stars (sprite 72, 8 x 8 at 144, 104).
TEST_F(Fish, ThePointsPanelGradesByTheThresholds) {
    struct Case {
        const char* what;
        std::function<void()> set;
        uint16_t points;
        uint8_t grade;
        const char* picture;
        int stars;
    } cases[] = {
        {"99 points", [] { g_largest_catch[20] = 24; }, 99, 0, "uv=56,72", 0},
        {"100 points", [] { g_largest_catch[0] = 30; }, 100, 1, "uv=56,72", 1},
        {"9499 points", [] { catch_all_at_max(); g_largest_catch[14] = 0; }, 9499, 11, "uv=152,88", 2},
        {"every record", [] { catch_all_at_max(); }, 9999, 12, "uv=152,104", 0},
    };
    static std::vector<std::string> trace;
    for (const Case& c : cases) {
        std::memset(g_largest_catch, 0, sizeof g_largest_catch);
        c.set();
        // Stops on a wrong total before the panel is drawn, so a failure further down concerns the
        // grade or its picture. Leaving out kind 14 takes 500 from 9999.
        ASSERT_EQ(mini_fishing_points(), c.points) << c.what;
        // The panel is drawn from the hook while the frame is being traced. The hook is removed
        // right after, so later frames do not call it.
        g_fx_kit.queue_hook = [] { mini_draw_points_panel(40, 60); };
        trace = fx_kit_frame_trace();
        g_fx_kit.queue_hook = nullptr;
        EXPECT_EQ(g_fishing_grade, c.grade) << c.what;
        EXPECT_EQ(g_fishing_rank, c.grade) << c.what;
        int pictures = 0, stars = 0;
        for (const std::string& l : trace) {
            if (l.find(" sprite ") == std::string::npos) continue;
            // With the panel at 40, 60 the picture belongs 29 further each way, at 69, 89.
            // Checking the place as well as the texture position keeps the same sprite drawn
            // elsewhere from counting. The space after the uv pair stops a longer number from
            // matching.
            pictures += l.find(std::string(c.picture) + " ") != std::string::npos && l.find("(69,89") != std::string::npos;
            // Stars are counted by texture position alone, wherever on the panel they are drawn.
            stars += l.find("uv=144,104 ") != std::string::npos;
        }
        EXPECT_EQ(pictures, 1) << c.what;
        EXPECT_EQ(stars, c.stars) << c.what;
    }
}

}  // namespace
