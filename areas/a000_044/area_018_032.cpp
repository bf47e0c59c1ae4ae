// Areas 18 to 32: encounter kinds by the story, the random visitors of areas 20 and 29, area 21's
// paid offer and trade, area 26's module flags and reward, area 27's two passages through a
// reload of the area (routines 1 and 2), and area 32's fades and spawned effects.
#include "areas/a000_044/area_018_032.h"

#include "areas/area_code.h"
#include "areas/area_helpers.h"
#include "areas/area_patterns.h"
#include "areas/areas.h"
#include "battle/flow/battle_state.h"
#include "core/data/flags.h"
#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "events/scene_toolkit.h"
#include "field/actors/field_actor.h"
#include "field/field.h"
#include "field/map/area_tables.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "platform/frame_loop.h"

namespace {

// Area 18.
constexpr uint8_t k_module_no_encounters_18 = 8;
constexpr uint8_t k_encounters_18 = 2;
// Two blocks of 2 by 2 cells, at 31 and 32 by 76 and 77 and at 31 and 32 by 2 and 3, all given
// code 0. Area 19 uses this same list through its callout 6, so a change here affects both areas.
const AreaCellCode k_018_cells[] = {{31, 76, 0}, {32, 76, 0}, {31, 77, 0}, {32, 77, 0},
                                    {31, 3, 0},  {32, 3, 0},  {31, 2, 0},  {32, 2, 0}};

// Areas 20 and 29: each its own copy.
const uint8_t k_020_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
const uint8_t k_020_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};
// The eight weights add up to 64, as in area 20's table. The values match today, but editing one
// area's copy leaves the other as it was.
const uint8_t k_029_weights[AREA_VISITOR_COUNT] = {16, 12, 12, 8, 8, 4, 2, 2};
const uint8_t k_029_points[AREA_VISITOR_COUNT][2] = {{21, 16}, {35, 19}, {31, 32}, {12, 37},
                                                     {31, 27}, {21, 22}, {37, 11}, {35, 35}};

// Area 21.
constexpr uint32_t k_offer_price_21 = 20;
const uint16_t k_021_answers[] = {18, 19, 20, 21, 22};
constexpr uint8_t k_trade_item_21 = 3;
// The round count is kept from 0 to 7. The refusal that would make it 8 sets it back to 0, which
// also caps the reward at 80.
constexpr uint8_t k_trade_rounds_21 = 8;
constexpr uint8_t k_trade_flag_21 = 18;

// Area 22, 23.
const AreaCellCode k_022_cells[] = {{3, 7, 0}, {3, 8, 0}, {4, 7, 0}, {4, 8, 0}};
const AreaCellCode k_023_open[] = {{72, 11, 0}, {73, 11, 0}, {72, 12, 0}, {73, 12, 0}};
// The same four cells in the same order as the open list, so opening and closing touch exactly the
// same places. A cell added to one list has to be added to the other.
const AreaCellCode k_023_close[] = {{72, 11, 192}, {73, 11, 192}, {72, 12, 161}, {73, 12, 161}};

// Area 25: glow puffs from model point 6, drifting until scratch byte 2 reaches 20.
constexpr uint8_t k_kind_glow_puff = 11;
constexpr uint8_t k_puff_point_25 = 6;

// Area 26.
const uint16_t k_026_answers[] = {49, MESSAGE_NONE};
// Eleven heights, to be read by member id from 0 to 10 like area 38's table, so the position of a
// value matters and none can be dropped.
const int8_t k_heights_026[] = {28, 0, 0, 28, 48, 0, 0, 0, 27, 28, 27};
constexpr uint8_t k_reward_key_item_26 = 3;
constexpr uint8_t k_reward_flag_26 = 51;
constexpr uint16_t k_reward_sound = 262;

