/*
 * Drives the battle task pool one pass at a time and checks slot handling, launchers, damage
 * numbers and sprite effects. A test sets up a BattleHarness, spawns a task or has game code spawn
 * it, fills in the owner or flags it depends on, then calls btl_tasks_run and reads the slot, or
 * the sprites it drew, after each pass. Tasks talk to the rest of the battle through shared
 * globals: the release and cast-ready bits, the battle phase, the camera height and the owner's
 * condition word. Pass counts are exact, so an added or dropped btl_tasks_run call shifts the
 * results.
 */
#include "battle/flow/battle_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/display/captions.h"
#include "core/ui/menu_windows.h"
#include "field/actors/view.h"
#include "battle/actors/enemy_setup.h"
#include "battle/rules/battle_rules.h"
#include "battle/flow/battle_state.h"
#include "battle/rules/combatants.h"
#include "battle/rules/effect_start.h"
#include "battle/actors/sprite_tasks.h"
#include "field/party/party_actor.h"
#include "support/kits/battle_harness.h"
#include "support/kits/effects_kit.h"
#include "support/kits/packet_trace.h"
#include "platform/frame_loop.h"

namespace {

// A slot counts as free when its active bit is clear, whatever its other fields still hold; the
// negated test adds 0 or 1.
int free_slots() {
    int n = 0;
    for (const BattleTask& t : g_battle_tasks) n += !(t.head.flags & OBJ_ACTIVE);
    return n;
}

// The sprites one pass of the tasks drew, as "x,y u,v w,h".
std::vector<std::string> tasks_run_sprites() {
    // Both must be emptied before the pass, or sprites of an earlier one would be read again. The
    // layers are linked after it because the tasks draw into them while the trace walks the
    // ordering table.
    plat_reset_frame_lists();
    plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
    btl_tasks_run();
    std::vector<std::string> out;
    plat_link_layers_into_ot();
    for (const std::string& line : trace_ordering_table(&g_cur_frame->ot)) {
        float x, y;
        unsigned u, v, w, h;
        // Starred fields are matched but not counted, so 6 means x, y, u, v, w and h were all
        // read. Trace lines of another shape give fewer and are left out.
        if (std::sscanf(line.c_str(), "L%*d sprite rgb=%*u,%*u,%*u (%f,%f,%*f) uv=%u,%u clut=0x%*X size=%u,%u", &x, &y, &u,
                        &v, &w, &h) == 6)
            out.push_back(std::to_string(int(x)) + "," + std::to_string(int(y)) + " " + std::to_string(u) + "," +
                          std::to_string(v) + " " + std::to_string(w) + "," + std::to_string(h));
    }
    return out;
}

// The large digits of "%3d" at (x, y).
std::vector<std::string> large_number(int x, int y, int value) {
    // The padding spaces draw nothing but keep their 8-pixel cell. For 42 at x 92 the 4 stands at
    // 100 with u (4 + 22) * 8 = 208, and the 2 at 108 with u 192.
    char s[8];
    std::snprintf(s, sizeof s, "%3d", value);
    std::vector<std::string> out;
    for (int i = 0; s[i]; i++)
        if (s[i] != ' ')
            out.push_back(std::to_string(x + 8 * i) + "," + std::to_string(y) + " " + std::to_string((s[i] - '0' + 22) * 8) +
                          ",208 8,8");
    return out;
}


TEST(BattleTasks, SpawnTakesTheLowestFreeSlotAndAFullPoolAnswers255) {
    BattleHarness h;
    EXPECT_EQ(btl_task_spawn(TASK_SPRITE, 3), 0);
    EXPECT_EQ(btl_task_spawn(TASK_EFFECT, 5), 1);
    // The free call takes no argument and works on the current-task pointer, so a test outside a
    // pass has to set it. Slot 0 is then reused although the slots from 2 up are free too.
    g_battle_task_current = &g_battle_tasks[0];
    EXPECT_EQ(btl_task_free_current(), 0);
    EXPECT_EQ(btl_task_spawn(TASK_LAUNCHER, 7), 0);
    EXPECT_EQ(task_category(g_battle_tasks[0].head), TASK_LAUNCHER);
    EXPECT_EQ(task_type(g_battle_tasks[0].head), 7);
    // Ends because each spawn takes one slot and a full pool answers TASK_NONE.
    while (btl_task_spawn(TASK_SPRITE, 0) != TASK_NONE) {}
    EXPECT_EQ(free_slots(), 0);
    // A byte copy of the whole pool shows a write to any slot, not just a changed active bit.
    BattleTask before[BATTLE_TASK_COUNT];
    std::memcpy(before, g_battle_tasks, sizeof before);
    EXPECT_EQ(btl_task_spawn(TASK_SPRITE, 1), TASK_NONE);
    h.member(0, 0, 10, 10);
    // The number spawner meets the same full pool and must give up without filling in a slot.
    btl_spawn_number_task(0, 5, 0, NUMBER_DIGITS, 0);
    EXPECT_EQ(std::memcmp(before, g_battle_tasks, sizeof before), 0);

    g_battle_task_current = &g_battle_tasks[4];
    // Marks in three fields show what freeing wipes: colour and scale mode return to 0 but x
    // stays, so whoever spawns into the slot can't count on a zeroed position.
    g_battle_tasks[4].head.colour_r = 9;
    task_scale_mode(g_battle_tasks[4].head) = 2;
    g_battle_tasks[4].head.x = 77;
    btl_task_free_current();
    EXPECT_EQ(g_battle_tasks[4].head.flags, 0);
    EXPECT_EQ(g_battle_tasks[4].head.colour_r, 0);
    EXPECT_EQ(task_scale_mode(g_battle_tasks[4].head), 0);
    EXPECT_EQ(g_battle_tasks[4].head.x, 77);  // the next occupant finds what this one left
    btl_tasks_clear();
    EXPECT_EQ(free_slots(), BATTLE_TASK_COUNT);
}

// The triple-drop launcher in its state 3 spawns a falling object (its first frame sets it up
// and moves its sub-state to 1) into the lowest free slot, above or below the launcher.
TEST(BattleTasks, ASlotSpawnedAboveTheRunningOneRunsInTheSamePassOneBelowInTheNext) {
    for (bool below : {false, true}) {
        SCOPED_TRACE(below);
        BattleHarness h;
        // Fills slots 0 to 4, which puts the launcher in 5. The next free slot is then 6, above
        // it, unless slot 2 is freed below, which makes it 2.
        for (int i = 0; i < 5; i++) btl_task_spawn(TASK_SPRITE, 0);
        uint8_t launcher = btl_task_spawn(TASK_LAUNCHER, 128);
        // Jumps straight to the spawning state, so the first pass already makes the drop.
        task_state(g_battle_tasks[launcher].head) = 3;
        g_battle_flags |= BF_RELEASE;
        if (below) {
            g_battle_task_current = &g_battle_tasks[2];
            btl_task_free_current();
        }
        uint8_t drop = below ? 2 : 6;
        btl_tasks_run();
        ASSERT_EQ(task_type(g_battle_tasks[drop].head), 93);
        // The owner value carries the launcher's slot number, here OWNER_TASK + 5.
        EXPECT_EQ(g_battle_tasks[drop].owner, OWNER_TASK + launcher);
        EXPECT_EQ(task_counter(g_battle_tasks[launcher].head), 1);
        // A pass walks the slots upwards. Slot 6 is still ahead when the launcher in 5 spawns into
        // it and runs at once; slot 2 has already been passed and waits for the next run.
        EXPECT_EQ(task_sub_state(g_battle_tasks[drop].head), below ? 0 : 1);
        btl_tasks_run();
        EXPECT_EQ(task_sub_state(g_battle_tasks[drop].head), 1);
    }
}

TEST(BattleTasks, LauncherStaysInStateZeroUntilTheReleaseBit) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    btl_start_ability_effect(127, &g_party_actors[0].head);  // launcher 126: the 61-frame pause
    uint8_t slot = 0;
    ASSERT_EQ(task_category(g_battle_tasks[slot].head), TASK_LAUNCHER);
    EXPECT_EQ(g_battle_tasks[slot].owner, OWNER_PARTY + 0);
    // Passes alone don't move the launcher on; once the bit is set, a single pass does.
    for (int i = 0; i < 5; i++) btl_tasks_run();
    EXPECT_EQ(task_state(g_battle_tasks[slot].head), 0);
    g_battle_flags |= BF_RELEASE;
    btl_tasks_run();
    EXPECT_EQ(task_state(g_battle_tasks[slot].head), 1);
}

