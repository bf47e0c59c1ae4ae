// The effect-object pool: slot services, the runner's order, spawning during a pass, the kind
// table and the shared work area.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "areas/areas.h"
#include "effects/effects.h"
#include "effects/lights/lights.h"
#include "effects/scene_effects.h"
#include "effects/world_map.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/packets.h"
#include "support/kits/effects_kit.h"

namespace {

// Kinds whose routines are recording doubles, a kind still to come, and the camera pan.
constexpr uint8_t KIND_ROLLING = 23;
constexpr uint8_t KIND_SHOT = 27;
constexpr uint8_t KIND_TILE = 52;
constexpr uint8_t KIND_UNBUILT = 1;
constexpr uint8_t KIND_PAN = 19;

class EffectPool : public ::testing::Test {
protected:
    void SetUp() override { fx_kit_reset(); }
};

TEST_F(EffectPool, SlotServicesFindClearAndKeepTheRest) {
    EXPECT_EQ(fld_find_free_effect(), 0);
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) ASSERT_NE(fx_kit_spawn(KIND_PAN), nullptr);
    EXPECT_EQ(fld_find_free_effect(), 255);
    EXPECT_EQ(fx_kit_spawn(KIND_PAN), nullptr);

    EffectObject& o = g_effect_objects[7];
    o.mode = 3;
    o.state = 4;
    o.sub_state = 5;
    o.sub_sub_state = 6;
    o.x = 0x123456;
    fld_clear_effect(7);
    EXPECT_EQ(fld_find_free_effect(), 7);
    EXPECT_EQ(o.flags | o.mode | o.state | o.sub_state | o.sub_sub_state, 0);
    EXPECT_EQ(o.slot, KIND_PAN);  // everything after the state bytes stays
    EXPECT_EQ(o.x, 0x123456);
    fld_clear_effect(EFFECT_OBJECT_COUNT);  // past the pool: nothing

    g_current_object = &g_effect_objects[3];
    EXPECT_FALSE(fld_deactivate_current());
    EXPECT_EQ(g_effect_objects[3].flags, 0);
    EXPECT_EQ(fld_find_free_effect(), 3);

    fld_clear_all_effects();
    for (const EffectObject& e : g_effect_objects) {
        EXPECT_EQ(e.flags | e.mode | e.state | e.sub_state | e.sub_sub_state, 0);
        EXPECT_EQ(e.slot, KIND_PAN);
    }
}

TEST_F(EffectPool, RunsInUseSlotsInSlotOrderAsTheCurrentObject) {
    fx_kit_spawn(KIND_SHOT);     // 0
    fx_kit_spawn(KIND_PAN);      // 1
    fx_kit_spawn(KIND_ROLLING);  // 2
    fx_kit_spawn(KIND_TILE);     // 3
    fld_clear_effect(1);
    g_fx_kit.kind_hook = [](EffectObject& o) { EXPECT_EQ(g_current_object, &o); };
    fx_kit_frame();
    const std::vector<std::pair<int, int>> expected = {{0, KIND_SHOT}, {2, KIND_ROLLING},
                                                       {3, KIND_TILE}};
    EXPECT_EQ(g_fx_kit.kinds_run, expected);
}

// Slot 0 ends itself this frame; slot 1 spawns a child, which takes the freed slot 0 and so runs
// first next frame; a spawn into a later slot runs in the same pass.
TEST_F(EffectPool, SpawnsBehindTheRunnerWaitAFrameAndAheadOfItRunAtOnce) {
    fx_kit_spawn(KIND_UNBUILT);  // 0: frees itself
    fx_kit_spawn(KIND_TILE);     // 1: spawns
    g_fx_kit.kind_hook = [](EffectObject& o) {
        if (o.slot == KIND_TILE && g_fx_kit.frame == 1) fx_kit_spawn(KIND_ROLLING);
    };
    ::testing::internal::CaptureStderr();
    fx_kit_frame();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_effect_objects[0].slot, KIND_ROLLING);
    EXPECT_EQ(g_fx_kit.kinds_run, (std::vector<std::pair<int, int>>{{1, KIND_TILE}}));
    fx_kit_frame();
    EXPECT_EQ(g_fx_kit.kinds_run[1], std::make_pair(0, int(KIND_ROLLING)));

    fx_kit_reset();
    fx_kit_spawn(KIND_TILE);  // 0
    g_fx_kit.kind_hook = [](EffectObject& o) {
        if (o.slot == KIND_TILE) fx_kit_spawn(KIND_SHOT);
    };
    fx_kit_frame();
    EXPECT_EQ(g_fx_kit.kinds_run,
              (std::vector<std::pair<int, int>>{{0, KIND_TILE}, {1, KIND_SHOT}}));
}

