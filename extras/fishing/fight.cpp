// The fight: the angler's hooked state up to the catch record, the player's fight control, the
// line-broken and got-away states, the fight display (kind 12) and the hooked fish (fish
// state 4) with its escape rolls and stamina.
#include <cstdlib>

#include "core/data/game_state.h"
#include "core/media/sound_driver.h"
#include "effects/fx_draw.h"
#include "extras/fishing/fish.h"
#include "extras/fishing/fishing.h"
#include "extras/fishing/fishing_fight.h"
#include "extras/fishing/fishing_hud.h"
#include "extras/fishing/fishing_panels.h"
#include "field/actors/view.h"
#include "field/objects/animation.h"
#include "platform/dispatch.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/random.h"

// Runs the contest between the player and a hooked fish along a one-dimensional track. The
// angler's sub-states open the fight, read the controls and record a landed catch. The keys set a
// window speed and a tug; the display state moves and draws the window; the fish state adds the
// tug and its own speed to its track position and compares that with the window. Staying above the
// window can break the line, staying below it can free the fish, and the same comparison decides
// whether the fish gains or loses distance. Effect slots, window centre and hooked actor are
// shared between these parts.
constexpr int32_t CELL = 0x10000;
constexpr int32_t LANDING_Z = 62 * CELL + CELL / 2;
constexpr int8_t TRACK_MIN = -48;
constexpr int8_t TRACK_MAX = 48;
constexpr int16_t TRACK_CENTRE_X = 185;
constexpr uint8_t FIGHT_LAYER = 2;
constexpr int32_t BROKEN_WINDOW_SPEED = -7;

enum : uint16_t {
    SOUND_WINDOW = 258,
    SOUND_REEL_IN = 515,
    SOUND_SPLASH = 518,
    SOUND_EDGE = 519,
};
enum : uint8_t { MUSIC_SPOT = 40, MUSIC_FIGHT = 41, MUSIC_LANDED = 42 };
enum : uint8_t { REEL_IDLE = 0, REEL_REELING = 1, REEL_PULLING = 2 };
// Stored in fish_fight_action. ACTION_RUN has to stay 0, because move_on_track picks the facing of
// a reeled-in fish by testing the action for nonzero.
enum : uint8_t { ACTION_RUN = 0, ACTION_REST = 1, ACTION_DRIFT = 2, ACTION_LEAP = 3 };
constexpr uint16_t KEYS_PULL = FISHING_KEY_DOWN | FISHING_KEY_LEFT;
constexpr uint16_t KEYS_SLACK = FISHING_KEY_UP | FISHING_KEY_RIGHT;

static ObjectHead& angler() { return mini_angler_head(); }
// The angler's step_frames doubles as the pull timer: 8 on a fresh pull, counted down while the
// pull is held.
static uint8_t& counter() { return angler().step_frames; }
static uint8_t& object_state(uint8_t slot) { return g_effect_objects[slot].mode; }
static EffectObject& fight() { return g_effect_objects[FISHING_SLOT_FIGHT]; }
static EffectObject& lure() { return g_effect_objects[FISHING_SLOT_LURE]; }
static int rod_class() { return g_rod_record->rod_class % 3; }
// Half the window's width on the track: 12, 16 or 20 for rod classes 0, 1 and 2.
static int half_width() { return 4 * (rod_class() + 3); }
static int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Gives null when g_hooked_fish is not an index into the actor pool, so callers test the result
// before touching the fish.
static FieldActor* hooked_fish() { return g_hooked_fish < FIELD_ACTOR_COUNT ? &g_field_actors[g_hooked_fish] : nullptr; }

static int16_t window_centre() { return static_cast<int16_t>(mini_fight_window_centre()); }
// The fight object's half_mark and behaviour_flags bytes are reused here as the drift delay and
// the fill pattern's phase; display_start clears both.
static uint8_t& follow_counter(EffectObject& o) { return o.half_mark; }
static uint8_t& pattern_counter(EffectObject& o) { return o.behaviour_flags; }

