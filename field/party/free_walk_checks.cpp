// The action button in free walk: talking to the actor in front (across counters too), opening
// chests, the story's action-hook cells and examine points; the cell probe they share.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/data/game_state.h"
#include "core/party/item_use.h"  // g_area_number
#include "events/event_core.h"
#include "field/actors/field_actor.h"
#include "field/map/area_record.h"
#include "field/map/map.h"
#include "field/map/map_attributes.h"
#include "field/objects/animation.h"
#include "field/objects/object_queries.h"
#include "field/party/free_walk.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "platform/input.h"

// Handles one press of the action button by trying in turn an actor to talk to or a chest, an
// action-hook cell and an examine point, stopping at the first that takes it. The cell probe and
// the talk search can turn the leader as a side effect, so fld_check_talk_or_examine keeps the
// starting facing and restores it between attempts. A successful probe leaves its cell in
// g_probe_cell_x and g_probe_cell_z for the action hook. The result is a change of the leader's
// mode and state or the player lock; later updates carry it out.
uint16_t g_probe_cell_x;
uint16_t g_probe_cell_z;
const ExaminePoint* g_examine_point;

namespace {

constexpr uint8_t CELL_COUNTER = 0x30;
constexpr uint8_t CELL_ACTION_HOOK = 81;
constexpr uint8_t k_examine_cells[4] = {80, 83, 85, 82};  // probed in this order
constexpr uint8_t EXAMINE_ANY_FACING = 8;
constexpr uint8_t EXAMINE_RUN_ALONG_Z = 0x80;
constexpr int16_t TALK_HEIGHT_RANGE = 256;

// Cell offset of each facing.
constexpr int8_t k_cell_offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

ObjectHead& leader() { return *g_current_object; }
uint8_t facing() { return leader().facing & 7; }
// Replaces only the low three bits, the facing 0-7; the upper bits of the field survive.
void turn_to(uint8_t f) { leader().facing = static_cast<uint8_t>((leader().facing & ~7) | (f & 7)); }

// Index 30 gives g_extra_actors[0]. Callers must rule out OBJECT_NONE first, because 255 would
// index far past the extra actors.
FieldActor& actor_of(uint8_t index) {
    return index < FIELD_ACTOR_COUNT ? g_field_actors[index] : g_extra_actors[index - FIELD_ACTOR_COUNT];
}

// ---- The cell probe ----

struct Probe {
    uint8_t code;
    bool found = false;

