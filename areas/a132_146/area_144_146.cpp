// Areas 144 to 146. Area 144: the scripts its people take by the story's flags and the leader.
// Area 145: three turnable mirrors and the beam of light they steer (routine 20), with the sky
// behind it (set-piece sub-kind 96). Area 146: its light pillar (areas/fixtures/light_pillars.cpp)
// and a record entry.
#include "areas/a132_146/area_144_146.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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
#include "core/party/characters.h"
#include "core/party/items.h"
#include "core/ui/message_window.h"
#include "effects/effects.h"
#include "effects/fx_draw.h"
#include "events/global_events.h"
#include "events/scene_toolkit.h"
#include "field/actors/actor_modes.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/party/movement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"

namespace {

// No range check on k; the callers here pass slot 2.
uint8_t member_in_slot(uint8_t k) { return g_party_actors[k].character.character_id; }

// The running script starts script n (the interpreter's advance of 2 lands on its first byte).
void take_script(uint8_t n) {
    if (!g_script_context) return;
    g_script_context->script_index = n;
    g_script_context->program_counter = AREA_SCRIPT_RESTART;
}
// Keeps script_index, so the same script begins again.
void restart_script() {
    if (g_script_context) g_script_context->program_counter = AREA_SCRIPT_RESTART;
}

// Half-cell steps along z from the object to row `target_z` (16.16): south when it lies ahead.
void steps_to_z(int32_t target_z, bool either_way) {
    ObjectHead* o = g_current_object;
    if (!o || !g_script_context) return;
    // The shift by 15 turns a 16.16 distance into half cells: from z 0x1B0000 to 0x1D8000 is
    // 0x28000, which gives 5. A target less than half a cell ahead gives 0 and no steps.
    const int n = fx_wrap_sub(target_z, o->z) >> 15;
    if (n == 0) return;
    // Direction 5 is used only when the caller allows both ways and the row lies ahead; otherwise
    // the steps go in direction 1. The count is capped at 255 because it is passed as a byte.
    area_script_steps(either_way && n > 0 ? 5 : 1, static_cast<uint8_t>(std::min(std::abs(n), 255)));
}

// ---- area 145 ----

constexpr uint8_t k_routine_20 = 20;
// Held while the beam fires: state 10 of routine 20 sets it and state 22, where both endings of a
// firing meet, clears it.
constexpr uint8_t k_firing_flag = 44;
constexpr uint8_t k_solved_flag = 45;
// Makes sound 524 play on the first passage through state 26 only.
constexpr uint8_t k_moved_flag = 46;
constexpr uint8_t k_mirror_turn_frames = 16;
// 32 a frame for 16 frames is 512, which is exactly one setting in area_145_mirror_setting.
constexpr int32_t k_mirror_turn_step = 512 / 16;
constexpr uint8_t k_pan_frames = 48;
constexpr uint8_t k_beam_kind = 63;
constexpr int32_t k_beam_height = 0x500000;
// Needed to end a firing that runs into a wall at the first or second mirror: those stages go on
// returning 1 there, so only this limit stops them.
constexpr int k_beam_gives_out = 56;
constexpr uint8_t k_key_item = 11;

struct BeamWay {
    uint8_t direction;
    uint8_t length;  // cells
    uint8_t next;    // the next mirror (0: a wall), or at the last stage the result
};
// The three stages' ways, each table indexed by the mirror's setting. {0, 5, 1} means direction 0,
// five cells, then mirror 1. Stages 3 and 4 subtract fixed leg lengths, so a way that leads on to
// another mirror must be 5 cells long here and 10 cells long in the k_way_b tables.
const BeamWay k_way_a[4] = {{0, 5, 1}, {2, 7, 0}, {4, 7, 0}, {6, 5, 2}};
// Stage 3: b1 when the beam comes to mirror 1, b2 when it comes to mirror 2.
const BeamWay k_way_b1[4] = {{7, 11, 0}, {1, 2, 0}, {3, 13, 0}, {5, 10, 2}};
const BeamWay k_way_b2[4] = {{1, 10, 1}, {3, 13, 0}, {5, 2, 0}, {7, 11, 0}};
// At this last stage `next` is no mirror but the value handed back to the routine: 0 for the goal,
// 2 for a wall.
const BeamWay k_way_c1[4] = {{6, 5, 0}, {0, 2, 2}, {2, 2, 2}, {4, 5, 2}};
const BeamWay k_way_c2[4] = {{2, 5, 2}, {4, 2, 2}, {6, 2, 2}, {0, 5, 0}};
// Cell steps along x and z. The even directions are diagonal and move on both axes at once.
const int8_t k_beam_steps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// The effect's motion fields serve as storage: the velocities hold the start, carrier and
// carrier_offset the end, and vertical_velocity and work_word the two heights.
void area_145_spawn_beam(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    EffectObject* e = fx_spawn_effect(k_beam_kind);
    // With no free effect the segment is left out for this frame; the beam's progress does not
    // depend on it.
    if (!e) return;
    e->mode = 0;
    e->velocity_x = x0;
    e->velocity_z = z0;
    e->vertical_velocity = k_beam_height;
    e->carrier = x1;
    e->carrier_offset = z1;
    e->work_word = k_beam_height;
}
// A segment from (x0, z0) to (x, z) of mirror `from` moved s cells along `way`.
void beam_along(int32_t x0, int32_t z0, uint8_t from, const BeamWay& way, int s) {
    const ObjectHead& m = g_extra_actors[from].head;
    const int8_t* d = k_beam_steps[way.direction & 7];
    area_145_spawn_beam(x0, z0, fx_wrap_add(m.x, d[0] * s * 0x10000), fx_wrap_add(m.z, d[1] * s * 0x10000));
}

// v has the source's 5 cells and the first mirror's 5 already taken off, and the 10 subtracted
// here is the second mirror's leg. Until the segment has its full length the answer is 1, then the
// way's own result.
int area_145_beam_stage4(int v, uint8_t k) {
    const BeamWay& w = (k == 1 ? k_way_c1 : k_way_c2)[area_145_mirror_setting(k)];
    const ObjectHead& m = g_extra_actors[k].head;
    beam_along(m.x, m.z, k, w, std::min(v - 10, static_cast<int>(w.length)));
    if (v - 10 < w.length) return 1;
    return w.next;
}
int area_145_beam_stage3(int u, uint8_t k) {
    const BeamWay& w = (k == 1 ? k_way_b1 : k_way_b2)[area_145_mirror_setting(k)];
    const ObjectHead& m = g_extra_actors[k].head;
    beam_along(m.x, m.z, k, w, std::min(u - 5, static_cast<int>(w.length)));
    // A wall also answers 1, so the beam stays drawn up to it until area_145_beam_source gives
    // out.
    if (u - 5 < w.length || w.next == 0) return 1;
    // The frame count rises by one a frame, so equality holds on a single frame and the sound
    // plays once for each mirror reached.
    if (u - 5 == w.length) sys_play_sound_effect(518);
    return area_145_beam_stage4(u - 5, w.next);
}
int area_145_beam_stage2(int t) {
    const BeamWay& w = k_way_a[area_145_mirror_setting(0)];
    // Starts at the point where the source's five cells end, (61.5, 99.5); the far end is measured
    // from mirror 0 itself.
    beam_along(0x3D8000, 0x638000, 0, w, std::min(t - 5, static_cast<int>(w.length)));
    if (t - 5 < w.length || w.next == 0) return 1;
    if (t - 5 == w.length) sys_play_sound_effect(518);
    return area_145_beam_stage3(t - 5, w.next);
}

// False when no effect slot was free for the pan, so that the caller can try again.
bool pan(int16_t tilt, int16_t yaw) {
    return evt_start_camera_pan(tilt, g_view_middle_angle, yaw, k_pan_frames) != 255;
}

// A place from which the player works the mirrors. `state` is the state in which routine 20
// starts: 10 fires the beam, while 2, 4 and 6 each have two posts.
struct MirrorPost {
    uint8_t x;
    uint8_t z;
    uint8_t facing;  // low nibble
    uint8_t state;
};
static_assert(sizeof(MirrorPost) == 4);
const MirrorPost k_mirror_posts[7] = {
    {62, 93, 1, 10}, {62, 100, 7, 2}, {62, 99, 7, 2}, {57, 95, 7, 4},
    {57, 94, 7, 4},  {57, 105, 7, 6}, {57, 104, 7, 6},
};

void start_routine_20(uint8_t state) {
    fld_lock_player();
    area_start_routine(k_routine_20, state, 0);
}

}  // namespace

