// The actor routine pool: the states of the two fade modes and the party presets of the story
// modules, which set the party's model set and members when a scene asks for preset n.
#include "areas/areas.h"
#include "core/data/game_state.h"
#include "field/actors/actor_modes.h"
#include "field/field.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "platform/dispatch.h"

namespace {

// Changes who is in the party, and which models are loaded, through short sequences of calls into
// the roster code. A typical preset loads a model set first, since actors are set up from the
// loaded set, then either empties the party and joins members afresh or rebuilds the actors in
// place and adds to them. The routines sit in one pool that the two list tables cut up by story
// module, so the pool's order and the tables' entry numbers must agree. Ids that one preset sets
// aside for another travel through saved().
constexpr uint8_t N = NO_MEMBER;

// The ids may come in any order, with 255 for an unused place, but a trio without a row in the
// model set table ends in the fatal screen.
void load(uint8_t a, uint8_t b, uint8_t c) { fld_load_party_model_set(a, b, c, 0); }
// Fills both groups with 255, the mark at which counting a group stops. The count itself is
// untouched, so the presets call empty() as well before they join.
void clear_groups() {
    for (int i = 0; i < 3; i++) g_party_members[i] = g_battle_members[i] = N;
}
// Only the count drops. The joins that follow fill the slots from 0 in the order written, so the
// first one joined becomes the leader.
void empty() { g_party_count = 0; }
// The result is dropped: a join into a full party adds no one here and leaves a party-change
// request behind.
void join(uint8_t id) { fld_join_party_member(id); }
void leave(uint8_t id) { fld_leave_party_member(id); }
// Sets the present members up again from the model set just loaded, keeping their slots. Without
// it they would still be set up for the set that was replaced.
void build() { fld_build_party_actors(0); }
void palettes() { fld_reset_party_palettes(); }
// Changes just the present bit of the record, which full recovery goes by; the groups and actors
// stay as they are. An id without a record is passed over.
void joined(uint8_t id, bool on) {
    CharacterRecord* r = sys_record_of_id(id);
    if (!r) return;
    if (on) r->roster |= ROSTER_PRESENT;
    else r->roster &= static_cast<uint8_t>(~ROSTER_PRESENT);
}
// Has to come before join(), which copies the record into the actor: actor_ids() and the roster's
// actor lookup read the id from that copy.
void record_takes_own_id(uint8_t id) {
    if (CharacterRecord* r = sys_record_of_id(id)) r->character_id = id;
}
// Every current member leaves, except `keep`; the party as it was decides who.
void remove_all(uint8_t keep = N) {
    // The ids are copied first because leave() closes gaps while the loop runs. With {7, 2, 8} and
    // keep 7, leaving 2 moves 8 into slot 1; a loop over the live group would then find 255 in
    // slot 2 and miss 8.
    uint8_t ids[3] = {N, N, N};
    const int count = g_party_count < 3 ? g_party_count : 3;
    for (int i = 0; i < count; i++) ids[i] = g_party_members[i];
    for (uint8_t id : ids)
        if (id != N && id != keep) leave(id);
}
// Entries 0-2 hold field ids. One pair of module 13 presets also keeps the battle group in entries
// 3-5.
uint8_t* saved() { return g_saved_party_ids; }

// The last (or first) of three ids that is neither a nor b; `none` when all are.
uint8_t last_other(const uint8_t ids[3], uint8_t a, uint8_t b, uint8_t none) {
    // The loop runs to the end, so a later match replaces an earlier one: {7, 4, 2} without 7 and
    // 2 gives 4, and {5, 8, 7} without 7 and 4 gives 8.
    uint8_t t = none;
    for (int i = 0; i < 3; i++)
        if (ids[i] != a && ids[i] != b) t = ids[i];
    return t;
}
// Stops at the first match, so {5, 8, 7} without 7 and 4 gives 5 here, where last_other() gives 8.
uint8_t first_other(const uint8_t ids[3], uint8_t a, uint8_t b, uint8_t none) {
    for (int i = 0; i < 3; i++)
        if (ids[i] != a && ids[i] != b) return ids[i];
    return none;
}
// Reads the record copies of all three actors, whatever g_party_count says, and not the party
// groups.
void actor_ids(uint8_t out[3]) {
    for (int i = 0; i < 3; i++) out[i] = g_party_actors[i].character.character_id;
}

// Module 9 A9 (and module 10 A5): the member kept from the saved ids rejoins 7 and 2.
void rejoin_with_7_and_2() {
    // The third member has to be picked before the next line zeroes the saved ids. From {7, 4, 2}
    // it is 4, so the party becomes 7, 2, 4 in that order; 8 steps in when the saved ids hold
    // nothing but 7 and 2.
    const uint8_t t = last_other(saved(), 7, 2, 8);
    saved()[0] = saved()[1] = saved()[2] = 0;
    load(7, 2, t); empty(); join(7); join(2); join(t); palettes();
}
// Module 9 B6 (and module 10 B3).
void keep_only_7() {
    // Saved before remove_all() empties the group. Entries past the current count keep what they
    // held.
    for (int i = 0; i < g_party_count && i < 3; i++) saved()[i] = g_party_members[i];
    // Whatever slot 7 was in, the closing of the gaps brings it to slot 0: {2, 7, 8} becomes {7,
    // 8} and then {7}.
    remove_all(7); palettes();
}

// Presets that later lists share.
void m00_a0() { load(10, N, N); clear_groups(); g_formation_mask |= 7; empty(); join(10); }
// There is no empty() here, so present members keep their slots and the new ones are appended:
// from a party of 7 alone, 8 takes slot 1 and 5 takes slot 2.
void m11_a0() { load(7, 8, 5); build(); join(8); join(5); palettes(); }
void m11_a2() { load(7, 8, 5); build(); join(5); palettes(); }
// The party is made anew, whoever was in it, with 0 as leader and 3 and 4 following.
void m17_a0() { load(0, 3, 4); empty(); join(0); join(3); join(4); }

void m11_a1() { load(7, 8, 5); build(); join(8); palettes(); }
void m11_a4() { load(7, 2, 5); build(); join(5); palettes(); }
void m11_a6() { load(7, 6, 5); build(); join(5); join(6); palettes(); }
void m11_a7() { load(7, 6, 5); build(); join(6); palettes(); }
void m11_a8() { load(7, 4, 2); build(); join(4); join(2); palettes(); }
// An id outside the party makes leave() do nothing, so this can run for any party. The palettes
// are loaded again because a member that moves down a slot also gets that slot's colour table.
void m11_b0() { leave(4); palettes(); }
void m11_b1() { leave(2); palettes(); }
void m11_b2() { leave(6); palettes(); }
void m11_b3() { leave(5); palettes(); }
void m11_b4() { leave(8); palettes(); }

}  // namespace