    bool has(int32_t cx, int32_t cz) const {
        // The range test precedes the narrowing casts: without it cell 65536 would wrap to 0 and
        // read an unrelated cell.
        return cx >= INT16_MIN && cx <= INT16_MAX && cz >= INT16_MIN && cz <= INT16_MAX &&
               fld_read_attr_grid(static_cast<int16_t>(cx), static_cast<int16_t>(cz)) == code;
    }
    // The first of the cells that has the code; it becomes the probe result.
    bool any(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
        for (const auto& [cx, cz] : cells)
            if (has(cx, cz)) {
                // Written only on a match, so a failed probe leaves the previous result in place.
                // A negative cell is kept as its 16-bit pattern: -1 becomes 65535.
                g_probe_cell_x = static_cast<uint16_t>(cx);
                g_probe_cell_z = static_cast<uint16_t>(cz);
                return true;
            }
        return false;
    }
};

bool axis_z(uint8_t f) { return f == 1 || f == 5; }
bool axis_x(uint8_t f) { return f == 3 || f == 7; }
bool diagonal(uint8_t f) { return (f & 1) == 0; }
// The axis facing a diagonal turns to when it finds a cell ahead along z, or along x.
uint8_t diagonal_to_z(uint8_t f) { return f == 0 || f == 2 ? 1 : 5; }
uint8_t diagonal_to_x(uint8_t f) { return f == 0 || f == 6 ? 7 : 3; }

// Cells ahead along z: axis facings 1 and 5 take them, diagonals turn; true when taken.
bool ahead_along_z(Probe& p, uint8_t f, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    // The facing is tested before the cells, so a leader facing along x neither turns nor changes
    // the probe result.
    if (axis_x(f) || !p.any(cells)) return false;
    if (diagonal(f)) turn_to(diagonal_to_z(f));
    return true;
}
bool ahead_along_x(Probe& p, uint8_t f, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    if (axis_z(f) || !p.any(cells)) return false;
    if (diagonal(f)) turn_to(diagonal_to_x(f));
    return true;
}
bool beside(Probe& p, uint8_t to, std::initializer_list<std::pair<int32_t, int32_t>> cells) {
    if (!p.any(cells)) return false;
    turn_to(to);
    return true;
}

// Probe for a one-cell leader. fx and fz mean that it stands between two cells on that axis;
// between cells on both axes nothing is found.
bool probe_small(Probe& p, int32_t cx, int32_t cz, bool fx, bool fz, uint8_t f) {
    const int32_t ox = k_cell_offsets[f][0], oz = k_cell_offsets[f][1];
    if (fx && fz) return false;
    if (!fx && !fz) {
        // For facings 3 and 7 oz is 0, so this tests the leader's own cell, and a match there ends
        // the probe empty-handed. For a diagonal the cell along z is tried before the one along x.
        if (p.has(cx, cz + oz)) {
            if (axis_x(f)) return false;
            if (diagonal(f)) turn_to(diagonal_to_z(f));
            return p.any({{cx, cz + oz}});
        }
        if (p.has(cx + ox, cz)) {
            if (axis_z(f)) return false;
            if (diagonal(f)) turn_to(diagonal_to_x(f));
            return p.any({{cx + ox, cz}});
        }
        // With nothing ahead, an axis facing also looks to both sides, f + 2 first: facing 1 tries
        // 3, then 7, and turns to the side that matches.
        if (diagonal(f)) return false;
        for (const uint8_t g : {static_cast<uint8_t>((f + 2) & 7), static_cast<uint8_t>((f - 2) & 7)})
            if (beside(p, g, {{cx + k_cell_offsets[g][0], cz + k_cell_offsets[g][1]}})) return true;
        return false;
    }
    // Between cells in x the leader covers cx and cx + 1, so either cell of the row ahead will do.
    // Facing along x it has no single row ahead, and only the rows on either side are tried.
    if (fx) {
        if (axis_x(f))
            return beside(p, 1, {{cx, cz - 1}, {cx + 1, cz - 1}}) || beside(p, 5, {{cx, cz + 1}, {cx + 1, cz + 1}});
        return ahead_along_z(p, f, {{cx, cz + oz}, {cx + 1, cz + oz}});
    }
    if (axis_z(f))
        return beside(p, 7, {{cx - 1, cz}, {cx - 1, cz + 1}}) || beside(p, 3, {{cx + 1, cz}, {cx + 1, cz + 1}});
    return ahead_along_x(p, f, {{cx + ox, cz}, {cx + ox, cz + 1}});
}

// A two-cell leader reaches two cells forward on an offset of +1.
int32_t far_cell(int32_t c, int32_t o) { return o == 1 ? c + 2 : c + o; }

bool probe_large(Probe& p, int32_t cx, int32_t cz, bool fx, bool fz, uint8_t f) {
    // The leader covers c and c + 1, so from cell 10 an offset of +1 gives 12, -1 gives 9 and 0
    // stays at 10.
    const int32_t X = far_cell(cx, k_cell_offsets[f][0]), Z = far_cell(cz, k_cell_offsets[f][1]);
    // Here a fraction on both axes is the squarely placed case, two cells wide each way. A
    // fraction on one axis only makes the leader touch three cells on the other, hence the lists
    // of three below.
    if (!fx && !fz) return false;
    if (fx && fz) {
        if (ahead_along_z(p, f, {{cx, Z}, {cx + 1, Z}})) return true;
        if (ahead_along_x(p, f, {{X, cz}, {X, cz + 1}})) return true;
        if (diagonal(f)) return false;
        for (const uint8_t g : {static_cast<uint8_t>((f + 2) & 7), static_cast<uint8_t>((f - 2) & 7)}) {
            const int32_t Xg = far_cell(cx, k_cell_offsets[g][0]), Zg = far_cell(cz, k_cell_offsets[g][1]);
            if (axis_z(g) ? beside(p, g, {{cx, Zg}, {cx + 1, Zg}}) : beside(p, g, {{Xg, cz}, {Xg, cz + 1}}))
                return true;
        }
        return false;
    }
    if (fz) {
        if (ahead_along_z(p, f, {{cx - 1, Z}, {cx, Z}, {cx + 1, Z}})) return true;
        if (!axis_x(f)) return false;
        return beside(p, 1, {{cx - 1, cz - 1}, {cx, cz - 1}, {cx + 1, cz - 1}}) ||
               beside(p, 5, {{cx - 1, cz + 2}, {cx, cz + 2}, {cx + 1, cz + 2}});
    }
    if (ahead_along_x(p, f, {{X, cz - 1}, {X, cz}, {X, cz + 1}})) return true;
    if (!axis_z(f)) return false;
    return beside(p, 7, {{cx - 1, cz - 1}, {cx - 1, cz}, {cx - 1, cz + 1}}) ||
           beside(p, 3, {{cx + 2, cz - 1}, {cx + 2, cz}, {cx + 2, cz + 1}});
}

// ---- Talking ----

bool special_chest_pose(uint8_t character_id) {
    return character_id == 2 || character_id == 4 || character_id == 5 || character_id == 7 || character_id == 8;
}

bool examine_point_fits(const ExaminePoint& p) {
    // The low nibble is the required facing or 8 for any. It is compared with the leader's facing
    // after the probe has turned it, not with the facing at the button press.
    const uint8_t nibble = p.facing_run & 15;
    return nibble == EXAMINE_ANY_FACING || nibble == facing();
}

}  // namespace

