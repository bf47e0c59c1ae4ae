// Areas 75 to 79: area 75's contest of timed presses between the leader and a rival (routine 30
// stages it, the machine below runs it and draws the two distance panels), area 76's end of the
// travel, area 77's wall switches, balloons and hop, and the choices of areas 78 and 79.
#include "areas/a046_079/area_075_079.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "areas/a046_079/area_067_074.h"  // area 69's shake start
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
#include "core/ui/text.h"
#include "effects/effects.h"
#include "events/modules/module_routines.h"
#include "field/actors/field_actor.h"
#include "field/actors/view.h"
#include "field/actors/view_actor.h"
#include "field/field.h"
#include "field/map/map.h"
#include "field/map/map_window.h"
#include "field/objects/animation.h"
#include "field/objects/placement.h"
#include "field/party/party_actor.h"
#include "field/story_names.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/random.h"

// No gauge has registered and no actor is named before the area runs.
ContestState g_contest_state = {0, 0, 0, 0, 0, 0, 0, 0, 0, {255, 255}, 255, 255, 0, 0};

namespace {

ContestState& cs() { return g_contest_state; }

// ---- area 75 ----
constexpr uint8_t k_contest_module = 10;
// Set by r30_reload before the area is reloaded and cleared by r30_leave or by the win, so the
// flag spans the stay in the contest's version.
constexpr uint8_t k_contest_flag = 65;  // the party is in the contest's version of the area
constexpr uint8_t k_contest_routine = 30;
// Compared with "less than", so 500 hundredths or fewer wins. The test runs between steps, in
// area_075_contest_next_step, not at the moment the distance is crossed.
constexpr uint16_t k_win_below = 501;
// The loss test is "more than", on the absolute lead, so 201 loses whichever side is ahead. At
// k_lead_shows, 151, the panel texts already change their attribute as a notice.
constexpr uint16_t k_lead_loses = 200;
constexpr uint16_t k_lead_shows = 151;
// Compared with "more than": the fourth press out of turn within one step loses.
constexpr uint8_t k_fouls_lose = 3;
// Compared with "more than": the 31st frame in a row without a press loses.
constexpr uint8_t k_idle_loses = 30;
// Refill for the demonstration's frame count, which must not end the step when it reaches zero.
constexpr uint16_t k_demo_frames = 10000;
constexpr uint16_t k_sound_stroke = 514;
constexpr uint16_t k_sound_signal = 513;

// One step of a pattern. Codes 1 to 4 become turns 0 to 3: the rival's, the player's, both,
// nobody's.
struct RhythmStep {
    uint8_t code;  // the step's turn + 1
    uint8_t frames;
};
// Reads as rival 120 frames, pause 30, player 120, pause 30. r30_start enters this first step by
// hand, so a change of its code or length has to be made there as well.
const RhythmStep k_pattern_0[] = {{1, 120}, {4, 30}, {2, 120}, {4, 30}};
// In the 240-frame rival step, rhythm 1 gives 48 strokes, 192 to 240 hundredths, which is close to
// or above what k_lead_loses allows. The player's step before it is the chance to build a reserve.
const RhythmStep k_pattern_1[] = {{2, 120}, {4, 30}, {1, 240}, {4, 16}, {2, 80}, {4, 30}, {3, 120}, {4, 16}};
const RhythmStep k_pattern_2[] = {{1, 80}, {4, 16}, {1, 80}, {4, 16}, {2, 120}, {4, 30}};
struct Pattern {
    const RhythmStep* steps;
    uint8_t count;
};
// The counts must equal the array lengths, and the limit of 3 in area_075_contest_next_step must
// equal the number of patterns.
const Pattern k_patterns[3] = {{k_pattern_0, 4}, {k_pattern_1, 8}, {k_pattern_2, 6}};
// Indexed by a random number from 0 to 15, so repeats act as weights: pattern 0 has 5 chances in
// 16, pattern 1 has 7 and pattern 2 has 4.
const uint8_t k_pattern_choice[16] = {0, 1, 1, 2, 0, 1, 2, 1, 0, 2, 0, 1, 0, 2, 1, 1};
// Weights as above: rhythm 1, the faster one, comes up 9 times in 16.
const uint8_t k_rhythm_choice[16] = {0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0};
// One row per rhythm, indexed by frames left modulo 15; as the frames count down, a row is read
// from right to left. Row 0 strokes twice per 15 frames and row 1 three times, so 120 frames give
// 16 or 24 strokes.
const uint8_t k_rival_presses[2][15] = {{1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
                                        {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}};
// By [old turn][new turn]; 0 leaves the animation. The win takes column 2.
const uint8_t k_signal_animations[4][4] = {{0, 0, 4, 3}, {0, 0, 8, 7}, {9, 5, 0, 11}, {2, 6, 10, 0}};
// Indexed by the parameter that area_075_callout_06 gives its sprites, so it needs one entry for
// each sprite record.
const uint8_t k_fade_speeds[5] = {18, 18, 18, 0, 0};
constexpr int k_sprite_record_size = 17;
const uint8_t k_sprite_records[5][k_sprite_record_size] = {
    {0x00, 0x00, 0x67, 0x81, 3, 3, 0, 0, 0, 0, 4, 3, 0, 0x89, 0xFF, 0xFF, 8},
    {0x00, 0x00, 0x67, 0x81, 3, 3, 0, 0, 0, 0, 4, 3, 0, 0x89, 0xFF, 0xFF, 9},
    {0x00, 0x00, 0x67, 0x81, 3, 3, 0, 0, 0, 0, 4, 3, 0, 0x89, 0xFF, 0xFF, 10},
    {0x00, 0x00, 0x67, 0x81, 3, 3, 0, 0, 0, 0, 4, 3, 0, 0x89, 0xFF, 0xFF, 8},
    {0x00, 0x00, 0x67, 0x81, 3, 3, 0, 0, 0, 0, 4, 3, 0, 0x89, 0xFF, 0xFF, 10},
};
constexpr int32_t k_sprite_offset_x = 0x30000;  // three cells

// ---- area 77 ----
const uint16_t k_077_answers[] = {2, 3, 4, 5};
const AreaSwitch k_077_switches[] = {{51, 29, 7, 5}, {25, 29, 7, 6}};
const int8_t k_h1[] = {28, 28, 58, 28, 44, 48, 20, 0, 20, 20, 40};
const int8_t k_h2[] = {20, 20, 40, 20, 40, 38, 18, 0, 28, 28, 58};
const int8_t k_h3[] = {28, 28, 58, 28, 48, 38, 18, 0, 28, 28, 48};
const int8_t k_h4[] = {28, 28, 48, 28, 48, 34, 20, 0, 24, 28, 44};
const int8_t k_h5[] = {24, 28, 44, 28, 48, 34, 20, 0, 28, 28, 48};
// Shared by callouts 12, 13 and 14, so a change here shows in three balloons.
const int8_t k_h6[] = {20, 20, 48, 20, 40, 38, 18, 0, 0, 16, 0};
const int8_t k_h7[] = {28, 28, 48, 28, 48, 38, 20, 0, 28, 28, 48};
const int8_t k_h8[] = {28, 28, 48, 28, 48, 38, 20, 0, 0, -12, 16};
// One leg of the hop: the x and z amounts that area_077_callout_19 hands on.
struct Hop {
    int8_t x;
    int8_t z;
};
const Hop k_hops[] = {{0, -12}, {16, 0}, {10, 0}, {12, 0}, {10, 0}};
constexpr uint8_t k_hop_settles = 4;  // the last hop lands on the ground itself
// While this flag of module 6 is set, area_077_action_hook leaves the wall switches dead.
constexpr uint8_t k_hop_module = 6;
constexpr uint8_t k_hop_module_flag = 44;

// ---- areas 78 and 79 ----
const uint16_t k_078_answers[] = {MESSAGE_NONE, 34};
const uint16_t k_079_answers[] = {MESSAGE_NONE, MESSAGE_NONE, MESSAGE_NONE, MESSAGE_NONE, MESSAGE_NONE, MESSAGE_NONE};
const AreaShakeTable k_079_shake = {-1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0, -1, 0, 1, 0};

// Gives null for an index past the table, which includes the 255 that g_contest_state starts with;
// callers must test for it.
FieldActor* field_actor(uint8_t index) { return index < FIELD_ACTOR_COUNT ? &g_field_actors[index] : nullptr; }

// A gauge slot no gauge has registered, or whose strip has gone, is left alone.
constexpr uint8_t k_gauge_kind = 91;
// Gauge 0 is the rival's and gauge 1 the player's. The lookup is made anew on each use because the
// effect slot may have been emptied meanwhile.
EffectObject* gauge(int i) { return fx_live_effect(cs().gauge_slots[i], k_gauge_kind); }
// A stroke lowers velocity_x by one whether the distance fell by 4 or 5, so the gauge counts
// presses and not hundredths.
void gauge_stroke(int i) {
    if (EffectObject* g = gauge(i)) g->velocity_x--;
}

// Runs `fn` with `o` as the current object, which is put back after.
template <typename Fn>
void with_object(ObjectHead& o, Fn fn) {
    // The field routines called through here work on g_current_object. Without the restore, the
    // script that is running would go on with the wrong object.
    ObjectHead* before = g_current_object;
    g_current_object = &o;
    fn();
    g_current_object = before;
}

// The mirror is written even when the animation was already showing. The rival is shown with
// mirror 1, the signal actor with 0.
void show_animation(uint8_t actor, uint8_t animation, uint8_t mirror) {
    FieldActor* a = field_actor(actor);
    if (!a) return;
    with_object(a->head, [&] { fld_set_animation_if_new(animation); });
    a->head.variant = mirror;
}
// The masks keep both indexes inside the 4 by 4 table. For example, going from the rival's turn 0
// to the pause 3 shows animation 3, and from the pause to the player's turn 1 shows 6.
void signal(uint8_t old_turn, uint8_t new_turn) {
    const uint8_t animation = k_signal_animations[old_turn & 3][new_turn & 3];
    if (animation != 0) show_animation(cs().signal_actor, animation, 0);
}
// A timer of 1 makes the current animation frame due, so the advance moves on at once and the
// figure keeps pace with the presses.
void next_frame_now(ObjectHead& o) {
    o.frame_timer = 1;
    with_object(o, [] { fld_advance_animation(); });
}
bool pressed() { return g_pad1.pressed & CONTEST_PRESS; }
bool demonstration() { return cs().flags & CONTEST_DEMONSTRATION; }
// The sign is dropped: 1300 against 1510 gives 210 whichever side has the smaller distance.
int lead() { return std::abs(static_cast<int>(cs().player_distance) - static_cast<int>(cs().rival_distance)); }
// A stroke takes 4 or 5 hundredths at random. From 1500 down to 500 that is 200 to 250 presses.
uint16_t stroke_length() { return static_cast<uint16_t>(4 + (plat_rand() & 1)); }

// Starts a rival step for the demonstration. The frame count is left as it stands, since a
// demonstration step does not end by running out.
void rival_runs(uint8_t turn, uint8_t rhythm) {
    cs().phase = CONTEST_STEP;
    cs().turn = turn;
    cs().rival_rhythm = rhythm;
    show_animation(cs().rival_actor, 2, 1);
}

// Addresses module 10's block directly, so it works whichever module is running. Flag 0 records
// the win, flag 1 a loss, and flag 2 switches off area_075_step_trigger.
uint8_t* contest_flags() { return g_module_flag_blocks[k_contest_module]; }

}  // namespace

// ---- the contest ----

void area_075_contest_reset() {
    ContestState& c = cs();
    c.phase = CONTEST_IDLE;
    // This also drops the demonstration and blink flags, so a caller that wants them must set them
    // after the reset. The actor indexes and gauge slots are kept, because they are registered
    // separately.
    c.flags = c.fouls = c.idle = 0;
    c.pattern = c.step = 0;
    c.player_distance = c.rival_distance = CONTEST_START_DISTANCE;
}

// Called once per frame while the rival may move. The rhythm table decides whether this frame
// holds a stroke; if so, sound, distance, gauge and animation change together.
void area_075_rival_stroke() {
    ContestState& c = cs();
    if (!k_rival_presses[c.rival_rhythm & 1][c.frames % 15]) return;
    sys_play_sound_effect(k_sound_stroke);
    c.rival_distance = static_cast<uint16_t>(c.rival_distance - stroke_length());
    gauge_stroke(0);
    if (FieldActor* r = field_actor(c.rival_actor)) next_frame_now(r->head);
}

void area_075_player_stroke() {
    ContestState& c = cs();
    if (!pressed()) {
        // Counted only in steps that let the player press, and cleared by a press or by the next
        // step.
        c.idle++;
        return;
    }
    sys_play_sound_effect(k_sound_stroke);
    c.player_distance = static_cast<uint16_t>(c.player_distance - stroke_length());
    next_frame_now(g_party_actors[0].head);
    gauge_stroke(1);
    c.idle = 0;
}

// A press out of turn moves the figure and the gauge but not player_distance, and counts towards
// the loss. In the demonstration such presses are ignored altogether.
void area_075_foul_check() {
    if (demonstration() || !pressed()) return;
    next_frame_now(g_party_actors[0].head);
    gauge_stroke(1);
    cs().fouls++;
}

void area_075_contest_next_step() {
    ContestState& c = cs();
    // Kept because c.turn is overwritten below, while signal needs both the old and the new turn
    // to pick its animation.
    const uint8_t ended = c.turn;
    // Tested before a new step is chosen. A loss on the last frame of a step takes precedence,
    // since area_075_contest_step then sets the lost phase instead of this one.
    if (c.player_distance < k_win_below) {
        sys_play_sound_effect(k_sound_signal);
        // Column 2 is also the column of the turn where both press, so a win from a pause shows
        // the same animation as the start of such a turn.
        signal(ended, 2);
        c.phase = CONTEST_WON;
        return;
    }
    // Both counts are per step: three fouls in one step are forgotten when the next begins.
    c.fouls = c.idle = 0;
    c.rival_rhythm = k_rhythm_choice[plat_rand() & 15];
    c.step++;
    // The pattern is tested first so that k_patterns is not read out of range. After step 3 of
    // pattern 0, step becomes 4, which equals its count, and a new pattern starts at step 0.
    if (c.pattern >= 3 || c.step >= k_patterns[c.pattern].count) {
        c.pattern = k_pattern_choice[plat_rand() & 15];
        c.step = 0;
    }
    const RhythmStep& s = k_patterns[c.pattern].steps[c.step];
    c.turn = static_cast<uint8_t>(s.code - 1);
    c.frames = s.frames;
    signal(ended, c.turn);
    sys_play_sound_effect(k_sound_signal);
    c.phase = CONTEST_STEP;
}

// One frame of a running step: strokes and fouls for the turn, then the countdown, then the loss
// test. The order matters, because the loss test may replace the phase the countdown has just set.
void area_075_contest_step() {
    ContestState& c = cs();
    switch (c.turn) {
    case 0:
        area_075_rival_stroke();
        area_075_foul_check();
        break;
    case 1: area_075_player_stroke(); break;
    // Both sides press here, so there is no foul check; an idle player can still lose.
    case 2:
        area_075_rival_stroke();
        area_075_player_stroke();
        break;
    case 3: area_075_foul_check(); break;
    default: break;
    }
    // Counted down after the strokes, so a step of 120 frames sees the values 120 to 1, which is
    // eight whole rounds of the rival's 15-frame table.
    c.frames--;
    if (c.frames == 0) {
        if (demonstration()) c.frames = k_demo_frames;
        else c.phase = CONTEST_NEXT_STEP;
    }
    if (!demonstration() && (c.fouls > k_fouls_lose || c.idle > k_idle_loses || lead() > k_lead_loses))
        c.phase = CONTEST_LOST;
}

// Runs once: state 30 is r30_lost, and from there the routine no longer calls the contest machine.
// The flag is kept for r30_reload, which reads it on a later attempt.
void area_075_contest_lost() {
    sys_set_flag(contest_flags(), 1);
    g_event_routine_state = 30;
}

// Outside module 10 a win has no scene to hand over to: the routine ends there, the player
// free again.
void area_075_contest_won() {
    ContestState& c = cs();
    // Cleared before the module test, so both ways out leave the contest's version of the area.
    sys_clear_flag(g_global_flags, k_contest_flag);
    if (g_event_module != k_contest_module) {
        area_finish_event_routine();
        return;
    }
    sys_set_flag(contest_flags(), 0);
    // Ends routine 30 before the scene takes over; area_075_event_routine_30 checks the routine
    // number after its dispatch for this reason.
    g_event_routine = 0;
    g_event_routine_state = 0;
    g_scene_substep = 0;
    // The signal actor and the rival are put at the start of their winning scripts, 4 and 5. An
    // actor that was not registered is skipped and the scene still goes on.
    if (FieldActor* s = field_actor(c.signal_actor)) {
        s->script.script_index = 4;
        s->script.program_counter = 0;
    }
    g_scene_step = 5;
    if (FieldActor* r = field_actor(c.rival_actor)) {
        r->script.script_index = 5;
        r->script.program_counter = 0;
    }
    fld_run_cast_script(5);
    g_script_scratch[0] = 30;
}

// Writes six characters and the zero: 1500 gives "15.00M" and 501 gives "05.01M". The second
// remainder keeps the whole part at two digits for any 16-bit distance, so the text fits the
// buffer.
void area_075_format_distance(uint16_t distance, char (&out)[8]) {
    std::snprintf(out, sizeof out, "%02d.%02dM", distance / 100 % 100, distance % 100);
}

void area_075_draw_contest() {
    const ContestState& c = cs();
    const uint8_t attribute = lead() >= k_lead_shows ? 2 : 0;
    if (c.flags & CONTEST_HIDE_PANELS) return;
    // When blinking, the texts vanish for 4 frames in every 16, while the two low bits above the
    // lowest pair are both zero. The panels themselves stay.
    const bool texts = !(c.flags & CONTEST_BLINK) || (g_frame_counter & 12) != 0;
    const struct {
        int16_t x;
        uint16_t distance;
    } panels[2] = {{24, c.player_distance}, {144, c.rival_distance}};
    // The player's panel is at x 24 and the rival's at x 144; both texts share the one attribute,
    // as the lead concerns both.
    for (const auto& p : panels) {
        area_075_draw_panel(p.x, 32, 84, 17, 0);
        if (!texts) continue;
        char text[8];
        area_075_format_distance(p.distance, text);
        // The length 6 must match what area_075_format_distance writes.
        sys_draw_text(static_cast<uint16_t>(p.x + 6), 34, attribute, 6, reinterpret_cast<const uint8_t*>(text));
    }
}

void area_075_contest_run() {
    // In the order of the CONTEST_ phase values. A phase set by one of these routines runs on the
    // next frame, so a change of step costs a frame without strokes.
    static constexpr void (*k_phases[])() = {btl_nop, area_075_contest_next_step, area_075_contest_step,
                                             area_075_contest_lost, area_075_contest_won};
    dispatch(k_phases, cs().phase);
    area_075_draw_contest();
}

// ---- routine 30 ----

namespace {

// Each r30_ routine is one state: it returns until its condition holds, then acts and writes the
// number of the next state, which is an index into k_routine_30.
void r30_fade_out() {
    sys_start_fade(0);
    g_event_routine_state = 1;
}
void r30_dark() {
    if (g_fade_busy != 0) return;
    // Drawing is switched off only once the fade has finished; r30_fade_in turns it on again with
    // 31 after the reload.
    g_field_draw_flags = 0;
    g_event_routine_state = 2;
}
void r30_reload() {
    // Set before the request, so that the area comes back in its contest version.
    sys_set_flag(g_global_flags, k_contest_flag);
    sys_request_area_change(75, 0x170000, 0x190000, 130);
    g_area_music = 88;
    // An earlier loss leaves 19 here instead of 0. The value stands until r30_shown writes 1 after
    // the fade.
    g_script_scratch[0] = sys_test_flag(contest_flags(), 1) ? 19 : 0;
    g_event_routine_state = 3;
}
void r30_fade_in() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 31;
    sys_start_fade(1);
    g_event_routine_state = 4;
}
void r30_shown() {
    if (g_fade_busy != 0) return;
    g_script_scratch[0] = 1;
    g_event_routine_state = 5;
}
void r30_demo_rival() {
    // The states and the cast scripts take turns through scratch byte 0: a state waits for its
    // number here and raises the byte by one when its part is over.
    if (g_script_scratch[0] != 3) return;
    area_075_contest_reset();
    // Must follow the reset, which clears the flags.
    cs().flags |= CONTEST_DEMONSTRATION;
    rival_runs(0, 0);
    g_event_routine_state = 6;
}
void r30_demo_rival_runs() {
    // The rival runs alone from 1500 to 1400 or just below, 20 to 25 strokes at the slower rhythm.
    if (cs().rival_distance >= 1401) return;
    cs().phase = CONTEST_IDLE;
    g_script_scratch[0]++;
    g_event_routine_state = 7;
}
void r30_demo_player() {
    if (g_script_scratch[0] != 6) return;
    cs().phase = CONTEST_STEP;
    cs().turn = 1;
    g_event_routine_state = 8;
}
// This part reads the real pad: it stays here until the player has pressed 20 to 25 times, as
// neither fouls nor idling end a demonstration.
void r30_demo_player_runs() {
    if (cs().player_distance >= 1401) return;
    cs().phase = CONTEST_IDLE;
    g_script_scratch[0]++;
    g_event_routine_state = 9;
}
void r30_demo_message() {
    if (g_script_scratch[0] != 9) return;
    sys_show_area_message(23);
    cs().flags |= CONTEST_BLINK;
    g_mode_request = REQUEST_MESSAGE;
    g_event_routine_state = 10;
}
void r30_demo_race() {
    // Waits for the message to close before the rival sets off again.
    if (g_mode_request == REQUEST_MESSAGE) return;
    rival_runs(0, 0);
    g_event_routine_state = 11;
}
void r30_demo_lead() {
    // The same threshold as k_lead_shows, 151, so the routine moves on just as the panel texts
    // change.
    if (lead() <= 150) return;
    g_script_scratch[0]++;
    g_event_routine_state = 12;
}
void r30_demo_end() {
    // The player stands at 1396 to 1400 by now, so the lead is at least 246 here. In the real
    // contest that would already have lost; the demonstration flag holds the loss back.
    if (cs().rival_distance >= 1151) return;
    cs().phase = CONTEST_IDLE;
    g_script_scratch[0]++;
    g_event_routine_state = 13;
}
void r30_demo_reset() {
    if (g_script_scratch[0] != 12) return;
    area_075_contest_reset();
    g_event_routine_state = 14;
}
// The timer must be at least 1 on entry, because it is lowered before the test. area_075_choice_01
// sets 30, and after 30 frames state 4 replays the demonstration.
void r30_again() {
    if (--g_event_routine_timer == 0) g_event_routine_state = 4;
}
void r30_start() {
    if (g_mode_request == REQUEST_MESSAGE) return;
    area_075_contest_reset();
    // Enters pattern 0, step 0 directly, without area_075_contest_next_step; the reset has already
    // set pattern and step to match.
    cs().phase = CONTEST_STEP;
    cs().turn = 0;
    cs().frames = 120;
    show_animation(cs().rival_actor, 2, 1);
    show_animation(cs().signal_actor, 2, 0);
    sys_play_sound_effect(k_sound_signal);
    g_event_routine_state = 21;
}
void r30_lost() {
    // Moves the scripts of the rival and of the leader one position on, so each must be standing
    // where that leads into the losing scene.
    if (FieldActor* r = field_actor(cs().rival_actor)) r->script.program_counter++;
    g_party_actors[0].state.script.program_counter++;
    g_event_routine_state = 31;
}
void r30_lost_fade() {
    if (g_script_scratch[0] != 26) return;
    sys_start_fade(0);
    sys_fade_music_volume_out(32);
    g_event_routine_state = 32;
}
void r30_lost_scene() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 0;
    sys_fade_out_music(10);
    sys_play_sound_stream(6);
    sys_show_area_message(27);
    g_mode_request = REQUEST_MESSAGE;
    g_event_routine_state = 33;
}
void r30_lost_wait() {
    // Both must be over, the message closed and the sound stream finished, before the area is
    // changed.
    if (g_mode_request != REQUEST_MESSAGE && sys_sound_stream_done()) g_event_routine_state = 34;
}
void r30_leave() {
    // Cleared before the request, so the reload brings back the ordinary version of the area.
    sys_clear_flag(g_global_flags, k_contest_flag);
    sys_request_area_change(75, 0x198000, 0x1B8000, 131);
    g_event_routine_state = 35;
}
void r30_back() {
    if (g_fade_busy != 0) return;
    g_field_draw_flags = 31;
    sys_start_fade(1);
    g_script_scratch[0] = 1;
    // Pairs with the lock taken in area_075_callout_01; on a loss this is where the player is
    // freed.
    fld_unlock_player();
    g_event_routine = 0;
    g_event_routine_state = 0;
}

