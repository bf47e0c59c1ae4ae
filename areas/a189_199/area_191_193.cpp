// Areas 191 to 193: the travel towns at the ends of area 189's crossing and the departure point.
#include "areas/a189_199/area_191_193.h"

#include <cstdio>

#include "areas/a148_188/ride_scene.h"
#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_objects.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_attributes.h"
#include "field/objects/effect_slots.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/position_math.h"
#include "platform/sound/sound_output.h"

namespace {

constexpr uint8_t k_module_14 = 14;
constexpr uint8_t k_flag_after_crossing = 10;  // module 14: the crossing's second half
constexpr uint8_t k_flag_stay = 119;           // global: the party stays in a town
constexpr uint8_t k_flag_rested = 130;
constexpr uint8_t k_flag_returning = 138;
constexpr uint8_t k_routine_53 = 53, k_routine_54 = 54, k_routine_57 = 57;
constexpr uint8_t k_attr_inn = 166;
// Has to equal the half cycle of area 189, since half_cycle writes it into the step counter that
// the crossing compares.
constexpr uint16_t k_half_cycle = 480;
constexpr uint8_t k_refill_item = 91, k_refill_to = 16;
constexpr uint16_t k_refill_sound = 262;
// The same bit that holds back steering in area 189 while an exit is under way.
constexpr uint16_t k_field_leaving = 0x40;

const AreaService k_town_services[] = {{8, 0}, {1, 0}, {4, 0}, {5, 0}, {7, 0}, {9, 0}};

// ---- shared pieces

void start_scene_at(int8_t step, uint8_t substep) {
    fld_lock_player();
    g_scene_step = step;
    g_scene_substep = substep;
}

void end_routine() {
    // The player lock is not touched here; callers unlock for themselves where the player is to
    // move again.
    g_event_routine = 0;
    g_event_routine_state = 0;
}


// The leaving of a town: the area change asked for, the stay over.
void leave_town(uint16_t area, int32_t x, int32_t z, uint8_t entry) {
    fld_unlock_player();
    sys_request_area_change(area, x, z, entry);
    g_field_flags |= k_field_leaving;
    g_return_point.stored = 0;
    // With flag 119 cleared, the next visit finds the townspeople in place again.
    sys_clear_flag(g_global_flags, k_flag_stay);
}

void reset_hunger() {
    g_travel_hunger_steps = 0;
    g_travel_hunger_stage = 0;
}
// Area 191's end of a cycle: a new one begins and the alternate map state is on.
void new_cycle() {
    // The crossing counts up from 0 again. The cycle count raised here also picks the
    // townspeople's variant and the members' lines.
    g_travel_steps = 0;
    reset_hunger();
    ++g_travel_cycles;
    g_event_scene_flags |= SCENE_FLAG_ALT_MAP;
}
// Area 192's: half a cycle gone, the alternate state off.
void half_cycle() {
    // The crossing's next step makes this 481, past its test for 480, so the alternate state must
    // be switched off here.
    g_travel_steps = k_half_cycle;
    reset_hunger();
    g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_ALT_MAP);
}

// The inns of areas 191 and 192, which differ only in how they reset the counters.
void run_inn(void (*reset_counters)()) {
    // State 0 asks and moves to 1, which has no case and so waits until area_191_choice_04 answers
    // with 2, 10 or 20. A rest runs 2, 3, 4 and then joins 10, the same way out as leaving without
    // one. State 30 is entered directly by the towns' sixth choice.
    switch (g_event_routine_state) {
    case 0:
        area_open_message(109);
        g_event_routine_state = 1;
        return;
    case 2:
        if (evt_message_open()) return;
        sys_start_fade(0);
        g_event_routine_state = 3;
        return;
    case 3:
        // The field is hidden and the party restored once the fade is over, so the change does not
        // show.
        if (g_fade_busy) return;
        g_field_draw_flags = 0;
        plat_pause_music();
        area_191_rest_party();
        sys_play_sound_stream(0);
        g_event_routine_state = 4;
        return;
    case 4:
        if (!sys_sound_stream_done()) return;
        // Area 189's entry hook looks at this flag to draw the field again.
        sys_set_flag(g_global_flags, k_flag_rested);
        reset_counters();
        g_event_routine_state = 10;
        return;
    case 10:
        if (evt_message_open()) return;
        // Back to the area and position saved in g_return_point, which the crossing fills when the
        // leader leaves its map.
        leave_town(g_return_point.area, g_return_point.x, g_return_point.z, 4);
        end_routine();
        return;
    case 20:
        if (evt_message_open()) return;
        fld_unlock_player();
        end_routine();
        return;
    case 30:
        if (evt_message_open()) return;
        leave_town(150, 0x180000, 0x300000, 1);
        end_routine();
        g_event_scene_flags &= static_cast<uint8_t>(~SCENE_FLAG_ALT_MAP);
        return;
    default: return;
    }
}