// ---- area 144 ----

void area_144_choice_00() {
    area_choice_close();
    g_script_scratch[0] = g_message_choice == 0 ? 30 : 35;
}
// Only answer 0 moves the scene on, to step 7, substep 20; any other answer runs cast script 5 and
// leaves the step alone.
void area_144_choice_01() {
    area_choice_close();
    if (g_message_choice != 0) {
        fld_run_cast_script(5);
        return;
    }
    g_script_scratch[0] = 5;
    fld_run_cast_script(6);
    g_scene_step = 7;
    g_scene_substep = 20;
}

// Flags 23 to 27 are tested in order and the first clear one decides. Flags 24, 25 and 27 are set
// here, once the leader is character 2, 8 or 7; 23 and 26 are only read. For example, with 23 and
// 24 set and 25 clear, leader 5 takes script 6, while leader 8 takes script 7 and sets 25, so the
// next call looks at 26. With all five set the current script begins again.
void area_144_callout_00() {
    const uint8_t leader = area_leader_character();
    uint8_t* flags = g_module_flags;
    // Script and flag go together, so each of these scripts is taken by this route only while its
    // flag is still clear.
    auto take_setting = [flags](uint8_t script, uint8_t flag) {
        take_script(script);
        sys_set_flag(flags, flag);
    };
    if (!sys_test_flag(flags, 23)) take_script(2);
    else if (!sys_test_flag(flags, 24)) leader == 2 ? take_setting(4, 24) : take_script(3);
    else if (!sys_test_flag(flags, 25)) leader == 8 ? take_setting(7, 25) : take_script(leader == 5 ? 6 : 5);
    else if (!sys_test_flag(flags, 26)) take_script(leader == 7 ? 10 : leader == 8 ? 9 : 8);
    else if (!sys_test_flag(flags, 27)) leader == 7 ? take_setting(13, 27) : take_script(12);
    else restart_script();
}
// Walks to z 29.5 from either side.
void area_144_callout_01() { steps_to_z(0x1D8000, true); }
void area_144_callout_02() {
    if (member_in_slot(2) == 4) area_callout_advance(3);
}
void area_144_callout_03() {
    if (member_in_slot(2) == 2) area_callout_advance(3);
}
void area_144_callout_04() {
    // Direction 1 whichever side row 28 lies on, since either_way is false.
    steps_to_z(0x1C0000, false);
    g_player_flags |= 0x0008;
}
void area_144_callout_05() {
    AreaEffectSpawn s{};
    s.kind = 133;
    s.fields = AREA_FX_PARAM;
    // The effect is told which field actor it belongs to by index.
    s.param = area_field_actor_index();
    area_callout_spawn_effect(s, true);
}
void area_144_callout_06() {
    const ObjectHead* o = g_current_object;
    if (!o || !g_script_context) return;
    // The view actor is first put on the object's place and given its script's speed, then moved a
    // single step, so that it starts level with the object each time.
    g_view_actor.head.x = o->x;
    g_view_actor.head.z = o->z;
    g_view_actor.head.height = o->height;
    g_view_actor.script.speed_index = g_script_context->speed_index;
    g_view_actor.script.steps_left = 1;
    fld_view_step(3);
}

