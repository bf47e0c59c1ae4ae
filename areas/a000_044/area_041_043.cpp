// Areas 41 to 43: area 41's scenes, glide, reward and the teacher paid in items; area 42's timed
// circuit of talks (routine 7) with its prize and the course exits that cancel it; area 43's
// vanishing person and the switch that lights the cell object.
#include "areas/a000_044/area_040_044.h"

#include <cstdio>
#include <iterator>

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/data/area_state.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "core/ui/text.h"
#include "effects/effects.h"
#include "events/scene_toolkit.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/cell_objects.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "menus/menus.h"
#include "platform/random.h"

// Moves areas 41 to 43 along by small states kept in objects, flags and the event routine. In area
// 42, callout 0 starts routine 7 in state 10 with the clock running, and callouts 2 to 5 record
// the people reached. The last of them makes the circuit check lock the player, choose the prize
// and restart the routine in state 0, which shows the final time and moves the view before it
// unlocks. Glide and vanish are lists of steps picked by the object's sub_sub_state; a step that
// asks for a repeat is run again, and the last one does not ask.
uint8_t g_area_042_prize;

namespace {

ObjectHead& self() { return *g_current_object; }

// ---- area 41 ----

const uint16_t k_041_answers[] = {84, MESSAGE_NONE};
constexpr uint8_t k_reward_item_41 = 40;
constexpr uint8_t k_reward_flag_41 = 6;
constexpr uint16_t k_reward_sound = 262;
constexpr uint8_t k_teacher_41 = 10;
// The teacher's fee: one each of these items.
const uint8_t k_fee_items_41[] = {73, 63, 39, 29};
const AreaCellCode k_041_cells[] = {{64, 40, 0}, {64, 39, 0}};
// Handlers 59 and 60 by talk handler: the flag each sets.
constexpr uint8_t k_first_flag_handler_41 = 59;
const uint8_t k_handler_flags_41[] = {131, 132};
constexpr uint16_t k_handler_sound_41 = 513;

// The glide: 16384 a frame along x for 24 frames (6 cells), the glow up by 2 for 8 frames and
// down by 2 for the last 8.
constexpr int32_t k_glide_speed = 16384;
constexpr int8_t k_glow_step = 2;

// Leaves a code in scratch byte 1 beside the script it runs: the answers of choices 0 and 1 leave
// 10, 20, 30 or 40.
void scene_answer_41(uint8_t cast_script, uint8_t code) {
    fld_run_cast_script(cast_script);
    g_script_scratch[1] = code;
}

void glow(int8_t d) { area_shift_member_palette(d); }

void glide_step() { self().x = fx_wrap_add(self().x, self().velocity_x); }

// One counted glide frame: the state after the count runs out, with its count.
void glide_count(uint8_t next, uint8_t count) {
    // The count is reloaded in the same frame that changes the state, so the next step finds its
    // own length ready. The repeat is asked for in both cases.
    if (--self().half_mark == 0) {
        self().half_mark = count;
        self().sub_sub_state = next;
    }
    area_callout_repeat();
}

// ---- area 42 ----

constexpr uint8_t k_routine_7 = 7;
constexpr uint8_t k_flag_running = 11;
constexpr uint8_t k_flag_finished = 17;
constexpr uint8_t k_flag_first_person = 18;  // 18..21: the four people reached
constexpr uint16_t k_player_circuit = 0x0020;
constexpr uint16_t k_circuit_frames = 900;
constexpr uint8_t k_finish_frames = 60;  // the final time shown
constexpr uint8_t k_prize_flag_first = 92;  // found flags 92..94, one per prize
constexpr uint8_t k_prizes = 3;
const uint16_t k_042_answers[] = {11, 12, 13, 14};

// The hidden object of each prize (placement kind 9): its found flag and bytes 10 and 11.
const uint8_t k_042_prize_records[k_prizes][13] = {
    {0x90, 0x00, 0x4B, 0x00, 0x01, 0x15, 0x00, 0x19, 92, 5, 0, 0x00, 0x00},
    {0x90, 0x00, 0x4B, 0x00, 0x01, 0x15, 0x00, 0x19, 93, 8, 0, 0x00, 0x00},
    {0x90, 0x00, 0x4B, 0x00, 0x01, 0x15, 0x00, 0x19, 94, 10, 3, 0x00, 0x00},
};

// The time panel and its text.
constexpr int16_t k_panel_x = 124, k_panel_y = 46, k_panel_w = 72, k_panel_h = 17;
constexpr uint16_t k_time_x = 130, k_time_y = 48;
constexpr uint8_t k_time_chars = 5;
constexpr int k_blink_seconds = 10;

// The view's moves at the finish: to the course, the pans down and back, to the leader.
constexpr int32_t k_view_x_42 = 0x150000, k_view_z_42 = 0x190000;
constexpr int16_t k_view_speed_42 = 64;
constexpr int16_t k_tilt_down_42 = -770, k_tilt_back_42 = -682;
constexpr uint8_t k_pan_frames_42 = 16;

// The id is checked against the table's size before it is used as an index.
bool right_leader() {
    const uint8_t id = g_party_actors[0].character.character_id;
    return id < CHARACTER_ID_COUNT && g_character_slot_of_id[id] == 1;
}

bool flag(uint8_t n) { return sys_test_flag(g_global_flags, n); }

void draw_time(int hundredths_extra, uint8_t attribute) {
    const int seconds = g_event_routine_timer / 30;
    // Frames become hundredths in whole numbers: 100 frames left are 3 seconds and 10 * 10 / 3 =
    // 33, shown as 03.33. The largest remainder, 29, gives 96, so an extra of up to 3 stays within
    // two digits.
    const int hundredths = (g_event_routine_timer % 30) * 10 / 3 + hundredths_extra;
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d", seconds, hundredths);
    area_075_draw_panel(k_panel_x, k_panel_y, k_panel_w, k_panel_h, 0);
    sys_draw_text(k_time_x, k_time_y, attribute, k_time_chars, reinterpret_cast<const uint8_t*>(text));
}

// Leaves the flags and the player's circuit bit alone; callers clear those themselves.
void end_circuit_routine() {
    g_event_routine = 0;
    g_event_routine_state = 0;
    g_event_routine_timer = 0;
}

void clear_people_flags() {
    for (uint8_t i = 0; i < 4; i++) sys_clear_flag(g_global_flags, static_cast<uint8_t>(k_flag_first_person + i));
}

void view_to(int32_t x, int32_t z) {
    g_view_target_x = x;
    g_view_target_z = z;
    g_view_scroll_speed = k_view_speed_42;
}

// The prize of a circuit finished with the found flag of its grade already set: the hidden
// object already there shows itself opened.
void show_found_prize() {
    for (FieldActor& a : g_field_actors) {
        const ObjectHead& h = a.head;
        if (!(h.flags & OBJ_ACTIVE) || h.kind != ACTOR_KIND_CHEST) continue;
        // For these objects the slot field is compared with the found flag numbers, 92 to 94, not
        // with an actor index.
        if (h.slot < k_prize_flag_first || h.slot >= k_prize_flag_first + k_prizes) continue;
        ObjectHead* object = g_current_object;
        FieldActor* actor = g_current_field_actor;
        // The animation call takes its object from the two globals, so they point at the chest for
        // the call and are put back afterwards for the callout still running.
        g_current_object = &a.head;
        g_current_field_actor = &a;
        fld_set_animation(1);
        g_current_object = object;
        g_current_field_actor = actor;
        return;
    }
}

void reach_person(uint8_t n) {
    area_end_npc_behaviour();
    const uint8_t f = static_cast<uint8_t>(k_flag_first_person + n);
    // A person already reached is not counted twice, and the check runs just after a new flag is
    // set.
    if (right_leader() && !flag(f)) {
        sys_set_flag(g_global_flags, f);
        area_042_check_circuit();
    }
    // With no circuit running the talk script is moved on by one; during a circuit its program
    // counter stays where it is.
    if (!flag(k_flag_running) && g_script_context)
        g_script_context->program_counter = static_cast<uint16_t>(g_script_context->program_counter + 1);
}

// ---- area 43 ----

constexpr uint8_t k_kind_043 = 55;
constexpr uint16_t k_model_043 = 100;
constexpr uint16_t k_sheet_043 = 445;
constexpr int32_t k_scale_043 = 57344;
constexpr uint8_t k_vanish_colour = 192;  // signed -64, down by 2 to 128 (-128): 32 frames
constexpr int32_t k_vanish_growth = 2048;
constexpr uint8_t k_flag_043 = 127;
constexpr uint16_t k_sound_043 = 259;

// The slot is kept on the actor because the last vanish step needs it to stop the effect.
void keep_palette_effect(ObjectHead& o) {
    const uint8_t slot = sys_start_palette_effect(&o, 0, 0, 0, 1);
    if (g_current_field_actor) g_current_field_actor->palette_slot = slot;
}

}  // namespace

