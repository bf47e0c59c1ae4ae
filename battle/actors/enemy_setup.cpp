/*
 * Fills the enemy combatant slots at battle start, from the encounter list when g_battle_formation
 * is 0 and otherwise from a group row whose entries are matched to actors on the field. A battle
 * request only stores the formation that btl_setup_enemies later branches on. Both paths reset the
 * head, copy the enemy's data and then set the effect offsets, which depend on the facing set by
 * the reset. The name panels are built from the filled slots, so they come after the spawning. The
 * rest keeps the enemy-seen bits and lets scripted battles find, show, update or clear the field
 * actors behind their enemies.
 */
#include "battle/actors/enemy_setup.h"

#include <cstring>

#include "battle/battle.h"
#include "battle/rules/battle_tables.h"
#include "battle/rules/combatants.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/ui/menu_windows.h"
#include "field/field.h"
#include "field/actors/field_actor.h"
#include "field/objects/sprite_layer.h"
#include "field/story_names.h"
#include "field/party/party_actor.h"

const EnemyData* btl_enemy_data(uint8_t id) {
    // The group rows must end exactly where the enemy records begin, and the records must end
    // before the field map. Moving one of these offsets means moving its neighbours too.
    static_assert(DATA_ENEMY_GROUPS + ENEMY_GROUP_ROWS * ENEMY_GROUP_ROW_SIZE == DATA_ENEMY_DATA);
    static_assert(DATA_ENEMY_DATA + ENEMY_DATA_COUNT * sizeof(EnemyData) <= DATA_FIELD_MAP);
    if (id >= ENEMY_DATA_COUNT) return nullptr;
    // The result points into the data image and is not a copy, so it shows whatever the image
    // holds at the time of reading.
    return reinterpret_cast<const EnemyData*>(g_data_image + DATA_ENEMY_DATA + id * sizeof(EnemyData));
}

uint8_t btl_enemy_group_entry(uint8_t row, uint8_t index) {
    if (row >= ENEMY_GROUP_ROWS || index >= 8) return ENEMY_NONE;
    return g_data_image[DATA_ENEMY_GROUPS + row * ENEMY_GROUP_ROW_SIZE + index];
}

void btl_request_battle(uint8_t formation) {
    g_field_flags |= 0x1000;
    g_battle_formation = formation;
    ObjectHead& leader = g_party_actors[0].head;
    leader.mode = 5;  // battle start: the leader gathers the party
    // Zeroed along with the mode change so that mode 5 starts from its first step and not from
    // wherever the leader's previous mode had got to.
    leader.state = leader.sub_state = leader.sub_sub_state = 0;
    g_battle_mode_flags = btl_formation(formation).mode_flags;
    g_encounter_result = 0;
}

void btl_setup_enemies() {
    if (g_battle_formation != 0)
        btl_setup_scripted_enemies();
    else
        btl_setup_random_enemies();
}

void btl_setup_random_enemies() {
    // The spawn functions raise this count themselves, and only when they really fill a slot, so
    // it must be zero before the loop.
    g_enemy_slot_count = 0;
    uint8_t slot = 0;
    for (const EncounterSlot& e : g_encounter_slots) {
        if (!e.used) continue;
        // Only ids 0..7 name a record: any other id is passed over like an empty entry.
        if (!btl_enemy_data(e.enemy_data)) continue;
        btl_spawn_encounter_enemy(slot, e.enemy_data, e.x, e.z);
        slot++;
    }
    // Taken from the spawn count and not from the local slot number, because a spawn past the last
    // combatant slot is refused while the local number still advances.
    g_enemies_living = g_enemy_slot_count;
}

// The head bytes both kinds of spawn set alike.
static void reset_enemy_head(ObjectHead& h, uint8_t slot) {
    h.mode = h.state = h.sub_state = h.sub_sub_state = 0;
    h.layer = 4;
    // Slot 0 becomes combatant 3, slot 1 becomes 4 and so on, so ids 0 to 2 are never given to an
    // enemy.
    h.slot = static_cast<uint8_t>(slot + 3);  // combatant id
    h.velocity_x = h.velocity_z = h.vertical_velocity = 0;
    h.carrier = h.carrier_offset = h.work_word = 0;
    h.pair_count = 0;
    h.frame_timer = 0;
    h.frame = 0;
    h.kind = h.behaviour_flags = 0;
    h.variant = 0;
    // Flipping bit 1 turns the facing half round: 0 becomes 2 and 1 becomes 3.
    h.facing = g_battle_facing ^ 2;  // the enemies face the party
}