// The destination's cells (one to four: the next column or row too when x or z is not on a cell
// line) that carry the inn's attribute.
int inn_cells_under(int32_t x, int32_t z) {
    // With x = 0x18000 and z = 0x20000, x is off its line and z is not, so columns 1 and 2 of row
    // 2 are looked at.
    const bool off_x = (x & 0xFFFF) != 0, off_z = (z & 0xFFFF) != 0;
    const int32_t cx = x & ~0xFFFF, cz = z & ~0xFFFF;
    // Each comparison adds 0 or 1, giving 0 to 4 in all; the trigger asks merely whether the sum
    // is zero.
    int n = fld_attribute_at(cx, cz) == k_attr_inn;
    if (off_x) n += fld_attribute_at(cx + 0x10000, cz) == k_attr_inn;
    if (off_z) n += fld_attribute_at(cx, cz + 0x10000) == k_attr_inn;
    if (off_x && off_z) n += fld_attribute_at(cx + 0x10000, cz + 0x10000) == k_attr_inn;
    return n;
}

int8_t inn_trigger(int32_t x, int32_t z, uint8_t routine) {
    if (inn_cells_under(x, z) == 0) return 0;
    area_lock_routine(routine, 0);
    return 1;
}

// ---- the townspeople

const uint8_t* town_record(uint16_t area, uint16_t number) {
    // One entry per town, index 1 for area 192, so that a bad table is reported once and not for
    // each person.
    static bool said[2];
    uint32_t length = 0;
    const uint8_t* r = area_object_record(area, number, &length);
    // The null test comes first, then the kind in the top four bits, which must be 0, then the
    // length that kind needs. Anything else yields null and the caller skips that person.
    if (r && (r[0] >> 4) == 0 && length >= k_placement_record_lengths[0]) return r;
    bool& once = said[area == 192];
    if (!once) {
        once = true;
        std::fprintf(stderr, "tarn: area %d: townspeople record %d %s, nothing created\n", area, number,
                     r ? "is not a sprite record" : "is not in the table");
    }
    return nullptr;
}

// The variant by how the crossing went: its penalty (character record 0's), its cycles and
// whether its second half has begun.
uint8_t town_variant() {
    const uint8_t p = g_character_records[0].knockout_count;
    // Penalty 6 gives variant 1 before the second half and 2 after it. With a penalty below 5, the
    // cycles decide: 4 give variant 0, 5 give 1.
    const uint8_t by_cycles = g_travel_cycles >= 5 ? 1 : 0;
    if (sys_test_flag(g_module_flag_blocks[k_module_14], k_flag_after_crossing)) return p >= 5 ? 2 : by_cycles;
    if (p >= 9) return 2;
    if (p >= 5) return 1;
    return by_cycles;
}