// Indexed by g_event_routine_state. The positions are fixed, since the choices name states 15 and
// 20 and a loss names 30. State 14 has no routine: the panels stay up until an answer moves the
// state.
const EventRoutineFn k_routine_30[] = {
    r30_fade_out,      r30_dark,       r30_reload,     r30_fade_in,         r30_shown,      r30_demo_rival,
    r30_demo_rival_runs, r30_demo_player, r30_demo_player_runs, r30_demo_message, r30_demo_race, r30_demo_lead,
    r30_demo_end,      r30_demo_reset, nullptr,        r30_again,           nullptr,        nullptr,
    nullptr,           nullptr,        r30_start,      area_075_contest_run, nullptr,       nullptr,
    nullptr,           nullptr,        nullptr,        nullptr,             nullptr,        nullptr,
    r30_lost,          r30_lost_fade,  r30_lost_scene, r30_lost_wait,       r30_leave,      r30_back,
};

}  // namespace

// The state's own routine goes first, so a phase it sets acts in the same frame. States 6 to 14
// run the machine from here, while state 21 reaches it through the table, so it runs once per
// frame in either case.
void area_075_event_routine_30() {
    dispatch(k_routine_30, static_cast<uint8_t>(g_event_routine_state));
    // The demonstration's panels and strokes run beside its states.
    if (g_event_routine == k_contest_routine && g_event_routine_state >= 6 && g_event_routine_state <= 14)
        area_075_contest_run();
}

