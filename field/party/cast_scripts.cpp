// Cast scripts: the party check, the reordering of the party slots, the move scripts handed out
// and the lock.
#include "field/party/cast_scripts.h"

#include <cstdio>
#include <utility>

#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/media/palettes.h"
#include "core/party/characters.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/area_record.h"
#include "field/map/area_tables.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"

namespace {

// Decides whether a scene may take over the party and, if it may, puts it under scripted movement.
// fld_run_cast_script works in two stages: it first measures and checks the script bytes against
// the party without changing anything, then reorders the slots, hands out the move scripts and
// sets the lock flags. The order matters, because move scripts are given out by slot number and so
// need the characters in their final slots. Its result is inverted from what one might expect:
// true means the scene did not start, false that it did.
constexpr uint8_t PARTY_MODE_SCRIPTED = 2;
constexpr uint8_t BLEND_AFTER_CAST = 2;
constexpr uint16_t PLAYER_VIEW_STILL = 0x08;
constexpr uint16_t FIELD_CAST_PLACED = 0x8000;
constexpr uint16_t FIELD_MEMBER_MASKS = 0x07;

const AreaRecord* current_area() { return g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr; }

// Damaged scripts are refused with one line per reason.
bool refuse(const char* why, uint8_t n) {
    // Reasons are told apart by the address of their text, so a reason that has been printed once
    // stays silent for later scripts too. The result is true on every path, which lets
    // fld_run_cast_script return it directly as "not started".
    static const char* said[4];
    for (const char*& s : said) {
        if (s == why) return true;
        if (!s) {
            s = why;
            std::fprintf(stderr, "tarn: cast script %u refused: %s\n", n, why);
            return true;
        }
    }
    return true;
}

// The area-data offset of party move script `index`; false when the area has none there.
bool move_script_offset(uint8_t index, uint32_t* offset) {
    const AreaRecord* r = current_area();
    const AreaScript s = r ? fld_area_script(r->party_move_scripts, r->party_move_script_count, index)
                           : AreaScript{nullptr, 0};
    if (!s.bytes || !g_area_data) return false;
    *offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.bytes) - reinterpret_cast<uintptr_t>(g_area_data));
    return true;
}

int field_members() { return g_party_count < PARTY_ACTOR_COUNT ? g_party_count : PARTY_ACTOR_COUNT; }

// Both pointers must name the same actor, so they are set together before an actor's model or mode
// is rebuilt.
void make_current(uint8_t slot) {
    g_current_object = &g_party_actors[slot].head;
    g_party_member_current = &g_party_actors[slot];
}

uint16_t* palette_slot(const ObjectHead& o) {
    // Eight palettes of 32 entries share a row. Colour table 19 gives row 2 (wrapped at CLUT_ROWS)
    // and column 3, so entry 96.
    return &g_clut_image[(o.colour_table / 8) % CLUT_ROWS][(o.colour_table % 8) * 32];
}

// Check mode 0: which party slot stands in each of the n places; false when a wanted character
// is not in the party (or a script names one twice). Named characters are placed first, so a
// 0x80 place before a named one never takes that character's slot; the 0x80 places then take
// the slots left, in slot order.
bool choose_slots(const uint8_t* ids, int n, uint8_t* chosen) {
    // With ids {0x80, 5} and characters 5 and 3 in slots 0 and 1, the first pass gives slot 0 to
    // place 1, the second gives slot 1 to place 0, and chosen becomes {1, 0}.
    bool taken[PARTY_ACTOR_COUNT] = {};
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < n; i++) {
            const bool any = ids[i] == CAST_ANY_MEMBER;
            if (any != (pass == 1)) continue;
            int slot = -1;
            for (int j = 0; j < field_members() && slot < 0; j++)
                if (!taken[j] && (any || g_party_actors[j].character.character_id == ids[i])) slot = j;
            if (slot < 0) return false;
            chosen[i] = static_cast<uint8_t>(slot);
            taken[slot] = true;
        }
    return true;
}

// Brings the actor chosen for each place into it, whole (position, facing and velocity go with
// the character).
void reorder(uint8_t* chosen, int n) {
    // The member list is filled before any swap, while the chosen slot numbers still point at the
    // characters they were picked for.
    for (int i = 0; i < n; i++) g_party_members[i] = g_party_actors[chosen[i]].character.character_id;
    for (int i = 0; i + 1 < n; i++) {
        const uint8_t j = chosen[i];
        if (j == i) continue;
        fld_swap_party_slots(static_cast<uint8_t>(i), j, false);
        // The swap moved the actor of slot i to slot j, so a later place that wanted slot i must
        // now look in j. For chosen {2, 0, 1}, swapping 0 with 2 turns the second entry into 2,
        // and swapping 1 with 2 then settles the last place as well.
        for (int k = i + 1; k < n; k++)
            if (chosen[k] == i) chosen[k] = j;
    }
}

}  // namespace

