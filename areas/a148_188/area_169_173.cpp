// Areas 169 to 173: the healing springs of 169 and 171 (routines 47 and 48), area 170's warp
// squares, panel scene, chest and reversed-pad stretch (routine 37), area 171's passage for
// member 5, area 172's falling, fading and shaking actors with its screen wipe (kind 165) and
// routine 35, and area 173's exit scene (routine 38). The belts of 169 and 171 are
// areas/fixtures/conveyors.cpp.
#include "areas/a148_188/area_169_173.h"

#include "areas/a148_188/ride_scene.h"
#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/flow/transitions.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "events/modules/story_area_names.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/map/cell_objects.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/party/party_roster.h"
#include "field/story_names.h"
#include "platform/input.h"
#include "platform/packets.h"

namespace {

// Steps short field scenes as state machines kept in g_event_routine and g_event_routine_state.
// Triggers, choice answers and object handlers pick a routine and its first state; the routine
// does one state's work per call until both globals are cleared. Cast scripts meet the routines in
// g_script_scratch[3], where a routine waits for a cue before it goes on. Scenes that cross an
// area change leave a global flag or a routine state behind for the far side. Actor effects
// instead repeat their callout, with sub_sub_state choosing the step that runs next.
constexpr uint8_t k_spring_flag = 116;
constexpr uint16_t k_player_flags_170 = 0x1010;

// Does not unlock the player: a state that gives control back calls fld_unlock_player before this.
void end_routine() {
    g_event_routine = 0;
    g_event_routine_state = 0;
}


// 255 stands for no current member, so a comparison with a real id such as 2 simply fails.
uint8_t running_character() {
    return g_party_member_current ? g_party_member_current->character.character_id : 255;
}

bool member_in_party(uint8_t id) {
    for (uint8_t k = 0; k < PARTY_ACTOR_COUNT; k++)
        if (const PartyActor* p = area_party_slot(k); p && p->character.character_id == id) return true;
    return false;
}

// Kind 146 over the field actor that runs the callout: its sprite moved by (0, dy) on `layer`.
void spawn_sprite_offset(int16_t dy, uint8_t layer) {
    EffectObject* e = fx_spawn_effect(146);
    if (!e) return;
    e->mode = 0;
    e->screen_x = 0;
    e->screen_y = dy;
    e->layer = layer;
    e->parameter = area_field_actor_index();
}

// ---- the springs ----

// One frame of a spring, routines 47 and 48 alike: fade out, restore, fade in, say so, and mark
// the spring used for this visit once the message has closed.
void run_spring() {
    // Each wait returns without changing the state, so the same case is tried again on the next
    // call. The records are restored after the first fade has finished and before the second
    // begins.
    switch (g_event_routine_state) {
    case 0:
        sys_start_fade(8);
        g_event_routine_state = 1;
        return;
    case 1:
        if (g_fade_busy != 0) return;
        sys_play_sound_effect(514);
        fld_restore_party_records();
        sys_start_fade(9);
        g_event_routine_state = 2;
        return;
    case 2:
        if (g_fade_busy != 0) return;
        area_open_message(1);
        g_event_routine_state = 3;
        return;
    case 3:
        if (evt_message_open()) return;
        fld_unlock_player();
        // Without this flag spring_arrival would start the spring again on the next arrival check
        // in the same zone.
        sys_set_flag(g_global_flags, k_spring_flag);
        end_routine();
        return;
    default: return;
    }
}

// Both springs share flag 116, so each area's entry hook clears it unless the party came in by the
// spring's own zone: 1 in area 169, 3 in area 171.
void clear_spring_unless_zone(uint8_t zone) {
    if (g_area_entry_zone != zone) sys_clear_flag(g_global_flags, k_spring_flag);
}

int8_t spring_arrival(uint8_t zone, uint8_t routine) {
    if (g_area_entry_zone != zone || sys_test_flag(g_global_flags, k_spring_flag)) return 0;
    area_lock_routine(routine, 0);
    return 1;
}

// ---- area 170 ----

constexpr uint8_t k_routine_37 = 37;
// While this is set, area_170_step_trigger ignores both ends of the reversed stretch. Object
// handler 19 clears it and the second zone 5 square sets it.
constexpr uint8_t k_panel_flag = 126;
constexpr uint8_t k_chest_flag = 121;
constexpr uint8_t k_chest_weapon = 75;

// A warp square tested as the outline through its cells' centres: on one of its two z lines
// with the tile x in its three, or on one of its two x lines with the tile z in its three.
struct WarpSquare {
    // The lines are 16.16 positions, while x_from and z_from are whole tiles; on_outline shifts a
    // position down by 16 before it compares it with those.
    int32_t z_lines[2];
    int32_t x_from;
    int32_t x_lines[2];
    int32_t z_from;
};
bool on_outline(const WarpSquare& s, int32_t x, int32_t z) {
    const int32_t tx = x >> 16, tz = z >> 16;
    if ((z == s.z_lines[0] || z == s.z_lines[1]) && tx >= s.x_from && tx < s.x_from + 3) return true;
    return (x == s.x_lines[0] || x == s.x_lines[1]) && tz >= s.z_from && tz < s.z_from + 3;
}
// Lines at z 112.5 and 115.5 and at x 2.5 and 5.5, around tiles x 3 to 5 and z 113 to 115. A
// position must equal a line exactly: x 4, z 112.5 is on the outline. The corner x 2.5, z 112.5 is
// not, as its tiles 2 and 112 lie outside both ranges, but x 5.5, z 115.5 is.
const WarpSquare k_square_zone4 = {{0x708000, 0x738000}, 3, {0x28000, 0x58000}, 113};
const WarpSquare k_square_zone5_a = {{0x8E8000, 0x918000}, 9, {0x88000, 0xB8000}, 143};
const WarpSquare k_square_zone5_b = {{0x8E8000, 0x918000}, 16, {0xF8000, 0x128000}, 143};

// The pad's direction bits (up 1, right 2, down 4, left 8 from bit 12) on the reversed stretch:
// one direction turns to the diagonal clockwise of it, diagonals stay, the rest are dropped.
const uint8_t k_pad_remap[16] = {0, 3, 6, 3, 12, 0, 6, 0, 9, 9, 0, 0, 12, 0, 0, 0};
constexpr uint16_t k_pad_directions = 0xF000;

// The warps of routine 37: the cue in scratch 3, the flag of the square and the place reached.
struct Warp {
    uint8_t cue;
    uint8_t flag;
    int32_t x, z;
    uint8_t entry;
};
// Indexed by state / 5, so the order follows the state numbers of routine 37. Rows go in pairs
// with the same cue and flag: the step trigger starts the first of a pair, a choice the second.
// Places are 16.16, so 0x60000, 0x3F0000 is tile 6, 63.
const Warp k_warps[6] = {{36, 85, 0x60000, 0x3F0000, 130},  {36, 85, 0x40000, 0x750000, 131},
                         {68, 86, 0x100000, 0x5D0000, 134}, {68, 86, 0xA0000, 0x930000, 135},
                         {100, 87, 0x170000, 0x5D0000, 138}, {100, 87, 0x110000, 0x930000, 139}};

// Called again each frame until the script writes the cue. The routine is not ended here: state 30
// carries it over the area change and finishes it on the other side.
void warp_when_cued(const Warp& w) {
    if (g_script_scratch[3] != w.cue) return;
    sys_set_flag(g_global_flags, w.flag);
    sys_request_area_change(170, w.x, w.z, w.entry);
    g_event_routine_state = 30;
}

void routine_37_panel() {
    EffectObject* e = fx_spawn_effect(125);
    if (!e) return;  // tried again next frame: the routine waits on the panel's answer
    e->mode = 0;
    e->screen_x = 100;
    e->screen_y = 100;
    e->kind = static_cast<uint8_t>(g_message_id - 11);
    // State 41 reads this timer as the panel's answer, so a value left from earlier would be taken
    // for one.
    g_event_routine_timer = 0;
    g_event_routine_state = 41;
}

// The pan starts from the current middle angle, and its speed is eight times the chosen entry of
// g_speed_steps.
void routine_37_pan(int16_t speed_step, int32_t x, int32_t z, int16_t tilt, int16_t yaw, uint8_t frames) {
    g_view_scroll_speed = static_cast<int16_t>(8 * g_speed_steps[speed_step]);
    g_view_target_x = x;
    g_view_target_z = z;
    evt_start_camera_pan(tilt, g_view_middle_angle, yaw, frames);
}

// True on the call that brings the timer to 0, and at once if it is 0 already, so the count cannot
// step past 0. A timer of 30 gives true on the 30th call.
bool count_down() { return g_event_routine_timer == 0 || --g_event_routine_timer == 0; }

// Rewrites the top four bits of the held buttons in place and keeps the other twelve, so whatever
// reads g_pad1.now afterwards sees the turned direction. Up with another button, 0x1040, has index
// 1, maps to 3 and becomes 0x3040; up and down together, 0x5040, map to 0 and leave 0x0040.
void remap_pad() {
    const uint16_t held = g_pad1.now;
    const uint16_t directions = k_pad_remap[(held & k_pad_directions) >> 12];
    g_pad1.now = static_cast<uint16_t>((held & ~k_pad_directions) | (directions << 12));
}

// ---- area 171 ----

constexpr uint8_t k_routine_48 = 48;
constexpr uint8_t k_passage_flag = 115;
// Marks the four cells of the shut passage. The step trigger looks for this value, so the open
// list must not use it.
constexpr uint8_t k_passage_attr = 137;
const AreaCellCode k_passage_open[] = {{2, 33, 192}, {2, 34, 192}, {3, 33, 0}, {3, 34, 0}};
const AreaCellCode k_passage_shut[] = {
    {2, 33, k_passage_attr}, {2, 34, k_passage_attr}, {3, 33, k_passage_attr}, {3, 34, k_passage_attr}};

// ---- area 172 ----

constexpr uint8_t k_routine_35 = 35;
// Set by routine 35 just before it requests the area change and cleared by area_172_callout_00.
constexpr uint8_t k_move_flag_172 = 78;
const AreaShakeTable k_shake_172 = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};
// One thirty-second of a tile in 16.16.
constexpr int32_t k_shake_amplitude = 0x800;
// Rounds a position down to a half tile: 0x248800 becomes 0x248000.
constexpr int32_t k_half_cell_mask = ~0x7FFF;

