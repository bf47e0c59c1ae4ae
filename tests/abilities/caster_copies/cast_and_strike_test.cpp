// The shared cast-and-strike module over its eleven variants and its item: the sprite's palette,
// the target's tint, the sound at the tint and at the mark, the sprite's delayed sound; the fade
// without a palette slot, the flash, and the wait for the target's reaction.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/enemy_records.h"
#include "battle/flow/battle_state.h"
#include "battle/flow/battle_tasks.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "core/data/data_files.h"
#include "core/media/palettes.h"
#include "field/party/party_actor.h"
#include "support/kits/ability_bench.h"
#include "support/kits/field_kit.h"

namespace {

// Casts each row of the table on a fresh bench and compares the frames, colours and sounds with
// the row. run_case() plays a whole cast and fills a CastRun; as the bench hears one sound at a
// time, a row is cast again for each sound. The last two tests instead run the launcher up to
// state 3 or 4 and follow the fade and the final wait from there. NONE equals neither of the
// sounds listened for at the mark, so a row with it must have neither there.
constexpr uint16_t NONE = 0;

struct VariantCase {
    uint16_t ability;  // or the whole item id
    uint8_t launcher;
    // 1 means colour table 26 in bank 1, 0 means table 160 in bank 0.
    uint8_t sprite_style;
    int8_t tint[3];
    uint16_t mark_sound;
    // Frames from the sprite's first showing to its sound 0x101; with 0 no such sound is expected.
    int sound_delay;
};

// Launcher 132 appears twice, for ability 136 and for the item, with different values, so the
// launcher number alone does not settle the look. The item's other values are those of 157.
const VariantCase k_cases[] = {
    {4, 88, 0, {16, 16, 0}, 0x101, 0},    {5, 98, 1, {16, 4, 4}, 0x101, 0},    {29, 100, 1, {4, 16, 4}, 0x101, 0},
    {49, 99, 0, {8, 8, 16}, 0x102, 15},   {155, 98, 1, {16, 4, 4}, 0x101, 0},  {156, 92, 0, {8, 8, 8}, 0x101, 0},
    {157, 93, 0, {8, 0, 8}, 0x102, 30},   {133, 129, 1, {16, 4, 4}, NONE, 0},  {134, 130, 1, {8, 8, 16}, NONE, 0},
    {135, 131, 1, {16, 16, 0}, NONE, 0},  {136, 132, 1, {8, 8, 8}, NONE, 0},
    {0x24C, 132, 0, {8, 0, 8}, 0x102, 30},  // the item of category 2, index 76
};

// A trace line opens with one character and then the frame number, so stoi starts at position 1
// and stops at the first non-digit. The first match wins; -1 means there was none.
int frame_of(const AbilityBench& b, const std::string& text) {
    for (const std::string& l : b.trace)
        if (l.find(text) != std::string::npos) return std::stoi(l.substr(1));
    return -1;
}

// The red of the n-th colour of a packet line (0 the head's, then each coloured vertex's).
int nth_rgb(const std::string& line, int n) {
    // Each step searches on from one past the last find. In a line with reds 128, 64 and 0, n = 1
    // gives 64, and n = 3 runs out and gives -1.
    size_t at = line.find("rgb=");
    while (n-- > 0 && at != std::string::npos) at = line.find("rgb=", at + 1);
    unsigned r = 0;
    return at != std::string::npos && std::sscanf(line.c_str() + at, "rgb=%u", &r) == 1 ? static_cast<int>(r) : -1;
}

// A caster with a 6-frame pose, the row's sprite (40 frames long) at data image +0xE0000. The
// harness hears one sound at a time.
struct Cast {
    AbilityBench b;
    explicit Cast(uint16_t heard = 0x100) {
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.pose(g_party_actors[0].head, 6);
        ObjectDataBuilder sprite;
        KitSequence s;
        for (int i = 0; i < 8; i++) {
            // Eight pairs of 5 make the 40 frames.
            s.pairs.push_back({5, static_cast<uint8_t>(i)});
            s.frames.push_back(kit_frame({{0, -8, -8, 0, 0}}));
        }
        sprite.model(0).push_back(s);
        const KitBytes bytes = sprite.bytes();
        std::memcpy(g_data_image + 0xE0000, bytes.data(), bytes.size());
        b.battle.watch_sound(heard);
    }
    BattleTask* launcher() {
        for (BattleTask& t : g_battle_tasks)
            if ((t.head.flags & OBJ_ACTIVE) && task_category(t.head) == TASK_LAUNCHER) return &t;
        return nullptr;
    }
};

struct CastRun {
    int tint_frame = -1, sprite_frame = -1, mark_frame = -1;
    int8_t tint[3] = {};
    uint8_t palette = 0, bank = 0;
    std::vector<int> heard;  // frames in which the sound was heard
    int marks = 0, inflicted = 0;
};

CastRun run_case(const VariantCase& c, uint16_t heard) {
    Cast k(heard);
    CastRun r;
    EXPECT_TRUE(k.b.start_launcher(c.launcher, 0, 3, c.ability));
    while (!(g_battle_flags & BF_ACTION_DONE) && k.b.frames_run < 400) {
        k.b.frame();
        const auto sprites = k.b.effects(70, 1);
        // Noted once, in the first frame the sprite is seen in sub-state 2; the sound delay is
        // counted from there.
        if (r.sprite_frame < 0 && !sprites.empty() && task_sub_state(sprites[0]->head) == 2) {
            r.sprite_frame = k.b.frames_run;
            r.palette = sprites[0]->head.colour_table;
            r.bank = sprites[0]->head.colour_mode;
        }
        // Read in the first frame the target has a slot: the fade later takes 2 a frame off, so a
        // late reading could give 14 where the table has 16.
        if (r.tint_frame < 0)
            for (const PaletteEffectSlot& s : g_palette_effects)
                if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) {
                    r.tint_frame = k.b.frames_run;
                    r.tint[0] = s.red;
                    r.tint[1] = s.green;
                    r.tint[2] = s.blue;
                }
    }
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE) << k.b.dump();
    r.mark_frame = frame_of(k.b, "mark 3");
    for (const std::string& l : k.b.trace)
        if (l.find("] sound ") != std::string::npos) r.heard.push_back(std::stoi(l.substr(1)));
    r.marks = k.b.count("mark 3");
    r.inflicted = k.b.count("condition 3 32");
    return r;
}