bool fld_run_cast_script(uint8_t n) {
    const AreaRecord* r = current_area();
    const AreaScript s = r ? fld_area_script(r->cast_scripts, r->cast_script_count, n) : AreaScript{nullptr, 0};
    if (!s.bytes || s.length == 0) return refuse("the area has no such script", n);
    const uint8_t header = s.bytes[0];
    const int places = header & 0x0F;
    const uint8_t check = header & CAST_CHECK_MASK;
    // Both option bits are needed; 0x10 alone starts no view script.
    const bool view = (header & CAST_OPTION_VIEW) == CAST_OPTION_VIEW;

    // Where the index bytes lie and how many there are, and where the follow-up byte lies.
    uint32_t indexes = 1, follow_up = 1 + static_cast<uint32_t>(places);
    // With three places the ids fill bytes 1 to 3, the indexes bytes 4 to 6, and the view script
    // number is byte 7.
    if (check == CAST_CHECK_IDS) {
        if (g_party_count != places) return true;
        indexes = 1 + static_cast<uint32_t>(places);
        follow_up = indexes + static_cast<uint32_t>(places);
    } else if (check == CAST_CHECK_AT_LEAST) {
        // A larger party is accepted here, and the index list grows with it: two places and three
        // members put the indexes in bytes 1 to 3 and the follow-up in byte 4.
        if (g_party_count < places) return true;
        follow_up = 1 + g_party_count;
    }
    const int count = field_members();
    uint32_t need = indexes + static_cast<uint32_t>(count);
    if (view && follow_up + 1 > need) need = follow_up + 1;
    if (s.length < need) return refuse("it ends before its last byte", n);
    uint32_t offset = 0;
    // Every index is looked up before the party is touched, so a refused script leaves slots,
    // modes and flags as they were.
    for (int i = 0; i < count; i++)
        if (!move_script_offset(s.bytes[indexes + i], &offset)) return refuse("it names a move script the area lacks", n);

    if (check == CAST_CHECK_IDS) {
        uint8_t chosen[PARTY_ACTOR_COUNT] = {};
        if (!choose_slots(s.bytes + 1, count, chosen)) return true;
        reorder(chosen, count);
    }
    fld_set_party_move_scripts(static_cast<uint8_t>(count), s.bytes + indexes);
    if (header & CAST_OPTION_FLAG) g_player_flags |= PLAYER_VIEW_STILL;
    if (view) fld_start_view_script(s.bytes[follow_up]);
    g_player_flags |= PLAYER_LOCKED;
    g_field_flags |= FIELD_CAST_PLACED;
    return false;
}

void fld_set_party_move_scripts(uint8_t count, const uint8_t* list) {
    for (uint8_t i = 0; i < count && i < PARTY_ACTOR_COUNT; i++) {
        PartyActor& p = g_party_actors[i];
        make_current(i);
        ObjectHead& o = p.head;
        o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        o.colour_r = o.colour_g = o.colour_b = 0;
        o.blend_mode = BLEND_AFTER_CAST;
        // The reset comes before the scripted mode and its two counters are written, so that these
        // values are the ones that remain.
        fld_reset_party_actor_mode(i);
        o.mode = PARTY_MODE_SCRIPTED;
        o.behaviour_flags = 0;  // run counter
        o.step_frames = 0;      // steps left
        uint32_t offset = 0;
        // A missing script leaves offset 0. Scripts started by fld_run_cast_script have already
        // passed this lookup.
        p.move_script = move_script_offset(list[i], &offset) ? offset : 0;
        fld_reset_script_state(&p.state.script);
        fld_load_actor_palette(palette_slot(o), 0);
    }
    g_field_flags &= static_cast<uint16_t>(~FIELD_MEMBER_MASKS);
}

void fld_reset_script_state(MoveScriptState* state) {
    state->program_counter = 0;
    state->flags = 0;
    state->pause = 0;
    state->loop_counter = 0;
    state->script_index = 0;
    state->saved_facing = 0;
    state->steps_left = 0;
    // The one field that does not start at zero.
    state->speed_index = SPEED_INDEX_REST;
}

void fld_swap_party_identities(uint8_t a, uint8_t b, bool keep_places) {
    if (a >= PARTY_ACTOR_COUNT || b >= PARTY_ACTOR_COUNT) return;
    PartyActor& p = g_party_actors[a];
    PartyActor& q = g_party_actors[b];
    std::swap(p.character.character_id, q.character.character_id);
    // With keep_places the characters trade actors but the spots stay put. Velocity, poison steps
    // and status timer belong to the character and move in either case.
    if (!keep_places) {
        std::swap(p.head.facing, q.head.facing);
        std::swap(p.head.layer, q.head.layer);
        std::swap(p.party_flags, q.party_flags);
        std::swap(p.head.x, q.head.x);
        std::swap(p.head.z, q.head.z);
        std::swap(p.head.height, q.head.height);
    }
    std::swap(p.head.velocity_x, q.head.velocity_x);
    std::swap(p.head.velocity_z, q.head.velocity_z);
    std::swap(p.head.vertical_velocity, q.head.vertical_velocity);
    std::swap(p.state.party.poison_steps, q.state.party.poison_steps);
    std::swap(p.state.party.status_timer, q.state.party.status_timer);
    p.head.animation = q.head.animation = 255;
}

void fld_swap_party_slots(uint8_t a, uint8_t b, bool keep_places) {
    if (a >= PARTY_ACTOR_COUNT || b >= PARTY_ACTOR_COUNT) return;
    fld_swap_party_identities(a, b, keep_places);
    for (uint8_t slot : {a, b}) {
        PartyActor& p = g_party_actors[slot];
        make_current(slot);
        const uint8_t id = p.character.character_id;
        fld_init_party_actor_model(id, slot);
        // The record is fetched by the id that has just been swapped in, so the identities must be
        // exchanged first. When no record is found, the actor keeps its earlier copy and index.
        if (const CharacterRecord* r = sys_record_of_id(id)) {
            p.character = *r;
            p.record_index = g_character_slot_of_id[id];
        }
    }
}
