// Kind 112: the conveyor floors of five areas. Each frame the area's belt body carries the
// members on its belts; the members its mask names (the object's owner byte) then get their
// control mode back.
#include "areas/areas.h"
#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "effects/map_gimmicks/map_gimmicks.h"
#include "field/field.h"
#include "field/party/party_actor.h"

namespace {

// A scene holds the party: the belts and the members are left alone.
constexpr uint16_t FIELD_SCENE_HOLD = 0x400;

void run_area_body() {
    switch (g_area_number) {
    case 49: area_049_run_conveyors(); break;
    case 117: area_117_run_conveyors(); break;
    case 118: area_118_run_conveyors(); break;
    case 169: area_169_run_conveyors(); break;
    case 171: area_171_run_conveyors(); break;
    default: break;
    }
}

}  // namespace

void fx_run_conveyors() {
    if (g_field_flags & FIELD_SCENE_HOLD) return;
    run_area_body();
    const uint8_t mask = g_current_object->parameter;
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; i++) {
        if (!(mask & (1u << i))) continue;
        ObjectHead& h = g_party_actors[i].head;
        h.mode = 1;
        h.state = i == 0 ? 2 : 1;
        h.sub_state = h.sub_sub_state = 0;
    }
}
