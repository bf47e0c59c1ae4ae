/*
 * Runs move scripts one interpreter call at a time on field actor 0. Call reset first, since it
 * sets the state pointer that load, step and pc use, then load a script and step it.
 */
#include "support/kits/move_script_kit.h"

#include <cstring>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "field/party/party_actor.h"
#include "field/actors/view_actor.h"
#include "support/kits/effects_kit.h"

void MoveScriptKit::reset() {
    fx_kit_reset();
    std::memset(g_extra_actors, 0, sizeof(g_extra_actors));
    std::memset(&g_view_actor, 0, sizeof(g_view_actor));
    std::memset(g_script_scratch, 0, sizeof(g_script_scratch));
    g_player_flags = 0;
    g_area_number = 0;
    record = AreaRecord{};
    routines.clear();
    points.clear();
    publish();
    FieldActor& a = g_field_actors[0];
    a.head.flags = OBJ_ACTIVE;
    a.head.x = 8 << 16 | 0x8000;
    a.head.z = 8 << 16 | 0x8000;
    a.script.speed_index = SPEED_INDEX_REST;
    a.script.talk_handler = TALK_HANDLER_NONE;
    a.script.talk_id = TALK_ID_NONE;
    g_current_object = &a.head;
    g_current_field_actor = &a;
    state = &a.script;
}

void MoveScriptKit::publish() {
    // The record points into the vectors, so publish again after adding to them: growth may move
    // their storage.
    record.area_routines = routines.empty() ? nullptr : routines.data();
    record.area_routine_count = static_cast<uint16_t>(routines.size());
    record.model_points = points.empty() ? nullptr : points.data();
    record.model_point_count = static_cast<uint16_t>(points.size());
    // Saved on the first publish alone; a later one would find the kit's own record here.
    if (!published) replaced = g_area_records[0];
    published = true;
    g_area_records[0] = &record;
}

MoveScriptKit::~MoveScriptKit() {
    // Leaves the slot as it is if something else has been put there since.
    if (published && g_area_records[0] == &record) g_area_records[0] = replaced;
}

void MoveScriptKit::load(const MoveScriptAssembler& script, uint16_t pc) {
    bytes = script.bytes();
    state->program_counter = pc;
}

uint8_t MoveScriptKit::step() {
    const uint8_t f = fld_run_move_script_step(state, AreaScript{bytes.data(), static_cast<uint32_t>(bytes.size())});
    // Replaces the low three bits alone: facing 0x12 with answer 5 becomes 0x15.
    if (f != 255) g_current_object->facing = static_cast<uint8_t>((g_current_object->facing & ~7) | (f & 7));
    return f;
}
