// Story module 10 on the story harness: the walk from the first load after the advance to the
// load that makes module 11 current, the item objects (pickup and the two callouts), scene 4's
// offering check, the sub-steps that wait for a free effect object, the grey palette and the
// quake that follows the entry zone.
#include <gtest/gtest.h>

#include <cstring>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/flow/game_loop.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "effects/effects.h"
#include "events/event_core.h"
#include "events/modules/module_10.h"
#include "events/modules/module_routines.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "support/kits/area_kit.h"
#include "chapter_screens.h"

namespace {

class ChapterTenTest : public ChapterScreensWalk {
protected:
    ChapterTenTest() : ChapterScreensWalk(10) {}
    void SetUp() override {
        g_party_count = 3;
        g_party_members[0] = 1;
        g_party_members[1] = 2;
        g_party_members[2] = 5;
        world_.start(10, 82);
    }
    static void fill_inventory() {
        for (int i = 0; i < INVENTORY_ENTRIES; ++i) {
            g_inventory.ids[0][i] = static_cast<uint8_t>(i + 1 >= 78 ? i + 50 : i + 1);
            g_inventory.counts[0][i] = 99;
        }
    }
    static void item_name(uint8_t item, const char (&name)[17]) { std::memcpy(g_item_records[item].name, name, 16); }
    // Scene 4's judgement: byte 0 = 11, the message, and the offering effect ended by the test.
    void offer(uint16_t message) {
        evt_start_scene(4, 0);
        world_.frames(1);
        ASSERT_TRUE(cue(11, 4, message == 40 ? 3 : 2, 3));
        ASSERT_TRUE(world_.recorded("message " + std::to_string(message)));
        close();
    }
    ChapterStreams streams_{"ITEM01"};
};

TEST_F(ChapterTenTest, PickupFindsTheRecordByTileAndNamesItsItemTerminated) {
    item_name(80, "SIXTEEN-LETTERS!");
    std::memset(g_name_strings[0], 'x', NAME_STRING_SIZE);
    FieldActor object{};
    object.head.x = 55 << 16 | 0x8000;  // record 7: flag 39, item 80
    object.head.z = 20 << 16;
    object.script.program_counter = 4;
    talk(object, 5);
    world_.frames(1);
    EXPECT_TRUE(flag(39));
    EXPECT_STREQ(reinterpret_cast<const char*>(g_name_strings[0]), "SIXTEEN-LETTERS!");
    EXPECT_EQ(sys_count_item(0, 80, false), 1);
    EXPECT_EQ(object.head.parameter, 80);
    EXPECT_EQ(object.script.program_counter, 5);
    EXPECT_TRUE(message_shown(2));
    EXPECT_TRUE(locked());
    close();

    // A full inventory: message 3, the flag and the object as they were.
    fill_inventory();
    world_.clear_record();
    FieldActor second{};
    second.head.x = 41 << 16;  // record 1: flag 33, item 84
    second.head.z = 54 << 16;
    talk(second, 5);
    world_.frames(1);
    EXPECT_FALSE(flag(33));
    EXPECT_EQ(second.script.program_counter, 0);
    EXPECT_TRUE(message_shown(3));
    close();

    // A tile with no record: nothing at all.
    world_.clear_record();
    FieldActor none{};
    none.head.x = 20 << 16;
    none.head.z = 20 << 16;
    talk(none, 5);
    world_.frames(2);
    EXPECT_FALSE(world_.message_open());
    EXPECT_EQ(none.head.parameter, 0);
}

TEST(ModuleTenCallouts, SetupHidesPickedObjectsAndTheEffectCalloutRetriesWhileThePoolIsFull) {
    AreaKit kit(75);
    kit.routines[9] = evt_module10_item_object_effect;
    kit.install();
    uint8_t* saved_flags = g_module_flags;
    g_module_flags = g_module_flag_blocks[10];
    std::memset(g_module_flags, 0, 8);

    // Record 2 (flag 34) picked, record 3 (flag 35) not.
    sys_set_flag(g_module_flags, 34);
    ObjectHead picked{};
    picked.flags = OBJ_ACTIVE;
    picked.x = 34 << 16;
    picked.z = 34 << 16;
    g_current_object = &picked;
    evt_module10_item_object_setup();
    EXPECT_EQ(picked.flags, 0);
    ObjectHead lying{};
    lying.flags = OBJ_ACTIVE;
    lying.x = 42 << 16;
    lying.z = 18 << 16;
    g_current_object = &lying;
    evt_module10_item_object_setup();
    EXPECT_EQ(lying.flags, OBJ_ACTIVE);

    for (EffectObject& e : g_effect_objects) e = EffectObject{}, e.flags = OBJ_ACTIVE;
    kit.object.flags = OBJ_ACTIVE;
    kit.object.parameter = 85;
    kit.script({0x00, 0x00, 0xDE, 9, 0xFF}, 2);
    kit.interpreter_frame();
    EXPECT_EQ(kit.state.program_counter, 2);  // the callout again next frame
    EXPECT_EQ(kit.object.parameter, 85);
    g_effect_objects[7].flags = 0;
    kit.interpreter_frame();
    EXPECT_EQ(kit.state.program_counter, 4);
    EXPECT_EQ(kit.object.parameter, 7);
    EXPECT_EQ(g_effect_objects[7].slot, 93);
    EXPECT_EQ(g_effect_objects[7].kind, 85);
    EXPECT_EQ(g_effect_objects[7].behaviour_flags, 0);
    for (EffectObject& e : g_effect_objects) e = EffectObject{};
    g_module_flags = saved_flags;
    g_current_object = nullptr;
}

TEST_F(ChapterTenTest, TheOfferingPassesAtExactlyTheCountsAndFailsOneShort) {
    go_to(128);
    offer(38);  // flag 15 clear
    ASSERT_TRUE(reach(0, 0, 2));
    set(15);
    offer(39);  // nothing to offer
    ASSERT_TRUE(reach(0, 0, 2));

    sys_add_item(0, 81, 1);
    constexpr uint8_t k_exact[8] = {2, 0, 3, 2, 0, 1, 0, 2};
    for (int shy = -1; shy < 8; ++shy) {
        if (shy >= 0 && k_exact[shy] == 0) continue;
        SCOPED_TRACE(shy);
        std::memcpy(g_story_work_bytes, k_exact, 8);
        if (shy >= 0) --g_story_work_bytes[shy];
        clear_flags();
        set(15);
        offer(40);
        ASSERT_TRUE(reach(4, 4, 3));
        const uint8_t slot = g_module10_effect_slot;
        ASSERT_LT(slot, EFFECT_OBJECT_COUNT);
        EXPECT_EQ(g_effect_objects[slot].slot, 94);
        world_.frames(2);
        EXPECT_EQ(g_scene_substep, 4);  // until the offering has ended
        g_effect_objects[slot].flags = 0;
        if (shy < 0) {
            ASSERT_TRUE(reach(4, 6, 2));
            EXPECT_TRUE(flag(17));
            for (uint8_t c : g_story_work_bytes) EXPECT_EQ(c, 0);
            ASSERT_TRUE(cue(0, 6, 1, 3));
        } else {
            ASSERT_TRUE(reach(4, 5, 2));
            EXPECT_FALSE(flag(17));
            EXPECT_EQ(g_script_scratch[0], 20);
        }
        evt_end_scene();
        world_.frames(1);
    }
}

// With every effect object taken: the retried pan of sub-step 41 leaves its one-off actions
// done once, and a pan that was skipped does not hold up its "pan end".
TEST_F(ChapterTenTest, AFullPoolRepeatsNothingButTheRetriedPan) {
    evt_start_scene(6, 41);
    g_script_scratch[0] = 5;
    world_.fill_effect_pool();
    world_.frames(1);
    world_.finish_fade();
    world_.frames(6);
    EXPECT_EQ(g_scene_substep, 41);
    EXPECT_EQ(g_script_scratch[0], 6);
    world_.empty_effect_pool();
    ASSERT_TRUE(reach(6, 42, 3));
    EXPECT_EQ(g_script_scratch[0], 6);
    EXPECT_LT(g_module10_effect_slot, EFFECT_OBJECT_COUNT);
    evt_end_scene();

    // Sub-step 9's pan skipped: sub-step 10's "pan end" does not wait on the slot it held before.
    g_module10_effect_slot = 3;
    world_.fill_effect_pool();
    evt_start_scene(6, 9);
    g_script_scratch[0] = 9;
    ASSERT_TRUE(reach(6, 10, 2));
    EXPECT_EQ(g_module10_effect_slot, 255);
    ASSERT_TRUE(cue(10, 6, 11, 2));
}

TEST_F(ChapterTenTest, TheQuakeFollowsTheEntryZoneAndLeavesNoOffset) {
    evt_start_scene(6, 20);
    g_camera_offset_y = 0;
    for (int frames = 1; frames <= 4; ++frames) {
        SCOPED_TRACE(frames);
        g_area_entry_zone = 2;
        world_.frames(frames);
        EXPECT_EQ(g_module10_quake, 1);
        g_area_entry_zone = 0;
        world_.frames(1);
        EXPECT_EQ(g_module10_quake, 0);
        EXPECT_EQ(g_camera_offset_y, 0);
    }
    // Four frames of quake bring the camera back where it was.
    g_area_entry_zone = 1;
    world_.frames(1);
    const int16_t at = g_camera_offset_y;
    world_.frames(4);
    EXPECT_EQ(g_camera_offset_y, at);
}

}  // namespace