// ---- area 75 ----

int8_t area_075_step_trigger(int32_t x, int32_t z) {
    // The strip covers z cells 56 to 59 whole, as the fraction is shifted away. x is compared
    // unshifted: exactly 27.0 passes and 27.5 does not.
    const int32_t tz = z >> 16;
    if (sys_test_flag(contest_flags(), 2) || x > 0x1B0000 || tz < 56 || tz > 59) return 0;
    fld_lock_player();
    g_script_scratch[3] = 10;
    return 1;
}

void area_075_choice_00() {
    if (g_message_choice != 0) {
        g_message_id = 26;
        return;
    }
    // The first answer starts the contest: state 20 is r30_start, which waits for this message to
    // close.
    g_message_id = 25;
    area_answer_routine(20);
    g_script_scratch[0] = 21;
}
void area_075_choice_01() {
    if (g_message_choice != 0) {
        g_message_id = 24;
        return;
    }
    area_choice_close();
    // State 15 is r30_again; the timer below must be set with it.
    area_answer_routine(15);
    g_event_routine_timer = 30;
    g_script_scratch[0] = 20;
}

void area_075_callout_00() { fld_run_cast_script(0); }
void area_075_callout_01() {
    fld_lock_player();
    area_start_routine(k_contest_routine, 0, 0);
}
// Must be called from the signal actor's own script, since the index stored is that of the actor
// running it. The next callout does the same for the rival.
void area_075_callout_02() { cs().signal_actor = area_field_actor_index(); }
void area_075_callout_03() { cs().rival_actor = area_field_actor_index(); }
void area_075_callout_04() {
    for (int i = 0; i < 2; i++)
        if (EffectObject* g = gauge(i)) g->mode = 2;
}
void area_075_callout_05() {
    FieldActor& a = g_field_actors[5];
    area_actor_to_script(a, 7);
    a.script.speed_index = 2;
}
void area_075_callout_06() {
    ObjectHead* caller = g_current_object;
    if (!caller) return;
    for (uint8_t i = 0; i < 5; i++) {
        const uint8_t slot = fld_find_free_actor();
        // With no free slot this sprite is left out and the remaining ones are still tried.
        if (slot == ACTOR_NONE) continue;
        g_field_actors[slot].head.flags = OBJ_ACTIVE;
        FieldActor* a = fld_create_actor_in_slot(slot, fld_create_sprite_actor, k_sprite_records[i]);
        if (!a) continue;
        a->head.x = fx_wrap_add(caller->x, k_sprite_offset_x);
        a->head.z = caller->z;
        a->head.height = caller->height;
        // Ties the sprite to its record and later picks its rising speed in area_075_fade_start.
        a->head.parameter = i;
    }
}

