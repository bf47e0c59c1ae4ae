// Party mode 2: the move script, rides, fading in, ledge jumps, climbs and edge walks across an
// area change, ice slides, pit falls and knock-backs.
//
// Heights are 16.16 with the height units in the integer half, and so is the vertical velocity;
// the work word holds the gravity of a jump in whole height units per frame.
#include "field/party/scripted_moves.h"

#include <cstdint>

#include "core/data/game_state.h"
#include "core/flow/area_change.h"
#include "core/data/mode_state.h"
#include "core/media/palettes.h"
#include "core/media/sound_driver.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/field.h"
#include "field/map/area_record.h"
#include "field/map/area_tables.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/party/party.h"
#include "field/party/party_actor.h"
#include "field/script/move_script.h"
#include "platform/dispatch.h"
#include "platform/input.h"

namespace {

// What the move-script flags mean to a party member in this mode, by bit.
constexpr uint8_t FLAG_DARKEN = 0x02;        // bit 1: fade to black
constexpr uint8_t FLAG_BRIGHTEN = 0x04;      // bit 2: fade back in
constexpr uint8_t FLAG_ENDED = 0x08;         // bit 3: the script has ended
constexpr uint8_t FLAG_WAIT_MESSAGE = 0x20;  // bit 5: wait until the message closes
// While this is set, next_command() leaves the pose alone, both when a step begins and when the
// member stands.
constexpr uint8_t FLAG_KEEP_ANIMATION = 0x40;
// While this is set, a new step does not replace the vertical velocity; see follow_walk().
constexpr uint8_t FLAG_KEEP_VERTICAL = 0x80;

constexpr uint8_t SPEED_EDGE = 2;
constexpr uint8_t SPEED_WALK = 3;
constexpr uint8_t SPEED_SLIDE = 4;
constexpr int32_t HALF_CELL = 0x8000;
constexpr int32_t CELL = 0x10000;
constexpr uint16_t FIELD_PIT_FALL = 0x200;

constexpr uint16_t SOUND_JUMP = 260;
constexpr uint16_t SOUND_PIT = 263;
constexpr uint16_t SOUND_KNOCKBACK = 264;

PartyActor& member() { return *g_party_member_current; }
ObjectHead& head() { return *g_current_object; }
MoveScriptState& script_state() { return member().state.script; }
uint8_t facing() { return head().facing & 7; }
// Only the low three bits change, and the value wraps: facing 7 plus 1 becomes 0.
void set_facing(uint8_t f) { head().facing = static_cast<uint8_t>((head().facing & ~7) | (f & 7)); }
bool is_leader() { return head().slot == 0; }
// 1 for a two-cell member, 0 for a one-cell member.
int32_t size_factor() { return head().size ? 1 : 0; }
// Either flag word can hold the view.
bool view_still() { return ((g_field_flags | g_player_flags) & FIELD_VIEW_STILL) != 0; }

// Animations 0-7 are the standing poses by facing and 8-15 the walking ones, so facing 3 stands
// with 3 and walks with 11.
void standing(uint8_t f) { fld_set_animation_if_new(f & 7); }
void walking(uint8_t f) { fld_set_animation_if_new(static_cast<uint8_t>((f & 7) + 8)); }

// Positions, heights and speeds wrap as 32-bit words: scripts can put a member far out, and a
// pit fall goes on until the area change takes the party away.
int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The shift rounds down, so a height just below 0 counts as -1.
int32_t units(int32_t h16) { return h16 >> 16; }
int32_t height_word(int32_t h) { return static_cast<int32_t>(static_cast<uint32_t>(h) << 16); }
int32_t height_units() { return units(head().height); }
int32_t ground_here() { return fld_actor_ground_height(head().x, head().z); }

// All three state levels go back to 0, because mode 1 must not begin with leftovers from this
// mode.
void back_to_mode1() {
    ObjectHead& o = head();
    o.mode = 1;
    o.state = o.sub_state = o.sub_sub_state = 0;
}

// Also clears the innermost level, so that the new state begins at its first step.
void enter_state(uint8_t state, uint8_t sub_state) {
    ObjectHead& o = head();
    o.mode = 2;
    o.state = state;
    o.sub_state = sub_state;
    o.sub_sub_state = 0;
}

// One frame of a running step; false when none runs.
bool step_frame() {
    // A false answer tells the caller that the step is over and the next one can be set up in the
    // same frame.
    ObjectHead& o = head();
    if (o.step_frames == 0) return false;
    o.step_frames--;
    fld_move_and_animate();
    return true;
}

// The member's 32 live colours, where its palette 0 is reloaded.
uint16_t* palette_slot() {
    const ObjectHead& o = head();
    // A row holds eight palettes of 32 colours: table 121 is row 15 (121 / 8), colour 32 (121 % 8
    // = 1), before the row wraps at CLUT_ROWS.
    return &g_clut_image[(o.colour_table / 8) % CLUT_ROWS][(o.colour_table % 8) * 32];
}

// The signed offset is stored as a byte: -64 becomes 192 and -128 becomes 128.
void colour_offsets(int8_t v) {
    ObjectHead& o = head();
    o.colour_r = o.colour_g = o.colour_b = static_cast<uint8_t>(v);
}

// Followers come back through an exit from black; the leader is seen at once.
void follower_from_black() {
    // The colours go to black before the hidden bit is cleared, so the member is not shown in full
    // colour first.
    fld_make_actor_translucent();
    colour_offsets(-128);
    head().flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
}

// Rounds x and z to the half-cell lattice; false when both were on it already.
bool align_to_half_cells() {
    ObjectHead& o = head();
    if (((o.x | o.z) & 0x7FFF) == 0) return false;
    // Adding 0x4800 and cutting the low 15 bits rounds up from a remainder of 0x3800: 0x13800
    // becomes 0x18000, while 0x137FF becomes 0x10000. A coordinate already on the lattice keeps
    // its value.
    o.x = wrap_add(o.x, 0x4800) & ~0x7FFF;
    o.z = wrap_add(o.z, 0x4800) & ~0x7FFF;
    return true;
}

// Ground for a member put down at its point: the slope query in the facing, or on a border
// between cells (where that query answers a difference) the plain ground.
int32_t ground_in_facing() {
    const ObjectHead& o = head();
    const int16_t h = fld_actor_ground_slope(o.x, o.z, o.facing & 7);
    // g_slope_flag belongs to the query just made, so it must be read after that call and before
    // another one.
    return g_slope_flag ? fld_actor_ground_height(o.x, o.z) : h;
}

// The member's move script: the entry of the area's party move-script list at its offset in
// the area data (empty when the list has none there).
AreaScript member_script() {
    const AreaRecord* r = g_area_number < AREA_COUNT ? g_area_records[g_area_number] : nullptr;
    // Without a record, a list or loaded area data there is nothing to search, and the empty
    // script is returned.
    if (!r || !r->party_move_scripts || !g_area_data) return AreaScript{nullptr, 0};
    const uintptr_t base = reinterpret_cast<uintptr_t>(g_area_data);
    for (uint16_t i = 0; i < r->party_move_script_count; i++) {
        const AreaScript& s = r->party_move_scripts[i];
        // The script is identified by how far its bytes lie from the start of the area data, which
        // has to equal the member's move_script.
        if (s.bytes && reinterpret_cast<uintptr_t>(s.bytes) - base == member().move_script) return s;
    }
    return AreaScript{nullptr, 0};
}

// ---- state 0: following the move script ----

void next_command();

void follow_align() {
    ObjectHead& o = head();
    // A rider is left off the lattice, since its place comes from the carrier. For others the
    // correction takes this frame; on the next one the position is already aligned and the first
    // command runs.
    if (!(o.draw_flags & DRAW_RIDING) && align_to_half_cells()) {
        o.height = height_word(ground_in_facing());
        walking(facing());
        standing(facing());
        return;
    }
    fld_stop_actor();
    o.sub_state = 1;
    next_command();
}

void next_command() {
    ObjectHead& o = head();
    PartyActor& p = member();
    MoveScriptState& s = script_state();
    // A pause uses up one frame per count, and no command is read meanwhile.
    if (s.pause > 0) {
        s.pause--;
        return;
    }
    // Runs one script step. What it asked for is then read from the flags and step_frames, in the
    // order of the tests below: the end first, then message, fades and walking.
    const uint8_t r = fld_run_move_script_step(&s, member_script());
    // 255: the command has seen to the facing itself.
    const uint8_t f = r == 255 ? facing() : static_cast<uint8_t>(r & 7);
    if (s.flags & FLAG_ENDED) {
        s.flags &= static_cast<uint8_t>(~FLAG_ENDED);
        // The player stays locked when an event scene holds the lock, since the scene outlasts
        // this script.
        if (!(g_event_scene_flags & SCENE_FLAG_PLAYER_LOCKED)) g_player_flags &= static_cast<uint16_t>(~PLAYER_LOCKED);
        standing(facing());
        p.party_flags &= static_cast<uint8_t>(~PARTY_SCRIPTED_MOVE);
        fld_init_status_counters();
        back_to_mode1();
        o.kind = 0;
        o.behaviour_flags = 0;
        return;
    }
    // An actor whose talk ends at once doesn't wait here and falls through to the tests below.
    if ((s.flags & FLAG_WAIT_MESSAGE) && !(o.behaviour_flags & ACTOR_TALK_ENDS_AT_ONCE)) {
        if (!(o.behaviour_flags & ACTOR_FACING_FIXED)) {
            set_facing(f);
            standing(f);
        }
        o.sub_state = 3;
        return;
    }
    if (s.flags & FLAG_DARKEN) {
        set_facing(f);
        fld_make_actor_translucent();
        // Darkening starts at once from -64; follow_darken() takes it further down, frame by
        // frame.
        colour_offsets(-64);
        o.blend_mode = 1;
        standing(f);
        o.sub_state = 4;
        return;
    }
    // No colour offset is set here, unlike for darkening: the way back starts from whatever offset
    // the member has.
    if (s.flags & FLAG_BRIGHTEN) {
        set_facing(f);
        fld_make_actor_translucent();
        o.blend_mode = 1;
        standing(f);
        o.sub_state = 5;
        return;
    }
    if (o.step_frames > 0) {
        // The command has already set up its first step, so that one is counted off here and its
        // first frame runs now. With steps_left at 3, follow_walk() sets up the other two.
        if (s.steps_left > 0) s.steps_left--;
        set_facing(f);
        o.sub_state = 2;
        step_frame();
        if (!(s.flags & FLAG_KEEP_ANIMATION)) walking(f);
        return;
    }
    set_facing(f);
    o.sub_state = 1;
    if (!(s.flags & FLAG_KEEP_ANIMATION)) standing(f);
}

void follow_walk() {
    MoveScriptState& s = script_state();
    ObjectHead& o = head();
    if (step_frame()) return;
    // The last step has run out, so the next command is read in this same frame and the walk has
    // no gap.
    if (s.steps_left == 0) {
        o.sub_state = 1;
        next_command();
        return;
    }
    s.steps_left--;
    // Setting up a step replaces the velocities. With FLAG_KEEP_VERTICAL the old vertical one is
    // put back, so a rise or fall continues over several steps.
    const int32_t vertical = o.vertical_velocity;
    fld_step_current_actor();
    if (s.flags & FLAG_KEEP_VERTICAL) o.vertical_velocity = vertical;
    step_frame();
}

void follow_wait_message() {
    if (g_mode_request == REQUEST_MESSAGE) return;
    script_state().flags &= static_cast<uint8_t>(~FLAG_WAIT_MESSAGE);
    // Goes back to sub-state 0 and not 1, so the member is aligned again before the next command.
    head().sub_state = 0;
}

void follow_darken() {
    // The flag is cleared only when the fade is complete; until then no command is read.
    if (!fld_fade_actor_colour_down(4)) return;
    script_state().flags &= static_cast<uint8_t>(~FLAG_DARKEN);
    head().sub_state = 1;
}

void follow_brighten() {
    if (!fld_restore_actor_colour(4)) return;
    script_state().flags &= static_cast<uint8_t>(~FLAG_BRIGHTEN);
    head().sub_state = 1;
}

using StepFn = void (*)();
const StepFn k_follow_steps[] = {
    follow_align,         // 0
    next_command,         // 1
    follow_walk,          // 2
    follow_wait_message,  // 3
    follow_darken,        // 4
    follow_brighten,      // 5
};

// ---- state 2: fading in ----

void fade_in_start() {
    ObjectHead& o = head();
    fld_make_actor_translucent();
    // Black first and visible second, so the member comes up out of the dark.
    colour_offsets(-128);
    o.blend_mode = 1;
    member().walk.action = PARTY_ACTION_FADE_IN;
    o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    o.sub_state = 1;
}

void fade_in_run() {
    if (!fld_restore_actor_colour(8)) return;
    // The action set at the start is taken back before mode 1 resumes.
    member().walk.action = PARTY_ACTION_NONE;
    back_to_mode1();
}

const StepFn k_fade_in_steps[] = {fade_in_start, fade_in_run};

// ---- state 3: jumping down a ledge ----

void jump_gravity() {
    ObjectHead& o = head();
    // work_word is negative during a jump and in whole units, so it is shifted up to match the
    // 16.16 velocity.
    o.vertical_velocity = wrap_add(o.vertical_velocity, height_word(o.work_word));
}

void jump_crouch() {
    fld_set_animation(facing() == 3 ? 56 : 57);
    script_state().speed_index = SPEED_WALK;
    head().sub_state = 1;
}

void jump_take_off() {
    if (!fld_advance_animation_once()) return;
    ObjectHead& o = head();
    const int32_t s = size_factor() + 1;
    const int32_t d = g_speed_steps[SPEED_WALK];
    const uint8_t f = facing();
    // Frames times speed gives a reach that hardly depends on the speed: if d were 4, 8 frames of
    // 4 * s steps would make 32 * s. A two-cell member (s = 2) goes twice as far.
    o.step_frames = static_cast<uint8_t>(32 / d);
    o.velocity_x = g_facing_steps[f][0] * s * d;
    o.velocity_z = g_facing_steps[f][1] * s * d;
    // Gravity acts before each move: a one-cell member starts at 64 and loses 8 a frame, so its
    // velocities run 56, 48 and so on, reaching 0 on the eighth frame.
    o.vertical_velocity = height_word(s * 64);
    o.work_word = -8 * s;
    if (is_leader()) {
        // The view is sent to the end of the horizontal flight at once, and only by the leader,
        // since the followers share the same view.
        g_view_target_x = wrap_add(o.x, o.velocity_x * o.step_frames);
        g_view_target_z = wrap_add(o.z, o.velocity_z * o.step_frames);
        g_view_scroll_speed = static_cast<int16_t>(8 * d);
    }
    fld_set_animation(f == 3 ? 58 : 59);
    sys_play_sound_effect(SOUND_JUMP);
    // The first frame of the flight happens here, so it is counted off before moving.
    o.step_frames--;
    jump_gravity();
    fld_apply_velocity();
    o.sub_state = 2;
}

void jump_flight() {
    ObjectHead& o = head();
    if (o.step_frames == 0) {
        // Once the frames are used up the member only falls; the vertical motion goes on in this
        // very frame.
        o.velocity_x = o.velocity_z = 0;
        o.sub_state = 3;
    } else {
        o.step_frames--;
    }
    jump_gravity();
    fld_apply_velocity();
    if (is_leader()) fld_set_view_height(height_units());
    fld_advance_animation();
}

void jump_fall() {
    ObjectHead& o = head();
    jump_gravity();
    fld_apply_velocity();
    const int32_t ground = ground_here();
    if (ground > height_units()) {
        o.height = height_word(ground);
        // Must be read before the velocity is cleared. For a one-cell member, 64 - 8 * n falls
        // below -128 from frame 25 on; for a two-cell one, 128 - 16 * n does so from frame 17. A
        // hard landing in facing 3 uses animation 53, in facing 5 animation 54.
        const bool hard = o.vertical_velocity < height_word(-128);
        fld_set_animation(hard ? static_cast<uint8_t>(facing() / 2 + 52) : facing() == 3 ? 56 : 57);
        o.vertical_velocity = 0;
        o.work_word = 0;
        o.sub_state = 4;
    }
    if (is_leader() && !view_still()) fld_set_view_height(height_units());
}

void jump_land() {
    if (!fld_advance_animation_once()) return;
    // When this answers true the member's state is left as that call set it, so the return to mode
    // 1 is skipped.
    if (fld_check_slide_floor()) return;
    standing(facing());
    member().walk.action = PARTY_ACTION_NONE;
    back_to_mode1();
}

const StepFn k_jump_steps[] = {jump_crouch, jump_take_off, jump_flight, jump_fall, jump_land};

// ---- state 4: climbing out of or into the area ----

constexpr int32_t CLIMB_STEP = 16;
constexpr int32_t CLIMB_OFF_MAP = 512;

void next_climb_step() { head().sub_sub_state++; }

int32_t climb_height() {
    const uint8_t id = member().character.character_id;
    // An id beyond the table takes the height of id 0.
    return g_climb_heights[id < CLIMB_CHARACTER_COUNT ? id : 0];
}

// Measured at the arrival point and not under the climber, who is beside it at the wall.
int32_t ground_at_arrival() { return fld_actor_ground_height(g_party_entrance.x, g_party_entrance.z); }

void raise_by(int32_t n) { head().height = wrap_add(head().height, height_word(n)); }

void request_area_change() { g_mode_request = REQUEST_AREA_CHANGE; }

// After the area change: followers fade in from black (`follower_step`), the leader goes on.
void arrive_from_climb(uint8_t follower_step, uint8_t leader_step) {
    // The leader skips the fade: followers go through it and reach the leader's step one later.
    if (is_leader()) {
        head().sub_sub_state = leader_step;
        return;
    }
    follower_from_black();
    head().sub_sub_state = follower_step;
}

// Steps 0 and 1 belong to the area being left and steps 2 to 7 to the one being entered. Step 1
// doesn't advance by itself: the member keeps rising until the area change, after which the climb
// goes on at step 2.
void climb_up() {
    ObjectHead& o = head();
    const uint8_t f = facing();
    switch (o.sub_sub_state) {
    case 0:
        fld_climb_set_hang_pose();
        next_climb_step();
        return;
    case 1:
        raise_by(CLIMB_STEP);
        // At 16 units a frame from ground level, 32 frames give exactly 512, which is not enough;
        // the 33rd gives 528 and asks for the change.
        if (height_units() - ground_here() > CLIMB_OFF_MAP) request_area_change();
        return;
    case 2: {
        // The new area begins with the member 512 units under the ground. The ground is read
        // before the member is moved back to the wall, by two half cells or, for a two-cell
        // member, four.
        o.height = height_word(ground_here() - CLIMB_OFF_MAP);
        const int32_t back = 2 * (size_factor() + 1);
        o.x = wrap_add(o.x, -g_facing_half_cells[f][0] * back);
        o.z = wrap_add(o.z, -g_facing_half_cells[f][1] * back);
        fld_set_animation_if_new(f == 7 ? 60 : 61);
        arrive_from_climb(3, 4);
        return;
    }
    case 3:
        if (fld_restore_actor_colour(8)) next_climb_step();
        return;
    case 4:
        raise_by(CLIMB_STEP);
        // The rise ends at the character's own climb height below the ledge, from where the edge
        // pose takes over.
        if (height_units() >= ground_at_arrival() - climb_height()) {
            fld_climb_set_edge_pose();
            next_climb_step();
        }
        return;
    case 5:
        if (fld_climb_rise_to_ledge()) next_climb_step();
        return;
    case 6:
        if (fld_climb_begin_step_after_anim()) next_climb_step();
        return;
    case 7:
        // The view stays held until the leader has stepped out; the followers don't release it.
        if (fld_climb_step_out() && is_leader()) g_field_flags &= static_cast<uint16_t>(~FIELD_VIEW_STILL);
        return;
    default: return;
    }
}

// The mirror of climb_up(): steps 0 to 5 lower the member over the ledge and out of the old area,
// steps 6 to 9 bring it down in the new one. Step 5, too, is left through the area change.
void climb_down() {
    ObjectHead& o = head();
    const uint8_t f = facing();
    switch (o.sub_sub_state) {
    case 0:
        fld_climb_begin_step();
        // The view is held from the first step and released in step 9, when the leader has turned
        // round.
        g_field_flags |= FIELD_VIEW_STILL;
        next_climb_step();
        return;
    case 1:
        if (fld_climb_step_in()) next_climb_step();
        return;
    case 2:
        if (fld_climb_turn_around()) next_climb_step();
        return;
    case 3:
        if (fld_climb_wait_anim_end()) next_climb_step();
        return;
    case 4:
        if (fld_climb_lower_to_hang()) next_climb_step();
        return;
    case 5:
        raise_by(-CLIMB_STEP);
        // The depth is counted from the ground at the arrival point, since the member is already
        // hanging beside it.
        if (ground_at_arrival() - height_units() > CLIMB_OFF_MAP) request_area_change();
        return;
    case 6:
        // Starting 512 units up, a descent of 16 a frame reaches level ground in 32 frames.
        o.height = height_word(ground_here() + CLIMB_OFF_MAP);
        fld_set_animation_if_new(f == 3 ? 60 : 61);
        arrive_from_climb(7, 8);
        return;
    case 7:
        if (fld_restore_actor_colour(8)) next_climb_step();
        return;
    case 8:
        raise_by(-CLIMB_STEP);
        if (height_units() <= ground_here()) {
            // The last step may overshoot, so the height is set to the ground exactly.
            o.height = height_word(ground_here());
            o.step_frames = 2;
            o.half_mark = 0;
            fld_set_animation_if_new(f == 3 ? 7 : 1);
            next_climb_step();
        }
        return;
    case 9:
        // The member turns round from the wall, a pose every 2 frames.
        if (o.step_frames > 0) o.step_frames--;
        if (o.step_frames > 0) return;
        o.step_frames = 2;
        o.half_mark++;
        // In facing 3 the poses go from 7 through 6, 5 and 4 to 3; otherwise from 1 through 2, 3
        // and 4 to 5. After four changes the member stands in pose 3 or 5.
        fld_set_animation_if_new(static_cast<uint8_t>(f == 3 ? 7 - o.half_mark : o.half_mark + 1));
        if (o.half_mark < 4) return;
        o.step_frames = 0;
        if (is_leader()) g_field_flags &= static_cast<uint16_t>(~FIELD_VIEW_STILL);
        back_to_mode1();
        return;
    default: return;
    }
}

const StepFn k_climb_steps[] = {climb_up, climb_down};

// ---- state 5: walking out through an edge exit and in again ----

void edge_start() {
    ObjectHead& o = head();
    // The view stays behind while the party walks out, and is released in edge_walk_in().
    g_field_flags |= FIELD_VIEW_STILL;
    walking(facing());
    o.step_frames = 0;
    o.half_mark = 0;
    o.sub_state = 1;
}

void edge_walk_out() {
    ObjectHead& o = head();
    if (o.step_frames == 0) {
        o.half_mark++;
        // half_mark counts the steps begun. The test is for equality, so the steps right after the
        // third don't ask again, while the member walks on until the area changes.
        if (o.half_mark == 3) request_area_change();
        fld_step_current_actor();
    }
    step_frame();
    fld_advance_animation();
}

void edge_arrive() {
    ObjectHead& o = head();
    const uint8_t f = facing();
    const bool two_cell = size_factor() != 0;
    // The member is put back from the arrival point and walks to it. edge_walk_in() lowers
    // half_mark before each step, so 5 gives 4 steps and 7 gives 6: 64 / 4 and 96 / 6 both come to
    // 16 a step.
    const int32_t back = two_cell ? 96 : 64;
    o.x = wrap_add(o.x, -g_facing_steps[f][0] * back);
    o.z = wrap_add(o.z, -g_facing_steps[f][1] * back);
    o.half_mark = two_cell ? 7 : 5;
    o.step_frames = 0;
    o.height = height_word(ground_here());
    // The walk in has its own speed; edge_walk_in() sets the walking speed again when it ends.
    script_state().speed_index = SPEED_EDGE;
    walking(f);
    if (is_leader()) {
        o.sub_state = 4;
        return;
    }
    follower_from_black();
    o.sub_state = 3;
}

void edge_fade_in() {
    // A follower starts walking only when its colours are back, and so comes in behind the leader.
    if (fld_restore_actor_colour(8)) head().sub_state = 4;
}

void edge_walk_in() {
    ObjectHead& o = head();
    if (o.step_frames == 0) {
        if (o.half_mark > 0) o.half_mark--;
        // On reaching 0 the member stops without another step, and the leader gives the view back.
        if (o.half_mark == 0) {
            if (is_leader()) g_field_flags &= static_cast<uint16_t>(~FIELD_VIEW_STILL);
            script_state().speed_index = SPEED_WALK;
            fld_stop_actor();
            member().walk.action = PARTY_ACTION_NONE;
            back_to_mode1();
            o.step_frames = o.half_mark = 0;
            standing(facing());
            return;
        }
        fld_step_current_actor();
    }
    step_frame();
}

const StepFn k_edge_steps[] = {edge_start, edge_walk_out, edge_arrive, edge_fade_in, edge_walk_in};

// ---- state 6: sliding over ice ----

constexpr uint8_t ICE = 0xD0;


void slide_start() {
    ObjectHead& o = head();
    o.step_frames = 0;
    // While sliding, parameter holds the facing that is shown, and the facing itself holds the
    // direction of travel.
    o.parameter = facing();
    script_state().speed_index = SPEED_SLIDE;
    member().walk.action = PARTY_ACTION_SLIDE;
    o.sub_state = 1;
}

void slide_run() {
    ObjectHead& o = head();
    if (step_frame()) return;
    // Checked between steps only. Off the ice, the shown facing becomes the real one, so the
    // member stands the way it was looking.
    if (fld_footprint_lacks_code(o.x, o.z, o.size, ICE, false)) {
        script_state().speed_index = SPEED_WALK;
        set_facing(o.parameter);
        standing(facing());
        member().walk.action = PARTY_ACTION_NONE;
        back_to_mode1();
        return;
    }
    fld_choose_slide_direction();
    // Asked after the direction is chosen, because the ledge test looks along the facing. The jump
    // then replaces the slide.
    if (fld_is_ledge_ahead()) {
        standing(facing());
        enter_state(PARTY_SCRIPTED_JUMP, 0);
        return;
    }
    if (fld_party_step_test() == STEP_BLOCKED) {
        set_facing(static_cast<uint8_t>(facing() + 1));
        fld_party_step_test();
    }
    // The pad turns only the pose and never the path; 255 means no direction is pressed, and the
    // pose stays.
    const uint8_t pose = fld_facing_of_pad(g_leader_input);
    if (pose != 255) o.parameter = pose;
    walking(o.parameter);
    fld_step_current_actor();
    step_frame();
}

const StepFn k_slide_steps[] = {slide_start, slide_run};

bool steep(int32_t x, int32_t z, uint8_t f) {
    // The query has to run first, since it sets the flag that the next line reads.
    const int16_t h = fld_actor_ground_slope(x, z, f);
    return g_slope_flag && h > 64;
}

// ---- state 7: falling into a pit ----

constexpr int32_t PIT_DEPTH = 256;

void pit_start() {
    ObjectHead& o = head();
    // Only a pit over an exit leads anywhere; without one the member stays on the ground.
    const bool exit = sys_find_area_exit(static_cast<int16_t>(o.x >> 16), static_cast<int16_t>(o.z >> 16)) == 0;
    if (!exit) {
        standing(facing());
        member().walk.action = PARTY_ACTION_NONE;
        back_to_mode1();
        return;
    }
    sys_play_sound_effect(SOUND_PIT);
    member().walk.action = PARTY_ACTION_PIT;
    o.vertical_velocity = 0;
    standing(facing());
    o.sub_state = 1;
}

void pit_fall() {
    ObjectHead& o = head();
    // The fall gains 8 units a frame, so n frames cover 4 * n * (n + 1): 224 after seven and 288
    // after eight. Over level ground the eighth frame passes PIT_DEPTH.
    o.vertical_velocity = wrap_add(o.vertical_velocity, -height_word(8));
    o.height = wrap_add(o.height, o.vertical_velocity);
    // One facing further each frame makes the member spin as it falls.
    set_facing(static_cast<uint8_t>(facing() + 1));
    standing(facing());
    // The member keeps falling after the request, so the second test keeps it from being made
    // again.
    if (ground_here() - height_units() > PIT_DEPTH && g_mode_request != REQUEST_AREA_CHANGE) {
        g_field_flags |= FIELD_PIT_FALL;
        request_area_change();
    }
}

const StepFn k_pit_steps[] = {pit_start, pit_fall};

// ---- state 8: knocked back by a trap ----

void knockback_start() {
    ObjectHead& o = head();
    // A trap can strike in the middle of a fade, so the palette, blending and offsets are put back
    // to normal first.
    if (o.blend_mode) {
        fld_load_actor_palette(palette_slot(), 0);
        o.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        o.blend_mode = 0;
        colour_offsets(0);
    }
    o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    if (align_to_half_cells()) {
        o.height = height_word(ground_here());
        if (is_leader()) {
            g_view_target_x = o.x;
            g_view_target_z = o.z;
            fld_init_map();
        }
    }
    const uint8_t before = facing();
    // Flipping bit 2 gives the opposite facing, such as 7 for 3. The step is tested and set up
    // that way, and the old facing returns below, so the member moves backwards while looking
    // ahead.
    set_facing(before ^ 4);
    const uint8_t code = fld_party_step_test();
    // Actors ahead are pushed only if the floor allows the step; if the push answers true, the
    // member stays where it is.
    if ((code == STEP_FREE || code == STEP_FREE_CHECK) && !fld_push_actors_ahead()) {
        fld_step_current_actor();
        if (o.step_frames > 0) {
            o.step_frames--;
            fld_apply_velocity();
        }
    } else {
        o.step_frames = 0;
        fld_stop_actor();
    }
    // parameter must hold the floor damage when this state is entered.
    fld_apply_floor_damage(o.parameter);
    set_facing(before);
    o.half_mark = 8;
    standing(before);
    sys_play_sound_effect(SOUND_KNOCKBACK);
    o.sub_state = 1;
}

void knockback_blink() {
    ObjectHead& o = head();
    if (o.step_frames > 0) {
        fld_apply_velocity();
        // The velocity is stopped after the last frame of the step, while the blinking goes on.
        if (--o.step_frames == 0) fld_stop_actor();
    }
    if (o.half_mark == 0) {
        o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
        back_to_mode1();
        return;
    }
    // From 8 the count drops to 7 (seen), 6 (hidden) and so on to 0 (hidden). The frame after that
    // shows the member again and ends the state.
    o.half_mark--;
    if (o.half_mark % 2 == 0) o.flags |= OBJ_HIDDEN;
    else o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
}

const StepFn k_knockback_steps[] = {knockback_start, knockback_blink};

}  // namespace

