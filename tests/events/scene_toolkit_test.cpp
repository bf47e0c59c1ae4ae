#include "events/scene_toolkit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/media/sound_driver.h"
#include "core/data/mode_state.h"
#include "core/party/item_use.h"
#include "battle/flow/battle_state.h"
#include "core/flow/transitions.h"
#include "effects/effects.h"
#include "field/field.h"
#include "field/party/encounter_setup.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "field/actors/view.h"
#include "support/kits/story_harness.h"

namespace {

// A chapter written with the toolkit. Area 5 holds the trigger cell (3, 4); stepping onto it
// starts scene 1, which runs a cast script, waits for the script's signal, talks, pans the
// camera, fades out, moves to area 30, fights and talks again by party membership.
constexpr uint16_t k_area = 5;
constexpr uint16_t k_next_area = 30;
constexpr uint8_t k_pan_frames = 8;
bool g_skip_pan;  // the scene's pan skips instead of waiting for a slot

void scene_cast() {
    evt_clear_script_scratch();
    fld_run_cast_script(3);
    g_scene_substep = 1;
}
void scene_wait_cast() {
    if (g_script_scratch[0] == 5) evt_scene_message(12, 2);
}
void scene_wait_message() { evt_scene_wait_message(3); }
void scene_pan() {
    evt_scene_camera_pan(-682, 512, k_pan_frames, g_skip_pan ? WhenPoolFull::SKIP : WhenPoolFull::STAY,
                         4);
}
void scene_wait_pan() {
    if (!evt_camera_pan_running()) evt_scene_fade(0, 5);
}
void scene_wait_fade() {
    if (g_fade_busy == 0) evt_scene_go_to_area(k_next_area, 0x40000, 0x58000, 1, 6);
}
void scene_wait_zone() {
    if (g_area_number == k_next_area && g_area_entry_zone == 2) evt_scene_battle_here(4, 7);
}
// Sub-step 7 has no handler: the battle's hook moves the scene on.
const MemberLine k_lines[3] = {{2, 40}, {1, 41}, {5, 42}};
void scene_after_battle() {
    evt_message_by_membership(k_lines);
    g_scene_substep = 9;
}
void scene_last_message() {
    if (!evt_message_open()) evt_finish_scene();
}

const ModuleStateFn k_scene1[] = {
    scene_cast,  scene_wait_cast,  scene_wait_message, scene_pan,          scene_wait_pan,
    scene_wait_fade, scene_wait_zone, nullptr,         scene_after_battle, scene_last_message,
};

void scene1() { evt_scene_run_substeps(k_scene1); }

int g_area_logic_runs;
void area_logic() {
    ++g_area_logic_runs;
    g_event_module_state = MODULE_STATE_SCENES;
}
void run_scenes();
const ModuleStateFn k_states[] = {
    evt_module_start_area_logic, area_logic, run_scenes, plat_noop, scene1,
};
void run_scenes() { evt_module_run_scene(k_states); }
void run() { evt_module_run_states(k_states); }

int g_talks;
int8_t talk_counts(FieldActor*, uint8_t* flags) {
    ++g_talks;
    sys_set_flag(flags, 40);
    return 0;
}
const TalkHandlerFn k_talk[] = {nullptr, talk_counts};
int8_t talk(FieldActor* a) { return evt_module_call_talk(k_talk, a); }

int8_t step(int32_t x, int32_t z) {
    if (g_area_number == k_area && x >> 16 == 3 && z >> 16 == 4) return evt_take_with_scene(1);
    return 0;
}

int g_zone_handler_runs;
void zone_handler() {
    ++g_zone_handler_runs;
    sys_play_sound_effect(522);
}
const TriggerZone k_zones[] = {{k_area, 7, 2, 0x08, 2}};
const ZoneHandlerFn k_zone_handlers[] = {zone_handler};
int8_t action(int32_t tile_x, int32_t tile_z) {
    return evt_module_action(k_zones, k_zone_handlers, 1, tile_x, tile_z);
}

const EventModule k_module = {run, talk, step, evt_hook_return_false, action,
                              static_cast<uint8_t>(std::size(k_states))};

constexpr uint8_t k_module_number = 4;

class SceneToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_event_modules[k_module_number];
        g_event_modules[k_module_number] = &k_module;
        g_area_logic_runs = g_talks = g_zone_handler_runs = 0;
        g_skip_pan = false;
        world_.start(k_module_number, k_area, 0);
    }
    void TearDown() override { g_event_modules[k_module_number] = saved_; }

    StoryHarness world_;
    const EventModule* saved_ = nullptr;
};

TEST_F(SceneToolkitTest, TheStartStateAndAnAreaLogicPerLoadAndNoSceneAtStep0) {
    EXPECT_EQ(g_area_logic_runs, 1);
    EXPECT_EQ(g_event_module_state, MODULE_STATE_SCENES);
    world_.frames(5);
    EXPECT_EQ(g_area_logic_runs, 1);
    EXPECT_EQ(g_scene_step, 0);
    // A battle hook raising the sub-step of a scene that has already ended starts nothing.
    g_scene_substep = 1;
    g_script_scratch[0] = 5;
    world_.frames(3);
    EXPECT_FALSE(world_.recorded("message 12"));
    EXPECT_EQ(g_scene_substep, 1);
}