void area_075_fade_start() {
    ObjectHead& o = *g_current_object;
    // A parameter past the table gives no vertical movement.
    o.vertical_velocity = o.parameter < 5 ? k_fade_speeds[o.parameter] : 0;
    o.depth_bias = 3;
    // Selects area_075_fade_step for the next call; repeating keeps the script on this callout.
    o.sub_sub_state = 1;
    area_callout_repeat();
}
void area_075_fade_step() {
    ObjectHead& o = *g_current_object;
    // The end is an exact match, so the starting colour must be a multiple of 8. From 0 the byte
    // wraps to 248 and reaches 128 after 16 steps. Red stands for all three channels, which are
    // lowered together.
    if (o.colour_r == 128) {
        o.flags = 0;
        return;
    }
    o.colour_r = static_cast<uint8_t>(o.colour_r - 8);
    o.colour_g = static_cast<uint8_t>(o.colour_g - 8);
    o.colour_b = static_cast<uint8_t>(o.colour_b - 8);
    o.x = fx_wrap_add(o.x, o.velocity_x);
    o.z = fx_wrap_add(o.z, o.velocity_z);
    o.height = fx_wrap_add(o.height, o.vertical_velocity & 0xFFFF);
    area_callout_repeat();
}
void area_075_follow_start() {
    sys_play_se(512);
    g_current_object->sub_sub_state = 1;
    area_callout_repeat();
}
void area_075_follow_step() {
    if (g_mode_request == REQUEST_NONE) {
        // Back to the start state, so that the next use plays the sound again.
        g_current_object->sub_sub_state = 0;
        return;
    }
    g_current_object->z = g_view_target_z;
    area_callout_repeat();
}

