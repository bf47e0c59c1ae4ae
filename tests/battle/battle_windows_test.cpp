/*
 * Drives the battle windows through their per-frame handler and checks what they leave behind. A
 * test sets up combatants in a BattleHarness, opens or builds windows, then calls
 * sys_run_menu_windows once per frame. The result is read in two ways: from the state and bytes in
 * g_menu_windows, or from text lines made out of the ordering table that the draw filled. Set-up
 * has to come before the first frame, because a panel takes its gauge lengths when it runs. The
 * windows, actors and cursor flags are globals, so some tests put back the ones they changed.
 */
#include "battle/display/battle_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "battle/display/battle_display.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/rules/combatants.h"
#include "core/data/area_state.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/ui/menu_windows.h"
#include "core/party/item_use.h"
#include "core/ui/text.h"
#include "core/ui/text_report.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"
#include "platform/packets.h"
#include "support/doubles/text_doubles.h"
#include "support/kits/battle_harness.h"
#include "support/kits/packet_trace.h"

namespace {

// The lists are reset and the table cleared first so that the lines hold nothing but what `draw`
// adds. Linking has to follow the draw, since the trace reads the table after the layers have been
// joined into it.
std::vector<std::string> traced(const std::function<void()>& draw) {
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    draw();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

// Counts lines, not occurrences: a line that holds the part twice still adds one. Callers
// therefore pick a part that belongs to one primitive, such as a position with its size.
int count_containing(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Palettes for text attributes sit 16 apart in x on row 480, so attribute 2 gives the word for
// (32, 480). The format has to match the trace's spelling exactly, because callers search for it
// as plain text.
std::string clut(int attribute) {
    char s[16];
    std::snprintf(s, sizeof s, "clut=0x%04X", plat_clut_word(attribute * 16, 480));
    return s;
}

// Keeps a reference to the window rather than a copy, so every call reads the bytes as the latest
// frame left them.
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
    // A full gauge is 55 long: 100 x 55 / 100. The first run takes this length directly, with no
    // animation from zero.
    EXPECT_EQ(g.length(), 55);
    EXPECT_EQ(g_menu_windows[13].sub_state, 1);

    // A heavy hit: the bar drops at once, the drain segment shrinks by 50 / 16 = 3 a frame.
    r.hp = 10;
    sys_run_menu_windows();
    // 10 x 55 / 100 is 5 in whole numbers, and the 50 just lost becomes the drain segment.
    EXPECT_EQ(g.length(), 5);
    EXPECT_EQ(g.drain(), 50);
    std::vector<int> drains;
    // The cap of 40 ends the loop if the phase never leaves 1, so a broken animation fails the
    // checks below instead of hanging.
    while (g.phase() == 1 && drains.size() < 40) {
        sys_run_menu_windows();
        drains.push_back(g.drain());
    }
    EXPECT_EQ(drains.front(), 47);
    // Sixteen steps of 3 take 48 of the 50, and the seventeenth takes the last 2 and stops at 0
    // rather than going below it.
    EXPECT_EQ(drains.size(), 17u);
    EXPECT_EQ(drains.back(), 0);
    EXPECT_EQ(g.length(), 5);

    // Healing: the bar grows by (55 - 5) / 16 = 3 a frame up to its length.
    r.hp = 100;
    // This frame only notices the healing and enters phase 2. Growth starts in the frame after,
    // which gives 5 + 3 = 8.
    sys_run_menu_windows();
    EXPECT_EQ(g.phase(), 2);
    sys_run_menu_windows();
    EXPECT_EQ(g.length(), 8);
    // From 8 there are 47 left, or sixteen steps of 3 with the last one cut short. Thirty frames
    // also show that the bar stays at 55 afterwards.
    for (int i = 0; i < 30; i++) sys_run_menu_windows();
    EXPECT_EQ(g.length(), 55);
    EXPECT_EQ(g.phase(), 0);

    // A raised maximum with the HP unchanged: the new length at once, no animation.
    r.hp = 50;
    // The fall to 50 HP must be over before the maximum changes, or its drain would still show.
    // The bar goes from 55 to 27, a drain of 28 in steps of 1, so one frame to start and 28 to
    // shrink fit in the 30.
    for (int i = 0; i < 30; i++) sys_run_menu_windows();
    r.current.max_hp = 200;
    sys_run_menu_windows();
    // Comes to 13. The bar is much shorter than the 27 before, yet neither drain nor phase may
    // start, because no HP was lost.
    EXPECT_EQ(g.length(), 50 * 55 / 200);
    EXPECT_EQ(g.drain(), 0);
    EXPECT_EQ(g.phase(), 0);
}

TEST(BattleWindows, DrainOfOneSixteenthIsAtLeastOnePixelAndAZeroMaximumApStaysEmpty) {
    BattleHarness h;
    // The last two arguments are AP and maximum AP. Both are zero, so a length worked out as a
    // share of the maximum would have nothing to divide by.
    CharacterRecord& r = h.member(0, 0, 100, 100, 0, 0);
    btl_open_member_window(0);
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_AP_LENGTH], 0);
    r.hp = 90;  // 55 -> 49: a drain of 6, a step of 1
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_HP_DRAIN], 6);
    // 6 / 16 is 0 in whole numbers. Without the lower limit of 1 the segment would stay at 6 for
    // good.
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_HP_DRAIN], 5);
    EXPECT_EQ(g_menu_windows[13].bytes[BTL_PANEL_AP_LENGTH], 0);
}