static void go_angler(uint8_t state) {
    angler().state = state;
    angler().sub_state = 0;
}

// ---------------------------------------------------------------------------------------------
// The player's side

void mini_set_reel_window_speed() {
    // A running pull timer selects the strong reel. The press frame sets 8 and later frames count
    // down before this call, so a cast key held throughout gives 8 strong frames (8 down to 1) and
    // the normal speed from the frame that reaches 0.
    if (counter() == 0) {
        g_fishing_state.reel_sound = REEL_REELING;
        mini_fight_window_speed() = g_rod_record->reel_speed;
    } else {
        g_fishing_state.reel_sound = REEL_PULLING;
        mini_fight_window_speed() = g_rod_record->strong_reel_speed;
    }
}

// Steady reeling tugs by -1 on some frames and 0 on the rest. The mask is 3, 1 or 0 by rod class,
// so the tug comes every 4th frame, every 2nd frame or every frame.
void mini_reel_tug() {
    if (FieldActor* f = hooked_fish()) fish_tug(*f) = (g_frame_counter & (3u >> rod_class())) == 0 ? -1 : 0;
}

static void set_tug(int v) {
    if (FieldActor* f = hooked_fish()) fish_tug(*f) = static_cast<int8_t>(v);
}
static int tug() { return hooked_fish() ? fish_tug(*hooked_fish()) : 0; }
// A fresh press of the cast key adds to whatever tug is already set: from 0, rod class 1 gives -3.
// Negative values move the fish down the track.
static void strong_tug() { set_tug(tug() - 2 - rod_class()); }
// The display uses the low three bits of this byte, so wrapping past 255 or below 0 does not make
// the pattern jump.
static void bump_pattern(int d) { pattern_counter(fight()) = static_cast<uint8_t>(pattern_counter(fight()) + d); }

// Ends the fight for every party at once: the lure goes idle, mode 0 makes the fight display a
// no-op, and the fish enters its caught state at the first step. Sub-state 3 then hands the angler
// to mini_record_catch.
static void land_the_fish() {
    EffectObject& r = g_effect_objects[FISHING_SLOT_RESULT];
    result_animation(r) = RESULT_ANIM_LANDED;
    r.mode = RESULT_START;
    object_state(FISHING_SLOT_METER) = METER_SLIDE_OUT;
    lure().mode = LURE_IDLE;
    fight().mode = 0;
    object_state(FISHING_SLOT_BANNER) = BANNER_HIDE;
    if (FieldActor* f = hooked_fish()) {
        fish_state(*f) = FISH_CAUGHT;
        fish_sub_state(*f) = 0;
    }
    sys_play_sound_effect(SOUND_REEL_IN);
    sys_fade_out_music(10);
    sys_play_music(MUSIC_LANDED, 8);
    fld_set_animation_if_new(10);
    angler().sub_state = 3;
}