namespace {
const AreaRoutine k_075_fade[] = {area_075_fade_start, area_075_fade_step};
const AreaRoutine k_075_follow[] = {area_075_follow_start, area_075_follow_step};
}  // namespace

void area_075_callout_07() { area_dispatch_local(k_075_fade, 4); }
void area_075_callout_10() {
    // Both gauges get a stroke every fourth frame while the distances stay as they are. The
    // callout repeats until scratch byte 0 reaches 32.
    if ((g_frame_counter & 3) == 0) {
        gauge_stroke(0);
        gauge_stroke(1);
    }
    if (g_script_scratch[0] < 32) area_callout_repeat();
}
void area_075_callout_11() { area_dispatch_local(k_075_follow, 4); }
void area_075_callout_12() {
    // Follows the view until an area change is requested, then plays the closing sound and stops
    // repeating.
    if (g_mode_request == REQUEST_AREA_CHANGE) {
        sys_play_sound_effect(519);
        return;
    }
    if (g_current_object) g_current_object->z = g_view_target_z;
    area_callout_repeat();
}

int8_t area_075_object_handler_41(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 12);
    return 0;
}

// ---- area 76 ----

// The travel ends here; the player lock stays as the travel left it.
int8_t area_076_step_trigger(int32_t, int32_t) {
    // Any other routine is left running, and the result is 0 either way.
    if (g_event_routine == EVENT_ROUTINE_TRAVEL) {
        g_event_routine = 0;
        g_event_routine_state = 0;
    }
    return 0;
}

