// The shared scene helpers the story modules are written with.
#include "events/scene_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/map/map.h"
#include "field/objects/placement.h"
#include "field/story_names.h"
#include "menus/services/service_mode.h"
#include "menus/subscreen_state.h"
#include "platform/frame_loop.h"
#include "support/kits/field_kit.h"
#include "support/kits/story_harness.h"

namespace {

// A module whose scene 1 is written with the helpers; the test sets its sub-step.
constexpr uint8_t k_module = 7;
constexpr uint16_t k_sound_once = 515;
constexpr uint8_t k_kind_waited = 141;

// Sub-step 0 needs a slot: its sound plays once however long it waits.
void needs_a_slot() {
    // True only on the sub-step's first run. The sound comes before the spawn, so it is heard at
    // once even when no slot is free.
    if (evt_scene_first_try()) sys_play_sound_effect(k_sound_once);
    // With a slot free this starts the effect and moves to sub-step 1. Otherwise the sub-step
    // stays at 0 and runs again next frame.
    evt_scene_spawn_and_wait(k_kind_waited, 2, 1);
}
// Sub-step 2: "services", then sub-step 3 waits for them to close.
void services() {
    // This call sleeps for a frame inside the scene before it makes the request, so the next line
    // runs one frame later.
    evt_request_services();
    g_scene_substep = 3;
}
void services_closed() {
    if (evt_services_closed()) g_scene_substep = 4;
}
// Indexed by sub-step. Entry 1 is empty, so a test that arrives there must start or end the scene
// before running another frame.
const ModuleStateFn k_scene1[] = {needs_a_slot, nullptr, services, services_closed};
void scene1() { evt_scene_run_substeps(k_scene1); }
void area_logic() { g_event_module_state = MODULE_STATE_SCENES; }
// Declared ahead because the table needs this function and the function needs the table.
void run_scenes();
// The order is fixed: start, area logic and scene runner, then the scenes. Scene n is entry 3 + n,
// so the idle function is scene 0 and scene1 is entry 4.
const ModuleStateFn k_states[] = {evt_module_start_area_logic, area_logic, run_scenes, plat_noop, scene1};
void run_scenes() { evt_module_run_scene(k_states); }
void run() { evt_module_run_states(k_states); }
int8_t talk(FieldActor*) { return 0; }
const EventModule k_test_module = {run, talk, evt_hook_return_false, evt_hook_return_false, nullptr,
                                   static_cast<uint8_t>(std::size(k_states))};

class SceneHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_event_modules[k_module];
        // Swapped in before the harness starts, so the test module takes part from its first
        // frame.
        g_event_modules[k_module] = &k_test_module;
        world_.start(k_module, 5);
    }
    void TearDown() override { g_event_modules[k_module] = saved_; }

    StoryHarness world_;
    const EventModule* saved_ = nullptr;
};

// These are steps added one after another, not positions. They add up to 0, so a full cycle of
// four frames ends where it began. With TIMES and 4, an offset of 7 goes 7, 11, 11, 7; SHIFTED
// with 4 adds 1 << 4 = 16 and peaks at 23.
const int8_t k_pattern[4] = {0, 1, 0, -1};

