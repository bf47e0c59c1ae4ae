#include "battle/display/battle_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "battle/display/battle_display.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/rules/combatants.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "support/doubles/battle_doubles.h"
#include "support/kits/battle_harness.h"
#include "support/kits/packet_trace.h"

namespace {

std::vector<std::string> traced(const std::function<void()>& draw) {
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    draw();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

int count_containing(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

std::string clut(int attribute) {
    char s[16];
    std::snprintf(s, sizeof s, "clut=0x%04X", plat_clut_word(attribute * 16, 480));
    return s;
}

struct GaugeProbe {
    MenuWindow& w;
    int length() const { return w.bytes[BTL_PANEL_HP_LENGTH]; }
    int drain() const { return w.bytes[BTL_PANEL_HP_DRAIN]; }
    int phase() const { return w.bytes[BTL_PANEL_HP_PHASE]; }
};

TEST(BattleWindows, HpGaugeDrainsBySixteenthsFillsBySixteenthsAndANewMaximumRedrawsAtOnce) {
    BattleHarness h;
    CharacterRecord& r = h.member(0, 0, 100, 100);
    btl_open_member_window(0);
    sys_run_menu_windows();
    GaugeProbe g{g_menu_windows[13]};
    EXPECT_EQ(g.length(), 55);
    EXPECT_EQ(g_menu_windows[13].sub_state, 1);

    // A heavy hit: the bar drops at once, the drain segment shrinks by 50 / 16 = 3 a frame.
    r.hp = 10;
    sys_run_menu_windows();
    EXPECT_EQ(g.length(), 5);
    EXPECT_EQ(g.drain(), 50);
    std::vector<int> drains;
    while (g.phase() == 1 && drains.size() < 40) {
        sys_run_menu_windows();
        drains.push_back(g.drain());
    }
    EXPECT_EQ(drains.front(), 47);
    EXPECT_EQ(drains.size(), 17u);
    EXPECT_EQ(drains.back(), 0);
    EXPECT_EQ(g.length(), 5);

    // Healing: the bar grows by (55 - 5) / 16 = 3 a frame up to its length.
    r.hp = 100;
    sys_run_menu_windows();
    EXPECT_EQ(g.phase(), 2);
    sys_run_menu_windows();
    EXPECT_EQ(g.length(), 8);
    for (int i = 0; i < 30; i++) sys_run_menu_windows();
    EXPECT_EQ(g.length(), 55);
    EXPECT_EQ(g.phase(), 0);

    // A raised maximum with the HP unchanged: the new length at once, no animation.
    r.hp = 50;
    for (int i = 0; i < 30; i++) sys_run_menu_windows();
    r.current.max_hp = 200;
    sys_run_menu_windows();
    EXPECT_EQ(g.length(), 50 * 55 / 200);
    EXPECT_EQ(g.drain(), 0);
    EXPECT_EQ(g.phase(), 0);
}

TEST(BattleWindows, DrainOfOneSixteenthIsAtLeastOnePixelAndAZeroMaximumApStaysEmpty) {
    BattleHarness h;
    CharacterRecord& r = h.member(0, 0, 100, 100, 0, 0);
    btl_open_member_window(0);
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_AP_LENGTH], 0);
    r.hp = 90;  // 55 -> 49: a drain of 6, a step of 1
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_HP_DRAIN], 6);
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_HP_DRAIN], 5);
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_AP_LENGTH], 0);
}

TEST(BattleWindows, CriticalBitFollowsAQuarterOfMaximumHpWhileThePanelIsHidden) {
    BattleHarness h;
    CharacterRecord& r = h.member(0, 0, 25, 100);
    btl_open_member_window(0);
    sys_run_menu_windows();
    EXPECT_FALSE(r.status & BTL_STATUS_CRITICAL);
    r.hp = 24;
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[13].sub_state, 1);
    EXPECT_TRUE(r.status & BTL_STATUS_CRITICAL);
    r.hp = 25;
    sys_run_menu_windows();
    EXPECT_FALSE(r.status & BTL_STATUS_CRITICAL);
}

