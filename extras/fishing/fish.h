// The fish of a fishing spot: field actors run by the fishing frame's fish pass instead of the
// field-actor pass. The kinds, the stock of each spot, spawning, swimming, noticing and biting,
// the depth-scaled drawing that the lure shares, and the fishing points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "field/actors/field_actor.h"

constexpr int FISH_KIND_COUNT = 23;
constexpr uint8_t FISH_ITEM_FIRST = 56;   // fish kind k is category-0 item 56 + k
constexpr uint8_t FISH_KIND_TRADE = 22;   // never an item: its catch opens the exchange
constexpr uint8_t FISH_KIND_NO_GROWTH = 21;
constexpr uint8_t FISH_LEVEL_NEVER = 9;   // a needed level that never bites

struct FishKind {
    uint8_t action_chances[4][4];   // by stamina level: leap, run, rest (of 16), unused
    uint16_t swim_sprite;
    uint16_t leap_sprite;
    uint8_t needed_level[6];        // by lure class
    uint8_t depth;
    uint8_t range;
    uint8_t bite_chance;            // of 16
    uint8_t run_mask;
    uint8_t weight_factor;
    uint8_t max_size;
    uint8_t sideways_runner;
    uint8_t reserved;
    uint16_t points;
};
static_assert(sizeof(FishKind) == 36);
static_assert(offsetof(FishKind, swim_sprite) == 16);
static_assert(offsetof(FishKind, needed_level) == 20);
static_assert(offsetof(FishKind, points) == 34);

extern const FishKind g_fish_kinds[FISH_KIND_COUNT];
// The animation position at which a landed fish's leap ends, by kind.
extern const uint16_t g_fish_catch_leap_end[FISH_KIND_COUNT];

// Fish per kind of each of the 17 spots, by g_area_entry_index.
constexpr int FISHING_SPOT_COUNT = 17;
struct FishingSpotCounts {
    uint8_t count[FISH_KIND_COUNT];
};
static_assert(sizeof(FishingSpotCounts) == 23);
extern const FishingSpotCounts g_fishing_spot_counts[FISHING_SPOT_COUNT];

// Fish states (the head's mode byte; its state byte is the sub-state).
enum : uint8_t {
    FISH_START = 0,
    FISH_SWIM = 1,
    FISH_LEAP_END = 2,
    FISH_APPROACH = 3,
    FISH_FIGHT = 4,
    FISH_ESCAPED = 5,
    FISH_CAUGHT = 6,
};

// Where a fish keeps its values in its field-actor record. The head: mode the fish state,
// state its sub-state, sub_state the fight action, slot its own index, kind its kind, facing
// 0..7, step_frames the step timer, half_mark the track position, parameter the out-of-window
// counter, velocity_z the z speed (the fight's track speed), vertical_velocity whole height
// units per step. The move-script and home words, which nothing runs at a fishing spot, hold
// the rest.
inline uint8_t& fish_state(FieldActor& a) { return a.head.mode; }
inline uint8_t& fish_sub_state(FieldActor& a) { return a.head.state; }
inline uint8_t& fish_fight_action(FieldActor& a) { return a.head.sub_state; }
inline int8_t& fish_track_position(FieldActor& a) { return reinterpret_cast<int8_t&>(a.head.half_mark); }
inline uint8_t& fish_out_of_window(FieldActor& a) { return a.head.parameter; }
inline uint16_t& fish_weight(FieldActor& a) { return a.script.talk_id; }
inline uint16_t& fish_stamina(FieldActor& a) { return a.script.program_counter; }
inline uint16_t& fish_size(FieldActor& a) { return a.push_counter; }
inline uint8_t& fish_depth_class(FieldActor& a) { return a.spare; }
inline int8_t& fish_tug(FieldActor& a) { return reinterpret_cast<int8_t&>(a.script.pause); }
inline int8_t& fish_fight_mode(FieldActor& a) { return reinterpret_cast<int8_t&>(a.script.loop_counter); }
// The 16-bit height (the head's word keeps it in its upper half).
inline int16_t fish_height(const FieldActor& a) { return static_cast<int16_t>(a.head.height >> 16); }
void fish_set_height(FieldActor& a, int16_t h);

// Fills the field actors from slot 0 with the spot's fish; a spot past the 17 rows gets none,
// and no more than the 30 actors are filled.
void mini_spawn_fish();
// Runs every fish once; after the angler's update.
void mini_run_fish_pass();
// Queues every fish for the draw pass, depth-scaled at the water surface.
void mini_draw_fish();
// Queues g_current_object at the water surface and sets its scale from its projected depth.
void mini_draw_object_depth_scaled();

// Helpers of the swim and the fight, on g_current_field_actor.
void mini_fish_step();
void mini_set_fish_velocity();
bool mini_fish_notices_lure();
bool mini_fish_at_lure();
// The swim animation and mirror for the fish's facing.
void mini_fish_face_animation();

// Points of one record, and the sum over g_largest_catch.
uint16_t mini_fish_points_for(uint8_t kind, uint16_t size);
uint16_t mini_fishing_points();