TEST_F(SceneToolkitTest, AChapterSceneFromTriggerToTheEnd) {
    g_party_members[0] = 1;
    g_party_members[1] = 5;
    g_party_members[2] = 0xFF;
    g_party_actors[0].head.x = 0x38000;
    g_party_actors[0].head.z = 0x48000;
    g_view_tilt = -400;
    g_view_middle_angle = 77;
    g_view_yaw = 100;

    // The step onto the trigger cell is taken and locks the player.
    EXPECT_EQ(evt_call_step_hook(0x30000, 0x48000), 1);
    EXPECT_EQ(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED, SCENE_FLAG_PLAYER_LOCKED);
    world_.frames(3);
    EXPECT_TRUE(world_.recorded("cast 3"));
    EXPECT_EQ(g_scene_substep, 1);  // waits for the script

    world_.script_writes(0, 5);
    world_.frames(3);
    EXPECT_TRUE(world_.recorded("message 12"));
    EXPECT_EQ(g_game_mode, GAME_MODE_EVENT);
    EXPECT_EQ(g_scene_substep, 2);  // the event mode keeps running the scene, which waits

    world_.close_message();
    world_.frames(2);
    EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
    // The pan: bit 5 while the angles move, cleared when they arrive.
    ASSERT_TRUE(world_.run_until([] { return evt_camera_pan_running(); }, 5));
    EXPECT_TRUE(world_.recorded("effect kind 19 slot 0"));
    int moving_frames = 0;
    int16_t previous = g_view_tilt;
    while (evt_camera_pan_running() && moving_frames < 50) {
        world_.frames(1);
        EXPECT_LE(g_view_tilt, previous);
        previous = g_view_tilt;
        ++moving_frames;
    }
    EXPECT_GE(moving_frames, k_pan_frames);
    EXPECT_LE(moving_frames, k_pan_frames + 2);
    EXPECT_EQ(g_view_tilt, -682);
    EXPECT_EQ(g_view_middle_angle, 77);
    EXPECT_EQ(g_view_yaw, 512);
    EXPECT_EQ(g_effect_objects[0].flags, 0);

    // Fade, then the area change; the scene waits in the new area for its zone.
    ASSERT_TRUE(world_.run_until([] { return g_scene_substep == 5; }, 5));
    EXPECT_TRUE(world_.finish_fade());
    world_.next_zone(2);
    ASSERT_TRUE(world_.run_until([] { return g_area_number == k_next_area; }, 30));
    EXPECT_TRUE(world_.recorded("area 30 262144 360448 1"));
    EXPECT_EQ(g_area_logic_runs, 2);  // the area logic ran and left the scene alone
    ASSERT_TRUE(world_.run_until([] { return g_scene_substep == 7; }, 5));
    // The battle is fought where the leader arrived.
    EXPECT_TRUE(world_.recorded("battle 4"));
    EXPECT_EQ(g_battle_centre_x, 262144);
    EXPECT_EQ(g_battle_centre_z, 360448);

    // Parked: nothing moves it on but the battle's hook.
    world_.frames(10);
    EXPECT_EQ(g_scene_substep, 7);
    world_.win_battle(8);
    world_.frames(1);
    // Member 5 is the last match in the party order, so message 42 is the one shown.
    EXPECT_TRUE(world_.recorded("message 42"));
    EXPECT_EQ(g_scene_substep, 9);
    world_.close_message();
    ASSERT_TRUE(world_.run_until([] { return g_scene_step == 0; }, 5));
    EXPECT_EQ(g_scene_substep, 0);
    EXPECT_EQ(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED, 0);
    EXPECT_TRUE(world_.recorded_in_order({"lock", "cast 3", "message 12", "effect kind 19 slot 0",
                                          "area 30 262144 360448 1", "battle 4", "message 42",
                                          "unlock"}));
}

TEST_F(SceneToolkitTest, APanWithTheEffectPoolFullStaysOrSkips) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        g_skip_pan = skip;
        evt_start_scene(1, 3);
        world_.fill_effect_pool();
        world_.frames(3);
        EXPECT_FALSE(evt_camera_pan_running());
        if (!skip) {
            // The scene waits for a slot, then pans.
            EXPECT_EQ(g_scene_substep, 3);
            world_.empty_effect_pool();
            world_.frames(2);
            EXPECT_TRUE(evt_camera_pan_running());
            world_.run_until([] { return !evt_camera_pan_running(); }, 20);
            EXPECT_EQ(g_view_yaw, 512);
        } else {
            // No pan: the scene went on.
            EXPECT_GE(g_scene_substep, 4);
            world_.empty_effect_pool();
        }
        evt_end_scene();
        world_.frames(1);
    }
}

