// Ability 131's summoned creature: the creature file by dragon form, the party's model files
// again by composition and facing, the side it comes in from, its colour cycle, the targets
// marked after its roar, and the party shown again by status.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abilities/forms/forms.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint8_t LAUNCHER = 144;
constexpr uint8_t TYPE = 105;

// The creature's model in the party model area: animations 0 and 1, the roar `roar` pairs long.
void creature_model(int roar = 6) {
    ObjectDataBuilder b;
    std::vector<KitSequence>& anims = b.model(0);
    anims.resize(2);
    for (int a = 0; a < 2; a++)
        for (int i = 0; i < (a ? roar : 4); i++) {
            anims[a].pairs.push_back({1, static_cast<uint8_t>(i)});
            anims[a].frames.push_back(kit_frame({}));
        }
    const KitBytes bytes = b.bytes();
    std::memcpy(g_pl_model_data, bytes.data(), bytes.size());
}

struct Summon {
    AbilityBench b;
    explicit Summon(uint8_t facing = 2, uint8_t composition = 0) {
        b.member(0, 0);
        b.member(1, 1);
        b.enemy(0);
        kit_load_models(3, 80, 2);
        creature_model();
        g_battle_facing = facing;
        for (int i = 0; i < 2; i++) g_party_actors[i].head.facing = facing;
        g_party_file = composition;
        g_dragon_form = 0;
    }
    void start() { ASSERT_TRUE(b.start_launcher(LAUNCHER, 0, 0x40, 131)); }
    BattleTask* creature() const {
        std::vector<BattleTask*> c = b.effects(TYPE, 0);
        return c.empty() ? nullptr : c.front();
    }
    void expect_loads(std::initializer_list<int> files) {
        for (int n : files) b.battle.expect_load(n);
    }
};

TEST(SummonedCreature, TheCreatureFileFollowsTheDragonForm) {
    struct Case {
        uint8_t form;
        int file;
    } cases[] = {{7, 552}, {8, 551}, {0, 553}, {13, 553}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.form));
        Summon t;
        g_dragon_form = c.form;
        t.expect_loads({551, 552, 553});
        t.start();
        ASSERT_TRUE(t.b.run_until_done(600)) << t.b.dump();
        for (int n : {551, 552, 553}) EXPECT_EQ(t.b.count("load " + std::to_string(n)), n == c.file ? 1 : 0) << n;
    }
}

// A special-form member 4 brings its composition's own files (down 290.., up 294..), none for a
// composition without them; otherwise the ordinary battle set by the party's facing. The form's
// model file is the one the transformation picks for a member of the same facing.
TEST(SummonedCreature, ThePartysModelsComeBackByCompositionAndFacing) {
    struct Case {
        const char* what;
        bool special;
        uint8_t composition, facing;
        int party_file;  // 0: none
    } cases[] = {
        {"7 down", true, 7, 0, 290},   {"13 up", true, 13, 2, 295}, {"14 down", true, 14, 1, 292},
        {"15 up", true, 15, 3, 297},   {"3: no set of its own", true, 3, 0, 0},
        {"ordinary down", false, 7, 1, 252 + 7}, {"ordinary up", false, 4, 2, 271 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Summon t(c.facing, c.composition);
        if (c.special) {
            t.b.member(2, 4);
            g_party_actors[2].head.facing = c.facing;
            g_party_actors[2].flag_word |= 0x1;
        }
        const uint16_t form_file = abl_dragon_form_model_file(0, g_party_actors[0].head.facing, c.composition);
        // The creature reads the party's facing, the transformation the member's: here they agree.
        ASSERT_EQ(g_battle_facing & 2, g_party_actors[0].head.facing & 2);
        if (c.party_file) t.expect_loads({c.party_file});
        if (form_file) t.expect_loads({form_file});
        for (int n = 290; n < 298; n++) t.expect_loads({n});
        t.start();
        ASSERT_TRUE(t.b.run_until_done(600)) << t.b.dump();
        for (int n = 290; n < 298; n++) EXPECT_EQ(t.b.count("load " + std::to_string(n)), n == c.party_file ? 1 : 0) << n;
        if (c.party_file) {
            EXPECT_EQ(t.b.count("load " + std::to_string(c.party_file)), 1) << t.b.dump();
        }
        if (form_file) {
            EXPECT_EQ(t.b.count("load " + std::to_string(form_file)), 1) << t.b.dump();
        }
    }
}

// Party facing 0 or 3: in from the left top, mirrored; 1 or 2: from the right top. The creature
// starts off screen and is back at its corner when its swoop ends.
TEST(SummonedCreature, TheCreatureComesInFromTheSideOfThePartysFacing) {
    struct Case {
        uint8_t facing;
        int16_t x;
        uint8_t mirrored;
    } cases[] = {{0, 61, 1}, {3, 61, 1}, {1, 259, 0}, {2, 259, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.facing));
        Summon t(c.facing);
        t.start();
        ASSERT_TRUE(t.b.run_until([&] { return t.creature() && task_sub_state(t.creature()->head) == 1; }, 200));
        ObjectHead& h = t.creature()->head;
        EXPECT_TRUE(h.screen_x < 0 || h.screen_x > 319 || h.screen_y < 0) << h.screen_x << ", " << h.screen_y;
        EXPECT_EQ(h.variant, c.mirrored);
        ASSERT_TRUE(t.b.run_until([&] { return task_sub_state(h) == 2; }, 40));
        EXPECT_EQ(h.screen_x, c.x);
        EXPECT_EQ(h.screen_y, 70);
    }
}