// Needs g_current_object to be set. Callouts 06 and 07 test it before they call colour_on.
ObjectHead& self() { return *g_current_object; }

// A grey of 0 also takes blend mode 0, so colour_on(false, 0) puts the object back to plain
// drawing; any other grey goes into all three channels with blend mode 1.
void colour_on(bool semi, uint8_t grey) {
    ObjectHead& o = self();
    if (semi) o.flags |= OBJ_SEMI_TRANSPARENT;
    else o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
    o.blend_mode = grey ? 1 : 0;
    o.colour_r = o.colour_g = o.colour_b = grey;
}

void fall_start() {
    ObjectHead& o = self();
    o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    colour_on(true, 128);
    o.velocity_x = o.velocity_z = o.vertical_velocity = 0;
    o.work_word = -8;
    // Selects fall_step for the next call, and the repeat keeps the script on this callout so that
    // there is one.
    o.sub_sub_state = 1;
    area_callout_repeat();
}
void fall_step() {
    ObjectHead& o = self();
    if (area_drop_fall()) {
        colour_on(false, 0);
        o.sub_sub_state = 2;
        fld_set_animation(57);
        // The context can be null, so the pause after landing is set only when a script is
        // running.
        if (g_script_context) g_script_context->pause = 4;
    } else {
        area_callout_repeat();
    }
    area_shift_member_palette(-2);  // the member darkens as it falls
    // The bytes climb from 128 by 4, wrap through 0 and stop at 64 after 48 steps. The test is for
    // equality, so the start value and the step must keep hitting 64 exactly.
    if (o.colour_r != 64) {
        o.colour_r = static_cast<uint8_t>(o.colour_r + 4);
        o.colour_g = static_cast<uint8_t>(o.colour_g + 4);
        o.colour_b = static_cast<uint8_t>(o.colour_b + 4);
    }
    // The view follows the falling object; the view actor takes the full fixed-point height, the
    // field view its whole part.
    g_view_actor.head.height = o.height;
    fld_set_view_height(o.height >> 16);
}
const AreaRoutine k_fall[] = {fall_start, fall_step};

