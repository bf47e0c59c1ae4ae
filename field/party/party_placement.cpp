// The party around an area load: placement at the arrival point, the start after the load and
// the entrance sequences that bring the members in one after another.
#include "field/party/party_placement.h"

#include "core/data/area_state.h"
#include "core/party/characters.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "field/objects/animation.h"
#include "field/map/cell_objects.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/object_head.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/actors/view.h"
#include "platform/dispatch.h"

// Puts the party on the map around an area load. fld_place_party_at_entry builds or renews the
// actors first, because the two placements read each actor's size, and then sets their positions
// and the view target. fld_start_party_after_load resets the modes and runs one update of each
// unmasked member. fld_run_party_entrance then advances the active entrance by one call at a time,
// and g_party_entrance.step carries its progress between calls. Bits 0 to 2 of g_player_flags mask
// members 0 to 2, and the same bits of g_field_flags are cleared as members enter.
constexpr uint16_t PLAYER_WORLD_STEPS = 0x1000;
constexpr uint16_t PLAYER_PARTY_IN_LINE = 0x0800;
constexpr uint16_t FIELD_BEFORE_LOAD = 0x8000;
constexpr uint16_t FIELD_TWO_CELL_BACK = 0x4000;
constexpr uint16_t FIELD_DROP_RUNNING = 0x0008;
constexpr uint16_t FIELD_NO_REGROUP = 0x0010;
constexpr uint16_t FIELD_PIT_EXIT = 0x0200;
constexpr uint16_t AREA_SKY_CROSSING = 189;
constexpr uint16_t AREA_SINGLE_SPRITE = 187;
constexpr uint8_t GLOBAL_FLAG_RETURN_POINT = 119;
constexpr uint16_t STATUS_CLEARED_ON_MAPS = 0x20;
constexpr uint16_t STATUS_POISON = 0x80;
constexpr uint8_t POISON_STEPS_ON_MAPS = 10;
constexpr uint8_t FISHING_ANGLER_MODE = 9;
constexpr uint8_t FIELD_SPRITE_LAYER = 6;
constexpr uint8_t FREE_WALK_MODE = 1;
constexpr uint8_t PARTY_MODE_SCRIPTED = 2;
constexpr int32_t HALF_CELL = 0x8000;
constexpr uint8_t PARTY_COLOUR_TABLE = 120;
constexpr int32_t CELL = 0x10000;
constexpr int32_t DROP_HEIGHT = 2000;
constexpr int32_t DROP_SPEED = -8;
constexpr uint8_t POSE_DROP_FACING_3 = 58;
constexpr uint8_t POSE_DROP = 59;

// Arrival offsets by facing / 2 (16.16).
static const int32_t k_arrival_offset[4][2] = {
    {0, -HALF_CELL}, {HALF_CELL, 0}, {0, HALF_CELL}, {-HALF_CELL, 0}};

// Entrance modes {mode, state, sub-state, sub-sub-state}, by row.
static const uint8_t k_entrance_modes[5][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 4, 1, 6}, {2, 4, 0, 2}, {2, 5, 2, 0}};

static PartyActor& member(int i) { return g_party_actors[i]; }

// The routines called from here take no actor and work on these two globals, so both must point at
// the same actor before such a call. They stay on that actor afterwards.
static void make_current(int i) {
    g_current_object = &member(i).head;
    g_party_member_current = &member(i);
}

// Shifts the ground height into 16.16, the form head.height is kept in.
static int32_t ground_at(int32_t x, int32_t z) {
    return static_cast<int32_t>(fld_ground_height(x, z)) << 16;
}

static void show(PartyActor& a) { a.head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN); }
static void hide(PartyActor& a) { a.head.flags |= OBJ_HIDDEN; }

