// The effect-object pool: slot services, the runner's order, spawning during a pass, the kind
// table and the shared work area.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "areas/a080_106/area_104.h"
#include "effects/effects.h"
#include "effects/beams/beams.h"
#include "effects/bursts/bursts.h"
#include "effects/captures/scope_shades.h"
#include "effects/captures/glowing_box.h"
#include "effects/captures/scene_darkening.h"
#include "effects/captures/captures.h"
#include "effects/games/games.h"
#include "effects/lights/lights.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "effects/particles/particles.h"
#include "effects/scene_effects.h"
#include "effects/scene_visuals/scene_visuals.h"
#include "effects/world_map.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "field/objects/effect_slots.h"
#include "platform/dispatch.h"
#include "platform/packets.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

namespace {

// The tile effects (kind 52) serve as probes: a sparkle (sub-kind 2, step 2) takes three random
// draws in its first frame, a shower (step 1) spawns a sparkle every fourth frame, rubble (step
// 0) spawns ten pieces at once; a kind still to come, and the camera pan.
constexpr uint8_t KIND_TILE = 52;
// This value goes into a tile effect's mode. The step passed with it picks the role: 0 or 1 for
// the shower, 2 for a single sparkle that has yet to run its first frame.
constexpr uint8_t TILE_SPARKLES = 2;
// The routine table ends at kind 186, so 187 is the first number with no routine. A slot given
// this kind is freed by the runner on its next pass, which the spawn-order test uses to open a gap
// in slot 0.
constexpr uint8_t KIND_PAST_TABLE = 187;
// Mostly a filler: the slot tests need entries that are in use and carry a recognisable, non-zero
// kind number, so they can tell a kept field from a cleared one.
constexpr uint8_t KIND_PAN = 19;

// Spawns a tile effect already set to a given sub-kind and step, so a test can enter its sequence
// part way. The sub-kind goes into mode and the step into state. Returns null when the pool is
// full, but the callers here use the result unchecked, so call it only while a slot is free.
EffectObject* tile(uint8_t sub_kind, uint8_t step) {
    EffectObject* o = fx_kit_spawn(KIND_TILE);
    if (!o) return nullptr;
    o->mode = sub_kind;
    o->state = step;
    // A known start position of zero lets the slot-order test compare x and z after one frame
    // directly with the raw random draws.
    o->x = o->z = 0;
    // Height is written with 16 fraction bits, so this is 256 whole units, stored as 0x1000000.
    o->height = 0x100 << 16;
    o->parameter = 0;
    return o;
}

// Every test starts from a freshly reset kit, so the first spawn lands in slot 0, the next in slot
// 1 and so on. The tests rely on this when they address g_effect_objects by number.
class EffectPool : public ::testing::Test {
protected:
    void SetUp() override { fx_kit_reset(); }
};

// Walks one full pool through the slot services in turn. Each step depends on what the one before
// left: the pool is filled, slot 7 is cleared, slot 3 is deactivated, then everything is cleared.
TEST_F(EffectPool, SlotServicesFindClearAndKeepTheRest) {
    EXPECT_EQ(fld_find_free_effect(), 0);
    for (int i = 0; i < EFFECT_OBJECT_COUNT; i++) ASSERT_NE(fx_kit_spawn(KIND_PAN), nullptr);
    // 255 is the answer for a full pool, not a slot number, so a caller must test for it before
    // indexing.
    EXPECT_EQ(fld_find_free_effect(), 255);
    EXPECT_EQ(fx_kit_spawn(KIND_PAN), nullptr);

    EffectObject& o = g_effect_objects[7];
    // The four state bytes get different non-zero values, and x gets one too, so the checks below
    // can tell exactly which fields a clear resets and which it leaves.
    o.mode = 3;
    o.state = 4;
    o.sub_state = 5;
    o.sub_sub_state = 6;
    o.x = 0x123456;
    fld_clear_effect(7);
    EXPECT_EQ(fld_find_free_effect(), 7);
    // OR-ing the fields gives 0 only if each of them is 0, so one check covers the in-use flags
    // and all four state bytes.
    EXPECT_EQ(o.flags | o.mode | o.state | o.sub_state | o.sub_sub_state, 0);
    EXPECT_EQ(o.slot, KIND_PAN);  // everything after the state bytes stays
    EXPECT_EQ(o.x, 0x123456);
    fld_clear_effect(EFFECT_OBJECT_COUNT);  // past the pool: nothing

    // fld_deactivate_current takes no slot number but works on g_current_object. The runner
    // normally sets that pointer, so outside a pass the test has to set it by hand.
    g_current_object = &g_effect_objects[3];
    EXPECT_FALSE(fld_deactivate_current());
    EXPECT_EQ(g_effect_objects[3].flags, 0);
    // Slots 3 and 7 are both free by now. The answer 3 shows that the search returns the lowest
    // free slot, not the one freed last.
    EXPECT_EQ(fld_find_free_effect(), 3);

    fld_clear_all_effects();
    for (const EffectObject& e : g_effect_objects) {
        EXPECT_EQ(e.flags | e.mode | e.state | e.sub_state | e.sub_sub_state, 0);
        // The kind number survives in all the slots, including 3 and 7, which were already free. A
        // stale slot field therefore says nothing about whether an entry is in use; only flags
        // does.
        EXPECT_EQ(e.slot, KIND_PAN);
    }
}

// Each sparkle takes its three draws as the current object, in slot order: slot 0 the first
// three, slot 2 the next, slot 3 the last.
TEST_F(EffectPool, RunsInUseSlotsInSlotOrderAsTheCurrentObject) {
    // Spawns fill the lowest free slot, so the order of these four calls fixes the slot numbers
    // noted beside them.
    tile(TILE_SPARKLES, 2);  // 0
    fx_kit_spawn(KIND_PAN);  // 1
    tile(TILE_SPARKLES, 2);  // 2
    tile(TILE_SPARKLES, 2);  // 3
    // The pan only holds slot 1 while the others are placed. Cleared any earlier, slot 1 would be
    // taken by the next sparkle and the pass would have no gap to skip.
    fld_clear_effect(1);
    // The generator is reset, read nine times for the expected values, then reset again so the
    // frame sees the same sequence. Without the second reset the sparkles would start from the
    // tenth draw.
    plat_rand_reset();
    int32_t draws[9];
    for (int32_t& d : draws) d = plat_rand();
    plat_rand_reset();
    fx_kit_frame();
    // Each pair is a slot and the index of its first draw. Slot 2 runs second, so it should hold
    // draws[3] in x and draws[4] in z. Its third draw, draws[5], is not compared itself, but it is
    // what makes slot 3 start at draws[6].
    for (const auto& [slot, first] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{3, 6}}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(g_effect_objects[slot].x, draws[first]);
        EXPECT_EQ(g_effect_objects[slot].z, draws[first + 1]);
        // The sparkles were placed at step 2, and their first frame moves them on to step 3. The
        // next test uses the same change to tell whether a spawned sparkle has run yet.
        EXPECT_EQ(g_effect_objects[slot].state, 3);
    }
}