void fade_step() {
    ObjectHead& o = self();
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    // As signed bytes the start grey 128 is -128 and the target -64 is byte 192. Once the helper
    // reports the end, state 0 makes a later use of the callout begin at fade_start again.
    if (area_fade_colour_bytes(o, -64, 2)) {
        colour_on(false, 0);
        o.sub_sub_state = 0;
        return;
    }
    area_callout_repeat();
}
// Leaves the velocities alone, unlike fall_start, so the object drifts by whatever it was given
// before. The state is set ahead of fade_step because that call may put it back to 0, and running
// it here makes the first frame move too.
void fade_start() {
    ObjectHead& o = self();
    colour_on(true, 128);
    o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    o.sub_sub_state = 1;
    fade_step();
}
const AreaRoutine k_fade[] = {fade_start, fade_step};

// ---- kind 165 ----

constexpr int16_t k_wipe_y = 200;
// The wipe's upper left corner trails x by 64, so at 400 it is at 336, past the right edge at 320.
constexpr int16_t k_wipe_end = 400;

void wipe_start() {
    self().screen_x = 0;
    self().velocity_x = 0;
    self().mode = 1;
}
// From 0 in steps of 10 the limit is first passed at 410, on the 41st call. Mode 2 is set in that
// same call, so the scene substep goes up once and wipe_hold then keeps the caption alone.
void wipe_run() {
    EffectObject& e = self();
    e.screen_x = static_cast<int16_t>(e.screen_x + 10);
    if (e.screen_x > k_wipe_end) {
        g_scene_substep++;
        e.mode = 2;
    }
    area_172_draw_caption(220, k_wipe_y);
    area_172_draw_wipe(e.screen_x, k_wipe_y);
}
void wipe_hold() { area_172_draw_caption(220, k_wipe_y); }
const AreaRoutine k_wipe[] = {wipe_start, wipe_run, wipe_hold};

