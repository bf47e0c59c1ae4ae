// The dragon gene menu's windows (menu window type 5) as the scheduler draws them: each slide
// stops at its end, a slide out closes its window, the grid panel's cost turns to palette 7 when
// the member's AP is short, and the lists show their records' form pictures and costs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/display/battle_windows.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/menus/dragon_menu.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/party/party_actor.h"
#include "platform/packets.h"
#include "support/kits/battle_harness.h"
#include "support/kits/packet_trace.h"

namespace {

constexpr int NOT_DRAWN = -9999;

std::vector<std::string> traced() {
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    sys_run_menu_windows();
    plat_link_layers_into_ot();
    return trace_ordering_table(&g_cur_frame->ot);
}

// The frame glyphs of the alternate set (8 x 8 sprites of their colour table) on row `y`: the
// leftmost one is the window's corner. NOT_DRAWN when there is none.
int corner_x(const std::vector<std::string>& lines, int y) {
    int best = NOT_DRAWN;
    for (const std::string& l : lines) {
        if (l.find(" sprite ") == std::string::npos || l.find("clut=0x784B size=8,8") == std::string::npos) continue;
        int x, ly;
        const size_t at = l.find(" (");
        if (std::sscanf(l.c_str() + at, " (%d,%d,", &x, &ly) == 2 && ly == y && (best == NOT_DRAWN || x < best)) best = x;
    }
    return best;
}

// The corner's x over `frames` frames of the scheduler.
std::vector<int> corners(int frames, int y) {
    std::vector<int> xs;
    for (int i = 0; i < frames; i++) xs.push_back(corner_x(traced(), y));
    return xs;
}

MenuWindow& open(int slot, uint8_t state, int16_t x, int16_t y) {
    MenuWindow& w = g_menu_windows[slot];
    w.active = 1;
    w.type = 5;
    w.state = state;
    w.sub_state = 0;
    w.x = x;
    w.y = y;
    w.word[0] = w.word[1] = 0;
    return w;
}

struct Windows {
    BattleHarness h;
    Windows() {
        h.member(0, 0, 50, 50, 10, 10);
        g_input_member_id = 0;
        for (GeneCombo& c : g_gene_history) c = GeneCombo{{255, 255, 255}, 255};
        for (GeneCombo& c : g_gene_registry) c = GeneCombo{{255, 255, 255}, 255};
    }
};

TEST(GeneWindows, TheGridPanelSlidesInFromEitherSideAndOutAgainAndCloses) {
    Windows f;
    MenuWindow& w = open(21, GENE_WINDOW_GRID, 322, 63);
    EXPECT_EQ(corners(11, 63), (std::vector<int>{322, 290, 258, 226, 194, 162, 130, 98, 66, 66, 66}));
    w.sub_state = 2;
    EXPECT_EQ(corners(9, 63), (std::vector<int>{98, 130, 162, 194, 226, 258, 290, NOT_DRAWN, NOT_DRAWN}));
    EXPECT_FALSE(w.active);
    open(21, GENE_WINDOW_GRID, -190, 63).bytes[GENE_SLIDE_FROM_LEFT] = 1;
    const std::vector<int> in = corners(10, 63);
    EXPECT_EQ(in.front(), -190);
    EXPECT_EQ(in.back(), 66);
    w.sub_state = 2;
    const std::vector<int> out = corners(9, 63);
    EXPECT_EQ(out[0], 34);
    EXPECT_EQ(out.back(), NOT_DRAWN);
    EXPECT_FALSE(w.active);
}

TEST(GeneWindows, TheListsSlideToTheirStopsAsideAndBackAndClose) {
    Windows f;
    MenuWindow& history = open(18, GENE_WINDOW_HISTORY, -165, 63);
    EXPECT_EQ(corners(10, 63), (std::vector<int>{-165, -133, -101, -69, -37, -5, 27, 59, 91, 91}));
    EXPECT_EQ(history.word[GENE_LIST_COUNT], 6);
    history.sub_state = 3;  // aside for the registry
    EXPECT_EQ(corners(4, 63), (std::vector<int>{59, 27, 17, 17}));
    history.sub_state = 4;
    EXPECT_EQ(corners(4, 63), (std::vector<int>{49, 81, 91, 91}));
    history.sub_state = 2;
    const std::vector<int> out = corners(9, 63);
    EXPECT_EQ(out[0], 59);
    EXPECT_EQ(out.back(), NOT_DRAWN);
    EXPECT_FALSE(history.active);

    MenuWindow& registry = open(19, GENE_WINDOW_REGISTRY, 347, 63);
    EXPECT_EQ(corners(10, 63).back(), 91);
    EXPECT_EQ(registry.word[GENE_LIST_COUNT], 12);
    registry.sub_state = 2;
    EXPECT_EQ(corners(9, 63).back(), NOT_DRAWN);
    EXPECT_FALSE(registry.active);

    MenuWindow& target = open(19, GENE_WINDOW_REGISTRY_TARGET, 347, 63);
    EXPECT_EQ(corners(7, 63), (std::vector<int>{347, 315, 283, 251, 219, 187, 163}));
    target.sub_state = 2;
    EXPECT_EQ(corners(6, 63), (std::vector<int>{195, 227, 259, 291, NOT_DRAWN, NOT_DRAWN}));
    EXPECT_FALSE(target.active);
}

// The bar comes down to 41 and goes back up to -23, where it stays open.
TEST(GeneWindows, TheModeBarComesDownAndGoesBackUp) {
    Windows f;
    MenuWindow& w = open(17, GENE_WINDOW_MODES, 0, 0);
    g_gene_mode_cursor = GENE_MODE_NEW;
    std::vector<int> ys;
    for (int i = 0; i < 6; i++) {
        traced();
        ys.push_back(w.y);
    }
    EXPECT_EQ(ys, (std::vector<int>{-23, -7, 9, 25, 41, 41}));
    EXPECT_EQ(w.x, 90);
    w.sub_state = 2;
    for (int i = 0; i < 5; i++) traced();
    EXPECT_EQ(w.y, -23);
    EXPECT_TRUE(w.active);
}

// The cost and a record's "AP%2d" go to palette 7 when the member has less AP than they ask.
TEST(GeneWindows, CostsTheMemberCannotPayAreGreyed) {
    Windows f;
    g_gene_history[0] = GeneCombo{{0, 1, 255}, 5};    // 10 AP
    g_gene_history[1] = GeneCombo{{17, 255, 255}, 8};  // 40 AP
    MenuWindow& w = open(18, GENE_WINDOW_HISTORY, 91, 63);
    w.sub_state = 1;
    const std::vector<std::string> lines = traced();
    int pictures = 0;
    for (const std::string& l : lines) pictures += l.find("size=40,24") != std::string::npos;
    EXPECT_EQ(pictures, 2) << "the two records' form pictures";
    char form_5[40], form_8[40];
    std::snprintf(form_5, sizeof form_5, "clut=0x%04X size=40,24", plat_clut_word(10 * 16, 506));
    std::snprintf(form_8, sizeof form_8, "clut=0x%04X size=40,24", plat_clut_word(12 * 16, 506));
    int found = 0;
    for (const std::string& l : lines) found += (l.find(form_5) != std::string::npos) + (l.find(form_8) != std::string::npos);
    EXPECT_EQ(found, 2) << "pictures 10 and 12 of forms 5 and 8";
    // "AP10" at (179, 108) in palette 0 and "AP40" at (179, 140) in palette 7: the small ASCII
    // printer takes the palette as the colour table.
    auto palette_at = [&](int x, int y) {
        char at[24];
        std::snprintf(at, sizeof at, " (%d,%d,", x, y);
        for (const std::string& l : lines)
            if (l.find(" sprite") != std::string::npos && l.find(at) != std::string::npos) return l;
        return std::string();
    };
    const std::string affordable = palette_at(91 + 88, 63 + 45), dear = palette_at(91 + 88, 63 + 32 + 45);
    ASSERT_FALSE(affordable.empty());
    ASSERT_FALSE(dear.empty());
    EXPECT_NE(affordable.substr(affordable.find("clut=")), dear.substr(dear.find("clut=")));
}

}  // namespace