TEST(DamageNumber, DigitsRollFourteenFramesThenTheValueHopsAndTheTaskFreesItself) {
    struct Case {
        int value;
        int digits;
    };
    for (Case c : {Case{5, 1}, Case{42, 2}, Case{999, 3}}) {
        SCOPED_TRACE(c.value);
        BattleHarness h;
        h.member(1, 0, 10, 10);
        // With the offset the number starts at (104, 64). The digits are drawn from 12 pixels
        // further left, at 92, and after the 20-pixel drop they rest at y 84, which gives the (92,
        // 84) expected below.
        g_party_actors[1].head.screen_x = 100;
        g_party_actors[1].head.screen_y = 80;
        g_party_actors[1].head.model_id = 0;
        g_party_actors[1].head.facing = 0;  // offset (4, -16)
        btl_spawn_number_task(1, c.value, 0, NUMBER_DIGITS, 0);
        int frame = 0;
        int rolling_frames = 0, first_value_frame = -1, min_y = 1000;
        int freed_at = -1;
        // Longer than the task lives, so the loop also sees it free itself.
        for (frame = 1; frame <= 80; frame++) {
            auto sprites = tasks_run_sprites();
            // The draw follows the state's step: states 0..2 roll the digits.
            const bool rolling = (g_battle_tasks[0].head.flags & OBJ_ACTIVE) && task_state(g_battle_tasks[0].head) <= 2;
            if (rolling && !sprites.empty()) {
                rolling_frames++;
                // Only the count is compared while the digits roll; the value is not on show yet.
                EXPECT_EQ(sprites.size(), static_cast<size_t>(c.digits));
            } else if (!sprites.empty() && first_value_frame < 0) {
                // Recorded once, at the first drawing after the roll. Comparing the whole list
                // checks digits, order and place together.
                first_value_frame = frame;
                EXPECT_EQ(sprites, large_number(92, 84, c.value));
            }
            if (g_battle_tasks[0].head.flags & OBJ_ACTIVE) {
                // z is 16.16 fixed point and grows down the screen, so the shift gives whole
                // pixels and the smallest value is the highest point reached.
                min_y = std::min(min_y, g_battle_tasks[0].head.z >> 16);
                EXPECT_TRUE(g_party_actors[1].condition_word & COND_NUMBER_SHOWN);
            } else if (freed_at < 0) {
                freed_at = frame;
            }
        }
        // Fourteen rolling frames with the value on frame 15 leave no blank frame in between.
        EXPECT_EQ(rolling_frames, 14);
        EXPECT_EQ(first_value_frame, 15);
        EXPECT_LT(min_y, 84);  // it dropped 20 pixels, then hopped above where it rested
        EXPECT_GT(freed_at, 15);
        EXPECT_FALSE(g_party_actors[1].condition_word & COND_NUMBER_SHOWN);
    }
}