void place_townspeople(uint16_t area) {
    // Flag 119 leaves the town empty.
    if (sys_test_flag(g_global_flags, k_flag_stay)) return;
    const uint8_t v = town_variant();
    for (int i = 0; i < AREA_TOWN_PEOPLE; i++) {
        // The records lie in blocks of AREA_TOWN_PEOPLE, one block per variant. Variant 2
        // therefore starts at twice that number.
        const uint8_t* record = town_record(area, static_cast<uint16_t>(AREA_TOWN_PEOPLE * v + i));
        if (!record) continue;
        const uint8_t slot = fld_find_free_actor();
        // No free slot: this person is left out, without an error.
        if (slot >= FIELD_ACTOR_COUNT) continue;
        g_field_actors[slot].head.flags = OBJ_ACTIVE;
        fld_create_actor_in_slot(slot, fld_create_sprite_actor, record);
    }
}

// ---- the member lines

constexpr uint8_t k_line_members[5] = {8, 4, 2, 5, 6};
// Column by cycles, capped at 8. These give 0 to 6; columns 7 and 8 of the line tables are reached
// through the penalty alone.
constexpr uint8_t k_columns[9] = {0, 1, 1, 2, 3, 4, 5, 6, 6};
// The same for k_form_c, which uses columns 0 to 3 and 8. Its columns 4 to 7 are never picked and
// hold 255.
constexpr uint8_t k_columns_c[9] = {0, 0, 0, 1, 1, 2, 2, 3, 3};
constexpr uint8_t k_no_line = 255;
using LineTable = uint8_t[5][9];

// Rows follow k_line_members (members 8, 4, 2, 5, 6), columns follow the course of the crossing. A
// new row or a changed order has to be made in all five tables.
const LineTable k_191_a = {{1, 9, 14, 22, 27, 33, 38, 42, 47},
                           {3, 10, 16, 23, 29, 34, 39, 43, 48},
                           {4, 12, 17, 25, 30, 35, 40, 44, 49},
                           {6, 13, 19, 26, 31, 36, 41, 45, 50},
                           {8, 8, 21, 21, 32, 37, 32, 46, 51}};
const LineTable k_191_b = {{62, 65, 67, 22, 74, 78, 83, 87, 92},
                           {63, 10, 68, 71, 75, 79, 84, 88, 93},
                           {4, 12, 69, 72, 76, 80, 85, 89, 94},
                           {64, 66, 70, 73, 77, 81, 86, 90, 95},
                           {8, 8, 21, 21, 32, 82, 32, 91, 51}};
const LineTable k_192_a = {{2, 2, 15, 15, 28, 33, 38, 42, 47},
                           {3, 11, 11, 24, 29, 34, 39, 43, 48},
                           {5, 5, 18, 25, 30, 35, 40, 44, 49},
                           {7, 7, 20, 26, 31, 36, 41, 45, 50},
                           {8, 8, 21, 21, 32, 37, 32, 46, 51}};
const LineTable k_192_b = {{2, 2, 15, 15, 28, 78, 83, 87, 92},
                           {11, 11, 11, 24, 75, 79, 84, 88, 93},
                           {5, 5, 18, 72, 76, 80, 85, 89, 94},
                           {7, 7, 20, 73, 77, 81, 86, 90, 95},
                           {8, 8, 21, 21, 32, 82, 32, 91, 51}};
const LineTable k_form_c = {{138, 143, 148, 153, 255, 255, 255, 255, 158},
                            {140, 145, 150, 155, 255, 255, 255, 255, 160},
                            {139, 144, 149, 154, 255, 255, 255, 255, 159},
                            {141, 146, 151, 156, 255, 255, 255, 255, 161},
                            {142, 147, 152, 157, 255, 255, 255, 255, 162}};

uint8_t member_line(uint8_t member_id, const LineTable& form_a, const LineTable& form_b) {
    int r = -1;
    for (int i = 0; i < 5; i++)
        if (k_line_members[i] == member_id) r = i;
    // Only the five listed members have lines.
    if (r < 0) return k_no_line;
    // The column tables have nine entries, so more than 8 cycles are read as 8.
    const uint8_t d = g_travel_cycles < 8 ? g_travel_cycles : 8;
    const CharacterRecord* record = sys_record_of_id(member_id);
    // A member without a record counts as having no penalty.
    const uint8_t p = record ? record->knockout_count : 0;
    if (sys_test_flag(g_module_flag_blocks[k_module_14], k_flag_after_crossing))
        return k_form_c[r][p < 5 ? k_columns_c[d] : 8];
    uint8_t column = k_columns[d];
    if (p >= 8) column = 8;
    else if (p >= 5 && d < 7) column = 7;
    return (sys_test_flag(g_module_flags, 2) ? form_b : form_a)[r][column];
}