// ---- area 173 ----

constexpr uint8_t k_routine_38 = 38;
constexpr uint8_t k_exit_flag_173 = 88;

void spawn_glow(uint8_t param) {
    EffectObject* e = fx_spawn_effect(157);
    if (!e) return;
    e->mode = 0;
    e->kind = param;
    e->parameter = area_field_actor_index();
    e->screen_x = 12;
    e->screen_y = 165;
}

}  // namespace

// ---- area 169 ----

void area_169_entry() { clear_spring_unless_zone(1); }
int8_t area_169_arrival_trigger(int32_t, int32_t) { return spring_arrival(1, 47); }
void area_169_event_routine_47() { run_spring(); }

// ---- area 170 ----

void area_170_choice_00() {
    area_choice_close();
    // Answer 0 enters at state 5, which runs cast script 1 and then waits for row 1 of k_warps.
    // Other answers leave the routine as it is.
    if (g_message_choice == 0) area_lock_routine(k_routine_37, 5);
}
void area_170_choice_01() {
    area_choice_close();
    if (g_message_choice == 0) area_lock_routine(k_routine_37, 15);
}
void area_170_choice_02() {
    area_choice_close();
    if (g_message_choice == 0) area_lock_routine(k_routine_37, 25);
}
void area_170_choice_03() {
    area_choice_close();
    // Releases routine 37 from its wait in state 51: 52 goes on to the reversed stretch, 55 closes
    // the message and gives control back.
    area_answer_routine(g_message_choice == 0 ? 52 : 55);
}
void area_170_callout_00() { g_player_flags |= k_player_flags_170; }
void area_170_callout_01() { g_player_flags &= static_cast<uint16_t>(~k_player_flags_170); }

void area_170_entry() {
    // Only the number changes. The state is kept, so routine 37 carries on from the state it
    // finds.
    if (g_event_routine == 51) g_event_routine = k_routine_37;
    fx_refresh_panel_grid();
    if ((g_previous_entry_zone == 2 && g_area_entry_zone == 1) || (g_previous_entry_zone == 3 && g_area_entry_zone == 2))
        sys_play_sound_effect(524);
}

// Opens the panel through state 40 and clears its flag, which lets the step trigger react to the
// reversed stretch.
int8_t area_170_object_handler_19(FieldActor*, uint8_t*) {
    area_lock_routine(k_routine_37, 40);
    sys_clear_flag(g_global_flags, k_panel_flag);
    return 1;
}
int8_t area_170_object_handler_20(FieldActor*, uint8_t*) {
    sys_set_flag(g_global_flags, 103);
    return 0;
}
int8_t area_170_object_handler_56(FieldActor* chest, uint8_t*) {
    if (sys_test_flag(g_global_flags, k_chest_flag)) {
        sys_show_system_message(1);
    } else if (area_add_reward_item(1, k_chest_weapon, 1)) {
        sys_set_flag(g_global_flags, k_chest_flag);
        if (chest) {
            // fld_set_animation works on the current object, so the chest has to be made current
            // first.
            g_current_object = &chest->head;
            fld_set_animation(1);
        }
        sys_show_area_message(34);
        sys_play_sound_effect(262);
    } else {
        // A full inventory leaves the chest shut, to be opened again.
        sys_show_system_message(3);
    }
    fld_run_cast_script(13);
    // Repeated here so that every outcome ends with the chest as current object, including the two
    // that never reached the animation.
    if (chest) g_current_object = &chest->head;
    g_mode_request = REQUEST_MESSAGE;
    return 0;
}

