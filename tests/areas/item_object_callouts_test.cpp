// Module 10's item-object callouts of area 75 under the real move-script interpreter: the set-up
// hides picked objects, the effect callout waits on its own command while the pool is full.
#include <gtest/gtest.h>

#include <cstring>

#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "effects/effects.h"
#include "events/modules/module_routines.h"
#include "field/objects/object_head.h"
#include "support/kits/area_kit.h"

namespace {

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

}  // namespace
