// Fishing at the fishing spots (game mode 8): the tackle records, the fishing state, the angler
// (the leader in leader mode 9) and the fixed effect slots of the fishing objects.
//
// Positions are 16.16 map units (a cell is 0x10000); z grows toward the shore where the angler
// stands, heights grow upward with the water surface at height 0.
#pragma once

#include <cstdint>

#include "field/objects/object_head.h"
#include "field/party/party_actor.h"

// ---------------------------------------------------------------------------------------------
// Tackle

constexpr uint8_t ROD_FIRST = 46;   // accessory ids 46..51
constexpr int ROD_COUNT = 6;
constexpr uint8_t LURE_FIRST = 28;  // accessory ids 28..45
constexpr int LURE_COUNT = 18;

struct RodRecord {
    uint8_t gauge_speed;
    uint8_t gauge_mode;         // 0 ping-pong, 1 fill and restart, 2 accelerate and bounce
    uint8_t cast_power;
    uint8_t rod_class;          // 0..2
    int8_t reel_speed;
    int8_t pull_speed;
    int8_t slack_speed;
    int8_t strong_reel_speed;
    uint8_t break_delay;
    uint8_t shake_delay;
};
static_assert(sizeof(RodRecord) == 10);

// Speeds are 16.16 height units per frame.
struct LureRecord {
    int32_t idle_sink_speed;
    int32_t reel_rise_speed;
    int32_t pull_rise_speed;
    uint16_t sprite_id;
    uint8_t lure_class;         // low 4 bits the class 0..5; bit 7: every bite roll succeeds
    int8_t base_level;
    uint8_t level_hold;         // frames a level above the base is held
    int8_t snag_chance;         // out of 16
    uint16_t reserved;
};
static_assert(sizeof(LureRecord) == 20);
static_assert(offsetof(LureRecord, sprite_id) == 12);
static_assert(offsetof(LureRecord, snag_chance) == 17);

constexpr uint8_t LURE_CLASS_MASK = 0x0F;
constexpr uint8_t LURE_ALWAYS_BITES = 0x80;

extern const RodRecord g_rod_records[ROD_COUNT];
extern const LureRecord g_lure_records[LURE_COUNT];
// The tackle in use; never null (they start at the first records).
extern const RodRecord* g_rod_record;
extern const LureRecord* g_lure_record;

// Whether the equipped rod and lure are tackle at all: ids from the save outside 46..51 and
// 28..45 count as none.
bool mini_rod_equipped();
bool mini_lure_equipped();
// Points g_rod_record and g_lure_record at the equipped tackle; a pointer stays while its item
// is none.
void mini_select_tackle_records();

// The lure action patterns: a step string (1 a press beat, 0 a rest beat, bit 7 the last step)
// with its length, and the action value its completion gives.
struct LurePattern {
    const uint8_t* steps;
    uint8_t length;
    int8_t value;
};
constexpr int LURE_PATTERN_COUNT = 4;
constexpr uint8_t LURE_STEP_LAST = 0x80;
constexpr uint8_t LURE_STEP_PRESS = 0x01;
extern const LurePattern g_lure_patterns[LURE_PATTERN_COUNT];
constexpr uint8_t LURE_BEAT_FRAMES = 12;

// ---------------------------------------------------------------------------------------------
// Working state

struct FishingState {
    uint8_t previous_twitch;
    uint8_t full_notice_shown;
    uint8_t pattern_progress[LURE_PATTERN_COUNT];
    uint8_t pattern_timer[LURE_PATTERN_COUNT];
    uint8_t idle_jump_busy;
    uint8_t twitch;
    uint8_t previous_reel_sound;
    uint8_t reel_sound;         // 0 idle, 1 reeling, 2 pulling; 255 forces the next change to sound
};
static_assert(sizeof(FishingState) == 14);
extern FishingState g_fishing_state;

constexpr uint8_t FISH_NONE = 255;
extern uint8_t g_hooked_fish;       // field-actor index of the hooked fish, 255 none
extern uint8_t g_catch_new_record;  // the last catch beat its kind's record

// ---------------------------------------------------------------------------------------------
// The fishing objects, by effect slot. Slots 7..19 take the short-lived objects (the lure's
// shadows, the banner's tickers, the guide's demonstrations).

enum : uint8_t {
    FISHING_SLOT_LURE = 0,     // kind 5
    FISHING_SLOT_METER = 1,    // kind 2
    FISHING_SLOT_GAUGE = 2,    // kind 3
    FISHING_SLOT_BANNER = 3,   // kind 15
    FISHING_SLOT_RESULT = 4,   // kind 13
    FISHING_SLOT_FIGHT = 5,    // kind 12
    FISHING_SLOT_TACKLE = 6,   // kind 26
    FISHING_FIXED_SLOTS = 7,
};

// ---------------------------------------------------------------------------------------------
// The angler: the leader's head in leader mode 9. Its bytes:
//   state, sub_state, sub_sub_state  the angler state, its sub-state, the tackle menu's byte
//   parameter      choice byte (0/1 answers; in state 3 a pending banner)
//   kind           steering flag
//   step_frames    counter (slides, pulls)
//   half_mark      down-pulse timer
//   behaviour_flags  done flag
//   work_word      steering direction bits

enum : uint8_t {
    ANGLER_START = 0,
    ANGLER_READY = 1,
    ANGLER_CAST = 2,
    ANGLER_LURE_IN_WATER = 3,
    ANGLER_HOOKED = 4,
    ANGLER_SNAG = 5,
    ANGLER_LINE_BROKEN = 6,
    ANGLER_GOT_AWAY = 7,
    ANGLER_RESET = 8,
    ANGLER_TACKLE_MENU = 9,
    ANGLER_LOOK_OUT = 10,
    ANGLER_TRADE = 11,
};

inline PartyActor& mini_angler() { return g_party_actors[0]; }
inline ObjectHead& mini_angler_head() { return g_party_actors[0].head; }

// The angler's buttons: command buttons of the ready state and the lure's controls.
enum : uint16_t {
    FISHING_KEY_LOOK = 0x0004,
    FISHING_KEY_TACKLE = 0x0010,
    FISHING_KEY_CAST = 0x0020,   // also the reel
    FISHING_KEY_QUIT = 0x0040,   // also the reel-in
    FISHING_KEY_UP = 0x1000,
    FISHING_KEY_RIGHT = 0x2000,
    FISHING_KEY_DOWN = 0x4000,
    FISHING_KEY_LEFT = 0x8000,
};

// One banner message (slot 3): starts the banner when it is idle, or slides a shown one out to
// come back with the new message.
void mini_show_banner(uint8_t message);
// Clears the state bytes of slots 0..6, frees slots 7..19 and slides the distance meter in.
void mini_reset_fishing_hud();
// All 22 fish items (56..77) at 99.
bool mini_all_fish_items_full();
// The rest pose: animation 10 from position 2 for character 0, else animation 11.
void mini_angler_pose();

// State 3, sub-state 1: working the lure.
void mini_fishing_lure_control();
// The down pulse (the shared scratch byte g_scratch_flag) from the down key.
void mini_update_down_pulse();
void mini_update_twitch_flag();
void mini_match_lure_patterns();
void mini_play_reel_sound();
// Shared by the snag and the fight's losses: sub-state 0 takes the lost lure (a spare from the
// bag, else no lure) and starts the loss; the loss start alone is for a fish that got away.
void mini_lose_lure();
void mini_start_loss();
// A loss's last sub-state: 0x20 or 0x40 fades to the reset (state 8).
void mini_wait_button_then_reset();