const PartyScriptedStateFn g_party_scripted_states[PARTY_SCRIPTED_STATE_COUNT] = {
    fld_party_follow_script,  // 0
    fld_party_ride,           // 1
    fld_party_fade_in,        // 2
    fld_party_jump,           // 3
    fld_party_climb_area,     // 4
    fld_party_edge_walk,      // 5
    fld_party_slide,          // 6
    fld_party_pit_fall,       // 7
    fld_party_knockback,      // 8
};

void fld_run_party_scripted_mode() { dispatch(g_party_scripted_states, head().state); }

void fld_party_follow_script() {
    ObjectHead& o = head();
    // Raised again on every frame of the script; next_command() takes it away when the script
    // ends.
    member().party_flags |= PARTY_SCRIPTED_MOVE;
    dispatch(k_follow_steps, o.sub_state);
    if (o.behaviour_flags & ACTOR_NO_ANIM_STEP) return;
    if (o.flags & OBJ_MOVING) fld_advance_animation();
    else fld_advance_animation_once();
}

void fld_party_ride() {
    ObjectHead& o = head();
    const uint8_t c = static_cast<uint8_t>(o.carrier);
    // The place on the carrier is renewed only between steps, so a step taken aboard isn't undone.
    // The range test keeps a carrier number past the actors from being used as an index.
    if (o.step_frames == 0 && c < EXTRA_ACTOR_COUNT) {
        const ObjectHead& carrier = g_extra_actors[c].head;
        o.draw_flags |= DRAW_RIDING;
        o.x = carrier.x;
        o.z = carrier.z;
        o.height = carrier.height;
        o.angle_x = carrier.angle_x;
        o.angle_z = carrier.angle_z;
        o.yaw = carrier.yaw;
        int32_t point[3];
        fld_model_point_world(point, static_cast<uint8_t>(o.carrier_offset));
        // The offset of the model point is added to the carrier's position copied above; its third
        // value is a height in whole units.
        o.x = wrap_add(o.x, point[0]);
        o.z = wrap_add(o.z, point[1]);
        o.height = wrap_add(o.height, height_word(point[2]));
    }
    fld_party_follow_script();
}