bool heard_in(const CastRun& r, int frame) {
    for (int f : r.heard)
        if (f == frame) return true;
    return false;
}

TEST(CastAndStrike, EveryVariantHasItsSpriteTintSoundsAndDelay) {
    for (const VariantCase& c : k_cases) {
        SCOPED_TRACE(c.ability);
        // Numbers below 228 are looked up as abilities; the one above, 0x24C = 588, is an item id.
        if (c.ability < 228) {
            EXPECT_EQ(btl_ability_launcher(c.ability), c.launcher);
        } else {
            EXPECT_EQ(btl_item_launcher(c.ability), c.launcher);
        }
        const CastRun r = run_case(c, 0x100);
        EXPECT_EQ(r.palette, c.sprite_style ? 26 : 160);
        EXPECT_EQ(r.bank, c.sprite_style ? 1 : 0);
        EXPECT_EQ(r.tint[0], c.tint[0]);
        EXPECT_EQ(r.tint[1], c.tint[1]);
        EXPECT_EQ(r.tint[2], c.tint[2]);
        // The whole list is compared, so 0x100 must sound once and in the frame the tint appears.
        EXPECT_EQ(r.heard, std::vector<int>{r.tint_frame});
        EXPECT_EQ(r.marks, 1);
        EXPECT_EQ(r.inflicted, 1);
        ASSERT_GT(r.mark_frame, r.tint_frame);
        const bool tint_ability = c.ability >= 133 && c.ability <= 136;
        for (uint16_t sound : {0x101, 0x102}) {
            SCOPED_TRACE(sound);
            const CastRun s = run_case(c, sound);
            EXPECT_EQ(heard_in(s, s.mark_frame), sound == c.mark_sound);
            // 133-136 sound 0x101 with the tint; the delayed ones, the sprite's 0x101 after its delay.
            std::vector<int> other;
            for (int f : s.heard)
                if (f != s.mark_frame) other.push_back(f);
            // No row has both a tint sound and a delay, so at most one frame is expected. For 157
            // it is the sprite's frame + 30 when listening for 0x101, and none for 0x102.
            std::vector<int> expected;
            if (sound == 0x101 && tint_ability) expected.push_back(s.tint_frame);
            if (sound == 0x101 && c.sound_delay) expected.push_back(s.sprite_frame + c.sound_delay);
            EXPECT_EQ(other, expected);
        }
    }
}