// Pool order: the fade states, then each module's list A followed by its list B.
const ActorRoutine g_actor_routine_pool[ACTOR_ROUTINE_POOL_SIZE] = {
    fld_fade_in_start, fld_fade_in_step,    // mode 8
    fld_fade_out_start, fld_fade_out_step,  // mode 9
    // module 0 (no list B)
    m00_a0,
    // module 1
    [] { joined(10, false); load(9, 3, 4); empty(); record_takes_own_id(9); join(9); },
    [] { record_takes_own_id(0); load(0, 3, 4); empty(); join(0); join(3); join(4); },
    [] { join(4); },
    [] { leave(4); palettes(); },
    // module 2
    [] { join(4); },
    [] { leave(4); palettes(); },
    [] { joined(4, false); joined(3, false); leave(4); leave(3); palettes(); },
    // module 3
    [] { load(0, 1, 2); clear_groups(); empty(); join(0); },
    [] { join(1); },
    [] { leave(1); palettes(); },
    // module 4
    [] { load(0, 1, 5); clear_groups(); empty(); join(0); join(1); },
    [] { load(0, 1, 5); empty(); join(0); join(1); join(5); },
    plat_noop,
    // module 5
    [] { joined(6, true); build(); join(5); join(1); join(6); },
    [] { join(1); },
    [] { join(5); },
    [] { join(6); },
    [] { join(0); },
    [] { load(0, 1, 5); build(); join(5); },
    [] { load(0, 1, 5); build(); join(1); },
    [] { load(0, 1, 6); build(); join(6); },
    [] { join(2); },
    [] { load(0, 1, 2); build(); join(1); },
    [] { load(0, 1, 2); build(); join(1); },
    [] { leave(5); leave(1); palettes(); },
    [] { leave(1); palettes(); },
    [] { leave(5); palettes(); },
    [] { leave(6); palettes(); },
    [] { leave(0); palettes(); },
    // module 6
    [] { load(0, 1, 5); build(); join(0); join(5); palettes(); },
    [] { load(0, 1, 5); build(); join(5); palettes(); },
    [] { load(0, 1, 5); build(); join(1); palettes(); },
    [] { load(0, 1, 5); build(); join(1); join(5); palettes(); },
    [] { join(5); },
    [] { join(6); },
    [] { load(0, 1, 2); build(); join(1); },
    [] { load(0, 1, 2); build(); join(2); },
    [] { load(0, 1, 2); build(); join(1); },
    [] { load(0, 1, 2); build(); join(1); join(2); },
    [] { leave(0); leave(2); palettes(); },
    [] { leave(0); leave(5); palettes(); },
    [] { leave(0); leave(6); palettes(); },
    [] { leave(2); palettes(); },
    [] { leave(6); palettes(); },
    [] { leave(6); leave(2); palettes(); },
    [] { leave(5); palettes(); },
    [] { leave(5); leave(6); palettes(); },
    // module 7
    [] { load(0, 1, 5); empty(); join(0); join(1); join(5); },
    [] { load(0, 1, 2); empty(); join(0); join(1); join(2); },
    [] { leave(g_area_member_choice); },
    [] { leave(2); joined(1, false); joined(5, false); joined(6, false); joined(2, false); },
    // module 8
    [] { load(7, 2, 10); empty(); join(10); palettes(); },
    [] { empty(); joined(10, false); join(7); },
    [] { join(2); },
    [] { load(7, 2, 4); empty(); join(7); join(2); palettes(); },
    [] { load(7, 2, 8); empty(); join(7); join(2); join(8); palettes(); },
    [] { empty(); join(7); join(8); join(4); palettes(); },
    [] { load(7, 8, 4); empty(); join(7); join(8); join(4); palettes(); },
    [] { leave(2); },
    // module 9
    [] { load(7, 8, 2); build(); join(8); palettes(); },
    [] { load(7, 8, 2); build(); join(2); palettes(); },
    [] { load(7, 8, 5); build(); join(8); join(5); palettes(); },
    [] { load(7, 8, 5); build(); join(5); palettes(); },
    [] { load(7, 8, 5); build(); join(8); palettes(); },
    [] { build(); join(6); palettes(); },
    [] { load(7, 6, 5); build(); join(5); join(6); palettes(); },
    [] { load(7, 6, 5); build(); join(6); palettes(); },
    [] { load(7, 6, 5); build(); join(5); palettes(); },
    rejoin_with_7_and_2,
    [] { load(7, 4, 8); build(); join(8); palettes(); },
    [] { load(7, 4, 8); build(); join(4); join(8); palettes(); },
    [] { load(7, 4, 8); build(); join(4); palettes(); },
    [] { load(7, 4, 8); build(); join(7); palettes(); },
    [] { leave(4); palettes(); },
    [] { leave(4); leave(2); palettes(); },
    [] { leave(2); palettes(); },
    [] { leave(2); leave(8); palettes(); },
    [] { leave(4); leave(8); palettes(); },
    [] { leave(8); palettes(); },
    keep_only_7,
    [] { leave(5); palettes(); },
    [] { leave(6); palettes(); },
    [] { leave(7); palettes(); },
    // module 10
    [] { load(7, 2, 8); empty(); join(7); join(2); join(8); },
    [] { remove_all(); load(7, 5, 8); empty(); join(7); join(5); },
    [] { join(8); },
    [] { join(5); },
    [] {
        // Undoes keep_only_7(): the saved trio's set is loaded and the others join behind 7, which
        // is skipped because it never left. Saved ids {7, 2, 8} put 2 in slot 1 and 8 in slot 2.
        load(saved()[0], saved()[1], saved()[2]);
        for (int i = 0; i < 3; i++)
            if (saved()[i] != 7) join(saved()[i]);
    },
    rejoin_with_7_and_2,
    [] { joined(5, false); leave(5); palettes(); },
    [] { leave(5); palettes(); },
    [] { remove_all(7); palettes(); },
    keep_only_7,
    // module 11
    m11_a0, m11_a1, m11_a2, m11_a0, m11_a4, m11_a2, m11_a6, m11_a7, m11_a8,
    m11_b0, m11_b1, m11_b2, m11_b3, m11_b4,
    // module 12
    m11_a0, m11_a1, m11_a2, m11_a0, m11_a4, m11_a2, m11_a6, m11_a7, m11_a8,
    [] { load(7, 5, 2); build(); join(2); join(5); palettes(); },
    m11_b0, m11_b1, m11_b2, m11_b3, m11_b4,
    // module 13
    [] { load(7, 5, 6); empty(); join(7); join(6); join(5); },
    [] {
        // Both groups are kept, since their orders can differ. This must precede remove_all(),
        // which takes the members out of both.
        for (int i = 0; i < 3; i++) {
            saved()[i] = g_party_members[i];
            saved()[3 + i] = g_battle_members[i];
        }
        remove_all(); load(7, 4, 8); empty(); join(7); palettes();
    },
    [] { load(7, 5, 8); empty(); join(7); },
    [] {
        // The other half of the save above: it relies on that preset having filled all six saved
        // entries.
        load(saved()[0], saved()[1], saved()[2]); empty();
        join(saved()[0]); join(saved()[1]); join(saved()[2]);
        // Comes after the joins because each join writes its id to the same slot of both groups,
        // which would overwrite the battle order.
        for (int i = 0; i < 3; i++) g_battle_members[i] = saved()[3 + i];
    },
    [] { load(7, 5, 8); empty(); join(7); join(5); join(8); palettes(); },
    [] { remove_all(); load(7, 4, 2); empty(); join(7); palettes(); },
    [] { join(4); palettes(); },
    [] { join(2); palettes(); },
    plat_noop,
    // module 14
    [] { load(7, 8, 4); empty(); join(7); join(4); join(8); },
    [] { load(7, 4, 6); empty(); join(7); join(4); join(6); },
    [] { load(7, 5, 6); empty(); join(7); join(5); join(6); },
    [] {
        // Remembers the member who is neither 7 nor 4 for the later preset that rejoins saved()[0]
        // as third. Held ids {7, 4, 6} save 6; if there is no such member, the old value stays.
        uint8_t held[3];
        actor_ids(held);
        saved()[0] = last_other(held, 7, 4, saved()[0]);
        remove_all(); load(10, N, N); empty(); join(10); palettes();
    },
    [] { joined(10, false); load(7, 4, 8); empty(); join(7); join(4); join(8); palettes(); },
    [] {
        load(0, 1, 5); empty(); join(0); join(1); join(5); palettes();
        // The battle group is set by hand to differ from the field party of 0, 1 and 5. The joins
        // above wrote those ids to both groups, so these lines have to follow them.
        g_battle_members[0] = 7; g_battle_members[1] = 8; g_battle_members[2] = 5;
    },
    [] { load(7, 2, 6); empty(); join(7); join(2); join(6); palettes(); },
    [] { load(7, 2, 8); empty(); join(7); join(2); join(8); palettes(); },
    [] { const uint8_t s0 = saved()[0]; load(7, 4, s0); empty(); join(7); join(4); join(s0); palettes(); },
    [] { actor_ids(saved()); remove_all(); load(7, 8, 4); empty(); join(7); palettes(); },
    [] { load(7, 2, 6); empty(); join(7); palettes(); },
    [] { load(7, 8, 4); empty(); join(7); join(8); join(4); palettes(); },
    [] {
        // Uses the ids an earlier preset stored with actor_ids(saved()). From {7, 8, 4} it picks
        // 8, and the party becomes 7, 4, 8.
        const uint8_t t = first_other(saved(), 7, 4, saved()[2]);
        load(7, 4, t); empty(); join(7); join(4); join(t); palettes();
    },
    [] {
        // The count is taken from the actors that are active, and set before remove_all(), because
        // both that function and leave() look no further than g_party_count.
        uint8_t n = 0;
        for (const PartyActor& p : g_party_actors) n += (p.head.flags & OBJ_ACTIVE) ? 1 : 0;
        g_party_count = n;
        remove_all(7);
    },
    // module 15
    [] { remove_all(); load(7, 4, 2); empty(); join(7); palettes(); },
    [] { join(4); join(2); palettes(); },
    [] { load(7, 8, 2); empty(); join(7); join(8); join(2); palettes(); },
    [] { load(7, 8, 4); empty(); join(7); join(8); join(4); palettes(); },
    plat_noop,
    // module 16
    m00_a0, plat_noop,
    // modules 17, 18, 19
    m17_a0, plat_noop,
    m17_a0, plat_noop,
    m17_a0, plat_noop,
};