// ---- area 145 ----

uint8_t area_145_mirror_setting(uint8_t mirror) {
    // Bits 9 and 10 of the yaw: 0 to 511 is setting 0, 512 is setting 1, 1536 is setting 3, and
    // 2048 is 0 again. The remainder keeps the index inside g_extra_actors.
    return static_cast<uint8_t>((g_extra_actors[mirror % EXTRA_ACTOR_COUNT].head.yaw >> 9) & 3);
}

void area_145_choice_00() {
    area_choice_close();
    if (g_message_choice != 0) {
        g_script_scratch[0] = 8;
        return;
    }
    g_scene_step = 3;
    g_scene_substep = 10;
    g_script_scratch[0] = 10;
}

void area_145_callout_00() {
    FieldActor* a = g_current_field_actor;
    // Only an actor inside g_extra_actors is turned, the array from which the beam reads its
    // mirrors.
    if (!a || a < g_extra_actors || a >= g_extra_actors + EXTRA_ACTOR_COUNT) return;
    ModelTurnState& t = fld_model_turn_state(a);
    // One call turns the mirror by one setting; four calls bring it back to the first.
    t.yaw_frames = k_mirror_turn_frames;
    t.tilt_frames = 0;
    t.yaw_step = k_mirror_turn_step;
    if (g_script_context) g_script_context->flags |= SCRIPT_RECHOOSE_ANIM;
}