// ---- area 41 ----

void area_041_choice_00() {
    area_choice_close();
    if (g_message_choice == 0) scene_answer_41(1, 10);
    else scene_answer_41(2, 20);
}
void area_041_choice_01() {
    area_choice_close();
    if (g_message_choice == 0) {
        scene_answer_41(3, 30);
        return;
    }
    fld_run_cast_script(4);
    // With its flags at 0 the talked actor is no longer active, so it leaves the scene on this
    // answer.
    if (g_talked_actor) g_talked_actor->head.flags = 0;
    g_script_scratch[1] = 40;
}
// The reward is marked given only when the item was taken.
void area_041_choice_03() {
    // Answer 0 shows message 84 and the other answer none. The reward below follows for answer 0
    // while the module flag is still clear.
    area_choice_message_table(k_041_answers);
    if (g_message_choice != 0 || sys_test_flag(g_module_flags, k_reward_flag_41)) return;
    sys_play_sound_effect(k_reward_sound);
    if (area_add_reward_item(0, k_reward_item_41, 1)) area_callout_module_flag(true, k_reward_flag_41);
}
void area_041_choice_04() {
    if (g_message_choice != 0) {
        g_message_id = 100;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
        return;
    }
    // The whole fee is checked before anything is removed. With three of the four items the player
    // gets message 99 and loses nothing.
    for (uint8_t id : k_fee_items_41) {
        if (sys_count_item(0, id, false) != 0) continue;
        g_message_id = 99;
        g_apprentice_state = APPRENTICE_STATE_DECLINED;
        return;
    }
    for (uint8_t id : k_fee_items_41) sys_remove_item(0, id, 1);
    g_message_id = 98;
}
void area_041_choice_07() { area_choice_teacher(MESSAGE_NONE, 100); }

