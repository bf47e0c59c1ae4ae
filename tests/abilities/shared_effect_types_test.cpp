/*
 * Checks two battle effects frame by frame: one dims the map's rows of the colour table while an
 * ability plays, the other shows a small label over a combatant or a point. The tests step the
 * task pool by hand, and each pass returns the drawn packets as lines of text, which are compared
 * with expected text or parsed for positions. Labels report to an owner task through its child
 * count, which has reached 0 once they have all ended. The dimmer changes g_clut_image, and
 * g_clut_backup holds the colours it must return to once BF_ACTION_DONE is set in the shared
 * g_battle_flags.
 */
#include "abilities/effect_types_shared.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "abilities/ability_effects.h"
#include "abilities/ability_framework.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"
#include "support/kits/battle_harness.h"
#include "support/kits/packet_trace.h"

namespace {

// Member 0 and enemy slot 0 (id 3) on the battlefield; launchers stay inert (no release).
struct Battlefield {
    BattleHarness h;
    Battlefield() {
        h.member(0, 0, 50, 50);
        h.enemy_data(0, 1, 100);
        h.encounter(0, 0);
        btl_setup_random_enemies();
        btl_tasks_clear();
        // The dimmer starts restoring when it sees BF_ACTION_DONE here, so a bit left set would
        // cut the dimming short.
        g_battle_flags = 0;
        g_action_actor = 0;
        g_action_actor_record = &g_party_actors[0].head;
    }
    // One pass of the task pool on fresh packet lists: what it drew.
    std::vector<std::string> frame() {
        // The table and packet lists are emptied before the tasks run, and the layers are linked
        // in after them, so the trace holds this pass's packets alone.
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        btl_tasks_run();
        plat_link_layers_into_ot();
        return trace_ordering_table(&g_cur_frame->ot);
    }
    // A task standing at (x, z, height) that owns the labels, with `children` of them counted.
    BattleTask& owner_at(int32_t x, int32_t z, int32_t height, uint8_t children) {
        BattleTask& t = g_battle_tasks[btl_task_spawn(TASK_LAUNCHER, 3)];
        t.head.x = x;
        t.head.z = z;
        t.head.height = height;
        // Set this to the number of labels the test will spawn; the tests expect it back at 0 when
        // the last one ends.
        task_children(t.head) = children;
        return t;
    }
    // The parameter picks the label's cell, the timer is the frame in which it appears (1 means
    // the first pass), and the counter lifts it by that many pixels. For type 2 the tests also
    // store the target's combatant id in the label's own child field.
    BattleTask& label(uint8_t type, uint32_t owner, uint8_t label, uint8_t timer, uint8_t rise = 0) {
        BattleTask& t = g_battle_tasks[btl_task_spawn(TASK_EFFECT, type)];
        t.owner = owner;
        task_parameter(t.head) = label;
        task_timer(t.head) = timer;
        task_counter(t.head) = rise;
        return t;
    }
};

// Where the current geometry puts a point, as abl_project_current leaves it.
std::pair<int, int> projected(int32_t x, int32_t z, int32_t height) {
    ObjectHead probe{};
    probe.x = x;
    probe.z = z;
    probe.height = height;
    // The projection works on g_current_object, so the probe stands in for it and the old pointer
    // is put back before the probe goes out of scope.
    ObjectHead* saved = g_current_object;
    g_current_object = &probe;
    abl_project_current();
    g_current_object = saved;
    return {probe.screen_x, probe.screen_y};
}

// Builds the exact text the trace gives for one label quad, so the vertex order matters: top left,
// top right, bottom left, bottom right. The texture height follows the screen height, so a partly
// unrolled label shows its top rows unscaled.
std::string label_quad(int x, int y, int rows, int u, int v, int grey) {
    char head[96];
    std::snprintf(head, sizeof head, "L2 textured_quad rgb=%d,%d,%d clut=0x%04X tpage=0x%04X", grey, grey,
                  grey, plat_clut_word(16, 506), plat_texture_page_word(0, 0, 896, 256));
    std::string s = head;
    const int c[4][4] = {{x, y, u, v}, {x + 48, y, u + 48, v},
                         {x, y + rows, u, v + rows}, {x + 48, y + rows, u + 48, v + rows}};
    for (const auto& k : c) {
        char b[64];
        std::snprintf(b, sizeof b, " (%d,%d,0.01 uv=%d,%d)", k[0], k[1], k[2], k[3]);
        s += b;
    }
    return s;
}

// The label's top edge as its quad was drawn (the second quad; the first is the shadow).
int label_top(const std::vector<std::string>& t) {
    // Any frame that is not draw mode, shadow and label gives a value no expected position equals,
    // so the comparison fails instead of reading a line that isn't there.
    if (t.size() != 3) return -9999;
    int x = 0, y = 0;
    std::sscanf(t[2].c_str() + t[2].find(" ("), " (%d,%d", &x, &y);
    return y;
}

TEST(DimmingEffect, DarkensSixStepsHoldsUntilDoneAndRestoresTheBackupExactly) {
    Battlefield b;
    // A bright, a mid and a dark colour in the map rows; the dark one clamps at 1 on the way down.
    for (int row = 3; row <= 14; row++)
        for (int col = 0; col < CLUT_WIDTH; col++)
            g_clut_backup[row][col] = g_clut_image[row][col] =
                static_cast<uint16_t>(col % 3 == 0   ? 0x7FFF
                                      : col % 3 == 1 ? (16 | 16 << 5 | 16 << 10)
                                                     : (3 | 2 << 5 | 0x8000));
    auto level = [](int row, int col) { return g_clut_image[row][col] & 31; };

    b.h.ability(5).element_flags = 0;
    btl_start_ability_effect(5, g_action_actor_record);  // no flag: no dimming
    // Ten frames are more than the six steps take, so a dimming that began late would still show.
    for (int i = 0; i < 10; i++) b.frame();
    EXPECT_EQ(level(3, 1), 16);
    btl_tasks_clear();

    b.h.ability(5).element_flags = 0x1000;
    btl_start_ability_effect(5, g_action_actor_record);
    // The pool was cleared above, so the live effect task found here comes from this ability; its
    // index is kept to check later that the slot was freed.
    int dimmer = -1;
    for (int i = 0; i < BATTLE_TASK_COUNT; i++)
        if (g_battle_tasks[i].head.flags && task_category(g_battle_tasks[i].head) == TASK_EFFECT) dimmer = i;
    ASSERT_GE(dimmer, 0);
    EXPECT_EQ(task_type(g_battle_tasks[dimmer].head), 67);
    EXPECT_EQ(task_children(g_battle_tasks[dimmer].head), 5);  // the ability number

    std::vector<int> mids;
    for (int i = 0; i < 9; i++) {
        b.frame();
        mids.push_back(level(3, 1));
    }
    // The first frame leaves the colours alone, the next six take one off each, and then the level
    // holds: 16 - 6 = 10.
    EXPECT_EQ(mids, (std::vector<int>{16, 15, 14, 13, 12, 11, 10, 10, 10}));
    EXPECT_EQ(level(14, 0), 25);
    EXPECT_EQ(level(5, 2), 1);  // 3 - 6, clamped

    g_battle_flags |= BF_ACTION_DONE;
    mids.clear();
    for (int i = 0; i < 7; i++) {
        b.frame();
        mids.push_back(level(3, 1));
    }
    // The done bit is seen in the first frame; six frames later the map has its own colours.
    EXPECT_EQ(mids, (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(g_battle_tasks[dimmer].head.flags, 0);
    // Adding the six steps back would not be enough: the dark red went 3 to 1 by clamping and
    // would come back as 7. Only the backup has the right value.
    for (int row = 3; row <= 14; row++)
        for (int col = 0; col < CLUT_WIDTH; col++)
            ASSERT_EQ(g_clut_image[row][col], g_clut_backup[row][col]) << row << "," << col;
}

TEST(LabelEffect, PlacedAndDrawnInItsFirstFrameThenJumpsHopsHoldsAndTellsItsOwner) {
    Battlefield b;
    BattleTask& owner = b.owner_at(0x80000, 0x60000, 0, 1);
    // Label 2 with a timer of 1, so it is placed and drawn in the very first pass.
    BattleTask& t = b.label(72, btl_owner_code(&owner.head), 2, 1);
    const auto [px, py] = projected(0x80000, 0x60000, 0);

    std::vector<std::string> first = b.frame();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].rfind("L2 draw_mode tpage=0x0015 draw_on_display=0 dither=1", 0), 0u) << first[0];
    // The label is 48 wide and centred, hence px - 24; the shadow is the same quad one pixel right
    // and down, almost black, and drawn first.
    EXPECT_EQ(first[1], label_quad(px - 24 + 1, py + 1, 1, 0, 16, 1));  // the shadow
    EXPECT_EQ(first[2], label_quad(px - 24, py, 1, 0, 16, 128));

    std::vector<int> tops{label_top(first)};
    int frames = 1;
    while (t.head.flags && frames < 40) {
        std::vector<std::string> tr = b.frame();
        frames++;
        if (t.head.flags) tops.push_back(label_top(tr));
        else EXPECT_TRUE(tr.empty());
    }
    EXPECT_EQ(frames, 29);  // its start delay and 28 frames
    std::vector<int> expect{py};
    int y = py, v = -14;
    // The speed grows by 2 before each move, so the jump runs -12, -10 up to +10 and ends 12
    // pixels above the start. The hop below runs -4, -2, 0, 2 and gains 4 more, leaving the label
    // 16 up for the rest of its 28 frames.
    for (int i = 0; i < 12; i++) expect.push_back(y += (v += 2));
    v = -6;
    for (int i = 0; i < 4; i++) expect.push_back(y += (v += 2));
    while (expect.size() < 28) expect.push_back(y);
    EXPECT_EQ(tops, expect);
    EXPECT_EQ(expect[12], py - 12);
    EXPECT_EQ(expect[16], py - 16);
    EXPECT_EQ(task_children(owner.head), 0);
}

TEST(LabelEffect, UnrollsToEightRowsAndShowsEachLabelsCell) {
    Battlefield b;
    BattleTask& owner = b.owner_at(0x80000, 0x60000, 0, 1);
    b.label(72, btl_owner_code(&owner.head), 8, 1);  // resisted
    const auto [px, py] = projected(0x80000, 0x60000, 0);
    std::vector<int> rows;
    for (int i = 0; i < 10; i++) {
        std::vector<std::string> tr = b.frame();
        ASSERT_EQ(tr.size(), 3u);
        int x, y, u, v, rows_seen = 0;
        std::sscanf(tr[2].c_str() + tr[2].find(" ("), " (%d,%d,0.01 uv=%d,%d)", &x, &y, &u, &v);
        EXPECT_EQ(x, px - 24);
        EXPECT_EQ(u, 128);
        EXPECT_EQ(v, 0);
        // Steps to the third vertex, the bottom left one; its y less the first vertex's y is the
        // number of rows shown.
        size_t third = tr[2].find(" (", tr[2].find(" (", tr[2].find(" (") + 1) + 1);
        int y3, v3;
        std::sscanf(tr[2].c_str() + third, " (%*d,%d,0.01 uv=%*d,%d)", &y3, &v3);
        rows_seen = y3 - y;
        EXPECT_EQ(v3 - v, rows_seen);
        rows.push_back(rows_seen);
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8}));
}