// ---- area 77 ----

void area_077_choice_00() { area_choice_message_table(k_077_answers); }
void area_077_choice_01() { area_choice_store(0, 1, 0); }

int8_t area_077_action_hook(int32_t tile_x, int32_t tile_z) {
    if (sys_test_flag(g_module_flag_blocks[k_hop_module], k_hop_module_flag)) return 0;
    const AreaSwitch* s = area_find_switch(k_077_switches, tile_x, tile_z);
    // No switch at this tile gives 0, the same answer as when the hook is blocked.
    return s ? area_press_switch(s->flag, 513) : 0;
}

void area_077_callout_00() {
    g_area_effect_state = 1;
    sys_play_sound_effect(514);
}
void area_077_callout_01() {
    g_area_effect_state = 0;
    sys_play_sound_effect(514);
}
void area_077_callout_02() { area_balloon_over_member(0, 3, k_h1); }
void area_077_callout_03() { area_balloon_over_member(0, 4, k_h2); }
void area_077_callout_04() { sys_remove_item(1, 71, 1); }
void area_077_callout_05() { sys_set_flag(g_global_flags, 4); }
void area_077_callout_06() { area_balloon_over_member(0, 2, k_h3); }
void area_077_callout_07() { area_balloon_over_member(1, 3, k_h4); }
void area_077_callout_08() { area_balloon_over_member(2, 3, k_h5); }
void area_077_callout_09() {
    area_callout_camera_y_down20();
    sys_play_sound_effect(512);
}
void area_077_callout_12() { area_balloon_over_member(1, 4, k_h6); }
void area_077_callout_13() { area_balloon_over_member(2, 4, k_h6); }
void area_077_callout_14() { area_balloon_over_member(0, 4, k_h6); }
void area_077_callout_15() { area_balloon_over_member(0, 1, k_h7); }
void area_077_callout_16() { area_balloon_over_member(0, 3, k_h8); }
// An effect of `kind` in a free slot, nothing else written; none when the pool is full.
void area_077_spawn_effect_kind(uint8_t kind) {
    AreaEffectSpawn spawn{};
    spawn.kind = kind;
    area_callout_spawn_effect(spawn, false);
}
void area_077_callout_17() { area_077_spawn_effect_kind(74); }
void area_077_callout_18() { area_077_spawn_effect_kind(76); }

