// Ability 60: the knowledge roll and the kind bits, the panel's icon row and item names, and the
// panel's timeline on the pad.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abilities/ability_framework.h"
#include "abilities/rules/rules.h"
#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "core/data/game_state.h"
#include "core/data/save_file.h"
#include "core/flow/save_load.h"
#include "field/party/party_actor.h"
#include "platform/input.h"
#include "platform/random.h"
#include "support/builders/save_builder.h"
#include "support/files/temp_dir.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint8_t LAUNCHER = 39;
constexpr uint8_t KIND = 21;  // byte 2, bit 5

// The random generator set so that the next plat_rand() & 15 is `roll`; answers the value the
// draw after it gives.
int prime_roll(int roll) {
    plat_rand_reset();
    int skip = 0;
    while ((plat_rand() & 15) != roll) skip++;
    const int after = plat_rand();
    plat_rand_reset();
    for (int i = 0; i < skip; i++) plat_rand();
    return after;
}

struct Panel {
    AbilityBench b;
    ObjectHead launcher{};
    Panel() {
        b.member(0, 0);
        b.enemy(0);
        EnemyCombatant& e = g_enemy_combatants[0];
        e.seen_index = KIND;
        e.details_known = 1;
        std::memset(g_enemy_kinds_analysed, 0, sizeof g_enemy_kinds_analysed);
        g_action_actor = 0;
        g_battle_target = 3;
    }
    // The roll with the caster's level and the enemy's: the result and whether the draw was made.
    int roll(int caster_level, int enemy_level, int r) {
        g_party_actors[0].character.level = static_cast<uint8_t>(caster_level);
        g_enemy_combatants[0].level = static_cast<uint16_t>(enemy_level);
        const int after = prime_roll(r);
        ObjectHead* saved = g_current_object;
        g_current_object = &launcher;
        abl_info_roll_item_reveal();
        g_current_object = saved;
        EXPECT_EQ(plat_rand(), after) << "one number is drawn";
        return task_parameter(launcher);
    }
    bool bit() const { return (g_enemy_kinds_analysed[KIND >> 3] >> (KIND & 7)) & 1; }
};

TEST(InformationPanel, RevealRollByLevelDifferenceRollKindBitAndDetailsFlag) {
    struct Case {
        int d, roll;
        bool known, details;
        int reveal;
        bool bit_after;
    };
    const Case cases[] = {
        {15, 15, false, true, 1, true},    // 15 or more: threshold 16 beats every roll
        {40, 15, false, true, 1, true},
        {14, 14, false, true, 0, false},   // 10..14: 14
        {14, 13, false, true, 1, true},
        {0, 10, false, true, 0, false},    // 0..4: 10
        {0, 9, false, true, 1, true},
        {-1, 8, false, true, 0, false},    // -5..-1: 8
        {-1, 7, false, true, 1, true},
        {-15, 3, false, true, 1, true},    // -15..-11: 4
        {-16, 1, false, true, 1, true},    // below -15: 2 of 16
        {-16, 2, false, true, 0, false},
        {-40, 15, true, false, 1, true},   // a known kind shows names whatever the roll
        {20, 0, false, false, 0, false},   // details flag 0 never sets the bit
    };
    for (const Case& c : cases) {
        Panel p;
        if (c.known) g_enemy_kinds_analysed[KIND >> 3] = 1 << (KIND & 7);
        g_enemy_combatants[0].details_known = c.details;
        EXPECT_EQ(p.roll(50 + c.d, 50, c.roll), c.reveal) << "d " << c.d << " roll " << c.roll;
        EXPECT_EQ(p.bit(), c.bit_after) << "d " << c.d << " roll " << c.roll;
    }
}

TEST(InformationPanel, PartyTargetDrawsTheNumberAndChangesNothing) {
    Panel p;
    g_battle_target = 0;
    EXPECT_EQ(p.roll(99, 1, 0), 0);
    for (uint8_t byte : g_enemy_kinds_analysed) EXPECT_EQ(byte, 0);
}

TEST(InformationPanel, RevealedKindComesBackWithALoadedSave) {
    TempDir dir;
    dir.enter();
    ASSERT_TRUE(kit_write_smallest_area_file(dir.path(), 0));  // where the save stands
    SaveBuilder save;
    save.u8(0x6C8 + (KIND >> 3), 1 << (KIND & 7));
    save.write("VIVUZA00.DAT");
    Panel p;
    g_save_slot = 0;
    ASSERT_EQ(sys_load_save_slot(), SAVE_LOAD_OK);
    EXPECT_TRUE(p.bit());
    // Another enemy of the kind, details hidden and the roll lost: its items still show.
    g_enemy_combatants[0].details_known = 0;
    EXPECT_EQ(p.roll(1, 99, 15), 1);
}

// Glyph packets of the panel's frame, on one layer.
std::vector<std::string> glyphs(const AbilityBench& b, const std::string& layer) {
    std::vector<std::string> out;
    for (const std::string& line : b.packets)
        if (line.rfind(layer + " glyph_quad", 0) == 0) out.push_back(line);
    return out;
}

bool has_glyph_at(const AbilityBench& b, int x, int y) {
    const std::string at = "(" + std::to_string(x) + "," + std::to_string(y);
    for (const std::string& line : glyphs(b, "L1"))
        if (line.find(at) != std::string::npos) return true;
    return false;
}