bool fld_probe_cell_ahead(uint8_t code) {
    const ObjectHead& o = leader();
    Probe p{code};
    // Positions are 16.16 fixed point with whole cells in the upper half: x = 0x000A8000 gives cx
    // = 10 and fx true, halfway between cells 10 and 11.
    const int32_t cx = o.x >> 16, cz = o.z >> 16;
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    return o.size ? probe_large(p, cx, cz, fx, fz, facing()) : probe_small(p, cx, cz, fx, fz, facing());
}

uint8_t fld_talkable_actor_at(int32_t x, int32_t z) {
    const ObjectHead& o = leader();
    const uint8_t i = fld_find_actor_at_point(x, z, o.size);
    if (i >= FIELD_ACTOR_COUNT + EXTRA_ACTOR_COUNT) return OBJECT_NONE;
    const FieldActor& a = actor_of(i);
    if (a.head.kind == ACTOR_KIND_NO_TALK || a.script.talk_id == TALK_ID_NONE) return OBJECT_NONE;
    // Heights are compared in whole units, and a difference of exactly 256 still allows talking.
    if (std::abs((a.head.height >> 16) - (o.height >> 16)) > TALK_HEIGHT_RANGE) return OBJECT_NONE;
    return i;
}

uint8_t fld_find_talk_target() {
    const ObjectHead& o = leader();
    const uint8_t f = facing();
    auto at = [&](uint8_t g, int32_t halves) {
        return fld_talkable_actor_at(o.x + g_facing_half_cells[g][0] * halves, o.z + g_facing_half_cells[g][1] * halves);
    };
    // An axis facing looks one step ahead, or three when a counter lies in between. The counter is
    // sought two steps ahead, three when o.size is 1, to clear the larger leader.
    if (f & 1) {
        const int32_t ahead = 2 + o.size;
        const bool counter = fld_attribute_at(o.x + g_facing_half_cells[f][0] * ahead,
                                              o.z + g_facing_half_cells[f][1] * ahead) == CELL_COUNTER;
        return at(f, counter ? 3 : 1);
    }
    // A diagonal tries its two neighbouring axis facings before itself: facing 2 tries 1, then 3,
    // then 2. It turns only on a hit, and none of these tries reaches across a counter.
    for (const uint8_t g : {static_cast<uint8_t>((f - 1) & 7), static_cast<uint8_t>((f + 1) & 7)}) {
        const uint8_t i = at(g, 1);
        if (i != OBJECT_NONE) {
            turn_to(g);
            return i;
        }
    }
    return at(f, 1);
}

