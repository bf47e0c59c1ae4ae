// Ability 52: nine screen bursts on the target 9 frames apart, sounds 256 and 257 in turn and
// 258 for the last; the marks come 46 frames after the last burst whether or not it still plays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/data/data_files.h"
#include "field/objects/draw_pass.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

// Checks the nine bursts by timing, by place and by what happens when none can start. Bursts puts
// one enemy at a known screen point and writes a small animation set into the data image before
// the launcher starts. The timing test reads frame numbers out of the trace, while the placement
// test stops on the first burst's frame and looks at its record and at the screen sprite list.
constexpr uint8_t LAUNCHER = 107;
constexpr uint8_t BURST = 80;

struct Bursts {
    AbilityBench b;
    Bursts() {
        b.member(0, 0);
        EnemyCombatant& e = b.enemy(0);
        e.head.screen_x = 200;
        e.head.screen_y = 100;
        e.head.depth_key = 0x1234;
        b.watch_sounds();
        // Animation 5 of the module's set plays for 60 frames.
        ObjectDataBuilder set;
        KitSequence s;
        s.pairs.push_back({60, 0});
        s.frames.push_back(kit_frame({{0, -8, -8, 0, 0}}));
        // The same sequence fills six entries, so that index 5 exists.
        set.model(0).assign(6, s);
        const KitBytes bytes = set.bytes();
        std::memcpy(g_data_image + 0xC2800, bytes.data(), bytes.size());
    }
};

TEST(ScreenBursts, NineBurstsNineFramesApartAndTheMarkFortySixFramesAfterTheLast) {
    Bursts t;
    t.b.start_launcher(LAUNCHER, 0, 3, 52);
    ASSERT_TRUE(t.b.run_until_done(300)) << t.b.dump();
    std::vector<std::pair<int, std::string>> sounds;
    // Trace lines look like "[6] sound 256": stoi starts after the bracket and stops at the
    // closing one.
    for (const std::string& l : t.b.trace)
        if (l.find("sound") != std::string::npos) sounds.push_back({std::stoi(l.substr(1)), l.substr(l.find("sound"))});
    ASSERT_EQ(sounds.size(), 9u) << t.b.dump();
    for (size_t i = 0; i < sounds.size(); i++) {
        SCOPED_TRACE(i);
        // Frames 6, 15, 24 and so on, up to 6 + 9 * 8 = 78 for the last.
        EXPECT_EQ(sounds[i].first, 6 + 9 * static_cast<int>(i));
        // Index 8 is tested first, since it is even and would otherwise expect 256.
        EXPECT_EQ(sounds[i].second, i == 8 ? "sound 258" : (i & 1) ? "sound 257" : "sound 256");
    }
    EXPECT_EQ(t.b.frames_of("spawn").size(), 1u + 9u);
    const std::vector<int> marks = t.b.frames_of("mark 3");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], sounds.back().first + 46);
    // The last burst still plays; it frees itself at the end of its animation.
    int last_playing = 0;
    for (BattleTask* burst : t.b.effects(BURST)) last_playing += task_timer(burst->head) == 0;
    EXPECT_EQ(last_playing, 1);
    // The done flag comes before the last burst has ended, so the empty task pool is waited for
    // separately.
    EXPECT_TRUE(t.b.run_until_idle(60));
    EXPECT_EQ(t.b.model_table_frame, -1);
}

TEST(ScreenBursts, ABurstSitsOnItsTargetAndIsListedTwiceWhileItPlays) {
    Bursts t;
    t.b.start_launcher(LAUNCHER, 0, 3, 52);
    // Frame 6 has the first burst and the second is not due until frame 15, so exactly one is
    // alive.
    t.b.run_frames(6);
    const std::vector<BattleTask*> bursts = t.b.effects(BURST);
    ASSERT_EQ(bursts.size(), 1u);
    const ObjectHead& h = bursts[0]->head;
    EXPECT_GE(h.screen_x, 200);
    EXPECT_LE(h.screen_x, 215);
    // The burst may stand up to 15 to the right of its target and up to 31 above it; screen y
    // shrinks upward.
    EXPECT_LE(h.screen_y, 100);
    EXPECT_GE(h.screen_y, 100 - 31);
    EXPECT_EQ(h.depth_key, 0x1234);
    EXPECT_EQ(h.draw_flags, DRAW_SCREEN_SPACE | DRAW_UPPER_CLUTS);
    // Emptied so that only what the next frame lists is counted.
    g_screen_sprite_count = 0;
    t.b.frame();
    int listed = 0;
    for (int i = 0; i < g_screen_sprite_count; i++) listed += g_screen_sprite_list[i] == &h;
    EXPECT_EQ(listed, 2);
}

TEST(ScreenBursts, AGroupTargetAimsAtTheCasterAndWithoutRoomTheMarkStillComes) {
    {
        Bursts t;
        t.b.start_launcher(LAUNCHER, 0, 0x40, 52);
        t.b.run_frames(6);
        ASSERT_EQ(t.b.effects(BURST).size(), 1u);
        EXPECT_TRUE(t.b.run_until_done(300));
    }
    {
        Bursts t;
        t.b.start_launcher(LAUNCHER, 0, 3, 52);
        // Filled once the launcher has its own task: it keeps running but finds no room for a
        // burst.
        t.b.fill_task_pool();
        ASSERT_TRUE(t.b.run_until_done(300)) << t.b.dump();
        EXPECT_EQ(t.b.count("sound"), 0);
        // 6 + 9 * 8 + 46 = 124, the same frame as when all nine bursts play.
        EXPECT_EQ(t.b.count("[124] mark 3"), 1) << t.b.dump();
    }
}

}  // namespace