// FIELD_BEFORE_LOAD is tested first, so a party placed by a cast script is never cut down to one
// actor. AREA_MODEL_LEADER counts only while global flag 119 is clear.
static bool single_sprite_area() {
    if (g_field_flags & FIELD_BEFORE_LOAD) return false;
    return (g_area_flags & (AREA_WORLD_MAP | AREA_FISHING)) || g_area_number == AREA_SKY_CROSSING ||
           g_area_number == AREA_SINGLE_SPRITE ||
           ((g_area_flags & AREA_MODEL_LEADER) &&
            !sys_test_flag(g_global_flags, GLOBAL_FLAG_RETURN_POINT));
}

// World maps and fishing spots show the main character alone, in a sprite of its own.
static uint16_t world_map_sprite(uint8_t id, uint16_t keep) {
    switch (id) {
    case 0: return 82;
    case 7: return 634;
    case 9: return 203;
    default: return keep;
    }
}

// Sets up actor 0 from record 0 and makes the party count 1. The members' statuses are changed in
// the records before record 0 is copied, so the leader's copy already has the cleared bit.
static void place_leader_alone() {
    bool poisoned = false;
    // Members are named by character id; their records are found as the roster finds them.
    for (uint8_t id : g_party_members) {
        CharacterRecord* r = sys_record_of_id(id);
        if (!r) continue;
        r->status &= static_cast<uint16_t>(~STATUS_CLEARED_ON_MAPS);
        if (r->status & STATUS_POISON) poisoned = true;
    }
    PartyActor& leader = member(0);
    // One poisoned member, whichever it is, is enough to start the count, since only the leader
    // walks here. With nobody poisoned the old count stays.
    if (poisoned) leader.state.party.poison_steps = POISON_STEPS_ON_MAPS;
    leader.head.slot = 0;
    leader.character = g_character_records[0];
    g_party_count = 1;
    leader.party_flags &= static_cast<uint8_t>(~PARTY_ON_RAISED_FLOOR);
    leader.record_index = 0;
    leader.head.model_flag = 0;

    make_current(0);
    const uint8_t id = leader.character.character_id;
    if (g_area_flags & AREA_WORLD_MAP) {
        const uint16_t sprite = world_map_sprite(id, 0xFFFF);
        if (sprite != 0xFFFF) fld_set_sprite_sheet(sprite);
        // Drops DRAW_SPRITE_DATA, which fld_init_party_actor_model sets for the party's own model.
        leader.head.draw_flags = 0;
        // A world-map step covers a full cell.
        g_player_flags |= PLAYER_WORLD_STEPS;
    } else if (g_area_flags & AREA_FISHING) {
        fld_set_sprite_sheet(id == 0 ? 71 : 509);
        leader.head.variant = 0;
        leader.head.draw_flags = 0;
    } else if (g_area_flags & AREA_MODEL_LEADER) {
        fld_init_party_actor_model(id, 0);
    } else if (g_area_number == AREA_SKY_CROSSING) {
        leader.head.depth_bias = 0;
        leader.head.size = 0;
    }
}

// A cast script placed the party before the load: its order and modes stay.
static void renew_party_placed_before() {
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i) {
        PartyActor& a = member(i);
        a.head.flags |= OBJ_ACTIVE;
        a.party_flags &= static_cast<uint8_t>(~PARTY_ON_RAISED_FLOOR);
        // Clears the old position; the placement that follows sets the new one.
        a.head.x = a.head.z = a.head.height = 0;
        // A record index outside the table leaves the actor with the character copy it already
        // has.
        if (a.record_index < CHARACTER_RECORD_COUNT) a.character = g_character_records[a.record_index];
        make_current(i);
        fld_init_party_actor_model(a.character.character_id, static_cast<uint8_t>(i));
        if (a.head.draw_flags & DRAW_SPRITE_DATA) {
            sys_stop_object_palette_effects(&a.head);
            a.head.colour_table = static_cast<uint8_t>(PARTY_COLOUR_TABLE + i);
            const uint8_t c = a.head.colour_table;
            // Table c begins at row c / 8, colour (c % 8) * 32. Slot 1 has table 121, which gives
            // row 15 (modulo CLUT_ROWS) and colour 32.
            fld_load_actor_palette(&g_clut_image[(c / 8) % CLUT_ROWS][(c % 8) * 32], 0);
        }
    }
}