// The hop's inline byte picks its leg; a byte past the table hops nowhere and the script goes
// on after it.
void area_077_callout_19() {
    uint8_t p = 0;
    // The inline byte is read again on each repeat, so the leg is not kept anywhere between
    // frames.
    const bool read = area_script_argument(0, &p);
    if (!read || p >= std::size(k_hops)) {
        area_callout_advance(1);
        return;
    }
    // A nonzero result means the leg is still under way; the script then stays on this callout and
    // its byte is not skipped.
    if (evt_module06_object_dispatch(g_script_context, k_hops[p].x, k_hops[p].z, 64, -1024, 4, 0) != 0) {
        area_callout_repeat();
        return;
    }
    if (p == k_hop_settles && g_current_object) {
        ObjectHead& o = *g_current_object;
        // Replaces the height left by the hop with the ground's, scaled to 16.16 fixed point, so
        // the object ends exactly on the floor.
        o.height = fld_ground_height(o.x, o.z) * 0x10000;
        fld_set_animation(0);
    }
    area_callout_advance(1);
}

int8_t area_077_object_handler_34(FieldActor*, uint8_t*) {
    fld_lock_player();
    area_start_routine(EVENT_ROUTINE_GENE_PICKUP, 0, 7);
    return 0;
}

// ---- area 78 ----

void area_078_choice_00() {
    area_choice_close();
    // The window is closed for any answer, but one other than 0 or 1 changes neither the scratch
    // byte nor a flag.
    if (g_message_choice != 0 && g_message_choice != 1) return;
    g_script_scratch[0] = 30;
    sys_set_flag(g_module_flags, g_message_choice == 0 ? 22 : 23);
}
void area_078_choice_03() { area_choice_store(0, 43, 44); }
void area_078_choice_05() { area_choice_store(0, 10, 2); }
void area_078_choice_07() {
    area_choice_message_table(k_078_answers);
    // Answer 0 starts a scene, answer 1 sets the scratch byte to zero, and another answer does
    // neither.
    if (g_message_choice == 0) {
        area_start_scene(14, 0);
        g_scene_wait = 0;
    } else if (g_message_choice == 1) {
        g_script_scratch[0] = 0;
    }
}
void area_078_callout_00() {
    AreaEffectSpawn spawn{};
    spawn.kind = 68;
    area_callout_spawn_effect(spawn, false);
}