namespace {
// The script state's pause byte: each member lands after its own wait.
uint8_t member_wait() {
    // Slot 0 waits 0, slot 1 waits 20 and slot 2 waits 40. A null pointer or an actor outside the
    // party array counts as slot 0.
    const PartyActor* p = g_party_member_current;
    const int slot = p && p >= g_party_actors && p < g_party_actors + PARTY_ACTOR_COUNT ? static_cast<int>(p - g_party_actors) : 0;
    return static_cast<uint8_t>(slot * 20);
}
void drop_start() {
    ObjectHead& o = *g_current_object;
    o.flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
    area_drop_start();
    // The next repeat of the callout runs drop_fall.
    o.sub_sub_state = 1;
    fld_set_animation(59);
    if (g_script_context) {
        g_script_context->flags |= SCRIPT_ANIM_BY_SCRIPT;
        g_script_context->pause = member_wait();
    }
    area_callout_repeat();
}
void drop_fall() {
    // Repeats until area_drop_fall reports the landing.
    if (!area_drop_fall()) {
        area_callout_repeat();
        return;
    }
    // State 2 lies past the two entries of k_drop, so the callout must not be repeated once it is
    // set.
    g_current_object->sub_sub_state = 2;
    fld_set_animation(57);
    if (g_script_context) g_script_context->pause = 4;
}
const AreaRoutine k_drop[] = {drop_start, drop_fall};
}  // namespace

void area_145_drop_actor() {
    if (g_current_object) area_dispatch_local(k_drop, 4);
}

void area_145_callout_04() { area_speaker_pick({5, 8, 2, 4}, {1, 2, 3, 4}); }
void area_145_callout_05() { area_speaker_pick({5, 8, 2, 4}, {5, 6, 7, 8}); }
void area_145_callout_06() { area_speaker_pick({8, 5, 2, 4}, {11, 12, 13, 14}); }

void area_145_callout_07() {
    // The first 16 bytes of the item's record go into name string 0 before the message is put up.
    // Without a record the string keeps what it held.
    if (const uint8_t* r = sys_item_record(4, k_key_item)) std::memcpy(g_name_strings[0], r, 16);
    // A full key-item list takes nothing: say so instead of telling of the find.
    sys_show_system_message(sys_add_key_item(k_key_item) ? 2 : 3);
    g_mode_request = REQUEST_MESSAGE;
}
void area_145_callout_08() {
    if (sys_has_key_item(k_key_item)) area_callout_advance(3);
}

// Two triggers told apart by the entry zone. A return of 1 means that the step started something;
// other zones answer 0.
int8_t area_145_step_trigger(int32_t x, int32_t z) {
    const int32_t tx = x >> 16, tz = z >> 16;
    const ObjectHead& leader = g_party_actors[0].head;
    if (g_area_entry_zone == 0) {
        const int32_t lx = leader.x >> 16;
        // z must be exactly 9.5, the middle of row 9, and both the tested point and the leader
        // must stand in column 27 or 28.
        if (z != 0x98000 || (tx != 27 && tx != 28) || (lx != 27 && lx != 28)) return 0;
        start_routine_20(25);
        return 1;
    }
    if (g_area_entry_zone == 4) {
        const uint8_t f = leader.facing & 7;
        // Only after the mirrors are solved: cells 9 to 11 by 98 to 100, with the leader facing 0,
        // 6 or 7.
        if (!sys_test_flag(g_global_flags, k_solved_flag) || tx < 9 || tx > 11 || tz < 98 || tz > 100 ||
            (f != 0 && f != 6 && f != 7))
            return 0;
        g_script_scratch[0] = 0;
        fld_run_cast_script(3);
        return 1;
    }
    return 0;
}

