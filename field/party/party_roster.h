// The party roster on the field: party groups, party actors and model sets.
#pragma once

#include <cstdint>

#include "core/party/characters.h"  // g_party_count
#include "field/party/party.h"      // fld_count_group_members
// Loads file `kind` (0 field, 1 and 2 battle, 3 companion) of model set `set`.
void fld_load_model_set_file(uint8_t set, uint8_t kind);
// Builds party actors 0 .. g_party_count - 1 from group 0 or 1.
void fld_build_party_actors(int group);
// Sets up g_current_object as the party actor of character `member_id` in slot `slot`, from
// the loaded party model set.
void fld_init_party_actor_model(uint8_t member_id, uint8_t slot);

constexpr int PARTY_MODEL_SET_COUNT = 19;
// By model set (party composition): its three character ids, ascending.
extern const uint8_t g_party_model_set_ids[PARTY_MODEL_SET_COUNT][3];

// HP and AP of the member with `character_id` (in its record and its party actor's copy); HP and
// AP never fall below 1.
void fld_heal_character(uint16_t amount, uint8_t character_id);
void fld_damage_character(uint16_t amount, uint8_t character_id);
void fld_drain_character_ap(uint16_t amount, uint8_t character_id);
// Palette n (32 colours) of the model of party slot `slot` in the loaded model set; null when
// the set has no such palette.
const uint16_t* fld_party_model_palette(uint8_t slot, uint8_t n);