// The bit is kept up to date by the window's own frame and not by whatever changes the HP, so it
// must also work in sub-state 1, where the panel is not shown. The limit is strict: 25 of 100 is
// not critical, 24 is, and a return to 25 clears the bit again.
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

// In sub-state 2 the panel stands beside the actor on layer 1, and in sub-state 1 it is back home
// on layer 0. Which one applies depends on the cursor flag together with the target code of the
// action being entered.
TEST(BattleWindows, MemberPanelFollowsTheTargetCursorAndGoesBackWhenItLeaves) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.member(1, 4, 50, 50);
    g_party_actors[1].head.screen_x = 200;
    g_party_actors[1].head.screen_y = 120;
    g_party_actors[1].head.facing = 1;
    btl_open_member_window(1);
    sys_run_menu_windows();
    // The panels look up the target through this pointer, so it must point at a live action before
    // the cursor is switched on.
    g_input_action = btl_combatant(0).action;
    g_target_cursor_on = 1;
    g_input_action->target_code = TARGET_PARTY;
    sys_run_menu_windows();
    sys_run_menu_windows();
    // Member panels start at window 13, so member 1 has window 14.
    MenuWindow& w = g_menu_windows[14];
    EXPECT_EQ(w.sub_state, 2);
    EXPECT_EQ(w.layer, 1);
    // The sums are 200 + 0 - 96 = 104 here and 120 - 30 + 12 = 102 for y.
    EXPECT_EQ(w.x, 200 + 0 - 96);  // character 4 faces 1: (0, -30), and the left side
    EXPECT_EQ(w.y, 120 - 30 + 12);
    // Combatant numbers from 3 up are enemies, so the cursor is still on but has left the party.
    g_input_action->target_code = 3;
    sys_run_menu_windows();
    EXPECT_EQ(w.sub_state, 1);
    EXPECT_EQ(w.layer, 0);
    // The flag is a global and would otherwise still be on for tests that run later in the same
    // process.
    g_target_cursor_on = 0;
}