// Area 27: the two passages, each with its flag, cast script, cue and destination.
struct Passage {
    // Global flag that is set from the end of the message until the arrival, so it is also set
    // while the area reloads.
    uint8_t flag;
    uint8_t cast_script;
    // The value the cast script has to leave in scratch byte 3 before the wait for the area change
    // begins.
    uint8_t cue;
    // Passed on unchanged to the area change. The whole part sits above the low 16 bits: 0x4B0000
    // is 75 times 0x10000.
    int32_t x;
    int32_t z;
    uint8_t entry;
};
// Element 0 belongs to event routine 1 and element 1 to event routine 2, so the order must follow
// the routine numbers.
const Passage k_passages_27[2] = {
    {1, 1, 0x20, 0x4B0000, 0x380000, 143},
    {0, 2, 0x10, 0x260000, 0x380000, 144},
};
constexpr uint16_t k_area_27 = 27;
// Both passages end on this one value, whatever their cue was.
constexpr uint8_t k_arrived_27 = 0x31;
// Counted in calls of state 3: the first brings 16 down to 15, and the sixteenth reaches 0 and
// requests the area change.
constexpr uint16_t k_passage_wait_27 = 16;
const AreaCellCode k_027_cells[] = {{39, 37, 0}, {39, 38, 0}, {39, 39, 0}, {40, 37, 0}, {40, 38, 0}, {40, 39, 0}};

// Closes the choice for either answer, then uses only the lowest bit of it: an odd choice starts
// nothing, an even one such as 0 starts the routine. The state is set to 0 here because
// run_passage picks its step from it.
void start_passage(uint8_t routine) {
    area_choice_close();
    if (g_message_choice & 1) return;
    g_event_routine = static_cast<int8_t>(routine);
    g_event_routine_state = 0;
}

// A state machine that does at most one step per call and keeps its place in
// g_event_routine_state. It waits for the message to end, locks the player, runs the cast script,
// waits for the cue, counts down and reloads area 27. State 4 runs after the reload, so the
// routine number and state have to outlive the area change.
void run_passage(const Passage& p) {
    switch (g_event_routine_state) {
    case 0:
        if (g_mode_request == REQUEST_MESSAGE) return;
        fld_lock_player();
        sys_set_flag(g_global_flags, p.flag);
        g_event_routine_state = 1;
        return;
    case 1:
        fld_run_cast_script(p.cast_script);
        g_event_routine_state = 2;
        return;
    case 2:
        // An exact match is needed: a script that moves the byte past the cue between two calls
        // leaves the passage waiting here.
        if (g_script_scratch[3] != p.cue) return;
        g_event_routine_timer = k_passage_wait_27;
        g_event_routine_state = 3;
        return;
    case 3:
        // The test before the decrement keeps a timer that is already 0 from wrapping round to a
        // large value.
        if (g_event_routine_timer != 0) g_event_routine_timer--;
        if (g_event_routine_timer != 0) return;
        sys_request_area_change(k_area_27, p.x, p.z, p.entry);
        // Moves the byte off the cue, 0x20 to 0x21 or 0x10 to 0x11, so the two passages can still
        // be told apart in it until the arrival value replaces it.
        g_script_scratch[3]++;
        g_event_routine_state = 4;
        return;
    case 4:
        // The reloaded area's own script says the passage has arrived.
        if (g_script_scratch[3] != k_arrived_27) return;
        // Undoes what the earlier states did: the byte is freed for other uses, the player can
        // move again and the passage's flag goes off before the routine number is cleared.
        g_script_scratch[3] = 0;
        fld_unlock_player();
        sys_clear_flag(g_global_flags, p.flag);
        g_event_routine = 0;
        g_event_routine_state = 0;
        return;
    default: return;
    }
}

// Area 28.
constexpr uint8_t k_kind_028 = 64;

// Area 32.
constexpr uint8_t k_fade_step_32 = 8;
// The signed reading of 192, because 192 - 256 is -64. The fade starts at 128, which reads as
// -128, so 64 steps of one or 16 steps of four lie between.
constexpr int8_t k_faded_in_32 = -64;  // the colour bytes at 192
constexpr int8_t k_fade_in_step_32 = 4;
// 8192 is 0x2000, so eight glides move the object by 0x10000.
constexpr int32_t k_fade_in_speed_32 = 8192;
constexpr uint8_t k_speed_after_fade_32 = 2;

// There is no null test here, so a current object must exist. The spawning helpers below test for
// it before they call this.
ObjectHead& self() { return *g_current_object; }

// Moves x by one step of the object's own velocity_x and leaves the other axes alone.
void glide_x() { self().x = fx_wrap_add(self().x, self().velocity_x); }

// The spawning callouts: the new slot goes into the object's owner byte (255: none).
void spawn_kept(const AreaEffectSpawn& spawn) {
    // Without a current object there is nowhere to keep the slot, so nothing is spawned at all.
    if (!g_current_object) return;
    g_current_object->parameter = area_effect_slot(area_callout_spawn_effect(spawn, false));
}