// Colours 1 to 9 of row 2 run from the backup's colour c on; c goes 33, 42, ..., 114, 33.
TEST(SummonedCreature, TheColourCycleRunsFrom33To114AndRestarts) {
    Summon t;
    for (int i = 0; i < CLUT_WIDTH; i++) {
        g_clut_backup[2][i] = static_cast<uint16_t>(i);
        g_clut_image[2][i] = 0;
    }
    t.start();
    std::vector<int> starts;
    while (!(g_battle_flags & BF_ACTION_DONE) && t.b.frames_run < 600) {
        t.b.frame();
        const int c = g_clut_image[2][1] & 0x7FFF;
        if ((g_clut_image[2][1] & 0x8000) && (starts.empty() || starts.back() != c)) starts.push_back(c);
    }
    ASSERT_GE(starts.size(), 11u);
    for (int i = 0; i < 10; i++) EXPECT_EQ(starts[i], 33 + 9 * i) << i;
    EXPECT_EQ(starts[10], 33);
}

// The creature marks the targets 15 frames after its roar has ended; the launcher marks nobody
// itself and ends with the done bit once the second flash has faded.
TEST(SummonedCreature, TheTargetsAreMarkedFifteenFramesAfterTheRoar) {
    Summon t;
    t.start();
    int roar_ended = -1;
    while (!(g_battle_flags & BF_ACTION_DONE) && t.b.frames_run < 600) {
        BattleTask* c = t.creature();
        const bool roaring = c && task_sub_state(c->head) == 5;
        t.b.frame();
        if (roaring && task_sub_state(c->head) == 6) roar_ended = t.b.frames_run;
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << t.b.dump();
    ASSERT_GT(roar_ended, 0);
    const std::vector<int> marks = t.b.frames_of("mark 3");
    ASSERT_EQ(marks.size(), 1u) << t.b.dump();
    EXPECT_EQ(marks.front(), roar_ended + 15);
}

// Back on screen each member takes facing + 4, + 24 (status 0x2000 or 0x80), + 48 (0x800) or + 28
// (out of action); the last that applies wins.
TEST(SummonedCreature, ThePartyReappearsInAPoseByStatus) {
    struct Case {
        uint16_t status;
        uint8_t pose;
    } cases[] = {{0, 4}, {0x2000, 24}, {0x0080, 24}, {0x0800, 48}, {0x2800, 48}, {0x4800, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Summon t(1);
        g_party_actors[1].character.status = c.status;
        t.start();
        ASSERT_TRUE(t.b.run_until_done(600)) << t.b.dump();
        EXPECT_EQ(g_party_actors[0].head.animation, 1 + 4);
        EXPECT_EQ(g_party_actors[1].head.animation, 1 + c.pose);
        EXPECT_EQ(g_party_actors[1].head.flags, 1);
    }
}

}  // namespace