void mini_fishing_fight_control() {
    FishingState& s = g_fishing_state;
    // Saved before any branch changes reel_sound, so after the key handling both the last frame's
    // value and the new one are available.
    s.previous_reel_sound = s.reel_sound;
    // Landing is judged by the lure's z, not the fish's, and comes before the keys are read; on
    // that frame no speed, tug or reel sound is updated.
    if (lure().z >= LANDING_Z) {
        land_the_fish();
        return;
    }
    const uint16_t held = g_pad1.now, pressed = g_pad1.pressed;
    int32_t& speed = mini_fight_window_speed();
    // Keys are ranked: pull beats slack, and slack beats plain reeling. Pull and cast can combine,
    // because the cast test below runs inside the pull branch and may replace the speed and sound
    // just chosen.
    if (held & KEYS_PULL) {
        if (pressed & KEYS_PULL) {
            s.reel_sound = REEL_PULLING;
            counter() = 8;
            speed = g_rod_record->pull_speed;
            fld_set_animation_if_new(8);
            bump_pattern(1);
        } else if (counter()) {
            // The speed is left alone here, so the pull_speed set on the press lasts until the
            // timer has run out and the next branch stops the window.
            counter()--;
            fld_advance_animation();
            bump_pattern(1);
        } else {
            speed = 0;
            s.reel_sound = REEL_IDLE;
            fld_set_animation_if_new(7);
        }
        // Reeling during a pull is the strong reel.
        if (pressed & FISHING_KEY_CAST) {
            strong_tug();
            fld_set_animation_if_new(7);
            mini_set_reel_window_speed();
            bump_pattern(1);
        } else if (held & FISHING_KEY_CAST) {
            mini_reel_tug();
            mini_set_reel_window_speed();
            fld_advance_animation();
            bump_pattern(1);
        }
    } else if (held & KEYS_SLACK) {
        s.reel_sound = REEL_IDLE;
        speed = g_rod_record->slack_speed;
        set_tug(0);
        fld_set_animation_if_new(0);
        // Slack steps the pattern backwards, while pulling and reeling step it forwards.
        bump_pattern(-1);
    } else if (held & FISHING_KEY_CAST) {
        if (pressed & FISHING_KEY_CAST) strong_tug();
        else mini_reel_tug();
        s.reel_sound = REEL_REELING;
        speed = g_rod_record->reel_speed;
        fld_set_animation_if_new(7);
        fld_advance_animation();
        bump_pattern(1);
    } else {
        s.reel_sound = REEL_IDLE;
        speed = 0;
        set_tug(0);
        fld_set_animation_if_new(7);
    }
    mini_play_reel_sound();
}

// ---------------------------------------------------------------------------------------------
// Angler state 4 up to the record; the result panels follow from sub-state 4 (catch_results.cpp)

static void hooked_start() {
    mini_start_result_sprite(RESULT_ANIM_HOOKED);
    object_state(FISHING_SLOT_GAUGE) = GAUGE_HIDDEN;
    // Points the view at the fish's distance from the start; follow_with_view keeps it there
    // during the fight.
    if (FieldActor* f = hooked_fish()) g_view_target_z = f->head.z;
    sys_fade_music_volume_out(8);
    object_state(FISHING_SLOT_BANNER) = BANNER_HIDE;
    angler().sub_state++;
}

static void hooked_wait() {
    // The fight waits until the hooked sprite has reached its hold. Until then this step merely
    // advances the animation.
    if (object_state(FISHING_SLOT_RESULT) == RESULT_HOLD) {
        sys_fade_out_music(10);
        sys_play_music(MUSIC_FIGHT, 8);
        mini_show_banner(BANNER_MESSAGE_FIGHT);
        // Expects the display mode to be 0, so that the increment selects display_start, which
        // resets the window and moves on to mode 2.
        fight().mode++;
        counter() = 0;
        angler().sub_state++;
    }
    fld_advance_animation();
}

void mini_record_catch() {
    if (object_state(FISHING_SLOT_RESULT) == RESULT_SLIDE_OUT) {
        if (FieldActor* f = hooked_fish()) {
            // A grown fish may pass 255; the one-byte record keeps the largest size it holds.
            const uint8_t size = mini_catch_size(*f);
            uint8_t& record = g_largest_catch[f->head.kind % FISH_KIND_COUNT];
            // The comparison is strict, so equalling the record does not count as a new one. A
            // record of 0 means no catch yet; mini_fishing_points skips such kinds.
            if (size > record) {
                g_catch_new_record = 1;
                record = size;
            }
        }
        sys_play_sound_effect(SOUND_WINDOW);
        counter() = 8;
        angler().sub_state++;
    }
    fld_advance_animation();
}

uint8_t mini_catch_size(FieldActor& fish) {
    const uint16_t s = fish_size(fish);
    return static_cast<uint8_t>(s > 255 ? 255 : s);
}

static void (*const k_hooked[])() = {hooked_start, hooked_wait, mini_fishing_fight_control, mini_record_catch};

void mini_angler_hooked() {
    // Sub-states 0 to 3 index the table above. From 4 on the result panels own the sub-state, and
    // the caught fish stays until it passes 9.
    if (angler().sub_state < 4) dispatch(k_hooked, angler().sub_state);
    else mini_catch_results();
}