// Places an effect of kind 80 relative to the current object: the same x, z moved by dz whatever
// the facing, and the height raised by 0x1000000, which is 256 times 0x10000.
void spawn_in_front(int32_t dz, uint8_t timer) {
    if (!g_current_object) return;
    const ObjectHead& o = self();
    AreaEffectSpawn spawn{};
    spawn.kind = 80;
    // The mask names the groups filled in below. A new field set in this function needs its bit
    // here as well.
    spawn.fields = AREA_FX_POSITION | AREA_FX_PARAM | AREA_FX_TIMER;
    // Keeps the low three bits, so the parameter is always 0 to 7; a facing of 9 would give 1.
    spawn.param = o.facing & 7;
    spawn.x = o.x;
    spawn.z = fx_wrap_add(o.z, dz);
    spawn.height = fx_wrap_add(o.height, 0x1000000);
    spawn.timer = timer;
    spawn_kept(spawn);
}

}  // namespace

// ---- areas 18 and 19 ----

void area_018_entry() {
    // The kind is written on each entry, so a value from an earlier story module does not linger:
    // module 8 gives 0, any other module gives 2. If the region lookup returns null, nothing is
    // changed.
    if (EncounterRegion* r = fld_area_region(18, 0))
        r->encounter_kind = g_event_module == k_module_no_encounters_18 ? 0 : k_encounters_18;
}
void area_018_callout_00() { area_callout_skip_unless_member(2, 9); }
void area_018_callout_01() { area_callout_set_cells(k_018_cells); }

// Callouts 0 and 1 step the camera by equal and opposite amounts, so a script that runs each
// equally often ends where it began.
void area_019_callout_00() { area_callout_camera_step(CameraAxis::Z, 2560); }
void area_019_callout_01() { area_callout_camera_step(CameraAxis::Z, -2560); }
void area_019_callout_05() { area_callout_view_script(4); }

// ---- areas 20 and 29 ----

void area_020_entry() { area_entry_random_visitor(k_020_weights, k_020_points); }
void area_029_entry() { area_entry_random_visitor(k_029_weights, k_029_points); }

// ---- area 21 ----

void area_021_choice_01() {
    // Any answer but the first is a refusal, and it leaves before money is touched.
    if (g_message_choice != 0) {
        g_message_id = 24;
        return;
    }
    // The payment is attempted right here, and its result picks the message: 17 when the 20 was
    // paid, 23 when it was not.
    g_message_id = sys_spend_money(k_offer_price_21) ? 17 : 23;
}
void area_021_choice_02() { area_choice_message_table(k_021_answers); }
// Haggling over one item: each refusal raises the round in scratch byte 3, and an acceptance is
// paid by the round reached. Choices 3 and 4 both come here, so they share the count.
void area_021_choice_03() {
    // A reference, so the changes below go straight into the shared byte. Area 27's passages use
    // the same byte for their cues.
    uint8_t& round = g_script_scratch[3];
    if (g_message_choice != 0) {
        // Counts first and compares after: a refusal at round 6 gives 7 and message 49, while one
        // at round 7 gives 8, starts again from 0 and shows message 52.
        if (++round >= k_trade_rounds_21) {
            round = 0;
            g_message_id = 52;
        } else {
            g_message_id = 49;
        }
        return;
    }
    // Checked before any payment, so a party without the item gets message 50 and neither money
    // nor flag changes.
    if (sys_count_item(0, k_trade_item_21, false) == 0) {
        g_message_id = 50;
        return;
    }
    // The round is at most 7 here: round 3 pays 40 and round 7 pays 80.
    const uint32_t reward = (uint32_t{round} + 1) * 10;  // 10 at round 0 as well
    area_print_number(1, static_cast<int>(reward));
    g_message_id = 48;
    // One payment goes with one item removed. The round is left as it is, so a further trade
    // without a refusal in between pays the same amount.
    sys_add_money(reward, false);
    sys_remove_item(0, k_trade_item_21, 1);
    area_callout_module_flag(true, k_trade_flag_21);
}

// ---- areas 22 and 23 ----

void area_022_choice_00() { area_choice_store(0, 30, 50); }
void area_022_choice_01() { area_choice_store(0, 60, 70); }
void area_022_choice_02() { area_choice_store(0, 11, 20); }
void area_022_callout_00() { area_callout_set_cells(k_022_cells); }