TEST(DamageNumber, ModesShowWordsOrNothingAndTheSecondLineStandsHigher) {
    struct Case {
        uint8_t mode;
        const char* first_draw;  // the first sprite drawn, "" for none
    };
    // The words are 24 by 8 pixels and lie side by side in the texture, at u 104, 128 and 152 for
    // words 0, 1 and 2.
    const Case cases[] = {
        {NUMBER_WORD_2, "104,64 152,208 24,8"},
        {NUMBER_WORD_1, "104,64 128,208 24,8"},
        {NUMBER_WORD_0, "104,64 104,208 24,8"},
        {NUMBER_HIDDEN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        BattleHarness h;
        h.member(0, 0, 10, 10);
        g_party_actors[0].head.screen_x = 100;
        g_party_actors[0].head.screen_y = 80;
        btl_spawn_number_task(0, 7, 0, c.mode, 0);
        auto draws = tasks_run_sprites();
        if (*c.first_draw)
            ASSERT_FALSE(draws.empty()) << c.first_draw;
        else
            EXPECT_TRUE(draws.empty());
        if (!draws.empty()) {
            EXPECT_EQ(draws[0], c.first_draw);
        }
        // Holds for the hidden mode too: it draws nothing, yet the task lives on and keeps its
        // owner marked until it ends.
        EXPECT_TRUE(g_party_actors[0].condition_word & COND_NUMBER_SHOWN);
        for (int i = 0; i < 80; i++) btl_tasks_run();
        EXPECT_FALSE(g_party_actors[0].condition_word & COND_NUMBER_SHOWN);
    }
    BattleHarness h;
    h.member(0, 0, 10, 10);
    btl_spawn_number_task(0, 7, 0, NUMBER_DIGITS, 0);
    btl_spawn_number_task(0, 7, 1, NUMBER_DIGITS, 1);
    btl_tasks_run();
    // Smaller z is higher on screen, so a difference of +9 puts the second number nine pixels
    // above the first.
    EXPECT_EQ((g_battle_tasks[0].head.z >> 16) - (g_battle_tasks[1].head.z >> 16), 9);
}

TEST(DamageNumber, SpawnersChooseTheModeFromTheResultFlags) {
    struct Case {
        uint8_t flags;
        int16_t value;
        bool ap;
        uint8_t mode;
        uint8_t colour;
    };
    // For damage, 0x01 shows the number, 0x04 turns it into word 1 and a value of 0 into word 0,
    // while 0x10 forces digits over both: 0x05 gives the word, 0x15 the digits. AP uses the same
    // bits one place higher, 0x02, 0x08 and 0x20. A negative value changes the colour, from 0 to 6
    // for damage and from 2 to 1 for AP.
    const Case cases[] = {
        {0x00, 30, false, NUMBER_HIDDEN, 0},  {0x01, 30, false, NUMBER_DIGITS, 0},
        {0x01, -30, false, NUMBER_DIGITS, 6}, {0x05, -30, false, NUMBER_WORD_1, 6},
        {0x15, -30, false, NUMBER_DIGITS, 6}, {0x01, 0, false, NUMBER_WORD_0, 0},
        {0x11, 0, false, NUMBER_DIGITS, 0},   {0x00, 5, true, NUMBER_HIDDEN, 2},
        {0x02, -5, true, NUMBER_DIGITS, 1},   {0x0A, -5, true, NUMBER_WORD_1, 1},
        {0x2A, 5, true, NUMBER_DIGITS, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.value << " " << c.ap);
        BattleHarness h;
        h.member(2, 0, 10, 10);
        // Has to be set before the spawn, which picks the mode from it.
        g_party_actors[2].state.action.result_flags = c.flags;
        if (c.ap)
            btl_spawn_ap_number(2, c.value);
        else
            btl_spawn_damage_number(2, c.value);
        const ObjectHead& t = g_battle_tasks[0].head;
        EXPECT_EQ(task_variant(const_cast<ObjectHead&>(t)), c.mode);
        EXPECT_EQ(t.colour_table, c.colour);
        EXPECT_EQ(task_children(const_cast<ObjectHead&>(t)), c.ap ? 1 : 0);
        // The task holds the magnitude; the sign is left only in the colour, so -30 becomes 30 in
        // colour 6.
        EXPECT_EQ(task_value(const_cast<ObjectHead&>(t)), c.value < 0 ? -c.value : c.value);
    }
}

// The flash's rectangle colour of each pass (its "rgb=r,g,b"), with the camera height after it.
TEST(SpriteTasks, TheCriticalFlashIsGreyForAPartyAttackerAndBlueForAnEnemyAndTheCameraComesBack) {
    for (bool party : {true, false}) {
        SCOPED_TRACE(party ? "party attacker" : "enemy attacker");
        BattleHarness h;
        h.member(0, 0, 10, 10);
        // Sets up a real enemy, so that OWNER_ENEMY + 0 names someone in the second case.
        h.enemy_data(0, 1, 10);
        h.encounter(0, 0);
        btl_setup_random_enemies();
        g_view_height = 64;
        uint8_t slot = btl_task_spawn(TASK_SPRITE, 2);
        // Spawning takes no owner, so it is filled in before the first pass; the flash colour and
        // the caption depend on it.
        g_battle_tasks[slot].owner = party ? OWNER_PARTY + 0 : OWNER_ENEMY + 0;
        std::vector<std::string> colours;
        std::vector<int32_t> heights;
        for (int pass = 0; pass < 8; pass++) {
            plat_reset_frame_lists();
            plat_clear_ordering_table(g_cur_frame->ot.entry, OT_LAYERS);
            btl_tasks_run();
            // The flash is picked out of the trace by its 321 by 241 size, and its colour is the
            // text from "rgb=" to the next space.
            plat_link_layers_into_ot();
            for (const std::string& l : trace_ordering_table(&g_cur_frame->ot))
                if (l.find("size=321,241") != std::string::npos) colours.push_back(l.substr(l.find("rgb=") + 4, l.find(' ', l.find("rgb=")) - l.find("rgb=") - 4));
            // The height after the first pass is left out, so eight passes give seven heights.
            if (pass > 0) heights.push_back(g_view_height);
        }
        const std::vector<std::string> grey = {"0,0,0", "64,64,64", "128,128,128", "192,192,192", "128,128,128", "64,64,64"};
        const std::vector<std::string> blue = {"0,0,0", "0,0,64", "0,0,128", "0,0,192", "0,0,128", "0,0,64"};
        EXPECT_EQ(colours, party ? grey : blue);
        // The camera moves 256 a pass: 64 - 256 = -192, then -448 and -704, and back the same way
        // to the starting 64, where it stays.
        EXPECT_EQ(heights, (std::vector<int32_t>{-192, -448, -704, -448, -192, 64, 64}));
        EXPECT_EQ(g_battle_tasks[slot].head.flags, 0);
        EXPECT_EQ(g_menu_windows[4].sub_state, 1);
        int captions = 0;
        // Each matching caption adds 1, so the total shows that exactly one entry holds the
        // attacker's text, 7 for the party and 8 for an enemy.
        for (const BattleCaption& c : g_captions)
            captions += c.used && c.kind == 1 && c.frames == 30 && c.text == btl_fixed_caption(party ? 7 : 8);
        EXPECT_EQ(captions, 1);
    }
}

TEST(SpriteTasks, ReleaseAuraHoldsSixteenFramesThenLetsTheCastGoOn) {
    BattleHarness h;
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 5);
    btl_tasks_run();  // set-up
    for (int i = 0; i < 3; i++) btl_tasks_run();  // the kit's animation: three one-frame pairs
    // Fifteen passes of the hold go by without the bit; the sixteenth, below, sets it and frees
    // the slot in the same pass.
    for (int i = 0; i < 15; i++) btl_tasks_run();
    EXPECT_FALSE(g_battle_flags & BF_CAST_READY);
    btl_tasks_run();
    EXPECT_TRUE(g_battle_flags & BF_CAST_READY);
    EXPECT_EQ(g_battle_tasks[slot].head.flags, 0);
}