// ---- area 79 ----

void area_079_choice_00() { area_choice_store(0, 1, 20); }
// The question is asked again: g_message_id is left as the window had it.
void area_079_choice_02() {
    // Answers 0 to 5 become 1 to 6; an answer outside that range leaves the byte as it was.
    if (g_message_choice >= 0 && g_message_choice <= 5) g_script_scratch[3] = static_cast<uint8_t>(g_message_choice + 1);
}
void area_079_choice_03() {
    area_choice_message_table(k_079_answers);
    // Stores 11 to 16, apart from the 1 to 6 of area_079_choice_02, so the shared byte also tells
    // which question was answered.
    if (g_message_choice >= 0 && g_message_choice <= 5) g_script_scratch[3] = static_cast<uint8_t>(11 + g_message_choice);
}
void area_079_choice_04() { area_choice_store(0, 8, 9); }
void area_079_choice_05() { area_choice_store(0, 5, 10); }

// Run in party scripts: the script moved back is the running member's.
void area_079_shake_step() {
    // With no party member running there is no script to move back, and null is passed.
    area_shake_step_state(k_079_shake, 2048, g_party_member_current ? &g_party_member_current->state.script : nullptr);
}

namespace {
// The start is shared with area 69; the step is separate because it uses this area's own offsets
// and a party member's script.
const AreaRoutine k_079_shake_states[] = {area_069_shake_start, area_079_shake_step};
}  // namespace

void area_079_callout_00() { area_dispatch_local(k_079_shake_states, 4); }

// ---- the tables ----

namespace {

const AreaRoutine k_075_choices[] = {area_075_choice_00, area_075_choice_01};
// The position is the callout's number. Slots 8 and 9 hold module 10's shared routines, so
// inserting or removing an entry would shift the ones after it.
const AreaRoutine k_075_callouts[] = {
    area_075_callout_00, area_075_callout_01, area_075_callout_02,           area_075_callout_03,
    area_075_callout_04, area_075_callout_05, area_075_callout_06,           area_075_callout_07,
    evt_module10_item_object_setup, evt_module10_item_object_effect, area_075_callout_10, area_075_callout_11,
    area_075_callout_12,
};

const AreaRoutine k_077_choices[] = {area_077_choice_00, area_077_choice_01};
// Slots 10, 11 and 20 are shared area routines, which is why the local names skip 10 and 11.
const AreaRoutine k_077_callouts[] = {
    area_077_callout_00,        area_077_callout_01, area_077_callout_02,        area_077_callout_03,
    area_077_callout_04,        area_077_callout_05, area_077_callout_06,        area_077_callout_07,
    area_077_callout_08,        area_077_callout_09, area_callout_camera_y_up20, area_callout_camera_y_reset,
    area_077_callout_12,        area_077_callout_13, area_077_callout_14,        area_077_callout_15,
    area_077_callout_16,        area_077_callout_17, area_077_callout_18,        area_077_callout_19,
    area_callout_effect_state_2,
};

// Questions 1 and 2 need no work but keep their slots, so that the later ones stay at their
// numbers.
const AreaRoutine k_078_choices[] = {area_078_choice_00, btl_nop,            btl_nop,           area_078_choice_03,
                                     area_078_choice_03, area_078_choice_05, area_078_choice_05, area_078_choice_07};
const AreaRoutine k_078_callouts[] = {area_078_callout_00};

const AreaRoutine k_079_choices[] = {area_079_choice_00, area_079_choice_00, area_079_choice_02,
                                     area_079_choice_03, area_079_choice_04, area_079_choice_05};
const AreaRoutine k_079_callouts[] = {area_079_callout_00};

}  // namespace

const AreaCodeTables g_area_075_code = {.choice_handlers = k_075_choices,
                                        .choice_handler_count = area_count(k_075_choices),
                                        .routines = k_075_callouts,
                                        .routine_count = area_count(k_075_callouts),
                                        .entry_hook = btl_nop,
                                        .step_trigger = area_075_step_trigger};
// The members not named here are zero-initialised: this area has a step trigger and no tables.
const AreaCodeTables g_area_076_code = {.step_trigger = area_076_step_trigger};
const AreaCodeTables g_area_077_code = {.choice_handlers = k_077_choices,
                                        .choice_handler_count = area_count(k_077_choices),
                                        .routines = k_077_callouts,
                                        .routine_count = area_count(k_077_callouts),
                                        .action_hook = area_077_action_hook};
const AreaCodeTables g_area_078_code = {.choice_handlers = k_078_choices,
                                        .choice_handler_count = area_count(k_078_choices),
                                        .routines = k_078_callouts,
                                        .routine_count = area_count(k_078_callouts)};
const AreaCodeTables g_area_079_code = {.choice_handlers = k_079_choices,
                                        .choice_handler_count = area_count(k_079_choices),
                                        .routines = k_079_callouts,
                                        .routine_count = area_count(k_079_callouts)};