TEST_F(SceneHelpersTest, AShakeStoppedAtAnyPointOfItsCycleLeavesTheOffsetAsItWas) {
    struct Case {
        ShakeScale scale;
        int16_t amount;
        int frames;
        int16_t peak;  // the offset after the frames, from 7
    } cases[] = {
        {ShakeScale::TIMES, 4, 2, 11}, {ShakeScale::TIMES, 4, 3, 11}, {ShakeScale::TIMES, 4, 4, 7},
        {ShakeScale::SHIFTED, 4, 2, 23}, {ShakeScale::SHIFTED, 3, 3, 15}, {ShakeScale::TIMES, 10, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames * 100 + c.amount);
        g_camera_offset_y = 7;
        for (int f = 0; f < c.frames; ++f) {
            g_frame_counter = static_cast<uint32_t>(f);
            // Cleared each frame, so the 2 must come from this call, even on frames where the step
            // is 0.
            g_map_redraw = 0;
            evt_shake_camera(k_pattern, c.amount, c.scale);
            EXPECT_EQ(g_map_redraw, 2);
        }
        EXPECT_EQ(g_camera_offset_y, c.peak);
        evt_shake_stop();
        EXPECT_EQ(g_camera_offset_y, 7);
        EXPECT_EQ(g_scene_shake_offset, 0);
    }
    // A map rebuild meanwhile sets the offset to 0: the shake counts from there.
    g_frame_counter = 1;
    evt_shake_camera(k_pattern, 4);
    g_camera_offset_y = 0;
    g_frame_counter = 3;
    evt_shake_camera(k_pattern, 4);
    // The shake added 4 before the rebuild. Had it kept that in its sum, 4 - 4 would be 0 and
    // stopping would leave the offset at -4. It starts its count again instead, so the stop takes
    // back just the -4.
    EXPECT_EQ(g_camera_offset_y, -4);
    evt_shake_stop();
    EXPECT_EQ(g_camera_offset_y, 0);
}

