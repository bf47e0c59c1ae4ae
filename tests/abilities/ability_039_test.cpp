// Abilities 39 and 163: one light column, red for 39 and yellow for 163 and alike in all else.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "core/media/palettes.h"
#include "support/kits/ability_bench.h"

namespace {

// Plays one ability from launch to the done bit and compares whole runs with each other.
// run_column builds a fresh bench per call and returns copies of the packets, the trace, the
// target's peak red and the frame count, so two results can be held side by side. without_colours
// and count then reduce those lists to what the tests compare.
constexpr uint8_t LAUNCHER = 78;

struct ColumnRun {
    std::vector<std::string> packets;  // every frame's, one after another
    std::vector<std::string> trace;
    int brightest = 0;
    int frames = 0;  // to the done bit
};

ColumnRun run_column(uint16_t ability, bool palettes_full = false) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    b.look_down_at(4, 12);
    if (palettes_full) b.fill_palette_slots();
    b.start_launcher(LAUNCHER, 0, 3, ability);
    ColumnRun r;
    while (!(g_battle_flags & BF_ACTION_DONE) && b.frames_run < 300) {
        b.frame();
        r.packets.insert(r.packets.end(), b.packets.begin(), b.packets.end());
        // Slots are matched by owner, so brightest stays 0 when the target never gets one.
        for (const PaletteEffectSlot& s : g_palette_effects)
            if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) r.brightest = std::max<int>(r.brightest, s.red);
    }
    // Read before the idle run below, whose extra frames do not belong to the effect; the trace is
    // copied after it and so covers the clean-up too.
    r.frames = b.frames_run;
    EXPECT_TRUE(b.run_until_idle(10));
    r.trace = b.trace;
    return r;
}

// Each line with its " rgb=r,g,b" fields taken out.
std::vector<std::string> without_colours(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (std::string l : lines) {
        // The search resumes at the cut because the text after it has moved there. For example
        // "(4,5 rgb=192,48,48)" becomes "(4,5)".
        for (size_t at = l.find(" rgb="); at != std::string::npos; at = l.find(" rgb=", at)) {
            size_t end = at + 5;
            while (end < l.size() && (std::isdigit(static_cast<unsigned char>(l[end])) || l[end] == ',')) end++;
            l.erase(at, end - at);
        }
        out.push_back(l);
    }
    return out;
}

// Counts lines that contain the text, so a line holding it twice adds one.
int count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

TEST(LightColumn, AbilityAndItsTwinDifferOnlyInColour) {
    const ColumnRun red = run_column(39), yellow = run_column(163);
    // Two empty runs would compare equal, so the comparison needs packets to mean anything.
    ASSERT_FALSE(red.packets.empty());
    EXPECT_EQ(without_colours(red.packets), without_colours(yellow.packets));
    EXPECT_EQ(red.trace, yellow.trace);
    // The wall's foot at full strength, the rays' base.
    EXPECT_GT(count(red.packets, "rgb=192,48,48)"), 0);
    EXPECT_EQ(count(red.packets, "rgb=192,192,48)"), 0);
    EXPECT_GT(count(yellow.packets, "rgb=192,192,48)"), 0);
    // The closing bracket pins the last number: without it, 128,32,16 would match as well.
    EXPECT_GT(count(red.packets, "rgb=128,32,1)"), 0);
    EXPECT_GT(count(yellow.packets, "rgb=128,128,1)"), 0);
    EXPECT_EQ(count(red.trace, "mark 3"), 1);
    EXPECT_EQ(red.brightest, 16);
}

TEST(LightColumn, WithoutAPaletteSlotThePulseKeepsItsTime) {
    const ColumnRun free = run_column(39), full = run_column(39, true);
    EXPECT_EQ(full.brightest, 0);
    EXPECT_EQ(without_colours(free.packets).size(), without_colours(full.packets).size());
    EXPECT_EQ(count(full.trace, "mark 3"), 1);
    // The run must take the same number of frames whether or not the target's colour can change.
    EXPECT_EQ(free.frames, full.frames);
}

}  // namespace
