// The field-effects test kit, over the field fixture kit: a dirty-slot spawner, a frame stepper,
// a loaded field map for ground heights, the real sprite layer and draw pass over a small model
// and sprite-sheet fixture, a record of what each frame queued and drew, and recorders of the
// messages, fades and mode requests the frames started.
//
// Slots are not zeroed when allocated (freeing clears only the flags and the four state
// bytes), so every spawn here lands on a slot full of 0xCD, or of what a previous object left.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effects/effects.h"
#include "support/kits/field_kit.h"

// The sprite sheet of the fixture: sprite id -> model id, each model's animations 0 to 9 with
// `KIT_ANIMATION_PAIRS` one-frame pairs (positions run 2, 4, ..., 2 x pairs).
constexpr int KIT_ANIMATION_PAIRS = 3;
constexpr uint16_t KIT_BALLOON_SHEET = 24;  // the balloons', emotes' and coin's sheet
constexpr uint8_t KIT_BALLOON_MODEL = 1;
constexpr uint8_t KIT_BALLOON_PAGE = 15;
constexpr uint16_t KIT_OTHER_SHEET = 70;
constexpr uint8_t KIT_OTHER_MODEL = 2;
constexpr uint8_t KIT_OTHER_PAGE = 9;

// An object in the sprite lists after a runner pass (the lists are emptied before each pass).
struct QueuedSprite {
    int frame;           // fx_kit_frame count when queued
    int slot;            // effect slot, or -1 for another object
    bool screen_list;    // fld_queue_screen_sprite
    int16_t screen_x;    // as the pass left them (world sprites: projected by the queue)
    int16_t screen_y;
    int32_t height;      // integer height units
    uint8_t flags;
    uint8_t colour_r;
    uint8_t layer;
};

// A sprite packet the real draw pass built in a kit frame, read back from the ordering table.
struct DrawnSprite {
    int frame;
    int layer;
    float x, y;              // the packet's screen position
    float scale_x, scale_y;
    std::string line;        // its packet-trace line
};

struct EffectsKit {
    // Run in each kit frame before the runner, after the sprite lists were emptied: what the
    // field queues earlier in its frame (actors, party); null: nothing.
    void (*queue_hook)() = nullptr;
    // Run in each kit frame after the runner's packets were traced, while they still stand in
    // the ordering table and the map-row lists; null: nothing.
    void (*capture_hook)() = nullptr;

    // Records.
    int frame = 0;
    std::vector<QueuedSprite> queued;
    // What each frame's draw pass drew (sprite packets only), and the trace of what the runner
    // committed in the last frame.
    std::vector<DrawnSprite> drawn;
    std::vector<std::string> last_trace;
    // The packets the runner linked by map row in the last frame ("R<row> kind ...").
    std::vector<std::string> last_rows;
    // What the frames asked of the rest of the game, one line each as it began: "message N"
    // (a message window opened on message N), "fade K" (a screen transition of kind K),
    // "request N" (g_mode_request became N, 0 not recorded).
    std::vector<std::string> events;
    uint8_t request_before = 0;
    bool fading_before = false;
};
extern EffectsKit g_fx_kit;

// Frees and dirties all 20 slots (0xCD in every byte but the flags and state bytes), clears
// the field, extra and party actors, the sprite lists, the kit's records and the gameloop
// doubles' log, loads a flat 32 x 32 map of ground height 0 (window origin 0, 0), the model table
// and sprite sheet above, clears the view angles, the camera offsets and the map-redraw request,
// and sets the field camera: straight down from 4500 units over map position (16, 16), the
// screen centre.
void fx_kit_reset();
// Loads and opens a field map (ground heights, attributes) built with the field kit.
void fx_kit_load_map(const FieldMapBuilder& map);
// Fills slot n as freeing leaves it after an object whose bytes were all `fill`.
void fx_kit_dirty_slot(int n, uint8_t fill = 0xCD);
// Takes a free slot as spawners do (fld_find_free_effect, flags 1, the kind); null when full.
EffectObject* fx_kit_spawn(uint8_t kind);
// As fx_kit_spawn, then as a placement record leaves it: state 0 and `parameter`.
EffectObject* fx_kit_place(uint8_t kind, uint8_t parameter = 0);
// A world-map area for the module tests: fx_kit_reset, then `map` loaded as area 16 with the
// field mode running, nothing requested and the field, player and scene flags clear.
void fx_kit_world_map(const FieldMapBuilder& map);
// One kit frame on fresh packet lists: the frame count goes up, the runner passes over the pool,
// the queued objects are recorded, the real draw pass draws the sprite lists (its map rows
// left out: the kit draws no ground) and the sprite packets it built are recorded in `drawn`.
void fx_kit_frame();
// The same; the packet trace of what the runner committed (the draw pass's packets are in
// `drawn`).
std::vector<std::string> fx_kit_frame_trace();
// The sprite packets drawn in frame `frame` (all frames for -1).
std::vector<DrawnSprite> fx_kit_drawn(int frame);
// Where the queue pass projects world point (x, z, height) with the kit's camera.
std::pair<int16_t, int16_t> fx_kit_projected(int32_t x, int32_t z, int32_t height);
// The frames left of each switch cool-down (kind 4) in the pool, in slot order.
std::vector<uint8_t> fx_kit_switch_cooldowns();
// The sprites queued by `slot` in frame `frame`.
std::vector<QueuedSprite> fx_kit_queued(int slot, int frame);