// A shower's fourth frame spawns a sparkle into the first free slot. Behind the runner (the
// kind past the table in slot 0 freed itself) it runs first next frame; ahead of it, in the
// same pass.
TEST_F(EffectPool, SpawnsBehindTheRunnerWaitAFrameAndAheadOfItRunAtOnce) {
    for (const bool behind : {true, false}) {
        SCOPED_TRACE(behind ? "behind" : "ahead");
        // SetUp runs once for the whole test, so the second case needs its own reset to start with
        // an empty pool.
        fx_kit_reset();
        // With this entry in slot 0 the shower lands in slot 1, and the runner frees slot 0 in the
        // first frame. Without it the shower sits in slot 0 and the first free slot is 1, which
        // the pass has yet to reach.
        if (behind) fx_kit_spawn(KIND_PAST_TABLE);  // 0: frees itself
        EffectObject* shower = tile(TILE_SPARKLES, 1);
        // Starts the counter two frames before a spawn: the first frame takes it to 3 and the
        // second to 4, the multiple of four that makes a sparkle.
        shower->step_frames = 2;
        shower->half_mark = 5;
        ::testing::internal::CaptureStderr();
        // In the behind case this frame also prints the line about the freed kind, which is why
        // stderr is captured around both frames.
        fx_kit_frame();  // step_frames 3: nothing yet
        fx_kit_frame();  // 4: the sparkle
        ::testing::internal::GetCapturedStderr();
        const EffectObject& child = g_effect_objects[behind ? 0 : 1];
        // Despite its name, the slot field holds the effect's kind number and not its place in the
        // pool. The assertion stops the test here if no sparkle was made, as the checks below
        // would then read an unrelated entry.
        ASSERT_EQ(child.slot, KIND_TILE);
        EXPECT_EQ(child.mode, TILE_SPARKLES);
        // Step 2 means the sparkle exists but has not run; step 3 means it has had its first
        // frame. Behind the runner it is still at 2 after the pass that made it, while ahead of it
        // the same pass already took it to 3.
        EXPECT_EQ(child.state, behind ? 2 : 3);
        fx_kit_frame();
        // Holds for both cases: the sparkle behind the runner has now had its first frame, and the
        // one ahead, in its second, stays at step 3.
        EXPECT_EQ(child.state, 3);
    }
}

