// The party action tables: per composition (g_party_file & 127) a unit that picks the member's
// slot entry by its place in the composition (the head's model id), and per character the state
// tables those entries run. Every composition holding a character gives it the same routines.
#include "field/actions/party_action_routines.h"
#include "field/party/party_actor.h"
#include "platform/dispatch.h"

namespace {

// Idle actions, states 0-2, by character id.
constexpr PartyActionUnitFn k_idle_lead[] = {fld_idle_choose_lead_pose, fld_idle_turn_then_lead_pose,
                                         fld_action_end_after_animation};
// The array index is the state number that run_slot dispatches on, so the order of entries is
// fixed. Inserting one would shift the later states away from the numbers that the routines store
// in the object.
constexpr PartyActionUnitFn k_idle_away[] = {fld_idle_face_away, fld_idle_turn_then_pose_away,
                                         fld_action_end_after_animation};
// Shared by characters 2, 3 and 8, so an edit here changes all three.
constexpr PartyActionUnitFn k_idle_a[] = {fld_idle_face_viewer, fld_idle_turn_then_pose_a, fld_action_end_after_animation};
// Shared by characters 4 and 5.
constexpr PartyActionUnitFn k_idle_b[] = {fld_idle_face_viewer, fld_idle_turn_then_pose_b, fld_action_end_after_animation};
// Differs from k_idle_b in state 2 alone.
constexpr PartyActionUnitFn k_idle_loop[] = {fld_idle_face_viewer, fld_idle_turn_then_pose_b, fld_idle_loop_flourish};
// Differs from k_idle_b in state 0 alone.
constexpr PartyActionUnitFn k_idle_not_in_15[] = {fld_idle_face_viewer_except_module_15, fld_idle_turn_then_pose_b,
                                              fld_action_end_after_animation};

// Character actions by character id.
constexpr PartyActionUnitFn k_strike[] = {fld_strike_aim, fld_strike_swing, fld_strike_recover};
// Swing and recovery are shared with k_strike. Both aims store state 1 to swing or state 2 to skip
// to the recovery, so those two indices must stay as they are.
constexpr PartyActionUnitFn k_strike_step_test[] = {fld_strike_aim_step_test, fld_strike_swing, fld_strike_recover};
// Shared by characters 1 and 8.
constexpr PartyActionUnitFn k_shot[] = {fld_shot_start, fld_shot_wait};
constexpr PartyActionUnitFn k_push[] = {fld_push_start, fld_push_step};
// Here the two states are alternatives, not phases: state 0 is the strike by button and state 1
// the one from running into an object. Each entry runs its own phases by the head's sub_state.
constexpr PartyActionUnitFn k_heavy_fast[] = {fld_heavy_strike_fast, fld_bump_strike_fast};
constexpr PartyActionUnitFn k_heavy_slow[] = {fld_heavy_strike_slow, fld_bump_strike_slow};
constexpr PartyActionUnitFn k_throw[] = {fld_throw_aim, fld_throw_release, fld_throw_recover};

// The length is deduced from the array, so a table that gains or loses a state cannot disagree
// with its count. The count is narrowed to eight bits, which limits a table to 255 states.
template <size_t N>
constexpr PartyActionStates states(const PartyActionUnitFn (&t)[N]) {
    return {t, static_cast<uint8_t>(N)};
}
// A null table marks a character without this kind of action; run_slot turns it into
// fld_action_none.
constexpr PartyActionStates NONE = {nullptr, 0};

// Ids 0 to 10. The highest one that a composition below uses is 10, so the last column must exist
// even though it is NONE.
constexpr int CHARACTERS = 11;
// Indexed by character id, not by place in the party. Ids 9 and 10 have no idle action.
constexpr PartyActionStates k_idle_by_character[CHARACTERS] = {
    states(k_idle_lead), states(k_idle_away), states(k_idle_a),    states(k_idle_a),
    states(k_idle_b),    states(k_idle_b),    states(k_idle_loop), states(k_idle_not_in_15),
    states(k_idle_a),    NONE,                NONE,
};
// Same indexing as the idle table. Character 4 has an idle action but no character action, and ids
// 9 and 10 have neither.
constexpr PartyActionStates k_character_by_character[CHARACTERS] = {
    states(k_strike), states(k_shot),         states(k_push),               states(k_heavy_fast),
    NONE,             states(k_throw),        states(k_heavy_slow),         states(k_strike_step_test),
    states(k_shot),   NONE,                   NONE,
};

// The row belongs to one composition, and the current object's model id picks the member in it.
// The state is read afresh on each call, so a routine moves on by storing a new state for the next
// call.
void run_slot(const PartyActionStates (&row)[3]) {
    const uint16_t slot = g_current_object->model_id;
    // The index is clamped before the reference is formed, so a model id of 3 or more never reads
    // past the row. Slot 0 is then just a stand-by, because the next test rejects such an id
    // before the entry is used.
    const PartyActionStates& s = row[slot < 3 ? slot : 0];
    if (slot >= 3 || !s.states) fld_action_none();
    else dispatch_n(s.states, s.count, g_current_object->state);
}

}  // namespace