// Puts every member on the arrival point, where the followers wait hidden. A two-cell member is
// moved half a cell by its facing, the other way when FIELD_TWO_CELL_BACK is set. Facing 2 moves
// it by +0x8000 in x, or -0x8000 with the flag; an odd facing shares the row of the even one below
// it. The height is read after the move, so it belongs to the final position.
static void fld_place_party_behind_leader(int32_t x, int32_t z, uint8_t facing) {
    const int32_t* off = k_arrival_offset[(facing / 2) & 3];
    const int sign = (g_field_flags & FIELD_TWO_CELL_BACK) ? -1 : 1;
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i) {
        PartyActor& a = member(i);
        a.head.x = x;
        a.head.z = z;
        if (a.head.size != 0) {  // a two-cell member
            a.head.x += sign * off[0];
            a.head.z += sign * off[1];
        }
        a.head.facing = facing;
        a.head.height = ground_at(a.head.x, a.head.z);
        if (i == 0) show(a);
        else hide(a);  // until its entrance
    }
}

// Moves only the leader, far enough from the arrival point to leave room for the followers. The
// distance is two half cells, plus one for a two-cell leader and one if there is a two-cell
// follower. With facing 2 and one such follower, 3 * 0x8000 adds 0x18000, a cell and a half, to x.
// A party of one stands on the point itself and keeps its facing.
static void fld_place_party_in_line(int32_t x, int32_t z, uint8_t facing) {
    PartyActor& leader = member(0);
    leader.head.x = x;
    leader.head.z = z;
    if (g_party_count > 1) {
        int steps = 2;
        if (leader.head.size != 0) ++steps;
        for (int i = 1; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i)
            if (member(i).head.size != 0) {
                ++steps;
                // The extra half cell is added once, however many followers take two cells.
                break;
            }
        const int32_t* off = k_arrival_offset[(facing / 2) & 3];
        leader.head.x += steps * off[0];
        leader.head.z += steps * off[1];
        leader.head.facing = facing;
    }
    leader.head.height = ground_at(leader.head.x, leader.head.z);
}

void fld_place_party_at_entry(int32_t x, int32_t z, uint8_t entry) {
    // Must come before place_leader_alone, which sets the flag again on a world map.
    g_player_flags &= static_cast<uint16_t>(~PLAYER_WORLD_STEPS);
    if (single_sprite_area()) {
        place_leader_alone();
    } else {
        g_party_count = static_cast<uint8_t>(fld_count_group_members(0));
        if (!(g_field_flags & FIELD_BEFORE_LOAD)) fld_build_party_actors(0);
        else renew_party_placed_before();
    }

    // Fishing ignores the entry point: the leader and the view have fixed places, five cells apart
    // in z.
    if (g_area_flags & AREA_FISHING) {
        member(0).head.x = 15 * CELL;
        member(0).head.z = 65 * CELL;
        g_view_target_x = 15 * CELL;
        g_view_target_z = 60 * CELL;
        return;
    }
    // Without an entrance only the view goes to the entry point; the members are not placed here.
    if (entry & AREA_ENTRY_NO_ENTRANCE) {
        g_view_target_x = x;
        g_view_target_z = z;
        return;
    }
    const uint8_t facing = entry & 7;
    if (g_player_flags & PLAYER_PARTY_IN_LINE) fld_place_party_in_line(x, z, facing);
    else fld_place_party_behind_leader(x, z, facing);
    // Read back from the leader because the placement may have moved it off the entry point.
    g_view_target_x = member(0).head.x;
    g_view_target_z = member(0).head.z;
}