// First of the 24 frames. It sets the speed that the later steps reuse and counts itself, so 7
// frames are left for step 1 to complete the 8 of rising glow.
void area_041_glide_0() {
    ObjectHead& o = self();
    o.velocity_x = k_glide_speed;
    glide_step();
    glow(k_glow_step);
    o.half_mark = 7;
    o.sub_sub_state = 1;
    area_callout_repeat();
}
void area_041_glide_1() {
    glide_step();
    glow(k_glow_step);
    glide_count(2, 8);
}
// Frames 9 to 16: movement alone, with the glow held at its height of 16.
void area_041_glide_2() {
    glide_step();
    glide_count(3, 8);
}
void area_041_glide_3() {
    glide_step();
    glow(-k_glow_step);
    // The eight steps of -2 cancel the 16 added at the start. On the last frame no repeat is asked
    // for, and state 0 makes the next use start from the beginning.
    if (--self().half_mark != 0) {
        area_callout_repeat();
        return;
    }
    self().sub_sub_state = 0;
}

namespace {
const AreaRoutine k_041_glide[] = {area_041_glide_0, area_041_glide_1, area_041_glide_2, area_041_glide_3};
}  // namespace

void area_041_callout_02() { area_dispatch_local(k_041_glide, 4); }
void area_041_callout_03() { area_callout_set_cells(k_041_cells); }
void area_041_callout_04() { area_callout_view_script(8); }

int8_t area_041_object_handler_29(FieldActor*, uint8_t*) {
    fld_lock_player();
    // The lock comes before the routine starts; the routine gets teacher 10 as its parameter.
    area_start_routine(EVENT_ROUTINE_APPRENTICE, 0, k_teacher_41);
    return 0;
}

