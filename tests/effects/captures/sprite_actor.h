// The capture kinds' tests: an actor the real draw pass can draw.
#pragma once

#include <cstdint>

#include "field/objects/animation.h"
#include "field/objects/object_head.h"
#include "support/kits/effects_kit.h"

constexpr int32_t CAPTURE_TEST_CELL = 0x10000;

// Active at the middle of cell (x, 16) on the ground, on the field's layer, showing the kit's
// other sheet (one 8 x 8 part at (-8, -16)), unscaled.
inline ObjectHead& sprite_actor(ObjectHead& a, int x) {
    a.flags = OBJ_ACTIVE;
    a.x = x * CAPTURE_TEST_CELL + CAPTURE_TEST_CELL / 2;
    a.z = 16 * CAPTURE_TEST_CELL + CAPTURE_TEST_CELL / 2;
    a.height = 0;
    a.layer = 6;
    ObjectHead* const current = g_current_object;
    g_current_object = &a;
    fld_set_sprite_sheet(KIT_OTHER_SHEET);
    fld_set_animation(0);
    g_current_object = current;
    a.model_flag = 0;
    return a;
}