TEST(StatusDisplay, ApAtExactlyAQuarterIsNoWarningOnePointLessIs) {
    struct Case {
        uint16_t ap;
        int attribute;
    };
    // With a maximum of 20 the quarter is 5. AP 5 is still normal, 4 is a warning, and 0 has an
    // attribute of its own instead of counting as a very low warning.
    for (Case c : {Case{5, BTL_ATTR_NORMAL}, Case{4, BTL_ATTR_WARNING}, Case{0, BTL_ATTR_OUT}}) {
        SCOPED_TRACE(c.ap);
        BattleHarness h;
        h.member(0, 0, 50, 50, c.ap, 20);
        auto lines = traced([] { btl_draw_party_status(112, 200); });
        // "%4d" puts a one-digit value in the fourth column: m + 52 + 15, AP row y + 8.
        char at[48];
        // Works out to "(199,208,". The trailing comma keeps a longer y such as 2080 from
        // matching.
        std::snprintf(at, sizeof at, "(%d,%d,", 112 + 20 + 52 + 15, 200 + 8);
        int found = 0;
        for (const std::string& l : lines)
            if (l.find(" sprite ") != std::string::npos && l.find(at) != std::string::npos) {
                found++;
                EXPECT_NE(l.find(clut(c.attribute)), std::string::npos) << l;
            }
        // Without this count the test would pass when no digit was drawn there at all, since the
        // palette check sits inside the loop.
        EXPECT_EQ(found, 1);
    }
}

// The panel is 96 wide for one member and 284 for three, which is 94 more for each member added.
// The x values passed in keep it centred on 160: 112 + 96 / 2 and 18 + 284 / 2.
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
    // Two lines for three members: the first still has a maximum AP of zero, while the other two
    // have the harness's default.
    EXPECT_EQ(count_containing(three, "rgb=100,0,200"), 2);
}

TEST(StatusDisplay, UnknownEnemyShowsThePlaceholderAndOnlyTheHighestPanelOfAKindIsNamed) {
    BattleHarness h;
    for (int slot = 0; slot < 2; slot++) {
        EnemyCombatant& e = g_enemy_combatants[slot];
        e.head.flags = OBJ_ACTIVE;
        e.head.slot = static_cast<uint8_t>(3 + slot);
        // The same seen_index makes both enemies one kind, so one name has to serve both panels.
        e.seen_index = 1;
        e.hp = e.stats.max_hp = 40;
        e.name[0] = 'E';
    }
    g_enemy_combatants[1].details_known = 1;
    btl_build_enemy_name_list();
    // Byte 2 of an enemy panel holds its combatant number. Windows are handed out downwards, so
    // the first enemy gets 12 and the second 11.
    ASSERT_EQ(g_menu_windows[12].bytes[2], 3);
    ASSERT_EQ(g_menu_windows[11].bytes[2], 4);
    // This call takes the enemy slot, 0 or 1, while the panel drawing below takes the combatant
    // number, 3 or 4.
    EXPECT_TRUE(btl_enemy_name_shown(0));
    EXPECT_FALSE(btl_enemy_name_shown(1));
    sys_run_menu_windows();  // the panels take their gauges
    auto unknown = traced([] { btl_draw_enemy_name_panel_checked(236, 40, 3); });
    EXPECT_EQ(count_containing(unknown, "uv=236,216"), 1) << "the placeholder glyph";
    // While the details are unknown no gauge is drawn, so its length cannot give the HP away.
    EXPECT_EQ(count_containing(unknown, "textured_quad"), 0);
    EXPECT_EQ(count_containing(unknown, "glyph"), 1) << "the named panel";
    auto known = traced([] { btl_draw_enemy_name_panel_checked(236, 60, 4); });
    EXPECT_EQ(count_containing(known, "textured_quad"), 2) << "gauge and drain";
    // The gauge runs from x 242 to 297, the full 55 for 40 of 40 HP. It starts 6 right of and 10
    // below the position passed in.
    EXPECT_EQ(count_containing(known, "(242,70,0.01 uv=128,216) (297,70,0.01 uv=135,216)"), 1);
    EXPECT_EQ(count_containing(known, "glyph"), 0) << "the lower panel of the kind carries no name";
}