void area_023_callout_00() { area_callout_set_cells(k_023_open); }
void area_023_callout_01() { area_callout_set_cells(k_023_close); }
// Callouts 2 and 3 are opposite steps of 18 on the Y axis, and callout 4 of this area is the
// shared camera reset.
void area_023_callout_02() { area_callout_camera_step(CameraAxis::Y, -18); }
void area_023_callout_03() { area_callout_camera_step(CameraAxis::Y, 18); }

// ---- area 25 ----

void area_025_callout_00() {
    // Lets one frame in four through, those where the counter's low two bits are 0, such as 0, 4
    // and 8.
    if ((g_frame_counter & 3) != 0) return;
    AreaEffectSpawn spawn{};
    spawn.kind = k_kind_glow_puff;
    spawn.fields = AREA_FX_OPTIONS;
    // The change comes at exactly 20: a byte of 19 still gives options 1, and 20 gives 3.
    spawn.options = g_script_scratch[2] < 20 ? 1 : 3;  // drift, then rise from the point
    // The spawn can return null, so the model point is written only when an effect came back.
    if (EffectObject* e = area_callout_spawn_effect(spawn, false)) e->carrier_offset = k_puff_point_25;
}

// ---- area 26 ----

void area_026_choice_00() { area_choice_message_store(k_026_answers, 190, 191); }
void area_026_choice_01() { area_choice_store(0, 8, 15); }
void area_026_callout_00() {
    // Sets 41 and clears 40, so exactly one of the two is on afterwards. Callouts 1 to 3 change
    // them singly.
    area_callout_module_flag(true, 41);
    area_callout_module_flag(false, 40);
}
void area_026_callout_01() { area_callout_module_flag(false, 41); }
void area_026_callout_02() { area_callout_module_flag(true, 40); }
void area_026_callout_03() { area_callout_module_flag(false, 40); }
void area_026_callout_04() { area_callout_module_flag(true, 43); }
void area_026_callout_05() { area_callout_module_flag(false, 43); }
void area_026_callout_06() { area_callout_module_flag(true, 44); }
void area_026_callout_07() { area_callout_module_flag(false, 44); }
// The reward is marked given only when the key item was taken.
void area_026_callout_08() {
    // The result is kept so that the sound plays in both cases while the flag depends on it.
    const bool given = area_add_reward_item(4, k_reward_key_item_26, 1);
    sys_play_sound_effect(k_reward_sound);
    if (given) area_callout_module_flag(true, k_reward_flag_26);
}
void area_026_callout_11() {
    area_callout_camera_y_reset();
    sys_fade_out_music(10);
}
void area_026_callout_12() { area_balloon_over_member(0, 1, k_heights_026); }
void area_026_callout_13() { area_callout_module_flag(true, 46); }
// 0x68000 is 6.5 times 0x10000, so this point lies halfway between two whole units.
void area_026_callout_14() { evt_spawn_effect_on_ground(51, 0, 0x70000, 0x68000); }

// ---- area 27 ----

void area_027_choice_00() { start_passage(1); }
void area_027_choice_01() { start_passage(2); }
void area_027_choice_02() { area_choice_store(0, 5, 6); }
void area_027_choice_03() { area_choice_store(0, 91, 90); }
void area_027_choice_04() { area_choice_store(0, 92, 93); }
void area_027_callout_00() {
    AreaEffectSpawn spawn{};
    spawn.kind = 47;
    area_callout_spawn_effect(spawn, false);
}
void area_027_callout_01() { area_callout_set_cells(k_027_cells); }

// Routine numbers start at 1 and the table at 0, hence the shift by one.
void area_027_event_routine_01() { run_passage(k_passages_27[0]); }
void area_027_event_routine_02() { run_passage(k_passages_27[1]); }

// ---- area 28 ----

void area_028_callout_02() { evt_spawn_effect_on_ground(k_kind_028, 0, 0x150000, 0x5B0000); }

// ---- area 32 ----

void area_032_choice_00() {
    // Every answer closes the choice; only answer 1 goes on to the animation.
    area_choice_close();
    if (g_message_choice != 1) return;
    ObjectHead* before = g_current_object;
    // fld_set_animation is given no object, so the first party actor is made current for the call.
    // The former object must be put back, or the code that follows would work on the party actor.
    g_current_object = &g_party_actors[0].head;
    fld_set_animation(128);
    g_current_object = before;
}