TEST(SpriteTasks, AfterImageFollowsItsOwnerUntilCommandInputEnds) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    g_battle_phase = 1;
    uint8_t slot = btl_task_spawn(TASK_SPRITE, 7);
    g_battle_tasks[slot].owner = OWNER_PARTY + 0;
    // Moved after the spawn and with its low bits set, so a match means the pass copied the full
    // position, fraction included.
    g_party_actors[0].head.x = 0x123456;
    btl_tasks_run();
    EXPECT_EQ(g_battle_tasks[slot].head.x, 0x123456);
    EXPECT_TRUE(g_battle_tasks[slot].head.flags & OBJ_SEMI_TRANSPARENT);
    g_battle_phase = 2;
    btl_tasks_run();
    EXPECT_EQ(g_battle_tasks[slot].head.flags, 0);
}

TEST(SpriteTasks, StatusIconShowsTheNextStatusInTurnEvery61Frames) {
    BattleHarness h;
    h.member(0, 0, 10, 10);
    // The spawner takes no argument and finds the icon's owner through this pointer.
    g_current_object = &g_party_actors[0].head;
    btl_spawn_status_icon();
    btl_tasks_run();
    EXPECT_TRUE(g_battle_tasks[0].head.flags & OBJ_HIDDEN);
    // Bits 3 and 6. The icon number is the bit's number, so 3 comes first and then 6, with the
    // clear bits 4 and 5 skipped.
    g_party_actors[0].character.status = 0x0008 | 0x0040;
    btl_tasks_run();
    EXPECT_FALSE(g_battle_tasks[0].head.flags & OBJ_HIDDEN);
    EXPECT_EQ(task_children(g_battle_tasks[0].head), 3);  // the icon of status bit 3
    // With the pass that first showed icon 3 this makes 61, so the change falls on the pass after
    // the loop.
    for (int i = 0; i < 60; i++) btl_tasks_run();
    EXPECT_EQ(task_children(g_battle_tasks[0].head), 3);
    btl_tasks_run();
    EXPECT_EQ(task_children(g_battle_tasks[0].head), 6);
}

}  // namespace