// ---- the pulsing sprite

constexpr int32_t k_pulse_step = 8192;

void pulse_start() {
    ObjectHead& o = *g_current_object;
    o.model_flag = 2;
    o.scale_x = o.scale_y = 0x10000;
    // The frame counter of the pulse; pulse_frame counts it down to 0, which makes 255 frames.
    o.half_mark = 255;
    o.colour_r = 80;
    o.colour_g = 60;
    o.colour_b = 0;
    o.sub_sub_state = 1;
    area_callout_repeat();
}
// One frame of the swell (step > 0) or the shrink; every fourth frame the other one takes over,
// and when the counter runs out the script goes on.
void pulse_frame(int32_t step, uint8_t other) {
    ObjectHead& o = *g_current_object;
    fld_wrap_add_to(o.x, o.velocity_x);
    fld_wrap_add_to(o.scale_x, step);
    fld_wrap_add_to(o.scale_y, step);
    // The count starts at 255, so the first swell lasts 3 frames (254, 253, 252) and each later
    // phase 4. The scale runs from 1.0 up to 1.375, then between 0.875 and 1.375.
    if ((--o.half_mark & 3) == 0) o.sub_sub_state = other;
    if (o.half_mark == 0) {
        // Replaces the phase chosen just above, so a later pulse begins with pulse_start again.
        o.sub_sub_state = 0;
        return;
    }
    area_callout_repeat();
}
void pulse_grow() { pulse_frame(k_pulse_step, 2); }
void pulse_shrink() { pulse_frame(-k_pulse_step, 1); }
// Indexed by sub_sub_state: 0 starts, 1 grows, 2 shrinks. The numbers passed to pulse_frame refer
// to this order.
const AreaRoutine k_pulse[] = {pulse_start, pulse_grow, pulse_shrink};

// ---- callouts

void hold_for_scene() {
    fld_lock_player();
    area_end_npc_behaviour();
    area_callout_advance(1);
}

}  // namespace

// ---- area 191 ----

void area_191_entry() {
    // In module 14 with its flag 5 set, the town is left without its people.
    if (g_event_module == k_module_14 && sys_test_flag(g_module_flags, 5)) return;
    place_townspeople(191);
}

void area_191_choice_00() {
    static const uint16_t k_messages[] = {104};
    area_choice_message_table(k_messages);
}
void area_191_choice_01() {
    area_choice_close();
    // Just the first answer starts the scene; any other closes the window and changes nothing.
    if (g_message_choice == 0) start_scene_at(1, 20);
}
void area_191_choice_02() { area_choice_service(k_town_services); }
void area_191_choice_03() {
    static const uint16_t k_messages[] = {108};
    area_choice_message_table(k_messages);
}
// The answer to the inn's question (routine 53 or 54 at state 1): 2 for the first, 10 for the
// second, 20 for any other.
void area_191_choice_04() {
    area_choice_close();
    area_answer_routine(g_message_choice == 0 ? 2 : g_message_choice == 1 ? 10 : 20);
}
void area_191_choice_05() {
    area_choice_close();
    // The second answer goes to state 30 of the inn's routine, which leaves for area 150 when the
    // message has closed. The third starts the scene, and the first merely closes the window.
    if (g_message_choice == 1) area_lock_routine(k_routine_53, 30);
    else if (g_message_choice == 2) start_scene_at(1, 20);
}

void area_191_callout_00() { hold_for_scene(); }
void area_191_callout_01() {
    hold_for_scene();
    g_scene_step = 2;
    g_scene_substep = 25;
}
void area_191_pulse_sprite() { area_dispatch_local(k_pulse, 4); }

int8_t area_191_step_trigger(int32_t x, int32_t z) { return inn_trigger(x, z, k_routine_53); }