// First state of the fade out. It sets sub_sub_state to 1 so that the repeated callout goes to the
// step routine, and it glides with the velocity_x the object already has.
void area_032_fade_out_start() {
    fld_make_actor_translucent();
    self().blend_mode = 1;
    glide_x();
    self().sub_sub_state = 1;
    area_callout_repeat();
}
void area_032_fade_out_step() {
    // Once the fade reports its end, the state returns to 0 and no repeat is asked for, so the
    // callout ends and a later one begins with the start routine.
    if (fld_fade_actor_colour_down(k_fade_step_32)) {
        self().sub_sub_state = 0;
        return;
    }
    area_callout_repeat();
    glide_x();
}

// First state of the fade in: shows the object half transparent, sets its glide speed and hands
// over to the step routine through sub_sub_state.
void area_032_fade_in_start() {
    ObjectHead& o = self();
    const uint8_t slot = sys_start_palette_effect(&o, 0, 0, 0, 1);
    // The slot is kept in the field actor because the step routine needs it to stop the palette
    // effect at the end.
    if (g_current_field_actor) g_current_field_actor->palette_slot = slot;
    // One write turns half transparency on and hiding off, leaving the other flag bits as they
    // were.
    o.flags = static_cast<uint8_t>((o.flags | OBJ_SEMI_TRANSPARENT) & ~OBJ_HIDDEN);
    o.blend_mode = 1;
    o.colour_r = o.colour_g = o.colour_b = 128;
    o.velocity_x = k_fade_in_speed_32;
    glide_x();
    o.sub_sub_state = 1;
    area_callout_repeat();
}
void area_032_fade_in_step() {
    ObjectHead& o = self();
    // When the colours have arrived, everything the start routine switched on for the fade is
    // taken back, and leaving without a repeat ends the callout.
    if (area_fade_colour_bytes(o, k_faded_in_32, k_fade_in_step_32)) {
        // Without a field actor there is no stored slot and no script speed to set, but the object
        // itself is still restored below.
        if (g_current_field_actor) {
            sys_stop_palette_effect(g_current_field_actor->palette_slot);
            g_current_field_actor->script.speed_index = k_speed_after_fade_32;
        }
        o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        o.blend_mode = 0;
        o.colour_r = o.colour_g = o.colour_b = 0;
        o.sub_sub_state = 0;
        return;
    }
    glide_x();
    area_callout_repeat();
}

namespace {
// Position is the state number: 0 starts and 1 steps, matching what the routines write to
// sub_sub_state.
const AreaRoutine k_032_fade_out[] = {area_032_fade_out_start, area_032_fade_out_step};
const AreaRoutine k_032_fade_in[] = {area_032_fade_in_start, area_032_fade_in_step};
}  // namespace

void area_032_callout_00() { area_dispatch_local(k_032_fade_out, 4); }
void area_032_callout_01() { area_dispatch_local(k_032_fade_in, 4); }
// A quarter of 0x10000 ahead with a timer of 120. Callout 5 goes twice as far, 0x8000, with half
// the timer.
void area_032_callout_02() { spawn_in_front(0x4000, 120); }
void area_032_callout_03() {
    AreaEffectSpawn spawn{};
    spawn.kind = 79;
    spawn.fields = AREA_FX_OWNER;
    // This effect is tied to the field actor by its index and gets no position of its own.
    spawn.owner = area_field_actor_index();
    spawn_kept(spawn);
}
void area_032_callout_04() {
    AreaEffectSpawn spawn{};
    spawn.kind = 78;
    spawn_kept(spawn);
}
void area_032_callout_05() { spawn_in_front(0x8000, 60); }

// ---- the tables ----

