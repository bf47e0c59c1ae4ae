// Ability 151, the dragon transformation: the pose's timer and sound, the form's model file by
// form, facing and composition, the forms that load nothing, the merge into one combatant, and
// the launcher's end on the burst's second signal without a mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abilities/forms/forms.h"
#include "battle/actors/party_actors.h"
#include "battle/flow/battle_state.h"
#include "battle/menus/dragon_menu.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/party/items.h"
#include "core/ui/menu_windows.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

constexpr uint8_t LAUNCHER = 86;

std::string file_name(uint16_t n) { return n ? sys_dat_file_name(n) : "none"; }

// The lists by their names: the families, the facing lists, entry 12 and the forms without any.
TEST(DragonTransformation, TheModelFilesFollowTheFamiliesNames) {
    struct Case {
        uint8_t form, facing, composition;
        const char* name;
    } cases[] = {
        {0, 0, 0, "PAPYD00.DAT"},   {0, 1, 8, "PAPYD01.DAT"},   {0, 2, 11, "PAPYU02.DAT"},
        {0, 3, 16, "PAPYU03.DAT"},  {0, 2, 18, "PAPYU04.DAT"},  {6, 0, 15, "PAPYD04.DAT"},
        {4, 0, 5, "RYUD11.DAT"},    {4, 2, 6, "RYUU10.DAT"},    {7, 3, 14, "RYUU12.DAT"},
        {8, 0, 17, "RYUD13.DAT"},   {25, 0, 0, "CRYUD00.DAT"},  {25, 2, 5, "CRYUU01.DAT"},
        {25, 0, 7, "RYUD00.DAT"},   {25, 2, 15, "RYUU03.DAT"},  {1, 2, 10, "DRG00_02.DAT"},
        {14, 0, 13, "DRG01_03.DAT"}, {24, 3, 17, "DRG08_04.DAT"}, {3, 0, 0, "DRG06_00.DAT"},
        {13, 2, 0, "DRG06_00.DAT"}, {11, 0, 0, "DRG04_00.DAT"},  {3, 0, 5, "none"},
        {0, 0, 12, "none"},         {10, 0, 0, "none"},         {19, 2, 3, "none"},
        {20, 0, 7, "none"},         {26, 0, 0, "none"},         {27, 2, 0, "none"},
        {0, 0, 19, "none"},         {0, 0, 0x80 | 7, "PAPYD01.DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file_name(abl_dragon_form_model_file(c.form, c.facing, c.composition)), c.name)
            << "form " << int(c.form) << " facing " << int(c.facing) << " composition " << int(c.composition);
}

// Member 0 (character `character`) transforms by `genes`; member 1 is character 1.
struct Transform {
    AbilityBench b;
    explicit Transform(uint8_t character = 0, int pose_frames = 8) {
        b.member(0, character);
        b.member(1, 1);
        b.enemy(0);
        kit_load_models(3, 70, pose_frames);
        b.watch_sounds();
        g_dragon_members = 0;
        g_battle_centre_x = 6 * 0x10000 + 0x8000;
        g_battle_centre_z = 9 * 0x10000 + 0x8000;
        g_party_file = 0;
    }
    void genes(std::initializer_list<uint8_t> picks) {
        g_gene_pick_count = 0;
        for (uint8_t g : picks) g_gene_picks[g_gene_pick_count++] = g;
    }
    void start(uint8_t actor = 0, uint8_t target = 0) { ASSERT_TRUE(b.start_launcher(LAUNCHER, actor, target, 151)); }
};

// Character 0 as the target: a 3-frame timer and sound 0x100; another character 30 frames and
// 0x101; a pose that ends before the timer plays none. A code that names no party member reads
// the acting member.
TEST(DragonTransformation, ThePosesSoundByTheTargetsCharacter) {
    struct Case {
        const char* what;
        uint8_t character, target;
        int pose;
        int sound;  // 0: none
    } cases[] = {
        {"character 0", 0, 0, 8, 256},
        {"character 1", 1, 0, 40, 257},
        {"the pose ends first", 1, 0, 10, 0},
        {"all enemies: the acting member", 1, 0x40, 40, 257},
        {"an enemy: the acting member", 0, 3, 8, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transform t(c.character, c.pose);
        t.genes({10});
        t.start(0, c.target);
        ASSERT_TRUE(t.b.run_until_done(400)) << t.b.dump();
        EXPECT_EQ(t.b.count("sound 256"), c.sound == 256 ? 1 : 0);
        EXPECT_EQ(t.b.count("sound 257"), c.sound == 257 ? 1 : 0);
        if (c.sound) {
            // State 0 and the pose take a frame each; the timer counts down from the frame after.
            const int timer = c.sound == 256 ? 3 : 30;
            EXPECT_EQ(t.b.frames_of("sound " + std::to_string(c.sound)).front(), timer + 2) << t.b.dump();
        }
        EXPECT_EQ(t.b.count("mark"), 0) << "the transformation marks nobody";
    }
}

// Form 0 by facing and composition: the first list for facings 0 and 1, the second for 2 and 3;
// composition 12 (file number 0) loads nothing and keeps the model. The form's flags at the end.
TEST(DragonTransformation, TheFormsFileByFacingAndComposition) {
    struct Case {
        uint8_t facing, composition;
        const char* name;
    } cases[] = {{0, 7, "PAPYD01.DAT"}, {1, 7, "PAPYD01.DAT"}, {2, 7, "PAPYU01.DAT"}, {3, 13, "PAPYU03.DAT"}, {2, 12, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing " << int(c.facing) << " composition " << int(c.composition));
        Transform t;
        g_party_actors[0].head.facing = c.facing;
        g_party_file = c.composition;
        const uint16_t want = c.name ? abl_dragon_form_model_file(0, c.facing, c.composition) : 0;
        if (want) t.b.battle.expect_load(want);
        t.genes({10});
        t.start();
        ASSERT_TRUE(t.b.run_until_done(400)) << t.b.dump();
        EXPECT_EQ(g_dragon_form, 0);
        if (c.name) {
            EXPECT_EQ(file_name(want), c.name);
            EXPECT_EQ(t.b.count("load " + std::to_string(want)), 1) << t.b.dump();
        }
        EXPECT_EQ(t.b.count("load "), c.name ? 1 : 0) << t.b.dump();
        const PartyActor& p = g_party_actors[0];
        EXPECT_FALSE(p.head.flags & OBJ_HIDDEN);
        EXPECT_EQ(p.head.animation, (c.facing & 3) + 4);
        EXPECT_TRUE(p.flag_word & 0x20);
        EXPECT_FALSE(p.flag_word & 0x4);
    }
}

// With no slot for the burst's controller the model is swapped at once and the launcher ends.
TEST(DragonTransformation, WithoutAControllerTheLauncherEndsAllTheSame) {
    Transform t;
    t.genes({10});
    t.start();
    t.b.fill_task_pool();
    ASSERT_TRUE(t.b.run_until_done(200)) << t.b.dump();
    EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
    EXPECT_EQ(g_party_actors[0].head.animation, 2 + 4);
}

// Gene 8 alone takes form 3, a merging one: member 2 acts; afterwards one combatant stands in
// slot 0 at the battle centre, the old count saved, queued items returned, nobody in the turn
// order, member panel 0 set up again.
TEST(DragonTransformation, AMergingFormLeavesOneCombatantInSlotZero) {
    Transform t;
    t.b.member(2, 2);
    ASSERT_EQ(g_battle_party_count, 3);
    kit_load_models(3, 70, 8);
    t.genes({8});
    // Member 1 waits in the turn order with a queued item (id 5 from row 0).
    g_turn_count = 3;
    g_turn_index = 1;
    g_turn_order[0] = 2;
    g_turn_order[1] = 1;
    g_turn_order[2] = 0;
    CombatantAction& queued = g_party_actors[1].state.action;
    queued.kind = 5;
    queued.argument = 5;
    queued.inventory_row = 0;
    const uint8_t before = sys_count_item(0, 5, false);
    sys_open_menu_window(13, 3);  // member panel 0 is up
    g_menu_windows[13].state = 5;
    g_menu_windows[13].bytes[2] = 0;
    g_menu_windows[13].x = -999;
    const uint16_t merged_file = abl_dragon_form_model_file(3, 2, 0);
    t.b.battle.expect_load(merged_file);
    t.start(2, 0);
    ASSERT_TRUE(t.b.run_until_done(400)) << t.b.dump();
    EXPECT_EQ(g_dragon_form, 3);
    EXPECT_EQ(t.b.count("load " + std::to_string(merged_file)), 1);
    EXPECT_EQ(g_battle_party_count, 1);
    EXPECT_EQ(g_battle_party_count_saved, 3);
    EXPECT_EQ(g_party_living, 1);
    EXPECT_EQ(g_action_actor, 0);
    EXPECT_TRUE(g_battle_flags & BF_DRAGON_SIGNAL);
    const PartyActor& p = g_party_actors[0];
    EXPECT_EQ(p.character.character_id, 2) << "the acting member's record";
    EXPECT_EQ(p.head.x, g_battle_centre_x);
    EXPECT_EQ(p.head.z, g_battle_centre_z);
    EXPECT_FALSE(p.head.flags & OBJ_HIDDEN);
    EXPECT_TRUE(p.flag_word & 0x20);
    EXPECT_EQ(g_party_actors[1].head.flags, 0);
    EXPECT_EQ(g_party_actors[2].head.flags, 0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(g_turn_order[i], COMBATANT_NONE) << i;
    EXPECT_EQ(sys_count_item(0, 5, false), before + 1) << "member 1's queued item came back";
    const MenuWindow& panel = g_menu_windows[13];
    EXPECT_TRUE(panel.active);
    EXPECT_EQ(panel.state, 5);
    EXPECT_NE(panel.x, -999) << "the open panel was set up again";
    EXPECT_EQ(g_menu_windows[1].x, 112);
    EXPECT_EQ(g_menu_windows[1].bytes[2], 1);
}

// Member 0 merging copies onto itself: nothing of its record is lost.
TEST(DragonTransformation, AMergeOfSlotZeroKeepsItsRecord) {
    Transform t;
    t.genes({8});
    g_party_actors[0].character.level = 77;
    t.start(0, 0);
    ASSERT_TRUE(t.b.run_until_done(400)) << t.b.dump();
    EXPECT_EQ(g_party_actors[0].character.character_id, 0);
    EXPECT_EQ(g_party_actors[0].character.level, 77);
    EXPECT_EQ(g_battle_party_count, 1);
    EXPECT_EQ(g_battle_party_count_saved, 2);
}

}  // namespace
