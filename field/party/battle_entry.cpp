// The party's side of a battle on the field: turning toward the battle, fading onto the battle
// spots, the stances, and afterwards the view back and the field party restored where the
// battle left it. Scripted battles place the party on its formation spots beforehand.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "battle/flow/battle_state.h"
#include "battle/rules/battle_tables.h"
#include "core/data/data_files.h"
#include "core/data/game_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "field/actors/view.h"
#include "field/actions/party_action_routines.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/objects/animation.h"
#include "field/party/encounter_setup.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/party/party_modes.h"
#include "field/party/party_placement.h"

namespace {

// Takes the party actors through the steps around a battle: turning, fading across to their spots,
// waiting out the stances and returning to the field. Steps that need several calls answer true
// when finished and keep each member's progress in its head's parameter, which means a turn
// direction, then a fade stage, then a stance-finished mark, so each step depends on the value
// left there before it. The low two bits of g_battle_placement give the rotation that picks
// facings and offsets, and g_battle_party_spots holds the positions that several steps share.
constexpr uint8_t BATTLE_NO_PARTY_FADE = 0x04;
constexpr uint8_t BATTLE_NO_VIEW_BACK = 0x02;
constexpr uint8_t BATTLE_NO_STANCES = 0x10;
constexpr uint8_t BATTLE_IN_SCENE = 0x80;
constexpr uint16_t STATUS_DOWN = 0x4000;
// Added to the rotation for a member who is down: with rotation 2 the animation is 30 instead of
// 2.
constexpr uint8_t DOWN_ANIMATIONS = 28;
constexpr uint8_t COLOUR_STEP = 8;
constexpr int DIMMED = -64;
constexpr uint8_t FIELD_SPRITE_LAYER = 6;
constexpr int SPARE_PALETTE = 3;
constexpr int PALETTE_COLOURS = 32;
constexpr int32_t CELL = 0x10000;
constexpr int32_t HALF_CELL = 0x8000;
// The battle poses of the party model sets: a block of the data image the turning members'
// sequences are copied into.
constexpr uint32_t DATA_BATTLE_ANIMATIONS = 0xC2800;
constexpr uint32_t BATTLE_ANIMATION_SIZE = 2560;

// The party's facing toward the battle, by the layout's rotation.
const uint8_t g_battle_facings[4] = {3, 5, 7, 1};
// From the view target to the battle centre, by rotation (cells): the battle mode moved the
// view target 4 cells the other way.
const int8_t k_battle_centre_offsets[4][2] = {{-4, 0}, {0, -4}, {4, 0}, {0, 4}};

// Holds the count to the actor array's size, so loops up to it stay in bounds.
int members() { return g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT; }
uint8_t rotation() { return g_battle_placement & 3; }
uint8_t battle_facing() { return g_battle_facings[rotation()]; }

// Sets both current pointers together; the animation and colour calls below take no actor
// argument, so a loop must call this first for each member.
void make_current(int i) {
    g_current_object = &g_party_actors[i].head;
    g_party_member_current = &g_party_actors[i];
}

ObjectHead& head() { return *g_current_object; }
int32_t ground(int32_t x, int32_t z) { return fld_actor_ground_height(x, z) * CELL; }

bool record_down(const PartyActor& p) {
    return p.record_index < CHARACTER_RECORD_COUNT && (g_character_records[p.record_index].status & STATUS_DOWN);
}

// The member's place in the battle order; `fallback` when its character is not in it.
int battle_place(const PartyActor& p, int fallback) {
    for (int k = 0; k < PARTY_ACTOR_COUNT; k++)
        if (g_battle_members[k] == p.character.character_id) return k;
    return fallback;
}

uint16_t* palette_of(uint8_t colour_table) {
    // Eight tables of 32 colours share a row: table 10 is row 1 (before the wrap at CLUT_ROWS),
    // starting at colour 64.
    return &g_clut_image[(colour_table / 8) % CLUT_ROWS][(colour_table % 8) * PALETTE_COLOURS];
}

void set_colour(ObjectHead& o, int v) {
    // The signed value is stored as its byte, so -64 becomes 192 in all three channels.
    o.colour_r = o.colour_g = o.colour_b = static_cast<uint8_t>(static_cast<int8_t>(v));
}

void set_battle_animation(uint8_t id) {
    fld_set_animation_copy_at(id, 0, g_data_image + DATA_BATTLE_ANIMATIONS, BATTLE_ANIMATION_SIZE);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry

void fld_battle_intro_begin_turns() {
    for (int i = 0; i < members(); i++) {
        make_current(i);
        // The direction is signed but kept in an unsigned byte; fld_battle_intro_turn_party casts
        // it back, and takes 0 as no turn left to do.
        head().parameter = static_cast<uint8_t>(fld_turn_direction(battle_facing()));
    }
}

bool fld_battle_intro_turn_party() {
    bool turning = false;
    // Read before anyone moves, so the call that ends the last turn still answers false and the
    // fade is set up on the next one. A member facing 1 with target 3 and way 1 steps to 2, then
    // to 3, and the third call clears its parameter.
    for (int i = 0; i < members(); i++) turning = turning || g_party_actors[i].head.parameter != 0;
    if (turning) {
        for (int i = 0; i < members(); i++) {
            make_current(i);
            ObjectHead& o = head();
            if (o.parameter == 0) continue;
            if (record_down(g_party_actors[i])) {
                // A member who is down only restarts its pose from the battle block.
                set_battle_animation(o.animation);
                o.parameter = 0;
                continue;
            }
            if ((o.facing & 7) == battle_facing()) {
                set_battle_animation(o.facing & 7);
                o.parameter = 0;
            } else {
                const int8_t way = static_cast<int8_t>(o.parameter);
                // Only the low three bits are the direction, and the mask wraps it both ways: 7 +
                // 1 gives 0, and 0 - 1 gives 7. The upper bits are kept.
                o.facing = static_cast<uint8_t>((o.facing & ~7) | ((o.facing + way) & 7));
                fld_set_animation_if_new(o.facing & 7);
            }
            fld_advance_animation();
        }
        return false;
    }
    if (!(g_battle_mode_flags & BATTLE_NO_PARTY_FADE)) {
        for (int i = 0; i < members(); i++) {
            make_current(i);
            ObjectHead& o = head();
            uint16_t* live = palette_of(o.colour_table);
            // Saved before the actor is made translucent, because fld_battle_intro_move_party
            // copies this palette back when the member has faded in again.
            std::memcpy(palette_of(static_cast<uint8_t>(o.colour_table + SPARE_PALETTE)), live,
                        PALETTE_COLOURS * sizeof(uint16_t));
            fld_make_actor_translucent();
            set_colour(o, DIMMED);
            o.blend_mode = 1;
        }
    }
    return true;
}

bool fld_battle_intro_move_party() {
    // The same flag kept fld_battle_intro_turn_party from saving any palette, so there is nothing
    // to fade or restore.
    if (g_battle_mode_flags & BATTLE_NO_PARTY_FADE) return true;
    const int32_t centre_x = g_view_target_x + k_battle_centre_offsets[rotation()][0] * CELL;
    const int32_t centre_z = g_view_target_z + k_battle_centre_offsets[rotation()][1] * CELL;
    bool all = true;
    for (int i = 0; i < members(); i++) {
        make_current(i);
        PartyActor& p = g_party_actors[i];
        ObjectHead& o = head();
        // Stage 0 darkens the member in place and moves it only once the fade down is done, stage
        // 1 brightens it on its spot, and stage 2 is finished. The parameter test comes first, so
        // each fade call runs only in its own stage.
        if (o.parameter == 0 && fld_fade_actor_colour_down(COLOUR_STEP)) {
            p.party_flags &= static_cast<uint8_t>(~PARTY_ON_RAISED_FLOOR);
            o.layer = g_field_sprite_layer;
            const int k = battle_place(p, -1);
            // A member whose character is not in the battle order has no spot and goes to the
            // battle centre.
            o.x = k >= 0 ? g_battle_party_spots[k].x : centre_x;
            o.z = k >= 0 ? g_battle_party_spots[k].z : centre_z;
            o.height = ground(o.x, o.z);
            o.model_flag = 0;
            o.parameter = 1;
        } else if (o.parameter == 1 && fld_raise_actor_colour(COLOUR_STEP)) {
            std::memcpy(palette_of(o.colour_table), palette_of(static_cast<uint8_t>(o.colour_table + SPARE_PALETTE)),
                        PALETTE_COLOURS * sizeof(uint16_t));
            g_clut_dirty = 1;
            o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
            set_colour(o, 0);
            o.blend_mode = 0;
            o.parameter = 2;
        }
        fld_advance_animation();
        all = all && o.parameter == 2;
    }
    return all;
}

void fld_battle_place_party() {
    for (int i = 0; i < members(); i++) {
        make_current(i);
        ObjectHead& o = head();
        // Actor i takes spot i directly here, with no search of the battle order as in
        // fld_battle_intro_move_party.
        o.x = g_battle_party_spots[i].x;
        o.z = g_battle_party_spots[i].z;
        o.height = ground(o.x, o.z);
        // fld_battle_outro_wait_party counts a member as unfinished while this is 0.
        o.parameter = 0;
        fld_set_animation(static_cast<uint8_t>(rotation() + (record_down(g_party_actors[i]) ? DOWN_ANIMATIONS : 0)));
    }
}

bool fld_battle_outro_wait_party() {
    if (g_battle_mode_flags & BATTLE_NO_STANCES) return true;
    bool all = true;
    for (int i = 0; i < members(); i++) {
        make_current(i);
        // A finished member is not advanced again while the others are still playing; the loop has
        // no early exit, so all of them progress on each call.
        if (head().parameter == 0 && fld_advance_animation_once()) head().parameter = 1;
        all = all && head().parameter == 1;
    }
    return all;
}

// ---------------------------------------------------------------------------------------------
// Return

void fld_battle_outro_set_view() {
    int leader = 0;
    for (int i = 0; i < members(); i++) {
        PartyActor& p = g_party_actors[i];
        p.head.x = g_battle_party_spots[i].x;
        p.head.z = g_battle_party_spots[i].z;
        // If no actor carries the first party member's character, the view goes to actor 0.
        if (p.character.character_id == g_party_members[0]) leader = i;
    }
    // The members are already back on their spots by now; the flag only leaves the view alone.
    if (g_battle_mode_flags & BATTLE_NO_VIEW_BACK) return;
    const ObjectHead& l = g_party_actors[leader].head;
    // Measured before the target is overwritten below, since the distance sets the length of the
    // height change.
    const int32_t dx = std::abs(l.x - g_view_target_x), dz = std::abs(l.z - g_view_target_z);
    g_view_target_x = l.x;
    g_view_target_z = l.z;
    g_view_scroll_speed = 32;
    // The longer axis decides: 4 cells are 262144 / 8192 = 32 frames, so a height difference of 64
    // gives a step of 2. A distance under 8192 gives 0 frames, and the test below then avoids
    // dividing by zero.
    const uint8_t frames = static_cast<uint8_t>(std::max(dx, dz) / 8192);
    g_view_height_step =
        static_cast<int16_t>(frames ? (fld_actor_ground_height(l.x, l.z) - g_view_height) / frames : 0);
}

void fld_battle_outro_restore_party() {
    // Every member goes where the battle member of its character stood, read before any moves.
    int32_t stood_x[PARTY_ACTOR_COUNT], stood_z[PARTY_ACTOR_COUNT];
    // All slots are read, not just those in use, because battle_place can answer any of them. If
    // actor 0's character is at battle place 1 and actor 1's at place 0, the two swap positions,
    // which needs both old values.
    for (int i = 0; i < PARTY_ACTOR_COUNT; i++) {
        stood_x[i] = g_party_actors[i].head.x;
        stood_z[i] = g_party_actors[i].head.z;
    }
    for (int i = 0; i < members(); i++) {
        ObjectHead& o = g_party_actors[i].head;
        const int k = battle_place(g_party_actors[i], i);
        o.x = stood_x[k];
        o.z = stood_z[k];
        o.height = ground(o.x, o.z);
    }
    if (g_battle_mode_flags & BATTLE_IN_SCENE) {
        // In a scene the cast script takes over here, and the facing, layer and follower resets
        // below are skipped.
        fld_run_cast_script(g_battle_return_cast);
        fld_update_party_actors();
        return;
    }
    for (int i = 0; i < members(); i++) {
        make_current(i);
        ObjectHead& o = head();
        o.facing = static_cast<uint8_t>((o.facing & ~7) | battle_facing());
        o.layer = FIELD_SPRITE_LAYER;
        // Only the followers get their behaviour flags cleared and their kind set from their slot;
        // the leader keeps its own.
        if (i > 0) {
            o.behaviour_flags = 0;
            o.kind = static_cast<uint8_t>(o.slot - 1);
        }
        fld_init_status_counters();
        fld_set_animation_if_new(o.facing & 7);
    }
}

// ---------------------------------------------------------------------------------------------
// Scripted battles

void fld_place_party_for_formation(int32_t centre_x, int32_t centre_z, uint8_t formation) {
    g_battle_centre_x = centre_x;
    g_battle_centre_z = centre_z;
    // Must come before the loop: rotation() reads these bits for both the offsets and the facing.
    // Only the low byte is replaced.
    g_battle_placement = (g_battle_placement & ~0xFFu) | btl_formation(formation).facing;
    for (int i = 0; i < members(); i++) {
        make_current(i);
        ObjectHead& o = head();
        const int k = battle_place(g_party_actors[i], i);
        fld_place_member_at_formation_offset(centre_x, centre_z, static_cast<uint8_t>(k));
        // Stored by battle place, not by actor index, to match the lookup in
        // fld_battle_intro_move_party.
        g_battle_party_spots[k] = {o.x, o.z};
        o.model_flag = 0;
        o.facing = static_cast<uint8_t>((o.facing & ~7) | battle_facing());
        fld_set_animation_if_new(o.facing & 7);
    }
}

void fld_place_member_at_formation_offset(int32_t centre_x, int32_t centre_z, uint8_t place) {
    const int n = members();
    // The rows are grouped by party size: one member starts at row 0, two at row 1 and three at
    // row 4, with the formation added. Formation 1 with three members is row 5.
    const int row = (n - 1) * (n - 1) + g_party_formation;
    int32_t a = 0, b = 0;
    // A formation byte past the table (a damaged save) stands the member on the centre.
    if (row < BATTLE_PARTY_OFFSET_ROWS && place < 3) {
        a = g_battle_party_offsets[row][place][0] * HALF_CELL;
        b = g_battle_party_offsets[row][place][1] * HALF_CELL;
    }
    // The table's offsets fit rotation 2 as they stand; rotations 1, 0 and 3 need one, two and
    // three quarter turns. With rotation 1, an offset of (2, 1) half cells becomes (1, -2).
    for (int t = 0; t < ((2 - rotation()) & 3); t++) {
        const int32_t na = b, nb = -a;
        a = na;
        b = nb;
    }
    // Moves whichever object is current, so the caller must have made the member current.
    ObjectHead& o = head();
    o.x = centre_x + a;
    o.z = centre_z + b;
    o.height = ground(o.x, o.z);
}

void fld_place_party_for_battle(int32_t x, int32_t z, uint8_t formation) {
    fld_place_party_for_formation(x, z, formation);
}