// A name a battle panel draws that holds nothing is named on standard error, once for the run
// however often it is drawn; the name of an enemy whose panel does not show it is never named.
TEST(StatusDisplay, AnEmptyNameIsNamedOnceAsItIsDrawnAndAHiddenOneNever) {
    // One way of drawing a name, paired with the step that empties that name and the text expected
    // on standard error.
    struct Case {
        const char* what;
        std::function<void()> empty;  // gives the drawn name nothing
        std::function<void()> draw;
        const char* line;
    };
    const Case cases[] = {
        {"a command's name", [] { g_command_names[2][0] = 0; }, [] { btl_draw_caption_box(2); },
         "tarn: table BTLCMDS.TBL entry 2 is empty\n"},
        {"a member in the status panel", [] { g_party_actors[1].character.name[0] = 0; },
         [] { btl_draw_party_status(65, 200); }, "tarn: character name 4 is empty\n"},
        {"a member's own panel", [] { g_party_actors[0].character.name[0] = 0; },
         [] { btl_draw_member_panel(40, 40, 0); }, "tarn: character name 3 is empty\n"},
        {"an enemy's panel over it", [] { g_enemy_combatants[1].name[0] = 0; },
         [] { btl_draw_enemy_name_panel(40, 40, 4); }, "tarn: area 6 enemy 5's name is empty\n"},
        {"the panel that names an enemy's kind", [] { g_enemy_combatants[0].name[0] = 0; },
         [] { btl_draw_enemy_name_panel_checked(236, 40, 3); }, "tarn: area 6 enemy 2's name is empty\n"},
        {"a panel that leaves the kind's name to another", [] { g_enemy_combatants[1].name[0] = 0; },
         [] { btl_draw_enemy_name_panel_checked(236, 60, 4); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        g_area_number = 6;
        // Three bytes copy the terminator as well. All names start out filled, so a report can
        // only be about the one the case empties.
        for (int i = 0; i < COMMAND_NAME_COUNT; i++) std::memcpy(g_command_names[i], "AB", 3);
        for (int slot = 0; slot < 2; slot++) {
            h.member(slot, 0, 50, 50);
            std::memcpy(g_party_actors[slot].character.name, "AB", 3);
            // These become 3 and 4, the numbers the messages about character names carry.
            g_party_actors[slot].record_index = static_cast<uint8_t>(3 + slot);
            EnemyCombatant& e = g_enemy_combatants[slot];
            e.head.flags = OBJ_ACTIVE;
            e.head.slot = static_cast<uint8_t>(3 + slot);
            e.seen_index = 1;  // one kind: the higher panel names it
            e.hp = e.stats.max_hp = 40;
            // Gives 2 and 5, which differ from both the slots and the combatant numbers. The
            // message therefore shows that it names the enemy's data number.
            e.enemy_data = static_cast<uint8_t>(2 + 3 * slot);
            std::memcpy(e.name, "AB", 3);
        }
        // Which panel carries the kind's name is settled here, so both enemies must be complete
        // first.
        btl_build_enemy_name_list();
        // Drawing goes through traced so that repeated draws start from fresh lists instead of
        // piling up in one frame.
        expect_named_once_when_emptied([&c] { traced(c.draw); }, c.empty, c.line);
    }
    // Names already reported are remembered for the whole run, so they are forgotten here and a
    // later test can expect its own report.
    sys_forget_missing_texts();
    g_area_number = 0;
}

// Out of action counts a slot no longer in use: a runaway's panel leaves once its gauge is still,
// as a defeated enemy's does.
TEST(BattleWindows, AnEnemyPanelLeavesWithItsEnemyDefeatedOrRunAway) {
    for (bool ran : {false, true}) {
        SCOPED_TRACE(ran ? "ran away" : "defeated");
        BattleHarness h;
        EnemyCombatant& e = g_enemy_combatants[0];
        e.head.flags = OBJ_ACTIVE;
        e.head.slot = 3;
        e.seen_index = 1;
        e.hp = e.stats.max_hp = 40;
        btl_build_enemy_name_list();
        sys_run_menu_windows();
        ASSERT_EQ(g_menu_windows[12].sub_state, 1);
        if (ran) {
            e.head.flags = 0;  // the runaway's end frees the slot and leaves its HP
        } else {
            e.hp = 0;
            e.status = STATUS_OUT;
        }
        // Runs until the panel reaches sub-state 3, the one it ends in. With the limit of 40
        // frames a panel that never leaves fails the next check instead of looping for ever.
        for (int frame = 0; frame < 40 && g_menu_windows[12].sub_state != 3; frame++) sys_run_menu_windows();
        EXPECT_EQ(g_menu_windows[12].sub_state, 3);
        // The window may still be run after it has left, so this looks for the panel's own frame
        // size in one more frame.
        EXPECT_EQ(count_containing(traced([] { sys_run_menu_windows(); }), "size=76,17"), 0) << "no panel drawn";
    }
}

TEST(BattleWindows, TargetingAllEnemiesBringsEveryPanelToItsEnemyAndAMemberSendsThemHome) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    for (int slot = 0; slot < 2; slot++) {
        EnemyCombatant& e = g_enemy_combatants[slot];
        e.head.flags = OBJ_ACTIVE;
        e.head.slot = static_cast<uint8_t>(3 + slot);
        e.head.screen_x = static_cast<int16_t>(100 + 50 * slot);
        e.head.screen_y = 90;
        e.head.facing = 0;
        // Different seen_index values make these two kinds, unlike the tests where two enemies
        // share a name.
        e.seen_index = static_cast<uint8_t>(1 + slot);
        e.hp = e.stats.max_hp = 40;
    }
    btl_build_enemy_name_list();
    sys_run_menu_windows();
    // Remembered before the cursor comes on, because the same fields hold the position beside the
    // enemy while it is targeted.
    const int16_t home_x = g_menu_windows[12].x, home_y = g_menu_windows[12].y;
    g_input_action = btl_combatant(0).action;
    g_input_action->target_code = TARGET_ENEMIES;
    g_target_cursor_on = 1;
    sys_run_menu_windows();
    sys_run_menu_windows();
    for (int slot = 11; slot <= 12; slot++) {
        SCOPED_TRACE(slot);
        const MenuWindow& w = g_menu_windows[slot];
        // Byte 2 is the combatant number, and taking 3 off gives the enemy slot. The panel is
        // matched to its enemy this way, whatever the window order.
        const EnemyCombatant& e = g_enemy_combatants[w.bytes[2] - 3];
        EXPECT_EQ(w.sub_state, 2);
        EXPECT_EQ(w.x, e.head.screen_x + e.effect_offset_x + 21);
        EXPECT_EQ(w.y, e.head.screen_y + e.effect_offset_y + 12);
    }
    // Code 0 is the first party member, so the cursor stays on and only the target changes.
    g_input_action->target_code = 0;
    sys_run_menu_windows();
    EXPECT_EQ(g_menu_windows[12].sub_state, 1);
    EXPECT_EQ(g_menu_windows[12].x, home_x);
    EXPECT_EQ(g_menu_windows[12].y, home_y);
    EXPECT_EQ(g_menu_windows[11].sub_state, 1);
    g_target_cursor_on = 0;
}

// The x of the first corner of every glyph drawn.
std::vector<int> glyph_xs(const std::vector<std::string>& lines) {
    std::vector<int> xs;
    for (const std::string& l : lines) {
        const size_t at = l.find("glyph_quad");
        // Lines that draw no glyph are skipped, so the result keeps the order of the trace and has
        // one entry per glyph.
        if (at == std::string::npos) continue;
        int x = 0;
        if (std::sscanf(l.c_str() + l.find(" (", at), " (%d,", &x) == 1) xs.push_back(x);
    }
    return xs;
}

TEST(BattleWindows, SmallCaptionCentresItsTextInTheBoxOfItsStyle) {
    BattleHarness h;
    static const uint8_t two[] = {'A', 'B', 0};
    btl_open_caption_window(1);
    btl_open_caption(1, 0, 0, 30, two);
    // The caption has to be chosen before the windows run, since the small window draws the slot
    // that this update hands it.
    btl_captions_update();
    auto narrow = traced([] { sys_run_menu_windows(); });
    EXPECT_EQ(count_containing(narrow, "L1 tile semi"), 1);
    EXPECT_EQ(count_containing(narrow, "(124,44,0.01) size=72,15"), 1);
    EXPECT_EQ(count_containing(narrow, "L1 flat_line"), 4);
    const std::vector<int> at = glyph_xs(narrow);
    ASSERT_EQ(at.size(), 2u);
    // The box holds six glyphs of 12 pixels, 72 in all. Two glyphs leave four spare cells, and
    // half of that space is 4 x 6 = 24, so the text starts at 148.
    EXPECT_EQ(at[0], 124 + (6 - 2) * 6);

    // Opened captions take slots from 2 up, so this is the one on screen. The new style shows in
    // the next draw without another caption update.
    g_captions[2].style = 1;
    auto medium = traced([] { sys_run_menu_windows(); });
    EXPECT_EQ(count_containing(medium, "(108,44,0.01) size=104,15"), 1);
    const std::vector<int> at_medium = glyph_xs(medium);
    ASSERT_EQ(at_medium.size(), 2u);
    // Comes to 150. The wider box starts further left, at 108, and has its own offset for the
    // text.
    EXPECT_EQ(at_medium[0], 124 - 2 * 6 + 38);
}

TEST(BattleWindows, PartyStatusSlidesUpToTwoHundredAndTheCommandIconsZoomIn) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    h.member(1, 1, 50, 50);
    btl_open_party_status_window(0);
    // Two members make the panel 96 + 94 = 190 wide, and 65 + 95 puts its middle on 160.
    EXPECT_EQ(g_menu_windows[1].x, 65);
    std::fill(std::begin(g_command_icon_size), std::end(g_command_icon_size), 16);
    btl_open_command_icons_window(0);
    int frames = 0;
    while (g_menu_windows[1].sub_state == 0 && frames < 20) {
        sys_run_menu_windows();
        frames++;
    }
    // Both windows run in these frames, so the icons have already taken ten of their steps when
    // the panel arrives.
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(g_menu_windows[1].y, 200);
    while (g_menu_windows[2].sub_state == 0 && frames < 40) {
        sys_run_menu_windows();
        frames++;
    }
    // The counter is not reset between the loops, so 17 is the time from opening and not from the
    // panel's arrival.
    EXPECT_EQ(frames, 17);  // 16 steps down, then the frame that finds size 0
    g_command_cursor = 0;
    for (int i = 0; i < 6; i++) sys_run_menu_windows();
    EXPECT_EQ(g_command_icon_size[0], 8) << "the highlighted icon grows to 8";
    EXPECT_EQ(g_command_icon_size[1], 0);
}