TEST(LabelEffect, OverACombatantByIdStackedByDelayAndRaisedByItsExtraRise) {
    Battlefield b;
    BattleTask& owner = b.owner_at(0, 0, 0, 4);
    const uint32_t code = btl_owner_code(&owner.head);
    ObjectHead& enemy = g_enemy_combatants[0].head;
    enemy.x = 0x70000;
    enemy.z = 0x50000;
    enemy.height = 0;
    const auto [px, py] = projected(enemy.x, enemy.z, enemy.height);

    BattleTask* tasks[4];
    const uint8_t delays[4] = {1, 6, 11, 1};
    for (int i = 0; i < 4; i++) {
        tasks[i] = &b.label(2, code, static_cast<uint8_t>(4 + i), delays[i], i == 3 ? 24 : 0);
        task_children(tasks[i]->head) = 3;  // over combatant 3
    }
    // Records the first frame in which each label leaves state 0, which should equal its delay;
    // twelve frames cover the longest, 11.
    std::vector<int> placed(4, 0);
    for (int f = 1; f <= 12; f++) {
        b.frame();
        for (int i = 0; i < 4; i++)
            if (!placed[i] && task_state(tasks[i]->head) != 0) placed[i] = f;
    }
    EXPECT_EQ(placed, (std::vector<int>{1, 6, 11, 1}));
    EXPECT_EQ(tasks[0]->head.screen_x, px - 24);
    // Both were placed in frame 1; the extra rise starts the fourth 24 pixels higher.
    EXPECT_EQ(tasks[3]->head.screen_y, tasks[0]->head.screen_y - 24);
    // The label placed in frame 11 is the last to end, in frame 39, well inside the 52 frames run
    // by then.
    for (int f = 0; f < 40; f++) b.frame();
    EXPECT_EQ(task_children(owner.head), 0);
}