TEST_F(EffectPool, AFullPoolDropsSpawnsAndTheParentCarriesOn) {
    for (int i = 0; i < EFFECT_OBJECT_COUNT - 3; i++) fx_kit_spawn(KIND_ROLLING);
    g_effect_objects[0].slot = KIND_TILE;
    static int made;
    made = 0;
    g_fx_kit.kind_hook = [](EffectObject& o) {
        if (o.slot != KIND_TILE) return;
        for (int i = 0; i < 10; i++)
            if (EffectObject* c = fx_kit_spawn(KIND_SHOT)) made++, c->x = i;
        o.mode = 1;
    };
    fx_kit_frame();
    EXPECT_EQ(made, 3);
    EXPECT_EQ(g_effect_objects[0].mode, 1);
    for (int i = 17; i < 20; i++) EXPECT_EQ(g_effect_objects[i].slot, KIND_SHOT);
    EXPECT_EQ(fld_find_free_effect(), 255);
}

TEST_F(EffectPool, AnAreaLoadEmptiesThePoolMidPanAndBalloon) {
    EffectObject* pan = fx_kit_spawn(KIND_PAN);
    pan->mode = 1;
    EffectObject* balloon = fx_kit_spawn(6);
    balloon->kind = 0;
    fx_kit_frame();
    ASSERT_NE(balloon->flags, 0);
    fld_clear_all_effects();
    EXPECT_EQ(fld_find_free_effect(), 0);
    g_fx_kit.kinds_run.clear();
    g_fx_kit.queued.clear();
    fx_kit_frame();
    EXPECT_TRUE(g_fx_kit.kinds_run.empty());
    EXPECT_TRUE(g_fx_kit.queued.empty());
}

TEST_F(EffectPool, KindsPastTheTableAreFreedWithOneLineAndTheRestRun) {
    fx_kit_spawn(187);
    fx_kit_spawn(255);
    fx_kit_spawn(KIND_SHOT);
    ::testing::internal::CaptureStderr();
    fx_kit_frame();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "effect slot 0: no kind 187, freed\neffect slot 1: no kind 255, freed\n");
    EXPECT_EQ(g_effect_objects[0].flags | g_effect_objects[1].flags, 0);
    EXPECT_EQ(g_fx_kit.kinds_run, (std::vector<std::pair<int, int>>{{2, KIND_SHOT}}));
}

TEST_F(EffectPool, AKindNotBuiltSaysSoOncePerKindAndFreesItsSlot) {
    // Kind 8 and kind 9 are still to come; each says so the first time only.
    ::testing::internal::CaptureStderr();
    fx_kit_spawn(8);
    fx_kit_spawn(9);
    fx_kit_frame();
    fx_kit_spawn(8);
    fx_kit_frame();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "not built yet: kind 8\nnot built yet: kind 9\n");
    EXPECT_EQ(fld_find_free_effect(), 0);
    EXPECT_EQ(g_effect_objects[1].flags, 0);
}