// Resting here ends the cycle, where area 192's routine 54 passes half_cycle instead.
void area_191_event_routine_53() { run_inn(new_cycle); }

void area_191_rest_party() {
    for (CharacterRecord& r : g_character_records) {
        if (!(r.roster & ROSTER_PRESENT)) continue;
        // Filled to the current maximum, not the base one, and knockout_count is left alone, so a
        // rest does not take away the penalty from hunger.
        r.hp = r.current.max_hp;
        r.ap = r.current.max_ap;
        r.status = 0;
    }
    // Party actors carry their own copy of the character record. Without this refresh they would
    // keep the HP, AP and status from before the rest.
    for (int k = 0; k < g_party_count && k < PARTY_ACTOR_COUNT; k++) {
        PartyActor& a = g_party_actors[k];
        if (a.record_index < CHARACTER_RECORD_COUNT) a.character = g_character_records[a.record_index];
    }
}

uint8_t area_191_member_line(uint8_t member_id) { return member_line(member_id, k_191_a, k_191_b); }

void area_191_advance_on_flag119() {
    if (!sys_test_flag(g_global_flags, k_flag_stay)) return;
    new_cycle();
    // The calling object is removed after the new cycle has begun, so it does not stay to begin
    // another.
    fld_deactivate_current();
}

// ---- area 192 ----

void area_192_entry() { place_townspeople(192); }

void area_192_choice_05() {
    area_choice_close();
    // Differs from area 191's version in the routine alone: 54 keeps the half-cycle reset
    // belonging to this town.
    if (g_message_choice == 1) area_lock_routine(k_routine_54, 30);
    else if (g_message_choice == 2) start_scene_at(1, 20);
}

int8_t area_192_step_trigger(int32_t x, int32_t z) { return inn_trigger(x, z, k_routine_54); }

void area_192_event_routine_54() { run_inn(half_cycle); }

uint8_t area_192_member_line(uint8_t member_id) { return member_line(member_id, k_192_a, k_192_b); }

void area_192_reset_on_flag119() {
    if (!sys_test_flag(g_global_flags, k_flag_stay)) return;
    half_cycle();
    fld_deactivate_current();
}

// ---- area 193 ----

void area_193_entry() {
    if (!sys_test_flag(g_global_flags, k_flag_returning)) {
        // The ordinary arrival; the homecoming below leaves the transition alone and brings its
        // own fade.
        g_area_transition = 1;
        return;
    }
    // Back from the crossing: routine 57 takes the party in, the player not locked.
    g_field_draw_flags = 0;
    // State 20 is the first step of area_travel_homecoming. Its last step draws the field again
    // and clears flag 138, so the next entry is an ordinary one.
    g_event_routine = k_routine_57;
    g_event_routine_state = 20;
}

void area_193_choice_00() {
    static const uint16_t k_messages[] = {9, 10, 11, 12, 13, 14};
    area_choice_message_table(k_messages);
}
void area_193_choice_01() {
    static const uint16_t k_messages[] = {15, 16, 17, 14};
    area_choice_message_table(k_messages);
    // The second answer shows message 16 and also starts the scene.
    if (g_message_choice == 1) start_scene_at(1, 0);
}
// The supplies topped up to 16; the sound plays whether or not any could be added.
void area_193_choice_02() {
    static const uint16_t k_messages[] = {24, 35, MESSAGE_NONE};
    area_choice_message_table(k_messages);
    if (g_message_choice != 1) return;
    const uint8_t held = sys_count_item(0, k_refill_item, false);
    // With 5 held, 11 are added. With 16 or more the call is skipped, which also keeps the
    // subtraction from going below zero.
    if (held < k_refill_to) sys_add_item(0, k_refill_item, static_cast<uint8_t>(k_refill_to - held));
    sys_play_sound_effect(k_refill_sound);
}
// The answer to routine 57's question: set out (12), go back (14) or stay (16).
void area_193_choice_04() {
    if (g_message_choice == 0) {
        // The window is not closed here but given the next message; states 12 and 14 wait until
        // the player has finished it.
        g_message_id = 29;
        area_answer_routine(12);
    } else if (g_message_choice == 1) {
        g_message_id = 30;
        area_answer_routine(14);
    } else {
        area_choice_close();
        area_answer_routine(16);
    }
}