void btl_spawn_encounter_enemy(uint8_t slot, uint16_t enemy_data, uint32_t x, uint32_t z) {
    const EnemyData* d = btl_enemy_data(static_cast<uint8_t>(enemy_data));
    if (!d || slot >= ENEMY_COMBATANTS) return;
    EnemyCombatant& e = g_enemy_combatants[slot];
    ObjectHead& h = e.head;
    // Set before fld_set_sprite_sheet below, which is given only the sheet number and no object.
    g_current_object = &h;
    // Enemies using these two sheets are drawn semi-transparent from the start.
    bool see_through = d->sprite_sheet == 717 || d->sprite_sheet == 737;
    h.flags = see_through ? (OBJ_ACTIVE | OBJ_SEMI_TRANSPARENT) : OBJ_ACTIVE;
    reset_enemy_head(h, slot);
    h.draw_flags = 0;
    h.screen_x = h.screen_y = 0;
    h.animation = 255;
    h.x = static_cast<int32_t>(x);
    h.z = static_cast<int32_t>(z);
    // The ground is looked up at the enemy's own position, so x and z have to be stored first.
    h.height = btl_ground_height_word(h.x, h.z);
    fld_set_sprite_sheet(d->sprite_sheet);
    e.sprite_sheet = d->sprite_sheet;
    btl_copy_enemy_data(slot, static_cast<uint8_t>(enemy_data));
    btl_set_enemy_effect_offsets(slot, enemy_data);
    // In a random battle the details are known from the start if this kind's seen bit is set.
    // Formation enemies start with them unknown whatever the bit says.
    e.details_known = btl_enemy_seen(d->seen_index) ? 1 : 0;
    g_enemy_slot_count++;
}

void btl_setup_scripted_enemies() {
    // The enemies must exist before the formation's own routine runs, since that routine adjusts
    // them.
    btl_setup_formation_enemies();
    btl_run_formation_setup(g_battle_formation);
}

void btl_setup_formation_enemies() {
    g_enemy_slot_count = 0;
    uint8_t slot = 0;
    uint8_t row = btl_formation(g_battle_formation).group_row;
    for (uint8_t i = 0; i < 8; i++) {
        uint8_t id = btl_enemy_group_entry(row, i);
        // Only ids 0..7 name a record: any other id is passed over like 255.
        if (!btl_enemy_data(id)) continue;
        // The list position i finds the field actor, while slot counts only valid entries. A row
        // beginning 255, 2, 5 puts list position 1 in slot 0 and position 2 in slot 1.
        btl_spawn_formation_enemy(i, slot, id);
        slot++;
    }
    g_enemies_living = g_enemy_slot_count;
}

void btl_spawn_formation_enemy(uint8_t list_index, uint8_t slot, uint8_t enemy_data) {
    FieldActor* actor = btl_field_enemy_actor(list_index);
    if (!actor || slot >= ENEMY_COMBATANTS || !btl_enemy_data(enemy_data)) return;
    EnemyCombatant& e = g_enemy_combatants[slot];
    // The copy brings over the actor's flags, position and sprite state. It has to come before
    // reset_enemy_head, or the field values would overwrite the combatant id and battle facing,
    // and before the actor is hidden below, or the combatant would inherit OBJ_HIDDEN.
    e.head = actor->head;
    g_current_object = &e.head;
    reset_enemy_head(e.head, slot);
    btl_copy_enemy_data(slot, enemy_data);
    btl_set_enemy_effect_offsets(slot, enemy_data);
    e.details_known = 0;
    actor->head.flags |= OBJ_HIDDEN;  // the enemy record is drawn in its place
    g_enemy_slot_count++;
}