// A party placed before the load is only shown, and keeps the modes its script gave it. Otherwise
// the modes are reset and each unmasked member runs one update. Both paths clear
// FIELD_TWO_CELL_BACK, so it holds for one placement only.
void fld_start_party_after_load() {
    if (g_field_flags & FIELD_BEFORE_LOAD) {
        for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i) show(member(i));
        g_field_flags &= static_cast<uint16_t>(~FIELD_TWO_CELL_BACK);
        return;
    }
    fld_reset_party_modes();
    if (g_area_flags & AREA_FISHING) {
        // Set after fld_reset_party_modes, so that the reset cannot overwrite it.
        member(0).head.mode = FISHING_ANGLER_MODE;
    } else {
        for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i)
            member(i).head.layer = FIELD_SPRITE_LAYER;
    }
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i) {
        if (g_player_flags & (1u << i)) continue;
        make_current(i);
        if (i == 0) fld_update_leader();
        else fld_update_follower();
    }
    g_field_flags &= static_cast<uint16_t>(~FIELD_TWO_CELL_BACK);
}

// ---------------------------------------------------------------------------------------------
// Entrances

static bool masked(int i) { return (g_player_flags >> i) & 1; }

static void end_entrance() {
    g_field_flags &= static_cast<uint16_t>(~FIELD_NO_REGROUP);
    g_party_entrance.active = 0;
}

static void enter_mode(PartyActor& a, const uint8_t (&row)[4]) {
    a.head.mode = row[0];
    a.head.state = row[1];
    a.head.sub_state = row[2];
    a.head.sub_sub_state = row[3];
}

// Step 0 shows the leader and restarts its mode. Later calls wait until it is a full cell from the
// entrance point in x or z, then start all unmasked followers together. Step equal to the party
// count means finished, so a party of one finishes in its first call.
void fld_entrance_walk_in() {
    PartyEntrance& e = g_party_entrance;
    PartyActor& leader = member(0);
    if (e.step == 0) {
        show(leader);
        leader.head.mode = 0;
        leader.head.state = leader.head.sub_state = leader.head.sub_sub_state = 0;
        leader.party_flags &= static_cast<uint8_t>(~PARTY_EXIT_MOVE);
        e.step = 1;
    }
    // The followers come in at once when the leader is a cell away.
    const int32_t dx = leader.head.x - e.x, dz = leader.head.z - e.z;
    const bool a_cell_away = dx >= CELL || dx <= -CELL || dz >= CELL || dz <= -CELL;
    if (e.step < g_party_count && a_cell_away) {
        for (int i = 1; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i) {
            if (masked(i)) continue;
            PartyActor& a = member(i);
            show(a);
            a.head.mode = PARTY_MODE_SCRIPTED;
            a.head.state = 2;
            a.head.sub_state = a.head.sub_sub_state = 0;
            a.party_flags &= static_cast<uint8_t>(~PARTY_EXIT_MOVE);
            g_field_flags &= static_cast<uint16_t>(~(1u << i));
        }
        e.step = g_party_count;
    }
    if (e.step == g_party_count) {
        fld_cell_state_off(e.x >> 16, e.z >> 16);  // the door closes
        end_entrance();
    }
}

// Kinds 1 and 2: one member per call, each after the one before is back in free walk.
static int enter_one_by_one(bool climbing) {
    PartyEntrance& e = g_party_entrance;
    const int c = e.step;
    if (c > 0 && !masked(c) && !masked(c - 1) && member(c - 1).head.mode != FREE_WALK_MODE) return 0;
    // With member 1 masked the test above lets member 2 through, so member 2 waits for the leader
    // instead.
    if (c == 2 && masked(1) && member(0).head.mode != FREE_WALK_MODE) return 0;
    int answer = 0;
    if (c < PARTY_ACTOR_COUNT) {
        g_field_flags &= static_cast<uint16_t>(~(1u << c));
        if (!masked(c)) {
            PartyActor& a = member(c);
            show(a);
            const uint8_t f = a.head.facing & 7;
            // Row 4 is the edge walk. A climb takes row 2 for facings 3 and 5, and row 3 for the
            // others.
            const int row = !climbing ? 4 : (f == 3 || f == 5) ? 2 : 3;
            enter_mode(a, k_entrance_modes[row]);
            a.party_flags &= static_cast<uint8_t>(~PARTY_EXIT_MOVE);
            answer = 1;
        }
    }
    if (++e.step >= g_party_count) {
        end_entrance();
        return 2;
    }
    return answer;
}