// ---------------------------------------------------------------------------------------------
// States 6 (line broken) and 7 (got away)

static void lost_message(uint8_t message) {
    fld_advance_animation();
    if (object_state(FISHING_SLOT_RESULT) != RESULT_HOLD) return;
    sys_fade_out_music(10);
    sys_play_music(MUSIC_SPOT, 8);
    sys_play_sound_effect(SOUND_REEL_IN);
    mini_show_banner(message);
    angler().sub_state++;
}

// A broken line also costs the lure; away_start goes through the same loss sequence without taking
// it.
static void broken_lose() {
    mini_lose_lure();
    mini_start_loss();
    angler().sub_state++;
}
static void broken_message() { lost_message(BANNER_MESSAGE_LINE_BROKEN); }
static void away_start() {
    mini_start_loss();
    angler().sub_state++;
}
static void away_message() { lost_message(BANNER_MESSAGE_GOT_AWAY); }

static void (*const k_broken[])() = {broken_lose, broken_message, mini_wait_button_then_reset};
static void (*const k_away[])() = {away_start, away_message, mini_wait_button_then_reset};

void mini_angler_line_broken() { dispatch(k_broken, angler().sub_state); }
void mini_angler_got_away() { dispatch(k_away, angler().sub_state); }

// ---------------------------------------------------------------------------------------------
// Kind 12: the fight display

static void display_start() {
    EffectObject& o = *g_current_object;
    mini_fight_window_centre() = 0;
    follow_counter(o) = 0;
    pattern_counter(o) = 0;
    o.step_frames = 0;
    o.mode = 2;
}

static void display_run() {
    EffectObject& o = *g_current_object;
    FieldActor* fish = hooked_fish();
    const int r = half_width();
    int w = window_centre();
    const int f = fish ? fish_track_position(*fish) : w;
    int32_t& speed = o.velocity_x;
    // Left alone, the window drifts toward a fish that stays outside it.
    if (speed == 0) {
        // After 15 calls in a row with the fish outside and the speed at 0, the window gets a
        // speed of 1 toward the fish. The count stays at 15 while the speed is put back to 0
        // between calls, so the drift then goes on without a new delay.
        if (f > w + r || f < w - r) {
            if (follow_counter(o) < 15) follow_counter(o)++;
            if (follow_counter(o) == 15) speed = w > f ? -1 : w < f ? 1 : 0;
        } else {
            follow_counter(o) = 0;
        }
    } else {
        follow_counter(o) = 0;
    }
    // The limits shrink as the window widens, so its edges stop exactly at the track's ends:
    // centre ±36 with half width 12, ±32 with 16, ±28 with 20, each reaching ±48.
    w = clamp(fx_wrap_add(w, speed), 4 * rod_class() - 36, 4 * (9 - rod_class()));
    mini_fight_window_centre() = w;

    mini_add_panel_draw_mode(0, FIGHT_LAYER);
    mini_add_panel_sprite(17, FIGHT_LAYER, 135, 180);
    const FxTarget layer = fx_to_layer(FIGHT_LAYER);
    fx_draw_line(layer, TRACK_CENTRE_X, 201, TRACK_CENTRE_X, 213, FxColour{128, 128, 128}, false);
    const int marker = f + TRACK_CENTRE_X;
    const int left = w - r + TRACK_CENTRE_X, right = w + r + TRACK_CENTRE_X;
    const bool outside = marker < left || marker > right;
    mini_draw_gauge_fill(static_cast<int16_t>(left), 203, static_cast<int16_t>(2 * r),
                         static_cast<uint8_t>((pattern_counter(o) & 7) * 2), FIGHT_LAYER, outside);
    // The window has been moved and drawn by now; the stamina bar and marker need a fish that is
    // still fighting.
    if (!fish || fish_state(*fish) != FISH_FIGHT) return;
    FieldActor& a = *fish;
    // Stamina 128 draws 48 pixels and 256 draws 96. The bar shows absolute stamina, so a lighter
    // fish starts with a shorter one.
    const int stamina_width = fish_stamina(a) * 96 / 256;
    fx_draw_line(layer, 136, 211, static_cast<float>(136 + stamina_width), 211, FxColour{128, 0, 0}, false);
    // The clamp affects the drawing alone: track position -48 would fall at 137 and is drawn at
    // 144, while the outside test above used the unclamped marker.
    mini_draw_marker_quad(static_cast<int16_t>(clamp(marker, 144, 228)), 203, a.head.velocity_z >= 0, FIGHT_LAYER);
    if (angler().state == ANGLER_HOOKED && fish_fight_action(a) != ACTION_LEAP && (g_frame_counter % 16) == 0 && outside)
        sys_play_sound_effect(SOUND_EDGE);
}

