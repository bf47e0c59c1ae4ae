// The prologue's beaten foes stay beaten across a save: the sample's area 24 places them only
// until the first battle has been asked for, so a save in the field after the battle continues
// without them, and with the walk the player's.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "battle/actors/enemy_setup.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/objects/placement.h"
#include "support/files/temp_dir.h"
#include "support/kits/field_kit.h"
#include "tools/sample_areas.h"
#include "tools/sample_story_areas.h"

namespace {

constexpr uint8_t FLAG_BACK_IN_AREA24 = 4, FLAG_FIRST_BATTLE = 5;
constexpr int SAVE_SCENE_STEP = 0x04, SAVE_MODULE_FLAGS = 0x5B0;

// Area 24's placement script, run by the real runner with module 0's flags as given: whether a
// field actor stands for each of the first battle's two formation enemies.
TEST(SamplePrologueSave, TheFoesStandFromThePartysReturnUntilTheBattleIsAskedFor) {
    AreaTableBuilder areas;
    sample_story_area_specs(areas);
    const KitBytes& script = areas[24].placement_script;
    const std::vector<uint8_t> map = FieldMapBuilder(104, 24).bytes();
    std::memcpy(g_field_map, map.data(), map.size());
    ASSERT_TRUE(fld_open_field_map());
    struct Case {
        const char* name;
        std::vector<uint8_t> flags;
        bool placed;
    } const cases[] = {
        {"the first visit", {0, 1, 2, 3}, false},
        {"back in area 24 for the battle", {0, 1, 2, 3, FLAG_BACK_IN_AREA24}, true},
        {"the battle asked for (and a save after it)", {0, 1, 2, 3, FLAG_BACK_IN_AREA24, FLAG_FIRST_BATTLE}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&g_game_state, 0, sizeof g_game_state);
        std::memset(g_field_actors, 0, sizeof g_field_actors);
        g_event_module = 0;
        for (uint8_t f : c.flags) sys_set_flag(g_module_flag_blocks[0], f);
        fld_run_placement_script(AreaScript{script.data(), static_cast<uint32_t>(script.size())});
        for (uint8_t enemy : {0, 1}) {
            const uint8_t i = btl_field_enemy_actor_index(enemy);
            EXPECT_EQ(i != ACTOR_NONE && (g_field_actors[i].head.flags & OBJ_ACTIVE), c.placed) << int{enemy};
        }
    }
}

// A new game played through its first battle with the automatic command, F12 pressed on every
// pass from the battle's last rounds on (it saves once the scene has ended and the walk is the
// player's, a few passes after the field is back), then a continue from slot 0: area 24's field
// without the foes, the scene over, and the leader walking. The pictures stay in the build folder
// for review: the foes before the battle, the field after the continue.
TEST(SamplePrologueSave, ASaveInTheFieldAfterTheFirstBattleContinuesWithoutTheBeatenFoes) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    const std::string shots = tarn_fresh_shots("prologue_save"), dump = dir.path() + "/state.txt";
    auto play = [&](int passes, const std::string& pad, const std::string& pictures) {
        dir.write("pad.txt", pad);
        std::filesystem::remove(dump);
        const TarnOutcome o = tarn_run(data, "TARN_PASSES=" + std::to_string(passes) + " TARN_PAD_SCRIPT='" + dir.path() +
                                                 "/pad.txt' TARN_STATE_DUMP='" + dump + "' TARN_SCREENSHOTS=" + pictures +
                                                 " TARN_SCREENSHOT_DIR='" + shots + "'");
        EXPECT_EQ(o.code, 0) << o.output;
        return tarn_read_state_dump(dump);
    };

    // The battle's last rounds end by about pass 1860; the first save comes a few passes later.
    std::string pad = std::string(k_sample_new_game) + sample_auto_fight(1300, 1700);
    for (int pass = 1700; pass <= 1900; pass++) pad += std::to_string(pass) + " F12\n";
    std::map<std::string, std::string> state = play(1910, pad, "1200");
    EXPECT_EQ(state["g_area_number"], "24");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["g_event_scene"], "2 0 0 0");
    const std::vector<uint8_t> save = tarn_file_bytes(data + "/VIVUZA00.DAT");
    ASSERT_EQ(save.size(), 4784u);
    // What the save keeps of the battle: the scene over, module 0's flag that it was asked for.
    EXPECT_EQ(save[SAVE_SCENE_STEP], 0);
    EXPECT_TRUE(sys_test_flag(&save[SAVE_MODULE_FLAGS], FLAG_FIRST_BATTLE));

    // Continued: the field of area 24 where the save was made, the scene over; down walks on.
    state = play(720, std::string(k_sample_continue) + "640 down 0xD0\n656 up 0xD0\n", "630");
    EXPECT_EQ(state["g_area_number"], "24");
    EXPECT_EQ(state["g_event_module"], "0");
    EXPECT_EQ(state["g_game_mode"], "2");
    EXPECT_EQ(state["g_event_scene"], "2 0 0 0");
    EXPECT_EQ(state["g_battle_phase"], "0 0 0 0");
    EXPECT_EQ(state["leader_position"], "101 19");  // from the return spot (99, 17)

    // The foes drawn before the battle, and nowhere after the continue.
    EXPECT_GT(tarn_count_colour(tarn_shot_pixels(shots, 1200), SAMPLE_FOE_BODY_COLOUR), 2 * 300);
    EXPECT_EQ(tarn_count_colour(tarn_shot_pixels(shots, 630), SAMPLE_FOE_BODY_COLOUR), 0);
}

}  // namespace