// Answers 1 when a routine takes over the step. Zone 4 has one square and zone 5 two, tested
// before the reversed stretch; other zones do nothing.
int8_t area_170_step_trigger(int32_t x, int32_t z) {
    if (g_area_entry_zone == 4) {
        if (!on_outline(k_square_zone4, x, z)) return 0;
        area_lock_routine(k_routine_37, 0);
        return 1;
    }
    if (g_area_entry_zone != 5) return 0;
    if (on_outline(k_square_zone5_a, x, z)) {
        area_lock_routine(k_routine_37, 10);
        return 1;
    }
    if (on_outline(k_square_zone5_b, x, z)) {
        area_lock_routine(k_routine_37, 20);
        sys_set_flag(g_global_flags, k_panel_flag);
        g_player_flags &= static_cast<uint16_t>(~k_player_flags_170);
        return 1;
    }
    if (sys_test_flag(g_global_flags, k_panel_flag) || z != 0x900000) return 0;
    const uint8_t facing = area_leader_facing();
    // Both ends lie on z 144. At x 32.5 facing 7 the routine asks first; at x 33.5 with the
    // opposite facing, 3, it goes straight to state 60.
    if (x == 0x208000 && facing == 7) {
        area_lock_routine(k_routine_37, 50);
        return 1;
    }
    if (x == 0x218000 && facing == 3) {
        // The far end of the reversed stretch: the routine lets go without taking the step.
        g_event_routine = k_routine_37;
        g_event_routine_state = 60;
    }
    return 0;
}

void area_170_event_routine_37() {
    const int8_t state = g_event_routine_state;
    switch (state) {
    case 0:
    case 5:
    case 10:
    case 15:
    case 20:
    case 25: {
        static const uint8_t k_cast_scripts[] = {0, 1, 4, 5, 8, 9};
        // The division turns a state into an index for both tables: state 15 gives 3, so it runs
        // script 5, and state 16 then waits for row 3 of k_warps, cue 68, to reach tile 10, 147.
        fld_run_cast_script(k_cast_scripts[state / 5]);
        g_event_routine_state = static_cast<int8_t>(state + 1);
        return;
    }
    case 1:
    case 6:
    case 11:
    case 16:
    case 21:
    case 26: warp_when_cued(k_warps[state / 5]); return;
    case 29:
        if (g_script_scratch[3] != 0) return;
        // Unlike state 30 this keeps the routine alive and goes on to 53, so the pad is remapped
        // from then on.
        g_player_flags |= k_player_flags_170;
        sys_clear_flag(g_global_flags, 87);
        g_event_routine_state = 53;
        return;
    case 30:
        if (g_script_scratch[3] != 0) return;
        // Clears the flags of all three warps, whichever one was used. The script has to bring
        // scratch 3 back to 0 first.
        for (uint8_t f = 85; f <= 87; f++) sys_clear_flag(g_global_flags, f);
        end_routine();
        return;
    case 40: routine_37_panel(); return;
    case 41:
        // An answer of 1 shows the place by a camera pan, 255 skips to the end, and any other
        // value keeps waiting.
        if (g_event_routine_timer == 1) {
            routine_37_pan(2, 0x1A0000, 0x910000, 0, 0, 112);
            g_event_routine_state = 42;
        } else if (g_event_routine_timer == 255) {
            g_event_routine_state = 45;
        }
        return;
    case 42:
        if (g_view_scrolling != 0) return;
        g_event_routine_timer = 30;
        g_event_routine_state = 43;
        return;
    case 43:
        if (!count_down()) return;
        g_event_routine_timer = 30;
        // States 43 and 44 count 30 each, so the view rests for 60 calls before it goes back to
        // party actor 0.
        g_event_routine_state = 44;
        return;
    case 44:
        if (!count_down()) return;
        routine_37_pan(3, g_party_actors[0].head.x, g_party_actors[0].head.z, -682, 512, 56);
        g_event_routine_state = 45;
        return;
    case 45:
        // Control returns only when the scroll has stopped. The answer 255 comes here directly,
        // without a pan.
        if (g_view_scrolling != 0) return;
        fld_unlock_player();
        end_routine();
        return;
    case 50:
        area_open_message(10);
        // State 51 has no case, so the routine idles until area_170_choice_03 moves it to 52 or
        // 55.
        g_event_routine_state = 51;
        return;
    case 52:
        fld_unlock_player();
        fld_run_cast_script(12);
        g_event_routine_state = 53;
        return;
    case 53:
        // This state does not end itself: area_170_step_trigger replaces it with 60 at the far
        // end. While another mode is requested the pad stays as held.
        if (g_mode_request == REQUEST_NONE) remap_pad();
        return;
    case 55:
        if (evt_message_open()) return;
        fld_unlock_player();
        end_routine();
        return;
    case 60:
        fld_unlock_player();
        // Moves the scripts of party actors 1 and 2 on by one; actor 0 has no part in this.
        for (int i = 1; i <= 2; i++) {
            MoveScriptState& s = g_party_actors[i].state.script;
            s.program_counter = static_cast<uint16_t>(s.program_counter + 1);
        }
        g_player_flags &= static_cast<uint16_t>(~k_player_flags_170);
        end_routine();
        return;
    default: return;
    }
}

