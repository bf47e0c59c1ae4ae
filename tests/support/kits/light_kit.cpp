/*
 * Sets up a fixed view for light effects and plays one scripted scene of them. Spawning goes
 * through scene_light, which fills an effect object by hand; the scene then calls the given frame
 * function until the objects' flags fall to 0. The trace helpers filter the text lines a frame
 * gives back.
 */
#include "support/kits/light_kit.h"

#include <cstring>
#include <initializer_list>

#include "core/data/game_state.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "platform/frame_loop.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

void light_kit_reset() {
    fx_kit_reset();
    std::memset(g_script_scratch, 0, sizeof g_script_scratch);
    plat_rand_reset();
    g_frame_counter = 0;
    // The camera's translation is half the view position: cell 16's geometry x and z come to 0.
    g_view_pos_x = g_view_pos_z = 2 * (16384 - 16 * 128);
    g_view_height = 0;
}

std::vector<std::string> light_kit_frame() {
    g_frame_counter++;
    return fx_kit_frame_trace();
}

int trace_count(const std::vector<std::string>& lines, const std::string& kind) {
    return static_cast<int>(trace_only(lines, kind).size());
}

std::vector<std::string> trace_only(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::string> out;
    // The spaces make the kind match as a whole word: "tile" does not pick up "tile1", nor
    // "sprite" "sprite8".
    for (const std::string& l : lines)
        if (l.find(" " + kind + " ") != std::string::npos) out.push_back(l);
    return out;
}

namespace {

constexpr int32_t CELL = 0x10000;

EffectObject* scene_light(uint8_t sub_kind, int32_t x, int32_t z, int32_t height = 0) {
    EffectObject* o = fx_spawn_effect(73);
    if (!o) return nullptr;
    o->mode = sub_kind;
    o->state = 0;
    o->x = x;
    o->z = z;
    o->height = height;
    return o;
}

EffectObject* flight(int32_t x, int32_t z, int32_t height, int32_t vx, int32_t vy, int32_t tx, uint8_t param) {
    EffectObject* o = scene_light(9, x, z, height);
    o->kind = param;
    o->velocity_x = vx;
    o->velocity_z = 0;
    o->vertical_velocity = vy;
    // The carrier fields take the target x and the starting z; with velocity_z at 0 the flight is
    // set up along x alone.
    o->carrier = tx;
    o->carrier_offset = z;
    return o;
}

}  // namespace

int light_kit_module7_scene(const std::function<void()>& frame, bool passing, std::vector<int>& stuck) {
    int frames = 0;
    auto wait = [&](int n) {
        for (int i = 0; i < n; i++, frames++) frame();
    };
    // Flags of 0 mean an object has ended. The test comes before each frame, so objects already
    // gone cost no frames; after 600 frames the sub-kind of each one still live goes to `stuck`
    // and the scene carries on.
    auto until_ended = [&](std::initializer_list<EffectObject*> objects) {
        for (int n = 0; n < 600; n++) {
            bool live = false;
            for (const EffectObject* o : objects) live |= o->flags != 0;
            if (!live) return;
            wait(1);
        }
        for (const EffectObject* o : objects)
            if (o->flags) stuck.push_back(o->mode);
    };
    EffectObject* first = scene_light(0, 22 * CELL, 62 * CELL);
    wait(64);
    EffectObject* palette = scene_light(1, 0, 0);
    EffectObject* second = scene_light(0, 54 * CELL, 65 * CELL);
    until_ended({first, palette, second});
    EffectObject* swoop = scene_light(2, 57 * CELL, 65 * CELL);
    // For this sub-kind the velocity fields carry the target position, not a speed: cell 39, or
    // 39.5 when passing.
    swoop->velocity_x = 39 * CELL + (passing ? CELL / 2 : 0);
    swoop->velocity_z = 65 * CELL;
    until_ended({swoop});
    EffectObject* straight = flight(23 * CELL, 63 * CELL, 0x5C00000, CELL, -0x200000, 45 * CELL, 0);
    wait(120);
    // From cell 45 to cell 39 one-cell steps land exactly after six frames; steps of 1.75 cells
    // reach 39.75 after three and 38 after four, so they never equal the target.
    EffectObject* back = flight(45 * CELL, 65 * CELL, 0x3000000, passing ? -0x1C000 : -CELL, 0, 39 * CELL, 1);
    until_ended({straight, back});
    EffectObject* rays = scene_light(3, 37 * CELL + CELL / 2, 65 * CELL);
    EffectObject* column = scene_light(4, 37 * CELL + CELL / 2, 65 * CELL);
    wait(112);
    EffectObject* ring = scene_light(5, 37 * CELL + CELL / 2, 65 * CELL);
    EffectObject* dome = scene_light(8, 37 * CELL + CELL / 2, 65 * CELL);
    until_ended({rays, column, ring, dome});
    EffectObject* inner = scene_light(6, 0, 0);
    EffectObject* up = scene_light(7, 0, 0);
    until_ended({inner, up});
    return frames;
}