static void (*const k_display[])() = {plat_noop, display_start, display_run};

void mini_fx_fight_display() { dispatch(k_display, g_current_object->mode); }

// ---------------------------------------------------------------------------------------------
// Fish state 4: the hooked fish

bool mini_roll_escape(int8_t edge, uint8_t side) {
    FieldActor* f = hooked_fish();
    const int pos = f ? fish_track_position(*f) : 0;
    const int d = std::abs(pos - edge);
    const int q = 8 * (rod_class() + 3) * side;
    const int c = d < q / 4 ? 1 : d < q / 2 ? 2 : d < q ? 4 : 8;
    return c > (plat_rand() & 15);
}

void mini_add_fish_stamina(int delta) {
    FieldActor& a = *g_current_field_actor;
    // Stamina stays between 0 and the fish's weight, so a rest cannot lift it above its starting
    // value.
    fish_stamina(a) = static_cast<uint16_t>(clamp(fish_stamina(a) + delta, 0, fish_weight(a)));
}

// Stamina level 0..3 by quarters of the weight.
static int stamina_level(FieldActor& a) {
    // Level 0 is the freshest. With weight 100, stamina 75 or more is level 0, 50 to 74 is 1, 25
    // to 49 is 2 and less is 3. The level picks the row of action chances and shortens the
    // actions.
    const int weight = static_cast<int16_t>(fish_weight(a));
    const int s = fish_stamina(a);
    if (s >= 3 * (weight >> 2)) return 0;
    if (s >= weight >> 1) return 1;
    if (s >= weight >> 2) return 2;
    return 3;
}

// Moves the angler, lure and fish out of the fight together. The caller must return at once, since
// the fish no longer belongs to the fight state.
static void escape(uint8_t angler_state) {
    FieldActor& a = *g_current_field_actor;
    lure().mode = LURE_IDLE;
    if (angler_state == ANGLER_LINE_BROKEN) mini_fight_window_speed() = BROKEN_WINDOW_SPEED;
    go_angler(angler_state);
    fish_state(a) = FISH_ESCAPED;
    fish_sub_state(a) = 0;
}

static int8_t clamp_track(int v) { return static_cast<int8_t>(clamp(v, TRACK_MIN, TRACK_MAX)); }

static void end_leap(FieldActor& a, const FishKind& k) {
    ObjectHead& h = a.head;
    fld_set_sprite_sheet(k.swim_sprite);
    h.flags |= OBJ_SEMI_TRANSPARENT;
    mini_fish_face_animation();
    fish_set_height(a, -32);
    fish_fight_action(a) = ACTION_RUN;
    h.model_flag = 2;
    // During the leap velocity_z was a track speed of -3; it is cleared so the fish does not keep
    // sliding down the track.
    h.velocity_z = 0;
    lure().flags &= static_cast<uint8_t>(~OBJ_HIDDEN);
}