// ---- area 171 ----

void area_171_check_passage() {
    area_end_npc_behaviour();
    const uint8_t leader = area_leader_character();
    // Needs member 5 in the lead with the weapon from area 170's chest. The flag then stops the
    // step trigger, the cells lose attribute 137 and the calling actor's script moves on by one.
    if (leader == 5 && g_character_records[5].weapon == k_chest_weapon) {
        sys_set_flag(g_global_flags, k_passage_flag);
        area_callout_set_cells(k_passage_open);
        if (FieldActor* a = g_current_field_actor) a->script.program_counter = static_cast<uint16_t>(a->script.program_counter + 1);
    }
    if (leader == 7) area_lock_routine(k_routine_48, 10);
}
void area_171_callout_01() {
    spawn_sprite_offset(-30, 6);
    area_callout_set_cells(k_passage_shut);
}
void area_171_entry() { clear_spring_unless_zone(3); }
int8_t area_171_arrival_trigger(int32_t, int32_t) { return spring_arrival(3, k_routine_48); }

// Counts the shut cells under the position, which covers a second column or row when it has a
// fraction. At x 2.5, z 33 it reads cells 2, 33 and 3, 33. The answer is 0 even when routine 48
// has been started to show its message.
int8_t area_171_step_trigger(int32_t x, int32_t z) {
    if (g_area_entry_zone != 2 || sys_test_flag(g_global_flags, k_passage_flag)) return 0;
    const int16_t tx = static_cast<int16_t>(x >> 16), tz = static_cast<int16_t>(z >> 16);
    const bool off_x = (x & 0xFFFF) != 0, off_z = (z & 0xFFFF) != 0;
    int count = fld_read_attr_grid(tx, tz) == k_passage_attr;
    if (off_x) count += fld_read_attr_grid(static_cast<int16_t>(tx + 1), tz) == k_passage_attr;
    if (off_z) count += fld_read_attr_grid(tx, static_cast<int16_t>(tz + 1)) == k_passage_attr;
    if (off_x && off_z)
        count += fld_read_attr_grid(static_cast<int16_t>(tx + 1), static_cast<int16_t>(tz + 1)) == k_passage_attr;
    if (count) area_lock_routine(k_routine_48, 20);
    return 0;
}

int8_t area_171_object_handler_55(FieldActor*, uint8_t*) {
    g_area_effect_state = 1;
    fld_cell_state_on(28, 74);
    sys_play_sound_effect(265);
    return 0;
}

void area_171_event_routine_48() {
    switch (g_event_routine_state) {
    case 0:
        // State 0 heals, so outside the spring's zone the routine is finished at once. States 1 to
        // 3 belong to run_spring, which is why the other scenes begin at 10 and 20.
        if (g_area_entry_zone != 3) {
            area_finish_event_routine();
            return;
        }
        run_spring();
        return;
    case 1:
    case 2:
    case 3: run_spring(); return;
    case 10:
        // Waits for party actor 0 to finish its walk action before control is given back and the
        // script starts.
        if (g_party_actors[0].walk.action != 0) return;
        fld_unlock_player();
        fld_run_cast_script(0);
        end_routine();
        return;
    case 20:
        area_open_message(2);
        g_event_routine_state = 21;
        return;
    case 21:
        if (evt_message_open()) return;
        area_finish_event_routine();
        return;
    default: return;
    }
}

// ---- area 172 ----