int fld_entrance_climb_in() { return enter_one_by_one(true); }
int fld_entrance_edge_walk_in() { return enter_one_by_one(false); }

// Whether member `step` may drop now; at step 1 a party of one ends here.
static bool fld_entrance_next_dropper(PartyEntrance& e) {
    const int c = e.step;
    if (c == 0) return true;
    if (member(c - 1).head.mode != FREE_WALK_MODE) return false;
    if (c == 1) {
        g_field_flags &= static_cast<uint16_t>(~FIELD_DROP_RUNNING);
        if (g_party_count == 1) {
            g_field_flags &= static_cast<uint16_t>(~FIELD_PIT_EXIT);
            g_party_entrance.active = 0;
            return false;
        }
    }
    return true;
}

void fld_entrance_drop() {
    PartyEntrance& e = g_party_entrance;
    if (e.step >= PARTY_ACTOR_COUNT || !fld_entrance_next_dropper(e)) return;
    const int c = e.step;
    // A member still masked would never run its landing, and the next would wait on it for ever.
    g_field_flags &= static_cast<uint16_t>(~(1u << c));
    // Needed before fld_set_animation, which works on the current object.
    make_current(c);
    PartyActor& a = member(c);
    ++e.step;
    // A party of one does not end here: its entrance stays active until fld_entrance_next_dropper
    // sees the leader back in free walk.
    if (g_party_count > 1 && e.step >= g_party_count) {
        g_field_flags &= static_cast<uint16_t>(~(FIELD_DROP_RUNNING | FIELD_NO_REGROUP | FIELD_PIT_EXIT));
        e.active = 0;  // the last member still drops
    }
    fld_set_animation((a.head.facing & 7) == 3 ? POSE_DROP_FACING_3 : POSE_DROP);
    show(a);
    // The member starts 2000 units above the ground under it and falls from there at 8 units, both
    // in 16.16.
    a.head.height = ground_at(a.head.x, a.head.z) + (DROP_HEIGHT << 16);
    a.head.velocity_x = a.head.velocity_z = 0;
    a.head.vertical_velocity = DROP_SPEED << 16;
    a.head.mode = PARTY_MODE_SCRIPTED;
    a.head.state = 3;
    a.head.sub_state = 3;
    a.party_flags &= static_cast<uint8_t>(~PARTY_EXIT_MOVE);
}

static void walk_in() { fld_entrance_walk_in(); }
// The table holds functions without a result, so the wrappers drop the answers of the climb and
// the edge walk.
static void climb_in() { fld_entrance_climb_in(); }
static void edge_walk_in() { fld_entrance_edge_walk_in(); }
static void drop() { fld_entrance_drop(); }

using EntranceFn = void (*)();
// Indexed by g_party_entrance.kind: 0 walks in, 1 climbs in, 2 walks in from an edge, 3 drops. The
// order must match the kinds.
static const EntranceFn g_entrance_steps[] = {walk_in, climb_in, edge_walk_in, drop};

void fld_run_party_entrance() {
    if (!g_party_entrance.active) return;
    dispatch(g_entrance_steps, g_party_entrance.kind);
}

// ---------------------------------------------------------------------------------------------
// Battle return

void fld_advance_party_animations() {
    for (int i = 0; i < g_party_count && i < PARTY_ACTOR_COUNT; ++i) {
        make_current(i);
        fld_advance_animation();
    }
}
