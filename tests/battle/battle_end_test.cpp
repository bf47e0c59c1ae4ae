// The battle end: the common end, the victory's reward screens, the defeat's game-over screen
// up to the restart of the game thread, the escape and the tear-down, on random battles against
// one generic enemy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "battle/actors/party_actors.h"
#include "battle/display/battle_display.h"
#include "battle/display/battle_windows.h"
#include "battle/display/captions.h"
#include "battle/flow/battle_flow.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/battle_rules.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/item_use.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "core/ui/message_window.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "platform/packets.h"
#include "platform/threads.h"
#include "support/kits/battle_harness.h"
#include "support/kits/packet_trace.h"

namespace {

constexpr uint16_t BUTTON = PAD_CROSS;

// Members have to be in place before this call, and stored with store_records where a test
// compares the lasting records.
void start(BattleHarness& h) {
    h.enemy_data(0, 1, 300);
    h.encounter(0, 0);
    ASSERT_TRUE(h.run_until([] { return g_battle_phase == 1; }, 200));
}

// The round end finds the battle over.
void end_battle(uint8_t over) {
    g_battle_over = over;
    g_battle_phase = 4;
    g_battle_subphase = 2;
    g_battle_step = 0;
}

// A button pressed every other frame from now on: every wait for a press or a hold passes, and
// a count-up gives its rest at once.
void keep_pressing(BattleHarness& h, int frames) {
    // The script is counted from the harness's first frame, so frames already run get zeros and
    // the presses begin with the next one.
    std::vector<uint16_t> words(static_cast<size_t>(h.frames_run), 0);
    // The button is let go between presses because a steady hold would count as a single new
    // press.
    for (int i = 0; i < frames; i++) words.push_back(i % 2 == 0 ? BUTTON : 0);
    h.pad_script(words);
}

// Finds the text anywhere in a line, so a short number also matches a longer one that begins with
// it: "load 2" is found in "load 205".
bool has_line(const BattleHarness& h, const std::string& text) {
    return std::any_of(h.trace.begin(), h.trace.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Goes through record_index, since party positions and record numbers differ. This is the record
// that outlives the battle, as opposed to the battle copy in g_party_actors.
const CharacterRecord& lasting(int position) { return g_character_records[g_party_actors[position].record_index]; }

bool torn_down() { return g_battle_phase == 0 && g_battle_subphase == 0; }

TEST(BattleEnd, ExperienceIsSharedAmongTheMembersWhoGetIt) {
    struct Case {
        const char* what;
        int flagged, out;  // positions, -1 none
        uint32_t expect[3];
    };
    // The share is rounded up: 100 / 3 gives 34 to each, which hands out 102 in all. With two
    // members left to share, it is exactly 50.
    const Case cases[] = {
        {"100 shared by 3 gives 34 each", -1, -1, {34, 34, 34}},
        {"a member flagged 0x400 gets none and does not count", 2, -1, {50, 50, 0}},
        {"a member that is out gets none and does not count", -1, 1, {50, 0, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        for (int i = 0; i < 3; i++) h.member(i, static_cast<uint8_t>(i + 1), 50, 100);
        // Being out is part of the character record, so it is set before the records are stored
        // and the battle starts.
        if (c.out >= 0) {
            g_party_actors[c.out].character.hp = 0;
            g_party_actors[c.out].character.status = 0x4000;
        }
        h.store_records();
        start(h);
        // This flag is kept in the battle actor and not in the character record, so it can only be
        // set once the battle has started.
        if (c.flagged >= 0) g_party_actors[c.flagged].flag_word |= 0x400;
        g_battle_exp_total = 100;
        end_battle(0x02);
        keep_pressing(h, 200);
        ASSERT_TRUE(h.run_until([] { return g_battle_subphase == 1 && g_battle_substep == 1; }, 200));
        // Position 0 gets a share in every case, so its number is the one expected in the text.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_name_strings[0])), std::to_string(c.expect[0]));
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(g_party_actors[i].character.experience, c.expect[i]) << i;
            EXPECT_EQ(lasting(i).experience, c.expect[i]) << "the lasting record counts up too";
        }
    }
}

TEST(BattleEnd, MoneyCountsUpAFrameAtATimeAndStopsAtTheCap) {
    struct Case {
        const char* what;
        uint32_t money_before, earned;
        uint32_t step;
        size_t frames;
        uint32_t money_after;
    };
    // In the last case the money starts 9 below the end value: the first frame adds 9 and the
    // other 29 add nothing. The count still takes all 30 frames.
    const Case cases[] = {
        {"29 by 1 a frame", 0, 29, 1, 29, 29},
        {"300 by 10 a frame", 1000, 300, 10, 30, 1300},
        {"a count-up reaching the cap stops there", 9999990, 300, 10, 30, 9999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleHarness h;
        h.member(0, 1, 50, 100);
        h.store_records();
        start(h);
        g_money = c.money_before;
        g_battle_money_total = c.earned;
        end_battle(0x02);
        keep_pressing(h, 400);
        // Presses are needed to get through the earlier screens, but have to stop before the first
        // counting frame.
        ASSERT_TRUE(h.run_until([] { return g_battle_substep == 2 && g_battle_substep2 == 2; }, 200));
        h.pad_script({});  // released: no rest given at once
        // During the count-up g_battle_delay holds the amount added per frame: 1 for 29 earned, 10
        // for 300.
        EXPECT_EQ(g_battle_delay, c.step);
        std::vector<uint32_t> steps;
        uint32_t last = g_money;
        // The limit of 100 ends the loop if the count never finishes, and the size check below
        // then fails.
        while (g_battle_substep2 == 2 && steps.size() < 100) {
            h.frame();
            steps.push_back(g_money - last);
            last = g_money;
        }
        EXPECT_EQ(steps.size(), c.frames);
        // Left out for the case that meets the cap, where the steps are 9 and then 0 instead of
        // 10.
        if (c.money_after < MONEY_CAP) {
            EXPECT_TRUE(std::all_of(steps.begin(), steps.end(), [&](uint32_t s) { return s == c.step; }));
        }
        EXPECT_EQ(g_money, c.money_after);
        ASSERT_TRUE(h.run_until(torn_down, 20)) << "the reward screen still ends";
    }
}

TEST(BattleEnd, EachMemberWithLevelsIsShownOnceWithTheGainsOfAllItsLevels) {
    BattleHarness h;
    for (uint8_t record = 1; record <= 2; record++) {
        // Rows are grouped by record, and rows[n] holds what is gained on leaving level n. Each
        // level costs 10 experience and gives 5 max HP, with 2 attack and 1 defence packed into
        // 0x21.
        LevelTableRow* rows = &g_level_table[record * LEVEL_ROWS_PER_RECORD];
        for (int level = 1; level < LEVEL_ROWS_PER_RECORD; level++)
            rows[level] = LevelTableRow{10, 5, 0, 0x21, 0x00, {0, 0}};
        rows[10].abilities[0] = 7;     // learnt on leaving level 10: a line
        rows[11].abilities[0] = 8;     // later levels' abilities are learnt but are no lines
        rows[12].abilities[1] = 9;
    }
    for (uint8_t i = 0; i < 2; i++) {
        CharacterRecord& c = h.member(i, static_cast<uint8_t>(i + 1), 50, 100);
        c.experience = 90;  // level 10 exactly
        // The growth is added to the row's max HP gain at each level: record 1 gains 3 * (5 + 1) =
        // 18 over three levels, and record 2 gains 3 * (5 + 0) = 15.
        c.growth[0] = static_cast<int8_t>(1 - i);
    }
    h.store_records();
    // Taken before the battle, because the level-up changes the lasting records in place.
    const uint16_t max_hp[2] = {lasting(0).base.max_hp, lasting(1).base.max_hp};
    start(h);
    g_battle_exp_total = 60;  // 30 each: 120 reaches level 13
    end_battle(0x02);
    keep_pressing(h, 400);

    std::vector<std::tuple<int, int, int, std::string>> shown;  // record, level, height, new level
    ASSERT_TRUE(h.run_until([&] {
        const MenuWindow& w = g_menu_windows[1];
        // State 0 is caught while the window is opening, when its bytes and the name string
        // describe the member about to be shown.
        if (w.active && w.type == 4 && w.state == 0) {
            auto now = std::make_tuple(w.bytes[BTL_RESULT_RECORD], w.bytes[BTL_RESULT_LEVEL], w.bytes[BTL_RESULT_HEIGHT],
                                       std::string(reinterpret_cast<const char*>(g_name_strings[1])));
            // The window can stay in state 0 for several frames, so only a change adds an entry. A
            // window for each level gained would still show up as extra entries.
            if (shown.empty() || shown.back() != now) shown.push_back(now);
        }
        return g_battle_substep == 2 && g_battle_substep2 > 0;
    }, 300));
    // Stat lines: max HP, stats 1 and 2; ability lines: only level 10's.
    const std::vector<std::tuple<int, int, int, std::string>> expected = {{1, 10, 68, "13"}, {2, 10, 68, "13"}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(g_battle_over & 0x20);
    EXPECT_EQ(btl_level_up_preview(1, 0), 0) << "applied";
    EXPECT_EQ(lasting(0).level, 13);
    EXPECT_EQ(lasting(1).level, 13);
    EXPECT_EQ(lasting(0).base.max_hp, max_hp[0] + 18);
    EXPECT_EQ(lasting(1).base.max_hp, max_hp[1] + 15);
    const uint8_t* learnt = sys_ability_list_for(1, 8, false);
    EXPECT_NE(std::find(learnt, learnt + ABILITY_LIST_SIZE, 8), learnt + ABILITY_LIST_SIZE) << "learnt on the way";
    ASSERT_TRUE(h.run_until(torn_down, 100));
    EXPECT_EQ(g_party_actors[0].character.level, 13) << "the battle copies take the records again";
}

// The level-up window shows what the level-up then applies: the levels, and each stat's rise with
// a level's negative sum adding nothing and no stat past 999.
TEST(BattleEnd, ThePreviewShowsWhatTheLevelUpApplies) {
    BattleHarness h;
    LevelTableRow* rows = &g_level_table[3 * LEVEL_ROWS_PER_RECORD];
    // A level costs 1 experience and gives 4 max HP and 2 max AP. The packed digits add 3 attack,
    // 1 defence, 5 agility and 2 wisdom, so two ordinary levels give 8, 4, 6, 2, 10 and 4.
    for (int level = 1; level < LEVEL_ROWS_PER_RECORD; level++) rows[level] = LevelTableRow{1, 4, 2, 0x31, 0x52, {0, 0}};
    rows[6].ap_gain = 12;  // leaving level 6: 12 - 9 = 3 where the other levels give 4 - 9 = -5
    CharacterRecord& r = g_character_records[3];
    struct Case {
        const char* what;
        uint8_t level;
        uint32_t experience;
        int8_t growth1;
        uint16_t max_hp;
        // Entry 0 is the number of levels gained; entries 1 to 6 are the rises in the order of the
        // `stats` pointers below.
        int expect[7];
    };
    // The floor at 0 works per level, not on the total: with growth -9, leaving level 5 gives 2 -
    // 9 and counts as nothing, while leaving level 6 gives 12 - 9 = 3, so the rise is 3. The cap
    // works on the running value: from 995 the first level reaches 999 and the second adds
    // nothing.
    const Case cases[] = {
        {"not enough for the next level", 5, 3, 0, 100, {0, 0, 0, 0, 0, 0, 0}},
        {"two levels", 5, 6, 0, 100, {2, 8, 14, 6, 2, 10, 4}},
        {"a level's negative sum adds nothing, another's adds", 5, 6, -9, 100, {2, 8, 3, 6, 2, 10, 4}},
        {"a level's sum negative", 6, 6, -13, 100, {1, 4, 0, 3, 1, 5, 2}},
        {"max HP stops at 999", 5, 6, 0, 995, {2, 4, 14, 6, 2, 10, 4}},
        {"max HP at 999 rises no more", 5, 6, 0, 999, {2, 0, 14, 6, 2, 10, 4}},
        {"level 99 at most", 97, 100000, 0, 100, {2, 8, 4, 6, 2, 10, 4}},
        {"at 99 nothing", 99, 100000, 0, 100, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty record keeps one case's gains out of the next.
        r = CharacterRecord{};
        r.level = c.level;
        r.experience = c.experience;
        r.growth[1] = c.growth1;
        r.base.max_hp = c.max_hp;
        // All previews are read before the level-up is applied, since they are worked out from the
        // record's present level and stats.
        for (uint8_t n = 0; n <= 6; n++) EXPECT_EQ(btl_level_up_preview(3, n), c.expect[n]) << int(n);
        const CharacterStats before = r.base;
        sys_apply_level_up(3);
        EXPECT_EQ(r.level, c.level + c.expect[0]);
        const uint16_t CharacterStats::* const stats[6] = {&CharacterStats::max_hp, &CharacterStats::max_ap,  &CharacterStats::attack,
                                                           &CharacterStats::defence, &CharacterStats::agility, &CharacterStats::wisdom};
        for (int n = 1; n <= 6; n++) EXPECT_EQ(r.base.*stats[n - 1] - before.*stats[n - 1], c.expect[n]) << "applied " << n;
    }
    // The number of records is the first index behind the table, so this checks the bound itself.
    EXPECT_EQ(btl_level_up_preview(static_cast<uint8_t>(g_level_table_records), 0), 0) << "a record without rows";
}

TEST(BattleEnd, VictorySettlesStatusesAddsTheDropsAndTheTearDownRevivesTheFallen) {
    struct Case {
        // The count rises from 4 to 5 but stays at 5 in the second case.
        uint8_t knockouts_before, knockouts_after;
        uint8_t held;  // of weapon 2 before: a stack near 99 takes what fits of the drop
    };
    for (const Case& c : {Case{4, 5, 0}, Case{5, 5, 98}}) {
        SCOPED_TRACE(c.knockouts_before);
        BattleHarness h;
        // Starts at 40 of 100 HP and 5 of 20 AP and has to leave the battle with both full.
        h.member(0, 1, 40, 100, 5, 20).status = 0x0800;
        h.member(1, 2, 60, 100).status = 0x0080 | 0x0004;  // poison stays, the other status goes
        CharacterRecord& fallen = h.member(2, 3, 0, 100);
        fallen.status = 0x4000;
        fallen.knockout_count = c.knockouts_before;
        // The revived mark has to be gone at the end, when the roster byte is compared with
        // ROSTER_PRESENT alone.
        fallen.roster = ROSTER_PRESENT | ROSTER_REVIVED;
        h.store_records();
        h.expect_load(205);
        h.expect_load(2);
        // Allowed here although a victory must not ask for it, so that a wrong load shows up in
        // the check on the trace below.
        h.expect_load(206);
        start(h);
        // Written to the battle copy after the start; the tear-down carries it into the lasting
        // record's margin, while the revived member gets 1.
        g_party_actors[0].character.current.gauge_max = 9;
        // The high byte is the item category and the low byte the item: 0x0102 is item 2 of
        // category 1. The drops are given out of order to show that they are sorted and that each
        // count moves with its item.
        const uint16_t drops[3][2] = {{0x0105, 2}, {0x0003, 1}, {0x0102, 4}};
        g_drop_count = 3;
        for (int i = 0; i < 3; i++) {
            g_drop_items[i] = drops[i][0];
            g_drop_counts[i] = static_cast<uint8_t>(drops[i][1]);
        }
        if (c.held) {
            // With 98 held, the drop of 4 can add only 1 before the stack reaches 99.
            ASSERT_TRUE(sys_add_item(1, 2, c.held));
        }
        g_game_submode = 5;
        end_battle(0x02);
        keep_pressing(h, 600);
        ASSERT_TRUE(h.run_until(torn_down, 400));

        EXPECT_TRUE(has_line(h, "load 205")) << h.dump();
        // A plain search would also accept "load 205", so the line has to end in " load 2". The
        // size test keeps the unsigned subtraction from wrapping on short lines.
        EXPECT_TRUE(std::any_of(h.trace.begin(), h.trace.end(), [](const std::string& l) {
            return l.size() > 7 && l.compare(l.size() - 7, 7, " load 2") == 0;
        }));
        EXPECT_FALSE(has_line(h, "load 206"));
        EXPECT_EQ(g_game_submode, 6) << "on to the battle mode's leave state";
        EXPECT_EQ(g_battle_step + g_battle_substep + g_battle_substep2, 0);

        EXPECT_EQ(lasting(0).hp, 100);
        EXPECT_EQ(lasting(0).ap, 20);
        EXPECT_EQ(lasting(0).margin, 9);
        EXPECT_EQ(lasting(0).status & 0x0800, 0);
        EXPECT_EQ(lasting(1).status & (0x0080 | 0x0004), 0x0080);
        EXPECT_EQ(lasting(2).hp, 1);
        EXPECT_EQ(lasting(2).margin, 1);
        EXPECT_EQ(lasting(2).knockout_count, c.knockouts_after);
        EXPECT_EQ(lasting(2).status & 0x4000, 0);
        EXPECT_EQ(lasting(2).roster, ROSTER_PRESENT);
        // The battle copies have to agree with the lasting records after the tear-down, for the
        // revived member as well.
        for (int i = 0; i < 3; i++) EXPECT_EQ(g_party_actors[i].character.hp, lasting(i).hp);

        const uint16_t sorted[3] = {0x0003, 0x0102, 0x0105};
        const uint8_t counts[3] = {1, 4, 2};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(g_drop_items[i], sorted[i]);
            EXPECT_EQ(g_drop_counts[i], counts[i]);
            const int held = sorted[i] == 0x0102 ? c.held : 0;
            EXPECT_EQ(sys_count_item(sorted[i] >> 8, static_cast<uint8_t>(sorted[i]), false), std::min(held + counts[i], 99));
        }
        EXPECT_TRUE(has_line(h, "window 21 type 4 state 1"));
        EXPECT_EQ(g_menu_windows[21].x, 20);
        EXPECT_EQ(g_menu_windows[21].y, 70);
        EXPECT_EQ(g_menu_windows[21].bytes[BTL_RESULT_HEIGHT], 31);
    }
}

TEST(BattleEnd, DefeatShowsTheGameOverScreenAndRestartsTheGameThread) {
    BattleHarness h;
    h.member(0, 1, 50, 100);
    h.member(1, 2, 50, 100);
    h.store_records();
    h.expect_load(206);
    start(h);
    // One colour with 31 in its lowest channel and 0 in the other two. The grey expected later has
    // 10 in all three, which is (31 + 0 + 0) / 3 rounded down.
    g_clut_image[15][5] = 0x801F;
    end_battle(0x01);
    bool grey_seen = false, posed = false;
    std::vector<std::string> picture;  // a frame of the title's reveal
    // The checks sit inside the condition because these screens pass while the game thread runs;
    // once the run has ended their state is gone.
    ASSERT_TRUE(h.run_in_game_thread([&] {
        // `posed` limits the checks to the first frame in this state and proves afterwards that
        // they were made at all.
        if (g_battle_phase == 5 && g_battle_subphase == 2 && g_battle_substep == 2 && !posed) {
            posed = true;
            const ObjectHead& a = g_party_actors[0].head;
            const ObjectHead& b = g_party_actors[1].head;
            EXPECT_EQ(std::make_tuple(a.screen_x, a.screen_y, b.screen_x, b.screen_y),
                      std::make_tuple(int16_t{128}, int16_t{152}, int16_t{192}, int16_t{112}));
            EXPECT_TRUE(a.draw_flags & 0x80);
            EXPECT_EQ(a.layer, 1);
            EXPECT_EQ(g_captions[0].text, sys_system_text(17));
        }
        if (g_battle_substep == 3 && g_battle_delay == 52 && picture.empty()) {
            // The layers have to be linked into the ordering table first, or the trace would miss
            // what was drawn on them.
            plat_link_layers_into_ot();
            picture = trace_ordering_table(&g_cur_frame->ot);
            // Held only after the picture is taken, since the button moves the screen on.
            h.hold(BUTTON);  // the title has been seen: on to the title screen
        }
        // Kept once seen, because the colour may change again before the run ends.
        if (g_battle_substep == 4) grey_seen = grey_seen || g_clut_image[15][5] == (0x8000 | 10 | 10 << 5 | 10 << 10);
        return g_thread_slots[1].state != THREAD_FREE;
    }, 2000));
    EXPECT_TRUE(has_line(h, "load 206")) << h.dump();
    EXPECT_TRUE(posed);
    EXPECT_TRUE(grey_seen) << "the picture turns grey before the last transition";
    // The sample table's pictures: a black screen, three strips, the title at its place, hidden
    // from x = 48 + 32 behind a black tile after a 32-pixel soft edge (the frame drew the delay
    // before its step of 4).
    auto count = [&](const std::string& part) {
        return std::count_if(picture.begin(), picture.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    const GameOverSprite& title = g_game_over_sprites[GAME_OVER_TITLE_SPRITE];
    // The comma closes the number, so that a y of 12 does not match one of 120.
    const std::string title_y = std::to_string(title.y) + ",";
    EXPECT_EQ(count("L2 tile rgb=0,0,0 (0,0,"), 1) << ::testing::PrintToString(picture);
    // The three strips and the title.
    EXPECT_EQ(count("L2 sprite"), 4);
    EXPECT_EQ(count("(" + std::to_string(title.x) + "," + title_y), 1);
    EXPECT_EQ(count("L2 tile rgb=0,0,0 (80," + title_y), 1);
    EXPECT_EQ(count("L2 gouraud_quad semi"), 1);
    EXPECT_EQ(g_battle_phase, 0);
    EXPECT_EQ(g_battle_formation, 0);
    EXPECT_EQ(g_field_draw_flags, 0x1F) << "the game entry ran again";
}

// The form-end task running for party position `owner`: its type, or -1 when there is none.
int form_end_task(int owner) {
    for (const BattleTask& t : g_battle_tasks) {
        ObjectHead h = t.head;
        // The active bit matters because a finished task may leave its type and owner behind in
        // the slot.
        if ((h.flags & 1) && task_category(h) == TASK_SPRITE && t.owner == OWNER_PARTY + static_cast<uint32_t>(owner))
            if (task_type(h) == 11 || task_type(h) == 12) return task_type(h);
    }
    return -1;
}

TEST(BattleEnd, EscapeChangesDragonFormsBackOneByOneAndKeepsPoison) {
    BattleHarness h;
    h.member(0, 3, 50, 100).status = 0x0080 | 0x0004;
    h.member(1, 4, 50, 100);
    h.store_records();
    h.expect_load(744);  // character 4's own model files, facing front with model 0
    start(h);
    // Both took forms in this battle: the copies from before them are theirs.
    for (int k = 0; k < 2; k++) {
        // The copy has to come before the changes below. Taken after them, it would bring back 900
        // max HP and the form bit instead of the state before the form.
        g_party_snapshot[k] = g_party_actors[k];
        g_party_snapshot[k].flag_word = 0x3;
        g_party_actors[k].flag_word |= 0x2;
        g_party_actors[k].character.current.max_hp = 900;
    }
    // One bit for each party position: 0x3 stands for both members.
    g_dragon_members = 0x3;
    g_game_submode = 5;
    btl_end_battle_3();

    ASSERT_TRUE(h.run_until([] { return g_party_actors[0].condition_word & COND_CHANGING_BACK; }, 5));
    EXPECT_EQ(form_end_task(0), 12) << "type 12 for character 3";
    EXPECT_EQ(g_party_actors[0].head.model_flag, 2) << "run in the same frame";
    // The end clears bit 0 in the copies at once, before either member has finished changing back.
    for (const PartyActor& s : g_party_snapshot) EXPECT_EQ(s.flag_word & 0x1u, 0u);
    // A few more frames must not let the end run ahead: it stays in subphase 3, and member 1 has
    // not begun.
    h.run_frames(3);
    EXPECT_EQ(g_battle_subphase, 3) << "waits for the change back";
    EXPECT_FALSE(g_party_actors[1].condition_word & COND_CHANGING_BACK) << "one member at a time";
    ASSERT_TRUE(h.run_until([] { return g_party_actors[1].condition_word & COND_CHANGING_BACK; }, 40)) << h.dump();
    EXPECT_EQ(g_party_actors[0].character.current.max_hp, 100) << "restored from its copy";
    // The form bit set above lies inside this mask, so it has to be gone after the change back.
    EXPECT_EQ(g_party_actors[0].flag_word & 0x30006u, 0u);
    EXPECT_EQ(form_end_task(1), 11) << "type 11 for character 4";
    ASSERT_TRUE(h.run_until([] { return !(g_party_actors[1].condition_word & COND_CHANGING_BACK); }, 40));
    EXPECT_TRUE(has_line(h, "load 744")) << h.dump();

    ASSERT_TRUE(h.run_until(torn_down, 50)) << h.dump();
    EXPECT_EQ(lasting(0).status & (0x0080 | 0x0004), 0x0080);
    EXPECT_EQ(g_game_submode, 6);
}

// Scripted battles mark member 0 with the form bit to keep it from items and observing; at the
// end it never changed, so nothing shrinks it or takes it back to another moment's copy.
TEST(BattleEnd, AMemberThatTookNoFormIsNotChangedBack) {
    BattleHarness h;
    h.member(0, 3, 50, 100);
    h.store_records();
    start(h);
    // Zeros make a wrong restore visible: max HP would come back as 0 instead of 100.
    std::memset(g_party_snapshot, 0, sizeof g_party_snapshot);  // some other battle's copies
    // Only the form bit is set; unlike in the escape test, g_dragon_members is left alone.
    g_party_actors[0].flag_word |= 0x2;
    g_game_submode = 5;
    btl_end_battle_3();
    bool shrunk = false;
    ASSERT_TRUE(h.run_until([&] {
        // Watched in every frame, since a member that had shrunk would look normal again by the
        // end. Model flag 2 is the mark of the change back.
        shrunk = shrunk || g_party_actors[0].head.model_flag == 2 || (g_party_actors[0].head.flags & OBJ_HIDDEN);
        return torn_down();
    }, 80)) << h.dump();
    EXPECT_FALSE(shrunk);
    EXPECT_TRUE(g_party_actors[0].head.flags & OBJ_ACTIVE);
    EXPECT_EQ(g_party_actors[0].character.current.max_hp, 100);
    EXPECT_EQ(g_party_actors[0].flag_word & 0x30006u, 0u);
}

TEST(BattleEnd, AStoryDefeatAfterArea189TakesTheEscapeEndAndStillLeaves) {
    BattleHarness h;
    h.member(0, 1, 50, 100);
    h.store_records();
    // Allowed so that a game-over screen started by mistake would be seen in the trace instead of
    // stopping the test early.
    h.expect_load(206);
    start(h);  // the generic enemy's start installed the default hooks
    // Set after the start, so that the battle begins in the usual way and only its end sees the
    // area.
    g_prev_area = 189;
    g_game_submode = 5;
    // The same result value as an ordinary defeat; only the previous area changes the path taken.
    end_battle(0x01);
    keep_pressing(h, 200);
    // The tear-down hook starts a transition and steps on: the tear-down still ends.
    ASSERT_TRUE(h.run_until(torn_down, 100)) << h.dump();
    EXPECT_EQ(g_game_submode, 6);
    plat_reset_threads();  // the transition the hook started
    EXPECT_EQ(g_scene_step, 1);
    EXPECT_EQ(g_scene_substep, 25);
    EXPECT_FALSE(has_line(h, "load 206")) << "no game-over screen";
}

}  // namespace
