#include "support/doubles/effect_kind_doubles.h"

#include "core/flow/game_loop.h"
#include "effects/effects.h"
#include "field/actors/field_actor.h"
#include "field/map/cell_objects.h"
#include "field/map/map.h"
#include "field/objects/effect_slots.h"
#include "field/party/free_walk.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/random.h"
#include "support/kits/effects_kit.h"

#define WEAK __attribute__((weak))

std::vector<EffectKindStart> g_effect_kind_starts;

void effect_kind_doubles_reset() { g_effect_kind_starts.clear(); }

namespace {

// Positions wrap as 32-bit words, as the field's own steps do (the fuzzers hand any values in).
int32_t wrapped_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}


constexpr uint8_t CELL_CUTTABLE = 253;
constexpr uint8_t SHOT_FLIGHT_CHARACTER_1 = 10;
constexpr uint8_t SHOT_FLIGHT_OTHERS = 18;
constexpr uint8_t THROW_FLIGHT = 14;
constexpr uint8_t SLIDE_FRAMES = 16;
constexpr int32_t FLIGHT_HEIGHT = 192 << 16;

// First frame: records the object and starts it from the leader (the thrown object half a cell
// ahead) along the leader's facing, half a cell a frame.
void start_flight(EffectObject& o, bool half_cell_ahead) {
    g_effect_kind_starts.push_back({static_cast<int>(&o - g_effect_objects), o});
    const ObjectHead& leader = g_party_actors[0].head;
    const uint8_t f = leader.facing & 7;
    o.facing = f;
    o.x = wrapped_add(leader.x, half_cell_ahead ? g_facing_half_cells[f][0] : 0);
    o.z = wrapped_add(leader.z, half_cell_ahead ? g_facing_half_cells[f][1] : 0);
    o.height = wrapped_add(leader.height, FLIGHT_HEIGHT);
    o.velocity_x = 16 * g_facing_steps[f][0];
    o.velocity_z = 16 * g_facing_steps[f][1];
    o.mode = 1;
}

// An actor at the object's point is woken and stops it.
bool hit_actor(const EffectObject& o) {
    const uint8_t a = fld_find_actor_at_point(o.x, o.z, 0);
    if (a == ACTOR_NONE) return false;
    FieldActor& actor = a < FIELD_ACTOR_COUNT ? g_field_actors[a] : g_extra_actors[a - FIELD_ACTOR_COUNT];
    actor.script.flags |= SCRIPT_BEHAVIOUR;
    return true;
}

void fly(EffectObject& o) {
    o.x = wrapped_add(o.x, o.velocity_x);
    o.z = wrapped_add(o.z, o.velocity_z);
}

// The first cell of code 253 under the point (and, off the cell lines, its neighbours at x + 1,
// z + 1 and both) is cut; false when there is none.
bool cut_cell(const EffectObject& o) {
    const int32_t cx = o.x >> 16, cz = o.z >> 16;
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    const int32_t tries[4][3] = {{cx, cz, 1}, {cx + 1, cz, fx}, {cx, cz + 1, fz}, {cx + 1, cz + 1, fx && fz}};
    for (const auto& t : tries) {
        if (!t[2] || fld_read_attr_grid(static_cast<int16_t>(t[0]), static_cast<int16_t>(t[1])) != CELL_CUTTABLE) continue;
        fld_clear_cell(t[0], t[1]);
        return true;
    }
    return false;
}

}  // namespace

// The shot: mode 1 flying (counter in half_mark), ended on an actor or when the flight is over.
WEAK void fx_run_party_shot() {
    fx_kit_record_kind_run();
    EffectObject& o = *g_current_object;
    if (o.mode == 0) {
        start_flight(o, false);
        o.half_mark = g_party_actors[0].character.character_id == 1 ? SHOT_FLIGHT_CHARACTER_1 : SHOT_FLIGHT_OTHERS;
        return;
    }
    fly(o);
    if (hit_actor(o) || --o.half_mark == 0) fld_deactivate_current();
}

// The pushable model: mode 0 placed, 1 resting, 2 sliding (frames left in step_frames).
WEAK void fx_run_pushable_model() {
    fx_kit_record_kind_run();
    EffectObject& o = *g_current_object;
    if (o.mode == 0) {
        g_effect_kind_starts.push_back({static_cast<int>(&o - g_effect_objects), o});
        o.mode = 1;
        return;
    }
    if (o.mode == 1) {
        if (o.parameter != 1) return;
        const uint8_t f = g_party_actors[0].head.facing & 7;
        o.facing = f;
        o.velocity_x = 2 * g_facing_steps[f][0];
        o.velocity_z = 2 * g_facing_steps[f][1];
        const int32_t dx = wrapped_add(o.x, SLIDE_FRAMES * o.velocity_x), dz = wrapped_add(o.z, SLIDE_FRAMES * o.velocity_z);
        if (!fld_cell_on_map(dx >> 16, dz >> 16) || fld_read_attr_grid(static_cast<int16_t>(dx >> 16), static_cast<int16_t>(dz >> 16)) != 0) {
            fld_deactivate_current();  // shattered
            return;
        }
        o.step_frames = SLIDE_FRAMES;
        o.mode = 2;
    }
    fly(o);
    if (--o.step_frames == 0) {
        o.parameter = 0;
        o.mode = 1;
    }
}

// The thrown object: mode 1 flying (counter in half_mark), 2 stopped, waiting for the field
// request to clear.
WEAK void fx_run_thrown_object() {
    fx_kit_record_kind_run();
    EffectObject& o = *g_current_object;
    if (o.mode == 0) {
        start_flight(o, true);
        o.half_mark = THROW_FLIGHT;
        o.parameter = 0;
        return;
    }
    if (o.mode == 1) {
        fly(o);
        bool stop = hit_actor(o);
        if (!stop && cut_cell(o)) {
            const int r = plat_rand() & 15;
            if (r > 12) {
                fld_give_money_message(r == 15 ? 10 : 5);
                g_party_actors[0].head.behaviour_flags = 1;
                o.parameter = 2;
            }
            stop = true;
        }
        if (stop) o.mode = 2;
        else if (--o.half_mark == 0) fld_deactivate_current();
        return;
    }
    if (g_mode_request == 0) fld_deactivate_current();
}
