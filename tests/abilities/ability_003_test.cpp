#include "abilities/ability_003.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "abilities/ability_effects.h"
#include "battle/actors/enemy_records.h"
#include "battle/actors/enemy_setup.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/ability_damage.h"
#include "battle/rules/action_handlers.h"
#include "battle/rules/battle_rules.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "core/data/data_files.h"
#include "field/field.h"
#include "field/objects/draw_pass.h"
#include "field/party/party_actor.h"
#include "platform/geometry.h"
#include "platform/packets.h"
#include "platform/random.h"
#include "support/kits/ability_bench.h"
#include "support/kits/battle_harness.h"
#include "support/kits/field_kit.h"
#include "support/kits/packet_trace.h"
#include "support/kits/pad_kit.h"

namespace {

constexpr uint16_t k_masks[4] = {0x20, 0x40, 0x10, 0x80};

struct Frame {
    std::vector<std::string> trace;
    int state = -1;  // the launcher state that ran, -1 once it is gone
    int copies = 0;  // type-1 tasks queued as sprites
    std::vector<int> sparks;  // pool records queued as screen sprites
    bool caster_hidden = false;
    int striker_reach = -1;  // the striker's ground distance from the caster, in 1/8 cells
};

// Member 0 uses ability 3 on enemy slot 0 (id 3), past its release point.
struct ComboStrike {
    BattleHarness h;
    std::vector<Frame> frames;
    ComboStrike() {
        h.member(0, 0, 50, 50);
        h.enemy_data(0, 1, 100);
        h.encounter(0, 0);
        btl_setup_random_enemies();
        btl_tasks_clear();
        h.ability(3).element_flags = 0;
        g_battle_flags = BF_RELEASE;
        g_battle_target = 3;
        g_battle_target_record = &g_enemy_combatants[0].head;
        g_enemy_combatants[0].condition = 0;
        g_action_actor = 0;
        g_action_actor_record = &g_party_actors[0].head;
        g_effect_hit_count = 99;
        kit_hold_pad(0);
        kit_hold_pad(0);
        load_spark_set();
        // A camera straight down on map position (16, 16), where the target stands.
        plat_geo_init();
        Matrix view{};
        for (int i = 0; i < 3; i++) view.m[i][i] = 4096;
        view.t[0] = view.t[1] = 16384 - 16 * 128;
        view.t[2] = 4500;
        plat_geo_set_rotation(&view);
        plat_geo_set_translation_current(&view);
        plat_geo_set_offset(160, 120);
        g_enemy_combatants[0].head.x = g_enemy_combatants[0].head.z = 16 << 16;
        g_enemy_combatants[0].head.height = 0;
        btl_start_ability_effect(3, g_action_actor_record);
    }
    // The module's sprite set: spark animation n runs n + 2 one-frame pairs of one part each.
    static void load_spark_set() {
        ObjectDataBuilder set;
        for (int n = 0; n < 8; n++) {
            KitSequence s;
            for (int i = 0; i < n + 2; i++) {
                s.pairs.push_back({1, static_cast<uint8_t>(i)});
                s.frames.push_back(kit_frame({{0, -8, -8, 16 * i, 16 * n}}));
            }
            set.model(0).push_back(s);
        }
        const KitBytes b = set.bytes();
        std::memcpy(g_data_image + 0xC2800, b.data(), b.size());
    }
    static bool is_copy(BattleTask& t) {
        return task_category(t.head) == TASK_EFFECT && task_type(t.head) == 1;
    }
    static bool is_launcher(BattleTask& t) {
        return t.head.flags && task_category(t.head) == TASK_LAUNCHER && task_type(t.head) == 3;
    }
    int launcher_state() {
        for (BattleTask& t : g_battle_tasks)
            if (is_launcher(t)) return task_state(t.head);
        return -1;
    }
    const Frame& frame(uint16_t pad) {
        Frame f;
        f.state = launcher_state();
        kit_hold_pad(pad);
        plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
        plat_reset_frame_lists();
        g_sprite_count = g_screen_sprite_count = 0;
        btl_tasks_run();
        g_field_draw_flags |= 0x01;  // screen sprites
        fld_draw_screen_sprites();
        for (int i = 0; i < g_sprite_count; i++)
            for (BattleTask& t : g_battle_tasks)
                if (g_sprite_list[i] == &t.head && is_copy(t)) f.copies++;
        for (int i = 0; i < g_screen_sprite_count; i++)
            for (int r = 0; r < ABL_003_POOL_SIZE; r++)
                if (g_screen_sprite_list[i] == &g_abl_003_pool[r].head) f.sparks.push_back(r);
        f.caster_hidden = g_party_actors[0].head.flags & OBJ_HIDDEN;
        for (BattleTask& t : g_battle_tasks)
            if (t.head.flags && is_copy(t) && task_state(t.head) == 0) {  // the striker
                const ObjectHead& caster = g_party_actors[0].head;
                f.striker_reach = (std::abs(t.head.x - caster.x) + std::abs(t.head.z - caster.z)) / 0x2000;
            }
        plat_link_layers_into_ot();
        f.trace = trace_ordering_table(&g_cur_frame->ot);
        frames.push_back(std::move(f));
        return frames.back();
    }
    // The button whose icon a frame shows, or -1.
    static int shown_button(const Frame& f) {
        static const int k_clut_x[4] = {32, 16, 96, 80};
        for (const std::string& l : f.trace)
            for (int b = 0; b < 4; b++) {
                char clut[24];
                std::snprintf(clut, sizeof clut, "clut=0x%04X", plat_clut_word(k_clut_x[b], 480));
                if (l.rfind("L2 textured_quad", 0) == 0 && l.find(clut) != std::string::npos) return b;
            }
        return -1;
    }
    // The player: answers `hits` prompts with the button shown, the next one with answer(button)
    // (0: lets it run out), and runs until the action is done.
    template <typename Answer>
    void play(int hits, Answer answer, int budget = 4000) {
        uint16_t pad = 0;
        int answered = 0;
        while (!(g_battle_flags & BF_ACTION_DONE) && budget-- > 0) {
            const bool was_pressing = pad != 0;
            const int b = shown_button(frame(pad));
            pad = 0;
            if (b < 0 || was_pressing) continue;
            if (answered < hits) pad = k_masks[b];
            else if (answered == hits) pad = answer(b);
            answered++;
        }
        ASSERT_TRUE(g_battle_flags & BF_ACTION_DONE) << "launcher state " << launcher_state();
        for (int i = 0; i < 8; i++) frame(0);  // anything left behind shows here
    }
    void play(int hits) { play(hits, [](int) -> uint16_t { return 0; }); }