void area_172_choice_00() {
    area_choice_close();
    if (g_message_choice != 0) return;
    fld_lock_player();
    // With the flag set, routine 35 leaves for the area change by way of state 5; otherwise the
    // scene is put at step 6, substep 0. The player is locked in both cases.
    if (sys_test_flag(g_module_flag_blocks[14], 18)) {
        g_event_routine = k_routine_35;
        g_event_routine_state = 5;
    } else {
        g_scene_step = 6;
        g_scene_substep = 0;
    }
}
void area_172_callout_00() { sys_clear_flag(g_global_flags, k_move_flag_172); }
void area_172_callout_01() {
    if (member_in_party(4)) area_callout_advance(3);
}
void area_172_fall_fade_in() { area_dispatch_local(k_fall, 4); }
void area_172_fade_in_moving() { area_dispatch_local(k_fade, 4); }
void area_172_shake() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    // The script ends the shake by raising scratch 0 to 7 or more; the object is then put on a
    // half tile and the callout is not repeated.
    if (g_script_scratch[0] >= 7) {
        o->x &= k_half_cell_mask;
        o->z &= k_half_cell_mask;
        return;
    }
    // Moves x and z by opposite amounts, so the shake runs along a diagonal. The mask keeps the
    // index in 0 to 15 as half_mark counts down through 0: index 0 gives -1, 15 gives 0, 14 gives
    // +1, and every four steps add up to nothing.
    const int32_t d = k_shake_172[o->half_mark & 15] * k_shake_amplitude;
    o->x = fx_wrap_add(o->x, d);
    o->z = fx_wrap_sub(o->z, d);
    o->half_mark--;
    area_callout_repeat();
}
void area_172_callout_05() { spawn_sprite_offset(0, 4); }
void area_172_callout_06() {
    if (g_current_object) colour_on(true, 192);
}
void area_172_callout_07() {
    if (g_current_object) colour_on(false, 0);
}
void area_172_entry() { fld_set_attr_grid(9, 3, 80); }

int8_t area_172_step_trigger(int32_t x, int32_t z) {
    const int32_t tz = z >> 16;
    const uint8_t facing = area_leader_facing();
    // Fires exactly on x 36.5 across three tiles of z. Facings 6, 7 and 0 are neighbours, as the
    // eight directions wrap from 7 to 0.
    if (g_area_entry_zone != 0 || x != 0x248000 || tz < 53 || tz > 55 || (facing != 6 && facing != 7 && facing != 0))
        return 0;
    area_lock_routine(k_routine_35, 0);
    return 1;
}

void area_172_event_routine_35() {
    switch (g_event_routine_state) {
    case 0:
    case 5:
        // State 0 runs script 1 and leads to tile 10, 5; state 5 runs script 0 and leads to tile
        // 38, 54. Both wait for cue 20 in the state that follows.
        fld_run_cast_script(g_event_routine_state == 0 ? 1 : 0);
        g_event_routine_state = static_cast<int8_t>(g_event_routine_state + 1);
        return;
    case 1:
    case 6:
        if (g_script_scratch[3] != 20) return;
        sys_set_flag(g_global_flags, k_move_flag_172);
        if (g_event_routine_state == 1) sys_request_area_change(172, 0xA0000, 0x50000, 131);
        else sys_request_area_change(172, 0x260000, 0x360000, 130);
        end_routine();
        return;
    default: return;
    }
}

void area_172_run_kind165() { area_dispatch_local(k_wipe, 1); }

void area_172_draw_caption(int16_t x, int16_t y) {
    const float x0 = x, y0 = y;
    fx_draw_textured_rect(fx_to_layer(1), x0, y0, x0 + 64, y0 + 32, 0, 0, 64, 32, plat_texture_page_word(1, 1, 768, 256),
                          plat_clut_word(0, 491), {128, 128, 128}, false);
}

void area_172_draw_wipe(int16_t x, int16_t y) {
    const FxTarget layer = fx_to_layer(1);
    fx_draw_mode(layer, 0, 2, 960, 0, 1);
    const float fx = x, fy = y;
    // The left edge slants, its upper corner 64 to the left of the lower one, while the right edge
    // stays at 320. At x 100 it runs from 36 at the top to 100 at the bottom.
    const FxVertex v[4] = {{fx - 64, fy, 0, {0, 0, 0}, 0, 0},
                           {320, fy, 0, {255, 255, 255}, 0, 0},
                           {fx, fy + 48, 0, {64, 64, 64}, 0, 0},
                           {320, fy + 48, 0, {255, 255, 255}, 0, 0}};
    fx_draw_gouraud_quad(layer, v, true);
}

// ---- area 173 ----

void area_173_callout_00() { g_area_effect_state = 1; }
void area_173_callout_01() { area_speaker_pick({5, 8, 4, 2}, {1, 2, 3, 4}); }
void area_173_callout_02() { area_speaker_pick({5, 8, 4, 2}, {5, 6, 7, 8}); }
void area_173_callout_03() {
    ObjectHead* o = g_current_object;
    if (!o) return;
    o->x = 0x168000;
    o->height = 0x5000000;
    // Replaces the three direction bits with 1 and keeps the bits above them.
    o->facing = static_cast<uint8_t>((o->facing & ~7) | 1);
    // Member 2 stands half a tile further along z, at 122.5 instead of 122.
    o->z = running_character() == 2 ? 0x7A8000 : 0x7A0000;
}
void area_173_callout_04() {
    if (running_character() == 2) area_callout_advance(1);
}
void area_173_callout_05() { spawn_glow(0); }
void area_173_callout_06() { spawn_glow(1); }

