// The sprite effects of the shaking and falling modules show their module's own sprite set,
// and leave g_model_table at the battle's set after every frame.
#include <gtest/gtest.h>

#include "battle/flow/battle_state.h"
#include "core/data/data_files.h"
#include "field/objects/draw_pass.h"
#include "support/kits/ability_bench.h"

namespace {

// Runs eight launcher and ability pairs, each on a fresh bench, and inspects every sprite queued
// along the way. Each pass empties both sprite lists, runs one frame and checks the frame_table of
// each queued object against the set registered for that case. The checks after the loop make sure
// that the action ended and that at least one sprite was looked at.
struct SpriteCase {
    uint8_t launcher;
    uint16_t ability;
    uint32_t models;
};

TEST(QuakeSprites, QueuedSpritesShowTheModulesOwnSet) {
    const SpriteCase cases[] = {
        {107, 52, 0xC2800}, {134, 53, 0xE0000}, {84, 57, 0xE0000},   {138, 219, 0xE0000},
        {136, 220, 0xE0000}, {146, 221, 0xE0000}, {133, 222, 0xE0000}, {135, 226, 0xE0000},
    };
    for (const SpriteCase& c : cases) {
        SCOPED_TRACE(c.ability);
        AbilityBench b;
        b.member(0, 0);
        b.enemy(0);
        b.look_down_at(4, 9);
        b.sprite_set(DATA_MODEL_TABLE, 8);
        b.sprite_set(c.models, 8);
        b.start_launcher(c.launcher, 0, 3, c.ability);
        int queued = 0;
        // Goes on past the done flag until no task is live, so sprites of effects that outlast the
        // action are checked too.
        while (!(g_battle_flags & BF_ACTION_DONE) || b.live_tasks() > 0) {
            if (b.frames_run > 900) break;
            g_sprite_count = g_screen_sprite_count = 0;
            b.frame();
            auto check = [&](ObjectHead* o) {
                queued++;
                // The range is half open: for 0xC2800 it runs up to but not including 0xCA800.
                EXPECT_GE(o->frame_table, c.models);
                EXPECT_LT(o->frame_table, c.models + 0x8000);
            };
            for (int i = 0; i < g_sprite_count; i++) check(g_sprite_list[i]);
            for (int i = 0; i < g_screen_sprite_count; i++) check(g_screen_sprite_list[i]);
        }
        EXPECT_TRUE(g_battle_flags & BF_ACTION_DONE);
        EXPECT_GT(queued, 0);
        EXPECT_EQ(b.model_table_frame, -1);
    }
}

}  // namespace
