// The sample's battles show a line wherever their flee and their equipment box draw one: the real
// program on the sample, its pictures, and no empty text named on standard error.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/sample_run.h"
#include "support/builders/system_sheet.h"
#include "support/files/temp_dir.h"

namespace {

// The wide frame at the top: the centre caption and the help line, their letters from x 24.
int top_line_ink(const std::vector<uint32_t>& px) {
    return tarn_pixels_near(px, system_text_colour(0), 24, 20, 266, 14);
}

// The top line's pixels, to tell two lines apart.
std::vector<uint32_t> top_line(const std::vector<uint32_t>& px) {
    std::vector<uint32_t> band;
    for (int y = 40; y < 68 && px.size() == 640u * 480u; y++)
        band.insert(band.end(), px.begin() + y * 640 + 48, px.begin() + y * 640 + 580);
    return band;
}

// Flee (S held, V): area 1's random battle lets the party go at once, the prologue's battle never
// does. Each outcome shows its caption in the wide frame, the two read differently, and the
// battle ends or goes on accordingly.
TEST(SampleBattleTexts, AFleeShowsItsCaptionWhetherItWorksOrNot) {
    TempDir dir;
    const SampleRun fled = area_1_battle_run(dir, "flee_away", pad_battle_command(860, KEY_S), 960, "925");
    const SampleRun held =
        sample_run(dir, "flee_held", std::string(k_sample_new_game) + pad_battle_command(1300, KEY_S), 1400, "1365");
    const std::vector<TarnOutcome> o = play_sample_runs({fled, held});
    EXPECT_EQ(tarn_missing_text_lines(o[0].output), "");
    EXPECT_EQ(tarn_missing_text_lines(o[1].output), "");
    std::map<std::string, std::string> away = tarn_read_state_dump(fled.state), stayed = tarn_read_state_dump(held.state);
    EXPECT_EQ(away["g_game_mode"], "2") << "the party did not get away";
    EXPECT_EQ(away["g_area_number"], "1");
    EXPECT_EQ(stayed["g_game_mode"], "5") << "the prologue's battle was fled";
    const std::vector<uint32_t> away_px = tarn_shot_pixels(fled.shots, 925), held_px = tarn_shot_pixels(held.shots, 1365);
    EXPECT_GT(top_line_ink(away_px), 300) << "no caption after the party got away";
    EXPECT_GT(top_line_ink(held_px), 300) << "no caption after the flee failed";
    EXPECT_TRUE(top_line(away_px) != top_line(held_px)) << "the two outcomes read alike";
}

// Item (down held, V), up on the list's first row: the box of its two choices, each button
// lettered inside itself, and the help line of each step: choice 0 highlighted (990), choice 1
// (1020), its slot cursor after confirming it (1070, the slot's candidates at 1110 and back), and,
// the box opened again, choice 0's slot cursor (1200). Every step's help line differs from the
// others.
TEST(SampleBattleTexts, TheEquipmentBoxNamesItsChoicesAndEveryStepHasItsHelpLine) {
    TempDir dir;
    const std::string pad = pad_battle_command(900, KEY_DOWN) + pad_press(960, KEY_UP) + pad_press(1000, KEY_RIGHT) +
                            pad_press(1030, KEY_V) + pad_press(1080, KEY_V) + pad_press(1120, KEY_X) +
                            pad_press(1140, KEY_X) + pad_press(1160, KEY_UP) + pad_press(1175, KEY_V);
    const SampleRun run = area_1_battle_run(dir, "equipment_box", pad, 1210, "990,1020,1070,1110,1200");
    const std::vector<TarnOutcome> o = play_sample_runs({run});
    EXPECT_EQ(tarn_missing_text_lines(o[0].output), "");
    EXPECT_EQ(tarn_read_state_dump(run.state)["g_battle_phase"], "1 4 2 6") << "not in the equipment box's steps";
    // The box above the list (x 82, y 63): buttons at x 114 and 162, 45 wide, from y 41.
    const std::vector<uint32_t> box = tarn_shot_pixels(run.shots, 990);
    for (int b = 0; b < 2; b++) {
        const int x = 114 + 48 * b;
        SCOPED_TRACE("button " + std::to_string(b));
        EXPECT_GT(tarn_pixels_near(box, system_text_colour(0), x + 10, 44, 33, 14), 40) << "no label";
        EXPECT_EQ(tarn_pixels_near(box, system_text_colour(0), x + 43, 41, 15, 20), 0) << "the label runs past its button";
    }
    std::vector<std::vector<uint32_t>> lines;
    for (int pass : {990, 1020, 1070, 1200}) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const std::vector<uint32_t> px = tarn_shot_pixels(run.shots, pass);
        EXPECT_GT(top_line_ink(px), 300) << "no help line";
        for (const std::vector<uint32_t>& seen : lines) EXPECT_TRUE(top_line(px) != seen) << "the help line did not change";
        lines.push_back(top_line(px));
    }
}

}  // namespace