// Fills everything in the record that comes from the enemy's data and clears the battle counters
// and modifiers an earlier occupant may have left. The head is not touched, so position and facing
// may be set before or after.
void btl_copy_enemy_data(uint8_t slot, uint8_t enemy_data) {
    const EnemyData* d = btl_enemy_data(enemy_data);
    if (!d || slot >= ENEMY_COMBATANTS) return;
    EnemyCombatant& e = g_enemy_combatants[slot];
    std::memcpy(e.name, d->name, sizeof e.name);
    e.seen_index = d->seen_index;
    e.enemy_class = d->enemy_class;
    e.action_pattern = d->action_pattern;
    e.capability = d->capability;
    e.money = d->money;
    e.experience = d->experience;
    e.level = d->level;
    std::memcpy(e.abilities, d->abilities, sizeof e.abilities);
    e.status = d->initial_status;
    std::memcpy(e.drops, d->drops, sizeof e.drops);
    e.stats.max_hp = e.hp = d->max_hp;
    e.stats.max_ap = e.ap = d->max_ap;
    e.stats.attack = d->attack;
    e.stats.defence = d->defence;
    e.stats.agility = d->agility;
    e.stats.wisdom = d->wisdom;
    std::memcpy(e.stats.attribute_levels, d->attribute_levels, sizeof e.stats.attribute_levels);
    // Taken once all the stats are filled in, so base holds the unmodified values the battle began
    // with.
    e.base = e.stats;
    e.species = d->species;
    e.attack_effect = d->attack_effect;
    e.enemy_data = enemy_data;
    e.action.recovery_counter = 0;
    e.condition = 0;
    e.condition_bits = 0;
    e.flags = 0;
    e.round_counter_1 = e.round_counter_2 = e.boost_1 = e.boost_2 = 0;
    std::memset(e.modifiers, 0, sizeof e.modifiers);
}

// The first two offsets serve as x and the last two as y, picked by facing and mirrored for
// facings 1 and 2. With offsets 4, 6, -10, -12 the results are (6, -12) for facing 0, (-6, -12)
// for 1, (-4, -10) for 2 and (4, -10) for 3. The head's facing must already be set.
void btl_set_enemy_effect_offsets(uint8_t slot, uint16_t enemy_data) {
    const EnemyData* d = btl_enemy_data(static_cast<uint8_t>(enemy_data));
    if (!d || slot >= ENEMY_COMBATANTS) return;
    EnemyCombatant& e = g_enemy_combatants[slot];
    int8_t a = d->effect_offsets[0], b = d->effect_offsets[1];
    int8_t c = d->effect_offsets[2], dd = d->effect_offsets[3];
    switch (e.head.facing & 3) {
    case 0: e.effect_offset_x = b; e.effect_offset_y = dd; break;
    case 1: e.effect_offset_x = static_cast<int8_t>(-b); e.effect_offset_y = dd; break;
    case 2: e.effect_offset_x = static_cast<int8_t>(-a); e.effect_offset_y = c; break;
    default: e.effect_offset_x = a; e.effect_offset_y = c; break;
    }
}

// Panels' base positions by battle facing.
static const int16_t k_name_panel_base[4][2] = {{236, 40}, {8, 40}, {8, 198}, {236, 198}};

// Works in three passes: count the present enemies of each kind, give each group a top edge, then
// open one window per enemy inside its group's block.
void btl_build_enemy_name_list() {
    // Groups by seen index in order of first appearance. Every slot is looked at by its present
    // flag: a formation enemy whose field actor was missing leaves a hole in the slots.
    uint8_t kinds[ENEMY_COMBATANTS], counts[ENEMY_COMBATANTS];
    int groups = 0, slots = 0;
    for (const EnemyCombatant& e : g_enemy_combatants) {
        if (!(e.head.flags & OBJ_ACTIVE)) continue;
        slots++;
        int g = 0;
        while (g < groups && kinds[g] != e.seen_index) g++;
        if (g == groups) {
            kinds[groups] = e.seen_index;
            counts[groups++] = 0;
        }
        counts[g]++;
    }
    if (groups >= 2 && slots >= 2) {
        for (int p = 1; p < groups; p++)
            for (int i = p - 1; i < groups - 1; i++)
                if (counts[i] < counts[i + 1]) {
                    std::swap(counts[i], counts[i + 1]);
                    std::swap(kinds[i], kinds[i + 1]);
                }
    }
    uint8_t facing = g_battle_facing & 3;
    int16_t base_x = k_name_panel_base[facing][0], base_y = k_name_panel_base[facing][1];
    int16_t tops[ENEMY_COMBATANTS];
    // Each enemy takes 8 pixels of height, and groups stack upwards from the base. With base 198
    // and groups of 3 and 1, the tops are 198 - 24 - 13 = 161 and 161 - 8 - 15 = 138.
    for (int g = 0; g < groups; g++) {
        if (g == 0)
            tops[0] = static_cast<int16_t>(base_y - 8 * counts[0] - 13);
        else
            tops[g] = static_cast<int16_t>(tops[g - 1] - 8 * counts[g] - 15);
    }
    // Facings 0 and 1 hang the stack below the base: the last group's top lands on it.
    if (facing < 2 && groups > 0) {
        // All groups move by the same amount, which keeps their spacing. With base 40 and groups
        // of 3 and 1 the tops are first 3 and -20, the shift is 60, and they end at 63 and 40.
        int16_t shift = static_cast<int16_t>(base_y - tops[groups - 1]);
        for (int g = 0; g < groups; g++) tops[g] = static_cast<int16_t>(tops[g] + shift);
    }
    uint8_t window = 12;
    for (int g = 0; g < groups; g++) {
        int row = 0;
        for (const EnemyCombatant& e : g_enemy_combatants) {
            if (!(e.head.flags & OBJ_ACTIVE) || e.seen_index != kinds[g]) continue;
            // The window number is used up even if opening is refused, but the row is not, so the
            // next name closes the gap.
            uint8_t slot = window--;
            if (sys_open_menu_window(slot, 3) == MENU_OPEN_REFUSED) continue;
            MenuWindow& w = g_menu_windows[slot];
            w.state = 4;
            w.sub_state = 0;
            // Ties the window to its enemy by combatant id, not by slot number.
            w.bytes[2] = e.head.slot;
            w.x = base_x;
            w.y = static_cast<int16_t>(tops[g] + 8 * row++);
            w.word[0] = static_cast<uint16_t>(w.x);
            w.word[1] = static_cast<uint16_t>(w.y);
        }
    }
}