// Ten rubble pieces with three slots free: three are made and the parent goes on to its jolt
// (the pieces, run in the same pass, find no sheet in the kit's area and end).
TEST_F(EffectPool, AFullPoolDropsSpawnsAndTheParentCarriesOn) {
    // Sub-kind 0 at step 0 is the parent that throws the ten pieces. It must be spawned first, so
    // that it sits in slot 0 and the free slots all lie ahead of it in the pass.
    EffectObject* rubble = tile(0, 0);
    rubble->parameter = 1;
    // Puts fillers in slots 1 to 16, which with the parent leaves 17, 18 and 19 free. Kind 89 does
    // nothing when run, so the fillers neither free themselves nor spawn anything during the pass,
    // and the number of free slots stays exact.
    for (int i = 1; i < EFFECT_OBJECT_COUNT - 3; i++) fx_kit_spawn(89);  // the shared no-op
    fx_kit_frame();
    EXPECT_EQ(rubble->flags, OBJ_ACTIVE);
    // Step 1 shows that the parent moved on even though seven of its ten spawns found no room.
    EXPECT_EQ(rubble->state, 1);
    // The pieces have already ended by now. They can still be identified because freeing an entry
    // resets only its flags and state bytes, leaving slot and kind as they were.
    for (int i = 17; i < 20; i++) {
        EXPECT_EQ(g_effect_objects[i].slot, KIND_TILE);
        // Here kind carries the piece number, while slot above carries the effect kind. Slot 17
        // gives 0, 18 gives 1 and 19 gives 2, so it is the first three pieces that found room and
        // the later ones that were dropped.
        EXPECT_EQ(g_effect_objects[i].kind, i - 17);  // the piece numbers 0, 1, 2
    }
}

// Clearing the pool has to stop effects that are part way through, not just idle ones, so both are
// set going and run for a frame first.
TEST_F(EffectPool, AnAreaLoadEmptiesThePoolMidPanAndBalloon) {
    EffectObject* pan = fx_kit_spawn(KIND_PAN);
    pan->mode = 1;
    EffectObject* balloon = fx_kit_spawn(6);
    balloon->kind = 0;
    fx_kit_frame();
    // If the balloon had ended by itself, the empty pool below would prove nothing about the
    // clear.
    ASSERT_NE(balloon->flags, 0);
    fld_clear_all_effects();
    EXPECT_EQ(fld_find_free_effect(), 0);
    // Drops what the earlier frame queued, so anything found after the next frame must come from
    // an effect that outlived the clear.
    g_fx_kit.queued.clear();
    fx_kit_frame();
    EXPECT_TRUE(g_fx_kit.queued.empty());
    EXPECT_EQ(fld_find_free_effect(), 0);
}

TEST_F(EffectPool, KindsPastTheTableAreFreedWithOneLineAndTheRestRun) {
    // 187 is the lowest number past the table and 255 the highest a byte can hold, so both ends of
    // the unlisted range are tried.
    fx_kit_spawn(187);
    fx_kit_spawn(255);
    // Sits behind the two bad entries in slot 2, so it runs only if the pass carries on after
    // freeing them.
    tile(TILE_SPARKLES, 0);
    ::testing::internal::CaptureStderr();
    fx_kit_frame();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The whole text is compared, so it also fixes the order of the lines, by slot, and that each
    // bad entry is reported just once.
    EXPECT_EQ(err, "tarn: effect slot 0: no kind 187, freed\ntarn: effect slot 1: no kind 255, freed\n");
    EXPECT_EQ(g_effect_objects[0].flags | g_effect_objects[1].flags, 0);
    // The shower began at step 0, and its first frame takes it to step 1.
    EXPECT_EQ(g_effect_objects[2].state, 1);  // the shower ran
}