static void choose_action(FieldActor& a, const FishKind& k) {
    ObjectHead& h = a.head;
    const int s = stamina_level(a);
    const uint8_t* chances = k.action_chances[s];
    int8_t& f = fish_track_position(a);
    const int weight = static_cast<int16_t>(fish_weight(a));
    // Each test makes its own roll out of 16, so the chances are not shares of one roll: with 8
    // for run and 8 for rest, a fish that does not leap runs half the time and rests a quarter. A
    // leap also needs a fish near the surface and on the upper half of the track.
    if ((plat_rand() & 15) < chances[0] && fish_height(a) > -64 && f > 0) {
        lure().flags |= OBJ_HIDDEN;
        sys_play_sound_effect(SOUND_SPLASH);
        fld_set_sprite_sheet(k.leap_sprite);
        h.flags &= static_cast<uint8_t>(~OBJ_SEMI_TRANSPARENT);
        h.variant = 0;
        h.model_flag = 0;
        fish_set_height(a, 0);
        fld_set_animation(0);
        h.velocity_z = -3;
        mini_add_fish_stamina(-5);
        fish_fight_action(a) = ACTION_LEAP;
        return;
    }
    if ((plat_rand() & 15) < chances[1]) {
        if (fish_stamina(a) > (weight >> 4)) {
            // Masking run_mask with 7 gives a speed of 1 to 8, sometimes one more below the
            // track's centre, and the clamp caps it at 5.
            int t = (plat_rand() & (k.run_mask & 7)) + 1;
            if (f < 0) t += plat_rand() & 1;
            h.velocity_z = clamp(t, 0, 5);
            if (mini_fight_window_speed() < 0) {
                const int gap = f - window_centre();
                // Running against an incoming window costs stamina, more so the further the fish
                // lies below the window's centre. With the fish at -40 and the centre at 20 the
                // gap is -60, giving -3.
                fish_fight_mode(a) = static_cast<int8_t>(gap < -48 ? -3 : gap < -24 ? -2 : -1);
            }
        } else {
            // Too tired to run.
            h.velocity_z = 0;
            fish_fight_mode(a) = 0;
        }
        h.velocity_x = 0;
        if (k.sideways_runner && (plat_rand() & 1)) h.velocity_x = (plat_rand() & 1) ? 0x1000 : -0x1000;
        h.facing = 1;
        fish_fight_action(a) = ACTION_RUN;
    } else if ((plat_rand() & 15) < chances[2]) {
        h.velocity_x = 0;
        h.velocity_z = 0;
        fish_fight_mode(a) = 1;
        fish_fight_action(a) = ACTION_REST;
    } else if (f != 0) {
        fish_fight_mode(a) = 0;
        h.velocity_x = 0;
        h.velocity_z = -1;
        fish_fight_action(a) = ACTION_DRIFT;
    }
    // A fresh fish keeps an action for 8, 16, 24 or 32 frames; at level 3 it is 5, 10, 15 or 20.
    // If no action was picked because the fish sits at 0, the previous one runs on for this time.
    h.step_frames = static_cast<uint8_t>(((plat_rand() & 3) + 1) * (8 - s));
}

static void follow_with_view(const ObjectHead& h) {
    if (h.z > 21 * CELL) {
        g_view_target_z = h.z < 60 * CELL ? h.z : 60 * CELL;
        g_view_scroll_speed = 16;
    }
}

static void rise_toward_surface(FieldActor& a) {
    const int16_t height = fish_height(a);
    if (height < 0) fish_set_height(a, static_cast<int16_t>(height + 8));
}

static void move_on_track(FieldActor& a) {
    ObjectHead& h = a.head;
    const int16_t f = fish_track_position(a);
    const int16_t w = window_centre();
    // Turns the contest on the track into distance in the water. Above the centre and running, the
    // fish gains a sixteenth of a cell a frame; below it with the window moving down, it loses as
    // much. Otherwise its place in the water does not change.
    if (f > w && h.velocity_z > 0) {
        // Running away.
        h.z = fx_wrap_sub(h.z, 0x1000);
        rise_toward_surface(a);
        follow_with_view(h);
        if ((h.x <= 6 * CELL && h.velocity_x < 0) || (h.x >= 20 * CELL && h.velocity_x > 0)) h.velocity_x = -h.velocity_x;
        h.x = fx_wrap_add(h.x, h.velocity_x);
        h.facing = h.velocity_x < -0x800 ? 0 : h.velocity_x > 0x800 ? 2 : 1;
    } else if (f < w && mini_fight_window_speed() < 0) {
        // Reeled in, drawn toward the middle of the shore.
        const int cells = h.z >> 16;
        int32_t vx = 0;
        // Spreads the sideways distance over the frames left to row 62, at 16 frames a cell. From
        // x 11 and z 30, four cells over 32 rows give 512 a frame, which reaches x 15 after 512
        // frames. Row 62 is left out because the divisor would be 0.
        if (cells != 62) vx = ((15 * CELL - h.x) >> 4) / (62 - cells);
        h.velocity_x = clamp(vx, -0x1000, 0x1000);
        h.x = fx_wrap_add(h.x, h.velocity_x);
        rise_toward_surface(a);
        h.z = fx_wrap_add(h.z, 0x1000);
        follow_with_view(h);
        // A running fish keeps facing away from the shore even while it is dragged in; a resting
        // or drifting one faces the shore.
        h.facing = fish_fight_action(a) ? 5 : 1;
    }
}