namespace {

// Entry numbers are plain positions in the pool: a routine added or taken out shifts the lists
// behind it, and their numbers have to move along.
constexpr const ActorRoutine* at(int entry) { return &g_actor_routine_pool[entry]; }

}  // namespace

// Each list's first pool entry and length, by story module; module 0 has no list B.
const PresetList g_module_presets_a[STORY_MODULE_PRESET_LISTS] = {
    {at(4), 1},   {at(5), 3},   {at(9), 1},   {at(12), 2},  {at(15), 2},
    {at(18), 11}, {at(34), 10}, {at(52), 2},  {at(56), 7},  {at(64), 14},
    {at(88), 6},  {at(98), 9},  {at(112), 10}, {at(127), 8}, {at(136), 13},
    {at(150), 4}, {at(155), 1}, {at(157), 1}, {at(159), 1}, {at(161), 1},
};
// A module's list B begins where its list A ends. Module 5 has A at 18 with 11 entries, so B
// starts at 29; its 5 entries end before 34, where module 6 begins.
const PresetList g_module_presets_b[STORY_MODULE_PRESET_LISTS] = {
    {nullptr, 0}, {at(8), 1},   {at(10), 2},  {at(14), 1},  {at(17), 1},
    {at(29), 5},  {at(44), 8},  {at(54), 2},  {at(63), 1},  {at(78), 10},
    {at(94), 4},  {at(107), 5}, {at(122), 5}, {at(135), 1}, {at(149), 1},
    {at(154), 1}, {at(156), 1}, {at(158), 1}, {at(160), 1}, {at(162), 1},
};