TEST(LabelEffect, AGroupCodeInPlaceOfACombatantIdNamesNoRecord) {
    for (uint8_t code : {0x40, 0x80, 0xC0, 11}) {
        // The cast makes the trace print a number; a uint8_t would come out as a character.
        SCOPED_TRACE(int(code));
        Battlefield b;
        BattleTask& owner = b.owner_at(0, 0, 0, 1);
        BattleTask& t = b.label(2, btl_owner_code(&owner.head), 0, 1);
        // None of these codes may be used as an index to a combatant; the label must keep its own
        // position instead.
        task_children(t.head) = code;
        t.head.x = 0x90000;
        t.head.z = 0x30000;
        t.head.height = 0;
        const auto [px, py] = projected(0x90000, 0x30000, 0);
        EXPECT_EQ(b.frame().size(), 3u);
        EXPECT_EQ(t.head.x, 0x90000);  // where it was spawned
        EXPECT_EQ(t.head.screen_x, px - 24);
        EXPECT_EQ(t.head.screen_y, py);
    }
}

TEST(LabelEffect, NotDrawnWhileItWaitsToStart) {
    Battlefield b;
    BattleTask& owner = b.owner_at(0x80000, 0x60000, 0, 1);
    BattleTask& t = b.label(72, btl_owner_code(&owner.head), 0, 5);
    // With a delay of 5 the label draws nothing for four frames and appears in the fifth.
    for (int f = 1; f <= 4; f++) {
        EXPECT_TRUE(b.frame().empty()) << f;
        EXPECT_EQ(task_state(t.head), 0);
    }
    EXPECT_EQ(b.frame().size(), 3u);
}

}  // namespace

namespace {

TEST(DimmingEffectBench, BesideTheComboStrikeTheMapIsDimWhileItPlaysAndItsOwnAfter) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    for (int row = 3; row <= 14; row++)
        for (int col = 0; col < CLUT_WIDTH; col++) g_clut_backup[row][col] = g_clut_image[row][col] = 0x4210;
    b.battle.ability(3).element_flags = 0x1000;
    b.start_ability(3, 0, 3);
    EXPECT_EQ(b.count(" 1.67"), 1) << b.dump();
    b.run_frames(100);
    // 0x4210 is 16 in each channel, so after the six steps red stands at 10, and it must still be
    // there 100 frames in.
    EXPECT_EQ(g_clut_image[8][40] & 31, 10);
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    // The done bit only starts the restore, which takes several more frames, so the colours are
    // compared once the pool is idle.
    ASSERT_TRUE(b.run_until_idle(60)) << b.dump();
    for (int row = 3; row <= 14; row++)
        for (int col = 0; col < CLUT_WIDTH; col++)
            ASSERT_EQ(g_clut_image[row][col], 0x4210) << row << "," << col;
}

}  // namespace