// Five bits for each channel with red lowest; bit 15 stays clear unless the caller adds it.
uint16_t colour(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

TEST_F(SceneHelpersTest, TheGreyPaletteAtOnceAndByStepsKeepsBit15) {
    // The grey is the mean of the three channels: (31 + 0 + 0) / 3 = 10 and (3 + 4 + 8) / 3 = 5.
    // SET writes it at once, while STEP moves each channel by one towards it, so (10, 12, 8)
    // becomes (10, 11, 9).
    struct Case {
        GreyMode mode;
        uint16_t in, out;
    } cases[] = {
        {GreyMode::SET, static_cast<uint16_t>(0x8000 | colour(31, 0, 0)), static_cast<uint16_t>(0x8000 | colour(10, 10, 10))},
        {GreyMode::SET, colour(3, 4, 8), colour(5, 5, 5)},
        {GreyMode::SET, colour(9, 9, 9), colour(9, 9, 9)},
        {GreyMode::STEP, static_cast<uint16_t>(0x8000 | colour(31, 0, 0)), static_cast<uint16_t>(0x8000 | colour(30, 1, 1))},
        {GreyMode::STEP, colour(10, 12, 8), colour(10, 11, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        for (auto& row : g_clut_image) std::fill(std::begin(row), std::end(row), c.in);
        g_clut_dirty = 0;
        evt_grey_palette(c.mode, 11);
        EXPECT_EQ(g_clut_image[0][0], c.out);
        EXPECT_EQ(g_clut_image[31][255], c.out);
        EXPECT_EQ(g_clut_image[11][40], c.in);  // the row kept out
        EXPECT_EQ(g_clut_dirty, 1);
    }
}

TEST_F(SceneHelpersTest, CaptionFadeLimitsTheSavedColoursAndTheRestorePutsThemBack) {
    g_clut_backup[0][1] = colour(31, 20, 4);
    g_clut_backup[0][2] = 0;
    g_clut_backup[0][3] = static_cast<uint16_t>(0x8000 | colour(2, 2, 2));
    g_clut_backup[0][16] = colour(31, 31, 31);
    // Differs from the saved colour at the same place, so a fade that ran on past entry 15 would
    // be noticed.
    g_clut_image[0][16] = 0x1234;
    // Each channel is cut to the level, so (31, 20, 4) at 10 becomes (10, 10, 4). Bit 15 is set on
    // any result that is not black and left off black, even if the saved colour had it.
    struct Case {
        int level;
        uint16_t c1, c2, c3;
    } cases[] = {
        {31, static_cast<uint16_t>(0x8000 | colour(31, 20, 4)), 0, static_cast<uint16_t>(0x8000 | colour(2, 2, 2))},
        {10, static_cast<uint16_t>(0x8000 | colour(10, 10, 4)), 0, static_cast<uint16_t>(0x8000 | colour(2, 2, 2))},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        g_clut_dirty = 0;
        evt_demo_caption_fade(c.level);
        EXPECT_EQ(g_clut_image[0][1], c.c1);
        EXPECT_EQ(g_clut_image[0][2], c.c2);
        EXPECT_EQ(g_clut_image[0][3], c.c3);
        EXPECT_EQ(g_clut_image[0][16], 0x1234);  // only the first 16 colours
        EXPECT_EQ(g_clut_dirty, 1);
    }
    // After level 0 the shown colours are gone. They come back because fade and restore both read
    // the saved copy, and the restored colour has no bit 15 added.
    evt_demo_caption_restore();
    EXPECT_EQ(g_clut_image[0][1], colour(31, 20, 4));
    EXPECT_EQ(g_clut_image[0][3], g_clut_backup[0][3]);
}

TEST_F(SceneHelpersTest, MemberLinesTakeTheFirstListedMemberOfTheParty) {
    // Pairs of member and message. The list's order decides, not the party's: with 5, 8 and 2 in
    // the party, 8 comes first in the list and gives 36. With a count of 1 only member 5 is looked
    // at, which gives 35.
    const MemberLine list[] = {{4, 34}, {8, 36}, {5, 35}, {6, 37}};
    struct Case {
        uint8_t members[3];
        uint8_t count;
        MemberLineNone none;
        uint16_t shown;  // MESSAGE_NONE: nothing
    } cases[] = {
        {{5, 8, 2}, 3, MemberLineNone::MESSAGE_0, 36},       // 8 is listed before 5
        {{5, 8, 2}, 1, MemberLineNone::MESSAGE_0, 35},       // only slot 0 counts
        {{2, 7, 0}, 3, MemberLineNone::MESSAGE_0, 0},        // nobody listed: message 0
        {{2, 7, 0}, 3, MemberLineNone::NOTHING, MESSAGE_NONE},
        {{6, 255, 255}, 1, MemberLineNone::NOTHING, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        std::memcpy(g_party_members, c.members, 3);
        g_party_count = c.count;
        g_mode_request = REQUEST_NONE;
        EXPECT_EQ(evt_member_line(list, c.none), c.shown);
        if (c.shown == MESSAGE_NONE) {
            EXPECT_EQ(g_mode_request, REQUEST_NONE);
        } else {
            EXPECT_EQ(g_mode_request, REQUEST_MESSAGE);
            EXPECT_EQ(g_message_id, c.shown);
        }
    }
    g_mode_request = REQUEST_NONE;
}

TEST_F(SceneHelpersTest, CompositionRecordsAndPresets) {
    // Pairs of party file and flag. Bit 7 of the party file is ignored, so 0x88 finds the row for
    // 8. Flags 26, 27 and 30 are bits 2, 3 and 6 of byte 3; EXCLUSIVE clears those of the other
    // rows, which turns 0xFF into 0xBB.
    const CompositionFlag rows[] = {{7, 26}, {8, 27}, {13, 30}};
    uint8_t flags[8];
    struct Case {
        uint8_t party_file;
        CompositionRecord how;
        bool recorded;
        uint8_t byte3;  // flags 24 to 31 afterwards, from 0xFF
    } cases[] = {
        {0x88, CompositionRecord::PLAIN, true, 0xFF},
        {0x08, CompositionRecord::EXCLUSIVE, true, static_cast<uint8_t>(0xFF & ~(1 << 2) & ~(1 << 6))},
        {0x0C, CompositionRecord::EXCLUSIVE, false, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.party_file));
        // Starting from all ones shows which flags are cleared; the run from all zeros further
        // down shows which one is set.
        std::memset(flags, 0xFF, sizeof flags);
        g_party_file = c.party_file;
        EXPECT_EQ(evt_record_composition(rows, c.how, flags), c.recorded);
        EXPECT_EQ(flags[3], c.byte3);
    }
    std::memset(flags, 0, sizeof flags);
    g_party_file = 13;
    evt_record_composition(rows, CompositionRecord::PLAIN, flags);
    EXPECT_EQ(flags[3], 1 << 6);

    // Presets: the row of the loaded set is called (module 0's preset 0 makes character 10 the
    // party); another set calls nothing.
    const CompositionPresets presets[] = {{11, 1, {{PresetTable::A, 0}}}, {3, 2, {{PresetTable::B, 0}, {PresetTable::A, 0}}}};
    // The presets are looked up for the current module, so module 0 has to be current here; the
    // test's own module is put back at the end.
    g_event_module = 0;
    g_party_members[0] = 4;
    g_party_file = 5;
    EXPECT_FALSE(evt_run_composition_presets(presets));
    EXPECT_EQ(g_party_members[0], 4);
    g_party_file = 0x80 | 11;
    EXPECT_TRUE(evt_run_composition_presets(presets));
    EXPECT_EQ(g_party_members[0], 10);
    g_event_module = k_module;
}

// A sprite person at (3.5, 4) and a party model at (6, 2.5).
const uint8_t k_sprite_record[17] = {0x02, 0, 1, 0, 0, 0, 1, 3, 0, 4, 6, 0, 0, 0, 0, 0, 0};
const uint8_t k_model_record[16] = {0x11, 0, 4, 0, 0, 0, 0, 6, 1, 2, 6, 0, 0, 0, 0, 0};

TEST_F(SceneHelpersTest, SceneActorsInAChosenSlotAndPairsOrNone) {
    // All actors are marked in use, so the success in slot 12 shows that a chosen slot is taken
    // over without asking whether it is free.
    for (FieldActor& a : g_field_actors) a.head.flags = OBJ_ACTIVE;
    g_placement_count = 30;
    ASSERT_TRUE(evt_create_actor_in_slot(12, k_sprite_record));
    EXPECT_EQ(g_current_object, &g_field_actors[12].head);
    EXPECT_EQ(g_field_actors[12].head.x, 0x38000);
    EXPECT_EQ(g_field_actors[12].head.z, 0x40000);
    EXPECT_EQ(g_placement_count, 30);  // the placement script's counter is left alone
    EXPECT_FALSE(evt_create_actor_in_slot(30, k_sprite_record));
    const uint8_t other_kind[17] = {0x20};
    EXPECT_FALSE(evt_create_actor_in_slot(3, other_kind));

    // One free actor: no pair, nothing made.
    g_field_actors[20].head.flags = 0;
    uint8_t slots[2] = {77, 77};
    EXPECT_FALSE(evt_create_actor_pair(k_sprite_record, k_model_record, slots));
    // The pair is all or nothing: the only free actor must not have been used up by the first
    // record.
    EXPECT_EQ(g_field_actors[20].head.flags, 0);
    EXPECT_EQ(evt_create_actor(k_model_record), 20);
    EXPECT_EQ(g_field_actors[20].head.x, 0x60000);
    EXPECT_EQ(g_field_actors[20].head.z, 0x28000);
    EXPECT_EQ(evt_create_actor(k_model_record), ACTOR_NONE);

    // Two free slots, so the pair fits. The search goes upwards, which gives the first record 8
    // and the second 25.
    g_field_actors[8].head.flags = g_field_actors[25].head.flags = 0;
    ASSERT_TRUE(evt_create_actor_pair(k_sprite_record, k_model_record, slots));
    EXPECT_EQ(slots[0], 8);
    EXPECT_EQ(slots[1], 25);
    EXPECT_EQ(g_field_actors[25].head.z, 0x28000);
    for (FieldActor& a : g_field_actors) a.head.flags = 0;
}

TEST_F(SceneHelpersTest, PanEndAndEffectsOnRaisedGround) {
    FieldMapBuilder map(8, 8);
    // Raises the one cell whose centre, (3.5, 4.5), is used below.
    map.flat(3, 4, 12);
    world_.use_map(map);
    const int16_t ground = fld_ground_height(0x38000, 0x48000);
    // On ground of height 0 the test could not tell whether the ground had been added to the 128.
    ASSERT_NE(ground, 0);
    const uint8_t slot = evt_spawn_effect_on_ground(32, 1, 0x38000, 0x48000, 128);
    ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
    const EffectObject& e = g_effect_objects[slot];
    EXPECT_EQ(e.x, 0x38000);
    EXPECT_EQ(e.z, 0x48000);
    // The height has 16 fraction bits, so the shift leaves whole units.
    EXPECT_EQ(e.height >> 16, ground + 128);
    EXPECT_EQ(e.slot, 32);
    EXPECT_EQ(e.mode, 1);

    EXPECT_FALSE(evt_effect_ended(slot));
    g_effect_objects[slot].flags = 0;
    EXPECT_TRUE(evt_effect_ended(slot));
    // Numbers that name no running effect count as ended, so a scene waiting on the 255 of a
    // failed spawn goes on instead of hanging.
    for (uint8_t none : {255, 20, 200}) EXPECT_TRUE(evt_effect_ended(none)) << int(none);
    world_.fill_effect_pool();
    EXPECT_EQ(evt_spawn_effect_on_ground(32, 0, 0, 0), 255);
    world_.empty_effect_pool();
}

TEST_F(SceneHelpersTest, ASubStepThatNeedsASlotPlaysItsSoundOnce) {
    world_.watch_sound(k_sound_once);
    world_.fill_effect_pool();
    evt_start_scene(1);
    // The sub-step runs again on each of these frames while the pool is full, yet the sound may be
    // recorded only once.
    world_.frames(6);
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), "sound 515"), 1);
    EXPECT_EQ(g_scene_substep, 0);
    world_.empty_effect_pool();
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 1);
    EXPECT_TRUE(world_.recorded("effect kind 141 slot 0"));
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), "sound 515"), 1);
    // Reached again later, the sub-step plays its sound again.
    g_effect_objects[0].flags = 0;
    world_.fill_effect_pool();
    // Starting the scene again makes the next run a first try once more, so the count goes to 2.
    evt_start_scene(1);
    world_.frames(3);
    EXPECT_EQ(std::count(world_.record().begin(), world_.record().end(), "sound 515"), 2);
    world_.empty_effect_pool();
    evt_end_scene();
}