// The flag was set on leaving for area 186, so coming back resumes routine 38 at state 10 and not
// at its start.
void area_173_entry() {
    if (!sys_test_flag(g_global_flags, k_exit_flag_173)) return;
    g_event_routine = k_routine_38;
    g_event_routine_state = 10;
}

// Each zone has its own exit line, three tiles wide: z 70 over x 17 to 19 for zone 1, z 96 over x
// 48 to 50 for zone 2.
int8_t area_173_arrival_trigger(int32_t x, int32_t z) {
    const int32_t tx = x >> 16;
    const bool zone1 = g_area_entry_zone == 1 && z == 0x460000 && tx >= 17 && tx <= 19;
    const bool zone2 = g_area_entry_zone == 2 && z == 0x600000 && tx >= 48 && tx <= 50;
    if (!zone1 && !zone2) return 0;
    area_lock_routine(k_routine_38, 0);
    return 1;
}

void area_173_event_routine_38() {
    switch (g_event_routine_state) {
    case 0:
        fld_run_cast_script(0);
        g_event_routine_state = 1;
        return;
    case 1:
        if (g_script_scratch[3] != 24) return;
        // Zone 2 arrives at z 10 and zone 1 at z 100, both at x 4.5 with the same entry.
        sys_request_area_change(186, 0x48000, g_area_entry_zone == 2 ? 0xA0000 : 0x640000, 128);
        sys_set_flag(g_global_flags, k_exit_flag_173);
        end_routine();
        return;
    case 10:
        if (g_script_scratch[3] != 32) return;
        g_area_effect_state = 1;
        g_event_routine_timer = 30;
        g_event_routine_state = 11;
        return;
    case 11:
        if (!count_down()) return;
        // Here the routine gives the cue: 36 goes to the script, and state 12 waits for the 0 that
        // answers it. Clearing the flag afterwards makes the next entry an ordinary one.
        g_script_scratch[3] = 36;
        g_event_routine_state = 12;
        return;
    case 12:
        if (g_script_scratch[3] != 0) return;
        sys_clear_flag(g_global_flags, k_exit_flag_173);
        end_routine();
        return;
    default: return;
    }
}

namespace {

// A routine's place in its table is its number, so the order must be kept in this and the
// following tables.
const AreaRoutine k_170_choices[] = {area_170_choice_00, area_170_choice_01, area_170_choice_02, area_170_choice_03};
const AreaRoutine k_170_callouts[] = {area_170_callout_00, area_170_callout_01};
const AreaRoutine k_171_choices[] = {area_choice_offer_services};
const AreaRoutine k_171_callouts[] = {area_171_check_passage, area_171_callout_01};
const AreaRoutine k_172_choices[] = {area_172_choice_00};
const AreaRoutine k_172_callouts[] = {area_172_callout_00, area_172_callout_01, area_172_fall_fade_in,
                                      area_172_fade_in_moving, area_172_shake, area_172_callout_05,
                                      area_172_callout_06, area_172_callout_07};
const AreaRoutine k_173_callouts[] = {area_173_callout_00, area_173_callout_01, area_173_callout_02,
                                      area_173_callout_03, area_173_callout_04, area_173_callout_05,
                                      area_173_callout_06};

}  // namespace

const AreaCodeTables g_area_169_code = {.entry_hook = area_169_entry, .arrival_trigger = area_169_arrival_trigger};
const AreaCodeTables g_area_170_code = {k_170_choices, area_count(k_170_choices), k_170_callouts,
                                        area_count(k_170_callouts), area_170_entry, area_170_step_trigger};
// Filled by position: choices, callouts, entry hook, step trigger, arrival trigger. Areas 170 and
// 172 stop before the last, while 169 and 173 name their fields because they leave out earlier
// ones.
const AreaCodeTables g_area_171_code = {k_171_choices,          area_count(k_171_choices), k_171_callouts,
                                        area_count(k_171_callouts), area_171_entry,        area_171_step_trigger,
                                        area_171_arrival_trigger};
const AreaCodeTables g_area_172_code = {k_172_choices, area_count(k_172_choices), k_172_callouts,
                                        area_count(k_172_callouts), area_172_entry, area_172_step_trigger};
const AreaCodeTables g_area_173_code = {.routines = k_173_callouts,
                                        .routine_count = area_count(k_173_callouts),
                                        .entry_hook = area_173_entry,
                                        .arrival_trigger = area_173_arrival_trigger};
