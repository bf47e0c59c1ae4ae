// The story core's own global event routines: apprenticeship, travel, message 216, rest and inn,
// world-map information, gene pickup and the warp gate; and object handler 1.
#include <cstdint>

#include "core/data/data_files.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "effects/effects.h"
#include "events/global_events.h"
#include "events/scene_toolkit.h"
#include "field/actors/actor_modes.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "menus/menus.h"
#include "menus/services/service_mode.h"
#include "platform/dispatch.h"

namespace {

// The stored state is signed while the state tables are indexed with an unsigned value, so both
// directions go through these two helpers.
void set_state(uint8_t s) { g_event_routine_state = static_cast<int8_t>(s); }
uint8_t state() { return static_cast<uint8_t>(g_event_routine_state); }


// ---------------------------------------------------------------------------------------------
// Routine 4: the apprenticeship

constexpr int k_dat_apprenticeship = 796;  // "SISYOU.DAT"
constexpr uint16_t k_field_flags_party_frozen = 0x0007;
constexpr int k_apprentice_clut_row = 2;

// Freezes the party before the file is requested. The three bits stay set through the whole screen
// and are cleared in apprentice_finish, once the party's sounds are back.
void apprentice_load() {
    g_field_flags |= k_field_flags_party_frozen;
    sys_load_dat_file(k_dat_apprenticeship);
    set_state(1);
}
// Called again on each step until the load is done. The palette row and the screen's data are
// reset after that, and before the screen first runs.
void apprentice_wait_load() {
    if (!sys_poll_load_done()) return;
    sys_restore_clut_row(k_apprentice_clut_row);
    menu_reset_apprentice_screen();
    set_state(2);
}
// Sets no next state itself, so the routine stays in state 2 until the state is moved on to 3,
// where the sounds are restored.
void apprentice_screen() { menu_run_apprentice_screen(); }
// The screen's file replaced the party's sounds: they come back from the model set's file.
void apprentice_restore_sounds() {
    // The low seven bits of g_party_file are the model set's number, so the bit set here is masked
    // off again when the sound file is chosen.
    g_party_file |= PARTY_FILE_FIELD;
    sys_load_dat_sound_banks(DAT_FIRST_PARTY_MODEL_FILE + (g_party_file & 0x7F));
    set_state(4);
}
void apprentice_finish() {
    if (!sys_poll_load_done()) return;
    g_field_flags &= static_cast<uint16_t>(~k_field_flags_party_frozen);
    evt_finish_event_routine();
}
constexpr uint8_t k_area_screen_ready = 2;
// State 5 is an alternative start: it waits for the area's effect step to reach 2 and then enters
// the normal sequence at state 0.
void apprentice_wait_area() {
    if (g_area_effect_step == k_area_screen_ready) set_state(0);
}

const EventRoutineFn k_apprentice_states[] = {
    apprentice_load, apprentice_wait_load, apprentice_screen, apprentice_restore_sounds, apprentice_finish,
    apprentice_wait_area,
};

// ---------------------------------------------------------------------------------------------
// Routine 5: travel

constexpr uint8_t k_travel_kinds = 6;
// Indexed by the routine parameter, like the destinations below. evt_routine_travel checks the
// range before any step runs, so the steps index both tables without a test.
constexpr uint8_t k_travel_cast_scripts[k_travel_kinds] = {0, 0, 4, 4, 0, 0};
struct TravelDestination {
    uint16_t area;
    int32_t x, z;
    uint8_t entry;  // bit 7: the arrival cast script (entry & 0x7F) of the new area
};
// Positions are 16.16, so 0x110000, 0x590000 is cell 17, 89. An entry of 0x85 means arrival script
// 5. Kinds 1 and 2 share a destination and differ in the cast script, 0 against 4; so do kinds 5
// and 3.
const TravelDestination k_travel_destinations[k_travel_kinds] = {
    {108, 0x110000, 0x590000, 0x85}, {34, 0x340000, 0x430000, 0x81}, {34, 0x340000, 0x430000, 0x81},
    {4, 0x3E0000, 0x50000, 0x81},    {108, 0x110000, 0x590000, 0x85}, {4, 0x3E0000, 0x50000, 0x81},
};
constexpr uint8_t k_travel_cast_done = 0x20;
constexpr uint8_t k_travel_arrived = 0x31;
constexpr uint16_t k_travel_delay = 16;
constexpr uint8_t k_flag_travel_a = 30, k_flag_travel_b = 31;

// Shared by the normal arrival and the rejected parameter, so both travel flags are cleared
// whichever way the routine ends.
void travel_finish() {
    sys_clear_flag(g_global_flags, k_flag_travel_a);
    sys_clear_flag(g_global_flags, k_flag_travel_b);
    evt_finish_event_routine();
}
void travel_lock() {
    if (evt_message_open()) return;
    fld_lock_player();
    set_state(1);
}
void travel_cast() {
    fld_run_cast_script(k_travel_cast_scripts[g_event_routine_param]);
    set_state(2);
}
// The cast script reports through scratch byte 3: 0x20 when the departure is done, and 0x31 after
// the arrival, which travel_arrive waits for.
void travel_wait_cast() {
    if (g_script_scratch[3] != k_travel_cast_done) return;
    g_event_routine_timer = k_travel_delay;
    set_state(3);
}
void travel_leave() {
    // The timer is decremented before the test, so with 16 the area change is requested on the
    // sixteenth call of this step.
    if (--g_event_routine_timer != 0) return;
    const TravelDestination& d = k_travel_destinations[g_event_routine_param];
    sys_request_area_change(d.area, d.x, d.z, d.entry);
    set_state(4);
}
void travel_arrive() {
    if (g_script_scratch[3] != k_travel_arrived) return;
    g_script_scratch[3] = 0;
    travel_finish();
}

const EventRoutineFn k_travel_states[] = {travel_lock, travel_cast, travel_wait_cast, travel_leave, travel_arrive};

// ---------------------------------------------------------------------------------------------
// Routine 6: message 216

constexpr uint16_t k_message_216 = 216;

void message_216_show() {
    fld_lock_player();
    evt_show_message(k_message_216);
    set_state(1);
}
void message_216_wait() {
    if (!evt_message_open()) evt_finish_event_routine();
}

const EventRoutineFn k_message_216_states[] = {message_216_show, message_216_wait};

// ---------------------------------------------------------------------------------------------
// Routine 10: rest and inn

constexpr uint8_t k_fade_out = 0, k_fade_in = 1;
constexpr uint32_t k_stream_rest = 0;

// The three steps from here to rest_fade_in are shared by two sequences, states 0 to 3 and 20 to
// 23. The caller passes the state that follows, which is all that differs.
void rest_fade_out(uint8_t next) {
    fld_lock_player();
    sys_start_fade(k_fade_out);
    set_state(next);
}
void rest_dark(uint8_t next) {
    // The field is switched off and the party restored only after the fade has ended, so neither
    // change is seen. The music is paused before the rest stream starts.
    if (g_fade_busy) return;
    g_field_draw_flags = 0;
    fld_restore_party_records();
    sys_pause_music();
    sys_play_sound_stream(k_stream_rest);
    set_state(next);
}
void rest_fade_in(uint8_t next) {
    // The dark lasts as long as the stream plays. Music and field drawing come back together with
    // the fade in.
    if (!sys_sound_stream_done()) return;
    sys_resume_music();
    sys_start_fade(k_fade_in);
    g_field_draw_flags = FIELD_DRAW_ALL;
    set_state(next);
}
// The inn as an event service: free, without a price question. The module and this routine
// stand still while game mode 7 runs.
void open_event_inn() {
    evt_open_event_inn();
    set_state(7);
}

void rest_0() { rest_fade_out(1); }
void rest_1() { rest_dark(2); }
void rest_2() { rest_fade_in(3); }
void rest_3() {
    if (!g_fade_busy) set_state(10);
}
void rest_5() {
    if (evt_message_open()) return;
    fld_lock_player();
    set_state(6);
}
void rest_6() { open_event_inn(); }
// The game mode returning to the field is the sign that the inn has closed; the sequence then
// joins the closing message at state 10.
void rest_7() {
    if (g_game_mode == GAME_MODE_FIELD) set_state(10);
}
// The parameter is read here for the first time, at the end of the rest, so it must keep its value
// until then. With REST_PARAM_NO_MESSAGE nothing opens and rest_11 ends the routine on its first
// call.
void rest_10() {
    if (g_event_routine_param != REST_PARAM_NO_MESSAGE) evt_show_message(g_event_routine_param);
    set_state(11);
}
void rest_11() {
    if (!evt_message_open()) evt_finish_event_routine();
}
void rest_20() { rest_fade_out(21); }
void rest_21() { rest_dark(22); }
void rest_22() { rest_fade_in(23); }
void rest_23() {
    if (!g_fade_busy) open_event_inn();
}

// There are three ways in. State 0 rests and goes on to 10; state 5 waits for a message and opens
// the inn; state 20 rests and then opens the inn. The inn paths meet at 7, and everything ends
// through 10 and 11. Null slots are state numbers without a step.
const EventRoutineFn k_rest_states[] = {
    rest_0,  rest_1,  rest_2,  rest_3,  nullptr, rest_5,  rest_6,  rest_7,  nullptr, nullptr, rest_10, rest_11,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, rest_20, rest_21, rest_22, rest_23,
};

// ---------------------------------------------------------------------------------------------
// Routine 44: gene pickup

constexpr uint16_t k_text_first_gene_name = 16754;
constexpr int k_gene_name_bytes = 8;
constexpr uint16_t k_message_gene_found = 250;
constexpr uint32_t k_stream_gene = 9;

// Waits for an earlier message to close before doing anything. The parameter is the gene number:
// gene 3 sets record flag 3 and takes text 16757 as its name. A number beyond the record flags
// sets no flag but still shows the message.
void gene_show() {
    if (evt_message_open()) return;
    const uint8_t g = g_event_routine_param;
    if (g < RECORD_FLAG_COUNT) sys_set_flag(g_record_flags, g);
    sys_copy_text(g_name_strings[0], sys_system_text(static_cast<uint16_t>(k_text_first_gene_name + g)),
                  k_gene_name_bytes);
    evt_show_system_message(k_message_gene_found);
    sys_pause_music();
    sys_play_sound_stream(k_stream_gene);
    set_state(1);
}
void gene_remove_object() {
    // Both the stream and the message must be finished. Resuming the music earlier would cut into
    // the stream, and the object would vanish while the message is still open.
    if (!sys_sound_stream_done() || evt_message_open()) return;
    sys_resume_music();
    // The gene object is the actor last talked to; without one nothing leaves the field.
    if (g_talked_actor) g_talked_actor->head.flags = 0;
    evt_finish_event_routine();
}

const EventRoutineFn k_gene_states[] = {gene_show, gene_remove_object};

// ---------------------------------------------------------------------------------------------
// Routine 55: the warp gate

constexpr uint8_t k_item_gate_pass = 87;
constexpr uint16_t k_message_gate = 32, k_message_gate_with_pass = 33;
constexpr uint8_t k_flag_first_gate = 246, k_flag_last_gate = 255;
constexpr uint16_t k_gate_last_area = 185, k_gate_default_area = 175;
constexpr int32_t k_gate_x = 0x430000, k_gate_z = 0x160000;
constexpr uint8_t k_gate_entry = 4;
constexpr uint16_t k_field_flag_exit = 0x40;

void gate_ask() {
    fld_lock_player();
    // Holding the pass changes which message is shown, 33 instead of 32; the state that follows is
    // the same.
    evt_show_message(sys_count_item(0, k_item_gate_pass, false) ? k_message_gate_with_pass : k_message_gate);
    set_state(1);
}
// No step of this table sets state 2. If the message closes while the state is still 1, the warp
// was not chosen and the routine ends.
void gate_cancelled() {
    if (!evt_message_open()) evt_finish_event_routine();
}
// The highest of the ten gate flags names the destination.
uint16_t gate_destination() {
    // Flags 246 to 255 map to areas 176 to 185, and the search runs downward so the highest set
    // flag wins. With 248 and 250 both set, the result is 185 - 5 = 180. With none set it is area
    // 175.
    for (int f = k_flag_last_gate; f >= k_flag_first_gate; --f) {
        if (sys_test_flag(g_global_flags, static_cast<uint8_t>(f)))
            return static_cast<uint16_t>(k_gate_last_area - (k_flag_last_gate - f));
    }
    return k_gate_default_area;
}
void gate_warp() {
    if (evt_message_open()) return;
    const ObjectHead& leader = g_party_actors[0].head;
    // The leader's position and the current area are saved before the area change is requested,
    // while they still describe the gate. evt_check_return_warp sends the party back to this
    // point.
    g_return_point.x = leader.x;
    g_return_point.z = leader.z;
    g_return_point.area = g_area_number;
    sys_request_area_change(gate_destination(), k_gate_x, k_gate_z, k_gate_entry);
    g_field_flags |= k_field_flag_exit;
    evt_finish_event_routine();
}

const EventRoutineFn k_gate_states[] = {gate_ask, gate_cancelled, gate_warp};

}  // namespace

// The five routines with state tables are each called once per story step and run the one step
// that matches the current state, so a wait is simply a step that returns without changing the
// state.
void evt_routine_apprentice() { dispatch(k_apprentice_states, state()); }

void evt_routine_travel() {
    // Only six journeys are known: another parameter ends the routine as its arrival would.
    if (g_event_routine_param >= k_travel_kinds) {
        travel_finish();
        return;
    }
    dispatch(k_travel_states, state());
}

void evt_routine_show_message_216() { dispatch(k_message_216_states, state()); }

void evt_routine_rest() { dispatch(k_rest_states, state()); }

// This routine has no state table here; fx_run_world_map_info works with the same routine state
// and ends the routine itself.
void evt_routine_world_map_info() { fx_run_world_map_info(); }

void evt_routine_gene_pickup() { dispatch(k_gene_states, state()); }

void evt_routine_warp_gate() { dispatch(k_gate_states, state()); }

int8_t evt_object_handler_01(FieldActor*, uint8_t*) {
    g_script_scratch[0] = 240;
    return 0;
}