TEST_F(SceneHelpersTest, ServicesTheEventInnThePartyChangeAndTheCampPage) {
    // "Services": a frame's sleep inside the scene, then the request; the next sub-step waits.
    evt_start_scene(1, 2);
    world_.frames(1);
    EXPECT_EQ(g_mode_request, REQUEST_NONE);  // asleep
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 3);
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
    // The screen closes (the service mode is the stand-in's).
    g_mode_request = REQUEST_NONE;
    // Closing shows as two things here, no request pending and the field mode back, and the
    // waiting sub-step then moves on.
    g_game_mode = GAME_MODE_FIELD;
    world_.frames(1);
    EXPECT_EQ(g_scene_substep, 4);
    evt_end_scene();

    evt_open_event_inn();
    EXPECT_EQ(g_game_mode, GAME_MODE_SERVICES);
    EXPECT_EQ(g_subscreen_mode, 0);
    EXPECT_EQ(g_service_object, SERVICE_OBJECT_EVENT);
    EXPECT_EQ(g_service_kind_default, SERVICE_KIND_INN);
    EXPECT_FALSE(evt_event_inn_closed());
    g_game_mode = GAME_MODE_FIELD;
    EXPECT_TRUE(evt_event_inn_closed());

    // A value left from an earlier change; opening the screen must clear it, or the wait would end
    // at once.
    g_party_change_done = 1;
    evt_open_party_change();
    EXPECT_EQ(g_mode_request, REQUEST_PARTY_CHANGE);
    EXPECT_FALSE(evt_party_change_done());
    g_subscreen_result = 1;  // the screen closes
    EXPECT_TRUE(evt_party_change_done());

    evt_open_camp_direct_page();
    EXPECT_EQ(g_mode_request, REQUEST_CAMP_MENU);
    EXPECT_EQ(g_subscreen_camp_variant, 1);
    g_mode_request = REQUEST_NONE;
    EXPECT_FALSE(evt_camp_menu_closed());  // until the menu has taken the entry
    // An empty request alone does not mean closed: the request is gone as soon as it is taken, so
    // the wait also looks at this entry.
    g_camp_direct_entry = 0;
    EXPECT_TRUE(evt_camp_menu_closed());
}

}  // namespace