int8_t area_041_object_handler_59(FieldActor* actor, uint8_t* global_flags) {
    // Handler 60 gives index 1 and flag 132. A null actor gives 2, and a handler below 59 wraps to
    // a huge unsigned value; both fail the bound check, so no flag is set but the sound still
    // plays.
    const unsigned i = actor ? static_cast<unsigned>(actor->script.talk_handler - k_first_flag_handler_41) : 2u;
    if (i < std::size(k_handler_flags_41)) sys_set_flag(global_flags, k_handler_flags_41[i]);
    sys_play_sound_effect(k_handler_sound_41);
    return 0;
}

// ---- area 42 ----

void area_042_entry() {
    if (g_area_entry_zone == 0) {
        // After a finished circuit the prize chosen by its grade is kept. Otherwise the first
        // prize not yet found is offered: with flag 92 set and 93 clear, n is 1. The loop stops at
        // 2, so the last prize is used even when it was found before.
        if (!flag(k_flag_finished)) {
            uint8_t n = 0;
            while (n < k_prizes - 1 && sys_test_flag(g_chest_flags, static_cast<uint8_t>(k_prize_flag_first + n))) n++;
            g_area_042_prize = n;
        }
        const uint8_t slot = fld_find_free_actor();
        // The prize number is checked before it indexes the three records.
        if (slot < FIELD_ACTOR_COUNT && g_area_042_prize < k_prizes) {
            g_field_actors[slot].head.flags = OBJ_ACTIVE;
            fld_create_actor_in_slot(slot, fld_create_kind9_actor, k_042_prize_records[g_area_042_prize]);
        }
    } else if (g_area_entry_zone == 1) {
        const uint8_t slot = evt_spawn_effect(40);
        // 255 means that no effect was made, so there is no object to fill in.
        if (slot == 255) return;
        EffectObject& e = g_effect_objects[slot];
        e.kind = 2;
        // As 16.16 values these four words are 65.5, 16.5, 77.5 and 16.5, the middles of cells.
        e.velocity_x = 0x418000;
        e.velocity_z = 0x108000;
        e.carrier = 0x4D8000;
        e.carrier_offset = 0x108000;
    }
}

void area_042_choice_00() { area_choice_message_table(k_042_answers); }

void area_042_callout_00() {
    area_end_npc_behaviour();
    // The finished flag blocks a new start until a course exit clears it. A circuit lost on time
    // leaves it clear, so the talk can start another one.
    if (!right_leader() || flag(k_flag_running) || flag(k_flag_finished)) return;
    sys_set_flag(g_global_flags, k_flag_running);
    g_player_flags |= k_player_circuit;
    g_event_routine = k_routine_7;
    g_event_routine_state = 10;
    g_event_routine_timer = k_circuit_frames;
}
void area_042_callout_01() {
    if (g_current_field_actor)
        sys_clear_flag(g_global_flags, static_cast<uint8_t>((g_current_field_actor->behaviour & 0x7F) + 16));
}
void area_042_callout_02() { reach_person(0); }
void area_042_callout_03() { reach_person(1); }
void area_042_callout_04() { reach_person(2); }
void area_042_callout_05() { reach_person(3); }

int area_042_check_circuit() {
    for (uint8_t i = 0; i < 4; i++)
        if (!flag(static_cast<uint8_t>(k_flag_first_person + i))) return 0;
    // Keeps a finished circuit from being finished and graded again.
    if (flag(k_flag_finished)) return 0;
    fld_lock_player();
    // State 0 leaves the timer standing, so the time left can be graded here and shown for the 60
    // frames passed as the parameter.
    area_start_routine(k_routine_7, 0, k_finish_frames);
    const int seconds = g_event_routine_timer / 30;
    // Whole seconds decide: 180 frames left are 6 seconds and grade 2, 179 are 5 and grade 1, 149
    // are 4 and grade 0.
    const uint8_t grade = seconds > 5 ? 2 : seconds == 5 ? 1 : 0;
    g_area_042_prize = grade;
    // A prize of this grade found earlier must not look unopened, so its chest is switched to the
    // other animation at once.
    if (sys_test_flag(g_chest_flags, static_cast<uint8_t>(k_prize_flag_first + grade))) show_found_prize();
    return 1;
}

