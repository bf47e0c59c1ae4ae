// The leader's special modes: regrouping (which hands the lead to the next member), the camp
// menu, gathering for a battle with the awareness roll, the idle and character actions with the
// checks that start them, climbing (shared with the followers) and the hidden leader of two
// areas. Each mode ends in free walk.
#include <algorithm>
#include <cstdlib>

#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "effects/effects.h"
#include "field/actors/view.h"
#include "field/actions/party_action_routines.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/object_queries.h"
#include "field/party/cast_scripts.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actions.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "field/party/party_roster.h"
#include "platform/dispatch.h"
#include "platform/input.h"
#include "platform/random.h"

namespace {

constexpr uint16_t FIELD_REGROUP = 0x0400;
constexpr uint16_t FIELD_CAMP_MENU = 0x0800;
constexpr uint16_t FIELD_BATTLE_GATHERING = 0x1000;
constexpr uint16_t STATUS_CONFUSED = 0x20;
constexpr uint8_t IDLE_FRAMES = 241;
constexpr uint8_t MODE_FREE_WALK = 1;
constexpr uint8_t MODE_REGROUP = 3;
constexpr uint8_t MODE_GATHERED = 5;
constexpr uint8_t MODE_IDLE = 6;
constexpr uint8_t MODE_CHARACTER = 10;
constexpr uint8_t NO_EFFECT = 255;
constexpr uint8_t SPIN_FRAMES = 4;
constexpr int SPIN_DIM_STEP = -32;
constexpr uint8_t BUMP_FRAMES = 16;
constexpr uint8_t SPEED_RUN = 4;
constexpr uint8_t AWARENESS_BALLOON = 1;
constexpr int AWARENESS_DRAWS = 5;
constexpr int BUTTON_CHARACTER = 6;
constexpr uint16_t PAD_UP = 0x1000;
constexpr uint16_t PAD_DOWN = 0x4000;
constexpr uint16_t AREA_OWN_MODE12 = 104;

// Half-cell offsets {x, z} of follower places 1 and 2 around the leader, by its facing.
const int8_t k_regroup_offsets[8][2][2] = {
    {{0, 3}, {3, 0}},   {{-2, 2}, {1, 4}},  {{-3, 0}, {0, 3}},  {{-2, -2}, {-4, 1}},
    {{0, -3}, {-3, 0}}, {{2, -2}, {-1, -4}}, {{3, 0}, {0, -3}}, {{2, 2}, {4, -1}},
};

// Where the encounter balloon shows above a member ({x, y}), by character id.
const int8_t k_encounter_emote_offsets[EMOTE_CHARACTER_COUNT][2] = {
    {0, 30}, {0, 30}, {0, 50}, {0, 30}, {0, 50}, {0, 50}, {0, 26}, {0, 44}, {0, 44}, {0, 30}, {0, 30},
};

ObjectHead& head() { return *g_current_object; }
PartyActor& leader() { return g_party_actors[0]; }
uint8_t facing() { return head().facing & 7; }
void facing_animation() { fld_set_animation_if_new(facing()); }
bool world_map() { return (g_area_flags & AREA_FLAG_WORLD_MAP) != 0; }
// The count is capped at the size of the actor array, so the loops bounded by it stay inside
// g_party_actors even if g_party_count is larger.
int members() { return g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT; }
int32_t height_units(const ObjectHead& o) { return o.height >> 16; }

// Many helpers take no actor and work on g_current_object, so both pointers have to move together.
// A loop that switches to followers must finish with make_current(0), or the mode's next state is
// written to a follower.
void make_current(int i) {
    g_current_object = &g_party_actors[i].head;
    g_party_member_current = &g_party_actors[i];
}

void to_free_walk() {
    ObjectHead& o = leader().head;
    o.mode = MODE_FREE_WALK;
    o.state = o.sub_state = o.sub_sub_state = 0;
}

// The live 32 colours of the current object's palette slot.
uint16_t* palette_slot() {
    // Eight slots of 32 colours share a row. Colour table 19 gives row 19 / 8 = 2 (before the
    // wrap) and column 3 * 32 = 96.
    const uint8_t c = head().colour_table;
    return &g_clut_image[(c / 8) % CLUT_ROWS][(c % 8) * 32];
}

// The three bytes hold a signed brightness: -32 is stored as 224, and regroup_spin_out casts it
// back to int8_t before comparing.
void set_colour(ObjectHead& o, int value) {
    o.colour_r = o.colour_g = o.colour_b = static_cast<uint8_t>(static_cast<int8_t>(value));
}

// The bounds check comes first, so an index past the party answers false without reading the
// array. A follower that found no spot lacks the mode, which keeps it out of the later regroup
// states.
bool in_regroup(int i) { return i < members() && g_party_actors[i].head.mode == MODE_REGROUP; }

// The spot for member i's place k (1 or 2) by the leader's facing, or the leader's own spot.
bool regroup_spot(int i, int k, uint8_t by_facing) {
    const ObjectHead& l = leader().head;
    ObjectHead& o = g_party_actors[i].head;
    int32_t x = l.x, z = l.z;
    // On a raised floor, or for place 0, the offsets are skipped and the leader's own position is
    // the spot tested.
    if (!(leader().party_flags & PARTY_ON_RAISED_FLOOR) && k > 0) {
        // Offsets count half cells of 0x8000. With facing 0 and place 1 the pair {0, 3} moves z by
        // 0x18000, one and a half cells.
        x += k_regroup_offsets[by_facing & 7][k - 1][0] * 0x8000;
        z += k_regroup_offsets[by_facing & 7][k - 1][1] * 0x8000;
    }
    // fld_try_party_spot works on the current object, so member i must be current first. It stays
    // current on return, and callers have to restore the leader themselves.
    make_current(i);
    // On true, g_step_dest_x and g_step_dest_z hold the accepted spot. On false they may still
    // hold a spot whose path failed, so use them only after a true answer.
    if (fld_try_party_spot(x, z, o.facing, o.size) && fld_is_path_level(x, z, o.size)) return true;
    return fld_try_party_spot(l.x, l.z, o.facing, o.size) && fld_is_path_level(l.x, l.z, o.size);
}

// Counts step_frames up from 0 while the leader turns, giving followers a brightness of -32, -64,
// -96 and -128. The fourth call moves on to the rebuild, when they are darkest.
void regroup_spin_out() {
    ObjectHead& o = head();
    o.step_frames++;
    // Only the low three bits are the direction. They wrap from 7 to 0 while the upper bits are
    // kept.
    o.facing = static_cast<uint8_t>((o.facing & ~7) | ((o.facing + 1) & 7));
    facing_animation();
    const int dim = SPIN_DIM_STEP * o.step_frames;
    for (int i = 1; i < members(); i++) {
        ObjectHead& f = g_party_actors[i].head;
        // The colour is only ever lowered here, so a follower that is already darker keeps its
        // value.
        if (f.mode == MODE_REGROUP && static_cast<int8_t>(f.colour_r) > dim) set_colour(f, dim);
    }
    if (o.step_frames >= SPIN_FRAMES) o.state = 2;
}

// Mirrors the spin out: fld_regroup_rebuild leaves step_frames at 4, so the calls set -96, -64,
// -32 and 0. With the four turns before, that makes eight, and the leader ends at the facing it
// started with.
void regroup_spin_in() {
    ObjectHead& o = head();
    if (o.step_frames) o.step_frames--;
    o.facing = static_cast<uint8_t>((o.facing & ~7) | ((o.facing + 1) & 7));
    facing_animation();
    for (int i = 1; i < members(); i++)
        if (in_regroup(i)) set_colour(g_party_actors[i].head, SPIN_DIM_STEP * o.step_frames);
    if (o.step_frames) return;
    for (int i = 1; i < members(); i++) {
        if (!in_regroup(i)) continue;
        // palette_slot reads the current object's colour table, so each follower must be made
        // current before its palette is reloaded.
        make_current(i);
        ObjectHead& f = head();
        fld_load_actor_palette(palette_slot(), 0);
        f.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        set_colour(f, 0);
        f.blend_mode = 0;
        f.step_frames = 0;
        fld_stop_actor();
        f.carrier = f.carrier_offset = f.work_word = 0;
    }
    // Without this the state below would be written to the last follower and the leader would stay
    // in the spin.
    make_current(0);
    head().state = 4;
}

// Free walk waits until the scroll begun in the rebuild has finished. The view height is then set
// outright, which removes what the rounded height step left over.
void regroup_end() {
    if (g_view_scrolling) return;
    g_field_flags &= static_cast<uint16_t>(~FIELD_REGROUP);
    fld_set_view_height(height_units(leader().head));
    to_free_walk();
}

void regroup_begin_state() { fld_regroup_begin(); }
void regroup_rebuild_state() { fld_regroup_rebuild(); }

using ModeStateFn = void (*)();
// The index is the leader's state. fld_regroup_begin jumps from 0 straight to 4 when no follower
// found a spot, so neither the spin nor the change of lead happens.
const ModeStateFn k_regroup_states[] = {
    regroup_begin_state,    // 0
    regroup_spin_out,       // 1
    regroup_rebuild_state,  // 2
    regroup_spin_in,        // 3
    regroup_end,            // 4
};

// The view follows the climbing leader unless the field or the player holds it still.
bool view_follows() { return head().slot == 0 && !((g_field_flags | g_player_flags) & FIELD_VIEW_STILL); }

// State 0 enters the climb already hanging: it sets the pose and skips state 1, the phases of
// getting on.
void climb_hang_pose() {
    fld_climb_set_hang_pose();
    head().state = 2;
}

// Each helper is called again every frame until it answers true, and sub_state then moves to the
// next phase. The last phase clears sub_state because climb_get_off counts its own phases from 0
// in the same field.
void climb_get_on() {
    ObjectHead& o = head();
    switch (o.sub_state) {
    case 0:
        fld_climb_begin_step();
        if (view_follows()) fld_set_view_target_to_step();
        o.sub_state = 1;
        break;
    case 1:
        if (fld_climb_step_in()) o.sub_state = 2;
        break;
    case 2:
        if (fld_climb_turn_around()) o.sub_state = 3;
        break;
    case 3:
        if (fld_climb_wait_anim_end()) o.sub_state = 4;
        break;
    case 4:
        if (fld_climb_lower_to_hang()) {
            o.state = 2;
            o.sub_state = 0;
        }
        break;
    default: break;
    }
}

// Up wins over down, and down over the mapped button, so at most one move starts per call. The
// view is updated after the input has been handled.
void climb_hang() {
    if (g_leader_input & PAD_UP) fld_climb_jump_to_hang();
    else if (g_leader_input & PAD_DOWN) fld_climb_drop_to_ground();
    else if (g_leader_input & g_button_map[0]) fld_climb_drop_back();
    if (view_follows()) {
        fld_set_view_height(height_units(head()));
        fld_set_view_target_to_step();
    }
}

// The first three phases advance on a true answer. The last has no exit here, so leaving the climb
// is up to fld_climb_step_out.
void climb_get_off() {
    ObjectHead& o = head();
    switch (o.sub_state) {
    case 0:
        if (fld_climb_set_edge_pose()) o.sub_state = 1;
        break;
    case 1:
        if (fld_climb_rise_to_ledge()) o.sub_state = 2;
        break;
    case 2:
        if (fld_climb_begin_step_after_anim()) {
            if (view_follows()) fld_set_view_target_to_step();
            o.sub_state = 3;
        }
        break;
    case 3: fld_climb_step_out(); break;
    default: break;
    }
}

// The two tables differ only in state 2: the leader's hang reads the pad, while followers use
// fld_follower_hang. A change to a shared state affects both.
const ModeStateFn k_leader_climb_states[] = {climb_hang_pose, climb_get_on, climb_hang, climb_get_off};
const ModeStateFn k_follower_climb_states[] = {climb_hang_pose, climb_get_on, fld_follower_hang, climb_get_off};

// The unit of the party composition in a table; a composition past the table ends the action.
void run_unit(const PartyActionUnitFn (&units)[PARTY_COMPOSITION_COUNT]) {
    // The low seven bits select the unit, so 0x83 selects entry 3. A null entry is treated like
    // one past the table: clearing the action is the signal on which the callers return to free
    // walk.
    const unsigned c = g_party_file & 127u;
    if (c >= PARTY_COMPOSITION_COUNT || !units[c]) {
        g_party_member_current->walk.action = PARTY_ACTION_NONE;
        return;
    }
    units[c]();
}

uint8_t leader_character() { return leader().character.character_id; }

// The caller picks the entry state: 0 for the button and the bump, 1 for a run at a rolling
// object. The head's parameter is left alone, so a caller may fill it afterwards.
void start_character_action(uint8_t state) {
    ObjectHead& o = leader().head;
    o.mode = MODE_CHARACTER;
    o.state = state;
    o.sub_state = o.sub_sub_state = 0;
    leader().walk.action = PARTY_ACTION_CHARACTER;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Regrouping

void fld_leader_regroup() { dispatch(k_regroup_states, head().state); }

// Tests for each follower the place it will hold after the lead has passed on, hence i - 1: member
// 1 tries the leader's own spot and member 2 tries place 1. Those without a spot keep their mode
// and take no part.
void fld_regroup_begin() {
    const uint8_t lf = leader().head.facing & 7;
    bool any = false;
    for (int i = 1; i < members(); i++) {
        if (!regroup_spot(i, i - 1, lf)) continue;
        fld_reset_party_actor_mode(static_cast<uint8_t>(i));
        ObjectHead& f = g_party_actors[i].head;
        f.mode = MODE_REGROUP;
        fld_make_actor_translucent();
        f.blend_mode = 1;
        any = true;
    }
    // regroup_spot left the last tested follower current. The counter and state below belong to
    // the leader.
    make_current(0);
    head().step_frames = 0;
    head().state = any ? 1 : 4;
}

// Tests a spot for the current object and writes the step destination only on success. The facing
// plays no part in the result.
bool fld_try_party_spot(int32_t x, int32_t z, uint8_t /*facing*/, uint8_t size) {
    ObjectHead& o = head();
    const int16_t h = fld_actor_ground_height(x, z);
    const uint8_t steps = o.step_frames;
    // The counter is zeroed just for the blocking test and then put back, so the member's own
    // frame count survives.
    o.step_frames = 0;
    const bool blocked = fld_is_spot_blocked(x, z, size, h);
    o.step_frames = steps;
    // The height is compared with the leader's, not the current object's. A difference of exactly
    // 64 still passes.
    if (blocked || std::abs(h - height_units(leader().head)) > 64) return false;
    g_step_dest_x = x;
    g_step_dest_z = z;
    return true;
}

// Follows an L-shaped path from the leader to the spot, first along x and then along z. One
// blocked point, or one more than 64 away from the leader's height, fails the whole path.
bool fld_is_path_level(int32_t x, int32_t z, uint8_t size) {
    const ObjectHead& l = leader().head;
    const int32_t lh = height_units(l);
    auto level = [&](int32_t px, int32_t pz) {
        const int16_t h = fld_actor_ground_height(px, pz);
        return std::abs(h - lh) <= 64 && !fld_is_spot_blocked(px, pz, size, h);
    };
    // Half-cell points along x at the leader's row... then along z at the target column.
    const int32_t sx = x >= l.x ? 0x8000 : -0x8000, sz = z >= l.z ? 0x8000 : -0x8000;
    // The point is tested before the end check, so both ends are included. For a target off the
    // half-cell grid the walk ends one point past it: from 0 to 0xC000 it tests 0, 0x8000 and
    // 0x10000.
    for (int32_t px = l.x;; px += sx) {
        if (!level(px, l.z)) return false;
        if (px == x || (sx > 0 ? px > x : px < x)) break;
    }
    for (int32_t pz = l.z;; pz += sz) {
        if (!level(x, pz)) return false;
        if (pz == z || (sz > 0 ? pz > z : pz < z)) break;
    }
    return true;
}

void fld_regroup_rebuild() {
    // The lead passes on, the places stay.
    if (in_regroup(1)) {
        // If both followers of a party A, B, C take part, this swap gives B, A, C and the next
        // gives B, C, A, so the old leader goes last. That is the order the places were tested for
        // in fld_regroup_begin.
        fld_swap_party_identities(0, 1, true);
        if (members() == 3 && in_regroup(2)) fld_swap_party_identities(1, 2, true);
    } else if (members() == 3 && in_regroup(2)) {
        // Member 1 found no spot and keeps its place, so the leader and member 2 trade directly.
        fld_swap_party_identities(0, 2, true);
    }
    const PartyActor& l = leader();
    const uint8_t lf = l.head.facing & 7;
    for (int i = 0; i < members(); i++) {
        if (!in_regroup(i)) continue;
        PartyActor& p = g_party_actors[i];
        make_current(i);
        const uint8_t id = p.character.character_id;
        fld_init_party_actor_model(id, static_cast<uint8_t>(i));
        p.party_flags = l.party_flags;
        if (p.party_flags & PARTY_ON_RAISED_FLOOR) p.head.layer = 4;
        // The identity in this place may have changed, so the record is looked up again from the
        // id. Both indexes are checked before use, and a bad record index leaves the actor's
        // character as it is.
        const uint8_t record = id < CHARACTER_ID_COUNT ? g_character_slot_of_id[id] : 0;
        if (record < CHARACTER_RECORD_COUNT) {
            p.record_index = record;
            p.character = g_character_records[record];
        }
        g_party_members[i] = id;
        if (i == 0) continue;
        fld_make_actor_translucent();
        p.head.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        p.head.blend_mode = 1;
        // The leader is half way round here, so the opposite direction is its final one. Starting
        // from facing 2 it now faces 6, the followers get (6 + 4) & 7 = 2, and the spin in brings
        // the leader back to 2.
        p.head.facing = static_cast<uint8_t>((p.head.facing & ~7) | ((lf + 4) & 7));
    }
    // Followers take their own places behind the leader's final facing (theirs).
    for (int i = 1; i < members(); i++) {
        if (!in_regroup(i)) continue;
        ObjectHead& f = g_party_actors[i].head;
        int32_t x = l.head.x, z = l.head.z;
        // Member i now takes its own place i, indexed by the final facing set above. If no spot
        // passes, or on a raised floor, it stands on the leader's position.
        if (!(l.party_flags & PARTY_ON_RAISED_FLOOR) && regroup_spot(i, i, f.facing)) {
            x = g_step_dest_x;
            z = g_step_dest_z;
        }
        f.x = x;
        f.z = z;
        f.height = fld_actor_ground_height(x, z) * 0x10000;
        make_current(i);
        facing_animation();
    }
    make_current(0);
    ObjectHead& o = head();
    if (fld_try_party_spot(o.x, o.z, o.facing, o.size)) {
        o.x = g_step_dest_x;
        o.z = g_step_dest_z;
    }
    o.height = fld_actor_ground_height(o.x, o.z) * 0x10000;
    facing_animation();

    // The distances must be taken before the target is overwritten, since they decide how the
    // height change is spread.
    const int32_t dx = std::abs(o.x - g_view_target_x), dz = std::abs(o.z - g_view_target_z);
    g_view_target_x = o.x;
    g_view_target_z = o.z;
    g_view_scroll_speed = 32;
    // The longer axis sets the frame count. A distance of 0x20000 gives 131072 / 8192 = 16 frames,
    // so a height change of 64 becomes 4 per frame. A distance under 8192 gives 0 frames, and the
    // check avoids dividing by it.
    const int32_t frames = std::max(dx, dz) / 8192;
    g_view_height_step = static_cast<int16_t>(frames ? (height_units(o) - g_view_height) / frames : 0);
    o.step_frames = SPIN_FRAMES;
    o.state = 3;
}

// ---------------------------------------------------------------------------------------------
// Camp menu and battle gathering

void fld_leader_camp_menu() {
    ObjectHead& o = head();
    // The first call only posts the request. Later calls wait while it still stands, and the flag
    // is cleared once the request has changed.
    if (o.state == 0) {
        o.state = 1;
        g_mode_request = REQUEST_CAMP_MENU;
        return;
    }
    if (g_mode_request == REQUEST_CAMP_MENU) return;
    g_field_flags &= static_cast<uint16_t>(~FIELD_CAMP_MENU);
    to_free_walk();
}

void fld_leader_gather_for_battle() {
    ObjectHead& o = head();
    if (o.state == 0) {
        // Formation 0 rolls for awareness and leaves the followers to reach MODE_GATHERED
        // elsewhere. With another formation they are marked as gathered at once and there is no
        // balloon to wait for.
        if (g_battle_formation == 0) {
            fld_roll_encounter_awareness();
        } else {
            for (int i = 1; i < members(); i++) {
                fld_reset_party_actor_mode(static_cast<uint8_t>(i));
                g_party_actors[i].head.mode = MODE_GATHERED;
            }
            o.parameter = NO_EFFECT;
        }
        o.state = 1;
        return;
    }
    // The leader's parameter holds the balloon's effect slot here. The battle waits until that
    // effect is no longer active, and then until each follower is gathered.
    if (o.parameter != NO_EFFECT) {
        if (o.parameter < EFFECT_OBJECT_COUNT && (g_effect_objects[o.parameter].flags & OBJ_ACTIVE)) return;
        o.parameter = NO_EFFECT;
    }
    for (int i = 1; i < members(); i++)
        if (g_party_actors[i].head.mode != MODE_GATHERED) return;
    // The field is shared with fld_check_bump_action, which counts in it, so the NO_EFFECT marker
    // must not stay behind.
    o.parameter = 0;
    g_field_flags &= static_cast<uint16_t>(~FIELD_BATTLE_GATHERING);
    g_mode_request = REQUEST_BATTLE;
}

void fld_roll_encounter_awareness() {
    ObjectHead& l = leader().head;
    l.parameter = NO_EFFECT;
    int counted = 0;
    for (int d = 0; d < AWARENESS_DRAWS; d++) {
        int v;
        // Values from 101 to 127 are drawn again, so 0 to 100 keep equal weight.
        do v = plat_rand() & 127;
        while (v > 100);
        if (d >= g_party_count || d >= PARTY_ACTOR_COUNT) {
            // Places without a member still use a draw and count for 51 of the 101 values. This
            // keeps the total at five whatever the party size.
            counted += v <= 50;
            continue;
        }
        const CharacterRecord* r = sys_record_of_id(g_party_members[d]);
        // The member notices when the draw is not above its value: 30 succeeds on 0 to 30. A
        // missing record counts as a failure.
        if (!r || r->current.resistances[0] < v) continue;
        counted++;
        const ObjectHead& a = g_party_actors[d].head;
        const uint8_t id = g_party_actors[d].character.character_id;
        const int8_t* off = k_encounter_emote_offsets[id < EMOTE_CHARACTER_COUNT ? id : 0];
        const uint8_t n = fld_spawn_effect(AWARENESS_BALLOON, off[0], off[1], static_cast<uint16_t>(a.screen_x),
                                           static_cast<uint16_t>(a.screen_y));
        // Only the last balloon that spawned is remembered, so it is the one the gathering waits
        // for. A failed spawn keeps the earlier slot.
        if (n < EFFECT_OBJECT_COUNT) l.parameter = n;
    }
    // Five successes give 1, none gives 2 and a mixed result gives 0.
    g_encounter_initiative = counted == AWARENESS_DRAWS ? 1 : counted == 0 ? 2 : 0;
}

// ---------------------------------------------------------------------------------------------
// Idle and character actions

bool fld_check_idle_action() {
    PartyActor& p = leader();
    const CharacterRecord* r = p.record_index < CHARACTER_RECORD_COUNT ? &g_character_records[p.record_index] : nullptr;
    // Returning here leaves the idle counter untouched, so the count goes on from the same value
    // later.
    if ((r && (r->status & STATUS_CONFUSED)) || world_map()) return false;
    // The 241st counted call gets a try. The counter is cleared before the remaining checks, so a
    // refusal by an idling follower or by the coin flip costs another full wait.
    if (++p.walk.idle_counter < IDLE_FRAMES) return false;
    p.walk.idle_counter = 0;
    for (int i = 1; i < members(); i++)
        if (g_party_actors[i].walk.action == PARTY_ACTION_IDLE) return false;
    if ((plat_rand() & 1) == 0) return false;
    p.walk.action = PARTY_ACTION_IDLE;
    facing_animation();
    p.head.step_frames = 2;
    p.head.mode = MODE_IDLE;
    p.head.state = 0;
    return true;
}

void fld_leader_idle_action() {
    PartyActor& p = leader();
    // Any input breaks the action off before its unit runs again. Otherwise the unit ends it by
    // clearing the action.
    if (g_leader_input) p.walk.action = PARTY_ACTION_NONE;
    else run_unit(g_idle_action_units);
    if (p.walk.action != PARTY_ACTION_NONE) return;
    facing_animation();
    p.head.step_frames = 0;
    fld_reset_party_actor_mode(0);
    p.head.mode = MODE_FREE_WALK;
    p.head.parameter = 0;
    // Run in the same frame, so the input that broke off the idle action reaches the walk checks
    // without a frame's delay.
    fld_leader_walk_checks();
}

// Unlike the idle action this ignores input: the unit runs until the action is cleared.
void fld_leader_character_action() {
    PartyActor& p = leader();
    run_unit(g_character_action_units);
    if (p.walk.action != PARTY_ACTION_NONE) return;
    facing_animation();
    fld_reset_party_actor_mode(0);
    p.head.mode = MODE_FREE_WALK;
}

bool fld_check_character_button() {
    const uint8_t id = leader_character();
    if (!(g_pad1.pressed & g_button_map[BUTTON_CHARACTER])) return false;
    // These four ids do not answer to the button. Id 2 gets its action from fld_check_bump_action
    // instead.
    if (id == 2 || id == 4 || id == 9 || id == 10 || world_map()) return false;
    start_character_action(0);
    return true;
}

bool fld_check_run_action(uint8_t speed_index) {
    const uint8_t id = leader_character();
    // Only odd facings qualify, and only at running speed. The caller passes the speed of the step
    // just ended, because the actor's own has been reset to walking by then.
    if ((id != 3 && id != 6) || !(leader().head.facing & 1) || speed_index != SPEED_RUN) return false;
    const uint8_t n = fld_find_rolling_object_ahead();
    if (n == NO_EFFECT) return false;
    start_character_action(1);
    // Hands the found object to the action. NO_EFFECT was ruled out above, where it means that
    // nothing was found.
    leader().head.parameter = n;
    return true;
}

bool fld_check_bump_action() {
    ObjectHead& o = leader().head;
    if (leader_character() != 2 || !(o.facing & 1)) return false;
    // Counts qualifying calls in the head's parameter. Starting from 0, the 16th call starts the
    // action.
    if (++o.parameter < BUMP_FRAMES) return false;
    start_character_action(0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Climbing and the area modes

void fld_leader_climb() { dispatch(k_leader_climb_states, head().state); }
void fld_follower_climb() { dispatch(k_follower_climb_states, head().state); }

void fld_leader_area_mode12() {
    // Area 104 has its own routine, and any other area that enters this mode gets the one of area
    // 121.
    if (g_area_number == AREA_OWN_MODE12) area_104_run_leader_mode12();
    else area_121_run_leader_mode12();
}