void fld_party_fade_in() { dispatch(k_fade_in_steps, head().sub_state); }
void fld_party_jump() { dispatch(k_jump_steps, head().sub_state); }
void fld_party_climb_area() { dispatch(k_climb_steps, head().sub_state); }
void fld_party_edge_walk() { dispatch(k_edge_steps, head().sub_state); }
void fld_party_slide() { dispatch(k_slide_steps, head().sub_state); }
void fld_party_pit_fall() { dispatch(k_pit_steps, head().sub_state); }
void fld_party_knockback() { dispatch(k_knockback_steps, head().sub_state); }

void fld_choose_slide_direction() {
    ObjectHead& o = head();
    const int32_t reach = size_factor() + 1;
    const int16_t h = static_cast<int16_t>(height_units());
    // Starts with the present facing and goes round upwards, so facing 6 tries 6, 7, 0 and on to
    // 5. The first free spot off the ice wins, which keeps the path straight where possible.
    for (uint8_t i = 0; i < 8; i++) {
        const uint8_t d = static_cast<uint8_t>((o.facing + i) & 7);
        const int32_t x = wrap_add(o.x, g_facing_half_cells[d][0] * reach);
        const int32_t z = wrap_add(o.z, g_facing_half_cells[d][1] * reach);
        if (!fld_is_spot_blocked(x, z, o.size, h) && fld_footprint_lacks_code(x, z, o.size, ICE, false)) {
            set_facing(d);
            return;
        }
    }
    // Nowhere off the ice: down it, along the axis with the lowest ground below the member.
    static const uint8_t axes[4] = {1, 3, 5, 7};
    uint8_t best = 255;
    // Starting from the member's own height means that only lower ground counts. On a tie the
    // earlier axis stays, and if nothing is lower the facing is kept.
    int16_t lowest = h;
    for (uint8_t d : axes) {
        int16_t g = 0;
        if (fld_slide_ground_at(d, &g) && g < lowest) {
            lowest = g;
            best = d;
        }
    }
    if (best != 255) set_facing(best);
}