void mini_fish_fight() {
    FieldActor& a = *g_current_field_actor;
    ObjectHead& h = a.head;
    const FishKind& k = g_fish_kinds[h.kind % FISH_KIND_COUNT];
    int8_t& f = fish_track_position(a);
    if (h.z <= CELL / 2) {
        // Out at the far edge the line gives.
        escape(ANGLER_LINE_BROKEN);
        return;
    }
    // The leap is handled before the window test, so the out-of-window count stands still and no
    // escape is rolled in the air.
    if (fish_fight_action(a) == ACTION_LEAP) {
        if (fld_advance_animation()) end_leap(a, k);
        // The fish holds its track position for the first part of the leap and then slides down by
        // 3 a frame.
        if (h.sequence_position > 20) f = clamp_track(f + h.velocity_z);
        return;
    }
    if (object_state(FISHING_SLOT_RESULT) == RESULT_IDLE) {
        const int r = half_width();
        const int8_t lo = static_cast<int8_t>(window_centre() - r), hi = static_cast<int8_t>(window_centre() + r);
        uint8_t& out = fish_out_of_window(a);
        if (f > hi) {
            out++;
            if (out == g_rod_record->break_delay) {
                out = 0;
                // Above the window the line breaks only if the player is still pulling it in while
                // the fish runs. The delay restarts even when the roll fails, so leaving the
                // window means a new roll after each full delay.
                if (mini_fight_window_speed() < 0 && h.velocity_z > 0 && mini_roll_escape(hi, 1)) {
                    escape(ANGLER_LINE_BROKEN);
                    return;
                }
            }
        } else if (f < lo) {
            out++;
            if (out == g_rod_record->shake_delay) {
                out = 0;
                if (mini_roll_escape(lo, 2)) {
                    escape(ANGLER_GOT_AWAY);
                    return;
                }
            }
        } else {
            out = 0;
        }
    }
    if (h.step_frames) {
        h.step_frames--;
        const int m = fish_fight_mode(a);
        const int weight = static_cast<int16_t>(fish_weight(a));
        if (m > 0) {
            // Resting wins back stamina slowly, one point per 16 frames and just up to half the
            // weight. Losses fall on odd frames, so a mode of -3 costs 3 points every other frame.
            if ((g_frame_counter % 16) == 0 && h.velocity_z >= 0 && fish_stamina(a) < (weight >> 1)) mini_add_fish_stamina(m);
        } else if (g_frame_counter & 1) {
            mini_add_fish_stamina(m);
        }
        f = static_cast<int8_t>(f + fish_tug(a) + h.velocity_z);
    } else {
        choose_action(a, k);
        // A leap has just set up its own sheet and animation; going on would let
        // mini_fish_face_animation put a swim animation over them.
        if (fish_fight_action(a) == ACTION_LEAP) return;
    }
    f = clamp_track(f);
    // Cleared before move_on_track, which sets the speed to 16 again when the fish's movement
    // needs the view to follow.
    if (!g_view_scrolling) g_view_scroll_speed = 0;
    move_on_track(a);
    mini_fish_face_animation();
    fld_advance_animation();
}