    // (state, frames) runs of the launcher states.
    std::vector<std::pair<int, int>> state_runs() const {
        std::vector<std::pair<int, int>> runs;
        for (const Frame& f : frames) {
            if (f.state < 0) continue;
            if (runs.empty() || runs.back().first != f.state) runs.push_back({f.state, 0});
            runs.back().second++;
        }
        return runs;
    }
    int frames_with(const std::string& needle) const {
        int n = 0;
        for (const Frame& f : frames)
            for (const std::string& l : f.trace)
                if (l.find(needle) != std::string::npos) {
                    n++;
                    break;
                }
        return n;
    }
};

std::string cell(int x, int y, int u, int v, int clut_x) {
    char s[200];
    std::snprintf(s, sizeof s,
                  "L2 textured_quad rgb=128,128,128 clut=0x%04X tpage=0x%04X "
                  "(%d,%d,0.01 uv=%d,%d) (%d,%d,0.01 uv=%d,%d) "
                  "(%d,%d,0.01 uv=%d,%d) (%d,%d,0.01 uv=%d,%d)",
                  plat_clut_word(clut_x, 480), plat_texture_page_word(0, 0, 960, 0),
                  x, y, u, v, x + 12, y, u + 12, v,
                  x, y + 12, u, v + 12, x + 12, y + 12, u + 12, v + 12);
    return s;
}

// Glyph cell of a text byte.
std::string glyph(int x, char c) {
    const uint8_t k = static_cast<uint8_t>(static_cast<uint8_t>(c) - 63);
    return cell(x, 112, k % 21 * 12, (k / 21 + 3) * 12, 0);
}

std::string digit(int x, int d) { return cell(x, 112, (d + 6) * 12, 24, 0); }

bool has_line(const Frame& f, const std::string& line) {
    for (const std::string& l : f.trace)
        if (l == line) return true;
    return false;
}

TEST(ComboStrike, ThreeHitsFromThePadPromptsCountCopiesSparksAndTheHandOver) {
    ComboStrike c;
    c.play(3);

    // The prompt's timeline: READY and GO for 30 frames each, a pause of 10, then the prompts.
    const auto runs = c.state_runs();
    ASSERT_GE(runs.size(), 12u);
    EXPECT_EQ(runs[0], std::make_pair(0, 1));
    EXPECT_EQ(runs[1], std::make_pair(1, 30));
    EXPECT_EQ(runs[2], std::make_pair(2, 30));
    EXPECT_EQ(runs[3], std::make_pair(3, 10));
    EXPECT_EQ(runs[4].first, 4);
    EXPECT_EQ(runs[5], std::make_pair(3, 6));  // the pause after a correct press
    EXPECT_EQ(runs[10].first, 4);
    EXPECT_EQ(runs[10].second, 25);  // the fourth prompt's limit, unanswered
    EXPECT_EQ(runs[11], std::make_pair(5, 6));
    EXPECT_EQ(runs[12], std::make_pair(6, 30));
    EXPECT_EQ(runs[13], std::make_pair(7, 1));

    // "READY" in its backing box, exactly.
    const Frame& ready = c.frames[1];
    const std::vector<std::string> expect_ready = {
        "L2 draw_mode tpage=0x0015 draw_on_display=0 dither=1 window=none",
        "L2 draw_mode tpage=0x0055 draw_on_display=0 dither=1 window=none",
        "L2 tile semi rgb=32,32,32 (126,108,0.01) size=68,20",
        "L2 tile semi rgb=32,32,32 (124,106,0.01) size=72,24",
        "L2 draw_mode tpage=0x0015 draw_on_display=0 dither=1 window=none",
        "L2 draw_mode tpage=0x0015 draw_on_display=0 dither=1 window=none",
        glyph(130, 'R'), glyph(142, 'E'), glyph(154, 'A'), glyph(166, 'D'), glyph(178, 'Y'),
    };
    EXPECT_EQ(ready.trace, expect_ready);
    EXPECT_EQ(c.frames_with(glyph(136, 'G')), 30);
    // The count: " HIT COMBO@@" centred on 9 characters and the single digit 3.
    EXPECT_EQ(c.frames_with(digit(94, 3)), 30);
    EXPECT_EQ(c.frames_with(glyph(118, 'H')), 30);
    for (const Frame& f : c.frames) EXPECT_FALSE(has_line(f, digit(82, 0)));

    // Five copies out at once, the caster hidden while they act and shown again at the end.
    int most = 0, hidden = 0;
    for (const Frame& f : c.frames) {
        most = std::max(most, f.copies);
        hidden += f.caster_hidden;
    }
    EXPECT_EQ(most, 5);
    EXPECT_GT(hidden, 26);  // at least the lunge out and back
    EXPECT_FALSE(c.frames.back().caster_hidden);
    // The striker lunges 13 eighths of a cell out and comes back to the caster's place.
    int reach = 0, back = 0;
    for (const Frame& f : c.frames) {
        reach = std::max(reach, f.striker_reach);
        if (f.striker_reach == 0) back++;
    }
    EXPECT_EQ(reach, 13);
    EXPECT_GT(back, 1);

    // One spark per hit over the target, each starting 4 frames after the one before, its
    // animation stepped twice a frame (spark sizes 0, 0 and 1: 2, 2 and 3 one-frame pairs), every
    // second one mirrored, palettes 176, 176 and 177 (in the upper colour-table rows).
    std::vector<std::pair<int, std::string>> sparks;
    for (size_t i = 0; i < c.frames.size(); i++)
        for (const std::string& l : c.frames[i].trace)
            if (l.rfind("L0 part_sprite", 0) == 0) {
                // The part numbers count on through the run: only how many there are matters.
                const size_t at = l.find(" parts="), plus = l.find('+', at);
                sparks.push_back({static_cast<int>(i), l.substr(0, at) + " parts=" + l.substr(plus)});
            }
    ASSERT_EQ(sparks.size(), 4u);
    const int f0 = sparks[0].first;
    const char* k_spark =
        "L0 part_sprite rgb=128,128,128 at=160,120 scale=1,1 parts=+1 clut=0x%04X attr=0x%04X";
    auto spark = [&](int palette, bool mirrored) {
        char s[160];
        const int clut = (480 + 16 + palette / 16) << 6 | (palette % 16);
        std::snprintf(s, sizeof s, k_spark, clut, 29 | (mirrored ? 0x400 : 0));
        return std::string(s);
    };
    EXPECT_EQ(sparks[0], std::make_pair(f0, spark(176, false)));
    EXPECT_EQ(sparks[1], std::make_pair(f0 + 4, spark(176, true)));
    EXPECT_EQ(sparks[2], std::make_pair(f0 + 8, spark(177, false)));
    EXPECT_EQ(sparks[3], std::make_pair(f0 + 9, spark(177, false)));

    // The count handed over, the target flinched and marked, nothing left behind.
    EXPECT_EQ(g_effect_hit_count, 3);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    EXPECT_TRUE(g_enemy_combatants[0].condition & 0x10);
    for (BattleTask& t : g_battle_tasks) EXPECT_EQ(t.head.flags, 0);
    for (BattleTask& r : g_abl_003_pool) EXPECT_EQ(r.head.flags & OBJ_ACTIVE, 0);
    EXPECT_TRUE(c.frames.back().trace.empty());

    // Action handler 103 sums the damage over the hits the game counted.
    g_action_kind = 4;
    g_ability_current = 3;
    g_action_record = &g_party_actors[0].state.action;
    g_action_record->kind = 4;
    g_action_record->argument = 3;
    g_actor_stat_copy = g_party_actors[0].character.current;
    g_actor_stat_copy.attack = 60;
    stat_hit_pct(g_actor_stat_copy) = 100;
    const uint8_t saved_hit = g_hit_combatant;
    CombatantAction* const saved_result = g_hit_result;
    g_hit_combatant = 3;
    g_hit_result = btl_combatant(3).action;
    g_hit_result->hp_change = 0;
    g_target_stat_copy = *btl_combatant(3).stats;
    btl_execute_action();
    EXPECT_GT(g_hit_result->hp_change, 0);
    g_hit_combatant = saved_hit;
    g_hit_result = saved_result;
}

TEST(ComboStrike, SparksTakeTheirSizesPalettesAndMirrorsFromTheHitNumber) {
    ComboStrike c;
    c.play(5);
    std::vector<std::pair<int, int>> looks;  // (palette, mirror) by record, as first queued
    // The records keep their look after they end (only the in-use flag is cleared).
    for (int r = 0; r < 5; r++)
        looks.push_back({g_abl_003_pool[r].head.colour_table, g_abl_003_pool[r].head.variant});
    EXPECT_EQ(looks, (std::vector<std::pair<int, int>>{{176, 0}, {176, 1}, {177, 0}, {177, 1}, {177, 0}}));
    for (int r = 0; r < 5; r++) EXPECT_EQ(g_abl_003_pool[r].head.draw_flags, 0x84);
    EXPECT_EQ(g_effect_hit_count, 5);
}

// How a game ends: the hits it counted.
struct Ending {
    const char* name;
    int hits;
    uint16_t (*answer)(int shown);
    int counted;
};

TEST(ComboStrike, WrongButtonTwoButtonsOrNoPressEndTheGameWithTheCountSoFar) {
    const Ending cases[] = {
        {"wrong button", 2, [](int b) { return k_masks[(b + 1) & 3]; }, 2},
        {"right one with another", 1,
         [](int b) { return static_cast<uint16_t>(k_masks[b] | k_masks[(b + 2) & 3]); }, 1},
        {"right one with a shoulder button", 1,
         [](int b) { return static_cast<uint16_t>(k_masks[b] | 0x0008); }, 1},
        {"no press", 4, [](int) -> uint16_t { return 0; }, 4},
    };
    for (const Ending& e : cases) {
        SCOPED_TRACE(e.name);
        ComboStrike c;
        c.play(e.hits, e.answer);
        EXPECT_EQ(g_effect_hit_count, e.counted);
        EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    }
}

TEST(ComboStrike, PressingNothingStillStrikesAndMarksWithACountOfZero) {
    ComboStrike c;
    c.play(0);
    const auto runs = c.state_runs();
    ASSERT_GE(runs.size(), 6u);
    EXPECT_EQ(runs[4], std::make_pair(4, 60));
    EXPECT_EQ(c.frames_with(digit(94, 0)), 30);
    int most = 0;
    for (const Frame& f : c.frames) {
        most = std::max(most, f.copies);
        EXPECT_TRUE(f.sparks.empty());
    }
    EXPECT_EQ(most, 5);
    EXPECT_EQ(g_effect_hit_count, 0);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
    for (BattleTask& t : g_battle_tasks) EXPECT_EQ(t.head.flags, 0);
}

TEST(ComboStrike, ThePromptsTimeLimitShrinksToThreeFramesFromTheSeventeenth) {
    const std::pair<int, int> limits[] = {{1, 45}, {2, 30}, {9, 10}, {15, 4}, {16, 3}, {24, 3}};
    for (const auto& [hits, limit] : limits) {
        SCOPED_TRACE(hits);
        ComboStrike c;
        c.play(hits);
        int last_prompt = 0;
        for (const auto& [state, n] : c.state_runs())
            if (state == 4) last_prompt = n;
        EXPECT_EQ(last_prompt, limit);
        EXPECT_EQ(g_effect_hit_count, hits);
    }
}

TEST(ComboStrike, ThirtyTwoHitsEndTheGameAtOnceWithTwoDigits) {
    ComboStrike c;
    c.play(40);
    EXPECT_EQ(g_effect_hit_count, 32);
    EXPECT_EQ(c.frames_with(digit(82, 3)), 30);
    EXPECT_EQ(c.frames_with(digit(94, 2)), 30);
    int prompts = 0;
    for (const auto& [state, n] : c.state_runs()) prompts += state == 4;
    EXPECT_EQ(prompts, 32);
    int sparks = 0;
    for (int r = 0; r < ABL_003_POOL_SIZE; r++) {
        bool seen = false;
        for (const Frame& f : c.frames)
            for (int s : f.sparks) seen |= s == r;
        sparks += seen;
    }
    EXPECT_EQ(sparks, 32);
    // Sizes repeat after 16 hits.
    EXPECT_EQ(g_abl_003_pool[16].head.colour_table, g_abl_003_pool[0].head.colour_table);
    EXPECT_EQ(g_abl_003_pool[31].head.colour_table, g_abl_003_pool[15].head.colour_table);
}

TEST(ComboStrike, PressesDuringThePauseAndDirectionsAloneAreNoAnswer) {
    ComboStrike c;
    // Face buttons through READY, GO and the pause, released before the first prompt.
    for (int i = 0; i < 70; i++) c.frame(i % 2 ? 0x20 : 0);
    c.frame(0);
    ASSERT_EQ(c.launcher_state(), 4);
    EXPECT_EQ(task_counter(g_battle_tasks[0].head), 0);
    // A direction, a shoulder button and both together: the prompt stays.
    for (uint16_t pad : {0x1000, 0, 0x0004, 0, 0x9000, 0}) c.frame(pad);
    ASSERT_EQ(c.launcher_state(), 4);
    int b = ComboStrike::shown_button(c.frames.back());
    ASSERT_GE(b, 0);
    c.frame(k_masks[b]);
    EXPECT_EQ(c.launcher_state(), 3);
    EXPECT_EQ(task_counter(g_battle_tasks[0].head), 1);
    // A press in the pause that follows counts for nothing either.
    c.frame(0);
    c.frame(k_masks[0]);
    c.frame(0);
    EXPECT_EQ(c.launcher_state(), 3);
    EXPECT_EQ(task_counter(g_battle_tasks[0].head), 1);
    c.play(0);
    EXPECT_EQ(g_effect_hit_count, 1);
}

TEST(ComboStrike, WithEveryOtherTaskSlotTakenTheStrikeStillEnds) {
    ComboStrike c;
    for (int i = 0; i < BATTLE_TASK_COUNT; i++)
        if (!g_battle_tasks[i].head.flags) {
            g_battle_tasks[i].head.flags = OBJ_ACTIVE;
            task_category(g_battle_tasks[i].head) = 9;  // no dispatcher: it only takes the slot
        }
    c.play(2);
    EXPECT_EQ(g_effect_hit_count, 2);
    for (const Frame& f : c.frames) EXPECT_EQ(f.copies, 0);
    EXPECT_FALSE(g_party_actors[0].head.flags & OBJ_HIDDEN);
    EXPECT_TRUE(g_enemy_combatants[0].condition & COND_HIT);
}

}  // namespace