// Writes *ground only when it answers true.
bool fld_slide_ground_at(uint8_t f, int16_t* ground) {
    const ObjectHead& o = head();
    const int32_t x = wrap_add(o.x, g_facing_half_cells[f & 7][0]), z = wrap_add(o.z, g_facing_half_cells[f & 7][1]);
    const int16_t g = fld_actor_ground_height(x, z);
    // A steep edge is refused going up; down it the member may slide.
    if (steep(x, z, 1) && g > height_units()) return false;
    *ground = g;
    return true;
}

bool fld_is_ledge_ahead() {
    const ObjectHead& o = head();
    const int32_t x = o.x, z = o.z;
    // Rounds down to the corner of the cell; fx and fz tell whether the member stands part way
    // into it.
    const int32_t cx = x & ~0xFFFF, cz = z & ~0xFFFF;
    const bool fx = (x & 0xFFFF) != 0, fz = (z & 0xFFFF) != 0;
    const uint8_t f = facing();
    // Steep toward the facing at (a + da, b + db).
    auto steep_at = [f](int32_t a, int32_t da, int32_t b, int32_t db) { return steep(wrap_add(a, da), wrap_add(b, db), f); };
    // Ledges are recognised in facings 3 and 5 only; the two cases are the same test with x and z
    // exchanged.
    if (f != 3 && f != 5) return false;
    if (o.size == 0) {
        if (f == 3) {
            // A one-cell member must be on a whole cell along its way and looks half a cell ahead.
            // If it straddles two cells sideways, the ledge has to be steep in both.
            if (fx) return false;
            return steep_at(x, HALF_CELL, cz, 0) && (!fz || steep_at(x, HALF_CELL, cz, HALF_CELL));
        }
        if (fz) return false;
        return steep_at(cx, 0, z, HALF_CELL) && (!fx || steep_at(cx, HALF_CELL, z, HALF_CELL));
    }
    if (f == 3) {
        // A two-cell member must be on a half cell along its way and looks a full cell ahead. It
        // needs two steep points when it is off the cell line sideways, and three when it is on
        // it.
        if (!fx) return false;
        return steep_at(x, CELL, cz, 0) && steep_at(x, CELL, cz, HALF_CELL) && (fz || steep_at(x, CELL, cz, -HALF_CELL));
    }
    if (!fz) return false;
    return steep_at(cx, 0, z, CELL) && steep_at(cx, HALF_CELL, z, CELL) && (fx || steep_at(cx, -HALF_CELL, z, CELL));
}