// Every kind with its routine, or "not built yet": the work still to do at a glance.
TEST(EffectKindTable, ListsEveryKindWithItsRoutineOrNotBuilt) {
    const std::map<int, std::pair<EffectKindFn, const char*>> built = {
        {0, {fx_run_world_map_slot0, "fx_run_world_map_slot0"}},
        {2, {mini_fx_distance_meter, "mini_fx_distance_meter"}},
        {3, {mini_fx_power_gauge, "mini_fx_power_gauge"}},
        {4, {fx_run_switch_cooldown, "fx_run_switch_cooldown"}},
        {5, {mini_fx_lure, "mini_fx_lure"}},
        {6, {fx_run_balloon, "fx_run_balloon"}},
        {7, {fx_run_full_screen_glow, "fx_run_full_screen_glow"}},
        {10, {mini_fx_lure_shadow, "mini_fx_lure_shadow"}},
        {12, {mini_fx_fight_display, "mini_fx_fight_display"}},
        {13, {mini_fx_result_sprite, "mini_fx_result_sprite"}},
        {14, {fx_run_world_map_slot1, "fx_run_world_map_slot1"}},
        {15, {mini_fx_info_banner, "mini_fx_info_banner"}},
        {17, {fx_run_blend_quad, "fx_run_blend_quad"}},
        {18, {fx_run_top_gradient, "fx_run_top_gradient"}},
        {19, {fx_run_camera_pan, "fx_run_camera_pan"}},
        {20, {fx_run_leader_split, "fx_run_leader_split"}},
        {22, {fx_run_world_map_slot2, "fx_run_world_map_slot2"}},
        {23, {fx_run_rolling_object, "fx_run_rolling_object"}},
        {24, {fx_run_set_piece, "fx_run_set_piece"}},
        {25, {fx_run_emote, "fx_run_emote"}},
        {26, {mini_fx_tackle_panel, "mini_fx_tackle_panel"}},
        {27, {fx_run_party_shot, "fx_run_party_shot"}},
        {48, {fx_run_pushable_model, "fx_run_pushable_model"}},
        {49, {fx_run_camera_pan_height, "fx_run_camera_pan_height"}},
        {50, {fx_run_coin_pop, "fx_run_coin_pop"}},
        {52, {fx_run_tile_effect, "fx_run_tile_effect"}},
        {54, {fx_run_texture_frames, "fx_run_texture_frames"}},
        {55, {fx_run_anim_sprite, "fx_run_anim_sprite"}},
        {56, {fx_run_screen_darken, "fx_run_screen_darken"}},
        {58, {fx_run_thrown_object, "fx_run_thrown_object"}},
        {60, {fx_run_actor_split, "fx_run_actor_split"}},
        {65, {fx_run_damage_number, "fx_run_damage_number"}},
        {73, {fx_run_scene_lights, "fx_run_scene_lights"}},
        {80, {fx_run_spark_spray, "fx_run_spark_spray"}},
        {81, {fx_run_screen_lens, "fx_run_screen_lens"}},
        {82, {fx_run_orb_ribbon, "fx_run_orb_ribbon"}},
        {88, {fx_run_world_map_slot3, "fx_run_world_map_slot3"}},
        {89, {plat_noop, "the shared no-op"}},
        {92, {fx_run_kind92, "fx_run_kind92"}},
        {101, {fx_run_battle_quake, "fx_run_battle_quake"}},
        {103, {fx_run_pan_repeater, "fx_run_pan_repeater"}},
        {118, {fx_run_tint_118, "fx_run_tint_118"}},
        {119, {fx_run_counted_timer, "fx_run_counted_timer"}},
        {121, {fx_run_tint_121, "fx_run_tint_121"}},
        {122, {fx_run_tint_122, "fx_run_tint_122"}},
        {123, {fx_run_red_tint_pulse, "fx_run_red_tint_pulse"}},
        {124, {fx_run_red_pulse_until, "fx_run_red_pulse_until"}},
        {128, {fx_run_ribbon_flight, "fx_run_ribbon_flight"}},
        {129, {fx_run_rising_motes, "fx_run_rising_motes"}},
        {134, {fx_run_merging_doubles, "fx_run_merging_doubles"}},
        {146, {fx_run_actor_sprite_offset, "fx_run_actor_sprite_offset"}},
        {149, {fx_run_escape_timer, "fx_run_escape_timer"}},
        {150, {fx_run_magenta_pulse, "fx_run_magenta_pulse"}},
        {168, {fx_run_red_bands, "fx_run_red_bands"}},
        {169, {fx_run_red_glow, "fx_run_red_glow"}},
        {170, {fx_run_red_flash, "fx_run_red_flash"}},
        {171, {fx_run_rising_sparks, "fx_run_rising_sparks"}},
        {172, {fx_run_red_flash_short, "fx_run_red_flash_short"}},
        {175, {fx_run_red_pulse, "fx_run_red_pulse"}},
        {176, {fx_run_red_bands_b, "fx_run_red_bands_b"}},
        {177, {fx_run_camera_swing, "fx_run_camera_swing"}},
        {178, {area_112_run_light_pillar, "area_112_run_light_pillar"}},
        {179, {area_143_run_light_pillar, "area_143_run_light_pillar"}},
        {180, {area_146_run_light_pillar, "area_146_run_light_pillar"}},
        {181, {area_036_run_light_pillar, "area_036_run_light_pillar"}},
        {182, {area_059_run_light_pillar, "area_059_run_light_pillar"}},
        {183, {area_100_run_light_pillar, "area_100_run_light_pillar"}},
        {184, {area_116_run_light_pillar, "area_116_run_light_pillar"}},
    };
    std::string listing;
    int not_built = 0;
    for (int k = 0; k < EFFECT_KIND_COUNT; k++) {
        const auto it = built.find(k);
        if (it != built.end()) {
            EXPECT_EQ(g_effect_kinds[k], it->second.first) << k;
            listing += std::to_string(k) + " " + it->second.second + "\n";
        } else {
            EXPECT_EQ(g_effect_kinds[k], fx_run_kind_not_built) << k;
            listing += std::to_string(k) + " not built yet\n";
            not_built++;
        }
    }
    EXPECT_EQ(not_built, EFFECT_KIND_COUNT - static_cast<int>(built.size()));
    std::printf("%s", listing.c_str());
}

TEST(EffectScratch, LiesInTheLinkArenaAndCarriesItsOwner) {
    uint8_t* a = fx_claim_effect_scratch(97);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_effect_scratch, a);
    EXPECT_EQ(g_effect_scratch_owner, 97);
    // Linkable: a packet kept there can be chained like one in the packet buffer.
    EXPECT_EQ(plat_link_target(plat_link_offset(a + EFFECT_SCRATCH_SIZE - 16)),
              a + EFFECT_SCRATCH_SIZE - 16);
    std::memset(a, 0x5A, EFFECT_SCRATCH_SIZE);
    EXPECT_EQ(fx_claim_effect_scratch(107), a);  // reserved once
    EXPECT_EQ(g_effect_scratch_owner, 107);
}

}  // namespace