// The rows follow the compositions' character ids (g_party_model_set_ids).
#define SLOTS(t, a, b, c) {t[a], t[b], t[c]}
// The row number is the composition number, and the ids in a row stand in model id order. In row 7
// (2, 4, 7) the member with model id 1 is character 4, which gets k_idle_b when idle and no
// character action. Moving a row or swapping two ids gives members another character's routines.
#define COMPOSITIONS(t)                                                                          \
    {SLOTS(t, 0, 1, 2), SLOTS(t, 0, 1, 5), SLOTS(t, 0, 1, 6), SLOTS(t, 0, 2, 5), SLOTS(t, 0, 2, 6),  \
     SLOTS(t, 0, 3, 4), SLOTS(t, 0, 5, 6), SLOTS(t, 2, 4, 7), SLOTS(t, 2, 5, 7), SLOTS(t, 2, 6, 7),  \
     SLOTS(t, 2, 7, 8), SLOTS(t, 2, 7, 10), SLOTS(t, 3, 4, 9), SLOTS(t, 4, 5, 7), SLOTS(t, 4, 6, 7), \
     SLOTS(t, 4, 7, 8), SLOTS(t, 5, 6, 7), SLOTS(t, 5, 7, 8), SLOTS(t, 6, 7, 8)}
// Both tables expand the same composition list, so a member's idle and character actions cannot
// come from different characters.
const PartyActionStates g_idle_action_slots[PARTY_COMPOSITION_COUNT][3] = COMPOSITIONS(k_idle_by_character);
const PartyActionStates g_character_action_slots[PARTY_COMPOSITION_COUNT][3] = COMPOSITIONS(k_character_by_character);