void area_193_callout_00() {
    area_end_npc_behaviour();
    // The behaviour ends for any leader, but the lock and the advance of the script need character
    // 7 in front.
    if (area_leader_character() != 7) return;
    fld_lock_player();
    area_callout_advance(1);
}

// The lines along the map's border start the crossing's question.
int8_t area_193_step_trigger(int32_t x, int32_t z) {
    // Exact positions, 1.5 and 51.5 cells on either axis, so a place beside the line does not
    // trigger.
    if (x != 0x18000 && z != 0x18000 && x != 0x338000 && z != 0x338000) return 0;
    area_lock_routine(k_routine_57, 10);
    return 1;
}

void area_193_event_routine_57() {
    // Two separate uses share the routine. States 10 to 16 are the question at the border, with 11
    // waiting for area_193_choice_04; states 20 to 22 are the return from the crossing, started by
    // the entry hook.
    switch (g_event_routine_state) {
    case 10:
        area_open_message(28);
        g_event_routine_state = 11;
        return;
    case 12:
        if (evt_message_open()) return;
        sys_clear_flag(g_global_flags, k_flag_stay);
        fld_unlock_player();
        // Cell 4608 in x and 6143 in z, one cell short of the border that area 189 refuses with
        // message 2. Facing 2 below looks along -z, away from it.
        sys_request_area_change(189, 0x12000000, 0x17FF0000, 2);
        g_field_flags |= k_field_leaving;
        area_travel_start(2);
        end_routine();
        return;
    case 14:
        if (evt_message_open()) return;
        sys_clear_flag(g_global_flags, k_flag_stay);
        fld_unlock_player();
        // Going back leaves the travel counters as they are; they are reset just when the crossing
        // is begun.
        sys_request_area_change(151, 0x160000, 0x150000, 3);
        g_field_flags |= k_field_leaving;
        end_routine();
        return;
    case 16:
        if (evt_message_open()) return;
        // Staying keeps flag 119 as it was, unlike the two departures.
        fld_unlock_player();
        end_routine();
        return;
    case 20:
    case 21:
    case 22: area_travel_homecoming(); return;
    default: return;
    }
}

namespace {

const AreaRoutine k_191_choices[] = {area_191_choice_00, area_191_choice_01, area_191_choice_02,
                                     area_191_choice_03, area_191_choice_04, area_191_choice_05};
const AreaRoutine k_191_callouts[] = {area_191_callout_00, area_191_callout_01, area_191_pulse_sprite};
// Shares area 191's first five handlers. The sixth is its own because it names routine 54.
const AreaRoutine k_192_choices[] = {area_191_choice_00, area_191_choice_01, area_191_choice_02,
                                     area_191_choice_03, area_191_choice_04, area_192_choice_05};
const AreaRoutine k_192_callouts[] = {area_191_callout_00};
// The fourth entry is the towns' service choice, reused here.
const AreaRoutine k_193_choices[] = {area_193_choice_00, area_193_choice_01, area_193_choice_02,
                                     area_191_choice_02, area_193_choice_04};
const AreaRoutine k_193_callouts[] = {area_193_callout_00};

}  // namespace

const AreaCodeTables g_area_191_code = {k_191_choices, area_count(k_191_choices), k_191_callouts,
                                        area_count(k_191_callouts), area_191_entry, area_191_step_trigger};
const AreaCodeTables g_area_192_code = {k_192_choices, area_count(k_192_choices), k_192_callouts,
                                        area_count(k_192_callouts), area_192_entry, area_192_step_trigger};
const AreaCodeTables g_area_193_code = {k_193_choices, area_count(k_193_choices), k_193_callouts,
                                        area_count(k_193_callouts), area_193_entry, area_193_step_trigger};