int8_t area_145_action_hook(int32_t tile_x, int32_t tile_z) {
    const MirrorPost* p = area_find_switch(k_mirror_posts, tile_x, tile_z);
    // Without flag 9 of module block 13 the posts do nothing.
    if (!p || !sys_test_flag(g_module_flag_blocks[13], 9)) return 0;
    start_routine_20(p->state);
    return 1;
}

// The source runs from x 66.5 down to 61.5 at one cell a frame. With mirrors 0, 1 and 2 at
// settings 0, 3 and 3, the legs of 5, 5, 10 and 5 cells add up to 25, so the goal's 0 first comes
// back at t = 25.
int area_145_beam_source(int t) {
    area_145_spawn_beam(0x428000, 0x638000, 0x428000 - std::min(t, 5) * 0x10000, 0x638000);
    if (t < 5) return 1;
    if (t == 5) sys_play_sound_effect(518);
    const int r = area_145_beam_stage2(t);
    // From frame 56 on the result is 2, whatever the mirrors gave.
    return t < k_beam_gives_out ? r : 2;
}

// Entered at 2, 4 or 6 for a mirror, at 10 to fire the beam and at 25 for the passage. A firing
// goes 10, 11, 12 and then ends through 20 to 22, or, on first reaching the goal, through 30 to 36
// and 22. Cases that return skip the countdown at the bottom; those that break use it.
void area_145_event_routine_20() {
    uint16_t& timer = g_event_routine_timer;
    int8_t& state = g_event_routine_state;
    switch (state) {
    case 2:
    case 4:
    case 6:
        // The mirror's number is posted in scratch byte 3, and state 8 then waits for 0 there.
        // This routine does not clear it itself, so whoever acts on it has to.
        g_script_scratch[3] = static_cast<uint8_t>(state);
        state = 8;
        return;
    case 8:
        if (g_script_scratch[3] == 0) area_finish_event_routine();
        return;
    case 10:
        sys_set_flag(g_global_flags, k_firing_flag);
        sys_play_sound_effect(512);
        fld_start_view_script(0);
        // State 9 repeats only the pan, which is why the flag, the sound and the view script come
        // before it here.
        state = pan(-794, 608) ? 11 : 9;
        return;
    case 9:
        // The pan waits for a free effect slot; the sound and the view script are not started again.
        if (pan(-794, 608)) state = 11;
        return;
    case 11:
        // The beam starts only after scratch byte 3 has been set to 64.
        if (g_script_scratch[3] != 64) return;
        timer = 0;
        sys_play_sound_effect(516);
        state = 12;
        return;
    case 12: {
        // Raised before the call, so the first frame is t = 1. The segments are spawned afresh on
        // each of these frames.
        const int r = area_145_beam_source(++timer);
        if (r == 1) return;
        // The goal counts once: with the solved flag already set, result 0 ends the firing just as
        // a wall does.
        if (r == 0 && !sys_test_flag(g_global_flags, k_solved_flag)) {
            sys_play_sound_effect(517);
            sys_play_sound_effect(519);
            state = 30;
            return;
        }
        sys_play_sound_effect(517);
        state = 20;
        return;
    }
    case 20:
        // Waits for a free effect first, because the result of the pan below is not looked at.
        if (fld_find_free_effect() >= EFFECT_OBJECT_COUNT) return;
        g_view_target_x = g_party_actors[0].head.x;
        g_view_target_z = g_party_actors[0].head.z;
        pan(-682, 512);
        state = 21;
        return;
    case 21:
        if (g_view_scrolling) return;
        g_script_scratch[3] = 0;
        state = 22;
        return;
    case 22:
        sys_clear_flag(g_global_flags, k_firing_flag);
        area_finish_event_routine();
        return;
    case 25: {
        ObjectHead& leader = g_party_actors[0].head;
        leader.mode = 2;
        leader.state = 3;
        leader.sub_state = 0;
        // State 26 counts 23 frames while the leader is in the mode set here; the area change
        // comes on the frame after.
        timer = 23;
        state = 26;
        return;
    }
    case 26:
        if (timer == 0) {
            sys_request_area_change(145, 0x3B8000, 0x5D0000, 130);
            if (!sys_test_flag(g_global_flags, k_moved_flag)) {
                sys_play_sound_effect(524);
                sys_set_flag(g_global_flags, k_moved_flag);
            }
            area_finish_event_routine();
            return;
        }
        break;
    case 30:
        sys_start_fade(8);
        g_view_target_x = 0x308000;
        g_view_target_z = 0x638000;
        state = 31;
        return;
    case 31:
        if (g_fade_busy) return;
        sys_start_fade(9);
        evt_spawn_effect(62);
        state = 32;
        return;
    case 32:
        if (g_view_scrolling) return;
        timer = 30;
        state = 33;
        return;
    case 33:
        if (timer == 0) {
            state = 34;
            return;
        }
        break;
    case 34:
        // Set before the change of area, so that it already holds on arrival. Cell (10, 99) is the
        // middle of the square that area_145_step_trigger watches for the solved flag.
        sys_set_flag(g_global_flags, k_solved_flag);
        sys_request_area_change(145, 0xA0000, 0x630000, 128);
        state = 35;
        return;
    case 35:
        if (g_fade_busy) return;
        timer = 90;
        state = 36;
        return;
    case 36:
        if (timer == 0) {
            sys_request_area_change(145, 0x3E0000, 0x5F0000, 1);
            // The solved ending joins the ordinary one here, so that the firing flag is cleared
            // and the routine finished.
            state = 22;
            return;
        }
        break;
    default: return;
    }
    // The waits of states 26, 33 and 36 count down at the end of the frame.
    timer--;
}