TEST(InformationPanel, IconsLightByResistanceByteInTheirCrossedOrder) {
    Panel p;
    // Icon 3 reads byte 4 and icon 4 byte 3; icon 5 counts up to level 3.
    const uint8_t levels[6] = {1, 2, 0, 1, 9, 3};
    std::memcpy(g_enemy_combatants[0].stats.attribute_levels, levels, 6);
    ASSERT_TRUE(p.b.start_launcher(LAUNCHER, 0, 3, 60));
    p.b.run_frames(50);
    const std::vector<std::string> icons = glyphs(p.b, "L2");
    ASSERT_EQ(icons.size(), 6u) << p.b.dump();
    const int lit[6] = {128, 48, 128, 48, 128, 128};
    for (int i = 0; i < 6; i++) {
        const std::string colour = " rgb=" + std::to_string(lit[i]) + "," + std::to_string(lit[i]) + ",";
        EXPECT_NE(icons[i].find(colour), std::string::npos) << icons[i];
        EXPECT_NE(icons[i].find("(" + std::to_string(102 + 20 * i) + ",84 uv=0,0)"), std::string::npos) << icons[i];
        EXPECT_NE(icons[i].find("clut=0x7800"), std::string::npos) << icons[i];
    }
}

TEST(InformationPanel, ItemNamesShowOnlyWhenRevealed) {
    for (bool revealed : {false, true}) {
        Panel p;
        if (revealed) g_enemy_kinds_analysed[KIND >> 3] = 1 << (KIND & 7);
        g_enemy_combatants[0].details_known = 0;
        ASSERT_TRUE(p.b.start_launcher(LAUNCHER, 0, 3, 60));
        p.b.run_frames(50);
        // "????????" stands at x 112 on the item rows; a name is centred.
        EXPECT_EQ(has_glyph_at(p.b, 112, 153), !revealed) << p.b.dump();
        EXPECT_EQ(has_glyph_at(p.b, 112, 173), !revealed);
        // Details hidden: the icon row is question marks.
        EXPECT_TRUE(glyphs(p.b, "L2").empty());
        EXPECT_TRUE(has_glyph_at(p.b, 112, 81));
    }
}

TEST(InformationPanel, PressesInTheFirstSixteenFramesAreIgnoredThenAnyButtonCloses) {
    for (uint16_t button : {static_cast<uint16_t>(PAD_CROSS), static_cast<uint16_t>(PAD_UP)}) {
        Panel p;
        std::vector<uint16_t> script;
        for (int f = 0; f < 400; f++) script.push_back(f & 1 ? 0 : button);
        p.b.battle.pad_script(script);
        ASSERT_TRUE(p.b.start_launcher(LAUNCHER, 0, 3, 60));
        BattleTask* launcher = nullptr;
        for (BattleTask& t : g_battle_tasks)
            if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) launcher = &t;
        ASSERT_NE(launcher, nullptr);
        // 16 frames of darkening, 30 of the square, then 16 of the panel that take no press.
        int shown = -1, closed = -1;
        for (int f = 0; f < 200 && !(g_battle_flags & BF_ACTION_DONE); f++) {
            p.b.frame();
            if (shown < 0 && task_state(launcher->head) == 2) shown = f;
            if (closed < 0 && task_children(launcher->head) >= 128) closed = f;
        }
        ASSERT_GE(shown, 0);
        EXPECT_GE(closed - shown, 17) << "no press closes the panel in its first 16 frames";
        EXPECT_LE(closed - shown, 18) << "a press two frames later closes it";
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << p.b.dump();
        EXPECT_EQ(p.b.live_palette_slots(), 0);
        EXPECT_EQ(p.b.count("mark"), 0) << "nothing is hit";
    }
}

}  // namespace

namespace {

// The glow taking a slot below the darkening and the square (slots freed while they grew) takes
// its 1 off the close signal before they read it: they still close and the launcher finishes.
TEST(InformationPanel, ClosesWhenTheGlowRunsBeforeTheOtherChildren) {
    Panel p;
    std::vector<uint16_t> script(400);
    for (size_t f = 0; f < script.size(); f += 2) script[f] = PAD_CROSS;
    p.b.battle.pad_script(script);
    // The launcher high, its darkening and square in slots 1 and 2, the glow in slot 0.
    p.b.fill_low_task_slots(BATTLE_TASK_COUNT / 2);
    ASSERT_TRUE(p.b.start_launcher(LAUNCHER, 0, 3, 60));
    p.b.release_task_fills();
    p.b.fill_low_task_slots(1);
    p.b.frame();
    ASSERT_EQ(task_type(g_battle_tasks[1].head), 18);
    ASSERT_EQ(task_type(g_battle_tasks[2].head), 18);
    p.b.release_task_fills();
    ASSERT_TRUE(p.b.run_until([] { return g_battle_tasks[0].head.flags & OBJ_ACTIVE; }, 100));
    ASSERT_EQ(task_type(g_battle_tasks[0].head), 18);
    ASSERT_EQ(task_state(g_battle_tasks[0].head), 2) << "the glow";
    ASSERT_TRUE(p.b.run_until_done(200)) << p.b.dump();
    EXPECT_TRUE(p.b.run_until_idle(60));
}

}  // namespace
