// Every entry of the camp menu's icon row shows its icon on the sample, the one under the cursor
// enlarged: the real program continues the sample's save, Z opens the camp menu and the right
// arrow walks the cursor along the seven entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/sample_run.h"
#include "support/builders/system_sheet.h"
#include "support/files/temp_dir.h"
#include "tools/sample_areas.h"

namespace {

// A 0x00RRGGBB pixel against a 15-bit colour drawn at `scale` / 128 of its brightness.
bool near_colour(uint32_t px, uint16_t c, int scale = 128) {
    for (int i = 0; i < 3; i++) {
        const int want = ((c >> (5 * i)) & 31) * 255 / 31 * scale / 128;
        const int got = static_cast<int>((px >> (16 - 8 * i)) & 255);
        if (std::abs(got - want) > 14) return false;
    }
    return true;
}

// Pixels of the icon's disc colour in the box (x, y, w, h) of the game's 320 x 240 screen, at
// full or half brightness (the refused entry is drawn darker).
int disc_pixels(const std::vector<uint32_t>& px, uint16_t disc, int x, int y, int w, int h) {
    int n = 0;
    for (int j = 2 * y; j < 2 * (y + h); j++)
        for (int i = 2 * x; i < 2 * (x + w); i++)
            n += near_colour(px[static_cast<size_t>(j) * 640 + i], disc) || near_colour(px[static_cast<size_t>(j) * 640 + i], disc, 64);
    return n;
}

TEST(SampleCampIcons, EveryCampEntryShowsItsIconAndTheCursorEnlargesIt) {
    TempDir dir;
    const std::string data = dir.path() + "/data";
    ASSERT_TRUE(tarn_write_sample_data(data));
    write_sample_save_at(data, 0, SAMPLE_WALK_FROM_X, SAMPLE_WALK_FROM_Z);
    // Z at 620 opens the camp menu; from 700 the right arrow every 20 passes.
    std::string pad = std::string(k_sample_continue) + "620 down 0x2C\n622 up 0x2C\n";
    std::string passes;
    for (int entry = 0; entry < 7; entry++) {
        const int pass = 700 + 20 * entry;
        pad += std::to_string(pass) + " down 0xCD\n" + std::to_string(pass + 2) + " up 0xCD\n";
        passes += (entry ? "," : "") + std::to_string(pass - 2);
    }
    dir.write("pad.txt", pad);
    const std::string shots = tarn_fresh_shots("camp_icons");
    const std::string dump = dir.path() + "/state.txt";
    const TarnOutcome o = tarn_run(data, "TARN_PASSES=842 TARN_PAD_SCRIPT='" + dir.path() + "/pad.txt' TARN_SCREENSHOTS=" + passes +
                                             " TARN_SCREENSHOT_DIR='" + shots + "' TARN_STATE_DUMP='" + dump + "'");
    ASSERT_EQ(o.code, 0) << o.output;
    std::map<std::string, std::string> state = tarn_read_state_dump(dump);
    ASSERT_EQ(state["g_game_mode"], "3");  // still in the camp menu
    // The icon row at (104, 42), 16 units an entry; the entry under the cursor drawn 22 x 22 from
    // 3 units up and to the left.
    static const int k_icons[7] = {2, 1, 0, 10, 8, 19, 9};
    auto table = [](int icon) {
        return icon == 1 || icon == 3 || icon == 9 || icon == 10 || icon == 11 || icon == 14 || icon == 15 || icon == 17 ||
                       icon == 18 || icon == 19 || icon >= 20
                   ? 9
                   : 8;
    };
    for (int cursor = 0; cursor < 7; cursor++) {
        SCOPED_TRACE("cursor on entry " + std::to_string(cursor));
        const std::vector<uint32_t> px = tarn_shot_pixels(shots, 698 + 20 * cursor);
        ASSERT_EQ(px.size(), 640u * 480u);
        for (int entry = 0; entry < 7; entry++) {
            const uint16_t disc = large_icon_disc_colour(table(k_icons[entry]));
            EXPECT_GT(disc_pixels(px, disc, 104 + 16 * entry, 42, 16, 16), 60) << "entry " << entry << " shows no icon";
        }
        // Enlarged: the icon reaches rows 40 to 41 and 58 to 60, which the 16-unit icons (their
        // discs on rows 43 to 57) leave to the background.
        const uint32_t background = px[2 * 35 * 640 + 2 * 100];
        for (int entry = 0; entry < 7; entry++) {
            int outside = 0;
            for (int y : {40, 41, 58, 59, 60})
                for (int x = 2 * (104 + 16 * entry); x < 2 * (120 + 16 * entry); x++) outside += px[static_cast<size_t>(2 * y) * 640 + x] != background;
            if (entry == cursor) EXPECT_GT(outside, 20) << "the icon under the cursor is not enlarged";
            else EXPECT_EQ(outside, 0) << "entry " << entry << " is drawn enlarged";
        }
    }
}

}  // namespace
