// The party roster on the field: party groups, party actors and model sets.
#pragma once

#include <cstdint>

#include "core/party/characters.h"  // g_party_count
#include "field/party/party.h"      // fld_count_group_members

constexpr int PARTY_MODEL_SET_COUNT = 19;
constexpr uint8_t PARTY_FILE_NONE_LOADED = 255;
constexpr uint8_t PARTY_FILE_FIELD = 0x80;  // bit 7 of g_party_file: the field file is loaded
constexpr uint8_t NO_MEMBER = 255;

// By model set (party composition): its three character ids, ascending.
extern const uint8_t g_party_model_set_ids[PARTY_MODEL_SET_COUNT][3];

// Model-set file kinds: 0 field, 1 and 2 the two battle variants, 3 the companion file (no
// entries in the file table: nothing is loaded).
enum : uint8_t {
    MODEL_SET_FIELD = 0,
    MODEL_SET_BATTLE_D = 1,
    MODEL_SET_BATTLE_U = 2,
    MODEL_SET_COMPANION = 3,
};
// Data-file number of kind `kind` of model set `set`.
int fld_model_set_file_number(uint8_t set, uint8_t kind);

// Loads file `kind` of model set `set` and notes it in g_party_file.
void fld_load_model_set_file(uint8_t set, uint8_t kind);
// The model set of the ids given (255: none; any order): the loaded set when it holds them all,
// else the first row whose first ids are the sorted ids. No row: the fatal screen, which never
// returns (it must run on a thread).
uint8_t fld_find_party_model_set(uint8_t id0, uint8_t id1, uint8_t id2);
// The companion file and the variant's file of the set of the ids, each load waited for a frame
// at a time; variant 0 is the field file.
void fld_request_party_model_set(uint8_t set);
void fld_request_party_model_set_var(uint8_t set, uint8_t variant);
// fld_load_party_model_set (field/field.h) finds the set and requests both.

// Builds party actors 0 .. g_party_count - 1 from group 0 or 1.
void fld_build_party_actors(int group);
// Sets up g_current_object as the party actor of character `member_id` in slot `slot`, from
// the loaded party model set.
void fld_init_party_actor_model(uint8_t member_id, uint8_t slot);
// Stops every party actor's palette effects and reloads its palette 0.
void fld_reset_party_palettes();
// Party actor `slot`'s palette 0 from the loaded model set again.
void fld_reload_party_palette(uint8_t slot);
// Every present character recovers fully; the party actors get the new records.
void fld_restore_party_records();
// Joins a member at the end of both groups; true when the party was full (the party-change
// service is requested instead).
bool fld_join_party_member(uint8_t character_id);
// Removes a member from both groups and closes the gaps; an id not in the field party changes
// nothing.
void fld_leave_party_member(uint8_t character_id);
// Entry n of the current story module's party preset list A or B; a number past the list, or a
// module without a list, runs nothing.
void fld_call_module_party_preset(uint8_t n);
void fld_call_module_party_preset_b(uint8_t n);

// HP and AP of the member with `character_id` (in its record and its party actor's copy); HP and
// AP never fall below 1.
void fld_heal_character(uint16_t amount, uint8_t character_id);
void fld_damage_character(uint16_t amount, uint8_t character_id);
void fld_drain_character_ap(uint16_t amount, uint8_t character_id);
// Palette n (32 colours) of member model `model` (0-2, a party actor's model id) of the loaded
// model set; null when the set has no such palette.
const uint16_t* fld_party_model_palette(uint8_t model, uint8_t n);

// The loaded model set's layout (at g_pl_model_data): three u32 offsets from its start of the
// three members' sprite data, in the order of the set's ids. Each member's sprite data begins
// with four u32 offsets relative to it: image table, palette table, sequence table, animation
// table; the palette table is a u32 count followed by that many palettes of 32 colours.
constexpr int PARTY_PALETTE_COLOURS = 32;

// The routine pool of modes 8 and 9 and of the party presets: entries 0-1 mode 8's states,
// 2-3 mode 9's, 4-162 the preset lists of the 20 story modules.
using ActorRoutine = void (*)();
constexpr int ACTOR_ROUTINE_POOL_SIZE = 163;
constexpr int STORY_MODULE_PRESET_LISTS = 20;
extern const ActorRoutine g_actor_routine_pool[ACTOR_ROUTINE_POOL_SIZE];
// A module's list: its first entry in the pool and its length (0: none).
struct PresetList {
    const ActorRoutine* first;
    uint8_t count;
};
extern const PresetList g_module_presets_a[STORY_MODULE_PRESET_LISTS];
extern const PresetList g_module_presets_b[STORY_MODULE_PRESET_LISTS];
