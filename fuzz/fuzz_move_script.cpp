// The move-script interpreter over arbitrary scripts: the first byte picks the owner (a field
// actor, a party actor or the view actor) and its speed index, the rest is the script, copied to
// a buffer of exactly its length. The script runs 64 calls, the pause and step frames counted
// down between them as the owners do, with an area record of two routines and two model points.
// With bit 2 of the first byte a field actor or the view actor runs it through its own runner
// instead: movement mode 4 in the field-actor pass, or the view actor's states with the map
// scroll, 64 frames. With bit 3 the area's routines are area 174's callouts, several of which
// read their arguments from the script after the call.
#include <cstring>
#include <vector>

#include "areas/area_code.h"
#include "field/actors/actor_modes.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/actors/view_actor.h"
#include "support/kits/move_script_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static MoveScriptKit kit;
    kit.reset();
    kit.routines = {[] { g_current_object->facing = 3; }, [] { g_current_move_state->pause = 1; }};
    if (data[0] & 8) {
        const AreaCodeTables& t = g_area_174_code;
        kit.routines.assign(t.routines, t.routines + t.routine_count);
    }
    kit.points = {{4, -4, 8}, {0, 16, -16}};
    kit.publish();
    g_extra_actors[0].head.x = 9 << 16;
    g_extra_actors[0].head.z = 9 << 16;
    const uint8_t pick = data[0];
    switch (pick & 3) {
    case 1:
        g_current_object = &g_party_actors[1].head;
        kit.state = &g_party_actors[1].state.script;
        g_party_member_current = &g_party_actors[1];
        break;
    case 2:
        g_current_object = &g_view_actor.head;
        kit.state = &g_view_actor.script;
        break;
    default: break;
    }
    kit.state->speed_index = static_cast<uint8_t>(pick >> 4);
    kit.state->program_counter = 0;
    // Exactly the script's bytes on the heap, so a read past its end is caught.
    std::vector<uint8_t> script(data + 1, data + size);
    const AreaScript whole{script.data(), static_cast<uint32_t>(script.size())};
    if ((pick & 4) && (pick & 3) != 1) {
        kit.record.move_scripts = kit.record.view_scripts = &whole;
        kit.record.move_script_count = kit.record.view_script_count = 1;
        if ((pick & 3) == 2) {
            fld_start_view_script(0);
            g_view_actor.script.speed_index = static_cast<uint8_t>(pick >> 4);
        } else {
            g_field_actors[0].head.mode = 4;
        }
        for (int frame = 0; frame < 64; frame++) {
            if ((pick & 3) == 2) {
                fld_run_view_actor();
                fld_scroll_map();
            } else {
                fld_update_field_actors();
            }
        }
        return 0;
    }
    for (int call = 0; call < 64; call++) {
        ObjectHead* o = g_current_object;
        const uint8_t f = fld_run_move_script_step(kit.state, AreaScript{script.data(), static_cast<uint32_t>(script.size())});
        if (f != 255) o->facing = static_cast<uint8_t>((o->facing & ~7) | (f & 7));
        g_current_object = o;
        if (kit.state->pause) kit.state->pause--;
        if (o->step_frames) {
            o->step_frames--;
            o->x += o->velocity_x;
            o->z += o->velocity_z;
        }
    }
    return 0;
}