void fld_start_talk(uint8_t index) {
    PartyActor& p = *g_party_member_current;
    ObjectHead& o = leader();
    FieldActor& a = actor_of(index);
    if (a.head.kind != ACTOR_KIND_CHEST) {
        a.script.flags |= SCRIPT_TALKED_TO;
        fld_set_leader_pose(facing());
        o.state = 0;
        // The lock makes fld_leader_walk_checks return at once, so the leader accepts no further
        // buttons or steps from state 0 until it is lifted.
        g_player_flags |= PLAYER_LOCKED;
        return;
    }
    const bool own_pose = (g_area_flags & AREA_FLAG_HIDDEN_LEADER) != 0;
    // Leaves the chest shut, yet fld_check_talk_or_examine still reports the press as used.
    if ((g_area_flags & AREA_FLAG_WORLD_MAP) && !own_pose) return;
    if (!own_pose) {
        // Each pair of facings shares one pose: 0 and 1 give 52, 2 and 3 give 53, up to 55 for 6
        // and 7.
        if (special_chest_pose(p.character.character_id)) fld_set_animation_if_new(static_cast<uint8_t>(facing() / 2 + 52));
        else fld_set_animation_if_new(facing());
    }
    p.chest = index;
    o.mode = 11;
    o.state = 0;
}

const ExaminePoint* fld_find_examine_point() {
    const AreaRecord* area = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    if (!area || !area->examine_points) return nullptr;
    const ObjectHead& o = leader();
    const uint8_t f = facing();
    const int32_t cx = o.x >> 16, cz = o.z >> 16;
    const bool fx = (o.x & 0xFFFF) != 0, fz = (o.z & 0xFFFF) != 0;
    const int32_t ox = k_cell_offsets[f][0], oz = k_cell_offsets[f][1];
    // First cell ahead, found with the same reach as the probe. A leader at x 10.5, z 10 facing 1
    // gets (10, 9) here and (11, 9) as its second cell.
    const int32_t x1 = o.size ? far_cell(cx, ox) : cx + ox, z1 = o.size ? far_cell(cz, oz) : cz + oz;
    const bool along_x = axis_z(f);  // the second cell lies beside the first across the facing
    const bool second = o.size ? (along_x ? fx : fz) : (fx || fz);
    const int32_t x2 = along_x ? x1 + 1 : x1, z2 = along_x ? z1 : z1 + 1;
    // Searches from the last record back, so where runs overlap the later record wins. The
    // required facing is left to the caller. A run of 3 from x = 5 covers 5, 6 and 7; a run length
    // of 0 matches nothing.
    for (int i = area->examine_point_count - 1; i >= 0; i--) {
        const ExaminePoint& p = area->examine_points[i];
        for (int k = p.run_length - 1; k >= 0; k--) {
            const int32_t x = (p.facing_run & EXAMINE_RUN_ALONG_Z) ? p.x : p.x + k;
            const int32_t z = (p.facing_run & EXAMINE_RUN_ALONG_Z) ? p.z + k : p.z;
            if ((x == x1 && z == z1) || (second && x == x2 && z == z2)) return &p;
        }
    }
    return nullptr;
}

bool fld_check_talk_or_examine() {
    if (g_input_delay || !(g_pad1.pressed & g_button_map[0])) return false;
    ObjectHead& o = leader();
    const uint8_t remembered = o.facing;
    // Called only for its turn: a diagonal leader beside a counter comes to face it squarely,
    // which the search across counters needs. It may also turn an axis facing to a counter at its
    // side.
    fld_probe_cell_ahead(CELL_COUNTER);
    uint8_t target = fld_find_talk_target();
    if (target == OBJECT_NONE) {
        // Nobody was found from the turned facing, so the search is repeated from the original
        // one.
        o.facing = remembered;
        target = fld_find_talk_target();
    }
    if (target != OBJECT_NONE) {
        fld_start_talk(target);
        return true;
    }
    // The hook runs only when a cell was found. A result of 0 declines the press, and the examine
    // points get their chance.
    if (fld_probe_cell_ahead(CELL_ACTION_HOOK) && evt_call_action_hook(g_probe_cell_x, g_probe_cell_z) != 0) {
        fld_set_leader_pose(facing());
        o.state = 0;
        return true;
    }
    for (const uint8_t code : k_examine_cells) {
        // Each probe may have turned the leader, so every cell code starts again from the original
        // facing.
        o.facing = remembered;
        if (!fld_probe_cell_ahead(code)) continue;
        // The probe must come first, since the point is looked up from the facing it leaves. A
        // point with the wrong facing does not end the search; the next cell code is tried.
        const ExaminePoint* p = fld_find_examine_point();
        if (p && examine_point_fits(*p)) {
            g_examine_point = p;
            o.mode = 7;
            o.state = 0;
            return true;
        }
    }
    o.facing = remembered;
    return false;
}
