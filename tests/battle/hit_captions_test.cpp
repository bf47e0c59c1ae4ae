// A lethal and a critical hit by a party member, fought through the battle frame: what reaches
// the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "core/data/area_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"
#include "support/kits/effects_kit.h"

namespace {

constexpr uint16_t kConfirm = 0x0020;
const char* const kCaptionBox = "L1 tile semi rgb=0,0,0 (124,44,0.01) size=72,15";  // window 4, narrow
const char* const kFlash = " (0,0,0.01) size=321,241";

int count_containing(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

bool caption_open(const uint8_t* text) {
    for (const BattleCaption& c : g_captions)
        if (c.used && c.kind == 1 && c.text == text) return true;
    return false;
}

// Member 0 attacks the one enemy (id 3) in round 1 (confirm on the attack command, confirm on the
// target the cursor starts on), on raised ground under a view that sees them both; the draw pass
// draws sprites.
struct Attack {
    BattleHarness h;
    explicit Attack(uint8_t critical_pct) {
        CharacterRecord& r = h.member(0, 0, 200, 200);
        stat_hit_pct(r.current) = 100;
        stat_critical_pct(r.current) = critical_pct;
        r.base = r.current;
        h.enemy_data(0, 1, 500, KIT_OTHER_SHEET);
        h.encounter(0, 0);
        g_area_number = 0;
        for (int file : {209, 349}) h.expect_load(file);
        g_button_map[BUTTON_CONFIRM] = kConfirm;
        h.raised_ground(64);
        g_view_target_x = g_view_target_z = 0x80000;
        fld_init_map();
        g_field_draw_flags = 0x02;  // the draw pass's sprites, not the map
    }
    bool to_actions() {
        if (!h.run_until([] { return g_battle_phase == 1 && g_battle_subphase == 2; }, 300)) return false;
        std::vector<uint16_t> pad(h.frames_run, 0);
        for (uint16_t word : {kConfirm, uint16_t{0}, uint16_t{0}, uint16_t{0}, kConfirm}) pad.push_back(word);
        h.pad_script(pad);
        return h.run_until([] { return g_battle_phase == 3; }, 120);
    }
};

// The screen y of the enemy's sprite (its sheet's page 9) in a frame's trace; -999 when none.
float enemy_sprite_y(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        float x, y;
        if (l.find("attr=0x0009") != std::string::npos && std::sscanf(l.c_str(), "L%*d part_sprite rgb=%*u,%*u,%*u at=%f,%f", &x, &y) == 2)
            return y;
    }
    return -999;
}

TEST(HitCaptions, ALethalHitOpensItsCaptionInTheCaptionWindow) {
    Attack a(0);
    ASSERT_TRUE(a.to_actions());
    g_enemy_combatants[0].condition |= COND_LETHAL;  // the round's command input cleared it
    ASSERT_TRUE(a.h.run_until([] { return g_enemy_combatants[0].hp == 0; }, 120));
    EXPECT_EQ(g_menu_windows[4].sub_state, 1);
    EXPECT_TRUE(caption_open(btl_fixed_caption(9)));
    const std::vector<std::string> shown = a.h.traced_frame();
    EXPECT_EQ(count_containing(shown, kCaptionBox), 1) << a.h.dump();
}

// Levels 0, 8, 16, 24, 16, 8 of the party side's grey, added to the screen; the camera 256 units
// lower each of the first three frames and higher each of the last three, which the sprites
// show a frame later (the camera is built before the tasks run): the enemy rises on screen for
// three frames and comes back over three.
TEST(HitCaptions, ACriticalHitShowsItsCaptionTheFlashAndTheCameraJolt) {
    Attack a(100);
    ASSERT_TRUE(a.to_actions());
    std::vector<std::string> before;
    for (int n = 0; n < 200 && count_containing(before, kFlash) == 0; n++) before = a.h.traced_frame();
    ASSERT_EQ(count_containing(before, kFlash), 1) << a.h.dump();
    const int32_t rest_view = g_view_height + 256;
    std::vector<std::vector<std::string>> frames = {before};
    for (int i = 0; i < 6; i++) frames.push_back(a.h.traced_frame());
    EXPECT_TRUE(caption_open(btl_fixed_caption(7)));
    const int grey[6] = {0, 64, 128, 192, 128, 64};
    std::vector<float> ys;
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        const std::vector<std::string>& t = frames[i];
        ys.push_back(enemy_sprite_y(t));
        EXPECT_EQ(count_containing(t, kCaptionBox), 1);
        if (i == 6) {
            EXPECT_EQ(count_containing(t, kFlash), 0);
            continue;
        }
        char flash[96];
        std::snprintf(flash, sizeof flash, "L1 tile semi rgb=%d,%d,%d%s", grey[i], grey[i], grey[i], kFlash);
        ASSERT_EQ(count_containing(t, flash), 1);
        // Its draw mode right before it: blend mode 1, added.
        const auto at = std::find_if(t.begin(), t.end(), [&](const std::string& l) { return l.find(kFlash) != std::string::npos; });
        ASSERT_NE(at, t.begin());
        EXPECT_NE((at - 1)->find("L1 draw_mode tpage=0x002F"), std::string::npos) << *(at - 1);
    }
    EXPECT_EQ(g_view_height, rest_view);
    EXPECT_LT(ys[1], ys[0]);
    EXPECT_LT(ys[2], ys[1]);
    EXPECT_LT(ys[3], ys[2]);
    EXPECT_FLOAT_EQ(ys[4], ys[2]);
    EXPECT_FLOAT_EQ(ys[5], ys[1]);
    EXPECT_FLOAT_EQ(ys[6], ys[0]);
}

}  // namespace