// One unit per composition, written out so that each can be found by its name.
void fld_idle_action_unit_00() { run_slot(g_idle_action_slots[0]); }
void fld_idle_action_unit_01() { run_slot(g_idle_action_slots[1]); }
void fld_idle_action_unit_02() { run_slot(g_idle_action_slots[2]); }
void fld_idle_action_unit_03() { run_slot(g_idle_action_slots[3]); }
void fld_idle_action_unit_04() { run_slot(g_idle_action_slots[4]); }
void fld_idle_action_unit_05() { run_slot(g_idle_action_slots[5]); }
void fld_idle_action_unit_06() { run_slot(g_idle_action_slots[6]); }
void fld_idle_action_unit_07() { run_slot(g_idle_action_slots[7]); }
void fld_idle_action_unit_08() { run_slot(g_idle_action_slots[8]); }
void fld_idle_action_unit_09() { run_slot(g_idle_action_slots[9]); }
void fld_idle_action_unit_10() { run_slot(g_idle_action_slots[10]); }
void fld_idle_action_unit_11() { run_slot(g_idle_action_slots[11]); }
// Row 12 is 3, 4, 9, so the member with model id 2 falls through to fld_action_none here.
void fld_idle_action_unit_12() { run_slot(g_idle_action_slots[12]); }
void fld_idle_action_unit_13() { run_slot(g_idle_action_slots[13]); }
void fld_idle_action_unit_14() { run_slot(g_idle_action_slots[14]); }
void fld_idle_action_unit_15() { run_slot(g_idle_action_slots[15]); }
void fld_idle_action_unit_16() { run_slot(g_idle_action_slots[16]); }
void fld_idle_action_unit_17() { run_slot(g_idle_action_slots[17]); }
void fld_idle_action_unit_18() { run_slot(g_idle_action_slots[18]); }
// The character units use the same composition numbers as the idle units, but read the other slot
// table.
void fld_character_action_unit_00() { run_slot(g_character_action_slots[0]); }
void fld_character_action_unit_01() { run_slot(g_character_action_slots[1]); }
void fld_character_action_unit_02() { run_slot(g_character_action_slots[2]); }
void fld_character_action_unit_03() { run_slot(g_character_action_slots[3]); }
void fld_character_action_unit_04() { run_slot(g_character_action_slots[4]); }
// Row 5 is 0, 3, 4: model id 0 strikes, 1 uses the fast heavy strike and 2 does nothing.
void fld_character_action_unit_05() { run_slot(g_character_action_slots[5]); }
void fld_character_action_unit_06() { run_slot(g_character_action_slots[6]); }
void fld_character_action_unit_07() { run_slot(g_character_action_slots[7]); }
void fld_character_action_unit_08() { run_slot(g_character_action_slots[8]); }
void fld_character_action_unit_09() { run_slot(g_character_action_slots[9]); }
void fld_character_action_unit_10() { run_slot(g_character_action_slots[10]); }
void fld_character_action_unit_11() { run_slot(g_character_action_slots[11]); }
void fld_character_action_unit_12() { run_slot(g_character_action_slots[12]); }
void fld_character_action_unit_13() { run_slot(g_character_action_slots[13]); }
void fld_character_action_unit_14() { run_slot(g_character_action_slots[14]); }
void fld_character_action_unit_15() { run_slot(g_character_action_slots[15]); }
void fld_character_action_unit_16() { run_slot(g_character_action_slots[16]); }
void fld_character_action_unit_17() { run_slot(g_character_action_slots[17]); }
void fld_character_action_unit_18() { run_slot(g_character_action_slots[18]); }

// The position in this array must equal the unit's number, since the composition number is the
// index. An entry left out would shift the later ones and leave a null pointer at the end.
const PartyActionUnitFn g_idle_action_units[PARTY_COMPOSITION_COUNT] = {
    fld_idle_action_unit_00, fld_idle_action_unit_01, fld_idle_action_unit_02,
    fld_idle_action_unit_03, fld_idle_action_unit_04, fld_idle_action_unit_05,
    fld_idle_action_unit_06, fld_idle_action_unit_07, fld_idle_action_unit_08,
    fld_idle_action_unit_09, fld_idle_action_unit_10, fld_idle_action_unit_11,
    fld_idle_action_unit_12, fld_idle_action_unit_13, fld_idle_action_unit_14,
    fld_idle_action_unit_15, fld_idle_action_unit_16, fld_idle_action_unit_17,
    fld_idle_action_unit_18
};
// Must stay parallel to g_idle_action_units, as one composition number indexes both.
const PartyActionUnitFn g_character_action_units[PARTY_COMPOSITION_COUNT] = {
    fld_character_action_unit_00, fld_character_action_unit_01, fld_character_action_unit_02,
    fld_character_action_unit_03, fld_character_action_unit_04, fld_character_action_unit_05,
    fld_character_action_unit_06, fld_character_action_unit_07, fld_character_action_unit_08,
    fld_character_action_unit_09, fld_character_action_unit_10, fld_character_action_unit_11,
    fld_character_action_unit_12, fld_character_action_unit_13, fld_character_action_unit_14,
    fld_character_action_unit_15, fld_character_action_unit_16, fld_character_action_unit_17,
    fld_character_action_unit_18
};