int8_t area_145_object_handler_40(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 15);
    return 0;
}

void area_145_draw_backdrop() {
    // No sky is drawn while the area effect state is 0.
    if (g_area_effect_state) area_draw_sky(240, {0, 200, 255}, {0, 0, 32});
}

// ---- area 146 ----

void area_146_callout_02() {
    // Takes off bit 0 only and leaves the member's other party flags as they are.
    if (g_party_member_current) g_party_member_current->party_flags &= static_cast<uint8_t>(~1);
    if (g_current_object) g_current_object->layer = g_field_sprite_layer;
}

int8_t area_146_object_handler_32(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 4);
    return 0;
}

namespace {

const AreaRoutine k_144_choices[] = {area_144_choice_00, area_144_choice_01};
const AreaRoutine k_144_callouts[] = {area_144_callout_00, area_144_callout_01, area_144_callout_02,
                                      area_144_callout_03, area_144_callout_04, area_144_callout_05,
                                      area_144_callout_06};
const AreaRoutine k_145_choices[] = {area_145_choice_00};
// A routine's place is its callout number, so the shared routines at 2, 3, 9 and 10 must keep
// their places or the numbered ones would shift.
const AreaRoutine k_145_callouts[] = {
    area_145_callout_00,       area_145_drop_actor,        area_callout_go_area_112,  area_stop_object_palette_effects,
    area_145_callout_04,       area_145_callout_05,        area_145_callout_06,       area_145_callout_07,
    area_145_callout_08,       area_callout_pause_music,   area_callout_resume_music,
};
const AreaRoutine k_146_callouts[] = {area_callout_go_area_112, area_stop_object_palette_effects, area_146_callout_02};

}  // namespace

const AreaCodeTables g_area_144_code = {.choice_handlers = k_144_choices,
                                        .choice_handler_count = area_count(k_144_choices),
                                        .routines = k_144_callouts,
                                        .routine_count = area_count(k_144_callouts)};
const AreaCodeTables g_area_145_code = {.choice_handlers = k_145_choices,
                                        .choice_handler_count = area_count(k_145_choices),
                                        .routines = k_145_callouts,
                                        .routine_count = area_count(k_145_callouts),
                                        .entry_hook = btl_nop,
                                        .step_trigger = area_145_step_trigger,
                                        .action_hook = area_145_action_hook};
const AreaCodeTables g_area_146_code = {.routines = k_146_callouts,
                                        .routine_count = area_count(k_146_callouts),
                                        .step_trigger = area_146_step_trigger};