void area_042_event_routine_07() {
    switch (g_event_routine_state) {
    case 10: {
        const int seconds = g_event_routine_timer / 30;
        // The random 0 to 3 fills the gap between frames, which are about 3 hundredths apart, so
        // the last digit seems to run. Below 300 frames the attribute switches between 0 and 2
        // every 4 frames.
        draw_time(plat_rand() & 3, seconds < k_blink_seconds ? static_cast<uint8_t>((g_event_routine_timer >> 1) & 2) : 0);
        // The zero is drawn once before the circuit is lost, as the timer is tested after drawing.
        if (g_event_routine_timer != 0) {
            g_event_routine_timer--;
            return;
        }
        // Time is up: the circuit is lost, the player was never locked.
        sys_clear_flag(g_global_flags, k_flag_running);
        clear_people_flags();
        g_player_flags &= static_cast<uint16_t>(~k_player_circuit);
        end_circuit_routine();
        return;
    }
    case 0:
        // In this state the parameter counts down the frames of the final time; from state 2 on it
        // holds the handle of the camera pan.
        if (g_event_routine_param != 0) {
            draw_time(0, g_event_routine_timer / 30 < k_blink_seconds ? TEXT_HIGHLIGHT : TEXT_NORMAL);
            g_event_routine_param--;
            return;
        }
        view_to(k_view_x_42, k_view_z_42);
        g_event_routine_state = 2;
        return;
    case 1:
        view_to(k_view_x_42, k_view_z_42);
        g_event_routine_state = 2;
        return;
    case 2:
        // The pan waits until the view has arrived, so the two movements do not overlap.
        if (g_view_scrolling != 0) return;
        g_view_scroll_speed = 0;
        g_event_routine_param = evt_start_camera_pan(k_tilt_down_42, g_view_middle_angle, g_view_yaw, k_pan_frames_42);
        g_event_routine_state = 3;
        return;
    case 3:
        if (!evt_effect_ended(g_event_routine_param)) return;
        // The finished flag is set before the wait in state 9, which ends when something else
        // changes the state to 4.
        sys_set_flag(g_global_flags, k_flag_finished);
        g_event_routine_state = 9;
        return;
    case 4:  // a scene moves the routine on from 9
        g_event_routine_param = evt_start_camera_pan(k_tilt_back_42, g_view_middle_angle, g_view_yaw, k_pan_frames_42);
        g_event_routine_state = 5;
        return;
    case 5:
        if (!evt_effect_ended(g_event_routine_param)) return;
        view_to(g_party_actors[0].head.x, g_party_actors[0].head.z);
        g_event_routine_state = 6;
        return;
    case 6:
        if (g_view_scrolling != 0) return;
        // The running flag is held through the whole finish and cleared here together with the
        // lock, the circuit bit and the routine. The finished flag stays set.
        sys_clear_flag(g_global_flags, k_flag_running);
        fld_unlock_player();
        g_player_flags &= static_cast<uint16_t>(~k_player_circuit);
        g_view_scroll_speed = 0;
        end_circuit_routine();
        return;
    default: return;  // 9: waits for the scene
    }
}

int8_t area_042_step_trigger(int32_t x, int32_t z) {
    const int32_t tx = x >> 16;
    // z must match exactly, in the middle of row 48 (0x308000) or row 54 (0x368000), while x may
    // lie anywhere in the cells named. Other positions change nothing.
    const bool exit = (z == 0x308000 && tx >= 123 && tx <= 124) || (z == 0x368000 && tx >= 29 && tx <= 31);
    if (!exit) return 0;
    sys_clear_flag(g_global_flags, k_flag_finished);
    sys_clear_flag(g_global_flags, k_flag_running);
    clear_people_flags();
    g_player_flags &= static_cast<uint16_t>(~k_player_circuit);
    // Another routine that happens to be running at the exit is left alone.
    if (g_event_routine == k_routine_7) end_circuit_routine();
    return 0;
}

// ---- area 43 ----

void area_043_vanish_start() {
    ObjectHead& o = self();
    keep_palette_effect(o);
    o.flags |= OBJ_SEMI_TRANSPARENT;
    o.colour_r = o.colour_g = o.colour_b = k_vanish_colour;
    o.blend_mode = 1;
    o.model_flag = 2;  // scaled by its scale words
    o.sub_sub_state = 1;
    area_callout_repeat();
}
void area_043_vanish_step() {
    ObjectHead& o = self();
    const bool gone = area_fade_colour_bytes(o, -128, -2);
    // Over the 32 frames of the fade the growth adds up to 32 * 2048 = 65536 on each axis. It is
    // applied on the last frame too, before the object is hidden.
    o.scale_x = fx_wrap_add(o.scale_x, k_vanish_growth);
    o.scale_y = fx_wrap_add(o.scale_y, k_vanish_growth);
    if (!gone) {
        area_callout_repeat();
        return;
    }
    if (g_current_field_actor) sys_stop_palette_effect(g_current_field_actor->palette_slot);
    o.flags |= OBJ_HIDDEN;
    // Back to 0, so a later run of the callout begins with the start step.
    o.sub_sub_state = 0;
}