// Every kind with its routine.
TEST(EffectKindTable, ListsEveryKindWithItsRoutine) {
    // Gives each kind its expected routine and the name to print for it, since a function pointer
    // cannot supply its own name. Nothing ties the two together, so change both when a kind gets
    // another routine. The map sorts by key, so the order of the entries, such as 127 before 126,
    // has no effect.
    const std::map<int, std::pair<EffectKindFn, const char*>> built = {
        {0, {fx_run_world_map_slot0, "fx_run_world_map_slot0"}},
        {1, {fx_run_ray_to_point, "fx_run_ray_to_point"}},
        {2, {mini_fx_distance_meter, "mini_fx_distance_meter"}},
        {3, {mini_fx_power_gauge, "mini_fx_power_gauge"}},
        {4, {fx_run_switch_cooldown, "fx_run_switch_cooldown"}},
        {5, {mini_fx_lure, "mini_fx_lure"}},
        {6, {fx_run_balloon, "fx_run_balloon"}},
        {7, {fx_run_full_screen_glow, "fx_run_full_screen_glow"}},
        {8, {fx_run_line_chains, "fx_run_line_chains"}},
        {9, {fx_run_star_sigil, "fx_run_star_sigil"}},
        {10, {mini_fx_lure_shadow, "mini_fx_lure_shadow"}},
        {11, {fx_run_glow_puff, "fx_run_glow_puff"}},
        {12, {mini_fx_fight_display, "mini_fx_fight_display"}},
        {13, {mini_fx_result_sprite, "mini_fx_result_sprite"}},
        {14, {fx_run_world_map_slot1, "fx_run_world_map_slot1"}},
        {15, {mini_fx_info_banner, "mini_fx_info_banner"}},
        {16, {fx_run_strip_between, "fx_run_strip_between"}},
        {17, {fx_run_blend_quad, "fx_run_blend_quad"}},
        {18, {fx_run_top_gradient, "fx_run_top_gradient"}},
        {19, {fx_run_camera_pan, "fx_run_camera_pan"}},
        {20, {fx_run_leader_split, "fx_run_leader_split"}},
        {21, {fx_run_strike_partner, "fx_run_strike_partner"}},
        {22, {fx_run_world_map_slot2, "fx_run_world_map_slot2"}},
        {23, {fx_run_sliding_block, "fx_run_sliding_block"}},
        {24, {fx_run_set_piece, "fx_run_set_piece"}},
        {25, {fx_run_emote, "fx_run_emote"}},
        {26, {mini_fx_tackle_panel, "mini_fx_tackle_panel"}},
        {27, {fx_run_leader_throw, "fx_run_leader_throw"}},
        {28, {fx_run_light_ring, "fx_run_light_ring"}},
        {29, {fx_run_light_ring_wide, "fx_run_light_ring_wide"}},
        {30, {fx_run_model_dissolve, "fx_run_model_dissolve"}},
        {31, {fx_run_ray_burst, "fx_run_ray_burst"}},
        {32, {fx_run_flame_shape, "fx_run_flame_shape"}},
        {33, {fx_run_spin_diamond, "fx_run_spin_diamond"}},
        {34, {fx_run_diamond_ring, "fx_run_diamond_ring"}},
        {35, {fx_run_star_emitter, "fx_run_star_emitter"}},
        {36, {fx_run_line_star, "fx_run_line_star"}},
        {37, {fx_run_leader_disc, "fx_run_leader_disc"}},
        {38, {fx_run_light_dome, "fx_run_light_dome"}},
        {39, {fx_run_dome_emitter, "fx_run_dome_emitter"}},
        {40, {fx_run_laser_barrier, "fx_run_laser_barrier"}},
        {41, {fx_run_light_gate, "fx_run_light_gate"}},
        {42, {fx_run_laser_gate, "fx_run_laser_gate"}},
        {43, {fx_run_rising_ring, "fx_run_rising_ring"}},
        {44, {fx_run_particle_streams, "fx_run_particle_streams"}},
        {45, {fx_run_actor_sigil, "fx_run_actor_sigil"}},
        {46, {fx_run_particle_well, "fx_run_particle_well"}},
        {47, {fx_run_spiral_trails, "fx_run_spiral_trails"}},
        {48, {fx_run_boulder, "fx_run_boulder"}},
        {49, {fx_run_camera_pan_height, "fx_run_camera_pan_height"}},
        {50, {fx_run_coin_pop, "fx_run_coin_pop"}},
        {51, {fx_run_dark_fan, "fx_run_dark_fan"}},
        {52, {fx_run_tile_effect, "fx_run_tile_effect"}},
        {53, {fx_run_model_burst, "fx_run_model_burst"}},
        {54, {fx_run_texture_frames, "fx_run_texture_frames"}},
        {55, {fx_run_anim_sprite, "fx_run_anim_sprite"}},
        {56, {fx_run_screen_darken, "fx_run_screen_darken"}},
        {57, {fx_run_screen_flash, "fx_run_screen_flash"}},
        {58, {fx_run_leader_strike, "fx_run_leader_strike"}},
        {59, {fx_run_falling_ribbons, "fx_run_falling_ribbons"}},
        {60, {fx_run_actor_split, "fx_run_actor_split"}},
        {61, {fx_run_light_column, "fx_run_light_column"}},
        {62, {fx_run_electric_fence, "fx_run_electric_fence"}},
        {63, {fx_run_flash_beam, "fx_run_flash_beam"}},
        {64, {fx_run_vortex, "fx_run_vortex"}},
        {65, {fx_run_damage_number, "fx_run_damage_number"}},
        {66, {fx_run_placed_light_pillar, "fx_run_placed_light_pillar"}},
        {67, {fx_run_mote_swirl, "fx_run_mote_swirl"}},
        {68, {fx_run_spotlight, "fx_run_spotlight"}},
        {69, {fx_run_wave_scope, "fx_run_wave_scope"}},
        {70, {fx_run_pulse_darkness, "fx_run_pulse_darkness"}},
        {71, {fx_run_split_image, "fx_run_split_image"}},
        {72, {fx_run_sparkle_bursts, "fx_run_sparkle_bursts"}},
        {73, {fx_run_scene_lights, "fx_run_scene_lights"}},
        {74, {fx_run_twisting_trail, "fx_run_twisting_trail"}},
        {75, {fx_run_fixed_ray_burst, "fx_run_fixed_ray_burst"}},
        {76, {fx_run_spark_crackle, "fx_run_spark_crackle"}},
        {77, {fx_run_light_helix, "fx_run_light_helix"}},
        {78, {fx_run_leader_flash, "fx_run_leader_flash"}},
        {79, {fx_run_actor_split_image, "fx_run_actor_split_image"}},
        {80, {fx_run_spark_spray, "fx_run_spark_spray"}},
        {81, {fx_run_screen_lens, "fx_run_screen_lens"}},
        {82, {fx_run_orb_ribbon, "fx_run_orb_ribbon"}},
        {83, {fx_run_sky_beam, "fx_run_sky_beam"}},
        {84, {fx_run_strike_target, "fx_run_strike_target"}},
        {85, {fx_run_strike_clock, "fx_run_strike_clock"}},
        {86, {fx_run_drop_marker, "fx_run_drop_marker"}},
        {87, {fx_run_vignette, "fx_run_vignette"}},
        {88, {fx_run_world_map_slot3, "fx_run_world_map_slot3"}},
        {89, {plat_noop, "the shared no-op"}},
        {90, {fx_run_fixed_light_pillar, "fx_run_fixed_light_pillar"}},
        {91, {fx_run_scrolling_strip, "fx_run_scrolling_strip"}},
        {92, {fx_run_kind92, "fx_run_kind92"}},
        {93, {fx_run_item_showcase, "fx_run_item_showcase"}},
        {94, {fx_run_gift_menu, "fx_run_gift_menu"}},
        {95, {fx_run_hopping_blot, "fx_run_hopping_blot"}},
        {96, {fx_run_light_streak, "fx_run_light_streak"}},
        {97, {fx_run_member_pixels, "fx_run_member_pixels"}},
        {98, {fx_run_gathering_streaks, "fx_run_gathering_streaks"}},
        {99, {fx_run_flash_then_dark, "fx_run_flash_then_dark"}},
        {100, {fx_run_rising_orb, "fx_run_rising_orb"}},
        {101, {fx_run_battle_quake, "fx_run_battle_quake"}},
        {102, {fx_run_picture_window, "fx_run_picture_window"}},
        {103, {fx_run_pan_repeater, "fx_run_pan_repeater"}},
        {104, {fx_run_sparks_and_wall, "fx_run_sparks_and_wall"}},
        {105, {fx_run_flame_columns, "fx_run_flame_columns"}},
        {106, {area_104_run_countdown, "area_104_run_countdown"}},
        {107, {fx_run_actor_crumble, "fx_run_actor_crumble"}},
        {108, {fx_run_puff_burst, "fx_run_puff_burst"}},
        {109, {fx_run_debris_shower, "fx_run_debris_shower"}},
        {110, {fx_run_rising_glow, "fx_run_rising_glow"}},
        {111, {fx_run_area139_barriers, "fx_run_area139_barriers"}},
        {112, {fx_run_conveyors, "fx_run_conveyors"}},
        {113, {area_140_run_kind113, "area_140_run_kind113"}},
        {114, {fx_run_shard_burst, "fx_run_shard_burst"}},
        {115, {fx_run_dark_smoke, "fx_run_dark_smoke"}},
        {116, {fx_run_rising_helix, "fx_run_rising_helix"}},
        {117, {fx_run_dark_fade_in, "fx_run_dark_fade_in"}},
        {118, {fx_run_tint_118, "fx_run_tint_118"}},
        {119, {fx_run_counted_timer, "fx_run_counted_timer"}},
        {120, {fx_run_actor_burst, "fx_run_actor_burst"}},
        {121, {fx_run_tint_121, "fx_run_tint_121"}},
        {122, {fx_run_tint_122, "fx_run_tint_122"}},
        {123, {fx_run_red_tint_pulse, "fx_run_red_tint_pulse"}},
        {124, {fx_run_red_pulse_until, "fx_run_red_pulse_until"}},
        {125, {fx_run_panel_grid, "fx_run_panel_grid"}},
        {127, {fx_run_expanding_ring, "fx_run_expanding_ring"}},
        {126, {area_148_run_kind126, "area_148_run_kind126"}},
        {128, {fx_run_ribbon_flight, "fx_run_ribbon_flight"}},
        {129, {fx_run_rising_motes, "fx_run_rising_motes"}},
        {130, {fx_run_pull_actor0, "fx_run_pull_actor0"}},
        {131, {fx_run_pull_actor1, "fx_run_pull_actor1"}},
        {132, {fx_run_pull_input, "fx_run_pull_input"}},
        {133, {fx_run_dark_message_chain, "fx_run_dark_message_chain"}},
        {134, {fx_run_merging_doubles, "fx_run_merging_doubles"}},
        {135, {fx_run_glowing_box, "fx_run_glowing_box"}},
        {136, {fx_run_comets, "fx_run_comets"}},
        {137, {fx_run_dark_hold, "fx_run_dark_hold"}},
        {138, {fx_run_area168_barrier, "fx_run_area168_barrier"}},
        {139, {fx_run_leader_pose, "fx_run_leader_pose"}},
        {140, {fx_run_press_challenge, "fx_run_press_challenge"}},
        {141, {fx_run_dark_zoom, "fx_run_dark_zoom"}},
        {142, {fx_run_wall_collapse, "fx_run_wall_collapse"}},
        {143, {fx_run_vent_smoke, "fx_run_vent_smoke"}},
        {144, {fx_run_drifting_smoke, "fx_run_drifting_smoke"}},
        {145, {fx_run_dark_message, "fx_run_dark_message"}},
        {146, {fx_run_actor_sprite_offset, "fx_run_actor_sprite_offset"}},
        {147, {fx_run_bright_helix, "fx_run_bright_helix"}},
        {148, {fx_run_dark_then_flash, "fx_run_dark_then_flash"}},
        {149, {fx_run_escape_timer, "fx_run_escape_timer"}},
        {150, {fx_run_magenta_pulse, "fx_run_magenta_pulse"}},
        {151, {fx_run_fade_burst, "fx_run_fade_burst"}},
        {152, {fx_run_white_flash, "fx_run_white_flash"}},
        {153, {fx_run_dark_disc, "fx_run_dark_disc"}},
        {154, {fx_run_actor_shake, "fx_run_actor_shake"}},
        {155, {fx_run_light_cylinder, "fx_run_light_cylinder"}},
        {156, {fx_run_beam_scene, "fx_run_beam_scene"}},
        {157, {fx_run_actor_glow, "fx_run_actor_glow"}},
        {158, {fx_run_light_box, "fx_run_light_box"}},
        {159, {fx_run_dark_party_dim, "fx_run_dark_party_dim"}},
        {160, {fx_run_orb_beam_a, "fx_run_orb_beam_a"}},
        {161, {fx_run_sprite_dissolve, "fx_run_sprite_dissolve"}},
        {162, {fx_run_shock_ring, "fx_run_shock_ring"}},
        {163, {fx_run_sprite_dissolve_twice, "fx_run_sprite_dissolve_twice"}},
        {164, {fx_run_dark_to_white, "fx_run_dark_to_white"}},
        {165, {area_172_run_kind165, "area_172_run_kind165"}},
        {166, {area_198_run_kind166, "area_198_run_kind166"}},
        {167, {fx_run_white_disc, "fx_run_white_disc"}},
        {168, {fx_run_red_bands, "fx_run_red_bands"}},
        {169, {fx_run_red_glow, "fx_run_red_glow"}},
        {170, {fx_run_red_flash, "fx_run_red_flash"}},
        {171, {fx_run_rising_sparks, "fx_run_rising_sparks"}},
        {172, {fx_run_red_flash_short, "fx_run_red_flash_short"}},
        {173, {fx_run_rising_pillar, "fx_run_rising_pillar"}},
        {174, {fx_run_falling_column, "fx_run_falling_column"}},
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
        {185, {fx_run_orb_beam_b, "fx_run_orb_beam_b"}},
        {186, {fx_run_circling_line, "fx_run_circling_line"}},
    };
    std::string listing;
    // Runs over the table's own size, so a kind added to the table without an entry in the map
    // above stops the test at that number.
    for (int k = 0; k < EFFECT_KIND_COUNT; k++) {
        const auto it = built.find(k);
        // This has to be an assertion that ends the test, because the next lines read through the
        // iterator. The routine check after it only records a failure, so one run reports all the
        // wrong routines.
        ASSERT_NE(it, built.end()) << k;
        EXPECT_EQ(g_effect_kinds[k], it->second.first) << k;
        listing += std::to_string(k) + " " + it->second.second + "\n";
    }
    // Prints one line per kind, such as "52 fx_run_tile_effect", as a readable list of the table
    // in the test's output.
    std::printf("%s", listing.c_str());
}

// The work area is one block shared by the effects that claim it. A claim returns its address and
// records the claimer's number, and a later claim gets the same block under a new owner. An effect
// that keeps data there can compare g_effect_scratch_owner with its own number to see whether it
// still holds the block.
TEST(EffectScratch, LiesInTheLinkArenaAndCarriesItsOwner) {
    uint8_t* a = fx_claim_effect_scratch(97);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_effect_scratch, a);
    EXPECT_EQ(g_effect_scratch_owner, 97);
    // Linkable: a packet kept there can be chained like one in the packet buffer.
    EXPECT_EQ(plat_link_target(plat_link_offset(a + EFFECT_SCRATCH_SIZE - 16)),
              a + EFFECT_SCRATCH_SIZE - 16);
    // Fills the block from end to end, so the second claim is made on memory that has been in use.
    std::memset(a, 0x5A, EFFECT_SCRATCH_SIZE);
    // A second claimer gets the same address, so whatever the first one kept there is now shared
    // with it. Only the owner number tells them apart.
    EXPECT_EQ(fx_claim_effect_scratch(107), a);  // reserved once
    EXPECT_EQ(g_effect_scratch_owner, 107);
}

}  // namespace
