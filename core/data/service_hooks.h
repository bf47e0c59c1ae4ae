// The calls core's services make into the subsystems above them: the party actors, the map's
// attributes, the area records' choice handlers, the battle byte the ability test reads and the
// menu window types those subsystems own. core/flow/service_hooks.cpp gives the table its
// entries, so a service reaches up only through it and includes nothing above core.
#pragma once

#include <cstdint>

#include "core/party/character_record.h"

using ServiceRoutine = void (*)();

constexpr int SERVICE_WINDOW_TYPE_FIRST = 3;  // types 3..5 battle, 6..8 camp and services
constexpr int SERVICE_WINDOW_TYPE_COUNT = 6;

struct ServiceHooks {
    // The copy of a member's record that party actor `slot` carries (null out of range), its
    // 16.16 map position, and the number of member ids before the first 255 in group 0 (field
    // party) or 1 (battle party).
    CharacterRecord* (*party_actor_record)(int slot);
    void (*party_actor_position)(int slot, int32_t* x, int32_t* z);
    int (*count_group_members)(int group);
    // The map attribute at a 16.16 position.
    uint8_t (*attribute_at)(int32_t x, int32_t z);
    // The current area's handler of message choice kind 0..127, or null.
    ServiceRoutine (*area_choice_handler)(uint8_t kind);
    // Menu window types 3 to 8.
    ServiceRoutine window_types[SERVICE_WINDOW_TYPE_COUNT];
    // The battle's formation byte (0: a random encounter).
    const uint8_t* battle_formation;
};

extern const ServiceHooks g_service_hooks;