TEST_F(SceneToolkitTest, SpawnAndWaitRetriesUntilASlotIsFree) {
    world_.fill_effect_pool();
    g_scene_substep = 3;
    EXPECT_EQ(evt_scene_spawn_and_wait(141, 2, 4), 255);
    EXPECT_EQ(g_scene_substep, 3);
    world_.empty_effect_pool();
    const uint8_t slot = evt_scene_spawn_and_wait(141, 2, 4);
    ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
    EXPECT_EQ(g_scene_substep, 4);
    EXPECT_EQ(g_effect_objects[slot].flags, OBJ_ACTIVE);
    EXPECT_EQ(g_effect_objects[slot].slot, 141);
    EXPECT_EQ(g_effect_objects[slot].mode, 2);
}

TEST_F(SceneToolkitTest, TalkTableAndActionZones) {
    FieldActor actor{};
    for (uint8_t handler : {1, 2, 200, 0}) {
        actor.script.talk_handler = handler;
        EXPECT_EQ(evt_talk_to_object(&actor), 0);
        EXPECT_EQ(actor.script.talk_handler, TALK_HANDLER_NONE);
    }
    // Only handler 1 exists; the bytes past the table and the empty entry run nothing.
    EXPECT_EQ(g_talks, 1);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("flag 4.40 set"));

    world_.watch_sound(522);
    g_party_actors[0].head.facing = 3;
    EXPECT_EQ(evt_call_action_hook(8, 2), 1);
    EXPECT_EQ(g_zone_handler_runs, 1);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("sound 522"));
    EXPECT_EQ(evt_module_action(k_zones, k_zone_handlers, 1, 9, 2), -1);
    EXPECT_EQ(evt_module_action(k_zones, k_zone_handlers, 1, 7 + 256, 2), -1);
    EXPECT_EQ(g_zone_handler_runs, 1);
}

// What the harness watches for the story tests: several sounds at once, the music chosen, the
// screen transitions started, the items given and a lost battle.
TEST_F(SceneToolkitTest, TheHarnessRecordsSoundsMusicFadesItemsAndALostBattle) {
    world_.watch_sound(0x0105);
    world_.watch_sound(0x0207);
    world_.watch_sound(0x0209);
    world_.clear_record();
    sys_play_sound_effect(0x0207);
    sys_play_sound_effect(0x0105);
    g_current_music = 12;
    ASSERT_TRUE(sys_add_item(1, 71, 2));
    world_.frames(1);
    for (const char* line : {"sound 261", "sound 519", "music 12", "item 1:71 +2"})
        EXPECT_TRUE(world_.recorded(line)) << line;
    EXPECT_FALSE(world_.recorded("sound 521"));
    world_.clear_record();
    world_.frames(1);
    EXPECT_TRUE(world_.record().empty());  // each is recorded once

    sys_start_fade(2);
    world_.frames(1);
    EXPECT_TRUE(world_.recorded("fade 2"));
    ASSERT_TRUE(world_.finish_fade());

    world_.lose_battle(7);
    EXPECT_EQ(g_scene_substep, 7);
    EXPECT_EQ(g_battle_over & 0x01, 0x01);
    EXPECT_EQ(g_game_mode, GAME_MODE_FIELD);
}

TEST_F(SceneToolkitTest, PrizeNamesItsItemOrChangesNothingWhenTheListIsFull) {
    std::memcpy(g_weapon_records[71].name, "LONG BLADE\0\0\0\0\0\0", 16);
    EXPECT_TRUE(evt_hand_out_prize(1, 71, 2));
    EXPECT_EQ(sys_count_item(1, 71, false), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[2]), "LONG BLADE");

    for (int i = 0; i < INVENTORY_ENTRIES; ++i) {
        g_inventory.ids[1][i] = static_cast<uint8_t>(i + 1 == 70 ? 200 : i + 1);
        g_inventory.counts[1][i] = 99;
    }
    g_name_strings[0][0] = 0;
    EXPECT_FALSE(evt_hand_out_prize(1, 70, 0));
    EXPECT_EQ(g_name_strings[0][0], 0);
}

TEST_F(SceneToolkitTest, LeaderBalloon) {
    g_party_actors[0].character.character_id = 2;
    g_party_actors[0].head.screen_x = 150;
    g_party_actors[0].head.screen_y = 90;
    const uint8_t heights[] = {28, 0, 48};
    const uint8_t slot = evt_show_leader_balloon(146, heights, std::size(heights));
    ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
    const EffectObject& b = g_effect_objects[slot];
    EXPECT_EQ(b.slot, 6);
    EXPECT_EQ(b.kind, 2);  // (146 + 112) & 255
    EXPECT_EQ(b.velocity_x, 0);
    EXPECT_EQ(b.velocity_z, 48);
    EXPECT_EQ(b.screen_x, 150);
    EXPECT_EQ(b.screen_y, 90);
    EXPECT_EQ(g_party_actors[0].head.parameter, slot);
    EXPECT_EQ(g_current_object, &g_party_actors[0].head);
    // An id past the height table gets no height; a full pool leaves 255 in the owner byte.
    g_party_actors[0].character.character_id = 7;
    world_.fill_effect_pool();
    EXPECT_EQ(evt_show_leader_balloon(145, heights, std::size(heights)), 255);
    EXPECT_EQ(g_party_actors[0].head.parameter, 255);
}

}  // namespace