// The tint's slot comes down 2 a frame from (16, 16, 0) while the flash runs its three frames;
// without a slot the fade takes the same frames and writes nothing.
TEST(CastAndStrike, TheTintFadesOverTheSameFramesWithOrWithoutASlot) {
    int fade_frames[2] = {};
    for (int full = 0; full < 2; full++) {
        Cast k;
        // Filled before the start, so that the tint finds no slot to take.
        if (full) k.b.fill_palette_slots();
        ASSERT_TRUE(k.b.start_launcher(88, 0, 3, 4));
        ASSERT_TRUE(k.b.run_until([&] { return k.launcher() && task_state(k.launcher()->head) == 3; }, 300));
        std::vector<int> reds, flashes;
        // The launcher is looked up again after each frame, as it may have gone; the frame in
        // which it leaves state 3 is counted too.
        while (k.launcher() && task_state(k.launcher()->head) == 3) {
            k.b.frame();
            fade_frames[full]++;
            for (const PaletteEffectSlot& s : g_palette_effects)
                if ((s.flags & PFX_IN_USE) && s.owner == &g_enemy_combatants[0].head) reds.push_back(s.red);
            for (const std::string& p : k.b.packets) {
                if (p.rfind("L1 gouraud_quad semi rgb=128,128,128 (0,0,", 0) != 0) continue;
                flashes.push_back(nth_rgb(p, 2));
            }
        }
        EXPECT_EQ(flashes, (std::vector<int>{0, 64, 128})) << "the upper quad's middle line";
        if (full) {
            EXPECT_TRUE(reds.empty());
            for (const PaletteEffectSlot& s : g_palette_effects) EXPECT_EQ(s.red | s.green | s.blue, 0);
        } else {
            // 16 less 2 in each of 8 frames is 0: seven values are seen, and in the eighth frame
            // the target no longer has a slot in use.
            EXPECT_EQ(reds, (std::vector<int>{14, 12, 10, 8, 6, 4, 2}));
        }
        EXPECT_EQ(k.b.live_palette_slots(), 0);
    }
    EXPECT_EQ(fade_frames[0], 8);
    EXPECT_EQ(fade_frames[1], fade_frames[0]);
}

TEST(CastAndStrike, TheLastWaitHoldsWhileTheTargetReactsAndEndsAtOnceWhenItIsOut) {
    Cast k;
    ASSERT_TRUE(k.b.start_launcher(88, 0, 3, 4));
    ASSERT_TRUE(k.b.run_until([&] { return k.launcher() && task_state(k.launcher()->head) == 4; }, 300));
    // Mode 6 is set by hand to keep the target reacting. It is not taken back below, so it is the
    // out status alone that ends the wait.
    g_enemy_combatants[0].head.mode = 6;
    k.b.run_frames(20);
    EXPECT_FALSE(g_battle_flags & BF_ACTION_DONE);
    g_enemy_combatants[0].status |= STATUS_OUT;
    k.b.frame();
    EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
    EXPECT_EQ(k.b.count("mark 3"), 1) << "no second mark";
}

}  // namespace