TEST(ResultWindows, MoneyLevelsAndDropsDrawWhereTheyBelong) {
    BattleHarness h;
    h.member(0, 0, 50, 50);
    // Ties the actor to the first character record, whose level decides what the results window
    // shows.
    g_party_actors[0].record_index = 0;
    g_character_records[0].level = 99;
    g_money = 1234;
    ASSERT_NE(sys_open_menu_window(1, 4), MENU_OPEN_REFUSED);
    g_menu_windows[1].state = 5;
    auto money = traced([] { sys_run_menu_windows(); });
    EXPECT_EQ(g_menu_windows[1].sub_state, 1);
    EXPECT_EQ(count_containing(money, "(110,42,0.01) size=104,15"), 1) << "the medium frame";
    // "%7d" of 1234 is three spaces and four digits, and the spaces produce no sprite.
    EXPECT_EQ(count_containing(money, " sprite "), 4) << "four digits of \"%7d\"";

    g_menu_windows[1].state = 4;
    // The window takes the height of its frame from this byte, so it is set before the draw.
    g_menu_windows[1].bytes[BTL_RESULT_HEIGHT] = 20;
    auto levels = traced([] { sys_run_menu_windows(); });
    EXPECT_EQ(count_containing(levels, "(20,42,0.01) size=280,20"), 1) << "the results frame";
    EXPECT_EQ(count_containing(levels, " sprite "), 0) << "a member at level 99 shows no next level";

    g_character_records[0].level = 10;
    auto below = traced([] { sys_run_menu_windows(); });
    EXPECT_EQ(count_containing(below, "(133,45,"), 1) << "\"%2d\" of the next level, a pixel below the row";

    // The experience still needed stands in six columns from 227; without level rows they hold
    // the camp's dashes.
    auto needed_column = [](const std::vector<std::string>& lines) {
        // Collects the lines at the six columns 227, 239 and so on up to 287, which are 12 apart.
        // Comparing whole lines also compares the glyph drawn in each.
        std::vector<std::string> out;
        for (const std::string& l : lines)
            for (int x = 227; x < 227 + 6 * 12; x += 12)
                if (l.find("(" + std::to_string(x) + ",45,") != std::string::npos) out.push_back(l);
        return out;
    };
    // Draws the dashes directly as a pattern to compare with. The call uses y 44 and the trace
    // shows 45, the same one-pixel shift as in the results row.
    const auto dashes = needed_column(traced([] { sys_draw_ascii_large(227, 44, 0, "------"); }));
    ASSERT_EQ(dashes.size(), 6u);
    EXPECT_NE(needed_column(below), dashes) << "a member with rows shows a number";
    // Setting the count to zero makes the level table look empty without touching its rows. The
    // old count goes back right after the check.
    const int records = g_level_table_records;
    g_level_table_records = 0;
    EXPECT_EQ(needed_column(traced([] { sys_run_menu_windows(); })), dashes) << "a member without level rows";
    g_level_table_records = records;

    ASSERT_NE(sys_open_menu_window(21, 4), MENU_OPEN_REFUSED);
    MenuWindow& d = g_menu_windows[21];
    d.state = 1;
    d.x = 20;
    d.y = 100;
    d.bytes[BTL_RESULT_HEIGHT] = 30;
    g_drop_count = 3;
    g_drop_items[0] = 0x0001;
    g_drop_counts[0] = 1;
    g_drop_items[1] = 0x0002;
    g_drop_counts[1] = 5;
    g_drop_items[2] = 0x0003;
    g_drop_counts[2] = 2;
    // The results window is switched off so that its frame and digits do not mix with those of the
    // drops.
    g_menu_windows[1].active = 0;
    auto drops = traced([] { sys_run_menu_windows(); });
    EXPECT_EQ(count_containing(drops, "(20,102,0.01) size=280,30"), 1);
    // Counts above 1 print "*%2d" at x + 109 of their entry: entries 1 (right column) and 2.
    EXPECT_EQ(count_containing(drops, "(" + std::to_string(20 + 138 + 5 + 109) + ",106,"), 1);
    // Entry 2 starts the second row, 13 pixels below the first, back in the left column at x 134.
    EXPECT_EQ(count_containing(drops, "(" + std::to_string(20 + 5 + 109) + ",119,"), 1);
    EXPECT_EQ(count_containing(drops, "(" + std::to_string(20 + 5 + 109) + ",106,"), 0) << "a single item has no count";
    g_drop_count = 0;
}

}  // namespace