namespace {

const AreaRoutine k_018_callouts[] = {area_018_callout_00, area_018_callout_01};

// The position in the list is the callout number, so reordering changes what the area's scripts
// call. Entry 6 is area 18's cell routine.
const AreaRoutine k_019_callouts[] = {
    area_019_callout_00,        area_019_callout_01, area_callout_view_script_1, area_callout_view_script_2,
    area_callout_view_script_3, area_019_callout_05, area_018_callout_01,        area_callout_music_fade10,
};

// Choice 0 does nothing but has to keep its place, or the others would move down by one.
const AreaRoutine k_021_choices[] = {btl_nop, area_021_choice_01, area_021_choice_02, area_021_choice_03,
                                     area_021_choice_03};

const AreaRoutine k_022_choices[] = {area_022_choice_00, area_022_choice_01, area_022_choice_02};
const AreaRoutine k_022_callouts[] = {area_022_callout_00};

const AreaRoutine k_023_choices[] = {area_choice_offer_services, area_choice_offer_rest};
const AreaRoutine k_023_callouts[] = {area_023_callout_00, area_023_callout_01, area_023_callout_02,
                                      area_023_callout_03, area_callout_camera_y_reset};

const AreaRoutine k_024_choices[] = {area_choice_close, area_choice_close};

const AreaRoutine k_025_callouts[] = {area_025_callout_00};

const AreaRoutine k_026_choices[] = {area_026_choice_00, area_026_choice_01};
const AreaRoutine k_026_callouts[] = {
    area_026_callout_00, area_026_callout_01,          area_026_callout_02,        area_026_callout_03,
    area_026_callout_04, area_026_callout_05,          area_026_callout_06,        area_026_callout_07,
    area_026_callout_08, area_callout_camera_y_down20, area_callout_camera_y_up20, area_026_callout_11,
    area_026_callout_12, area_026_callout_13,          area_026_callout_14,
};

const AreaRoutine k_027_choices[] = {area_027_choice_00, area_027_choice_01, area_027_choice_02, area_027_choice_03,
                                     area_027_choice_04};
const AreaRoutine k_027_callouts[] = {area_027_callout_00, area_027_callout_01};

// The two empty entries hold numbers 0 and 1 so that the spawn stays callout 2.
const AreaRoutine k_028_callouts[] = {btl_nop, btl_nop, area_028_callout_02};

const AreaRoutine k_032_choices[] = {area_032_choice_00, area_choice_offer_services};
const AreaRoutine k_032_callouts[] = {area_032_callout_00, area_032_callout_01, area_032_callout_02,
                                      area_032_callout_03, area_032_callout_04, area_032_callout_05};

}  // namespace

const AreaCodeTables g_area_018_code = {.routines = k_018_callouts,
                                        .routine_count = area_count(k_018_callouts),
                                        .entry_hook = area_018_entry};
const AreaCodeTables g_area_019_code = {.routines = k_019_callouts, .routine_count = area_count(k_019_callouts)};
// Members not named keep their defaults; this area supplies only the entry hook.
const AreaCodeTables g_area_020_code = {.entry_hook = area_020_entry};
const AreaCodeTables g_area_021_code = {.choice_handlers = k_021_choices,
                                        .choice_handler_count = area_count(k_021_choices)};
const AreaCodeTables g_area_022_code = {.choice_handlers = k_022_choices,
                                        .choice_handler_count = area_count(k_022_choices),
                                        .routines = k_022_callouts,
                                        .routine_count = area_count(k_022_callouts)};
const AreaCodeTables g_area_023_code = {.choice_handlers = k_023_choices,
                                        .choice_handler_count = area_count(k_023_choices),
                                        .routines = k_023_callouts,
                                        .routine_count = area_count(k_023_callouts)};
const AreaCodeTables g_area_024_code = {.choice_handlers = k_024_choices,
                                        .choice_handler_count = area_count(k_024_choices)};
const AreaCodeTables g_area_025_code = {.routines = k_025_callouts, .routine_count = area_count(k_025_callouts)};
const AreaCodeTables g_area_026_code = {.choice_handlers = k_026_choices,
                                        .choice_handler_count = area_count(k_026_choices),
                                        .routines = k_026_callouts,
                                        .routine_count = area_count(k_026_callouts)};
// The two event routines are not listed here; start_passage selects them by number.
const AreaCodeTables g_area_027_code = {.choice_handlers = k_027_choices,
                                        .choice_handler_count = area_count(k_027_choices),
                                        .routines = k_027_callouts,
                                        .routine_count = area_count(k_027_callouts)};
const AreaCodeTables g_area_028_code = {.routines = k_028_callouts, .routine_count = area_count(k_028_callouts)};
const AreaCodeTables g_area_029_code = {.entry_hook = area_029_entry};
const AreaCodeTables g_area_032_code = {.choice_handlers = k_032_choices,
                                        .choice_handler_count = area_count(k_032_choices),
                                        .routines = k_032_callouts,
                                        .routine_count = area_count(k_032_callouts)};