namespace {

// The requested buttons are the generator's next values: the bench starts from its reset state.
std::vector<int> next_buttons(int n) {
    const uint32_t saved = g_rand_state;
    std::vector<int> b;
    for (int i = 0; i < n; i++) b.push_back(plat_rand() & 3);
    g_rand_state = saved;
    return b;
}

// Prompt k first shows in bench frame 71 + 7k when every prompt before it was answered at once.
constexpr int FIRST_PROMPT_FRAME = 71;

TEST(ComboStrikeBench, FourHitsFromThePadScriptOnTheBattleTasks) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    const std::vector<int> buttons = next_buttons(4);
    std::vector<uint16_t> pad(FIRST_PROMPT_FRAME + 7 * 4, 0);
    for (int k = 0; k < 4; k++) pad[FIRST_PROMPT_FRAME + 7 * k] = k_masks[buttons[k]];
    b.battle.pad_script(pad);
    std::memset(g_abl_003_pool, 0, sizeof g_abl_003_pool);
    b.start_ability(3, 0, 3);
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_TRUE(b.run_until_idle(60)) << b.dump();

    EXPECT_EQ(b.count("hits 4"), 1) << b.dump();
    EXPECT_EQ(b.count(" 1.1"), 5) << b.dump();  // the striker and four after-images
    EXPECT_EQ(b.count("hidden 0"), 1);
    EXPECT_EQ(b.count("shown 0"), 1);
    EXPECT_EQ(b.count("condition 3 16"), 1);  // the flinch at the hit
    EXPECT_EQ(b.count("mark 3"), 1);
    EXPECT_EQ(b.count("done"), 1);
    // The hit count is handed over in the frame the targets are marked and the action is done.
    for (const std::string& l : b.trace) {
        if (l.find("hits 4") == std::string::npos) continue;
        const std::string frame = l.substr(0, l.find(']') + 2);
        for (const char* other : {"mark 3", "done"})
            EXPECT_NE(std::find(b.trace.begin(), b.trace.end(), frame + other), b.trace.end()) << other;
    }
    // One spark record per hit was taken (they keep their owner after they end).
    int sparks = 0;
    for (const BattleTask& r : g_abl_003_pool) sparks += r.owner != 0;
    EXPECT_EQ(sparks, 4);
    EXPECT_EQ(b.live_palette_slots(), 0);
    EXPECT_EQ(b.model_table_frame, -1);
}

TEST(ComboStrikeBench, AWrongButtonOnTheFirstPromptCountsNothing) {
    AbilityBench b;
    b.member(0, 0);
    b.enemy(0);
    std::vector<uint16_t> pad(FIRST_PROMPT_FRAME + 1, 0);
    pad[FIRST_PROMPT_FRAME] = k_masks[(next_buttons(1)[0] + 1) & 3];
    b.battle.pad_script(pad);
    b.start_ability(3, 0, 3);
    ASSERT_TRUE(b.run_until_done(600)) << b.dump();
    EXPECT_EQ(g_effect_hit_count, 0);
    EXPECT_EQ(b.count("mark 3"), 1);
}

}  // namespace