TEST(BattleWindows, MemberPanelFollowsTheTargetCursorAndGoesBackWhenItLeaves) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.member(1, 4, 50, 50);
    g_party_actors[1].head.screen_x = 200;
    g_party_actors[1].head.screen_y = 120;
    g_party_actors[1].head.facing = 1;
    btl_open_member_window(1);
    sys_run_menu_windows();
    g_input_action = btl_combatant(0).action;
    g_target_cursor_on = 1;
    g_input_action->target_code = TARGET_PARTY;
    sys_run_menu_windows();
    sys_run_menu_windows();
    MenuWindow& w = g_menu_windows[14];
    EXPECT_EQ(w.sub_state, 2);
    EXPECT_EQ(w.layer, 1);
    EXPECT_EQ(w.x, 200 + 0 - 96);  // character 4 faces 1: (0, -30), and the left side
    EXPECT_EQ(w.y, 120 - 30 + 12);
    g_input_action->target_code = 3;
    sys_run_menu_windows();
    EXPECT_EQ(w.sub_state, 1);
    EXPECT_EQ(w.layer, 0);
    g_target_cursor_on = 0;
}

TEST(StatusDisplay, ApAtExactlyAQuarterIsNoWarningOnePointLessIs) {
    struct Case {
        uint16_t ap;
        int attribute;
    };
    for (Case c : {Case{5, BTL_ATTR_NORMAL}, Case{4, BTL_ATTR_WARNING}, Case{0, BTL_ATTR_OUT}}) {
        SCOPED_TRACE(c.ap);
        BattleHarness h;
        h.member(0, 0, 50, 50, c.ap, 20);
        auto lines = traced([] { btl_draw_party_status(112, 200); });
        // "%4d" puts a one-digit value in the fourth column: m + 52 + 15, AP row y + 8.
        char at[48];
        std::snprintf(at, sizeof at, "(%d,%d,", 112 + 20 + 52 + 15, 200 + 8);
        int found = 0;
        for (const std::string& l : lines)
            if (l.find(" sprite ") != std::string::npos && l.find(at) != std::string::npos) {
                found++;
                EXPECT_NE(l.find(clut(c.attribute)), std::string::npos) << l;
            }
        EXPECT_EQ(found, 1);
    }
}

TEST(StatusDisplay, PartyPanelWidthFollowsThePartySizeAndAZeroMaximumApDrawsNoApLine) {
    BattleHarness h;
    h.member(0, 0, 50, 50, 0, 0);
    auto one = traced([] { btl_draw_party_status(112, 200); });
    EXPECT_EQ(count_containing(one, "L1 tile semi"), 1);
    EXPECT_EQ(count_containing(one, "(112,202,0.01) size=96,22"), 1);
    EXPECT_EQ(count_containing(one, "rgb=100,0,200"), 0) << "no AP line without a maximum AP";
    h.member(1, 1, 50, 50);
    h.member(2, 2, 50, 50);
    auto three = traced([] { btl_draw_party_status(18, 200); });
    EXPECT_EQ(count_containing(three, "(18,202,0.01) size=284,22"), 1);
    EXPECT_EQ(count_containing(three, "rgb=100,0,200"), 2);
}

TEST(StatusDisplay, UnknownEnemyShowsThePlaceholderAndOnlyTheHighestPanelOfAKindIsNamed) {
    BattleHarness h;
    for (int slot = 0; slot < 2; slot++) {
        EnemyCombatant& e = g_enemy_combatants[slot];
        e.head.flags = OBJ_ACTIVE;
        e.head.slot = static_cast<uint8_t>(3 + slot);
        e.seen_index = 1;
        e.hp = e.stats.max_hp = 40;
        e.name[0] = 'E';
    }
    g_enemy_combatants[1].details_known = 1;
    btl_build_enemy_name_list();
    ASSERT_EQ(g_menu_windows[12].bytes[2], 3);
    ASSERT_EQ(g_menu_windows[11].bytes[2], 4);
    EXPECT_TRUE(btl_enemy_name_shown(0));
    EXPECT_FALSE(btl_enemy_name_shown(1));
    sys_run_menu_windows();  // the panels take their gauges
    auto unknown = traced([] { btl_draw_enemy_name_panel_checked(236, 40, 3); });
    EXPECT_EQ(count_containing(unknown, "uv=236,216"), 1) << "the placeholder glyph";
    EXPECT_EQ(count_containing(unknown, "textured_quad"), 0);
    EXPECT_EQ(count_containing(unknown, "glyph"), 1) << "the named panel";
    auto known = traced([] { btl_draw_enemy_name_panel_checked(236, 60, 4); });
    EXPECT_EQ(count_containing(known, "textured_quad"), 2) << "gauge and drain";
    EXPECT_EQ(count_containing(known, "(242,70,0.01 uv=128,216) (297,70,0.01 uv=135,216)"), 1);
    EXPECT_EQ(count_containing(known, "glyph"), 0) << "the lower panel of the kind carries no name";
}

}  // namespace