void btl_clear_enemy_slots() {
    for (EnemyCombatant& e : g_enemy_combatants) {
        // Zero flags are what make a slot empty to the frame loops and the name list. The
        // remaining data stays until the next spawn overwrites it.
        e.head.flags = 0;
        e.head.mode = e.head.state = e.head.sub_state = e.head.sub_sub_state = 0;
    }
}

bool btl_enemy_seen(uint16_t n) {
    if (n >= 32 * 8) return false;
    // One bit per seen index, 32 to a word: index 70 is bit 6 of word 2. Indexes from 256 up read
    // as not seen, and marking them does nothing.
    return (g_enemy_seen[n / 32] >> (n % 32)) & 1;
}

void btl_mark_enemy_seen(uint16_t n) {
    if (n < 32 * 8) g_enemy_seen[n / 32] |= 1u << (n % 32);
}

uint8_t btl_find_enemy_data(uint8_t seen_index) {
    // The loop bound is the same one btl_enemy_data checks, so its result cannot be null here. If
    // two records share a seen index, the lower id is returned.
    for (uint8_t id = 0; id < ENEMY_DATA_COUNT; id++)
        if (btl_enemy_data(id)->seen_index == seen_index) return id;
    return ENEMY_NONE;
}

// A kind-7 field actor keeps its battle index in the byte free for special owners.
uint8_t btl_field_enemy_actor_index(uint8_t list_index) {
    for (uint8_t i = 0; i < FIELD_ACTOR_COUNT; i++) {
        const FieldActor& a = g_field_actors[i];
        // The kind has to be tested as well, because other kinds of actor use the spare byte for
        // their own purposes and could hold the same number.
        if (a.head.kind == FIELD_ACTOR_KIND_ENEMY && a.spare == list_index) return i;
    }
    return ACTOR_NONE;
}

FieldActor* btl_field_enemy_actor(uint8_t list_index) {
    uint8_t i = btl_field_enemy_actor_index(list_index);
    return i == ACTOR_NONE ? nullptr : &g_field_actors[i];
}

void btl_show_field_enemy_actor(uint8_t list_index) {
    if (FieldActor* a = btl_field_enemy_actor(list_index)) a->head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
}

// Mode 0 hands the battle record's animation state to the field actor and mode 1 its position; any
// other mode changes nothing. A missing actor or record is ignored.
void btl_copy_to_field_enemy_actor(uint8_t list_index, const ObjectHead* record, uint8_t mode) {
    FieldActor* a = btl_field_enemy_actor(list_index);
    if (!a || !record) return;
    ObjectHead& h = a->head;
    if (mode == 0) {
        h.animation = record->animation;
        h.sequence = record->sequence;
        h.frame_table = record->frame_table;
        h.sequence_position = record->sequence_position;
        h.frame = record->frame;
        h.behaviour_flags |= 0x20;
    } else if (mode == 1) {
        h.x = record->x;
        h.z = record->z;
        h.height = record->height;
    }
}

void btl_remove_field_enemy_actor(uint8_t list_index) {
    if (FieldActor* a = btl_field_enemy_actor(list_index)) {
        ObjectHead& h = a->head;
        // Kind and battle index are left in place, so btl_field_enemy_actor still finds this actor
        // after it has been removed.
        h.flags = 0;
        h.mode = h.state = h.sub_state = h.sub_sub_state = 0;
    }
}
