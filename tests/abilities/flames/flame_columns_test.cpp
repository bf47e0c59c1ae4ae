// Abilities 91 and 92: the additive cones of 91 beside 55's subtractive ones, 92's per-target
// flames 16 frames apart that mark each target once its flame has peaked and its records have
// ended, and the flame column's 28 bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/ability_helpers.h"
#include "abilities/flames/flames.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/combatants.h"
#include "platform/packets.h"
#include "support/kits/ability_bench.h"

namespace {

int lines_with(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    int n = 0;
    for (const std::string& l : lines)
        if (l[0] == 'R' && l.find(a) != std::string::npos && l.find(b) != std::string::npos) n++;
    return n;
}

std::string hex(uint16_t w) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%04X", w);
    return s;
}

TEST(Cones, The91ConesAddWhereThe55ConesSubtract) {
    struct Case {
        uint8_t launcher;
        uint16_t ability;
        uint8_t type;
        int blend, other;
        const char* mode;
    };
    for (const Case& c : {Case{65, 55, 52, 2, 1, "0x0055"}, Case{21, 91, 22, 1, 2, "0x0035"}}) {
        SCOPED_TRACE(c.ability);
        AbilityBench b;
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.start_launcher(c.launcher, 0, 3, c.ability);
        b.run_frames(30);
        int cones = 0;
        for (BattleTask* t : b.effects(c.type)) cones += task_state(t->head) != 0;
        ASSERT_GT(cones, 0);
        const std::string page = "tpage=" + hex(plat_texture_page_word(0, c.blend, 832, 256));
        const std::string other = "tpage=" + hex(plat_texture_page_word(0, c.other, 832, 256));
        EXPECT_EQ(lines_with(b.packets, "gouraud_textured_quad", page), 32 * cones);
        EXPECT_EQ(lines_with(b.packets, "gouraud_textured_quad", other), 0);
        // One draw mode per cone segment, beside the glow's eight additive ones.
        const int glow = 8;
        EXPECT_EQ(lines_with(b.packets, std::string("draw_mode tpage=") + c.mode), 32 * cones + (c.blend == 1 ? glow : 0));
        ASSERT_TRUE(b.run_until_done(300)) << b.dump();
        EXPECT_EQ(b.count("mark 3"), 1);
    }
}

struct Flames {
    AbilityBench b;
    Flames() {
        b.member(0, 0);
        for (int slot : {0, 1, 2, 5}) b.enemy(slot);
        g_enemy_combatants[1].status |= STATUS_OUT;
        b.look_down_at(4, 9);
        b.watch_sounds();
    }
};

TEST(FlameColumns, EachTargetStartsSixteenFramesLaterAndIsMarkedOnlyAtExactly128) {
    Flames f;
    f.b.start_launcher(49, 0, 0x40, 92);
    f.b.frame();
    std::vector<BattleTask*> tasks = f.b.effects(40);
    ASSERT_EQ(tasks.size(), 3u);
    std::map<BattleTask*, int> started, step, peaked, ended;
    for (BattleTask* t : tasks) step[t] = task_sub_state2(t->head);
    auto watch = [&] {
        for (BattleTask* t : tasks) {
            if (ended.count(t)) continue;
            if (!(t->head.flags & OBJ_ACTIVE)) {
                ended[t] = f.b.frames_run;
                continue;
            }
            if (!started.count(t) && task_sub_state(t->head) > 0) started[t] = f.b.frames_run;
            if (!peaked.count(t) && (task_children(t->head) & 0x80)) peaked[t] = f.b.frames_run;
        }
    };
    watch();
    while (!(g_battle_flags & BF_ACTION_DONE) && f.b.frames_run < 400) {
        f.b.frame();
        watch();
        // A task ends in the frame its last record does: no earlier, while a record is left.
        for (BattleTask* t : tasks)
            if (ended.count(t) && ended[t] == f.b.frames_run) {
                bool own_left = false;
                for (BattleTask& r : g_abl_092_pool)
                    own_left |= (r.head.flags & OBJ_ACTIVE) && r.owner == btl_owner_code(&t->head);
                EXPECT_FALSE(own_left);
            }
        // The side glows sit 16 pixels either side of their target and 12 up.
        for (BattleTask& r : g_abl_092_pool) {
            ObjectHead& h = r.head;
            if (!(h.flags & OBJ_ACTIVE) || task_state(h) != 1 || task_sub_state(h) == 0) continue;
            int16_t sx = 0, sy = 0;
            abl_project_point(h.x, h.z, h.height, &sx, &sy);
            EXPECT_EQ(h.screen_x, sx + (task_children(h) == 1 ? -16 : 16));
            EXPECT_EQ(h.screen_y, sy - 12);
        }
    }
    ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << f.b.dump();
    std::vector<int> steps, starts;
    for (BattleTask* t : tasks) {
        steps.push_back(step[t]);
        starts.push_back(started[t]);
        // The records start in the frame after they are taken; the flame peaks 12 frames later;
        // the glows fade 16 frames after that.
        EXPECT_EQ(peaked[t] - started[t], 13);
        EXPECT_GE(ended[t] - peaked[t], 16);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 5}));
    // Frames run when each took its records: 1, 17 and 33.
    EXPECT_EQ(starts, (std::vector<int>{1, 17, 33}));
    for (const char* m : {"mark 3", "mark 5", "mark 8"}) EXPECT_EQ(f.b.count(m), 1) << m;
    EXPECT_EQ(f.b.count("mark 4"), 0);
    EXPECT_EQ(f.b.count("sound 256"), 3);
}