namespace {
const AreaRoutine k_043_vanish[] = {area_043_vanish_start, area_043_vanish_step};
}  // namespace

void area_043_callout_00() { area_dispatch_local(k_043_vanish, 4); }
void area_043_callout_01() {
    if (!g_current_object) return;
    const ObjectHead& o = self();
    AreaEffectSpawn spawn{};
    spawn.kind = k_kind_043;
    // The mask names the fields filled in below. The height is 128 in 16.16 above the object's
    // own.
    spawn.fields = AREA_FX_POSITION | AREA_FX_PARAM | AREA_FX_TIMER;
    spawn.x = o.x;
    spawn.z = o.z;
    spawn.height = fx_wrap_add(o.height, 0x800000);
    spawn.param = 0;
    spawn.timer = 1;
    // The model is set after the spawn, and skipped when no effect came back.
    if (EffectObject* e = area_callout_spawn_effect(spawn, false)) e->model_id = k_model_043;
}
void area_043_callout_02() {
    if (!g_current_object) return;
    ObjectHead& o = self();
    // Old palette effects are stopped before the new one starts further down; the other way round
    // would stop the new one as well.
    sys_stop_object_palette_effects(&o);
    fld_set_sprite_sheet(k_sheet_043);
    fld_set_animation(0);
    o.variant = 0;
    o.scale_x = o.scale_y = k_scale_043;
    keep_palette_effect(o);
    o.blend_mode = 1;
    o.colour_r = o.colour_g = o.colour_b = 20;
    o.depth_bias = 3;
}

int8_t area_043_object_handler_58(FieldActor*, uint8_t* global_flags) {
    sys_set_flag(global_flags, k_flag_043);
    fld_cell_state_on(68, 11);
    sys_play_sound_effect(k_sound_043);
    return 0;
}

// ---- the tables ----

namespace {

// The index is the choice number, so the repeated entry gives choices 7 and 8 one handler.
// Inserting an entry would renumber those after it.
const AreaRoutine k_041_choices[] = {
    area_041_choice_00, area_041_choice_01, area_choice_offer_rest, area_041_choice_03,
    area_041_choice_04, area_choice_apprentice_option_3, area_choice_apprentice_option_5,
    area_041_choice_07, area_041_choice_07, area_choice_offer_services,
};
const AreaRoutine k_041_callouts[] = {area_callout_camera_z_low, area_callout_camera_z_reset, area_041_callout_02,
                                      area_041_callout_03, area_041_callout_04};

const AreaRoutine k_042_choices[] = {area_042_choice_00};
const AreaRoutine k_042_callouts[] = {area_042_callout_00, area_042_callout_01, area_042_callout_02,
                                      area_042_callout_03, area_042_callout_04, area_042_callout_05};

const AreaRoutine k_043_callouts[] = {area_043_callout_00, area_043_callout_01, area_043_callout_02};

}  // namespace

// Area 41 names neither an entry hook nor a step trigger; area 42 needs both, to place its prize
// and to cancel the circuit at the exits.
const AreaCodeTables g_area_041_code = {.choice_handlers = k_041_choices,
                                        .choice_handler_count = area_count(k_041_choices),
                                        .routines = k_041_callouts,
                                        .routine_count = area_count(k_041_callouts)};
const AreaCodeTables g_area_042_code = {.choice_handlers = k_042_choices,
                                        .choice_handler_count = area_count(k_042_choices),
                                        .routines = k_042_callouts,
                                        .routine_count = area_count(k_042_callouts),
                                        .entry_hook = area_042_entry,
                                        .step_trigger = area_042_step_trigger};
const AreaCodeTables g_area_043_code = {.routines = k_043_callouts, .routine_count = area_count(k_043_callouts)};