// The mean x of the textured quads of a map-row packet list: a column and its glows are drawn
// evenly about the column's screen x.
double flame_quads_mean_x(const std::vector<std::string>& lines) {
    double sum = 0;
    int n = 0;
    for (const std::string& l : lines) {
        if (l[0] != 'R' || l.find("gouraud_textured_quad") == std::string::npos) continue;
        for (size_t at = l.find(" ("); at != std::string::npos; at = l.find(" (", at + 1)) {
            double x;
            if (std::sscanf(l.c_str() + at, " (%lf,", &x) != 1) continue;
            sum += x;
            n++;
        }
    }
    return n ? sum / n : -1000;
}

// The flames go by the rule the hit goes by: a single code means that combatant alone (an enemy or
// a member; nobody when it is out), a group its present members, everybody both sides. A lone
// target's column is drawn over it: its quads are centred on the target's screen x.
TEST(FlameColumns, TheFlamesRiseOverTheCombatantsTheCodeMeans) {
    struct Case {
        uint8_t target;
        std::vector<int> ids;
    } cases[] = {
        {5, {5}}, {0, {0}}, {4, {}}, {0x40, {3, 5, 8}}, {0xC0, {0, 3, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.target));
        Flames f;
        f.b.start_launcher(49, 0, c.target, 92);
        f.b.frame();
        std::vector<int> placed;
        for (BattleTask* t : f.b.effects(40)) {
            const uint8_t id = task_parameter(t->head);
            placed.push_back(id);
            EXPECT_EQ(t->head.x, btl_combatant_head(id)->x) << int(id);
            EXPECT_EQ(t->head.z, btl_combatant_head(id)->z) << int(id);
        }
        EXPECT_EQ(placed, c.ids);
        if (c.ids.size() == 1) {
            f.b.run_frames(8);  // the column has grown
            const ObjectHead* h = btl_combatant_head(c.ids[0]);
            int16_t sx = 0, sy = 0;
            abl_project_point(h->x, h->z, h->height, &sx, &sy);
            EXPECT_NEAR(flame_quads_mean_x(f.b.packets), sx, 1.0);
        }
        ASSERT_TRUE(f.b.run_until_done(400)) << f.b.dump();
        for (int id = 0; id < COMBATANT_COUNT; id++) {
            const bool meant = std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end();
            EXPECT_EQ(f.b.count("mark " + std::to_string(id)), meant ? 1 : 0) << id;
        }
    }
}

TEST(FlameColumns, TheColumnDrawsTwentyEightBandsAndCollapsesAtCounterZero) {
    AbilityBench b;
    b.look_down_at(4, 9);
    BattleTask t{};
    ObjectHead& h = t.head;
    h.flags = OBJ_ACTIVE;
    h.x = (4 << 16) + 0x8000;
    h.z = (9 << 16) + 0x8000;
    h.screen_x = 160;
    h.screen_y = 200;
    g_current_object = &h;
    for (uint8_t timer : {0, 1, 17, 25, 255})
        for (uint8_t counter : {0, 3}) {
            SCOPED_TRACE("timer " + std::to_string(timer) + " counter " + std::to_string(counter));
            task_timer(h) = timer;
            task_counter(h) = counter;
            plat_reset_frame_lists();
            uint8_t* at = g_prim_cursor;
            abl_draw_flame_column();
            ASSERT_EQ(g_prim_cursor - at,
                      28 * static_cast<long>(sizeof(PrimDrawMode) + 4 * sizeof(PrimGouraudTexturedQuad)));
            float low = 1e9f, high = -1e9f;
            for (int k = 0; k < 28; k++) {
                uint8_t* band = at + k * (sizeof(PrimDrawMode) + 4 * sizeof(PrimGouraudTexturedQuad));
                for (int q = 0; q < 4; q++) {
                    auto* p = reinterpret_cast<PrimGouraudTexturedQuad*>(band + sizeof(PrimDrawMode) +
                                                                          q * sizeof(PrimGouraudTexturedQuad));
                    for (float y : {p->v0.y, p->v1.y, p->v2.y, p->v3.y}) {
                        low = std::min(low, y);
                        high = std::max(high, y);
                    }
                    EXPECT_EQ(p->v1.word, plat_texture_page_word(0, 1, 832, 256));
                }
            }
            EXPECT_EQ(high, 200.0f);
            EXPECT_EQ(low, 200.0f - 28 * counter);
        }
    g_current_object = nullptr;
}

}  // namespace
